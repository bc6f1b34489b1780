// source/avionics/rwr.cpp
#include "source/avionics/rwr.h"

#include <cstdlib>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/gndobjs.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/threat.h"
#include "source/avionics/vcockpit.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/task.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/sound/gamefx.h"
#include "source/weapons/targets.h"

namespace skarn {

// Gathers the radar emitters round the player's aircraft into one list, sounds a tone for the
// nearest lock, and draws the list on the cockpit scope and the HUD. update_rwr_system rebuilds
// the list from drones and ground sites, sorts it by range, and then derives the tone and
// harm_threat from the sorted order. Both displays read the same list and box the entry that
// kill_this_drone points to. Pointers into the list hold until the next update, which refills and
// sorts it again.
rwr_threat threat_drone_list[rwr_threat_limit + 1];
int32_t number_of_rwr_threats;
// Pointers into threat_drone_list, ended by null; the extra slot leaves room for the null when
// every threat qualifies.
rwr_threat* harm_threat[rwr_threat_limit + 1];
// Compared by address with list entries when drawing, so it has to point into threat_drone_list.
// Each update clears it because its slot may then hold another emitter.
rwr_threat* kill_this_drone;
// The lower the ring, the stronger the threat. It starts at 2, so an interceptor that is merely in
// ring 2 does not register and strongest_threat_type stays 0.
int32_t strongest_threat_priority = 2;
int32_t strongest_threat_type;
// Lets the scope be drawn once after initialisation even when it is out of view.
int32_t first_time_display_rwr = 1;
int32_t play_lock_warning_tones = 1;
// The tone chosen by the last update, 0 for none; it keeps an unchanged tone from being started
// again.
int32_t rwr_lock_tone;

constexpr int32_t sector_shift = 22;
constexpr int32_t rwr_sector_reach = 2;
// Binary angle, 50 / 360 * 2^32. It is unsigned because it is compared with a magnitude, while
// harm_cone is signed to be compared with an azimuth on either side.
constexpr uint32_t lock_cone = 596523235;       // 50 degrees
constexpr int32_t harm_cone = 357913941;        // 30 degrees
constexpr int32_t lowest_interceptor = 2560;    // 10 ft
constexpr int32_t deathmatch_flow = 5;
constexpr int32_t quick_start_flow = 1;

// ---- Classes -------------------------------------------------------------------------------------------
int32_t rwr_get_radar_class(const drone_record* drone, int32_t shape)
{
    // A drone's own shape replaces the argument, so the shape parameter counts just when drone is
    // null. Shapes outside the table yield radar_class_none, which makes examine_drone drop the
    // drone.
    if (drone)
        shape = drone->object.shape;
    switch (shape) {
    case 228: case 234: case 453: case 1056: case 1066: case 1519: case 1524: case 1530: case 1884: case 1887:
        return radar_class_interceptor;
    case 84: case 85: case 87: case 203: case 320: case 489: case 1623: case 1679:
        return radar_class_sam;
    case 99: case 100: case 211: case 316: case 450: case 514:
        return radar_class_aaa;
    default:
        return radar_class_none;
    }
}

// Out-of-range classes give an empty string, not null, so callers can read the first character
// without a check.
const char* rwr_radar_class_letter(int32_t radar_class)
{
    static const char* const letters[] = {"", "I", "S", "A", "C", "?"};
    return radar_class >= 0 && radar_class <= 5 ? letters[radar_class] : "";
}

// Letters without a tone of their own give 0, which update_lock_tones takes as a reason to look at
// the next threat.
static int32_t lock_tone_of(const char* letter)
{
    switch (letter[0]) {
    case 'I': return sound_interceptor_lock_tone;
    case 'S': return sound_sam_lock_tone;
    case 'A': return sound_aaa_lock_tone;
    default: return 0;
    }
}

// ---- Geometry ------------------------------------------------------------------------------------------
static int32_t emitter_azimuth(int32_t x, int32_t y)
{
    // Own heading less the bearing to the emitter, wrapped and read as signed. Zero is dead ahead
    // and positive is left of the nose: heading 90 and bearing 60 give +30 degrees.
    return static_cast<int32_t>(cockpit_display_values.heading -
                                iarctan360f(x - user_drone->position.x, y - user_drone->position.y));
}

// Uses the drone if there is one, otherwise the site, so one of the two must be given. user_drone
// must exist as well.
int32_t calc_threat_azimuth(const drone_record* drone, const gameplay_object* site)
{
    if (drone)
        return emitter_azimuth(drone->position.x, drone->position.y);
    return emitter_azimuth(site->x, site->y);
}

// Counts sector borders and not distance: x = 4194303 and x = 4194304 are one unit apart yet
// differ by one sector.
static int32_t sector_difference(int32_t a, int32_t b) { return std::abs((a >> sector_shift) - (b >> sector_shift)); }

// The larger of the two axis differences, which forms square rings round the player's sector: 1
// across and 2 up is ring 2. Beyond n on either axis the result is -1.
int32_t rwr_check_drone_grid_sector_range(const drone_record* drone, int32_t n)
{
    const int32_t dx = sector_difference(drone->position.x, user_drone->position.x);
    const int32_t dy = sector_difference(drone->position.y, user_drone->position.y);
    if (dx > n || dy > n)
        return -1;
    return dx > dy ? dx : dy;
}

static int32_t range_to(int32_t x, int32_t y, int32_t z)
{
    return get_3d_range(x - user_drone->position.x, y - user_drone->position.y, z - user_drone->position.z);
}

// Orders by rising range. Comparing instead of subtracting avoids a difference that would not fit
// the int result.
int qsort_threats(const void* a, const void* b)
{
    const int64_t ra = static_cast<const rwr_threat*>(a)->range;
    const int64_t rb = static_cast<const rwr_threat*>(b)->range;
    return ra < rb ? -1 : ra > rb ? 1 : 0;
}

// ---- The step ----------------------------------------------------------------------------------------------
// Step 3b: the drone aims at the player with the player within 50 degrees of its nose.
static int32_t drone_locked_on_player(const drone_record* drone)
{
    // Targets are compared by what they refer to, so a different handle for the player's aircraft
    // still counts.
    if (!drone->target || !targets_equivalent(drone->target, get_drone_as_target(user_drone)))
        return 0;
    const binary_angle bearing =
        iarctan360f(user_drone->position.x - drone->position.x, user_drone->position.y - drone->position.y);
    // Unsigned wrap and the fold at half a turn give the shorter way round: heading 350 and
    // bearing 10 give 340, folded to 20 degrees, which is inside the cone.
    const uint32_t off = drone->heading - bearing;
    const uint32_t magnitude = off > 0x80000000u ? 0u - off : off;
    return magnitude < lock_cone ? 1 : 0;
}

// Adds the drone to the list if it is a live threat. task_drone is 1 for drones directly in a task
// and 0 for the members under them, which do not get the player-driven exception.
static void examine_drone(drone_record* drone, int32_t task_drone)
{
    if (drone == user_drone)
        return;
    // a-b.
    const int32_t d = rwr_check_drone_grid_sector_range(drone, rwr_sector_reach);
    const int32_t locked = drone_locked_on_player(drone);
    // A lock counts at whatever distance; without one the drone has to be within two sectors.
    if (!locked && d < 0)
        return;
    // Locked emitters go to ring 0, so they are drawn as the closest ones and win the comparison
    // for the strongest threat.
    const int32_t ring = locked ? 0 : d;
    // c.
    const bool player_driven = task_drone && game_flow == deathmatch_flow && drone->driver != -1;
    // Side 2 is the one treated as hostile here, as in examine_sites. A human-driven drone in a
    // deathmatch skips both the side test and the dead test.
    if (!player_driven && (get_drone_side(drone) != 2 || drone->dead))
        return;
    // d.
    const int32_t radar_class = rwr_get_radar_class(drone, 0);
    if (radar_class == radar_class_none)
        return;
    // Tests the height coordinate itself, not the height over the terrain, and applies to
    // interceptors alone; ground radars pass at any height.
    if (radar_class == radar_class_interceptor && drone->position.z <= lowest_interceptor)
        return;
    // e.
    if (number_of_rwr_threats >= rwr_threat_limit)
        return;
    // Comes after the limit test, so a drone that found no room cannot become the strongest
    // threat. On equal rings a locked drone replaces the earlier one, locked or not.
    if ((radar_class == radar_class_interceptor || radar_class == 4) &&
        (ring < strongest_threat_priority || (ring == strongest_threat_priority && locked))) {
        strongest_threat_priority = ring;
        strongest_threat_type = radar_class;
    }
    rwr_threat& t = threat_drone_list[number_of_rwr_threats++];
    // Slots are reused from update to update, so the old contents are wiped before the fields are
    // filled.
    t = {};
    t.kind = 1;
    t.drone = drone;
    t.ring = ring;
    // One character is copied; the zeros from the wipe end the text, so it can be printed as a
    // string.
    t.letter[0] = rwr_radar_class_letter(radar_class)[0];
    t.azimuth = calc_threat_azimuth(drone, nullptr);
    t.locked = locked;
    t.range = range_to(drone->position.x, drone->position.y, drone->position.z);
}

// Nonzero when the ground object carries the destroyed flag. A site without a ground object behind
// its handle counts as standing.
static int32_t site_destroyed(const gameplay_object* site)
{
    const target_handle* handle = site->handle;
    if (!handle || handle->type != target_kind_ground_object || !handle->object)
        return 0;
    return ground_object_flags(static_cast<const ground_object_entry*>(handle->object)) & ground_object_destroyed;
}

// The site arrays may hold null entries, which are skipped here. Drones are examined first, so a
// full list leaves sites out, however near they are.
static void add_site(gameplay_object* site, int32_t ring, char letter)
{
    if (!site || site_destroyed(site) || number_of_rwr_threats >= rwr_threat_limit)
        return;
    // Unlike a drone, a site needs no particular facing: aiming at the player is enough.
    const int32_t locked = site->current_target && targets_equivalent(site->current_target, get_drone_as_target(user_drone));
    rwr_threat& t = threat_drone_list[number_of_rwr_threats++];
    t = {};
    t.kind = 0;
    t.site = site;
    t.ring = locked ? 0 : ring;
    t.letter[0] = letter;
    t.azimuth = calc_threat_azimuth(nullptr, site);
    t.locked = locked;
    // A site stands where its handle puts it, on the ground without one.
    t.range = range_to(site->x, site->y, site->handle ? site->handle->position[2] : 0);
}

// Step 4: the AAA and then the SAM sites of the enemy sectors within two of the aircraft's.
static void examine_sites()
{
    // Sector numbers of the aircraft. The loops below hold their bounds to 0..last, so with px = 1
    // they run from 0 to 3 and do not index outside gameplay_data.
    const int32_t px = user_drone->position.x >> sector_shift;
    const int32_t py = user_drone->position.y >> sector_shift;
    const int32_t last = gameplay_sectors - 1;
    for (int32_t sx = px - rwr_sector_reach < 0 ? 0 : px - rwr_sector_reach;
         sx <= (px + rwr_sector_reach > last ? last : px + rwr_sector_reach); sx++)
        for (int32_t sy = py - rwr_sector_reach < 0 ? 0 : py - rwr_sector_reach;
             sy <= (py + rwr_sector_reach > last ? last : py + rwr_sector_reach); sy++) {
            if (get_gameplay_sector_side(sx, sy) != 2)
                continue;
            const int32_t dx = std::abs(sx - px), dy = std::abs(sy - py);
            // The same square ring as rwr_check_drone_grid_sector_range gives, at most 2 within
            // these loops.
            const int32_t ring = dx > dy ? dx : dy;
            gameplay_sector& sites = gameplay_data[sx][sy];
            for (gameplay_object* site : sites.aaa)
                add_site(site, ring, 'A');
            for (gameplay_object* site : sites.sam)
                add_site(site, ring, 'S');
        }
}

// Resets rwr_lock_tone as well; otherwise a later lock of the same kind would look like one
// already sounding and stay silent.
static void stop_lock_tones()
{
    stop_cockpit_sound_effect(sound_interceptor_lock_tone);
    stop_cockpit_sound_effect(sound_sam_lock_tone);
    stop_cockpit_sound_effect(sound_aaa_lock_tone);
    rwr_lock_tone = 0;
}

// Step 6: the nearest locked emitter's tone.
static void update_lock_tones()
{
    // While a missile's impact time is still ahead the lock tones give way, as they do after
    // death, in quick start and when switched off by the player.
    if (game_flow == quick_start_flow || latest_missile_impact_time > game_clock_time || !play_lock_warning_tones ||
        die_flag) {
        stop_lock_tones();
        return;
    }
    // The list is already sorted, so the first locked entry that has a tone is the nearest.
    int32_t tone = 0;
    for (int32_t i = 0; i < number_of_rwr_threats && !tone; i++)
        if (threat_drone_list[i].locked)
            tone = lock_tone_of(threat_drone_list[i].letter);
    if (!tone) {
        stop_lock_tones();
        return;
    }
    // Stops the other two before starting the new one, so that two lock tones do not overlap when
    // the nearest lock changes kind.
    for (int32_t other : {sound_interceptor_lock_tone, sound_sam_lock_tone, sound_aaa_lock_tone})
        if (other != tone)
            stop_cockpit_sound_effect(other);
    // Starts the sound on a change of tone only, and not when the sound system already has it
    // running. Without this it would restart on every update.
    if (rwr_lock_tone != tone && !cockpit_sound_already_playing(tone))
        play_cockpit_sound_effect(tone);
    rwr_lock_tone = tone;
}

// Clears the first slot of both lists, which marks them as empty for readers that walk to the
// terminator. The player's tone switch is left as it was.
void initialise_rwr()
{
    note_call("initialise_rwr");
    strongest_threat_priority = 2;
    strongest_threat_type = 0;
    first_time_display_rwr = 1;
    number_of_rwr_threats = 0;
    threat_drone_list[0] = {};
    harm_threat[0] = nullptr;
    kill_this_drone = nullptr;
    rwr_lock_tone = 0;
}

void update_rwr_system()
{
    // 1.
    kill_this_drone = nullptr;
    // Everything below reads user_drone without a further check, so this test has to stay ahead of
    // it.
    if (skarn_fault_bit(fault_rwr) || !user_drone)
        return;
    // 2.
    strongest_threat_priority = 2;
    strongest_threat_type = 0;
    number_of_rwr_threats = 0;
    // 3.
    for (task_record* task = get_first_task(); task; task = get_next_task(task))
        for (drone_record* drone = task->first_drone; drone; drone = get_next_drone(drone)) {
            // Members hang under a drone in a chain of their own, with its own step function, so
            // two nested walks are needed to reach them.
            examine_drone(drone, 1);
            for (drone_record* member = drone->first_member; member; member = get_next_simple_drone(member))
                examine_drone(member, 0);
        }
    // 4.
    examine_sites();
    // 5.
    threat_drone_list[number_of_rwr_threats] = {};
    // The blank entry just written ends the list; it lies past the sorted range and keeps its
    // place. Sorting has to come before the tone and harm_threat steps, which depend on the order
    // and on settled addresses.
    if (number_of_rwr_threats > 1)
        std::qsort(threat_drone_list, static_cast<size_t>(number_of_rwr_threats), sizeof(rwr_threat), qsort_threats);
    // 6.
    update_lock_tones();
    // 7.
    int32_t n = 0;
    for (int32_t i = 0; i < number_of_rwr_threats; i++) {
        rwr_threat& t = threat_drone_list[i];
        // Ground radars that are locked on and within 30 degrees either side of the nose, limits
        // included. The azimuth is signed, so 20 degrees to the right is -20 and passes.
        if (t.locked && (t.letter[0] == 'A' || t.letter[0] == 'S') && t.azimuth >= -harm_cone && t.azimuth <= harm_cone)
            harm_threat[n++] = &t;
    }
    // Written even when nothing qualified, so that readers find an empty list and not that of the
    // last update.
    harm_threat[n] = nullptr;
}

// ---- The cockpit scope ----------------------------------------------------------------------------------
constexpr int32_t one = 1 << 20;                // the scope's window is -1.0 .. 1.0
// Radii for rings 0, 1 and 2 as fractions of the scope's half width: 0.325 * 1048576 = 340787.
constexpr int32_t scope_rings[3] = {340787, 629146, 917504};    // 0.325, 0.6, 0.875
// Shifts the text's position up and to the left of the emitter's point, so that the letter is not
// hung from the point itself.
constexpr int32_t letter_dx = -41943, letter_dy = 73400;        // -0.04, +0.07
// Passed to draw_box as half a side, so the box is 0.2 across.
constexpr int32_t box_size = 104858;            // 0.1
constexpr int32_t rwr_display = 6;
constexpr binary_angle quarter_turn = 0x40000000u;

// Sets font, colour and position on every call, so it does not depend on what was printed before.
static void print_2d_rgb_text(const char* text, int32_t x, int32_t y, uint16_t colour)
{
    set_text_font(&rgb_3x5);
    set_text_colour(colour);
    set_2d_text_position(x, y);
    print_text_string(text);
}

static void draw_box(int32_t x, int32_t y, int32_t half, uint16_t colour)
{
    draw_2d_rgb_line(x - half, y - half, x + half, y - half, colour);
    draw_2d_rgb_line(x + half, y - half, x + half, y + half, colour);
    draw_2d_rgb_line(x + half, y + half, x - half, y + half, colour);
    draw_2d_rgb_line(x - half, y + half, x - half, y - half, colour);
}

// The point at the radius on the emitter's relative bearing (ahead is up).
static void bearing_point(const rwr_threat& t, int32_t radius, int32_t* x, int32_t* y)
{
    *x = radius;
    *y = 0;
    // Turns (radius, 0) about the origin in place. The added quarter turn makes azimuth 0 point
    // up, and positive azimuths fall to the left.
    calculate_rotation_point(x, y, 0, 0, static_cast<binary_angle>(t.azimuth) + quarter_turn);
}

// Tests the display's position, less the panoramic offset, against the cockpit screen. A position
// equal to the width or height is already outside.
static int32_t rwr_in_view()
{
    const int32_t x = COCKPIT_RWR_POS_X - pilots_panoramic_cockpit_offset_x;
    const int32_t y = COCKPIT_RWR_POS_Y - pilots_panoramic_cockpit_offset_y;
    return x >= 0 && y >= 0 && x < cockpit_screen_w && y < cockpit_screen_h;
}

// Draws from the list left by the last update_rwr_system and changes none of it. Out of view it
// returns early to save the work, except on the first call after initialisation.
void display_rwr_threats()
{
    note_call("display_rwr_threats");
    // 1.
    if (!rwr_in_view() && !first_time_display_rwr)
        return;
    first_time_display_rwr = 0;
    const moveable_display& d = moveable_displays[rwr_display];
    if (!viewport_lies_on_active_screen(d.x, d.y, d.width, d.height))
        return;
    // The cockpit's viewport, window and rotation are kept here; each return after this point has
    // to restore them, or later drawing would land in the scope.
    visual_2d_state saved;
    store_2d_visual(&saved);
    set_2d_viewport_and_window(d.x, d.y, d.width, d.height, -one, -one, one, one);
    set_2d_rotation(0);
    // 2.
    clear_2d_rgb_viewport(GetRGBColour(0, 4, 0));
    // With the fault set the scope has been cleared and stays blank, because the list is no longer
    // being updated.
    if (skarn_fault_bit(fault_rwr)) {
        restore_2d_visual(&saved);
        return;
    }
    // 3.
    const uint16_t dim = GetRGBColour(60, 128, 60);
    const uint16_t bright = GetRGBColour(60, 192, 60);
    print_2d_rgb_text("N", letter_dx, letter_dy, dim);
    // 4.
    for (int32_t i = 0; i < number_of_rwr_threats; i++) {
        const rwr_threat& t = threat_drone_list[i];
        // Held to 0..2 because it indexes scope_rings.
        const int32_t ring = t.ring < 0 ? 0 : t.ring > 2 ? 2 : t.ring;
        int32_t x, y;
        bearing_point(t, scope_rings[ring], &x, &y);
        // An address comparison, which works because t refers to the list entry and is not a copy.
        if (&t == kill_this_drone)
            draw_box(x, y, box_size, bright);
        print_2d_rgb_text(t.letter, x + letter_dx, y + letter_dy, bright);
    }
    // The threat panel shares the scope, drawn over its letters.
    draw_threat_warnings_on_panel();
    // Comes after the threat panel, which draws in the scope's viewport too.
    restore_2d_visual(&saved);
}

// ---- The HUD overlay ----------------------------------------------------------------------------------------
// Lengths as fractions of the HUD's half-height (12.8 HUD units of 16.16 fixed point).
static int32_t hud_fraction(double f) { return static_cast<int32_t>(f * hud_window_y_max); }

// Uses the HUD's current viewport and sets none of its own. Its coordinates are centred, so the
// azimuth turns about the middle of the HUD.
void display_hud_rwr_threats()
{
    note_call("display_hud_rwr_threats");
    const uint16_t colour = static_cast<uint16_t>(hud_colour);
    // Where each spoke ends on its way in from 0.7. Ring 0 reaches 0.25 and is 0.45 long, ring 2
    // stops at 0.55 and is 0.15 long, so a closer or locked threat has the longer spoke.
    const int32_t spoke_ends[3] = {hud_fraction(0.25), hud_fraction(0.4), hud_fraction(0.55)};
    const binary_angle letter_turn = 1252698795u;   // 105 degrees
    for (int32_t i = 0; i < number_of_rwr_threats; i++) {
        const rwr_threat& t = threat_drone_list[i];
        const int32_t ring = t.ring < 0 ? 0 : t.ring > 2 ? 2 : t.ring;
        int32_t x1, y1, x2, y2;
        bearing_point(t, hud_fraction(0.7), &x1, &y1);
        bearing_point(t, spoke_ends[ring], &x2, &y2);
        draw_2d_rgb_line(x1, y1, x2, y2, colour);
        // The letter: 0.03 on from the point at 0.75, turned a further 105 degrees, 0.015 lower.
        int32_t lx, ly;
        bearing_point(t, hud_fraction(0.75), &lx, &ly);
        // For an emitter dead ahead the offset points 90 + 105 = 195 degrees round, about (-0.029,
        // -0.008). With the further 0.015 down, the letter stands near (-0.029, 0.727).
        int32_t ox = hud_fraction(0.03), oy = 0;
        calculate_rotation_point(&ox, &oy, 0, 0, static_cast<binary_angle>(t.azimuth) + quarter_turn + letter_turn);
        lx += ox;
        ly += oy - hud_fraction(0.015);
        // Centred on the text position and not on the spoke, with a half side of 0.03.
        if (&t == kill_this_drone)
            draw_box(lx, ly, hud_fraction(0.03), colour);
        print_2d_rgb_text(t.letter, lx, ly, colour);
    }
}

// ---- The tone switch -------------------------------------------------------------------------------------
constexpr int32_t tone_message_priority = 2;
constexpr int32_t tone_message_life = 400;

// Flips the switch that update_lock_tones reads and reports the new state in two messages.
int32_t toggle_lock_warning_tones_on_off(int32_t)
{
    if (play_lock_warning_tones) {
        play_lock_warning_tones = 0;
        // Silences what is sounding now, without waiting for the next update. It also zeroes
        // rwr_lock_tone, so a lock that still holds when the tones are enabled again is sounded by
        // the next update.
        stop_lock_tones();
        stop_cockpit_sound_effect(sound_missile_tone);
        // Drops the pending impact time together with the missile tone, so that update_lock_tones
        // no longer sees a missile on its way.
        latest_missile_impact_time = 0;
        add_comms_panel_message("LOCK-ON TONES", tone_message_priority, tone_message_life);
        add_comms_panel_message("DISABLED", tone_message_priority, tone_message_life);
    } else {
        play_lock_warning_tones = 1;
        add_comms_panel_message("LOCK-ON TONES", tone_message_priority, tone_message_life);
        add_comms_panel_message("ENABLED", tone_message_priority, tone_message_life);
    }
    return 1;
}

} // namespace skarn
