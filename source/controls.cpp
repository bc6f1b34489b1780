// source/controls.cpp
#include "source/controls.h"

#include "source/calllog.h"

namespace skarn {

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

int32_t model_power_input, model_heading_input, model_pitch_input, model_roll_input;

void initialise_controls() { note_call("initialise_controls"); }
void update_controls() { note_call("update_controls"); }

} // namespace skarn
