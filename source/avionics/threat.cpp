// source/avionics/threat.cpp
#include "source/avionics/threat.h"

#include <cstdlib>

#include "library/2dvisual/line2d.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/rwr.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Keeps a radar warning display: radar contacts and incoming missiles are sorted by bearing and
// range into sectors around the aircraft, then drawn as symbols on a panel. Contact reports enter
// or move entries in priority-ordered sector lists. A periodic refresh re-tests their reach, drops
// dead ones and picks a HARM target from those that are lit. Missile warnings go into separate
// lists ordered by time to impact. Drawing reads both kinds of list and shares the warning lamps
// with the refresh. The sectors must be initialised first; until then reports are only counted,
// and refresh and drawing return at once.
static const char threat_path[] = "source\\avionics\\threat";

// ---- Sectors -------------------------------------------------------------------------------------------
// Edges are whole degrees as binary angles; each sector holds the bearings above its low edge
// up to its high edge. The two sectors through 180 degrees (6 and 16) hold what no other does.
constexpr int32_t deg15 = 178956971, deg45 = 536870912, deg75 = 894784853, deg105 = 1252698795,
                  deg135 = 1610612736, deg165 = 1968526677;
// The inner ring has eight wider sectors with edges of its own, so a contact 20 degrees off the
// nose falls in sector 1 on the outer ring but in sector 12 on the inner one.
constexpr int32_t deg23 = 274400688, deg68 = 811271601, deg113 = 1348142512, deg158 = 1885013425;
// Panel offsets in 20-bit fractions, 1048576 being 1.0: p8 is 0.8 and p3 is 0.3. Outer sectors sit
// about 0.8 from the centre and inner ones about 0.4.
constexpr int32_t p8 = 838860, p7 = 734003, p4 = 419430, p3 = 314572;

// One sector's bearing span and the point on the panel about which its symbol and marks are drawn.
struct sector_row {
    int32_t low, high, panel_x, panel_y;
};
// Rows 0 to 11 are the outer ring and the rest the inner ring, each starting dead ahead. Code
// elsewhere turns an inner row into a missile list index by subtracting outer_threat_sectors, so
// the order matters.
static constexpr sector_row sector_array[threat_sector_count] = {
    {-deg15, deg15, 0, p8},       {deg15, deg45, p4, p7},       {deg45, deg75, p7, p4},
    {deg75, deg105, p8, 0},       {deg105, deg135, p7, -p4},    {deg135, deg165, p4, -p7},
    {deg165, -deg165, 0, -p8},    {-deg165, -deg135, -p4, -p7}, {-deg135, -deg105, -p7, -p4},
    {-deg105, -deg75, -p8, 0},    {-deg75, -deg45, -p7, p4},    {-deg45, -deg15, -p4, p7},
    {-deg23, deg23, 0, p4},       {deg23, deg68, p3, p3},       {deg68, deg113, p4, 0},
    {deg113, deg158, p3, -p3},    {deg158, -deg158, 0, -p4},    {-deg158, -deg113, -p3, -p3},
    {-deg113, -deg68, -p4, 0},    {-deg68, -deg23, -p3, p3},
};
// In these two rows the low edge is greater than the high edge, since the span crosses the point
// where the angle changes sign. in_span can't be true for them, so they are reached as the
// fallback.
constexpr int32_t outer_back_sector = 6, inner_back_sector = 16;

// The storage behind `threats`; entries are linked within their own sector's block and are not
// allocated one by one.
static threat_sector threat_block[threat_sector_count];
// Null until initialise_threat_warnings has run. Other functions test threats[0] to learn whether
// the lists exist.
threat_sector* threats[threat_sector_count];

// The high edge belongs to the sector and the low edge does not, so neighbours never both claim a
// bearing: exactly deg15 is in sector 0, one unit more is in sector 1.
static bool in_span(int32_t bearing, const sector_row& row) { return bearing > row.low && bearing <= row.high; }

// Searches only the ring asked for. A bearing of 170 degrees, or of -170, matches no outer row and
// so comes back as sector 6.
int32_t threat_sector_of_bearing(int32_t bearing, int32_t inner)
{
    const int32_t first = inner ? outer_threat_sectors : 0;
    const int32_t last = inner ? threat_sector_count : outer_threat_sectors;
    for (int32_t s = first; s < last; s++)
        if (in_span(bearing, sector_array[s]))
            return s;
    return inner ? inner_back_sector : outer_back_sector;
}

// ---- Radars ----------------------------------------------------------------------------------------------
constexpr int32_t nm = 1555456;
// inner_range chooses the ring and detection_range limits reach. Shape 231 at 30 * nm is on the
// outer ring and can be lit, at 20 * nm it is on the inner ring, and at 60 * nm it cannot be lit.
// The row with shape -1 ends the search in check_for_radar and must stay last.
const radar_range_row radar_ranges[radar_range_rows + 1] = {
    {231, 25 * nm, 50 * nm},  {228, 6 * nm, 20 * nm},     {234, 25 * nm, 50 * nm},   {1056, 6 * nm, 30 * nm},
    {1066, 6 * nm, 30 * nm},  {77, 0, 30 * nm},           {526, 0, 30 * nm},         {514, 5 * nm, 15 * nm},
    {489, 25 * nm, 50 * nm},  {316, 5 * nm, 15 * nm},     {99, 3888640, 8 * nm},     {100, 3888640, 8 * nm},
    {211, 3888640, 8 * nm},   {469, 5 * nm, 15 * nm},     {87, 5 * nm, 15 * nm},     {328, 0, 30 * nm},
    {46, 0, 60 * nm},         {111, 0, 60 * nm},          {84, 8 * nm, 20 * nm},     {1085, 0, 100 * nm},
    {1145, 0, 100 * nm},      {577, 40 * nm, 80 * nm},    {225, 25 * nm, 50 * nm},   {453, 25 * nm, 50 * nm},
    {320, 25 * nm, 50 * nm},  {450, 2 * nm, 8 * nm},      {64, 10 * nm, 20 * nm},    {-1, -1, -1},
};

// Covers the same shapes as radar_ranges, and a new radar needs adding to both. With a type of -1
// an entry would make no insertion sound and draw no symbol.
int32_t get_this_threat_type(int32_t shape)
{
    switch (shape) {
    case 231: case 234: case 225: case 453: case 228: case 1056: case 1066: case 577: case 64:
        return threat_type_aircraft;
    case 77: case 526: case 328: case 46: case 111:
        return threat_type_ewr;
    case 99: case 100: case 211: case 450:
        return threat_type_aaa;
    case 87: case 469: case 84:
        return threat_type_sam;
    case 1085: case 1145:
        return threat_type_awacs;
    case 489: case 320: case 316: case 514:
        return threat_type_ship;
    default:
        return -1;
    }
}

int32_t object_is_awacs(int32_t shape) { return shape == 1085 || shape == 1145 ? 1 : 0; }

static void unknown_target_type(const target_handle* threat, int line)
{
    debug_log_fatal_long("unknown target type %d", threat_path, line, threat->type);
}

// Valid only for target_kind_mobile_object; the cast does no checking, so callers test the type
// first.
static object_3d_instance* threat_instance(const target_handle* threat)
{
    return static_cast<object_3d_instance*>(threat->object);
}

// Valid only for ground objects and fixed points. The result may be null, which callers have to
// test before reading flags or fields.
static ground_object_entry* threat_entry(const target_handle* threat)
{
    return static_cast<ground_object_entry*>(threat->object);
}

// A ground handle without an object gives shape 0, which has no row in radar_ranges, so it is
// treated as having no radar.
int32_t get_threat_shape(target_handle* threat)
{
    switch (threat->type) {
    case target_kind_ground_object:
    case target_kind_fixed_point:
        return threat->object ? ground_object_shape(threat_entry(threat)) : 0;
    case target_kind_mobile_object:
        return threat_instance(threat)->shape;
    default:
        unknown_target_type(threat, __LINE__);
        return 0;
    }
}

// A mobile object's position is read live from its instance, while a ground object's comes from
// the handle.
void get_threat_position(target_handle* threat, int32_t out[3])
{
    switch (threat->type) {
    case target_kind_ground_object:
    case target_kind_fixed_point: {
        out[0] = threat->position[0];
        out[1] = threat->position[1];
        out[2] = threat->position[2];
        const ground_object_entry* e = threat_entry(threat);
        // For radar shapes the handle holds the corner of the map sector, as compile_EWR_threats
        // fills it in, and the entry's own x and y fields, scaled by 256, give the place within
        // it. Height is taken from the handle unchanged.
        if (e && object_is_radar(ground_object_shape(e))) {
            out[0] += ground_object_field_value(e, ground_object_x_field) * 256;
            out[1] += ground_object_field_value(e, ground_object_y_field) * 256;
        }
        return;
    }
    case target_kind_mobile_object: {
        const viewpoint* at = threat_instance(threat)->world;
        out[0] = at->x;
        out[1] = at->y;
        out[2] = at->z;
        return;
    }
    default:
        unknown_target_type(threat, __LINE__);
        out[0] = out[1] = out[2] = 0;
    }
}

// Returns the row index, or -1 without a radar. In that case neither range is written, so callers
// must check the result before using them.
int32_t check_for_radar(target_handle* threat, int32_t* inner_range, int32_t* detection_range)
{
    const int32_t shape = get_threat_shape(threat);
    for (int32_t i = 0; radar_ranges[i].shape != -1; i++)
        if (radar_ranges[i].shape == shape) {
            *inner_range = radar_ranges[i].inner_range;
            *detection_range = radar_ranges[i].detection_range;
            return i;
        }
    return -1;
}

// The threat's position less the aircraft's, in 64 bits' worth of care: both lie on the map.
static void threat_offset(target_handle* threat, int32_t out[3])
{
    get_threat_position(threat, out);
    // With no aircraft the absolute position is left in `out`.
    if (!user_drone)
        return;
    out[0] -= user_drone->position.x;
    out[1] -= user_drone->position.y;
    out[2] -= user_drone->position.z;
}

// Tells whether a threat is lit: its radar must have the aircraft within detection range and,
// unless its classification is 2, the aircraft must not be too close to its level.
int32_t threat_reaches_aircraft(target_handle* threat)
{
    int32_t inner, detection;
    if (!user_drone || check_for_radar(threat, &inner, &detection) < 0)
        return 0;
    int32_t d[3];
    threat_offset(threat, d);
    if (get_approx_3d_range(d[0], d[1], d[2]) > detection)
        return 0;
    if (threat->classification == 2)
        return 1;
    const int64_t horizontal = get_approx_2d_range(d[0], d[1]);
    // Widened before taking the absolute value, because the most negative 32-bit number has no
    // positive counterpart.
    const int64_t height = std::llabs(static_cast<int64_t>(d[2]));
    // 0.0175 is about the tangent of one degree. At a horizontal range of 10,000,000 units the
    // height difference must be about 175,000 or more, so an aircraft flying low drops out of
    // sight of a surface radar.
    return height >= static_cast<int64_t>(0.0175 * static_cast<double>(horizontal)) ? 1 : 0;
}

// Bearing off the nose as a signed binary angle, the form the sector table expects: zero is dead
// ahead.
static int32_t relative_bearing(const int32_t d[3])
{
    return static_cast<int32_t>(iarctan360f(d[0], d[1]) - cockpit_display_values.heading);
}

// ---- Sector lists ----------------------------------------------------------------------------------------
static int32_t same_threat(const target_handle* a, const target_handle* b)
{
    // Two separate handles can stand for one object, so comparing pointers is only the quick test.
    return a == b || targets_equivalent(a, b);
}

// Puts a sector into its starting state, with nothing used and each entry on the free list, and
// publishes it in `threats`. Whatever was listed before is forgotten.
static void empty_sector(int32_t s)
{
    threat_sector* sector = &threat_block[s];
    *sector = {};
    sector->panel_x = sector_array[s].panel_x;
    sector->panel_y = sector_array[s].panel_y;
    for (int32_t i = 0; i < threat_sector_entries; i++) {
        threat_sector_entry* e = &sector->entries[i];
        e->previous = i ? &sector->entries[i - 1] : nullptr;
        e->next = i + 1 < threat_sector_entries ? &sector->entries[i + 1] : nullptr;
    }
    sector->free_head = &sector->entries[0];
    sector->free_tail = &sector->entries[threat_sector_entries - 1];
    threats[s] = sector;
}

// Works out where a threat belongs now, without putting it there. It does have one side effect: a
// threat with no radar is taken out of the lists before -1 is returned.
int32_t get_threat_sector(target_handle* threat)
{
    int32_t inner, detection;
    if (check_for_radar(threat, &inner, &detection) < 0) {
        clear_this_threat_from_threat_warning(threat);
        return -1;
    }
    int32_t d[3];
    threat_offset(threat, d);
    const int32_t range = get_approx_3d_range(d[0], d[1], d[2]);
    // The ring depends on inner_range alone. Detection range plays no part, so a contact out of
    // reach still has a sector and is simply not lit.
    return threat_sector_of_bearing(relative_bearing(d), range <= inner);
}

static threat_sector_entry* find_in_sector(int32_t s, const target_handle* threat)
{
    // The sector must exist; get_sector_of_threat tests for null before coming here.
    for (threat_sector_entry* e = threats[s]->used; e; e = e->next)
        if (same_threat(e->threat, threat))
            return e;
    return nullptr;
}

int32_t get_sector_of_threat(target_handle* threat)
{
    for (int32_t s = 0; s < threat_sector_count; s++)
        if (threats[s] && find_in_sector(s, threat))
            return s;
    return -1;
}

static void play_insertion_sound(int32_t type)
{
    switch (type) {
    case threat_type_aaa:
    case threat_type_sam:
    case threat_type_aircraft:
    case threat_type_radar_missile:
    case threat_type_infrared_missile:
        play_threat_warning_effect();
        break;
    default:
        break;
    }
}

// Takes an entry from the free list, fills it in and links it by falling priority. Returns the
// sector, or -1 when there is no room. It does not look for duplicates, so callers search first,
// and it keeps the pointer, so the handle must outlive the entry.
int32_t insert_into_threat_sectors_list(int32_t s, target_handle* threat)
{
    threat_sector* sector = threats[s];
    // Both tests are needed: reset_threat_warnings_counter can zero the count while the entries
    // are still in use.
    if (sector->count >= threat_sector_capacity || !sector->free_head)
        return -1;
    threat_sector_entry* e = sector->free_head;
    sector->free_head = e->next;
    if (!sector->free_head)
        sector->free_tail = nullptr;
    else
        sector->free_head->previous = nullptr;
    const int32_t* at = user_drone ? &user_drone->position.x : nullptr;
    // Priority is fixed at insertion and is not updated while the threat stays in the sector; a
    // move to another sector computes it again.
    e->priority = at ? get_target_priority(threat, at[0], at[1], at[2]) : 0;
    e->reserved = 0;
    e->lit = threat_reaches_aircraft(threat);
    e->threat_type = get_this_threat_type(get_threat_shape(threat));
    e->threat = threat;
    // After every entry of equal or higher priority.
    threat_sector_entry* before = nullptr;
    threat_sector_entry* after = sector->used;
    // Stepping past equals keeps them in order of arrival: into 9, 5, 2 a new 5 goes between the
    // old 5 and the 2.
    while (after && after->priority >= e->priority) {
        before = after;
        after = after->next;
    }
    e->previous = before;
    e->next = after;
    if (before)
        before->next = e;
    else
        sector->used = e;
    if (after)
        after->previous = e;
    if (!sector->first_threat)
        sector->first_threat = e;
    play_insertion_sound(e->threat_type);
    sector->count++;
    return s;
}

// Unlinks the entry and puts it at the tail of the free list, so it is the last to be reused. A
// threat that isn't in the sector is ignored.
void remove_threat_from_sector_list(int32_t s, target_handle* threat)
{
    threat_sector* sector = threats[s];
    threat_sector_entry* e = find_in_sector(s, threat);
    if (!e)
        return;
    if (e->previous)
        e->previous->next = e->next;
    else
        sector->used = e->next;
    if (e->next)
        e->next->previous = e->previous;
    // The entry's links now belong to the free list, so a loop over the used list must have read
    // `next` before calling this.
    e->next = nullptr;
    e->previous = sector->free_tail;
    if (sector->free_tail)
        sector->free_tail->next = e;
    else
        sector->free_head = e;
    sector->free_tail = e;
    sector->count--;
    if (!sector->used)
        sector->first_threat = nullptr;
}

// The threat gets a new entry, with priority, reach and type worked out afresh and the insertion
// sound played again. The sectors must differ, which both callers check. The old entry is released
// even if the new sector had no room.
void move_current_threat(target_handle* threat, int32_t from, int32_t to)
{
    insert_into_threat_sectors_list(to, threat);
    remove_threat_from_sector_list(from, threat);
}

void clear_this_threat_from_threat_warning(target_handle* threat)
{
    const int32_t s = get_sector_of_threat(threat);
    if (s >= 0)
        remove_threat_from_sector_list(s, threat);
}

// The latest reported handle and the number of reports, both updated even before the sector lists
// exist.
target_handle* last_tracking_report;
int32_t tracking_reports;

// Entry point for a radar contact. It adds an unknown threat, moves one whose sector has changed
// and leaves the rest alone; reach is brought up to date later by update_threat_sector_list.
void notify_users_threat_warning_radar_tracked(target_handle* threat)
{
    if (!threat)
        return;
    last_tracking_report = threat;
    tracking_reports++;
    if (!threats[0])
        return;
    // Looked up before get_threat_sector, which may itself remove the threat.
    const int32_t old_sector = get_sector_of_threat(threat);
    const int32_t new_sector = get_threat_sector(threat);
    if (new_sector < 0)
        return;
    if (old_sector < 0)
        insert_into_threat_sectors_list(new_sector, threat);
    else if (old_sector != new_sector)
        move_current_threat(threat, old_sector, new_sector);
}

int32_t HARM_selectable(target_handle* threat)
{
    if (threat->type < target_kind_ground_object || threat->type > target_kind_fixed_point)
        unknown_target_type(threat, __LINE__);
    return 1;
}

// ---- State ------------------------------------------------------------------------------------------------
// The HARM list's nodes: this unit's own.
static harm_threat_node harm_threat_nodes[harm_threat_nodes_count];
// Caps the nodes taken from the pool in one build. Sectors are scanned in rising order, so the
// lower ones are served first.
constexpr int32_t harm_list_limit = 49;
// Lit threats by falling priority, rebuilt on each refresh. The nodes point at sector entries, so
// they go stale when the sector lists change.
harm_threat_node* harm_list;
harm_threat_node* end_of_harm_list;
// Points to a handle owned by whoever reported the threat. Together with harm_sector it is empty
// when null and -1.
target_handle* harm_target;
int32_t harm_sector = -1;
int32_t harm_target_type;
int32_t harm_active;
// A request to step the HARM target, used up by the next refresh.
int32_t cycle_threat;
int32_t cycle_direction = 1;
int32_t harm_weapon_selected = 1;
// A copy of the current target, renewed at each refresh, so changing it here leaves current_target
// as it was.
target_handle threat_warn_target;
int32_t bandit_call_timer;
float air_lamp_timer;
uint8_t thrt_warn_lights;

target_handle ewr_targets[max_ewr_targets];
target_handle awacs_targets[max_awacs_targets];
int32_t number_of_ewr_targets, number_of_awacs_targets;

// One list for each inner sector, at index sector less outer_threat_sectors.
missile_warning_list missiles[missile_list_count];
int32_t latest_missile_impact_time;

constexpr int32_t bandit_call_interval = 2000;  // ticks
constexpr int32_t low_altitude = 1280;          // 5 ft of radar altitude
constexpr int32_t fortifications_task = 20;

// Must run before any contact is reported. It also clears pointers to old threats, so nothing from
// an earlier flight remains selected.
void initialise_threat_warnings()
{
    note_call("initialise_threat_warnings");
    for (int32_t s = 0; s < threat_sector_count; s++)
        empty_sector(s);
    harm_list = end_of_harm_list = nullptr;
    harm_target = nullptr;
    harm_sector = -1;
    harm_target_type = 0;
    harm_active = 0;
    cycle_threat = 0;
    cycle_direction = 1;
    harm_weapon_selected = 1;
    threat_warn_target = {};
    bandit_call_timer = 0;
    air_lamp_timer = 0.0f;
    thrt_warn_lights = 0;
    for (missile_warning_list& list : missiles)
        list = {};
}

// The lists live in static arrays, so there is nothing to release.
void free_threat_warnings_memory() {}

// ---- Refresh ------------------------------------------------------------------------------------------------
static void replace_threat(target_handle* threat, int32_t s)
{
    // A threat without a radar gives -1 and has by then been removed, leaving nothing to move.
    const int32_t now = get_threat_sector(threat);
    if (now >= 0 && now != s)
        move_current_threat(threat, s, now);
}

// A drone that is dead, an instance or ground object destroyed.
static int32_t threat_gone(target_handle* threat)
{
    // When a mobile object belongs to a drone, the drone's record decides; otherwise the
    // instance's own destroyed flag does. A ground handle with no object counts as gone.
    if (threat->type == target_kind_mobile_object) {
        drone_record* drone = get_target_as_drone_func(threat);
        return drone ? drone->dead != 0 : (threat_instance(threat)->flags & instance_destroyed) != 0;
    }
    const ground_object_entry* entry = threat_entry(threat);
    return !entry || (ground_object_flags(entry) & ground_object_destroyed) != 0;
}

// Step 2c-d: 1 when the threat was removed.
static int32_t review_threat(int32_t s, threat_sector_entry* e)
{
    target_handle* threat = e->threat;
    if (threat->type == target_kind_mobile_object) {
        drone_record* drone = get_target_as_drone_func(threat);
        // A drone on fortifications_task is taken off the display even while alive.
        if (threat_gone(threat) || (drone && get_effective_task_type(drone) == fortifications_task)) {
            remove_threat_from_sector_list(s, threat);
            return 1;
        }
        const int32_t shape = threat_instance(threat)->shape;
        if (object_is_radar(shape) || object_is_awacs(shape)) {
            // Radar and AWACS shapes are followed wherever they go. Other mobile objects are
            // followed only while their drone is targeting the user's aircraft.
            replace_threat(threat, s);
        } else if (drone && user_drone && drone->target && targets_equivalent(drone->target, &user_drone->own_handle)) {
            replace_threat(threat, s);
        } else {
            // The refresh has just set this flag from range and height; clearing it afterwards
            // keeps the entry out of the HARM list and off the panel unless something else shows
            // its sector.
            e->lit = 0;
        }
        return 0;
    }
    if (threat_gone(threat)) {
        remove_threat_from_sector_list(s, threat);
        return 1;
    }
    replace_threat(threat, s);
    return 0;
}

// Collects lit threats from all sectors into one list by falling priority. It must follow the
// sector pass, which sets the lit flags and may move entries.
static void build_harm_list()
{
    harm_list = end_of_harm_list = nullptr;
    int32_t used = 0;
    for (int32_t s = 0; s < threat_sector_count; s++)
        for (threat_sector_entry* e = threats[s]->used; e && used < harm_list_limit; e = e->next) {
            if (!e->lit || !HARM_selectable(e->threat))
                continue;
            harm_threat_node* node = &harm_threat_nodes[used++];
            node->sector = s;
            node->entry = e;
            // Before the first node of equal or lower priority.
            harm_threat_node* at = harm_list;
            // Stops at an equal priority, so among equals the later find goes first: a new 5 put
            // into 9, 5, 2 lands directly after the 9.
            while (at && at->entry->priority > e->priority)
                at = at->next;
            node->next = at;
            // Without a node to go before, the new one is last and follows the old end of the
            // list.
            node->previous = at ? at->previous : end_of_harm_list;
            if (node->previous)
                node->previous->next = node;
            else
                harm_list = node;
            if (at)
                at->previous = node;
            else
                end_of_harm_list = node;
        }
}

static harm_threat_node* find_harm_node(const target_handle* threat)
{
    if (!threat)
        return nullptr;
    for (harm_threat_node* n = harm_list; n; n = n->next)
        if (same_threat(n->entry->threat, threat))
            return n;
    return nullptr;
}

// Makes a node the HARM target, or clears the target when given null. harm_target_type then keeps
// its old value, which the panel doesn't use while harm_sector is -1.
static void take_harm_node(harm_threat_node* node)
{
    harm_target = node ? node->entry->threat : nullptr;
    harm_sector = node ? node->sector : -1;
    if (node)
        harm_target_type = get_this_threat_type(get_threat_shape(harm_target));
}

// Step 4: 1 when the HARM target is to be chosen afresh.
static int32_t harm_target_needs_choosing(int32_t harm_selected)
{
    // The HARM is selected but not yet marked active, so this is a fresh selection.
    if (harm_selected && !harm_active)
        return 1;
    if (threat_warn_target.type == target_kind_none)
        return 1;
    if (harm_target && threat_gone(harm_target))
        return 1;
    if (harm_selected) {
        int32_t inner, detection;
        // The type test above has already ruled out an empty handle, which threat_gone could not
        // judge. A current target that is gone, not on side 2 or without a radar is then dropped
        // from the copy only.
        if (threat_gone(&threat_warn_target) || get_target_side(&threat_warn_target) != 2 ||
            check_for_radar(&threat_warn_target, &inner, &detection) < 0) {
            threat_warn_target.type = target_kind_none;
            return 1;
        }
    }
    // Out of reach counts as lost. The test for a destroyed target comes earlier, so this one
    // reads the position of a target still present.
    return harm_target && !threat_reaches_aircraft(harm_target);
}

// Starts at the highest priority when there is no target and otherwise steps one node, wrapping at
// the ends. With A, B, C, forward from C gives A and back from A gives C. A target no longer
// listed restarts from the matching end.
static void choose_harm_target()
{
    if (!harm_list) {
        harm_target = nullptr;
        harm_sector = -1;
        return;
    }
    if (!harm_target) {
        take_harm_node(harm_list);
        return;
    }
    harm_threat_node* at = find_harm_node(harm_target);
    if (cycle_direction)
        take_harm_node(at && at->next ? at->next : harm_list);
    else
        take_harm_node(at && at->previous ? at->previous : end_of_harm_list);
}

// Runs after build_harm_list. Any choice is made first; then the target is dropped if the HARM
// isn't the current weapon, or its sector is brought up to date.
static void update_harm_target()
{
    const int32_t harm_selected = current_weapon == harm_weapon;
    int32_t chosen = 0;
    if (harm_target_needs_choosing(harm_selected)) {
        // A choice forced by the refresh always steps forward, replacing whatever direction was
        // asked for.
        cycle_threat = 1;
        cycle_direction = 1;
    }
    if (cycle_threat) {
        choose_harm_target();
        chosen = 1;
    }
    if (!harm_selected) {
        harm_target = nullptr;
        harm_sector = -1;
        harm_active = 0;
    } else if (harm_target) {
        harm_active = 1;
        if (threat_warn_target.type != target_kind_none && !chosen) {
            // The list has been rebuilt, so the target must be found again. If it is no longer in
            // it, the highest-priority threat takes over.
            harm_threat_node* node = find_harm_node(harm_target);
            if (node)
                harm_sector = node->sector;
            else
                take_harm_node(harm_list);
        } else if (threat_gone(harm_target)) {
            take_harm_node(harm_list);
        } else {
            harm_sector = get_sector_of_threat(harm_target);
        }
    } else {
        // Marked active even without a target, so the next refresh doesn't take this for a fresh
        // selection.
        harm_active = 1;
    }
    // Cleared whether or not a HARM is selected, so a request can't linger and act later.
    cycle_threat = 0;
}

// The regular refresh: it updates reach, lamps and sectors for the listed threats, then rebuilds
// the HARM list and settles its target. The HARM steps depend on the results of the sector pass.
void update_threat_sector_list()
{
    if (!threats[0])
        return;
    // 1.
    threat_warn_target = current_target;
    // 2.
    int32_t air_lit = 0, surface_lit = 0;
    for (int32_t s = 0; s < threat_sector_count; s++) {
        for (threat_sector_entry* e = threats[s]->used; e;) {
            // Saved now because review_threat may move the entry to another sector, which puts it
            // on the free list and overwrites its links.
            threat_sector_entry* next = e->next;
            e->lit = threat_reaches_aircraft(e->threat);
            if (e->lit && e->threat->classification == 2) {
                air_lit = 1;
                thrt_warn_lights |= threat_lamp_airborne_radar;
                // One timer serves all airborne contacts, so however many are lit, more than 2000
                // ticks pass between calls.
                if (bandit_call_timer > bandit_call_interval) {
                    bandit_call_timer = 0;
                    bandits_sound_effects(e->threat);
                }
            } else if (e->lit) {
                surface_lit = 1;
                // At or below low_altitude the surface lamp stays dark even with a surface radar
                // lit.
                if (cockpit_display_values.radar_altitude > low_altitude)
                    thrt_warn_lights |= threat_lamp_surface_radar;
                else
                    thrt_warn_lights &= static_cast<uint8_t>(~threat_lamp_surface_radar);
            }
            // A removal ends this sector's pass; the next refresh continues it.
            if (review_threat(s, e))
                break;
            e = next;
        }
    }
    // 3-6.
    build_harm_list();
    // Lamps are put out only after the whole pass, since a later sector may still hold a lit
    // threat of that kind.
    update_harm_target();
    // 7.
    if (!air_lit)
        thrt_warn_lights &= static_cast<uint8_t>(~threat_lamp_airborne_radar);
    if (!surface_lit)
        thrt_warn_lights &= static_cast<uint8_t>(~threat_lamp_surface_radar);
    bandit_call_timer += frame_ticks;
}

// Only records the request; the target changes at the next refresh. Zero steps back through the
// list and any other value steps forward.
void cycle_threat_warn(int32_t direction)
{
    cycle_direction = direction;
    cycle_threat = 1;
}

// Finds the first entry with exactly this priority, scanning sectors in rising order, and reports
// its sector. When there is none, or the lists don't exist yet, the sector is -1.
int32_t get_threat_details(int32_t priority, int32_t* out_sector)
{
    for (int32_t s = 0; s < threat_sector_count; s++)
        for (threat_sector_entry* e = threats[s] ? threats[s]->used : nullptr; e; e = e->next)
            if (e->priority == priority) {
                *out_sector = s;
                return 1;
            }
    *out_sector = -1;
    return 0;
}

// Only the counts go to zero. The entries stay linked, so lit threats are still drawn, without the
// bar that marks more than one.
void reset_threat_warnings_counter()
{
    for (threat_sector* sector : threats)
        if (sector)
            sector->count = 0;
}

// Hands out the copy made at the last refresh, whose type may have been set to none while the HARM
// target was being settled.
void update_threat_warn_target(target_handle* out) { *out = threat_warn_target; }

// ---- Start-of-flight threats --------------------------------------------------------------------------
constexpr int32_t compiled_mobile_limit = 512;
// Compared with the running total, so ground radars found in earlier map sectors use up the same
// allowance. Ground objects themselves may go on to max_ewr_targets.
constexpr int32_t mobile_radar_limit = 49;

// An enemy drone still alive: only a drone's record is read.
static drone_record* live_enemy_drone(object_3d_instance* instance)
{
    // Bits 6 to 8 say what `owner` points to, and the cast below holds only for the value 1; flags
    // of 0x40, for example, pass.
    if ((instance->flags >> 6 & 7) != 1)
        return nullptr;
    drone_record* drone = static_cast<drone_record*>(instance->owner);
    return drone && !drone->dead && get_drone_side(drone) == 2 ? drone : nullptr;
}

// Gathers enemy radars from the whole map, both mobile and ground, and then reports each one. The
// sector lists keep pointers into ewr_targets, so its elements must stay valid while they are
// listed. The sectors have to be initialised beforehand.
void compile_EWR_threats()
{
    note_call("compile_EWR_threats");
    number_of_ewr_targets = 0;
    int32_t mobiles_seen = 0;
    for (int32_t sy = 0; sy < map_sectors; sy++)
        for (int32_t sx = 0; sx < map_sectors; sx++) {
            // The map is indexed with x as the major step. The limit on mobiles covers the whole
            // map and counts each object visited, whether or not it qualifies.
            for (object_3d_instance* o = mobile_object_map[sx * map_sectors + sy];
                 o && mobiles_seen < compiled_mobile_limit; o = o->next) {
                mobiles_seen++;
                drone_record* drone = live_enemy_drone(o);
                if (!drone || number_of_ewr_targets >= mobile_radar_limit)
                    continue;
                target_handle probe = drone->own_handle;
                int32_t inner, detection;
                if (probe.type != target_kind_mobile_object || check_for_radar(&probe, &inner, &detection) < 0)
                    continue;
                ewr_targets[number_of_ewr_targets++] = probe;
            }
            const ground_object_list list = get_static_sector_list(sx, sy);
            for (int32_t i = 0; i < list.count && number_of_ewr_targets < max_ewr_targets; i++) {
                ground_object_entry* e = &list.entries[i];
                const uint16_t flags = ground_object_flags(e);
                // Skips destroyed objects and keeps those whose bits 1 and 2 hold 2, the same side
                // value that live_enemy_drone asks for.
                if ((flags & ground_object_destroyed) || ((flags >> 1) & 3) != 2)
                    continue;
                target_handle handle{};
                // The type and object must be set before check_for_radar, which finds the shape
                // through them.
                handle.type = target_kind_ground_object;
                handle.object = e;
                int32_t inner, detection;
                if (check_for_radar(&handle, &inner, &detection) < 0)
                    continue;
                // A map sector is 1 << 22 units wide, so sx of 3 gives 12582912. This is the
                // sector's corner; get_threat_position adds the object's offset for radar shapes.
                handle.position[0] = sx << 22;
                handle.position[1] = sy << 22;
                handle.position[2] = get_terrain_elevation(sx << 22, sy << 22);
                ewr_targets[number_of_ewr_targets++] = handle;
            }
        }
    // Reported only when the array is complete, by address, since the lists hold on to these
    // handles.
    for (int32_t i = 0; i < number_of_ewr_targets; i++)
        notify_users_threat_warning_radar_tracked(&ewr_targets[i]);
    compile_AWACS_threats();
}

// Does the same for AWACS drones. Their shapes also have rows in radar_ranges, so one may be
// listed already; the report looks for an equivalent handle first and inserts only if it finds
// none.
void compile_AWACS_threats()
{
    number_of_awacs_targets = 0;
    int32_t mobiles_seen = 0;
    for (int32_t sy = 0; sy < map_sectors; sy++)
        for (int32_t sx = 0; sx < map_sectors; sx++)
            for (object_3d_instance* o = mobile_object_map[sx * map_sectors + sy];
                 o && mobiles_seen < compiled_mobile_limit; o = o->next) {
                mobiles_seen++;
                drone_record* drone = live_enemy_drone(o);
                if (drone && object_is_awacs(o->shape) && number_of_awacs_targets < max_awacs_targets)
                    awacs_targets[number_of_awacs_targets++] = drone->own_handle;
            }
    for (int32_t i = 0; i < number_of_awacs_targets; i++)
        notify_users_threat_warning_radar_tracked(&awacs_targets[i]);
}

// ---- Missile warnings ---------------------------------------------------------------------------------
constexpr int32_t pilot_missile_row = 5;
constexpr int32_t missile_stress_ticks = 12000;
constexpr int32_t missile_tone_time = 1000;

// Stresses the pilot, files the warning by sector and extends the warning tone. A null round is
// ignored here because deal_with_this_threat reads it without a test.
void notify_user_missile_locked(weapon_round* round, int32_t time)
{
    if (!round)
        return;
    play_random_pilot_sample(pilot_missile_row, 0);
    set_pilot_stressed(missile_stress_ticks);
    deal_with_this_threat(round, time);
    if (time <= missile_tone_time && play_lock_warning_tones) {
        // Added as unsigned values so that a large clock wraps around instead of overflowing a
        // signed sum.
        const int32_t impact = static_cast<int32_t>(static_cast<uint32_t>(game_clock_time) + static_cast<uint32_t>(time));
        // Moves only forward, so a missile due sooner can't shorten the period set by a later one.
        if (impact > latest_missile_impact_time)
            latest_missile_impact_time = impact;
    }
}

// Files a missile under the inner sector of its bearing, whatever its range, keeping each list in
// order of time to impact.
void deal_with_this_threat(weapon_round* round, int32_t time)
{
    int32_t d[3] = {round->viewpoint.x, round->viewpoint.y, round->viewpoint.z};
    if (user_drone) {
        d[0] -= user_drone->position.x;
        d[1] -= user_drone->position.y;
        d[2] -= user_drone->position.z;
    }
    const int32_t bearing = relative_bearing(d);
    int32_t s = -1;
    for (int32_t i = outer_threat_sectors; i < threat_sector_count; i++)
        if (in_span(bearing, sector_array[i]))
            s = i;
    // The sector behind the aircraft matches no span, so finding none means it is that one.
    if (s < 0)
        s = inner_back_sector;
    missile_warning_list& list = missiles[s - outer_threat_sectors];
    // A full list drops the new warning, even if that missile would arrive before the ones listed.
    if (list.count >= missile_list_capacity)
        return;
    // Slots are filled in order of arrival; the links alone give the order in time.
    missile_warning_entry* e = &list.entries[list.count];
    e->time_to_impact = time;
    // The range check protects the table lookup. Types outside it count as seeker 0 and are shown
    // as radar missiles.
    const int32_t seeker = round->type > 0 && round->type < weapon_types ? weapons_data[round->type].seeker : 0;
    e->type = seeker == 3 ? threat_type_infrared_missile : threat_type_radar_missile;
    e->relative_position[0] = d[0];
    e->relative_position[1] = d[1];
    e->relative_position[2] = d[2];
    // Before the first entry with an equal or later time.
    missile_warning_entry* at = list.head;
    while (at && at->time_to_impact < time)
        at = at->next;
    e->next = at;
    // With times 400 and 900 listed, a new 600 stops at the 900 and takes the 400 as its
    // predecessor. When no later entry exists, the old tail comes before it.
    e->previous = at ? at->previous : list.tail;
    if (e->previous)
        e->previous->next = e;
    else
        list.head = e;
    if (at)
        at->previous = e;
    else
        list.tail = e;
    list.count++;
}

// Each list is in order of time, so comparing the heads is enough. With no warnings the result is
// no_missile_time.
int32_t how_close_is_the_nearest_missile_to_me_so_i_can_play_that_annoying_missile_locked_onto_me_sound()
{
    int32_t soonest = no_missile_time;
    bool any = false;
    for (const missile_warning_list& list : missiles)
        if (list.count && list.head && (!any || list.head->time_to_impact < soonest)) {
            soonest = list.head->time_to_impact;
            any = true;
        }
    return soonest;
}

// Empties the lists so that a new set of warnings can be filed. Old slots needn't be cleared, as
// they are overwritten from index 0.
void reset_missile_warning_counter()
{
    note_call("reset_missile_warning_counter");
    for (missile_warning_list& list : missiles) {
        list.count = 0;
        list.head = nullptr;
        list.tail = nullptr;
    }
}

// ---- The panel ------------------------------------------------------------------------------------------
constexpr int32_t c = 104857;       // 0.1 in 20-bit fractions

uint16_t threat_symbol_colour() { return GetRGBColour(60, 192, 60); }
uint16_t threat_mark_colour() { return GetRGBColour(60, 128, 60); }

struct symbol_line {
    int8_t x1, y1, x2, y2;          // in units of c
};
// `lines` tells how many of the five slots are in use; the rest are zero and must not be drawn.
struct threat_symbol {
    int32_t lines;
    symbol_line line[5];
};
// Indexed by threat type. Row 0 is blank and draw_threat_symbol refuses types below 1.
static constexpr threat_symbol threat_symbols[9] = {
    {0, {}},
    {5, {{-1, -1, 1, -1}, {0, -1, 1, 0}, {-1, 0, 0, -1}, {-1, 0, 0, 1}, {0, 1, 1, 0}}},
    {4, {{-1, -1, 1, -1}, {0, -1, 0, 1}, {0, -1, -1, 1}, {0, -1, 1, 1}}},
    {3, {{-1, -1, 1, -1}, {0, -1, -1, 1}, {0, -1, 1, 1}}},
    {4, {{-1, -1, 0, 1}, {-1, -1, 0, 0}, {0, 1, 1, -1}, {0, 0, 1, -1}}},
    {4, {{0, -1, 1, 0}, {-1, 0, 0, -1}, {-1, 0, 0, 1}, {0, 1, 1, 0}}},
    {4, {{-1, 0, 0, 1}, {0, 1, 1, 0}, {-1, -1, 0, 0}, {0, 0, 1, -1}}},
    {3, {{0, -1, 1, 1}, {-1, 1, 1, 1}, {-1, 1, 0, -1}}},
    {2, {{0, -1, 1, 1}, {-1, 1, 0, -1}}},
};

// Takes ends relative to the sector's centre: in sector 1, whose panel_x is 419430, an x of -c
// lands at 314573.
static void draw_panel_line(const threat_sector* sector, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour)
{
    draw_2d_rgb_line(sector->panel_x + x1, sector->panel_y + y1, sector->panel_x + x2, sector->panel_y + y2, colour);
}

// Draws the shape and, for missiles, also lights the matching lamp, so the missile lamps follow
// what is actually drawn.
static void draw_threat_symbol(const threat_sector* sector, int32_t type)
{
    if (type < 1 || type > threat_type_infrared_missile)
        return;
    const threat_symbol& symbol = threat_symbols[type];
    const uint16_t colour = threat_symbol_colour();
    for (int32_t i = 0; i < symbol.lines; i++) {
        const symbol_line& l = symbol.line[i];
        draw_panel_line(sector, l.x1 * c, l.y1 * c, l.x2 * c, l.y2 * c, colour);
    }
    if (type == threat_type_radar_missile)
        thrt_warn_lights |= threat_lamp_radar_missile;
    if (type == threat_type_infrared_missile)
        thrt_warn_lights |= threat_lamp_infrared_missile;
}

// Outer sectors have no missile list and give null.
static const missile_warning_list* sector_missiles(int32_t s)
{
    return s >= outer_threat_sectors ? &missiles[s - outer_threat_sectors] : nullptr;
}

// The used list runs by falling priority, so the first lit entry is also the most important lit
// one.
static threat_sector_entry* first_lit(const threat_sector* sector)
{
    for (threat_sector_entry* e = sector->used; e; e = e->next)
        if (e->lit)
            return e;
    return nullptr;
}

// Step 3: the HARM sector; else the inner sector of the soonest missile; else, without the
// HARM, the sector whose first lit threat has the highest priority above 0.
static int32_t selected_sector(int32_t harm_selected)
{
    if (harm_sector >= 0)
        return harm_sector;
    int32_t best = -1;
    for (int32_t s = outer_threat_sectors; s < threat_sector_count; s++) {
        const missile_warning_list* list = sector_missiles(s);
        // While `best` is unset the comparison is skipped, and once set it is an inner sector with
        // a head, so neither pointer can be null. On equal times the lower sector stays.
        if (list->count && list->head &&
            (best < 0 || list->head->time_to_impact < sector_missiles(best)->head->time_to_impact))
            best = s;
    }
    if (best >= 0 || harm_selected)
        return best;
    // Starting at 0 leaves out priorities of zero or less, and on a tie the lower sector wins.
    int32_t best_priority = 0;
    for (int32_t s = 0; s < threat_sector_count; s++) {
        const threat_sector_entry* e = first_lit(threats[s]);
        if (e && e->priority > best_priority) {
            best_priority = e->priority;
            best = s;
        }
    }
    return best;
}

// Draws one symbol in each sector with something to show, then the marks for the selected sector.
// It relies on the sector lists and harm_sector left by the last refresh.
void draw_threat_warnings_on_panel()
{
    if (!threats[0])
        return;
    // 1.
    thrt_warn_lights &= static_cast<uint8_t>(~(threat_lamp_infrared_missile | threat_lamp_radar_missile));
    harm_active = current_weapon == harm_weapon;
    const uint16_t mark = threat_mark_colour();
    int32_t aircraft_drawn = 0;
    // 2 and 4.
    for (int32_t s = 0; s < threat_sector_count; s++) {
        const threat_sector* sector = threats[s];
        const missile_warning_list* list = sector_missiles(s);
        const int32_t missile_count = list ? list->count : 0;
        // The HARM's sector is drawn even when nothing in it is lit.
        if (!first_lit(sector) && !missile_count && s != harm_sector)
            continue;
        int32_t type;
        // The HARM target hides everything else in its sector; after it comes the soonest missile,
        // then the highest-priority threat.
        if (s == harm_sector)
            type = harm_target_type;
        else if (missile_count && list->head)
            type = list->head->type;
        else
            type = sector->used ? sector->used->threat_type : 0;
        // The bar means more than one of the same kind. The two counts aren't added, so one radar
        // and one missile don't bring it up.
        if (sector->count > 1 || missile_count > 1)
            draw_panel_line(sector, -c, c, c, c, mark);
        draw_threat_symbol(sector, type);
        aircraft_drawn |= type == threat_type_aircraft;
    }
    // 3.
    const int32_t selected = selected_sector(harm_active);
    if (selected >= 0) {
        // Two upright strokes, one on each side of the symbol, mark the selected sector.
        draw_panel_line(threats[selected], -c, -c, -c, c, mark);
        draw_panel_line(threats[selected], c, -c, c, c, mark);
    }
    // 5.
    if (aircraft_drawn) {
        thrt_warn_lights |= threat_lamp_airborne_radar;
        air_lamp_timer = 0.0f;
    } else {
        // With no aircraft symbol drawn, this function leaves the lamp alone until the timer has
        // passed 2.0, so a symbol that vanishes briefly doesn't make it flicker here.
        if (air_lamp_timer > 2.0f)
            thrt_warn_lights &= static_cast<uint8_t>(~threat_lamp_airborne_radar);
        // Growth stops once 4.0 is reached; by then the timer is well past the 2.0 it is compared
        // with.
        if (air_lamp_timer < 4.0f)
            air_lamp_timer += static_cast<float>(frame_time * accelerated_time);
    }
}

} // namespace skarn
