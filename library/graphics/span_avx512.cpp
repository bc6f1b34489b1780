// library/graphics/span_avx512.cpp
// Built for AVX-512 F, BW, VL and BMI2, as every span_avx512 unit is, and called only on a
// processor that has them.
#include "library/graphics/span_avx512.h"

// g++ 12's AVX-512 intrinsics start many results from a variable set to itself, which the
// optimised sanitizer build reports as maybe uninitialised, and the 512-bit inserts and
// permutations as uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include "library/graphics/scan.h"
#include "library/graphics/screen.h"
#include "library/graphics/span.h"

#if !defined(__AVX512F__) || !defined(__AVX512BW__) || !defined(__AVX512VL__) || !defined(__BMI2__)
#error "the span_avx512 units are to be built with -mavx512f -mavx512bw -mavx512vl -mbmi2"
#endif

namespace skarn {

// One table's columns: the scan-line table's or a triangle's own.
struct gouraud_columns {
    int32_t* lhs_x;
    int32_t* rhs_x;
    const int32_t* lhs_intensity;
    const int32_t* rhs_intensity;
    const int32_t* lhs_z;
    const int32_t* rhs_z;
};

constexpr int32_t lines_at_once = 16;

// Bits 0 .. count - 1 (count 0 to 16): the first lines of a group.
static inline uint32_t first_lines(int32_t count)
{
    return _bzhi_u32(0xFFFF, static_cast<uint32_t>(count));
}

// What the lines of a group share with their pixels: each line's first pixel, its length less
// one, the entry's and row's start and step as the look-up wants them, and the offsets of the
// two rows' 32 entries in the palette.
struct group_lines {
    alignas(64) int32_t lhs[lines_at_once];
    alignas(64) int32_t n[lines_at_once];
    alignas(64) int32_t i[lines_at_once];
    alignas(64) int32_t di[lines_at_once];
    alignas(64) int32_t z[lines_at_once];
    alignas(64) int32_t dz[lines_at_once];
    alignas(64) int32_t low_row[lines_at_once];
    alignas(64) int32_t high_row[lines_at_once];
    // The ends' values as the table holds them, kept only when a line is left to the four-pixel
    // filler.
    alignas(64) int32_t ends[4][lines_at_once];
    bool narrow;            // every line's entries within 16
};

// (b - a) / n truncated towards zero and wrapped to 32 bits, as scan_step gives it, for eight
// lanes. The magnitude (below 2^32) and n are exact in doubles, and the correctly rounded
// quotient never reaches the next integer (that would take n (q + 1) > 2^53), so truncating it
// gives the integer quotient.
static inline __m256i lane_steps(__m256i a, __m256i b, __m256i n)
{
    __mmask8 falling = _mm256_cmpgt_epi32_mask(a, b);
    __m256i difference = _mm256_sub_epi32(b, a);
    __m256i magnitude = _mm256_mask_sub_epi32(difference, falling, _mm256_setzero_si256(), difference);
    __m256i q = _mm512_cvttpd_epu32(_mm512_div_pd(_mm512_cvtepu32_pd(magnitude), _mm512_cvtepi32_pd(n)));
    return _mm256_mask_sub_epi32(q, falling, _mm256_setzero_si256(), q);
}

static inline __m256i low_half(__m512i v)
{
    return _mm512_castsi512_si256(v);
}

static inline __m256i high_half(__m512i v)
{
    return _mm512_extracti64x4_epi64(v, 1);
}

static inline __m512i halves(__m256i low, __m256i high)
{
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// The same for sixteen lanes.
static inline __m512i lane_steps(__m512i a, __m512i b, __m512i n)
{
    return halves(lane_steps(low_half(a), low_half(b), low_half(n)), lane_steps(high_half(a), high_half(b), high_half(n)));
}

// The lanes whose spans a look-up of the given count of entries holds: ends of one sign, entries
// within the palette's 256 and fewer than entries apart, rows at most one apart.
[[gnu::always_inline]] static inline __mmask16 look_up_holds(__mmask16 lanes, __m512i signs, __m512i e_low,
                                                            __m512i e_high, __m512i r_low, __m512i r_high,
                                                            int32_t entries)
{
    __mmask16 fits = _mm512_mask_cmpge_epi32_mask(lanes, signs, _mm512_setzero_si512());
    fits = _mm512_mask_cmple_epu32_mask(fits, e_high, _mm512_set1_epi32(255));
    fits = _mm512_mask_cmplt_epu32_mask(fits, _mm512_sub_epi32(e_high, e_low), _mm512_set1_epi32(entries));
    return _mm512_mask_cmple_epu32_mask(fits, _mm512_sub_epi32(r_high, r_low), _mm512_set1_epi32(1));
}

// Sixteen lines' spans taken at once (the lanes named): their ends in order, their steps and
// look-ups. Returns the lines whose pixels the look-up holds, one bit each.
//
// Every value of a span lies between its two ends (the steps are truncated towards zero), and
// ends of one sign keep the rows and entries between them in the same order. The map's spans
// (every one of them, in practice) keep to two neighbouring rows and 16 neighbouring entries:
// both rows' entries from the lowest are looked up by permutation, the entry's offset in the low
// bits of the index and the higher row in the bit above. Spans of up to 32 entries take two
// permutations a row; any other span goes to the four-pixel filler.
[[gnu::always_inline]] static inline uint32_t take_spans(__mmask16 lanes, __m512i lx, __m512i rx, __m512i li,
                                                        __m512i ri, __m512i lz, __m512i rz, group_lines* g)
{
    __m512i lhs = _mm512_min_epi32(lx, rx), rhs = _mm512_max_epi32(lx, rx);
    __m512i n = _mm512_sub_epi32(rhs, lhs);
    __m512i steps = _mm512_max_epi32(n, _mm512_set1_epi32(1));     // a one-pixel span takes no step
    __m512i e_a = _mm512_srli_epi32(li, 23), e_b = _mm512_srli_epi32(ri, 23);
    __m512i r_a = _mm512_srli_epi32(lz, 23), r_b = _mm512_srli_epi32(rz, 23);
    __m512i e_low = _mm512_min_epu32(e_a, e_b), e_high = _mm512_max_epu32(e_a, e_b);
    __m512i r_low = _mm512_min_epu32(r_a, r_b), r_high = _mm512_max_epu32(r_a, r_b);
    __m512i signs = _mm512_or_si512(_mm512_xor_si512(li, ri), _mm512_xor_si512(lz, rz));
    __mmask16 fits = look_up_holds(lanes, signs, e_low, e_high, r_low, r_high, 32);
    // The map's spans keep within 16 entries: then each row's 16 entries from base fill one of the
    // two registers a single permutation reads, and the row bit is bit 4.
    __mmask16 narrow = _mm512_mask_cmplt_epu32_mask(fits, _mm512_sub_epi32(e_high, e_low), _mm512_set1_epi32(16));
    g->narrow = narrow == fits;
    // The entries from base stay within the row. Less base in the entry and the low row in z, the
    // index's offset and row bit come straight from the top bits.
    __m512i base = _mm512_min_epu32(e_low, _mm512_set1_epi32(g->narrow ? 256 - 16 : 256 - 32));
    _mm512_store_si512(g->lhs, lhs);
    _mm512_store_si512(g->n, n);
    _mm512_store_si512(g->i, _mm512_sub_epi32(li, _mm512_slli_epi32(base, 23)));
    _mm512_store_si512(g->di, lane_steps(li, ri, steps));
    _mm512_store_si512(g->z, _mm512_sub_epi32(lz, _mm512_slli_epi32(r_low, 23)));
    _mm512_store_si512(g->dz, lane_steps(lz, rz, steps));
    _mm512_store_si512(g->low_row, _mm512_add_epi32(_mm512_slli_epi32(r_low, 8), base));
    _mm512_store_si512(g->high_row, _mm512_add_epi32(_mm512_slli_epi32(r_high, 8), base));
    if (fits != lanes) {
        _mm512_store_si512(g->ends[0], li);
        _mm512_store_si512(g->ends[1], ri);
        _mm512_store_si512(g->ends[2], lz);
        _mm512_store_si512(g->ends[3], rz);
    }
    return fits;
}

// take_spans for lines y .. y + count - 1 (count 1 to 16) of a table, whose reversed lines are
// repaired when asked.
static inline uint32_t take_lines(const gouraud_columns& t, int32_t y, int32_t count, bool repair, group_lines* g)
{
    auto lanes = static_cast<__mmask16>(first_lines(count));
    __m512i lx = _mm512_maskz_loadu_epi32(lanes, t.lhs_x + y), rx = _mm512_maskz_loadu_epi32(lanes, t.rhs_x + y);
    __m512i li = _mm512_maskz_loadu_epi32(lanes, t.lhs_intensity + y);
    __m512i ri = _mm512_maskz_loadu_epi32(lanes, t.rhs_intensity + y);
    __m512i lz = _mm512_maskz_loadu_epi32(lanes, t.lhs_z + y), rz = _mm512_maskz_loadu_epi32(lanes, t.rhs_z + y);
    if (repair) {
        _mm512_mask_storeu_epi32(t.lhs_x + y, lanes, _mm512_min_epi32(lx, rx));
        _mm512_mask_storeu_epi32(t.rhs_x + y, lanes, _mm512_max_epi32(lx, rx));
    }
    return take_spans(lanes, lx, rx, li, ri, lz, rz, g);
}

// The colours of sixteen pixels from their indices: in Narrow groups bits 0-3 are the entry's
// offset and bit 4 the row, from one register of 16 entries for each row; else bits 0-4 and bit
// 5, from two registers for each row.
template <bool Narrow>
struct row_entries {
    __m256i low_first, low_second, high_first, high_second;

    row_entries(const uint16_t* low_row, const uint16_t* high_row)
    {
        low_first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low_row));
        high_first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(high_row));
        if (!Narrow) {
            low_second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(low_row + 16));
            high_second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(high_row + 16));
        }
    }
    __m256i colours(__m256i index) const
    {
        if (Narrow)
            return _mm256_permutex2var_epi16(low_first, index, high_first);
        __m256i low = _mm256_permutex2var_epi16(low_first, index, low_second);
        __m256i high = _mm256_permutex2var_epi16(high_first, index, high_second);
        return _mm256_mask_mov_epi16(low, _mm256_test_epi16_mask(index, _mm256_set1_epi16(32)), high);
    }
};

// Line j of the group: sixteen pixels at a time, pixel k's values being pixel 0's plus k
// steps, stored under a mask of the span's length.
template <bool Narrow>
static inline void draw_line(const uint16_t* palette, uint16_t* line, const group_lines& g, int32_t j)
{
    const row_entries<Narrow> rows(palette + g.low_row[j], palette + g.high_row[j]);
    // The pixels of the two halves, in the order the packing of their indices interleaves them.
    const __m256i k = _mm256_setr_epi32(0, 1, 2, 3, 8, 9, 10, 11);
    const __m256i row_bit = _mm256_set1_epi32(Narrow ? 16 : 32);
    constexpr int row_shift = Narrow ? 19 : 18;
    __m256i di = _mm256_set1_epi32(g.di[j]), dz = _mm256_set1_epi32(g.dz[j]);
    __m256i i_first = _mm256_add_epi32(_mm256_set1_epi32(g.i[j]), _mm256_mullo_epi32(k, di));
    __m256i z_first = _mm256_add_epi32(_mm256_set1_epi32(g.z[j]), _mm256_mullo_epi32(k, dz));
    __m256i di_4 = _mm256_slli_epi32(di, 2), dz_4 = _mm256_slli_epi32(dz, 2);
    int32_t n = g.n[j];
    uint16_t* p = line + g.lhs[j];
    // Pixels s .. s + 15 of the span, those up to n stored.
    auto sixteen = [&](int32_t s) {
        __m256i i_second = _mm256_add_epi32(i_first, di_4), z_second = _mm256_add_epi32(z_first, dz_4);
        __m256i first = _mm256_or_si256(_mm256_srli_epi32(i_first, 23), _mm256_and_si256(_mm256_srli_epi32(z_first, row_shift), row_bit));
        __m256i second = _mm256_or_si256(_mm256_srli_epi32(i_second, 23), _mm256_and_si256(_mm256_srli_epi32(z_second, row_shift), row_bit));
        __m256i colours = rows.colours(_mm256_packus_epi32(first, second));
        // bzhi reads only the low byte of its count: a count of 256 or more must not reach it.
        int32_t left = n + 1 - s < 16 ? n + 1 - s : 16;
        auto mask = static_cast<__mmask16>(_bzhi_u32(0xFFFF, static_cast<uint32_t>(left)));
        _mm256_mask_storeu_epi16(p + s, mask, colours);
    };
    sixteen(0);
    if (n < 16)
        return;
    __m256i di_16 = _mm256_slli_epi32(di, 4), dz_16 = _mm256_slli_epi32(dz, 4);
    for (int32_t s = 16; s <= n; s += 16) {
        i_first = _mm256_add_epi32(i_first, di_16);
        z_first = _mm256_add_epi32(z_first, dz_16);
        sixteen(s);
    }
}

// The group's lines named in `lines` (bit j for line y + j), those in `fits` by the look-up.
template <bool Narrow>
static inline void draw_group(const uint16_t* palette, int32_t y, uint32_t lines, uint32_t fits, const group_lines& g)
{
    for (; lines; lines &= lines - 1) {
        int32_t j = __builtin_ctz(lines);
        uint16_t* line = screen_line_start[y + j];
        if (fits & (1u << j)) {
            draw_line<Narrow>(palette, line, g, j);
            continue;
        }
        draw_gouraud_shaded_span_in_fours(palette, line, g.lhs[j], g.lhs[j] + g.n[j], g.ends[0][j], g.ends[1][j],
                                          g.ends[2][j], g.ends[3][j]);
    }
}

static inline void draw_spans(const uint16_t* palette, int32_t y, uint32_t lines, uint32_t fits, const group_lines& g)
{
    if (g.narrow)
        draw_group<true>(palette, y, lines, fits, g);
    else
        draw_group<false>(palette, y, lines, fits, g);
}

static void draw_lines(const uint16_t* palette, const gouraud_columns& t, int32_t y_min, int32_t y_max, bool repair)
{
    group_lines g;
    for (int32_t y = y_min; y <= y_max; y += lines_at_once) {
        int32_t count = y_max - y + 1 < lines_at_once ? y_max - y + 1 : lines_at_once;
        draw_spans(palette, y, first_lines(count), take_lines(t, y, count, repair, &g), g);
    }
}

// One edge of a triangle as its walker stores it, in closed form for every line k = |y - p.y| of
// the edge: the column is p's moved by max(0, floor((k a + b) / d)) columns, and the values are
// p's plus as many steps as the edge has taken by then, wrapped as the walker's adding wraps.
// Bresenham's error stays within (0, n] after every line, which pins the number of moves down to
// that quotient (the error starts at n / 2, at 1 on an edge of one line). A y-major edge moves a
// line per step; an x-major one moves a column per step and stores its run's last pixel when it
// heads the way its side is walked, else its first. The line of V takes V itself where the
// walker puts it there: at the end of a last-pixel run, and on a horizontal edge, which only
// widens its line when V lies beyond the end there.
struct polygon_edges {
    // Lane e for edge e, from corner e to the next.
    alignas(32) int32_t y_low[8], y_high[8], sign[8], step_i[8], step_z[8];
    alignas(64) double a[8], b[8], inverse_d[8];
    // The same in single precision, exact enough while every edge is short (see form_edges).
    alignas(32) float short_a[8], short_b[8], short_inverse_d[8];
    bool short_edges;
    // Bit e for edge e.
    uint32_t right, left, by_line, at_v, widens_right, widens_left;
};

// Up to eight edges' forms at once, in lanes, with no branch on their slopes: corners p, v and
// the colour and z at either end in each lane.
static inline void form_edges(__m256i p_x, __m256i p_y, __m256i v_x, __m256i v_y, __m256i from_i, __m256i to_i,
                              __m256i from_z, __m256i to_z, polygon_edges* t)
{
    __m256i dx = _mm256_sub_epi32(v_x, p_x), dy = _mm256_sub_epi32(v_y, p_y);
    __m256i nx = _mm256_abs_epi32(dx), ny = _mm256_abs_epi32(dy);
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1);
    __mmask8 x_major = _mm256_cmpgt_epi32_mask(nx, ny);
    __mmask8 down = _mm256_cmpgt_epi32_mask(dy, zero), up = _mm256_cmplt_epi32_mask(dy, zero);
    __mmask8 horizontal = _mm256_cmpeq_epi32_mask(dy, zero);
    __mmask8 last_pixels = x_major & static_cast<__mmask8>(~(_mm256_cmpgt_epi32_mask(dx, zero) ^ down));
    __m256i n = _mm256_mask_blend_epi32(x_major, ny, nx), m = _mm256_mask_blend_epi32(x_major, nx, ny);
    __m256i h = _mm256_srai_epi32(n, 1);
    __m256i first_b = _mm256_sub_epi32(_mm256_add_epi32(_mm256_sub_epi32(h, one), m), n);
    __m256i form_b = _mm256_sub_epi32(n, _mm256_max_epi32(h, one));
    form_b = _mm256_mask_mov_epi32(form_b, x_major, first_b);
    form_b = _mm256_mask_mov_epi32(form_b, last_pixels, _mm256_sub_epi32(h, one));
    __m256i form_a = _mm256_mask_blend_epi32(x_major, m, n);
    __m256i form_d = _mm256_max_epi32(_mm256_mask_blend_epi32(x_major, n, m), one);
    __m256i lengths = _mm256_max_epi32(n, one);
    _mm256_store_si256(reinterpret_cast<__m256i*>(t->step_i), lane_steps(from_i, to_i, lengths));
    _mm256_store_si256(reinterpret_cast<__m256i*>(t->step_z), lane_steps(from_z, to_z, lengths));
    _mm256_store_si256(reinterpret_cast<__m256i*>(t->y_low), _mm256_min_epi32(p_y, v_y));
    _mm256_store_si256(reinterpret_cast<__m256i*>(t->y_high), _mm256_max_epi32(p_y, v_y));
    _mm256_store_si256(reinterpret_cast<__m256i*>(t->sign), _mm256_srai_epi32(dx, 31));
    // Half a column more: the quotient then lies at least 0.5 / d from a whole number. In single
    // precision, while both extents of every edge are below 2^10, k a + b + 0.5 (k no more than
    // the edge's extent) is a half-integer below 2^21 and exact; its product with the rounded
    // inverse, rounded, is off the quotient (below 2^21 / d) by under 2^-23 of it, under 0.25 / d,
    // so it truncates the same.
    t->short_edges = _mm256_cmpge_epi32_mask(_mm256_max_epi32(nx, ny), _mm256_set1_epi32(1 << 10)) == 0;
    if (t->short_edges) {
        _mm256_store_ps(t->short_a, _mm256_cvtepi32_ps(form_a));
        _mm256_store_ps(t->short_b, _mm256_add_ps(_mm256_cvtepi32_ps(form_b), _mm256_set1_ps(0.5f)));
        _mm256_store_ps(t->short_inverse_d, _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(form_d)));
    } else {
        _mm512_store_pd(t->a, _mm512_cvtepi32_pd(form_a));
        _mm512_store_pd(t->b, _mm512_add_pd(_mm512_cvtepi32_pd(form_b), _mm512_set1_pd(0.5)));
        _mm512_store_pd(t->inverse_d, _mm512_div_pd(_mm512_set1_pd(1.0), _mm512_cvtepi32_pd(form_d)));
    }
    t->right = down;
    t->left = up;
    t->by_line = static_cast<__mmask8>(~x_major);
    t->at_v = last_pixels | horizontal;
    t->widens_right = horizontal & _mm256_cmpgt_epi32_mask(dx, zero);
    t->widens_left = horizontal & _mm256_cmplt_epi32_mask(dx, zero);
}

static inline __mmask16 lane_mask(uint32_t bits, int e)
{
    return static_cast<__mmask16>(0u - ((bits >> e) & 1u));
}

// A group's two ends and their values, as the conversion leaves them in the table.
struct line_ends {
    __m512i lx, rx, li, ri, lz, rz;

    void set(__mmask16 left, __mmask16 right, __m512i x, __m512i i, __m512i z)
    {
        lx = _mm512_mask_mov_epi32(lx, left, x);
        li = _mm512_mask_mov_epi32(li, left, i);
        lz = _mm512_mask_mov_epi32(lz, left, z);
        rx = _mm512_mask_mov_epi32(rx, right, x);
        ri = _mm512_mask_mov_epi32(ri, right, i);
        rz = _mm512_mask_mov_epi32(rz, right, z);
    }
    // The other's ends on the lines named.
    void take(const line_ends& other, __mmask16 lines)
    {
        lx = _mm512_mask_mov_epi32(lx, lines, other.lx);
        rx = _mm512_mask_mov_epi32(rx, lines, other.rx);
        li = _mm512_mask_mov_epi32(li, lines, other.li);
        ri = _mm512_mask_mov_epi32(ri, lines, other.ri);
        lz = _mm512_mask_mov_epi32(lz, lines, other.lz);
        rz = _mm512_mask_mov_epi32(rz, lines, other.rz);
    }
};

// take_spans for the ends of a group's lines.
[[gnu::always_inline]] static inline uint32_t take_spans(__mmask16 lanes, const line_ends& e, group_lines* g)
{
    return take_spans(lanes, e.lx, e.rx, e.li, e.ri, e.lz, e.rz, g);
}

// Edge e's stores (from p to v) onto the lines y, over the ends as the earlier edges left them.
template <bool Short>
[[gnu::always_inline]] static inline void store_edge(const polygon_edges& t, int e, const vertex_record* p,
                                                     const vertex_record* v, __m512i y, line_ends* ends)
{
    __m512i k = _mm512_abs_epi32(_mm512_sub_epi32(y, _mm512_set1_epi32(p->screen_y)));
    __mmask16 on = _mm512_cmpge_epi32_mask(y, _mm512_set1_epi32(t.y_low[e])) &
                  _mm512_cmple_epi32_mask(y, _mm512_set1_epi32(t.y_high[e]));
    __m512i quotients;
    if (Short) {
        __m512 form_a = _mm512_set1_ps(t.short_a[e]), form_b = _mm512_set1_ps(t.short_b[e]);
        __m512 inverse_d = _mm512_set1_ps(t.short_inverse_d[e]);
        quotients = _mm512_cvttps_epi32(_mm512_mul_ps(_mm512_fmadd_ps(_mm512_cvtepi32_ps(k), form_a, form_b), inverse_d));
    } else {
        __m512d form_a = _mm512_set1_pd(t.a[e]), form_b = _mm512_set1_pd(t.b[e]), inverse_d = _mm512_set1_pd(t.inverse_d[e]);
        auto quotient = [&](__m256i half) {
            return _mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_fmadd_pd(_mm512_cvtepi32_pd(half), form_a, form_b), inverse_d));
        };
        quotients = halves(quotient(low_half(k)), quotient(high_half(k)));
    }
    __m512i moves = _mm512_max_epi32(quotients, _mm512_setzero_si512());
    __m512i steps = _mm512_mask_mov_epi32(moves, lane_mask(t.by_line, e), k);
    __m512i sign = _mm512_set1_epi32(t.sign[e]);
    __m512i x = _mm512_add_epi32(_mm512_set1_epi32(p->screen_x), _mm512_sub_epi32(_mm512_xor_si512(moves, sign), sign));
    __m512i i = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int32_t>(p->colour)),
                                 _mm512_mullo_epi32(steps, _mm512_set1_epi32(t.step_i[e])));
    __m512i z = _mm512_add_epi32(_mm512_set1_epi32(p->z), _mm512_mullo_epi32(steps, _mm512_set1_epi32(t.step_z[e])));
    __mmask16 at_v = lane_mask(t.at_v, e) & _mm512_cmpeq_epi32_mask(y, _mm512_set1_epi32(v->screen_y));
    __m512i v_x = _mm512_set1_epi32(v->screen_x);
    x = _mm512_mask_mov_epi32(x, at_v, v_x);
    i = _mm512_mask_mov_epi32(i, at_v, _mm512_set1_epi32(static_cast<int32_t>(v->colour)));
    z = _mm512_mask_mov_epi32(z, at_v, _mm512_set1_epi32(v->z));
    __mmask16 right = (on & lane_mask(t.right, e)) |
                      (at_v & lane_mask(t.widens_right, e) & _mm512_cmpgt_epi32_mask(v_x, ends->rx));
    __mmask16 left = (on & lane_mask(t.left, e)) |
                     (at_v & lane_mask(t.widens_left, e) & _mm512_cmplt_epi32_mask(v_x, ends->lx));
    ends->set(left, right, x, i, z);
}

// A new top or bottom line starts as V's pixel, before V's edge is walked.
static inline void start_extreme(const vertex_record* v, uint32_t extreme, __m512i y, line_ends* ends)
{
    __mmask16 at = lane_mask(extreme, 0) & _mm512_cmpeq_epi32_mask(y, _mm512_set1_epi32(v->screen_y));
    __m512i x = _mm512_set1_epi32(v->screen_x);
    ends->lx = _mm512_mask_mov_epi32(ends->lx, at, x);
    ends->rx = _mm512_mask_mov_epi32(ends->rx, at, x);
}

// Lines y (one a lane) of the outline corner[0] -> ... -> corner[count - 1] -> corner[0], each
// edge's stores over the earlier ones' as the converter makes them, a new top or bottom line (bit
// e of extremes for edge e's end) started as its corner's pixel.
template <bool Short, typename Corners>
[[gnu::always_inline]] static inline line_ends outline_ends(const Corners& corner, int32_t count, const polygon_edges& t,
                                                           int32_t first_edge, uint32_t extremes, __m512i y)
{
    const vertex_record* first = corner[0];
    line_ends ends{};
    __mmask16 at_first = _mm512_cmpeq_epi32_mask(y, _mm512_set1_epi32(first->screen_y));
    ends.set(at_first, at_first, _mm512_set1_epi32(first->screen_x), _mm512_set1_epi32(static_cast<int32_t>(first->colour)),
             _mm512_set1_epi32(first->z));
    for (int32_t e = 0; e < count; e++) {
        const vertex_record* v = corner[e + 1 < count ? e + 1 : 0];
        start_extreme(v, (extremes >> e) & 1u, y, &ends);
        store_edge<Short>(t, first_edge + e, corner[e], v, y, &ends);
    }
    return ends;
}

static inline __m512i group_rows(int32_t y0)
{
    return _mm512_add_epi32(_mm512_set1_epi32(y0), _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
}

// The group's lines from y0 up to y_max, a bit each.
static inline uint32_t lines_from(int32_t y0, int32_t y_max)
{
    return first_lines(y_max - y0 + 1 < lines_at_once ? y_max - y0 + 1 : lines_at_once);
}

// The lines y_min to y_max of the outline.
template <bool Short, typename Corners>
static inline void draw_outline_lines(const uint16_t* palette, const Corners& corner, int32_t count, const polygon_edges& t,
                                int32_t first_edge, uint32_t extremes, int32_t y_min, int32_t y_max)
{
    group_lines g;
    for (int32_t y0 = y_min; y0 <= y_max; y0 += lines_at_once) {
        line_ends ends = outline_ends<Short>(corner, count, t, first_edge, extremes, group_rows(y0));
        uint32_t lines = lines_from(y0, y_max);
        uint32_t fits = take_spans(static_cast<__mmask16>(lines), ends, &g);
        draw_spans(palette, y0, lines, fits, g);
    }
}

template <typename Corners>
static inline void draw_outline(const uint16_t* palette, const Corners& corner, int32_t count, const polygon_edges& t,
                                int32_t first_edge, uint32_t extremes, int32_t y_min, int32_t y_max)
{
    if (t.short_edges)
        draw_outline_lines<true>(palette, corner, count, t, first_edge, extremes, y_min, y_max);
    else
        draw_outline_lines<false>(palette, corner, count, t, first_edge, extremes, y_min, y_max);
}

// A triangle's first and last lines, and which of its edges end on a new top or bottom line.
struct triangle_rows {
    int32_t y_min, y_max;
    uint32_t extremes;

    explicit triangle_rows(const vertex_record* const corner[3])
    {
        int32_t ay = corner[0]->screen_y, by = corner[1]->screen_y, cy = corner[2]->screen_y;
        int32_t low = ay < by ? ay : by, high = ay < by ? by : ay;
        extremes = (by != ay ? 1u : 0u) | (cy < low || cy > high ? 2u : 0u);
        y_min = cy < low ? cy : low;
        y_max = cy > high ? cy : high;
    }
    __mmask16 lines_of(__m512i y) const
    {
        return _mm512_cmpge_epi32_mask(y, _mm512_set1_epi32(y_min)) & _mm512_cmple_epi32_mask(y, _mm512_set1_epi32(y_max));
    }
};

// The triangle whose edges' forms are those from first_edge on.
static inline void draw_triangle(const uint16_t* palette, const vertex_record* const corner[3], const polygon_edges& t,
                                 int32_t first_edge)
{
    triangle_rows rows(corner);
    draw_outline(palette, corner, 3, t, first_edge, rows.extremes, rows.y_min, rows.y_max);
}

// What a line shares with its pixels when it paints two triangles' spans in one pass (the second
// over the first where both lie): the first pixel of the two, each span's first and last lane
// counted from there, each one's entry, row and steps as at that pixel, and the two rows' 16
// entries in the palette. [0] is the first triangle's, [1] the second's.
struct pair_lines {
    alignas(64) int32_t lhs[lines_at_once];
    alignas(64) int32_t low_lane[2][lines_at_once], high_lane[2][lines_at_once];
    alignas(64) int32_t i[2][lines_at_once], di[2][lines_at_once], z[2][lines_at_once], dz[2][lines_at_once];
    alignas(64) int32_t low_row[lines_at_once], high_row[lines_at_once];
};

// The lines of the group that hold a span of either triangle and whose spans both keep to two
// neighbouring rows and one look-up's 16 entries, taken for one pass (the other lines are left to
// take_spans). A line with one triangle's span takes it as both.
[[gnu::always_inline]] static inline uint32_t take_pair(__mmask16 in_first, __mmask16 in_second, line_ends a,
                                                       line_ends b, pair_lines* p)
{
    a.take(b, static_cast<__mmask16>(in_second & ~in_first));
    b.take(a, static_cast<__mmask16>(in_first & ~in_second));
    const line_ends* side[2] = {&a, &b};
    __m512i lhs[2], rhs[2];
    __m512i e_low = _mm512_set1_epi32(-1), e_high = _mm512_setzero_si512(), r_low = e_low, r_high = e_high;
    __m512i signs = _mm512_setzero_si512();
    for (int k = 0; k < 2; k++) {
        const line_ends& s = *side[k];
        lhs[k] = _mm512_min_epi32(s.lx, s.rx);
        rhs[k] = _mm512_max_epi32(s.lx, s.rx);
        for (__m512i v : {s.li, s.ri}) {
            e_low = _mm512_min_epu32(e_low, _mm512_srli_epi32(v, 23));
            e_high = _mm512_max_epu32(e_high, _mm512_srli_epi32(v, 23));
        }
        for (__m512i v : {s.lz, s.rz}) {
            r_low = _mm512_min_epu32(r_low, _mm512_srli_epi32(v, 23));
            r_high = _mm512_max_epu32(r_high, _mm512_srli_epi32(v, 23));
        }
        signs = _mm512_ternarylogic_epi32(signs, _mm512_xor_si512(s.li, s.ri), _mm512_xor_si512(s.lz, s.rz), 0xFE);
    }
    // The bounds take_spans asks of one span, over both, for one look-up of 16 entries.
    auto lanes = static_cast<__mmask16>(in_first | in_second);
    __mmask16 fits = look_up_holds(lanes, signs, e_low, e_high, r_low, r_high, 16);
    __m512i base = _mm512_min_epu32(e_low, _mm512_set1_epi32(256 - 16));
    __m512i first_pixel = _mm512_min_epi32(lhs[0], lhs[1]);
    _mm512_store_si512(p->lhs, first_pixel);
    _mm512_store_si512(p->low_row, _mm512_add_epi32(_mm512_slli_epi32(r_low, 8), base));
    _mm512_store_si512(p->high_row, _mm512_add_epi32(_mm512_slli_epi32(r_high, 8), base));
    for (int k = 0; k < 2; k++) {
        const line_ends& s = *side[k];
        __m512i n = _mm512_sub_epi32(rhs[k], lhs[k]);
        __m512i steps = _mm512_max_epi32(n, _mm512_set1_epi32(1));     // a one-pixel span takes no step
        __m512i di = lane_steps(s.li, s.ri, steps), dz = lane_steps(s.lz, s.rz, steps);
        // Moved back from the span's first pixel to the line's, as the stepping wraps.
        __m512i back = _mm512_sub_epi32(lhs[k], first_pixel);
        __m512i i = _mm512_sub_epi32(s.li, _mm512_slli_epi32(base, 23)), z = _mm512_sub_epi32(s.lz, _mm512_slli_epi32(r_low, 23));
        _mm512_store_si512(p->i[k], _mm512_sub_epi32(i, _mm512_mullo_epi32(back, di)));
        _mm512_store_si512(p->z[k], _mm512_sub_epi32(z, _mm512_mullo_epi32(back, dz)));
        _mm512_store_si512(p->di[k], di);
        _mm512_store_si512(p->dz[k], dz);
        _mm512_store_si512(p->low_lane[k], back);
        _mm512_store_si512(p->high_lane[k], _mm512_sub_epi32(rhs[k], first_pixel));
    }
    return fits;
}

// Line j of a pair's group: sixteen pixels at a time from the first, each taking the second
// triangle's values where its span lies and the first's elsewhere, stored where either lies.
[[gnu::always_inline]] static inline void draw_pair_line(const uint16_t* palette, uint16_t* line, const pair_lines& p,
                                                        int32_t j)
{
    const __m256i low_row = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette + p.low_row[j]));
    const __m256i high_row = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(palette + p.high_row[j]));
    const __m512i first_low = _mm512_set1_epi32(p.low_lane[0][j]), first_high = _mm512_set1_epi32(p.high_lane[0][j]);
    const __m512i second_low = _mm512_set1_epi32(p.low_lane[1][j]), second_high = _mm512_set1_epi32(p.high_lane[1][j]);
    int32_t last = p.high_lane[0][j] > p.high_lane[1][j] ? p.high_lane[0][j] : p.high_lane[1][j];
    uint16_t* at = line + p.lhs[j];
    __m512i k = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    for (int32_t s = 0; s <= last; s += 16) {
        __mmask16 second = _mm512_cmpge_epi32_mask(k, second_low) & _mm512_cmple_epi32_mask(k, second_high);
        __mmask16 first = _mm512_cmpge_epi32_mask(k, first_low) & _mm512_cmple_epi32_mask(k, first_high);
        auto value = [&](const int32_t (*of)[lines_at_once]) {
            return _mm512_mask_set1_epi32(_mm512_set1_epi32(of[0][j]), second, of[1][j]);
        };
        __m512i i = _mm512_add_epi32(value(p.i), _mm512_mullo_epi32(k, value(p.di)));
        __m512i z = _mm512_add_epi32(value(p.z), _mm512_mullo_epi32(k, value(p.dz)));
        // Bits 0-3 the entry's offset from the rows' first, bit 4 the row.
        __m512i index = _mm512_ternarylogic_epi32(_mm512_srli_epi32(i, 23), _mm512_srli_epi32(z, 19), _mm512_set1_epi32(16), 0xF8);
        __m256i colours = _mm256_permutex2var_epi16(low_row, _mm512_cvtepi32_epi16(index), high_row);
        _mm256_mask_storeu_epi16(at + s, static_cast<__mmask16>(first | second), colours);
        k = _mm512_add_epi32(k, _mm512_set1_epi32(16));
    }
}

// Two triangles, the second painted over the first: lines whose spans share one look-up in one
// pass, the rest one triangle after the other.
template <bool Short>
static inline void draw_triangle_pair(const uint16_t* palette, const vertex_record* const first[3],
                                      const vertex_record* const second[3], const polygon_edges& t)
{
    triangle_rows a(first), b(second);
    int32_t y_min = a.y_min < b.y_min ? a.y_min : b.y_min, y_max = a.y_max > b.y_max ? a.y_max : b.y_max;
    pair_lines p;
    group_lines g;
    for (int32_t y0 = y_min; y0 <= y_max; y0 += lines_at_once) {
        __m512i y = group_rows(y0);
        uint32_t lines = lines_from(y0, y_max);
        auto in_first = static_cast<__mmask16>(lines & a.lines_of(y)), in_second = static_cast<__mmask16>(lines & b.lines_of(y));
        line_ends ends_a = outline_ends<Short>(first, 3, t, 0, a.extremes, y);
        line_ends ends_b = outline_ends<Short>(second, 3, t, 3, b.extremes, y);
        uint32_t together = take_pair(in_first, in_second, ends_a, ends_b, &p);
        for (uint32_t m = together; m; m &= m - 1) {
            int32_t j = __builtin_ctz(m);
            draw_pair_line(palette, screen_line_start[y0 + j], p, j);
        }
        uint32_t apart = (in_first | in_second) & ~together;
        if (!apart)
            continue;
        if (uint32_t own = apart & in_first)
            draw_spans(palette, y0, own, take_spans(static_cast<__mmask16>(own), ends_a, &g), g);
        if (uint32_t own = apart & in_second)
            draw_spans(palette, y0, own, take_spans(static_cast<__mmask16>(own), ends_b, &g), g);
    }
}

// The edges of two triangles, each closing on its first corner, in lanes 0-2 and 3-5.
static inline void form_triangle_edges(const vertex_record* const first[3], const vertex_record* const second[3],
                                       polygon_edges* t)
{
    const vertex_record *a = first[0], *b = first[1], *c = first[2], *d = second[0], *e = second[1], *f = second[2];
    auto lanes = [&](auto value) {
        return _mm256_setr_epi32(value(a), value(b), value(c), value(d), value(e), value(f), 0, 0);
    };
    __m256i x = lanes([](const vertex_record* v) { return v->screen_x; });
    __m256i y = lanes([](const vertex_record* v) { return v->screen_y; });
    __m256i colour = lanes([](const vertex_record* v) { return static_cast<int32_t>(v->colour); });
    __m256i z = lanes([](const vertex_record* v) { return v->z; });
    const __m256i next = _mm256_setr_epi32(1, 2, 0, 4, 5, 3, 6, 7);
    auto ends = [&](__m256i values) { return _mm256_permutevar8x32_epi32(values, next); };
    form_edges(x, y, ends(x), ends(y), colour, ends(colour), z, ends(z), t);
}

void draw_gouraud_shaded_triangle_avx512(const uint16_t* palette, const vertex_record* a, const vertex_record* b,
                                         const vertex_record* c)
{
    const vertex_record* corner[3] = {a, b, c};
    polygon_edges t;
    form_triangle_edges(corner, corner, &t);
    draw_triangle(palette, corner, t, 0);
}

void draw_gouraud_shaded_triangle_pair_avx512(const uint16_t* palette, const vertex_record* const first[3],
                                              const vertex_record* const second[3])
{
    polygon_edges t;
    form_triangle_edges(first, second, &t);
    if (t.short_edges)
        draw_triangle_pair<true>(palette, first, second, t);
    else
        draw_triangle_pair<false>(palette, first, second, t);
}

bool draw_gouraud_shaded_polygon_avx512(const uint16_t* palette, const vertex_record* first)
{
    const vertex_record* corner[8];
    alignas(32) int32_t x[8] = {}, y[8] = {}, colour[8] = {}, z[8] = {};
    int32_t count = 0;
    for (const vertex_record* v = first; v; v = v->next) {
        if (count == 8)
            return false;
        corner[count] = v;
        x[count] = v->screen_x;
        y[count] = v->screen_y;
        colour[count] = static_cast<int32_t>(v->colour);
        z[count] = v->z;
        count++;
    }
    // Each edge ends at the next corner, the last at the first.
    __m256i next = _mm256_add_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(1));
    next = _mm256_mask_mov_epi32(next, _mm256_cmpeq_epi32_mask(next, _mm256_set1_epi32(count)), _mm256_setzero_si256());
    auto lanes = [](const int32_t* values) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(values)); };
    auto ends = [&](const int32_t* values) { return _mm256_permutevar8x32_epi32(lanes(values), next); };
    polygon_edges t;
    form_edges(lanes(x), lanes(y), ends(x), ends(y), lanes(colour), ends(colour), lanes(z), ends(z), &t);
    int32_t y_min = y[0], y_max = y[0];
    uint32_t extremes = 0;
    for (int32_t e = 0; e < count; e++) {
        int32_t v_y = y[e + 1 < count ? e + 1 : 0];
        if (v_y < y_min) {
            y_min = v_y;
            extremes |= 1u << e;
        } else if (v_y > y_max) {
            y_max = v_y;
            extremes |= 1u << e;
        }
    }
    draw_outline(palette, corner, count, t, 0, extremes, y_min, y_max);
    return true;
}

void draw_gouraud_shaded_scan_lines_avx512(const uint16_t* palette)
{
    gouraud_columns t{lhs_scan_x_crt, rhs_scan_x_crt, lhs_scan_intensity, rhs_scan_intensity, lhs_scan_zcoord, rhs_scan_zcoord};
    draw_lines(palette, t, scan_y_min, scan_y_max, true);
}

void draw_gouraud_shaded_triangle_lines_avx512(const uint16_t* palette)
{
    triangle_line_table& l = triangle_lines;
    gouraud_columns t{l.lhs_x, l.rhs_x, l.lhs_intensity, l.rhs_intensity, l.lhs_z, l.rhs_z};
    draw_lines(palette, t, triangle_y_min, triangle_y_max, false);
}

} // namespace skarn
