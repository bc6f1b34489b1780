// platform/soft3d/lanes3d_avx512.h
#pragma once
#include <cstdint>
#include <immintrin.h>

#include "platform/soft3d/lanes3d.h"

// The lanes for the span variants built for AVX-512 (F, BW, DQ and VL), which a processor
// without all four never calls into, in two ways.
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

#if !(defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__) && defined(__AVX512VL__))
#error "the span variants for AVX-512 are to be built with -mavx512f -mavx512bw -mavx512dq -mavx512vl"
#endif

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

// For the sixteen_pixel variants: the same operations, each giving the same bits. Compares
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
    template <int N> lane_op I slli16(const I& a) { return _mm512_slli_epi16(a, N); }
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
    template <int N> lane_op I slli16(const I& a) { return {V::template slli16<N>(a.lo), V::template slli16<N>(a.hi)}; }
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

// The sixteen-lane way packs the pixels of a run's rows into its groups one span after another, so
// that a group of sixteen lanes is full whatever the spans' lengths, where one group a span would
// leave most of its lanes idle in the short spans of small triangles. Textured only: an untextured
// group costs less than gathering its lanes' starts and pieces does, and the flat fill measured
// slower packed. Each lane is a pixel of one row's span, i pixels from its start: its values are
// that row's starts plus i steps, the operations shade_lanes makes for one span, so every pixel
// comes out the same. A span of 32 pixels or more first shades its whole groups of 32 on its own,
// in pairs of registers.

// A group's pieces of spans: the lanes of each (a mask) and where its pixels and depths would lie
// for lane 0, as addresses (they may lie outside the target: only the lanes of the mask are read
// or written, and a masked-out element never is).
struct packed_group {
    int32_t count;
    __mmask16 lanes[16];
    uintptr_t colour[16], depth[16];
};

// The lanes' plane starts, gathered from their rows, and their pixels through the group's pieces.
struct packed_lanes_at {
    using V = avx512_sixteen_lanes;
    const packed_group& g;
    V::F start[4];
    __attribute__((always_inline)) V::F at(int k) const { return start[k]; }
    __attribute__((always_inline)) V::F load_depth() const
    {
        V::F z = _mm512_setzero_ps();
        for (int32_t j = 0; j < g.count; ++j)
            z = _mm512_mask_loadu_ps(z, g.lanes[j], reinterpret_cast<const float*>(g.depth[j]));
        return z;
    }
    __attribute__((always_inline)) void store_depth(const V::F& z) const
    {
        for (int32_t j = 0; j < g.count; ++j)
            _mm512_mask_storeu_ps(reinterpret_cast<float*>(g.depth[j]), g.lanes[j], z);
    }
    __attribute__((always_inline)) V::I load_pixels() const
    {
        __m256i c = _mm256_setzero_si256();
        for (int32_t j = 0; j < g.count; ++j)
            c = _mm256_mask_loadu_epi16(c, g.lanes[j], reinterpret_cast<const uint16_t*>(g.colour[j]));
        return _mm512_cvtepu16_epi32(c);
    }
    __attribute__((always_inline)) void store_pixels(const V::I& v) const
    {
        const __m256i c = _mm512_cvtepi32_epi16(v);
        for (int32_t j = 0; j < g.count; ++j)
            _mm256_mask_storeu_epi16(reinterpret_cast<uint16_t*>(g.colour[j]), g.lanes[j], c);
    }
};

// GCC 12 warns of the undefined source operand its own 512-bit intrinsics pass where no mask is
// given, as of a value that may be read unset; and of the extra lanes, as draw_span_lanes.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
// The starts of a window of up to sixteen of a run's rows, a row to a lane, as start_span makes
// them one span at a time: each plane at a row's start is (a0 + dx * ox) + dy * oy in double, the
// same operations in the same order, made for eight rows to a register. A colour channel whose
// quick start fails (see quick_span_lanes) on a row is made for that row alone by span_channel,
// which gives what the quick start gives wherever that succeeds.
struct packed_rows {
    alignas(64) float at[4][16];            // z, q, u, v
    alignas(64) int32_t value[8][16];       // the colour channels in lane order, 16 fraction bits
    alignas(64) int32_t delta[8][16];
    alignas(64) int32_t x1[16], n[16];
    __mmask16 spans;                        // the rows that have pixels

    // The channels of lane order that are read: diffuse, then specular and fog as asked for.
    static bool wanted(const pixel_setup& p, bool fog, int k) { return k < 4 || p.specular || (fog && k == 7); }

    template <bool Fog>
    __attribute__((always_inline)) void start(const pixel_setup& p, const triangle_setup& t, const span_rows& rows,
                                              int32_t w, int32_t window)
    {
        const auto* xs = reinterpret_cast<const int32_t*>(rows.x + w);
        const uint32_t pairs = window >= 16 ? 0xFFFFFFFFu : (1u << (2 * window)) - 1;
        const __m512i first = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(pairs), xs);
        const __m512i second = window > 8 ? _mm512_maskz_loadu_epi32(static_cast<__mmask16>(pairs >> 16), xs + 16)
                                          : _mm512_setzero_si512();
        const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
        const __m512i left = _mm512_permutex2var_epi32(first, even, second);
        const __m512i count = _mm512_sub_epi32(
            _mm512_permutex2var_epi32(first, _mm512_add_epi32(even, _mm512_set1_epi32(1)), second), left);
        _mm512_store_si512(x1, left);
        _mm512_store_si512(n, count);
        spans = _mm512_cmpgt_epi32_mask(count, _mm512_setzero_si512());
        const __m512i ys = _mm512_add_epi32(_mm512_set1_epi32(rows.y + w), _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7,
                                                                                        8, 9, 10, 11, 12, 13, 14, 15));
        const __m512i last = _mm512_sub_epi32(count, _mm512_set1_epi32(1));
        __m512d ox[2], oy[2], steps[2];
        for (int h = 0; h < 2; ++h) {
            auto half = [&](const __m512i& v) { return h == 0 ? _mm512_castsi512_si256(v) : _mm512_extracti64x4_epi64(v, 1); };
            ox[h] = _mm512_sub_pd(_mm512_cvtepi32_pd(half(left)), _mm512_set1_pd(t.x0));
            oy[h] = _mm512_sub_pd(_mm512_cvtepi32_pd(half(ys)), _mm512_set1_pd(t.y0));
            steps[h] = _mm512_cvtepi32_pd(half(last));
        }
        auto plane = [&](double a0, double dx, double dy, int h) {
            return _mm512_add_pd(_mm512_add_pd(_mm512_set1_pd(a0), _mm512_mul_pd(_mm512_set1_pd(dx), ox[h])),
                                 _mm512_mul_pd(_mm512_set1_pd(dy), oy[h]));
        };
        for (int k = 0; k < 4; ++k) {
            __m256 lo = _mm512_cvtpd_ps(plane(t.a0[k], t.dx[k], t.dy[k], 0));
            __m256 hi = _mm512_cvtpd_ps(plane(t.a0[k], t.dx[k], t.dy[k], 1));
            _mm512_store_ps(at[k], _mm512_insertf32x8(_mm512_castps256_ps512(lo), hi, 1));
        }
        for (int k = 0; k < 8; ++k) {
            if (!wanted(p, Fog, k))
                continue;
            __m256i v[2];
            __mmask8 ok[2];
            for (int h = 0; h < 2; ++h) {
                __m512d x = _mm512_add_pd(_mm512_mul_pd(plane(t.lane_a0[k], t.lane_dx[k], t.lane_dy[k], h),
                                                        _mm512_set1_pd(65536.0)),
                                          _mm512_set1_pd(32768.0));
                ok[h] = _mm512_cmp_pd_mask(x, _mm512_setzero_pd(), _CMP_GE_OS) &
                        _mm512_cmp_pd_mask(x, _mm512_set1_pd(16777216.0), _CMP_LT_OS);
                v[h] = _mm512_cvttpd_epi32(x);
                __m512d end = _mm512_add_pd(_mm512_cvtepi32_pd(v[h]), _mm512_mul_pd(_mm512_set1_pd(t.lane_step[k]), steps[h]));
                ok[h] &= _mm512_cmp_pd_mask(end, _mm512_setzero_pd(), _CMP_GE_OS) &
                         _mm512_cmp_pd_mask(end, _mm512_set1_pd(0xFFFFFF), _CMP_LE_OS);
            }
            _mm512_store_si512(value[k], _mm512_inserti64x4(_mm512_castsi256_si512(v[0]), v[1], 1));
            _mm512_store_si512(delta[k], _mm512_set1_epi32(t.lane_delta[k]));
            for (uint32_t slow = spans & ~(ok[0] | ok[1] << 8) & 0xFFFFu; slow != 0; slow &= slow - 1) {
                int r = __builtin_ctz(slow);
                double dx = x1[r] - t.x0, dy = (rows.y + w + r) - t.y0;
                span_channel(t.lane_a0[k] + t.lane_dx[k] * dx + t.lane_dy[k] * dy, t.lane_dx[k], n[r], value[k][r],
                             delta[k][r]);
            }
        }
    }
    // Row r's start as start_span makes it, for shading the row's span on its own.
    __attribute__((always_inline)) span_start row(const pixel_setup& p, bool fog, const span_start& steps, int32_t r) const
    {
        span_start s = steps;
        s.n = n[r];
        for (int k = 0; k < 4; ++k)
            s.at[k] = at[k][r];
        s.diffuse = _mm_setr_epi32(value[0][r], value[1][r], value[2][r], value[3][r]);
        s.diffuse_step = _mm_setr_epi32(delta[0][r], delta[1][r], delta[2][r], delta[3][r]);
        if (p.specular) {
            s.extra = _mm_setr_epi32(value[4][r], value[5][r], value[6][r], value[7][r]);
            s.extra_step = _mm_setr_epi32(delta[4][r], delta[5][r], delta[6][r], delta[7][r]);
        } else {
            s.extra = _mm_setr_epi32(0, 0, 0, fog ? value[7][r] : 0);
            s.extra_step = _mm_setr_epi32(0, 0, 0, fog ? delta[7][r] : 0);
        }
        return s;
    }
};

template <bool Textured, int Blend, bool Fog, int Z, bool Perspective, bool Wrapped>
__attribute__((always_inline)) static inline void draw_packed(const pixel_setup& p, const triangle_setup& t,
                                                              const span_rows& rows)
{
    static_assert(Textured, "untextured spans go a group to a span (lane_spans)");
    using V = avx512_sixteen_lanes;
    using F = V::F;
    using I = V::I;
    using P = paired_lanes<V>;
    auto* colour_rows = reinterpret_cast<uint8_t*>(rows.colour);
    auto* depth_rows = reinterpret_cast<uint8_t*>(rows.depth);
    // The steps along a span, the same for every row.
    span_start steps{};
    for (int k = 0; k < 4; ++k)
        steps.step[k] = static_cast<float>(t.dx[k]);
    for (int32_t w = 0; w < rows.count; w += 16) {
        packed_rows starts;
        starts.start<Fog>(p, t, rows, w, rows.count - w < 16 ? rows.count - w : 16);
        if (starts.spans == 0)
            continue;
        const int32_t first_row = __builtin_ctz(starts.spans);
        int32_t from[16] = {};
        for (uint32_t long_spans = starts.spans & _mm512_cmpge_epi32_mask(_mm512_load_si512(starts.n),
                                                                          _mm512_set1_epi32(P::count));
             long_spans != 0; long_spans &= long_spans - 1) {
            int32_t r = __builtin_ctz(long_spans);
            const span_start s = starts.row(p, Fog, steps, r);
            uint16_t* cp = reinterpret_cast<uint16_t*>(colour_rows + (w + r) * rows.colour_pitch) + starts.x1[r];
            float* zp = depth_rows ? reinterpret_cast<float*>(depth_rows + (w + r) * rows.depth_pitch) + starts.x1[r]
                                   : nullptr;
            from[r] = s.n / P::count * P::count;
            shade_span_part<P, Textured, Blend, Fog, Z, Perspective, Wrapped, true>(p, s, cp, zp, from[r]);
        }

        // The group's lanes: the row of each and how far along its span, less its lane.
        I row = _mm512_set1_epi32(first_row), offset = V::zero();
        packed_group g;
        g.count = 0;
        auto shade = [&](__mmask16 live) __attribute__((always_inline)) {
            const I i = V::add32(V::index_ramp(), offset);
            const F fi = _mm512_maskz_cvtepi32_ps(0xFFFF, i);
            auto gather = [&](const int32_t* table) __attribute__((always_inline)) {
                return _mm512_maskz_permutexvar_epi32(0xFFFF, row, _mm512_load_si512(table));
            };
            packed_lanes_at where{g, {}};
            for (int k = 0; k < 4; ++k)
                where.start[k] = _mm512_castsi512_ps(gather(reinterpret_cast<const int32_t*>(starts.at[k])));
            // Each channel i steps on from its row's start, wrapping as that many adds would.
            auto channel = [&](int k) __attribute__((always_inline)) {
                return V::add32(gather(starts.value[k]), V::mullo32(i, gather(starts.delta[k])));
            };
            // In the halves of lane_channels::colour.
            auto colour = [&](int k) __attribute__((always_inline)) {
                return lane_colour<V>{V::join_halves(V::srli32<16>(channel(k)), channel(k + 2)),
                                      V::join_halves(V::srli32<16>(channel(k + 1)), channel(k + 3))};
            };
            lane_colour<V> extra = {V::zero(), V::zero()};
            if (p.specular)
                extra = colour(4);
            else if (Fog)
                extra = {V::zero(), channel(7)};
            shade_lanes<V, Textured, Blend, Fog, Z, Perspective, Wrapped>(p, steps, fi, colour(0), extra,
                                                                          V::spread(live), where);
        };
        int32_t lane = 0;
        for (uint32_t left = starts.spans; left != 0; left &= left - 1) {
            const int32_t r = __builtin_ctz(left);
            const uintptr_t colour = reinterpret_cast<uintptr_t>(colour_rows + (w + r) * rows.colour_pitch) +
                                     static_cast<uintptr_t>(starts.x1[r]) * 2;
            const uintptr_t depth = depth_rows ? reinterpret_cast<uintptr_t>(depth_rows + (w + r) * rows.depth_pitch) +
                                                     static_cast<uintptr_t>(starts.x1[r]) * 4
                                               : 0;
            for (int32_t i = from[r], to = starts.n[r]; i < to;) {
                const int32_t take = to - i < 16 - lane ? to - i : 16 - lane;
                const auto lanes = static_cast<__mmask16>(((1u << take) - 1) << lane);
                row = _mm512_mask_set1_epi32(row, lanes, r);
                offset = _mm512_mask_set1_epi32(offset, lanes, i - lane);
                g.lanes[g.count] = lanes;
                g.colour[g.count] = colour + static_cast<uintptr_t>(i - lane) * 2;
                g.depth[g.count] = depth + static_cast<uintptr_t>(i - lane) * 4;
                ++g.count;
                lane += take, i += take;
                if (lane == 16) {
                    shade(0xFFFF);
                    lane = 0, g.count = 0;
                }
            }
        }
        if (lane > 0)
            shade(static_cast<__mmask16>((1u << lane) - 1));
    }
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// The span routines of the sixteen-lane way, for make_span_part (Wrapped: see lane_spans).
template <bool Wrapped = false>
struct packed_spans {
    template <bool Textured, int Blend, bool Fog, int Z, bool Perspective>
    struct kind {
        __attribute__((flatten)) static void draw(const pixel_setup& p, const triangle_setup& t, const span_rows& rows)
        {
            draw_packed<Textured, Blend, Fog, Z, Perspective, Wrapped>(p, t, rows);
        }
    };
};

// The lane ways of span_variants.h built for AVX-512 (see four_pixel_way): sixteen_pixel packs
// the spans of a run's rows into its groups where it textures, and takes a group to a span where
// it does not (a group costs too little for packing to pay: see draw_packed).
template <bool Textured, bool Wrapped>
struct masked_eight_pixel_way : lane_spans<avx512_lanes, Wrapped> {};
template <bool Textured, bool Wrapped>
struct sixteen_pixel_way : packed_spans<Wrapped> {};
template <bool Wrapped>
struct sixteen_pixel_way<false, Wrapped> : lane_spans<avx512_sixteen_lanes, Wrapped> {};

#undef lane_op

} // namespace platform
