// tests/source/avionics/mfd/harm_test.cpp
// The HARM page: the emitters on its field, the pick under the pointer, the HARM target's
// upkeep, the readouts and the self-protect mode's switch to the HARM and back.
#include "source/avionics/mfd/harm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "library/maths/matrix.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/rwr.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/maps/payload.h"
#include "source/models/model.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"
#include "tests/source/avionics/mfd/page_text.h"

using namespace skarn;

namespace {

// Drives the HARM page over a small hand-built scene and checks what it draws and which globals it
// changes. A test places ground sites round the aircraft, lists them as receiver entries,
// optionally loads stores, then draws the page or runs the self-protect check. Both of those
// update the shared target and weapon globals, which the test reads back along with the text and
// pixels on the screen. Because that state is global and points into the fixture, it is cleared
// before and after each test.
constexpr int32_t sector = 1 << 22;
// Weapon type numbers. They serve as store types on a hardpoint and also as indices into
// round_count and first_hardpoint.
constexpr int32_t harm = 42, amraam = 24;
constexpr double pi = 3.14159265358979323846;

// A ground site with its target handle, at a bearing and elevation from the aircraft.
struct site {
    // place points object.handle at the handle beside it, so a copied site would still refer to
    // the original's handle.
    gameplay_object object{};
    target_handle handle{};
};

struct harm_page : mfd_test::mfd_page {
    viewpoint aircraft{};
    // model_vp is pointed at the fixture's own aircraft during a test, so the earlier pointer is
    // kept here and put back before the aircraft goes away.
    viewpoint* saved_model_vp = nullptr;
    site sites[3];

    void SetUp() override
    {
        mfd_page::SetUp();
        initialise_targets();
        initialise_pylon_data();
        for (payload_hardpoint& h : payload)
            h = {};
        std::memset(&vek_weapons, 0, sizeof vek_weapons);
        // The memset leaves 0, which is itself a hardpoint index, so each weapon type is set to -1
        // to mean that no hardpoint carries it.
        for (int32_t& h : vek_weapons.first_hardpoint)
            h = -1;
        // Ten sectors east and north is 41,943,040 units on each axis. The height of 256,000 is
        // 1,000 ft at 256 units to the foot.
        aircraft = {10 * sector, 10 * sector, 256000, {}};
        // With the identity matrix the nose lies along +y, so a site placed at bearing 0 is dead
        // ahead and one at 90 is to the right.
        mat_identity_3x3(aircraft.matrix);
        saved_model_vp = model_vp;
        model_vp = &aircraft;
        clear_state();
        model_ground_check = 0;
        // The self-protect tests expect the master mode to read 2 until the HARM is taken, and
        // again after the weapon is given back.
        hud_mode = 1;
        last_master_mode = 2;
        // These are half sizes: the pointer test treats pixel 70 as the centre and 140 as the far
        // edge.
        MFD_WIDTH = MFD_HEIGHT = 70;
        harm_mode = 2;
    }
    void TearDown() override
    {
        model_vp = saved_model_vp;
        for (payload_hardpoint& h : payload)
            h = {};
        std::memset(&vek_weapons, 0, sizeof vek_weapons);
        clear_state();
        hud_mode = 0;
        last_master_mode = 0;
    }
    // Run from both SetUp and TearDown. The receiver list, the threat list and the target globals
    // can all hold pointers into this fixture's sites, which must not outlast the test.
    void clear_state()
    {
        std::memset(threat_drone_list, 0, sizeof threat_drone_list);
        std::memset(harm_threat, 0, sizeof harm_threat);
        kill_this_drone = nullptr;
        current_target = {};
        current_weapon = 0;
        currently_armed_pod = -1;
        armed = 0;
        temporary_harm_override_selected = 0;
        initialise_mfd_harm_stuff();
    }

    // Puts site s at the bearing (right) and elevation (up) in degrees, 1,000,000 units away.
    void place(int32_t s, double bearing, double elevation)
    {
        // The slant range stays at 1,000,000 whatever the elevation, because the ground distance
        // shrinks by its cosine. Bearing 20 at elevation 0, for example, adds 342,020 to x and
        // 939,692 to y.
        const double b = bearing * pi / 180, e = elevation * pi / 180, d = 1000000;
        site& t = sites[s];
        t.object.x = aircraft.x + static_cast<int32_t>(d * std::cos(e) * std::sin(b));
        t.object.y = aircraft.y + static_cast<int32_t>(d * std::cos(e) * std::cos(b));
        t.handle.type = target_kind_ground_object;
        t.handle.position[0] = t.object.x;
        t.handle.position[1] = t.object.y;
        // The height goes only into the handle; the object receives just x and y.
        t.handle.position[2] = aircraft.z + static_cast<int32_t>(d * std::sin(e));
        t.object.handle = &t.handle;
    }
    // The receiver's list entry i for site s.
    void list(int32_t i, int32_t s, char letter)
    {
        rwr_threat& t = threat_drone_list[i];
        // Wiping the entry also zeroes its azimuth, so a test that wants the receiver to see the
        // emitter off the nose must set azimuth after calling list.
        t = {};
        t.kind = 0;
        // The entry holds a pointer, so a later call to place moves the emitter without listing it
        // again.
        t.site = &sites[s].object;
        t.letter[0] = letter;
    }

    void load_stores()
    {
        // Puts one store on a hardpoint and keeps the totals in step: round_count adds up over
        // calls, while first_hardpoint takes the latest hardpoint loaded for that type.
        const auto load = [](int32_t hardpoint, int32_t type, int32_t rounds) {
            hardpoint_stores& h = vek_weapons.hardpoint[hardpoint];
            h.weapon_type = type;
            h.store_places = 1;
            h.store_count = 1;
            h.stores[0] = {type, rounds, {}};
            vek_weapons.round_count[type] += rounds;
            vek_weapons.first_hardpoint[type] = hardpoint;
        };
        load(2, amraam, 1);
        load(3, harm, 1);
        // The AMRAAM is the selected weapon and the HARM is only carried, so a switch to the HARM
        // by the self-protect check shows up as a change of current_weapon.
        current_weapon = amraam;
        currently_armed_pod = 2;
    }

    void draw_too()
    {
        // The screen is blanked first so that text or pixels from an earlier draw cannot satisfy a
        // check. Drawing also does the target's upkeep, so tests call this to make picks and drops
        // happen.
        current_harm_page = harm_page_too;
        screen.fill(0);
        set_mfd_window(viewport);
        mfd_harm_display(viewport, 0);
    }
    bool shows(double x, double y, const char* text, const text_font* font = &rgb_3x5)
    {
        return mfd_test::page_shows_text(screen, viewport, x, y, text, COL_MFD_G13, font);
    }
    void point_at(double x, double y)
    {
        // Fills the same three fields that harm_radar_mouse_handler sets, leaving a pick pending
        // for the next draw.
        harm_target_select = 1;
        harm_target_select_x = mfd_units(x);
        harm_target_select_y = mfd_units(y);
    }
};

} // namespace

TEST_F(harm_page, out_of_harms_the_too_page_reads_no_src_with_grid_and_arrows)
{
    place(0, 0, 0);
    list(0, 0, 'S');
    harm_make_target_current_ground_target(nullptr, &sites[0].object);
    draw_too();
    EXPECT_TRUE(shows(-12.571, 14.171, "NO SRC"));
    // A loose pixel count shows that the colour was used without tying the test to the exact
    // shape.
    EXPECT_GT(pixels_of(static_cast<uint16_t>(COL_MFD_G10)), 10) << "the grid";
    EXPECT_GT(pixels_of(static_cast<uint16_t>(COL_MFD_G12)), 10) << "the arrows";
    EXPECT_EQ(harm_current_ground_target_gameplay_object, &sites[0].object) << "no targets walked";
    EXPECT_FALSE(mfd_test::save_tripled_png(screen, "harm_no_src").empty());

    // With a HARM the emitter is drawn, boxed as the target, and its details fill the current
    // target.
    load_stores();
    draw_too();
    EXPECT_FALSE(shows(-12.571, 14.171, "NO SRC"));
    EXPECT_TRUE(shows(-12.571, 12.571, "STA 2"));
    EXPECT_EQ(harm_current_ground_target_gameplay_object, &sites[0].object);
    EXPECT_EQ(current_target.type, target_kind_ground_object);
    // The site is straight ahead, so this difference is the full 1,000,000 units.
    EXPECT_EQ(current_target.relative_position[1], sites[0].handle.position[1] - aircraft.y);
    EXPECT_GT(pixels_of(static_cast<uint16_t>(COL_MFD_G14)), 10) << "the target's box";
    EXPECT_FALSE(mfd_test::save_tripled_png(screen, "harm_too").empty());
}

TEST_F(harm_page, a_sam_under_the_pointer_beats_an_aaa_site_in_either_order)
{
    load_stores();
    place(0, 0, 0);
    // The SAM sits half a degree to the right while the AAA site is exactly under the pointer, so
    // picking the nearest emitter would give the wrong answer.
    place(1, 0.5, 0);
    for (int32_t order = 0; order < 2; order++) {
        // Dropping the target keeps the first pass's pick from satisfying the second. The passes
        // swap the two list entries: the SAM is entry 1 at first, then entry 0.
        harm_make_target_current_ground_target(nullptr, nullptr);
        list(order, 0, 'A');
        list(1 - order, 1, 'S');
        point_at(0, 0);
        draw_too();
        EXPECT_EQ(harm_current_ground_target_gameplay_object, &sites[1].object) << "order " << order;
        EXPECT_EQ(harm_target_select, 0);
    }
}

TEST_F(harm_page, a_pointed_place_picks_an_emitter_that_turns_under_it_later_and_interceptors_never)
{
    load_stores();
    place(0, 20, 0);
    list(0, 0, 'A');
    point_at(0, 0);
    draw_too();
    EXPECT_EQ(harm_current_ground_target_gameplay_object, nullptr);
    EXPECT_EQ(harm_target_select, 1) << "kept until something is picked";
    // Turning the aircraft 20 degrees right brings the site onto the nose. The pick requested
    // before the turn is still pending, so this draw completes it without another point_at.
    get_transformation_matrix(static_cast<binary_angle>(20 * int64_t{angle_per_degree}), 0, 0, aircraft.matrix);
    draw_too();
    EXPECT_EQ(harm_current_ground_target_gameplay_object, &sites[0].object);

    // An interceptor, or an entry more than 30 degrees off on the receiver, is not offered.
    harm_make_target_current_ground_target(nullptr, nullptr);
    // The site is still on the nose and under the pointer, so the changed letter alone accounts
    // for the refusal.
    list(0, 0, 'I');
    point_at(0, 0);
    draw_too();
    EXPECT_EQ(harm_current_ground_target_gameplay_object, nullptr);
    list(0, 0, 'S');
    // The site's real position stays dead ahead; only the receiver's azimuth moves past the limit.
    // The pick is still pending from the interceptor case.
    threat_drone_list[0].azimuth = 31 * static_cast<int32_t>(angle_per_degree);
    draw_too();
    EXPECT_EQ(harm_current_ground_target_gameplay_object, nullptr);
}

TEST_F(harm_page, an_emitter_33_7_degrees_off_lies_on_the_fields_edge)
{
    load_stores();
    list(0, 0, 'S');
    struct {
        double elevation;
        bool kept;
    } cases[] = {{33.6, true}, {33.8, false}, {-33.6, true}, {-33.8, false}};
    for (auto c : cases) {
        place(0, 0, c.elevation);
        // The target is set before each draw because the draw is what drops it: a pointer that
        // survives means the emitter was still on the field.
        harm_make_target_current_ground_target(nullptr, &sites[0].object);
        draw_too();
        EXPECT_EQ(harm_current_ground_target_gameplay_object != nullptr, c.kept) << c.elevation;
    }
    // Behind the aircraft: never drawn.
    place(0, 180, 0);
    harm_make_target_current_ground_target(nullptr, &sites[0].object);
    draw_too();
    EXPECT_EQ(harm_current_ground_target_gameplay_object, nullptr);
}

TEST_F(harm_page, self_protect_with_master_arm_off_or_on_the_ground_only_reports_the_threat)
{
    load_stores();
    place(0, 0, 0);
    place(1, 5, 0);
    list(0, 0, 'A');
    list(1, 1, 'S');
    harm_threat[0] = &threat_drone_list[0];
    harm_threat[1] = &threat_drone_list[1];
    struct {
        // Each case breaks one condition for the switch: first the master arm is off in the air,
        // then it is on but the aircraft is on the ground.
        int32_t armed, on_ground;
    } cases[] = {{0, 0}, {1, 1}};
    for (auto c : cases) {
        armed = c.armed;
        model_ground_check = c.on_ground;
        // Cleared so that the second case has to find the threat itself.
        found_a_sp_harm_threat = 0;
        as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats();
        EXPECT_EQ(found_a_sp_harm_threat, 1);
        EXPECT_EQ(current_weapon, amraam);
        EXPECT_EQ(get_aircraft_master_mode(), 2);
        EXPECT_EQ(before_switching_to_harm_sp_saved, 0);
        // The missile and the receiver's box agree: the first SAM.
        EXPECT_EQ(kill_this_drone, &threat_drone_list[1]);
        EXPECT_EQ(harm_current_ground_target_gameplay_object, &sites[1].object);
        screen.fill(0);
        set_mfd_window(viewport);
        set_text_colour(COL_MFD_G13);
        display_harm_status();
        EXPECT_TRUE(shows(-2.743, -2.286, "HARM", &rgb_5x9));
    }
    // The threats end: nothing was saved, so nothing is restored.
    harm_threat[0] = nullptr;
    as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats();
    EXPECT_EQ(found_a_sp_harm_threat, 0);
    EXPECT_EQ(current_weapon, amraam);
    EXPECT_EQ(harm_current_ground_target_gameplay_object, nullptr);
}

TEST_F(harm_page, the_override_reads_plbk_and_gives_back_the_saved_weapon_once)
{
    load_stores();
    // Armed and airborne, the check saves the AMRAAM, selects the HARM and moves the master mode
    // from 2 to 3.
    armed = 1;
    place(0, 0, 0);
    list(0, 0, 'S');
    harm_threat[0] = &threat_drone_list[0];
    as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats();
    ASSERT_EQ(current_weapon, harm);
    EXPECT_EQ(get_aircraft_master_mode(), 3);
    EXPECT_EQ(before_switching_to_harm_sp_saved, 1);
    EXPECT_EQ(current_target.type, target_kind_ground_object) << "aimed at the threat";

    // The threat is still listed, so the override alone causes the weapon to be given back. That
    // clears the saved flag, and the later checks therefore leave a HARM chosen by hand in place.
    temporary_harm_override_selected = 1;
    as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats();
    EXPECT_EQ(current_weapon, amraam);
    EXPECT_EQ(get_aircraft_master_mode(), 2);
    EXPECT_EQ(before_switching_to_harm_sp_saved, 0);
    screen.fill(0);
    set_mfd_window(viewport);
    set_text_colour(COL_MFD_G13);
    display_harm_status();
    EXPECT_TRUE(shows(-2.743, -2.286, "PLBK", &rgb_5x9));

    // The pilot takes the HARM again under the override: nothing saved, nothing restored.
    assign_skarn_to_this_weapon(harm);
    ASSERT_EQ(current_weapon, harm);
    as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats();
    EXPECT_EQ(current_weapon, harm);
    harm_threat[0] = nullptr;
    as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats();
    EXPECT_EQ(current_weapon, harm);
    EXPECT_EQ(found_a_sp_harm_threat, 0);
}

TEST_F(harm_page, keys_and_the_pointer)
{
    struct {
        int32_t key;
        int32_t mode, page;
    } cases[] = {{harm_key_too, 0, harm_page_too}, {harm_key_sp, 2, harm_page_sp}, {harm_key_pb, 1, harm_page_pb}};
    for (auto c : cases) {
        handle_mfd_harm_button_press(&mfd_harm_button_data[c.key]);
        EXPECT_EQ(harm_mode, c.mode);
        EXPECT_EQ(current_harm_page, c.page);
    }
    handle_mfd_harm_button_press(&mfd_harm_button_data[harm_key_harm_ovrd]);
    EXPECT_EQ(temporary_harm_override_selected, 1);
    handle_mfd_harm_button_press(&mfd_harm_button_data[harm_key_scan]);
    EXPECT_EQ(current_harm_page, harm_page_too_scan);
    EXPECT_EQ(temporary_harm_scan_selected, 1);
    handle_mfd_harm_button_press(&mfd_harm_button_data[harm_key_scan]);
    EXPECT_EQ(current_harm_page, harm_page_too);

    // The page after flight start: SP boxed, RSET placed, the override boxed.
    current_harm_page = harm_page_sp;
    mfd_harm_display(viewport, 0);
    EXPECT_EQ(mfd_test::occupied_buttons(mfd_harm_button_set), (std::vector<int32_t>{9, 12, 14, 15, 16}));
    EXPECT_EQ(mfd_harm_button_data[harm_key_sp].boxed, 1);
    EXPECT_EQ(mfd_harm_button_data[harm_key_too].boxed, 0);
    // Boxed because the override key pressed earlier in this test left the override selected.
    EXPECT_EQ(mfd_harm_button_data[harm_key_harm_ovrd].boxed, 1);

    // The whole display maps onto -16 .. +16.
    harm_radar_mouse_handler(70, 70, 0);
    EXPECT_EQ(harm_target_select, 1);
    EXPECT_EQ(harm_target_select_x, 0);
    EXPECT_EQ(harm_target_select_y, 0);
    // The right edge is 70 pixels past the centre and gives +16. Pixel rows run downwards, so row
    // 0 is +16 as well. The stored values carry 16 fraction bits, making this 1,048,576.
    harm_radar_mouse_handler(140, 0, 1);
    EXPECT_EQ(harm_target_select_x, 16 << 16);
    EXPECT_EQ(harm_target_select_y, 16 << 16);
    harm_target_select = 0;
    // One pixel beyond the right edge is outside the field, so no pick is requested.
    harm_radar_mouse_handler(141, 70, 1);
    EXPECT_EQ(harm_target_select, 0);
}

TEST_F(harm_page, each_page_places_its_own_keys)
{
    load_stores();
    // Set by hand, since no threat is listed here, so that the status text reads HARM.
    found_a_sp_harm_threat = 1;
    temporary_current_harm_target_number = 17;
    struct {
        int32_t page;
        std::vector<int32_t> buttons;
    } cases[] = {
        {harm_page_sp, {9, 12, 14, 15, 16}},
        {harm_page_too, {12, 14, 15, 16}},
        {harm_page_too_scan, {12, 13, 14, 15, 16}},
        {harm_page_too_class, {12, 14, 15, 16}},
        {harm_page_pb, {8, 10, 12, 14, 15, 16, 17}},
    };
    // The pages share one button set, so running them in turn also shows that old keys are
    // removed: 9 goes after SP and 13 goes after the scan page.
    for (const auto& c : cases) {
        current_harm_page = c.page;
        screen.fill(0);
        set_mfd_window(viewport);
        mfd_harm_display(viewport, 0);
        EXPECT_EQ(mfd_test::occupied_buttons(mfd_harm_button_set), c.buttons) << "page " << c.page;
    }
    // These read the last page drawn in the loop, so the PB case must stay at the end of the
    // table.
    EXPECT_TRUE(shows(10.286, -3.657, "TGT"));
    EXPECT_TRUE(shows(11.429, -5.257, "17"));
    EXPECT_TRUE(shows(-2.743, -2.286, "HARM", &rgb_5x9));
    EXPECT_EQ(mfd_harm_button_data[harm_key_pb].boxed, 1);
    current_harm_page = harm_page_sp;
    screen.fill(0);
    set_mfd_window(viewport);
    mfd_harm_display(viewport, 0);
    EXPECT_TRUE(shows(-2.743, -2.286, "HARM", &rgb_5x9));
    EXPECT_TRUE(shows(-12.571, 14.171, "HARM"));
    EXPECT_FALSE(mfd_test::save_tripled_png(screen, "harm_sp").empty());
}
