// tests/library/direct3d/bitmap_test.cpp
#include "library/direct3d/bitmap.h"

#include <gtest/gtest.h>

#include "library/os/file.h"
#include "platform/display.h"
#include "tests/support/display_setup.h"
#include "tools/datagen/samples.h"

using namespace skarn;

TEST(DDCreateSurfaceFromBitmap, makes_a_surface_of_the_picture_in_the_front_buffer_format)
{
    register_read_only_path(SKARN_TEST_DATA);
    test_support::set_up_display();
    dd_surface* s = DDCreateSurfaceFromBitmap("samples\\bmp32.bmp");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->width, datagen::sample_width);
    EXPECT_EQ(s->height, datagen::sample_height);
    EXPECT_EQ(s->format.green_mask, 0x07E0u);
    void* memory;
    int32_t pitch;
    ASSERT_EQ(DDLockSurface(s, &memory, &pitch), platform::display_ok);
    EXPECT_EQ(DDLockSurface(s, &memory, &pitch), platform::display_error_surface_busy);
    uint32_t c = datagen::sample_colour(7, 3);
    const uint16_t* line = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(memory) + 3 * pitch);
    EXPECT_EQ(line[7], ((c >> 19) << 11) | (((c >> 10) & 63) << 5) | ((c & 0xFF) >> 3));
    EXPECT_EQ(DDUnlockSurface(s), platform::display_ok);
    EXPECT_EQ(DDUnlockSurface(s), platform::display_error_not_locked);
    DDReleaseSurface(s);

    EXPECT_EQ(DDCreateSurfaceFromBitmap("samples\\none.bmp"), nullptr);
    EXPECT_EQ(DDCreateSurfaceFromBitmap(nullptr), nullptr);
}

TEST(DDCreateSurfaceFromBitmap, without_a_back_buffer_is_fatal)
{
    register_read_only_path(SKARN_TEST_DATA);
    EXPECT_EXIT(DDCreateSurfaceFromBitmap("samples\\bmp32.bmp"), testing::ExitedWithCode(255), "sdfsdf");
}
