// platform/lanes3d_sse2_affine_any.cpp
// The span routines four pixels at a time in SSE2, which every x86-64 processor has, textured
// without perspective, blended by any other factors.
#include "platform/lanes3d.h"

namespace platform {

const span_part four_pixel_affine_blend_any_spans =
    make_span_part<lane_spans<sse2_lanes>::kind, true, blend_any, false>(lane_part_kinds);

} // namespace platform
