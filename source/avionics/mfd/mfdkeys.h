// source/avionics/mfd/mfdkeys.h
#pragma once
#include <cstdint>

namespace skarn {

// The push buttons of the display pages. A page keeps its keys in an initialised table; each
// frame it fills a key set with the keys it wants and draws the set (draw_mfd_display,
// mfdbuttn.h), which labels the twenty buttons around the display and makes the set the one
// presses reach.
struct mfd_key;
using mfd_key_handler = void (*)(mfd_key* key);
// A drag inside the display's screen: pixels from the screen's top-left corner and the mouse
// buttons (0 when the drag ends).
using mfd_mouse_handler = void (*)(int32_t x, int32_t y, int32_t buttons);

constexpr int32_t mfd_label_size = 12;
struct mfd_key {
    int32_t id;                 // the page's own key number
    int32_t position;           // button 0-19
    int32_t x, y;               // label anchor, 16.16 display-window units
    char label[mfd_label_size]; // NUL-terminated; empty draws nothing; "@" + letter an arrow
    int32_t boxed;              // 1 draws a box around the label
    mfd_key_handler handler;    // none: the key cannot be pressed
    int32_t value;              // the box's size adjustment in pixels
};

// Buttons: 0-4 the top row left to right, 5-9 the right column top to bottom, 10-14 the bottom
// row left to right, 15-19 the left column top to bottom.
constexpr int32_t mfd_buttons = 20;
struct mfd_key_set {
    mfd_key* keys[mfd_buttons];     // by button; null a blank button
    mfd_mouse_handler mouse_handler;
    int32_t display;                // the area the set was last drawn on: 0, 1 the DDIs, 2 the MPCD
};

struct mfd_rect {
    int32_t x1, y1, x2, y2;
};
struct mfd_button_rect {
    int32_t x1, y1, x2, y2;
    int32_t vertical;               // 1: the label is printed one character under the other
};
// A display with its button frame. The live set answers presses only while its page drew it on
// the last drawn frame (drawn_frame, of the frame counter).
struct mfd_display_area {
    mfd_rect outer;
    mfd_rect screen;
    mfd_button_rect buttons[mfd_buttons];
    mfd_key_set* live_set;          // null until a page has drawn on the area
    int32_t drawn_frame;
};

// All twenty buttons blank; the handler and display fields stay.
void clear_mfd_button_set(mfd_key_set* set);
void clear_button_set(mfd_key_set* set);
void place_key_on_mfd(mfd_key_set* set, mfd_key* key);
void place_blank_key_on_mfd(mfd_key_set* set, int32_t position);
void add_mouse_handler_to_mfd(mfd_key_set* set, mfd_mouse_handler handler);
void set_box_status_on_mfd_key(mfd_key* key, int32_t value);
int32_t get_box_status_on_mfd_key(const mfd_key* key);
// The label copied in, cut at 11 characters.
void set_mfd_key_label(mfd_key* key, const char* label);

} // namespace skarn
