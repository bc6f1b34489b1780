// tests/source/drone/wingman_flight_test.cpp
// Three wingmen in close combat behind the player's aircraft in a headless flight, commanded
// through the menu's buttons: a break to the right, a spread and one sent home.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/graphics/screen.h"
#include "source/avionics/ufc/ufc.h"
#include "source/controls.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/drone/wingman.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/models/autopilot.h"
#include "source/models/model.h"
#include "source/weapons/weapons.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
namespace fh = flight_harness;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

constexpr int32_t ft = 256;
constexpr int32_t mile = 1555456;
constexpr int32_t sea = 100 << 20;
// High enough that the computer pilots' ground-avoidance floor (a 15 degree margin over a
// look-ahead that grows with the square of the speed) leaves the wingmen free to hold the
// player's height while they close at up to 300 ft/s more than his speed.
constexpr int32_t height = 10000 * ft;
constexpr double knot = 1.6878098571011957;
constexpr int32_t cruise = static_cast<int32_t>(407 * knot * 256);

// A wingman's offset from the player's aircraft along the player's axes, feet.
struct offset {
    double right, forward, up;
};
offset offset_of(const drone_record* d)
{
    const int32_t* m = user_drone->position.matrix;
    double v[3] = {static_cast<double>(d->position.x) - user_drone->position.x,
                   static_cast<double>(d->position.y) - user_drone->position.y,
                   static_cast<double>(d->position.z) - user_drone->position.z};
    auto along = [&](int32_t row) {
        return (m[row * 3] * v[0] + m[row * 3 + 1] * v[1] + m[row * 3 + 2] * v[2]) / 2147483648.0 / ft;
    };
    return {along(0), along(1), along(2)};
}
double miss(const offset& o, const int32_t slot[3])
{
    return std::sqrt(std::pow(o.right - slot[0] / double(ft), 2) + std::pow(o.forward - slot[1] / double(ft), 2) +
                     std::pow(o.up - slot[2] / double(ft), 2));
}

// The menu page drawn off screen, as the up-front control would show it before a press, so that
// the buttons' mask is the page's.
void look_at_page()
{
    screen_record* before = get_active_screen();
    visual_2d_state view{};
    store_2d_visual(&view);
    {
        test_support::raster_screen page(240, 120);
        draw_current_wingman_page_information({0, 0, 240, 120});
    }
    set_active_screen(before);
    restore_2d_visual(&view);
}

// One button of a page, a second and a half after the last.
void press_on_page(int32_t page, int32_t button)
{
    fh::add_action([=] {
        if (page >= 0)
            current_wingman_display_mode = page;
        look_at_page();
        send_wingman_message(button);
    });
    fh::add_frames(8, 40);
}

struct sample {
    int32_t second;
    offset o[3];
    std::string status[3];
};

TEST(wingman_flight, break_right_spread_and_return_to_base_move_the_wingmen_where_the_tables_say)
{
    file_tree user;
    fh::set_up(user);
    initialise_drone_headers();
    model_id = 1;
    infinite_fuel = 1;
    start_heading = 0;

    // Breaking and rejoining, the player passes through a wingman's place: here the wingmen's
    // shape is not collided with, or the collision would end that wingman.
    object_3d_headers[453]->bytes[object_3d_flags_byte] &= static_cast<uint8_t>(~object_collidable);
    task_record* flight = make_task(1, 6);
    drone_record* player = make_drone(flight, 453, sea, sea, height);
    add_route(player, {{1, sea, sea, height, cruise}, {1, sea, sea + 80 * mile, height, cruise}});
    drone_record* wing[3];
    for (int32_t k = 0; k < 3; k++) {
        const int32_t* slot = follow_me_formation_data[k];
        int32_t x = sea + slot[0], y = sea + slot[1] - 500 * ft, z = height + slot[2];
        wing[k] = make_drone(flight, 453, x, y, z);
        add_route(wing[k], {{1, x, y, z, cruise},
                            {1, sea, sea + 60 * mile, height, cruise},
                            {waypoint_approach, sea, sea + 70 * mile, height, cruise},
                            {1, sea, sea + 90 * mile, height, cruise}});
        update_drone_waypoints(wing[k]);
        wing[k]->flags |= drone_flag_keep_formation;
    }
    // What the player holds on his radar, far ahead.
    target_handle bandit{};
    bandit.type = target_kind_fixed_point;
    bandit.position[0] = sea + 20 * mile;
    bandit.position[1] = sea + 100 * mile;
    bandit.position[2] = height;

    std::vector<sample> trace;
    int32_t next_second = 0;
    fh::frame_end = [&](fh::trace_line&) {
        if (game_clock_time < next_second * 200 || !user_drone)
            return;
        sample s{next_second++, {}, {}};
        for (int32_t k = 0; k < 3; k++) {
            s.o[k] = offset_of(wing[k]);
            s.status[k] = current_wingman_status(wing[k]);
        }
        trace.push_back(s);
    };
    auto at = [&](int32_t second) -> const sample& {
        for (const sample& s : trace)
            if (s.second >= second)
                return s;
        return trace.back();
    };

    // The air start on the autopilot, heading north.
    fh::add_frames(3, 20);
    fh::add_action([] {
        vec3d p{sea, sea, height};
        drop_into_flight_model(&p, 0, 0, 0, cruise, 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.6;
    });
    fh::add_frames(5, 20);
    fh::add_key(0x001E);
    fh::add_action([&] {
        autopilot_pitch_mode = ap_pitch_baro;
        current_target = bandit;
    });
    // Q through the keyboard: the menu's three steps.
    std::vector<std::pair<int32_t, int32_t>> q_steps;
    for (int32_t i = 0; i < 3; i++) {
        fh::add_key(0x10);
        fh::add_frames(1, 40);
        fh::add_action([&] { q_steps.emplace_back(ufc_ddi_state, current_ufc_page); });
    }
    fh::add_frames(27, 40);     // 6 s in close combat

    int32_t break_order = 0, follow_order = 0, spread_order = 0;
    fh::add_action([&] { break_order = game_clock_time / 200; });
    press_on_page(wingman_page_combat, 5);      // BREAK RIGHT ATTACK
    press_on_page(-1, 1);                       // to all
    fh::add_frames(50, 40);
    // The break over, they go for the target: follow me brings them back.
    fh::add_action([&] { follow_order = game_clock_time / 200; });
    press_on_page(wingman_page_manoeuvres, 1);
    press_on_page(-1, 1);
    fh::add_frames(310, 40);

    fh::add_action([&] { spread_order = game_clock_time / 200; });
    press_on_page(wingman_page_formations, 1);  // COMBAT SPREAD
    fh::add_frames(310, 40);

    int32_t home_order = 0;
    fh::add_action([&] { home_order = game_clock_time / 200; });
    press_on_page(wingman_page_manoeuvres, 3);  // RETURN TO BASE
    press_on_page(-1, 2);                       // to wingman 2
    waypoint_record* current_after_home = nullptr;
    std::string status_after_home;
    fh::add_action([&] {
        current_after_home = wing[0]->current_waypoint;
        status_after_home = current_wingman_status(wing[0]);
    });
    fh::add_frames(310, 40);
    fh::fly();
    ASSERT_EQ(fh::waits_left_open, 0);
    ASSERT_FALSE(trace.empty());

    for (const sample& s : trace)
        std::printf("%4d s  %-18s %7.0f %7.0f %6.0f | %-18s %7.0f %7.0f %6.0f | %-18s %7.0f %7.0f %6.0f\n", s.second,
                    s.status[0].c_str(), s.o[0].right, s.o[0].forward, s.o[0].up, s.status[1].c_str(), s.o[1].right,
                    s.o[1].forward, s.o[1].up, s.status[2].c_str(), s.o[2].right, s.o[2].forward, s.o[2].up);

    // A minute after each order every wingman is within 1,000 ft of the slot it was sent to;
    // wingman 2, sent home, has left the spread.
    struct {
        const char* when;
        int32_t second;
        const wingman_offsets* slots;
        bool wingman_2_gone;
    } checks[] = {
        {"at the break order", break_order, &follow_me_formation_data, false},
        {"60 s after the break", break_order + 60, &follow_me_formation_data, false},
        {"60 s after follow me", follow_order + 60, &follow_me_formation_data, false},
        {"60 s after the spread", spread_order + 60, &spread_formation_data, false},
        {"60 s after return to base", home_order + 60, &spread_formation_data, true},
    };
    for (int32_t k = 0; k < 3; k++) {
        EXPECT_FALSE(wing[k]->dead) << k;
        for (const auto& c : checks) {
            double off = miss(at(c.second).o[k], (*c.slots)[k]);
            std::printf("wingman %d: %6.0f ft from its slot %s\n", k + 2, off, c.when);
            if (k == 0 && c.wingman_2_gone)
                EXPECT_GT(off, 5000) << "wingman 2 flies home";
            else
                EXPECT_LT(off, 1000) << "wingman " << k + 2 << " " << c.when;
        }
        // Breaking right for ten seconds: out to the right of the slot, then no longer.
        EXPECT_EQ(at(break_order + 8).status[k], "BREAKING RIGHT") << k;
        EXPECT_GT(at(break_order + 11).o[k].right - follow_me_formation_data[k][0] / double(ft), 1000) << k;
        EXPECT_NE(at(break_order + 13).status[k], "BREAKING RIGHT") << k;
        EXPECT_EQ(at(follow_order + 4).status[k], "FOLLOWNG YOU") << k;
    }
    EXPECT_EQ(current_formation_ptr, &spread_formation_data);
    EXPECT_STREQ(current_formation_string, "COMBAT SPREAD");
    EXPECT_EQ(q_steps, (std::vector<std::pair<int32_t, int32_t>>{{3, 5}, {4, 5}, {0, 0}}));
    EXPECT_GT(follow_order, break_order + 10);
    EXPECT_EQ(status_after_home, "RETURNING TO BASE");
    EXPECT_EQ(current_after_home, get_next_waypoint_of_type(wing[0]->first_waypoint, waypoint_approach));
    EXPECT_FALSE(wing[1]->flags & drone_flag_approach);
}

} // namespace
