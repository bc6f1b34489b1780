// source/avionics/mfd/flir.h
#pragma once

namespace skarn {

struct target_handle;

// ---- The FLIR's laser spot ---------------------------------------------------------------------
// Until the FLIR page exists there is no spot: the laser-guided missiles find no target.

// The fixed-point target at the ground point the FLIR looks at; none.
target_handle* get_flir_laser_target();

} // namespace skarn
