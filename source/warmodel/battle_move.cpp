// source/warmodel/battle_move.cpp
#include "source/warmodel/battle_move.h"

#include "library/3dvisual/mobile.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/formation.h"
#include "source/drone/ground.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/warmodel/battle.h"

namespace skarn {

// Moves the drones of a battle-cell task from waypoint to waypoint as one body. In each step the
// markers in the side's battle_cell_half decide what happens: at the end of a leg a new waypoint
// is chosen and turning begins at once, while new_leg is set the side turns on the spot, and
// otherwise it drives. Angles are fractions of a full turn of 2^32, and speeds and turn rates are
// per second, scaled by delta_time. The aligned marker is only read and cleared here, so it must
// be set again before each step.
constexpr int32_t aligned_window = 11930465;        // 1 degree
constexpr int32_t turn_per_second = 357913941;      // 30 degrees

// delta_time counts 2^31 to the second, so the shift leaves the share of a per-second value that
// falls in this step. At a twentieth of a second 30 degrees become 1.5. The product needs 64 bits.
static int32_t times_delta(int32_t value)
{
    return static_cast<int32_t>((static_cast<int64_t>(value) * delta_time) >> 31);
}

static const formation_member* slot_of(int32_t formation, int32_t slot)
{
    const formation_record* f = formation > 0 && formation < formation_numbers ? formations[formation] : nullptr;
    // A slot has to lie within both the formation's count and the 16 entries read here. Callers
    // take a null result as offset 0.
    return f && slot >= 0 && slot < f->count && slot < 16 ? &f->members[slot] : nullptr;
}

// Members are numbered from this count minus 1 downward. A member list longer than the formation
// runs into negative slots, for which slot_of gives null.
static int32_t slot_count(int32_t formation)
{
    const formation_record* f = formation > 0 && formation < formation_numbers ? formations[formation] : nullptr;
    return f ? f->count : 0;
}

// A position change: straight for a dead drone, through the mobile-object map for a living one.
static void displace(drone_record* drone, int32_t dx, int32_t dy, int32_t dz)
{
    if (drone->dead) {
        drone->position.x = add_wrapping(drone->position.x, dx);
        drone->position.y = add_wrapping(drone->position.y, dy);
        drone->position.z = add_wrapping(drone->position.z, dz);
        return;
    }
    move_mobile_object(&drone->object, dx, dy, dz);
}

static void move_by_velocity(drone_record* drone)
{
    displace(drone, times_delta(drone->velocity[0]), times_delta(drone->velocity[1]), times_delta(drone->velocity[2]));
}

// The bearing the slots are turned by: along the leg into the current waypoint, from the
// previous one when advancing and from the next one when retreating; the leader's heading when
// the route has no such waypoint.
static uint32_t leg_bearing(const drone_record* leader)
{
    const waypoint_record* w = leader->current_waypoint;
    // On a route A, B, C a side advancing to B comes from A, and one retreating to B comes from C,
    // so the origin of the leg depends on the retreat flag.
    const waypoint_record* from = !w ? nullptr : (leader->flags & drone_flag_retreat) ? w->next : w->previous;
    if (!from)
        return leader->heading;
    return bearing(from->x, from->y, w->x, w->y);
}

// The leader must have a current waypoint, since it is read without a test. Without a valid slot
// the goal is the waypoint itself.
static void slot_goal(drone_record* leader, int32_t formation, int32_t slot, int32_t* x, int32_t* y)
{
    const waypoint_record* w = leader->current_waypoint;
    int32_t dx = 0, dy = 0;
    if (const formation_member* e = slot_of(formation, slot))
        rotate_formation_offset(leg_bearing(leader), e->dx, e->dy, &dx, &dy);
    *x = add_wrapping(w->x, dx);
    *y = add_wrapping(w->y, dy);
}

// Steers the drone toward the point (Algorithms 2).
static void steer(drone_record* drone, battle_cell_half* half, int32_t x, int32_t y)
{
    drone->desired_heading = bearing(drone->position.x, drone->position.y, x, y);
    // The wrapped difference read as signed gives the shorter way round: from 350 to 10 degrees it
    // is +20, not -340.
    const int32_t error = static_cast<int32_t>(drone->desired_heading - drone->heading);
    // Widened before negating, because an error of exactly half a turn is the lowest 32-bit value
    // and has no positive counterpart in 32 bits.
    const int64_t size = error < 0 ? -int64_t{error} : int64_t{error};
    // Leaving here without touching aligned is how a drone counts as ready to set off.
    if (size <= aligned_window)
        return;
    const int32_t limit = times_delta(turn_per_second);
    // The last bit of a turn is taken exactly, so the heading does not swing past the goal and
    // back.
    if (size <= limit)
        drone->heading = drone->desired_heading;
    else
        drone->heading += error < 0 ? 0u - static_cast<uint32_t>(limit) : static_cast<uint32_t>(limit);
    if (half && half->new_leg) {
        // Even the step that completes the turn clears the marker, so the side can set off in the
        // next step at the earliest.
        half->aligned = 0;
    } else {
        int32_t v[3];
        set_velocity_along(v, drone->speed, drone->heading, 0);
        drone->velocity[0] = v[0];
        drone->velocity[1] = v[1];
    }
    set_orientation(drone);
}

void update_battle_cell_drone_attitude(drone_record* drone)
{
    const waypoint_record* w = drone->current_waypoint;
    if (w)
        steer(drone, get_battle_cell_half(drone), w->x, w->y);
}

// The half is looked up through the leader, so a turning member holds back the whole side.
void update_battle_cell_simple_drone_attitude(drone_record* member, int32_t formation, int32_t slot,
                                              drone_record* leader)
{
    if (!leader->current_waypoint)
        return;
    int32_t x, y;
    slot_goal(leader, formation, slot, &x, &y);
    steer(member, get_battle_cell_half(leader), x, y);
}

int32_t get_simple_drone_distance_to_wp(drone_record* leader, drone_record* member, int32_t formation, int32_t slot)
{
    if (!leader->current_waypoint)
        return 0;
    int32_t x, y;
    slot_goal(leader, formation, slot, &x, &y);
    return distance_2d(member->position.x, member->position.y, x, y);
}

void move_battle_cell_drone_to_waypoint(drone_record* drone)
{
    const waypoint_record* w = drone->current_waypoint;
    if (!w)
        return;
    if (drone->dead) {
        drone->position.x = w->x;
        drone->position.y = w->y;
        drone->position.z = w->z;
    } else {
        set_mobile_object(&drone->object, w->x, w->y, w->z);
    }
    // A leader moving at its own speed now has step 0 and distance 0, so drive keeps placing it
    // here until the members are in as well.
    drone->speed = 0;
    drone->distance_to_waypoint = 0;
}

// The slot is laid out around the leader's present position and heading, not around the waypoint,
// so the leader has to be moved first in a step.
void move_simple_battle_cell_drone_to_waypoint(drone_record* leader, drone_record* member, int32_t slot,
                                               int32_t formation)
{
    int32_t dx = 0, dy = 0, dz = 0;
    if (const formation_member* e = slot_of(formation, slot)) {
        rotate_formation_offset(leader->heading, e->dx, e->dy, &dx, &dy);
        dz = e->dz;
    }
    const int32_t x = add_wrapping(leader->position.x, dx), y = add_wrapping(leader->position.y, dy);
    const int32_t z = add_wrapping(leader->position.z, dz);
    if (member->dead) {
        member->position.x = x;
        member->position.y = y;
        member->position.z = z;
    } else {
        set_mobile_object(&member->object, x, y, z);
    }
    member->speed = 0;
    member->distance_to_waypoint = 0;
}

// Step 3: under way on the leg.
static void drive(drone_record* drone, battle_cell_half* half, int32_t step, int32_t with_members)
{
    // Arrival is assumed first and withdrawn by the leader or by a living member that still has
    // way to go, so one straggler delays the next leg.
    half->arrived = 1;
    // With 40 left and a step of 50 the drone is put on the waypoint instead of running 10 past
    // it.
    if (step < drone->distance_to_waypoint) {
        half->arrived = 0;
        update_battle_cell_drone_attitude(drone);
        move_by_velocity(drone);
        const waypoint_record* w = drone->current_waypoint;
        drone->distance_to_waypoint = distance_2d(drone->position.x, drone->position.y, w->x, w->y);
    } else {
        move_battle_cell_drone_to_waypoint(drone);
    }
    if (!with_members)
        return;
    const int32_t formation = drone->formation_type;
    int32_t slot = slot_count(formation) - 1;
    // The slot is counted down in the loop header, so a dead member that is skipped still uses up
    // its number and the others keep their places.
    for (drone_record* m = drone->first_member; m; m = get_next_simple_drone(m), slot--) {
        if (!is_living(m))
            continue;
        const int32_t own_step = times_delta(m->speed);
        // A member already in its slot has speed and distance 0, fails this test in every later
        // step and is carried along beside a leader still driving.
        if (own_step < m->distance_to_waypoint) {
            update_battle_cell_simple_drone_attitude(m, formation, slot, drone);
            half->arrived = 0;
            move_by_velocity(m);
            // Counted down by the distance driven, while the leader's remaining distance is
            // measured afresh from its position.
            m->distance_to_waypoint -= own_step;
        } else {
            move_simple_battle_cell_drone_to_waypoint(drone, m, slot, formation);
        }
    }
}

// Step 4: every tank turns toward its goal; the side sets off once none had to turn.
static void start_leg(drone_record* drone, battle_cell_half* half, int32_t with_members)
{
    const int32_t formation = drone->formation_type;
    update_battle_cell_drone_attitude(drone);
    if (with_members) {
        int32_t slot = slot_count(formation) - 1;
        for (drone_record* m = drone->first_member; m; m = get_next_simple_drone(m), slot--)
            if (is_living(m))
                update_battle_cell_simple_drone_attitude(m, formation, slot, drone);
    }
    // Tested after leader and members have steered, because each of them may have cleared the
    // marker in this very step.
    if (half->aligned != 1)
        return;
    half->new_leg = 0;
    const waypoint_record* w = drone->current_waypoint;
    // Distances are measured only now, when the turning is over; drive relies on them from the
    // next step on.
    drone->distance_to_waypoint = distance_2d(drone->position.x, drone->position.y, w->x, w->y);
    drone->speed = w->speed;
    set_velocity_along(drone->velocity, drone->speed, drone->heading, 0);
    if (!with_members)
        return;
    int32_t slot = slot_count(formation) - 1;
    for (drone_record* m = drone->first_member; m; m = get_next_simple_drone(m), slot--) {
        if (!is_living(m))
            continue;
        // Members take the leader's speed but have their own distances, so they may reach their
        // slots at different times.
        m->speed = drone->speed;
        set_velocity_along(m->velocity, m->speed, m->heading, 0);
        m->distance_to_waypoint = get_simple_drone_distance_to_wp(drone, m, formation, slot);
    }
}

void update_battle_cell_drone_movement(drone_record* drone, drone_record* speed_drone, int32_t with_members)
{
    battle_cell_half* half = get_battle_cell_half(drone);
    if (!half)
        return;
    // 1.
    const int32_t step = times_delta(speed_drone->speed);
    waypoint_record* w = drone->current_waypoint;
    if (!w)
        return;
    // 2. At the end of a leg: stop at a Target waypoint, else take the next leg if there is one.
    if (half->arrived) {
        if (w->type == waypoint_target) {
            drone->flags &= ~(drone_flag_en_route | drone_flag_retreat);
            set_drone_zero_speed(drone, 1);
            return;
        }
        if (drone->flags & drone_flag_retreat) {
            // With no waypoint left in this direction arrived stays 1, so the side stands and
            // comes back to this test in each step.
            if (!w->previous)
                return;
            drone->current_waypoint = w->previous;
        } else {
            if (!w->next)
                return;
            // The delay belongs to the waypoint just reached, as w still points to it.
            drone->start_time = game_clock_time + w->delay_time;
            drone->current_waypoint = w->next;
        }
        // Both markers change together: this step goes on into start_leg, and later steps return
        // there until the side is aligned.
        half->arrived = 0;
        half->new_leg = 1;
    } else if (!half->new_leg) {
        // 3.
        drive(drone, half, step, with_members);
        return;
    }
    // 4.
    start_leg(drone, half, with_members);
}

void update_battle_cell_drone(drone_record* drone)
{
    note_call("update_battle_cell_drone");
    if (drone->flags & (drone_flag_en_route | drone_flag_retreat))
        update_battle_cell_drone_movement(drone, drone, 1);
}

} // namespace skarn
