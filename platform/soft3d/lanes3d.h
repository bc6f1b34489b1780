// platform/soft3d/lanes3d.h
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <immintrin.h>

#include "platform/soft3d/lanes3d_texels.h"

// The span routines that shade several pixels at a time: the lane pipeline over the lane types
// (lanes3d_sse2.h, lanes3d_avx2.h, and lanes3d_avx512.h for the units built for AVX-512), and the
// ways of span3d.h made of it. Each variant of span_variants.h is a unit the build writes, which
// includes this header and defines its variant with define_span_variant. Everything here is
// inline and internal to the unit that includes it.

namespace platform {

// The pipeline of shade on neighbouring pixels of a span, four to an SSE2 register or, where the
// processor has AVX2, eight to an AVX2 one (or sixteen, see lanes3d_avx512.h), each pixel in its
// own 32-bit lane: depth, texture coordinates and masks as floats, colours in two registers of
// 16-bit halves, blue and red in one, green and alpha in the other. Each step is shade's own
// operation on the same values in the same order, so every pixel comes out exactly as shade makes
// it, whichever the width. Colour values stay inside 0..255 at every step (products are taken back
// to 8 bits at once), which is why the pack to 5-6-5 needs no saturation.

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

// The lane ways of span_variants.h as lane_spans (the ways of AVX-512 in lanes3d_avx512.h), by
// whether they texture and whether the texture is wrapped_bilinear's.
template <bool Textured, bool Wrapped>
struct four_pixel_way : lane_spans<sse2_lanes, Wrapped> {};
#ifdef __AVX2__
template <bool Textured, bool Wrapped>
struct eight_pixel_way : lane_spans<avx2_lanes, Wrapped> {};
template <bool Textured, bool Wrapped>
struct eight_and_four_pixel_way : lane_spans<avx2_lanes, Wrapped, avx2_four_lanes> {};
#endif

// What the instruction sets of span_variants.h need of a unit's flags.
constexpr bool built_for_sse2 = true;
#ifdef __AVX2__
constexpr bool built_for_avx2 = true;
#else
constexpr bool built_for_avx2 = false;
#endif
#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__) && defined(__AVX512VL__)
constexpr bool built_for_avx512 = true;
#else
constexpr bool built_for_avx512 = false;
#endif

// The span texture ways of span_variants.h: whether they texture, and with the divide by rhw.
constexpr bool span_textured_untextured = false, span_perspective_untextured = false;
constexpr bool span_textured_affine = true, span_perspective_affine = false;
constexpr bool span_textured_projective = true, span_perspective_projective = true;
constexpr bool span_wrapped_clamped = false, span_wrapped_wrapped = true;

} // namespace platform

// The span_part of one line of span_variants.h, in the unit the build writes for it. A unit built
// without the flags of its instruction set refuses to build.
#define define_span_variant(isa, way, texture, wrap, blend)                                                    \
    static_assert(platform::built_for_##isa,                                                                   \
                  "a span variant for " #isa " is to be built with its flags (see span_variants.cmake)");      \
    namespace platform {                                                                                       \
    const span_part span_part_name(way, texture, wrap, blend) =                                                \
        make_span_part<way##_way<span_textured_##texture, span_wrapped_##wrap>::kind, span_textured_##texture, \
                       blend_##blend, span_perspective_##texture>(lane_part_kinds);                            \
    }
