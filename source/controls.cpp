// source/controls.cpp
#include "source/controls.h"

#include <cmath>

#include "library/debug/debug.h"
#include "library/system/dinput.h"
#include "library/system/event.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/faults.h"
#include "source/avionics/viewmode.h"
#include "source/menus/prefscrn.h"
#include "source/calllog.h"

namespace skarn {

// Turns key counts and joystick axes into stick, throttle and rudder values and sends them to the
// aircraft, the camera or both. Each update_controls call drains the key counts, moves the key
// axes, lets control_input_type choose between keys and joystick, and has route_stick fill the
// model and external inputs from the result. Joystick buttons take another path: they become
// posted key events. All state is in these globals, and the key axes carry over from one update to
// the next, so initialise_controls or clear_control_inputs is what brings them back to rest at
// once.
int32_t game_video_mode = 1;
int32_t model_id = 1;
int32_t forces_type = 10;
int32_t throttle_reversed;
int32_t throttle_control;
int32_t rudder_control;
int32_t dual_throttle_control;
int32_t control_deadband_size;
int32_t control_input_type = 1;
int32_t auto_flap_adjust;
int32_t auto_engage_autothrottle;
int32_t assisted_landings;

int32_t key_throttle, key_heading, key_pitch, key_roll;
int32_t user_magnification;
int32_t pitch_input, roll_input;
int32_t model_power_input, model_heading_input, model_pitch_input, model_roll_input;
int32_t external_throttle_input, external_heading_input, external_pitch_input, external_roll_input;
int32_t control_has_abs_throttle;
int32_t joystick_alt_key;
int32_t damp_time;

int32_t programmed_joystick_buttons[joystick_buttons] = {
    -1, -1, 6, 0x3E, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};
int32_t programmed_joystick_button_last_pressed[joystick_buttons];

enum : int32_t {
    scan_minus = 0x0C, scan_equals = 0x0D, scan_ctrl = 0x1D, scan_z = 0x2C, scan_x = 0x2D,
    scan_comma = 0x33, scan_full_stop = 0x34, scan_alt = 0x38, scan_space = 0x39,
    scan_f1 = 0x3B, scan_f4 = 0x3E, scan_up = 0x48, scan_left = 0x4B, scan_right = 0x4D,
    scan_down = 0x50,
};
constexpr int32_t weapon_change_key = 0x1001C;
constexpr int32_t electrical_failure_dead_ticks = 2000;
constexpr int32_t total_shutdown_ticks = 120000;
constexpr double full_scale = 2147483647.0;

void initialise_controls()
{
    note_call("initialise_controls");
    damp_time = 0;
    key_throttle = key_heading = key_pitch = key_roll = 0;
    setup_morv_controls();
    joystick_alt_key = 0;
    add_monitor("key pitch", 0, 0);
    add_monitor("key roll", 0, 0);
    add_monitor("key heading", 0, 0);
    add_monitor("key throttle", 0, 0);
}

// Reading and clearing go together so that a count moves an axis once; left in place, it would be
// added again on the next update.
static int32_t take_key_count(int32_t scan)
{
    int32_t n = get_key_count(scan);
    clear_key_count(scan);
    return n;
}

// Converting a double outside the int32 range is undefined, so both ends are caught before the
// cast. The range is symmetric, which lets a result be negated without overflow.
static int32_t saturate(double v)
{
    if (v >= full_scale)
        return 0x7FFFFFFF;
    if (v <= -full_scale)
        return -0x7FFFFFFF;
    return static_cast<int32_t>(v);
}

// One self-centring key axis: the positive key is tested first, and a key pressed against the
// axis's sign restarts it from 0.
static int32_t key_axis(int32_t value, int32_t plus_key, int32_t plus_count, int32_t minus_key, int32_t minus_count,
                        double step)
{
    // The count is tested beside the held state, so a key tapped and released between two updates
    // still moves its axis.
    if (check_key(plus_key) || plus_count) {
        double v = value < 0 ? 0.0 : value;
        // From 0, 10 counts at the stick step give 335544320, about 16 percent of full scale, and
        // 64 counts reach the end. A held key with no new count keeps the value it has.
        return saturate(std::trunc(v + plus_count * step));
    }
    if (check_key(minus_key) || minus_count) {
        double v = value > 0 ? 0.0 : value;
        return saturate(std::trunc(v - minus_count * step));
    }
    return 0;
}

static int32_t electrics_dead()
{
    // With the fault bit set, a failure at clock 5000 keeps the controls dead up to 7000. From
    // 7001 they work for as long as fewer than 120000 ticks have passed since
    // total_shutdown_start_time.
    if (!skarn_fault_bit(fault_electrical))
        return 0;
    // Power comes back after the first 10 s until the total shutdown.
    int32_t restored = game_clock_time - electrical_failure_start_time > electrical_failure_dead_ticks &&
                       game_clock_time - total_shutdown_start_time < total_shutdown_ticks;
    return !restored;
}

static int32_t function_key_held()
{
    for (int32_t k = scan_f1; k <= scan_f4; k++)
        if (check_key(k))
            return 1;
    return 0;
}

static void route_stick(int32_t throttle, int32_t rudder)
{
    int32_t ctrl = check_key(scan_ctrl), alt = check_key(scan_alt);
    // Ctrl, or Alt in view mode 0, takes the stick away from the aircraft. An absolute throttle
    // keeps its last power value, while a relative one drops to 0.
    if (ctrl || (alt && view_mode == 0)) {
        model_pitch_input = model_roll_input = 0;
        if (!control_has_abs_throttle)
            model_power_input = 0;
        return;
    }
    model_power_input = throttle;
    model_heading_input = rudder;
    model_pitch_input = pitch_input;
    model_roll_input = roll_input;
    external_throttle_input = external_heading_input = external_pitch_input = external_roll_input = 0;
    // Here the camera borrows only throttle and rudder; the aircraft keeps the four values
    // assigned above, so it can still be flown while F1 to F4 is held.
    if (function_key_held() && (view_moves == 1 || view_moves == 2) && view_mode != 0 && !alt) {
        external_throttle_input = throttle;
        external_heading_input = rudder;
        return;
    }
    // The camera takes the whole stick. The aircraft loses pitch, roll and any relative throttle,
    // but its rudder value stays as assigned above.
    if ((view_moves == 2 || (view_moves == 1 && (alt || joystick_alt_key))) && view_mode != 0) {
        external_roll_input = roll_input;
        external_pitch_input = pitch_input;
        external_throttle_input = throttle;
        external_heading_input = rudder;
        model_pitch_input = model_roll_input = 0;
        if (!control_has_abs_throttle)
            model_power_input = 0;
    }
}

void update_controls()
{
    // 1. Dead controls.
    if (electrics_dead()) {
        // In this branch the key counts are not drained and the joystick buttons are not scanned;
        // only the flight model's inputs are zeroed.
        model_power_input = model_heading_input = model_pitch_input = model_roll_input = 0;
    } else {
        // 2. Every count is taken before any axis moves.
        int32_t equals = take_key_count(scan_equals), minus = take_key_count(scan_minus);
        int32_t z = take_key_count(scan_z), x = take_key_count(scan_x);
        int32_t up = take_key_count(scan_up), down = take_key_count(scan_down);
        int32_t left = take_key_count(scan_left), right = take_key_count(scan_right);
        int32_t comma = take_key_count(scan_comma), full_stop = take_key_count(scan_full_stop);

        // 3. Key axes.
        constexpr double stick_step = 33554432.0;       // 2^25: full scale after 0.64 s
        constexpr double rudder_step = 4194304.0;       // 2^22: after 5.12 s
        key_pitch = key_axis(key_pitch, scan_down, down, scan_up, up, stick_step);
        key_roll = key_axis(key_roll, scan_right, right, scan_left, left, stick_step);
        user_magnification = key_axis(user_magnification, scan_comma, comma, scan_full_stop, full_stop, stick_step);
        key_heading = key_axis(key_heading, scan_z, z, scan_x, x, rudder_step);
        // While Ctrl is held the throttle axis freezes instead of centring. Its counts were
        // already taken above, so they do not pile up and jump in on release. At 0.4 of the stick
        // step, full scale takes about 160 counts instead of 64.
        if (!check_key(scan_ctrl))
            key_throttle = key_axis(key_throttle, scan_equals, equals, scan_minus, minus, stick_step * 0.4);

        // 4. Stick by the input type.
        int32_t throttle = key_throttle, rudder = key_heading;
        if (control_input_type == 1) {
            pitch_input = key_pitch;
            roll_input = key_roll;
        } else {
            // A key axis away from 0 overrides the joystick on that axis alone, so pitch can come
            // from the keys while roll comes from the stick.
            pitch_input = key_pitch ? key_pitch : saturate(std::trunc(get_y_axis() * full_scale));
            roll_input = key_roll ? key_roll : saturate(std::trunc(get_x_axis() * full_scale));
            // The factors 2 and 0.5 cancel, leaving the axis minus 1 times full scale: 1 gives 0,
            // 0.5 gives minus half scale, and 0 or less ends at minus full scale.
            if (joystick_has_3rd_axis() && throttle_control)
                throttle = saturate(std::trunc((get_3rd_axis() - 1.0) * 2.0 * full_scale * 0.5));
            // The fourth axis is negated and reaches only half of full scale, whereas a held
            // rudder key can build up to all of it.
            if (!key_heading)
                rudder = joystick_has_4th_axis() && rudder_control ? saturate(std::trunc(-get_4th_axis() * 1073741823.0)) : 0;
            // The buttons are scanned even while a rudder key is held, so no press is lost.
            process_joystick_buttons();
        }

        // 5. Aircraft or camera.
        route_stick(throttle, rudder);
    }

    // 6. A blacked-out pilot flies nothing.
    if (have_i_lost_control_due_to_gforce())
        model_pitch_input = model_roll_input = model_heading_input = 0;
}

void process_joystick_buttons()
{
    joystick_alt_key = 0;
    if (button_down(0))
        mimic_keypress(scan_space);
    // The order of the test matters: time_to_change_weapon starts a new waiting time when it
    // succeeds, so it may be asked only while the button is down.
    if (button_down(1) && time_to_change_weapon())
        mimic_keypress(weapon_change_key);
    int32_t count = num_joystick_buttons();
    // The clamp keeps a device with more buttons than the two tables have rows from indexing past
    // their ends.
    if (count > joystick_buttons)
        count = joystick_buttons;
    for (int32_t b = 2; b < count; b++) {
        int32_t down = button_down(b) ? 1 : 0;
        // A release is seen as up now but down at the last scan, so holding a button posts nothing
        // and letting go posts once. With the default table, button 2 posts 6 and button 3 posts
        // 0x3E.
        if (!down && programmed_joystick_button_last_pressed[b] && programmed_joystick_buttons[b] != -1)
            mimic_keypress(programmed_joystick_buttons[b]);
        programmed_joystick_button_last_pressed[b] = down;
    }
}

void mimic_keypress(int32_t code)
{
    event_record e{};
    e.type = 1;
    e.z = code;
    e.time = game_clock_time;
    post_event(&e);
}

int32_t time_to_change_weapon()
{
    // A change at clock 1000 sets damp_time to 1060; calls up to and including 1060 are refused,
    // and 1061 is the first to pass.
    if (game_clock_time <= damp_time)
        return 0;
    damp_time = game_clock_time + 60;
    return 1;
}

// Cockpit scrolling has no source of its own: the arrows' counts go to pitch and roll, and the
// cockpit pans from the held keys itself.
void get_user_scroll_values(int32_t* out_left, int32_t* out_right, int32_t* out_up, int32_t* out_down)
{
    *out_left = *out_right = *out_up = *out_down = 0;
}

void get_cockpit_scroll_values(int32_t* out_left, int32_t* out_right, int32_t* out_up, int32_t* out_down)
{
    get_user_scroll_values(out_left, out_right, out_up, out_down);
}

void get_control_values(int32_t* out_pitch, int32_t* out_roll)
{
    *out_pitch = pitch_input;
    *out_roll = roll_input;
}

void get_radar_key_values(int32_t* out_pitch, int32_t* out_roll)
{
    *out_pitch = *out_roll = 0;
}

void clear_control_inputs()
{
    // The external inputs, pitch_input and roll_input keep their values here, as do key counts not
    // yet taken.
    key_throttle = key_heading = key_pitch = key_roll = 0;
    model_power_input = model_heading_input = model_pitch_input = model_roll_input = 0;
}

} // namespace skarn
