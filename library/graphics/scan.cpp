// library/graphics/scan.cpp
#include "library/graphics/scan.h"

#include <algorithm>
#include <array>
#include <climits>

#include "library/graphics/screen.h"

namespace skarn {

int32_t lhs_scan_x_crt[scan_table_lines];
int32_t rhs_scan_x_crt[scan_table_lines];
int32_t lhs_scan_intensity[scan_table_lines];
int32_t rhs_scan_intensity[scan_table_lines];
int32_t lhs_scan_x_texture[scan_table_lines];
int32_t rhs_scan_x_texture[scan_table_lines];
int32_t lhs_scan_y_texture[scan_table_lines];
int32_t rhs_scan_y_texture[scan_table_lines];
int32_t lhs_scan_zcoord[scan_table_lines];
int32_t rhs_scan_zcoord[scan_table_lines];
int32_t scan_y_min, scan_y_max;
vertex_record* first_vertex;
triangle_line_table triangle_lines;
int32_t triangle_y_min, triangle_y_max;

constexpr std::array<uint32_t, scan_reciprocal_lengths> scan_reciprocal = [] {
    std::array<uint32_t, scan_reciprocal_lengths> r{};
    for (uint32_t n = 1; n < scan_reciprocal_lengths; n++)
        r[n] = UINT32_MAX / n;
    return r;
}();

// The values a converter carries along the edges: how many, each one's value at a vertex and
// its table array on either side, all known when the converter is compiled.
struct no_values {
    static constexpr int count = 0;
    static int32_t value(const vertex_record*, int) { return 0; }
    static int32_t* side(bool, int) { return nullptr; }
};

struct gouraud_values {
    static constexpr int count = 2;
    static int32_t value(const vertex_record* v, int i) { return i == 0 ? static_cast<int32_t>(v->colour) : v->z; }
    static int32_t* side(bool right, int i)
    {
        if (i == 0)
            return right ? rhs_scan_intensity : lhs_scan_intensity;
        return right ? rhs_scan_zcoord : lhs_scan_zcoord;
    }
};

struct textured_values {
    static constexpr int count = 2;
    static int32_t value(const vertex_record* v, int i) { return i == 0 ? v->u : v->v; }
    static int32_t* side(bool right, int i)
    {
        if (i == 0)
            return right ? rhs_scan_x_texture : lhs_scan_x_texture;
        return right ? rhs_scan_y_texture : lhs_scan_y_texture;
    }
};

struct gouraud_textured_values {
    static constexpr int count = 3;
    static int32_t value(const vertex_record* v, int i)
    {
        return i == 0 ? static_cast<int32_t>(v->colour) : textured_values::value(v, i - 1);
    }
    static int32_t* side(bool right, int i)
    {
        return i == 0 ? gouraud_values::side(right, 0) : textured_values::side(right, i - 1);
    }
};

// The table a converter writes: the scan-line table with the values of V, or a triangle's own.
template <typename V>
struct scan_table {
    static constexpr int count = V::count;
    static int32_t value(const vertex_record* v, int i) { return V::value(v, i); }
    static int32_t& x(bool right, int32_t line) { return (right ? rhs_scan_x_crt : lhs_scan_x_crt)[line]; }
    static int32_t& carried(bool right, int i, int32_t line) { return V::side(right, i)[line]; }
    static int32_t& y_min() { return scan_y_min; }
    static int32_t& y_max() { return scan_y_max; }
};

struct triangle_table {
    static constexpr int count = 2;
    static int32_t value(const vertex_record* v, int i) { return gouraud_values::value(v, i); }
    static int32_t& x(bool right, int32_t line) { return (right ? triangle_lines.rhs_x : triangle_lines.lhs_x)[line]; }
    static int32_t& carried(bool right, int i, int32_t line)
    {
        if (i == 0)
            return (right ? triangle_lines.rhs_intensity : triangle_lines.lhs_intensity)[line];
        return (right ? triangle_lines.rhs_z : triangle_lines.lhs_z)[line];
    }
    static int32_t& y_min() { return triangle_y_min; }
    static int32_t& y_max() { return triangle_y_max; }
};

static inline int32_t wrap_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The vertex's values onto line y of one side.
template <typename T, bool Right>
static void set_side_values(int32_t y, const vertex_record* v)
{
    for (int i = 0; i < T::count; i++)
        T::carried(Right, i, y) = T::value(v, i);
}

// One edge's running values on its side of the table.
template <typename T, bool Right>
struct edge_walk {
    std::array<int32_t, T::count> value;
    std::array<int32_t, T::count> step;

    void store(int32_t line, int32_t column)
    {
        T::x(Right, line) = column;
        for (int i = 0; i < T::count; i++)
            T::carried(Right, i, line) = value[i];
    }
    void advance()
    {
        for (int i = 0; i < T::count; i++)
            value[i] = wrap_add(value[i], step[i]);
    }
    void advance(int32_t times)
    {
        for (int i = 0; i < T::count; i++)
            value[i] = static_cast<int32_t>(static_cast<uint32_t>(value[i]) + static_cast<uint32_t>(times) * static_cast<uint32_t>(step[i]));
    }
};

// An x-major edge's run: the error err (>= 1) loses m per column while it stays above 0; the
// number of further columns, (err - 1) / m, without a loop whose length depends on the slope.
static inline int32_t further_columns(int32_t err, int32_t m)
{
    return scan_step(0, err - 1, m);
}

// Writes every line from P's to V's on the edge's side: edges going down the screen (Right)
// the right ends, edges going up the left ends. The column stored per line follows the walker
// of the edge's octant; the values advance one step per step along the major axis.
template <typename T, bool Right>
static void walk_edge(const vertex_record* p, const vertex_record* v)
{
    int32_t dx = v->screen_x - p->screen_x;
    int32_t dy = v->screen_y - p->screen_y;
    int32_t xstep = dx < 0 ? -1 : 1;
    constexpr int32_t ystep = Right ? 1 : -1;
    int32_t n_x = dx < 0 ? -dx : dx;
    int32_t n_y = Right ? dy : -dy;
    bool x_major = n_x > n_y;
    int32_t major = x_major ? n_x : n_y;

    edge_walk<T, Right> e;
    for (int i = 0; i < T::count; i++) {
        e.value[i] = T::value(p, i);
        e.step[i] = scan_step(T::value(p, i), T::value(v, i), major);
    }
    int32_t line = p->screen_y;
    int32_t column = p->screen_x;

    if (!x_major) {
        // One pixel per line; the error decides when the column moves, until it has moved |dx|.
        // Written without branches: the moves follow the slope, which a predictor cannot. The
        // column moves |dx| times within the n lines (the error starts at n / 2), so it needs
        // no count of the moves left.
        int32_t n = n_y, m = n_x, err = n / 2;
        for (int32_t k = 0; k < n; k++) {
            e.store(line, column);
            e.advance();
            line += ystep;
            err -= m;
            int32_t move = (err - 1) >> 31;     // all ones when err <= 0
            err += n & move;
            column += xstep & move;
        }
        e.store(line, v->screen_x);
        return;
    }

    int32_t n = n_x, m = n_y, err = n / 2;
    if ((dx > 0) == Right) {
        // The last pixel of each line's run; V's line takes V itself.
        for (int32_t k = 0; k < m; k++) {
            int32_t c = further_columns(err, m);
            column += xstep * c;
            e.advance(c);
            err += n - (c + 1) * m;
            e.store(line, column);
            line += ystep;
            column += xstep;
            e.advance();
        }
        T::x(Right, line) = v->screen_x;
        set_side_values<T, Right>(line, v);
        return;
    }
    // The first pixel of each line's run: V's line keeps where its run begins.
    e.store(line, column);
    for (int32_t k = 0; k < m; k++) {
        int32_t c = further_columns(err, m);
        column += xstep * (c + 1);
        e.advance(c + 1);
        err += n - (c + 1) * m;
        line += ystep;
        e.store(line, column);
    }
}

// True when every vertex lies on the active screen and within the table.
static bool on_screen(const vertex_record* first)
{
    for (const vertex_record* v = first; v; v = v->next)
        if (!scan_vertex_on_screen(v))
            return false;
    return true;
}

// A horizontal edge only widens its line.
template <typename T>
static void horizontal_edge(const vertex_record* p, const vertex_record* v)
{
    int32_t y = p->screen_y;
    if (v->screen_x > p->screen_x && v->screen_x > T::x(true, y)) {
        T::x(true, y) = v->screen_x;
        set_side_values<T, true>(y, v);
    } else if (v->screen_x < p->screen_x && v->screen_x < T::x(false, y)) {
        T::x(false, y) = v->screen_x;
        set_side_values<T, false>(y, v);
    }
}

template <typename T>
static void convert_nothing()
{
    T::y_min() = 1;     // no lines
    T::y_max() = 0;
}

// The table's first line: the first vertex on both sides.
template <typename T>
static void start_conversion(const vertex_record* first)
{
    int32_t y = first->screen_y;
    T::y_min() = T::y_max() = y;
    T::x(false, y) = T::x(true, y) = first->screen_x;
    set_side_values<T, false>(y, first);
    set_side_values<T, true>(y, first);
}

template <typename T>
static void convert_edge(const vertex_record* p, const vertex_record* v)
{
    // A new extreme line starts as V's pixel; the edges then overwrite it.
    if (v->screen_y < T::y_min()) {
        T::y_min() = v->screen_y;
        T::x(false, v->screen_y) = T::x(true, v->screen_y) = v->screen_x;
    } else if (v->screen_y > T::y_max()) {
        T::y_max() = v->screen_y;
        T::x(false, v->screen_y) = T::x(true, v->screen_y) = v->screen_x;
    }
    if (v->screen_y == p->screen_y)
        horizontal_edge<T>(p, v);
    else if (v->screen_y > p->screen_y)
        walk_edge<T, true>(p, v);
    else
        walk_edge<T, false>(p, v);
}

template <typename V>
static void convert(vertex_record* first)
{
    using T = scan_table<V>;
    if (!first || !on_screen(first)) {
        convert_nothing<T>();
        return;
    }
    first_vertex = first;
    start_conversion<T>(first);
    if (!first->next)
        return;
    for (const vertex_record* p = first; p; p = p->next)
        convert_edge<T>(p, p->next ? p->next : first);
}

void scan_convert_polygon(vertex_record* first) { convert<no_values>(first); }
void scan_convert_gouraud_shaded_polygon(vertex_record* first) { convert<gouraud_values>(first); }
void scan_convert_textured_polygon(vertex_record* first) { convert<textured_values>(first); }
void scan_convert_gouraud_shaded_textured_polygon(vertex_record* first) { convert<gouraud_textured_values>(first); }

void scan_convert_gouraud_shaded_triangle(const vertex_record* a, const vertex_record* b, const vertex_record* c)
{
    if (!scan_vertex_on_screen(a) || !scan_vertex_on_screen(b) || !scan_vertex_on_screen(c)) {
        convert_nothing<triangle_table>();
        return;
    }
    start_conversion<triangle_table>(a);
    convert_edge<triangle_table>(a, b);
    convert_edge<triangle_table>(b, c);
    convert_edge<triangle_table>(c, a);
}

// The circle's spans in the order of the midpoint walk: span(line, half width).
template <typename Span>
static void walk_circle(int32_t radius, Span&& span)
{
    int32_t k = 0, h = radius;
    int64_t d = 3 - 2 * int64_t{radius};
    while (k <= h) {
        span(k, h);
        if (d < 0) {
            d += 4 * k + 6;
        } else {
            span(h, k);
            d += 4 * (k - h) + 10;
            h--;
        }
        k++;
    }
}

int scan_convert_circle(int32_t x, int32_t y, int32_t r)
{
    if (r <= 0)
        return 0;
    int64_t left = int64_t{x} - r, right = int64_t{x} + r, top = int64_t{y} - r, bottom = int64_t{y} + r;
    if (left > screen_x_max || right < screen_x_min || top > screen_y_max || bottom < screen_y_min)
        return 0;
    if (left >= screen_x_min && right <= screen_x_max && top >= screen_y_min && bottom <= screen_y_max) {
        scan_y_min = y - r;
        scan_y_max = y + r;
        walk_circle(r, [x, y](int32_t dy, int32_t half) {
            lhs_scan_x_crt[y + dy] = lhs_scan_x_crt[y - dy] = x - half;
            rhs_scan_x_crt[y + dy] = rhs_scan_x_crt[y - dy] = x + half;
        });
        return 1;
    }
    // Partly outside: a line is stored when it lies within the extent and its span reaches into
    // it, with the span's ends brought into the extent. Where the centre lies beyond the top or
    // bottom only the near half can reach the extent.
    bool lower = y <= screen_y_max, upper = y >= screen_y_min;
    int32_t lowest = INT32_MIN, highest = INT32_MAX;
    auto store = [&](int64_t at, int32_t half) {
        if (at < screen_y_min || at > screen_y_max)
            return;
        auto line = static_cast<int32_t>(at);
        int64_t a = int64_t{x} - half, b = int64_t{x} + half;
        if (a > screen_x_max || b < screen_x_min)
            return;
        lhs_scan_x_crt[line] = static_cast<int32_t>(std::max<int64_t>(a, screen_x_min));
        rhs_scan_x_crt[line] = static_cast<int32_t>(std::min<int64_t>(b, screen_x_max));
        lowest = std::max(lowest, line);
        highest = std::min(highest, line);
    };
    walk_circle(r, [&](int32_t dy, int32_t half) {
        if (lower)
            store(int64_t{y} + dy, half);
        if (upper)
            store(int64_t{y} - dy, half);
    });
    if (lowest == INT32_MIN)
        return 0;
    scan_y_min = highest;
    scan_y_max = lowest;
    return 1;
}

} // namespace skarn
