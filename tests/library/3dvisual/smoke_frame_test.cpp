// tests/library/3dvisual/smoke_frame_test.cpp
// A whole frame over the fixture island: a burning building's smoke column, a fireball and one
// puff alone against the sky, whose corners and core pixel are computed here as the engine and
// the device compute them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/explode.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/smoke.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "platform/device3d.h"
#include "tests/support/engine_frame.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/ground_objects.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t sector = 1 << 22;
constexpr int32_t width = 640, height = 480;
constexpr uint32_t clear_colour = 0xFFFF00FFu;
constexpr double roll_degrees = 5.0;

struct point {
    double x, y;
};

struct smoke_frame : testing::Test {
    visual_initialisation_record record{};
    viewpoint eye{};
    vec3d target{};                 // the burning building
    smoke_record* lone = nullptr;   // the puff against the sky

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
        // 500 feet south of the buildings at the border x = 31 sectors, 40 feet up, looking
        // north, rolled a little.
        eye.x = 31 * sector;
        eye.y = 31 * sector + 8192 * 256 - 500 * foot;
        eye.z = 40 * foot;
        get_transformation_matrix(0, 0, static_cast<binary_angle>(roll_degrees * angle_per_degree), eye.matrix);
        initialise_3d_viewpoint(&eye);
        skarn::srand(11);

        // The first box building of the group burns for ten seconds; a fireball went up a second
        // and a half ago to the right of it.
        const datagen::ground_object& box = datagen::island_ground_objects[0];
        target = {box.sx * sector + box.x * 256, box.sy * sector + box.y * 256, 0};
        create_smoke_emitter(&target, nullptr, 1024, emitter_burning, 20000);
        for (int i = 0; i < 200; i++) {
            if (i == 170) {
                vec3d ball = {eye.x + 120 * foot, eye.y + 900 * foot, 60 * foot};
                create_fireball_explosion(&ball, 0, 0.3f);
            }
            update_3d_visual(static_cast<int32_t>(0.05 * 2147483647.0));
        }
        vec3d alone = {eye.x + 200 * foot, eye.y + 600 * foot, eye.z + 110 * foot};
        lone = create_single_damage_smoke(&alone, 3072, smoke_burning, 10000);
        lone->age = 2000;
    }

    std::vector<uint16_t> draw()
    {
        return test_support::draw_engine_frame(&eye, clear_colour, width, height);
    }

    // Eye space of a world point, in doubles.
    void eye_space(double wx, double wy, double wz, double e[3]) const
    {
        double d[3] = {wx - eye.x, wy - eye.y, wz - eye.z};
        for (int i = 0; i < 3; i++)
            e[i] = (eye.matrix[3 * i] * d[0] + eye.matrix[3 * i + 1] * d[1] + eye.matrix[3 * i + 2] * d[2]) /
                   2147483647.0;
    }
    static point project(double x, double y, double z)
    {
        double s = view_fov_scaler, a = double(width) / height;
        return {width / 2.0 + width / 2.0 * x * s / y, height / 2.0 - height / 2.0 * z * s * a / y};
    }
};

// The 5-6-5 pixel the device writes for a texel under modulate-alpha with the vertex colour, the
// fog factor f in the fog colour, blended over the pixel below.
uint16_t expected_pixel(uint32_t texel, uint32_t vertex, uint32_t f, uint32_t fog, uint16_t below)
{
    auto channel = [](uint32_t c, int shift) { return (c >> shift) & 0xFF; };
    auto product = [](uint32_t a, uint32_t b) { return (a * b + 255) >> 8; };
    auto weight = [](uint32_t v) { return v + (v >> 7); };
    uint32_t alpha = product(channel(texel, 24), channel(vertex, 24));
    uint32_t dr = below >> 11, dg = (below >> 5) & 63, db = below & 31;
    uint32_t dest[3] = {dr << 3 | dr >> 2, dg << 2 | dg >> 4, db << 3 | db >> 2};
    uint32_t out[3];
    for (int i = 0; i < 3; i++) {
        int shift = 16 - 8 * i;
        uint32_t c = product(channel(texel, shift), channel(vertex, shift));
        c = (c * weight(f) + channel(fog, shift) * (256 - weight(f))) >> 8;
        out[i] = (c * weight(alpha) + dest[i] * (256 - weight(alpha))) >> 8;
    }
    return static_cast<uint16_t>((out[0] >> 3) << 11 | (out[1] >> 2) << 5 | out[2] >> 3);
}

// The stash texture's texel at (x, y), widened as the device widens 4-4-4-4.
uint32_t alpha_texel(int32_t slot, int32_t x, int32_t y)
{
    platform::texture_lock lock{};
    platform::texture_id t = DDGetTexTextures()->slots[slot].texture_in_use;
    EXPECT_EQ(platform::lock_texture(t, &lock), platform::device_ok);
    EXPECT_EQ(lock.format, platform::texture_format::a4r4g4b4);
    uint16_t p = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(lock.memory) + y * lock.pitch)[x];
    platform::unlock_texture(t);
    return ((p >> 12) * 17u) << 24 | (((p >> 8) & 15) * 17u) << 16 | (((p >> 4) & 15) * 17u) << 8 | (p & 15) * 17u;
}

} // namespace

TEST_F(smoke_frame, draws_the_column_the_fireball_and_a_lone_puff_exactly_and_leaves_the_depths)
{
    std::vector<uint16_t> frame = draw();
    test_support::save_frame_png(frame, width, height, "smoke_frame");
    int32_t puffs = 0, fireballs = 0;
    for (int32_t i = 0; i < num_buffered_objects; i++) {
        const object_buffer_entry& e = object_buffer[i];
        if (e.type != object_smoke)
            continue;
        puffs++;
        fireballs += e.data.smoke.puff->type == puff_fireball;
    }
    EXPECT_GT(puffs - fireballs, 50);
    EXPECT_GT(fireballs, 30);
    std::vector<float> depths(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++)
            depths[static_cast<size_t>(y) * width + x] = platform::read_target_depth(x, y);

    // The lone puff's corners, from its eye position, half-width and the roll of eye and puff.
    double e[3];
    eye_space(lone->x, lone->y, lone->z, e);
    double w = lone->size * (1.0 + 20.0 * lone->age / lone->lifetime);
    double b = (roll_degrees + lone->angle / double(angle_per_degree)) * M_PI / 180.0;
    double s = w * std::sin(b), c = w * std::cos(b);
    const double corner_x[4] = {e[0] - c + s, e[0] - c - s, e[0] + c - s, e[0] + c + s};
    const double corner_z[4] = {e[2] - s - c, e[2] - s + c, e[2] + s + c, e[2] + s - c};
    object_buffer_entry entry{};
    entry.type = object_smoke;
    entry.data.smoke.puff = lone;
    ASSERT_EQ(D3DBeginScene(), 0);
    draw_smoke(&entry);
    D3DEndScene();
    for (int i = 0; i < 4; i++) {
        point p = project(corner_x[i], e[1], corner_z[i]);
        EXPECT_NEAR(vertex_buffer[i].sx, p.x, 1.0) << "corner " << i;
        EXPECT_NEAR(vertex_buffer[i].sy, p.y, 1.0) << "corner " << i;
        EXPECT_EQ(vertex_buffer[i].next, i < 3 ? &vertex_buffer[i + 1] : nullptr);
    }

    // The pixel at the puff's centre lies in the smoke picture's flat core; without the puff the
    // frame shows what it was drawn over.
    point centre = project(e[0], e[1], e[2]);
    int32_t px = static_cast<int32_t>(centre.x), py = static_cast<int32_t>(centre.y);
    uint16_t with = frame[static_cast<size_t>(py) * width + px];
    uint32_t fog = 0, fog_on = 0, blend = 0;
    platform::get_render_state(platform::render_state_fog_colour, &fog);
    platform::get_render_state(platform::render_state_fog_enable, &fog_on);
    platform::get_render_state(platform::render_state_texture_map_blend, &blend);
    EXPECT_EQ(blend, platform::texture_blend_modulate_alpha);
    lone->type = puff_free;
    std::vector<uint16_t> without = draw();
    uint16_t below = without[static_cast<size_t>(py) * width + px];
    auto byte = [](float raw) { return static_cast<uint32_t>(std::clamp(raw * 255.0f, 0.0f, 255.0f)); };
    uint32_t vertex = (255u - static_cast<uint32_t>(((int64_t{2000} << 31) / 10000) >> 23)) << 24 |
                      byte(trunk_obj_dir->raw_r) << 16 | byte(trunk_obj_dir->raw_g) << 8 | byte(trunk_obj_dir->raw_b);
    uint32_t f = fog_on ? float_eye_fog_factor(static_cast<float>(static_cast<float>(e[1]) * 0.003)) : 255u;
    uint32_t texel = alpha_texel(smoke_index, 16, 16);
    EXPECT_EQ(texel, alpha_texel(smoke_index, 15, 15));
    EXPECT_EQ(with, expected_pixel(texel, vertex, f, fog, below))
        << std::hex << "texel " << texel << " vertex " << vertex << " fog " << f << " below " << below;
    EXPECT_NE(with, below);

    // Without any effect the depth buffer is the same.
    deinitialise_smoke();
    deinitialise_explosions();
    std::vector<uint16_t> bare = draw();
    int32_t differing = 0;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++)
            differing += platform::read_target_depth(x, y) != depths[static_cast<size_t>(y) * width + x];
    EXPECT_EQ(differing, 0);
    EXPECT_NE(bare, frame);
}

TEST_F(smoke_frame, the_island_chimney_gets_a_permanent_emitter_atop_its_stack)
{
    initialise_smoke();
    add_chimney_smoke_emitters();
    const datagen::ground_object& chimney = datagen::island_ground_objects[3];
    ASSERT_EQ(chimney.shape, chimney_shape_index);
    int32_t chimneys = 0;
    for (const smoke_emitter_record& e : smoke_emit_buffer)
        chimneys += e.type == emitter_chimney;
    EXPECT_EQ(chimneys, 1);
    const smoke_emitter_record& e = smoke_emit_buffer[0];
    EXPECT_EQ(e.type, emitter_chimney);
    EXPECT_EQ(e.x, chimney.sx * sector + chimney.x * 256 + 26);
    EXPECT_EQ(e.y, chimney.sy * sector + chimney.y * 256 + 72);
    EXPECT_EQ(e.z, 89681);
    EXPECT_EQ(e.puff_size, 512);
    vec3d at = {e.x, e.y, 0};
    remove_chimney(&at);
    EXPECT_EQ(e.type, emitter_free);
}
