// source/warmodel/battle.cpp
#include "source/warmodel/battle.h"

#include <cmath>
#include <cstdlib>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/calllog.h"
#include "source/drone/dheader.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/dupdate.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/warmodel/target_aquire.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"
#include "library/system/timer.h"

namespace skarn {

// Fights the ground battles in which two tasks, one from each side, share a numbered cell.
// find_battle_cells must run first: it clears the cells, enters the tasks and links each half to
// its opponent, and the later calls find their half through the task's cell number. In each combat
// update every live tank picks a victim from the opposing task, turns its turret and tries to
// fire. Separate calls measure a side's remaining strength and ammunition, and send its drones on
// or back along their waypoints when the battle is decided.
static const char source_path[] = "\\source\\warmodel\\battle";

// Indexed directly by the task's cell number. Entry 0 is never filled, since 0 marks a task that
// takes part in no battle.
battle_cell battle_cells[battle_cell_count];

constexpr int32_t indirect_fire_weapon = 58;
constexpr int32_t battle_weapon_slot = 1;
constexpr int32_t highest_ground_target = 12800;      // 50 ft
// At 256 units to the foot the flame is 5 ft in radius and, with the length below, 20 ft long.
constexpr int32_t flame_radius = 1280;
constexpr int32_t flame_length = 5120;
constexpr double two_pi = 6.283185307179586;
// A full circle is 2^32 units, so unsigned 32-bit sums of angles wrap round by themselves.
constexpr double radians_per_unit = two_pi / 4294967296.0;
constexpr double turret_rate = 20.0 * two_pi / 360.0;  // radians a second
constexpr double barrel_rate = 5.0 * two_pi / 360.0;
constexpr int32_t barrel_sub_object = 7;               // shape 90's gun, on its turret

static double to_radians(uint32_t angle)
{
    return angle * radians_per_unit;
}

static uint32_t to_binary_angle(double radians)
{
    // The remainder keeps the value inside one turn, and the step through a signed 64-bit integer
    // lets negative angles wrap: minus a quarter turn becomes 0xC0000000.
    return static_cast<uint32_t>(static_cast<int64_t>(std::llround(std::fmod(radians, two_pi) / radians_per_unit)));
}

// Into -pi .. pi.
static double wrapped(double radians)
{
    // The remainder keeps the sign of its input, so both ends need a correction: three quarters of
    // a turn comes out as minus one quarter.
    double a = std::fmod(radians, two_pi);
    if (a > two_pi / 2)
        a -= two_pi;
    else if (a < -two_pi / 2)
        a += two_pi;
    return a;
}

static double seconds_of_step()
{
    // delta_time counts a second as 2^31 - 1, so 1073741824 is a step of about half a second.
    return delta_time / 2147483647.0;
}

static void fatal(const char* text, int line)
{
    // The text goes in as an argument, not as the format, so a percent sign in it would do no
    // harm.
    debug_log_fatal_long("%s", source_path, line, text);
}

// The task's drones, each followed by its formation members.
template <typename Visit>
static void for_each_tank(task_record* task, Visit visit)
{
    // A null task is visited as an empty one, which spares the callers a check.
    for (drone_record* d = task ? task->first_drone : nullptr; d; d = get_next_drone(d)) {
        visit(d);
        for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m))
            visit(m);
    }
}

// ---- Set-up -------------------------------------------------------------------------------------

static const char* shape_name(int32_t shape)
{
    object_3d_header* h = find_3d_object_header(shape);
    // The empty string for an unknown shape gives the %s in the messages something to print.
    return h ? shape_short_name(h) : "";
}

static void route_fault(const char* text, const task_record* task, const drone_record* drone, int line)
{
    // The text is itself the format, so it must take a task number, a shape name and a drone
    // number, in that order.
    debug_log_fatal_long(text, source_path, line, task->task_number, shape_name(drone->object.shape),
                         drone->number_in_task);
}

void fill_in_battle_cell_data(battle_cell_half* half, task_record* task)
{
    // A half holds one task. A second task for the same side is reported and leaves the first in
    // place.
    if (half->task) {
        debug_log_fatal_long("Battle Task:%d: Battle cell already has a task for this side", source_path, __LINE__,
                             task->task_number);
        return;
    }
    half->task = task;
    // The live count at set-up is what battle_formation_survival_ratio later divides by.
    half->initial_strength = task->live_count;
    if (!task->first_drone) {
        debug_log_fatal_long("Battle Task:%d: Task has no drones", source_path, __LINE__, task->task_number);
        return;
    }
    for (drone_record* d = task->first_drone; d; d = get_next_drone(d)) {
        int32_t count = 0;
        const waypoint_record* target = nullptr;
        // The limit on the count also ends the walk if the list is longer than allowed or loops.
        // Of several target waypoints the last one reached is used.
        for (const waypoint_record* w = d->first_waypoint; w && count < max_waypoints; w = w->next, count++)
            if (w->type == waypoint_target)
                target = w;
        if (count == 0)
            route_fault("Battle Task:%d: Drone %s(%d) has no waypoints", task, d, __LINE__);
        else if (count == 1)
            route_fault("Battle Task:%d: Drone %s(%d) has only ONE waypoint, must have 3 (three, III, 0x03, 003, 011b)",
                        task, d, __LINE__);
        else if (count == 2)
            route_fault("Battle Task:%d: Drone %s(%d) has only TWO waypoints, must have 3 (three, III, 0x03, 003, 011b)",
                        task, d, __LINE__);
        if (!target) {
            route_fault("Battle Task:%d: Drone %s(%d) does not have any TARGET waypoints for the battle to take place at",
                        task, d, __LINE__);
            return;
        }
        // Each lead drone overwrites the point, so the half ends up with that of the last drone in
        // the task.
        half->battle_point_x = target->x;
        half->battle_point_y = target->y;
    }
}

static void clear_half(battle_cell_half* half, battle_cell_half* opponent)
{
    *half = {};
    // The link to the other half is restored straight after the reset, because target selection
    // reaches the enemy task through it.
    half->opponent = opponent;
    half->new_leg = 1;
    half->aligned = 1;
    half->arrived = 1;
}

void find_battle_cells()
{
    note_call("find_battle_cells");
    for (battle_cell& cell : battle_cells) {
        // All cells are emptied before any task is entered; a task left from an earlier set-up
        // would make fill_in_battle_cell_data reject the new one.
        cell.active = 0;
        clear_half(&cell.allied, &cell.enemy);
        clear_half(&cell.enemy, &cell.allied);
    }
    for (task_record* task = get_first_non_user_task(); task; task = get_next_non_user_task(task)) {
        const int32_t n = task->battle_cell;
        // The mission loader takes 0 to 64 only.
        if (n <= 0 || n >= battle_cell_count)
            continue;
        battle_cell& cell = battle_cells[n];
        if (task->side == 1)
            fill_in_battle_cell_data(&cell.allied, task);
        else if (task->side == 2)
            fill_in_battle_cell_data(&cell.enemy, task);
        else
            fatal("Battle Cell has no side", __LINE__);
        cell.active = 1;
    }
    for (battle_cell& cell : battle_cells) {
        if (!cell.active)
            continue;
        if (!cell.enemy.task)
            fatal("Battle cell has allied but no enemy task", __LINE__);
        if (!cell.allied.task)
            fatal("Battle cell has enemy but no allied task", __LINE__);
        // The halves exchange points, so each ends up with the place its opponent was sent to:
        // with allied (100, 200) and enemy (300, 400), the allied half now holds (300, 400).
        const int32_t x = cell.allied.battle_point_x, y = cell.allied.battle_point_y;
        cell.allied.battle_point_x = cell.enemy.battle_point_x;
        cell.allied.battle_point_y = cell.enemy.battle_point_y;
        cell.enemy.battle_point_x = x;
        cell.enemy.battle_point_y = y;
    }
}

battle_cell_half* get_battle_cell_half(const drone_record* drone)
{
    // Null without a message means the task has no valid cell number; a side other than 1 or 2 is
    // reported as fatal before null is returned.
    const task_record* task = drone->task;
    if (!task || task->battle_cell <= 0 || task->battle_cell >= battle_cell_count)
        return nullptr;
    battle_cell& cell = battle_cells[task->battle_cell];
    if (task->side > 3) {
        fatal("Battle cell contains tanks which don't know which side they're on.", __LINE__);
        return nullptr;
    }
    if (task->side == 1)
        return &cell.allied;
    if (task->side == 2)
        return &cell.enemy;
    fatal("Battle cell contains unknown or neutral tanks", __LINE__);
    return nullptr;
}

// ---- Strength, supply and the outcome ------------------------------------------------------------

int32_t battle_formation_survival_ratio(task_record* task, battle_cell_half* half)
{
    const drone_record* first = task ? task->first_drone : nullptr;
    if (!first)
        return -1;
    // -1 means there is no ratio to judge. Apart from class 6, that includes a formation whose
    // first drone already carries one of the flags set by set_battle_formation_end_condition.
    if (first->drone_class != 6 && (first->flags & (drone_flag_retreat | drone_flag_en_route)))
        return -1;
    // A side that had nobody left at set-up has no strength to keep.
    if (half->initial_strength <= 0)
        return 0;
    // Multiplying before dividing keeps the fraction in integers: 3 left of 4 gives three quarters
    // of battle_full_strength, where dividing first would give 0.
    return task->live_count * battle_full_strength / half->initial_strength;
}

int32_t check_battle_cell_supply_status(task_record* task)
{
    for (drone_record* d = task ? task->first_drone : nullptr; d; d = get_next_drone(d)) {
        check_drone_weapon_supply(d);
        // One live drone with a round in the battle slot is enough, and the search stops there.
        // Drones after it do not get their supply check in this call.
        if (!d->dead && d->weapon_slots[battle_weapon_slot].load > 0)
            return 1;
        for (drone_record* m = d->first_member; m; m = get_next_simple_drone(m)) {
            check_drone_weapon_supply(m);
            if (!m->dead && m->weapon_slots[battle_weapon_slot].load > 0)
                return 1;
        }
    }
    return 0;
}

void set_battle_formation_end_condition(task_record* task, int32_t won)
{
    // Only lead drones are redirected; their formation members are not touched here.
    for (drone_record* d = task ? task->first_drone : nullptr; d; d = get_next_drone(d)) {
        battle_cell_half* half = get_battle_cell_half(d);
        waypoint_record* w = d->current_waypoint;
        waypoint_record* to = nullptr;
        if (won) {
            // The two flags exclude each other, so setting one clears the other. The winner goes
            // on to the next waypoint, the loser back to the previous one.
            d->flags = (d->flags | drone_flag_en_route) & ~drone_flag_retreat;
            to = w ? w->next : nullptr;
        } else {
            d->flags = (d->flags | drone_flag_retreat) & ~drone_flag_en_route;
            to = w ? w->previous : nullptr;
        }
        // At the end of the route the drone keeps its waypoint and the half its leg state, but the
        // flag has already changed.
        if (!to)
            continue;
        d->current_waypoint = to;
        if (half) {
            // The half is marked as under way on a new leg, undoing the arrived state from set-up.
            half->arrived = 0;
            half->new_leg = 1;
        }
    }
}

void release_battle_formation_targets(task_record* task)
{
    for_each_tank(task, [](drone_record* d) {
        // The handle is released before the pointer is cleared, as nothing else here would still
        // lead to it.
        release_target_sanely(d->target);
        d->target = nullptr;
    });
}

void update_battle_formation_combat_systems(task_record* task)
{
    for_each_tank(task, [](drone_record* d) {
        if (!d->dead)
            update_fire_sequence_for_battle_cell_drone(d);
    });
}

// ---- Targets ------------------------------------------------------------------------------------

static bool is_turret_shape(int32_t shape)
{
    // These four shapes are the ones turret_sub_object knows; a new turret shape has to be added
    // in both places.
    return shape == 90 || shape == 244 || shape == 1045 || shape == 1076;
}

static bool on_drones_frame(const drone_record* drone)
{
    // Spreads the target searches over four frames: drone 5 searches on frames 1, 5, 9 and so on.
    // The unsigned casts keep both remainders between 0 and 3.
    return static_cast<uint32_t>(drone->number_in_task) % 4u == static_cast<uint32_t>(num_frames) % 4u;
}

// A shot of indirect fire lands about the aim point: the spread is 5 x the weapon's ballistic
// spread, at least 1 so that no spread leaves the point where it is.
static void scatter(drone_record* drone, int32_t at[3])
{
    const weapon_record& w = weapons_data[indirect_fire_weapon];
    int32_t f = w.round_class == 3 ? 5 * w.spread : 0;
    if (f < 1)
        f = 1;
    const int32_t r1 = get_drone_random(drone), r2 = get_drone_random(drone);
    const int32_t r3 = get_drone_random(drone), r4 = get_drone_random(drone);
    // Half the difference of two draws centres the error on the aim point. With a spread of 100, f
    // is 500, and non-negative draws move the point at most 249 units either way.
    at[0] = add_wrapping(at[0], (r1 % f - r2 % f) / 2);
    at[1] = add_wrapping(at[1], (r3 % f - r4 % f) / 2);
    // The height is read after the shift, so the point lies on the ground where the shot is to
    // land.
    at[2] = get_terrain_elevation(at[0], at[1]);
}

void battle_drone_aquire_target(drone_record* drone)
{
    if (drone->target || !on_drones_frame(drone) || !(drone->flags & drone_flag_armed))
        return;
    const int32_t shape = drone->object.shape;
    // Shape 211 may go on even if its header lists no weapon in the battle slot.
    if (get_drone_header_weapon_type(shape, battle_weapon_slot) == 0 && shape != 211)
        return;
    const task_record* task = drone->task;
    if (!task || task->battle_cell <= 0 || task->battle_cell >= battle_cell_count ||
        !battle_cells[task->battle_cell].active)
        return;
    battle_cell_half* half = get_battle_cell_half(drone);
    if (!half)
        return;
    // The victim is any drone the other side's task yields, with no test of range or line of sight
    // here.
    drone_record* victim = get_random_drone_in_task(half->opponent->task);
    if (!victim)
        return;
    target_handle* aim = get_drone_as_target(victim);
    if (!aim || aim->type == target_kind_none) {
        fatal("Battle group couldn't find target, but is still active!", __LINE__);
        return;
    }
    int32_t at[3];
    get_target_position(aim, at);
    if (drone->weapon_slots[battle_weapon_slot].weapon_type == indirect_fire_weapon) {
        // A coordinate of exactly 0 is taken to mean that the victim has no real position.
        if (at[0] == 0 || at[1] == 0) {
            fatal("Targeting non-existant battle cell point", __LINE__);
            return;
        }
        scatter(drone, at);
        // Indirect fire holds a fixed point instead of the victim, so the aim does not follow a
        // victim that moves away.
        drone->target = designate_fixed_point_target(at);
        // A turret shape returns from this branch with its hull unturned. Both bearings start
        // equal; after each shot only the wanted one is moved, about the aim bearing.
        if (is_turret_shape(shape)) {
            set_turret_mode(drone, turret_aims_at_point);
            const float b = static_cast<float>(to_radians(bearing(drone->position.x, drone->position.y, at[0], at[1])));
            turret_aim_bearing(drone) = b;
            turret_wanted_bearing(drone) = b;
            return;
        }
    } else {
        drone->target = aim;
    }
    // Without a turret to turn, the whole vehicle is swung to the target at once and levelled.
    // set_orientation comes last, when all three angles are in place.
    drone->heading = bearing(drone->position.x, drone->position.y, at[0], at[1]);
    drone->pitch = 0;
    drone->roll = 0;
    set_orientation(drone);
}

// ---- Firing -------------------------------------------------------------------------------------

struct barrel {
    int32_t length, height;     // 1/256 ft
};

static barrel barrel_of(int32_t shape)
{
    // Shape 90, for example, has its muzzle 21.5 ft forward and 6.25 ft up. A shape not listed
    // gets no length and a height of 10 ft.
    switch (shape) {
    case 54: return {2112, 1536};
    case 90: return {5504, 1600};
    case 244: return {5120, 2048};
    case 1045: return {0, 3840};
    default: return {0, 2560};
    }
}

// The flame at the muzzle, along the turret: hull heading and turret angle. A gun without a
// barrel length fires from the turret's centre along the same line.
static void make_muzzle_flame(drone_record* drone)
{
    const barrel b = barrel_of(drone->object.shape);
    // The sum wraps as intended: a heading of 270 degrees with the turret at 180 points to 90.
    const uint32_t direction = drone->heading + to_binary_angle(turret_angle(drone));
    int32_t forward[3], unit[3];
    set_velocity_along(forward, b.length, direction, 0);
    int32_t start[3] = {add_wrapping(drone->position.x, forward[0]), add_wrapping(drone->position.y, forward[1]),
                        add_wrapping(drone->position.z, b.height)};
    int32_t end[3] = {start[0], start[1], start[2]};
    // The barrel's offset is rescaled to the flame's length, which keeps its direction; a zero
    // length would mean dividing by zero and takes the other branch.
    const int32_t length = get_approx_2d_range(forward[0], forward[1]);
    if (length > 0) {
        end[0] = add_wrapping(end[0], static_cast<int32_t>(int64_t{forward[0]} * flame_length / length));
        end[1] = add_wrapping(end[1], static_cast<int32_t>(int64_t{forward[1]} * flame_length / length));
    } else {
        set_velocity_along(unit, flame_length, direction, 0);
        end[0] = add_wrapping(end[0], unit[0]);
        end[1] = add_wrapping(end[1], unit[1]);
    }
    create_flame(flame_radius, start, end);
}

int32_t make_ground_drone_fire_at_another_ground_object(drone_record* drone)
{
    const int32_t weapon = get_drone_weapon_type(drone);
    if (!drone_can_fire(drone, weapon))
        return 0;
    target_handle* target = drone->target;
    int32_t at[3];
    get_target_position(target, at);
    if (at[2] > highest_ground_target)
        return 0;
    // While the last round is still recorded, only a weapon with flag 2 may fire again.
    if (drone->last_round && !(weapons_data[weapon].flags & 2))
        return 0;
    const drone_shot shot = shoot_unguided_weapon_at_ground_mobile_object(&drone->own_handle, target, weapon, drone);
    // Stored before the result is examined, so an attempt that fired nothing also replaces the
    // recorded round.
    drone->last_round = shot.round;
    if (shot.result == shot_not_fired)
        return 0;
    if (shot.result == shot_refused) {
        // Giving up the target lets battle_drone_aquire_target choose another on one of the
        // drone's later frames.
        drone_release_target(drone);
        return 0;
    }
    decrement_drone_weapon_load(drone);
    // Read after the decrement, so it is the load left. With none left no new fire time is set and
    // the supply is checked instead.
    const int32_t load = get_drone_weapon_load(drone);
    if (load > 0)
        set_drone_next_fire_time(drone, game_clock_time + fire_randomiser(weapon, load));
    else
        check_drone_weapon_supply(drone);
    // A fixed aim point has no drone behind it, so only a mobile target can be told that it was
    // fired at.
    if (target->type == target_kind_mobile_object)
        if (drone_record* victim = get_target_as_drone_func(target))
            notify_drone_fired_at(victim, &drone->own_handle);
    return 1;
}

void update_fire_sequence_for_battle_cell_drone(drone_record* drone)
{
    // 1.
    battle_drone_aquire_target(drone);
    if (!drone->target)
        return;
    // 2.
    rotate_battle_cell_tank_turret(drone);
    // 3. The first shot of the battle comes within ten seconds.
    get_drone_weapon_type(drone);
    // A fire time of 0 stands for not yet set; the random delay keeps the tanks of a formation
    // from opening fire together.
    if (get_drone_next_fire_time(drone) == 0)
        set_drone_next_fire_time(drone, game_clock_time + war_model_random() % 2000);
    // 4.
    const int32_t normal = make_drone_fire(drone);
    // The ground shot is tried only when the normal one did not fire, so a drone does not shoot
    // both ways in one update.
    const int32_t fired = normal || make_ground_drone_fire_at_another_ground_object(drone);
    // 5.
    const int32_t shape = drone->object.shape;
    if (normal && shape != 99 && shape != 211)
        make_muzzle_flame(drone);
    // 6. The next shot of indirect fire lands within a quarter radian of the first.
    if (fired && get_turret_mode(drone) == turret_aims_at_point)
        turret_wanted_bearing(drone) = static_cast<float>(turret_aim_bearing(drone) + (std::rand() % 1000) * 0.0005 - 0.25);
}

// ---- Turrets ------------------------------------------------------------------------------------

static int32_t turret_sub_object(int32_t shape)
{
    // The number is the turret's slot among the shape's sub-objects; -1 makes turn_part do
    // nothing.
    switch (shape) {
    case 244:
    case 1076: return 0;
    case 90: return 6;
    case 1045: return 4;
    default: return -1;
    }
}

static void turn_part(drone_record* drone, int32_t part, bool yaw, double angle)
{
    object_3d_instance& o = drone->object;
    // The slot count is packed into the instance's flags. A part beyond it, or one not present on
    // this instance, is skipped without a message.
    const int32_t slots = static_cast<int32_t>(o.flags & instance_sub_object_count_mask);
    if (part < 0 || part >= slots || !o.sub_objects || !o.sub_objects[part] || !o.sub_objects[part]->relative)
        return;
    // The matrix is built afresh from the absolute angle and overwrites the old one, so rounding
    // does not build up from step to step.
    double m[9];
    if (yaw)
        get_yaw_double_trans_matrix(angle, m);
    else
        get_pitch_double_trans_matrix(angle, m);
    convert_double_int_matrix(m, o.sub_objects[part]->relative->matrix);
}

void rotate_battle_cell_tank_turret(drone_record* drone)
{
    if (get_turret_mode(drone) != turret_aims_at_point)
        return;
    const double step = turret_rate * seconds_of_step();
    // The turret angle is relative to the hull, so the heading is added before comparing. Wrapping
    // picks the shorter way: from 10 to 350 degrees is -20, not 340.
    const double left = wrapped(turret_wanted_bearing(drone) - (to_radians(drone->heading) + turret_angle(drone)));
    if (left != 0.0) {
        // The last turn is exactly what remains, so the turret stops on the bearing instead of
        // swinging about it. A half-second step allows 10 degrees.
        const double turn = std::fabs(left) < step ? left : left < 0 ? -step : step;
        turret_angle(drone) = static_cast<float>(wrapped(turret_angle(drone) + turn));
    }
    turn_part(drone, turret_sub_object(drone->object.shape), true, turret_angle(drone));
}

void pitch_battle_cell_tank_turret(drone_record* drone)
{
    if (drone->object.shape != 90)
        return;
    // Added as unsigned, so the angle wraps at a full turn without signed overflow; a half-second
    // step adds 2.5 degrees.
    drone->body_pitch = static_cast<int32_t>(static_cast<uint32_t>(drone->body_pitch) +
                                             to_binary_angle(barrel_rate * seconds_of_step()));
    turn_part(drone, barrel_sub_object, false, to_radians(static_cast<uint32_t>(drone->body_pitch)));
}

} // namespace skarn
