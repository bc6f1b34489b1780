// source/avionics/mfd/agradar.cpp
#include "source/avionics/mfd/agradar.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/poly2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/gndobjs.h"
#include "library/graphics/font.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/mfd/aaradar_page.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/gmapping.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/radarmfd.h"
#include "source/avionics/rwr.h"
#include "source/drone/drone.h"
#include "source/models/model.h"
#include "source/radar/aaradar.h"
#include "source/radar/agradar.h"
#include "source/radar/radar.h"
#include "source/radar/scanvol.h"
#include "source/sound/speech.h"
#include "source/weapons/targets.h"

namespace skarn {

// Draws the air-to-ground radar scope, a sector of 60 degrees either side of the nose with its
// apex at the bottom centre of the window, and answers its keys and pointer. In each operating
// frame the symbology routine runs the tracking pass or the search pass. Either pass turns ground
// target file entries into window positions, collects them in a shared symbol buffer and flushes
// that to the screen. The flush zeroes the count but leaves the symbols in place, so a count saved
// just before it lets the next-target key step through the last frame. A pointer press is only
// noted by its handler and takes effect in the next search pass.
#define AG_KEY(id, position, label, x, y, boxed) \
    {id, position, mfd_units(x), mfd_units(y), label, boxed, handle_mfd_ag_radar_button_press, 0}

// The key constants serve both as indices into this table and as the ids the press handler
// switches on, so each row's id must equal its index. The two DCLTR rows share button 14 and
// differ only in the box flag; placing one or the other shows the declutter state.
mfd_key mfd_ag_button_data[ag_radar_page_keys] = {
    AG_KEY(0, 0, "", 0, 0, 0),
    AG_KEY(1, 2, "FRZ", -1.143, 15.314, 0),
    AG_KEY(2, 4, "TRACK", 8.686, 15.314, 0),
    AG_KEY(3, 5, "@u", 15.086, 9.371, 0),
    AG_KEY(4, 6, "@d", 15.086, 7.314, 0),
    AG_KEY(5, 7, "TER", 15.086, 1.829, 0),
    AG_KEY(6, 8, "RST", 14.857, -3.200, 0),
    AG_KEY(7, 9, "SIL", 14.629, -8.457, 0),
    AG_KEY(8, 11, "", 0, 0, 0),
    AG_KEY(9, 12, "MENU", -1.600, -14.400, 0),
    AG_KEY(10, 14, "DCLTR", 8.457, -14.400, 0),
    AG_KEY(11, 14, "DCLTR", 8.457, -14.400, 1),
    AG_KEY(12, 15, "", 0, 0, 0),
    AG_KEY(13, 19, "AIR", -15.543, -8.686, 0),
};

#undef AG_KEY

mfd_key_set mfd_ag_button_set;
int32_t ag_radar_mfd_declutter;
// Position in the sorted candidate list that the next press of the next-target key will take, not
// the one last taken.
int32_t current_index_through_ground_radar_targets;
int32_t ag_target_select, ag_target_select_x, ag_target_select_y;
// Clock tick after which the pilot's call is played; 0 means no call is pending.
int32_t ag_target_call_time;
// 1 until the grid points are computed. They depend only on fixed window units, so once is enough.
int32_t ag_grid_first_time = 1;
ag_radar_symbol buffered_ag_radar_symbols[ag_radar_symbol_buffer_size];
int32_t buffered_ag_radar_symbols_count;
// Number of symbols buffered in the last contact pass, saved because the flush sets the live count
// to 0 while the symbols themselves stay readable.
int32_t buffered_ag_radar_symbols_count_backup;
ag_priority_symbol ag_priority_symbols[ag_priority_symbol_limit];
int32_t ag_priority_symbols_count;
// Each spoke is stored as its inner and outer end; each arc as 13 points 10 degrees apart, joined
// by 12 chords.
ag_grid_point ag_grid_spokes[5][2];
ag_grid_point ag_grid_arcs[4][13];

// Angles are binary fractions of a circle of 2^32, so 60 degrees is 2^32 / 6 and 10 degrees is
// 2^32 / 36. Differences wrap correctly in 32 bits.
static constexpr int32_t sixty_degrees = 715827882;
static constexpr int32_t ten_degrees = 119304647;
static constexpr int32_t pilot_sample_target_call = 57;
static constexpr uint16_t ground_object_mission_target = 1 << 12;
// Masks bits 1 and 2 of the object flags. The enemy value 4 means bit 2 set and bit 1 clear, so
// the masked value has to be compared, not merely tested for non-zero.
static constexpr uint16_t ground_object_side_bits = 6;
static constexpr uint16_t ground_object_enemy_side = 4;

static void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    draw_2d_rgb_line(x1, y1, x2, y2, static_cast<uint16_t>(colour));
}

// The point (0, r) turned by the angle about (0, 0).
static ag_grid_point turned(int32_t r, binary_angle angle)
{
    // Angle 0 points straight up the scope and positive angles turn to the left. Azimuths grow to
    // the right, which is why callers negate them before turning.
    ag_grid_point p{0, r};
    calculate_rotation_point(&p.x, &p.y, 0, 0, angle);
    return p;
}

// ---- Keys ---------------------------------------------------------------------------------------

void initialise_ag_radar_mfd()
{
    // Level 0 goes with the unboxed DCLTR key placed below; the two must agree, as later presses
    // alternate between the two rows.
    ag_radar_mfd_declutter = 0;
    clear_mfd_button_set(&mfd_ag_button_set);
    place_key_on_mfd(&mfd_ag_button_set, &mfd_ag_button_data[ag_menu_key]);
    place_key_on_mfd(&mfd_ag_button_set, &mfd_ag_button_data[ag_declutter_key]);
    place_key_on_mfd(&mfd_ag_button_set, &mfd_ag_button_data[ag_mode_key]);
    // The tracking flag and the box on its key are stored separately, so both are reset here.
    ground_radar_data.tracking = 0;
    set_box_status_on_mfd_key(&mfd_ag_button_data[ag_track_key], 0);
    add_mouse_handler_to_mfd(&mfd_ag_button_set, ground_radar_mouse_handler);
    current_index_through_ground_radar_targets = 0;
    buffered_ag_radar_symbols_count = 0;
    buffered_ag_radar_symbols_count_backup = 0;
    // A pick left from the last flight would be called out, and a press during the warm-up would
    // designate, at a random moment of this one.
    ag_target_call_time = 0;
    ag_target_select = 0;
}

void draw_ag_radar_key_set(int32_t side)
{
    mfd_key_set* set = &mfd_ag_button_set;
    // These buttons carry keys that depend on radar status, target or master mode, so they are
    // emptied first and refilled below. MENU and DCLTR are not in the list and keep what was
    // placed on them earlier.
    for (int32_t button : {4, 5, 6, 8, 11, 15, 19})
        place_blank_key_on_mfd(set, button);
    // The box is set again from the flag on each call, so it stays right even if the terrain flag
    // was changed elsewhere.
    set_box_status_on_mfd_key(&mfd_ag_button_data[ag_terrain_key], gmapping_radar_draw_terrain == 1);
    place_key_on_mfd(set, &mfd_ag_button_data[ag_terrain_key]);
    if (current_radar_status != radar_status_off) {
        place_key_on_mfd(set, &mfd_ag_button_data[ag_mode_key]);
        place_key_on_mfd(set, &mfd_ag_button_data[ag_track_key]);
        place_key_on_mfd(set, &mfd_ag_button_data[ag_azimuth_key]);
        // Without a target the pilot steps the range by hand. With one, the range keys give way to
        // RST, in line with the automatic ranging done for a ground target.
        if (current_target.type == target_kind_none) {
            place_key_on_mfd(set, &mfd_ag_button_data[ag_range_up_key]);
            place_key_on_mfd(set, &mfd_ag_button_data[ag_range_down_key]);
        } else {
            place_key_on_mfd(set, &mfd_ag_button_data[ag_reset_key]);
        }
        if (get_aircraft_master_mode() == 1)
            place_key_on_mfd(set, &mfd_ag_button_data[ag_air_key]);
    }
    draw_mfd_display(side, set);
}

static void toggle_ag_tracking()
{
    // Any value other than 1 counts as off and becomes 1, so the flag is 0 or 1 afterwards and can
    // be passed on as the box state.
    ground_radar_data.tracking = ground_radar_data.tracking == 1 ? 0 : 1;
    set_box_status_on_mfd_key(&mfd_ag_button_data[ag_track_key], ground_radar_data.tracking);
}

// TER: switched on, the picture starts from where the beam is, not from where it was left.
static void toggle_ag_terrain()
{
    gmapping_radar_draw_terrain = gmapping_radar_draw_terrain == 1 ? 0 : 1;
    if (gmapping_radar_draw_terrain == 1)
        gmapping_last_scan_azimuth = ground_radar_data.beam_azimuth;
    set_box_status_on_mfd_key(&mfd_ag_button_data[ag_terrain_key], gmapping_radar_draw_terrain);
}

static void set_ag_declutter(int32_t level, int32_t key)
{
    // Level and key are passed as a pair: level 1 goes with the boxed row, level 0 with the plain
    // one. Both rows sit on button 14, so the newly placed key takes over the button and the next
    // press sends the opposite id.
    ag_radar_mfd_declutter = level;
    place_key_on_mfd(&mfd_ag_button_set, &mfd_ag_button_data[key]);
}

void handle_mfd_ag_radar_button_press(mfd_key* key)
{
    // Ids without a case, such as those of FRZ and SIL, fall to the default and do nothing.
    switch (key->id) {
    case ag_bar_key: increase_ag_bar_count(); break;
    case ag_track_key: toggle_ag_tracking(); break;
    case ag_range_up_key: increase_ag_radar_range(); break;
    case ag_range_down_key: decrease_ag_radar_range(); break;
    case ag_terrain_key: toggle_ag_terrain(); break;
    case ag_reset_key: reset_ag_radar_parameters(); break;
    case ag_azimuth_key: increase_ag_azimuth_range(); break;
    case ag_menu_key: select_mfd_menu_screen(mfd_ag_button_set.display); break;
    case ag_declutter_key: set_ag_declutter(1, ag_declutter1_key); break;
    case ag_declutter1_key: set_ag_declutter(0, ag_declutter_key); break;
    case ag_mode_key: select_next_ag_radar_mode(); break;
    case ag_air_key: select_aa_radar_mode(radar_mode_rws); break;
    default: break;
    }
}

void ground_radar_mouse_handler(int32_t x, int32_t y, int32_t buttons)
{
    (void)buttons;
    // The flag is raised only for a point inside the window. Coordinates left by a point outside
    // have no effect while the flag is down, since the hit test checks it first.
    if (radar_page_pointer_position(x, y, &ag_target_select_x, &ag_target_select_y))
        ag_target_select = 1;
}

// ---- Text ---------------------------------------------------------------------------------------

void draw_ag_radar_text()
{
    const int32_t mode = current_radar_mode;
    if (current_radar_status == radar_status_off || mode < radar_mode_map || mode > radar_mode_gmt)
        return;
    draw_mfd_radar_range(0, ground_radar_data.range_nm);
    draw_azimuth_selection(static_cast<float>(ground_radar_data.width_degrees));
}

// ---- Priority contacts --------------------------------------------------------------------------

int32_t ag_mission_target(const drone_record* drone, const ground_object_entry* object)
{
    // Either source is enough: a drone whose destruction counts as success, or a ground object
    // with the mission bit set. Both pointers may be null, which gives 0.
    if (drone && get_drone_kill_success(drone))
        return 1;
    return object && (ground_object_flags(object) & ground_object_mission_target) ? 1 : 0;
}

int32_t ag_priority_contact(const drone_record* drone, const ground_object_entry* object)
{
    // Mission targets have priority whatever the task, so this test comes before the object and
    // user drone checks. Each mission target is thus a priority contact, which the pick logic
    // relies on.
    if (ag_mission_target(drone, object))
        return 1;
    if (!object || !user_drone)
        return 0;
    const int32_t task = get_effective_task_type(user_drone);
    if (task != 4 && task != 7)     // Defence Suppression, Escort Cover
        return 0;
    // For the two tasks above, only enemy objects whose radar is of the SAM or AAA class qualify.
    // A contact without a ground object has already been turned away.
    const int32_t radar_class = rwr_get_radar_class(nullptr, ground_object_shape(object));
    if (radar_class != radar_class_sam && radar_class != radar_class_aaa)
        return 0;
    return (ground_object_flags(object) & ground_object_side_bits) == ground_object_enemy_side ? 1 : 0;
}

static int32_t symbol_is_priority(const ag_radar_symbol& s)
{
    // Uses the drone and object copied when the symbol was buffered, not those now in the file
    // entry, which may have changed since.
    return ag_priority_contact(s.drone, s.ground_object);
}

// ---- Placement ----------------------------------------------------------------------------------

int32_t ag_sector_position(const int32_t position[3], int32_t* x, int32_t* y)
{
    if (!model_vp)
        return 0;
    const int32_t dx = position[0] - model_vp->x, dy = position[1] - model_vp->y, dz = position[2] - model_vp->z;
    // The difference wraps around the circle, so a bearing of 350 degrees on a heading of 10 gives
    // -20, not 340. Read as signed, it can be tested against 60 degrees on either side.
    const int32_t a = static_cast<int32_t>(iarctan360f(dx, dy) - cockpit_display_values.heading);
    if (a > sixty_degrees || a < -sixty_degrees)
        return 0;
    // A range of 0 or less is treated as 1 nm so that the division below stays defined.
    const int32_t range_nm = ground_radar_data.range_nm > 0 ? ground_radar_data.range_nm : 1;
    // The full range setting spans 32 window units, in 16.16 form. At 10 nm on a 20 nm scope the
    // result is 16 units, which puts a contact dead ahead at y 0, the middle of the window. Slant
    // range is used, so height difference adds to the distance.
    const float r = static_cast<float>(get_3d_range(dx, dy, dz)) / static_cast<float>(world_units_per_nm) /
                    static_cast<float>(range_nm) * 32.0f * 65536.0f;
    // Far beyond the scope the point only has to stay an int32.
    const float held = std::min(r - 16.0f * 65536.0f, 1.0e9f);
    int32_t px = 0, py = static_cast<int32_t>(held);
    // The point is laid out straight ahead, then turned about the apex at (0, -16). The bearing is
    // negated because positive turns go left.
    calculate_rotation_point(&px, &py, 0, mfd_units(-16), 0u - static_cast<uint32_t>(a));
    *x = px;
    *y = py;
    // Success says only that the bearing is inside the sector. A contact beyond the range setting
    // is still placed, past the outer arc, and the outputs are written only on this path.
    return 1;
}

// ---- The symbol buffer --------------------------------------------------------------------------

void draw_ag_target_symbol_to_buffer(int32_t x, int32_t y, ground_radar_target_entry* entry)
{
    // Once the buffer is full further contacts are dropped for this frame; null entries are
    // ignored.
    if (buffered_ag_radar_symbols_count >= ag_radar_symbol_buffer_size || !entry)
        return;
    // The drone and object are copied beside the entry pointer so that the next-target key can
    // later tell whether the entry still holds the same contact.
    buffered_ag_radar_symbols[buffered_ag_radar_symbols_count++] = {entry->time_seen, x, y, entry, entry->drone,
                                                                    entry->ground_object};
}

// By time seen; among equal times in file order, as they were buffered.
int qsort_ag_target_symbol(const void* a, const void* b)
{
    const ag_radar_symbol* sa = static_cast<const ag_radar_symbol*>(a);
    const ag_radar_symbol* sb = static_cast<const ag_radar_symbol*>(b);
    if (sa->time_seen != sb->time_seen)
        return sa->time_seen < sb->time_seen ? -1 : 1;
    // The entry address breaks ties because qsort does not keep the order of equal elements;
    // without it, overlapping contacts seen at the same time could swap from frame to frame.
    return sa->entry < sb->entry ? -1 : sa->entry > sb->entry ? 1 : 0;
}

void sort_ag_target_symbol_buffer()
{
    // Oldest contacts come first, so that fresher ones are printed later and end up on top where
    // symbols overlap.
    std::qsort(buffered_ag_radar_symbols, static_cast<size_t>(buffered_ag_radar_symbols_count),
               sizeof buffered_ag_radar_symbols[0], qsort_ag_target_symbol);
}

static void print_contact(int32_t x, int32_t y, int32_t colour)
{
    set_text_colour(colour);
    set_2d_text_position(x, y);
    print_text_character(129);
}

void flush_ag_target_symbol_buffer_to_screen()
{
    const int32_t now = game_clock_time;
    const int32_t aging = ground_radar_data.aging_time;
    // Age as a fraction of the aging time: seen 100 ticks ago with an aging time of 400 gives
    // 0.25. An aging time of 0 or less yields 0, so nothing fades and nothing is divided by zero.
    auto age = [&](int32_t time_seen) {
        return aging > 0 ? static_cast<float>(now - time_seen) / static_cast<float>(aging) : 0.0f;
    };
    // Symbols are drawn in three layers: ordinary contacts at once, priority contacts after them,
    // the current target last. The target is matched by entry before the priority test, so it is
    // never drawn twice.
    ag_priority_symbols_count = 0;
    const ag_radar_symbol* target = nullptr;
    for (int32_t i = 0; i < buffered_ag_radar_symbols_count; i++) {
        const ag_radar_symbol& s = buffered_ag_radar_symbols[i];
        if (current_ground_target_file && s.entry == current_ground_target_file) {
            target = &s;
            continue;
        }
        if (symbol_is_priority(s)) {
            if (ag_priority_symbols_count < ag_priority_symbol_limit)
                ag_priority_symbols[ag_priority_symbols_count++] = {s.x, s.y, s.time_seen};
            continue;
        }
        print_contact(s.x, s.y, get_colour_for_radar_target(age(s.time_seen)));
    }
    for (int32_t i = 0; i < ag_priority_symbols_count; i++) {
        const ag_priority_symbol& p = ag_priority_symbols[i];
        print_contact(p.x, p.y,
                      get_colour_for_radar_target_oh_yes_by_the_way_can_we_make_it_yellow_instead_of_green_please(
                          age(p.time_seen)));
    }
    if (target) {
        // The target is coloured as if just seen, age 0, however old its last sighting is;
        // priority only decides which of the two colour scales is used.
        set_text_colour(
            symbol_is_priority(*target)
                ? get_colour_for_radar_target_oh_yes_by_the_way_can_we_make_it_yellow_instead_of_green_please(0.0f)
                : get_colour_for_radar_target(0.0f));
        set_2d_text_position(target->x, target->y);
        print_text_character(130);
        text_x_position -= 1;
        print_text_character(131);
        set_text_font(&rgb_3x5);
        text_x_position -= 9;
        text_y_position += 1;
        print_text_character('*');
        // Back to the font the callers chose before the flush, as the asterisk needed the smaller
        // one.
        set_text_font(&rgb_5x9);
    }
    // Only the count is cleared. The next-target key still reads the array, so its contents must
    // survive until the next pass refills it.
    buffered_ag_radar_symbols_count = 0;
    set_text_colour(COL_MFD_G13);
}

// ---- Contacts -----------------------------------------------------------------------------------

void check_ag_auto_range()
{
    const ground_radar_target_entry* e = current_ground_target_file;
    if (!e || !model_vp)
        return;
    // Taken as unsigned so that a distance above 2^31 units would not turn negative in the
    // division. The result is cut to whole nautical miles.
    const uint32_t distance = static_cast<uint32_t>(
        get_3d_range(e->position[0] - model_vp->x, e->position[1] - model_vp->y, e->position[2] - model_vp->z));
    const int32_t n = static_cast<int32_t>(distance / static_cast<uint32_t>(world_units_per_nm));
    // An off-list range the steps leave alone ends the loop.
    for (;;) {
        const int32_t range = ground_radar_data.range_nm;
        // The range steps down when the target is within 45 percent of it and up from 93 percent.
        // With 8 nm on a 20 nm scope, 8 is under 9, so it steps down; at 10 nm, 8 lies between 4.5
        // and 9.3 and the loop rests. The gap between the limits keeps halving and doubling steps
        // from chasing each other: 45 percent becomes at most 90.
        if (n <= 0.45 * range && range > 5)
            decrease_ag_radar_range();
        else if (n >= 0.93 * range && range < 40)
            increase_ag_radar_range();
        if (ground_radar_data.range_nm == range)
            break;
    }
}

static int32_t pointed_at(int32_t x, int32_t y)
{
    // The hit box is lopsided about the symbol position: 0.96 units left, 1.28 right, 0.64 below
    // and 0.96 above. For a contact at x 2 a press from 1.04 to 3.28 counts.
    return ag_target_select == 1 && ag_target_select_x >= x - mfd_units(0.96) &&
           ag_target_select_x <= x + mfd_units(1.28) && ag_target_select_y >= y - mfd_units(0.64) &&
           ag_target_select_y <= y + mfd_units(0.96);
}

void draw_ag_sea_or_gmt_radar_symbology()
{
    set_text_font(&rgb_5x9);
    // Ranging comes before placement, because the positions below are scaled by the current range.
    check_ag_auto_range();
    ground_radar_target_entry* picked = nullptr;
    int32_t picked_priority = 0;
    for (ground_radar_target_entry& e : ground_radar_target_data) {
        if (e.state != 1)
            continue;
        int32_t x, y;
        if (!ag_sector_position(e.position, &x, &y))
            continue;
        // Buffered before the pick test, so contacts are drawn whether or not they were pointed
        // at.
        draw_ag_target_symbol_to_buffer(x, y, &e);
        // The first priority contact under the pointer ends the search; later ones are drawn but
        // not considered.
        if (picked_priority || !pointed_at(x, y))
            continue;
        // A priority contact replaces an ordinary pick already made. Among ordinary contacts the
        // one seen most recently wins, and on equal times the earlier in the file stays.
        if (ag_priority_contact(e.drone, e.ground_object)) {
            picked = &e;
            picked_priority = 1;
        } else if (!picked || e.time_seen > picked->time_seen) {
            picked = &e;
        } else {
            continue;
        }
        // The call is due 400, 600 or 800 ticks from now. Mission targets are priority contacts,
        // so the timer is only set for the contact that remains the final pick.
        if (ag_mission_target(e.drone, e.ground_object))
            ag_target_call_time = game_clock_time + 200 * (skarn::rand() % 3) + 400;
    }
    // Must come before the flush, which resets the live count; otherwise the next-target key would
    // find an empty list.
    buffered_ag_radar_symbols_count_backup = buffered_ag_radar_symbols_count;
    sort_ag_target_symbol_buffer();
    flush_ag_target_symbol_buffer_to_screen();
    set_text_font(&rgb_3x5);
    set_2d_object_origin(0, 0);
    // Done after drawing, so this frame still shows the previous target and the new one is
    // highlighted from the next pass on.
    if (picked)
        make_target_current_ground_target(picked);
    // Plays once, on the first search frame after the due tick, then clears the timer.
    if (ag_target_call_time && ag_target_call_time < game_clock_time) {
        play_random_pilot_sample(pilot_sample_target_call, 0);
        ag_target_call_time = 0;
    }
}

void draw_ag_sea_or_gmt_tracking_radar_symbology()
{
    set_text_font(&rgb_5x9);
    check_ag_auto_range();
    ground_radar_target_entry* e = current_ground_target_file;
    int32_t x, y;
    // Only the tracked contact is buffered, so no sort is needed. If it has left the sector,
    // nothing is drawn and the saved count becomes 0, leaving the next-target key nothing to
    // choose.
    if (e && ag_sector_position(e->position, &x, &y))
        draw_ag_target_symbol_to_buffer(x, y, e);
    buffered_ag_radar_symbols_count_backup = buffered_ag_radar_symbols_count;
    flush_ag_target_symbol_buffer_to_screen();
    set_text_font(&rgb_3x5);
    set_2d_object_origin(0, 0);
}

void display_target_track_status(const ground_radar_target_entry* entry)
{
    if (!entry)
        return;
    set_text_colour(COL_MFD_G13);
    // TRACK needs a sighting on this very clock tick; any older one shows MEM.
    print_mfd_text(mfd_units(-2.286), mfd_units(-10.514), entry->time_seen == game_clock_time ? "TRACK" : " MEM");
}

void draw_ag_map_radar_symbology() {}

// ---- The next-target key ------------------------------------------------------------------------

static int32_t by_file_order(const void* a, const void* b)
{
    // The array sorted here holds pointers to symbols, so each argument is a pointer to such a
    // pointer.
    const ground_radar_target_entry* ea = (*static_cast<const ag_radar_symbol* const*>(a))->entry;
    const ground_radar_target_entry* eb = (*static_cast<const ag_radar_symbol* const*>(b))->entry;
    return ea < eb ? -1 : ea > eb ? 1 : 0;
}

void toggle_next_ground_target()
{
    // At least one display must show the radar page.
    if (pilot_lhs_mfd_mode != mfd_page_radar && pilot_rhs_mfd_mode != mfd_page_radar)
        return;
    if (current_radar_mode < radar_mode_map)
        return;
    // The last frame's priority contacts still showing what they showed, in file order: the
    // drawn order follows age, which changes whenever the beam sees a contact again.
    const ag_radar_symbol* candidates[ag_radar_symbol_buffer_size];
    int32_t count = 0;
    const int32_t last = std::min(buffered_ag_radar_symbols_count_backup, ag_radar_symbol_buffer_size);
    for (int32_t i = 0; i < last; i++) {
        const ag_radar_symbol& s = buffered_ag_radar_symbols[i];
        // The file may have changed since the symbol was drawn. An entry no longer in state 1, or
        // now holding another drone or object, is passed over so the key cannot select something
        // the pilot did not see.
        if (!s.entry || s.entry->state != 1 || s.entry->drone != s.drone || s.entry->ground_object != s.ground_object)
            continue;
        if (symbol_is_priority(s))
            candidates[count++] = &s;
    }
    if (count == 0)
        return;
    std::qsort(candidates, static_cast<size_t>(count), sizeof candidates[0], by_file_order);
    // With three candidates, presses take 0, 1 and 2 and leave the index at 3; the next press
    // finds that out of range and starts again at 0. The same check covers a list that has shrunk.
    int32_t index = current_index_through_ground_radar_targets;
    if (index < 0 || index >= count)
        index = 0;
    make_target_current_ground_target(candidates[index]->entry);
    current_index_through_ground_radar_targets = index + 1;
}

// ---- Grid, sweep and elevation ------------------------------------------------------------------

static void build_ag_grid()
{
    static const int32_t spoke_degrees[5] = {-60, -30, 0, 30, 60};
    for (int32_t i = 0; i < 5; i++) {
        // The negative degrees wrap in the unsigned angle type, and the product wraps to the
        // matching binary angle.
        const binary_angle a = static_cast<binary_angle>(spoke_degrees[i]) * angle_per_degree;
        ag_grid_spokes[i][0] = turned(mfd_units(1.6), a);
        ag_grid_spokes[i][1] = turned(mfd_units(32), a);
    }
    for (int32_t arc = 0; arc < 4; arc++)
        for (int32_t k = 0; k < 13; k++) {
            const binary_angle a = static_cast<binary_angle>(-60 + 10 * k) * angle_per_degree;
            // Radii of 8, 16, 24 and 32 units, the quarters of the range setting. Point 0, at -60
            // degrees, is the right end of each arc and point 12 the left end.
            ag_grid_arcs[arc][k] = turned(mfd_units(8.0 * (arc + 1)), a);
        }
    ag_grid_first_time = 0;
}

// A convex outline in window units filled in the page background.
static void fill_mask(const ag_grid_point* points, int32_t count)
{
    // Room for four corners, so count must not exceed 4. The corners are chained by next pointers,
    // the last one ending in null.
    vertex_record v[4] = {};
    for (int32_t i = 0; i < count; i++) {
        v[i].x = points[i].x;
        v[i].y = points[i].y;
        v[i].next = i + 1 < count ? &v[i + 1] : nullptr;
    }
    fill_2d_rgb_polygon(&v[0], mfd_background_colour());
}

void draw_and_mask_ag_radar_grid_lines(int32_t mask)
{
    if (ag_grid_first_time)
        build_ag_grid();
    // Moves the origin to the apex, where the grid points were computed; the window then runs from
    // y 0 to 32.
    set_2d_object_origin(0, mfd_units(-16));
    const ag_grid_point* outer = ag_grid_arcs[3];
    if (mask) {
        // Two triangles cover the corners below the 60 degree edges. They start 0.457 units off
        // the centre line and reach out to the ends of the outer arc.
        const ag_grid_point left[3] = {{mfd_units(-0.457), 0}, {mfd_units(-16), 0}, outer[12]};
        const ag_grid_point right[3] = {{mfd_units(0.457), 0}, outer[0], {mfd_units(16), 0}};
        fill_mask(left, 3);
        fill_mask(right, 3);
        for (int32_t k = 0; k < 12; k++) {
            // Each strip fills from one chord of the outer arc up to the window's top, hiding
            // contacts placed beyond the range setting.
            const ag_grid_point above[4] = {outer[k + 1], outer[k], {outer[k].x, mfd_units(32)},
                                            {outer[k + 1].x, mfd_units(32)}};
            fill_mask(above, 4);
        }
    }
    // Lines go on after the masks, which would otherwise paint over them.
    const int32_t colour = COL_MFD_G10;
    for (const auto& spoke : ag_grid_spokes)
        line(spoke[0].x, spoke[0].y, spoke[1].x, spoke[1].y, colour);
    for (const auto& arc : ag_grid_arcs)
        for (int32_t k = 0; k < 12; k++)
            line(arc[k].x, arc[k].y, arc[k + 1].x, arc[k + 1].y, colour);
    set_2d_object_origin(0, 0);
}

int32_t ag_sweep_line_length(int32_t azimuth)
{
    // Half a display pixel short of the outer arc; a whole one near the centre spoke.
    const double w = MFD_WIDTH > 0 ? MFD_WIDTH : 1;
    // With a width of 128 the line is 31.875 units long within 10 degrees of the centre and
    // 31.9375 elsewhere. The width guard above avoids a division by zero.
    return mfd_units(azimuth <= ten_degrees && azimuth >= -ten_degrees ? 32.0 - 16.0 / w : 32.0 - 8.0 / w);
}

void draw_ag_b_sweep_line(int32_t azimuth)
{
    const binary_angle turn = 0u - static_cast<uint32_t>(azimuth);
    // Starts at 1.6 units from the apex, the same inner radius as the grid spokes.
    const ag_grid_point from = turned(mfd_units(1.6), turn), to = turned(ag_sweep_line_length(azimuth), turn);
    set_2d_object_origin(0, mfd_units(-16));
    line(from.x, from.y, to.x, to.y, COL_MFD_G10);
    set_2d_object_origin(0, 0);
}

int32_t ag_optimum_elevation_symbol_y(int32_t elevation, int32_t* limited)
{
    // Held at 60 degrees first: beyond it the product leaves the window's range.
    int64_t e = elevation;
    *limited = e >= sixty_degrees || e <= -sixty_degrees;
    if (*limited)
        e = e > 0 ? sixty_degrees : -sixty_degrees;
    // The factor 3 / 2048 maps 60 degrees to about 16 window units, half the window's height, and
    // 30 degrees to about 8; 0.48 units are then added to place the character.
    return static_cast<int32_t>(e * 3 / 2048) + mfd_units(0.48);
}

void draw_antenna_optimum_elevation_symbol()
{
    int32_t limited = 0;
    const int32_t y = ag_optimum_elevation_symbol_y(ground_radar_data.optimum_elevation, &limited);
    // At the limit the mark flashes with the shared flash value; within it, it is shown steadily.
    if (limited && hud_flash_25_value == 0)
        return;
    set_text_colour(COL_MFD_G13);
    print_mfd_text(mfd_units(-15.84), y, "-");
}

// ---- The symbology ------------------------------------------------------------------------------

void draw_ag_radar_symbology(const mfd_viewport& area)
{
    set_2d_object_origin(0, 0);
    draw_mfd_radar_horizon(ag_radar_mfd_declutter);
    if (current_radar_status != radar_status_operating) {
        // A press made while the radar is not operating is dropped here, so it cannot designate
        // something once the radar starts.
        ag_target_select = 0;
        return;
    }
    const int32_t mode = current_radar_mode;
    // The ground map goes first, so that the sweep line, contacts and grid are drawn over it.
    if (mode == radar_mode_map)
        scan_ground_mapping_radar(area);
    draw_ag_b_sweep_line(ground_radar_data.beam_azimuth);
    draw_antenna_optimum_elevation_symbol();
    draw_antenna_elevation_symbol(calculate_real_radar_pitch(ground_radar_data.beam_elevation, 0));
    if (mode >= radar_mode_map && mode <= radar_mode_gmt) {
        // Tracking needs both the flag and a ground target. With the flag on but no target, the
        // search picture is shown.
        if (current_ground_target_file && ground_radar_data.tracking == 1) {
            draw_ag_sea_or_gmt_tracking_radar_symbology();
            display_target_track_status(current_ground_target_file);
        } else {
            draw_ag_sea_or_gmt_radar_symbology();
        }
    }
    // Floating displays over the outside view have no background to mask with.
    draw_and_mask_ag_radar_grid_lines(mfd_page_has_background());
    // A press is good for one frame only, whether or not it hit a contact.
    ag_target_select = 0;
}

} // namespace skarn
