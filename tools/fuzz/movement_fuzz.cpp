// tools/fuzz/movement_fuzz.cpp
// A human movement file of any content: it is refused whole, or loaded with frames enough for
// its counts and then played at every kind of clock, blended and not, without a fault.
#include <cstdlib>
#include <fstream>
#include <string>

#include "source/drone/humans.h"
#include "source/drone/movement_files.h"
#include "tools/fuzz/data_folder.h"

using namespace skarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& root = fuzz_data_folder();
    std::filesystem::create_directories(root + "3DDATA");
    {
        std::ofstream out(root + "3DDATA/FUZZ.ROT", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    movement_file entry{};
    Manip_Load(&entry, "FUZZ");
    if (!entry.frames)
        return 0;
    if (entry.frame_count < 1 || entry.cycle_length < 1 || entry.stride < 1)
        std::abort();
    human_record h{};
    const int32_t clocks[] = {0, 1, entry.cycle_length / 2, entry.cycle_length - 1, entry.cycle_length,
                              entry.cycle_length + 1, 10000, -5, 2147483647};
    for (int32_t transition : {0, 1000})
        for (int32_t clock : clocks) {
            h.transition_time = transition;
            h.animation_clock = clock;
            Manip_Cycle(&entry, 20, &h.animation_clock);
            Man_Move(&entry, &h.animation_clock, h.pose, &h.last_frame_index, h.previous_pose, &h.transition_time, 0,
                     &h, nullptr);
            smooth_animation_transition(&h, 1000);
        }
    std::free(entry.frames);
    return 0;
}
