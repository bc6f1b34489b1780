// source/drone/human_moves.cpp
#include "source/drone/human_moves.h"

#include <cmath>

#include "library/3dvisual/mobile.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"
#include "library/system/timer.h"
#include "source/calllog.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/formation.h"
#include "source/drone/human_actions.h"
#include "source/drone/humans.h"
#include "source/drone/movement_files.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/missions/missions.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Steps soldiers and deck crew through their movement and animation. A dispatcher picks the work
// by move_state: play a sequence to its end, aim, or walk, and most finished actions fall back to
// the standing state. Walking first moves the figure toward its point, then sets the speed from
// the distance just measured, then picks the gait from that speed; arrival is handled by
// destination_kind. Infantry move in world coordinates, while deck crew move in deck coordinates
// kept in their slot and are put into the world after each state step. Movement code raises
// articulate flags, and the drawing hook at the end poses the body and clears them.
static constexpr int32_t knot = 432;                    // 1/256 ft per second
static constexpr int32_t crew_deck_height = 16640;      // 65 ft
static constexpr binary_angle degrees_45 = 0x20000000u;
static constexpr binary_angle degrees_90 = 0x40000000u;

// Reading an angle difference as signed gives the shorter way round: 0xC0000000 becomes a quarter
// turn to the left instead of three quarters to the right.
static int32_t signed_angle(binary_angle a)
{
    return static_cast<int32_t>(a);
}

// Widened to 64 bits because the size of a half turn, 0x80000000, does not fit a signed 32-bit
// value.
static int64_t angle_size(binary_angle a)
{
    const int64_t s = signed_angle(a);
    return s < 0 ? -s : s;
}

// ---- Sequences by shape group ------------------------------------------------------------

// 0 unarmed soldiers and deck crew, 1 soldiers with a hidden flash, 2 riflemen, 3 the
// stretcher-bearer figure; -1 any other shape.
static int32_t shape_group(int32_t shape)
{
    switch (shape) {
    case 640: case 743: case 984: case 1307: case 1658: case 1661: case 1673:
        return 0;
    case 916: case 919: case 987:
        return 1;
    case 917: case 918: case 920: case 921: case 989:
        return 2;
    case 988:
        return 3;
    default:
        return -1;
    }
}

static bool is_deck_crew_shape(int32_t shape)
{
    return shape == 1307 || shape == 1658 || shape == 1661 || shape == 1673;
}

// The table is indexed by shape group. An unlisted shape, or a deck crew shape where the sequence
// exists for infantry alone, is logged as fatal and gets sequence 0.
static int32_t select(drone_record* human, const int32_t (&by_group)[4], bool infantry_only)
{
    const int32_t group = shape_group(human->object.shape);
    if (group < 0 || (infantry_only && is_deck_crew_shape(human->object.shape))) {
        debug_log_fatal_short("Unknown");
        return 0;
    }
    return by_group[group];
}

int32_t h_def(drone_record* human) { return select(human, {0, 0, 11, 17}, false); }

// The stretcher leader has a walk of his own, so his flag is tested before the shape decides.
int32_t walk(drone_record* human)
{
    const human_record* h = get_human_record(human);
    if (h && (h->flags & human_flag_stretcher_leader))
        return 52;
    return select(human, {1, 6, 12, 18}, false);
}

int32_t walk_jog(drone_record* human) { return select(human, {2, 7, 13, 19}, false); }
int32_t jog(drone_record* human) { return select(human, {3, 8, 14, 20}, false); }
int32_t jog_run(drone_record* human) { return select(human, {4, 9, 15, 21}, false); }
int32_t run(drone_record* human) { return select(human, {5, 10, 16, 22}, false); }
int32_t ishoot(drone_record* human) { return select(human, {37, 37, 40, 43}, true); }
int32_t shoot_up(drone_record* human) { return select(human, {38, 38, 41, 44}, true); }
int32_t oshoot(drone_record* human) { return select(human, {39, 39, 42, 45}, true); }
int32_t ikneel(drone_record* human) { return select(human, {31, 31, 34, 43}, true); }
int32_t kneel_up(drone_record* human) { return select(human, {32, 32, 35, 44}, true); }
int32_t okneel(drone_record* human) { return select(human, {33, 33, 36, 45}, true); }
int32_t wave(drone_record* human) { return select(human, {53, 53, 54, 55}, true); }
int32_t idive(drone_record* human) { return select(human, {46, 46, 46, 46}, true); }
int32_t odive(drone_record* human) { return select(human, {47, 47, 47, 47}, true); }
int32_t get_in(drone_record* human) { return select(human, {48, 48, 48, 48}, true); }
int32_t get_out(drone_record* human) { return select(human, {49, 49, 49, 49}, true); }

// Each call for infantry hands out the next of six fidgets and stores the advanced counter in the
// flag bits, so calling it merely to look would skip one. The sequences interleave by group in
// steps of three: a rifleman starts at 57 and gets 57, 60, 63 up to 72, then 57 again.
int32_t next_fidget(drone_record* human)
{
    if (is_deck_crew_shape(human->object.shape))
        return 74;
    const int32_t base = select(human, {56, 56, 57, 58}, true);
    human_record* h = get_human_record(human);
    if (!h)
        return base;
    // The remainder keeps a stored variant above 5 from reaching past the last fidget.
    const int32_t v = static_cast<int32_t>((h->flags & human_variant_mask) >> human_variant_shift) % 6;
    h->flags = (h->flags & ~human_variant_mask) | (static_cast<uint32_t>((v + 1) % 6) << human_variant_shift);
    return base + 3 * v;
}

// ---- Helpers -----------------------------------------------------------------------------

static void set_sequence(human_record* h, int32_t sequence)
{
    h->sequence = sequence;
    // The clock belongs to the sequence being played; kept from the old one, it would start the
    // new one partway through.
    h->animation_clock = 0;
}

// The hold timer of the aiming and lying states lives in the fidget time.
static bool hold_passed(const human_record* h)
{
    return game_clock_time > h->fidget_time;
}

static int32_t team_index(const human_record* h)
{
    return static_cast<int32_t>(h->flags & human_team_index_mask);
}

static int32_t horizontal_range(int32_t dx, int32_t dy)
{
    return get_3d_range(dx, dy, 0);
}

// The drone's orientation applied to a body offset (x right, y ahead, z up).
static vec3d body_offset(const drone_record* d, int32_t x, int32_t y, int32_t z)
{
    vec3d v{x, y, z}, out{};
    mat_mul_brannock(d->position.matrix, &v, &out);
    return out;
}

// An offset in a frame turned to the bearing (x right, y ahead of the bearing).
static void turn_offset(int32_t dx, int32_t dy, binary_angle bearing, int32_t* x, int32_t* y)
{
    // Bearings run clockwise from north, so sine goes with x and cosine with y. For a bearing due
    // east, 100 ahead becomes x 100, y 0, and 100 to the right becomes x 0, y -100. The sums are
    // formed in 64 bits before narrowing.
    const int32_t s = table_sine(bearing), c = table_cosine(bearing);
    *x = static_cast<int32_t>(static_cast<int64_t>(q31_mul(dx, c)) + q31_mul(dy, s));
    *y = static_cast<int32_t>(static_cast<int64_t>(q31_mul(dy, c)) - q31_mul(dx, s));
}

// delta_time is a fraction of a second in which 0x7FFFFFFF is the whole: at a tenth of a second,
// 432 per second gives 43. The product is 64-bit, and the fraction is cut off, so a small rate
// over a very short step can give 0.
static int32_t scaled_by_frame(int64_t per_second)
{
    return static_cast<int32_t>(per_second * delta_time / 0x7FFFFFFF);
}

// Turns a heading toward the wanted one by at most the step; true when it got there.
static bool turn_toward(binary_angle* heading, binary_angle wanted, binary_angle step)
{
    // The subtraction wraps, so going from 350 to 10 degrees is a right turn of 20, not a left
    // turn of 340.
    const int32_t d = signed_angle(wanted - *heading);
    if (angle_size(static_cast<binary_angle>(d)) <= step) {
        *heading = wanted;
        return true;
    }
    *heading += d > 0 ? step : 0u - step;
    return false;
}

// A mobile object is read from its world position at this moment, so a moving target is followed;
// other targets use the position stored in the handle. Without a handle the output is left
// untouched.
static bool target_position(const target_handle* t, vec3d* out)
{
    if (!t)
        return false;
    if (t->type == target_kind_mobile_object && t->object) {
        const viewpoint* w = static_cast<const object_3d_instance*>(t->object)->world;
        *out = {w->x, w->y, w->z};
    } else {
        *out = {t->position[0], t->position[1], t->position[2]};
    }
    return true;
}

// ---- Stopping and starting ---------------------------------------------------------------

void make_him_stop(drone_record* human)
{
    if (!human)
        return;
    human->speed = 0;
    human_record* h = get_human_record(human);
    if (!h)
        return;
    // destination_kind is deliberately left alone here: update_moving_human stops the man first
    // and then still switches on it.
    h->move_state = 0;
    set_sequence(h, h_def(human));
    h->flags |= human_flag_articulate;
}

// Unlike make_him_stop, this leaves the sequence and its clock as they are, so a pointing crew
// member holds the pose he has reached.
void carrier_make_him_stop_without_reset(drone_record* human)
{
    human->speed = 0;
    if (human_record* h = get_human_record(human)) {
        h->move_state = 0;
        h->flags |= human_flag_articulate_kept;
    }
}

// Picks a point straight ahead at 3 ft for each knot of speed, so a man at 12 knots (5184) gets
// about 36 ft to run out. Kind 6 then puts him in action state 10 on arrival. The human must have
// a record.
void stop_to_wait_again(drone_record* human)
{
    human_record* h = get_human_record(human);
    const vec3d ahead = body_offset(human, 0, static_cast<int32_t>(human->speed * 3 * 0.5924170616113744), 0);
    h->destination[0] = human->position.x + ahead.x;
    h->destination[1] = human->position.y + ahead.y;
    h->destination[2] = 0;
    h->destination_kind = 6;
}

// The caller sets the destination first; this clears any earlier destination_kind, so boarding or
// cover rules do not carry over to the new walk.
static void start_walking(drone_record* human, human_record* h, int32_t wanted_speed)
{
    h->destination_kind = 0;
    h->wanted_speed = wanted_speed;
    h->move_state = 10;
    set_sequence(h, walk(human));
    // He starts at one knot, and adjust_his_speed builds up to the wanted speed from there.
    human->speed = knot;
}

// Sends a man to his leader's current waypoint, shifted to his own place in the formation. The
// leader himself walks to the waypoint proper. Nothing changes when there is no leader or
// waypoint, or when the waypoint's speed is 0.
void get_him_on_his_way(drone_record* human)
{
    human_record* h = get_human_record(human);
    drone_record* leader = h ? h->leader : nullptr;
    waypoint_record* w = leader ? leader->current_waypoint : nullptr;
    if (!w || w->speed == 0)
        return;
    int32_t x = w->x, y = w->y;
    if (leader != human && leader->formation_type > 0 && leader->formation_type < formation_numbers &&
        formations[leader->formation_type]) {
        const formation_record& f = *formations[leader->formation_type];
        const int32_t i = team_index(h);
        // A man whose index lies beyond the formation's places gets no offset and heads for the
        // waypoint itself.
        if (i < f.count) {
            int32_t dx = 0, dy = 0;
            // The formation is turned to the bearing from this man to the waypoint. A place 10 ft
            // behind (dy -2560) with the waypoint due east ends up 10 ft west of it.
            turn_offset(f.members[i].dx, f.members[i].dy, iarctan360f(w->x - human->position.x, w->y - human->position.y), &dx, &dy);
            x += dx;
            y += dy;
        }
    }
    h->destination[0] = x;
    h->destination[1] = y;
    h->destination[2] = 0;
    start_walking(human, h, w->speed);
}

void carrier_get_him_on_his_way(drone_record* human, int32_t x, int32_t y, int32_t speed, carrier_object_slot* slot)
{
    human_record* h = get_human_record(human);
    if (!h || speed == 0)
        return;
    h->destination[0] = x;
    h->destination[1] = y;
    // deck_z counts downward from the crew deck height, as it does in place_on_deck; without a
    // slot the plain deck height is used.
    h->destination[2] = crew_deck_height - (slot ? slot->deck_z : 0);
    start_walking(human, h, speed);
}

// ---- Speed and gait ----------------------------------------------------------------------

void adjust_his_speed(drone_record* human)
{
    human_record* h = get_human_record(human);
    const bool stretcher = (h->flags & human_flag_stretcher_leader) != 0;
    // The allowed speed falls with the distance left, about one knot for every 2 ft: with 10 ft to
    // go (2560) it is 2160, or 5 knots. This relies on distance_to_waypoint having been refreshed
    // in the same step.
    int32_t f = static_cast<int32_t>(1.688 * (human->distance_to_waypoint / 2));
    if (stretcher && f > 4 * knot)
        f = 4 * knot;
    // More than 45 degrees off his heading he is held to one knot, so that he turns nearly on the
    // spot rather than in a wide arc.
    if (angle_size(human->desired_heading - human->heading) > degrees_45)
        f = knot;
    int32_t speed = human->speed;
    // Slowing for the point takes effect at once, but never below one knot, or he would creep and
    // not arrive. The last leg into a vehicle (kind 4) is exempt and keeps to the wanted speed.
    if (speed >= f && h->destination_kind != 4) {
        speed = f < knot ? knot : f;
    } else if (h->wanted_speed != speed) {
        // Otherwise the speed changes by at most 3 knots per second, up or down, and lands exactly
        // on the wanted value.
        const int32_t step = scaled_by_frame(3 * knot);
        if (h->wanted_speed > speed)
            speed = h->wanted_speed - speed > step ? speed + step : h->wanted_speed;
        else
            speed = speed - h->wanted_speed > step ? speed - step : h->wanted_speed;
    }
    if (stretcher && speed > 4 * knot)
        speed = 4 * knot;
    human->speed = speed < 0 ? 0 : speed > 14 * knot ? 14 * knot : speed;
}

// The gait is chosen only when speed_human reports the end of a cycle (2), so a change of speed
// does not break a stride. The same moment sets human_flag_step_completed, which the point
// following needs before it accepts an arrival.
void articulate_accelerating_human(drone_record* human)
{
    human_record* h = get_human_record(human);
    if (speed_human(human) != 2) {
        h->flags &= ~human_flag_step_completed;
        return;
    }
    int32_t next;
    // Within 15 ft of the door a boarding man changes to the climbing-in sequence whatever his
    // speed. The remaining limits are 12, 9.3, 6.6 and 4.1 knots, multiplied by ten to stay in
    // integers: a speed of 3000 gives 30000, which is a jog.
    if (h->destination_kind == 4 && human->distance_to_waypoint < 3840)
        next = get_in(human);
    else if (human->speed > 5183)
        next = run(human);
    else if (human->speed * 10 >= 40176)
        next = jog_run(human);
    else if (human->speed * 10 >= 28512)
        next = jog(human);
    else if (human->speed * 10 >= 17712)
        next = walk_jog(human);
    else
        next = walk(human);
    // Setting the same sequence again would reset its clock, so a steady gait is left running.
    if (next != h->sequence)
        set_sequence(h, next);
    h->flags |= human_flag_step_completed;
}

// ---- Point following ---------------------------------------------------------------------

bool update_human_drone_to_point(drone_record* human)
{
    human_record* h = get_human_record(human);
    const int32_t dx = h->destination[0] - human->position.x, dy = h->destination[1] - human->position.y;
    human->distance_to_waypoint = horizontal_range(dx, dy);
    // Arrival needs both less than 5 ft to go and a completed stride, so he does not freeze in
    // mid-step. The flag was set by the previous step's gait update.
    if (human->distance_to_waypoint < 1280 && (h->flags & human_flag_step_completed))
        return true;
    // Exactly on the point there is no bearing to compute, so the last wanted heading stays.
    if (dx || dy)
        human->desired_heading = iarctan360f(dx, dy);
    // Errors up to a degree are ignored. A full second of delta_time spans half a turn, so a
    // quarter of it limits turning to 45 degrees per second.
    if (angle_size(human->desired_heading - human->heading) > angle_per_degree)
        turn_toward(&human->heading, human->desired_heading, static_cast<binary_angle>(delta_time / 4));
    const int32_t step = scaled_by_frame(human->speed);
    move_mobile_object(&human->object, q31_mul(step, table_sine(human->heading)), q31_mul(step, table_cosine(human->heading)), 0);
    return false;
}

bool carrier_update_human_drone_to_point(drone_record* human, drone_record* carrier, carrier_object_slot* slot)
{
    human_record* h = get_human_record(human);
    // The way is measured between two deck positions in the slot, so the ship's own motion does
    // not enter into it.
    const int32_t dx = slot->target_x - slot->deck_x, dy = slot->target_y - slot->deck_y;
    human->distance_to_waypoint = horizontal_range(dx, dy);
    if (human->distance_to_waypoint < 1280 && (h->flags & human_flag_step_completed)) {
        h->flags |= human_flag_arrived;
        return true;
    }
    h->flags &= ~human_flag_arrived;
    // Headings relative to the deck while the point moves; absolute again afterwards.
    binary_angle wanted = dx == 0 && dy < 0 ? 0x80000000u : dx || dy ? iarctan360f(dx, dy) : human->desired_heading;
    binary_angle heading = human->heading - carrier->heading;
    // Within a foot of the point the bearing can swing wildly with each small move, so he keeps
    // his heading there. Otherwise he turns at up to 60 degrees per second.
    if (angle_size(wanted - heading) > angle_per_degree && human->distance_to_waypoint > 256)
        turn_toward(&heading, wanted, static_cast<binary_angle>(delta_time / 3));
    const int32_t step = scaled_by_frame(human->speed);
    slot->deck_x += q31_mul(step, table_sine(heading));
    slot->deck_y += q31_mul(step, table_cosine(heading));
    human->desired_heading = wanted + carrier->heading;
    human->heading = heading + carrier->heading;
    return false;
}

// Runs one walking step. For boarding men the destination is computed again first, since the
// vehicle may have moved or stopped accepting them; then the man moves, and on arrival he stops
// and destination_kind decides what follows.
void update_moving_human(drone_record* human)
{
    human_record* h = get_human_record(human);
    drone_record* v = h->vehicle;
    const int32_t i = team_index(h);
    // The player's aircraft takes its passengers only when asked.
    const bool may_go = v && (v != user_drone || (h->flags & human_flag_request));
    if (h->destination_kind == 3) {
        if (may_go) {
            // The request is used up by this step. With the player's aircraft a new one must come
            // in through human_board_or_disembark_now for the next step, or the man breaks off and
            // waits.
            h->flags &= ~human_flag_request;
            // The gathering points lie 24 ft to either side of the vehicle, 7 ft ahead less 1 ft
            // for each team index, so man 3 stands 4 ft ahead. The nearer side is taken, the right
            // one when both are equally far.
            const vec3d right = body_offset(v, 6144, 1792 - 256 * i, 0), left = body_offset(v, -6144, 1792 - 256 * i, 0);
            const int64_t r = horizontal_range(v->position.x + right.x - human->position.x, v->position.y + right.y - human->position.y);
            const int64_t l = horizontal_range(v->position.x + left.x - human->position.x, v->position.y + left.y - human->position.y);
            const vec3d& door = r <= l ? right : left;
            h->destination[0] = v->position.x + door.x;
            h->destination[1] = v->position.y + door.y;
            h->destination[2] = 0;
        } else {
            stop_to_wait_again(human);
        }
    } else if (h->destination_kind == 4) {
        // Once the climbing-in sequence (48) is playing he carries on without a request, so he is
        // not turned away in the doorway. The door point is 3 ft ahead of the vehicle's centre.
        if (may_go || (v && h->sequence == 48)) {
            const vec3d door = body_offset(v, 0, 768, 0);
            h->destination[0] = v->position.x + door.x;
            h->destination[1] = v->position.y + door.y;
            h->destination[2] = 0;
        } else {
            stop_to_wait_again(human);
        }
    }

    // The order matters: the move refreshes the distance and wanted heading that the speed depends
    // on, and the gait is then chosen from the new speed.
    if (!update_human_drone_to_point(human)) {
        adjust_his_speed(human);
        articulate_accelerating_human(human);
        return;
    }
    // Stopping comes before the switch, because it resets the sequence and move state that cases
    // such as the dive then set anew.
    make_him_stop(human);
    switch (h->destination_kind) {
    case 0:
        if (h->flags & human_flag_leader)
            perform_leader_waypoint_arrival(human);
        break;
    case 1:
        set_sequence(h, idive(human));
        h->move_state = 7;
        break;
    // At a cover point the man is marked as having reached it; the leader also has his next check
    // set a second ahead.
    case 2:
        set_sequence(h, h_def(human));
        h->flags |= human_flag_reached;
        if (h->flags & human_flag_leader)
            h->check_time = game_clock_time + 1000;
        break;
    // He has reached the vehicle's side; the next leg leads to the door itself at 5 knots.
    case 3:
        h->wanted_speed = 5 * knot;
        h->destination_kind = 4;
        break;
    // The man is aboard: his object leaves the world and he is flagged as not placed. Passenger
    // and boarding counts change only for the player's aircraft.
    case 4: {
        human->flags |= drone_flag_not_placed;
        h->action_state = 9;
        remove_mobile_object(&human->object);
        const bool player = v && v == user_drone;
        if (player) {
            inc_number_of_passengers();
            number_of_humans_boarded++;
            check_mission_accomplished();
        }
        // A stretcher leader takes his first member and the one after it along. They do not walk
        // aboard by themselves, so their objects are removed here and two more are counted.
        if ((h->flags & human_flag_stretcher_leader) && human->first_member) {
            drone_record* bearer = human->first_member;
            remove_mobile_object(&bearer->object);
            if (bearer->next)
                remove_mobile_object(&bearer->next->object);
            if (player) {
                inc_number_of_passengers();
                inc_number_of_passengers();
                number_of_humans_boarded += 2;
            }
        }
        break;
    }
    case 5:
        get_him_on_his_way(human);
        break;
    case 6:
        h->action_state = 10;
        break;
    default:
        break;
    }
}

// Arrival has no follow-up by destination_kind here; the point following has already set
// human_flag_arrived, and the man simply stops.
void carrier_update_moving_human(drone_record* human, drone_record* carrier, carrier_object_slot* slot)
{
    if (carrier_update_human_drone_to_point(human, carrier, slot)) {
        make_him_stop(human);
        return;
    }
    adjust_his_speed(human);
    articulate_accelerating_human(human);
}

// ---- Tracking ----------------------------------------------------------------------------

// The bearing and the elevation (a binary angle) from a position to the target's aim point.
static bool aim_at(drone_record* shooter, const vec3d& from, binary_angle* bearing, binary_angle* elevation)
{
    vec3d at{};
    if (!target_position(shooter->target, &at))
        return false;
    if (shooter->target->type == target_kind_mobile_object && shooter->target->object) {
        const auto* instance = static_cast<const object_3d_instance*>(shooter->target->object);
        const auto* target = static_cast<const drone_record*>(instance->owner);
        const int32_t weapon = get_drone_weapon_type(shooter);
        const int32_t round_speed = weapon > 0 && weapon < weapon_name_count ? weapons_data[weapon].speed : 0;
        // Lead is computed only for a drone that is moving and a weapon with a known round speed.
        // In the other cases the aim is at the target's present position.
        if (target && (instance->flags & instance_drone_object) && round_speed > 0 && target->speed > 0) {
            vec3d heading{q31_mul(q31_one, table_sine(target->heading)), q31_mul(q31_one, table_cosine(target->heading)), 0};
            vec3d lead{};
            get_intercept_point(&from, round_speed, &at, &heading, target->speed, -1, &lead);
            at = lead;
        }
    }
    // The differences are taken in doubles, so squaring long distances cannot overflow.
    const double dx = static_cast<double>(at.x) - from.x, dy = static_cast<double>(at.y) - from.y,
                 dz = static_cast<double>(at.z) - from.z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    *bearing = iarctan360f(at.x - from.x, at.y - from.y);
    // The elevation is the arcsine of height over distance: a target 30 ft up at 50 ft gives 0.6,
    // about 37 degrees. At zero distance the aim is level.
    const int32_t up = length > 0 ? static_cast<int32_t>(dz / length * 2147483647.0) : 0;
    *elevation = table_arcsin(up);
    return true;
}

// The aiming pose's clock moves at most a step towards the wanted pose, both within 0..top;
// the wanted pose, limited, is the answer.
static int32_t step_aim_clock(int32_t* clock, int32_t wanted, int32_t top, int32_t step)
{
    // A target below the horizon limits the wanted pose to 0. With the clock at 0, wanted 4000 and
    // step 1000, the clock moves to 1000 and 4000 is returned; callers compare the two to see
    // whether the weapon is on target.
    wanted = wanted < 0 ? 0 : wanted > top ? top : wanted;
    const int32_t d = wanted - *clock;
    *clock += d > step ? step : d < -step ? -step : d;
    *clock = *clock < 0 ? 0 : *clock > top ? top : *clock;
    return wanted;
}

void make_him_track_the_target(drone_record* human)
{
    human_record* h = get_human_record(human);
    binary_angle bearing = 0, elevation = 0;
    if (!aim_at(human, {human->position.x, human->position.y, human->position.z}, &bearing, &elevation))
        return;
    // The clock runs from 0 to 10000 for 0 to 90 degrees of elevation, so 45 degrees is 5000, and
    // it can cover the whole range in one second.
    const int32_t wanted = step_aim_clock(&h->animation_clock, signed_angle(elevation) / 107374, 10000, scaled_by_frame(10000));
    const bool turned = turn_toward(&human->heading, bearing, static_cast<binary_angle>(delta_time / 2));
    h->flags |= human_flag_articulate;
    // He fires only in a step where both the heading and the pose have reached the aim.
    if (turned && h->animation_clock == wanted)
        make_human_fire(human);
}

// The gun is a drone with the gunner as its first member. The gun turns and fires, while the
// elevation is kept in the gunner's animation clock, so both need a human record.
void make_dshk_track_the_target(drone_record* gun)
{
    human_record* g = get_human_record(gun);
    drone_record* gunner = gun->first_member;
    human_record* m = get_human_record(gunner);
    if (!g || !m)
        return;
    binary_angle bearing = 0, elevation = 0;
    if (!aim_at(gun, {gun->position.x, gun->position.y, gun->position.z}, &bearing, &elevation))
        return;
    // Here the clock runs from 0 to 1000 for 0 to 45 degrees: 30 degrees gives 666, and steeper
    // targets stay at 1000.
    const int32_t wanted = step_aim_clock(&m->animation_clock, signed_angle(elevation) / 536870, 1000, scaled_by_frame(5000));
    const bool turned = turn_toward(&gun->heading, bearing, static_cast<binary_angle>(delta_time / 2));
    // The barrel is raised from the same clock that poses the gunner, which keeps his hands and
    // the gun together.
    if (g->barrel_matrix)
        get_transformation_matrix(gun->heading, static_cast<binary_angle>(m->animation_clock) * 536870u, 0, g->barrel_matrix);
    // The gunner stands 4 ft behind the gun.
    gunner->heading = gun->heading;
    gunner->position.x = gun->position.x - q31_mul(1024, table_sine(gun->heading));
    gunner->position.y = gun->position.y - q31_mul(1024, table_cosine(gun->heading));
    m->flags |= human_flag_articulate;
    if (turned && m->animation_clock == wanted)
        make_human_fire(gun);
}

// ---- Deck crew facing --------------------------------------------------------------------

void carrier_make_him_face_the_target(drone_record* human, drone_record* carrier)
{
    human_record* h = get_human_record(human);
    const binary_angle wanted = carrier->heading + human->desired_heading;
    // The clock stands for the angle turned, 1000 being 90 degrees, so a 45-degree turn ends at
    // 500. The animation shows the turn while the heading stays as it was; the heading jumps to
    // the wanted one when the clock gets there.
    const int32_t target = static_cast<int32_t>(angle_size(wanted - human->heading) * 1000 / degrees_90);
    if (h->animation_clock == target) {
        human->heading = wanted;
        make_him_stop(human);
        return;
    }
    const int32_t step = scaled_by_frame(1000);
    const int32_t d = target - h->animation_clock;
    h->animation_clock += d > step ? step : d < -step ? -step : d;
    h->animation_clock = h->animation_clock < 0 ? 0 : h->animation_clock > 1000 ? 1000 : h->animation_clock;
    h->flags |= human_flag_articulate;
}

// The pointing crew keep the offset still to point through in the wanted heading. A blend into
// the pointing sequence still pending lengthens the way, but never past the clock's limit: the
// blend ends only when the figure is posed close to the eye, so a far or unseen pointer would
// otherwise never get there and point for ever.
void carrier_make_him_point_to_the_target(drone_record* human, drone_record*)
{
    human_record* h = get_human_record(human);
    constexpr int64_t clock_limit = 1000;
    // An offset of 90 degrees corresponds to clock 1000, so 45 degrees is 500.
    int64_t target = angle_size(human->desired_heading) * clock_limit / degrees_90;
    if (h->transition_time > 0)
        target += clock_limit;
    if (target > clock_limit)
        target = clock_limit;
    target -= h->animation_clock;
    if (target == 0) {
        // The zeroed offset marks the pointing as done; move states 25 to 28 test it and then
        // merely hold the pose.
        human->desired_heading = 0;
        carrier_make_him_stop_without_reset(human);
        return;
    }
    // At 200 per second a full 90-degree point takes five seconds.
    const int64_t step = scaled_by_frame(200);
    const int64_t move = target > step ? step : target < -step ? -step : target;
    int64_t clock = h->animation_clock + move;
    h->animation_clock = static_cast<int32_t>(clock < 0 ? 0 : clock > clock_limit ? clock_limit : clock);
    h->flags |= human_flag_articulate_kept;
}

// Sets the heading outright from the ship's heading, so the man keeps facing the same way on deck
// while the ship turns.
void carrier_make_him_face_the_target_without_anim(drone_record* human, drone_record* carrier)
{
    human->heading = carrier->heading + human->desired_heading;
}

// ---- Move states -------------------------------------------------------------------------

// The aiming states: track a target while there is one, then lower the weapon.
static void aim(drone_record* human, human_record* h, int32_t lowered, int32_t next_state)
{
    human_acquire_air_or_ground_target(human);
    if (human->target)
        make_him_track_the_target(human);
    // The hold ends by time, whether or not a target is being tracked.
    if (hold_passed(h)) {
        set_sequence(h, lowered);
        h->move_state = next_state;
    }
}

// At the end of the raise the weapon is held up for a second.
static void raise_weapon(drone_record* human, human_record* h, int32_t held, int32_t next_state)
{
    if (cycle_human(human) != 2)
        return;
    h->fidget_time = game_clock_time + 1000;
    set_sequence(h, held);
    h->move_state = next_state;
}

// Infantry states form chains that end in standing: 1, 2, 3 raise, aim and lower upright; 4, 5, 6
// do the same kneeling; 7, 8, 9 dive, lie for a second and rise. State 10 walks, and 11 plays a
// sequence and reports its end.
void perform_move_states(drone_record* human)
{
    human_record* h = get_human_record(human);
    if (!h)
        return;
    switch (h->move_state) {
    case 0: case 12:
        break;
    case 1:
        raise_weapon(human, h, shoot_up(human), 2);
        break;
    case 2:
        aim(human, h, oshoot(human), 3);
        break;
    case 3: case 6: case 9: case 13:
        if (cycle_human(human) == 2)
            make_him_stop(human);
        break;
    case 4:
        raise_weapon(human, h, kneel_up(human), 5);
        break;
    case 5:
        aim(human, h, okneel(human), 6);
        break;
    case 7:
        if (cycle_human(human) == 2) {
            h->move_state = 8;
            h->fidget_time = game_clock_time + 1000;
        }
        break;
    case 8:
        if (hold_passed(h)) {
            set_sequence(h, odive(human));
            h->move_state = 9;
        }
        break;
    case 10:
        // A man still in his standing sequence is switched to walking first, or he would glide
        // along without moving his legs.
        if (h->sequence == h_def(human))
            set_sequence(h, walk(human));
        update_moving_human(human);
        break;
    // The flag reports the end, but the state stays 11 until something else changes it.
    case 11:
        if (cycle_human(human) == 2)
            h->flags |= human_flag_finished;
        break;
    default:
        debug_log_fatal_short("Unknown non-carrier human state!");
    }
}

// Puts the deck crew member where its deck position is in the world.
static void place_on_deck(drone_record* human, drone_record* carrier, carrier_object_slot* slot, const crew_station_record* station)
{
    // The deck position becomes a distance and a bearing, and the ship's heading is added to the
    // bearing. With deck_y 25600 (100 ft) and the ship heading east, the man is put 100 ft east of
    // the ship's position.
    const double x = slot->deck_x, y = slot->deck_y;
    const int32_t length = static_cast<int32_t>(std::sqrt(x * x + y * y));
    const binary_angle bearing = (slot->deck_x || slot->deck_y ? iarctan360f(slot->deck_x, slot->deck_y) : 0u) + carrier->heading;
    const int32_t wx = carrier->position.x + q31_mul(length, table_sine(bearing));
    const int32_t wy = carrier->position.y + q31_mul(length, table_cosine(bearing));
    set_mobile_object(&human->object, wx, wy, crew_deck_height - slot->deck_z);
    const binary_angle old = get_old_carrier_heading(carrier);
    // Adding the ship's change of heading since the last step keeps the man's facing steady
    // relative to the deck.
    human->heading += carrier->heading - old;
    const double fall = station ? station->fall_angle : 0.0f;
    // fall_angle is in degrees, 11930465 binary units each, so 90 tips the figure a quarter turn.
    // The 64-bit step lets a negative angle wrap properly into the unsigned type.
    get_transformation_matrix(human->heading, static_cast<binary_angle>(static_cast<int64_t>(fall * 11930465.0)), 0, human->position.matrix);
}

// Every handled state, standing still included, ends with place_on_deck, because the ship moves
// and turns beneath the man. An unknown state is logged and leaves him where he was.
void carrier_perform_move_states(drone_record* human, drone_record* carrier, carrier_object_slot* slot,
                                 const crew_station_record* station)
{
    human_record* h = get_human_record(human);
    if (!h || !carrier || !slot)
        return;
    switch (h->move_state) {
    case 0: case 12:
        break;
    case 10:
        if (h->sequence == h_def(human))
            set_sequence(h, walk(human));
        carrier_update_moving_human(human, carrier, slot);
        break;
    case 11:
        if (cycle_human(human) == 2)
            h->flags |= human_flag_finished;
        break;
    case 13:
        if (cycle_human(human) == 2)
            make_him_stop(human);
        break;
    case 14:
        if (cycle_human(human) == 2) {
            const binary_angle wanted = carrier->heading + human->desired_heading;
            // One played cycle is a left turn of 90 degrees. With 135 degrees to the left still to
            // go he turns 90 and stops with 45 left; with less than 90 he goes straight to the
            // wanted heading.
            if (signed_angle(wanted - human->heading) <= -signed_angle(degrees_90))
                human->heading -= degrees_90;
            else
                human->heading = wanted;
            make_him_stop(human);
        }
        break;
    case 15:
        if (cycle_human(human) == 2) {
            // The right turn always adds a full 90 degrees and does not consult the wanted
            // heading.
            human->heading += degrees_90;
            make_him_stop(human);
        }
        break;
    case 16: case 17:
        // Within 5 degrees of the wanted heading (59652324) he counts as facing it and stops.
        if (angle_size(carrier->heading + human->desired_heading - human->heading) > 59652324)
            carrier_make_him_face_the_target(human, carrier);
        else
            make_him_stop(human);
        break;
    case 18:
        // The test for the standing sequence starts 77 once; on later steps it is already playing
        // and simply runs to its end.
        if (h->sequence == h_def(human)) {
            set_sequence(h, 77);
            human->speed = 0;
        }
        if (cycle_human(human) == 2)
            make_him_stop(human);
        break;
    case 19: case 20:
        carrier_make_him_face_the_target_without_anim(human, carrier);
        direct_speed_cycle(human, station);
        break;
    case 21:
        carrier_make_him_face_the_target_without_anim(human, carrier);
        cycle_human(human);
        break;
    case 22:
        // The check keeps the sequence and its one-second blend from being restarted on each step.
        if (h->sequence != 81) {
            set_sequence(h, 81);
            smooth_animation_transition(h, 1000);
        }
        if (cycle_human(human) == 2)
            make_him_stop(human);
        break;
    case 23:
        if (h->sequence != 82)
            set_sequence(h, 82);
        if (cycle_human(human) == 2)
            make_him_stop(human);
        break;
    case 24:
        make_him_stop(human);
        break;
    case 25: case 26: case 27: case 28:
        if (human->desired_heading != 0)
            carrier_make_him_point_to_the_target(human, carrier);
        else
            carrier_make_him_stop_without_reset(human);
        break;
    case 29:
        if (h->sequence == h_def(human)) {
            set_sequence(h, 87);
            smooth_animation_transition(h, 1000);
        }
        if (cycle_human(human) == 2)
            make_him_stop(human);
        break;
    default:
        debug_log_fatal_short("Unknown carrier human state!");
        return;
    }
    // Placed after the switch so that a walk in this step already shows in the world position.
    place_on_deck(human, carrier, slot, station);
}

// ---- Boarding and leaving ----------------------------------------------------------------

void human_board_or_disembark_now(drone_record* human, drone_record* vehicle)
{
    note_call("human_board_or_disembark_now");
    human_record* h = get_human_record(human);
    if (!h || !vehicle)
        return;
    // Recorded before the early returns, so a man already boarding (action state 6) still receives
    // the renewed request his walk uses up.
    h->flags |= human_flag_request;
    if (h->action_state == 6)
        return;
    // Beyond 1,000 ft the vehicle is not taken on, though the request stays recorded.
    if (horizontal_range(vehicle->position.x - human->position.x, vehicle->position.y - human->position.y) > 256000)
        return;
    h->vehicle = vehicle;
    if (h->flags & human_flag_wants_to_board) {
        h->destination_kind = 3;
        h->wanted_speed = 12 * knot;
        h->action_state = 6;
    } else if (h->flags & human_flag_deploy) {
        const int32_t i = team_index(h);
        // The men leave 30 ms apart by team index, so man 4 waits 120 ms; index 0 also has a check
        // set a second ahead.
        h->fidget_time = game_clock_time + 30 * i;
        if (i == 0)
            h->check_time = game_clock_time + 1000;
        h->action_state = 5;
        human->flags &= ~drone_flag_not_placed;
        // Clearing the flag keeps a repeated call from deploying and counting the same man twice.
        h->flags &= ~human_flag_deploy;
        if (vehicle == user_drone) {
            dec_number_of_passengers();
            number_of_humans_deployed++;
            check_mission_accomplished();
        }
    }
}

// ---- Drawing -----------------------------------------------------------------------------

void articulate_because_visible(object_3d_instance* instance, int32_t level_of_detail)
{
    // Only the two nearest levels of detail are posed, which spares the work for distant figures.
    if (!instance || level_of_detail >= 2 || !(instance->flags & instance_drone_object) || !instance->owner)
        return;
    auto* drone = static_cast<drone_record*>(instance->owner);
    // The instance must be the drone's own object, not another one that names the drone as its
    // owner.
    if (&drone->object != instance || !is_human_shape(instance->shape))
        return;
    human_record* h = get_human_record(drone);
    if (!h || !(h->flags & (human_flag_articulate | human_flag_articulate_kept)))
        return;
    operate_human_body(drone);
    // The flags are cleared only after posing, so a man who moved while out of sight still has
    // them set and is brought up to date when next drawn.
    h->flags &= ~(human_flag_articulate | human_flag_articulate_kept);
}

} // namespace skarn
