// tests/source/models/touchdown_flight_test.cpp
// Touchdowns on the fixture island's runway flown through the flight thread and the frame loop:
// the aircraft is put on short final a few feet up and flown onto the runway; every frame is
// traced (gear state, messages, wheels, surface, score) and the landing graded as the flight
// grades it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/3dvisual/terrain.h"
#include "source/avionics/hud/hud.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/user_controls.h"
#include "source/drone/user_drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/gameflow.h"
#include "source/models/fullmodel.h"
#include "source/models/landing_eval.h"
#include "source/models/model.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/features.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;
constexpr double knot = 1.6878098571011957;    // ft/s
constexpr int32_t binary_degree = 11930465;

// The runway's centre line, and a point 300 ft in from its south end; the sea far off.
const int32_t runway_x = static_cast<int32_t>(
    datagen::island_units(datagen::island_runway.sx, (datagen::island_runway.x0 + datagen::island_runway.x1) / 2));
const int32_t threshold_y = static_cast<int32_t>(datagen::island_units(datagen::island_runway.sy, datagen::island_runway.y0)) + 300 * foot;
const int32_t runway_end_y = static_cast<int32_t>(datagen::island_units(datagen::island_runway.sy, datagen::island_runway.y1));
constexpr int32_t sea_x = 0x4000000, sea_y = 0x4000000;

struct frame_record {
    int32_t uc, on_ground, surface, code, messages, asked, die;
    double ias, height;
};

struct touchdown_flight : testing::Test {
    file_tree user;
    std::vector<frame_record> frames;
    int32_t asked = 0;
    bool released = false;
    double release_feet = 7.9;      // the wheels meet the runway about 7.6 ft up
    int32_t model_before = model_id;

    void SetUp() override
    {
        fh::set_up(user);
        game_flow = game_flow_single_missions;
        gameplay_data[datagen::island_runway.sx][datagen::island_runway.sy].side = 1;
    }
    void TearDown() override
    {
        // The trace, frame by frame, where a check failed.
        if (HasFailure() || std::getenv("SKARN_TRACE_TOUCHDOWNS"))
            for (size_t i = 0; i < frames.size(); i++) {
                const frame_record& r = frames[i];
                std::printf("%3zu uc %d ground %d surface %d code %d messages %d asked %d die %d ias %.1f z %.2f\n", i, r.uc,
                            r.on_ground, r.surface, r.code, r.messages, r.asked, r.die, r.ias, r.height);
            }
        set_user_task(nullptr);
        user_drone = nullptr;
        model_id = model_before;
        game_flow = game_flow_none;
        destroy_all_gameplay_data();
        no_crashes = 1;
        uc_state = 0;
        flaps_state = 0;
    }

    // The player's task flying from short final to the runway's far end.
    void player(int32_t x, int32_t y, int32_t feet)
    {
        destroy_all_tasks();
        task_record* task = ts::make_task(1, 6);
        drone_record* drone = ts::make_drone(task, 0, x, y, feet * foot);
        ts::add_route(drone, {{waypoint_departure, x, y, feet * foot}, {waypoint_landing, x, runway_end_y, 0}});
        set_user_task(task);
        user_drone = drone;
    }

    // The messages posted but the landing-weight caution's: the aircraft lands heavier than a
    // field landing wants.
    static int32_t messages()
    {
        int32_t n = 0;
        for (const std::string& m : fh::calls_named("add_comms_panel_message"))
            n += m.find("TOO HEAVY") == std::string::npos && m.find("FOR FIELD LANDING") == std::string::npos;
        return n;
    }

    // The flight: put on final at the first frame, then frames of the lengths given (clock units),
    // every one first answering the landing question with no when it is up.
    void fly(int32_t x, int32_t y, double feet, double knots, double sink, double pitch_degrees, int32_t gear,
             int32_t count, int32_t clock_units, int32_t rolling_count = 0)
    {
        model_id = 1;
        player(x, y, static_cast<int32_t>(feet));
        // The speeds along the body axes that fly the aircraft on at the speed and down at the
        // sink rate with its nose at the pitch; held so down to the last feet of the flare,
        // then let go.
        double theta = pitch_degrees * 3.14159265358979 / 180, ahead = knots * knot;
        double u = ahead * std::cos(theta) - sink * std::sin(theta), w = ahead * std::sin(theta) + sink * std::cos(theta);
        auto glide = [=, this](bool first) {
            if (!first && (released || model_vp->z < release_feet * foot)) {
                released = true;
                return;
            }
            vec3d p{first ? x : model_vp->x, first ? y : model_vp->y, first ? static_cast<int32_t>(feet * foot) : model_vp->z};
            drop_into_flight_model(&p, 0, static_cast<int32_t>(pitch_degrees * binary_degree), 0,
                                   static_cast<int32_t>(u * foot), static_cast<int32_t>(-w * foot), 0);
        };
        fh::add_action([=] {
            set_gear_state(gear);
            uc_main_angle = gear ? 0.0 : 1.0;
            flaps_state = gear ? 2 : 0;
            aoa_indexer_state = 2;
            glide(true);
        });
        // After the touchdown the wheel brakes go on, and the roll-out is flown in frames of
        // 0.1 s.
        for (int32_t i = 0; i < count + rolling_count; i++) {
            fh::add_action([this, glide] {
                if (prompt_for_game_quit) {
                    asked++;
                    fh::press(quit_deny_key);
                }
                glide(false);
                if (last_touchdown.evaluations && !get_wheelbrake_state()) skarn_toggle_wheelbrake();
            });
            fh::add_ticks(i < count ? clock_units / 2 : 10);
        }
        fh::frame_end = [this](fh::trace_line& t) {
            frame_record r{uc_state, model.ground.on_ground, model.ground.surface_type, last_touchdown.code, messages(),
                           asked, die_flag, model.aero.indicated_airspeed / knot,
                           model_vp ? model_vp->z / static_cast<double>(foot) : 0.0};
            t.fields = {std::to_string(r.uc), std::to_string(r.messages), std::to_string(r.on_ground),
                        std::to_string(r.surface), std::to_string(last_touchdown.score)};
            frames.push_back(r);
        };
        fh::fly();
    }

    // The first frame with the wheels on the ground.
    size_t touchdown_frame() const
    {
        for (size_t i = 0; i < frames.size(); i++)
            if (frames[i].on_ground) return i;
        return frames.size();
    }
};

} // namespace

TEST_F(touchdown_flight, an_on_speed_touchdown_is_perfect_and_offers_to_end_the_mission_once_stopped)
{
    fly(runway_x, threshold_y, 22, 135, 8, 4, 3, 100, 4, 190);
    size_t down = touchdown_frame();
    ASSERT_LT(down, frames.size());
    EXPECT_EQ(last_touchdown.evaluations, 1);
    EXPECT_EQ(last_touchdown.code, landing_code_perfect);
    EXPECT_FLOAT_EQ(last_touchdown.score, 1.0f);
    EXPECT_NEAR(last_touchdown.ias, 135, 2);
    EXPECT_NEAR(last_touchdown.sink_rate, 8, 1);
    EXPECT_EQ(crash_evaluation.black_box_any, 0);
    EXPECT_EQ(landing_debrief.score, 100);
    EXPECT_EQ(landing_debrief.code, landing_code_perfect);
    // On the runway all the way, the gear down, no message; the question comes once, after the
    // aircraft has come to a stand, and is answered no.
    size_t stood = frames.size();
    for (size_t i = down; i < frames.size(); i++) {
        EXPECT_EQ(frames[i].on_ground, 1) << i;
        EXPECT_EQ(frames[i].surface, 6) << i;
        EXPECT_EQ(frames[i].uc, 3) << i;
        EXPECT_EQ(frames[i].messages, 0) << i;
        if (stood == frames.size() && frames[i].ias < 0.5) stood = i;
        if (frames[i].asked) {
            ASSERT_LT(stood, i) << "asked while rolling";
        }
    }
    EXPECT_EQ(frames.back().asked, 1);
    EXPECT_EQ(frames.back().die, 0);
}

TEST_F(touchdown_flight, a_hard_touchdown_at_20_ft_s_loses_the_sink_rate_points)
{
    fly(runway_x, threshold_y, 30, 135, 20, 4, 3, 60, 4);
    ASSERT_EQ(last_touchdown.evaluations, 1);
    EXPECT_NEAR(last_touchdown.sink_rate, 20, 1.5);
    // Only the sink rate costs points: 0.15 of its score's shortfall, and its flag alone.
    float sink_score = vertical_speed_landing_evaluation(last_touchdown.sink_rate);
    EXPECT_GT(sink_score, 0.0f);
    EXPECT_LT(sink_score, 1.0f);
    EXPECT_NEAR(last_touchdown.score, 0.85f + 0.15f * sink_score, 1e-6);
    for (int32_t flag = 0; flag < 13; flag++)
        EXPECT_EQ(crash_evaluation.black_box[flag], flag == black_box_sinking_too_fast ? 1 : 0) << flag;
    int32_t code = last_touchdown.score >= 0.9f ? landing_code_perfect : last_touchdown.score >= 0.8f ? landing_code_good : landing_code_fair;
    EXPECT_EQ(last_touchdown.code, code);
    EXPECT_EQ(die_flag, 0);
}

TEST_F(touchdown_flight, a_belly_landing_at_150_kt_crashes_with_die_code_3_five_seconds_later)
{
    no_crashes = 0;
    release_feet = 2;
    fly(runway_x, threshold_y, 16, 150, 6, 2, 0, 130, 4, 70);
    size_t down = touchdown_frame();
    ASSERT_LT(down, frames.size());
    EXPECT_EQ(frames[down].uc, 0);
    EXPECT_EQ(frames[down].surface, 6);
    EXPECT_NEAR(last_touchdown.ias, 150, 2);
    EXPECT_EQ(crash_evaluation.crash_kind, 2);
    EXPECT_EQ(die_flag, 3);
    // The crash waits 1,000 ticks (5 s) after the slide began; the roll-out frames are 0.1 s.
    size_t died = down;
    while (died < frames.size() && !frames[died].die) died++;
    ASSERT_LT(died, frames.size());
    EXPECT_EQ(frames[died].die, 3);
    EXPECT_GT(died - down, 40u);
    EXPECT_LT(died - down, 70u);
}

TEST_F(touchdown_flight, ditching_in_the_sea_ends_with_die_code_12)
{
    no_crashes = 0;
    fly(sea_x, sea_y, 22, 135, 8, 4, 3, 100, 4);
    size_t wet = 0;
    while (wet < frames.size() && !frames[wet].die) wet++;
    ASSERT_LT(wet, frames.size());
    EXPECT_EQ(frames[wet].surface, 3);
    EXPECT_EQ(frames[wet].die, 12);
    EXPECT_EQ(last_touchdown.code, landing_code_water);
    EXPECT_EQ(die_flag, 12);
}
