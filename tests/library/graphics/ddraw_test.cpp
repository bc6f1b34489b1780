// tests/library/graphics/ddraw_test.cpp
#include "library/graphics/ddraw.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "library/3dvisual/texload.h"
#include "library/direct3d/dderror.h"
#include "library/graphics/screen.h"
#include "library/ui/repaint.h"
#include "platform/display.h"
#include "tests/support/display_setup.h"

using namespace skarn;
using test_support::set_up_display;

// r, g and b are the channel masks, and they set 5-5-5 apart from 5-6-5: 0x7C00, 0x03E0, 0x001F
// give five bits to each colour, while 0xF800, 0x07E0, 0x001F give green six.
static platform::display_mode_desc mode(int32_t w, int32_t h, int32_t bits, uint32_t r, uint32_t g, uint32_t b)
{
    return platform::display_mode_desc{w, h, bits, r, g, b};
}

TEST(EnumDirectDrawObjects, records_the_device_and_marks_555_modes)
{
    const platform::display_mode_desc modes[] = {
        mode(640, 480, 16, 0x7C00, 0x03E0, 0x001F),
        mode(640, 480, 16, 0xF800, 0x07E0, 0x001F),
        mode(640, 480, 32, 0xFF0000, 0xFF00, 0xFF),
    };
    platform::set_display_mode_list(modes, 3);
    EnumDirectDrawObjects();
    ASSERT_EQ(m_num_ddraw_objects, 1);
    ASSERT_EQ(DDrawInstalled(), 1);
    const ddraw_device& d = m_ddraw_objects[0];
    EXPECT_STREQ(d.description, platform::display_driver_description());
    EXPECT_EQ(d.flags, dd_flag_hardware);
    ASSERT_EQ(d.mode_count, 3);
    EXPECT_EQ(d.modes[0].is_555, 1);
    EXPECT_EQ(d.modes[1].is_555, 0);
    EXPECT_EQ(d.modes[2].is_555, 0);
    EXPECT_EQ(d.zbuffer_formats[0].flags, dd_pf_zbuffer);
    EXPECT_EQ(d.zbuffer_formats[0].bit_count, 16u);
    EXPECT_EQ(d.caps.size, 380u);

    SelectDeviceAndMode(0, 640, 480, 16);   // the first matching mode: 5-5-5
    // DDIs16Bit answers for the 5-6-5 layout, not for the depth: the selected mode has 16 bits a
    // pixel and still gives 0.
    EXPECT_EQ(DDIs16Bit(), 0);
    // The result is the index in the mode list plus one, which leaves 0 free to mean "not listed":
    // the 32-bit mode at index 2 gives 3.
    EXPECT_EQ(DDModeAvailable(640, 480, 16), 1);
    EXPECT_EQ(DDModeAvailable(640, 480, 32), 3);
    EXPECT_EQ(DDModeAvailable(800, 600, 16), 0);
}

TEST(EnumDirectDrawObjects, keeps_the_first_hundred_modes)
{
    std::vector<platform::display_mode_desc> modes;
    // The widths are one apart, so a width tells which entry it came from: the hundredth kept is
    // 320 + 99 = 419.
    for (int i = 0; i < 130; i++)
        modes.push_back(mode(320 + i, 240, 16, 0xF800, 0x07E0, 0x001F));
    platform::set_display_mode_list(modes.data(), static_cast<int32_t>(modes.size()));
    m_num_ddraw_objects = 0;
    EnumDirectDrawObjects();
    EXPECT_EQ(m_ddraw_objects[0].mode_count, 100);
    EXPECT_EQ(m_ddraw_objects[0].modes[99].width, 419);
}

TEST(EnumDirectDrawObjects, an_unknown_or_missing_description_falls_back_to_the_first_device)
{
    struct { const char* requested; } cases[] = {{""}, {"A card that is not there"}, {"Skarn Software Display"}};
    for (auto c : cases) {
        m_num_ddraw_objects = 0;
        DDSet3DDevice(c.requested);
        EnumDirectDrawObjects();
        EXPECT_EQ(m_num_ddraw_objects, 1) << c.requested;
        EXPECT_STREQ(m_ddraw_objects[0].description, "Skarn Software Display");
    }
}

// Start-up in every test of one process enumerates again into the same pool: it fills and stops.
TEST(EnumDirectDrawObjects, enumerating_again_and_again_stops_at_a_full_pool)
{
    m_num_ddraw_objects = 0;
    DDSet3DDevice("");
    // Three passes more than the pool has slots: the last ones must neither raise the count nor
    // write past the array.
    for (int32_t i = 0; i < max_ddraw_objects + 3; i++)
        EnumDirectDrawObjects();
    EXPECT_EQ(m_num_ddraw_objects, max_ddraw_objects);
    EXPECT_STREQ(m_ddraw_objects[max_ddraw_objects - 1].description, "Skarn Software Display");
    m_num_ddraw_objects = 0;
    EnumDirectDrawObjects();
}

TEST(SelectDeviceAndMode, same_mode_only_retakes_the_level_and_restore_recreates)
{
    set_up_display();
    EXPECT_EQ(DDGet_Width(), 640);
    EXPECT_EQ(DDIs16Bit(), 1);
    EXPECT_EQ(DDIs3D(), 1);
    int32_t made = platform::display_surface_creations();
    // Clearing the flag by hand stands in for a lost cooperative level, so finding it set again
    // proves that the call retook it although the mode is unchanged. The cast narrows the
    // complement, which C++ computes as an int.
    m_ddraw->flags &= static_cast<uint8_t>(~dd_flag_exclusive);

    SelectDeviceAndMode(0, 640, 480, 16);
    EXPECT_EQ(platform::display_surface_creations(), made);
    EXPECT_TRUE(m_ddraw->flags & dd_flag_exclusive);

    // The mode is the same here too, but RestoreSurfaces forces a rebuild: one more creation, and
    // m_force_recreate is back at 0 afterwards.
    RestoreSurfaces();
    EXPECT_EQ(platform::display_surface_creations(), made + 1);
    EXPECT_EQ(m_force_recreate, 0);
    EXPECT_EQ(m_ddraw->surfaces_made, 1);
    EXPECT_EQ(DDIs3D(), 1);

    UserDangle();
    EXPECT_EQ(m_ddraw->surfaces_made, 0);
    EXPECT_EQ(DDFlip(), 0);
    RestoreSurfaces();
    EXPECT_EQ(m_ddraw->surfaces_made, 1);
    EXPECT_EQ(DDFlip(), 1);
}

TEST(SelectDeviceAndMode, a_new_mode_resizes_surfaces_and_legacy_globals_and_an_unlisted_one_keeps_the_old)
{
    set_up_display();
    SelectDeviceAndMode(0, 800, 600, 16);
    EXPECT_EQ(DDGet_Width(), 800);
    EXPECT_EQ(DDGet_Height(), 600);
    EXPECT_EQ(video_screen_x_max, 799);
    EXPECT_EQ(video_screen_y_max, 599);
    EXPECT_EQ(video_screen_width, 800);
    EXPECT_EQ(platform::display_surface_memory(platform::surface_id::back).width, 800);
    EXPECT_EQ(DDIs3D(), 1);

    SelectDeviceAndMode(0, 1000, 700, 16);
    EXPECT_EQ(DDGet_Width(), 800) << "a mode the device does not list leaves the old mode";
}

TEST(SetGamma, one_is_the_identity_ramp_and_the_setting_is_held_above_black)
{
    set_up_display();
    ASSERT_TRUE(m_ddraw->flags & dd_flag_gamma);
    SetGamma(1.0f);
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(m_ddraw->gamma_ramp[0][i], i * 65535 / 255) << i;

    SetGamma(2.0f);
    // The curve bends from the white end: entry 128 is 127 steps below 255, (127 / 255) squared is
    // about 0.248, and the remaining 0.752 of 65535 gives 49279, brighter than the 32896 of the
    // identity ramp.
    EXPECT_EQ(m_ddraw->gamma_ramp[1][128], static_cast<uint16_t>((1 - (127 / 255.0) * (127 / 255.0)) * 65535));
    SetGammaAndBrightness(1.0f, 2.0f);
    // Twice the identity value would be 2 * 51400 = 102800, which 16 bits would wrap to the darker
    // 37264.
    EXPECT_EQ(m_ddraw->gamma_ramp[2][200], 65535) << "clamped";
    SetBrightness(0.5f);
    EXPECT_EQ(m_ddraw->gamma_ramp[0][255], 32767);

    // The expected values follow 1 + (setting - 50) / 25, held between 0.04 and 3: 75 gives 2,
    // while 25 would give 0 and is raised to 0.04. The two extreme integers check that the
    // arithmetic survives settings far outside 0 to 100.
    struct { int32_t setting; float expected; } cases[] = {{50, 1.0f}, {75, 2.0f}, {25, 0.04f}, {0, 0.04f}, {100, 3.0f}, {INT32_MIN, 0.04f}, {INT32_MAX, 3.0f}};
    for (auto c : cases) {
        gamma_setting = c.setting;
        RestoreSurfaces();
        EXPECT_NEAR(gamma, c.expected, 1e-5) << c.setting;
        // By the curve above, a gamma of 0 would make the entries below 255 equal to 1 - 1 = 0, a
        // black picture; the floor of 0.04 prevents that.
        EXPECT_GT(m_ddraw->gamma_ramp[0][128], 0) << "the picture stays visible at " << c.setting;
    }
}

TEST(DDLockBackBuffer, locks_give_memory_and_pitch_and_a_lost_surface_fails)
{
    set_up_display();
    ASSERT_EQ(DDLockBackBuffer(), 1);
    EXPECT_NE(DDGetBackWinScreen(), nullptr);
    EXPECT_EQ(DDGetBackWinPitch(), 1280);
    EXPECT_EQ(DDFlip(), 0) << "no flip while a buffer is locked";
    EXPECT_EQ(DDUnlockBackBuffer(), 1);
    EXPECT_EQ(DDUnlockBackBuffer(), 0);

    // Losing surfaces is an expected event, so the lock returns 0 where a double lock would end
    // the process. DDIsMinimised then reads 1, and 0 again after the restore and a successful
    // lock.
    platform::lose_display_surfaces();
    EXPECT_EQ(DDLockFrontBuffer(), 0);
    EXPECT_EQ(DDIsMinimised(), 1);
    EXPECT_EQ(DDFlip(), 0);
    RestoreSurfaces();
    ASSERT_EQ(DDLockFrontBuffer(), 1);
    EXPECT_EQ(DDIsMinimised(), 0);
    EXPECT_EQ(DDUnlockFrontBuffer(), 1);
    EXPECT_EQ(DDFlip(), 1);
}

TEST(DDLockBackBuffer, locking_twice_is_fatal)
{
    // EXPECT_EXIT runs the block in a child process, so neither the exit nor the buffer left
    // locked reaches the tests that follow.
    EXPECT_EXIT(
        {
            set_up_display();
            DDLockBackBuffer();
            DDLockBackBuffer();
        },
        testing::ExitedWithCode(255), "Locking back buffer, buffer already locked!");
    EXPECT_EXIT(
        {
            set_up_display();
            DDLockFrontBuffer();
            DDLockFrontBuffer();
        },
        testing::ExitedWithCode(255), "Locking front buffer, buffer already locked!");
}

TEST(CreateDDSurfaces, a_depth_buffer_without_a_16bit_format_is_fatal_naming_the_step_first)
{
    // The child changes the first depth format to 24 bits and then asks for a depth buffer, which
    // needs 16. The message is matched as a regular expression, hence the escaped brackets.
    EXPECT_EXIT(
        {
            set_up_display();
            m_ddraw->zbuffer_formats[0].bit_count = 24;
            DDSetZBufferStatus(1);
        },
        testing::ExitedWithCode(255), "DD Error Unable to create Zbuffer \\(DDraw Error : DDERR_INVALIDPARAMS\\)");
}

static std::vector<uint16_t> back_buffer()
{
    std::vector<uint16_t> pixels;
    int32_t w, h;
    // The copy comes back without the padding of the pitch, so the caller indexes it by y * 640 +
    // x.
    platform::copy_surface(platform::surface_id::back, pixels, w, h);
    return pixels;
}

TEST(down_load_windows_screen, copies_a_band_cut_to_the_screen_and_the_display)
{
    // Set before the surfaces are made, so that they take it. 1536 is 256 bytes more than 640
    // pixels need, which exposes a copy that steps by width instead of pitch.
    platform::set_display_pitch(1536);
    set_up_display();
    ASSERT_EQ(platform::display_surface_memory(platform::surface_id::back).pitch, 1536);
    screen_record* band = create_screen(100, 20);
    set_active_screen(band);
    clear_screen(0x1111);

    // Lines and columns are inclusive. At (600, 470) the 100 x 20 band would end at 699, 489 and
    // is cut to 639, 479; at (-30, -5) its last column lands at 99 - 30 = 69 and its last line at
    // 19 - 5 = 14. A last_line of -1 matches no line.
    struct { int32_t x, y; int32_t first_line, last_line, first_column, last_column; } cases[] = {
        {0, 0, 0, 19, 0, 99},
        {600, 470, 470, 479, 600, 639},     // runs off the right and bottom edges
        {-30, -5, 0, 14, 0, 69},            // starts above and left of the display
        {0, 480, -1, -1, 0, 0},             // wholly below: nothing
        {0, -20, -1, -1, 0, 0},             // wholly above
    };
    for (auto c : cases) {
        ASSERT_EQ(DDLockBackBuffer(), 1);
        for (int32_t y = 0; y < 480; y++)
            std::memset(reinterpret_cast<uint8_t*>(DDGetBackWinScreen()) + y * 1536, 0, 1280);
        DDUnlockBackBuffer();
        set_screen_video_position(c.x, c.y);
        EXPECT_EQ(down_load_windows_screen(), 1);
        std::vector<uint16_t> pixels = back_buffer();
        int32_t wrong = 0;
        for (int32_t y = 0; y < 480; y++)
            for (int32_t x = 0; x < 640; x++) {
                bool inside = y >= c.first_line && y <= c.last_line && x >= c.first_column && x <= c.last_column;
                wrong += pixels[y * 640 + x] != (inside ? 0x1111 : 0);
            }
        EXPECT_EQ(wrong, 0) << "screen at " << c.x << ", " << c.y;
    }
}

TEST(down_load_windows_screen, needs_surfaces_and_a_free_back_buffer)
{
    // The flag is raised so that the 0 below comes from the missing device. That holds only while
    // nothing earlier in the process has set up a display.
    store_flag(app_active, 1);
    EXPECT_EQ(down_load_windows_screen(), 0) << "no device yet";
    set_up_display();
    set_active_screen(create_screen(640, 480));
    ASSERT_EQ(DDLockBackBuffer(), 1);
    EXPECT_EQ(down_load_windows_screen(), 0);
    DDUnlockBackBuffer();
    EXPECT_EQ(down_load_windows_screen(), 1);
}

TEST(DDLoadGameTextures, walks_the_whole_table_and_an_unknown_type_is_fatal)
{
    int32_t handle = 99;
    textures[44].handle = &handle;
    DDLoadGameTextures();
    EXPECT_EQ(handle, -1) << "the last entry was reached; nothing stores textures yet";
    EXPECT_STREQ(textures[44].name, "3ddata\\snow.bmp");
    EXPECT_STREQ(textures[39].name, "3ddata\\spout.raw");
    textures[3].type = 7;
    // In the pattern a dot matches any character, which is how "3ddata.smoke3" matches the
    // backslash in the path.
    EXPECT_EXIT(DDLoadGameTextures(), testing::ExitedWithCode(255), "Unknown texture type adding 3ddata.smoke3.raw");
}

TEST(DDError, names_known_failures_and_hands_back_others)
{
    EXPECT_STREQ(DDErrorString(0), "DDraw Ok");
    EXPECT_STREQ(DDErrorString(platform::display_error_surface_lost), "DDraw Error : DDERR_SURFACELOST");
    EXPECT_STREQ(DDErrorString(12345), "Unknown");
    EXPECT_EQ(DDError(platform::display_error_not_locked), platform::display_error_not_locked);
    EXPECT_EXIT(DDError(platform::display_error_out_of_memory), testing::ExitedWithCode(255),
                "DDraw Error : DDERR_OUTOFMEMORY");
}

TEST(RestoreSurfaces, on_another_thread_while_a_thread_draws_and_flips)
{
    set_up_display();
    set_active_screen(create_screen(640, 480));
    clear_screen(0x4321);
    std::atomic<bool> finished{false};
    std::thread drawer([&] {
        for (int frame = 0; frame < 200; frame++) {
            // The lock can fail at any moment, because the other thread keeps losing the surfaces,
            // so the pointer and the unlock are used just when it succeeded.
            if (DDLockBackBuffer()) {
                DDGetBackWinScreen()[frame] = 0x1234;
                DDUnlockBackBuffer();
            }
            down_load_windows_screen();
            DDFlip();
        }
        finished = true;
    });
    int restores = 0;
    while (!finished) {
        platform::lose_display_surfaces();      // deactivation, then activation
        RestoreSurfaces();
        restores++;
        // Switches come from the window's messages, not back to back: without a pause this
        // thread takes the record lock again the moment it lets it go, and the drawer, waiting
        // on it, may never get it.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    drawer.join();
    EXPECT_GT(restores, 0);
    EXPECT_EQ(m_ddraw->surfaces_made, 1);
    // A lock flag left set would make the next lock of that buffer fatal.
    EXPECT_EQ(m_ddraw->flags & (dd_flag_back_locked | dd_flag_front_locked), 0);
    EXPECT_EQ(DDFlip(), 1);
}
