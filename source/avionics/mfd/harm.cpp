// source/avionics/mfd/harm.cpp
#include "source/avionics/mfd/harm.h"

#include <cstdio>
#include <cstdlib>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/poly2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/graphics/font.h"
#include "library/maths/matrix.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/rwr.h"
#include "source/avionics/ufc/ufc.h"
#include "source/drone/drone.h"
#include "source/gameplay/gameplay.h"
#include "source/models/fmmaths.h"
#include "source/models/model.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"

namespace skarn {

// Runs the HARM display page: its keys, its drawing and the choice of the ground target. Key
// presses change page and mode flags, and mfd_harm_display rebuilds the key set and draws the page
// they select. A target comes from the receiver's threats, either chosen by the SP check or
// clicked with the mouse on the TOO field; it is kept as a drone or site pointer and then expanded
// into current_target. initialise_mfd_harm_stuff has to run at flight start, since the pointers
// and the saved weapon state live in globals.
constexpr int32_t harm_weapon_type = 42;

// ---- Keys ---------------------------------------------------------------------------------------

#define HARM_KEY(id, position, label, boxed, x, y) \
    {id, position, mfd_units(x), mfd_units(y), label, boxed, handle_mfd_harm_button_press, 0}

// place_harm_key and box_harm_key index this table by id, so a row's place must equal its id. The
// coordinates are window units, with 0 at the display's centre and 16 at its edges.
mfd_key mfd_harm_button_data[harm_keys] = {
    HARM_KEY(0, 12, "MENU", 0, -1.829, -14.400),      HARM_KEY(1, 15, "SP", 1, -15.314, 12.114),
    HARM_KEY(2, 16, "TOO", 1, -15.314, 7.543),        HARM_KEY(3, 17, "PB", 1, -15.314, 1.600),
    HARM_KEY(4, 10, "M FILE", 0, -13.486, -14.400),   HARM_KEY(5, 14, "HRM OVRD", 1, 7.771, -14.400),
    HARM_KEY(6, 8, "UFC", 0, 14.857, -3.200),         HARM_KEY(7, 9, "RSET", 0, 14.857, -7.771),
    HARM_KEY(8, 11, "LIMIT", 1, -7.543, -14.400),     HARM_KEY(9, 13, "SCAN", 1, 3.657, -14.400),
    HARM_KEY(10, 5, "CLASS", 0, 14.857, 14.629),      HARM_KEY(11, 6, "TYPE", 0, 14.857, 7.543),
};

#undef HARM_KEY

mfd_key_set mfd_harm_button_set;

int32_t current_harm_page;
int32_t temporary_current_harm_target_number;
int32_t temporary_harm_scan_selected, temporary_harm_limit_selected;
int32_t temporary_harm_override_selected;
// Latch between calls of the SP check: 1 once a threat has been taken, so the switch of weapon is
// not repeated while the HARM stays selected, and the loss of the threat is handled once.
int32_t found_a_sp_harm_threat;
drone_record* harm_current_ground_target_drone;
gameplay_object* harm_current_ground_target_gameplay_object;
// Master mode and weapon to give back after the SP check switched them; they mean something only
// while the saved flag is 1.
int32_t before_switching_to_harm_sp_master_mode, before_switching_to_harm_sp_weapon_type;
int32_t before_switching_to_harm_sp_saved;
// A mouse click waiting to be matched with an emitter, its position in 16.16 window units.
int32_t harm_target_select, harm_target_select_x, harm_target_select_y;

// The pre-briefed target number as the up-front control's keypad edits it.
static const data_slot_information ufc_harm_target_number = {"TGT", 1, 255, &temporary_current_harm_target_number};

static void place_harm_key(int32_t id)
{
    place_key_on_mfd(&mfd_harm_button_set, &mfd_harm_button_data[id]);
}

static void box_harm_key(int32_t id, int32_t boxed)
{
    set_box_status_on_mfd_key(&mfd_harm_button_data[id], boxed);
}

void handle_mfd_harm_button_press(mfd_key* key)
{
    if (!key)
        return;
    switch (key->id) {
    case harm_key_menu: select_mfd_menu_screen(mfd_harm_button_set.display); break;
    case harm_key_sp:
        // harm_mode is 2 for SP, 0 for TOO and 1 for PB, and is set together with the page. The
        // new page shows when mfd_harm_display next runs.
        harm_mode = 2;
        current_harm_page = harm_page_sp;
        break;
    case harm_key_too:
        harm_mode = 0;
        current_harm_page = harm_page_too;
        break;
    case harm_key_pb:
        harm_mode = 1;
        current_harm_page = harm_page_pb;
        break;
    case harm_key_harm_ovrd: temporary_harm_override_selected = temporary_harm_override_selected ? 0 : 1; break;
    case harm_key_ufc:
        clear_ufc_data_entry_slots();
        add_ufc_data_entry_slot(0, &ufc_harm_target_number);
        break;
    case harm_key_limit: temporary_harm_limit_selected = temporary_harm_limit_selected ? 0 : 1; break;
    case harm_key_scan:
        if (current_harm_page == harm_page_too_scan) {
            current_harm_page = harm_page_too;
            temporary_harm_scan_selected = 0;
        } else {
            current_harm_page = harm_page_too_scan;
            temporary_harm_scan_selected = 1;
        }
        break;
    default: break;     // M FILE, RSET, CLASS and TYPE do nothing
    }
}

void harm_radar_mouse_handler(int32_t x, int32_t y, int32_t buttons)
{
    (void)buttons;
    if (MFD_WIDTH <= 0 || MFD_HEIGHT <= 0)
        return;
    // Maps the pointer to -16..16 about the centre, with y turned to point up. MFD_WIDTH and
    // MFD_HEIGHT act as half the span: with MFD_WIDTH 70, x 0 gives -16, 70 gives 0 and 105 gives
    // 8.
    const double sx = (static_cast<double>(x) - MFD_WIDTH) / MFD_WIDTH * 16.0;
    const double sy = (static_cast<double>(MFD_HEIGHT) - y) / MFD_HEIGHT * 16.0;
    if (sx < -16.0 || sx > 16.0 || sy < -16.0 || sy > 16.0)
        return;
    harm_target_select_x = truncate_to_int32(sx * 65536.0);
    harm_target_select_y = truncate_to_int32(sy * 65536.0);
    // Just a request: draw_mfd_harm_targets does the matching, because the emitters' places on the
    // field are worked out there.
    harm_target_select = 1;
}

// ---- Flight start ---------------------------------------------------------------------------------

void initialise_mfd_harm_stuff()
{
    current_harm_page = harm_page_sp;
    temporary_current_harm_target_number = 0;
    temporary_harm_scan_selected = temporary_harm_limit_selected = 0;
    found_a_sp_harm_threat = 0;
    // A drone or site of the last flight must not be read as this one's target.
    harm_current_ground_target_drone = nullptr;
    harm_current_ground_target_gameplay_object = nullptr;
    before_switching_to_harm_sp_master_mode = before_switching_to_harm_sp_weapon_type = 0;
    before_switching_to_harm_sp_saved = 0;
    harm_target_select = harm_target_select_x = harm_target_select_y = 0;
    mfd_key_set* set = &mfd_harm_button_set;
    clear_mfd_button_set(set);
    place_harm_key(harm_key_menu);
    place_harm_key(harm_key_sp);
    place_harm_key(harm_key_too);
    place_harm_key(harm_key_harm_ovrd);
    add_mouse_handler_to_mfd(set, harm_radar_mouse_handler);
}

// ---- Targets ----------------------------------------------------------------------------------------

void harm_make_target_current_ground_target(drone_record* drone, gameplay_object* site)
{
    // Clearing marks current_target at once, while a new target is merely stored:
    // update_current_ag_harm_target_details has to follow to fill in its position and velocity.
    if (!drone && !site)
        current_target.type = target_kind_none;
    harm_current_ground_target_drone = drone;
    harm_current_ground_target_gameplay_object = site;
}

static const viewpoint& player_viewpoint()
{
    static const viewpoint none{};
    return model_vp ? *model_vp : none;
}

static void set_relative_position(const int32_t position[3])
{
    const viewpoint& p = player_viewpoint();
    current_target.relative_position[0] = static_cast<int32_t>(static_cast<uint32_t>(position[0]) - static_cast<uint32_t>(p.x));
    current_target.relative_position[1] = static_cast<int32_t>(static_cast<uint32_t>(position[1]) - static_cast<uint32_t>(p.y));
    current_target.relative_position[2] = static_cast<int32_t>(static_cast<uint32_t>(position[2]) - static_cast<uint32_t>(p.z));
}

void update_current_ag_harm_target_details()
{
    drone_record* drone = harm_current_ground_target_drone;
    gameplay_object* site = harm_current_ground_target_gameplay_object;
    if (drone) {
        if (drone->object.flags & instance_destroyed) {
            harm_make_target_current_ground_target(nullptr, nullptr);
            return;
        }
        const int32_t position[3] = {drone->position.x, drone->position.y, drone->position.z};
        set_relative_position(position);
        for (int32_t i = 0; i < 3; i++)
            current_target.position[i] = current_target.track_position[i] = position[i];
        vec3d own{};
        get_model_world_velocity_vector(&own);
        const int32_t speed = get_drone_speed(drone);
        // The second row of the matrix serves as the drone's forward direction; scaled by its
        // speed it gives the drone's velocity. Own minus theirs is the closing velocity: 200
        // against 150 along the same axis gives 50.
        const int32_t* forward = &drone->position.matrix[3];
        const int32_t own_velocity[3] = {own.x, own.y, own.z};
        for (int32_t i = 0; i < 3; i++) {
            const int32_t theirs = q31_mul(speed, forward[i]);
            current_target.closing_velocity[i] =
                static_cast<int32_t>(static_cast<uint32_t>(own_velocity[i]) - static_cast<uint32_t>(theirs));
        }
        current_target.type = target_kind_mobile_object;
        current_target.classification = 1;
        current_target.object = &drone->object;
        return;
    }
    if (site && site->handle) {
        // The whole record is copied first, because the copy would overwrite the relative and
        // track positions set below. The horizontal track position comes from the site, the height
        // from its record.
        current_target = *site->handle;
        set_relative_position(site->handle->position);
        current_target.track_position[0] = site->x;
        current_target.track_position[1] = site->y;
        current_target.track_position[2] = site->handle->position[2];
        return;
    }
    harm_make_target_current_ground_target(nullptr, nullptr);
}

static void restore_weapon_before_harm_sp()
{
    if (!before_switching_to_harm_sp_saved)
        return;
    // Cleared before the switch back, so one save is restored once and a further call does
    // nothing.
    before_switching_to_harm_sp_saved = 0;
    set_master_mode(before_switching_to_harm_sp_master_mode);
    assign_skarn_to_this_weapon(before_switching_to_harm_sp_weapon_type);
}

// Follows the threat list from call to call. A threat becomes the current target and, unless the
// override is on, the HARM is selected after the present mode and weapon are saved; when the list
// becomes empty they are given back and the target is dropped.
void as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats()
{
    if (harm_threat[0]) {
        // The missile goes where the receiver's box is: the first SAM, else the nearest.
        kill_this_drone = harm_threat[0];
        // harm_threat ends at a null entry or after rwr_threat_limit, which is itself a valid
        // index. Without an 'S' the first entry set above remains.
        for (int32_t i = 0; i <= rwr_threat_limit && harm_threat[i]; i++)
            if (harm_threat[i]->letter[0] == 'S') {
                kill_this_drone = harm_threat[i];
                break;
            }
        harm_current_ground_target_drone = kill_this_drone->drone;
        harm_current_ground_target_gameplay_object = kill_this_drone->site;
        if (temporary_harm_override_selected) {
            found_a_sp_harm_threat = 1;
        } else if (!(found_a_sp_harm_threat == 1 && current_weapon == harm_weapon_type)) {
            found_a_sp_harm_threat = 1;
            // Entered for a new threat and again when another weapon has been selected since.
            // Unarmed, or with model_ground_check at 1, nothing is switched, and while
            // current_weapon is not 42 the next call tries again.
            if (armed && model_ground_check != 1) {
                before_switching_to_harm_sp_master_mode = get_aircraft_master_mode();
                before_switching_to_harm_sp_weapon_type = current_weapon;
                before_switching_to_harm_sp_saved = 1;
                set_master_mode(3);
                assign_skarn_to_this_weapon(harm_weapon_type);
            }
        }
        if (temporary_harm_override_selected) {
            // The override turned on while the HARM is selected gives the earlier weapon back;
            // without a save nothing changes. current_target is not refreshed here while the
            // override is on.
            if (current_weapon == harm_weapon_type)
                restore_weapon_before_harm_sp();
        } else {
            update_current_ag_harm_target_details();
        }
        return;
    }
    if (found_a_sp_harm_threat) {
        restore_weapon_before_harm_sp();
        found_a_sp_harm_threat = 0;
        harm_make_target_current_ground_target(nullptr, nullptr);
    }
}

// ---- Drawing ------------------------------------------------------------------------------------------

static constexpr int32_t harm_field = mfd_units(12.571);     // the grid's half-size

static void line(double x1, double y1, double x2, double y2, uint16_t colour)
{
    draw_2d_rgb_line(mfd_units(x1), mfd_units(y1), mfd_units(x2), mfd_units(y2), colour);
}

void display_harm_status()
{
    if (!found_a_sp_harm_threat)
        return;
    set_text_font(&rgb_5x9);
    print_mfd_text(mfd_units(-2.743), mfd_units(-2.286), temporary_harm_override_selected == 1 ? "PLBK" : "HARM");
    set_text_font(&rgb_3x5);
}

void display_harm_station_number()
{
    print_mfd_text(mfd_units(-12.571), mfd_units(14.171), "HARM");
    char text[16];
    std::snprintf(text, sizeof text, "STA %d", static_cast<int>(currently_armed_pod));
    print_mfd_text(mfd_units(-12.571), mfd_units(12.571), text);
}

void display_harm_grid()
{
    const uint16_t c = static_cast<uint16_t>(COL_MFD_G10);
    constexpr double s = 12.571, t = 0.457;
    line(-t, 0, t, 0, c);
    line(0, -t, 0, t, c);
    // A T at each edge of the field: the bar across, the tick pointing in.
    line(s, -t, s, t, c);
    line(s, 0, s - t, 0, c);
    line(-s, -t, -s, t, c);
    line(-s, 0, -s + t, 0, c);
    line(-t, s, t, s, c);
    line(0, s, 0, s - t, c);
    line(-t, -s, t, -s, c);
    line(0, -s, 0, -s + t, c);
}

// The arrow at the field's side: side -1 left, +1 right.
static void display_out_of_fov_arrow(int32_t side)
{
    const uint16_t c = static_cast<uint16_t>(COL_MFD_G12);
    // k mirrors the x coordinates, so one set of numbers serves both sides: the tip lies at
    // -12.571 or 12.571, the edge of the field.
    const double k = side;
    line(k * 11.886, 3.2, k * 10.514, 3.2, c);
    vertex_record v[3]{};
    v[0].x = mfd_units(k * 12.571);
    v[0].y = mfd_units(3.2);
    // Clockwise on the screen, whichever side.
    v[1].x = mfd_units(k * 11.886);
    // Mirroring x would turn the winding round, so the two base corners swap their y values with
    // the side.
    v[1].y = mfd_units(side < 0 ? 3.886 : 2.514);
    v[2].x = mfd_units(k * 11.886);
    v[2].y = mfd_units(side < 0 ? 2.514 : 3.886);
    // The polygon is a linked list; v[2].next stays null from the initialiser and ends it.
    v[0].next = &v[1];
    v[1].next = &v[2];
    fill_2d_rgb_polygon(&v[0], c);
}

void display_out_of_fov_left_arrow() { display_out_of_fov_arrow(-1); }
void display_out_of_fov_right_arrow() { display_out_of_fov_arrow(1); }

void draw_mfd_harm_target(int32_t x, int32_t y, const char* letter, int32_t boxed)
{
    char text[4];
    std::snprintf(text, sizeof text, "%c", letter && letter[0] ? letter[0] : ' ');
    // One pixel of the 140-pixel display is 16 / 70 window units.
    const int64_t half = int64_t{get_text_string_width(text)} * 65536 * 16 / 140;
    // Starts half the text's width to the left to centre it: 5 pixels give 5 x 16 / 140, about
    // 0.571 units or 37449 in 16.16.
    print_mfd_text(static_cast<int32_t>(x - half), y + mfd_units(0.457), text);
    if (!boxed)
        return;
    const uint16_t c = static_cast<uint16_t>(COL_MFD_G14);
    const int32_t b = mfd_units(1.6);
    draw_2d_rgb_line(x - b, y - b, x + b, y - b, c);
    draw_2d_rgb_line(x + b, y - b, x + b, y + b, c);
    draw_2d_rgb_line(x + b, y + b, x - b, y + b, c);
    draw_2d_rgb_line(x - b, y + b, x - b, y - b, c);
}

static int32_t is_harm_target(const rwr_threat& t)
{
    // Targets are matched by pointer, and the null tests keep an emitter without one from matching
    // an empty target. Kinds other than 0 and 1 do not match.
    if (t.kind == 1)
        return t.drone && t.drone == harm_current_ground_target_drone;
    return t.kind == 0 && t.site && t.site == harm_current_ground_target_gameplay_object;
}

// Where an emitter lies on the field (16.16); 0 when it is behind or off the field.
static int32_t harm_field_position(const rwr_threat& t, int32_t* out_x, int32_t* out_y)
{
    int32_t position[3];
    // draw_mfd_harm_targets ends its loop at an entry with neither drone nor site, so without a
    // drone t.site is set here.
    if (t.drone) {
        position[0] = t.drone->position.x;
        position[1] = t.drone->position.y;
        position[2] = t.drone->position.z;
    } else {
        position[0] = t.site->x;
        position[1] = t.site->y;
        position[2] = t.site->handle ? t.site->handle->position[2] : 0;
    }
    const viewpoint& p = player_viewpoint();
    const int32_t own[3] = {p.x, p.y, p.z};
    int32_t d[3];
    for (int32_t i = 0; i < 3; i++)
        d[i] = static_cast<int32_t>(static_cast<uint32_t>(position[i]) - static_cast<uint32_t>(own[i]));
    int32_t axes[3];
    for (int32_t row = 0; row < 3; row++) {
        // a_factors must hold the player's matrix, which draw_mfd_harm_targets loads before its
        // loop. Its rows yield the offset across, ahead and up; the three products are summed
        // before the one rounding.
        const int32_t* m = &a_factors[row * 3];
        axes[row] = q31_round(q31_product(m[0], d[0]) + q31_product(m[1], d[1]) + q31_product(m[2], d[2]));
    }
    const int32_t across = axes[0], ahead = axes[1], up = axes[2];
    if (ahead <= 0)
        return 0;
    // Perspective: 3000 ahead and 1000 across gives 1.5 x 1/3, half the field's half-size. The
    // edge is reached at a ratio of 2/3, about 33.7 degrees.
    const double x = 1.5 * harm_field * static_cast<double>(across) / ahead;
    const double y = 1.5 * harm_field * static_cast<double>(up) / ahead;
    if (std::abs(x) > harm_field || std::abs(y) > harm_field)
        return 0;
    *out_x = truncate_to_int32(x);
    *out_y = truncate_to_int32(y);
    return 1;
}

void draw_mfd_harm_targets()
{
    set_text_font(&rgb_5x9);
    for (int32_t i = 0; i < 9; i++)
        a_factors[i] = player_viewpoint().matrix[i];
    constexpr int64_t limit = int64_t{30} * angle_per_degree;
    const rwr_threat* pick = nullptr;
    int32_t seen = 0;
    for (int32_t i = 0; i <= rwr_threat_limit; i++) {
        const rwr_threat& t = threat_drone_list[i];
        if (!t.drone && !t.site)
            break;
        // Passes over emitters more than 30 degrees to either side and those with the letter 'I'.
        // They do not count as seen, so a current target among them is dropped below unless a
        // click picks another.
        if (t.azimuth < -limit || t.azimuth > limit || t.letter[0] == 'I')
            continue;
        int32_t x = 0, y = 0;
        if (!harm_field_position(t, &x, &y))
            continue;
        const int32_t boxed = is_harm_target(t);
        seen |= boxed;
        draw_mfd_harm_target(x, y, t.letter, boxed);
        if (harm_target_select == 1) {
            const int64_t near = mfd_units(0.914);
            // A click counts within 0.914 units of the emitter on both axes. An 'S' replaces an
            // earlier pick, while another letter is taken just when there is none yet; so the last
            // 'S' in reach wins, else the first other emitter.
            if (std::llabs(int64_t{x} - harm_target_select_x) <= near && std::llabs(int64_t{y} - harm_target_select_y) <= near &&
                (t.letter[0] == 'S' || !pick))
                pick = &t;
        }
    }
    set_text_font(&rgb_3x5);
    set_2d_object_origin(0, 0);
    if (pick) {
        // A hit uses up the click. The details are filled in at once, as
        // harm_make_target_current_ground_target stores just the pointers.
        harm_target_select = 0;
        harm_make_target_current_ground_target(pick->drone, pick->site);
        update_current_ag_harm_target_details();
    } else if (seen) {
        update_current_ag_harm_target_details();
    } else {
        // Dropped as soon as it leaves the field while the page is shown.
        harm_make_target_current_ground_target(nullptr, nullptr);
    }
}

static void draw_too_field(int32_t with_targets)
{
    // Without rounds the grid is drawn but no emitters: draw_mfd_harm_targets does not run, so it
    // neither picks nor drops a target.
    if (with_targets)
        display_harm_station_number();
    else
        print_mfd_text(mfd_units(-12.571), mfd_units(14.171), "NO SRC");
    display_harm_grid();
    display_out_of_fov_left_arrow();
    display_out_of_fov_right_arrow();
    if (with_targets)
        draw_mfd_harm_targets();
}

void draw_harm_page_sp()
{
    // The boxed state stays in the key table between frames, so the page sets both SP and TOO
    // instead of relying on what the last page left.
    box_harm_key(harm_key_sp, 1);
    box_harm_key(harm_key_too, 0);
    place_harm_key(harm_key_rset);
    display_harm_status();
    display_harm_station_number();
}

void draw_harm_page_too()
{
    box_harm_key(harm_key_sp, 0);
    box_harm_key(harm_key_too, 1);
    draw_too_field(vek_weapons.round_count[harm_weapon_type] > 0);
}

void draw_harm_page_too_scan()
{
    box_harm_key(harm_key_sp, 0);
    box_harm_key(harm_key_too, 1);
    box_harm_key(harm_key_scan, 1);
    place_harm_key(harm_key_scan);
    draw_too_field(vek_weapons.round_count[harm_weapon_type] > 0);
}

void draw_harm_page_too_class() {}

void display_harm_tgt_number(int32_t number, int32_t no_cross)
{
    (void)no_cross;
    print_mfd_text(mfd_units(10.286), mfd_units(-3.657), "TGT");
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
    print_mfd_text(mfd_units(11.429), mfd_units(-5.257), text);
}

void draw_harm_page_pb()
{
    box_harm_key(harm_key_sp, 0);
    box_harm_key(harm_key_too, 0);
    box_harm_key(harm_key_pb, 1);
    place_harm_key(harm_key_pb);
    place_harm_key(harm_key_m_file);
    place_harm_key(harm_key_ufc);
    // The number is the one edited through the UFC key's data slot, and 0 from flight start until
    // then.
    display_harm_tgt_number(temporary_current_harm_target_number, 0);
    display_harm_station_number();
    display_harm_status();
}

void mfd_harm_display(const mfd_viewport& viewport, int32_t side)
{
    // 1.
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    fill_mfd_page_background(viewport);
    set_text_font(&rgb_3x5);
    set_text_colour(COL_MFD_G13);
    // 2.
    mfd_key_set* set = &mfd_harm_button_set;
    // Emptied on each call, because the pages add keys of their own; otherwise RSET from SP would
    // still be there on TOO.
    clear_mfd_button_set(set);
    place_harm_key(harm_key_menu);
    place_harm_key(harm_key_sp);
    place_harm_key(harm_key_too);
    box_harm_key(harm_key_harm_ovrd, temporary_harm_override_selected == 1);
    place_harm_key(harm_key_harm_ovrd);
    // 3.
    switch (current_harm_page) {
    case harm_page_sp: draw_harm_page_sp(); break;
    case harm_page_too: draw_harm_page_too(); break;
    case harm_page_too_scan: draw_harm_page_too_scan(); break;
    case harm_page_too_class: draw_harm_page_too_class(); break;
    case harm_page_pb: draw_harm_page_pb(); break;
    default: break;
    }
    // 4.
    set_text_colour(COL_MFD_Y13);
    set_2d_text_position(0, 0);
    set_2d_object_origin(0, 0);
    // Comes last, because the page functions above have by now placed their keys in the set.
    draw_mfd_display(side, set);
}

} // namespace skarn
