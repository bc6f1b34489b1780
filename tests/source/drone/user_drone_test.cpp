// tests/source/drone/user_drone_test.cpp
#include "source/drone/user_drone.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <sys/wait.h>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/mobile.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/avionics/faults.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/task.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/menus/maps/map.h"
#include "source/models/model.h"
#include "source/visual.h"
#include "source/weapons/weapons.h"
#include "tests/source/models/model_fixture.h"
#include "tests/support/player_payloads.h"
#include "tools/datagen/shape_variants.h"

using namespace skarn;

namespace {

// 2^32 / 360, rounded. Dividing a binary angle by it gives degrees, which is how the tests below
// state their expected values.
constexpr int32_t binary_degree = 11930465;

// Each test starts at 5,000 ft with the gear up, the control surfaces centred and no airspeed, so
// the surfaces have their full travel until a test sets a speed. The fixed step of 0.05 s makes
// frame counts stand for time: 20 calls of construct_skarn_drone are one second.
struct user_drone_fixture : test_support::flight_model_fixture {
    void SetUp() override
    {
        flight_model_fixture::SetUp();
        start(5000.0);
        uc_state = 0;
        rudder_angle = taileron_angle = aileron_angle = 0;
        model_airspeed = 0;
        frame_time = 0.05;
        delta_time = static_cast<int32_t>(frame_time * 0x7FFFFFFF);
        accelerated_time = 1;
    }
    // The control outputs, gear and speed brake are globals, so they are cleared here. Tests that
    // change other globals, such as the view, the hook or the catapult, put those back themselves.
    void TearDown() override
    {
        model_heading_output = model_pitch_output = model_roll_output = 0;
        uc_state = 0;
        speedbrake_state = 0;
    }
    // The path lists child indices from the aircraft's root downwards: {13, 3} is child 3 of child
    // 13. A part that the shape lacks gives null, which the variant test at the end relies on.
    object_3d_instance* at(std::initializer_list<int32_t> path)
    {
        return get_sub_object(model_3d, path.begin(), static_cast<int32_t>(path.size()));
    }
};

// Entries are fractions of 2147483647. A result of 1 means that the matrix neither scales nor
// mirrors; a flipped axis would give -1.
double determinant(const int32_t m[9])
{
    double a[9];
    for (int32_t i = 0; i < 9; i++) a[i] = m[i] / 2147483647.0;
    return a[0] * (a[4] * a[8] - a[5] * a[7]) - a[1] * (a[3] * a[8] - a[5] * a[6]) + a[2] * (a[3] * a[7] - a[4] * a[6]);
}

} // namespace

TEST_F(user_drone_fixture, the_variable_list_follows_the_gear_and_the_view)
{
    struct row {
        int32_t uc, view;
        int32_t first, second, third;
        int32_t door_after_station_2, door_after_station_1;
    };
    // Gear up (0) gives 1354 in slot 0 and no doors, while states 1 and 3 both give 1323 and the
    // two door shapes. Views 13, 16 and 21 put 2016 in slot 1 and empty slot 2; view 17 lies
    // between them in number but behaves like view 0.
    const row rows[] = {{0, 0, 1354, 1342, 1341, 0, 0},   {1, 0, 1323, 1342, 1341, 1359, 1361},
                        {3, 0, 1323, 1342, 1341, 1359, 1361}, {3, 13, 1323, 2016, 0, 1359, 1361},
                        {0, 16, 1354, 2016, 0, 0, 0},        {0, 21, 1354, 2016, 0, 0, 0},
                        {0, 17, 1354, 1342, 1341, 0, 0}};
    for (const row& r : rows) {
        uc_state = r.uc;
        view_mode = r.view;
        update_vek_object();
        EXPECT_EQ(vek_pod_object_numbers[0], r.first) << r.uc << " " << r.view;
        EXPECT_EQ(vek_pod_object_numbers[1], r.second) << r.view;
        EXPECT_EQ(vek_pod_object_numbers[2], r.third) << r.view;
        EXPECT_EQ(vek_pod_object_numbers[3], 1322);
        // Without stores each hardpoint takes one empty slot.
        EXPECT_EQ(vek_pod_object_numbers[6], r.door_after_station_2);
        EXPECT_EQ(vek_pod_object_numbers[8], r.door_after_station_1);
        EXPECT_EQ(vek_pod_object_numbers[10], 1321);
        EXPECT_EQ(vek_pod_object_numbers[21], 1333);
        EXPECT_EQ(vek_pod_object_numbers[22], 1331);
    }
    // The fixture's TearDown leaves the view alone, so it is put back here.
    view_mode = 0;
}

TEST_F(user_drone_fixture, the_squadron_markings_follow_the_task_s_entry_among_the_airfield_squadrons)
{
    // The airfield table is pointed at these local records, so its entries must be cleared before
    // the test returns or they would dangle. The drone's own task is saved for the same reason.
    task_record squadrons[4]{}, other{};
    for (int32_t i = 0; i < 4; i++) player_airfield_task_id[i] = &squadrons[i];
    task_record* own_task = user_drone->task;
    struct row {
        task_record* task;
        int32_t marking, tail_left, tail_right;
    };
    // The marking and both tail shapes change together with the index of the drone's task in the
    // table. A task that is not in the table gets the same three shapes as entry 0.
    for (row r : {row{&squadrons[0], 1321, 1333, 1331}, row{&squadrons[1], 1550, 1586, 2082},
                  row{&squadrons[2], 1554, 2076, 2085}, row{&squadrons[3], 1567, 2079, 2088}, row{&other, 1321, 1333, 1331}}) {
        user_drone->task = r.task;
        update_vek_object();
        EXPECT_EQ(vek_pod_object_numbers[10], r.marking);
        EXPECT_EQ(vek_pod_object_numbers[21], r.tail_left);
        EXPECT_EQ(vek_pod_object_numbers[22], r.tail_right);
    }
    user_drone->task = own_task;
    for (task_record*& t : player_airfield_task_id) t = nullptr;
}

TEST_F(user_drone_fixture, a_station_pod_replaces_its_hardpoint_and_fired_stores_leave_0)
{
    test_support::clear_player_payload();
    // Sensor type 3 goes on station 1 without a pylon, so the pod's own shape is expected directly
    // in the slot.
    vek_sensors.station[1] = {3, 0};
    // Two places on the rack with rounds {1, 0}: the first store is still there and the second is
    // gone. The rack and its two places take slots 11 to 13, which moves hardpoint 2 on to slot
    // 14.
    test_support::load_player_hardpoint({1, test_support::mk_82, 2, 27, 4, 0, {1, 0}});
    test_support::load_player_hardpoint({2, gun_pod_weapon, 1, 0, 0, 0, {0}});
    update_vek_object();
    EXPECT_EQ(vek_pod_object_numbers[7], sensors_data[3].object);    // station 1's pod where hardpoint 5 would be
    // Hardpoint 1: the rack, a store, and 0 where one was fired.
    EXPECT_EQ(vek_pod_object_numbers[11], pylons_data[4].object);
    EXPECT_EQ(vek_pod_object_numbers[12], vek_weapon_shapes[test_support::mk_82].store_shape);
    // The fired place must still write its 0. Leaving the slot out would move the gun pod and
    // everything after it one place forward, on to the wrong parts.
    EXPECT_EQ(vek_pod_object_numbers[13], 0);
    // The gun pod keeps its shape without rounds and leaves its flash place empty until it fires.
    EXPECT_EQ(vek_pod_object_numbers[14], vek_weapon_shapes[gun_pod_weapon].pod_shape);
    EXPECT_EQ(vek_pod_object_numbers[15], 0);
    // With this set, the flash shape fills the slot that was 0 before, so firing changes no other
    // slot's position.
    cannon_pod_fired_last_round = 1;
    update_vek_object();
    EXPECT_EQ(vek_pod_object_numbers[14], vek_weapon_shapes[gun_pod_weapon].pod_shape);
    EXPECT_EQ(vek_pod_object_numbers[15], muzzle_flash_shape);
    test_support::clear_player_payload();
}

TEST_F(user_drone_fixture, rack_offsets_by_weapon_code)
{
    struct row {
        int32_t code, quantity, y, z;
    };
    // The offset depends on both the weapon code and the quantity: code 23 moves a single store by
    // -320 and -48 but leaves a pair where it is. Code 99 stands for a code without an entry and
    // changes nothing.
    for (row r : {row{27, 2, -320, -128}, row{23, 1, -320, -48}, row{23, 2, 0, 0}, row{30, 3, 0, 0},
                  row{45, 1, 80, -144}, row{57, 1, 96, -384}, row{99, 1, 0, 0}}) {
        viewpoint v{};
        // Starting from 10 instead of 0 shows that the offset is added to the place already there:
        // code 27 with two stores must end at 10 - 320 = -310, not at -320.
        v.y = 10;
        get_weapon_offset(&v, r.code, r.quantity);
        EXPECT_EQ(v.y, 10 + r.y) << r.code;
        EXPECT_EQ(v.z, r.z) << r.code;
    }
}

TEST_F(user_drone_fixture, a_hardpoint_map_of_depth_4_is_fatal)
{
    // Accepts an ordinary exit with any nonzero code, but not death by a signal, so a crash from
    // reading past the path would not pass as the fatal error.
    auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };
    // The block runs in a child process, so the spoiled depth does not reach the map that the
    // other tests use.
    EXPECT_EXIT(
        {
            vek_hardpoint_map[3].depth = 4;
            reposition_weapons_by_offsets();
        },
        failed, "Weapon Hardpoint Map incorrectly accessed for weapon offset!");
}

TEST_F(user_drone_fixture, articulated_parts_stay_rotations_and_fast_flight_shows_a_tenth)
{
    // Commands run to plus or minus 2147483647. Taking all three axes, the flaps, the brake and
    // half-lowered gear at once puts many parts at an angle in the same frames.
    model_heading_output = 2147483647;
    model_pitch_output = -2147483647;
    model_roll_output = 2147483647;
    model_LE_flap_setting = 2147483647;
    model_TE_flap_setting = 2147483647;
    speedbrake_state = 1;
    uc_state = 2;
    uc_main_angle = 0.5;
    // The rudder moves at most 60 degrees a second: 3 degrees in a frame of 0.05 s.
    construct_skarn_drone(user_drone);
    EXPECT_NEAR(rudder_angle / static_cast<double>(binary_degree), 3.0, 0.01);
    // At 3 degrees a frame the 30-degree target takes 10 frames, so 40 frames leave plenty for the
    // slower parts too.
    for (int32_t frame = 1; frame < 40; frame++) construct_skarn_drone(user_drone);
    // The rudder reached its target, just inside the 30-degree stop.
    EXPECT_EQ(rudder_angle, 2147483647 / 6);
    // Each path leads to one moving part. The matrices are built from fixed-point angles every
    // frame, and a wrong sign or a scaled entry in one of them would show as a bent or mirrored
    // part.
    const std::initializer_list<int32_t> paths[] = {{13, 6, 0}, {13, 5, 0}, {13, 3}, {13, 4}, {12, 4}, {11, 0},
                                                    {12, 8}, {11, 9}, {10, 2}, {11, 6}, {3}, {8},
                                                    {0, 0, 0}, {0, 0, 3}, {0, 0, 4}, {2}, {6}, {2, 0}};
    for (auto path : paths) {
        object_3d_instance* p = at(path);
        ASSERT_NE(p, nullptr) << *path.begin();
        // The determinant alone would pass a matrix that stretches one axis and shrinks another by
        // the same factor; the row products below rule that out.
        EXPECT_NEAR(determinant(p->relative->matrix), 1.0, 1e-6) << *path.begin() << " of " << path.size();
        // Rows of unit length, at right angles.
        const int32_t* m = p->relative->matrix;
        for (int32_t r = 0; r < 3; r++)
            for (int32_t c = 0; c < 3; c++) {
                double dot = 0;
                for (int32_t k = 0; k < 3; k++) dot += m[3 * r + k] / 2147483647.0 * (m[3 * c + k] / 2147483647.0);
                EXPECT_NEAR(dot, r == c ? 1.0 : 0.0, 1e-6) << *path.begin() << " of " << path.size();
            }
    }
    // The nose strut's link only stretches along y, by the linkage's law.
    object_3d_instance* link = at({0, 0, 3, 0});
    ASSERT_NE(link, nullptr);
    // The link's y scale is the distance between its two ends over its length at rest: 0.16161616
    // is 1 / 6.1875, and 6.1875 is 3.5 + 2.6875. At p = 0 the strut angle is atan(0.25 / 6.1875),
    // about 0.04, and the scale is about 1.0008. Dividing by its cosine turns the upright distance
    // into the slanted one.
    double p = nose_gear_angle - 3.14159265358979 / 2 - 0.09;
    double strut = std::atan((0.25 + 2.6875 * std::sin(p)) / (3.5 + 2.6875 * std::cos(p)));
    EXPECT_NEAR(link->relative->matrix[4] / 2147483647.0, 0.16161616 * (3.5 + 2.6875 * std::cos(p)) / std::cos(strut), 1e-6);
    EXPECT_EQ(link->relative->matrix[0], 0x7FFFFFFF);
    EXPECT_EQ(link->relative->matrix[8], 0x7FFFFFFF);
    // At 1,000 knots a tenth of each angle.
    model_airspeed = 1000;
    // Starting again from 0, the surfaces must climb to the reduced targets: a tenth of 30, 15 and
    // 25 degrees, that is 3, 1.5 and 2.5. The sign of the last two follows the command, so their
    // size is compared.
    rudder_angle = taileron_angle = aileron_angle = 0;
    speedbrake_state = 0;
    for (int32_t frame = 0; frame < 40; frame++) construct_skarn_drone(user_drone);
    EXPECT_NEAR(rudder_angle, 2147483647 / 60, binary_degree / 100);
    EXPECT_NEAR(std::abs(aileron_angle), 1.5 * binary_degree, binary_degree / 100);
    EXPECT_NEAR(std::abs(taileron_angle), 2.5 * binary_degree, binary_degree / 100);
}

TEST_F(user_drone_fixture, rebuilding_every_frame_keeps_the_drone_once_in_the_mobile_map)
{
    // Each call rebuilds the model and enters it in the map again. If an old entry stayed behind,
    // the count below would exceed one or a link would point to a model that is gone.
    for (int32_t frame = 0; frame < 1000; frame++) construct_skarn_drone(user_drone);
    int32_t found = 0;
    for (object_3d_instance* head : mobile_object_map)
        for (object_3d_instance* o = head; o; o = o->next) {
            if (o == model_3d) found++;
            if (o->next) {
                // Links are checked in both directions, since removing an entry from the middle
                // needs a correct previous pointer as well as next.
                EXPECT_EQ(o->next->previous, o);
            }
        }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(game_visual_config.own_object, model_3d);
    // The pointer must lead to the drone's own position, not to a copy, so that moving the drone
    // moves the model.
    EXPECT_EQ(model_vp, &user_drone->position);
}

namespace {

// The variable entries a build of the shape takes from the list, depth first, as the builder
// takes them.
int32_t entries_taken(int32_t shape, const int32_t* list, int32_t& at)
{
    // Walks the stored shape, not a built model. The position in the list is shared by the whole
    // recursion, so a store's own variable children take the entries directly after it, before the
    // next store on the rack.
    const object_3d_header* h = get_3d_object_header(shape);
    for (int32_t i = 0; i < sub_object_count(h); i++) {
        int32_t sub = get_sub_object_entry(h, i).shape;
        // A sub-object with shape 0 is a variable place and takes the next entry. Past the end it
        // counts as empty but still advances, so a shape that wants too many entries shows up as a
        // larger total. An entry of 0 uses its slot and is not descended into.
        if (!sub) sub = at < vek_pod_object_slots ? list[at] : 0, at++;
        if (sub) entries_taken(sub, list, at);
    }
    return at;
}

// Null passes through here and in shape_of, so looking below a missing pylon yields shape 0 and a
// failed comparison instead of a crash.
object_3d_instance* child(object_3d_instance* o, int32_t i) { return o ? get_sub_object(o, &i, 1) : nullptr; }

int32_t shape_of(object_3d_instance* o) { return o ? o->shape : 0; }

// The store expected on a place of a hardpoint: its shape, or 0 where it was fired.
int32_t expected_store(const hardpoint_stores& h, int32_t hardpoint, int32_t place)
{
    // A weapon with a pod shape shows the pod whether or not rounds are left, so that is tested
    // first. For others the rounds at this place decide, except the gun pod, which stays on when
    // empty.
    const vek_weapon_shape& w = vek_weapon_shapes[h.weapon_type];
    if (w.pod_shape) return w.pod_shape;
    return vek_rounds_left(hardpoint, place) > 0 || h.weapon_type == gun_pod_weapon ? w.store_shape : 0;
}

} // namespace

TEST_F(user_drone_fixture, each_fixture_payload_puts_its_stores_on_the_pylons_of_their_map_paths)
{
    uc_state = 2;
    for (const test_support::player_payload& payload : test_support::player_payloads()) {
        SCOPED_TRACE(payload.name);
        test_support::load_player_payload(payload);
        construct_skarn_drone(user_drone);
        // The build takes every entry written, and no more.
        int32_t length = update_vek_object(), at = 0;
        EXPECT_LE(length, vek_pod_object_slots);
        // Equality matters in both directions: with one entry too many or too few, each later part
        // would take its neighbour's shape.
        EXPECT_EQ(entries_taken(user_aircraft_shape, vek_pod_object_numbers, at), length);
        for (const test_support::payload_hardpoint_load& load : payload.hardpoints) {
            SCOPED_TRACE(load.hardpoint);
            const hardpoint_stores& h = vek_weapons.hardpoint[load.hardpoint];
            const hardpoint_map_entry& map = vek_hardpoint_map[load.hardpoint];
            object_3d_instance* pylon = get_sub_object(model_3d, map.path, map.depth);
            ASSERT_NE(pylon, nullptr);
            // The parts nest as intermediate pylon, pylon, stores, and either pylon may be absent.
            // The holder steps down one level for an intermediate pylon, so it ends on the pylon
            // if there is one and otherwise on the store itself.
            object_3d_instance* holder = pylon;
            if (h.intermediate_pylon_type) {
                EXPECT_EQ(pylon->shape, pylons_data[h.intermediate_pylon_type].object);
                holder = child(pylon, 0);
            }
            if (h.pylon_type) {
                EXPECT_EQ(shape_of(holder), pylons_data[h.pylon_type].object);
            }
            // Without a pylon the store sits directly in the hardpoint's place, so there is one
            // place and the holder is compared as the store.
            int32_t places = h.pylon_type ? pylons_data[h.pylon_type].stores : 1;
            for (int32_t i = 0; i < places; i++) {
                object_3d_instance* store = h.pylon_type ? child(holder, i) : holder;
                EXPECT_EQ(shape_of(store), expected_store(h, load.hardpoint, i)) << "place " << i;
                // A fired place has no object, so its second shape is looked for only where the
                // store exists.
                if (int32_t second = vek_weapon_shapes[h.weapon_type].second_shape; store && second) {
                    EXPECT_EQ(shape_of(child(store, 0)), second);
                }
            }
        }
        for (const test_support::payload_pod_load& pod : payload.pods) {
            SCOPED_TRACE(pod.station);
            // Sensor stations follow the weapon hardpoints in the map: station 1 uses entry 5, the
            // place that hardpoint 5 would otherwise have.
            const hardpoint_map_entry& map = vek_hardpoint_map[4 + pod.station];
            object_3d_instance* at_station = get_sub_object(model_3d, map.path, map.depth);
            ASSERT_NE(at_station, nullptr);
            if (pod.pylon_type) {
                EXPECT_EQ(at_station->shape, pylons_data[pod.pylon_type].object);
                at_station = child(at_station, 0);
            }
            EXPECT_EQ(shape_of(at_station), sensors_data[pod.sensor_type].object);
        }
    }
    test_support::clear_player_payload();
}

TEST_F(user_drone_fixture, a_rack_of_two_moves_its_stores_only_on_the_hardpoints_with_offsets)
{
    uc_state = 2;
    test_support::clear_player_payload();
    // The same rack with both stores present goes on three hardpoints, so a difference between
    // them can come only from the hardpoint.
    for (int32_t hardpoint : {3, 5, 7}) {
        test_support::load_player_hardpoint({hardpoint, test_support::mk_82, 2, 27, 4, 0, {1, 1}});
    }
    construct_skarn_drone(user_drone);
    const object_3d_header* rack = get_3d_object_header(pylons_data[4].object);
    struct row {
        int32_t hardpoint, dy, dz;
    };
    for (row r : {row{3, -320, -128}, row{5, 0, 0}, row{7, 0, 0}}) {
        const hardpoint_map_entry& map = vek_hardpoint_map[r.hardpoint];
        object_3d_instance* pylon = get_sub_object(model_3d, map.path, map.depth);
        ASSERT_NE(pylon, nullptr) << r.hardpoint;
        for (int32_t i = 0; i < 2; i++) {
            object_3d_instance* store = child(pylon, i);
            ASSERT_NE(store, nullptr);
            // The rack's shape holds each store's designed place. Subtracting it leaves just the
            // shift, which is -320 and -128 on hardpoint 3, as for code 27 with two stores above,
            // and 0 on 5 and 7.
            viewpoint shape_place = get_sub_object_entry(rack, i).relative;
            EXPECT_EQ(store->relative->y - shape_place.y, r.dy) << r.hardpoint << " store " << i;
            EXPECT_EQ(store->relative->z - shape_place.z, r.dz) << r.hardpoint << " store " << i;
        }
    }
    test_support::clear_player_payload();
}

TEST_F(user_drone_fixture, the_speed_brake_opens_less_with_speed)
{
    struct row {
        int32_t knots;
        double degrees;
    };
    // The rows fit 90 degrees less a fifth of the speed, with 30 as the least: 150 knots give 90 -
    // 30 = 60, 300 give 90 - 60 = 30, and 450 still give 30.
    for (row r : {row{0, 90}, row{150, 60}, row{300, 30}, row{450, 30}}) {
        model_airspeed = r.knots;
        // State 1 with the angle at 0 opens the brake afresh for each row; state 2 afterwards
        // means that it has reached its limit.
        speedbrake_state = 1;
        spdbrk_angle = 0;
        for (int32_t frame = 0; frame < 60; frame++) construct_skarn_drone(user_drone);
        EXPECT_EQ(speedbrake_state, 2) << r.knots;
        EXPECT_NEAR(spdbrk_angle / static_cast<double>(binary_degree), r.degrees, 1e-4) << r.knots;
    }
    // Opened at rest, it closes to the limit as the speed grows.
    model_airspeed = 300;
    construct_skarn_drone(user_drone);
    EXPECT_NEAR(spdbrk_angle / static_cast<double>(binary_degree), 30, 1e-4);
}

TEST_F(user_drone_fixture, the_hook_goes_down_3_degrees_with_the_gear_fault_on_the_deck)
{
    struct row {
        int32_t fault, on_deck;
        double down;
    };
    // Neither the fault nor the deck alone limits the hook: both must hold before 60 degrees
    // becomes 3.
    for (row r : {row{0, 0, 60}, row{1, 0, 60}, row{0, 1, 60}, row{1, 1, 3}}) {
        set_skarn_fault_bit(fault_gear_damage, r.fault);
        skarn_on_carrier = r.on_deck;
        // Each row starts from the same raised angle, so the full sweep is 75 degrees and must fit
        // into the 60 frames, or 3 s.
        ahook_angle = -15 * binary_degree;
        arrestor_hook_state = 1;
        for (int32_t frame = 0; frame < 60; frame++) construct_skarn_drone(user_drone);
        EXPECT_EQ(arrestor_hook_state, 2);
        EXPECT_NEAR(ahook_angle / static_cast<double>(binary_degree), r.down, 1e-6) << r.fault << r.on_deck;
        // The hook's part shows the angle.
        object_3d_instance* hook = at({13, 0});
        ASSERT_NE(hook, nullptr);
        // For a turn about the x axis, matrix entries 7 and 8 carry the sine and cosine, so atan2
        // gives back the angle that is really drawn.
        double shown = std::atan2(hook->relative->matrix[7], hook->relative->matrix[8]) * 180 / 3.14159265358979;
        EXPECT_NEAR(shown, r.down, 1e-3);
    }
    set_skarn_fault_bit(fault_gear_damage, 0);
    skarn_on_carrier = 0;
    arrestor_hook_state = 0;
}

TEST_F(user_drone_fixture, the_launch_bar_lowers_and_rises_in_about_3_seconds_through_its_part)
{
    uc_state = 2;
    cat_link_angle = 0;
    catapult_state = 1;
    int32_t frames = 0;
    // The frame limit ends the loop if the bar never arrives; the checks below then fail instead
    // of the test hanging.
    while (catapult_state == 1 && frames < 200) {
        construct_skarn_drone(user_drone);
        frames++;
    }
    EXPECT_EQ(catapult_state, 2);
    // A tolerance of 0.1 s at 0.05 s a frame allows from 58 to 62 frames.
    EXPECT_NEAR(frames * frame_time, 3.0, 0.1);
    object_3d_instance* bar = at({0, 0, 4, 3});
    ASSERT_NE(bar, nullptr);
    // The lowered bar is turned by about -135 degrees, three quarters of half a turn.
    EXPECT_NEAR(std::atan2(bar->relative->matrix[7], bar->relative->matrix[8]), -2.3562, 1e-6);
    // Released, it comes up again at the same rate.
    catapult_state = 0;
    frames = 0;
    while (cat_link_angle > 0 && frames < 200) {
        construct_skarn_drone(user_drone);
        frames++;
    }
    EXPECT_NEAR(frames * frame_time, 3.0, 0.1);
    // The part is looked up again because the frames in between rebuilt the model that the earlier
    // pointer belonged to.
    bar = at({0, 0, 4, 3});
    ASSERT_NE(bar, nullptr);
    // Both diagonal entries at full scale mean that the part is back in its unturned position, not
    // just close to it.
    EXPECT_EQ(bar->relative->matrix[0], 0x7FFFFFFF);
    EXPECT_EQ(bar->relative->matrix[8], 0x7FFFFFFF);
}

TEST_F(user_drone_fixture, the_deflector_timer_starts_with_the_launch_bar_and_resets_off_the_deck)
{
    // This index selects which of the carrier's catapult records update_jbd works on, so it must
    // match the record prepared here.
    user_drone_aircraft_specific_data.catapult = 1;
    catapult_record& record = carrier_contents.catapults[1];
    record = {};
    record.occupied = 1;
    skarn_on_carrier = 1;
    jbd_state = 0;
    // Only state 1, the bar going down, may start the deflector; the other states leave it at rest
    // even on deck with an occupied catapult.
    for (int32_t state : {0, 2, 3}) {
        catapult_state = state;
        update_jbd();
        EXPECT_EQ(jbd_state, 0) << state;
    }
    catapult_state = 1;
    update_jbd();
    EXPECT_EQ(jbd_state, 1);
    EXPECT_EQ(record.deflector_up, 1);
    // Raised (1.2566 at 0.35 a second) it stays up while the aircraft is on the deck.
    catapult_state = 3;
    // Rising takes 1.2566 / 0.35 = 3.6 s, or 72 frames. The rest of the 200 show that it holds its
    // end angle exactly and does not run past it.
    for (int32_t frame = 0; frame < 200; frame++) update_jbd();
    EXPECT_EQ(jbd_state, 2);
    EXPECT_DOUBLE_EQ(jbd_angle, 1.2566);
    EXPECT_EQ(record.occupied, 1);
    // Leaving the deck does two things in one call: it frees the catapult's record at once and
    // starts the deflector down, which then needs further calls to reach state 0.
    skarn_on_carrier = 0;
    update_jbd();
    EXPECT_EQ(jbd_state, 3);
    EXPECT_EQ(record.occupied, 0);
    EXPECT_EQ(record.deflector_up, 0);
    for (int32_t frame = 0; frame < 200 && jbd_state == 3; frame++) update_jbd();
    EXPECT_EQ(jbd_state, 0);
    catapult_state = 0;
    user_drone_aircraft_specific_data.catapult = -1;
}

TEST_F(user_drone_fixture, the_nozzles_come_back_to_the_same_vertices_at_the_same_reheat)
{
    // Reads the first 12 vertices from the shared shape, because the nozzle functions change the
    // shape's own data and not one model's copy. Each vertex adds x, y and z, so the list has 36
    // numbers.
    auto vertices = [](int32_t shape) {
        const uint8_t* list = header_list(find_3d_object_header(shape), header_vertices);
        std::vector<int32_t> out;
        for (int32_t i = 0; i < 12; i++) {
            true_point p = read_true_point(vertex_at(list, i));
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        return out;
    };
    for (int32_t shape : {1325, 2108}) {
        ASSERT_GE(vertex_count(header_list(find_3d_object_header(shape), header_vertices)), 12);
        auto set = [shape](double f) {
            if (shape == 1325) update_left_afterburner_nozzle(f);
            else update_right_afterburner_nozzle(f);
        };
        set(0.3);
        std::vector<int32_t> first = vertices(shape);
        set(1.0);
        std::vector<int32_t> full = vertices(shape);
        EXPECT_NE(full, first) << shape;
        set(0.3);
        // Equality must be exact. If each setting scaled the vertices left by the one before,
        // rounding would pile up and the nozzle would slowly change size over a flight.
        EXPECT_EQ(vertices(shape), first) << shape;
        // Full reheat widens the petals by 1.4 and does not roll them.
        set(0.0);
        std::vector<int32_t> cold = vertices(shape);
        set(1.0);
        EXPECT_EQ(vertices(shape), full);
        // Steps of three with + 1 pick out the y values, which must be equal at no reheat and full
        // reheat.
        for (size_t i = 0; i < first.size(); i += 3) EXPECT_EQ(full[i + 1], cold[i + 1]) << "y stays";
    }
}

TEST_F(user_drone_fixture, the_tailerons_show_a_tenth_of_their_angle_at_1000_knots)
{
    model_pitch_output = -2147483647;   // full nose-up command: +25 degrees
    for (int32_t knots : {0, 1000}) {
        model_airspeed = knots;
        // The second pass starts with the tailerons at 25 degrees, so these 40 frames also show
        // that they move back to 2.5 when the speed rises.
        for (int32_t frame = 0; frame < 40; frame++) construct_skarn_drone(user_drone);
        double shown = knots ? 2.5 : 25.0;
        for (int32_t angle : {taileron_angle, left_taileron_angle, right_taileron_angle})
            EXPECT_NEAR(angle / static_cast<double>(binary_degree), shown, 0.01) << knots;
        // The angles checked above are variables; these two parts show that the same value reaches
        // the model.
        for (std::initializer_list<int32_t> path : {std::initializer_list<int32_t>{13, 3}, {13, 4}}) {
            object_3d_instance* t = at(path);
            ASSERT_NE(t, nullptr);
            EXPECT_NEAR(std::atan2(t->relative->matrix[7], t->relative->matrix[8]) * 180 / 3.14159265358979, shown, 0.01);
        }
    }
}

TEST_F(user_drone_fixture, the_variant_without_legs_nose_chain_and_launch_bar_builds_and_moves)
{
    // The model goes first, then the shapes it was built from. The folder is changed in between,
    // so that the next initialisation reads the variant's files.
    destruct_3d_object(model_3d);
    release_3d_objects();
    std::strcpy(record.data_directory, (std::string(datagen::variants_folder) + "\\").c_str());
    initialise_3d_objects();
    uc_state = 2;
    uc_main_angle = 0.5;
    catapult_state = 1;
    speedbrake_state = 1;
    test_support::load_player_payload(test_support::player_payloads()[2]);
    for (int32_t frame = 0; frame < 20; frame++) construct_skarn_drone(user_drone);
    // The low bits of the flags hold the number of children, which proves that the variant was
    // loaded and not the full shape.
    EXPECT_EQ(static_cast<int32_t>(model_3d->flags & instance_sub_object_count_mask), datagen::player_variant_children);
    EXPECT_EQ(at({2}), nullptr);
    EXPECT_EQ(at({0, 0, 4, 3}), nullptr);
    // The bar's angle goes on moving although the part is missing, so the launch sequence does not
    // depend on the shape having one.
    EXPECT_GT(cat_link_angle, 0.0);
    test_support::clear_player_payload();
    // The standard shapes are put back in the same order, since the shape data is shared with the
    // tests that follow.
    destruct_3d_object(model_3d);
    release_3d_objects();
    std::strcpy(record.data_directory, "3DDATA\\");
    initialise_3d_objects();
    catapult_state = 0;
}
