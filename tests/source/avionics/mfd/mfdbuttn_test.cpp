// tests/source/avionics/mfd/mfdbuttn_test.cpp
// The push buttons' rectangles by resolution, the labels, and the presses of the pointer, the
// floating DDIs and the letter keys.
#include "source/avionics/mfd/mfdbuttn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/font.h"
#include "library/system/keyboard.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/vcmouse.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/gameloop.h"
#include "tests/support/display_setup.h"
#include "tests/support/raster_screen.h"

using namespace skarn;

namespace {

// Drives the button code through three key sets, one per display, whose handlers only append to
// the two vectors here, so a test compares recorded ids and coordinates with expected ones.
// start() resets the shared globals, rebuilds the tables and refills the sets; draw_sets() then
// makes the sets live for the current frame, and pointer() plays one frame of mouse input. Tests
// that press anything draw first, because letters reach only sets drawn on this frame or the one
// before.
std::vector<int32_t> pressed;
std::vector<std::vector<int32_t>> drags;
void note_press(mfd_key* key) { pressed.push_back(key->id); }
void note_drag(int32_t x, int32_t y, int32_t buttons) { drags.push_back({x, y, buttons}); }

struct mfd_buttons_at : testing::Test {
    mfd_key keys[mfd_buttons] = {};
    mfd_key_set left = {}, right = {}, mpcd = {};

    void SetUp() override { start(0); }
    void TearDown() override
    {
        set_cockpit_mode(0);
        // Dropped together with the mode, so that the next start builds its tables afresh instead
        // of keeping those of the last resolution tested.
        mfd_button_tables_built = false;
        ingame_mouse_x = ingame_mouse_y = ingame_mouse_b = 0;
        view_mode = 0;
        cockpit_visible = 1;
        show_mfds_on_outside_view = 0;
    }
    void start(int32_t mode)
    {
        set_cockpit_mode(mode);
        // Must be cleared after the mode is chosen and before the initialise call below; with the
        // flag still set, that call counts as a second flight and leaves the tables as they are.
        mfd_button_tables_built = false;
        default_avionics_display_positions();
        initialise_mfd_button_system();
        generate_extern_mfd_resoltion_variables();
        pressed.clear();
        drags.clear();
        // Whether a set is live depends on the distance between this counter and the frame it was
        // drawn on, so each test starts from a fixed number.
        frame = 10;
        virtual_offset_x = virtual_offset_y = 0;
        view_mode = 0;
        cockpit_visible = 1;
        // Id and button number are the same here, so an id found in the pressed vector reads
        // directly as the button that was hit.
        for (int32_t b = 0; b < mfd_buttons; b++)
            keys[b] = {b, b, 0, 0, "K", 0, note_press, 0};
        // All three sets point at the same keys. A recorded id therefore tells which button was
        // pressed but not on which display, and a change to a key shows in every set.
        for (mfd_key_set* set : {&left, &right, &mpcd}) {
            clear_mfd_button_set(set);
            for (mfd_key& k : keys)
                place_key_on_mfd(set, &k);
        }
    }
    // The three sets drawn this frame (into a scratch screen).
    void draw_sets()
    {
        // The page needs somewhere to draw, but the pixels are thrown away on return; what the
        // callers want is that the sets count as drawn.
        test_support::raster_screen s(140, 140);
        set_text_font(&rgb_3x5);
        draw_mfd_display(0, &left);
        draw_mfd_display(1, &right);
        draw_mfd_display(2, &mpcd);
    }
    // One frame of the pointer at cockpit (x, y) with the left button down or up.
    static void pointer(int32_t x, int32_t y, int32_t button)
    {
        // The scan takes its input from these globals and remembers the press between calls. A
        // click therefore takes two calls, one with button 1 and one with 0.
        ingame_mouse_x = x;
        ingame_mouse_y = y;
        ingame_mouse_b = button;
        scan_for_mouse_selected_mfd_button();
    }
};

// Compares edge by edge, so that a failure names the edge that moved as well as the rectangle.
void expect_rect(const mfd_rect& r, mfd_rect want, const char* what)
{
    EXPECT_EQ(r.x1, want.x1) << what;
    EXPECT_EQ(r.y1, want.y1) << what;
    EXPECT_EQ(r.x2, want.x2) << what;
    EXPECT_EQ(r.y2, want.y2) << what;
}

// Leaves out the vertical flag that a button's rectangle carries, so both kinds of rectangle go
// through the same check.
mfd_rect rect_of(const mfd_button_rect& b) { return {b.x1, b.y1, b.x2, b.y2}; }

} // namespace

TEST_F(mfd_buttons_at, each_resolution_grows_its_table_and_scales_only_what_it_holds_in_640_units)
{
    expect_rect(rect_of(mfd_display_data[0].buttons[0]), {60, 371, 82, 393}, "640 left button 0");
    expect_rect(mfd_display_data[0].outer, {26, 371, 209, 554}, "640 left outer");
    expect_rect(rect_of(mfd_display_data[2].buttons[16]), {209, 627, 232, 640}, "640 MPCD button 16");
    EXPECT_EQ(mfd_display_data[0].buttons[5].vertical, 1);
    EXPECT_EQ(mfd_display_data[0].buttons[12].vertical, 0);
    expect_rect(out_side_mfd_button_positions[0][0], {22, 9, 44, 21}, "floating left button 0");
    expect_rect(out_side_mfd_button_positions[1][0], {503, 9, 525, 21}, "floating right button 0");
    // The floating displays mirror each other: the left starts 10 in from its edge, and the right
    // ends at 490 + 140 = 630, 10 short of 640.
    EXPECT_EQ(left_mfd.x, 10);
    EXPECT_EQ(left_mfd.y, 330);
    EXPECT_EQ(left_mfd.width, 140);
    EXPECT_EQ(right_mfd.x, 490);
    EXPECT_EQ(right_mfd.height, 140);
    // A second flight grows nothing twice.
    initialise_mfd_button_system();
    expect_rect(rect_of(mfd_display_data[0].buttons[0]), {60, 371, 82, 393}, "640 second flight");
    expect_rect(rect_of(mfd_hotas_display_data[0].buttons[0]), {12, -4, 34, 15}, "HOTAS button 0");
    // The outer rectangle lies 30 beyond the screen on each side: 367 - 30 = 337 and 508 + 30 =
    // 538.
    expect_rect(mfd_hotas_display_data[0].screen, {367, 392, 508, 533}, "HOTAS screen");
    expect_rect(mfd_hotas_display_data[0].outer, {337, 362, 538, 563}, "HOTAS outer");
    start(1);
    // The outer rectangle is the 640 one times 1.25, rounded: 26 becomes 32.5 and then 33, 209
    // becomes 261. Button 0 is not scaled that way, as 60 would give 75 and the table holds 77.
    expect_rect(mfd_display_data[0].outer, {33, 464, 261, 693}, "800 left outer");
    expect_rect(rect_of(mfd_display_data[0].buttons[0]), {77, 465, 105, 493}, "800 left button 0");
    expect_rect(rect_of(mfd_display_data[1].buttons[10]), {582, 666, 628, 694}, "800 right button 10");
}

TEST_F(mfd_buttons_at, a_release_on_the_pressed_button_runs_its_handler_and_a_slide_off_runs_none)
{
    draw_sets();
    // Left DDI button 0, {60, 371, 82, 393}.
    pointer(70, 380, 1);
    // Still held and still inside the rectangle, so no handler has run yet; only the release may
    // run it.
    pointer(70, 381, 1);
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(mfd_pointer_shape, 1);
    pointer(70, 381, 0);
    EXPECT_EQ(pressed, std::vector<int32_t>{0});
    // Press, slide onto button 1, release: nothing.
    pressed.clear();
    pointer(70, 380, 1);
    // x = 96 is past button 0's right edge at 82. The press belongs to the button it began on, so
    // neither that one nor its neighbour fires on release.
    pointer(96, 380, 1);
    pointer(96, 380, 0);
    EXPECT_TRUE(pressed.empty());
    // A key without a handler is never pressed.
    keys[0].handler = nullptr;
    pointer(70, 380, 1);
    pointer(70, 380, 0);
    EXPECT_TRUE(pressed.empty());
}

TEST_F(mfd_buttons_at, a_drag_leaving_the_left_screen_ends_with_one_call_and_the_right_page_hears_nothing)
{
    // Both pages record into the same vector, so a call made by the right page would show up as an
    // extra entry.
    add_mouse_handler_to_mfd(&left, note_drag);
    add_mouse_handler_to_mfd(&right, note_drag);
    draw_sets();
    const mfd_rect ls = mfd_display_data[0].screen, rs = mfd_display_data[1].screen;
    pointer(ls.x1 + 10, ls.y1 + 20, 1);
    pointer(ls.x1 + 12, ls.y1 + 20, 1);
    pointer(rs.x1 + 10, rs.y1 + 10, 1);
    pointer(rs.x1 + 12, rs.y1 + 10, 1);
    pointer(rs.x1 + 12, rs.y1 + 10, 0);
    // Five pointer frames give three calls. The third comes on the first frame off the left
    // screen, with buttons 0 although the mouse is still down, and its position is still measured
    // from the left screen's corner.
    const std::vector<std::vector<int32_t>> want = {{10, 20, 1}, {12, 20, 1}, {rs.x1 + 10 - ls.x1, rs.y1 + 10 - ls.y1, 0}};
    EXPECT_EQ(drags, want);
}

TEST_F(mfd_buttons_at, letters_press_clockwise_only_on_live_sets_with_the_modifiers_of_their_display)
{
    constexpr int32_t a = 0x1E, k = 0x25, t = 0x14;
    // Never drawn: nothing.
    emulate_mouse_click_on_mfd_buttons(KEY_CTRL | KEY_SHIFT | k);
    EXPECT_TRUE(pressed.empty());
    draw_sets();
    struct {
        // Letters run clockwise while button numbers do not along the bottom and up the left side.
        // K is letter 10 counting from 0 and lands on button 14; T is letter 19 and lands on 15.
        int32_t code, id;
    } cases[] = {{KEY_CTRL | KEY_SHIFT | k, 14}, {KEY_CTRL | KEY_SHIFT | t, 15}, {KEY_ALT | KEY_CTRL | a, 0},
                 {KEY_ALT | KEY_SHIFT | a, 0}};
    for (auto c : cases) {
        pressed.clear();
        emulate_mouse_click_on_mfd_buttons(c.code);
        EXPECT_EQ(pressed, std::vector<int32_t>{c.id}) << std::hex << c.code;
    }
    pressed.clear();
    // One modifier alone selects no display, and a code that is not a letter selects no button.
    emulate_mouse_click_on_mfd_buttons(KEY_SHIFT | k);
    emulate_mouse_click_on_mfd_buttons(KEY_CTRL | KEY_SHIFT | 0x39);
    EXPECT_TRUE(pressed.empty());
    // A page not drawn on the last frame (switched off, failed, another view) takes no letters.
    frame += 2;
    emulate_mouse_click_on_mfd_buttons(KEY_CTRL | KEY_SHIFT | k);
    EXPECT_TRUE(pressed.empty());
    // Drawn on frame 10, the sets are dead on 12 but live on 11, so a lag of one frame is allowed.
    frame -= 1;
    emulate_mouse_click_on_mfd_buttons(KEY_CTRL | KEY_SHIFT | k);
    EXPECT_EQ(pressed, std::vector<int32_t>{14});
}

TEST_F(mfd_buttons_at, the_floating_ddis_take_presses_over_the_outside_view)
{
    draw_sets();
    // With the cockpit hidden and the floating displays shown, the pointer is tested against the
    // floating rectangles instead of the cockpit ones.
    cockpit_visible = 0;
    show_mfds_on_outside_view = 1;
    // Left floating button 0 at {22, 9 + 320, 44, 21 + 320}.
    pointer(30, 335, 1);
    pointer(30, 335, 0);
    EXPECT_EQ(pressed, std::vector<int32_t>{0});
    mfd_key_set* set = live_mfd_key_set(1);
    ASSERT_NE(set, nullptr);
    add_mouse_handler_to_mfd(set, note_drag);
    // The offsets are from the floating right display's corner, so the handler must receive
    // exactly 20 and 30.
    pointer(cock_490 + 20, cock_330 + 30, 1);
    pointer(cock_490 + 20, cock_330 + 30, 0);
    const std::vector<std::vector<int32_t>> want = {{20, 30, 1}, {20, 30, 0}};
    EXPECT_EQ(drags, want);
}

TEST_F(mfd_buttons_at, labels_draw_text_boxes_and_arrows_and_are_cut_at_eleven_characters)
{
    create_conv_table();
    test_support::raster_screen s(140, 140);
    set_2d_viewport_and_window(0, 0, 140, 140, -mfd_window, -mfd_window, mfd_window, mfd_window);
    set_text_font(&rgb_3x5);
    const uint16_t ink = GetRGBColour(255, 255, 0);
    set_text_colour(ink);
    mfd_key text = {1, 0, -12 << 16, 15 << 16, "RWS", 1, note_press, 0};
    // The @ marks a symbol instead of text: @U is an arrow, while the unknown @X must leave its
    // place blank.
    mfd_key arrow = {2, 5, 14 << 16, 10 << 16, "@U", 0, note_press, 0};
    mfd_key nothing = {3, 6, 14 << 16, 0, "@X", 0, note_press, 0};
    mfd_key_set set = {};
    place_key_on_mfd(&set, &text);
    place_key_on_mfd(&set, &arrow);
    place_key_on_mfd(&set, &nothing);
    draw_mfd_display(0, &set);
    EXPECT_EQ(set.display, 0);
    EXPECT_EQ(live_mfd_key_set(0), &set);
    int32_t left_half = 0, right_upper = 0, right_middle = 0;
    for (auto [x, y] : s.changed())
        if (s.at(x, y) == ink) {
            // The window is centred on pixel 70 with y upwards, so the text at x -12 falls in the
            // left half, the arrow at y 10 in the upper right, and @X at y 0 around row 70.
            left_half += x < 70;
            right_upper += x >= 120 && y < 60;
            right_middle += x >= 120 && y >= 65 && y <= 75;
        }
    EXPECT_GT(left_half, 20);       // the text and its box
    EXPECT_GT(right_upper, 5);      // the arrow
    EXPECT_EQ(right_middle, 0);     // "@X" draws nothing
    mfd_key k = {};
    set_mfd_key_label(&k, "ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(k.label, "ABCDEFGHIJK");
    EXPECT_FALSE(s.save_png("mfd_labels").empty());
}
