// tests/source/avionics/mfd/mfd_test.cpp
// The DDIs' pages, cycle and combinations, the failure flicker, the shared colours and the
// movable display layout with its file.
#include "source/avionics/mfd/mfd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>

#include "library/debug/debug.h"
#include "platform/files.h"
#include "source/avionics/vcmouse.h"
#include "source/avionics/vcockpit.h"
#include "tests/support/file_tree.h"

#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/comms.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/ufc/ufc.h"
#include "source/avionics/viewmode.h"
#include "source/models/model.h"
#include "source/weapons/fire.h"
#include "tests/support/display_setup.h"

using namespace skarn;

namespace {

// Starts each test as a new flight in the air, with no faults and no weapon selected.
// initialise_mfds comes last because it picks the opening pages from the ground and carrier flags
// set above it.
struct mfd_pages : testing::Test {
    void SetUp() override
    {
        initialise_skarn_fault_status();
        initialise_comms_panel();
        current_weapon = 0;
        model_ground_check = 0;
        skarn_on_carrier = 0;
        game_clock_time = 0;
        initialise_mfds();
    }
    void TearDown() override
    {
        initialise_skarn_fault_status();
        model_ground_check = 0;
    }
    static void pages(int32_t left, int32_t right)
    {
        // The globals are written directly, not through the setters, so a test can put the same
        // page on both sides without the swap that a setter would make.
        pilot_lhs_mfd_mode = left;
        pilot_rhs_mfd_mode = right;
    }
};

bool comms_holds(const char* text)
{
    // Messages whose life has run out can still be in the list, so a match counts when its life is
    // above zero.
    for (comms_message* m = comms_first_message; m; m = m->next)
        if (m->life > 0 && std::strcmp(m->text, text) == 0)
            return true;
    return false;
}

} // namespace

TEST_F(mfd_pages, a_flight_starts_with_checklist_and_engine_on_the_ground_or_deck_and_stores_and_radar_in_the_air)
{
    struct {
        int32_t ground, carrier, left, right;
    } cases[] = {{1, 0, mfd_page_checklist, mfd_page_engine},
                 {0, 1, mfd_page_checklist, mfd_page_engine},
                 {0, 0, mfd_page_stores, mfd_page_radar}};
    for (auto c : cases) {
        model_ground_check = c.ground;
        skarn_on_carrier = c.carrier;
        // Both sides are set to the same page first, so the pages found afterwards must come from
        // initialise_mfds and not from the previous row.
        pages(1, 1);
        initialise_mfds();
        EXPECT_EQ(get_pilot_lhs_mfd_mode(), c.left) << c.ground << c.carrier;
        EXPECT_EQ(get_pilot_rhs_mfd_mode(), c.right) << c.ground << c.carrier;
        EXPECT_EQ(left_mfd_display_mode, 2);
        EXPECT_EQ(current_useful_mfd_combo, 0);
        EXPECT_EQ(show_mfds_on_outside_view, 0);
    }
    // TearDown does not reset the carrier flag, so it is cleared here.
    skarn_on_carrier = 0;
}

TEST_F(mfd_pages, the_forward_cycle_skips_the_missing_sensors_and_weapons_and_steps_over_the_other_page_once)
{
    // The right DDI on a page outside the list, so nothing is stepped over.
    pages(mfd_page_radar, mfd_page_spin_recovery);
    // Seven steps lead from radar back to radar. With no weapon selected, the sensor and weapon
    // pages that belong to the cycle are passed over without taking a key press.
    const int32_t expected[] = {mfd_page_engine, mfd_page_fuel,      mfd_page_stores, mfd_page_ead,
                                mfd_page_menu,   mfd_page_checklist, mfd_page_radar};
    for (int32_t page : expected) {
        change_lhs_display(0x1A);
        EXPECT_EQ(get_pilot_lhs_mfd_mode(), page);
    }
    // Backwards with Ctrl, and the page the other side shows is stepped over.
    pages(mfd_page_radar, mfd_page_checklist);
    // One step back from radar would be the checklist, but the right DDI shows it, so the cycle
    // goes on to the menu.
    change_lhs_display(KEY_CTRL | 0x1A);
    EXPECT_EQ(get_pilot_lhs_mfd_mode(), mfd_page_menu);
    EXPECT_EQ(mfd_forwards, 0);
    pages(mfd_page_radar, mfd_page_engine);
    // The engine page comes after radar but is on the right DDI, so a single press gives fuel.
    change_lhs_display(0x1A);
    EXPECT_EQ(get_pilot_lhs_mfd_mode(), mfd_page_fuel);
    // MENU may show on both: ] from MENU with MENU on the left gives CHK.
    pages(mfd_page_menu, mfd_page_menu);
    change_rhs_display(0x1B);
    EXPECT_EQ(get_pilot_rhs_mfd_mode(), mfd_page_checklist);
    // From a page outside the list the cycle starts at RDR's place.
    for (int32_t outside : {mfd_page_damaged, mfd_page_spin_recovery, mfd_page_slam_seeker}) {
        pages(outside, mfd_page_menu);
        change_lhs_display(0x1A);
        EXPECT_EQ(get_pilot_lhs_mfd_mode(), mfd_page_engine) << outside;
    }
    // The selected weapon brings in its page.
    current_weapon = 42;
    // Starting from engine, the next page without a weapon would be fuel. Each of the two weapons
    // puts its own page in between, so one press reaches it.
    pages(mfd_page_engine, mfd_page_menu);
    change_lhs_display(0x1A);
    EXPECT_EQ(get_pilot_lhs_mfd_mode(), mfd_page_harm);
    current_weapon = 28;
    pages(mfd_page_engine, mfd_page_menu);
    change_lhs_display(0x1A);
    EXPECT_EQ(get_pilot_lhs_mfd_mode(), mfd_page_maverick);
}

TEST_F(mfd_pages, a_page_the_other_side_shows_swaps_but_menu_and_spin_recovery_may_show_on_both)
{
    // The right side asks for the page on the left, so the two trade places: fuel goes right and
    // the right side's menu goes left. No page is lost and none is shown twice.
    pages(mfd_page_fuel, mfd_page_menu);
    set_pilot_rhs_mfd_mode(mfd_page_fuel);
    EXPECT_EQ(get_pilot_lhs_mfd_mode(), mfd_page_menu);
    EXPECT_EQ(get_pilot_rhs_mfd_mode(), mfd_page_fuel);
    for (int32_t both : {mfd_page_menu, mfd_page_spin_recovery}) {
        // With the menu or spin recovery there is no trade. The left side keeps its page and radar
        // simply gives way on the right.
        pages(both, mfd_page_radar);
        set_pilot_rhs_mfd_mode(both);
        EXPECT_EQ(get_pilot_lhs_mfd_mode(), both);
        EXPECT_EQ(get_pilot_rhs_mfd_mode(), both);
    }
}

TEST_F(mfd_pages, the_combinations_wrap_and_skip_those_whose_weapon_or_sensor_is_missing)
{
    struct {
        // There are eight combinations, 0 to 7, and 4 to 7 need a sensor or weapon. From 3 upwards
        // with nothing fitted, the step passes all four and wraps to 0; from 0 downwards it wraps
        // to 7 and falls through to 3. Weapon 42 makes it stop at 5 and weapon 28 at 7.
        int32_t from, step, weapon, combo, left, right;
    } cases[] = {
        {3, 1, 0, 0, mfd_page_menu, mfd_page_menu},       // FLIR, HARM, SLAM, Maverick all missing
        {0, -1, 0, 3, mfd_page_stores, mfd_page_radar},
        {3, 1, 42, 5, mfd_page_harm, mfd_page_radar},
        {3, 1, 28, 7, mfd_page_maverick, mfd_page_radar},
        {0, 1, 0, 1, mfd_page_fuel, mfd_page_engine},
        {1, 1, 0, 2, mfd_page_checklist, mfd_page_engine},
    };
    for (auto c : cases) {
        current_weapon = c.weapon;
        current_useful_mfd_combo = c.from;
        select_useful_mfd_combo(c.step);
        EXPECT_EQ(current_useful_mfd_combo, c.combo) << c.from << " " << c.step;
        EXPECT_EQ(get_pilot_lhs_mfd_mode(), c.left) << c.from;
        EXPECT_EQ(get_pilot_rhs_mfd_mode(), c.right) << c.from;
    }
}

TEST_F(mfd_pages, a_failed_ddi_refuses_the_cycle_and_shows_page_1_unless_it_is_off)
{
    pages(mfd_page_radar, mfd_page_engine);
    set_skarn_fault_bit(fault_ddi_left, 1);
    // The cycle key leaves the page alone on a failed DDI and posts a message instead. The damaged
    // page appears only at the next update_mfd_failures, so the order of these calls matters.
    change_lhs_display(0x1A);
    EXPECT_EQ(get_pilot_lhs_mfd_mode(), mfd_page_radar);
    EXPECT_TRUE(comms_holds("LEFT DDI FAIL"));
    EXPECT_EQ(comms_first_message->priority, 3);
    EXPECT_EQ(comms_first_message->life, 400);
    update_mfd_failures();
    EXPECT_EQ(get_pilot_lhs_mfd_mode(), mfd_page_damaged);
    EXPECT_EQ(get_pilot_rhs_mfd_mode(), mfd_page_engine);
    set_skarn_fault_bit(fault_ddi_right, 1);
    change_rhs_display(0x1B);
    EXPECT_TRUE(comms_holds("RIGHT DDI FAIL"));
    // The right DDI has failed too, but one that is switched off must stay off and not light up
    // with the damaged page.
    pilot_rhs_mfd_mode = mfd_page_off;
    update_mfd_failures();
    EXPECT_EQ(get_pilot_rhs_mfd_mode(), mfd_page_off);
}

TEST_F(mfd_pages, the_flicker_runs_only_in_its_windows_and_gives_the_pages_back_after)
{
    pages(mfd_page_stores, mfd_page_radar);
    set_skarn_fault_bit(fault_electrical, 1);
    // Both clocks start together at 1,000 and the seed is fixed at 0, so the sequence of flickers
    // is the same on each run. The test then asks for at least one blank and not for a particular
    // count.
    electrical_failure_start_time = 1000;
    total_shutdown_start_time = 1000;
    timer_seed = 0;
    int32_t blanks = 0;
    for (game_clock_time = 1000; game_clock_time < 3000; game_clock_time += 10) {
        update_mfd_failures();
        blanks += get_pilot_lhs_mfd_mode() == mfd_page_damaged || get_pilot_rhs_mfd_mode() == mfd_page_damaged;
    }
    EXPECT_GT(blanks, 0);
    // The pages shown before the flicker are remembered here while a side is blanked. The damaged
    // page must not be taken for one of them, or it would be given back as the pilot's own choice.
    EXPECT_EQ(original_lhs_mfd, mfd_page_stores);
    EXPECT_EQ(original_rhs_mfd, mfd_page_radar);
    // Between the windows the blanked sides get their pages back and nothing flickers.
    for (; game_clock_time < 20000; game_clock_time += 10) {
        update_mfd_failures();
        ASSERT_EQ(get_pilot_lhs_mfd_mode(), mfd_page_stores) << game_clock_time;
        ASSERT_EQ(get_pilot_rhs_mfd_mode(), mfd_page_radar) << game_clock_time;
    }
    // Past 600 s from the shutdown it flickers again.
    blanks = 0;
    // 600 s is 120,000 ticks at 200 a second, so counted from the shutdown at 1,000 the late
    // window opens at 121,000. The loop begins 100 ticks after that.
    for (game_clock_time = 121100; game_clock_time < 123000; game_clock_time += 10) {
        update_mfd_failures();
        blanks += get_pilot_rhs_mfd_mode() == mfd_page_damaged;
    }
    EXPECT_GT(blanks, 0);
    // The same seed gives the same flicker; the next flight forgets the pages.
    const uint32_t seed = timer_seed;
    // The unsigned product wraps at 32 bits, and the result is bits 16 to 30, a number from 0 to
    // 32,767.
    EXPECT_EQ(mfd_flicker_random(), static_cast<int32_t>(((seed * 1103515245u + 12345u) >> 16) & 0x7FFF));
    initialise_mfds();
    EXPECT_EQ(original_lhs_mfd, 0);
    EXPECT_EQ(original_rhs_mfd, 0);
}

TEST_F(mfd_pages, the_display_mode_knobs_step_within_off_and_day)
{
    struct {
        // Request 1 steps down and stops at 0, and request 2 steps up and stops at 2. Request 0
        // leads to 1 from either end. Both knobs must follow the same table.
        int32_t from, request, to;
    } cases[] = {{2, 1, 1}, {1, 1, 0}, {0, 1, 0}, {0, 2, 1}, {1, 2, 2}, {2, 2, 2}, {2, 0, 1}, {0, 0, 1}};
    for (auto c : cases) {
        left_mfd_display_mode = right_mfd_display_mode = c.from;
        toggle_left_mfd_display_mode(c.request);
        toggle_right_mfd_display_mode(c.request);
        EXPECT_EQ(left_mfd_display_mode, c.to) << c.from << " " << c.request;
        EXPECT_EQ(right_mfd_display_mode, c.to) << c.from << " " << c.request;
    }
}

// ---- Colours ---------------------------------------------------------------------------------------

namespace {

// The textbook conversion of hue (degrees), lightness and saturation to 0-255 components.
void reference_hls(double h, double l, double s, int32_t rgb[3])
{
    // q is the highest component and p the lowest, with the lightness halfway between them.
    // Lightness 0.5 and saturation 0.5 give 0.75 and 0.25, so hue 120 comes out as 64, 191, 64.
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    const double hues[3] = {h + 120, h, h - 120};
    for (int32_t i = 0; i < 3; i++) {
        // Adding 360 before fmod keeps the angle from going negative: blue at hue 0 is -120, which
        // becomes 240 and takes the low value. Without it the negative angle would fall into the
        // first, rising branch.
        double t = std::fmod(hues[i] + 360.0, 360.0);
        double v;
        if (t < 60)
            v = p + (q - p) * t / 60;
        else if (t < 180)
            v = q;
        else if (t < 240)
            v = p + (q - p) * (240 - t) / 60;
        else
            v = p;
        rgb[i] = static_cast<int32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    }
}

} // namespace

TEST_F(mfd_pages, the_sixteen_levels_follow_brightness_contrast_night_goggles_and_the_ufc_knobs)
{
    // This fixture does not build the conversion table, so it is made before any colours are
    // calculated.
    create_conv_table();
    struct {
        const char* name;
        int32_t display, mode, goggles;
        // The day row runs from 0.533 down to a tenth of that. Night scales both ends by 0.3, to
        // 0.16 and 0.016, while goggles keep the day's top and take the night's bottom. The ufc
        // row, with both knobs at 12, spans the full 1 to 0.
        double b, c;     // the top and bottom lightness
    } cases[] = {
        {"day", 0, 2, 0, 0.5 * 2 / 3 + 0.2, 0.1 * (0.5 * 2 / 3 + 0.2)},
        {"night", 1, 1, 0, 0.3 * (0.5 * 2 / 3 + 0.2), 0.1 * 0.3 * (0.5 * 2 / 3 + 0.2)},
        {"goggles", 0, 1, 1, 0.5 * 2 / 3 + 0.2, 0.1 * 0.3 * (0.5 * 2 / 3 + 0.2)},
        {"ufc", 2, 2, 0, 1.0 * (0.3 + 0.7), 0.0},
    };
    for (auto c : cases) {
        left_mfd_display_mode = right_mfd_display_mode = c.mode;
        night_vision = c.goggles;
        UFCD_Brightness = UFCD_Contrast = 12;
        calculate_mfd_colours(c.display);
        // The range is cut into 16 steps counted from the bottom, so level 1 is the bottom itself
        // and level 16 stays one step short of the top. By day the step is 0.03, which puts level
        // 16 at 0.503 and not 0.533.
        const double s = (c.b - c.c) / 16;
        struct {
            double hue, saturation;
            uint16_t* const* levels;
        } colours[] = {{0, 0.5, mfd_colour_levels[0]}, {120, 0.5, mfd_colour_levels[1]},
                       {60, 0.5, mfd_colour_levels[2]}, {0, 0.99, mfd_colour_levels[3]}};
        for (auto& colour : colours)
            for (int32_t level : {1, 8, 16}) {
                int32_t want[3], got[3];
                reference_hls(colour.hue, c.c + (level - 1) * s, colour.saturation, want);
                Get16BitColour(*colour.levels[level - 1], &got[0], &got[1], &got[2]);
                // The colour went through 16 bits, where a component has five or six bits and
                // moves in steps of up to about 8, so the comparison allows 9.
                for (int32_t i = 0; i < 3; i++)
                    EXPECT_NEAR(got[i], want[i], 9) << c.name << " hue " << colour.hue << " level " << level;
            }
    }
    // The fixture does not reset the goggles flag, so it is cleared here for the tests that
    // follow.
    night_vision = 0;
    left_mfd_display_mode = right_mfd_display_mode = 2;
    // The named colours are the levels.
    EXPECT_EQ(&COL_MFD_G16, mfd_colour_levels[1][15]);
    EXPECT_EQ(&COL_MFD_Y10, mfd_colour_levels[2][9]);
    EXPECT_EQ(&COL_MFD_Y1T, mfd_colour_levels[3][0]);
}

// ---- The movable displays --------------------------------------------------------------------------

namespace {

// Points the user folder at a temporary tree, so that layouts are saved and loaded there, and
// starts with movable displays in cockpit mode 0. The tests drive the global moveable_displays
// array through the file, the parser or the pointer.
struct display_layout : testing::Test {
    file_tree user;
    void SetUp() override
    {
        platform::set_user_folder(user.root.c_str());
        set_cockpit_mode(0);
        moveable_avionics = 1;
    }
    void TearDown() override
    {
        // The save is taken off the exit list, so that it cannot run when the program ends and
        // write a layout after this test's folder has gone.
        unregister_exit(save_avionics_display_positions);
        platform::set_user_folder("");
        moveable_avionics = 0;
        set_cockpit_mode(0);
        ingame_mouse_x = ingame_mouse_y = ingame_mouse_b = 0;
    }
    static void parse(const std::string& text)
    {
        parse_avionics_display_positions(text.data(), text.size());
    }
};

} // namespace

TEST_F(display_layout, a_layout_saved_at_1_6_comes_back_within_a_pixel_and_reads_as_pixels_at_1_0)
{
    set_cockpit_mode(2);
    ASSERT_FLOAT_EQ(cockpit_multiplier, 1.6f);
    default_avionics_display_positions();
    // These numbers are chosen to leave fractions when divided by 1.6, so that the rounding is
    // really tested.
    moveable_displays[4] = {333, 201, 291, 227, 1};
    moveable_display before[moveable_display_count];
    std::memcpy(before, moveable_displays, sizeof before);
    save_avionics_display_positions();
    const std::string saved = user.read("cockpit/displays.dta");
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 8);
    EXPECT_EQ(saved.substr(saved.find("208 "), 16), "208 125 181 141 ");    // 333 / 1.6 and so on, truncated
    // The array is put back to the defaults, so the saved values can only return by being loaded.
    default_avionics_display_positions();
    load_avionics_display_positions();
    for (int32_t i = 0; i < moveable_display_count; i++) {
        EXPECT_NEAR(moveable_displays[i].x, before[i].x, 1) << i;
        EXPECT_NEAR(moveable_displays[i].y, before[i].y, 1) << i;
        // The width 291 is stored as 181, and 181 x 1.6 is 289.6. Loading it as 290 is within one
        // pixel, but truncating to 289 would be two off and fail here.
        EXPECT_NEAR(moveable_displays[i].width, before[i].width, 1) << i;
        EXPECT_NEAR(moveable_displays[i].height, before[i].height, 1) << i;
        EXPECT_EQ(moveable_displays[i].enabled, 1);
    }
    // The same file is now read at a multiplier of 1, so the stored 208 and 181 come back
    // unscaled.
    set_cockpit_mode(0);
    load_avionics_display_positions();
    EXPECT_EQ(moveable_displays[4].x, 208);
    EXPECT_EQ(moveable_displays[4].width, 181);
}

TEST_F(display_layout, a_short_file_keeps_the_defaults_and_bad_rectangles_are_held_inside_the_picture)
{
    default_avionics_display_positions();
    moveable_display defaults[moveable_display_count];
    std::memcpy(defaults, moveable_displays, sizeof defaults);
    parse("20 30 100 100 1\n40 50 100 100 1\n60 70 100 100 1\n");
    EXPECT_EQ(moveable_displays[2].x, 60);
    for (int32_t i = 3; i < moveable_display_count; i++) {
        EXPECT_EQ(moveable_displays[i].x, defaults[i].x) << i;
        EXPECT_EQ(moveable_displays[i].height, defaults[i].height) << i;
    }
    // A line cut short keeps its own default too; the lines after it still count.
    parse("20 30 100\n40 50 100 100 1\n");
    // Display 0 was given x = 20 by the parse before, so finding the default shows that a parse
    // begins from the defaults and does not keep the last layout for a line it cannot use.
    EXPECT_EQ(moveable_displays[0].x, defaults[0].x);
    EXPECT_EQ(moveable_displays[1].x, 40);
    struct {
        // Sizes are held between 40 and the picture, and positions so that the whole rectangle
        // stays inside: 5000 with a width of 100 becomes the picture's width less 100. The last
        // row's width does not fit in 32 bits and must come out as the full width, not as a
        // wrapped number.
        const char* line;
        int32_t x, y, w, h;
    } cases[] = {
        {"10 10 -50 -9 1", 10, 10, 40, 40},
        {"5000 5000 100 100 1", cockpit_bitmap_w - 100, cockpit_bitmap_h - 100, 100, 100},
        {"-300 -7 60 60 1", 0, 0, 60, 60},
        {"0 0 99999999999 5 1", 0, 0, cockpit_bitmap_w, 40},
    };
    for (auto c : cases) {
        parse(c.line);
        const moveable_display& d = moveable_displays[0];
        EXPECT_EQ(d.x, c.x) << c.line;
        EXPECT_EQ(d.y, c.y) << c.line;
        EXPECT_EQ(d.width, c.w) << c.line;
        EXPECT_EQ(d.height, c.h) << c.line;
        EXPECT_EQ(d.enabled, 1) << c.line;
    }
}

TEST_F(display_layout, the_fixed_layout_writes_no_file_and_a_missing_file_gives_the_defaults)
{
    moveable_avionics = 0;
    load_avionics_display_positions();
    EXPECT_EQ(moveable_displays[0].x, 367);
    EXPECT_EQ(moveable_displays[2].height, 176);
    // Saving with the fixed layout must leave the folder empty. That also sets up the next step,
    // where the movable layout finds no file and falls back to its defaults.
    save_avionics_display_positions();
    EXPECT_FALSE(std::filesystem::exists(user.path("cockpit/displays.dta")));
    moveable_avionics = 1;
    load_avionics_display_positions();
    EXPECT_EQ(moveable_displays[1].x, 300);
}

TEST_F(display_layout, the_corner_resizes_inside_moves_and_overlapping_displays_move_together)
{
    load_avionics_display_positions();
    // With the view offsets at zero, the point set below is the same as the picture's own column
    // and row.
    virtual_offset_x = virtual_offset_y = 0;
    // Pointer x is half the screen to the left of the picture's column.
    const auto point = [](int32_t px, int32_t py) {
        ingame_mouse_x = px - half_cockpit_screen_w;
        ingame_mouse_y = py;
    };
    // Display 0 covers 10 to 150 and display 1 covers 100 to 240 each way, so they overlap between
    // 100 and 150. The point 50, 50 is inside display 0 alone.
    moveable_displays[0] = {10, 10, 140, 140, 1};
    moveable_displays[1] = {100, 100, 140, 140, 1};
    point(50, 50);
    move_avionics_display(5, 7, 1);
    EXPECT_EQ(moveable_displays[0].x, 15);
    EXPECT_EQ(moveable_displays[0].y, 17);
    point(150, 150);    // the bottom-right corner of 0, inside 1
    // After the first move display 0 ends at 155, 157, so 150, 150 lies within its corner area and
    // also inside display 1. One drag therefore does two things: display 0 grows by 3 and 4, and
    // display 1 moves by the same amounts.
    move_avionics_display(3, 4, 1);
    EXPECT_EQ(moveable_displays[0].width, 143);
    EXPECT_EQ(moveable_displays[0].height, 144);
    EXPECT_EQ(moveable_displays[1].x, 103);
    EXPECT_EQ(moveable_displays[1].y, 104);
    // Without the left button, or with the fixed layout, nothing moves; a resize stops at 40.
    move_avionics_display(3, 4, 2);
    moveable_avionics = 0;
    move_avionics_display(3, 4, 1);
    moveable_avionics = 1;
    EXPECT_EQ(moveable_displays[1].x, 103);
    point(150, 150);
    // The point still lies in display 0's corner, as that display now ends at 158, 161. Shrinking
    // it by 500 would make the size negative, so it is held at 40 each way.
    move_avionics_display(-500, -500, 1);
    EXPECT_EQ(moveable_displays[0].width, 40);
    EXPECT_EQ(moveable_displays[0].height, 40);
}
