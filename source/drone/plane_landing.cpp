// source/drone/plane_landing.cpp
#include "source/drone/plane_landing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/terrlos.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/drone/air_drone.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/flyto.h"
#include "source/drone/parking.h"
#include "source/drone/plane_flight.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"

namespace skarn {

// Flies computer-flown aircraft through taxi, take-off and landing, and keeps a minimum pitch for
// normal and combat flight. Each model first tests the flight mode and current waypoint and
// returns 0 to decline; otherwise it steers through plane_taxi_to or plane_fly_to, advances the
// waypoint on arrival and works the landing gear. The models hand over through the drone's
// flight_mode: landing leads to taxi, taxi to take-off and take-off to normal. The
// landing-committed flag, set by the landing model, lets the taxi model accept an aircraft still
// rolling fast. At a carrier, the hold decides when an aircraft may start its approach.
static const char plane_landing_path[] = "\\source\\drone\\plane_landing";

namespace {

// One degree as a binary angle, where 2^32 is a full turn.
constexpr int32_t deg = 11930465;
constexpr int32_t five_ft = 1280;
constexpr int32_t ten_ft = 2560;
constexpr int32_t twenty_knots = 8640;
constexpr int32_t take_off_speed = 60480;           // 140 kt
constexpr int32_t knot = 432;
// With approach_range this makes the line of get_approach_speed: 30720 + 125440 = 156160, the
// speed at three miles and beyond.
constexpr int32_t slowest_approach = 30720;         // 71.1 kt
constexpr int32_t approach_range = 125440;
constexpr int32_t three_miles = 4055040;            // statute miles, world units
constexpr int32_t carrier_touchdown_radius = 12800; // 50 ft
constexpr int32_t carrier_min_height = 0x4400;      // 68 ft
constexpr int32_t final_leg = 256000;
constexpr int32_t near_threshold = 256000;          // 1,000 ft
constexpr int32_t far_threshold = 3072000;          // 12,000 ft
constexpr int32_t check_interval = 4000;            // ms
constexpr uint32_t floor_margin = 178956976;        // 15 degrees

int32_t vertical_offset(const drone_record* drone)
{
    // Negated by standing_height, so an aircraft's resting z depends on its shape and is not
    // simply 0.
    return get_drone_vertical_offset(get_drone_object_number(drone));
}

// Ground waypoints have height 0; an aircraft on one stands at 0 less its shape's offset.
int32_t standing_height(const drone_record* drone)
{
    return -vertical_offset(drone);
}

int32_t on_ground(const waypoint_record* w)
{
    // No waypoint counts as not on the ground, so callers that need one test for null separately.
    return w && w->z == 0;
}

int32_t angle_off(uint32_t a, uint32_t b)
{
    // The unsigned difference wraps through north before it is read as signed: 350 and 10 degrees
    // give 20, not 340.
    return std::abs(static_cast<int32_t>(a - b));
}

int32_t heading_error(const drone_record* drone, const int32_t point[3])
{
    uint32_t to = bearing(drone->position.x, drone->position.y, point[0], point[1]);
    return std::abs(static_cast<int32_t>(to - drone->heading));
}

// The first "Approach" waypoint of the route, for a runway go-around.
void go_around(drone_record* drone)
{
    waypoint_record* w = drone->current_waypoint;
    if (w->type == waypoint_carrier_landing) {
        return_to_carrier_pre_approach(drone);
        return;
    }
    // The search starts at the head of the route, so an approach already passed is found again.
    // With none on the route the current waypoint stays as it is.
    waypoint_record* approach = get_next_waypoint_of_type(drone->first_waypoint, waypoint_approach);
    if (approach)
        drone->current_waypoint = approach;
}

} // namespace

// ---- Ground avoidance -------------------------------------------------------------------------

void air_drone_ground_avoidance(drone_record* drone)
{
    // 1.
    int32_t mode = drone->flight_mode;
    // An aircraft bound for a ground waypoint must be free to descend to it, so its floor is
    // lifted. With no waypoint at all the floor is still computed.
    if ((mode != flight_mode_combat && mode != flight_mode_normal) || on_ground(drone->current_waypoint)) {
        drone->pitch_floor = no_pitch_floor;
        return;
    }
    // 2.
    drone->ground_check_timer -= static_cast<int32_t>(frame_time * 1000);
    if (drone->ground_check_timer > 0)
        return;
    // 3.
    double v = drone->speed / 256.0;
    // The look-ahead grows with the square of the speed and is shorter in combat. At 500 ft/s it
    // is 1,250,000 units (4,883 ft) in normal flight and 500,000 units (1,953 ft) in combat.
    double length = v * v / (mode == flight_mode_combat ? 5.0 : 2.0) * 10.0;
    // 4. Bisection on the pitch of a clear look-ahead.
    binary_angle heading = 0, pitch = 0, roll = 0;
    get_heading_pitch_roll(drone->position.matrix, &heading, &pitch, &roll);
    const int32_t from[3] = {drone->position.x, drone->position.y, drone->position.z};
    // Seven terrain tests narrow the 140-degree span to about 1.1 degrees, taking every pitch
    // above a clear one as clear too. If all are clear the middle ends near -69.5 degrees, and the
    // 15-degree margin makes the floor about -54.5.
    double lower = -70, upper = 70;
    while (upper - lower > 2) {
        double middle = (upper + lower) / 2;
        double p = middle * 3.14159265358979323846 / 180;
        // The divisor is 2^31 / pi, which turns a binary angle into radians. Heading 0 points
        // along +y, so x takes the sine and y the cosine.
        double h = static_cast<int32_t>(heading) / 683565275.5763866;
        double ends[3] = {from[0] + length * std::cos(p) * std::sin(h), from[1] + length * std::cos(p) * std::cos(h),
                          from[2] + length * std::sin(p)};
        // A long look-ahead near the map's edge can leave the 32-bit range, and converting such a
        // double is undefined, so each end is clamped first.
        int32_t to[3];
        for (int32_t i = 0; i < 3; ++i)
            to[i] = static_cast<int32_t>(std::clamp(ends[i], -2147483647.0, 2147483647.0));
        int32_t last_clear[3];
        if (terrain_los_clear_position(from, to, last_clear, 3))
            upper = middle;
        else
            lower = middle;
    }
    // 5.
    drone->pitch_floor = static_cast<uint32_t>(static_cast<int64_t>((upper + lower) / 2 * angle_per_degree)) + floor_margin;
    drone->ground_check_timer = check_interval;
}

// ---- Taxi and take-off ------------------------------------------------------------------------

int32_t air_drone_taxiing_model(drone_record* drone)
{
    int32_t mode = drone->flight_mode;
    waypoint_record* w = drone->current_waypoint;
    if (mode != flight_mode_none && mode != flight_mode_landing && mode != flight_mode_taxi)
        return 0;
    if (!on_ground(w))
        return 0;
    int32_t standing = standing_height(drone);
    // More than 5 ft from the standing height is still flying. Within it the aircraft is set
    // exactly on the ground, even if the speed test below then declines it.
    if (std::abs(static_cast<int64_t>(drone->position.z) - standing) > five_ft)
        return 0;
    drone->position.z = standing;
    // An aircraft rolling out after landing may be well above 20 knots and is still taken here;
    // any other that fast is declined.
    int32_t committed = (drone->flags & drone_flag_landing_committed) != 0;
    if (drone->speed > twenty_knots && !committed)
        return 0;
    const int32_t* row = get_air_drone_characteristics(drone);
    drone->flight_mode = flight_mode_taxi;
    int32_t point[3];
    get_aim_point(drone, 1, point);
    int32_t braking = committed && drone->speed > twenty_knots;
    // The roll-out above 20 knots gets twice the acceleration limit of ordinary taxiing.
    int32_t a = row[characteristic_acceleration] / (braking ? 4 : 8);
    // The dead flag is read after the move, so an aircraft lost during it does not advance its
    // waypoint.
    if (plane_taxi_to(drone, point, a, row[characteristic_max_speed]) && !drone->dead)
        inc_planes_waypoint(drone);
    if (!drone->dead)
        operate_drone_landing_gear(drone);
    return 1;
}

int32_t air_drone_takeoff_model(drone_record* drone)
{
    int32_t mode = drone->flight_mode;
    waypoint_record* w = drone->current_waypoint;
    if ((mode != flight_mode_taxi && mode != flight_mode_takeoff) || !w)
        return 0;
    const waypoint_record* before = w->previous;
    // A take-off leg must start from a ground waypoint, a carrier take-off or the start of the
    // route. Any other leg is ordinary flight.
    if (before && !on_ground(before) && before->type != waypoint_carrier_takeoff)
        return 0;
    drone->flags &= ~drone_flag_approach;
    drone->flight_mode = flight_mode_takeoff;
    const int32_t* row = get_air_drone_characteristics(drone);
    int32_t point[3];
    get_aim_point(drone, 1, point);
    int32_t arrived;
    // At 140 knots, or once off its standing height, the aircraft is flown instead of rolled. The
    // arrival radius is its speed, which in these units is one second of travel.
    if (drone->speed >= take_off_speed || drone->position.z != standing_height(drone)) {
        arrived = plane_fly_to(drone, point, row[characteristic_pitch_rate], row[characteristic_turn_rate],
                               row[characteristic_bank], row[characteristic_acceleration] / 4, take_off_speed,
                               row[characteristic_max_speed], drone->speed);
        // Mode normal makes this model decline from the next sub-step on, so the flown branch runs
        // once per take-off.
        drone->flight_mode = flight_mode_normal;
    } else {
        // While more than 2 degrees off the line to a ground waypoint it uses an eighth of its
        // acceleration, so it turns before it gathers speed. Once lined up it gets a quarter.
        int32_t slow = heading_error(drone, point) > 2 * deg && on_ground(w);
        arrived = plane_taxi_to(drone, point, row[characteristic_acceleration] / (slow ? 8 : 4),
                                row[characteristic_max_speed]);
    }
    if (arrived && !drone->dead)
        inc_planes_waypoint(drone);
    if (!drone->dead)
        operate_drone_landing_gear(drone);
    return 1;
}

// ---- Landing ----------------------------------------------------------------------------------

int32_t get_approach_speed(int64_t distance)
{
    if (distance >= three_miles)
        return 156160;
    // Half way in, at 2,027,520 units, this gives 30720 + 62720 = 93440, about 216 knots. The
    // product passes 32 bits, hence the 64-bit arithmetic, and a negative distance counts as 0.
    return static_cast<int32_t>(slowest_approach + static_cast<int64_t>(approach_range) * std::max<int64_t>(distance, 0) /
                                                       three_miles);
}

int32_t on_course_for_landing(const drone_record* drone)
{
    const waypoint_record* w = drone->current_waypoint;
    if (!w)
        return 1;
    int32_t d = distance_2d(drone->position.x, drone->position.y, w->x, w->y);
    // Closer than 1,000 ft, beyond 12,000 ft or with no following waypoint to give the runway's
    // direction, the line is not judged and the approach goes on.
    if (d < near_threshold || d > far_threshold || !w->next)
        return 1;
    // The direction of travel is judged rather than the nose; the heading stands in only when
    // there is no horizontal velocity.
    uint32_t travel = drone->velocity[0] == 0 && drone->velocity[1] == 0
                          ? drone->heading
                          : iarctan360f(drone->velocity[0], drone->velocity[1]);
    uint32_t runway = bearing(w->x, w->y, w->next->x, w->next->y);
    return angle_off(travel, runway) <= 10 * deg;
}

int32_t air_drone_landing_model(drone_record* drone)
{
    // 1.
    int32_t mode = drone->flight_mode;
    waypoint_record* w = drone->current_waypoint;
    if ((mode != flight_mode_landing && mode != flight_mode_normal) || !w)
        return 0;
    int32_t carrier_landing = w->type == waypoint_carrier_landing;
    if (!on_ground(w) && !carrier_landing)
        return 0;
    // air_drone_taxiing_model reads this flag to accept the aircraft above 20 knots after
    // touchdown.
    drone->flags |= drone_flag_landing_committed;
    const drone_record* carrier = carrier_landing ? w->carrier : nullptr;
    // 2. Too far off the deck's line.
    if (carrier && static_cast<int64_t>(angle_off(drone->heading, carrier->heading + 8 * deg)) >= 30LL * deg) {
        return_to_carrier_pre_approach(drone);
        return 0;
    }
    // 3. Go-around.
    if (static_cast<int64_t>(drone->position.z) > static_cast<int64_t>(standing_height(drone)) + ten_ft &&
        !on_course_for_landing(drone)) {
        // Only an aircraft more than 10 ft above its standing height is sent round; a lower one
        // finishes its landing whatever its line.
        go_around(drone);
        return 0;
    }
    // 4. Aim point.
    int32_t point[3];
    if (carrier) {
        // The aircraft is lifted straight to this height if it has sunk below it, so it cannot
        // drop under the deck on the way in.
        int32_t lowest = carrier_min_height - vertical_offset(drone);
        if (drone->position.z < lowest)
            drone->position.z = lowest;
        get_carrier_touchdown_point(carrier, point);
    } else {
        get_aim_point(drone, 1, point);
    }
    // 5. Approach speed.
    int64_t v = get_approach_speed(distance_2d(drone->position.x, drone->position.y, w->x, w->y));
    if (carrier) {
        // The speed stays 10 knots above the carrier's, then loses the carrier's speed in
        // proportion to progress along the final leg. Behind a 30-knot carrier (12960), 30720 at
        // the threshold becomes 17760, about 41 knots.
        v = std::max<int64_t>(v, static_cast<int64_t>(carrier->speed) + 10 * knot);
        v -= static_cast<int64_t>(carrier->speed) * carrier_landing_progress(drone) / final_leg;
    }
    // 6.
    const int32_t* row = get_air_drone_characteristics(drone);
    drone->flight_mode = flight_mode_landing;
    // The approach speed acts only by lowering the minimum speed. Far out, where it exceeds the
    // type's own minimum, that minimum stands.
    int32_t min_speed = static_cast<int32_t>(std::min<int64_t>(v, row[characteristic_min_speed]));
    int32_t radius = carrier ? carrier_touchdown_radius : drone->speed;
    if (plane_fly_to(drone, point, row[characteristic_pitch_rate], row[characteristic_turn_rate],
                     row[characteristic_bank], row[characteristic_acceleration], min_speed,
                     row[characteristic_max_speed], radius) &&
        !drone->dead)
        inc_planes_waypoint(drone);
    if (!drone->dead)
        operate_drone_landing_gear(drone);
    return 1;
}

// ---- The carrier's pre-approach hold ----------------------------------------------------------

int32_t may_leave_carrier_hold(int64_t aircraft_distance, int32_t aircraft_speed, int64_t carrier_distance,
                               int32_t carrier_speed)
{
    // A carrier at rest never turns; an aircraft no faster than the carrier never catches it up.
    if (carrier_speed <= 0)
        return 1;
    if (aircraft_speed <= carrier_speed)
        return 0;
    // World units are 1/256 ft and speeds 1/256 ft/s, so the quotients are seconds: until the
    // carrier reaches its waypoint, and until the aircraft closes on the approach waypoint.
    double t_c = static_cast<double>(carrier_distance) / carrier_speed;
    double t_1 = static_cast<double>(aircraft_distance) / (static_cast<double>(aircraft_speed) - carrier_speed);
    // The slowest speed of the approach, at least 10 knots above the carrier's, so the division by
    // v - carrier_speed below cannot be by zero.
    int64_t v = std::max<int64_t>(static_cast<int64_t>(carrier_speed) + 10 * knot, slowest_approach);
    // Inverts get_approach_speed to find how far out the approach slows to v. A 70-knot carrier
    // (30240) gives v = 34560 and d0 of about 124,134 units, 485 ft.
    double d0 = v == slowest_approach ? 0.0 : static_cast<double>(v - slowest_approach) * three_miles / approach_range;
    int64_t a = static_cast<int64_t>(static_cast<double>(v - carrier_speed) / knot * 0.5924170616);
    int64_t b = static_cast<int64_t>((static_cast<double>(aircraft_speed) - carrier_speed) / knot * 0.5924170616);
    // Closing time, final stretch, slowing down and a spare minute must together end before the
    // carrier reaches its waypoint.
    return t_1 + d0 / static_cast<double>(v - carrier_speed) + static_cast<double>(std::llabs(b - a)) / 2 + 60 < t_c;
}

int32_t carrier_pre_approach_hold(drone_record* drone)
{
    waypoint_record* w = drone->current_waypoint;
    // 1. Refused: it orbits the waypoint.
    if (!request_carrier_landing_permission(drone))
        return 0;
    // 2-5.
    if (!w->next || !w->next->next) {
        debug_log_fatal_long("%s", plane_landing_path, __LINE__, "Fault in aircraft carrier landing setup.");
        return 0;
    }
    const drone_record* carrier = w->carrier;
    int64_t carrier_distance = 0;
    int32_t carrier_speed = 0;
    // A carrier with no waypoint keeps speed 0 here, which may_leave_carrier_hold treats as one
    // that never turns.
    if (carrier && carrier->current_waypoint) {
        carrier_distance = distance_2d(carrier->position.x, carrier->position.y, carrier->current_waypoint->x,
                                       carrier->current_waypoint->y);
        carrier_speed = carrier->speed;
    }
    // Measured to the approach waypoint that follows the hold, not to the hold itself.
    int64_t own = distance_2d(drone->position.x, drone->position.y, w->next->x, w->next->y);
    if (!may_leave_carrier_hold(own, drone->speed, carrier_distance, carrier_speed))
        return 0;
    inc_planes_waypoint(drone);
    return 1;
}

} // namespace skarn
