// platform/soft3d/lanes3d_math.h
#pragma once
#include <cstdint>
#include <immintrin.h>

#include "platform/soft3d/lanes3d_avx2.h"

// The arithmetic of shade written once over any lane type V: selects, the constants and the
// setup's values in every lane, the products and mixes of 8-bit channels, the floor, the depth
// and alpha compares, the blend factors and sums, and the widening and packing of 5-6-5 pixels.
// Everything here is inline and internal to the unit that includes it.

namespace platform {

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

} // namespace platform
