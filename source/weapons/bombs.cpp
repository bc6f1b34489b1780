// source/weapons/bombs.cpp
#include "source/weapons/bombs.h"

#include <cmath>
#include <cstdlib>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/avionics/cameras.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/laser.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/vcockpit.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/weapons/blowup.h"
#include "source/weapons/collide.h"
#include "source/weapons/damage.h"
#include "source/weapons/launch.h"
#include "source/weapons/missile.h"
#include "source/weapons/weapdata.h"

namespace skarn {

// Works out how far a falling round moves in one time step, and changes its stage, shape and
// attitude on the way. A simple round runs its stage, takes on gravity, turns its nose towards its
// flight path and moves along its velocity; a gliding or laser-guided one steers its nose and then
// has its velocity turned onto it. Both paths hand the move back and leave the position to the
// caller. A dispenser builds new rounds at its own viewpoint and then clears its launched flag, on
// which do_collisions ends it. Progress is kept in the round's stage and elapsed.
static constexpr int32_t gravity = 8192;                // 32 ft/s2
// A full turn is 2^32, so ten degrees is 2^32 / 36 = 119304647 and ninety degrees is a quarter of
// the range.
static constexpr int32_t ten_degrees = 119304647;
static constexpr int32_t twenty_degrees = 238609294;
static constexpr int32_t ninety_degrees = 0x40000000;

// The types this unit treats by number.
enum : int32_t {
    mine_bomblet = 11,
    ground_mine = 20,
    runway_cratering_bomb = 29,
    laser_bomb_small = 32,
    laser_bomb_medium = 35,
    glide_bomb_small = 36,
    laser_bomb_large = 38,
    glide_bomb_large = 39,
    combined_effects_munition = 40,
    mine_scatter_bomb = 41,
    combined_effects_bomblet = 43,
    glide_dispenser = 46,
    glide_anti_armour_dispenser = 47,
    anti_armour_munition = 49,
    anti_armour_bomblet = 50,
};

// ---- Small helpers ---------------------------------------------------------------------------------

static const weapon_record& weapon_of(const weapon_round* round)
{
    return weapons_data[round->type];
}

static vec3d position_of(const weapon_round* round)
{
    return {round->viewpoint.x, round->viewpoint.y, round->viewpoint.z};
}

static int32_t height_above_terrain(const weapon_round* round)
{
    // The difference is taken in 64 bits and saturated, so extreme heights cannot wrap; it is
    // negative for a round below the terrain.
    return q31_saturate(int64_t{round->viewpoint.z} - get_terrain_elevation(round->viewpoint.x, round->viewpoint.y));
}

// A rate per second over this step.
static int32_t step_of(int64_t rate)
{
    return q31_round(q31_wide{rate} * delta_time);
}

// Adds in unsigned arithmetic, so an angle passing the half turn wraps round as a binary angle
// should instead of overflowing a signed value.
static void add_angle(int32_t* angle, int64_t change)
{
    *angle = static_cast<int32_t>(static_cast<uint32_t>(*angle) + static_cast<uint32_t>(change));
}

// The signed difference of two binary angles.
static int32_t angle_between(binary_angle to, int32_t from)
{
    // The wrap of the subtraction gives the shorter way round: from 10 degrees to 350 degrees
    // comes out as -20, not 340.
    return static_cast<int32_t>(to - static_cast<binary_angle>(from));
}

// The matrix is derived from the three angles, so a change to one of them has no effect on the
// forward axis, matrix[3] to matrix[5], until this has run.
static void rebuild_orientation(weapon_round* round)
{
    get_transformation_matrix(static_cast<binary_angle>(round->heading), static_cast<binary_angle>(round->pitch),
                              static_cast<binary_angle>(round->roll), round->viewpoint.matrix);
}

// A step of 0.02 s adds 200 x 0.02 = 4 ticks; the sum saturates, so a very old round cannot wrap
// back to an early stage.
static void count_elapsed(weapon_round* round)
{
    round->elapsed = q31_saturate(int64_t{round->elapsed} + step_of(200));
}

// Only the velocity changes here, by about 164 units per second in a step of 0.02 s; the move is
// taken from it later in the step.
static void fall_one_step(weapon_round* round)
{
    round->velocity[2] = q31_saturate(int64_t{round->velocity[2]} - step_of(gravity));
}

static void move_along_velocity(const weapon_round* round, int32_t move[3])
{
    for (int32_t i = 0; i < 3; i++)
        move[i] = q31_mul(round->velocity[i], delta_time);
}

// The velocity turned onto the nose, its length kept.
static void turn_velocity_to_nose(weapon_round* round)
{
    // The squares are summed in double because those of 32-bit velocities would overflow an int32.
    const double length = std::sqrt(double(round->velocity[0]) * round->velocity[0] +
                                    double(round->velocity[1]) * round->velocity[1] +
                                    double(round->velocity[2]) * round->velocity[2]);
    const int32_t speed = truncate_to_int32(length);
    // Elements 3 to 5 of the matrix are the forward axis, so the orientation must be rebuilt
    // before this or the velocity follows the old nose.
    for (int32_t i = 0; i < 3; i++)
        round->velocity[i] = q31_mul(speed, round->viewpoint.matrix[3 + i]);
}

static vec3d velocity_of(const weapon_round* round)
{
    return {round->velocity[0], round->velocity[1], round->velocity[2]};
}

static int32_t horizontal_speed(const weapon_round* round)
{
    return truncate_to_int32(std::hypot(double(round->velocity[0]), double(round->velocity[1])));
}

static int32_t horizontal_distance(const vec3d& a, const int32_t b[3])
{
    return truncate_to_int32(std::hypot(double(b[0]) - a.x, double(b[1]) - a.y));
}

// A random offset of -limit .. +limit from the program-wide generator (0 .. 32767).
static int32_t random_offset(int32_t limit)
{
    // The 64-bit product is needed: 32767 x 2 x 128000 is far past 32 bits. A draw of 0 gives
    // -limit and one of 32767 gives +limit.
    return static_cast<int32_t>(int64_t{rand()} * 2 * limit / 32767 - limit);
}

// The round's 3D object built again as the shape with one variant in its first empty place.
// The instance keeps its owner, side and place in the mobile-object map. A round without a
// built object has none to rebuild.
static void rebuild_object(weapon_round* round, int32_t shape, int32_t variant)
{
    if (!round->instance.world || round->instance.shape == 0)
        return;
    const int32_t variants[] = {variant, 0, 0, 0, 0, 0, 0, 0};
    // The old object is taken down before the new one is built in the same instance. The shape
    // came in by value, so it outlives this call even when it was read from that instance.
    destruct_3d_object(&round->instance);
    construct_3d_object(shape, &round->instance, &round->viewpoint, variants);
}

static void rebuild_variant(weapon_round* round, int32_t variant)
{
    rebuild_object(round, round->instance.shape, variant);
}

static drone_record* launching_drone(const weapon_round* round)
{
    return get_target_as_drone_func(round->launcher);
}

// ---- Submunitions --------------------------------------------------------------------------------

// The dispenser's speed is the submunitions', and its roll comes out before they leave.
static void prepare_release(weapon_round* round)
{
    // Set before the first submunition is built, since release_kind passes no speed of its own.
    set_initial_speed_for_submunitions(round->speed);
    round->roll = 0;
    // The submunitions are built from this viewpoint, so the matrix has to show the levelled roll
    // before release_kind runs.
    rebuild_orientation(round);
}

static void release_kind(weapon_round* round, int32_t type, int32_t count, int32_t value)
{
    drone_record* drone = launching_drone(round);
    // A launcher that is no drone gives null; the test keeps that from matching a null user_drone.
    const bool players = drone && drone == user_drone;
    for (int32_t i = 0; i < count; i++) {
        weapon_round* sub = construct_simple_weapon(type, &round->viewpoint, round->launcher, value, drone);
        // A submunition that cannot be built is skipped and not retried, so fewer than count may
        // come out.
        if (!sub)
            continue;
        // The shot count is stored before launch_round, so the bomblet has its load from its first
        // step.
        if (type == anti_armour_bomblet)
            sub->words.submunition.shots = value;
        launch_round(sub);
        if (players)
            notify_launch_morv_weapon(sub);
    }
}

// Once its load is out the dispenser is no longer launched: the collision check ends it.
static void end_release(weapon_round* round)
{
    // Done last. The round itself stays valid, and its caller still works out a move for it in
    // this step.
    round->flags &= static_cast<uint8_t>(~round_launched);
}

void release_submunitions(weapon_round* round, int32_t type, int32_t count, int32_t value)
{
    // The order is fixed: speed and attitude first, then the submunitions, then the end of the
    // dispenser.
    prepare_release(round);
    release_kind(round, type, count, value);
    end_release(round);
}

void process_jsow_bomblet_release(weapon_round* round)
{
    release_submunitions(round, anti_armour_bomblet, 6, 4);
}

// ---- Stages ----------------------------------------------------------------------------------------

void process_retarded_bomb_stages(weapon_round* round)
{
    count_elapsed(round);
    // Stage 0 lasts 100 ticks, half a second. The stage test makes the opening and its drag happen
    // once, though the function runs on every step.
    if (round->stage != 0 || round->elapsed < 100)
        return;
    // Type 43 keeps its shape but still moves on to stage 1 and takes the drag.
    if (round->type != combined_effects_bomblet)
        rebuild_variant(round, 1125);
    round->stage = 1;
    add_simple_drag_factor(round);
}

void process_durandal_stages(weapon_round* round)
{
    count_elapsed(round);
    // Stage 4 is final; without this return the time table below would put the retarder back on a
    // boosting bomb.
    if (round->stage == 4)
        return;
    // 1-3: the retarder's stages by time.
    struct time_stage {
        int32_t before, stage, variant;
    };
    // The first row whose limit lies above elapsed applies. At 150 ticks the row for 100 is passed
    // over and the row for 200 gives stage 2 with variant 1160; from 2000 ticks on no row applies
    // and the last stage stays.
    static constexpr time_stage stages[] = {{100, 1, 1158}, {200, 2, 1160}, {2000, 3, 1162}};
    for (const time_stage& s : stages) {
        if (round->elapsed >= s.before)
            continue;
        // Shape and drag change only on entering a stage, so the drag factor is not added again on
        // every step.
        if (round->stage != s.stage) {
            round->stage = s.stage;
            rebuild_variant(round, s.variant);
            add_simple_drag_factor(round);
        }
        break;
    }
    // 4: the rocket boost once the path is steep enough.
    if (round->elapsed < 200)
        return;
    binary_angle heading = 0, path = 0;
    const vec3d v = velocity_of(round);
    get_heading_and_pitch_of_vec3d(&v, &heading, &path);
    // The path is read as a signed angle, negative below the horizon: at -15 degrees the bomb
    // waits, at -25 it goes on to boost.
    if (static_cast<int32_t>(path) >= -twenty_degrees)
        return;
    round->stage = 4;
    rebuild_object(round, 1164, 1158);
    round->flags |= round_motor_burning;
    // died_of_old_age measures a round's age from launch_time, so the age starts again from the
    // moment of the boost.
    round->launch_time = game_clock_time;
}

// A dispenser's step: stage 1 (its variant) until it releases past its time at or below its
// height; it spins by the rate meanwhile.
struct dispenser_law {
    int32_t variant;
    int32_t time;               // ticks
    int32_t height;             // world units above the terrain
};

static void run_dispenser(weapon_round* round, const dispenser_law& law, int64_t spin_rate)
{
    count_elapsed(round);
    if (round->stage == 0) {
        round->stage = 1;
        rebuild_variant(round, law.variant);
    }
    // Only the angle changes here; follow_flight_path rebuilds the matrix later in the same step.
    add_angle(&round->roll, step_of(spin_rate));
}

static bool dispenser_due(const weapon_round* round, const dispenser_law& law)
{
    // Both conditions must hold, so a dispenser dropped below its release height still waits for
    // its time to pass.
    return round->elapsed >= law.time && height_above_terrain(round) <= law.height;
}

// Dispensers 40 and 49 spin up by 10 degrees per second every second.
static int64_t spinning_up(const weapon_round* round)
{
    // At 400 ticks this gives 20 degrees per second. The product needs 64 bits, as it passes the
    // int32 range after 18 ticks.
    return int64_t{round->elapsed} * ten_degrees / 200;
}

void process_combined_effects_munition(weapon_round* round)
{
    // Releases after 200 ticks (1 s) at 102400 units (400 ft) or lower.
    static constexpr dispenser_law law{1169, 200, 102400};
    run_dispenser(round, law, spinning_up(round));
    if (dispenser_due(round, law))
        release_submunitions(round, combined_effects_bomblet, 40, 0);
}

void process_mine_scatter_bomb(weapon_round* round)
{
    static constexpr dispenser_law law{1172, 200, 128000};
    // The spin is constant here: 2028179001 is 170 degrees per second as a binary angle.
    run_dispenser(round, law, 2028179001);
    if (!dispenser_due(round, law))
        return;
    // Two kinds leave the same dispenser, so the preparation and the ending are done once around
    // both releases instead of through release_submunitions.
    prepare_release(round);
    release_kind(round, mine_bomblet, 20, 0);
    release_kind(round, ground_mine, 1, 0);
    end_release(round);
}

void process_cbu_anti_armour_munition(weapon_round* round)
{
    // The 800 ticks make this dispenser wait 4 s; 153600 units is 600 ft.
    static constexpr dispenser_law law{36, 800, 153600};
    run_dispenser(round, law, spinning_up(round));
    if (dispenser_due(round, law))
        release_submunitions(round, anti_armour_bomblet, 6, 4);
}

// ---- The anti-armour bomblet ---------------------------------------------------------------------

static constexpr int32_t thruster_roots[4][3] = {{51, 0, 0}, {-51, 0, 0}, {0, 0, 51}, {0, 0, -51}};
// The second coordinate runs along the nose, so its negative values place the tips behind the
// roots.
static constexpr int32_t thruster_tips[4][3] = {{128, -256, 0}, {-128, -256, 0}, {0, -256, 128}, {0, -256, -128}};

void add_bomblet_thrusters(weapon_round* round)
{
    // Flames are listed once a frame: on its last step.
    if (quick_frame < acceleration - 1)
        return;
    int32_t m[9];
    // Heading is passed as 0, so the offsets turn with pitch and roll only.
    get_transformation_matrix(0, static_cast<binary_angle>(round->pitch), static_cast<binary_angle>(round->roll), m);
    const vec3d at = position_of(round);
    const auto placed = [&](const int32_t offset[3], int32_t forward_divisor) {
        // Only the coordinate along the nose is divided: a divisor of 2 shortens a tip from -256
        // to -128 and leaves its spread alone.
        const vec3d o{offset[0], offset[1] / forward_divisor, offset[2]};
        vec3d w;
        mat_mul_brannock(m, &o, &w);
        return vec3d{q31_saturate(int64_t{at.x} + w.x), q31_saturate(int64_t{at.y} + w.y),
                     q31_saturate(int64_t{at.z} + w.z)};
    };
    const int32_t divisor = round->stage == 2 ? 2 : 1;
    for (int32_t i = 0; i < 4; i++) {
        const vec3d root = placed(thruster_roots[i], 1);
        const vec3d tip = placed(thruster_tips[i], divisor);
        const int32_t start[3] = {root.x, root.y, root.z};
        const int32_t end[3] = {tip.x, tip.y, tip.z};
        create_flame(51, start, end);
    }
}

// The shot's trace: a dot every 512 units from the bomblet to where it hit, each a flame of
// half a foot along the line (the frame's flame list drops what it cannot hold).
static void draw_shot_dots(const vec3d& from, const vec3d& to)
{
    const double dx = double(to.x) - from.x, dy = double(to.y) - from.y, dz = double(to.z) - from.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A line of 1300 units gives two dots, at 0 and 512. One shorter than 512 gives none, which
    // also keeps the loop from dividing by a zero length.
    const int32_t dots = static_cast<int32_t>(length / 512.0);
    for (int32_t i = 0; i < dots; i++) {
        const double t = i * 512.0 / length, u = (i * 512.0 + 128.0) / length;
        const int32_t dot[3] = {truncate_to_int32(from.x + dx * t), truncate_to_int32(from.y + dy * t),
                                truncate_to_int32(from.z + dz * t)};
        const int32_t end[3] = {truncate_to_int32(from.x + dx * u), truncate_to_int32(from.y + dy * u),
                                truncate_to_int32(from.z + dz * u)};
        create_flame(32, dot, end);
    }
}

// What a bomblet's shot may hit near its aim point: a ground vehicle at most 10 ft up, or shape
// 473.
static bool bomblet_can_hit(const object_3d_instance* o)
{
    if (o->flags & instance_destroyed)
        return false;
    if (o->shape == 473)
        return true;
    // The kind bits must say drone before the owner is cast to a drone record below, as the owner
    // is an untyped pointer.
    if ((o->flags & (7u << 6)) != instance_drone_object || !o->owner || !o->world)
        return false;
    const drone_record* d = static_cast<const drone_record*>(o->owner);
    if (d->drone_class != 3 && d->drone_class != 4)
        return false;
    // 2560 units is 10 ft, measured from the terrain under the object and not from the bomblet.
    return int64_t{o->world->z} - get_terrain_elevation(o->world->x, o->world->y) <= 2560;
}

static void fire_bomblet_shot(weapon_round* round)
{
    const vec3d from = position_of(round);
    // The aim point lies up to 500 ft (128000 units) from the bomblet on each axis, at terrain
    // height.
    const int32_t ax = q31_saturate(int64_t{from.x} + random_offset(128000));
    const int32_t ay = q31_saturate(int64_t{from.y} + random_offset(128000));
    const vec3d aim{ax, ay, get_terrain_elevation(ax, ay)};
    object_3d_instance* target = nullptr;
    // The first object that qualifies is taken, not the nearest. search_start begins the search
    // and search_continue carries it on, so the two calls must use the same point and range.
    for (object_3d_instance* o = get_mobile_object_in_range(&aim, 1280000, search_start); o;
         o = get_mobile_object_in_range(&aim, 1280000, search_continue))
        if (o != &round->instance && bomblet_can_hit(o)) {
            target = o;
            break;
        }
    vec3d hit;
    if (target) {
        // The hit is scattered by up to 125 ft on each axis for the trace and the explosion, but
        // the target found is damaged whatever the scatter.
        hit = {q31_saturate(int64_t{target->world->x} + random_offset(32000)),
               q31_saturate(int64_t{target->world->y} + random_offset(32000)), target->world->z};
    } else {
        // With no target a new random ground point is drawn; the aim point of the search is not
        // used again.
        const int32_t gx = q31_saturate(int64_t{from.x} + random_offset(128000));
        const int32_t gy = q31_saturate(int64_t{from.y} + random_offset(128000));
        hit = {gx, gy, get_terrain_elevation(gx, gy)};
    }
    draw_shot_dots(from, hit);
    if (target)
        do_damage_to_mobile_object(target, round, &hit);
    create_debris_explosion(&hit, weapon_of(round).blast_radius);
}

void process_jsow_anti_armour_bomblets(weapon_round* round)
{
    // Kept from before the count so that stage 0 can tell the one step in which 540 ticks are
    // crossed.
    const int32_t before = round->elapsed;
    count_elapsed(round);
    int32_t* v = round->velocity;
    switch (round->stage) {
    case 0: {
        // Braking is proportional to the step: at 0.02 s the horizontal speed keeps 0.98 x 0.98 =
        // 0.9604 of itself and the vertical speed 0.99.
        const double horizontal = (1.0 - frame_time) * (1.0 - frame_time);
        v[0] = truncate_to_int32(v[0] * horizontal);
        v[1] = truncate_to_int32(v[1] * horizontal);
        v[2] = truncate_to_int32(v[2] * (1.0 - frame_time * 0.5));
        // Elapsed grows by several ticks a step and may jump over 540, so the crossing is tested
        // rather than equality. This adds the flame once.
        if (before < 540 && round->elapsed >= 540)
            add_a_flame(round);
        // Below 256 units per second (1 ft/s) on both axes the drift is set to zero, as
        // proportional braking alone would only creep towards it.
        if (std::abs(v[0]) < 256 && std::abs(v[1]) < 256) {
            v[0] = v[1] = 0;
            round->stage = 1;
            // The flame exists only if stage 0 lasted to 540 ticks, so it is removed under the
            // same condition.
            if (round->elapsed >= 540)
                remove_a_flame(round);
        }
        return;
    }
    case 1:
        // Below 500 ft the bomblet brakes at 60 ft/s2 until it sinks at 30 ft/s or less, then
        // starts firing. fall_one_step takes 32 ft/s2 back in the same step, so the net braking is
        // 28 ft/s2.
        if (height_above_terrain(round) <= 128000) {
            if (v[2] >= -7680) {
                round->stage = 2;
                v[2] = step_of(7680);
            } else {
                v[2] = q31_saturate(int64_t{v[2]} + step_of(15360));
            }
        } else if (v[2] < -25600) {
            // Higher up it brakes only when sinking faster than 100 ft/s. At -51200 the brake is
            // 12800 + 8192 = 20992: the second part cancels gravity and the first slows the fall.
            // The cap is reached at 1,000 ft/s.
            int64_t brake = int64_t{-v[2]} / 4 + gravity;
            if (brake > 72192)
                brake = 72192;
            v[2] = q31_saturate(int64_t{v[2]} + step_of(brake));
        }
        return;
    case 2:
        // About one turn a second.
        add_angle(&round->roll, step_of(int64_t{0xFFFFFFFF}));
        // A one in ten chance on each step, so the rate of fire depends on the number of steps and
        // not directly on time.
        if (rand() % 100 >= 10)
            return;
        // Tested after the draw, so an empty bomblet goes to stage 3 on its next successful draw;
        // its thrusters and spin stop there.
        if (round->words.submunition.shots <= 0) {
            round->stage = 3;
            return;
        }
        round->words.submunition.shots--;
        fire_bomblet_shot(round);
        return;
    default:
        return;
    }
}

// ---- The fall ------------------------------------------------------------------------------------

static void run_stage(weapon_round* round)
{
    // Types 50 and 29 are tested before the class, so they keep their own stages whatever class
    // their record gives. A round that matches nothing has no stage, and its elapsed is not
    // counted here.
    const weapon_record& w = weapon_of(round);
    if (round->type == anti_armour_bomblet)
        process_jsow_anti_armour_bomblets(round);
    else if (round->type == runway_cratering_bomb)
        process_durandal_stages(round);
    else if (w.round_class == 6)
        process_retarded_bomb_stages(round);
    else if (round->type == combined_effects_munition)
        process_combined_effects_munition(round);
    else if (round->type == mine_scatter_bomb)
        process_mine_scatter_bomb(round);
    else if (round->type == anti_armour_munition)
        process_cbu_anti_armour_munition(round);
}

// The nose follows the flight path: the runway cratering bomb takes its pitch from its path at
// once, everything else turns towards it (the bomblet at the whole difference per second, the
// others at a quarter).
static void follow_flight_path(weapon_round* round)
{
    vec3d v = velocity_of(round);
    if (round->type == runway_cratering_bomb) {
        // A zero velocity has no direction to normalise, so the bomb keeps its attitude.
        if (v.x == 0 && v.y == 0 && v.z == 0)
            return;
        get_3d_normalised_unit_vector(&v);
        round->pitch = static_cast<int32_t>(table_arcsin(v.z));
        round->roll = 0;
    } else {
        binary_angle heading = 0, pitch = 0;
        get_heading_and_pitch_of_vec3d(&v, &heading, &pitch);
        // The turn is a share of the remaining angle: 40 degrees off at a quarter per second is 10
        // degrees per second, or 0.2 degrees in a step of 0.02 s.
        const double rate = round->type == anti_armour_bomblet ? 1.0 : 0.25;
        add_angle(&round->heading, step_of(static_cast<int64_t>(angle_between(heading, round->heading) * rate)));
        add_angle(&round->pitch, step_of(static_cast<int64_t>(angle_between(pitch, round->pitch) * rate)));
    }
    rebuild_orientation(round);
}

void calculate_simple_round_move(weapon_round* round, int32_t move[3])
{
    // Cleared first so that the early return for a settled mine reports no movement.
    move[0] = move[1] = move[2] = 0;
    // 1. A mine on the ground stays.
    if (round->type == ground_mine && round->words.mine.settled)
        return;
    // 2. Chaff and flares drift down at their spread rate.
    const weapon_record& w = weapon_of(round);
    if (w.round_class == 4) {
        // Rounds of class 4 move by speed along the nose; their velocity is neither read nor
        // changed.
        const int32_t along = q31_mul(round->speed, delta_time);
        for (int32_t i = 0; i < 3; i++)
            move[i] = q31_mul(along, round->viewpoint.matrix[3 + i]);
        move[2] = q31_saturate(int64_t{move[2]} - step_of(w.spread));
        return;
    }
    // 3-5.
    run_stage(round);
    fall_one_step(round);
    follow_flight_path(round);
    // 6.
    move_along_velocity(round, move);
    if (round->type == anti_armour_bomblet && (round->stage == 1 || round->stage == 2))
        add_bomblet_thrusters(round);
    // 7. The ground mine settles where it meets the ground.
    if (round->type == ground_mine && bound_move_with_ground(move, round)) {
        // bound_move_with_ground leaves the vertical part of bounded_move at 0, so the drop is
        // taken from bounded_end instead.
        move[0] = bounded_move.x;
        move[1] = bounded_move.y;
        move[2] = q31_saturate(int64_t{bounded_end.z} - round->viewpoint.z);
        round->words.mine.settled = 1;
        for (int32_t& c : round->velocity)
            c = 0;
        // Reached once per mine: with settled now set, later calls return at the top.
        scan_for_mine_lay_success(round);
    }
}

// ---- Guided bombs --------------------------------------------------------------------------------

double glide_bomb_time_to_ground(int32_t height, int32_t speed, int32_t sink_rate)
{
    // Besides giving 0 for a round on the ground, this keeps a negative height out of the square
    // root.
    if (height <= 0)
        return 0.0;
    const double f = 0.6 * std::abs(double(q31_mul(speed, sink_rate)));
    // The positive root of the fall equation. From 102400 units (400 ft) with f = 0 the root is
    // 40960, and 40960 / 8192 = 5 s.
    return (std::sqrt(double(height) * 16384.0 + f * f) - f) * (1.0 / 8192.0);
}

// Heading and pitch steered by the rates per second (binary angles), then the velocity turned
// onto the new nose and the move along it.
static void steer_and_move(weapon_round* round, int64_t heading_rate, int64_t pitch_rate, int32_t move[3])
{
    // Each line needs the one before it: the angles give the matrix, the matrix turns the
    // velocity, and the velocity gives the move.
    add_angle(&round->heading, step_of(heading_rate));
    add_angle(&round->pitch, step_of(pitch_rate));
    rebuild_orientation(round);
    turn_velocity_to_nose(round);
    move_along_velocity(round, move);
}

// The glide's rates: towards the aim point's direction and towards the flight path's, with the
// gains 0.3 and 0.5 while the aim point is known and 0.6 and 0.2 (no aim term) otherwise.
static void glide(weapon_round* round, const int32_t* aim, int32_t move[3])
{
    // Gravity comes first so that the path angles below include this step's fall, and the speed it
    // adds is kept when the velocity is turned onto the nose.
    fall_one_step(round);
    const vec3d v = velocity_of(round);
    binary_angle path_heading = 0, path_pitch = 0;
    get_heading_and_pitch_of_vec3d(&v, &path_heading, &path_pitch);
    int32_t heading_error = 0, pitch_error = 0;
    if (aim)
        get_rounds_direction_change_to_target(round, aim, &heading_error, &pitch_error);
    const double aim_gain = aim ? 0.3 : 0.6, path_gain = aim ? 0.5 : 0.2;
    // An aim error of 10 degrees with the path 4 degrees to the other side gives 0.3 x 10 - 0.5 x
    // 4 = 1 degree per second.
    const double heading_rate = aim_gain * heading_error + path_gain * angle_between(path_heading, round->heading);
    const double pitch_rate = aim_gain * pitch_error + path_gain * angle_between(path_pitch, round->pitch);
    steer_and_move(round, static_cast<int64_t>(heading_rate), static_cast<int64_t>(pitch_rate), move);
}

// The aim point of a glide bomb: its target, led by two steps of a moving drone's velocity for
// the glide dispensers, 2,000 ft above it for type 47. 0 when it has none.
static int32_t glide_aim_point(weapon_round* round, int32_t aim[3])
{
    target_handle* target = get_rounds_target(round);
    // On this return aim is left unset, so a caller must test the result before it reads the
    // point.
    if (!target)
        return 0;
    get_target_position(target, aim);
    if (round->type != glide_dispenser && round->type != glide_anti_armour_dispenser)
        return 1;
    if (const drone_record* d = get_target_as_drone_func(target); d && get_drone_speed(d) != 0) {
        aim[0] = q31_saturate(int64_t{aim[0]} + 2 * int64_t{d->velocity[0]});
        aim[1] = q31_saturate(int64_t{aim[1]} + 2 * int64_t{d->velocity[1]});
    }
    if (round->type == glide_anti_armour_dispenser)
        aim[2] = q31_saturate(int64_t{aim[2]} + 512000);
    return 1;
}

// Type 46 below 400 ft: its time to the ground against its time to the aim point.
static bool glide_dispenser_due(const weapon_round* round, const int32_t aim[3])
{
    const int32_t height = height_above_terrain(round);
    if (height >= 102400)
        return false;
    const int32_t distance = horizontal_distance(position_of(round), aim);
    // Within 100 ft of the aim point the load goes at once. This comes before the speed test, so a
    // dispenser falling straight down over its aim still releases.
    if (distance < 25600)
        return true;
    const int32_t across = horizontal_speed(round);
    if (across == 0)
        return false;
    const double estimate = glide_bomb_time_to_ground(height, round->speed, round->viewpoint.matrix[5]);
    const double to_aim = double(distance) / across;
    // The two times need only agree within about a fifth: with 6 s to the aim point, an estimate
    // from about 5 to 7.2 s releases the load.
    return estimate >= 0.8333 * to_aim && estimate <= 1.2 * to_aim;
}

static void own_target_bomb_move(weapon_round* round, int32_t move[3])
{
    // Without a target, or until the nose has dropped below the horizon, the bomb falls like a
    // simple round.
    if (!(round->words.guided.target_flags & round_has_target_bit) || round->pitch >= 0) {
        calculate_simple_round_move(round, move);
        return;
    }
    const bool dispenser = round->type == glide_dispenser || round->type == glide_anti_armour_dispenser;
    // The shape changes once, on the first guided step, because the stage then leaves 0.
    if (dispenser && round->stage == 0) {
        round->stage = 1;
        rebuild_object(round, 1457, weapon_of(round).extra_object);
    }
    int32_t aim[3];
    const int32_t known = glide_aim_point(round, aim);
    if (known && round->type == glide_anti_armour_dispenser) {
        int32_t heading_error = 0, pitch_error = 0;
        get_rounds_direction_change_to_target(round, aim, &heading_error, &pitch_error);
        // An aim point more than 90 degrees to either side of the nose lies behind it, so the load
        // is released even if the bomb never came within 100 ft.
        const bool passed = heading_error > ninety_degrees || heading_error < -ninety_degrees;
        if (passed || horizontal_distance(position_of(round), aim) < 25600) {
            process_jsow_bomblet_release(round);
            move_along_velocity(round, move);
            return;
        }
    }
    if (known && round->type == glide_dispenser && glide_dispenser_due(round, aim)) {
        release_submunitions(round, combined_effects_bomblet, 40, 0);
        // On the release step the dispenser coasts along its velocity, with no steering or
        // gravity.
        move_along_velocity(round, move);
        return;
    }
    glide(round, known ? aim : nullptr, move);
}

void open_lgb_fins(weapon_round* round)
{
    int32_t variant = 0;
    switch (round->type) {
    case laser_bomb_small: variant = 1131; break;
    case laser_bomb_medium: variant = 1137; break;
    case laser_bomb_large: variant = 1143; break;
    default: break;
    }
    if (variant)
        rebuild_variant(round, variant);
    // Set for the other types too, though their shape stays, so laser_bomb_move does not call this
    // again.
    round->fins_open = 1;
}

// Where a laser-guided bomb is sent: a target lit by ground forces or drones, else the player's
// laser spot while the laser works and the spot lies on the ground.
static int32_t laser_point(weapon_round* round, int32_t point[3])
{
    // A target lit by others comes before the player's laser, and the laser is not consulted when
    // there is one.
    if (target_handle* target = get_rounds_adjusted_target(round); target && GroundForceIllumination(target, point))
        return 1;
    if (!is_laser_on_and_ok())
        return 0;
    vec3d spot{};
    Flir__get_ground_point_flir_is_pointing_at(global_flir(), &spot);
    // A spot at 100 ft (25600 units) or higher is refused, and the bomb has no point in this step.
    if (spot.z >= 25600)
        return 0;
    point[0] = spot.x;
    point[1] = spot.y;
    point[2] = spot.z;
    return 1;
}

static void laser_bomb_move(weapon_round* round, int32_t move[3])
{
    int32_t point[3];
    // Looked up anew on each step, so a bomb that loses the laser stops steering at once and picks
    // it up again when the spot returns.
    const int32_t known = laser_point(round, point);
    if (known && !round->fins_open)
        open_lgb_fins(round);
    fall_one_step(round);
    int32_t heading_term = 0, pitch_term = 0;
    double gain = 0.2;
    if (known && round->pitch < 0) {
        get_rounds_direction_change_to_target(round, point, &heading_term, &pitch_term);
        // The error serves directly as a rate per second, so the limit holds the turn to 10
        // degrees per second however far off the point is.
        heading_term = heading_term > ten_degrees ? ten_degrees : heading_term < -ten_degrees ? -ten_degrees : heading_term;
        pitch_term = pitch_term > ten_degrees ? ten_degrees : pitch_term < -ten_degrees ? -ten_degrees : pitch_term;
        gain = 0.5;
    }
    const vec3d v = velocity_of(round);
    binary_angle path_heading = 0, path_pitch = 0;
    get_heading_and_pitch_of_vec3d(&v, &path_heading, &path_pitch);
    // With the point 30 degrees off and the path 4 degrees to the other side, the rate is 10 - 0.5
    // x 4 = 8 degrees per second. Without a point only the pull towards the path is left, at 0.2.
    const double heading_rate = heading_term + gain * angle_between(path_heading, round->heading);
    const double pitch_rate = pitch_term + gain * angle_between(path_pitch, round->pitch);
    steer_and_move(round, static_cast<int64_t>(heading_rate), static_cast<int64_t>(pitch_rate), move);
}

void calculate_guided_bomb_round_move(weapon_round* round, int32_t move[3])
{
    move[0] = move[1] = move[2] = 0;
    // The glide types are listed by number; any other type sent here is steered as a laser-guided
    // bomb.
    switch (round->type) {
    case glide_bomb_small:
    case glide_bomb_large:
    case glide_dispenser:
    case glide_anti_armour_dispenser:
        own_target_bomb_move(round, move);
        return;
    default:
        laser_bomb_move(round, move);
        return;
    }
}

} // namespace skarn
