// tools/fuzz/airfield_fuzz.cpp
// AIRFIELD.BIN of any content: the airfields load whole or not at all, the ILS transmitters of
// a small ground-object table of the fuzzer's own go to the fields near them (a fifth at one
// field is reported and left out), and the flight-start choice, the beacon, the bars and the
// texts then read only what loaded.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/3dvisual/gndobjs.h"
#include "library/maths/trig.h"
#include "library/3dvisual/3dmain.h"
#include "source/avionics/ilsbeacn.h"
#include "source/models/model.h"
#include "source/visual.h"
#include "tools/fuzz/data_folder.h"

using namespace skarn;

// Six ILS transmitters in sector (32, 32): five within 14,000 ft of its middle.
static std::vector<uint8_t> ils_objects()
{
    constexpr int32_t count = 6, list_at = ground_object_table_size;
    std::vector<uint8_t> block(list_at + 2 + 12 * count, 0);
    const int32_t slot = 4 * (32 * ground_object_sectors + 32);
    for (int32_t i = 0; i < 4; i++)
        block[slot + i] = static_cast<uint8_t>(list_at >> (8 * i));
    block[list_at] = count;
    for (int32_t i = 0; i < count; i++) {
        auto* e = reinterpret_cast<ground_object_entry*>(&block[list_at + 2 + 12 * i]);
        set_ground_object_field(e, ground_object_shape_field, 1100);
        set_ground_object_field(e, ground_object_x_field, static_cast<uint16_t>(8192 + (i == 5 ? 8000 : 300 * i)));
        set_ground_object_field(e, ground_object_y_field, 8192);
        set_ground_object_field(e, ground_object_heading_field, static_cast<uint16_t>(0x2E00 * i));
    }
    return block;
}

static volatile int32_t sink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string zone = fuzz_data_folder() + "ZONE.WZ/";
    static std::vector<uint8_t> objects = ils_objects();
    static viewpoint aircraft{};
    static bool ready = [] {
        std::filesystem::create_directories(zone);
        std::strcpy(game_visual_init.war_zone_directory, "ZONE.WZ\\");
        initialise_maths_library();
        ground_object_data = objects.data();
        ground_object_data_size = static_cast<int32_t>(objects.size());
        aircraft.x = (32 << 22) + (1 << 21);
        aircraft.y = (32 << 22) - 8 * 1555456;
        aircraft.z = 1500 * 256;
        model_vp = &aircraft;
        return true;
    }();
    (void)ready;
    fuzz_write_file(zone + "AIRFIELD.BIN", data, size);
    load_ils_data();
    initialise_airfield_number();
    for (int32_t i = 0; i < 3; i++)
        cycle_airfield_frequency(0);
    char name[airfield_text_size], freq[airfield_text_size], runway[airfield_text_size];
    get_airfield_name(name);
    get_airfield_freq(freq);
    get_airfield_runway(runway);
    get_ils_localizer_deviation_bar_position();
    get_ils_glideslope_deviation_bar_position();
    get_ils_status();
    get_time_to_ils_beacon();
    get_distance_to_ils_beacon();
    sink = name[0] + freq[0] + runway[0] + static_cast<int32_t>(get_ils_localiser_deviation());
    return 0;
}
