// tests/library/3dvisual/3dobjs1_render_test.cpp
#include "library/3dvisual/3dobjs1_render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/objclip.h"
#include "tests/library/3dvisual/object_fixture.h"
#include "tests/support/device_log.h"

using namespace skarn;
using namespace object_test;

namespace {

std::vector<int32_t> levels_seen;

void note_level(object_3d_instance*, int32_t level)
{
    levels_seen.push_back(level);
}

int32_t draw_calls()
{
    return static_cast<int32_t>(test_support::calls_of(platform::device_call::draw_primitive).size());
}

struct object_renderer : object_scene {
    void SetUp() override
    {
        object_scene::SetUp();
        levels_seen.clear();
        shoe_horn_user_object_routine_into_3d_visual(note_level);
        reset_visual_stats();
        platform::clear_device_log();
    }
};

std::vector<int32_t> stats()
{
    std::vector<int32_t> s(6);
    get_visual_stats(&s[0], &s[1], &s[2], &s[3], &s[4], &s[5]);
    return s;
}

} // namespace

TEST_F(object_renderer, draws_the_box_ahead_and_counts_it)
{
    placed_object box(datagen::one_colour_box_shape, 200);
    draw(&box.instance);
    EXPECT_EQ(stats(), (std::vector<int32_t>{1, 1, 1, 0, 0, 8}));
    EXPECT_EQ(draw_calls(), 5);    // texture 2 has a material buffer: its face waits there
    EXPECT_EQ(levels_seen, std::vector<int32_t>{0});
}

TEST_F(object_renderer, leaves_an_instance_without_the_drawable_bit_alone)
{
    placed_object box(datagen::one_colour_box_shape, 200);
    box.instance.flags &= ~instance_drawable;
    draw(&box.instance);
    EXPECT_EQ(stats(), (std::vector<int32_t>(6, 0)));
    EXPECT_EQ(draw_calls(), 0);
    EXPECT_TRUE(levels_seen.empty());
}
