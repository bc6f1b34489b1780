// platform/soft3d/span3d.cpp
#include "platform/soft3d/span3d.h"

#include <cpuid.h>

namespace platform {

static constexpr uint32_t halves(uint32_t low, uint32_t high)
{
    return high << 16 | low;
}

// Each row is one value repeated, in the order of the enum.
static constexpr uint32_t lane_constant_values[lane_constant_count] = {
    0x00FF00FF, halves(255, 255), halves(256, 256), 255, 1, 2, 3,
    0x3F800000, 0xCE800000, 0x4E800000,
    halves(0x001F, 0xF800), halves(2048, 1), halves(264, 264),
    halves(0x07E0, 0), halves(32, 0), halves(260, 0),
    halves(0xF8, 0xF8), halves(1, 2048), halves(0xFC, 0), halves(64, 0),
    halves(0, 0xFFFF),
};

static constexpr lane_constant_rows repeat_lane_constants()
{
    lane_constant_rows r{};
    for (int k = 0; k < lane_constant_count; ++k)
        for (int i = 0; i < lane_row_width; ++i)
            r.row[k][i] = lane_constant_values[k];
    return r;
}

const lane_constant_rows lane_constants = repeat_lane_constants();

// Two lanes at a time, for what a triangle's set-up costs. The lane order pairs the planes as
// (b, g), (r, a), (sb, sg), (sr, f): r g b a and f sr sg sb are each two pairs of neighbours.
static_assert(a_r == 4 && a_g == 5 && a_b == 6 && a_a == 7 && a_f == 8 && a_sr == 9 && a_sg == 10 && a_sb == 11);
static inline void lane_pairs(const double* planes, double* lanes)
{
    __m128d r_g = _mm_loadu_pd(planes + a_r), b_a = _mm_loadu_pd(planes + a_b);
    __m128d f_sr = _mm_loadu_pd(planes + a_f), sg_sb = _mm_loadu_pd(planes + a_sg);
    _mm_store_pd(lanes, _mm_shuffle_pd(b_a, r_g, 2));
    _mm_store_pd(lanes + 2, _mm_shuffle_pd(r_g, b_a, 2));
    _mm_store_pd(lanes + 4, _mm_shuffle_pd(sg_sb, sg_sb, 1));
    _mm_store_pd(lanes + 6, _mm_shuffle_pd(f_sr, f_sr, 1));
}

// floor_limited of two values: the same clamp (NaN to the low end, as max and min take their
// second operand for it), then the floor by rounding to a whole number, which is exact inside
// the clamp (below 2^51), less one where that rounded up.
static inline __m128d floor_limited_pair(__m128d x)
{
    const __m128d whole = _mm_set1_pd(6755399441055744.0);     // 1.5 * 2^52
    x = _mm_min_pd(_mm_max_pd(x, _mm_set1_pd(-1e15)), _mm_set1_pd(1e15));
    __m128d r = _mm_sub_pd(_mm_add_pd(x, whole), whole);
    return _mm_sub_pd(r, _mm_and_pd(_mm_cmpgt_pd(r, x), _mm_set1_pd(1.0)));
}

void order_lanes(triangle_setup& t)
{
    lane_pairs(t.a0, t.lane_a0);
    lane_pairs(t.dx, t.lane_dx);
    lane_pairs(t.dy, t.lane_dy);
    for (int k = 0; k < 8; k += 2) {
        __m128d dx = _mm_load_pd(t.lane_dx + k);
        __m128d step = floor_limited_pair(_mm_add_pd(_mm_mul_pd(dx, _mm_set1_pd(65536.0)), _mm_set1_pd(0.5)));
        _mm_store_pd(t.lane_step + k, step);
        // Past the range of 32 bits (only for planes too steep for any span), the conversion's
        // own 0x80000000, as a span's start made it.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(t.lane_delta + k), _mm_cvttpd_epi32(step));
    }
    _mm_store_ps(t.plane_step, _mm_movelh_ps(_mm_cvtpd_ps(_mm_loadu_pd(t.dx)), _mm_cvtpd_ps(_mm_loadu_pd(t.dx + 2))));
    t.colours_in_range = false;
}

// The reference: every pixel through shade on its own.
template <bool Textured, int Blend, bool Fog, int Z, bool Perspective>
struct reference_span {
    static void draw(const pixel_setup& setup, const triangle_setup& t, const span_rows& rows)
    {
        const pixel_setup p = setup;
        for_each_span(rows, [&](uint16_t* colour, float* depth, int32_t y, int32_t x1, int32_t x2) {
            draw_span(p, t, colour, depth, y, x1, x2);
        });
    }
    static void draw_span(const pixel_setup& p, const triangle_setup& t, uint16_t* colour, float* depth, int32_t y,
                          int32_t x1, int32_t x2)
    {
        const span_start s = start_span<Textured, Fog, Perspective, true>(p, t, y, x1, x2);
        __m128i diffuse = s.diffuse, extra = s.extra;
        uint16_t* cp = colour + x1;
        float* zp = depth ? depth + x1 : nullptr;
        for (int32_t i = 0; i < s.n; ++i) {
            float fi = static_cast<float>(i);
            float u = 0, v = 0;
            if (Textured) {
                u = s.at[a_u] + s.step[a_u] * fi, v = s.at[a_v] + s.step[a_v] * fi;
                if (Perspective) {
                    float r = 1.0f / (s.at[a_q] + s.step[a_q] * fi);
                    u *= r, v *= r;
                }
            }
            // The fog factor sits in the specular alpha lane, where the add of specular lands it
            // on the colour's alpha; alpha is read before that add.
            __m128i e = lanes16(extra);
            shade<Textured, Blend, Fog, Z>(p, s.at[a_z] + s.step[a_z] * fi, u, v, lanes16(diffuse), e, cp + i, zp ? zp + i : nullptr);
            diffuse = _mm_add_epi32(diffuse, s.diffuse_step);
            extra = _mm_add_epi32(extra, s.extra_step);
        }
    }
};

constexpr auto part_kinds = std::make_index_sequence<span_part_kinds>();
static const span_part one_pixel_untextured_spans[3] = {
    make_span_part<reference_span, false, blend_off, false>(part_kinds),
    make_span_part<reference_span, false, blend_alpha, false>(part_kinds),
    make_span_part<reference_span, false, blend_any, false>(part_kinds),
};
static const span_part one_pixel_affine_spans[3] = {
    make_span_part<reference_span, true, blend_off, false>(part_kinds),
    make_span_part<reference_span, true, blend_alpha, false>(part_kinds),
    make_span_part<reference_span, true, blend_any, false>(part_kinds),
};
static const span_part one_pixel_projective_spans[3] = {
    make_span_part<reference_span, true, blend_off, true>(part_kinds),
    make_span_part<reference_span, true, blend_alpha, true>(part_kinds),
    make_span_part<reference_span, true, blend_any, true>(part_kinds),
};

// The parts of each way, in the order of the raster_pixels_ values (the widest taken as it is
// resolved), then untextured, affine, projective, and affine and projective for the states of
// wrapped_bilinear (the same as the two before where a way has none of its own), then blend_off,
// blend_alpha and blend_any.
static const span_part* const span_ways[7][5][3] = {
    {},
    {{&four_pixel_untextured_blend_off_spans, &four_pixel_untextured_blend_alpha_spans, &four_pixel_untextured_blend_any_spans},
     {&four_pixel_affine_blend_off_spans, &four_pixel_affine_blend_alpha_spans, &four_pixel_affine_blend_any_spans},
     {&four_pixel_projective_blend_off_spans, &four_pixel_projective_blend_alpha_spans, &four_pixel_projective_blend_any_spans},
     {&four_pixel_affine_blend_off_spans, &four_pixel_affine_blend_alpha_spans, &four_pixel_affine_blend_any_spans},
     {&four_pixel_projective_blend_off_spans, &four_pixel_projective_blend_alpha_spans, &four_pixel_projective_blend_any_spans}},
    {{&one_pixel_untextured_spans[0], &one_pixel_untextured_spans[1], &one_pixel_untextured_spans[2]},
     {&one_pixel_affine_spans[0], &one_pixel_affine_spans[1], &one_pixel_affine_spans[2]},
     {&one_pixel_projective_spans[0], &one_pixel_projective_spans[1], &one_pixel_projective_spans[2]},
     {&one_pixel_affine_spans[0], &one_pixel_affine_spans[1], &one_pixel_affine_spans[2]},
     {&one_pixel_projective_spans[0], &one_pixel_projective_spans[1], &one_pixel_projective_spans[2]}},
    {{&eight_pixel_untextured_blend_off_spans, &eight_pixel_untextured_blend_alpha_spans, &eight_pixel_untextured_blend_any_spans},
     {&eight_pixel_affine_blend_off_spans, &eight_pixel_affine_blend_alpha_spans, &eight_pixel_affine_blend_any_spans},
     {&eight_pixel_projective_blend_off_spans, &eight_pixel_projective_blend_alpha_spans, &eight_pixel_projective_blend_any_spans},
     {&eight_pixel_affine_wrapped_blend_off_spans, &eight_pixel_affine_wrapped_blend_alpha_spans,
      &eight_pixel_affine_wrapped_blend_any_spans},
     {&eight_pixel_projective_wrapped_blend_off_spans, &eight_pixel_projective_wrapped_blend_alpha_spans,
      &eight_pixel_projective_wrapped_blend_any_spans}},
    {{&masked_eight_pixel_untextured_blend_off_spans, &masked_eight_pixel_untextured_blend_alpha_spans, &masked_eight_pixel_untextured_blend_any_spans},
     {&masked_eight_pixel_affine_blend_off_spans, &masked_eight_pixel_affine_blend_alpha_spans, &masked_eight_pixel_affine_blend_any_spans},
     {&masked_eight_pixel_projective_blend_off_spans, &masked_eight_pixel_projective_blend_alpha_spans, &masked_eight_pixel_projective_blend_any_spans},
     {&masked_eight_pixel_affine_wrapped_blend_off_spans, &masked_eight_pixel_affine_wrapped_blend_alpha_spans,
      &masked_eight_pixel_affine_wrapped_blend_any_spans},
     {&masked_eight_pixel_projective_wrapped_blend_off_spans, &masked_eight_pixel_projective_wrapped_blend_alpha_spans,
      &masked_eight_pixel_projective_wrapped_blend_any_spans}},
    {{&sixteen_pixel_untextured_blend_off_spans, &sixteen_pixel_untextured_blend_alpha_spans, &sixteen_pixel_untextured_blend_any_spans},
     {&sixteen_pixel_affine_blend_off_spans, &sixteen_pixel_affine_blend_alpha_spans, &sixteen_pixel_affine_blend_any_spans},
     {&sixteen_pixel_projective_blend_off_spans, &sixteen_pixel_projective_blend_alpha_spans, &sixteen_pixel_projective_blend_any_spans},
     {&sixteen_pixel_affine_wrapped_blend_off_spans, &sixteen_pixel_affine_wrapped_blend_alpha_spans,
      &sixteen_pixel_affine_wrapped_blend_any_spans},
     {&sixteen_pixel_projective_wrapped_blend_off_spans, &sixteen_pixel_projective_wrapped_blend_alpha_spans,
      &sixteen_pixel_projective_wrapped_blend_any_spans}},
    {{&eight_and_four_pixel_untextured_blend_off_spans, &eight_and_four_pixel_untextured_blend_alpha_spans, &eight_and_four_pixel_untextured_blend_any_spans},
     {&eight_and_four_pixel_affine_blend_off_spans, &eight_and_four_pixel_affine_blend_alpha_spans, &eight_and_four_pixel_affine_blend_any_spans},
     {&eight_and_four_pixel_projective_blend_off_spans, &eight_and_four_pixel_projective_blend_alpha_spans, &eight_and_four_pixel_projective_blend_any_spans},
     {&eight_and_four_pixel_affine_wrapped_blend_off_spans, &eight_and_four_pixel_affine_wrapped_blend_alpha_spans,
      &eight_and_four_pixel_affine_wrapped_blend_any_spans},
     {&eight_and_four_pixel_projective_wrapped_blend_off_spans, &eight_and_four_pixel_projective_wrapped_blend_alpha_spans,
      &eight_and_four_pixel_projective_wrapped_blend_any_spans}},
};

// On an AMD processor, its family and model as cpuid's leaf 1 gives them (the extended fields
// added where the base family is 0Fh); false on any other.
static bool amd_family(unsigned& family, unsigned& model)
{
    unsigned a = 0, b = 0, c = 0, d = 0;
    // The vendor's name, "AuthenticAMD", in b, d and c.
    if (!__get_cpuid(0, &a, &b, &c, &d) || b != 0x68747541 || d != 0x69746E65 || c != 0x444D4163)
        return false;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    family = (a >> 8) & 0xF, model = (a >> 4) & 0xF;
    if (family == 0xF) {
        family += (a >> 20) & 0xFF;
        model |= ((a >> 16) & 0xF) << 4;
    }
    return true;
}

// Whether the processor does 512-bit work at the speed of 256-bit work: AMD's from family 1Ah
// on, whose vector units are 512 bits wide. There sixteen pixels to a register shade a span
// faster than eight. Not so on a processor that lowers its clock for 512-bit work or runs it
// on fewer ports (the Xeons it was measured on), nor, presumably, on one that splits it into
// two 256-bit halves (AMD's family 19h, not measured): they keep eight.
static bool full_width_512()
{
    unsigned family = 0, model = 0;
    return amd_family(family, model) && family >= 0x1A;
}

// Whether the processor splits each 256-bit operation into two 128-bit ones: AMD's of family 15h
// and of family 17h below model 30h, whose vector units are 128 bits wide. There a group of four
// pixels in a 128-bit register costs about half what a group of eight does, so the short spans
// and the last few pixels of the others waste less in groups of four. Where a 256-bit operation
// is one, a group of four costs nearly what one of eight does, and eight throughout is as fast.
static bool splits_256()
{
    unsigned family = 0, model = 0;
    return amd_family(family, model) && (family == 0x15 || (family == 0x17 && model < 0x30));
}

// The way raster_pixels_widest takes: the fastest this processor has. The check that the
// operating system keeps the registers AVX2 and AVX-512 add is part of what the compiler's
// processor check answers.
static uint8_t processor_widest()
{
    __builtin_cpu_init();           // this may run before the constructors that would have
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq") &&
        __builtin_cpu_supports("avx512vl"))
        return full_width_512() ? raster_pixels_sixteen : raster_pixels_eight_masked;
    if (!__builtin_cpu_supports("avx2"))
        return raster_pixels_four;
    return splits_256() ? raster_pixels_eight_and_four : raster_pixels_eight;
}

static const uint8_t widest = processor_widest();

static int blend_kind(const raster_state& s)
{
    if (!s.blend)
        return blend_off;
    return s.source_blend == blend_source_alpha && s.dest_blend == blend_inverse_source_alpha ? blend_alpha
                                                                                              : blend_any;
}

static int z_kind(const raster_state& s)
{
    if (!s.z_test || !s.depth)
        return z_off;
    return s.z_func == compare_greater_equal ? z_greater_equal : z_any;
}

// The ways from the plainest to the fastest, for the fall-back of a way the processor does not
// have: each needs what the ones before it need.
static int way_rank(uint8_t pixels)
{
    switch (pixels) {
    case raster_pixels_one: return 0;
    case raster_pixels_four: return 1;
    case raster_pixels_eight:
    case raster_pixels_eight_and_four: return 2;
    default: return 3;              // both ways of AVX-512
    }
}

uint8_t span_way(uint8_t pixels)
{
    if (pixels > raster_pixels_eight_and_four)
        return raster_pixels_one;
    if (pixels == raster_pixels_widest || way_rank(pixels) > way_rank(widest))
        return widest;
    return pixels;
}

span_routine pick_span(const raster_state& s, bool perspective)
{
    int part = s.texture == nullptr ? 0 : (perspective ? 2 : 1) + (wrapped_bilinear(s) ? 2 : 0);
    return span_ways[span_way(s.pixels)][part][blend_kind(s)]->routine[span_part_index(s.fog, z_kind(s))];
}

} // namespace platform
