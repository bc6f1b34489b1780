// tools/fuzz/missions_fuzz.cpp
// The mission files of any content, each read as a user's file: a mission loads or is refused,
// a cache is read whole or dropped, a world line is read by its tag's pattern or refused; never
// a crash, a hang, a leak or a read past the file. The first byte picks the file, the rest is its
// content: 0 a .txt, 1 a .mis, 2 a missions.blk, 3 a .dta read through the value scanner, 4 a
// .dta loaded into the world as a user's single mission over the generated shape library.
#include <cstring>
#include <filesystem>
#include <string>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/maths/trig.h"
#include "source/drone/carrier_deck.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/command.h"
#include "source/menus/missions/missdata.h"

#include "source/menus/missions/misscan.h"
#include "source/menus/missions/missfile.h"
#include "source/menus/missions/missions.h"
#include "tools/fuzz/data_folder.h"

using namespace skarn;

static void check_world_line(char* line, mission_record*)
{
    if (line[0] == ':' && line[1] != ':') {
        current_tag = get_tag(line);
        return;
    }
    scanned_values values;
    if (scan_world_values(current_tag, line, values) == 0)
        bad_mission_line(line);
}

static void read_world(const char* name)
{
    int32_t size = 0;
    char* text = load_mission_file(name, &size, "Couldn't find mission file %s");
    if (!text)
        return;
    current_tag = 0;
    fragment_into_lines(text, size, check_world_line, nullptr);
    std::free(text);
}

// The shape library of the build's generated data, which every drone is built from.
static void set_up_world()
{
    static visual_initialisation_record record{};
    const std::string& root = fuzz_data_folder();
    std::filesystem::create_directories(root + "3DDATA");
    std::filesystem::copy_file(SKARN_FUZZ_SHAPES, root + "3DDATA/3DOBJS.BIN",
                               std::filesystem::copy_options::overwrite_existing);
    std::strcpy(record.data_directory, "3DDATA\\");
    std::strcpy(record.war_zone_directory, "ZONE.WZ\\");
    visual_initialisation = &record;
    initialise_maths_library();
    initialise_3d_objects();
    load_map_world = [](visual_initialisation_record*) {};
    set_map(1);
    carrier_loading_flag = 1;
}

static void load_world(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        set_up_world();
        return true;
    }();
    (void)ready;
    const std::string& root = fuzz_data_folder();
    std::filesystem::create_directories(root + "user/log/log00");
    fuzz_write_file(root + "user/log/log00/BARENA01.dta", data, size);
    mission_sub_type = 1;
    mission_record* record = create_mission();
    record->game_flow = 3;
    record->number = 1;
    load_mission_data(record);
    destroy_mission(record);
    quick_and_dirty_mission_clearance();
    clear_carrier_data();
    initialise_carrier_mission_data();
    delete_dead_static_list();
    initialise_debrief_configuration();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& root = fuzz_data_folder();
    static bool made = [&] {
        std::filesystem::create_directories(root + "user/missdata");
        return true;
    }();
    (void)made;
    if (!size)
        return 0;
    switch (data[0] % 5) {
    case 0:
    case 1: {
        bool is_text = data[0] % 5 == 0;
        fuzz_write_file(root + (is_text ? "user/missdata/FUZZ.TXT" : "user/missdata/FUZZ.MIS"), data + 1, size - 1);
        mission_record* record = create_mission();
        if (is_text)
            load_mission_text("missdata\\fuzz.txt", record);
        else
            load_mission_brief("missdata\\fuzz.mis", record);
        destroy_mission(record);
        break;
    }
    case 2:
        fuzz_write_file(root + "user/missdata/missions.blk", data + 1, size - 1);
        load_mission_cache("missdata\\missions.blk");
        deinitialise_missions();
        break;
    case 3:
        fuzz_write_file(root + "user/missdata/FUZZ.DTA", data + 1, size - 1);
        read_world("missdata\\fuzz.dta");
        break;
    default:
        load_world(data + 1, size - 1);
        break;
    }
    return 0;
}
