// library/system/keyboard.h
#pragma once
#include <array>
#include <cstdint>

#include "library/system/event.h"

namespace skarn {

// Key codes: bits 0-6 the scan code, 0x80 on release, 0x1000 Alt, 0x2000 Ctrl, 0x4000 Shift.
// In registrations 0x10000 matches every code with the same low byte and 0x20000 marks a held
// key served each frame by dispatch_down_keys; -1 marks the start of a layer.
enum : int32_t {
    KEY_RELEASE = 0x80,
    KEY_ALT = 0x1000,
    KEY_CTRL = 0x2000,
    KEY_SHIFT = 0x4000,
    KEY_LOW_BYTE = 0x10000,
    KEY_HELD = 0x20000,
};

using key_handler = int32_t (*)(int32_t key_code);

struct key_map_entry {
    int32_t key_code;       // or -1 for a layer mark
    int32_t tracked;        // track_register when registered
    key_handler handler;
    key_map_entry* next;
};

extern key_map_entry* first_key_map;
extern int32_t track_register;
extern const std::array<uint8_t, 128> normal_table;
extern const std::array<uint8_t, 128> shift_table;
extern int32_t global_i_just_created_to_fix_dodgy_windows_95_having_a_weird_problem_with_numlock_and_the_keys_on_keypad_being_pressed_with_shift_down;

// Key messages from the window thread: the virtual-key code and the message's key data.
void windows_keydown(uint32_t wparam, uint32_t lparam);
void windows_keyup(uint32_t wparam, uint32_t lparam);
void windows_key_int(int32_t code);

int32_t check_key(int32_t scan_code);
int32_t get_key_count(int32_t scan_code);
void clear_key_count(int32_t scan_code);
int32_t get_key_ascii(int32_t key_code);
int32_t do_key_event(const event_record* event);

key_map_entry* register_key(int32_t key_code, key_handler handler);
void unregister_key(int32_t key_code);
void change_the_function_the_key_calls(int32_t key_code, key_handler handler);
key_map_entry* get_keymap_for_this_key_call(int32_t key_code);
void set_key_track_status(int32_t value);
void unregister_tracked_keys();
void push_keyboard();
void pop_keyboard();
int32_t dispatch_key(int32_t key_code);
int32_t dispatch_down_keys(int32_t suppress);
int32_t is_aircraft_control_key(int32_t key_code);
void check_for_weird_win95_keyboard_problem();
void destroy_key_mappings();
int32_t get_scan_code_from_vcode(uint32_t virtual_key);

} // namespace skarn
