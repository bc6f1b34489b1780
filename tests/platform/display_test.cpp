// tests/platform/display_test.cpp
#include "platform/display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "platform/thread.h"
#include "platform/window.h"

using namespace platform;

// Checks the display from the drawing side to the window. A drawer locks the back surface, writes
// pixels, unlocks and flips; the flip makes that memory the front, which is then copied through
// the gamma ramp for presenting. The surfaces are shared by the whole program, so each test first
// creates them in the size it needs. In the threaded tests one thread draws and flips while the
// window's thread handles messages and presents, and locks or flips that meet a busy surface fail
// at once and are retried by the caller.
static uint16_t* lock_pixels(surface_id s, int32_t* pitch)
{
    void* memory = nullptr;
    // ASSERT can't be used in a function that returns a value, so a failed lock is reported and
    // the test runs on.
    EXPECT_EQ(lock_surface(s, &memory, pitch), display_ok);
    return static_cast<uint16_t*>(memory);
}

TEST(display_surfaces, flip_swaps_front_and_back_and_keeps_the_frames)
{
    ASSERT_EQ(create_display_surfaces(8, 4, 0x07E0, false), display_ok);
    int32_t pitch;
    uint16_t* back = lock_pixels(surface_id::back, &pitch);
    back[0] = 0x1234;
    unlock_surface(surface_id::back);
    ASSERT_EQ(flip_display(), display_ok);
    uint16_t* front = lock_pixels(surface_id::front, &pitch);
    // The same address shows that a flip exchanges the memory and copies nothing.
    EXPECT_EQ(front, back);
    unlock_surface(surface_id::front);

    std::vector<uint16_t> frame;
    int32_t w, h;
    ASSERT_TRUE(kept_frame(0, frame, w, h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 4);
    EXPECT_EQ(frame[0], 0x1234);
    EXPECT_EQ(kept_frame_count(), 1);
}

TEST(display_surfaces, locks_fail_while_busy_or_lost_and_flips_wait_for_unlock)
{
    ASSERT_EQ(create_display_surfaces(8, 4, 0x07E0, true), display_ok);
    void* m;
    int32_t pitch;
    ASSERT_EQ(lock_surface(surface_id::back, &m, &pitch), display_ok);
    EXPECT_EQ(lock_surface(surface_id::back, &m, &pitch), display_error_surface_busy);
    // A flip during a lock is refused outright, as it would swap the memory under its holder.
    EXPECT_EQ(flip_display(), display_error_surface_busy);
    EXPECT_EQ(unlock_surface(surface_id::back), display_ok);
    EXPECT_EQ(unlock_surface(surface_id::back), display_error_not_locked);

    lose_display_surfaces();
    // The loss covers the front surface and flipping alike, until the surfaces are restored.
    EXPECT_EQ(lock_surface(surface_id::front, &m, &pitch), display_error_surface_lost);
    EXPECT_EQ(flip_display(), display_error_surface_lost);
    restore_display_surfaces();
    EXPECT_EQ(flip_display(), display_ok);

    surface_memory z = display_surface_memory(surface_id::z);
    ASSERT_NE(z.memory, nullptr);
    // Pitch is in bytes: 8 pixels of 4 bytes each. In the index below, the 4 is the number of
    // rows, so it reaches the last float.
    EXPECT_EQ(z.pitch, 8 * 4);
    static_cast<float*>(z.memory)[8 * 4 - 1] = 0.5f;     // one float per pixel
}

TEST(display_surfaces, same_size_keeps_memory_contents_and_locks_a_new_size_reallocates)
{
    ASSERT_EQ(create_display_surfaces(16, 16, 0x07E0, false), display_ok);
    int32_t pitch;
    // Left locked on purpose across the release and the new creation below.
    uint16_t* back = lock_pixels(surface_id::back, &pitch);
    back[5] = 77;
    release_display_surfaces();
    void* m;
    EXPECT_EQ(lock_surface(surface_id::back, &m, &pitch), display_error_no_surfaces);
    ASSERT_EQ(create_display_surfaces(16, 16, 0x07E0, false), display_ok);
    EXPECT_EQ(unlock_surface(surface_id::back), display_ok);   // the lock survived
    uint16_t* again = lock_pixels(surface_id::back, &pitch);
    EXPECT_EQ(again, back);
    EXPECT_EQ(again[5], 77);

    // Locked while the size changes: the holder's memory stays valid.
    ASSERT_EQ(create_display_surfaces(32, 16, 0x07E0, false), display_ok);
    // Writes through the pointer from before the size change, which must not have been freed while
    // its lock was held.
    back[5] = 78;
    surface_memory now = display_surface_memory(surface_id::back);
    EXPECT_EQ(now.width, 32);
    // 32 pixels of 2 bytes each.
    EXPECT_EQ(now.pitch, 64);
}

TEST(display_surfaces, pitch_wider_than_the_line)
{
    // Has to come before the surfaces are created, so that they are laid out with it.
    set_display_pitch(1536);
    ASSERT_EQ(create_display_surfaces(640, 4, 0x07E0, false), display_ok);
    int32_t pitch;
    uint16_t* back = lock_pixels(surface_id::back, &pitch);
    EXPECT_EQ(pitch, 1536);
    // 1536 bytes are 768 pixels a line, against 640 visible ones. The packed copy drops the
    // padding, so the same pixel is found there at 640 * 3 + 639.
    back[768 * 3 + 639] = 0xABCD;      // last pixel of line 3
    unlock_surface(surface_id::back);
    std::vector<uint16_t> packed;
    int32_t w, h;
    ASSERT_TRUE(copy_surface(surface_id::back, packed, w, h));
    EXPECT_EQ(packed[640 * 3 + 639], 0xABCD);
}

TEST(display_present, gamma_ramp_is_applied_on_the_copy_only)
{
    ASSERT_EQ(create_display_surfaces(4, 1, 0x07E0, false), display_ok);
    int32_t pitch;
    uint16_t* back = lock_pixels(surface_id::back, &pitch);
    const uint16_t pattern[4] = {0xFFFF, 0x0000, 0xF800, 0x07E0};
    std::memcpy(back, pattern, sizeof pattern);
    unlock_surface(surface_id::back);
    flip_display();

    uint16_t out[4];
    // The second argument is the pitch of the destination in bytes, here one line of four pixels.
    ASSERT_EQ(copy_front_for_present(out, sizeof out), 1);
    EXPECT_EQ(std::memcmp(out, pattern, sizeof out), 0) << "the starting ramp is the identity";

    uint16_t ramp[3][256];
    for (int i = 0; i < 256; i++) {
        // i * 257 spreads 0 to 255 over 0 to 65535. Halved, full red becomes 32767, whose top five
        // bits are 15, the value expected below.
        ramp[0][i] = static_cast<uint16_t>(i * 257 / 2);   // red at half
        ramp[1][i] = ramp[2][i] = 0;                        // green and blue off
    }
    set_display_gamma_ramp(ramp);
    ASSERT_EQ(copy_front_for_present(out, sizeof out), 1);
    EXPECT_EQ(out[0], 15 << 11);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 15 << 11);
    EXPECT_EQ(out[3], 0);
    std::vector<uint16_t> front;
    int32_t w, h;
    copy_surface(surface_id::front, front, w, h);
    EXPECT_EQ(front[0], 0xFFFF) << "the surface itself is unchanged";

    void* m;
    lock_surface(surface_id::front, &m, &pitch);
    EXPECT_EQ(copy_front_for_present(out, sizeof out), 1) << "a locked front buffer is shown as it stands";
    EXPECT_EQ(out[0], 15 << 11);
    unlock_surface(surface_id::front);
}

TEST(display_present, a_drawing_thread_flips_and_draws_on_the_front_while_the_window_presents)
{
    ASSERT_EQ(create_main_window("display test"), 1);
    show_main_window();
    ASSERT_NE(main_renderer(), nullptr);
    ASSERT_EQ(create_display_surfaces(320, 240, 0x07E0, false), display_ok);
    std::atomic<bool> finished{false};
    std::thread drawer([&] {
        for (int frame = 0; frame < 100; frame++) {
            void* m;
            int32_t pitch;
            // A lock may fail while the other thread is using the surface, so the drawer tries
            // until it succeeds.
            while (lock_surface(surface_id::back, &m, &pitch) != display_ok) {}
            static_cast<uint16_t*>(m)[frame] = static_cast<uint16_t>(frame);
            unlock_surface(surface_id::back);
            while (flip_display() != display_ok) {}
            while (lock_surface(surface_id::front, &m, &pitch) != display_ok) {}
            static_cast<uint16_t*>(m)[1000] = 0xFFFF;     // a pointer drawn straight on the front
            unlock_surface(surface_id::front);
            if (frame == 50) {
                // An all-zero ramp put in halfway makes the change of ramp run alongside
                // presenting.
                uint16_t ramp[3][256] = {};
                set_display_gamma_ramp(ramp);
            }
        }
        finished = true;
    });
    message m;
    // The window's thread must go on handling messages while the drawer works, since presents are
    // carried out here.
    while (!finished) {
        wait_message();
        while (peek_message(&m)) {}
    }
    drawer.join();
    // Handles whatever was still queued when the drawer ended, before the final present.
    while (peek_message(&m)) {}
    present_display();
    EXPECT_GT(presents_done(), 0);
    // The display is told first, while the window still exists.
    display_window_closing();
    destroy_main_window();
}

TEST(display_present, a_present_asked_while_the_window_queue_is_full_is_asked_again_later)
{
    ASSERT_EQ(create_main_window("display test"), 1);
    show_main_window();
    ASSERT_EQ(create_display_surfaces(64, 48, 0x07E0, false), display_ok);
    message m;
    while (peek_message(&m)) {}
    // Taken after the queue is emptied, so that presents asked for earlier don't count as the new
    // one.
    int32_t before = presents_done();
    // The drawing thread flips while the window thread's queue is full, then once more later.
    // It stays alive afterwards: the error text the full queue gave it belongs to the thread.
    static std::atomic<int> step{0};
    std::thread([] {
        SDL_Event filler{};
        // A freshly registered type, so the filler can't be taken for a real event.
        filler.type = SDL_RegisterEvents(1);
        // SDL_PushEvent returns 1 for as long as it accepts events, so the loop ends when the
        // queue is full.
        while (SDL_PushEvent(&filler) == 1) {}
        flip_display();
        step = 1;
        while (step != 2) {}
        flip_display();
        step = 3;
        park_forever();
    }).detach();
    while (step != 1) {}
    // Makes room again; only then may the drawer flip a second time.
    while (peek_message(&m)) {}
    step = 2;
    while (step != 3) {}
    while (peek_message(&m)) {}
    EXPECT_GT(presents_done(), before);
    display_window_closing();
    destroy_main_window();
}

// Every pixel value through a curved ramp, in both layouts, against the ramp applied field by field.
TEST(display_present, gamma_ramp_of_every_pixel_value_in_both_layouts)
{
    // Each channel gets a curve of its own, so mixed-up channels would show: red squared, green
    // falling, blue a third.
    uint16_t ramp[3][256];
    for (int i = 0; i < 256; i++) {
        ramp[0][i] = static_cast<uint16_t>(65535.0 * (i / 255.0) * (i / 255.0));
        ramp[1][i] = static_cast<uint16_t>(65535 - i * 200);
        ramp[2][i] = static_cast<uint16_t>(i * 257 / 3);
    }
    // Widens a field to eight bits by repeating its top bits: six-bit 33 becomes 132 | 2, or 134.
    auto expand = [](int v, int bits) { return (v << (8 - bits)) | (v >> (2 * bits - 8)); };
    for (bool is_565 : {true, false}) {
        ASSERT_EQ(create_display_surfaces(256, 256, is_565 ? 0x07E0 : 0x03E0, false), display_ok);
        set_display_gamma_ramp(ramp);
        int32_t pitch;
        void* m;
        ASSERT_EQ(lock_surface(surface_id::back, &m, &pitch), display_ok);
        // 256 x 256 holds each 16-bit value once, at the index equal to the value.
        for (uint32_t p = 0; p < 65536; p++)
            static_cast<uint16_t*>(m)[p] = static_cast<uint16_t>(p);
        unlock_surface(surface_id::back);
        ASSERT_EQ(flip_display(), display_ok);
        std::vector<uint16_t> out(65536);
        // 512 is the pitch of a packed line, 256 pixels of 2 bytes.
        ASSERT_EQ(copy_front_for_present(out.data(), 512), 1);
        int green_bits = is_565 ? 6 : 5, red_shift = is_565 ? 11 : 10;
        int32_t wrong = 0;
        for (uint32_t p = 0; p < 65536; p++) {
            int r = (p >> red_shift) & 31, g = (p >> 5) & ((1 << green_bits) - 1), b = p & 31;
            // Each ramp value is cut to its field's top bits. In 5-6-5, 0x0400 has green 32,
            // widened to 130; the ramp gives 39535, whose top six bits are 38, so 0x04C0 is
            // expected. In 5-5-5 the unused top bit must pass through unchanged.
            uint32_t expected = (ramp[0][expand(r, 5)] >> 11) << red_shift
                              | (ramp[1][expand(g, green_bits)] >> (16 - green_bits)) << 5
                              | ramp[2][expand(b, 5)] >> 11 | (is_565 ? 0 : p & 0x8000);
            wrong += out[p] != expected;
        }
        EXPECT_EQ(wrong, 0) << (is_565 ? "5-6-5" : "5-5-5");
    }
}
