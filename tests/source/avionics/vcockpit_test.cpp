// tests/source/avionics/vcockpit_test.cpp
// The panoramic cockpit: its window, the inputs and motions that move it, the pieces it shows,
// the projections the HUD uses and the instrument lights' flicker.
#include "source/avionics/vcockpit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/3dvisual/3dview.h"
#include "library/graphics/block.h"
#include "library/graphics/screen.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/dinput.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/avionics/vcmouse.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/gameloop.h"
#include "source/menus/gamethrd.h"
#include "source/models/model.h"
#include "source/sound/speech.h"
#include "source/weapons/targets.h"

using namespace skarn;

namespace {

constexpr int32_t panorama_sizes[5][2] = {{1280, 780}, {1600, 975}, {2048, 1248}, {2304, 1404}, {2560, 1560}};
viewpoint aircraft_vp;

class vcockpit : public ::testing::Test {
protected:
    void SetUp() override { start(0); }
    void TearDown() override
    {
        release_keys();
        deinitialise_cockpits();
        game_loop_active = 0;
    }

    // A flight's cockpit at a resolution row, level in the air, the window centred.
    void start(int32_t mode)
    {
        initialise_maths_library();
        set_cockpit_mode(mode);
        cockpit_bitmap_w = panorama_sizes[mode][0];
        cockpit_bitmap_h = panorama_sizes[mode][1];
        generate_initial_cockpits_section_values();
        aircraft_vp = {};
        aircraft_vp.x = aircraft_vp.y = 1 << 20;
        aircraft_vp.z = 5000 << 8;
        mat_identity_3x3(aircraft_vp.matrix);
        model_vp = &aircraft_vp;
        model_g_force = 1.0;
        model_roll_rate = 0;
        model_catapult_launch_in_progress = 0;
        model_forward_acceleration = 0;
        model_indicated_airspeed = 300;
        skarn_on_carrier = 0;
        cockpit_display_values.radar_altitude = 5000;
        skarn_faults = {};
        control_input_type = 0;
        has_POV_hat = 0;
        joystick_state.pov[0] = 0xFFFFFFFFu;
        dinput_mouse_state = {};
        ingame_mouse_x = cockpit_screen_w / 2;
        ingame_mouse_y = cockpit_screen_h / 2;
        target_track_mode = 0;
        cursor_control_mfd = 0;
        die_flag = 0;
        game_clock_time = 0;
        gforce_effects = 1;
        view_mode = 0;
        wobble_cockpit_now(0, 0, 1, 1.0);
        initialise_virtual_cockpit();
    }

    static void release_keys()
    {
        for (int32_t k : {56, 72, 75, 77, 80})
            windows_key_int(k | 0x80);
    }

    static void frames(int32_t n)
    {
        for (int32_t i = 0; i < n; i++)
            process_virtual_cockpit();
    }
};

} // namespace

// The window's bounds at the smallest and largest resolutions, reached by holding Alt and an arrow.
TEST_F(vcockpit, the_window_stops_at_the_limits_of_its_resolution)
{
    struct { int32_t mode, range, top, bottom; } cases[] = {{0, 320, 300, -639}, {4, 640, 600, -1279}};
    for (auto c : cases) {
        start(c.mode);
        EXPECT_EQ(HORIZONTAL_RANGE, c.range);
        EXPECT_EQ(VERTICAL_TOP, c.top);
        EXPECT_EQ(VERTICAL_BOTTOM, c.bottom);
        EXPECT_EQ(VERTICAL_RANGE, c.top - c.bottom);
        struct { int32_t key; int32_t* offset; int32_t limit; } pushes[] = {
            {77, &virtual_offset_x, c.range}, {75, &virtual_offset_x, -c.range},
            {80, &virtual_offset_y, c.top}, {72, &virtual_offset_y, c.bottom},
        };
        for (auto p : pushes) {
            windows_key_int(56);
            windows_key_int(p.key);
            frames(100);
            release_keys();
            EXPECT_EQ(*p.offset, p.limit) << "mode " << c.mode << " key " << p.key;
        }
    }
}

TEST_F(vcockpit, alt_arrows_and_the_hat_move_the_window_30_pixels_a_frame)
{
    struct { int32_t key; int32_t dx, dy; } keys[] = {{75, -30, 0}, {77, 30, 0}, {72, 0, -30}, {80, 0, 30}};
    for (auto k : keys) {
        initialise_virtual_cockpit();
        windows_key_int(56);
        windows_key_int(k.key);
        frames(2);
        release_keys();
        EXPECT_EQ(virtual_offset_x, 2 * k.dx) << "key " << k.key;
        EXPECT_EQ(virtual_offset_y, 81 + 2 * k.dy) << "key " << k.key;
    }
    // An arrow without Alt moves nothing.
    initialise_virtual_cockpit();
    windows_key_int(75);
    frames(2);
    release_keys();
    EXPECT_EQ(virtual_offset_x, 0);

    has_POV_hat = 1;
    struct { uint32_t pov; int32_t dx, dy; } hats[] = {{0, 0, -30}, {9000, 30, 0}, {18000, 0, 30}, {27000, -30, 0}};
    for (auto h : hats) {
        initialise_virtual_cockpit();
        joystick_state.pov[0] = h.pov;
        frames(1);
        EXPECT_EQ(virtual_offset_x, h.dx) << "hat " << h.pov;
        EXPECT_EQ(virtual_offset_y, 81 + h.dy) << "hat " << h.pov;
    }
    // Keyboard-only controls leave the hat alone.
    initialise_virtual_cockpit();
    control_input_type = 1;
    joystick_state.pov[0] = 9000;
    frames(1);
    EXPECT_EQ(virtual_offset_x, 0);
}

TEST_F(vcockpit, the_pointer_past_an_edge_scrolls_by_its_overflow_each_frame)
{
    ingame_mouse_x = 0;
    for (int32_t i = 0; i < 3; i++) {
        cursor_cockpit_scroll_x = -17;
        cursor_cockpit_scroll_y = -9;   // y is inside the screen: not used
        frames(1);
    }
    EXPECT_EQ(virtual_offset_x, -51);
    EXPECT_EQ(virtual_offset_y, 81);
    EXPECT_EQ(cursor_cockpit_scroll_x, 0);
    ingame_mouse_x = cockpit_screen_w / 2;
    ingame_mouse_y = cockpit_screen_h;
    cursor_cockpit_scroll_x = -17;
    cursor_cockpit_scroll_y = 11;
    frames(1);
    EXPECT_EQ(virtual_offset_x, -51);
    EXPECT_EQ(virtual_offset_y, 92);
}

TEST_F(vcockpit, both_buttons_and_key_5_look_forward)
{
    cockpit_snap_x = -1;
    cockpit_snap_y = -1;
    frames(1);
    ASSERT_EQ(virtual_offset_x, -200);
    ASSERT_EQ(virtual_offset_y, 81 - 200);
    dinput_mouse_state.buttons[0] = 1;
    frames(1);
    EXPECT_EQ(virtual_offset_x, -200) << "one button only";
    dinput_mouse_state.buttons[1] = 1;
    frames(1);
    EXPECT_EQ(virtual_offset_x, 0);
    EXPECT_EQ(virtual_offset_y, 81);
    dinput_mouse_state = {};

    virtual_offset_x = 100;
    sub_total = 12;
    toggle_panoramic_cockpit_look_forward(0);
    EXPECT_EQ(virtual_offset_x, 0);
    EXPECT_EQ(sub_total, 0);
    // Not once the flight has ended.
    virtual_offset_x = 100;
    die_flag = 1;
    toggle_panoramic_cockpit_look_forward(0);
    EXPECT_EQ(virtual_offset_x, 100);
}

// Each snap key in each view of the table, starting with the window centred.
TEST_F(vcockpit, the_snap_keys_follow_the_table_of_views)
{
    game_loop_active = 1;
    using handler = int32_t (*)(int32_t);
    handler left = cockpit_snap_left, right = cockpit_snap_right;
    struct { int32_t view; handler key; int32_t view_after; int32_t offset_after; } cases[] = {
        {13, left, 15, 0},  {13, right, 14, 0}, {14, left, 13, 0},   {14, right, 16, 0},
        {15, left, 0, 320}, {15, right, 13, 0}, {16, left, 14, 0},   {16, right, 0, -320},
    };
    for (auto c : cases) {
        initialise_virtual_cockpit();
        view_mode = c.view;
        c.key(0);
        frames(1);
        EXPECT_EQ(view_mode, c.view_after) << "from view " << c.view;
        EXPECT_EQ(virtual_offset_x, c.offset_after) << "from view " << c.view;
    }
    // A snap is half a screen, at most 200 pixels a frame: right twice from the centre reaches the
    // edge, the third enters check view 15; the way back leaves the window at the right edge.
    initialise_virtual_cockpit();
    view_mode = 0;
    for (int32_t expected : {200, 320}) {
        cockpit_snap_right(0);
        frames(1);
        EXPECT_EQ(virtual_offset_x, expected);
        EXPECT_EQ(view_mode, 0);
    }
    cockpit_snap_right(0);
    EXPECT_EQ(view_mode, 15);
    cockpit_snap_left(0);
    frames(1);
    EXPECT_EQ(view_mode, 0);
    EXPECT_EQ(virtual_offset_x, 320);
    // And left to the far edge, then check view 16.
    for (int32_t expected : {120, -80, -280, -320}) {
        cockpit_snap_left(0);
        frames(1);
        EXPECT_EQ(virtual_offset_x, expected);
    }
    EXPECT_EQ(virtual_offset_x, -320);
    EXPECT_EQ(view_mode, 0);
    cockpit_snap_left(0);
    EXPECT_EQ(view_mode, 16);
    // Up and down by half a screen; in view 21 the keys turn the virtual cockpit's head.
    view_mode = 0;
    initialise_virtual_cockpit();
    cockpit_snap_up(0);
    frames(1);
    EXPECT_EQ(virtual_offset_y, 81 - 200);
    cockpit_snap_down(0);
    frames(1);
    EXPECT_EQ(virtual_offset_y, 81);
    // 25 degrees a snap: left, then down.
    view_mode = 21;
    reset_virtual_cockpit();
    cockpit_snap_left(0);
    cockpit_snap_down(0);
    EXPECT_EQ(virtual_head_rotation.heading, -100 * 11930465 / 4);
    EXPECT_EQ(virtual_head_rotation.pitch, head_reset_pitch - 100 * 11930465 / 4);
}

// 6 g at 640 x 480: 2 pixels a frame to 30; back at 1 g home by 3 a frame, not left off centre.
TEST_F(vcockpit, the_g_follower_leans_the_window_and_brings_it_home)
{
    model_g_force = 6.0;
    std::vector<int32_t> ys;
    for (int32_t i = 0; i < 16; i++) {
        frames(1);
        ys.push_back(virtual_offset_y - 81);
    }
    for (int32_t i = 0; i < 15; i++)
        EXPECT_EQ(ys[i], 2 * (i + 1)) << "frame " << i;
    EXPECT_EQ(ys[15], 30);
    model_g_force = 1.0;
    ys.clear();
    for (int32_t i = 0; i < 11; i++) {
        frames(1);
        ys.push_back(virtual_offset_y - 81);
    }
    for (int32_t i = 0; i < 10; i++)
        EXPECT_EQ(ys[i], 30 - 3 * (i + 1)) << "frame " << i;
    EXPECT_EQ(ys[10], 0);
    EXPECT_EQ(sub_total, 0);
    // At 1280 x 960 the target and the steps double.
    start(4);
    model_g_force = 6.0;
    frames(1);
    EXPECT_EQ(virtual_offset_y, 81 + 4);
    frames(40);
    EXPECT_EQ(sub_total, 60);
    // With the effects off nothing moves.
    start(0);
    gforce_effects = 0;
    model_g_force = 6.0;
    frames(10);
    EXPECT_EQ(virtual_offset_y, 81);
}

TEST_F(vcockpit, the_roll_follower_leans_the_window_against_the_roll)
{
    model_roll_rate = 100.0;    // trunc(18.5 + 0.5) = 19 pixels
    frames(10);
    EXPECT_EQ(sub_roll_total, 19);
    EXPECT_EQ(virtual_offset_x, -19);
    model_roll_rate = -100.0;   // trunc(trunc(-18.5 + 0.5) + 0.5) = -17
    frames(20);
    EXPECT_EQ(sub_roll_total, -17);
    EXPECT_EQ(virtual_offset_x, 17);
    model_roll_rate = 0;
    frames(20);
    EXPECT_EQ(sub_roll_total, 0);
    EXPECT_EQ(virtual_offset_x, 0);
}

TEST_F(vcockpit, a_catapult_shot_lifts_the_window_to_75_and_lets_it_back_by_6)
{
    model_catapult_launch_in_progress = 1;
    model_forward_acceleration = 3.0;
    std::vector<int32_t> steps;
    int32_t last = virtual_offset_y;
    for (int32_t i = 0; i < 5; i++) {
        frames(1);
        steps.push_back(virtual_offset_y - last);
        last = virtual_offset_y;
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{-25, -25, -25, 0, 0}));
    EXPECT_EQ(takeoff_total, -75);
    model_forward_acceleration = 1.0;   // still on the stroke: held
    frames(1);
    EXPECT_EQ(takeoff_total, -75);
    model_catapult_launch_in_progress = 0;
    steps.clear();
    for (int32_t i = 0; i < 15; i++) {
        frames(1);
        steps.push_back(virtual_offset_y - last);
        last = virtual_offset_y;
    }
    for (int32_t i = 0; i < 13; i++)
        EXPECT_EQ(steps[i], 6) << "frame " << i;
    EXPECT_EQ(steps[13], -3) << "the overshoot is returned at once";
    EXPECT_EQ(virtual_offset_y, 81);
}

TEST_F(vcockpit, a_hit_shakes_the_window_within_its_power_until_it_fades)
{
    skarn::srand(1234);
    wobble_cockpit_now(100, 0, 159, 0.8);
    int32_t most_x = 0, most_y = 0, moved = 0;
    for (int32_t tick = 0; tick < 159; tick++) {
        game_clock_time = tick;
        frames(1);
        most_x = std::max(most_x, std::abs(virtual_offset_x));
        most_y = std::max(most_y, std::abs(virtual_offset_y - 81));
        moved += virtual_offset_x != 0 || virtual_offset_y != 81;
        EXPECT_LE(cockpit_wobble_y, 100);
        EXPECT_EQ(cockpit_wobble_x, static_cast<int32_t>(cockpit_wobble_y * 0.8));
    }
    EXPECT_LE(most_x, 80);
    EXPECT_LE(most_y, 100);
    EXPECT_GT(most_y, 20) << "the early frames shake hard";
    EXPECT_GT(moved, 100);
    game_clock_time = 159;
    frames(1);
    EXPECT_EQ(cockpit_wobble_x, 0);
    EXPECT_EQ(cockpit_wobble_y, 0);
    int32_t x = virtual_offset_x, y = virtual_offset_y;
    frames(5);
    EXPECT_EQ(virtual_offset_x, x);
    EXPECT_EQ(virtual_offset_y, y);
    // A shake of no length does nothing (the frame loop's null shake).
    wobble_cockpit_now(50, 50, 0);
    frames(1);
    EXPECT_EQ(cockpit_wobble_y, 0);
}

TEST_F(vcockpit, the_ground_roll_shakes_by_the_speed_and_the_surface)
{
    struct { int32_t on_carrier; double height; int32_t amplitude; } cases[] = {
        {0, 5000, 0},   // flying
        {0, 0, 30},     // on open ground (no features here): 0.1 x 300
        {1, 5000, 15},  // the deck counts as surface 6: 0.05
    };
    for (auto c : cases) {
        skarn_on_carrier = c.on_carrier;
        cockpit_display_values.radar_altitude = c.height;
        update_ambient_cockpit_wibble();
        EXPECT_EQ(ambient_cockpit_wibble_x, c.amplitude);
        EXPECT_EQ(ambient_cockpit_wibble_y, c.amplitude);
    }
    // On the ground the window jitters below and left of where it was, never past the amplitude.
    skarn_on_carrier = 0;
    cockpit_display_values.radar_altitude = 0;
    for (int32_t i = 0; i < 20; i++) {
        frames(1);
        EXPECT_LE(virtual_offset_x, 0);
        EXPECT_GE(virtual_offset_x, -30);
        EXPECT_LE(virtual_offset_y, 81);
        EXPECT_GE(virtual_offset_y, 81 - 30);
    }
    gforce_effects = 0;
    initialise_virtual_cockpit();
    frames(5);
    EXPECT_EQ(virtual_offset_x, 0);
    EXPECT_EQ(virtual_offset_y, 81);
    // A damaged gear multiplies the amplitude by 0 .. 4.
    set_skarn_fault_bit(fault_gear_damage, 1);
    skarn::srand(7);
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 40; i++) {
        update_ambient_cockpit_wibble();
        EXPECT_EQ(ambient_cockpit_wibble_x % 30, 0);
        seen.push_back(ambient_cockpit_wibble_x);
    }
    EXPECT_NE(*std::max_element(seen.begin(), seen.end()), *std::min_element(seen.begin(), seen.end()));
}

// The head turns with the window: 54 degrees across and 43.5 down the screen, centred looking
// what_value degrees down; the eye sits 13.5 ft forward and 2.875 ft up.
TEST_F(vcockpit, the_head_turns_with_the_window)
{
    struct { int32_t mode; float what; } widths[] = {{0, 13.3f}, {1, 12.04f}, {2, 10.77f}, {3, 10.29f}, {4, 9.83f}};
    for (auto w : widths) {
        start(w.mode);
        EXPECT_FLOAT_EQ(what_value, w.what);
        frames(1);
        EXPECT_EQ(virtual_angle_heading, 0);
        EXPECT_EQ(virtual_angle_pitch, -static_cast<int32_t>(w.what * 11930465.0));
    }
    start(0);
    cockpit_snap_x = 9;
    frames(1);
    EXPECT_EQ(virtual_angle_heading, static_cast<int32_t>(320 * 54.0 / 640 * 11930465));
    EXPECT_EQ(pilots_panoramic_cockpit_offset_x, 640);
    EXPECT_EQ(head_vp.x, aircraft_vp.x);
    EXPECT_EQ(head_vp.y, aircraft_vp.y + 3456);
    EXPECT_EQ(head_vp.z, aircraft_vp.z + 736);
    int32_t turn[9];
    get_transformation_matrix(static_cast<binary_angle>(virtual_angle_heading),
                              static_cast<binary_angle>(virtual_angle_pitch), 0, turn);
    for (int32_t i = 0; i < 9; i++)
        EXPECT_NEAR(head_vp.matrix[i], turn[i], 2) << i;
}

// The list the window shows is the intersection of the window with each piece, in table order.
TEST_F(vcockpit, the_visible_pieces_are_the_window_s_intersections)
{
    for (int32_t mode = 0; mode < 5; mode++) {
        start(mode);
        int32_t w = cockpit_screen_w, h = cockpit_screen_h;
        for (int32_t ox = -HORIZONTAL_RANGE; ox <= HORIZONTAL_RANGE; ox += HORIZONTAL_RANGE / 4)
            for (int32_t oy = VERTICAL_BOTTOM; oy <= VERTICAL_TOP; oy += 97) {
                virtual_offset_x = ox;
                virtual_offset_y = oy;
                calculate_new_pilots_cockpit_graphics();
                int32_t left = w / 2 + ox, top = oy;
                std::vector<pilots_panel> expected;
                for (const pilots_panel& p : initial_pilots_panels) {
                    int32_t x0 = std::max(p.x, left), x1 = std::min(p.x + p.width, left + w);
                    int32_t y0 = std::max(p.y, top), y1 = std::min(p.y + p.height, top + h);
                    if (x0 < x1 && y0 < y1)
                        expected.push_back({x0, y0, x1 - x0, y1 - y0, p.masked, p.drawn, p.group});
                }
                ASSERT_EQ(num_pilots_panels_to_draw, static_cast<int32_t>(expected.size()))
                    << "mode " << mode << " at " << ox << ", " << oy;
                for (size_t i = 0; i < expected.size(); i++) {
                    const pilots_panel& a = calculated_pilots_panels[i];
                    const pilots_panel& e = expected[i];
                    EXPECT_TRUE(a.x == e.x && a.y == e.y && a.width == e.width && a.height == e.height &&
                                a.masked == e.masked && a.group == e.group)
                        << "mode " << mode << " at " << ox << ", " << oy << " piece " << i;
                }
            }
    }
    // The table scales with the resolution: piece 0 at 1152 x 864.
    start(3);
    EXPECT_EQ(initial_pilots_panels[0].x, 1152);
    EXPECT_EQ(initial_pilots_panels[0].y, 720);
    EXPECT_EQ(initial_pilots_panels[0].width, 594);
    EXPECT_EQ(initial_pilots_panels[0].height, 288);
}

// Every frame pixel a drawn piece covers is the panorama's pixel under the window, except where a
// masked piece is transparent; the rest of the frame is left as the world drew it.
TEST_F(vcockpit, the_pieces_copy_the_panorama_under_the_window)
{
    ASSERT_NE(pilots_panoramic_cockpit, nullptr);
    screen_record* panorama = pilots_panoramic_cockpit;
    int32_t row = panorama->width + panorama->modulo;
    for (int32_t y = 0; y < panorama->height; y++)
        for (int32_t x = 0; x < panorama->width; x++)
            panorama->pixels[y * row + x] = (x + 7 * y) % 13 == 0 ? transparent_pixel
                                                                  : static_cast<uint16_t>(0x8000 | ((x * 31 + y) & 0x7FFF));
    screen_record* previous = get_active_screen();
    screen_record* frame = create_screen(cockpit_screen_w, cockpit_screen_h);
    int32_t w = cockpit_screen_w, h = cockpit_screen_h;
    struct { int32_t x, y; } offsets[] = {{0, 81}, {-320, -639}, {320, 300}, {123, -45}};
    for (auto o : offsets) {
        virtual_offset_x = o.x;
        virtual_offset_y = o.y;
        calculate_new_pilots_cockpit_graphics();
        set_active_screen(frame);
        clear_screen(0x0001);
        draw_visible_pilots_cockpit();
        // The reference: every piece of the table painted in order, pixel by pixel.
        int32_t left = w / 2 + o.x, top = o.y;
        std::vector<uint16_t> expected(static_cast<size_t>(w) * h, 0x0001);
        for (const pilots_panel& p : initial_pilots_panels)
            for (int32_t py = std::max(p.y, top); py < std::min(p.y + p.height, top + h); py++)
                for (int32_t px = std::max(p.x, left); px < std::min(p.x + p.width, left + w); px++) {
                    uint16_t source = panorama->pixels[py * row + px];
                    if (!p.masked || source != transparent_pixel)
                        expected[(py - top) * w + (px - left)] = source;
                }
        int32_t wrong = 0;
        for (int32_t sy = 0; sy < h; sy++)
            for (int32_t sx = 0; sx < w; sx++)
                wrong += frame->pixels[sy * (frame->width + frame->modulo) + sx] != expected[sy * w + sx];
        EXPECT_EQ(wrong, 0) << "window at " << o.x << ", " << o.y;
    }
    set_active_screen(previous);
    destroy_screen(frame);
}

// Ahead the projection is a pinhole of half the screen over tan; the sides are linear from m =
// arctan(cos p) on; the rear mirrors the front beyond twice the screen width.
TEST_F(vcockpit, compute_virtual_offsets_matches_its_reference)
{
    const double pi = 3.14159265358979323846;
    auto binary = [](double degrees) { return static_cast<int32_t>(std::llround(degrees * 11930464.7111)); };
    auto reference = [&](double hd, double pd, double* rx, double* ry) {
        double h = hd * pi / 180, p = pd * pi / 180, half = 320, w = 640;
        double m = std::atan(std::cos(p)) * 180 / pi;
        double c = std::cos(h) * std::cos(p);
        *ry = -half * std::tan(p);
        if (std::fabs(hd) < m)
            *rx = half * std::sin(h) / c;
        else if (hd >= m && hd <= 180 - m)
            *rx = (hd - m) * w / (180 - 2 * m) + half;
        else if (hd > 180 - m)
            *rx = 2 * w - half * std::sin(h) / std::fabs(c);
        else if (hd <= -m && hd >= -180 + m)
            *rx = (hd + m) * w / (180 - 2 * m) - half;
        else
            *rx = -2 * w - half * std::sin(h) / std::fabs(c);
    };
    for (double hd : {0.0, 10.0, -30.0, 44.0, 50.0, 90.0, -90.0, 120.0, -135.0, 150.0, 170.0, -170.0})
        for (double pd : {0.0, 5.0, -20.0, 30.0}) {
            int32_t x, y;
            compute_virtual_offsets(binary(hd), binary(pd), &x, &y);
            double rx, ry;
            reference(hd, pd, &rx, &ry);
            EXPECT_NEAR(x, rx, 2.0) << hd << ", " << pd;
            EXPECT_NEAR(y, ry, 1.5) << hd << ", " << pd;
        }
    // 45 degrees at p = 0: the front's edge at half the width, the side reaching the full width at 90.
    int32_t x, y;
    compute_virtual_offsets(binary(90), 0, &x, &y);
    EXPECT_NEAR(x, 640, 1);
    compute_virtual_offsets(binary(45.2), 0, &x, &y);
    EXPECT_NEAR(x, 322, 2);
    // Straight up has no finite height, and no undefined one.
    compute_virtual_offsets(0, 0x40000000, &x, &y);
    EXPECT_LE(y, -100000);
}

TEST_F(vcockpit, convert_world_to_virtual_is_a_pinhole_camera_and_the_rear_has_depth_1)
{
    view_fov_scaler = 1.0 / std::tan(55.0 * 3.14159265358979323846 / 360.0);
    double k = view_fov_scaler;
    virtual_offset_x = 40;
    virtual_offset_y = 81;
    struct { int32_t x, y, z; } directions[] = {{0, 1000, 0}, {200, 1000, 0}, {-300, 1000, 150}, {50, 800, -400}};
    for (auto d : directions) {
        vec3d v = {d.x * 1000, d.y * 1000, d.z * 1000};
        int32_t x, y;
        convert_world_to_virtual(&v, &x, &y);
        double ex = 320 * k * d.x / d.y + 40;
        double ey = -(320 * k * d.z / d.y + 0.375 * 320) - 81;
        EXPECT_NEAR(x, ex, 1.0) << d.x << " " << d.y << " " << d.z;
        EXPECT_NEAR(y, ey, 1.0) << d.x << " " << d.y << " " << d.z;
    }
    // Behind (and just ahead of the eye's side): the unit components with depth 1.
    vec3d behind = {600000, -800000, 0};
    int32_t x, y;
    convert_world_to_virtual(&behind, &x, &y);
    EXPECT_NEAR(x, 320 * k * 0.6 + 40, 1.0);
    // The aircraft's matrix turns the direction first: yawed 90 degrees right, east is ahead.
    get_transformation_matrix(0x40000000u, 0, 0, aircraft_vp.matrix);
    vec3d east = {1000000, 0, 0};
    convert_world_to_virtual(&east, &x, &y);
    EXPECT_NEAR(x, 40, 1.0);
}

TEST_F(vcockpit, the_direction_helpers_give_heading_and_pitch)
{
    auto degrees = [](binary_angle a) { return static_cast<int32_t>(a) / 11930464.7111; };
    EXPECT_EQ(get_pitch_using_eye_coords(0, 0, 5), 0x40000000u);
    EXPECT_EQ(get_pitch_using_eye_coords(0, 0, -5), 0xC0000000u);
    EXPECT_EQ(get_pitch_using_eye_coords(0, 0, 0), 0u);
    EXPECT_NEAR(degrees(get_pitch_using_eye_coords(100, 0, 100)), 45.0, 0.05);
    EXPECT_EQ(get_heading_using_eye_coords(0, 0), 0u);
    EXPECT_EQ(get_heading_using_eye_coords(0, 7), 0u);
    EXPECT_EQ(get_heading_using_eye_coords(0, -7), 0x80000000u);
    EXPECT_NEAR(degrees(get_heading_using_eye_coords(100, 100)), 45.0, 0.05);
    EXPECT_NEAR(degrees(get_heading_using_eye_coords(-100, 0)), -90.0, 0.05);
    vec3d v = {1000, 1000, 1414};
    binary_angle h, p;
    get_heading_and_pitch_of_vec3d(&v, &h, &p);
    EXPECT_NEAR(degrees(h), 45.0, 0.1);
    EXPECT_NEAR(degrees(p), 45.0, 0.1);
    vec3d up = {0, 0, 9};
    get_heading_and_pitch_of_vec3d(&up, &h, &p);
    EXPECT_EQ(h, 0u);
    EXPECT_NEAR(degrees(p), 90.0, 0.1);
    // From an eye in a frame yawed 90 degrees right: a target to the east is dead ahead, one
    // above the eye is 90 degrees up.
    int32_t yawed[9];
    get_transformation_matrix(0x40000000u, 0, 0, yawed);
    vec3d east = {5000, 0, 0}, above = {0, 0, 900};
    get_heading_and_pitch_to_vec3d_wrt_model(0, 0, 0, yawed, &east, &h, &p);
    EXPECT_NEAR(degrees(h), 0.0, 0.1);
    EXPECT_NEAR(degrees(p), 0.0, 0.1);
    get_heading_and_pitch_to_vec3d_wrt_model(0, 0, 100, yawed, &above, &h, &p);
    EXPECT_EQ(p, 0x40000000u);
}

// Under a generator fault the lights flicker while the failure is under 10 s old, and again after
// 600 s of total shutdown; outside these a flicker ends with the lights on.
TEST_F(vcockpit, the_instrument_lights_flicker_inside_the_fault_s_windows)
{
    auto flicker = [&](int32_t frames_run) {
        int32_t changes = 0, last = instrument_lights_status;
        for (int32_t i = 0; i < frames_run; i++) {
            process_virtual_cockpit();
            changes += instrument_lights_status != last;
            last = instrument_lights_status;
        }
        return changes;
    };
    toggle_instrument_lights();
    ASSERT_EQ(get_instrument_lights_status(), 1);
    EXPECT_EQ(flicker(20), 0) << "no fault";
    set_skarn_fault_bit(fault_electrical, 1);
    game_clock_time = 300000;
    electrical_failure_start_time = game_clock_time - 1999;
    total_shutdown_start_time = game_clock_time - 10;
    EXPECT_GT(flicker(30), 4) << "a new failure";
    electrical_failure_start_time = game_clock_time - 2000;
    EXPECT_EQ(flicker(1) <= 1, true);
    EXPECT_EQ(get_instrument_lights_status(), 1) << "the flicker ends with the lights on";
    EXPECT_EQ(flicker(20), 0) << "between the windows";
    total_shutdown_start_time = game_clock_time - 120001;
    EXPECT_GT(flicker(30), 4) << "a long shutdown";
    total_shutdown_start_time = game_clock_time - 120000;
    flicker(1);
    EXPECT_EQ(get_instrument_lights_status(), 1);
    // With the lights off and no flicker under way, the fault leaves them off.
    toggle_instrument_lights();
    total_shutdown_start_time = game_clock_time - 120001;
    EXPECT_EQ(flicker(10), 0);
    EXPECT_EQ(get_instrument_lights_status(), 0);
}

// The front view's cockpit keys, at the codes of the key table.
TEST_F(vcockpit, the_cockpit_keys_are_bound_and_f3_hides_the_picture)
{
    push_keyboard();
    register_cockpit_keys();
    struct { int32_t code; key_handler handler; } keys[] = {
        {6, toggle_panoramic_cockpit_look_forward}, {2, cockpit_snap_left}, {5, cockpit_snap_right},
        {3, cockpit_snap_up}, {4, cockpit_snap_down}, {61, toggle_cockpit_visibility},
        {8253, nullptr}, {62, toggle_target_track_mode}, {8254, select_next_padlock_target},
    };
    for (auto k : keys) {
        key_map_entry* e = get_keymap_for_this_key_call(k.code);
        ASSERT_NE(e, nullptr) << k.code;
        if (k.handler) {
            EXPECT_EQ(e->handler, k.handler) << k.code;
        }
    }
    pop_keyboard();
    view_mode = 5;
    toggle_cockpit_visibility(0);
    EXPECT_EQ(view_mode, 0);
    EXPECT_EQ(cockpit_visible, 0);
    set_pilot_front_view_mode(0);
    EXPECT_EQ(cockpit_visible, 1);
}

// The fifteen bezel pieces drawn back over the panorama at their places, blue left out, and a
// piece past the screen's edge cut off there.
TEST_F(vcockpit, the_bezels_are_drawn_back_at_their_places)
{
    uint8_t pixels[2 * 2 * 3] = {200, 0, 0, 0, 0, 255, 200, 0, 0, 200, 0, 0};   // blue at the top right
    for (int32_t i = first_bezel_image; i < cockpit_image_count; i++)
        graphics_header[i] = {2, 2, pixels};
    int32_t* corners[][2] = {
        {&COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_X, &COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_Y},
        {&COCKPIT_RIGHT_MFD_BOTTOM_RIGHT_BEZEL_X, &COCKPIT_RIGHT_MFD_BOTTOM_RIGHT_BEZEL_Y},
        {&COCKPIT_MPCD_TOP_RIGHT_BEZEL_X, &COCKPIT_MPCD_TOP_RIGHT_BEZEL_Y},
        {&COCKPIT_ART_HORIZON_BEZEL_X, &COCKPIT_ART_HORIZON_BEZEL_Y},
        {&COCKPIT_RWR_POS_X, &COCKPIT_RWR_POS_Y},
        {&COCKPIT_COMPASS_POS_X, &COCKPIT_COMPASS_POS_Y},
    };
    for (int32_t i = 0; i < 6; i++) {
        *corners[i][0] = 100 + 10 * i;
        *corners[i][1] = 50;
    }
    COCKPIT_COMPASS_POS_X = cockpit_bitmap_w - 1;   // half past the right edge
    screen_record* previous = get_active_screen();
    enable_pilots_screen_for_drawing();
    clear_screen(0x0001);
    draw_cockpit_display_bezels();
    screen_record* p = pilots_panoramic_cockpit;
    int32_t row = p->width + p->modulo;
    uint16_t red = p->pixels[50 * row + 100];
    EXPECT_NE(red, 0x0001);
    for (int32_t i = 0; i < 5; i++) {
        int32_t x = 100 + 10 * i;
        EXPECT_EQ(p->pixels[50 * row + x], red) << i;
        EXPECT_EQ(p->pixels[50 * row + x + 1], 0x0001) << "blue is left out, " << i;
        EXPECT_EQ(p->pixels[51 * row + x + 1], red) << i;
    }
    EXPECT_EQ(p->pixels[50 * row + cockpit_bitmap_w - 1], red);
    EXPECT_EQ(p->pixels[51 * row], 0x0001) << "nothing wrapped onto the next row";
    set_active_screen(previous);
}

// The pilot's chatter while tracking: one frame in about 34 rolls for a clock call, which only the
// current target gets; else one in about 70 a random row-49 remark.
TEST_F(vcockpit, the_dogfight_chatter_rolls_for_its_calls)
{
    // Seeds whose first roll passes 970, and whose first fails it while the second passes 985.
    auto seed_where = [](auto rolls) {
        for (uint32_t seed = 1;; seed++) {
            skarn::srand(seed);
            int32_t first = skarn::rand() % 1000, second = skarn::rand() % 1000;
            if (rolls(first, second))
                return seed;
        }
    };
    uint32_t clock_call = seed_where([](int32_t a, int32_t) { return a > 970; });
    uint32_t remark = seed_where([](int32_t a, int32_t b) { return a <= 970 && b > 985; });
    object_3d_instance other{};
    current_target.object = nullptr;
    last_pilot_sample = -1;
    int32_t remarks = random_pilot_samples_played;
    skarn::srand(clock_call);
    play_random_pilot_dogfight_sound(&other);
    EXPECT_EQ(last_pilot_sample, -1) << "no clock call for an object that is not the target";
    EXPECT_EQ(random_pilot_samples_played, remarks);
    skarn::srand(remark);
    play_random_pilot_dogfight_sound(&other);
    EXPECT_EQ(random_pilot_samples_played, remarks + 1);
    EXPECT_EQ(last_random_pilot_row, 49);
}
