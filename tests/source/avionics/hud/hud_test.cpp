// tests/source/avionics/hud/hud_test.cpp
// The HUD's frame: the symbology mode and the master mode, the flight start, the knobs and the
// colour, the flashes, the peak g, the failure roll, and the glass's viewport and window.
#include "source/avionics/hud/hud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "library/2dvisual/viewport.h"
#include "library/config/prefs.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "platform/files.h"
#include "source/avionics/avionics.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/switches.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"
#include "source/radar/agradar.h"
#include "source/radar/radar.h"
#include "source/sound/gamefx.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "tests/support/display_setup.h"
#include "tests/support/file_tree.h"
#include "tests/support/raster_screen.h"

using namespace skarn;

namespace {

// Checks the HUD's frame logic by setting program-wide state, calling one function or dispatching
// a key, and reading the globals and pixels that result. SetUp builds the display, points the
// preferences at a temporary folder and only then starts the HUD, because the start reads the knob
// positions from there. Time is the game clock, which the tests move by hand, so flashes, flicker
// and failure windows can be checked to the tick. The later tests draw whole frames on raster
// screens and look at what changed.
struct hud : testing::Test {
    file_tree user;
    viewpoint aircraft{};
    test_support::raster_screen cockpit{640, 480};     // the panorama's screen the HUD draws on
    void SetUp() override
    {
        initialise_maths_library();
        aircraft = {};
        aircraft.z = 5000 << 8;
        mat_identity_3x3(aircraft.matrix);
        model_vp = &aircraft;
        test_support::set_up_display();
        create_conv_table();
        // Has to come before the HUD's start: the empty folder makes the knobs fall back to 23 and
        // 0 whatever settings the machine holds.
        platform::set_user_folder(user.root.c_str());
        set_preferences_filename("prefs.cfg");
        set_game_flow(game_flow_none);
        current_weapon = 0;
        current_target = {};
        current_radar_mode = radar_mode_rws;
        air_radar_active = 1;
        ground_radar_active = 0;
        temporary_con_delivery_mode = 0;
        skarn_faults = {};
        electrical_failure_start_time = total_shutdown_start_time = 0;
        game_clock_time = 0;
        view_mode = 0;
        night_vision = 0;
        // With 320 and 81 the whole glass is on the screen; the clipping test measures its moves
        // from here.
        pilots_panoramic_cockpit_offset_x = 320;
        pilots_panoramic_cockpit_offset_y = 81;
        initialise_hud_display();
        // The start itself requests a redraw, so the mask is cleared to let tests compare it with
        // exactly their own bit.
        cockpit_switches_to_redraw = 0;
    }
    void TearDown() override
    {
        for (int32_t key : {0x2023, 0x4023, 73, 81, 79})
            unregister_key(key);
        // Written while the temporary folder still exists; the member that owns it is destroyed
        // after TearDown.
        do_save_preferences_file();
        model_vp = nullptr;
    }
};

// With no weapon, a leftover missile mode such as 4 falls back to 1 and a ground weapon mode such
// as 12 to 5, while 0, 1 and 5 stay. Weapon 21 gives 2 with the air radar alone and 6 with the
// ground radar alone; with both or neither the last mode is kept. For weapons 29, 35, 41 and 49
// the delivery setting decides: 1 gives 19, 2 gives 20, and 0 or 3 gives 18. The last six weapons
// drop to mode 0.
TEST_F(hud, the_mode_follows_the_weapon_the_radar_and_the_last_mode)
{
    // Radar flags: 1 air only, 2 ground only, 0 neither, 3 both.
    struct { int32_t weapon, radar, delivery, last, expected; } cases[] = {
        {0, 1, 0, 4, 1},   {0, 1, 0, 12, 5},  {0, 1, 0, 0, 0},   {0, 1, 0, 1, 1},  {0, 1, 0, 5, 5},
        {21, 1, 0, 0, 2},  {21, 2, 0, 0, 6},  {21, 3, 0, 3, 3},  {21, 0, 0, 13, 13}, {22, 1, 0, 5, 2},
        {22, 2, 0, 1, 6},  {23, 1, 0, 0, 3},  {24, 2, 0, 0, 4},  {25, 1, 0, 0, 7},  {26, 1, 0, 0, 7},
        {27, 1, 0, 0, 12}, {28, 1, 0, 0, 12}, {29, 1, 0, 0, 18}, {35, 1, 1, 0, 19}, {41, 1, 2, 0, 20},
        {49, 1, 3, 0, 18}, {42, 1, 0, 0, 13}, {44, 1, 0, 0, 17}, {45, 1, 0, 0, 14}, {46, 1, 0, 0, 15},
        {47, 1, 0, 0, 15}, {50, 1, 0, 0, 15}, {1, 1, 0, 4, 0},   {20, 1, 0, 4, 0},  {43, 1, 0, 4, 0},
        {48, 1, 0, 4, 0},  {51, 1, 0, 4, 0},  {126, 1, 0, 4, 0},
    };
    for (auto c : cases) {
        current_weapon = c.weapon;
        // Bit 0 is the air radar and bit 1 the ground radar, so 2 gives air 0 and ground 1.
        air_radar_active = c.radar & 1;
        ground_radar_active = (c.radar >> 1) & 1;
        temporary_con_delivery_mode = c.delivery;
        hud_mode = last_hud_mode = c.last;
        update_hud_mode();
        EXPECT_EQ(hud_mode, c.expected) << "weapon " << c.weapon << " radar " << c.radar << " after " << c.last;
        EXPECT_EQ(last_hud_mode, c.expected);
        // The master mode is derived from the HUD mode: 0 is NAV (1), 1 to 4 are AIR (2), and 5
        // upwards is GROUND (3).
        EXPECT_EQ(get_aircraft_master_mode(), c.expected == 0 ? 1 : c.expected <= 4 ? 2 : 3);
    }
}

TEST_F(hud, master_modes_post_their_message_once_and_set_weapon_radar_and_switch)
{
    // The counter runs on across tests, so messages are counted from this value.
    const int32_t posted = comms_panel_messages;
    // Page Up twice: AIR, then NAV, which also drops the weapon.
    current_weapon = 23;
    dispatch_key(73);
    EXPECT_EQ(last_master_mode, 2);
    EXPECT_EQ(hud_mode, 1);
    EXPECT_EQ(last_hud_mode, 1);
    EXPECT_STREQ(last_comms_panel_message, "AIR MASTER MODE");
    EXPECT_EQ(last_comms_panel_priority, 2);
    EXPECT_EQ(last_comms_panel_life, 400);
    EXPECT_EQ(current_weapon, 0);
    // Equality, not a mask test: bit 2 is the one redraw request the key may leave.
    EXPECT_EQ(cockpit_switches_to_redraw, uint64_t{1} << 2);
    // The gun, which AIR would keep, shows that NAV drops it as well.
    current_weapon = 21;
    dispatch_key(73);
    EXPECT_EQ(last_master_mode, 1);
    EXPECT_EQ(hud_mode, 0);
    EXPECT_STREQ(last_comms_panel_message, "NAV MASTER MODE");
    EXPECT_EQ(current_weapon, 0);
    EXPECT_EQ(comms_panel_messages, posted + 2);

    // The same mode again: no message, the weapon kept.
    current_weapon = 24;
    // Asking for the mode already set returns without its side effects; otherwise weapon 24 would
    // be dropped as 21 was.
    set_master_mode(1);
    EXPECT_EQ(comms_panel_messages, posted + 2);
    EXPECT_EQ(current_weapon, 24);

    // AIR keeps the gun but not the gun pod; AIR from MAP selects RWS.
    struct { int32_t weapon, kept; } air[] = {{21, 21}, {22, 0}};
    for (auto c : air) {
        // Back to NAV before each case, since a second request for AIR would be a repeat and
        // change nothing.
        set_master_mode(1);
        current_weapon = c.weapon;
        // Selected beforehand so that finding RWS afterwards proves AIR made the switch.
        select_ag_radar_mode(radar_mode_map);
        set_master_mode(2);
        EXPECT_EQ(current_weapon, c.kept);
        EXPECT_EQ(current_radar_mode, radar_mode_rws);
        EXPECT_EQ(air_radar_active, 1);
    }
    // GROUND selects MAP and keeps the gun; Page Down again and End give NAV.
    current_weapon = 21;
    dispatch_key(81);
    EXPECT_STREQ(last_comms_panel_message, "GROUND MASTER MODE");
    EXPECT_EQ(hud_mode, 5);
    EXPECT_EQ(current_radar_mode, radar_mode_map);
    EXPECT_EQ(ground_radar_active, 1);
    EXPECT_EQ(current_weapon, 21);
    // Page Down acts as a toggle: GROUND to NAV here, then GROUND again below, so that End has a
    // mode to leave.
    dispatch_key(81);
    EXPECT_EQ(last_master_mode, 1);
    dispatch_key(81);
    EXPECT_EQ(last_master_mode, 3);
    dispatch_key(79);
    EXPECT_EQ(last_master_mode, 1);
}

// The game type counts in a quick start alone: 1 starts in mode 1, 2 in mode 5, and 0 in mode 0.
// The other flows tested start in mode 0 whatever the type.
TEST_F(hud, the_flight_start_sets_the_mode_by_game_flow_and_reads_the_knobs)
{
    struct { int32_t flow, type, expected; } cases[] = {
        {game_flow_quick_start, 1, 1}, {game_flow_quick_start, 2, 5}, {game_flow_quick_start, 0, 0},
        {game_flow_single_missions, 1, 0}, {game_flow_campaign, 2, 0}, {game_flow_none, 1, 0},
    };
    for (auto c : cases) {
        set_game_flow(c.flow);
        quickstart_game_type = c.type;
        // A mode none of the cases expects, so a start that left it untouched would fail.
        hud_mode = 17;
        initialise_hud_display();
        EXPECT_EQ(hud_mode, c.expected) << c.flow << " " << c.type;
        EXPECT_EQ(last_hud_mode, c.expected);
    }
    // Absent preferences: 23 and 0, and the start values of the state.
    EXPECT_EQ(hud_brt_switch_posn, 23);
    EXPECT_EQ(hud_hue_switch_posn, 0);
    EXPECT_EQ(hud_on, 1);
    EXPECT_EQ(ccwr_guns_toggle, 1);
    EXPECT_EQ(vv_reference_status, 3);
    EXPECT_EQ(velocity_vector_mode, 1);
    EXPECT_EQ(flash_value, 1);
    EXPECT_EQ(hud_flash_25_value, 1);
    EXPECT_EQ(last_master_mode, 0);
    // Masked, because the start may ask for other switches to be redrawn too.
    EXPECT_NE(cockpit_switches_to_redraw & (uint64_t{1} << 27), 0u);
    // update_hud_prefs writes them back; the next start reads them; out of travel is held.
    hud_brt_switch_posn = 40;
    hud_hue_switch_posn = 30;
    update_hud_prefs();
    EXPECT_NE(user.read("prefs.cfg").find("HUD Brightness = 40"), std::string::npos) << user.read("prefs.cfg");
    EXPECT_NE(user.read("prefs.cfg").find("HUD Hue = 30"), std::string::npos);
    initialise_hud_display();
    EXPECT_EQ(hud_brt_switch_posn, 40);
    EXPECT_EQ(hud_hue_switch_posn, 30);
    // Each value lies beyond one end of its knob's travel: 1000 is held at 48 and -5 at 0.
    set_preferences_int("HUD Brightness", 1000);
    set_preferences_int("HUD Hue", -5);
    initialise_hud_display();
    EXPECT_EQ(hud_brt_switch_posn, 48);
    EXPECT_EQ(hud_hue_switch_posn, 0);
}

// The standard HLS to RGB conversion, components 0-255.
static void hls_to_rgb(double h, double l, double s, int32_t rgb[3])
{
    // q is the largest component and p the smallest. For lightness 0.46 and saturation 0.99, q is
    // 0.9154 and p 0.0046.
    const double q = l <= 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    auto value = [&](double hue) {
        // Adding a full turn first keeps the blue part's hue positive: 0 - 120 becomes 240, which
        // yields p.
        hue = std::fmod(hue + 360.0, 360.0);
        double v = hue < 60 ? p + (q - p) * hue / 60 : hue < 180 ? q : hue < 240 ? p + (q - p) * (240 - hue) / 60 : p;
        // A component of exactly 1.0 would scale to 256, so it is held at 255.
        return std::clamp(static_cast<int32_t>(v * 256), 0, 255);
    };
    rgb[0] = value(h + 120);
    rgb[1] = value(h);
    rgb[2] = value(h - 120);
}

// Direction 1 turns a knob down and 2 turns it up, one step a call. A turn against a stop, such as
// 48 up or 0 down, leaves the value alone and makes no click, yet still requests a redraw.
TEST_F(hud, the_knobs_click_on_their_detents_and_give_the_colour)
{
    // Brightness (switch 22) clicks on values 3 modulo 4 down and 0 up, hue (switch 23) on 6
    // and 0 modulo 7.
    struct { bool hue; int32_t start, direction, end, click; } turns[] = {
        {false, 48, 2, 48, 0}, {false, 47, 2, 48, 1}, {false, 4, 1, 3, 1}, {false, 5, 1, 4, 0},
        {false, 0, 1, 0, 0},   {false, 3, 2, 4, 1},   {false, 1, 1, 0, 0},  {true, 84, 2, 84, 0},
        {true, 6, 2, 7, 1},    {true, 7, 1, 6, 1},    {true, 8, 1, 7, 0},   {true, 0, 1, 0, 0},
        {true, 13, 2, 14, 1},  {true, 20, 1, 19, 0},
    };
    for (auto c : turns) {
        int32_t& knob = c.hue ? hud_hue_switch_posn : hud_brt_switch_posn;
        // Gives the hue turns a lit HUD to work on; for a brightness turn the next line overwrites
        // it.
        hud_brt_switch_posn = 20;
        knob = c.start;
        const int32_t played = cockpit_sound_effects_played;
        cockpit_switches_to_redraw = 0;
        (c.hue ? adjust_hud_hue : adjust_hud_brightness)(c.direction);
        EXPECT_EQ(knob, c.end) << c.hue << " " << c.start << " " << c.direction;
        EXPECT_EQ(cockpit_sound_effects_played - played, c.click) << c.hue << " " << c.start << " " << c.direction;
        if (c.click) {
            EXPECT_EQ(last_cockpit_sound_effect, 607);
        }
        if (!c.hue) {
            // The brightness knob is also the power switch: turning 1 down to 0 switches the HUD
            // off, and any value above 0 has it on.
            EXPECT_EQ(hud_on, c.end > 0 ? 1 : 0);
        }
        EXPECT_EQ(cockpit_switches_to_redraw, uint64_t{1} << (c.hue ? 23 : 22));
    }

    // The colour: hue knob x 4 degrees, lightness knob x 0.02 (x 0.3 dimmed), saturation 0.99;
    // with the goggles hue 100 and always x 0.3.
    struct { int32_t brightness, hue, dim, goggles; double h, l; } colours[] = {
        {23, 0, 0, 0, 0, 0.46},     {48, 30, 0, 0, 120, 0.96}, {40, 15, 1, 0, 60, 0.24},
        {30, 84, 0, 1, 100, 0.18},  {30, 84, 1, 1, 100, 0.18}, {10, 45, 0, 0, 180, 0.2},
    };
    // Knob 40 dimmed gives 40 x 0.02 x 0.3 = 0.24. With goggles, knob 30 gives 0.18 whether dimmed
    // or not, so the factor is not applied twice, and the hue knob's 84 is ignored in favour of
    // 100.
    for (auto c : colours) {
        hud_brt_switch_posn = c.brightness;
        hud_hue_switch_posn = c.hue;
        dim_controls = c.dim;
        night_vision = c.goggles;
        adjust_hud_colour();
        int32_t want[3], got[3];
        hls_to_rgb(c.h, c.l, 0.99, want);
        Get16BitColour(hud_colour, &got[0], &got[1], &got[2]);
        // A 16-bit colour keeps as few as five bits a component, so steps of 8 are the finest that
        // can be asked for.
        for (int32_t i = 0; i < 3; i++)
            EXPECT_NEAR(got[i], want[i], 8) << "brightness " << c.brightness << " hue " << c.hue << " part " << i;
    }
    // SetUp resets the goggles but not the dimming, which would otherwise darken the colours of
    // later tests.
    night_vision = 0;
    dim_controls = 0;
}

TEST_F(hud, the_switch_keys_declutter_and_change_the_altimeter)
{
    // A held peak is planted so the loop can show that levels 1 and 2 leave it alone.
    peak_acceleration_value = -4.5;
    peak_acceleration_set = 1;
    for (int32_t level : {1, 2}) {
        cockpit_switches_to_redraw = 0;
        dispatch_key(0x2023);
        EXPECT_EQ(get_hud_reject_level(), level);
        EXPECT_EQ(last_cockpit_sound_effect, 609);
        EXPECT_EQ(cockpit_switches_to_redraw, 1u);
        EXPECT_EQ(peak_acceleration_set, 1);
    }
    dispatch_key(0x2023);
    EXPECT_EQ(get_hud_reject_level(), 0);
    EXPECT_EQ(peak_acceleration_set, 0) << "the wrap to 0 clears the held peak g";
    EXPECT_EQ(peak_acceleration_value, 0.0);

    cockpit_switches_to_redraw = 0;
    dispatch_key(0x4023);
    EXPECT_EQ(hud_altimeter_mode, 1);
    EXPECT_EQ(cockpit_switches_to_redraw, 2u);
    dispatch_key(0x4023);
    EXPECT_EQ(hud_altimeter_mode, 0);

    // The contrast cycle nothing calls.
    for (uint32_t from : {1u, 208u, 223u, 5u}) {
        hud_colour = from;
        change_hud_contrast();
        EXPECT_EQ(hud_colour, from == 1 ? 208u : from == 208 ? 223u : from == 223 ? 1u : from);
    }
}

// A flash toggles once more than 100 ticks (slow) or 40 ticks (fast) have passed since its own
// last toggle. The fast one turns at 41, holds at 81 because just 40 have passed, and turns again
// at 82 and 123. With no call until 201 it toggles once there and counts on from that tick, so 202
// changes the slow one alone.
TEST_F(hud, the_flashes_toggle_after_101_and_41_ticks)
{
    struct { int32_t clock, slow, fast; } steps[] = {
        {40, 1, 1}, {41, 1, 0}, {81, 1, 0}, {82, 1, 1}, {100, 1, 1}, {101, 0, 1}, {123, 0, 0}, {201, 0, 1}, {202, 1, 1},
    };
    for (auto s : steps) {
        game_clock_time = s.clock;
        update_flash_value();
        EXPECT_EQ(flash_value, s.slow) << s.clock;
        EXPECT_EQ(hud_flash_25_value, s.fast) << s.clock;
    }
}

// Loads are compared by magnitude but stored with their sign. 3.9 is below the threshold, 4.0 does
// not beat the held -4.1, 5.5 does, -5.0 does not displace 5.5, and -6.0 does.
TEST_F(hud, the_peak_g_holds_loads_of_4_and_more)
{
    struct { double g; double held; int32_t set; } steps[] = {
        {3.9, 0.0, 0}, {-4.1, -4.1, 1}, {3.9, -4.1, 1}, {4.0, -4.1, 1}, {5.5, 5.5, 1}, {-5.0, 5.5, 1}, {-6.0, -6.0, 1},
    };
    for (auto s : steps) {
        cockpit_display_values.normal_acceleration = s.g;
        monitor_peak_acceleration_for_hud();
        EXPECT_EQ(peak_acceleration_value, s.held) << s.g;
        EXPECT_EQ(peak_acceleration_set, s.set) << s.g;
    }
    reset_peak_acceleration();
    EXPECT_EQ(peak_acceleration_value, 0.0);
    EXPECT_EQ(peak_acceleration_set, 0);
    // The load is program-wide state, so it goes back to level flight's 1 g.
    cockpit_display_values.normal_acceleration = 1.0;
}

// A seed whose first roll of the program-wide generator is (or is not) 3 or less.
static uint32_t seed_rolling(bool flicker)
{
    for (uint32_t seed = 1;; seed++) {
        // The namespace is spelled out because the C library has functions of the same names.
        // Testing a seed uses up its first roll, so callers must seed again with the value
        // returned.
        skarn::srand(seed);
        if ((skarn::rand() % 10 <= 3) == flicker)
            return seed;
    }
}

// A fault is rolled once, on the first frame drawn with it: a remainder of 0 to 3 gives setting 2,
// flickering, and 4 to 9 gives setting 1, dead.
TEST_F(hud, a_hud_fault_rolls_flickering_or_dead)
{
    test_support::raster_screen screen(640, 480);
    set_skarn_fault_bit(fault_hud, 1);
    skarn::srand(seed_rolling(false));
    draw_hud_display();
    EXPECT_EQ(hud_damage_setting, 1) << "above 3: dead";
    // Dead stays dead: no new roll, and nothing is drawn.
    for (int32_t i = 0; i < 20; i++) {
        // Twenty steps make 10,000 ticks, many times the longest flicker interval, so a revival
        // would show.
        game_clock_time += 500;
        draw_hud_display();
        EXPECT_EQ(hud_damage_setting, 1);
    }
    EXPECT_TRUE(screen.changed().empty());

    // Starting the HUD again clears the dead setting; without that no second roll would take
    // place.
    initialise_hud_display();
    game_clock_time = 0;
    skarn::srand(seed_rolling(true));
    draw_hud_display();
    EXPECT_EQ(hud_damage_setting, 2) << "3 or less: flickering";
    EXPECT_EQ(hud_on, 0) << "the first toggle comes at once";
    int32_t last_toggle = 0, toggles = 0;
    uint8_t was = hud_on;
    // Stepping tick by tick measures the time between toggles exactly.
    for (game_clock_time = 1; game_clock_time < 20000; game_clock_time++) {
        draw_hud_display();
        if (hud_on != was) {
            EXPECT_GE(game_clock_time - last_toggle, 400);
            EXPECT_LE(game_clock_time - last_toggle, 1199);
            last_toggle = game_clock_time;
            was = hud_on;
            toggles++;
        }
    }
    // Even at the longest interval of 1,199 ticks, 16 toggles fit: 16 x 1,199 is 19,184.
    EXPECT_GT(toggles, 15);
    set_skarn_fault_bit(fault_hud, 0);
}

// The electrical fault reaches the HUD in two spans: the first 2,000 ticks, and from 120,001 ticks
// after the total shutdown time onwards. In between the HUD has power. The cases sit on both sides
// of each limit: 1999 against 2000, and 120000 against 120001.
TEST_F(hud, the_generator_failure_windows)
{
    set_skarn_fault_bit(fault_electrical, 1);
    struct { int32_t since_failure, since_shutdown; bool rolls; } cases[] = {
        {0, 0, true}, {1999, 1999, true}, {2000, 2000, false}, {50000, 120000, false}, {50000, 120001, true},
    };
    for (auto c : cases) {
        // Late enough that both start times stay positive; the largest offset leaves 79,999.
        game_clock_time = 200000;
        electrical_failure_start_time = game_clock_time - c.since_failure;
        total_shutdown_start_time = game_clock_time - c.since_shutdown;
        hud_damage_setting = 0;
        // Switched off beforehand, so finding it on shows that drawing with power restored it.
        hud_on = 0;
        // A seed that rolls dead makes the outcome certain whenever a roll happens.
        skarn::srand(seed_rolling(false));
        update_hud_mode();
        draw_hud_display();
        if (c.rolls) {
            EXPECT_EQ(hud_damage_setting, 1) << c.since_failure << " " << c.since_shutdown;
        } else {
            EXPECT_EQ(hud_damage_setting, 0) << c.since_failure << " " << c.since_shutdown;
            EXPECT_EQ(hud_on, 1) << "the HUD works on the remaining power";
        }
    }
    // A dead HUD comes back in the window between.
    hud_damage_setting = 1;
    // At 3,000 ticks both times lie between the two limits.
    electrical_failure_start_time = game_clock_time - 3000;
    total_shutdown_start_time = game_clock_time - 3000;
    draw_hud_display();
    EXPECT_EQ(hud_damage_setting, 0);
    set_skarn_fault_bit(fault_electrical, 0);
}

// Where a HUD point lands on the screen with the current viewport and window.
static void screen_of(int32_t x, int32_t y, int32_t* sx, int32_t* sy)
{
    transform_2d_point(x, y, sx, sy);
}

TEST_F(hud, the_glass_is_clipped_to_the_screen_and_keeps_its_symbols_in_place)
{
    // A copy of the glass's place on the panorama, from which the expected screen positions are
    // worked out.
    const hud_rectangle r = hud_viewport;
    ASSERT_EQ(r.x, 528);
    ASSERT_EQ(r.width, 223);
    // Centred: the whole glass, the whole window.
    calculate_pilots_viewport_and_window();
    ASSERT_EQ(pilots_hud_visible, 1);
    // The window is in 16.16 fixed point: 16 units each side, and 12.8 units up, which truncates
    // to 838860.
    EXPECT_EQ(window_x_min_2d, -16 * 65536);
    EXPECT_EQ(window_x_max_2d, 16 * 65536);
    EXPECT_EQ(window_y_max_2d, 838860);
    // Screen position is panorama position less the offset: 528 - 320 = 208.
    EXPECT_EQ(viewport_x_min_2d, r.x - 320);

    // Moved so part of the glass is off the screen: a point still shown keeps its pixel.
    struct { int32_t dx, dy; } moves[] = {{300, 0}, {400, 0}, {-250, 0}, {-400, 0}, {0, 50}, {0, -330}, {300, 60}};
    for (auto m : moves) {
        // At +300 the left edge falls at 208 - 300 = -92, so 92 of the 223 columns are cut; at
        // +400 just 31 remain. At -400 the glass starts at 608, leaving 32 columns at the right.
        pilots_panoramic_cockpit_offset_x = 320 + m.dx;
        pilots_panoramic_cockpit_offset_y = 81 + m.dy;
        calculate_pilots_viewport_and_window();
        ASSERT_EQ(pilots_hud_visible, 1) << m.dx << " " << m.dy;
        // The middle of the clipped window is on the glass both before and after the move, so it
        // can be compared in the two.
        const int32_t px = (window_x_min_2d + window_x_max_2d) / 2, py = (window_y_min_2d + window_y_max_2d) / 2;
        int32_t sx, sy, cx, cy;
        screen_of(px, py, &sx, &sy);
        visual_2d_state moved;
        // Working out the centred view overwrites the current viewport and window. The moved ones
        // are kept here and put back for the checks below.
        store_2d_visual(&moved);
        pilots_panoramic_cockpit_offset_x = 320;
        pilots_panoramic_cockpit_offset_y = 81;
        calculate_pilots_viewport_and_window();
        screen_of(px, py, &cx, &cy);
        restore_2d_visual(&moved);
        // Moving the view right shifts the symbols left by the same number of pixels; one pixel is
        // allowed for rounding.
        EXPECT_NEAR(sx, cx - m.dx, 1) << m.dx << " " << m.dy;
        EXPECT_NEAR(sy, cy - m.dy, 1) << m.dx << " " << m.dy;
        // The window has to shrink on the side where the viewport is cut. Clipping the viewport
        // alone would squeeze the full symbology into the part left.
        if (m.dx > 0) {
            EXPECT_GT(window_x_min_2d, -16 * 65536);
        }
        if (m.dx < 0) {
            EXPECT_LT(window_x_max_2d, 16 * 65536);
        }
        if (m.dy > 0) {
            EXPECT_LT(window_y_max_2d, 838860);
        }
        if (m.dy < 0) {
            EXPECT_GT(window_y_min_2d, -838860);
        }
        EXPECT_GE(viewport_x_min_2d, 0);
        EXPECT_LE(viewport_x_max_2d, 639);
    }
    // Wholly off: not visible and nothing drawn.
    test_support::raster_screen screen(640, 480);
    // A bomb without a target has something to draw, so an empty screen below is due to the glass
    // being out of view.
    current_weapon = 29;
    // The nearest offsets that hide it: 751 puts the last column at -1, and -112 puts the first at
    // 640, one past the screen.
    for (int32_t ox : {r.x + r.width, r.x - 640}) {
        pilots_panoramic_cockpit_offset_x = ox;
        pilots_panoramic_cockpit_offset_y = 81;
        draw_hud_display();
        EXPECT_EQ(pilots_hud_visible, 0);
    }
    // The same limit vertically: the glass ends just above the top row.
    pilots_panoramic_cockpit_offset_y = r.y + r.height;
    pilots_panoramic_cockpit_offset_x = 320;
    draw_hud_display();
    EXPECT_EQ(pilots_hud_visible, 0);
    EXPECT_TRUE(screen.changed().empty());
    // Shown again: the bomb mode's "0 REL" is drawn.
    pilots_panoramic_cockpit_offset_y = 81;
    draw_hud_display();
    EXPECT_FALSE(screen.changed().empty());
}

TEST_F(hud, view_21_draws_into_the_cleared_texture_in_1555_with_the_top_bit)
{
    // The fill is neither 0 nor the ink colour, so a pixel the frame failed to clear would be
    // caught below.
    test_support::raster_screen texture(155, 155, 0x1234);
    view_mode = 21;
    current_weapon = 29;        // a bomb without a target: "0 REL"
    hud_brt_switch_posn = 48;
    hud_hue_switch_posn = 30;
    adjust_hud_colour();
    // Drawing to the texture needs the colour in another format, so the screen's value is noted to
    // check that it comes back.
    const uint32_t colour = hud_colour;
    draw_hud_display();
    EXPECT_EQ(hud_colour, colour) << "restored after the frame";
    EXPECT_EQ(window_x_min_2d, -16 * 65536);
    EXPECT_EQ(window_y_max_2d, 838860);
    EXPECT_EQ(viewport_x_max_2d, 154);
    int32_t r, g, b;
    Get16BitColour(colour, &r, &g, &b);
    // Five bits each for red, green and blue, with the top bit set on top; full white would be
    // 0xFFFF.
    const uint16_t ink = static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3) | 0x8000);
    int32_t inked = 0;
    for (int32_t y = 0; y < 155; y++)
        for (int32_t x = 0; x < 155; x++) {
            uint16_t p = texture.at(x, y);
            // Two values are allowed: cleared background, or ink with its top bit set.
            EXPECT_TRUE(p == 0 || p == ink) << x << "," << y << " " << std::hex << p;
            inked += p == ink;
        }
    // An entirely cleared texture would pass the loop, so some ink is required as well.
    EXPECT_GT(inked, 10);
    view_mode = 0;
}

} // namespace
