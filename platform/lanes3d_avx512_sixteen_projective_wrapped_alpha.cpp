// platform/lanes3d_avx512_sixteen_projective_wrapped_alpha.cpp
// The span routines sixteen pixels to a 512-bit register, the spans of a run's rows packed
// into them one after another, textured with the divide by rhw per pixel, blended by source
// alpha, for the states of wrapped_bilinear (a texture wrapped by a mask, narrow and bilinear).
// Built for AVX-512, as every lanes3d_avx512_ unit is, and called only on a processor that has it.
#include "platform/lanes3d_avx512.h"

#ifndef __AVX512BW__
#error "the lanes3d_avx512_ units are to be built with -mavx512f -mavx512bw -mavx512dq -mavx512vl"
#endif

namespace platform {

const span_part sixteen_pixel_projective_wrapped_blend_alpha_spans =
    make_span_part<packed_spans<true>::kind, true, blend_alpha, true>(lane_part_kinds);

} // namespace platform
