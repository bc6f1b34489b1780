// library/3dvisual/line3d.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"

namespace skarn {

// ---- 3D lines -------------------------------------------------------------------------------------
// A line is two vertex_records in fixed-point eye coordinates (x right and z up, both already
// multiplied by the field-of-view scaler; y depth ahead). Only x, y, z, outcode, screen_x and
// screen_y are used.

// Clips the line to the view volume and projects its ends: 1 when some of it is visible, both
// ends then holding the visible part with screen_x and screen_y set; 0 when it lies wholly
// outside or the clip gave up. Works in place: z is scaled by the view's aspect (so a second
// call on the same records scales it again), the outcodes are set and the ends are moved.
// After a 0 the records may be half changed: fill them again before another call.
int32_t clip_3d_line(vertex_record* first, vertex_record* second);

} // namespace skarn
