// tools/datagen/ground_objects.cpp
#include "tools/datagen/ground_objects.h"

#include <iterator>

#include "tools/datagen/bytes.h"
#include "tools/datagen/shape_variants.h"
#include "tools/datagen/shapes.h"
#include "tools/datagen/war_zones.h"

namespace datagen {

// Builds the bytes of GNDOBJS.BIN and AIRFIELD.BIN and saves both for three war zones. The two
// file builders only return bytes; write_ground_objects picks the content of each zone, from the
// island tables, the generated bench buildings or an empty list, and does the saving. The constant
// is the number of sectors along each side, so the offset table has 4,096 entries.
static constexpr int32_t sectors = 64;

std::vector<uint8_t> ground_object_file(const std::vector<ground_object>& objects, int32_t pad)
{
    std::vector<std::vector<const ground_object*>> lists(sectors * sectors);
    // Sector x is the major index: sector 30, 31 is entry 30 * 64 + 31 = 1951. Both numbers must
    // be 0 to 63, and objects of one sector keep their input order.
    for (const ground_object& g : objects)
        lists[static_cast<size_t>(g.sx * sectors + g.sy)].push_back(&g);
    byte_writer w;
    for (int32_t i = 0; i < sectors * sectors; i++)
        w.u32le(0);
    for (int32_t i = 0; i < pad; i++)
        w.u8(0);
    for (int32_t i = 0; i < sectors * sectors; i++) {
        // An empty sector keeps the offset 0 written above and gets no list, not even a count.
        if (lists[static_cast<size_t>(i)].empty())
            continue;
        // The offset counts from the start of the file: with a pad of 1 the first list is at 4096
        // * 4 + 1 = 16385.
        w.patch_u32le(static_cast<size_t>(i) * 4, static_cast<uint32_t>(w.size()));
        w.u16le(static_cast<uint32_t>(lists[static_cast<size_t>(i)].size()));
        for (const ground_object* g : lists[static_cast<size_t>(i)]) {
            w.u16le(g->shape);
            w.u16le(g->x);
            w.u16le(g->y);
            w.u16le(g->heading);
            w.u16le(g->value);
            w.u16le(g->flags);
        }
    }
    return w.data;
}

std::vector<uint8_t> airfield_file(const std::vector<airfield_entry>& fields)
{
    byte_writer w;
    w.u32le(static_cast<uint32_t>(fields.size()));
    for (const airfield_entry& f : fields) {
        std::string name(f.name), frequency(f.frequency);
        // Zero-filled or cut to the fixed width, so the closing zero survives only in names of up
        // to 16 characters and frequencies of up to 6.
        name.resize(17, '\0');
        frequency.resize(7, '\0');
        w.text(name);
        w.text(frequency);
        w.u32le(static_cast<uint32_t>(f.x));
        w.u32le(static_cast<uint32_t>(f.y));
    }
    return w.data;
}

// Four buildings in every sector of the middle 24 x 24 of the hills, blue and red on the map.
static std::vector<ground_object> bench_ground_objects()
{
    std::vector<ground_object> out;
    for (int32_t sx = 20; sx < 44; sx++)
        for (int32_t sy = 20; sy < 44; sy++)
            for (int32_t k = 0; k < 4; k++) {
                uint16_t shape = static_cast<uint16_t>(k % 2 ? chimney_shape : box_shape);
                // Bit 0 of k picks the column and bit 1 the row: k = 2 is a box at 3000, 12000.
                uint16_t x = static_cast<uint16_t>(3000 + 9000 * (k % 2));
                uint16_t y = static_cast<uint16_t>(3000 + 9000 * (k / 2));
                out.push_back({sx, sy, shape, x, y, static_cast<uint16_t>(0x1800 * k), 0, static_cast<uint16_t>(k % 2 ? 2 : 4)});
            }
    return out;
}

bool write_ground_objects(const std::string& folder)
{
    std::vector<ground_object> island(std::begin(island_ground_objects), std::end(island_ground_objects));
    // Appended after the buildings, so island_bridge_index still holds in the joined list.
    island.insert(island.end(), std::begin(island_navigation_objects), std::end(island_navigation_objects));
    bool ok = save_file(folder, std::string(fixture_war_zone) + "/GNDOBJS.BIN", ground_object_file(island));
    // Copied with the rest of the fixture zone into the game's zones.
    std::vector<airfield_entry> fields(std::begin(island_airfields), std::end(island_airfields));
    // The save comes before "&& ok", so a failed file does not keep the later ones from being
    // written.
    ok = save_file(folder, std::string(fixture_war_zone) + "/AIRFIELD.BIN", airfield_file(fields)) && ok;
    ok = save_file(folder, std::string(bench_war_zone) + "/AIRFIELD.BIN", airfield_file({fields[1]})) && ok;
    ok = save_file(folder, std::string(variants_folder) + "/AIRFIELD.BIN", airfield_file({})) && ok;
    ok = save_file(folder, std::string(bench_war_zone) + "/GNDOBJS.BIN", ground_object_file(bench_ground_objects())) &&
         ok;
    ok = save_file(folder, std::string(variants_folder) + "/GNDOBJS.BIN", ground_object_file({})) && ok;
    return ok;
}

} // namespace datagen
