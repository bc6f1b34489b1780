// tests/library/3dvisual/debris_frame_test.cpp
// Whole frames over the fixture island's flat land: one crater of each shape, a splash and a
// wreck, then debris in flight, drawn headless and checked against the shapes' boxes projected
// here in doubles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/craters.h"
#include "library/3dvisual/fragment.h"
#include "library/3dvisual/wrecks.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/random.h"
#include "tests/library/3dvisual/debris_fixture.h"
#include "tests/support/engine_frame.h"
#include "tests/support/shape_box.h"
#include "tools/datagen/shapes.h"

using namespace skarn;
using test_support::flat_x, test_support::flat_y, test_support::foot;

namespace {

constexpr int32_t width = 640, height = 480;
constexpr uint32_t clear_colour = 0xFFFF00FFu;

// A shape's box on the screen, and what it is.
struct named_box {
    test_support::screen_box box;
    std::string what;
};

struct debris_frame : test_support::island_debris {
    void SetUp() override
    {
        island_debris::SetUp();
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
        // 160 feet south of the middle of the flat sector, 30 feet up, looking north and down.
        eye = {flat_x, flat_y - 160 * foot, 30 * foot, {}};
        get_transformation_matrix(0, static_cast<binary_angle>(-10 * 11930465), 0, eye.matrix);
    }

    std::vector<uint16_t> draw()
    {
        set_3d_visual_configuration(&default_visual_config);
        return test_support::draw_engine_frame(&eye, clear_colour, width, height);
    }

    named_box project_box(int32_t shape, const viewpoint& place, const std::string& what) const
    {
        return {test_support::project_shape_box(eye, shape, place, width, height), what};
    }

    static viewpoint placed(int32_t x, int32_t y, int32_t z, int32_t heading)
    {
        viewpoint v = {x, y, z, {}};
        get_skew_only_transformation_matrix(static_cast<binary_angle>(heading), v.matrix);
        return v;
    }

    // What the objects drew: the pixels that differ from the frame without them. Every one lies in
    // a box, and every box lies wholly in view with its centre drawn.
    static void check_inside_boxes(const std::vector<uint16_t>& with, const std::vector<uint16_t>& without,
                                   const std::vector<named_box>& boxes, int32_t least_drawn)
    {
        test_support::frame_difference d = test_support::compare_with_boxes(
            with, without, width, height, boxes, [](const named_box& b) { return b.box; });
        EXPECT_GE(d.drawn, least_drawn);
        EXPECT_EQ(d.outside, 0);
        for (const named_box& b : boxes) {
            ASSERT_TRUE(b.box.in_view) << b.what;
            auto cx = static_cast<int32_t>(b.box.cx), cy = static_cast<int32_t>(b.box.cy);
            EXPECT_NE(with[cy * width + cx], without[cy * width + cx]) << b.what;
        }
    }
};

} // namespace

TEST_F(debris_frame, draws_each_crater_the_splash_and_the_wreck_inside_its_box)
{
    struct {
        int32_t shape;
        int32_t dx, dy;         // feet from the middle of the flat sector
        const char* what;
    } craters[] = {
        {small_crater_shape, -30, -60, "small crater"},
        {medium_crater_shape, -12, -60, "medium crater"},
        {heave_crater_shape, 8, -60, "heave crater"},
        {cannon_crater_shape, 30, -60, "shell mark"},
        {splash_crater_shape, -25, 0, "splash"},
    };
    random_number_seed = 99;
    std::vector<named_box> boxes;
    for (auto c : craters) {
        vec3d p = {flat_x + c.dx * foot, flat_y + c.dy * foot, 0};
        int32_t heading = (c.shape == splash_crater_shape ? 0 : 25 * 11930465) + c.dx * 1000000;
        if (c.shape == splash_crater_shape || c.shape == cannon_crater_shape)
            create_short_life_crater(&p, c.shape, heading);
        else
            create_long_life_crater(&p, c.shape, heading);
        boxes.push_back(project_box(c.shape, placed(p.x, p.y, 0, heading), c.what));
    }
    vec3d wreck_at = {flat_x + 30 * foot, flat_y, 0};
    create_wreckage(&wreck_at, datagen::chimney_destroyed_shape, 40 * 11930465);
    boxes.push_back(project_box(datagen::chimney_destroyed_shape, placed(wreck_at.x, wreck_at.y, 0, 40 * 11930465),
                                "wreck"));

    std::vector<uint16_t> with = draw();
    test_support::save_frame_png(with, width, height, "debris_craters_and_wreck");
    EXPECT_EQ(filed(object_crater), 5);
    EXPECT_EQ(filed(object_wreck), 1);

    initialise_craters();
    initialise_wrecks();
    std::vector<uint16_t> without = draw();
    check_inside_boxes(with, without, boxes, 2000);
}

TEST_F(debris_frame, draws_fragments_in_flight_inside_their_boxes)
{
    // A small box breaks up 25 feet up, 120 feet ahead, and its pieces fly for half a second.
    viewpoint world = {flat_x, flat_y - 40 * foot, 25 * foot, {}};
    mat_identity_3x3(world.matrix);
    object_3d_instance source{};
    construct_3d_object(datagen::wingman_part_shape, &source, &world, nullptr);
    random_number_seed = 2024;
    for (int i = 0; i < 6; i++)
        create_fragment(&source, 0, 0, 0);
    destruct_3d_object(&source);
    for (int i = 0; i < 25; i++)
        update_3d_visual(0x7FFFFFFF / 50);

    std::vector<named_box> boxes;
    for (const fragment_record& f : fragment_buffer)
        if (f.type == fragment_active)
            boxes.push_back(project_box(f.instance.shape, f.world, "piece " + std::to_string(boxes.size())));
    ASSERT_EQ(boxes.size(), 6u);
    std::vector<uint16_t> with = draw();
    test_support::save_frame_png(with, width, height, "debris_fragments");
    EXPECT_EQ(filed(object_mobile), 6);

    initialise_fragments();
    std::vector<uint16_t> without = draw();
    check_inside_boxes(with, without, boxes, 200);
}
