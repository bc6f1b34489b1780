// platform/lanes3d_avx512.h
#pragma once
#include <cstdint>
#include <immintrin.h>

#include "platform/lanes3d.h"

// The lanes sixteen pixels to a 512-bit register, for the lanes3d_avx512_ units, the ones built
// for AVX-512 (F, BW, DQ and VL), which a processor without all four never calls into. The same
// operations as the other lane types, each giving the same bits, so that the lane pipeline makes
// every pixel exactly as shade makes it.

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__) && defined(__AVX512VL__)

namespace platform {

#define lane_op __attribute__((always_inline)) static inline

// Compares here give mask registers; the pipeline's masks are whole lanes of a register, as an
// SSE2 compare makes them, so each compare's mask is spread back over its lanes. Selects and
// masked ands then work bit by bit on those lanes.
struct avx512_lanes {
    static constexpr int count = 16;
    static constexpr bool masked = true;
    using F = __m512;
    using I = __m512i;
    lane_op F fset(float v) { return _mm512_set1_ps(v); }
    lane_op F ramp()
    {
        return _mm512_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f,
                              14.0f, 15.0f);
    }
    lane_op F fload(const float* p) { return _mm512_loadu_ps(p); }
    lane_op void fstore(float* p, const F& v) { _mm512_storeu_ps(p, v); }
    lane_op F fadd(const F& a, const F& b) { return _mm512_add_ps(a, b); }
    lane_op F fsub(const F& a, const F& b) { return _mm512_sub_ps(a, b); }
    lane_op F fmul(const F& a, const F& b) { return _mm512_mul_ps(a, b); }
    lane_op F fdiv(const F& a, const F& b) { return _mm512_div_ps(a, b); }
    // As the SSE instructions: the second operand where either is NaN.
    lane_op F fmin(const F& a, const F& b) { return _mm512_min_ps(a, b); }
    lane_op F fmax(const F& a, const F& b) { return _mm512_max_ps(a, b); }
    lane_op F fand(const F& a, const F& b) { return _mm512_and_ps(a, b); }
    lane_op F fandnot(const F& a, const F& b) { return _mm512_andnot_ps(a, b); }
    lane_op F spread(__mmask16 m) { return _mm512_castsi512_ps(_mm512_movm_epi32(m)); }
    // The predicates of the SSE compares: ordered, but not equal true for NaN.
    lane_op F lt(const F& a, const F& b) { return spread(_mm512_cmp_ps_mask(a, b, _CMP_LT_OS)); }
    lane_op F le(const F& a, const F& b) { return spread(_mm512_cmp_ps_mask(a, b, _CMP_LE_OS)); }
    lane_op F eq(const F& a, const F& b) { return spread(_mm512_cmp_ps_mask(a, b, _CMP_EQ_OQ)); }
    lane_op F ne(const F& a, const F& b) { return spread(_mm512_cmp_ps_mask(a, b, _CMP_NEQ_UQ)); }
    lane_op F gt(const F& a, const F& b) { return spread(_mm512_cmp_ps_mask(a, b, _CMP_GT_OS)); }
    lane_op F ge(const F& a, const F& b) { return spread(_mm512_cmp_ps_mask(a, b, _CMP_GE_OS)); }
    lane_op int any(const F& m) { return static_cast<int>(_mm512_movepi32_mask(_mm512_castps_si512(m))); }
    // Converted rounding down: the floor, for every value inside +-2^30 (the clamp before it).
    lane_op I floor(const F& a) { return _mm512_cvt_roundps_epi32(a, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }
    // Bit by bit: m ? a : b, in one three-input logic instruction.
    lane_op I select(const I& m, const I& a, const I& b) { return _mm512_ternarylogic_epi32(m, a, b, 0xCA); }
    lane_op F select(const F& m, const F& a, const F& b)
    {
        return _mm512_castsi512_ps(select(_mm512_castps_si512(m), _mm512_castps_si512(a), _mm512_castps_si512(b)));
    }
    lane_op I bits(const F& a) { return _mm512_castps_si512(a); }
    lane_op F mask(const I& a) { return _mm512_castsi512_ps(a); }

    lane_op I set32(uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
    lane_op I set16(uint16_t v) { return _mm512_set1_epi16(static_cast<short>(v)); }
    lane_op I zero() { return _mm512_setzero_si512(); }
    lane_op I index_ramp() { return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
    lane_op I load(const int32_t* p) { return _mm512_load_si512(p); }
    lane_op void store(int32_t* p, const I& v) { _mm512_store_si512(p, v); }
    lane_op I and_(const I& a, const I& b) { return _mm512_and_si512(a, b); }
    lane_op I andnot(const I& a, const I& b) { return _mm512_andnot_si512(a, b); }
    lane_op I or_(const I& a, const I& b) { return _mm512_or_si512(a, b); }
    lane_op I add32(const I& a, const I& b) { return _mm512_add_epi32(a, b); }
    lane_op I sub32(const I& a, const I& b) { return _mm512_sub_epi32(a, b); }
    lane_op I add16(const I& a, const I& b) { return _mm512_add_epi16(a, b); }
    lane_op I sub16(const I& a, const I& b) { return _mm512_sub_epi16(a, b); }
    lane_op I mullo16(const I& a, const I& b) { return _mm512_mullo_epi16(a, b); }
    lane_op I mulhi16(const I& a, const I& b) { return _mm512_mulhi_epu16(a, b); }
    lane_op I madd16(const I& a, const I& b) { return _mm512_madd_epi16(a, b); }
    lane_op I min16(const I& a, const I& b) { return _mm512_min_epi16(a, b); }
    lane_op I gt16(const I& a, const I& b) { return _mm512_movm_epi16(_mm512_cmpgt_epi16_mask(a, b)); }
    lane_op I eq16(const I& a, const I& b) { return _mm512_movm_epi16(_mm512_cmpeq_epi16_mask(a, b)); }
    lane_op I gt32(const I& a, const I& b) { return _mm512_movm_epi32(_mm512_cmpgt_epi32_mask(a, b)); }
    lane_op I mullo32(const I& a, const I& b) { return _mm512_mullo_epi32(a, b); }
    template <int K> lane_op I broadcast(const __m128i& v) { return _mm512_broadcastd_epi32(_mm_shuffle_epi32(v, K * 0x55)); }
    template <int N> lane_op I srli16(const I& a) { return _mm512_srli_epi16(a, N); }
    template <int N> lane_op I srli32(const I& a) { return _mm512_srli_epi32(a, N); }
    template <int N> lane_op I slli32(const I& a) { return _mm512_slli_epi32(a, N); }
    template <int N> lane_op I srai32(const I& a) { return _mm512_srai_epi32(a, N); }
    // Unpacks and packs work within each 128-bit quarter, which keeps every pixel's lane in place.
    lane_op I unpacklo16(const I& a, const I& b) { return _mm512_unpacklo_epi16(a, b); }
    lane_op I unpackhi16(const I& a, const I& b) { return _mm512_unpackhi_epi16(a, b); }
    lane_op I packs32(const I& a, const I& b) { return _mm512_packs_epi32(a, b); }
    lane_op I high_halves(const I& a)
    {
        const I pick = _mm512_set4_epi32(0x0F0E0F0E, 0x0B0A0B0A, 0x07060706, 0x03020302);
        return _mm512_shuffle_epi8(a, pick);
    }
    lane_op I join_halves(const I& a, const I& b) { return _mm512_mask_blend_epi16(0xAAAAAAAA, a, b); }
    lane_op void store_indices(int32_t (&i)[count], const I& v)
    {
        store(i, v);
        asm("" : "+m"(i));
    }
    // As in avx2_lanes: each load a broadcast, the lanes blended in 256-bit halves (any ALU
    // port), the halves joined once. No gathers, which are slow on many processors.
    lane_op __m256i texels_half(const uint32_t* base, const int32_t* i)
    {
        auto at = [&](int k) { return _mm256_set1_epi32(static_cast<int>(base[i[k]])); };
        __m256i low = _mm256_blend_epi32(_mm256_blend_epi32(at(0), at(1), 0x02), _mm256_blend_epi32(at(2), at(3), 0x08), 0x0C);
        __m256i high = _mm256_blend_epi32(_mm256_blend_epi32(at(4), at(5), 0x20), _mm256_blend_epi32(at(6), at(7), 0x80), 0xC0);
        return _mm256_blend_epi32(low, high, 0xF0);
    }
    lane_op I texels(const uint32_t* base, const I& index)
    {
        alignas(64) int32_t i[count];
        store_indices(i, index);
        return _mm512_inserti64x4(_mm512_castsi256_si512(texels_half(base, i)), texels_half(base, i + 8), 1);
    }
    // The pairs of lanes k, k + 1, k + 4, k + 5, in the order of their 64-bit lanes.
    lane_op __m256i pairs_quad(const uint32_t* base, const int32_t* i, int k)
    {
        auto at = [&](int j) {
            return _mm256_broadcastq_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + i[j])));
        };
        return _mm256_blend_epi32(_mm256_blend_epi32(at(k), at(k + 1), 0x0C), _mm256_blend_epi32(at(k + 4), at(k + 5), 0xC0),
                                  0xF0);
    }
    lane_op void pairs(const uint32_t* base, const I& index, I& first, I& second)
    {
        alignas(64) int32_t i[count];
        store_indices(i, index);
        // The pairs of lanes 4j, 4j + 1 in quarter j of one register and of 4j + 2, 4j + 3 in the
        // other's, so that taking the even and the odd halves of both puts every pixel back in
        // its lane.
        auto join = [](__m256i low, __m256i high) {
            return _mm512_castsi512_ps(_mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1));
        };
        F a = join(pairs_quad(base, i, 0), pairs_quad(base, i, 8));
        F b = join(pairs_quad(base, i, 2), pairs_quad(base, i, 10));
        first = _mm512_castps_si512(_mm512_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        second = _mm512_castps_si512(_mm512_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    lane_op I load_pixels(const uint16_t* p)
    {
        return _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
    }
    // The lanes hold 0..65535: the low halves are the pixels.
    lane_op void store_pixels(uint16_t* p, const I& v)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_cvtepi32_epi16(v));
    }
    // The first n (1 to 15) depths or pixels of a short span. A masked-out element is never
    // read or written, so nothing past the span is touched.
    lane_op __mmask16 first(int32_t n) { return static_cast<__mmask16>((1u << n) - 1); }
    lane_op F fload_first(const float* p, int32_t n) { return _mm512_maskz_loadu_ps(first(n), p); }
    lane_op void fstore_first(float* p, const F& v, int32_t n) { _mm512_mask_storeu_ps(p, first(n), v); }
    lane_op I load_pixels_first(const uint16_t* p, int32_t n)
    {
        return _mm512_cvtepu16_epi32(_mm256_maskz_loadu_epi16(first(n), p));
    }
    lane_op void store_pixels_first(uint16_t* p, const I& v, int32_t n)
    {
        _mm256_mask_storeu_epi16(p, first(n), _mm512_cvtepi32_epi16(v));
    }
};

#undef lane_op

} // namespace platform

#endif
