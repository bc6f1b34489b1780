// tests/source/avionics/switches_test.cpp
// The cockpit switches: marks drained once a frame in their order, the picture each state
// chooses (told by the generated images' marker pixels), the gear handle's transit, the monitor
// and the mouse stepping of the controls kept here.
#include "source/avionics/switches.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/fueldisp.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/aaradar_page.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/calllog.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/avionics/hud/hud.h"
#include "source/models/model.h"
#include "source/radar/radar.h"
#include "source/sound/gamefx.h"
#include "source/weapons/fire.h"
#include "source/weapons/weapons.h"
#include "tests/support/display_setup.h"
#include "tools/datagen/cockpit.h"

using namespace skarn;

namespace {

// Draws the switches into an off-screen panorama and tells by a marker pixel which cockpit image
// landed at a place. A test changes the state variables, marks a switch or lets the monitor find
// the change, runs update_and_draw_cockpit_switches and reads the pixel back. State variables,
// coordinates and redraw marks are globals that outlive a test, so a test that moves coordinates
// has to put them back.
struct switches : testing::Test {
    screen_record* panorama = nullptr;

    void SetUp() override
    {
        test_support::set_up_display();
        create_conv_table();
        register_read_only_path(SKARN_TEST_DATA);
        set_cockpit_mode(0);
        load_avionics_display_positions();
        initialise_cockpit_graphics();
        panorama = create_screen(cockpit_bitmap_w, cockpit_bitmap_h);
        set_active_screen(panorama);
        // On frame 0 the monitor adopts the present values without marking them; from frame 1 on
        // it compares. Without this step, values left by an earlier test would count as changes.
        frame = 0;
        update_and_draw_cockpit_switches();     // the monitor takes its values
        frame = 1;
        clear_call_log();
    }
    void TearDown() override
    {
        set_active_screen(nullptr);
        destroy_screen(panorama);
        deinitialise_cockpit_graphics();
    }

    uint16_t& pixel(int32_t x, int32_t y)
    {
        // A row is width plus modulo pixels long, so stepping by the width alone would drift
        // wherever modulo is not 0. There is no bounds check, and the returned reference also lets
        // a test blank a pixel.
        return panorama->pixels[static_cast<size_t>(y) * (panorama->width + panorama->modulo) + x];
    }
    // The display pixel of cockpit image n's marker (the blended set is the night one).
    static uint16_t marker(int32_t n)
    {
        // The code packs red, green and blue from the top down, 8 bits each: 0x123456 gives 0x12,
        // 0x34 and 0x56. Shift binds tighter than &, so c >> 8 & 0xFF masks the shifted value.
        uint32_t c = datagen::cockpit_image_code(n, true);
        return GetRGBColour(static_cast<int32_t>(c >> 16), static_cast<int32_t>(c >> 8 & 0xFF),
                            static_cast<int32_t>(c & 0xFF));
    }
    // Which image's marker is at the place; -1 none.
    int32_t image_at(int32_t x, int32_t y)
    {
        // The search returns the lowest image number whose converted marker equals the pixel, so
        // it relies on the markers staying distinct after conversion to 16 bits.
        for (int32_t n = 0; n < cockpit_listed_images; n++)
            if (pixel(x, y) == marker(n))
                return n;
        return -1;
    }
    void draw(int32_t index)
    {
        redraw_cockpit_switch(index);
        update_and_draw_cockpit_switches();
    }
};

} // namespace

TEST_F(switches, a_switch_marked_twice_is_drawn_once_and_then_left_alone)
{
    armed = 1;
    redraw_cockpit_switch(4);
    redraw_cockpit_switch(4);
    EXPECT_EQ(switch_redraw_flag[4], 1);
    update_and_draw_cockpit_switches();
    EXPECT_EQ(image_at(COCKPIT_MastArm_X, COCKPIT_MastArm_Y), 116);
    EXPECT_EQ(switch_redraw_flag[4], 0);
    EXPECT_EQ(cockpit_switches_to_redraw, 0u);
    pixel(COCKPIT_MastArm_X, COCKPIT_MastArm_Y) = 0;
    update_and_draw_cockpit_switches();
    EXPECT_EQ(pixel(COCKPIT_MastArm_X, COCKPIT_MastArm_Y), 0) << "drawn again without a mark";
    armed = 0;
    draw(4);
    EXPECT_EQ(image_at(COCKPIT_MastArm_X, COCKPIT_MastArm_Y), 117);
    redraw_cockpit_switch(48);
    redraw_cockpit_switch(-1);
    EXPECT_EQ(cockpit_switches_to_redraw, 0u) << "indices outside 0-47 mark nothing";
}

// The pairs chain into drawing orders that are not index orders: 9, 12, 10, 11 for one group, 41,
// 43, 42 for the next and 46, 45, 47 for the last. Moving the earlier switch onto the later one's
// place leaves one marker to be read there.
TEST_F(switches, are_drawn_in_their_order_the_later_over_the_earlier)
{
    // Each pair moved to one place: the one drawn later shows.
    struct { int32_t earlier, later; int32_t *x, *y; int32_t later_x, later_y; } pairs[] = {
        {12, 10, &COCKPIT_FLAP_X, &COCKPIT_FLAP_Y, COCKPIT_LDG_GEAR_X, COCKPIT_LDG_GEAR_Y},
        {10, 11, &COCKPIT_LDG_GEAR_X, &COCKPIT_LDG_GEAR_Y, COCKPIT_RADAR_X, COCKPIT_RADAR_Y},
        {9, 12, &COCKPIT_HOOK_BAR_X, &COCKPIT_HOOK_BAR_Y, COCKPIT_FLAP_X, COCKPIT_FLAP_Y},
        {43, 42, &COCKPIT_LO_X, &COCKPIT_LO_Y, COCKPIT_LW_X, COCKPIT_LW_Y},
        {41, 43, &COCKPIT_LI_X, &COCKPIT_LI_Y, COCKPIT_LO_X, COCKPIT_LO_Y},
        {46, 45, &COCKPIT_RO_X, &COCKPIT_RO_Y, COCKPIT_RW_X, COCKPIT_RW_Y},
        {45, 47, &COCKPIT_RW_X, &COCKPIT_RW_Y, COCKPIT_CTR_X, COCKPIT_CTR_Y},
    };
    for (auto p : pairs) {
        int32_t saved_x = *p.x, saved_y = *p.y;
        *p.x = p.later_x;
        *p.y = p.later_y;
        // Marked in the reverse of the expected order, so a drain that followed the order of
        // marking would show the earlier switch and fail.
        redraw_cockpit_switch(p.later);
        redraw_cockpit_switch(p.earlier);
        update_and_draw_cockpit_switches();
        int32_t later_image = cockpit_switch_image(p.later);
        // The gear handle's picture is given outright: 175 is what the transit test expects with
        // uc_state 0, so this row relies on the gear being in that state.
        if (p.later == 10)
            later_image = 175;
        EXPECT_EQ(image_at(p.later_x, p.later_y), later_image) << p.earlier << " before " << p.later;
        *p.x = saved_x;
        *p.y = saved_y;
    }
}

TEST_F(switches, pick_their_pictures_by_state_within_their_images)
{
    // The hook angles are binary angles, 2^32 to the circle: 15 degrees is 178956971 and 60
    // degrees 715827883. 1000000000 is about 84 degrees and must hold at the last hook picture,
    // 209, instead of running on past it.
    struct { const char* what; void (*set)(); int32_t index; int32_t image; } cases[] = {
        {"selector 2 with the push button", [] { jett_sel_switch_pos = 2; jett_push_switch_pos = 1; }, 38, 189},
        {"selector 4 alone", [] { jett_sel_switch_pos = 4; jett_push_switch_pos = 0; }, 37, 192},
        {"hook stowed at -15 degrees", [] { ahook_angle = -178956971; }, 9, 194},
        {"hook lowered at 60 degrees", [] { ahook_angle = 715827883; }, 9, 209},
        {"hook past its stops", [] { ahook_angle = 1000000000; }, 9, 209},
        {"radar standby", [] { current_radar_status = 1; }, 11, 211},
        {"radar on", [] { current_radar_status = 4; }, 11, 212},
        {"radar of no status", [] { current_radar_status = 7; }, 11, 210},
        {"MPCD knob at -1 (both buttons)", [] { MPCD_DNO_Position = -1; }, 34, 153},
        {"MPCD knob past 2", [] { MPCD_DNO_Position = 5; }, 34, 155},
        {"symbology knob at 12", [] { MPCD_SYM_Position = 12; }, 35, 168},
        {"fuel display brightness 1.0", [] { fuel_sys_brightness = 1.0f; }, 3, 140},
        {"fuel display brightness past 1", [] { fuel_sys_brightness = 3.0f; }, 3, 140},
        {"station button 3 chosen", [] { jett_pylon_sel[3] = 1; }, 47, 293},
        {"launch bar down", [] { LAUNCH_BAR_Position = 1; }, 36, 180},
    };
    for (auto c : cases) {
        c.set();
        EXPECT_EQ(cockpit_switch_image(c.index), c.image) << c.what;
    }
    jett_sel_switch_pos = 2;
    jett_push_switch_pos = 1;
    redraw_cockpit_switch(37);
    draw(38);
    EXPECT_EQ(image_at(COCKPIT_JETT_X, COCKPIT_JETT_Y), 189) << "38 drawn over 37";
    // The HUD's three switches keep their old picture for a state they do not list.
    EXPECT_EQ(cockpit_switch_image(0), 105);
    // Mode 5 has no picture, so the image number is -1 and drawing must leave the place untouched;
    // the pixel is blanked first so that a drawn marker would show.
    hud_altimeter_mode = 5;
    EXPECT_EQ(cockpit_switch_image(1), -1);
    pixel(COCKPIT_UFCD_ALT_X, COCKPIT_UFCD_ALT_Y) = 0;
    draw(1);
    EXPECT_EQ(pixel(COCKPIT_UFCD_ALT_X, COCKPIT_UFCD_ALT_Y), 0);
    hud_altimeter_mode = 0;
}

// No call marks the switch inside the loop. The monitor sees uc_state change and marks it in the
// same update, and drawing the handle's first picture marks it again for the next frame. Lowering
// therefore gives 176 then 178 while uc_state stays 1, and raising gives 175 then 177 while it
// stays 4; states 3 and 0 end the transit with 176 and 175.
TEST_F(switches, the_gear_handle_shows_its_new_place_then_the_transit_frame_by_frame)
{
    uc_state = 0;
    draw(10);
    // The lever down: the handle down, then from the next frame with the transit picture.
    struct { int32_t state; int32_t image; int32_t marked_again; } frames[] = {
        {1, 176, 1}, {1, 178, 0}, {2, 178, 0}, {3, 176, 0}, {4, 175, 1}, {4, 177, 0}, {5, 177, 0}, {0, 175, 0},
    };
    int32_t n = 0;
    for (auto f : frames) {
        uc_state = f.state;
        update_and_draw_cockpit_switches();
        EXPECT_EQ(image_at(COCKPIT_LDG_GEAR_X, COCKPIT_LDG_GEAR_Y), f.image) << "frame " << n;
        EXPECT_EQ(switch_redraw_flag[10], f.marked_again) << "frame " << n;
        n++;
    }
    uc_state = 0;
}

TEST_F(switches, the_monitor_marks_what_changed_unmarked_with_the_rockers_click)
{
    // Each row sets a value that has to differ from the one the monitor last saw: flaps_state = 2
    // would mark nothing if it were 2 already. A sound of 0 means the change is silent.
    struct { const char* what; void (*change)(); int32_t index; int32_t sound; } cases[] = {
        {"master arm", [] { armed = armed ? 0 : 1; }, 4, 0},
        {"hook angle", [] { ahook_angle += 1000; }, 9, 0},
        {"course rocker", [] { last_crs_switch_position = 2; }, 7, 609},
        {"heading rocker", [] { last_hsel_switch_position = 0; }, 8, 609},
        {"bingo knob", [] { last_ifei_bingo_switch_pos = 2; }, 29, 609},
        {"undercarriage", [] { uc_state = 3; }, 10, 0},
        {"flaps", [] { flaps_state = 2; }, 12, 0},
    };
    for (auto c : cases) {
        cockpit_switches_to_redraw = 0;
        int32_t sounds = cockpit_sound_effects_played;
        c.change();
        monitor_stupid_switches();
        // Comparing the whole mask shows that this switch and no other was marked. The 1 is
        // widened to 64 bits because switch indices run to 47, beyond a 32-bit shift.
        EXPECT_EQ(cockpit_switches_to_redraw, uint64_t{1} << c.index) << c.what;
        EXPECT_EQ(cockpit_sound_effects_played - sounds, c.sound ? 1 : 0) << c.what;
        if (c.sound) {
            EXPECT_EQ(last_cockpit_sound_effect, c.sound) << c.what;
        }
        cockpit_switches_to_redraw = 0;
        monitor_stupid_switches();
        EXPECT_EQ(cockpit_switches_to_redraw, 0u) << c.what << ": marked once";
    }
    // A new flight's first frame takes the values again: nothing marked.
    uc_state = 0;
    armed = 0;
    frame = 0;
    // The rows above cleared just the mask between steps, so the per-switch flags are cleared too,
    // keeping the two records of the marks in agreement.
    std::memset(switch_redraw_flag, 0, sizeof switch_redraw_flag);
    cockpit_switches_to_redraw = 0;
    monitor_stupid_switches();
    EXPECT_EQ(cockpit_switches_to_redraw, 0u);
}

TEST_F(switches, the_mouse_steps_the_kept_controls_within_their_range)
{
    // Direction 2 raises and 1 lowers the two MPCD knobs, which stop at 0 and 2 or at 0 and 12; a
    // press against a stop still redraws the switch but makes no sound. Control 36 moves
    // EmCon_Position between 0 and 2 and leaves it alone at 1. In the rows for 32 and 55
    // MPCD_SYM_Position is a bystander that has to stay at 3. A mark of -1 means no redraw.
    struct { int32_t control, direction; int32_t* state; int32_t from, to; int32_t marked; int32_t sound; } rows[] = {
        {42, 2, &MPCD_DNO_Position, 0, 1, 34, 607}, {42, 2, &MPCD_DNO_Position, 2, 2, 34, 0},
        {42, 1, &MPCD_DNO_Position, 0, 0, 34, 0},   {42, 1, &MPCD_DNO_Position, 2, 1, 34, 607},
        {42, 3, &MPCD_DNO_Position, 0, 0, 34, 0},   {43, 2, &MPCD_SYM_Position, 12, 12, 35, 0},
        {43, 2, &MPCD_SYM_Position, 8, 9, 35, 0},   {43, 1, &MPCD_SYM_Position, 0, 0, 35, 0},
        {43, 3, &MPCD_SYM_Position, 0, 0, 35, 0},   {36, 1, &EmCon_Position, 1, 1, -1, 0},
        {36, 1, &EmCon_Position, 0, 2, 28, 0},      {36, 2, &EmCon_Position, 2, 0, 28, 0},
        {20, 1, &current_radar_status, 1, 1, 11, 0}, {32, 2, &MPCD_SYM_Position, 3, 3, 24, 0},
        {55, 2, &MPCD_SYM_Position, 3, 3, -1, 0},
    };
    for (auto r : rows) {
        *r.state = r.from;
        cockpit_switches_to_redraw = 0;
        last_cockpit_sound_effect = 0;
        Test_Those_Switches(r.control, r.direction);
        EXPECT_EQ(*r.state, r.to) << r.control << ", " << r.direction << " from " << r.from;
        EXPECT_EQ(cockpit_switches_to_redraw, r.marked < 0 ? 0 : uint64_t{1} << r.marked) << r.control;
        EXPECT_EQ(last_cockpit_sound_effect, r.sound) << r.control;
    }
}

TEST_F(switches, the_iff_switch_tells_the_comms_panel_only_with_the_fence_check_off_and_the_iff_working)
{
    struct { int32_t fence_check; int32_t iff_failed; bool told; } cases[] = {
        {0, 0, true}, {1, 0, false}, {0, 1, false}, {1, 1, false},
    };
    for (auto c : cases) {
        auto_fence_check = c.fence_check;
        set_skarn_fault_bit(fault_iff, c.iff_failed);
        // Two presses per case flip the switch there and back, so the next case starts from the
        // same iff_enabled. The order of the texts assumes that the first press puts the IFF on
        // standby.
        for (const char* said : {"IFF STANDBY", "IFF ACTIVE"}) {
            int32_t posted = comms_panel_messages;
            int32_t iff = iff_enabled;
            Test_Those_Switches(36, 1);
            EXPECT_EQ(comms_panel_messages - posted, c.told ? 1 : 0) << said;
            EXPECT_EQ(iff_enabled, c.told ? 1 - iff : iff) << said;
            if (c.told) {
                EXPECT_STREQ(last_comms_panel_message, said);
                EXPECT_EQ(last_comms_panel_priority, 3);
                EXPECT_EQ(last_comms_panel_life, 400);
            }
        }
    }
    auto_fence_check = 0;
    skarn_faults = {};
}

TEST_F(switches, the_launch_bar_switch_waits_at_0_for_the_catapult_link_to_lower_the_bar)
{
    LAUNCH_BAR_Position = 0;
    catapult_state = 0;
    // With catapult_state 0, this press toggles the link to 1 and drops the switch back to 0; the
    // position becomes 1 later, in update_catapult_link.
    Test_Those_Switches(44, 1);
    EXPECT_EQ(catapult_state, 1) << "the link toggled";
    EXPECT_EQ(LAUNCH_BAR_Position, 0) << "back at 0 while the bar lowers";
    EXPECT_EQ(switch_redraw_flag[36], 1);
    frame_time = 0.02;
    accelerated_time = 1;
    update_catapult_link();
    EXPECT_EQ(LAUNCH_BAR_Position, 1) << "the link's first step sets it";
    // Up again from 1.
    catapult_state = 0;
    Test_Those_Switches(44, 2);
    EXPECT_EQ(LAUNCH_BAR_Position, 0);
    // Hooked up already: the switch stays down.
    catapult_state = 2;
    model_left_engine_running = model_right_engine_running = 0;
    // The same press now sets 1 at once, since with catapult_state 2 there is no lowering to wait
    // for.
    Test_Those_Switches(44, 1);
    EXPECT_EQ(LAUNCH_BAR_Position, 1);
}

TEST_F(switches, redraw_all_marks_all_48_and_the_visual_detail_keys_bind_nothing)
{
    redraw_all_switches();
    // 1 << 48 less 1 has bits 0 to 47 set, one for each switch; the single update that follows
    // must clear them all.
    EXPECT_EQ(cockpit_switches_to_redraw, (uint64_t{1} << 48) - 1);
    update_and_draw_cockpit_switches();
    EXPECT_EQ(cockpit_switches_to_redraw, 0u);
    register_visual_detail_keys();
    EXPECT_STREQ(call_log_entry(call_log_count() - 1), "register_visual_detail_keys");
}
