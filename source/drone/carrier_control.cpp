// source/drone/carrier_control.cpp
#include "source/drone/carrier_control.h"

#include <climits>
#include <initializer_list>

#include "library/2dvisual/poly2d.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/fragment.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/system/timer.h"
#include "source/avionics/cockpit.h"
#include "source/calllog.h"
#include "source/drone/catapults.h"
#include "source/drone/deck_planes.h"
#include "source/drone/deck_collisions.h"
#include "source/drone/deck_route.h"
#include "source/drone/deck_crew.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/flols.h"
#include "source/drone/flyto.h"
#include "source/drone/ground.h"
#include "source/drone/humans.h"
#include "source/drone/parking.h"
#include "source/drone/steam.h"
#include "source/drone/tractors.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/models/model.h"

namespace skarn {

// Runs one aircraft carrier as a moving platform: the ship sails its waypoints, and the planes,
// crew and machinery on its deck are then stepped in ship-relative positions.
// initialise_carrier_controller_data fills the shared carrier_contents record at flight start,
// do_carrier_control advances it, and deinitialise_carrier_controller_data empties it. The
// player's own slot is user_drone_carrier_data, whose state number decides when a catapult,
// parking space or director is sought. Landings are arranged through flags in carrier_contents: a
// request is raised, the deck is declared clear once nothing moves, and a landed aircraft is
// finally taken over as a deck object.
carrier_object_slot user_drone_carrier_data;
aircraft_deck_record user_drone_aircraft_specific_data;
// Holds 1 while the player is off the deck, so that the first step back on it can be recognised
// and sends the player to look for parking.
int32_t user_drone_parking_tag;
int32_t plane_test_timer, bloke_test_timer;
object_3d_instance* carrier_model_3d;
int32_t stop_me;
int32_t special_prevention_flag;
int16_t my_little_hack;
// The landing flag as the previous step left it. It lets do_carrier_control shut the landing aid
// down when the landing was ended elsewhere, as pass_control_to_carrier does.
int32_t flols_active_last_step;

// While its over_deck is set, this record answers get_nearest_carrier_position in place of the
// real ship.
static nearest_carrier test_carrier;

static const char control_path[] = "\\source\\drone\\carrier_control";

constexpr int32_t carrier_object = 1250;
constexpr int32_t player_object = 1318;
constexpr int32_t twenty_minutes = 240000;      // game clock ticks
constexpr uint8_t node_catapult_crew = 2;       // node flags bit 1: added at flight start

static void fatal(const char* text, int line)
{
    debug_log_fatal_long("%s", control_path, line, text);
}

// ---- The catapult crew ---------------------------------------------------------------------------

struct catapult_crew_member {
    int32_t x, y, heading, object;     // feet, degrees relative to the ship
};
// The order matters: each run of four entries belongs to one catapult, found as index / 4, so
// entry 5 serves catapult 1. The index is also the member's station number.
static const catapult_crew_member catapult_crew[deck_crew_slots] = {
    {60, 115, 180, 1307},   {47, 260, 180, 1307},   {100, 208, 90, 1658},   {20, 220, 90, 1658},
    {-12, 100, 180, 1307},  {-17, 225, 180, 1307},  {-50, 200, 270, 1658},  {15, 205, 270, 1658},
    {-55, -190, 180, 1307}, {-73, -70, 180, 1307},  {-40, -72, 270, 1658},  {-40, -85, 270, 1658},
    {-104, -245, 180, 1307}, {-104, -125, 180, 1307}, {-35, -115, 270, 1658}, {-35, -125, 270, 1658},
};

// Reads the table and changes nothing, in spite of its name. An index outside the table gives 0, a
// value that no entry holds for x, y or heading.
int32_t set_bloke_X_position(int32_t crew)
{
    return crew >= 0 && crew < deck_crew_slots ? catapult_crew[crew].x : 0;
}
int32_t set_bloke_Y_position(int32_t crew)
{
    return crew >= 0 && crew < deck_crew_slots ? catapult_crew[crew].y : 0;
}
int32_t set_heading(int32_t crew)
{
    return crew >= 0 && crew < deck_crew_slots ? catapult_crew[crew].heading : 0;
}

// Walks to the tail, or gives null for an empty list. initialise_catapult_crew calls it straight
// after adding a member and counts on the new node being the last one.
static carrier_mission_object* last_node()
{
    carrier_mission_object* n = carrier_mission_carrier_data[0].first;
    while (n && n->next)
        n = n->next;
    return n;
}

void initialise_catapult_crew(carrier_deck_record* deck)
{
    draw_the_steam_on_one = draw_the_steam_on_two = draw_the_steam_on_three = draw_the_steam_on_four = 0;
    first_time_thru_one = first_time_thru_two = first_time_thru_three = first_time_thru_four = 1;
    for (int32_t i = 0; i < deck_crew_slots; ++i) {
        // The table's feet and degrees are passed on as they stand. A refused member ends the
        // loop, so the stations after it are not filled in.
        if (!add_drone_to_carrier_formation(deck->carrier, catapult_crew[i].object, set_bloke_X_position(i),
                                            set_bloke_Y_position(i), set_heading(i), 0, 32, 0)) {
            fatal("Out of room on carrier (non-aircraft)", __LINE__);
            return;
        }
        // The mark tells these nodes from the mission's own objects, and
        // deinitialise_carrier_controller_data removes just the marked ones.
        last_node()->flags |= node_catapult_crew;
        crew_station_record& s = deck->stations[i];
        s.crew_number = i;
        s.catapult_number = i / 4;
        s.stage = 1;
        s.struck = s.launch_bar = s.last_word = 0;
    }
}

// ---- Flight start and end ----------------------------------------------------------------------------

static void reset_player_slot()
{
    carrier_object_slot& u = user_drone_carrier_data;
    u.drone = nullptr;
    u.partner = -1;
    destroy_object_watch_list(&u.watch_list);
    // Deck distances have 256 units to the foot, so this resting target is 100 ft to the side and
    // 200 ft forward of the ship's origin.
    u.target_x = u.destination_x = 25600;
    u.target_y = u.destination_y = 51200;
    u.target_z = u.destination_z = 0;
    u.deck_x = u.deck_y = u.deck_z = 0;
    reset_movement_path(&u.route);
    reset_movement_path(&u.spare_route);
    u.current_route_point = nullptr;
    u.flags &= static_cast<uint8_t>(~3u);
    u.state = u.return_state = 0;
    destroy_zone(&u.small_zone);
    destroy_zone(&u.route_zone);
    destroy_zone(&u.large_zone);
    u.zone_slot = -1;
    // -1 means none is held. State 22 asks for a free catapult only when it finds this value.
    user_drone_aircraft_specific_data.parking_space = -1;
    user_drone_aircraft_specific_data.catapult = -1;
}

void initialise_carrier_controller_data()
{
    note_call("initialise_carrier_controller_data");
    stop_me = 0;
    reset_player_slot();
    carrier_deck_record& deck = carrier_contents;
    clear_carrier_data();
    deck.carrier = carrier_mission_carrier_data[0].carrier;
    // Left at 0 so that the first do_carrier_control step runs first_step, which needs the ship
    // under way and its zones updated.
    deck.initialised = 0;
    initialise_parking_spaces(&deck);
    initialise_catapults(&deck);
    // The outline is there for the flight model's first deck test, before the first carrier step.
    deck_polygon_point outline[deck_polygon_points];
    set_up_deck_polygon(&deck, outline);
    // A mission may have no carrier. Parking, catapults and the outline have been set up by this
    // point, but there is no ship to put crew on.
    if (!deck.carrier)
        return;
    // The crew must join the list before the walk below, which hands each node with bit 0 set to
    // the deck table for its kind.
    initialise_catapult_crew(&deck);
    for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next) {
        if (!(n->flags & 1))
            continue;
        // A node without a drone counts as carrier_kind_none and so ends in the fatal branch,
        // leaving the rest of the list unassigned.
        switch (n->drone ? get_carrier_object_kind(get_drone_object_number(n->drone)) : carrier_kind_none) {
        case carrier_kind_aircraft: assign_plane_to_carrier(n, 0); break;
        case carrier_kind_crew: assign_bloke_to_carrier(n, 0); break;
        case carrier_kind_tractor: assign_towing_vehicle_to_carrier(n, 0); break;
        default: fatal("Unrecognised object on carrier", __LINE__); return;
        }
    }
    allocate_parking_spaces(&deck);
    deck.taxi_count = deck.landing_in_progress = deck.landing_requested = deck.deck_clear = 0;
    deck.landing_aircraft = nullptr;
    assign_dependencies();
}

void deinitialise_carrier_controller_data()
{
    note_call("deinitialise_carrier_controller_data");
    // Each removal sends the walk back to the head because the saved next node can no longer be
    // relied on. It still ends, since there is one marked node fewer every time.
    for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n;) {
        carrier_mission_object* next = n->next;
        if (n->flags & node_catapult_crew) {
            remove_object_from_carrier_data(n->number);
            next = carrier_mission_carrier_data[0].first;     // the list was renumbered
        }
        n = next;
    }
    clear_carrier_data();
    reset_player_slot();
    for (exclusion_zone* z : {&carrier_deck_zone, &landing_zone, &expanded_landing_zone})
        destroy_zone(z);
    carrier_model_3d = nullptr;
}

// ---- The carrier's start --------------------------------------------------------------------------

static void kill_if_destroyed_in_mission(drone_record* d)
{
    if (!(d->flags & drone_flag_explode_on_load))
        return;
    maintain_3d_object(&d->object);
    kill_drone(d);
    fragment_3d_object(&d->object, d->velocity[0], d->velocity[1], d->velocity[2], 0);
}

// Changes the members rather than checking anything: when the leader has a waypoint, theirs are
// cleared, so that they do not follow routes of their own. A leader without one leaves them alone.
void check_carrier_movement_type(drone_record* drone)
{
    if (!drone->current_waypoint)
        return;
    for (drone_record* m = drone->first_member; m; m = get_next_simple_drone(m))
        m->current_waypoint = nullptr;
}

void set_carrier_drone_start_position(drone_record* carrier)
{
    waypoint_record* w = carrier->current_waypoint;
    if (!w)
        return;
    carrier->position.x = w->x;
    carrier->position.y = w->y;
    // The ship starts out pointing along its first leg; with a single waypoint it keeps the
    // heading it had.
    if (w->next)
        carrier->heading = bearing(w->x, w->y, w->next->x, w->next->y);
    carrier->position.z = w->z - get_drone_vertical_offset(get_drone_object_number(carrier));
}

void setup_carrier_drone_direction_data(drone_record* carrier)
{
    waypoint_record* w = carrier->current_waypoint;
    if (!w)
        return;
    const int32_t offset = get_drone_vertical_offset(get_drone_object_number(carrier));
    carrier->pitch = carrier->roll = 0;
    carrier->speed = w->speed;
    // The offset is taken off the ground height as it was off the waypoint height, so both
    // describe the same point of the model. The ship is lifted to this floor but not lowered to
    // it.
    const int32_t floor = get_terrain_elevation(carrier->position.x, carrier->position.y) - offset;
    if (carrier->position.z < floor)
        carrier->position.z = floor;
    carrier->start_time = w->delay_time;
    if (!w->next) {
        fatal("OK, now then, all drones must have two, (thats 2, II) waypoints each, otherwise they will lose "
              "they're way won't they? So be a good girl and give that nice drone another waypoint.",
              __LINE__);
        return;
    }
    // The ship already stands on the first waypoint, so that one becomes the previous and the
    // second becomes the goal. set_carrier_drone_start_position must therefore run earlier, while
    // the first is still current.
    carrier->previous_waypoint = w;
    carrier->current_waypoint = w->next;
    carrier->distance_to_waypoint =
        distance_2d(carrier->position.x, carrier->position.y, w->next->x, w->next->y);
    set_velocity_along(carrier->velocity, carrier->speed, carrier->heading, 0);
    carrier->velocity[2] = 0;
    get_skew_only_transformation_matrix(carrier->heading, carrier->position.matrix);
}

void initialise_aircraft_carrier(drone_record* carrier)
{
    carrier->dead = 0;
    carrier->flags &= ~drone_flag_parked_on_deck;
    if (!carrier->current_waypoint)
        carrier->current_waypoint = carrier->first_waypoint;
    set_carrier_drone_start_position(carrier);
    setup_carrier_drone_direction_data(carrier);
    place_mobile_object(&carrier->object);
    carrier->random_seed = make_seed();
    for (drone_record* m = carrier->first_member; m; m = get_next_simple_drone(m)) {
        m->dead = 0;
        m->pitch = m->roll = 0;
        // A member's heading is relative to the ship, so its world matrix needs the sum: 180
        // degrees on a ship heading 270 comes to 450, which is 90.
        get_skew_only_transformation_matrix(m->heading + carrier->heading, m->position.matrix);
        place_mobile_object(&m->object);
        m->random_seed = make_seed();
        if (m->drone_class == 9 && m->class_record) {
            auto* h = static_cast<human_record*>(m->class_record);
            // Replaces the low four flag bits as a group with 1 and keeps the higher ones.
            h->flags = (h->flags & ~0xFu) | 1u;     // on the carrier
        }
        m->flags |= drone_flag_parked_on_deck;
    }
    check_carrier_movement_type(carrier);
    set_drone_zero_speed(carrier, 0);
    kill_if_destroyed_in_mission(carrier);
}

void initialise_aircraft_carrier_controlled_aircraft(drone_record* aircraft)
{
    aircraft->dead = 0;
    aircraft->random_seed = make_seed();
    check_carrier_movement_type(aircraft);
    set_drone_zero_speed(aircraft, 0);
    if (aircraft->driver == -1)     // a pilot's own aircraft is placed by its flight model
        place_mobile_object(&aircraft->object);
    kill_if_destroyed_in_mission(aircraft);
    aircraft->flight_mode = 7;      // carrier-controlled
}

// ---- Sailing ---------------------------------------------------------------------------------------

static waypoint_record* first_of_type_from(waypoint_record* w, int32_t type)
{
    // The starting waypoint is tested too, so a ship that has just reached a Target waypoint finds
    // that same one.
    for (; w; w = w->next)
        if (w->type == type)
            return w;
    return nullptr;
}

// The waypoint after the one reached, by the Target and Turning rules; the route's first again
// at its end when that has a speed, else the last is kept. Sets *restart when it starts again.
static waypoint_record* next_carrier_waypoint(drone_record* carrier, waypoint_record* reached, bool* restart)
{
    *restart = false;
    const int32_t landing = carrier_contents.landing_in_progress;
    if (waypoint_record* target = first_of_type_from(reached, waypoint_target)) {
        // With the target still ahead, the ship sails straight on during a landing or while the
        // target is over 240,000 ticks away. Reached at 100,000 with a target at 400,000, the gap
        // is 300,000, so the next waypoint is taken; a target at 300,000 would look for a turning
        // point instead.
        if (landing || target->arrival_time - reached->arrival_time > twenty_minutes)
            return reached->next ? reached->next : reached;
        if (waypoint_record* turn =
                get_next_nearest_waypoint_of_specified_type_thats_within_range(target, waypoint_turning, INT32_MAX, nullptr))
            return turn;
        return reached->next ? reached->next : reached;
    }
    waypoint_record* target = first_of_type_from(carrier->first_waypoint, waypoint_target);
    // Nothing ahead is a target, so this one lies behind. A landing that runs 240,000 ticks or
    // more past it sends the ship back to a turning point before the target.
    if (target && landing && reached->arrival_time - target->arrival_time >= twenty_minutes)
        if (waypoint_record* turn = get_previous_nearest_waypoint_of_specified_type_thats_within_range(
                target, waypoint_turning, INT32_MAX, nullptr))
            return turn;
    if (reached->next)
        return reached->next;
    // The first waypoint's speed doubles as the loop switch: non-zero starts the route again, zero
    // ends it. route_ended tests the same rule and has to stay in step with it.
    if (carrier->first_waypoint && carrier->first_waypoint->speed != 0) {
        *restart = true;
        return carrier->first_waypoint;
    }
    return reached;
}

// At the end of a route that does not start again the carrier stops on its last waypoint.
static bool route_ended(const drone_record* carrier, const waypoint_record* w)
{
    return !w->next && (!carrier->first_waypoint || carrier->first_waypoint->speed == 0);
}

static void sail(drone_record* carrier)
{
    waypoint_record* w = carrier->current_waypoint;
    // Both conditions are needed to hold the ship still: heading for the last waypoint is not
    // enough, because it must still sail there at its remaining speed.
    if (!w || (route_ended(carrier, w) && carrier->speed == 0))
        return;
    const int32_t* row = water_drone_characteristics[get_drone_header_ship_type(get_drone_object_number(carrier))];
    const int32_t point[3] = {w->x, w->y, w->z};
    // A zero result means the waypoint has not been reached yet, and the rest of the routine,
    // which picks the next leg, is left for a later step.
    if (!drone_fly_to(carrier, point, row[2], row[0], row[1], row[3], row[5], row[4], carrier->speed))
        return;
    bool restart = false;
    waypoint_record* next = next_carrier_waypoint(carrier, w, &restart);
    // The reached waypoint's delay sets a new start time, except when the route begins again,
    // where the old start time is kept.
    if (!restart)
        carrier->start_time = game_clock_time + w->delay_time;
    carrier->previous_waypoint = w;
    carrier->current_waypoint = next;
    carrier->distance_to_waypoint = distance_2d(carrier->position.x, carrier->position.y, next->x, next->y);
    // Getting the same waypoint back at the end of a route that does not loop means there is
    // nowhere left to go. Zeroing the speed makes the early return above take effect from the next
    // step.
    if (next == w && route_ended(carrier, w)) {
        carrier->speed = 0;
        carrier->velocity[0] = carrier->velocity[1] = carrier->velocity[2] = 0;
    }
}

// ---- The carrier step -------------------------------------------------------------------------------

static void first_step(carrier_deck_record* deck, drone_record* carrier)
{
    carrier_model_3d = &carrier->object;
    initialise_carrier_zones(0);
    user_drone_carrier_data.deck_x = skarn_carrier_x_offset;
    user_drone_carrier_data.deck_y = skarn_carrier_y_offset;
    user_drone_parking_tag = 0;
    if (skarn_on_carrier) {
        // A flight that begins on deck starts in the catapult state with catapult 3 already
        // chosen, so update_user_drone_carrier_data does not ask for a free one.
        user_drone_carrier_data.state = 22;
        user_drone_aircraft_specific_data.catapult = 3;
        if (user_drone)
            user_drone->object.flags |= instance_deck_attached;
    }
    initialise_towing_vehicles(deck);
    initialise_humans(deck);
    initialise_dynamic_planes(deck);
    plane_test_timer = bloke_test_timer = game_clock_time + 2000;
    deck->initialised = 1;
    carrier_accident = 0;
    my_little_hack = 1;
    special_prevention_flag = !skarn_on_carrier;
    init_user_is_next_to_land();
}

void do_carrier_control(drone_record* carrier)
{
    carrier_deck_record* deck = &carrier_contents;
    // 1. Only the one carrier, and only while it is alive.
    if (!carrier || carrier != deck->carrier) {
        fatal("Can't find aircraft carrier data for aircraft carrier being processed.", __LINE__);
        return;
    }
    if (get_drone_object_number(carrier) != carrier_object) {
        object_3d_header* h = get_3d_object_header(get_drone_object_number(carrier));
        debug_log_fatal_long("Drone is not an aircraft carrier ( %s, %d )", control_path, __LINE__,
                             h ? shape_short_name(h) : "", get_drone_object_number(carrier));
        return;
    }
    // Start-up leaves the ship through set_drone_zero_speed, so until the first step has been
    // completed its speed is taken from the waypoint it is heading for.
    if (!deck->initialised && carrier->current_waypoint)
        carrier->speed = carrier->current_waypoint->speed;
    // A dead carrier stops here, so neither the ship nor anything on its deck is stepped any more.
    if (carrier->dead)
        return;
    // 2. Sailing.
    sail(carrier);
    // 3. The landing aid.
    if (deck->landing_in_progress) {
        // This may end the landing and clear the flag, which is why the flag is copied to
        // flols_active_last_step only after this block.
        update_landing_drone(deck);
        update_flols(deck, deck->landing_aircraft);
    } else if (flols_active_last_step) {
        deinitialise_flols();
    }
    flols_active_last_step = deck->landing_in_progress;
    // 4. Zones follow the deck.
    update_user_drone_zone(&user_drone_carrier_data.small_zone, carrier);
    update_user_drone_zone(&user_drone_carrier_data.large_zone, carrier);
    update_zones(deck);
    render_moving_zones(deck->zones.moving_zones, deck->zones.small_zone_table);
    // 5. The deck comes alive on the first step.
    if (!deck->initialised)
        first_step(deck, carrier);
    // 6. Everything on the deck.
    update_user_drone_carrier_data(deck);
    update_dynamic_planes(deck, 0, plane_test_timer);
    update_humans(deck, 0, bloke_test_timer);
    update_JBDs(deck);
    update_lifts(deck);
    rotate_that_radar(deck);
    raise_those_barriers(deck);
    // The parts' places in the world follow the ship every step, drawn or not: the collision
    // tests read them.
    maintain_3d_object(&carrier->object);
    draw_steam(deck);
    // 7.
    deck->old_carrier_heading = carrier->heading;
    // Comes last so that the deck is judged after its planes and crew have made this step's moves.
    if (deck->landing_requested)
        process_landing_preparations(deck);
}

// ---- The player on the deck -----------------------------------------------------------------------

static int32_t director_action(const carrier_deck_record* deck, int32_t crew)
{
    // -1 stands for a missing director or one without a human record, and so cannot match the
    // action that state 3 waits for.
    if (crew < 0 || crew >= deck_crew_slots || !deck->crew[crew].drone)
        return -1;
    const auto* h = static_cast<const human_record*>(deck->crew[crew].drone->class_record);
    return h ? h->action_state : -1;
}

// The player's director found for state 23: off to the catapult's hold point or to the parking
// space, whose taking undoes the assignment when another has it.
static void give_player_a_director(carrier_deck_record* deck)
{
    carrier_object_slot& u = user_drone_carrier_data;
    const int32_t d = assign_human_to_aircraft(deck, player_dependency);
    // With no director to be had, the player goes back to the state that asked, which can try
    // again on a later step.
    if (d < 0 || d >= deck_crew_slots) {
        u.state = u.return_state;
        return;
    }
    u.partner = d;
    u.flags &= static_cast<uint8_t>(~2u);
    // The link is kept on both sides: the player's partner is the crew index, and the crew
    // member's partner is player_dependency.
    deck->crew[d].partner = player_dependency;
    deck->crew[d].state = 15;
    u.state = 3;
    // return_state tells what the director is wanted for: 22 leads to the catapult's hold point,
    // 27 to a parking space.
    if (u.return_state == 22) {
        const int32_t c = user_drone_aircraft_specific_data.catapult;
        if (c >= 0 && c < 4) {
            u.target_x = u.destination_x = deck->catapults[c].hold_x;
            u.target_y = u.destination_y = deck->catapults[c].hold_y;
        }
        deck->stations[d].flags &= static_cast<uint8_t>(~1u);
    } else if (u.return_state == 27) {
        const int32_t p = user_drone_aircraft_specific_data.parking_space;
        parking_space_record& space = deck->parking_spaces[p >= 0 && p < 10 ? p : 0];
        u.target_x = u.destination_x = space.parking_x;
        u.target_y = u.destination_y = space.parking_y;
        // Bit 0 marks a space as taken. If it is already set, the director is released and the
        // player returns to state 27 to look for another; otherwise the bit is set here to claim
        // it.
        if (space.flags & 1) {
            u.state = 27;
            deck->crew[d].partner = -1;
            deck->crew[d].state = 0;
            return;
        }
        space.flags |= 1;
        deck->stations[d].flags &= static_cast<uint8_t>(~1u);
    }
}

void update_user_drone_carrier_data(carrier_deck_record* deck)
{
    carrier_object_slot& u = user_drone_carrier_data;
    aircraft_deck_record& data = user_drone_aircraft_specific_data;
    // 1.
    u.deck_x = skarn_carrier_x_offset;
    u.deck_y = skarn_carrier_y_offset;
    if (user_drone)
        user_drone->object.flags |= instance_deck_attached;
    // 2. Off the deck.
    if (!skarn_on_carrier) {
        // Once the player has left the deck, the catapult used is released and its deflector
        // lowered. The range test skips the -1 that stands for no catapult.
        if (data.catapult >= 0 && data.catapult < 4) {
            deck->catapults[data.catapult].deflector_up = 0;
            deck->catapults[data.catapult].occupied = 0;
        }
        user_drone_parking_tag = 1;
        if (user_drone)
            user_drone->object.flags &= ~instance_deck_attached;
        return;
    }
    // 3. Back on it.
    if (user_drone_parking_tag) {
        user_drone_parking_tag = 0;
        u.state = 27;
    }
    // 4.
    switch (u.state) {
    case 22:
        // At most one other aircraft may be taxiing when the player joins in; with a count of 2
        // the player stays in state 22 and is tested again next step.
        if (deck->taxi_count < 2) {
            if (data.catapult == -1)
                data.catapult = get_free_catapult(deck, 1, player_dependency);
            u.return_state = 22;
            u.state = 23;
            ++deck->taxi_count;
        }
        break;
    case 23:
        give_player_a_director(deck);
        break;
    case 27: {
        // Without a free space the state stays 27, so the search is repeated each step until one
        // is found.
        const int32_t space = get_free_parking_space(deck);
        if (space >= 0 && space < 10) {
            data.parking_space = space;
            u.return_state = 27;
            u.state = 23;
        }
        break;
    }
    case 3:
        if (director_action(deck, u.partner) == 17)
            --deck->taxi_count;
        if (u.current_route_point)
            route_changed_mk_ii(deck, &u);
        break;
    default:
        break;
    }
    // 5.
    handle_those_collisions(deck);
}

// ---- Landed aircraft ---------------------------------------------------------------------------------

int32_t pass_control_to_carrier(drone_record* aircraft)
{
    carrier_deck_record& deck = carrier_contents;
    aircraft->flags |= drone_flag_parked_on_deck;
    const waypoint_record* w = aircraft->current_waypoint;
    drone_record* carrier = deck.carrier;
    // The aircraft is accepted only if its current waypoint names this carrier's id. The result is
    // 0 whether it is accepted or refused.
    if (!w || !carrier || w->carrier_id != carrier->id_number) {
        fatal("Unknown carrier to pass control of aircraft to!", __LINE__);
        return 0;
    }
    int32_t slot = -1;
    for (int32_t i = 0; i < deck_aircraft_slots && slot < 0; ++i)
        if (!deck.aircraft[i].drone)
            slot = i;
    if (slot < 0) {
        fatal("Too many dynamic aircraft on this carrier.", __LINE__);
        return 0;
    }
    carrier_object_slot& s = deck.aircraft[slot];
    const int32_t r = distance_2d(carrier->position.x, carrier->position.y, aircraft->position.x, aircraft->position.y);
    // Distance and ship-relative bearing become deck coordinates, x to the right and y forward. At
    // 1,000 units dead ahead the angle is 0, giving x 0 and y about 1,000; at 90 degrees they
    // change places.
    const binary_angle relative =
        bearing(carrier->position.x, carrier->position.y, aircraft->position.x, aircraft->position.y) - carrier->heading;
    s.drone = aircraft;
    s.deck_x = q31_mul(r, table_sine(relative));
    s.deck_y = q31_mul(r, table_cosine(relative));
    s.deck_z = 0;
    aircraft->object.flags |= instance_deck_attached;
    s.state = 38;
    // Zones left in the slot are released before the generic outlines are copied in. The polygons
    // are then set up from the slot, so its deck position must already be filled in.
    destroy_zone(&s.small_zone);
    destroy_zone(&s.large_zone);
    copy_zone(&generic_plane_boundary_polygon_small, &s.small_zone);
    copy_zone(&generic_plane_boundary_polygon_large, &s.large_zone);
    setup_zone_polygon(&s.small_zone, &s);
    setup_zone_polygon(&s.large_zone, &s);
    s.zone_slot = assign_boundary_zone_slot(&deck.zones, &s.small_zone, &s.large_zone);
    if (s.zone_slot < 0)
        fatal("Run out of room for exclusion zones!", __LINE__);
    // From here on the heading is relative to the ship, as for other deck objects, so this must
    // follow the bearing sum and run once per landing.
    aircraft->heading -= carrier->heading;
    deck.parking_in_progress = 1;
    // Clearing all three flags closes this landing, so the next aircraft has to ask again through
    // get_preparing_for_landing.
    deck.landing_in_progress = deck.landing_requested = deck.deck_clear = 0;
    return 0;
}

// ---- The flight model's deck test -----------------------------------------------------------------

void set_nearest_carrier(const nearest_carrier& c) { test_carrier = c; }

static int32_t on_deck(const drone_record* carrier, const vec3d& aircraft_point)
{
    vec3d world, deck;
    mat_mul_brannock(model_vp->matrix, &aircraft_point, &world);
    // The point is turned into world axes, moved to the aircraft's position and measured from the
    // ship. Unsigned sums wrap on overflow, where signed ones would be undefined.
    vec3d relative{static_cast<int32_t>(static_cast<uint32_t>(model_vp->x) + static_cast<uint32_t>(world.x) -
                                        static_cast<uint32_t>(carrier->position.x)),
                   static_cast<int32_t>(static_cast<uint32_t>(model_vp->y) + static_cast<uint32_t>(world.y) -
                                        static_cast<uint32_t>(carrier->position.y)),
                   static_cast<int32_t>(static_cast<uint32_t>(model_vp->z) + static_cast<uint32_t>(world.z) -
                                        static_cast<uint32_t>(carrier->position.z))};
    mat_mul_vec3d(carrier->position.matrix, &relative, &deck);
    for (int32_t p = 1; p <= 7; ++p)
        if (point_inside_polygon(get_deck_outline_polygon(&carrier_contents, p), deck.x, deck.y))
            return 1;
    return 0;
}

// Writes the four results only when it returns 1, so a caller must not read them after a 0. The
// speed reported for the real ship is that of its first waypoint, not of the leg being sailed.
int32_t get_nearest_carrier_position(int32_t* speed, int32_t* heading, int32_t* x, int32_t* y)
{
    if (test_carrier.over_deck) {
        *speed = test_carrier.speed;
        *heading = test_carrier.heading;
        *x = test_carrier.x;
        *y = test_carrier.y;
        return 1;
    }
    drone_record* carrier = carrier_contents.carrier;
    if (!carrier || !model_vp)
        return 0;
    object_3d_header* h = get_3d_object_header(carrier_object);
    const int32_t radius = h ? header_word(h, header_radius) : 0;
    // A cheap distance test that spares the polygon work when the aircraft is far from the ship.
    if (distance_2d(carrier->position.x, carrier->position.y, model_vp->x, model_vp->y) > radius)
        return 0;
    // Three points on the aircraft: 14 ft ahead, and 3 ft back at 5 ft to either side. All must
    // lie over the deck, so an aircraft with one of them past the edge is not on it.
    static const vec3d points[3] = {{0, 3584, 0}, {-1280, -768, 0}, {1280, -768, 0}};
    for (const vec3d& p : points)
        if (!on_deck(carrier, p))
            return 0;
    *speed = carrier->first_waypoint ? carrier->first_waypoint->speed : 0;
    *heading = static_cast<int32_t>(carrier->heading);
    *x = carrier->position.x;
    *y = carrier->position.y;
    return 1;
}

// ---- Deck objects and landing traffic ----------------------------------------------------------------

void move_carrier_based_ground_drone(carrier_object_slot* slot)
{
    drone_record* d = slot->drone;
    if (!d)
        return;
    slot->deck_x += q31_mul(d->velocity[0], delta_time);
    slot->deck_y += q31_mul(d->velocity[1], delta_time);
    slot->deck_z += q31_mul(d->velocity[2], delta_time);
    const int64_t dx = int64_t{slot->target_x} - slot->deck_x, dy = int64_t{slot->target_y} - slot->deck_y;
    // Height counts towards the distance only for drone class 1; the others are measured flat
    // along the deck.
    const int64_t dz = d->drone_class == 1 ? int64_t{slot->target_z} - slot->deck_z : 0;
    // The squares are summed in 64 bits, since a gap of 51,200 units alone squares to
    // 2,621,440,000, beyond a signed 32-bit value. The root routine takes the low half first.
    const uint64_t sq = static_cast<uint64_t>(dx * dx + dy * dy + dz * dz);
    d->distance_to_waypoint = static_cast<int32_t>(isqrt64(static_cast<uint32_t>(sq), static_cast<uint32_t>(sq >> 32)));
}

int32_t get_landing_in_progress() { return carrier_contents.landing_in_progress; }
int32_t get_parking_in_progress() { return carrier_contents.parking_in_progress; }

// Meant to be polled. The first call raises the request and returns 0, later calls return 0 while
// it is pending, and 1 comes back once process_landing_preparations has declared the deck clear.
int32_t get_preparing_for_landing()
{
    carrier_deck_record& deck = carrier_contents;
    if (deck.landing_requested)
        return 0;
    if (deck.deck_clear)
        return 1;
    deck.landing_requested = 1;
    return 0;
}

void update_landing_drone(carrier_deck_record* deck)
{
    drone_record* a = deck->landing_aircraft;
    if (!a)
        return;
    bool ended;
    if (get_drone_object_number(a) == player_object) {
        // The player's landing ends on a reset flag, which is cleared as it is read so that it
        // ends one landing only. Other aircraft end theirs when their waypoint is neither an
        // approach nor a landing.
        ended = carrier_data_landing_reset != 0;
        carrier_data_landing_reset = 0;
    } else {
        const int32_t type = a->current_waypoint ? a->current_waypoint->type : -1;
        ended = type != waypoint_carrier_landing && type != waypoint_carrier_approach;
    }
    if (!ended)
        return;
    deck->landing_aircraft = nullptr;
    deck->landing_in_progress = 0;
    deinitialise_flols();
}

int32_t objects_in_motion(carrier_deck_record* deck)
{
    // The player counts as moving in any state but 0, and only while on the deck.
    return (skarn_on_carrier && user_drone_carrier_data.state != 0) || planes_in_motion(deck) || blokes_in_motion(deck);
}

int32_t objects_within_landing_zone(carrier_deck_record* deck)
{
    int32_t found = 0;
    // The loop does not stop at the first find, because each crew member inside the zone has to be
    // sent away, to a point 200 ft to the ship's right.
    for (carrier_object_slot& c : deck->crew) {
        if (!c.drone || !within_zone_polygon(&landing_zone, c.deck_x, c.deck_y))
            continue;
        c.target_x = 51200;
        c.target_y = 0;
        c.state = 37;
        found = 1;
    }
    return found;
}

void process_landing_preparations(carrier_deck_record* deck)
{
    // The crew test runs only once nothing is moving. Members it sends off keep the deck closed
    // for this step, and the request stays up so that the whole check is repeated on the next.
    if (objects_in_motion(deck) || objects_within_landing_zone(deck)) {
        deck->deck_clear = 0;
        return;
    }
    deck->deck_clear = 1;
    deck->landing_requested = 0;
}

} // namespace skarn
