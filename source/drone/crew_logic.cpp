// source/drone/crew_logic.cpp
#include "source/drone/crew_logic.h"

#include <climits>

#include "library/maths/matrix.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/catapults.h"
#include "source/drone/deck_collisions.h"
#include "source/drone/deck_crew.h"
#include "source/drone/deck_planes.h"
#include "source/drone/deck_route.h"
#include "source/drone/deck_zones.h"
#include "source/drone/drone.h"
#include "source/drone/free_points.h"
#include "source/drone/hookup_crew.h"
#include "source/drone/human_moves.h"
#include "source/drone/humans.h"
#include "source/drone/parking.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/sound/speech.h"

namespace skarn {

// Runs one deck crew member for one step through process_human. role_step turns the station's
// stage into a crew state, landings and hazards may change it, and a switch then runs that state's
// step. The steps look up the served aircraft with get_served, plan walks and taxi routes around
// the exclusion zones, and set action_state, targets and headings on the human and aircraft
// records. Progress comes back as human_flag_arrived and finished signals, which move states and
// stages on. The planning lists and the approach sector are shared by all crew, so each plan is
// completed within one call.
uint32_t user_drone_required_heading;
// Work lists for the target search and the route plotter. empty_definites resets both before each
// new search, so nothing found for one crew member carries over to the next.
point_node* end_points;
point_node* start_points;

static exclusion_zone approach_sector;      // rebuilt around an aircraft before each use

constexpr int32_t ft = 256;
// slot_planning marks a plan in progress and slot_route_plotted a route being followed; both live
// in the flags of a carrier_object_slot, for crew and aircraft alike.
constexpr uint8_t slot_planning = 1, slot_route_plotted = 2;
constexpr uint8_t station_hold = 1;
// A full turn is 2 to the 32nd, so five degrees is 4294967296 / 72. Sums and differences of such
// angles wrap without any correction.
constexpr binary_angle five_degrees = 59652324u;
constexpr binary_angle one_degree = 11930465u;
constexpr binary_angle angle_110 = 1312351118u;
constexpr binary_angle angle_45 = 0x20000000u;
constexpr binary_angle aft_offset = 2147483700u;    // 180 x 11,930,465: 52 units past the half turn
constexpr int32_t approach_inner = 15360, approach_outer = 30720;     // 60 and 120 ft
constexpr int32_t station_arrived = 1280;          // 5 ft
constexpr int32_t player_arrived = 3840;           // 15 ft
constexpr int32_t plane_arrived = 2560;            // 10 ft
constexpr int32_t launch_voice = 3;                // radio frequency of the deck calls

// ---- The aircraft a crew member serves --------------------------------------------------------------

struct served {
    carrier_object_slot* slot;      // the player's slot for partner 31
    bool player;
    int32_t x, y;                   // deck position
    binary_angle heading;           // relative to the ship
};

// On success slot points at the live record, while x, y and heading are copies from the moment of
// the call. On failure, for an empty or out-of-range slot, out is not written.
static bool get_served(carrier_deck_record* deck, int32_t partner, served* out)
{
    if (partner == crew_player_partner) {
        *out = {&user_drone_carrier_data, true, user_drone_carrier_data.deck_x, user_drone_carrier_data.deck_y,
                player_deck_heading(deck)};
        return true;
    }
    if (partner < 0 || partner >= deck_aircraft_slots || !deck->aircraft[partner].drone)
        return false;
    carrier_object_slot& a = deck->aircraft[partner];
    *out = {&a, false, a.deck_x, a.deck_y, a.drone->heading};
    return true;
}

// The player's catapult is kept apart from the deck table, so partner 31 has to be handled before
// the range test. A result of -1 means no catapult, and callers test for it before indexing.
static int32_t served_catapult(const carrier_deck_record* deck, int32_t partner)
{
    if (partner == crew_player_partner)
        return user_drone_aircraft_specific_data.catapult;
    if (partner < 0 || partner >= deck_aircraft_slots)
        return -1;
    return deck->aircraft_data[partner].catapult;
}

static int32_t served_parking_space(const carrier_deck_record* deck, int32_t partner)
{
    if (partner == crew_player_partner)
        return user_drone_aircraft_specific_data.parking_space;
    if (partner < 0 || partner >= deck_aircraft_slots)
        return -1;
    return deck->aircraft_data[partner].parking_space;
}

// Without a carrier the answer is 0, which makes deck bearings and world headings the same.
static binary_angle carrier_heading(const carrier_deck_record* deck)
{
    return deck->carrier ? deck->carrier->heading : 0u;
}

// Reads the upper half of the circle as negative, so 359 degrees becomes -1 and a difference tells
// which way to turn.
static int32_t signed_angle(binary_angle a)
{
    return static_cast<int32_t>(a);
}

// Works across north: 358 degrees against 1 degree gives -3, which lies within a tolerance of 5.
// The limits themselves count as within, and the tolerance has to be less than half a turn.
static bool within(binary_angle a, binary_angle b, binary_angle tolerance)
{
    const int32_t d = signed_angle(a - b);
    return d >= -signed_angle(tolerance) && d <= signed_angle(tolerance);
}

// ---- Zones and walks -----------------------------------------------------------------------------------

struct saved_kinds {
    int32_t small, large;
};

// Takes the slot's own zones out of play, so that the planner does not meet the walker as an
// obstacle at its own starting point. The returned kinds have to go back through restore_zones, or
// the slot stays unseen by other plans.
static saved_kinds switch_own_zones_off(carrier_object_slot& c)
{
    const saved_kinds k{c.small_zone.kind, c.large_zone.kind};
    c.small_zone.kind = c.large_zone.kind = 0;
    return k;
}

static void restore_zones(carrier_object_slot& c, saved_kinds k)
{
    c.small_zone.kind = k.small;
    c.large_zone.kind = k.large;
}

// Has to run after the walker's own zones are switched off and before any search. Crew plans use
// the small zones and aircraft routes the large ones.
static void rebuild_stationary_zones(carrier_deck_record* deck, bool large)
{
    render_stationary_zones(deck->zones.stationary_zones,
                            large ? deck->zones.large_zone_table : deck->zones.small_zone_table,
                            deck->zones.working_radius);
}

static void empty_definites()
{
    initialise_definites(&end_points);
    initialise_definites(&start_points);
}

// A route begins where the walker already stands, so the second point is the first one worth
// heading for. A route of one point gives that point, and an empty route gives null, in which case
// callers keep the old target.
static path_point* second_point(const movement_path& route)
{
    if (!route.first_point)
        return nullptr;
    return route.first_point->next ? route.first_point->next : route.first_point;
}

// The zone slot is checked against the table, so an aircraft without a zone gives null and the
// search gets no partner zone.
static exclusion_zone* stationary_zone_of(carrier_deck_record* deck, const carrier_object_slot* slot)
{
    if (!slot || slot->zone_slot < 0 || slot->zone_slot >= zone_table_size)
        return nullptr;
    return &deck->zones.stationary_zones[slot->zone_slot];
}

// Plans a walk of crew n to the point (x, y): the point moves to the nearest free one (inside
// or outside the extra zone, reachable from the reference point) and a route is plotted to it.
static void plan_walk(carrier_deck_record* deck, int32_t n, int32_t x, int32_t y, exclusion_zone* extra,
                      const int32_t* reference, exclusion_zone* partner)
{
    // The caller sets slot_planning before calling, and both ways out clear it and restore the
    // zone kinds. A missing human record is allowed: the route is still made, but no walk is
    // started.
    carrier_object_slot& c = deck->crew[n];
    human_record* h = get_human_record(c.drone);
    // 1. and 2.
    const saved_kinds kinds = switch_own_zones_off(c);
    rebuild_stationary_zones(deck, false);
    empty_definites();
    // 3.
    int32_t rx = reference ? reference[0] : 0, ry = reference ? reference[1] : 0;
    point_node found_point{};
    // x and y are passed by address and may come back moved, so the route below goes to the point
    // found and not to the one asked for. A result of 2 is success.
    const int32_t found = get_ideal_target_point_mk_ii(&deck->zones, extra, &x, &y, reference ? &rx : nullptr,
                                                       reference ? &ry : nullptr, partner, &end_points, &found_point);
    if (found != 2) {
        // 5.
        if (h)
            h->action_state = 0;
        // With no reachable point the crew member drops to state 0, so the search is not repeated
        // each step.
        c.state = 0;
        restore_zones(c, kinds);
        c.flags &= static_cast<uint8_t>(~slot_planning);
        return;
    }
    // 4.
    if (c.state == 37)
        c.flags |= slot_route_plotted;
    plot_status = carrier_drone_plot_route_mk_ii(&deck->zones, c.deck_x, c.deck_y, x, y, &c.route, INT32_MAX,
                                                 &start_points, 0);
    // A failed plot leaves a state such as 15 as it was, and the next step of that state plans
    // again.
    if (plot_status == 2) {
        carrier_drone_optimize_route(&deck->zones, &c.route, &start_points);
        // Taken after the optimiser has worked on the route, so that the pointer belongs to the
        // list that will be walked.
        c.current_route_point = second_point(c.route);
        if (c.current_route_point) {
            c.target_x = c.current_route_point->x;
            c.target_y = c.current_route_point->y;
        }
        if (h) {
            h->action_state = 2;
            // A flag left over from the last walk would make follow_walk skip the first point at
            // once.
            h->flags &= ~human_flag_arrived;
        }
    } else if (c.state == 37) {
        c.state = 0;
    }
    c.flags &= static_cast<uint8_t>(~slot_planning);
    restore_zones(c, kinds);
}

// walk_going means nothing more to do in this step. walk_stopped has already cleared the action
// and the arrival flag, while walk_ended leaves both for the caller to settle.
enum walk_result { walk_going, walk_stopped, walk_ended };

// Follows a planned walk: nothing until the crew member reaches its next point, then on to the
// point after. At the route's end a route marked 1 stops the crew member where it is.
static walk_result follow_walk(carrier_deck_record* deck, int32_t n, human_record* h)
{
    // Advances by at most one route point per call. It relies on current_route_point and the
    // target having been set by the planner.
    carrier_object_slot& c = deck->crew[n];
    if (!(h->flags & human_flag_arrived)) {
        // Whether the route still holds is checked just while walking; a turn, action 11, has no
        // route to check.
        if (h->action_state == 2)
            route_changed_mk_ii(deck, &c);
        return walk_going;
    }
    if (c.current_route_point && c.current_route_point->next) {
        c.current_route_point = c.current_route_point->next;
        c.target_x = c.current_route_point->x;
        c.target_y = c.current_route_point->y;
        h->flags &= ~human_flag_arrived;
        return walk_going;
    }
    if (c.route.marker == 1) {
        // Action 0 sends the calling step back to its standing branch, which plans a new walk from
        // where the crew member stopped.
        h->action_state = 0;
        h->flags &= ~human_flag_arrived;
        return walk_stopped;
    }
    return walk_ended;
}

// Turns crew n to face the aircraft; true once it does (within 5 degrees).
static bool face_the_aircraft(carrier_deck_record* deck, int32_t n, const served& a, human_record* h)
{
    carrier_object_slot& c = deck->crew[n];
    const binary_angle b = deck_bearing(c.deck_x, c.deck_y, a.x, a.y);
    // Bearings are relative to the ship and drone headings are not, so the ship's heading is
    // added. With the ship on 90 degrees and the aircraft at deck bearing 30, the crew member has
    // to face 120, and 117 is close enough.
    if (within(b + carrier_heading(deck), c.drone->heading, five_degrees))
        return true;
    // A turn or walk under way is left alone, so calling this each step does not restart it. A
    // caller that has just finished a walk must first set the action to 0.
    if (h->action_state != 11 && h->action_state != 2) {
        c.drone->desired_heading = b;           // the human model keeps it relative to the ship
        h->action_state = 11;
    }
    return false;
}

static void turn_to(carrier_deck_record* deck, int32_t n, binary_angle world_heading)
{
    face_world_heading(deck, n, world_heading);
}

static void stop_directing(human_record* h)
{
    h->move_state = 0;
    h->action_state = 0;
    h->flags &= ~human_flag_arrived;
    h->fidget_time = game_clock_time + 1000;
}

// Starts the signal that hand_signal waits for: it tests the same pair, action 16 and move 22. The
// caller also has to put the crew member in state 17, or nothing picks up the end of the signal.
static void signal_arrival(human_record* h)
{
    h->action_state = 16;
    h->move_state = 22;
    h->flags &= ~human_flag_arrived;
    h->animation_clock = 0;
}

// Angles run clockwise from the bow: sine goes to x and cosine to y. A radius of 30720 at 90
// degrees moves the point about 30720 units to starboard and leaves y alone.
static vec3d direction_point(int32_t x, int32_t y, int32_t r, binary_angle a)
{
    return {x + q31_mul(r, table_sine(a)), y + q31_mul(r, table_cosine(a)), 0};
}

// Builds a keep-in sector around the aircraft from its corner directions and distances.
static void build_sector(const served& a, const binary_angle* angles, const int32_t* radii, int count)
{
    // Room for ten corners, the most a caller passes; a sector with more needs a larger array.
    int32_t points[10][2];
    for (int i = 0; i < count; ++i) {
        // Corner angles are relative to the aircraft's nose, so the sector turns with the
        // aircraft.
        const vec3d p = direction_point(a.x, a.y, radii[i], a.heading + angles[i]);
        points[i][0] = p.x;
        points[i][1] = p.y;
    }
    build_zone_outline(&approach_sector, points, count);
    approach_sector.heading = a.heading;
    approach_sector.x = a.x;
    approach_sector.y = a.y;
    approach_sector.kind = 1;
    approach_sector.boundary_flag = 1;
    // The sector belongs to no slot in the zone table, which -1 shows.
    approach_sector.slot_number = -1;
    setup_zone_polygon(&approach_sector, nullptr);
}

static void build_approach_sector(const served& a)
{
    // The corners trace a closed band: in at 110 degrees to starboard, along the 60 ft arc past
    // the nose to 110 degrees to port, out, and back along the 120 ft arc. Their order forms the
    // outline, so angles and radii must be changed together.
    const binary_angle angles[10] = {angle_110, angle_110, angle_45, 0, 0u - angle_45, 0u - angle_110,
                                     0u - angle_110, 0u - angle_45, 0, angle_45};
    const int32_t radii[10] = {approach_outer, approach_inner, approach_inner, approach_inner, approach_inner,
                               approach_inner, approach_outer, approach_outer, approach_outer, approach_outer};
    build_sector(a, angles, radii, 10);
}

static void build_launch_sector(const served& a)
{
    // Just the starboard part of the band, from 45 to 110 degrees off the nose.
    const binary_angle angles[4] = {angle_45, angle_45, angle_110, angle_110};
    const int32_t radii[4] = {approach_inner, approach_outer, approach_outer, approach_inner};
    build_sector(a, angles, radii, 4);
}

// ---- The state steps -------------------------------------------------------------------------------------

static void director_approaches(carrier_deck_record* deck, int32_t n, human_record* h, int32_t in_position_state)
{
    // Serves two states: state 15 passes 16, to meet an aircraft, and state 26 passes 25, to give
    // the launch signal. The walk comes first, then the turn to the aircraft, then the state
    // passed in.
    carrier_object_slot& c = deck->crew[n];
    crew_station_record& s = deck->stations[n];
    served a;
    if (!get_served(deck, c.partner, &a))
        return;
    // 1. Walking or turning.
    if (h->action_state == 2 || h->action_state == 11) {
        if (!(h->flags & human_flag_arrived)) {
            if (h->action_state == 2)
                route_changed_mk_ii(deck, &c);
            return;
        }
        if (h->action_state == 11) {
            // desired_heading is relative to the ship here, as face_the_aircraft sets it, so the
            // ship's heading has to be added before comparing.
            if (within(c.drone->heading, c.drone->desired_heading + carrier_heading(deck), five_degrees))
                c.state = in_position_state;
            return;
        }
        if (follow_walk(deck, n, h) != walk_ended)
            return;
        // face_the_aircraft starts no turn while the action is still 2.
        h->action_state = 0;        // the walk is over: now the turn
        if (face_the_aircraft(deck, n, a, h))
            c.state = in_position_state;
        return;
    }
    // 2. Standing: a one-step pause, or already in position before the nose.
    if (s.flags & station_hold) {
        s.flags &= static_cast<uint8_t>(~station_hold);
        return;
    }
    const saved_kinds kinds = switch_own_zones_off(c);
    rebuild_stationary_zones(deck, false);
    // Gives the crew member's place in whole degrees clockwise from the aircraft's nose, 0 to 359.
    // Ten degrees to port is 350, which is why the test below accepts small values and large ones.
    const uint32_t b = (deck_bearing(a.x, a.y, c.deck_x, c.deck_y) - a.heading) / one_degree % 360;
    // Valid only between switching the own zones off and restoring them, since otherwise the crew
    // member's own zone could make its spot look taken.
    const bool free = validate_point(&deck->zones, c.deck_x, c.deck_y) == nullptr;
    restore_zones(c, kinds);
    if (in_position_state == 16 && (b <= static_cast<uint32_t>(right_margin) || b >= static_cast<uint32_t>(left_margin)) &&
        free) {
        // No walk is needed, so arrival is flagged by hand. The next step then goes straight to
        // the heading test instead of waiting for a walk to end.
        h->flags |= human_flag_arrived;
        if (face_the_aircraft(deck, n, a, h))
            c.state = 16;
        return;
    }
    // 3. Walk out to a free point of the sector.
    int32_t target_x, target_y;
    if (in_position_state == 16) {
        build_approach_sector(a);
        // Aims 120 ft ahead of the nose, on the outer edge of the sector; plan_walk may move the
        // point.
        const vec3d t = direction_point(a.x, a.y, approach_outer, a.heading);
        target_x = t.x;
        target_y = t.y;
    } else {
        build_launch_sector(a);
        const int32_t cat = served_catapult(deck, c.partner);
        // An aircraft without a catapult has no crew point to walk to, so nothing is planned and
        // the state stays.
        if (cat < 0 || cat > 3)
            return;
        target_x = deck->catapults[cat].crew_x;
        target_y = deck->catapults[cat].crew_y;
    }
    if (c.flags & slot_planning)
        return;
    c.flags |= slot_planning;
    // The aircraft's position is the reference from which the chosen point has to be reachable.
    const int32_t reference[2] = {a.x, a.y};
    plan_walk(deck, n, target_x, target_y, &approach_sector, reference, stationary_zone_of(deck, a.slot));
}

static void attention(carrier_deck_record* deck, int32_t n, human_record* h)
{
    carrier_object_slot& c = deck->crew[n];
    if (!signal_finished(h, 12, 18))
        return;
    // These four do not go on to direct the aircraft. Stage 2 makes role_step fetch the next
    // aircraft for 1, 5 and 9, and sends 12, a group's first member, to its hand signal.
    if (n == 1 || n == 5 || n == 9 || n == 12) {
        deck->stations[n].stage = 2;
        return;
    }
    c.state = 18;
    // Crew 13 takes state 18 as well, and stage 2 is added when the player is on the carrier.
    if (n == 13 && skarn_on_carrier)
        deck->stations[n].stage = 2;
}

static void hand_signal(carrier_deck_record* deck, int32_t n, human_record* h)
{
    if (!signal_finished(h, 16, 22))
        return;
    crew_station_record& s = deck->stations[n];
    // The first of a group passes the aircraft on when the next member stands by at stage 1. Stage
    // 5 makes role_step start the pointing and call that member to attention.
    if ((n & 3) == 0 && s.stage == 2 && deck->stations[n + 1].stage == 1)
        s.stage = 5;
    // The second of a group releases the two after it, turning a parked stage of -1 into 1, which
    // sends them to their home points. Any other stage is left alone.
    if ((n & 3) == 1)
        for (int32_t k = n + 1; k <= n + 2; ++k)
            if (deck->stations[k].stage == -1)
                deck->stations[k].stage = 1;
}

// In feet; the comparison scales by 256, so the first corner is (25600, 51200) in deck units.
static const int32_t deck_circuit[4][2] = {{100, 200}, {-100, 200}, {90, -200}, {-100, -200}};

// A destination on the deck circuit moves on to the circuit's next point.
static bool next_circuit_point(int32_t* x, int32_t* y)
{
    // Just an exact match counts, so a destination elsewhere on the deck is left alone. The last
    // corner leads back to the first.
    for (int i = 0; i < 4; ++i) {
        if (*x != deck_circuit[i][0] * ft || *y != deck_circuit[i][1] * ft)
            continue;
        *x = deck_circuit[(i + 1) % 4][0] * ft;
        *y = deck_circuit[(i + 1) % 4][1] * ft;
        return true;
    }
    return false;
}

static void set_target_and_destination(carrier_object_slot& a, int32_t x, int32_t y)
{
    a.target_x = a.destination_x = x;
    a.target_y = a.destination_y = y;
}

// Arrival of a directed aircraft at its catapult's launch point, or on to it. True when the
// step ends.
static bool on_to_the_catapult(carrier_deck_record* deck, int32_t n, human_record* h, const served& a, int32_t cat)
{
    crew_station_record& s = deck->stations[n];
    const int32_t partner = deck->crew[n].partner;
    // The player is measured by actual position, so the two zeros are not used. A deck aircraft is
    // judged by its target, which it has already come close to when this is called.
    const bool at_launch_point =
        a.player ? check_location_against_catapult(deck, 0, 0, crew_player_partner) != 0
                 : check_location_against_catapult(deck, a.slot->target_x, a.slot->target_y, partner) != 0;
    if (at_launch_point) {
        stop_directing(h);
        // Stage 3 is what starts the launch in role_step on the next step.
        s.stage = 3;
        if (!a.player)
            deck->catapults[cat].occupied = 1;
        return true;
    }
    // The old route is finished and its flag cleared, so returning false lets plot_aircraft_route
    // plan the way to the launch point in the same step.
    set_target_and_destination(*a.slot, deck->catapults[cat].launch_x, deck->catapults[cat].launch_y);
    if (s.stage == 1)
        s.stage = 2;
    return false;
}

// Leads the aircraft along its route; true when the step ends.
static bool follow_aircraft_route(carrier_deck_record* deck, int32_t n, human_record* h, const served& a)
{
    carrier_object_slot& c = deck->crew[n];
    carrier_object_slot& slot = *a.slot;
    // The player's aircraft follows a plotted route only; a deck aircraft checks its target
    // whether or not its route is plotted again in this step.
    if (a.player && !(slot.flags & slot_route_plotted))
        return false;
    if (a.player && Jumped_To_Catapult) {
        const int32_t cat = user_drone_aircraft_specific_data.catapult;
        if (cat >= 0 && cat < 4) {
            slot.target_x = deck->catapults[cat].launch_x;
            slot.target_y = deck->catapults[cat].launch_y;
        }
    }
    // The player gets 15 ft of room and a deck aircraft 10 ft before the target counts as reached.
    if (deck_distance(a.x, a.y, slot.target_x, slot.target_y) > (a.player ? player_arrived : plane_arrived))
        return false;
    if (slot.current_route_point && slot.current_route_point->next) {
        slot.current_route_point = slot.current_route_point->next;
        slot.target_x = slot.current_route_point->x;
        slot.target_y = slot.current_route_point->y;
        // For the player the destination moves along with each route point. A deck aircraft keeps
        // its destination, so its final goal is still known when a route is dropped.
        if (a.player) {
            slot.destination_x = slot.target_x;
            slot.destination_y = slot.target_y;
        }
        return false;
    }
    // The route's end.
    slot.flags &= static_cast<uint8_t>(~slot_route_plotted);
    if (!a.player) {
        if (c.route.marker == 1) {
            slot.state = 15;
        } else if (slot.state == 35) {
            // State 35 is the aircraft's move to give way, ordered by director_waits_for_give_way.
            // At its end the aircraft returns to state 3 and its director signals.
            c.return_state = 36;
            c.state = 17;
            slot.state = 3;
            return true;
        }
    }
    // Copies are used because next_circuit_point changes its arguments; the slot is written only
    // if the destination was a corner of the circuit.
    int32_t dx = slot.destination_x, dy = slot.destination_y;
    if (next_circuit_point(&dx, &dy))
        set_target_and_destination(slot, dx, dy);
    const int32_t cat = served_catapult(deck, c.partner);
    const int32_t space = served_parking_space(deck, c.partner);
    // A catapult wins over a parking space for the player, while a deck aircraft goes to its
    // catapult just when it has no space assigned.
    if (cat >= 0 && cat < 4 && (a.player || space < 0))
        return on_to_the_catapult(deck, n, h, a, cat);
    if (space < 0 || space >= 10)
        return false;
    if (check_location_against_parking_space(deck, slot.target_x, slot.target_y)) {
        signal_arrival(h);
        c.state = 17;
        slot.state = 0;
        if (!a.player) {
            aircraft_deck_record& data = deck->aircraft_data[c.partner];
            // A parked deck aircraft is booked onto lift 1. Once the barrier commanded here is
            // fully up, raise_those_barriers lowers that lift.
            data.on_lift = 1;
            data.catapult = 1;
            deck->catapults[1].barrier_up = 1;
        }
        return true;
    }
    const parking_space_record& p = deck->parking_spaces[space];
    // Not there yet: the parking space becomes the target, and the route to it is plotted in the
    // same step.
    set_target_and_destination(slot, p.x, p.y);
    return false;
}

// Plots the aircraft's route to its target; false when there is none (both left idle).
static bool plot_aircraft_route(carrier_deck_record* deck, int32_t n, const served& a)
{
    carrier_object_slot& c = deck->crew[n];
    carrier_object_slot& slot = *a.slot;
    // The flag keeps a route in use until follow_aircraft_route clears it, so planning is not
    // repeated in each step.
    if (slot.flags & slot_route_plotted)
        return true;
    // Here the aircraft's own zones are switched off, not the director's, so the director still
    // counts as an obstacle.
    const saved_kinds kinds = switch_own_zones_off(slot);
    rebuild_stationary_zones(deck, true);
    empty_definites();
    int32_t x = slot.target_x, y = slot.target_y;
    point_node found_point{};
    bool ok = get_ideal_target_point_mk_ii(&deck->zones, nullptr, &x, &y, nullptr, nullptr, nullptr, &end_points,
                                           &found_point) == 2;
    if (ok) {
        slot.flags |= slot_route_plotted;
        slot.target_x = x;
        slot.target_y = y;
        ok = carrier_drone_plot_route_mk_ii(&deck->zones, a.x, a.y, x, y, &slot.route, INT32_MAX, &start_points, 0) == 2;
    }
    // Restored before the result is looked at, so both outcomes leave the zones as they were.
    restore_zones(slot, kinds);
    if (!ok) {
        c.state = 0;
        if (!a.player)
            slot.state = 0;
        return false;
    }
    slot.current_route_point = second_point(slot.route);
    // An empty route leaves the target at the point the search found.
    if (slot.current_route_point) {
        slot.target_x = slot.current_route_point->x;
        slot.target_y = slot.current_route_point->y;
    }
    return true;
}

static void give_taxi_signals(carrier_deck_record* deck, int32_t n, human_record* h, const served& a)
{
    carrier_object_slot& c = deck->crew[n];
    crew_station_record& s = deck->stations[n];
    // 4. The director faces the aircraft.
    c.drone->desired_heading = deck_bearing(c.deck_x, c.deck_y, a.x, a.y);
    // 5. Left, right or straight on, the turn limited per step.
    const binary_angle bearing = deck_bearing(a.x, a.y, a.slot->target_x, a.slot->target_y);
    int64_t d, limit;       // wide: a target straight astern is half a turn off
    // The player flies the aircraft, so the bearing is only published as the required heading. A
    // deck aircraft gets it as an order in desired_heading.
    if (a.player) {
        user_drone_required_heading = bearing;
        d = signed_angle(bearing - a.heading);
        // A quarter of delta_time, rounded, is 45 degrees scaled by delta_time as a 31-bit
        // fraction. The deck aircraft's constant is 20 degrees scaled in the same way, so it turns
        // more slowly.
        limit = (static_cast<int64_t>(delta_time) + 2) / 4;
    } else {
        a.slot->drone->desired_heading = bearing;
        d = signed_angle(bearing - a.slot->drone->heading);
        limit = q31_mul(238609294, delta_time);
    }
    // Within one degree either way the signal is straight on, which stops left and right from
    // alternating. A positive difference lies clockwise. With a limit of 3 degrees, a difference
    // of 8 gives action 14 and a step of 3, and one of -2 gives action 13 and a step of 2.
    if (d > signed_angle(one_degree)) {
        h->action_state = 14;
        s.turn_step = static_cast<binary_angle>(d < limit ? d : limit);
    } else if (d < -signed_angle(one_degree)) {
        h->action_state = 13;
        s.turn_step = static_cast<binary_angle>(-d < limit ? -d : limit);
    } else {
        h->action_state = 15;
        s.turn_step = 0;
    }
}

static void direct_the_aircraft(carrier_deck_record* deck, int32_t n, human_record* h)
{
    served a;
    if (!get_served(deck, deck->crew[n].partner, &a))
        return;
    // The order matters: following may finish a route and set a new target, plotting then supplies
    // the route, and the signals use the target that results.
    if (follow_aircraft_route(deck, n, h, a))
        return;
    if (!plot_aircraft_route(deck, n, a))
        return;
    give_taxi_signals(deck, n, h, a);
}

static void step_aside(carrier_deck_record* deck, int32_t n, human_record* h)
{
    carrier_object_slot& c = deck->crew[n];
    if (h->action_state == 2 || h->action_state == 11) {
        const walk_result r = follow_walk(deck, n, h);
        if (r == walk_ended) {
            // The kinds saved when the walk was planned do not last across steps, so both are set
            // to 1 directly.
            c.small_zone.kind = c.large_zone.kind = 1;
            c.state = 34;
            h->action_state = 0;
        }
        return;
    }
    const saved_kinds kinds = switch_own_zones_off(c);
    rebuild_stationary_zones(deck, false);
    empty_definites();
    // The target starts as the crew member's own spot. The avoid-point search is given the slot,
    // and the route is then plotted to the slot's target.
    c.target_x = c.deck_x;
    c.target_y = c.deck_y;
    point_node found_point{};
    if (get_ideal_avoid_point(deck, &c, &end_points, &found_point) != 2) {
        h->action_state = 0;
        c.state = 0;
        restore_zones(c, kinds);
        return;
    }
    plot_status = carrier_drone_plot_route_mk_ii(&deck->zones, c.deck_x, c.deck_y, c.target_x, c.target_y, &c.route,
                                                 INT32_MAX, &start_points, 0);
    c.flags &= static_cast<uint8_t>(~slot_planning);
    // The state stays at 19, so the next step tries again.
    if (plot_status != 2) {
        restore_zones(c, kinds);
        return;
    }
    carrier_drone_optimize_route(&deck->zones, &c.route, &start_points);
    c.current_route_point = second_point(c.route);
    if (c.current_route_point) {
        c.target_x = c.current_route_point->x;
        c.target_y = c.current_route_point->y;
    }
    h->action_state = 2;        // the zones stay off until the walk ends
}

static void stopped(carrier_deck_record* deck, int32_t n)
{
    carrier_object_slot& c = deck->crew[n];
    movement_path test{};
    generate_test_route(c.deck_x, c.deck_y, c.current_route_point, &c.route, &test);
    carrier_object_slot* met = nullptr;
    get_nearest_moving_object(&test, deck, &met, &c, nullptr);
    reset_movement_path(&test);
    c.state = c.return_state;
}

// The aircraft of the launch signaller's group advances its queue and the crew reset.
static void launch_signal_done(carrier_deck_record* deck, int32_t n)
{
    switch (n) {
    case 9:
        // The first launch from crew 9 is special: it starts crew 13's launch through stage 3 and
        // sends 14, 15 and 9 itself back to stage 1. Clearing my_first_time makes later launches
        // take the plain branch, which advances the queue and plays the call.
        if (my_first_time == 1) {
            deck->stations[13].stage = 3;
            deck->stations[14].stage = deck->stations[15].stage = deck->stations[9].stage = 1;
            if (handle_the_two_wingman_case == 1)
                set_the_next_plane_up(deck, 9);
            else
                last_plane = 1;
            my_first_time = 0;
        } else {
            set_the_next_plane_up(deck, 9);
            play_radio_sample(0, 458, 0, 0, launch_voice);
        }
        break;
    case 13:
        set_the_next_plane_up(deck, 13);
        break;
    case 1:
    case 5:
        // The two members after the signaller are sent home before the next aircraft is called up.
        deck->stations[n + 1].stage = deck->stations[n + 2].stage = 1;
        set_the_next_plane_up(deck, n);
        break;
    default:
        break;
    }
}

static void launch_signal(carrier_deck_record* deck, int32_t n, human_record* h)
{
    carrier_object_slot& c = deck->crew[n];
    if (!signal_finished(h, 17, 23))
        return;
    h->action_state = 0;
    // The player is not part of a catapult's queue, so the player's launch does not advance it.
    if (c.partner != crew_player_partner)
        launch_signal_done(deck, n);
    // The signaller stands by again once the player's catapult is free; with no catapult for
    // the player, it counts as free.
    const int32_t cat = user_drone_aircraft_specific_data.catapult;
    if (cat < 0 || cat > 3 || deck->catapults[cat].occupied == 0)
        deck->stations[n].stage = 1;
}

static void walk_to_station(carrier_deck_record* deck, int32_t n, human_record* h)
{
    carrier_object_slot& c = deck->crew[n];
    crew_station_record& s = deck->stations[n];
    // Within 5 ft of the station counts as being there; until then the stage is not looked at.
    if (!walked_within(deck, n, h, station_arrived))
        return;
    const bool director = (n & 3) == 0;
    if (director && s.stage == 3) {
        turn_to(deck, n, Get_first_director_heading(deck, n));
    } else if (director && s.stage == 4) {
        // In role_step stage 1 asks nothing of a group's first member, so this ends the walk home.
        s.stage = 1;
    } else if (s.stage == 1) {
        // Standing by at home, the others face aft, towards aircraft coming up the deck.
        turn_to(deck, n, carrier_heading(deck) + aft_offset);
    } else if (s.stage == 4) {
        const binary_angle launch_heading = set_signal_takeoff_heading(deck);
        turn_to(deck, n, launch_heading);
        // The launch goes on only when the signaller is lined up. Stage 5 then makes role_step
        // replace state 32 with 25, the launch signal, on the next step.
        if (check_the_angle(c.drone->heading, launch_heading, 10)) {
            c.state = 32;
            s.stage = 5;
        }
    }
    // The landing position has been reached. While landing_in_progress lasts, process_human sets
    // stage 20 again for crew 8 and above.
    if (s.stage == 20) {
        c.state = 32;
        s.stage = -1;
    }
}

static void route_director_hands_on(carrier_deck_record* deck, int32_t n)
{
    carrier_object_slot& c = deck->crew[n];
    served a;
    if (!get_served(deck, c.partner, &a))
        return;
    // The hand-over waits until the aircraft has come within 120 ft of this crew member.
    if (deck_distance(c.deck_x, c.deck_y, a.x, a.y) > approach_outer)
        return;
    // An aircraft's partner is the number of the crew member directing it, hence the check against
    // the crew slots and not the aircraft slots.
    const int32_t u = a.slot->partner;
    if (u >= 0 && u < deck_crew_slots) {
        carrier_object_slot& current = deck->crew[u];
        current.state = 17;
        current.return_state = 31;
        // During the hand-over partner holds a crew number, not an aircraft slot.
        // route_director_waits finds its people by it.
        current.partner = n;
        if (human_record* uh = get_human_record(current.drone)) {
            uh->action_state = uh->move_state = 0;
            uh->fidget_time = game_clock_time + 1000;
        }
    }
    c.state = 0;
}

static void route_director_waits(carrier_deck_record* deck, int32_t n, human_record* h)
{
    h->action_state = 0;
    for (const carrier_object_slot& k : deck->crew) {
        const human_record* kh = get_human_record(k.drone);
        // One partner still busy with an action is enough to wait another step.
        if (k.partner == n && kh && kh->action_state != 0)
            return;
    }
    for (carrier_object_slot& k : deck->crew) {
        if (k.partner != n)
            continue;
        k.state = 29;
        // The partners get this crew member's aircraft in exchange for the crew number they held.
        k.partner = deck->crew[n].partner;
    }
    deck->crew[n].state = 16;
}

static void point_at_signaller(carrier_deck_record* deck, int32_t n, human_record* h)
{
    carrier_object_slot& c = deck->crew[n];
    if (n == 12)
        play_radio_sample(0, 459, 0, 0, launch_voice);
    // Moves 25 to 28 are the pointing itself, which is left to run out.
    if (h->move_state >= 25 && h->move_state <= 28)
        return;
    if (h->action_state == 19) {
        // The pointing is over: action 20 with move 29 closes it, and back_to_idle waits for move
        // 29 to pass.
        h->action_state = 20;
        h->move_state = 29;
        h->sequence = h_def(c.drone);
        return;
    }
    // The last crew slot has no neighbour to point at.
    if (n + 1 >= deck_crew_slots)
        return;
    const carrier_object_slot& next = deck->crew[n + 1];
    const binary_angle b = deck_bearing(c.deck_x, c.deck_y, next.deck_x, next.deck_y);
    // Unlike in face_the_aircraft, this is the turn still to make. With a bearing of 80, the ship
    // on 30 and the crew member facing 100, it is 10 degrees.
    c.drone->desired_heading = b + carrier_heading(deck) - c.drone->heading;
    h->action_state = 19;
    h->move_state = 0;
}

static void back_to_idle(carrier_object_slot& c, human_record* h)
{
    if (h->move_state == 29)
        return;
    c.state = 0;
    h->action_state = h->move_state = 0;
    h->flags &= ~human_flag_arrived;
    h->animation_clock = 0;
    h->fidget_time = game_clock_time + 1000;
}

static void wait_for_the_way(carrier_deck_record* deck, int32_t n, human_record* h)
{
    carrier_object_slot& c = deck->crew[n];
    served a;
    h->action_state = 0;
    if (!get_served(deck, c.partner, &a))
        return;
    movement_path test{};
    generate_test_route(a.x, a.y, a.slot->current_route_point, &a.slot->route, &test);
    carrier_object_slot* met = nullptr;
    get_nearest_moving_object(&test, deck, &met, a.slot, &c);
    const watch_node* w = a.slot->watch_list;
    // The way is clear when nothing is met on the stretch ahead and no watched aircraft in state
    // 35 is in conflict. The null tests come first because the list may be empty.
    const bool clear = !met && (!w || !w->slot || w->slot->state != 35 || !test_watch_object(&test, deck, a.slot, w->slot));
    reset_movement_path(&test);
    if (clear)
        c.state = c.return_state;
}

// True when any leg of the watched object's next 100 ft passes within the clearance of (x, y).
static bool passes_near(const carrier_object_slot* w, int32_t x, int32_t y, int32_t clearance)
{
    movement_path test{};
    generate_test_route(w->deck_x, w->deck_y, w->current_route_point, &w->route, &test);
    bool near = false;
    const vec3d r{x, y, 0};
    // A path of fewer than two points has no leg and so counts as not near.
    for (const path_point* p = test.first_point; p && p->next && !near; p = p->next) {
        const vec3d a{p->x, p->y, 0}, b{p->next->x, p->next->y, 0};
        const int32_t perpendicular = get_3d_perpendicular_distance_of_point_from_line(&a, &b, &r);
        // The ends of the leg are measured as well as the line, so a path that stops close by is
        // caught too.
        near = perpendicular <= clearance || deck_distance(p->x, p->y, x, y) <= clearance ||
               deck_distance(p->next->x, p->next->y, x, y) <= clearance;
    }
    reset_movement_path(&test);
    return near;
}

static void resume(carrier_object_slot& c, human_record* h)
{
    c.state = c.return_state;
    // Without this, director_approaches would take a plan to be in progress and not start a new
    // one.
    c.flags &= static_cast<uint8_t>(~slot_planning);
    h->action_state = 0;
    h->flags &= ~human_flag_arrived;
}

static void aside_waiting(carrier_deck_record* deck, int32_t n, human_record* h)
{
    carrier_object_slot& c = deck->crew[n];
    if (!c.watch_list || !c.watch_list->slot) {
        resume(c, h);
        return;
    }
    carrier_object_slot* w = c.watch_list->slot;
    // Keeps waiting while the watched object is in state 3 and its path comes closer than both
    // radii plus a margin given in feet. When it stops or its path leads clear, the wait ends.
    if (w->state == 3 &&
        passes_near(w, c.deck_x, c.deck_y, w->small_zone.radius + c.small_zone.radius + radius_increase * ft))
        return;
    remove_object_from_watch_list(&c.watch_list, w);
    // The list is read again after the removal. If another object is still watched, state 19 makes
    // the crew member step aside once more, with that object's path loaded into its route.
    if (c.watch_list && c.watch_list->slot) {
        carrier_object_slot* next = c.watch_list->slot;
        h->action_state = 0;
        c.state = 19;
        c.flags &= static_cast<uint8_t>(~slot_planning);
        reset_movement_path(&c.route);
        generate_test_route(next->deck_x, next->deck_y, next->current_route_point, &next->route, &c.route);
        return;
    }
    resume(c, h);
}

static void director_waits_for_give_way(carrier_deck_record* deck, int32_t n, human_record* h)
{
    carrier_object_slot& c = deck->crew[n];
    served a;
    if (!get_served(deck, c.partner, &a))
        return;
    carrier_object_slot& slot = *a.slot;
    // With nobody left to wait for, the aircraft aims at its destination again. Clearing the route
    // flag makes direct_the_aircraft plot a new way there.
    auto none_left = [&] {
        resume(c, h);
        slot.target_x = slot.destination_x;
        slot.target_y = slot.destination_y;
        slot.flags &= static_cast<uint8_t>(~slot_route_plotted);
    };
    if (!slot.watch_list || !slot.watch_list->slot) {
        none_left();
        return;
    }
    carrier_object_slot* w = slot.watch_list->slot;
    // The same test as in aside_waiting, but measured from the aircraft and its zone instead of
    // the director's.
    if (w->state == 3 && passes_near(w, a.x, a.y, w->small_zone.radius + slot.small_zone.radius + radius_increase * ft))
        return;
    remove_object_from_watch_list(&slot.watch_list, w);
    if (slot.watch_list && slot.watch_list->slot) {
        carrier_object_slot* next = slot.watch_list->slot;
        h->action_state = 0;
        // Another object is in the way: the director approaches the aircraft again, and state 35
        // marks the aircraft as giving way.
        c.state = 15;
        c.flags &= static_cast<uint8_t>(~slot_planning);
        slot.flags &= static_cast<uint8_t>(~slot_route_plotted);
        slot.state = 35;
        reset_movement_path(&slot.route);
        generate_test_route(next->deck_x, next->deck_y, next->current_route_point, &next->route, &slot.route);
        return;
    }
    none_left();
}

static void clear_landing_area(carrier_deck_record* deck, int32_t n, human_record* h)
{
    carrier_object_slot& c = deck->crew[n];
    if (h->action_state == 2) {
        const walk_result r = follow_walk(deck, n, h);
        if (r == walk_ended) {
            // The landing area is clear of this crew member, who then goes idle.
            h->action_state = 0;
            h->flags &= ~human_flag_arrived;
            c.state = 0;
        }
        return;
    }
    const saved_kinds kinds = switch_own_zones_off(c);
    rebuild_stationary_zones(deck, false);
    empty_definites();
    int32_t x = c.target_x, y = c.target_y;
    point_node found_point{};
    // Here the extra zone is the expanded landing zone, and neither a reference point nor a
    // partner zone is given.
    if (get_ideal_target_point_mk_ii(&deck->zones, get_expanded_landing_zone(), &x, &y, nullptr, nullptr, nullptr,
                                     &end_points, &found_point) != 2) {
        c.state = 0;
        restore_zones(c, kinds);
        return;
    }
    c.flags |= slot_route_plotted;
    if (carrier_drone_plot_route_mk_ii(&deck->zones, c.deck_x, c.deck_y, x, y, &c.route, INT32_MAX, &start_points,
                                       0) != 2) {
        c.state = 0;        // the zone kinds stay off: the crew step sets them again
        return;
    }
    c.current_route_point = second_point(c.route);
    if (c.current_route_point) {
        c.target_x = c.current_route_point->x;
        c.target_y = c.current_route_point->y;
    }
    h->action_state = 2;
    h->flags &= ~human_flag_arrived;
    c.flags &= static_cast<uint8_t>(~slot_planning);
    restore_zones(c, kinds);
}

// ---- The decision step ---------------------------------------------------------------------------------

static void role_step(carrier_deck_record* deck, int32_t n)
{
    // The stage is the standing order, so it overrides the crew state in each step in which it
    // applies. A launch by crew 1 shows the path: stage 3 sends crew 0 home and, if station 2 is
    // at 0, becomes 4; the walk to the take-off position ends in stage 5; state 25 gives the
    // launch signal; stage 1 leads home.
    carrier_object_slot& c = deck->crew[n];
    crew_station_record& s = deck->stations[n];
    if ((n & 3) == 0) {
        switch (s.stage) {
        case 2: c.state = 17; break;
        case 3: set_first_bloke_points(deck, n); c.state = 28; break;
        case 4: set_home_target(deck, n); c.state = 28; break;
        case 5:
            c.state = 31;
            // The stage moves on at once, so the pointing is ordered a single time and the next
            // step sends this member to its next post.
            s.stage = 3;
            deck->stations[n + 1].stage = 6;
            break;
        default: break;
        }
        return;
    }
    // These are separate tests and not a chain, because stage 3 may become 4 above the test for 4
    // and has to be acted on in the same step.
    if (s.stage == 1) {
        set_home_target(deck, n);
        c.state = 28;
    }
    if (s.stage == 2)
        get_directors_next_plane(deck, n);
    if (s.stage == 3) {
        c.state = 17;
        deck->stations[n - 1].stage = 4;
        // The signaller goes on only when the following station is at 0; otherwise stage 3 holds
        // and is tried again.
        if (deck->stations[n + 1].stage == 0)
            s.stage = 4;
    }
    if (s.stage == 4) {
        // Only a deck aircraft lights its afterburner here: the player's has no aircraft slot.
        if (c.partner >= 0 && c.partner < deck_aircraft_slots && c.partner != crew_player_partner &&
            deck->aircraft[c.partner].drone)
            deck->aircraft[c.partner].drone->flags |= drone_flag_afterburner;
        Set_takeoff_position(deck, n);
        c.state = 28;
        if (n == 13 && c.partner == crew_player_partner)
            play_radio_sample(0, 461, 0, 0, launch_voice);
    }
    if (s.stage == 5)
        c.state = 25;
    if (s.stage == 6)
        c.state = 16;
}

static void hazards(carrier_deck_record* deck, int32_t n)
{
    if (skarn_on_carrier) {
        const int32_t d = distance_from_player(deck, n);
        if (!deck->stations[n].struck) {
            // 25 ft for crew 12 and 13 and 45 ft for the rest; the test below uses 20 ft. A crew
            // member already struck skips both.
            if (d <= (n == 12 || n == 13 ? 6400 : 11520)) {
                work_out_that_avoidance_point(deck, n);
                club_me_with_that_wing(deck, n);
            }
            if (d <= 5120)
                suck_that_bugger_up(deck, n);
        }
        handle_the_killing_fields(deck, n);
    }
    // Cleared straight after use, so the crew are rearranged once per jump and not once for each
    // crew member.
    if (Jumped_To_Catapult) {
        set_up_blokes_after_jump_to_catapult(deck);
        Jumped_To_Catapult = 0;
    }
}

void process_human(carrier_deck_record* deck, int32_t n)
{
    if (n < 0 || n >= deck_crew_slots)
        return;
    carrier_object_slot& c = deck->crew[n];
    crew_station_record& s = deck->stations[n];
    human_record* h = get_human_record(c.drone);
    // A slot without a human record takes no part, which also spares the steps below from testing
    // for null.
    if (!h)
        return;
    // Pre-step: crew 13 has brought the player's aircraft to its catapult.
    if (my_little_hack && n == 13 && c.partner == crew_player_partner && c.state == 18 &&
        check_location_against_catapult(deck, 0, 0, crew_player_partner)) {
        // A one-time trigger. It sits before role_step so that stage 3 begins the launch in this
        // same step.
        my_little_hack = 0;
        s.stage = 3;
    }
    // Runs before the switch, so a state chosen from the stage takes effect at once.
    role_step(deck, n);
    // A landing replaces the stage of crew 8 and above, whatever they were doing, and the block
    // below overrides the state role_step has just chosen.
    if (deck->landing_in_progress == 1 && n > 7)
        s.stage = 20;
    if (s.stage == 20) {
        set_landing_positions(deck, n);
        c.state = 28;
    }
    // Placed after the orders and before the switch, so a change of state made for a hazard has
    // the last word in this step.
    hazards(deck, n);
    switch (c.state) {
    case 15:
        // Directors set out only once the game clock has reached bloke_counter; state 26 has no
        // such delay.
        if (game_clock_time >= bloke_counter)
            director_approaches(deck, n, h, 16);
        break;
    case 16: attention(deck, n, h); break;
    case 17: hand_signal(deck, n, h); break;
    case 18: direct_the_aircraft(deck, n, h); break;
    case 19: step_aside(deck, n, h); break;
    case 20: stopped(deck, n); break;
    case 25: launch_signal(deck, n, h); break;
    case 26: director_approaches(deck, n, h, 25); break;
    case 28: walk_to_station(deck, n, h); break;
    case 29: route_director_hands_on(deck, n); break;
    case 30: route_director_waits(deck, n, h); break;
    case 31: point_at_signaller(deck, n, h); break;
    case 32: back_to_idle(c, h); break;
    case 33: wait_for_the_way(deck, n, h); break;
    case 34: aside_waiting(deck, n, h); break;
    case 36: director_waits_for_give_way(deck, n, h); break;
    case 37: clear_landing_area(deck, n, h); break;
    default: break;
    }
}

} // namespace skarn
