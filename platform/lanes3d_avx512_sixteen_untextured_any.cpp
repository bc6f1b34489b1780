// platform/lanes3d_avx512_sixteen_untextured_any.cpp
// The span routines sixteen pixels to a 512-bit register, a group to a span (untextured, a group
// costs too little for packing spans into full groups to pay: see draw_packed), blended by any
// other factors (one unit each, so that none takes long to build with the sanitizers). Built for
// AVX-512, as every lanes3d_avx512_ unit is, and called only on a processor that has it.
#include "platform/lanes3d_avx512.h"

#ifndef __AVX512BW__
#error "the lanes3d_avx512_ units are to be built with -mavx512f -mavx512bw -mavx512dq -mavx512vl"
#endif

namespace platform {

const span_part sixteen_pixel_untextured_blend_any_spans =
    make_span_part<lane_spans<avx512_sixteen_lanes>::kind, false, blend_any, false>(lane_part_kinds);

} // namespace platform
