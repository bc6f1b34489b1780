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
    // avx2_lanes' texel loads, with their helpers forced inline: a helper left out of line in
    // an unoptimised build would be a copy built for AVX-512 under the name the AVX2 units' copy
    // has, and the linker may keep either for both.
    lane_op I texels(const uint32_t* base, const I& index)
    {
        alignas(32) int32_t i[8];
        store_indices(i, index);
        auto at = [&](int k) __attribute__((always_inline)) { return _mm256_set1_epi32(static_cast<int>(base[i[k]])); };
        I low = _mm256_blend_epi32(_mm256_blend_epi32(at(0), at(1), 0x02), _mm256_blend_epi32(at(2), at(3), 0x08), 0x0C);
        I high = _mm256_blend_epi32(_mm256_blend_epi32(at(4), at(5), 0x20), _mm256_blend_epi32(at(6), at(7), 0x80), 0xC0);
        return _mm256_blend_epi32(low, high, 0xF0);
    }
    lane_op void pairs(const uint32_t* base, const I& index, I& first, I& second)
    {
        alignas(32) int32_t i[8];
        store_indices(i, index);
        auto at = [&](int k) __attribute__((always_inline)) {
            return _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + i[k])));
        };
        F a = _mm256_castsi256_ps(_mm256_blend_epi32(_mm256_blend_epi32(at(0), at(1), 0x0C),
                                                     _mm256_blend_epi32(at(4), at(5), 0xC0), 0xF0));
        F b = _mm256_castsi256_ps(_mm256_blend_epi32(_mm256_blend_epi32(at(2), at(3), 0x0C),
                                                     _mm256_blend_epi32(at(6), at(7), 0xC0), 0xF0));
        first = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        second = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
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
