// platform/lanes3d.h
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <immintrin.h>

#include "platform/span3d.h"

// The span routines that shade several pixels at a time: the SIMD lane types and the lane
// pipeline over them, instantiated by the lanes3d_sse2_ units and by the lanes3d_avx2_ units, the
// ones built for AVX2 (a processor without it never calls into them), one unit for each fill and,
// textured, each way of blending. Everything here is inline and internal to the unit that
// includes it.

namespace platform {

// The pipeline of shade on neighbouring pixels of a span, four to an SSE2 register or, where the
// processor has AVX2, eight to an AVX2 one (or sixteen, see lanes3d_avx512.h), each pixel in its
// own 32-bit lane: depth, texture coordinates and masks as floats, colours in two registers of
// 16-bit halves, blue and red in one, green and alpha in the other. Each step is shade's own
// operation on the same values in the same order, so every pixel comes out exactly as shade makes
// it, whichever the width. Colour values stay inside 0..255 at every step (products are taken back
// to 8 bits at once), which is why the pack to 5-6-5 needs no saturation.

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

#ifdef __AVX2__
struct avx2_lanes {
    static constexpr int count = 8;
    static constexpr bool masked = true;
    using F = __m256;
    using I = __m256i;
    lane_op F fset(float v) { return _mm256_set1_ps(v); }
    lane_op F ramp() { return _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f); }
    lane_op F fload(const float* p) { return _mm256_loadu_ps(p); }
    lane_op void fstore(float* p, const F& v) { _mm256_storeu_ps(p, v); }
    lane_op F fadd(const F& a, const F& b) { return _mm256_add_ps(a, b); }
    lane_op F fsub(const F& a, const F& b) { return _mm256_sub_ps(a, b); }
    lane_op F fmul(const F& a, const F& b) { return _mm256_mul_ps(a, b); }
    lane_op F fdiv(const F& a, const F& b) { return _mm256_div_ps(a, b); }
    lane_op F fmin(const F& a, const F& b) { return _mm256_min_ps(a, b); }
    lane_op F fmax(const F& a, const F& b) { return _mm256_max_ps(a, b); }
    lane_op F fand(const F& a, const F& b) { return _mm256_and_ps(a, b); }
    lane_op F fandnot(const F& a, const F& b) { return _mm256_andnot_ps(a, b); }
    // The predicates of the SSE compares: ordered, but not equal true for NaN.
    lane_op F lt(const F& a, const F& b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    lane_op F le(const F& a, const F& b) { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
    lane_op F eq(const F& a, const F& b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    lane_op F ne(const F& a, const F& b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
    lane_op F gt(const F& a, const F& b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
    lane_op F ge(const F& a, const F& b) { return _mm256_cmp_ps(a, b, _CMP_GE_OS); }
    lane_op int any(const F& m) { return _mm256_movemask_ps(m); }
    lane_op I floor(const F& a) { return _mm256_cvttps_epi32(_mm256_floor_ps(a)); }
    lane_op I select(const I& m, const I& a, const I& b) { return _mm256_blendv_epi8(b, a, m); }
    lane_op F select(const F& m, const F& a, const F& b) { return _mm256_blendv_ps(b, a, m); }
    lane_op I bits(const F& a) { return _mm256_castps_si256(a); }
    lane_op F mask(const I& a) { return _mm256_castsi256_ps(a); }

    lane_op I set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    lane_op I set16(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    lane_op I zero() { return _mm256_setzero_si256(); }
    lane_op I index_ramp() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
    lane_op I load(const int32_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
    lane_op I load_row(const int32_t* p) { return load(p); }
    lane_op void store(int32_t* p, const I& v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
    lane_op I and_(const I& a, const I& b) { return _mm256_and_si256(a, b); }
    lane_op I andnot(const I& a, const I& b) { return _mm256_andnot_si256(a, b); }
    lane_op I or_(const I& a, const I& b) { return _mm256_or_si256(a, b); }
    lane_op I add32(const I& a, const I& b) { return _mm256_add_epi32(a, b); }
    lane_op I sub32(const I& a, const I& b) { return _mm256_sub_epi32(a, b); }
    lane_op I add16(const I& a, const I& b) { return _mm256_add_epi16(a, b); }
    lane_op I sub16(const I& a, const I& b) { return _mm256_sub_epi16(a, b); }
    lane_op I mullo16(const I& a, const I& b) { return _mm256_mullo_epi16(a, b); }
    lane_op I mulhi16(const I& a, const I& b) { return _mm256_mulhi_epu16(a, b); }
    lane_op I madd16(const I& a, const I& b) { return _mm256_madd_epi16(a, b); }
    lane_op I min16(const I& a, const I& b) { return _mm256_min_epi16(a, b); }
    lane_op I gt16(const I& a, const I& b) { return _mm256_cmpgt_epi16(a, b); }
    lane_op I eq16(const I& a, const I& b) { return _mm256_cmpeq_epi16(a, b); }
    lane_op I gt32(const I& a, const I& b) { return _mm256_cmpgt_epi32(a, b); }
    lane_op I mullo32(const I& a, const I& b) { return _mm256_mullo_epi32(a, b); }
    // One permute (the lanes past the first four are never picked), its lane number read from
    // lane_constants: made in place it costs three instructions more.
    template <int K> lane_op I broadcast(const __m128i& v)
    {
        static_assert(K >= 0 && K < 4 && lane_2 == lane_1 + 1 && lane_3 == lane_1 + 2);
        if constexpr (K == 0) {
            return _mm256_broadcastd_epi32(v);
        } else {
            const I pick = load(reinterpret_cast<const int32_t*>(lane_constants.row[lane_1 + K - 1]));
            return _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(v), pick);
        }
    }
    template <int N> lane_op I srli16(const I& a) { return _mm256_srli_epi16(a, N); }
    template <int N> lane_op I slli16(const I& a) { return _mm256_slli_epi16(a, N); }
    template <int N> lane_op I srli32(const I& a) { return _mm256_srli_epi32(a, N); }
    template <int N> lane_op I slli32(const I& a) { return _mm256_slli_epi32(a, N); }
    template <int N> lane_op I srai32(const I& a) { return _mm256_srai_epi32(a, N); }
    // Unpacks and packs work within each 128-bit half, which keeps every pixel's lane in place.
    lane_op I unpacklo16(const I& a, const I& b) { return _mm256_unpacklo_epi16(a, b); }
    lane_op I unpackhi16(const I& a, const I& b) { return _mm256_unpackhi_epi16(a, b); }
    lane_op I packs32(const I& a, const I& b) { return _mm256_packs_epi32(a, b); }
    lane_op I high_halves(const I& a)
    {
        const I pick = _mm256_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15,
                                        2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15);
        return _mm256_shuffle_epi8(a, pick);
    }
    lane_op I join_halves(const I& a, const I& b) { return _mm256_blend_epi16(a, b, 0xAA); }
    lane_op void store_indices(int32_t (&i)[count], const I& v)
    {
        store(i, v);
        asm("" : "+m"(i));
    }
    // As in sse2_lanes. Each load is broadcast and the lanes blended together, which keeps the
    // shuffle port free; a gather would be one instruction, but on many processors a slow one.
    // The helpers are forced inline: one left out of line in an unoptimised build of the units
    // built for AVX-512, which use these too, would be a copy under the name the AVX2 units'
    // copy has, and the linker may keep either for both.
    lane_op I texels(const uint32_t* base, const I& index)
    {
        alignas(32) int32_t i[8];
        store_indices(i, index);
        auto at = [&](int k) __attribute__((always_inline)) { return _mm256_set1_epi32(static_cast<int>(base[i[k]])); };
        I low = _mm256_blend_epi32(_mm256_blend_epi32(at(0), at(1), 0x02), _mm256_blend_epi32(at(2), at(3), 0x08), 0x0C);
        I high = _mm256_blend_epi32(_mm256_blend_epi32(at(4), at(5), 0x20), _mm256_blend_epi32(at(6), at(7), 0x80), 0xC0);
        return _mm256_blend_epi32(low, high, 0xF0);
    }
    // The pairs are loaded two to a 128-bit half, the second into the high half of the first's
    // register: where each 256-bit broadcast and blend is two operations, the 64-bit loads and
    // the insert of one half into the other take half as many.
    lane_op void pairs(const uint32_t* base, const I& index, I& first, I& second)
    {
        alignas(32) int32_t i[8];
        store_indices(i, index);
        auto two = [&](int j, int k) __attribute__((always_inline)) {
            const __m128d low = _mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + i[j])));
            return _mm_castpd_ps(_mm_loadh_pd(low, reinterpret_cast<const double*>(base + i[k])));
        };
        // The pairs of lanes 0, 1, 4, 5 in one register and of 2, 3, 6, 7 in the other, so that
        // taking the even and the odd halves of both puts every pixel back in its lane.
        F a = _mm256_insertf128_ps(_mm256_castps128_ps256(two(0, 1)), two(4, 5), 1);
        F b = _mm256_insertf128_ps(_mm256_castps128_ps256(two(2, 3)), two(6, 7), 1);
        first = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
        second = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    lane_op I load_pixels(const uint16_t* p)
    {
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    // The two halves packed as 128-bit values: a 256-bit pack would need a permute across the
    // halves after it, and both are two operations or more where the halves are done apart.
    lane_op __m128i pack_pixels(const I& v)
    {
        return _mm_packus_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
    }
    lane_op void store_pixels(uint16_t* p, const I& v)
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), pack_pixels(v));
    }
    // The first n (1 to 7) depths or pixels of a short span, nothing past them read or written.
    lane_op I first(int32_t n) { return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), index_ramp()); }
    lane_op F fload_first(const float* p, int32_t n) { return _mm256_maskload_ps(p, first(n)); }
    lane_op void fstore_first(float* p, const F& v, int32_t n) { _mm256_maskstore_ps(p, first(n), v); }
    // The pixels in 32-bit pairs as far as they go whole, an odd last one on its own.
    lane_op __m128i whole_pairs(int32_t n)
    {
        return _mm_cmpgt_epi32(_mm_set1_epi32(n >> 1), _mm_setr_epi32(0, 1, 2, 3));
    }
    lane_op I load_pixels_first(const uint16_t* p, int32_t n)
    {
        __m128i v = _mm_maskload_epi32(reinterpret_cast<const int*>(p), whole_pairs(n));
        if (n & 1) {
            __m128i at = _mm_cmpeq_epi16(_mm_set1_epi16(static_cast<short>(n - 1)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
            v = _mm_blendv_epi8(v, _mm_set1_epi16(static_cast<short>(p[n - 1])), at);
        }
        return _mm256_cvtepu16_epi32(v);
    }
    lane_op void store_pixels_first(uint16_t* p, const I& v, int32_t n)
    {
        __m128i packed = pack_pixels(v);
        _mm_maskstore_epi32(reinterpret_cast<int*>(p), whole_pairs(n), packed);
        if (n & 1) {
            alignas(16) uint16_t w[count];
            _mm_store_si128(reinterpret_cast<__m128i*>(w), packed);
            p[n - 1] = w[n - 1];
        }
    }
};

// Four pixels to a 128-bit register with the instructions that come with AVX2: SSE2's lanes
// where they are as good, blends, shuffles, 32-bit products, widening loads and masked ones
// where SSE2 needs several instructions. For the spans too short for a group of eight and the
// last pixels of the others (see lane_spans), where a processor that splits each 256-bit
// operation in two shades a group of four for about half what a group of eight costs.
struct avx2_four_lanes : sse2_lanes {
    static constexpr bool masked = true;
    lane_op I floor(const F& a) { return _mm_cvttps_epi32(_mm_floor_ps(a)); }
    lane_op I select(const I& m, const I& a, const I& b) { return _mm_blendv_epi8(b, a, m); }
    lane_op F select(const F& m, const F& a, const F& b) { return _mm_blendv_ps(b, a, m); }
    lane_op I mullo32(const I& a, const I& b) { return _mm_mullo_epi32(a, b); }
    lane_op I high_halves(const I& a)
    {
        const I pick = _mm_setr_epi8(2, 3, 2, 3, 6, 7, 6, 7, 10, 11, 10, 11, 14, 15, 14, 15);
        return _mm_shuffle_epi8(a, pick);
    }
    lane_op I join_halves(const I& a, const I& b) { return _mm_blend_epi16(a, b, 0xAA); }
    lane_op I load_pixels(const uint16_t* p)
    {
        return _mm_cvtepu16_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }
    lane_op void store_pixels(uint16_t* p, const I& v)
    {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_packus_epi32(v, v));
    }
    // The first n (1 to 3) depths or pixels of a short span, nothing past them read or written:
    // the pixels as a 32-bit pair where there are two, and an odd last one on its own.
    lane_op I first(int32_t n) { return _mm_cmpgt_epi32(_mm_set1_epi32(n), index_ramp()); }
    lane_op F fload_first(const float* p, int32_t n) { return _mm_maskload_ps(p, first(n)); }
    lane_op void fstore_first(float* p, const F& v, int32_t n) { _mm_maskstore_ps(p, first(n), v); }
    lane_op I load_pixels_first(const uint16_t* p, int32_t n)
    {
        __m128i v = _mm_setzero_si128();
        if (n >= 2) {
            uint32_t pair;
            std::memcpy(&pair, p, sizeof pair);
            v = _mm_cvtsi32_si128(static_cast<int>(pair));
        }
        if (n == 1)
            v = _mm_insert_epi16(v, p[0], 0);
        else if (n == 3)
            v = _mm_insert_epi16(v, p[2], 2);
        return _mm_cvtepu16_epi32(v);
    }
    lane_op void store_pixels_first(uint16_t* p, const I& v, int32_t n)
    {
        __m128i packed = _mm_packus_epi32(v, v);
        if (n >= 2) {
            auto pair = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
            std::memcpy(p, &pair, sizeof pair);
        }
        if (n == 1)
            p[0] = static_cast<uint16_t>(_mm_extract_epi16(packed, 0));
        else if (n == 3)
            p[2] = static_cast<uint16_t>(_mm_extract_epi16(packed, 2));
    }
};

#endif

#undef lane_op

template <class V>
struct lane_colour {
    typename V::I br;               // blue in the low half of each pixel's lane, red in the high
    typename V::I ga;               // green low, alpha high
};

// a where the mask's lanes are set, b where they are clear (every mask here is whole lanes).
template <class V>
__attribute__((always_inline)) static inline typename V::I select(const typename V::I& mask, const typename V::I& a,
                                                                  const typename V::I& b)
{
    return V::select(mask, a, b);
}

template <class V>
__attribute__((always_inline)) static inline typename V::F select(const typename V::F& mask, const typename V::F& a,
                                                                  const typename V::F& b)
{
    return V::select(mask, a, b);
}

// A constant of lane_constants in every lane, read from memory.
template <class V, int K>
__attribute__((always_inline)) static inline typename V::I constant()
{
    return V::load_row(reinterpret_cast<const int32_t*>(lane_constants.row[K]));
}

template <class V, int K>
__attribute__((always_inline)) static inline typename V::F fconstant()
{
    return V::mask(constant<V, K>());
}

// A value of the pixel setup in every lane, from its row of pixel_setup::lanes.
template <class V, int K>
__attribute__((always_inline)) static inline typename V::I setup_lanes(const pixel_setup& p)
{
    return V::load_row(reinterpret_cast<const int32_t*>(p.lanes.row[K]));
}

template <class V, int K>
__attribute__((always_inline)) static inline typename V::F fsetup_lanes(const pixel_setup& p)
{
    return V::mask(setup_lanes<V, K>(p));
}

// A per-pixel value of 0..256 in the low half of each lane, copied to the high half.
template <class V>
__attribute__((always_inline)) static inline typename V::I both_halves(const typename V::I& w)
{
    return V::or_(w, V::template slli32<16>(w));
}

template <class V>
__attribute__((always_inline)) static inline lane_colour<V> split_argb(const typename V::I& argb)
{
    return {V::and_(argb, constant<V, lane_low_bytes>()), V::template srli16<8>(argb)};
}

// As mul8 and mix, lane by lane.
template <class V>
__attribute__((always_inline)) static inline typename V::I mul8_lanes(const typename V::I& a, const typename V::I& b)
{
    return V::template srli16<8>(V::add16(V::mullo16(a, b), constant<V, lane_255_halves>()));
}

// a * w + b * (256 - w) is made as b * 256 + (a - b) * w, which is the same sum modulo 2^16
// whatever the values, so the same 16 bits: one product where there were two. The products
// are what keeps the vector units busiest where a 256-bit product is two operations on one
// port.
template <class V>
__attribute__((always_inline)) static inline typename V::I mix_lanes(const typename V::I& a, const typename V::I& b,
                                                                     const typename V::I& w)
{
    return V::template srli16<8>(V::add16(V::template slli16<8>(b), V::mullo16(V::sub16(a, b), w)));
}

template <class V>
__attribute__((always_inline)) static inline lane_colour<V> mix_lanes(const lane_colour<V>& a, const lane_colour<V>& b,
                                                                      const typename V::I& w)
{
    return {mix_lanes<V>(a.br, b.br, w), mix_lanes<V>(a.ga, b.ga, w)};
}

// As floor_fixed, lane by lane: max keeps its second operand for NaN, as the scalar test does.
template <class V>
__attribute__((always_inline)) static inline typename V::I floor_fixed_lanes(const typename V::F& value)
{
    return V::floor(V::fmin(V::fmax(value, fconstant<V, lane_below_float>()), fconstant<V, lane_above_float>()));
}

template <class V>
__attribute__((always_inline)) static inline typename V::I clamp_lanes(const typename V::I& value, const typename V::I& top)
{
    typename V::I i = V::andnot(V::gt32(V::zero(), value), value);
    return select<V>(V::gt32(i, top), top, i);
}

// Where the texels around the texture positions x, y (whole texels) lie: row y0 at column x0, the
// first of a pair whose second is column x1, and row y1 one pitch further on (see raster_texture).
// Every index lies inside the texture, in the dead lanes past a span's end too. Wrapped: the
// texture is known to be narrow and wrapped by a mask.
template <class V, bool Wrapped>
__attribute__((always_inline)) static inline typename V::I texel_rows(const pixel_setup& p, const typename V::I& x,
                                                                      const typename V::I& y)
{
    using I = typename V::I;
    if (!Wrapped && (p.address == 1 || !p.narrow)) {
        alignas(sizeof(I)) int32_t xs[V::count], ys[V::count], is[V::count];
        V::store(xs, x);
        V::store(ys, y);
        for (int k = 0; k < V::count; ++k) {
            int32_t x0, x1, y0, y1;
            address(p, xs[k], p.width, x0, x1);
            address(p, ys[k], p.height, y0, y1);
            // The row lies inside the texture, so its offset fits in 32 bits.
            is[k] = static_cast<int32_t>(static_cast<int64_t>(y0) * p.pitch) + x0;
        }
        return V::load(is);
    }
    I x0, y0;
    const I last_x = setup_lanes<V, lane_last_x>(p), last_y = setup_lanes<V, lane_last_y>(p);
    if (Wrapped || p.address == 0) {
        x0 = V::and_(x, last_x), y0 = V::and_(y, last_y);
    } else {
        x0 = clamp_lanes<V>(x, last_x), y0 = clamp_lanes<V>(y, last_y);
    }
    // Row times pitch in one multiply-add of 16-bit halves: both fit, the texture being narrow.
    return V::add32(V::madd16(y0, setup_lanes<V, lane_pitch>(p)), x0);
}

// Clamped at either edge both columns, or both rows, are the edge's, and the mix of a texel with
// itself is the texel: the other column or row, the pair's second or the row below, is given no
// weight.
template <class V>
__attribute__((always_inline)) static inline typename V::I clamped_fraction(const typename V::I& f,
                                                                            const typename V::I& i,
                                                                            const typename V::I& last)
{
    return V::and_(V::andnot(V::gt32(V::zero(), i), f), V::gt32(last, i));
}

// The texels at the u, v of the lanes, as sample makes them. Wrapped: the texture is known to be
// narrow, wrapped by a mask and filtered bilinear.
template <class V, bool Wrapped>
__attribute__((always_inline)) static inline lane_colour<V> sample_lanes(const pixel_setup& p, const typename V::F& u,
                                                                         const typename V::F& v)
{
    using I = typename V::I;
    I su = floor_fixed_lanes<V>(V::fadd(V::fmul(u, fsetup_lanes<V, lane_scale_u>(p)), V::fset(p.offset)));
    I sv = floor_fixed_lanes<V>(V::fadd(V::fmul(v, fsetup_lanes<V, lane_scale_v>(p)), V::fset(p.offset)));
    I x = V::template srai32<8>(su), y = V::template srai32<8>(sv);
    const I top = texel_rows<V, Wrapped>(p, x, y);
    if (!Wrapped && !p.linear)
        return split_argb<V>(V::texels(p.texels, top));
    I t[4];
    V::pairs(p.texels, top, t[0], t[1]);
    V::pairs(p.texels + p.pitch, top, t[2], t[3]);
    const I fraction = constant<V, lane_255>();
    I fx = V::and_(su, fraction), fy = V::and_(sv, fraction);
    if (!Wrapped && p.address == 2) {
        fx = clamped_fraction<V>(fx, x, setup_lanes<V, lane_last_x>(p));
        fy = clamped_fraction<V>(fy, y, setup_lanes<V, lane_last_y>(p));
    }
    I wx = both_halves<V>(fx), wy = both_halves<V>(fy);
    lane_colour<V> top_mix = mix_lanes<V>(split_argb<V>(t[1]), split_argb<V>(t[0]), wx);
    lane_colour<V> bottom_mix = mix_lanes<V>(split_argb<V>(t[3]), split_argb<V>(t[2]), wx);
    return mix_lanes<V>(bottom_mix, top_mix, wy);
}

template <class V>
__attribute__((always_inline)) static inline typename V::F compare_lanes(uint32_t func, const typename V::F& a,
                                                                         const typename V::F& b)
{
    switch (func) {
    case compare_never: return V::mask(V::zero());
    case compare_less: return V::lt(a, b);
    case compare_equal: return V::eq(a, b);
    case compare_less_equal: return V::le(a, b);
    case compare_greater: return V::gt(a, b);
    case compare_not_equal: return V::ne(a, b);
    case compare_greater_equal: return V::ge(a, b);
    default: return V::mask(V::set32(0xFFFFFFFF));
    }
}

template <class V>
__attribute__((always_inline)) static inline typename V::I blend_weight_lanes(uint32_t factor, const typename V::I& w)
{
    switch (factor) {
    case blend_zero: return V::zero();
    case blend_source_alpha: return w;
    case blend_inverse_source_alpha: return V::sub16(constant<V, lane_256_halves>(), w);
    default: return constant<V, lane_256_halves>();
    }
}

// (a * wa + b * wb) >> 8, made in 32 bits and held at 255, as shade's general blend.
template <class V>
__attribute__((always_inline)) static inline typename V::I blend_sum(const typename V::I& a, const typename V::I& wa,
                                                                     const typename V::I& b, const typename V::I& wb)
{
    using I = typename V::I;
    const I zero = V::zero();
    I as = V::mullo16(a, wa), bs = V::mullo16(b, wb);
    I lo = V::add32(V::unpacklo16(as, zero), V::unpacklo16(bs, zero));
    I hi = V::add32(V::unpackhi16(as, zero), V::unpackhi16(bs, zero));
    return V::min16(V::packs32(V::template srli32<8>(lo), V::template srli32<8>(hi)), constant<V, lane_255_halves>());
}

// 5-6-5 pixels, one to the low half of each lane, widened to 8 bits a field as shade widens one:
// each field is moved to the top of its half, then the high half of a multiply repeats its top
// bits below it.
template <class V>
__attribute__((always_inline)) static inline lane_colour<V> widen565(const typename V::I& pixels)
{
    typename V::I d = both_halves<V>(pixels);
    typename V::I br = V::mullo16(V::and_(d, constant<V, lane_565_br_fields>()), constant<V, lane_565_br_shifts>());
    typename V::I ga = V::mullo16(V::and_(d, constant<V, lane_565_g_field>()), constant<V, lane_565_g_shift>());
    return {V::mulhi16(br, constant<V, lane_565_br_repeat>()), V::mulhi16(ga, constant<V, lane_565_g_repeat>())};
}

// Pixels to 5-6-5 in the low half of each lane: the kept bits of each field are weighed into
// place, eight times over so that blue's weight stays whole, and summed.
template <class V>
__attribute__((always_inline)) static inline typename V::I pack565(const lane_colour<V>& c)
{
    typename V::I s = V::add32(V::madd16(V::and_(c.br, constant<V, lane_br_kept>()), constant<V, lane_br_weights>()),
                               V::madd16(V::and_(c.ga, constant<V, lane_g_kept>()), constant<V, lane_g_weight>()));
    return V::template srli32<3>(s);
}

// The colour channels of the lanes' pixels in 16 fraction bits, one pixel to a lane, and their
// step over one and over all the lanes; the order of the lanes of span_start.
template <class V>
struct lane_channels {
    typename V::I value[4];
    typename V::I step[4];

    // Lane j starts at value + j * delta, wrapping as the scalar adds do in the dead lanes past a
    // span's end.
    template <int K>
    __attribute__((always_inline)) void start_channel(const __m128i& values, const __m128i& deltas)
    {
        typename V::I d = V::template broadcast<K>(deltas);
        value[K] = V::add32(V::template broadcast<K>(values), V::mullo32(V::index_ramp(), d));
        step[K] = V::template slli32<V::count == 32 ? 5 : V::count == 16 ? 4 : V::count == 8 ? 3 : 2>(d);
    }
    __attribute__((always_inline)) void start(const __m128i& values, const __m128i& deltas)
    {
        static_assert(V::count == 4 || V::count == 8 || V::count == 16 || V::count == 32);
        start_channel<0>(values, deltas), start_channel<1>(values, deltas);
        start_channel<2>(values, deltas), start_channel<3>(values, deltas);
    }
    __attribute__((always_inline)) lane_colour<V> colour() const
    {
        return {V::join_halves(V::template srli32<16>(value[0]), value[2]),
                V::join_halves(V::template srli32<16>(value[1]), value[3])};
    }
    // The fog factor alone, in the high half of the green-alpha lanes, where shade reads it
    // (and only that half).
    __attribute__((always_inline)) lane_colour<V> fog_only_colour() const
    {
        return {V::zero(), value[3]};
    }
    __attribute__((always_inline)) void advance()
    {
        for (int k = 0; k < 4; ++k)
            value[k] = V::add32(value[k], step[k]);
    }
    // Back by pixels steps of one pixel, wrapping as that many subtractions would: the deltas
    // (the four channels' steps, as started) times pixels made once for all four channels.
    __attribute__((always_inline)) static __m128i times(const __m128i& deltas, int32_t pixels)
    {
#ifdef __AVX2__
        return _mm_mullo_epi32(deltas, _mm_set1_epi32(pixels));
#else
        return sse2_lanes::mullo32(deltas, _mm_set1_epi32(pixels));
#endif
    }
    __attribute__((always_inline)) void back(const __m128i& deltas, int32_t pixels)
    {
        const __m128i n = times(deltas, pixels);
        value[0] = V::sub32(value[0], V::template broadcast<0>(n));
        value[1] = V::sub32(value[1], V::template broadcast<1>(n));
        value[2] = V::sub32(value[2], V::template broadcast<2>(n));
        value[3] = V::sub32(value[3], V::template broadcast<3>(n));
    }
    // Of the extra lanes only the fog factor is wanted when there is no specular colour: the
    // others start at 0 and step by 0.
    __attribute__((always_inline)) void advance_fog_only()
    {
        value[3] = V::add32(value[3], step[3]);
    }
    __attribute__((always_inline)) void back_fog_only(const __m128i& deltas, int32_t pixels)
    {
        value[3] = V::sub32(value[3], V::template broadcast<3>(times(deltas, pixels)));
    }
};

// Where a group's lanes find their span's planes and pixels: one span, its values at its start
// broadcast to every lane, its pixels and depths from cp and zp on (Part: the first part of them
// alone, through masked loads and stores, for a short span).
template <class V, bool Part = false>
struct span_lanes_at {
    const span_start& s;
    uint16_t* cp;
    float* zp;
    int32_t part = 0;
    __attribute__((always_inline)) typename V::F at(int k) const { return V::fset(s.at[k]); }
    __attribute__((always_inline)) typename V::F load_depth() const
    {
        if constexpr (Part)
            return V::fload_first(zp, part);
        else
            return V::fload(zp);
    }
    __attribute__((always_inline)) void store_depth(const typename V::F& z) const
    {
        if constexpr (Part)
            V::fstore_first(zp, z, part);
        else
            V::fstore(zp, z);
    }
    __attribute__((always_inline)) typename V::I load_pixels() const
    {
        if constexpr (Part)
            return V::load_pixels_first(cp, part);
        else
            return V::load_pixels(cp);
    }
    __attribute__((always_inline)) void store_pixels(const typename V::I& v) const
    {
        if constexpr (Part)
            V::store_pixels_first(cp, v, part);
        else
            V::store_pixels(cp, v);
    }
};

// The lanes' pixels at fi pixels from their spans' starts, each plane's value there made as at(k)
// plus its step times fi; where gives the starts and the memory (see span_lanes_at).
template <class V, bool Textured, int Blend, bool Fog, int Z, bool Perspective, bool Wrapped, class Where>
__attribute__((always_inline)) static inline void shade_lanes(const pixel_setup& p, const span_start& s,
                                                              const typename V::F& fi, const lane_colour<V>& diffuse,
                                                              const lane_colour<V>& extra, const typename V::F& live,
                                                              const Where& where)
{
    // The depths are read only where the test or the write of depth asks for them: there may be
    // none otherwise.
    using F = typename V::F;
    using I = typename V::I;
    F zb = V::fadd(V::fadd(where.at(a_z), V::fmul(V::fset(s.step[a_z]), fi)), fsetup_lanes<V, lane_z_bias>(p));
    if (p.clamp_z) {
        const F one = fconstant<V, lane_one_float>();
        zb = select<V>(V::gt(zb, one), one, V::fand(V::ge(zb, V::fset(0.0f)), zb));
    }
    F stored = Z != z_off ? where.load_depth() : V::fset(0.0f);
    F pass = live;
    if (Z == z_greater_equal)
        pass = V::fand(pass, V::ge(zb, stored));
    if (Z == z_any)
        pass = V::fand(pass, compare_lanes<V>(p.z_func, zb, stored));
    if (Z != z_off && V::any(pass) == 0)
        return;

    lane_colour<V> c = diffuse;
    I a;
    if (Textured) {
        F u = V::fadd(where.at(a_u), V::fmul(V::fset(s.step[a_u]), fi));
        F v = V::fadd(where.at(a_v), V::fmul(V::fset(s.step[a_v]), fi));
        if (Perspective) {
            F q = V::fadd(where.at(a_q), V::fmul(V::fset(s.step[a_q]), fi));
            F r = V::fdiv(fconstant<V, lane_one_float>(), q);
            u = V::fmul(u, r), v = V::fmul(v, r);
        }
        lane_colour<V> t = sample_lanes<V, Wrapped>(p, u, v);
        if (p.texture_blend == texture_blend_decal) {
            c = t;
            a = V::high_halves(t.ga);
        } else {
            c = {mul8_lanes<V>(t.br, c.br), mul8_lanes<V>(t.ga, c.ga)};
            a = V::high_halves(c.ga);
            if (p.texture_blend == texture_blend_modulate) {
                I ta = V::high_halves(t.ga);
                a = select<V>(V::eq16(ta, constant<V, lane_255_halves>()), a, ta);
            }
        }
    } else {
        a = V::high_halves(c.ga);
    }
    I outside = V::or_(V::gt16(setup_lanes<V, lane_alpha_lo>(p), a), V::gt16(a, setup_lanes<V, lane_alpha_hi>(p)));
    pass = p.alpha_invert ? V::fand(pass, V::mask(outside)) : V::fandnot(V::mask(outside), pass);
    if (V::any(pass) == 0)
        return;

    if (p.specular) {
        const I top = constant<V, lane_255_halves>();
        c = {V::min16(V::add16(c.br, extra.br), top), V::min16(V::add16(c.ga, extra.ga), top)};
    }
    if (Fog) {
        I f = V::high_halves(extra.ga);
        c = mix_lanes<V>(c, {setup_lanes<V, lane_fog_br>(p), setup_lanes<V, lane_fog_ga>(p)}, V::add16(f, V::template srli16<7>(f)));
    }
    I old = where.load_pixels();
    if (Blend != blend_off) {
        lane_colour<V> dest = widen565<V>(old);
        I w = V::add16(a, V::template srli16<7>(a));
        if (Blend == blend_alpha) {
            c = mix_lanes<V>(c, dest, w);
        } else {
            I ws = blend_weight_lanes<V>(p.source_blend, w), wd = blend_weight_lanes<V>(p.dest_blend, w);
            c = {blend_sum<V>(c.br, ws, dest.br, wd), blend_sum<V>(c.ga, ws, dest.ga, wd)};
        }
    }
    where.store_pixels(select<V>(V::bits(pass), pack565<V>(c), old));
    if (!p.z_write)
        return;
    where.store_depth(select<V>(pass, zb, Z != z_off ? stored : where.load_depth()));
}

// The extra lanes not started are read only under the same setting that would have started
// them, which GCC cannot follow through the loop: it warns that they may be read unset. Setting
// them costs several stores a span, the fixed cost this routine is kept low in.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// A group of four of a span's pixels for the narrow lanes: pixels j to j + 3 of the span whose
// start is s, first pixel at cp and depth at zp (null where no depth is read or written), of which
// those from `from` on are shaded; a span shorter than a group (count < 4) is shaded from its start
// through masked loads and stores.
struct narrow_group {
    const span_start* s;
    uint16_t* cp;
    float* zp;
    int32_t j, from, count;
};

// The groups of S over pixels from..count - 1 of a span, to emit one at a time: count - from is
// at most two groups and at most one where from is past 0. They start at from and end at the
// span's end, the second over pixels of the first left out.
template <class S, class Emit>
__attribute__((always_inline)) static inline void narrow_groups_of(const span_start& s, uint16_t* cp, float* zp,
                                                                   int32_t count, int32_t from, const Emit& emit)
{
    constexpr int n = S::count;
    if (count < n) {
        emit(narrow_group{&s, cp, zp, 0, 0, count});
        return;
    }
    int32_t j = from + n < count ? from : count - n;
    for (;;) {
        emit(narrow_group{&s, cp, zp, j, from, count});
        if (j + n >= count)
            return;
        from = j + n;
        j = count - n;
    }
}

// One group of four in the narrow lanes S, the channels at pixel j made j steps from the span's
// start, wrapping as the steps do.
template <class S, bool Textured, int Blend, bool Fog, int Z, bool Perspective, bool Wrapped>
__attribute__((always_inline)) static inline void shade_narrow_group(const pixel_setup& p, const narrow_group& g)
{
    constexpr int n = S::count;
    const span_start& s = *g.s;
    const int32_t j = g.j;
    auto at_j = [j](const __m128i& values, const __m128i& deltas) __attribute__((always_inline)) {
        return _mm_add_epi32(values, lane_channels<S>::times(deltas, j));
    };
    lane_channels<S> diffuse, extras;
    diffuse.start(at_j(s.diffuse, s.diffuse_step), s.diffuse_step);
    if (p.specular)
        extras.start(at_j(s.extra, s.extra_step), s.extra_step);
    else if (Fog)
        extras.template start_channel<3>(at_j(s.extra, s.extra_step), s.extra_step);
    const lane_colour<S> no_extra = {S::zero(), S::zero()};
    lane_colour<S> e = p.specular ? extras.colour() : Fog ? extras.fog_only_colour() : no_extra;
    typename S::F fi = S::fadd(S::ramp(), S::fset(static_cast<float>(j)));
    if (g.count < n) {
        shade_lanes<S, Textured, Blend, Fog, Z, Perspective, Wrapped>(
            p, s, fi, diffuse.colour(), e, S::mask(S::gt32(S::set32(static_cast<uint32_t>(g.count)), S::index_ramp())),
            span_lanes_at<S, true>{s, g.cp, g.zp, g.count});
        return;
    }
    shade_lanes<S, Textured, Blend, Fog, Z, Perspective, Wrapped>(
        p, s, fi, diffuse.colour(), e, S::mask(S::gt32(S::index_ramp(), S::set32(static_cast<uint32_t>(g.from - j - 1)))),
        span_lanes_at<S>{s, g.cp + j, g.zp ? g.zp + j : nullptr});
}

#ifdef __AVX2__
// Two groups of four shaded as one of eight, the first in the low lanes and the second in the
// high ones, each with its own span's start and memory: on a processor that splits each 256-bit
// operation in two, a group of four costs nearly three quarters of one of eight, so that two of
// them cost half again what one of eight does. Both are of one triangle, whose plane steps are
// the same for all its spans. The high group is stored first: where both are of one span, its
// pixels left out are pixels of the low one, which then store over them last.
struct narrow_pair_at {
    const narrow_group& lo;
    const narrow_group& hi;
    __m256 starts;                  // the planes at the low group's span start, then the high one's
    __attribute__((always_inline)) narrow_pair_at(const narrow_group& l, const narrow_group& h)
        : lo(l), hi(h), starts(_mm256_set_m128(_mm_load_ps(h.s->at), _mm_load_ps(l.s->at)))
    {
    }
    __attribute__((always_inline)) __m256 at(int k) const
    {
        switch (k) {
        case 0: return _mm256_permute_ps(starts, 0x00);
        case 1: return _mm256_permute_ps(starts, 0x55);
        case 2: return _mm256_permute_ps(starts, 0xAA);
        default: return _mm256_permute_ps(starts, 0xFF);
        }
    }
    __attribute__((always_inline)) static __m128 half_depth(const narrow_group& g)
    {
        return g.count < 4 ? avx2_four_lanes::fload_first(g.zp, g.count) : _mm_loadu_ps(g.zp + g.j);
    }
    __attribute__((always_inline)) static void store_half_depth(const narrow_group& g, const __m128& z)
    {
        if (g.count < 4)
            avx2_four_lanes::fstore_first(g.zp, z, g.count);
        else
            _mm_storeu_ps(g.zp + g.j, z);
    }
    __attribute__((always_inline)) static __m128i half_pixels(const narrow_group& g)
    {
        return g.count < 4 ? avx2_four_lanes::load_pixels_first(g.cp, g.count) : avx2_four_lanes::load_pixels(g.cp + g.j);
    }
    __attribute__((always_inline)) static void store_half_pixels(const narrow_group& g, const __m128i& v)
    {
        if (g.count < 4)
            avx2_four_lanes::store_pixels_first(g.cp, v, g.count);
        else
            avx2_four_lanes::store_pixels(g.cp + g.j, v);
    }
    __attribute__((always_inline)) __m256 load_depth() const { return _mm256_set_m128(half_depth(hi), half_depth(lo)); }
    __attribute__((always_inline)) void store_depth(const __m256& z) const
    {
        store_half_depth(hi, _mm256_extractf128_ps(z, 1));
        store_half_depth(lo, _mm256_castps256_ps128(z));
    }
    __attribute__((always_inline)) __m256i load_pixels() const
    {
        return _mm256_set_m128i(half_pixels(hi), half_pixels(lo));
    }
    __attribute__((always_inline)) void store_pixels(const __m256i& v) const
    {
        store_half_pixels(hi, _mm256_extracti128_si256(v, 1));
        store_half_pixels(lo, _mm256_castsi256_si128(v));
    }
};

// Channel K of two groups' spans in the lanes of each: the channels at the spans' starts (values,
// the low group's four then the high one's) and their steps (deltas), lane by lane at the pixels
// index from the starts, wrapping as that many steps would.
template <int K>
__attribute__((always_inline)) static inline __m256i pair_channel(const __m256i& values, const __m256i& deltas,
                                                                  const __m256i& index)
{
    return _mm256_add_epi32(_mm256_shuffle_epi32(values, K * 0x55), _mm256_mullo_epi32(index, _mm256_shuffle_epi32(deltas, K * 0x55)));
}

template <bool Textured, int Blend, bool Fog, int Z, bool Perspective, bool Wrapped>
__attribute__((always_inline)) static inline void shade_narrow_pair(const pixel_setup& p, const narrow_group& lo,
                                                                    const narrow_group& hi)
{
    using V = avx2_lanes;
    const __m256i index = _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3),
                                           _mm256_set_m128i(_mm_set1_epi32(hi.j), _mm_set1_epi32(lo.j)));
    lane_channels<V> diffuse, extras;
    __m256i v = _mm256_set_m128i(hi.s->diffuse, lo.s->diffuse), d = _mm256_set_m128i(hi.s->diffuse_step, lo.s->diffuse_step);
    diffuse.value[0] = pair_channel<0>(v, d, index), diffuse.value[1] = pair_channel<1>(v, d, index);
    diffuse.value[2] = pair_channel<2>(v, d, index), diffuse.value[3] = pair_channel<3>(v, d, index);
    if (p.specular || Fog) {
        v = _mm256_set_m128i(hi.s->extra, lo.s->extra), d = _mm256_set_m128i(hi.s->extra_step, lo.s->extra_step);
        if (p.specular) {
            extras.value[0] = pair_channel<0>(v, d, index), extras.value[1] = pair_channel<1>(v, d, index);
            extras.value[2] = pair_channel<2>(v, d, index);
        }
        extras.value[3] = pair_channel<3>(v, d, index);
    }
    const lane_colour<V> no_extra = {V::zero(), V::zero()};
    lane_colour<V> e = p.specular ? extras.colour() : Fog ? extras.fog_only_colour() : no_extra;
    const __m256i from = _mm256_set_m128i(_mm_set1_epi32(hi.from - 1), _mm_set1_epi32(lo.from - 1));
    const __m256i count = _mm256_set_m128i(_mm_set1_epi32(hi.count), _mm_set1_epi32(lo.count));
    const __m256 live = V::mask(_mm256_and_si256(_mm256_cmpgt_epi32(index, from), _mm256_cmpgt_epi32(count, index)));
    shade_lanes<V, Textured, Blend, Fog, Z, Perspective, Wrapped>(p, *lo.s, _mm256_cvtepi32_ps(index), diffuse.colour(),
                                                                  e, live, narrow_pair_at{lo, hi});
}

// The groups of four of a run's spans, taken two at a time as they come, the last one left over
// shaded on its own. The spans whose groups may wait are of one triangle and on rows of their
// own, but for the groups of one span.
template <bool Textured, int Blend, bool Fog, int Z, bool Perspective, bool Wrapped>
struct narrow_pairs {
    const pixel_setup& p;
    narrow_group waiting{};
    bool held = false;
    __attribute__((always_inline)) void add(const narrow_group& g)
    {
        if (!held) {
            waiting = g, held = true;
            return;
        }
        shade_narrow_pair<Textured, Blend, Fog, Z, Perspective, Wrapped>(p, waiting, g);
        held = false;
    }
    __attribute__((always_inline)) void finish()
    {
        if (held)
            shade_narrow_group<avx2_four_lanes, Textured, Blend, Fog, Z, Perspective, Wrapped>(p, waiting);
    }
};
#endif

// The first count pixels of the span at cp and zp. Whole: count is a multiple of V::count, and
// only whole groups are shaded (the whole groups of a long span, in pairs of registers; see
// draw_packed). Short: a narrower lane type, for a span shorter than a group of V and for the
// last pixels of a longer one where they fit a group of Short, handed to narrow_part(count, from) with
// the first pixel they start from.
struct no_narrow_lanes {
    void operator()(int32_t, int32_t) const {}
};
template <class V, bool Textured, int Blend, bool Fog, int Z, bool Perspective, bool Wrapped, bool Whole = false,
          class Short = void, class Narrow = no_narrow_lanes>
__attribute__((always_inline)) static inline void shade_span_part(const pixel_setup& p, const span_start& s,
                                                                  uint16_t* cp, float* zp, int32_t count,
                                                                  const Narrow& narrow_part = {})
{
    using F = typename V::F;
    constexpr int n = V::count;
    constexpr bool narrow_lanes = !std::is_void_v<Short>;
    int32_t i = 0;
    // Whether the narrow lanes shade the pixels from i on: one call of them, so that their code
    // is made once.
    bool narrow = narrow_lanes && count < n;
    if (!narrow) {
        // Of the extra lanes only what is read is started: all four with a specular colour, the
        // fog factor alone without one, none without fog either.
        lane_channels<V> diffuse, extras;
        diffuse.start(s.diffuse, s.diffuse_step);
        if (p.specular)
            extras.start(s.extra, s.extra_step);
        else if (Fog)
            extras.template start_channel<3>(s.extra, s.extra_step);
        const lane_colour<V> no_extra = {V::zero(), V::zero()};
        // The pixels from i on, of c and z (which may be null when no depth is read or written).
        auto shade = [&](const F& fi, const F& live, uint16_t* c, float* z, int32_t i) __attribute__((always_inline)) {
            lane_colour<V> e = p.specular ? extras.colour() : Fog ? extras.fog_only_colour() : no_extra;
            bool depth_used = Z != z_off || p.z_write;
            shade_lanes<V, Textured, Blend, Fog, Z, Perspective, Wrapped>(
                p, s, fi, diffuse.colour(), e, live, span_lanes_at<V>{s, c + i, depth_used ? z + i : nullptr});
        };
        F fi = V::ramp();
        if constexpr (Whole || narrow_lanes) {
            // Whole groups only, or none short: never a short span here.
        } else if constexpr (V::masked) {
            if (count < n) {
                // Too short for a whole group: nothing beyond the span is read or written.
                lane_colour<V> e = p.specular ? extras.colour() : Fog ? extras.fog_only_colour() : no_extra;
                F live = V::mask(V::gt32(V::set32(static_cast<uint32_t>(count)), V::index_ramp()));
                shade_lanes<V, Textured, Blend, Fog, Z, Perspective, Wrapped>(p, s, fi, diffuse.colour(), e, live,
                                                                              span_lanes_at<V, true>{s, cp, zp, count});
                return;
            }
        } else if (count < n) {
            // Too short for a whole group: through a copy, so that nothing beyond the span is touched.
            alignas(32) uint16_t c_copy[n] = {};
            alignas(32) float z_copy[n] = {};
            for (int32_t k = 0; k < count; ++k)
                c_copy[k] = cp[k], z_copy[k] = zp ? zp[k] : 0.0f;
            shade(fi, V::mask(V::gt32(V::set32(static_cast<uint32_t>(count)), V::index_ramp())), c_copy,
                  zp ? z_copy : nullptr, 0);
            for (int32_t k = 0; k < count; ++k) {
                cp[k] = c_copy[k];
                if (zp)
                    zp[k] = z_copy[k];
            }
            return;
        }
        const F all = V::mask(V::set32(0xFFFFFFFF));
        for (; i + n <= count; i += n) {
            shade(fi, all, cp, zp, i);
            diffuse.advance();
            if (p.specular)
                extras.advance();
            else if (Fog)
                extras.advance_fog_only();
            fi = V::fadd(fi, V::fset(static_cast<float>(n)));
        }
        if (Whole || i == count)
            return;
        if constexpr (narrow_lanes)
            narrow = count - i <= Short::count;
        if (!narrow) {
            // The last few pixels: the group of the span's last ones, the pixels already drawn
            // left out.
            int32_t back = i + n - count;
            diffuse.back(s.diffuse_step, back);
            if (p.specular)
                extras.back(s.extra_step, back);
            else if (Fog)
                extras.back_fog_only(s.extra_step, back);
            fi = V::fsub(fi, V::fset(static_cast<float>(back)));
            int32_t j = count - n;
            shade(fi, V::mask(V::gt32(V::index_ramp(), V::set32(static_cast<uint32_t>(back - 1)))), cp, zp, j);
            return;
        }
    }
    if constexpr (narrow_lanes)
        narrow_part(count, i);
}

// The span of s at cp and zp in groups of V, the groups of Short it leaves handed to emit one at
// a time (see narrow_groups_of).
template <class V, class Short, bool Textured, int Blend, bool Fog, int Z, bool Perspective, bool Wrapped, class Emit>
__attribute__((always_inline)) static inline void shade_span_emitting_narrow(const pixel_setup& p, const span_start& s,
                                                                             uint16_t* cp, float* zp, const Emit& emit)
{
    const bool depth_used = Z != z_off || p.z_write;
    auto narrow = [&](int32_t count, int32_t from) __attribute__((always_inline)) {
        narrow_groups_of<Short>(s, cp, depth_used ? zp : nullptr, count, from, emit);
    };
    shade_span_part<V, Textured, Blend, Fog, Z, Perspective, Wrapped, false, Short>(p, s, cp, zp, s.n, narrow);
}

template <class V, bool Textured, int Blend, bool Fog, int Z, bool Perspective, bool Wrapped, class Short = void>
__attribute__((always_inline)) static inline void draw_span_lanes(const pixel_setup& setup, const triangle_setup& t,
                                                                  uint16_t* colour, float* depth, int32_t y, int32_t x1,
                                                                  int32_t x2)
{
    const pixel_setup& p = setup;
    const span_start s = start_span<Textured, Fog, Perspective, false>(p, t, y, x1, x2);
    uint16_t* cp = colour + x1;
    float* zp = depth ? depth + x1 : nullptr;
    if constexpr (std::is_void_v<Short>) {
        shade_span_part<V, Textured, Blend, Fog, Z, Perspective, Wrapped>(p, s, cp, zp, s.n);
    } else {
        shade_span_emitting_narrow<V, Short, Textured, Blend, Fog, Z, Perspective, Wrapped>(
            p, s, cp, zp, [&](const narrow_group& g) __attribute__((always_inline)) {
                shade_narrow_group<Short, Textured, Blend, Fog, Z, Perspective, Wrapped>(p, g);
            });
    }
}

#ifdef __AVX2__
// The spans of a run in groups of eight, their groups of four paired across the spans (see
// narrow_pairs). Two starts are kept: the one a waiting group was made from stays while the next
// span's is made.
template <class V, class Short, bool Textured, int Blend, bool Fog, int Z, bool Perspective, bool Wrapped>
__attribute__((always_inline)) static inline void draw_spans_paired(const pixel_setup& p, const triangle_setup& t,
                                                                    const span_rows& rows)
{
    static_assert(std::is_same_v<V, avx2_lanes> && std::is_same_v<Short, avx2_four_lanes>);
    narrow_pairs<Textured, Blend, Fog, Z, Perspective, Wrapped> pairs{p};
    span_start starts[2];
    int cur = 0;
    for_each_span(rows, [&](uint16_t* colour, float* depth, int32_t y, int32_t x1, int32_t x2) __attribute__((always_inline)) {
        span_start& s = starts[cur];
        s = start_span<Textured, Fog, Perspective, false>(p, t, y, x1, x2);
        shade_span_emitting_narrow<V, Short, Textured, Blend, Fog, Z, Perspective, Wrapped>(
            p, s, colour + x1, depth ? depth + x1 : nullptr,
            [&](const narrow_group& g) __attribute__((always_inline)) { pairs.add(g); });
        if (pairs.held && pairs.waiting.s == &s)
            cur ^= 1;
    });
    pairs.finish();
}
#endif

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The span routines of one lane type, for make_span_part: of any state, or Wrapped, of a state
// whose texture is wrapped by a mask, narrow and bilinear both ways (see wrapped_bilinear), whose
// fetch has no branch. With Short, a narrower lane type, the spans shorter than a group of V go
// in groups of Short, and so do the last pixels of the others where they fit one group of Short.
template <class V, bool Wrapped = false, class Short = void>
struct lane_spans {
    template <bool Textured, int Blend, bool Fog, int Z, bool Perspective>
    struct kind {
        // Flattened, so that everything it calls is code of this unit, built for its lanes (the
        // lambda forced inline too: flattening alone left the span's start out of line).
        __attribute__((flatten)) static void draw(const pixel_setup& p, const triangle_setup& t, const span_rows& rows)
        {
            // Only one of the two ways is made for a routine.
#ifdef __AVX2__
            if constexpr (!std::is_void_v<Short> && Textured)
                draw_spans_paired<V, Short, Textured, Blend, Fog, Z, Perspective, Wrapped>(p, t, rows);
            else
#endif
                for_each_span(rows, [&](uint16_t* colour, float* depth, int32_t y, int32_t x1, int32_t x2)
                                        __attribute__((always_inline)) {
                    draw_span_lanes<V, Textured, Blend, Fog, Z, Perspective, Wrapped, Short>(p, t, colour, depth, y, x1, x2);
                });
        }
    };
};

constexpr auto lane_part_kinds = std::make_index_sequence<span_part_kinds>();

} // namespace platform
