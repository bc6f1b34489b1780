// source/weapons/launch.cpp
#include "source/weapons/launch.h"

#include <cstdint>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/models/fmmaths.h"
#include "source/models/model.h"
#include "source/sound/gamefx.h"
#include "source/sound/sound.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Builds weapon rounds from the pool and releases them. Each construct claims a slot with
// take_round and hands it to its _into twin, which resets the record through
// initialise_weapon_round. The unguided, guided and simple twins then call
// initialise_visible_weapon for the object, start velocity and attitude, while the ballistic twin
// works out an impact point and time instead. launch_round comes last, stamping the release and
// playing the sound picked from the weapon type. Lookups go through the shared weapon table, and
// submunition speed, corkscrew phase and turret flash count are globals that outlive a single
// round.
static const char launch_path[] = "\\source\\weapons\\launch";

int32_t spiral_offset;
int32_t initial_speed_for_submunitions;
int32_t turret_flash_counter;

int32_t get_spiral_offset() { return spiral_offset; }
void set_initial_speed_for_submunitions(int32_t speed) { initial_speed_for_submunitions = speed; }
int32_t get_initial_speed_for_submunitions() { return initial_speed_for_submunitions; }

int32_t check_for_dummy_weapon(int32_t type) { return type >= 92 && type <= 126 ? 1 : 0; }

// A bad type is reported and then answered with record 0, so callers that keep the reference still
// have a valid record to read.
static const weapon_record& weapon_of(int32_t type)
{
    if (type < 0 || type >= weapon_types) {
        debug_log_fatal_long("Weapon type %d out of range", launch_path, __LINE__, type);
        return weapons_data[0];
    }
    return weapons_data[type];
}

// Takes 64 bits so that a sum of position and scatter cannot wrap before it is limited. For
// example -5 becomes 0, and 0x0FFFFFF0 plus 100 becomes 0x0FFFFFFF.
static int32_t clamp_to_map(int64_t c)
{
    return c < 0 ? 0 : c > 0x0FFFFFFF ? 0x0FFFFFFF : static_cast<int32_t>(c);
}

// ---- Constructs ----------------------------------------------------------------------------------

// A slot for a launch at x, y: off the map is fatal with the outside text, a full pool with the
// pool's own text and then the no-slot one.
static weapon_round* take_round(int32_t x, int32_t y, const char* no_slot, const char* outside)
{
    // The map test comes before the pool call, so a launch outside the map does not use up a slot.
    if (!position_on_map(x, y)) {
        debug_log_fatal_long("%s", launch_path, __LINE__, outside);
        return nullptr;
    }
    weapon_round* round = create_weapon_round();
    if (!round)
        debug_log_fatal_long("%s", launch_path, __LINE__, no_slot);
    return round;
}

// The shapes that fill a round's empty sub-object places: the weapon's extra object first, then
// its flame when it has one (0 hides it); the rest of the list stays empty.
constexpr int32_t round_variant_slots = 128;
// Wrapped in a struct so that the whole array can be returned by value; the caller's copy must
// live through the construct call that reads it.
struct round_variants {
    int32_t shapes[round_variant_slots];
};
static round_variants variants_of(int32_t type, bool flame_shown)
{
    // Zeroing the list first gives it its end marker. Extra object 12 with flame 30 makes 12, 30,
    // 0, ...; the same weapon with the flame hidden makes 12, 0, 0, ...
    round_variants v{};
    const weapon_record& w = weapon_of(type);
    int32_t n = 0;
    if (w.extra_object)
        v.shapes[n++] = w.extra_object;
    if (w.flame_object)
        v.shapes[n++] = flame_shown ? w.flame_object : 0;
    return v;
}

weapon_round* construct_unguided_weapon(int32_t type, const viewpoint* launch, target_handle* launcher,
                                        drone_record* drone)
{
    // A null launch is passed on as -1, -1, which lies off the map, so it ends in the outside
    // error and a null round, which the _into twin ignores.
    weapon_round* round = take_round(launch ? launch->x : -1, launch ? launch->y : -1, "QL error 0123", "QL error 0124");
    construct_unguided_weapon_into(round, type, launch, launcher, drone);
    return round;
}

void construct_unguided_weapon_into(weapon_round* round, int32_t type, const viewpoint* launch,
                                    target_handle* launcher, drone_record* drone)
{
    if (!round)
        return;
    // The reset has to come first: initialise_visible_weapon reads the type and the launcher that
    // it stores.
    initialise_weapon_round(round, type, launcher);
    const round_variants v = variants_of(type, true);
    initialise_visible_weapon(round, launch, drone, v.shapes);
}

weapon_round* construct_guided_weapon(int32_t type, const viewpoint* launch, target_handle* designator,
                                      target_handle* launcher, target_handle* target, drone_record* drone)
{
    weapon_round* round = take_round(launch ? launch->x : -1, launch ? launch->y : -1, "QL error 0125", "QL error 0126");
    construct_guided_weapon_into(round, type, launch, designator, launcher, target, drone);
    return round;
}

void construct_guided_weapon_into(weapon_round* round, int32_t type, const viewpoint* launch,
                                  target_handle* designator, target_handle* launcher, target_handle* target,
                                  drone_record* drone)
{
    if (!round)
        return;
    initialise_weapon_round(round, type, launcher);
    guided_round_words& g = round->words.guided;
    // The target is copied by value, whereas designator and launcher are kept as pointers, so
    // their handles must stay valid while the round uses them.
    if (target) {
        g.target_flags |= round_has_target_bit;
        g.target = *target;
        // The remainder is 0 or 1, giving 0 or 840. The value is global, so each new type 18 round
        // with a target replaces the phase chosen for the one before.
        if (type == 18)
            spiral_offset = (skarn::rand() % 2) * 840;
    } else {
        // initialise_weapon_round leaves the guided words alone, so the bit is cleared here;
        // otherwise a slot's earlier contents could pass for a target.
        g.target_flags &= static_cast<uint8_t>(~round_has_target_bit);
    }
    g.next_lock_check = 0;
    g.designator = designator;
    // Set after initialise_weapon_round, which clears this same bit.
    round->flags |= round_guided_built;
    const round_variants v = variants_of(type, true);
    initialise_visible_weapon(round, launch, drone, v.shapes);
}

weapon_round* construct_balistic_weapon(int32_t type, const vec3d* aim, target_handle* launcher)
{
    // There is no launch viewpoint for this class, so the map test is made on the aim point.
    weapon_round* round = take_round(aim ? aim->x : -1, aim ? aim->y : -1, "QL error 0127", "QL error 0128");
    construct_balistic_weapon_into(round, type, aim, launcher);
    return round;
}

void construct_balistic_weapon_into(weapon_round* round, int32_t type, const vec3d* aim, target_handle* launcher)
{
    // No visible object is built on this path, so the round's viewpoint is filled in by hand
    // further down.
    if (!round || !aim)
        return;
    initialise_weapon_round(round, type, launcher);
    const weapon_record& w = weapon_of(type);
    // The shell is not flown; it stands at its gun, where its launch is heard.
    int32_t from[3] = {aim->x, aim->y, aim->z};
    if (launcher)
        get_target_position(launcher, from);
    round->viewpoint.x = from[0];
    round->viewpoint.y = from[1];
    round->viewpoint.z = from[2];
    // The impact point scatters within the spread of the aim point: 2r in 64 bits, and no
    // scatter at all for a spread of 0 or a weapon that is not ballistic.
    const int64_t r = w.round_class == 3 && w.spread > 0 ? int64_t{w.spread} : 0;
    int64_t x = aim->x, y = aim->y;
    if (r > 0) {
        x += get_weapon_random() % (2 * r) - r;
        y += get_weapon_random() % (2 * r) - r;
    }
    balistic_round_words& b = round->words.balistic;
    // The point is clamped before the terrain is asked for its height, so the elevation belongs to
    // the spot the shell really hits.
    b.impact[0] = clamp_to_map(x);
    b.impact[1] = clamp_to_map(y);
    b.impact[2] = get_terrain_elevation(b.impact[0], b.impact[1]);
    // Ticks of flight from the launcher to the aim point, and a second's jitter.
    const int64_t range = get_3d_range(q31_saturate(int64_t{aim->x} - from[0]), q31_saturate(int64_t{aim->y} - from[1]),
                                       q31_saturate(int64_t{aim->z} - from[2]));
    // Multiplying before dividing keeps fractions of a second: 256,000 units at speed 51,200 is
    // 256,000 * 200 / 51,200 = 1,000 clock counts. A weapon with no speed gets no flight time
    // instead of a division by zero.
    const int64_t flight = w.speed > 0 ? range * 200 / w.speed : 0;
    b.impact_time = q31_saturate(int64_t{game_clock_time} + flight + round_random(round) % 1000);
    const vec3d at{b.impact[0], b.impact[1], b.impact[2]};
    const vec3d still{0, 0, 0};
    // Scheduled 300 clock counts ahead of the impact time and placed at the scattered impact point
    // with no velocity, so it is heard from where the shell lands.
    play_delayed_sound_effect(incoming_shell_sound_effect, q31_saturate(int64_t{b.impact_time} - 300), &at, &still);
}

weapon_round* construct_simple_weapon(int32_t type, const viewpoint* launch, target_handle* launcher,
                                      int32_t value, drone_record* drone)
{
    weapon_round* round = take_round(launch ? launch->x : -1, launch ? launch->y : -1, "QL error 0129", "QL error 0130");
    construct_simple_weapon_into(round, type, launch, launcher, value, drone);
    return round;
}

void construct_simple_weapon_into(weapon_round* round, int32_t type, const viewpoint* launch,
                                  target_handle* launcher, int32_t value, drone_record* drone)
{
    if (!round)
        return;
    initialise_weapon_round(round, type, launcher);
    round->words.simple.value = value;
    // Has to follow initialise_weapon_round, which turns the motor bit on for a weapon with motor
    // acceleration.
    round->flags &= static_cast<uint8_t>(~round_motor_burning);
    const round_variants v = variants_of(type, true);
    initialise_visible_weapon(round, launch, drone, v.shapes);
}

// Resets the bookkeeping fields but not the position, velocity, speed, object or class-specific
// words; those are the business of the _into function and initialise_visible_weapon.
void initialise_weapon_round(weapon_round* round, int32_t type, target_handle* launcher)
{
    if (!round)
        return;
    const weapon_record& w = weapon_of(type);
    round->type = type;
    round->launcher = launcher;
    for (int32_t& c : round->launch_offset)
        c = 0;
    round->distance_travelled = 0;
    round->range_from_launcher = 0;
    round->rail_speed = 0;
    round->elapsed = 0;
    round->stage = 0;
    round->decoyed = 0;
    round->fins_open = 0;
    round->trail = -1;
    // Only these two bits are cleared here and the motor bit is decided below; other flag bits
    // keep what the slot held.
    round->flags &= static_cast<uint8_t>(~(round_launched | round_guided_built));
    round->seed = two_step_shared_random();
    if (w.motor_acceleration)
        round->flags |= round_motor_burning;
    else
        round->flags &= static_cast<uint8_t>(~round_motor_burning);
}

// ---- The visible round ---------------------------------------------------------------------------

static bool is_gun_like(int32_t type)
{
    switch (type) {
    case 1: case 10: case 19: case 21: case 22: case 53: case 61: case 68: case 70: case 71: case 72: case 73:
    case 74: case 75: case 77: case 78: case 85: case 89:
        return true;
    default:
        return false;
    }
}

// Round classes 5 and 6, and the guided bombs.
static bool is_dropped_store(const weapon_record& w)
{
    return w.round_class == 5 || w.round_class == 6 || (w.round_class == 2 && w.category == weapon_category_bomb);
}

// The rack (intermediate pylon) type of the first hardpoint carrying the weapon, 0 none.
static int32_t rack_of_weapon(int32_t type)
{
    // The first match decides, so with the same weapon on two different racks the later hardpoint
    // has no say. A result of 0 counts as a small rack in drop_from_player.
    for (const hardpoint_stores& h : vek_weapons.hardpoint)
        if (h.weapon_type == type)
            return h.intermediate_pylon_type;
    return 0;
}

// A dropped store leaving the player's aircraft: its velocity, slowed by the drag factor, and
// from a rack of more than two stores by up to a further 2 %.
static void drop_from_player(weapon_round* round)
{
    vec3d v{};
    get_model_world_velocity_vector(&v);
    round->velocity[0] = v.x;
    round->velocity[1] = v.y;
    round->velocity[2] = v.z;
    // release_speed must be stored before add_simple_drag_factor, which takes its new length from
    // it. A release at 200,000 with factor 0.9 leaves at 180,000.
    round->release_speed = get_3d_range(v.x, v.y, v.z);
    add_simple_drag_factor(round);
    if (rack_of_weapon(round->type) <= 2)
        return;
    // A draw of 16,383 gives 1 - 0.5 * 0.02, about 0.99, so 180,000 becomes about 178,200. The
    // single draw scales all three components, which keeps the direction.
    const double slower = 1.0 - lcg_random(&random_number_seed) / 32767.0 * 0.02;
    for (int32_t& c : round->velocity)
        c = truncate_to_int32(c * slower);
}

// A drone's per-step velocity as world units per second; its length is the release speed the
// retarders' drag works from, as for the player's stores.
static void drop_from_drone(weapon_round* round, const drone_record* drone)
{
    // delta_time is a fraction of a second with 31 fractional bits. A step of 0x10000000 is an
    // eighth of a second, so 1,000 units per step becomes 8,000 per second. A step of zero gives a
    // velocity of 0 instead of a division by zero.
    for (int32_t i = 0; i < 3; i++)
        round->velocity[i] = delta_time > 0 ? q31_saturate((int64_t{drone->velocity[i]} << 31) / delta_time) : 0;
    round->release_speed = get_3d_range(round->velocity[0], round->velocity[1], round->velocity[2]);
}

// The ground mine's counters from its height above the terrain: 36 shots, its sensing radius
// and its count.
static void arm_ground_mine(weapon_round* round, const viewpoint* launch)
{
    // A drop from 256,000 units above the ground gives a radius of 153,293 and a count of 256,000
    // / 25,600 + 1 = 11. The added 1 keeps the count from being 0 at low height.
    const int64_t h = int64_t{launch->z} - get_terrain_elevation(launch->x, launch->y);
    mine_round_words& m = round->words.mine;
    m.shots = 36;
    m.settled = 0;
    m.radius = truncate_to_int32(static_cast<double>(h) / 1.67);
    m.count = q31_saturate(h / 25600 + 1);
}

void initialise_visible_weapon(weapon_round* round, const viewpoint* launch, drone_record* drone,
                               const int32_t* variants)
{
    if (!round || !launch)
        return;
    const weapon_record& w = weapon_of(round->type);
    const bool from_player = drone && drone == user_drone;
    // 1. The object lives in the round and follows its viewpoint.
    construct_3d_object(w.object, &round->instance, &round->viewpoint, variants);
    round->instance.owner = round;
    const uint32_t side = drone ? drone->object.flags & instance_side_mask : 0u;
    // The old side and the three bits from bit 6 are masked out first, because OR alone would mix
    // the new values with what the construction left there. A round without a drone gets side 0.
    round->instance.flags = (round->instance.flags & ~(instance_side_mask | (7u << 6))) | round_owner_kind | side;
    // 2.
    const int32_t c = round->launcher ? get_target_speed(round->launcher) : 0;
    // The launch viewpoint, before any spread takes the round's forward axis.
    round->viewpoint = *launch;
    if (is_dropped_store(w)) {
        // 3.
        const int32_t type = round->type;
        // On the two spread paths, speed and velocity come from the submunition speed rather than
        // from the drone, so set_initial_speed_for_submunitions has to be called before the
        // release.
        if (type == 11 || type == 20 || type == 43 || type == 50) {
            random_spread_for_cluster_bomb(round, 0);
        } else if (check_for_dummy_weapon(type)) {
            random_spread_for_cluster_bomb(round, 1);
        } else {
            round->speed = drone ? get_drone_speed(drone) : 0;
            if (from_player)
                drop_from_player(round);
            else if (drone)
                drop_from_drone(round, drone);
        }
        // Uses the launch viewpoint, since the counters depend on the height at release.
        if (type == 20)
            arm_ground_mine(round, launch);
    } else {
        // 4.
        for (int32_t i = 0; i < 3; i++)
            round->velocity[i] = 0;
        if (from_player) {
            vec3d v{};
            get_model_world_velocity_vector(&v);
            round->velocity[0] = v.x;
            round->velocity[1] = v.y;
            round->velocity[2] = v.z;
        } else if (drone) {
            for (int32_t i = 0; i < 3; i++)
                round->velocity[i] = drone->velocity[i];
        }
        round->speed = 256;
        if (is_gun_like(round->type)) {
            // Launcher speed 50,000 plus launch speed 250,000 gives 300,000. The sum is made in 64
            // bits, then held between 256, which is 1 ft/s, and just under the 32-bit limit.
            const int64_t s = int64_t{c} + w.launch_speed;
            round->speed = s >= 0x7FFFFFFF ? 0x7FFFFFFE : s < 256 ? 256 : static_cast<int32_t>(s);
        }
    }
    // Catches dropped stores, whose speed may be 0 when there is no drone or the drone stands
    // still.
    if (round->speed < 256)
        round->speed = 256;
    // 5.
    round->viewpoint.x = clamp_to_map(launch->x);
    round->viewpoint.y = clamp_to_map(launch->y);
    // Previous and current position start equal, so the first closest-approach test along the last
    // move begins at the launch point and not at a leftover position.
    round->previous_position[0] = round->viewpoint.x;
    round->previous_position[1] = round->viewpoint.y;
    round->previous_position[2] = round->viewpoint.z;
    // 6. The bank comes out of the matrix; heading and pitch stay.
    int32_t* m = round->viewpoint.matrix;
    // m[2] is the height component of the sideways axis, so its arcsine is the bank: half of full
    // scale means 30 degrees. When it is 0 the round is either upright or inverted, and a negative
    // m[8] tells that it is inverted, hence the half turn.
    binary_angle bank = 0;
    if (m[2] != 0)
        bank = table_arcsin(m[2]);
    else if (m[8] < 0)
        bank = 0x80000000u;
    if (bank)
        rotate_matrix_3x3(m, 0, 0, bank);
    binary_angle heading = 0, pitch = 0, roll = 0;
    // The angles are read after the rotation so that they agree with the levelled matrix. The roll
    // read back is discarded and stored as exactly 0.
    get_heading_pitch_roll(m, &heading, &pitch, &roll);
    round->heading = static_cast<int32_t>(heading);
    round->pitch = static_cast<int32_t>(pitch);
    round->roll = 0;
    // 7.
    place_round_object(round);
}

static void rebuild_with_flame(weapon_round* round, bool shown)
{
    // The type is range-checked here before the table is indexed, and a round whose instance has
    // no world is left alone, as there is no object to rebuild.
    if (!round || round->type <= 0 || round->type >= weapon_types || !round->instance.world)
        return;
    const weapon_record& w = weapons_data[round->type];
    if (!w.flame_object)
        return;
    const round_variants v = variants_of(round->type, shown);
    // The shape number is saved before the destruction, so the rebuild does not depend on what the
    // instance holds afterwards.
    const int32_t shape = round->instance.shape;
    destruct_3d_object(&round->instance);
    construct_3d_object(shape, &round->instance, &round->viewpoint, v.shapes);
}

void add_a_flame(weapon_round* round) { rebuild_with_flame(round, true); }
void remove_a_flame(weapon_round* round) { rebuild_with_flame(round, false); }

void random_spread_for_cluster_bomb(weapon_round* round, int32_t small)
{
    if (!round)
        return;
    // The order matters: release_speed must be set for the drag step, and the scatter comes after
    // it because drag rescales the whole vector and would shrink the scatter too.
    round->speed = initial_speed_for_submunitions;
    round->release_speed = initial_speed_for_submunitions;
    for (int32_t i = 0; i < 3; i++)
        round->velocity[i] = q31_mul(round->viewpoint.matrix[3 + i], round->speed);
    add_simple_drag_factor(round);
    const int32_t width = small ? 5000 : 30000;
    for (int32_t& c : round->velocity) {
        // The remainder runs from 0 to width, so the result is centred on 0. With the wide setting
        // a draw of 32,000 gives 32,000 % 30,001 - 15,000 = -13,001.
        const int32_t d = lcg_random(&random_number_seed) % (width + 1) - width / 2;
        c = q31_saturate(int64_t{c} + d);
    }
}

// The drag factor of the round's class and stage; 0 leaves the velocity as it is.
static double drag_factor(const weapon_round* round)
{
    const weapon_record& w = weapon_of(round->type);
    if (w.round_class == 5 || (w.round_class == 2 && w.category == weapon_category_bomb))
        return 0.9;
    if (w.round_class != 6)
        return 0.0;
    if (round->type == 29) {
        switch (round->stage) {
        case 1: return 0.9;
        case 2: return 0.6;
        case 3: return 0.3;
        default: return 0.0;
        }
    }
    return round->stage == 0 || round->stage == 1 ? 0.6 : 0.0;
}

void add_simple_drag_factor(weapon_round* round)
{
    if (!round)
        return;
    const double factor = drag_factor(round);
    if (factor == 0.0)
        return;
    vec3d unit{round->velocity[0], round->velocity[1], round->velocity[2]};
    get_3d_normalised_unit_vector(&unit);
    // The length comes from release_speed and the current velocity supplies the direction alone.
    // Repeated calls in one stage therefore do not compound: 100,000 at 0.6 stays 60,000.
    const int32_t length = truncate_to_int32(round->release_speed * factor);
    round->velocity[0] = q31_mul(unit.x, length);
    round->velocity[1] = q31_mul(unit.y, length);
    round->velocity[2] = q31_mul(unit.z, length);
}

// ---- Launch sounds --------------------------------------------------------------------------------

// The offset of a position from the eye, each component kept in range.
static vec3d from_eye(const vec3d* position)
{
    return {q31_saturate(int64_t{position->x} - vp.x), q31_saturate(int64_t{position->y} - vp.y),
            q31_saturate(int64_t{position->z} - vp.z)};
}

int32_t calculate_external_sound_volume(const vec3d* position)
{
    const vec3d d = from_eye(position);
    const int64_t range = get_3d_range(d.x, d.y, d.z);
    // At 102,400 units the loss is 31 after integer division, which leaves 32. The floor of 5
    // takes over at about 188,500 units.
    const int64_t volume = 63 - range * 63 / 204800;
    return volume < 5 ? 5 : volume > 63 ? 63 : static_cast<int32_t>(volume);
}

int32_t calculate_external_sound_panning(const vec3d* position)
{
    const vec3d d = from_eye(position);
    // In the cockpit views the aircraft's heading, else where the eye looks.
    const bool cockpit = view_mode == 0 || view_mode == 3 || view_mode == 4;
    const binary_angle view = cockpit ? static_cast<binary_angle>(model_heading) : iarctan360f(vp.matrix[3], vp.matrix[4]);
    // The unsigned subtraction wraps, so a sound at 10 degrees heard by an eye facing 350 degrees
    // comes out as +20. Widening to 64 bits lets the fold below negate the extreme value without
    // overflow.
    int64_t bearing = static_cast<int32_t>(iarctan360f(d.x, d.y) - view);
    // Behind sounds as in front: folded into -90..+90 degrees.
    if (bearing > 0x40000000)
        bearing = 0x80000000LL - bearing;
    else if (bearing < -0x40000000LL)
        bearing = -0x80000000LL - bearing;
    constexpr int64_t widest = 524940460;
    if (bearing > widest)
        bearing = widest;
    if (bearing < -widest)
        bearing = -widest;
    // A bearing of 30 degrees is 357,913,941, which divided by 16,384 is 21,845, so the pan is
    // 32,768 + 21,845 = 54,613.
    return static_cast<int32_t>(bearing >= 0 ? 0x8000 + bearing / 16384 : 0x8000 - (-bearing) / 16384);
}

// How a launch is heard, beside the effect number.
enum launch_sound_kind : int32_t {
    sound_at_round,
    sound_player_gun,           // the player's gun, views 0-2, 5-7, 9-12, 22 set the flag
    sound_player_cannon,        // type 10: the same, without view 0
    sound_turret_gun,           // at the drone, flash counter, not restarted
    sound_drone_cannon,         // at the drone
    sound_none,
};
struct launch_sound {
    launch_sound_kind kind;
    int32_t effect;
};

// Types without a case of their own fall to effect 611, so a new weapon inside 1..121 is heard
// unless it is listed as silent.
static launch_sound launch_sound_of(int32_t type)
{
    if (type < 1 || type > 121)
        return {sound_none, 0};
    switch (type) {
    case 1: case 21: case 22:
        return {sound_player_gun, gun_sound_effect};
    case 10:
        return {sound_player_cannon, gun_sound_effect};
    case 2: case 18:
        return {sound_at_round, 617};
    case 3: case 6: case 9: case 25: case 26: case 51: case 52: case 57:
        return {sound_at_round, 618};
    case 4: case 5: case 16: case 17: case 23: case 24: case 27: case 28: case 42: case 44: case 45: case 56:
    case 59: case 60: case 62: case 63: case 64: case 72: case 73: case 75: case 76: case 77: case 78:
    case 80: case 81: case 82: case 83: case 86: case 87: case 88: case 89: case 91:
        return {sound_at_round, 619};
    case 7: case 8:
        return {sound_at_round, 610};
    case 19: case 53: case 61: case 68: case 70: case 71: case 85:
        return {sound_turret_gun, 672};
    case 48: case 50: case 74: case 100: case 101: case 116: case 117: case 120:
        return {sound_none, 0};
    case 54:
        return {sound_at_round, 673};
    case 55:
        return {sound_at_round, 662};
    case 58: case 65: case 69: case 79: case 84: case 90:
        return {sound_drone_cannon, 660};
    default:
        return {sound_at_round, 611};
    }
}

int32_t get_launch_sound_effect(int32_t type) { return launch_sound_of(type).effect; }

static bool gun_flag_view(launch_sound_kind kind)
{
    switch (view_mode) {
    case 0:
        return kind == sound_player_gun;
    case 1: case 2: case 5: case 6: case 7: case 9: case 10: case 11: case 12: case 22:
        return true;
    default:
        return false;
    }
}

// The muzzle flash of types 84 and 79 ahead of and above the launcher along its heading, feet.
static void show_drone_muzzle_flash(const drone_record* drone, int32_t type)
{
    // Distances are in feet times 256: type 84 flashes 4,352 units ahead and 2,640 up. Heading 0
    // points along y, so sine goes with x and cosine with y.
    const double ahead = (type == 84 ? 17.0 : 14.75) * 256.0;
    const double above = (type == 84 ? 10.3125 : 9.875) * 256.0;
    const double s = table_sine(drone->heading) / 2147483647.0, c = table_cosine(drone->heading) / 2147483647.0;
    const int32_t at[3] = {truncate_to_int32(drone->position.x + ahead * s), truncate_to_int32(drone->position.y + ahead * c),
                           truncate_to_int32(drone->position.z + above)};
    create_tank_muzzle(at);
}

static void play_launch_sound(weapon_round* round)
{
    // 1. The round's speed along its forward axis.
    const int32_t* m = round->viewpoint.matrix;
    const vec3d velocity{q31_mul(m[3], round->speed), q31_mul(m[4], round->speed), q31_mul(m[5], round->speed)};
    const vec3d at_round{round->viewpoint.x, round->viewpoint.y, round->viewpoint.z};
    // The handle is resolved to a drone just for a mobile-object launcher; for others the sound
    // falls back to the round's own position.
    drone_record* drone = round->launcher && round->launcher->type == target_kind_mobile_object
                              ? get_target_as_drone_func(round->launcher)
                              : nullptr;
    const bool players = drone && drone == user_drone;
    // 2.
    if (calculate_external_sound_volume(&at_round) <= 0)
        return;
    // The player's own shots skip this limiter altogether, since the test stops at the first
    // operand.
    if (!players &&
        should_i_play_yet_ANOTHER_explosion_slash_gun_sound_or_should_i_let_morv_access_to_the_other_ninety_nine_percent_of_the_sounds())
        return;
    const launch_sound sound = launch_sound_of(round->type);
    // 3.
    const vec3d at_drone = drone ? vec3d{drone->position.x, drone->position.y, drone->position.z} : at_round;
    switch (sound.kind) {
    case sound_none:
        return;
    case sound_player_gun:
    case sound_player_cannon:
        if (!players)
            return;
        if (!sound_is_currently_playing(sound.effect))
            play_short_sound_effect(sound.effect, &at_drone, &velocity);
        // The flag is raised even if the sound was already running, so it follows the shots and
        // not the sample's start.
        if (gun_flag_view(sound.kind))
            gun_playing = 1;
        return;
    case sound_turret_gun:
        // Advances for each turret shot that gets this far, even if the sound is still playing.
        // From 0 it goes 1, 2, 3 and back to 1, because 3 % 3 + 1 = 1.
        turret_flash_counter = turret_flash_counter % 3 + 1;
        if (!sound_is_currently_playing(sound.effect))
            play_short_sound_effect(sound.effect, &at_drone, &velocity);
        return;
    case sound_drone_cannon:
        if (drone && (round->type == 84 || round->type == 79))
            show_drone_muzzle_flash(drone, round->type);
        play_short_sound_effect(sound.effect, &at_drone, &velocity);
        return;
    case sound_at_round:
        play_short_sound_effect(sound.effect, &at_round, &velocity);
        return;
    }
}

weapon_round* launch_round(weapon_round* round)
{
    if (!round)
        return nullptr;
    round->flags |= round_launched;
    // Stamped at release and not at construction, because set_round_velocity measures the motor's
    // burning time from it.
    round->launch_time = game_clock_time;
    play_launch_sound(round);
    return round;
}

} // namespace skarn
