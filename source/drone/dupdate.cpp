// source/drone/dupdate.cpp
#include "source/drone/dupdate.h"

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/fragment.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/calllog.h"
#include "source/drone/air_drone.h"
#include "source/drone/carrier_control.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/dying.h"
#include "source/drone/formation.h"
#include "source/drone/ground.h"
#include "source/drone/human_moves.h"
#include "source/drone/humans.h"
#include "source/drone/shipair.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "source/warmodel/battle_move.h"

namespace skarn {

namespace {

// type_looping lets a route close on itself: where the last waypoint has no next, the set-up code
// takes the first waypoint instead of stopping the drone. carrier_group is compared with
// formation_type, while the shape numbers are compared with the drone's 3D object number.
enum : int32_t {
    type_tank_formation = 8,
    type_looping = 21,
    carrier_group = 164,
    player_shape = 1318,
    shape_606 = 606,
    carrier_shape = 1250,
};

// Passed as the argument of a "%s" format. The three texts below are format strings themselves and
// need the task id and the command drone id, in that order, which route_fault supplies.
const char* const text_too_few_for_start = "Drone does not have enough waypoints for start waypoint number";
const char* const text_need_one = "Must have at least 1 waypoint! Task id = %d, command_drone_id = %d";
const char* const text_need_two = "Must have at least 2 waypoints! Task id = %d, command_drone_id = %d";
const char* const text_invalid_start =
    "Must have at least 2 waypoints! Invalid Start waypoint, Task id = %d, command_drone_id = %d";


// Gives 0 for a drone without a task, so that a fault message can still be built for it.
int32_t task_id_of(const drone_record* drone)
{
    return drone->task ? drone->task->task_id : 0;
}

// Callers go on to use the pointer they have just found null, so control must not come back: the
// trap ends the program even if the log call returns.
[[noreturn]] void route_fault(const char* text, const drone_record* drone, int line)
{
    debug_log_fatal_long(text, __FILE__, line, task_id_of(drone), drone->command_drone_id_number);
    __builtin_trap();
}

int32_t has_battle_cell(const drone_record* drone)
{
    return drone->task && get_task_battle_cell(drone->task) != 0;
}

// Formation 0 means no formation. Numbers outside the table also give null, so callers test one
// pointer and need no range check of their own.
const formation_record* formation_of(const drone_record* drone)
{
    int32_t n = drone->formation_type;
    return n > 0 && n < formation_numbers ? formations[n] : nullptr;
}

// The entry of the k-th member in list order: the formation's entries are taken from the last.
const formation_member* member_entry(const formation_record* f, int32_t k)
{
    // With a count of 5, member 0 takes entry 4 and member 3 takes entry 1; entry 0 is the one
    // set_drone_start_position uses for the leader. A fifth member would share entry 0, and a
    // sixth gives -1 and so null.
    int32_t e = f ? f->count - 1 - k : -1;
    return e >= 0 && e < 16 ? &f->members[e] : nullptr;
}

} // namespace

// The sum is made in unsigned arithmetic because signed overflow is undefined: 0x7FFFFFFF + 1
// wraps to the lowest negative value instead.
int32_t add_wrapping(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Differences and squares are 64 bits wide, since a leg of only 50,000 units already squares to
// more than 32 bits hold. The root takes the sum as its low and high words: from (0,0) to (3,4) it
// is the root of 25.
int32_t distance_2d(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    int64_t dx = static_cast<int64_t>(x1) - x0;
    int64_t dy = static_cast<int64_t>(y1) - y0;
    uint64_t sq = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    return static_cast<int32_t>(isqrt64(static_cast<uint32_t>(sq), static_cast<uint32_t>(sq >> 32)));
}

// The x difference goes first, to agree with set_velocity_along, where the sine of the heading
// drives x and the cosine drives y: heading 0 points along +y.
uint32_t bearing(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    return iarctan360f(add_wrapping(x1, -x0), add_wrapping(y1, -y0));
}

// speed (1/256 ft/s) along a heading and pitch.
void set_velocity_along(int32_t out[3], int32_t speed, uint32_t heading, uint32_t pitch)
{
    // The table values are fractions scaled by 2^31, so the product needs 64 bits before the
    // shift. A speed of 25,600 (100 ft/s) with a sine of 0x40000000, one half, gives 12,800. x and
    // y are not shortened by the pitch, so speed is the horizontal speed and the climb comes on
    // top of it.
    out[0] = static_cast<int32_t>((static_cast<int64_t>(speed) * table_sine(heading)) >> 31);
    out[1] = static_cast<int32_t>((static_cast<int64_t>(speed) * table_cosine(heading)) >> 31);
    out[2] = static_cast<int32_t>((static_cast<int64_t>(speed) * table_sine(pitch)) >> 31);
}

// The matrix does not follow the angles by itself; call this after heading, pitch or roll has been
// changed.
void set_orientation(drone_record* drone)
{
    get_transformation_matrix(drone->heading, drone->pitch, drone->roll, drone->position.matrix);
}

// Both marks are tested, because a member counts as lost as soon as either its record or its 3D
// object says so.
int32_t is_living(const drone_record* member)
{
    return !member->dead && !(member->object.flags & instance_destroyed);
}

// Joins two steps of the shared generator: the first fills bits 16 to 30, the second bits 0 to 14.
// Steps giving 0x12345678 and 0x9ABCDEF0 make 0x12341ABC. Bits 15 and 31 stay clear, so the seed
// is not negative. Each call moves the shared seed on by two, so adding or dropping a call changes
// the numbers that follow.
int32_t make_seed()
{
    uint32_t first = lcg_step(&random_number_seed);
    uint32_t second = lcg_step(&random_number_seed);
    return static_cast<int32_t>((first & 0x7FFF0000u) | ((second >> 16) & 0x7FFFu));
}

namespace {

void place_unless_not_placed(drone_record* drone)
{
    if (!(drone->flags & drone_flag_not_placed))
        place_mobile_object(&drone->object);
}

// The members laid out around the start of the leader's route.
void place_formation_members(drone_record* leader)
{
    const formation_record* f = formation_of(leader);
    waypoint_record* current = leader->current_waypoint;
    // setup_drone_direction_data has already moved the leader on to its next waypoint, so the
    // start of the route is the one before it. For a battle cell that function steps back again,
    // and the current waypoint is itself the start.
    waypoint_record* reference = has_battle_cell(leader) || !current ? current : current->previous;
    if (!reference)
        reference = current;
    int32_t k = 0;
    for (drone_record* m = leader->first_member; m; m = get_next_simple_drone(m), k++) {
        m->dead = 0;
        m->object.flags &= ~instance_destroyed;
        m->flags &= ~drone_flag_parked_on_deck;
        const formation_member* e = member_entry(f, k);
        // A member without a formation entry gets no offset and stands on the reference point
        // itself.
        int32_t dx = 0, dy = 0, dz = e ? e->dz : 0;
        if (e)
            rotate_formation_offset(leader->heading, e->dx, e->dy, &dx, &dy);
        if (reference) {
            m->position.x = add_wrapping(reference->x, dx);
            m->position.y = add_wrapping(reference->y, dy);
            m->position.z = add_wrapping(reference->z, dz);
        }
        m->pitch = 0;
        m->roll = 0;
        // The offset is added to the aim point as well, so members run parallel to the leader's
        // leg instead of closing in on the waypoint. With a leg from (0,0) to (0,1000) and an
        // offset of (50,0), the member heads from (50,0) to (50,1000).
        if (current)
            m->heading = bearing(m->position.x, m->position.y, add_wrapping(current->x, dx),
                                 add_wrapping(current->y, dy));
        else
            m->heading = leader->heading;
        m->desired_heading = m->heading;
        // Uses the leader's speed from the route, which is still set here; start_drone zeroes the
        // speeds afterwards but leaves the velocities.
        set_velocity_along(m->velocity, leader->speed, m->heading, 0);
        set_orientation(m);
        place_unless_not_placed(m);
        if (m->drone_class == 5 && leader->first_waypoint)
            m->current_waypoint = leader->first_waypoint->next;
        // A soldier keeps its slot of the formation; those of a class 5 leader fall at once.
        if (human_record* h = m->drone_class == human_class ? get_human_record(m) : nullptr) {
            // The slot is the same index member_entry used, kept in the low bits chosen by the
            // mask while the other flags are preserved.
            int32_t slot = e ? f->count - 1 - k : 0;
            h->flags = (h->flags & ~human_team_index_mask) | (static_cast<uint32_t>(slot) & human_team_index_mask);
            if (leader->drone_class == 5)
                h->flags |= human_flag_fast_death;
        }
        m->random_seed = make_seed();
    }
}

// Brings one drone to its starting state. The order matters: the position comes first, because the
// direction data reads the terrain beneath it; members are laid out from the leader's finished
// heading and speed; the speeds are zeroed after that.
void start_drone(drone_record* drone)
{
    if (drone->formation_type == carrier_group) {
        initialise_aircraft_carrier(drone);
        return;
    }
    // Aircraft parked on deck are set up by the carrier code alone and skip the route, placing and
    // formation steps below.
    if (drone->flags & drone_flag_parked_on_deck) {
        initialise_aircraft_carrier_controlled_aircraft(drone);
        return;
    }
    drone->object.flags &= ~instance_destroyed;
    drone->dead = 0;
    drone->flags &= ~drone_flag_parked_on_deck;
    set_drone_start_position(drone);
    setup_drone_direction_data(drone);
    if (drone->drone_class == 1)
        drone->body_pitch = 0;
    if (!(drone->flags & drone_flag_on_ship)) {
        if (drone->first_waypoint && drone->first_waypoint->type == waypoint_deploy)
            set_human_deploy(drone);
        place_unless_not_placed(drone);
    }
    int32_t type = get_effective_task_type(drone);
    // The direction data has moved this drone on to its second waypoint; a tank formation whose
    // route opens with a target is put back to the first.
    if (type == type_tank_formation && drone->first_waypoint && drone->first_waypoint->type == waypoint_target) {
        drone->current_waypoint = drone->first_waypoint;
        drone->flags &= ~drone_flag_en_route;
    }
    drone->random_seed = make_seed();
    if (drone->formation_type)
        place_formation_members(drone);
    check_movement_type(drone);
    // Must follow place_formation_members, which reads the leader's speed. For moving task types
    // this also clears the start speed flag, so the first update past the start time gives the
    // speed back.
    set_drone_zero_speed(drone, is_never_moving_task_type(type));
    // Done last, since the dead and destroyed marks are cleared further up and would wipe out a
    // death recorded earlier.
    if (drone->flags & drone_flag_explode_on_load) {
        maintain_3d_object(&drone->object);
        kill_drone(drone);
        fragment_3d_object(&drone->object, drone->velocity[0], drone->velocity[1], drone->velocity[2], 0);
    }
}

// Takes 64 bits so that the caller's sum of position and velocity cannot wrap before the test:
// 0x0FFFFFF0 + 0x20 is 0x10000010 and counts as outside.
int32_t inside_map(int64_t v)
{
    return v >= 0 && v <= 0x0FFFFFFF;
}

void dispatch_by_class(drone_record* drone)
{
    int32_t c = drone->drone_class;
    if (c < 0 || c > 9) {
        debug_log_fatal_long("Drone has illegal class", __FILE__, __LINE__);
        return;
    }
    // Classes 0, 5 and 6 are legal but get neither this record nor an update in the switch below.
    if ((c >= 1 && c <= 4) || c >= 7)
        update_cloaking_record(drone);
    switch (c) {
    case 1:
    case 2:
        update_air_drone(drone);
        break;
    case 3:
    case 4:
        if (has_battle_cell(drone))
            update_battle_cell_drone(drone);
        else
            update_ground_drone(drone);
        break;
    case 7:
        update_water_drone(drone);
        break;
    case 8:
        update_train(drone);
        break;
    case 9:
        update_human(drone);
        break;
    default:
        break;
    }
}

void update_one_drone(drone_record* drone)
{
    // A destroyed drone normally stops being updated here, but soldiers and drones whose task has
    // a battle cell go on through the class update.
    int32_t destroyed = (drone->object.flags & instance_destroyed) != 0;
    int32_t started = (is_drone_human(drone) || !destroyed || has_battle_cell(drone)) &&
                      game_clock_time >= drone->start_time;
    int32_t player_held = drone == user_drone && auto_pilot_enabled == 0;
    if (!started || player_held || drone->driver != -1) {
        // A destroyed aircraft still has to fall. It is moved on only while its next position
        // stays inside the map, and it gets no other update.
        if (destroyed && (drone->drone_class == 1 || drone->drone_class == 2) &&
            inside_map(static_cast<int64_t>(drone->position.x) + drone->velocity[0]) &&
            inside_map(static_cast<int64_t>(drone->position.y) + drone->velocity[1]))
            update_dying_air_drone(drone);
        return;
    }
    int32_t type = get_effective_task_type(drone);
    if (is_never_moving_task_type(type))
        return;
    // The carrier is known by its shape, not its class, so it is taken out before the class
    // dispatch.
    if (get_drone_object_number(drone) == carrier_shape) {
        do_carrier_control(drone);
        return;
    }
    if (drone->flags & drone_flag_parked_on_deck)
        return;
    // Runs once per start, as set_drone_starting_speed sets the flag. The members of a tank
    // formation then copy the leader's velocity, so the group sets off in one direction; the speed
    // must be set before the velocity is worked out from it.
    if (!(drone->flags & drone_flag_start_speed)) {
        set_drone_starting_speed(drone);
        if (type == type_tank_formation) {
            set_velocity_along(drone->velocity, drone->speed, drone->heading, drone->pitch);
            for (drone_record* m = drone->first_member; m; m = get_next_simple_drone(m))
                for (int32_t i = 0; i < 3; i++)
                    m->velocity[i] = drone->velocity[i];
        }
    }
    dispatch_by_class(drone);
}

// Needs a current waypoint, which check_movement_type has tested. A column is wanted on a river,
// road or railway, or when the current waypoint, the next or either of the two before it has a
// height other than 0.
int32_t column_wanted(const drone_record* drone)
{
    const waypoint_record* w = drone->current_waypoint;
    int32_t s = get_surface_type(w->x, w->y);
    if (s == surface_river || s == surface_road || s == surface_railway)
        return 1;
    const waypoint_record* around[4] = {w, w->next, w->previous, w->previous ? w->previous->previous : nullptr};
    for (const waypoint_record* p : around)
        if (p && p->z != 0)
            return 1;
    return 0;
}

// In a column the living members follow the route themselves: each gets the leader's waypoint, but
// a distance and heading measured from its own position.
void enter_column(drone_record* leader)
{
    waypoint_record* w = leader->current_waypoint;
    for (drone_record* m = leader->first_member; m; m = get_next_simple_drone(m)) {
        if (!is_living(m))
            continue;
        m->current_waypoint = w;
        m->first_waypoint = leader->first_waypoint;
        m->distance_to_waypoint = distance_2d(m->position.x, m->position.y, w->x, w->y);
        m->speed = leader->speed;
        m->desired_heading = bearing(m->position.x, m->position.y, w->x, w->y);
    }
}

void reform(drone_record* leader)
{
    const formation_record* f = formation_of(leader);
    int32_t k = 0;
    // k counts dead members too, so survivors keep their own slots and gaps stay open: with a
    // count of 5 and the second member dead, the third still takes slot 2.
    for (drone_record* m = leader->first_member; m; m = get_next_simple_drone(m), k++) {
        if (!is_living(m))
            continue;
        // The call has to be given somewhere to write the point; the result is not used here.
        int32_t point[3];
        set_member_into_slot(leader, m, f ? f->count - 1 - k : 0, 0, 0, point);
        m->speed = leader->speed;
    }
}

} // namespace

// For these types the set-up gives speed 0, the start speed flag is set in advance, and
// update_one_drone leaves before any movement.
int32_t is_never_moving_task_type(int32_t type)
{
    return type == 10 || type == 11 || type == 16 || type == 20;
}

int32_t is_drone_human(const drone_record* drone)
{
    return drone->drone_class == 9 ? 1 : 0;
}

// Works in two passes: start_drone relies on the current waypoint and the parked flag, so these
// are settled for all the drones before the first one is started.
void initialise_drones()
{
    note_call("initialise_drones");
    for (task_record* t = get_first_task(); t; t = get_next_task(t))
        for (drone_record* d = get_task_drone(t); d; d = get_next_drone(d)) {
            waypoint_record* w = d->first_waypoint;
            // start_waypoint counts from 0: on a route of three, 2 picks the last and 3 runs off
            // the end, which is fatal. A drone with no route at all passes this test.
            for (int32_t i = 0; i < d->start_waypoint && w; i++)
                w = w->next;
            if (!w && d->first_waypoint) {
                debug_log_fatal_long("%s", __FILE__, __LINE__, text_too_few_for_start);
                return;
            }
            d->current_waypoint = w;
            if (w && w->type == waypoint_carrier_takeoff) {
                int32_t shape = get_drone_object_number(d);
                // These two shapes take the ordinary start even when their route begins with a
                // carrier take-off.
                if (shape == player_shape || shape == shape_606)
                    d->flags &= ~drone_flag_parked_on_deck;
                else
                    d->flags |= drone_flag_parked_on_deck;
            }
        }
    user_drone = nullptr;
    for (task_record* t = get_first_task(); t; t = get_next_task(t))
        for (drone_record* d = get_task_drone(t); d; d = get_next_drone(d))
            start_drone(d);
}

// Chooses a leg p to q for the heading and a waypoint "at" for the position. Normally the drone
// stands at p and faces the next waypoint.
void set_drone_start_position(drone_record* drone)
{
    waypoint_record* p = drone->current_waypoint;
    if (!p)
        route_fault(text_need_one, drone, __LINE__);
    waypoint_record* q = p->next;
    waypoint_record* at = p;
    if (!q) {
        if (drone->start_waypoint == 0)
            route_fault(text_need_two, drone, __LINE__);
        if (get_effective_task_type(drone) == type_looping) {
            q = drone->first_waypoint;
        } else {
            // Starting on the last waypoint leaves no leg ahead, so the last leg gives the
            // heading. On a route A, B, C with start 2, the drone stands at C facing the way from
            // B to C.
            q = p;
            p = p->previous;
            if (!p)
                route_fault(text_invalid_start, drone, __LINE__);
            at = q;
        }
    }
    if (drone->drone_class == 1) {
        waypoint_record* start = drone->current_waypoint;
        // Height 0 over ocean is taken as a carrier deck. If registration succeeds, the drone is
        // put on the waypoint and its heading is left alone; if it fails, the ordinary placing
        // below applies.
        if (start->z == 0 && get_surface_type(start->x, start->y) == surface_ocean) {
            if (register_carrier_aircraft(drone)) {
                drone->position.x = start->x;
                drone->position.y = start->y;
                drone->position.z = start->z;
                return;
            }
        } else {
            // A route that only ends on such a point also registers the aircraft with the carrier,
            // but the drone still gets its ordinary start position below.
            waypoint_record* last = start;
            while (last->next)
                last = last->next;
            if (last->z == 0 && get_surface_type(last->x, last->y) == surface_ocean &&
                register_carrier_aircraft(drone))
                drone_take_off_from_carrier(drone);
        }
    }
    drone->heading = bearing(p->x, p->y, q->x, q->y);
    drone->desired_heading = drone->heading;
    const formation_record* f = drone->first_member ? formation_of(drone) : nullptr;
    // The leader takes entry 0 of its own formation, turned to its heading, so it too may stand
    // off the waypoint.
    if (f) {
        int32_t dx = 0, dy = 0;
        rotate_formation_offset(drone->heading, f->members[0].dx, f->members[0].dy, &dx, &dy);
        drone->position.x = add_wrapping(at->x, dx);
        drone->position.y = add_wrapping(at->y, dy);
        drone->position.z = add_wrapping(at->z, f->members[0].dz);
    } else {
        drone->position.x = at->x;
        drone->position.y = at->y;
        // The offset is subtracted: with an offset of -5, a waypoint at height 100 puts the drone
        // at 105.
        drone->position.z = add_wrapping(at->z, -get_drone_vertical_offset(get_drone_object_number(drone)));
    }
}

// Expects position and heading from set_drone_start_position. Sets speed, height, start time and
// velocity, and moves the drone on to the waypoint it will head for.
void setup_drone_direction_data(drone_record* drone)
{
    int32_t type = get_effective_task_type(drone);
    waypoint_record* w = drone->current_waypoint;
    drone->pitch = 0;
    drone->roll = 0;
    drone->speed = is_never_moving_task_type(type) || !w ? 0 : w->speed;
    int32_t ground = get_terrain_elevation(drone->position.x, drone->position.y);
    // Aircraft are only raised, the rest are set on the ground whatever height the route gave.
    // With ground at 200 and an offset of -6, an aircraft at 150 goes to 206 and one at 900 stays.
    if (drone->drone_class == 1 || drone->drone_class == 2) {
        int32_t floor = add_wrapping(ground, -get_drone_vertical_offset(get_drone_object_number(drone)));
        if (drone->position.z < floor)
            drone->position.z = floor;
    } else {
        drone->position.z = ground;
    }
    // The delay belongs to the starting waypoint, so it is read before current_waypoint moves on.
    // update_one_drone holds the drone until the game clock reaches it.
    if (w)
        drone->start_time = w->delay_time;
    waypoint_record* next = w ? w->next : nullptr;
    if (!next) {
        if (drone->start_waypoint == 0)
            route_fault(text_need_two, drone, __LINE__);
        if (type == type_looping)
            next = drone->first_waypoint;
    }
    if (next) {
        drone->current_waypoint = next;
        drone->distance_to_waypoint = distance_2d(drone->position.x, drone->position.y, next->x, next->y);
        if (has_battle_cell(drone))
            for (drone_record* m = drone->first_member; m; m = get_next_simple_drone(m))
                m->distance_to_waypoint = drone->distance_to_waypoint;
    } else {
        drone->distance_to_waypoint = 0;
        drone->speed = 0;
    }
    set_velocity_along(drone->velocity, drone->speed, drone->heading, 0);
    drone->velocity[2] = 0;
    get_transformation_matrix(drone->heading, 0, 0, drone->position.matrix);
    // A battle cell's leader goes back to the starting waypoint, though the distance stays
    // measured to the next one. place_formation_members depends on this step.
    if (has_battle_cell(drone) && drone->current_waypoint && drone->current_waypoint->previous)
        drone->current_waypoint = drone->current_waypoint->previous;
    if (drone->drone_class == 1) {
        if (drone->position.z == 0 || (drone->flags & drone_flag_on_ship))
            drone->speed = 0;
        else
            drone->movement_words[1] = drone->speed;
    }
}

void update_drones()
{
    note_call("update_drones");
    for (task_record* t = get_first_task(); t; t = get_next_task(t))
        for (drone_record* d = get_task_drone(t); d; d = get_next_drone(d))
            update_one_drone(d);
}

void check_movement_type(drone_record* drone)
{
    if (!drone->first_member || !drone->current_waypoint) {
        drone->flags &= ~drone_flag_column;
        return;
    }
    if (column_wanted(drone)) {
        // Acts only on the change into a column. Repeating enter_column on later calls would throw
        // each member back to the leader's waypoint.
        if (!(drone->flags & drone_flag_column)) {
            drone->flags |= drone_flag_column;
            enter_column(drone);
        }
        return;
    }
    if (drone->flags & drone_flag_column) {
        drone->flags &= ~drone_flag_column;
        reform(drone);
    }
}

void set_drone_starting_speed(drone_record* drone)
{
    drone->flags |= drone_flag_start_speed;
    waypoint_record* w = drone->current_waypoint;
    if (drone->drone_class == 1 || drone->drone_class == 2) {
        // An aircraft at height 0 starts from rest. In the air it takes the speed of the waypoint
        // behind it, because the current one is already its destination; ground drones below use
        // the current waypoint's speed.
        if (drone->position.z == 0 || !w)
            drone->speed = 0;
        else
            drone->speed = w->previous ? w->previous->speed : 0;
        return;
    }
    drone->speed = w ? w->speed : 0;
    for (drone_record* m = drone->first_member; m; m = get_next_simple_drone(m)) {
        m->speed = drone->speed;
        m->flags |= drone_flag_start_speed;
    }
}

void set_drone_zero_speed(drone_record* drone, int32_t stationary)
{
    // The leader is not reached through get_next_simple_drone: the walk starts with it, steps to
    // its first member and then follows the member list.
    for (drone_record* d = drone; d; d = d == drone ? drone->first_member : get_next_simple_drone(d)) {
        d->speed = 0;
        // With the flag set, update_one_drone does not ask for a starting speed, so a stationary
        // group stays at 0; with it clear, the first update sets one.
        if (stationary)
            d->flags |= drone_flag_start_speed;
        else
            d->flags &= ~drone_flag_start_speed;
    }
}

// Writes to the target's record, not the drone's own: when and where a living target of side 2 was
// last held as a target. Several drones with the same target overwrite one another's entry.
void update_cloaking_record(drone_record* drone)
{
    target_handle* h = drone->target;
    // The owner may be read as a drone record only after the handle's kind and the object's drone
    // flag have both been checked.
    if (!h || h->type != target_kind_mobile_object || !h->object)
        return;
    auto* object = static_cast<object_3d_instance*>(h->object);
    if (!(object->flags & instance_drone_object) || (object->flags & 0x180u))
        return;
    auto* target = static_cast<drone_record*>(object->owner);
    if (!target || target->dead || get_drone_side(target) != 2)
        return;
    target->cloaking[0] = add_wrapping(game_clock_time, total_mission_time);
    target->cloaking[1] = target->position.x;
    target->cloaking[2] = target->position.y;
    target->cloaking[3] = target->position.z;
}

} // namespace skarn
