// tests/source/avionics/ilsbeacn_flight_test.cpp
// The island field's ILS in a flight: from 10 nm south at 3,000 ft on a route of an approach
// and a landing waypoint, the wind from the north, the autopilot coupled; the bars, the stage,
// the range flags, time and distance traced each second and the HUD's landing symbology drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudland.h"
#include "source/avionics/hud/hudsym.h"
#include "source/avionics/ilsbeacn.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/controls.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/menus/gameflow.h"
#include "source/models/atmos.h"
#include "source/models/autopilot.h"
#include "source/models/model.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"
#include "tests/support/raster_screen.h"
#include "tools/datagen/ground_objects.h"

using namespace skarn;
namespace fh = flight_harness;

namespace {

// Positions are whole numbers in 256ths of a foot, so a nautical mile is 6076 * 256 = 1555456.
constexpr int32_t ft = 256, nm = 1555456;
// Feet per second in one knot; multiplied by 256 it gives about 432, the factor used for the
// waypoint speeds below.
constexpr double knot = 1.6878098571011957;
// Converts to 16.16 fixed point and drops the remainder toward zero: 16 gives 1048576, -12.8 gives
// -838860.
constexpr int32_t hu(double v) { return static_cast<int32_t>(v * 65536.0); }

// One sample of the approach, taken on the first frame of each new second. Distance stays in
// 256ths of a foot while altitude is already in feet.
struct second {
    int32_t t, localizer, side, glideslope, stage, loc_out, gld_out, time, distance;
    double altitude;
};

struct ils_flight : testing::Test {
    file_tree user;
    // Filled by the frame hook while the flight runs, so the checks may read it only after fly()
    // returns.
    std::vector<second> seconds;
    void SetUp() override
    {
        fh::set_up(user);
        initialise_drone_headers();
        load_ils_data();
    }
    void TearDown() override { no_crashes = 0; }
    // The script's first entries: the air start at 250 kt heading north with ILS steering on.
    static void air_start()
    {
        // This only queues script entries; the actions run later, inside fly(). A test calls it
        // before adding its own keys and actions so that they follow the start.
        model_id = 1;
        infinite_fuel = 1;
        fh::add_frames(3, 20);
        fh::add_action([] {
            // Read when the action runs, not when it is queued, so the start uses the viewpoint's
            // position at that moment.
            vec3d p{model_vp->x, model_vp->y, model_vp->z};
            // The speed is in 256ths of a foot per second: 250 * 1.6878 * 256 is about 108019.
            drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(250 * knot * 256), 0, 0);
            model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.6;
            mpcd_settings.ils_steering = 1;
            clear_call_log();
        });
        fh::add_frames(5, 20);
    }
};

} // namespace

TEST_F(ils_flight, ten_miles_south_of_the_island_the_bars_lead_in_to_runway_36)
{
    const datagen::ground_object& south = datagen::island_navigation_objects[0];
    // One grid square is 1 << 22 units, or 16384 ft, and the offset inside it is in feet. Square 1
    // with offset 100 gives 4194304 + 25600 = 4219904.
    const int32_t bx = (south.sx << 22) + south.x * 256, by = (south.sy << 22) + south.y * 256;
    task_record* player_task = test_support::make_task(1, 5);
    set_user_task(player_task);
    drone_record* player = test_support::make_drone(player_task, 1318, bx, by - 10 * nm, 3000 * ft);
    // Height falls 1500 ft over each 5 nm, a steady 300 ft per mile or a slope of about 2.8
    // degrees down to the beacon. North is positive y, so subtracting miles places a point to the
    // south.
    test_support::add_route(player, {{1, bx, by - 10 * nm, 3000 * ft, 250 * 432},
                                     {waypoint_approach, bx, by - 5 * nm, 1500 * ft, 200 * 432},
                                     {waypoint_landing, bx, by, 0, 140 * 432}});
    // The first waypoint is the start position itself, so the route is flown from the second one,
    // the approach.
    player->current_waypoint = player->first_waypoint->next;
    wind_direction = 0;
    air_start();
    fh::add_key(0x001E);        // A
    fh::add_action([] {
        autopilot_heading_mode = ap_hdg_route;
        autopilot_pitch_mode = ap_pitch_route;
    });
    fh::add_key(0x201E);        // Ctrl+A
    std::string log, picture, runway;
    fh::frame_end = [&](fh::trace_line& line) {
        // The clock runs at 200 ticks a second. Readings of 400 to 599 all give second 2, and only
        // the first of them is kept.
        const int32_t t = line.game_clock_time / 200;
        if (!seconds.empty() && seconds.back().t == t)
            return;
        const cockpit_display_record& v = cockpit_display_values;
        seconds.push_back({t, v.localizer_bar, v.localizer_side, v.glideslope_bar, ils_stage, ils_loc_out_of_range,
                           ils_gld_out_of_range, v.time_to_ils_beacon, v.distance_to_ils_beacon, model_vp->z / 256.0});
        char text[200];
        std::snprintf(text, sizeof text, "t %3d | %6.0f ft | loc %11d side %2d gs %11d | stage %d loc %d gld %d | %6d ticks %5.2f nm\n", t,
                      model_vp->z / 256.0, v.localizer_bar, v.localizer_side, v.glideslope_bar, ils_stage,
                      ils_loc_out_of_range, ils_gld_out_of_range, v.time_to_ils_beacon, v.distance_to_ils_beacon / double(nm));
        log += text;
    };
    for (int32_t i = 0; i < 60; i++)
        fh::add_frames(5, 40);
    // Runs once at the end of the sampled flight, while the flight state is still live, so the
    // symbology is drawn from the final approach position.
    fh::add_action([&] {
        char r[airfield_text_size];
        get_airfield_runway(r);
        runway = r;
        // The drawing below replaces the active screen and the 2D view, so both are kept here and
        // put back before the game loop goes on.
        screen_record* before = get_active_screen();
        visual_2d_state visual;
        store_2d_visual(&visual);
        {
            test_support::raster_screen glass{223, 180};
            // The window is 32 units wide and 25.6 high on 223 by 180 pixels, about 7 pixels per
            // unit both ways, so shapes are hardly stretched.
            set_2d_viewport_and_window(0, 0, 223, 180, hu(-16), hu(-12.8), hu(16), hu(12.8));
            set_2d_rotation(0);
            set_text_font(&rgb_3x5);
            set_text_colour(static_cast<int32_t>(hud_colour));
            calculate_aircraft_marker_position();
            draw_flight_path_marker();
            draw_angle_of_attack_error_bracket();
            draw_ils_localizer_deviation_bar();
            draw_ils_glideslope_deviation_bar();
            draw_set_glideslope_indicator();
            draw_ils_command_steering();
            picture = glass.save_png("ils_island_approach");
        }
        set_active_screen(before);
        restore_2d_visual(&visual);
        game_loop_active = 0;
    });
    fh::add_frames(2, 40);
    fh::fly();
    std::printf("%s", log.c_str());
    // Must stop the test on failure, because the code below indexes seconds[2] and takes the last
    // sample.
    ASSERT_GT(seconds.size(), 40u);
    EXPECT_FALSE(picture.empty());
    EXPECT_EQ(runway, "36") << "the south end's beacon, into the north wind";
    EXPECT_EQ(use_carrier_ils, 0);
    const second& first = seconds[2];
    const second& last = seconds.back();
    // A minute at 250 kt covers about 4.2 nm, so 2 nm leaves room for slowing down.
    EXPECT_LT(last.distance, first.distance - 2 * nm) << "closing on the beacon";
    for (const second& s : seconds) {
        if (s.t < 2)
            continue;
        EXPECT_LE(s.distance, 11 * nm) << s.t;
        EXPECT_EQ(s.gld_out, 0) << s.t << ": inside 16 nm the glideslope reads in range";
        // The time runs only with the localiser inside 5 degrees or between 5 and 20.
        if (s.time >= 0) {
            EXPECT_EQ(s.loc_out, s.stage) << s.t;
        }
    }
}

// A carrier steaming north at 20 kt, the player 15 nm south of it at 1,500 ft and 250 kt on its
// pre-approach, approach and landing waypoints. L asks for the clearance at once; the carrier's
// beacon takes over from the field's once the aircraft is inside 12 nm.
TEST_F(ils_flight, l_is_granted_and_the_carrier_beacon_takes_over_inside_12_nm)
{
    constexpr int32_t base = 100 << 20;         // open sea south-west of the fixture island
    task_record* player_task = test_support::make_task(1, 5);
    set_user_task(player_task);
    drone_record* carrier = test_support::make_carrier(test_support::make_task(1, 23), 100);
    // 8640 is 20 kt at 432 per knot. The 40 nm leg would take two hours, so the carrier is still
    // steaming north when the flight ends.
    test_support::add_route(carrier, {{1, base, base, 0, 8640}, {2, base, base + 40 * 6076 * ft, 0, 8640}});
    const int32_t sx = base, sy = base - 15 * nm;
    drone_record* player = test_support::make_drone(player_task, 1318, sx, sy, 1500 * ft);
    test_support::add_route(player, {{1, sx, sy, 1500 * ft, 250 * 432}});
    for (int32_t type : {waypoint_carrier_pre_approach, waypoint_carrier_approach, waypoint_carrier_landing})
        test_support::add_carrier_waypoint(player, type, carrier)->speed = 250 * 432;
    player->current_waypoint = player->first_waypoint->next;
    set_first_task(player_task);
    air_start();
    fh::add_key(0x0026);        // L
    struct reading {
        int32_t t, carrier_ils, clearance;
        double range_nm, localiser, glideslope;
    };
    std::vector<reading> readings;
    std::vector<std::string> said;
    std::string log;
    // Messages are gathered on every frame, ahead of the once-a-second return, and the log is then
    // cleared so that each is taken once.
    fh::frame_end = [&](fh::trace_line& line) {
        for (int32_t i = 0; i < call_log_count(); i++) {
            const std::string e = call_log_entry(i);
            if (e.rfind("add_comms_panel_message ", 0) == 0)
                said.push_back(e.substr(24));
        }
        clear_call_log();
        const int32_t t = line.game_clock_time / 200;
        if (!readings.empty() && readings.back().t == t)
            return;
        // Subtracting as unsigned lets the coordinates wrap without signed overflow; the cast back
        // gives the signed difference.
        const double dx = static_cast<int32_t>(static_cast<uint32_t>(carrier->position.x) - static_cast<uint32_t>(model_vp->x));
        const double dy = static_cast<int32_t>(static_cast<uint32_t>(carrier->position.y) - static_cast<uint32_t>(model_vp->y));
        // The range is level distance only, worked out from the two positions and so independent
        // of the ILS flag it is checked against.
        readings.push_back({t, use_carrier_ils, carrier_landing_clearance, std::hypot(dx, dy) / nm,
                            get_ils_localiser_deviation(), get_ils_glideslope_deviation()});
        const reading& r = readings.back();
        char text[160];
        std::snprintf(text, sizeof text, "t %3d | %5.2f nm to the carrier | clr %d carrier ils %d | loc %7.2f gs %7.2f | %s\n",
                      r.t, r.range_nm, r.clearance, r.carrier_ils, r.localiser, r.glideslope,
                      cockpit_display_values.distance_to_ils_beacon ? "beacon" : "none");
        log += text;
    };
    // Closing at 250 - 20 = 230 kt, the 3 nm from 15 to 12 take about 47 seconds, well within
    // these 80 passes.
    for (int32_t i = 0; i < 80; i++)
        fh::add_frames(5, 40);
    fh::add_action([] { game_loop_active = 0; });
    fh::add_frames(2, 40);
    fh::fly();
    std::printf("%s", log.c_str());
    ASSERT_GE(said.size(), 2u);
    EXPECT_EQ(said[0], "PERMISSION TO LAND");
    EXPECT_EQ(said[1], "GRANTED");
    ASSERT_GT(readings.size(), 60u);
    bool inside = false;
    for (const reading& r : readings) {
        if (r.t < 3)
            continue;
        EXPECT_EQ(r.clearance, 1) << r.t;
        // A margin of an eighth of a mile either side of the 12 nm for the second's sampling.
        if (r.range_nm < 11.875) {
            // At 230 kt the range shrinks by about 0.064 nm a second, so the eighth of a mile
            // covers nearly two samples. Readings between 11.875 and 12.125 are not checked for
            // the beacon.
            inside = true;
            EXPECT_EQ(r.carrier_ils, 1) << r.t << " " << r.range_nm;
        } else if (r.range_nm > 12.125) {
            EXPECT_EQ(r.carrier_ils, 0) << r.t << " " << r.range_nm;
        }
    }
    // Without this the loop could pass on outside readings alone, with the takeover never tested.
    EXPECT_TRUE(inside) << "the flight reached 12 nm";
}
