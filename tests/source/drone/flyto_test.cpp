// tests/source/drone/flyto_test.cpp
#include "source/drone/flyto.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/trig.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/drone/air_drone.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;

namespace {

constexpr int32_t sea = 100 << 20;
// One step is a twentieth of a second, written as a fraction in which 0x7FFFFFFF stands for a
// whole second.
constexpr int32_t twentieth = 0x7FFFFFFF / 20;
// A full circle is 2^32, so a degree is 4294967296 / 360, rounded up to 11930465, and headings
// wrap round by unsigned overflow.
constexpr int32_t deg = 11930465;
constexpr int32_t fighter = 225, helicopter = 64, ship = 130;
// The chimney of the island's flat land (sea level).
constexpr int32_t chimney_x = (31 << 22) + 60 * 256, chimney_y = (31 << 22) + 8210 * 256;

// Scales an amount per second to one step. The product needs 64 bits, as 100000 * twentieth is
// already far past 32. The shift drops the fraction, so 8640 a second gives 431 and not 432; some
// of the checks below allow a difference of 1 for such rounding.
int32_t per_step(int64_t v)
{
    return static_cast<int32_t>((v * twentieth) >> 31);
}

// Reads an unsigned angle as a signed one, so that 350 degrees becomes -10 and a turn or a climb
// can be compared with 0.
int32_t angle(uint32_t a)
{
    return static_cast<int32_t>(a);
}

// Loads the island and fixes the length of a step, so that the result of a single drone_fly_to
// call can be worked out by hand. drone() builds an aircraft with its route and places it in the
// world; fly() then moves it by one step under the limits of its own table row.
struct flyto : testing::Test {
    visual_initialisation_record record{};

    void SetUp() override
    {
        test_support::load_island(&record);
        initialise_drone_headers();
        delta_time = twentieth;
    }

    drone_record* drone(int32_t shape, int32_t x, int32_t y, int32_t z, std::initializer_list<test_support::route_point> route)
    {
        drone_record* d = make_drone(make_task(1, 1), shape, x, y, z);
        add_route(d, route);
        // The drone heads for the second waypoint, the first being its starting point. A route of
        // one point uses that point, and an empty route leaves the current waypoint null.
        d->current_waypoint = d->first_waypoint ? d->first_waypoint->next ? d->first_waypoint->next : d->first_waypoint
                                                : nullptr;
        place_mobile_object(&d->object);
        return d;
    }

    int32_t fly(drone_record* d, const int32_t point[3], int32_t radius = 0)
    {
        // The table's columns are not in the order of the arguments: the pitch rate is column 2,
        // the turn limit column 0, the acceleration column 3, and the minimum speed (column 5) is
        // passed before the maximum (column 4).
        const int32_t* row = get_air_drone_characteristics(d);
        return drone_fly_to(d, point, row[2], row[0], row[1], row[3], row[5], row[4], radius);
    }
};

TEST_F(flyto, the_tables_hold_the_stored_values)
{
    // Angles use the full-circle scale, so 214748365 is 18 degrees. Speeds count 432 to the knot,
    // so 345600 is 800 knots and -21600 is -50. The pointer comparisons further down tie each kind
    // of shape to its row.
    EXPECT_EQ(air_drone_characteristics[4][0], 214748365);
    EXPECT_EQ(air_drone_characteristics[4][4], 345600);
    EXPECT_EQ(air_drone_characteristics[5][5], -21600);
    EXPECT_EQ(air_drone_characteristics[0][8], 357913941);
    EXPECT_EQ(get_air_drone_characteristics(drone(fighter, sea, sea, 0, {})), air_drone_characteristics[4]);
    EXPECT_EQ(get_air_drone_characteristics(drone(helicopter, sea, sea, 0, {})), air_drone_characteristics[5]);
    EXPECT_EQ(get_air_drone_characteristics(drone(ship, sea, sea, 0, {})), air_drone_characteristics[6]);
}

TEST_F(flyto, a_drone_over_its_aim_point_keeps_its_heading_and_levels_its_wings)
{
    for (int32_t shape : {fighter, helicopter}) {
        int32_t z = 256000;
        drone_record* d = drone(shape, sea, sea, z, {{1, sea, sea, z, 100000}, {1, sea, sea, z, 100000}});
        // With the aim point at the drone's own position there is no bearing to steer by. A
        // heading of about 25.6 degrees, unlike 0, would show a turn towards a bearing computed
        // from a zero offset.
        d->heading = 0x12345678;
        d->roll = 20 * deg;
        d->speed = 100000;
        int32_t point[3] = {sea, sea, z};
        fly(d, point);
        EXPECT_EQ(d->heading, 0x12345678u) << shape;
        EXPECT_EQ(d->roll, 0u) << shape;
    }
}

TEST_F(flyto, a_ship_on_the_ocean_turns_by_its_heading_error_per_second_within_its_limit_and_never_banks)
{
    struct {
        int32_t error, limit, turned;
    } cases[] = {
        {deg / 2, deg, per_step(deg / 2)},
        {-deg / 2, deg, -per_step(deg / 2)},
        {30 * deg, deg, per_step(deg)},
        {-30 * deg, 4 * deg, -per_step(4 * deg)},
    };
    for (const auto& c : cases) {
        drone_record* d = drone(ship, sea, sea, 0, {{1, sea, sea, 0, 4320}, {1, sea, sea + 4000000, 0, 4320}});
        d->speed = 4320;
        // The aim point is due north, so a heading of minus the error leaves exactly that error to
        // turn through. Half a degree of error turns at half a degree a second, 0.025 degrees in
        // this step. An error of 30 degrees is cut to the limit: at 1 degree a second the ship
        // turns 0.05.
        d->heading = static_cast<uint32_t>(-c.error);
        int32_t point[3] = {sea, sea + 4000000, 0};
        drone_fly_to(d, point, 0, c.limit, 2 * deg, 8, 0, 8640, 0);
        EXPECT_NEAR(angle(d->heading) + c.error, c.turned, 1) << c.error;
        EXPECT_EQ(d->roll, 0u);
        EXPECT_EQ(d->pitch, 0u);
    }
}

TEST_F(flyto, a_helicopter_leaving_the_ground_climbs_vertically_then_flies_on)
{
    int32_t x = sea, y = sea, top = 300 * 256;
    drone_record* d = drone(helicopter, x, y, 0, {{1, x, y, 0, 0}, {2, x + 400000, y, top, 21600}});
    // Already facing east, towards the aim point, so no turn gets mixed into the climb.
    d->heading = 0x40000000;
    int32_t point[3] = {x + 400000, y, top};
    int32_t climbed_steps = 0;
    int32_t body = d->body_pitch;
    for (int32_t step = 0; step < 20 * 60; step++) {
        int32_t z = d->position.z, px = d->position.x;
        fly(d, point);
        int32_t rise = d->position.z - z;
        EXPECT_LE(rise, per_step(3840) + 1) << step;
        EXPECT_LE(std::abs(d->body_pitch - body), per_step(2 * deg) + 1) << step;
        body = d->body_pitch;
        // Until the last foot (256 units) of the climb, x must not change at all. At 3840 a second
        // a step rises about 192, and 76800 / 192 gives the 400 steps expected below. The
        // remaining 800 steps, 40 seconds, are for flying on.
        if (top - d->position.z >= 256) {
            EXPECT_EQ(d->position.x, px) << "hovers while climbing, step " << step;
            EXPECT_EQ(d->pitch, 0u);
            climbed_steps++;
        }
    }
    // 300 ft at 15 ft/s.
    EXPECT_NEAR(climbed_steps, 20 * 20, 2);
    EXPECT_GT(d->position.x, x + 100000);
    EXPECT_GT(d->speed, 0);
}

TEST_F(flyto, near_a_carrier_landing_waypoint_a_helicopter_descends_to_the_glide_path)
{
    struct {
        int32_t range, height;
        bool descends;
    } cases[] = {
        {300000, 100000, false},                 // beyond 1,000 ft: level
        {200000, 100000, true},                  // allowed 200000 / 3 - 12800 = 53866 -> 51200
        {200000, 40000, false},
        {60000, 10000, true},                    // allowed 7200
        {60000, 7000, false},
    };
    for (const auto& c : cases) {
        drone_record* d = drone(helicopter, sea, sea, c.height,
                                {{1, sea, sea, 50000, 8640}, {waypoint_carrier_landing, sea + c.range, sea, 256, 8640}});
        d->speed = 8640;
        d->heading = 0x40000000;
        // The aim point is at 256, far below the drone in each case, so a level result shows that
        // the descent follows the glide path and not the aim point. A drone already under the path
        // is not pushed up either: its vertical velocity stays 0.
        int32_t point[3] = {sea + c.range, sea, 256};
        fly(d, point);
        EXPECT_EQ(d->velocity[2] < 0, c.descends) << c.range << " " << c.height;
        if (!c.descends) {
            EXPECT_EQ(d->velocity[2], 0);
        }
    }
}

TEST_F(flyto, the_required_speed_follows_the_wingman_the_player_and_the_waypoint)
{
    drone_record* d = drone(fighter, sea, sea, 256000, {{1, sea, sea, 256000, 100000}, {1, sea + 1000000, sea, 256000, 100000}});
    d->flags |= drone_flag_keep_formation;
    model_airspeed = 300;
    // The player flies at 300 knots. The first range is just past 15,840 ft and asks for 800
    // knots; the second is close enough for the bare 300. Between them the distance adds speed:
    // for 1000000, 1256000 / 256 is 4906 and 4906 / 70 is 70, so 370 knots. Both divisions drop
    // their remainders, and the expected values must do the same.
    struct {
        int32_t range, speed;
    } cases[] = {
        {4055041 + 512, 345600},
        {200000, 300 * 432},
        {1000000, static_cast<int32_t>((300 + (1256000 / 256) / 70) * 432)},
        {3000000, static_cast<int32_t>((300 + (3256000 / 256) / 70) * 432)},
    };
    for (const auto& c : cases) {
        int32_t point[3] = {sea + c.range, sea, 256000};
        EXPECT_EQ(get_drone_required_speed(d, point, 0, c.range), c.speed) << c.range;
    }
    d->flags &= ~drone_flag_keep_formation;
    int32_t point[3] = {sea + 1000000, sea, 256000};
    EXPECT_EQ(get_drone_required_speed(d, point, 0, 1000000), 100000);
    // Without the formation flag the waypoint's speed applies, and with no waypoint the answer is
    // 0.
    d->current_waypoint = nullptr;
    EXPECT_EQ(get_drone_required_speed(d, point, 0, 1000000), 0);
}

TEST_F(flyto, a_wingman_near_its_slot_flies_the_leaders_speed_plus_a_limited_closure)
{
    task_record* task = make_task(1, 1);
    drone_record* leader = make_drone(task, fighter, sea, sea, 256000);
    leader->speed = 100000;
    leader->heading = 0;        // north; the close-combat slot of wingman 2 is the leader itself
    set_orientation(leader);
    struct {
        int32_t east, north;    // the wingman from the leader
        int32_t speed;
    } cases[] = {
        {0, -256000, 100000 + 25600},       // 1,000 ft behind: a tenth of it each second
        {0, -2560000, 100000 + 76800},      // 10,000 ft behind: at most 300 ft/s more
        {0, 256000, 100000 - 25600},        // overshot: slower
        {0, 1024000, 100000 - 38400},       // at most 150 ft/s slower
        {768000, 0, 100000},                // abeam: the leader's speed
        {0, -4100000, 345600},              // beyond 15,840 ft: 800 kt
    };
    for (const auto& c : cases) {
        drone_record* wing = make_drone(task, fighter, sea + c.east, sea + c.north, 256000);
        wing->flags |= drone_flag_keep_formation;
        wing->number_in_task = 1;
        int32_t slot[3];
        ASSERT_EQ(get_wingman_station(wing, slot), wingman_station_slot);
        // The range passed is 0, so the closure has to come from the positions of the wingman and
        // its slot. The fourth case shows the cap: 1024000 past the slot, a tenth would be 102400,
        // but only 38400 is taken off.
        EXPECT_NEAR(get_drone_required_speed(wing, slot, 0, 0), c.speed, 1) << c.east << " " << c.north;
    }
}

TEST_F(flyto, a_fixed_wing_drone_of_the_players_task_arrives_with_the_player)
{
    drone_record* player = drone(fighter, sea, sea, 256000, {{1, sea, sea, 256000, 100000}, {1, sea + 2000000, sea, 256000, 100000}});
    user_drone = player;
    viewpoint vp{sea, sea, 256000, {}};
    model_vp = &vp;
    cockpit_display_values.airspeed = 400;
    struct {
        int32_t own_distance, player_distance, expected;
    } cases[] = {
        {2000000, 2000000, 0},          // filled below
        {1000000, 2000000, 0},
        {100000, 2000000, 86400},
        {2600000, 100000, 345600},
    };
    for (auto& c : cases) {
        player->current_waypoint->x = sea + c.player_distance;
        drone_record* d = make_drone(player->task, fighter, sea, sea + 1000, 256000);
        add_route(d, {{1, sea, sea, 256000, 100000}, {1, sea + c.own_distance, sea + 1000, 256000, 100000}});
        d->current_waypoint = d->first_waypoint->next;
        d->flight_mode = 1;
        d->speed = 100000;
        // The player's time to its waypoint: feet over feet per second, 1.688 being one knot, and
        // at least 1 second. For 2000000 that is 7812 / 675.2, or 11.57, cut to 11 by the cast
        // below, so 2000000 / 11 gives 181818. In the last case the time is raised to 1, and
        // 2600000 a second is clamped to 345600.
        double t = std::max((c.player_distance / 256) / (400 * 1.688), 1.0);
        int64_t expected = c.own_distance / static_cast<int64_t>(t);
        if (!c.expected)
            c.expected = static_cast<int32_t>(std::clamp<int64_t>(expected, 86400, 345600));
        int32_t point[3] = {d->current_waypoint->x, d->current_waypoint->y, 256000};
        EXPECT_EQ(get_drone_required_speed(d, point, 0, c.own_distance), c.expected) << c.own_distance;
        // The two waypoints more than 2 miles apart: the waypoint speed.
        d->current_waypoint->y = sea + 2800000;
        EXPECT_EQ(get_drone_required_speed(d, point, 0, c.own_distance), 100000);
    }
    // vp is a local variable, so the global pointer must not outlive this test.
    model_vp = nullptr;
    user_drone = nullptr;
}

TEST_F(flyto, speed_changes_by_the_acceleration_with_the_attack_flag_and_by_six_tenths_without)
{
    for (bool attack : {true, false}) {
        drone_record* d = drone(fighter, sea, sea, 256000, {{1, sea, sea, 256000, 300000}, {1, sea, sea + 8000000, 256000, 300000}});
        d->speed = 100000;
        if (attack)
            d->flags |= drone_flag_attacking;
        int32_t point[3] = {sea, sea + 8000000, 256000};
        fly(d, point);
        // The flag makes the difference between 8640 and 5184 a second, which is 431 or 259 in one
        // step.
        int32_t a = attack ? 8640 : static_cast<int32_t>(8640 * 0.6);
        EXPECT_EQ(d->speed - 100000, per_step(a)) << attack;
    }
}

TEST_F(flyto, an_airborne_drone_slowing_below_its_minimum_towards_a_raised_waypoint_is_held_at_it)
{
    drone_record* d = drone(fighter, sea, sea, 256000, {{1, sea, sea, 256000, 1000}, {1, sea, sea + 8000000, 256000, 1000}});
    // Only 100 above the minimum: an ordinary step takes off 259, so the very first one would
    // already pass below 56160 on the way to the waypoint's 1000.
    d->speed = 56160 + 100;
    int32_t point[3] = {sea, sea + 8000000, 256000};
    for (int32_t i = 0; i < 5; i++)
        fly(d, point);
    EXPECT_EQ(d->speed, 56160);
    // On the ground the speed is held to half the maximum instead.
    drone_record* s = drone(ship, sea, sea, 0, {{1, sea, sea, 0, 8640}, {1, sea, sea + 8000000, 0, 8640}});
    // An acceleration of 8 a second could hardly change 8000 in five steps, so the drop to 4320
    // comes from the limit and not from braking. The waypoint itself asks for the full 8640.
    s->speed = 8000;
    for (int32_t i = 0; i < 5; i++)
        drone_fly_to(s, point, 0, deg, 2 * deg, 8, 0, 8640, 0);
    EXPECT_EQ(s->speed, 4320);
}

TEST_F(flyto, a_drone_leaving_the_map_is_killed_and_the_call_returns_0)
{
    // The next position off the map: killed on the step it would leave.
    int32_t edge = 0x0FFFFFFF - 3000;
    drone_record* d = drone(fighter, edge, sea, 256000, {{1, edge, sea, 256000, 100000}, {1, 0x0FFFFFFF + 1000000, sea, 256000, 100000}});
    d->heading = 0x40000000;
    d->speed = 100000;
    int32_t point[3] = {0x0FFFFFFF + 1000000, sea, 256000};
    int32_t steps = 0;
    int32_t result = 1;
    while (!d->dead && steps < 10) {
        result = fly(d, point);
        steps++;
    }
    EXPECT_TRUE(d->dead);
    EXPECT_EQ(result, 0);
    // A step covers about 5000 units and the edge is 3000 away, so the division gives 0 and the
    // drone dies on its first step.
    EXPECT_EQ(steps, 1 + (3000 / per_step(100000)));
    EXPECT_LE(d->position.x, 0x0FFFFFFF);
    // Low over sea level the look-ahead point 4 s ahead is tested: off the map kills at once.
    drone_record* low = drone(fighter, edge - 200000, sea, 2560, {{1, edge, sea, 2560, 100000}, {1, edge + 100, sea, 2560, 100000}});
    low->heading = 0x40000000;
    low->speed = 100000;
    int32_t x = low->position.x;
    // The look-ahead applies only below the tallest object, so the case means nothing unless 2560
    // is under it. The edge is 203000 away, more than one step but well within the 400000 flown in
    // 4 seconds, and x must stay where it was.
    ASSERT_LT(2560, tallest_object);
    EXPECT_EQ(fly(low, point), 0);
    EXPECT_TRUE(low->dead);
    EXPECT_EQ(low->position.x, x);
}

TEST_F(flyto, pitch_follows_the_climb_within_its_rate_and_a_rate_of_0_keeps_it_level)
{
    for (int32_t rate : {0, 10 * deg}) {
        // The climb is 440000 over a run of 400000, about 48 degrees, so the rate and not the
        // slope decides the pitch: 10 degrees a second gives half a degree in this step. With a
        // rate of 0 the steep aim point must change neither the pitch nor the manoeuvre flag.
        drone_record* d = drone(fighter, sea, sea, 2560000, {{1, sea, sea, 256000, 100000}, {1, sea, sea + 400000, 3000000, 100000}});
        d->speed = 100000;
        int32_t point[3] = {sea, sea + 400000, 3000000};
        uint32_t before = d->pitch;
        drone_fly_to(d, point, rate, 18 * deg, 30 * deg, 8640, 56160, 345600, 0);
        if (rate == 0)
            EXPECT_EQ(d->pitch, 0u);
        else
            EXPECT_EQ(angle(d->pitch - before), per_step(rate));
        EXPECT_EQ(d->flags & drone_flag_hard_manoeuvre, rate ? drone_flag_hard_manoeuvre : 0u);
    }
}

TEST_F(flyto, low_over_sea_level_the_look_ahead_climbs_over_the_chimney)
{
    object_3d_header* h = find_3d_object_header(chimney_shape_index);
    ASSERT_TRUE(h);
    int32_t height = header_word(h, header_height);
    ASSERT_GT(height, 2560);
    ASSERT_EQ(get_terrain_elevation(chimney_x, chimney_y - 200000), 0);
    // At half the chimney's height the drone would fly into it. It starts 150000 short, 2.5
    // seconds at this speed and so inside the 4 second look-ahead. The aim point has the same z,
    // which leaves the chimney as the only reason to climb.
    int32_t z = height / 2;
    int32_t y = chimney_y - 150000;
    drone_record* d = drone(fighter, chimney_x, y, z, {{1, chimney_x, y, z, 60000}, {1, chimney_x, y + 4000000, z, 60000}});
    d->speed = 60000;
    int32_t point[3] = {chimney_x, y + 4000000, z};
    fly(d, point);
    EXPECT_GT(angle(d->pitch), 0) << "climbs for the chimney ahead";
    // Away from the chimney the same flight stays level with its aim point.
    drone_record* clear = drone(fighter, chimney_x - 2000000, y, z, {{1, chimney_x - 2000000, y, z, 60000}, {1, chimney_x - 2000000, y + 4000000, z, 60000}});
    clear->speed = 60000;
    int32_t away[3] = {chimney_x - 2000000, y + 4000000, z};
    // The control flight: same height, speed and direction, 2000000 further west.
    fly(clear, away);
    EXPECT_EQ(clear->pitch, 0u);
}

} // namespace
