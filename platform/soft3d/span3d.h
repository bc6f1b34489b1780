// platform/soft3d/span3d.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <utility>
#include <immintrin.h>

#include "platform/soft3d/shade3d.h"
#include "platform/soft3d/span_variants.h"

// The spans of a triangle: the planes of its attributes, where a span starts and how its values
// step, and the routines that shade one span, one for every way of texturing, blending, fog,
// depth test and perspective, in ways that give the same pixels (one pixel at a time, four to an
// SSE2 register, eight to an AVX2 one, eight or sixteen with AVX-512). The set-up here is inline
// and internal to each unit that includes it, as in shade3d.h.

namespace platform {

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
    // The steps again as a span takes them: lane_step whole, and z, q, u and v in single precision.
    alignas(16) int32_t lane_delta[8];
    alignas(16) float plane_step[4];
    // Set where the triangle's own set-up knows that every span of its rows starts and ends with
    // its colour channels inside 0..255 (see colours_stay_in_range), so that a span's start need
    // not test them. order_lanes clears it, so planes set by hand are tested.
    bool colours_in_range;
};

// The spans of a run of a triangle's rows, one a row from row y on: row y + k has the pixels from
// x[k].x1 to one before x[k].x2, none where x1 >= x2. A run at a time, so that what a span routine
// makes of the state and the triangle serves every row of the run.
struct span_x {
    int32_t x1, x2;
};
struct span_rows {
    uint16_t* colour;               // row y of the target
    float* depth;                   // row y of the depth buffer, or null
    intptr_t colour_pitch;          // bytes from one row to the next
    intptr_t depth_pitch;           // 0 without depth
    int32_t y, count;
    const span_x* x;
};
using span_routine = void (*)(const pixel_setup& p, const triangle_setup& t, const span_rows& rows);

// Calls draw(colour, depth, y, x1, x2) for each span of the rows that has pixels.
template <class Draw>
__attribute__((always_inline)) static inline void for_each_span(const span_rows& rows, Draw draw)
{
    auto* colour = reinterpret_cast<uint8_t*>(rows.colour);
    auto* depth = reinterpret_cast<uint8_t*>(rows.depth);
    for (int32_t k = 0; k < rows.count; ++k) {
        if (rows.x[k].x1 < rows.x[k].x2)
            draw(reinterpret_cast<uint16_t*>(colour), reinterpret_cast<float*>(depth), rows.y + k, rows.x[k].x1,
                 rows.x[k].x2);
        colour += rows.colour_pitch;
        depth += rows.depth_pitch;
    }
}


// Makes the lane-ordered copies of the colour planes once the planes are set.
void order_lanes(triangle_setup& t);

// The span routine of the state, in the way its pixels field asks for (the widest the processor
// has for raster_pixels_widest).
span_routine pick_span(const raster_state& s, bool perspective);
// The raster_pixels_ way that pick_span takes for pixels on this processor.
uint8_t span_way(uint8_t pixels);

// The routines of one way come in parts, so that no one unit takes long to build: untextured,
// textured without perspective and textured with it, each for one way of blending (blend_off,
// blend_alpha, blend_any). A part holds a routine for every way of fog and depth test, in the
// order of span_part_index.
constexpr int span_part_kinds = 2 * 3;
struct span_part {
    span_routine routine[span_part_kinds];
};
constexpr int span_part_index(bool fog, int z)
{
    return (fog ? 1 : 0) * 3 + z;
}

// A part of Span<Textured, Blend, fog, z, Perspective>::draw for every fog and z.
template <template <bool, int, bool, int, bool> class Span, bool Textured, int Blend, bool Perspective, size_t... K>
constexpr span_part make_span_part(std::index_sequence<K...>)
{
    return {{Span<Textured, Blend, K / 3 != 0, static_cast<int>(K % 3), Perspective>::draw...}};
}

// The parts of the lanes' ways, one for each line of span_variants.h: four_pixel in SSE2,
// eight_pixel and eight_and_four_pixel (the spans shorter than eight pixels, and the last four or
// fewer of the others, four at a time in 128-bit registers) only for a processor with AVX2,
// masked_eight_pixel and sixteen_pixel (sixteen to a 512-bit register) only for one with AVX-512
// F, BW, DQ and VL.
#define declare_span_variant(isa, way, texture, wrap, blend) \
    extern const span_part span_part_name(way, texture, wrap, blend);
span_variant_list(declare_span_variant)
#undef declare_span_variant

// Constants of the lane routines, each repeated across a row as wide as the widest lane type, in
// memory whose values the units that use them cannot see: where a constant is known, the compiler
// makes it again in every group of pixels out of a general register (a move and a broadcast, on
// the vector ports), where an operand read from memory costs no instruction of its own.
enum {
    lane_low_bytes,                 // 0x00FF00FF: blue and red of an ARGB texel
    lane_255_halves,                // 255 in both 16-bit halves
    lane_256_halves,
    lane_255,                       // the fraction of a position in 1/256 texel
    lane_1,                         // 1, 2, 3: the lanes broadcast<K> picks
    lane_2,
    lane_3,
    lane_one_float,                 // 1.0f
    lane_below_float,               // -2^30 and 2^30 as floats: the range of floor_fixed
    lane_above_float,
    lane_565_br_fields,             // widen565: the fields of blue and red, their weights into
    lane_565_br_shifts,             // place and the weights that repeat their top bits
    lane_565_br_repeat,
    lane_565_g_field,               // the same for green
    lane_565_g_shift,
    lane_565_g_repeat,
    lane_br_kept,                   // pack565: the bits of blue and red kept, their weights
    lane_br_weights,
    lane_g_kept,                    // the same for green
    lane_g_weight,
    lane_high_halves,               // 0xFFFF0000
    lane_constant_count
};
struct alignas(64) lane_constant_rows {
    uint32_t row[lane_constant_count][lane_row_width];
};
extern const lane_constant_rows lane_constants;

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

// The four lanes from first at a span's start, in 16 fraction bits before the floor: two
// channels to a register, four in the units built for AVX2, each as span_channel makes it.
#ifdef __AVX2__
static inline __m256d fixed_lane_starts(const triangle_setup& t, int first, double ox, double oy)
{
    __m256d start = _mm256_add_pd(
        _mm256_add_pd(_mm256_loadu_pd(t.lane_a0 + first), _mm256_mul_pd(_mm256_loadu_pd(t.lane_dx + first), _mm256_set1_pd(ox))),
        _mm256_mul_pd(_mm256_loadu_pd(t.lane_dy + first), _mm256_set1_pd(oy)));
    return _mm256_add_pd(_mm256_mul_pd(start, _mm256_set1_pd(65536.0)), _mm256_set1_pd(32768.0));
}
#else
static inline __m128d fixed_lane_starts(const triangle_setup& t, int k, const __m128d& ox, const __m128d& oy)
{
    __m128d start = _mm_add_pd(_mm_add_pd(_mm_load_pd(t.lane_a0 + k), _mm_mul_pd(_mm_load_pd(t.lane_dx + k), ox)),
                               _mm_mul_pd(_mm_load_pd(t.lane_dy + k), oy));
    return _mm_add_pd(_mm_mul_pd(start, _mm_set1_pd(65536.0)), _mm_set1_pd(32768.0));
}
#endif

// span_lanes for the four lanes from first, without a branch per channel, in the common case
// where neither end of the span leaves 0..255; false otherwise.
static inline bool quick_span_lanes(const triangle_setup& t, int first, double ox, double oy, int32_t n,
                                    __m128i& value, __m128i& delta)
{
#ifdef __AVX2__
    __m256d x = fixed_lane_starts(t, first, ox, oy);
    // The predicates of the SSE2 compares: false for NaN.
    __m256d ok = _mm256_and_pd(_mm256_cmp_pd(x, _mm256_setzero_pd(), _CMP_GE_OS),
                               _mm256_cmp_pd(x, _mm256_set1_pd(16777216.0), _CMP_LT_OS));
    __m128i v = _mm256_cvttpd_epi32(x);
    __m256d end = _mm256_add_pd(_mm256_cvtepi32_pd(v), _mm256_mul_pd(_mm256_loadu_pd(t.lane_step + first), _mm256_set1_pd(n - 1)));
    ok = _mm256_and_pd(ok, _mm256_and_pd(_mm256_cmp_pd(end, _mm256_setzero_pd(), _CMP_GE_OS),
                                         _mm256_cmp_pd(end, _mm256_set1_pd(0xFFFFFF), _CMP_LE_OS)));
    if (_mm256_movemask_pd(ok) != 15)
        return false;
    value = v;
#else
    const __m128d zero = _mm_setzero_pd(), top = _mm_set1_pd(0xFFFFFF), above = _mm_set1_pd(16777216.0);
    const __m128d dox = _mm_set1_pd(ox), doy = _mm_set1_pd(oy), last = _mm_set1_pd(n - 1);
    __m128d ok = _mm_castsi128_pd(_mm_set1_epi32(-1));
    __m128i v[2];
    for (int h = 0; h < 2; ++h) {
        int k = first + 2 * h;
        __m128d x = fixed_lane_starts(t, k, dox, doy);
        // Inside 0 .. 2^24 the truncation is the floor, and NaN fails the test as it should.
        ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmpge_pd(x, zero), _mm_cmplt_pd(x, above)));
        v[h] = _mm_cvttpd_epi32(x);
        __m128d end = _mm_add_pd(_mm_cvtepi32_pd(v[h]), _mm_mul_pd(_mm_load_pd(t.lane_step + k), last));
        ok = _mm_and_pd(ok, _mm_and_pd(_mm_cmpge_pd(end, zero), _mm_cmple_pd(end, top)));
    }
    if (_mm_movemask_pd(ok) != 3)
        return false;
    value = _mm_unpacklo_epi64(v[0], v[1]);
#endif
    delta = _mm_load_si128(reinterpret_cast<const __m128i*>(t.lane_delta + first));
    return true;
}

// The depth and texture planes, the first four (z, q, u, v), at a span's start and their steps
// along it in single precision: plane by plane in the reference, here two or four at a time with
// the same operations.
static_assert(a_z == 0 && a_q == 1 && a_u == 2 && a_v == 3);
static inline void start_planes(const triangle_setup& t, double ox, double oy, float at[4], float step[4])
{
#ifdef __AVX2__
    __m256d v = _mm256_add_pd(_mm256_add_pd(_mm256_loadu_pd(t.a0), _mm256_mul_pd(_mm256_loadu_pd(t.dx), _mm256_set1_pd(ox))),
                              _mm256_mul_pd(_mm256_loadu_pd(t.dy), _mm256_set1_pd(oy)));
    _mm_storeu_ps(at, _mm256_cvtpd_ps(v));
#else
    const __m128d dox = _mm_set1_pd(ox), doy = _mm_set1_pd(oy);
    __m128 f[2];
    for (int h = 0; h < 2; ++h) {
        f[h] = _mm_cvtpd_ps(_mm_add_pd(_mm_add_pd(_mm_loadu_pd(t.a0 + 2 * h), _mm_mul_pd(_mm_loadu_pd(t.dx + 2 * h), dox)),
                                       _mm_mul_pd(_mm_loadu_pd(t.dy + 2 * h), doy)));
    }
    _mm_storeu_ps(at, _mm_movelh_ps(f[0], f[1]));
#endif
    _mm_storeu_ps(step, _mm_load_ps(t.plane_step));
}

// quick_span_lanes where its tests are known to pass (triangle_setup::colours_in_range): the
// channels at the span's start.
static inline __m128i span_lanes_in_range(const triangle_setup& t, int first, double ox, double oy)
{
#ifdef __AVX2__
    return _mm256_cvttpd_epi32(fixed_lane_starts(t, first, ox, oy));
#else
    const __m128d dox = _mm_set1_pd(ox), doy = _mm_set1_pd(oy);
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(fixed_lane_starts(t, first, dox, doy)),
                              _mm_cvttpd_epi32(fixed_lane_starts(t, first + 2, dox, doy)));
#endif
}

// The same for the fog factor alone, the last of the extra lanes, in that lane of the result.
static inline __m128i fog_lane_in_range(const triangle_setup& t, double ox, double oy)
{
    __m128d start = _mm_add_sd(_mm_add_sd(_mm_load_sd(t.lane_a0 + 7), _mm_mul_sd(_mm_load_sd(t.lane_dx + 7), _mm_set_sd(ox))),
                               _mm_mul_sd(_mm_load_sd(t.lane_dy + 7), _mm_set_sd(oy)));
    int32_t v = _mm_cvttsd_si32(_mm_add_sd(_mm_mul_sd(start, _mm_set_sd(65536.0)), _mm_set_sd(32768.0)));
    return _mm_set_epi32(v, 0, 0, 0);
}

static inline __m128i lanes16(__m128i fixed)
{
    __m128i c = _mm_srli_epi32(fixed, 16);
    return _mm_packs_epi32(c, c);
}

// Where a span starts and how its values step from one pixel to the next.
struct span_start {
    int32_t n;                      // pixels
    // z, q, u and v at the start and their steps, by a_z, a_q, a_u, a_v (written as the planes
    // are made, four at a time, and read one at a time).
    alignas(16) float at[4];
    alignas(16) float step[4];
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
    if (Reference) {
        s.at[a_z] = static_cast<float>(at(a_z)), s.step[a_z] = static_cast<float>(t.dx[a_z]);
        if (Textured) {
            s.at[a_u] = static_cast<float>(at(a_u)), s.step[a_u] = static_cast<float>(t.dx[a_u]);
            s.at[a_v] = static_cast<float>(at(a_v)), s.step[a_v] = static_cast<float>(t.dx[a_v]);
            if (Perspective)
                s.at[a_q] = static_cast<float>(at(a_q)), s.step[a_q] = static_cast<float>(t.dx[a_q]);
        }
    } else {
        // All four, whatever is textured: as cheap as one.
        start_planes(t, ox, oy, s.at, s.step);
    }
    if (!Reference && t.colours_in_range) {
        s.diffuse = span_lanes_in_range(t, 0, ox, oy);
        s.diffuse_step = _mm_load_si128(reinterpret_cast<const __m128i*>(t.lane_delta));
        if (p.specular) {
            s.extra = span_lanes_in_range(t, 4, ox, oy);
            s.extra_step = _mm_load_si128(reinterpret_cast<const __m128i*>(t.lane_delta + 4));
        } else if (Fog) {
            s.extra = fog_lane_in_range(t, ox, oy);
            s.extra_step = _mm_set_epi32(t.lane_delta[7], 0, 0, 0);
        } else {
            s.extra = s.extra_step = _mm_setzero_si128();
        }
        return s;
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

} // namespace platform
