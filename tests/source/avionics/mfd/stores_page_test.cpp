// tests/source/avionics/mfd/stores_page_test.cpp
#include "source/avionics/mfd/stores_page.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/system/timer.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/harm.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/ufc/ufc.h"
#include "source/menus/maps/payload.h"
#include "source/models/model.h"
#include "source/radar/radar.h"
#include "source/weapons/fire.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"

using namespace skarn;

namespace {

// Tests the stores page against a hand-built load: the text, colour and hit box of hardpoints,
// what a selection changes, and which keys and keypad slots are offered. The fixture fills the
// planned payload and the fitted weapons directly, so a test controls both. Selecting goes through
// the page's own routine, which picks weapon, store and master mode; drawing then rebuilds the key
// set and keypad slots from that state. Tests of the keys therefore select first, draw next and
// read last. This state is global, so the fixture clears it before and after a test.
constexpr int32_t gun_rounds = 570;

struct stores_page : mfd_test::mfd_page {
    void SetUp() override
    {
        mfd_page::SetUp();
        initialise_pylon_data();
        for (payload_hardpoint& h : payload)
            h = {};
        std::memset(&vek_weapons, 0, sizeof vek_weapons);
        std::memset(&vek_sensors, 0, sizeof vek_sensors);
        // Zero is a real hardpoint, the gun's, so after the clearing -1 has to mark a weapon type
        // that is carried nowhere.
        for (int32_t& h : vek_weapons.first_hardpoint)
            h = -1;
        // The gun is one store holding 570 rounds. The per-type total and the first hardpoint are
        // kept apart from the store and must agree with it, because the page takes the gun's text
        // from the total.
        hardpoint_stores& gun = vek_weapons.hardpoint[0];
        gun.weapon_type = gun_weapon_type;
        gun.store_places = 1;
        gun.store_count = 1;
        gun.stores[0] = {gun_weapon_type, gun_rounds, {}};
        vek_weapons.round_count[gun_weapon_type] = gun_rounds;
        vek_weapons.first_hardpoint[gun_weapon_type] = 0;
        current_weapon = 0;
        // No hardpoint is selected. Selecting the one already selected changes nothing, so tests
        // that select again put this back to -1.
        currently_armed_pod = -1;
        armed = 0;
        auto_master_arm = 0;
        model_ground_check = 0;
        following_one_of_these_stupid_pre_programmed_drop_shite_thingies = 0;
        // HUD mode 1 with radar mode 0 is AIR to pylon_colour: the AIM-9s are bright in it and the
        // bombs dimmed.
        hud_mode = 1;
        last_master_mode = 2;
        current_radar_mode = 0;
        current_ufc_page = 0;
        game_clock_time = 0;
        MFD_WIDTH = MFD_HEIGHT = 70;
        clear_ufc_data_entry_slots();
        // The page set-up comes last because it reads the load, for example to choose the HARM
        // mode, so the load must be cleared before it runs.
        initialise_stores_management_system_mfd();
    }
    void TearDown() override
    {
        for (payload_hardpoint& h : payload)
            h = {};
        std::memset(&vek_weapons, 0, sizeof vek_weapons);
        std::memset(&vek_sensors, 0, sizeof vek_sensors);
        current_weapon = 0;
        currently_armed_pod = -1;
        armed = 0;
        hud_mode = 0;
        last_master_mode = 0;
        cockpit_multiplier = 1.0f;
        following_one_of_these_stupid_pre_programmed_drop_shite_thingies = 0;
        clear_ufc_data_entry_slots();
        current_ufc_page = 0;
        mfd_sms_mode_lock = 0;
    }

    // A weapon on the hardpoint as planned and fitted, the rounds per store place.
    static void load(int32_t h, int32_t type, int32_t pylon, std::vector<int32_t> rounds)
    {
        // Both tables are written, the fitted stores and the plan. round_count is added to, not
        // set, so loading a type again without clearing it counts the old rounds too. The first
        // hardpoint loaded with a type stays its first one. The rounds vector must not be longer
        // than the store array.
        hardpoint_stores& stores = vek_weapons.hardpoint[h];
        stores = {};
        stores.pylon_type = pylon;
        stores.weapon_type = type;
        stores.store_places = pylons_data[pylon].stores;
        stores.store_count = static_cast<int32_t>(rounds.size());
        stores.release_count = 1;
        for (size_t i = 0; i < rounds.size(); i++) {
            stores.stores[i] = {type, rounds[i], {}};
            vek_weapons.round_count[type] += rounds[i];
        }
        if (vek_weapons.first_hardpoint[type] < 0)
            vek_weapons.first_hardpoint[type] = h;
        // The plan counts stores and not rounds, and keeps spent ones: {1, 0, 1} gives a quantity
        // of 3 but adds only 2 to round_count.
        payload[h].code = type;
        payload[h].quantity = static_cast<int32_t>(rounds.size());
    }
    // A sensor has plan code 50 plus its number, so sensor 6, a fuel tank, is code 56. The
    // stations start at hardpoint 4: hardpoint 6 is station 2, and a hardpoint below 4 would index
    // outside the array.
    static void load_pod(int32_t h, int32_t sensor)
    {
        payload[h].code = 50 + sensor;
        payload[h].quantity = 1;
        vek_sensors.station[h - 4].type = sensor;
    }
    static std::string text_of(int32_t h)
    {
        pylon_contents c;
        what_is_on_this_pylon(h, &c);
        char text[24];
        generate_wingform_text_for_pylon(c, h, text, sizeof text);
        return text;
    }
    // Selects the hardpoint as the weapon steps do and the page then shows it.
    static void select(int32_t h)
    {
        // The hardpoint must have rounds. A refused selection leaves current_weapon alone, and the
        // next line would then enter the hardpoint for the wrong type.
        sms_assign_to_a_new_weapon_cos_the_user_must_have_selected_one_stupid(h);
        vek_weapons.first_hardpoint[current_weapon] = h;
    }
    void draw() { mfd_stores_management_system(viewport, 0); }
};

} // namespace

TEST_F(stores_page, hardpoint_texts_by_weapon_type)
{
    struct {
        int32_t type;
        const char* text;
    } cases[] = {
        {24, "2 120"},  {25, "2 M151"}, {26, "2 M247"}, {27, "2 LMAV"}, {28, "2 IMAV"}, {29, "2 DUR"},
        {30, "2 82"},   {31, "2 82R"},  {32, "2 82LG"}, {33, "2 83"},   {34, "2 83R"},  {35, "2 83LG"},
        {36, "2 83J"},  {37, "2 84"},   {38, "2 84LG"}, {39, "2 84J"},  {40, "2 87B"},  {41, "2 89B"},
        {42, "2 HARM"}, {44, "2 HP"},   {45, "2 SLAM"}, {46, "2 154A"}, {47, "2 154B"}, {49, "2 97B"},
        {50, "2 SU97B"}, {23, "2 9M"},  {43, "2 ???"},  {48, "2 ???"},
    };
    for (auto c : cases) {
        std::memset(vek_weapons.round_count, 0, sizeof vek_weapons.round_count);
        load(3, c.type, 5, {1, 0, 1});      // the spent middle store counts nothing
        EXPECT_EQ(text_of(3), c.text) << c.type;
    }
    // The wing tips' AIM-9s are named without a count.
    load(1, 23, 1, {1});
    load(11, 23, 1, {1});
    EXPECT_EQ(text_of(1), "9M");
    EXPECT_EQ(text_of(11), "9M");
}

TEST_F(stores_page, gun_count_and_pod_labels)
{
    EXPECT_EQ(text_of(0), "570");
    // The gun's text follows the per-type total, not the store. It is padded to three characters,
    // and zero is shown as XXX.
    vek_weapons.round_count[gun_weapon_type] = 7;
    EXPECT_EQ(text_of(0), "  7");
    vek_weapons.round_count[gun_weapon_type] = 0;
    EXPECT_EQ(text_of(0), "XXX");

    const char* labels[8] = {"", "TINS", "NH", "LDT", "D/L", "RCN", "FUEL", "FUEL"};
    for (int32_t sensor = 1; sensor <= 7; sensor++) {
        load_pod(6, sensor);
        EXPECT_EQ(text_of(6), labels[sensor]) << sensor;
    }
    // A pod that has left its station shows nothing.
    vek_sensors.station[2].type = 0;
    EXPECT_EQ(text_of(6), "");
}

TEST_F(stores_page, spent_hardpoint_shows_nothing_and_cannot_be_selected)
{
    load(3, 30, 5, {0, 0, 0});
    pylon_contents c;
    what_is_on_this_pylon(3, &c);
    EXPECT_EQ(c.kind, pylon_empty);
    EXPECT_EQ(text_of(3), "");
    sms_assign_to_a_new_weapon_cos_the_user_must_have_selected_one_stupid(3);
    EXPECT_EQ(current_weapon, 0);
    EXPECT_EQ(currently_armed_pod, -1);
}

TEST_F(stores_page, selection_takes_the_highest_store_with_rounds)
{
    // selected_store counts from 1, and the highest place with rounds wins, so {1, 1, 0} gives 2
    // and {1, 0, 1} gives 3.
    struct {
        std::vector<int32_t> rounds;
        int32_t selected;
    } cases[] = {
        {{1, 1, 1}, 3}, {{1, 1, 0}, 2}, {{1, 0, 0}, 1}, {{0, 1, 0}, 2}, {{1, 0, 1}, 3},
    };
    for (auto& c : cases) {
        // Without this the second pass would select a hardpoint that is already selected, and the
        // store would not be chosen again.
        currently_armed_pod = -1;
        std::memset(vek_weapons.round_count, 0, sizeof vek_weapons.round_count);
        load(3, 30, 5, c.rounds);
        sms_assign_to_a_new_weapon_cos_the_user_must_have_selected_one_stupid(3);
        EXPECT_EQ(currently_armed_pod, 3);
        EXPECT_EQ(current_weapon, 30);
        EXPECT_EQ(vek_weapons.hardpoint[3].selected_store, c.selected) << c.rounds[0] << c.rounds[1] << c.rounds[2];
        EXPECT_EQ(get_aircraft_master_mode(), 3);
    }
}

TEST_F(stores_page, aim9_selects_air_and_arms_only_with_the_preference)
{
    load(1, 23, 1, {1});
    load(3, 30, 5, {1, 1, 1});
    set_master_mode(3);
    // Each pass starts from GROUND (3), so that reaching AIR (2) is the work of the AIM-9. armed
    // must equal the preference: 0 leaves the master arm safe, 1 arms it.
    for (int32_t preference : {0, 1}) {
        currently_armed_pod = -1;
        armed = 0;
        set_master_mode(3);
        auto_master_arm = preference;
        sms_assign_to_a_new_weapon_cos_the_user_must_have_selected_one_stupid(1);
        EXPECT_EQ(current_weapon, 23);
        EXPECT_EQ(get_aircraft_master_mode(), 2);
        EXPECT_EQ(armed, preference);
    }
    // The gun keeps the master mode.
    sms_assign_to_a_new_weapon_cos_the_user_must_have_selected_one_stupid(0);
    EXPECT_EQ(current_weapon, gun_weapon_type);
    EXPECT_EQ(get_aircraft_master_mode(), 2);
}

TEST_F(stores_page, clicking_the_selected_hardpoint_changes_nothing)
{
    load(3, 30, 5, {1, 1, 1});
    sms_assign_to_a_new_weapon_cos_the_user_must_have_selected_one_stupid(3);
    // A fresh selection would choose store 3 and master mode 3. Finding store 1 and mode 2
    // afterwards shows that the second call changed nothing.
    vek_weapons.hardpoint[3].selected_store = 1;
    temporary_con_delivery_mode = 0;
    set_master_mode(2);
    current_weapon = 30;
    sms_assign_to_a_new_weapon_cos_the_user_must_have_selected_one_stupid(3);
    EXPECT_EQ(vek_weapons.hardpoint[3].selected_store, 1);
    EXPECT_EQ(temporary_con_delivery_mode, 0);
    EXPECT_EQ(get_aircraft_master_mode(), 2);
}

TEST_F(stores_page, prog_steps_round_and_waits_for_a_running_programme)
{
    std::vector<int32_t> seen;
    for (int32_t i = 0; i < 5; i++) {
        handle_mfd_sms_button_press(&mfd_sms_button_data[sms_key_prog]);
        seen.push_back(current_program_number);
    }
    // There are five programmes, 0 to 4, and the step after 4 goes back to 0.
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 4, 0}));
    following_one_of_these_stupid_pre_programmed_drop_shite_thingies = 1;
    handle_mfd_sms_button_press(&mfd_sms_button_data[sms_key_prog]);
    EXPECT_EQ(current_program_number, 0);
}

TEST_F(stores_page, option_keys_set_their_modes)
{
    struct {
        int32_t key;
        int32_t* setting;
        int32_t before, after;
    } cases[] = {
        {sms_key_auto, &temporary_con_delivery_mode, 1, 0},   {sms_key_con_ccip, &temporary_con_delivery_mode, 2, 1},
        {sms_key_gun_ccip, &temporary_ag_gun_delivery_mode, 2, 1}, {sms_key_rkt_ccip, &temporary_rkt_delivery_mode, 2, 1},
        {sms_key_sal, &temporary_rkt_salvo_mode, 0, 1},       {sms_key_sgl, &temporary_rkt_salvo_mode, 1, 0},
        {sms_key_dstb, &temporary_aa_disturbed_gun_mode_selected, 0, 1},
        {sms_key_harm_ovrd, &temporary_harm_override_selected, 0, 1},
        {sms_key_mode_lock, &mfd_sms_mode_lock, 0, 1},
    };
    for (auto c : cases) {
        *c.setting = c.before;
        handle_mfd_sms_button_press(&mfd_sms_button_data[c.key]);
        EXPECT_EQ(*c.setting, c.after) << c.key;
    }
    EXPECT_EQ(get_box_status_on_mfd_key(&mfd_sms_button_data[sms_key_mode_lock]), 1);
    EXPECT_EQ(get_box_status_on_mfd_key(&mfd_sms_button_data[sms_key_dstb]), 1);
    switch_mfd_sms_mode_lock(0);
    EXPECT_EQ(get_box_status_on_mfd_key(&mfd_sms_button_data[sms_key_mode_lock]), 0);
    temporary_harm_override_selected = 0;
    // In AIR the LO and HI keys change the air-to-air rate, elsewhere the air-to-ground one.
    set_master_mode(2);
    // The flag is 1 for the high rate. Pressing HI clears it and pressing LO sets it: the key
    // names the rate in force, and a press moves to the other.
    handle_mfd_sms_button_press(&mfd_sms_button_data[sms_key_hi]);
    EXPECT_EQ(temporary_aa_hi_gun_fire_rate_selected, 0);
    EXPECT_EQ(temporary_ag_hi_gun_fire_rate_selected, 1);
    set_master_mode(3);
    handle_mfd_sms_button_press(&mfd_sms_button_data[sms_key_hi]);
    EXPECT_EQ(temporary_ag_hi_gun_fire_rate_selected, 0);
    handle_mfd_sms_button_press(&mfd_sms_button_data[sms_key_lo]);
    EXPECT_EQ(temporary_ag_hi_gun_fire_rate_selected, 1);
}

TEST_F(stores_page, unedited_programme_shows_zeros_and_counts_nothing)
{
    load(3, 30, 5, {1, 1, 1});
    select(3);
    draw();
    pylon_contents c;
    what_is_on_this_pylon(3, &c);
    char text[48];
    generate_program_text(c, text, sizeof text);
    EXPECT_STREQ(text, "PROG0    0 82    ");
    // The slots point straight at the programme's fields. An unedited programme holds zeros, which
    // lie below the minimums, and drawing leaves them so.
    struct {
        int32_t entry;
        const char* name;
        int32_t minimum, maximum;
        int32_t* value;
    } slots[] = {
        {0, "QTY", 1, 10, &the_sms_packages[0].quantity},
        {1, "MULT", 1, 2, &the_sms_packages[0].multiple},
        {2, "INT", 150, 20000, &the_sms_packages[0].interval},
    };
    for (auto s : slots) {
        EXPECT_STREQ(sms_ufc_data[s.entry].label, s.name);
        EXPECT_EQ(sms_ufc_data[s.entry].minimum, s.minimum);
        EXPECT_EQ(sms_ufc_data[s.entry].maximum, s.maximum);
        EXPECT_EQ(sms_ufc_data[s.entry].value, s.value);
        EXPECT_EQ(*s.value, 0);
    }
    EXPECT_EQ(sms_ufc_data[3].label[0], 0);
    EXPECT_NE(mfd_sms_button_set.keys[8], nullptr) << "UFC key";
    EXPECT_EQ(mfd_sms_button_set.keys[10], &mfd_sms_button_data[sms_key_prog]);
    EXPECT_EQ(mfd_sms_button_set.keys[15], &mfd_sms_button_data[sms_key_con_ccip]);
    EXPECT_EQ(get_box_status_on_mfd_key(&mfd_sms_button_data[sms_key_con_ccip]), 1);

    // An edited programme counts what it releases, at most the rounds carried, and is READY.
    the_sms_packages[0] = {2, 2, 500};
    current_weapon = 30;
    generate_program_text(c, text, sizeof text);
    // Quantity 2 times multiple 2 would release 4 bombs, but 3 are carried, so the text says 3.
    EXPECT_STREQ(text, "PROG0    3 82    READY");
    // A count above 99 widens the field and stays inside the buffer.
    vek_weapons.round_count[30] = 1000;
    the_sms_packages[0] = {1000, 1, 500};
    // Twelve bytes hold 11 characters and the terminating zero, so the count of 1000 is cut to
    // 100.
    char small[12];
    generate_program_text(c, small, sizeof small);
    EXPECT_STREQ(small, "PROG0   100");
}

TEST_F(stores_page, nav_dims_every_hardpoint_but_the_gun)
{
    load(1, 23, 1, {1});
    load(3, 30, 5, {1, 1, 1});
    load_pod(6, 6);
    // HUD mode 0 is NAV with both radar modes tried here, 1 is AIR, and 5 with radar mode 7 is
    // GROUND. AIR keeps the AIM-9 bright, GROUND the bombs and the tank; the gun stays at G8 in
    // all four cases.
    struct {
        int32_t hud, radar;
        uint16_t gun, aim9, bombs, tank;
    } cases[] = {
        {0, 0, COL_MFD_G8, COL_MFD_G4, COL_MFD_G4, COL_MFD_G4},
        {0, 7, COL_MFD_G8, COL_MFD_G4, COL_MFD_G4, COL_MFD_G4},
        {1, 0, COL_MFD_G8, COL_MFD_G8, COL_MFD_G4, COL_MFD_G4},
        {5, 7, COL_MFD_G8, COL_MFD_G4, COL_MFD_G8, COL_MFD_G8},
    };
    for (auto c : cases) {
        hud_mode = c.hud;
        current_radar_mode = c.radar;
        uint16_t got[4];
        const int32_t hardpoints[4] = {0, 1, 3, 6};
        for (int32_t i = 0; i < 4; i++) {
            pylon_contents p;
            what_is_on_this_pylon(hardpoints[i], &p);
            got[i] = pylon_colour(p, 0);
        }
        EXPECT_EQ(got[0], c.gun) << c.hud;
        EXPECT_EQ(got[1], c.aim9) << c.hud;
        EXPECT_EQ(got[2], c.bombs) << c.hud;
        EXPECT_EQ(got[3], c.tank) << c.hud;
    }
    pylon_contents gun;
    what_is_on_this_pylon(0, &gun);
    EXPECT_EQ(pylon_colour(gun, 1), COL_MFD_G15);
}

TEST_F(stores_page, hit_boxes_scale_with_the_cockpit)
{
    // Screen pixels of each box's corners: inside at both corners, outside one pixel beyond.
    struct {
        float multiplier;
        int32_t half_size;      // MFD_WIDTH and MFD_HEIGHT
        int32_t hardpoint, x1, y1, x2, y2;
    } cases[] = {
        {1.0f, 70, 1, 9, 75, 27, 80},     {1.0f, 70, 6, 61, 31, 79, 36},   {1.0f, 70, 11, 113, 75, 131, 80},
        {1.6f, 112, 1, 15, 121, 44, 129}, {1.6f, 112, 6, 98, 50, 127, 58}, {1.6f, 112, 11, 180, 121, 209, 129},
    };
    for (auto c : cases) {
        cockpit_multiplier = c.multiplier;
        // A box is 19 by 6 pixels at scale 1 and 30 by 9 at 1.6, where the half size is 70 * 1.6 =
        // 112. The page set-up runs again so that it sees the new size.
        MFD_WIDTH = MFD_HEIGHT = c.half_size;
        initialise_stores_management_system_mfd();
        // An empty hardpoint cannot be selected, so all eleven carry something. A miss may then
        // land on a neighbour, which is why the checks ask for a different hardpoint and not for
        // -1.
        for (int32_t h = 1; h <= 11; h++)
            if (h != 6)
                load(h, 30, 1, {1});
        load(6, 29, 1, {1});
        // Clears the selection first, since a click on the selected hardpoint does nothing; -1
        // comes back when no hardpoint was picked.
        auto hit = [&](int32_t x, int32_t y) {
            current_weapon = 0;
            currently_armed_pod = -1;
            sms_mouse_handler(x, y, 0);
            return currently_armed_pod;
        };
        const std::string where = std::to_string(c.multiplier) + " hardpoint " + std::to_string(c.hardpoint);
        EXPECT_EQ(hit(c.x1, c.y1), c.hardpoint) << where;
        EXPECT_EQ(hit(c.x2, c.y2), c.hardpoint) << where;
        EXPECT_NE(hit(c.x1 - 1, c.y1), c.hardpoint) << where;
        EXPECT_NE(hit(c.x2 + 1, c.y2), c.hardpoint) << where;
        EXPECT_NE(hit(c.x1, c.y1 - 1), c.hardpoint) << where;
        EXPECT_NE(hit(c.x2, c.y2 + 1), c.hardpoint) << where;
    }
}

TEST_F(stores_page, keypad_slots_follow_a_new_programme_on_a_data_page)
{
    load(3, 30, 5, {1, 1, 1});
    select(3);
    draw();
    // The key opens keypad page 11 and puts the slots into the keypad's own table. Their pointers
    // lead to the programme itself, so a typed value needs no copying back.
    handle_mfd_sms_button_press(&mfd_sms_button_data[sms_key_ufc]);
    EXPECT_EQ(current_ufc_page, 11);
    EXPECT_EQ(data_slot_information_table[0].value, &the_sms_packages[0].quantity);
    // Typed through the slot, the value lands in the programme.
    *data_slot_information_table[1].value = 2;
    EXPECT_EQ(the_sms_packages[0].multiple, 2);

    handle_mfd_sms_button_press(&mfd_sms_button_data[sms_key_prog]);
    draw();
    EXPECT_EQ(data_slot_information_table[0].value, &the_sms_packages[1].quantity);
    EXPECT_EQ(data_slot_information_table[2].value, &the_sms_packages[1].interval);
    EXPECT_STREQ(data_slot_information_table[2].label, "INT");

    // Off the data pages the slots stay as they were.
    current_ufc_page = 3;
    // The programme steps on to 2 here, while the table keeps pointing at programme 1.
    handle_mfd_sms_button_press(&mfd_sms_button_data[sms_key_prog]);
    draw();
    EXPECT_EQ(data_slot_information_table[0].value, &the_sms_packages[1].quantity);
}

TEST_F(stores_page, following_program_blinks_a_quarter_second)
{
    load(3, 30, 5, {1, 1, 1});
    select(3);
    following_one_of_these_stupid_pre_programmed_drop_shite_thingies = 1;
    // The text shows while clock / 50 is odd: 49 gives 0 and is dark, 50 and 99 give 1, 100 gives
    // 2, 150 gives 3.
    struct {
        int32_t clock;
        bool shown;
    } cases[] = {{0, false}, {49, false}, {50, true}, {99, true}, {100, false}, {150, true}};
    for (auto c : cases) {
        game_clock_time = c.clock;
        screen.fill(0);
        draw();
        EXPECT_EQ(pixels_of(COL_MFD_Y15) > 0, c.shown) << c.clock;
    }
}

TEST_F(stores_page, page_shows_the_load_and_master_arm)
{
    load(1, 23, 1, {1});
    load(11, 23, 1, {1});
    load(3, 30, 5, {1, 1, 1});
    load(9, 30, 5, {1, 1, 1});
    load_pod(6, 6);
    select(3);
    hud_mode = 5;
    current_radar_mode = 7;
    draw();
    // Ink of the page with the master arm safe, the measure for the two draws below: armed in the
    // air must differ from it, armed on the ground must equal it.
    const int32_t safe_ink = ink();
    EXPECT_GT(safe_ink, 300);
    EXPECT_GT(pixels_of(COL_MFD_G15), 0);     // the selected bombs and their programme
    EXPECT_GT(pixels_of(COL_MFD_G4), 0);      // the AIM-9s, dimmed in GROUND
    EXPECT_EQ(mfd_sms_button_set.keys[12], &mfd_sms_button_data[sms_key_menu]);
    EXPECT_EQ(mfd_sms_button_set.keys[4], &mfd_sms_button_data[sms_key_mode_lock]);
    EXPECT_EQ(mfd_sms_button_set.keys[14], nullptr) << "no HARM, no override key";

    EXPECT_FALSE(mfd_test::save_tripled_png(screen, "stores_page").empty());

    // ARM only in the air.
    armed = 1;
    screen.fill(0);
    draw();
    const int32_t arm_ink = ink();
    model_ground_check = 1;
    screen.fill(0);
    draw();
    EXPECT_EQ(ink(), safe_ink);
    EXPECT_NE(arm_ink, safe_ink);
}

TEST_F(stores_page, harm_load_offers_the_override)
{
    load(3, 42, 1, {1});
    // The set-up looks through the load: with a HARM aboard harm_mode becomes 2, without one 3. It
    // has to run again after the load changes, as it does further down.
    initialise_stores_management_system_mfd();
    EXPECT_EQ(temporary_harms_loaded, 1);
    EXPECT_EQ(harm_mode, 2);
    temporary_harm_override_selected = 1;
    draw();
    EXPECT_EQ(mfd_sms_button_set.keys[14], &mfd_sms_button_data[sms_key_harm_ovrd]);
    EXPECT_EQ(get_box_status_on_mfd_key(&mfd_sms_button_data[sms_key_harm_ovrd]), 1);
    temporary_harm_override_selected = 0;
    vek_weapons.hardpoint[3] = {};
    initialise_stores_management_system_mfd();
    EXPECT_EQ(harm_mode, 3);
}

TEST_F(stores_page, programme_text_of_a_store_without_programmes_is_fatal)
{
    auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
    // Type 23 is an AIM-9, which has no release programme. The call ends the process, so
    // EXPECT_EXIT runs it in a child, where it must exit by itself with a non-zero status and
    // print the message.
    pylon_contents c{3, 0, pylon_weapon, 23, 1, 1};
    char text[48];
    EXPECT_EXIT(generate_program_text(c, text, sizeof text), failed,
                "Unknown or non-programmable weapon type 23 in generate_program_text\\(\\)");
}

TEST_F(stores_page, each_class_offers_its_keys)
{
    load(1, 23, 1, {1});
    load(3, 25, 5, {19, 19, 19});
    load(4, 30, 5, {1, 1, 1});
    // Rocket salvo is on, so SAL is boxed and SGL is not; the air-to-ground rate is low, so the
    // gun shows LO in GROUND.
    temporary_rkt_salvo_mode = 1;
    temporary_ag_hi_gun_fire_rate_selected = 0;
    struct {
        int32_t hardpoint, master;
        // Buttons must be listed in rising order, because got is collected in that order and
        // compared as a whole.
        std::vector<std::pair<int32_t, int32_t>> keys;      // button, key id
        std::vector<int32_t> boxed;
    } cases[] = {
        {0, 3, {{4, sms_key_mode_lock}, {10, sms_key_lo}, {12, sms_key_menu}, {15, sms_key_gun_ccip}}, {sms_key_gun_ccip}},
        {0, 2, {{4, sms_key_mode_lock}, {10, sms_key_hi}, {11, sms_key_dstb}, {12, sms_key_menu}, {15, sms_key_gun_ccip}},
         {sms_key_gun_ccip}},
        {1, 2, {{4, sms_key_mode_lock}, {10, sms_key_hi}, {11, sms_key_dstb}, {12, sms_key_menu}}, {}},
        {3, 3,
         {{4, sms_key_mode_lock}, {12, sms_key_menu}, {15, sms_key_rkt_ccip}, {16, sms_key_sgl}, {17, sms_key_sal}},
         {sms_key_rkt_ccip, sms_key_sal}},
        {4, 3,
         {{4, sms_key_mode_lock}, {8, sms_key_ufc}, {10, sms_key_prog}, {12, sms_key_menu}, {15, sms_key_con_ccip},
          {16, sms_key_auto}},
         {sms_key_con_ccip}},
    };
    for (auto& c : cases) {
        currently_armed_pod = -1;
        select(c.hardpoint);
        // Comes after the selection, which sets a master mode itself. The weapon is then written
        // again, in case the mode change picked another.
        set_master_mode(c.master);
        current_weapon = vek_weapons.hardpoint[c.hardpoint].weapon_type;
        draw();
        std::vector<std::pair<int32_t, int32_t>> got;
        for (int32_t p = 0; p < mfd_buttons; p++)
            if (mfd_sms_button_set.keys[p])
                got.emplace_back(p, mfd_sms_button_set.keys[p]->id);
        EXPECT_EQ(got, c.keys) << "hardpoint " << c.hardpoint << " master " << c.master;
        for (auto [p, id] : got) {
            // Shown keys that are not listed as boxed must be unboxed, so a stray box fails too.
            const bool want = std::find(c.boxed.begin(), c.boxed.end(), id) != c.boxed.end();
            EXPECT_EQ(get_box_status_on_mfd_key(&mfd_sms_button_data[id]), want ? 1 : 0) << id;
        }
    }
    // MENU goes to the display the page was drawn on.
    const int32_t left = pilot_lhs_mfd_mode, right = pilot_rhs_mfd_mode;
    // The page was last drawn on side 0, so MENU must act on the left display. Both modes are put
    // back below because the fixture's TearDown does not do it.
    set_pilot_lhs_mfd_mode(mfd_page_stores);
    handle_mfd_sms_button_press(&mfd_sms_button_data[sms_key_menu]);
    EXPECT_EQ(get_pilot_lhs_mfd_mode(), mfd_page_menu);
    pilot_lhs_mfd_mode = left;
    pilot_rhs_mfd_mode = right;
}
