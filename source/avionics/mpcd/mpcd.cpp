// source/avionics/mpcd/mpcd.cpp
#include "source/avionics/mpcd/mpcd.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/map2d.h"
#include "library/3dvisual/nightvis.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/gforce.h"
#include "source/avionics/hotas/hotas.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/ilsbeacn.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mpcd/overlay.h"
#include "source/avionics/switches.h"
#include "source/avionics/tacan.h"
#include "source/avionics/ufc/ufc.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/weapons/targets.h"

namespace skarn {

mpcd_settings_record mpcd_settings = {mpcd_norm, 20, 0, 1, 0, 0, mpcd_centre_aircraft, {}, 0, 0, 0, 0, {}};

float mpcd_brightness = 0.7f, mpcd_contrast = 0.5f;
// Rocker positions are 0 while decreasing, 1 at rest and 2 while increasing. The rocker functions
// write these live values; draw_mpcd_display copies them into the last_ pair and puts the live
// ones back to 1. The getters therefore report what was pressed before the latest draw, and a
// rocker no longer being pressed shows as centred one draw later.
int32_t crs_switch_position = 1, hsel_switch_position = 1;
int32_t last_crs_switch_position = 1, last_hsel_switch_position = 1;
uint16_t mpcd_symbology_colour, mpcd_waypoint_colour, mpcd_tacan_colour, mpcd_menu_colour, mpcd_target_colour;
float mpcd_picture_brightness, mpcd_symbol_brightness;
int32_t mpcd_blank;

static int32_t drag_anchor_x, drag_anchor_y;   // the world point grabbed when the drag began
// The part of a degree the rockers' last calls left over, in millionths of a degree.
static int64_t csel_remainder, hsel_remainder;

// ---- Rockers -------------------------------------------------------------------------------------

int32_t get_mpcd_crs_switch_position() { return last_crs_switch_position; }
int32_t get_mpcd_hsel_switch_position() { return last_hsel_switch_position; }

// Turns a whole-degree value by frame_time x 30 degrees, carrying what the whole degrees drop.
static void turn_degrees(int32_t& value, int64_t& remainder, int32_t direction)
{
    constexpr int64_t unit = 1000000;
    // With frame_time 0.02 the step is 0.6 degrees, or 600000 millionths. From 10 degrees the
    // first call leaves 10 with 600000 carried, and the second totals 11200000, giving 11 with
    // 200000 carried. Without the carry, a step under one degree would be lost on every call.
    const double step = frame_time * 30.0 * unit;
    // A step that is zero, negative, not a number or a full turn and more counts as no turn. That
    // keeps llround within range and the total below two turns, so the single correction by 360
    // further down is enough.
    const int64_t turn = step > 0.0 && step < 360.0 * unit ? std::llround(step) : 0;
    const int64_t total = int64_t{value % 360} * unit + remainder + direction * turn;
    // The division truncates towards zero and the remainder keeps the sign of the total. Going
    // down from 0 by 0.6 degrees gives whole 0 and remainder -600000; the next call reaches
    // -1200000, so whole is -1, which wraps to 359, with -200000 carried. A value that starts in
    // 0..359 stays in it.
    int64_t whole = total / unit;
    remainder = total - whole * unit;
    if (whole >= 360)
        whole -= 360;
    if (whole < 0)
        whole += 360;
    value = static_cast<int32_t>(whole);
}

static void course_rocker(int32_t direction)
{
    turn_degrees(mpcd_settings.selected_course, csel_remainder, direction);
    // Turning the course selects waypoint steering unless TACAN steering (2) is in use. Setting
    // csel_set is what makes draw_waypoint_position add the course line; under TACAN steering the
    // line is drawn whatever csel_set holds, so the flag is left alone.
    if (mpcd_settings.steering_source != 2) {
        mpcd_settings.csel_set = 1;
        mpcd_settings.steering_source = 1;
    }
    crs_switch_position = direction > 0 ? 2 : 0;
}

static void heading_rocker(int32_t direction)
{
    turn_degrees(mpcd_settings.selected_heading, hsel_remainder, direction);
    // The heading is kept in two places: the page's own setting and the shared cockpit values. A
    // rocker turn has to update both.
    cockpit_display_values.heading_select = mpcd_settings.selected_heading;
    hsel_switch_position = direction > 0 ? 2 : 0;
}

void increase_mpcd_course_heading() { course_rocker(1); }
void decrease_mpcd_course_heading() { course_rocker(-1); }
void increase_mpcd_hsel() { heading_rocker(1); }
void decrease_mpcd_hsel() { heading_rocker(-1); }

// ---- Colours -------------------------------------------------------------------------------------

static float limited(float v) { return v < 0.0f ? 0.0f : v > 1.0f ? 1.0f : v; }

bool calculate_mpcd_colours()
{
    // 1. - 3.
    float b = limited(mpcd_contrast * 0.3f + mpcd_brightness);
    // The knob dims the picture before the symbols are worked out from it, so position 1 dims
    // both. At the starting settings b is 0.5 * 0.3 + 0.7 = 0.85, which position 1 cuts to 0.255;
    // position 2 gives 0 and so a blank display.
    if (MPCD_DNO_Position == 1)
        b *= 0.3f;
    else if (MPCD_DNO_Position == 2)
        b = 0.0f;
    // The symbol knob counts in twelfths of the picture brightness. At its starting position of 8,
    // with b at 0.85, f is 8/12 * 0.85, about 0.57.
    constexpr float twelfth = 0.0833333358f;
    float f = limited(static_cast<float>(MPCD_SYM_Position) * twelfth * b);
    // 4.
    add_to_night_vision_fx_brightness(f);
    // 5. The goggles see the picture whatever the day/night/off knob says.
    if (night_vision) {
        // The night vision effect has already been given the f that the knob dimmed. Only the
        // values kept for drawing are worked out again, so with goggles on, knob position 2 no
        // longer leaves b at 0 and the page is not blanked on that account. The fault bit still
        // blanks it.
        b = limited(mpcd_contrast * 0.3f + mpcd_brightness);
        f = limited(static_cast<float>(MPCD_SYM_Position) * twelfth * b);
    }
    mpcd_picture_brightness = b;
    mpcd_symbol_brightness = f;
    // 7.
    mpcd_menu_colour = GetHLSColour(210.0f, f, 0.75f);
    // The colour groups differ in hue alone. They share the intensity f and the saturation 0.75,
    // so the symbol knob brightens or dims them together.
    mpcd_symbology_colour = GetHLSColour(90.0f, f, 0.75f);
    mpcd_tacan_colour = GetHLSColour(150.0f, f, 0.75f);
    mpcd_waypoint_colour = GetHLSColour(330.0f, f, 0.75f);
    mpcd_target_colour = GetHLSColour(190.0f, f, 0.75f);
    // 6.
    return b == 0.0f || skarn_fault_bit(fault_mpcd);
}

// ---- Keys ----------------------------------------------------------------------------------------

enum : int32_t {
    // These ids name keys, not places on the bezel: the handler switches on them and mpcd_key
    // searches for them. The place is a separate value in the table below, and several ids may
    // share one.
    key_norm = 0, key_dctr = 1, key_nup = 2, key_map = 3, key_scale = 4, key_data = 5, key_wypt = 6,
    key_up = 7, key_down = 8, key_aircraft = 10, key_target = 11, key_nav = 12, key_tacan = 13, key_ils = 14,
    key_ufc = 15,
};

// Key coordinates are 16.16 fixed point in a window from -16 to 16, which draw_mpcd_display sets
// up just before the keys are drawn. 1012418 / 65536 is about 15.4, close to the edge, and
// -1048576 is exactly -16. The three orientation keys have the same place and coordinates, so only
// the one for the current orientation is put on the display.
mfd_key mpcd_button_data[mpcd_key_count] = {
    {key_norm, 0, -843681, 1012418, "NORM", 0, handle_mpcd_button_press, 0},
    {key_dctr, 0, -843681, 1012418, "D-CTR", 0, handle_mpcd_button_press, 0},
    {key_nup, 0, -843681, 1012418, "N-UP", 0, handle_mpcd_button_press, 0},
    {key_map, 1, -445946, 1012418, "MAP", 1, handle_mpcd_button_press, 0},
    {key_scale, 2, -1048576, -1048576, "", 0, handle_mpcd_button_press, 0},
    {key_data, 3, 289262, 1012418, "DATA", 0, handle_mpcd_button_press, 0},
    {key_wypt, 5, 988313, 891892, "WYPT", 0, handle_mpcd_button_press, -1},
    {key_up, 6, 988313, 301314, "@u", 0, handle_mpcd_button_press, 0},
    {key_down, 7, 988313, 72315, "@d", 0, handle_mpcd_button_press, 0},
    {key_aircraft, 10, -819576, -964207, "A/C", 0, handle_mpcd_button_press, 0},
    {key_target, 11, -445946, -964207, "TGT", 0, handle_mpcd_button_press, 0},
    {key_nav, 12, -72315, -964207, "NAV", 0, handle_mpcd_button_press, 1},
    {key_tacan, 15, -1012418, 855734, "TCN", 0, handle_mpcd_button_press, -1},
    {key_ils, 16, -1012418, 482103, "ILS", 0, handle_mpcd_button_press, -1},
    {key_ufc, 19, -1012418, -650840, "UFC", 0, handle_mpcd_button_press, 0},
};
mfd_key_set mpcd_button_set;

mfd_key* mpcd_key(int32_t id)
{
    // An id that is not in the table gives null. generate_mpcd_button_list reads the position of
    // the up and down keys straight from the result, so those two entries must stay in the table.
    for (mfd_key& k : mpcd_button_data)
        if (k.id == id)
            return &k;
    return nullptr;
}

static void hand_selections_to_ufc()
{
    // The heading goes to slot 0 and the course to slot 1, after any earlier entries are cleared.
    // One record is filled and used twice: the limits 0..359 carry over and just the label and the
    // value pointer change. The pointers lead into mpcd_settings, which lives as long as the
    // program, so they do not dangle.
    clear_ufc_data_entry_slots();
    data_slot_information slot{};
    // Five bytes are the four letters and the terminating zero.
    std::memcpy(slot.label, "HSEL", 5);
    slot.minimum = 0;
    slot.maximum = 359;
    slot.value = &mpcd_settings.selected_heading;
    add_ufc_data_entry_slot(0, &slot);
    std::memcpy(slot.label, "CSEL", 5);
    slot.value = &mpcd_settings.selected_course;
    add_ufc_data_entry_slot(1, &slot);
}

void handle_mpcd_button_press(mfd_key* key)
{
    if (!key)
        return;
    mpcd_settings_record& s = mpcd_settings;
    switch (key->id) {
    // The orientation key is labelled with the current mode, and a press moves on to the next:
    // NORM to decentred, D-CTR to north up, N-UP back to norm. generate_mpcd_button_list then
    // swaps the label, so the two functions must agree on this cycle.
    case key_norm: s.orientation = mpcd_decentred; break;
    case key_dctr: s.orientation = mpcd_north_up; break;
    case key_nup: s.orientation = mpcd_norm; break;
    case key_map: s.map_on = s.map_on == 1 ? 0 : 1; break;
    case key_scale:
        // The scale steps 20, 10, 5, 1 and then back to 20. Any other value stays as it is.
        s.map_scale = s.map_scale == 20 ? 10 : s.map_scale == 10 ? 5 : s.map_scale == 5 ? 1 : s.map_scale == 1 ? 20
                                                                                                              : s.map_scale;
        break;
    case key_data: s.data_page = s.data_page == 1 ? 0 : 1; break;
    case key_wypt:
        // A press while TACAN steering (2) is on goes straight to waypoint steering; only a press
        // while waypoint steering is on turns steering off. Clearing csel_set removes the
        // waypoint's course line until the course rocker is turned again.
        s.steering_source = s.steering_source == 1 ? 0 : 1;
        s.csel_set = 0;
        break;
    case key_up:
        if (s.steering_source == 1)
            do_previous_waypoint();
        break;
    case key_down:
        if (s.steering_source == 1)
            do_next_waypoint();
        break;
    // Choosing one of the three centres is also the way out of a slewed map, because it overwrites
    // mpcd_centre_slewed. calculate_map_centre acts on the new mode at the next draw.
    case key_aircraft: s.centre_mode = mpcd_centre_aircraft; break;
    case key_target: s.centre_mode = mpcd_centre_target; break;
    case key_nav: s.centre_mode = mpcd_centre_nav; break;
    case key_tacan:
        s.steering_source = s.steering_source == 2 ? 0 : 2;
        s.csel_set = 0;
        break;
    case key_ils: toggle_ils_steering_status(); break;
    case key_ufc: hand_selections_to_ufc(); break;
    default: break;
    }
}

void generate_mpcd_button_list()
{
    // This runs on every drawn page, before draw_mfd_display, because the settings can change
    // outside the key handler: the course rocker can switch steering on, and centre_on_aircraft
    // can change the centre mode. initialise_mpcd_display leaves out the orientation, up and down
    // keys, since they are chosen here.
    const mpcd_settings_record& s = mpcd_settings;
    // 1.
    const int32_t orientation_key = s.orientation == mpcd_north_up ? key_nup : s.orientation == mpcd_decentred ? key_dctr
                                                                                                              : key_norm;
    place_key_on_mfd(&mpcd_button_set, mpcd_key(orientation_key));
    // 2.
    set_box_status_on_mfd_key(mpcd_key(key_data), s.data_page == 1);
    set_box_status_on_mfd_key(mpcd_key(key_wypt), s.steering_source == 1);
    set_box_status_on_mfd_key(mpcd_key(key_tacan), s.steering_source == 2);
    set_box_status_on_mfd_key(mpcd_key(key_ils), s.ils_steering == 1);
    set_box_status_on_mfd_key(mpcd_key(key_aircraft), s.centre_mode == mpcd_centre_aircraft);
    set_box_status_on_mfd_key(mpcd_key(key_target), s.centre_mode == mpcd_centre_target);
    set_box_status_on_mfd_key(mpcd_key(key_nav), s.centre_mode == mpcd_centre_nav);
    set_box_status_on_mfd_key(mpcd_key(key_map), s.map_on == 1);
    // 3.
    if (s.steering_source != 0) {
        place_key_on_mfd(&mpcd_button_set, mpcd_key(key_up));
        place_key_on_mfd(&mpcd_button_set, mpcd_key(key_down));
    } else {
        // With steering off the two arrow places are blanked, so arrows placed in an earlier frame
        // do not linger.
        place_blank_key_on_mfd(&mpcd_button_set, mpcd_key(key_up)->position);
        place_blank_key_on_mfd(&mpcd_button_set, mpcd_key(key_down)->position);
    }
}

// ---- Geometry ------------------------------------------------------------------------------------

struct geometry_value {
    // One display measurement: where it is stored, its size in the virtual cockpit's texture, and
    // whether it grows with the 2D cockpit. Counts and character codes, such as the 36 rose points
    // and the symbol characters, are not scaled, since a multiplied character code would pick
    // another glyph.
    int32_t* value;
    int32_t base;
    bool scaled;
};
static const geometry_value mpcd_geometry[] = {
    {&MPCD_ROSE_POINTS, 36, false}, {&MPCD_ROSE_DIAMETER, 70, true}, {&MPCD_ROSE_TICK_LENGTH, 2, true},
    {&MPCD_LUBBER_LINE_LENGTH, 10, true}, {&MPCD_HEADING_BUG_HALF_WIDTH, 3, true},
    {&MPCD_HEADING_BUG_HEIGHT, 4, true}, {&MPCD_BEAR_HEAD_HALF_WIDTH, 4, true}, {&MPCD_BEAR_HEAD_LENGTH, 7, true},
    {&MPCD_BEAR_TAIL_LENGTH, 7, true}, {&MPCD_BEAR_TAIL_HALF_WIDTH, 2, true}, {&MPCD_WAYPOINT_CIRCLE_SIZE, 2, true},
    {&MPCD_COURSE_LINE_LENGTH, 500, true}, {&MPCD_COURSE_LINE_HEAD_DISTANCE, 40, true},
    {&MPCD_COURSE_LINE_HEAD_LENGTH, 10, true}, {&MPCD_TACAN_SYMBOL_ASCII, 134, false},
    {&MPCD_TACAN_SYMBOL_XOFF, -4, true}, {&MPCD_TACAN_SYMBOL_YOFF, 4, true}, {&MPCD_TARGET_SYMBOL_ASCII, 132, false},
    {&MPCD_TARGET_SYMBOL_XOFF, -3, true}, {&MPCD_TARGET_SYMBOL_YOFF, 2, true}, {&MPCD_PLANE_GAP, 2, true},
    {&MPCD_PLANE_NOSE, 7, true}, {&MPCD_PLANE_TAIL, 15, true}, {&MPCD_PLANE_TAIL_CROSSPIECE, 2, true},
    {&MPCD_PLANE_WING, 7, true}, {&MPCD_PLANE_TRUE_AIRSPEED_X, -26, true}, {&MPCD_PLANE_TRUE_AIRSPEED_Y, -4, true},
    {&MPCD_PLANE_GROUND_SPEED_X, 7, true}, {&MPCD_PLANE_GROUND_SPEED_Y, -4, true}, {&MPCD_TACAN_DATA_X, -77, true},
    {&MPCD_TACAN_DATA_Y1, 75, true}, {&MPCD_TACAN_DATA_Y2, 69, true}, {&MPCD_TACAN_DATA_Y3, 63, true},
    {&MPCD_WAYPOINT_DATA_X, 39, true}, {&MPCD_WAYPOINT_DATA_Y1, 75, true}, {&MPCD_WAYPOINT_DATA_Y2, 69, true},
    {&MPCD_CSEL_DATA_X, 63, true}, {&MPCD_CSEL_DATA_Y1, -65, true}, {&MPCD_CSEL_DATA_Y2, -71, true},
    {&MPCD_HSEL_DATA_X, -77, true}, {&MPCD_HSEL_DATA_Y1, -65, true}, {&MPCD_HSEL_DATA_Y2, -71, true},
    {&MPCD_DETAILED_NAV_X, -51, true}, {&MPCD_DETAILED_NAV_Y, 43, true}, {&MPCD_DETAILED_NAV_LINE_ADVANCE, 10, true},
    {&MPCD_CURRENT_WAYPOINT_X, 83, true}, {&MPCD_CURRENT_WAYPOINT_Y, 19, true}, {&MPCD_SLEW_MESSAGE_X, 63, true},
    {&MPCD_SLEW_MESSAGE_Y, 81, true}, {&MPCD_MAP_SCALE_1DIGIT_X, -10, true}, {&MPCD_MAP_SCALE_2DIGIT_X, -12, true},
    {&MPCD_MAP_SCALE_Y, 84, true},
};

static int32_t scaled(int32_t v, bool virtual_cockpit)
{
    // The virtual cockpit uses the base sizes unchanged. In the 2D cockpit a positive size is
    // rounded to the nearest pixel: with a multiplier of 1.25, 70 becomes 87.5 + 0.5 = 88.
    return virtual_cockpit ? v : static_cast<int32_t>(static_cast<float>(v) * cockpit_multiplier + 0.5f);
}

void generate_mpcd_positions(int32_t virtual_cockpit)
{
    note_call("generate_mpcd_positions", virtual_cockpit ? "1" : "0");
    const bool v = virtual_cockpit != 0;
    for (const geometry_value& g : mpcd_geometry)
        *g.value = g.scaled ? scaled(g.base, v) : g.base;
    // Both terms are scaled before they are combined, so each distance keeps its offset from the
    // rose size as that was itself rounded. At a multiplier of 1.25 the lubber line distance is 88
    // - 6 = 82, where scaling 65 in one go would give 81.
    MPCD_NAV_AID_MAX_RANGE_FROM_CENTRE = scaled(70, v) - scaled(10, v);
    MPCD_WAYPOINT_BEAR_DISTANCE_FROM_CENTRE = scaled(70, v) - scaled(14, v);
    MPCD_TACAN_BEAR_DISTANCE_FROM_CENTRE = scaled(70, v) + scaled(6, v);
    MPCD_LUBBER_LINE_DISTANCE_FROM_CENTRE = scaled(70, v) - scaled(5, v);
    MPCD_HEADING_BUG_DISTANCE_FROM_CENTRE = scaled(70, v) + scaled(3, v);
    // The 2D cockpit's scratch picture is a screen of its own, one pixel wider on each side.
    MPCD_OFFSCREEN_ORIGIN_X = v ? 0 : 1;
    MPCD_OFFSCREEN_ORIGIN_Y = 0;
    if (v) {
        MPCD_REAL_ORIGIN_X = MPCD_REAL_ORIGIN_Y = 0;
        MPCD_WIDTH = MPCD_HEIGHT = mpcd_texture_size;
    } else {
        // This rectangle holds only until the next one is set: initialise_mpcd_display and, in
        // view 0, each placed frame take it from the moveable display instead.
        MPCD_REAL_ORIGIN_X = scaled(553, false);
        MPCD_REAL_ORIGIN_Y = scaled(582, false);
        MPCD_WIDTH = scaled(174, false);
        MPCD_HEIGHT = scaled(174, false) + 1;
    }
}

// ---- Flight start ----------------------------------------------------------------------------------

constexpr int32_t mpcd_moveable_display = 2;
constexpr int32_t mpcd_hotas_display = 3;

static void display_rectangle_from_moveable_display()
{
    const moveable_display& d = moveable_displays[mpcd_moveable_display];
    MPCD_REAL_ORIGIN_X = d.x;
    MPCD_REAL_ORIGIN_Y = d.y;
    MPCD_WIDTH = d.width;
    MPCD_HEIGHT = d.height;
}

void initialise_mpcd_display()
{
    note_call("initialise_mpcd_display");
    mpcd_settings_record& s = mpcd_settings;
    s.orientation = mpcd_norm;
    s.map_scale = 20;
    s.map_on = 0;
    s.steering_source = 1;
    s.ils_steering = 0;
    s.data_page = 0;
    s.centre_mode = mpcd_centre_aircraft;
    s.dragging = 0;
    s.selected_course = 0;
    s.csel_set = 0;
    s.selected_heading = 0;
    csel_remainder = hsel_remainder = 0;
    mpcd_brightness = 0.7f;
    mpcd_contrast = 0.5f;
    MPCD_DNO_Position = 0;
    MPCD_SYM_Position = 8;
    // The rectangle has to be read before the end of this function, where add_hotas_display is
    // given the same four values.
    display_rectangle_from_moveable_display();
    clear_mfd_button_set(&mpcd_button_set);
    for (int32_t id : {key_scale, key_data, key_map, key_aircraft, key_target, key_nav, key_wypt, key_tacan, key_ils,
                       key_ufc})
        place_key_on_mfd(&mpcd_button_set, mpcd_key(id));
    add_mouse_handler_to_mfd(&mpcd_button_set, mpcd_mouse_handler);
    crs_switch_position = hsel_switch_position = last_crs_switch_position = last_hsel_switch_position = 1;
    add_hotas_display(mpcd_hotas_display, MPCD_REAL_ORIGIN_X, MPCD_REAL_ORIGIN_Y, MPCD_WIDTH, MPCD_HEIGHT);
}

void deinitialise_mpcd_display() {}

// ---- The map -------------------------------------------------------------------------------------------

float mpcd_map_radius(int32_t scale)
{
    // The result is half the width of the map in world units: about 1.99 million at scale 1 and
    // 39.8 million at scale 20. configure_viewport_for_map and the mouse handler both use it, so
    // the drawn map and a drag stay in proportion.
    return static_cast<float>(scale * 0.2564102564102564 * 4.9852631577 * 1555456.0);
}

static waypoint_record* player_current_waypoint()
{
    // Null without a player's drone or without a current waypoint; callers check for both at once.
    return user_drone ? user_drone->current_waypoint : nullptr;
}

static void centre_on_aircraft()
{
    // The mode is changed as well as the centre, so a fallback from target or navigation centring
    // lasts: the A/C key becomes the boxed one, and a target found later does not pull the map
    // back. Without model_vp the last centre is kept.
    mpcd_settings.centre_mode = mpcd_centre_aircraft;
    if (model_vp)
        mpcd_settings.map_centre = *model_vp;
}

void calculate_map_centre()
{
    mpcd_settings_record& s = mpcd_settings;
    switch (s.centre_mode) {
    case mpcd_centre_target:
        if (current_target.type == 0)
            return centre_on_aircraft();
        s.map_centre.x = current_target.track_position[0];
        s.map_centre.y = current_target.track_position[1];
        return;
    case mpcd_centre_nav:
        // Navigation centring follows the steering source: the current waypoint for 1, the
        // selected beacon for 2. Steering off, no waypoint or no beacon (-1) falls back to the
        // aircraft.
        if (s.steering_source == 1 && player_current_waypoint()) {
            s.map_centre.x = player_current_waypoint()->x;
            s.map_centre.y = player_current_waypoint()->y;
            return;
        }
        if (s.steering_source == 2 && current_selected_tacan_beacon() != -1) {
            s.map_centre.x = tacan_beacon_list__selected_beacon_xpos();
            s.map_centre.y = tacan_beacon_list__selected_beacon_ypos();
            return;
        }
        return centre_on_aircraft();
    case mpcd_centre_slewed: s.map_centre = s.slew_centre; return;
    default: return centre_on_aircraft();
    }
}

void set_viewport_and_check(int32_t x, int32_t y, int32_t width, int32_t height, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2)
{
    auto widen = [](int32_t size, int32_t& low, int32_t& high) {
        // The shortfall is the number of pixels less the window's span, in 64 bits because a map
        // window can span more than an int32_t holds. For a window around zero both ends move
        // outwards: at a width of 175 the overlay's -87..87 spans 174, one short, and becomes
        // -88..88. A window that is already large enough is left alone.
        const int64_t e = int64_t{size} - (int64_t{high} - low);
        if (e <= 0)
            return;
        auto away = [e](int32_t v) { return static_cast<int32_t>(v >= 0 ? v + e : v - e); };
        high = away(high);
        low = away(low);
    };
    widen(width, x1, x2);
    widen(height, y1, y2);
    set_2d_viewport_and_window(x, y, width, height, x1, y1, x2, y2);
}

// The rectangle the symbols are drawn in: the scratch picture's (view 0) or the texture corner.
static int32_t symbol_origin_x() { return view_mode == 0 ? MPCD_OFFSCREEN_ORIGIN_X : 0; }
static int32_t symbol_origin_y() { return view_mode == 0 ? MPCD_OFFSCREEN_ORIGIN_Y : 0; }

static uint32_t map_rotation()
{
    // The map and the course lines both take their turn from here, so they stay aligned. North up
    // means no turn; the other two orientations turn with the aircraft's heading.
    return mpcd_settings.orientation == mpcd_north_up ? 0u : cockpit_display_values.heading;
}

void configure_viewport_for_map()
{
    const float r = mpcd_map_radius(mpcd_settings.map_scale);
    const double cx = mpcd_settings.map_centre.x, cy = mpcd_settings.map_centre.y;
    // The edges are worked out in double and limited to the int32_t range, since a centre near the
    // end of the world plus a radius of up to 39.8 million could overflow.
    auto bound = [](double v) {
        return static_cast<int32_t>(std::clamp(v, -2147483647.0, 2147483647.0));
    };
    const int32_t x1 = bound(cx - r), x2 = bound(cx + r);
    if (mpcd_settings.orientation == mpcd_decentred) {
        // Decentred, the window runs from the centre to two radii ahead of it, not one radius to
        // each side. The width stays two radii, so the scale in pixels is the same as in the other
        // orientations.
        set_viewport_and_check(MPCD_REAL_ORIGIN_X, MPCD_REAL_ORIGIN_Y, MPCD_WIDTH, MPCD_HEIGHT, x1, bound(cy), x2,
                               bound(cy + 2.0 * r));
        set_2d_rotation(map_rotation());
        // Turned about the centre point at the middle of the bottom edge.
        set_2d_object_fennicks_origin(static_cast<int32_t>((int64_t{x1} + x2) / 2), bound(cy));
        set_2d_object_origin(0, 0);
        return;
    }
    set_viewport_and_check(MPCD_REAL_ORIGIN_X, MPCD_REAL_ORIGIN_Y, MPCD_WIDTH, MPCD_HEIGHT, x1, bound(cy - r), x2,
                           bound(cy + r));
    set_2d_rotation(map_rotation());
}

static void draw_the_beast_that_is_the_mpcd_map()
{
    if (mpcd_settings.map_on) {
        static const int32_t moving_map_configuration[2] = {1000, 10};
        // The map draws with a configuration of its own, which has to be set before draw_map.
        set_map_configuration(moving_map_configuration);
        draw_map();
    } else {
        clear_2d_rgb_viewport(GetRGBColour(0, 8, 0));
    }
}

mpcd_symbol_pixel mpcd_pixel_of(int32_t x, int32_t y, bool one_pixel_steps)
{
    int32_t sx, sy;
    // The point goes through whatever window and rotation are current, so this must be called
    // while the map's are in force and before a symbol_frame replaces them. The result is relative
    // to the symbol rectangle, with rows counted upwards from the bottom to suit symbol_frame's
    // window.
    transform_2d_point(x, y, &sx, &sy);
    const int32_t w = MPCD_WIDTH, h = MPCD_HEIGHT;
    int32_t c = static_cast<int32_t>(int64_t{sx} - symbol_origin_x());
    int32_t r = static_cast<int32_t>(int64_t{h} - (int64_t{sy} - symbol_origin_y()));
    if (one_pixel_steps) {
        // Both steps push the symbol away from the centre. With a width of 174, column 100 becomes
        // 101 while column 80 stays; rows below the middle move down by one.
        if (c > w * 0.5)
            c++;
        if (r < h * 0.5)
            r--;
    }
    const double dx = std::trunc(c - w * 0.5), dy = std::trunc(r - h * 0.5);
    const double d = std::trunc(std::sqrt(dx * dx + dy * dy));
    // The distance from the display's centre can exceed an int32_t for a point far off the map, so
    // it is capped. It then still compares as out of range instead of turning negative.
    return {c, r, d > 2147483647.0 ? INT32_MAX : static_cast<int32_t>(d)};
}

mpcd_symbol_pixel mpcd_target_pixel(int32_t x, int32_t y)
{
    mpcd_symbol_pixel p = mpcd_pixel_of(x, y, false);
    const int32_t limit = MPCD_NAV_AID_MAX_RANGE_FROM_CENTRE;
    if (p.d <= limit)
        return p;
    // A target too far out is drawn on the limit circle in its true direction, where a waypoint or
    // beacon would be left out. At a width of 174 and a limit of 60, a target 100 pixels right of
    // the centre is shown about 60 pixels right of it. The table's sine and cosine are fractions
    // of 2^31, hence the division.
    const double w = MPCD_WIDTH, h = MPCD_HEIGHT;
    const int32_t dx = static_cast<int32_t>(std::trunc(p.c - w * 0.5));
    const int32_t dy = static_cast<int32_t>(std::trunc(p.r - h * 0.5));
    const binary_angle a = iarctan360f(dy, dx);
    constexpr double q31 = 2147483648.0;
    p.c = static_cast<int32_t>(std::trunc(limit * (table_cosine(a) / q31) + w * 0.5));
    p.r = static_cast<int32_t>(std::trunc(limit * (table_sine(a) / q31) + h * 0.5));
    p.d = limit;
    return p;
}

// A pixel viewport over the symbol rectangle, for one symbol, with the 2D state kept around it.
struct symbol_frame {
    // The window equals the rectangle's size in pixels, so one unit is one pixel and text is not
    // turned with the map. The destructor brings back the map's window when the symbol is done,
    // which the next symbol needs for its own mpcd_pixel_of call.
    visual_2d_state saved;
    symbol_frame()
    {
        store_2d_visual(&saved);
        set_2d_viewport_and_window(symbol_origin_x(), symbol_origin_y(), MPCD_WIDTH, MPCD_HEIGHT, 0, 0, MPCD_WIDTH,
                                   MPCD_HEIGHT);
        set_2d_rotation(0);
    }
    ~symbol_frame() { restore_2d_visual(&saved); }
};

static void draw_course_line(int32_t c, int32_t r, uint16_t colour)
{
    // The line is laid out along the x axis and then turned by a quarter turn less the course,
    // plus the map's rotation. On a north-up map, course 90 gives angle 0 and course 0 a quarter
    // turn. The unsigned arithmetic wraps at a full circle, so a negative difference is harmless.
    const binary_angle a = map_rotation() + 0x40000000u -
                           static_cast<binary_angle>(mpcd_settings.selected_course) * angle_per_degree;
    auto turned = [&](int32_t x, int32_t y) {
        calculate_rotation_point(&x, &y, c, r, a);
        return std::pair{x, y};
    };
    // The line runs this length to both sides of the symbol. The base of 500 is far more than the
    // display's 174, so it crosses the whole picture; the arrowhead sits nearer, at the head
    // distance on the course side.
    const int32_t length = MPCD_COURSE_LINE_LENGTH, head = MPCD_COURSE_LINE_HEAD_LENGTH;
    const int32_t tip = c + MPCD_COURSE_LINE_HEAD_DISTANCE;
    auto [x1, y1] = turned(c + length, r);
    auto [x2, y2] = turned(c - length, r);
    draw_2d_rgb_line(x1, y1, x2, y2, colour);
    auto [tx, ty] = turned(tip, r);
    auto [ax, ay] = turned(tip - head, r - head);
    auto [bx, by] = turned(tip - head, r + head);
    draw_2d_rgb_line(tx, ty, ax, ay, colour);
    draw_2d_rgb_line(tx, ty, bx, by, colour);
}

static void print_glyph_pair(int32_t first)
{
    print_text_character(first);
    // The symbol is made of two neighbouring characters of the font; stepping back by one closes
    // the gap between the halves.
    text_x_position--;
    print_text_character(first + 1);
}

static void draw_waypoints()
{
    if (!user_drone)
        return;
    set_text_colour(mpcd_symbology_colour);
    set_text_font(&rgb_3x5);
    int32_t guard = 0;
    // Each pass draws one leg and the letter of the waypoint it starts from, in world coordinates
    // through the map's window. The count stops a route that links back to its own start after
    // max_waypoints legs.
    for (waypoint_record* w = user_drone->first_waypoint; w && guard < max_waypoints; guard++) {
        waypoint_record* n = get_next_waypoint(w);
        if (!n)
            break;
        draw_2d_rgb_line(w->x, w->y, n->x, n->y, mpcd_waypoint_colour);
        char letter[2] = {static_cast<char>(w->letter), 0};
        set_2d_text_position(w->x, w->y);
        print_text_string(letter);
        w = n;
    }
}

static void draw_waypoint_position()
{
    const waypoint_record* w = player_current_waypoint();
    if (!w)
        return;
    // The pixel is found before the symbol_frame below is made, because the frame replaces the
    // map's window that the conversion depends on. The other symbol functions keep the same order.
    const mpcd_symbol_pixel p = mpcd_pixel_of(w->x, w->y, true);
    if (p.d > MPCD_NAV_AID_MAX_RANGE_FROM_CENTRE)
        return;
    symbol_frame frame;
    draw_2d_rgb_circle(p.c, p.r, MPCD_WAYPOINT_CIRCLE_SIZE, mpcd_waypoint_colour);
    if (mpcd_settings.csel_set == 1 && mpcd_settings.steering_source == 1)
        draw_course_line(p.c, p.r, mpcd_waypoint_colour);
}

static void draw_target_position()
{
    if (current_target.type == 0)
        return;
    const mpcd_symbol_pixel p = mpcd_target_pixel(current_target.track_position[0], current_target.track_position[1]);
    symbol_frame frame;
    set_text_font(&rgb_5x9);
    set_text_colour(mpcd_target_colour);
    set_2d_text_position(p.c + MPCD_TARGET_SYMBOL_XOFF, p.r + MPCD_TARGET_SYMBOL_YOFF);
    print_glyph_pair(MPCD_TARGET_SYMBOL_ASCII);
}

static void draw_deathmatch_opponent(const qln_player_entry& entry, const drone_record& drone)
{
    const mpcd_symbol_pixel p = mpcd_pixel_of(drone.position.x, drone.position.y, true);
    symbol_frame frame;
    const uint16_t white = GetRGBColour(255, 255, 255);
    draw_2d_rgb_circle(p.c, p.r, MPCD_WAYPOINT_CIRCLE_SIZE, white);
    // The extra byte guarantees a terminator even when a name fills its whole field.
    char name[sizeof entry.name + 1];
    std::memcpy(name, entry.name, sizeof entry.name);
    name[sizeof entry.name] = '\0';
    set_text_font(&rgb_3x5);
    set_text_colour(white);
    set_2d_text_position(p.c + MPCD_WAYPOINT_CIRCLE_SIZE, p.r);
    print_text_string(name);
}

static void draw_deathmatch_opponents()
{
    if (get_game_flow() != 5)
        return;
    for (const qln_player_entry& e : qln_player_list) {
        if (e.id == 0)
            continue;
        // An entry whose drone is not in the mission has nothing to show.
        if (const drone_record* d = qln_get_drone_numbered(e.drone_number))
            draw_deathmatch_opponent(e, *d);
    }
}

static void draw_tacan_position()
{
    const mpcd_symbol_pixel p =
        mpcd_pixel_of(tacan_beacon_list__selected_beacon_xpos(), tacan_beacon_list__selected_beacon_ypos(), true);
    if (p.d > MPCD_NAV_AID_MAX_RANGE_FROM_CENTRE)
        return;
    symbol_frame frame;
    set_text_font(&rgb_5x9);
    set_text_colour(mpcd_tacan_colour);
    // The symbol's offsets are relative, so the origin moves to the beacon for the text. It must
    // return to 0, 0 before draw_course_line, which takes absolute pixels and would otherwise be
    // shifted a second time.
    set_2d_object_origin(p.c, p.r);
    set_2d_text_position(MPCD_TACAN_SYMBOL_XOFF, MPCD_TACAN_SYMBOL_YOFF);
    print_glyph_pair(MPCD_TACAN_SYMBOL_ASCII);
    set_2d_object_origin(0, 0);
    if (mpcd_settings.steering_source == 2)
        draw_course_line(p.c, p.r, mpcd_tacan_colour);
}

static void draw_map_slew_message()
{
    set_2d_text_position(MPCD_SLEW_MESSAGE_X, MPCD_SLEW_MESSAGE_Y);
    print_text_string("SLEW");
}

int32_t format_mpcd_map_scale(char* text, int32_t size)
{
    // Decentred, the map reaches two radii ahead of the centre instead of one, so the figure shown
    // is doubled. Scale 5 then reads SCL/10 and takes the two-digit x position, which is the
    // return value.
    const int32_t shown = mpcd_settings.orientation == mpcd_decentred ? mpcd_settings.map_scale * 2
                                                                      : mpcd_settings.map_scale;
    std::snprintf(text, static_cast<size_t>(size), "SCL/%d", shown);
    return shown >= 10 ? MPCD_MAP_SCALE_2DIGIT_X : MPCD_MAP_SCALE_1DIGIT_X;
}

static void draw_map_scale()
{
    char text[24];
    const int32_t x = format_mpcd_map_scale(text, sizeof text);
    set_2d_text_position(x, MPCD_MAP_SCALE_Y);
    print_text_string(text);
}

// ---- Slew ----------------------------------------------------------------------------------------------

void mpcd_mouse_handler(int32_t x, int32_t y, int32_t buttons)
{
    mpcd_settings_record& s = mpcd_settings;
    if (skarn_fault_bit(fault_mpcd))
        return;
    if (buttons == 0) {
        s.dragging = 0;
        return;
    }
    // Only the first button on its own drags. Another combination changes nothing, so a drag under
    // way goes on until every button is released.
    if (buttons != 1 || MPCD_WIDTH <= 0 || MPCD_HEIGHT <= 0)
        return;
    // 1. - 3. The pointer's offset is turned and scaled in 1/256 pixels, so that the grabbed
    // point stays under the pointer to within a pixel.
    const double r = mpcd_map_radius(s.map_scale);
    constexpr double fine = 256.0;
    int32_t px = static_cast<int32_t>(std::lround(std::clamp(x - MPCD_WIDTH * 0.5, -1e6, 1e6) * fine));
    int32_t py = static_cast<int32_t>(std::lround(std::clamp(MPCD_HEIGHT * 0.5 - y, -1e6, 1e6) * fine));
    // The map is turned by the heading unless north is up, so the pointer's offset is turned back
    // by the same angle to get a direction in the world.
    if (s.orientation != mpcd_north_up)
        calculate_rotation_point(&px, &py, 0, 0, 0u - cockpit_display_values.heading);
    // Half the display's width corresponds to one map radius. At a width of 174 and scale 1, a
    // pointer 87 pixels right of the middle gives about 1.99 million units. Offsets are taken from
    // the middle of the display in all orientations; the drag uses only the difference between two
    // of them, so the fixed reference point cancels out.
    const int32_t ox = static_cast<int32_t>(std::trunc(std::clamp(2.0 * px * r / (MPCD_WIDTH * fine), -1e9, 1e9)));
    const int32_t oy = static_cast<int32_t>(std::trunc(std::clamp(2.0 * py * r / (MPCD_HEIGHT * fine), -1e9, 1e9)));
    // World coordinates are added and subtracted as unsigned values, so they wrap around where a
    // signed overflow would be undefined.
    auto plus = [](int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); };
    auto minus = [](int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); };
    // 4.
    if (s.dragging) {
        // The centre moves against the pointer so that the grabbed point stays beneath it. With
        // the centre at 1000 and a press at offset 300 the anchor is 1300; dragging to offset 500
        // puts the centre at 800.
        s.slew_centre.x = minus(drag_anchor_x, ox);
        s.slew_centre.y = minus(drag_anchor_y, oy);
        s.centre_mode = mpcd_centre_slewed;
        return;
    }
    // 5.
    if (s.centre_mode != mpcd_centre_slewed)
        s.slew_centre = s.map_centre;
    // The first press only fixes the anchor. A map that was not slewed takes its present centre as
    // the starting point, so switching to slewed mode does not make it jump.
    drag_anchor_x = plus(s.slew_centre.x, ox);
    drag_anchor_y = plus(s.slew_centre.y, oy);
    s.dragging = 1;
    s.centre_mode = mpcd_centre_slewed;
}

// ---- Compositing ---------------------------------------------------------------------------------------

screen_record* mpcd_scratch_screen;
// The vector owns the pixels and the scratch screen merely points into them, so a resize that
// moves the vector's memory has to come with a new screen.
static std::vector<uint16_t> scratch_pixels;

// The scratch picture of the display's size, made or remade when the size changed.
static bool prepare_scratch_screen(int32_t width, int32_t height)
{
    if (mpcd_scratch_screen && mpcd_scratch_screen->width == width && mpcd_scratch_screen->height == height)
        return true;
    // The old screen goes first, since the assignment below may free the pixels it points to.
    if (mpcd_scratch_screen)
        destroy_screen(mpcd_scratch_screen);
    scratch_pixels.assign(static_cast<size_t>(width) * height, 0);
    mpcd_scratch_screen = assign_screen(width, height, 0, scratch_pixels.data());
    return mpcd_scratch_screen != nullptr;
}

void do_special_processing_stuff()
{
    if (!mpcd_scratch_screen)
        return;
    const int32_t w = MPCD_WIDTH, h = MPCD_HEIGHT;
    const int32_t stride = mpcd_scratch_screen->width + mpcd_scratch_screen->modulo;
    // The loop reads one pixel to the left and right of each one, so the scratch picture needs a
    // spare column on both sides. An origin of 1 and a screen width of w + 2 just meet this.
    if (MPCD_OFFSCREEN_ORIGIN_X < 1 || MPCD_OFFSCREEN_ORIGIN_X + w + 1 > mpcd_scratch_screen->width ||
        MPCD_OFFSCREEN_ORIGIN_Y < 0 || MPCD_OFFSCREEN_ORIGIN_Y + h > mpcd_scratch_screen->height)
        return;
    if (!viewport_lies_on_active_screen(MPCD_REAL_ORIGIN_X, MPCD_REAL_ORIGIN_Y, w, h))
        return;
    for (int32_t y = 0; y < h; y++) {
        const uint16_t* from = mpcd_scratch_screen->pixels + static_cast<size_t>(y + MPCD_OFFSCREEN_ORIGIN_Y) * stride +
                               MPCD_OFFSCREEN_ORIGIN_X;
        uint16_t* to = screen_line_start[MPCD_REAL_ORIGIN_Y + y] + MPCD_REAL_ORIGIN_X;
        // A symbol pixel, or 0 beside one: the symbol's own value either way.
        for (int32_t x = 0; x < w; x++) {
            // Zero means transparent in the scratch picture. In a row 0, 0, S, 0, 0 the middle
            // three pixels are written as 0, S, 0 and the outer two keep the map, which gives
            // symbols a black edge on their left and right.
            const uint16_t s = from[x];
            to[x] = (s | from[x - 1] | from[x + 1]) ? s : to[x];
        }
    }
}

// ---- The frame -----------------------------------------------------------------------------------------

// The display rectangle of this frame, inside the active screen; false when none is left.
static bool place_display_rectangle()
{
    if (view_mode == 0) {
        display_rectangle_from_moveable_display();
    } else {
        MPCD_REAL_ORIGIN_X = MPCD_REAL_ORIGIN_Y = 0;
        MPCD_WIDTH = MPCD_HEIGHT = mpcd_texture_size;
    }
    // The rectangle is cut to the active screen: an origin of -10 with a width of 174 becomes 0
    // with a width of 164. The far edge is added in 64 bits so it cannot overflow. Fewer than two
    // pixels either way counts as nothing to draw.
    const int32_t x1 = std::max(MPCD_REAL_ORIGIN_X, 0), y1 = std::max(MPCD_REAL_ORIGIN_Y, 0);
    const int32_t x2 = static_cast<int32_t>(std::min<int64_t>(int64_t{MPCD_REAL_ORIGIN_X} + MPCD_WIDTH, screen_width));
    const int32_t y2 = static_cast<int32_t>(std::min<int64_t>(int64_t{MPCD_REAL_ORIGIN_Y} + MPCD_HEIGHT, screen_height));
    if (x2 - x1 < 2 || y2 - y1 < 2)
        return false;
    MPCD_REAL_ORIGIN_X = x1;
    MPCD_REAL_ORIGIN_Y = y1;
    MPCD_WIDTH = x2 - x1;
    MPCD_HEIGHT = y2 - y1;
    return true;
}

static void set_overlay_viewport()
{
    const int32_t w = MPCD_WIDTH, h = MPCD_HEIGHT;
    // Zero is the middle of the display here, so overlay positions are pixel offsets from the
    // centre. For an odd size the halves fall one short, which set_viewport_and_check makes up.
    set_viewport_and_check(symbol_origin_x(), symbol_origin_y(), w, h, -w / 2, -h / 2, w / 2, h / 2);
}

static void draw_map_symbols()
{
    // Route lines appear only under waypoint steering, but the current waypoint, the target and a
    // selected beacon show under any source. The order decides what lies on top: later symbols
    // cover earlier ones.
    if (mpcd_settings.steering_source == 1)
        draw_waypoints();
    draw_waypoint_position();
    draw_target_position();
    draw_deathmatch_opponents();
    if (current_selected_tacan_beacon() != -1)
        draw_tacan_position();
}

// The blank picture keeps the key set live, so that presses still act.
static void draw_blank_display()
{
    // The fill goes straight to the real screen, as the scratch picture is not used for a blank
    // page.
    set_viewport_and_check(MPCD_REAL_ORIGIN_X, MPCD_REAL_ORIGIN_Y, MPCD_WIDTH, MPCD_HEIGHT, -MPCD_WIDTH / 2,
                           -MPCD_HEIGHT / 2, MPCD_WIDTH / 2, MPCD_HEIGHT / 2);
    clear_2d_rgb_viewport(GetRGBColour(0, 8, 0));
    mpcd_button_set.display = mpcd_display_area;
    mfd_display_data[mpcd_display_area].live_set = &mpcd_button_set;
    mfd_display_data[mpcd_display_area].drawn_frame = frame;
}

void draw_mpcd_display()
{
    note_call("draw_mpcd_display");
    // 1.
    last_crs_switch_position = crs_switch_position;
    // The rockers spring back before any early return, so they do so even when there is no screen
    // to draw on.
    last_hsel_switch_position = hsel_switch_position;
    crs_switch_position = hsel_switch_position = 1;
    screen_record* target = get_active_screen();
    if (!target)
        return;
    visual_2d_state saved;
    store_2d_visual(&saved);
    // 2.
    const bool cockpit = view_mode == 0;
    // The rectangle is settled first, because the scratch picture takes its size from it. Colours
    // are still calculated when it fails, since that also feeds the night vision brightness and
    // mpcd_blank.
    const bool placed = place_display_rectangle();
    // 3.
    mpcd_blank = calculate_mpcd_colours() ? 1 : 0;
    if (!placed || (cockpit && !prepare_scratch_screen(MPCD_WIDTH + 2, MPCD_HEIGHT)))
        return restore_2d_visual(&saved);
    if (mpcd_blank) {
        draw_blank_display();
        return restore_2d_visual(&saved);
    }
    // 4.
    if (cockpit) {
        // The scratch picture must start each frame at 0, the transparent value, or the symbols of
        // the last frame would be copied again.
        std::fill(scratch_pixels.begin(), scratch_pixels.end(), uint16_t{0});
        set_active_screen(mpcd_scratch_screen);
    }
    // 5. - 6.
    set_text_colour(mpcd_symbology_colour);
    set_overlay_viewport();
    // 7.
    calculate_map_centre();
    if (cockpit)
        set_active_screen(target);
    // In the 2D cockpit the map goes directly onto the real screen and only the symbols onto the
    // scratch picture. The active screen is therefore switched for these two calls and back again
    // afterwards.
    configure_viewport_for_map();
    draw_the_beast_that_is_the_mpcd_map();
    if (cockpit)
        set_active_screen(mpcd_scratch_screen);
    // Only the viewport moves to the symbol rectangle; the map's window and rotation stay, so
    // world points land on the scratch picture at the same place as on the map.
    set_2d_viewport(symbol_origin_x(), symbol_origin_y(), MPCD_WIDTH, MPCD_HEIGHT);
    set_2d_object_origin(0, 0);
    // 8.
    draw_map_symbols();
    // 9.
    set_text_font(&rgb_3x5);
    // The overlays need an unturned window in pixels around the centre, so what is left of the
    // map's window, origin and rotation is cleared first.
    set_overlay_viewport();
    set_2d_object_origin(0, 0);
    set_2d_rotation(0);
    // 10.
    draw_mpcd_overlays();
    // 11.
    if (mpcd_settings.centre_mode == mpcd_centre_slewed)
        draw_map_slew_message();
    // 12.
    set_text_font(&rgb_3x5);
    set_text_colour(mpcd_menu_colour);
    draw_map_scale();
    generate_mpcd_button_list();
    // 13.
    constexpr int32_t sixteen = 16 << 16;
    // This window of -16 to 16 in 16.16 fixed point is the one the coordinates in mpcd_button_data
    // are written for; the keys would be misplaced in the overlay's pixel window.
    set_viewport_and_check(symbol_origin_x(), symbol_origin_y(), MPCD_WIDTH, MPCD_HEIGHT, -sixteen, -sixteen, sixteen,
                           sixteen);
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    draw_mfd_display(mpcd_display_area, &mpcd_button_set);
    // 14.
    if (cockpit) {
        // The real screen must be active again before the copy, which checks its rectangle against
        // the active screen.
        set_active_screen(target);
        do_special_processing_stuff();
    }
    // 15.
    set_2d_viewport(MPCD_REAL_ORIGIN_X, MPCD_REAL_ORIGIN_Y, MPCD_WIDTH, MPCD_HEIGHT);
    draw_hotas_display(mpcd_hotas_display);
    restore_2d_visual(&saved);
}

} // namespace skarn
