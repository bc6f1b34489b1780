// tests/library/3dvisual/mobile_test.cpp
#include "library/3dvisual/mobile.h"

#include <gtest/gtest.h>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjbuf.h"

using namespace skarn;

TEST(draw_mobile_object, draws_the_instance_at_the_range_it_was_filed_with)
{
    // Not drawable, so the renderer leaves it alone: only the range is handed on.
    viewpoint world{};
    object_3d_instance instance{};
    instance.world = &world;
    instance.range = 5;
    object_buffer_entry entry{};
    entry.type = object_mobile;
    entry.range = -123456;
    entry.data.mobile.instance = &instance;
    draw_mobile_object(&entry);
    EXPECT_EQ(instance.range, -123456);
    entry.data.mobile.instance = nullptr;
    draw_mobile_object(&entry);
}
