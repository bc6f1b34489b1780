// tests/source/avionics/mfd/ead_test.cpp
#include "source/avionics/mfd/ead.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/models/model.h"
#include "tests/source/avionics/mfd/colour_count.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"

using namespace skarn;

namespace {

// The window runs from -16 to 16 on both axes, 32 units across the display, so this scale turns
// window units into pixels.
constexpr double pixels_per_unit = mfd_test::ddi_size / 32.0;
constexpr double centre_y = 2.286;      // the ball's centre above the window's
constexpr double ball = 11.2;

// Turns degrees into binary angles, where 180 degrees is 2^31: 20 degrees becomes 238609294. The
// argument must stay below 180, since 180 itself no longer fits in an int32_t; -180 still does.
int32_t binary_degrees(double degrees)
{
    return static_cast<int32_t>(std::llround(degrees * 2147483648.0 / 180.0));
}

// The pixel under a window point.
int32_t column_of(double x) { return static_cast<int32_t>(std::floor((x + 16.0) * pixels_per_unit)); }
// Window y grows upwards and rows grow downwards, hence 16 - y: y = 16 is row 0. The floor picks
// the pixel that contains the point.
int32_t row_of(double y) { return static_cast<int32_t>(std::floor((16.0 - y) * pixels_per_unit)); }

// Each test sets the flight values it needs, calls draw and then reads colours back from the
// screen. The page takes its input from globals, so SetUp puts them in a known state first, and
// values other than pitch and roll carry over from one draw to the next within a test.
struct ead_page : mfd_test::mfd_page {
    void SetUp() override
    {
        mfd_page::SetUp();
        cockpit_display_values = {};
        model_yaw_rate = 0.0;
        // At this width the rim is drawn without the trimming circles; the test of wider screens
        // raises it to 1024 and compares.
        cockpit_screen_w = 640;
        hud_mode = 1;
        MFD_WIDTH = 70;
        init_ead();
        initialise_generic_menu_mfds();
    }

    // Clears the screen before drawing, so that counts and whole-picture comparisons see one page
    // only. The window is set before the page is drawn. Side 0 brings the menu key, the default 4
    // leaves it out.
    void draw(double pitch, double roll, int32_t side = 4)
    {
        cockpit_display_values.pitch = binary_degrees(pitch);
        cockpit_display_values.roll = binary_degrees(roll);
        screen.fill(0);
        skarn::set_mfd_window(viewport);
        mfd_ead(viewport, side);
    }

    int32_t count(uint16_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        return mfd_test::count_colour(screen, colour, x0, y0, x1, y1);
    }

    // Pixels well inside the ball (2 pixels in from the rim), above or below the window row y
    // by more than one pixel, that have the colour.
    int32_t ball_pixels(uint16_t colour, double horizon_y, bool above)
    {
        // The limit stops two pixels short of the rim, so that the rim's own pixels count as
        // neither sky nor ground.
        const double cx = 0.0, cy = centre_y, limit = (ball - 2.0 / pixels_per_unit);
        int32_t n = 0;
        for (int32_t row = 0; row < screen.height; row++)
            for (int32_t col = 0; col < screen.width; col++) {
                // Takes the pixel's centre back to window units, the reverse of column_of and
                // row_of, with half a pixel added.
                const double x = (col + 0.5) / pixels_per_unit - 16.0, y = 16.0 - (row + 0.5) / pixels_per_unit;
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > limit * limit)
                    continue;
                // Leaves out a band of one pixel on either side of the horizon, where rounding
                // decides the colour. The dividing line is a level one, so the split only means
                // something at zero roll; a horizon_y far outside the ball, such as 100 with above
                // false, takes in the whole ball.
                if (above ? y < horizon_y + 1.0 / pixels_per_unit : y > horizon_y - 1.0 / pixels_per_unit)
                    continue;
                n += screen.at(col, row) == colour;
            }
        return n;
    }
};

TEST_F(ead_page, level_flight_fills_exactly_the_lower_half_with_zero_on_the_horizon)
{
    draw(0, 0);
    EXPECT_EQ(ball_pixels(COL_MFD_G6, centre_y, true), 0) << "ground above the horizon";
    EXPECT_EQ(ball_pixels(COL_MFD_G1, centre_y, false), 0) << "sky below the horizon";
    // These are lower bounds and not exact areas, because the numbers and ticks cover part of each
    // half.
    EXPECT_GT(ball_pixels(COL_MFD_G1, centre_y, true), 3000);
    EXPECT_GT(ball_pixels(COL_MFD_G6, centre_y, false), 3000);
    // "0" just left of the centre line and above the horizon; ticks 1.6 above and below on the
    // centre line; the "20"s 3.2 above and below.
    const int32_t cx = column_of(0.0), cy = row_of(centre_y);
    EXPECT_GT(count(COL_MFD_G10, cx - 6, cy - 5, cx - 1, cy + 1), 0) << "the 0";
    for (double d : {1.6, -1.6}) {
        const int32_t row = row_of(centre_y + d);
        // Looks on both sides of the centre column and leaves that column out, so a tick has to
        // reach to the left and to the right.
        EXPECT_GT(count(COL_MFD_G8, cx - 3, row - 1, cx - 1, row + 1), 0) << "tick at " << d;
        EXPECT_GT(count(COL_MFD_G8, cx + 1, row - 1, cx + 3, row + 1), 0) << "tick at " << d;
    }
    for (double d : {3.2, -3.2}) {
        const int32_t row = row_of(centre_y + d);
        EXPECT_GT(count(COL_MFD_G10, cx - 6, row - 5, cx - 1, row + 1), 0) << "20 at " << d;
    }
    ead_chord chord;
    ASSERT_TRUE(ead_ladder_chord(0, 0, 20, &chord));
    // Chord midpoints are offsets from the ball's centre in 1/65536 of a window unit. The line of
    // 20 at zero pitch lies 11.2 * 20 / 70 = 3.2 units below it.
    EXPECT_NEAR(chord.mid_y, -3.2 * 65536, 1.0);
    EXPECT_NEAR(chord.mid_x, 0.0, 1.0);
    ASSERT_TRUE(ead_ladder_chord(0, 0, 10, &chord));
    EXPECT_NEAR(chord.mid_y, -1.6 * 65536, 1.0);
}

TEST_F(ead_page, the_horizon_lies_r_over_70_per_degree_below_the_centre)
{
    const double r = ead_ball_radius;
    struct {
        double pitch, roll;
    } cases[] = {{35, 0}, {-35, 0}, {12.5, 0}, {35, 30}, {-60, -45}};
    for (auto c : cases) {
        ead_chord horizon, up, down;
        ASSERT_TRUE(ead_ladder_chord(c.pitch, c.roll, 0, &horizon));
        const double d = -r * c.pitch / 70.0;   // along the roll's vertical
        const double s = std::sin(c.roll * 3.14159265358979323846 / 180.0), co = std::cos(c.roll * 3.14159265358979323846 / 180.0);
        // Roll turns the offset d about the ball's centre. At pitch 35 and roll 30, d is -5.6
        // units, which puts the midpoint at about x = 2.8, y = -4.85.
        EXPECT_NEAR(horizon.mid_x, -d * s, 2.0) << c.pitch << " " << c.roll;
        EXPECT_NEAR(horizon.mid_y, d * co, 2.0) << c.pitch << " " << c.roll;
        // Spacing is checked only where both neighbours meet the ball: at pitch -60 the line of
        // -20 would lie at 80 degrees, beyond the 70 of the rim.
        if (ead_ladder_chord(c.pitch, c.roll, 20, &up) && ead_ladder_chord(c.pitch, c.roll, -20, &down)) {
            EXPECT_NEAR(std::hypot(up.mid_x - horizon.mid_x, up.mid_y - horizon.mid_y), 3.2 * 65536, 2.0);
            EXPECT_NEAR(std::hypot(down.mid_x - horizon.mid_x, down.mid_y - horizon.mid_y), 3.2 * 65536, 2.0);
        }
    }
    ead_chord chord;
    ASSERT_TRUE(ead_ladder_chord(35, 0, 0, &chord));
    EXPECT_NEAR(chord.mid_y, -5.6 * 65536, 1.0);
    EXPECT_FALSE(ead_ladder_chord(35, 0, 40, &chord)) << "75 degrees is off the ball";
    // The limit is exclusive: at exactly 70 degrees the line only touches the rim, and no chord is
    // reported.
    EXPECT_FALSE(ead_ladder_chord(70, 0, 0, &chord));
    EXPECT_FALSE(ead_ladder_chord(-70, 0, 0, &chord));

    // On the picture: sky above the row 5.6 below the centre, ground under it, and both "20"s.
    draw(35, 0);
    const double horizon_y = centre_y - 5.6;
    EXPECT_EQ(ball_pixels(COL_MFD_G6, horizon_y, true), 0);
    EXPECT_EQ(ball_pixels(COL_MFD_G1, horizon_y, false), 0);
    const int32_t cx = column_of(0.0);
    for (double d : {3.2, -3.2}) {
        const int32_t row = row_of(horizon_y + d);
        EXPECT_GT(count(COL_MFD_G10, cx - 6, row - 5, cx - 1, row + 1), 0) << "20 at " << d;
    }
}

TEST_F(ead_page, a_chord_of_thirty_degrees_or_less_carries_no_number)
{
    // At pitch 48 the line of 20 meets the ball at cos A = 68/70: 27.5 degrees of arc.
    ead_chord chord;
    ASSERT_TRUE(ead_ladder_chord(48, 0, 20, &chord));
    EXPECT_LT(chord.span, 30.0);
    draw(48, 0);
    // Dividing by 65536 brings the midpoint back to window units: 11.2 * 68 / 70 puts this line
    // about 10.88 below the ball's centre.
    const int32_t cx = column_of(0.0), row = row_of(centre_y + chord.mid_y / 65536.0);
    EXPECT_EQ(count(COL_MFD_G10, cx - 8, row - 7, cx + 8, row + 3), 0);
    // Its neighbour, the horizon at 48 degrees, is numbered.
    ASSERT_TRUE(ead_ladder_chord(48, 0, 0, &chord));
    // The horizon lies 7.68 below the centre, and its chord spans about 93 degrees, well over the
    // 30 needed for a number. This shows that the zero count above is not just a missing set of
    // numbers.
    const int32_t horizon_row = row_of(centre_y + chord.mid_y / 65536.0);
    EXPECT_GT(count(COL_MFD_G10, cx - 6, horizon_row - 5, cx - 1, horizon_row + 1), 0);
}

TEST_F(ead_page, at_minus_seventy_the_ball_is_all_ground_without_a_polygon)
{
    for (double pitch : {-70.0, -85.0}) {
        draw(pitch, 10);
        EXPECT_EQ(ead_ground_point_count, 0) << pitch;
        // A dividing row of 100 lies above the whole window, so "below" it is the entire ball.
        EXPECT_EQ(ball_pixels(COL_MFD_G1, 100.0, false), 0) << pitch;
        EXPECT_GT(ball_pixels(COL_MFD_G6, 100.0, false), 6000) << pitch;
    }
    draw(-69, 0);
    // One degree short of the limit the polygon is back and nearly a full circle: cos A = -69/70
    // gives A of about 170 degrees, with a point roughly every 2 degrees of 2A.
    EXPECT_GT(ead_ground_point_count, 150);
    EXPECT_LE(ead_ground_point_count, ead_ground_points);
    draw(70, 0);
    EXPECT_EQ(ead_ground_point_count, 0);
    EXPECT_EQ(ball_pixels(COL_MFD_G6, -100.0, true), 0) << "all sky at +70";
}

TEST_F(ead_page, a_roll_under_a_hundredth_of_a_degree_draws_as_none)
{
    draw(10, 0);
    const std::vector<uint16_t> level = screen.memory;
    // 0.009 degrees is still about 107374 in binary angle, so the equal pictures come from the
    // page's own threshold and not from the conversion rounding to zero.
    draw(10, 0.009);
    EXPECT_EQ(screen.memory, level);
    draw(10, -0.009);
    EXPECT_EQ(screen.memory, level);
    // Half a degree must change the picture, which shows that the comparison can tell rolls apart.
    draw(10, 0.5);
    EXPECT_NE(screen.memory, level);
}

TEST_F(ead_page, the_turn_rate_box_sits_under_the_box_of_the_yaw_rate)
{
    struct {
        double yaw;
        // Window x of the box's two sides. The box is 2.286 wide and its centre moves 1.143 per
        // unit of yaw rate: a rate of 3 puts it at 3.43, with sides at 2.286 and 4.571.
        double left, right;
    } cases[] = {{0, -1.143, 1.143}, {3, 2.286, 4.571}, {-3, -4.571, -2.286}};
    const int32_t row = row_of(centre_y - (ball + 4.2));
    for (auto c : cases) {
        model_yaw_rate = c.yaw;
        draw(0, 0);
        for (double x : {c.left, c.right}) {
            const int32_t col = column_of(x);
            EXPECT_GT(count(COL_MFD_G8, col - 1, row - 1, col + 1, row + 1), 0) << c.yaw << " at " << x;
        }
        // Between the sides this row must be empty; two columns are left off at each end to keep
        // clear of the side strokes.
        EXPECT_EQ(count(COL_MFD_G8, column_of(c.left) + 2, row - 1, column_of(c.right) - 2, row + 1), 0) << c.yaw;
    }
}

TEST_F(ead_page, only_the_ddis_carry_the_menu_key)
{
    draw(0, 0, 0);
    EXPECT_GT(count(COL_MFD_Y13, 0, 0, 139, 139), 0);
    draw(0, 0, 4);
    EXPECT_EQ(count(COL_MFD_Y13, 0, 0, 139, 139), 0);
}

TEST_F(ead_page, on_wider_screens_background_circles_trim_the_rim_unless_over_the_outside_view)
{
    draw(10, 20);
    const std::vector<uint16_t> narrow = screen.memory;
    cockpit_screen_w = 1024;
    draw(10, 20);
    const uint16_t background = mfd_background_colour();
    int32_t trimmed = 0;
    for (size_t i = 0; i < narrow.size(); i++) {
        if (screen.memory[i] == narrow[i])
            continue;
        // Trimming may only turn pixels into background; a pixel that changed to anything else
        // means the page itself was drawn differently.
        EXPECT_EQ(screen.memory[i], background) << "pixel " << i;
        trimmed++;
    }
    EXPECT_GT(trimmed, 0);
    // The floating DDIs over the outside view have no background to trim with.
    cockpit_visible = 0;
    show_mfds_on_outside_view = 1;
    view_mode = 3;
    draw(10, 20);
    const std::vector<uint16_t> floating_wide = screen.memory;
    cockpit_screen_w = 640;
    draw(10, 20);
    // Without a background the screen width must make no difference, so the pictures at 1024 and
    // 640 are compared pixel for pixel.
    EXPECT_EQ(screen.memory, floating_wide);
    show_mfds_on_outside_view = 0;
    view_mode = 0;
}

TEST_F(ead_page, saves_a_picture_at_pitch_20_and_roll_30)
{
    cockpit_display_values.indicated_airspeed = 350;
    cockpit_display_values.vertical_velocity = 2500;
    cockpit_display_values.barometric_altitude = 12000 * 256;
    cockpit_display_values.radar_altitude = 12000 * 256;
    model_yaw_rate = 1.5;
    draw(20, 30, 0);
    EXPECT_GT(ink(), 5000);
    EXPECT_FALSE(mfd_test::save_tripled_png(screen, "ead_pitch20_roll30").empty());
}

TEST_F(ead_page, draws_in_the_up_front_controls_display_without_the_menu_key)
{
    // The up-front control's display as the default layout has it, 180 x 141, in its colours.
    test_support::raster_screen ufc{180, 141};
    const mfd_viewport v{0, 0, 180, 141};
    calculate_mfd_colours(2);
    skarn::set_mfd_window(v);
    cockpit_display_values.pitch = binary_degrees(20);
    cockpit_display_values.roll = binary_degrees(-30);
    cockpit_display_values.indicated_airspeed = 280;
    cockpit_display_values.radar_altitude = cockpit_display_values.barometric_altitude = 3500 * 256;
    // Calls the page directly, because draw would use the fixture's own viewport and clear its
    // screen.
    mfd_ead(v, 4);
    EXPECT_EQ(mfd_test::count_colour(ufc, COL_MFD_Y13, 0, 0, 179, 140), 0);
    EXPECT_GT(mfd_test::count_colour(ufc, COL_MFD_G6, 0, 0, 179, 140), 2000);
    EXPECT_FALSE(mfd_test::save_tripled_png(ufc, "ead_up_front_control").empty());
    // Makes the fixture's screen the active one again before ufc goes out of scope.
    set_active_screen(screen.screen);
}

} // namespace
