// platform/lanes3d_sse2_perspective.cpp
// The span routines four pixels at a time in SSE2, which every x86-64 processor has,
// textured with perspective.
#include "platform/lanes3d.h"

namespace platform {

const span_part four_pixel_perspective_spans = make_span_part<lane_spans<sse2_lanes>::kind, true, true>(lane_part_kinds);

} // namespace platform
