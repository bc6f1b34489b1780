// source/avionics/mfd/aaradar_page.cpp
#include "source/avionics/mfd/aaradar_page.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/graphics/font.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudaa.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/radarmfd.h"
#include "source/avionics/vcockpit.h"
#include "source/drone/drone.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/radar/aaradar.h"
#include "source/radar/agradar.h"
#include "source/radar/radar.h"
#include "source/radar/scanvol.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"

namespace skarn {

// Label coordinates are written in scope units, where the grid's edge is 16 from the centre, and
// mfd_units converts them. The last field starts at 0 for each key.
#define AA_KEY(id, position, label, x, y, boxed, handler) \
    {id, position, mfd_units(x), mfd_units(y), label, boxed, handler, 0}

// Each entry sits at the index equal to its id, and both the mode lists and the handler depend on
// that, so a new key must keep the order. The second number is the button, which entries can
// share: 12, 13 and 14 are all on button 14, so placing one stands in for another. Entries 1 and
// 10 have no handler and share buttons 0 and 11 with the live entries 0 and 9.
mfd_key mfd_aa_button_data[aa_radar_page_keys] = {
    AA_KEY(0, 0, "", 0, 0, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(1, 0, "", 0, 0, 0, nullptr),
    AA_KEY(2, 2, "ERASE", -2.286, 15.314, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(3, 4, "", 0, 0, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(4, 5, "@u", 15.086, 9.371, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(5, 6, "@d", 15.086, 7.314, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(6, 7, "AUTO", 14.857, 2.971, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(7, 8, "RST", 14.857, -3.200, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(8, 9, "NCTR", 14.629, -6.857, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(9, 11, "", 0, 0, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(10, 11, "", 0, 0, 0, nullptr),
    AA_KEY(11, 12, "MENU", -1.829, -14.400, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(12, 14, "DCLTR", 8.457, -14.400, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(13, 14, "DCLTR1", 8.000, -14.400, 1, handle_mfd_aa_radar_button_press),
    AA_KEY(14, 14, "DCLTR2", 8.000, -14.400, 1, handle_mfd_aa_radar_button_press),
    AA_KEY(15, 15, "RWS", -15.543, 11.886, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(16, 16, "BST", -15.543, 7.314, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(17, 18, "AACQ", -15.543, -3.200, 0, handle_mfd_aa_radar_button_press),
    AA_KEY(18, 19, "SURF", -15.543, -9.143, 0, handle_mfd_aa_radar_button_press),
};

#undef AA_KEY

mfd_key_set mfd_aa_button_set;
int32_t aa_radar_mfd_declutter;
int32_t aacq_enabled;
int32_t iff_enabled;
// Identification state: 0 idle, 1 acquiring, 2 identified, 3 failed. process_nctr_button_press
// enters 1 and display_target_id makes the other changes, so the state only advances while that
// text is drawn.
int32_t nctr_mode;
// Whole nautical miles to the target when the identification began. It is not capped at 40,
// because display_target_id needs to see a longer range to fail it.
int32_t nctr_range;
int32_t nctr_processing_time;
// A fast_clock time, to be compared with fast_clock only; the contact symbols age by
// game_clock_time instead.
int32_t nctr_finish_acq_time;
// A click waiting to be matched with a contact, with its position in scope units times 65536.
// draw_aa_radar_symbology clears the flag at its end, so a click counts for one drawn frame.
int32_t target_select, target_select_x, target_select_y;
int32_t aa_key_set_last_status;
// The symbols of the frame being drawn. Entries point into the radar's target file, so the buffer
// is filled and flushed within the same draw.
aa_radar_symbol buffered_aa_radar_symbols[aa_radar_symbol_buffer_size];
int32_t buffered_aa_radar_symbols_count;

// Half the scope's width in degrees. The scaling in aa_bscope_position and draw_aa_b_sweep_line
// writes 70 out again, and the grid's ticks are worked out from it, so a change has to reach all
// of them.
static constexpr int32_t seventy_degrees_bscope = 70;
// That makes 432 speed units a knot. The 2400 that draw_aa_radar_text shows as the scale in VS
// must agree with this value.
static constexpr int32_t velocity_scale_top = 1036800;     // 2,400 knots of closing speed

static void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    draw_2d_rgb_line(x1, y1, x2, y2, static_cast<uint16_t>(colour));
}

static int32_t has_current_target()
{
    return current_target.type != target_kind_none;
}

// ---- Keys ---------------------------------------------------------------------------------------

void initialise_aa_radar_mfd()
{
    aa_radar_mfd_declutter = 0;
    clear_mfd_button_set(&mfd_aa_button_set);
    place_key_on_mfd(&mfd_aa_button_set, &mfd_aa_button_data[aa_menu_key]);
    place_key_on_mfd(&mfd_aa_button_set, &mfd_aa_button_data[aa_declutter_key]);
    place_key_on_mfd(&mfd_aa_button_set, &mfd_aa_button_data[aa_manual_mode_key]);
    add_mouse_handler_to_mfd(&mfd_aa_button_set, air_radar_mouse_handler);
    // The conditional covers the whole test: identification is on only when the automatic check is
    // chosen and the equipment has no fault.
    iff_enabled = auto_nctr_iff_check && !skarn_fault_bit(fault_iff) ? 1 : 0;
    aacq_enabled = 0;
    set_box_status_on_mfd_key(&mfd_aa_button_data[aa_aacq_key], 0);
    // No status yet: the first frame builds the set for the power it finds, so a flight that
    // starts with the radar off does not show the mode key.
    aa_key_set_last_status = -1;
}

// What each air mode puts on the buttons: keys placed, then buttons blanked; -1 ends a list.
struct aa_mode_keys {
    // These are indexes into mfd_aa_button_data, while blanked holds button positions: 17 here is
    // the AACQ key, which sits on button 18. The longest list of each kind fills its array
    // exactly, end mark included, so one more entry needs a larger array.
    int32_t placed[11];
    int32_t blanked[11];
};
// Rows follow the values of the radar modes, with the last one shared by every mode from
// radar_mode_bst up.
static const aa_mode_keys aa_keys_by_mode[5] = {
    {{0, 2, 3, 4, 5, 9, 16, 17, -1}, {7, 8, 9, -1}},                              // RWS
    {{0, 2, 3, 9, 16, -1}, {5, 6, 7, 8, 9, 18, -1}},                              // VS
    {{0, 2, 3, 4, 5, 9, 6, 7, 16, 17, -1}, {9, -1}},                              // TWS
    {{8, -1}, {16, 18, 0, 2, 4, 5, 6, 7, 8, 11, -1}},                             // STT
    {{1, 2, 3, 6, 10, 16, -1}, {5, 6, 7, 8, 9, 18, -1}},                          // BST, VACQ, WACQ
};

// Brings the buttons into line with the radar's power and mode, then draws them. The mode's list
// is applied on every call because the mode can change while the power status stays the same. With
// the radar off no list is applied, so the blanks placed at the change of status remain.
void draw_aa_radar_key_set(int32_t side)
{
    mfd_key_set* set = &mfd_aa_button_set;
    if (current_radar_status != aa_key_set_last_status) {
        if (current_radar_status == radar_status_off) {
            // Buttons 12 and 14 are left out, so the menu and declutter keys stay usable while the
            // radar is off.
            for (int32_t button : {0, 2, 4, 5, 6, 7, 8, 9, 11, 15, 16, 18, 19})
                place_blank_key_on_mfd(set, button);
        } else {
            place_key_on_mfd(set, &mfd_aa_button_data[aa_manual_mode_key]);
        }
    }
    // The range test also guards the table index below.
    if (current_radar_status != radar_status_off && current_radar_mode >= 0 && current_radar_mode <= radar_mode_wacq) {
        const aa_mode_keys& keys = aa_keys_by_mode[current_radar_mode < radar_mode_bst ? current_radar_mode : 4];
        for (int32_t i = 0; keys.placed[i] >= 0; i++)
            place_key_on_mfd(set, &mfd_aa_button_data[keys.placed[i]]);
        // Blanking comes second and wins: in the last row entry 6 goes on button 7, which this
        // list then clears.
        for (int32_t i = 0; keys.blanked[i] >= 0; i++)
            place_blank_key_on_mfd(set, keys.blanked[i]);
        // The surface key depends on the aircraft's master mode and not on the radar mode, so it
        // is kept out of the lists.
        if (get_aircraft_master_mode() == 1)
            place_key_on_mfd(set, &mfd_aa_button_data[aa_surface_key]);
        else
            place_blank_key_on_mfd(set, 19);
    }
    aa_key_set_last_status = current_radar_status;
    draw_mfd_display(side, set);
}

// AUTO: the scan centres on the ranked tracks, or goes back to the plain raster.
static void toggle_tws_scan_centring()
{
    // True when this press turns the centring on. Any pattern other than aa_pattern_tws_raster
    // counts as off, and the key's box follows the new state.
    const int32_t centred = air_radar_data.scan_pattern != aa_pattern_tws_raster;
    air_radar_data.scan_pattern = centred ? aa_pattern_tws_raster : aa_pattern_raster;
    set_box_status_on_mfd_key(&mfd_aa_button_data[aa_auto_key], centred);
}

// RST: the whole file goes, as if the radar were in the mode above TWS.
static void reset_tws_target_file()
{
    // The raised mode is meant to last for this one call. Nothing may return between the two
    // steps, or the radar would stay in the wrong mode.
    current_radar_mode++;
    trash_the_aa_radar_target_file();
    current_radar_mode--;
}

// The key on button 14 shows the level in force, and pressing it asks for the next: 0 to 1, 1 to
// 2, 2 back to 0. Level and key are set together so that they cannot disagree.
static void set_declutter(int32_t level, int32_t key)
{
    aa_radar_mfd_declutter = level;
    place_key_on_mfd(&mfd_aa_button_set, &mfd_aa_button_data[key]);
}

void handle_mfd_aa_radar_button_press(mfd_key* key)
{
    switch (key->id) {
    case aa_bar_key: increase_aa_bar_count(); break;
    case aa_erase_key: trash_the_aa_radar_target_file(); break;
    case aa_aging_key: incrase_aa_target_aging_time(); break;
    case aa_range_up_key: increase_aa_radar_range(); break;
    case aa_range_down_key: decrease_aa_radar_range(); break;
    case aa_auto_key: toggle_tws_scan_centring(); break;
    case aa_reset_key: reset_tws_target_file(); break;
    case aa_nctr_key: process_nctr_button_press(); break;
    case aa_azimuth_key: increase_aa_azimuth_range(); break;
    case aa_menu_key: select_mfd_menu_screen(mfd_aa_button_set.display); break;
    case aa_declutter_key: set_declutter(1, aa_declutter1_key); break;
    case aa_declutter1_key: set_declutter(2, aa_declutter2_key); break;
    case aa_declutter2_key: set_declutter(0, aa_declutter_key); break;
    case aa_manual_mode_key: select_next_aa_manual_radar_mode(); break;
    case aa_auto_mode_key: select_next_aa_auto_radar_mode(); break;
    case aa_aacq_key: toggle_aacq_mode(); break;
    case aa_surface_key: select_ag_radar_mode(radar_mode_map); break;
    default: break;
    }
}

void toggle_aacq_mode()
{
    aacq_enabled = !aacq_enabled;
    set_box_status_on_mfd_key(&mfd_aa_button_data[aa_aacq_key], aacq_enabled);
}

int32_t radar_page_pointer_position(int32_t x, int32_t y, int32_t* window_x, int32_t* window_y)
{
    // The two sizes act as the display's centre: x equal to w gives 0, and x equal to 2w gives 1.4
    // x 16 = 22.4 units, or 1,468,006 after the factor 65536. The return value tells whether the
    // point lies in the window. The outputs are written even when it does not, but stay untouched
    // when a size is zero or less.
    const double w = MFD_WIDTH, h = MFD_HEIGHT;
    if (w <= 0 || h <= 0)
        return 0;
    // The factor 1.4 maps the whole display onto the window of the inner area.
    const double sx = (x - w) / w * 1.4 * 16.0 * 65536.0;
    // Pixels count downwards and the scope counts upwards, hence h - y.
    const double sy = (h - y) / h * 1.4 * 16.0 * 65536.0;
    // Converting a double that does not fit an int32_t is undefined in C++, so the value is
    // limited to 2e9 either way before the cast.
    auto held = [](double v) { return static_cast<int32_t>(v > 2e9 ? 2e9 : v < -2e9 ? -2e9 : v); };
    *window_x = held(sx);
    *window_y = held(sy);
    return *window_x >= mfd_window_min && *window_x <= mfd_window_max && *window_y >= mfd_window_min &&
           *window_y <= mfd_window_max;
}

void air_radar_mouse_handler(int32_t x, int32_t y, int32_t buttons)
{
    (void)buttons;
    // A point outside the window overwrites the stored position but does not raise the flag, so no
    // contact is matched against it.
    if (radar_page_pointer_position(x, y, &target_select_x, &target_select_y))
        target_select = 1;
}

// ---- Identification -----------------------------------------------------------------------------

void process_nctr_button_press()
{
    // Starts an identification: finds the target, measures its range once, and sets the time at
    // which display_target_id will decide the result. A fault, no model_vp or no target leaves
    // nctr_mode as it was. Pressing again during an identification starts the wait over.
    if (skarn_fault_bit(fault_nctr)) {
        add_comms_panel_message("NCTR FAIL", 3, 400);
        return;
    }
    if (!model_vp)
        return;
    // A lock the radar confirms in the step it was designated has no handle yet: the radar fills
    // current_target after its scan. Its drone is the target then.
    const object_3d_instance* object = nullptr;
    if (has_current_target())
        object = static_cast<const object_3d_instance*>(current_target.object);
    else if (current_air_target_file && current_air_target_file->drone)
        object = &current_air_target_file->drone->object;
    else
        return;
    // The stored position is the fallback; an object with a world record gives its position now.
    const int32_t* at = current_target.position;
    int32_t where[3] = {at[0], at[1], at[2]};
    if (object && object->world) {
        where[0] = object->world->x;
        where[1] = object->world->y;
        where[2] = object->world->z;
    }
    const uint32_t range = static_cast<uint32_t>(get_3d_range(where[0] - model_vp->x, where[1] - model_vp->y,
                                                              where[2] - model_vp->z));
    // The division is unsigned, so a set top bit counts as distance and not as a minus sign.
    nctr_range = static_cast<int32_t>(range / static_cast<uint32_t>(world_units_per_nm));
    const int32_t miles = nctr_range < 40 ? nctr_range : 40;
    // The wait is 400 ticks plus 15 a mile, with miles capped at 40: 20 miles takes 700 ticks, and
    // 40 or more takes 1000.
    nctr_processing_time = static_cast<int32_t>(miles * 0.025 * 600 + 400);
    nctr_finish_acq_time = fast_clock() + nctr_processing_time;
    nctr_mode = 1;
}

// ---- Text ---------------------------------------------------------------------------------------

void draw_target_aging_readout()
{
    char text[16];
    // Shown in steps of 200 clock ticks: an aging time of 1600 reads 8.
    std::snprintf(text, sizeof text, "%2d", air_radar_data.aging_time / 200);
    set_text_colour(COL_MFD_Y13);
    print_mfd_text(mfd_units(9.829), mfd_units(15.314), text);
    set_text_colour(COL_MFD_G13);
}

void draw_shoot_cue()
{
    if (weapon_shoot_cue_visible != 1)
        return;
    // The font is shared state. The larger one is set just for this word and rgb_3x5 put back,
    // which the page's other text is drawn in.
    set_text_font(&rgb_5x9);
    print_mfd_text(mfd_units(-3.429), mfd_units(-12.114), "SHOOT");
    set_text_font(&rgb_3x5);
}

void display_current_weapon_type()
{
    char text[32];
    // Weapon 0 shows nothing, guns show no count, and a number without a case of its own still
    // shows its rounds after question marks.
    switch (current_weapon) {
    case 0:
        return;
    case 21:
    case 22:
        std::snprintf(text, sizeof text, "GUN");
        break;
    case 23:
        std::snprintf(text, sizeof text, "9M %d", get_morv_current_weapon_rounds_left());
        break;
    case 24:
        std::snprintf(text, sizeof text, "120 %d", get_morv_current_weapon_rounds_left());
        break;
    default:
        std::snprintf(text, sizeof text, "??? %3d", get_morv_current_weapon_rounds_left());
        break;
    }
    set_text_colour(COL_MFD_G13);
    print_mfd_text(mfd_units(6.171), mfd_units(13.714), text);
}

void draw_aa_radar_text()
{
    const int32_t mode = current_radar_mode;
    // With the radar off, or in a mode outside the air modes, range and scan settings would mean
    // nothing, so only heading and weapon are drawn.
    if (current_radar_status == radar_status_off || mode < 0 || mode > radar_mode_wacq) {
        draw_mfd_radar_heading();
        display_current_weapon_type();
        return;
    }
    const air_radar_data_record& d = air_radar_data;
    // In VS the vertical axis is closing speed, so the scale's top is given as 2400 knots in place
    // of the range.
    draw_mfd_radar_range(0, mode == radar_mode_vs ? 2400 : d.range_nm);
    if (mode == radar_mode_tws || mode == radar_mode_stt)
        draw_shoot_cue();
    // A single-target track has no bars, aging or azimuth width to choose, so these readouts are
    // left out.
    if (mode != radar_mode_stt) {
        draw_elevation_bar_scan_readout(d.bars);
        draw_target_aging_readout();
        draw_azimuth_selection(d.width_degrees);
    }
    draw_mfd_radar_heading();
    display_current_weapon_type();
}

// ---- Scope --------------------------------------------------------------------------------------

int32_t aa_bscope_position(const int32_t position[3], int32_t closing_speed, int32_t* x, int32_t* y)
{
    // Turns a world position into scope coordinates: bearing off the nose across, range or closing
    // speed upwards. On 0 neither output has been written, so callers must test the result before
    // using x and y. Only azimuth is checked: a contact beyond the range scale still returns 1,
    // with y above the top edge.
    if (!model_vp)
        return 0;
    const int32_t dx = position[0] - model_vp->x, dy = position[1] - model_vp->y, dz = position[2] - model_vp->z;
    // Angles use the full 32 bits for a circle, so the unsigned subtraction wraps and the signed
    // cast below gives the short way round. Bearing 10 degrees with heading 350 comes out as +20,
    // which lands at about 299,593, or 4.57 of the 16 units.
    const uint32_t bearing = iarctan360f(dx, dy) - cockpit_display_values.heading;
    const float az = static_cast<float>(static_cast<int32_t>(bearing)) * 360.0f / 4294967296.0f;
    if (az < -seventy_degrees_bscope || az > seventy_degrees_bscope)
        return 0;
    *x = static_cast<int32_t>(az / 70.0f * 16.0f * 65536.0f);
    // Keeps the division below from dividing by zero.
    const int32_t range_nm = air_radar_data.range_nm > 0 ? air_radar_data.range_nm : 1;
    double fraction;
    if (current_radar_mode == radar_mode_vs) {
        // Faster closing speeds are held at the top edge. An opening contact has a negative speed
        // and falls below the bottom edge, since there is no lower limit here.
        const int32_t speed = closing_speed < velocity_scale_top ? closing_speed : velocity_scale_top;
        fraction = static_cast<double>(speed) / velocity_scale_top;
    } else {
        const double miles = static_cast<double>(get_3d_range(dx, dy, dz)) / world_units_per_nm;
        fraction = miles / range_nm;
    }
    // The fraction 0 to 1 becomes -16 to 16: 20 miles on a 40-mile scale is 0.5 and lands at 0,
    // the middle.
    double scope_y = (fraction * 32.0 - 16.0) * 65536.0;
    if (scope_y > 2e9)
        scope_y = 2e9;    // far beyond the scope: it only has to stay an int32
    if (scope_y < -2e9)
        scope_y = -2e9;
    *y = static_cast<int32_t>(scope_y);
    return 1;
}

void draw_aa_radar_grid_lines()
{
    const int32_t colour = COL_MFD_G10, edge = mfd_units(16), inner = mfd_units(14.171);
    line(-edge, -edge, edge, -edge, colour);
    line(edge, -edge, edge, edge, colour);
    line(edge, edge, -edge, edge, colour);
    line(-edge, edge, -edge, -edge, colour);
    // Azimuth ticks at 0, 30 and 60 degrees either side: 30 / 70 x 16 = 6.857 and 60 / 70 x 16 =
    // 13.714.
    for (double x : {-13.714, -6.857, 0.0, 6.857, 13.714}) {
        line(mfd_units(x), edge, mfd_units(x), inner, colour);
        line(mfd_units(x), -edge, mfd_units(x), -inner, colour);
    }
    const int32_t range_nm = air_radar_data.range_nm;
    // The scales of 5 and 10 miles divide evenly by five, so they get ticks 32 / 5 = 6.4 units
    // apart, one or two miles each. Other scales get quarters 8 units apart: 10 miles on a 40-mile
    // scale, 600 knots in VS.
    const bool fifths = (range_nm == 5 || range_nm == 10) && current_radar_mode != radar_mode_vs;
    static const double fifth_ticks[] = {-9.6, -3.2, 3.2, 9.6};
    static const double quarter_ticks[] = {-8.0, 0.0, 8.0};
    const double* ticks = fifths ? fifth_ticks : quarter_ticks;
    const int32_t count = fifths ? 4 : 3;
    for (int32_t i = 0; i < count; i++) {
        const int32_t y = mfd_units(ticks[i]);
        line(-edge, y, -inner, y, colour);
        line(edge, y, inner, y, colour);
    }
}

void draw_aa_b_sweep_line(int32_t azimuth)
{
    // 11930465 is one degree of a 32-bit circle, rounded. The line moves in whole degrees: 35
    // gives 524,288, which is 8 units. Within one degree of the nose it is drawn at the centre.
    const int32_t degrees = azimuth / 11930465;
    const int32_t x = degrees > 1 || degrees < -1 ? degrees * 16 * 65536 / 70 : 0;
    line(x, mfd_units(-16), x, mfd_units(16), COL_MFD_G10);
}

// ---- Contact symbols ----------------------------------------------------------------------------

void draw_aa_target_symbol_to_buffer(int32_t x, int32_t y, int32_t kind, radar_target_entry* entry)
{
    // Once the buffer is full, further contacts are dropped for this frame.
    if (buffered_aa_radar_symbols_count >= aa_radar_symbol_buffer_size || !entry)
        return;
    buffered_aa_radar_symbols[buffered_aa_radar_symbols_count++] = {entry->time_seen, x, y, kind, entry};
}

int qsort_aa_target_symbol(const void* a, const void* b)
{
    // Oldest first, so the newest contact is drawn last and lies on top where symbols overlap.
    // Comparing the times, not subtracting them, avoids overflow.
    const int32_t ta = static_cast<const aa_radar_symbol*>(a)->time_seen;
    const int32_t tb = static_cast<const aa_radar_symbol*>(b)->time_seen;
    return ta < tb ? -1 : ta > tb ? 1 : 0;
}

void sort_aa_target_symbol_buffer()
{
    std::qsort(buffered_aa_radar_symbols, static_cast<size_t>(buffered_aa_radar_symbols_count),
               sizeof buffered_aa_radar_symbols[0], qsort_aa_target_symbol);
}

// The aspect line of a ranked or tracked contact: its heading against the line of sight.
static void draw_aa_aspect_line(const aa_radar_symbol& s, int32_t colour)
{
    const drone_record* drone = s.entry->drone;
    if (!drone || !model_vp)
        return;
    const binary_angle bearing =
        iarctan360f(s.entry->position[0] - model_vp->x, s.entry->position[1] - model_vp->y);
    // Zero means the contact flies straight away along the line of sight, and the line points up
    // the scope; half a circle means it comes straight at the radar, and the line points down. The
    // subtraction wraps as unsigned angles should.
    const binary_angle a = drone->heading - bearing;
    // The line starts 1.371 units from its centre of rotation, which leaves room for the symbol in
    // the middle.
    int32_t x1 = 0, y1 = mfd_units(1.371), x2 = 0, y2 = mfd_units(2.286);
    calculate_rotation_point(&x1, &y1, 0, 0, 0u - a);
    calculate_rotation_point(&x2, &y2, 0, 0, 0u - a);
    const int32_t ox = s.x + mfd_units(0.686), oy = s.y - mfd_units(0.457);
    line(ox + x1, oy + y1, ox + x2, oy + y2, colour);
}

// Draws a two-part symbol with the rank inside and, for kinds 0 and 1, Mach to the left and
// altitude to the right. Each character moves the shared text position, and the small steps
// between them are offsets from where the last one ended, so the order of printing fixes the
// layout.
static void draw_ranked_symbol(const aa_radar_symbol& s, int32_t colour)
{
    set_text_colour(colour);
    set_2d_text_position(s.x, s.y);
    print_text_character(130);
    text_x_position -= 1;
    print_text_character(131);
    set_text_font(&rgb_3x5);
    text_x_position -= 9;
    text_y_position += 1;
    // Only one character is printed, so a rank has to stay below 10.
    print_text_character(s.kind == 0 ? '*' : '0' + s.kind);
    if (s.kind == 0 || s.kind == 1) {
        // A value outside 0 to 100, or one that is not a number, is shown as 0.0. The digits are
        // cut and not rounded: Mach 1.25 reads 1.2.
        const double mach = s.entry->mach > 0.0f && s.entry->mach < 100.0f ? s.entry->mach : 0.0;
        text_x_position -= 17;
        text_y_position -= 1;
        print_text_character('0' + static_cast<int32_t>(mach) % 10);
        text_x_position -= 1;
        print_text_character('.');
        text_x_position -= 1;
        print_text_character('0' + static_cast<int32_t>(std::fmod(mach, 1.0) * 10.0));
        text_x_position += 10;
        char text[16];
        // Altitude in thousands, at 256 world units to one: a height of 6,400,000 reads 25.
        std::snprintf(text, sizeof text, "%2d", s.entry->position[2] / 1000 / 256);
        print_text_string(text);
    }
    draw_aa_aspect_line(s, colour);
    // The flush loop prints its plain symbols in this font, so it must be set again before the
    // next contact.
    set_text_font(&rgb_5x9);
}

// Draws and empties the buffer. Plain contacts change colour with age, while ranked ones keep the
// colour of a fresh contact and blink when about to expire.
void flush_aa_target_symbol_buffer_to_screen()
{
    const int32_t now = game_clock_time;
    const int32_t aging = air_radar_data.aging_time;
    // A ranked track not seen for all but the last 400 ticks of its aging time starts to blink.
    // With an aging time of 1600, one seen less than 1200 ticks ago is steady. Outside TWS, or
    // with an aging time of 400 or less, this stays 0 and a positive time seen is drawn steadily.
    int32_t blink_after = 0;
    if (current_radar_mode == radar_mode_tws && aging > 400)
        blink_after = now - (aging - 400);
    for (int32_t i = 0; i < buffered_aa_radar_symbols_count; i++) {
        const aa_radar_symbol& s = buffered_aa_radar_symbols[i];
        float fraction = 0.0f;
        // Age as a share of the aging time: 800 ticks out of 1600 gives 0.5. The test on aging
        // avoids a division by zero.
        if (s.kind >= tws_ranked && aging > 0)
            fraction = static_cast<float>(now - s.time_seen) / static_cast<float>(aging);
        const int32_t colour = get_colour_for_radar_target(fraction);
        if (s.kind < 0 || s.kind >= tws_ranked) {
            set_text_colour(colour);
            set_2d_text_position(s.x, s.y);
            print_text_character(129);
            continue;
        }
        if (hud_flash_25_value == 1 || s.time_seen > blink_after)
            draw_ranked_symbol(s, colour);
    }
    buffered_aa_radar_symbols_count = 0;
    set_text_colour(COL_MFD_G13);
}

// One of the scope's contact lists: the file's tracked entries within the scope, with the
// pointed-at candidate designated after the flush.
enum aa_scope_kind { aa_scope_search, aa_scope_velocity, aa_scope_track };

static int32_t pointed_at(int32_t x, int32_t y)
{
    // The box is uneven because x and y are where the symbol's text starts, not its middle: it
    // reaches further to the right and upwards.
    return target_select == 1 && target_select_x >= x - mfd_units(0.96) && target_select_x <= x + mfd_units(1.28) &&
           target_select_y >= y - mfd_units(0.64) && target_select_y <= y + mfd_units(0.96);
}

// Shared by the search, velocity and track scopes. Entries are buffered, sorted and drawn before a
// chosen one is designated. The velocity scope's different vertical axis comes from
// aa_bscope_position, which reads the radar mode itself.
static void draw_aa_contact_scope(aa_scope_kind scope)
{
    set_text_font(&rgb_5x9);
    radar_target_entry* chosen = nullptr;
    for (radar_target_entry& e : air_radar_target_data) {
        if (e.state != 1)
            continue;
        int32_t x, y;
        if (!aa_bscope_position(e.position, e.closing_speed, &x, &y))
            continue;
        draw_aa_target_symbol_to_buffer(x, y, scope == aa_scope_track ? e.tws_rank : aa_plain_contact, &e);
        // Where several contacts lie under the pointer, the most recently seen is taken.
        if (pointed_at(x, y) && (!chosen || e.time_seen > chosen->time_seen))
            chosen = &e;
        if (scope != aa_scope_search || !e.drone)
            continue;
        object_3d_instance* instance = &e.drone->object;
        const int32_t target = has_current_target();
        if (target_select == 1) {
            // With a click pending, the remembered object may be replaced; without one, and with
            // target_track_mode at 1, the remembered object is designated again as soon as its
            // entry shows up and it is not already the current target.
            if (target && current_target.object != target_being_tracked)
                target_being_tracked = instance;
        } else if (target_track_mode == 1 && instance == target_being_tracked &&
                   (!target || current_target.object != target_being_tracked)) {
            chosen = &e;
        }
    }
    sort_aa_target_symbol_buffer();
    flush_aa_target_symbol_buffer_to_screen();
    set_text_font(&rgb_3x5);
    set_2d_object_origin(0, 0);
    if (chosen)
        make_target_current_air_target(chosen);
}

void draw_aa_rws_radar_symbology()
{
    draw_aa_contact_scope(aa_scope_search);
}

void draw_aa_vs_radar_symbology()
{
    draw_aa_contact_scope(aa_scope_velocity);
}

void draw_aa_tws_radar_symbology()
{
    draw_aa_contact_scope(aa_scope_track);
}

// The contact's distance now, nm.
static double entry_range_nm(const radar_target_entry* entry)
{
    // Without a viewpoint there is nothing to measure from, so 0 stands for no range.
    if (!model_vp)
        return 0.0;
    return static_cast<double>(get_3d_range(entry->position[0] - model_vp->x, entry->position[1] - model_vp->y,
                                            entry->position[2] - model_vp->z)) /
           world_units_per_nm;
}

void draw_aa_stt_radar_symbology()
{
    radar_target_entry* entry = current_air_target_file;
    int32_t x, y;
    if (entry && aa_bscope_position(entry->position, entry->closing_speed, &x, &y)) {
        const double miles = entry_range_nm(entry);
        // Steps the range scale until it suits the target, ending when a pass leaves it unchanged.
        // The limits 0.45 and 0.93 keep it from swinging back where a step halves or doubles the
        // scale: at 18 miles, 40 drops to 20, and 18 is still under 0.93 x 20 = 18.6.
        for (;;) {
            const int32_t range = air_radar_data.range_nm;
            if (miles <= 0.45 * range && range > 5)
                decrease_aa_radar_range();
            else if (miles >= 0.93 * range && range < 80)
                increase_aa_radar_range();
            if (air_radar_data.range_nm == range)
                break;
        }
        // The new scale moves y, so the position is worked out again. The result needs no test:
        // azimuth does not depend on the scale, and the first call accepted it.
        aa_bscope_position(entry->position, entry->closing_speed, &x, &y);
        set_text_font(&rgb_5x9);
        // Kind 0 gives the star with Mach and altitude. With one symbol there is nothing to sort.
        draw_aa_target_symbol_to_buffer(x, y, 0, entry);
    }
    flush_aa_target_symbol_buffer_to_screen();
    set_text_font(&rgb_3x5);
    set_2d_object_origin(0, 0);
}

// ---- Target cues --------------------------------------------------------------------------------

void draw_aa_weapon_radar_overlay()
{
    switch (current_weapon) {
    case 21:
    case 22: {
        char text[16];
        const int32_t speed = cockpit_display_values.indicated_airspeed;
        set_text_font(&rgb_5x9);
        std::snprintf(text, sizeof text, "%3d", speed < 0 ? 0 : speed);
        print_mfd_text(mfd_units(-7.771), mfd_units(7.771), text);
        draw_mfd_altitude_at(mfd_units(4.114), mfd_units(7.771));
        set_text_font(&rgb_3x5);
        break;
    }
    case 23:
        draw_2d_rgb_circle(0, 0, mfd_units(3.657), static_cast<uint16_t>(COL_MFD_G11));
        break;
    case 24:
        draw_2d_rgb_circle(0, 0, mfd_units(5.943), static_cast<uint16_t>(COL_MFD_G11));
        break;
    default:
        break;
    }
}

void draw_aa_weapon_launch_range_markers()
{
    radar_target_entry* entry = current_air_target_file;
    int32_t x, y;
    // Weapon 0 means none, and the upper bound keeps the index inside weapons_data.
    if (current_weapon <= 0 || current_weapon >= weapon_types || !entry ||
        !aa_bscope_position(entry->position, entry->closing_speed, &x, &y))
        return;
    // Scope units per mile: on a 40-mile scale 32 / 40 = 0.8 units, so a maximum range of 10 miles
    // lies 8 units above the bottom edge.
    const double scale = 32.0 / (air_radar_data.range_nm > 0 ? air_radar_data.range_nm : 1) * 65536.0;
    const weapon_record& w = weapons_data[current_weapon];
    auto scope = [&](double miles) {
        const double v = miles * scale;
        return static_cast<int32_t>(v > 2e9 ? 2e9 : v < -2e9 ? -2e9 : v);
    };
    const int32_t rt = scope(entry_range_nm(entry));
    const int32_t rmin = scope(static_cast<double>(w.min_range) / world_units_per_nm);
    const int32_t rmax = scope(static_cast<double>(w.max_range) / world_units_per_nm);
    const int32_t colour = COL_MFD_G9, tick = mfd_units(0.914), bottom = mfd_units(-16);
    // In STT the line runs the full height. Otherwise it starts at the minimum range and reaches
    // the target or the maximum range, whichever is farther.
    if (current_radar_mode == radar_mode_stt)
        line(x, bottom, x, bottom + mfd_units(32), colour);
    else
        line(x, bottom + rmin, x, bottom + (rt > rmax ? rt : rmax), colour);
    line(x - tick, bottom + rmax, x + tick, bottom + rmax, colour);
    line(x - tick, bottom + rmin, x + tick, bottom + rmin, colour);
    set_2d_object_origin(0, 0);
}

void display_range_and_vc_caret(radar_target_entry* entry)
{
    int32_t x, y;
    if (aa_radar_mfd_declutter == 2 || !entry || !aa_bscope_position(entry->position, entry->closing_speed, &x, &y))
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d>", calculate_closure_rate());
    set_text_font(&rgb_3x5);
    set_text_colour(COL_MFD_G13);
    // The closing rate stands just outside the right edge, level with the contact, so that its
    // mark points at the contact's height on the scope.
    print_mfd_text(mfd_units(16.229), y, text);
}

void display_differential_altitude_cue(radar_target_entry* entry)
{
    if (aa_radar_mfd_declutter == 2 || !entry || !model_vp)
        return;
    // The subtraction is done in 64 bits, since two int32_t heights can differ by more than an
    // int32_t holds.
    const int32_t dz = static_cast<int32_t>((static_cast<int64_t>(entry->position[2]) - model_vp->z) / 256);
    int64_t e = calculate_real_radar_pitch(air_radar_data.beam_elevation, air_radar_data.elevation_reference);
    const int64_t limit = 715827882;    // 60 degrees
    e = e > limit ? limit : e < -limit ? -limit : e;
    char text[32];
    std::snprintf(text, sizeof text, "%1.1f", dz * 0.001);
    set_text_colour(COL_MFD_G13);
    // The number is the height difference in thousands, but its place on the scope follows the
    // antenna's elevation: 30 degrees lands 8 units up, and the 60-degree limit at the edge, 16
    // units.
    print_mfd_text(mfd_units(-14.857), static_cast<int32_t>(e * 3 / 2048), text);
}

static void draw_two_identity_lines(const char* first, const char* second)
{
    print_mfd_text(mfd_units(-15.314), mfd_units(15.314), first);
    print_mfd_text(mfd_units(-15.314), mfd_units(13.257), second);
}

static const char* entry_shape_name(const radar_target_entry* entry)
{
    // Null stands for no entry or no header for its shape; the caller then prints no name.
    if (!entry)
        return nullptr;
    object_3d_header* h = find_3d_object_header(entry->shape);
    return h ? shape_short_name(h) : nullptr;
}

// The name of the player flying a deathmatch target. A computer-flown drone, or one the
// session's list does not know (number -1), has none; nor does any while the list holds only
// ids and drone numbers.
static const char* deathmatch_player_name(const drone_record* drone)
{
    if (!drone || drone->driver == -1)
        return nullptr;
    const int32_t number = qln_get_number_from_drone(drone);
    if (number < 0 || number >= qln_players)
        return nullptr;
    return nullptr;
}

void display_target_id()
{
    // Prints the identity text and also drives nctr_mode on, so it has to be called on each frame
    // for an identification to finish. In a deathmatch the identification states are passed over.
    if (!has_current_target())
        return;
    set_text_colour(COL_MFD_Y13);
    if (get_game_flow() == game_flow_deathmatch) {
        const object_3d_instance* object = static_cast<const object_3d_instance*>(current_target.object);
        if (const char* name = deathmatch_player_name(object ? static_cast<const drone_record*>(object->owner) : nullptr))
            print_mfd_text(mfd_units(-15.314), mfd_units(15.314), name);
        set_text_colour(COL_MFD_G13);
        return;
    }
    const int32_t now = fast_clock();
    switch (nctr_mode) {
    case 1:
        if (now < nctr_finish_acq_time) {
            if (hud_flash_25_value == 0)
                draw_two_identity_lines("ACQUIRING TARGET", "IDENTIFICATION DATA");
            break;
        }
        // The identification is over: its result shows at once.
        nctr_mode = skarn::rand() % 50 > nctr_range && nctr_range <= 40 ? 2 : 3;
        // The chance falls with range: rand() % 50 must exceed the miles, so 10 miles succeeds for
        // 39 values of 50, 40 miles for 9, and beyond 40 it fails. The state is now 2 or 3, so
        // this call goes one level deep and also resets the text colour.
        display_target_id();
        return;
    case 2:
        if (const char* name = entry_shape_name(current_air_target_file))
            print_mfd_text(mfd_units(-15.314), mfd_units(15.314), name);
        break;
    case 3:
        // The failure stays up for 1000 ticks after the finish time.
        if (now < nctr_finish_acq_time + 1000) {
            draw_two_identity_lines("IDENTIFICATION", "FAILED");
        } else {
            // Goes idle before trying again, because process_nctr_button_press may return without
            // starting anything, and the failure text must not come back then.
            nctr_mode = 0;
            if (auto_nctr_iff_check)
                process_nctr_button_press();
        }
        break;
    default:
        break;
    }
    set_text_colour(COL_MFD_G13);
}

void draw_iff_symbology()
{
    // A fault switches the identification off for good as far as this function goes: it does not
    // turn it on again when the fault clears.
    if (skarn_fault_bit(fault_iff)) {
        iff_enabled = 0;
        return;
    }
    // States 1 and 3 of the identification write their second line at the same place as the side,
    // so the side waits until they are over.
    if (iff_enabled != 1 || nctr_mode == 1 || nctr_mode == 3 || !has_current_target())
        return;
    const object_3d_instance* object = static_cast<const object_3d_instance*>(current_target.object);
    if (!object)
        return;
    static const char* const sides[4] = {"UNKNOWN", "ALLIED", "ENEMY", "NEUTRAL"};
    // The mask by 3 keeps the index within the four names.
    const uint32_t side = (object->flags & instance_side_mask) >> instance_side_shift;
    set_text_colour(COL_MFD_Y13);
    print_mfd_text(mfd_units(-15.314), mfd_units(13.257), sides[side & 3]);
    set_text_colour(COL_MFD_G13);
}

// ---- The symbology ------------------------------------------------------------------------------

void draw_aa_radar_symbology()
{
    // Draws the page in layers. The horizon is there even with the radar off, the grid needs
    // power, and the beam and contacts need an operating radar.
    set_2d_object_origin(0, 0);
    draw_mfd_radar_horizon(aa_radar_mfd_declutter);
    if (current_radar_status != radar_status_off)
        draw_aa_radar_grid_lines();
    if (current_radar_status == radar_status_operating) {
        draw_aa_b_sweep_line(air_radar_data.beam_azimuth);
        draw_antenna_elevation_symbol(
            calculate_real_radar_pitch(air_radar_data.beam_elevation, air_radar_data.elevation_reference));
        switch (current_radar_mode) {
        case radar_mode_rws:
        case radar_mode_bst:
        case radar_mode_vacq:
        case radar_mode_wacq:
            draw_aa_rws_radar_symbology();
            break;
        case radar_mode_vs:
            draw_aa_vs_radar_symbology();
            break;
        case radar_mode_tws:
            // The cues need both the designated target and its entry in the file. Without them the
            // contacts are drawn alone, so a click can still designate one.
            if (has_current_target() && current_air_target_file) {
                draw_aa_weapon_radar_overlay();
                draw_aa_weapon_launch_range_markers();
                draw_aa_tws_radar_symbology();
                display_range_and_vc_caret(current_air_target_file);
                display_differential_altitude_cue(current_air_target_file);
                display_target_id();
            } else {
                draw_aa_tws_radar_symbology();
            }
            break;
        case radar_mode_stt:
            draw_iff_symbology();
            draw_aa_weapon_radar_overlay();
            draw_aa_weapon_launch_range_markers();
            draw_aa_stt_radar_symbology();
            display_range_and_vc_caret(current_air_target_file);
            display_differential_altitude_cue(current_air_target_file);
            display_target_id();
            break;
        default:
            break;
        }
    }
    // Cleared last, after the scopes have read it, and on every path, so a click made while no
    // scope could use it does not pick a contact later.
    target_select = 0;
}

} // namespace skarn
