// tests/source/avionics/mfd/agradar_test.cpp
#include "source/avionics/mfd/agradar.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/gndobjs.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/font.h"
#include "library/maths/random.h"
#include "library/system/timer.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/gmapping.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/radarmfd.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/sound/speech.h"
#include "tests/source/radar/radar_fixture.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using radar_test::deg;
using radar_test::nm;

namespace {

using button_keys = std::vector<std::pair<int32_t, int32_t>>;   // button, key id

// Page coordinates are integers with 65536 steps to one window unit, so a distance worked out in
// doubles is multiplied by this before it is compared. The window runs from -16 to 16 units
// across, with 0 in the middle.
constexpr double units = 65536.0;

// Fixture for a ground radar page drawn into a raster in memory. Most of what it prepares is
// global state rather than members, so a test that changes the mode, status, range or target
// leaves the change in place for its own later steps.
struct ground_page : radar_test::radar_scene {
    test_support::raster_screen screen{140, 140};
    // The window fills the whole 140 by 140 raster. Its centre is therefore pixel (70, 70), and
    // one window unit is 70 / 16 = 4.375 pixels; the pixel positions in the tests rest on this.
    mfd_viewport viewport{0, 0, 140, 140};
    // Backing store for the objects that radar entries point to. The entries keep raw pointers to
    // these slots, so objects that must exist together need different slot numbers, from 0 to 7.
    ground_object_entry objects[8] = {};
    drone_record* player_drone = nullptr;

    void SetUp() override
    {
        radar_scene::SetUp();
        create_conv_table();
        initialise_maths_library();
        set_active_screen(screen.screen);
        cockpit_multiplier = 1.0f;
        cockpit_visible = 1;
        view_mode = 0;
        // These hold half the window's size in pixels: 70 for a raster of 140. One pixel is then
        // 16 / 70 of a window unit, the step the sweep line test subtracts.
        MFD_WIDTH = MFD_HEIGHT = 70;
        calculate_mfd_colours(0);
        set_mfd_window(viewport);
        set_2d_rotation(0);
        set_2d_object_origin(0, 0);
        set_text_font(&rgb_5x9);
        hud_mode = 0;
        hud_flash_25_value = 0;
        current_radar_status = radar_status_operating;
        select_ag_radar_mode(radar_mode_map);
        initialise_ag_radar_mfd();
        // The radar page starts on the right display only. The designation key needs it on at
        // least one of the two, which the stepping test checks by moving it from one side to the
        // other.
        pilot_lhs_mfd_mode = mfd_page_menu;
        pilot_rhs_mfd_mode = mfd_page_radar;
        player_drone = test_support::make_drone(friends, 225, player.x, player.y, player.z);
        // The priority checks take no task argument. Tests set the task through player_drone,
        // which works because user_drone points to the same record.
        user_drone = player_drone;
        // No row has been spoken yet. Starting from -1 lets the call-out test tell a newly chosen
        // row from a leftover one.
        last_random_pilot_row = -1;
        random_pilot_samples_played = 0;
    }
    void TearDown() override
    {
        // These globals outlive the fixture object, so they are put back here before the base
        // class clears up; otherwise the next test would start with this one's status and pages.
        current_radar_status = radar_status_off;
        gmapping_radar_draw_terrain = 1;
        pilot_lhs_mfd_mode = pilot_rhs_mfd_mode = 0;
        radar_scene::TearDown();
    }

    // Lists the occupied buttons in rising position order and skips empty ones. Comparing the
    // whole list therefore catches a key that should have gone as well as one that is missing or
    // misplaced.
    static button_keys keys_on_buttons()
    {
        button_keys out;
        for (int32_t p = 0; p < 20; p++)
            if (mfd_ag_button_set.keys[p])
                out.emplace_back(p, mfd_ag_button_set.keys[p]->id);
        return out;
    }
    // A ground object of the shape with its flag word.
    ground_object_entry* object(int32_t slot, int32_t shape, uint16_t flags)
    {
        // Only the shape and flag fields are written. A slot used twice keeps its other contents,
        // and earlier pointers to it then see the new shape and flags.
        ground_object_entry* o = &objects[slot];
        set_ground_object_field(o, ground_object_shape_field, static_cast<uint16_t>(shape));
        set_ground_object_field(o, ground_object_flags_field, flags);
        return o;
    }
    // A tracked ground file entry at the bearing (degrees from north) and range, level with the
    // aircraft.
    ground_radar_target_entry* contact(int32_t slot, double bearing, double range_nm, int32_t time_seen,
                                       ground_object_entry* o = nullptr, drone_record* d = nullptr)
    {
        // The entry lives in the global radar file and is cleared first. A second call with the
        // same slot replaces the earlier contact, while pointers to that slot stay valid and see
        // the new one.
        ground_radar_target_entry& e = ground_radar_target_data[slot];
        e = {};
        const double b = bearing * radar_test::pi / 180;
        // Bearings run clockwise from north with y pointing north, hence sine for x and cosine for
        // y. At bearing 90 and 10 nm the contact lies 10 nm along +x with y unchanged.
        e.position[0] = player.x + static_cast<int32_t>(std::lround(std::sin(b) * range_nm * nm));
        e.position[1] = player.y + static_cast<int32_t>(std::lround(std::cos(b) * range_nm * nm));
        e.position[2] = player.z;
        e.time_seen = time_seen;
        // A nonzero state marks the slot as in use. The stepping test frees a slot by setting it
        // back to 0.
        e.state = 1;
        e.ground_object = o;
        e.drone = d;
        return &e;
    }
    // Points at the entry's symbol as the pointer handler would.
    static void point_at(const ground_radar_target_entry* e)
    {
        int32_t x = 0, y = 0;
        // The position depends on the current heading and range scale, so both must be set before
        // this call. A failed assertion leaves only this helper, not the calling test, and the
        // selection then stays as it was.
        ASSERT_TRUE(ag_sector_position(e->position, &x, &y));
        ag_target_select = 1;
        ag_target_select_x = x;
        ag_target_select_y = y;
    }
    int32_t count_of(uint16_t colour)
    {
        int32_t n = 0;
        for (int32_t y = 0; y < screen.height; y++)
            for (int32_t x = 0; x < screen.width; x++)
                n += screen.at(x, y) == colour;
        return n;
    }
};

} // namespace

// The steps share one fixture and run in order. The last repeats the first after the radar has
// been on, which shows that keys are taken off again and not merely added.
TEST_F(ground_page, keys_follow_the_power_the_target_and_the_master_mode)
{
    struct {
        int32_t status, target_type, hud;
        button_keys expected;
    } steps[] = {
        // Off: MENU, DCLTR and TER only.
        {radar_status_off, target_kind_none, 0, {{7, 5}, {12, 9}, {14, 10}}},
        // On in NAV: mode step, TRACK, azimuth, the range arrows and AIR.
        {radar_status_operating, target_kind_none, 0,
         {{4, 2}, {5, 3}, {6, 4}, {7, 5}, {11, 8}, {12, 9}, {14, 10}, {15, 12}, {19, 13}}},
        // A target: RST instead of the arrows; in GROUND no AIR.
        {radar_status_operating, target_kind_ground_object, 5, {{4, 2}, {7, 5}, {8, 6}, {11, 8}, {12, 9}, {14, 10}, {15, 12}}},
        {radar_status_standby, target_kind_none, 1, {{4, 2}, {5, 3}, {6, 4}, {7, 5}, {11, 8}, {12, 9}, {14, 10}, {15, 12}}},
        {radar_status_off, target_kind_none, 0, {{7, 5}, {12, 9}, {14, 10}}},
    };
    for (const auto& s : steps) {
        current_radar_status = s.status;
        current_target.type = s.target_type;
        hud_mode = s.hud;
        draw_ag_radar_key_set(1);
        EXPECT_EQ(keys_on_buttons(), s.expected) << "status " << s.status << " target " << s.target_type;
    }
    current_target.type = target_kind_none;

    // TER is boxed while the picture is painted; switched on it starts from the beam.
    gmapping_radar_draw_terrain = 1;
    // The TER box is read after the key set has been drawn again, so a redraw stands between each
    // press and the check of its box.
    draw_ag_radar_key_set(1);
    EXPECT_EQ(mfd_ag_button_data[ag_terrain_key].boxed, 1);
    // The radar status is still off from the last table step, so these presses also show that the
    // handlers act without the radar operating.
    handle_mfd_ag_radar_button_press(&mfd_ag_button_data[ag_terrain_key]);
    EXPECT_EQ(gmapping_radar_draw_terrain, 0);
    draw_ag_radar_key_set(1);
    EXPECT_EQ(mfd_ag_button_data[ag_terrain_key].boxed, 0);
    // The beam and the last scanned azimuth are set 50 degrees apart. Finding -20 afterwards
    // proves that the press copied the beam's azimuth, since the old value was 30.
    ground_radar_data.beam_azimuth = deg(-20);
    gmapping_last_scan_azimuth = deg(30);
    handle_mfd_ag_radar_button_press(&mfd_ag_button_data[ag_terrain_key]);
    EXPECT_EQ(gmapping_radar_draw_terrain, 1);
    EXPECT_EQ(gmapping_last_scan_azimuth, deg(-20));

    // TRACK flips the tracking and its box; DCLTR swaps with its boxed twin.
    handle_mfd_ag_radar_button_press(&mfd_ag_button_data[ag_track_key]);
    EXPECT_EQ(ground_radar_data.tracking, 1);
    EXPECT_EQ(mfd_ag_button_data[ag_track_key].boxed, 1);
    handle_mfd_ag_radar_button_press(&mfd_ag_button_data[ag_track_key]);
    EXPECT_EQ(ground_radar_data.tracking, 0);
    EXPECT_EQ(mfd_ag_button_data[ag_track_key].boxed, 0);
    handle_mfd_ag_radar_button_press(&mfd_ag_button_data[ag_declutter_key]);
    EXPECT_EQ(ag_radar_mfd_declutter, 1);
    // The two DCLTR entries take turns on button 14. Comparing addresses tells which of them is
    // there, whatever their ids are.
    EXPECT_EQ(mfd_ag_button_set.keys[14], &mfd_ag_button_data[ag_declutter1_key]);
    handle_mfd_ag_radar_button_press(&mfd_ag_button_data[ag_declutter1_key]);
    EXPECT_EQ(ag_radar_mfd_declutter, 0);
    EXPECT_EQ(mfd_ag_button_set.keys[14], &mfd_ag_button_data[ag_declutter_key]);

    // The mode step rings the ground modes; AIR goes to RWS.
    handle_mfd_ag_radar_button_press(&mfd_ag_button_data[ag_mode_key]);
    EXPECT_EQ(current_radar_mode, radar_mode_sea);
    handle_mfd_ag_radar_button_press(&mfd_ag_button_data[ag_air_key]);
    EXPECT_EQ(current_radar_mode, radar_mode_rws);
}

// The expected picture is built with the lower-level drawing calls and then compared pixel for
// pixel. A change in font, colour, position or wording makes it fail.
TEST_F(ground_page, the_text_is_the_range_scale_and_scan_width_of_the_ground_modes)
{
    // What the page must print: 0, the range and " 90~".
    screen.fill(0);
    set_text_font(&rgb_3x5);
    set_text_colour(COL_MFD_G13);
    draw_mfd_radar_range(0, 20);
    draw_azimuth_selection(90.0f);
    // This must be a copy, because the same screen is wiped and drawn on again for each case.
    const std::vector<uint16_t> expected = screen.memory;

    struct {
        int32_t status, mode;
        bool printed;
    } cases[] = {
        {radar_status_operating, radar_mode_map, true}, {radar_status_standby, radar_mode_gmt, true},
        {radar_status_off, radar_mode_map, false},      {radar_status_operating, radar_mode_none, false},
        {radar_status_operating, radar_mode_rws, false},
    };
    for (const auto& c : cases) {
        current_radar_status = c.status;
        current_radar_mode = c.mode;
        ground_radar_data.range_nm = 20;
        ground_radar_data.width_degrees = 90;
        screen.fill(0);
        set_text_colour(COL_MFD_G13);
        draw_ag_radar_text();
        if (c.printed)
            EXPECT_EQ(screen.memory, expected) << c.mode;
        else
            EXPECT_TRUE(screen.changed().empty()) << c.mode;
    }
}

// The sector's apex is at the bottom centre, y = -16, and full range is 32 units. At the 20 nm
// scale, a contact dead ahead at 10 nm is 16 units out and so lands at y = 0, while one at 20 nm
// reaches y = 16.
TEST_F(ground_page, contacts_lie_at_their_bearing_and_range_within_the_sector)
{
    ground_radar_data.range_nm = 20;
    cockpit_display_values.heading = 0;
    for (double bearing : {0.0, 30.0, -30.0, 60.0, -60.0})
        for (double miles : {5.0, 10.0, 20.0}) {
            const ground_radar_target_entry* e = contact(0, bearing, miles, game_clock_time);
            int32_t x = 0, y = 0;
            ASSERT_TRUE(ag_sector_position(e->position, &x, &y)) << bearing;
            // The bearing as the table arctangent gives it; the rest in doubles.
            const double r = miles / 20.0 * 32.0;
            // The result is read as a signed 32-bit angle in which 2^31 stands for 180 degrees. A
            // bearing of 330 degrees thus becomes -30, and its sine puts the contact left of
            // centre. Using the same table function keeps its small error out of the comparison.
            const double a = static_cast<int32_t>(iarctan360f(e->position[0] - player.x, e->position[1] - player.y)) *
                             radar_test::pi / 2147483648.0;
            EXPECT_NEAR(x, r * std::sin(a) * units, 2.0) << bearing << " deg " << miles << " nm";
            EXPECT_NEAR(y, (-16.0 + r * std::cos(a)) * units, 2.0) << bearing << " deg " << miles << " nm";
        }
    int32_t x = 0, y = 0;
    // The range of 10 nm is well inside the scale, so only the bearing can cause the refusal.
    // Exactly 60 degrees was accepted above; 61 is not.
    EXPECT_FALSE(ag_sector_position(contact(0, 61, 10, 0)->position, &x, &y));
    EXPECT_FALSE(ag_sector_position(contact(0, -61, 10, 0)->position, &x, &y));
    // Relative to the heading.
    cockpit_display_values.heading = static_cast<binary_angle>(90) * angle_per_degree;
    // With the heading at 90, bearing 140 is 50 degrees to the right and is shown. Bearing 0 is 90
    // degrees to the left and falls outside the sector.
    EXPECT_TRUE(ag_sector_position(contact(0, 140, 10, 0)->position, &x, &y));
    EXPECT_GT(x, 0);
    EXPECT_FALSE(ag_sector_position(contact(0, 0, 10, 0)->position, &x, &y));
}

TEST_F(ground_page, the_sweep_stops_short_of_the_arc_and_the_optimum_elevation_is_held_at_60)
{
    MFD_WIDTH = 70;
    // One pixel is 16 / 70 of a unit, so these are the arc's radius of 32 less half a pixel and
    // less a whole one.
    const double half_pixel = 32.0 - 8.0 / 70.0, pixel = 32.0 - 16.0 / 70.0;
    // 119304647 is 10 degrees as a binary angle, 2^32 / 36 rounded down. Up to and including it,
    // on either side, the line stops a whole pixel short; one step further it stops half a pixel
    // short.
    struct {
        int32_t azimuth;
        double radius;
    } sweeps[] = {{0, pixel},           {119304647, pixel},         {-119304647, pixel},
                  {119304648, half_pixel}, {deg(-45), half_pixel}, {deg(60), half_pixel}};
    for (const auto& s : sweeps)
        EXPECT_EQ(ag_sweep_line_length(s.azimuth), mfd_units(s.radius)) << s.azimuth;

    // Drawn from the apex at the beam's azimuth, to the right for a positive one.
    screen.fill(0);
    draw_ag_b_sweep_line(deg(20));
    // At 20 degrees and 16 units out the ray is at x = 5.47, y = -0.96, which is about pixel (94,
    // 74). The 3 by 3 search allows for line rounding, and column 46 is the mirror image of column
    // 94.
    int32_t near_the_ray = 0;
    for (int32_t dy = -1; dy <= 1; dy++)
        for (int32_t dx = -1; dx <= 1; dx++)
            near_the_ray += screen.at(94 + dx, 74 + dy) != 0;
    EXPECT_GT(near_the_ray, 0) << "16 units out at 20 degrees";
    EXPECT_EQ(screen.at(46, 74), 0) << "nothing at -20 degrees";

    // The symbol moves 16 units over 60 degrees from a zero position of 0.48, so 30 degrees gives
    // 0.48 + 8 = 8.48. At 60 it reaches 16.48 and is already flagged as limited; 70 gives the same
    // place.
    struct {
        double elevation;
        double y;
        int32_t limited;
    } symbols[] = {{0, 0.48, 0}, {30, 8.48, 0}, {-30, -7.52, 0}, {60, 16.48, 1}, {70, 16.48, 1}, {-70, -15.52, 1}};
    for (const auto& s : symbols) {
        // Starting from -1, neither 0 nor 1, shows that the function writes the flag in both
        // outcomes.
        int32_t limited = -1;
        const int32_t y = ag_optimum_elevation_symbol_y(deg(s.elevation), &limited);
        EXPECT_NEAR(y, s.y * units, 4.0) << s.elevation;
        EXPECT_EQ(limited, s.limited) << s.elevation;
    }
    // Beyond the limit it blinks with the HUD's flash.
    ground_radar_data.optimum_elevation = deg(70);
    screen.fill(0);
    hud_flash_25_value = 0;
    draw_antenna_optimum_elevation_symbol();
    EXPECT_TRUE(screen.changed().empty());
    hud_flash_25_value = 1;
    draw_antenna_optimum_elevation_symbol();
    EXPECT_FALSE(screen.changed().empty());
}

TEST_F(ground_page, priority_contacts_are_mission_targets_and_enemy_sites_on_suppression_tasks)
{
    // Two drones alike but for the kill success mark. The marked one counts as a mission target
    // and the plain one does not, even on a task that favours enemy sites.
    drone_record* killer = test_support::make_drone(enemies, 225, player.x, player.y, 0);
    drone_record* plain = test_support::make_drone(enemies, 225, player.x, player.y, 0);
    set_drone_kill_success(killer);
    // The object calls fill the table before the loop starts, so each case needs its own slot. The
    // cases give an object or a drone and null for the other, and both functions must cope with
    // either being null.
    struct {
        int32_t task;
        ground_object_entry* object;
        drone_record* drone;
        int32_t priority, mission;
    } cases[] = {
        {4, object(0, 84, 4), nullptr, 1, 0},       // SAM, enemy, Defence Suppression
        {7, object(1, 99, 4 | 8), nullptr, 1, 0},   // AAA, enemy, Escort Cover
        {4, object(2, 84, 2), nullptr, 0, 0},       // an allied SAM site
        {1, object(3, 84, 4), nullptr, 0, 0},       // a strike task
        {4, object(4, 228, 4), nullptr, 0, 0},      // an interceptor's class
        {1, object(5, 500, 1 << 12), nullptr, 1, 1},   // the debriefing's mission target
        {1, nullptr, killer, 1, 1},
        {4, nullptr, plain, 0, 0},
    };
    for (const auto& c : cases) {
        player_drone->drone_task_type = c.task;
        EXPECT_EQ(ag_priority_contact(c.drone, c.object), c.priority) << "task " << c.task;
        EXPECT_EQ(ag_mission_target(c.drone, c.object), c.mission) << "task " << c.task;
    }
}

TEST_F(ground_page, pointing_picks_a_priority_site_first_else_the_latest_seen)
{
    ground_radar_data.range_nm = 20;
    cockpit_display_values.heading = 0;
    ground_object_entry* site = object(0, 84, 4);
    ground_object_entry* vehicle = object(1, 500, 4);
    const int32_t now = game_clock_time;
    // These addresses are taken before the contacts exist. They stay right because contact() fills
    // the slots of the global array in place.
    struct {
        int32_t task;
        ground_radar_target_entry* expected_slot;
        bool yellow_site;
    } cases[] = {
        {4, &ground_radar_target_data[0], true},    // Defence Suppression: the site, in yellow
        {1, &ground_radar_target_data[1], false},   // strike: the vehicle, seen later; all green
    };
    for (const auto& c : cases) {
        player_drone->drone_task_type = c.task;
        // Drops the target designated by the previous case, so that a match below comes from this
        // case's pointing.
        make_target_current_ground_target(nullptr);
        ground_radar_target_entry* s = contact(0, 10, 10, now - 100, site);
        // The vehicle is 0.05 nm beyond the site. At 32 units for 20 nm that is 0.08 units, about
        // a third of a pixel, so both are under the pointer and the choice falls to priority or
        // time seen.
        ground_radar_target_entry* v = contact(1, 10, 10.05, now - 50, vehicle);
        ASSERT_TRUE(s && v);
        point_at(v);
        screen.fill(0);
        draw_ag_sea_or_gmt_radar_symbology();
        EXPECT_EQ(current_ground_target_file, c.expected_slot) << "task " << c.task;
        const uint16_t yellow = static_cast<uint16_t>(
            get_colour_for_radar_target_oh_yes_by_the_way_can_we_make_it_yellow_instead_of_green_please(0));
        EXPECT_EQ(count_of(yellow) > 0, c.yellow_site) << "task " << c.task;
        EXPECT_EQ(ag_target_call_time, 0) << "no call-out for a site";
        // Releases the press, so that the next case starts without one until its own contacts are
        // in place.
        ag_target_select = 0;
    }
}

// Picking the target stores a due time in ag_target_call_time, and later draws compare the clock
// with it. Zero means that no call is pending.
TEST_F(ground_page, a_picked_mission_target_is_called_out_once_after_400_to_800_ticks)
{
    ground_radar_data.range_nm = 20;
    player_drone->drone_task_type = 1;
    drone_record* target = test_support::make_drone(enemies, 225, player.x, player.y, 0);
    set_drone_kill_success(target);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        // Seeding before the draw makes the random delay repeatable; several seeds are tried
        // because one gives a single delay.
        skarn::srand(seed);
        game_clock_time = 10000;
        random_pilot_samples_played = 0;
        ground_radar_target_entry* e = contact(0, 0, 10, game_clock_time, object(0, 500, 1 << 12));
        point_at(e);
        draw_ag_sea_or_gmt_radar_symbology();
        // The press is released so that the draws below only wait for the call and do not pick the
        // target again.
        ag_target_select = 0;
        ASSERT_NE(ag_target_call_time, 0);
        const int32_t delay = ag_target_call_time - 10000;
        EXPECT_TRUE(delay == 400 || delay == 600 || delay == 800) << delay;
        game_clock_time += delay;
        draw_ag_sea_or_gmt_radar_symbology();
        // The clock must go past the due time, not just reach it. With a delay of 600 the call is
        // silent at tick 10600 and sounds at 10601.
        EXPECT_EQ(random_pilot_samples_played, 0) << "due, not yet past";
        game_clock_time += 1;
        draw_ag_sea_or_gmt_radar_symbology();
        // The second draw at the same tick must add nothing, because the first one has set the
        // pending time back to zero.
        draw_ag_sea_or_gmt_radar_symbology();
        EXPECT_EQ(random_pilot_samples_played, 1);
        EXPECT_EQ(last_random_pilot_row, 57);
        EXPECT_EQ(ag_target_call_time, 0);
    }
}

TEST_F(ground_page, the_flush_ages_both_ramps_and_draws_at_most_500_priority_contacts)
{
    ground_radar_data.aging_time = 2000;
    player_drone->drone_task_type = 4;
    ground_object_entry* site = object(0, 84, 4);
    ground_object_entry* plain = object(1, 500, 4);
    // The 2000 ticks span 16 brightness steps, 125 ticks to a step. At 1000 ticks a symbol is 8
    // steps down from 16, at level 8; at 1999 it is 15 steps down, at level 1.
    struct {
        int32_t age;
        uint16_t green, yellow;
    } cases[] = {
        {0, COL_MFD_G16, COL_MFD_Y16T},
        {1000, COL_MFD_G8, COL_MFD_Y8T},
        {1999, COL_MFD_G1, COL_MFD_Y1T},
    };
    for (const auto& c : cases) {
        // The same entry is drawn once with an ordinary object and once with an enemy site. Task 4
        // makes the site a priority contact, which moves it from the green ramp to the yellow one.
        for (auto [o, colour] : {std::pair{plain, c.green}, std::pair{site, c.yellow}}) {
            screen.fill(0);
            ground_radar_target_entry* e = contact(0, 0, 10, game_clock_time - c.age, o);
            draw_ag_target_symbol_to_buffer(0, 0, e);
            flush_ag_target_symbol_buffer_to_screen();
            EXPECT_GT(count_of(colour), 0) << "age " << c.age;
            EXPECT_EQ(buffered_ag_radar_symbols_count, 0);
        }
    }
    // Slots 0 to 500 all hold a priority site, one more than the limit, so the count must stop at
    // 500.
    for (int32_t i = 0; i < 501; i++)
        draw_ag_target_symbol_to_buffer(0, 0, contact(i, 0, 10, game_clock_time, site));
    flush_ag_target_symbol_buffer_to_screen();
    EXPECT_EQ(ag_priority_symbols_count, 500);

    // The designated entry's track status: seen this step, or a tick earlier.
    set_text_font(&rgb_3x5);
    screen.fill(0);
    print_mfd_text(mfd_units(-2.286), mfd_units(-10.514), "TRACK");
    const std::vector<uint16_t> track = screen.memory;
    screen.fill(0);
    print_mfd_text(mfd_units(-2.286), mfd_units(-10.514), " MEM");
    const std::vector<uint16_t> memory = screen.memory;
    ground_radar_target_entry* e = contact(0, 0, 10, game_clock_time);
    screen.fill(0);
    display_target_track_status(e);
    EXPECT_EQ(screen.memory, track);
    // A single tick is enough to turn TRACK into MEM: the time seen must equal the present clock,
    // with no allowance.
    e->time_seen = game_clock_time - 1;
    screen.fill(0);
    display_target_track_status(e);
    EXPECT_EQ(screen.memory, memory);
}

TEST_F(ground_page, the_sort_keeps_file_order_among_equal_times)
{
    // The x given to each symbol is its slot number and serves as a label. Times 9, 9, 5, 9 must
    // sort with slot 2 first, then 0, 1 and 3 in the order they were added.
    for (int32_t i = 0; i < 4; i++)
        draw_ag_target_symbol_to_buffer(i, 0, contact(i, 0, 10, i == 2 ? 5 : 9));
    sort_ag_target_symbol_buffer();
    const int32_t order[] = {2, 0, 1, 3};
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(buffered_ag_radar_symbols[i].x, order[i]);
    // Nothing is flushed here, so the buffer is emptied by hand to keep these symbols from later
    // drawing.
    buffered_ag_radar_symbols_count = 0;
}

TEST_F(ground_page, automatic_range_follows_the_target_between_5_and_40_nm)
{
    // One call may change the scale by several steps: a target at 2 nm takes 40 straight to 5. At
    // 19 nm the 20 scale already moves up to 40, before the target leaves it, and at 38 nm the
    // scale stays at its top value.
    struct {
        double miles;
        int32_t range, expected;
    } cases[] = {{8, 20, 10}, {2, 40, 5}, {19, 20, 40}, {38, 40, 40}, {1, 15, 15}, {10, 10, 20}, {4, 10, 5}};
    for (const auto& c : cases) {
        ground_radar_data.range_nm = c.range;
        // The extra 0.01 nm puts the target just past the whole mile, so 10 nm on the 10 scale is
        // really 10.01 and must step up.
        make_target_current_ground_target(contact(0, 0, c.miles + 0.01, game_clock_time));
        check_ag_auto_range();
        EXPECT_EQ(ground_radar_data.range_nm, c.expected) << c.miles << " nm at " << c.range;
    }
    // Without a target the range stays.
    make_target_current_ground_target(nullptr);
    ground_radar_data.range_nm = 40;
    check_ag_auto_range();
    EXPECT_EQ(ground_radar_data.range_nm, 40);
}

TEST_F(ground_page, ctrl_d_steps_through_the_priority_contacts_in_file_order)
{
    ground_radar_data.range_nm = 20;
    player_drone->drone_task_type = 4;
    ground_object_entry* site = object(0, 84, 4);
    ground_object_entry* vehicle = object(1, 500, 4);
    ground_object_entry* site2 = object(2, 85, 4);
    ground_object_entry* site3 = object(3, 99, 4);
    // The sites take slots 1, 3 and 4, with ordinary vehicles in 0 and 2 between them. Stepping
    // has to pass over the vehicles as well as follow slot order.
    ground_radar_target_entry* sites[3] = {contact(1, -20, 8, 0, site), contact(3, 5, 12, 0, site2),
                                           contact(4, 30, 15, 0, site3)};
    contact(0, 0, 10, 0, vehicle);
    contact(2, 10, 6, 0, object(4, 501, 4));
    // Each frame the beam sees another of them again, which reorders the drawn symbols.
    auto frame = [&](int32_t seen) {
        // Drawing comes before each press because it gathers the contacts that the press steps
        // through. The site just seen gets the latest time and sorts last among the symbols, yet
        // the stepping must still follow the file.
        game_clock_time += 10;
        sites[seen % 3]->time_seen = game_clock_time;
        draw_ag_sea_or_gmt_radar_symbology();
    };
    std::vector<ground_radar_target_entry*> designated;
    // Four presses for three sites, so the last one must wrap round to the first.
    for (int32_t press = 0; press < 4; press++) {
        frame(press + 1);
        toggle_next_ground_target();
        designated.push_back(current_ground_target_file);
    }
    EXPECT_EQ(designated, (std::vector<ground_radar_target_entry*>{sites[0], sites[1], sites[2], sites[0]}));

    // A slot freed since the frame is skipped; one that holds another object now too.
    frame(0);
    // The slot is freed after the frame was drawn, so the press works from a list that still has
    // it. From the first site it must move straight on to the third.
    sites[1]->state = 0;
    toggle_next_ground_target();
    EXPECT_EQ(current_ground_target_file, sites[2]);
    frame(0);
    sites[1]->state = 1;
    sites[1]->ground_object = vehicle;
    toggle_next_ground_target();
    EXPECT_EQ(current_ground_target_file, sites[0]);

    // Nothing without the radar page, below mode 7 or without priority contacts.
    frame(0);
    // With no target designated, a press that wrongly took effect would show as a non-null
    // pointer. It is cleared again before the last check for the same reason.
    make_target_current_ground_target(nullptr);
    pilot_rhs_mfd_mode = mfd_page_menu;
    toggle_next_ground_target();
    EXPECT_EQ(current_ground_target_file, nullptr);
    pilot_lhs_mfd_mode = mfd_page_radar;
    current_radar_mode = radar_mode_stt;
    toggle_next_ground_target();
    EXPECT_EQ(current_ground_target_file, nullptr);
    current_radar_mode = radar_mode_map;
    player_drone->drone_task_type = 1;
    // A new frame is needed after the task change, because the contacts gathered earlier were
    // judged under the suppression task.
    frame(0);
    make_target_current_ground_target(nullptr);
    toggle_next_ground_target();
    EXPECT_EQ(current_ground_target_file, nullptr);
}

TEST_F(ground_page, the_grid_turns_its_points_and_the_mask_trims_outside_the_sector)
{
    draw_and_mask_ag_radar_grid_lines(0);
    const double spoke_degrees[5] = {-60, -30, 0, 30, 60};
    // The stored points are relative to the apex, without the shift of -16. The spoke at -60
    // degrees ends at x = 27.7, y = 16, to the right of the middle.
    for (int32_t i = 0; i < 5; i++) {
        const double a = spoke_degrees[i] * radar_test::pi / 180;
        // Turned by +a about the apex: the positive angles lie to the left.
        EXPECT_NEAR(ag_grid_spokes[i][0].x, -1.6 * std::sin(a) * units, 2);
        EXPECT_NEAR(ag_grid_spokes[i][1].x, -32 * std::sin(a) * units, 2);
        EXPECT_NEAR(ag_grid_spokes[i][1].y, 32 * std::cos(a) * units, 2);
    }
    // Four arcs at 8, 16, 24 and 32 units, each with 13 points 10 degrees apart from -60 to 60.
    // The first point of the inner arc is x = 6.93, y = 4.
    for (int32_t arc = 0; arc < 4; arc++)
        for (int32_t k = 0; k < 13; k++) {
            const double r = 8.0 * (arc + 1), a = (-60 + 10 * k) * radar_test::pi / 180;
            EXPECT_NEAR(ag_grid_arcs[arc][k].x, -r * std::sin(a) * units, 2) << arc << " " << k;
            EXPECT_NEAR(ag_grid_arcs[arc][k].y, r * std::cos(a) * units, 2) << arc << " " << k;
        }

    // A lit screen masked: outside the sector the background, inside untouched.
    const uint16_t lit = GetRGBColour(0, 200, 0), background = GetRGBColour(0, 8, 0);
    screen.fill(lit);
    draw_and_mask_ag_radar_grid_lines(1);
    // Window unit u lies at pixel 70 + u x 70 / 16 across, 70 - u x 70 / 16 down.
    auto at = [&](double x, double y) {
        return screen.at(static_cast<int32_t>(70 + x * 70 / 16), static_cast<int32_t>(70 - y * 70 / 16));
    };
    EXPECT_EQ(at(-15, -15), background) << "beyond the -60 degree edge";
    EXPECT_EQ(at(15, -15), background) << "beyond the +60 degree edge";
    // Measured from the apex this point is (-12, 31), a radius of 33.2 and so just beyond the arc
    // at 32.
    EXPECT_EQ(at(-12, 15), background) << "above the outer arc";
    EXPECT_EQ(at(-14, 14), background) << "above the arc at the side";
    // This point and the three after it are inside the sector and clear of the spokes and arcs, so
    // a drawn grid line does not disturb the lit colour.
    EXPECT_EQ(at(2, 4), lit);
    EXPECT_EQ(at(3, 12), lit);
    EXPECT_EQ(at(3, -6), lit);
    EXPECT_EQ(at(-8, 0), lit);
}

TEST_F(ground_page, only_map_paints_the_picture_and_each_ground_mode_draws_its_contacts)
{
    const mfd_viewport area = radar_symbology_area(viewport);
    set_mfd_window(area);
    initialise_gmapping_radar();
    ground_radar_data.range_nm = 20;
    struct {
        int32_t mode;
        bool picture, contacts;
    } cases[] = {{radar_mode_map, true, true}, {radar_mode_sea, false, true}, {radar_mode_gmt, false, true},
                 {radar_mode_none, false, false}};
    for (const auto& c : cases) {
        current_radar_mode = c.mode;
        // The buffer is emptied for each mode, so any nonzero element counted below was painted by
        // that mode's own draw.
        clear_gmapping_radar_buffer();
        contact(0, 10, 5, game_clock_time);
        // The beam is placed 60 degrees from the last scanned azimuth, and both are set again for
        // each case so that no mode inherits what an earlier draw left.
        ground_radar_data.beam_azimuth = deg(-30);
        gmapping_last_scan_azimuth = deg(30);
        // The live count returns to zero when the symbols are flushed, so the check reads the
        // backup. It is zeroed here because otherwise the mode without contacts could show the 1
        // from the case before.
        buffered_ag_radar_symbols_count_backup = 0;
        draw_ag_radar_symbology(area);
        int32_t painted = 0;
        for (int32_t i = 0; i < gmapping_radar_size * gmapping_radar_size; i++)
            painted += vradar[i] != 0;
        EXPECT_EQ(painted > 0, c.picture) << c.mode;
        EXPECT_EQ(buffered_ag_radar_symbols_count_backup, c.contacts ? 1 : 0) << c.mode;
    }
    // Not operating: the horizon only, and a press made meanwhile is forgotten.
    current_radar_mode = radar_mode_map;
    current_radar_status = radar_status_warming_up;
    // The press is set before the draw so that finding 0 afterwards proves the draw dropped it.
    ag_target_select = 1;
    clear_gmapping_radar_buffer();
    draw_ag_radar_symbology(area);
    EXPECT_EQ(ag_target_select, 0);
    EXPECT_EQ(vradar[140 * 139 + 70], 0);
}
