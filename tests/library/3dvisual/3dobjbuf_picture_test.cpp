// tests/library/3dvisual/3dobjbuf_picture_test.cpp
// Objects drawn headless through the object buffer: two boxes cutting into each other, filed as
// mobile objects and flushed far to near, and a box just beyond the fog's far end; lit from the
// generated colour tables at day and at dusk.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/fog.h"
#include "library/direct3d/material.h"
#include "library/ltrunks/metfx.h"
#include "platform/png.h"
#include "tests/library/3dvisual/object_fixture.h"

using namespace skarn;
using namespace object_test;

namespace {

constexpr uint16_t background = 0x0000;
constexpr int32_t day = 0;                  // darkness of full day
constexpr int32_t dusk = 0x40000000;        // t = 11.5: the dusk rows of the tables

std::string output_path(const std::string& name)
{
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    return std::string(SKARN_TEST_OUTPUT) + "/" + name;
}

struct buffered_frame : object_scene {
    void SetUp() override
    {
        width = 480;
        height = 360;
        object_scene::SetUp();
        // The generated tables of the fixture war zone; the shapes stay the variant ones.
        create_lighting_trunks();
        std::strcpy(record.war_zone_directory, "island.WZ\\");
        load_warzone_light_tables(0);
        std::strcpy(record.war_zone_directory, "variants\\");
        visual_configuration.flags &= static_cast<uint16_t>(~visual_specular);
        visual_configuration.light_heading = degrees(30);
        visual_configuration.light_pitch = degrees(-45);
        get_light_source_unit_vector();
        platform::set_render_state(platform::render_state_specular_enable, 0);
        // Fog total well inside the far depth limit: range 14, fog from half way.
        visual_configuration.visual_range = 14;
        set_metfx_fog(0.5f, 0.004f);
    }

    // The frame driver's steps for a frame whose only scan files the objects as mobile objects.
    void draw_frame(int32_t darkness, std::initializer_list<placed_object*> objects)
    {
        platform::clear(0, nullptr, platform::clear_target | platform::clear_z_buffer, background, 0.0f);
        primary_light_level = darkness;
        update_lighting();
        update_fog();
        initialise_object_buffer();
        D3DZWriteDisable();
        D3DBeginScene();
        use_land_fog();
        for (placed_object* o : objects) {
            object_buffer_entry* e = get_object_buffer_space();
            ASSERT_NE(e, nullptr);
            e->type = object_mobile;
            e->range = o->instance.range;
            e->data.mobile.instance = &o->instance;
            distance_sort_object(e);
        }
        D3DZWriteEnable();
        flush_object_buffer();
        FlushMaterials();
        D3DZWriteDisable();
        D3DEndScene();
    }

    // A box whose nearest face lies just beyond the eye depth where fog is total; the vertex
    // producers scale the floating-point depth by 333 x 0.003, a little under 1.
    double feet_beyond_fog() const
    {
        double front = fog_max / 0.999 + 600.0;
        return (front + datagen::box_half_side * 16.0) / foot;
    }

    void save(const char* name)
    {
        EXPECT_TRUE(platform::write_png_565(output_path(name).c_str(), colour.data(), width * 2, width, height));
    }
};

} // namespace

TEST_F(buffered_frame, shows_each_surface_where_it_is_the_nearer_though_the_farther_box_is_drawn_first)
{
    // Box a turned 35 degrees at 200 feet; box b farther, to the right, cutting into it.
    placed_object a(datagen::one_colour_box_shape, 200, 0, 0, 35);
    placed_object b(datagen::box_shape, 205, 9, 3, 0);
    ASSERT_GT(b.instance.range, a.instance.range);

    draw_frame(day, {&a});
    std::vector<uint16_t> colour_a = colour;
    std::vector<float> depth_a = depth;
    draw_frame(day, {&b});
    std::vector<uint16_t> colour_b = colour;
    std::vector<float> depth_b = depth;
    draw_frame(day, {&a, &b});

    // Where both boxes cover a pixel, the one nearer there (the greater depth-buffer value)
    // shows, whichever the flush drew last.
    int32_t a_nearer = 0, b_nearer = 0, wrong = 0;
    for (size_t i = 0; i < colour.size(); i++) {
        if (depth_a[i] <= 0.0f || depth_b[i] <= 0.0f || depth_a[i] == depth_b[i])
            continue;
        bool b_wins = depth_b[i] > depth_a[i];
        b_nearer += b_wins;
        a_nearer += !b_wins;
        wrong += colour[i] != (b_wins ? colour_b[i] : colour_a[i]);
    }
    EXPECT_GT(a_nearer, 200);
    EXPECT_GT(b_nearer, 200) << "the farther box, drawn first, shows where it pokes out in front";
    EXPECT_EQ(wrong, 0);
    save("object_buffer_cutting_boxes.png");
}

TEST_F(buffered_frame, draws_a_box_beyond_the_fog_in_the_land_fog_colour_whole)
{
    for (int32_t darkness : {day, dusk}) {
        draw_frame(darkness, {});
        ASSERT_GT(fog_max, 0);
        ASSERT_LT(fog_max, default_visual_config.far_depth_limit);
        placed_object fogged(datagen::box_shape, feet_beyond_fog(), 0.25 * feet_beyond_fog(), 0, 0);
        draw_frame(darkness, {&fogged});
        uint16_t fog = static_cast<uint16_t>((trunk_land_fog_col->int_r >> 3) << 11 |
                                             (trunk_land_fog_col->int_g >> 2) << 5 | trunk_land_fog_col->int_b >> 3);
        ASSERT_NE(fog, background);
        int32_t drawn = 0, other = 0;
        for (uint16_t p : colour) {
            drawn += p != background;
            other += p != background && p != fog;
        }
        EXPECT_GT(drawn, 40) << darkness;
        EXPECT_EQ(other, 0) << darkness;
    }
}

TEST_F(buffered_frame, saves_the_scene_at_day_and_at_dusk)
{
    look_from(0, -5, 0);
    placed_object a(datagen::one_colour_box_shape, 200, 0, 0, 35);
    placed_object b(datagen::box_shape, 205, 9, 3, 0);
    draw_frame(day, {});
    placed_object fogged(datagen::box_shape, feet_beyond_fog(), 0.25 * feet_beyond_fog(), 0, 0);
    placed_object misty(datagen::box_shape, feet_beyond_fog() * 0.75, -0.2 * feet_beyond_fog(), 0, 20);
    for (int32_t darkness : {day, dusk}) {
        draw_frame(darkness, {&fogged, &misty, &b, &a});
        int32_t drawn = 0;
        for (uint16_t p : colour)
            drawn += p != background;
        EXPECT_GT(drawn, 3000);
        save(darkness == day ? "object_buffer_day.png" : "object_buffer_dusk.png");
    }
}
