// source/models/model.h
#pragma once
#include <cstdint>
#include "library/3dvisual/3dcore.h"

namespace skarn {

// The player aircraft's flight model.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
extern viewpoint model_vp;              // the aircraft's world position and orientation
extern int32_t auto_pilot_enabled;      // the auto-land flies the aircraft: no model steps
extern int32_t skarn_landed;
extern int32_t landed_for_20sec;        // clock time 20 s after the landing
extern int32_t first_reload_since_landing;

// One step of the model over frame_time; notes frame_time and delta_time.
void update_flight_model();
void initialise_flight_model();
void register_flight_model_keys();
void turn_on_lights();

} // namespace skarn
