// tests/platform/keyboard_test.cpp
#include "platform/keyboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

// Checks that key messages are packed as Windows packs them: repeat count 1 in the low word, scan
// code 0x4D from bit 16, extended flag in bit 24, three more flags in bits 29 to 31.
TEST(key_message_lparam, is_built_as_the_window_system_builds_it)
{
    platform::key_code_entry right{0x4D, 1, 0x27, 0};
    EXPECT_EQ(platform::key_message_lparam(right, false, false, false), 0x014D0001u);
    EXPECT_EQ(platform::key_message_lparam(right, true, true, true), 0xE14D0001u);
    EXPECT_EQ(platform::key_for_sdl_scancode(SDL_SCANCODE_KP_8).virtual_key, 0x68);
    EXPECT_EQ(platform::key_for_sdl_scancode(SDL_SCANCODE_F13).scan, 0);
}
