// tests/library/3dvisual/map_fixture.h
// The fixture island loaded as the game loads it, with its map palette chosen first, and a
// software screen with a 2D view over a piece of the world, whose mapping the tests compute
// themselves in doubles.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/map2d.h"
#include "library/3dvisual/mapfeat.h"
#include "library/3dvisual/sectscan.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "tests/support/raster_screen.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/map_palette.h"
#include "tools/datagen/war_zones.h"

namespace map_test {

constexpr int32_t sector = 1 << 22;
constexpr double pi = 3.14159265358979323846;

inline uint32_t degrees(double d)
{
    return static_cast<uint32_t>(static_cast<int64_t>(std::llround(d / 360.0 * 4294967296.0)));
}

struct screen_point {
    double x, y;
};

struct map_world : testing::Test {
    skarn::visual_initialisation_record record{};
    std::unique_ptr<test_support::raster_screen> screen;
    int32_t width = 0, height = 0;
    double window[4] = {};      // x min, y min, x max, y max as set
    double turn = 0;            // radians
    uint16_t land = 0, sea = 0;

    // The war zone with its palette (or without any palette path).
    void load(bool with_palette = true)
    {
        // The colour tables every conversion sums, built at start-up.
        skarn::create_conv_table();
        if (with_palette) {
            const uint8_t* l = datagen::map_land_colour;
            const uint8_t* s = datagen::map_sea_colour;
            skarn::set_warzone(datagen::map_palette_name(datagen::fixture_war_zone).c_str(), l[0], l[1], l[2], s[0],
                               s[1], s[2]);
        }
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        land = skarn::GetRGBColour(datagen::map_land_colour[0], datagen::map_land_colour[1], datagen::map_land_colour[2]);
        sea = skarn::GetRGBColour(datagen::map_sea_colour[0], datagen::map_sea_colour[1], datagen::map_sea_colour[2]);
    }

    // A w x h screen filled with `background`, showing span_x world units across centred on
    // (cx, cy), turned counter-clockwise by the angle.
    void view(int32_t w, int32_t h, double cx, double cy, double span_x, double turn_degrees = 0,
              uint16_t background = 0)
    {
        width = w;
        height = h;
        screen = std::make_unique<test_support::raster_screen>(w, h, background);
        double span_y = span_x * h / w;
        window[0] = std::floor(cx - span_x / 2);
        window[1] = std::floor(cy - span_y / 2);
        window[2] = std::floor(cx + span_x / 2);
        window[3] = std::floor(cy + span_y / 2);
        skarn::set_2d_viewport_and_window(0, 0, w, h, static_cast<int32_t>(window[0]), static_cast<int32_t>(window[1]),
                                          static_cast<int32_t>(window[2]), static_cast<int32_t>(window[3]));
        uint32_t a = degrees(turn_degrees);
        skarn::set_2d_rotation(a);
        // The rotation's sine and cosine come from a table of 8,192 steps a turn.
        turn = ((a >> 19) + ((a >> 18) & 1)) * 2 * pi / 8192;
    }

    void draw(int32_t first, int32_t flags)
    {
        const int32_t configuration[2] = {first, flags};
        skarn::set_map_configuration(configuration);
        skarn::draw_map();
    }

    // A world point on the screen: turned about the window's centre, then scaled.
    screen_point to_screen(double wx, double wy) const
    {
        double ox = std::trunc((window[0] + window[2]) / 2), oy = std::trunc((window[1] + window[3]) / 2);
        double a = wx - ox, b = wy - oy;
        double u = std::cos(turn) * a - std::sin(turn) * b + ox;
        double v = std::sin(turn) * a + std::cos(turn) * b + oy;
        return {(u - window[0]) * (width - 1) / (window[2] - window[0]),
                (height - 1) + (v - window[1]) * -(height - 1) / (window[3] - window[1])};
    }

    uint16_t pixel(screen_point p) const
    {
        int32_t x = static_cast<int32_t>(std::lround(p.x)), y = static_cast<int32_t>(std::lround(p.y));
        bool on_screen = x >= 0 && x < width && y >= 0 && y < height;
        EXPECT_TRUE(on_screen) << "screen point " << p.x << ", " << p.y;
        return on_screen ? screen->at(x, y) : 0;
    }

    // Makes a map sector current as the map's loop does.
    void at_sector(int32_t x, int32_t y)
    {
        skarn::initialise_map_grids();
        skarn::map_x_sector = x;
        skarn::map_y_sector = y;
        skarn::set_2d_object_origin(x * sector, y * sector);
        skarn::transform_2d_to_window(0, 0, &skarn::map_xeo, &skarn::map_yeo);
        skarn::get_map_sector_visibility();
    }

    void at_super_sector(int32_t x, int32_t y)
    {
        skarn::initialise_map_grids();
        skarn::map_x_super_sector = x;
        skarn::map_y_super_sector = y;
        skarn::set_2d_object_origin((x << 26) - 0x18000000, (y << 26) - 0x18000000);
        skarn::transform_2d_to_window(0, 0, &skarn::map_xeo_ss, &skarn::map_yeo_ss);
        skarn::get_map_super_sector_visibility();
    }
};

// Distance in pixels from a point to a convex polygon (0 inside or on it).
inline double distance_to_polygon(const std::vector<screen_point>& poly, double x, double y)
{
    bool inside_cw = true, inside_ccw = true;
    double best = 1e18;
    for (size_t i = 0; i < poly.size(); i++) {
        screen_point a = poly[i], b = poly[(i + 1) % poly.size()];
        double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        inside_cw = inside_cw && cross >= 0;
        inside_ccw = inside_ccw && cross <= 0;
        double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
        double t = len2 > 0 ? std::clamp(((x - a.x) * dx + (y - a.y) * dy) / len2, 0.0, 1.0) : 0.0;
        best = std::min(best, std::hypot(x - (a.x + t * dx), y - (a.y + t * dy)));
    }
    return inside_cw || inside_ccw ? 0.0 : best;
}

} // namespace map_test
