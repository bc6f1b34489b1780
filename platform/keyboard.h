// platform/keyboard.h
#pragma once
#include <cstdint>

union SDL_Event;

namespace platform {

// A key as the window procedure sees it: set-1 scan code, extended flag, virtual-key code.
struct key_code_entry {
    uint8_t scan;
    uint8_t extended;
    uint8_t virtual_key;           // with Num Lock on, for keypad keys
    uint8_t virtual_key_no_num;    // keypad keys with Num Lock off; 0 = same as virtual_key
};

// The entry for an SDL scan code; scan 0 for keys the game does not know.
key_code_entry key_for_sdl_scancode(int sdl_scancode);

// The message key data: repeat count 1, scan code in bits 16-23, extended bit 24, Alt bit 29,
// previous state bit 30, transition bit 31.
uint32_t key_message_lparam(const key_code_entry& key, bool alt_down, bool was_down, bool release);

// Turns SDL key events into key messages (window thread); true when it took the event.
bool translate_key_event(const SDL_Event& event);

} // namespace platform
