// tools/datagen/war_zones.cpp
#include "tools/datagen/war_zones.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "tools/datagen/bytes.h"
#include "tools/datagen/map_palette.h"

namespace datagen {

// A failed step clears ok but the loop goes on, so the remaining zones are still written.
bool write_game_war_zones(const std::string& folder)
{
    namespace fs = std::filesystem;
    const fs::path from = fs::path(folder) / fixture_war_zone;
    bool ok = true;
    for (const char* zone : game_war_zones) {
        const fs::path to = fs::path(folder) / zone;
        std::error_code ec;
        fs::create_directories(to, ec);
        // Overwriting lets a second run refresh existing zones, though files since dropped from
        // the fixture stay behind.
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
        ok = !ec && ok;
        // The zone's map palette carries the zone's name ("barents.wz\barents.pal").
        std::string own = map_palette_name(zone), island = map_palette_name(fixture_war_zone);
        // Outside Windows a backslash is no path separator, so filename() below would return
        // folder and file together.
        std::replace(own.begin(), own.end(), '\\', '/');
        std::replace(island.begin(), island.end(), '\\', '/');
        // The copied palette still has the fixture's file name, now inside this zone's folder.
        fs::path island_in_zone = to / fs::path(island).filename();
        fs::rename(island_in_zone, fs::path(folder) / own, ec);
        ok = !ec && ok;
        // Dawn and dusk hours and the lightning colour; the Indian Ocean has its own.
        const std::string met = std::string(zone) == "india.wz" ? "5\n20\n255 255 200\n" : "6\n18\n240 240 255\n";
        // Comes after the copy, which could otherwise overwrite it; save_file stands before && so
        // it runs even when ok is false.
        ok = save_file(folder, std::string(zone) + "/metinfo.dta", std::vector<uint8_t>(met.begin(), met.end())) && ok;
    }
    return ok;
}

} // namespace datagen
