// tools/datagen/map_palette.cpp
#include "tools/datagen/map_palette.h"

#include <algorithm>
#include <vector>

#include "tools/datagen/bytes.h"
#include "tools/datagen/jasc_writer.h"
#include "tools/datagen/war_zones.h"

namespace datagen {

// Key bands and their colours; the bands between are blended.
struct band_key {
    int32_t band;
    int32_t r, g, b;
};
// The first key is band 0 and the last is 39, so a clamped band lies between two neighbours.
static constexpr band_key keys[] = {
    {0, 64, 128, 56}, {6, 128, 152, 72}, {12, 150, 120, 64}, {20, 120, 84, 56}, {28, 120, 112, 108}, {39, 228, 228, 236},
};

uint32_t map_band_colour(int32_t band)
{
    band = std::clamp(band, 0, map_height_bands - 1);
    size_t k = 0;
    // Stopping at the last but one key keeps keys[k + 1] inside the table; band 39 is the far end
    // of the 28 to 39 stretch.
    while (k + 2 < std::size(keys) && keys[k + 1].band <= band)
        k++;
    const band_key& a = keys[k];
    const band_key& b = keys[k + 1];
    int32_t span = b.band - a.band, t = band - a.band;
    // Whole-number blend: band 3 is halfway from 0 to 6, so its red is 64 + 64 * 3 / 6 = 96.
    auto mix = [&](int32_t p, int32_t q) { return static_cast<uint32_t>(p + (q - p) * t / span); };
    return mix(a.r, b.r) << 16 | mix(a.g, b.g) << 8 | mix(a.b, b.b);
}

std::string map_palette_name(const char* war_zone)
{
    std::string zone(war_zone);
    // Without a dot, find gives npos and the whole name is kept.
    std::string base = zone.substr(0, zone.find('.'));
    return zone + "\\" + base + ".pal";
}

bool write_map_palettes(const std::string& folder)
{
    std::vector<uint32_t> palette;
    for (int32_t band = 0; band < map_height_bands; band++)
        palette.push_back(map_band_colour(band));
    bool ok = true;
    for (const char* zone : {fixture_war_zone, bench_war_zone}) {
        std::string name = map_palette_name(zone);
        std::replace(name.begin(), name.end(), '\\', '/');
        // Saving stands before the && so that one failed zone doesn't stop the next.
        ok = save_file(folder, name, write_jasc_palette(palette)) && ok;
    }
    return ok;
}

} // namespace datagen
