// platform/soft3d/raster3d.cpp
// Triangle set-up, clipping, lines and points; the spans are shaded by span3d.cpp and the
// lane units.
#include "platform/soft3d/raster3d.h"

#include <cmath>
#include <algorithm>
#include <utility>
#include <vector>
#include <immintrin.h>

#include "platform/soft3d/shade3d.h"
#include "platform/soft3d/span3d.h"

namespace platform {

size_t raster_texel_count(int32_t width, int32_t height)
{
    return (static_cast<size_t>(width) + 1) * (static_cast<size_t>(height) + 1);
}

void repeat_texture_edges(uint32_t* texels, int32_t width, int32_t height)
{
    const size_t pitch = static_cast<size_t>(width) + 1;
    for (int32_t y = 0; y < height; ++y)
        texels[y * pitch + static_cast<size_t>(width)] = texels[y * pitch];
    std::copy(texels, texels + pitch, texels + static_cast<size_t>(height) * pitch);
}

struct setup_vertex {
    double x, y;
    double a[a_count];
};

// Positions beyond this many pixels from the origin are cut off before rasterising, so that the
// 1/16-pixel edge arithmetic stays exact in 64 bits.
constexpr double guard_band = 4194304.0;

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

// q = floor(n / d) and r = n - q * d, 0 <= r < d, for d > 0. The quotient is first taken in
// double precision, which costs a fraction of a 64-bit integer divide, and then made exact by the
// remainder: the guess is off by at most two, the rounding of the divide plus the truncation.
static inline void floor_divide(int64_t n, int64_t d, int64_t& q, int64_t& r)
{
    constexpr int64_t exact = int64_t{1} << 52;     // n and d are exact in double below this
    if (n > -exact && n < exact && d < exact) {
        q = static_cast<int64_t>(static_cast<double>(n) / static_cast<double>(d));
        r = n - q * d;
        while (r < 0)
            --q, r += d;
        while (r >= d)
            ++q, r -= d;
        return;
    }
    q = n / d;
    r = n % d;
    if (r < 0)
        --q, r += d;
}

// The first pixel column at or right of an edge on successive rows, exactly, from endpoints in
// 1/16 pixel with y0 < y1. Both triangles of a shared edge see the same endpoints in the same
// order, so one gets the pixels left of it and the other the rest.
struct edge_walk {
    int64_t q, r;                   // the column and the remainder, 0 <= r < den
    int64_t r_step;
    int64_t carry_at;               // den - r_step: from here on a remainder carries on the next row
    int64_t minus_step;             // -(q_step + 1)

    void start(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int32_t row)
    {
        int64_t dy = y1 - y0, dx = x1 - x0;
        int64_t den = 16 * dy;
        int64_t num = x0 * dy + (16 * static_cast<int64_t>(row) - y0) * dx + den - 1;
        int64_t q_step;
        floor_divide(num, den, q, r);
        floor_divide(16 * dx, den, q_step, r_step);
        carry_at = den - r_step;
        minus_step = -(q_step + 1);
    }
    void next()
    {
        // The carry of a sloped edge comes at no steady rhythm, so it is taken without a branch,
        // and both remainders are made at once so that a row waits only for the choice between
        // them: the borrow of r - carry_at says there is no carry, picks r + r_step and takes the
        // one from q + q_step + 1. Compilers make a branch of this, or a longer chain.
        int64_t not_carried;
        asm("lea (%[r], %[r_step]), %[not_carried]\n\t"
            "sub %[carry_at], %[r]\n\t"
            "cmovb %[not_carried], %[r]\n\t"
            "sbb %[minus_step], %[q]"
            : [r] "+r"(r), [q] "+r"(q), [not_carried] "=&r"(not_carried)
            : [r_step] "r"(r_step), [carry_at] "r"(carry_at), [minus_step] "r"(minus_step)
            : "cc");
    }
};

// The first row at or below a vertex y in 1/16 pixel.
static inline int64_t row_at_or_below(int64_t y)
{
    return (y + 15) >> 4;
}

// A degenerate triangle, or one of the winding the state culls. On the screen, y down, a
// positive area runs clockwise.
static bool dropped(const raster_state& s, double area)
{
    if (area == 0)
        return true;
    if (s.cull == cull_counter_clockwise && area < 0)
        return true;
    return s.cull == cull_clockwise && area > 0;
}

// Whether the triangle covers more texels than pixels (measured without perspective), for a
// texture whose two filters differ.
static bool minified(const raster_texture& texture, const setup_vertex v[3], double area)
{
    double uv_area = (v[1].a[a_u] - v[0].a[a_u]) * (v[2].a[a_v] - v[0].a[a_v]) -
                     (v[2].a[a_u] - v[0].a[a_u]) * (v[1].a[a_v] - v[0].a[a_v]);
    if (v[0].a[a_q] != 1.0)
        uv_area /= v[0].a[a_q] * v[0].a[a_q];
    return std::fabs(uv_area) * texture.width * texture.height > std::fabs(area);
}

static void choose_filter(const raster_state& s, pixel_setup& p, bool minified)
{
    p.linear = minified ? s.min_linear : s.mag_linear;
    p.offset = p.linear ? -128.0f : 0.0f;
}

// What the spans of a state's triangles share, kept by each thread for the state it drew last.
struct state_shading {
    uint64_t serial;                // of the state, 0 for none
    pixel_setup pixel[2];           // for a triangle not minified and minified (see choose_filter)
    span_routine span[2];           // without and with perspective, null until wanted
};
static thread_local state_shading last_shading;
// Made again for every triangle of a state without a serial, kept here rather than on the stack
// of every triangle's drawing for the alignment it wants.
static thread_local state_shading unnumbered_shading;

// The shading of the state for a triangle, in the thread's keeping when the state has a serial.
static const state_shading& shading_of(const raster_state& s, bool perspective)
{
    state_shading& h = s.serial != 0 ? last_shading : unnumbered_shading;
    if (s.serial == 0 || h.serial != s.serial) {
        h.serial = s.serial;
        make_pixel_setup(s, h.pixel[0]);
        // Only a texture whose two filters differ chooses one per triangle.
        if (s.texture && s.mag_linear != s.min_linear) {
            h.pixel[1] = h.pixel[0];
            choose_filter(s, h.pixel[0], false);
            choose_filter(s, h.pixel[1], true);
        }
        h.span[0] = h.span[1] = nullptr;
    }
    if (!h.span[perspective])
        h.span[perspective] = pick_span(s, perspective);
    return h;
}

// The nearest whole number in the current rounding mode, as std::nearbyint, for |v| < 2^62.
static inline int64_t nearest(double v)
{
    return _mm_cvtsd_si64(_mm_set_sd(v));
}

// Twice the signed area of a triangle of corners in 1/16 pixel, in those units.
static int64_t twice_area(const int64_t (&X)[3], const int64_t (&Y)[3])
{
    return (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
}

// Kept corners as the set-up takes them, the x and the y of each apart.
static void unpack_corners(const raster_corners& c, int64_t (&X)[3], int64_t (&Y)[3])
{
    for (int i = 0; i < 3; ++i)
        X[i] = c.xy[i][0], Y[i] = c.xy[i][1];
}

// A triangle's corners in 1/16 pixel, rounded as its spans are set up, and twice its signed
// area in those units: the one rounding of the set-up, which raster_triangle_rows makes the same
// way three corners at a time.
static int64_t fixed_corners(const double (&x)[3], const double (&y)[3], int64_t (&X)[3], int64_t (&Y)[3])
{
    for (int i = 0; i < 3; ++i) {
        X[i] = nearest(x[i] * 16.0);
        Y[i] = nearest(y[i] * 16.0);
    }
    return twice_area(X, Y);
}

// What a triangle's set-up leaves for drawing its rows, in any band.
struct prepared_triangle {
    int64_t X[3], Y[3];             // corners in 1/16 pixel, top to bottom
    int64_t row_top, row_mid, row_bottom;
    bool long_left;                 // the edge from top to bottom is the left one
    bool perspective;
    bool minified;                  // for a texture whose two filters differ
    triangle_setup t;
};

// Puts the rounded corners in order; false for a triangle with no row in the band.
static bool prepare_corners(const raster_state& s, const raster_band& band, const int64_t (&X)[3],
                            const int64_t (&Y)[3], prepared_triangle& p)
{
    int top = 0, mid = 1, bottom = 2;
    if (Y[top] > Y[mid])
        std::swap(top, mid);
    if (Y[mid] > Y[bottom])
        std::swap(mid, bottom);
    if (Y[top] > Y[mid])
        std::swap(top, mid);
    p.X[0] = X[top], p.X[1] = X[mid], p.X[2] = X[bottom];
    p.Y[0] = Y[top], p.Y[1] = Y[mid], p.Y[2] = Y[bottom];
    p.row_top = row_at_or_below(p.Y[0]), p.row_mid = row_at_or_below(p.Y[1]);
    p.row_bottom = row_at_or_below(p.Y[2]);
    int64_t first = std::max<int64_t>({p.row_top, s.clip_y1, band.first});
    int64_t end = std::min<int64_t>({p.row_bottom, s.clip_y2, band.end});
    return first < end;
}

// Whether every span of the triangle starts and ends with its colour channels inside 0..255,
// which spares each span's start the tests of quick_span_lanes. A span's pixels are samples at
// whole columns and rows inside the triangle of the rounded corners (the edge walk takes a
// column at or right of the left edge and left of the right one, on a row at or below the top
// and above the bottom), and the planes pass through those corners with the vertices' values,
// so a plane's exact value at such a sample lies between the corners' values. With the values in
// 0..255 and every corner within 2^14 pixels of the origin, the rounding of the planes and of
// their value at a span's start stays under a tenth of a unit, and a span holds at most 2^15
// pixels, so that a channel's end in 16 fraction bits, made with the step rounded to a whole
// number, lies less than 1 + 6,554 + 2^14 from the exact one: inside the half unit (32,768)
// that the start's rounding leaves at either end of 0..255.
static bool colours_stay_in_range(const setup_vertex v[3], const int64_t (&X)[3], const int64_t (&Y)[3])
{
    constexpr int64_t near = int64_t{16} << 14;
    bool corners = true;
    for (int i = 0; i < 3; ++i)
        corners &= (X[i] >= -near) & (X[i] <= near) & (Y[i] >= -near) & (Y[i] <= near);
    // Two at a time and without a branch: the test is made for every triangle.
    static_assert((a_count - first_colour) % 2 == 0);
    const __m128d low = _mm_setzero_pd(), high = _mm_set1_pd(255.0);
    __m128d in = _mm_cmpeq_pd(low, low);
    for (int i = 0; i < 3; ++i) {
        for (int k = first_colour; k < a_count; k += 2) {
            __m128d a = _mm_loadu_pd(v[i].a + k);
            in = _mm_and_pd(in, _mm_and_pd(_mm_cmpge_pd(a, low), _mm_cmple_pd(a, high)));
        }
    }
    return corners && _mm_movemask_pd(in) == 3;
}

// The planes of the attributes, from the rounded corners in the vertices' order, as the area.
static void prepare_planes(const raster_state& s, const setup_vertex v[3], const int64_t (&X)[3],
                           const int64_t (&Y)[3], int64_t area, bool perspective, prepared_triangle& p)
{
    triangle_setup& t = p.t;
    double x[3], y[3];
    for (int i = 0; i < 3; ++i)
        x[i] = X[i] / 16.0, y[i] = Y[i] / 16.0;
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
    t.colours_in_range = colours_stay_in_range(v, X, Y);
    p.perspective = perspective;
    // The long edge runs top to bottom; the middle vertex on its right makes it the left edge.
    int64_t side = (p.X[1] - p.X[0]) * (p.Y[2] - p.Y[0]) - (p.Y[1] - p.Y[0]) * (p.X[2] - p.X[0]);
    p.long_left = side > 0;
    p.minified = s.texture && s.mag_linear != s.min_linear && minified(*s.texture, v, fa);
}

// The rows of a triangle in runs for the span routine, each run as many rows as it holds, or
// fewer at the triangle's end.
struct row_runs {
    static constexpr int32_t most = 32;
    span_routine span;
    const pixel_setup* p;
    const triangle_setup* t;
    span_rows rows;                 // the run being filled, rows.count of its rows so far
    span_x x[most];
};

static void draw_run(row_runs& runs)
{
    span_rows& rows = runs.rows;
    runs.span(*runs.p, *runs.t, rows);
    rows.colour = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(rows.colour) + rows.count * rows.colour_pitch);
    rows.depth = reinterpret_cast<float*>(reinterpret_cast<uint8_t*>(rows.depth) + rows.count * rows.depth_pitch);
    rows.y += rows.count;
    rows.count = 0;
}

// The spans of the next n rows between two edges, the left one first, into the runs. Clamp cuts
// them to the clip rectangle, which a triangle whose corners lie over its columns does not need.
// Inline, so that the edges stay in registers from their start.
template <bool Clamp>
__attribute__((always_inline)) static inline void walk_rows(const raster_state& s, row_runs& runs, edge_walk& left,
                                                            edge_walk& right, int32_t n)
{
    const int64_t clip_x1 = s.clip_x1, clip_x2 = s.clip_x2;
    edge_walk l = left, r = right;
    while (n > 0) {
        span_rows& rows = runs.rows;
        int32_t k = std::min(n, row_runs::most - rows.count);
        span_x* x = runs.x + rows.count;
        for (int32_t i = 0; i < k; ++i) {
            x[i].x1 = static_cast<int32_t>(Clamp ? std::max(l.q, clip_x1) : l.q);
            x[i].x2 = static_cast<int32_t>(Clamp ? std::min(r.q, clip_x2) : r.q);
            l.next();
            r.next();
        }
        rows.count += k;
        n -= k;
        if (rows.count == row_runs::most)
            draw_run(runs);
    }
    left = l, right = r;
}

// Draws the rows of a prepared triangle that lie in the band. Which edge is left is a parameter,
// so that neither is known by its address: the edges then stay in registers, and are not read
// back whole from where their start has just written them a field at a time.
template <bool Clamp, bool LongLeft>
static void draw_prepared_rows(const raster_state& s, const prepared_triangle& pt, row_runs& runs, int32_t row,
                               int32_t mid, int32_t end)
{
    const int64_t* X = pt.X;
    const int64_t* Y = pt.Y;
    edge_walk long_edge, short_edge;
    long_edge.start(X[0], Y[0], X[2], Y[2], row);
    edge_walk& left = LongLeft ? long_edge : short_edge;
    edge_walk& right = LongLeft ? short_edge : long_edge;
    if (row < mid) {
        short_edge.start(X[0], Y[0], X[1], Y[1], row);
        walk_rows<Clamp>(s, runs, left, right, mid - row);
        row = mid;
    }
    if (row < end) {
        short_edge.start(X[1], Y[1], X[2], Y[2], row);
        walk_rows<Clamp>(s, runs, left, right, end - row);
    }
    if (runs.rows.count > 0)
        draw_run(runs);
}

static void draw_prepared(const raster_state& s, const raster_band& band, const prepared_triangle& pt)
{
    int64_t first = std::max<int64_t>({pt.row_top, s.clip_y1, band.first});
    int64_t end = std::min<int64_t>({pt.row_bottom, s.clip_y2, band.end});
    if (first >= end)
        return;
    const state_shading& h = shading_of(s, pt.perspective);
    row_runs runs;
    runs.span = h.span[pt.perspective];
    runs.p = &h.pixel[pt.minified];
    runs.t = &pt.t;
    auto row = static_cast<int32_t>(first);
    span_rows& rows = runs.rows;
    rows.colour = colour_row(s, row);
    rows.depth = s.depth ? depth_row(s, row) : nullptr;
    rows.colour_pitch = s.colour_pitch;
    rows.depth_pitch = s.depth ? s.depth_pitch : 0;
    rows.y = row, rows.count = 0;
    rows.x = runs.x;
    auto mid = static_cast<int32_t>(std::clamp<int64_t>(pt.row_mid, first, end));
    // An edge's columns lie between the columns of its ends.
    int64_t left_most = std::min({pt.X[0], pt.X[1], pt.X[2]}), right_most = std::max({pt.X[0], pt.X[1], pt.X[2]});
    bool clamp = left_most <= 16 * (int64_t{s.clip_x1} - 1) || right_most > 16 * int64_t{s.clip_x2};
    auto draw = clamp ? (pt.long_left ? draw_prepared_rows<true, true> : draw_prepared_rows<true, false>)
                      : (pt.long_left ? draw_prepared_rows<false, true> : draw_prepared_rows<false, false>);
    draw(s, pt, runs, row, mid, static_cast<int32_t>(end));
}

// Sets the triangle up in p from its rounded corners and their area, neither degenerate nor
// culled, and draws its rows in the band; false when it has none there, and p is then not a
// whole set-up.
static bool setup_and_draw(const raster_state& s, const raster_band& band, const setup_vertex v[3],
                           const int64_t (&X)[3], const int64_t (&Y)[3], int64_t area, bool perspective,
                           prepared_triangle& p)
{
    if (!prepare_corners(s, band, X, Y, p))
        return false;
    prepare_planes(s, v, X, Y, area, perspective, p);
    draw_prepared(s, band, p);
    return true;
}

// The same from the vertices' positions, which it rounds; false too for a triangle that draws
// nothing: degenerate or culled.
static bool setup_and_draw(const raster_state& s, const raster_band& band, const setup_vertex v[3],
                           bool perspective, prepared_triangle& p)
{
    int64_t X[3], Y[3];
    int64_t area = fixed_corners({v[0].x, v[1].x, v[2].x}, {v[0].y, v[1].y, v[2].y}, X, Y);
    // The conversion keeps the sign and never makes a nonzero area 0.
    if (dropped(s, static_cast<double>(area)))
        return false;
    return setup_and_draw(s, band, v, X, Y, area, perspective, p);
}

// ---- Carrying set-ups into the band below -------------------------------------------------------

// A thread that draws a band and then the one right below it sees the triangles that reach over
// the line between them twice, in the same order: it keeps their set-ups from the upper band
// and takes them up again in the lower one. Only triangles of numbered states are carried,
// known by the state's number and their vertices' addresses, which the device keeps unchanged
// while it draws.
struct carried_triangle {
    uint64_t serial;
    const tl_vertex* corners[3];
    prepared_triangle prepared;
};
constexpr size_t most_carried = 2048;       // a band's worth; more are set up again

struct band_carry {
    raster_band band = {INT32_MIN, INT32_MIN};  // being drawn
    std::vector<carried_triangle> from_above;
    size_t from_above_count = 0, from_above_next = 0;
    std::vector<carried_triangle> to_below;
    size_t to_below_count = 0;
};
static thread_local band_carry carry;

// Follows the thread from band to band: the set-ups kept for the band below become those to take
// up when that is the band now drawn, and are dropped otherwise.
static void enter_band(const raster_band& band)
{
    band_carry& k = carry;
    if (band.first == k.band.first && band.end == k.band.end)
        return;
    if (band.first == k.band.end) {
        std::swap(k.from_above, k.to_below);
        k.from_above_count = k.to_below_count;
    } else {
        k.from_above_count = 0;
    }
    k.from_above_next = 0;
    k.to_below_count = 0;
    k.band = band;
}

static const prepared_triangle* carried_from_above(const raster_state& s, const raster_band& band,
                                                   const tl_vertex& a, const tl_vertex& b, const tl_vertex& c)
{
    enter_band(band);
    band_carry& k = carry;
    if (k.from_above_next >= k.from_above_count)
        return nullptr;
    const carried_triangle& e = k.from_above[k.from_above_next];
    if (e.serial != s.serial || e.corners[0] != &a || e.corners[1] != &b || e.corners[2] != &c)
        return nullptr;
    ++k.from_above_next;
    return &e.prepared;
}

// Where to set up a triangle that may be carried: the next free entry for the band below, or
// own when those are all taken.
static prepared_triangle& carry_slot(prepared_triangle& own)
{
    band_carry& k = carry;
    if (k.to_below_count >= most_carried)
        return own;
    if (k.to_below.size() == k.to_below_count)
        k.to_below.emplace_back();
    return k.to_below[k.to_below_count].prepared;
}

// Whether the triangle set up in this band has rows in the band below.
static bool drawn_below(const raster_state& s, const raster_band& band, const prepared_triangle& p)
{
    return std::min<int64_t>(p.row_bottom, s.clip_y2) > band.end;
}

// Keeps the triangle just set up in carry_slot's entry.
static void carry_below(const raster_state& s, const tl_vertex& a, const tl_vertex& b, const tl_vertex& c)
{
    band_carry& k = carry;
    carried_triangle& e = k.to_below[k.to_below_count++];
    e.serial = s.serial;
    e.corners[0] = &a, e.corners[1] = &b, e.corners[2] = &c;
}

static bool finite_position(const tl_vertex& v)
{
    return std::isfinite(v.sx) && std::isfinite(v.sy) && std::isfinite(v.sz);
}

static bool valid_rhw(float rhw)
{
    return std::isfinite(rhw) && rhw > 0.0f;
}

static bool inside_guard_band(const tl_vertex& v)
{
    return std::fabs(static_cast<double>(v.sx)) <= guard_band && std::fabs(static_cast<double>(v.sy)) <= guard_band;
}

bool raster_triangle_rows(const raster_state& s, const tl_vertex& a, const tl_vertex& b, const tl_vertex& c,
                          int64_t& first, int64_t& last, raster_corners& corners)
{
    // The three vertices at once, as finite_position, inside_guard_band and fixed_corners take
    // them one by one: in single precision, where they are as exact.
    first = 0, last = -1;
    const __m128 at[3] = {_mm_loadu_ps(&a.sx), _mm_loadu_ps(&b.sx), _mm_loadu_ps(&c.sx)};   // x, y, z, rhw
    const __m128i exponent = _mm_set1_epi32(0x7F800000);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 band = _mm_set1_ps(static_cast<float>(guard_band));
    __m128i not_finite = _mm_setzero_si128();
    __m128 inside = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (const __m128& v : at) {
        not_finite = _mm_or_si128(not_finite,
                                  _mm_cmpeq_epi32(_mm_and_si128(_mm_castps_si128(v), exponent), exponent));
        inside = _mm_and_ps(inside, _mm_cmple_ps(_mm_and_ps(v, magnitude), band));
    }
    if (_mm_movemask_ps(_mm_castsi128_ps(not_finite)) & 7)
        return true;
    if (s.fill != fill_solid || (_mm_movemask_ps(inside) & 3) != 3)
        return false;
    // As setup_and_draw rounds and culls. Inside the guard band the corners are within 2^26.
    const __m128 sixteen = _mm_set1_ps(16.0f);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(corners.xy[0]),
                     _mm_cvtps_epi32(_mm_mul_ps(_mm_movelh_ps(at[0], at[1]), sixteen)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(corners.xy[2]), _mm_cvtps_epi32(_mm_mul_ps(at[2], sixteen)));
    int64_t X[3], Y[3];
    unpack_corners(corners, X, Y);
    if (dropped(s, static_cast<double>(twice_area(X, Y))))
        return true;
    first = row_at_or_below(std::min({Y[0], Y[1], Y[2]}));
    last = row_at_or_below(std::max({Y[0], Y[1], Y[2]})) - 1;
    return true;
}

// Perspective-correct only when it changes anything: all three rhw usable and not all equal.
static bool triangle_perspective(const raster_state& s, const tl_vertex& a, const tl_vertex& b,
                                 const tl_vertex& c)
{
    if (!s.texture || !s.perspective)
        return false;
    if (!valid_rhw(a.rhw) || !valid_rhw(b.rhw) || !valid_rhw(c.rhw))
        return false;
    return !(a.rhw == b.rhw && b.rhw == c.rhw);
}

static void to_setup(const tl_vertex& v, const tl_vertex& colours, bool perspective, setup_vertex& o)
{
    static_assert(a_z == 0 && a_q == 1 && a_u == 2 && a_v == 3 && a_r == 4 && a_g == 5 && a_b == 6 && a_a == 7 &&
                  a_f == 8 && a_sr == 9 && a_sg == 10 && a_sb == 11);
    __m128 position = _mm_loadu_ps(&v.sx);                  // sx, sy, sz, rhw
    _mm_storeu_pd(&o.x, _mm_cvtps_pd(position));
    __m128d z_q = _mm_cvtps_pd(_mm_movehl_ps(position, position));
    if (!perspective)
        z_q = _mm_move_sd(_mm_set1_pd(1.0), z_q);
    _mm_storeu_pd(o.a + a_z, z_q);
    __m128d uv = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.tu))));
    _mm_storeu_pd(o.a + a_u, _mm_mul_pd(uv, _mm_unpackhi_pd(z_q, z_q)));
    // Fog stays per vertex even when flat.
    uint32_t extra = (v.specular & 0xFF000000) | (colours.specular & 0xFFFFFF);
    const __m128i zero = _mm_setzero_si128();
    __m128i bytes = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(colours.diffuse)),
                                                         _mm_cvtsi32_si128(static_cast<int>(extra))), zero);
    // From blue, green, red, alpha to the order of the attributes.
    __m128i diffuse = _mm_shuffle_epi32(_mm_unpacklo_epi16(bytes, zero), _MM_SHUFFLE(3, 0, 1, 2));
    __m128i fog_specular = _mm_shuffle_epi32(_mm_unpackhi_epi16(bytes, zero), _MM_SHUFFLE(0, 1, 2, 3));
    _mm_storeu_pd(o.a + a_r, _mm_cvtepi32_pd(diffuse));
    _mm_storeu_pd(o.a + a_b, _mm_cvtepi32_pd(_mm_unpackhi_epi64(diffuse, diffuse)));
    _mm_storeu_pd(o.a + a_f, _mm_cvtepi32_pd(fog_specular));
    _mm_storeu_pd(o.a + a_sg, _mm_cvtepi32_pd(_mm_unpackhi_epi64(fog_specular, fog_specular)));
}

static setup_vertex lerp_vertex(const setup_vertex& a, const setup_vertex& b, double t)
{
    setup_vertex o;
    o.x = a.x + (b.x - a.x) * t;
    o.y = a.y + (b.y - a.y) * t;
    for (int i = 0; i < a_count; ++i)
        o.a[i] = a.a[i] + (b.a[i] - a.a[i]) * t;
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
        if (da <= 0)
            out[m++] = a;
        if ((da <= 0) != (db <= 0)) {
            setup_vertex c = lerp_vertex(a, b, da / (da - db));
            if (use_y)
                c.y = limit;
            else
                c.x = limit;
            out[m++] = c;
        }
    }
    return m;
}

// The triangle's vertices for the set-up, the colours of the first for all three when flat;
// whether it is drawn perspective-correct.
static bool setup_vertices(const raster_state& s, const tl_vertex& a, const tl_vertex& b, const tl_vertex& c,
                           setup_vertex (&v)[3])
{
    bool perspective = triangle_perspective(s, a, b, c);
    to_setup(a, a, perspective, v[0]);
    to_setup(b, s.gouraud ? b : a, perspective, v[1]);
    to_setup(c, s.gouraud ? c : a, perspective, v[2]);
    return perspective;
}

// Sets up and draws a solid triangle inside the guard band, with finite positions, from its
// corners rounded and their area, neither degenerate nor culled; kept for the band below when it
// may be carried.
static void draw_inside(const raster_state& s, const raster_band& band, const tl_vertex& a, const tl_vertex& b,
                        const tl_vertex& c, const int64_t (&X)[3], const int64_t (&Y)[3], int64_t area,
                        bool may_carry)
{
    setup_vertex v[3];
    bool perspective = setup_vertices(s, a, b, c, v);
    prepared_triangle own;
    prepared_triangle& p = may_carry ? carry_slot(own) : own;
    if (setup_and_draw(s, band, v, X, Y, area, perspective, p) && &p != &own && drawn_below(s, band, p))
        carry_below(s, a, b, c);
}

void raster_triangle(const raster_state& s, const raster_band& band, const tl_vertex& a,
                     const tl_vertex& b, const tl_vertex& c, const raster_corners* corners)
{
    // One carried from the band above passed every test below when it was set up.
    bool may_carry = s.serial != 0 && s.fill == fill_solid;
    if (may_carry) {
        if (const prepared_triangle* p = carried_from_above(s, band, a, b, c)) {
            draw_prepared(s, band, *p);
            return;
        }
    }
    if (corners) {
        // raster_triangle_rows made them and passed the triangle as drawable.
        int64_t X[3], Y[3];
        unpack_corners(*corners, X, Y);
        draw_inside(s, band, a, b, c, X, Y, twice_area(X, Y), may_carry);
        return;
    }
    if (!finite_position(a) || !finite_position(b) || !finite_position(c))
        return;
    // Wholly above or below the band: a quick way out for the other bands' triangles.
    float top = std::min({a.sy, b.sy, c.sy}), bottom = std::max({a.sy, b.sy, c.sy});
    if (bottom < static_cast<float>(band.first) - 1.0f || top > static_cast<float>(band.end) + 1.0f)
        return;
    if (s.fill != fill_solid) {
        double area = (static_cast<double>(b.sx) - a.sx) * (static_cast<double>(c.sy) - a.sy) -
                      (static_cast<double>(c.sx) - a.sx) * (static_cast<double>(b.sy) - a.sy);
        if (dropped(s, area))
            return;
        if (s.fill == fill_point) {
            raster_point(s, band, a), raster_point(s, band, b), raster_point(s, band, c);
        } else {
            raster_line(s, band, a, b, false), raster_line(s, band, b, c, false);
            raster_line(s, band, c, a, false);
        }
        return;
    }
    if (inside_guard_band(a) && inside_guard_band(b) && inside_guard_band(c)) {
        int64_t X[3], Y[3];
        int64_t area = fixed_corners({a.sx, b.sx, c.sx}, {a.sy, b.sy, c.sy}, X, Y);
        // The conversion keeps the sign and never makes a nonzero area 0.
        if (!dropped(s, static_cast<double>(area)))
            draw_inside(s, band, a, b, c, X, Y, area, may_carry);
        return;
    }
    setup_vertex v[3];
    bool perspective = setup_vertices(s, a, b, c, v);
    prepared_triangle p;
    setup_vertex p1[9], p2[9];
    int n = 3;
    for (int i = 0; i < 3; ++i)
        p1[i] = v[i];
    n = clip_polygon(p1, n, p2, false, guard_band, 1.0);
    n = clip_polygon(p2, n, p1, false, -guard_band, -1.0);
    n = clip_polygon(p1, n, p2, true, guard_band, 1.0);
    n = clip_polygon(p2, n, p1, true, -guard_band, -1.0);
    for (int i = 1; i + 1 < n; ++i) {
        setup_vertex tri[3] = {p1[0], p1[i], p1[i + 1]};
        setup_and_draw(s, band, tri, perspective, p);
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
            if (z_test)
                shade<true, blend_any, true, z_any>(p, z, u, w, diffuse, extra, cp, zp);
            else
                shade<true, blend_any, true, z_off>(p, z, u, w, diffuse, extra, cp, zp);
        } else {
            if (z_test)
                shade<true, blend_off, true, z_any>(p, z, u, w, diffuse, extra, cp, zp);
            else
                shade<true, blend_off, true, z_off>(p, z, u, w, diffuse, extra, cp, zp);
        }
    } else {
        if (s.blend) {
            if (z_test)
                shade<false, blend_any, true, z_any>(p, z, u, w, diffuse, extra, cp, zp);
            else
                shade<false, blend_any, true, z_off>(p, z, u, w, diffuse, extra, cp, zp);
        } else {
            if (z_test)
                shade<false, blend_off, true, z_any>(p, z, u, w, diffuse, extra, cp, zp);
            else
                shade<false, blend_off, true, z_off>(p, z, u, w, diffuse, extra, cp, zp);
        }
    }
}

static pixel_setup make_point_setup(const raster_state& s)
{
    pixel_setup p;
    make_pixel_setup(s, p);
    if (!s.fog)
        p.fog = _mm_setzero_si128();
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
    if (!s.fog)
        o.a[a_f] = 255;
}

void raster_point(const raster_state& s, const raster_band& band, const tl_vertex& a)
{
    if (!finite_position(a) || std::fabs(a.sx) > guard_band || std::fabs(a.sy) > guard_band)
        return;
    int64_t x = round_pixel(a.sx), y = round_pixel(a.sy);
    if (!inside_clip(s, band, x, y))
        return;
    setup_vertex v;
    point_vertex(s, a, a, false, v);
    shade_at(s, make_point_setup(s), static_cast<int32_t>(x), static_cast<int32_t>(y), v);
}

void raster_line(const raster_state& s, const raster_band& band, const tl_vertex& a,
                 const tl_vertex& b, bool last_pixel)
{
    if (!finite_position(a) || !finite_position(b))
        return;
    bool perspective = s.texture && s.perspective && valid_rhw(a.rhw) && valid_rhw(b.rhw);
    setup_vertex va, vb;
    point_vertex(s, a, a, perspective, va);
    point_vertex(s, b, s.gouraud ? b : a, perspective, vb);
    // Cut to the guard band first so that the pixel walk stays short and exact.
    double t0 = 0, t1 = 1;
    double dx = vb.x - va.x, dy = vb.y - va.y;
    auto cut = [&](double p, double q) {     // keep where t * p <= q
        if (p == 0)
            return q >= 0;
        double r = q / p;
        if (p < 0)
            t0 = r > t0 ? r : t0;
        else
            t1 = r < t1 ? r : t1;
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
        if (!last_pixel || cut_end)
            return;
        int64_t n = round_pixel(minor0);
        int64_t x = x_major ? m0 : n, y = x_major ? n : m0;
        if (inside_clip(s, band, x, y))
            shade_at(s, p, static_cast<int32_t>(x), static_cast<int32_t>(y), va);
        return;
    }
    int64_t step = m1 > m0 ? 1 : -1;
    int64_t count = (m1 - m0) * step + (last_pixel && !cut_end ? 1 : 0);
    // Only the steps whose major coordinate lies inside the clip rectangle.
    int64_t lo = x_major ? s.clip_x1 : s.clip_y1, hi = (x_major ? s.clip_x2 : s.clip_y2) - 1;
    int64_t k0 = 0, k1 = count - 1;
    if (step > 0) {
        if (m0 < lo)
            k0 = lo - m0;
        if (m0 + k1 > hi)
            k1 = hi - m0;
    } else {
        if (m0 > hi)
            k0 = m0 - hi;
        if (m0 - k1 < lo)
            k1 = m0 - lo;
    }
    for (int64_t k = k0; k <= k1; ++k) {
        int64_t m = m0 + k * step;
        double t = (static_cast<double>(m) - major0) / dmajor;
        t = t < 0 ? 0 : t > 1 ? 1 : t;
        int64_t n = round_pixel(minor0 + t * dminor);
        int64_t x = x_major ? m : n, y = x_major ? n : m;
        if (!inside_clip(s, band, x, y))
            continue;
        shade_at(s, p, static_cast<int32_t>(x), static_cast<int32_t>(y), lerp_vertex(va, vb, t));
    }
}

void raster_clear(const raster_state& s, const raster_band& band, int32_t x1, int32_t y1,
                  int32_t x2, int32_t y2, bool colour, uint16_t pixel, bool depth, float z)
{
    if (x1 < s.clip_x1)
        x1 = s.clip_x1;
    if (y1 < s.clip_y1)
        y1 = s.clip_y1;
    if (x2 > s.clip_x2)
        x2 = s.clip_x2;
    if (y2 > s.clip_y2)
        y2 = s.clip_y2;
    if (x1 >= x2 || y1 >= y2)
        return;
    for (int32_t y = y1; y < y2; ++y) {
        if (!row_in_band(band, y))
            continue;
        if (colour) {
            uint16_t* row = colour_row(s, y);
            for (int32_t x = x1; x < x2; ++x)
                row[x] = pixel;
        }
        if (depth && s.depth) {
            float* row = depth_row(s, y);
            for (int32_t x = x1; x < x2; ++x)
                row[x] = z;
        }
    }
}

} // namespace platform

