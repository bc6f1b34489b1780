// source/drone/plane_flight.cpp
#include "source/drone/plane_flight.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/drone/air_combat.h"
#include "source/drone/air_drone.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/flyto.h"
#include "source/drone/plane_landing.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/maps/map.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Flies aircraft one time step at a time: picks a flight model, steers at a point, turns the
// airframe within its limits and moves it. When no special model takes the step,
// normal_aircraft_flight passes an aim point to plane_fly_to, which makes pitch, roll and speed
// commands for update_plane_handling; move_plane then travels on the result. Taxiing follows the
// same course through plane_taxi_to and update_taxi_handling. Lengths run 256 to the foot, angles
// 2^32 to the turn, and delta_time is a Q31 fraction of a second. A step can kill the aircraft, so
// dead is tested afterwards.
int32_t pull_up_limit, push_over_limit, roll_rate_limit;
// update_plane_handling writes this and the three limits above, so they describe the last aircraft
// that went through it.
int32_t last_acceleration;

namespace {

// One degree is 2^32 / 360, rounded up. 180 of them no longer fit a signed 32-bit value, so larger
// multiples are worked out in 64 bits.
constexpr int32_t deg = 11930465;
constexpr double binary_per_radian = 683565275.5763866;
constexpr double pi = 3.14159265358979323846;
constexpr int32_t map_limit = 0x0FFFFFFF;
constexpr int32_t five_ft = 1280;
constexpr int32_t max_height = 12800000;            // 50,000 ft
constexpr int32_t carrier_pass_height = 16640;      // 65 ft
constexpr int32_t final_leg = 256000;               // 1,000 ft
constexpr int32_t flare_band = 384000;              // 1,500 ft
constexpr int32_t taxi_arrival = 7680;              // 30 ft
constexpr int32_t low_arrival = 128000;             // 500 ft
constexpr int32_t cap_extra_radius = 153600;        // 600 ft
constexpr int32_t slot_full_bank_range = 1024000;   // 4,000 ft

// The performance constants of the handling law.
constexpr double weight = 20000.0;
constexpr double wing_term = 0.001 * 300;
constexpr double max_lift = 1.7, min_lift = 0.188;
constexpr double g_degrees = 1845;                  // 32.2 x 57.3

int64_t clamp64(int64_t v, int64_t lo, int64_t hi)
{
    // The low bound is tested first, so if the bounds ever cross, a value below lo still gives lo.
    return v < lo ? lo : v > hi ? hi : v;
}

int32_t times_delta(int64_t value)
{
    // Turns a rate per second into this step's share: with delta_time at 0x08000000, a sixteenth
    // of a second, 25600 gives 1600.
    return static_cast<int32_t>((value * delta_time) >> 31);
}

int32_t signed_angle(uint32_t a)
{
    // Angles past half a turn read as negative, so 350 degrees becomes -10 and a difference of two
    // angles takes the short way round.
    return static_cast<int32_t>(a);
}

int32_t vertical_offset(const drone_record* drone)
{
    return get_drone_vertical_offset(get_drone_object_number(drone));
}

int32_t standing_height_over(const drone_record* drone, int32_t elevation)
{
    // An aircraft rests on the ground when z plus its vertical offset equals the elevation, so the
    // offset is subtracted here.
    return static_cast<int32_t>(static_cast<int64_t>(elevation) - vertical_offset(drone));
}

int32_t off_map(int64_t v)
{
    return v < 0 || v > map_limit;
}

int32_t is_keeping_formation(const drone_record* drone)
{
    return (drone->flags & drone_flag_keep_formation) != 0;
}

// Q31 fraction n / d, saturating at +-1 (0x7FFFFFFF and 0x80000001).
int32_t q31_fraction(int64_t n, int64_t d)
{
    // With a zero divisor the sign of n alone decides: full scale either way, or 0 for 0 / 0.
    if (d == 0)
        return n == 0 ? 0 : n > 0 ? 0x7FFFFFFF : static_cast<int32_t>(0x80000001u);
    if (n >= d && d > 0)
        return 0x7FFFFFFF;
    if (n <= -d && d > 0)
        return static_cast<int32_t>(0x80000001u);
    // A positive d is now larger than n in size, so the shift fits 64 bits for any 32-bit d; 500
    // of 1000 gives 0x40000000.
    return static_cast<int32_t>(clamp64((n << 31) / d, -0x7FFFFFFF, 0x7FFFFFFF));
}

int32_t is_current_waypoint(const drone_record* drone, const int32_t point[3])
{
    const waypoint_record* w = drone->current_waypoint;
    // Compares positions, not identity: an aim point even one unit off the waypoint does not
    // match, and without a waypoint nothing does.
    return w && point[0] == w->x && point[1] == w->y && point[2] == w->z;
}

// The bank limit of step 4: column 8, widened towards 70 degrees for a formation-keeping
// aircraft by how far it points away from the player's aircraft. Near its slot (slot_range
// from 0; below 0 when it flies no slot) the widening shrinks with the distance, so that a
// wingman sliding into its slot does not rack its wings over at every small correction.
double bank_limit(const drone_record* drone, int64_t slot_range)
{
    double b = get_air_drone_characteristics(drone)[characteristic_fixed_wing_bank];
    if (!is_keeping_formation(drone) || !user_drone)
        return b;
    uint32_t to_leader = bearing(drone->position.x, drone->position.y, user_drone->position.x, user_drone->position.y);
    int64_t off = std::abs(static_cast<int64_t>(signed_angle(drone->heading - to_leader))) / deg;
    double widening = static_cast<double>(off) / 180.0;
    if (slot_range >= 0 && slot_range < slot_full_bank_range)
        widening *= static_cast<double>(slot_range) / slot_full_bank_range;
    // With a column of 30 degrees and the leader 90 degrees off the nose, the widening is 0.5 and
    // the limit 50 degrees. At half of slot_full_bank_range the widening halves to 0.25 and the
    // limit is 40.
    return b + (70.0 * deg - b) * widening;
}

int32_t roll_command_for(const drone_record* drone, uint32_t to_point, int64_t slot_range)
{
    double b = bank_limit(drone, slot_range);
    double speed = drone->speed / 256.0;
    // The turn rate in radians per second that the full bank gives. At zero speed it is infinite,
    // which makes error / k zero and so asks for level wings.
    double k = speed > 0 ? std::tan(b / binary_per_radian) * 32.2 / speed : HUGE_VAL;
    double error = signed_angle(to_point - drone->heading) / binary_per_radian;
    double target;
    // An error that takes more than a second to turn off gets the full bank; a smaller one is
    // eased in by a sine. At 45 degrees and 322 ft/s k is 0.1, so an error of 0.05 radian asks for
    // about 32 degrees.
    if (std::fabs(error) > k)
        target = error > 0 ? b : -b;
    else
        target = std::sin(error / k * pi / 2) * b;
    // The result is the roll still to be made from the present bank, not the bank itself.
    return static_cast<int32_t>(clamp64(static_cast<int64_t>(target) - signed_angle(drone->roll), INT32_MIN, INT32_MAX));
}

// The carrier's progress share on the final leg: 0 at the leg's start, full from 1,000 ft on.
int64_t final_leg_progress(const drone_record* drone)
{
    const waypoint_record* w = drone->current_waypoint;
    // The leg is measured from the previous waypoint when there is one, otherwise the stored
    // length serves. The current waypoint must not be null here.
    int64_t leg = w->previous ? distance_2d(w->previous->x, w->previous->y, w->x, w->y) : w->leg_length;
    int64_t left = distance_2d(drone->position.x, drone->position.y, w->x, w->y);
    return clamp64(leg - left, 0, final_leg);
}

// Where the point lies from the aircraft at the start of a sub-step.
struct leg_to_point {
    int32_t x, y, z;
    int32_t step;           // this sub-step's travel
    int32_t dx, dy;
    uint32_t bearing;       // the heading when over the point
};

// 0 for an aircraft standing still with nowhere to go (it has arrived).
int32_t measure_leg(const drone_record* drone, const int32_t point[3], leg_to_point* leg)
{
    const waypoint_record* w = drone->current_waypoint;
    // The leg is left unfilled in this case, so callers must return before they read it.
    if (drone->speed == 0 && (w ? w->speed : 0) == 0)
        return 0;
    leg->x = drone->position.x;
    leg->y = drone->position.y;
    leg->z = drone->position.z;
    leg->step = times_delta(drone->speed);
    leg->dx = add_wrapping(point[0], -leg->x);
    leg->dy = add_wrapping(point[1], -leg->y);
    // Directly over the point there is no direction to measure; using the own heading makes the
    // heading error zero, so no turn is ordered.
    leg->bearing = leg->dx == 0 && leg->dy == 0 ? drone->heading : iarctan360f(leg->dx, leg->dy);
    return 1;
}

} // namespace

uint32_t radians_to_binary(double radians)
{
    if (!std::isfinite(radians))
        return 0;
    // Reduces to within one turn before rounding; negative angles then wrap in the cast, so -pi /
    // 2 becomes 0xC0000000.
    double v = std::fmod(radians * binary_per_radian, 4294967296.0);
    return static_cast<uint32_t>(static_cast<uint64_t>(std::llround(v)));
}

int32_t carrier_landing_progress(const drone_record* drone)
{
    return static_cast<int32_t>(final_leg_progress(drone));
}

// ---- The model choice and normal flight -------------------------------------------------------

int32_t update_aircraft_flight(drone_record* drone)
{
    air_drone_ground_avoidance(drone);
    // The models are tried in this order and the first to return nonzero has done the whole step;
    // the later ones are not called.
    if (air_drone_taxiing_model(drone) || air_drone_takeoff_model(drone) || air_drone_landing_model(drone))
        return 1;
    // The combat model may decline by returning 0, and normal flight then takes the step.
    if (((drone->flags & drone_flag_attacking) || drone->flight_mode == flight_mode_combat) &&
        new_drone_air_combat_model(drone))
        return 1;
    return normal_aircraft_flight(drone);
}

int32_t normal_aircraft_flight(drone_record* drone)
{
    const int32_t* row = get_air_drone_characteristics(drone);
    int32_t weapon = get_drone_weapon_type(drone);
    // The arrival radius starts as one second of travel, or a third of the weapon's range in an
    // attack. With the 600 ft added below, 400 ft/s gives 102400 + 153600 = 256000, or 1,000 ft.
    int32_t radius = drone->speed;
    if ((drone->flags & drone_flag_attacking) && weapon >= 0 && weapon < weapon_name_count)
        radius = weapons_data[weapon].max_range / 3;

    waypoint_record* w = drone->current_waypoint;
    int32_t type = get_effective_task_type(drone);
    int32_t point[3];
    // For task types 13 and 14 the formation flag decides until the bombs are gone; in all other
    // cases the approach flag does.
    int32_t at_waypoint = (type == 13 || type == 14) && !(drone->flags & drone_flag_bombs_gone)
                              ? !is_keeping_formation(drone)
                              : (drone->flags & drone_flag_approach) != 0;
    get_aim_point(drone, at_waypoint, point);
    if (drone->dead)
        return 1;
    // Set before plane_fly_to, because the flare in update_plane_handling and move_plane depends
    // on this mode.
    drone->flight_mode = w && w->type == waypoint_carrier_landing ? flight_mode_landing : flight_mode_normal;
    int32_t arrived = plane_fly_to(drone, point, row[characteristic_pitch_rate], row[characteristic_turn_rate],
                                   row[characteristic_bank], row[characteristic_acceleration],
                                   row[characteristic_min_speed], row[characteristic_max_speed],
                                   static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(radius) + cap_extra_radius,
                                                                          INT32_MAX)));
    if (drone->dead)
        return 1;
    // Read again after the flight step, which can call drone_landed, so that the advance below
    // works on the waypoint current now.
    w = drone->current_waypoint;
    // An aircraft that is attacking or has a target keeps its waypoint even on arrival, except on
    // task type 13.
    int32_t holds = ((drone->flags & drone_flag_attacking) || drone->target) && type != 13;
    if (!holds && arrived && w) {
        if (w->type == waypoint_carrier_pre_approach)
            carrier_pre_approach_hold(drone);
        else
            inc_planes_waypoint(drone);
    }
    operate_drone_landing_gear(drone);
    return 1;
}

// ---- Steering ---------------------------------------------------------------------------------

int32_t plane_fly_to(drone_record* drone, const int32_t aim[3], int32_t pitch_rate, int32_t, int32_t, int32_t,
                     int32_t min_speed, int32_t, int32_t radius)
{
    // A wingman on its slot steers at a point ahead of it; its speed is still set by the slot.
    int32_t steer[3] = {aim[0], aim[1], aim[2]};
    // Stays -1 unless a slot is being flown, which tells bank_limit to leave its widening alone.
    // The range is taken to the slot itself, not to the steering point ahead of it.
    int64_t slot_range = -1;
    if (is_keeping_formation(drone) && get_wingman_steering_point(drone, aim, steer))
        slot_range = get_3d_range(add_wrapping(aim[0], -drone->position.x), add_wrapping(aim[1], -drone->position.y),
                                  add_wrapping(aim[2], -drone->position.z));
    const int32_t* point = steer;
    // 1-2.
    leg_to_point leg;
    // An aircraft at rest with no speed ordered counts as arrived, and is neither turned nor
    // moved.
    if (!measure_leg(drone, point, &leg))
        return 1;
    waypoint_record* w = drone->current_waypoint;
    const int32_t* row = get_air_drone_characteristics(drone);
    int32_t x = leg.x, y = leg.y, z = leg.z, step = leg.step, dx = leg.dx, dy = leg.dy;
    int32_t d2 = get_approx_2d_range(dx, dy);
    uint32_t to_point = leg.bearing;
    int32_t aim_is_waypoint = is_current_waypoint(drone, point);
    int32_t offset = vertical_offset(drone);

    // 3. Arrival within the radius.
    int32_t arrived = 0;
    if (d2 <= radius) {
        // A carrier landing is over once the lowest point is down to 65 ft and the waypoint lies
        // at least 90 degrees off the nose. This returns at once, without the handling and move
        // below.
        if (w && w->z != 0 && w->type == waypoint_carrier_landing) {
            if (static_cast<int64_t>(z) <= static_cast<int64_t>(carrier_pass_height) - offset &&
                std::abs(static_cast<int64_t>(signed_angle(to_point - drone->heading))) >= 90LL * deg) {
                drone->flags &= ~drone_flag_facing_waypoint;
                return 1;
            }
        } else if (!w || w->z != 0) {
            // When the aim point is the waypoint itself, coming within the radius is not enough;
            // the facing test after the move decides.
            if (!is_keeping_formation(drone) && !aim_is_waypoint)
                arrived = 1;
        } else if (static_cast<int64_t>(z) == -static_cast<int64_t>(offset)) {
            arrived = 1;
            drone_landed(drone);
        }
    }

    // 4. Bank.
    int32_t e = get_terrain_elevation(x, y);
    int32_t standing = standing_height_over(drone, e);
    // Banks only when above standing height; on the ground the command takes out whatever roll is
    // left.
    int32_t roll_command = z > standing ? roll_command_for(drone, to_point, slot_range) : -signed_angle(drone->roll);

    // 5-6. Climb and pitch.
    int32_t climb = 0, range = d2;
    // Low over ground of elevation 0, where the lowest point is beneath tallest_object,
    // look_ahead_climb supplies the climb and its range. If it returns 0 the step ends without
    // handling or movement.
    if (static_cast<int64_t>(z) < static_cast<int64_t>(tallest_object) - offset && e == 0) {
        if (!look_ahead_climb(drone, point, d2, &climb, &range))
            return 0;
    } else {
        climb = add_wrapping(point[2], -z);
    }
    int64_t target_pitch = climb == 0 ? 0 : signed_angle(iarctan360f(climb, range));
    int64_t limit = std::abs(static_cast<int64_t>(times_delta(pitch_rate)));
    // Takes out the pitch error at a rate of its own size per second, held to pitch_rate. An error
    // of 8 degrees over a sixteenth of a second asks for half a degree.
    int32_t pitch_command =
        static_cast<int32_t>(clamp64(times_delta(target_pitch - signed_angle(drone->pitch)), -limit, limit));

    // 7. Speed.
    int32_t required = get_drone_required_speed(drone, aim, climb, d2);
    // The command is a share of the acceleration column, full when the speed gap is at least one
    // second's worth. The required speed is worked out from the slot (aim), not from the steering
    // point.
    int32_t acceleration_command =
        q31_fraction(static_cast<int64_t>(required) - drone->speed, row[characteristic_acceleration]);

    // 8. Near the ground.
    if (static_cast<int64_t>(z) - standing <= five_ft) {
        if (w && w->z == 0)
            drone->roll = 0;
        // Within 5 ft of standing height this replaces the result of step 3: the point must be
        // closer than 500 ft, or one step if that is longer, with height counted. A formation
        // keeper gets 0 here.
        arrived = !is_keeping_formation(drone) &&
                  get_approx_3d_range(dx, dy, add_wrapping(point[2], -z)) < std::max(step, low_arrival);
    }

    // 9.
    update_plane_handling(drone, acceleration_command, pitch_command, roll_command, min_speed);
    // Must follow the handling, since it travels on the heading, pitch and speed just set there.
    move_plane(drone);
    if (drone->dead)
        return 0;
    if (aim_is_waypoint) {
        int32_t facing = check_if_facing_waypoint(drone->position.x / 256, drone->position.y / 256, drone->heading, w);
        // Passing the waypoint means facing it on an earlier step and no longer now. The flag
        // keeps an aircraft that starts with the waypoint behind it from arriving at once.
        if ((drone->flags & drone_flag_facing_waypoint) && !facing)
            arrived = 1;
        if (facing)
            drone->flags |= drone_flag_facing_waypoint;
        else
            drone->flags &= ~drone_flag_facing_waypoint;
    }
    // Cleared so that the next waypoint begins without a remembered facing.
    if (arrived)
        drone->flags &= ~drone_flag_facing_waypoint;
    return arrived;
}

int32_t plane_taxi_to(drone_record* drone, const int32_t point[3], int32_t acceleration, int32_t max_speed)
{
    // 1.
    leg_to_point leg;
    if (!measure_leg(drone, point, &leg))
        return 1;
    const int32_t* row = get_air_drone_characteristics(drone);
    int32_t z = leg.z, step = leg.step, dx = leg.dx, dy = leg.dy;
    int32_t error = signed_angle(leg.bearing - drone->heading);
    drone->flags &= ~drone_flag_hard_manoeuvre;
    // 2.
    int64_t maximum = max_speed;
    // More than 2 degrees off line, the aircraft may taxi at only a quarter of the speed; the
    // required speed can lower that further but not raise it.
    if (std::abs(static_cast<int64_t>(error)) > 2LL * deg)
        maximum /= 4;
    maximum = std::min<int64_t>(maximum, get_drone_required_speed(drone, point, 0, get_approx_2d_range(dx, dy)));
    // 3.
    int64_t a = std::abs(static_cast<int64_t>(acceleration));
    int64_t wanted = maximum - drone->speed;
    int64_t column = row[characteristic_acceleration];
    int32_t command;
    // A speed gap of at least one second at the given acceleration is cut to that acceleration, as
    // a share of the column. If the acceleration exceeds the column, the divisor equals it and the
    // share is full. Smaller gaps fade out in proportion.
    if (wanted >= a || wanted <= -a)
        command = q31_fraction(wanted > 0 ? a : -a, std::max(column + 1, a));
    else
        command = q31_fraction(wanted, column);
    // 4. The landing roll brakes down to 20 kt.
    if (drone->flight_mode == flight_mode_taxi && (drone->flags & drone_flag_landing_committed))
        command = drone->speed > 8640 ? -std::abs(command) : 0;
    // 5-6.
    update_taxi_handling(drone, command, error);
    move_plane(drone);
    if (drone->dead)
        return 0;
    // The range uses the offsets from before the move, so a point that this step could reach or
    // overrun already counts as arrived.
    int32_t range = get_approx_3d_range(dx, dy, add_wrapping(point[2], -z));
    return std::max(step, taxi_arrival) > range;
}

// ---- Handling ---------------------------------------------------------------------------------

void update_plane_handling(drone_record* drone, int32_t acceleration, int32_t pitch, int32_t roll, int32_t min_speed)
{
    const int32_t* row = get_air_drone_characteristics(drone);
    int64_t pitch_command = pitch, roll_command = roll;
    int32_t own_pitch = signed_angle(drone->pitch);

    // 1. Weaving under fire.
    constexpr uint8_t weave_requested = 1u << 1, evading = 1u << 2;
    if (drone->flag_byte & weave_requested) {
        // The evasive point is fetched once, when evading starts, and only while the nose is
        // within 20 degrees of level; until then the request stays pending.
        if (!(drone->flag_byte & evading) && std::abs(static_cast<int64_t>(own_pitch)) < 20LL * deg) {
            drone->flag_byte |= evading;
            get_bob_and_weave_point(drone, drone->evasive_point);
        }
    } else {
        drone->flag_byte &= static_cast<uint8_t>(~evading);
    }
    if (drone->flag_byte & evading) {
        // Only the height of the evasive point is used, seen from 20,000 ft away, so 5,000 ft
        // above asks for about 14 degrees of climb.
        int64_t target = signed_angle(iarctan360f(add_wrapping(drone->evasive_point[2], -drone->position.z), 5120000));
        int64_t d = target - own_pitch;
        // Within a degree of the target pitch the weave is over and the request goes with it, so
        // another needs the request bit set again.
        if (std::abs(d) < deg) {
            drone->flag_byte &= static_cast<uint8_t>(~(evading | weave_requested));
        } else {
            // Since the error is at least a degree here, the clamp leaves exactly one degree. The
            // factor is then 0.15, so the command is 0.15 degree up or down per step.
            d = clamp64(d, -deg, deg);
            pitch_command = static_cast<int64_t>(static_cast<double>(d) *
                                                 std::min(std::fabs(static_cast<double>(d)) / (2.0 * deg), 0.15));
        }
    }

    // 2. The pitch floor.
    int64_t below = static_cast<int64_t>(signed_angle(drone->pitch_floor)) - own_pitch;
    // The floor overrides both the steering and the weave. Less than a degree short only holds the
    // pitch. Up to 10 degrees a growing share is taken back: 0.08 degree when 2 short, 0.25 when 5
    // short. Beyond that the whole shortfall is asked for and step 5 limits it.
    if (below > 0) {
        double t = static_cast<double>(below);
        if (below < deg)
            pitch_command = 0;
        else if (below < 10LL * deg)
            pitch_command = static_cast<int64_t>(std::min(std::pow(0.1 * t / deg, 2.0), 0.05) * t);
        else
            pitch_command = below;
    }

    // 3. Rate limits from the lift available at this speed.
    double v = drone->speed / 256.0;
    double lift = v > 0 ? weight / (wing_term * v * v) : max_lift;
    lift = std::clamp(lift, min_lift, max_lift);
    // The load factor the wing can give: 1 up to about 198 ft/s, then growing with the square of
    // the speed to about 9 near 595 ft/s. At 400 ft/s it is 4.08, and 4.08 * 1845 / 400 is cut to
    // 18 degrees per second.
    double n = max_lift / lift;
    // The lower bound of 170 ft/s keeps the rate finite at a standstill, where it comes to 10
    // degrees per second.
    double limited = std::clamp(v, 170.0, 10000.0);
    int64_t degrees_per_second = static_cast<int64_t>(n * g_degrees / limited);
    pull_up_limit = times_delta(degrees_per_second * deg);
    push_over_limit = pull_up_limit / 4;
    roll_rate_limit = times_delta(45LL * deg);
    waypoint_record* w = drone->current_waypoint;
    // Over the last 1,000 ft to a carrier, once within 5 ft of the waypoint's height, no roll is
    // allowed. That also leaves out the turn in step 7, which needs a roll command.
    if (w && w->type == waypoint_carrier_landing &&
        static_cast<int64_t>(drone->position.z) <= static_cast<int64_t>(w->z) + five_ft - vertical_offset(drone) &&
        distance_2d(drone->position.x, drone->position.y, w->x, w->y) <= final_leg)
        roll_rate_limit = 0;

    // 4. Control deflections follow the commands' signs.
    int64_t deflection_step = 2 * static_cast<int64_t>(delta_time);
    int64_t commands[2] = {roll_command, pitch_command};
    // Entry 0 is roll and entry 1 pitch. Two full scales per second take a control from centre to
    // its stop in half a second. A zero command leaves it where it is, and the signs are read
    // before step 5 cuts the commands.
    for (int32_t i = 0; i < 2; ++i) {
        int64_t c = drone->control_deflections[i];
        if (commands[i] > 0)
            c += deflection_step;
        else if (commands[i] < 0)
            c -= deflection_step;
        drone->control_deflections[i] = static_cast<int32_t>(clamp64(c, -0x7FFFFFFF, 0x7FFFFFFF));
    }

    // 5.
    pitch_command = clamp64(pitch_command, -static_cast<int64_t>(push_over_limit), pull_up_limit);
    roll_command = clamp64(roll_command, -static_cast<int64_t>(roll_rate_limit), roll_rate_limit);

    // 6. Less thrust to spare in a climb.
    int64_t accel = acceleration;
    int32_t sin_pitch = drone->position.matrix[5];
    if (accel > 0 && sin_pitch > 0)
        accel = (accel * (0x7FFFFFFFLL - 2LL * sin_pitch)) >> 31;
    last_acceleration = static_cast<int32_t>(accel);

    // 7. The turn a bank makes.
    double bank = (static_cast<int64_t>(signed_angle(drone->roll)) + roll_command) / binary_per_radian;
    // The angle in radians turned during this step: a 45 degree bank at 322 ft/s gives 0.1 per
    // second. Zero speed gives no turn, which also avoids the division.
    double k = v > 0 ? std::fabs(std::tan(bank) * 32.2 / v * frame_time) : 0.0;
    int64_t pitch_increment = pitch_command, yaw_increment = 0;
    if (roll_command != 0 && k > 1e-05 && std::isfinite(k)) {
        double side = bank < 0 ? -1.0 : 1.0;
        if (pitch_command == 0) {
            pitch_increment = static_cast<int32_t>(radians_to_binary(std::cos(bank) * k));
            yaw_increment = static_cast<int32_t>(radians_to_binary(std::sin(bank) * k));
        } else {
            // Joins the pitch command and the turn as the two sides of a right triangle, whose
            // long side is then split by the bank. With both equal to k and a pull at 30 degrees
            // of bank, lean is 45 and split 15, giving 1.37 k of pitch and 0.37 k of yaw.
            double command = std::fabs(static_cast<double>(pitch_command) / binary_per_radian);
            double lean = std::atan(command / k);
            double whole = k / std::cos(lean);
            // The split angle is measured from the pitch axis: a pull leans the whole towards
            // it, a push away from it.
            double split = pitch_command > 0 ? pi / 2 - (std::fabs(bank) + lean) : pi / 2 - (std::fabs(bank) - lean);
            pitch_increment = static_cast<int32_t>(radians_to_binary(whole * std::cos(split)));
            yaw_increment = static_cast<int32_t>(radians_to_binary(side * whole * std::sin(split)));
        }
    }

    // 8. The landing flare.
    int32_t flaring = 0;
    if (drone->flight_mode == flight_mode_landing && drone->drone_class == 2 && w) {
        int32_t d = distance_2d(drone->position.x, drone->position.y, w->x, w->y);
        // From 1,500 ft the nose rises at 2 degrees per second until it reaches 5, and inside 200
        // ft it sinks back towards level at 1 degree per second. This replaces any pitch command
        // made above.
        if (d <= 51200) {
            flaring = 1;
            pitch_increment = own_pitch > 0 ? -times_delta(deg) : 0;
        } else if (d <= flare_band) {
            flaring = 1;
            pitch_increment = own_pitch < 5 * deg ? times_delta(2LL * deg) : 0;
        }
    }

    // 9. Rotate in the aircraft's own axes.
    uint32_t old_heading = drone->heading;
    rotate_matrix_3x3(drone->position.matrix, static_cast<uint32_t>(yaw_increment),
                      static_cast<uint32_t>(pitch_increment), static_cast<uint32_t>(roll_command));
    // The matrix holds the attitude; heading, pitch and roll are read back from it so that the
    // fields agree with the rotation.
    get_heading_pitch_roll(drone->position.matrix, &drone->heading, &drone->pitch, &drone->roll);
    if (flaring)
        drone->pitch = static_cast<uint32_t>(own_pitch) + static_cast<uint32_t>(pitch_increment);

    // 10. Turning shortens the wait for the next ground check.
    drone->ground_check_timer -= std::abs(static_cast<int64_t>(signed_angle(drone->heading - old_heading))) >> 13;

    // 11.
    int64_t speed = static_cast<int64_t>(drone->speed) +
                    times_delta((static_cast<int64_t>(row[characteristic_acceleration]) * accel) >> 31);
    // The inner maximum keeps the bounds in order when min_speed is above the maximum speed
    // column.
    drone->speed = static_cast<int32_t>(clamp64(speed, min_speed, std::max(min_speed, row[characteristic_max_speed])));
}

void update_taxi_handling(drone_record* drone, int32_t acceleration, int32_t heading)
{
    const int32_t* row = get_air_drone_characteristics(drone);
    int64_t p = signed_angle(drone->pitch), r = signed_angle(drone->roll);
    int64_t pitch_step = times_delta(5LL * deg), roll_step = times_delta(40LL * deg);
    int64_t turn_step = times_delta(25LL * deg);
    // Brings pitch and roll towards level by at most 5 and 40 degrees per second; the clamp stops
    // each exactly at zero instead of swinging past.
    p -= clamp64(p, -pitch_step, pitch_step);
    r -= clamp64(r, -roll_step, roll_step);
    int64_t turn = clamp64(heading, -turn_step, turn_step);
    uint32_t h = drone->heading + static_cast<uint32_t>(turn);
    // The matrix is rebuilt from the angles here, not turned in steps as in flight, so nothing of
    // the old attitude survives except through them.
    get_transformation_matrix(h, static_cast<uint32_t>(p), static_cast<uint32_t>(r), drone->position.matrix);
    uint32_t read_pitch = 0;
    get_heading_pitch_roll(drone->position.matrix, &drone->heading, &read_pitch, &drone->roll);
    // move_plane takes the climb from this field, so a taxiing aircraft gets no vertical travel
    // from its pitch.
    drone->pitch = 0;
    int64_t speed = static_cast<int64_t>(drone->speed) +
                    times_delta((static_cast<int64_t>(row[characteristic_acceleration]) * acceleration) >> 31);
    speed = clamp64(speed, 0, row[characteristic_max_speed]);
    // A step that turns 2 degrees or more keeps some forward speed, a twentieth of the 8640 used
    // for 20 kt, so the aircraft does not spin on the spot.
    if (std::abs(turn) >= 2LL * deg)
        speed = std::max<int64_t>(speed, 432);
    drone->speed = static_cast<int32_t>(speed);
}

// Inside the flare band the nose is raised for the touchdown while the aircraft keeps sinking:
// the height follows the straight line down to the waypoint (the deck on a carrier, the ground
// elsewhere), reaching it once the waypoint is no further than this step.
static int32_t flare_glide_step(const drone_record* drone, int32_t step)
{
    const waypoint_record* w = drone->current_waypoint;
    int32_t z = drone->position.z;
    int64_t goal = 0;
    // On a carrier the goal is standing height on a 65 ft deck, or the waypoint's height if
    // greater. Elsewhere it stays 0, and move_plane stops the sink at standing height.
    if (w->type == waypoint_carrier_landing)
        goal = std::max<int64_t>(w->z, static_cast<int64_t>(carrier_pass_height) - vertical_offset(drone));
    int64_t left = distance_2d(drone->position.x, drone->position.y, w->x, w->y);
    // Also covers zero distance, which would otherwise divide by zero below.
    if (left <= step)
        return static_cast<int32_t>(goal - z);
    // Sinks by the part of the distance that this step covers: 25600 too high with 256000 to go, a
    // step of 2560 sinks 256.
    return static_cast<int32_t>((goal - z) * step / left);
}

static int32_t in_flare_band(const drone_record* drone)
{
    const waypoint_record* w = drone->current_waypoint;
    // A true result also means there is a current waypoint, which flare_glide_step relies on.
    return drone->flight_mode == flight_mode_landing && drone->drone_class == 2 && w &&
           distance_2d(drone->position.x, drone->position.y, w->x, w->y) <= flare_band;
}

void move_plane(drone_record* drone)
{
    // 1.
    int32_t step = times_delta(drone->speed);
    // Heading 0 travels along +y and a quarter turn along +x; the third entry is the climb.
    int32_t d[3] = {q31_mul(step, table_sine(drone->heading)), q31_mul(step, table_cosine(drone->heading)),
                    q31_mul(step, table_sine(drone->pitch))};
    // 2. On the final leg to a carrier the aircraft moves with the ship.
    const waypoint_record* w = drone->current_waypoint;
    if (w && w->type == waypoint_carrier_landing && w->carrier) {
        const drone_record* carrier = w->carrier;
        // The ship's motion is blended in with the progress on the leg: at half of final_leg the
        // aircraft takes on half of the carrier's step, from 1,000 ft on the whole.
        int64_t share = final_leg_progress(drone);
        int32_t carrier_step = times_delta(carrier->speed);
        d[0] = add_wrapping(d[0], static_cast<int32_t>(q31_mul(carrier_step, table_sine(carrier->heading)) * share /
                                                       final_leg));
        d[1] = add_wrapping(d[1], static_cast<int32_t>(q31_mul(carrier_step, table_cosine(carrier->heading)) * share /
                                                       final_leg));
    }
    // Replaces the climb from the pitch, so the nose raised for the flare does not stop the
    // descent.
    if (in_flare_band(drone))
        d[2] = flare_glide_step(drone, step);
    int64_t nx = static_cast<int64_t>(drone->position.x) + d[0];
    int64_t ny = static_cast<int64_t>(drone->position.y) + d[1];
    int64_t nz = static_cast<int64_t>(drone->position.z) + d[2];
    // 3. Never below the standing height.
    if (!off_map(nx) && !off_map(ny)) {
        int32_t e = get_terrain_elevation(static_cast<int32_t>(nx), static_cast<int32_t>(ny));
        int64_t standing = static_cast<int64_t>(e) - vertical_offset(drone);
        if (nz < standing) {
            const waypoint_record* before = drone->previous_waypoint;
            // Touching raised ground kills, and so does touching level ground between two
            // waypoints that are both above height 0. Otherwise, as on a take-off or landing leg,
            // the aircraft is set at standing height.
            if (e != 0 || (w && w->z != 0 && before && before->z != 0)) {
                kill_drone(drone);
                return;
            }
            nz = standing;
        }
    }
    // 4.
    nz = std::min<int64_t>(nz, max_height);
    // Worked out again after the height limits, so the stored velocity and the move agree with the
    // height actually reached.
    d[2] = static_cast<int32_t>(nz - drone->position.z);
    drone->velocity[0] = d[0];
    drone->velocity[1] = d[1];
    drone->velocity[2] = d[2];
    // 5.
    if (off_map(nx) || off_map(ny)) {
        // Leaving the map kills the aircraft and takes its object out of the world instead of
        // moving it there.
        kill_drone(drone);
        remove_mobile_object(&drone->object);
        return;
    }
    move_mobile_object(&drone->object, d[0], d[1], d[2]);
}

// ---- Helpers ----------------------------------------------------------------------------------

int32_t get_heading_to_waypoint(const drone_record* drone)
{
    const waypoint_record* w = drone->current_waypoint;
    if (!w)
        return 0;
    // The subtraction wraps, so a bearing of 10 degrees on a heading of 350 gives +20. Positive
    // means a turn towards higher headings.
    return signed_angle(bearing(drone->position.x, drone->position.y, w->x, w->y) - drone->heading);
}

int32_t get_heading_to_target(const drone_record* drone, const drone_record* other)
{
    return signed_angle(bearing(drone->position.x, drone->position.y, other->position.x, other->position.y) -
                        drone->heading);
}

int32_t find_angle_between_line_and_xy_plane(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2)
{
    int32_t across = distance_2d(x1, y1, x2, y2);
    // Positive when the second point is higher; as high as it is far gives 45 degrees.
    return signed_angle(iarctan360f(add_wrapping(z2, -z1), across));
}

int32_t get_pitch_to_target(const drone_record* drone, const drone_record* other)
{
    const viewpoint& a = drone->position;
    const viewpoint& b = other->position;
    return signed_angle(static_cast<uint32_t>(find_angle_between_line_and_xy_plane(a.x, a.y, a.z, b.x, b.y, b.z)) -
                        drone->pitch);
}

int32_t get_pitch_to_waypoint(const drone_record* drone)
{
    const waypoint_record* w = drone->current_waypoint;
    if (!w)
        return 0;
    const viewpoint& a = drone->position;
    return signed_angle(static_cast<uint32_t>(find_angle_between_line_and_xy_plane(a.x, a.y, a.z, w->x, w->y, w->z)) -
                        drone->pitch);
}

int32_t get_velocity_matching_acceleration(const drone_record* drone, int32_t target_speed)
{
    int32_t a = get_air_drone_characteristics(drone)[characteristic_acceleration];
    // The same rule as the speed step of plane_fly_to: a share of the acceleration column, full
    // once the gap is a second's worth or more.
    return q31_fraction(static_cast<int64_t>(target_speed) - drone->speed, a);
}

int32_t dot_product_int(const int32_t a[3], const int32_t b[3])
{
    int64_t sum = static_cast<int64_t>(a[0]) * b[0] + static_cast<int64_t>(a[1]) * b[1] +
                  static_cast<int64_t>(a[2]) * b[2];
    // Adding half a unit before the shift rounds to nearest. The sum fits 64 bits as long as the
    // Q31 vectors are no longer than 1.
    return static_cast<int32_t>(clamp64((sum + (1LL << 30)) >> 31, INT32_MIN, INT32_MAX));
}

double dot_product_double(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

double get_double_vec_mag(const double v[3])
{
    return std::sqrt(dot_product_double(v, v));
}

void double_normalise(double v[3])
{
    double m = get_double_vec_mag(v);
    // A zero vector has no direction and is left as it is, which avoids a division by zero.
    if (m <= 0)
        return;
    for (int32_t i = 0; i < 3; ++i)
        v[i] /= m;
}

int32_t bound_addition(int32_t a, int32_t b, int32_t low, int32_t high)
{
    // Adds in 64 bits, so a sum that would overflow 32 lands on the bound instead of wrapping.
    return static_cast<int32_t>(clamp64(static_cast<int64_t>(a) + b, low, high));
}

static int32_t per_second(int32_t component)
{
    // A zero time step, or a move whose rate would reach 2^31 per second, gives 0. Otherwise 1600
    // units in a sixteenth of a second give 25600.
    if (delta_time <= 0 || std::abs(static_cast<int64_t>(component)) >= delta_time)
        return 0;
    return static_cast<int32_t>((static_cast<int64_t>(component) << 31) / delta_time);
}

int32_t get_drone_velocity_x(const drone_record* drone)
{
    return per_second(drone->velocity[0]);
}

int32_t get_drone_velocity_y(const drone_record* drone)
{
    return per_second(drone->velocity[1]);
}

int32_t get_drone_velocity_z(const drone_record* drone)
{
    return per_second(drone->velocity[2]);
}

} // namespace skarn
