// tests/source/avionics/hotas/hotas_test.cpp
#include "source/avionics/hotas/hotas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/gforce.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/switches.h"
#include "source/avionics/ufc/ufc.h"
#include "source/avionics/viewmode.h"
#include "tests/support/raster_screen.h"

using namespace skarn;

namespace {

// Scan codes as the cursor reads them.
enum : int32_t { key_ins = 82, key_del = 83, key_o = 24, key_p = 25, key_i = 23, key_k = 37 };

// The four displays a flight registers, 640 x 480.
struct hotas : ::testing::Test {
    // The displays are registered as id, left, top, width and height. Clearing the list first
    // makes display 0 the current one, and each cursor starts in the middle of its display, at 70,
    // 70 on a 140 pixel square.
    void SetUp() override
    {
        cockpit_multiplier = 1.0f;
        game_clock_time = 1000;
        hotas_mouse_control = hotas_mouse_pressing_button = 0;
        hotas_button = 0;
        view_mode = 0;
        night_vision = 0;
        clear_hotas_displays();
        add_hotas_display(0, 367, 392, 140, 140);
        add_hotas_display(1, 771, 392, 140, 140);
        add_hotas_display(2, 550, 347, 180, 141);
        add_hotas_display(3, 552, 582, 176, 175);
    }
    void TearDown() override
    {
        // Key state is global, so every key a test may have pressed is released here, modifiers
        // included; a modifier left down would block the cursor keys in the next test.
        for (int32_t k : {int32_t{key_ins}, int32_t{key_del}, int32_t{key_o}, int32_t{key_p}, int32_t{key_i}, int32_t{key_k}, 29, 42, 54, 56})
            hold(k, false);
        night_vision = 0;
    }
    // A release is the same scan code with the top bit set, so key 24 goes down as 0x18 and up as
    // 0x98.
    static void hold(int32_t scan, bool down) { windows_key_int(down ? scan : scan | 0x80); }
    // One frame with the key held.
    static void frame_with(int32_t scan)
    {
        hold(scan, true);
        scan_hotas_controls();
        hold(scan, false);
    }
    // Returns the table entry itself, so writing to it moves the real cursor. Use it only while a
    // display is registered, and fetch it again after switching displays.
    hotas_display& current() { return hotas_displays[current_hotas_display]; }
};

TEST_F(hotas, home_steps_through_the_displays_and_wraps)
{
    // The starting display is recorded first, so four steps over four displays must end where they
    // began.
    std::vector<int32_t> ids{get_current_hotas_display()};
    for (int32_t i = 0; i < 4; i++) {
        hotas_trigger_next_display();
        ids.push_back(get_current_hotas_display());
    }
    EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2, 3, 0}));
    // Each step also restarts the quiet period of 24000 ticks, after which the cross is drawn
    // differently.
    EXPECT_EQ(hotas_cursor_timeout, game_clock_time + 24000);

    initialise_hotas();
    const key_map_entry* home = get_keymap_for_this_key_call(71);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->handler, &hotas_trigger_next_display) << "Home is bound";
}

TEST_F(hotas, set_to_display_ignores_unknown_ids)
{
    // 3 and 2 are registered and -1 and 7 are not, so an unknown id must leave the display that
    // was current before the call.
    for (int32_t id : {3, -1, 7, 2}) {
        const int32_t before = get_current_hotas_display();
        set_hotas_to_display(id);
        EXPECT_EQ(get_current_hotas_display(), id == -1 || id == 7 ? before : id) << id;
    }
    // With no displays registered the current id is -1; selecting and moving must then do nothing,
    // and the position reads 0.
    clear_hotas_displays();
    EXPECT_EQ(get_current_hotas_display(), -1);
    set_hotas_to_display(0);
    hotas_move_right();
    EXPECT_EQ(get_hotas_x(), 0);
}

// One step is 4 pixels at this scale, so 138 would go to 142 and is held at 140. Both 0 and the
// full width or height are allowed positions.
TEST_F(hotas, moves_are_held_inside_the_display_and_y_counts_from_the_bottom)
{
    hotas_display& d = current();
    EXPECT_EQ(d.cursor_x, 70);
    EXPECT_EQ(d.cursor_y, 70);
    d.cursor_x = 138;
    hotas_move_right();
    EXPECT_EQ(d.cursor_x, 140);
    hotas_move_right();
    EXPECT_EQ(d.cursor_x, 140);
    d.cursor_y = 2;
    hotas_move_down();
    EXPECT_EQ(d.cursor_y, 0);
    d.cursor_x = 1;
    hotas_move_left();
    EXPECT_EQ(d.cursor_x, 0);
    d.cursor_y = 139;
    hotas_move_up();
    EXPECT_EQ(d.cursor_y, 140);
    d.cursor_x = 30;
    d.cursor_y = 40;
    // Screen positions add the display's corner, and y is turned over because the cursor counts
    // upward: 392 + 140 - 40 = 492.
    EXPECT_EQ(get_hotas_x(), 367 + 30);
    EXPECT_EQ(get_hotas_y(), 392 + 140 - 40);
    EXPECT_EQ(get_hotas_x_in_display(), 30);
    EXPECT_EQ(get_hotas_y_in_display(), 40);
}

TEST_F(hotas, the_step_scales_with_the_cockpit)
{
    // The step is 4 pixels times the multiplier as a whole number: 1.6 gives 6.4 and moves 6, 1.8
    // gives 7.2 and moves 7.
    struct { float m; int32_t step; } cases[] = {{1.0f, 4}, {1.25f, 5}, {1.6f, 6}, {1.8f, 7}, {2.0f, 8}};
    for (auto c : cases) {
        cockpit_multiplier = c.m;
        current().cursor_x = 70;
        frame_with(key_p);
        EXPECT_EQ(current().cursor_x, 70 + c.step) << c.m;
    }
}

TEST_F(hotas, keys_move_and_press_unless_a_modifier_is_held)
{
    struct { int32_t key; int32_t dx, dy, button; } cases[] = {
        {key_o, -4, 0, 0}, {key_p, 4, 0, 0}, {key_i, 0, 4, 0}, {key_k, 0, -4, 0}, {key_ins, 0, 0, 1}, {key_del, 0, 0, 2},
    };
    for (auto c : cases) {
        // 29 is Ctrl, 42 and 54 are the two Shift keys and 56 is Alt; 0 stands for no modifier.
        // The modifier goes down before the key, so the scan sees both together.
        for (int32_t modifier : {0, 29, 42, 54, 56}) {
            // The cursor keeps its place between scans, so it is put back to the middle before
            // each combination.
            current().cursor_x = current().cursor_y = 70;
            if (modifier)
                hold(modifier, true);
            hold(c.key, true);
            scan_hotas_controls();
            hold(c.key, false);
            if (modifier)
                hold(modifier, false);
            const bool blocked = modifier != 0;
            EXPECT_EQ(current().cursor_x, 70 + (blocked ? 0 : c.dx)) << c.key << " " << modifier;
            EXPECT_EQ(current().cursor_y, 70 + (blocked ? 0 : c.dy)) << c.key << " " << modifier;
            EXPECT_EQ(get_hotas_b(), blocked ? 0 : c.button) << c.key << " " << modifier;
        }
    }
    scan_hotas_controls();
    EXPECT_EQ(get_hotas_b(), 0) << "released keys clear the button";
}

TEST_F(hotas, the_mouse_moves_the_cursor_only_under_mouse_control)
{
    // Mouse control is off here, so the report has to be ignored altogether.
    hotas_move_by_mouse(10, 10, 2);
    EXPECT_EQ(current().cursor_x, 70);
    enable_hotas_mouse_control();
    hotas_move_by_mouse(10, 10, 2);
    EXPECT_EQ(current().cursor_x, 80);
    EXPECT_EQ(current().cursor_y, 60) << "the pointer's y runs down";
    EXPECT_EQ(get_hotas_b(), 2);
    scan_hotas_controls();
    EXPECT_EQ(get_hotas_b(), 2) << "a mouse press outlasts the key scan";
    // The large move checks the limits on both axes, and its button value of 0 ends the press, so
    // the scan that follows can clear the button.
    hotas_move_by_mouse(1000, -1000, 0);
    EXPECT_EQ(current().cursor_x, 140);
    EXPECT_EQ(current().cursor_y, 140);
    scan_hotas_controls();
    EXPECT_EQ(get_hotas_b(), 0);
    disable_hotas_mouse_control();
    EXPECT_EQ(is_hotas_under_mouse_control(), 0);
}

// The cross's colour on a display, drawn into a screen of the display's size.
static uint16_t cross_colour(int32_t id)
{
    // A new black screen for each call keeps the previous cross out of the reading. It must hold
    // the farthest edges of the displays, 911 across and 757 down.
    test_support::raster_screen screen{1000, 800};
    set_hotas_to_display(id);
    draw_hotas_display(id);
    const hotas_display& d = hotas_displays[current_hotas_display];
    return screen.at(d.x + d.cursor_x, d.y + d.height - d.cursor_y);
}

TEST_F(hotas, brightness_follows_the_display_power_until_the_cursor_goes_quiet)
{
    create_conv_table();
    // Displays 0 and 1 brighten as the setting rises, while display 3 runs the other way, with 0
    // brightest and 2 dark. Display 2 is checked at 0 only, where it is at full strength.
    struct { int32_t id; int32_t power; int32_t intensity; } cases[] = {
        {0, 0, 0}, {0, 1, 76}, {0, 2, 255}, {1, 1, 76}, {1, 2, 255}, {3, 0, 255}, {3, 1, 76}, {3, 2, 0}, {2, 0, 255},
    };
    for (auto c : cases) {
        left_mfd_display_mode = right_mfd_display_mode = MPCD_DNO_Position = c.power;
        // The timeout restarts from the current clock, so the first two colours are read while the
        // cursor still counts as active.
        reset_hotas_cursor_timeout();
        if (c.intensity > 0)
            EXPECT_EQ(cross_colour(c.id), GetRGBColour(c.intensity, 0, 0)) << c.id << " " << c.power;
        else
            EXPECT_EQ(cross_colour(c.id), 0) << c.id << " " << c.power << ": black on black";
        night_vision = 1;
        // With the goggles on, red and blue are full and the display's brightness moves to the
        // green part.
        EXPECT_EQ(cross_colour(c.id), GetRGBColour(255, c.intensity, 255)) << "goggles " << c.id;
        night_vision = 0;
        // Once the timeout has run out the cross is full red whatever the setting. The clock is
        // set back afterwards so that the next case starts from the same time.
        game_clock_time += 24000;
        EXPECT_EQ(cross_colour(c.id), GetRGBColour(255, 0, 0)) << "quiet " << c.id << " " << c.power;
        game_clock_time -= 24000;
    }
    // These settings give full brightness on displays 0, 1 and 3, so later tests do not inherit a
    // dark one.
    left_mfd_display_mode = right_mfd_display_mode = 2;
    MPCD_DNO_Position = 0;
}

TEST_F(hotas, the_cross_is_eleven_pixels_each_way_and_only_on_its_display)
{
    create_conv_table();
    test_support::raster_screen screen{1000, 800};
    // The cursor is on display 2, so drawing display 0 must leave the screen untouched.
    set_hotas_to_display(2);
    draw_hotas_display(0);
    EXPECT_TRUE(screen.changed().empty());
    draw_hotas_display(2);
    const auto lit = screen.changed();
    // Two arms of 11 pixels share the centre one: 11 + 11 - 1 = 21.
    EXPECT_EQ(lit.size(), 21u);
    // The arms cross at the cursor, within the pixel the window's mapping rounds to.
    std::vector<int32_t> row, column;
    for (auto [x, y] : lit) {
        row.push_back(y);
        column.push_back(x);
    }
    std::sort(row.begin(), row.end());
    std::sort(column.begin(), column.end());
    // The median finds the centre. Of the 21 sorted y values, 5 lie above the horizontal arm, 11
    // on it and 5 below, so index 10 falls on the arm; the x values work the same way.
    const int32_t cy = row[10], cx = column[10];
    EXPECT_NEAR(cx, get_hotas_x(), 1);
    EXPECT_NEAR(cy, get_hotas_y(), 1);
    for (auto [x, y] : lit)
        EXPECT_TRUE((y == cy && x >= cx - 5 && x <= cx + 5) || (x == cx && y >= cy - 5 && y <= cy + 5)) << x << "," << y;
    // A cursor at the display's corner is clipped to the display.
    screen.fill(0);
    current().cursor_x = 0;
    current().cursor_y = 0;
    draw_hotas_display(2);
    for (auto [x, y] : screen.changed())
        EXPECT_TRUE(x >= 550 && y <= 347 + 141) << x << "," << y;
}

TEST_F(hotas, a_picture_of_the_cursor_on_the_up_front_control)
{
    create_conv_table();
    test_support::raster_screen screen{180, 141};
    // The fixture's display 2 sits at 550, 347, outside this small screen, so the list is emptied
    // before the up-front control is set up at the screen's corner.
    clear_hotas_displays();
    moveable_displays[4] = {0, 0, 180, 141, 1};
    set_up_resolution_ufc(0);
    initialise_ufc();
    set_hotas_to_display(2);
    current().cursor_x = 120;
    current().cursor_y = 141 - 42;
    // The cross comes from draw_ufc itself, with no separate call to draw_hotas_display.
    draw_ufc();
    EXPECT_FALSE(screen.save_png("hotas_cursor_on_ufc").empty());
    // The cursor is at 141 - 99 = 42 from the top; row 41 is still on the vertical arm, which
    // reaches 5 pixels each way.
    EXPECT_EQ(screen.at(120, 41), GetRGBColour(255, 0, 0));
}

} // namespace
