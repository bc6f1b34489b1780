// source/weapons/collide.cpp
#include "source/weapons/collide.h"

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/random.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/weapons/blowup.h"
#include "source/weapons/damage.h"
#include "source/weapons/weapdata.h"

namespace skarn {

// Checks one step of a round's move against the ground, the map edge, mobile objects, ground
// objects and its age, deals the damage and destroys the round when something stops it.
// do_collisions calls bound_move_with_ground first, because the checks read the move from the four
// globals here. They hold one round's move at a time, and bounded_end is set only when the ground
// is met. Ground mines leave the common path to look for targets, and check_balistic_round works
// from a stored time and point instead of a move.
vec3d move_start;
vec3d move_end;
vec3d bounded_end;
vec3d bounded_move;

static const char collide_path[] = "\\source\\weapons\\collide";

constexpr int32_t ground_mine = 20;
constexpr int32_t runway_cratering_weapon = 29;
constexpr int64_t runway_target_range = 4055039;   // about 15,840 ft from the runway target
constexpr int32_t mine_sensor_height = 2560;       // the mine has landed within 10 ft of the ground
constexpr int32_t dispenser_burst_height = 12800;         // types 14 and 15 burst 50 ft up
// Each search cuts the move into 8 pieces and three searches follow each other, so the ground is
// placed to 1/512 of the move: 10 units for a move of 5120.
constexpr int32_t intercept_steps = 8;
constexpr int32_t intercept_brackets = 3;
constexpr int32_t max_mine_divisor = 0x7FFFFFFE;
constexpr int32_t emitter_puff_size = 512;

static const weapon_record& weapon_of(const weapon_round* round)
{
    // Type 0 counts as unknown. Record 0 is returned after the log call so that the caller still
    // gets a valid reference.
    if (round->type <= 0 || round->type >= weapon_types) {
        debug_log_fatal_long("Unknown weapon round type %d.", collide_path, __LINE__, round->type);
        return weapons_data[0];
    }
    return weapons_data[round->type];
}

static vec3d round_position(const weapon_round* round)
{
    return {round->viewpoint.x, round->viewpoint.y, round->viewpoint.z};
}

// ---- The checks --------------------------------------------------------------------------------

int32_t hit_map_edge(weapon_round* round)
{
    // Tests the unbounded end of the move, so the round ends in the step that would carry it off
    // the map.
    if (position_on_map(move_end.x, move_end.y))
        return 0;
    blow_up_weapon_object(round, 0, 0, nullptr);
    return 1;
}

// The launcher's own mobile object or ground object, none for other launchers.
static object_3d_instance* launcher_instance(const weapon_round* round)
{
    const target_handle* launcher = round->launcher;
    // Only a launcher of the mobile-object kind has its object cast to an instance;
    // hit_ground_object gets a ground launcher from round_launcher_ground_object.
    if (!launcher || launcher->type != target_kind_mobile_object)
        return nullptr;
    return static_cast<object_3d_instance*>(launcher->object);
}

// The burning smoke a round leaves at its position where it strikes an object.
static void make_strike_smoke(const weapon_round* round)
{
    // A round without a built object falls back on the shape in its weapon record; if that has no
    // header either, the size is 0.
    int32_t shape = round->instance.shape ? round->instance.shape : weapon_of(round).object;
    const object_3d_header* header = find_3d_object_header(shape);
    const int32_t size = header ? header_word(header, header_secondary_blast_radius) : 0;
    const vec3d at = round_position(round);
    create_smoke_emitter(&at, nullptr, emitter_puff_size, emitter_moving_fire, size);
}

static bool passes_own_side(const weapon_round* round, const object_3d_instance* object)
{
    const uint8_t category = weapon_of(round).category;
    // Only gun and anti-aircraft fire can pass through its own side, and only when a drone other
    // than the player's fired it. The player's own fire and all other weapons hit friend and foe
    // alike.
    if (category != weapon_category_gun && category != weapon_category_aaa)
        return false;
    drone_record* drone = get_target_as_drone_func(round->launcher);
    if (!drone || drone == user_drone)
        return false;
    return ((object->flags & instance_side_mask) >> instance_side_shift) == static_cast<uint32_t>(get_drone_side(drone));
}

int32_t hit_mobile_object(weapon_round* round)
{
    object_3d_instance* object =
        mobile_object_line_collision_test(&move_start, &move_end, launcher_instance(round), &round->instance);
    // The collision test gives one object; if that one is a friend or already destroyed, the round
    // flies on to the remaining checks.
    if (!object || passes_own_side(round, object) || (object->flags & instance_destroyed))
        return 0;
    switch (weapon_of(round).category) {
    case weapon_category_sam:
    case weapon_category_air_to_air:
    case weapon_category_air_to_ground:
    case weapon_category_surface_to_surface:
    case weapon_category_bomb:
        make_strike_smoke(round);
        break;
    }
    // Comes after the smoke, so a hit on an invincible player still shows, but it does no damage
    // and does not end the round here.
    if (user_drone && object == &user_drone->object && invincible)
        return 0;
    // Damage is placed at the object's own position, not where the line met it; the end of the
    // move stands in when the object has no position.
    const vec3d at = object->world ? vec3d{object->world->x, object->world->y, object->world->z} : move_end;
    do_damage_to_mobile_object(object, round, &at);
    return 1;
}

int32_t hit_ground_object(weapon_round* round)
{
    vec3d hit{};
    ground_object_entry* entry = ground_object_line_collision_test(&move_start, &move_end, &hit, round_launcher_ground_object(round));
    if (!entry || (ground_object_flags(entry) & ground_object_destroyed))
        return 0;
    if (weapon_of(round).category != weapon_category_gun)
        make_strike_smoke(round);
    do_damage_to_ground_object(entry, &hit, round, &hit);
    return 1;
}

int32_t died_of_old_age(weapon_round* round)
{
    const weapon_record& w = weapon_of(round);
    // A burning motor excuses low speed but not age: past its flight time the round ends either
    // way.
    const bool flying = double(round->speed) >= double(w.stall_speed) * frame_time || (round->flags & round_motor_burning);
    const int64_t age = int64_t{game_clock_time} - round->launch_time;
    if (flying && double(age) <= double(w.flight_time))
        return 0;
    // These classes and types do not end by age or low speed, so a slow bomb goes on falling until
    // another check stops it.
    if (w.round_class == 5 || w.round_class == 6 || round->type == 25 || round->type == 26 || round->type == 60)
        return 0;
    blow_up_weapon_object(round, 0, 0, nullptr);
    return 1;
}

// ---- The ground --------------------------------------------------------------------------------

waypoint_record* find_wp_of_type(waypoint_record* waypoint, int32_t type)
{
    return get_next_waypoint_of_type(waypoint, type);
}

static bool near_runway_target(const vec3d* point)
{
    if (!user_drone)
        return false;
    // The search goes on from w->next so that the waypoint just tested is not found again.
    // Distances are horizontal and compared as squares, which saves the root.
    for (waypoint_record* w = find_wp_of_type(user_drone->first_waypoint, waypoint_target); w;
         w = find_wp_of_type(w->next, waypoint_target)) {
        const int64_t dx = int64_t{w->x} - point->x, dy = int64_t{w->y} - point->y;
        if (dx * dx + dy * dy <= runway_target_range * runway_target_range)
            return true;
    }
    return false;
}

// What a round of the player's aircraft adds to the target runway's damage.
static int64_t runway_damage_of(int32_t type, const weapon_record& w)
{
    // The base is crater kind times damage: type 29 counts six times, the dispensers 40, 41 and 49
    // half, and types 21 and 22 nothing.
    const int64_t strength = int64_t{w.crater_kind} * w.damage;
    switch (type) {
    case runway_cratering_weapon:
        return strength * 6;
    case 40:
    case 41:
    case 49:
        return static_cast<int64_t>(double(strength) * 0.5);
    case 21:
    case 22:
        return 0;
    }
    return strength;
}

static void add_runway_damage(const weapon_round* round)
{
    runway_damage = q31_saturate(int64_t{runway_damage} + runway_damage_of(round->type, weapon_of(round)));
    const weapon_record& cratering = weapons_data[runway_cratering_weapon];
    // The sum must exceed 18 times the strength of one type 29 weapon. Each such hit adds 6 times,
    // so three reach exactly 18 and the runway falls only with a further hit.
    if (int64_t{runway_damage} > 18 * (int64_t{cratering.crater_kind} * cratering.damage)) {
        runway_destroyed = 1;
        check_mission_accomplished();
    }
}

int32_t make_hole_in_ground(weapon_round* round, int32_t hit)
{
    // bounded_end belongs to this round only when the ground was met, so nothing below may run
    // without a hit.
    if (!hit)
        return 0;
    if (user_drone && get_target_as_drone_func(round->launcher) == user_drone &&
        get_surface_type(bounded_end.x, bounded_end.y) == surface_runway && near_runway_target(&bounded_end))
        add_runway_damage(round);
    damage_anything_in_range(&bounded_end, round);
    return 1;
}

// 1 when the point counts as at or below the terrain for the round.
static bool below_terrain(const vec3d* p, const weapon_round* round)
{
    int64_t z = p->z;
    // Lowering the tested point by 50 ft makes these types meet the ground while still that far
    // above it.
    if (round->type == 14 || round->type == 15)
        z -= dispenser_burst_height;
    return z <= get_terrain_elevation(p->x, p->y);
}

static vec3d point_along(const vec3d* from, const vec3d* to, int32_t step)
{
    auto along = [step](int32_t a, int32_t b) {
        // Multiplying before dividing in 64 bits keeps the fraction, and step 8 gives exactly the
        // end point.
        return static_cast<int32_t>(a + (int64_t{b} - a) * step / intercept_steps);
    };
    return {along(from->x, to->x), along(from->y, to->y), along(from->z, to->z)};
}

int32_t do_funky_ground_intercept(const vec3d* from, const vec3d* to, vec3d* before, vec3d* after,
                                  weapon_round* round)
{
    // The end point decides: a move ending above the terrain is returned whole, with 0.
    if (!below_terrain(to, round)) {
        *before = *from;
        *after = *to;
        return 0;
    }
    vec3d previous = *from;
    for (int32_t step = 1; step <= intercept_steps; step++) {
        const vec3d p = point_along(from, to, step);
        // The first piece that reaches the terrain becomes the bracket: before is the point ahead
        // of it, after the one at or below the terrain.
        if (below_terrain(&p, round)) {
            *before = previous;
            *after = p;
            return 1;
        }
        previous = p;
    }
    *before = previous;
    *after = *to;
    // The last step is the end point, already found below the terrain, so the loop normally
    // returns first; this only makes sure both results are set.
    return 1;
}

int32_t bound_move_with_ground(const int32_t move[3], weapon_round* round)
{
    move_start = round_position(round);
    // The mine's end is taken 10 ft lower: a mine resting on the ground, or about to, has landed.
    const int64_t sink = round->type == ground_mine ? mine_sensor_height : 0;
    move_end = {q31_saturate(int64_t{move_start.x} + move[0]), q31_saturate(int64_t{move_start.y} + move[1]),
                q31_saturate(int64_t{move_start.z} + move[2] - sink)};
    vec3d before = move_start, after = move_end;
    if (!do_funky_ground_intercept(&move_start, &move_end, &before, &after, round)) {
        // With no ground met the move passes unchanged and bounded_end keeps its old value, so
        // callers must go by the result.
        bounded_move = {move[0], move[1], move[2]};
        return 0;
    }
    for (int32_t bracket = 1; bracket < intercept_brackets; bracket++) {
        // Both ends of the last bracket go back in, and each pass narrows it eight times.
        const vec3d from = before, to = after;
        do_funky_ground_intercept(&from, &to, &before, &after, round);
    }
    bounded_end = after;
    // The vertical part is set to 0; a caller that needs the drop takes it from bounded_end.
    bounded_move = {q31_saturate(int64_t{after.x} - move_start.x), q31_saturate(int64_t{after.y} - move_start.y), 0};
    return 1;
}

// ---- The ground mine ---------------------------------------------------------------------------

constexpr int32_t mine_ignored_shapes[] = {1201, 607};

static object_3d_instance* mine_target(weapon_round* mine)
{
    const vec3d at = round_position(mine);
    // Takes the first object in range that is not the mine itself, destroyed or of an ignored
    // shape, which need not be the nearest.
    for (object_3d_instance* o = get_mobile_object_in_range(&at, mine->words.mine.radius, search_start); o;
         o = get_mobile_object_in_range(&at, mine->words.mine.radius, search_continue)) {
        if (o == &mine->instance || (o->flags & instance_destroyed) || o->shape == mine_ignored_shapes[0] ||
            o->shape == mine_ignored_shapes[1])
            continue;
        return o;
    }
    return nullptr;
}

// The mine on the ground shoots at the first vehicle it feels, the more often the nearer its
// radius and the fewer its shots left; its last shot ends it.
static void run_ground_mine(weapon_round* mine)
{
    object_3d_instance* target = mine_target(mine);
    if (!target)
        return;
    const int32_t shots = mine->words.mine.shots;
    // Must come before the division by shots below.
    if (shots <= 0) {
        destroy_round(mine);
        return;
    }
    const int64_t r = mine->words.mine.radius / 1024;
    // A radius of 10240 with 5 shots left gives r = 10 and n = 20. Of the remainders 0 to 19 only
    // 1 and 11 pass the test below, a chance of one in ten on each step.
    int64_t n = r * r / shots;
    // Keeps the remainder below from dividing by zero when the shots outnumber r x r.
    if (n < 1)
        n = 1;
    if (n > max_mine_divisor)
        n = max_mine_divisor;
    if (rand() % n % 10 == 1) {
        const vec3d at = target->world ? vec3d{target->world->x, target->world->y, target->world->z} : round_position(mine);
        do_damage_to_mobile_object(target, mine, &at);
        mine->words.mine.shots = shots - 1;
    }
    if (mine->words.mine.shots <= 0)
        destroy_round(mine);
}

// ---- The step ----------------------------------------------------------------------------------

int32_t do_collisions(weapon_round* round, const int32_t move[3])
{
    // 1. The move against the ground.
    bounded_move = {0, 0, 0};
    move_start = round_position(round);
    const int32_t ground = bound_move_with_ground(move, round);
    // 3. The ground mine.
    if (round->type == ground_mine) {
        // A settled mine passes a zero move, but its end is taken 10 ft lower and so still meets
        // the ground; that is what lets it look for targets on each step.
        if (ground)
            run_ground_mine(round);
        return 0;
    }
    // 2. Everything else, in order.
    if (round->flags & round_launched) {
        // The first check to return 1 stops the chain, so a round that strikes an object or dies
        // of age leaves no crater in that step.
        if (!hit_map_edge(round) && !hit_mobile_object(round) && !hit_ground_object(round) &&
            !died_of_old_age(round) && !make_hole_in_ground(round, ground))
            return 0;
    }
    destroy_round(round);
    return 1;
}

int32_t check_balistic_round(weapon_round* round)
{
    // The round ends by the clock, at the point stored in it, wherever its viewpoint is at that
    // moment.
    if (game_clock_time < round->words.balistic.impact_time)
        return 0;
    const vec3d impact{round->words.balistic.impact[0], round->words.balistic.impact[1],
                       round->words.balistic.impact[2]};
    damage_anything_in_range(&impact, round);
    destroy_round(round);
    return 1;
}

} // namespace skarn
