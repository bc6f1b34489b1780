// platform/raster3d.cpp
#include "platform/raster3d.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <array>
#include <utility>
#include <immintrin.h>

namespace platform {

// Interpolated per vertex: depth, rhw, u and v (times rhw when perspective-correct), diffuse
// red, green, blue, alpha, the fog factor, specular red, green, blue (colours 0..255).
enum { a_z, a_q, a_u, a_v, a_r, a_g, a_b, a_a, a_f, a_sr, a_sg, a_sb, a_count };
constexpr int first_colour = a_r;
constexpr int colour_count = a_count - first_colour;

struct setup_vertex {
    double x, y;
    double a[a_count];
};

// Positions beyond this many pixels from the origin are cut off before rasterising, so that the
// 1/16-pixel edge arithmetic stays exact in 64 bits.
constexpr double guard_band = 4194304.0;

// Per primitive: what the pixel loop needs of the state and the texture.
struct pixel_setup {
    const uint32_t* texels;
    int32_t width, height;
    int32_t address;                // 0 wrap with a power-of-two mask, 1 wrap, 2 clamp
    bool linear;
    float scale_u, scale_v;         // texture coordinate to 1/256 texel
    float offset;                   // -128 for bilinear: texel centres sit at half texels
    __m128i fog;                    // the fog colour in lanes
    uint32_t fog_br, fog_ga;        // and in the 16-bit halves of a pixel's lane
    bool narrow;                    // both sides under 32768 texels
    // The state the pixel needs, copied so that the loop keeps it in registers.
    float z_bias;
    bool clamp_z, z_write, specular;
    uint32_t alpha_lo, alpha_span;  // alpha passes when alpha - lo <= span (unsigned) ...
    bool alpha_invert;              // ... or, when this is set, when it does not
    uint32_t z_func, texture_blend, source_blend, dest_blend;
};

// Ways of the depth test and of blending that the span loop is built for.
enum { z_off, z_greater_equal, z_any };
enum { blend_off, blend_alpha, blend_any };

static inline uint16_t* colour_row(const raster_state& s, int32_t y)
{
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(s.colour) +
                                       static_cast<intptr_t>(y) * s.colour_pitch);
}

static inline float* depth_row(const raster_state& s, int32_t y)
{
    return reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(s.depth) +
                                    static_cast<intptr_t>(y) * s.depth_pitch);
}

static inline bool row_in_band(const raster_band& band, int32_t y)
{
    return y >= band.first && y < band.end;
}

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
    if (!(f > -1073741824.0f)) f = -1073741824.0f;
    if (f > 1073741824.0f) f = 1073741824.0f;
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
        if (i0 < 0) i0 += size;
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
    const uint32_t* r0 = p.texels + static_cast<intptr_t>(y0) * p.width;
    if (!p.linear) return widen_argb(r0[x0]);
    const uint32_t* r1 = p.texels + static_cast<intptr_t>(y1) * p.width;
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
    if (p.clamp_z) zb = zb > 1.0f ? 1.0f : zb >= 0.0f ? zb : 0.0f;
    if (Z == z_greater_equal && !(zb >= *zp)) return;
    if (Z == z_any && !compare<float>(p.z_func, zb, *zp)) return;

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
            if (p.texture_blend == texture_blend_modulate && ta != 255) a = ta;
        }
    } else {
        a = static_cast<uint32_t>(_mm_extract_epi16(c, 3));
    }
    // One unsigned compare tests the alpha range [lo, lo + span]; not-equal inverts it.
    if ((a - p.alpha_lo <= p.alpha_span) == p.alpha_invert) return;
    if (p.specular) c = _mm_min_epi16(_mm_add_epi16(c, extra), _mm_set1_epi16(255));
    if (Fog) c = mix(c, p.fog, broadcast16(weight256(static_cast<uint32_t>(_mm_extract_epi16(extra, 3)))));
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
    if (p.z_write) *zp = zb;
}

// ---- Triangles --------------------------------------------------------------------------------

struct triangle_setup {
    double x0, y0;                  // the reference point of the planes
    double a0[a_count];
    double dx[a_count], dy[a_count];
    bool perspective;
    // The colour planes again in lane order (diffuse_lanes, then extra_lanes), with each
    // channel's step over a span in 16 fraction bits as span_channel makes it.
    alignas(16) double lane_a0[8];
    alignas(16) double lane_dx[8];
    alignas(16) double lane_dy[8];
    alignas(16) double lane_step[8];
};

using span_routine = void (*)(const pixel_setup& p, const triangle_setup& t, uint16_t* colour,
                              float* depth, int32_t y, int32_t x1, int32_t x2);

static inline double floor_limited(double x)
{
    x = x > 1e15 ? 1e15 : x >= -1e15 ? x : -1e15;     // NaN too lands on the low end
    double i = static_cast<double>(static_cast<int64_t>(x));
    return i > x ? i - 1 : i;
}

// A colour channel over a span in 16 fraction bits. Where rounding or a sliver's extrapolation
// would leave 0..255 at either end, the ends are pulled in and the step made to join them.
static inline void span_channel(double start, double step, int32_t n, int32_t& value, int32_t& delta)
{
    constexpr double top = 0xFFFFFF;
    double v = floor_limited(start * 65536.0 + 32768.0);
    double d = floor_limited(step * 65536.0 + 0.5);
    double end = v + d * (n - 1);
    if (v >= 0 && v <= top && end >= 0 && end <= top) {
        value = static_cast<int32_t>(v), delta = static_cast<int32_t>(d);
        return;
    }
    v = v < 0 ? 0 : v > top ? top : v;
    end = end < 0 ? 0 : end > top ? top : end;
    value = static_cast<int32_t>(v);
    delta = n > 1 ? static_cast<int32_t>((static_cast<int64_t>(end) - value) / (n - 1)) : 0;
}

// Lane order of the interpolated colours: diffuse blue, green, red, alpha; specular blue,
// green, red and the fog factor.
static const int diffuse_lanes[4] = {a_b, a_g, a_r, a_a};
static const int extra_lanes[4] = {a_sb, a_sg, a_sr, a_f};

static inline void span_lanes(const triangle_setup& t, const int lanes[4], double ox, double oy,
                              int32_t n, __m128i& value, __m128i& delta)
{
    alignas(16) int32_t v[4], d[4];
    for (int k = 0; k < 4; ++k) {
        int i = lanes[k];
        span_channel(t.a0[i] + t.dx[i] * ox + t.dy[i] * oy, t.dx[i], n, v[k], d[k]);
    }
    value = _mm_load_si128(reinterpret_cast<const __m128i*>(v));
    delta = _mm_load_si128(reinterpret_cast<const __m128i*>(d));
}

static void order_lanes(triangle_setup& t)
{
    for (int k = 0; k < 8; ++k) {
        int i = k < 4 ? diffuse_lanes[k] : extra_lanes[k - 4];
        t.lane_a0[k] = t.a0[i], t.lane_dx[k] = t.dx[i], t.lane_dy[k] = t.dy[i];
        t.lane_step[k] = floor_limited(t.dx[i] * 65536.0 + 0.5);
    }
}

// span_lanes for the four lanes from first, two channels to a register and without a branch per
// channel, in the common case where neither end of the span leaves 0..255; false otherwise.
static inline bool quick_span_lanes(const triangle_setup& t, int first, double ox, double oy, int32_t n,
                                    __m128i& value, __m128i& delta)
{
    const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(0xFFFFFF), above = _mm_set1_pd(16777216.0);
    const __m128d dox = _mm_set1_pd(ox), doy = _mm_set1_pd(oy), last = _mm_set1_pd(n - 1);
    __m128d ok = _mm_castsi128_pd(_mm_set1_epi32(-1));
    __m128i v[2], d[2];
    for (int h = 0; h < 2; ++h) {
        int k = first + 2 * h;
        __m128d start = _mm_add_pd(_mm_add_pd(_mm_load_pd(t.lane_a0 + k), _mm_mul_pd(_mm_load_pd(t.lane_dx + k), dox)),
                                   _mm_mul_pd(_mm_load_pd(t.lane_dy + k), doy));
        __m128d x = _mm_add_pd(_mm_mul_pd(start, _mm_set1_pd(65536.0)), _mm_set1_pd(32768.0));
        // Inside 0 .. 2^24 the truncation is the floor, and NaN fails the test as it should.
        ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmpge_pd(x, zero), _mm_cmplt_pd(x, above)));
        v[h] = _mm_cvttpd_epi32(x);
        __m128d step = _mm_load_pd(t.lane_step + k);
        __m128d end = _mm_add_pd(_mm_cvtepi32_pd(v[h]), _mm_mul_pd(step, last));
        ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmpge_pd(end, zero), _mm_cmple_pd(end, top)));
        d[h] = _mm_cvttpd_epi32(step);
    }
    if (_mm_movemask_pd(ok) != 3) return false;
    value = _mm_unpacklo_epi64(v[0], v[1]);
    delta = _mm_unpacklo_epi64(d[0], d[1]);
    return true;
}

static inline __m128i lanes16(__m128i fixed)
{
    __m128i c = _mm_srli_epi32(fixed, 16);
    return _mm_packs_epi32(c, c);
}

// Where a span starts and how its values step from one pixel to the next.
struct span_start {
    int32_t n;                      // pixels
    float z, dz, u, du, v, dv, q, dq;
    __m128i diffuse, diffuse_step;  // 16 fraction bits, in diffuse_lanes order
    __m128i extra, extra_step;      // in extra_lanes order
};

template <bool Textured, bool Fog, bool Perspective, bool Reference>
static inline span_start start_span(const pixel_setup& p, const triangle_setup& t, int32_t y, int32_t x1,
                                    int32_t x2)
{
    span_start s{};
    double ox = x1 - t.x0, oy = y - t.y0;
    auto at = [&](int i) { return t.a0[i] + t.dx[i] * ox + t.dy[i] * oy; };
    s.n = x2 - x1;
    s.z = static_cast<float>(at(a_z)), s.dz = static_cast<float>(t.dx[a_z]);
    if (Textured) {
        s.u = static_cast<float>(at(a_u)), s.du = static_cast<float>(t.dx[a_u]);
        s.v = static_cast<float>(at(a_v)), s.dv = static_cast<float>(t.dx[a_v]);
        if (Perspective) s.q = static_cast<float>(at(a_q)), s.dq = static_cast<float>(t.dx[a_q]);
    }
    if (Reference || !quick_span_lanes(t, 0, ox, oy, s.n, s.diffuse, s.diffuse_step))
        span_lanes(t, diffuse_lanes, ox, oy, s.n, s.diffuse, s.diffuse_step);
    s.extra = s.extra_step = _mm_setzero_si128();
    if ((Fog || p.specular) && (Reference || !quick_span_lanes(t, 4, ox, oy, s.n, s.extra, s.extra_step)))
        span_lanes(t, extra_lanes, ox, oy, s.n, s.extra, s.extra_step);
    if (!p.specular) {
        // Only the fog factor is wanted of the extra lanes.
        const __m128i fog_only = _mm_set_epi32(-1, 0, 0, 0);
        s.extra = _mm_and_si128(s.extra, fog_only), s.extra_step = _mm_and_si128(s.extra_step, fog_only);
    }
    return s;
}

// The reference: every pixel through shade on its own.
template <bool Textured, int Blend, bool Fog, int Z, bool Perspective>
static void draw_span(const pixel_setup& setup, const triangle_setup& t, uint16_t* colour,
                      float* depth, int32_t y, int32_t x1, int32_t x2)
{
    const pixel_setup p = setup;
    const span_start s = start_span<Textured, Fog, Perspective, true>(p, t, y, x1, x2);
    __m128i diffuse = s.diffuse, extra = s.extra;
    uint16_t* cp = colour + x1;
    float* zp = depth ? depth + x1 : nullptr;
    for (int32_t i = 0; i < s.n; ++i) {
        float fi = static_cast<float>(i);
        float u = 0, v = 0;
        if (Textured) {
            u = s.u + s.du * fi, v = s.v + s.dv * fi;
            if (Perspective) {
                float r = 1.0f / (s.q + s.dq * fi);
                u *= r, v *= r;
            }
        }
        // The fog factor sits in the specular alpha lane, where the add of specular lands it
        // on the colour's alpha; alpha is read before that add.
        __m128i e = lanes16(extra);
        shade<Textured, Blend, Fog, Z>(p, s.z + s.dz * fi, u, v, lanes16(diffuse), e, cp + i, zp ? zp + i : nullptr);
        diffuse = _mm_add_epi32(diffuse, s.diffuse_step);
        extra = _mm_add_epi32(extra, s.extra_step);
    }
}

// ---- Several pixels at a time --------------------------------------------------------------------
// The pipeline of shade on neighbouring pixels of a span, four to an SSE2 register or, where the
// processor has AVX2, eight to an AVX2 one, each pixel in its own 32-bit lane: depth, texture
// coordinates and masks as floats, colours in two registers of 16-bit halves, blue and red in one,
// green and alpha in the other. Each step is shade's own operation on the same values in the same
// order, so every pixel comes out exactly as shade makes it, whichever the width. Colour values
// stay inside 0..255 at every step (products are taken back to 8 bits at once), which is why the
// pack to 5-6-5 needs no saturation.

// The AVX2 routines are only ever inlined into AVX2 code, so the ABI of passing their registers
// by value never applies; operands are passed by reference where the compiler would note it.
#pragma GCC diagnostic ignored "-Wpsabi"

#define lane_op __attribute__((always_inline)) static inline
#define avx2_op __attribute__((target("avx2"))) static inline

struct sse2_lanes {
    static constexpr int count = 4;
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
    lane_op F f_or(const F& a, const F& b) { return _mm_or_ps(a, b); }
    lane_op F lt(const F& a, const F& b) { return _mm_cmplt_ps(a, b); }
    lane_op F le(const F& a, const F& b) { return _mm_cmple_ps(a, b); }
    lane_op F eq(const F& a, const F& b) { return _mm_cmpeq_ps(a, b); }
    lane_op F ne(const F& a, const F& b) { return _mm_cmpneq_ps(a, b); }
    lane_op F gt(const F& a, const F& b) { return _mm_cmpgt_ps(a, b); }
    lane_op F ge(const F& a, const F& b) { return _mm_cmpge_ps(a, b); }
    lane_op int any(const F& m) { return _mm_movemask_ps(m); }
    lane_op I truncate(const F& a) { return _mm_cvttps_epi32(a); }
    lane_op F to_float(const I& a) { return _mm_cvtepi32_ps(a); }
    lane_op I bits(const F& a) { return _mm_castps_si128(a); }
    lane_op F mask(const I& a) { return _mm_castsi128_ps(a); }

    lane_op I set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    lane_op I set16(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
    lane_op I zero() { return _mm_setzero_si128(); }
    lane_op I index_ramp() { return _mm_setr_epi32(0, 1, 2, 3); }
    lane_op I load(const int32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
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
    lane_op I gather(const uint32_t* base, const I& index)
    {
        alignas(16) int32_t i[4];
        store(i, index);
        return _mm_setr_epi32(static_cast<int>(base[i[0]]), static_cast<int>(base[i[1]]),
                              static_cast<int>(base[i[2]]), static_cast<int>(base[i[3]]));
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

struct avx2_lanes {
    static constexpr int count = 8;
    using F = __m256;
    using I = __m256i;
    avx2_op F fset(float v) { return _mm256_set1_ps(v); }
    avx2_op F ramp() { return _mm256_setr_ps(0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f); }
    avx2_op F fload(const float* p) { return _mm256_loadu_ps(p); }
    avx2_op void fstore(float* p, const F& v) { _mm256_storeu_ps(p, v); }
    avx2_op F fadd(const F& a, const F& b) { return _mm256_add_ps(a, b); }
    avx2_op F fsub(const F& a, const F& b) { return _mm256_sub_ps(a, b); }
    avx2_op F fmul(const F& a, const F& b) { return _mm256_mul_ps(a, b); }
    avx2_op F fdiv(const F& a, const F& b) { return _mm256_div_ps(a, b); }
    avx2_op F fmin(const F& a, const F& b) { return _mm256_min_ps(a, b); }
    avx2_op F fmax(const F& a, const F& b) { return _mm256_max_ps(a, b); }
    avx2_op F fand(const F& a, const F& b) { return _mm256_and_ps(a, b); }
    avx2_op F fandnot(const F& a, const F& b) { return _mm256_andnot_ps(a, b); }
    avx2_op F f_or(const F& a, const F& b) { return _mm256_or_ps(a, b); }
    // The predicates of the SSE compares: ordered, but not equal true for NaN.
    avx2_op F lt(const F& a, const F& b) { return _mm256_cmp_ps(a, b, _CMP_LT_OS); }
    avx2_op F le(const F& a, const F& b) { return _mm256_cmp_ps(a, b, _CMP_LE_OS); }
    avx2_op F eq(const F& a, const F& b) { return _mm256_cmp_ps(a, b, _CMP_EQ_OQ); }
    avx2_op F ne(const F& a, const F& b) { return _mm256_cmp_ps(a, b, _CMP_NEQ_UQ); }
    avx2_op F gt(const F& a, const F& b) { return _mm256_cmp_ps(a, b, _CMP_GT_OS); }
    avx2_op F ge(const F& a, const F& b) { return _mm256_cmp_ps(a, b, _CMP_GE_OS); }
    avx2_op int any(const F& m) { return _mm256_movemask_ps(m); }
    avx2_op I truncate(const F& a) { return _mm256_cvttps_epi32(a); }
    avx2_op F to_float(const I& a) { return _mm256_cvtepi32_ps(a); }
    avx2_op I bits(const F& a) { return _mm256_castps_si256(a); }
    avx2_op F mask(const I& a) { return _mm256_castsi256_ps(a); }

    avx2_op I set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    avx2_op I set16(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
    avx2_op I zero() { return _mm256_setzero_si256(); }
    avx2_op I index_ramp() { return _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7); }
    avx2_op I load(const int32_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
    avx2_op void store(int32_t* p, const I& v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
    avx2_op I and_(const I& a, const I& b) { return _mm256_and_si256(a, b); }
    avx2_op I andnot(const I& a, const I& b) { return _mm256_andnot_si256(a, b); }
    avx2_op I or_(const I& a, const I& b) { return _mm256_or_si256(a, b); }
    avx2_op I add32(const I& a, const I& b) { return _mm256_add_epi32(a, b); }
    avx2_op I sub32(const I& a, const I& b) { return _mm256_sub_epi32(a, b); }
    avx2_op I add16(const I& a, const I& b) { return _mm256_add_epi16(a, b); }
    avx2_op I sub16(const I& a, const I& b) { return _mm256_sub_epi16(a, b); }
    avx2_op I mullo16(const I& a, const I& b) { return _mm256_mullo_epi16(a, b); }
    avx2_op I mulhi16(const I& a, const I& b) { return _mm256_mulhi_epu16(a, b); }
    avx2_op I madd16(const I& a, const I& b) { return _mm256_madd_epi16(a, b); }
    avx2_op I min16(const I& a, const I& b) { return _mm256_min_epi16(a, b); }
    avx2_op I gt16(const I& a, const I& b) { return _mm256_cmpgt_epi16(a, b); }
    avx2_op I eq16(const I& a, const I& b) { return _mm256_cmpeq_epi16(a, b); }
    avx2_op I gt32(const I& a, const I& b) { return _mm256_cmpgt_epi32(a, b); }
    avx2_op I mullo32(const I& a, const I& b) { return _mm256_mullo_epi32(a, b); }
    template <int K> avx2_op I broadcast(const __m128i& v) { return _mm256_broadcastd_epi32(_mm_shuffle_epi32(v, K * 0x55)); }
    template <int N> avx2_op I srli16(const I& a) { return _mm256_srli_epi16(a, N); }
    template <int N> avx2_op I srli32(const I& a) { return _mm256_srli_epi32(a, N); }
    template <int N> avx2_op I slli32(const I& a) { return _mm256_slli_epi32(a, N); }
    template <int N> avx2_op I srai32(const I& a) { return _mm256_srai_epi32(a, N); }
    // Unpacks and packs work within each 128-bit half, which keeps every pixel's lane in place.
    avx2_op I unpacklo16(const I& a, const I& b) { return _mm256_unpacklo_epi16(a, b); }
    avx2_op I unpackhi16(const I& a, const I& b) { return _mm256_unpackhi_epi16(a, b); }
    avx2_op I packs32(const I& a, const I& b) { return _mm256_packs_epi32(a, b); }
    avx2_op I high_halves(const I& a)
    {
        return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
    }
    avx2_op I gather(const uint32_t* base, const I& index)
    {
        alignas(32) int32_t i[8];
        store(i, index);
        return _mm256_setr_epi32(static_cast<int>(base[i[0]]), static_cast<int>(base[i[1]]),
                                 static_cast<int>(base[i[2]]), static_cast<int>(base[i[3]]),
                                 static_cast<int>(base[i[4]]), static_cast<int>(base[i[5]]),
                                 static_cast<int>(base[i[6]]), static_cast<int>(base[i[7]]));
    }
    avx2_op I load_pixels(const uint16_t* p)
    {
        return _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    }
    avx2_op void store_pixels(uint16_t* p, const I& v)
    {
        __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi32(v, v), _MM_SHUFFLE(3, 1, 2, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(p), _mm256_castsi256_si128(packed));
    }
};

#undef lane_op
#undef avx2_op

template <class V>
struct lane_colour {
    typename V::I br;               // blue in the low half of each pixel's lane, red in the high
    typename V::I ga;               // green low, alpha high
};

template <class V>
__attribute__((always_inline)) static inline typename V::I select(const typename V::I& mask, const typename V::I& a,
                                                                  const typename V::I& b)
{
    return V::or_(V::and_(mask, a), V::andnot(mask, b));
}

template <class V>
__attribute__((always_inline)) static inline typename V::F select(const typename V::F& mask, const typename V::F& a,
                                                                  const typename V::F& b)
{
    return V::f_or(V::fand(mask, a), V::fandnot(mask, b));
}

template <class V>
__attribute__((always_inline)) static inline typename V::I halves(uint32_t low, uint32_t high)
{
    return V::set32(high << 16 | low);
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
    return {V::and_(argb, V::set32(0x00FF00FF)), V::template srli16<8>(argb)};
}

// As mul8 and mix, lane by lane.
template <class V>
__attribute__((always_inline)) static inline typename V::I mul8_lanes(const typename V::I& a, const typename V::I& b)
{
    return V::template srli16<8>(V::add16(V::mullo16(a, b), V::set16(255)));
}

template <class V>
__attribute__((always_inline)) static inline typename V::I mix_lanes(const typename V::I& a, const typename V::I& b,
                                                                     const typename V::I& w)
{
    typename V::I iw = V::sub16(V::set16(256), w);
    return V::template srli16<8>(V::add16(V::mullo16(a, w), V::mullo16(b, iw)));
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
    typename V::F f = V::fmin(V::fmax(value, V::fset(-1073741824.0f)), V::fset(1073741824.0f));
    typename V::I i = V::truncate(f);
    return V::add32(i, V::bits(V::lt(f, V::to_float(i))));
}

template <class V>
__attribute__((always_inline)) static inline typename V::I clamp_lanes(const typename V::I& value, const typename V::I& top)
{
    typename V::I i = V::andnot(V::gt32(V::zero(), value), value);
    return select<V>(V::gt32(i, top), top, i);
}

// The texels of the four corners around the texture positions (only the first when nearest),
// as sample fetches them.
template <class V>
__attribute__((always_inline)) static inline void fetch_lanes(const pixel_setup& p, const typename V::I& su,
                                                              const typename V::I& sv, typename V::I t[4])
{
    using I = typename V::I;
    I x = V::template srai32<8>(su), y = V::template srai32<8>(sv);
    I index[4];
    if (p.address == 1 || !p.narrow) {
        alignas(32) int32_t xs[V::count], ys[V::count], is[4][V::count];
        V::store(xs, x);
        V::store(ys, y);
        for (int k = 0; k < V::count; ++k) {
            int32_t x0, x1, y0, y1;
            address(p, xs[k], p.width, x0, x1);
            address(p, ys[k], p.height, y0, y1);
            // Both rows lie inside the texture, so their offsets fit in 32 bits.
            int32_t r0 = static_cast<int32_t>(static_cast<int64_t>(y0) * p.width);
            int32_t r1 = static_cast<int32_t>(static_cast<int64_t>(y1) * p.width);
            is[0][k] = r0 + x0, is[1][k] = r0 + x1, is[2][k] = r1 + x0, is[3][k] = r1 + x1;
        }
        for (int c = 0; c < 4; ++c) index[c] = V::load(is[c]);
    } else {
        const I one = V::set32(1);
        I x0, x1, y0, y1;
        if (p.address == 0) {
            I mx = V::set32(static_cast<uint32_t>(p.width - 1)), my = V::set32(static_cast<uint32_t>(p.height - 1));
            x0 = V::and_(x, mx), x1 = V::and_(V::add32(x, one), mx);
            y0 = V::and_(y, my), y1 = V::and_(V::add32(y, one), my);
        } else {
            I tx = V::set32(static_cast<uint32_t>(p.width - 1)), ty = V::set32(static_cast<uint32_t>(p.height - 1));
            x0 = clamp_lanes<V>(x, tx), x1 = clamp_lanes<V>(V::add32(x, one), tx);
            y0 = clamp_lanes<V>(y, ty), y1 = clamp_lanes<V>(V::add32(y, one), ty);
        }
        // Row times width in one multiply-add of 16-bit halves: both fit, the texture being narrow.
        const I width = V::set32(static_cast<uint32_t>(p.width));
        I r0 = V::madd16(y0, width), r1 = V::madd16(y1, width);
        index[0] = V::add32(r0, x0), index[1] = V::add32(r0, x1);
        index[2] = V::add32(r1, x0), index[3] = V::add32(r1, x1);
    }
    t[0] = V::gather(p.texels, index[0]);
    if (!p.linear) return;
    for (int c = 1; c < 4; ++c) t[c] = V::gather(p.texels, index[c]);
}

// The texels at the u, v of the lanes, as sample makes them.
template <class V>
__attribute__((always_inline)) static inline lane_colour<V> sample_lanes(const pixel_setup& p, const typename V::F& u,
                                                                         const typename V::F& v)
{
    using I = typename V::I;
    I su = floor_fixed_lanes<V>(V::fadd(V::fmul(u, V::fset(p.scale_u)), V::fset(p.offset)));
    I sv = floor_fixed_lanes<V>(V::fadd(V::fmul(v, V::fset(p.scale_v)), V::fset(p.offset)));
    I t[4];
    fetch_lanes<V>(p, su, sv, t);
    if (!p.linear) return split_argb<V>(t[0]);
    const I fraction = V::set32(255);
    I wx = both_halves<V>(V::and_(su, fraction)), wy = both_halves<V>(V::and_(sv, fraction));
    lane_colour<V> top = mix_lanes<V>(split_argb<V>(t[1]), split_argb<V>(t[0]), wx);
    lane_colour<V> bottom = mix_lanes<V>(split_argb<V>(t[3]), split_argb<V>(t[2]), wx);
    return mix_lanes<V>(bottom, top, wy);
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
    case blend_inverse_source_alpha: return V::sub16(V::set16(256), w);
    default: return V::set16(256);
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
    return V::min16(V::packs32(V::template srli32<8>(lo), V::template srli32<8>(hi)), V::set16(255));
}

// 5-6-5 pixels, one to the low half of each lane, widened to 8 bits a field as shade widens one:
// each field is moved to the top of its half, then the high half of a multiply repeats its top
// bits below it.
template <class V>
__attribute__((always_inline)) static inline lane_colour<V> widen565(const typename V::I& pixels)
{
    typename V::I d = both_halves<V>(pixels);
    typename V::I br = V::mullo16(V::and_(d, halves<V>(0x001F, 0xF800)), halves<V>(2048, 1));
    typename V::I ga = V::mullo16(V::and_(d, halves<V>(0x07E0, 0)), halves<V>(32, 0));
    return {V::mulhi16(br, halves<V>(264, 264)), V::mulhi16(ga, halves<V>(260, 0))};
}

// Pixels to 5-6-5 in the low half of each lane: the kept bits of each field are weighed into
// place, eight times over so that blue's weight stays whole, and summed.
template <class V>
__attribute__((always_inline)) static inline typename V::I pack565(const lane_colour<V>& c)
{
    typename V::I s = V::add32(V::madd16(V::and_(c.br, halves<V>(0xF8, 0xF8)), halves<V>(1, 2048)),
                               V::madd16(V::and_(c.ga, halves<V>(0xFC, 0)), halves<V>(64, 0)));
    return V::template srli32<3>(s);
}

// The colour channels of the lanes' pixels in 16 fraction bits, one pixel to a lane, and their
// step over one and over all the lanes; the order of the lanes of span_start.
template <class V>
struct lane_channels {
    typename V::I value[4];
    typename V::I step[4];
    typename V::I delta[4];

    // Lane j starts at value + j * delta, wrapping as the scalar adds do in the dead lanes past a
    // span's end.
    template <int K>
    __attribute__((always_inline)) void start_channel(const __m128i& values, const __m128i& deltas)
    {
        typename V::I d = V::template broadcast<K>(deltas);
        value[K] = V::add32(V::template broadcast<K>(values), V::mullo32(V::index_ramp(), d));
        step[K] = V::template slli32<V::count == 8 ? 3 : 2>(d);
        delta[K] = d;
    }
    __attribute__((always_inline)) void start(const __m128i& values, const __m128i& deltas)
    {
        static_assert(V::count == 4 || V::count == 8);
        start_channel<0>(values, deltas), start_channel<1>(values, deltas);
        start_channel<2>(values, deltas), start_channel<3>(values, deltas);
    }
    __attribute__((always_inline)) lane_colour<V> colour() const
    {
        const typename V::I high = V::set32(0xFFFF0000u);
        return {V::or_(V::template srli32<16>(value[0]), V::and_(value[2], high)),
                V::or_(V::template srli32<16>(value[1]), V::and_(value[3], high))};
    }
    __attribute__((always_inline)) void advance()
    {
        for (int k = 0; k < 4; ++k) value[k] = V::add32(value[k], step[k]);
    }
    __attribute__((always_inline)) void back_one()
    {
        for (int k = 0; k < 4; ++k) value[k] = V::sub32(value[k], delta[k]);
    }
};

template <class V, bool Textured, int Blend, bool Fog, int Z, bool Perspective>
__attribute__((always_inline)) static inline void shade_lanes(const pixel_setup& p, const span_start& s,
                                                              const typename V::F& fi, const lane_colour<V>& diffuse,
                                                              const lane_colour<V>& extra, const typename V::F& live,
                                                              uint16_t* cp, float* zp)
{
    using F = typename V::F;
    using I = typename V::I;
    F zb = V::fadd(V::fadd(V::fset(s.z), V::fmul(V::fset(s.dz), fi)), V::fset(p.z_bias));
    if (p.clamp_z) {
        const F one = V::fset(1.0f);
        zb = select<V>(V::gt(zb, one), one, V::fand(V::ge(zb, V::fset(0.0f)), zb));
    }
    F stored = zp ? V::fload(zp) : V::fset(0.0f);
    F pass = live;
    if (Z == z_greater_equal) pass = V::fand(pass, V::ge(zb, stored));
    if (Z == z_any) pass = V::fand(pass, compare_lanes<V>(p.z_func, zb, stored));
    if (Z != z_off && V::any(pass) == 0) return;

    lane_colour<V> c = diffuse;
    I a;
    if (Textured) {
        F u = V::fadd(V::fset(s.u), V::fmul(V::fset(s.du), fi));
        F v = V::fadd(V::fset(s.v), V::fmul(V::fset(s.dv), fi));
        if (Perspective) {
            F r = V::fdiv(V::fset(1.0f), V::fadd(V::fset(s.q), V::fmul(V::fset(s.dq), fi)));
            u = V::fmul(u, r), v = V::fmul(v, r);
        }
        lane_colour<V> t = sample_lanes<V>(p, u, v);
        if (p.texture_blend == texture_blend_decal) {
            c = t;
            a = V::high_halves(t.ga);
        } else {
            c = {mul8_lanes<V>(t.br, c.br), mul8_lanes<V>(t.ga, c.ga)};
            a = V::high_halves(c.ga);
            if (p.texture_blend == texture_blend_modulate) {
                I ta = V::high_halves(t.ga);
                a = select<V>(V::eq16(ta, V::set16(255)), a, ta);
            }
        }
    } else {
        a = V::high_halves(c.ga);
    }
    I outside = V::or_(V::gt16(V::set16(static_cast<uint16_t>(p.alpha_lo)), a),
                       V::gt16(a, V::set16(static_cast<uint16_t>(p.alpha_lo + p.alpha_span))));
    pass = p.alpha_invert ? V::fand(pass, V::mask(outside)) : V::fandnot(V::mask(outside), pass);
    if (V::any(pass) == 0) return;

    if (p.specular) {
        const I top = V::set16(255);
        c = {V::min16(V::add16(c.br, extra.br), top), V::min16(V::add16(c.ga, extra.ga), top)};
    }
    if (Fog) {
        I f = V::high_halves(extra.ga);
        c = mix_lanes<V>(c, {V::set32(p.fog_br), V::set32(p.fog_ga)}, V::add16(f, V::template srli16<7>(f)));
    }
    I old = V::load_pixels(cp);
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
    V::store_pixels(cp, select<V>(V::bits(pass), pack565<V>(c), old));
    if (p.z_write) V::fstore(zp, select<V>(pass, zb, stored));
}

template <class V, bool Textured, int Blend, bool Fog, int Z, bool Perspective>
__attribute__((always_inline)) static inline void draw_span_lanes(const pixel_setup& setup, const triangle_setup& t,
                                                                  uint16_t* colour, float* depth, int32_t y, int32_t x1,
                                                                  int32_t x2)
{
    using F = typename V::F;
    constexpr int n = V::count;
    const pixel_setup p = setup;
    const span_start s = start_span<Textured, Fog, Perspective, false>(p, t, y, x1, x2);
    const bool extra = Fog || p.specular;
    uint16_t* cp = colour + x1;
    float* zp = depth ? depth + x1 : nullptr;
    lane_channels<V> diffuse{}, extras{};
    diffuse.start(s.diffuse, s.diffuse_step);
    if (extra) extras.start(s.extra, s.extra_step);
    const lane_colour<V> no_extra = {V::zero(), V::zero()};
    auto shade = [&](const F& fi, const F& live, uint16_t* c, float* z) __attribute__((always_inline)) {
        shade_lanes<V, Textured, Blend, Fog, Z, Perspective>(p, s, fi, diffuse.colour(),
                                                             extra ? extras.colour() : no_extra, live, c, z);
    };
    if (s.n < n) {
        // Too short for a whole group: through a copy, so that nothing beyond the span is touched.
        alignas(32) uint16_t c_copy[n] = {};
        alignas(32) float z_copy[n] = {};
        for (int32_t k = 0; k < s.n; ++k) c_copy[k] = cp[k], z_copy[k] = zp ? zp[k] : 0.0f;
        shade(V::ramp(), V::mask(V::gt32(V::set32(static_cast<uint32_t>(s.n)), V::index_ramp())), c_copy,
              zp ? z_copy : nullptr);
        for (int32_t k = 0; k < s.n; ++k) {
            cp[k] = c_copy[k];
            if (zp) zp[k] = z_copy[k];
        }
        return;
    }
    F fi = V::ramp();
    const F all = V::mask(V::set32(0xFFFFFFFF));
    int32_t i = 0;
    for (; i + n <= s.n; i += n) {
        shade(fi, all, cp + i, zp ? zp + i : nullptr);
        diffuse.advance();
        if (extra) extras.advance();
        fi = V::fadd(fi, V::fset(static_cast<float>(n)));
    }
    if (i == s.n) return;
    // The last few pixels: the group of the span's last ones, the pixels already drawn left out.
    int32_t back = i + n - s.n;
    for (int32_t k = 0; k < back; ++k) {
        diffuse.back_one();
        if (extra) extras.back_one();
    }
    fi = V::fsub(fi, V::fset(static_cast<float>(back)));
    int32_t j = s.n - n;
    shade(fi, V::mask(V::gt32(V::index_ramp(), V::set32(static_cast<uint32_t>(back - 1)))), cp + j,
          zp ? zp + j : nullptr);
}

template <bool Textured, int Blend, bool Fog, int Z, bool Perspective>
static void draw_span_sse2(const pixel_setup& p, const triangle_setup& t, uint16_t* colour, float* depth, int32_t y,
                           int32_t x1, int32_t x2)
{
    draw_span_lanes<sse2_lanes, Textured, Blend, Fog, Z, Perspective>(p, t, colour, depth, y, x1, x2);
}

// Flattened, so that the AVX2 operations are inlined into AVX2 code only.
template <bool Textured, int Blend, bool Fog, int Z, bool Perspective>
__attribute__((target("avx2"), flatten)) static void draw_span_avx2(const pixel_setup& p, const triangle_setup& t,
                                                                    uint16_t* colour, float* depth, int32_t y,
                                                                    int32_t x1, int32_t x2)
{
    draw_span_lanes<avx2_lanes, Textured, Blend, Fog, Z, Perspective>(p, t, colour, depth, y, x1, x2);
}

// One routine for every way of texturing, blending, fog, depth test and perspective.
constexpr int span_kinds = 2 * 3 * 2 * 3 * 2;

template <int K, int Path>
static constexpr span_routine span_of()
{
    constexpr bool textured = (K / 36) % 2 != 0, fog = (K / 6) % 2 != 0, perspective = K % 2 != 0;
    constexpr int blend = (K / 12) % 3, z = (K / 2) % 3;
    if (Path == raster_pixels_one) return draw_span<textured, blend, fog, z, perspective>;
    if (Path == raster_pixels_four) return draw_span_sse2<textured, blend, fog, z, perspective>;
    return draw_span_avx2<textured, blend, fog, z, perspective>;
}

template <int Path, size_t... K>
static constexpr std::array<span_routine, span_kinds> make_spans(std::index_sequence<K...>)
{
    return {span_of<static_cast<int>(K), Path>()...};
}

static const std::array<span_routine, span_kinds> span_tables[3] = {
    make_spans<raster_pixels_widest>(std::make_index_sequence<span_kinds>()),
    make_spans<raster_pixels_four>(std::make_index_sequence<span_kinds>()),
    make_spans<raster_pixels_one>(std::make_index_sequence<span_kinds>()),
};

static bool processor_has_avx2()
{
    __builtin_cpu_init();           // this may run before the constructors that would have
    return __builtin_cpu_supports("avx2");
}

static const bool has_avx2 = processor_has_avx2();

static span_routine pick_span(const raster_state& s, int blend, int z, bool perspective)
{
    bool textured = s.texture != nullptr;
    auto k = static_cast<size_t>(((((textured ? 1 : 0) * 3 + blend) * 2 + (s.fog ? 1 : 0)) * 3 + z) * 2 +
                                 (textured && perspective ? 1 : 0));
    uint32_t path = s.pixels < 3 ? s.pixels : uint32_t{raster_pixels_one};
    if (path == raster_pixels_widest && !has_avx2) path = raster_pixels_four;
    return span_tables[path][k];
}

static int blend_kind(const raster_state& s)
{
    if (!s.blend) return blend_off;
    return s.source_blend == blend_source_alpha && s.dest_blend == blend_inverse_source_alpha ? blend_alpha
                                                                                              : blend_any;
}

static int z_kind(const raster_state& s)
{
    if (!s.z_test || !s.depth) return z_off;
    return s.z_func == compare_greater_equal ? z_greater_equal : z_any;
}

static int64_t floor_div(int64_t n, int64_t d)
{
    int64_t q = n / d;
    return (n % d != 0 && (n < 0) != (d < 0)) ? q - 1 : q;
}

// The first pixel column at or right of an edge on successive rows, exactly, from endpoints in
// 1/16 pixel with y0 < y1. Both triangles of a shared edge see the same endpoints in the same
// order, so one gets the pixels left of it and the other the rest.
struct edge_walk {
    int64_t q, r, q_step, r_step, den;

    void start(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t row)
    {
        int64_t dy = y1 - y0, dx = x1 - x0;
        den = 16 * dy;
        int64_t num = x0 * dy + (16 * static_cast<int64_t>(row) - y0) * dx + den - 1;
        q = floor_div(num, den);
        r = num - q * den;
        q_step = floor_div(16 * dx, den);
        r_step = 16 * dx - q_step * den;
    }
    void next()
    {
        q += q_step;
        r += r_step;
        if (r >= den) ++q, r -= den;
    }
};

static pixel_setup make_pixel_setup(const raster_state& s)
{
    pixel_setup p{};
    p.fog = widen_argb(s.fog_colour & 0xFFFFFF);
    uint32_t fog = s.fog_colour & 0xFFFFFF;
    p.fog_br = fog & 0xFF00FF;
    p.fog_ga = (fog >> 8) & 0xFF;
    p.z_bias = s.z_bias;
    p.clamp_z = s.clamp_z;
    p.z_write = s.z_write && s.depth;
    p.specular = s.specular;
    p.z_func = s.z_func;
    // The alpha functions as ranges of passing alpha.
    uint32_t ref = s.alpha_ref, lo = 0, hi = 255;
    bool never = false;
    switch (s.alpha_test ? uint32_t{s.alpha_func} : uint32_t{compare_always}) {
    case compare_never: never = true; break;
    case compare_less: never = ref == 0, hi = ref - 1; break;
    case compare_equal: lo = hi = ref; break;
    case compare_less_equal: hi = ref; break;
    case compare_greater: never = ref == 255, lo = ref + 1; break;
    case compare_not_equal: lo = hi = ref, p.alpha_invert = true; break;
    case compare_greater_equal: lo = ref; break;
    default: break;
    }
    if (never) lo = 0, hi = 255, p.alpha_invert = true;
    p.alpha_lo = lo;
    p.alpha_span = hi - lo;
    p.texture_blend = s.texture_blend;
    p.source_blend = s.source_blend;
    p.dest_blend = s.dest_blend;
    if (!s.texture) return p;
    p.texels = s.texture->texels;
    p.width = s.texture->width;
    p.height = s.texture->height;
    bool pow2 = (p.width & (p.width - 1)) == 0 && (p.height & (p.height - 1)) == 0;
    p.address = !s.wrap ? 2 : pow2 ? 0 : 1;
    p.narrow = p.width < 32768 && p.height < 32768;
    p.linear = s.mag_linear;
    p.scale_u = static_cast<float>(p.width) * 256.0f;
    p.scale_v = static_cast<float>(p.height) * 256.0f;
    p.offset = p.linear ? -128.0f : 0.0f;
    return p;
}

static void choose_filter(const raster_state& s, pixel_setup& p, const setup_vertex v[3], double area)
{
    if (!s.texture || s.mag_linear == s.min_linear) return;
    // Minified when the triangle covers more texels than pixels (measured without perspective).
    double uv_area = (v[1].a[a_u] - v[0].a[a_u]) * (v[2].a[a_v] - v[0].a[a_v]) -
                     (v[2].a[a_u] - v[0].a[a_u]) * (v[1].a[a_v] - v[0].a[a_v]);
    if (v[0].a[a_q] != 1.0) uv_area /= v[0].a[a_q] * v[0].a[a_q];
    bool minified = std::fabs(uv_area) * p.width * p.height > std::fabs(area);
    p.linear = minified ? s.min_linear : s.mag_linear;
    p.offset = p.linear ? -128.0f : 0.0f;
}

static void setup_and_draw(const raster_state& s, const raster_band& band, const setup_vertex v[3],
                           bool perspective)
{
    int64_t X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = static_cast<int64_t>(std::nearbyint(v[i].x * 16.0));
        Y[i] = static_cast<int64_t>(std::nearbyint(v[i].y * 16.0));
    }
    int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0) return;
    // On the screen, y down, a positive area runs clockwise.
    if (s.cull == cull_counter_clockwise && area < 0) return;
    if (s.cull == cull_clockwise && area > 0) return;

    int top = 0, mid = 1, bottom = 2;
    if (Y[top] > Y[mid]) std::swap(top, mid);
    if (Y[mid] > Y[bottom]) std::swap(mid, bottom);
    if (Y[top] > Y[mid]) std::swap(top, mid);

    int64_t row_top = floor_div(Y[top] + 15, 16), row_mid = floor_div(Y[mid] + 15, 16);
    int64_t row_bottom = floor_div(Y[bottom] + 15, 16);
    int64_t first = std::max<int64_t>({row_top, s.clip_y1, band.first});
    int64_t end = std::min<int64_t>({row_bottom, s.clip_y2, band.end});
    if (first >= end) return;
    triangle_setup t;
    double x[3], y[3];
    for (int i = 0; i < 3; ++i) x[i] = X[i] / 16.0, y[i] = Y[i] / 16.0;
    double fa = area / 256.0;
    t.x0 = x[0], t.y0 = y[0];
    t.perspective = perspective;
    for (int i = 0; i < a_count; ++i) {
        double d1 = v[1].a[i] - v[0].a[i], d2 = v[2].a[i] - v[0].a[i];
        t.a0[i] = v[0].a[i];
        t.dx[i] = (d1 * (y[2] - y[0]) - d2 * (y[1] - y[0])) / fa;
        t.dy[i] = (d2 * (x[1] - x[0]) - d1 * (x[2] - x[0])) / fa;
    }
    order_lanes(t);
    pixel_setup p = make_pixel_setup(s);
    choose_filter(s, p, v, fa);
    span_routine span = pick_span(s, blend_kind(s), z_kind(s), perspective);

    // The long edge runs top to bottom; the middle vertex on its right makes it the left edge.
    int64_t side = (X[mid] - X[top]) * (Y[bottom] - Y[top]) - (Y[mid] - Y[top]) * (X[bottom] - X[top]);
    bool long_left = side > 0;
    int32_t row = static_cast<int32_t>(first);
    edge_walk long_edge, short_edge;
    long_edge.start(X[top], Y[top], X[bottom], Y[bottom], row);
    bool upper = row < row_mid;
    if (upper) short_edge.start(X[top], Y[top], X[mid], Y[mid], row);
    else short_edge.start(X[mid], Y[mid], X[bottom], Y[bottom], row);
    for (; row < end; ++row) {
        if (upper && row >= row_mid) {
            upper = false;
            short_edge.start(X[mid], Y[mid], X[bottom], Y[bottom], row);
        }
        {
            int64_t xl = long_left ? long_edge.q : short_edge.q;
            int64_t xr = long_left ? short_edge.q : long_edge.q;
            if (xl < s.clip_x1) xl = s.clip_x1;
            if (xr > s.clip_x2) xr = s.clip_x2;
            if (xl < xr)
                span(p, t, colour_row(s, row), s.depth ? depth_row(s, row) : nullptr, row,
                     static_cast<int32_t>(xl), static_cast<int32_t>(xr));
        }
        long_edge.next();
        short_edge.next();
    }
}

static bool finite_position(const tl_vertex& v)
{
    return std::isfinite(v.sx) && std::isfinite(v.sy) && std::isfinite(v.sz);
}

static bool valid_rhw(float rhw)
{
    return std::isfinite(rhw) && rhw > 0.0f;
}

// Perspective-correct only when it changes anything: all three rhw usable and not all equal.
static bool triangle_perspective(const raster_state& s, const tl_vertex& a, const tl_vertex& b,
                                 const tl_vertex& c)
{
    if (!s.texture || !s.perspective) return false;
    if (!valid_rhw(a.rhw) || !valid_rhw(b.rhw) || !valid_rhw(c.rhw)) return false;
    return !(a.rhw == b.rhw && b.rhw == c.rhw);
}

static void to_setup(const tl_vertex& v, const tl_vertex& colours, bool perspective, setup_vertex& o)
{
    o.x = v.sx, o.y = v.sy;
    double q = perspective ? v.rhw : 1.0;
    o.a[a_z] = v.sz;
    o.a[a_q] = q;
    o.a[a_u] = v.tu * q;
    o.a[a_v] = v.tv * q;
    o.a[a_r] = (colours.diffuse >> 16) & 255;
    o.a[a_g] = (colours.diffuse >> 8) & 255;
    o.a[a_b] = colours.diffuse & 255;
    o.a[a_a] = colours.diffuse >> 24;
    o.a[a_f] = v.specular >> 24;                // fog stays per vertex even when flat
    o.a[a_sr] = (colours.specular >> 16) & 255;
    o.a[a_sg] = (colours.specular >> 8) & 255;
    o.a[a_sb] = colours.specular & 255;
}

static setup_vertex lerp_vertex(const setup_vertex& a, const setup_vertex& b, double t)
{
    setup_vertex o;
    o.x = a.x + (b.x - a.x) * t;
    o.y = a.y + (b.y - a.y) * t;
    for (int i = 0; i < a_count; ++i) o.a[i] = a.a[i] + (b.a[i] - a.a[i]) * t;
    return o;
}

// Cuts a polygon to one side of an axis line: keep where sign * (coordinate - limit) <= 0.
static int clip_polygon(const setup_vertex* in, int n, setup_vertex* out, bool use_y, double limit, double sign)
{
    int m = 0;
    for (int i = 0; i < n; ++i) {
        const setup_vertex& a = in[i];
        const setup_vertex& b = in[(i + 1) % n];
        double da = sign * ((use_y ? a.y : a.x) - limit), db = sign * ((use_y ? b.y : b.x) - limit);
        if (da <= 0) out[m++] = a;
        if ((da <= 0) != (db <= 0)) {
            setup_vertex c = lerp_vertex(a, b, da / (da - db));
            if (use_y) c.y = limit;
            else c.x = limit;
            out[m++] = c;
        }
    }
    return m;
}

void raster_triangle(const raster_state& s, const raster_band& band, const tl_vertex& a,
                     const tl_vertex& b, const tl_vertex& c)
{
    if (!finite_position(a) || !finite_position(b) || !finite_position(c)) return;
    // Wholly above or below the band: a quick way out for the other bands' triangles.
    float top = std::min({a.sy, b.sy, c.sy}), bottom = std::max({a.sy, b.sy, c.sy});
    if (bottom < static_cast<float>(band.first) - 1.0f || top > static_cast<float>(band.end) + 1.0f) return;
    if (s.fill != fill_solid) {
        double area = (static_cast<double>(b.sx) - a.sx) * (static_cast<double>(c.sy) - a.sy) -
                      (static_cast<double>(c.sx) - a.sx) * (static_cast<double>(b.sy) - a.sy);
        if (area == 0) return;
        if (s.cull == cull_counter_clockwise && area < 0) return;
        if (s.cull == cull_clockwise && area > 0) return;
        if (s.fill == fill_point) {
            raster_point(s, band, a), raster_point(s, band, b), raster_point(s, band, c);
        } else {
            raster_line(s, band, a, b, false), raster_line(s, band, b, c, false);
            raster_line(s, band, c, a, false);
        }
        return;
    }
    bool perspective = triangle_perspective(s, a, b, c);
    setup_vertex v[3];
    to_setup(a, a, perspective, v[0]);
    to_setup(b, s.gouraud ? b : a, perspective, v[1]);
    to_setup(c, s.gouraud ? c : a, perspective, v[2]);
    bool inside = true;
    for (const setup_vertex& w : v)
        inside = inside && std::fabs(w.x) <= guard_band && std::fabs(w.y) <= guard_band;
    if (inside) {
        setup_and_draw(s, band, v, perspective);
        return;
    }
    setup_vertex p1[9], p2[9];
    int n = 3;
    for (int i = 0; i < 3; ++i) p1[i] = v[i];
    n = clip_polygon(p1, n, p2, false, guard_band, 1.0);
    n = clip_polygon(p2, n, p1, false, -guard_band, -1.0);
    n = clip_polygon(p1, n, p2, true, guard_band, 1.0);
    n = clip_polygon(p2, n, p1, true, -guard_band, -1.0);
    for (int i = 1; i + 1 < n; ++i) {
        setup_vertex tri[3] = {p1[0], p1[i], p1[i + 1]};
        setup_and_draw(s, band, tri, perspective);
    }
}

// ---- Lines and points -------------------------------------------------------------------------

// Shades one pixel from attributes given as for a vertex; used by lines and points, which are
// few, so one generic path serves them.
static void shade_at(const raster_state& s, const pixel_setup& p, int32_t x, int32_t y,
                     const setup_vertex& v)
{
    uint32_t c[a_count];
    for (int k = first_colour; k < a_count; ++k) {
        double value = v.a[k];
        c[k] = value <= 0 ? 0 : value >= 255 ? 255 : static_cast<uint32_t>(value + 0.5);
    }
    __m128i diffuse = widen_argb(c[a_a] << 24 | c[a_r] << 16 | c[a_g] << 8 | c[a_b]);
    __m128i extra = widen_argb(c[a_f] << 24 | c[a_sr] << 16 | c[a_sg] << 8 | c[a_sb]);
    float u = static_cast<float>(v.a[a_u] / v.a[a_q]), w = static_cast<float>(v.a[a_v] / v.a[a_q]);
    float z = static_cast<float>(v.a[a_z]);
    uint16_t* cp = colour_row(s, y) + x;
    float* zp = s.depth ? depth_row(s, y) + x : nullptr;
    bool z_test = s.z_test && s.depth;
    if (s.texture) {
        if (s.blend) {
            if (z_test) shade<true, blend_any, true, z_any>(p, z, u, w, diffuse, extra, cp, zp);
            else shade<true, blend_any, true, z_off>(p, z, u, w, diffuse, extra, cp, zp);
        } else {
            if (z_test) shade<true, blend_off, true, z_any>(p, z, u, w, diffuse, extra, cp, zp);
            else shade<true, blend_off, true, z_off>(p, z, u, w, diffuse, extra, cp, zp);
        }
    } else {
        if (s.blend) {
            if (z_test) shade<false, blend_any, true, z_any>(p, z, u, w, diffuse, extra, cp, zp);
            else shade<false, blend_any, true, z_off>(p, z, u, w, diffuse, extra, cp, zp);
        } else {
            if (z_test) shade<false, blend_off, true, z_any>(p, z, u, w, diffuse, extra, cp, zp);
            else shade<false, blend_off, true, z_off>(p, z, u, w, diffuse, extra, cp, zp);
        }
    }
}

static pixel_setup make_point_setup(const raster_state& s)
{
    pixel_setup p = make_pixel_setup(s);
    if (!s.fog) p.fog = _mm_setzero_si128();
    return p;
}

static inline bool inside_clip(const raster_state& s, const raster_band& band, int64_t x, int64_t y)
{
    return x >= s.clip_x1 && x < s.clip_x2 && y >= s.clip_y1 && y < s.clip_y2 &&
           row_in_band(band, static_cast<int32_t>(y));
}

static inline int64_t round_pixel(double v)
{
    return static_cast<int64_t>(std::floor(v + 0.5));
}

// Lines and points take fog only when it is on: the generic shade always blends towards the fog
// colour by the factor, so the factor is made 255 when fog is off.
static void point_vertex(const raster_state& s, const tl_vertex& v, const tl_vertex& colours,
                         bool perspective, setup_vertex& o)
{
    to_setup(v, colours, perspective, o);
    if (!s.fog) o.a[a_f] = 255;
}

void raster_point(const raster_state& s, const raster_band& band, const tl_vertex& a)
{
    if (!finite_position(a) || std::fabs(a.sx) > guard_band || std::fabs(a.sy) > guard_band) return;
    int64_t x = round_pixel(a.sx), y = round_pixel(a.sy);
    if (!inside_clip(s, band, x, y)) return;
    setup_vertex v;
    point_vertex(s, a, a, false, v);
    shade_at(s, make_point_setup(s), static_cast<int32_t>(x), static_cast<int32_t>(y), v);
}

void raster_line(const raster_state& s, const raster_band& band, const tl_vertex& a,
                 const tl_vertex& b, bool last_pixel)
{
    if (!finite_position(a) || !finite_position(b)) return;
    bool perspective = s.texture && s.perspective && valid_rhw(a.rhw) && valid_rhw(b.rhw);
    setup_vertex va, vb;
    point_vertex(s, a, a, perspective, va);
    point_vertex(s, b, s.gouraud ? b : a, perspective, vb);
    // Cut to the guard band first so that the pixel walk stays short and exact.
    double t0 = 0, t1 = 1;
    double dx = vb.x - va.x, dy = vb.y - va.y;
    auto cut = [&](double p, double q) {     // keep where t * p <= q
        if (p == 0) return q >= 0;
        double r = q / p;
        if (p < 0) t0 = r > t0 ? r : t0;
        else t1 = r < t1 ? r : t1;
        return t0 <= t1;
    };
    if (!cut(dx, guard_band - va.x) || !cut(-dx, guard_band + va.x) ||
        !cut(dy, guard_band - va.y) || !cut(-dy, guard_band + va.y))
        return;
    bool cut_end = t1 < 1;
    if (t0 > 0 || t1 < 1) {
        setup_vertex na = lerp_vertex(va, vb, t0), nb = lerp_vertex(va, vb, t1);
        va = na, vb = nb;
        dx = vb.x - va.x, dy = vb.y - va.y;
    }
    pixel_setup p = make_point_setup(s);
    bool x_major = std::fabs(dx) >= std::fabs(dy);
    double major0 = x_major ? va.x : va.y, major1 = x_major ? vb.x : vb.y;
    double minor0 = x_major ? va.y : va.x, dminor = x_major ? dy : dx, dmajor = x_major ? dx : dy;
    int64_t m0 = round_pixel(major0), m1 = round_pixel(major1);
    if (m0 == m1) {
        if (!last_pixel || cut_end) return;
        int64_t n = round_pixel(minor0);
        int64_t x = x_major ? m0 : n, y = x_major ? n : m0;
        if (inside_clip(s, band, x, y)) shade_at(s, p, static_cast<int32_t>(x), static_cast<int32_t>(y), va);
        return;
    }
    int64_t step = m1 > m0 ? 1 : -1;
    int64_t count = (m1 - m0) * step + (last_pixel && !cut_end ? 1 : 0);
    // Only the steps whose major coordinate lies inside the clip rectangle.
    int64_t lo = x_major ? s.clip_x1 : s.clip_y1, hi = (x_major ? s.clip_x2 : s.clip_y2) - 1;
    int64_t k0 = 0, k1 = count - 1;
    if (step > 0) {
        if (m0 < lo) k0 = lo - m0;
        if (m0 + k1 > hi) k1 = hi - m0;
    } else {
        if (m0 > hi) k0 = m0 - hi;
        if (m0 - k1 < lo) k1 = m0 - lo;
    }
    for (int64_t k = k0; k <= k1; ++k) {
        int64_t m = m0 + k * step;
        double t = (static_cast<double>(m) - major0) / dmajor;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        int64_t n = round_pixel(minor0 + t * dminor);
        int64_t x = x_major ? m : n, y = x_major ? n : m;
        if (!inside_clip(s, band, x, y)) continue;
        shade_at(s, p, static_cast<int32_t>(x), static_cast<int32_t>(y), lerp_vertex(va, vb, t));
    }
}

void raster_clear(const raster_state& s, const raster_band& band, int32_t x1, int32_t y1,
                  int32_t x2, int32_t y2, bool colour, uint16_t pixel, bool depth, float z)
{
    if (x1 < s.clip_x1) x1 = s.clip_x1;
    if (y1 < s.clip_y1) y1 = s.clip_y1;
    if (x2 > s.clip_x2) x2 = s.clip_x2;
    if (y2 > s.clip_y2) y2 = s.clip_y2;
    if (x1 >= x2 || y1 >= y2) return;
    for (int32_t y = y1; y < y2; ++y) {
        if (!row_in_band(band, y)) continue;
        if (colour) {
            uint16_t* row = colour_row(s, y);
            for (int32_t x = x1; x < x2; ++x) row[x] = pixel;
        }
        if (depth && s.depth) {
            float* row = depth_row(s, y);
            for (int32_t x = x1; x < x2; ++x) row[x] = z;
        }
    }
}

} // namespace platform
