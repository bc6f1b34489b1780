// tests/source/avionics/mfd/cai_flight_test.cpp
// The altitude caution in a whole headless flight: the Air to air quick start from the runway,
// dropped into a pass at 150 ft above the ground at 400 kt with the gear up. The caution applies
// at once in quick start: the altitude bit lights the master caution, the left DDI lists
// "ALTITUDE" and the tone sounds, again 5 s later. With the left DDI switched off the gear
// still clears and sets it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/mfd/cai.h"
#include "source/avionics/mfd/mfd.h"
#include "source/drone/user_controls.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "tests/source/avionics/mfd/quick_start_pages.h"
#include "tests/support/flight_harness.h"
#include "tests/support/quick_start_flight.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;

struct frame_state {
    int32_t altitude_bit, master_caution, listed, feet;
};

bool altitude_listed()
{
    for (int32_t k = 0; k < cautions_index; k++)
        if (std::strcmp(cai_cautions[k], "ALTITUDE") == 0)
            return true;
    return false;
}

using cai_flight = mfd_test::quick_start_pages_flight;

} // namespace

TEST_F(cai_flight, a_gear_up_pass_at_150_ft_lists_altitude_and_sounds_its_tone)
{
    fh::restart();
    ASSERT_EQ(ts::load_as_launched(datagen::quick_start_missions[0]), 1);
    std::vector<frame_state> low, geared, raised_again;
    std::vector<frame_state>* log = nullptr;
    fh::frame_end = [&](fh::trace_line&) {
        if (log)
            log->push_back({(skarn_condition & condition_altitude_caution) ? 1 : 0,
                            (skarn_condition & condition_master_caution) ? 1 : 0, altitude_listed() ? 1 : 0,
                            cockpit_display_values.radar_altitude / foot});
    };
    int32_t tones_before = 0;
    fh::add_frames(3, 10);
    fh::add_action([&] {
        infinite_fuel = 1;
        const int32_t ground = model_vp->z - cockpit_display_values.radar_altitude;
        vec3d p{model_vp->x, model_vp->y, ground + 150 * foot};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(400 * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
        set_gear_state(0);
        tones_before = static_cast<int32_t>(fh::calls_named("play_cockpit_sound_effect").size());
        log = &low;
    });
    fh::add_frames(140, 10);        // 7 s
    int32_t altitude_tones = 0;
    fh::add_action([&] {
        const std::vector<std::string> sounds = fh::calls_named("play_cockpit_sound_effect");
        for (size_t i = static_cast<size_t>(tones_before); i < sounds.size(); i++)
            altitude_tones += std::atoi(sounds[i].c_str()) == sound_altitude_tone;
        // With the left DDI switched off no caution list is drawn: the caution still follows.
        left_mfd_display_mode = 0;
        set_gear_state(3);
        log = &geared;
    });
    fh::add_frames(10, 10);
    fh::add_action([&] {
        set_gear_state(0);
        log = &raised_again;
    });
    fh::add_frames(10, 10);
    fh::fly();
    fh::frame_end = nullptr;
    left_mfd_display_mode = 2;
    EXPECT_EQ(fh::waits_left_open, 0);
    ts::clear_quick_start_flight();

    ASSERT_GT(low.size(), 100u);
    std::string trace;
    for (const frame_state& f : low)
        trace += std::to_string(f.feet) + " ft bit " + std::to_string(f.altitude_bit) + " mc " +
                 std::to_string(f.master_caution) + " listed " + std::to_string(f.listed) + "\n";
    int32_t set = 0, lit = 0, listed = 0;
    for (const frame_state& f : low) {
        set += f.altitude_bit;
        lit += f.master_caution;
        listed += f.listed;
        EXPECT_LE(f.feet, 200) << trace;
    }
    EXPECT_GE(set, static_cast<int32_t>(low.size()) - 2) << trace;
    EXPECT_GT(lit, 100) << trace;
    EXPECT_GT(listed, 100) << trace;
    EXPECT_EQ(altitude_tones, 2) << "at once and 5 s later\n" << trace;
    ASSERT_FALSE(geared.empty());
    EXPECT_EQ(geared.back().altitude_bit, 0) << "the gear lowered with the left DDI off";
    ASSERT_FALSE(raised_again.empty());
    EXPECT_EQ(raised_again.back().altitude_bit, 1) << "and raised again";
}
