// source/drone/deck_crew.cpp
#include "source/drone/deck_crew.h"

#include <cmath>

#include "library/2dvisual/poly2d.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/mobile.h"
#include "library/maths/matrix.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/crew_logic.h"
#include "source/drone/deck_collisions.h"
#include "source/drone/deck_planes.h"
#include "source/drone/deck_zones.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/human_actions.h"
#include "source/drone/hookup_crew.h"
#include "source/drone/humans.h"
#include "source/drone/steam.h"
#include "source/gameloop.h"
#include "source/models/engine_faults.h"

namespace skarn {

// Drives the sixteen deck-crew slots of the carrier. initialise_humans resets the shared globals
// and puts the crew on the deck, and it must run before update_humans, which on each carrier step
// takes every filled slot through a decision, a boundary-zone call and its action. The other
// functions steer that loop by writing slot state, target point and station stage, which the next
// pass reads. Queue functions pass aircraft from director to signaller and on to the catapults,
// while the hazard functions at the end move, fell or remove men near the player's jet.
int32_t last_plane, my_first_time = 1, handle_the_two_wingman_case;
int32_t global_at_position_one = 1, global_at_position_two;
int16_t user_can_now_jump_to_cat = 1;
int32_t bloke_counter, plot_status;
carrier_deck_record* global_carrier_data;
int32_t left_margin = 320, right_margin = 40, radius_increase = 20;

// Deck units per foot; crew positions and targets are held in deck units, while the station tables
// are written in feet.
constexpr int32_t ft = 256;
// Station stage that marks a man sent aside by work_out_that_avoidance_point.
constexpr int32_t stage_aside = 30;

// ---- Stations ----------------------------------------------------------------------------------

struct station_point {
    int32_t crew, x, y;     // feet
};

// Linear search by crew number. With no match the old target stays in place, so a caller can't
// tell from here whether the station was applied.
static void set_station(carrier_deck_record* deck, int32_t crew, const station_point* table, int count)
{
    for (int i = 0; i < count; ++i) {
        if (table[i].crew != crew)
            continue;
        // Feet become deck units: crew 0 at (25, 115) in the first table gets the target (6400,
        // 29440).
        deck->crew[crew].target_x = table[i].x * ft;
        deck->crew[crew].target_y = table[i].y * ft;
        return;
    }
}

void set_first_bloke_points(carrier_deck_record* deck, int32_t crew)
{
    // Holds the first member of each group of four, the directors.
    static const station_point t[] = {{0, 25, 115}, {4, 10, 100}, {8, -30, -190}, {12, -70, -245}};
    set_station(deck, crew, t, 4);
}

void Set_takeoff_position(carrier_deck_record* deck, int32_t crew)
{
    static const station_point t[] = {{1, 100, 220}, {5, 15, 215}, {9, -40, -60}, {13, -70, -78}};
    set_station(deck, crew, t, 4);
}

void set_landing_positions(carrier_deck_record* deck, int32_t crew)
{
    // Covers crew 8 to 15, the groups of catapults 2 and 3; crew 0 to 7 keep the target they had.
    static const station_point t[] = {{8, -62, -400}, {9, 50, -200},  {10, 50, -210}, {11, 60, -230},
                                      {12, 60, -240}, {13, 50, -100}, {14, 65, -235}, {15, -70, -400}};
    set_station(deck, crew, t, 8);
}

void set_non_dynamic_cat_crew_nose_wheel_way_point(carrier_deck_record* deck, int32_t crew)
{
    static const station_point t[] = {{2, 53, 208},    {3, 47, 203},    {6, -22, 188},   {7, -12, 185},
                                      {10, -67, -102}, {11, -67, -106}, {14, -99, -160}, {15, -99, -164}};
    set_station(deck, crew, t, 8);
}

void set_secondary_goto_points(carrier_deck_record* deck, int32_t crew)
{
    static const station_point t[] = {{2, 100, 208},  {3, 20, 220},   {6, -50, 200},   {7, 15, 205},
                                      {10, -45, -78}, {11, -40, -85}, {14, -64, -160}, {15, -35, -125}};
    set_station(deck, crew, t, 8);
}

void set_home_target(carrier_deck_record* deck, int32_t crew)
{
    if (crew < 0 || crew >= deck_crew_slots)
        return;
    deck->crew[crew].target_x = set_bloke_X_position(crew) * ft;
    deck->crew[crew].target_y = set_bloke_Y_position(crew) * ft;
}

// ---- Set-up and the crew step --------------------------------------------------------------------

void initialise_humans(carrier_deck_record* deck)
{
    last_plane = 0;
    my_first_time = 1;
    global_at_position_one = 1;
    global_at_position_two = 0;
    user_can_now_jump_to_cat = 1;
    bloke_counter = game_clock_time + 2000;
    plot_status = 0;
    global_carrier_data = deck;
    left_margin = 320;
    right_margin = 40;
    radius_increase = 20;
    drone_record* carrier = deck->carrier;
    for (int32_t i = 0; i < deck_crew_slots; ++i) {
        drone_record* d = deck->crew[i].drone;
        if (!d)
            continue;
        deck->stations[i].saved_flag = 0;
        deck->stations[i].last_word = 0;
        // The object is taken out of the world before its position changes and put back once x, y
        // and z are final, so that it is filed under the new place.
        remove_mobile_object(&d->object);
        if (carrier) {
            d->position.x = carrier->position.x;
            d->position.y = carrier->position.y;
            d->heading += carrier->heading;
        }
        d->position.z = deck_height;
        place_mobile_object(&d->object);
        d->pitch = d->roll = 0;
        // Built after heading, pitch and roll are settled, since the matrix is derived from all
        // three.
        get_transformation_matrix(d->heading, d->pitch, d->roll, d->position.matrix);
        if (human_record* h = get_human_record(d)) {
            h->action_state = h->move_state = 0;
            h->transition_time = 0;
            h->flags &= ~(human_team_index_mask | human_flag_stretcher_leader);
        }
    }
}

static bool is_hookup_crew(int32_t crew)
{
    // The low two bits are the place within a group of four: crew 6 gives 2 and is a hook-up man,
    // crew 5 gives 1 and is not.
    return (crew & 3) >= 2;
}

// States missing from this list skip the decision but still get the boundary-zone and action calls
// in update_humans.
static bool takes_decision(int32_t state)
{
    switch (state) {
    case 0: case 15: case 16: case 17: case 18: case 19: case 20: case 24: case 25: case 26: case 28:
    case 29: case 30: case 31: case 32: case 33: case 34: case 36: case 37:
        return true;
    default:
        return false;
    }
}

static bool walks_to_target(int32_t state)
{
    return state == 15 || state == 19 || state == 28 || state == 36 || state == 37;
}

// In states 18, 19, 28 and 37 a man moves only while his action is 2, the walk that walked_within
// sets. A missing human record therefore gives speed 0 in those states.
static int32_t crew_speed(carrier_deck_record* deck, int32_t crew, const human_record* h)
{
    switch (deck->crew[crew].state) {
    case 15: case 21: case 26:
        return 4320;
    case 18: case 19: case 28: case 37:
        return h && h->action_state == 2 ? set_the_bloke_speed(deck, crew) : 0;
    default:
        return 0;
    }
}

void update_humans(carrier_deck_record* deck, int32_t, int32_t)
{
    global_carrier_data = deck;
    for (int32_t n = 0; n < deck_crew_slots; ++n) {
        // A reference into the deck record, so changes the decision makes to the slot are seen by
        // the steps below.
        carrier_object_slot& c = deck->crew[n];
        if (!c.drone)
            continue;
        // 1. and 2.
        plot_status = 0;
        // The state is kept from before the decision because the target below depends on it,
        // whereas the speed uses the state after it. A man switched from 0 to 28 in this step is
        // passed the target (0, 0) now and his real target from the next step.
        const int32_t state_before = c.state;
        if (takes_decision(c.state)) {
            if (is_hookup_crew(n))
                process_non_dynamic_cat_crew(deck, n);
            else
                process_human(deck, n);
        }
        // Tested again because the decision works on the whole deck record and may have emptied
        // this slot.
        if (!c.drone)
            continue;
        // 3. and 4.
        const bool walking = walks_to_target(state_before);
        const int32_t x = walking ? c.target_x : 0, y = walking ? c.target_y : 0;
        const int32_t speed = crew_speed(deck, n, get_human_record(c.drone));
        // 5. and 6.
        process_bloke_boundary_zone(&c, plot_status);
        carrier_perform_action_states(c.drone, x, y, speed, deck->carrier, &c, &deck->stations[n]);
    }
}

// ---- Tests ---------------------------------------------------------------------------------------

bool signal_finished(human_record* h, int32_t action, int32_t move)
{
    if (h->action_state != action) {
        h->action_state = action;
        h->move_state = move;
        return false;
    }
    return h->move_state != move;
}

bool walked_within(carrier_deck_record* deck, int32_t crew, human_record* h, int32_t distance)
{
    const carrier_object_slot& c = deck->crew[crew];
    // A distance exactly equal to the limit counts as arrived. The target must be set before the
    // call.
    if (deck_distance(c.deck_x, c.deck_y, c.target_x, c.target_y) > distance) {
        h->action_state = 2;
        return false;
    }
    h->action_state = 0;
    return true;
}

int32_t distance_from_player(const carrier_deck_record* deck, int32_t crew)
{
    const carrier_object_slot& c = deck->crew[crew];
    return deck_distance(c.deck_x, c.deck_y, user_drone_carrier_data.deck_x, user_drone_carrier_data.deck_y);
}

binary_angle player_deck_heading(const carrier_deck_record* deck)
{
    // Unsigned subtraction wraps at a full turn: a heading of 10 degrees on a ship heading 350
    // gives 20.
    return cockpit_display_values.heading - (deck->carrier ? deck->carrier->heading : 0u);
}

int32_t set_the_bloke_speed(carrier_deck_record* deck, int32_t crew)
{
    // Whole feet, rounded down; values below 1 are raised to 1 further on so that the division
    // can't be by zero.
    int32_t f = distance_from_player(deck, crew) / ft;
    if (f > 55)
        return 8640;
    if (f < 1)
        f = 1;
    // The integer division comes first, so speed changes in steps: 55 ft gives 20 * 432 = 8640,
    // matching the far speed, 10 ft gives 47520 and 1 ft gives 475200.
    return 1100 / f * 432;
}

int32_t check_catapult_clear()
{
    // Reads the global carrier_contents rather than a deck passed in; state 25 of crew 13 is the
    // launch signal.
    return carrier_contents.crew[13].state == 25 ? 1 : 0;
}

int32_t blokes_in_motion(carrier_deck_record* deck)
{
    for (const carrier_object_slot& c : deck->crew)
        if (c.drone && c.state != 0 && c.state != 34)
            return 1;
    return 0;
}

int32_t check_the_angle(binary_angle a, binary_angle b, int32_t t)
{
    // t should stay below 180, so that the window from b - w to b + w spans less than a full turn.
    const binary_angle w = static_cast<binary_angle>(t) * angle_per_degree;
    const int32_t low = static_cast<int32_t>(b - w), high = static_cast<int32_t>(b + w);
    const int32_t v = static_cast<int32_t>(a);
    // The ends are compared as signed numbers, so a window across the half turn has low above
    // high. With b at 180 degrees and t at 10, low is 170 and high is -170; an angle of 175 or
    // -175 then passes by meeting either end.
    if (low <= high)
        return low <= v && v <= high ? 1 : 0;
    return v >= low || v <= high ? 1 : 0;
}

// ---- Hand-over and queues ------------------------------------------------------------------------

static carrier_object_slot* served_aircraft(carrier_deck_record* deck, int32_t partner)
{
    if (partner == crew_player_partner)
        return &user_drone_carrier_data;
    if (partner < 0 || partner >= deck_aircraft_slots)
        return nullptr;
    return &deck->aircraft[partner];
}

void get_directors_next_plane(carrier_deck_record* deck, int32_t crew)
{
    if (crew < 1 || crew >= deck_crew_slots)
        return;
    // The aircraft is the one served by the man one number lower. If crew 0 has partner 5, then
    // crew 1 takes aircraft 5 and that aircraft's partner becomes 1; crew 0's own partner field is
    // left alone.
    const int32_t k = deck->crew[crew - 1].partner;
    carrier_object_slot* a = k >= 0 ? served_aircraft(deck, k) : nullptr;
    if (!a)
        return;
    a->flags &= static_cast<uint8_t>(~2u);
    a->partner = crew;
    deck->crew[crew].partner = k;
    a->state = 3;
    deck->crew[crew].state = 18;
}

// Drops the head and marks the last place empty: 4, 7, 2 becomes 7, 2, -1. The head must be used
// before this call.
static void move_queue_up(catapult_record& c)
{
    c.queue[0] = c.queue[1];
    c.queue[1] = c.queue[2];
    c.queue[2] = -1;
}

static void queue_head_wants_catapult(carrier_deck_record* deck, int32_t catapult)
{
    const int32_t head = deck->catapults[catapult].queue[0];
    // An empty queue (-1), an index out of range or a slot without a drone is passed over quietly.
    if (head >= 0 && head < deck_aircraft_slots && deck->aircraft[head].drone)
        deck->aircraft[head].state = 22;
}

// A group's crew ready for the next aircraft: director and signaller stand by, the hook-up
// pair rests until called.
static void reset_group(carrier_deck_record* deck, int32_t base)
{
    deck->stations[base].stage = deck->stations[base + 1].stage = 1;
    for (int32_t k = base + 2; k <= base + 3; ++k) {
        deck->stations[k].stage = -1;
        deck->crew[k].state = 32;
    }
}

void set_the_next_plane_up(carrier_deck_record* deck, int32_t group)
{
    if (group == 1 || group == 5) {
        // Group 1 gives catapult 0 and group 5 gives catapult 1; 4 * c is then the first crew
        // number of that group.
        const int32_t c = group / 4;
        // Must come before move_queue_up, which overwrites the head read here.
        queue_head_wants_catapult(deck, c);
        reset_group(deck, 4 * c);
        move_queue_up(deck->catapults[c]);
        return;
    }
    if (group != 9 && group != 13)
        return;
    // Groups 9 and 13 both feed catapult 2. Group 13 calls the queue head at once; group 9 calls
    // it the first time, while last_plane is 0, and on later calls gives the turn to the player.
    if (group == 13) {
        queue_head_wants_catapult(deck, 2);
    } else if (last_plane == 0) {
        queue_head_wants_catapult(deck, 2);
        last_plane = 1;
    } else {
        for (int32_t k = 12; k <= 15; ++k)
            deck->stations[k].stage = 1;
        deck->crew[14].state = deck->crew[15].state = 32;
        // The player's slot gets the same state 22 that a queued aircraft gets when its turn
        // comes.
        user_drone_carrier_data.state = 22;
        user_can_now_jump_to_cat = 1;
    }
    // Reached on all three paths above, so crew 8 to 11 are reset and the queue moves up even when
    // the turn went to the player.
    reset_group(deck, 8);
    deck->catapults[2].occupied = 1;
    move_queue_up(deck->catapults[2]);
}

// Crew 0 faces 90 degrees to one side of the ship's heading and crew 4, 8 and 12 face 90 degrees
// to the other. Any other crew number gives 0, a world heading that ignores the ship.
binary_angle Get_first_director_heading(carrier_deck_record* deck, int32_t crew)
{
    const binary_angle h = deck->carrier ? deck->carrier->heading : 0u;
    binary_angle result;
    if (crew == 0)
        result = h + 1073741850u;
    else if (crew == 4 || crew == 8 || crew == 12)
        result = h - 1073741746u;
    else
        result = 0;
    // One turn of 360 x 11,930,465 exceeds 2^32 by 104.
    if (static_cast<int32_t>(result) >= 104)
        result -= 104;
    // The signed test limits the correction to results in the first half turn. With the ship at 0,
    // crew 0 gives 1073741850 - 104 = 1073741746, while crew 4 gives a negative signed value and
    // is left as it is.
    return result;
}

binary_angle set_signal_takeoff_heading(carrier_deck_record* deck)
{
    return (deck->carrier ? deck->carrier->heading : 0u) - 1073741746u;
}

int32_t assign_human_to_aircraft(carrier_deck_record* deck, int32_t aircraft)
{
    if (aircraft == player_dependency)
        return 12;
    if (aircraft < 0 || aircraft >= deck_aircraft_slots)
        return -1;
    const aircraft_deck_record& data = deck->aircraft_data[aircraft];
    // The parking space is tested first, so a parked aircraft goes to crew 13 even when it also
    // has a catapult.
    if (data.parking_space != -1)
        return 13;
    if (data.catapult >= 0 && data.catapult <= 3)
        return data.catapult * 4;
    return -1;
}

static bool is_deck_crew_shape(int32_t shape)
{
    return shape == 1307 || shape == 1658 || shape == 1661 || shape == 1673;
}

int32_t assign_director_to_route(carrier_deck_record* deck, int32_t aircraft, int32_t x, int32_t y)
{
    for (carrier_object_slot& c : deck->crew) {
        // Idle means state 0. Slots are tried in order, so the lowest-numbered idle man with a
        // deck-crew model is taken.
        if (!c.drone || !is_deck_crew_shape(get_drone_object_number(c.drone)) || c.state != 0)
            continue;
        c.state = 28;
        c.partner = aircraft;
        c.target_x = x;
        c.target_y = y;
        return 1;
    }
    return 0;
}

// Puts crew 8 to 15 straight onto their home points without walking. States and targets are not
// touched; crew 13 starts at stage 3 and the others at -1.
void set_up_blokes_after_jump_to_catapult(carrier_deck_record* deck)
{
    const binary_angle h = deck->carrier ? deck->carrier->heading : 0u;
    for (int32_t n = 8; n < deck_crew_slots; ++n) {
        carrier_object_slot& c = deck->crew[n];
        c.deck_x = set_bloke_X_position(n) * ft;
        c.deck_y = set_bloke_Y_position(n) * ft;
        if (c.drone)
            c.drone->heading = static_cast<binary_angle>(set_heading(n)) * angle_per_degree + h;
        deck->stations[n].stage = n == 13 ? 3 : -1;
    }
}

// Puts back what was saved in the station record. saved_flag is cleared but not tested, so the
// caller must know that a save was made. Partner and heading are not restored.
void reset_the_previous_state_of_affairs(carrier_deck_record* deck, int32_t crew)
{
    if (crew < 0 || crew >= deck_crew_slots)
        return;
    carrier_object_slot& c = deck->crew[crew];
    crew_station_record& s = deck->stations[crew];
    c.state = s.saved_state;
    s.stage = s.saved_stage;
    c.deck_x = s.saved_deck_x;
    c.deck_y = s.saved_deck_y;
    c.target_x = s.saved_target_x;
    c.target_y = s.saved_target_y;
    s.saved_flag = 0;
}

// ---- Hazards -------------------------------------------------------------------------------------

constexpr int32_t island_polygon = 10, aircraft_outline_polygon = 8, crew_outline_polygon = 9;

// Sends the man 20 ft (5120 units) sideways from the player's jet, to the side he is already on,
// then moves the target if it falls inside the island.
void work_out_that_avoidance_point(carrier_deck_record* deck, int32_t crew)
{
    carrier_object_slot& c = deck->crew[crew];
    deck->stations[crew].stage = stage_aside;
    c.state = 28;
    // Heading plus 90 degrees, in radians, so (s, co) is a unit vector across the aircraft. At
    // heading 0 it is about (1, 0).
    const float a = static_cast<float>(player_deck_heading(deck) / angle_per_degree + 90) / 57.3f;
    const float s = std::sin(a), co = std::cos(a);
    // Widened to 64 bits so that the difference of two distant positions can't overflow.
    const float dx = static_cast<float>(int64_t{c.deck_x} - user_drone_carrier_data.deck_x);
    const float dy = static_cast<float>(int64_t{c.deck_y} - user_drone_carrier_data.deck_y);
    // The sign of the dot product tells the side. At heading 0, a man 10 ft along positive x has
    // dx 2560, m is 1 and his target x grows by 5120.
    const float m = dx * s + dy * co < 0 ? -1.0f : 1.0f;
    c.target_x = static_cast<int32_t>(static_cast<float>(c.deck_x) + 5120.0f * m * s);
    c.target_y = static_cast<int32_t>(static_cast<float>(c.deck_y) + 5120.0f * m * co);
    if (!point_inside_polygon(get_deck_outline_polygon(deck, island_polygon), c.target_x, c.target_y))
        return;
    // In feet, a man whose x is outside 77.5 to 104.5 has his target x set to 77.5. Between those
    // limits x is kept and the target y moves to -123 or 208.
    if (c.deck_x < 19840 || c.deck_x > 26752)
        c.target_x = 19840;
    else
        c.target_y = c.target_y > -42368 ? -31488 : 53248;
}

void club_me_with_that_wing(carrier_deck_record* deck, int32_t crew)
{
    const int32_t d = distance_from_player(deck, crew);
    // The player's own heading, not the one on the deck.
    const binary_angle h = cockpit_display_values.heading;
    // The tested point lies at the man's distance from the player, in the direction opposite to
    // the player's heading.
    const int32_t x = -q31_mul(d, table_sine(h)), y = -q31_mul(d, table_cosine(h));
    if (point_inside_polygon(get_deck_outline_polygon(deck, aircraft_outline_polygon), x, y) ||
        point_inside_polygon(get_deck_outline_polygon(deck, crew_outline_polygon), x, y))
        deck->stations[crew].struck = 1;
}

static bool on_deck_surface(const carrier_deck_record* deck, int32_t x, int32_t y)
{
    // Outline polygons 1 to 7 together form the surface, and being inside one is enough. Polygons
    // 8 to 10 serve the wing and island tests.
    for (int32_t p = 1; p <= 7; ++p)
        if (point_inside_polygon(get_deck_outline_polygon(deck, p), x, y))
            return true;
    return false;
}

void handle_the_killing_fields(carrier_deck_record* deck, int32_t crew)
{
    carrier_object_slot& c = deck->crew[crew];
    crew_station_record& s = deck->stations[crew];
    // A man already hidden is finished with, so he raises no further accident.
    if (!c.drone || !(c.drone->object.flags & instance_drawable))
        return;
    // 1. Struck.
    if (s.struck) {
        // The angle grows with elapsed and accelerated time and stops at 90 degrees, flat on the
        // deck.
        s.fall_angle += static_cast<float>(frame_time * 170.0 * accelerated_time);
        if (s.fall_angle > 90.0f)
            s.fall_angle = 90.0f;
        carrier_accident = 1;
        c.state = 32;
    }
    // 2. Off the deck: he falls for a while, then is gone.
    if (on_deck_surface(deck, c.deck_x, c.deck_y))
        return;
    c.state = 32;
    carrier_accident = 1;
    if (c.deck_z <= deck_height)
        c.deck_z += static_cast<int32_t>(frame_time * 5120.0) * accelerated_time;
    else
        c.drone->object.flags &= ~instance_drawable;
}

// Checks direction but not distance, so the caller must already have found the man close enough to
// the intakes.
void suck_that_bugger_up(carrier_deck_record* deck, int32_t crew)
{
    carrier_object_slot& c = deck->crew[crew];
    const binary_angle b = deck_bearing(user_drone_carrier_data.deck_x, user_drone_carrier_data.deck_y, c.deck_x,
                                        c.deck_y);
    // Read as signed, so left is negative and right positive. 715827883 is a sixth of a turn: r at
    // 45 degrees is right, -45 is left, exactly 0 counts as left and 70 is ignored.
    const int32_t r = static_cast<int32_t>(b + 0x40000000u - player_deck_heading(deck));
    const bool left = r >= -715827883 && r <= 0;
    const bool right = r > 0 && r <= 715827883;
    if (!left && !right)
        return;
    carrier_accident = 1;
    // The view moves to another drone before this one is hidden, so the camera doesn't stay on an
    // invisible man.
    if (camera_drone == c.drone)
        set_next_drone_view(0);
    if (c.drone)
        c.drone->object.flags &= ~instance_drawable;
    c.state = 32;
    // Parks him 5000 ft away along the deck's y axis, with a very large z. Since he is no longer
    // drawable, handle_the_killing_fields returns early for him.
    c.deck_x = 0;
    c.deck_y = -1280000;
    c.deck_z = 230400000;
    if (left)
        generate_ingestion1_fault();
    else
        generate_ingestion2_fault();
}

} // namespace skarn
