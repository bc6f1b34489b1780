// source/avionics/mfd/mfddraw.cpp
#include "source/avionics/mfd/mfddraw.h"

#include <cstdint>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/viewport.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/mfdkeys.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/weapons/fire.h"
#include "source/weapons/vekweap.h"

namespace skarn {

// ---- Shared drawing -----------------------------------------------------------------------------

uint16_t mfd_background_colour()
{
    // Built on each call as a 16-bit pixel, the form that clear_2d_rgb_viewport takes and that
    // set_2d_rgb_point receives elsewhere here.
    return GetRGBColour(0, 8, 0);
}

int32_t mfd_page_has_background()
{
    return cockpit_visible || !show_mfds_on_outside_view || view_mode == 21;
}

void set_mfd_window(const mfd_viewport& viewport)
{
    set_2d_viewport_and_window(viewport.x, viewport.y, viewport.width, viewport.height, mfd_window_min,
                               mfd_window_min, mfd_window_max, mfd_window_max);
}

void fill_mfd_page_background(const mfd_viewport& viewport)
{
    // Without a background the function returns before set_mfd_window, so the page goes on drawing
    // in whatever window was in place when it was called.
    if (!mfd_page_has_background())
        return;
    set_mfd_window(viewport);
    clear_2d_rgb_viewport(mfd_background_colour());
}

void print_mfd_text(int32_t x, int32_t y, const char* text)
{
    set_2d_text_position(x, y);
    print_text_string(text);
}

void mfd_off(const mfd_viewport& viewport, int32_t side)
{
    (void)side;
    set_mfd_window(viewport);
    // Clears without asking mfd_page_has_background, so a switched-off display is an opaque panel
    // in every view.
    clear_2d_rgb_viewport(mfd_background_colour());
    set_text_colour(COL_MFD_G13);
}

void mfd_damaged(const mfd_viewport& viewport, int32_t side)
{
    (void)side;
    draw_mfd_snowstorm(viewport.x, viewport.y, viewport.width, viewport.height);
}

void draw_mfd_snowstorm(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // An empty rectangle returns before the viewport is changed and before any random number is
    // used up.
    if (width <= 0 || height <= 0)
        return;
    // The loop below writes straight to screen memory and does not go through this viewport; it is
    // set for whatever is drawn next.
    set_2d_viewport_and_window(x, y, width, height, 0, 0, width, height);
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    const uint16_t grey = GetRGBColour(20, 20, 20);
    // Every pixel of the rectangle draws a fresh number, whether or not it is on the screen, so
    // the pattern does not depend on where the display sits.
    for (int32_t row = 0; row < height; row++) {
        // The sum is made in 64 bits so that a rectangle placed near the integer limits cannot
        // overflow before the bounds test.
        const int64_t sy = static_cast<int64_t>(y) + row;
        for (int32_t column = 0; column < width; column++) {
            const uint16_t colour = skarn::rand() % 10 < 6 ? grey : 0;
            const int64_t sx = static_cast<int64_t>(x) + column;
            // Nothing else clips the direct write below, so the pixel must pass both the inclusive
            // clip limits and the real size of the screen.
            if (sx < screen_x_min || sx > screen_x_max || sy < screen_y_min || sy > screen_y_max ||
                sx >= screen_width || sy >= screen_height || sx < 0 || sy < 0)
                continue;
            screen_line_start[sy][sx] = colour;
        }
    }
}

// Points from a to b inclusive every step along one axis; b below a walks down.
template <typename Plot>
static void dotted_points(int32_t a, int32_t b, int32_t step, Plot&& plot)
{
    // A zero step would loop for ever and a negative one would walk away from b.
    if (step <= 0)
        return;
    if (b >= a) {
        // The 64-bit counter can step past b even when b is close to the int32 limit. The end
        // itself gets a point only when the distance is a multiple of the step: from 0 to 10 by 4
        // plots 0, 4 and 8.
        for (int64_t v = a; v <= b; v += step)
            plot(static_cast<int32_t>(v));
    } else {
        for (int64_t v = a; v >= b; v -= step)
            plot(static_cast<int32_t>(v));
    }
}

void draw_horizontal_dotted_line(int32_t x1, int32_t x2, int32_t y, int32_t step, int32_t colour)
{
    dotted_points(x1, x2, step, [&](int32_t x) { set_2d_rgb_point(x, y, static_cast<uint16_t>(colour)); });
}

void draw_vertical_dotted_line(int32_t x, int32_t y1, int32_t y2, int32_t step, int32_t colour)
{
    dotted_points(y1, y2, step, [&](int32_t y) { set_2d_rgb_point(x, y, static_cast<uint16_t>(colour)); });
}

void draw_mfd_tracking_circle(int32_t r)
{
    const int32_t colour = COL_MFD_G13;
    const uint16_t pixel = static_cast<uint16_t>(colour);
    // Only one quadrant is calculated and each point is mirrored into the other three. The walk
    // stops at 80 degrees, so the points at 90 degrees, (r, 0) and (-r, 0), are not plotted by
    // this loop.
    for (int32_t degrees = 0; degrees <= 80; degrees += 10) {
        // Angles are binary, with 2^32 to the full turn, so one degree is 2^32 / 360, rounded to
        // 11930465.
        const binary_angle a = static_cast<binary_angle>(static_cast<uint32_t>(degrees * 11930465));
        // The table values are fractions scaled by 2^31. The product needs 64 bits, and the shift
        // brings it back to window units.
        const int32_t x = static_cast<int32_t>(static_cast<int64_t>(r) * table_sine(a) >> 31);
        const int32_t y = static_cast<int32_t>(static_cast<int64_t>(r) * table_cosine(a) >> 31);
        set_2d_rgb_point(x, y, pixel);
        set_2d_rgb_point(-x, y, pixel);
        set_2d_rgb_point(x, -y, pixel);
        set_2d_rgb_point(-x, -y, pixel);
    }
    // The short ticks reach five pixels either side of their centre with a dot on every second
    // pixel, at -5, -3, -1, 1, 3 and 5.
    const int32_t q = mfd_pixel, step = 2 * q;
    draw_horizontal_dotted_line(-5 * q, 5 * q, r, step, colour);
    draw_horizontal_dotted_line(-5 * q, 5 * q, -r, step, colour);
    draw_vertical_dotted_line(r, 5 * q, -5 * q, step, colour);
    draw_vertical_dotted_line(-r, 5 * q, -5 * q, step, colour);
    draw_horizontal_dotted_line(-r, r, 0, step, colour);
    draw_vertical_dotted_line(0, -r, r, step, colour);
    // Range ticks at one and two thirds of the radius, above and below the centre. With r = 10 the
    // third truncates to 3, giving ticks at 3, 7, -3 and -7.
    const int32_t third = r / 3;
    for (int32_t y : {third, -third, r - third, third - r})
        draw_horizontal_dotted_line(-5 * q, 5 * q, y, step, colour);
}

// ---- The MENU page ------------------------------------------------------------------------------

static constexpr int32_t menu_anchor(double v)
{
    return mfd_units(v);
}

// Values follow the field order of mfd_key: every key starts unboxed, with no size adjustment and
// with the same handler.
#define MENU_KEY(id, position, label, x, y) \
    {id, position, menu_anchor(x), menu_anchor(y), label, 0, handle_mfd_menu_button_press, 0}

// Each row's index must equal its id, because mfd_menu picks keys by index and the handler works
// from the id. HARM and MAV share button 4, so only one of them can be in a set. The unused rows
// carry button 0, which is FLIR's, and are not placed by this page.
mfd_key mfd_menu_button_data[mfd_menu_keys] = {
    MENU_KEY(0, 0, "FLIR", -12.343, 15.314),    MENU_KEY(1, 0, "", 0, 0),
    MENU_KEY(2, 3, "SLAM", 4.114, 15.314),      MENU_KEY(3, 4, "HARM", 9.143, 15.314),
    MENU_KEY(4, 4, "MAV", 9.600, 15.314),       MENU_KEY(5, 15, "SMS", -15.314, 12.800),
    MENU_KEY(6, 16, "RDR", -15.314, 7.543),     MENU_KEY(7, 19, "EAD", -15.314, -8.457),
    MENU_KEY(8, 5, "CHK", 14.857, 12.800),      MENU_KEY(9, 6, "ENG", 14.857, 7.543),
    MENU_KEY(10, 10, "FUEL", -12.343, -14.400), MENU_KEY(11, 0, "", 0, 0),
    MENU_KEY(12, 0, "FLIR", -12.343, 15.314),   MENU_KEY(13, 0, "", 0, 0),
    MENU_KEY(14, 3, "SLAM", 4.114, 15.314),     MENU_KEY(15, 4, "HARM", 9.143, 15.314),
    MENU_KEY(16, 4, "MAV", 9.600, 15.314),      MENU_KEY(17, 15, "SMS", -15.314, 12.800),
    MENU_KEY(18, 16, "RDR", -15.314, 7.543),    MENU_KEY(19, 19, "EAD", -15.314, -8.457),
    MENU_KEY(20, 5, "CHK", 14.857, 12.800),     MENU_KEY(21, 6, "ENG", 14.857, 7.543),
    MENU_KEY(22, 10, "FUEL", -12.343, -14.400), MENU_KEY(23, 0, "", 0, 0),
    MENU_KEY(24, 12, "MENU", -1.829, -14.400),  MENU_KEY(25, 12, "MENU", -1.829, -14.400),
};

#undef MENU_KEY

mfd_key_set mfd_lmenu_button_set, mfd_rmenu_button_set;
mfd_key_set mfd_glmenu_button_set, mfd_grmenu_button_set;

// The page each left key (0-10) chooses; 0 for the unused id 1.
static constexpr int32_t menu_key_pages[11] = {11, 0, 12, 4, 3, 7, 2, 14, 9, 5, 6};

void initialise_generic_menu_mfds()
{
    // Both keys sit on button 12. The sets are filled once rather than every frame, and repeating
    // the call just stores the same pointers again.
    place_key_on_mfd(&mfd_glmenu_button_set, &mfd_menu_button_data[menu_key_left_menu]);
    place_key_on_mfd(&mfd_grmenu_button_set, &mfd_menu_button_data[menu_key_right_menu]);
}

void mfd_menu(const mfd_viewport& viewport, int32_t side)
{
    // Rotation and origin left over from earlier drawing would turn or shift the labels.
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    fill_mfd_page_background(viewport);
    set_text_font(&rgb_3x5);
    set_text_colour(COL_MFD_Y13);

    mfd_key_set* set = side == 0 ? &mfd_lmenu_button_set : &mfd_rmenu_button_set;
    // Offsetting the base pointer lets the same key constants serve both displays: keys[2] is row
    // 2 on the left and row 14 on the right, both SLAM.
    mfd_key* keys = &mfd_menu_button_data[side == 0 ? 0 : menu_key_right];
    // A set keeps its pointers between frames, so without this a key whose condition no longer
    // holds would stay on its button.
    clear_mfd_button_set(set);
    if (flir_page_available())
        place_key_on_mfd(set, &keys[menu_key_flir]);
    if (is_weapon_fitted(45))
        place_key_on_mfd(set, &keys[menu_key_slam]);
    // One button serves both weapons; with any other weapon selected it stays blank.
    if (current_weapon == 42)
        place_key_on_mfd(set, &keys[menu_key_harm]);
    else if (current_weapon == 28)
        place_key_on_mfd(set, &keys[menu_key_mav]);
    for (int32_t id : {menu_key_sms, menu_key_rdr, menu_key_ead, menu_key_chk, menu_key_eng, menu_key_fuel})
        place_key_on_mfd(set, &keys[id]);
    // Comes last because it labels the buttons from the finished set, and because it makes that
    // set the one presses reach.
    draw_mfd_display(side == 0 ? 0 : side, set);
}

void overlay_generic_mfd_menu(const mfd_viewport& viewport, int32_t side)
{
    (void)viewport;
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    set_text_font(&rgb_3x5);
    set_text_colour(COL_MFD_Y13);
    // No background is filled, since the page underneath is already drawn. This call also makes
    // the MENU-only set the live one of the area.
    draw_mfd_display(side == 0 ? 0 : side, side == 0 ? &mfd_glmenu_button_set : &mfd_grmenu_button_set);
}

void handle_mfd_menu_button_press(mfd_key* key)
{
    const int32_t id = key->id;
    // The two generic MENU keys must be handled before the range test below, which would reject
    // them: 24 and 25 less 12 give 12 and 13, beyond the last left id.
    if (id == menu_key_left_menu) {
        set_pilot_lhs_mfd_mode(8);
        return;
    }
    if (id == menu_key_right_menu) {
        set_pilot_rhs_mfd_mode(8);
        return;
    }
    // Folds a right key onto its left twin to share one page table: id 18 becomes 6, and entry 6
    // is page 2.
    const int32_t left_id = id >= menu_key_right ? id - menu_key_right : id;
    // Keeps the index inside the eleven-entry table and drops the unused ids 1, 11, 13 and 23.
    if (id < 0 || left_id > menu_key_fuel || left_id == 1)
        return;
    // The side is decided by the original id, because left_id no longer tells the displays apart.
    if (id < menu_key_right)
        set_pilot_lhs_mfd_mode(menu_key_pages[left_id]);
    else
        set_pilot_rhs_mfd_mode(menu_key_pages[left_id]);
}

void select_mfd_menu_screen(int32_t display)
{
    if (display == 0)
        set_pilot_lhs_mfd_mode(8);
    else if (display == 1)
        set_pilot_rhs_mfd_mode(8);
}

} // namespace skarn
