// tests/source/avionics/hud/hudproj_test.cpp
#include <gtest/gtest.h>

#include <cmath>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dview.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/models/model.h"
#include "source/weapons/targets.h"

using namespace skarn;

static constexpr binary_angle degrees(int32_t d)
{
    return static_cast<binary_angle>(static_cast<int64_t>(d) * 0x100000000LL / 360);
}

TEST(calculate_rotation_point, turns_anticlockwise_about_the_centre)
{
    initialise_maths_library();
    struct { int32_t x, y, cx, cy; int32_t turn; int32_t ex, ey; } cases[] = {
        {0, 100, 0, 0, 90, -100, 0},            // +y turned a quarter anticlockwise lies on -x
        {0, 100, 0, 0, -90, 100, 0},
        {0, 100, 0, 0, 180, 0, -100},
        {100, 0, 0, 0, 90, 0, 100},
        {-100, 0, 0, 0, 90, 0, -100},
        {0, -100, 0, 0, 90, 100, 0},
        {10, 20, 10, 10, 90, 0, 10},            // about a centre other than the origin
        {0, 0, 0, 0, 37, 0, 0},                 // the centre stays
        {3, 4, 0, 0, 0, 3, 4},
        };
    for (auto c : cases) {
        int32_t x = c.x;
        int32_t y = c.y;
        calculate_rotation_point(&x, &y, c.cx, c.cy, degrees(c.turn));
        EXPECT_NEAR(x, c.ex, 1) << c.x << "," << c.y << " by " << c.turn;
        EXPECT_NEAR(y, c.ey, 1) << c.x << "," << c.y << " by " << c.turn;
    }
}

TEST(calculate_rotation_point, keeps_the_radius_and_truncates_towards_zero)
{
    initialise_maths_library();
    // Every 15 degrees in every quadrant: the result lies on the same circle, at the bearing
    // less the turn, each coordinate the true value truncated towards zero.
    const int32_t r = 10000;    // the bearing comes from a table of 4096 steps an octant
    for (int32_t start = 0; start < 360; start += 15) {
        for (int32_t turn = -180; turn <= 180; turn += 15) {
            const double s = start * M_PI / 180.0;
            int32_t x = static_cast<int32_t>(std::lround(r * std::sin(s)));
            int32_t y = static_cast<int32_t>(std::lround(r * std::cos(s)));
            const double radius = std::hypot(x, y);
            const double b = std::atan2(static_cast<double>(x), static_cast<double>(y)) - turn * M_PI / 180.0;
            calculate_rotation_point(&x, &y, 0, 0, degrees(turn));
            EXPECT_NEAR(x, std::trunc(radius * std::sin(b)), 3) << start << " by " << turn;
            EXPECT_NEAR(y, std::trunc(radius * std::cos(b)), 3) << start << " by " << turn;
        }
    }
}

TEST(calculate_rotation_point, small_points_truncate_to_whole_units)
{
    initialise_maths_library();
    // A sector corner (-2, 5) turned by 45 degrees: (-4.95, 2.12) truncates to (-4, 2).
    int32_t x = -2;
    int32_t y = 5;
    calculate_rotation_point(&x, &y, 0, 0, degrees(45));
    EXPECT_EQ(x, -4);
    EXPECT_EQ(y, 2);
}

TEST(calculate_rotation_point, hud_units_every_7_5_degrees_against_a_double_rotation)
{
    initialise_maths_library();
    struct { int32_t x, y, tenths; int32_t ex, ey; } quarter[] = {
        {65536, 0, 900, 0, 65536}, {65536, 0, 1800, -65536, 0}, {0, 0, 900, 0, 0},
    };
    for (auto c : quarter) {
        int32_t x = c.x, y = c.y;
        calculate_rotation_point(&x, &y, 0, 0, static_cast<binary_angle>(int64_t{c.tenths} * 0x100000000LL / 3600));
        EXPECT_NEAR(x, c.ex, 1);
        EXPECT_NEAR(y, c.ey, 1);
    }
    // (3.0, 1.5) about (0, 2.64), as the ladder's rungs turn with the roll; the bearing comes
    // from a table of 4096 steps an octant, within 2e-4 radians.
    const int32_t cx = 0, cy = 173015, px = 3 * 65536, py = 98304;
    for (int32_t step = 0; step < 48; step++) {
        const double a = step * 7.5 * M_PI / 180.0;
        int32_t x = px, y = py;
        calculate_rotation_point(&x, &y, cx, cy, static_cast<binary_angle>(int64_t{step} * 0x100000000LL / 48));
        const double dx = px - cx, dy = py - cy;
        const double slack = std::hypot(dx, dy) * 2e-4;
        EXPECT_NEAR(x, cx + dx * std::cos(a) - dy * std::sin(a), slack) << step * 7.5;
        EXPECT_NEAR(y, cy + dx * std::sin(a) + dy * std::cos(a), slack) << step * 7.5;
    }
}

namespace {

constexpr int32_t u = 65536;    // one HUD unit

// The HUD window, -16 .. 16 by -12.8 .. 12.8, over the glass's 223 x 180 pixels.
void hud_window()
{
    set_2d_viewport_and_window(0, 0, 223, 180, -16 * u, -838860, 16 * u, 838860);
}

} // namespace

TEST(get_clipped_hud_point_from_line, pulls_points_back_to_the_window_top_or_bottom_first)
{
    hud_window();
    struct { int32_t x0, y0, x1, y1, ex, ey; } cases[] = {
        {0, 0, 5 * u, 5 * u, 5 * u, 5 * u},                // inside: unchanged
        {0, 0, 20 * u, 20 * u, 838860, 838860},            // above and right: the top is enough
        {0, 0, 40 * u, 20 * u, 16 * u, 8 * u - 1},         // the top, then still right: the right edge
        {0, 0, -40 * u, -20 * u, -16 * u, -8 * u + 1},     // below and left likewise
        {20 * u, 0, 20 * u, 5 * u, 16 * u, 5 * u},         // a vertical line at the right keeps its y
        {-20 * u, 1, -20 * u, -3 * u, -16 * u, -3 * u},
        {2 * u, 20 * u, 7 * u, 20 * u, 7 * u, 838860},     // a level line above: both to the top
        {0, 0, 0, -30 * u, 0, -838860},
        {u, u, 31 * u, 4 * u, 16 * u, 2 * u + u / 2},      // from off the origin
    };
    for (auto c : cases) {
        int32_t x = 0, y = 0;
        get_clipped_hud_point_from_line(c.x0, c.y0, c.x1, c.y1, &x, &y);
        EXPECT_NEAR(x, c.ex, 1) << c.x1 / double(u) << ", " << c.y1 / double(u);
        EXPECT_NEAR(y, c.ey, 1) << c.x1 / double(u) << ", " << c.y1 / double(u);
    }
    int32_t x = 40 * u, y = 20 * u;
    get_clipped_hud_point(&x, &y);
    EXPECT_NEAR(x, 16 * u, 1);
    EXPECT_NEAR(y, 8 * u, 1);
    // Far points: the interpolation's product is formed wide.
    x = INT32_MAX;
    y = INT32_MAX - 5;
    get_clipped_hud_point(&x, &y);
    EXPECT_NEAR(x, 838860, 1);
    EXPECT_NEAR(y, 838860, 1);
}

TEST(compute_bomb_trajectory, falls_in_vacuum_to_height_0)
{
    struct { int32_t height_ft, climb_fps, speed_fps; } cases[] = {
        {0, 0, 0}, {1000, 0, 500}, {1000, 100, 400}, {3000, -200, 600}, {500, 50, 0}, {-100, 0, 300},
    };
    for (auto c : cases) {
        const vec3d start = {1 << 20, -(1 << 18), c.height_ft * 256};
        const vec3d velocity = {c.speed_fps * 256, 0, c.climb_fps * 256};
        vec3d end{};
        const double t = compute_bomb_trajectory(&start, &velocity, &end);
        const double h = c.height_ft, w = c.climb_fps, g = 32.0;
        const double e = w * w + 2 * g * h;
        const double want = e <= 0 ? 0.0 : w / g + std::sqrt(2 * (h + w * w / (2 * g)) / g);
        EXPECT_NEAR(t, want, 1e-9) << c.height_ft << " " << c.climb_fps;
        EXPECT_NEAR(end.x, start.x + want * velocity.x, 1.0);
        EXPECT_EQ(end.y, start.y);
        if (want > 0) {
            EXPECT_NEAR(end.z, 0, 2.0) << "at the target plane";
        }
    }
    const vec3d start = {0, 0, 1000 * 256}, level = {0, 0, 0};
    vec3d end{};
    EXPECT_NEAR(compute_bomb_trajectory(&start, &level, &end), 7.906, 0.001);
}

namespace {

struct hud_points : testing::Test {
    viewpoint aircraft{};
    void SetUp() override
    {
        initialise_maths_library();
        aircraft = {};
        aircraft.x = 1 << 24;
        aircraft.y = 1 << 24;
        aircraft.z = 5000 << 8;
        mat_identity_3x3(aircraft.matrix);
        model_vp = &aircraft;
        view_fov_scaler = 1.0;
        cockpit_multiplier = 1.0f;
        cockpit_screen_w = 640;
        cockpit_screen_h = 480;
        virtual_offset_x = 0;
        virtual_offset_y = 81;
        pilots_panoramic_cockpit_offset_x = 320;
        pilots_panoramic_cockpit_offset_y = 81;
        view_mode = 0;
        current_target = {};
    }
    void TearDown() override { model_vp = nullptr; }
};

} // namespace

TEST_F(hud_points, a_world_point_lies_where_a_pinhole_through_the_glass_puts_it)
{
    // Directions off the nose (right, forward, up), a world point 10,000 ft along each.
    struct { double right, forward, up; } directions[] = {
        {0, 1, 0}, {0.1, 1, 0}, {-0.2, 1, 0.05}, {0, 1, -0.1}, {0.3, 1, 0.2}, {-0.05, 1, -0.25},
    };
    const hud_rectangle r = hud_viewport;
    for (auto d : directions) {
        const double n = std::sqrt(d.right * d.right + d.forward * d.forward + d.up * d.up);
        const double range = 10000.0 * 256;
        const vec3d point = {aircraft.x + static_cast<int32_t>(range * d.right / n),
                             aircraft.y + static_cast<int32_t>(range * d.forward / n),
                             aircraft.z + static_cast<int32_t>(range * d.up / n)};
        int32_t x = 0, y = 0;
        get_vec3d_point_on_hud(&x, &y, &point);
        // The pinhole: 320 pixels per unit of tangent off the nose. The glass's mapping: 16 units
        // a half width of 111 pixels across; 12.8 a half height of 90 pixels up, the nose 8
        // pixels above the glass's centre (the window's corner at (320, 81), the straight-ahead
        // point 120 pixels above the screen's centre, the glass's centre 193 rows down).
        const double right = 320 * d.right / d.forward, up = 320 * d.up / d.forward;
        const double want_x = right * 16 * u / (r.width / 2);
        const double want_y = (up + 120 + 81 - 81 + 81 - r.height / 2 - r.y) * 12.8 * u / (r.height / 2);
        EXPECT_NEAR(x, want_x, 1.5 * 16.0 * u / (r.width / 2)) << d.right << " " << d.up;
        EXPECT_NEAR(y, want_y, 1.5 * 12.8 * u / (r.height / 2)) << d.right << " " << d.up;
    }
    // In the virtual cockpit through the 155-pixel texture.
    view_mode = 21;
    const vec3d ahead = {aircraft.x + 1000, aircraft.y + 100000, aircraft.z};
    int32_t px = 0, py = 0, x = 0, y = 0;
    const vec3d offset = {1000, 100000, 0};
    convert_world_to_virtual(&offset, &px, &py);
    get_vec3d_point_on_hud(&x, &y, &ahead);
    EXPECT_EQ(x, static_cast<int32_t>(px * 13530.0129));
    EXPECT_EQ(y, static_cast<int32_t>(py * -10824.0103));
}

TEST_F(hud_points, the_target_point_and_a_direction_at_the_depth_limit)
{
    // The target by its track, or a fixed point by its position.
    current_target.type = target_kind_mobile_object;
    current_target.track_position[0] = aircraft.x;
    current_target.track_position[1] = aircraft.y + 100000;
    current_target.track_position[2] = aircraft.z;
    int32_t x = 1, y = 1;
    get_target_point_on_hud(&x, &y);
    int32_t ex = 0, ey = 0;
    const vec3d track = {aircraft.x, aircraft.y + 100000, aircraft.z};
    get_vec3d_point_on_hud(&ex, &ey, &track);
    EXPECT_EQ(x, ex);
    EXPECT_EQ(y, ey);
    current_target.type = target_kind_fixed_point;
    current_target.position[0] = aircraft.x + 50000;
    current_target.position[1] = aircraft.y + 100000;
    current_target.position[2] = aircraft.z;
    get_target_point_on_hud(&x, &y);
    EXPECT_GT(x, ex + 16 * u) << "half a radian right lies beyond the glass";

    // Just in front of the eye's side the depth is 0.0515: offsets of 4,000 pixels and more,
    // times 2^20, formed wide (UBSan would stop a 32-bit product).
    const vec3d side = {aircraft.x + 1000000, aircraft.y + 73000, aircraft.z + 1000000};
    get_vec3d_point_on_hud(&x, &y, &side);
    EXPECT_GT(x, 500 * u);
    EXPECT_GT(y, 500 * u);
    view_fov_scaler = 60.0;
    get_vec3d_point_on_hud(&x, &y, &side);
    EXPECT_EQ(x, INT32_MAX) << "held at the end of the range";
    current_target = {};
}

TEST(get_pitch_line_point_on_hud, is_the_nose_row_of_the_attitude_matrix)
{
    initialise_maths_library();
    struct { int32_t heading, pitch, roll; } attitudes[] = {{0, 0, 0}, {90, 0, 0}, {30, 10, 45}, {-120, -30, 170}};
    for (auto a : attitudes) {
        vec3d nose{};
        get_pitch_line_point_on_hud(degrees(a.heading), degrees(a.pitch), degrees(a.roll), &nose);
        int32_t m[9];
        get_transformation_matrix(degrees(a.heading), degrees(a.pitch), degrees(a.roll), m);
        EXPECT_EQ(nose.x, m[3]);
        EXPECT_EQ(nose.y, m[4]);
        EXPECT_EQ(nose.z, m[5]);
        const double length = std::sqrt(double(nose.x) * nose.x + double(nose.y) * nose.y + double(nose.z) * nose.z);
        EXPECT_NEAR(length / 2147483648.0, 1.0, 1e-3);
    }
}

TEST(calculate_screen_position, is_44_units_a_tangent_with_the_limits)
{
    initialise_maths_library();
    struct { int32_t azimuth, elevation; double ex, ey; } cases[] = {
        {0, 0, 0, 2.64 * 1.2}, {45, 0, 44.0, 2.64 * 1.2}, {-20, -10, -44 * std::tan(20 * M_PI / 180), (2.64 - 44 * std::tan(10 * M_PI / 180)) * 1.01},
        {89, 86, 44 * std::tan(88 * M_PI / 180), (44 * std::tan(85 * M_PI / 180) + 2.64) * 1.2},
    };
    for (auto c : cases) {
        int32_t x = 0, y = 0;
        calculate_screen_position(&x, &y, degrees(c.azimuth), degrees(c.elevation));
        EXPECT_NEAR(x / 65536.0, c.ex, std::fabs(c.ex) * 0.02 + 0.01) << c.azimuth;   // a table of 8192 steps a turn
        EXPECT_NEAR(y / 65536.0, c.ey, std::fabs(c.ey) * 0.01 + 0.01) << c.elevation;
    }
}
