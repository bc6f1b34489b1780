// platform/soft3d/lanes3d_texels.h
#pragma once
#include <cstdint>
#include <immintrin.h>

#include "platform/soft3d/lanes3d_math.h"

// The texels of the lanes' pixels, as sample makes them one at a time: where the texels around
// each position lie, clamped or wrapped, and the nearest texel or the bilinear mix of four.
// Everything here is inline and internal to the unit that includes it.

namespace platform {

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

} // namespace platform
