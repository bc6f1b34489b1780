// platform/lanes3d_avx512.h
#pragma once
#include <cstdint>
#include <immintrin.h>

#include "platform/lanes3d.h"

// The lanes for the lanes3d_avx512_ units, the ones built for AVX-512 (F, BW, DQ and VL), which a
// processor without all four never calls into: eight pixels to a 256-bit register, as avx2_lanes,
// with what AVX-512 adds at that width. Selects are one three-input logic instruction on any
// vector port, the colour halves are joined the same way, off the shuffle port, and short spans
// are read and written through mask registers, the 16-bit pixels one by one. The compiler may
// also keep twice as many values in registers. The operations not written here are avx2_lanes'
// own, so every pixel comes out as shade makes it.
//
// Sixteen pixels to a 512-bit register was measured first and lost on the processors at hand:
// they lower their clock for that work, and take it on two vector ports rather than three.

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__) && defined(__AVX512VL__)

namespace platform {

#define lane_op __attribute__((always_inline)) static inline

struct avx512_lanes : avx2_lanes {
    // Bit by bit, m ? a : b: every mask here is whole lanes of a compare.
    lane_op I select(const I& m, const I& a, const I& b) { return _mm256_ternarylogic_epi32(m, a, b, 0xCA); }
    lane_op F select(const F& m, const F& a, const F& b)
    {
        return _mm256_castsi256_ps(select(_mm256_castps_si256(m), _mm256_castps_si256(a), _mm256_castps_si256(b)));
    }
    // The low half of each lane of a with the high half of b's.
    lane_op I join_halves(const I& a, const I& b)
    {
        return select(_mm256_set1_epi32(static_cast<int>(0xFFFF0000u)), b, a);
    }
    // The first n (1 to 7) depths or pixels of a short span. A masked-out element is never read
    // or written, so nothing past the span is touched.
    lane_op __mmask8 first(int32_t n) { return static_cast<__mmask8>((1u << n) - 1); }
    lane_op F fload_first(const float* p, int32_t n) { return _mm256_maskz_loadu_ps(first(n), p); }
    lane_op void fstore_first(float* p, const F& v, int32_t n) { _mm256_mask_storeu_ps(p, first(n), v); }
    lane_op I load_pixels_first(const uint16_t* p, int32_t n)
    {
        return _mm256_cvtepu16_epi32(_mm_maskz_loadu_epi16(first(n), p));
    }
    lane_op void store_pixels_first(uint16_t* p, const I& v, int32_t n)
    {
        _mm_mask_storeu_epi16(p, first(n), _mm256_cvtepi32_epi16(v));
    }
};

#undef lane_op

} // namespace platform

#endif
