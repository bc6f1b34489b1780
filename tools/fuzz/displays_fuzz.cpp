// tools/fuzz/displays_fuzz.cpp
// A cockpit\displays.dta of any content, at each cockpit resolution: every display comes out
// inside the cockpit picture at least [40 m] each way, and the layout saves and reloads.
#include <cstdlib>
#include <fstream>
#include <string>

#include "source/avionics/cockpit.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/mfd.h"
#include "tools/fuzz/data_folder.h"

using namespace skarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& root = fuzz_data_folder();
    std::filesystem::create_directories(root + "cockpit");
    {
        std::ofstream out(root + "cockpit/displays.dta", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::filesystem::remove(root + "user/cockpit/displays.dta");
    for (int32_t mode : {0, 2, 4}) {
        set_cockpit_mode(mode);
        moveable_avionics = mode == 2;
        load_avionics_display_positions();
        for (const moveable_display& d : moveable_displays) {
            if (d.width < cockpit_scaled(minimum_display_size) || d.height < cockpit_scaled(minimum_display_size) ||
                d.x < 0 || d.y < 0 || d.x + d.width > cockpit_bitmap_w || d.y + d.height > cockpit_bitmap_h)
                std::abort();
        }
        save_avionics_display_positions();
    }
    moveable_avionics = 0;
    return 0;
}
