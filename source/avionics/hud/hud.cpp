// source/avionics/hud/hud.cpp
#include "source/avionics/hud/hud.h"

#include <cmath>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/nightvis.h"
#include "library/config/prefs.h"
#include "library/direct3d/colour.h"
#include "library/graphics/screen.h"
#include "library/maths/random.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "library/2dvisual/draw2d.h"
#include "source/avionics/hud/hudaa.h"
#include "source/avionics/hud/hudag.h"
#include "source/avionics/hud/hudland.h"
#include "source/avionics/hud/hudsym.h"
#include "source/avionics/mfd/laser.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/rwr.h"
#include "source/avionics/tacan.h"
#include "source/drone/user_controls.h"
#include "source/weapons/targets.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/switches.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/menus/gameflow.h"
#include "source/radar/aaradar.h"
#include "source/radar/agradar.h"
#include "source/radar/radar.h"
#include "source/sound/gamefx.h"
#include "source/weapons/fire.h"

namespace skarn {

// Draws the head-up display once a frame and keeps the state behind it: the mode, steering words,
// flashes, colour, knobs and damage. draw_hud_display runs the chain: it rolls for failures,
// derives the mode from the selected weapon and the steering words from the target and the MPCD
// settings, sets the clipped viewport, then draws common, mode and steering symbology in turn. The
// state is shared through plain globals that key handlers and knob functions change between
// frames. initialise_hud_display has to run at flight start, since it loads the knobs, resets the
// state and registers the keys.
hud_rectangle hud_viewport = hud_viewport_640;

// 0 is navigation, 1 to 4 air to air and anything above 4 air to ground. The value selects the
// case in draw_mode_symbology.
int32_t hud_mode;
// The mode of the last update or master mode change. With no weapon selected, update_hud_mode uses
// it to choose between the plain air and ground modes.
int32_t last_hud_mode;
// The last master mode asked for through set_master_mode, 0 at flight start. A weapon choice
// changes hud_mode without touching it.
int32_t last_master_mode;
int32_t hud_bomb_mode;
int32_t ccwr_guns_toggle = 1;
int32_t symbol_reject_switch;
int32_t hud_altimeter_mode;
int32_t velocity_vector_mode = 1;
// 0 to 48. Position 0 switches the HUD off, and the position also sets the lightness in
// adjust_hud_colour.
int32_t hud_brt_switch_posn = 23;
int32_t hud_hue_switch_posn;
// Rebuilt from the two knobs by adjust_hud_colour. For the length of a frame in view 21 it holds a
// 16-bit texture colour instead.
uint32_t hud_colour;
int32_t dim_controls;
uint8_t hud_on;
// 0 undamaged, 1 dark, 2 flickering. roll_for_failure sets it and draw_hud_display draws nothing
// at 1.
int32_t hud_damage_setting;
// The game tick at which a flickering HUD next switches on or off.
int32_t hud_damage_timer;
int32_t flash_value = 1, flash_timer;
int32_t hud_flash_25_value = 1, hud_flash_25_timer;
// Set with the viewport each frame; 0 when the HUD rectangle lies wholly off the screen, and then
// no symbology is drawn.
int32_t pilots_hud_visible;
// Indexed by the steer_ constants. The words are flags, except steer_selected_course, which holds
// the course itself.
int32_t hud_steering_mode[hud_steering_words];
// Keeps its sign, so a negative peak stays negative; peaks are compared by size.
double peak_acceleration_value;
int32_t peak_acceleration_set;
const text_font* large_hud_font = &rgb_5x9;
const text_font* small_hud_font = &rgb_3x5;
int32_t vv_reference_status = 3, vv_slide_time;
int32_t ils_loc_out_of_range, ils_gld_out_of_range, glide_slope_invalid;
int32_t ils_stage;
int32_t harm_mode = 3;
int32_t aoa_indexer_state = 2;
int32_t weapon_shoot_cue_visible;

// The master modes.
enum : int32_t {
    master_mode_nav = 1,
    master_mode_air = 2,
    master_mode_ground = 3,
};
// Knob ranges, cockpit sounds and switches, the HUD's keys.
static constexpr int32_t brightness_max = 48;
static constexpr int32_t hue_max = 84;
static constexpr int32_t sound_hud_knob_click = 607;
static constexpr int32_t sound_hud_switch = 609;
enum : int32_t {
    switch_hud_reject = 0,
    switch_hud_altimeter = 1,
    switch_master_mode = 2,
    switch_hud_brightness = 22,
    switch_hud_hue = 23,
    switch_day_night = 27,
};
enum : int32_t {
    // The low byte is the scan code of H (0x23) and the upper bits tell Ctrl from Shift. The three
    // keys below are bare scan codes.
    key_ctrl_h = 0x2023,
    key_shift_h = 0x4023,
    key_page_up = 73,
    key_page_down = 81,
    key_end = 79,
};
// The weapon types the mode choice names.
enum : int32_t {
    weapon_gun = 21,
    weapon_gun_pod = 22,
    weapon_aim9m = 23,
    weapon_amraam = 24,
    weapon_first_bomb = 29,
    weapon_last_bomb = 41,
    weapon_bomb_49 = 49,
};

// ---- The rectangle ------------------------------------------------------------------------------

static int32_t scaled(int32_t value)
{
    // Rounds a positive value to the nearest pixel: 155 at a multiplier of 1.5 gives 232.5, plus
    // 0.5 is 233.
    return static_cast<int32_t>(value * static_cast<double>(cockpit_multiplier) + 0.5);
}

// Scales the 640-wide layout to the cockpit's resolution. cockpit_multiplier must have its final
// value before the first call, because later calls return at once and leave the rectangle as it
// is.
void generate_hud_resolution_positions()
{
    static bool done = false;
    note_call("generate_hud_resolution_positions");
    if (done)
        return;
    done = true;
    hud_viewport = {scaled(hud_viewport_640.x), scaled(hud_viewport_640.y), scaled(hud_viewport_640.width),
                    scaled(hud_viewport_640.height)};
}

// ---- Modes --------------------------------------------------------------------------------------

int32_t get_aircraft_master_mode()
{
    // Derived from hud_mode, so it follows the weapon as well as the master mode keys: mode 3
    // gives air, mode 12 gives ground.
    return hud_mode <= 0 ? master_mode_nav : hud_mode <= 4 ? master_mode_air : master_mode_ground;
}

// Runs each frame, so the selected weapon overrides whatever mode was set before. Where no branch
// assigns a mode, the current one stays.
void update_hud_mode()
{
    int32_t mode = hud_mode;
    const int32_t w = current_weapon;
    if (w == 0) {
        // Dropping a weapon keeps the master mode but loses the weapon's symbology: mode 3 falls
        // back to 1 and mode 18 to 5. After mode 0 neither test holds and hud_mode stays.
        if (last_hud_mode >= 5)
            mode = 5;
        else if (last_hud_mode >= 1)
            mode = 1;
    } else if (w == weapon_gun || w == weapon_gun_pod) {
        // The gun serves both air and ground, so the one active radar decides. With both radars
        // active, or neither, the mode is unchanged.
        if (air_radar_active && !ground_radar_active)
            mode = 2;
        else if (ground_radar_active && !air_radar_active)
            mode = 6;
    } else if (w == weapon_aim9m) {
        mode = 3;
    } else if (w == weapon_amraam) {
        mode = 4;
    } else if (w == 25 || w == 26) {
        mode = 7;
    } else if (w == 27 || w == 28) {
        mode = 12;
    } else if ((w >= weapon_first_bomb && w <= weapon_last_bomb) || w == weapon_bomb_49) {
        // Bombs take their mode from the delivery setting: 1 gives 19, 2 gives 20 and any other
        // value 18.
        mode = temporary_con_delivery_mode == 1 ? 19 : temporary_con_delivery_mode == 2 ? 20 : 18;
    } else if (w == 42) {
        mode = 13;
    } else if (w == 44) {
        mode = 17;
    } else if (w == 45) {
        mode = 14;
    } else if (w == 46 || w == 47 || w == 50) {
        mode = 15;
    } else {
        // A weapon number that no branch names, such as 43 or 48, shows the navigation symbology.
        mode = 0;
    }
    hud_mode = mode;
    last_hud_mode = mode;
}

// Changes the mode, the radar and the weapon together. The weapon has to be cleared or kept here
// because update_hud_mode derives the mode from it on the next frame.
void set_master_mode(int32_t mode)
{
    if (mode == last_master_mode)
        return;
    last_master_mode = mode;
    switch (mode) {
    case master_mode_nav:
        hud_mode = 0;
        add_comms_panel_message("NAV MASTER MODE", 2, 400);
        current_weapon = 0;
        break;
    case master_mode_air:
        hud_mode = 1;
        add_comms_panel_message("AIR MASTER MODE", 2, 400);
        // Radar modes from 7 up are replaced by air mode 0; a lower mode is left running.
        if (current_radar_mode >= 7)
            select_aa_radar_mode(0);
        // The gun stays selected, since it works in both the air and ground master modes. With
        // another weapon left selected, update_hud_mode would put that weapon's mode back.
        if (current_weapon != weapon_gun)
            current_weapon = 0;
        break;
    case master_mode_ground:
        hud_mode = 5;
        add_comms_panel_message("GROUND MASTER MODE", 2, 400);
        select_ag_radar_mode(7);
        if (current_weapon != weapon_gun)
            current_weapon = 0;
        break;
    default:
        break;
    }
    // Needed because update_hud_mode falls back on this value when no weapon is selected. Going
    // from ground to navigation with the old 5 still here would bring mode 5 back on the next
    // frame.
    last_hud_mode = hud_mode;
    redraw_cockpit_switch(switch_master_mode);
}

// Page Up and Page Down act as toggles: pressing the key of the master mode already in force
// returns to navigation. End goes to navigation from either.
int32_t key_select_master_mode(int32_t key_code)
{
    const int32_t master = get_aircraft_master_mode();
    switch (key_code) {
    case key_page_up: set_master_mode(master == master_mode_air ? master_mode_nav : master_mode_air); break;
    case key_page_down: set_master_mode(master == master_mode_ground ? master_mode_nav : master_mode_ground); break;
    case key_end: set_master_mode(master_mode_nav); break;
    default: break;
    }
    return 1;
}

int32_t get_bomb_mode() { return hud_bomb_mode; }
void set_bomb_mode(int32_t mode) { hud_bomb_mode = mode; }
int32_t get_ccwr_guns_mode() { return ccwr_guns_toggle; }
void set_ccwr_guns_mode(int32_t value) { ccwr_guns_toggle = value; }

// ---- Steering and flashes -----------------------------------------------------------------------

void update_hud_steering_mode()
{
    hud_steering_mode[steer_waypoint] = 0;
    hud_steering_mode[steer_target] = 0;
    hud_steering_mode[steer_waypoint_course] = 0;
    hud_steering_mode[steer_tacan_course] = 0;
    // Set ahead of the target test, so the ILS cues stay up while a target is being steered to.
    hud_steering_mode[steer_ils] = mpcd_settings.ils_steering;
    // A target takes precedence over waypoint and TACAN steering: the return leaves their words at
    // the 0 written above.
    if (current_target.type != 0) {
        hud_steering_mode[steer_target] = 1;
        return;
    }
    // Source 1 is the waypoint, flown along a selected course when csel_set is 1 and directly
    // otherwise. Source 2 is a TACAN course. Any other source leaves both sets of words clear.
    if (mpcd_settings.steering_source == 1) {
        if (mpcd_settings.csel_set == 1) {
            hud_steering_mode[steer_waypoint_course] = 1;
            hud_steering_mode[steer_selected_course] = mpcd_settings.selected_course;
        } else {
            hud_steering_mode[steer_waypoint] = 1;
        }
    } else if (mpcd_settings.steering_source == 2) {
        hud_steering_mode[steer_selected_course] = mpcd_settings.selected_course;
        hud_steering_mode[steer_tacan_course] = 1;
    }
}

// Differences of clock times wrap rather than overflow.
static int32_t ticks_since(int32_t then)
{
    // Read as signed, a time still ahead gives a negative result, which roll_for_failure uses to
    // wait for hud_damage_timer. Across the wrap, from 2147483647 to -2147483648 is 1 tick.
    return static_cast<int32_t>(static_cast<uint32_t>(game_clock_time) - static_cast<uint32_t>(then));
}

// Keeps two independent flashes that flip after more than 100 and more than 40 ticks. Each timer
// restarts from the present tick, so a long frame causes one flip and not a burst of them.
void update_flash_value()
{
    if (ticks_since(flash_timer) > 100) {
        flash_value = !flash_value;
        flash_timer = game_clock_time;
    }
    if (ticks_since(hud_flash_25_timer) > 40) {
        hud_flash_25_value = !hud_flash_25_value;
        hud_flash_25_timer = game_clock_time;
    }
}

// ---- Knobs and colour ---------------------------------------------------------------------------

// One click of a knob: 1 down, 2 up; the sound on the values the knob's detents give.
static void turn_knob(int32_t& knob, int32_t max, int32_t detent, int32_t down_click, int32_t direction)
{
    // Down and up click at the same boundary. With a detent of 4 and a down_click of 3, turning
    // from 24 to 23 clicks (23 % 4 is 3), and so does turning back from 23 to 24.
    if (direction == 1 && knob > 0) {
        knob--;
        if (knob % detent == down_click)
            play_cockpit_sound_effect(sound_hud_knob_click);
    } else if (direction == 2 && knob < max) {
        knob++;
        if (knob % detent == 0)
            play_cockpit_sound_effect(sound_hud_knob_click);
    }
}

// Direction 0 moves nothing but still refreshes hud_on, the switch and the colour, which is how
// flight start applies the stored position.
void adjust_hud_brightness(int32_t direction)
{
    turn_knob(hud_brt_switch_posn, brightness_max, 4, 3, direction);
    hud_on = hud_brt_switch_posn > 0;
    redraw_cockpit_switch(switch_hud_brightness);
    adjust_hud_colour();
}

void adjust_hud_hue(int32_t direction)
{
    turn_knob(hud_hue_switch_posn, hue_max, 7, 6, direction);
    redraw_cockpit_switch(switch_hud_hue);
    adjust_hud_colour();
}

// Has to run after a change to either knob, night_vision or dim_controls, since hud_colour is not
// derived again when drawing.
void adjust_hud_colour()
{
    // Position 23 gives a lightness of 0.46 and the top position, 48, gives 0.96. The hue knob
    // moves 4 per step, up to 336 at position 84.
    float lightness = static_cast<float>(hud_brt_switch_posn * 0.02);
    float hue = static_cast<float>(hud_hue_switch_posn * 4);
    // Night vision fixes the hue whatever the knob says. It is tested first, so dimmed controls do
    // not darken the colour a second time: 0.46 becomes 0.138 either way.
    if (night_vision) {
        hue = 100.0f;
        lightness *= 0.3f;
    } else if (dim_controls) {
        lightness *= 0.3f;
    }
    hud_colour = GetHLSColour(hue, lightness, 0.99f);
}

// Steps through 1, 208 and 223 and back to 1. Any other colour, such as one mixed from the knobs,
// is left alone.
void change_hud_contrast()
{
    if (hud_colour == 1)
        hud_colour = 208;
    else if (hud_colour == 208)
        hud_colour = 223;
    else if (hud_colour == 223)
        hud_colour = 1;
}

void toggle_day_night_switch()
{
    toggle_daynight_switches(0);
}

// Steps 0, 1, 2 and back to 0. Arriving at 0 also clears the recorded peak g, so a full turn of
// the switch serves as its reset.
int32_t cycle_hud_symbol_reject_switch(int32_t)
{
    symbol_reject_switch = symbol_reject_switch >= 2 ? 0 : symbol_reject_switch + 1;
    if (symbol_reject_switch == 0)
        reset_peak_acceleration();
    redraw_cockpit_switch(switch_hud_reject);
    play_cockpit_sound_effect(sound_hud_switch);
    return 1;
}

int32_t toggle_altitude_modes(int32_t)
{
    hud_altimeter_mode = !hud_altimeter_mode;
    redraw_cockpit_switch(switch_hud_altimeter);
    play_cockpit_sound_effect(sound_hud_switch);
    return 1;
}

int32_t get_hud_reject_level() { return symbol_reject_switch; }

// ---- Peak g -------------------------------------------------------------------------------------

void monitor_peak_acceleration_for_hud()
{
    const double g = cockpit_display_values.normal_acceleration;
    // The 0.05 offset shifts the threshold: about 3.95 g counts on the positive side, but it takes
    // about -4.05 g on the negative. A new peak must exceed the old one in size, so -5.5 replaces
    // 5.0.
    if (std::fabs(g + 0.05) >= 4.0 && std::fabs(peak_acceleration_value) < std::fabs(g)) {
        peak_acceleration_value = g;
        peak_acceleration_set = 1;
    }
}

void reset_peak_acceleration()
{
    peak_acceleration_value = 0.0;
    peak_acceleration_set = 0;
}

// The air-to-air cues' step monitor, which has nothing to watch: silent, so that the call log
// keeps the flight's events.
void monitor_guns_for_hud() {}

// ---- Flight start and end -----------------------------------------------------------------------

// A stored knob position outside the knob's travel (a hand-edited file) is held at its end.
static int32_t read_knob(const char* name, int32_t fallback, int32_t max)
{
    // The fallback goes in as the starting value and the result is clamped: a stored 60 for a knob
    // that ends at 48 gives 48.
    int32_t value = fallback;
    get_preferences_int(name, &value);
    return value < 0 ? 0 : value > max ? max : value;
}

// Puts the HUD into its starting state for a flight. Quick start types 1 and 2 open in the plain
// air and ground modes, anything else in navigation.
void initialise_hud_display()
{
    note_call("initialise_hud_display");
    hud_mode = 0;
    if (get_game_flow() == game_flow_quick_start) {
        if (quickstart_game_type == 1)
            hud_mode = 1;
        else if (quickstart_game_type == 2)
            hud_mode = 5;
    }
    last_hud_mode = hud_mode;
    hud_bomb_mode = 0;
    large_hud_font = &rgb_5x9;
    small_hud_font = &rgb_3x5;
    dim_controls = 0;
    ccwr_guns_toggle = 1;
    redraw_cockpit_switch(switch_day_night);
    hud_brt_switch_posn = read_knob("HUD Brightness", 23, brightness_max);
    // Direction 0 applies the stored position without turning the knob. dim_controls is cleared
    // before this because the colour depends on it. The hue is read afterwards, so the colour is
    // worked out again at the hue call.
    adjust_hud_brightness(0);
    hud_hue_switch_posn = read_knob("HUD Hue", 0, hue_max);
    adjust_hud_hue(0);
    flash_timer = hud_flash_25_timer = 0;
    ils_loc_out_of_range = ils_gld_out_of_range = glide_slope_invalid = 0;
    hud_damage_setting = 0;
    hud_damage_timer = 0;
    flash_value = hud_flash_25_value = 1;
    reset_peak_acceleration();
    vv_slide_time = 0;
    data_link_received_time = data_link_breakaway_time = 0;
    symbol_reject_switch = 0;
    vv_reference_status = 3;
    for (int32_t& word : hud_steering_mode)
        word = 0;
    register_key(key_ctrl_h, cycle_hud_symbol_reject_switch);
    register_key(key_shift_h, toggle_altitude_modes);
    register_key(key_page_up, key_select_master_mode);
    register_key(key_page_down, key_select_master_mode);
    register_key(key_end, key_select_master_mode);
    velocity_vector_mode = 1;
    hud_altimeter_mode = 0;
    // 0 matches none of the three master modes, so the first call of set_master_mode takes effect
    // whichever mode it asks for.
    last_master_mode = 0;
}

// Saves the knobs under the names that initialise_hud_display reads back.
void update_hud_prefs()
{
    note_call("update_hud_prefs");
    set_preferences_int("HUD Brightness", hud_brt_switch_posn);
    set_preferences_int("HUD Hue", hud_hue_switch_posn);
}

// ---- Viewport and window ------------------------------------------------------------------------

void calculate_pilots_viewport_and_window()
{
    // Maps the part of the HUD rectangle inside the panned cockpit screen to a viewport, and trims
    // the window by the same share. Symbols therefore keep their size and place when an edge is
    // cut off, instead of being squeezed into what remains.
    const int32_t ox = pilots_panoramic_cockpit_offset_x, oy = pilots_panoramic_cockpit_offset_y;
    const int32_t sw = cockpit_screen_w, sh = cockpit_screen_h;
    const hud_rectangle r = hud_viewport;
    pilots_hud_visible = 0;
    // Also guards the divisions below against a zero width or height. On this return the 2D
    // viewport stays as it was, which does no harm because pilots_hud_visible is 0 and the
    // symbology is skipped.
    if (r.width <= 0 || r.height <= 0 || r.x >= ox + sw || r.x + r.width <= ox || r.y >= oy + sh ||
        r.y + r.height <= oy)
        return;
    pilots_hud_visible = 1;
    // HUD units per pixel.
    const int64_t xs = 2097152 / r.width, ys = 1677720 / r.height;
    int64_t x_min = -hud_window_x_max, x_max = hud_window_x_max;
    int64_t y_min = -hud_window_y_max, y_max = hud_window_y_max;
    int32_t vx, vy, vw, vh;
    // Cut off on the left: the window keeps its right edge and its left edge moves in. With 40 of
    // 160 pixels hidden, vw is 120 and x_min lies 120 x 13107 = 1572840 units below the right
    // edge.
    if (r.x < ox) {
        vx = 0;
        vw = r.x + r.width - ox;
        if (vw > sw)
            vw = sw;
        x_min = hud_window_x_max - vw * xs;
    } else {
        vx = r.x - ox;
        if (r.x + r.width > ox + sw) {
            vw = sw - vx;
            x_max = -hud_window_x_max + vw * xs;
        } else {
            vw = r.width;
        }
    }
    // Screen y runs down and window y runs up, so a cut at the top of the screen lowers y_max, and
    // a cut at the bottom raises y_min.
    if (r.y < oy) {
        vy = 0;
        vh = r.y + r.height - oy;
        if (vh > sh)
            vh = sh;
        y_max = vh * ys - hud_window_y_max;
    } else {
        vy = r.y - oy;
        if (r.y + r.height > oy + sh) {
            vh = sh - vy;
            y_min = hud_window_y_max - vh * ys;
        } else {
            vh = r.height;
        }
    }
    set_2d_viewport_and_window(vx, vy, vw, vh, static_cast<int32_t>(x_min), static_cast<int32_t>(y_min),
                               static_cast<int32_t>(x_max), static_cast<int32_t>(y_max));
}

void set_hud_viewport_and_window()
{
    // View 21 draws the whole HUD into a fixed 155 x 155 area, so there is nothing to clip and it
    // counts as visible.
    if (view_mode == 21) {
        set_2d_viewport_and_window(0, 0, 155, 155, -hud_window_x_max, -hud_window_y_max, hud_window_x_max,
                                   hud_window_y_max);
        pilots_hud_visible = 1;
    } else {
        calculate_pilots_viewport_and_window();
    }
}

// ---- The frame ----------------------------------------------------------------------------------

// The generator's failure windows: the first 2,000 ticks after the electrical failure, and
// beyond 120,000 ticks after the total shutdown began.
static bool generator_failing()
{
    return skarn_fault_bit(fault_electrical) &&
           (ticks_since(electrical_failure_start_time) < 2000 || ticks_since(total_shutdown_start_time) > 120000);
}

static void roll_for_failure()
{
    // Four rolls in ten give flicker, the rest a dark HUD. The HUD fault rolls only while the
    // setting is 0, so its outcome lasts; in the generator's failure windows the roll is repeated
    // on each call.
    if ((skarn_fault_bit(fault_hud) && hud_damage_setting == 0) || generator_failing())
        hud_damage_setting = rand() % 10 <= 3 ? 2 : 1;
    if (hud_damage_setting == 2 && ticks_since(hud_damage_timer) >= 0) {
        // The next flip comes 400 to 1199 ticks later, which makes the flicker irregular.
        hud_damage_timer = game_clock_time + 400 + rand() % 800;
        hud_on = !hud_on;
    }
    // Between the two generator windows the display comes back. The limits complement those in
    // generator_failing: exactly 2000 ticks after the failure already counts as recovered, and
    // exactly 120000 after the shutdown still does.
    if (skarn_fault_bit(fault_electrical) && ticks_since(electrical_failure_start_time) >= 2000 &&
        ticks_since(total_shutdown_start_time) <= 120000) {
        hud_damage_setting = 0;
        hud_on = 1;
    }
}

// The symbology of the mode, after the common symbology.
static void draw_mode_symbology()
{
    const bool target = current_target.type != 0;
    // Modes without a case, such as 5, add nothing to the common symbology.
    switch (hud_mode) {
    case 0:
        draw_bank_angle_scale();
        break;
    case 1:
        draw_hud_weapon_radar_symbology();
        if (target)
            draw_target_designator_box();
        break;
    case 2:
        draw_hud_weapon_radar_symbology();
        display_aa_weapon_details();
        draw_gun_mode_symbology();
        if (gun_mode != 2)
            draw_air_to_air_hud_cues();
        break;
    case 3:
        draw_hud_weapon_radar_symbology();
        display_aa_weapon_details();
        draw_missile_boresight_circle();
        if (target) {
            draw_nird_circle();
            draw_relative_range_bar();
            draw_target_designator_box();
            draw_steering_dot();
            display_target_range();
            display_closure_rate(calculate_closure_rate());
            draw_air_to_air_hud_cues();
        }
        break;
    case 4:
        draw_hud_weapon_radar_symbology();
        display_aa_weapon_details();
        if (target) {
            draw_nird_circle();
            draw_relative_range_bar();
            draw_target_designator_box();
            draw_steering_dot();
            display_time_of_flight();
            display_target_range();
            display_closure_rate(calculate_closure_rate());
            draw_air_to_air_hud_cues();
        } else {
            draw_amraam_fov_circle();
        }
        break;
    case 6:
    case 7:
        display_true_airspeed_value();
        display_ag_weapon_details();
        display_ag_delivery_mode();
        draw_ag_reticle();
        draw_ag_pull_up_cue();
        if (target)
            draw_air_to_air_hud_cues();
        break;
    case 8:
    case 9:
        display_true_airspeed_value();
        display_ag_weapon_details();
        display_ag_delivery_mode();
        draw_ag_reticle();
        draw_ag_pull_up_cue();
        break;
    case 10:
    case 11:
    case 12:
        display_ag_weapon_details();
        // Mode 12 shares the weapon details and the range cue with 10 and 11 but has no reticle.
        if (hud_mode != 12)
            draw_ag_reticle();
        if (target)
            draw_in_range_cue_text();
        break;
    case 13:
    case 14:
    case 15:
    case 16:
    case 17:
        display_ag_weapon_details();
        break;
    case 18:
        display_ag_delivery_mode();
        // Release cues need a target of classification 1. Otherwise the reticle is drawn with a
        // fixed "0 REL" in place of a computed time.
        if (target && current_target.classification == 1) {
            const int32_t error = find_steering_error_to_target();
            draw_azimuth_steering_line(error);
            // +-20 degrees of binary angle.
            if (error >= -238609294 && error <= 238609294) {
                draw_bomb_release_cue();
                display_time_to_release();
            }
        } else {
            draw_ag_reticle();
            set_2d_text_position(681574, -230687);          // (10.4, -3.52)
            print_text_string("0 REL");
        }
        draw_ag_pull_up_cue();
        draw_dud_bomb_cue();
        break;
    case 19:
        display_ag_delivery_mode();
        draw_bomb_ccip_pipper();
        draw_ag_pull_up_cue();
        draw_dud_bomb_cue();
        break;
    case 20:
        display_true_airspeed_value();
        display_ag_delivery_mode();
        draw_ag_reticle();
        draw_ag_pull_up_cue();
        break;
    case 21:
        draw_heading_scale();
        if (hud_bomb_mode == 0)
            draw_bomb_ccip_pipper();
        else if (hud_bomb_mode == 1 && target)
            draw_bomb_steering_line();
        if (target && current_weapon != weapon_first_bomb)
            display_target_range();
        display_aoa_value();
        display_normal_acceleration();
        display_peak_acceleration();
        break;
    case 23:
        draw_eegs_target_designator();
        display_normal_acceleration();
        display_peak_acceleration();
        break;
    case 25:
        // Mode 25 is mode 24 with the heading scale added, hence the fall through.
        draw_heading_scale();
        [[fallthrough]];
    case 24:
        draw_ccil();
        display_normal_acceleration();
        display_peak_acceleration();
        break;
    default:
        break;
    }
}

// The steering cues of the steering words.
static void draw_steering_symbology()
{
    // The words are tested one by one, so several sets of cues can appear together, for instance a
    // target with the ILS.
    if (hud_steering_mode[steer_waypoint]) {
        draw_heading_indicator();
        display_distance_to_waypoint();
    }
    if (hud_steering_mode[steer_target]) {
        draw_heading_indicator();
        if (current_target.classification == 2) {
            draw_target_designator_box();
        } else {
            draw_target_designator_diamond();
            display_distance_to_target();
        }
    }
    if (hud_steering_mode[steer_waypoint_course]) {
        draw_course_steering_heading_indicator();
        display_distance_to_waypoint();
    }
    const bool beacon = current_selected_tacan_beacon() != -1;
    // Without a TACAN course, a tuned beacon (-1 means none) gets plain heading cues, provided the
    // steering source is 0. With source 2 and a target held, the course word is 0 and the source
    // is not, so no TACAN cues appear.
    if (!hud_steering_mode[steer_tacan_course]) {
        if (beacon && mpcd_settings.steering_source == 0) {
            draw_heading_indicator();
            display_distance_to_tacan();
        }
    } else if (beacon) {
        draw_course_steering_heading_indicator();
        display_distance_to_tacan();
    }
    if (hud_steering_mode[steer_ils]) {
        draw_angle_of_attack_error_bracket();
        draw_aoa_indexer_lights();
        draw_ils_localizer_deviation_bar();
        draw_ils_glideslope_deviation_bar();
    }
    if (hud_steering_mode[steer_data_link_vector]) {
        display_dl_steering_data_cues();
        display_dl_steering_vec_mode_cues();
    }
    if (hud_steering_mode[steer_data_link_carrier]) {
        display_dl_steering_data_cues();
        display_dl_steering_acl_mode_cues();
    }
}

static void draw_symbology()
{
    // The laser point is marked only while one of the two MFDs is in mode 11 and laser reception
    // is good.
    if ((pilot_lhs_mfd_mode == 11 || pilot_rhs_mfd_mode == 11) && are_we_receiving_laser_ok())
        draw_flir_point_on_ground_as_circle_on_hud();
    draw_heading_scale();
    display_vertical_velocity_value();
    display_waypoint_altitude();
    display_waypoint_speed();
    display_airspeed_value();
    display_altitude_information();
    display_nws_mode();
    display_atc_mode();
    display_ap_mode();
    draw_flight_path_marker();
    draw_pitch_ladder();
    display_aoa_value();
    display_sp_harm_threat_warning();
    if (symbol_reject_switch < 2 && !skarn_fault_bit(fault_rwr))
        display_hud_rwr_threats();
    // ILS steering takes Mach number, g and peak g off the display.
    if (!hud_steering_mode[steer_ils]) {
        display_mach_number();
        display_normal_acceleration();
        display_peak_acceleration();
    }
    // The knob as a fraction of its travel: position 23 gives about 0.48, or about 0.14 with the
    // controls dimmed. It is added only on frames in which the symbology is drawn.
    float brightness = static_cast<float>(hud_brt_switch_posn) / brightness_max;
    if (dim_controls)
        brightness *= 0.3f;
    add_to_night_vision_fx_brightness(brightness);
    if (get_gear_state() == 3 || real_vv_limited)
        display_waterline_symbol();
    draw_mode_symbology();
    draw_steering_symbology();
}

// The updates come before the visibility test, so modes, flashes and failures keep running while
// the HUD is out of sight. The viewport must be set before the test too, because that call decides
// pilots_hud_visible.
void draw_hud_display()
{
    // Cleared ahead of the drawing so that a cue from an earlier frame does not carry over.
    weapon_shoot_cue_visible = 0;
    roll_for_failure();
    update_hud_mode();
    update_hud_steering_mode();
    calculate_aircraft_marker_position();
    update_flash_value();
    set_hud_viewport_and_window();
    set_2d_rotation(0);
    set_text_font(small_hud_font);
    const uint32_t colour = hud_colour;
    if (view_mode == 21) {
        clear_screen(0);
        int32_t r = 0, g = 0, b = 0;
        Get16BitColour(colour, &r, &g, &b);
        // Packs the colour as five bits each of red, green and blue with the top bit set; pure
        // green at 255 becomes 0x83E0. It must precede set_text_colour so that text and lines use
        // the same format.
        hud_colour = static_cast<uint32_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3) | 0x8000);
    }
    set_text_colour(static_cast<int32_t>(hud_colour));
    if (pilots_hud_visible && hud_damage_setting != 1 && hud_on)
        draw_symbology();
    // Puts the knob colour back. Otherwise the next frame in view 21 would convert a colour
    // already converted, and other views would draw with the texture format.
    hud_colour = colour;
}

} // namespace skarn
