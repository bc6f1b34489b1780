// tests/support/route_layouts.h
// Generated deck layouts for the route plotter: a convex keep-in deck of 600 x 250 ft with 1 to
// 6 disjoint keep-out polygons (the zone templates and random convex ones), and free start and
// target points, all from one seed.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "source/drone/deck_zones.h"
#include "tests/support/deck_layout.h"
#include "tests/support/zone_oracle.h"

namespace test_support {

// 600 x 250 ft with its corners cut by 20 ft.
inline const std::vector<ipoint> generated_deck = {
    {32000, -76800 + 5120}, {32000, 76800 - 5120}, {32000 - 5120, 76800}, {-32000 + 5120, 76800},
    {-32000, 76800 - 5120}, {-32000, -76800 + 5120}, {-32000 + 5120, -76800}, {32000 - 5120, -76800}};

constexpr int64_t two_feet = 512;
// Sides shorter than the zone tests' 10-unit start slack let a leg from a corner cut the corner
// (see the fixture of the route tests); deck zones have none, and neither do generated ones.
constexpr int64_t min_side = 32;

inline int64_t shortest_side(const std::vector<ipoint>& p)
{
    int64_t best = INT64_MAX;
    for (size_t i = 0; i < p.size(); ++i)
        best = std::min(best, dot(p[i], p[(i + 1) % p.size()], p[(i + 1) % p.size()]));
    return static_cast<int64_t>(std::sqrt(static_cast<double>(best)));
}

inline bool polygons_apart(const std::vector<ipoint>& a, const std::vector<ipoint>& b, int64_t d)
{
    for (const ipoint& q : a)
        if (strictly_inside(b, q) || !clear_of_sides(b, q, d))
            return false;
    for (const ipoint& q : b)
        if (strictly_inside(a, q) || !clear_of_sides(a, q, d))
            return false;
    return true;
}

// Inside the deck and at least d from its edge.
inline bool well_inside_deck(ipoint q, int64_t d)
{
    return strictly_inside(generated_deck, q) && clear_of_sides(generated_deck, q, d);
}

struct generated_layout {
    int zones = 0;
    std::vector<std::pair<ipoint, ipoint>> pairs;
};

// Fills the layout's zone table (entries 2 up) and renders it; five start-target pairs.
inline generated_layout generate_layout(deck_layout& deck, uint32_t seed)
{
    using namespace skarn;
    std::mt19937 random(seed);
    auto uniform = [&](int64_t lo, int64_t hi) {
        return std::uniform_int_distribution<int64_t>(lo, hi)(random);
    };
    deck.clear();
    deck.outline(generated_deck);
    generated_layout out;
    const int wanted = static_cast<int>(uniform(1, 6));
    std::vector<std::vector<ipoint>> placed;
    for (int attempt = 0; attempt < 400 && out.zones < wanted; ++attempt) {
        const int entry = 2 + out.zones;
        const int64_t kind = uniform(0, 5);
        const int32_t x = static_cast<int32_t>(uniform(-28000, 28000));
        const int32_t y = static_cast<int32_t>(uniform(-72000, 72000));
        const binary_angle h = static_cast<binary_angle>(random());
        if (kind < 4) {
            const exclusion_zone* templates[4] = {
                &generic_plane_boundary_polygon_small, &generic_plane_boundary_polygon_large,
                &generic_bloke_boundary_polygon_small, &generic_bloke_boundary_polygon_large};
            deck.zone_from(entry, templates[kind], x, y, h);
        } else {
            std::vector<ipoint> pts;
            const int n = static_cast<int>(uniform(3, 12));
            const double r = static_cast<double>(uniform(1500, 9000));
            const double stretch = static_cast<double>(uniform(40, 100)) / 100.0;
            std::vector<double> angles;
            for (int i = 0; i < n; ++i)
                angles.push_back(std::uniform_real_distribution<double>(0, 6.283185307)(random));
            for (double a : angles)
                pts.push_back({static_cast<int64_t>(r * std::cos(a)),
                               static_cast<int64_t>(r * stretch * std::sin(a))});
            const std::vector<ipoint> hull = convex_hull(pts);
            if (hull.size() < 3 || !is_convex(hull) || shortest_side(hull) < min_side)
                continue;
            deck.zone(entry, hull, x, y, h);
        }
        deck.render();
        const std::vector<ipoint> poly = deck.placed(entry);
        bool ok = is_convex(poly);
        for (const ipoint& q : poly)
            ok = ok && well_inside_deck(q, two_feet);
        for (const auto& other : placed)
            ok = ok && polygons_apart(poly, other, two_feet);
        if (!ok) {
            destroy_zone(&deck.local[entry]);
            deck.table[entry] = nullptr;
            deck.render();
            continue;
        }
        placed.push_back(poly);
        ++out.zones;
    }
    auto free_point = [&]() {
        for (;;) {
            const ipoint q{uniform(-31000, 31000), uniform(-75000, 75000)};
            bool ok = well_inside_deck(q, two_feet);
            for (const auto& z : placed)
                ok = ok && !strictly_inside(z, q) && clear_of_sides(z, q, two_feet);
            if (ok)
                return q;
        }
    };
    for (int i = 0; i < 5; ++i) {
        const ipoint s = free_point();
        out.pairs.push_back({s, free_point()});
    }
    return out;
}

} // namespace test_support
