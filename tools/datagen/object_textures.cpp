// tools/datagen/object_textures.cpp
#include "tools/datagen/object_textures.h"

#include <cmath>

#include "tools/datagen/art.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/war_zones.h"
#include "tools/datagen/world_art.h"

namespace datagen {

// Draws the object textures and packs them, with their list of properties, into two files for each
// of two war zones. A picture is made pixel by pixel as red, green, blue bytes, gets a six-word
// head as a record, and goes into a vector indexed by slot. The vector becomes one file with a
// table of offsets in front. Slots left empty in the vector stay in the table, so a slot number is
// also its table index.
static void put_rgb(std::vector<uint8_t>& out, uint32_t rgb)
{
    out.push_back(static_cast<uint8_t>(rgb >> 16));
    out.push_back(static_cast<uint8_t>(rgb >> 8));
    out.push_back(static_cast<uint8_t>(rgb));
}

static uint32_t grey(int32_t level)
{
    uint32_t v = static_cast<uint32_t>(level) & 0xFF;
    return v << 16 | v << 8 | v;
}

// Slot 0 checkers, 1 a grey ramp, 2 water, 3 brick, 4 runway markings, 5 a plate with black
// holes, 6 grey squares, 7 red and white checkers, 9 the displays' dark glass; any other slot
// black.
static uint32_t texel(int32_t slot, int32_t x, int32_t y)
{
    const int32_t s = object_texture_side;
    switch (slot) {
    case 0:
        return ((x / 8 + y / 8) & 1) ? 0xF0F0F0 : 0x2040A0;
    case 1:
        // x ends at 63, so the ramp runs from 32 to 221 and stays within a byte.
        return grey(32 + 3 * x);
    case 2: {
        double w = std::sin(x * 0.4) + std::sin((x + 2 * y) * 0.2);
        // w lies between -2 and 2, so 0 to 80 is added to a blue of 96; the sum never carries into
        // green.
        return 0x103060 + (static_cast<uint32_t>(40 + 20 * w) & 0xFF);
    }
    case 3: {
        // Each course is 8 rows high, and odd courses shift their upright joints by 8: at y = 9
        // they fall at x = 8, 24, 40 and 56.
        bool mortar = y % 8 == 0 || (x + (y / 8 % 2) * 8) % 16 == 0;
        return mortar ? 0xC0C0B0 : 0x903020;
    }
    case 4: {
        // The centre line covers x = 31 to 33, in dashes of 8 rows on and 8 off.
        bool centre_line = std::abs(x - s / 2) < 2 && (y / 8) % 2 == 0;
        bool edge = x < 3 || x >= s - 3;
        return centre_line || edge ? 0xF0F0F0 : 0x303030;
    }
    case 5: {
        // Offsets from the middle of a 16-pixel cell, -8 to 7; the hole takes those less than 4
        // pixels away.
        int32_t dx = x % 16 - 8, dy = y % 16 - 8;
        return dx * dx + dy * dy < 16 ? 0x000000 : 0x708090;
    }
    case 6:
        return grey(((x / 16 + y / 16) & 1) ? 90 : 170);
    case 7:
        return ((x / 16 + y / 16) & 1) ? 0xFFFFFF : 0xD02020;
    case cockpit_glass_texture:
        return 0x101418;
    default:
        return 0;
    }
}

std::vector<uint8_t> object_texture_picture(int32_t slot)
{
    std::vector<uint8_t> rgb;
    for (int32_t y = 0; y < object_texture_side; y++)
        for (int32_t x = 0; x < object_texture_side; x++)
            put_rgb(rgb, texel(slot, x, y));
    return rgb;
}

std::vector<uint8_t> texture_record(int32_t side, const std::vector<uint8_t>& rgb)
{
    // The caller must pass 3 * side * side bytes, as the length is not checked here. A side of 64
    // gives 24 + 12288 = 12312 bytes.
    byte_writer w;
    // Word 0 is not read; words 2 to 5 are filled by the loader and written here as markers.
    for (uint32_t v : {0u, static_cast<uint32_t>(side), 0xDEADBEEFu, 0xDEADBEEFu, 0u, 0u})
        w.u32le(v);
    w.bytes(rgb);
    return w.data;
}

std::vector<uint8_t> write_object_texture_file(const std::vector<std::vector<uint8_t>>& records)
{
    byte_writer w;
    w.u32le(static_cast<uint32_t>(records.size()));
    // Reserves one offset per slot; a slot without a record keeps 0.
    for (size_t i = 0; i < records.size(); i++)
        w.u32le(0);
    for (size_t i = 0; i < records.size(); i++) {
        if (records[i].empty())
            continue;
        // The offset counts from the start of the file and must be taken before the record is
        // appended. With 244 slots the first record lies at 4 + 4 * 244 = 980.
        w.patch_u32le(4 + 4 * i, static_cast<uint32_t>(w.size()));
        w.bytes(records[i]);
    }
    return w.data;
}

static std::string texdata_text()
{
    std::string text = "# texture mask r,g,b specular opacity\n";
    // The first entry gives "2 1 0,0,0 0 160"; mask and colour are the same for all entries.
    for (const texture_entry& e : texture_entries)
        text += std::to_string(e.texture) + " 1 0,0,0 " + std::to_string(e.specular) + " " +
                std::to_string(e.opacity) + "\n";
    return text;
}

bool write_object_textures(const std::string& folder)
{
    std::vector<std::vector<uint8_t>> records(object_texture_slots);
    for (int32_t slot : object_texture_pictures)
        records[slot] = texture_record(object_texture_side, presentable_art() ? object_texture_art(slot, object_texture_side)
                                                                              : object_texture_picture(slot));
    const std::vector<uint8_t> black(size_t{3} * cockpit_display_texture_side * cockpit_display_texture_side, 0);
    for (int32_t slot : cockpit_display_textures)
        records[slot] = texture_record(cockpit_display_texture_side, black);
    std::vector<uint8_t> file = write_object_texture_file(records);
    std::string text = texdata_text();
    bool ok = true;
    // Both zones get identical files, and a failed save still lets the others run.
    for (const char* zone : {fixture_war_zone, bench_war_zone}) {
        ok = save_file(folder, std::string(zone) + "/OBJTEXT.BIN", file) && ok;
        ok = save_file(folder, std::string(zone) + "/texdata.lst", {text.begin(), text.end()}) && ok;
    }
    return ok;
}

} // namespace datagen
