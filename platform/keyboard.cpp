// platform/keyboard.cpp
#include "platform/keyboard.h"

#include <SDL.h>

#include "platform/window.h"

namespace platform {

// Turns SDL key events into the key messages a window procedure expects. translate_key_event finds
// the key's row in key_table through key_for_sdl_scancode, picks its virtual key by the Num Lock
// state, packs the message data with key_message_lparam and queues the result. The down array
// carries each key's state from one event to the next, without a lock, so events must arrive in
// order and on one thread.
struct sdl_key {
    int sdl;
    key_code_entry key;
};

// SDL scan codes to PC set-1 make codes and virtual keys.
static const sdl_key key_table[] = {
    {SDL_SCANCODE_ESCAPE, {0x01, 0, 0x1B, 0}},
    {SDL_SCANCODE_1, {0x02, 0, '1', 0}}, {SDL_SCANCODE_2, {0x03, 0, '2', 0}},
    {SDL_SCANCODE_3, {0x04, 0, '3', 0}}, {SDL_SCANCODE_4, {0x05, 0, '4', 0}},
    {SDL_SCANCODE_5, {0x06, 0, '5', 0}}, {SDL_SCANCODE_6, {0x07, 0, '6', 0}},
    {SDL_SCANCODE_7, {0x08, 0, '7', 0}}, {SDL_SCANCODE_8, {0x09, 0, '8', 0}},
    {SDL_SCANCODE_9, {0x0A, 0, '9', 0}}, {SDL_SCANCODE_0, {0x0B, 0, '0', 0}},
    {SDL_SCANCODE_MINUS, {0x0C, 0, 0xBD, 0}}, {SDL_SCANCODE_EQUALS, {0x0D, 0, 0xBB, 0}},
    {SDL_SCANCODE_BACKSPACE, {0x0E, 0, 0x08, 0}}, {SDL_SCANCODE_TAB, {0x0F, 0, 0x09, 0}},
    {SDL_SCANCODE_Q, {0x10, 0, 'Q', 0}}, {SDL_SCANCODE_W, {0x11, 0, 'W', 0}},
    {SDL_SCANCODE_E, {0x12, 0, 'E', 0}}, {SDL_SCANCODE_R, {0x13, 0, 'R', 0}},
    {SDL_SCANCODE_T, {0x14, 0, 'T', 0}}, {SDL_SCANCODE_Y, {0x15, 0, 'Y', 0}},
    {SDL_SCANCODE_U, {0x16, 0, 'U', 0}}, {SDL_SCANCODE_I, {0x17, 0, 'I', 0}},
    {SDL_SCANCODE_O, {0x18, 0, 'O', 0}}, {SDL_SCANCODE_P, {0x19, 0, 'P', 0}},
    {SDL_SCANCODE_LEFTBRACKET, {0x1A, 0, 0xDB, 0}}, {SDL_SCANCODE_RIGHTBRACKET, {0x1B, 0, 0xDD, 0}},
    {SDL_SCANCODE_RETURN, {0x1C, 0, 0x0D, 0}}, {SDL_SCANCODE_LCTRL, {0x1D, 0, 0x11, 0}},
    {SDL_SCANCODE_A, {0x1E, 0, 'A', 0}}, {SDL_SCANCODE_S, {0x1F, 0, 'S', 0}},
    {SDL_SCANCODE_D, {0x20, 0, 'D', 0}}, {SDL_SCANCODE_F, {0x21, 0, 'F', 0}},
    {SDL_SCANCODE_G, {0x22, 0, 'G', 0}}, {SDL_SCANCODE_H, {0x23, 0, 'H', 0}},
    {SDL_SCANCODE_J, {0x24, 0, 'J', 0}}, {SDL_SCANCODE_K, {0x25, 0, 'K', 0}},
    {SDL_SCANCODE_L, {0x26, 0, 'L', 0}}, {SDL_SCANCODE_SEMICOLON, {0x27, 0, 0xBA, 0}},
    {SDL_SCANCODE_APOSTROPHE, {0x28, 0, 0xDE, 0}}, {SDL_SCANCODE_GRAVE, {0x29, 0, 0xC0, 0}},
    {SDL_SCANCODE_LSHIFT, {0x2A, 0, 0x10, 0}}, {SDL_SCANCODE_BACKSLASH, {0x2B, 0, 0xDC, 0}},
    {SDL_SCANCODE_Z, {0x2C, 0, 'Z', 0}}, {SDL_SCANCODE_X, {0x2D, 0, 'X', 0}},
    {SDL_SCANCODE_C, {0x2E, 0, 'C', 0}}, {SDL_SCANCODE_V, {0x2F, 0, 'V', 0}},
    {SDL_SCANCODE_B, {0x30, 0, 'B', 0}}, {SDL_SCANCODE_N, {0x31, 0, 'N', 0}},
    {SDL_SCANCODE_M, {0x32, 0, 'M', 0}}, {SDL_SCANCODE_COMMA, {0x33, 0, 0xBC, 0}},
    {SDL_SCANCODE_PERIOD, {0x34, 0, 0xBE, 0}}, {SDL_SCANCODE_SLASH, {0x35, 0, 0xBF, 0}},
    {SDL_SCANCODE_RSHIFT, {0x36, 0, 0x10, 0}}, {SDL_SCANCODE_KP_MULTIPLY, {0x37, 0, 0x6A, 0}},
    {SDL_SCANCODE_LALT, {0x38, 0, 0x12, 0}}, {SDL_SCANCODE_SPACE, {0x39, 0, 0x20, 0}},
    {SDL_SCANCODE_CAPSLOCK, {0x3A, 0, 0x14, 0}},
    {SDL_SCANCODE_F1, {0x3B, 0, 0x70, 0}}, {SDL_SCANCODE_F2, {0x3C, 0, 0x71, 0}},
    {SDL_SCANCODE_F3, {0x3D, 0, 0x72, 0}}, {SDL_SCANCODE_F4, {0x3E, 0, 0x73, 0}},
    {SDL_SCANCODE_F5, {0x3F, 0, 0x74, 0}}, {SDL_SCANCODE_F6, {0x40, 0, 0x75, 0}},
    {SDL_SCANCODE_F7, {0x41, 0, 0x76, 0}}, {SDL_SCANCODE_F8, {0x42, 0, 0x77, 0}},
    {SDL_SCANCODE_F9, {0x43, 0, 0x78, 0}}, {SDL_SCANCODE_F10, {0x44, 0, 0x79, 0}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {0x45, 1, 0x90, 0}}, {SDL_SCANCODE_SCROLLLOCK, {0x46, 0, 0x91, 0}},
    {SDL_SCANCODE_KP_7, {0x47, 0, 0x67, 0x24}}, {SDL_SCANCODE_KP_8, {0x48, 0, 0x68, 0x26}},
    {SDL_SCANCODE_KP_9, {0x49, 0, 0x69, 0x21}}, {SDL_SCANCODE_KP_MINUS, {0x4A, 0, 0x6D, 0}},
    {SDL_SCANCODE_KP_4, {0x4B, 0, 0x64, 0x25}}, {SDL_SCANCODE_KP_5, {0x4C, 0, 0x65, 0x0C}},
    {SDL_SCANCODE_KP_6, {0x4D, 0, 0x66, 0x27}}, {SDL_SCANCODE_KP_PLUS, {0x4E, 0, 0x6B, 0}},
    {SDL_SCANCODE_KP_1, {0x4F, 0, 0x61, 0x23}}, {SDL_SCANCODE_KP_2, {0x50, 0, 0x62, 0x28}},
    {SDL_SCANCODE_KP_3, {0x51, 0, 0x63, 0x22}}, {SDL_SCANCODE_KP_0, {0x52, 0, 0x60, 0x2D}},
    {SDL_SCANCODE_KP_PERIOD, {0x53, 0, 0x6E, 0x2E}},
    {SDL_SCANCODE_NONUSBACKSLASH, {0x56, 0, 0xE2, 0}},
    {SDL_SCANCODE_F11, {0x57, 0, 0x7A, 0}}, {SDL_SCANCODE_F12, {0x58, 0, 0x7B, 0}},
    {SDL_SCANCODE_KP_ENTER, {0x1C, 1, 0x0D, 0}}, {SDL_SCANCODE_RCTRL, {0x1D, 1, 0x11, 0}},
    {SDL_SCANCODE_KP_DIVIDE, {0x35, 1, 0x6F, 0}}, {SDL_SCANCODE_PRINTSCREEN, {0x37, 1, 0x2C, 0}},
    {SDL_SCANCODE_RALT, {0x38, 1, 0x12, 0}}, {SDL_SCANCODE_PAUSE, {0x45, 0, 0x13, 0}},
    {SDL_SCANCODE_HOME, {0x47, 1, 0x24, 0}}, {SDL_SCANCODE_UP, {0x48, 1, 0x26, 0}},
    {SDL_SCANCODE_PAGEUP, {0x49, 1, 0x21, 0}}, {SDL_SCANCODE_LEFT, {0x4B, 1, 0x25, 0}},
    {SDL_SCANCODE_RIGHT, {0x4D, 1, 0x27, 0}}, {SDL_SCANCODE_END, {0x4F, 1, 0x23, 0}},
    {SDL_SCANCODE_DOWN, {0x50, 1, 0x28, 0}}, {SDL_SCANCODE_PAGEDOWN, {0x51, 1, 0x22, 0}},
    {SDL_SCANCODE_INSERT, {0x52, 1, 0x2D, 0}}, {SDL_SCANCODE_DELETE, {0x53, 1, 0x2E, 0}},
    {SDL_SCANCODE_LGUI, {0x5B, 1, 0x5B, 0}}, {SDL_SCANCODE_RGUI, {0x5C, 1, 0x5C, 0}},
    {SDL_SCANCODE_APPLICATION, {0x5D, 1, 0x5D, 0}},
};

// Indexed by SDL scan code rather than set-1 code, because keys can share the latter: left and
// right Ctrl are both 0x1D and would otherwise overwrite each other's state.
static bool down[SDL_NUM_SCANCODES];   // window thread only

// Returns a copy, so translate_key_event can change the virtual key without touching the table.
// The first matching row wins; a second row for the same SDL code would have no effect.
key_code_entry key_for_sdl_scancode(int sdl_scancode)
{
    for (const sdl_key& k : key_table)
        if (k.sdl == sdl_scancode)
            return k.key;
    return key_code_entry{0, 0, 0, 0};
}

// The up arrow (scan 0x48, extended) gives 0x01480001 when first pressed without Alt, 0x41480001
// while it repeats and 0xC1480001 when released.
uint32_t key_message_lparam(const key_code_entry& key, bool alt_down, bool was_down, bool release)
{
    // The repeat count stays 1 because a held key's repeats are not merged: each SDL event handled
    // queues its own message.
    uint32_t l = 1;
    l |= static_cast<uint32_t>(key.scan) << 16;
    // The extended bit is what tells apart keys with equal codes, such as Return and keypad Enter,
    // both scan 0x1C and virtual key 0x0D.
    if (key.extended)
        l |= 1u << 24;
    if (alt_down)
        l |= 1u << 29;
    if (was_down)
        l |= 1u << 30;
    if (release)
        l |= 1u << 31;
    return l;
}

// False means only that this is not a key event. Keys without a table row are still taken, but
// queue nothing and leave down unchanged.
bool translate_key_event(const SDL_Event& e)
{
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP)
        return false;
    int sc = e.key.keysym.scancode;
    // Keeps the index into down within its bounds.
    if (sc < 0 || sc >= SDL_NUM_SCANCODES)
        return true;
    key_code_entry key = key_for_sdl_scancode(sc);
    if (!key.scan)
        return true;
    bool release = e.type == SDL_KEYUP;
    bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
    // With Num Lock off, keypad 7 changes from virtual key 0x67 to 0x24, the one Home has. Its
    // scan code and clear extended flag stay, so the two keys can still be told apart. Rows with 0
    // in the last field, such as keypad minus, keep their virtual key.
    if (!(e.key.keysym.mod & KMOD_NUM) && key.virtual_key_no_num)
        key.virtual_key = key.virtual_key_no_num;
    // Must come before down is updated, or a first press would look like a repeat. A release
    // reports the key as previously down even if its press was never seen.
    uint32_t lparam = key_message_lparam(key, alt, release || down[sc], release);
    down[sc] = !release;
    // Alt held, or Alt or F10 themselves, make system key messages, as the system sends them.
    bool system = alt || key.virtual_key == 0x12 || key.virtual_key == 0x79;
    // Alt with F4 makes WM_SYSKEYDOWN with bit 29 set; F10 alone makes the same message with bit
    // 29 clear, since that bit follows the Alt modifier and not the kind of message.
    uint32_t msg = release ? (system ? WM_SYSKEYUP : WM_KEYUP) : (system ? WM_SYSKEYDOWN : WM_KEYDOWN);
    // Where intptr_t has 64 bits, the unsigned value widens with zeros, so a release is marked by
    // bit 31 and not by a negative number.
    queue_message(msg, key.virtual_key, static_cast<intptr_t>(lparam));
    return true;
}

} // namespace platform
