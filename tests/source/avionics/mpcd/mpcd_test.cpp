// tests/source/avionics/mpcd/mpcd_test.cpp
#include "source/avionics/mpcd/mpcd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/viewport.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/font.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/gforce.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mpcd/overlay.h"
#include "source/avionics/switches.h"
#include "source/avionics/tacan.h"
#include "source/avionics/ufc/ufc.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/weapons/targets.h"
#include "tests/source/avionics/mpcd/mpcd_fixture.h"

using namespace skarn;
using namespace mpcd_test;

namespace {

// The label is read after a redraw, so the check holds whether the press or the frame writes it.
// The third press has to bring back NORM, which shows that the cycle wraps after three
// orientations.
TEST_F(mpcd_display, the_orientation_key_cycles_norm_dctr_nup)
{
    test_support::raster_screen screen(panorama_w, panorama_h);
    draw_mpcd_display();
    ASSERT_STREQ(mpcd_button_set.keys[0]->label, "NORM");
    for (const char* expected : {"D-CTR", "N-UP", "NORM"}) {
        handle_mpcd_button_press(mpcd_button_set.keys[0]);
        draw_mpcd_display();
        EXPECT_STREQ(mpcd_button_set.keys[0]->label, expected);
    }
}

// Presses step the scale 10, 5, 1 and then wrap to 20. In D-CTR the printed number is twice the
// stored one, so a stored 10 reads SCL/20. The function returns the text's x, which sits farther
// left for two digits (-11) than for one (-9).
TEST_F(mpcd_display, the_scale_key_steps_and_the_scale_text_doubles_in_dctr)
{
    struct { int32_t scale; const char* dctr; int32_t x; } cases[] = {
        {10, "SCL/20", -11}, {5, "SCL/10", -11}, {1, "SCL/2", -9}, {20, "SCL/40", -11},
    };
    mpcd_settings.orientation = mpcd_decentred;
    for (auto c : cases) {
        handle_mpcd_button_press(mpcd_key(4));
        EXPECT_EQ(mpcd_settings.map_scale, c.scale);
        char text[24];
        EXPECT_EQ(format_mpcd_map_scale(text, sizeof text), c.x) << c.scale;
        EXPECT_STREQ(text, c.dctr);
    }
    mpcd_settings.orientation = mpcd_norm;
    mpcd_settings.map_scale = 5;
    char text[24];
    // The one-digit x comes from a base of -10 scaled by the cockpit multiplier, with 1 added
    // because it is negative: at multiplier 1 that gives -10 + 1 = -9. The geometry test below
    // checks the same rule at 1.6 and 2.
    EXPECT_EQ(format_mpcd_map_scale(text, sizeof text), -9) << "a negative base at m 1 is v + 1";
    EXPECT_STREQ(text, "SCL/5");
    // 7 is not a step of the cycle, so the press finds no successor and leaves the value alone
    // instead of falling back to a default.
    mpcd_settings.map_scale = 7;
    handle_mpcd_button_press(mpcd_key(4));
    EXPECT_EQ(mpcd_settings.map_scale, 7) << "another scale stays";
}

// Keys 10, 11 and 12 choose what the map centres on, and keys 6 and 13 switch the steering source.
// A centre key that has nothing to centre on falls back to key 10. A steering key pressed while
// its own source is active turns steering off; otherwise it takes over, as TCN does when it
// changes 1 to 2.
TEST_F(mpcd_display, centre_and_steering_keys)
{
    route r(3);
    test_support::raster_screen screen(panorama_w, panorama_h);
    struct {
        const char* name;
        int32_t key, steering;
        int32_t centre_boxed;       // key id boxed after the frame, -1 none
        int32_t steering_after;
        bool arrows;
    } cases[] = {
        {"TGT without a target", 11, 1, 10, 1, true},
        {"NAV without steering", 12, 0, 10, 0, false},
        {"NAV on the waypoint", 12, 1, 12, 1, true},
        {"WYPT at 1", 6, 1, 10, 0, false},
        {"WYPT at 0", 6, 0, 10, 1, true},
        {"TCN at 2", 13, 2, 10, 0, false},
        {"TCN at 1", 13, 1, 10, 2, true},
    };
    for (auto c : cases) {
        // The reset comes first because the case's settings are written over it. The steering
        // source and csel_set must be in place before the press, whose effect depends on them.
        initialise_mpcd_display();
        mpcd_settings.steering_source = c.steering;
        // Starting from 1 makes the clearing visible: the WYPT and TCN keys have to bring it to 0
        // whether they turn steering on or off.
        mpcd_settings.csel_set = 1;
        handle_mpcd_button_press(mpcd_key(c.key));
        draw_mpcd_display();
        for (int32_t id : {10, 11, 12})
            EXPECT_EQ(mpcd_key(id)->boxed, id == c.centre_boxed) << c.name << ", key " << id;
        EXPECT_EQ(mpcd_settings.steering_source, c.steering_after) << c.name;
        // The arrows occupy slots 6 and 7 of the key array, which are null while there is no
        // steering source. These indices are slots, not the key ids that mpcd_key takes.
        EXPECT_EQ(mpcd_button_set.keys[6] != nullptr, c.arrows) << c.name;
        EXPECT_EQ(mpcd_button_set.keys[7] != nullptr, c.arrows) << c.name;
        if (c.key == 6 || c.key == 13) {
            EXPECT_EQ(mpcd_settings.csel_set, 0) << c.name;
        }
    }
}

// Key 8 moves to the next waypoint and key 7 to the previous one. With steering 0 or 2 both
// presses must leave the current waypoint alone, although the keys are handed straight to the
// handler here without a frame having been drawn.
TEST_F(mpcd_display, arrows_step_waypoints_only_with_waypoint_steering)
{
    route r(3);
    for (int32_t steering : {0, 1, 2}) {
        player.current_waypoint = r.points[0];
        mpcd_settings.steering_source = steering;
        handle_mpcd_button_press(mpcd_key(8));
        EXPECT_EQ(player.current_waypoint, steering == 1 ? r.points[1] : r.points[0]) << steering;
        handle_mpcd_button_press(mpcd_key(7));
        EXPECT_EQ(player.current_waypoint, r.points[0]) << steering;
    }
}

// At 30 degrees a second a 40 ms frame is worth 1.2 degrees, of which the whole degree shows at
// once. A 10 ms frame is worth only 0.3, so the fraction must carry over between calls: 100 such
// calls make 30 degrees, where truncating each call would give none. Values stay in 0 to 359, so
// 10 less 30 ends at 340.
TEST_F(mpcd_display, rockers_turn_csel_and_hsel_at_30_degrees_a_second)
{
    struct {
        const char* name;
        int32_t steering, start, direction;
        double frame;
        int32_t calls, expected, steering_after, csel_set;
    } cases[] = {
        {"CRS from no steering", 0, 10, 1, 0.04, 1, 11, 1, 1},
        {"CRS while TACAN", 2, 10, 1, 0.04, 1, 11, 2, 0},
        {"359 up over 40 ms", 1, 359, 1, 0.04, 1, 0, 1, 1},
        {"0 down over 40 ms", 1, 0, -1, 0.04, 1, 359, 1, 1},
        {"100 calls of 10 ms up", 1, 100, 1, 0.01, 100, 130, 1, 1},
        {"100 calls of 10 ms down", 1, 100, -1, 0.01, 100, 70, 1, 1},
        {"250 calls of 4 ms down from 10", 1, 10, -1, 0.004, 250, 340, 1, 1},
    };
    for (auto c : cases) {
        // Resetting before the start values are set keeps the steering source and csel_set left by
        // one case from deciding the outcome of the next.
        initialise_mpcd_display();
        mpcd_settings.steering_source = c.steering;
        mpcd_settings.selected_course = c.start;
        mpcd_settings.selected_heading = c.start;
        frame_time = c.frame;
        for (int32_t i = 0; i < c.calls; i++) {
            // Turning the course with no steering source selects waypoint steering and sets
            // csel_set. Under TACAN steering the source stays 2 and csel_set stays 0, yet the
            // course still turns.
            c.direction > 0 ? increase_mpcd_course_heading() : decrease_mpcd_course_heading();
            c.direction > 0 ? increase_mpcd_hsel() : decrease_mpcd_hsel();
        }
        EXPECT_EQ(mpcd_settings.selected_course, c.expected) << c.name;
        EXPECT_EQ(mpcd_settings.selected_heading, c.expected) << c.name;
        // The selected heading is mirrored into the shared cockpit values, so both copies have to
        // agree after a turn.
        EXPECT_EQ(cockpit_display_values.heading_select, c.expected) << c.name;
        EXPECT_EQ(mpcd_settings.steering_source, c.steering_after) << c.name;
        EXPECT_EQ(mpcd_settings.csel_set, c.csel_set) << c.name;
        // The rockers show their side for one drawn frame, then the centre.
        EXPECT_EQ(crs_switch_position, c.direction > 0 ? 2 : 0);
        test_support::raster_screen screen(panorama_w, panorama_h);
        draw_mpcd_display();
        EXPECT_EQ(get_mpcd_crs_switch_position(), c.direction > 0 ? 2 : 0) << c.name;
        EXPECT_EQ(get_mpcd_hsel_switch_position(), c.direction > 0 ? 2 : 0) << c.name;
        draw_mpcd_display();
        EXPECT_EQ(get_mpcd_crs_switch_position(), 1) << c.name;
    }
}

// The key fills two keypad slots with pointers to the settings fields themselves, which is why
// addresses are compared and not numbers. A value stored through a slot lands directly in the MPCD
// settings, and the maximum of 359 matches the range the rockers keep.
TEST_F(mpcd_display, the_ufc_key_hands_hsel_and_csel_to_the_keypad)
{
    handle_mpcd_button_press(mpcd_key(15));
    EXPECT_STREQ(data_slot_information_table[0].label, "HSEL");
    EXPECT_EQ(data_slot_information_table[0].value, &mpcd_settings.selected_heading);
    EXPECT_EQ(data_slot_information_table[0].maximum, 359);
    EXPECT_STREQ(data_slot_information_table[1].label, "CSEL");
    EXPECT_EQ(data_slot_information_table[1].value, &mpcd_settings.selected_course);
}

// The radius is half the window's width in world units, 1555456 of them to a nautical mile. Scale
// 10 gives 10 * 0.25641 * 4.98526, about 12.78 miles. The exact comparison depends on the product
// being formed in double and narrowed to float once.
TEST_F(mpcd_display, map_window_by_scale_and_orientation)
{
    struct { int32_t scale; double nm; } radii[] = {{20, 25.57}, {10, 12.78}, {5, 6.39}, {1, 1.28}};
    for (auto r : radii) {
        const float expected = static_cast<float>(r.scale * 0.2564102564102564 * 4.9852631577 * 1555456.0);
        EXPECT_EQ(mpcd_map_radius(r.scale), expected);
        EXPECT_NEAR(mpcd_map_radius(r.scale) / 1555456.0, r.nm, 0.005) << r.scale;
    }
    test_support::raster_screen screen(panorama_w, panorama_h);
    mpcd_settings.map_scale = 10;
    cockpit_display_values.heading = 37 * angle_per_degree;
    calculate_map_centre();
    const int32_t rr = static_cast<int32_t>(mpcd_map_radius(10));
    for (int32_t orientation : {mpcd_norm, mpcd_north_up, mpcd_decentred}) {
        mpcd_settings.orientation = orientation;
        configure_viewport_for_map();
        EXPECT_EQ(window_x_min_2d, aircraft_x - rr) << orientation;
        EXPECT_EQ(window_x_max_2d, aircraft_x + rr) << orientation;
        // D-CTR keeps the window's height of two radii but starts it at the aircraft, so the whole
        // picture lies ahead of it. Norm and north-up put one radius on either side.
        EXPECT_EQ(window_y_min_2d, orientation == mpcd_decentred ? aircraft_y : aircraft_y - rr) << orientation;
        EXPECT_EQ(window_y_max_2d, orientation == mpcd_decentred ? aircraft_y + 2 * rr : aircraft_y + rr);
        EXPECT_EQ(theta_2d, orientation == mpcd_north_up ? 0u : 37 * angle_per_degree);
        // The aircraft sits at the display centre, or at the bottom's middle in D-CTR, whatever
        // the rotation.
        int32_t sx, sy;
        transform_2d_point(aircraft_x, aircraft_y, &sx, &sy);
        EXPECT_NEAR(sx, display.x + 87, 1) << orientation;
        // Screen rows grow downwards while world y grows northwards, so the window's lower edge,
        // where the aircraft sits in D-CTR, falls on the display's last row.
        EXPECT_NEAR(sy, orientation == mpcd_decentred ? display.y + display.height - 1 : display.y + 87, 1);
        // A point straight ahead is drawn straight up.
        const double ahead = 5 * 1555456.0, a = 37 * M_PI / 180;
        // Heading runs clockwise from north, so the point five miles ahead takes the sine for x
        // and the cosine for y. Only its column is checked, and north-up is left out because there
        // a point ahead on heading 37 lies to the right of the middle.
        transform_2d_point(aircraft_x + static_cast<int32_t>(ahead * std::sin(a)),
                           aircraft_y + static_cast<int32_t>(ahead * std::cos(a)), &sx, &sy);
        if (orientation != mpcd_north_up) {
            EXPECT_NEAR(sx, display.x + 87, 1) << orientation;
        }
    }
}

// The world point under the pointer is taken before the press and compared again after each move,
// in all three orientations and on a turned map. A drag that ignored the rotation, or the D-CTR
// offset, would let the point slide away.
TEST_F(mpcd_display, a_drag_keeps_the_grabbed_point_under_the_pointer)
{
    test_support::raster_screen screen(panorama_w, panorama_h);
    cockpit_display_values.heading = 37 * angle_per_degree;
    mpcd_settings.map_scale = 5;
    for (int32_t orientation : {mpcd_norm, mpcd_north_up, mpcd_decentred}) {
        initialise_mpcd_display();
        // The scale is set again because the reset on the line before may have replaced it, and
        // the tolerance further down is worked out for scale 5.
        mpcd_settings.map_scale = 5;
        mpcd_settings.orientation = orientation;
        draw_mpcd_display();
        const int32_t x0 = 60, y0 = 100;
        // The centre and the viewport are worked out afresh on each call, since the drag moves the
        // centre and drawing sets viewports of its own. The arguments are pixels relative to the
        // display, so its origin is added before the conversion to world coordinates.
        auto world_under = [&](int32_t x, int32_t y) {
            calculate_map_centre();
            configure_viewport_for_map();
            int32_t wx, wy;
            get_2d_world_coords(display.x + x, display.y + y, &wx, &wy);
            return std::pair{wx, wy};
        };
        const auto grabbed = world_under(x0, y0);
        mpcd_mouse_handler(x0, y0, 1);
        // The loop runs just twice, at steps 1 and 30: a move of one pixel and then a jump of 29
        // more. With integer halving the pointer goes to (61, 100) and then (90, 85), and both are
        // held against the first grabbed point, so errors cannot build up unseen.
        for (int32_t step = 1; step <= 30; step += 29) {
            mpcd_mouse_handler(x0 + step, y0 - step / 2, 1);
            draw_mpcd_display();
            const auto now = world_under(x0 + step, y0 - step / 2);
            // One pixel's width in world units: the window spans two radii over the display's
            // width. At scale 5 and 174 pixels that is about 12.78 / 174, or 0.073 miles.
            const double pixel = 2.0 * mpcd_map_radius(5) / display.width;
            EXPECT_NEAR(now.first, grabbed.first, pixel) << orientation << " step " << step;
            EXPECT_NEAR(now.second, grabbed.second, pixel) << orientation << " step " << step;
        }
        // A button state of 0 ends the drag, whatever the coordinates. It must not recentre the
        // map; that takes key 10, pressed below.
        mpcd_mouse_handler(0, 0, 0);
        draw_mpcd_display();
        EXPECT_EQ(mpcd_settings.dragging, 0);
        EXPECT_EQ(mpcd_settings.centre_mode, mpcd_centre_slewed) << "the map stays slewed";
        for (int32_t id : {10, 11, 12})
            EXPECT_EQ(mpcd_key(id)->boxed, 0);
        handle_mpcd_button_press(mpcd_key(10));
        draw_mpcd_display();
        EXPECT_EQ(mpcd_key(10)->boxed, 1);
        EXPECT_EQ(mpcd_settings.map_centre.x, aircraft_x);
    }
}

TEST_F(mpcd_display, symbols_against_the_60_pixel_circle)
{
    test_support::raster_screen screen(panorama_w, panorama_h);
    cockpit_display_values.heading = 0;
    mpcd_settings.orientation = mpcd_north_up;
    mpcd_settings.map_scale = 1;
    draw_mpcd_display();
    calculate_map_centre();
    configure_viewport_for_map();
    // Symbol pixels are worked out against the scratch screen, whose picture starts at column 1,
    // so that screen and its viewport have to be active before the pixel functions are called.
    set_active_screen(mpcd_scratch_screen);
    set_2d_viewport(1, 0, display.width, display.height);
    set_2d_object_origin(0, 0);
    const double units_per_pixel = 2.0 * mpcd_map_radius(1) / (display.width - 1);
    // A target 100 pixels out at 30 degrees off north-east goes onto the circle in its direction.
    for (double degrees : {0.0, 30.0, 135.0, 250.0}) {
        const double a = degrees * M_PI / 180;
        const int32_t tx = aircraft_x + static_cast<int32_t>(100 * units_per_pixel * std::cos(a));
        const int32_t ty = aircraft_y + static_cast<int32_t>(100 * units_per_pixel * std::sin(a));
        // The unclamped pixel serves as the reference: its offset from the centre gives the
        // direction in which the target symbol must sit on the circle. Its d is the true distance,
        // still about 100 when the symbol itself is pulled in to 60.
        const mpcd_symbol_pixel far = mpcd_pixel_of(tx, ty, false);
        const mpcd_symbol_pixel p = mpcd_target_pixel(tx, ty);
        const double dx = std::trunc(far.c - display.width * 0.5), dy = std::trunc(far.r - display.height * 0.5);
        const double b = std::atan2(dy, dx);
        // The angle is taken in pixel space, with rows growing downwards, and both offsets are
        // truncated before it is formed. For a target due right the angle is about 0, which puts
        // the symbol near column 60 + 87 = 147 and row 87.
        EXPECT_NEAR(p.c, std::trunc(60 * std::cos(b) + display.width * 0.5), 1.0) << degrees;
        EXPECT_NEAR(p.r, std::trunc(60 * std::sin(b) + display.height * 0.5), 1.0) << degrees;
        EXPECT_NEAR(far.d, 100, 2) << degrees;
    }
    // The scratch screen was made active by hand, so the test's own screen is put back before it
    // goes out of scope.
    set_active_screen(screen.screen);
}

// The station lies due east on a north-up map, so its distance in pixels is also its column
// offset. The cases at 59 and 63 bracket the limit of 60 and leave room for rounding.
TEST_F(mpcd_display, a_tacan_station_shows_within_60_pixels)
{
    mpcd_settings.orientation = mpcd_north_up;
    mpcd_settings.map_scale = 1;
    mpcd_settings.data_page = 1;        // the page in the waypoint colour: no TACAN pointer or texts
    const double units_per_pixel = 2.0 * mpcd_map_radius(1) / display.width;
    struct { double pixels; bool shown; } cases[] = {{55, true}, {59, true}, {63, false}, {90, false}};
    for (auto c : cases) {
        // The beacon list is global. Clearing it removes the previous case's station, and stepping
        // to the next beacon then selects the new one; without a selection the index is -1 and
        // nothing could be drawn.
        tacan_beacon_list__clear();
        tcn_beacon__create2(aircraft_x + static_cast<int32_t>(c.pixels * units_per_pixel), aircraft_y, "ISL");
        tacan_beacon_list__iterate_to_next_beacon();
        ASSERT_NE(current_selected_tacan_beacon(), -1);
        test_support::raster_screen screen(panorama_w, panorama_h);
        draw_mpcd_display();
        // The symbol's glyphs (134, 135 of the 5 x 9 font) in the TACAN colour right of the centre.
        size_t lit = 0;
        // The counted area runs from column 127 to the right edge, around the middle row. A
        // station 63 pixels out would sit near column 150, inside this area, so finding no lit
        // pixel proves the cutoff and not merely a symbol beyond the display.
        for (int32_t y = display.y + 70; y < display.y + 105; y++)
            for (int32_t x = display.x + 87 + 40; x < display.x + display.width; x++)
                lit += screen.at(x, y) == mpcd_tacan_colour;
        EXPECT_EQ(lit > 0, c.shown) << c.pixels << " pixels out";
    }
    tacan_beacon_list__clear();
}

TEST_F(mpcd_display, the_route_shows_only_with_waypoint_steering)
{
    route r(3);
    player.current_waypoint = r.points[2];      // off the display at scale 1: no circle
    cockpit_display_values.command_heading = 0x80000000u;   // the pointer's tail due north
    mpcd_settings.orientation = mpcd_north_up;
    mpcd_settings.map_scale = 1;
    for (int32_t steering : {1, 0, 2}) {
        mpcd_settings.steering_source = steering;
        test_support::raster_screen screen(panorama_w, panorama_h);
        draw_mpcd_display();
        // Between the first two waypoints, clear of the current one's circle and the texts.
        size_t route_pixels = 0;
        // The box covers columns 125 to 148 and rows 45 to 61 of the display. With steering 0 or 2
        // no pixel of it may have the waypoint colour, so the other symbols in that colour have to
        // stay out of it too.
        for (int32_t y = display.y + 87 - 42; y < display.y + 87 - 25; y++)
            for (int32_t x = display.x + 87 + 38; x < display.x + 87 + 62; x++)
                route_pixels += screen.at(x, y) == mpcd_waypoint_colour;
        if (steering == 1) {
            EXPECT_GT(route_pixels, 10u) << "the first leg";
        } else {
            EXPECT_EQ(route_pixels, 0u) << steering;
        }
    }
    // The letters: all but the last waypoint's, in the symbology colour at each waypoint.
    mpcd_settings.steering_source = 1;
    mpcd_settings.data_page = 1;        // no rose or texts over the letters
    mpcd_settings.steering_source = 1;
    test_support::raster_screen screen(panorama_w, panorama_h);
    draw_mpcd_display();
    for (int32_t i = 0; i < 3; i++) {
        // Drawing leaves viewports of its own behind, so the map's window is set up again before a
        // waypoint is turned into a pixel. The 3 by 5 box searched for the letter starts at that
        // pixel and runs right and down.
        calculate_map_centre();
        configure_viewport_for_map();
        int32_t sx, sy;
        transform_2d_point(r.points[i]->x, r.points[i]->y, &sx, &sy);
        size_t lit = 0;
        for (int32_t y = sy; y < sy + 5; y++)
            for (int32_t x = sx; x < sx + 3; x++)
                lit += screen.at(x, y) == mpcd_symbology_colour;
        EXPECT_EQ(lit > 0, i < 2) << "waypoint " << i << " at " << sx << ", " << sy;
    }
}

// A non-zero scratch pixel counts as a symbol and is copied, and a zero one lets the map through.
// Zero pixels directly left or right of a symbol turn black. The edging works along the row only:
// the pixel under the symbol of row 0 keeps the map.
TEST_F(mpcd_display, compositing_copies_symbols_edges_them_in_black_and_keeps_the_map)
{
    // Scratch row: 0 0 S 0 0 ; map row M M M M M.
    const uint16_t map = 0x1234, symbol = 0x7E0;
    test_support::raster_screen screen(20, 10, map);
    MPCD_REAL_ORIGIN_X = 4;
    MPCD_REAL_ORIGIN_Y = 2;
    MPCD_WIDTH = 5;
    MPCD_HEIGHT = 3;
    MPCD_OFFSCREEN_ORIGIN_X = 1;
    MPCD_OFFSCREEN_ORIGIN_Y = 0;
    // The scratch rows are 7 wide for a display of 5, with a spare column at either end. Looking
    // at a pixel's left and right neighbours therefore stays inside the row, and display column c
    // is found at row * 7 + 1 + c.
    std::vector<uint16_t> scratch(7 * 3, 0);
    scratch[0 * 7 + 1 + 2] = symbol;        // row 0, column 2
    scratch[1 * 7 + 1 + 0] = symbol;        // row 1, column 0
    // The smallest non-zero colour must still count as a symbol, and in the last column its right
    // edge would fall outside the display.
    scratch[2 * 7 + 1 + 4] = 0x0001;        // row 2, column 4
    screen_record* saved = mpcd_scratch_screen;
    mpcd_scratch_screen = assign_screen(7, 3, 0, scratch.data());
    set_active_screen(screen.screen);
    do_special_processing_stuff();
    // The temporary screen is destroyed while the vector holding its pixels is still alive, and
    // then the shared pointer is put back for the tests that follow.
    destroy_screen(mpcd_scratch_screen);
    mpcd_scratch_screen = saved;
    const uint16_t expected[3][5] = {
        {map, 0, symbol, 0, map},
        {symbol, 0, map, map, map},
        {map, map, map, 0, 0x0001},
    };
    for (int32_t y = 0; y < 3; y++)
        for (int32_t x = 0; x < 5; x++)
            EXPECT_EQ(screen.at(4 + x, 2 + y), expected[y][x]) << x << ", " << y;
    EXPECT_EQ(screen.at(3, 2), map) << "nothing left of the display";
    EXPECT_EQ(screen.at(9, 4), map) << "nothing right of the display";
}

// Position 1 of the first knob cuts the picture's brightness to 0.3 of its value and position 2
// cuts it to zero, but with the goggles on both give the full value. Symbols take the picture's
// brightness times the second knob's twelfths: 0.85 * 8 / 12 is about 0.567.
TEST_F(mpcd_display, brightness_by_the_knobs_and_the_goggles)
{
    struct {
        int32_t dno, sym, goggles;
        float brightness, contrast;
        float b, f;
    } cases[] = {
        {0, 8, 0, 0.7f, 0.5f, 0.85f, 0.85f * 8 * 0.0833333358f},
        {1, 8, 0, 0.7f, 0.5f, 0.85f * 0.3f, 0.85f * 0.3f * 8 * 0.0833333358f},
        {2, 8, 0, 0.7f, 0.5f, 0.0f, 0.0f},
        {2, 8, 1, 0.7f, 0.5f, 0.85f, 0.85f * 8 * 0.0833333358f},
        {1, 12, 1, 1.0f, 1.0f, 1.0f, 1.0f},
        {0, 0, 0, 0.7f, 0.5f, 0.85f, 0.0f},
        {0, 12, 0, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (auto c : cases) {
        MPCD_DNO_Position = c.dno;
        MPCD_SYM_Position = c.sym;
        night_vision = c.goggles;
        mpcd_brightness = c.brightness;
        mpcd_contrast = c.contrast;
        const bool blank = calculate_mpcd_colours();
        EXPECT_FLOAT_EQ(mpcd_picture_brightness, c.b) << c.dno << " " << c.sym << " " << c.goggles;
        EXPECT_NEAR(mpcd_symbol_brightness, c.f, 1e-6) << c.dno << " " << c.sym << " " << c.goggles;
        // Only a dark picture counts as blank. With the symbol knob at 0 the symbols go dark while
        // the picture stays at 0.85, and the function must still return false.
        EXPECT_EQ(blank, c.b == 0.0f);
        // The five colours share one lightness and saturation and differ only in hue. They are
        // compared only while the symbols have some brightness.
        if (c.f > 0) {
            EXPECT_EQ(mpcd_menu_colour, GetHLSColour(210, c.f, 0.75f));
            EXPECT_EQ(mpcd_symbology_colour, GetHLSColour(90, c.f, 0.75f));
            EXPECT_EQ(mpcd_tacan_colour, GetHLSColour(150, c.f, 0.75f));
            EXPECT_EQ(mpcd_waypoint_colour, GetHLSColour(330, c.f, 0.75f));
            EXPECT_EQ(mpcd_target_colour, GetHLSColour(190, c.f, 0.75f));
        }
    }
    night_vision = 0;
}

// The fault and the knob give the same blank picture but differ in input. Keys act under both,
// whereas a mouse press starts a drag only when the knob is the cause.
TEST_F(mpcd_display, blank_under_the_fault_or_knobs_where_presses_still_act)
{
    struct { const char* name; bool fault; int32_t dno; bool drags; } cases[] = {
        {"fault", true, 0, false}, {"knob off", false, 2, true},
    };
    for (auto c : cases) {
        initialise_mpcd_display();
        set_skarn_fault_bit(fault_mpcd, c.fault);
        MPCD_DNO_Position = c.dno;
        test_support::raster_screen screen(panorama_w, panorama_h, 0x5555);
        frame = 100;
        draw_mpcd_display();
        EXPECT_EQ(mpcd_blank, 1) << c.name;
        const uint16_t blank = GetRGBColour(0, 8, 0);
        size_t others = 0;
        for (int32_t y = display.y; y < display.y + display.height; y++)
            for (int32_t x = display.x; x < display.x + display.width; x++)
                others += screen.at(x, y) != blank;
        EXPECT_EQ(others, 0u) << c.name << ": no labels, no symbols";
        EXPECT_EQ(screen.at(display.x - 1, display.y), 0x5555) << c.name;
        EXPECT_EQ(live_mfd_key_set(mpcd_display_area), &mpcd_button_set) << c.name << ": the keys stay live";
        handle_mpcd_button_press(mpcd_key(3));
        EXPECT_EQ(mpcd_settings.map_on, 1) << c.name;
        mpcd_mouse_handler(50, 50, 1);
        EXPECT_EQ(mpcd_settings.dragging, c.drags ? 1 : 0) << c.name;
        mpcd_mouse_handler(50, 50, 0);
        // The fault bits and the knob are globals, so they are cleared here; a later test would
        // otherwise find its display blank.
        set_skarn_fault_bit(fault_mpcd, 0);
        MPCD_DNO_Position = 0;
    }
}

// Each case is drawn in both data page states and all three orientations, six frames in all. More
// than 100 changed pixels shows that the draw went ahead and did not simply return early.
TEST_F(mpcd_display, odd_cases_draw_without_faults)
{
    struct { const char* name; moveable_display rect; bool waypoints; int32_t flow; } cases[] = {
        {"no current waypoint", display, false, 1},
        {"deathmatch entry without a drone", display, true, 5},
        {"over the right edge", {panorama_w - 60, 20, 174, 175, 1}, true, 1},
        {"over the bottom and left", {-30, panorama_h - 100, 174, 175, 1}, true, 1},
    };
    for (auto c : cases) {
        route r(3);
        player.current_waypoint = c.waypoints ? r.points[1] : nullptr;
        player.first_waypoint = c.waypoints ? r.points[0] : nullptr;
        // Entry 2 of the movable displays holds the rectangle this display is drawn in. The last
        // two cases push it past the panorama's edges, once with only 60 of its 174 columns left
        // and once with a negative x.
        moveable_displays[2] = c.rect;
        game_flow = c.flow;
        // This player entry has a drone index of -1. Drawing in game flow 5 must get past it
        // without using that index.
        qln_player_list[3] = {7, -1, "GHOST"};
        for (int32_t data_page : {0, 1})
            for (int32_t orientation : {mpcd_norm, mpcd_north_up, mpcd_decentred}) {
                mpcd_settings.data_page = data_page;
                mpcd_settings.orientation = orientation;
                mpcd_settings.csel_set = 1;
                test_support::raster_screen screen(panorama_w, panorama_h);
                draw_mpcd_display();
                EXPECT_GT(screen.changed().size(), 100u) << c.name;
            }
        qln_player_list[3] = {};
        game_flow = 1;
    }
}

} // namespace

namespace {

// Sizes are the base times the multiplier, rounded: 76 * 1.6 = 121.6 gives 122. The 2D height is
// the scaled width plus one row, so 278 goes with 279. The virtual cockpit ignores the multiplier
// and uses a square of 174 with no spare column, while the point count and the character code do
// not scale at all.
TEST_F(mpcd_display, geometry_scaled_for_the_2d_cockpit_and_base_in_the_virtual_one)
{
    struct {
        float m;
        int32_t virtual_cockpit;
        int32_t rose, nav_range, tacan_bear, scale_1digit, offscreen_x, width, height;
    } cases[] = {
        {1.0f, 0, 70, 60, 76, -9, 1, 174, 175},
        {1.6f, 0, 112, 96, 122, -15, 1, 278, 279},
        {2.0f, 0, 140, 120, 152, -19, 1, 348, 349},
        {1.6f, 1, 70, 60, 76, -10, 0, 174, 174},
    };
    for (auto c : cases) {
        cockpit_multiplier = c.m;
        generate_mpcd_positions(c.virtual_cockpit);
        EXPECT_EQ(MPCD_ROSE_DIAMETER, c.rose) << c.m;
        EXPECT_EQ(MPCD_NAV_AID_MAX_RANGE_FROM_CENTRE, c.nav_range) << c.m;
        EXPECT_EQ(MPCD_TACAN_BEAR_DISTANCE_FROM_CENTRE, c.tacan_bear) << c.m;
        EXPECT_EQ(MPCD_MAP_SCALE_1DIGIT_X, c.scale_1digit) << c.m;
        EXPECT_EQ(MPCD_OFFSCREEN_ORIGIN_X, c.offscreen_x) << c.m;
        EXPECT_EQ(MPCD_WIDTH, c.width) << c.m;
        EXPECT_EQ(MPCD_HEIGHT, c.height) << c.m;
        EXPECT_EQ(MPCD_ROSE_POINTS, 36);
        EXPECT_EQ(MPCD_TACAN_SYMBOL_ASCII, 134);
    }
}

// A window with fewer units than the viewport has pixels is widened by the whole shortfall at both
// ends. 174 units over 175 rows lack 1, giving -88 to 88; 4 units over 10 columns lack 6, giving
// -8 to 8. The second window's 43 units over 12 rows are enough and stay as given.
TEST_F(mpcd_display, a_narrow_window_is_widened_away_from_zero)
{
    test_support::raster_screen screen(panorama_w, panorama_h);
    set_viewport_and_check(0, 0, 174, 175, -87, -87, 87, 87);
    EXPECT_EQ(window_x_min_2d, -87);
    EXPECT_EQ(window_x_max_2d, 87);
    EXPECT_EQ(window_y_min_2d, -88);
    EXPECT_EQ(window_y_max_2d, 88);
    set_viewport_and_check(0, 0, 10, 12, -2, -3, 2, 40);
    EXPECT_EQ(window_x_min_2d, -8);
    EXPECT_EQ(window_x_max_2d, 8);
    EXPECT_EQ(window_y_min_2d, -3) << "wide enough: kept";
    EXPECT_EQ(window_y_max_2d, 40);
}

TEST_F(mpcd_display, the_virtual_cockpit_draws_straight_into_the_texture_corner)
{
    view_mode = 21;
    // The positions have to be generated again after the view mode changes, because the virtual
    // cockpit has its own width, height and offscreen origin.
    generate_mpcd_positions(1);
    moveable_avionics = 1;          // the corner even with movable displays
    route r(3);
    mpcd_settings.orientation = mpcd_north_up;
    mpcd_settings.map_scale = 1;
    test_support::raster_screen texture(256, 256, 0x1111);
    draw_mpcd_display();
    EXPECT_EQ(MPCD_REAL_ORIGIN_X, 0);
    EXPECT_EQ(MPCD_WIDTH, 174);
    EXPECT_EQ(texture.at(200, 200), 0x1111) << "nothing outside the corner";
    EXPECT_EQ(texture.at(173, 173), GetRGBColour(0, 8, 0)) << "the map off: the blank green";
    size_t black = 0, symbols = 0;
    for (int32_t y = 0; y < 174; y++)
        for (int32_t x = 0; x < 174; x++) {
            black += texture.at(x, y) == 0;
            symbols += texture.at(x, y) == mpcd_symbology_colour;
        }
    // Black edges come from the compositing step. Finding none shows that the symbols were drawn
    // straight onto the texture and did not pass through the scratch screen.
    EXPECT_EQ(black, 0u) << "no black edges in the virtual cockpit";
    EXPECT_GT(symbols, 200u);
    EXPECT_FALSE(texture.save_png("mpcd_virtual_cockpit").empty());
}

} // namespace
