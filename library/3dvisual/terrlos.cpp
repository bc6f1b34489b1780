// library/3dvisual/terrlos.cpp
#include "library/3dvisual/terrlos.h"

#include "library/3dvisual/terrain.h"

namespace skarn {

static los_height_function height_query = get_terrain_elevation;

void set_los_height_seam(los_height_function query)
{
    height_query = query ? query : get_terrain_elevation;
}

// A walk of samples along a segment. Steps and positions are held in 64 bits, so that neither
// the differences of far ends nor the sums overflow; on the map they are the 32-bit values.
struct los_walk {
    int64_t at[3];
    int32_t last[3];            // the last clear sample

    // 1 when the sample at the current point is clear.
    bool sample()
    {
        int32_t p[3] = {static_cast<int32_t>(at[0]), static_cast<int32_t>(at[1]), static_cast<int32_t>(at[2])};
        if (height_query(p[0], p[1]) > p[2])
            return false;
        for (int k = 0; k < 3; k++)
            last[k] = p[k];
        return true;
    }
    // Samples `count` points, advancing by the step after each; false at the first blocked one.
    bool run(int64_t count, const int64_t step[3])
    {
        for (int64_t i = 0; i < count; i++) {
            if (!sample())
                return false;
            for (int k = 0; k < 3; k++)
                at[k] += step[k];
        }
        return true;
    }
};

static bool above_terrain(const int32_t p1[3], const int32_t p2[3])
{
    return max_terrain_elevation < p2[2] && max_terrain_elevation < p1[2];
}

static int32_t walk_line(const int32_t p1[3], const int32_t p2[3], int32_t out[3], int32_t n, bool weighted)
{
    if (above_terrain(p1, p2))
        return 1;
    los_walk w = {{p1[0], p1[1], p1[2]}, {p1[0], p1[1], p1[2]}};
    // The callers shift by 3 or 4; far beyond that the samples would only be more of the same.
    n = n < 0 ? 0 : n > 20 ? 20 : n;
    int64_t coarse[3], fine[3];
    for (int k = 0; k < 3; k++) {
        coarse[k] = (int64_t{p2[k]} - p1[k]) >> n;
        fine[k] = coarse[k] >> n;
    }
    int64_t samples = int64_t{1} << n;
    bool clear = weighted ? w.run(samples, fine) && w.run(samples - 1, coarse) : w.run(samples, coarse);
    if (clear)
        return 1;
    if (out)
        for (int k = 0; k < 3; k++)
            out[k] = w.last[k];
    return 0;
}

int32_t terrain_los_clear(const int32_t p1[3], const int32_t p2[3], int32_t n)
{
    return walk_line(p1, p2, nullptr, n, false);
}

int32_t terrain_los_clear_position(const int32_t p1[3], const int32_t p2[3], int32_t out[3], int32_t n)
{
    return walk_line(p1, p2, out, n, false);
}

int32_t terrain_weighted_los_clear(const int32_t p1[3], const int32_t p2[3], int32_t n)
{
    return walk_line(p1, p2, nullptr, n, true);
}

int32_t terrain_weighted_los_clear_position(const int32_t p1[3], const int32_t p2[3], int32_t out[3], int32_t n)
{
    return walk_line(p1, p2, out, n, true);
}

} // namespace skarn
