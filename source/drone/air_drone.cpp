// source/drone/air_drone.cpp
#include "source/drone/air_drone.h"

#include <algorithm>
#include <cstdlib>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/calllog.h"
#include "source/drone/carrier_control.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/dying.h"
#include "source/drone/flyto.h"
#include "source/drone/ground.h"
#include "source/drone/plane_flight.h"
#include "source/drone/shipair.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/drone/wingman.h"
#include "source/gameloop.h"
#include "source/models/atmos.h"
#include "source/models/model.h"
#include "source/visual.h"
#include "source/warmodel/target_aquire.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Runs one sub-step of a computer-driven aircraft: it sets the per-step state, offers class 2
// aircraft to the flight models, and flies the rest, or those the models decline, with a general
// fly-to law. That law asks for an aim point, steers at it and changes the waypoint on arrival.
// Wingman stations, carrier approaches and patrol legs feed into the same route through
// current_waypoint and previous_waypoint. Choosing an aim point can kill the drone, so the dead
// flag has to be tested after such calls.
static const char air_drone_path[] = "\\source\\drone\\air_drone";

namespace {

// One degree as a binary angle, 2^32 / 360 rounded, so headings wrap by themselves in 32 bits. As
// an int32_t product, a multiple must stay below 180 degrees: 180 * deg is already past the
// int32_t maximum.
constexpr int32_t deg = 11930465;
// Highest x or y on the map; at 256 units to the foot this is just under 1,048,576 ft.
constexpr int32_t map_limit = 0x0FFFFFFF;
// The clock runs at 200 ticks a second: 5 * 3,600 * 200 = 3,600,000.
constexpr int32_t five_hours = 3600000;          // game-clock ticks
constexpr int32_t touchdown_distance = 68352;    // 267 ft
constexpr int32_t carrier_aim_distance = 25600;  // 100 ft
constexpr int32_t carrier_aim_height = 16640;    // 65 ft
constexpr int32_t carrier_pass_radius = 12800;   // 50 ft
constexpr int32_t carrier_pass_height = 17920;   // 70 ft
constexpr int32_t raised = 768;                  // 3 ft
constexpr int32_t carrier_raised = 16128;        // 63 ft
constexpr int32_t five_ft = 1280;
constexpr int32_t twenty_ft = 0x1400;
constexpr int32_t break_settle = 400;            // ticks after a break during which the target is taken
constexpr int32_t high_above_terrain = 128000;   // 500 ft
constexpr int32_t station_lead_seconds = 12;     // how far ahead of its slot a wingman steers
constexpr int32_t station_lead_least = 256000;   // 1,000 ft
constexpr int32_t station_lead_most = 4147200;   // twelve seconds at 800 kt

// The caller passes its own __LINE__, so the log names the place of the fault and not this helper.
void fatal(const char* text, int line)
{
    debug_log_fatal_long("%s", air_drone_path, line, text);
}

// The unsigned difference wraps before it is read as signed, so 350 and 10 degrees are 20 apart,
// not 340.
int32_t angle_between(uint32_t a, uint32_t b)
{
    return std::abs(static_cast<int32_t>(a - b));
}

// 45 degrees or more off the carrier's heading either way.
int32_t off_carrier_heading(const drone_record* drone, const drone_record* carrier)
{
    return carrier && static_cast<int64_t>(angle_between(drone->heading, carrier->heading)) >= 45 * deg;
}

// Added to the position's height, this gives the height that has to meet the deck or ground;
// placing an aircraft on a surface therefore subtracts it.
int32_t vertical_offset(const drone_record* drone)
{
    return get_drone_vertical_offset(get_drone_object_number(drone));
}

// A slot number of 255 marks an aircraft without a place on a ship.
int32_t has_carrier_slot(const drone_record* drone)
{
    return drone->carrier_slot != 255;
}

int32_t effective_type(const drone_record* drone)
{
    return get_effective_task_type(drone);
}

// Picks the aircraft that fly at their waypoint even when they hold a target: get_aim_point takes
// this result as at_waypoint. Once the bombs-gone flag is set, the target, slot or formation
// counts again.
int32_t is_bomber_with_bombs(const drone_record* drone)
{
    int32_t type = effective_type(drone);
    return (type == 13 || type == 14) && !(drone->flags & drone_flag_bombs_gone);
}

// Null when the weapon type is outside the table, so callers must test the result before reading a
// range or speed from it.
const weapon_record* current_weapon_data(drone_record* drone)
{
    int32_t type = get_drone_weapon_type(drone);
    if (type < 0 || type >= weapon_name_count)
        return nullptr;
    return &weapons_data[type];
}

// Mach number, afterburner and wing sweep.
void apply_mach_rules(drone_record* drone)
{
    int32_t shape = get_drone_object_number(drone);
    int32_t afterburner = object_type_has_afterburner(shape);
    int32_t swing = object_type_has_swing_wings(shape);
    if (!afterburner && !swing)
        return;
    double rho = 0, sound = 0;
    look_up_rho_and_mach_one(drone->position.z * 0.00390625, &rho, &sound);
    // Without a speed of sound the division below has no meaning; flags and wings then stay as
    // they are.
    if (sound <= 0)
        return;
    // Speed is in 1/256 ft/s and sound in ft/s. With sound at 1,000 and speed at 204,800 the Mach
    // number is 0.8, which gives wing position 1 and no afterburner.
    double mach = drone->speed / (sound * 256);
    if (afterburner && mach >= 1.0)
        drone->flags |= drone_flag_afterburner;
    // Both 0.73 and 0.88 themselves belong to the middle position.
    if (swing)
        drone->wing_position = mach > 0.88 ? 2 : mach >= 0.73 ? 1 : 0;
}

void set_flat_attitude(drone_record* drone)
{
    // The heading is kept; the orientation is set after both angles are zero so that it is built
    // from the level attitude.
    drone->pitch = 0;
    drone->roll = 0;
    set_orientation(drone);
}

// Steps 8.1-8.3 after a flight model flew the aircraft.
void after_aircraft_flight(drone_record* drone)
{
    if (game_visual_config.flags & visual_afterburner)
        update_afterburner(drone);
    update_swing_wings(drone);
    if (game_visual_config.flags & visual_vapour_trails)
        update_wing_tip_trails(drone);

    // Read after the flight model has run, since the model may have changed the waypoint or killed
    // the drone.
    waypoint_record* w = drone->current_waypoint;
    if (!w || drone->dead)
        return;
    drone_record* carrier = w->carrier;
    if (w->type == waypoint_carrier_approach) {
        // A poor line-up sends the aircraft round again while it is still on the approach; the
        // same test is repeated below on the landing leg.
        if (off_carrier_heading(drone, carrier))
            return_to_carrier_pre_approach(drone);
        return;
    }
    if (w->type != waypoint_carrier_landing || !carrier)
        return;
    if (off_carrier_heading(drone, carrier)) {
        return_to_carrier_pre_approach(drone);
        return;
    }
    int32_t touchdown[3];
    get_carrier_touchdown_point(carrier, touchdown);
    int32_t x = drone->position.x, y = drone->position.y;
    // The hand-over to the ship needs three things together: within 50 ft of the touchdown point
    // on the ground plan, low enough, and already past it. Until then the flight model goes on
    // flying the aircraft.
    if (distance_2d(x, y, touchdown[0], touchdown[1]) > carrier_pass_radius)
        return;
    // The offset is moved to the right-hand side: position height plus offset must be at most 70
    // ft.
    if (drone->position.z > carrier_pass_height - vertical_offset(drone))
        return;
    // Passed the point: it lies abeam or behind.
    uint32_t to_point = bearing(x, y, touchdown[0], touchdown[1]);
    // The test is skewed 8 degrees to the right of the nose. On heading 0, a point bearing 95 is
    // 87 degrees off and still counts as ahead, while one bearing 275 is 93 degrees off and counts
    // as passed.
    if (static_cast<int64_t>(angle_between(to_point, drone->heading + 8 * deg)) < 90 * deg)
        return;
    set_flat_attitude(drone);
    pass_control_to_carrier(drone);
}

// The end of an airborne or ground route for the general law.
void end_of_route(drone_record* drone)
{
    // The caller has made sure that there is a current waypoint and that it has no successor.
    waypoint_record* w = drone->current_waypoint;
    if (w->type == waypoint_carrier_landing) {
        // Above 65 ft nothing changes: the landing waypoint stays current and the test is made
        // again on a later arrival.
        if (drone->position.z <= carrier_aim_height) {
            set_flat_attitude(drone);
            pass_control_to_carrier(drone);
        }
        return;
    }
    int32_t e = get_terrain_elevation(drone->position.x, drone->position.y);
    // The waypoint's height, not the aircraft's, tells an airborne route from one that ends on the
    // ground. Over terrain at 1,000 units a waypoint at 1,768 still ends the route, and one at
    // 1,769 starts it again. The sum is 64-bit so that it can't overflow.
    if (static_cast<int64_t>(w->z) > static_cast<int64_t>(e) + raised) {
        loop_air_drone_waypoints(drone);
        return;
    }
    // The height has to be set before stop_air_drone, which reads it to decide whether the
    // aircraft has landed.
    drone->position.z = has_carrier_slot(drone) ? get_drone_carrier_deck_level(drone) : e;
    stop_air_drone(drone);
}

// Step 9: the general fly-to law.
void fly_air_drone(drone_record* drone)
{
    waypoint_record* w = drone->current_waypoint;
    const weapon_record* weapon = current_weapon_data(drone);
    // Arrival radius: a third of the weapon's range in an attack, otherwise the distance flown in
    // one second, as speed is in units per second. A faster aircraft so turns to its next waypoint
    // earlier.
    int32_t radius = (drone->flags & drone_flag_attacking) && weapon ? weapon->max_range / 3 : drone->speed;

    int32_t point[3];
    if (w && w->type == waypoint_carrier_landing && w->carrier) {
        const drone_record* carrier = w->carrier;
        // Adding half a turn reverses the heading; the unsigned sum wraps. The aim point lies 100
        // ft behind the carrier's position and is worked out afresh each step because the ship
        // moves.
        uint32_t astern = carrier->heading + 0x80000000u;
        point[0] = add_wrapping(carrier->position.x, q31_mul(carrier_aim_distance, table_sine(astern)));
        point[1] = add_wrapping(carrier->position.y, q31_mul(carrier_aim_distance, table_cosine(astern)));
        point[2] = carrier_aim_height;
    } else {
        // This call kills the drone when the point is off the map, hence the test that follows.
        get_aim_point(drone, is_bomber_with_bombs(drone), point);
        if (drone->dead)
            return;
    }
    // Done after the aim point is chosen, because it mirrors that point about the aircraft.
    if (drone->flags & drone_flag_retreat)
        do_wary_drifter_impressions(drone, point);

    const int32_t* row = get_air_drone_characteristics(drone);
    int32_t arrived = drone_fly_to(drone, point, row[characteristic_pitch_rate], row[characteristic_turn_rate],
                                   row[characteristic_bank], row[characteristic_acceleration],
                                   row[characteristic_min_speed], row[characteristic_max_speed], radius);
    if (drone->dead)
        return;
    w = drone->current_waypoint;
    // An aircraft that is attacking or has a target doesn't use up waypoints by reaching its aim
    // point, since that point is normally the target. Type 13 is excepted and goes on along its
    // route.
    int32_t holds = ((drone->flags & drone_flag_attacking) || drone->target) && effective_type(drone) != 13;
    // The order of the tests matters: do_cap_handling changes the waypoint itself, so it may run
    // only after a real arrival, and its 1 means that the route must not be advanced a second
    // time.
    if (!holds && arrived && w && !do_cap_handling(drone)) {
        if (w->next) {
            drone->start_time = game_clock_time + w->delay_time;
            drone->current_waypoint = w->next;
        } else {
            end_of_route(drone);
        }
    }
    operate_drone_landing_gear(drone);
}

// In the two seconds after wingman i's break has ended it takes its break target.
void end_wingman_break(drone_record* drone, int32_t i)
{
    if (i < 0 || i >= wingmen)
        return;
    // A stop time of 0 means that no break is waiting to be settled.
    int32_t stop = wingman_stop_breaking_time[i];
    int64_t since = static_cast<int64_t>(game_clock_time) - stop;
    // With a stop time of 10,000 the target is taken from tick 10,001 to 10,399. Clearing the time
    // makes this happen once per break; if the window is missed, the break target isn't taken.
    if (stop != 0 && since > 0 && since < break_settle) {
        wingman_stop_breaking_time[i] = 0;
        drone->target = wingman_break_target[i];
    }
}

} // namespace

int32_t get_wingman_station(const drone_record* drone, int32_t out_point[3])
{
    const drone_record* leader = drone->task ? drone->task->first_drone : nullptr;
    if (!(drone->flags & drone_flag_keep_formation) || !leader)
        return wingman_station_none;
    static const int32_t none[3] = {0, 0, 0};
    // Indexed by wingman_breaking_direction: 0 left, 1 right, 2 high, 3 low. The order must match
    // the code that sets the direction.
    const wingman_offsets* breaks[4] = {&break_left_formation_data, &break_right_formation_data,
                                        &break_high_formation_data, &break_low_formation_data};
    // Wingman 1 uses index 0. A number outside the wingmen keeps the zero offset, so its station
    // is the leader's own position, still reported as a slot.
    int32_t i = drone->number_in_task - 1;
    const int32_t* offset = none;
    int32_t kind = wingman_station_slot;
    if (i >= 0 && i < wingmen) {
        int32_t direction = wingman_breaking_direction[i];
        if (static_cast<int64_t>(game_clock_time) < wingman_stop_breaking_time[i] && direction >= 0 && direction < 4) {
            offset = (*breaks[direction])[i];
            kind = wingman_station_break;
        } else {
            offset = (*current_formation_ptr)[i];
        }
    }
    // A break point is taken along the wingman's own heading, so it keeps turning to the break
    // side; level, since along its banked axes the point to the right lay far below and every
    // break right was a dive. A slot is the leader's: taken along the wingman's axes it swung
    // round with every turn the wingman made to reach it, and the wingman circled it instead
    // of settling.
    vec3d world{0, 0, offset[2]};
    if (kind == wingman_station_break) {
        rotate_formation_offset(drone->heading, offset[0], offset[1], &world.x, &world.y);
    } else {
        vec3d along{offset[0], offset[1], offset[2]};
        mat_mul_brannock(leader->position.matrix, &along, &world);
    }
    // Break and slot alike are measured from the leader's position; only the axes of the offset
    // differ.
    out_point[0] = add_wrapping(leader->position.x, world.x);
    out_point[1] = add_wrapping(leader->position.y, world.y);
    out_point[2] = add_wrapping(leader->position.z, world.z);
    return kind;
}

void get_formation_leader_motion(const drone_record* drone, int32_t* speed, uint32_t* heading)
{
    const drone_record* leader = drone->task ? drone->task->first_drone : nullptr;
    if (!leader) {
        *speed = drone->speed;
        *heading = drone->heading;
        return;
    }
    // The player's aircraft moves at its true airspeed; its displayed airspeed is the
    // equivalent one, some knots slower at height.
    if (leader == user_drone)
        *speed = static_cast<int32_t>(std::clamp(model_true_airspeed * 432.0, 0.0, 2147483647.0));
    else
        *speed = leader->speed;
    // Elements 3 and 4 are the horizontal parts of the nose axis. With the nose straight up or
    // down both are 0 and give no direction, so the stored heading stands in.
    const int32_t* m = leader->position.matrix;
    *heading = m[3] == 0 && m[4] == 0 ? leader->heading : iarctan360f(m[3], m[4]);
}

int32_t get_wingman_steering_point(const drone_record* drone, const int32_t station[3], int32_t out_point[3])
{
    // The station is copied first, so the output is usable even when 0 is returned.
    out_point[0] = station[0];
    out_point[1] = station[1];
    out_point[2] = station[2];
    int32_t slot[3];
    // The slot is worked out again and compared exactly. The caller must therefore pass the
    // station unaltered and before the leader moves; a point that differs by one unit gets no
    // lead.
    if (get_wingman_station(drone, slot) != wingman_station_slot || slot[0] != station[0] || slot[1] != station[1] ||
        slot[2] != station[2])
        return 0;
    int32_t speed;
    uint32_t heading;
    get_formation_leader_motion(drone, &speed, &heading);
    // A leader at 400 kt does 172,800 units a second, which gives 2,073,600 units or 8,100 ft of
    // lead. The lower limit keeps the point well ahead of a slow or standing leader; the product
    // is 64-bit and fits 32 bits again once limited.
    int64_t lead = std::clamp<int64_t>(static_cast<int64_t>(speed) * station_lead_seconds, station_lead_least,
                                       station_lead_most);
    out_point[0] = add_wrapping(station[0], q31_mul(static_cast<int32_t>(lead), table_sine(heading)));
    out_point[1] = add_wrapping(station[1], q31_mul(static_cast<int32_t>(lead), table_cosine(heading)));
    return 1;
}

void get_carrier_touchdown_point(const drone_record* carrier, int32_t out_point[3])
{
    // With the carrier on heading 0 this is 184 degrees, so the point has an x about 19 ft and a y
    // about 266 ft below the carrier's.
    uint32_t astern = carrier->heading + 4 * deg + 0x80000000u;
    out_point[0] = add_wrapping(carrier->position.x, q31_mul(touchdown_distance, table_sine(astern)));
    out_point[1] = add_wrapping(carrier->position.y, q31_mul(touchdown_distance, table_cosine(astern)));
    out_point[2] = carrier_aim_height;
}

void return_to_carrier_pre_approach(drone_record* drone)
{
    if (!drone->first_waypoint) {
        fatal("Fault in aircraft carrier landing approach waypoints.", __LINE__);
        return;
    }
    // The search starts from the head of the route because the pre-approach normally lies behind
    // the current waypoint.
    waypoint_record* w = get_next_waypoint_of_type(drone->first_waypoint, waypoint_carrier_pre_approach);
    if (!w) {
        fatal("No carrier pre-approach waypoint found.", __LINE__);
        return;
    }
    drone->current_waypoint = w;
}

void update_air_drone(drone_record* drone)
{
    note_call("update_air_drone");
    // 1. The autoland film ends its approach at 20 ft.
    if (autoland_on && drone == user_drone && cool_movie_sequence_stage == 4 && drone->position.z < twenty_ft) {
        // Moving on to stage 5 also keeps this branch from being taken again, as it asks for stage
        // 4.
        cool_movie_sequence_stage = 5;
        return;
    }
    // 2-3.
    if (drone->dead)
        return;
    rotate_propellers_and_rotors(drone);
    waypoint_record* w = drone->current_waypoint;
    // An aircraft standing at height 0 on the last waypoint of a ground route has nothing left to
    // do, so it skips the lock check and the flight.
    if (drone->speed == 0 && drone->position.z == 0 && w && !w->next && w->z == 0)
        return;
    // 4-5.
    if (drone->flags & drone_flag_on_ship)
        drone_take_off_from_carrier(drone);
    int32_t shape = get_drone_object_number(drone);
    if (get_drone_header_aircraft_type(shape) == 6) {
        object_3d_header* h = find_3d_object_header(shape);
        debug_log_fatal_long("Drone isn't an aircraft in update_air_drone, what're you doing, flying tanks or "
                             "something?\n Actually it's a %s(%d)",
                             air_drone_path, __LINE__, h ? shape_long_name(h) : "", shape);
        return;
    }
    // 6-7.
    check_air_drone_target_lock(drone);
    // Load and afterburner belong to a single step: they are cleared here, before the Mach rules
    // and the flight code, so that nothing lingers from the step before.
    drone->g_load = 0;
    drone->flags &= ~drone_flag_afterburner;
    apply_mach_rules(drone);
    // 8.
    if (drone->drone_class == 2 && update_aircraft_flight(drone)) {
        // The model may have killed the drone; in that case its trails, wings and carrier checks
        // are left out, but the step still counts as flown.
        if (!drone->dead)
            after_aircraft_flight(drone);
        return;
    }
    // 9-10.
    fly_air_drone(drone);
}

// The aircraft's slot on the ship that carries it, into the point: 1, or 0 (point unchanged).
static int32_t carrier_slot_point(const drone_record* drone, int32_t out_point[3])
{
    // Works on a copy, so a failed lookup can't disturb the caller's point.
    vec3d point{out_point[0], out_point[1], out_point[2]};
    if (!get_carrier_aircraft_landing_point(drone, point))
        return 0;
    out_point[0] = point.x;
    out_point[1] = point.y;
    out_point[2] = point.z;
    return 1;
}

void get_drone_fly_to_point(drone_record* drone, int32_t out_point[3])
{
    // 1. A target of no kind is let go.
    if (drone->target && drone->target->type == target_kind_none && drone != user_drone)
        drone_release_target(drone);

    waypoint_record* w = drone->current_waypoint;
    target_handle* target = drone->target;
    // On autopilot the player's aircraft follows its route; the target itself isn't released, only
    // ignored for this point.
    if (drone == user_drone && auto_pilot_enabled)
        target = nullptr;

    if (target && target->type != target_kind_none) {
        // 2. At the target.
        get_target_position(target, out_point);
        if (drone->flags & drone_flag_attacking) {
            const weapon_record* weapon = current_weapon_data(drone);
            if (weapon && weapon->round_class != 2) {
                int32_t target_speed = get_target_speed(target);
                int32_t own = get_drone_speed(drone);
                // Lead is used only with a speed more than a fifth above the target's, since a
                // slower chaser might never meet it. For a target at 100,000 the margin is
                // 120,000: an aircraft at 130,000 leads with its own speed, one at 110,000 with
                // its weapon's.
                int64_t margin = static_cast<int64_t>(target_speed) * 6 / 5;
                int32_t lead = own > margin ? own : weapon->speed;
                if (lead > margin) {
                    vec3d from{drone->position.x, drone->position.y, drone->position.z};
                    vec3d at{out_point[0], out_point[1], out_point[2]};
                    int32_t v[3];
                    get_target_heading_vector(target, v);
                    vec3d heading{v[0], v[1], v[2]};
                    vec3d intercept{};
                    get_intercept_point(&from, lead, &at, &heading, target_speed, 3, &intercept);
                    out_point[0] = intercept.x;
                    out_point[1] = intercept.y;
                    out_point[2] = intercept.z;
                }
            }
            // The attack point is kept above the terrain beneath it by half a second of travel, at
            // least 40 ft. At 102,400 (400 ft/s) that is 51,200 units, or 200 ft.
            int64_t floor = static_cast<int64_t>(get_terrain_elevation(out_point[0], out_point[1])) +
                            std::max(drone->speed / 2, 10240);
            if (out_point[2] < floor)
                out_point[2] = static_cast<int32_t>(std::min<int64_t>(floor, INT32_MAX));
        } else if (w) {
            // Outside an attack the aircraft goes to the target's x and y but holds its waypoint's
            // height; without a waypoint it takes the target's height.
            out_point[2] = w->z;
        }
    } else if (w && !w->next && w->z == 0 && get_surface_type(w->x, w->y) == surface_ocean &&
               carrier_slot_point(drone, out_point)) {
        // 3. Its slot on the ship.
    } else if ((drone->flags & drone_flag_keep_formation) && drone->task && drone->task->first_drone) {
        // A target set here is first flown at on the next call, because this one read the target
        // before the break was settled.
        end_wingman_break(drone, drone->number_in_task - 1);
        get_wingman_station(drone, out_point);
    } else if (w) {
        out_point[0] = w->x;
        out_point[1] = w->y;
        out_point[2] = w->z;
    } else {
        // With nothing to fly at, the aircraft's own position is the point, so the output is
        // filled in on this path too.
        out_point[0] = drone->position.x;
        out_point[1] = drone->position.y;
        out_point[2] = drone->position.z;
    }
    // 4.
    if (out_point[0] < 0 || out_point[0] > map_limit || out_point[1] < 0 || out_point[1] > map_limit)
        kill_drone(drone);
}

void get_aim_point(drone_record* drone, int32_t at_waypoint, int32_t out_point[3])
{
    const waypoint_record* w = drone->current_waypoint;
    // Without a waypoint a bomber falls back on the general choice of point, which also checks the
    // map limits; the waypoint path below doesn't.
    if (!at_waypoint || !w) {
        get_drone_fly_to_point(drone, out_point);
        return;
    }
    out_point[0] = w->x;
    out_point[1] = w->y;
    out_point[2] = w->z;
}

void do_wary_drifter_impressions(drone_record* drone, int32_t point[3])
{
    for (int32_t axis = 0; axis < 2; ++axis) {
        int32_t here = axis ? drone->position.y : drone->position.x;
        // Half the way to the point is turned round. From 1,000,000 with the point at 1,200,000,
        // half is 100,000 and the new point starts from 900,000 before the random part. A half of
        // 0 is skipped because the remainder would divide by zero.
        int32_t half = static_cast<int32_t>((static_cast<int64_t>(point[axis]) - here) / 2);
        if (half != 0)
            point[axis] = static_cast<int32_t>(static_cast<int64_t>(here) - half - war_model_random() % half);
    }
    int32_t z = drone->position.z;
    int32_t hz = static_cast<int32_t>((static_cast<int64_t>(point[2]) - z) / 2);
    // Height is mirrored only when more than 500 ft above the terrain. Lower down the point is set
    // from the present height with a random part below 500 ft, as mirroring a point overhead could
    // aim the aircraft at the ground.
    int64_t above = static_cast<int64_t>(z) - get_terrain_elevation(drone->position.x, drone->position.y);
    if (above > high_above_terrain && hz != 0)
        point[2] = static_cast<int32_t>(static_cast<int64_t>(z) - hz - war_model_random() % hz);
    else if (above <= high_above_terrain)
        point[2] = static_cast<int32_t>(static_cast<int64_t>(z) + war_model_random() % 128000);
    else
        point[2] = static_cast<int32_t>(static_cast<int64_t>(z) + war_model_random() % 64000);
}

void loop_air_drone_waypoints(drone_record* drone)
{
    // The waypoint being left is remembered because do_cap_handling tells the far end of a patrol
    // leg by the type of the previous one.
    drone->previous_waypoint = drone->current_waypoint;
    waypoint_record* cap = get_next_waypoint_of_type(drone->first_waypoint, waypoint_cap_start);
    drone->current_waypoint = cap ? cap : drone->first_waypoint;
}

void stop_air_drone(drone_record* drone)
{
    drone->speed = 0;
    set_flat_attitude(drone);
    move_mobile_object(&drone->object, 0, 0, 0);
    if (has_carrier_slot(drone))
        drone_land_on_carrier(drone);
    // Reads the height as it now stands, so callers set it before they stop the aircraft.
    if (drone->position.z < five_ft)
        drone_landed(drone);
}

void inc_planes_waypoint(drone_record* drone)
{
    // Patrol legs come first: at a cap start the delay is the length of the patrol and not a wait,
    // so the ordinary advance below must not see it.
    if (do_cap_handling(drone))
        return;
    waypoint_record* w = drone->current_waypoint;
    if (!w)
        return;
    if (w->next) {
        drone->start_time = game_clock_time + w->delay_time;
        drone->previous_waypoint = w;
        drone->current_waypoint = w->next;
        // The approach flag is raised as the approach waypoint becomes current, not on reaching
        // it.
        if (w->next->type == waypoint_approach)
            drone->flags |= drone_flag_approach;
        return;
    }
    int64_t e = get_terrain_elevation(drone->position.x, drone->position.y);
    int32_t carrier_landing = w->type == waypoint_carrier_landing;
    // A carrier landing waypoint is allowed 63 ft above the surface instead of 3 ft, so one at
    // deck height isn't taken for the end of an airborne route.
    if (w->z > e + (carrier_landing ? carrier_raised : raised)) {
        loop_air_drone_waypoints(drone);
        return;
    }
    // The landing waypoint stays current; after_aircraft_flight hands the aircraft to the ship
    // when it passes the touchdown point.
    if (carrier_landing)
        return;
    int32_t base = has_carrier_slot(drone) ? get_drone_carrier_deck_level(drone) : static_cast<int32_t>(e);
    // With a base of 2,560 and an offset of -1,280 the position goes to 3,840, which puts the
    // aircraft's lowest level on the surface.
    drone->position.z = base - vertical_offset(drone);
    stop_air_drone(drone);
}

int32_t do_cap_handling(drone_record* drone)
{
    waypoint_record* w = drone->current_waypoint;
    if (!w)
        return 0;
    // 1. At the start of the patrol leg.
    if (w->type == waypoint_cap_start) {
        // Zero means that the patrol hasn't begun. The end time is fixed at the first arrival, so
        // later laps don't extend it; a waypoint without a delay gives five hours.
        if (drone->cap_end_time == 0)
            drone->cap_end_time = game_clock_time + (w->delay_time ? w->delay_time : five_hours);
        // Returning 1 with no next waypoint holds the aircraft at the cap start, as callers then
        // leave the route alone.
        if (!w->next)
            return 1;
        drone->start_time = game_clock_time;
        drone->previous_waypoint = w;
        drone->current_waypoint = w->next;
        return 1;
    }
    // 2-3. At the far end of it.
    if (!drone->previous_waypoint || drone->previous_waypoint->type != waypoint_cap_start)
        return 0;
    // Replacing the cap start as the previous waypoint ends this state. If the patrol is over and
    // this is the last waypoint, the next arrival returns 0 and the caller deals with the end of
    // the route.
    drone->previous_waypoint = w;
    if (game_clock_time < drone->cap_end_time) {
        waypoint_record* cap = get_next_waypoint_of_type(drone->first_waypoint, waypoint_cap_start);
        if (cap)
            drone->current_waypoint = cap;
        return 1;
    }
    if (!w->next)
        return 1;
    // The patrol time is up, so the aircraft leaves the shuttle and goes on with the rest of the
    // route.
    drone->start_time = game_clock_time + w->delay_time;
    drone->current_waypoint = w->next;
    return 1;
}

} // namespace skarn
