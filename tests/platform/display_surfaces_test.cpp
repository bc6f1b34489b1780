// tests/platform/display_surfaces_test.cpp
// Off-screen surfaces, colour fills and block copies of the display.
#include "platform/display.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

// Exercises surfaces through their ids: creating, locking, filling, copying and releasing them,
// with an error code checked for misuse. Contents are read back as a packed vector, so a pixel is
// found at y * width + x whatever the pitch in memory. The display's own surfaces can be lost or
// released as a group, while an off-screen surface lives until it is released by its id. A lock is
// exclusive and must be given back before a surface can be filled or copied from.
static std::vector<uint16_t> pixels_of(surface_id s)
{
    std::vector<uint16_t> p;
    int32_t w, h;
    EXPECT_TRUE(copy_surface(s, p, w, h));
    return p;
}

TEST(offscreen_surfaces, lock_like_the_buffers_and_outlive_them)
{
    surface_id s = surface_id::none;
    ASSERT_EQ(create_offscreen_surface(6, 3, 0x03E0, &s), display_ok);
    EXPECT_GE(static_cast<int32_t>(s), offscreen_surface_base);
    surface_desc d{};
    ASSERT_EQ(describe_surface(s, &d), display_ok);
    EXPECT_EQ(d.width, 6);
    EXPECT_EQ(d.height, 3);
    EXPECT_EQ(d.green_mask, 0x03E0u) << "the layout asked for, whatever the display's";
    void* memory;
    int32_t pitch;
    ASSERT_EQ(lock_surface(s, &memory, &pitch), display_ok);
    // Locks don't nest: a second one is refused even on the thread that holds the first.
    EXPECT_EQ(lock_surface(s, &memory, &pitch), display_error_surface_busy);
    EXPECT_EQ(fill_surface(s, nullptr, 1), display_error_surface_busy);
    EXPECT_EQ(unlock_surface(s), display_ok);

    // Both calls act on the display's own surfaces; the fill that follows proves the off-screen
    // one is unaffected.
    release_display_surfaces();
    lose_display_surfaces();
    EXPECT_EQ(fill_surface(s, nullptr, 0x1234), display_ok) << "not the display's: never lost";
    // Index 17 is the last pixel of 6 x 3, so the fill with a null rectangle reached the end.
    EXPECT_EQ(pixels_of(s)[17], 0x1234);

    EXPECT_EQ(release_offscreen_surface(s), display_ok);
    // After release the id is stale, and using it gives an error.
    EXPECT_EQ(lock_surface(s, &memory, &pitch), display_error_invalid_params);
    EXPECT_EQ(describe_surface(s, &d), display_error_invalid_params);
    // Zero, negative and too large sizes are all refused.
    struct { int32_t w, h; } refused[] = {{0, 4}, {4, 0}, {5000, 4}, {4, -1}};
    for (auto r : refused)
        EXPECT_EQ(create_offscreen_surface(r.w, r.h, 0x07E0, &s), display_error_invalid_params) << r.w << " x " << r.h;
}

TEST(fill_surface, fills_the_rectangle_and_refuses_one_outside)
{
    ASSERT_EQ(create_display_surfaces(8, 4, 0x07E0, true), display_ok);
    // Left, top, right, bottom, with right and bottom exclusive: this covers columns 1 to 3 of row
    // 2 alone.
    surface_rect r = {1, 2, 4, 3};
    ASSERT_EQ(fill_surface(surface_id::back, &r, 0xABCD), display_ok);
    std::vector<uint16_t> p = pixels_of(surface_id::back);
    for (int32_t y = 0; y < 4; y++)
        for (int32_t x = 0; x < 8; x++)
            EXPECT_EQ(p[y * 8 + x], y == 2 && x >= 1 && x < 4 ? 0xABCD : 0) << x << ", " << y;

    // On the 8 x 4 surface these go past the left, right and bottom edges, and the last has its
    // right before its left. They are refused, not clipped.
    struct { surface_rect rect; } outside[] = {{{-1, 0, 2, 2}}, {{0, 0, 9, 2}}, {{0, 0, 2, 5}}, {{3, 0, 2, 2}}};
    for (auto o : outside)
        EXPECT_EQ(fill_surface(surface_id::back, &o.rect, 1), display_error_invalid_params);
    EXPECT_EQ(fill_surface(surface_id::z, nullptr, 1), display_error_invalid_params);
    // A lost surface and a released one give different errors, so the loss is tested first.
    lose_display_surfaces();
    EXPECT_EQ(fill_surface(surface_id::back, nullptr, 1), display_error_surface_lost);
    release_display_surfaces();
    EXPECT_EQ(fill_surface(surface_id::back, nullptr, 1), display_error_no_surfaces);
}

TEST(copy_surface_block, copies_leaving_out_the_source_key_and_reads_overlaps_as_they_were)
{
    ASSERT_EQ(create_display_surfaces(8, 4, 0x07E0, false), display_ok);
    surface_id s = surface_id::none;
    ASSERT_EQ(create_offscreen_surface(4, 2, 0x07E0, &s), display_ok);
    void* memory;
    int32_t pitch;
    ASSERT_EQ(lock_surface(s, &memory, &pitch), display_ok);
    // 0x001F, at the third and sixth places, will be the key. The other values differ, so a
    // misplaced pixel shows.
    const uint16_t picture[8] = {1, 2, 0x001F, 4, 5, 0x001F, 7, 8};
    // The pitch counts bytes, so the row is found on a byte pointer before casting to pixels.
    for (int32_t y = 0; y < 2; y++)
        for (int32_t x = 0; x < 4; x++)
            reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(memory) + y * pitch)[x] = picture[y * 4 + x];
    unlock_surface(s);
    // A background found nowhere in the picture makes the pixels left out by the key recognisable.
    fill_surface(surface_id::back, nullptr, 0x9999);

    EXPECT_EQ(copy_surface_block(surface_id::back, 0, 0, s, {0, 0, 4, 2}, true), display_error_invalid_params)
        << "a keyed copy from a surface without a key";
    ASSERT_EQ(set_surface_colour_key(s, 0x001F), display_ok);
    // Lands on columns 3 to 6 of rows 1 and 2; where the source holds the key, 0x9999 must remain.
    ASSERT_EQ(copy_surface_block(surface_id::back, 3, 1, s, {0, 0, 4, 2}, true), display_ok);
    std::vector<uint16_t> p = pixels_of(surface_id::back);
    const uint16_t row1[8] = {0x9999, 0x9999, 0x9999, 1, 2, 0x9999, 4, 0x9999};
    const uint16_t row2[8] = {0x9999, 0x9999, 0x9999, 5, 0x9999, 7, 8, 0x9999};
    for (int32_t x = 0; x < 8; x++) {
        EXPECT_EQ(p[8 + x], row1[x]) << x;
        EXPECT_EQ(p[16 + x], row2[x]) << x;
    }

    // Within one surface, moved right by one over itself.
    ASSERT_EQ(copy_surface_block(surface_id::back, 4, 1, surface_id::back, {3, 1, 7, 2}, false), display_ok);
    p = pixels_of(surface_id::back);
    const uint16_t moved[8] = {0x9999, 0x9999, 0x9999, 1, 1, 2, 0x9999, 4};
    for (int32_t x = 0; x < 8; x++)
        EXPECT_EQ(p[8 + x], moved[x]) << x;

    EXPECT_EQ(copy_surface_block(surface_id::back, 5, 0, s, {0, 0, 4, 2}, false), display_error_invalid_params)
        << "past the destination's right edge";
    EXPECT_EQ(copy_surface_block(surface_id::back, 0, 0, s, {0, 0, 5, 2}, false), display_error_invalid_params)
        << "past the source's right edge";
    ASSERT_EQ(lock_surface(s, &memory, &pitch), display_ok);
    // A locked source is enough to refuse the copy, though the destination is free.
    EXPECT_EQ(copy_surface_block(surface_id::back, 0, 0, s, {0, 0, 4, 2}, false), display_error_surface_busy);
    unlock_surface(s);
    // Must be done here, as releasing the display's surfaces doesn't free this one.
    release_offscreen_surface(s);
}
