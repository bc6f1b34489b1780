// tests/support/zone_oracle.h
// Exact integer geometry of convex deck polygons, to check the zone code against: 64-bit
// cross products, 128-bit where two of them are multiplied.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace test_support {

struct ipoint {
    int64_t x, y;
    bool operator==(const ipoint&) const = default;
};

inline int64_t cross(ipoint o, ipoint a, ipoint b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

inline int64_t dot(ipoint o, ipoint a, ipoint b)
{
    return (a.x - o.x) * (b.x - o.x) + (a.y - o.y) * (b.y - o.y);
}

// The convex hull, anticlockwise, without collinear points.
inline std::vector<ipoint> convex_hull(std::vector<ipoint> p)
{
    std::sort(p.begin(), p.end(), [](ipoint a, ipoint b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    p.erase(std::unique(p.begin(), p.end()), p.end());
    if (p.size() < 3)
        return p;
    std::vector<ipoint> h(2 * p.size());
    size_t k = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    for (size_t i = p.size() - 1, t = k + 1; i-- > 0;) {
        while (k >= t && cross(h[k - 2], h[k - 1], p[i]) <= 0)
            --k;
        h[k++] = p[i];
    }
    h.resize(k - 1);
    return h;
}

// Anticlockwise and convex, with no two corners equal and no three in a line.
inline bool is_convex(const std::vector<ipoint>& poly)
{
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i)
        if (cross(poly[i], poly[(i + 1) % n], poly[(i + 2) % n]) <= 0)
            return false;
    return n >= 3;
}

// Strictly inside an anticlockwise or clockwise convex polygon.
inline bool strictly_inside(const std::vector<ipoint>& poly, ipoint q)
{
    int sign = 0;
    for (size_t i = 0; i < poly.size(); ++i) {
        int64_t c = cross(poly[i], poly[(i + 1) % poly.size()], q);
        if (c == 0)
            return false;
        int s = c > 0 ? 1 : -1;
        if (sign == 0)
            sign = s;
        else if (s != sign)
            return false;
    }
    return true;
}

// Whether q lies more than d units from the segment a..b (exact).
inline bool farther_than(ipoint a, ipoint b, ipoint q, int64_t d)
{
    int64_t len2 = dot(a, b, b);
    int64_t t = dot(a, b, q);
    if (len2 == 0 || t <= 0)
        return dot(a, q, q) > d * d;
    if (t >= len2)
        return dot(b, q, q) > d * d;
    __int128 c = cross(a, b, q);
    return c * c > static_cast<__int128>(d * d) * len2;
}

inline bool clear_of_sides(const std::vector<ipoint>& poly, ipoint q, int64_t d)
{
    for (size_t i = 0; i < poly.size(); ++i)
        if (!farther_than(poly[i], poly[(i + 1) % poly.size()], q, d))
            return false;
    return true;
}

inline double segment_distance(ipoint a, ipoint b, ipoint q)
{
    int64_t len2 = dot(a, b, b);
    int64_t t = dot(a, b, q);
    if (len2 == 0 || t <= 0)
        return std::sqrt(static_cast<double>(dot(a, q, q)));
    if (t >= len2)
        return std::sqrt(static_cast<double>(dot(b, q, q)));
    return std::fabs(static_cast<double>(cross(a, b, q))) / std::sqrt(static_cast<double>(len2));
}

inline double boundary_distance(const std::vector<ipoint>& poly, ipoint q)
{
    double best = 1e300;
    for (size_t i = 0; i < poly.size(); ++i)
        best = std::min(best, segment_distance(poly[i], poly[(i + 1) % poly.size()], q));
    return best;
}

// The first crossing of the leg s..e with the polygon's sides: the side index and the point,
// or -1. The leg's parameter is compared as an exact fraction.
struct crossing {
    int side;
    double x, y;
};

inline crossing first_crossing(const std::vector<ipoint>& poly, ipoint s, ipoint e)
{
    crossing best{-1, 0, 0};
    int64_t bn = 0, bd = 1;
    for (size_t i = 0; i < poly.size(); ++i) {
        ipoint a = poly[i], b = poly[(i + 1) % poly.size()];
        int64_t d1 = cross(s, e, a), d2 = cross(s, e, b);
        int64_t d3 = cross(a, b, s), d4 = cross(a, b, e);
        if ((d1 > 0 && d2 > 0) || (d1 < 0 && d2 < 0) || (d3 > 0 && d4 > 0) || (d3 < 0 && d4 < 0))
            continue;
        int64_t den = d3 - d4;  // leg parameter t = d3 / (d3 - d4)
        if (den == 0)
            continue;
        int64_t num = d3;
        if (den < 0)
            num = -num, den = -den;
        if (best.side < 0 || static_cast<__int128>(num) * bd < static_cast<__int128>(bn) * den) {
            bn = num, bd = den;
            double t = static_cast<double>(num) / static_cast<double>(den);
            best = {static_cast<int>(i), s.x + t * (e.x - s.x), s.y + t * (e.y - s.y)};
        }
    }
    return best;
}

} // namespace test_support
