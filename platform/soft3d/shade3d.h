// platform/soft3d/shade3d.h
#pragma once
#include <cstdint>
#include <immintrin.h>

#include "platform/soft3d/raster3d.h"

// The pixel pipeline of the 3D rasteriser, one pixel at a time: texel, modulate, specular, fog,
// alpha test, depth test, blend and write. Lines and points are shaded through it, and it is the
// reference the span routines that shade several pixels at once are checked against. Everything
// here is inline and internal to each unit that includes it, so that a unit built for a wider
// instruction set never lends its copies to the others.

namespace platform {

// Interpolated per vertex: depth, rhw, u and v (times rhw when perspective-correct), diffuse
// red, green, blue, alpha, the fog factor, specular red, green, blue (colours 0..255).
enum { a_z, a_q, a_u, a_v, a_r, a_g, a_b, a_a, a_f, a_sr, a_sg, a_sb, a_count };
constexpr int first_colour = a_r;

// The widest lane type's count of lanes: rows of values repeated for the span routines are this
// wide, whichever type reads them.
constexpr int lane_row_width = 16;

// The values of pixel_setup that the span routines read in every group of pixels, as rows of
// pixel_setup::lanes.
enum {
    lane_z_bias, lane_scale_u, lane_scale_v, lane_last_x, lane_last_y, lane_pitch,
    lane_alpha_lo, lane_alpha_hi, lane_fog_br, lane_fog_ga,
    pixel_lane_count
};

// Per primitive: what the pixel loop needs of the state and the texture.
struct pixel_setup {
    const uint32_t* texels;
    int32_t width, height;
    int32_t pitch;                  // texels from one row to the next (see raster_texture)
    uint32_t last_x, last_y;        // width - 1, height - 1: the masks of a power-of-two wrap
    int32_t address;                // 0 wrap with a power-of-two mask, 1 wrap, 2 clamp
    bool linear;
    float scale_u, scale_v;         // texture coordinate to 1/256 texel
    float offset;                   // -128 for bilinear: texel centres sit at half texels
    __m128i fog;                    // the fog colour in lanes
    uint32_t fog_br, fog_ga;        // and in the 16-bit halves of a pixel's lane
    bool narrow;                    // the pitch and the height under 32768 texels
    // The state the pixel needs, copied so that the loop keeps it in registers.
    float z_bias;
    bool clamp_z, z_write, specular;
    uint32_t alpha_lo, alpha_span;  // alpha passes when alpha - lo <= span (unsigned) ...
    bool alpha_invert;              // ... or, when this is set, when it does not
    uint32_t alpha_lo_halves, alpha_hi_halves;  // lo and lo + span in both 16-bit halves
    uint32_t z_func, texture_blend, source_blend, dest_blend;
    // Those of the values above that the span routines read in every group of pixels (the
    // enum's), each repeated across a row, so that a group reads each as a whole register. Made
    // with the others by make_pixel_setup; none of them changes after.
    struct alignas(64) {
        uint32_t row[pixel_lane_count][lane_row_width];
    } lanes;
};

// Ways of the depth test and of blending that the span loop is built for.
enum { z_off, z_greater_equal, z_any };
enum { blend_off, blend_alpha, blend_any };

// Makes p the pixel setup of the state: its texture, filters, alpha range and fog colour. In place:
// the set-up is some 800 bytes, made again for every change of state in every band.
void make_pixel_setup(const raster_state& s, pixel_setup& p);

// Whether the state's texture is wrapped by a mask (address 0), narrow and filtered bilinear both
// magnified and minified, whatever the triangle: the states whose span routines fetch texels
// without a branch on the texture.
bool wrapped_bilinear(const raster_state& s);

template <typename T>
static inline bool compare(uint32_t func, T a, T b)
{
    switch (func) {
    case compare_never: return false;
    case compare_less: return a < b;
    case compare_equal: return a == b;
    case compare_less_equal: return a <= b;
    case compare_greater: return a > b;
    case compare_not_equal: return a != b;
    case compare_greater_equal: return a >= b;
    default: return true;
    }
}

// Colours travel in the 16-bit lanes of an SSE2 register, in the byte order of an ARGB texel:
// lane 0 blue, 1 green, 2 red, 3 alpha. Every sum below stays under 65,536 in its lane.

// A 0..255 fraction as a weight out of 256, so that 255 keeps the source whole.
static inline uint32_t weight256(uint32_t f)
{
    return f + (f >> 7);
}

static inline __m128i widen_argb(uint32_t argb)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(argb)), _mm_setzero_si128());
}

static inline __m128i broadcast16(uint32_t v)
{
    return _mm_shufflelo_epi16(_mm_cvtsi32_si128(static_cast<int>(v)), 0);
}

// (a * b + 255) >> 8 per lane: the product of two 0..255 values, exact at 0 and 255.
static inline __m128i mul8(__m128i a, __m128i b)
{
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(255)), 8);
}

// (a * w + b * (256 - w)) >> 8 per lane, w being 0..256 in every lane.
static inline __m128i mix(__m128i a, __m128i b, __m128i w)
{
    __m128i iw = _mm_sub_epi16(_mm_set1_epi16(256), w);
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, w), _mm_mullo_epi16(b, iw)), 8);
}

// Floor in 1/256 texel, kept inside int32 (NaN lands on the low end).
static inline int32_t floor_fixed(float f)
{
    if (!(f > -1073741824.0f))
        f = -1073741824.0f;
    if (f > 1073741824.0f)
        f = 1073741824.0f;
    int32_t i = static_cast<int32_t>(f);
    return i - (f < static_cast<float>(i) ? 1 : 0);
}

static inline void address(const pixel_setup& p, int32_t i, int32_t size, int32_t& i0, int32_t& i1)
{
    if (p.address == 0) {
        i0 = i & (size - 1);
        i1 = (i + 1) & (size - 1);
    } else if (p.address == 1) {
        i0 = i % size;
        if (i0 < 0)
            i0 += size;
        i1 = i0 + 1 == size ? 0 : i0 + 1;
    } else {
        i0 = i < 0 ? 0 : i >= size ? size - 1 : i;
        i1 = i + 1 < 0 ? 0 : i + 1 >= size ? size - 1 : i + 1;
    }
}

// The texel at u, v in lanes: bilinear mixes the two rows' pairs across, then the rows down,
// each step as (a * (256 - f) + b * f) >> 8 with f the 1/256 fraction.
__attribute__((always_inline)) static inline __m128i sample(const pixel_setup& p, float u, float v)
{
    int32_t su = floor_fixed(u * p.scale_u + p.offset);
    int32_t sv = floor_fixed(v * p.scale_v + p.offset);
    int32_t x0, x1, y0, y1;
    address(p, su >> 8, p.width, x0, x1);
    address(p, sv >> 8, p.height, y0, y1);
    const uint32_t* r0 = p.texels + static_cast<intptr_t>(y0) * p.pitch;
    if (!p.linear)
        return widen_argb(r0[x0]);
    const uint32_t* r1 = p.texels + static_cast<intptr_t>(y1) * p.pitch;
    uint32_t fx = static_cast<uint32_t>(su) & 255, fy = static_cast<uint32_t>(sv) & 255;
    const __m128i zero = _mm_setzero_si128();
    __m128i top = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(r0[x0])),
                                                       _mm_cvtsi32_si128(static_cast<int>(r0[x1]))), zero);
    __m128i bottom = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(r1[x0])),
                                                          _mm_cvtsi32_si128(static_cast<int>(r1[x1]))), zero);
    __m128i wx = _mm_unpacklo_epi64(broadcast16(256 - fx), broadcast16(fx));
    top = _mm_mullo_epi16(top, wx);
    bottom = _mm_mullo_epi16(bottom, wx);
    top = _mm_srli_epi16(_mm_add_epi16(top, _mm_srli_si128(top, 8)), 8);
    bottom = _mm_srli_epi16(_mm_add_epi16(bottom, _mm_srli_si128(bottom, 8)), 8);
    __m128i both = _mm_unpacklo_epi64(top, bottom);
    __m128i wy = _mm_unpacklo_epi64(broadcast16(256 - fy), broadcast16(fy));
    both = _mm_mullo_epi16(both, wy);
    return _mm_srli_epi16(_mm_add_epi16(both, _mm_srli_si128(both, 8)), 8);
}

static inline uint32_t blend_weight(uint32_t factor, uint32_t a)
{
    switch (factor) {
    case blend_zero: return 0;
    case blend_source_alpha: return weight256(a);
    case blend_inverse_source_alpha: return 256 - weight256(a);
    default: return 256;
    }
}

// One pixel through the whole pipeline: texel, modulate, specular, fog, alpha test, depth test,
// blend, write. The depth test is made first since nothing it skips has an effect.
// diffuse is in lanes; extra carries specular blue, green, red and the fog factor.
template <bool Textured, int Blend, bool Fog, int Z>
__attribute__((always_inline)) static inline void shade(const pixel_setup& p, float z, float u, float v,
                                                        __m128i diffuse, __m128i extra, uint16_t* cp, float* zp)
{
    float zb = z + p.z_bias;
    if (p.clamp_z)
        zb = zb > 1.0f ? 1.0f : zb >= 0.0f ? zb : 0.0f;
    if (Z == z_greater_equal && !(zb >= *zp))
        return;
    if (Z == z_any && !compare<float>(p.z_func, zb, *zp))
        return;

    __m128i c = diffuse;
    uint32_t a;
    if (Textured) {
        __m128i t = sample(p, u, v);
        if (p.texture_blend == texture_blend_decal) {
            c = t;
            a = static_cast<uint32_t>(_mm_extract_epi16(t, 3));
        } else {
            c = mul8(t, c);
            a = static_cast<uint32_t>(_mm_extract_epi16(c, 3));
            uint32_t ta = static_cast<uint32_t>(_mm_extract_epi16(t, 3));
            if (p.texture_blend == texture_blend_modulate && ta != 255)
                a = ta;
        }
    } else {
        a = static_cast<uint32_t>(_mm_extract_epi16(c, 3));
    }
    // One unsigned compare tests the alpha range [lo, lo + span]; not-equal inverts it.
    if ((a - p.alpha_lo <= p.alpha_span) == p.alpha_invert)
        return;
    if (p.specular)
        c = _mm_min_epi16(_mm_add_epi16(c, extra), _mm_set1_epi16(255));
    if (Fog)
        c = mix(c, p.fog, broadcast16(weight256(static_cast<uint32_t>(_mm_extract_epi16(extra, 3)))));
    if (Blend != blend_off) {
        uint32_t d = *cp;
        uint32_t dr = d >> 11, dg = (d >> 5) & 63, db = d & 31;
        dr = dr << 3 | dr >> 2, dg = dg << 2 | dg >> 4, db = db << 3 | db >> 2;
        __m128i dest = widen_argb(dr << 16 | dg << 8 | db);
        if (Blend == blend_alpha) {
            c = mix(c, dest, broadcast16(weight256(a)));
        } else {
            // Each product fits its lane; their sum may not, so it is made in 32 bits.
            const __m128i zero = _mm_setzero_si128();
            __m128i cs = _mm_mullo_epi16(c, broadcast16(blend_weight(p.source_blend, a)));
            __m128i ds = _mm_mullo_epi16(dest, broadcast16(blend_weight(p.dest_blend, a)));
            __m128i sum = _mm_add_epi32(_mm_unpacklo_epi16(cs, zero), _mm_unpacklo_epi16(ds, zero));
            c = _mm_min_epi16(_mm_packs_epi32(_mm_srli_epi32(sum, 8), zero), _mm_set1_epi16(255));
        }
    }
    uint32_t x = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(c, c)));
    *cp = static_cast<uint16_t>(((x >> 8) & 0xF800) | ((x >> 5) & 0x07E0) | ((x >> 3) & 0x001F));
    if (p.z_write)
        *zp = zb;
}

} // namespace platform
