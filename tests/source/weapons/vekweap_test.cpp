// tests/source/weapons/vekweap_test.cpp
#include "source/weapons/vekweap.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <functional>

#include "library/3dvisual/3dbuild.h"
#include "library/maths/matrix.h"
#include "library/system/timer.h"
#include "source/drone/drone.h"
#include "source/drone/user_drone.h"
#include "source/forces.h"
#include "source/menus/maps/payload.h"
#include "source/models/model.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"
#include "tests/source/models/model_fixture.h"
#include "tests/support/player_payloads.h"

using namespace skarn;

namespace {

// EXPECT_EXIT hands this the child's raw wait status. A normal exit with a nonzero code passes,
// while a child killed by a signal fails, so a crash is not taken for the expected fatal error.
auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// The weapon tables and an empty aircraft, as at flight start without a payload.
struct stores : testing::Test {
    // The global model_vp points at this member during a test, so TearDown has to put the old
    // pointer back before the fixture is destroyed.
    viewpoint aircraft{};
    viewpoint* saved_vp = nullptr;
    object_3d_instance* saved_3d = nullptr;
    void SetUp() override
    {
        initialise_weapon_data();
        initialise_pylon_data();
        initialise_sensor_data();
        // The payload has to be gone before initialise_vek_weapons runs, because that call hands
        // the current payload over to the hardpoints.
        DeleteCurrentPayload();
        infinite_weapons = 0;
        // Set ahead of initialise_vek_weapons, which works out the gun's range from this level.
        forces_type = 9;
        initialise_vek_weapons();
        reinitialise_skarn_weapons();
        saved_vp = model_vp;
        saved_3d = model_3d;
        aircraft = {};
        // Elements 0, 4 and 8 are the diagonal of the 3x3 matrix. With 0x7FFFFFFF standing for 1.0
        // this is the identity, so with the aircraft at the origin a target's y is its distance
        // straight ahead.
        aircraft.matrix[0] = aircraft.matrix[4] = aircraft.matrix[8] = 0x7FFFFFFF;
        model_vp = &aircraft;
        model_3d = nullptr;
        current_target = {};
        current_weapon = 0;
        armed = 0;
    }
    void TearDown() override
    {
        model_vp = saved_vp;
        model_3d = saved_3d;
        current_target = {};
        current_weapon = 0;
        armed = 0;
        infinite_weapons = 0;
        DeleteCurrentPayload();
        initialise_vek_weapons();
        // Comes last because tests overwrite ranges in the table and initialise_vek_weapons writes
        // the gun's max_range into it.
        initialise_weapon_data();
    }
};

} // namespace

TEST_F(stores, mirrors_fit_both_sides_and_hardpoints_0_and_6_alone)
{
    // The mirror of h is 12 - h, so 3 pairs with 9. Hardpoints 0 and 6 lie on the centre line and
    // are their own mirrors.
    const int32_t mirrors[vek_hardpoint_count] = {0, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};
    for (int32_t h = 0; h < vek_hardpoint_count; h++) {
        EXPECT_EQ(vek_weapons.mirror_hardpoint[h], mirrors[h]);
        // Clears the pylons of the previous turn, which would otherwise still show on hardpoints
        // that should be bare.
        initialise_vek_weapons();
        attach_pylon_to_hardpoint(h, 5);
        for (int32_t other = 0; other < vek_hardpoint_count; other++) {
            // For 0 and 6 both halves name the same hardpoint, so one is fitted instead of two.
            // Pylon type 5 has three places, hence the 3 expected below.
            bool fitted = other == h || other == mirrors[h];
            EXPECT_EQ(vek_weapons.hardpoint[other].pylon_type, fitted ? 5 : 0) << h << " " << other;
            // The hand-over always puts the gun on 0.
            EXPECT_EQ(vek_weapons.hardpoint[other].store_places, fitted ? 3 : other == 0 ? 1 : 0) << h << " " << other;
        }
    }
    // The pod stations mirror as 4 - s, which leaves station 2 paired with itself.
    const int32_t station_mirrors[vek_pod_stations] = {4, 3, 2, 1, 0};
    for (int32_t s = 0; s < vek_pod_stations; s++)
        EXPECT_EQ(vek_sensors.mirror_station[s], station_mirrors[s]);
}

TEST_F(stores, a_pylon_on_4_clears_pod_station_0_and_a_pod_there_clears_hardpoint_4)
{
    // Fitting station 0 also fits its mirror, station 4, just as pylons are fitted in pairs.
    attach_sensor_to_vek(0, 6);
    EXPECT_EQ(vek_sensors.station[0].type, 6);
    EXPECT_EQ(vek_sensors.station[4].type, 6);
    attach_pylon_to_hardpoint(4, 1);
    EXPECT_EQ(vek_sensors.station[0].type, 0);
    EXPECT_EQ(vek_sensors.station[4].type, 0) << "the mirror pylon on 8 clears station 4";

    // The last two arguments are the release count and the number of stores loaded. One store on 4
    // is mirrored on 8, which gives the 2 rounds expected after the recount.
    attach_weapon_to_hardpoint(4, 0, 30, 1, 1);
    reinitialise_skarn_weapons();
    EXPECT_EQ(vek_weapons.round_count[30], 2);
    // The conflict works in the other direction too: the pods on stations 0 and 4 strip pylon,
    // weapon and places from hardpoints 4 and 8.
    attach_sensor_to_vek(0, 6);
    for (int32_t h : {4, 8}) {
        EXPECT_EQ(vek_weapons.hardpoint[h].pylon_type, 0) << h;
        EXPECT_EQ(vek_weapons.hardpoint[h].weapon_type, 0) << h;
        EXPECT_EQ(vek_weapons.hardpoint[h].store_places, 0) << h;
        EXPECT_EQ(vek_rounds_left(h, 0), 0) << h;
    }
    // The totals by weapon type are read after a recount. A type that is carried nowhere gets a
    // first_hardpoint of -1, since 0 is a real hardpoint.
    reinitialise_skarn_weapons();
    EXPECT_EQ(vek_weapons.round_count[30], 0);
    EXPECT_EQ(vek_weapons.first_hardpoint[30], -1);
}

namespace {

// The text is used as a regular expression searched for in the child's error output, and also
// labels a failing row.
struct fatal_row {
    const char* text;
    std::function<void()> call;
};

// EXPECT_EXIT runs the call in a child process, so the fatal exit does not end the test program
// and changes the call makes to global tables do not reach the next row.
void expect_each_fatal(std::initializer_list<fatal_row> rows)
{
    for (const fatal_row& r : rows)
        EXPECT_EXIT(r.call(), failed, r.text) << r.text;
}

} // namespace

TEST_F(stores, each_impossible_hardpoint_fitting_is_fatal_with_its_text)
{
    // Hardpoints run from 0 to 11 and pylon types from 0 to 7, so 12 and 8 are the first values
    // out of range. The last two rows both use a hardpoint without a store array: type 127 must be
    // refused for its type, which shows that the type is checked before the array, and type 23
    // then fails for want of the array a pylon brings.
    expect_each_fatal({
        {"Hardpoint does not exist on Vek", [] { attach_pylon_to_hardpoint(12, 1); }},
        {"Pylon type is out of range", [] { attach_pylon_to_hardpoint(3, 8); }},
        {"Hardpoint does not exist on Vek", [] { attach_intermediate_pylon_to_hardpoint(-1, 1); }},
        {"Pylon type is out of range", [] { attach_intermediate_pylon_to_hardpoint(3, 8); }},
        {"Hardpoint does not exist on Vek", [] { attach_weapon_to_hardpoint(12, 0, 23, 1, 1); }},
        {"Weapon type is out of range", [] { attach_weapon_to_hardpoint(1, 0, 127, 1, 1); }},
        {"weapons array not allocated", [] { attach_weapon_to_hardpoint(1, 0, 23, 1, 1); }},
    });
}

TEST_F(stores, each_impossible_pod_fitting_is_fatal_with_its_text)
{
    // Stations run from 0 to 4 and both pylon and sensor types from 0 to 7. The single versions,
    // which take -1 here, check the station as the mirrored ones do.
    expect_each_fatal({
        {"pod does not exist on Vek", [] { attach_sensor_pylon_to_vek(5, 1); }},
        {"Pylon type is out of range", [] { attach_sensor_pylon_to_vek(0, 8); }},
        {"pod does not exist on Vek", [] { attach_single_sensor_pylon(-1, 1); }},
        {"sensor slot does not exist on Vek", [] { attach_sensor_to_vek(5, 1); }},
        {"sensor type is out of range", [] { attach_sensor_to_vek(0, 8); }},
        {"sensor slot does not exist on Vek", [] { attach_single_sensor_to_vek(-1, 1); }},
    });
}

TEST_F(stores, an_unknown_type_or_a_bad_map_depth_is_fatal_for_a_viewpoint)
{
    // The maps are spoilt inside the calls, which run in the child, so nothing has to be restored.
    expect_each_fatal({
        {"Tried to get launch viewpoint for illegal/unknown weapon type", [] { get_morv_weapon_launch_viewpoint(48); }},
        {"Weapon Hardpoint Map incorrectly accessed!",
         [] {
             // Sends the lookup for type 23 to hardpoint 1 without loading anything, so that its
             // map entry is the one read.
             vek_weapons.first_hardpoint[23] = 1;
             vek_hardpoint_map[1].depth = 4;
             get_morv_weapon_launch_viewpoint(23);
         }},
        {"Weapon Hardpoint Map incorrectly accessed!",
         [] {
             vek_hardpoint_map[2].depth = 0;
             get_morv_weapon_jettison_viewpoint(2, 1);
         }},
        {"Sensor Hardpoint Map incorrectly accessed!",
         [] {
             vek_sensor_map[0].depth = 3;
             get_vek_sensor_launch_viewpoint(0);
         }},
    });
}

TEST_F(stores, the_recount_fills_loaded_places_and_the_dispensers)
{
    // Two MK-82s on a triple rack of 3 and 9; the third place stays empty.
    attach_intermediate_pylon_to_hardpoint(3, 1);
    // The pylon has to come before the weapon, because it is the pylon that gives the hardpoint
    // its store places.
    attach_pylon_to_hardpoint(3, 5);
    // A release count of 4 with 2 stores loaded: the first is kept as given, even though it is
    // more than the hardpoint carries.
    attach_weapon_to_hardpoint(3, 0, 30, 4, 2);
    attach_pylon_to_hardpoint(1, 0);
    attach_weapon_to_hardpoint(1, 0, 23, 1, 1);
    attach_pylon_to_hardpoint(0, 0);
    attach_weapon_to_hardpoint(0, 0, gun_weapon_type, 1, 1);
    // Weapon and pod are given live values so that the recount's reset to 0 and -1 can be seen.
    current_weapon = 23;
    currently_armed_pod = 1;
    reinitialise_skarn_weapons();
    for (int32_t h : {3, 9}) {
        EXPECT_EQ(vek_weapons.hardpoint[h].intermediate_pylon_type, 1) << h;
        EXPECT_EQ(vek_rounds_left(h, 0), 1) << h;
        EXPECT_EQ(vek_rounds_left(h, 1), 1) << h;
        EXPECT_EQ(vek_rounds_left(h, 2), 0) << h;
        EXPECT_EQ(vek_weapons.hardpoint[h].stores[2].weapon_type, 30) << "every place takes the type";
        EXPECT_EQ(number_of_rounds_on_hardpoint(h), 2);
    }
    EXPECT_EQ(vek_weapons.hardpoint[3].release_count, 4) << "bombs release by the count";
    EXPECT_EQ(vek_weapons.hardpoint[1].release_count, 1);
    // Loaded places are counted, not all places: 2 on hardpoint 3 and 2 on 9 make 4, though the
    // two racks have 6 places.
    EXPECT_EQ(vek_weapons.round_count[30], 4);
    EXPECT_EQ(vek_weapons.round_count[23], 2);
    // The gun is one store on hardpoint 0, but its rounds are multiplied by rounds_per_store.
    EXPECT_EQ(vek_weapons.round_count[gun_weapon_type], weapons_data[gun_weapon_type].rounds_per_store);
    // The lowest hardpoint carrying the type is recorded, here 3 and not its mirror 9.
    EXPECT_EQ(vek_weapons.first_hardpoint[30], 3);
    EXPECT_EQ(vek_weapons.first_hardpoint[23], 1);
    EXPECT_EQ(vek_weapons.first_hardpoint[gun_weapon_type], 0);
    EXPECT_EQ(vek_weapons.first_hardpoint[24], -1);
    EXPECT_EQ(vek_weapons.round_count[8], 30);
    EXPECT_EQ(vek_weapons.round_count[7], 15);
    EXPECT_EQ(vek_weapons.chaff.weapon_type, 8);
    EXPECT_EQ(vek_weapons.chaff.count, 30);
    EXPECT_EQ(vek_weapons.flares.weapon_type, 7);
    EXPECT_EQ(vek_weapons.flares.count, 15);
    EXPECT_EQ(current_weapon, 0);
    EXPECT_EQ(currently_armed_pod, -1);
    EXPECT_EQ(is_weapon_fitted(30), 1);
    EXPECT_EQ(is_weapon_fitted(24), 0);
    EXPECT_EQ(type_of_weapon_on_hardpoint(9), 30);
    // A hardpoint of -1 gives 0 rounds and is not used as an index, so a first_hardpoint of -1 can
    // be passed straight in.
    EXPECT_EQ(vek_rounds_left(-1, 0), 0);
    EXPECT_EQ(vek_rounds_left(2, 0), 0) << "no store array";

    // The quick recount keeps the dispensers and what was fired.
    vek_weapons.hardpoint[3].stores[0].rounds_left = 0;
    // A value other than the full 30 tells a recount that leaves the dispenser alone from one that
    // refills it.
    vek_weapons.chaff.count = 12;
    armed = 1;
    quick_reinitialise_weapons();
    // One of the four bombs is marked as gone, and the total is taken again from the places that
    // still hold a round.
    EXPECT_EQ(vek_weapons.round_count[30], 3);
    EXPECT_EQ(vek_weapons.round_count[8], 12);
    EXPECT_EQ(vek_weapons.first_hardpoint[30], 3);
    EXPECT_EQ(armed, 0);
}

TEST_F(stores, the_guns_range_follows_the_forces_level)
{
    // The range falls by 85248 a level from 1023232, and the level is held between 0 and 9. Level
    // 8 gives 1023232 - 8 * 85248 = 341248, level 9 gives 256000, and 11 and 40 stay there.
    struct {
        int32_t level, range;
    } cases[] = {{-3, 1023232}, {0, 1023232}, {1, 937984}, {8, 341248}, {9, 256000}, {11, 256000}, {40, 256000}};
    for (auto c : cases) {
        forces_type = c.level;
        initialise_vek_weapons();
        EXPECT_EQ(weapons_data[gun_weapon_type].max_range, c.range) << c.level;
    }
}

TEST_F(stores, the_payload_weight_never_drops_below_0_nor_with_infinite_weapons)
{
    set_initial_payload_weight(200);
    // Type 23 weighs 188, so 12 is left of the 200. The sensor of type 1 weighs 1761, which would
    // take the weight far below zero, and it stops at 0.
    weapon_update_current_payload_weight(23);
    EXPECT_FLOAT_EQ(get_current_payload_weight(), 200.0f - weapons_data[23].weight);
    sensor_update_current_payload_weight(1);
    EXPECT_FLOAT_EQ(get_current_payload_weight(), 0.0f);
    set_initial_payload_weight(200);
    // With infinite weapons neither update takes anything off, so the full 200 remains.
    infinite_weapons = 1;
    weapon_update_current_payload_weight(23);
    sensor_update_current_payload_weight(1);
    EXPECT_FLOAT_EQ(get_current_payload_weight(), 200.0f);
}

TEST_F(stores, the_cue_takes_the_minimum_range_in_and_the_maximum_out)
{
    current_weapon = 23;
    // Round limits replace the table's own, so the cases below can sit exactly on and beside them.
    weapons_data[23].min_range = 1000;
    weapons_data[23].max_range = 50000;
    current_target.type = target_kind_fixed_point;
    attach_pylon_to_hardpoint(1, 0);
    attach_weapon_to_hardpoint(1, 0, 23, 1, 1);
    reinitialise_skarn_weapons();
    // Set again because the recount above has put current_weapon back to 0.
    current_weapon = 23;
    struct {
        int32_t y, cue, in_range;
    } cases[] = {{999, -1, 0}, {1000, 1, 1}, {49999, 1, 1}, {50000, 0, 1}, {50001, 0, 0}, {-20000, 0, 1}};
    // The two limits are treated differently. At 50000 the range check still says yes but the cue
    // is already 0, and 999 gives -1 for too close, which the fire capability turns into 0. At
    // -20000 the target is in range but behind the aircraft, so the cue is 0.
    for (auto c : cases) {
        current_target.position[0] = 0;
        current_target.position[1] = c.y;
        current_target.position[2] = 0;
        EXPECT_EQ(target_in_missile_range_and_visual_cone(), c.cue) << c.y;
        EXPECT_EQ(get_morv_target_in_range(), c.in_range) << c.y;
        update_weapon_fire_capability();
        EXPECT_EQ(get_weapon_fire_capability(), c.cue < 0 ? 0 : c.cue) << c.y;
    }
    // The last case left the target at y = -20000; the range is a distance and comes out positive.
    EXPECT_EQ(get_morv_range_to_target(), 20000);
    // Without rounds of the weapon the cue stays off.
    current_target.position[1] = 20000;
    // The store itself is still loaded and the target is ahead and in range, so the zero total
    // alone turns the cue off.
    vek_weapons.round_count[23] = 0;
    update_weapon_fire_capability();
    EXPECT_EQ(get_weapon_fire_capability(), 0);
}

TEST_F(stores, the_firing_solution_is_worked_out_once_a_tick)
{
    weapons_data[24].min_range = 1000;
    weapons_data[24].max_range = 50000;
    struct {
        int32_t armed, target, weapon, y, code;
    } cases[] = {{0, 1, 24, 20000, 7}, {1, 0, 24, 20000, 1}, {1, 1, 24, 60000, 4},
                 {1, 1, 24, 500, 5},   {1, 1, 24, 20000, 2}, {1, 1, 19, 20000, 8}};
    // Not being armed gives 7 even with a good target, and no target gives 1. Outside the limits
    // the codes are 4 for too far and 5 for too near, and an in-range target gives 2 for weapon 24
    // but 8 for weapon 19.
    for (auto c : cases) {
        // The answer is kept for the current clock value, so without this step a case would get
        // the code of the one before.
        game_clock_time++;
        armed = c.armed;
        current_weapon = c.weapon;
        current_target = {};
        current_target.type = c.target ? target_kind_fixed_point : target_kind_none;
        current_target.position[1] = c.y;
        EXPECT_EQ(current_weapon_can_hit_target(), c.code) << c.y;
        // Changing an input without moving the clock must not change the answer. In the first case
        // a fresh calculation would turn 7 into 2.
        armed = !c.armed;
        EXPECT_EQ(current_weapon_can_hit_target(), c.code) << "the same tick";
    }
}

TEST_F(stores, fit_refit_and_jettison_sequences_leave_the_block_sound)
{
    // Repeating the whole sequence shows that a refit works on hardpoints left by the previous
    // turn as well as on new ones.
    for (int32_t round = 0; round < 3; round++) {
        for (int32_t pylon = 0; pylon < pylon_types; pylon++) {
            attach_pylon_to_hardpoint(3, pylon);
            // Asks for two stores more than the pylon has room for. The places must stay at the
            // pylon's own number, for example 3 for type 5 and not 5.
            attach_weapon_to_hardpoint(3, 0, 30, 1, pylons_data[pylon].stores + 2);
            EXPECT_EQ(vek_weapons.hardpoint[9].store_places, pylons_data[pylon].stores);
        }
        attach_pylon_to_hardpoint(6, 6);
        attach_weapon_to_hardpoint(6, 0, 30, 1, 6);
        reinitialise_skarn_weapons();
        // The loop ends on pylon type 7 with 2 places, so 3 and 9 carry 2 each. Hardpoint 6 has no
        // second side and adds 6, which makes 10.
        EXPECT_EQ(vek_weapons.round_count[30], 2 * 2 + 6) << "places beyond the pylon's are never counted";
        empty_hardpoint_stores(6);
        // Emptying works on one side alone, unlike fitting, so hardpoint 9 keeps its stores.
        empty_hardpoint_stores(3);
        // Station 2 conflicts with hardpoint 6, as stations 0 and 4 do with hardpoints 4 and 8.
        attach_sensor_to_vek(2, 4);
        EXPECT_EQ(vek_weapons.hardpoint[6].store_places, 0);
        reinitialise_skarn_weapons();
        EXPECT_EQ(vek_weapons.round_count[30], 2) << "hardpoint 9 still carries its two";
        EXPECT_EQ(number_of_rounds_on_hardpoint(6), 0);
    }
}

// ---- On the generator's aircraft ---------------------------------------------------------------------

namespace {

// Runs on a built aircraft model, so launch positions can be compared with the world positions of
// the model's own sub-objects.
struct stores_on_the_aircraft : test_support::flight_model_fixture {
    void SetUp() override
    {
        flight_model_fixture::SetUp();
        start(5000.0);
        DeleteCurrentPayload();
    }
    void TearDown() override
    {
        test_support::clear_player_payload();
        DeleteCurrentPayload();
        // Run after the payload is deleted, so that the hardpoints are handed an empty one and no
        // stores are left for later tests.
        initialise_vek_weapons();
        reinitialise_skarn_weapons();
    }
    // The payload handed over and counted, and the aircraft rebuilt to show it.
    void load(std::initializer_list<std::array<int32_t, 3>> rows)
    {
        // A row is hardpoint, weapon type and number of stores. The order below matters: the
        // payload is handed to the hardpoints, then counted, and the model is built last from the
        // result.
        for (auto r : rows)
            ASSERT_EQ(SetPayload(r[0], r[1], r[2]), 1);
        initialise_vek_weapons();
        reinitialise_skarn_weapons();
        construct_skarn_drone(user_drone);
    }
    // Walks down from the aircraft by child index: {11, 4, 0} is child 0 of child 4 of child 11.
    // Callers have to allow for a null result.
    object_3d_instance* at(std::initializer_list<int32_t> path)
    {
        return get_sub_object(model_3d, path.begin(), static_cast<int32_t>(path.size()));
    }
    // The viewpoint must sit at the sub-object's world position, and launch_offset must hold the
    // same place relative to the aircraft, turned into the aircraft's axes. The null checks leave
    // this helper, not the calling test.
    void expect_from(const viewpoint* v, const object_3d_instance* sub)
    {
        ASSERT_NE(sub, nullptr);
        ASSERT_NE(sub->world, nullptr);
        EXPECT_EQ(v->x, sub->world->x);
        EXPECT_EQ(v->y, sub->world->y);
        EXPECT_EQ(v->z, sub->world->z);
        vec3d d{sub->world->x - model_vp->x, sub->world->y - model_vp->y, sub->world->z - model_vp->z}, in_axes{};
        mat_mul_vec3d(model_vp->matrix, &d, &in_axes);
        EXPECT_EQ(launch_offset_supplied, 1);
        EXPECT_EQ(launch_offset[0], in_axes.x);
        EXPECT_EQ(launch_offset[1], in_axes.y);
        EXPECT_EQ(launch_offset[2], in_axes.z);
    }
};

} // namespace

TEST_F(stores_on_the_aircraft, an_aim_9m_on_hardpoint_1_leaves_from_its_place)
{
    load({{{1, 23, 1}}, {{11, 23, 1}}});
    EXPECT_EQ(vek_weapons.hardpoint[1].pylon_type, 0);
    EXPECT_EQ(vek_weapons.first_hardpoint[23], 1);
    // Stores are selected from 1, not 0; with a single store on the hardpoint, 1 is the one that
    // leaves.
    vek_weapons.hardpoint[1].selected_store = 1;
    const viewpoint* v = get_morv_weapon_launch_viewpoint(23);
    expect_from(v, at({11, 2}));
    EXPECT_NE(launch_offset[0], 0) << "out on the wing tip";
}

TEST_F(stores_on_the_aircraft, a_rack_of_two_releases_its_higher_store_first)
{
    // Two bombs on a hardpoint bring the intermediate pylon and the two-place pylon of type 4 with
    // them, so the path to a bomb has four steps.
    load({{{3, 30, 2}}, {{9, 30, 2}}});
    EXPECT_EQ(vek_weapons.hardpoint[3].intermediate_pylon_type, 1);
    EXPECT_EQ(vek_weapons.hardpoint[3].pylon_type, 4);
    ASSERT_EQ(vek_weapons.first_hardpoint[30], 3);
    // The last step of the path is selected_store - 1: store 2 is child 1 of the rack and store 1
    // is child 0.
    vek_weapons.hardpoint[3].selected_store = 2;
    expect_from(get_morv_weapon_launch_viewpoint(30), at({11, 4, 0, 1}));
    vek_weapons.hardpoint[3].selected_store = 1;
    expect_from(get_morv_weapon_launch_viewpoint(30), at({11, 4, 0, 0}));
    // The jettison takes the store by its count from the pylon's own children.
    const viewpoint* j = get_morv_weapon_jettison_viewpoint(3, 1);
    // Count 1 is child 0 of the pylon at {11, 4}, so the path ends one level above the single
    // bombs.
    EXPECT_EQ(j->x, at({11, 4, 0})->world->x);
}

TEST_F(stores_on_the_aircraft, flares_leave_5_ft_below_and_missing_places_give_the_aircraft)
{
    load({});
    const viewpoint* v = get_morv_weapon_launch_viewpoint(7);
    EXPECT_EQ(v->x, model_vp->x);
    // Lengths are in 1/256 ft, so 5 ft is 1280. The drop is along the world z axis, and no launch
    // offset is supplied.
    EXPECT_EQ(v->z, model_vp->z - 1280);
    EXPECT_EQ(launch_offset_supplied, 0);
    EXPECT_EQ(get_morv_weapon_launch_viewpoint(8)->z, model_vp->z - 1280);
    // A path past the model's sub-objects falls back to the aircraft.
    vek_hardpoint_map[2] = {3, {11, 3, 40}};
    // Names hardpoint 2 by hand, since nothing is loaded and type 24 would otherwise have no
    // hardpoint to look up.
    vek_weapons.first_hardpoint[24] = 2;
    v = get_morv_weapon_launch_viewpoint(24);
    EXPECT_EQ(v->x, model_vp->x);
    EXPECT_EQ(v->z, model_vp->z);
    EXPECT_EQ(launch_offset_supplied, 0);
    // The map is global and outlives this test, so the impossible path is replaced here.
    vek_hardpoint_map[2] = {2, {11, 3, 0}};
    // A pod station's viewpoint is its pod's.
    const object_3d_instance* pod = at({1});
    // The pod may be absent from the model, and then the aircraft's own position is expected.
    EXPECT_EQ(get_vek_sensor_launch_viewpoint(2)->x, pod && pod->world ? pod->world->x : model_vp->x);
}
