// platform/lanes3d_sse2_untextured.cpp
// The span routines four pixels at a time in SSE2, which every x86-64 processor has, untextured.
#include "platform/lanes3d.h"

namespace platform {

const span_part four_pixel_untextured_blend_off_spans =
    make_span_part<lane_spans<sse2_lanes>::kind, false, blend_off, false>(lane_part_kinds);
const span_part four_pixel_untextured_blend_alpha_spans =
    make_span_part<lane_spans<sse2_lanes>::kind, false, blend_alpha, false>(lane_part_kinds);
const span_part four_pixel_untextured_blend_any_spans =
    make_span_part<lane_spans<sse2_lanes>::kind, false, blend_any, false>(lane_part_kinds);

} // namespace platform
