// tests/support/deck_layout.h
// Stationary deck zones for route tests: a keep-in deck outline as entry 0 and keep-out
// polygons placed by the deck's own transform, with exact checks of plotted paths.
#pragma once
#include <cmath>
#include <cstdint>
#include <queue>
#include <vector>

#include "library/maths/trig.h"
#include "source/drone/deck_paths.h"
#include "source/drone/deck_zones.h"
#include "tests/support/zone_oracle.h"

namespace test_support {

// A zone with the given anticlockwise corners, built by the calls the deck's own builders use:
// each corner's clockwise neighbour is the corner before it.
inline void make_deck_zone(skarn::exclusion_zone* z, const std::vector<ipoint>& p, int32_t flag = 0)
{
    using namespace skarn;
    first_time_initialise_zone(z);
    for (const ipoint& q : p)
        add_point_to_zone_poly(z, static_cast<int32_t>(q.x), static_cast<int32_t>(q.y));
    for (size_t i = 0; i < p.size(); ++i) {
        const ipoint a = p[i], b = p[(i + 1) % p.size()];
        add_line_to_zone_poly(z, int32_t(a.x), int32_t(a.y), int32_t(b.x), int32_t(b.y));
        set_point_clockwise_anticlockwise(z, int32_t(b.x), int32_t(b.y), int32_t(a.x), int32_t(a.y));
    }
    int64_t r2 = 0;
    for (const ipoint& q : p)
        r2 = std::max(r2, q.x * q.x + q.y * q.y);
    z->radius = static_cast<int32_t>(std::sqrt(static_cast<double>(r2)));
    z->kind = 1;
    z->boundary_flag = flag;
    setup_zone_polygon(z, nullptr);
}

inline std::vector<ipoint> zone_corners(const skarn::exclusion_zone* z)
{
    std::vector<ipoint> p;
    for (const skarn::zone_vertex* v = z->first_vertex; v; v = v->next)
        p.push_back({v->x, v->y});
    return p;
}

// The zone tables of one deck: local polygons in the zone table, placed into the stationary
// working array by render().
struct deck_layout {
    skarn::deck_zone_tables tables{};
    skarn::exclusion_zone local[skarn::zone_table_size]{};
    skarn::exclusion_zone* table[skarn::zone_table_size]{};

    deck_layout() = default;
    deck_layout(const deck_layout&) = delete;
    deck_layout& operator=(const deck_layout&) = delete;
    ~deck_layout() { clear(); }

    void clear()
    {
        for (int i = 0; i < skarn::zone_table_size; ++i) {
            skarn::destroy_zone(&local[i]);
            skarn::destroy_zone(&tables.stationary_zones[i]);
            skarn::destroy_zone(&tables.moving_zones[i]);
            table[i] = nullptr;
        }
    }
    // Entry 0: the keep-in deck, in deck coordinates.
    void outline(const std::vector<ipoint>& corners)
    {
        skarn::destroy_zone(&local[0]);
        make_deck_zone(&local[0], corners, 1);
        table[0] = &local[0];
    }
    // Entry i: a keep-out polygon in its own frame, placed at (x, y) turned to heading h.
    void zone(int i, const std::vector<ipoint>& corners, int32_t x, int32_t y, skarn::binary_angle h)
    {
        skarn::destroy_zone(&local[i]);
        make_deck_zone(&local[i], corners);
        local[i].x = x, local[i].y = y, local[i].heading = h;
        table[i] = &local[i];
    }
    void zone_from(int i, const skarn::exclusion_zone* from, int32_t x, int32_t y, skarn::binary_angle h)
    {
        skarn::destroy_zone(&local[i]);
        skarn::first_time_initialise_zone(&local[i]);
        skarn::copy_zone(from, &local[i]);
        skarn::setup_zone_polygon(&local[i], nullptr);
        local[i].x = x, local[i].y = y, local[i].heading = h;
        table[i] = &local[i];
    }
    void render()
    {
        skarn::render_stationary_zones(tables.stationary_zones, table, tables.working_radius);
    }
    std::vector<ipoint> placed(int i) const { return zone_corners(&tables.stationary_zones[i]); }
    // The placed keep-out polygons (entries 1 to 53 in use).
    std::vector<std::vector<ipoint>> obstacles() const
    {
        std::vector<std::vector<ipoint>> out;
        for (int i = 1; i < skarn::zone_table_size; ++i)
            if (tables.stationary_zones[i].kind != 0)
                out.push_back(placed(i));
        return out;
    }
};

inline std::vector<ipoint> path_points(const skarn::movement_path* path)
{
    std::vector<ipoint> p;
    for (const skarn::path_point* n = path->first_point; n; n = n->next)
        p.push_back({n->x, n->y});
    return p;
}

inline int64_t isqrt_leg(ipoint a, ipoint b)
{
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    const uint64_t s = static_cast<uint64_t>(dx * dx + dy * dy);
    return skarn::isqrt64(static_cast<uint32_t>(s), static_cast<uint32_t>(s >> 32));
}

inline int64_t legs_length(const std::vector<ipoint>& p)
{
    int64_t total = 0;
    for (size_t i = 1; i < p.size(); ++i)
        total += isqrt_leg(p[i - 1], p[i]);
    return total;
}

// Whether the leg s..e passes through the polygon (anticlockwise) with its sides moved depth
// units inwards: the part of the leg on the inner side of every moved side has a length.
inline bool leg_enters(const std::vector<ipoint>& poly, ipoint s, ipoint e, double depth)
{
    double lo = 0.0, hi = 1.0;
    for (size_t i = 0; i < poly.size(); ++i) {
        const ipoint a = poly[i], b = poly[(i + 1) % poly.size()];
        const double len = std::sqrt(static_cast<double>(dot(a, b, b)));
        const double cs = static_cast<double>(cross(a, b, s)) - depth * len;
        const double ce = static_cast<double>(cross(a, b, e)) - depth * len;
        // c(t) = cs + t (ce - cs) must stay above 0.
        if (cs <= 0 && ce <= 0)
            return false;
        const double t = cs / (cs - ce);
        if (cs <= 0)
            lo = std::max(lo, t);
        else if (ce <= 0)
            hi = std::min(hi, t);
    }
    return hi - lo > 1e-9;
}

// Whether the leg s..e meets the open inside of a convex anticlockwise polygon (exact).
inline bool leg_blocked(const std::vector<ipoint>& poly, ipoint s, ipoint e)
{
    for (size_t i = 0; i < poly.size(); ++i) {
        const ipoint a = poly[i], b = poly[(i + 1) % poly.size()];
        if (cross(a, b, s) <= 0 && cross(a, b, e) <= 0)
            return false;
    }
    if (s == e)
        return strictly_inside(poly, s);
    bool left = true, right = true;
    for (const ipoint& v : poly) {
        const int64_t c = cross(s, e, v);
        left = left && c >= 0;
        right = right && c <= 0;
    }
    return !left && !right;
}

// Dijkstra from nodes[0] to nodes[1] over the legs that clear() allows; -1 when none.
template <typename Clear> inline double shortest_over(const std::vector<ipoint>& nodes, Clear clear)
{
    const size_t n = nodes.size();
    std::vector<double> best(n, 1e300);
    std::vector<bool> done(n, false);
    using item = std::pair<double, size_t>;
    std::priority_queue<item, std::vector<item>, std::greater<item>> queue;
    best[0] = 0.0;
    queue.push({0.0, 0});
    while (!queue.empty()) {
        auto [d, i] = queue.top();
        queue.pop();
        if (done[i])
            continue;
        done[i] = true;
        if (i == 1)
            return d;
        for (size_t j = 0; j < n; ++j) {
            if (done[j] || !clear(nodes[i], nodes[j]))
                continue;
            const double dx = double(nodes[j].x - nodes[i].x), dy = double(nodes[j].y - nodes[i].y);
            const double nd = d + std::sqrt(dx * dx + dy * dy);
            if (nd < best[j]) {
                best[j] = nd;
                queue.push({nd, j});
            }
        }
    }
    return -1.0;
}

// The shortest path from s to t around convex keep-out polygons on a convex deck: Dijkstra on
// the visibility graph of the polygons' corners. -1 when there is none.
inline double shortest_path(const std::vector<std::vector<ipoint>>& zones, ipoint s, ipoint t)
{
    std::vector<ipoint> nodes{s, t};
    for (const auto& z : zones)
        nodes.insert(nodes.end(), z.begin(), z.end());
    return shortest_over(nodes, [&](ipoint a, ipoint b) {
        for (const auto& z : zones)
            if (leg_blocked(z, a, b))
                return false;
        return true;
    });
}

} // namespace test_support
