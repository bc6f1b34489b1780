// tests/library/3dvisual/mapfeat_test.cpp
#include "library/3dvisual/mapfeat.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/maths/trig.h"
#include "tests/library/3dvisual/map_fixture.h"
#include "tools/datagen/ground_objects.h"
#include "tools/datagen/shapes.h"

using namespace skarn;
using namespace map_test;

namespace {

constexpr int32_t super = 1 << 26;

void put16(std::vector<uint8_t>& out, int32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& out, int32_t v)
{
    put16(out, v);
    put16(out, v >> 16);
}

// A super feature record of one face of the mode and type over the square of quarter-post steps
// q0..q1 of its super sector, listed clockwise seen from above.
std::vector<uint8_t> super_square(uint8_t mode, uint8_t type, int32_t q0, int32_t q1)
{
    std::vector<uint8_t> r;
    put32(r, 12);
    put32(r, 12 + 2 + 4 * 5);
    put32(r, 0);
    put16(r, 4);
    const int32_t corners[4][2] = {{q0, q0}, {q0, q1}, {q1, q1}, {q1, q0}};
    // Steps q from the corner: the super sector byte 8 (this one) or 9 (the next), and the
    // quarter-post byte less 128.
    auto ss = [](int32_t q) { return q < 128 ? 8 : 9; };
    auto qq = [](int32_t q) { return q < 128 ? q + 128 : q - 128; };
    for (auto [x, y] : corners)
        for (int32_t b : {0, ss(x), ss(y), qq(x), qq(y)})
            r.push_back(static_cast<uint8_t>(b));
    put16(r, 1);
    for (int32_t b : {int32_t{mode}, int32_t{type}, 4, 0})
        r.push_back(static_cast<uint8_t>(b));
    if (mode == 3 || mode == feature_mode_textured)
        r.push_back(mode == 3 ? 0 : 2);     // a second colour byte, or the texture number
    for (uint8_t k = 0; k < 4; k++) {
        r.push_back(k);
        if (mode != feature_mode_textured)
            continue;
        for (float f : {k * 0.25f, 1.0e30f}) {     // u and v are carried, whatever they hold
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            put32(r, static_cast<int32_t>(bits));
        }
    }
    if (mode == feature_mode_coarse)
        r.insert(r.end(), 4, 0);
    return r;
}

TEST_F(map_world, a_lake_face_of_mode_4_is_fine_meshed_in_the_sea_colour)
{
    load();
    std::vector<uint8_t> lake = super_square(4, surface_lake, 64, 192);
    // Super sector (7, 7) starts at sector 16: the window over all of it, then over its middle.
    const double spans[] = {1.2 * super, 0.4 * super};
    for (double span : spans) {
        view(100, 100, 16 * sector + 0.5 * super, 16 * sector + 0.5 * super, span, 0, 0x1234);
        at_super_sector(7, 7);
        EXPECT_EQ(map_super_sector_visibility, span > super ? 2 : 1);
        draw_map_super_feature(lake.data());
        auto changed = screen->changed(0x1234);
        ASSERT_FALSE(changed.empty());
        for (auto [x, y] : changed) {
            ASSERT_EQ((x + y) % 2, 0) << x << ", " << y;
            ASSERT_EQ(screen->at(x, y), sea) << x << ", " << y;
        }
        std::vector<screen_point> square;
        for (auto [qx, qy] : {std::pair{64, 64}, {64, 192}, {192, 192}, {192, 64}})
            square.push_back(to_screen(16 * sector + qx * double(1 << 18), 16 * sector + qy * double(1 << 18)));
        for (auto [x, y] : changed)
            ASSERT_LE(distance_to_polygon(square, x, y), 1.0) << x << ", " << y;
        // Half of the square's pixels (or of the screen, when it covers it).
        double area = span > super ? (square[2].x - square[0].x) * (square[0].y - square[1].y) : 100.0 * 100.0;
        EXPECT_NEAR(double(changed.size()), area / 2, area * 0.08) << span;
    }
}

// Each mode's pixels over the square 64..192 of super sector (7, 7): wholly in view, and with
// the window over the square's south-west corner only.
TEST_F(map_world, each_face_mode_paints_its_pixels_in_its_surface_colour)
{
    load();
    struct {
        uint8_t mode, type;
        double share;           // of the polygon's pixels; points and lines are counted apart
    } cases[] = {
        {0, surface_road, 0}, {1, surface_railway, 0}, {2, surface_runway, 1.0}, {3, surface_taxiway, 1.0},
        {5, surface_river, 0.25}, {feature_mode_textured, surface_road, 1.0}, {feature_mode_skip, surface_road, 0},
    };
    for (auto c : cases)
        for (bool whole : {true, false}) {
            std::vector<uint8_t> record = super_square(c.mode, c.type, 64, 192);
            if (c.mode == feature_mode_skip)
                record[12 + 2 + 20 + 2 + 1] = 4;     // the four bytes after the face's first four
            double centre = whole ? 0.5 : 0.25, span = whole ? 1.2 : 0.4;
            view(120, 120, 16 * sector + centre * super, 16 * sector + centre * super, span * super, 0, 0x1234);
            at_super_sector(7, 7);
            ASSERT_EQ(map_super_sector_visibility, whole ? 2 : 1);
            draw_map_super_feature(record.data());
            const uint8_t* rgb = surface_cols[c.type];
            uint16_t colour = GetRGBColour(rgb[0], rgb[1], rgb[2]);
            auto at = [&](double qx, double qy) {
                return to_screen(16 * sector + qx * double(1 << 18), 16 * sector + qy * double(1 << 18));
            };
            std::vector<screen_point> square = {at(64, 64), at(64, 192), at(192, 192), at(192, 64)};
            auto changed = screen->changed(0x1234);
            std::string what = std::to_string(c.mode) + (whole ? " whole" : " clipped");
            for (auto [x, y] : changed) {
                ASSERT_EQ(screen->at(x, y), colour) << what;
                ASSERT_LE(distance_to_polygon(square, x, y), 1.0) << what << " at " << x << ", " << y;
            }
            // The square's part on the screen, in pixels on a side.
            double wide = std::min(square[2].x, 119.0) - square[0].x, high = square[0].y - std::max(square[1].y, 0.0);
            if (c.mode == 0) {
                EXPECT_EQ(changed.size(), whole ? 4u : 1u) << what << ": a pixel per corner in the window";
            } else if (c.mode == 1) {
                // The sides from corner 0 to 1, 1 to 2 and 2 to 3; the closing side is not drawn.
                EXPECT_NEAR(double(changed.size()), whole ? 3 * wide : high, 6) << what;
                EXPECT_EQ(pixel(at(100, 64)), 0x1234) << what << ": the closing side";
            } else if (c.mode == feature_mode_skip) {
                EXPECT_TRUE(changed.empty()) << what;
            } else {
                double area = wide * high;
                EXPECT_NEAR(double(changed.size()), area * c.share, area * 0.06 + 4) << what;
            }
        }
}

TEST_F(map_world, a_super_feature_face_of_mode_17_is_fatal_on_the_map)
{
    load();
    std::vector<uint8_t> coarse = super_square(feature_mode_coarse, surface_ocean, 64, 192);
    view(100, 100, 16 * sector + 0.5 * super, 16 * sector + 0.5 * super, 1.2 * super);
    at_super_sector(7, 7);
    EXPECT_EXIT(draw_map_super_feature(coarse.data()), testing::ExitedWithCode(255),
                "Illegal render mode encountered in feature or super feature data\\.");
}

// ---- Ground objects ---------------------------------------------------------------------------------

// The island's buildings either side of x = 31 sectors, half-way up sector row 31.
struct island_objects : map_world {
    std::vector<uint8_t> dynamic_block;
    std::vector<uint8_t*> dynamic_table = std::vector<uint8_t*>(64 * 64, nullptr);

    void SetUp() override
    {
        load();
        record.dynamic_sector_lists = dynamic_table.data();
    }

    void show(int32_t flags, double span = 1 << 18, double turn_degrees = 0)
    {
        view(256, 256, 31 * sector, 31.5 * sector, span, turn_degrees);
        draw(0, flags);
    }

    double world_x(const datagen::ground_object& g) const { return g.sx * double(sector) + g.x * 256.0; }
    double world_y(const datagen::ground_object& g) const { return g.sy * double(sector) + g.y * 256.0; }

    void add_dynamic(const std::vector<datagen::ground_object>& objects)
    {
        std::vector<uint8_t> file = datagen::ground_object_file(objects, 0);
        dynamic_block.assign(file.begin() + ground_object_table_size, file.end());
        dynamic_table[objects[0].sx * 64 + objects[0].sy] = dynamic_block.data();
    }
};

TEST_F(island_objects, points_take_the_colour_of_their_flags_and_destroyed_or_uncoloured_ones_are_not_drawn)
{
    datagen::ground_object moved = {31, 31, datagen::chimney_shape, 300, 8192, 0, 0, 4};
    add_dynamic({moved});
    for (int32_t flags : {0, int32_t{map_dynamic_objects}}) {
        show(flags);
        for (const datagen::ground_object& g : datagen::island_ground_objects) {
            if ((g.sx != 30 && g.sx != 31) || g.sy != 31)
                continue;       // the box farther north is off the screen
            uint16_t expected = land;
            if (g.shape != datagen::chimney_destroyed_shape) {
                if ((g.flags & 6) == 2)
                    expected = GetRGBColour(32, 32, 255);
                if ((g.flags & 6) == 4)
                    expected = GetRGBColour(255, 0, 0);
                if ((g.flags & 6) == 6)
                    expected = 207;     // the pixel value itself
            }
            EXPECT_EQ(pixel(to_screen(world_x(g), world_y(g))), expected) << "shape " << g.shape;
        }
        EXPECT_EQ(pixel(to_screen(world_x(moved), world_y(moved))), flags ? GetRGBColour(255, 0, 0) : land)
            << "the dynamic object, configuration " << flags;
    }
    EXPECT_EQ(screen->changed(land).size(), 4u) << "one pixel each: marker, chimney, hangar, dynamic chimney";
}

// The outline of a shape made by the generator's rectangle_outline: half sides in object units.
struct outline_case {
    const char* what;
    datagen::ground_object object;
    int32_t half_x, half_y;
    bool turned;            // a true object turns with its heading; a grid object does not
    uint16_t colour;
    double view_turn;
};

TEST_F(island_objects, outlines_are_filled_at_the_objects_turned_outline)
{
    const auto& hangar = datagen::island_ground_objects[5];
    ASSERT_EQ(hangar.shape, datagen::far_visible_shapes[0]);
    datagen::ground_object block = {31, 31, datagen::grid_shape, 400, 8000, 0x2000, 0, 2};
    add_dynamic({block});
    const int32_t m = medium_grid_step / datagen::object_unit;
    outline_case cases[] = {
        {"hangar", hangar, 800, 400, true, GetRGBColour(255, 0, 0), 0},
        {"hangar in a turned view", hangar, 800, 400, true, GetRGBColour(255, 0, 0), 30},
        {"grid block", block, m, m, false, GetRGBColour(32, 32, 255), 0},
        {"grid block in a turned view", block, m, m, false, GetRGBColour(32, 32, 255), -20},
    };
    for (const outline_case& c : cases) {
        show(map_object_outlines | map_dynamic_objects, 1 << 18, c.view_turn);
        double a = c.turned ? (c.object.heading << 16) / 4294967296.0 * 2 * pi : 0;
        double s = std::sin(a), co = std::cos(a);
        std::vector<screen_point> outline;
        for (auto [ox, oy] : {std::pair{-c.half_x, c.half_y}, {c.half_x, c.half_y}, {c.half_x, -c.half_y},
                              {-c.half_x, -c.half_y}}) {
            double wx = ox * 16.0, wy = oy * 16.0;
            outline.push_back(to_screen(world_x(c.object) + wx * co + wy * s, world_y(c.object) - wx * s + wy * co));
        }
        int32_t count = 0;
        for (auto [x, y] : screen->changed(land)) {
            if (screen->at(x, y) != c.colour)
                continue;
            if (distance_to_polygon(outline, x, y) > 4)
                continue;       // another object of the colour
            count++;
            EXPECT_LE(distance_to_polygon(outline, x, y), 1.0) << c.what << " at " << x << ", " << y;
        }
        double area = 4.0 * c.half_x * c.half_y * 256 / (1024.0 * 1024.0);
        EXPECT_NEAR(count, area, area * 0.2 + 8) << c.what;
        screen_point centre = to_screen(world_x(c.object), world_y(c.object));
        EXPECT_EQ(pixel(centre), c.colour) << c.what;
        if (c.view_turn == 30)
            screen->save_png("map_outlines_turned");
    }
}

TEST_F(island_objects, a_shape_without_an_outline_or_an_entry_without_a_shape_is_not_drawn)
{
    // The carrier has no outline; shape 0 is no object.
    add_dynamic({{31, 31, datagen::carrier_form_shape, 400, 8192, 0, 0, 2}, {31, 31, 0, 420, 8192, 0, 0, 4}});
    show(map_dynamic_objects);
    EXPECT_EQ(pixel(to_screen(31 * sector + 400 * 256.0, 31.5 * sector)), land);
    EXPECT_EQ(pixel(to_screen(31 * sector + 420 * 256.0, 31.5 * sector)), land);
}

} // namespace
