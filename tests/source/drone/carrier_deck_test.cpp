// tests/source/drone/carrier_deck_test.cpp
#include "source/drone/carrier_deck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "source/drone/carrier_control.h"
#include "source/drone/drone.h"
#include "source/drone/humans.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
using test_support::deck_line;
using test_support::layout_d;

namespace {

// Builds one carrier with an empty deck list and makes it the current drone. The mission list and
// the deck slots are globals shared by the tests, so TearDown empties both; a node left behind
// would shift the numbers the next test expects.
struct deck : testing::Test {
    test_support::drone_shapes shapes;
    task_record* task = nullptr;
    drone_record* carrier = nullptr;
    void SetUp() override
    {
        task = test_support::make_task(1, 0);
        carrier = test_support::make_carrier(task);
        // The getters by node number take no carrier argument and find the list through the
        // current drone; with none set they end the program.
        set_current_drone(carrier);
    }
    void TearDown() override
    {
        clear_carrier_data();
        initialise_carrier_mission_data();
    }
    // Walks the first carrier's list and checks it while copying: numbers must run 0, 1, 2 without
    // gaps and each next node must point back. Comparing two results therefore also tests the
    // links. A node without a drone is reported as object 0.
    std::vector<deck_line> nodes() const
    {
        std::vector<deck_line> v;
        int32_t expect = 0;
        for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next) {
            EXPECT_EQ(n->number, expect++);
            if (n->next) {
                EXPECT_EQ(n->next->prev, n);
            }
            v.push_back({n->drone ? get_drone_object_number(n->drone) : 0, n->x, n->y, n->heading,
                         n->speed, n->state, n->dependency});
        }
        return v;
    }
};

} // namespace

TEST_F(deck, layout_d_written_and_read_back_gives_the_same_nodes)
{
    test_support::read_deck(carrier, layout_d);
    EXPECT_EQ(nodes(), layout_d);
    const std::string text = test_support::write_deck(carrier);
    // 37 characters are the 20 of the heading line plus the 17 of the carrier's own line, newlines
    // included. That carrier line does not come back from parse_deck as a node.
    EXPECT_EQ(text.substr(0, 37), ":Carrier Drone Data\n1250,0,0,0,0,0,0\n");
    // Fields run object, x, y, heading, speed, state, dependency: a tractor at 70, -150 in state
    // 7, waiting for node 2.
    EXPECT_NE(text.find("\n1376,70,-150,0,0,7,2\n"), std::string::npos);
    std::vector<deck_line> parsed = test_support::parse_deck(text);
    EXPECT_EQ(parsed, layout_d);
    // The first list has to go before the second reading, or the old nodes would still stand at
    // the head of the table that nodes() walks.
    clear_carrier_data();
    initialise_carrier_mission_data();
    carrier = test_support::make_carrier(task, 78);
    test_support::read_deck(carrier, parsed);
    EXPECT_EQ(nodes(), layout_d);
}

TEST_F(deck, the_54th_append_returns_0_and_leaves_the_list)
{
    for (int i = 0; i < max_carrier_objects; ++i)
        ASSERT_EQ(add_carrier_mission_data(carrier, i, 0, 0, 0, 0, -1), 1);
    // Taken with the list full, so the later comparison shows that neither refused append left a
    // partial node or a changed number.
    const std::vector<deck_line> before = nodes();
    EXPECT_EQ(add_carrier_mission_data(carrier, 99, 0, 0, 0, 0, -1), 0);
    EXPECT_EQ(add_drone_to_carrier_formation(carrier, 1376, 99, 0, 0, 0, 0, -1), 0);
    EXPECT_EQ(nodes(), before);
    // The formation call needs a list entry as well as a formation member. When the list is full
    // it must link neither, or the carrier would own a member no node describes.
    EXPECT_EQ(carrier->first_member, nullptr);
}

TEST_F(deck, removals_renumber_and_release_their_dependants)
{
    // Dependencies hold node numbers, so a removal touches them in three ways: one equal to the
    // removed number becomes -1, a higher one drops by one, a lower one stays. Removing node 1
    // turns the tractor's 2 into 1 and leaves the 64's 0 alone.
    struct { int32_t remove; std::vector<deck_line> want; } cases[] = {
        // the 225 (node 2) goes: the tractor waiting for it is released, the later nodes move down
        {2, {{453, 60, 150, 270, 0, 0, -1}, {453, 60, 110, 270, 0, 0, -1}, {64, -90, -300, 45, 0, 0, 0},
             {1376, 70, -150, 0, 0, 0, -1}, {1376, -60, 300, 90, 0, 0, -1}}},
        // node 1 goes: node 3 now waits for node 2, the 225
        {1, {{453, 60, 150, 270, 0, 0, -1}, {225, 95, -250, 270, 0, 0, -1}, {64, -90, -300, 45, 0, 0, 0},
             {1376, 70, -150, 0, 0, 7, 1}, {1376, -60, 300, 90, 0, 0, -1}}},
        // node 0 goes: the 64 waiting for it is released
        {0, {{453, 60, 110, 270, 0, 0, -1}, {225, 95, -250, 270, 0, 0, -1}, {64, -90, -300, 45, 0, 0, -1},
             {1376, 70, -150, 0, 0, 7, 1}, {1376, -60, 300, 90, 0, 0, -1}}},
    };
    for (auto& c : cases) {
        // Each case needs the full six nodes again, since the previous removal left five.
        initialise_carrier_mission_data();
        carrier = test_support::make_carrier(task, 100 + c.remove);
        set_current_drone(carrier);
        test_support::read_deck(carrier, layout_d);
        carrier_mission_object* n = carrier_mission_carrier_data[0].first;
        for (int i = 0; i < c.remove; ++i)
            n = n->next;
        remove_aircraft_from_carrier_data(carrier, n->drone);
        EXPECT_EQ(nodes(), c.want) << "removing " << c.remove;
    }
    // a tractor leaves through the planner with its formation member
    EXPECT_EQ(remove_object_from_carrier_data(3), 1);
    // The last case left five nodes, of which number 3 was the first 1376; taking it out leaves
    // four.
    EXPECT_EQ(nodes().size(), 4u);
    EXPECT_EQ(remove_object_from_carrier_data(0), 0);  // aircraft stay
    EXPECT_EQ(nodes().size(), 4u);
}

TEST_F(deck, the_dependency_choices_leave_out_the_excluded_node)
{
    test_support::read_deck(carrier, {layout_d[0], layout_d[1], layout_d[2]});
    char text[256];
    // The function is not told the length of this array, so it must have room for every node plus
    // the two fixed entries.
    int32_t numbers[60];
    // Excluding node 1 leaves NONE as -1, nodes 0 and 2, and USER as 31. The count covers the
    // fixed entries too. Labels count from one while the numbers count from zero, so node 2 reads
    // "225 (3)".
    EXPECT_EQ(get_available_dependencies(text, sizeof text, 1, numbers), 4);
    EXPECT_EQ(std::vector<int32_t>(numbers, numbers + 4), (std::vector<int32_t>{-1, 0, 2, 31}));
    EXPECT_STREQ(text, "NONE\n453 (1)\n225 (3)\nUSER\n");
    // The plain object list has no exclusion and no fixed entries, hence three lines for three
    // nodes.
    EXPECT_EQ(write_carrier_objects_list(text, sizeof text), 3);
    EXPECT_STREQ(text, "453 (1)\n453 (2)\n225 (3)\n");
}

TEST_F(deck, a_4_byte_buffer_takes_three_characters_and_the_terminator)
{
    test_support::read_deck(carrier, layout_d);
    // Exactly four bytes on the heap, so a fifth byte written would fall outside the allocation,
    // where a memory checker can see it.
    char* text = new char[4];
    // Truncation affects the text only: "X: 60" is cut to "X: " while the full 60 is still
    // returned.
    EXPECT_EQ(get_object_initial_x(1, text, 4), 60);
    EXPECT_STREQ(text, "X: ");
    EXPECT_EQ(get_object_initial_heading(3, text, 4), 45);
    EXPECT_STREQ(text, "Hea");
    int32_t numbers[60];
    // No node has the number -5, so nothing is excluded: six nodes plus NONE and USER give 8,
    // although only "NON" fits.
    EXPECT_EQ(get_available_dependencies(text, 4, -5, numbers), 8);
    EXPECT_STREQ(text, "NON");
    EXPECT_EQ(write_carrier_objects_list(text, 4), 6);
    EXPECT_STREQ(text, "453");
    delete[] text;
    char big[32];
    set_object_initial_speed(4, 12);
    EXPECT_EQ(get_object_initial_speed(4, big, sizeof big), 12);
    EXPECT_STREQ(big, "Speed: 12");
    // Setting the speed of node 4 must leave its state and dependency as the layout gave them.
    EXPECT_EQ(get_object_initial_state(4), 7);
    EXPECT_EQ(get_object_initial_dependency(4), 2);
    // The exit happens in a child process, so the test carries on with its list intact.
    EXPECT_EXIT(get_object_initial_state(40), testing::ExitedWithCode(255), "Unable to locate required object");
    // Node 0 exists, so the failure below comes from the missing carrier and has a different text
    // from that of a missing node.
    set_current_drone(nullptr);
    EXPECT_EXIT(get_object_initial_state(0), testing::ExitedWithCode(255), "Can't find carrier data for this carrier");
}

TEST_F(deck, a_924_node_is_fatal_when_its_drone_is_made)
{
    // Two bad object numbers stop with different texts: 924 is unrecognised, 777 unsupported.
    EXPECT_EXIT(test_support::read_deck_line(carrier, {924, 0, 0, 0, 0, 0, -1}),
                testing::ExitedWithCode(255), "Unrecognised object on carrier");
    EXPECT_EXIT(test_support::read_deck_line(carrier, {777, 0, 0, 0, 0, 0, -1}),
                testing::ExitedWithCode(255), "Unsupported drone on carrier");
}

TEST_F(deck, crew_members_take_the_carrier_as_their_leader)
{
    test_support::read_deck(carrier, {{1307, 10, 20, 0, 0, 0, -1}});
    drone_record* crew = carrier_mission_carrier_data[0].first->drone;
    ASSERT_NE(crew, nullptr);
    ASSERT_NE(crew->class_record, nullptr);
    auto* human = static_cast<human_record*>(crew->class_record);
    EXPECT_EQ(human->leader, carrier);
    // The crewman follows the carrier and must not be marked as a leader himself.
    EXPECT_EQ(human->flags & human_flag_leader, 0u);
}

TEST_F(deck, layout_d_goes_into_the_slots_in_world_units)
{
    test_support::read_deck(carrier, layout_d);
    initialise_carrier_controller_data();     // the flight start sends each node to its slot
    const carrier_object_slot* a = carrier_contents.aircraft;
    // Slots fill in node order within each kind: nodes 0 to 3 take aircraft slots 0 to 3, and
    // nodes 4 and 5 take tractor slots 0 and 1.
    struct { const carrier_object_slot* s; int32_t object, x, y, heading; } cases[] = {
        {&a[0], 453, 60, 150, 270}, {&a[1], 453, 60, 110, 270}, {&a[2], 225, 95, -250, 270},
        {&a[3], 64, -90, -300, 45}, {&carrier_contents.tractors[0], 1376, 70, -150, 0},
        {&carrier_contents.tractors[1], 1376, -60, 300, 90}};
    for (auto& c : cases) {
        ASSERT_NE(c.s->drone, nullptr);
        EXPECT_EQ(get_drone_object_number(c.s->drone), c.object);
        // The list is in feet and the slots in units of 1/256 ft, so y 150 becomes 38400.
        EXPECT_EQ(c.s->deck_x, c.x * 256);
        EXPECT_EQ(c.s->deck_y, c.y * 256);
        // A full circle is 2^32, about 11930465 a degree. 270 degrees gives 3221225550, beyond a
        // signed 32-bit value, hence the unsigned product.
        EXPECT_EQ(c.s->drone->heading, uint32_t(c.heading) * 11930465u);
        EXPECT_EQ(c.s->drone->speed, 0);
    }
    EXPECT_EQ(a[4].drone, nullptr);
    EXPECT_EQ(carrier_contents.tractors[0].state, 7);
    EXPECT_EQ(carrier_contents.tractors[0].partner, 2);  // the 225's aircraft slot
    // The 64 depends on node 0, which sits in aircraft slot 0; partner is a slot number, not a
    // node number.
    EXPECT_EQ(a[3].partner, 0);
    for (int i = 0; i < 4; ++i) {
        // The zones must belong to the slot, not to the mission node they came from, and the
        // shared table must point at the slot's copy. Aircraft start at entry 2 of that table.
        EXPECT_EQ(a[i].small_zone.owner, &a[i]);
        EXPECT_EQ(a[i].large_zone.owner, &a[i]);
        EXPECT_EQ(a[i].zone_slot, 2 + i);
        EXPECT_EQ(carrier_contents.zones.small_zone_table[2 + i], &a[i].small_zone);
        EXPECT_EQ(a[i].small_zone.radius, 12800);
    }
    EXPECT_EQ(carrier_contents.tractors[0].small_zone.first_vertex, nullptr);
    // speed in drone units
    carrier_mission_object* n = carrier_mission_carrier_data[0].first;
    n->speed = 10;
    // Empties slot 0 so the changed node can be placed there again; 10 knots at 432 units a knot
    // is 4320.
    clear_carrier_data();
    assign_plane_to_carrier(n, 0);
    EXPECT_EQ(carrier_contents.aircraft[0].drone->speed, 4320);
}

TEST_F(deck, the_slot_tables_stop_with_their_texts)
{
    clear_carrier_data();
    carrier_contents.carrier = carrier;
    // One node fills every slot, as the tables do not reject a repeat. Its zones are initialised
    // first because placing a plane uses them.
    static carrier_mission_object node{};
    node.drone = test_support::make_drone(task, 453);
    first_time_initialise_zone(&node.small_zone);
    first_time_initialise_zone(&node.large_zone);
    for (int i = 0; i < deck_aircraft_slots; ++i)
        assign_plane_to_carrier(&node, 0);
    EXPECT_EXIT(assign_plane_to_carrier(&node, 0), testing::ExitedWithCode(255), "No room for plane on carrier!");
    for (int i = 0; i < deck_crew_slots; ++i)
        assign_bloke_to_carrier(&node, 0);
    EXPECT_EXIT(assign_bloke_to_carrier(&node, 0), testing::ExitedWithCode(255), "No room for human on carrier!");
    for (int i = 0; i < deck_tractor_slots; ++i)
        assign_towing_vehicle_to_carrier(&node, 0);
    EXPECT_EXIT(assign_towing_vehicle_to_carrier(&node, 0), testing::ExitedWithCode(255), "No room for towing vehicle on carrier!");
    // 32 aircraft and 16 crew want 48 of the 52 zone entries; four more run out
    clear_carrier_data();
    // The slots were just cleared, so the plane below finds a free slot and is stopped by the full
    // zone table alone.
    for (int i = 0; i < 52; ++i)
        assign_boundary_zone_slot(&carrier_contents.zones, &node.small_zone, nullptr);
    EXPECT_EXIT(assign_plane_to_carrier(&node, 0), testing::ExitedWithCode(255), "Run out of room for exclusion zones!");
    clear_carrier_data();
}

TEST(deck_outline, holds_41_nodes_in_ten_polygons)
{
    int32_t total = 0;
    // The sizes must add up to the point count, since the polygons lie end to end in one array;
    // index 40 is its last point.
    for (int32_t n : deck_outline_polygon_sizes)
        total += n;
    EXPECT_EQ(total, deck_outline_nodes);
    EXPECT_EQ(deck_outline_points[0][1], 75008);
    EXPECT_EQ(deck_outline_points[8][0], 31872);    // the centre polygon's first corner
    EXPECT_EQ(deck_outline_points[36][0], 26752);   // the island's
    EXPECT_EQ(deck_outline_points[40][1], -31744);
}

TEST_F(deck, the_planner_links_an_aircraft_once_and_the_old_heading_belongs_to_the_carrier)
{
    test_support::read_deck(carrier, {layout_d[0]});
    drone_record* aircraft = test_support::make_drone(task, 453);
    waypoint_record* w = test_support::add_carrier_waypoint(aircraft, waypoint_carrier_takeoff, carrier);
    // The first call appends the aircraft as node 1 and stores that number in its waypoint. The
    // second finds it already linked and returns the same number, so the list stays at two.
    EXPECT_EQ(update_aircraft_on_aircraft_carrier(aircraft, carrier->id_number), 1);
    EXPECT_EQ(w->carrier_node, 1);
    EXPECT_EQ(update_aircraft_on_aircraft_carrier(aircraft, carrier->id_number), 1);
    EXPECT_EQ(nodes().size(), 2u);
    // With the waypoint naming another carrier, the aircraft no longer belongs on this one and the
    // call returns -1.
    w->carrier_id = 999;
    EXPECT_EQ(update_aircraft_on_aircraft_carrier(aircraft, carrier->id_number), -1);
    EXPECT_EXIT(update_aircraft_on_aircraft_carrier(test_support::make_drone(task, 453), 555),
                testing::ExitedWithCode(255), "Can't find carrier for this aircraft");
    carrier_contents.carrier = carrier;
    // 0x40000000 is a quarter of the circle, 90 degrees.
    carrier_contents.old_carrier_heading = 0x40000000;
    EXPECT_EQ(get_old_carrier_heading(carrier), 0x40000000u);
    EXPECT_EXIT(get_old_carrier_heading(aircraft), testing::ExitedWithCode(255),
                "Human drone unable to find parent carrier.");
}
