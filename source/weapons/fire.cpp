// source/weapons/fire.cpp
#include "source/weapons/fire.h"

#include <cstdlib>

#include "platform/process.h"
#include "library/debug/debug.h"
#include "library/maths/trig.h"
#include "library/system/dinput.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cameras.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/menus/gamethrd.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/sound/speech.h"
#include "source/weapons/launch.h"
#include "source/weapons/release.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Steps the player's weapon selection over the loaded stores and releases the selected weapon on
// the trigger. Selection walks the shared vek_weapons table and leaves its result in
// current_weapon, currently_armed_pod and the hardpoint's selected store. fire_weapon then tests
// trigger, attitude, speed and stores, takes the hardpoint from the first_hardpoint table and
// launches through release_store. A release counts the store down, moves the table to the mirrored
// hardpoint and sets the type's next fire time. A release programme keeps its state between calls,
// so its later groups leave only if fire_weapon goes on being called.
int32_t weapon_launch_overspeed;
int32_t current_weapon;
int32_t armed;
int32_t currently_armed_pod = -1;
int32_t wait_for_space_bar_release;
int32_t following_one_of_these_stupid_pre_programmed_drop_shite_thingies;
int32_t cc_weapon_release;

static const char fire_path[] = "\\source\\weapons\\fire";

// Where the programme's latest group left the aircraft; the distance to the next group is measured
// from here.
static int32_t programme_drop_point[3];
// Stores the programme still owes after the groups already released, counted in stores and not in
// groups.
static int32_t programme_stores_left;
// Clock tick before which the message is not posted again, so that a held trigger does not flood
// the comms panel. The next field does the same for its own message.
static int32_t wheel_in_way_timeout;
static int32_t weapon_released_timeout;

// Unrelated groups share this enum: weapon types, key scan codes, speech samples, message settings
// and display pages. Equal values in different groups have nothing to do with each other, and many
// weapon types appear below as bare numbers.
enum : int32_t {
    gun = 21,
    gun_pod = 22,
    aim_9m = 23,
    amraam = 24,
    agm_65f = 28,
    agm_88a = 42,
    slam = 45,
    kmgu = 11,
    kmgu_container = 20,
    scan_alt = 56,
    scan_return = 0x1C,

    scan_c = 0x2E,
    scan_f = 0x21,
    scan_t = 0x14,

    pilot_sample_launch = 19,
    pilot_sample_bomb = 46,
    message_priority = 2,
    message_life = 400,
    released_message_life = 200,
    hud_mode_auto_bomb = 18,
    harm_page = 4,
    maverick_page = 3,
    stores_page = 7,
    menu_page = 8,
    slam_page = 12,
    gun_switch = 2,
};

// Angles are binary, with 2^32 units to the full circle, so a signed 32-bit value spans -180 to
// +180 degrees. 75 / 360 * 2^32 gives 0x35555555.
constexpr int32_t bank_limit = 0x35555555;      // 75 degrees
constexpr int32_t aoa_limit = 0x2E38E3A1;       // 65 degrees
constexpr double least_g = 0.75;

// ---- The stores as the trigger reads them ----------------------------------------------------------

static bool valid_hardpoint(int32_t h)
{
    // vek_hardpoints is the highest index and not the count, hence the inclusive test. The
    // wrap-around arithmetic further down uses vek_hardpoint_count instead.
    return h >= 0 && h <= vek_hardpoints;
}

static bool valid_type(int32_t type)
{
    // Type 0 means no weapon and fails here, so the tables indexed by type are not read or written
    // for an empty selection.
    return type > 0 && type < vek_weapon_type_count;
}

static int32_t store_places(int32_t h)
{
    // An invalid hardpoint has 0 places. That makes loops over its stores run zero times and
    // store_type and store_rounds return 0, so callers can pass -1 without a test of their own.
    return valid_hardpoint(h) ? vek_weapons.hardpoint[h].store_places : 0;
}

static int32_t store_type(int32_t h, int32_t s)
{
    return s >= 0 && s < store_places(h) ? vek_weapons.hardpoint[h].stores[s].weapon_type : 0;
}

static int32_t store_rounds(int32_t h, int32_t s)
{
    return s >= 0 && s < store_places(h) ? vek_weapons.hardpoint[h].stores[s].rounds_left : 0;
}

static int32_t get_selected_store(int32_t h)
{
    // The value is the store index plus 1, and 0 means that no store is selected.
    return valid_hardpoint(h) ? vek_weapons.hardpoint[h].selected_store : 0;
}

static void set_selected_store(int32_t h, int32_t store)
{
    if (valid_hardpoint(h))
        vek_weapons.hardpoint[h].selected_store = store;
}

static int32_t release_count(int32_t h)
{
    // The fallback of 1 does no harm for hardpoint -1: fire_weapon's loop then finds no store with
    // rounds and stops.
    return valid_hardpoint(h) ? vek_weapons.hardpoint[h].release_count : 1;
}

static int32_t type_rounds(int32_t type)
{
    return valid_type(type) ? vek_weapons.round_count[type] : 0;
}

static int32_t first_hardpoint_of(int32_t type)
{
    return valid_type(type) ? vek_weapons.first_hardpoint[type] : -1;
}

static void set_first_hardpoint(int32_t type, int32_t h)
{
    if (valid_type(type))
        vek_weapons.first_hardpoint[type] = h;
}

// For each hardpoint in order, the first store with rounds of each type not met yet.
static void rebuild_first_hardpoints()
{
    // The table is cleared first because the walk below fills only entries that are still
    // negative; a type with no rounds left stays at -1.
    for (int32_t& h : vek_weapons.first_hardpoint)
        h = -1;
    for (int32_t h = 0; h <= vek_hardpoints; h++)
        for (int32_t s = 0; s < store_places(h); s++) {
            const int32_t type = store_type(h, s);
            // The test for a negative entry keeps the lowest hardpoint. With the same type loaded
            // on 3 and 9, the entry becomes 3 and is not overwritten at 9.
            if (valid_type(type) && store_rounds(h, s) > 0 && vek_weapons.first_hardpoint[type] < 0)
                vek_weapons.first_hardpoint[type] = h;
        }
}

// One round off the store and off the type's count, unless the weapons never run out.
static void count_down_store(int32_t h, int32_t s)
{
    // With infinite_weapons on, neither the store nor the type count changes, so tests for a type
    // running out do not fire either.
    if (infinite_weapons || store_rounds(h, s) <= 0)
        return;
    store_slot& slot = vek_weapons.hardpoint[h].stores[s];
    slot.rounds_left--;
    // The total per type is kept beside the store's own count and must fall with it, since
    // vek_weapon_available reads only the total. The test keeps it from going below 0.
    if (valid_type(slot.weapon_type) && vek_weapons.round_count[slot.weapon_type] > 0)
        vek_weapons.round_count[slot.weapon_type]--;
}

static int32_t next_fire_time(int32_t type)
{
    return valid_type(type) ? vek_weapons.next_fire_time[type] : 0;
}

static void set_next_fire_time(int32_t type, int32_t tick)
{
    if (valid_type(type))
        vek_weapons.next_fire_time[type] = tick;
}

static int32_t mirror_of(int32_t h)
{
    // An invalid hardpoint mirrors to itself, so the alternation in fire_weapon leaves it
    // unchanged.
    return valid_hardpoint(h) ? vek_weapons.mirror_hardpoint[h] : h;
}

// Where the selected store of the type leaves the aircraft, with its offset from the aircraft
// when the walk found one.
static const viewpoint* launch_viewpoint(int32_t type, const int32_t** offset)
{
    // The viewpoint must be asked for first, because launch_offset_supplied is read as the result
    // of that call. The offset handed out points at the shared launch_offset; copy_offset takes
    // the values over into the round.
    const viewpoint* v = get_morv_weapon_launch_viewpoint(type);
    *offset = launch_offset_supplied ? launch_offset : nullptr;
    return v;
}

static void lower_payload_weight(int32_t type) { weapon_update_current_payload_weight(type); }

// ---- Tests of the type and the mode ---------------------------------------------------------------

static int32_t category_of(int32_t type)
{
    // Types outside the data table get the none category, which in_correct_mode refuses while the
    // mode lock is on.
    return type > 0 && type < weapon_types ? int32_t{weapons_data[type].category} : int32_t{weapon_category_none};
}

static const char* name_of(int32_t type)
{
    return type >= 0 && type < weapon_name_count && weapon_names[type] ? weapon_names[type] : "";
}

int32_t is_required_weapon(int32_t requested, int32_t type)
{
    return requested == -1 || requested == type ? 1 : 0;
}

int32_t in_correct_mode(int32_t type)
{
    if (!mfd_sms_mode_lock)
        return 1;
    // The gun category passes in modes 1, 2 and 3, so a gun can stay selected when the master mode
    // changes between them. With the lock on, other modes accept nothing.
    const int32_t category = category_of(type);
    switch (get_aircraft_master_mode()) {
    case 1:
    case 2:
        return category == weapon_category_air_to_air || category == weapon_category_gun ? 1 : 0;
    case 3:
        return category == weapon_category_air_to_ground || category == weapon_category_bomb ||
                       category == weapon_category_gun
                   ? 1
                   : 0;
    default:
        return 0;
    }
}

int32_t is_a_weapon_which_could_have_a_program(int32_t type)
{
    return (type >= 29 && type <= 41) || type == 49 ? 1 : 0;
}

static const sms_package* selected_programme()
{
    // A program number outside the packages yields null, which callers take as no programme.
    const int32_t n = current_program_number;
    return n >= 0 && n < sms_packages ? &the_sms_packages[n] : nullptr;
}

int32_t is_the_current_weapon_and_program_ok_for_program_release(int32_t type)
{
    const sms_package* p = selected_programme();
    if (!is_a_weapon_which_could_have_a_program(type) || !p)
        return 0;
    if (p->quantity <= 0 || p->multiple <= 0)
        return 0;
    // Unless quantity equals multiple, the interval must be at least 150. Quantity 4 with multiple
    // 2 is refused at interval 100 and accepted at 150; quantity 2 with multiple 2 passes at any
    // interval.
    return p->quantity == p->multiple || p->interval >= 150 ? 1 : 0;
}

int32_t vek_weapon_available(int32_t type)
{
    if (first_hardpoint_of(type) < 0)
        return 0;
    // The type is available again on the very tick stored: with 1040 stored, tick 1039 refuses and
    // tick 1040 passes.
    if (game_clock_time < next_fire_time(type))
        return 0;
    return type_rounds(type) > 0 ? 1 : 0;
}

// ---- Launch speed limits ----------------------------------------------------------------------------

struct speed_limit {
    int32_t first, last;            // weapon types
    int32_t knots;
    const char* text;
};

// The search takes the first range that holds the type, so the rows need no sorting but should not
// overlap. A type in no row, such as the gun at 21, has no limit.
static const speed_limit speed_limits[] = {
    {16, 17, 1800, "SPEED - 1800 KTS"}, {23, 23, 1300, "SPEED - 1300 KTS"}, {24, 24, 1800, "SPEED - 1800 KTS"},
    {27, 28, 600, "SPEED - 600 KTS"},   {29, 29, 1600, "SPEED - 1600 KTS"}, {30, 41, 650, "SPEED - 650 KTS"},
    {46, 47, 650, "SPEED - 650 KTS"},   {49, 50, 650, "SPEED - 650 KTS"},   {42, 42, 1600, "SPEED - 1600 KTS"},
    {44, 45, 600, "SPEED - 600 KTS"},
};

static const speed_limit* find_speed_limit(int32_t type)
{
    for (const speed_limit& l : speed_limits)
        if (type >= l.first && type <= l.last)
            return &l;
    return nullptr;
}

int32_t weapon_launch_speed_limit(int32_t type)
{
    const speed_limit* l = find_speed_limit(type);
    return l ? l->knots : 0;
}

int32_t weapon_speed_check(int32_t type)
{
    const speed_limit* l = find_speed_limit(type);
    const double knots = cockpit_display_values.airspeed;
    // The limit itself is already too fast: type 30 is refused at 650 knots and allowed at 649.
    if (l && knots >= l->knots) {
        add_comms_panel_message("EXCEEDING LAUNCH", message_priority, message_life);
        add_comms_panel_message(l->text, message_priority, message_life);
        weapon_launch_overspeed = 1;
        return 0;
    }
    // The flag is cleared on a pass as well as set on a refusal, so it reflects the latest check
    // only, even when that check was for another type.
    weapon_launch_overspeed = 0;
    return 1;
}

// ---- Selection -------------------------------------------------------------------------------------

void notify_new_weapon_selected()
{
    // This case returns early because the code at the end switches the Maverick page off again.
    // The left display is used only if it shows the stores page; otherwise the right one changes.
    if (current_weapon == agm_65f) {
        if (get_pilot_lhs_mfd_mode() == stores_page)
            set_pilot_lhs_mfd_mode(maverick_page);
        else
            set_pilot_rhs_mfd_mode(maverick_page);
        power_up_maverick_missile();
        return;
    }
    // current_weapon must already hold the new type here, so callers store the selection first.
    switch (current_weapon) {
    case 29: case 30: case 31: case 33: case 34: case 37: case 40: case 41: case 49:
        temporary_con_delivery_mode = 1;
        break;
    case 32: case 35: case 36: case 38: case 39:
        temporary_con_delivery_mode = 0;
        break;
    case agm_88a:
        set_pilot_lhs_mfd_mode(harm_page);
        break;
    case slam:
        set_pilot_lhs_mfd_mode(slam_page);
        break;
    default:
        break;
    }
    // Another weapon has been chosen, so a display still on the Maverick page goes to the menu
    // page and the missile is powered down.
    if (get_pilot_lhs_mfd_mode() == maverick_page) {
        power_down_maverick_missile();
        set_pilot_lhs_mfd_mode(menu_page);
    }
    if (get_pilot_rhs_mfd_mode() == maverick_page) {
        power_down_maverick_missile();
        set_pilot_rhs_mfd_mode(menu_page);
    }
}

// The first store met walking 13 hardpoints from start by step (+1 or -1), each from its
// highest store down, that qualifies; 1 with its hardpoint and store index.
using store_test = bool (*)(int32_t type, int32_t requested);

static int32_t find_store(int32_t start, int32_t step, int32_t requested, store_test test, int32_t* hardpoint,
                          int32_t* store)
{
    int32_t h = start;
    for (int32_t i = 0; i < 13; i++) {
        // Stores are searched from the highest index down, the same order in which
        // highest_store_with_rounds releases them, so the selected store is the one that leaves
        // first.
        for (int32_t s = store_places(h) - 1; s >= 0; s--) {
            const int32_t type = store_type(h, s);
            if (store_rounds(h, s) > 0 && is_required_weapon(requested, type) && test(type, requested)) {
                *hardpoint = h;
                *store = s;
                return 1;
            }
        }
        // Adding the count before the remainder keeps a backward step from hardpoint 0 from giving
        // -1; it wraps to the last hardpoint.
        h = (h + step + vek_hardpoint_count) % (vek_hardpoint_count);
    }
    return 0;
}

static bool steppable(int32_t type, int32_t)
{
    // Leaving out the current type makes a step land on a different weapon even if the next
    // hardpoint carries more of the same.
    return type != current_weapon && in_correct_mode(type);
}

static bool any_store(int32_t, int32_t)
{
    return true;
}

static int32_t selected_store_has_rounds()
{
    // The stored selection is 1-based, so 0 becomes -1 here and counts as no store.
    const int32_t s = get_selected_store(currently_armed_pod) - 1;
    return currently_armed_pod >= 0 && s >= 0 && store_rounds(currently_armed_pod, s) > 0;
}

static void clear_selection()
{
    currently_armed_pod = -1;
    armed = 0;
    current_weapon = 0;
}

static void select_store(int32_t h, int32_t s)
{
    // Both selection paths go through here, so the hardpoint, the store, the type and the trigger
    // lock change together. The lock keeps a trigger already held from firing the newly chosen
    // weapon.
    currently_armed_pod = h;
    wait_for_space_bar_release = 1;
    set_selected_store(h, s + 1);
    current_weapon = store_type(h, s);
}

static int32_t step_weapon(int32_t step, int32_t requested)
{
    int32_t start;
    // With nothing selected, a forward step starts at hardpoint 0 and a backward one at the last.
    // Otherwise the walk starts beside the armed hardpoint, so its neighbours are met before it.
    if (currently_armed_pod < 0)
        start = step > 0 ? 0 : vek_hardpoints;
    else
        start = (currently_armed_pod + step + vek_hardpoint_count) % (vek_hardpoint_count);
    int32_t h = 0;
    int32_t s = 0;
    if (find_store(start, step, requested, steppable, &h, &s)) {
        const int32_t type = store_type(h, s);
        // The master mode follows the weapon: 2 for these two missiles and 3 for the rest. The gun
        // leaves the mode alone, since in_correct_mode accepts it in either.
        if (type == aim_9m || type == amraam)
            set_master_mode(2);
        else if (type == gun)
            redraw_cockpit_switch(gun_switch);      // both directions, as the forward step does
        else
            set_master_mode(3);
        // This only ever arms; with auto_master_arm off, the arm switch stays as the player left
        // it.
        if (auto_master_arm)
            armed = 1;
        select_store(h, s);
        notify_new_weapon_selected();
        return 1;
    }
    // Nothing else fits, so the present weapon is kept while it has rounds and suits the mode.
    // With a single usable type aboard, a step therefore changes nothing and does not disarm.
    if (selected_store_has_rounds() && in_correct_mode(store_type(currently_armed_pod, 0)))
        return 1;
    clear_selection();
    return 0;
}

int32_t next_weapon(int32_t requested) { return step_weapon(1, requested); }
int32_t previous_weapon(int32_t requested) { return step_weapon(-1, requested); }

int32_t assign_skarn_to_this_weapon(int32_t requested)
{
    // Starting one past the armed hardpoint makes repeated calls move on through the hardpoints
    // that carry the requested type. Unlike step_weapon, this accepts the type already selected
    // and touches neither the master mode nor the displays.
    const int32_t start = currently_armed_pod < 0 ? 0 : (currently_armed_pod + 1) % (vek_hardpoint_count);
    int32_t h = 0;
    int32_t s = 0;
    if (find_store(start, 1, requested, any_store, &h, &s)) {
        select_store(h, s);
        armed = 1;
        return 1;
    }
    if (selected_store_has_rounds())
        return 1;
    clear_selection();
    return 0;
}

int32_t select_weapon(int32_t code)
{
    if (code == (int32_t{KEY_CTRL} | scan_return))
        previous_weapon(-1);
    else
        next_weapon(-1);
    return 1;
}

static int32_t fire_key(int32_t code) { return fire_weapon(code); }

void register_weapons_keys()
{
    note_call("register_weapons_keys");     // the flight's start traces its order
    register_key(int32_t{KEY_LOW_BYTE} | scan_return, select_weapon);
    register_key(int32_t{KEY_HELD} | key_space, fire_key);
    register_key(key_space, fire_key);
    register_key(scan_c, release_chaff);
    register_key(scan_f, release_flare);
    register_key(scan_t, transmit_recon);
    register_key(int32_t{KEY_CTRL} | scan_return, select_weapon);
    register_key(KEY_CTRL | key_j, activate_emergency_jettison);
    register_key(KEY_SHIFT | key_j, activate_internal_fuel_jettison);
}

// ---- Release --------------------------------------------------------------------------------------

static int32_t bank_within_limit()
{
    // The cast reads the roll as signed, so a bank to the other side becomes negative and one
    // symmetric range covers both. 0xF0000000, for example, is -22.5 degrees.
    const int32_t roll = static_cast<int32_t>(cockpit_display_values.roll);
    return roll >= -bank_limit && roll <= bank_limit;
}

static int32_t attitude_allows_drop()
{
    // Both conditions must hold: with wings level, a push-over to 0.5 g still blocks the drop.
    return bank_within_limit() && model_g_force >= least_g;
}

static int32_t on_the_ground()
{
    return model.ground.on_ground || model.ground.on_deck;
}

static void aircraft_position(int32_t out[3])
{
    const viewpoint* p = model_vp ? model_vp : user_drone ? &user_drone->position : nullptr;
    out[0] = p ? p->x : 0;
    out[1] = p ? p->y : 0;
    out[2] = p ? p->z : 0;
}

static void start_programme()
{
    if (!is_the_current_weapon_and_program_ok_for_program_release(current_weapon))
        return;
    const sms_package* p = selected_programme();
    aircraft_position(programme_drop_point);
    // The first group is leaving now and is taken off at once. Quantity 3 with multiple 2 makes 6
    // stores, so 4 remain for two further groups. Each store of the first group sets this afresh
    // to the same number.
    programme_stores_left = p->quantity * p->multiple - p->multiple;
    following_one_of_these_stupid_pre_programmed_drop_shite_thingies = 1;
}

// 1 when the running programme releases its next group now.
static int32_t continue_programme()
{
    const sms_package* p = selected_programme();
    // The selection or the program number can change while a programme runs; it then ends instead
    // of dropping something else.
    if (!is_a_weapon_which_could_have_a_program(current_weapon) || !p) {
        following_one_of_these_stupid_pre_programmed_drop_shite_thingies = 0;
        return 0;
    }
    int32_t here[3];
    aircraft_position(here);
    // The differences are taken in 64 bits because two 32-bit positions far apart can overflow a
    // 32-bit subtraction.
    const int64_t dx = int64_t{here[0]} - programme_drop_point[0];
    const int64_t dy = int64_t{here[1]} - programme_drop_point[1];
    const int32_t range = get_approx_2d_range(static_cast<int32_t>(dx), static_cast<int32_t>(dy));
    // Positions carry 256 units to one unit of interval: an interval of 150 needs more than 38400
    // units of horizontal distance, and exactly 38400 still waits. Height plays no part.
    if (int64_t{range} <= int64_t{p->interval} * 256)
        return 0;
    // The next distance runs from where the aircraft really is, so a late group moves the later
    // ones along and does not shorten the following gap.
    programme_drop_point[0] = here[0];
    programme_drop_point[1] = here[1];
    programme_drop_point[2] = here[2];
    // The group is counted here, ahead of may_fire, so a group refused there has still been used
    // up.
    programme_stores_left -= p->multiple;
    // The last group still leaves, since 1 is returned below. The flags only stop the next call,
    // and the trigger must be let go before a new programme begins.
    if (programme_stores_left <= 0) {
        wait_for_space_bar_release = 1;
        following_one_of_these_stupid_pre_programmed_drop_shite_thingies = 0;
    }
    return 1;
}

static int32_t highest_store_with_rounds(int32_t h)
{
    for (int32_t s = store_places(h) - 1; s >= 0; s--)
        if (store_rounds(h, s) > 0)
            return s;
    return -1;
}

static int32_t is_computed_bomb(int32_t type)
{
    return type == 30 || type == 31 || type == 33 || type == 34 || type == 37;
}

static int32_t is_computed_cbu(int32_t type)
{
    return type == 40 || type == 41 || type == 49;
}

static int32_t decide_cc_release(int32_t type)
{
    // With the HUD fault set, no type counts as a computed release, and bombs then fall directly
    // on the trigger.
    const int32_t hud_ok = !skarn_fault_bit(fault_hud);
    if (is_computed_bomb(type) || is_computed_cbu(type))
        return hud_ok && (get_bomb_mode() == 1 || get_bomb_mode() == 2) ? 1 : 0;
    if (type == gun || type == gun_pod)
        return hud_ok && ((current_target.type && get_target_classification(&current_target) == 2) ||
                          get_ccwr_guns_mode())
                   ? 1
                   : 0;
    return 0;
}

static target_handle* current_target_or_none()
{
    return current_target.type ? &current_target : nullptr;
}

// In automatic bombing only the HUD releases, and only while the trigger is held.
static int32_t refused_in_automatic_bombing(int32_t code, int32_t continuing)
{
    // In that mode a call from the held key has a nonzero code and is refused, while a call with
    // code 0 passes if button 0 or Space is down. Later groups of a programme are exempt.
    return hud_mode == hud_mode_auto_bomb && !continuing && (code != 0 || !(button_down(0) || check_key(key_space)));
}

// The computed release of a bomb or dispenser: 0 refuses it; marked is set when the release
// is the solution's (then the trigger must be let go). A call automatic bombing refuses is
// refused before it asks for the trigger to be let go: the held trigger's own calls would
// otherwise keep the HUD's release from ever happening.
static int32_t computed_release_allows(int32_t type, int32_t code, int32_t continuing, int32_t* marked)
{
    if (!is_computed_bomb(type) && !is_computed_cbu(type))
        return 1;
    const int32_t ground_target = current_target.type && get_target_classification(&current_target) == 1;
    // The returned times are dropped; the calls are made for their side effects, with the function
    // chosen by weapon kind and bomb mode.
    if (view_mode != 0 && ground_target) {
        if (is_computed_cbu(type))
            get_time_to_cbu_release(nullptr);
        else if (get_bomb_mode() == 1)
            get_time_to_bomb_impact(nullptr);
        else if (get_bomb_mode() == 2)
            get_time_to_loft_release(nullptr);
    }
    // Without a computed release the bomb leaves on the trigger alone, with no target needed and
    // marked left at 0.
    if (!cc_weapon_release)
        return 1;
    if (!current_target.type)
        return 0;
    if (!get_bomb_release_allow())
        return 0;
    if (refused_in_automatic_bombing(code, continuing))
        return 0;
    wait_for_space_bar_release = 1;
    *marked = 1;
    return 1;
}

static int32_t is_designated_guided(int32_t type)
{
    // The designated, self-guided and dropped lists share no type. release_store relies on that,
    // since it tests them in turn and takes the first branch that fits.
    switch (type) {
    case 2: case 18: case 27: case 32: case 35: case 36: case 38: case 39: case 46: case 47:
        return 1;
    default:
        return 0;
    }
}

static int32_t is_self_guided(int32_t type)
{
    switch (type) {
    case 3: case aim_9m: case amraam: case agm_65f: case agm_88a: case 44: case slam:
        return 1;
    default:
        return 0;
    }
}

static int32_t is_dropped_store(int32_t type)
{
    // These are the computed bombs and dispensers plus 29 and the KMGU. The KMGU gets its own
    // branch in release_store, ahead of the general one for dropped stores.
    switch (type) {
    case kmgu: case 29: case 30: case 31: case 33: case 34: case 37: case 40: case 41: case 49:
        return 1;
    default:
        return 0;
    }
}

static drone_record* player_drone() { return user_drone; }

static target_handle* own_handle()
{
    return user_drone ? &user_drone->own_handle : nullptr;
}

// The gun's burst this frame from one launch viewpoint; returns the last round.
static weapon_round* fire_gun(int32_t type, int32_t h, int32_t s)
{
    // A faulty gun launches nothing but is not reported as refused, so fire_weapon still sets the
    // next fire time and finishes as usual.
    if (type == gun && skarn_fault_bit(fault_gun))
        return nullptr;
    if (type == gun)
        gun_fired_this_round = 1;
    else
        cannon_pod_fired_this_round = 1;
    const int32_t interval = weapons_data[type].fire_interval > 0 ? weapons_data[type].fire_interval : 1;
    // The burst covers the rounds due in one frame: a frame_time of 0.125 with an interval of 5
    // gives 0.125 * 200 / 5 = 5. A network game uses a fixed 4, whatever the frame rate.
    int32_t n = qlnet_game ? 4 : static_cast<int32_t>(frame_time * 200.0 / interval);
    const int32_t left = store_rounds(h, s);
    // The minimum of 1 comes before the cap, so a short frame still fires one round while an empty
    // store gives 0 and a null result.
    n = n < 1 ? 1 : n;
    n = n > left ? left : n;
    const int32_t* offset = nullptr;
    const viewpoint* from = launch_viewpoint(type, &offset);
    weapon_round* round = nullptr;
    for (int32_t i = 0; i < n; i++) {
        round = launch_round(construct_unguided_weapon(type, from, own_handle(), player_drone()));
        count_down_store(h, s);
        // The gun's weight falls round by round here, because fire_weapon leaves both gun types
        // out of its own weight update.
        if (type == gun)
            lower_payload_weight(type);
    }
    return round;
}

static void copy_offset(weapon_round* round, const int32_t* offset)
{
    if (!round || !offset)
        return;
    for (int32_t i = 0; i < 3; i++)
        round->launch_offset[i] = offset[i];
}

static void after_harm_launch()
{
    // This has to run after the round is counted down. Only when the last one is gone are the HARM
    // mode and target cleared and the left display moved off its page.
    if (type_rounds(agm_88a) != 0)
        return;
    harm_mode = 3;
    harm_current_ground_target_drone = nullptr;
    harm_current_ground_target_gameplay_object = nullptr;
    found_a_sp_harm_threat = 0;
    if (get_pilot_lhs_mfd_mode() == harm_page)
        set_pilot_lhs_mfd_mode(stores_page);
}

// One release of the type from the hardpoint's store s; the round launched (the gun's last), or
// none. Returns 0 in place of a round when the release is refused (out: refused).
static weapon_round* release_store(int32_t code, int32_t type, int32_t h, int32_t s, int32_t continuing,
                                   int32_t marked, int32_t* refused)
{
    target_handle* target = current_target_or_none();
    const int32_t* offset = nullptr;
    weapon_round* round = nullptr;
    // The automatic bombing test comes before anything is built or counted, so a refusal here has
    // launched nothing.
    if (is_designated_guided(type) || is_dropped_store(type)) {
        if (refused_in_automatic_bombing(code, continuing)) {
            *refused = 1;
            return nullptr;
        }
        // The message is held back for 400 ticks, so a group of several stores announces itself
        // once.
        if (marked && game_clock_time > weapon_released_timeout) {
            add_comms_panel_message("WEAPON RELEASED", message_priority, released_message_life);
            weapon_released_timeout = game_clock_time + 400;
        }
        // Only a fresh release may start a programme; restarting it from a later group would reset
        // the count and it would not end.
        if (!continuing)
            start_programme();
    }
    if (is_designated_guided(type) || is_self_guided(type)) {
        const viewpoint* from = launch_viewpoint(type, &offset);
        // Designated types get the player's own handle as designator, and self-guided ones get
        // none.
        target_handle* designator = is_designated_guided(type) ? own_handle() : nullptr;
        // Without a HARM ground target of either kind, the missile leaves with no target, even if
        // the player has a current one.
        if (type == agm_88a && !harm_current_ground_target_drone && !harm_current_ground_target_gameplay_object)
            target = nullptr;
        round = launch_round(construct_guided_weapon(type, from, designator, own_handle(), target, player_drone()));
        copy_offset(round, offset);
        notify_launch_morv_weapon(round);
        notify_iti_missile_launch(round);
        count_down_store(h, s);
        if (is_self_guided(type)) {
            if (type == agm_88a)
                after_harm_launch();
            play_random_pilot_sample(pilot_sample_launch, 0);
            // The target moves on only after the round has been built with the present one.
            if (type == agm_65f)
                cycle_current_target_forwards();
        }
    } else if (type == 25 || type == 26) {
        const viewpoint* from = launch_viewpoint(type, &offset);
        round = launch_round(construct_unguided_weapon(type, from, own_handle(), player_drone()));
        // Bit 2 marks a round of these types launched with no current target.
        if (round && !current_target.type)
            round->flags = static_cast<uint8_t>(round->flags | (1u << 2));
        copy_offset(round, offset);
        notify_launch_morv_weapon(round);
        count_down_store(h, s);
        play_random_pilot_sample(pilot_sample_launch, 0);
    } else if (type == gun || type == gun_pod) {
        // The guns return here, so last_round and the speech samples below are not touched by a
        // burst.
        return fire_gun(type, h, s);
    } else if (type == kmgu) {
        const viewpoint* from = launch_viewpoint(type, &offset);
        // One store becomes 37 rounds: 36 of the KMGU type and then the container. The store is
        // counted down once, and the container is the round returned.
        for (int32_t i = 0; i < 37; i++) {
            round = launch_round(construct_simple_weapon(i < 36 ? kmgu : kmgu_container, from, own_handle(), 0,
                                                         player_drone()));
            notify_launch_morv_weapon(round);
        }
        count_down_store(h, s);
    } else if (is_dropped_store(type)) {
        const viewpoint* from = launch_viewpoint(type, &offset);
        // Only round class 4 passes its spread on; other dropped stores pass 0.
        const int32_t value = weapons_data[type].round_class == 4 ? weapons_data[type].spread : 0;
        round = launch_round(construct_simple_weapon(type, from, own_handle(), value, player_drone()));
        notify_launch_morv_weapon(round);
        count_down_store(h, s);
    } else {
        debug_log_fatal_long("Morv (oh hang on, its an vek now (no, make that an Skarn)) can't fire weapon requested: %s(%d).",
                             fire_path, __LINE__, name_of(type), type);
        *refused = 1;
        return nullptr;
    }
    last_round = round;
    if (type == 27 || type == 25 || type == 26)
        play_random_pilot_sample(pilot_sample_launch, 0);
    if (category_of(type) == weapon_category_bomb)
        play_random_pilot_sample(pilot_sample_bomb, 0);
    return round;
}

// Step 1 and 3's tests before anything is released; 0 refuses.
static int32_t may_fire(int32_t continuing)
{
    const int32_t type = current_weapon;
    if ((type == slam || type == 44 || type == 46 || type == 47) && !attitude_allows_drop())
        return 0;
    if (type == slam && !clear_to_fire_slam())
        return 0;
    if (type == agm_65f && !clear_to_fire_ir_maverick())
        return 0;
    // Any gear state other than 0 blocks the pod. The refusal holds on each call, but the message
    // comes at most once in 400 ticks.
    if (type == gun_pod && get_gear_state() != 0) {
        if (game_clock_time >= wheel_in_way_timeout) {
            add_comms_panel_message("WHEEL IN WAY", message_priority, message_life);
            wheel_in_way_timeout = game_clock_time + 400;
        }
        return 0;
    }
    if (on_the_ground())
        return 0;
    if (category_of(type) == weapon_category_bomb && !attitude_allows_drop())
        return 0;
    // Only an upper limit applies, so a negative angle of attack passes.
    if (!(model_aoa < aoa_limit))
        return 0;
    // This test posts messages, so it follows the silent attitude and ground tests; a player on
    // the ground does not get a speed warning.
    if (!weapon_speed_check(type))
        return 0;
    // Later groups of a programme skip the fire interval, because distance spaces them. If the
    // rounds run out, the store search in fire_weapon finds that instead.
    if (!continuing && !vek_weapon_available(type))
        return 0;
    return 1;
}

static int32_t finish_release(int32_t h)
{
    // h is the hardpoint the next release would use, normally the mirror of the last one fired. If
    // it is empty, s + 1 becomes 0, which marks no selection.
    const int32_t s = highest_store_with_rounds(h);
    set_selected_store(h, s + 1);
    if (s >= 0)
        return 1;
    // The table still names the hardpoint just found empty, so it is rebuilt before looking for
    // the type elsewhere. If no hardpoint has any left, the selection and the arming are dropped.
    rebuild_first_hardpoints();
    const int32_t next = first_hardpoint_of(current_weapon);
    if (next >= 0) {
        currently_armed_pod = next;
        return 1;
    }
    clear_selection();
    return 0;
}

int32_t fire_weapon(int32_t code)
{
    // 1. The crash, the held trigger, Alt and the master arm.
    if (die_flag)
        return 0;
    // Any of these also ends a running programme; it does not resume when the condition passes.
    if (wait_for_space_bar_release || check_key(scan_alt) || !armed) {
        following_one_of_these_stupid_pre_programmed_drop_shite_thingies = 0;
        return 0;
    }
    // 2. A running programme goes on on even frames only.
    int32_t continuing = 0;
    // Odd frames return 0 without ending the programme or moving its drop point.
    if (following_one_of_these_stupid_pre_programmed_drop_shite_thingies) {
        if (frame & 1)
            return 0;
        if (!continue_programme())
            return 0;
        continuing = 1;
    }
    // 3. Attitude, speed, ground and stores.
    if (!may_fire(continuing))
        return 0;
    // 4. Where from and how many.
    const int32_t type = current_weapon;
    // The hardpoint comes from the table by type and not from currently_armed_pod; the previous
    // release left the table on the side whose turn it is.
    int32_t h = first_hardpoint_of(type);
    int32_t count = release_count(h);
    // A programme sets the group size by its multiple, in place of the hardpoint's release count.
    // Its first group waits for an even frame too, like the later ones.
    if (continuing || is_the_current_weapon_and_program_ok_for_program_release(type)) {
        if (!continuing && (frame & 1))
            return 0;
        const sms_package* p = selected_programme();
        count = p ? p->multiple : count;
    }
    // 5. Each store of the group, alternating over the mirrored hardpoints.
    while (count > 0) {
        const int32_t s = highest_store_with_rounds(h);
        if (s < 0)
            break;
        // The store about to leave is marked as selected before the launch calls, which look for
        // the type's selected store.
        set_selected_store(h, s + 1);
        // This is worked out again for each store, since computed_release_allows reads it next and
        // the displays can ask for it afterwards.
        cc_weapon_release = decide_cc_release(type);
        if (type == gun && get_ccwr_guns_mode() && cc_weapon_release)
            get_gun_fire_allow();
        int32_t marked = 0;
        // A refusal here leaves the loop without finish_release; stores of the group already
        // launched stay launched.
        if (!computed_release_allows(type, code, continuing, &marked))
            return 0;
        // The guns are left out because fire_gun does this for each round of type gun.
        if (type != gun && type != gun_pod)
            lower_payload_weight(type);
        int32_t refused = 0;
        weapon_round* round = release_store(code, type, h, s, continuing, marked, &refused);
        if (refused)
            return 0;
        if (round) {
            qln_send_game_player_fired_weapon(round);
            platform::trace("fired %s from hardpoint %d", name_of(type), h);
        }
        if (current_target.type == target_kind_mobile_object) {
            drone_record* drone = get_target_as_drone_func(&current_target);
            if (drone)
                notify_drone_fired_at(drone, own_handle());
        }
        // The wait belongs to the type and not to the hardpoint: released at tick 1000 with an
        // interval of 40, the type is available again at 1040 on either side.
        set_next_fire_time(type, game_clock_time + weapons_data[type].fire_interval);
        count--;
        // With hardpoints 2 and 8 mirrored and a count of 3, stores leave from 2, 8 and 2, and the
        // table ends at 8 for the next pull. This keeps the load even on both sides.
        h = mirror_of(h);
        set_first_hardpoint(type, h);
    }
    // 6. What is left to select.
    return finish_release(h);
}

// ---- The avionics' notices ----------------------------------------------------------------------------

void notify_avionics_of_weapon_launch(weapon_round* round)
{
    notify_mfd_slam_of_weapon_launch(round);
    notify_mfd_maverick_of_weapon_launch(round);
}

void notify_avionics_of_weapon_destroyed(weapon_round* round)
{
    // Only the SLAM side hears of a round's end here, while launches go to the Maverick display as
    // well.
    notify_mfd_slam_missile_of_weapon_destroyed(round);
    notify_mfd_slam_of_weapon_destroyed(round);
}

weapon_round* get_last_round_fired() { return last_round; }
int32_t get_cc_weapon_release_state() { return cc_weapon_release; }

} // namespace skarn
