// platform/lanes3d_sse2_projective_any.cpp
// The span routines four pixels at a time in SSE2, which every x86-64 processor has, textured with
// the divide by rhw per pixel, blended by any other factors.
#include "platform/lanes3d.h"

namespace platform {

const span_part four_pixel_projective_blend_any_spans =
    make_span_part<lane_spans<sse2_lanes>::kind, true, blend_any, true>(lane_part_kinds);

} // namespace platform
