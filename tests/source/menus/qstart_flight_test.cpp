// tests/source/menus/qstart_flight_test.cpp
// Each generated quick-start mission, loaded as its launch loads it, flown headless.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/user_drone.h"
#include "library/3dvisual/features.h"
#include "source/avionics/viewmode.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/models/model.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/missions.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/flight_harness.h"
#include "tests/support/png_writer.h"
#include "tests/support/quick_start_flight.h"
#include "tests/support/zone_choice.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;

// One mission a test: each flight starts the scheduler of its own process. The air-to-air
// missions start on the island's runway, the air-to-ground ones on the carrier's deck. The first
// frames draw the world for a picture of the start; the rest fly without drawing, as drawing is
// slow under the sanitizers.
struct quick_start_flight : testing::TestWithParam<int32_t> {};

// What the first frame shows of the start.
struct start_state {
    int32_t surface, on_ground, on_deck, over_carrier;
    double throttle[2], spool[2];
    int32_t running[2];
    int32_t carrier_x, carrier_y;
};

static start_state start_state_now()
{
    start_state s{};
    s.surface = get_surface_type(model_vp->x, model_vp->y);
    s.on_ground = model.ground.on_ground;
    s.on_deck = model.ground.on_deck;
    int32_t speed, heading, x, y;
    s.over_carrier = get_nearest_carrier_position(&speed, &heading, &x, &y);
    for (int32_t e = 0; e < 2; e++) {
        s.throttle[e] = model.engine.engines[e].throttle_position;
        s.spool[e] = model.engine.engines[e].spool;
        s.running[e] = model.engine.engines[e].running;
    }
    if (const drone_record* c = carrier_contents.carrier) {
        s.carrier_x = c->position.x;
        s.carrier_y = c->position.y;
    }
    return s;
}

TEST_P(quick_start_flight, starts_where_its_type_starts_and_flies_600_frames)
{
    {
        const datagen::quick_start_mission& m = datagen::quick_start_missions[GetParam()];
        SCOPED_TRACE(m.name);
        const bool from_deck = m.number == 2;
        file_tree user;
        fh::set_up(user, {.draw_world = true});
        test_support::alias_deck_shapes();
        test_support::record_zone_loads();
        initialise_missions(nullptr, 0);
        ASSERT_EQ(test_support::load_as_launched(m), 1);
        int32_t frames = 0;
        start_state first{}, last{};
        fh::frame_end = [&](fh::trace_line&) {
            if (frames++ == 0)
                first = start_state_now();
            last = start_state_now();
        };
        fh::add_frames(2, 10);
        fh::add_action([&] {
            test_support::save_surface_png(platform::surface_id::front, std::string("quick_start_") + m.name);
            world_view_on = 0;
        });
        fh::add_frames(598, 10);
        fh::fly();
        EXPECT_EQ(frames, 600);
        EXPECT_EQ(fh::waits_left_open, 0);
        if (!from_deck) {
            EXPECT_EQ(first.surface, surface_runway);
            EXPECT_EQ(first.on_ground, 1);
            EXPECT_EQ(first.over_carrier, 0);
            // Both engines running at idle, the throttles shut.
            for (int32_t e = 0; e < 2; e++) {
                EXPECT_EQ(first.running[e], 1) << "engine " << e;
                EXPECT_EQ(first.throttle[e], 0.0) << "engine " << e;
                EXPECT_LE(first.spool[e], 0.61) << "engine " << e;
            }
        } else {
            EXPECT_EQ(first.over_carrier, 1);
            EXPECT_EQ(first.on_deck, 1);
            EXPECT_EQ(last.over_carrier, 1) << "the player stays on the deck while it sails";
            // The carrier sails east along its box at 20 knots: about 100 ft in the 3 s.
            EXPECT_GT(last.carrier_x - first.carrier_x, 60 * 256);
            EXPECT_EQ(last.carrier_y, first.carrier_y);
        }
        test_support::clear_quick_start_flight();
        deinitialise_missions();
        set_game_flow(game_flow_none);
    }
}

// A deck start after a long runway flight in the same process: nothing the first flight left
// behind moves the second start off the deck or into a collision.
TEST(quick_start_flights, a_deck_start_after_a_long_runway_flight_starts_on_the_deck)
{
    file_tree user;
    fh::set_up(user);
    test_support::alias_deck_shapes();
    test_support::record_zone_loads();
    initialise_missions(nullptr, 0);
    for (int32_t mission : {0, 1}) {
        const datagen::quick_start_mission& m = datagen::quick_start_missions[mission];
        SCOPED_TRACE(m.name);
        ASSERT_EQ(test_support::load_as_launched(m), 1);
        int32_t frames = 0, collided_at = -1;
        start_state first{};
        vec3d first_prev{}, first_vp{};
        fh::frame_end = [&](fh::trace_line&) {
            if (frames++ == 0) {
                first = start_state_now();
                first_prev = prev_position;
                first_vp = {model_vp->x, model_vp->y, model_vp->z};
            }
            if (die_flag == 2 && collided_at < 0)
                collided_at = frames;
        };
        const int32_t length = mission == 0 ? 600 : 10;
        fh::add_frames(length, 10);
        fh::fly();
        EXPECT_EQ(frames, length);
        EXPECT_EQ(collided_at, -1);
        if (m.number == 2) {
            EXPECT_EQ(first.over_carrier, 1);
            EXPECT_EQ(first.on_deck, 1);
        }
        // The first frame's collision line starts where the aircraft started.
        EXPECT_LT(std::abs(first_vp.x - first_prev.x) + std::abs(first_vp.y - first_prev.y), 30 * 256);
        test_support::clear_quick_start_flight();
        fh::script.clear();
        fh::next_entry = 0;
        fh::trace.clear();
        fh::script_ended = false;
        fh::frame_end = nullptr;
    }
    deinitialise_missions();
    set_game_flow(game_flow_none);
}

INSTANTIATE_TEST_SUITE_P(generated, quick_start_flight, testing::Values(0, 1, 2, 3, 4, 5),
                         [](const testing::TestParamInfo<int32_t>& info) {
                             return std::string(datagen::quick_start_missions[info.param].name);
                         });
