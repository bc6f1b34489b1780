// source/drone/deck_planes.cpp
#include "source/drone/deck_planes.h"

#include "library/3dvisual/mobile.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/drone/air_drone.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/catapults.h"
#include "source/drone/deck_crew.h"
#include "source/drone/deck_route.h"
#include "source/drone/dheader.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/dying.h"
#include "source/drone/humans.h"
#include "source/drone/parking.h"
#include "source/drone/steam.h"
#include "source/gameloop.h"

namespace skarn {

// Runs the aircraft on the carrier's deck, from the lift through taxi to launch, and from the
// landing roll to being stowed. update_dynamic_planes visits the filled slots: it handles the
// lift, acts on the slot's state, then works out the world position from the deck position.
// process_dynamic_plane makes the decisions, setting state, speed and target, while
// move_carrier_based_ground_drone is called for the movement. Headings are relative to the carrier
// until leave_the_deck adds the carrier's own and empties the slot. The catapult records,
// taxi_count and the partner links tie the aircraft to the lifts, to one another and to the crew.
int32_t first_time;

static const char planes_path[] = "\\source\\drone\\deck_planes";

// A binary angle divides the circle into 2^32 parts, so 0x80000000 is half a turn and 0xC0000000
// three quarters; sums wrap round without further care.
constexpr binary_angle heading_270 = 0xC0000000u;
constexpr binary_angle astern = 0x80000000u;
constexpr int32_t rise_height = 25600;              // 100 ft
constexpr int32_t rollout_fast_drop = 51840;        // 120 kt a second above 20 kt
constexpr int32_t rollout_slow_drop = 8640;         // 20 kt a second below it
constexpr int32_t rollout_slow_speed = 8640;
constexpr int32_t rollout_pitch_drop = 119304650;   // 10 degrees a second
constexpr int32_t lift_down_height = -8959;         // below this a lift is fully down
// Separate bits of a slot's flags, so they are cleared with a mask that spares the other bits.
constexpr uint8_t slot_planning = 1, slot_route_plotted = 2;

int32_t deck_distance(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    const int64_t dx = int64_t{x1} - x0, dy = int64_t{y1} - y0;
    const uint64_t sq = static_cast<uint64_t>(dx * dx + dy * dy);
    return static_cast<int32_t>(isqrt64(static_cast<uint32_t>(sq), static_cast<uint32_t>(sq >> 32)));
}

uint32_t deck_bearing(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    // The differences are taken unsigned so that they wrap rather than overflow. x is passed
    // before y, which makes this a bearing from the +y axis and not a mathematical angle from +x.
    return iarctan360f(static_cast<int32_t>(static_cast<uint32_t>(x1) - static_cast<uint32_t>(x0)),
                       static_cast<int32_t>(static_cast<uint32_t>(y1) - static_cast<uint32_t>(y0)));
}

static const human_record* director_record(const carrier_deck_record* deck, int32_t crew)
{
    // An index out of range gives null. The callers turn that into action -1, which matches none
    // of the actions they act on.
    if (crew < 0 || crew >= deck_crew_slots)
        return nullptr;
    return get_human_record(deck->crew[crew].drone);
}

static bool has_target(const carrier_object_slot& a)
{
    // Three zeros mean that no target is set. rise relies on this to tell its first call from its
    // second, and leave_the_deck puts the zeros back for the slot's next aircraft.
    return a.target_x != 0 || a.target_y != 0 || a.target_z != 0;
}

void deck_world_position(const drone_record* carrier, const carrier_object_slot* slot, const drone_record* drone,
                         int32_t out[3])
{
    // The deck position is turned by way of distance and bearing. An object at deck (0, 1000) on a
    // carrier heading 0x40000000, a quarter turn, has distance 1000 and bearing 0, and comes out
    // about 1000 units along world +x from the carrier.
    const int32_t r = deck_distance(0, 0, slot->deck_x, slot->deck_y);
    const binary_angle a = iarctan360f(slot->deck_x, slot->deck_y) + carrier->heading;
    out[0] = static_cast<int32_t>(static_cast<uint32_t>(carrier->position.x) +
                                  static_cast<uint32_t>(q31_mul(r, table_sine(a))));
    out[1] = static_cast<int32_t>(static_cast<uint32_t>(carrier->position.y) +
                                  static_cast<uint32_t>(q31_mul(r, table_cosine(a))));
    out[2] = slot->deck_z + deck_height - get_drone_vertical_offset(get_drone_object_number(drone));
}

void place_deck_object_in_world(const drone_record* carrier, const carrier_object_slot* slot, drone_record* drone)
{
    int32_t p[3];
    deck_world_position(carrier, slot, drone, p);
    const int32_t x = p[0], y = p[1], z = p[2];
    // A sector is 2^22 = 4194304 units wide, so a move from x = 4194303 to 4194304 changes it. The
    // shift has to be compared before the old position is overwritten.
    const bool moved_sector = (x >> 22) != (drone->position.x >> 22) || (y >> 22) != (drone->position.y >> 22);
    // The object is taken out while the drone still has its old position and put back once it has
    // the new one.
    if (moved_sector)
        remove_mobile_object(&drone->object);
    drone->position.x = x;
    drone->position.y = y;
    drone->position.z = z;
    if (moved_sector)
        place_mobile_object(&drone->object);
}

void initialise_dynamic_planes(carrier_deck_record* deck)
{
    first_time = 1;
    for (int32_t i = 0; i < deck_aircraft_slots; ++i) {
        carrier_object_slot& a = deck->aircraft[i];
        if (!a.drone)
            continue;
        deck->aircraft_data[i].catapult = get_free_catapult(deck, 0, i);
        a.drone->object.flags |= instance_deck_attached;
        a.drone->wing_position = 1;
        update_wingman_wings(a.drone, 1);
        // An aircraft that starts in state 3 hasn't been through want_a_director, which would have
        // given it a target. At 256 units a foot this one lies 100 ft to starboard and 200 ft
        // forward.
        if (a.state == 3) {
            a.target_x = a.destination_x = 25600;
            a.target_y = a.destination_y = 51200;
        }
    }
}

// The aircraft leaves the deck: a launch frees its catapult and the taxi place; a rise does not.
static void leave_the_deck(carrier_deck_record* deck, int32_t slot, bool launch)
{
    carrier_object_slot& a = deck->aircraft[slot];
    aircraft_deck_record& data = deck->aircraft_data[slot];
    drone_record* d = a.drone;
    // Done while data.catapult still holds the index, which is reset further down.
    if (launch && data.catapult >= 0 && data.catapult < 4) {
        deck->catapults[data.catapult].deflector_up = 0;
        deck->catapults[data.catapult].occupied = 0;
    }
    d->flight_mode = launch ? 2 : 0;
    d->flags &= ~drone_flag_parked_on_deck;
    // The heading was relative to the deck; from here on the drone flies by a world heading.
    if (deck->carrier)
        d->heading += deck->carrier->heading;
    inc_planes_waypoint(d);
    if (launch)
        d->object.flags &= ~instance_deck_attached;
    // The table entries are cleared before the zones are destroyed and before zone_slot, their
    // index, is lost.
    if (a.zone_slot >= 0 && a.zone_slot < zone_table_size) {
        deck->zones.small_zone_table[a.zone_slot] = nullptr;
        deck->zones.zone_table[a.zone_slot] = nullptr;
    }
    // Emptying the slot also tells update_dynamic_planes, which still holds the drone pointer, not
    // to place the drone on the deck again in this step.
    a.drone = nullptr;
    a.partner = -1;
    destroy_object_watch_list(&a.watch_list);
    a.target_x = a.target_y = a.target_z = 0;
    a.destination_x = a.destination_y = a.destination_z = 0;
    a.deck_x = a.deck_y = a.deck_z = 0;
    reset_movement_path(&a.route);          // the points are the slot's: the next aircraft plots its own
    reset_movement_path(&a.spare_route);
    a.current_route_point = nullptr;
    a.state = a.return_state = 0;
    a.flags &= static_cast<uint8_t>(~(slot_planning | slot_route_plotted));
    destroy_zone(&a.small_zone);
    destroy_zone(&a.route_zone);
    destroy_zone(&a.large_zone);
    a.zone_slot = -1;
    data.parking_space = -1;
    data.catapult = -1;
    // Gives back the place that state 22 took when it let the aircraft taxi.
    if (launch)
        --deck->taxi_count;
}

// Heads the aircraft at its target at the speed, on the deck, with the remaining distance.
static void head_for_target(carrier_object_slot& a, int32_t speed, int32_t flight_mode)
{
    drone_record* d = a.drone;
    d->heading = deck_bearing(a.deck_x, a.deck_y, a.target_x, a.target_y);
    d->speed = speed;
    set_velocity_along(d->velocity, speed, d->heading, 0);
    d->velocity[2] = 0;
    d->flight_mode = flight_mode;
    // update_dynamic_planes compares this distance with the length of a step: while the step is
    // shorter the aircraft moves, otherwise process_dynamic_plane is called again.
    d->distance_to_waypoint = deck_distance(a.deck_x, a.deck_y, a.target_x, a.target_y);
}

static void launch_run(carrier_deck_record* deck, int32_t slot)
{
    carrier_object_slot& a = deck->aircraft[slot];
    aircraft_deck_record& data = deck->aircraft_data[slot];
    const int32_t c = data.catapult;
    if (c < 0 || c > 3) {
        leave_the_deck(deck, slot, true);       // no catapult: no track to run along
        return;
    }
    // A target that check_location_against_catapult accepts means the run is about to start, so
    // the catapult is released and the run set up below. A target it rejects means the run is
    // over, and the aircraft leaves the deck.
    if (has_target(a)) {
        if (!check_location_against_catapult(deck, a.target_x, a.target_y, slot)) {
            leave_the_deck(deck, slot, true);
            return;
        }
        data.launch_ready = 0;
        deck->catapults[c].occupied = 0;
    }
    start_catapult_steam(c, slot);
    a.target_x = launch_end_points[c][0];
    a.target_y = launch_end_points[c][1];
    a.target_z = 0;
    head_for_target(a, deck_launch_speed, 2);
}

static void rise(carrier_deck_record* deck, int32_t slot)
{
    carrier_object_slot& a = deck->aircraft[slot];
    // The first call finds no target and sets up a climb straight above the present spot. The next
    // call comes when the distance is used up, finds the target set and takes the aircraft off the
    // deck.
    if (has_target(a)) {
        leave_the_deck(deck, slot, false);
        return;
    }
    drone_record* d = a.drone;
    a.target_x = a.deck_x;
    a.target_y = a.deck_y;
    a.target_z = a.deck_z + rise_height;
    d->speed = deck_rise_speed;
    d->velocity[0] = d->velocity[1] = 0;
    d->velocity[2] = deck_rise_speed;
    d->distance_to_waypoint = rise_height;
    d->flight_mode = 2;
}

static void want_a_director(carrier_deck_record* deck, int32_t slot)
{
    carrier_object_slot& a = deck->aircraft[slot];
    const int32_t director = assign_human_to_aircraft(deck, slot);
    if (director < 0 || director >= deck_crew_slots) {
        // With no director free the aircraft goes back to the state that asked, 22 or 27, and asks
        // again from there.
        a.state = a.return_state;
        return;
    }
    a.flags &= static_cast<uint8_t>(~slot_route_plotted);
    // The link is made on both sides: the aircraft holds the crew index and the crew member the
    // aircraft slot. Code that starts from either one looks up the other this way, so the two must
    // change together.
    a.partner = director;
    deck->crew[director].partner = slot;
    a.state = 3;
    deck->crew[director].state = 15;
    if (a.return_state == 22) {
        const int32_t c = deck->aircraft_data[slot].catapult;
        if (c >= 0 && c < 4) {
            a.target_x = a.destination_x = deck->catapults[c].hold_x;
            a.target_y = a.destination_y = deck->catapults[c].hold_y;
        }
    } else if (a.return_state == 27) {
        a.target_x = a.destination_x = ai_parking_point_x;
        a.target_y = a.destination_y = ai_parking_point_y;
    } else {
        // For other return states the target and the director's station flags stay as they are.
        return;
    }
    deck->stations[director].flags &= static_cast<uint8_t>(~1u);
}

static int32_t drop_towards_zero(int32_t value, int32_t step)
{
    // A value at or below the step becomes exactly 0, so the tests for 0 in roll_out are sure to
    // be met. A negative value also goes to 0 at once.
    return value > step ? value - step : 0;
}

static void roll_out(drone_record* d, carrier_object_slot& a)
{
    // Above 20 kt the braking is six times as hard. At 51840 a tenth of a second takes off 5184
    // and leaves 46656; from 8640 down, a full stop takes one second.
    const int32_t drop = d->speed > rollout_slow_speed ? rollout_fast_drop : rollout_slow_drop;
    d->speed = drop_towards_zero(d->speed, q31_mul(drop, delta_time));
    // Read as signed, a pitch in the upper half of the circle is negative and is levelled in one
    // step, while a positive one comes down gradually.
    const int32_t pitch = static_cast<int32_t>(d->pitch);
    d->pitch = static_cast<binary_angle>(drop_towards_zero(pitch, q31_mul(rollout_pitch_drop, delta_time)));
    set_velocity_along(d->velocity, d->speed, d->heading, 0);
    d->velocity[2] = 0;
    if (d->speed == 0 && d->pitch == 0)
        a.state = 27;
}

void process_dynamic_plane(carrier_deck_record* deck, int32_t slot)
{
    carrier_object_slot& a = deck->aircraft[slot];
    drone_record* d = a.drone;
    if (!d)
        return;
    switch (a.state) {
    case 3:
    case 35: {
        const human_record* h = director_record(deck, a.partner);
        const int32_t action = h ? h->action_state : -1;
        // Entry 0 just keeps the read within the table when the partner is out of range. The
        // action is -1 in that case and the function returns before the step is used.
        const binary_angle step = deck->stations[a.partner >= 0 && a.partner < deck_crew_slots ? a.partner : 0].turn_step;
        if (action == 13)
            d->heading -= step;
        else if (action == 14)
            d->heading += step;
        else if (action != 15) {
            debug_log_fatal_long("%s", planes_path, __LINE__, "Unknown action state for human directing plane.");
            return;
        }
        d->speed = deck_taxi_speed;
        set_velocity_along(d->velocity, d->speed, d->heading, 0);
        d->velocity[2] = 0;
        break;
    }
    case 4:
        launch_run(deck, slot);
        break;
    case 5:
        rise(deck, slot);
        break;
    case 22:
        // Fewer than two aircraft may be taxiing for another to start. return_state records why a
        // director is wanted, which later selects the target in want_a_director.
        if (deck->taxi_count < 2 && deck->aircraft_data[slot].catapult != -1) {
            a.return_state = 22;
            a.state = 23;
            ++deck->taxi_count;
        }
        break;
    case 23:
        want_a_director(deck, slot);
        break;
    case 27: {
        const int32_t space = get_free_parking_space(deck);
        // A space outside 0 to 9 means none is free; the state stays 27 and the search is repeated
        // on the next call.
        if (space >= 0 && space < 10) {
            deck->aircraft_data[slot].parking_space = space;
            a.return_state = 27;
            a.state = 23;
        }
        break;
    }
    case 38:
        roll_out(d, a);
        break;
    default:
        break;
    }
}

void handle_plane_on_lift(carrier_deck_record* deck, int32_t slot)
{
    carrier_object_slot& a = deck->aircraft[slot];
    const int32_t c = deck->aircraft_data[slot].catapult;
    // Of the catapult indexes, 0 and 1 also number the lifts; an aircraft with another index isn't
    // carried.
    if (c < 0 || c > 1)
        return;
    a.deck_z = deck->catapults[c].lift_height;
    // An aircraft with return_state 27 is on its way to be stowed, which happens once lift 1 is
    // below -8959: at -8959 it still waits, at -8960 it goes.
    if (a.return_state != 27 || deck->catapults[1].lift_height >= lift_down_height)
        return;
    // The view moves on before the aircraft is hidden and sent far off the deck.
    if (camera_drone == a.drone)
        set_next_drone_view(0);
    a.state = 0;
    a.drone->object.flags &= ~instance_drawable;
    a.deck_y = -1280000;
    a.deck_z = 230400000;
    a.drone->heading = 0;
    deck->catapults[1].lift_up = 1;
    // Stowed for good: off the lift, so that it neither follows the lift up again nor sends it
    // back up each time it comes down for an aircraft from the hangar.
    deck->aircraft_data[slot].on_lift = 0;
    deck->aircraft_data[slot].catapult = -1;
    a.return_state = 0;
}

// Boards a stowed aircraft onto its lift when the lift is down.
static void board_the_lift(carrier_deck_record* deck, int32_t slot)
{
    carrier_object_slot& a = deck->aircraft[slot];
    aircraft_deck_record& data = deck->aircraft_data[slot];
    const int32_t c = data.catapult;
    if (c < 0 || c > 1)
        return;
    catapult_record& lift = deck->catapults[c];
    // The lift must be both down and not already ordered up, or the aircraft would appear on a
    // moving platform.
    if (lift.lift_up != 0 || lift.lift_height >= lift_down_height)
        return;
    a.deck_x = lift_positions[c][0];
    a.deck_y = lift_positions[c][1];
    a.deck_z = lift.lift_height;
    a.drone->heading = heading_270;
    lift.queue[0] = slot;
    // Together with the drawable flag below, this makes the next step take the branch of
    // handle_plane_on_lift instead of boarding again.
    data.on_lift = 1;
    lift.lift_up = 1;
    a.drone->object.flags |= instance_drawable;
}

void update_dynamic_plane_on_tow(carrier_deck_record* deck, int32_t tractor, int32_t slot)
{
    if (tractor < 0 || tractor >= deck_tractor_slots || !deck->tractors[tractor].drone)
        return;
    const carrier_object_slot& t = deck->tractors[tractor];
    carrier_object_slot& a = deck->aircraft[slot];
    const tow_bar_record& bar = deck->tow_bars[tractor];
    // The bar trails behind the tractor at its swing angle; the aircraft faces along it.
    const binary_angle bar_direction = t.drone->heading + astern + bar.angle[0];
    // With the tractor at (0, 0), heading 0 and swing 0, the bar points to half a turn, the hitch
    // is at (0, -3328) and the point ahead at (1792, -6656). The aircraft then heads 0 and sits
    // 2560 behind that point, at about (1792, -9216).
    const int32_t hitch_x = t.deck_x + q31_mul(3328, table_sine(bar_direction));
    const int32_t hitch_y = t.deck_y + q31_mul(3328, table_cosine(bar_direction));
    const int32_t ahead_x = hitch_x + q31_mul(3328, table_sine(bar_direction)) + q31_mul(1792, table_cosine(t.drone->heading));
    const int32_t ahead_y = hitch_y + q31_mul(3328, table_cosine(bar_direction)) - q31_mul(1792, table_sine(t.drone->heading));
    a.drone->heading = bar_direction + astern;
    a.deck_x = ahead_x - q31_mul(2560, table_sine(a.drone->heading));
    a.deck_y = ahead_y - q31_mul(2560, table_cosine(a.drone->heading));
}

void update_dynamic_planes(carrier_deck_record* deck, int32_t, int32_t)
{
    drone_record* carrier = deck->carrier;
    for (int32_t i = 0; i < deck_aircraft_slots; ++i) {
        carrier_object_slot& a = deck->aircraft[i];
        drone_record* d = a.drone;
        if (!d)
            continue;
        // 1.
        update_wingman_wings(d, 0);
        // The step is taken from the speed at the start of the pass; what the state handling does
        // to the speed counts from the next one.
        const int32_t step = q31_mul(d->speed, delta_time);
        // 2. The lifts.
        if (deck->aircraft_data[i].on_lift)
            handle_plane_on_lift(deck, i);
        else if (!(d->object.flags & instance_drawable))
            board_the_lift(deck, i);
        // 3. By state.
        bool towed = false;
        switch (a.state) {
        case 0:
            break;
        case 2:
            if (a.partner >= 0 && a.partner < deck_tractor_slots && deck->tractors[a.partner].drone) {
                // A towed aircraft follows the tractor and is placed in the world right here, so
                // the general placement below is skipped for it.
                towed = true;
                update_dynamic_plane_on_tow(deck, a.partner, i);
                a.deck_z = 0;
                if (carrier)
                    place_deck_object_in_world(carrier, &a, d);
            }
            break;
        case 3:
        case 35: {
            d->wing_position = 0;
            const human_record* h = director_record(deck, a.partner);
            const int32_t action = h ? h->action_state : -1;
            // These are the actions that process_dynamic_plane accepts for a led aircraft; others
            // would raise its fatal message. The route is checked for conflicts before the
            // aircraft turns and moves.
            if (action >= 13 && action <= 15) {
                route_changed_mk_ii(deck, &a);
                process_dynamic_plane(deck, i);
                // Action 17 implies that h isn't null. The launch is set up in the same step, with
                // no pass spent idle in state 4.
                move_carrier_based_ground_drone(&a);
            } else if (action == 17 && h->move_state == 0) {
                a.state = 4;
                process_dynamic_plane(deck, i);
            }
            break;
        }
        case 38:
            process_dynamic_plane(deck, i);
            // Checked after roll_out, which may just have brought the aircraft to rest.
            if (d->speed != 0)
                move_carrier_based_ground_drone(&a);
            break;
        case 22:
        case 23:
        case 27:
            process_dynamic_plane(deck, i);
            break;
        default:
            // States 4 and 5 come through here: the aircraft moves while the step is shorter than
            // the distance left, and is handed on for a decision when it would reach or pass its
            // target.
            if (step < d->distance_to_waypoint)
                move_carrier_based_ground_drone(&a);
            else
                process_dynamic_plane(deck, i);
            break;
        }
        // 4. Deck to world.
        if (carrier && (d->flags & drone_flag_parked_on_deck) && !towed && a.drone == d) {
            place_deck_object_in_world(carrier, &a, d);
            get_transformation_matrix(d->heading + carrier->heading, d->pitch, d->roll, d->position.matrix);
        }
        // 5.
        process_dynamic_plane_boundary_zone(deck, &a);
        // Uses d, since a.drone may be null by now.
        update_afterburner(d);
    }
}

int32_t planes_in_motion(carrier_deck_record* deck)
{
    // States of waiting, such as 22 and 27, count as motion too; only 0 is at rest.
    for (const carrier_object_slot& a : deck->aircraft)
        if (a.state != 0)
            return 1;
    return 0;
}

} // namespace skarn
