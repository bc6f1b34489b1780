// source/avionics/mfd/mfdbuttn.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfdkeys.h"

namespace skarn {

// The twenty push buttons around each DDI and the MPCD: their rectangles for the cockpit's
// resolution, the labels a page's key set puts on them, and the presses that reach the set by
// the cockpit pointer, the HOTAS cursor, the pointer over the floating DDIs and the letter keys.
// All of it runs on the game thread.

// Areas: 0 left DDI, 1 right DDI, 2 MPCD; 4 is none.
constexpr int32_t mfd_display_areas = 3;
constexpr int32_t mfd_no_display = 4;
// Cockpit coordinates: the pointer plus the panorama's scroll offsets.
extern mfd_display_area mfd_display_data[mfd_display_areas];
// The same for the HOTAS cursor: screens are the movable display rectangles, buttons relative to
// the screen's top-left corner.
extern mfd_display_area mfd_hotas_display_data[mfd_display_areas];
constexpr int32_t MFD_BUTTON_EXTRA_HIT_SIZE = 5;
extern int32_t current_box_size;
extern int32_t cock_10, cock_150, cock_330, cock_470, cock_490, cock_630;
// The floating DDIs' button rectangles (y before the move down by [320 m]).
extern mfd_rect out_side_mfd_button_positions[2][mfd_buttons];

// Flight start: the floating-DDI buttons; the first time of the run only the resolution's
// table, grown and scaled; then the HOTAS areas.
void initialise_mfd_button_system();
// Set once the tables are grown and scaled: a second flight must not grow them again.
extern bool mfd_button_tables_built;
void setup_outside_mfd_button_positions_according_to_what_res_we_are_in();
void build_hotas_mfd_key_system();

// Labels the set's buttons in the current viewport (the page has set font and colour) and makes
// the set the live one of the area.
void draw_mfd_display(int32_t display, mfd_key_set* set);
void draw_box_around_selected_button(int32_t position, const mfd_key* key, int32_t vertical);
// The live set of an area, while its page drew it on the last drawn frame; else null.
mfd_key_set* live_mfd_key_set(int32_t display);

int32_t find_mfd_mouse_area(int32_t x, int32_t y);
int32_t find_mfd_hotas_mouse_area(int32_t x, int32_t y);
int32_t find_mfd_mouse_area_external(int32_t x, int32_t y, int32_t* rx, int32_t* ry);
void find_mfd_button(int32_t x, int32_t y, int32_t* display, int32_t* position);
void find_mfd_hotas_button(int32_t x, int32_t y, int32_t* display, int32_t* position);
void find_mfd_button_external(int32_t x, int32_t y, int32_t* display, int32_t* position);
int32_t check_if_mfd_button_selected(int32_t x, int32_t y, int32_t display, int32_t position);
int32_t check_if_mfd_hotas_button_selected(int32_t x, int32_t y, int32_t display, int32_t position);
int32_t check_if_mfd_button_external_selected(int32_t x, int32_t y, int32_t display, int32_t position);

// The per-frame press dispatch of each path.
void scan_for_mouse_selected_mfd_button();
void scan_for_hotas_selected_mfd_button();
void scan_for_mouse_selected_mfd_button_external_view();
// The pointer's shape the dispatch last gave the in-game pointer: 0 arrow, 1 over a pressable
// button, 3 over the MPCD's screen, 4 over a DDI showing the radar page.
extern int32_t mfd_pointer_shape;

// Ctrl+Shift, Alt+Shift and Alt+Ctrl with a letter A-T press a button of the left DDI, the
// right DDI or the MPCD, clockwise from the top-left.
constexpr int32_t mfd_letter_count = 20;
extern const uint8_t mfd_letter_scan_codes[mfd_letter_count];
extern const int32_t mfd_letter_buttons[mfd_letter_count];
void emulate_mouse_click_on_mfd_buttons(int32_t key_code);

} // namespace skarn
