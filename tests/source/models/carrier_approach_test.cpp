// tests/source/models/carrier_approach_test.cpp
// The player's carrier approach flown headless through the flight thread: the aircraft on the
// autopilot's carrier modes with the autothrottle enters the marshal stack, asks for clearance,
// flies its laps, leaves, comes down the glideslope under the landing aid and the talk-down and
// catches a wire on a carrier under way. A trace line a second shows what the pilot would see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/ilsbeacn.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/controls.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/flols.h"
#include "source/drone/talkdown.h"
#include "source/drone/task.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/menus/gameflow.h"
#include "source/models/approach.h"
#include "source/models/autopilot.h"
#include "source/models/model.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;

namespace {

constexpr int32_t base = 100 << 20;        // open sea south-west of the fixture island
constexpr int32_t ft = 256;
constexpr int32_t nm = 1555456;
constexpr int32_t knots20 = 8640;
constexpr double knot = 1.6878098571011957;

int32_t at(int32_t feet) { return base + feet * ft; }

// The landing-aid cell lit, 8 .. 12, or 0.
int32_t lit_cell()
{
    for (int32_t c = 8; c <= 12; ++c)
        if (flols_state.shown[c - flols_first_class])
            return c;
    return 0;
}

double horizontal_nm(const waypoint_record* w)
{
    if (!w || !model_vp)
        return 0;
    double dx = static_cast<int32_t>(static_cast<uint32_t>(model_vp->x) - static_cast<uint32_t>(w->x));
    double dy = static_cast<int32_t>(static_cast<uint32_t>(model_vp->y) - static_cast<uint32_t>(w->y));
    return std::sqrt(dx * dx + dy * dy) / nm;
}

// The elevation above the landing point in degrees, as the lens reads it (the ILS glideslope
// aims at the carrier's beacon instead, 75 ft above its centre).
double elevation_degrees(const waypoint_record* w)
{
    if (!w || !model_vp)
        return 0;
    const double h = static_cast<int32_t>(static_cast<uint32_t>(model_vp->z) - static_cast<uint32_t>(w->z));
    return std::atan2(h, horizontal_nm(w) * nm) * 57.29577951308232;
}

struct second {
    int32_t t, waypoint_type, stack_active, stack_index, leave, established, clearance;
    double ias, altitude, radar, heading, landing_nm, glideslope, localiser;
    double elevation;
    int32_t gear, flaps, hook, cell, datum, on_carrier, landed, wire_armed;
    double hook_force;
};

struct carrier_approach : testing::Test {
    file_tree user;
    drone_record* carrier = nullptr;
    drone_record* player = nullptr;
    waypoint_record* landing = nullptr;
    std::vector<second> seconds;
    std::vector<std::string> messages, samples;     // with the second they came in
    std::string log;

    void SetUp() override
    {
        fh::set_up(user);
        initialise_drone_headers();
    }
    void TearDown() override { no_crashes = 0; }

    // The carrier steaming north; the player 8 nm south of it at 1,500 ft on a route of a
    // turn point and the three carrier waypoints.
    void build_mission(int32_t start_x = at(2000), int32_t start_y = at(-8 * 6076), int32_t start_z = 1500 * ft)
    {
        task_record* player_task = test_support::make_task(1, 5);
        set_user_task(player_task);
        carrier = test_support::make_carrier(test_support::make_task(1, 23), 100);
        test_support::add_route(carrier, {{1, at(0), at(0), 0, knots20}, {2, at(0), at(40 * 6076), 0, knots20}});
        player = test_support::make_drone(player_task, 1318, start_x, start_y, start_z);
        test_support::add_route(player, {{1, start_x, start_y, start_z, 250 * 432}});
        const int32_t types[3] = {waypoint_carrier_pre_approach, waypoint_carrier_approach, waypoint_carrier_landing};
        const int32_t knots[3] = {250, 150, 130};
        for (int32_t i = 0; i < 3; ++i)
            test_support::add_carrier_waypoint(player, types[i], carrier)->speed = knots[i] * 432;
        landing = get_last_waypoint(player->first_waypoint);
        player->current_waypoint = player->first_waypoint->next;
        set_first_task(player_task);
    }

    std::vector<int32_t> sample_seconds;
    void note(int32_t t, const char* what, std::vector<std::string>& into)
    {
        into.push_back(what);
        if (&into == &samples)
            sample_seconds.push_back(t);
        log += "  t " + std::to_string(t) + " " + what + "\n";
    }

    void watch()
    {
        int32_t last_second = -1;
        fh::frame_end = [this, last_second](fh::trace_line& line) mutable {
            const int32_t t = line.game_clock_time / 200;
            const int64_t total = call_log_total();
            const int32_t kept = call_log_count();
            for (int64_t n = fh::frame_first_call; n < total; ++n) {
                const int64_t index = n - (total - kept);
                if (index < 0)
                    continue;
                const char* e = call_log_entry(static_cast<int32_t>(index));
                static const char message[] = "add_comms_panel_message ";
                if (std::strncmp(e, message, sizeof message - 1) == 0)
                    note(t, e + sizeof message - 1, messages);
                else if (std::strncmp(e, "play_radio_sample", 17) == 0 || std::strncmp(e, "play_sample_list", 16) == 0)
                    note(t, e, samples);
            }
            if (t == last_second)
                return;
            last_second = t;
            const autoflight_block& a = model.autoflight;
            const waypoint_record* w = player ? player->current_waypoint : nullptr;
            second s{t, w ? w->type : -1, a.stack_active, a.stack_index, a.leave_stack, a.approach_established,
                     carrier_landing_clearance, model_indicated_airspeed, -model.state.position.z, model_radar_altitude,
                     std::remainder(model.state.heading * 57.29577951308232, 360.0), horizontal_nm(landing),
                     get_ils_glideslope_deviation(), get_ils_localiser_deviation(), elevation_degrees(landing), uc_state, flaps_state,
                     arrestor_hook_state, lit_cell(), flols_state.shown[13 - flols_first_class], skarn_on_carrier,
                     skarn_landed, model.undercarriage.wire_armed, model.undercarriage.hook_force};
            seconds.push_back(s);
            char text[400];
            std::snprintf(text, sizeof text,
                          "t %4d wp %2d stack %d/%d leave %d est %d clr %d | %5.1f kt %6.1f ft ralt %6.1f hdg %6.1f | "
                          "L %5.2f nm gs %6.2f loc %6.2f | gear %d flaps %d hook %d | lens %2d datum %d | deck %d "
                          "landed %d wire %d %.0f lb | %.0f lb\n",
                          s.t, s.waypoint_type, s.stack_active, s.stack_index, s.leave, s.established, s.clearance,
                          s.ias, s.altitude, s.radar, s.heading, s.landing_nm, s.glideslope, s.localiser, s.gear,
                          s.flaps, s.hook, s.cell, s.datum, s.on_carrier, s.landed, s.wire_armed, s.hook_force, model_total_weight);
            log += text;
        };
    }

    // The pilot's landing, as the talk-down's autopilot call asks: the autopilot flies the path
    // 75 ft over the landing point and up again beyond it, so 0.12 nm short of the point the
    // pilot takes the aircraft off the autopilot, closes the throttles and holds the stick
    // forward 1.2 s. Then the hook takes a wire and the aircraft stops on the deck.
    int32_t took_over_at = 0;       // the clock when he did
    int32_t arrested_second = -1;   // stopped on the deck by the wire
    double run_out = 0;
    void land_from_the_ramp()
    {
        if (!took_over_at && carrier_landing_check() && carrier_landing_clearance && horizontal_nm(landing) < 0.12) {
            took_over_at = game_clock_time;
            fh::press(0x001E);                  // A: the autopilot off
            windows_key_int(0x48);              // the stick forward
            log += "  pilot: autopilot off, throttles closed, stick forward\n";
        }
        if (!took_over_at)
            return;
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.0;
        if (game_clock_time - took_over_at >= 240 && game_clock_time - took_over_at < 240 + 40)
            windows_key_int(0x48 | 0x80);       // and back
        if (arrested_second < 0 && skarn_on_carrier && skarn_landed && model.undercarriage.wire_armed &&
            model_speed_relative_to_surface < 5.0) {
            arrested_second = game_clock_time / 200;
            run_out = model.undercarriage.greatest_run_out;
        }
    }

    // The pilot: asks for clearance on entering the stack and calls the ball on the approach
    // once the talk-down asked for it; with fast_after_leaving, on leaving the stack he takes
    // the throttles (autothrottle off, military power). A frame of 0.2 s.
    bool fast_after_leaving = false;
    int32_t wave_off_second = 1 << 30;
    size_t seen = 0;                // messages the pilot has read
    int32_t stop_at = 0;            // the clock at which the flight has shown enough
    bool took_throttles = false, gave_back = false;
    void fly_with_pilot(int32_t flight_seconds)
    {
        auto pilot = [this] {
            for (; seen < messages.size(); ++seen) {
                if (messages[seen] == "ENTERING STACK" && !carrier_landing_clearance)
                    request_carrier_landing_clearance();
                if (messages[seen] == "ABORT LANDING - " && wave_off_second == (1 << 30))
                    wave_off_second = game_clock_time / 200;
                // The flight has shown what it is for once the stack is flown again.
                if (messages[seen] == "ENTERING STACK" && wave_off_second != (1 << 30) && !stop_at)
                    stop_at = game_clock_time + 3 * 200;
                if (messages[seen] == "LEAVING STACK" && fast_after_leaving && !took_throttles) {
                    took_throttles = true;
                    fh::press(0x201E);      // Ctrl+A: the autothrottle off
                    model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.75;
                }
            }
            if (stop_at && game_clock_time >= stop_at)
                game_loop_active = 0;
            if (took_throttles && wave_off_second == (1 << 30))
                model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.75;
            else if (took_throttles && !gave_back) {
                gave_back = true;
                fh::press(0x201E);      // the autothrottle again for the stack
            }
            if (extended_talkdown_complete && !carrier_landing_ball_request &&
                (carrier_approach_check() || carrier_landing_check()))
                request_carrier_landing_clearance();
            land_from_the_ramp();
            if (arrested_second >= 0 && game_clock_time / 200 > arrested_second + 3)
                game_loop_active = 0;
        };
        for (int32_t i = 0; i < flight_seconds * 5; ++i) {
            fh::add_action(pilot);
            fh::add_frames(1, 40);
        }
        fh::fly();
    }

    // The script's first entries: the air start at 250 kt heading north, then the autopilot on
    // its carrier modes and the autothrottle.
    void air_start()
    {
        model_id = 1;
        infinite_fuel = 1;
        fh::add_frames(3, 20);
        fh::add_action([] {
            vec3d p{model_vp->x, model_vp->y, model_vp->z};
            drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(250 * knot * 256), 0, 0);
            model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.6;
            // Fuel for the recovery only: full tanks weigh more than a carrier landing allows.
            for (fuel_tank_record& tank : model.fuel.tanks)
                tank.tank_contents *= 0.4;
        });
        fh::add_frames(5, 20);
        fh::add_key(0x001E);        // A
        fh::add_action([] {
            autopilot_heading_mode = ap_hdg_carrier;
            autopilot_pitch_mode = ap_pitch_carrier;
        });
        fh::add_key(0x201E);        // Ctrl+A
    }
};

} // namespace

namespace {

// Where a message first came, from an index on; messages.size() when it never did.
size_t find_from(const std::vector<std::string>& list, const std::string& text, size_t from = 0)
{
    for (size_t i = from; i < list.size(); ++i)
        if (list[i] == text)
            return i;
    return list.size();
}

} // namespace

// With the autothrottle: into the stack, cleared on entering it, a lap at 1,500 ft and 250 kt,
// out of it with gear, flaps and hook going down, down the glideslope under the lens and the
// close-in talk-down, and from the ramp the pilot's landing on a wire.
TEST_F(carrier_approach, the_stack_the_clearance_the_laps_the_glideslope_and_a_wire)
{
    build_mission();
    watch();
    air_start();
    fly_with_pilot(500);
    ASSERT_EQ(fh::waits_left_open, 0);
    SCOPED_TRACE(log);
    if (std::getenv("APPROACH_TRACE"))
        std::printf("%s", log.c_str());

    // Into the stack and cleared at once.
    const size_t entering = find_from(messages, "ENTERING STACK");
    ASSERT_LT(entering + 2, messages.size());
    EXPECT_EQ(messages[entering + 1], "PERMISSION TO LAND");
    EXPECT_EQ(messages[entering + 2], "GRANTED");
    const size_t leaving = find_from(messages, "LEAVING STACK");
    ASSERT_LT(leaving, messages.size());
    EXPECT_EQ(find_from(messages, "LEAVING STACK", leaving + 1), messages.size()) << "once";

    // The lap: every point of the racetrack flown at the stack's height and speed.
    const second* left = nullptr;
    int32_t points = 0, stack_seconds = 0;
    double worst_height = 0, worst_speed = 0;
    for (const second& s : seconds) {
        if (s.leave) {
            left = &s;
            break;
        }
        if (!s.stack_active || !s.clearance)
            continue;
        points |= 1 << s.stack_index;
        if (++stack_seconds < 20)       // the turn into the stack
            continue;
        worst_height = std::max(worst_height, std::fabs(s.altitude - 1500.0));
        worst_speed = std::max(worst_speed, std::fabs(s.ias - 250.0));
    }
    ASSERT_NE(left, nullptr);
    std::printf("stack: %d s cleared, worst %.0f ft off 1,500 ft, %.1f kt off 250 kt\n", stack_seconds, worst_height,
                worst_speed);
    EXPECT_EQ(points, 0x7F) << "all seven points";
    EXPECT_GT(stack_seconds, 150);
    EXPECT_LT(worst_height, 150.0);
    EXPECT_LT(worst_speed, 12.0);

    // Out of the stack: the route's approach waypoint, gear, flaps and hook down, coupled.
    const second* configured = nullptr;
    for (const second& s : seconds)
        if (s.t > left->t && s.gear == 3 && s.flaps >= 1 && s.hook == 2) {
            configured = &s;
            break;
        }
    ASSERT_NE(configured, nullptr);
    EXPECT_LE(configured->t - left->t, 25);
    EXPECT_EQ(configured->waypoint_type, waypoint_carrier_approach);
    for (const char* m : {"GEAR DOWN", "FLAPS HALF", "HOOK LOWERING"})
        EXPECT_LT(find_from(messages, m, leaving), messages.size()) << m;

    // Down the approach: the deviations traced, the lens showing the cell the elevation
    // asks for with its datum, the close-in talk-down calling each call once.
    int32_t lens_seconds = 0, lens_agrees = 0;
    double worst_gs = 0, worst_loc = 0, nearest = 99;
    for (const second& s : seconds) {
        if (s.t < configured->t || s.t >= wave_off_second || !s.clearance || s.on_carrier)
            continue;
        nearest = std::min(nearest, s.landing_nm);
        if (s.landing_nm > 1.5) {
            worst_gs = std::max(worst_gs, std::fabs(s.glideslope));
            worst_loc = std::max(worst_loc, std::fabs(s.localiser));
        }
        EXPECT_EQ(s.datum, 1) << s.t;
        if (std::fabs(s.elevation - 3.0) >= 2.99)
            continue;       // beyond the bar's full scale
        ++lens_seconds;
        const double e = s.elevation;
        const int32_t wanted = e >= 3.51 ? 8 : e >= 3.17 ? 9 : e >= 2.83 ? 10 : e >= 2.49 ? 11 : 12;
        lens_agrees += s.cell == wanted;
    }
    std::printf("approach: worst glideslope %.1f, localiser %.1f (60 a degree) beyond 1.5 nm; nearest %.2f nm\n", worst_gs,
                worst_loc, nearest);
    EXPECT_GT(lens_seconds, 30);
    EXPECT_GE(lens_agrees * 10, lens_seconds * 9) << "the lens follows the elevation";
    EXPECT_LT(worst_gs, 150.0);
    EXPECT_LT(worst_loc, 60.0);
    std::vector<std::string> first_approach;
    for (size_t i = 0; i < samples.size(); ++i)
        if (sample_seconds[i] < wave_off_second && samples[i].rfind("play_radio_sample", 0) == 0)
            first_approach.push_back(samples[i]);
    EXPECT_GE(first_approach.size(), 5u) << "the close-in talk-down";
    std::sort(first_approach.begin(), first_approach.end());
    EXPECT_EQ(std::adjacent_find(first_approach.begin(), first_approach.end()), first_approach.end())
        << "each call once";

    // The end of the approach: the pilot's landing from the ramp, and a wire.
    std::printf("arrested at %d s after a run-out of %.0f ft\n", arrested_second, run_out);
    ASSERT_GE(arrested_second, 0) << "stopped on the deck by a wire";
    EXPECT_EQ(find_from(messages, "ABORT LANDING - "), messages.size()) << "no wave-off";
    EXPECT_GT(run_out, 100.0);
    EXPECT_LT(run_out, 400.0);
}

// With the autothrottle off and the throttles forward once out of the stack: too fast for the
// approach, waved off, the clearance cancelled and the stack flown again.
TEST_F(carrier_approach, too_fast_out_of_the_stack_is_waved_off_and_the_stack_flown_again)
{
    build_mission();
    watch();
    air_start();
    fast_after_leaving = true;
    fly_with_pilot(420);
    ASSERT_EQ(fh::waits_left_open, 0);
    SCOPED_TRACE(log);
    if (std::getenv("APPROACH_TRACE"))
        std::printf("%s", log.c_str());
    const size_t leaving = find_from(messages, "LEAVING STACK");
    const size_t abort = find_from(messages, "ABORT LANDING - ", leaving);
    ASSERT_LT(abort + 1, messages.size());
    EXPECT_EQ(messages[abort + 1], "EXCESS SPEED");
    EXPECT_LT(find_from(messages, "CANCELLED", abort), messages.size());
    EXPECT_LT(find_from(messages, "ENTERING STACK", abort), messages.size()) << "the stack again";
    const second* after = nullptr;
    for (const second& s : seconds)
        if (s.stack_active && s.t > wave_off_second)
            after = after ? after : &s;
    ASSERT_NE(after, nullptr);
    EXPECT_LE(after->t - wave_off_second, 2);
    EXPECT_EQ(after->waypoint_type, waypoint_carrier_pre_approach) << "held at the pre-approach point";
}

// On the landing leg's last half mile, configured, coupled and cleared, the ball called: the
// lens shows the glideslope, lifted near the ship by the path's 75 ft over the landing point,
// the close-in talk-down speaks, and the pilot lands from the ramp on a wire.
TEST_F(carrier_approach, the_last_half_mile_under_the_lens_to_a_wire)
{
    // On the deck's line, 3,650 ft astern of the landing point (265 ft astern of the ship),
    // on the vertical-distance law's path.
    const double line = -8.0 * 3.14159265358979 / 180.0;
    const double back = (265.0 + 3650.0) * ft;
    build_mission(at(0) - static_cast<int32_t>(back * std::sin(line)), at(0) - static_cast<int32_t>(back * std::cos(line)),
                  static_cast<int32_t>((3650.0 * 0.0524 + 75.0) * ft));
    watch();
    model_id = 1;
    infinite_fuel = 1;
    fh::add_frames(3, 20);
    fh::add_action([this] {
        player->current_waypoint = landing;
        vec3d p{model_vp->x, model_vp->y, model_vp->z};
        drop_into_flight_model(&p, static_cast<int32_t>(-8 * 11930465), 0, 0, static_cast<int32_t>(140 * knot * 256),
                               -static_cast<int32_t>(140 * knot * 0.0524 * 256), 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.6;
        for (fuel_tank_record& tank : model.fuel.tanks)
            tank.tank_contents *= 0.4;
        set_gear_state(3);
        switch_hook_down();
        toggle_flap_switch_down();
        toggle_flap_switch_down();
        mpcd_settings.ils_steering = 1;
        // Cleared, the talk-down done: the request calls the ball.
        extended_talkdown_complete = 1;
        request_carrier_landing_clearance();
    });
    fh::add_key(0x001E);        // A
    fh::add_action([] {
        autopilot_heading_mode = ap_hdg_carrier;
        autopilot_pitch_mode = ap_pitch_carrier;
    });
    fh::add_key(0x201E);        // Ctrl+A
    fh::add_frames(1, 20);
    for (int32_t i = 0; i < 40 * 10; ++i) {
        fh::add_action([this] {
            land_from_the_ramp();
            if (arrested_second >= 0 && game_clock_time / 200 > arrested_second + 3)
                game_loop_active = 0;
        });
        fh::add_frames(1, 20);
    }
    fh::fly();
    ASSERT_EQ(fh::waits_left_open, 0);
    SCOPED_TRACE(log);
    if (std::getenv("APPROACH_TRACE"))
        std::printf("%s", log.c_str());
    EXPECT_LT(find_from(messages, "CALLING BALL"), messages.size());
    int32_t far_seconds = 0, near_seconds = 0;
    double closest = 1e9;
    for (const second& s : seconds) {
        if (s.waypoint_type != waypoint_carrier_landing || !s.clearance || s.on_carrier)
            continue;
        if (s.landing_nm > closest)
            break;          // past the landing point, over the deck
        closest = s.landing_nm;
        EXPECT_EQ(s.datum, 1) << s.t;
        if (s.landing_nm <= 0.55 && s.landing_nm >= 0.2) {
            ++far_seconds;
            EXPECT_GE(s.cell, 9) << s.t;
            EXPECT_LE(s.cell, 11) << s.t;
        } else if (s.landing_nm < 0.16 && s.landing_nm > 0.03) {
            ++near_seconds;
            EXPECT_LE(s.cell, 9) << s.t << ": lifted above the glideslope";
        }
    }
    EXPECT_GE(far_seconds, 5);
    EXPECT_GE(near_seconds, 2);
    std::vector<std::string> calls;
    for (const std::string& e : samples)
        if (e.rfind("play_radio_sample", 0) == 0)
            calls.push_back(e);
    EXPECT_GE(calls.size(), 4u) << "the close-in talk-down";
    std::printf("arrested at %d s after a run-out of %.0f ft\n", arrested_second, run_out);
    ASSERT_GE(arrested_second, 0) << "stopped on the deck by a wire";
    EXPECT_EQ(find_from(messages, "ABORT LANDING - "), messages.size()) << "no wave-off";
    EXPECT_GT(run_out, 100.0);
    EXPECT_LT(run_out, 400.0);
}
