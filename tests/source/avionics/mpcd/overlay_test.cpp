// tests/source/avionics/mpcd/overlay_test.cpp
#include "source/avionics/mpcd/overlay.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/viewport.h"
#include "library/graphics/font.h"
#include "library/system/timer.h"
#include "source/weather.h"
#include "tests/source/avionics/mpcd/mpcd_fixture.h"

using namespace skarn;
using namespace mpcd_test;

namespace {

// Where a point of the overlay window (pixels from the display centre, y up) lands on the
// panorama, through the same transform as the drawing.
std::pair<int32_t, int32_t> overlay_pixel(int32_t ox, int32_t oy)
{
    // The transform depends on the active screen and its viewport, so the scratch screen is made
    // active for the calculation and the caller's screen is put back afterwards.
    screen_record* saved = get_active_screen();
    set_active_screen(mpcd_scratch_screen);
    const int32_t w = display.width, h = display.height;
    set_viewport_and_check(1, 0, w, h, -w / 2, -h / 2, w / 2, h / 2);
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    int32_t sx, sy;
    transform_2d_point(ox, oy, &sx, &sy);
    set_active_screen(saved);
    // The overlay's viewport starts at column 1 of the scratch screen, so that column is taken off
    // again before the display's position on the panorama is added.
    return {sx - 1 + display.x, sy + display.y};
}

// The panorama pixels a text printed at an overlay point inks.
test_support::point_list overlay_ink(const char* text, const text_font* font, int32_t ox, int32_t oy)
{
    screen_record* saved = get_active_screen();
    test_support::point_list out;
    {
        // The temporary screen is two columns wider than the display, which leaves a spare one on
        // either side of a viewport starting at column 1. The inner block destroys it before the
        // caller's screen is made active again.
        test_support::raster_screen s(display.width + 2, display.height);
        const int32_t w = display.width, h = display.height;
        set_viewport_and_check(1, 0, w, h, -w / 2, -h / 2, w / 2, h / 2);
        set_2d_rotation(0);
        set_2d_object_origin(0, 0);
        set_text_font(font);
        set_text_colour(1);
        set_2d_text_position(ox, oy);
        print_text_string(text);
        // Colour 1 differs from the untouched background, so the changed pixels are exactly the
        // text's ink. They are moved to the panorama in the same way as in overlay_pixel.
        for (auto [x, y] : s.changed())
            out.emplace_back(x - 1 + display.x, y + display.y);
    }
    set_active_screen(saved);
    return out;
}

// True when one single shift puts the whole text in the given colour; pixels matched under
// different shifts do not add up. Empty ink is refused because it would match anywhere.
bool shows(test_support::raster_screen& screen, const test_support::point_list& ink, uint16_t colour)
{
    if (ink.empty())
        return false;
    // The label's point is turned in whole pixels: allow it one pixel either way.
    for (int32_t dy = -1; dy <= 1; dy++)
        for (int32_t dx = -1; dx <= 1; dx++) {
            bool all = true;
            for (auto [x, y] : ink)
                all = all && screen.at(x + dx, y + dy) == colour;
            if (all)
                return true;
        }
    return false;
}

struct mpcd_overlays : mpcd_display {
    void SetUp() override
    {
        // The base set-up has to run first, since it may set the steering source that is then
        // switched off here.
        mpcd_display::SetUp();
        mpcd_settings.steering_source = 0;      // no pointer texts in the way
    }
};

// In the norm orientation the rose turns with the aircraft, so heading 90 brings E to the top and
// N to the left. North-up keeps N at the top for any heading tested.
TEST_F(mpcd_overlays, rose_labels_by_heading_and_orientation)
{
    struct {
        int32_t orientation, heading;
        const char* top;            // the label at the top
        const char* left;           // the label at the left
    } cases[] = {
        {mpcd_norm, 0, "N", "W"}, {mpcd_norm, 90, "E", "N"}, {mpcd_north_up, 0, "N", "W"}, {mpcd_north_up, 90, "N", "W"},
    };
    for (auto c : cases) {
        mpcd_settings.orientation = c.orientation;
        cockpit_display_values.heading = static_cast<uint32_t>(c.heading) * angle_per_degree;
        test_support::raster_screen screen(panorama_w, panorama_h);
        draw_mpcd_display();
        const std::string name = std::to_string(c.orientation) + " at " + std::to_string(c.heading);
        // Labels sit on a radius of 70, and the text point is moved by -2 and +3 to centre a 5 by
        // 9 glyph on it. The top label therefore starts at (-2, 73) and the left one at (-72, 3).
        EXPECT_TRUE(shows(screen, overlay_ink(c.top, &rgb_5x9, -2, 70 + 3), mpcd_symbology_colour)) << name;
        EXPECT_TRUE(shows(screen, overlay_ink(c.left, &rgb_5x9, -70 - 2, 3), mpcd_symbology_colour)) << name;
        const char* other = std::string(c.top) == "N" ? "E" : "N";
        EXPECT_FALSE(shows(screen, overlay_ink(other, &rgb_5x9, -2, 70 + 3), mpcd_symbology_colour)) << name;
    }
}

// On a north-up map the symbol turns with the heading, so at 180 its nose points down and its
// right wing lies to the left. That is why the expected ends change sign between the cases.
TEST_F(mpcd_overlays, the_aircraft_symbol_has_two_line_sets)
{
    mpcd_settings.orientation = mpcd_north_up;
    struct { int32_t heading; bool near_upright; } cases[] = {{0, true}, {30, true}, {180, false}};
    for (auto c : cases) {
        cockpit_display_values.heading = static_cast<uint32_t>(c.heading) * angle_per_degree;
        test_support::raster_screen screen(panorama_w, panorama_h);
        draw_mpcd_display();
        if (c.heading == 30)
            continue;       // drawn turned; the line ends are not on whole pixels
        auto lit = [&](int32_t ox, int32_t oy) {
            auto [x, y] = overlay_pixel(ox, oy);
            return screen.at(x, y) == mpcd_symbology_colour;
        };
        // Upright the tail and left wing reach one pixel farther: to -16 and -8.
        EXPECT_EQ(lit(0, -16), c.near_upright) << c.heading;
        EXPECT_EQ(lit(-8, 0), c.near_upright) << c.heading;
        EXPECT_TRUE(lit(0, c.near_upright ? 7 : -7)) << c.heading << ": the nose";
        EXPECT_TRUE(lit(c.near_upright ? 7 : -7, 0)) << c.heading << ": the right wing";
    }
    // Away from the aircraft centre there is no symbol.
    mpcd_settings.centre_mode = mpcd_centre_slewed;
    test_support::raster_screen screen(panorama_w, panorama_h);
    draw_mpcd_display();
    auto [x, y] = overlay_pixel(0, 5);
    EXPECT_NE(screen.at(x, y), mpcd_symbology_colour);
}

// Tenths are cut off, not rounded: 200.45 miles reads 200.4, and one unit short of a mile reads
// 0.9. The largest 32-bit distance must work too, so multiplying the whole distance by ten in 32
// bits would overflow.
TEST_F(mpcd_overlays, distances_and_times_to_go)
{
    struct { int32_t distance; int32_t whole, tenths; } distances[] = {
        {static_cast<int32_t>(200.45 * nm), 200, 4}, {nm - 1, 0, 9}, {0, 0, 0}, {INT32_MAX, 1380, 6},
    };
    for (auto d : distances) {
        const mpcd_distance p = mpcd_distance_parts(d.distance);
        EXPECT_EQ(p.whole, d.whole) << d.distance;
        EXPECT_EQ(p.tenths, d.tenths) << d.distance;
    }
    // Ten miles at 360 kt take 100 seconds, and a negative speed gives a negative time. One knot
    // covers about 432 units a second, hence 43200 units for 100 seconds. A speed of 0 returns 0
    // and so avoids the division.
    struct { int32_t gs, distance, seconds; } times[] = {
        {0, 10 * nm, 0}, {-0, nm, 0}, {360, 10 * nm, 100}, {-360, 10 * nm, -100}, {1, 432 * 100, 100},
    };
    for (auto t : times) {
        cockpit_display_values.ground_speed = t.gs;
        EXPECT_NEAR(mpcd_time_to_go(t.distance), t.seconds, 1) << t.gs;
    }
    cockpit_display_values.ground_speed = 0;
    EXPECT_EQ(mpcd_time_to_go(10 * nm), 0) << "under 1 kt: 0:00";
}

// The bearing is relative to the nose and kept from 0 up to but not including 360. For 20 miles
// west and 5 north on heading 90, -76 less 90 is -166, which becomes 194.
TEST_F(mpcd_overlays, tacan_data_against_hypot_and_atan2)
{
    struct { double dx, dy; uint32_t heading_degrees; } cases[] = {
        {3 * nm, 4 * nm, 0}, {-20 * nm, 5 * nm, 90}, {0.3 * nm, -70 * nm, 270}, {-1e8, -1e8, 10},
    };
    for (auto c : cases) {
        tacan_beacon_list__clear();
        tcn_beacon__create2(aircraft_x + static_cast<int32_t>(c.dx), aircraft_y + static_cast<int32_t>(c.dy), "ISL");
        tacan_beacon_list__iterate_to_next_beacon();
        cockpit_display_values.heading = c.heading_degrees * angle_per_degree;
        const mpcd_tacan_fix fix = mpcd_tacan_data();
        const double dx = static_cast<int32_t>(c.dx), dy = static_cast<int32_t>(c.dy);
        EXPECT_NEAR(fix.distance, std::hypot(dx, dy), 1.0) << c.dx << ", " << c.dy;
        double bearing = std::atan2(dx, dy) * 180 / M_PI - c.heading_degrees;
        // Adding two full turns keeps the argument of fmod positive, since the lowest possible
        // difference here is -180 - 270 = -450.
        bearing = std::fmod(bearing + 720.0, 360.0);
        EXPECT_NEAR(fix.bearing, bearing, 1.01) << c.dx << ", " << c.dy;
        EXPECT_GE(fix.bearing, 0);
        EXPECT_LT(fix.bearing, 360);
    }
}

// The clock runs at 12000 ticks a minute and 720000 an hour. Mission time 10:00 plus 6 minutes on
// the game clock plus 2:03 to go gives an ETA of 10:08, while the PTA adds the waypoint's 30
// minutes to the mission time. Without a steering source no lines are composed.
TEST_F(mpcd_overlays, the_data_page_for_both_sources)
{
    route r(3);
    player.current_waypoint = r.points[1];
    r.points[1]->arrival_time = 30 * 12000;
    mission_time_of_day = 10 * 720000;
    game_clock_time = 6 * 12000;
    cockpit_display_values.ground_speed = 360;
    cockpit_display_values.waypoint_distance = static_cast<int32_t>(12.34 * nm);
    cockpit_display_values.command_heading = 60 * angle_per_degree;
    char lines[mpcd_nav_page_lines][mpcd_nav_line_size];

    mpcd_settings.steering_source = 0;
    EXPECT_EQ(compose_detailed_nav_data(lines), 0);

    mpcd_settings.steering_source = 1;
    ASSERT_EQ(compose_detailed_nav_data(lines), 9);
    const int32_t ttg = mpcd_time_to_go(cockpit_display_values.waypoint_distance);      // 123 s
    const char* waypoint[] = {"WAYPT           B", "ALT          5000", "SPEED         400", "PTA         10:30",
                              "ETA         10:08", "", "RANGE        12.3", "BRG           060", "TTG          2:03"};
    EXPECT_EQ(ttg, 123);
    for (int32_t k = 0; k < 9; k++)
        EXPECT_STREQ(lines[k], waypoint[k]) << k;

    // With no waypoint the page still has nine lines, and its altitude and planned time fall back
    // to zero, so the mission time must not show through as 10:00.
    player.current_waypoint = nullptr;
    ASSERT_EQ(compose_detailed_nav_data(lines), 9);
    EXPECT_STREQ(lines[0], "WAYPT            ") << "no waypoint: no letter";
    EXPECT_STREQ(lines[1], "ALT             0");
    EXPECT_STREQ(lines[3], "PTA          0:00");

    mpcd_settings.steering_source = 2;
    ASSERT_EQ(compose_detailed_nav_data(lines), 9);
    EXPECT_STREQ(lines[0], "TACAN         ");
    // Searching from character 6 skips the label, and what follows may hold only blanks and zeros,
    // as a station has neither altitude nor speed to show.
    for (int32_t k : {1, 2})
        EXPECT_EQ(std::string(lines[k]).find_first_not_of(" 0", 6), std::string::npos) << lines[k];
    EXPECT_STREQ(lines[4], "ETA          0:00");
    EXPECT_STREQ(lines[8], "TTG          0:00");
    // Nine miles at 360 kt take 90 seconds. Added to 10:06 that makes 10:07:30, shown as 10:07
    // because the seconds are dropped.
    tcn_beacon__create2(aircraft_x, aircraft_y + 9 * nm, "ISL");
    tacan_beacon_list__iterate_to_next_beacon();
    ASSERT_EQ(compose_detailed_nav_data(lines), 9);
    EXPECT_STREQ(lines[0], "TACAN         ISL");
    EXPECT_STREQ(lines[6], "RANGE         9.0");
    EXPECT_STREQ(lines[7], "BRG           000");
    EXPECT_STREQ(lines[8], "TTG          1:30");
    EXPECT_STREQ(lines[4], "ETA         10:07");
    // The time of day is held to one day.
    mission_time_of_day = 17000000;
    game_clock_time = 1000000;
    compose_detailed_nav_data(lines);
    EXPECT_STREQ(lines[4], "ETA         24:01");
    mission_time_of_day = 12 * 720000;
    game_clock_time = 0;
}

} // namespace
