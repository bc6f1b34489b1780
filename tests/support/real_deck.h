// tests/support/real_deck.h
// The carrier's own deck for route tests: the deck outline of the deck control (concave) as
// the keep-in entry 0, the sixteen crew at their home stations with their small zones, and
// deck aircraft with theirs (layout D's, or 32 parked two deep along the starboard side).
#pragma once
#include <cstdint>
#include <vector>

#include "library/maths/trig.h"
#include "source/drone/deck_zones.h"
#include "tests/support/deck_layout.h"
#include "tests/support/zone_oracle.h"

namespace test_support {

// The whole flight deck's outline as the deck control builds it, in deck units.
inline const std::vector<ipoint> carrier_deck_outline = {
    {28160, 55040},   {12800, 74240},   {8960, 135680},   {-8960, 135680},  {-12800, 74240},
    {-33280, 49920},  {-32000, 25600},  {-26880, 10240},  {-28160, -95488}, {-14080, -99840},
    {-10240, -133120}, {15360, -128000}, {15360, -121600}, {21760, -117760}, {24320, -87040},
    {28160, -87040},  {28160, -66560},  {25600, -66560},  {25600, -60160},  {28160, -60160},
    {28160, -55040},  {21760, -55040},  {17920, -29440},  {28160, -29440}};

struct deck_station {
    int32_t x, y, heading;  // feet, degrees relative to the ship
};

// The crew's home stations, crew 0 to 15.
inline const deck_station crew_homes[16] = {
    {60, 115, 180},   {47, 260, 180},  {100, 208, 90},  {20, 220, 90},   {-12, 100, 180}, {-17, 225, 180},
    {-50, 200, 270},  {15, 205, 270},  {-55, -190, 180}, {-73, -70, 180}, {-40, -72, 270}, {-40, -85, 270},
    {-104, -245, 180}, {-104, -125, 180}, {-35, -115, 270}, {-35, -125, 270}};

// The catapults' hold points, deck units.
inline const ipoint catapult_holds[4] = {{19228, 17920}, {-2048, -2560}, {-14848, -60160}, {-26368, -53760}};

// Layout D's deck aircraft: x, y feet, heading degrees.
inline const deck_station layout_d_aircraft[4] = {{60, 150, 270}, {60, 110, 270}, {95, -250, 270}, {-90, -300, 45}};

constexpr int first_crew_entry = 2;
constexpr int first_aircraft_entry = 18;

inline skarn::binary_angle degrees(int32_t d)
{
    return static_cast<skarn::binary_angle>(d) * skarn::angle_per_degree;
}

inline ipoint crew_home(int crew)
{
    return {int64_t{crew_homes[crew].x} * 256, int64_t{crew_homes[crew].y} * 256};
}

// The deck with its crew and the given aircraft, rendered.
inline void build_real_deck(deck_layout& deck, const std::vector<deck_station>& aircraft)
{
    using namespace skarn;
    deck.clear();
    deck.outline(carrier_deck_outline);
    for (int c = 0; c < 16; ++c)
        deck.zone_from(first_crew_entry + c, &generic_bloke_boundary_polygon_small,
                       crew_homes[c].x * 256, crew_homes[c].y * 256, degrees(crew_homes[c].heading));
    for (size_t a = 0; a < aircraft.size() && first_aircraft_entry + a < zone_table_size; ++a)
        deck.zone_from(first_aircraft_entry + int(a), &generic_plane_boundary_polygon_small,
                       aircraft[a].x * 256, aircraft[a].y * 256, degrees(aircraft[a].heading));
    deck.render();
}

// 32 aircraft parked two deep along the starboard side from 330 ft aft to 270 ft forward, noses
// to port.
inline std::vector<deck_station> crowded_aircraft()
{
    std::vector<deck_station> out;
    for (int i = 0; i < 16; ++i) {
        const int32_t y = -330 + i * 40;
        out.push_back({96, y, 270});
        out.push_back({58, y + 20, 270});
    }
    return out;
}

// Whether q lies inside (or on) a simple polygon, by crossings of a ray to +x (exact).
inline bool inside_polygon(const std::vector<ipoint>& poly, ipoint q)
{
    bool in = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const ipoint a = poly[i], b = poly[j];
        if (cross(a, b, q) == 0 && std::min(a.x, b.x) <= q.x && q.x <= std::max(a.x, b.x) &&
            std::min(a.y, b.y) <= q.y && q.y <= std::max(a.y, b.y))
            return true;
        if ((a.y > q.y) != (b.y > q.y)) {
            const __int128 lhs = static_cast<__int128>(q.x - a.x) * (b.y - a.y);
            const __int128 rhs = static_cast<__int128>(b.x - a.x) * (q.y - a.y);
            if ((b.y > a.y) ? lhs < rhs : lhs > rhs)
                in = !in;
        }
    }
    return in;
}

// Whether the leg stays on a simple (possibly concave) deck: no proper crossing with its edges
// and its midpoint on the deck.
inline bool leg_on_deck(const std::vector<ipoint>& deck, ipoint s, ipoint e)
{
    for (size_t i = 0; i < deck.size(); ++i) {
        const ipoint a = deck[i], b = deck[(i + 1) % deck.size()];
        const int64_t d1 = cross(s, e, a), d2 = cross(s, e, b), d3 = cross(a, b, s), d4 = cross(a, b, e);
        if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
            return false;
    }
    return inside_polygon(deck, {(s.x + e.x) / 2, (s.y + e.y) / 2});
}

// The shortest path around the keep-out polygons on a concave deck: Dijkstra on the visibility
// graph of the polygons' and the deck's corners. -1 when there is none.
inline double shortest_path_on_deck(const std::vector<std::vector<ipoint>>& zones,
                                    const std::vector<ipoint>& deck, ipoint s, ipoint t)
{
    std::vector<ipoint> nodes{s, t};
    for (const auto& z : zones)
        nodes.insert(nodes.end(), z.begin(), z.end());
    nodes.insert(nodes.end(), deck.begin(), deck.end());
    auto clear = [&](ipoint a, ipoint b) {
        if (!leg_on_deck(deck, a, b))
            return false;
        for (const auto& z : zones)
            if (leg_blocked(z, a, b))
                return false;
        return true;
    };
    return shortest_over(nodes, clear);
}

} // namespace test_support
