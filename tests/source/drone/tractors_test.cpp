// tests/source/drone/tractors_test.cpp
#include "source/drone/tractors.h"

#include <gtest/gtest.h>

#include <cmath>

#include "source/drone/deck_planes.h"
#include "tests/support/carrier_deck_setup.h"

using namespace skarn;
using test_support::degrees;

namespace {

struct tractors : test_support::carrier_deck_fixture {
    carrier_deck_record& deck = carrier_contents;
    drone_record* put_tractor(int32_t slot, int32_t x, int32_t y, double heading, int32_t state, int32_t partner)
    {
        drone_record* d = test_support::make_drone(other_task, 34);
        carrier_object_slot& t = deck.tractors[slot];
        t.drone = d;
        t.deck_x = x;
        t.deck_y = y;
        t.state = state;
        t.partner = partner;
        d->heading = degrees(heading);
        return d;
    }
};

} // namespace

TEST_F(tractors, one_sent_to_tow_aims_50_ft_beside_its_aircraft_on_the_line_at_90_degrees)
{
    // The aircraft 30 degrees to starboard of the tractor, 80 ft away.
    const int32_t r = 80 * 256;
    put_aircraft(3, other_task, static_cast<int32_t>(r * std::sin(M_PI / 6)), static_cast<int32_t>(r * std::cos(M_PI / 6)));
    drone_record* t = put_tractor(0, 0, 0, 10, 7, 3);
    carrier->heading = degrees(45);
    initialise_towing_vehicles(&deck);
    const carrier_object_slot& a = deck.aircraft[3];
    EXPECT_NEAR(deck.tractors[0].target_x, a.deck_x - 12800, 1);
    EXPECT_NEAR(deck.tractors[0].target_y, a.deck_y, 1);
    EXPECT_EQ(t->speed, 6480);
    EXPECT_EQ(t->desired_heading, deck_bearing(0, 0, deck.tractors[0].target_x, deck.tractors[0].target_y));
    EXPECT_EQ(t->distance_to_waypoint, deck_distance(0, 0, deck.tractors[0].target_x, deck.tractors[0].target_y));
    // And to port the line at -90 degrees: the point beyond the aircraft on the starboard side.
    put_tractor(1, 0, 0, 0, 7, 4);
    put_aircraft(4, other_task, -10000, 20000);
    initialise_towing_vehicles(&deck);
    EXPECT_NEAR(deck.tractors[1].target_x, -10000 + 12800, 1);
    EXPECT_NEAR(deck.tractors[1].target_y, 20000, 1);
}

TEST_F(tractors, the_others_stand_where_the_mission_put_them_in_the_world)
{
    carrier->position.x = 0x4000000;
    carrier->position.y = 0x4000000;
    carrier->heading = degrees(90);
    drone_record* t = put_tractor(2, 5120, 25600, 30, 0, -1);
    initialise_towing_vehicles(&deck);
    EXPECT_EQ(deck.tractors[2].target_x, 5120);
    EXPECT_EQ(deck.tractors[2].target_y, 25600);
    EXPECT_EQ(t->desired_heading, t->heading);
    EXPECT_EQ(t->speed, 0);
    EXPECT_EQ(t->distance_to_waypoint, 0);
    // Turned a quarter to starboard with the ship: deck +y is world +x, deck +x world -y.
    EXPECT_NEAR(t->position.x, 0x4000000 + 25600, 20);   // the sine table's resolution
    EXPECT_NEAR(t->position.y, 0x4000000 - 5120, 20);
    EXPECT_EQ(t->position.z, deck_height - get_drone_vertical_offset(34));
    // Nothing runs their towing logic: later carrier steps leave them where they are.
    const int32_t x = t->position.x, y = t->position.y;
    update_dynamic_planes(&deck, 0, 0);
    EXPECT_EQ(t->position.x, x);
    EXPECT_EQ(t->position.y, y);
}
