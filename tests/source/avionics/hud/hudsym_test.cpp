// tests/source/avionics/hud/hudsym_test.cpp
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dview.h"
#include "library/graphics/font.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudsym.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/harm.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/vcockpit.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/models/autopilot.h"
#include "source/models/model.h"
#include "source/sound/gamefx.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::raster_screen;

// HUD units in 16.16 fixed point, truncated towards zero: hu(12.8) is 838860 and hu(-12.8) is
// -838860, so the window stays symmetric about 0.
static constexpr int32_t hu(double v) { return static_cast<int32_t>(v * 65536.0); }
// The colour has to differ from 0, because lit() takes 0 for an unlit pixel.
static constexpr uint16_t ink_colour = 0x07E0;

// Turns degrees into a binary angle of 2^32 units a turn. The rounding is done in 64 bits and then
// narrowed, so angles from 180 up wrap to negative: 90 gives 1073741824, 180 gives -2147483648. A
// cast to uint32_t brings the unsigned angle back.
static int32_t degrees(double d)
{
    return static_cast<int32_t>(std::llround(d * 11930464.7111));
}

// The HUD glass as draw_hud_display sets it: 223 x 180 pixels for -16 .. 16 by -12.8 .. 12.8.
class hudsym : public ::testing::Test {
protected:
    raster_screen screen{223, 180};
    viewpoint aircraft{};

    void SetUp() override
    {
        initialise_maths_library();
        set_2d_viewport_and_window(0, 0, 223, 180, hu(-16), hu(-12.8), hu(16), hu(12.8));
        set_2d_rotation(0);
        hud_colour = ink_colour;
        set_text_colour(ink_colour);
        set_text_font(&rgb_3x5);
        cockpit_display_values = {};
        cockpit_display_values.indicated_airspeed = 300;
        hud_mode = 0;
        symbol_reject_switch = 0;
        hud_altimeter_mode = 0;
        // The lit phase of the flash, so flashing symbols are drawn unless a test sets 0.
        hud_flash_25_value = 1;
        for (int32_t& w : hud_steering_mode)
            w = 0;
        peak_acceleration_set = 0;
        peak_acceleration_value = 0;
        // The ladder's reference has four states: 0 at rest at (0, 2.64), 1 sliding to rest, 2
        // sliding to the marker, 3 at the marker. Starting at rest with a limited marker keeps it
        // there, so a ladder test can vary the pitch alone.
        vv_reference_status = 0;
        vv_slide_time = 0;
        real_vv_x = 0;
        real_vv_y = hu(2.64);
        real_vv_limited = 1;
        current_target = {};
        current_weapon = 0;
        armed = 1;
        model.ground.on_ground = 0;
        harm_mode = 3;
        found_a_sp_harm_threat = 0;
        temporary_harm_override_selected = 0;
        skarn_condition = 0;
        // The ladder's slide and the HARM sound are timed against this clock, which moves only
        // when a test adds to it.
        game_clock_time = 1000;
        // With the identity matrix the aircraft's axes agree with the world's, so a displayed
        // heading and pitch of 0 lie straight ahead.
        mat_identity_3x3(aircraft.matrix);
        model_vp = &aircraft;
        hud_viewport = hud_viewport_640;
        cockpit_multiplier = 1.0f;
        clear_call_log();
    }

    // The screen pixel of a HUD point.
    static void pixel(double x, double y, int32_t* sx, int32_t* sy) { transform_2d_point(hu(x), hu(y), sx, sy); }

    // The bounds are tested before the pixel is read, so a point off the glass counts as unlit and
    // the searches below may run over the edge.
    bool lit(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < 223 && y < 180 && screen.at(x, y) != 0; }
    bool lit_at(double x, double y)
    {
        int32_t sx, sy;
        pixel(x, y, &sx, &sy);
        return lit(sx, sy);
    }
    // Any pixel lit within `r` pixels of the HUD point.
    bool lit_near(double x, double y, int32_t r = 1)
    {
        // Searches a square of 2r + 1 pixels a side: r = 1 forgives a pixel of rounding in a line
        // or circle, while r = 0 demands the very pixel and suits checks that something is absent.
        int32_t sx, sy;
        pixel(x, y, &sx, &sy);
        for (int32_t dy = -r; dy <= r; dy++)
            for (int32_t dx = -r; dx <= r; dx++)
                if (lit(sx + dx, sy + dy))
                    return true;
        return false;
    }

    // Any pixel lit within two pixels above or below the HUD point.
    bool lit_column(double x, double y)
    {
        // Only one column is searched, five pixels tall. The gap between dashes is about 2.8
        // pixels wide, so a search sideways as in lit_near could touch a neighbouring dash and
        // hide the gap.
        int32_t sx, sy;
        pixel(x, y, &sx, &sy);
        for (int32_t dy = -2; dy <= 2; dy++)
            if (lit(sx, sy + dy))
                return true;
        return false;
    }

    // Whether the text, printed with its pen at the screen pixel, lies on the screen: every ink
    // pixel it would draw is lit.
    bool shows_text(const char* text, const text_font* font, int32_t pen_x, int32_t pen_y)
    {
        // The text is drawn a second time on a screen of its own, which gives the exact pixels the
        // font would set. The probe becomes the active screen and the font may change, so both are
        // put back before the comparison.
        raster_screen probe{223, 180};
        text_font saved = current_font;
        set_text_font(font);
        text_x_position = pen_x;
        text_y_position = pen_y;
        print_text_string(text);
        current_font = saved;
        set_active_screen(screen.screen);
        auto ink = probe.changed();
        // A text that leaves no ink on the probe, such as one wholly off the glass, counts as not
        // shown. Without this the loop below would pass it with nothing to compare.
        if (ink.empty())
            return false;
        // The ink need only be contained in what is lit. Extra pixels from other symbols do not
        // matter, so a true result shows that the text's pixels are there, not that nothing else
        // is.
        for (auto [x, y] : ink)
            if (!lit(x, y))
                return false;
        return true;
    }
    // The pen of a text at a HUD point nudged right and up in pixels.
    static void pen(double x, double y, int32_t right, int32_t up, int32_t* px, int32_t* py)
    {
        // Screen rows grow downwards, so a nudge up is taken off the row.
        pixel(x, y, px, py);
        *px += right;
        *py -= up;
    }
    bool shows_text_at(const char* text, double x, double y, int32_t right = 0, int32_t up = 0,
                       const text_font* font = &rgb_3x5)
    {
        int32_t px, py;
        pen(x, y, right, up, &px, &py);
        return shows_text(text, font, px, py);
    }
    // The width depends on the current font, which is set for the measurement and then restored so
    // that later drawing is unaffected.
    static int32_t width(const char* text, const text_font* font = &rgb_3x5)
    {
        text_font saved = current_font;
        set_text_font(font);
        int32_t w = get_text_string_width(text);
        current_font = saved;
        return w;
    }
    // This counts all changes to the screen, so a test that has already drawn has to clear it with
    // fill(0) first.
    bool blank() { return screen.changed().empty(); }
    // The 640 x 480 cockpit looking ahead, for the marker's projection.
    static void look_forward()
    {
        // The scaler is 1 / tan(27.5 degrees), about 1.921, so half the 640-pixel screen spans
        // 27.5 degrees and one unit of tangent is 320 x 1.921, about 614.7 pixels. Tests that call
        // calculate_aircraft_marker_position need this set beforehand.
        cockpit_screen_w = 640;
        view_fov_scaler = 1.0 / std::tan(55.0 * M_PI / 360.0);
        virtual_offset_x = virtual_offset_y = 0;
        pilots_panoramic_cockpit_offset_x = 320;    // the window's left edge in the panorama
        pilots_panoramic_cockpit_offset_y = 0;
    }
};

TEST_F(hudsym, heading_scale_starts_five_marks_early_and_labels_the_tens)
{
    // A heading between two marks shows that the tape moves smoothly: each degree is 0.48 units,
    // so mark 000 stands at -0.96 and mark 350, 12 degrees to the left, at -5.76.
    cockpit_display_values.heading = static_cast<uint32_t>(degrees(2));
    struct { int32_t mode; double origin_y; } modes[] = {{0, 6.4}, {1, 8.96}};
    for (auto m : modes) {
        screen.fill(0);
        hud_mode = m.mode;
        draw_heading_scale();
        // Marks 2.4 apart from -4.8 less 2 degrees of 0.48: 350, 355, 000, 005, 010, 015.
        const char* labels[] = {"350", nullptr, "000", nullptr, "010", nullptr};
        for (int32_t i = 0; i < 6; i++) {
            const double x = -5.76 + 2.4 * i;
            if (labels[i]) {
                EXPECT_TRUE(lit_at(x, m.origin_y + 1.6)) << i;
                EXPECT_TRUE(shows_text_at(labels[i], x, m.origin_y + 1.92, -5, 10)) << labels[i];
            } else {
                // A mark at an odd five is lit at 1.44 but dark at 1.88, and it carries no number.
                EXPECT_TRUE(lit_at(x, m.origin_y + 1.44)) << i;
                EXPECT_FALSE(lit_near(x, m.origin_y + 1.88, 0)) << i;
            }
        }
        EXPECT_TRUE(lit_at(0, m.origin_y + 0.4)) << "caret";
    }
    screen.fill(0);
    symbol_reject_switch = 2;
    draw_heading_scale();
    EXPECT_TRUE(blank());
}

TEST_F(hudsym, ladder_rungs_sit_by_pitch_with_their_shapes_and_labels)
{
    // The marker limited at rest: the reference stays at (0, 2.64) and the ladder reads the pitch.
    struct { double pitch; const char* label; bool dashed; double label_y; double tab_y; } cases[] = {
        {5, "5", false, -0.24, -0.3},       // a climb rung: solid, tabs down
        {-5, "5", true, 0.24, 0.3},         // a dive rung: dashed, tabs up, no sign
    };
    for (auto c : cases) {
        screen.fill(0);
        vv_reference_status = 0;
        // The rung for the current pitch falls on the reference itself, so in both cases it is
        // looked for at 2.64 whatever the pitch.
        cockpit_display_values.pitch = degrees(c.pitch);
        draw_pitch_ladder();
        EXPECT_EQ(vv_reference_status, 0);
        for (int32_t side : {1, -1}) {
            const std::string l = c.label;
            // The label is centred on its point by going left half its width less one pixel, and
            // is raised by 4 pixels. Both ends of the rung carry it.
            EXPECT_TRUE(shows_text_at(c.label, side * 6.24, 2.64 + c.label_y, -(width(c.label) / 2 - 1), 4)) << c.pitch;
            // The tab points to the horizon, down on a climb rung and up on a dive rung. The
            // mirrored spot has to be dark, or a tab drawn both ways would pass.
            EXPECT_TRUE(lit_near(side * 4.4, 2.64 + c.tab_y, 0)) << c.pitch << " tab";
            EXPECT_FALSE(lit_near(side * 4.4, 2.64 - c.tab_y, 0)) << c.pitch << " tab side";
            // The gap between the first two dashes, 2.0 .. 2.4.
            EXPECT_EQ(lit_column(side * 2.2, 2.64), !c.dashed) << c.pitch;
            EXPECT_TRUE(lit_near(side * 4.2, 2.64, 1)) << c.pitch;
        }
    }
}

TEST_F(hudsym, ladder_past_the_vertical_counts_down_with_reversed_tabs)
{
    // Beyond 90 the labels read 180 less the pitch, so 95 shows 85 and 100 shows 80. Rungs five
    // degrees apart are 7.952 units apart, or 1.5904 units a degree.
    cockpit_display_values.pitch = degrees(95);
    draw_pitch_ladder();
    // 95 on the reference reads 85, its tabs up; 90 is the circle one rung below; 100 reads 80.
    EXPECT_TRUE(shows_text_at("85", 6.24, 2.64 - 0.24, -(width("85") / 2 - 1), 4));
    EXPECT_TRUE(lit_near(4.4, 2.64 + 0.3, 0));
    EXPECT_FALSE(lit_near(4.4, 2.64 - 0.3, 0));
    EXPECT_TRUE(lit_near(0.72, 2.64 - 7.952, 1)) << "zenith circle";
    EXPECT_TRUE(shows_text_at("80", 6.24, 2.64 + 7.952 - 0.24, -(width("80") / 2 - 1), 4));
}

TEST_F(hudsym, the_reference_slides_to_the_waterline_and_back)
{
    // At the marker (status 3), the marker limited: the reference slides to (0, 2.64) in 400 ticks.
    vv_reference_status = 3;
    // The marker is put far from the rest point so that the two ends of the slide, and its middle,
    // are well apart on the glass.
    real_vv_x = hu(8.0);
    real_vv_y = hu(-8.0);
    real_vv_limited = 1;
    cockpit_display_values.pitch = 0;
    // The first call only notices that the marker is limited: it changes the status and sets the
    // end time, and the movement follows from the clock on later calls.
    draw_pitch_ladder();
    EXPECT_EQ(vv_reference_status, 1);
    EXPECT_EQ(vv_slide_time, game_clock_time + 400);
    // Half way: the horizon rung's reference lies half way between the marker and the rest point.
    game_clock_time += 200;
    screen.fill(0);
    draw_pitch_ladder();
    EXPECT_EQ(vv_reference_status, 1);
    // The horizon line to x 6.24 on both sides of the reference (4, -2.68): pitch 0 is offset by
    // the reference's height, so the horizon sits where the pitch says, at 2.64.
    EXPECT_TRUE(lit_near(4.0 + 5.0, 2.64, 1));
    // The clock now equals vv_slide_time exactly, and the slide already counts as finished.
    game_clock_time += 200;
    draw_pitch_ladder();
    EXPECT_EQ(vv_reference_status, 0);
    // The marker back inside: status 2, then at the marker after 400 ticks.
    real_vv_limited = 0;
    // Leaving the rest point starts a new slide of 400 ticks from the present clock. The steps of
    // 399 and then 1 pin its end to the tick.
    draw_pitch_ladder();
    EXPECT_EQ(vv_reference_status, 2);
    game_clock_time += 399;
    draw_pitch_ladder();
    EXPECT_EQ(vv_reference_status, 2);
    game_clock_time += 1;
    draw_pitch_ladder();
    EXPECT_EQ(vv_reference_status, 3);
}

TEST_F(hudsym, bank_pointer_follows_the_roll_and_flashes_past_47)
{
    // The pointer stops at 47 degrees either way. Up to there it ignores the flash, as the -20
    // case shows with the flash at 0; at 60 it is drawn only in the lit phase.
    struct { double roll; int32_t flash; double shown_at; bool drawn; } cases[] = {
        {0, 1, 0, true}, {30, 1, 30, true}, {-20, 0, -20, true}, {60, 1, 47, true}, {60, 0, 47, false}, {-60, 1, -47, true},
    };
    for (auto c : cases) {
        screen.fill(0);
        cockpit_display_values.roll = degrees(c.roll);
        hud_flash_25_value = c.flash;
        draw_bank_angle_scale();
        // The apex 18.4 below (0, 8) turned anticlockwise by the roll.
        const double a = c.shown_at * M_PI / 180.0;
        // At a roll of 30 the apex is at x = 18.4 x 0.5 = 9.2 and y = 8 - 15.93 = -7.93. At 60 the
        // limit of 47 applies, giving about (13.46, -4.55).
        const double ax = 18.4 * std::sin(a), ay = 8.0 - 18.4 * std::cos(a);
        EXPECT_EQ(lit_near(ax, ay, 1), c.drawn) << c.roll;
        // The centre tick is always there.
        EXPECT_TRUE(lit_near(0, -11.7, 1)) << c.roll;
    }
    screen.fill(0);
    symbol_reject_switch = 1;
    draw_bank_angle_scale();
    EXPECT_TRUE(blank());
}

TEST_F(hudsym, marker_is_limited_to_11_2_and_flashes_there)
{
    look_forward();
    // With no airspeed the marker takes the direction of the nose, so the displayed pitch alone
    // decides its height.
    cockpit_display_values.airspeed = 0;      // the nose direction
    struct { double pitch; bool limited; } cases[] = {{0, false}, {5, false}, {40, true}, {-40, true}};
    for (auto c : cases) {
        cockpit_display_values.pitch = degrees(c.pitch);
        calculate_aircraft_marker_position();
        EXPECT_EQ(real_vv_limited, c.limited) << c.pitch;
        EXPECT_NEAR(real_vv_x, 0, 2) << c.pitch;
        if (c.limited) {
            // The limit shortens the marker's distance to 11.2 units but keeps its side, which is
            // compared with the sign of the unlimited aircraft_marker_y.
            EXPECT_NEAR(std::fabs(real_vv_y / 65536.0), 11.2, 0.01) << c.pitch;
            EXPECT_EQ(aircraft_marker_y > 0, c.pitch > 0);
        } else {
            // 8 pixels above the HUD's middle at 0: (8 x 2^20 / 90) x 0.8 + 1.44.
            const double tan_p = std::tan(c.pitch * M_PI / 180.0);
            // For a pitch of 5: 614.7 x 0.0875 + 8 is about 61.8 pixels, which becomes 61.8 x 16 /
            // 90 x 0.8 + 1.44, about 10.2 units and still inside 11.2.
            const double py = 320 * view_fov_scaler * tan_p + 8;
            EXPECT_NEAR(real_vv_y / 65536.0, py * 16.0 / 90 * 0.8 + 1.44, 0.15) << c.pitch;  // a pixel
            EXPECT_EQ(real_vv_y, aircraft_marker_y);
        }
        // Inside the limit the marker shows in both phases; at the limit it vanishes in the dark
        // one.
        for (int32_t flash : {1, 0}) {
            screen.fill(0);
            hud_flash_25_value = flash;
            draw_flight_path_marker();
            EXPECT_EQ(!blank(), !c.limited || flash == 1) << c.pitch << " flash " << flash;
        }
    }
}

TEST_F(hudsym, a_direction_at_the_depth_limit_stays_on_the_limit_circle)
{
    // The nose 87 degrees right of the aircraft's axes: just ahead of the 0.05 depth limit, the
    // projection gives thousands of pixels, which times 2^20 pass 32 bits.
    look_forward();
    cockpit_display_values.airspeed = 0;
    for (int32_t yaw : {-87, 87}) {
        // The displayed heading stays 0 while the aircraft's axes turn, so axes turned 87 degrees
        // left put the direction on the right. Its depth is cos 87 = 0.0523, and 614.7 x tan 87
        // gives about 11,700 pixels.
        get_transformation_matrix(static_cast<binary_angle>(degrees(yaw)), 0, 0, aircraft.matrix);
        calculate_aircraft_marker_position();
        EXPECT_EQ(real_vv_limited, 1) << yaw;
        EXPECT_EQ(aircraft_marker_x > 0, yaw < 0) << yaw;
        // aircraft_marker_x keeps the unlimited distance, with its sign intact; only the real_vv
        // pair is pulled in to the circle. A product that overflowed could flip the sign or shrink
        // the value.
        EXPECT_GT(std::abs(aircraft_marker_x), hu(1000)) << yaw;
        EXPECT_NEAR(std::hypot(real_vv_x / 65536.0, real_vv_y / 65536.0), 11.2, 0.01) << yaw;
    }
}

TEST_F(hudsym, altitude_forms)
{
    // Mode 0 shows radar height with an R, but at 5001 ft it gives way to the barometric height
    // with a flashing B. Mode 1 shows barometric height without a letter. Heights go to the
    // nearest ten: 1234 reads 1230, 996 reads 1000 and 456 reads 460.
    struct { int32_t mode; int32_t radar_ft, baro_ft; int32_t flash; const char* big; const char* small; const char* letter; } cases[] = {
        {0, 5001, 7000, 1, "7", "000", "B"},
        {0, 5001, 7000, 0, "7", "000", nullptr},
        {0, 1234, 9000, 1, "1", "230", "R"},
        {0, 996, 9000, 1, "1", "000", "R"},
        {0, 995, 9000, 1, "990", nullptr, "R"},     // a remainder of 5 rounds up only above 4... 995 -> 1000
        {1, 100, 456, 1, "460", nullptr, nullptr},
    };
    // A remainder of 4 rounds down, so 994 reads 990 and stays below 1000, where the whole number
    // is printed in the large font.
    cases[4] = {0, 994, 9000, 1, "990", nullptr, "R"};
    for (auto c : cases) {
        screen.fill(0);
        hud_altimeter_mode = c.mode;
        hud_flash_25_value = c.flash;
        cockpit_display_values.radar_altitude = c.radar_ft * 256;
        cockpit_display_values.barometric_altitude = c.baro_ft * 256;
        display_altitude_information();
        if (!c.small) {
            EXPECT_TRUE(shows_text_at(c.big, 13.92, 1.6, -22, 4, &rgb_5x9)) << c.big;
        } else {
            // From 1000 ft the number is split. The thousands end 16 pixels left of the anchor, so
            // their pen moves left by their own width, and the three small digits begin where they
            // end.
            const int32_t w = width(c.big, &rgb_5x9);
            EXPECT_TRUE(shows_text_at(c.big, 13.92, 1.6, -(16 + w), 4, &rgb_5x9)) << c.big;
            EXPECT_TRUE(shows_text_at(c.small, 13.92, 1.6, -16, 2, &rgb_3x5)) << c.small;
        }
        EXPECT_TRUE(lit_near(11.2 + 2.72, 1.76, 0)) << "box";
        // Both letters are tried in every case, so the wrong letter fails as well as a missing
        // one.
        for (const char* l : {"B", "R"})
            EXPECT_EQ(shows_text_at(l, 14.4, 1.6), c.letter && std::string(c.letter) == l) << c.radar_ft << " " << l;
    }
}

TEST_F(hudsym, acceleration_and_airspeed_readouts)
{
    // g: the "G -0" form of a negative tenth, the point one pixel closer on both sides.
    struct { double g; int32_t declutter; const char* before; const char* after; } g_cases[] = {
        {-0.3, 0, "G -0", "3"}, {1.04, 0, "G 1", "0"}, {1.06, 0, "G 1", "1"}, {-2.5, 0, "G -2", "5"},
        {3.96, 1, nullptr, nullptr}, {4.0, 1, "G 4", "0"}, {-4.2, 1, "G -4", "2"},
    };
    for (auto c : g_cases) {
        screen.fill(0);
        symbol_reject_switch = c.declutter;
        cockpit_display_values.normal_acceleration = c.g;
        display_normal_acceleration();
        if (!c.before) {
            EXPECT_TRUE(blank()) << c.g;
            continue;
        }
        int32_t px, py;
        pen(-13.6, -4.8, 0, 0, &px, &py);
        EXPECT_TRUE(shows_text(c.before, &rgb_3x5, px, py)) << c.g;
        // Each piece starts one pixel inside the width of the last, so the pen is stepped in the
        // same way to find the point and the tenths.
        px += width(c.before) - 1;
        EXPECT_TRUE(shows_text(".", &rgb_3x5, px, py)) << c.g;
        px += width(".") - 1;
        EXPECT_TRUE(shows_text(c.after, &rgb_3x5, px, py)) << c.g;
    }
    // A held peak shows even when decluttered, and itself without "G ".
    screen.fill(0);
    // The present 1.0 g is below the declutter limit of 4, so only the held peak can be what makes
    // it appear.
    symbol_reject_switch = 1;
    cockpit_display_values.normal_acceleration = 1.0;
    peak_acceleration_set = 1;
    peak_acceleration_value = -4.1;
    display_normal_acceleration();
    display_peak_acceleration();
    EXPECT_TRUE(shows_text_at("G 1", -13.6, -4.8));
    EXPECT_TRUE(shows_text_at("-4", -13.6, -6.08, 8));

    // Speeds below 48 are shown as 48, and the number is padded to four characters so that its
    // right end stays in place.
    struct { int32_t knots; const char* text; } speeds[] = {{30, "  48"}, {48, "  48"}, {350, " 350"}};
    for (auto s : speeds) {
        screen.fill(0);
        symbol_reject_switch = 0;
        cockpit_display_values.indicated_airspeed = s.knots;
        display_airspeed_value();
        EXPECT_TRUE(shows_text_at(s.text, -8.48, 1.6, -28, 4, &rgb_5x9)) << s.knots;
    }
}

TEST_F(hudsym, aoa_prints_the_alpha_halves_over_each_other)
{
    cockpit_display_values.angle_of_attack = degrees(8.4);
    display_aoa_value();
    int32_t px, py;
    // The symbol is made of two glyphs of the large font, the second one pixel to the right of the
    // first. The number is in the small font and starts a pixel after the second glyph ends.
    pen(-13.6, -2.24, 0, 2, &px, &py);
    EXPECT_TRUE(shows_text("\x80", &rgb_5x9, px, py));
    EXPECT_TRUE(shows_text("\x81", &rgb_5x9, px + 1, py));
    pen(-13.6, -2.24, 0, 0, &px, &py);
    px += width("\x81", &rgb_5x9) + 1;
    EXPECT_TRUE(shows_text("8", &rgb_3x5, px, py));
    // Hidden on the ILS while the AoA lies in the approach bracket.
    screen.fill(0);
    // Nothing but the steering mode changes here: the same 8.4 degrees was shown a moment ago.
    hud_steering_mode[4] = 1;
    display_aoa_value();
    EXPECT_TRUE(blank());
}

TEST_F(hudsym, weapon_and_delivery_texts_by_type)
{
    struct { int32_t weapon, mode; const char* ag; } ag_cases[] = {
        {0, 0, "Unarmed!"}, {21, 6, "GUN 100"}, {25, 7, "RKT 100"}, {27, 12, "LMAV"}, {28, 12, "IMAV"}, {36, 18, "JDAM"},
        {39, 18, "JDAM"}, {42, 13, "HARM"}, {44, 17, "HARPOON"}, {45, 14, "SLAM"}, {46, 15, "JSOW"}, {47, 15, "JSOW"},
        {30, 18, "Dunno..."},
    };
    for (auto c : ag_cases) {
        screen.fill(0);
        current_weapon = c.weapon;
        hud_mode = c.mode;
        display_ag_weapon_details();
        // The rounds left come from the game's own count, so the number in the table for weapons
        // 21 and 25 is only a placeholder. The expected text is built from the count, with XXX in
        // place of 0.
        const int32_t rounds = get_morv_current_weapon_rounds_left();
        std::string expected = c.ag;
        if (c.weapon == 21 || c.weapon == 25) {
            char t[16];
            std::snprintf(t, sizeof t, rounds ? "%s %3d" : "%s XXX", c.weapon == 21 ? "GUN" : "RKT", rounds);
            expected = t;
        }
        EXPECT_TRUE(shows_text_at(expected.c_str(), 10.4, -3.52)) << c.weapon;
    }
    // The delivery text follows the mode and not just the weapon: weapon 30 gives CCIP in mode 19,
    // MAN in 20, AUTO in 18 and nothing in 12.
    struct { int32_t weapon, mode; const char* text; } delivery[] = {
        {0, 5, "Unarmed!"}, {21, 6, "CCIP"}, {25, 7, "CCIP"}, {30, 19, "CCIP"}, {30, 20, "MAN  90"}, {30, 18, "AUTO"}, {30, 12, nullptr},
    };
    for (auto c : delivery) {
        screen.fill(0);
        current_weapon = c.weapon;
        hud_mode = c.mode;
        display_ag_delivery_mode();
        if (c.text)
            EXPECT_TRUE(shows_text_at(c.text, 10.4, -2.24)) << c.mode;
        else
            EXPECT_TRUE(blank()) << c.mode;
    }
    // Air to air: centred lines, the cross when the master arm is off.
    struct { int32_t weapon, mode; bool arm; const char* first; } aa[] = {
        {0, 0, true, "Unarmed!!"}, {23, 3, true, "9M"}, {24, 4, true, "120"}, {21, 2, false, "GUN"},
    };
    for (auto c : aa) {
        screen.fill(0);
        current_weapon = c.weapon;
        hud_mode = c.mode;
        armed = c.arm;
        display_aa_weapon_details();
        std::string first = c.first;
        // Only these two weapons have their count after the name, and it is added before the width
        // is measured because the line is centred on its full text.
        if (c.weapon == 23 || c.weapon == 24)
            first += " " + std::to_string(get_morv_current_weapon_rounds_left());
        EXPECT_TRUE(shows_text_at(first.c_str(), 0, -9.6, -(width(first.c_str()) / 2 - 1), 4)) << c.weapon;
        EXPECT_EQ(lit_near(-1.92, -8.96, 1), !c.arm) << c.weapon;
    }
}

TEST_F(hudsym, atc_flashes_for_ten_seconds_after_a_change)
{
    autothrottle_state = 0;
    model_nws_hud_mode = 0;
    frame_time = 0.5;
    // The flag is raised for one call only. After that the cue has to last by its own count of
    // frame_time.
    atc_mode_flash = 1;
    display_atc_mode();
    EXPECT_TRUE(shows_text_at("ATC", 10.4, -4.48));
    atc_mode_flash = 0;
    int32_t frames = 1;
    for (; frames < 40; frames++) {
        screen.fill(0);
        hud_flash_25_value = frames & 1;
        display_atc_mode();
        // A blank screen in the dark phase is part of the flashing. Only one in the lit phase
        // shows that the cue has ended, and odd frames are the lit ones.
        if (hud_flash_25_value == 1 && blank())
            break;
        EXPECT_EQ(blank(), hud_flash_25_value == 0) << frames;
    }
    // Ten seconds are 20 frames of 0.5 s. Frame 20 is a dark one, so the end is first seen at 21.
    // Had the cue never ended, the loop would stop at 40 and fail here.
    EXPECT_EQ(frames, 21);  // 0.5 s frames: 10 s pass, then the cue is gone
    // Engaged: steady, without the flash.
    screen.fill(0);
    autothrottle_state = 1;
    hud_flash_25_value = 0;
    display_atc_mode();
    EXPECT_TRUE(shows_text_at("ATC", 10.4, -4.48));
    // SetUp does not reset the autothrottle, so the state is put back for the tests that follow.
    autothrottle_state = 0;
}

TEST_F(hudsym, self_protect_harm_warning_sets_the_bit_and_sounds_692)
{
    harm_mode = 2;
    found_a_sp_harm_threat = 1;
    skarn_condition = condition_master_caution;
    display_sp_harm_threat_warning();
    EXPECT_TRUE(shows_text_at("HARM", -1.6, -2.56, 0, 0, &rgb_5x9));
    EXPECT_TRUE(skarn_condition & condition_harm_self_protect);
    EXPECT_EQ(last_cockpit_sound_effect, 692);
    ASSERT_EQ(cockpit_sound_effects_played > 0, true);
    // The sound repeats while the warning lasts. It is still silent 979 ticks after the first and
    // has sounded again at 981, which fixes the period at 980 to within a tick.
    const int32_t played = cockpit_sound_effects_played;
    game_clock_time += 979;
    display_sp_harm_threat_warning();
    EXPECT_EQ(cockpit_sound_effects_played, played);
    game_clock_time += 2;
    display_sp_harm_threat_warning();
    EXPECT_EQ(cockpit_sound_effects_played, played + 1);

    screen.fill(0);
    // The override wins over a threat that is still present: the text changes and the condition
    // bit is cleared.
    temporary_harm_override_selected = 1;
    display_sp_harm_threat_warning();
    EXPECT_TRUE(shows_text_at("PLBK", -1.6, -2.56, 0, 0, &rgb_5x9));
    EXPECT_FALSE(skarn_condition & condition_harm_self_protect);

    screen.fill(0);
    // Without a threat the word moves from the middle of the glass to the side, still in mode 2.
    found_a_sp_harm_threat = 0;
    display_sp_harm_threat_warning();
    EXPECT_TRUE(shows_text_at("HARM", 10.4, 5.12));
    harm_mode = 0;
    // The bit is set by hand because the earlier calls had cleared it, so this shows that leaving
    // mode 2 clears it too.
    skarn_condition |= condition_harm_self_protect;
    display_sp_harm_threat_warning();
    EXPECT_FALSE(skarn_condition & condition_harm_self_protect);
}

TEST_F(hudsym, course_line_offsets_and_dots_beyond_3125_ft)
{
    // A course of 0 (north) through a waypoint at the origin; the aircraft east or west of it.
    static waypoint_record w{};
    static drone_record player{};
    player.current_waypoint = &w;
    hud_steering_mode[2] = 1;
    hud_steering_mode[8] = 0;
    // With the marker at the origin the expected positions below need no offset added.
    real_vv_x = 0;
    real_vv_y = 0;
    struct { int32_t east_ft; bool dots; } cases[] = {{1000, false}, {-3000, false}, {5000, true}, {-20000, true}};
    for (auto c : cases) {
        screen.fill(0);
        aircraft.x = c.east_ft * 256;
        aircraft.y = 0;
        // The pointer is set only around the call, so no later test finds the player record from
        // this one.
        user_drone = &player;
        draw_course_steering_heading_indicator();
        user_drone = nullptr;
        // d is the signed distance from the line: the course line stands at d x 0.00005 x 1.92.
        double d = -c.east_ft;
        // An aircraft 5000 ft east has the line to its left: d = -5000 gives x = -0.48. At 20000
        // ft west it is 1.92 to the right.
        const double x = d * 0.00005 * 1.92;
        EXPECT_TRUE(lit_near(x, 0.5, 1)) << c.east_ft;
        const int32_t side = d < 0 ? -1 : 1;
        EXPECT_EQ(lit_near(side * 1.92, 0, 0), c.dots) << c.east_ft;
    }
}

TEST_F(hudsym, the_common_symbology_as_a_picture)
{
    // Climbing through 5,000 ft in a 30 degree bank, the reference at the marker.
    cockpit_display_values.heading = static_cast<uint32_t>(degrees(47));
    cockpit_display_values.pitch = degrees(8);
    cockpit_display_values.roll = degrees(30);
    cockpit_display_values.barometric_altitude = 5000 * 256;
    cockpit_display_values.radar_altitude = 4990 * 256;
    cockpit_display_values.indicated_airspeed = 325;
    cockpit_display_values.true_airspeed = 350;
    cockpit_display_values.mach = 0.53;
    cockpit_display_values.normal_acceleration = 1.2;
    cockpit_display_values.vertical_velocity = 2520;
    cockpit_display_values.angle_of_attack = degrees(6.4);
    cockpit_display_values.command_heading = static_cast<uint32_t>(degrees(60));
    hud_steering_mode[0] = 1;
    real_vv_x = hu(0.4);
    real_vv_y = hu(1.2);
    real_vv_limited = 0;
    // The marker is unlimited while the reference is at rest, so the ladder call below only begins
    // the slide towards the marker.
    vv_reference_status = 0;
    draw_heading_scale();
    display_vertical_velocity_value();
    display_airspeed_value();
    display_altitude_information();
    draw_flight_path_marker();
    draw_pitch_ladder();
    display_aoa_value();
    display_mach_number();
    display_normal_acceleration();
    display_waterline_symbol();
    draw_bank_angle_scale();
    draw_heading_indicator();
    display_distance_to_waypoint();
    // The check is only that the picture was written; how the symbols look together is left to the
    // eye.
    EXPECT_FALSE(screen.save_png("hudsym_common").empty());
}

TEST_F(hudsym, air_master_mode_drops_the_marker_on_the_centre_line_and_keeps_a_ghost)
{
    look_forward();
    cockpit_display_values.airspeed = 0;
    // The aircraft's axes turned 5 degrees left of the nose direction: the nose lies right.
    get_transformation_matrix(static_cast<binary_angle>(degrees(-5)), 0, 0, aircraft.matrix);
    hud_mode = 0;
    calculate_aircraft_marker_position();
    // The free position is kept for comparison with the ghost. It has to be well off the centre
    // and unlimited, or the ghost and the marker could not be told apart.
    const int32_t free_x = real_vv_x, free_y = real_vv_y;
    ASSERT_GT(free_x, hu(3));
    ASSERT_EQ(real_vv_limited, 0);
    hud_mode = 1;
    calculate_aircraft_marker_position();
    EXPECT_EQ(ghost_vv_x, free_x);
    EXPECT_EQ(ghost_vv_y, free_y);
    EXPECT_NEAR(real_vv_x, 0, 2);
    EXPECT_NEAR(real_vv_y, free_y, 2) << aircraft_marker_x << " " << aircraft_marker_y << " " << free_x;
    draw_flight_path_marker();
    EXPECT_TRUE(lit_near(0.8, real_vv_y / 65536.0, 1)) << "the marker's wing";
    EXPECT_TRUE(lit_near(free_x / 65536.0 + 0.8, free_y / 65536.0, 1)) << "the ghost's wing";
    // The ghost has wings but no circle. The marker's own circle is checked next, which shows that
    // this offset does hit one.
    EXPECT_FALSE(lit_near(free_x / 65536.0, free_y / 65536.0 - 0.32, 0)) << "no ghost circle";
    EXPECT_TRUE(lit_near(0, real_vv_y / 65536.0 - 0.32, 1)) << "the marker's circle";
    // Rolled 30 degrees the line leans: the marker lies on it, x = y' tan(roll) off the centre.
    cockpit_display_values.roll = degrees(30);
    calculate_aircraft_marker_position();
    // The foot of the perpendicular on the line 30 degrees off the vertical through (0, hy).
    const double hx = aircraft_marker_x, hy = aircraft_marker_y, t = std::tan(60 * M_PI / 180);
    EXPECT_NEAR(real_vv_x, hx / (1 + t * t), 300);
    EXPECT_NEAR(real_vv_y, hy - t * hx / (1 + t * t), 300);
    hud_mode = 0;
}

TEST_F(hudsym, small_readouts_by_their_conditions)
{
    // The inputs are chosen to show truncation: 2537 reads 2530 and 12.5 miles reads 12. Speed is
    // in 1/256 ft/s, about 432 to the knot, and a mile is 6076 ft of 256 units.
    cockpit_display_values.true_airspeed = 412;
    cockpit_display_values.vertical_velocity = 2537;
    cockpit_display_values.command_speed = 350 * 432;
    cockpit_display_values.command_altitude = 12000 * 256;
    cockpit_display_values.waypoint_distance = 1555456 * 12 + 1555456 / 2;
    cockpit_display_values.mach = 0.87;
    struct {
        const char* name;
        void (*draw)();
        double x, y;
        int32_t right, up;
        const char* text;
    } cases[] = {
        {"tas", display_true_airspeed_value, -13.6, -0.32, 0, 0, "T 412"},
        {"vv", display_vertical_velocity_value, 9.92, 3.04, 0, 4, "  2530"},
        {"wind", display_wind_or_sensor_wind_reading, 9.6, 9.6, 0, 4, nullptr},
        {"mach", display_mach_number, -13.6, -3.52, 0, 0, "M 0"},
        {"dist", display_distance_to_waypoint, 10.4, -5.44, 0, 0, "12"},
    };
    // A case without a text only has to draw something.
    for (auto c : cases) {
        screen.fill(0);
        c.draw();
        if (c.text)
            EXPECT_TRUE(shows_text_at(c.text, c.x, c.y, c.right, c.up)) << c.name;
        else
            EXPECT_FALSE(blank()) << c.name;
    }
    // Waypoint data only with the preference, and neither in modes 1 and 5.
    struct { int32_t pref, mode; bool shown; } waypoint[] = {{1, 0, true}, {0, 0, false}, {1, 1, false}, {1, 5, false}, {1, 6, true}};
    for (auto w : waypoint) {
        screen.fill(0);
        waypoint_hud_data = w.pref;
        hud_mode = w.mode;
        display_waypoint_speed();
        display_waypoint_altitude();
        EXPECT_EQ(shows_text_at("   350", -12.48, 0, 0, 4), w.shown) << w.pref << " " << w.mode;
        EXPECT_EQ(shows_text_at(" 12000", 9.92, 0, 0, 4), w.shown) << w.pref << " " << w.mode;
    }
    // SetUp does not clear this preference, so it would carry over into later tests.
    waypoint_hud_data = 0;
    // The nose-wheel and autopilot cues share their place by the wheel's cue.
    struct { int32_t nws, ap; const char* nws_text; bool ap_shown; } cues[] = {
        {0, 0, nullptr, false}, {1, 1, "NWS", false}, {2, 0, "NWS HI", false}, {0, 1, nullptr, true},
    };
    for (auto c : cues) {
        screen.fill(0);
        model_nws_hud_mode = c.nws;
        autopilot_state = c.ap;
        display_nws_mode();
        display_ap_mode();
        if (c.nws_text) {
            EXPECT_TRUE(shows_text_at(c.nws_text, 10.4, -4.48)) << c.nws;
        }
        // Any nose-wheel cue keeps AP off, even with the autopilot engaged as in the second case.
        EXPECT_EQ(shows_text_at("AP", 12.8, -4.48), c.ap_shown) << c.nws << " " << c.ap;
    }
    model_nws_hud_mode = 0;
    autopilot_state = 0;
}

TEST_F(hudsym, heading_indicator_compresses_the_error_beyond_5_degrees)
{
    // Waypoint steering: the error e in degrees to the tape position p, 0.48 units a degree.
    struct { double error, p; } cases[] = {{0, 0}, {3, 3}, {-5, -5}, {20, 11}, {-10, -7}, {30, 15}, {-45, -15}, {100, 15}};
    hud_steering_mode[0] = 1;
    cockpit_display_values.heading = static_cast<uint32_t>(degrees(90));
    for (int32_t mode : {0, 1}) {
        hud_mode = mode;
        const double oy = mode == 0 ? 6.88 : 9.52;
        for (auto c : cases) {
            screen.fill(0);
            cockpit_display_values.command_heading = static_cast<uint32_t>(degrees(90 + c.error));
            draw_heading_indicator();
            // The index is lit at its centre and dark 0.6 to the right, so a wide or misplaced
            // symbol fails. An error of 20 stands at 11 x 0.48 = 5.28.
            EXPECT_TRUE(lit_near(c.p * 0.48, oy - 0.32, 0)) << c.error;
            EXPECT_FALSE(lit_near(c.p * 0.48 + 0.6, oy - 0.32, 1)) << c.error;
        }
    }
    // Target steering draws the diamond about the bearing to the target.
    hud_steering_mode[0] = 0;
    hud_steering_mode[1] = 1;
    hud_mode = 0;
    current_target.type = target_kind_ground_object;
    current_target.position[0] = aircraft.x + 1000000;   // due east: 0 off a heading of 90
    current_target.position[1] = aircraft.y;
    screen.fill(0);
    draw_heading_indicator();
    // The top corner and the right corner are lit while the middle is dark, which tells the
    // outline from a filled shape and from the waypoint's index.
    EXPECT_TRUE(lit_near(0, 6.88 - 0.576, 1));
    EXPECT_TRUE(lit_near(0.288, 6.88 - 0.288, 1));
    EXPECT_FALSE(lit_near(0, 6.88 - 0.288, 0)) << "the diamond is hollow";
}
