// tests/library/direct3d/bitmap_test.cpp
#include "library/direct3d/bitmap.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/direct3d/d3dscene.h"
#include "library/graphics/loadgfx.h"
#include "library/os/file.h"
#include "platform/display.h"
#include "tests/support/display_setup.h"
#include "tools/datagen/samples.h"

using namespace skarn;

// Checks how surfaces are created, filled and copied by reading their pixels back from a 16-bit
// display with six bits of green. set_up_display has to come first, because creating a surface
// without a back buffer ends the program; the tests of that case leave it out on purpose.
// numbered_surface gives each source pixel a value that tells its position, and pixel reads one
// pixel back, so a copy can be checked for both place and extent. Fatal cases run in child
// processes, which keeps their damage out of the parent.
TEST(DDCreateSurfaceFromBitmap, makes_a_surface_of_the_picture_in_the_front_buffer_format)
{
    register_read_only_path(SKARN_TEST_DATA);
    test_support::set_up_display();
    platform::surface_id s = DDCreateSurfaceFromBitmap("samples\\bmp32.bmp");
    ASSERT_NE(s, platform::surface_id::none);
    platform::surface_desc desc{};
    ASSERT_EQ(platform::describe_surface(s, &desc), platform::display_ok);
    EXPECT_EQ(desc.width, datagen::sample_width);
    EXPECT_EQ(desc.height, datagen::sample_height);
    EXPECT_EQ(desc.green_mask, 0x07E0u);
    void* memory;
    int32_t pitch;
    ASSERT_EQ(platform::lock_surface(s, &memory, &pitch), platform::display_ok);
    // A surface takes one lock at a time: the second is refused as busy and the first stays valid.
    EXPECT_EQ(platform::lock_surface(s, &memory, &pitch), platform::display_error_surface_busy);
    uint32_t c = datagen::sample_colour(7, 3);
    // The pitch is in bytes, so the line's offset is added before the cast to 16-bit pixels.
    const uint16_t* line = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(memory) + 3 * pitch);
    // Packs 0xRRGGBB into 5-6-5 by dropping the low bits. 0xFF8040 gives 31, 32 and 8, which is
    // 0xFC08.
    EXPECT_EQ(line[7], ((c >> 19) << 11) | (((c >> 10) & 63) << 5) | ((c & 0xFF) >> 3));
    EXPECT_EQ(platform::unlock_surface(s), platform::display_ok);
    EXPECT_EQ(platform::unlock_surface(s), platform::display_error_not_locked);
    platform::release_offscreen_surface(s);

    // A missing file and a null name are ordinary failures that return none; they do not end the
    // program.
    EXPECT_EQ(DDCreateSurfaceFromBitmap("samples\\none.bmp"), platform::surface_id::none);
    EXPECT_EQ(DDCreateSurfaceFromBitmap(nullptr), platform::surface_id::none);
}

TEST(DDCreateSurfaceFromBitmap, without_a_back_buffer_is_fatal)
{
    // The path is registered so that the picture can be found, which leaves the lack of a back
    // buffer as the reason for the exit.
    register_read_only_path(SKARN_TEST_DATA);
    EXPECT_EXIT(DDCreateSurfaceFromBitmap("samples\\bmp32.bmp"), testing::ExitedWithCode(255), "sdfsdf");
}

// An off-screen surface whose pixel at (x, y) is 100 * y + x.
static platform::surface_id numbered_surface(int32_t width, int32_t height)
{
    platform::surface_id s = DDCreateSurface(width, height);
    void* memory;
    int32_t pitch;
    EXPECT_EQ(platform::lock_surface(s, &memory, &pitch), platform::display_ok);
    // Widths up to 100 keep the values unique. At 40 by 30 the largest is 2939, so none can be
    // mistaken for the white 0xFFFF.
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(memory) + y * pitch)[x] = static_cast<uint16_t>(100 * y + x);
    platform::unlock_surface(s);
    return s;
}

static uint16_t pixel(platform::surface_id s, int32_t x, int32_t y)
{
    // copy_surface delivers the lines packed without padding, so the index uses the width and not
    // a pitch.
    std::vector<uint16_t> p;
    int32_t w, h;
    EXPECT_TRUE(platform::copy_surface(s, p, w, h));
    if (x < 0 || y < 0 || x >= w || y >= h)
        return 0xFFFF;  // as the white the tests fill with
    return p[static_cast<size_t>(y) * w + x];
}

TEST(CopyArbSurfaceToSurface, cuts_both_blocks_at_each_limit)
{
    test_support::set_up_display();
    platform::surface_id source = numbered_surface(40, 30);
    struct {
        const char* what;
        // The right and bottom limits are exclusive. A block 20 wide at 620 would end at 640; a
        // limit of 630 leaves 10 columns, the last at 629. From source column 30 with a limit of
        // 40, again only 10 columns remain.
        int32_t dx, dy, sx, sy, d_right, d_bottom, s_right, s_bottom, w, h;
        int32_t last_x, last_y;     // the last destination pixel written
    } cases[] = {
        {"inside every limit", 100, 50, 2, 3, 640, 480, 40, 30, 20, 10, 119, 59},
        {"10 past the destination's right", 620, 50, 2, 3, 630, 480, 40, 30, 20, 10, 629, 59},
        {"past the destination's bottom", 100, 475, 2, 3, 640, 480, 40, 30, 20, 10, 119, 479},
        {"past the source's right", 100, 50, 30, 3, 640, 480, 40, 30, 20, 10, 109, 59},
        {"past the source's bottom", 100, 50, 2, 25, 640, 480, 40, 30, 20, 10, 119, 54},
    };
    for (auto& c : cases) {
        // White is painted anew for each case, so that a pixel written past the cut stands out.
        DDFillRGBBlock(0, 0, 640, 480, 255, 255, 255);
        EXPECT_EQ(CopyArbSurfaceToSurface(platform::surface_id::back, source, c.dx, c.dy, c.sx, c.sy, c.d_right,
                                          c.d_bottom, c.s_right, c.s_bottom, c.w, c.h, 0), 1);
        // The source pixel that belongs at the last destination pixel lies at the same offset from
        // its corner. In the second case that is 2 + 9 and 3 + 9, so the value is 1211.
        int32_t sx = c.sx + (c.last_x - c.dx), sy = c.sy + (c.last_y - c.dy);
        EXPECT_EQ(pixel(platform::surface_id::back, c.dx, c.dy), 100 * c.sy + c.sx) << c.what;
        EXPECT_EQ(pixel(platform::surface_id::back, c.last_x, c.last_y), 100 * sy + sx) << c.what;
        EXPECT_EQ(pixel(platform::surface_id::back, c.last_x + 1, c.last_y), 0xFFFF) << c.what;
        EXPECT_EQ(pixel(platform::surface_id::back, c.last_x, c.last_y + 1), 0xFFFF) << c.what;
    }
    platform::release_offscreen_surface(source);
}

TEST(CopyArbSurfaceToSurface, a_refused_copy_stops_with_its_digit)
{
    test_support::set_up_display();
    platform::surface_id source = numbered_surface(40, 30);
    // The last argument, 0, asks for a copy without a colour key. Each failure below is provoked
    // in its own child, so the surfaces are whole again for the next check.
    auto copy = [&] { CopyArbSurfaceToSurface(platform::surface_id::back, source, 0, 0, 0, 0, 640, 480, 40, 30, 8, 8, 0); };
    EXPECT_EXIT(CopyArbSurfaceToSurface(platform::surface_id::back, source, 0, 0, 0, 0, 640, 480, 40, 30, 8, 8, 1),
                testing::ExitedWithCode(255), "FATAL \\*\\*\\* 1 ") << "keyed without a key";
    EXPECT_EXIT({ platform::lose_display_surfaces(); copy(); }, testing::ExitedWithCode(255), "FATAL \\*\\*\\* 3 ");
    EXPECT_EXIT({ DDLockBackBuffer(); copy(); }, testing::ExitedWithCode(255), "FATAL \\*\\*\\* 5 ");
    EXPECT_EXIT({ platform::release_offscreen_surface(source); copy(); }, testing::ExitedWithCode(255), "FATAL \\*\\*\\* 1 ");
    // The block starts at column 50 of a source that ends at 40, so no width is left. This counts
    // as success, and the source is still there because only the child released it.
    EXPECT_EQ(CopyArbSurfaceToSurface(platform::surface_id::back, source, 0, 0, 50, 0, 640, 480, 40, 30, 8, 8, 0), 1)
        << "a block cut away entirely copies nothing";
}

TEST(DDFillRGBBlock, fills_the_back_buffer_but_not_inside_a_scene)
{
    test_support::set_up_display();
    EXPECT_EQ(DDFillRGBBlock(10, 10, 20, 20, 255, 0, 0), 1);
    // The third and fourth arguments are the right and bottom edges, not a size: column 19 is red
    // and column 20 is not.
    EXPECT_EQ(pixel(platform::surface_id::back, 19, 19), 0xF800);
    EXPECT_EQ(pixel(platform::surface_id::back, 20, 19), 0);
    D3DBeginScene();
    // The refused fill still returns 1, so the result does not tell whether anything was painted.
    EXPECT_EQ(DDFillRGBBlock(10, 10, 20, 20, 0, 0, 255), 1);
    D3DEndScene();
    EXPECT_EQ(pixel(platform::surface_id::back, 10, 10), 0xF800) << "nothing filled while the scene was open";

    // The palette holds three bytes an entry, and + 1 picks green. 0x142 is cut to 0x42, the entry
    // set here.
    modified_rgb_values[0x42 * 3 + 1] = 255;
    EXPECT_EQ(DDFillBlock(0, 0, 4, 4, 0x142), 1) << "the index's low byte";
    EXPECT_EQ(pixel(platform::surface_id::back, 3, 3), 0x07E0);
    EXPECT_EQ(DDFillBlock(0, 0, 4, 4, 7), 1);
    EXPECT_EQ(pixel(platform::surface_id::back, 3, 3), 0) << "palette colours are black until set";
}

TEST(DDCreateSurface, needs_a_back_buffer_and_a_creation_failure_is_fatal)
{
    // Has to run before set_up_display, while there is still no back buffer to take the format
    // from.
    EXPECT_EXIT(DDCreateSurface(8, 8), testing::ExitedWithCode(255), "df");
    test_support::set_up_display();
    platform::surface_id s = DDCreateSurface(8, 8);
    platform::surface_desc d{};
    ASSERT_EQ(platform::describe_surface(s, &d), platform::display_ok);
    EXPECT_EQ(d.green_mask, 0x07E0u);
    EXPECT_EXIT(DDCreateSurface(0, 8), testing::ExitedWithCode(255),
                "DD Error Create surface \\(DDraw Error : DDERR_INVALIDPARAMS\\) ");
}

TEST(CopyBitmapToSurfaceAt, puts_the_picture_at_the_point_clipped_and_a_locked_surface_is_fatal)
{
    register_read_only_path(SKARN_TEST_DATA);
    test_support::set_up_display();
    pbitmap* b = LoadPBitmap("samples\\bmp32.bmp");
    ASSERT_NE(b, nullptr);
    platform::surface_id s = DDCreateSurface(b->width, b->height);
    EXPECT_EQ(CopyBitmapToSurfaceAt(b, s, 3, -2), 1);
    uint32_t c = datagen::sample_colour(1, 4);
    // The picture's corner lies at (3, -2), so surface pixel (4, 2) shows picture pixel (1, 4);
    // the picture's first two lines fall off the top.
    EXPECT_EQ(pixel(s, 4, 2), ((c >> 19) << 11) | (((c >> 10) & 63) << 5) | ((c & 0xFF) >> 3));
    EXPECT_EQ(pixel(s, 2, 2), 0) << "left of the point";
    void* memory;
    int32_t pitch;
    // The lock is left in place for both checks below.
    platform::lock_surface(s, &memory, &pitch);
    EXPECT_EXIT(CopyBitmapToSurfaceAt(b, s, 0, 0), testing::ExitedWithCode(255), "oh no!");
    EXPECT_EQ(CopyBitmapToSurface(b, s), 1) << "the plain copy does nothing then";
    DestroyPBitmap(b);
}
