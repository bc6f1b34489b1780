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

constexpr std::array<uint32_t, scan_reciprocal_lengths> scan_reciprocal = [] {
    std::array<uint32_t, scan_reciprocal_lengths> r{};
    for (uint32_t n = 1; n < scan_reciprocal_lengths; n++)
        r[n] = UINT32_MAX / n;
    return r;
}();

enum value_kind { shade, depth, texture_u, texture_v };

// A value a converter carries along the edges, with its two table arrays.
struct carried {
    int32_t* lhs;
    int32_t* rhs;
    value_kind kind;
};

static int32_t value_of(const vertex_record* v, value_kind kind)
{
    switch (kind) {
    case shade: return static_cast<int32_t>(v->colour);
    case depth: return v->z;
    case texture_u: return v->u;
    default: return v->v;
    }
}

static const carried gouraud[] = {{lhs_scan_intensity, rhs_scan_intensity, shade}, {lhs_scan_zcoord, rhs_scan_zcoord, depth}};
static const carried textured[] = {{lhs_scan_x_texture, rhs_scan_x_texture, texture_u},
                            {lhs_scan_y_texture, rhs_scan_y_texture, texture_v}};
static const carried gouraud_textured[] = {{lhs_scan_intensity, rhs_scan_intensity, shade},
                                    {lhs_scan_x_texture, rhs_scan_x_texture, texture_u},
                                    {lhs_scan_y_texture, rhs_scan_y_texture, texture_v}};

static inline int32_t wrap_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The vertex's values onto line y of one side.
template <int N>
static void set_side_values(const carried* c, bool right, int32_t y, const vertex_record* v)
{
    for (int i = 0; i < N; i++)
        (right ? c[i].rhs : c[i].lhs)[y] = value_of(v, c[i].kind);
}

// One edge's side of the table and its running values.
template <int N>
struct edge_walk {
    int32_t* xs;
    std::array<int32_t*, N> side;
    std::array<int32_t, N> value;
    std::array<int32_t, N> step;

    void store(int32_t line, int32_t column)
    {
        xs[line] = column;
        for (int i = 0; i < N; i++)
            side[i][line] = value[i];
    }
    void advance()
    {
        for (int i = 0; i < N; i++)
            value[i] = wrap_add(value[i], step[i]);
    }
};

// Writes every line from P's to V's on the edge's side: edges going down the screen the right
// ends, edges going up the left ends. The column stored per line follows the walker of the
// edge's octant; the values advance one step per step along the major axis.
template <int N>
static void walk_edge(const carried* c, const vertex_record* p, const vertex_record* v)
{
    int32_t dx = v->screen_x - p->screen_x;
    int32_t dy = v->screen_y - p->screen_y;
    bool right = dy > 0;
    int32_t xstep = dx < 0 ? -1 : 1;
    int32_t ystep = dy < 0 ? -1 : 1;
    int32_t n_x = dx < 0 ? -dx : dx;
    int32_t n_y = dy < 0 ? -dy : dy;
    bool x_major = n_x > n_y;
    int32_t major = x_major ? n_x : n_y;

    edge_walk<N> e;
    e.xs = right ? rhs_scan_x_crt : lhs_scan_x_crt;
    for (int i = 0; i < N; i++) {
        e.side[i] = right ? c[i].rhs : c[i].lhs;
        e.value[i] = value_of(p, c[i].kind);
        e.step[i] = scan_step(value_of(p, c[i].kind), value_of(v, c[i].kind), major);
    }
    int32_t line = p->screen_y;
    int32_t column = p->screen_x;

    if (!x_major) {
        // One pixel per line; the error decides when the column moves, until it has moved |dx|.
        int32_t n = n_y, m = n_x, err = n / 2, steps_left = m;
        for (int32_t k = 0; k < n; k++) {
            e.store(line, column);
            e.advance();
            line += ystep;
            if (steps_left) {
                err -= m;
                if (err <= 0) {
                    err += n;
                    column += xstep;
                    steps_left--;
                }
            }
        }
        e.store(line, v->screen_x);
        return;
    }

    int32_t n = n_x, m = n_y, err = n / 2;
    if ((dx > 0) == (dy > 0)) {
        // The last pixel of each line's run; V's line takes V itself.
        for (int32_t k = 0; k < m; k++) {
            for (err -= m; err > 0; err -= m) {
                column += xstep;
                e.advance();
            }
            err += n;
            e.store(line, column);
            line += ystep;
            column += xstep;
            e.advance();
        }
        e.xs[line] = v->screen_x;
        set_side_values<N>(c, right, line, v);
        return;
    }
    // The first pixel of each line's run: V's line keeps where its run begins.
    e.store(line, column);
    for (int32_t k = 0; k < m; k++) {
        column += xstep;
        e.advance();
        for (err -= m; err > 0; err -= m) {
            column += xstep;
            e.advance();
        }
        err += n;
        line += ystep;
        e.store(line, column);
    }
}

// True when every vertex lies on the active screen and within the table.
static bool on_screen(const vertex_record* first)
{
    uint32_t lines = static_cast<uint32_t>(std::min(screen_height, scan_table_lines));
    for (const vertex_record* v = first; v; v = v->next)
        if (static_cast<uint32_t>(v->screen_y) >= lines || static_cast<uint32_t>(v->screen_x) >= static_cast<uint32_t>(screen_width))
            return false;
    return true;
}

// A horizontal edge only widens its line.
template <int N>
static void horizontal_edge(const carried* c, const vertex_record* p, const vertex_record* v)
{
    int32_t y = p->screen_y;
    if (v->screen_x > p->screen_x && v->screen_x > rhs_scan_x_crt[y]) {
        rhs_scan_x_crt[y] = v->screen_x;
        set_side_values<N>(c, true, y, v);
    } else if (v->screen_x < p->screen_x && v->screen_x < lhs_scan_x_crt[y]) {
        lhs_scan_x_crt[y] = v->screen_x;
        set_side_values<N>(c, false, y, v);
    }
}

template <int N>
static void convert(const carried* c, vertex_record* first)
{
    if (!first || !on_screen(first)) {
        scan_y_min = 1;     // no lines
        scan_y_max = 0;
        return;
    }
    first_vertex = first;
    int32_t y = first->screen_y;
    scan_y_min = scan_y_max = y;
    lhs_scan_x_crt[y] = rhs_scan_x_crt[y] = first->screen_x;
    set_side_values<N>(c, false, y, first);
    set_side_values<N>(c, true, y, first);
    if (!first->next)
        return;
    for (const vertex_record* p = first; p; p = p->next) {
        const vertex_record* v = p->next ? p->next : first;
        // A new extreme line starts as V's pixel; the edges then overwrite it.
        if (v->screen_y < scan_y_min) {
            scan_y_min = v->screen_y;
            lhs_scan_x_crt[scan_y_min] = rhs_scan_x_crt[scan_y_min] = v->screen_x;
        } else if (v->screen_y > scan_y_max) {
            scan_y_max = v->screen_y;
            lhs_scan_x_crt[scan_y_max] = rhs_scan_x_crt[scan_y_max] = v->screen_x;
        }
        if (v->screen_y == p->screen_y)
            horizontal_edge<N>(c, p, v);
        else
            walk_edge<N>(c, p, v);
    }
}

void scan_convert_polygon(vertex_record* first) { convert<0>(nullptr, first); }
void scan_convert_gouraud_shaded_polygon(vertex_record* first) { convert<2>(gouraud, first); }
void scan_convert_textured_polygon(vertex_record* first) { convert<2>(textured, first); }
void scan_convert_gouraud_shaded_textured_polygon(vertex_record* first) { convert<3>(gouraud_textured, first); }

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
