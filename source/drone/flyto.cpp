// source/drone/flyto.cpp
#include "source/drone/flyto.h"

#include <algorithm>
#include <cstdlib>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/gameloop.h"
#include "source/drone/air_drone.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/notify.h"
#include "source/drone/shipair.h"
#include "source/drone/waypoint.h"
#include "source/models/model.h"

namespace skarn {

namespace {

// Steers a computer-flown aircraft towards a point, one sub-step per call of drone_fly_to. That
// function settles heading and roll, then pitch, then speed, turns them into a displacement stored
// in velocity, and moves the object. The order matters: the climb found in the pitch step feeds
// get_drone_required_speed, and the speed change feeds the helicopter's body pitch. Helicopters
// get a further pass in bound_helicopter_move, which replaces parts of the displacement near
// take-off and landing. An aircraft whose path leaves the map is killed and the call ends there.
constexpr int32_t deg2 = 23860929;
// Lengths are in 1/256 ft, so 1280 is 5 ft, and speeds are in the same unit per second. Angles
// spread a full circle over 32 bits, which makes 23860929 two degrees.
constexpr int32_t five_ft = 1280;
constexpr int32_t max_height = 12800000;         // 50,000 ft
constexpr int32_t slow_fixed_wing = 51200;        // 118.5 kt
constexpr int32_t knot = 432;
constexpr int32_t map_limit = 0x0FFFFFFF;
constexpr int32_t notice_landed = 3;
constexpr int32_t notice_takeoff = 4;
constexpr int32_t slot_closure_faster = 76800;    // 300 ft/s
constexpr int32_t slot_closure_slower = 38400;    // 150 ft/s

int64_t clamp64(int64_t v, int64_t lo, int64_t hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

// Scales a per-second amount to this sub-step, with delta_time as a fraction of a second over
// 2^31. The shift rounds down, so a small positive amount can become 0 while a small negative one
// becomes -1.
int32_t times_delta(int64_t value)
{
    return static_cast<int32_t>((value * delta_time) >> 31);
}

int32_t sine_of(int64_t length, uint32_t angle)
{
    return static_cast<int32_t>((length * table_sine(angle)) >> 31);
}

int32_t cosine_of(int64_t length, uint32_t angle)
{
    return static_cast<int32_t>((length * table_cosine(angle)) >> 31);
}

int32_t off_map(int64_t v)
{
    return v < 0 || v > map_limit;
}

int32_t to_point(int32_t to, int32_t from)
{
    return add_wrapping(to, -from);
}

int32_t is_helicopter(const drone_record* drone)
{
    return drone->drone_class == 1;
}

int32_t has_carrier_slot(const drone_record* drone)
{
    // 255 marks an aircraft without a slot.
    return drone->carrier_slot != 255;
}

int32_t carrier_speed_of(const waypoint_record* w)
{
    return w && w->carrier ? w->carrier->speed : 0;
}

int32_t shape_height(int32_t shape)
{
    object_3d_header* h = find_3d_object_header(shape);
    return h ? header_word(h, header_height) : 0;
}

// The rate limit of a speed change, per second.
int32_t speed_change_limit(const drone_record* drone, int32_t acceleration)
{
    if (drone->flags & (drone_flag_attacking | drone_flag_retreat | drone_flag_keep_formation))
        return acceleration;
    const waypoint_record* w = drone->current_waypoint;
    if (w && w->type == waypoint_carrier_landing) {
        // The share drops by one percent per knot of the carrier's speed, down to half: a carrier
        // at 30 knots (12960) leaves 70 percent of the acceleration.
        int64_t share = clamp64(100 - carrier_speed_of(w) / knot, 50, 100);
        return static_cast<int32_t>(acceleration * share / 100);
    }
    return static_cast<int32_t>(acceleration * 0.6);
}

// Keeps the sign of the value and cuts its size to that of the limit.
void limit_to(int32_t* v, int32_t limit)
{
    int32_t a = std::abs(limit);
    *v = static_cast<int32_t>(clamp64(*v, -static_cast<int64_t>(a), a));
}

// Final descent or climb of a helicopter. More than 30 ft from the point's height it sinks at up
// to 5 ft/s and rises at up to 15 ft/s, nearer at half those rates. The horizontal step is cut to
// the remaining offset so that it does not run past the point.
void vertical_rule(drone_record* drone, int32_t dz, const int32_t point[3])
{
    if (std::abs(static_cast<int64_t>(dz)) > 7680)
        drone->velocity[2] = times_delta(clamp64(dz, -1280, 3840));
    else
        drone->velocity[2] = times_delta(clamp64(dz, -640, 1920));
    limit_to(&drone->velocity[0], to_point(point[0], drone->position.x));
    limit_to(&drone->velocity[1], to_point(point[1], drone->position.y));
}

// A wingman within 15,840 ft of its slot flies the leader's true speed plus a closure: a tenth
// of the distance to the slot along the leader's heading each second, negative once it has
// overshot, and at most 300 ft/s faster or 150 ft/s slower. The range rule alone matched the
// displayed airspeed (slower than the true one at height) within 1,000 ft and flew faster
// still when ahead of the slot, so the wingman drifted off and never came back.
int32_t slot_keeping_speed(const drone_record* drone, int32_t dx, int32_t dy)
{
    int32_t speed;
    uint32_t heading;
    get_formation_leader_motion(drone, &speed, &heading);
    // Projects the offset to the slot on the leader's heading. A slot 2,000 ft ahead (512000)
    // gives a closure of 51200, or 200 ft/s; one 1,000 ft behind gives -100 ft/s.
    int64_t along = (static_cast<int64_t>(dx) * table_sine(heading) + static_cast<int64_t>(dy) * table_cosine(heading)) >> 31;
    int64_t closure = clamp64(along / 10, -slot_closure_slower, slot_closure_faster);
    return static_cast<int32_t>(clamp64(speed + closure, 0, 345600));
}

} // namespace

// Finds what to climb over: an object in the way within four seconds of flight, or else the height
// of the point itself. Returns 0 when the look-ahead leaves the map; the drone has then been
// killed and the caller must stop.
int32_t look_ahead_climb(drone_record* drone, const int32_t point[3], int32_t d2, int32_t* climb, int32_t* range)
{
    int64_t ahead = static_cast<int64_t>(drone->speed) * 4;
    int32_t across = cosine_of(ahead, drone->pitch);
    int64_t lx = static_cast<int64_t>(drone->position.x) + sine_of(across, drone->heading);
    int64_t ly = static_cast<int64_t>(drone->position.y) + cosine_of(across, drone->heading);
    if (off_map(lx) || off_map(ly)) {
        kill_drone(drone);
        return 0;
    }
    vec3d from{drone->position.x, drone->position.y, drone->position.z};
    // The test line is level at the present height, so an object counts as an obstacle only if its
    // top reaches that height.
    vec3d to{static_cast<int32_t>(lx), static_cast<int32_t>(ly), drone->position.z};
    vec3d hit{};
    ground_object_entry* e = ground_object_line_collision_test(&from, &to, &hit, nullptr);
    int32_t height = e ? shape_height(ground_object_shape(e)) : 0;
    if (e && height >= drone->position.z) {
        *climb = height - drone->position.z;
        *range = distance_2d(drone->position.x, drone->position.y, hit.x, hit.y);
    } else {
        *climb = to_point(point[2], drone->position.z);
        *range = d2;
    }
    return 1;
}

// clang-format off
const int32_t air_drone_characteristics[air_drone_types][characteristic_columns] = {
    {47721859, 178956971, 119304647, 4320, 140400, 56160, 86400, 140400, 357913941},
    {35791394, 119304647, 119304647, 6480, 198720, 60480, 86400, 198720, 357913941},
    {214748365, 357913941, 119304647, 6480, 151200, 51840, 108000, 151200, 477218588},
    {107374182, 178956971, 119304647, 6480, 259200, 60480, 108000, 259200, 357913941},
    {214748365, 357913941, 119304647, 8640, 345600, 56160, 151200, 194400, 477218588},
    {214748365, 357913941, 119304647, 4320, 64800, -21600, 21600, 54000, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
};
// clang-format on

const int32_t* get_air_drone_characteristics(const drone_record* drone)
{
    int32_t type = get_drone_header_aircraft_type(get_drone_object_number(drone));
    // Unknown types share the last row, which is all zeros.
    if (type < 0 || type >= air_drone_types)
        type = air_drone_types - 1;
    return air_drone_characteristics[type];
}

void drone_takeoff(drone_record* drone)
{
    notify_drone_list(drone, notice_takeoff);
}

void drone_landed(drone_record* drone)
{
    // Levelled before set_orientation so that the orientation is built from the flat attitude.
    drone->pitch = 0;
    drone->roll = 0;
    set_orientation(drone);
    notify_drone_list(drone, notice_landed);
}

// Tilts the fuselage against the speed change: 20 degrees nose down for a change equal to the full
// acceleration, nose up when braking. A change held to 60 percent gives about 12 degrees. The body
// follows at 2 degrees a second at most. It overwrites pitch, so a caller that needs the flight
// path angle must save it first.
void calculate_helicopter_pitch(drone_record* drone, int32_t speed_change, int32_t acceleration)
{
    int64_t target = 0;
    if (speed_change != 0 && acceleration != 0)
        target = static_cast<int64_t>(speed_change) * (-238609294 / acceleration);
    int64_t body = static_cast<int32_t>(drone->body_pitch);
    int64_t move = clamp64(target - body, -deg2, deg2);
    drone->body_pitch = add_wrapping(drone->body_pitch, times_delta(move));
    drone->pitch = static_cast<uint32_t>(drone->body_pitch);
}

// Runs after the displacement has been worked out from speed and pitch, and overrides it for
// vertical take-off and landing. Comparing climb with the height difference tells whether the
// climb is meant for the point or for an obstacle; an obstacle climb is left alone.
void bound_helicopter_move(drone_record* drone, int32_t climb, const int32_t point[3])
{
    if (drone->target) {
        if (drone->flags & drone_flag_retreat)
            drone->pitch = 0;
        return;
    }
    int32_t dz = to_point(point[2], drone->position.z);
    int64_t abs_dz = std::abs(static_cast<int64_t>(dz));
    const waypoint_record* w = drone->current_waypoint;
    const waypoint_record* before = w ? w->previous : nullptr;
    if (before && before->z == 0) {
        // Equality with the absolute value also means that the point is not below the helicopter.
        // It then rises at up to 15 ft/s, and the step never exceeds the height still to go.
        if (climb == abs_dz) {
            drone->velocity[2] = static_cast<int32_t>(clamp64(dz, -times_delta(1280), times_delta(3840)));
            if (abs_dz >= 256)
                drone->pitch = 0;
        }
        return;
    }
    if (!w)
        return;
    if (w->z != 0) {
        if (w->type != waypoint_carrier_landing)
            return;
        int32_t range = get_approx_2d_range(to_point(point[0], drone->position.x), to_point(point[1], drone->position.y));
        if (range > 256000) {
            if (climb == dz)
                drone->velocity[2] = 0;
            return;
        }
        // The height allowed above the deck point shrinks with distance: 600 ft out it is 153600 /
        // 3 - 12800 = 38400, or 150 ft, and from 150 ft inwards it is 0. Above that height the
        // helicopter sinks, otherwise it holds its level.
        int64_t allowed = clamp64(distance_2d(drone->position.x, drone->position.y, point[0], point[1]) / 3 - 12800, 0,
                                  51200);
        if (-static_cast<int64_t>(dz) > allowed)
            vertical_rule(drone, dz, point);
        else
            drone->velocity[2] = 0;
        return;
    }
    int32_t range = get_approx_2d_range(to_point(point[0], drone->position.x), to_point(point[1], drone->position.y));
    // Beyond about 304 ft the height is held, and within about 101 ft the helicopter comes down on
    // the point. In between, the vertical step from the pitch stays as it is.
    if (range > 77760) {
        if (climb == dz)
            drone->velocity[2] = 0;
    } else if (range < 25920) {
        vertical_rule(drone, dz, point);
    }
}

// The cases run from most to least specific and the first match wins: formation, attack, no
// waypoint, target, helicopter, pacing the player, and last the waypoint's own speed.
int32_t get_drone_required_speed(drone_record* drone, const int32_t point[3], int32_t climb, int32_t distance)
{
    int32_t dx = to_point(point[0], drone->position.x);
    int32_t dy = to_point(point[1], drone->position.y);
    int32_t dz = to_point(point[2], drone->position.z);
    if (drone->flags & drone_flag_keep_formation) {
        int64_t r = get_3d_range(dx, dy, dz);
        int32_t slot[3];
        // The slot rule applies just when the point being flown to is the slot itself; any other
        // point falls through to the range rule.
        if (r <= 4055040 && get_wingman_station(drone, slot) == wingman_station_slot && slot[0] == point[0] &&
            slot[1] == point[1] && slot[2] == point[2])
            return slot_keeping_speed(drone, dx, dy);
        if (r > 4055040)
            return 345600;
        if (r < 256000)
            return model_airspeed * knot;
        // Adds a knot for every 70 ft of range plus 1,000 ft: at 6,000 ft that is 7000 / 70 = 100
        // knots above the player model's airspeed, up to 800 knots.
        return static_cast<int32_t>(std::min<int64_t>((model_airspeed + ((r + 256000) / 256) / 70) * knot, 345600));
    }
    target_handle* target = drone->target;
    if ((drone->flags & drone_flag_attacking) && (drone->drone_class == 1 || drone->drone_class == 2) && target) {
        object_3d_instance* object =
            target->type == target_kind_mobile_object ? static_cast<object_3d_instance*>(target->object) : nullptr;
        // Within 800 ft of another drone its speed is matched, which stops the attacker from
        // overrunning it. Out to 7,920 ft the attack speeds of the type apply.
        if (distance < 204800 && object && (object->flags & instance_drone_object) && object->owner)
            return static_cast<drone_record*>(object->owner)->speed;
        if (distance < 2027520) {
            int32_t c = get_target_classification(target);
            const int32_t* row = get_air_drone_characteristics(drone);
            if (c == 1)
                return row[characteristic_ground_attack];
            if (c == 2)
                return row[characteristic_air_attack];
        }
    }
    const waypoint_record* w = drone->current_waypoint;
    if (!w)
        return 0;
    if (target)
        return w->speed;
    if (is_helicopter(drone)) {
        const waypoint_record* before = w->previous;
        if (before && before->z == 0) {
            int64_t abs_dz = std::abs(static_cast<int64_t>(dz));
            // No forward speed while more than 1 ft of vertical climb remains, except that a
            // helicopter with a carrier slot keeps moving with its ship.
            if (climb == abs_dz && abs_dz > 256)
                return has_carrier_slot(drone) ? get_drone_carrier_speed(drone) : 0;
            return w->speed;
        }
        if (w->z != 0) {
            if (w->type != waypoint_carrier_landing)
                return w->speed;
            if (get_approx_2d_range(dx, dy) >= 512000)
                return drone->speed;
            // At most 10 knots relative to the ship, so the approach to a carrier making 30 knots
            // is flown at no more than 40.
            return std::min(drone->speed, 4320) + carrier_speed_of(w);
        }
        if (has_carrier_slot(drone)) {
            if (get_approx_2d_range(dx, dy) < 77760)
                return std::min(drone->speed, 4320) + carrier_speed_of(w);
            return w->speed;
        }
        int64_t v = w->speed / knot;
        int32_t accel = air_drone_characteristics[helicopter_aircraft_type][characteristic_acceleration];
        // The lower bound of 1 keeps the braking division from dividing by zero.
        int32_t k = static_cast<int32_t>(std::max((accel / knot) * 0.6, 1.0));
        // Braking distance from the waypoint speed down to 10 knots, plus 10 ft. At 100 knots and
        // k = 6 it is 9900 / 6 + 10 = 1,660 ft.
        int64_t braking = (std::abs(v * v - 100) / k) * 256 + 2560;
        if (distance < braking)
            return std::min(drone->speed, 4320);
        return w->speed;
    }
    const drone_record* player = user_drone;
    if (drone->drone_class == 2 && player && player != drone && drone->task == player->task && drone->flight_mode == 1 &&
        drone->speed != 0 && !(drone->flags & drone_flag_approach) && cockpit_display_values.airspeed > 0 &&
        player->current_waypoint && w->type != waypoint_target && model_vp) {
        const waypoint_record* pw = player->current_waypoint;
        // Pacing applies only if both waypoints lie within 10,560 ft of each other, so that both
        // aircraft are heading for about the same place.
        if (distance_2d(w->x, w->y, pw->x, pw->y) <= 2703360) {
            double feet = distance_2d(model_vp->x, model_vp->y, pw->x, pw->y) / 256;
            // Seconds until the player reaches his waypoint, at least 1 so that the division below
            // is valid. With the player 33,760 ft out at 200 knots that is 100 s; a drone 50,000
            // ft from its own waypoint then needs 500 ft/s, about 296 knots.
            double t = std::max(feet / (cockpit_display_values.airspeed * 1.688), 1.0);
            int64_t whole = static_cast<int64_t>(t);
            int64_t speed = distance_2d(drone->position.x, drone->position.y, w->x, w->y) / whole;
            return static_cast<int32_t>(clamp64(speed, 86400, 345600));
        }
    }
    return w->speed;
}

// Returns 1 when the point is reached, and 0 while under way or after the drone has been killed.
int32_t drone_fly_to(drone_record* drone, const int32_t point[3], int32_t pitch_rate, int32_t turn_rate, int32_t bank,
                     int32_t acceleration, int32_t min_speed, int32_t max_speed, int32_t radius)
{
    waypoint_record* w = drone->current_waypoint;
    int32_t wp_speed = w ? w->speed : 0;
    // A drone at rest whose waypoint asks for no speed counts as arrived and is not touched.
    if (drone->speed == 0 && wp_speed == 0)
        return 1;
    int32_t x = drone->position.x, y = drone->position.y, z = drone->position.z;
    // Taken before the speed is updated, so a speed change shows in the displacement of the next
    // call.
    int32_t step = times_delta(drone->speed);
    int32_t dx = to_point(point[0], x);
    int32_t dy = to_point(point[1], y);
    int32_t d2 = get_approx_2d_range(dx, dy);

    int32_t arrived = 0;
    if (d2 <= radius) {
        if (!w || w->z != 0) {
            // A waypoint at height 0 is reached only on touching down, not by passing over it.
            arrived = 1;
        } else if (z == 0) {
            arrived = 1;
            drone_landed(drone);
        }
    }

    // Directly over the point there is no direction to take, so the heading is kept.
    uint32_t want = dx == 0 && dy == 0 ? drone->heading : iarctan360f(dx, dy);
    int32_t e = get_terrain_elevation(x, y);
    int32_t on_ground = e >= z;

    // Heading and roll.
    int64_t turn = 0;
    // The wrapped difference read as signed gives the shorter way round: from 350 to 10 degrees it
    // is +20, not -340.
    int64_t error = static_cast<int32_t>(want - drone->heading);
    if (error == 0) {
        drone->roll = 0;
    } else if (on_ground) {
        drone->roll = 0;
        turn = clamp64(error, -static_cast<int64_t>(turn_rate), turn_rate);
        drone->heading += static_cast<uint32_t>(times_delta(turn));
    } else {
        int64_t roll = static_cast<int32_t>(drone->roll);
        // The usable turn rate is the present roll plus 2 degrees, up to turn_rate, so a turn
        // builds up as the aircraft banks.
        int64_t available = std::min<int64_t>(std::abs(roll) + deg2, turn_rate);
        turn = clamp64(error, -available, available);
        // Roll closes on the wanted turn rate at twice the gap per second. The same number then
        // serves as degrees of bank and as degrees per second of turn.
        roll += 2 * static_cast<int64_t>(times_delta(turn - roll));
        roll = static_cast<int32_t>(static_cast<uint32_t>(roll));
        if (drone->drone_class == 2) {
            int64_t rate = roll;
            // Past 90 degrees of roll the turn weakens again: 120 degrees turns like 60.
            if (roll > 0x40000000)
                rate = 0x80000000LL - roll;
            else if (roll < -0x40000000)
                rate = -0x80000000LL - roll;
            drone->heading += static_cast<uint32_t>(times_delta(rate));
        } else {
            roll = clamp64(roll, -static_cast<int64_t>(std::abs(bank)), std::abs(bank));
            drone->heading += static_cast<uint32_t>(times_delta(roll));
        }
        drone->roll = static_cast<uint32_t>(roll);
    }

    // Pitch.
    int64_t pitch_change = 0;
    int32_t climb = 0;
    // A fixed-wing aircraft stays level on its take-off run until it reaches about 118 knots.
    if (pitch_rate == 0 || (drone->drone_class == 2 && on_ground && drone->speed < slow_fixed_wing)) {
        drone->pitch = 0;
    } else {
        int32_t range = d2;
        if (z < tallest_object && e == 0) {
            if (!look_ahead_climb(drone, point, d2, &climb, &range))
                return 0;
        } else {
            // Half a second of flight, at least 40 ft, but nothing at 10 knots or less so that a
            // slow aircraft can settle. At 200 knots (86400) it is 43200, about 169 ft.
            int32_t clearance = drone->speed <= 4320 ? 0 : std::max(drone->speed / 2, 10240);
            // velocity has not been rewritten yet in this call, so it still holds the displacement
            // stored earlier.
            int32_t ahead = get_terrain_elevation(add_wrapping(x, drone->velocity[0]), add_wrapping(y, drone->velocity[1]));
            int64_t m = std::max(e, ahead);
            if (e != 0 && clearance + m > z) {
                climb = static_cast<int32_t>(clearance + m - z);
                // A range this short makes the wanted angle steep, so the pull-up runs at the full
                // pitch rate.
                range = get_3d_range(drone->velocity[0], drone->velocity[1], drone->velocity[2]) / 4;
            } else {
                climb = to_point(point[2], z);
            }
        }
        if (climb == 0) {
            drone->pitch = 0;
        } else {
            int64_t target = static_cast<int32_t>(iarctan360f(climb, range));
            pitch_change = clamp64(target - static_cast<int32_t>(drone->pitch), -static_cast<int64_t>(pitch_rate), pitch_rate);
            drone->pitch += static_cast<uint32_t>(times_delta(pitch_change));
        }
    }

    // Hard manoeuvres: pull-ups and right turns beyond 0.8 of their limits.
    if (pitch_change * 5 > static_cast<int64_t>(pitch_rate) * 4 || turn * 5 > static_cast<int64_t>(turn_rate) * 4)
        drone->flags |= drone_flag_hard_manoeuvre;
    else
        drone->flags &= ~drone_flag_hard_manoeuvre;

    // Speed.
    int32_t required = get_drone_required_speed(drone, point, climb, d2);
    int64_t change = 0;
    if (required != drone->speed) {
        int64_t difference = static_cast<int64_t>(required) - drone->speed;
        // Small gaps are closed at once, because their share of a sub-step could round to 0 and
        // the speed would never settle.
        if (std::abs(difference) < 4) {
            change = difference;
            drone->speed = required;
        } else {
            int64_t a = speed_change_limit(drone, acceleration);
            change = clamp64(difference, -a, a);
            drone->speed = static_cast<int32_t>(clamp64(drone->speed + static_cast<int64_t>(times_delta(change)), INT32_MIN,
                                                        INT32_MAX));
        }
        if (z > static_cast<int64_t>(e) + five_ft) {
            // The floor is lifted for a waypoint at 5 ft or lower, so a landing aircraft can slow
            // below its minimum flying speed.
            if (change < 0 && drone->speed < min_speed && w && w->z > five_ft)
                drone->speed = min_speed;
            if (change > 0 && drone->speed > max_speed)
                drone->speed = max_speed;
        }
    }
    // Near the ground the speed is held between 0 and half the maximum, whatever was asked for.
    if (z <= static_cast<int64_t>(e) + five_ft)
        drone->speed = static_cast<int32_t>(clamp64(drone->speed, 0, max_speed / 2));

    if (drone->drone_class == 2 && z <= static_cast<int64_t>(e) + five_ft) {
        if (w && w->z == 0)
            drone->roll = 0;
        // Replaces the radius test made above. The limit is at least one step long, so a fast
        // aircraft cannot jump across the point between two calls.
        arrived = get_approx_3d_range(dx, dy, to_point(point[2], z)) < std::max(step, five_ft);
    }

    // The displacement of this sub-step, at the speed it started with.
    drone->velocity[0] = sine_of(step, drone->heading);
    drone->velocity[1] = cosine_of(step, drone->heading);
    drone->velocity[2] = sine_of(step, drone->pitch);

    if (is_helicopter(drone)) {
        // A helicopter has two pitches: the path angle, kept in pitch between calls, and the
        // fuselage tilt in body_pitch. The tilt is put into pitch only while set_orientation runs,
        // and the path angle comes back afterwards for the next call's pitch step.
        uint32_t path = drone->pitch;
        calculate_helicopter_pitch(drone, static_cast<int32_t>(change), acceleration);
        drone->pitch = path;
        bound_helicopter_move(drone, climb, point);
        path = drone->pitch;
        drone->pitch = static_cast<uint32_t>(drone->body_pitch);
        set_orientation(drone);
        drone->pitch = path;
    } else {
        set_orientation(drone);
    }

    // Trims the vertical step to end exactly on the limit: from 100 with a step of -300 it becomes
    // -100. The tests for z == 0 that detect a landing rely on this exact 0.
    int64_t nz = static_cast<int64_t>(z) + drone->velocity[2];
    if (nz < 0 || nz > max_height)
        drone->velocity[2] = static_cast<int32_t>(clamp64(nz, 0, max_height) - z);
    if (off_map(static_cast<int64_t>(x) + drone->velocity[0]) || off_map(static_cast<int64_t>(y) + drone->velocity[1])) {
        kill_drone(drone);
        return 0;
    }
    // Tested with the height from before the move, so the notice goes out on the sub-step that
    // leaves height 0.
    if (z == 0 && drone->velocity[2] > 0)
        drone_takeoff(drone);
    move_mobile_object(&drone->object, drone->velocity[0], drone->velocity[1], drone->velocity[2]);
    return arrived;
}

} // namespace skarn
