// tests/platform/window_test.cpp
#include "platform/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/joystick.h"
#include "platform/sound.h"

// Checks which thread SDL's subsystems are started on, with a main window and without one. A hook
// sorts the flags of each start into one of two masks, according to whether the calling thread is
// the window thread, and the tests compare the masks.
static std::atomic<uint32_t> started_on_window_thread, started_elsewhere;

static void note_start(uint32_t flags)
{
    (platform::is_window_thread() ? started_on_window_thread : started_elsewhere) |= flags;
}

// The window thread pumps SDL's events: a subsystem started on another thread meanwhile races
// with the pump.
TEST(start_sdl_subsystem, the_joystick_and_sound_start_on_the_window_thread)
{
    ASSERT_EQ(platform::create_main_window("subsystems"), 1);
    // Set after the window is made, so only the starts asked for by the application thread are
    // recorded.
    platform::subsystem_start_hook = note_start;
    std::atomic<bool> finished{false};
    std::thread application([&] {
        platform::open_joystick();
        EXPECT_EQ(platform::open_sound_device(22050, 2), 1);
        finished.store(true);
    });
    platform::message m;
    // This thread has to keep taking messages until the other is done: the starts are expected to
    // run here, and a plain join would leave nobody to run them.
    while (!finished.load()) {
        platform::wait_message();
        while (platform::peek_message(&m)) {}
    }
    application.join();
    platform::subsystem_start_hook = nullptr;
    EXPECT_EQ(started_on_window_thread.load(), static_cast<uint32_t>(SDL_INIT_JOYSTICK | SDL_INIT_AUDIO));
    EXPECT_EQ(started_elsewhere.load(), 0u);
    platform::close_sound_device();
    platform::destroy_main_window();
}

TEST(start_sdl_subsystem, without_a_window_starts_on_the_callers_thread)
{
    platform::subsystem_start_hook = note_start;
    EXPECT_EQ(platform::start_sdl_subsystem(SDL_INIT_JOYSTICK), 1);
    platform::subsystem_start_hook = nullptr;
    EXPECT_EQ(started_elsewhere.load(), static_cast<uint32_t>(SDL_INIT_JOYSTICK));
}
