// tests/platform/soft3d/raster3d_test.cpp
#include "platform/soft3d/raster3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace platform;

constexpr int target_w = 64, target_h = 48;

static raster_state white_flat_state(std::vector<uint16_t>& colour)
{
    raster_state s{};
    s.colour = colour.data();
    s.colour_pitch = target_w * 2;
    s.clip_x2 = target_w, s.clip_y2 = target_h;
    s.texture_blend = texture_blend_modulate;
    s.cull = cull_none;
    s.fill = fill_solid;
    return s;
}

static tl_vertex white_vertex(float x, float y)
{
    return {x, y, 0.5f, 1.0f, 0xFFFFFFFF, 0xFF000000, 0, 0};
}

// A 16 x 8 texture of random texels, alpha 128 or more, laid out as the device lays it out.
static raster_texture random_texture(std::mt19937& engine, std::vector<uint32_t>& texels)
{
    texels.resize(raster_texel_count(16, 8));
    for (uint32_t& t : texels)
        t = static_cast<uint32_t>(engine()) | 0x80000000u;
    repeat_texture_edges(texels.data(), 16, 8);
    return {texels.data(), 16, 8, 17};
}

// Whether the rule of the scan converter covers pixel (x, y) of the triangle: the vertices in
// 1/16 pixel, rows from the top vertex's (inclusive) to the bottom one's (exclusive), columns from
// the left edge (inclusive) to the right one (exclusive), each side tested exactly in 128 bits.
static bool covered(const tl_vertex* const v[3], int x, int y)
{
    __int128 X[3], Y[3];
    for (int i = 0; i < 3; ++i) {
        X[i] = static_cast<__int128>(std::nearbyint(static_cast<double>(v[i]->sx) * 16.0));
        Y[i] = static_cast<__int128>(std::nearbyint(static_cast<double>(v[i]->sy) * 16.0));
    }
    if ((X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]) == 0)
        return false;
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3, [&](int a, int b) { return Y[a] < Y[b]; });
    int t = order[0], m = order[1], b = order[2];
    __int128 px = 16 * static_cast<__int128>(x), py = 16 * static_cast<__int128>(y);
    if (py < Y[t] || py >= Y[b])
        return false;
    // Where the pixel lies against the edge from vertex i down to vertex j: >= 0 on or right of it.
    auto side = [&](int i, int j) { return (px - X[i]) * (Y[j] - Y[i]) - (py - Y[i]) * (X[j] - X[i]); };
    bool mid_right = (X[m] - X[t]) * (Y[b] - Y[t]) - (Y[m] - Y[t]) * (X[b] - X[t]) > 0;
    __int128 long_side = side(t, b), short_side = py < Y[m] ? side(t, m) : side(m, b);
    return mid_right ? long_side >= 0 && short_side < 0 : short_side >= 0 && long_side < 0;
}

// Draws the triangle alone with the state and counts the pixels, of the whole target, whose
// drawing differs from the rule inside the clip rectangle, and nothing outside it; adds those the
// rule covers there to drawn.
static int pixels_off_the_rule(const raster_state& s, std::vector<uint16_t>& colour, const tl_vertex (&v)[3],
                               int& drawn)
{
    std::fill(colour.begin(), colour.end(), uint16_t{0});
    raster_triangle(s, whole_target_band, v[0], v[1], v[2]);
    const tl_vertex* const p[3] = {&v[0], &v[1], &v[2]};
    int differences = 0;
    for (int y = 0; y < target_h; ++y) {
        for (int x = 0; x < target_w; ++x) {
            bool in = x >= s.clip_x1 && x < s.clip_x2 && y >= s.clip_y1 && y < s.clip_y2 && covered(p, x, y);
            drawn += in;
            differences += in != (colour[y * target_w + x] != 0);
        }
    }
    return differences;
}

// Random triangles of every size and slope, some of them slivers with vertices millions of pixels
// away (inside the guard band), whose edge arithmetic runs past 2^52: the pixels drawn are exactly
// those the rule covers.
TEST(raster_triangle, covers_exactly_the_pixels_of_the_edge_rule_at_every_scale)
{
    std::mt19937 engine(4242);
    auto between = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(engine() % 1000001) / 1e6f;
    };
    auto far = [&] { return (engine() % 2 ? 1.0f : -1.0f) * between(1e4f, 4.1e6f); };
    std::vector<uint16_t> colour(target_w * target_h);
    raster_state s = white_flat_state(colour);
    int wrong_triangles = 0, drawn = 0;
    for (int k = 0; k < 700; ++k) {
        tl_vertex v[3];
        for (tl_vertex& p : v)
            p = white_vertex(between(-40, target_w + 40), between(-40, target_h + 40));
        switch (k % 7) {
        case 1:     // a vertex far away on x or y
            (engine() % 2 ? v[0].sx : v[0].sy) = far();
            break;
        case 2:     // two far away
            v[0].sx = far(), v[1].sy = far();
            break;
        case 3:     // small, on the 1/16 grid
            for (int i = 1; i < 3; ++i) {
                v[i].sx = v[0].sx + static_cast<float>(static_cast<int>(engine() % 97) - 48) / 16.0f;
                v[i].sy = v[0].sy + static_cast<float>(static_cast<int>(engine() % 97) - 48) / 16.0f;
            }
            break;
        case 4:     // a horizontal or vertical edge
            (engine() % 2 ? v[1].sx : v[1].sy) = engine() % 2 ? v[0].sx : v[0].sy;
            break;
        case 5: {   // a long sliver through the target between two far corners of the guard band
            float dx = between(-1, 1), dy = between(-1, 1), reach = between(1e6f, 4e6f);
            v[0].sx = 32 + reach * dx, v[0].sy = 24 + reach * dy;
            v[1].sx = 32 - reach * dx + between(-30, 30), v[1].sy = 24 - reach * dy + between(-30, 30);
            break;
        }
        case 6: {   // millions of pixels tall, with an edge millions of pixels to one side of the target
            float side = engine() % 2 ? 1.0f : -1.0f, tall = between(1e6f, 4e6f);
            v[0].sx = side * between(1e6f, 4e6f), v[0].sy = -tall;
            v[1].sx = v[0].sx + between(-1e5f, 1e5f), v[1].sy = tall;
            break;
        }
        default:
            break;
        }
        int differences = pixels_off_the_rule(s, colour, v, drawn);
        if (differences) {
            ++wrong_triangles;
            ADD_FAILURE() << "triangle " << k << ": " << differences << " pixels differ; (" << v[0].sx << ", "
                          << v[0].sy << ") (" << v[1].sx << ", " << v[1].sy << ") (" << v[2].sx << ", " << v[2].sy
                          << ")";
        }
        if (wrong_triangles > 5)
            break;
    }
    EXPECT_GT(drawn, 50000);      // the scene is not empty
}

// Triangles with a corner, or an upright edge, on each side of a clip rectangle inside the target,
// and 1/16 pixel and one pixel to either side of it: the pixels drawn are those the rule covers
// inside the rectangle, and none outside it.
TEST(raster_triangle, keeps_to_the_clip_rectangle_with_corners_on_and_beside_its_sides)
{
    std::vector<uint16_t> colour(target_w * target_h);
    raster_state s = white_flat_state(colour);
    s.clip_x1 = 8, s.clip_y1 = 6, s.clip_x2 = 40, s.clip_y2 = 30;
    const int offsets[] = {-17, -16, -15, -1, 0, 1, 15, 16, 17};   // in 1/16 pixel
    for (int32_t side : {s.clip_x1, s.clip_x2}) {
        for (int d : offsets) {
            float x = static_cast<float>(side) + static_cast<float>(d) / 16.0f;
            tl_vertex shapes[][3] = {
                {white_vertex(x, 18), white_vertex(24, 2), white_vertex(24, 34)},
                {white_vertex(x, 2), white_vertex(x, 34), white_vertex(24, 18)},
            };
            for (const tl_vertex (&v)[3] : shapes) {
                int drawn = 0;
                EXPECT_EQ(pixels_off_the_rule(s, colour, v, drawn), 0) << "side " << side << ", " << d << "/16, " << (&v - shapes);
            }
        }
    }
}

// A texture whose two filters differ is filtered by the magnifying one on a triangle that covers
// more pixels than texels, and by the minifying one on a triangle that covers fewer, one after
// the other with the same numbered state as with unnumbered ones.
TEST(raster_triangle, a_triangle_takes_the_filter_of_whether_it_magnifies_or_minifies)
{
    std::mt19937 engine(5);
    std::vector<uint32_t> texels;
    raster_texture texture = random_texture(engine, texels);
    struct { float pixels, texels; bool minifies; } shapes[] = {{40, 1, false}, {6, 4, true}};
    auto draw = [&](raster_state s, const auto& shape) {
        std::vector<uint16_t> colour(target_w * target_h);
        s.colour = colour.data();
        tl_vertex a = white_vertex(2, 3), b = white_vertex(2 + shape.pixels, 3), c = white_vertex(2, 3 + shape.pixels);
        b.tu = c.tv = shape.texels;
        raster_triangle(s, whole_target_band, a, b, c);
        return colour;
    };
    std::vector<uint16_t> unused(target_w * target_h);
    raster_state plain = white_flat_state(unused);
    plain.texture = &texture;
    uint64_t serial = 1000;
    for (bool mag_linear : {false, true}) {
        for (uint64_t numbered : {0, 1}) {
            raster_state mixed = plain;
            mixed.mag_linear = mag_linear, mixed.min_linear = !mag_linear;
            mixed.serial = numbered ? ++serial : 0;
            for (const auto& shape : shapes) {
                raster_state expected = plain, other = plain;
                expected.mag_linear = expected.min_linear = shape.minifies ? !mag_linear : mag_linear;
                other.mag_linear = other.min_linear = !expected.mag_linear;
                EXPECT_EQ(draw(mixed, shape), draw(expected, shape)) << mag_linear << numbered << shape.minifies;
                EXPECT_NE(draw(other, shape), draw(expected, shape)) << mag_linear << numbered << shape.minifies;
            }
        }
    }
}

// The rasteriser keeps what it derives from a numbered state for the next triangle of that
// number: states of other numbers, and unnumbered ones, are shaded each by their own.
TEST(raster_triangle, a_numbered_state_is_shaded_by_its_own_settings_only)
{
    std::vector<uint16_t> colour(target_w * target_h);
    raster_state fog_red = white_flat_state(colour), fog_blue = fog_red;
    fog_red.fog = fog_blue.fog = true;
    fog_red.fog_colour = 0xFF0000, fog_blue.fog_colour = 0x0000FF;
    // Fog factor 0: the pixel is the fog colour.
    auto square = [](float x) {
        tl_vertex a = white_vertex(x, 0), b = white_vertex(x + 4, 0), c = white_vertex(x + 4, 4);
        a.specular = b.specular = c.specular = 0;
        return std::vector<tl_vertex>{a, b, c};
    };
    struct { raster_state* s; uint64_t serial; uint16_t pixel; } draws[] = {
        {&fog_red, 7, 0xF800}, {&fog_blue, 8, 0x001F}, {&fog_red, 7, 0xF800}, {&fog_blue, 0, 0x001F},
        {&fog_red, 0, 0xF800}, {&fog_blue, 9, 0x001F},
    };
    for (size_t i = 0; i < std::size(draws); ++i) {
        draws[i].s->serial = draws[i].serial;
        std::vector<tl_vertex> v = square(static_cast<float>(8 * i));
        raster_triangle(*draws[i].s, whole_target_band, v[0], v[1], v[2]);
        EXPECT_EQ(colour[1 * target_w + 8 * i + 3], draws[i].pixel) << "draw " << i;
    }
}

// Triangles of numbered states drawn band by band as one thread draws them, the set-ups of those
// that reach into the band below carried there: the pixels and depths are those of each triangle
// drawn whole with an unnumbered state, whatever the order the bands come in.
TEST(raster_triangle, a_set_up_carried_to_the_band_below_draws_what_a_fresh_one_draws)
{
    std::mt19937 engine(99);
    auto between = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(engine() % 1000001) / 1e6f;
    };
    // A texture whose filters differ, so that each triangle's choice of filter is carried too.
    std::vector<uint32_t> texels;
    raster_texture texture = random_texture(engine, texels);

    struct target {
        std::vector<uint16_t> colour = std::vector<uint16_t>(target_w * target_h, 0);
        std::vector<float> depth = std::vector<float>(target_w * target_h, 1.0f);
    };
    auto states_for = [&](target& t) {
        std::vector<raster_state> states(4, white_flat_state(t.colour));
        for (size_t i = 0; i < states.size(); ++i) {
            raster_state& s = states[i];
            s.depth = t.depth.data();
            s.depth_pitch = target_w * 4;
            s.z_test = s.z_write = true;
            s.z_func = compare_less_equal;
            s.gouraud = true;
            s.serial = i + 1;
        }
        states[1].texture = states[2].texture = &texture;
        states[1].mag_linear = true;                    // bilinear when magnified only
        states[2].min_linear = true, states[2].perspective = true;
        states[2].blend = true, states[2].source_blend = blend_source_alpha;
        states[2].dest_blend = blend_inverse_source_alpha;
        states[3].fog = true, states[3].fog_colour = 0x3060C0;
        states[3].clip_y1 = 9, states[3].clip_y2 = 31;  // ends inside a band
        return states;
    };
    std::vector<tl_vertex> vertices(3 * 400);
    for (size_t i = 0; i < vertices.size(); i += 3) {
        float x = between(-4, target_w + 4), y = between(-4, target_h + 4), size = between(1, 14);
        for (size_t k = 0; k < 3; ++k) {
            vertices[i + k] = {k ? x + between(-size, size) : x, k ? y + between(-size, size) : y, between(0, 1),
                               between(0.2f, 2.0f), static_cast<uint32_t>(engine()), static_cast<uint32_t>(engine()),
                               between(-1, 2), between(-1, 2)};
        }
    }
    auto draw = [&](const raster_state& s, const raster_band& band, size_t i) {
        raster_triangle(s, band, vertices[i], vertices[i + 1], vertices[i + 2]);
    };

    target whole;
    std::vector<raster_state> unnumbered = states_for(whole);
    for (raster_state& s : unnumbered)
        s.serial = 0;
    for (size_t i = 0; i < vertices.size(); i += 3)
        draw(unnumbered[i / 3 % 4], whole_target_band, i);

    // Bands of uneven heights, top to bottom, bottom to top and out of order.
    std::vector<raster_band> bands;
    const int32_t heights[] = {5, 7, 1, 11, 8, 3, 13};
    for (int32_t top = 0, k = 0; top < target_h; top += heights[k % 7], ++k)
        bands.push_back({top, std::min(top + heights[k % 7], target_h)});
    std::vector<std::vector<raster_band>> orders = {bands, {bands.rbegin(), bands.rend()}, {}};
    for (size_t k = 0; k < bands.size(); ++k)
        orders[2].push_back(bands[k * 5 % bands.size()]);
    uint64_t serials = 0;
    for (const std::vector<raster_band>& order : orders) {
        target banded;
        std::vector<raster_state> numbered = states_for(banded);
        // Numbers never used before, as the device gives them.
        for (raster_state& s : numbered)
            s.serial = ++serials + 100;
        for (const raster_band& band : order) {
            for (size_t i = 0; i < vertices.size(); i += 3)
                draw(numbered[i / 3 % 4], band, i);
        }
        int colour_differences = 0, depth_differences = 0;
        for (size_t i = 0; i < whole.colour.size(); ++i) {
            colour_differences += banded.colour[i] != whole.colour[i];
            depth_differences += banded.depth[i] != whole.depth[i];
        }
        EXPECT_EQ(colour_differences, 0) << "order " << &order - orders.data();
        EXPECT_EQ(depth_differences, 0) << "order " << &order - orders.data();
    }
}

// The device rounds a triangle's corners once, as it bounds its rows, and the bands set it up from
// them: in every band, the pixels and depths are those of the triangle set up from its vertices,
// culled and degenerate ones, slivers, vertices far outside the target and depths not finite
// included.
TEST(raster_triangle, one_set_up_from_the_corners_its_rows_were_bounded_with_draws_what_one_from_its_vertices_draws)
{
    std::mt19937 engine(7);
    auto between = [&](float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(engine() % 1000001) / 1e6f;
    };
    struct target {
        std::vector<uint16_t> colour = std::vector<uint16_t>(target_w * target_h, 0);
        std::vector<float> depth = std::vector<float>(target_w * target_h, 1.0f);
        raster_state s{};
    };
    target from_vertices, from_corners;
    for (target* t : {&from_vertices, &from_corners}) {
        t->s = white_flat_state(t->colour);
        t->s.depth = t->depth.data(), t->s.depth_pitch = target_w * 4;
        t->s.z_test = t->s.z_write = true, t->s.z_func = compare_less_equal;
        t->s.gouraud = true, t->s.fog = true, t->s.fog_colour = 0x2080F0;
        t->s.cull = cull_clockwise;
        t->s.clip_x1 = 3, t->s.clip_y1 = 2, t->s.clip_x2 = target_w - 5;
    }
    const raster_band bands[] = {{0, 9}, {9, 10}, {10, 29}, {29, target_h}};
    int drawn = 0;
    for (int i = 0; i < 600; ++i) {
        float x = between(-8, target_w + 8), y = between(-8, target_h + 8), size = between(0, 30);
        tl_vertex v[3];
        for (tl_vertex& c : v)
            c = {x + between(-size, size), y + between(-size, size), between(0, 1), 1.0f,
                 static_cast<uint32_t>(engine()), static_cast<uint32_t>(engine()), 0, 0};
        if (i % 7 == 0)
            v[2].sx = between(-3e6f, 3e6f);             // a sliver reaching far out
        if (i % 11 == 0)
            v[1] = v[0];                                // degenerate
        if (i % 13 == 0)
            v[0].sy = 5e6f;                             // outside the guard band: clipped
        if (i % 17 == 0)                                // no depth: no rows
            v[i % 3].sz = i % 2 ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity();
        int64_t first, last;
        raster_corners corners;
        bool exact = raster_triangle_rows(from_corners.s, v[0], v[1], v[2], first, last, corners);
        if (i % 17 == 0) {
            EXPECT_TRUE(exact && first > last) << "triangle " << i << " has a depth not finite";
        }
        for (const raster_band& band : bands) {
            raster_triangle(from_vertices.s, band, v[0], v[1], v[2]);
            if (!exact)
                raster_triangle(from_corners.s, band, v[0], v[1], v[2]);
            else if (first <= last)
                raster_triangle(from_corners.s, band, v[0], v[1], v[2], &corners);
        }
        drawn += exact && first <= last;
    }
    EXPECT_GT(drawn, 150);
    EXPECT_EQ(from_corners.colour, from_vertices.colour);
    EXPECT_EQ(from_corners.depth, from_vertices.depth);
}
