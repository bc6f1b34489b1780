// tests/source/avionics/ufc/ufc_test.cpp
#include "source/avionics/ufc/ufc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hotas/hotas.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/aaradar_page.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/tacan.h"
#include "source/avionics/vcmouse.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/drone/wingman.h"
#include "source/models/autopilot.h"
#include "source/models/display_values.h"
#include "source/sound/gamefx.h"
#include "source/weapons/vekweap.h"
#include "tests/support/raster_screen.h"

using namespace skarn;

namespace {

// The panel at the screen's top left, 640 x 480, the pointer's offset cancelled so that the
// pointer's position is the position over the panel.
struct ufc : ::testing::Test {
    // The screen is exactly as large as the panel at multiplier 1, so the whole panel is drawn
    // when it stands at 0, 0.
    test_support::raster_screen screen{180, 141};
    // 7 lies inside the slot's range and matches none of the values typed, so a refused entry is
    // seen as an unchanged 7.
    int32_t stored = 7;
    // The slot accepts 1 to 200 and holds a pointer to the fixture's own number, so an accepted
    // entry appears in stored directly.
    data_slot_information slot{"QTY", 1, 200, &stored};

    // The panel's state is global and outlives a test, so everything a test may change is put back
    // here. The picture test also calls this between pages.
    void SetUp() override
    {
        create_conv_table();
        initialise_maths_library();
        // The scale is set before the panel's set-up calls further down, because the button
        // positions depend on it: at 1.6 a later test finds button 1 at 162, 46.
        cockpit_multiplier = 1.0f;
        MFD_WIDTH = MFD_HEIGHT = 70;
        view_mode = 0;
        moveable_displays[4] = {0, 0, 180, 141, 1};
        // The panel stands at 229, 348 in the unscrolled cockpit. A position over the panel is the
        // pointer plus this offset minus 229, 348, so equal numbers cancel.
        virtual_offset_x = 229;
        virtual_offset_y = 348;
        ingame_mouse_x = ingame_mouse_y = ingame_mouse_b = 0;
        game_clock_time = 1000;
        skarn_faults = {};
        skarn_condition = 0;
        instrument_lights_status = 0;
        autopilot_state = 0;
        autopilot_heading_mode = ap_hdg_hold;
        autopilot_pitch_mode = ap_pitch_attitude;
        autopilot_cpl_mode = 0;
        iff_enabled = 0;
        mpcd_settings = {};
        tacan_beacon_list__clear();
        clear_hotas_displays();
        clear_ufc_data_entry_slots();
        initialise_comms_panel();
        set_up_resolution_ufc(0);
        initialise_ufc();
    }
    // Faults and the offset are globals that tests outside this fixture read too, so they are put
    // back to no faults and 0, 81.
    void TearDown() override
    {
        skarn_faults = {};
        skarn_condition = 0;
        virtual_offset_x = 0;
        virtual_offset_y = 81;
    }

    // A click of the pointer over the middle of a button, one frame down and one up.
    void click(int32_t id)
    {
        const ufc_button& b = button_data[id];
        click_at(b.x + 5, b.y + 5);
    }
    void click_at(int32_t x, int32_t y)
    {
        // The button acts on release, and only if the release is over the button that was pressed,
        // so both halves use the same point.
        press_at(x, y);
        release_at(x, y);
    }
    void press_at(int32_t x, int32_t y)
    {
        // Each half ends in one scan, which stands for one frame. The scan has to see the button
        // down and then up to count a press.
        ingame_mouse_x = x;
        ingame_mouse_y = y;
        ingame_mouse_b = 1;
        scan_ufc_keys();
    }
    void release_at(int32_t x, int32_t y)
    {
        ingame_mouse_x = x;
        ingame_mouse_y = y;
        ingame_mouse_b = 0;
        scan_ufc_keys();
    }
    // Translates a string into button presses, past the pointer: C is CLR, E is ENT and a digit d
    // is button 10 + d, so '7' presses 17. Other characters are not checked for, and an empty
    // string presses nothing.
    void type(const char* keys)
    {
        for (const char* k = keys; *k; k++)
            process_ufc_button_press(*k == 'C' ? ufc_button_clr : *k == 'E' ? ufc_button_ent : 10 + (*k - '0'));
    }
    void open_slot()
    {
        // Adding a slot opens the page that selects one. Button 0 then picks position 0, where the
        // slot was just put, and the keypad page opens.
        add_ufc_data_entry_slot(0, &slot);
        process_ufc_button_press(0);
    }
    // The pixels of the scratch pad's entry field.
    std::vector<uint16_t> entry_pixels()
    {
        // Copies 38 by 10 pixels row by row, x 60 to 97 and y 24 to 33, so two drawings can be
        // compared as plain vectors.
        std::vector<uint16_t> p;
        for (int32_t y = 24; y < 34; y++)
            for (int32_t x = 60; x < 98; x++)
                p.push_back(screen.at(x, y));
        return p;
    }
};

// ---- Keypad ------------------------------------------------------------------------------------

TEST_F(ufc, the_keypad_shifts_digits_in_from_the_right_and_clr_and_ent_follow_the_slot)
{
    // The entry is five characters wide and padded on the left, so the sixth digit of 123456
    // pushes the 1 out. CLR empties a filled entry, and a second CLR closes the page. ENT stores
    // 120 or 200 and empties the entry, while 201 and 0 lie outside 1 to 200 and leave both the
    // digits and the stored number alone. After a refusal the next digit starts afresh: 999, ENT,
    // 5 leaves only the 5.
    struct { const char* keys; const char* entry; int32_t page; int32_t stored; } cases[] = {
        {"123456", "23456", ufc_page_typing, 7},
        {"0", "    0", ufc_page_typing, 7},
        {"120C", "    0", ufc_page_typing, 7},
        {"120CC", "    0", ufc_page_main, 7},
        {"120E", "    0", ufc_page_typing, 120},
        {"200E", "    0", ufc_page_typing, 200},
        {"201E", "  201", ufc_page_out_of_range, 7},
        {"0E", "    0", ufc_page_out_of_range, 7},
        {"999E5", "    5", ufc_page_typing, 7},
    };
    for (auto c : cases) {
        // An accepted case has overwritten the number, so it is put back before the next one.
        stored = 7;
        open_slot();
        ASSERT_EQ(current_ufc_page, ufc_page_typing);
        type(c.keys);
        EXPECT_STREQ(ufc_scratch_pad_entry, c.entry) << c.keys;
        EXPECT_EQ(current_ufc_page, c.page) << c.keys;
        EXPECT_EQ(stored, c.stored) << c.keys;
        // Column 0 belongs to the main menu, so closing a page has to reset the column together
        // with the page.
        if (c.page == ufc_page_main) {
            EXPECT_EQ(selected_column, 0);
        }
        // Closes the page the case has left open, so that the next one starts from the menu. Two
        // CLRs are enough from a filled entry, as the case 120CC shows.
        type("CCCC");
    }
}

TEST_F(ufc, a_value_out_of_range_blinks_with_the_flash_phase)
{
    // 500 is above the maximum of 200, so ENT refuses it but leaves the digits standing. The
    // picture taken before ENT can therefore be compared with the one in the on phase.
    open_slot();
    type("500");
    draw_ufc();
    const std::vector<uint16_t> typing = entry_pixels();
    type("E");
    ASSERT_EQ(current_ufc_page, ufc_page_out_of_range);
    hud_flash_25_value = 1;
    draw_ufc();
    EXPECT_EQ(entry_pixels(), typing) << "shown in the flash's on phase";
    hud_flash_25_value = 0;
    draw_ufc();
    EXPECT_NE(entry_pixels(), typing) << "hidden in its off phase";
}

TEST_F(ufc, data_entry_takes_only_positions_0_to_9_and_draws_the_first_slot_edited)
{
    // Eight letters are copied with no zero after them. The table's copy has to cut the label to
    // seven letters and end it itself.
    data_slot_information long_label{};
    std::memcpy(long_label.label, "ABCDEFGH", 8);
    long_label.maximum = 10;
    long_label.value = &stored;
    // 10 and -1 are the first positions outside the table on either side. Both calls have to leave
    // all the labels empty, as the set-up cleared them.
    add_ufc_data_entry_slot(10, &long_label);
    add_ufc_data_entry_slot(-1, &long_label);
    for (const data_slot_information& s : data_slot_information_table)
        EXPECT_EQ(s.label[0], 0);
    add_ufc_data_entry_slot(3, &long_label);
    EXPECT_STREQ(data_slot_information_table[3].label, "ABCDEFG");
    EXPECT_EQ(current_ufc_page, ufc_page_select_slot);
    // 6000 ticks are the 30 s of the time-out, so the clock runs at 200 ticks a second.
    EXPECT_EQ(ufc_scratch_pad_entry_timeout, game_clock_time + 6000);
    // Drawing also changes state here: it leaves the selection page and opens the keypad for the
    // slot at position 3, without a button being pressed.
    draw_ufc();
    EXPECT_EQ(current_ufc_page, ufc_page_typing);
    EXPECT_EQ(scratch_pad_entry_data_slot, 3);
}

// ---- Pages -------------------------------------------------------------------------------------

TEST_F(ufc, ap_twice_returns_to_the_menu_and_ddi_switches_from_the_ap_page)
{
    // The same button opens and closes the page, and the column goes to 1 and back to 0 with it.
    click(1);
    EXPECT_EQ(current_ufc_page, ufc_page_ap);
    EXPECT_EQ(selected_column, 1);
    click(1);
    EXPECT_EQ(current_ufc_page, ufc_page_main);
    EXPECT_EQ(selected_column, 0);
    click(1);
    // With the AP page open, button 4 goes straight to the other page, without passing through the
    // menu.
    click(4);
    EXPECT_EQ(current_ufc_page, ufc_page_ddi);
    EXPECT_EQ(selected_column, 1);
    EXPECT_EQ(last_cockpit_sound_effect, 602);
}

TEST_F(ufc, a_press_counts_only_when_pressed_and_released_over_the_same_button)
{
    const ufc_button& ap = button_data[1];
    // A press only marks the button. The page changes on release, and only if the pointer is still
    // over the marked button.
    press_at(ap.x + 5, ap.y + 5);
    EXPECT_EQ(selected_ufc_button, 1) << "drawn pressed while held";
    release_at(5, 5);      // over the scratch pad
    EXPECT_EQ(current_ufc_page, ufc_page_main);
    // The reverse order must not count either: a press that began on the scratch pad marks no
    // button, so the release over AP finds nothing to complete.
    press_at(5, 5);
    release_at(ap.x + 5, ap.y + 5);
    EXPECT_EQ(current_ufc_page, ufc_page_main);
    press_at(ap.x + 5, ap.y + 5);
    // One pixel of movement stays inside the button, so the press counts. Buttons are compared,
    // not pointer positions.
    release_at(ap.x + 6, ap.y + 6);
    EXPECT_EQ(current_ufc_page, ufc_page_ap);
}

TEST_F(ufc, tcn_with_no_beacon_posts_nothing_and_with_one_names_it)
{
    // The messages are counted, because the last message's text could be left over from an earlier
    // test.
    const int32_t posted = comms_panel_messages;
    click(2);
    EXPECT_EQ(comms_panel_messages, posted);
    draw_ufc();
    EXPECT_EQ(current_selected_tacan_beacon(), -1);

    tcn_beacon__create2(1 << 20, 1 << 20, "KZV");
    // Selecting a station turns steering source 1 into 0 and leaves 0 and 2 as they are.
    struct { int32_t steering, after; } cases[] = {{0, 0}, {1, 0}, {2, 2}};
    for (auto c : cases) {
        // An emptied list has no selection, so in each case a single press must arrive at station
        // 0.
        tacan_beacon_list__clear();
        tcn_beacon__create2(1 << 20, 1 << 20, "KZV");
        mpcd_settings.steering_source = c.steering;
        click(2);
        EXPECT_EQ(current_selected_tacan_beacon(), 0);
        EXPECT_STREQ(last_comms_panel_message, "TACAN STATION:KZV");
        EXPECT_EQ(last_comms_panel_priority, 2);
        EXPECT_EQ(last_comms_panel_life, 400);
        EXPECT_EQ(mpcd_settings.steering_source, c.after) << c.steering;
        EXPECT_EQ(current_ufc_page, ufc_page_main);
    }
    // From a left page the station is stepped on page 3, which the next drawing closes.
    click(1);
    click(2);
    EXPECT_EQ(current_ufc_page, ufc_page_tacan);
    draw_ufc();
    EXPECT_EQ(current_ufc_page, ufc_page_main);
    EXPECT_EQ(selected_column, 0);
}

TEST_F(ufc, flir_needs_the_pod_fitted_and_powered_and_iff_stays_off_under_its_fault)
{
    // The display is a global pointer, so it is kept aside and put back after the sensor cases.
    // The one made here is destroyed first.
    Mfd_flir_display* saved = global_mfd_flir_display;
    global_mfd_flir_display = Mfd_flir_display__constructor();
    Flir& flir = *global_mfd_flir_display->flir;
    // Both conditions are needed: a powered sensor without the pod and a pod without power each
    // leave the menu open.
    struct { int32_t fitted, power, page; } cases[] = {{0, 3, ufc_page_main}, {1, 0, ufc_page_main}, {1, 3, ufc_page_flir}};
    for (auto c : cases) {
        vek_sensors = {};
        vek_sensors.station[0].type = c.fitted ? 2 : 0;
        flir.power = c.power;
        current_ufc_page = ufc_page_main;
        selected_column = 0;
        click(8);
        EXPECT_EQ(current_ufc_page, c.page) << c.fitted << " " << c.power;
    }
    // The page closes once the sensor is switched off.
    flir.power = 0;
    // The page looks at the sensor's power when it is drawn. The pod is still fitted here, so the
    // power alone closes the page.
    draw_ufc();
    EXPECT_EQ(current_ufc_page, ufc_page_main);
    Mfd_flir_display__destruct(global_mfd_flir_display);
    global_mfd_flir_display = saved;
    vek_sensors = {};

    current_ufc_page = ufc_page_main;
    click(3);
    EXPECT_EQ(iff_enabled, 1);
    click(3);
    EXPECT_EQ(iff_enabled, 0);
    // Under the fault a press can switch the set off but not on: from 0 it stays 0, and from 1 it
    // goes to 0.
    set_skarn_fault_bit(fault_iff, 1);
    click(3);
    EXPECT_EQ(iff_enabled, 0);
    iff_enabled = 1;
    click(3);
    EXPECT_EQ(iff_enabled, 0);
}

TEST_F(ufc, radios_set_their_channel_and_the_selected_radio_answers)
{
    click(5);
    EXPECT_EQ(current_ufc_page, ufc_page_radio1);
    // On a radio page the button's number plus one becomes the channel, so button 2 gives channel
    // 3, and below button 3 gives channel 4.
    click(2);
    EXPECT_EQ(comm_channel_1, 3);
    click(9);
    EXPECT_EQ(current_ufc_page, ufc_page_radio2);
    click(3);
    EXPECT_EQ(comm_channel_2, 4);
    // The query answers for the selected radio. Opening the second radio's page selected that one,
    // and set_ufc_channel(1) goes back to the first, whose channel is still 3.
    EXPECT_EQ(get_radio_channel_freq(), 4);
    set_ufc_channel(1);
    EXPECT_EQ(get_radio_channel_freq(), 3);
    ufc_vol1 = 5;
    EXPECT_EQ(get_radio_volume(), 5);
}

// ---- EW ----------------------------------------------------------------------------------------

TEST_F(ufc, ew_mode_cycles_and_off_clears_the_jammer_detector_and_decoy)
{
    click(7);
    ASSERT_EQ(current_ufc_page, ufc_page_ew);
    std::vector<int32_t> modes;
    // The panel starts in OFF, mode 2, so the first press gives MAN, mode 0. The fourth press
    // comes round to MAN again after OFF, and the three switches must then work as they did the
    // first time.
    for (int32_t i = 0; i < 4; i++) {
        click(0);
        modes.push_back(ew_mode);
        if (ew_mode == 0) {
            click(1);
            click(4);
            click(2);
            EXPECT_EQ(aspj_status, 1);
            EXPECT_EQ(irdet_status, 1);
            // 0 is the deployed decoy and 1 the stowed one, the reverse of the jammer and the
            // detector, where 1 is on.
            EXPECT_EQ(decoy_status, 0);
        }
    }
    EXPECT_EQ(modes, (std::vector<int32_t>{0, 1, 2, 0}));

    // AUTO: the jammer button is empty and does nothing; OFF cleared what MAN set.
    click(0);
    ASSERT_EQ(ew_mode, 1);
    click(1);
    EXPECT_EQ(aspj_status, 1) << "set in MAN, kept in AUTO";
    click(0);
    EXPECT_EQ(ew_mode, 2);
    EXPECT_EQ(aspj_status, 0);
    EXPECT_EQ(irdet_status, 0);
    EXPECT_EQ(decoy_status, 1);
    click(4);
    EXPECT_EQ(irdet_status, 0) << "nothing works in OFF";
}

TEST_F(ufc, a_decoy_jettison_waits_for_cnfrm)
{
    // The jettison takes two presses of button 3: the first only sets the wait and leaves the
    // decoy out, the second jettisons it and sets the status back to 1.
    click(7);
    click(0);           // MAN
    click(3);
    EXPECT_EQ(waiting_for_confirm, 0) << "nothing to jettison while stowed";
    click(2);
    ASSERT_EQ(decoy_status, 0);
    click(3);
    EXPECT_EQ(waiting_for_confirm, 1);
    EXPECT_EQ(decoy_status, 0);
    click(3);
    EXPECT_EQ(waiting_for_confirm, 0);
    EXPECT_EQ(decoy_status, 1);
    click(2);
    click(3);
    click(7);           // closing the page drops the wait
    EXPECT_EQ(waiting_for_confirm, 0);
    EXPECT_EQ(current_ufc_page, ufc_page_main);
}

TEST_F(ufc, under_the_ew_fault_the_options_do_nothing_and_the_tone_repeats)
{
    // The jammer is switched on in MAN before the fault is set, so that the later reset has
    // something visible to clear.
    click(7);
    click(0);
    click(1);
    ASSERT_EQ(ew_mode, 0);
    ASSERT_EQ(aspj_status, 1);
    set_skarn_fault_bit(fault_ew, 1);
    click(0);
    click(4);
    EXPECT_EQ(ew_mode, 0) << "the options do nothing";
    EXPECT_EQ(irdet_status, 0);
    // Scanning ignores the options but does not reset them. Drawing the page under the fault does,
    // which is why the old mode is still there before this call.
    draw_ufc();
    EXPECT_EQ(ew_mode, 2) << "the page shows the reset state";
    EXPECT_EQ(aspj_status, 0);

    // The tone needs the master caution as well as the fault, which is still set from above.
    skarn_condition = condition_master_caution;
    std::vector<int32_t> tone_ticks;
    for (int32_t t = 0; t <= 2500; t += 100) {
        // The clock starts far beyond the set-up's 1000, so no earlier tone delays the first one.
        // Later tones come 1000 ticks apart, which is 5 s.
        game_clock_time = 10000 + t;
        const int32_t before = cockpit_sound_effects_played;
        scan_ufc_keys();
        // The number of effects has to change too, because the last effect stays 697 during the
        // scans between two tones.
        if (cockpit_sound_effects_played != before && last_cockpit_sound_effect == 697)
            tone_ticks.push_back(t);
    }
    EXPECT_EQ(tone_ticks, (std::vector<int32_t>{0, 1000, 2000}));
    skarn_condition = 0;
    const int32_t before = cockpit_sound_effects_played;
    scan_ufc_keys();
    EXPECT_EQ(cockpit_sound_effects_played, before);
}

TEST_F(ufc, under_the_ufc_fault_nothing_is_pressed)
{
    set_skarn_fault_bit(fault_ufc, 1);
    click(1);
    EXPECT_EQ(current_ufc_page, ufc_page_main);
}

// ---- Autopilot ---------------------------------------------------------------------------------

TEST_F(ufc, autopilot_options_set_the_modes_from_every_mode)
{
    // Expected heading, pitch and coupling after each option from (h, p, k), written from the
    // panel's table.
    auto expect = [](int32_t button, int32_t h, int32_t p, int32_t k, int32_t* eh, int32_t* ep, int32_t* ek) {
        *eh = h, *ep = p, *ek = k;
        // Button 5 sets attitude for heading and pitch and drops the coupling, whatever was set
        // before.
        switch (button) {
        case 5: *eh = 2, *ep = 2, *ek = 0; break;
        case 6:
            *eh = h == 3 ? 1 : h == 1 ? 3 : 1;
            // Button 6 swaps headings 1 and 3 and keeps the pitch mode. From 0, 2, 4 or 5 it goes
            // to 1, and only then is the pitch put back to 2.
            if (h != 3 && h != 1)
                *ep = 2;
            *ek = 0;
            break;
        case 7:
        case 8:
            // The altitude options change nothing if their mode is already set. Otherwise headings
            // 0 and 5, which belong to the coupled modes, fall back to 1, while the coupling
            // number itself stays. From (5, 5, 3) button 7 gives (1, 4, 3).
            if (p != (button == 7 ? 4 : 3)) {
                *ep = button == 7 ? 4 : 3;
                if (h == 0 || h == 5)
                    *eh = 1;
            }
            break;
        case 9: {
            // The row is chosen by the present coupling alone, and heading and pitch are
            // overwritten: 1 leads to (4, 4, 2), and 3 leads back to (1, 2, 0).
            static const int32_t next[4][3] = {{0, 0, 1}, {4, 4, 2}, {5, 5, 3}, {1, 2, 0}};
            *eh = next[k][0], *ep = next[k][1], *ek = next[k][2];
            break;
        }
        }
    };
    // Runs through 5 buttons, 6 headings, 6 pitches and 4 couplings, 720 states in all, including
    // combinations that the buttons alone may not reach. The handler is called directly, so no
    // page has to be open.
    for (int32_t button = 5; button <= 9; button++)
        for (int32_t h = 0; h <= 5; h++)
            for (int32_t p = 0; p <= 5; p++)
                for (int32_t k = 0; k <= 3; k++) {
                    autopilot_heading_mode = h, autopilot_pitch_mode = p, autopilot_cpl_mode = k;
                    handle_ap_options(button);
                    int32_t eh, ep, ek;
                    expect(button, h, p, k, &eh, &ep, &ek);
                    EXPECT_EQ(autopilot_heading_mode, eh) << button << " " << h << p << k;
                    EXPECT_EQ(autopilot_pitch_mode, ep) << button << " " << h << p << k;
                    EXPECT_EQ(autopilot_cpl_mode, ek) << button << " " << h << p << k;
                }
}

TEST_F(ufc, the_autopilot_button_texts_follow_the_modes)
{
    // The order matters for the last row: its CPL and ACL are the texts that the row with 5, 5 has
    // just set.
    struct { int32_t h, p; const char* upper; const char* lower; } cases[] = {
        {2, 2, "ATTH", ""},     {1, 2, "HHOLD", "ATTH"}, {3, 3, "HSEL", "RALT"}, {1, 4, "HHOLD", "BALT"},
        {4, 4, "TCN", "BALT"},  {0, 0, "CPL", "WPT"},    {5, 5, "CPL", "ACL"},
        {0, 1, "CPL", "ACL"},   // neither mode names a text: the last texts stay
    };
    for (auto c : cases) {
        autopilot_heading_mode = c.h;
        autopilot_pitch_mode = c.p;
        check_if_autopilot_changed();
        EXPECT_STREQ(active_ap_mode_upper_field, c.upper) << c.h << " " << c.p;
        EXPECT_STREQ(active_ap_mode_lower_field, c.lower) << c.h << " " << c.p;
    }
}

TEST_F(ufc, the_autopilot_button_engages_and_returns_to_the_menu)
{
    click(1);
    click(5);           // ATTH
    EXPECT_EQ(autopilot_heading_mode, ap_hdg_attitude);
    click(6);           // with the AP page open this is the heading option
    EXPECT_EQ(autopilot_state, 0);
    EXPECT_EQ(autopilot_heading_mode, ap_hdg_hold);
    click(5);
    click(1);           // the page closed, the button is the autopilot's again
    click(6);
    EXPECT_EQ(autopilot_state, 1);
    EXPECT_EQ(current_ufc_page, ufc_page_main);
    EXPECT_EQ(selected_column, 0);
    draw_ufc();
    EXPECT_STREQ(active_ap_mode_upper_field, "ATTH");
}

// ---- Knobs and time-out --------------------------------------------------------------------------

TEST_F(ufc, knobs_stop_at_0_and_12)
{
    // The two arrays run in parallel, so adjust[i] must turn knobs[i]. Argument 2 turns a knob up,
    // 1 turns it down and 0 leaves it alone.
    void (*const adjust[3])(int32_t) = {adjust_ufc_brightness, adjust_ufc_contrast, adjust_ufc_symbology_brightness};
    int32_t* const knobs[3] = {&UFCD_Brightness, &UFCD_Contrast, &UFCD_Sym_Brightness};
    for (int32_t i = 0; i < 3; i++) {
        *knobs[i] = 11;
        // Three steps up from 11 would reach 14, and 14 steps down from 12 would reach -2, so both
        // ends of the range are overrun on purpose.
        for (int32_t n = 0; n < 3; n++)
            adjust[i](2);
        EXPECT_EQ(*knobs[i], 12);
        for (int32_t n = 0; n < 14; n++)
            adjust[i](1);
        EXPECT_EQ(*knobs[i], 0);
        adjust[i](0);
        EXPECT_EQ(*knobs[i], 0);
    }
}

TEST_F(ufc, the_time_out_closes_pages_but_the_small_display_and_flir)
{
    // The flag says whether the time-out closes the page. The last two stay open however late it
    // is.
    struct { int32_t page; int32_t closed; } cases[] = {
        {ufc_page_ap, 1}, {ufc_page_ew, 1}, {ufc_page_typing, 1}, {ufc_page_ddi, 0}, {ufc_page_flir, 0},
    };
    for (auto c : cases) {
        game_clock_time = 1000;
        ufc_scratch_pad_entry_timeout = game_clock_time + 6000;
        current_ufc_page = c.page;
        selected_column = 1;
        // The clock now equals the time-out, 7000, and the page stays. It closes one tick later,
        // at 7001, so the comparison is strictly greater.
        game_clock_time += 6000;
        scan_ufc_keys();
        EXPECT_EQ(current_ufc_page, c.page) << "still open at the time-out's tick";
        game_clock_time += 1;
        scan_ufc_keys();
        EXPECT_EQ(current_ufc_page == ufc_page_main, c.closed == 1) << c.page;
        if (c.closed) {
            EXPECT_EQ(selected_column, 0);
        }
    }
    // A release sets the time-out 30 s ahead.
    current_ufc_page = ufc_page_main;
    click(1);
    EXPECT_EQ(ufc_scratch_pad_entry_timeout, game_clock_time + 6000);
}

// ---- Colours -----------------------------------------------------------------------------------

// A standard HLS to RGB conversion, components 0-255.
static void hls_to_rgb(double hue, double lightness, double saturation, int32_t rgb[3])
{
    // q is the strongest component's level and p the weakest's. For lightness 0.7 and saturation
    // 0.4, q is 0.7 + 0.4 - 0.28 = 0.82 and p is 1.4 - 0.82 = 0.58.
    const double q = lightness < 0.5 ? lightness * (1 + saturation) : lightness + saturation - lightness * saturation;
    const double p = 2 * lightness - q;
    auto component = [&](double h) {
        // 360 is added before the remainder is taken, because hue - 120 can be negative, for which
        // fmod would give a negative result.
        h = std::fmod(h + 360.0, 360.0);
        double v;
        if (h < 60)
            v = p + (q - p) * h / 60;
        else if (h < 180)
            v = q;
        else if (h < 240)
            v = p + (q - p) * (240 - h) / 60;
        else
            v = p;
        return v;
    };
    // Red, green and blue read the same curve a third of a turn apart. At hue 120 green is read at
    // 120 and gets q, while red at 240 and blue at 0 get p.
    const double c[3] = {component(hue + 120), component(hue), component(hue - 120)};
    for (int32_t i = 0; i < 3; i++)
        rgb[i] = static_cast<int32_t>(std::clamp(c[i], 0.0, 1.0) * 255.0);
}

static void expect_colour(uint16_t pixel, double hue, double lightness, double saturation, const char* what)
{
    int32_t rgb[3];
    hls_to_rgb(hue, lightness, saturation, rgb);
    // A pixel packs 5 bits of red, 6 of green and 5 of blue, so the expected components lose 3, 2
    // and 3 bits. The lit background, 147, 209, 147, becomes 18, 52, 18. A difference of 1 is
    // allowed for rounding.
    const int32_t fields[3] = {pixel >> 11, (pixel >> 5) & 63, pixel & 31};
    const int32_t expected[3] = {rgb[0] >> 3, rgb[1] >> 2, rgb[2] >> 3};
    for (int32_t i = 0; i < 3; i++)
        EXPECT_NEAR(fields[i], expected[i], 1) << what << " component " << i << " h " << hue << " l " << lightness;
}

TEST_F(ufc, colours_follow_the_knobs_and_fade_with_the_instrument_lights)
{
    for (int32_t lights = 0; lights <= 1; lights++)
        for (int32_t knob : {0, 6, 12}) {
            UFCD_Brightness = knob;
            // The contrast runs against the brightness, so a colour that used the wrong knob would
            // show at both ends.
            UFCD_Contrast = 12 - knob;
            instrument_lights_status = lights;
            // Equal present and last status means no change of the lights, so the colours are the
            // final ones and not part of a fade.
            last_lights_status = lights;
            fade_time = 0;
            calculate_ufc_colours();
            // A knob at 0 still leaves a quarter: 0 gives 0.25, 6 gives 0.625 and 12 gives 1.
            const double b = 0.25 + 0.75 * knob / 12.0, c = 0.25 + 0.75 * (12 - knob) / 12.0;
            const double hue = lights ? 120 : 125, l = lights ? 0.7 : 0.05, s = lights ? 0.4 : 0.5;
            // The background depends on the lights alone. The others follow the knobs: with both
            // at 6 the outline's lightness is 0.625 * (0.3 + 0.0625), about 0.227, and the
            // selected button's 0.625 * (0.3 + 0.3125), about 0.383.
            expect_colour(ufc_colours.background, hue, l, s, "background");
            expect_colour(ufc_colours.unselectable, hue, 0.3 * b, s, "unselectable");
            expect_colour(ufc_colours.unselected_button, hue, b * (0.3 + 0.1 * c), s, "outline");
            expect_colour(ufc_colours.selected_button, hue, b * (0.3 + 0.5 * c), s, "selected");
            expect_colour(ufc_colours.selected_text, hue, b * (0.3 - 0.1 * c), s, "selected text");
        }

    // The lights coming on fade the background from the unlit lightness over 50 ticks.
    instrument_lights_status = 0;
    last_lights_status = 0;
    fade_time = 0;
    game_clock_time = 5000;
    instrument_lights_status = 1;
    // Hue, lightness and saturation move together in a straight line: after 25 of 50 ticks the
    // lightness is 0.05 + 0.65 / 2 = 0.375. At 80 ticks the fade must have stopped at its end.
    struct { int32_t after; double hue, lightness, saturation; } on[] = {
        {0, 125, 0.05, 0.5}, {25, 122.5, 0.375, 0.45}, {50, 120, 0.7, 0.4}, {80, 120, 0.7, 0.4},
    };
    // The times must rise from 0, because the first calculation after the change of the lights
    // starts the fade at the clock's present value.
    for (auto c : on) {
        game_clock_time = 5000 + c.after;
        calculate_ufc_colours();
        expect_colour(ufc_colours.background, c.hue, c.lightness, c.saturation, "fading on");
    }
    instrument_lights_status = 0;
    struct { int32_t after; double hue, lightness, saturation; } off[] = {
        {0, 120, 0.7, 0.4}, {25, 122.5, 0.375, 0.45}, {50, 125, 0.05, 0.5},
    };
    for (auto c : off) {
        game_clock_time = 6000 + c.after;
        calculate_ufc_colours();
        expect_colour(ufc_colours.background, c.hue, c.lightness, c.saturation, "fading off");
    }
}

// ---- Wingman buttons ----------------------------------------------------------------------------

TEST(ufc_wingman, rows_and_arrows_scale_with_the_cockpit)
{
    initialise_wingman_display_message_system();
    for (float m : {1.0f, 1.6f}) {
        cockpit_multiplier = m;
        // Rounds to the nearest pixel, as the rows do: at 1.6 the first row starts at 42 and each
        // is 16 high. The fourth begins at 42 + 3 * 16 = 90, so sizes are rounded before they are
        // multiplied.
        auto r = [m](int32_t v) { return static_cast<int32_t>(v * m + 0.5f); };
        // Rows count from 1, and 0 means none is hit. The arrow is -1 for the left one and 1 for
        // the right one.
        struct { int32_t x, y; int32_t hotas; int32_t row; int32_t arrow; } cases[] = {
            {r(60), r(26), 0, 1, 0},
            {r(60), r(26) + r(10), 0, 2, 0},
            {r(60), r(26) + 3 * r(10) + 1, 0, 4, 0},
            {r(60), r(26) - 1, 0, 0, 0},        // above the rows between the arrows
            {r(27), r(10), 0, 0, -1},
            {r(112), r(10), 0, 0, 1},
            {r(60), r(28), 1, 0, 0},            // the HOTAS rows start lower
            {r(20), r(29), 1, 0, -1},
            {r(60), r(30), 1, 1, 0},
            {r(60), r(36) + 1, 1, 2, 0},
            {0, r(60), 0, 0, 0},                // outside the page's width
            {r(140), r(60), 0, 0, 0},
        };
        for (auto c : cases) {
            // A hit changes the page and the command, so both are put back before each case. The
            // clock and the last sending lie 200000 ticks apart, so the case before cannot hold
            // this one up.
            current_wingman_display_mode = backup_current_wingman_display_mode = wingman_page_combat;
            current_wingman_command_text = nullptr;
            current_commands_available = 0x3FF;
            last_time_sent_message = -100000;
            game_clock_time = 100000;
            if (c.hotas)
                check_hotas_wingman_command_buttons(c.x, c.y);
            else
                check_wingman_command_buttons(c.x, c.y);
            // The pointers are compared, not the letters: the command has to be the table's own
            // text, and a miss leaves it null.
            const char* expected = c.row ? wingman_display_mode_data[wingman_page_combat].texts[c.row - 1] : nullptr;
            EXPECT_EQ(current_wingman_command_text, expected) << m << " " << c.x << "," << c.y;
            // A row leads to the selection page, the arrows to the manoeuvres and formations
            // pages, and a miss leaves the combat page open.
            const int32_t page = c.row      ? wingman_page_selection
                                 : c.arrow < 0 ? wingman_page_manoeuvres
                                 : c.arrow > 0 ? wingman_page_formations
                                               : wingman_page_combat;
            EXPECT_EQ(current_wingman_display_mode, page) << m << " " << c.x << "," << c.y;
        }
    }
    cockpit_multiplier = 1.0f;
}

TEST(ufc_wingman, the_pointer_offset_scales_with_the_cockpit)
{
    create_conv_table();
    // This test does not use the fixture, so it does its own set-up, with the scale again before
    // the button positions are worked out.
    cockpit_multiplier = 1.6f;
    view_mode = 0;
    // The panel's 180 by 141 times 1.6, rounded, is 288 by 226.
    moveable_displays[4] = {0, 0, 288, 226, 1};
    skarn_faults = {};
    clear_hotas_displays();
    set_up_resolution_ufc(0);
    initialise_ufc();
    // The pointer over button 1 ("AP") at the panel's position in the scrolled cockpit.
    virtual_offset_x = 40;
    virtual_offset_y = 81;
    const ufc_button& ap = button_data[1];
    // The panel's corner scales as well: 229 * 1.6 is 366 and 348 * 1.6 is 557 when rounded.
    // Taking off the scroll offset gives the pointer's place on the screen.
    ingame_mouse_x = ap.x + 5 + 366 - 40;
    ingame_mouse_y = ap.y + 5 + 557 - 81;
    ingame_mouse_b = 1;
    scan_ufc_keys();
    ingame_mouse_b = 0;
    scan_ufc_keys();
    EXPECT_EQ(current_ufc_page, ufc_page_ap);
    EXPECT_EQ(ap.x, 162);
    EXPECT_EQ(ap.y, 46);
    // These globals outlive the test. The vertical offset is already 81, the value the fixture
    // leaves behind as well.
    cockpit_multiplier = 1.0f;
    virtual_offset_x = 0;
}

// ---- HOTAS presses -------------------------------------------------------------------------------

TEST_F(ufc, the_hotas_cursor_presses_on_release_over_the_same_button)
{
    ASSERT_EQ(num_hotas_displays, 1);
    set_hotas_to_display(2);
    ASSERT_EQ(get_current_hotas_display(), 2);
    const ufc_button& ap = button_data[1];
    hotas_displays[0].cursor_x = ap.x + 5;
    // The cursor's height counts upwards from the panel's lower edge, so the button's y is taken
    // from the height of 141.
    hotas_displays[0].cursor_y = 141 - (ap.y + 5);
    hotas_button = 1;
    scan_ufc_hotas_keys();
    EXPECT_EQ(selected_ufc_button, 1);
    hotas_button = 0;
    scan_ufc_hotas_keys();
    EXPECT_EQ(current_ufc_page, ufc_page_ap);

    // In the virtual cockpit the position is counted from the display's bottom.
    view_mode = 21;
    hotas_button = 1;
    scan_ufc_hotas_keys();
    hotas_button = 0;
    scan_ufc_hotas_keys();
    EXPECT_EQ(current_ufc_page, ufc_page_main);
    view_mode = 0;
}

// ---- Drawing -------------------------------------------------------------------------------------

TEST_F(ufc, a_panel_hanging_over_the_screen_edge_draws_inside_it)
{
    // The panel hangs over the left and top edges, then over the right and bottom ones. At -200 it
    // is wholly outside, and at 170, -130 only a corner of 10 by 11 pixels is left.
    struct { int32_t x, y; } places[] = {{-60, -40}, {120, 100}, {-200, 0}, {170, -130}};
    for (auto p : places)
        for (int32_t page : {ufc_page_main, ufc_page_ap, ufc_page_ddi, ufc_page_ew, ufc_page_typing}) {
            moveable_displays[4] = {p.x, p.y, 180, 141, 1};
            current_ufc_page = page;
            draw_ufc();
        }
    SUCCEED();
}

TEST_F(ufc, pictures_of_the_pages)
{
    instrument_lights_status = 0;
    last_lights_status = 0;
    // Each entry prepares one page through a function that takes the fixture, since a lambda
    // without captures is needed for a plain function pointer.
    struct { const char* name; void (*set)(ufc&); } pages[] = {
        {"ufc_main_menu", [](ufc&) {}},
        {"ufc_ap_page",
         [](ufc& f) {
             // The modes are set before the page opens, so its texts are those of heading select
             // and barometric altitude.
             autopilot_heading_mode = ap_hdg_select;
             autopilot_pitch_mode = ap_pitch_baro;
             f.click(1);
         }},
        {"ufc_ew_page",
         [](ufc& f) {
             f.click(7);
             f.click(0);
             f.click(2);
         }},
        {"ufc_radio_page", [](ufc& f) { f.click(5); }},
        {"ufc_data_entry",
         [](ufc& f) {
             // The slots keep pointers to these numbers, and the page is drawn after this function
             // has returned, so they have to be static.
             static int32_t heading = 245, course = 90;
             data_slot_information hsel{"HSEL", 0, 359, &heading};
             data_slot_information csel{"CSEL", 0, 359, &course};
             add_ufc_data_entry_slot(0, &hsel);
             add_ufc_data_entry_slot(1, &csel);
             f.type("");
             // This drawing opens the keypad for the first slot. Without it the digits that follow
             // would meet the selection page.
             draw_ufc();
             f.type("12");
             add_comms_panel_message("BINGO FUEL", 3, 400);
         }},
        {"ufc_eng_page",
         [](ufc& f) {
             const double left[] = {15.7, 88.9, 92.2, 951.0, 7654.3, 45.5, 181.0, 99.9, 1.234, 30.2};
             for (int32_t i = 0; i < mfd_readings; i++)
                 mfd_display_values[i] = mfd_display_values[mfd_readings + i] = left[i];
             f.click(4);
         }},
    };
    for (auto& p : pages) {
        // Starts each page from the menu, with the switches and messages of the page before
        // cleared. The screen is not part of the set-up and is emptied separately.
        SetUp();
        screen.fill(0);
        p.set(*this);
        draw_ufc();
        EXPECT_FALSE(screen.save_png(p.name).empty());
        // The panel covers 180 * 141 = 25380 pixels, so 1000 is a low bar that only an almost
        // empty picture misses.
        EXPECT_GT(screen.changed().size(), 1000u) << p.name;
    }
}

} // namespace
