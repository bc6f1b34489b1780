// tests/source/radar/agradar_test.cpp
// The air-to-ground radar: mode defaults and their fatal, stepping, the optimum elevation, the
// MAP, SEA and GMT rows of the scan, its 40 nm reach, the ground file, designations and their
// upkeep, the parameter steps, and the island's ground objects found in MAP.
#include "source/radar/agradar.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/gndobjs.h"
#include "source/calllog.h"
#include "source/weapons/rounds.h"
#include "source/weapons/weapdata.h"
#include "tests/source/radar/radar_fixture.h"

using namespace skarn;
using namespace radar_test;

namespace {

// Google Test cases drive the ground radar through global state: mode functions write
// ground_radar_data, a scan files contacts in ground_radar_target_data, and a designation points
// current_ground_target_file at one of those entries, from which update_current_ag_target_details
// fills current_target. Fixture tests place drones in front of the player, run a scan and then
// look each drone up in the file. Order matters, because selecting a mode empties the file and
// resets the scan parameters, so tests select first and then change parameters or scan. The island
// test works without the fixture, so it sets up its own viewpoint, clock and terrain.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// Stands in for the terrain lookup in line-of-sight checks. With ground at 0 everywhere, contacts
// placed at height 0 or above are not hidden by hills, so a missing contact points to the radar's
// own rules.
int32_t flat_sea(int32_t, int32_t)
{
    return 0;
}

struct ground_radar : radar_scene {
    void SetUp() override
    {
        radar_scene::SetUp();
        // The seam, altitude and mode come after the base setup and give every fixture test the
        // same start: 5,000 ft over flat sea in MAP with nothing tracked. A test that needs
        // another mode has to select it afterwards.
        set_los_height_seam(flat_sea);
        player.z = 5000 * ft;
        select_ag_radar_mode(radar_mode_map);
        ground_radar_data.tracking = 0;
    }
    // A drone on the sea ahead at the height above it (ft), speed in knots.
    drone_record* ground_contact(task_record* task, int32_t drone_class, double range_nm, double height_ft,
                                 double speed_knots)
    {
        drone_record* d = place(task, drone_class, 0, range_nm, 0, speed_knots, 180);
        // The drone keeps the x and y it was placed at; only its height is replaced, converted
        // from feet to world units and truncated to an integer.
        move_to(d, d->position.x, d->position.y, static_cast<int32_t>(height_ft * ft));
        return d;
    }
    static int32_t tracked_ground_contacts()
    {
        int32_t n = 0;
        // Counts entries with state 1 over the whole file, so gaps left by removed entries do not
        // matter.
        for (const ground_radar_target_entry& e : ground_radar_target_data)
            n += e.state == 1;
        return n;
    }
};

bool call_noted(const char* name)
{
    // Matches the whole name against every entry logged so far. A caller interested in one action
    // must clear the log just before it, or an earlier call will satisfy the search.
    for (int32_t i = 0; i < call_log_count(); i++)
        if (std::strcmp(call_log_entry(i), name) == 0)
            return true;
    return false;
}

} // namespace

TEST_F(ground_radar, each_mode_sets_its_defaults_and_empties_the_file)
{
    struct {
        int32_t mode;
        double half_width;
        int32_t width;
        bool clears_picture;
    } rows[] = {
        {radar_mode_map, 45, 90, true},
        {radar_mode_sea, 60, 120, false},
        {radar_mode_gmt, 45, 90, false},
    };
    for (auto r : rows) {
        // Zeroing the record makes each row prove that the mode itself writes its defaults, since
        // values left by the previous row would otherwise pass. The occupied entry 3 and its
        // designation are planted so that emptying the file has something to remove.
        ground_radar_data = {};
        ground_radar_target_data[3].state = 1;
        make_target_current_ground_target(&ground_radar_target_data[3]);
        // Without this the picture clear logged by the MAP row would still be found in the SEA and
        // GMT rows, which expect none.
        clear_call_log();
        select_ag_radar_mode(r.mode);
        const ground_radar_data_record& d = ground_radar_data;
        EXPECT_EQ(d.half_width, deg(r.half_width)) << r.mode;
        EXPECT_EQ(d.width_degrees, r.width) << r.mode;
        EXPECT_EQ(d.bars, 4) << r.mode;
        EXPECT_EQ(d.range_nm, 20) << r.mode;
        EXPECT_EQ(d.aging_time, 2000) << r.mode;
        EXPECT_EQ(d.beam_half_width_azimuth, deg(5)) << r.mode;
        EXPECT_EQ(d.beam_half_width_elevation, deg(5)) << r.mode;
        EXPECT_EQ(current_radar_mode, r.mode);
        EXPECT_EQ(ground_radar_active, 1);
        EXPECT_EQ(air_radar_active, 0);
        EXPECT_EQ(call_noted("clear_gmapping_radar_buffer"), r.clears_picture) << r.mode;
        EXPECT_EQ(ground_radar_target_data[3].state, 0) << r.mode;
        EXPECT_EQ(current_ground_target_file, nullptr) << r.mode;
    }
    // 11 keeps the parameters but still empties the file.
    ground_radar_data.range_nm = 5;
    ground_radar_target_data[0].state = 1;
    // The range of 5 differs from the default of 20, so it survives only if this mode leaves the
    // parameters alone.
    select_ag_radar_mode(radar_mode_none);
    EXPECT_EQ(ground_radar_data.range_nm, 5);
    EXPECT_EQ(ground_radar_target_data[0].state, 0);
}

TEST(select_ag_radar_mode, a_mode_other_than_the_ground_ones_is_fatal)
{
    // EXPECT_EXIT runs the call in a child process, so the fatal exit does not end the test run.
    // The predicate wants a normal exit with a nonzero status, so death by a signal would not
    // count, and the message is matched as a regular expression, hence the escaped brackets. Modes
    // 10 and 12 sit on either side of 11, which is accepted.
    for (int32_t mode : {0, 6, 10, 12})
        EXPECT_EXIT(select_ag_radar_mode(mode), failed,
                    "Trying to select an invalid radar mode in select_ag_radar_mode\\(\\)")
            << mode;
}

TEST_F(ground_radar, the_mode_step_rings_map_sea_gmt)
{
    struct {
        int32_t from, to;
    } steps[] = {{radar_mode_map, radar_mode_sea}, {radar_mode_sea, radar_mode_gmt}, {radar_mode_gmt, radar_mode_map}};
    for (auto s : steps) {
        select_ag_radar_mode(s.from);
        select_next_ag_radar_mode();
        EXPECT_EQ(current_radar_mode, s.to);
    }
    // From an air mode the ground step must do nothing: the mode stays and the ground radar is not
    // switched on.
    select_aa_radar_mode(radar_mode_rws);
    select_next_ag_radar_mode();
    EXPECT_EQ(current_radar_mode, radar_mode_rws);
    EXPECT_EQ(ground_radar_active, 0);
}

TEST_F(ground_radar, the_optimum_elevation_looks_a_third_of_the_range_ahead)
{
    struct {
        double altitude_ft;
        int32_t range_nm;
        double pitch;
    } cases[] = {{5000, 20, 0}, {500, 5, 0}, {20000, 40, 10}, {10000, 10, -5}, {0, 20, 0}, {60000, 5, 0}};
    for (auto c : cases) {
        model_radar_altitude = c.altitude_ft;
        ground_radar_data.range_nm = c.range_nm;
        cockpit_display_values.pitch = static_cast<uint32_t>(deg(c.pitch));
        calculate_antenna_optimum_elevation();
        // World units are 256 to the foot, so height and distance share a scale. At 5,000 ft and
        // 20 nm the aim point is 6.67 nm ahead, about 40,500 ft, which gives a look-down of about
        // 7.0 degrees. Pitch is subtracted because the antenna angle is relative to the nose: nose
        // up 10 needs 10 more degrees down. At 60,000 ft and 5 nm the angle is about 80 degrees,
        // so the clamp holds it at -70.
        const double h = c.altitude_ft * 256, ahead = c.range_nm * double(nm) / 3;
        const double expected = std::clamp(-(std::atan2(h, ahead) * 180 / pi + c.pitch), -70.0, 70.0);
        EXPECT_NEAR(degrees_of(ground_radar_data.optimum_elevation), expected, 0.05)
            << c.altitude_ft << " ft, " << c.range_nm << " nm, pitch " << c.pitch;
    }
}

TEST_F(ground_radar, the_beam_rasters_about_the_optimum_elevation_a_degree_a_move_at_most)
{
    model_radar_altitude = 5000;
    calculate_antenna_optimum_elevation();
    const double centre = degrees_of(ground_radar_data.optimum_elevation);
    double lo = 1e9, hi = -1e9, az_lo = 1e9, az_hi = -1e9, largest = 0;
    int32_t az = ground_radar_data.beam_azimuth, el = ground_radar_data.beam_elevation;
    for (int32_t i = 0; i < 2000; i++) {
        move_ag_radar_beam();
        const ground_radar_data_record& d = ground_radar_data;
        // Step size is measured from the very first move, on both axes, so the one-degree limit
        // also covers the run-in and the jump between bars.
        largest = std::max({largest, std::abs(degrees_of(d.beam_azimuth - az)), std::abs(degrees_of(d.beam_elevation - el))});
        az = d.beam_azimuth;
        el = d.beam_elevation;
        // The first 200 moves let the beam travel from its starting point into the pattern;
        // counting them could stretch the extremes beyond the raster.
        if (i < 200)
            continue;
        lo = std::min(lo, degrees_of(el));
        hi = std::max(hi, degrees_of(el));
        az_lo = std::min(az_lo, degrees_of(az));
        az_hi = std::max(az_hi, degrees_of(az));
    }
    EXPECT_LE(largest, 1.0 + 1e-6);
    EXPECT_NEAR(lo, centre - 3.75, 2.01);
    EXPECT_NEAR(hi, centre + 3.75, 2.01);
    // The azimuth limits are MAP's default half width of 45 degrees. The tolerance is one full
    // beam step plus a little for rounding, since the beam may turn back up to a step away from
    // the edge.
    EXPECT_NEAR(az_lo, -45, 1.01);
    EXPECT_NEAR(az_hi, 45, 1.01);
    // Tracking a designated contact points the beam at it.
    drone_record* truck = ground_contact(enemies, 3, 10, 0, 0);
    ground_radar_target_entry record{};
    record.drone = truck;
    // Copies x, y and z in one go, which relies on the three lying next to each other in the
    // position.
    std::copy(&truck->position.x, &truck->position.x + 3, record.position);
    add_target_to_ground_target_list(&record);
    // The designation must point at the entry inside the file, not at the local record, so the
    // drone is looked up again after it has been added.
    make_target_current_ground_target(ground_entry_of(truck));
    ground_radar_data.tracking = 1;
    // At up to a degree a move, 100 moves are more than enough to bring the beam in from the edge
    // of a 45-degree half width.
    for (int32_t i = 0; i < 100; i++)
        move_ag_radar_beam();
    EXPECT_NEAR(degrees_of(ground_radar_data.beam_azimuth), 0, 1e-3);
    // The truck is at sea level 10 nm ahead of a player at 5,000 ft, so the line to it drops by
    // atan(5000 / 60760), about 4.7 degrees. That differs from the optimum elevation of about 7.0,
    // so a beam still rastering would not settle here.
    EXPECT_NEAR(degrees_of(ground_radar_data.beam_elevation), -std::atan2(5000.0, 10 * 6076.0) * 180 / pi, 0.1);
}

TEST_F(ground_radar, each_mode_takes_its_row_of_objects)
{
    // The speed rows bracket the limits rather than pin them: MAP takes a helicopter at 5 knots
    // but not at 20, while GMT refuses a vehicle at 9 knots and takes one at 20. Dead vehicles
    // stay visible in MAP, but the dead are dropped in SEA and GMT.
    struct {
        const char* what;
        int32_t mode, drone_class;
        double height_ft, speed_knots;
        bool dead, player, seen;
    } rows[] = {
        {"hovering helicopter", radar_mode_map, 1, 50, 5, false, false, true},
        {"helicopter above 100 ft", radar_mode_map, 1, 150, 5, false, false, false},
        {"helicopter at 20 kt", radar_mode_map, 1, 50, 20, false, false, false},
        {"parked jet", radar_mode_map, 2, 0, 0, false, false, true},
        {"the player parked", radar_mode_map, 2, 0, 0, false, true, false},
        {"standing vehicle", radar_mode_map, 3, 0, 0, false, false, true},
        {"dead standing vehicle", radar_mode_map, 4, 0, 0, true, false, true},
        {"moving vehicle", radar_mode_map, 3, 0, 20, false, false, false},
        {"static object", radar_mode_map, 6, 0, 0, false, false, true},
        {"standing train", radar_mode_map, 8, 0, 5, false, false, true},
        {"ship", radar_mode_map, 7, 0, 0, false, false, false},
        {"human", radar_mode_map, 9, 0, 0, false, false, false},
        {"ship", radar_mode_sea, 7, 0, 15, false, false, true},
        {"dead ship", radar_mode_sea, 7, 0, 0, true, false, false},
        {"standing vehicle", radar_mode_sea, 3, 0, 0, false, false, false},
        {"moving vehicle", radar_mode_gmt, 3, 0, 20, false, false, true},
        {"slow vehicle", radar_mode_gmt, 4, 0, 9, false, false, false},
        {"dead moving vehicle", radar_mode_gmt, 3, 0, 20, true, false, false},
        {"moving train", radar_mode_gmt, 8, 0, 30, false, false, true},
        {"low helicopter at 60 kt", radar_mode_gmt, 1, 50, 60, false, false, true},
        {"helicopter above 100 ft", radar_mode_gmt, 1, 150, 60, false, false, false},
        {"the player low and fast", radar_mode_gmt, 2, 50, 300, false, true, false},
        {"moving class 5", radar_mode_gmt, 5, 0, 20, false, false, false},
        {"ship", radar_mode_gmt, 7, 0, 20, false, false, false},
    };
    for (auto r : rows) {
        // Setup and teardown are run by hand around each row, so one row's drone, player or file
        // entry cannot affect the next. The mode is selected afterwards because SetUp itself
        // selects MAP.
        SetUp();
        select_ag_radar_mode(r.mode);
        drone_record* d = ground_contact(enemies, r.drone_class, 10, r.height_ft, r.speed_knots);
        if (r.dead)
            d->object.flags |= instance_destroyed;
        // The player's own drone is recognised through user_drone, so pointing that at the contact
        // is enough to test that the radar leaves it out.
        if (r.player)
            user_drone = d;
        scan_ag_radar_beam();
        EXPECT_EQ(ground_entry_of(d) != nullptr, r.seen) << r.what << " in mode " << r.mode;
        TearDown();
    }
}

TEST_F(ground_radar, detection_reaches_40_nm_whatever_the_display_range_and_needs_sight)
{
    // The contact at 35 nm lies far outside this 5 nm display range, so finding it shows that the
    // display setting does not limit detection.
    ground_radar_data.range_nm = 5;
    drone_record* near = ground_contact(enemies, 3, 35, 0, 0);   // the footprint's far corners fall short of 40 nm
    drone_record* far = ground_contact(enemies, 3, 41, 0, 0);
    scan_ag_radar_beam();
    EXPECT_NE(ground_entry_of(near), nullptr);
    EXPECT_EQ(ground_entry_of(far), nullptr);
    // Allied with enemies only: not shown, except in a deathmatch.
    trash_the_ag_radar_target_file();
    drone_record* friendly = ground_contact(friends, 3, 10, 0, 0);
    enemy_only_radar_display = 1;
    scan_ag_radar_beam();
    EXPECT_EQ(ground_entry_of(friendly), nullptr);
    // The enemy at 35 nm is still in the scene and is filed again after the file was emptied,
    // which shows that the scan ran and only the friendly was held back.
    EXPECT_NE(ground_entry_of(near), nullptr);
    set_game_flow(game_flow_deathmatch);
    scan_ag_radar_beam();
    EXPECT_NE(ground_entry_of(friendly), nullptr);
    // Hidden by the terrain: nothing.
    trash_the_ag_radar_target_file();
    max_terrain_elevation = 0x7FFFFFFF;
    set_los_height_seam(wall_height);
    // The file was emptied beforehand because entries outlive a single scan; a count of zero
    // therefore means that this scan added nothing.
    scan_ag_radar_beam();
    EXPECT_EQ(tracked_ground_contacts(), 0);
}

TEST_F(ground_radar, a_drone_seen_again_keeps_its_entry_and_a_full_file_drops_the_next)
{
    drone_record* truck = ground_contact(enemies, 3, 10, 0, 0);
    scan_ag_radar_beam();
    ground_radar_target_entry* e = ground_entry_of(truck);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(truck->cloaking[0], game_clock_time) << "an enemy's last sighting";
    const int32_t first = game_clock_time;
    // One tick short of the 2000-tick aging time. The second scan refreshes the existing entry in
    // place, so its address and first-seen time stay the same and no second entry appears.
    game_clock_time += 1999;
    scan_ag_radar_beam();
    EXPECT_EQ(ground_entry_of(truck), e);
    EXPECT_EQ(e->time_first_seen, first);
    EXPECT_EQ(tracked_ground_contacts(), 1);
    // Pruned once 2000 ticks unseen have passed.
    game_clock_time += 2001;
    prune_ag_radar_data();
    EXPECT_EQ(tracked_ground_contacts(), 0);

    // Static storage keeps these objects alive after the test returns, since the global file goes
    // on holding pointers to them.
    static drone_record crowd[ground_target_file_size + 1];
    static ground_object_entry objects[2];
    // The loop runs one past the capacity on purpose. The last drone finds no free entry and is
    // dropped without displacing another, and the ground object added next meets the same full
    // file.
    for (int32_t i = 0; i <= ground_target_file_size; i++) {
        crowd[i] = {};
        ground_radar_target_entry record{};
        record.drone = &crowd[i];
        add_target_to_ground_target_list(&record);
    }
    ground_radar_target_entry record{};
    record.ground_object = &objects[0];
    add_target_to_ground_target_list_gnd_object(&record);
    EXPECT_EQ(tracked_ground_contacts(), ground_target_file_size);
    EXPECT_EQ(ground_entry_of(&crowd[ground_target_file_size]), nullptr);
    // A ground object seen again overwrites its own entry.
    trash_the_ag_radar_target_file();
    // The objects go in as 0, 1, 0, so the third call updates the first entry: two entries remain
    // and entry 0 carries shape 2. Its first sighting was on the first of three ticks, hence the
    // clock minus 2.
    for (int32_t i = 0; i < 3; i++) {
        ground_radar_target_entry again{};
        again.ground_object = &objects[i % 2];
        again.shape = i;
        game_clock_time++;
        add_target_to_ground_target_list_gnd_object(&again);
    }
    EXPECT_EQ(tracked_ground_contacts(), 2);
    EXPECT_EQ(ground_radar_target_data[0].shape, 2);
    EXPECT_EQ(ground_radar_target_data[0].time_first_seen, game_clock_time - 2);
}

TEST_F(ground_radar, designations_fill_the_current_target_until_their_entry_goes)
{
    drone_record* truck = ground_contact(enemies, 3, 10, 0, 0);
    // MAP files only standing vehicles, so the truck must be still during the scan. It is set
    // moving afterwards to give the designated target a velocity to report.
    truck->speed = 0;
    scan_ag_radar_beam();
    truck->speed = 20 * knot;       // heading south, at the player
    make_target_current_ground_target(ground_entry_of(truck));
    EXPECT_EQ(target_locked_device, 2);
    update_current_ag_target_details();
    EXPECT_EQ(current_target.type, target_kind_mobile_object);
    EXPECT_EQ(current_target.classification, 1);
    EXPECT_EQ(current_target.object, &truck->object);
    EXPECT_EQ(current_target.position[1], truck->position.y);
    // Relative position is target minus player, so a truck at height 0 lies at minus the player's
    // height. Closing velocity counts approach as positive.
    EXPECT_EQ(current_target.relative_position[2], -player.z);
    EXPECT_NEAR(current_target.closing_velocity[1], 20 * knot, 2);
    // Destroyed: the designation ends.
    truck->object.flags |= instance_destroyed;
    update_current_ag_target_details();
    EXPECT_EQ(current_ground_target_file, nullptr);
    EXPECT_EQ(current_target.type, target_kind_none);

    static ground_object_entry hangar;
    ground_radar_target_entry record{};
    record.ground_object = &hangar;
    record.position[0] = player.x + 1000;
    record.position[1] = player.y + 5 * nm;
    add_target_to_ground_target_list_gnd_object(&record);
    // The destroyed truck lost its designation but still holds entry 0, so the hangar lands in
    // entry 1.
    make_target_current_ground_target(&ground_radar_target_data[1]);
    // Moves the scan centre off zero, so the last check can see it return to 0 when the
    // designation ends.
    ground_radar_data.centre_azimuth = deg(10);
    update_current_ag_target_details();
    EXPECT_EQ(current_target.type, target_kind_ground_object);
    EXPECT_EQ(current_target.classification, 1);
    EXPECT_EQ(current_target.object, &hangar);
    EXPECT_EQ(current_target.track_position[1], player.y + 5 * nm);
    EXPECT_EQ(current_target.closing_velocity[0], 0);
    EXPECT_EQ(current_target.closing_velocity[1], 0);
    // The entry freed and taken by another object: the designation ends with the scan centre.
    ground_radar_target_data[1] = {};
    static ground_object_entry other;
    record.ground_object = &other;
    add_target_to_ground_target_list_gnd_object(&record);
    // The designation still points at an occupied entry with the same position, so the changed
    // ground object is what reveals that the target has gone. Checking only whether the entry is
    // in use would carry on with the wrong object.
    update_current_ag_target_details();
    EXPECT_EQ(current_ground_target_file, nullptr);
    EXPECT_EQ(current_target.type, target_kind_none);
    EXPECT_EQ(ground_radar_data.centre_azimuth, 0);
}

TEST_F(ground_radar, parameter_steps_follow_their_lists_and_leave_other_values)
{
    // Each row names a function, the field it changes through a pointer to member, and two
    // parallel lists: from[i] must become to[i]. Ranges stop at their ends, 40 going up and 5
    // going down, though 80 still steps down to 40. Bars go round 2, 4, 6, 2. Values outside the
    // lists, such as a range of 7 or 3 bars, stay put.
    struct step {
        const char* what;
        void (*press)();
        int32_t mode;
        int32_t ground_radar_data_record::*field;
        std::vector<int32_t> from, to;
    } steps[] = {
        {"range up", increase_ag_radar_range, radar_mode_map, &ground_radar_data_record::range_nm,
         {5, 10, 20, 40, 80, 7}, {10, 20, 40, 40, 80, 7}},
        {"range down", decrease_ag_radar_range, radar_mode_map, &ground_radar_data_record::range_nm,
         {80, 40, 20, 10, 5, 7}, {40, 20, 10, 5, 5, 7}},
        {"bars", increase_ag_bar_count, radar_mode_map, &ground_radar_data_record::bars, {2, 4, 6, 1, 3}, {4, 6, 2, 1, 3}},
    };
    for (auto& s : steps)
        for (size_t i = 0; i < s.from.size(); i++) {
            select_ag_radar_mode(s.mode);
            ground_radar_data.*s.field = s.from[i];
            s.press();
            EXPECT_EQ(ground_radar_data.*s.field, s.to[i]) << s.what << " from " << s.from[i];
        }
    // The ring depends on the mode: from 45 degrees MAP and SEA go on to 60, while GMT goes
    // straight back to 10. The whole width is twice the half width, so 22.5 gives 45.
    struct {
        int32_t mode;
        double from, to;
        int32_t width;
    } widths[] = {
        {radar_mode_map, 10, 22.5, 45}, {radar_mode_map, 22.5, 45, 90}, {radar_mode_map, 45, 60, 120},
        {radar_mode_map, 60, 10, 20},   {radar_mode_sea, 45, 60, 120},  {radar_mode_gmt, 45, 10, 20},
        {radar_mode_gmt, 22.5, 45, 90}, {radar_mode_map, 30, 30, 77},
    };
    for (auto w : widths) {
        select_ag_radar_mode(w.mode);
        ground_radar_data.half_width = deg(w.from);
        // 77 is a marker that no step produces. From a half width of 30, which is not in the list,
        // it must still be there afterwards, showing that neither field was written.
        ground_radar_data.width_degrees = 77;
        increase_ag_azimuth_range();
        EXPECT_EQ(ground_radar_data.half_width, deg(w.to)) << w.mode << " from " << w.from;
        EXPECT_EQ(ground_radar_data.width_degrees, w.width) << w.mode << " from " << w.from;
    }
}

// ---- The island's ground objects ------------------------------------------------------------------

TEST(ground_radar_over_the_island, map_files_the_islands_ground_objects)
{
    visual_initialisation_record record{};
    test_support::load_island(&record);
    patch_3d_object_headers();      // the target classes the footprint's candidates need
    initialise_mobile_object_map();
    // Drops any height function set by an earlier test, so that sight lines are not checked
    // against the flat sea or the wall.
    set_los_height_seam(nullptr);
    // West of the island over the sea at 5,000 ft, heading east.
    viewpoint player{27 * sector, 31 * sector + sector / 2, 5000 * ft, {}};
    model_vp = &player;
    cockpit_display_values = {};
    cockpit_display_values.heading = static_cast<uint32_t>(deg(90));
    model_radar_altitude = 5000;
    enemy_only_radar_display = 0;
    select_ag_radar_mode(radar_mode_map);
    game_clock_time = 1000;
    // The frame length matches the 10 ticks that the clock advances on each pass below.
    set_frame_ticks(10);
    // 200 passes cover 2000 ticks, no longer than the aging time, so a contact filed early is
    // still there to be counted at the end.
    for (int32_t i = 0; i < 200; i++) {
        game_clock_time += 10;
        scan_air_to_ground_radar();
        update_current_ag_target_details();
    }
    int32_t objects = 0;
    for (const ground_radar_target_entry& e : ground_radar_target_data)
        if (e.state == 1 && e.ground_object) {
            // The shift divides x by 2 to the 22nd, giving a whole column number; the objects
            // found must lie in columns 30 and 31.
            objects++;
            EXPECT_EQ(e.shape, ground_object_shape(e.ground_object));
            EXPECT_GE(e.position[0] >> 22, 30);
            EXPECT_LE(e.position[0] >> 22, 31);
        }
    EXPECT_GE(objects, 3) << "the island's mapped buildings";
    // The viewpoint is a local variable, so the global pointer must be cleared before it goes out
    // of scope, or later code would read a dead object.
    model_vp = nullptr;
}
