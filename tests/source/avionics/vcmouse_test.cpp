// tests/source/avionics/vcmouse_test.cpp
// The in-game pointer and the cockpit's mouse areas: the queue of moves from the window thread,
// press, hold and release, the handlers' controls, the shapes, the edges, the virtual cockpit's
// head, the time-out and the pointer pictures.
#include "source/avionics/vcmouse.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <string>
#include <thread>

#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/mouse.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "platform/files.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cameras.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/switches.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/gameloop.h"
#include "source/sound/gamefx.h"
#include "source/weapons/fire.h"
#include "source/weapons/weapons.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"
#include "tools/datagen/bmp_writer.h"
#include "tools/datagen/cockpit.h"

using namespace skarn;

namespace {

// Drives the in-game pointer as the window thread and the game loop do: relative moves and button
// states are posted to a queue, update_ingame_mouse takes them into the pointer's position and
// buttons, and check_vcmouse finds the cockpit area under the pointer and runs its handler. That
// order matters, since the update also puts the arrow shape back for the scan to replace.
// Depending on the view, the same moves scroll the panorama, turn the head or turn the onboard
// camera. The pointer, the switches and the area table are globals, so the fixture sets up its own
// starting state before each test.
struct ingame_mouse : testing::Test {
    void SetUp() override
    {
        set_cockpit_mode(0);
        generate_mouse_positions();
        view_mode = 0;
        game_loop_really_active = 0;
        virtual_offset_x = 0;
        virtual_offset_y = 81;
        reset_ingame_mouse();
        frame();
        clear_call_log();
    }
    void TearDown() override
    {
        game_loop_really_active = 0;
        view_mode = 0;
    }

    // A frame as the game runs it: the queue at the top, then the area scan.
    static void frame()
    {
        update_ingame_mouse();
        check_vcmouse();
    }
    // The pointer moved (through the queue) to the panorama point, the window scrolled to put
    // it at the screen's centre.
    static void point_at(int32_t px, int32_t py, int32_t buttons = 0)
    {
        // A panorama point is the window offset plus the pointer, with half a screen more across.
        // At 640 x 480, point (330, 500) gives offsets -310 and 260 with the pointer at (320,
        // 240).
        virtual_offset_x = px - cockpit_screen_w;
        virtual_offset_y = py - cockpit_screen_h / 2;
        int32_t x = cockpit_screen_w / 2, y = cockpit_screen_h / 2;
        // The queue takes relative counts, so the distance from the present position is posted.
        // The buttons go with it: a drag must pass the held button again, as the default of 0
        // releases it.
        post_ingame_mouse_move(x - ingame_mouse_x, y - ingame_mouse_y, buttons);
        frame();
    }
    // Pressed and released over the point with the buttons, a frame each.
    static void click(int32_t px, int32_t py, int32_t buttons = 1)
    {
        point_at(px, py);
        // The pointer first rests on the point with no button down, so the press that follows
        // begins on this area and not on the one clicked before.
        post_ingame_mouse_move(0, 0, buttons);
        frame();
        post_ingame_mouse_move(0, 0, 0);
        frame();
    }
    // The middle of an area at 640 x 480.
    static void click_area(int32_t n, int32_t buttons = 1)
    {
        const vc_control& c = vc_controls[n];
        click((c.x0 + c.x1) / 2, (c.y0 + c.y1) / 2, buttons);
    }
};

} // namespace

TEST_F(ingame_mouse, a_press_slid_onto_another_area_and_released_there_runs_neither)
{
    armed = 0;
    // The mode to go back to is set as well, because a second press of AIR returns to it.
    last_master_mode = 1;
    set_master_mode(1);
    // Pressed on master arm (area 31), released on master mode AIR (area 29).
    point_at(330, 500);
    post_ingame_mouse_move(0, 0, 1);
    frame();
    // Passing button 1 keeps it held during the slide, so the release below happens over the other
    // area.
    point_at(325, 465, 1);
    post_ingame_mouse_move(0, 0, 0);
    frame();
    EXPECT_EQ(armed, 0);
    EXPECT_EQ(get_aircraft_master_mode(), 1);
    // A click of its own on each runs it.
    click(330, 500);
    EXPECT_EQ(armed, 1);
    EXPECT_EQ(last_cockpit_sound_effect, 608);
    click(325, 465);
    EXPECT_EQ(get_aircraft_master_mode(), 2);
    click(325, 465);
    EXPECT_EQ(get_aircraft_master_mode(), 1) << "AIR again gives NAV";
}

TEST_F(ingame_mouse, a_press_and_its_release_queued_together_are_scanned_one_after_the_other)
{
    armed = 0;
    point_at(330, 500);
    post_ingame_mouse_move(0, 0, 1);
    post_ingame_mouse_move(0, 0, 0);
    frame();
    EXPECT_EQ(ingame_mouse_b, 1) << "the release waits for the next scan";
    frame();
    EXPECT_EQ(armed, 1);
    // Taken by the drawing's drain after the scan, the press still meets the next frame's scan.
    post_ingame_mouse_move(0, 0, 1);
    post_ingame_mouse_move(0, 0, 0);
    draw_ingame_mouse();
    frame();
    EXPECT_EQ(ingame_mouse_b, 1);
    // The second complete click toggles master arm back from 1 to 0, which shows that neither its
    // press nor its release was lost.
    frame();
    EXPECT_EQ(armed, 0);
    // Without scans (another view) one change a frame goes through.
    post_ingame_mouse_move(0, 0, 2);
    post_ingame_mouse_move(0, 0, 0);
    // Only the update runs here, with no check_vcmouse between, so each call lets one button
    // change through: first the press of button 2, then its release.
    update_ingame_mouse();
    EXPECT_EQ(ingame_mouse_b, 2);
    update_ingame_mouse();
    EXPECT_EQ(ingame_mouse_b, 0);
}

TEST_F(ingame_mouse, the_second_button_held_on_the_left_ddi_brightness_raises_it_a_twentieth_a_frame_to_1)
{
    mfd_left_brightness = 0.5f;
    point_at(358, 540);
    post_ingame_mouse_move(0, 0, 2);
    // The press is posted once and stays in force without further moves. Frame 1 already gives
    // 0.55 and frame 10 reaches 1.0; frames 11 to 14 check that it stays there.
    for (int32_t f = 1; f <= 14; f++) {
        frame();
        EXPECT_NEAR(mfd_left_brightness, std::min(1.0, 0.5 + 0.05 * f), 1e-5) << "frame " << f;
    }
    EXPECT_EQ(ingame_mouse_cursor_type, cursor_turn);
    // Changing from button 2 to button 1 needs no release between them: this one frame takes 1.0
    // down to 0.95.
    post_ingame_mouse_move(0, 0, 1);
    frame();
    EXPECT_NEAR(mfd_left_brightness, 0.95, 1e-5) << "the first button lowers it";
}

TEST_F(ingame_mouse, the_jettison_selector_from_4_with_button_2_gives_0_then_1)
{
    jett_sel_switch_pos = 4;
    click(335, 750, 2);
    EXPECT_EQ(jett_sel_switch_pos, 0);
    EXPECT_EQ(last_cockpit_sound_effect, 606);
    click(335, 750, 2);
    EXPECT_EQ(jett_sel_switch_pos, 1);
    // Positions run from 0 to 4 and wrap both ways. Two clicks of button 1 go from 1 to 0 and then
    // round to 4.
    click(335, 750, 1);
    click(335, 750, 1);
    EXPECT_EQ(jett_sel_switch_pos, 4) << "button 1 wraps down";
    // The push button lies inside the knob's area and comes first.
    jett_push_switch_pos = 0;
    click(315, 770);
    EXPECT_EQ(jett_push_switch_pos, 1);
    EXPECT_EQ(jett_sel_switch_pos, 4);
}

TEST_F(ingame_mouse, a_fire_area_does_nothing_without_its_fire)
{
    struct { int32_t area; void (*light)(int32_t on); } fires[] = {
        {56, [](int32_t on) { skarn_faults.engine_fire[0] = static_cast<int16_t>(on); }},
        {57, [](int32_t on) { skarn_faults.engine_fire[1] = static_cast<int16_t>(on); }},
        {58, [](int32_t on) { set_skarn_fault_bit(fault_apu_fire, on); }},
        {59, [](int32_t on) { skarn_condition = on ? condition_master_caution : 0; }},
    };
    for (auto f : fires) {
        for (int32_t on : {0, 1}) {
            // Faults and condition are cleared on each pass, so a fire lit for one area cannot
            // answer for another.
            skarn_faults = {};
            skarn_condition = 0;
            f.light(on);
            // The counter runs on from earlier clicks, so the difference is compared: one sound
            // with the fire lit, none without.
            int32_t sounds = cockpit_sound_effects_played;
            click_area(f.area);
            EXPECT_EQ(cockpit_sound_effects_played - sounds, on) << "area " << f.area << " fire " << on;
        }
    }
    skarn_faults = {};
    skarn_condition = 0;
}

TEST_F(ingame_mouse, shows_the_push_or_turn_shape_by_the_last_area_under_it)
{
    point_at(330, 500);
    EXPECT_EQ(ingame_mouse_cursor_type, cursor_push);
    point_at(358, 540);
    EXPECT_EQ(ingame_mouse_cursor_type, cursor_turn);
    point_at(100, 100);
    EXPECT_EQ(ingame_mouse_cursor_type, cursor_arrow);
    // A hold area laid over a click area later in the table, and the other way round.
    vc_control hold = vc_controls[0], fuel = vc_controls[32];
    // Entry 0 is given a rectangle over the master arm switch, entry 31. The scan goes through the
    // table in order and the last match sets the shape, so 31 beats 0, and entry 32 below beats
    // 31.
    vc_controls[0] = {hold.id, 317, 482, 339, 514, area_hold, hold.handler};
    point_at(330, 500);
    EXPECT_EQ(ingame_mouse_cursor_type, cursor_push) << "the click area comes later";
    vc_controls[0] = hold;
    vc_controls[32] = {fuel.id, 317, 482, 339, 514, area_hold, fuel.handler};
    point_at(331, 501);
    EXPECT_EQ(ingame_mouse_cursor_type, cursor_turn) << "the hold area comes later";
    // The table is global, so the borrowed entries are put back for the code that follows.
    vc_controls[32] = fuel;
    // The frame's top puts the arrow back for the scans to choose again.
    update_ingame_mouse();
    EXPECT_EQ(ingame_mouse_cursor_type, cursor_arrow);
}

TEST_F(ingame_mouse, stops_at_the_screen_edges_and_the_push_past_them_scrolls)
{
    game_loop_really_active = 1;
    cursor_cockpit_scroll_x = cursor_cockpit_scroll_y = 0;
    // From the centre this move would pass both edges. The pointer stops at them and the excess is
    // dropped; only a move that starts at the edge counts as a push.
    post_ingame_mouse_move(-1000, 5000, 0);
    update_ingame_mouse();
    EXPECT_EQ(ingame_mouse_x, 0);
    EXPECT_EQ(ingame_mouse_y, cockpit_screen_h);
    EXPECT_EQ(cursor_cockpit_scroll_x, 0) << "reaching the edge is no push";
    EXPECT_EQ(cursor_cockpit_scroll_y, 0);
    // Pushed further, twice in the frame: the window scrolls by both.
    post_ingame_mouse_move(-30, 20, 0);
    post_ingame_mouse_move(-5, 1, 0);
    update_ingame_mouse();
    EXPECT_EQ(ingame_mouse_x, 0);
    // Both pushes add up within the one update: -30 and -5 give -35, 20 and 1 give 21. The scroll
    // is kept until process_virtual_cockpit uses it and sets it to zero.
    EXPECT_EQ(cursor_cockpit_scroll_x, -35);
    EXPECT_EQ(cursor_cockpit_scroll_y, 21);
    process_virtual_cockpit();
    EXPECT_EQ(cursor_cockpit_scroll_x, 0) << "taken by the frame's scroll";
    post_ingame_mouse_move(2000, -2000, 0);
    update_ingame_mouse();
    // The far limit is the screen width itself, one past the last pixel column.
    EXPECT_EQ(ingame_mouse_x, cockpit_screen_w);
    EXPECT_EQ(ingame_mouse_y, 0);
    // Outside view 0 the push is no scroll.
    view_mode = 1;
    cursor_cockpit_scroll_x = 0;
    post_ingame_mouse_move(50, 0, 0);
    update_ingame_mouse();
    EXPECT_EQ(cursor_cockpit_scroll_x, 0);
}

TEST_F(ingame_mouse, in_the_virtual_cockpit_it_stays_and_the_head_turns)
{
    game_loop_really_active = 1;
    view_mode = 21;
    // With updating disabled in view 21 the counts go to the head; enabling it below gives them
    // back to the pointer in the same view.
    disable_ingame_mouse_updating();
    const int32_t x = ingame_mouse_x, y = ingame_mouse_y;
    // A quarter of a degree a count: right 7, up 3 (down 3 inverted).
    struct { int32_t invert; int32_t pitch_counts; } cases[] = {{0, 3}, {1, -3}};
    for (auto c : cases) {
        vcockpit_invert_mouse = c.invert;
        // The head goes back to heading 0 and its rest pitch, so each case measures one move
        // alone.
        reset_virtual_cockpit();
        post_ingame_mouse_move(7, -3, 0);
        update_ingame_mouse();
        EXPECT_EQ(ingame_mouse_x, x);
        EXPECT_EQ(ingame_mouse_y, y);
        // 7 counts are 1.75 degrees, and the cast drops the fraction: 20878313.75 becomes
        // 20878313.
        EXPECT_EQ(virtual_head_rotation.heading, static_cast<int32_t>(7 * 11930465.0 / 4)) << c.invert;
        EXPECT_EQ(virtual_head_rotation.pitch, static_cast<int32_t>(head_reset_pitch + c.pitch_counts * 11930465.0 / 4))
            << c.invert;
    }
    vcockpit_invert_mouse = 0;
    enable_ingame_mouse_updating();
    post_ingame_mouse_move(7, -3, 0);
    update_ingame_mouse();
    EXPECT_EQ(ingame_mouse_x, x + 7);
}

TEST_F(ingame_mouse, the_onboard_camera_turns_a_quarter_degree_a_count)
{
    game_loop_really_active = 1;
    view_mode = 4;
    onboard_view_rx = onboard_view_ry = 0;
    // 4 counts right make 1 degree, and 8 counts up, negative in screen terms, make 2 degrees
    // positive.
    post_ingame_mouse_move(4, -8, 0);
    update_ingame_mouse();
    EXPECT_EQ(onboard_view_rx, 11930465u);
    EXPECT_EQ(onboard_view_ry, 2u * 11930465u);
}

TEST_F(ingame_mouse, reset_empties_the_queue_and_centres_the_pointer)
{
    post_ingame_mouse_move(-100, -100, 1);
    post_ingame_mouse_move(-100, -100, 0);
    reset_ingame_mouse();
    // If the reset left the queued moves in place, this update would carry the pointer 100 or 200
    // counts off centre.
    update_ingame_mouse();
    EXPECT_EQ(ingame_mouse_x, cockpit_screen_w / 2);
    EXPECT_EQ(ingame_mouse_y, cockpit_screen_h / 2);
    EXPECT_EQ(ingame_mouse_b, 0);
}

TEST_F(ingame_mouse, a_full_queue_adds_the_moves_into_its_newest_entry)
{
    // Far more moves than the queue holds, none lost.
    for (int32_t i = 0; i < 1000; i++)
        post_ingame_mouse_move(i % 2 ? 1 : -1, 0, 0);
    // The 1000 moves of -1 and 1 cancel out, and this one arrives with the queue already full. The
    // pointer ends 5 right of centre only if the move is added to the newest entry and not
    // dropped.
    post_ingame_mouse_move(5, 0, 0);
    update_ingame_mouse();
    EXPECT_EQ(ingame_mouse_x, cockpit_screen_w / 2 + 5);
}

TEST_F(ingame_mouse, the_flir_and_laser_switches_step_by_key_and_by_area)
{
    Mfd_flir_display page{};
    page.flir = Flir__construct(0, 0);
    global_mfd_flir_display = &page;
    // Position 0 is on, 1 standby and 2 off. Up steps toward 0 and down toward 2; at either end
    // the switch stays where it is, with no call expected.
    struct { int32_t (*key)(int32_t); int32_t from, to; const char* call; } steps[] = {
        {switch_flir_up, 2, 1, "Flir__switch_to_standby"}, {switch_flir_up, 1, 0, "Flir__switch_on"},
        {switch_flir_up, 0, 0, nullptr},                   {switch_flir_down, 0, 1, "Flir__switch_to_standby"},
        {switch_flir_down, 1, 2, "Flir__switch_off"},      {switch_flir_down, 2, 2, nullptr},
    };
    for (auto s : steps) {
        flir_switch_image = s.from;
        clear_call_log();
        cockpit_switches_to_redraw = 0;
        s.key(0);
        EXPECT_EQ(flir_switch_image, s.to) << s.from;
        // Each switch has a bit in the redraw mask, and this one's is bit 39. A step that moves
        // nothing must leave the mask empty.
        EXPECT_EQ(cockpit_switches_to_redraw, s.call ? uint64_t{1} << 39 : 0u) << s.from;
        bool called = false;
        for (int32_t i = 0; i < call_log_count(); i++)
            called = called || (s.call && std::string(call_log_entry(i)) == s.call);
        EXPECT_EQ(called, s.call != nullptr) << s.from;
    }
    // The page is a local object, so the global pointer is cleared before its FLIR is destroyed.
    global_mfd_flir_display = nullptr;
    Flir__destruct(page.flir);
    flir_switch_image = 2;
    switch_flir_up(0);
    EXPECT_EQ(flir_switch_image, 1) << "without a page the switch still moves";
    clear_call_log();
    switch_ldt_up(0);
    EXPECT_EQ(last_cockpit_sound_effect, 608);
    EXPECT_STREQ(call_log_entry(call_log_count() - 1), "set_next_flir_ldt_switch_state");
}

TEST_F(ingame_mouse, is_drawn_at_its_hot_spot_and_hidden_4_s_after_it_last_moved)
{
    test_support::set_up_display();
    create_conv_table();
    register_read_only_path(SKARN_TEST_DATA);
    initialise_ingame_mouse();
    screen_record* screen = create_screen(cockpit_screen_w, cockpit_screen_h);
    set_active_screen(screen);
    // A row in memory is width plus modulo pixels long, so the modulo has to be part of the step
    // from one row to the next.
    auto at = [&](int32_t x, int32_t y) { return screen->pixels[static_cast<size_t>(y) * (screen->width + screen->modulo) + x]; };
    // The clock is set by hand. The pointer's 4 seconds are 400 ticks, so it is still drawn at
    // 1399 and gone at 1400.
    db_16bit.tick_count = 1000;
    point_at(330, 500);     // over master arm: the push shape
    const auto& push = datagen::pointer_pictures[cursor_push];
    draw_ingame_mouse();
    const uint32_t c = push.colour;
    const uint16_t colour = GetRGBColour(static_cast<int32_t>(c >> 16), static_cast<int32_t>(c >> 8 & 0xFF),
                                         static_cast<int32_t>(c & 0xFF));
    EXPECT_EQ(at(ingame_mouse_x, ingame_mouse_y), colour) << "the hot spot on the pointer";
    // This is the picture's top right corner: the pointer less the hot spot gives the top left,
    // and width - 1 goes to the last column.
    EXPECT_EQ(at(ingame_mouse_x - push.hot_x + push.width - 1, ingame_mouse_y - push.hot_y), 0)
        << "the blue around the wedge left out";
    // The pixel is blacked out before each further draw, so the colour found afterwards can only
    // come from that draw.
    screen->pixels[static_cast<size_t>(ingame_mouse_y) * (screen->width + screen->modulo) + ingame_mouse_x] = 0;
    db_16bit.tick_count = 1000 + 399;
    draw_ingame_mouse();
    EXPECT_EQ(at(ingame_mouse_x, ingame_mouse_y), colour) << "just before 4 s";
    screen->pixels[static_cast<size_t>(ingame_mouse_y) * (screen->width + screen->modulo) + ingame_mouse_x] = 0;
    db_16bit.tick_count = 1000 + 400;
    draw_ingame_mouse();
    EXPECT_EQ(at(ingame_mouse_x, ingame_mouse_y), 0) << "hidden at 4 s";
    // At the screen's corner the picture's corner is held on the screen.
    post_ingame_mouse_move(-5000, -5000, 0);
    // No scan follows this update, so the arrow it puts back stays. That is why white is expected
    // below and not the push pointer's colour.
    update_ingame_mouse();
    draw_ingame_mouse();
    EXPECT_EQ(at(0, 0), GetRGBColour(255, 255, 255)) << "the arrow's hot spot";
    // The screen is taken out of use before it is destroyed, so the active screen never points at
    // freed memory.
    set_active_screen(nullptr);
    destroy_screen(screen);
    deinitialise_ingame_mouse();
}

TEST(ingame_mouse_areas, are_scaled_at_every_mode)
{
    for (int32_t mode = 0; mode < cockpit_resolution_rows; mode++) {
        set_cockpit_mode(mode);
        generate_mouse_positions();
        const double m = cockpit_resolutions[mode].multiplier;
        for (int32_t n : {0, 31, 39, 59}) {
            const vc_control& a = vc_controls_640x480[n];
            const vc_control& b = vc_controls[n];
            // Adding 0.5 before the cast rounds to the nearest pixel: with a multiplier of 1.25,
            // 317 gives 396.75 and so 396. The areas are computed from the fixed 640 x 480 table,
            // so rounding does not build up from mode to mode.
            EXPECT_EQ(b.x0, static_cast<int32_t>(a.x0 * m + 0.5)) << mode << " area " << n;
            EXPECT_EQ(b.y1, static_cast<int32_t>(a.y1 * m + 0.5)) << mode << " area " << n;
            EXPECT_EQ(b.id, a.id);
            EXPECT_EQ(b.kind, a.kind);
        }
    }
    set_cockpit_mode(0);
}

// WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first. A child killed
// by a signal therefore does not pass as a reported fatal error.
static bool exits_with_failure(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

TEST(ingame_mouse_pictures, a_missing_one_or_one_of_another_size_is_fatal_and_named)
{
    test_support::set_up_display();
    struct { const char* what; bool write; int32_t width; const char* message; } cases[] = {
        {"missing", false, 0, "pointer picture cockpit.640x480.c_arrow.bmp"},
        {"too wide", true, 40, "c_arrow.bmp is 40 x 18, not 11 x 18"},
    };
    for (auto c : cases) {
        file_tree tree;
        if (c.write) {
            datagen::picture p(c.width, 18, 0x0000FF);
            std::vector<uint8_t> bytes = datagen::write_bmp(p, datagen::bmp_layout{});
            tree.write("cockpit/640x480/c_arrow.bmp", std::string(bytes.begin(), bytes.end()));
        }
        // The statement runs in a child process, so its user folder and cockpit mode do not reach
        // the other tests. If the initialisation returns, the child exits with 0 and the check
        // fails; otherwise the message must appear in its error output.
        EXPECT_EXIT(
            {
                platform::set_user_folder(tree.root.c_str());
                set_cockpit_mode(0);
                initialise_ingame_mouse();
                std::exit(0);
            },
            exits_with_failure, c.message)
            << c.what;
    }
}

// The window thread reports moves while the game thread runs frames: every move arrives, in
// order, and nothing is shared but the queue (run under ThreadSanitizer by make tsan).
TEST(ingame_mouse_queue, a_window_thread_s_100000_moves_all_reach_the_game_thread)
{
    set_cockpit_mode(0);
    view_mode = 4;
    game_loop_really_active = 1;
    reset_ingame_mouse();
    // Windows mouse moves now go through the same notify function as in play, so the post is made
    // on the window thread.
    set_mouse_notify_function(post_ingame_mouse_move);
    onboard_view_rx = onboard_view_ry = 0;
    constexpr int32_t moves = 100000;
    std::atomic<bool> posted{false};
    // Each move is 4 counts right and 4 up, which turns both camera angles by a whole degree.
    std::thread window([&] {
        for (int32_t i = 0; i < moves; i++)
            windows_mouse_move(4, -4);
        posted = true;
    });
    int32_t frames = 0;
    while (!posted.load()) {
        update_ingame_mouse();
        check_vcmouse();
        frames++;
    }
    window.join();
    // The loop may see the flag before it has taken the last moves. After the join nothing more
    // can be posted, so this one update collects what remains.
    update_ingame_mouse();
    set_mouse_notify_function(nullptr);
    game_loop_really_active = 0;
    // A quarter degree (11930465) a count, 4 counts a move, wrapping as binary angles do.
    const uint32_t turn = static_cast<uint32_t>(moves) * 11930465u;
    EXPECT_EQ(onboard_view_rx, turn) << frames << " frames";
    EXPECT_EQ(onboard_view_ry, turn);
}
