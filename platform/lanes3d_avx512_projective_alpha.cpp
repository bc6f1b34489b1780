// platform/lanes3d_avx512_projective_alpha.cpp
// The span routines eight pixels at a time with AVX-512, textured with the divide by rhw per pixel,
// blended by source alpha. Built for AVX-512, as every lanes3d_avx512_ unit is, and called only on
// a processor that has it.
#include "platform/lanes3d_avx512.h"

#ifndef __AVX512BW__
#error "the lanes3d_avx512_ units are to be built with -mavx512f -mavx512bw -mavx512dq -mavx512vl"
#endif

namespace platform {

const span_part masked_eight_pixel_projective_blend_alpha_spans =
    make_span_part<lane_spans<avx512_lanes>::kind, true, blend_alpha, true>(lane_part_kinds);

} // namespace platform
