// tests/source/avionics/dials_test.cpp
// The standby dials, compass and horizon drawn into a panorama-sized screen over the generated
// pictures; the needles' and drums' numbers by their helpers.
#include "source/avionics/dials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "library/2dvisual/poly2d.h"
#include "library/2dvisual/viewport.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"
#include "library/maths/trig.h"
#include "library/os/file.h"
#include "platform/files.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/viewmode.h"
#include "tests/support/cockpit_pictures.h"
#include "tests/support/file_tree.h"
#include "tests/support/raster_screen.h"

using namespace skarn;

namespace {

// A full turn is 2^32, so whole multiples fit an int32_t only up to 179 degrees: 180 * 11930465 is
// 2147483700, just past 2147483647.
constexpr int32_t degree = 11930465;    // a whole degree as a binary angle, truncated

// The pictures, the horizon and the compass points are built once for the suite, while the screen,
// display values, light level and view are set afresh for each test. A test that changes something
// built once has to put it back itself, as the drum test does with graphics_header and the horizon
// mesh test with porigin.
struct dials : testing::Test {
    static inline file_tree* user;
    test_support::raster_screen* screen = nullptr;

    static void SetUpTestSuite()
    {
        user = new file_tree;
        initialise_maths_library();
        test_support::load_cockpit_pictures(*user, SKARN_TEST_DATA, 0);
        initialise_pilot_artificial_horizon();
        initialise_compass_ball();
    }
    static void TearDownTestSuite()
    {
        test_support::release_cockpit_pictures();
        delete user;
    }
    void SetUp() override
    {
        // 0xF81F stands for "nothing drawn here" throughout: drawn() refills with it, and
        // changed() is asked for the pixels that differ from it.
        screen = new test_support::raster_screen(cockpit_bitmap_w, cockpit_bitmap_h, 0xF81F);
        initialise_cockpit_dials();
        cockpit_display_values = {};
        // The horizon's colour components are worked out from the bias when UpdateAHorizonColour
        // runs, so the bias goes back to 0 before the call. The light level test leaves both at a
        // bias of 50.
        green_level_bias = 0;
        UpdateAHorizonColour();
        view_mode = 0;
    }
    void TearDown() override
    {
        cockpit_display_values = {};
        delete screen;
    }
    // Refilling first makes the pictures of two calls comparable as a whole. The result is a copy
    // and the screen keeps the last picture, so a caller may ignore the result and read single
    // pixels with at().
    std::vector<uint16_t> drawn(void (*draw)())
    {
        screen->fill(0xF81F);
        draw();
        return screen->memory;
    }
    // The screen pixel of a window point of an instrument's rectangle.
    static void pixel_of(int32_t x, int32_t y, int32_t w, int32_t h, int32_t wx, int32_t wy, int32_t* sx, int32_t* sy)
    {
        visual_2d_state kept;
        store_2d_visual(&kept);
        // The window runs from -100 to 100 both ways whatever the rectangle's size, so a needle 75
        // long ends three quarters of the way from the centre to the edge. Origin and rotation are
        // zeroed next, since a value left by other drawing would move the point.
        set_2d_viewport_and_window(x, y, w, h, -100, -100, 100, 100);
        set_2d_object_origin(0, 0);
        set_2d_rotation(0);
        transform_2d_point(wx, wy, sx, sy);
        restore_2d_visual(&kept);
        reset_screen_extent();
    }
};

// The needle end of a whole clock bearing on the airspeed dial.
airspeed_point needle_at_bearing(double bearing)
{
    // A bearing runs clockwise from the top, the angle for cos and sin anticlockwise from the
    // right, hence 90 - bearing. The short 0.017453 matters: bearing 0 gives 1.57077, a little
    // under a right angle, so 75 * sin comes just below 75 and is cut to 74.
    double t = (90 - bearing) * 0.017453;
    return {static_cast<int32_t>(75 * std::cos(t)), static_cast<int32_t>(75 * std::sin(t))};
}

} // namespace

TEST_F(dials, the_airspeed_table_has_its_bearings_and_steps)
{
    // Bearings rise evenly between the listed corners. From 0 to 99 knots they go from 24 to 69,
    // so 50 knots lies at 24 + 50 * 45 / 99 = 46.73; 99 and 100 share 69, and 900 closes the
    // circle at 0.
    struct {
        int32_t knots;
        double bearing;
    } rows[] = {
        {0, 24},    {50, 90 - (66 - 50 * 45 * (1.0 / 99))}, {99, 69}, {100, 69}, {149, 113}, {150, 114},
        {199, 202}, {200, 204}, {899, 359}, {900, 0},
    };
    for (auto r : rows) {
        const airspeed_point e = needle_at_bearing(r.bearing);
        EXPECT_EQ(airspeed_theta_table[r.knots].x, e.x) << r.knots;
        EXPECT_EQ(airspeed_theta_table[r.knots].y, e.y) << r.knots;
    }
    // Out of range speeds draw as their limits.
    struct {
        int32_t knots, drawn_as;
    } limits[] = {{-5, 0}, {950, 900}, {100000, 900}};
    // The whole pictures are compared, so a speed outside the table must leave exactly the pixels
    // of its limit.
    for (auto l : limits) {
        cockpit_display_values.indicated_airspeed = l.drawn_as;
        const std::vector<uint16_t> expected = drawn(update_cockpit_dials);
        cockpit_display_values.indicated_airspeed = l.knots;
        EXPECT_TRUE(drawn(update_cockpit_dials) == expected) << l.knots;
    }
    // The needle ends at its table point in the needle colour.
    cockpit_display_values.indicated_airspeed = 150;
    drawn(update_cockpit_dials);
    int32_t sx, sy;
    pixel_of(COCKPIT_AIRSPEED_DIAL_X, COCKPIT_AIRSPEED_DIAL_Y, COCKPIT_AIRSPEED_DIAL_WIDTH,
             COCKPIT_AIRSPEED_DIAL_HEIGHT, airspeed_theta_table[150].x, airspeed_theta_table[150].y, &sx, &sy);
    EXPECT_EQ(screen->at(sx, sy), needle_colour);
    EXPECT_EQ(needle_colour, GetRGBColour(120, 120, 120));
}

TEST_F(dials, the_altimeter_reads_12345_feet_on_its_drums_and_needles_at_every_resolution)
{
    // Each reading keeps what is left after the larger digits are taken off: 12345 leaves 2345 for
    // the thousands and 345 for the hundreds. The fraction is what turns a drum part of the way to
    // its next digit.
    const altimeter_reading r = read_altimeter(12345);
    EXPECT_NEAR(r.ten_thousands, 1.2345, 1e-12);
    EXPECT_NEAR(r.thousands, 2.345, 1e-12);
    EXPECT_NEAR(r.hundreds, 3.45, 1e-12);
    EXPECT_NEAR(36 * r.hundreds, 124.2, 1e-9) << "the long needle's bearing";
    EXPECT_NEAR(36 * r.thousands, 84.42, 1e-9) << "the short needle's bearing";
    // Below zero the altitude is read as 0.
    EXPECT_EQ(read_altimeter(-40).hundreds, 0.0);
    EXPECT_NEAR(read_altimeter(112345).ten_thousands, 1.2345, 1e-12) << "100,000 ft and more wrap";
    // The fixture does not restore the multiplier, so the test does. The checks in the loop are
    // EXPECTs, which carry on after a failure, so the restoring line is still reached.
    const float kept = cockpit_multiplier;
    struct {
        float m;
        int32_t b, a;
    } modes[] = {{1.0f, 3, 5}, {1.25f, 4, 7}, {1.6f, 5, 9}, {1.8f, 5, 10}, {2.0f, 6, 11}};
    for (auto mode : modes) {
        cockpit_multiplier = mode.m;
        const int32_t a = altimeter_drum_height();
        EXPECT_EQ(a, mode.a) << mode.m;
        EXPECT_EQ(altimeter_drum_width(), mode.b) << mode.m;
        // The last argument is the strip's height, here 11 windows. The start row is the reading
        // times the window height, cut to a whole row: with a = 5 the three drums start at rows 6,
        // 11 and 17, with a = 11 at 13, 25 and 37.
        EXPECT_EQ(altimeter_drum_row(a, r.ten_thousands, 11 * a), static_cast<int32_t>(a * 1.2345)) << mode.m;
        EXPECT_EQ(altimeter_drum_row(a, r.thousands, 11 * a), static_cast<int32_t>(a * 2.345)) << mode.m;
        EXPECT_EQ(altimeter_drum_row(a, r.hundreds, 11 * a), static_cast<int32_t>(a * 3.45)) << mode.m;
    }
    cockpit_multiplier = kept;
}

// A strip of the test's own whose rows each have their own colour shows which row a drum starts
// at; a short strip and a small face are read only inside (ASan).
TEST_F(dials, the_drums_start_at_their_rows_and_short_pictures_are_read_only_inside)
{
    // The headers are copied here and put back at the end, because the test points them at pixel
    // buffers of its own that do not outlive it.
    const cockpit_image strip = graphics_header[326], face = graphics_header[325];
    const int32_t a = altimeter_drum_height(), b = altimeter_drum_width();
    // Green rises by 4 a row so that neighbouring rows still differ once packed into 16 bits. It
    // stays within a byte up to row 63, which limits how tall a strip can be and still tell its
    // rows apart.
    auto row_colour = [](int32_t row) { return GetRGBColour(64, 4 * row, 128); };
    auto make_strip = [&](int32_t rows) {
        std::vector<uint8_t> p(static_cast<size_t>(rows) * b * 3);
        for (int32_t y = 0; y < rows; y++)
            for (int32_t x = 0; x < b; x++) {
                uint8_t* q = &p[(static_cast<size_t>(y) * b + x) * 3];
                q[0] = 64;
                q[1] = static_cast<uint8_t>(4 * y);
                q[2] = 128;
            }
        return p;
    };
    struct {
        int32_t rows;
        // A window of a rows can start no later than rows - a, so a strip of a + 2 rows holds all
        // three drums at row 2, though 12345 feet asks for later ones.
        int32_t first_rows[3];      // of the ten-thousands, thousands and hundreds drums
    } strips[] = {
        {11 * a, {static_cast<int32_t>(a * 1.2345), static_cast<int32_t>(a * 2.345), static_cast<int32_t>(a * 3.45)}},
        {a + 2, {2, 2, 2}},         // held at the last full window
        {a - 1, {0, 0, 0}},         // shorter than a window: its rows only
    };
    std::vector<uint8_t> small_face(4 * 4 * 3, 200);
    graphics_header[325] = {4, 4, small_face.data()};
    // The altitude is held in 1/256 foot, so 12345 feet is stored as 3160320.
    cockpit_display_values.barometric_altitude = 12345 * 256;
    for (auto& s : strips) {
        // The header only points at these pixels, so the vector has to live until the drawing is
        // done.
        std::vector<uint8_t> pixels = make_strip(s.rows);
        graphics_header[326] = {b, s.rows, pixels.data()};
        drawn(update_altimeter_indicator);
        for (int32_t k = 0; k < 3; k++) {
            // The drums stand side by side, each b wide with one pixel between them.
            const int32_t x = COCKPIT_ALTIMETER_DIGITS_X + k * (b + 1), y = COCKPIT_ALTIMETER_DIGITS_Y;
            EXPECT_EQ(screen->at(x, y), row_colour(s.first_rows[k])) << s.rows << " rows, drum " << k;
            // The last row is checked as well as the first, so a window that starts right but
            // repeats or skips rows fails too. With a - 1 rows only those are drawn, and the check
            // stops there.
            const int32_t shown = std::min(a, s.rows);
            EXPECT_EQ(screen->at(x, y + shown - 1), row_colour(s.first_rows[k] + shown - 1)) << s.rows << ", " << k;
        }
    }
    // The face is drawn at its own smaller size.
    EXPECT_EQ(screen->at(COCKPIT_ALTIMETER_DIAL_X + 3, COCKPIT_ALTIMETER_DIAL_Y + 3), GetRGBColour(200, 200, 200));
    // One pixel to the right of the 4 x 4 face the fill still shows; drawing at the usual size
    // would paint it and read past the 48 bytes.
    EXPECT_EQ(screen->at(COCKPIT_ALTIMETER_DIAL_X + 4, COCKPIT_ALTIMETER_DIAL_Y), 0xF81F);
    graphics_header[326] = strip;
    graphics_header[325] = face;
}

TEST_F(dials, the_climb_needle_bearings_and_limits)
{
    // The scale has three slopes: 0.06 degrees per ft/min up to 1000, 0.03 up to 2000 and 0.018 up
    // to 6000. So 1500 gives 330 + 500 * 0.03 = 345, and 2000 reaches 360, written as 0. Descents
    // mirror this below 270, and beyond 6000 either way the needle stays put.
    struct {
        double fpm, bearing;
    } rows[] = {{0, 270},      {1000, 330},   {1001, 330.03}, {1500, 345},     {2000, 0},     {6000, 72},
                {-1000, 210},  {-1500, 195},  {-2000, 180},   {-6000, 108},    {-10000, 108}, {9000, 72}};
    for (auto r : rows)
        EXPECT_NEAR(climb_needle_bearing(r.fpm), r.bearing, 1e-9) << r.fpm;
    cockpit_display_values.rate_of_climb = -6000 * 256;
    const std::vector<uint16_t> expected = drawn(update_cockpit_dials);
    cockpit_display_values.rate_of_climb = -10000 * 256;
    EXPECT_TRUE(drawn(update_cockpit_dials) == expected);
}

TEST_F(dials, the_needles_follow_the_light_level_and_the_dials_leave_the_viewport_as_found)
{
    green_level_bias = 20;
    // An unusual extent is set so that a dial which resets the clipping, instead of restoring what
    // it found, is caught.
    set_screen_extent(3, 4, 50, 60);
    int32_t vw, vh, ww, wh;
    get_2d_viewport_stats(&vw, &vh, &ww, &wh);
    update_cockpit_dials();
    // The bias is taken off red and blue only, 120 - 20 = 100, and the colour is renewed by the
    // drawing itself, with no separate call.
    EXPECT_EQ(needle_colour, GetRGBColour(100, 120, 100));
    EXPECT_EQ(screen_x_min, 3);
    EXPECT_EQ(screen_y_max, 60);
    int32_t vw2, vh2, ww2, wh2;
    get_2d_viewport_stats(&vw2, &vh2, &ww2, &wh2);
    EXPECT_EQ(vw2, vw);
    EXPECT_EQ(ww2, ww);
    reset_screen_extent();
}

TEST_F(dials, the_compass_turns_its_letters_to_the_heading)
{
    // An entry that was not built would still be all zeros, so counting the others shows whether
    // the table is full.
    int32_t count = 0;
    for (const compass_ball_point& p : symbology_point)
        count += p.x != 0 || p.y != 0 || p.z != 0;
    EXPECT_EQ(count, compass_ball_points);
    // The letters: N 82-85, S 86-91, E 92-97, W 98-102.
    struct {
        int32_t heading, first_in_front, last_in_front, first_behind, last_behind;
    } rows[] = {{90, 92, 97, 98, 102}, {270, 98, 102, 92, 97}, {0, 82, 85, 86, 91}, {180, 86, 91, 82, 85}};
    for (auto r : rows) {
        for (int32_t i = r.first_in_front; i <= r.last_in_front; i++) {
            int32_t x, y, depth;
            turn_compass_point(symbology_point[i], r.heading, 0, 0, &x, &y, &depth);
            // A positive depth faces the viewer. At heading 90 the E must be in front, near the
            // middle and on the upper side of y = 20, while the W opposite has negative depth.
            EXPECT_GT(depth, 0) << r.heading << " point " << i;
            EXPECT_LE(std::abs(x), 20) << r.heading << " point " << i;
            EXPECT_GT(y, 20) << r.heading << " point " << i;
        }
        for (int32_t i = r.first_behind; i <= r.last_behind; i++) {
            int32_t x, y, depth;
            turn_compass_point(symbology_point[i], r.heading, 0, 0, &x, &y, &depth);
            EXPECT_LT(depth, 0) << r.heading << " point " << i;
        }
    }
}

TEST_F(dials, the_balls_turn_by_whole_degrees_only)
{
    struct {
        void (*draw)();
        const char* what;
    } instruments[] = {{draw_compass, "compass"}, {draw_pilot_artificial_horizon, "horizon"}};
    for (auto in : instruments) {
        // Zeroed for each instrument, because the horizon's turn would otherwise start with the
        // compass's last values.
        cockpit_display_values.pitch = 0;
        cockpit_display_values.roll = 0;
        cockpit_display_values.heading = 0;
        const std::vector<uint16_t> level = drawn(in.draw);
        // 0.9 of a degree must be dropped in both directions. The negative roll tells cutting
        // toward zero from rounding down, which would give -1 and another picture.
        cockpit_display_values.pitch = static_cast<int32_t>(0.9 * degree);
        cockpit_display_values.roll = -static_cast<int32_t>(0.9 * degree);
        cockpit_display_values.heading = static_cast<uint32_t>(0.9 * degree);
        EXPECT_TRUE(drawn(in.draw) == level) << in.what;
        // Ten degrees must change the picture, or the comparison above would also pass for an
        // instrument that ignores its inputs.
        cockpit_display_values.pitch = 10 * degree;
        EXPECT_FALSE(drawn(in.draw) == level) << in.what;
    }
}

TEST_F(dials, each_ball_draws_only_inside_its_rectangle)
{
    struct {
        void (*draw)();
        int32_t view, rect;     // rect -1: the texture's corner
        int32_t w, h;
    } rows[] = {{draw_compass, 0, 7, 0, 0}, {draw_compass, 21, -1, 40, 40}, {draw_compass, 3, -1, 40, 40},
                {draw_pilot_artificial_horizon, 0, 5, 0, 0}, {draw_pilot_artificial_horizon, 21, -1, 70, 72}};
    cockpit_display_values.roll = 30 * degree;
    cockpit_display_values.pitch = 20 * degree;
    for (auto r : rows) {
        view_mode = r.view;
        drawn(r.draw);
        int32_t x0 = 0, y0 = 0, w = r.w, h = r.h;
        if (r.rect >= 0) {
            x0 = moveable_displays[r.rect].x;
            y0 = moveable_displays[r.rect].y;
            w = moveable_displays[r.rect].width;
            h = moveable_displays[r.rect].height;
        }
        const test_support::point_list written = screen->changed(0xF81F);
        // The count together with the bounds check below shows that exactly the rectangle was
        // painted: 40 x 40 must give 1600 pixels, and none may keep the fill colour.
        EXPECT_EQ(static_cast<int32_t>(written.size()), w * h) << "cleared and drawn, view " << r.view;
        for (auto [x, y] : written) {
            EXPECT_TRUE(x >= x0 && x < x0 + w && y >= y0 && y < y0 + h) << x << ", " << y << " view " << r.view;
            // One stray pixel is enough to report; without the break a misplaced ball would log
            // thousands.
            if (!(x >= x0 && x < x0 + w && y >= y0 && y < y0 + h))
                break;
        }
    }
    view_mode = 0;
}

TEST_F(dials, the_horizon_mesh_shows_depth_0_and_its_markings_do_not)
{
    // With y and z both 0 the turn by 40 leaves the depth at exactly 0, which is the edge case
    // wanted; another point would make the next check meaningless.
    ASSERT_EQ(ball_mesh[0].y, 0);
    ASSERT_EQ(ball_mesh[0].z, 0);
    EXPECT_EQ(horizon_depth(ball_mesh[0].y, ball_mesh[0].z, 40), 0);
    // Level, the front half shows: in each band the seven points from -90 to 90, both poles among
    // them, so six faces a band and six in each pole's fan.
    const int32_t before = polygons_per_frame;
    drawn(draw_pilot_artificial_horizon);
    // The counter runs on between drawings, so only its rise counts. Four bands of six and two
    // fans of six make 24 + 12 = 36, and losing the faces that touch depth 0 would lower it.
    EXPECT_EQ(polygons_per_frame - before, 36);
    // A marking line from a point of depth 0 is not drawn; from depth 1 it is.
    horizon_point kept[horizon_markings];
    std::memcpy(kept, porigin, sizeof kept);
    // A pen of 0 draws no line to the next point, so this leaves the ball without markings to
    // compare with.
    for (horizon_point& m : porigin)
        m.pen = 0;
    const std::vector<uint16_t> bare = drawn(draw_pilot_artificial_horizon);
    // The pen belongs to the point where a line starts: 1 here draws to the next point, whose 0
    // ends the stroke. At level attitude the depth is z itself.
    porigin[0] = {50, 0, 0, dive_colour, 1};
    porigin[1] = {-50, 0, 100, dive_colour, 0};
    EXPECT_TRUE(drawn(draw_pilot_artificial_horizon) == bare);
    porigin[0].z = 1;
    EXPECT_FALSE(drawn(draw_pilot_artificial_horizon) == bare);
    std::memcpy(porigin, kept, sizeof kept);
}

TEST_F(dials, the_horizon_is_built_of_its_quads_and_mirrored_markings)
{
    // Points 0 and 61 are the poles, with five rings of 12 between them. A fan's quad repeats its
    // pole and so is a triangle; the last quad of each ring wraps to the ring's start, so quad 23
    // takes points 1 and 13 where counting on would give 13 and 25.
    struct {
        int32_t quad, a, b, c, d;
    } quads[] = {{0, 0, 1, 2, 0},     {11, 0, 12, 1, 0},   {12, 1, 2, 14, 13},  {23, 12, 1, 13, 24},
                 {59, 48, 37, 49, 60}, {60, 61, 49, 50, 61}, {71, 61, 60, 49, 61}};
    for (auto q : quads) {
        EXPECT_EQ(ball_mesh_quad_list[q.quad][0], q.a) << q.quad;
        EXPECT_EQ(ball_mesh_quad_list[q.quad][1], q.b) << q.quad;
        EXPECT_EQ(ball_mesh_quad_list[q.quad][2], q.c) << q.quad;
        EXPECT_EQ(ball_mesh_quad_list[q.quad][3], q.d) << q.quad;
    }
    EXPECT_EQ(ball_mesh[61].x, -100);
    EXPECT_EQ(ball_mesh[1].colour, dive_poly_colour);   // a 60, b -180
    EXPECT_EQ(ball_mesh[12].colour, climb_poly_colour); // a 60, b 150
    EXPECT_EQ(ball_mesh[7].colour, dive_poly_colour);   // a 60, b 0
    // The second half is the first turned half round the y axis, so x and z change sign and y
    // stays. The tolerance of 1 allows for coordinates cut to whole numbers.
    for (int32_t i = 0; i < horizon_markings / 2; i++) {
        const horizon_point& p = porigin[i];
        const horizon_point& m = porigin[horizon_markings / 2 + i];
        EXPECT_NEAR(m.x, -p.x, 1) << i;
        EXPECT_NEAR(m.y, p.y, 1) << i;
        EXPECT_NEAR(m.z, -p.z, 1) << i;
        EXPECT_EQ(m.pen, p.pen) << i;
        EXPECT_EQ(m.colour, p.colour) << i;
    }
    EXPECT_EQ(porigin[18].pen, 0) << "the horizon line ends at 90";
    EXPECT_EQ(porigin[92].pen, 0) << "the last stroke of the E";
}

TEST_F(dials, the_horizon_colours_follow_the_light_level)
{
    // The products are cut to whole numbers before being taken off. At 24 the sky's red is 114 -
    // 54 = 60, from 2.28 * 24 = 54.72; cutting the difference instead would give 59.
    struct {
        int32_t g;
        int16_t sky[3], lower[3];
    } rows[] = {{0, {114, 114, 255}, {255, 255, 255}}, {24, {60, 90, 133}, {133, 163, 133}},
                {50, {1, 64, 1}, {1, 63, 1}}};     // 2.28 x 50 and 5.1 x 50 fall just short of 114 and 255
    for (auto r : rows) {
        green_level_bias = r.g;
        UpdateAHorizonColour();
        EXPECT_EQ(horizon_red_comp, r.sky[0]) << r.g;
        EXPECT_EQ(horizon_green_comp, r.sky[1]) << r.g;
        EXPECT_EQ(horizon_blue_comp, r.sky[2]) << r.g;
        EXPECT_EQ(dive_red_comp, r.lower[0]) << r.g;
        EXPECT_EQ(dive_green_comp, r.lower[1]) << r.g;
        EXPECT_EQ(dive_blue_comp, r.lower[2]) << r.g;
    }
    // The bias is still 50 here, so these two packed colours stay fixed while the components
    // follow it.
    EXPECT_EQ(climb_poly_colour, GetRGBColour(128, 128, 200));
    EXPECT_EQ(dive_colour, GetRGBColour(255, 255, 255));
}

TEST_F(dials, the_panel_in_a_climbing_bank_as_a_picture)
{
    cockpit_display_values.indicated_airspeed = 350;
    cockpit_display_values.barometric_altitude = 12345 * 256;
    cockpit_display_values.rate_of_climb = 3000 * 256;
    cockpit_display_values.pitch = 15 * degree;
    cockpit_display_values.roll = 30 * degree;
    cockpit_display_values.heading = static_cast<uint32_t>(60 * degree);
    // Filled once by hand, because drawn() would wipe each instrument before the next.
    screen->fill(0xF81F);
    draw_pilot_artificial_horizon();
    draw_compass();
    update_cockpit_dials();
    // The instruments' corner of the panel, four times over.
    const int32_t x0 = 740, y0 = 515, w = 240, h = 180, k = 4;
    test_support::raster_screen big(w * k, h * k);
    // Whole-number division repeats each source pixel in a 4 x 4 block.
    for (int32_t y = 0; y < h * k; y++)
        for (int32_t x = 0; x < w * k; x++)
            big.at(x, y) = screen->at(x0 + x / k, y0 + y / k);
    // Only that a picture was saved is checked; its contents are for looking at.
    EXPECT_FALSE(big.save_png("dials_climbing_bank").empty());
    // Makes the fixture's screen the active one again before big goes out of scope.
    set_active_screen(screen->screen);
}
