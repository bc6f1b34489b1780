// source/drone/ground.cpp
#include "source/drone/ground.h"

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/maths/trig.h"
#include "library/debug/debug.h"
#include "library/system/timer.h"
#include "source/calllog.h"
#include "source/gameloop.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/flyto.h"
#include "source/drone/formation.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"

namespace skarn {

namespace {

// Moves ground vehicles, ships and trains along their waypoints, one time step per call. Ground
// drones and train wagons share update_ground_drone_movement, which turns the drone, lets the
// leader set the speed, and then either moves it straight on or hands over to the code for passing
// a waypoint. The members of a simple formation are carried along and put back into their slots
// when the leader passes a waypoint, while column members and wagons steer for themselves. Ships
// use drone_fly_to instead. The leader has to be updated before its members, because they take
// their speed and distances from it.
constexpr int32_t looping_task_type = 21;
constexpr int32_t move_fire_task_type = 12;
const char* const text_not_a_ship =
    "Drone isn't a ship in update_water_drone, what're you doing, drowning tanks or something? Actually it's a %s(%d)";
constexpr int32_t corner_speed_low = 2160;      // 5 kt
constexpr int32_t corner_speed_high = 12960;    // 30 kt
constexpr int32_t units_per_knot = 432;
constexpr int32_t braking_per_knot = 768;       // 3 ft
constexpr int32_t braking_limit = 51200;        // 200 ft
constexpr int32_t bridge_range = 128000;        // 500 ft
constexpr uint32_t turn_rate = 0x20000000u;     // 45 degrees per second
constexpr int32_t member_heading_window = 119304647; // 10 degrees
constexpr double degrees_per_unit = 8.381902968576665e-08;
constexpr int32_t max_wagons = 256;

constexpr int32_t bridge_shapes[] = {215, 341, 440, 443, 480, 481, 1183, 1409, 1455, 1488};

// Scales a rate per second to this step, with delta_time as a fraction of 2^31. At 0x08000000, a
// sixteenth of a second, 4320 becomes 270.
int32_t times_delta(int32_t value)
{
    return static_cast<int32_t>((static_cast<int64_t>(value) * delta_time) >> 31);
}

int32_t is_dying(const drone_record* drone)
{
    return !is_living(drone);
}

// The unsigned difference wraps, so the shorter way round is measured: 0x10000000 and 0xF0000000
// are 0x20000000 apart, or 45 degrees. Exactly half a circle has no positive int32 and is clamped
// to the largest one.
int32_t abs_angle(uint32_t a, uint32_t b)
{
    int64_t d = static_cast<int32_t>(a - b);
    return static_cast<int32_t>(d < 0 ? (-d > 0x7FFFFFFF ? 0x7FFFFFFF : -d) : d);
}

// Turns the heading towards the desired heading by at most the limit; 1 when it turned the
// whole limit.
int32_t turn_towards(drone_record* drone, uint32_t limit)
{
    int32_t error = static_cast<int32_t>(drone->desired_heading - drone->heading);
    // Widened so that an error of exactly half a circle and any limit compare correctly as signed
    // values.
    int64_t e = error;
    if (e > static_cast<int64_t>(limit)) {
        drone->heading += limit;
        return 1;
    }
    if (e < -static_cast<int64_t>(limit)) {
        drone->heading -= limit;
        return 1;
    }
    drone->heading = drone->desired_heading;
    return 0;
}

void move_by(drone_record* drone, int32_t dx, int32_t dy, int32_t dz)
{
    move_mobile_object(&drone->object, dx, dy, dz);
}

int32_t is_bridge_shape(int32_t shape)
{
    for (int32_t s : bridge_shapes)
        if (s == shape)
            return 1;
    return 0;
}

int32_t destroyed_bridge_near(const waypoint_record* w)
{
    vec3d point{w->x, w->y, w->z};
    vec3d at{};
    // The last argument is 0 to start the scan and 1 to continue it. Only a listed bridge shape
    // with flag bit 0 set counts.
    for (ground_object_entry* e = get_ground_object_in_range(&point, bridge_range, &at, 0); e;
         e = get_ground_object_in_range(&point, bridge_range, &at, 1))
        if (is_bridge_shape(ground_object_shape(e)) && (ground_object_flags(e) & 1u))
            return 1;
    return 0;
}

void stop_for_good(drone_record* drone)
{
    drone->flags &= ~(drone_flag_retreat | drone_flag_en_route);
    set_drone_zero_speed(drone, 1);
}

// A broken crossing halts every drone of the task, not just the one that found it; a drone without
// a task stops alone.
void stop_task(drone_record* drone)
{
    if (!drone->task) {
        stop_for_good(drone);
        return;
    }
    for (drone_record* d = drone->task->first_drone; d; d = d->next)
        stop_for_good(d);
}

} // namespace

void move_ground_drone(drone_record* drone)
{
    // The remaining distance is counted down by the distance travelled rather than measured again,
    // and it is measured afresh when a waypoint is passed. The caller checks first that the step
    // is shorter than what remains.
    drone->distance_to_waypoint -= times_delta(drone->speed);
    move_by(drone, times_delta(drone->velocity[0]), times_delta(drone->velocity[1]), times_delta(drone->velocity[2]));
}

// Members keep the velocity they were given with their slot, so between waypoints they run
// straight on without steering.
void move_ground_simple_drones(drone_record* leader)
{
    for (drone_record* m = leader->first_member; m; m = get_next_simple_drone(m))
        if (is_living(m))
            move_by(m, times_delta(m->velocity[0]), times_delta(m->velocity[1]), times_delta(m->velocity[2]));
}

void move_ground_drone_past_waypoint(drone_record* drone, int32_t step, int32_t distance)
{
    if (is_dying(drone))
        return;
    waypoint_record* reached = drone->current_waypoint;
    if (!reached)
        return;
    // A drone whose task has a battle cell ends its journey at a target waypoint and does not pick
    // a next one.
    if (drone->task && get_task_battle_cell(drone->task) && reached->type == waypoint_target) {
        stop_for_good(drone);
        return;
    }
    int32_t old_speed = drone->speed;
    waypoint_record* next = nullptr;
    // A retreating drone walks the list backwards and takes no delay. Going forwards, the delay of
    // the waypoint just reached sets the start time, and a looping task returns to the first
    // waypoint after the last.
    if (drone->flags & drone_flag_retreat) {
        next = reached->previous;
    } else {
        drone->start_time = game_clock_time + reached->delay_time;
        next = reached->next;
        if (!next && get_effective_task_type(drone) == looping_task_type)
            next = drone->first_waypoint;
    }
    // At the end of the route the drone halts where this step began, and its current waypoint
    // stays the one it reached.
    if (!next) {
        drone->distance_to_waypoint = 0;
        drone->speed = 0;
        return;
    }
    drone->current_waypoint = next;
    // Bridges are looked for only at waypoints with a height, which spares the object scan
    // elsewhere. The next waypoint is already current when the task is stopped.
    if (next->z != 0 && destroyed_bridge_near(next)) {
        stop_task(drone);
        return;
    }
    drone->desired_heading = bearing(drone->position.x, drone->position.y, next->x, next->y);
    int32_t dz = static_cast<int32_t>(static_cast<uint32_t>(next->z) - static_cast<uint32_t>(drone->position.z));
    if (dz == 0) {
        drone->pitch = 0;
    } else {
        int32_t range = get_approx_2d_range(add_wrapping(next->x, -drone->position.x),
                                            add_wrapping(next->y, -drone->position.y));
        drone->pitch = iarctan360f(dz, range);
    }
    // The part of the step beyond the waypoint: a step of 500 with 180 left gives 320. It is taken
    // along the present heading, since the new bearing has gone only into desired_heading and the
    // turn follows in later steps.
    int64_t over = static_cast<int64_t>(step) - distance;
    int32_t ox = static_cast<int32_t>((over * table_sine(drone->heading)) >> 31);
    int32_t oy = static_cast<int32_t>((over * table_cosine(drone->heading)) >> 31);
    int32_t oz = static_cast<int32_t>((over * table_sine(drone->pitch)) >> 31);
    move_by(drone, ox, oy, oz);
    drone->distance_to_waypoint = distance_2d(drone->position.x, drone->position.y, next->x, next->y);
    set_velocity_along(drone->velocity, drone->speed, drone->heading, drone->pitch);
    set_orientation(drone);
    if (drone->speed != old_speed && old_speed != 0)
        for (drone_record* m = drone->first_member; m; m = get_next_simple_drone(m)) {
            if (!is_living(m))
                continue;
            for (int32_t& v : m->velocity)
                v = static_cast<int32_t>(static_cast<int64_t>(v) * drone->speed / old_speed);
            m->speed = drone->speed;
        }
    check_movement_type(drone);
}

void set_member_into_slot(drone_record* leader, drone_record* member, int32_t entry, int32_t step, int32_t distance,
                          int32_t point[3])
{
    const formation_record* f = leader->formation_type > 0 && leader->formation_type < formation_numbers
                                    ? formations[leader->formation_type]
                                    : nullptr;
    // Without a valid formation entry the offsets stay zero and the member is put on the leader's
    // own position.
    const formation_member* e = f && entry >= 0 && entry < f->count ? &f->members[entry] : nullptr;
    int32_t dx = 0, dy = 0, dz = e ? e->dz : 0;
    if (e)
        rotate_formation_offset(leader->heading, e->dx, e->dy, &dx, &dy);
    set_mobile_object(&member->object, add_wrapping(leader->position.x, dx), add_wrapping(leader->position.y, dy),
                      add_wrapping(leader->position.z, dz));
    get_drone_drive_to_point(leader, leader->formation_type, entry, point);
    member->heading = bearing(member->position.x, member->position.y, point[0], point[1]);
    member->desired_heading = member->heading;
    int32_t speed = 0;
    // Scales the speed so that the member reaches its slot when the leader reaches the waypoint. A
    // leader at 8640 with 20000 to go and a member with 25000 to go give 10800. The leader's
    // distance must already be that of the new leg, and zero would divide by zero.
    if (leader->distance_to_waypoint != 0)
        speed = static_cast<int32_t>(static_cast<int64_t>(leader->speed) *
                                     distance_2d(member->position.x, member->position.y, point[0], point[1]) /
                                     leader->distance_to_waypoint);
    set_velocity_along(member->velocity, speed, member->heading, 0);
    member->velocity[2] = 0;
    // The member makes the same fraction of its step as the leader did past the waypoint: with a
    // step of 500 and 180 left, 320/500 of it.
    if (step != 0) {
        int64_t over = static_cast<int64_t>(step) - distance;
        move_by(member, static_cast<int32_t>(static_cast<int64_t>(times_delta(member->velocity[0])) * over / step),
                static_cast<int32_t>(static_cast<int64_t>(times_delta(member->velocity[1])) * over / step), 0);
    }
    set_orientation(member);
}

void move_simple_drones_past_waypoint(drone_record* leader, int32_t step, int32_t distance)
{
    const formation_record* f = leader->formation_type > 0 && leader->formation_type < formation_numbers
                                    ? formations[leader->formation_type]
                                    : nullptr;
    if (!f)
        return;
    // Counted for dead members too, so the survivors keep their own slots.
    int32_t k = 0;
    for (drone_record* m = leader->first_member; m; m = get_next_simple_drone(m), k++) {
        if (!is_living(m))
            continue;
        // The member list runs against the formation order: with a count of 4 the members take
        // entries 3, 2 and 1, and entry 0 is the leader.
        int32_t entry = f->count - 1 - k;
        // Starts as the member's own position, so a member that is not put into a slot ends up
        // with a distance of zero.
        int32_t point[3] = {m->position.x, m->position.y, m->position.z};
        if (leader->speed != 0 && entry >= 0 && entry < f->count)
            set_member_into_slot(leader, m, entry, step, distance, point);
        m->distance_to_waypoint = distance_2d(m->position.x, m->position.y, point[0], point[1]);
        m->speed = leader->speed;
    }
}

void update_ground_drone_movement(drone_record* drone, drone_record* leader, int32_t members)
{
    if (is_dying(drone))
        return;
    // A standing leader holds its followers and itself, so this function cannot start a drone from
    // rest; its speed has to be set elsewhere.
    if (leader->speed == 0) {
        drone->speed = 0;
        return;
    }
    int32_t step = times_delta(leader->speed);
    waypoint_record* w = drone->current_waypoint;
    int32_t full_turn = 0;
    if (w) {
        drone->desired_heading = bearing(drone->position.x, drone->position.y, w->x, w->y);
        full_turn = turn_towards(drone, static_cast<uint32_t>(times_delta(static_cast<int32_t>(turn_rate))));
    }
    if (drone == leader) {
        // The leg after the coming waypoint decides how sharp the corner is; after the last
        // waypoint the route is taken to go on at the first.
        waypoint_record* leg = w && w->next ? w->next : drone->first_waypoint;
        int32_t corner = corner_speed_high;
        if (w && leg) {
            uint32_t leg_bearing = bearing(w->x, w->y, leg->x, leg->y);
            // Allows 30 knots less one per degree of turn, and never below 5. A turn of 10 degrees
            // gives 20 knots, or 8640, and turns of 25 degrees and more give the minimum.
            double degrees = abs_angle(drone->heading, leg_bearing) * degrees_per_unit;
            double knots = 30.0 - degrees;
            corner = static_cast<int32_t>(knots * units_per_knot);
            if (knots * units_per_knot < corner_speed_low)
                corner = corner_speed_low;
            if (corner > corner_speed_high)
                corner = corner_speed_high;
        }
        // Braking starts 768 units ahead for each whole knot above the corner speed: 12960 against
        // 8640 is 10 knots, so 7680. The cap keeps very fast drones from braking much too early.
        int64_t braking = static_cast<int64_t>((drone->speed - corner) / units_per_knot) * braking_per_knot;
        if (braking < 0)
            braking = 0;
        if (braking > braking_limit)
            braking = braking_limit;
        // 4320 is 10 knots gained or lost per second. Speeds are tested before the change, so one
        // step can carry them slightly past the limit.
        int32_t accel = times_delta(4320);
        int32_t wp_speed = w ? w->speed : 0;
        if (braking > drone->distance_to_waypoint && drone->speed > corner) {
            drone->speed -= accel;
        } else if (!drone->first_member) {
            // No speed is gained while the turn uses its full rate, which keeps the drone slow
            // until it nearly faces the waypoint.
            if (drone->speed < wp_speed && !full_turn)
                drone->speed += accel;
        } else {
            // The leader speeds up only when its first listed member steers for the same waypoint
            // and points within 10 degrees of its heading, so that the group comes out of a corner
            // together.
            drone_record* first = drone->first_member;
            if (first->current_waypoint == w && abs_angle(first->heading, drone->heading) <= member_heading_window &&
                drone->speed < wp_speed)
                drone->speed += accel;
        }
        // Passed on before the members are updated, so they move in this same step at the leader's
        // new speed.
        for (drone_record* m = drone->first_member; m; m = get_next_simple_drone(m))
            m->speed = drone->speed;
    }
    set_velocity_along(drone->velocity, drone->speed, drone->heading, 0);
    drone->velocity[2] = 0;
    set_orientation(drone);
    if (step < drone->distance_to_waypoint) {
        move_ground_drone(drone);
        if (members)
            move_ground_simple_drones(drone);
    } else {
        // Saved first, because passing the waypoint overwrites the drone's distance and the
        // members still need the old one for their share of the step.
        int32_t distance = drone->distance_to_waypoint;
        move_ground_drone_past_waypoint(drone, step, distance);
        if (members)
            move_simple_drones_past_waypoint(drone, step, distance);
    }
}

void update_ground_drone(drone_record* drone)
{
    note_call("update_ground_drone");
    // In a column each member follows the waypoints itself, so nothing is carried along. Otherwise
    // the members flag makes the leader's move take them with it.
    if (drone->flags & drone_flag_column) {
        update_ground_drone_movement(drone, drone, 0);
        for (drone_record* m = drone->first_member; m; m = get_next_simple_drone(m))
            update_ground_drone_movement(m, drone, 0);
    } else {
        update_ground_drone_movement(drone, drone, 1);
    }
}

// clang-format off
const int32_t water_drone_characteristics[water_drone_types][9] = {
    {2386093, 23860929, 0, 0, 4320, 0, 0, 0, 0},
    {11930465, 23860929, 0, 8, 8640, 0, 0, 0, 0},
    {5965232, 23860929, 0, 4, 6480, 0, 0, 0, 0},
    {23860929, 23860929, 0, 12, 15120, 0, 0, 0, 0},
    {11930465, 35791394, 0, 21, 4320, 0, 0, 0, 0},
    {47721859, 59652324, 0, 43, 15120, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
};
// clang-format on

void update_water_drone(drone_record* drone)
{
    note_call("update_water_drone");
    waypoint_record* w = drone->current_waypoint;
    // A ship that stopped at its last waypoint has speed 0 and no next one, and this test keeps it
    // there.
    if (is_dying(drone) || !w || (drone->speed == 0 && !w->next))
        return;
    int32_t shape = get_drone_object_number(drone);
    int32_t type = get_drone_header_ship_type(shape);
    // The last row of the table is all zeros and stands for no ship, so its number is refused
    // along with values outside the table.
    if (type < 0 || type >= water_drone_types - 1) {
        object_3d_header* h = find_3d_object_header(shape);
        debug_log_fatal_long(text_not_a_ship, __FILE__, __LINE__, h ? shape_short_name(h) : "", shape);
        return;
    }
    const int32_t* row = water_drone_characteristics[type];
    // The arrival radius is normally the distance covered in one second. An attacking ship counts
    // as arrived within a third of its weapon's range, or at radius 0 if it has no valid weapon.
    int32_t radius = drone->speed;
    if (drone->flags & drone_flag_attacking) {
        int32_t weapon = get_drone_weapon_type(drone);
        radius = weapon > 0 && weapon < weapon_name_count ? weapons_data[weapon].max_range / 3 : 0;
    }
    int32_t point[3] = {w->x, w->y, w->z};
    int32_t arrived = drone_fly_to(drone, point, row[characteristic_pitch_rate], row[characteristic_turn_rate],
                                   row[characteristic_bank], row[characteristic_acceleration],
                                   row[characteristic_min_speed], row[characteristic_max_speed], radius);
    // On retreat the ship keeps its waypoint even when it arrives, since the steps below only lead
    // forwards.
    if ((drone->flags & drone_flag_retreat) || !arrived || drone->dead)
        return;
    if (get_effective_task_type(drone) == move_fire_task_type && w->next && w->next->type == waypoint_target)
        move_fire_drone_action(drone);
    // Read again because the action above receives the drone and may have changed its waypoint.
    w = drone->current_waypoint;
    if (!w)
        return;
    if (w->next) {
        drone->start_time = game_clock_time + w->delay_time;
        // At the end of the route, a first waypoint with a speed sends the ship round again, and
        // one without lets it stop.
        drone->current_waypoint = w->next;
    } else if (drone->first_waypoint && drone->first_waypoint->speed != 0) {
        drone->current_waypoint = drone->first_waypoint;
    } else {
        drone->speed = 0;       // stays on its last waypoint
    }
}

void update_train(drone_record* drone)
{
    note_call("update_train");
    if (is_dying(drone))
        return;
    update_ground_drone_movement(drone, drone, 0);
    // The members are gathered into an array because the list can only be followed forwards, while
    // the wagons are updated from its end.
    drone_record* wagons[max_wagons];
    int32_t n = 0;
    for (drone_record* m = drone->first_member; m && n < max_wagons; m = get_next_simple_drone(m))
        wagons[n++] = m;
    for (int32_t i = n - 1; i >= 0; i--) {
        // A dead wagon cuts the train: it and those listed before it are not moved, while those
        // already updated run on with the engine.
        if (is_dying(wagons[i]))
            break;
        update_ground_drone_movement(wagons[i], drone, 0);
    }
}

// Turns an offset from the leader's frame into map axes, with heading 0 along y and angles growing
// towards x. At 90 degrees an offset of 100 ahead becomes about (100, 0), and 30 to the right
// becomes about (0, -30).
void rotate_formation_offset(uint32_t heading, int32_t dx, int32_t dy, int32_t* x, int32_t* y)
{
    int64_t c = table_cosine(heading);
    int64_t s = table_sine(heading);
    *x = static_cast<int32_t>((dx * c + dy * s) >> 31);
    *y = static_cast<int32_t>((dy * c - dx * s) >> 31);
}

// The slot is laid around the current waypoint, or around the drone itself if it has none, and
// turned by the drone's present heading. An unknown formation or entry yields the bare base point.
void get_drone_drive_to_point(const drone_record* drone, int32_t formation, int32_t entry, int32_t point[3])
{
    const waypoint_record* w = drone->current_waypoint;
    int32_t base[3] = {drone->position.x, drone->position.y, drone->position.z};
    if (w) {
        base[0] = w->x;
        base[1] = w->y;
        base[2] = w->z;
    }
    point[0] = base[0];
    point[1] = base[1];
    point[2] = base[2];
    const formation_record* f =
        formation > 0 && formation < formation_numbers ? formations[formation] : nullptr;
    if (!f || entry < 0 || entry >= f->count)
        return;
    const formation_member& m = f->members[entry];
    int32_t x = 0, y = 0;
    rotate_formation_offset(drone->heading, m.dx, m.dy, &x, &y);
    point[0] = static_cast<int32_t>(static_cast<uint32_t>(base[0]) + static_cast<uint32_t>(x));
    point[1] = static_cast<int32_t>(static_cast<uint32_t>(base[1]) + static_cast<uint32_t>(y));
    point[2] = static_cast<int32_t>(static_cast<uint32_t>(base[2]) + static_cast<uint32_t>(m.dz));
}

} // namespace skarn
