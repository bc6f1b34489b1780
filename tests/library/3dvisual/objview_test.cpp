// tests/library/3dvisual/objview_test.cpp
// The reduced scenes drawn headless over the fixture island into the back buffer posed as the
// active screen, as a display page would draw them.
#include "library/3dvisual/objview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "library/2dvisual/draw2d.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "tests/support/engine_frame.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/features.h"
#include "tools/datagen/shapes.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t sector = 1 << 22, step = 1 << 18;
constexpr int32_t width = 640, height = 480;
constexpr uint32_t magenta = 0xFFFF00FFu;

struct screen_rect {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    bool holds(int32_t x, int32_t y) const { return x + 1 >= x0 - 2 && x <= x1 + 2 && y + 1 >= y0 - 2 && y <= y1 + 2; }
};

// Over the island's south-west, 1,500 feet up, looking north and down at the runway and the
// buildings; the mobile box hovers ahead among them.
struct reduced_view : testing::Test {
    visual_initialisation_record record{};
    viewpoint eye{};
    viewpoint box_world{};
    object_3d_instance box{};

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
        eye = {30 * sector + 12 * step, 31 * sector - 3 * step, 1500 * foot, {}};
        get_transformation_matrix(0, static_cast<binary_angle>(-14 * 11930465), 0, eye.matrix);
        box_world = {eye.x, eye.y + 800 * foot, 1400 * foot, {}};
        mat_identity_3x3(box_world.matrix);
        construct_3d_object(datagen::box_shape, &box, &box_world, nullptr);
        place_mobile_object(&box);
        set_3d_visual_configuration(&default_visual_config);
    }
    void TearDown() override
    {
        remove_mobile_object(&box);
        destruct_3d_object(&box);
    }

    // A whole frame first, for the light and fog the reduced views take over as they find them;
    // the target filled with magenta, then the drawing with the back buffer as the active
    // screen, its calls alone in the log; the target's pixels.
    template <typename Draw>
    std::vector<uint16_t> draw_on_back_buffer(Draw draw)
    {
        draw_3d_visual(&eye);
        EXPECT_EQ(platform::begin_scene(), platform::device_ok);
        platform::clear(0, nullptr, platform::clear_target, magenta, 0.0f);
        platform::end_scene();
        platform::clear_device_log();
        EXPECT_TRUE(FakeOldScreen());
        draw();
        EXPECT_TRUE(EndFakeOldScreen());
        std::vector<uint16_t> frame(static_cast<size_t>(width) * height);
        for (int32_t y = 0; y < height; y++)
            for (int32_t x = 0; x < width; x++)
                frame[static_cast<size_t>(y) * width + x] = platform::read_target_pixel(x, y);
        return frame;
    }

    // The draws made while one of the textures was set.
    static int32_t draws_with(const std::set<platform::texture_id>& textures)
    {
        int32_t n = 0;
        bool set = false;
        for (int32_t i = 0; i < platform::device_log_count(); i++) {
            const platform::device_log_entry& e = platform::device_log()[i];
            if (e.call == platform::device_call::set_texture)
                set = textures.count(e.texture) > 0;
            n += e.call == platform::device_call::draw_primitive && set;
        }
        return n;
    }
    static std::set<platform::texture_id> terrain_textures()
    {
        std::set<platform::texture_id> out;
        for (int32_t i = 0; i < terrain_texture_count; i++)
            out.insert(DDGetTexTextures()->slots[terrain_detailed_textures[i].slot].texture_in_use);
        return out;
    }
    static int32_t draws()
    {
        int32_t n = 0;
        for (int32_t i = 0; i < platform::device_log_count(); i++)
            n += platform::device_log()[i].call == platform::device_call::draw_primitive;
        return n;
    }
    static int32_t buffered(int32_t type)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < num_buffered_objects; i++)
            n += object_buffer[i].type == type;
        return n;
    }

    // The screen rectangle of the box shape's bounds standing unturned at the point.
    screen_rect project_box(int32_t x, int32_t y, int32_t z) const
    {
        const object_3d_header* h = get_3d_object_header(datagen::box_shape);
        screen_rect r;
        for (int i = 0; i < 8; i++) {
            double w[3];
            const int32_t place[3] = {x - eye.x, y - eye.y, z - eye.z};
            for (int a = 0; a < 3; a++)
                w[a] = place[a] + double(header_word(h, (i >> a & 1 ? header_max_x : header_min_x) + 2 * a));
            double sx = 0, sy = 0;
            EXPECT_TRUE(test_support::project_direction(eye.matrix, w, view_fov_scaler, width, height, &sx, &sy));
            r.x0 = std::min(r.x0, sx);
            r.y0 = std::min(r.y0, sy);
            r.x1 = std::max(r.x1, sx);
            r.y1 = std::max(r.y1, sy);
        }
        return r;
    }

    // Every pixel outside the rectangle is black and some inside are not.
    static void expect_only_inside(const std::vector<uint16_t>& frame, const screen_rect& r)
    {
        int32_t inside = 0, outside = 0;
        for (int32_t y = 0; y < height; y++)
            for (int32_t x = 0; x < width; x++) {
                if (!frame[y * width + x])
                    continue;
                if (r.holds(x, y))
                    inside++;
                else
                    outside++;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(inside, 20);
    }
};

} // namespace

TEST_F(reduced_view, infra_red_scene_clears_to_black_and_draws_no_terrain_but_features_and_objects)
{
    visual_configuration_record config = default_visual_config;
    config.flags |= visual_shadows | visual_ground_in_clouds;
    std::vector<uint16_t> frame = draw_on_back_buffer([&] { draw_mfd_infra_red_3d_visual(&eye, &config); });
    test_support::save_frame_png(frame, width, height, "infra_red_scene");

    // The configuration it drew with: 8 sectors, no shadows, the ground layer in the clouds too.
    EXPECT_EQ(visual_configuration.visual_range, 8);
    EXPECT_EQ(visual_configuration.flags & (visual_shadows | visual_ground_in_clouds), 0);
    EXPECT_EQ(single_object_visual_config.object_textures, 2);
    EXPECT_EQ(single_object_visual_config.terrain_detail, 1);
    EXPECT_TRUE(single_object_visual_config.flags & visual_reduced);

    // No sky or terrain: the top rows stay as cleared.
    for (int32_t x = 0; x < width; x++)
        ASSERT_EQ(frame[x], 0) << x;
    EXPECT_EQ(draws_with(terrain_textures()), 0);
    EXPECT_EQ(buffered(object_terrain), 0);
    EXPECT_GT(draws_with({get_object_texture_gtex(datagen::runway_texture)->texture_in_use}), 0);
    EXPECT_GT(buffered(object_ground), 0);
    EXPECT_EQ(buffered(object_mobile), 1);
    screen_rect b = project_box(box_world.x, box_world.y, box_world.z);
    EXPECT_NE(frame[int((b.y0 + b.y1) / 2) * width + int((b.x0 + b.x1) / 2)], 0);

    // The whole frame from the same eye does draw terrain: the check above can see it.
    set_3d_visual_configuration(&default_visual_config);
    test_support::draw_engine_frame(&eye, magenta, width, height);
    EXPECT_GT(draws_with(terrain_textures()), 0);
}

TEST_F(reduced_view, single_mobile_object_clears_to_black_and_draws_only_the_object)
{
    visual_configuration_record config = default_visual_config;
    std::vector<uint16_t> frame = draw_on_back_buffer([&] {
        D3DBeginScene();
        D3DZWriteEnable();
        draw_single_mobile_object_infra_red_3d_visual(&eye, &box, &config);
        D3DEndScene();
    });
    test_support::save_frame_png(frame, width, height, "single_mobile_object");
    expect_only_inside(frame, project_box(box_world.x, box_world.y, box_world.z));
    EXPECT_GT(box.range, 800 * foot);
    // Its draws are those of the object alone.
    int32_t view_draws = draws();
    platform::clear_device_log();
    D3DBeginScene();
    draw_3d_object(&box);
    D3DEndScene();
    EXPECT_EQ(view_draws, draws());
    EXPECT_GT(view_draws, 0);
}

TEST_F(reduced_view, single_ground_object_clears_to_black_and_draws_only_that_object)
{
    remove_mobile_object(&box);
    // The first of the group's box buildings, seen from 300 feet south of it, 40 feet up.
    ground_object_list list = get_static_sector_list(30, 31);
    ASSERT_GT(list.count, 0);
    const ground_object_entry* entry = &list.entries[0];
    ASSERT_EQ(ground_object_shape(entry), datagen::box_shape);
    vec3d p = ground_object_position(entry, 30, 31);
    eye = {p.x, p.y - 300 * foot, 40 * foot, {}};
    get_transformation_matrix(0, 0, 0, eye.matrix);
    visual_configuration_record config = default_visual_config;
    std::vector<uint16_t> frame = draw_on_back_buffer([&] {
        D3DBeginScene();
        D3DZWriteEnable();
        draw_single_ground_object_infra_red_3d_visual(&eye, entry, 30, 31, &config);
        D3DEndScene();
    });
    test_support::save_frame_png(frame, width, height, "single_ground_object");
    expect_only_inside(frame, project_box(p.x, p.y, 0));
}
