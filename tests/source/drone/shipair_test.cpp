// tests/source/drone/shipair_test.cpp
// Ships carrying aircraft in their empty sub-object slots, on a small library built here.
#include "source/drone/shipair.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/mobile.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/models/model.h"

using namespace skarn;

namespace {

// Shape numbers double as indexes into the fixture's header table, so shapes must stay one above
// the highest of them: player_ship is 130 and the table has 131 entries.
constexpr int32_t big_ship = 1, aircraft_shape = 2, small_ship = 3, full_ship = 4, player_ship = 130, shapes = 131;
constexpr int32_t deck_height = 3000;
// A full circle is 2^32 in these angles, so a quarter is 2^30 and unsigned sums and differences
// wrap by themselves.
constexpr uint32_t quarter_turn = 0x40000000u;

// A shape's header and its sub-object list in one block, as the library file holds them.
struct test_shape {
    std::vector<uint8_t> bytes;
    explicit test_shape(const std::vector<int32_t>& entries)
    {
        // Zero filled: a shape without entries is the header alone and its sub-object word stays
        // 0. Otherwise a 4-byte count and the entries follow the header.
        bytes.assign(object_3d_header_size + (entries.empty() ? 0 : 4 + sub_object_entry_size * entries.size()), 0);
        auto* h = reinterpret_cast<object_3d_header*>(bytes.data());
        set_header_word(h, header_radius, 100);
        set_header_word(h, header_height, deck_height);
        // The zero fill would leave 0 here, which is itself a shape number, and one whose header
        // is null in the fixture's table.
        set_header_word(h, header_destroyed_shape, -1);
        if (entries.empty())
            return;
        // The word holds a byte offset from the start of the header, not a pointer; the list
        // begins right behind the header.
        set_header_word(h, header_sub_objects, object_3d_header_size);
        uint8_t* list = bytes.data() + object_3d_header_size;
        write_le32(list, static_cast<int32_t>(entries.size()));
        for (size_t i = 0; i < entries.size(); i++) {
            uint8_t* e = list + 4 + sub_object_entry_size * i;
            // An entry starts with its shape number. 0 marks a variable entry, which registration
            // can use as an aircraft slot; another number is a part fixed by the shape.
            write_le32(e, entries[i]);
            // Slot i sits i x 1,000 units forward and 10 up; level.
            write_le32(e + 4, 0);
            write_le32(e + 8, static_cast<int32_t>(i) * 1000);
            write_le32(e + 12, 10);
            // The nine matrix words start at byte 16, and a step of 16 bytes is four words, so
            // this writes elements 0, 4 and 8: the diagonal of an identity matrix, with 0x7FFFFFFF
            // standing for 1.
            for (int32_t k = 0; k < 3; k++)
                write_le32(e + 16 + 16 * k, 0x7FFFFFFF);
        }
    }
    // Points into the vector's own storage, so the shape must outlive its use in the header table
    // and bytes must not be resized after construction.
    object_3d_header* header() { return reinterpret_cast<object_3d_header*>(bytes.data()); }
};

// Swaps the global header table for a small one of its own while a test runs, and owns every drone
// the test makes. Shape numbers not filled in SetUp have a null header, so make() may only be
// given the five that are.
struct ships : testing::Test {
    // The big ship: 12 variable entries with a fixed aircraft in entry 2; the small one 2.
    test_shape big{{0, 0, aircraft_shape, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}, plane{{}}, small{{0, 0}},
        full{{aircraft_shape}}, nine{{0, 0, 0, 0, 0, 0, 0, 0, 0}};
    object_3d_header* headers[shapes] = {};
    // A deque, because emplace_back leaves the existing elements where they are. Ships, carrier
    // records and the tests hold plain pointers to these drones, which a growing vector would
    // break.
    std::deque<drone_record> drones;
    object_3d_header** kept_headers = nullptr;
    int32_t kept_count = 0;

    void SetUp() override
    {
        kept_headers = object_3d_headers;
        kept_count = num_3d_objects;
        headers[big_ship] = big.header();
        headers[aircraft_shape] = plane.header();
        headers[small_ship] = small.header();
        headers[full_ship] = full.header();
        headers[player_ship] = nine.header();
        object_3d_headers = headers;
        num_3d_objects = shapes;
        initialise_maths_library();
        // The carrier list is global too: without this reset a ship from an earlier test would
        // still be counted, and the first one registered here would not get index 0.
        initialise_aircraft_carriers();
    }
    void TearDown() override
    {
        user_drone = nullptr;
        model_3d = nullptr;
        game_mode = 0;
        // A separate pass over all the drones before any is destructed, since a ship and its
        // aircraft can stand in the deque in either order. Sub-object pointers that match no drone
        // here are left in place.
        for (drone_record& d : drones) {
            // The carried aircraft are the ships' sub-objects: out of the tree before it goes.
            if (d.object.sub_objects)
                for (int32_t i = 0; i < static_cast<int32_t>(d.object.flags & instance_sub_object_count_mask); i++)
                    for (drone_record& a : drones)
                        if (d.object.sub_objects[i] == &a.object)
                            d.object.sub_objects[i] = nullptr;
        }
        for (drone_record& d : drones) {
            remove_mobile_object(&d.object);
            destruct_3d_object(&d.object);
        }
        // Put back last, so the drones' shapes can still be looked up while they are being
        // destructed.
        object_3d_headers = kept_headers;
        num_3d_objects = kept_count;
    }
    // Makes a drone of the given shape at the world origin, level and heading 0, on no ship. Tests
    // move it afterwards by writing its position.
    drone_record* make(int32_t shape)
    {
        drone_record& d = drones.emplace_back();
        std::memset(&d, 0, sizeof d);
        // Zero would not do for "none": 0 is the first ship's index and also a valid slot.
        d.carrier_index = d.carrier_slot = no_carrier;
        d.object.flags = instance_drone_object;
        // The way back from an object to its drone. Carrier calls that take an object need it to
        // be a drone's; a bare instance is fatal to the landing slot search.
        d.object.owner = &d;
        mat_identity_3x3(d.position.matrix);
        static const int32_t empty[16] = {};
        construct_3d_object(shape, &d.object, &d.position, empty);
        return &d;
    }
};

TEST_F(ships, with_no_ship_registered_every_carrier_call_leaves_the_drones_alone)
{
    drone_record* a = make(aircraft_shape);
    drone_record* ship = make(big_ship);
    a->speed = 77;
    uint32_t flags = a->flags;
    EXPECT_EQ(register_carrier_aircraft(a), 0);
    drone_take_off_from_carrier(a);
    drone_land_on_carrier(a);
    // Filled in beforehand to show that a call answering 0 leaves the caller's point untouched.
    vec3d point = {1, 2, 3};
    EXPECT_EQ(get_carrier_aircraft_landing_point(a, point), 0);
    EXPECT_EQ(point.z, 3);
    EXPECT_FALSE(object_is_carrier(&ship->object));
    EXPECT_FALSE(drone_has_landed(a, &ship->object, point));
    EXPECT_EQ(get_drone_carrier(a), nullptr);
    EXPECT_EQ(get_drone_carrier_speed(a), 0);
    EXPECT_EQ(number_carriers, 0);
    EXPECT_EQ(a->carrier_index, no_carrier);
    EXPECT_EQ(a->carrier_slot, no_carrier);
    EXPECT_EQ(a->flags, flags);
    EXPECT_EQ(a->speed, 77);
}

TEST_F(ships, a_ship_registers_its_first_9_empty_slots_and_a_fourth_ship_or_one_without_room_is_refused)
{
    // Its only entry is taken by a fixed aircraft, so there is no slot to offer and the ship is
    // not registered.
    drone_record* full_one = make(full_ship);
    register_ship(full_one);
    EXPECT_EQ(number_carriers, 0);
    EXPECT_EQ(full_one->carrier_index, no_carrier);

    drone_record* first = make(big_ship);
    register_ship(first);
    ASSERT_EQ(number_carriers, 1);
    const carrier_ship_record& c = carriers[0];
    EXPECT_EQ(c.ship, first);
    EXPECT_EQ(c.slot_count, 9);
    EXPECT_EQ(c.free_slot_count, 9);
    EXPECT_EQ(first->carrier_index, 0);
    // Slot numbers and entry numbers part after the fixed entry: slot 2 is entry 3, 3,000 units
    // forward. Entries 10 to 12 are empty as well but lie beyond the nine slots.
    const uint8_t expected[9] = {0, 1, 3, 4, 5, 6, 7, 8, 9};   // entry 2 holds an aircraft
    for (int32_t s = 0; s < 9; s++) {
        EXPECT_EQ(c.slot_sub_objects[s], expected[s]);
        EXPECT_EQ(c.slot_poses[s].y, expected[s] * 1000);
        EXPECT_EQ(c.slot_aircraft[s], nullptr);
    }
    EXPECT_TRUE(object_is_carrier(&first->object));
    // Registering the same ship again must not use up a second of the three places.
    register_ship(first);
    EXPECT_EQ(number_carriers, 1);

    register_ship(make(small_ship));
    register_ship(make(small_ship));
    drone_record* fourth = make(small_ship);
    register_ship(fourth);
    EXPECT_EQ(number_carriers, 3);
    EXPECT_EQ(fourth->carrier_index, no_carrier);
    EXPECT_FALSE(object_is_carrier(&fourth->object));
}

TEST_F(ships, aircraft_fill_the_slots_from_the_highest_down_then_the_call_answers_0)
{
    drone_record* ship = make(small_ship);
    register_ship(ship);
    drone_record* a = make(aircraft_shape);
    drone_record* b = make(aircraft_shape);
    drone_record* c = make(aircraft_shape);
    ASSERT_EQ(register_carrier_aircraft(a), 1);
    ASSERT_EQ(register_carrier_aircraft(b), 1);
    EXPECT_EQ(register_carrier_aircraft(c), 0);
    struct {
        drone_record* aircraft;
        int32_t slot;
    } taken[] = {{a, 1}, {b, 0}};
    for (const auto& t : taken) {
        EXPECT_EQ(t.aircraft->carrier_index, 0);
        EXPECT_EQ(t.aircraft->carrier_slot, t.slot);
        EXPECT_TRUE(t.aircraft->flags & drone_flag_on_ship);
        // The aircraft points at the carrier's own slot pose rather than at a copy, so a change to
        // that pose moves the aircraft with it.
        EXPECT_EQ(t.aircraft->object.relative, &carriers[0].slot_poses[t.slot]);
        // The slot number can index the sub-objects directly only because the small ship has no
        // fixed entries; in general slot_sub_objects gives the entry.
        EXPECT_EQ(ship->object.sub_objects[t.slot], &t.aircraft->object);
        EXPECT_EQ(carriers[0].slot_aircraft[t.slot], t.aircraft);
    }
    EXPECT_EQ(carriers[0].free_slot_count, 0);
    EXPECT_EQ(c->carrier_index, no_carrier);
    EXPECT_FALSE(c->flags & drone_flag_on_ship);
    // Carried, the aircraft follow the ship: one slot 1,000 units ahead of the other.
    ship->position.x = 5000;
    maintain_3d_object(&ship->object);
    EXPECT_EQ(a->position.x, 5000);
    EXPECT_EQ(a->position.y - b->position.y, 1000);
}

TEST_F(ships, an_aircraft_takes_off_with_the_ship_s_motion_keeps_its_slot_and_lands_back_into_it)
{
    drone_record* ship = make(small_ship);
    register_ship(ship);
    ship->speed = 4000;
    ship->heading = quarter_turn;
    ship->position.z = 500;
    // Setting the heading alone does not turn the ship's frame; the matrix has to be rebuilt from
    // it before positions are worked out.
    get_transformation_matrix(ship->heading, 0, 0, ship->position.matrix);
    drone_record* a = make(aircraft_shape);
    ASSERT_EQ(register_carrier_aircraft(a), 1);
    EXPECT_EQ(get_drone_carrier(a), ship);
    EXPECT_EQ(get_drone_carrier_speed(a), 4000);
    EXPECT_EQ(get_drone_carrier_heading(a), quarter_turn);
    EXPECT_EQ(get_drone_carrier_deck_level(a), 500 + deck_height);

    drone_take_off_from_carrier(a);
    EXPECT_EQ(a->speed, 4000);
    EXPECT_EQ(a->heading, quarter_turn);
    EXPECT_FALSE(a->flags & drone_flag_on_ship);
    // Taking off removes the aircraft from the ship's drawn parts but not from the slot record, so
    // slot 1 stays reserved for its return and the search below can offer only slot 0.
    EXPECT_EQ(ship->object.sub_objects[1], nullptr);
    EXPECT_EQ(a->carrier_slot, 1);
    EXPECT_EQ(carriers[0].slot_aircraft[1], a);
    EXPECT_EQ(get_nearest_available_landing_index(a, &ship->object), 0);
    // Off the ship already: a second take-off changes nothing.
    a->speed = 6000;
    drone_take_off_from_carrier(a);
    EXPECT_EQ(a->speed, 6000);

    // Back on board 200 units to the side of where it left.
    a->position = ship->position;
    a->position.x += 200;
    // Landing rewrites the slot's pose from where the aircraft touched down. The slot began 1,000
    // units forward; 200 units along world x from a ship facing +x makes it 200 forward.
    drone_land_on_carrier(a);
    EXPECT_TRUE(a->flags & drone_flag_on_ship);
    EXPECT_EQ(ship->object.sub_objects[1], &a->object);
    const viewpoint& pose = carriers[0].slot_poses[1];
    EXPECT_NEAR(pose.x, 0, 1);
    EXPECT_NEAR(pose.y, 200, 1);      // the ship faces +x: the aircraft lies ahead
    EXPECT_EQ(pose.z, 0);
    vec3d point{};
    ASSERT_EQ(get_carrier_aircraft_landing_point(a, point), 1);
    EXPECT_NEAR(point.x, a->position.x, 1);
    EXPECT_NEAR(point.y, a->position.y, 1);

    vec3d low = {0, 0, 500 + deck_height - 1}, high = {0, 0, 500 + deck_height};
    // The aircraft's own height stays 0 for both checks, so the answer depends on the point passed
    // in: 3,499 is below the deck level of 3,500, and 3,500 itself counts as landed.
    a->position.z = 0;
    EXPECT_FALSE(drone_has_landed(a, &ship->object, low));
    EXPECT_TRUE(drone_has_landed(a, &ship->object, high));
    EXPECT_FALSE(drone_has_landed(a, &a->object, high));
}

TEST_F(ships, the_nearest_free_slot_is_found_in_the_ship_s_frame_and_other_objects_are_fatal)
{
    drone_record* ship = make(big_ship);
    register_ship(ship);
    drone_record* a = make(aircraft_shape);
    // The ship is at the origin with heading 0, so world y is the distance forward. Entry 4 is 100
    // units away and entry 5 is 900.
    a->position.y = 4100;      // nearest slot 3 (entry 4, 4,000 forward)
    EXPECT_EQ(get_nearest_available_landing_index(a, &ship->object), 3);
    ASSERT_EQ(register_carrier_aircraft(make(aircraft_shape)), 1);   // takes slot 8
    // Far ahead of the ship the foremost slot, 8, would be nearest, but it is taken, so the next
    // one back is the answer.
    a->position.y = 90000;
    EXPECT_EQ(get_nearest_available_landing_index(a, &ship->object), 7);

    drone_record* plain = make(small_ship);
    object_3d_instance stranger{};
    // The statement runs in a child process, so the log installed there, which the expected
    // message is matched through, does not affect the later tests.
    EXPECT_DEATH(
        {
            install_debug_log();
            get_nearest_available_landing_index(a, &stranger);
        },
        "Trying to get landing point for non-drone");
    EXPECT_DEATH(
        {
            install_debug_log();
            get_nearest_available_landing_index(a, &plain->object);
        },
        "Trying to get landing point for non-carrier");
}

TEST_F(ships, two_drones_swap_their_slots_and_the_ship_shows_each_where_it_now_is)
{
    drone_record* ship = make(small_ship);
    register_ship(ship);
    drone_record* a = make(aircraft_shape);
    drone_record* b = make(aircraft_shape);
    register_carrier_aircraft(a);
    register_carrier_aircraft(b);
    // a was in slot 1 and b in slot 0, as slots fill from the highest down.
    swap_drone_carrier_slots(a, b);
    EXPECT_EQ(a->carrier_slot, 0);
    EXPECT_EQ(b->carrier_slot, 1);
    EXPECT_EQ(ship->object.sub_objects[0], &a->object);
    EXPECT_EQ(ship->object.sub_objects[1], &b->object);
    EXPECT_EQ(a->object.relative, &carriers[0].slot_poses[0]);
    EXPECT_EQ(carriers[0].slot_aircraft[1], b);
    // One off the ship: its slot shows nothing after the swap.
    drone_take_off_from_carrier(a);
    swap_drone_carrier_slots(a, b);
    EXPECT_EQ(ship->object.sub_objects[1], nullptr);
    EXPECT_EQ(ship->object.sub_objects[0], &b->object);
}

// The player's aircraft on the ship with the player's slot moves into slot 7, swapping with the
// aircraft there, and starts from that slot with the flight model placed there.
TEST_F(ships, the_player_starts_from_slot_7_of_the_ship_that_has_one)
{
    struct {
        int32_t mode;
        int32_t slot;           // the player's slot after the set-up
    } cases[] = {{0, 7}, {2, 8}};
    for (const auto& c : cases) {
        // Each pass needs its new ship at index 0, because the checks below read carriers[0].
        initialise_aircraft_carriers();
        game_mode = c.mode;
        drone_record* ship = make(player_ship);
        ship->position.x = 10000;
        ship->speed = 2500;
        register_ship(ship);
        drone_record* user = make(aircraft_shape);
        drone_record* other = make(aircraft_shape);
        ASSERT_EQ(register_carrier_aircraft(user), 1);     // slot 8
        ASSERT_EQ(register_carrier_aircraft(other), 1);    // slot 7
        user_drone = user;
        model_3d = &user->object;
        skarn_landed = 0;
        // Needs user_drone and its carrier slot set beforehand. In mode 0 the player trades slot 8
        // for slot 7 with the other aircraft; in mode 2 both stay where they registered.
        set_up_user_on_carrier();
        EXPECT_EQ(user->carrier_slot, c.slot) << c.mode;
        EXPECT_EQ(other->carrier_slot, c.slot == 7 ? 8 : 7) << c.mode;
        EXPECT_EQ(carriers[0].slot_aircraft[c.slot], user);
        // The player no longer hangs on the slot's pose but on the flight model's own, which
        // starts as a copy of the slot's place: 7,000 forward in mode 0 and 8,000 in mode 2.
        EXPECT_EQ(user->object.relative, model_rel_vp);
        EXPECT_EQ(model_rel_vp->y, carriers[0].slot_poses[c.slot].y);
        EXPECT_TRUE(user->flags & drone_flag_on_ship);
        EXPECT_EQ(user->speed, 2500);
        EXPECT_EQ(skarn_landed, 1);
        // Not drawn as the ship's part: the flight model places it, in the ship's frame.
        EXPECT_EQ(ship->object.sub_objects[carriers[0].slot_sub_objects[c.slot]], nullptr);
        EXPECT_EQ(user->position.x, 10000);
        EXPECT_EQ(user->position.y, model_rel_vp->y);
    }
}

TEST_F(ships, the_player_placed_on_a_ship_registers_it_and_takes_the_nearest_free_slot_at_deck_height)
{
    drone_record* ship = make(small_ship);
    drone_record* user = make(aircraft_shape);
    user->position.y = 900;     // nearer the slot 1,000 forward
    user_drone = user;
    // The ship has not been registered by the test: the call does that first, then looks for a
    // slot. At 900 forward the player is 100 from slot 1 and 900 from slot 0.
    place_user_on_carrier(&ship->object);
    ASSERT_EQ(number_carriers, 1);
    EXPECT_EQ(user->carrier_index, 0);
    EXPECT_EQ(user->carrier_slot, 1);
    EXPECT_TRUE(user->flags & drone_flag_on_ship);
    // The player keeps the place where they stood, 900 forward, and is not pulled to the slot's
    // 1,000; only the height is set to the deck.
    EXPECT_EQ(model_rel_vp->y, 900);
    EXPECT_EQ(model_rel_vp->z, deck_height);
    // With both slots taken only the carrier index is set.
    ASSERT_EQ(register_carrier_aircraft(make(aircraft_shape)), 1);
    drone_record* second = make(aircraft_shape);
    user_drone = second;
    place_user_on_carrier(&ship->object);
    EXPECT_EQ(second->carrier_index, 0);
    EXPECT_EQ(second->carrier_slot, no_carrier);
}

// Subtracts the frame's position and turns the rest into its axes, x to the right and y forward.
// In a frame facing +x, a pose 100 further along world y lies to the left, so it comes out as x
// -100, y 0.
TEST(relative_pose, a_pose_is_found_in_a_frame_turned_and_moved)
{
    struct {
        uint32_t frame_heading, pose_heading;
        int32_t dx, dy;             // pose minus frame, world
        int32_t rx, ry;             // expected in the frame
        uint32_t relative_heading;
    } cases[] = {
        {0, 0, 100, 200, 100, 200, 0},
        {quarter_turn, quarter_turn, 100, 0, 0, 100, 0},
        {quarter_turn, 0, 0, 100, -100, 0, 0u - quarter_turn},
        {0x80000000u, 0x80000000u + quarter_turn, 30, 40, -30, -40, quarter_turn},
    };
    initialise_maths_library();
    for (const auto& c : cases) {
        viewpoint frame{}, pose{}, relative{};
        // Away from the origin, so that a result using the world position instead of the
        // difference would be far off.
        frame.x = 7000;
        frame.y = -3000;
        get_transformation_matrix(c.frame_heading, 0, 0, frame.matrix);
        get_transformation_matrix(c.pose_heading, 0, 0, pose.matrix);
        pose.x = frame.x + c.dx;
        pose.y = frame.y + c.dy;
        get_relative_viewpoint(frame, pose, relative);
        EXPECT_NEAR(relative.x, c.rx, 1) << c.frame_heading;
        EXPECT_NEAR(relative.y, c.ry, 1) << c.frame_heading;
        EXPECT_EQ(relative.z, 0);
        int32_t expected[9];
        get_transformation_matrix(c.relative_heading, 0, 0, expected);
        // The tolerance of 4,096 is about two millionths of the 2^31 that stands for 1, room for
        // the rounding of fixed-point products.
        for (int32_t k = 0; k < 9; k++)
            EXPECT_NEAR(relative.matrix[k], expected[k], 1 << 12) << k;
        // The reverse step must lead back to the pose. Two units are allowed here, since the
        // offset was already rounded once on the way in.
        vec3d back = world_of_relative_offset(frame, relative.x, relative.y, relative.z);
        EXPECT_NEAR(back.x, pose.x, 2);
        EXPECT_NEAR(back.y, pose.y, 2);
    }
}

} // namespace
