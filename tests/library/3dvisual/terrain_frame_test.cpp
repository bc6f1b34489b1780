// tests/library/3dvisual/terrain_frame_test.cpp
// Whole frames of the fixture island drawn headless through the device, checked against the
// projection, the texels, the light and the fog worked out here in doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/sectscan.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrdraw.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "platform/png.h"
#include "tests/support/display_setup.h"
#include "tests/support/engine_frame.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/terrain.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t foot = 256;
constexpr double post = 1 << 20;
constexpr int32_t width = 640, height = 480;
constexpr uint32_t clear_colour = 0xFFFF00FFu;  // magenta: nothing of the world is
constexpr uint16_t clear_pixel = 0xF81F;

constexpr binary_angle degrees(double d)
{
    return static_cast<binary_angle>(static_cast<int64_t>(d * 11930464.711111111));
}

struct point {
    double x, y, z;
};

// 5-6-5 widened to 8 bits per channel, as the device reads texels and the target.
void widen(uint16_t p, int32_t c[3])
{
    int32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
    c[0] = r << 3 | r >> 2;
    c[1] = g << 2 | g >> 4;
    c[2] = b << 3 | b >> 2;
}

// The island seen from 2,000 feet, eight posts south of it, looking north and a little down.
struct island_frame : testing::Test {
    visual_initialisation_record record{};
    viewpoint eye{};
    std::vector<uint16_t> frame;

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
        eye.x = static_cast<int32_t>(128 * post);
        eye.y = static_cast<int32_t>((datagen::island_first_post - 8) * post);
        eye.z = 2000 * foot;
        get_transformation_matrix(0, degrees(-8), 0, eye.matrix);
        set_metfx_fog(0.3f, 1.0f);
        micro_detail = 1;
    }

    // Two frames, so that the second's light level follows the light's pitch; then the pixels.
    void draw(binary_angle light_heading, binary_angle light_pitch)
    {
        visual_configuration_record config = default_visual_config;
        config.light_heading = light_heading;
        config.light_pitch = light_pitch;
        set_3d_visual_configuration(&config);
        frame = test_support::draw_engine_frame(&eye, clear_colour, width, height);
    }
    uint16_t at(int32_t x, int32_t y) const { return frame[y * width + x]; }

    void save(const std::string& name) { test_support::save_frame_png(frame, width, height, name); }

    // Sampled pixels of the sea before the island and of its flat land: the texel, modulated by
    // the post's light, mixed with the fog by the factor interpolated across the triangle.
    void check_samples(int32_t* sea, int32_t* land)
    {
        uint32_t fog_colour = 0;
        platform::get_render_state(platform::render_state_fog_colour, &fog_colour);
        const int32_t fog_rgb[3] = {int32_t(fog_colour >> 16 & 255), int32_t(fog_colour >> 8 & 255), int32_t(fog_colour & 255)};
        for (int32_t py = 0; py < height; py += 5)
            for (int32_t px = 3; px < width; px += 7) {
                point g = ground_under(px + 0.5, py + 0.5);
                int32_t i = static_cast<int32_t>(std::floor(g.x)), j = static_cast<int32_t>(std::floor(g.y));
                bool on_island = i >= datagen::island_first_post && i < datagen::island_last_post &&
                                 j >= datagen::island_first_post && j < datagen::island_last_post;
                bool is_sea = !on_island && i >= 0 && i < 256 && j >= 0 && j < 256;
                bool is_land = i >= datagen::island_first_post && i < datagen::island_flat_end_post - 1 &&
                               j >= datagen::island_first_post && j < datagen::island_last_post;
                if (!is_sea && !is_land)
                    continue;
                // Whole cells of level ground of one texture and light.
                bool level = true;
                for (int k = 0; k < 4; k++) {
                    const terrain_grid_post& p = grid_post(i + (k & 1), j + (k >> 1));
                    level &= p.elevation == 0 && p.normal[0] == 0 && p.normal[1] == 0 && p.normal[2] == 127;
                }
                if (!level || g.y > (vp_y_sector + sector_scan_y_max) * 4 + 3)
                    continue;
                double fx = g.x - i, fy = g.y - j;
                const terrain_grid_post& p00 = grid_post(i, j);
                bool crease = p00.flags & post_crease;
                int32_t second = crease ? (fx > fy) : (fx + fy > 1);
                // The texel, with the pixels around it inside the same square of equal texels, so that
                // the filter cannot show.
                double tu = fx * 64, tv = (1 - fy) * 64;
                auto square = [&](double sx, double sy) {
                    point n = ground_under(sx, sy);
                    double u = (n.x - i) * 64, v = (1 - (n.y - j)) * 64;
                    if (u < 1 || v < 1 || u > 63 || v > 63)
                        return -1;
                    return static_cast<int32_t>(u) / datagen::terrain_texture_block * 4 +
                           static_cast<int32_t>(v) / datagen::terrain_texture_block;
                };
                int32_t own = square(px + 0.5, py + 0.5);
                double mu = std::fmod(tu, datagen::terrain_texture_block);
                double mv = std::fmod(tv, datagen::terrain_texture_block);
                if (mu < 1.5 || mv < 1.5 || mu > datagen::terrain_texture_block - 1.5 ||
                    mv > datagen::terrain_texture_block - 1.5)
                    continue;
                if (own < 0 || square(px - 1.0, py + 0.5) != own || square(px + 2.0, py + 0.5) != own ||
                    square(px + 0.5, py - 1.0) != own || square(px + 0.5, py + 2.0) != own)
                    continue;
                const Gtex& slot = DDGetTexTextures()->slots[terrain_detailed_textures[p00.texture[second]].slot];
                platform::texture_lock lock{};
                if (platform::lock_texture(slot.texture_in_use, &lock) != platform::device_ok)
                    continue;
                uint16_t texel = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(lock.memory) +
                                                                   static_cast<int32_t>(tv) * lock.pitch)[static_cast<int32_t>(tu)];
                platform::unlock_texture(slot.texture_in_use);
                int32_t t[3];
                widen(texel, t);

                // The light of a level post: I from the normal (0, 0, 127) and the light vector.
                int32_t intensity =
                    static_cast<int32_t>(((int64_t{127} * 16777216 * ls_uvec[2]) + (int64_t{1} << 30)) >> 31) >> 23;
                const float amb[3] = {trunk_ter_amb->r, trunk_ter_amb->g, trunk_ter_amb->b};
                const float dir[3] = {trunk_ter_dir->r, trunk_ter_dir->g, trunk_ter_dir->b};

                // The fog factor across the triangle, linear on the screen.
                const triangle_corners& c = cell_triangle(crease, second);
                point s[3];
                double f[3];
                for (int k = 0; k < 3; k++) {
                    s[k] = project({(i + c.dx[k]) * post, (j + c.dy[k]) * post, 0});
                    f[k] = fog_of(s[k].z);
                }
                double x0 = px + 0.5, y0 = py + 0.5;
                double area = (s[1].x - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (s[1].y - s[0].y);
                double b1 = ((x0 - s[0].x) * (s[2].y - s[0].y) - (s[2].x - s[0].x) * (y0 - s[0].y)) / area;
                double b2 = ((s[1].x - s[0].x) * (y0 - s[0].y) - (x0 - s[0].x) * (s[1].y - s[0].y)) / area;
                double fog = f[0] + b1 * (f[1] - f[0]) + b2 * (f[2] - f[0]);
                int32_t w = static_cast<int32_t>(fog + 0.5);
                w += w >> 7;

                int32_t got[3];
                widen(at(px, py), got);
                for (int k = 0; k < 3; k++) {
                    int32_t a = static_cast<int32_t>(amb[k] * 256.0f), d = static_cast<int32_t>(dir[k] * 256.0f);
                    int32_t lit = std::clamp(a + ((p00.rgb[k] * d * intensity) >> 16), 0, 255);
                    int32_t modulated = (t[k] * lit + 255) >> 8;
                    int32_t expected = (modulated * w + fog_rgb[k] * (256 - w)) >> 8;
                    int32_t bits = k == 1 ? 2 : 3;
                    int32_t low = std::max(expected - 3, 0) >> bits, high = std::min(expected + 3, 255) >> bits;
                    int32_t level_got = got[k] >> bits;
                    EXPECT_TRUE(level_got >= low && level_got <= high)
                        << (is_sea ? "sea" : "land") << " pixel " << px << "," << py << " channel " << k << ": "
                        << got[k] << ", expected " << expected << " (texel " << t[k] << ", light " << lit << ", fog "
                        << fog << ")";
                }
                (is_sea ? *sea : *land)++;
            }
    }

    // Eye space of a world point (world units), by the eye matrix in doubles.
    point eye_space(point w) const
    {
        double d[3] = {w.x - eye.x, w.y - eye.y, w.z - vp.z};
        double e[3];
        for (int i = 0; i < 3; i++)
            e[i] = (eye.matrix[3 * i] * d[0] + eye.matrix[3 * i + 1] * d[1] + eye.matrix[3 * i + 2] * d[2]) /
                   2147483647.0;
        return {e[0], e[1], e[2]};
    }
    point project(point w) const
    {
        point e = eye_space(w);
        double s = view_fov_scaler, a = double(width) / height, hw = width / 2.0, hh = height / 2.0;
        return {hw + hw * e.x * s / e.y, hh - hh * e.z * s * a / e.y, e.y};
    }
    point post_point(int32_t x, int32_t y) const { return {x * post, y * post, grid_post(x, y).elevation * 256.0}; }

    // Where the ray through the pixel's centre meets sea level, in posts.
    point ground_under(double sx, double sy) const
    {
        double s = view_fov_scaler, a = double(width) / height, hw = width / 2.0, hh = height / 2.0;
        double e[3] = {(sx - hw) / (hw * s), 1.0, (hh - sy) / (hh * s * a)};
        double w[3];
        for (int i = 0; i < 3; i++)
            w[i] = (eye.matrix[i] * e[0] + eye.matrix[3 + i] * e[1] + eye.matrix[6 + i] * e[2]) / 2147483647.0;
        if (w[2] >= 0)
            return {-1, -1, -1};
        double t = -vp.z / w[2];
        return {(eye.x + t * w[0]) / post, (eye.y + t * w[1]) / post, 0};
    }

    // The fog factor of a vertex at eye depth d (world units), as the terrain works it out.
    static double fog_of(double depth)
    {
        double d = depth * 0.003 * 333.0;
        if (d < fog_min)
            return 255;
        return 255 - std::floor(std::min(255.0, (d - fog_min) * fog_convert));
    }
};

} // namespace

TEST_F(island_frame, puts_the_sea_edge_and_the_hills_where_the_projection_does_and_samples_match_the_formulas)
{
    draw(0, degrees(-90));
    save("terrain_island_day");

    // The far edge of the scanned sea: the first row from the top that differs from the sky,
    // which a frame of the same eye moved off the map shows alone.
    int32_t far_row = (vp_y_sector + sector_scan_y_max) * 4 + 4;
    point edge = project({eye.x * 1.0, far_row * post, 0});
    viewpoint on_map = eye;
    eye.x = -0x10000000;
    draw(0, degrees(-90));
    std::vector<uint16_t> sky = frame;
    eye = on_map;
    draw(0, degrees(-90));      // the island's frame again, with the engine's state of it
    for (int32_t x : {10, 200, 320, 630}) {    // the hills stand above the edge from 350 to 600
        int32_t first = 0;
        while (first < height && at(x, first) == sky[first * width + x])
            first++;
        EXPECT_NEAR(first, edge.y, 2.0) << "column " << x;
    }

    // The hill tops: the frame's vertices and the pixels under them.
    for (const auto& h : datagen::island_hills) {
        point p = project(post_point(h.x, h.y));
        const vertex_record& v =
            grid_post_coords[(h.x - x_grid_ref) * grid_post_coords_size + (h.y - y_grid_ref)];
        EXPECT_NEAR(v.sx, p.x, 2.0) << "hill " << h.x << "," << h.y;
        EXPECT_NEAR(v.sy, p.y, 2.0) << "hill " << h.x << "," << h.y;
    }
    // The front hill's top stands above everything behind it: its column's first drawn row is the top.
    const auto& front = datagen::island_hills[0];
    point top = project(post_point(front.x, front.y));
    int32_t column = static_cast<int32_t>(top.x), first = 0;
    while (first < height && at(column, first) == sky[first * width + column])
        first++;
    EXPECT_NEAR(first, top.y, 2.0) << "hill top at column " << column;

    // No sea triangle went through the object buffer.
    for (int32_t i = 0; i < num_buffered_objects; i++) {
        if (object_buffer[i].type != object_terrain)
            continue;               // the island's buildings
        const terrain_object_data& t = object_buffer[i].data.terrain;
        bool first = t.flags & terrain_first_triangle;
        ASSERT_FALSE(first ? (t.post->flags & post_first_sea) : (t.post->flags2 & post_second_sea));
    }
    EXPECT_GT(num_buffered_objects, 0);

    int32_t sea = 0, land = 0;
    check_samples(&sea, &land);
    EXPECT_GT(sea, 30);

    // Closer, over the south of the flat land, so that its cells are large on the screen.
    eye.x = static_cast<int32_t>(124 * post);
    eye.y = static_cast<int32_t>((datagen::island_first_post - 1) * post);
    get_transformation_matrix(degrees(-10), degrees(-35), 0, eye.matrix);
    draw(0, degrees(-90));
    save("terrain_island_flat_land");
    sea = land = 0;
    check_samples(&sea, &land);
    EXPECT_GT(sea, 30);
    EXPECT_GT(land, 30);
}

TEST_F(island_frame, darkens_at_dusk)
{
    draw(degrees(90), degrees(-15));
    save("terrain_island_dusk");
    EXPECT_GT(primary_light_level, 0x50000000);
    int64_t lit = 0;
    for (uint16_t p : frame)
        lit += p != clear_pixel ? (p >> 11) + ((p >> 5) & 63) / 2 + (p & 31) : 0;
    std::vector<uint16_t> dusk = frame;
    draw(0, degrees(-90));
    int64_t day = 0;
    for (uint16_t p : frame)
        day += p != clear_pixel ? (p >> 11) + ((p >> 5) & 63) / 2 + (p & 31) : 0;
    EXPECT_LT(lit, day);
}

// Terrain is painted without depth, but the smoke drawn after it still hides behind a hill and
// shows in front of one: low over the sea south of the island, looking north at its highest hill
// (3,000 ft, three posts away), with a puff on the near side and one just over the crest.
TEST_F(island_frame, a_hill_hides_the_smoke_behind_it_and_not_the_smoke_before_it)
{
    const int32_t hill_x = datagen::island_hills[0].x, hill_y = datagen::island_hills[0].y;
    eye.x = static_cast<int32_t>(hill_x * post);
    eye.y = static_cast<int32_t>((hill_y - 3) * post);
    eye.z = 500 * foot;
    get_transformation_matrix(0, 0, 0, eye.matrix);
    // The flight's display, with its depth buffer.
    DDSetZBufferStatus(1);
    ASSERT_TRUE(platform::target_has_depth());
    initialise_smoke();
    draw(degrees(30), degrees(-45));
    const std::vector<uint16_t> bare = frame;
    struct {
        double posts_beyond_the_hill;
        int32_t feet;
        bool seen;
    } cases[] = {{-2.5, 1200, true}, {0.9, 2700, false}};
    for (auto c : cases) {
        initialise_smoke();
        vec3d at = {eye.x, static_cast<int32_t>((hill_y + c.posts_beyond_the_hill) * post), c.feet * foot};
        ASSERT_NE(create_single_damage_smoke(&at, 150000, smoke_burning, 10000), nullptr);
        draw(degrees(30), degrees(-45));
        int32_t filed = 0;
        for (int32_t i = 0; i < num_buffered_objects; i++)
            filed += object_buffer[i].type == object_smoke;
        ASSERT_EQ(filed, 1) << c.posts_beyond_the_hill;
        int32_t changed = 0;
        for (size_t i = 0; i < frame.size(); i++)
            changed += frame[i] != bare[i];
        if (c.seen) {
            EXPECT_GT(changed, 500) << c.posts_beyond_the_hill;
            save("smoke_before_a_hill");
        } else {
            EXPECT_EQ(changed, 0) << c.posts_beyond_the_hill;
        }
    }
    deinitialise_smoke();
    DDSetZBufferStatus(0);
}

TEST(hills_frame, covers_the_screen_without_cracks_from_10000_feet)
{
    visual_initialisation_record record{};
    test_support::load_war_zone(&record, datagen::bench_war_zone);
    load_warzone_light_tables(0);
    set_3d_viewport(0, 0, width, height);
    visual_configuration_record config = default_visual_config;
    config.light_heading = degrees(120);
    config.light_pitch = degrees(-40);
    set_3d_visual_configuration(&config);
    set_metfx_fog(0.5f, 1.0f);
    micro_detail = 4;
    viewpoint eye{};
    eye.x = 0x8000000;
    eye.y = 0x6000000;
    eye.z = 10000 * foot;
    get_transformation_matrix(degrees(20), degrees(-30), 0, eye.matrix);
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(platform::begin_scene(), platform::device_ok);
        platform::clear(0, nullptr, platform::clear_target, clear_colour, 0.0f);
        platform::end_scene();
        draw_3d_visual(&eye);
    }
    std::vector<uint16_t> frame(width * height);
    int32_t holes = 0;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++) {
            frame[y * width + x] = platform::read_target_pixel(x, y);
            holes += frame[y * width + x] == clear_pixel;
        }
    EXPECT_EQ(holes, 0) << "the view looks down on the hills only";
    EXPECT_GT(num_buffered_objects, 100);
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    std::string path = std::string(SKARN_TEST_OUTPUT) + "/terrain_hills.png";
    EXPECT_TRUE(platform::write_png_565(path.c_str(), frame.data(), width * 2, width, height));
}
