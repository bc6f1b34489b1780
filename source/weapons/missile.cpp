// source/weapons/missile.cpp
#include "source/weapons/missile.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/laser.h"
#include "source/drone/drone.h"
#include "source/drone/air_combat.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/models/atmos.h"
#include "source/models/fmmaths.h"
#include "source/models/model.h"
#include "source/sound/speech.h"
#include "source/weapons/bombs.h"
#include "source/weapons/damage.h"
#include "source/weapons/weapdata.h"

namespace skarn {

// Works out how a round changes speed, turns and moves in one step. calculate_round_movement picks
// the flight model by round class; guided missiles then find a target, test it against the seeker
// cone, turn towards a lead point and call move_the_missile. The displacement is returned through
// move, although rail riding and a proximity burst write the round's position directly. Heading,
// pitch and roll are the master attitude and the matrix is derived from them, so turning code has
// to rebuild it before moving. delta_time, frame_time and game_clock_time drive the calculations,
// while set_round_velocity handles the speed along the nose separately.
static const char missile_path[] = "\\source\\weapons\\missile";

// Angles are binary with a full turn of 2^32, so a degree is 4,294,967,296 / 360, rounded. Lengths
// use 256 units to the foot, which makes 25 ft equal 6,400.
static constexpr int32_t one_degree = 11930465;
static constexpr int32_t gravity = 8192;                // 32 ft/s2
static constexpr int32_t rail_length = 6400;            // 25 ft
static constexpr int32_t drone_rail_drop = 1536;        // 6 ft below a drone launcher
static constexpr int32_t five_degrees = 59652324;
static constexpr int32_t four_degrees = 47721859;
static constexpr int32_t radio_channel = 1;

// ---- Small helpers ---------------------------------------------------------------------------------

static const weapon_record& weapon_of(const weapon_round* round)
{
    return weapons_data[round->type];
}

static double step_seconds()
{
    return delta_time / 2147483647.0;
}

// Saturates where add_angle wraps: a position or speed must stop at its limit, since wrapping
// would flip its sign.
static int32_t saturated_add(int32_t a, int64_t b)
{
    return q31_saturate(q31_wide{a} + b);
}

// The limit must not be negative, or the two tests would contradict each other.
static int32_t clamp_angle(int32_t angle, int32_t limit)
{
    if (angle > limit)
        return limit;
    if (angle < -limit)
        return -limit;
    return angle;
}

// A rate in binary angle per second over this step.
static int32_t per_step(int64_t rate)
{
    // A rate of 5 degrees per second over a step of 0x10000000, an eighth of a second, gives 0.625
    // degree.
    return q31_round(q31_wide{rate} * delta_time);
}

// Wrapping is wanted here: 170 degrees plus 20 becomes -170. It is done unsigned because signed
// overflow is undefined.
static void add_angle(int32_t* angle, int32_t change)
{
    *angle = static_cast<int32_t>(static_cast<uint32_t>(*angle) + static_cast<uint32_t>(change));
}

// Has to follow a change to heading, pitch or roll. forward_axis reads the matrix, so without this
// the round would still move along its old nose direction.
static void rebuild_orientation(weapon_round* round)
{
    get_transformation_matrix(static_cast<binary_angle>(round->heading), static_cast<binary_angle>(round->pitch),
                              static_cast<binary_angle>(round->roll), round->viewpoint.matrix);
}

static const int32_t* forward_axis(const weapon_round* round)
{
    return &round->viewpoint.matrix[3];
}

static drone_record* launching_drone(const weapon_round* round)
{
    return get_target_as_drone_func(round->launcher);
}

static int32_t is_player_aircraft(const drone_record* drone)
{
    return drone && drone == user_drone;
}

static int32_t range_between(const int32_t a[3], const int32_t b[3])
{
    // Squares of differences beyond 46,340 units no longer fit in 32 bits, so the sum is formed in
    // doubles.
    const double dx = double(b[0]) - a[0], dy = double(b[1]) - a[1], dz = double(b[2]) - a[2];
    return truncate_to_int32(std::sqrt(dx * dx + dy * dy + dz * dz));
}

static const int32_t* round_position(const weapon_round* round)
{
    // Treats x, y and z as an array of three, which relies on them staying adjacent and in this
    // order in the viewpoint.
    return &round->viewpoint.x;
}

// ---- Air density ---------------------------------------------------------------------------------

// The density against sea level at 0, 1,000, ..., 69,000 ft and at 70,000 ft.
struct density_table {
    double ratio[70];
    double top;
};

static const density_table& density_ratios()
{
    // Filled once, on the first call, and shared afterwards. Dividing by the sea-level density
    // makes the first entry 1.
    static const density_table table = [] {
        density_table t{};
        const double sea_level = get_rho_from_alt(0.0);
        for (int32_t i = 0; i < 70; i++)
            t.ratio[i] = get_rho_from_alt(i * 1000.0) / sea_level;
        t.top = get_rho_from_alt(70000.0) / sea_level;
        return t;
    }();
    return table;
}

double sigma(int32_t altitude)
{
    if (altitude <= 0)
        return 1.0;
    if (altitude > 17919999)
        return density_ratios().top;
    // An index step is 1,000 ft, or 256,000 units, with no interpolation: 2,560,000 reads entry 10
    // and so does anything below 2,816,000. The test above limits the index to 69.
    return density_ratios().ratio[altitude / 256000];
}

// ---- Speed law -----------------------------------------------------------------------------------

static int32_t motor_acceleration(const weapon_round* round)
{
    // These values replace the table's acceleration. In units of 256 to the foot, 51,200 is 200
    // ft/s2 and the fallback 38,400 is 150; surface-to-air missiles that are not listed use their
    // own table value.
    switch (round->type) {
    case 42:
        return 51200;
    case 23:
    case 24:
        return 38400;
    case 25:
    case 26:
        return 179200;
    case 27:
    case 28:
        return 12800;
    default:
        break;
    }
    if (weapon_of(round).category == weapon_category_sam)
        return weapon_of(round).motor_acceleration;
    return 38400;
}

// Changes the scalar speed and leaves the velocity vector alone; move_the_missile later draws that
// vector towards this speed along the nose.
void set_round_velocity(weapon_round* round)
{
    const weapon_record& w = weapon_of(round);
    // 1. The motor, then the table speed once it has burnt out.
    if (round->flags & round_motor_burning) {
        // Speed 100,000 with acceleration 38,400 over 0.1 second becomes 103,840, capped at the
        // table speed.
        const int32_t gained = truncate_to_int32(round->speed + frame_time * motor_acceleration(round));
        round->speed = gained < w.speed ? gained : w.speed;
        // At burn-out the round is set to the table speed even if it had not reached it, and
        // clearing the bit leaves later steps to drag and, for types 44 and 45, the sustainer.
        if (game_clock_time - round->launch_time > w.motor_time) {
            round->speed = w.speed;
            round->flags &= static_cast<uint8_t>(~round_motor_burning);
        }
    } else if (round->speed < w.speed && (round->type == 44 || round->type == 45)) {
        // 2. The cruise missiles' sustainers regain speed.
        const int32_t gained = truncate_to_int32(round->speed + frame_time * 12800.0);
        round->speed = gained < w.speed ? gained : w.speed;
    }
    // 3. Drag.
    if (w.drag != 0.0) {
        const double v = round->speed;
        // The loss grows with the square of the speed. With v = 200,000, drag 0.000001, density
        // ratio 1 and 0.1 second it is 200,000 * 0.2 * 0.1 = 4,000.
        round->speed = truncate_to_int32(v - v * (sigma(round->viewpoint.z) * w.drag * v) * frame_time);
    }
    // 4.
    if (round->speed < 0)
        round->speed = 0;
}

// ---- Moving --------------------------------------------------------------------------------------

void move_the_missile(weapon_round* round, int32_t move[3], int32_t on_rail, int32_t launching, int32_t falling)
{
    // 1. The blend, and a launcher's speed taken over.
    double blend = 0.5;
    if (drone_record* launcher = launching_drone(round)) {
        int32_t compared, carried;
        if (is_player_aircraft(launcher)) {
            compared = truncate_to_int32(cockpit_display_values.airspeed * 432.0);
            carried = truncate_to_int32(model_true_airspeed * 432.0);
        } else {
            compared = carried = get_drone_speed(launcher);
        }
        // A round just off its launcher but no faster than it takes over the launcher's speed plus
        // what it gained on the rail. A blend of 1 applies that at once, so the launcher does not
        // overtake it.
        if (!on_rail && launching && !falling && compared >= round->speed) {
            round->speed = saturated_add(round->rail_speed, carried);
            blend = 1.0;
        } else if (launching && falling) {
            // A falling round gets gravity on its vertical velocity. A blend of 0 then keeps the
            // nose direction from pulling that velocity back, so the round drops with the momentum
            // it has.
            round->velocity[2] = saturated_add(round->velocity[2], -int64_t{q31_mul(gravity, delta_time)});
            round->speed = carried;
            blend = 0.0;
        }
    }
    // 2.
    const int32_t* forward = forward_axis(round);
    for (int i = 0; i < 3; i++) {
        const int64_t wanted = q31_mul(round->speed, forward[i]);
        const int64_t difference = wanted - round->velocity[i];
        round->velocity[i] = saturated_add(round->velocity[i], static_cast<int64_t>(blend * double(difference)));
    }
    // 3.
    if (on_rail) {
        // The displacement uses the rail speed from before the increase below. As
        // initialise_weapon_round sets it to 0, the first rail step does not advance the round.
        const int32_t along = q31_mul(delta_time, round->rail_speed);
        for (int i = 0; i < 3; i++)
            move[i] = q31_mul(along, forward[i]);
        round->rail_speed = saturated_add(round->rail_speed, round->speed);
        return;
    }
    for (int i = 0; i < 3; i++)
        move[i] = q31_mul(round->velocity[i], delta_time);
}

// The round sits on its rail under the player's aircraft: the aircraft's attitude, its position
// plus the offset in world axes and its velocity.
static void ride_player_aircraft(weapon_round* round, int32_t move[3])
{
    const drone_record* aircraft = user_drone;
    // The matrix is copied along with the three angles, so they agree without a rebuild.
    for (int i = 0; i < 9; i++)
        round->viewpoint.matrix[i] = aircraft->position.matrix[i];
    round->heading = static_cast<int32_t>(aircraft->heading);
    round->pitch = static_cast<int32_t>(aircraft->pitch);
    round->roll = static_cast<int32_t>(aircraft->roll);
    const vec3d offset{round->launch_offset[0], round->launch_offset[1], round->launch_offset[2]};
    vec3d world;
    // The launch offset is held in the aircraft's axes, so it is turned into world axes first;
    // added directly, it would be right for one attitude alone.
    mat_mul_brannock(aircraft->position.matrix, &offset, &world);
    round->viewpoint.x = saturated_add(aircraft->position.x, world.x);
    round->viewpoint.y = saturated_add(aircraft->position.y, world.y);
    round->viewpoint.z = saturated_add(aircraft->position.z, world.z);
    vec3d velocity{};
    get_model_world_velocity_vector(&velocity);
    round->velocity[0] = velocity.x;
    round->velocity[1] = velocity.y;
    round->velocity[2] = velocity.z;
    // Comes after the attitude and velocity are set, because move_the_missile reads both. It gives
    // the advance along the rail on top of the position just written.
    move_the_missile(round, move, 1, 1, 0);
}

static int32_t has_launch_offset(const weapon_round* round)
{
    // initialise_weapon_round zeroes the offset, so a nonzero value means a rail position was
    // stored after the round was built.
    return round->launch_offset[0] != 0 || round->launch_offset[1] != 0 || round->launch_offset[2] != 0;
}

static int32_t rides_player_aircraft(const weapon_round* round)
{
    return has_launch_offset(round) && is_player_aircraft(launching_drone(round));
}

void calculate_unguided_round_move(weapon_round* round, int32_t move[3])
{
    const weapon_record& w = weapon_of(round);
    // The nose drops by one 1 g step before the move, so the path curves down with gravity instead
    // of staying straight.
    if ((w.category == weapon_category_gun || round->type == 60) && (w.flags & weapon_flag_fixed_forward))
        pitch_round_down(round, 1.0);
    if (round->range_from_launcher < rail_length && rides_player_aircraft(round)) {
        ride_player_aircraft(round, move);
        return;
    }
    move_the_missile(round, move, 0, 1, 0);
}

void calculate_round_movement(weapon_round* round, int32_t move[3])
{
    // Zeroed first because some paths return without writing it, such as a ballistic shell or a
    // missile that has just burst; they then stay where they are.
    move[0] = move[1] = move[2] = 0;
    const weapon_record& w = weapon_of(round);
    switch (w.round_class) {
    case 1:
        calculate_unguided_round_move(round, move);
        return;
    case 2:
        if (w.category == weapon_category_bomb)
            calculate_guided_bomb_round_move(round, move);
        else
            calculate_guided_missile_round_move(round, move);
        return;
    case 3:
        return;
    case 4:
    case 5:
    case 6:
        // The CBU-15's rocket stage flies like an unguided rocket.
        if (round->type == 29 && round->stage > 3)
            calculate_unguided_round_move(round, move);
        else
            calculate_simple_round_move(round, move);
        return;
    default:
        debug_log_fatal_long("Unknown weapon round type.", missile_path, __LINE__);
        return;
    }
}

// ---- Directions and turns ------------------------------------------------------------------------

void get_rounds_direction_change_to_target(const weapon_round* round, const int32_t point[3],
                                           int32_t* heading_error, int32_t* pitch_error)
{
    int64_t d[3] = {int64_t{point[0]} - round->viewpoint.x, int64_t{point[1]} - round->viewpoint.y,
                    int64_t{point[2]} - round->viewpoint.z};
    // The angle functions take 32-bit components; halving all three keeps the angles.
    while (std::llabs(d[0]) > 0x3FFFFFFF || std::llabs(d[1]) > 0x3FFFFFFF || std::llabs(d[2]) > 0x3FFFFFFF)
        for (int64_t& c : d)
            c /= 2;
    // The later subtraction wraps, so the error is the shorter way round: bearing 10 with heading
    // 350 gives +20 degrees, not -340.
    const binary_angle bearing = iarctan360f(static_cast<int32_t>(d[0]), static_cast<int32_t>(d[1]));
    const double horizontal = std::sqrt(double(d[0]) * double(d[0]) + double(d[1]) * double(d[1]));
    const binary_angle elevation = iarctan360f(static_cast<int32_t>(d[2]), truncate_to_int32(horizontal));
    *heading_error = static_cast<int32_t>(bearing - static_cast<binary_angle>(round->heading));
    *pitch_error = static_cast<int32_t>(elevation - static_cast<binary_angle>(round->pitch));
}

int32_t MaxTurn(const weapon_round* round)
{
    // Whole feet per second, held to 170..10,000 so that a slow round cannot be given an enormous
    // turn rate.
    int32_t v = round->speed / 256;
    if (v < 170)
        v = 170;
    if (v > 10000)
        v = 10000;
    const double g = weapon_of(round).max_turn / 8192.0;
    // A max_turn of 81,920 is 10 g. At 1,000 ft/s that is 10 * 32.1768 / 1,000 * 57.2958 = 18.4,
    // truncated to 18 degrees per second, or 2.25 degrees in an eighth of a second.
    const int64_t rate = truncate_to_int32(g * 32.1768 / v * 57.2958);
    return per_step(rate * one_degree);
}

// One pull of 1 g this step: the pitch change in binary angle, before the factor.
static double one_g_pitch_step(const weapon_round* round)
{
    // Drag can leave a round all but stopped: below 1 ft/s the pull is that of 1 ft/s.
    double feet_per_second = round->speed / 256.0;
    if (feet_per_second < 1.0)
        feet_per_second = 1.0;
    // The cosine leaves the part of gravity across the nose: full when level, none when pointing
    // straight up or down. Level at 1,000 ft/s this gives 1.845 degrees per second.
    const double cosine = table_cosine(static_cast<binary_angle>(round->pitch)) / 2147483648.0;
    return cosine * (1845.0 * step_seconds()) * one_degree / feet_per_second;
}

void pitch_round_down(weapon_round* round, double factor)
{
    add_angle(&round->pitch, -truncate_to_int32(factor * one_g_pitch_step(round)));
    rebuild_orientation(round);
}

void pitch_round_up(weapon_round* round, double factor)
{
    add_angle(&round->pitch, truncate_to_int32(factor * one_g_pitch_step(round)));
    rebuild_orientation(round);
}

// Turns the round by the two errors and rebuilds its orientation.
static void steer(weapon_round* round, int32_t heading_change, int32_t pitch_change)
{
    add_angle(&round->heading, heading_change);
    add_angle(&round->pitch, pitch_change);
    rebuild_orientation(round);
}

// ---- Targets -------------------------------------------------------------------------------------

int32_t GroundForceIllumination(target_handle* handle, int32_t out[3])
{
    // When this returns 0, out has not been written, so the caller must test the result before
    // using the point.
    if (!handle || !target_laser_designated_by_ground_forces(handle))
        return 0;
    get_target_position(handle, out);
    return 1;
}

int32_t get_weapon_intercept_point(weapon_round* round, target_handle* target, int32_t out[3])
{
    int32_t position[3], heading[3];
    get_target_position(target, position);
    get_target_heading_vector(target, heading);
    const vec3d from{round->viewpoint.x, round->viewpoint.y, round->viewpoint.z};
    const vec3d at{position[0], position[1], position[2]};
    const vec3d direction{heading[0], heading[1], heading[2]};
    vec3d aim;
    // Solved for the speeds and heading of this moment, so the point goes stale as either side
    // moves and is worked out afresh in each pursuit step.
    get_intercept_point(&from, round->speed, &at, &direction, get_target_speed(target), -1, &aim);
    out[0] = aim.x;
    out[1] = aim.y;
    out[2] = aim.z;
    return aim.z;
}

// Gives the straight-line distance to the point and changes nothing in the round.
int32_t ProcessPreProgrammedWeapons(const weapon_round* round, const int32_t point[3])
{
    return range_between(round_position(round), point);
}

// A handle can exist and still be empty, so both the pointer and the type are tested.
static int32_t live(const target_handle* handle)
{
    return handle && handle->type != target_kind_none;
}

// ---- Seeker cone and proximity burst -------------------------------------------------------------

// A random member of the player's task other than the player, for a radio call; none alone.
static drone_record* random_wingman()
{
    task_record* task = get_user_task();
    int32_t count = 0;
    for (drone_record* d = get_task_drone(task); d; d = get_next_drone(d))
        if (d != user_drone)
            count++;
    // Returning here also keeps the remainder below from dividing by zero.
    if (count == 0)
        return nullptr;
    int32_t pick = skarn::rand() % count;
    for (drone_record* d = get_task_drone(task); d; d = get_next_drone(d))
        if (d != user_drone && pick-- == 0)
            return d;
    return nullptr;
}

static void play_wingman_radio(int32_t list)
{
    drone_record* wingman = random_wingman();
    // A sample id of -1 stands for no wingman to name, as when the player flies alone.
    play_random_radio_sample(wingman ? get_wingman_id_sample(wingman) : -1, list, 0, radio_channel);
}

// The calls when a seeker loses its target: the player's side misses, or a missile at the
// player's side goes astray.
static void play_miss_calls(weapon_round* round)
{
    drone_record* launcher = launching_drone(round);
    if (!launcher)
        return;
    task_record* players = get_user_task();
    // The launcher's side is tested first, so a round fired by the player's task never reaches the
    // calls for a missile aimed at that task.
    if (launcher->task == players) {
        // No call is made in the first 200 clock counts after launch.
        if (game_clock_time - round->launch_time <= 200)
            return;
        if (is_player_aircraft(launcher))
            play_pilot_sample(45);
        else
            play_wingman_radio(29);
        return;
    }
    drone_record* aimed_at = get_target_as_drone_func(&round->words.guided.target);
    if (!aimed_at || !players || aimed_at->task != players)
        return;
    if (is_player_aircraft(aimed_at))
        play_pilot_sample(54);
    else
        play_wingman_radio(55);
}

// A result of 1 means the target is lost. A result of 0 means either that it is still in the cone
// or that the round has burst, and the caller tells these apart by round_launched.
int32_t DetermineLockStatus(weapon_round* round, const int32_t target_position[3], int32_t heading_error,
                            int32_t pitch_error)
{
    const weapon_record& w = weapon_of(round);
    const int64_t cone = w.round_class == 3 || w.round_class == 4 ? 0 : std::llabs(int64_t{w.spread});
    // Widened before taking the absolute value, since the most negative 32-bit angle has no
    // positive counterpart.
    const int64_t h = std::llabs(int64_t{heading_error}), p = std::llabs(int64_t{pitch_error});
    if (h <= cone && p <= cone)
        return 0;
    // 1,431,655,765 is a third of a full turn, 120 degrees. An error between the cone and this
    // angle is a plain loss with no burst test.
    if (h > 1431655765 || p > 1431655765) {
        // Passed: the closest approach of the last move decides between a burst and a miss.
        const vec3d from{round->previous_position[0], round->previous_position[1], round->previous_position[2]};
        const vec3d to{round->viewpoint.x, round->viewpoint.y, round->viewpoint.z};
        const vec3d target{target_position[0], target_position[1], target_position[2]};
        vec3d closest;
        // The test covers the whole segment flown in the last move, so a fast round that jumped
        // past the target between two steps is still caught.
        const int32_t distance = get_closest_approach_point(&from, &to, &target, &closest);
        if (int64_t{distance} <= 3 * int64_t{w.blast_radius}) {
            // The round is moved back to the closest point, so it ends where the damage is applied
            // and not beyond the target.
            round->viewpoint.x = closest.x;
            round->viewpoint.y = closest.y;
            round->viewpoint.z = closest.z;
            damage_anything_in_range(&closest, round);
            round->flags &= static_cast<uint8_t>(~round_launched);
            return 0;
        }
    }
    play_miss_calls(round);
    // Replaces the 0 that the construct stored, and the lock pointer and locked bit are dropped
    // with it so that the round's lock state is consistent.
    round->words.guided.next_lock_check = 0x7FFFFFFF;
    round->lock = nullptr;
    round->words.guided.target_flags &= static_cast<uint8_t>(~round_locked_bit);
    return 1;
}

// ---- Pursuit ---------------------------------------------------------------------------------------

void InterceptTarget(weapon_round* round, target_handle* target, const int32_t target_position[3])
{
    // 1. The lead point, shifted by whatever the caller moved the target's position (the weave).
    int32_t aim[3], actual[3];
    get_weapon_intercept_point(round, target, aim);
    get_target_position(target, actual);
    // Adding the difference keeps the lead and the shift together: with the target at 300,000, a
    // passed height of 364,000 and a lead height of 310,000, the aim height becomes 374,000.
    for (int i = 0; i < 3; i++)
        aim[i] = saturated_add(aim[i], int64_t{target_position[i]} - actual[i]);
    // 2. Low down and still far off: no lower than 100 ft.
    if (aim[2] < 25600) {
        const double dx = double(aim[0]) - round->viewpoint.x, dy = double(aim[1]) - round->viewpoint.y;
        // The limit holds while the horizontal distance is more than two seconds of flight at the
        // present speed; closer in, the true height is used so that a low target can be hit.
        if (std::sqrt(dx * dx + dy * dy) > 2.0 * round->speed)
            aim[2] = 25600;
    }
    // 3.
    int32_t heading_error, pitch_error;
    get_rounds_direction_change_to_target(round, aim, &heading_error, &pitch_error);
    const int32_t limit = MaxTurn(round);
    // The limit applies to each axis separately, so a diagonal turn can be about 1.41 times as
    // large as one in a single plane.
    steer(round, clamp_angle(heading_error, limit), clamp_angle(pitch_error, limit));
}

// ---- The guided missile ----------------------------------------------------------------------------

// Straight flight off the launcher before guidance starts.
static void fly_off_launcher(weapon_round* round, int32_t move[3])
{
    // These types are dropped and not railed, so they go straight to the falling move whatever
    // range they have covered.
    if (round->type >= 44 && round->type <= 47) {
        move_the_missile(round, move, 0, 1, 1);
        return;
    }
    if (round->range_from_launcher > rail_length - 1) {
        move_the_missile(round, move, 0, 1, 0);
        return;
    }
    if (rides_player_aircraft(round)) {
        ride_player_aircraft(round, move);
        return;
    }
    if (drone_record* launcher = launching_drone(round)) {
        // The round is put back below the drone in each step until it has covered the rail length,
        // so it stays with a moving launcher.
        round->viewpoint.x = launcher->position.x;
        round->viewpoint.y = launcher->position.y;
        round->viewpoint.z = saturated_add(launcher->position.z, -drone_rail_drop);
        move_the_missile(round, move, 1, 1, 0);
        return;
    }
    move_the_missile(round, move, 0, 1, 0);
}

void calculate_guided_missile_round_move(weapon_round* round, int32_t move[3])
{
    const weapon_record& w = weapon_of(round);
    // 1. The target.
    target_handle* target = nullptr;
    // Type 27 follows the spot of the player's laser and not the stored target, so switching the
    // laser off takes its guidance away at once.
    if (round->type == 27)
        target = is_laser_on_and_ok() ? get_flir_laser_target() : nullptr;
    else if (w.man_in_loop)
        target = round->words.guided.target_flags & round_has_target_bit ? &round->words.guided.target : nullptr;
    else
        target = get_rounds_adjusted_target(round);
    if (target && !live(target))
        target = nullptr;
    // 2.
    int32_t position[3] = {0, 0, 0};
    if (target) {
        get_target_position(target, position);
        int32_t lit[3];
        if (GroundForceIllumination(target, lit))
            for (int i = 0; i < 3; i++)
                position[i] = lit[i];
        // Runs ahead of the straight-flight test, so the target drone is told of the missile while
        // it is still leaving its launcher.
        if (drone_record* drone = get_target_as_drone_func(target))
            notify_drone_missile_locked(drone, round);
    }
    // 3. Straight flight.
    if (round->range_from_launcher < w.guidance_start_distance && w.category != weapon_category_sam) {
        fly_off_launcher(round, move);
        return;
    }
    // 4. Nothing to guide on: the round sinks at 10 ft/s2.
    if (!target) {
        round->velocity[2] = saturated_add(round->velocity[2], -int64_t{q31_mul(2560, delta_time)});
        move_the_missile(round, move, 0, 0, 0);
        return;
    }
    // 5.
    if (round->type == 44) {
        calculate_harpoon_round_move(round, move, target);
        return;
    }
    if (round->type == 45) {
        calculate_slam_round_move(round, move, target);
        return;
    }
    // 6. The seeker cone.
    int32_t heading_error, pitch_error;
    get_rounds_direction_change_to_target(round, position, &heading_error, &pitch_error);
    if (DetermineLockStatus(round, position, heading_error, pitch_error)) {
        // After a loss the round flies on as an unguided one, with gravity and rail handling as
        // calculate_unguided_round_move applies them.
        if (round->flags & round_launched)
            calculate_unguided_round_move(round, move);
        return;
    }
    // The cone test can end in a burst that clears this bit; moving on would carry a finished
    // round past its burst point.
    if (!(round->flags & round_launched))
        return;
    // 7. A surface-to-air missile weaves 500 ft up and down at anything but the player.
    if (w.category == weapon_category_sam && !is_player_aircraft(get_target_as_drone_func(target)) &&
        position[2] > 25600) {
        // At a sine of 1 the shift is 500 * 256 = 128,000 units. It changes the local position
        // alone, which InterceptTarget turns into an offset on the lead point. Low targets are
        // excluded, so the weave does not aim the missile into the ground.
        const double wave = std::sin(game_clock_time * 0.005 * 0.25) * 500.0;
        position[2] = saturated_add(position[2], int64_t{256} * static_cast<int64_t>(wave));
    }
    // 8.
    InterceptTarget(round, target, position);
    move_the_missile(round, move, 0, 0, 0);
}

// ---- The sea-skimmer -----------------------------------------------------------------------------

// Along the nose at the round's speed for this step.
static void move_along_nose(weapon_round* round, int32_t move[3])
{
    const int32_t* forward = forward_axis(round);
    const int32_t distance = q31_mul(round->speed, delta_time);
    for (int i = 0; i < 3; i++) {
        move[i] = q31_mul(distance, forward[i]);
        // The velocity is overwritten and not blended, so the sea-skimmer has no sideslip and
        // keeps no momentum from its old direction.
        round->velocity[i] = q31_mul(round->speed, forward[i]);
    }
}

static void descend_and_level_off(weapon_round* round)
{
    const double seconds = step_seconds();
    const double pitch_radians = static_cast<int32_t>(round->pitch) * (std::numbers::pi / 2147483648.0);
    // This step's climb, and the climb after one more 1-g pull.
    const double climb = round->speed * seconds * (forward_axis(round)[2] / 2147483648.0);
    // climb is negative in a descent, and gain tells how much of that sink one more pull would
    // remove in a step. The choices below weigh this against the height left.
    const double pull = one_g_pitch_step(round);
    const double climb_after = round->speed * seconds * std::sin(pitch_radians + pull * (std::numbers::pi / 2147483648.0));
    const double gain = climb_after - climb;
    const int32_t z = round->viewpoint.z;

    if (round->pitch > one_degree) {
        pitch_round_down(round, 1.0);
        return;
    }
    // Within a degree of level and under 100 ft the descent is over. Setting the motor bit makes
    // set_round_velocity accelerate the round again, or raise it to the table speed at once if its
    // burning time has passed since launch.
    if (round->pitch >= -one_degree && z < 25600) {
        round->pitch = 0;
        rebuild_orientation(round);
        round->flags |= round_motor_burning;
        round->stage = 1;
        return;
    }
    if (z >= 7680) {
        // The climb that must be taken out before 30 ft.
        const double needed = climb * climb / (2.0 * (z - 7680.0) + 0.01);
        if (gain > 1.5 * needed) {
            // Steepening stops at 45 degrees nose down.
            if (gain > 2.0 * needed && round->pitch >= -536870911)
                pitch_round_down(round, 1.0);
            return;
        }
    }
    if (round->pitch + pull < 1.0) {
        pitch_round_up(round, 1.0);
        return;
    }
    // The last part of a pull: no further than level.
    const double divisor = pull - round->pitch;
    if (divisor != 0.0)
        pitch_round_up(round, -round->pitch / divisor);
}

void calculate_harpoon_round_move(weapon_round* round, int32_t move[3], target_handle* target)
{
    int32_t position[3] = {0, 0, 0};
    if (target)
        get_target_position(target, position);
    int32_t heading_error = 0, pitch_error = 0;
    if (target)
        get_rounds_direction_change_to_target(round, position, &heading_error, &pitch_error);

    // Stage 0 descends, 1 cruises low, 2 climbs, 3 noses over and 4 dives at the target. Each step
    // runs one stage, so a change takes effect in the next step.
    switch (round->stage) {
    case 0:
        descend_and_level_off(round);
        break;
    case 1:
        if (!target) {
            pitch_round_down(round, 1.0);
            break;
        }
        // The pitch change is 0, which keeps the cruise level while the heading turns at up to 5
        // degrees per second. The climb starts inside 4,199,475 units, about 16,400 ft.
        steer(round, clamp_angle(heading_error, per_step(five_degrees)), 0);
        if (range_between(round_position(round), position) < 4199475)
            round->stage = 2;
        break;
    case 2:
        // Pulls 9 g until the nose is about 50 degrees up, then holds that climb to 8,000 ft.
        if (round->pitch < 596523236)
            pitch_round_up(round, 9.0);
        if (round->viewpoint.z > 2048000)
            round->stage = 3;
        break;
    case 3:
        pitch_round_down(round, 9.0);
        // The push-over goes on until the nose is about 75 degrees down.
        if (round->pitch < -894784852)
            round->stage = 4;
        break;
    case 4:
        if (!target)
            break;
        // A target astern is dived at, never climbed to.
        if (std::llabs(int64_t{heading_error}) > 0x40000000 && pitch_error > 0)
            pitch_error = -pitch_error;
        steer(round, clamp_angle(heading_error, per_step(four_degrees)),
              clamp_angle(pitch_error, per_step(four_degrees)));
        break;
    default:
        break;
    }
    move_along_nose(round, move);
}

// ---- The stand-off missile -------------------------------------------------------------------------

// Heading and pitch errors of at most 5 degrees, applied as rates over this step.
static void steer_slam_at(weapon_round* round, const int32_t point[3])
{
    int32_t heading_error, pitch_error;
    get_rounds_direction_change_to_target(round, point, &heading_error, &pitch_error);
    // The limited error serves as a rate: 2 degrees off turns at 2 degrees per second, and 20
    // degrees off at 5. The turn therefore eases out as the round lines up.
    steer(round, per_step(clamp_angle(heading_error, five_degrees)), per_step(clamp_angle(pitch_error, five_degrees)));
}

void calculate_slam_round_move(weapon_round* round, int32_t move[3], target_handle* target)
{
    int32_t position[3];
    get_target_position(target, position);
    const int32_t range = range_between(round_position(round), position);
    // Far out the round steers at its stored target and resets the lock to it, so a lock given by
    // update_slam_target counts from 8,398,950 units inwards, about 32,800 ft.
    if (range > 8398950) {
        round->lock = &round->words.guided.target;
        // Inside 419,948 units, about 1,640 ft, or without a live lock, the round is not steered
        // and flies on as it points.
        steer_slam_at(round, position);
    } else if (range > 419948 && live(round->lock)) {
        int32_t aim[3];
        get_target_position(round->lock, aim);
        steer_slam_at(round, aim);
    }
    move_the_missile(round, move, 0, 0, 0);
}

void update_slam_attitude(weapon_round* round, int32_t dx, int32_t dy)
{
    if (!round)
        return;
    // Dropping the lock keeps calculate_slam_round_move from steering against the manual input at
    // middle range.
    round->lock = nullptr;
    const double unit = 0.2 * one_degree;
    // Each count of dx is worth 0.2 degree per second, so 10 gives 2 and anything from 25 up is
    // held at 5. The minus sign makes a positive dx lower the heading.
    const int32_t heading_rate = clamp_angle(truncate_to_int32(-double(dx) * unit), five_degrees);
    const int32_t pitch_rate = clamp_angle(truncate_to_int32(double(dy) * unit), five_degrees);
    steer(round, per_step(heading_rate), per_step(pitch_rate));
}

void update_slam_target(weapon_round* round, target_handle* handle)
{
    if (round)
        round->lock = handle;
}

} // namespace skarn
