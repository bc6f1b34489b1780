// platform/soft3d/lanes3d_avx2.h
#pragma once
#include <cstdint>
#include <cstring>
#include <immintrin.h>

#include "platform/soft3d/lanes3d_sse2.h"

// Eight pixels to an AVX2 register, and four to a 128-bit one with what AVX2 adds, for the span
// variants built for AVX2 (a processor without it never calls into them). Empty in a unit built
// without AVX2, which includes it through lanes3d.h.

namespace platform {

#define lane_op __attribute__((always_inline)) static inline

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

} // namespace platform
