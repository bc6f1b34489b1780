// platform/soft3d/lanes3d_sse2.h
#pragma once
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "platform/soft3d/span3d.h"

// Four pixels to an SSE2 register, which every x86-64 processor has: the lane type the pipeline
// of lanes3d.h is written over, and the model of the others (lanes3d_avx2.h, lanes3d_avx512.h),
// which give every operation the same bits at their widths. Everything here is inline and
// internal to the unit that includes it.

namespace platform {

#define lane_op __attribute__((always_inline)) static inline

struct sse2_lanes {
    static constexpr int count = 4;
    static constexpr bool masked = false;       // no masked loads and stores: short spans are copied
    using F = __m128;
    using I = __m128i;
    lane_op F fset(float v) { return _mm_set1_ps(v); }
    lane_op F ramp() { return _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f); }
    lane_op F fload(const float* p) { return _mm_loadu_ps(p); }
    lane_op void fstore(float* p, const F& v) { _mm_storeu_ps(p, v); }
    lane_op F fadd(const F& a, const F& b) { return _mm_add_ps(a, b); }
    lane_op F fsub(const F& a, const F& b) { return _mm_sub_ps(a, b); }
    lane_op F fmul(const F& a, const F& b) { return _mm_mul_ps(a, b); }
    lane_op F fdiv(const F& a, const F& b) { return _mm_div_ps(a, b); }
    lane_op F fmin(const F& a, const F& b) { return _mm_min_ps(a, b); }
    lane_op F fmax(const F& a, const F& b) { return _mm_max_ps(a, b); }
    lane_op F fand(const F& a, const F& b) { return _mm_and_ps(a, b); }
    lane_op F fandnot(const F& a, const F& b) { return _mm_andnot_ps(a, b); }
    lane_op F lt(const F& a, const F& b) { return _mm_cmplt_ps(a, b); }
    lane_op F le(const F& a, const F& b) { return _mm_cmple_ps(a, b); }
    lane_op F eq(const F& a, const F& b) { return _mm_cmpeq_ps(a, b); }
    lane_op F ne(const F& a, const F& b) { return _mm_cmpneq_ps(a, b); }
    lane_op F gt(const F& a, const F& b) { return _mm_cmpgt_ps(a, b); }
    lane_op F ge(const F& a, const F& b) { return _mm_cmpge_ps(a, b); }
    lane_op int any(const F& m) { return _mm_movemask_ps(m); }
    // The floor of values inside +-2^30, as floor_fixed makes it.
    lane_op I floor(const F& a)
    {
        I i = _mm_cvttps_epi32(a);
        return _mm_add_epi32(i, _mm_castps_si128(_mm_cmplt_ps(a, _mm_cvtepi32_ps(i))));
    }
    lane_op I select(const I& m, const I& a, const I& b) { return _mm_or_si128(_mm_and_si128(m, a), _mm_andnot_si128(m, b)); }
    lane_op F select(const F& m, const F& a, const F& b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
    lane_op I bits(const F& a) { return _mm_castps_si128(a); }
    lane_op F mask(const I& a) { return _mm_castsi128_ps(a); }

    lane_op I set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    lane_op I set16(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
    lane_op I zero() { return _mm_setzero_si128(); }
    lane_op I index_ramp() { return _mm_setr_epi32(0, 1, 2, 3); }
    lane_op I load(const int32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
    // A row of lane_constants or of pixel_setup::lanes: one value repeated (paired_lanes reads
    // it once for both its registers).
    lane_op I load_row(const int32_t* p) { return load(p); }
    lane_op void store(int32_t* p, const I& v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
    lane_op I and_(const I& a, const I& b) { return _mm_and_si128(a, b); }
    lane_op I andnot(const I& a, const I& b) { return _mm_andnot_si128(a, b); }
    lane_op I or_(const I& a, const I& b) { return _mm_or_si128(a, b); }
    lane_op I add32(const I& a, const I& b) { return _mm_add_epi32(a, b); }
    lane_op I sub32(const I& a, const I& b) { return _mm_sub_epi32(a, b); }
    lane_op I add16(const I& a, const I& b) { return _mm_add_epi16(a, b); }
    lane_op I sub16(const I& a, const I& b) { return _mm_sub_epi16(a, b); }
    lane_op I mullo16(const I& a, const I& b) { return _mm_mullo_epi16(a, b); }
    lane_op I mulhi16(const I& a, const I& b) { return _mm_mulhi_epu16(a, b); }
    lane_op I madd16(const I& a, const I& b) { return _mm_madd_epi16(a, b); }
    lane_op I min16(const I& a, const I& b) { return _mm_min_epi16(a, b); }
    lane_op I gt16(const I& a, const I& b) { return _mm_cmpgt_epi16(a, b); }
    lane_op I eq16(const I& a, const I& b) { return _mm_cmpeq_epi16(a, b); }
    lane_op I gt32(const I& a, const I& b) { return _mm_cmpgt_epi32(a, b); }
    // The low 32 bits of the products, from the 64-bit products of the even and the odd lanes.
    lane_op I mullo32(const I& a, const I& b)
    {
        __m128i even = _mm_mul_epu32(a, b), odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
        return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                                  _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
    }
    template <int K> lane_op I broadcast(const __m128i& v) { return _mm_shuffle_epi32(v, K * 0x55); }
    template <int N> lane_op I srli16(const I& a) { return _mm_srli_epi16(a, N); }
    template <int N> lane_op I slli16(const I& a) { return _mm_slli_epi16(a, N); }
    template <int N> lane_op I srli32(const I& a) { return _mm_srli_epi32(a, N); }
    template <int N> lane_op I slli32(const I& a) { return _mm_slli_epi32(a, N); }
    template <int N> lane_op I srai32(const I& a) { return _mm_srai_epi32(a, N); }
    lane_op I unpacklo16(const I& a, const I& b) { return _mm_unpacklo_epi16(a, b); }
    lane_op I unpackhi16(const I& a, const I& b) { return _mm_unpackhi_epi16(a, b); }
    lane_op I packs32(const I& a, const I& b) { return _mm_packs_epi32(a, b); }
    // The high half of each lane copied over the low one.
    lane_op I high_halves(const I& a)
    {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
    }
    // The low half of each lane of a with the high half of b's.
    lane_op I join_halves(const I& a, const I& b)
    {
        const I high = _mm_set1_epi32(static_cast<int>(0xFFFF0000u));
        return _mm_or_si128(_mm_andnot_si128(high, a), _mm_and_si128(high, b));
    }
    // The lanes stored for scalar loads of each: kept in memory, which the compiler is told may
    // change them, since it would otherwise move each lane to a general register on its own
    // (two instructions a lane, on the shuffle port), where a load from the store is one.
    lane_op void store_indices(int32_t (&i)[count], const I& v)
    {
        store(i, v);
        asm("" : "+m"(i));
    }
    // The texels at the lanes' indices, each one 32-bit load, and the pairs of neighbouring
    // texels from there, each one 64-bit load: the first texels of the pairs and the second.
    lane_op I texels(const uint32_t* base, const I& index)
    {
        alignas(16) int32_t i[4];
        store_indices(i, index);
        auto at = [&](int k) { return _mm_cvtsi32_si128(static_cast<int>(base[i[k]])); };
        return _mm_unpacklo_epi64(_mm_unpacklo_epi32(at(0), at(1)), _mm_unpacklo_epi32(at(2), at(3)));
    }
    lane_op void pairs(const uint32_t* base, const I& index, I& first, I& second)
    {
        alignas(16) int32_t i[4];
        store_indices(i, index);
        auto at = [&](int k) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + i[k])); };
        __m128 a = _mm_castsi128_ps(_mm_unpacklo_epi64(at(0), at(1)));
        __m128 b = _mm_castsi128_ps(_mm_unpacklo_epi64(at(2), at(3)));
        first = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        second = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    lane_op I load_pixels(const uint16_t* p)
    {
        return _mm_unpacklo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), _mm_setzero_si128());
    }
    // The lanes hold 0..65535, which the signed pack would hold at 32767: they are biased first.
    lane_op void store_pixels(uint16_t* p, const I& v)
    {
        __m128i packed = _mm_packs_epi32(_mm_sub_epi32(v, _mm_set1_epi32(32768)), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_xor_si128(packed, _mm_set1_epi16(-32768)));
    }
};

#undef lane_op

} // namespace platform
