// library/graphics/span_avx512.cpp
// Built for AVX-512 F, BW, VL and BMI2, as every span_avx512 unit is, and called only on a
// processor that has them.
#include "library/graphics/span_avx512.h"

// g++ 12's AVX-512 intrinsics start many results from a variable set to itself, which the
// optimised sanitizer build reports as maybe uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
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

constexpr int32_t lines_at_once = 8;

// What the lines of a group share with their pixels: each line's first pixel, its length less
// one, the entry's and row's start and step as the look-up wants them, and the offsets of the
// two rows' 32 entries in the palette.
struct group_lines {
    alignas(32) int32_t lhs[lines_at_once];
    alignas(32) int32_t n[lines_at_once];
    alignas(32) int32_t i[lines_at_once];
    alignas(32) int32_t di[lines_at_once];
    alignas(32) int32_t z[lines_at_once];
    alignas(32) int32_t dz[lines_at_once];
    alignas(32) int32_t low_row[lines_at_once];
    alignas(32) int32_t high_row[lines_at_once];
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
    __m256d low = _mm256_div_pd(_mm256_cvtepu32_pd(_mm256_castsi256_si128(magnitude)),
                                _mm256_cvtepi32_pd(_mm256_castsi256_si128(n)));
    __m256d high = _mm256_div_pd(_mm256_cvtepu32_pd(_mm256_extracti128_si256(magnitude, 1)),
                                 _mm256_cvtepi32_pd(_mm256_extracti128_si256(n, 1)));
    __m256i q = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm256_cvttpd_epu32(low)), _mm256_cvttpd_epu32(high), 1);
    return _mm256_mask_sub_epi32(q, falling, _mm256_setzero_si256(), q);
}

// The lines y .. y + count - 1 (count 1 to 8) taken at once: their ends in order (written back
// when the table is to be repaired), their steps and look-ups. Returns the lines whose pixels the
// look-up holds, one bit each.
//
// Every value of a span lies between its two ends (the steps are truncated towards zero), and
// ends of one sign keep the rows and entries between them in the same order. The map's spans
// (every one of them, in practice) keep to two neighbouring rows and 16 neighbouring entries:
// both rows' entries from the lowest are looked up by permutation, the entry's offset in the low
// bits of the index and the higher row in the bit above. Spans of up to 32 entries take two
// permutations a row; any other span goes to the four-pixel filler.
static inline uint32_t take_lines(const gouraud_columns& t, int32_t y, int32_t count, bool repair, group_lines* g)
{
    auto lanes = static_cast<__mmask8>(_bzhi_u32(0xFF, static_cast<uint32_t>(count)));
    __m256i lx = _mm256_maskz_loadu_epi32(lanes, t.lhs_x + y), rx = _mm256_maskz_loadu_epi32(lanes, t.rhs_x + y);
    __m256i li = _mm256_maskz_loadu_epi32(lanes, t.lhs_intensity + y);
    __m256i ri = _mm256_maskz_loadu_epi32(lanes, t.rhs_intensity + y);
    __m256i lz = _mm256_maskz_loadu_epi32(lanes, t.lhs_z + y), rz = _mm256_maskz_loadu_epi32(lanes, t.rhs_z + y);
    __m256i lhs = _mm256_min_epi32(lx, rx), rhs = _mm256_max_epi32(lx, rx);
    if (repair) {
        _mm256_mask_storeu_epi32(t.lhs_x + y, lanes, lhs);
        _mm256_mask_storeu_epi32(t.rhs_x + y, lanes, rhs);
    }
    __m256i n = _mm256_sub_epi32(rhs, lhs);
    __m256i steps = _mm256_max_epi32(n, _mm256_set1_epi32(1));     // a one-pixel span takes no step
    __m256i e_a = _mm256_srli_epi32(li, 23), e_b = _mm256_srli_epi32(ri, 23);
    __m256i r_a = _mm256_srli_epi32(lz, 23), r_b = _mm256_srli_epi32(rz, 23);
    __m256i e_low = _mm256_min_epu32(e_a, e_b), e_high = _mm256_max_epu32(e_a, e_b);
    __m256i r_low = _mm256_min_epu32(r_a, r_b), r_high = _mm256_max_epu32(r_a, r_b);
    __m256i signs = _mm256_or_si256(_mm256_xor_si256(li, ri), _mm256_xor_si256(lz, rz));
    __mmask8 fits = _mm256_mask_cmpge_epi32_mask(lanes, signs, _mm256_setzero_si256());
    fits = _mm256_mask_cmple_epu32_mask(fits, e_high, _mm256_set1_epi32(255));
    fits = _mm256_mask_cmplt_epu32_mask(fits, _mm256_sub_epi32(e_high, e_low), _mm256_set1_epi32(32));
    fits = _mm256_mask_cmple_epu32_mask(fits, _mm256_sub_epi32(r_high, r_low), _mm256_set1_epi32(1));
    // The map's spans keep within 16 entries: then each row's 16 entries from base fill one of the
    // two registers a single permutation reads, and the row bit is bit 4.
    __mmask8 narrow = _mm256_mask_cmplt_epu32_mask(fits, _mm256_sub_epi32(e_high, e_low), _mm256_set1_epi32(16));
    g->narrow = narrow == fits;
    // The entries from base stay within the row. Less base in the entry and the low row in z, the
    // index's offset and row bit come straight from the top bits.
    __m256i base = _mm256_min_epu32(e_low, _mm256_set1_epi32(g->narrow ? 256 - 16 : 256 - 32));
    _mm256_store_si256(reinterpret_cast<__m256i*>(g->lhs), lhs);
    _mm256_store_si256(reinterpret_cast<__m256i*>(g->n), n);
    _mm256_store_si256(reinterpret_cast<__m256i*>(g->i), _mm256_sub_epi32(li, _mm256_slli_epi32(base, 23)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(g->di), lane_steps(li, ri, steps));
    _mm256_store_si256(reinterpret_cast<__m256i*>(g->z), _mm256_sub_epi32(lz, _mm256_slli_epi32(r_low, 23)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(g->dz), lane_steps(lz, rz, steps));
    _mm256_store_si256(reinterpret_cast<__m256i*>(g->low_row), _mm256_add_epi32(_mm256_slli_epi32(r_low, 8), base));
    _mm256_store_si256(reinterpret_cast<__m256i*>(g->high_row), _mm256_add_epi32(_mm256_slli_epi32(r_high, 8), base));
    return fits;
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

template <bool Narrow>
static inline void draw_group(const uint16_t* palette, const gouraud_columns& t, int32_t y, int32_t count, uint32_t fits,
                              const group_lines& g)
{
    for (int32_t j = 0; j < count; j++) {
        uint16_t* line = screen_line_start[y + j];
        if (fits & (1u << j)) {
            draw_line<Narrow>(palette, line, g, j);
            continue;
        }
        draw_gouraud_shaded_span_in_fours(palette, line, g.lhs[j], g.lhs[j] + g.n[j], t.lhs_intensity[y + j],
                                          t.rhs_intensity[y + j], t.lhs_z[y + j], t.rhs_z[y + j]);
    }
}

static void draw_lines(const uint16_t* palette, const gouraud_columns& t, int32_t y_min, int32_t y_max, bool repair)
{
    group_lines g;
    for (int32_t y = y_min; y <= y_max; y += lines_at_once) {
        int32_t count = y_max - y + 1 < lines_at_once ? y_max - y + 1 : lines_at_once;
        uint32_t fits = take_lines(t, y, count, repair, &g);
        if (g.narrow)
            draw_group<true>(palette, t, y, count, fits, g);
        else
            draw_group<false>(palette, t, y, count, fits, g);
    }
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
