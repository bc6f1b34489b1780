// tests/library/3dvisual/ground_frame_test.cpp
// A whole frame over the fixture island's buildings with a mobile box hovering among them,
// drawn headless and checked against the objects' boxes projected here in doubles.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "tests/support/engine_frame.h"
#include "tests/support/shape_box.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/ground_objects.h"
#include "tools/datagen/shapes.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t sector = 1 << 22;
constexpr int32_t width = 640, height = 480;
constexpr uint32_t clear_colour = 0xFFFF00FFu;

struct ground_frame : testing::Test {
    visual_initialisation_record record{};
    viewpoint eye{};
    std::vector<uint16_t> frame;

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
        // 500 feet south of the group at the border x = 31 sectors, 40 feet up, looking north.
        eye.x = 31 * sector;
        eye.y = 31 * sector + 8192 * 256 - 500 * foot;
        eye.z = 40 * foot;
        get_transformation_matrix(0, static_cast<binary_angle>(-4 * 11930465), 0, eye.matrix);
    }

    std::vector<uint16_t> draw()
    {
        set_3d_visual_configuration(&default_visual_config);
        return test_support::draw_engine_frame(&eye, clear_colour, width, height);
    }

    test_support::screen_box project_box(int32_t shape, const viewpoint& place) const
    {
        return test_support::project_shape_box(eye, shape, place, width, height);
    }

    void save(const std::vector<uint16_t>& pixels, const std::string& name)
    {
        test_support::save_frame_png(pixels, width, height, name);
    }
};

} // namespace

TEST_F(ground_frame, draws_the_buildings_and_the_mobile_box_inside_their_boxes_and_files_its_shadow)
{
    // The box hovers 30 feet up, 300 feet ahead: inside 2,048 feet of depth, so its shadow counts.
    viewpoint box_world = {31 * sector + 40 * foot, eye.y + 300 * foot, 30 * foot, {}};
    mat_identity_3x3(box_world.matrix);
    object_3d_instance box{};
    construct_3d_object(datagen::box_shape, &box, &box_world, nullptr);
    place_mobile_object(&box);

    std::vector<uint16_t> with = draw();
    int32_t shadows = 0;
    for (int32_t i = 0; i < num_buffered_objects; i++)
        shadows += object_buffer[i].type == object_mobile_shadow;
    EXPECT_EQ(shadows, 1);
    EXPECT_TRUE(draw_shadows);
    save(with, "ground_objects_frame");
    // The shadow falls outside the boxes (its own frame test checks it): compared without it.
    box.flags |= instance_no_shadow;
    with = draw();

    // The same frame without any object: what differs is what the objects drew.
    remove_mobile_object(&box);
    std::vector<uint16_t> kept_shapes;
    std::vector<std::pair<test_support::screen_box, int32_t>> boxes;
    for (int32_t sx = 30; sx <= 31; sx++)
        for (int32_t sy = 31; sy <= 32; sy++) {
            ground_object_list list = get_static_sector_list(sx, sy);
            for (int32_t i = 0; i < list.count; i++) {
                ground_object_entry* e = &list.entries[i];
                int32_t shape = get_ground_object_draw_shape(ground_object_shape(e));
                vec3d p = ground_object_position(e, sx, sy);
                viewpoint place = {p.x, p.y, 0, {}};
                binary_angle heading =
                    static_cast<uint32_t>(ground_object_field_value(e, ground_object_heading_field)) << 16;
                get_skew_only_transformation_matrix(heading, place.matrix);
                boxes.push_back({project_box(shape, place), ground_object_shape(e)});
                kept_shapes.push_back(ground_object_shape(e));
                set_ground_object_field(e, ground_object_shape_field, 0);
            }
        }
    boxes.push_back({project_box(datagen::box_shape, box_world), -1});
    std::vector<uint16_t> without = draw();

    test_support::frame_difference d =
        test_support::compare_with_boxes(with, without, width, height, boxes, [](const auto& b) { return b.first; });
    EXPECT_GT(d.drawn, 500);
    EXPECT_EQ(d.outside, 0);
    int32_t checked = 0;
    for (auto& [b, shape] : boxes) {
        if (!b.in_view || b.x1 - b.x0 < 3)
            continue;
        checked++;
        int32_t cx = static_cast<int32_t>(b.cx), cy = static_cast<int32_t>(b.cy);
        EXPECT_NE(with[cy * width + cx], without[cy * width + cx]) << "shape " << shape;
    }
    // The group's six and the mobile box.
    EXPECT_GE(checked, 7);
    destruct_3d_object(&box);
}
