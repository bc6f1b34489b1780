// platform/lanes3d_avx512.h
#pragma once
#include <cstdint>
#include <immintrin.h>

#include "platform/lanes3d.h"

// The lanes for the lanes3d_avx512_ units, the ones built for AVX-512 (F, BW, DQ and VL), which a
// processor without all four never calls into, in two ways.
//
// avx512_lanes: eight pixels to a 256-bit register, as avx2_lanes, with what AVX-512 adds at that
// width. Selects are one three-input logic instruction on any vector port, the colour halves are
// joined the same way, off the shuffle port, and short spans are read and written through mask
// registers, the 16-bit pixels one by one. The compiler may also keep twice as many values in
// registers. The operations not written here are avx2_lanes' own, so every pixel comes out as
// shade makes it.
//
// avx512_sixteen_lanes: sixteen pixels to a 512-bit register, for the processors that do 512-bit
// work as fast as 256-bit work (span3d.cpp chooses). On those that lower their clock for it, or
// take it on two vector ports rather than three, it is slower than eight.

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

// For the lanes3d_avx512_sixteen_ units: the same operations, each giving the same bits. Compares
// give mask registers; the pipeline's masks are whole lanes of a register, so each compare's mask
// is spread back over its lanes.
struct avx512_sixteen_lanes {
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
    // Bit by bit, m ? a : b, in one three-input logic instruction.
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
    lane_op I load_row(const int32_t* p) { return load(p); }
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
    // One permute, its lane number read from lane_constants, as in avx2_lanes.
    template <int K> lane_op I broadcast(const __m128i& v)
    {
        static_assert(K >= 0 && K < 4 && lane_2 == lane_1 + 1 && lane_3 == lane_1 + 2);
        if constexpr (K == 0) {
            return _mm512_maskz_broadcastd_epi32(0xFFFF, v);
        } else {
            const I pick = load(reinterpret_cast<const int32_t*>(lane_constants.row[lane_1 + K - 1]));
            return _mm512_maskz_permutexvar_epi32(0xFFFF, pick, _mm512_zextsi128_si512(v));
        }
    }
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
    lane_op I join_halves(const I& a, const I& b)
    {
        return select(load(reinterpret_cast<const int32_t*>(lane_constants.row[lane_high_halves])), b, a);
    }
    // The texels at the lanes' indices and the pairs from there (see avx2_lanes), by gathers:
    // on the processors this way is chosen for, four gathers of eight pairs take less time than
    // the 32 loads, blends and index reloads of the way avx2_lanes fetches them. Every index lies
    // inside the texture, so every element is gathered.
    lane_op I texels(const uint32_t* base, const I& index)
    {
        return _mm512_mask_i32gather_epi32(zero(), 0xFFFF, index, base, 4);
    }
    lane_op void pairs(const uint32_t* base, const I& index, I& first, I& second)
    {
        I low = _mm512_mask_i32gather_epi64(zero(), 0xFF, _mm512_castsi512_si256(index), base, 4);
        I high = _mm512_mask_i32gather_epi64(zero(), 0xFF, _mm512_extracti64x4_epi64(index, 1), base, 4);
        const I even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        first = _mm512_permutex2var_epi32(low, even, high);
        second = _mm512_permutex2var_epi32(low, _mm512_add_epi32(even, _mm512_set1_epi32(1)), high);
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

// Two registers of V for every value, each operation made on both: twice the pixels of a group, in
// two chains of work that do not wait on each other. The chain of one group, from the divide by
// rhw through the texel fetch to the blend, is long; two side by side keep the vector units busy
// where one would leave them waiting.
template <class V>
struct paired_lanes {
    static constexpr int count = 2 * V::count;
    using single = V;               // for the rest of a span (see draw_span_lanes)
    struct F {
        typename V::F lo, hi;
    };
    struct I {
        typename V::I lo, hi;
    };
    lane_op F fset(float v) { return {V::fset(v), V::fset(v)}; }
    lane_op F ramp() { return {V::ramp(), V::fadd(V::ramp(), V::fset(static_cast<float>(V::count)))}; }
    lane_op F fload(const float* p) { return {V::fload(p), V::fload(p + V::count)}; }
    lane_op void fstore(float* p, const F& v) { V::fstore(p, v.lo), V::fstore(p + V::count, v.hi); }
#define pair_f2(name) lane_op F name(const F& a, const F& b) { return {V::name(a.lo, b.lo), V::name(a.hi, b.hi)}; }
#define pair_i2(name) lane_op I name(const I& a, const I& b) { return {V::name(a.lo, b.lo), V::name(a.hi, b.hi)}; }
    pair_f2(fadd) pair_f2(fsub) pair_f2(fmul) pair_f2(fdiv) pair_f2(fmin) pair_f2(fmax) pair_f2(fand) pair_f2(fandnot)
    pair_f2(lt) pair_f2(le) pair_f2(eq) pair_f2(ne) pair_f2(gt) pair_f2(ge)
    pair_i2(and_) pair_i2(andnot) pair_i2(or_) pair_i2(add32) pair_i2(sub32) pair_i2(add16) pair_i2(sub16)
    pair_i2(mullo16) pair_i2(mulhi16) pair_i2(madd16) pair_i2(min16) pair_i2(gt16) pair_i2(eq16) pair_i2(gt32)
    pair_i2(mullo32) pair_i2(unpacklo16) pair_i2(unpackhi16) pair_i2(packs32) pair_i2(join_halves)
#undef pair_f2
#undef pair_i2
    // Only whether any lane is set is asked.
    lane_op int any(const F& m) { return V::any(m.lo) | V::any(m.hi); }
    lane_op I floor(const F& a) { return {V::floor(a.lo), V::floor(a.hi)}; }
    lane_op I select(const I& m, const I& a, const I& b) { return {V::select(m.lo, a.lo, b.lo), V::select(m.hi, a.hi, b.hi)}; }
    lane_op F select(const F& m, const F& a, const F& b) { return {V::select(m.lo, a.lo, b.lo), V::select(m.hi, a.hi, b.hi)}; }
    lane_op I bits(const F& a) { return {V::bits(a.lo), V::bits(a.hi)}; }
    lane_op F mask(const I& a) { return {V::mask(a.lo), V::mask(a.hi)}; }
    lane_op I high_halves(const I& a) { return {V::high_halves(a.lo), V::high_halves(a.hi)}; }

    lane_op I set32(uint32_t v) { return {V::set32(v), V::set32(v)}; }
    lane_op I set16(uint16_t v) { return {V::set16(v), V::set16(v)}; }
    lane_op I zero() { return {V::zero(), V::zero()}; }
    lane_op I index_ramp() { return {V::index_ramp(), V::add32(V::index_ramp(), V::set32(V::count))}; }
    lane_op I load(const int32_t* p) { return {V::load(p), V::load(p + V::count)}; }
    lane_op I load_row(const int32_t* p) { return {V::load_row(p), V::load_row(p)}; }
    lane_op void store(int32_t* p, const I& v) { V::store(p, v.lo), V::store(p + V::count, v.hi); }
    template <int K> lane_op I broadcast(const __m128i& v)
    {
        typename V::I b = V::template broadcast<K>(v);
        return {b, b};
    }
    template <int N> lane_op I srli16(const I& a) { return {V::template srli16<N>(a.lo), V::template srli16<N>(a.hi)}; }
    template <int N> lane_op I srli32(const I& a) { return {V::template srli32<N>(a.lo), V::template srli32<N>(a.hi)}; }
    template <int N> lane_op I slli32(const I& a) { return {V::template slli32<N>(a.lo), V::template slli32<N>(a.hi)}; }
    template <int N> lane_op I srai32(const I& a) { return {V::template srai32<N>(a.lo), V::template srai32<N>(a.hi)}; }
    lane_op I texels(const uint32_t* base, const I& index) { return {V::texels(base, index.lo), V::texels(base, index.hi)}; }
    lane_op void pairs(const uint32_t* base, const I& index, I& first, I& second)
    {
        V::pairs(base, index.lo, first.lo, second.lo);
        V::pairs(base, index.hi, first.hi, second.hi);
    }
    lane_op I load_pixels(const uint16_t* p) { return {V::load_pixels(p), V::load_pixels(p + V::count)}; }
    lane_op void store_pixels(uint16_t* p, const I& v) { V::store_pixels(p, v.lo), V::store_pixels(p + V::count, v.hi); }
};

#undef lane_op

} // namespace platform

#endif
