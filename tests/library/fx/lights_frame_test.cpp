// tests/library/fx/lights_frame_test.cpp
// A whole frame at dusk over the fixture sea: a lit mast and a water impact, drawn headless; the
// halos, light points and ripples checked against the projection worked out here in doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/texload.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "library/fx/lensflare.h"
#include "library/fx/lights.h"
#include "library/fx/water.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"
#include "tests/support/engine_frame.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/shapes.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t sector = 1 << 22;
constexpr int32_t width = 640, height = 480;
constexpr uint32_t dusk_sky = 0xFF202838u;
constexpr int32_t sea_x = 16 * sector, sea_y = 16 * sector;     // open sea, far from the island

struct vec {
    double x, y, z;
};
struct screen_point {
    double x, y;
};

struct dusk_frame : testing::Test {
    visual_initialisation_record record{};
    viewpoint eye{};
    viewpoint mast_world{};
    object_3d_instance mast{};
    int32_t view_w = width, view_h = height;

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
        // 30 feet over the sea looking north and a little down; the sun just below the horizon.
        eye = {sea_x, sea_y, 30 * foot, {}};
        get_transformation_matrix(0, static_cast<binary_angle>(-2 * 11930465), 0, eye.matrix);
        visual_configuration_record config = default_visual_config;
        config.flags |= visual_splashes;
        config.light_pitch = static_cast<binary_angle>(-3 * 11930465);
        set_3d_visual_configuration(&config);

        mast_world = {sea_x + 20 * foot, sea_y + 250 * foot, 0, {}};
        mat_identity_3x3(mast_world.matrix);
        construct_3d_object(datagen::light_shape, &mast, &mast_world, nullptr);
        place_mobile_object(&mast);
    }
    void TearDown() override { destruct_3d_object(&mast); }

    screen_point project(vec w) const
    {
        const double d[3] = {w.x - eye.x, w.y - eye.y, w.z - eye.z};
        screen_point p{};
        EXPECT_TRUE(test_support::project_direction(eye.matrix, d, view_fov_scaler, view_w, view_h, &p.x, &p.y));
        return p;
    }

    // The mast's two lamps: its top corners on the far side (object units of 16 world units).
    std::vector<screen_point> lamps() const
    {
        std::vector<screen_point> out;
        for (double x : {-20.0, 20.0})
            out.push_back(project({mast_world.x + 16 * x, mast_world.y + 16 * 20.0, mast_world.z + 16 * 600.0}));
        return out;
    }

    // The mast alone in a scene: the lens buffer's squares (before their flush) and the frame's
    // light points. The squares' centres, in the order drawn: glow, core, per lamp.
    std::vector<screen_point> draw_mast_halos()
    {
        Material* lens = get_game_texture_slot(flare_index)->material;
        EXPECT_NE(lens, nullptr);
        initialise_3d_viewpoint(&eye);
        frame_counter++;
        reset_light_buffer();
        ResetBuffer(lens);
        D3DBeginScene();
        approximate_sub_objects(&mast);
        draw_3d_object(&mast);
        std::vector<screen_point> centres;
        const platform::tl_vertex* store = material_store(lens);
        // Each square is a fan of two triangles; the first one's corners 0 and 2 span the diagonal.
        for (int32_t k = 0; k + 1 < lens->count; k += 2)
            centres.push_back({(store[3 * k].sx + store[3 * k + 2].sx) / 2.0,
                               (store[3 * k].sy + store[3 * k + 2].sy) / 2.0});
        EXPECT_EQ(lens->count, 8) << "two squares of two triangles for each lamp";
        ResetBuffer(lens);
        D3DEndScene();
        return centres;
    }

    void expect_halos_and_points_on_the_lamps(const char* view)
    {
        std::vector<screen_point> centres = draw_mast_halos(), at = lamps();
        ASSERT_EQ(centres.size(), 4u) << view;
        for (size_t i = 0; i < centres.size(); i++) {
            EXPECT_NEAR(centres[i].x, at[i / 2].x, 1.0) << view << " square " << i;
            EXPECT_NEAR(centres[i].y, at[i / 2].y, 1.0) << view << " square " << i;
        }
        ASSERT_EQ(m_num_lights, 2) << view;
        for (int32_t i = 0; i < 2; i++) {
            EXPECT_NEAR(light_point[i].sx, at[i].x, 0.5) << view << " point " << i;
            EXPECT_NEAR(light_point[i].sy, at[i].y, 0.5) << view << " point " << i;
        }
    }
};

} // namespace

TEST_F(dusk_frame, lamps_and_a_water_impact_show_where_they_stand)
{
    // A fragment's bounce into the sea 200 feet ahead, half a second old.
    vec impact = {sea_x - 30.0 * foot, sea_y + 200.0 * foot, 0};
    ASSERT_EQ(create_water_base(static_cast<int32_t>(impact.x), static_cast<int32_t>(impact.y), 0, 0, 0, 6000, 8000,
                                40000),
              1);
    for (int i = 0; i < 25; i++)
        update_3d_visual(0x7FFFFFFF / 50);
    ASSERT_EQ(num_bases, 1);
    ASSERT_EQ(num_spouts, 1);

    std::vector<uint16_t> frame = test_support::draw_engine_frame(&eye, dusk_sky, width, height);
    test_support::save_frame_png(frame, width, height, "lights_frame_dusk");
    EXPECT_GT(visual_configuration.light_level, 0x70000000);  // dusk: the light at the horizon

    // The lens buffer draws at z-bias 4, the light points at 2, each point on its lamp's pixel.
    Gtex* lens = get_game_texture_slot(flare_index);
    uint32_t texture = 0, bias = 0;
    int32_t halo_draws = 0, point_draws = 0;
    for (int32_t i = 0; i < platform::device_log_count(); i++) {
        const platform::device_log_entry& e = platform::device_log()[i];
        if (e.call == platform::device_call::set_texture)
            texture = e.texture;
        if (e.call == platform::device_call::set_render_state && e.state == platform::render_state_z_bias)
            bias = e.value;
        if (e.call != platform::device_call::draw_primitive)
            continue;
        // The stars are points too, one a draw.
        if (e.primitive == platform::primitive_point_list && e.vertex_count > 1) {
            EXPECT_EQ(bias, 2u);
            EXPECT_EQ(e.vertex_count, 2);
            EXPECT_EQ(e.flags, platform::draw_do_not_clip);
            point_draws++;
        } else if (texture == lens->texture_in_use) {
            EXPECT_EQ(bias, 4u);
            halo_draws++;
        }
    }
    EXPECT_EQ(halo_draws, 1);
    EXPECT_EQ(point_draws, 1);
    std::vector<screen_point> at = lamps();
    ASSERT_EQ(m_num_lights, 2);
    for (int32_t i = 0; i < 2; i++) {
        EXPECT_NEAR(light_point[i].sx, at[i].x, 0.5);
        EXPECT_NEAR(light_point[i].sy, at[i].y, 0.5);
        uint16_t p = frame[static_cast<size_t>(std::floor(at[i].y + 0.5)) * width +
                           static_cast<size_t>(std::floor(at[i].x + 0.5))];
        EXPECT_GE(p >> 11, 28) << "a bright lamp pixel " << std::hex << p;
        // The glow lights the sky around the lamp.
        auto red = [&](double x, double y) {
            return frame[static_cast<size_t>(y) * width + static_cast<size_t>(x)] >> 11;
        };
        EXPECT_GT(red(at[i].x, at[i].y - 6), red(at[i].x, at[i].y - 40) + 8) << "lamp " << i;
    }

    // The halos on the lamps, in this viewport and in a square one.
    expect_halos_and_points_on_the_lamps("4:3");
    view_w = view_h = height;
    set_3d_viewport(0, 0, view_w, view_h);
    expect_halos_and_points_on_the_lamps("1:1");
    set_3d_viewport(0, 0, width, height);
    view_w = width;
    view_h = height;

    // The ripples drawn at once: the inner square's corners where the projection has them.
    initialise_3d_viewpoint(&eye);
    D3DBeginScene();
    DrawBases();
    D3DEndScene();
    double h = static_cast<int32_t>(0.6 * bases[0].size);
    const double corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; i++) {
        screen_point p = project({impact.x + corners[i][0] * h, impact.y + corners[i][1] * h, 0});
        EXPECT_NEAR(glob_vertex[i].sx, p.x, 1.0) << "corner " << i;
        EXPECT_NEAR(glob_vertex[i].sy, p.y, 1.0) << "corner " << i;
    }
}
