// source/weapons/weapons.cpp
#include "source/weapons/weapons.h"

#include <cstdio>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "library/3dvisual/features.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/random.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/maths/trig.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/avionics.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/menus/gameflow.h"
#include "source/sound/gamefx.h"
#include "source/sound/sound.h"
#include "source/weapons/damage.h"
#include "source/controls.h"
#include "source/forces.h"
#include "source/gameloop.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/humans.h"
#include "source/gameplay/gameplay.h"
#include "source/models/model.h"

namespace skarn {

// Keeps the weapon state of one flight and steps it with the game. initialise_weapons resets the
// timers, gun sound latches and random sequence; update_weapons then moves rounds and jettisoned
// stores on, updates the gun sounds and may play radio chatter. The target functions score objects
// from shape header data and range, and turn the current target's position into a heading and
// pitch seen from the aircraft. Chatter draws from the weapon random sequence that
// get_weapon_random also hands to callers, so an extra draw anywhere shifts the later ones.
int32_t smoke_density = 3;
int32_t smoke_lifetime = 600;
int32_t auto_master_arm;
int32_t infinite_weapons;
int32_t invulnerable;
int32_t global_laser_timeout;



static uint32_t weapon_random = 1;
int32_t user_damage_seed;


// Each pair is a two-step latch: the sound update copies this_round into last_round and clears it,
// so a set flag counts for one update.
int32_t gun_fired_this_round, gun_fired_last_round;
int32_t cannon_pod_fired_last_round;
int32_t cannon_pod_fired_this_round;
int32_t play_next_random_effect_time = 6000;
int32_t first_time_random_message_played;

void initialise_weapons()
{
    note_call("initialise_weapons");
    // The damage seed comes from the shared generator, while the weapon sequence restarts at 1 and
    // repeats if the same draws are made.
    user_damage_seed = static_cast<int32_t>(two_step_shared_random());
    weapon_random = 1;
    if (get_game_flow() == game_flow_quick_start) {
        infinite_weapons = 1;
        switch_mfd_sms_mode_lock(0);
    } else {
        switch_mfd_sms_mode_lock(1);
    }
    initialise_vek_weapons();
    // The rounds of the last flight are gone; each designation is its owner's to release.
    initialise_rounds();
    last_round = nullptr;
    initialise_jettison_status();
    friendly_fire_flag = 0;
    chicken_time = 0;
    // At 200 ticks a second this is five minutes before clock zero, so a new flight starts with
    // the last attack well in the past.
    ships_attacked_time = -60000;
    ewr_warning_time = 0;
    bandit_warning_time = 0;
    play_next_random_effect_time = 6000;
    gun_fired_this_round = gun_fired_last_round = 0;
    cannon_pod_fired_this_round = cannon_pod_fired_last_round = 0;
}

// The internal gun's sound ends when it stops firing, and a sound left playing without any
// firing is stopped too.
static void update_internal_gun_sound()
{
    // The first test catches the update in which firing ends; the second needs two updates without
    // firing and asks the sound system itself.
    if (gun_fired_last_round && !gun_fired_this_round)
        stop_gattling_gun_sound();
    else if (!gun_fired_last_round && !gun_fired_this_round && sound_is_currently_playing(gattling_gun_effect))
        stop_gattling_gun_sound();
    // Copy before clearing: the other way round, last_round would be 0 on each update and the end
    // of a burst would go unnoticed.
    gun_fired_last_round = gun_fired_this_round;
    gun_fired_this_round = 0;
}

// The gun pod's sound is heard only from the views by the aircraft: the pilot's, the cinematic
// and the onboard camera.
static void update_cannon_pod_sound()
{
    // Stopping does not depend on the view, but starting needs both the first update of a burst
    // and a nearby view. Switching to such a view in mid-burst therefore starts nothing.
    if (cannon_pod_fired_last_round && !cannon_pod_fired_this_round)
        stop_cannon_gun_sound();
    else if (cannon_pod_fired_this_round && !cannon_pod_fired_last_round &&
             (view_mode == 0 || view_mode == 3 || view_mode == 4))
        start_cannon_gun_sound();
    cannon_pod_fired_last_round = cannon_pod_fired_this_round;
    cannon_pod_fired_this_round = 0;
}

void update_weapons()
{
    update_rounds();
    update_jettison_status();
    if (!in_cockpit)
        position_turret_gun();
    // Repeated on each update, so arming on the ground does not outlast the next one.
    if (skarn_landed)
        armed = 0;
    update_internal_gun_sound();
    update_cannon_pod_sound();
    play_random_radio_effect();
}

// ---- Radio chatter --------------------------------------------------------------------------------

struct effect_range {
    // Both ends are included; a single effect has first equal to last.
    int32_t first, last;
};
static constexpr effect_range chatter_set_a[] = {
    {51, 58},  {60, 60},   {63, 64},   {66, 68},   {70, 73},   {75, 90},   {92, 98},   {101, 106},
    {109, 116}, {118, 118}, {120, 120}, {122, 122}, {124, 124}, {127, 129},
};
// Everything here also lies in set A, so testing set A first loses none of these effects.
static constexpr effect_range chatter_set_b[] = {
    {51, 51},  {53, 58},   {63, 64},   {66, 68},   {70, 73},   {75, 77},   {79, 88}, {90, 90},
    {92, 97},  {101, 101}, {106, 106}, {109, 109}, {114, 116}, {118, 118}, {120, 120}, {129, 129},
};

template <size_t n>
static int32_t in_ranges(const effect_range (&set)[n], int32_t effect)
{
    for (const effect_range& r : set)
        if (effect >= r.first && effect <= r.last)
            return 1;
    return 0;
}

int32_t is_chatter_effect(int32_t effect) { return in_ranges(chatter_set_a, effect); }
int32_t is_early_chatter_effect(int32_t effect) { return in_ranges(chatter_set_b, effect); }

static constexpr int32_t chatter_quiet_until = 24000;       // the first 2 minutes
static constexpr int32_t chatter_narrow_until = 48000;      // set B to the fourth minute
// Effect 59 is in neither table, so a random draw cannot select it.
static constexpr int32_t first_chatter_effect = 59;

// Returns the effect played, or 0 for silence. Once the waiting time is over, each update makes
// one draw until one is accepted; a refused draw sets no new time but still advances the weapon
// sequence.
int32_t play_random_radio_effect()
{
    const int32_t flow = get_game_flow();
    if (flow == game_flow_quick_start || flow == game_flow_training)
        return 0;
    if (game_mode == 1 || game_mode == 4 || game_mode == 5 || accelerated_time != 1)
        return 0;
    if (game_clock_time < play_next_random_effect_time)
        return 0;
    // A draw of 8 gives effect 59, which set A refuses; a draw of 9 gives 60, which passes.
    int32_t effect = 51 + get_weapon_random() % 80;
    if (!is_chatter_effect(effect))
        return 0;
    // In the quiet period the draw merely decides when the single opening message plays; its
    // number is then replaced by 59.
    if (game_clock_time < chatter_quiet_until) {
        if (first_time_random_message_played)
            return 0;
        first_time_random_message_played = 1;
        effect = first_chatter_effect;
    } else if (game_clock_time < chatter_narrow_until && !is_early_chatter_effect(effect)) {
        return 0;
    }
    play_radio_effect(effect);
    // The next message is due 4000 to 7999 ticks later for a non-negative draw, about 20 to 40
    // seconds.
    play_next_random_effect_time = game_clock_time + get_weapon_random() % 4000 + 4000;
    return effect;
}

// ---- Target priorities --------------------------------------------------------------------------

static constexpr int32_t nineteen_miles = 25681920;
// A statute mile is 1,351,680 world units, 256 to the foot.
static constexpr int32_t twenty_miles = 27033600;
static constexpr int32_t forty_nine_miles = 66232320;
static constexpr int32_t fifty_miles = 67584000;

// The range term: 10,000 over 20 statute miles, the same from 20 miles on as at 19.
static int64_t range_penalty(int32_t range)
{
    // Ten miles costs 5,000 points, and 20 miles or more costs 9,500. The 64-bit type is needed
    // because 10000 times the range overflows 32 bits.
    const int64_t r = range >= twenty_miles ? nineteen_miles : range;
    return 10000 * r / twenty_miles;
}

// A score below 0 is no priority at all; as an absolute value a farther target would outrank
// a nearer one.
static int32_t priority_score(int64_t p)
{
    // Stopping at 0 also keeps a poor score apart from -1, which the callers return for something
    // that is no target.
    if (p < 0)
        return 0;
    return static_cast<int32_t>(p > INT32_MAX ? INT32_MAX : p);
}

// to - from on each axis, wrapping as the map's unsigned coordinates do.
static void offset_between(const int32_t from[3], const int32_t to[3], int32_t out[3])
{
    // Unsigned subtraction gives the short way across the wrap: from 0x7FFFFFF0 to 0x80000010 is
    // 32.
    for (int32_t i = 0; i < 3; i++)
        out[i] = static_cast<int32_t>(static_cast<uint32_t>(to[i]) - static_cast<uint32_t>(from[i]));
}

static int32_t range_between(const int32_t from[3], const int32_t to[3])
{
    int32_t d[3];
    offset_between(from, to, d);
    return get_3d_range(d[0], d[1], d[2]);
}

// A ground target off the nose loses priority the farther it lies abeam and the farther away it
// is (ahead or behind alike); one more abeam than along the heading has none.
static int64_t ground_target_priority(int64_t p, const int32_t d[3], int32_t range)
{
    // Turns the map offset into distances along and across the cockpit heading; height plays no
    // part. The sines are scaled by 2^31, hence the division.
    const binary_angle h = cockpit_display_values.heading;
    const int64_t s = table_sine(h), c = table_cosine(h);
    int64_t along = (d[0] * s + d[1] * c) / 2147483648LL;
    int64_t across = (d[0] * c - d[1] * s) / 2147483648LL;
    along = along < 0 ? -along : along;
    across = across < 0 ? -across : across;
    // Also guards the division by along below. The limit is 45 degrees either side of the heading
    // line.
    if (along == 0 || along <= across)
        return 0;
    const int64_t r = range >= fifty_miles ? forty_nine_miles : range;
    // With p 8000, across half of along and a range of 25 miles, the loss is 4000 * 25 / 800 =
    // 125, leaving 7875. The loss stays below a sixteenth of p.
    const int64_t loss = p * across / along * r / (int64_t{16} * fifty_miles);
    return p - loss;
}

// Returns -1 for no target, otherwise a score from 0 up. The range is measured from the given
// point, but the abeam loss uses the cockpit heading, so the point should be the player's
// aircraft. A base priority of 8000 at ten miles scores 3000 before any abeam loss.
int32_t get_target_priority(target_handle* handle, int32_t x, int32_t y, int32_t z)
{
    if (!handle || (handle->type != target_kind_ground_object && handle->type != target_kind_mobile_object))
        return -1;
    const int32_t shape = get_target_object_number(handle);
    int32_t at[3];
    get_target_position(handle, at);
    const int32_t from[3] = {x, y, z};
    const int32_t range = range_between(from, at);
    const object_3d_header* header = find_3d_object_header(shape);
    if (!header || header_word(header, header_target_class) == 0)
        return -1;
    const int32_t classification = get_target_classification(handle);
    // Sides 0, 1 and 3 get a small fixed score whatever the range; any other side goes on to the
    // normal scoring.
    if (classification == 2) {
        const int32_t side = get_target_side(handle);
        if (side == 0)
            return 2;
        if (side == 1 || side == 3)
            return 1;
    }
    int64_t p = header_word(header, header_base_priority);
    if (classification == 1) {
        int32_t d[3];
        offset_between(from, at, d);
        p = ground_target_priority(p, d, range);
    }
    return priority_score(p - range_penalty(range));
}

// Scores by base priority and range from the player's model alone: target class, side and heading
// are not looked at, so the result can differ from get_target_priority for the same object.
int32_t get_padlock_target_priority(const object_3d_instance* object)
{
    if (!object || !object->world || !model_vp)
        return -1;
    const object_3d_header* header = find_3d_object_header(object->shape);
    if (!header)
        return -1;
    const int32_t from[3] = {model_vp->x, model_vp->y, model_vp->z};
    const int32_t at[3] = {object->world->x, object->world->y, object->world->z};
    return priority_score(header_word(header, header_base_priority) - range_penalty(range_between(from, at)));
}

// ---- The current target's direction -----------------------------------------------------------

static constexpr int32_t ninety_degrees = 0x40000000;
// Binary angles with 2^32 to the full turn, so negative angles are the upper half of the unsigned
// range.
static constexpr int32_t plus_thirty_degrees = 0x15555555;
static constexpr int32_t minus_sixty_degrees = static_cast<int32_t>(0xD5555555u);
static constexpr int32_t plus_forty_degrees = 0x1C71C71C;

static uint32_t root_of_squares(int64_t a, int64_t b)
{
    const uint64_t ua = static_cast<uint64_t>(a < 0 ? -a : a), ub = static_cast<uint64_t>(b < 0 ? -b : b);
    const uint64_t sum = ua * ua + ub * ub;
    return isqrt64(static_cast<uint32_t>(sum), static_cast<uint32_t>(sum >> 32));
}

// The arcsine of part / whole as a signed binary angle, |part| below whole.
static int32_t arcsin_of_ratio(int64_t part, uint32_t whole)
{
    // The part must be smaller than whole: an equal pair would give 2^31, which does not fit the
    // 32-bit argument. Half of whole gives 2^30, an arcsine of 30 degrees.
    const int64_t q = part * 2147483648LL / int64_t{whole};
    return static_cast<int32_t>(table_arcsin(static_cast<int32_t>(q)));
}

// Returns 0 and leaves both outputs untouched without a target or a player model. The heading is
// an arcsine of the sideways share, so it stays within 90 degrees and does not tell a target ahead
// from its mirror image behind.
int32_t get_heading_and_pitch_to_current_target(int32_t* heading, int32_t* pitch)
{
    if (current_target.type == target_kind_none || !model_vp)
        return 0;
    const int32_t* m = model_vp->matrix;
    const int32_t from[3] = {model_vp->x, model_vp->y, model_vp->z};
    int32_t d[3];
    offset_between(from, current_target.position, d);
    int64_t axis[3];
    // Each matrix row, scaled by 2^31, projects the map offset onto one axis of the aircraft.
    for (int32_t i = 0; i < 3; i++)
        axis[i] = (int64_t{m[3 * i]} * d[0] + int64_t{m[3 * i + 1]} * d[1] + int64_t{m[3 * i + 2]} * d[2]) / 2147483648LL;
    const int64_t a = axis[0], b = axis[1], c = axis[2];
    const uint32_t h = root_of_squares(a, b);
    int32_t out_heading = 0;
    // The integer root can come out equal to the side itself, so that case is settled here before
    // arcsin_of_ratio, which needs a smaller part.
    if (h != 0)
        out_heading = h <= static_cast<uint64_t>(a < 0 ? -a : a) ? (a < 0 ? -ninety_degrees : ninety_degrees)
                                                                   : arcsin_of_ratio(a, h);
    const uint32_t l = root_of_squares(h, c);
    int32_t out_pitch = 0;
    // A zero length means the target is at the aircraft's own position; both angles stay 0 and the
    // call still succeeds.
    if (l != 0)
        out_pitch = l <= static_cast<uint64_t>(c < 0 ? -c : c) ? (c >= 0 ? plus_thirty_degrees : minus_sixty_degrees)
                                                               : arcsin_of_ratio(c, l);
    *heading = out_heading < -ninety_degrees ? -ninety_degrees : out_heading > ninety_degrees ? ninety_degrees : out_heading;
    *pitch = out_pitch < minus_sixty_degrees ? minus_sixty_degrees
             : out_pitch > plus_forty_degrees ? plus_forty_degrees
                                              : out_pitch;
    return 1;
}

// ---- The automatic gunner ------------------------------------------------------------------------

int32_t morv_laser_designator_status;
int32_t sg_status;
int32_t manual_lock_mode;
int32_t sg_target_priorities[sg_priority_slots];
// Holds 1 to 8 once each, then the 0 that ends a list.
const int32_t sg_default_target_priorities[sg_priority_slots + 1] = {2, 3, 1, 4, 5, 6, 7, 8, 0};

void disable_silicon_gunner()
{
    sg_status = 0;
    manual_lock_mode = 0;
    current_target.type = target_kind_none;
}
int32_t get_silicon_gunner_state() { return 0; }
const int32_t* get_default_sg_priorities() { return sg_default_target_priorities; }

// Takes the caller's entries up to the first 0, or until the slots are full, then appends the
// missing defaults in their order. {5, 1, 0} becomes 5, 1, 2, 3, 4, 6, 7, 8. A null list gives the
// defaults.
void set_sg_target_priorities(const int32_t* list)
{
    if (!list)
        list = sg_default_target_priorities;
    int32_t n = 0;
    // The slot test comes first, so a full list without a closing 0 is not read past its end.
    for (; n < sg_priority_slots && list[n] != 0; n++)
        sg_target_priorities[n] = list[n];
    for (int32_t d = 0; d < sg_priority_slots && n < sg_priority_slots; d++) {
        const int32_t entry = sg_default_target_priorities[d];
        bool present = false;
        // Only the defaults are checked for repeats; a repeat in the caller's own list stays and
        // takes up a slot.
        for (int32_t i = 0; i < n; i++)
            present = present || sg_target_priorities[i] == entry;
        if (!present)
            sg_target_priorities[n++] = entry;
    }
}

void play_target_recognition_sound_effect() {}
void cycle_current_target_forwards() {}

// ---- Timing, chance and sight --------------------------------------------------------------------

int32_t get_weapon_random() { return static_cast<int32_t>(advance_owner_random(&weapon_random)); }
// Reads the state without advancing it; passing the value to set_weapon_random_seed later resumes
// the sequence from the same place.
int32_t get_weapon_random_seed() { return static_cast<int32_t>(weapon_random); }
void set_weapon_random_seed(int32_t value) { weapon_random = static_cast<uint32_t>(value); }

int32_t get_laser_designation_state() { return morv_laser_designator_status; }

} // namespace skarn
