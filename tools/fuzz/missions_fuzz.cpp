// tools/fuzz/missions_fuzz.cpp
// The mission files of any content, each read as a user's file: a mission loads or is refused,
// a cache is read whole or dropped, a world line is read by its tag's pattern or refused; never
// a crash, a hang, a leak or a read past the file. The first byte picks the file, the rest is its
// content: 0 a .txt, 1 a .mis, 2 a missions.blk, 3 a .dta read through the value scanner.
#include <filesystem>
#include <string>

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
    switch (data[0] % 4) {
    case 0:
    case 1: {
        bool is_text = data[0] % 4 == 0;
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
    default:
        fuzz_write_file(root + "user/missdata/FUZZ.DTA", data + 1, size - 1);
        read_world("missdata\\fuzz.dta");
        break;
    }
    return 0;
}
