// tests/source/avionics/lights_test.cpp
// The cockpit lights on the generated pictures: each fixture image carries its number in its
// top-left pixel, so the pixel at a light's place tells which picture was drawn there.
#include "source/avionics/lights.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <vector>

#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"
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
#include "tools/datagen/cockpit.h"

using namespace skarn;

namespace {

// The fixture's pictures at 640 x 480, loaded once; each test draws into a fresh panorama-sized
// screen with every light initialised, off and drawn off.
struct cockpit_lights : testing::Test {
    // Shared by the whole suite and created in SetUpTestSuite, not during static initialisation.
    // It is released after the pictures, in the reverse order of loading.
    static inline file_tree* user;
    test_support::raster_screen* screen = nullptr;

    static void SetUpTestSuite()
    {
        user = new file_tree;
        test_support::load_cockpit_pictures(*user, SKARN_TEST_DATA, 0);
    }
    static void TearDownTestSuite()
    {
        test_support::release_cockpit_pictures();
        delete user;
    }
    void SetUp() override
    {
        // A new screen for each test means that a changed pixel can only come from that test. The
        // lights are initialised again as well, because a test may change their states and places.
        screen = new test_support::raster_screen(cockpit_bitmap_w, cockpit_bitmap_h);
        initialise_cockpit_lights();
        aoa_indexer_brightness_value = 3;
    }
    void TearDown() override
    {
        clear_fn_ptr_array();
        delete screen;
    }

    // The marker of cockpit image n as the blended (night) set draws it.
    static uint16_t marker(int32_t n)
    {
        // The code holds red, green and blue in its low 24 bits. It is turned into the screen's
        // 16-bit colour so that it can be compared with a pixel read back.
        uint32_t c = datagen::cockpit_image_code(n, true);
        return GetRGBColour(static_cast<int32_t>(c >> 16), static_cast<int32_t>(c >> 8 & 0xFF),
                            static_cast<int32_t>(c & 0xFF));
    }
    // Reads the place from the light's live record, not from the cockpit constants, so it still
    // looks at the right pixel after a test has moved a light.
    uint16_t at_light(int32_t slot) { return screen->at(lights_data[slot].x, lights_data[slot].y); }
};

// One light and all that is needed to test it. The slot is also the number of the unlit picture,
// and the lit one follows it. The places are held by address, so they are read when a test runs
// and not when the table is built.
struct light_row {
    int32_t slot;
    const int32_t* x;
    const int32_t* y;
    void (*on)();   // the AoA lights' at level 1
    void (*off)();
    // True for the three indexer lights, which have three lit pictures, slot + 1 to slot + 3,
    // instead of one.
    bool aoa;
};

// The indexer toggles take a level while the table holds functions without arguments, so these fix
// the level at 1.
void aoa_green_on() { toggle_AOA_Grn_light_on(1); }
void aoa_orange_on() { toggle_AOA_Org_light_on(1); }
void aoa_red_on() { toggle_AOA_Red_light_on(1); }

// Slots step by two for an unlit and a lit picture, and by four for the indexer lights: 222, 226,
// 230 and then 234. A new light needs a row here, or the slot check below reports it as a stray.
const light_row light_rows[] = {
    {218, &COCKPIT_LOCK_X, &COCKPIT_LOCK_Y, toggle_lock_light_on, toggle_lock_light_off, false},
    {220, &COCKPIT_SHOOT_X, &COCKPIT_SHOOT_Y, toggle_shoot_light_on, toggle_shoot_light_off, false},
    {222, &COCKPIT_AOA_Grn_X, &COCKPIT_AOA_Grn_Y, aoa_green_on, toggle_AOA_Grn_light_off, true},
    {226, &COCKPIT_AOA_Org_X, &COCKPIT_AOA_Org_Y, aoa_orange_on, toggle_AOA_Org_light_off, true},
    {230, &COCKPIT_AOA_Red_X, &COCKPIT_AOA_Red_Y, aoa_red_on, toggle_AOA_Red_light_off, true},
    {234, &COCKPIT_FIRE_L_X, &COCKPIT_FIRE_L_Y, toggle_left_fire_light_on, toggle_left_fire_light_off, false},
    {236, &COCKPIT_MAST_CAUT_X, &COCKPIT_MAST_CAUT_Y, toggle_master_caution_light_on,
     toggle_master_caution_light_off, false},
    {238, &COCKPIT_HOOK1_X, &COCKPIT_HOOK1_Y, toggle_hook_light_on, toggle_hook_light_off, false},
    {240, &COCKPIT_L_BLEED_X, &COCKPIT_L_BLEED_Y, toggle_l_bleed_light_on, toggle_l_bleed_light_off, false},
    {242, &COCKPIT_SPD_BRK_X, &COCKPIT_SPD_BRK_Y, toggle_speedbrake_light_on, toggle_speedbrake_light_off, false},
    {244, &COCKPIT_L_BAR1_X, &COCKPIT_L_BAR1_Y, toggle_bar_red_light_on, toggle_bar_red_light_off, false},
    {246, &COCKPIT_L_BAR2_X, &COCKPIT_L_BAR2_Y, toggle_bar_green_light_on, toggle_bar_green_light_off, false},
    {248, &COCKPIT_GEAR_X, &COCKPIT_GEAR_Y, toggle_gear_light_on, toggle_gear_light_off, false},
    {250, &COCKPIT_R_BLEED_X, &COCKPIT_R_BLEED_Y, toggle_r_bleed_light_on, toggle_r_bleed_light_off, false},
    {252, &COCKPIT_WL_BRK_X, &COCKPIT_WL_BRK_Y, toggle_wheelbrake_light_on, toggle_wheelbrake_light_off, false},
    {254, &COCKPIT_REC_X, &COCKPIT_REC_Y, toggle_rec_light_on, toggle_rec_light_off, false},
    {256, &COCKPIT_XMIT_X, &COCKPIT_XMIT_Y, toggle_xmit_light_on, toggle_xmit_light_off, false},
    {258, &COCKPIT_ASPJ_ON_X, &COCKPIT_ASPJ_ON_Y, toggle_aspj_on_light_on, toggle_aspj_on_light_off, false},
    {260, &COCKPIT_GO_X, &COCKPIT_GO_Y, toggle_go_light_on, toggle_go_light_off, false},
    {262, &COCKPIT_DECOY_X, &COCKPIT_DECOY_Y, toggle_decoy_light_on, toggle_decoy_light_off, false},
    {264, &COCKPIT_DPLY_X, &COCKPIT_DPLY_Y, toggle_deploy_light_on, toggle_deploy_light_off, false},
    {266, &COCKPIT_CHAFF_X, &COCKPIT_CHAFF_Y, toggle_chaff_light_on, toggle_chaff_light_off, false},
    {268, &COCKPIT_IR_X, &COCKPIT_IR_Y, toggle_ir_lock_light_on, toggle_ir_lock_light_off, false},
    {270, &COCKPIT_AI_X, &COCKPIT_AI_Y, toggle_ai_light_on, toggle_ai_light_off, false},
    {272, &COCKPIT_CW_X, &COCKPIT_CW_Y, toggle_cw_light_on, toggle_cw_light_off, false},
    {274, &COCKPIT_DISP_X, &COCKPIT_DISP_Y, toggle_disp_light_on, toggle_disp_light_off, false},
    {276, &COCKPIT_DCOY_ON_X, &COCKPIT_DCOY_ON_Y, toggle_decoy_on_light_on, toggle_decoy_on_light_off, false},
    {278, &COCKPIT_FLARE_X, &COCKPIT_FLARE_Y, toggle_flare_light_on, toggle_flare_light_off, false},
    {280, &COCKPIT_SAM_X, &COCKPIT_SAM_Y, toggle_sam_radar_light_on, toggle_sam_radar_light_off, false},
    {282, &COCKPIT_AAA_X, &COCKPIT_AAA_Y, toggle_aaa_radar_light_on, toggle_aaa_radar_light_off, false},
    {284, &COCKPIT_APU_FIRE_X, &COCKPIT_APU_FIRE_Y, toggle_apu_fire_light_on, toggle_apu_fire_light_off, false},
    {286, &COCKPIT_FIRE_R_X, &COCKPIT_FIRE_R_Y, toggle_right_fire_light_on, toggle_right_fire_light_off, false},
    {306, &COCKPIT_NOSE_X, &COCKPIT_NOSE_Y, toggle_nose_light_on, toggle_nose_light_off, false},
    {308, &COCKPIT_LEFT_X, &COCKPIT_LEFT_Y, toggle_left_light_on, toggle_left_light_off, false},
    {310, &COCKPIT_RIGHT_X, &COCKPIT_RIGHT_Y, toggle_right_light_on, toggle_right_light_off, false},
    {312, &COCKPIT_FLAPS_X, &COCKPIT_FLAPS_Y, toggle_flaps_warn_light_on, toggle_flaps_warn_light_off, false},
    {314, &COCKPIT_HALF_X, &COCKPIT_HALF_Y, toggle_flaps_half_light_on, toggle_flaps_half_light_off, false},
    {316, &COCKPIT_FULL_X, &COCKPIT_FULL_Y, toggle_flaps_full_light_on, toggle_flaps_full_light_off, false},
    {318, &COCKPIT_HOOK2_X, &COCKPIT_HOOK2_Y, toggle_hook2_light_on, toggle_hook2_light_off, false},
};

// Only the first number of a picture group is a light. 219 is the lit picture of light 218, so it
// gives false, and nothing may be queued under it either.
bool is_light_slot(int32_t slot)
{
    for (const light_row& r : light_rows)
        if (slot == r.slot)
            return true;
    return false;
}

// Slots 0-217, 288-305 and 320-323 belong to switches and buttons: no light queues a draw there.
void expect_only_light_slots_queued(const char* after)
{
    for (int32_t slot = 0; slot < light_slots; slot++) {
        if (is_light_slot(slot))
            continue;
        EXPECT_EQ(lights_array[slot], nullptr) << after << ", slot " << slot;
    }
}

// Accepts only a normal exit with a non-zero code. A child killed by a signal fails the check, and
// so does one that reaches its own exit with 0.
bool exits_with_failure(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

} // namespace

TEST_F(cockpit_lights, each_light_draws_its_unlit_lit_and_aoa_pictures_at_its_place)
{
    // Fixes the size of the table, so that a dropped row cannot quietly shrink what the loops in
    // these tests cover.
    ASSERT_EQ(std::size(light_rows), 39u);
    for (const light_row& r : light_rows) {
        EXPECT_EQ(lights_data[r.slot].x, *r.x) << r.slot;
        EXPECT_EQ(lights_data[r.slot].y, *r.y) << r.slot;
        EXPECT_EQ(lights_data[r.slot].width, graphics_header[r.slot].width) << r.slot;
        EXPECT_EQ(lights_data[r.slot].height, graphics_header[r.slot].height) << r.slot;
        // A toggle changes the state at once but only queues the drawing. The picture reaches the
        // screen in update_cockpit_lights, so the state is checked before that call and the pixel
        // after it.
        r.on();
        EXPECT_EQ(lights_data[r.slot].state, 1) << r.slot;
        update_cockpit_lights();
        EXPECT_EQ(at_light(r.slot), marker(r.slot + 1)) << r.slot << " lit";
        r.off();
        EXPECT_EQ(lights_data[r.slot].state, 0) << r.slot;
        update_cockpit_lights();
        EXPECT_EQ(at_light(r.slot), marker(r.slot)) << r.slot << " unlit";
    }
    // The indexer at each brightness.
    struct {
        void (*on)(int32_t);
        int32_t slot;
    } indexer[] = {{toggle_AOA_Grn_light_on, 222}, {toggle_AOA_Org_light_on, 226}, {toggle_AOA_Red_light_on, 230}};
    // Level n shows picture slot + n, so the green light goes through 223, 224 and 225.
    for (auto& l : indexer)
        for (int32_t level = 1; level <= 3; level++) {
            l.on(level);
            update_cockpit_lights();
            EXPECT_EQ(at_light(l.slot), marker(l.slot + level)) << l.slot << " at " << level;
        }
    expect_only_light_slots_queued("the toggles");
}

TEST_F(cockpit_lights, the_last_toggle_of_a_frame_is_drawn_and_other_views_wait_for_it)
{
    // Both toggles fall before one update. Each light has a single queue entry, so the second
    // replaces the first and only the unlit picture is drawn.
    toggle_gear_light_on();
    toggle_gear_light_off();
    update_cockpit_lights();
    EXPECT_EQ(at_light(gear_light), marker(248));
    // Outside view 0 the frame draws no light: the toggles wait and the latest is drawn later.
    screen->fill(0);
    toggle_hook_light_off();
    toggle_hook_light_on();
    view_mode = 1;
    // In view 1 the display pass leaves the queued draw untouched and the pixel stays as filled.
    // The direct update after it then draws picture 239, lit, because that toggle came last.
    draw_avionics_displays();
    EXPECT_EQ(lights_array[hook_light], draw_hook_light_on);
    EXPECT_EQ(at_light(hook_light), 0);
    update_cockpit_lights();
    EXPECT_EQ(at_light(hook_light), marker(239));
    // The view is a global that other tests read, so it goes back to 0.
    view_mode = 0;
}

TEST_F(cockpit_lights, a_frame_without_toggles_copies_nothing)
{
    turn_all_lights_off();
    // The first update draws what was queued and empties the queue. The second, over a screen
    // filled with a known value, must then change no pixel.
    update_cockpit_lights();
    screen->fill(0x1234);
    update_cockpit_lights();
    EXPECT_TRUE(screen->changed(0x1234).empty());
}

TEST_F(cockpit_lights, indexer_levels_outside_1_to_3_change_nothing)
{
    for (int32_t level : {0, 4, -1}) {
        toggle_AOA_Red_light_on(level);
        toggle_AOA_Grn_light_on(level);
        EXPECT_EQ(lights_data[aoa_red_light].state, 0) << level;
        EXPECT_EQ(lights_array[aoa_red_light], nullptr) << level;
        EXPECT_EQ(lights_array[aoa_green_light], nullptr) << level;
    }
    // A valid level is queued first. The level 4 that follows is ignored altogether and does not
    // clear or replace the waiting draw.
    toggle_AOA_Red_light_on(2);
    toggle_AOA_Red_light_on(4);
    EXPECT_EQ(lights_array[aoa_red_light], draw_AOA_Red_on_medium);
}

TEST_F(cockpit_lights, a_restore_draws_each_light_from_its_state_and_the_indexer_at_the_level)
{
    toggle_AOA_Grn_light_on(1);
    toggle_gear_light_on();
    update_cockpit_lights();
    // The restore works from the stored states, not from what was last queued. Green was lit at
    // level 1 but comes back at the level given here, so its picture is 222 + 2 = 224, while
    // lights whose state is off are queued unlit.
    restore_all_lights(2);
    expect_only_light_slots_queued("the restore");
    EXPECT_EQ(lights_array[aoa_green_light], draw_AOA_Grn_on_medium);
    EXPECT_EQ(lights_array[aoa_red_light], draw_AOA_Red_off);
    update_cockpit_lights();
    EXPECT_EQ(at_light(aoa_green_light), marker(224));
    EXPECT_EQ(at_light(gear_light), marker(249));
    EXPECT_EQ(at_light(hook_light), marker(238));
    // At a level the indexer has not, a lit indexer light keeps its picture.
    restore_all_lights(0);
    // The update above emptied the queue, so the null entry shows that the restore queued nothing
    // for the lit green light. The gear light does not depend on the level and is queued as usual.
    EXPECT_EQ(lights_array[aoa_green_light], nullptr);
    EXPECT_EQ(lights_array[gear_light], draw_gear_light_on);
}

TEST_F(cockpit_lights, the_lamp_test_shows_every_light_lit_and_the_restore_brings_back_the_pictures)
{
    turn_all_lights_off();
    toggle_gear_light_on();
    toggle_wheelbrake_light_on();
    toggle_AOA_Org_light_on(3);
    // Turning all lights off leaves the flap lights undrawn. Queueing every light here puts a
    // known picture at each place before the screen is copied for the later comparison.
    restore_all_lights(3);      // the flap lights too
    update_cockpit_lights();
    const std::vector<uint16_t> before = screen->memory;
    flash_all_lights_on();
    expect_only_light_slots_queued("the lamp test");
    update_cockpit_lights();
    for (const light_row& r : light_rows) {
        EXPECT_EQ(at_light(r.slot), marker(r.slot + (r.aoa ? 3 : 1))) << r.slot;
        // The lamp test changes pictures only. The states stay at 1 for the gear, wheel brake and
        // orange lights and at 0 elsewhere, which is what lets the restore find its way back.
        EXPECT_EQ(lights_data[r.slot].state, r.slot == 248 || r.slot == 252 || r.slot == 226 ? 1 : 0) << r.slot;
    }
    // The level has to match the one used before the copy was taken. The orange light was lit at
    // 3, and any other level would bring back a different picture.
    restore_all_lights(3);
    update_cockpit_lights();
    EXPECT_TRUE(screen->memory == before);
    // The unlit flash leaves the states alone too, so the gear light ends up shown unlit while its
    // state is still 1.
    flash_all_lights_off();
    expect_only_light_slots_queued("the unlit flash");
    update_cockpit_lights();
    for (const light_row& r : light_rows)
        EXPECT_EQ(at_light(r.slot), marker(r.slot)) << r.slot;
    EXPECT_EQ(lights_data[gear_light].state, 1);
}

TEST_F(cockpit_lights, all_off_and_all_on_leave_the_flap_lights_to_the_flap_model)
{
    // Lit and drawn beforehand, so the queue is empty and one flap light is on when everything is
    // turned off. Its state must then still be 1.
    toggle_flaps_half_light_on();
    update_cockpit_lights();
    turn_all_lights_off();
    expect_only_light_slots_queued("all off");
    EXPECT_EQ(lights_data[flaps_half_light].state, 1);
    for (cockpit_light l : {flaps_warn_light, flaps_half_light, flaps_full_light})
        EXPECT_EQ(lights_array[l], nullptr) << l;
    int32_t queued = 0;
    for (const light_row& r : light_rows) {
        if (!lights_array[r.slot])
            continue;
        queued++;
        EXPECT_EQ(lights_data[r.slot].state, 0) << r.slot;
    }
    // The 39 lights less the three flap lights.
    EXPECT_EQ(queued, 36);
    turn_all_lights_on();
    expect_only_light_slots_queued("all on");
    // Slots 312 and 316 stay off because turning all on skips them. The half-flap light, 314,
    // reads 1 only because it was lit at the start of the test.
    for (const light_row& r : light_rows)
        EXPECT_EQ(lights_data[r.slot].state, r.slot == 312 || r.slot == 316 ? 0 : 1) << r.slot;
    EXPECT_EQ(lights_array[aoa_orange_light], draw_AOA_Org_on_high);
    EXPECT_EQ(lights_array[flaps_full_light], nullptr);
}

TEST_F(cockpit_lights, the_aoa_test_steps_the_red_light_low_medium_high_and_off)
{
    // The step is a global that each call uses and then moves on. Four steps make a cycle, so the
    // fifth call is low again and leaves the value at 2.
    which_brightness = 1;
    const light_draw expected[] = {draw_AOA_Red_on_low, draw_AOA_Red_on_medium, draw_AOA_Red_on_high,
                                   draw_AOA_Red_off, draw_AOA_Red_on_low};
    for (light_draw e : expected) {
        Test_AoA_On();
        EXPECT_EQ(lights_array[aoa_red_light], e);
    }
    EXPECT_EQ(which_brightness, 2);
    // A step outside the cycle queues nothing and is not brought back into range. The queue entry
    // is cleared by hand first, since the last call of the loop left the low picture waiting.
    which_brightness = 7;
    lights_array[aoa_red_light] = nullptr;
    Test_AoA_On();
    EXPECT_EQ(lights_array[aoa_red_light], nullptr);
    EXPECT_EQ(which_brightness, 7);
    which_brightness = 1;
}

TEST_F(cockpit_lights, the_empty_families_do_nothing)
{
    // None of these ten may draw or queue anything. The untouched screen also shows that the
    // set-up itself leaves no draw waiting.
    for (void (*op)() : {toggle_apu_on_light_on, toggle_apu_on_light_off, draw_apu_run_on, draw_apu_run_off,
                         initialise_apu_on_light, toggle_radar_lock_light_on, toggle_radar_lock_light_off,
                         draw_radar_lock_light_on, draw_radar_lock_light_off, initialise_radar_lock_light})
        op();
    update_cockpit_lights();
    EXPECT_TRUE(screen->changed().empty());
    expect_only_light_slots_queued("the empty families");
}

// Drawn through the clipped copy, a light across the panorama's corner writes only inside.
TEST_F(cockpit_lights, a_light_across_the_panorama_edge_writes_only_inside)
{
    // A reference to the live record, so the toggle below draws at the changed place. Only 3
    // columns and 2 rows of the picture remain inside the panorama, which makes the 6 pixels
    // expected.
    light_record& r = lights_data[gear_light];
    r.x = cockpit_bitmap_w - 3;
    r.y = cockpit_bitmap_h - 2;
    screen->fill(0x1234);
    // This extent does not contain the corner where the light is drawn. The pixels must appear
    // there all the same, and the extent must be unchanged afterwards.
    set_screen_extent(0, 0, 9, 9);      // a display's viewport left in force
    toggle_gear_light_on();
    update_cockpit_lights();
    const test_support::point_list written = screen->changed(0x1234);
    EXPECT_EQ(written.size(), 6u);
    for (auto [x, y] : written) {
        EXPECT_GE(x, cockpit_bitmap_w - 3);
        EXPECT_GE(y, cockpit_bitmap_h - 2);
    }
    EXPECT_EQ(at_light(gear_light), marker(249));
    EXPECT_EQ(screen_x_max, 9) << "the extent is left as it was";
    reset_screen_extent();
    // Initialising a light takes its place from the cockpit constants again, which undoes the move
    // made above.
    initialise_gear_light();
    EXPECT_EQ(r.x, COCKPIT_GEAR_X);
}

TEST_F(cockpit_lights, a_lit_picture_not_of_its_unlit_size_is_fatal_naming_both)
{
    // In the fast style the child is forked from the running test and goes on with the pictures
    // already loaded, instead of starting the test program afresh.
    GTEST_FLAG_SET(death_test_style, "fast");
    // Each row spoils the size of one lit picture. Image 232 is the second lit picture of light
    // 230, so the check has to cover the indexer's further pictures and compare them with the
    // unlit one, not with their neighbour.
    struct {
        int32_t image, width_change, height_change;
        const char* message;
    } cases[] = {
        {219, 1, 0, "Cockpit light image 219 is .* its unlit image 218"},
        {232, 0, -1, "Cockpit light image 232 is .* its unlit image 230"},
        {319, 0, 2, "Cockpit light image 319 is .* its unlit image 318"},
    };
    for (auto& c : cases) {
        // The altered sizes exist only in the child process, so the cases do not affect each other
        // or later tests. If the initialisation accepts the wrong size, the child exits with 0 and
        // the case fails.
        EXPECT_EXIT(
            {
                graphics_header[c.image].width += c.width_change;
                graphics_header[c.image].height += c.height_change;
                initialise_cockpit_lights();
                std::exit(0);
            },
            exits_with_failure, c.message)
            << c.image;
    }
    // The style is a setting of the whole test program, so it is set again for the tests that run
    // after this one.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
}
