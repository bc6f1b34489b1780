// tools/datagen/colour_tables.cpp
#include "tools/datagen/colour_tables.h"

#include <initializer_list>
#include <vector>

#include "tools/datagen/art.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/jasc_writer.h"
#include "tools/datagen/war_zones.h"
#include "tools/datagen/world_art.h"

namespace datagen {

// One failed save makes the result false, but the remaining files are still attempted.
bool write_colour_tables(const std::string& folder)
{
    bool ok = true;
    for (const char* zone : {fixture_war_zone, bench_war_zone})
        for (int32_t set = 0; set < light_table_sets; set++)
            for (int32_t t = 0; t < colour_table_count; t++) {
                // Starting from zeros leaves entries 25 to 255 black, since only the first 25 are
                // filled below.
                std::vector<uint32_t> palette(256, 0);
                // Without presentable art, table 0 runs from 0x141428 at row 0 to 0xFFF5E6 at row
                // 23, which row 24 repeats.
                for (int32_t row = 0; row <= 24; row++)
                    palette[row] = presentable_art() ? colour_table_art(t, row) : colour_table_colour(t, row);
                std::string name = std::string(zone) + "/colour." + std::to_string(set) + "/" + colour_table_names[t];
                // The save stands before `&& ok` so that an earlier failure cannot short-circuit
                // it away.
                ok = save_file(folder, name, write_jasc_palette(palette)) && ok;
            }
    // Each zone's dawn and dusk hours and lightning colour.
    for (const char* zone : {fixture_war_zone, bench_war_zone}) {
        const std::string met = "6\n18\n240 240 255\n";
        ok = save_file(folder, std::string(zone) + "/metinfo.dta", std::vector<uint8_t>(met.begin(), met.end())) && ok;
    }
    return ok;
}

} // namespace datagen
