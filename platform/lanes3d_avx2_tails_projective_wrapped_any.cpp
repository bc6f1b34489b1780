// platform/lanes3d_avx2_tails_projective_wrapped_any.cpp
// The span routines eight pixels at a time in AVX2, the short spans and the last pixels of the others four
// at a time (see eight_and_four_pixel_ in span3d.h), textured with the divide by rhw per pixel, blended by
// any other factors, for the states of wrapped_bilinear (a texture wrapped by a mask, narrow and bilinear).
// Built for AVX2, as every lanes3d_avx2_ unit is, and called only on a processor that has AVX2.
#include "platform/lanes3d.h"

#ifndef __AVX2__
#error "the lanes3d_avx2_ units are to be built with -mavx2"
#endif

namespace platform {

const span_part eight_and_four_pixel_projective_wrapped_blend_any_spans =
    make_span_part<lane_spans<avx2_lanes, true, avx2_four_lanes>::kind, true, blend_any, true>(lane_part_kinds);

} // namespace platform
