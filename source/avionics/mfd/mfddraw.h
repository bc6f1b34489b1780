// source/avionics/mfd/mfddraw.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfd.h"      // mfd_viewport
#include "source/avionics/mfd/mfdkeys.h"

namespace skarn {

struct mfd_key_set;

// ---- Drawing services of the display pages ------------------------------------------------------
// Pages draw in the display's window, -16.0 .. +16.0 on both axes in 16.16 fixed point, y up,
// spread over the display's viewport by the framework.

// One pixel of a 140-pixel display, in window units.
constexpr int32_t mfd_pixel = 14979;
// A window position given in display units, as 16.16 (truncated).
constexpr int32_t mfd_units(double v)
{
    return static_cast<int32_t>(v * 65536.0);
}
constexpr int32_t mfd_window_min = -16 * 65536;
constexpr int32_t mfd_window_max = 16 * 65536;
// The page's window (-16 .. +16 on both axes) spread over the rectangle.
void set_mfd_window(const mfd_viewport& viewport);
// Prints at a window position with the current font and colour.
void print_mfd_text(int32_t x, int32_t y, const char* text);

// The dark green the pages lay under their symbols in the cockpit, as a pixel.
uint16_t mfd_background_colour();
// 1 when the page is drawn with its background: in the 2D cockpit, in the virtual cockpit, or
// whenever the floating displays of the outside views are not on show.
int32_t mfd_page_has_background();
// Fills the viewport with the background when the page has one (leaving the window over it).
void fill_mfd_page_background(const mfd_viewport& viewport);

// Page 0, a switched-off display: the background colour over the viewport.
void mfd_off(const mfd_viewport& viewport, int32_t side);
// Page 1, a failed display: the snowstorm over the viewport.
void mfd_damaged(const mfd_viewport& viewport, int32_t side);
// Pixel noise over the rectangle of the active screen, a fresh pattern each call: grey where
// rand() % 10 is below 6, black elsewhere. Leaves the 2D viewport on the rectangle with a
// window of one unit per pixel.
void draw_mfd_snowstorm(int32_t x, int32_t y, int32_t width, int32_t height);

// Single points every step from the first end to the second inclusive (window units); a second
// end below the first walks down.
void draw_horizontal_dotted_line(int32_t x1, int32_t x2, int32_t y, int32_t step, int32_t colour);
void draw_vertical_dotted_line(int32_t x, int32_t y1, int32_t y2, int32_t step, int32_t colour);
// The seeker tracking symbol of the Maverick and SLAM seeker pages: a dotted circle of radius r
// window units with its cross and range ticks.
void draw_mfd_tracking_circle(int32_t r);

// ---- The MENU page (page 8) ---------------------------------------------------------------------
// Ids 0-11 the left display's keys, 12-23 the right's (1, 11, 13 and 23 unused), 24 and 25 the
// MENU keys of the generic left and right sets other pages carry.
constexpr int32_t mfd_menu_keys = 26;
enum : int32_t {
    menu_key_flir = 0,
    menu_key_slam = 2,
    menu_key_harm = 3,
    menu_key_mav = 4,
    menu_key_sms = 5,
    menu_key_rdr = 6,
    menu_key_ead = 7,
    menu_key_chk = 8,
    menu_key_eng = 9,
    menu_key_fuel = 10,
    menu_key_right = 12,            // added to a left key's id for the right display's key
    menu_key_left_menu = 24,
    menu_key_right_menu = 25,
};
extern mfd_key mfd_menu_button_data[mfd_menu_keys];
// The MENU page of each side, rebuilt every frame, and the two sets holding only MENU.
extern mfd_key_set mfd_lmenu_button_set, mfd_rmenu_button_set;
extern mfd_key_set mfd_glmenu_button_set, mfd_grmenu_button_set;

// Flight start: MENU key 24 into the left generic set, 25 into the right.
void initialise_generic_menu_mfds();
void mfd_menu(const mfd_viewport& viewport, int32_t side);
// The MENU button drawn over the fuel, engine, checklist and attitude pages.
void overlay_generic_mfd_menu(const mfd_viewport& viewport, int32_t side);
// Puts the key's page on its display, with the framework's swap rule.
void handle_mfd_menu_button_press(mfd_key* key);
// MENU on display 0 (left) or 1 (right); any other display nothing.
void select_mfd_menu_screen(int32_t display);

} // namespace skarn
