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

// The four values the flight model imports each step, 2^31 full scale.
extern int32_t model_power_input, model_heading_input, model_pitch_input, model_roll_input;

// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void initialise_controls();
void update_controls();

} // namespace skarn
