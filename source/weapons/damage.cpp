// source/weapons/damage.cpp
#include "source/weapons/damage.h"

#include <cstdio>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/debug/debug.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/air_combat.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/dupdate.h"
#include "source/drone/humans.h"
#include "source/drone/task.h"
#include "source/forces.h"
#include "source/gameloop.h"
#include "source/gameplay/bridges.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/topten.h"
#include "source/models/engine_faults.h"
#include "source/qlnet/qlnet.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/weapons/blowup.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"

namespace skarn {

static const char source[] = "source/weapons/damage.cpp";

// Both maxima are cleared at the start of damage_anything_in_range and of the two direct-hit
// functions, then filled by calculate_max_damage from the shapes that fall to that event.
int32_t max_damage;
int32_t max_damage_radius;
// The number of the next warning, 1 to 4. At 0 the first hit on an allied target passes without a
// message and only moves it to 1.
int32_t friendly_fire_flag;
// A game clock time. do_damage_to_user moves it 60,000 ahead when the aircraft is badly hurt, and
// not again until the clock has passed it.
int32_t chicken_time;

// A marker in the strength field, not an amount: the damage functions return on it before they
// work out any damage.
static constexpr int32_t indestructible = 255;
static constexpr int32_t no_damage_weapon = 11;     // its explosion harms nothing
static constexpr int32_t allied_side = 1;
static constexpr int32_t enemy_side = 2;
// Takes the place of side codes 1 and 2 in kill_3d_instance when the killer is user_drone.
static constexpr int32_t player_destroyer = 3;      // the side code of the player's own kills
static constexpr int32_t killed_die_code = 4;
static constexpr int32_t capture_the_flag_mode = 6;

// Speech rows and radio lists.
static constexpr int32_t pilot_hit_row = 6;
static constexpr int32_t pilot_kill_row = 7;
static constexpr int32_t pilot_allied_row = 56;
static constexpr int32_t radio_wingman_hit = 22;
static constexpr int32_t radio_wingman_kill = 28;
static constexpr int32_t hit_sound_row = 18;

// ---- Shapes and entries ----------------------------------------------------------------------------

static const object_3d_header* header_of(int32_t shape)
{
    // Shape 0 counts as no shape, like a negative or too large number or a table that isn't
    // loaded. The readers below each choose their own value for that case.
    if (!object_3d_headers || shape <= 0 || shape >= num_3d_objects)
        return nullptr;
    return object_3d_headers[shape];
}

// What cannot be read is taken as indestructible.
static int32_t shape_strength(int32_t shape)
{
    const object_3d_header* h = header_of(shape);
    return h ? header_word(h, header_strength) : indestructible;
}
// No header gives armour 0, which leaves the blast radius and the damage undivided.
static int32_t shape_armour(int32_t shape)
{
    const object_3d_header* h = header_of(shape);
    return h ? header_word(h, header_armour_class) : 0;
}
static int32_t shape_secondary_radius(int32_t shape)
{
    const object_3d_header* h = header_of(shape);
    return h ? header_word(h, header_secondary_blast_radius) : 0;
}
// Only shapes with bit 0 of this word set can score or raise a friendly-fire warning in
// auxillary_effects.
static bool shape_is_scored(int32_t shape)
{
    const object_3d_header* h = header_of(shape);
    return h && (header_word(h, header_patch_flag) & 1);
}

// The ground-object flag word: bit 0 destroyed, bits 1-2 side, bits 3-10 damage.
static constexpr int32_t entry_side_shift = 1;
static constexpr int32_t entry_damage_shift = 3;
// 0x7F8. Clearing with it before storing a new damage keeps the destroyed bit, the side and the
// bits above 10.
static constexpr uint16_t entry_damage_mask = 0xFF << entry_damage_shift;

static bool entry_destroyed(const ground_object_entry* e) { return ground_object_flags(e) & ground_object_destroyed; }
static int32_t entry_side(const ground_object_entry* e) { return (ground_object_flags(e) >> entry_side_shift) & 3; }
// With flags 0xA2, the mask leaves 0xA0 and the shift gives damage 20; the same word holds side 1
// and is not destroyed.
static int32_t entry_damage(const ground_object_entry* e)
{
    return (ground_object_flags(e) & entry_damage_mask) >> entry_damage_shift;
}
static void set_entry_flags(ground_object_entry* e, uint16_t flags)
{
    set_ground_object_field(e, ground_object_flags_field, flags);
}
// Only bit 0 is added, so the side can still be read from the entry after the kill, which the
// scoring after a hit relies on.
static void mark_entry_destroyed(ground_object_entry* e)
{
    set_entry_flags(e, static_cast<uint16_t>(ground_object_flags(e) | ground_object_destroyed));
}

// When a section with one of these shapes falls, finish_ground_kill brings down the rest of its
// bridge too.
static bool is_bridge_shape(int32_t shape)
{
    switch (shape) {
    case 215: case 341: case 440: case 443: case 480: case 481: case 1183:
        return true;
    default:
        return false;
    }
}

// do_the_killing_bit hands these shapes to kill_human_drone instead of giving them a blast.
static bool is_deck_crew_shape(int32_t shape)
{
    return shape == 640 || shape == 743 || (shape >= 916 && shape <= 921) || shape == 984 ||
           (shape >= 987 && shape <= 989);
}

static bool is_aircraft(const drone_record* d) { return d->drone_class == 1 || d->drone_class == 2; }

// The owner is cast only once must_be_drone has found the drone kind in the flags. Any other
// object gives null, which the callers treat as nothing to do.
static drone_record* drone_of(const object_3d_instance* object)
{
    return must_be_drone(object) ? static_cast<drone_record*>(object->owner) : nullptr;
}

static bool instance_dead(const object_3d_instance* object) { return object->flags & instance_destroyed; }

// The player's own aircraft is not its own wingman, and without a user_task nobody is.
static bool wingman_of_player(const drone_record* d)
{
    return d && d != user_drone && user_task && d->task == user_task;
}

// ---- Launchers -------------------------------------------------------------------------------------

static drone_record* launcher_drone(const weapon_round* round)
{
    // Null covers no round, no launcher handle and a launcher of another kind alike. Callers that
    // must tell these apart use find_killer.
    if (!round || !round->launcher || round->launcher->type != target_kind_mobile_object)
        return nullptr;
    return drone_of(static_cast<const object_3d_instance*>(round->launcher->object));
}

// Who killed: a round without a launcher handle is the player's aircraft itself (a collision).
// false for a launcher of any other kind.
static bool find_killer(const weapon_round* round, ground_object_entry** ground, drone_record** drone)
{
    *ground = round_launcher_ground_object(round);
    *drone = launcher_drone(round);
    // A null round is treated like one without a handle: the kill goes to user_drone and the
    // result is true.
    if (!round || !round->launcher) {
        *drone = user_drone;
        return true;
    }
    // On false both outputs are null, so a caller may go on without checking the result, as
    // kill_3d_instance does.
    return *ground || *drone;
}

// A ground launcher is looked at first. With neither given the side is 0, which is neither allied
// nor enemy.
static int32_t killer_side(const ground_object_entry* ground, const drone_record* drone)
{
    if (ground)
        return entry_side(ground);
    return drone ? get_drone_side(drone) : 0;
}

// Unlike find_killer, this gives side 0 for a round without a launcher handle, so the enemy
// modifier in calculate_damage does not apply to a collision.
static int32_t launcher_side(const weapon_round* round)
{
    return killer_side(round_launcher_ground_object(round), launcher_drone(round));
}

// A real launcher handle is needed: a collision counts as the player's kill in find_killer but is
// not the player's round here, so it neither scores nor warns. The test of user_drone keeps two
// nulls from matching.
static bool players_round(const weapon_round* round) { return user_drone && launcher_drone(round) == user_drone; }

// An invalid round gives 0, and the sweeps return at once on a radius of 0.
static int32_t round_blast_radius(const weapon_round* round)
{
    if (!round || round->type <= 0 || round->type >= weapon_types)
        return 0;
    return weapons_data[round->type].blast_radius;
}

static int32_t distance_2d(const vec3d* a, const vec3d* b)
{
    // The map runs to 0x0FFFFFFF on each axis, so one squared difference can need 56 bits. Height
    // is left out.
    const int64_t dx = int64_t{a->x} - b->x, dy = int64_t{a->y} - b->y;
    const auto square = static_cast<uint64_t>(dx * dx + dy * dy);
    return static_cast<int32_t>(isqrt64(static_cast<uint32_t>(square), static_cast<uint32_t>(square >> 32)));
}

static int32_t distance_3d(const vec3d* a, const vec3d* b)
{
    const int64_t dx = int64_t{a->x} - b->x, dy = int64_t{a->y} - b->y, dz = int64_t{a->z} - b->z;
    const auto square = static_cast<uint64_t>(dx * dx + dy * dy + dz * dz);
    const uint32_t root = isqrt64(static_cast<uint32_t>(square), static_cast<uint32_t>(square >> 32));
    // A root above INT32_MAX would turn negative in the cast, and calculate_damage would then take
    // a very distant object for one at the centre of the blast.
    return root > INT32_MAX ? INT32_MAX : static_cast<int32_t>(root);
}

// ---- The damage formula ----------------------------------------------------------------------------

int32_t calculate_damage(int32_t shape, weapon_round* round, int32_t distance)
{
    // The type indexes weapons_data, and 0 is no weapon here. Past this check and the cut at twice
    // the blast radius, a zero from step 3 is not final: step 5 can replace it.
    if (!round || round->type <= 0 || round->type >= weapon_types)
        return 0;
    const weapon_record& w = weapons_data[round->type];
    const int64_t b = w.blast_radius;
    // 1.
    if (distance > 2 * b)
        return 0;
    // 2. Armour shrinks the radius that hurts.
    const int32_t armour = shape_armour(shape);
    // With blast radius 1,000, armour 1 leaves 500 and armour 3 leaves 250.
    const int64_t e = armour >= 1 ? b / (armour + 1) : b;
    // 3. Within it, and within a random part of the blast radius.
    int64_t damage = 0;
    // Distances are not negative, so this also ensures e is above 0 before it is divided by below.
    if (distance < e) {
        const int64_t r = lcg_random(&random_number_seed);
        // The same as distance / b < r / 32768 without losing the fraction: at half the blast
        // radius, r must be above 16,384 for the hit to hurt.
        if (int64_t{distance} * 32768 < b * r) {
            int64_t d = w.damage;
            // Only armour above the weapon's crater_kind divides the damage: armour 3 against
            // crater_kind 1 divides it by 3, while armour 1 leaves it whole.
            if (armour - w.crater_kind > 0)
                d /= armour - w.crater_kind + 1;
            // A fixed-point share with 31 fraction bits, falling in a straight line from full at
            // the centre to 0 at e. Adding half before the shift rounds to nearest: damage 40 at
            // distance 250 with e 1,000 gives 30.
            const int64_t fraction = (e - distance) * 0x7FFFFFFF / e;
            damage = (d * fraction + (int64_t{1} << 30)) >> 31;
        }
    }
    // 4.
    if (get_game_flow() == game_flow_deathmatch)
        damage *= qln_get_deathmatch_damage_modifier();
    // 5.
    if (game_mode == 1 || game_mode == 4 || game_mode == 5) {
        // These modes throw away the result so far, including a miss in step 3. Types 1 and 19 do
        // 1 point on one roll in four and otherwise nothing; the rest do 12 to 35, whatever the
        // distance within the cut of step 1.
        if (round->type == 1 || round->type == 19)
            damage = round_random(round) % 4 == 0 ? 1 : 0;
        else
            damage = round_random(round) % 24 + 12;
    }
    // 6.
    if (launcher_side(round) == enemy_side)
        damage = damage * get_forces_damage_modifier() / 100;
    // The callers add the result to the damage already taken, so a negative value would repair the
    // object.
    if (damage < 0)
        return 0;
    return damage > INT32_MAX ? INT32_MAX : static_cast<int32_t>(damage);
}

// ---- Explosion size --------------------------------------------------------------------------------

void initialise_max_damage()
{
    // Must run before the first object of an event is damaged, or the values of the last event
    // would still count.
    max_damage = 0;
    max_damage_radius = 0;
}

void calculate_max_damage(int32_t shape)
{
    const int32_t strength = shape_strength(shape);
    // The damage functions turn away indestructible shapes before they get here, so reaching this
    // means a caller skipped that check.
    if (strength == indestructible) {
        debug_log_fatal_long("Just destroyed an undestroyable object!!", source, __LINE__);
        return;
    }
    if (max_damage < strength) {
        max_damage = strength / 2;
        max_damage_radius = shape_secondary_radius(shape);
    }
}

// ---- Side codes ------------------------------------------------------------------------------------

int32_t get_passed_destroyer(int32_t side)
{
    // In this mode the two sides are swapped: an allied killer is passed on as 2 and any other as
    // 1. Elsewhere a side of 0 is passed on as 2, like the enemy.
    if (game_mode == capture_the_flag_mode)
        return side == allied_side ? 2 : 1;
    return side == allied_side ? 1 : 2;
}

// The same code without the swap, for kills that are dealt with on this machine.
int32_t get_local_destroyer(int32_t side) { return side == allied_side ? 1 : 2; }

int32_t get_passed_task_id(const drone_record* drone)
{
    if (!drone || !drone->task)
        return 0;
    const int32_t id = drone->task->task_id;
    // Goes with the swap of sides in get_passed_destroyer: task 0 is passed as 1 and task 1 as 0,
    // while higher ids stay as they are.
    if (game_mode == capture_the_flag_mode && id < 2)
        return 1 - id;
    return id;
}

int32_t must_be_drone(const object_3d_instance* object)
{
    // Bits 6 to 8 of the flags hold the kind of object, and kind 1 is a drone.
    return object && object->owner && ((object->flags >> 6) & 7) == 1 ? 1 : 0;
}

// ---- Kills -------------------------------------------------------------------------------------------

static constexpr int32_t bridge_chain_end_feet = 128000;

// The rest of a bridge of the shape around the position falls, section by section.
static void bridge_chain(int32_t shape, const vec3d* position, weapon_round* round)
{
    ground_object_entry* killer_ground = round_launcher_ground_object(round);
    drone_record* killer_drone = launcher_drone(round);
    int32_t last_distance = 0;
    // The loop ends because each section is marked destroyed before the next search, which returns
    // only sections still alive. Without the mark the same section would be found again and again.
    for (;;) {
        ground_object_entry* section =
            marks_get_nearest_bridge_segment_of_same_type_and_that_is_still_alive_routine(position->x, position->y,
                                                                                          shape, &last_distance);
        if (!section || last_distance >= bridge_chain_end_feet)
            break;
        // The sections are marked and recorded directly. Going through kill_ground_object would
        // start another chain for each one.
        mark_entry_destroyed(section);
        record_ground_object_destroyed(section, killer_ground, killer_drone);
    }
    // Checked once, after the whole bridge is down.
    check_mission_accomplished();
}

// The entry must still have its bridge shape, since the search looks for that shape. After
// blow_up_ground_object it would be too late.
void marks_damage_segments_of_a_bridge_which_has_just_had_one_section_destroyed_routine(
    ground_object_entry* entry, const vec3d* position, weapon_round* round)
{
    if (entry && position)
        bridge_chain(ground_object_shape(entry), position, round);
}

// Blast, destroyed bit, then the rest of a bridge or the mission check.
static void finish_ground_kill(ground_object_entry* entry, const vec3d* position, weapon_round* round)
{
    // The blast turns the entry into its crater: the bridge is known by the shape before it.
    const int32_t shape = ground_object_shape(entry);
    blow_up_ground_object(entry, position);
    // Set before the chain and the mission check, so that the search passes over this section and
    // the check sees it as destroyed.
    mark_entry_destroyed(entry);
    if (is_bridge_shape(shape))
        bridge_chain(shape, position, round);
    else
        check_mission_accomplished();
}

void kill_ground_object(ground_object_entry* entry, const vec3d* position, weapon_round* round)
{
    // Makes a second kill of the same entry do nothing, so it is recorded once.
    if (!entry || !position || entry_destroyed(entry))
        return;
    ground_object_entry* killer_ground;
    drone_record* killer_drone;
    if (!find_killer(round, &killer_ground, &killer_drone)) {
        debug_log_fatal_long("Killed by something strange!", source, __LINE__);
        return;
    }
    // Recorded before finish_ground_kill, while the entry still has the shape that was hit.
    record_ground_object_destroyed(entry, killer_ground, killer_drone);
    if (qlnet_game)
        qln_add_to_gobs_list(position->x, position->y, get_passed_destroyer(killer_side(killer_ground, killer_drone)));
    finish_ground_kill(entry, position, round);
}

// For a kill whose side code is already known: it is recorded as given, with no search for a
// killer and no entry in the gobs list. The null round means that the other sections of a bridge
// are recorded without a killer drone.
void kill_remote_ground_object(ground_object_entry* entry, const vec3d* position, int32_t side)
{
    if (!entry || !position || entry_destroyed(entry))
        return;
    record_remote_ground_object_destroyed(entry, side);
    finish_ground_kill(entry, position, nullptr);
}

// Kills every drone linked to a machine gun or the stretcher.
static void kill_linked(drone_record* linked, int32_t side)
{
    // Passes through the dead check of kill_remote_3d_instance, so a linked drone that is already
    // dead is left alone.
    if (linked)
        kill_remote_3d_instance(&linked->object, side);
}

// Chooses by shape and game mode how a drone dies. It doesn't check whether the drone is already
// dead; both callers do so first. The side is used only to pass on to linked drones.
void do_the_killing_bit(object_3d_instance* object, int32_t side)
{
    drone_record* drone = drone_of(object);
    if (!drone)
        return;
    const int32_t shape = object->shape;
    if (is_deck_crew_shape(shape)) {
        kill_human_drone(drone, nullptr);
        return;
    }
    if (shape == 852 || shape == 966) {
        // The gun, then its gunner, its first member.
        kill_drone(drone);
        blow_up_mobile_object(object, get_drone_speed(drone));
        kill_linked(drone->first_member, side);
        return;
    }
    if (shape == 1013) {
        // The stretcher stops where it is, and its two bearers die with it: the rear bearer before
        // it in the team, and the rear bearer's leader.
        drone->speed = 0;
        drone->position.z = 0;
        set_drone_zero_speed(drone, 1);
        // This path does not call kill_drone, so it sets both marks that already_dead looks at and
        // lowers the team's live count itself.
        drone->dead = 1;
        object->flags |= instance_destroyed;
        if (drone->task)
            drone->task->live_count--;
        drone_record* rear = drone->previous;
        // The record is fetched before the rear bearer is killed, because the front bearer is
        // found only through it.
        const human_record* h = rear ? get_human_record(rear) : nullptr;
        kill_linked(rear, side);
        if (h)
            kill_linked(h->leader, side);
        return;
    }
    // In these modes the drone gets its blast without kill_drone.
    if (game_mode == 4 || game_mode == 5) {
        blow_up_mobile_object(object, get_drone_speed(drone));
        return;
    }
    kill_drone(drone);
    blow_up_mobile_object(object, get_drone_speed(drone));
}

// Either mark is enough, so a drone counts as dead even if only its object has been flagged.
static bool already_dead(const drone_record* drone) { return drone->dead || instance_dead(&drone->object); }

void kill_remote_3d_instance(object_3d_instance* object, int32_t side)
{
    drone_record* drone = drone_of(object);
    if (!drone || already_dead(drone))
        return;
    do_the_killing_bit(object, side);
}

// Turns the killer's side into the code without the capture-the-flag swap. No killer gives side 0.
void kill_remote_3d_instance(object_3d_instance* object, drone_record* killer)
{
    kill_remote_3d_instance(object, killer ? get_local_destroyer(get_drone_side(killer)) : 0);
}

static void kill_player(ground_object_entry* killer_ground, drone_record* killer_drone)
{
    // Leaves before anything is changed: the die flag, the collision object and the damage stay as
    // they were.
    if (invulnerable)
        return;
    // Read before the flag is set, so that the other players are told of the first death only and
    // not of later hits on an aircraft that is already lost.
    const bool already_stopped = die_flag != 0;
    set_die_flag(killed_die_code);
    if (killer_ground)
        collision_object = ground_object_shape(killer_ground);
    else if (killer_drone)
        collision_object = killer_drone->object.shape;
    user_drone->damage = 0;
    if (already_stopped || !qlnet_game)
        return;
    // Another player's aircraft is reported by that player's id. A ground killer is reported as a
    // crash, and a drone that is no player sends nothing.
    const int32_t player = killer_drone ? qln_get_number_from_drone(killer_drone) : -1;
    if (player >= 0 && player < qln_players)
        qln_send_game_user_killed(qln_player_list[player].id);
    else if (killer_ground)
        qln_send_game_user_crashed();
}

void kill_3d_instance(object_3d_instance* object, weapon_round* round)
{
    drone_record* drone = drone_of(object);
    if (!drone || already_dead(drone))
        return;
    ground_object_entry* killer_ground;
    drone_record* killer_drone;
    // The result is not needed: an unknown killer leaves both pointers null, and the kill goes on
    // with side 0 turned into a passed code.
    find_killer(round, &killer_ground, &killer_drone);
    // The player's aircraft ends through the die flag and never reaches do_the_killing_bit.
    if (drone == user_drone) {
        kill_player(killer_ground, killer_drone);
        return;
    }
    record_mobile_object_destroyed(object, killer_ground, killer_drone);
    // The player's own kills carry code 3, whatever side the aircraft is on.
    const int32_t side = user_drone && killer_drone == user_drone
                             ? player_destroyer
                             : get_passed_destroyer(killer_side(killer_ground, killer_drone));
    if (qlnet_game)
        qln_add_to_kills_list(drone->number_in_task, get_passed_task_id(drone), side);
    do_the_killing_bit(object, side);
}

// ---- Damage to one object --------------------------------------------------------------------------

// A ground launcher does not harm its own side.
static bool spared_by_own_ground_launcher(const weapon_round* round, int32_t side)
{
    // Only ground launchers are held back. Rounds from aircraft can hurt their own side, which is
    // where the friendly-fire warnings come from.
    const ground_object_entry* launcher = round_launcher_ground_object(round);
    return launcher && entry_side(launcher) == side;
}

// Returns what the formula gave, even if that is more than the strength left; 0 can mean a miss, a
// spared or indestructible target, or bad input. The destroyed bit, not this value, tells whether
// the entry fell.
int32_t damage_ground_object(ground_object_entry* entry, const vec3d* hit, weapon_round* round,
                             const vec3d* round_position)
{
    if (!entry || !hit || !round_position || entry_destroyed(entry))
        return 0;
    const int32_t shape = ground_object_shape(entry);
    const int32_t strength = shape_strength(shape);
    if (strength == indestructible)
        return 0;
    const int32_t side = entry_side(entry);
    if (spared_by_own_ground_launcher(round, side))
        return 0;
    const int32_t dealt = calculate_damage(shape, round, distance_2d(hit, round_position));
    // Comes before the total is looked at, so the pilot speaks even when the round did 0 damage.
    if (players_round(round) && side == allied_side)
        play_random_pilot_sample(pilot_allied_row, -1);
    const int32_t total = dealt + entry_damage(entry);
    // Reaching the strength exactly destroys. With strength 40 and 25 taken, a hit of 10 stores
    // 35, and 5 more kills.
    if (total < strength) {
        const auto flags = static_cast<uint16_t>((ground_object_flags(entry) & ~entry_damage_mask) |
                                                 (total << entry_damage_shift));
        set_entry_flags(entry, flags);
        return dealt;
    }
    // Uses the shape read at the start, since the kill below changes the entry's shape.
    calculate_max_damage(shape);
    kill_ground_object(entry, hit, round);
    return dealt;
}

// The player's aircraft at the end of its strength: what the pilot and the wingmen say, who
// killed it.
static void call_the_kill(drone_record* victim, drone_record* killer)
{
    // Nobody speaks for an aircraft on the ground or just above it: 2,560 is 10 ft, by the scale
    // where 12,800 is 50 ft.
    if (!is_aircraft(victim) || victim->position.z <= 2560)
        return;
    if (killer && killer == user_drone) {
        if (get_drone_side(victim) != allied_side)
            play_random_pilot_sample(pilot_kill_row, -1);
        else if (victim->driver == 0)
            play_random_pilot_sample(pilot_allied_row, -1);
    } else if (wingman_of_player(killer)) {
        play_random_radio_sample(get_wingman_id_sample(killer), radio_wingman_kill, 0, 0);
    }
}

int32_t damage_mobile_object(object_3d_instance* object, weapon_round* round, const vec3d* position)
{
    drone_record* drone = drone_of(object);
    if (!drone || !position || already_dead(drone))
        return 0;
    const int32_t strength = shape_strength(object->shape);
    if (strength == indestructible)
        return 0;
    // In a network game, no damage is done here to an aircraft that stands for another player; -1
    // means that the drone is no player.
    if (qlnet_game && drone != user_drone && qln_get_number_from_drone(drone) != -1)
        return 0;
    if (spared_by_own_ground_launcher(round, get_drone_side(drone)))
        return 0;
    // The position of the drawn object is preferred, with the drone's own as the fallback when the
    // object has no world position.
    const vec3d at = {object->world ? object->world->x : drone->position.x,
                      object->world ? object->world->y : drone->position.y,
                      object->world ? object->world->z : drone->position.z};
    const int32_t dealt = calculate_damage(object->shape, round, distance_3d(&at, position));
    // Called for every hit that gets this far, even one that does 0 damage.
    if (wingman_of_player(drone))
        play_random_radio_sample(get_wingman_id_sample(drone), radio_wingman_hit, 0, 0);
    const int32_t total = dealt + drone->damage;
    if (total < strength) {
        // The field is one byte, so a total below a strength above 255 is held at 255 instead of
        // wrapping round.
        drone->damage = static_cast<uint8_t>(total > 255 ? 255 : total);
        if (drone == user_drone) {
            // A missing or invalid round gets category 0, so the type never indexes outside
            // weapons_data.
            const int32_t category = round && round->type > 0 && round->type < weapon_types
                                         ? weapons_data[round->type].category
                                         : 0;
            if (category == weapon_category_gun || category == weapon_category_aaa)
                play_random_sound(hit_sound_row, position, nullptr);
            // Must follow the store above, because it compares the new damage with the part
            // already handled.
            do_damage_to_user();
        }
        return dealt;
    }
    ground_object_entry* killer_ground;
    drone_record* killer_drone;
    const bool known = find_killer(round, &killer_ground, &killer_drone);
    // Spoken before the kill, while the victim's height and driver are still those of the moment
    // it was hit.
    call_the_kill(drone, killer_drone);
    calculate_max_damage(object->shape);
    kill_3d_instance(object, round);
    if (drone == user_drone) {
        const int32_t type = round ? round->type : 0;
        if (!known) {
            debug_log_fatal_long("Killed by something strange!", source, __LINE__);
            return dealt;
        }
        if (killer_ground)
            record_killed_by_ground_object(killer_ground, type);
        else
            record_killed_by_drone(killer_drone, type);
    }
    return dealt;
}

// ---- Sweeps and direct hits ------------------------------------------------------------------------

// Each explosion and direct hit goes into the flight's trace (source/calllog.h) with its weapon
// and where it happened.
static void note_round_call(const char* name, const vec3d* at, const weapon_round* round)
{
    // Five-part text with four numbers of at most 11 characters each needs under 60, so nothing is
    // cut off.
    char detail[80];
    std::snprintf(detail, sizeof(detail), "weapon %d at %d %d %d", round ? round->type : 0, at ? at->x : 0,
                  at ? at->y : 0, at ? at->z : 0);
    note_call(name, detail);
}

// Objects are gathered before any is damaged: a kill may move an object off the map's lists.
static constexpr int32_t sweep_limit = 1024;

void damage_mobiles_in_range_exclusive(const vec3d* position, weapon_round* round, object_3d_instance* excluded,
                                       int32_t radius)
{
    if (!position || radius <= 0)
        return;
    object_3d_instance* found[sweep_limit];
    int32_t count = 0;
    // The last argument starts the search with 0 and continues it with 1, so the search has to run
    // to its end before anything else starts one.
    for (object_3d_instance* o = get_mobile_object_in_range(position, radius, 0); o && count < sweep_limit;
         o = get_mobile_object_in_range(position, radius, 1))
        if (o != excluded && !instance_dead(o))
            found[count++] = o;
    for (int32_t i = 0; i < count; i++) {
        object_3d_instance* o = found[i];
        drone_record* drone = drone_of(o);
        // Looked at again because an earlier kill in this loop may have taken this one with it, as
        // a gun does its gunner or a stretcher its bearers.
        if (!drone || already_dead(drone))
            continue;
        damage_mobile_object(o, round, position);
        // Drones dead before the hit were skipped above, so this one fell to this round and is
        // scored once.
        if (already_dead(drone))
            auxillary_effects(round, get_drone_side(drone), o->shape, drone);
    }
}

void damage_ground_objects_in_range_exclusive(const vec3d* position, weapon_round* round,
                                              ground_object_entry* excluded, int32_t radius)
{
    if (!position || radius <= 0)
        return;
    ground_object_entry* found[sweep_limit];
    vec3d at[sweep_limit];
    int32_t count = 0;
    vec3d p{};
    for (ground_object_entry* e = get_ground_object_in_range(position, radius, &p, 0); e && count < sweep_limit;
         e = get_ground_object_in_range(position, radius, &p, 1)) {
        // Filtered here so that entries which cannot be hurt don't use up the 1,024 places.
        if (e == excluded || entry_destroyed(e) || shape_strength(ground_object_shape(e)) == indestructible)
            continue;
        found[count] = e;
        // The position is copied for each entry, since the next search call writes over p.
        at[count++] = p;
    }
    for (int32_t i = 0; i < count; i++) {
        ground_object_entry* e = found[i];
        // Read before the damage, because a destroyed entry turns into its crater and the scoring
        // needs the old shape.
        const int32_t shape = ground_object_shape(e);
        // A bridge section that fell earlier in this loop may have brought down this one.
        if (entry_destroyed(e))
            continue;
        damage_ground_object(e, &at[i], round, position);
        if (entry_destroyed(e))
            auxillary_effects(round, entry_side(e), shape, nullptr);
    }
}

void damage_anything_in_range(const vec3d* position, weapon_round* round)
{
    note_round_call("damage_anything_in_range", position, round);
    // The call is put in the trace even when the weapon harms nothing.
    if (!position || !round || round->type == no_damage_weapon)
        return;
    initialise_max_damage();
    blow_up_weapon_object(round, 0, 0, position);
    const int32_t b = round_blast_radius(round);
    // Mobile objects are swept further than the formula reaches. With blast radius 1,000 the sweep
    // goes to 5,000 while damage stops at 2,000; in between, the player's aircraft is still shaken
    // and a wingman still calls out, because both follow from the pass through
    // damage_mobile_object.
    damage_mobiles_in_range_exclusive(position, round, nullptr, 5 * b);
    damage_ground_objects_in_range_exclusive(position, round, nullptr, 2 * b);
}

void do_damage_to_ground_object(ground_object_entry* entry, const vec3d* hit, weapon_round* round,
                                const vec3d* round_position)
{
    note_round_call("do_damage_to_ground_object", hit, round);
    if (!entry || !hit || !round_position)
        return;
    initialise_max_damage();
    const int32_t shape = ground_object_shape(entry);
    const bool was_destroyed = entry_destroyed(entry);
    const int32_t dealt = damage_ground_object(entry, hit, round, round_position);
    // Compares before and after, so hitting a wreck is not taken for a new kill.
    const bool fell = !was_destroyed && entry_destroyed(entry);
    int32_t radius = 2 * round_blast_radius(round);
    // An object that falls can widen the sweep with its own secondary blast: a round of radius 500
    // sweeps 1,000, but a fallen shape with secondary radius 800 makes it 1,600.
    if (fell && 2 * shape_secondary_radius(shape) > radius)
        radius = 2 * shape_secondary_radius(shape);
    if (!entry_destroyed(entry) && dealt > 10)
        partly_blow_up_ground_object(entry, hit);
    // The entry has already had its share from the direct hit and is left out. The sweep is
    // centred on the round, not on the point of the hit.
    damage_ground_objects_in_range_exclusive(round_position, round, entry, radius);
    damage_mobiles_in_range_exclusive(round_position, round, nullptr, radius);
    // Only the hit that destroys it scores.
    if (fell)
        auxillary_effects(round, entry_side(entry), shape, nullptr);
}

void do_damage_to_mobile_object(object_3d_instance* object, weapon_round* round, const vec3d* position)
{
    note_round_call("do_damage_to_mobile_object", position, round);
    drone_record* drone = drone_of(object);
    if (!drone || !position)
        return;
    initialise_max_damage();
    const bool was_dead = already_dead(drone);
    const int32_t dealt = damage_mobile_object(object, round, position);
    const bool died = !was_dead && already_dead(drone);
    // Only a survivor that took more than 10 shows partial damage; one that died has had its full
    // blast in the kill.
    if (!already_dead(drone) && dealt > 10)
        partly_blow_up_mobile_object(object, get_drone_speed(drone));
    // After a direct hit both sweeps use twice the blast radius, unlike the wider sweep for
    // mobiles in damage_anything_in_range.
    const int32_t radius = 2 * round_blast_radius(round);
    damage_ground_objects_in_range_exclusive(position, round, nullptr, radius);
    damage_mobiles_in_range_exclusive(position, round, object, radius);
    if (died)
        auxillary_effects(round, get_drone_side(drone), object->shape, drone);
}

// ---- Score and friendly fire -----------------------------------------------------------------------

void do_scoring(int32_t)
{
    // The points depend on forces_type alone, not on the shape: type 0 gives 401 and type 3 gives
    // 601.
    quick_start_score += (forces_type + 6) * 1000 / 15 + 1;
}

void auxillary_effects(weapon_round* round, int32_t side, int32_t shape, drone_record*)
{
    if (!shape_is_scored(shape) || !players_round(round))
        return;
    // Every side but the allied one scores, including side 0.
    if (side != allied_side) {
        do_scoring(shape);
        return;
    }
    static const char* const warnings[] = {"HIT ALLIED TGT", "CEASE FIRE", "HOLD YOUR FIRE", "FRIENDLY FIRE"};
    // The flag runs 0, 1, 2, 3, 4 and back to 1, so the four messages come in turn and then
    // repeat. The range check keeps the starting 0 from reading before the table.
    const int32_t n = friendly_fire_flag - 1;
    if (n >= 0 && n <= 3)
        add_comms_panel_message(warnings[n], 3, 200);
    friendly_fire_flag = n == 3 ? 1 : friendly_fire_flag + 1;
}

// ---- The player's aircraft -------------------------------------------------------------------------

static int32_t user_damage_roll()
{
    // These rolls have a seed of their own, so they don't shift the sequence that calculate_damage
    // draws from. The advanced seed has to be written back, or each roll would be the same.
    auto seed = static_cast<uint32_t>(user_damage_seed);
    const int32_t value = lcg_random(&seed);
    user_damage_seed = static_cast<int32_t>(seed);
    return value;
}

// What a failure needs fitted.
enum : int32_t {
    fitted_always,
    fitted_lantirn,         // any LANTIRN value
    fitted_lantirn_pod,     // LANTIRN value 1
    fitted_recon_pod,       // sensor type 5
};

// One entry of a failure list: the fault bit (-1 none) and its text, or one of the engine model's
// failures, started while its fault word is clear.
struct user_failure {
    int32_t bit;
    const char* text;
    void (*generate)();
    // Must be set whenever generate is, since fail reads it before calling the generator.
    int16_t* word;
    int32_t fitted;
};

// The lightest list, for a severity of 6 to 11. Each entry is equally likely to be picked, and a
// pick that is not fitted or has already failed is not rolled again.
static const user_failure list_a[] = {
    {fault_speedbrake, "SPEEDBRAKE JAMMED", nullptr, nullptr, fitted_always},
    {fault_apu_fire, "APU FIRE", nullptr, nullptr, fitted_always},
    {fault_flaps, "FLAPS JAMMED", nullptr, nullptr, fitted_always},
    {-1, nullptr, generate_afterburner1_fault, &skarn_faults.afterburner_failure[0], fitted_always},
    {-1, nullptr, generate_afterburner2_fault, &skarn_faults.afterburner_failure[1], fitted_always},
    {fault_autopilot, "AUTOPILOT FAIL", nullptr, nullptr, fitted_always},
    {fault_hook, "ARRESTOR HOOK JAMMED", nullptr, nullptr, fitted_always},
    {fault_jettison, "JETTISON SYSTEM FAIL", nullptr, nullptr, fitted_always},
    {fault_laser_designator, "LASER DESGTR FAIL", nullptr, nullptr, fitted_lantirn},
    {fault_recon_pod, "RECON POD FAIL", nullptr, nullptr, fitted_recon_pod},
    {fault_iff, "IFF FAIL", nullptr, nullptr, fitted_always},
    {fault_nctr, "NCTR FAIL", nullptr, nullptr, fitted_always},
    {fault_rwr, "RWR FAIL", nullptr, nullptr, fitted_always},
};

// For a severity of 12 to 19. The entry with neither a bit nor a generator makes that pick fail
// nothing.
static const user_failure list_b[] = {
    {fault_gear_damage, "GEAR JAMMED", nullptr, nullptr, fitted_always},
    {fault_gun, "GUN FAIL", nullptr, nullptr, fitted_always},
    {fault_pnvs, "PNVS FAIL", nullptr, nullptr, fitted_always},
    {fault_ew, "EW FAIL", nullptr, nullptr, fitted_always},
    {fault_threat_warning, "THREAT WARN FAIL", nullptr, nullptr, fitted_always},
    {fault_radar, "RADAR FAIL", nullptr, nullptr, fitted_always},
    {fault_hud, "HUD FAIL", nullptr, nullptr, fitted_always},
    {fault_flir, "HUD FLIR FAIL", nullptr, nullptr, fitted_lantirn_pod},
    {-1, nullptr, nullptr, nullptr, fitted_always},
    {fault_ejection_seat, "EJECTOR SEAT FAIL", nullptr, nullptr, fitted_always},
    {fault_mpcd, "MPCD FAIL", nullptr, nullptr, fitted_always},
    {fault_ufc, "UFC FAIL", nullptr, nullptr, fitted_always},
    {-1, nullptr, generate_bleed_air_fail_engine1, &skarn_faults.bleed_air_failure[0], fitted_always},
    {-1, nullptr, generate_bleed_air_fail_engine2, &skarn_faults.bleed_air_failure[1], fitted_always},
    {fault_ddi_left, "DDI L FAIL", nullptr, nullptr, fitted_always},
    {fault_ddi_right, "DDI R FAIL", nullptr, nullptr, fitted_always},
    // The communications, which only garble the comms panel.
    {fault_comms, nullptr, nullptr, nullptr, fitted_always},
};

// For a severity of 20 and more, and for the direct route that opens once the total damage reaches
// 24.
static const user_failure list_c[] = {
    {-1, nullptr, generate_fault_engine1, &skarn_faults.engine_fault[0], fitted_always},
    {-1, nullptr, generate_fault_engine2, &skarn_faults.engine_fault[1], fitted_always},
    {-1, nullptr, generate_fire_engine1, &skarn_faults.engine_fire[0], fitted_always},
    {-1, nullptr, generate_fire_engine2, &skarn_faults.engine_fire[1], fitted_always},
    {-1, "L FUEL LEAK", generate_fuel_leak_left, &skarn_faults.fuel_leak[0], fitted_always},
    {-1, "R FUEL LEAK", generate_fuel_leak_right, &skarn_faults.fuel_leak[1], fitted_always},
    {fault_cabin_pressure, "PRESSURE LOSS", nullptr, nullptr, fitted_always},
    {fault_flight_control_damage, "SURFACE DAMAGE", nullptr, nullptr, fitted_always},
    {fault_electrical, "ELECTRIC FAIL", nullptr, nullptr, fitted_always},
    {fault_hydraulic_oil, "HYD OIL LEAK", nullptr, nullptr, fitted_always},
    {fault_oxygen, "OXYGEN FAIL", nullptr, nullptr, fitted_always},
};

static bool equipment_fitted(int32_t fitted)
{
    switch (fitted) {
    case fitted_lantirn: return is_lantirn_fitted() != 0;
    case fitted_lantirn_pod: return is_lantirn_fitted() == 1;
    case fitted_recon_pod: return is_sensor_fitted(5) != 0;
    default: return true;
    }
}

static void fail(const user_failure& f)
{
    if (!equipment_fitted(f.fitted))
        return;
    // Either kind of failure starts only while it is clear, so a second pick adds no message and
    // doesn't restart it.
    if (f.generate) {
        if (*f.word)
            return;
        f.generate();
    } else if (f.bit >= 0) {
        if (skarn_fault_bit(f.bit))
            return;
        set_skarn_fault_bit(f.bit, 1);
    } else {
        return;
    }
    // Reached only when the failure is new. Entries without a text fail without a message from
    // here.
    if (f.text)
        add_comms_panel_message(f.text, 3, 400);
    if (f.bit == fault_apu_fire)
        toggle_apu_fire_light_on();
    // Both start times are taken at the moment of the failure; the check above keeps a later pick
    // from moving them.
    if (f.bit == fault_electrical)
        electrical_failure_start_time = total_shutdown_start_time = game_clock_time;
}

template <int32_t n>
static void fail_one_of(const user_failure (&list)[n])
{
    fail(list[user_damage_roll() % n]);
}

void damage_user_item(double strength, int32_t new_damage)
{
    if (!user_drone)
        return;
    const double a = new_damage;
    // A negative strength scales the new damage down towards 0, and a positive one pulls it
    // towards 30. For 10 new points, -0.5 gives 5, which fails nothing, and 0.5 gives 20, which
    // picks from list_c.
    const auto s = static_cast<int32_t>(strength < 0 ? a * (1 + strength) : a + strength * (30 - a));
    // From 24 points of total damage on, two rolls in ten go straight to the worst list, however
    // light the new hit was.
    if (user_drone->damage >= 24 && user_damage_roll() % 10 > 7) {
        fail_one_of(list_c);
        return;
    }
    if (s < 6)
        return;
    if (s < 12)
        fail_one_of(list_a);
    else if (s <= 19)
        fail_one_of(list_b);
    else
        fail_one_of(list_c);
}

void do_damage_to_user()
{
    if (!user_drone)
        return;
    // 1.
    wobble_cockpit_now(100, 0, 159, 0.8);
    // The shaking, stress and speech come before the test for new damage, so a near miss and an
    // invulnerable player get them too.
    set_pilot_stressed(12000);
    play_random_pilot_sample(pilot_hit_row, -1);
    // 2.
    const int32_t damage = user_drone->damage;
    if (invulnerable || damage == user_drone->damage_handled)
        return;
    // Only the damage since the last call counts as new. Each path that goes on from here must set
    // damage_handled, or the same points would be counted again on the next hit.
    const int32_t a = damage - user_drone->damage_handled;
    // 3. A light hit fails nothing more often at the easier levels.
    if (a < 12 && user_damage_roll() % 100 > 9 * (forces_type + 1)) {
        // At forces_type 0 rolls of 10 to 99 end here, about 90 light hits in 100; at type 3 it is
        // 37 to 99, about 63.
        user_drone->damage_handled = static_cast<uint8_t>(damage);
        return;
    }
    // 4.
    const int32_t capacity = shape_strength(user_drone->object.shape);
    // One chance of a failure for each full 10 points of total damage, so an aircraft with less
    // than 10 loses nothing.
    for (int32_t i = 0; i < damage / 10; i++) {
        const int32_t roll = user_damage_roll();
        // The first pass always goes on. Later ones depend on the new damage: with 15 new points,
        // remainders 16 to 29 skip the pass, and from 29 points on none is skipped.
        if (i > 0 && a < roll % 30)
            continue;
        // Four rolls of 0 to 49 add up to 0 to 196, which makes a strength of -1.00 to 0.96, with
        // values near the middle much likelier than the ends.
        int32_t sum = 0;
        for (int32_t k = 0; k < 4; k++)
            sum += user_damage_roll() % 50;
        damage_user_item((sum - 100) * 0.01, a);
        // Three quarters of the strength, tested without division: with capacity 40 it holds from
        // 30 points on.
        if (damage * 4 >= capacity * 3 && game_clock_time - chicken_time > 0)
            chicken_time = game_clock_time + 60000;
    }
    // 5.
    user_drone->damage_handled = static_cast<uint8_t>(damage);
}

} // namespace skarn
