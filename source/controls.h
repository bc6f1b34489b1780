// source/controls.h
#pragma once
#include <cstdint>

namespace skarn {

// The game core's settings that the preferences fill at start-up and the front end writes.
extern int32_t game_video_mode;             // "Visual Resolution"
extern int32_t model_id;                    // the flight model selector
extern int32_t forces_type;                 // the enemy forces level, a row of the forces table
extern int32_t throttle_reversed;           // 0 normal, 1 reversed
extern int32_t throttle_control;            // 0 or 6
extern int32_t rudder_control;              // 0 or 5
extern int32_t dual_throttle_control;
extern int32_t control_deadband_size;
// 1 keyboard and mouse only, otherwise the joystick types 2-4.
extern int32_t control_input_type;
extern int32_t auto_flap_adjust;
extern int32_t auto_engage_autothrottle;
extern int32_t assisted_landings;

constexpr int32_t forces_types = 12;        // rows of the forces table

// ---- Control input -----------------------------------------------------------------------------
// Every value is 2^31 full scale in the positive sense. Keys are self-centring: a held key drives
// its axis towards full scale at a fixed rate per timer tick; both keys released return it to 0.
extern int32_t key_throttle, key_heading, key_pitch, key_roll;
extern int32_t user_magnification;          // the outside views' zoom
extern int32_t pitch_input, roll_input;     // the stick after the keyboard or joystick mapping
// The four values the flight model imports each step.
extern int32_t model_power_input, model_heading_input, model_pitch_input, model_roll_input;
// The camera's inputs in movable views.
extern int32_t external_throttle_input, external_heading_input, external_pitch_input, external_roll_input;
extern int32_t control_has_abs_throttle;    // the throttle is an absolute lever
extern int32_t joystick_alt_key;            // a joystick button acting as Alt; none sets it
extern int32_t damp_time;                   // clock time before which the weapon may not change again

constexpr int32_t joystick_buttons = 32;
// A key code per joystick button posted on its release, -1 none; buttons 0 and 1 are fire and
// weapon change.
extern int32_t programmed_joystick_buttons[joystick_buttons];
extern int32_t programmed_joystick_button_last_pressed[joystick_buttons];

void initialise_controls();
void update_controls();
void process_joystick_buttons();
// Posts a key event, handled by the key layers like a real press.
void mimic_keypress(int32_t code);
// 1, and no further change for 60 ticks, once the previous change's time has passed.
int32_t time_to_change_weapon();
void get_user_scroll_values(int32_t* out_left, int32_t* out_right, int32_t* out_up, int32_t* out_down);
void get_cockpit_scroll_values(int32_t* out_left, int32_t* out_right, int32_t* out_up, int32_t* out_down);
void get_control_values(int32_t* out_pitch, int32_t* out_roll);
void get_radar_key_values(int32_t* out_pitch, int32_t* out_roll);
void clear_control_inputs();

} // namespace skarn
