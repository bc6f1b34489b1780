// tests/source/avionics/mfd/cai_test.cpp
#include "source/avionics/mfd/cai.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/viewmode.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/autopilot.h"
#include "source/models/model.h"
#include "source/sound/gamefx.h"
#include "source/weapons/vekweap.h"
#include "tests/source/avionics/mfd/colour_count.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"

using namespace skarn;

namespace {

// The page window runs from -16 to 16 units on both axes, so a 140-pixel DDI gives 140 / 32 =
// 4.375 pixels to a unit.
constexpr double pixels_per_unit = mfd_test::ddi_size / 32.0;

// The flight at rest: nothing failed, the autopilot in heading hold with no pitch law, gear
// down, high above the ground, in a mission flown outside quick start.
struct cai_list : mfd_test::mfd_page {
    // The tests share the avionics globals, so each value the list or the monitor reads is put
    // back here. Some tests also call SetUp by hand inside a loop to start a case afresh, so it
    // must stay repeatable.
    void SetUp() override
    {
        mfd_page::SetUp();
        std::memset(&skarn_faults, 0, sizeof skarn_faults);
        std::memset(&vek_sensors, 0, sizeof vek_sensors);
        skarn_condition = 0;
        flaps_state = 0;
        autopilot_state = 0;
        autopilot_heading_mode = ap_hdg_hold;
        autopilot_pitch_mode = ap_pitch_none;
        // Outside quick start the altitude caution waits ten seconds after take-off. Tests that
        // need it at once switch to quick start themselves.
        set_game_flow(game_flow_single_missions);
        model_ground_check = 0;
        skarn_on_carrier = 0;
        uc_state = 3;
        for (int32_t& w : hud_steering_mode)
            w = 0;
        cockpit_display_values = {};
        // Radar altitude is held in 1/256 ft, so this is 5000 ft, far above the 200 ft at which
        // the caution applies.
        cockpit_display_values.radar_altitude = 5000 * 256;
        // The monitor carries this state from one frame to the next. Left over from an earlier
        // test, it would start the ten-second wait or the tone interval part way through.
        altitude_caution_airborne_time = 0.0f;
        altitude_caution_tone_time = 0;
        altitude_caution_last_ground = altitude_caution_last_carrier = 0;
        altitude_caution_monitored = 0;
        game_clock_time = 10000;
        // A quarter second is exact in binary, so the sums of whole passes can be compared for
        // equality, such as 40 passes giving 10.0.
        frame_time = 0.25;
        hud_flash_25_value = 0;
        view_mode = 0;
    }
    void TearDown() override
    {
        // Faults, the condition word, the game flow and the view are globals that outlive the
        // fixture, so they are cleared for whatever test runs next.
        std::memset(&skarn_faults, 0, sizeof skarn_faults);
        std::memset(&vek_sensors, 0, sizeof vek_sensors);
        skarn_condition = 0;
        set_game_flow(game_flow_none);
        view_mode = 0;
    }

    // Returning a std::string makes EXPECT_EQ compare the characters. Two C strings passed to it
    // directly would be compared by address.
    std::string caution(int32_t k) { return cai_cautions[k]; }
    std::string advisory(int32_t k) { return cai_advisories[k]; }

    int32_t count(uint16_t colour, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
    {
        return mfd_test::count_colour(screen, colour, x0, y0, x1, y1);
    }
    // Ink of the colour within a text's first glyphs at the window point (the 3 x 5 glyphs hang
    // from it).
    int32_t text_at(uint16_t colour, double x, double y)
    {
        // Window x grows to the right from -16, while screen rows grow downwards, so y is
        // subtracted from 16. A text at y = -8 hangs from row 24 * 4.375 = 105, and rows 104 to
        // 108 are searched to allow for rounding.
        const int32_t col = static_cast<int32_t>((x + 16.0) * pixels_per_unit);
        const int32_t row = static_cast<int32_t>((16.0 - y) * pixels_per_unit);
        return count(colour, col, row - 1, col + 12, row + 3);
    }

    // Passes of the monitor on their own, as frames.
    void passes(int32_t n)
    {
        // The clock moves on after the monitor has run, so the first pass sees the time the test
        // has set. The 50 ticks match the 0.25 s of frame_time at 200 ticks a second; change one
        // and the other must follow.
        for (int32_t i = 0; i < n; i++) {
            update_altitude_caution_sound();
            game_clock_time += 50;
        }
    }
    // Reduces the masked bit to 0 or 1, so a test can compare it without knowing the value of the
    // mask.
    int32_t altitude_bit() { return (skarn_condition & condition_altitude_caution) ? 1 : 0; }
};

// One caution: the text expected in the list and the smallest change of state that raises it.
struct caution_case {
    const char* text;
    std::function<void()> set;
};

// The order of the rows is the order the list must keep, since the tests compare slot k with row
// k. A new caution therefore has to go in at its place in the list. RECON sets two things because
// the fault alone lists nothing without the pod on a station.
const caution_case caution_cases[cai_caution_slots] = {
    {"BURNER", [] { skarn_faults.afterburner_failure[1] = 1; }},
    {"COMMS", [] { set_skarn_fault_bit(fault_comms, 1); }},
    {"AUTOPILOT", [] { set_skarn_fault_bit(fault_autopilot, 1); }},
    {"RECON", [] { set_skarn_fault_bit(fault_recon_pod, 1); vek_sensors.station[2].type = 5; }},
    {"GEAR", [] { set_skarn_fault_bit(fault_gear_damage, 1); }},
    {"HOOK", [] { set_skarn_fault_bit(fault_hook, 1); }},
    {"FLAPS", [] { set_skarn_fault_bit(fault_flaps, 1); }},
    {"GUN", [] { set_skarn_fault_bit(fault_gun, 1); }},
    {"JETT", [] { set_skarn_fault_bit(fault_jettison, 1); }},
    {"EW", [] { set_skarn_fault_bit(fault_ew, 1); }},
    {"IFF", [] { set_skarn_fault_bit(fault_iff, 1); }},
    {"NCTR", [] { set_skarn_fault_bit(fault_nctr, 1); }},
    {"OBOGS DEG", [] { set_skarn_fault_bit(fault_oxygen, 1); }},
    {"RADAR", [] { set_skarn_fault_bit(fault_radar, 1); }},
    {"HUD", [] { set_skarn_fault_bit(fault_hud, 1); }},
    {"UFC", [] { set_skarn_fault_bit(fault_ufc, 1); }},
    {"MPCD", [] { set_skarn_fault_bit(fault_mpcd, 1); }},
    {"FLIR", [] { set_skarn_fault_bit(fault_flir, 1); }},
    {"FUEL", [] { skarn_faults.fuel_leak[0] = 1; }},
    {"GEN", [] { set_skarn_fault_bit(fault_electrical, 1); }},
    {"ALTITUDE", [] { skarn_condition |= condition_altitude_caution; }},
    {"L ENG", [] { skarn_faults.engine_fault[0] = 1; }},
    {"R ENG", [] { skarn_faults.engine_fault[1] = 1; }},
    {"L BLEED", [] { skarn_faults.bleed_air_failure[0] = 1; }},
    {"R BLEED", [] { skarn_faults.bleed_air_failure[1] = 1; }},
    {"L FIRE", [] { skarn_faults.engine_fire[0] = 1; }},
    {"R FIRE", [] { skarn_faults.engine_fire[1] = 1; }},
    {"APU FIRE", [] { set_skarn_fault_bit(fault_apu_fire, 1); }},
    {"HYD OIL", [] { set_skarn_fault_bit(fault_hydraulic_oil, 1); }},
    {"SPDBRK", [] { set_skarn_fault_bit(fault_speedbrake, 1); }},
};

// Slot k's text position: columns of 8 from -12.8, rows of 1.6 upwards from -8.0.
double slot_x(int32_t k) { return -12.8 + 8.0 * (k % 3); }
// Slot 29, the last, falls in row 29 / 3 = 9 and column 2, so it stands at x = 3.2, y = -8.0 +
// 14.4 = 6.4.
double slot_y(int32_t k) { return -8.0 + 1.6 * (k / 3); }

TEST_F(cai_list, each_caution_alone_stands_in_the_first_slot_and_all_keep_their_order)
{
    for (const caution_case& c : caution_cases) {
        // Wipes the previous case's fault. Without it the second case would already list two
        // cautions.
        SetUp();
        c.set();
        update_cai_indicators();
        ASSERT_EQ(cautions_index, 1) << c.text;
        EXPECT_EQ(caution(0), c.text);
    }
    // Starts clean again, then raises the whole table together, so that the order is tested and
    // not just the texts.
    SetUp();
    for (const caution_case& c : caution_cases)
        c.set();
    update_cai_indicators();
    ASSERT_EQ(cautions_index, cai_caution_slots);
    for (int32_t k = 0; k < cai_caution_slots; k++)
        EXPECT_EQ(caution(k), caution_cases[k].text) << "slot " << k;
}

TEST_F(cai_list, the_recon_pod_fault_counts_only_with_the_pod_fitted)
{
    // Only the fault bit is set here. The station types are zero from SetUp, so no pod is fitted
    // and the list stays empty.
    set_skarn_fault_bit(fault_recon_pod, 1);
    update_cai_indicators();
    EXPECT_EQ(cautions_index, 0);
}

TEST_F(cai_list, cautions_fill_rows_of_three_upwards_and_blink_with_the_flash)
{
    for (const caution_case& c : caution_cases)
        c.set();
    // With the flash value at 0 the cautions are visible. The full table is used so that the
    // thirty slot positions are checked in one drawing.
    display_cai();
    for (int32_t k = 0; k < cai_caution_slots; k++)
        EXPECT_GT(text_at(COL_MFD_R10, slot_x(k), slot_y(k)), 0) << "slot " << k;
    // Nothing red outside the block's slots: below the first row and right of the third column.
    EXPECT_EQ(count(COL_MFD_R10, 0, static_cast<int32_t>((16.0 + 8.0) * pixels_per_unit) + 4, 139, 139), 0);

    // A flash value of 1 is the dark half of the blink. The screen is wiped first, or the red of
    // the drawing above would still be counted.
    hud_flash_25_value = 1;
    screen.fill(0);
    display_cai();
    EXPECT_EQ(count(COL_MFD_R10, 0, 0, 139, 139), 0);
}

TEST_F(cai_list, each_caution_drawn_alone_stands_at_the_lower_left)
{
    for (const caution_case& c : caution_cases) {
        SetUp();
        c.set();
        display_cai();
        EXPECT_GT(text_at(COL_MFD_R10, slot_x(0), slot_y(0)), 0) << c.text;
        // Slot 1 is the neighbour to the right and slot 3 the one above, the two places a
        // misplaced or doubled entry would reach first.
        EXPECT_EQ(text_at(COL_MFD_R10, slot_x(1), slot_y(1)), 0) << c.text;
        EXPECT_EQ(text_at(COL_MFD_R10, slot_x(3), slot_y(3)), 0) << c.text;
    }
}

TEST_F(cai_list, a_full_list_drops_what_comes_after)
{
    reset_cai();
    // Adds one more than the list holds. The thirty-first, "LAST", must be dropped without
    // overwriting a slot or moving the index beyond 30.
    for (int32_t i = 0; i < 31; i++)
        add_cai_caution(i == 30 ? "LAST" : "X");
    EXPECT_EQ(cautions_index, 30);
    for (int32_t k = 0; k < cai_caution_slots; k++)
        EXPECT_EQ(caution(k), "X");
    // The text has 36 characters and its last 7 are cut off, leaving A to Z and 012.
    add_cai_advisory("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    EXPECT_EQ(advisory(0), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012") << "29 characters kept";

    // Four advisories due: flaps, A/P, HSEL and CPLD (the route's pitch law); CPLD is dropped.
    flaps_state = 1;
    autopilot_state = 1;
    autopilot_heading_mode = ap_hdg_select;
    autopilot_pitch_mode = ap_pitch_route;
    // The update starts the lists anew, so the long advisory added by hand above is gone and
    // "HALF" takes the first place.
    update_cai_indicators();
    ASSERT_EQ(advisory_index, 3);
    EXPECT_EQ(advisory(0), "HALF");
    EXPECT_EQ(advisory(1), "A/P");
    EXPECT_EQ(advisory(2), "HSEL");
}

TEST_F(cai_list, advisories_follow_the_flaps_and_autopilot_modes)
{
    // Advisories are packed from the left in the order flaps, A/P, heading, pitch. One that isn't
    // due leaves no gap, which is why CPLD stands first in the first row and second in the third.
    struct {
        int32_t flaps, engaged, heading, pitch;
        const char* expected[3];
    } cases[] = {
        {0, 0, ap_hdg_route, ap_pitch_none, {"CPLD", "", ""}},      // shown disengaged too
        {2, 0, ap_hdg_hold, ap_pitch_radar, {"FULL", "RALT", ""}},
        {0, 1, ap_hdg_tacan, ap_pitch_baro, {"A/P", "CPLD", "BALT"}},
        {0, 0, ap_hdg_attitude, ap_pitch_attitude, {"", "", ""}},
    };
    for (auto& c : cases) {
        flaps_state = c.flaps;
        autopilot_state = c.engaged;
        autopilot_heading_mode = c.heading;
        autopilot_pitch_mode = c.pitch;
        update_cai_indicators();
        for (int32_t i = 0; i < 3; i++)
            EXPECT_EQ(advisory(i), c.expected[i]) << c.flaps << c.engaged << c.heading << c.pitch << " slot " << i;
    }
    // Drawn in yellow along the bottom, whatever the flash.
    flaps_state = 2;
    // The heading and pitch modes still hold the attitude values of the last case, which list
    // nothing. That leaves only FULL and A/P, and the third place is checked to be blank.
    autopilot_state = 1;
    hud_flash_25_value = 1;
    display_cai();
    for (int32_t i = 0; i < 2; i++)
        EXPECT_GT(text_at(COL_MFD_Y10, -12.8 + 8.0 * i, -11.2), 0) << i;
    EXPECT_EQ(text_at(COL_MFD_Y10, -12.8 + 16.0, -11.2), 0);
}

TEST_F(cai_list, saves_a_picture_with_five_cautions)
{
    // These rows are BURNER, GEAR, RADAR and L FIRE. ALTITUDE is row 20 of the table, between
    // RADAR and L FIRE, and so lands in slot 3.
    for (int32_t k : {0, 4, 13, 25})
        caution_cases[k].set();
    skarn_condition &= static_cast<uint16_t>(~condition_altitude_caution);
    uc_state = 0;
    cockpit_display_values.radar_altitude = 150 * 256;
    set_game_flow(game_flow_quick_start);
    update_altitude_caution_sound();            // the altitude bit, listed from the next pass
    flaps_state = 1;
    autopilot_state = 1;
    autopilot_heading_mode = ap_hdg_hold;
    autopilot_pitch_mode = ap_pitch_baro;
    skarn::fill_mfd_page_background(viewport);
    display_cai();
    ASSERT_EQ(cautions_index, 5);
    EXPECT_EQ(caution(3), "ALTITUDE");
    EXPECT_GT(ink(), 100);
    EXPECT_FALSE(mfd_test::save_tripled_png(screen, "cai_five_cautions").empty());
}

// ---- The altitude monitor ----------------------------------------------------------------------

TEST_F(cai_list, a_gear_up_pass_at_150_ft_sets_the_caution_ten_seconds_after_take_off)
{
    uc_state = 0;
    cockpit_display_values.radar_altitude = 150 * 256;
    model_ground_check = 1;
    // Three passes on the ground must leave the time at zero. They also mark the aircraft as
    // having been on the ground, which the count needs before it can start.
    passes(3);
    EXPECT_EQ(altitude_caution_airborne_time, 0.0f);
    EXPECT_EQ(altitude_bit(), 0) << "not on the ground";
    model_ground_check = 0;
    passes(40);                                 // 0.25 s a pass: 10 s exactly
    EXPECT_EQ(altitude_caution_airborne_time, 10.0f);
    EXPECT_EQ(altitude_bit(), 0);
    // The time must go beyond ten seconds, so exactly 10.0 s sets nothing and the forty-first
    // pass, at 10.25 s, sets the bit.
    passes(1);
    EXPECT_EQ(altitude_bit(), 1);
    // Listed from the pass after the one that set it.
    update_cai_indicators();
    EXPECT_EQ(caution(0), "ALTITUDE");
    // Higher than 200 ft, the gear down or steering to the ILS clear it.
    cockpit_display_values.radar_altitude = 201 * 256;
    // The ten seconds are already served, so from here on a single pass is enough for the bit to
    // follow the altitude, gear and steering in both directions.
    passes(1);
    EXPECT_EQ(altitude_bit(), 0);
    cockpit_display_values.radar_altitude = 200 * 256 + 255;
    passes(1);
    EXPECT_EQ(altitude_bit(), 1) << "200 ft and a fraction counts as 200";
    uc_state = 3;
    passes(1);
    EXPECT_EQ(altitude_bit(), 0);
    // Only a gear state of 3 counts as down. With 4 the caution comes back.
    uc_state = 4;
    passes(1);
    EXPECT_EQ(altitude_bit(), 1);
    hud_steering_mode[steer_ils] = 1;
    passes(1);
    EXPECT_EQ(altitude_bit(), 0);
}

TEST_F(cai_list, the_deck_counts_as_ground)
{
    uc_state = 0;
    cockpit_display_values.radar_altitude = 100 * 256;
    skarn_on_carrier = 1;
    passes(2);
    skarn_on_carrier = 0;
    // Leaving the deck starts the same ten-second wait, so 41 passes are needed, just as from a
    // runway.
    passes(41);
    EXPECT_EQ(altitude_bit(), 1);
    skarn_on_carrier = 1;
    // Touching the deck again clears the bit and the time together, so the next launch waits its
    // full ten seconds.
    passes(1);
    EXPECT_EQ(altitude_caution_airborne_time, 0.0f);
    EXPECT_EQ(altitude_bit(), 0);
}

TEST_F(cai_list, quick_start_applies_at_once_and_a_flight_begun_in_the_air_keeps_no_time)
{
    uc_state = 0;
    cockpit_display_values.radar_altitude = 150 * 256;
    // These 100 passes are 25 s in the air, yet with no earlier ground or deck contact the time
    // never starts to count. The caution would stay off for the whole flight outside quick start.
    passes(100);
    EXPECT_EQ(altitude_caution_airborne_time, 0.0f);
    EXPECT_EQ(altitude_bit(), 0);
    set_game_flow(game_flow_quick_start);
    passes(1);
    EXPECT_EQ(altitude_bit(), 1);
    EXPECT_EQ(altitude_caution_airborne_time, 0.0f);
}

TEST_F(cai_list, the_tone_sounds_with_the_master_caution_and_every_five_seconds)
{
    set_game_flow(game_flow_quick_start);
    uc_state = 0;
    cockpit_display_values.radar_altitude = 150 * 256;
    update_altitude_caution_sound();
    EXPECT_EQ(altitude_caution_tone_time, 0) << "no tone without the master caution";
    skarn_condition |= condition_master_caution;
    // The counter isn't reset by the fixture, so the test compares against its value at this
    // point.
    const int32_t played = cockpit_sound_effects_played;
    const int32_t start = game_clock_time;
    update_altitude_caution_sound();
    EXPECT_EQ(cockpit_sound_effects_played, played + 1);
    EXPECT_EQ(last_cockpit_sound_effect, sound_altitude_tone);
    // The next tone is due 1000 ticks on, which is 5 s at 200 ticks a second.
    EXPECT_EQ(altitude_caution_tone_time, start + 1000);
    game_clock_time = start + 980;              // 20 ticks short: not yet
    update_altitude_caution_sound();
    EXPECT_EQ(cockpit_sound_effects_played, played + 1);
    // With 19 ticks left before the due time the tone already sounds. The next is set from the
    // moment it played, 981 + 1000 = 1981, and not from the old due time of 1000.
    game_clock_time = start + 981;
    update_altitude_caution_sound();
    EXPECT_EQ(cockpit_sound_effects_played, played + 2);
    EXPECT_EQ(altitude_caution_tone_time, start + 1981);
    // Clearing the master caution stops the repeats; lighting it again sounds at once.
    skarn_condition &= static_cast<uint16_t>(~condition_master_caution);
    // A pass without the master caution sets the due time back to 0, which is what lets the tone
    // sound immediately when the light returns.
    update_altitude_caution_sound();
    EXPECT_EQ(altitude_caution_tone_time, 0);
    game_clock_time = start + 5000;
    update_altitude_caution_sound();
    EXPECT_EQ(cockpit_sound_effects_played, played + 2);
    skarn_condition |= condition_master_caution;
    update_altitude_caution_sound();
    EXPECT_EQ(cockpit_sound_effects_played, played + 3);
}

TEST_F(cai_list, the_bit_follows_with_the_left_ddi_not_drawn)
{
    // An outside view without the floating DDIs: only the avionics drawing runs the monitor.
    view_mode = 3;
    set_game_flow(game_flow_quick_start);
    uc_state = 0;
    cockpit_display_values.radar_altitude = 150 * 256;
    // The monitor isn't called directly here, so the bit can only come from the drawing call.
    draw_avionics_displays();
    draw_avionics_displays();
    EXPECT_EQ(altitude_bit(), 1);
    uc_state = 3;
    draw_avionics_displays();
    EXPECT_EQ(altitude_bit(), 0);

    // Where the list is drawn the monitor runs once a frame, not twice.
    set_game_flow(game_flow_single_missions);
    // The frame on the ground is needed first, because the airborne time counts only after ground
    // contact.
    model_ground_check = 1;
    draw_avionics_displays();
    display_cai();
    model_ground_check = 0;
    for (int32_t frame = 0; frame < 4; frame++) {
        draw_avionics_displays();
        display_cai();
    }
    // Four frames of 0.25 s make 1.0 s. If the two calls in a frame each ran the monitor, this
    // would read 2.0 s.
    EXPECT_EQ(altitude_caution_airborne_time, 1.0f);
}

} // namespace
