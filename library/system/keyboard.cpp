// library/system/keyboard.cpp
#include "library/system/keyboard.h"

#include <atomic>
#include <cstdlib>
#include <utility>

#include "library/debug/debug.h"
#include "library/system/thread.h"
#include "library/system/timer.h"

namespace skarn {

// Turns window key messages into key codes and queued events, and routes codes to registered
// handlers. A message first updates the shared key_down flags, the modifier bits are worked out
// from those, and the code is posted to the event ring; do_key_event later hands a taken event's
// code to dispatch_key. Handlers sit in one linked list, newest first, cut into layers by marks,
// and dispatching stops at the first mark, so only the top layer responds. Held keys take a
// separate path through the key_held counters and dispatch_down_keys.
key_map_entry* first_key_map;
int32_t track_register;
int32_t global_i_just_created_to_fix_dodgy_windows_95_having_a_weird_problem_with_numlock_and_the_keys_on_keypad_being_pressed_with_shift_down;

static int32_t& keypad_fix_count =
    global_i_just_created_to_fix_dodgy_windows_95_having_a_weird_problem_with_numlock_and_the_keys_on_keypad_being_pressed_with_shift_down;
static bool exit_registered;

// Characters by scan code; everything not listed is 0.
static constexpr uint8_t make_table(bool shifted, int index)
{
    // Each string covers a run of neighbouring scan codes, so index 18 gives row16[2], an 'e'. A
    // string must keep the length of its run, or the last codes would read its terminator or
    // beyond.
    const char* row2 = shifted ? "!@#$%^&*()_+" : "1234567890-=";
    const char* row16 = shifted ? "QWERTYUIOP{}" : "qwertyuiop[]";
    const char* row30 = shifted ? "ASDFGHJKL:\"" : "asdfghjkl;`";
    const char* row44 = shifted ? "ZXCVBNM<>?" : "zxcvbnm,./";
    if (index == 1) return 27;
    if (index >= 2 && index <= 13) return static_cast<uint8_t>(row2[index - 2]);
    if (index == 14) return 8;
    if (index == 15) return 9;
    if (index >= 16 && index <= 27) return static_cast<uint8_t>(row16[index - 16]);
    if (index == 28) return 10;
    if (index >= 30 && index <= 40) return static_cast<uint8_t>(row30[index - 30]);
    if (index >= 44 && index <= 53) return static_cast<uint8_t>(row44[index - 44]);
    if (index == 57) return ' ';
    if (index == 86) return shifted ? 0 : '\\';
    return 0;
}

// Expands to one make_table call per index, so element i belongs to scan code i.
template <bool shifted, int... i>
static constexpr auto build_table(std::integer_sequence<int, i...>)
{
    return std::array<uint8_t, 128>{make_table(shifted, i)...};
}

const std::array<uint8_t, 128> normal_table = build_table<false>(std::make_integer_sequence<int, 128>{});
const std::array<uint8_t, 128> shift_table = build_table<true>(std::make_integer_sequence<int, 128>{});

static uint8_t key_is_down(int32_t scan)
{
    return std::atomic_ref<uint8_t>(db_16bit.key_down[scan & 0x7F]).load(std::memory_order_relaxed);
}

void windows_key_int(int32_t c)
{
    // Stored before the modifiers are looked up, so a modifier's press already carries its own bit
    // and its release no longer does: with nothing else held, left Shift goes out as 0x402A and
    // comes back as 0xAA.
    std::atomic_ref<uint8_t>(db_16bit.key_down[c & 0x7F]).store((c & 0x80) ? 0 : 1);
    int32_t code = c & 0xFF;
    if (key_is_down(42) || key_is_down(54))
        code |= KEY_SHIFT;
    if (key_is_down(29))
        code |= KEY_CTRL;
    if (key_is_down(56))
        code |= KEY_ALT;
    // The character stays 0 here, as get_event fills it in. A full ring drops the event, but
    // key_down is already up to date.
    event_record e{1, code, 0, 0, read_flag(db_16bit.tick_count)};
    intr_post_event(&e);
}

void windows_keydown(uint32_t, uint32_t lparam)
{
    // Bit 24 marks an extended key, which is announced by a code of its own, 0xE0. That code has
    // the release bit set, so it yields no character.
    if (lparam & (1u << 24))
        windows_key_int(0xE0);
    int32_t scan = static_cast<int32_t>((lparam >> 16) & 0xFF);
    if (scan)
        windows_key_int(scan);
}

void windows_keyup(uint32_t vk, uint32_t lparam)
{
    // Releasing one of these keypad keys starts a countdown of two calls to
    // check_for_weird_win95_keyboard_problem.
    if ((vk >= 0x60 && vk <= 0x6B) || vk == 0x6D || vk == 0x6F)
        store_flag(keypad_fix_count, 2);
    if (lparam & (1u << 24))
        windows_key_int(0xE0);
    windows_key_int(static_cast<int32_t>((lparam >> 16) & 0xFF) | 0x80);
}

int32_t check_key(int32_t scan_code) { return key_is_down(scan_code); }

int32_t get_key_count(int32_t scan_code)
{
    return read_flag(db_16bit.key_held[scan_code & 0x7F]);
}

void clear_key_count(int32_t scan_code)
{
    store_flag(db_16bit.key_held[scan_code & 0x7F], 0);
}

static void clear_held_counters()
{
    for (int s = 0; s <= 126; s++)
        clear_key_count(s);
}

int32_t get_key_ascii(int32_t k)
{
    // The order decides: a release has no character; Alt moves the scan code to the high byte, so
    // 0x101E gives 0x1E00 even with Ctrl or Shift; Ctrl keeps the low five bits, so 'a', 0x61,
    // becomes 1.
    if (k & KEY_RELEASE)
        return 0;
    if (k & KEY_ALT)
        return (k & 0x7F) << 8;
    int32_t c = (k & KEY_SHIFT) ? shift_table[k & 0x7F] : normal_table[k & 0x7F];
    if (k & KEY_CTRL)
        c &= 0x1F;
    return c;
}

int32_t do_key_event(const event_record* e)
{
    int32_t k = e->z;
    switch (k & 0x7F) {
    // Ctrl, both Shifts and Alt count as handled, pressed or released, and are not dispatched.
    case 29: case 42: case 54: case 56:
        return 1;
    default:
        break;
    }
    switch (k) {
    // The whole code is compared: 0x6049 is Ctrl and Shift with scan code 73, 0x7049 adds Alt, and
    // a release does not match because of its 0x80.
    case 0x6049: case 0x7049: case 0x604F: case 0x6051: case 0x7051:
        move_monitor(k, 0);
        return 1;
    case 0:
        return 1;
    default:
        return dispatch_key(k);
    }
}

// Adds at the head, so a new entry hides an older one with the same code in its layer until it is
// unregistered. Returns null when allocation fails, with the list unchanged.
key_map_entry* register_key(int32_t key_code, key_handler handler)
{
    if (!exit_registered) {
        exit_registered = true;
        register_exit(destroy_key_mappings);
    }
    auto* entry = static_cast<key_map_entry*>(std::malloc(sizeof(key_map_entry)));
    if (!entry)
        return nullptr;
    *entry = key_map_entry{key_code, track_register, handler, first_key_map};
    first_key_map = entry;
    return entry;
}

// The link to the first entry of the current layer with the code, or none.
static key_map_entry** find_in_layer(int32_t key_code)
{
    // Walks the links rather than the entries, so a caller can unhook the first entry and a middle
    // one in the same way.
    for (key_map_entry** link = &first_key_map; *link && (*link)->key_code != -1;
         link = &(*link)->next)
        if ((*link)->key_code == key_code)
            return link;
    return nullptr;
}

void unregister_key(int32_t key_code)
{
    key_map_entry** link = find_in_layer(key_code);
    if (!link)
        return;
    key_map_entry* entry = *link;
    *link = entry->next;
    std::free(entry);
}

void change_the_function_the_key_calls(int32_t key_code, key_handler handler)
{
    if (key_map_entry** link = find_in_layer(key_code))
        (*link)->handler = handler;
}

key_map_entry* get_keymap_for_this_key_call(int32_t key_code)
{
    key_map_entry** link = find_in_layer(key_code);
    return link ? *link : nullptr;
}

void set_key_track_status(int32_t value) { track_register = value; }

void unregister_tracked_keys()
{
    // This walk does not stop at layer marks, so tracked entries of lower layers go too. After a
    // removal the link stays put, as it already leads to the next entry.
    key_map_entry** link = &first_key_map;
    while (*link) {
        key_map_entry* entry = *link;
        if (entry->tracked == 1) {
            *link = entry->next;
            std::free(entry);
        } else {
            link = &entry->next;
        }
    }
}

void push_keyboard()
{
    // The mark hides the older entries until pop_keyboard, and clearing the counters keeps earlier
    // hold counts from being served to the new layer.
    register_key(-1, nullptr);
    clear_held_counters();
}

void pop_keyboard()
{
    key_map_entry* entry = first_key_map;
    while (entry && entry->key_code != -1)
        entry = entry->next;
    // With no mark left, only the bottom layer remains, and it is emptied completely.
    if (!entry) {
        destroy_key_mappings();
        clear_held_counters();
        return;
    }
    // Taken before the loop, which frees the mark along with the entries above it.
    key_map_entry* rest = entry->next;
    for (key_map_entry* e = first_key_map; e != rest;) {
        key_map_entry* next = e->next;
        std::free(e);
        e = next;
    }
    first_key_map = rest;
}

int32_t dispatch_key(int32_t k)
{
    for (key_map_entry* e = first_key_map; e && e->key_code != -1; e = e->next) {
        if (e->key_code & KEY_HELD)
            continue;
        // A KEY_LOW_BYTE entry ignores the modifiers but not the release bit: 0x1001E accepts 0x1E
        // and 0x401E, not 0x9E.
        bool match = (e->key_code & KEY_LOW_BYTE) ? (e->key_code & 0xFF) == (k & 0xFF)
                                                  : e->key_code == k;
        // The first match ends the search, even with a null handler. The entry is not touched
        // after the call, so a handler may unregister keys or change layers.
        if (match)
            return e->handler ? e->handler(k) : 0;
    }
    return 0;
}

int32_t dispatch_down_keys(int32_t suppress)
{
    for (key_map_entry* e = first_key_map; e && e->key_code != -1; e = e->next) {
        if (!(e->key_code & KEY_HELD))
            continue;
        int32_t scan = e->key_code & 0x7F;
        if (get_key_count(scan) == 0)
            continue;
        clear_key_count(scan);
        bool qualifies = true;
        // Only a missing modifier disqualifies an entry; an extra one does not, so an entry
        // without modifier bits also runs with Shift down.
        if ((e->key_code & KEY_SHIFT) && !key_is_down(42) && !key_is_down(54))
            qualifies = false;
        if ((e->key_code & KEY_CTRL) && !key_is_down(29))
            qualifies = false;
        if ((e->key_code & KEY_ALT) && !key_is_down(56))
            qualifies = false;
        if (!qualifies)
            continue;
        if (suppress && is_aircraft_control_key(e->key_code))
            return 0;
        return e->handler ? e->handler(e->key_code) : 0;
    }
    return 0;
}

int32_t is_aircraft_control_key(int32_t key_code)
{
    static const int32_t always_active[] = {
        1, 15, 59, 65, 67, 68, 88, 0x100E, 0x1048, 0x104B, 0x104D, 0x1050,
        0x2010, 0x2012, 0x2019, 0x2043, 0x2044, 0x2058, 0x4042,
    };
    // Codes are compared whole, flag bits included: 0x1048 is listed, while 0x48 is not and yields
    // 1.
    for (int32_t c : always_active)
        if (c == key_code)
            return 0;
    return 1;
}

void check_for_weird_win95_keyboard_problem()
{
    // Counts 2, 1, 0, and on reaching 0 sends a release with scan code 0x36, the right Shift,
    // which clears its key_down flag. Virtual key 0x10 lies outside the keypad test in
    // windows_keyup, so the countdown does not restart.
    int32_t c = read_flag(keypad_fix_count);
    if (c <= 0)
        return;
    store_flag(keypad_fix_count, c - 1);
    if (c - 1 == 0)
        windows_keyup(0x10, 0xC0360001u);
}

void destroy_key_mappings()
{
    while (first_key_map) {
        key_map_entry* next = first_key_map->next;
        std::free(first_key_map);
        first_key_map = next;
    }
}

int32_t get_scan_code_from_vcode(uint32_t vk)
{
    if (vk > 254)
        return 0;
    // The digit row runs 1 to 9 and then 0: '1' gives 2, '9' gives 10 and '0' gives 11.
    if (vk >= '0' && vk <= '9')
        return vk == '0' ? 11 : static_cast<int32_t>(vk - '0' + 1);
    if (vk >= 'A' && vk <= 'Z') {
        static const uint8_t letters[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                            49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
        return letters[vk - 'A'];
    }
    // F11 and F12 do not continue this run, which ends at 68, so the switch handles them.
    if (vk >= 0x70 && vk <= 0x79)       // F1 .. F10
        return static_cast<int32_t>(vk - 0x70 + 59);
    switch (vk) {
    case 0x08: return 14;   // Backspace
    case 0x09: return 15;   // Tab
    case 0x0D: return 28;   // Enter
    case 0x10: case 0xA0: return 42;    // Shift, left Shift
    case 0xA1: return 54;   // right Shift
    case 0x11: return 29;   // Ctrl
    case 0x12: return 56;   // Alt
    case 0x13: case 0x90: return 69;    // Pause, Num Lock
    case 0x14: return 58;   // Caps Lock
    case 0x1B: return 1;    // Escape
    case 0x20: return 57;   // Space
    case 0x21: case 0x69: return 73;    // PgUp, keypad 9
    case 0x22: case 0x63: return 81;    // PgDn, keypad 3
    case 0x23: case 0x61: return 79;    // End, keypad 1
    case 0x24: case 0x67: return 71;    // Home, keypad 7
    case 0x25: case 0x64: return 75;    // Left, keypad 4
    case 0x26: case 0x68: return 72;    // Up, keypad 8
    case 0x27: case 0x66: return 77;    // Right, keypad 6
    case 0x28: case 0x62: return 80;    // Down, keypad 2
    case 0x2D: case 0x60: return 82;    // Insert, keypad 0
    case 0x2E: case 0x6E: return 83;    // Delete, keypad decimal point
    case 0x65: return 76;   // keypad 5
    case 0x6A: return 55;   // keypad multiply
    case 0x6B: return 78;   // keypad add
    case 0x6D: return 74;   // keypad subtract
    case 0x6F: return 53;   // keypad divide
    case 0x7A: return 87;   // F11
    case 0x7B: return 88;   // F12
    case 0x91: return 70;   // Scroll Lock
    case 0xBC: return 51;   // comma
    case 0xBE: return 52;   // full stop
    case 0xDB: return 26;   // [
    case 0xDD: return 27;   // ]
    default: return 0;
    }
}

} // namespace skarn
