// source/avionics/mfd/mfdbuttn.cpp
#include "source/avionics/mfd/mfdbuttn.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/poly2d.h"
#include "library/2dvisual/viewport.h"
#include "library/graphics/block.h"
#include "library/graphics/font.h"
#include "library/system/keyboard.h"
#include "source/avionics/hotas/hotas.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/vcmouse.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/gameloop.h"
#include "source/sound/gamefx.h"

namespace skarn {

// Turns pointer positions and key chords into presses on the twenty buttons around each display.
// Each page hands its key set to draw_mfd_display, which prints the labels and records the set
// with the frame number; the hit tests then read that set through live_mfd_key_set, so only a
// freshly drawn page can be pressed. Three pointer paths share one press protocol, each with its
// own rectangles and press state. initialise_mfd_button_system must run first, since it fills the
// rectangles. This table holds button edges in the mouse path's coordinates, not relative to the
// screen.
mfd_display_area mfd_display_data[mfd_display_areas];
// Here the buttons are relative to the top-left corner of the display's screen, while outer and
// screen are absolute and copied from moveable_displays. A moved display therefore needs only
// build_hotas_mfd_key_system again.
mfd_display_area mfd_hotas_display_data[mfd_display_areas];
int32_t current_box_size = 16;
// Scaled edges of the two floating DDIs: the left one starts at cock_10, the right one at
// cock_490, and both span cock_330 to cock_470 vertically. They follow the resolution only when
// the setup function below runs.
int32_t cock_10, cock_150, cock_330, cock_470, cock_490, cock_630;
// Stored 320 scaled units above where the buttons are hit; button_contains adds that shift at each
// test.
mfd_rect out_side_mfd_button_positions[2][mfd_buttons];
// The last cursor shape chosen by the mouse scans: 0 plain, 1 over a pressable button, 3 over
// display 2's screen, 4 over a DDI showing the radar page.
int32_t mfd_pointer_shape;

// ---- Geometry ------------------------------------------------------------------------------------

// One display's buttons as the tables give them: rows of five along the top and bottom, columns
// of five down the sides, at a fixed step.
struct mfd_button_layout {
    int32_t top_x, step_x, width;           // top and bottom rows: x1 = top_x + step_x k, x2 = x1 + width
    int32_t top_y1, top_y2, bottom_y1, bottom_y2;
    int32_t right_y, step_y, height;        // side columns: y1 = right_y + step_y k, y2 = y1 + height
    int32_t right_x1, right_x2, left_x1, left_x2;
};

// Fixes the numbering the key sets rely on: 0-4 along the top and 10-14 along the bottom, both
// left to right, 5-9 down the right side and 15-19 down the left, both top to bottom. The last
// value of each record is the vertical flag, 1 on the sides. With top_x 65, step 23 and width 12,
// button 2 spans x 111 to 123.
static void lay_out_buttons(mfd_display_area& a, const mfd_button_layout& l)
{
    for (int32_t k = 0; k < 5; k++) {
        const int32_t x1 = l.top_x + l.step_x * k, y1 = l.right_y + l.step_y * k;
        a.buttons[k] = {x1, l.top_y1, x1 + l.width, l.top_y2, 0};
        a.buttons[5 + k] = {l.right_x1, y1, l.right_x2, y1 + l.height, 1};
        a.buttons[10 + k] = {x1, l.bottom_y1, x1 + l.width, l.bottom_y2, 0};
        a.buttons[15 + k] = {l.left_x1, y1, l.left_x2, y1 + l.height, 1};
    }
}

// Outer bounds in 640 x 480 units, used with all three button tables and scaled later. The ring
// between outer and screen holds the buttons: on the left DDI it is 17 wide (31 to 48) around
// buttons 12 wide.
static constexpr mfd_rect table_outer[mfd_display_areas] = {
    {31, 376, 204, 549}, {435, 376, 608, 549}, {214, 564, 425, 775}};
static constexpr mfd_rect table_screen[mfd_display_areas] = {
    {48, 393, 187, 532}, {452, 393, 591, 532}, {233, 583, 406, 756}};

// The 640 x 480 table (0), the 800 x 600 one (1) and the 1024 x 768 one (2).
static constexpr mfd_button_layout button_layouts[3][mfd_display_areas] = {
    {{65, 23, 12, 376, 388, 537, 549, 409, 23, 12, 192, 204, 31, 43},
     {470, 23, 12, 376, 388, 537, 549, 409, 23, 12, 596, 608, 435, 447},
     {251, 31, 13, 564, 577, 763, 776, 601, 31, 13, 413, 426, 214, 227}},
    {{82, 28, 18, 470, 488, 671, 689, 512, 28, 18, 239, 257, 38, 56},
     {587, 28, 18, 470, 488, 671, 689, 512, 28, 18, 744, 762, 543, 561},
     {315, 38, 18, 705, 723, 954, 972, 752, 38, 18, 516, 534, 267, 285}},
    {{102, 37, 24, 601, 624, 858, 881, 653, 37, 23, 306, 330, 48, 72},
     {750, 37, 24, 601, 624, 858, 881, 653, 37, 23, 952, 976, 694, 718},
     {401, 49, 24, 902, 925, 1220, 1243, 960, 50, 23, 659, 683, 341, 365}},
};

// A table's display areas, with the buttons that break the pattern.
static void copy_button_table(mfd_display_area* areas, int32_t table)
{
    for (int32_t d = 0; d < mfd_display_areas; d++) {
        areas[d].outer = table_outer[d];
        areas[d].screen = table_screen[d];
        lay_out_buttons(areas[d], button_layouts[table][d]);
    }
    // The regular pattern would give 264, 776 and 645 for these three edges, and 605 for the one
    // in table 1. The overrides must follow lay_out_buttons, which would otherwise overwrite them.
    if (table == 0) {
        areas[2].buttons[0].x2 = 262;
        areas[2].buttons[14].y2 = 773;
        areas[2].buttons[16].y2 = 635;
    } else if (table == 1) {
        areas[1].buttons[10].x2 = 623;
    }
}

static void copy_hotas_button_table()
{
    // Offsets from the screen's corner in 640 x 480 units. There is one set for all resolutions,
    // so the initialiser scales it whichever table it picks for the mouse.
    const mfd_button_layout ddi = {17, 23, 12, 0, 10, 129, 139, 16, 23, 12, 129, 139, 0, 10};
    const mfd_button_layout mpcd = {18, 31, 13, 0, 10, 163, 173, 18, 31, 13, 163, 173, 0, 10};
    lay_out_buttons(mfd_hotas_display_data[0], ddi);
    lay_out_buttons(mfd_hotas_display_data[1], ddi);
    lay_out_buttons(mfd_hotas_display_data[2], mpcd);
    // Button 7 starts at 62 as the pattern has it (16 + 2 x 23) but ends at 79 instead of 74.
    for (int32_t d = 0; d < 2; d++) {
        mfd_hotas_display_data[d].buttons[7].y1 = 62;
        mfd_hotas_display_data[d].buttons[7].y2 = 79;
    }
    // The pattern would end button 0 at 31 and start button 17 at 80; the other edge of button 17,
    // 93, agrees with it.
    mfd_hotas_display_data[2].buttons[0].x2 = 29;
    mfd_hotas_display_data[2].buttons[17].y1 = 86;
    mfd_hotas_display_data[2].buttons[17].y2 = 93;
}

// Moves each edge outwards, so the rectangle becomes wider and higher by twice the amount.
static void grow(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2, int32_t by)
{
    x1 -= by;
    y1 -= by;
    x2 += by;
    y2 += by;
}

static void scale(int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2)
{
    x1 = cockpit_scaled(x1);
    y1 = cockpit_scaled(y1);
    x2 = cockpit_scaled(x2);
    y2 = cockpit_scaled(y2);
}

// Derives the floating DDIs' buttons from the 640 x 480 table, whatever the resolution, and scales
// them at the end. It works on a local copy, so the table the mouse path uses is left alone. The
// initialiser calls it on every run, outside the built-once guard.
void setup_outside_mfd_button_positions_according_to_what_res_we_are_in()
{
    current_box_size = 16;
    cock_10 = cockpit_scaled(10);
    cock_150 = cockpit_scaled(150);
    cock_330 = cockpit_scaled(330);
    cock_470 = cockpit_scaled(470);
    cock_490 = cockpit_scaled(490);
    cock_630 = cockpit_scaled(620);
    mfd_display_area table[mfd_display_areas];
    copy_button_table(table, 0);
    // Shifts the cockpit table's rows up to the stored origin; each display also moves 38 units
    // outwards, the left one to the left and the right one to the right.
    constexpr int32_t dy = -383;
    // Per edge: the moves of x1, y1, x2, y2 besides dx and dy.
    static constexpr int32_t edge_moves[4][4] = {
        {-5, 16, 5, 16}, {-16, -5, -16, 5}, {-5, -16, 5, -16}, {16, -5, 16, 5}};
    for (int32_t d = 0; d < 2; d++) {
        const int32_t dx = d == 0 ? -38 : 38;
        // b / 5 selects the edge: top, right, bottom, left. The moves push a button 16 units
        // inwards, into the border that the screen area leaves free, and lengthen it by 5 at both
        // ends. Button 0 of the left DDI, {65, 376, 77, 388}, becomes {22, 9, 44, 21} before
        // scaling.
        for (int32_t b = 0; b < mfd_buttons; b++) {
            const mfd_button_rect& t = table[d].buttons[b];
            const int32_t* m = edge_moves[b / 5];
            mfd_rect& r = out_side_mfd_button_positions[d][b];
            r = {t.x1 + dx + m[0], t.y1 + dy + m[1], t.x2 + dx + m[2], t.y2 + dy + m[3]};
            scale(r.x1, r.y1, r.x2, r.y2);
        }
    }
}

// Takes the screens from the current display layout, so the layout has to be in place before this
// runs. The outer bounds reach 30 pixels beyond the screen on each side and serve find_button as a
// quick rejection before the buttons are tested.
void build_hotas_mfd_key_system()
{
    for (int32_t d = 0; d < mfd_display_areas; d++) {
        const moveable_display& m = moveable_displays[d];
        mfd_rect screen = {m.x, m.y, m.x + m.width, m.y + m.height};
        mfd_hotas_display_data[d].screen = screen;
        grow(screen.x1, screen.y1, screen.x2, screen.y2, 30);
        mfd_hotas_display_data[d].outer = screen;
    }
}

// While this is set, the mouse and HOTAS button tables keep the scale of the resolution they were
// built for; clearing it makes the next initialise_mfd_button_system build them again.
bool mfd_button_tables_built;

void initialise_mfd_button_system()
{
    note_call("initialise_mfd_button_system");
    setup_outside_mfd_button_positions_according_to_what_res_we_are_in();
    if (!mfd_button_tables_built) {
        mfd_button_tables_built = true;
        // Only an exact 800 x 600 or 1024 x 768 match selects its own table; every other size
        // falls back to table 0 and scaling.
        const int32_t table = (cockpit_screen_w == 800 && cockpit_screen_h == 600)    ? 1
                              : (cockpit_screen_w == 1024 && cockpit_screen_h == 768) ? 2
                                                                                      : 0;
        copy_button_table(mfd_display_data, table);
        copy_hotas_button_table();
        for (int32_t d = 0; d < mfd_display_areas; d++) {
            mfd_display_area& a = mfd_display_data[d];
            // The margin is added before scaling, so here it grows with the resolution. It
            // enlarges the outer bounds just as it enlarges the buttons, which keeps an enlarged
            // edge button from being rejected by the outer test.
            grow(a.outer.x1, a.outer.y1, a.outer.x2, a.outer.y2, MFD_BUTTON_EXTRA_HIT_SIZE);
            scale(a.outer.x1, a.outer.y1, a.outer.x2, a.outer.y2);
            scale(a.screen.x1, a.screen.y1, a.screen.x2, a.screen.y2);
            for (int32_t b = 0; b < mfd_buttons; b++) {
                mfd_button_rect& r = a.buttons[b];
                grow(r.x1, r.y1, r.x2, r.y2, MFD_BUTTON_EXTRA_HIT_SIZE);
                // Tables 1 and 2 are already in the pixels of their own resolution; scaling them
                // too would push the buttons away from the picture. Their hit margin is therefore
                // in plain pixels.
                if (table == 0)
                    scale(r.x1, r.y1, r.x2, r.y2);
                mfd_button_rect& h = mfd_hotas_display_data[d].buttons[b];
                grow(h.x1, h.y1, h.x2, h.y2, MFD_BUTTON_EXTRA_HIT_SIZE);
                scale(h.x1, h.y1, h.x2, h.y2);
            }
        }
    }
    // A new flight: no page has drawn yet.
    for (mfd_display_area& a : mfd_display_data)
        a.live_set = nullptr;
    build_hotas_mfd_key_system();
}

// ---- Labels --------------------------------------------------------------------------------------

static constexpr int32_t q = 14979;     // one pixel of a 140-pixel display, in window units

// A filled triangle in window units, put in the winding the fill wants.
static void fill_triangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, uint16_t colour)
{
    // Zeroed first, so the fields not set below are not left undefined for the fill.
    vertex_record v[3] = {};
    v[0].x = x1;
    v[0].y = y1;
    v[1].x = x2;
    v[1].y = y2;
    v[2].x = x3;
    v[2].y = y3;
    // The products need 64 bits: the 'U' head has a base of 4q and a height of 6q, giving 24 q
    // squared, about 5.4 thousand million. Its positive sign means anticlockwise with y up, so two
    // corners are exchanged.
    const int64_t cross = (int64_t{x2} - x1) * (int64_t{y3} - y1) - (int64_t{y2} - y1) * (int64_t{x3} - x1);
    if (cross > 0)
        std::swap(v[1], v[2]);
    // The links are made after the exchange because std::swap moves whole records, next pointers
    // included; linking earlier would leave the list out of order.
    v[0].next = &v[1];
    v[1].next = &v[2];
    v[2].next = nullptr;
    fill_2d_rgb_polygon(&v[0], colour);
}

// Each glyph is a shaft and a filled head, placed from the key's position with y up. Capital D and
// U are drawn one pixel to the right of it and differ in length from d and u. Capital L and R add
// a bar just beyond the tip, which lies 8q out while the bar is at 9q. Other letters draw nothing.
static void draw_arrow_glyph(char letter, int32_t x, int32_t y, uint16_t c)
{
    switch (letter) {
    case 'D':
        draw_2d_rgb_line(x + q, y + 5 * q, x + q, y - 15 * q, c);
        fill_triangle(x - q, y - 10 * q, x + 3 * q, y - 10 * q, x + q, y - 16 * q, c);
        break;
    case 'U':
        draw_2d_rgb_line(x + q, y + 4 * q, x + q, y - 10 * q, c);
        fill_triangle(x - q, y + 4 * q, x + 3 * q, y + 4 * q, x + q, y + 10 * q, c);
        break;
    case 'L':
    case 'l':
        draw_2d_rgb_line(x + 4 * q, y, x - 4 * q, y, c);
        fill_triangle(x - 4 * q, y - 2 * q, x - 4 * q, y + 2 * q, x - 8 * q, y, c);
        if (letter == 'L')
            draw_2d_rgb_line(x - 9 * q, y + 2 * q, x - 9 * q, y - 2 * q, c);
        break;
    case 'R':
    case 'r':
        draw_2d_rgb_line(x - 4 * q, y, x + 4 * q, y, c);
        fill_triangle(x + 4 * q, y - 2 * q, x + 4 * q, y + 2 * q, x + 8 * q, y, c);
        if (letter == 'R')
            draw_2d_rgb_line(x + 9 * q, y + 2 * q, x + 9 * q, y - 2 * q, c);
        break;
    case 'd':
        draw_2d_rgb_line(x, y, x, y - 8 * q, c);
        fill_triangle(x - 2 * q, y - 8 * q, x + 2 * q, y - 8 * q, x, y - 14 * q, c);
        break;
    case 'u':
        draw_2d_rgb_line(x, y, x, y + 8 * q, c);
        fill_triangle(x - 2 * q, y + 8 * q, x + 2 * q, y + 8 * q, x, y + 14 * q, c);
        break;
    default:
        break;
    }
}

void draw_box_around_selected_button(int32_t, const mfd_key* key, int32_t vertical)
{
    int32_t width = 0;
    get_2d_viewport_stats(&width, nullptr, nullptr, nullptr);
    // A viewport narrower than two pixels would make width / 2 zero and the division below fail.
    if (width < 2)
        return;
    // Window units a pixel.
    const int64_t p = (int64_t{16} << 16) / (width / 2);
    const int64_t left = int64_t{key->x} - 2 * q, top = int64_t{key->y} + 2 * q;
    const int64_t height = get_text_character_height();
    int64_t right, bottom;
    // Stacked letters make the box one character wide, measured on the first letter, and as high
    // as the whole label. The key's value trims the fit in opposite senses: 3 raises the bottom
    // edge of a vertical box by three pixels, but moves the right edge of a horizontal one three
    // pixels outwards.
    if (vertical) {
        const int64_t length = static_cast<int64_t>(std::strlen(key->label));
        right = left + (get_text_character_width(static_cast<uint8_t>(key->label[0])) + 2) * p;
        bottom = top - (height * length + 2 - key->value) * p;
    } else {
        right = left + (get_text_string_width(key->label) + key->value + 2) * p;
        bottom = top - (height + 2) * p;
    }
    // Half the 32-bit range as the limit keeps the difference of any two clamped coordinates
    // within 32 bits.
    const auto w = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    const uint16_t c = static_cast<uint16_t>(text_colour);
    draw_2d_rgb_line(w(left), w(top), w(right), w(top), c);
    draw_2d_rgb_line(w(right), w(top), w(right), w(bottom), c);
    draw_2d_rgb_line(w(right), w(bottom), w(left), w(bottom), c);
    draw_2d_rgb_line(w(left), w(bottom), w(left), w(top), c);
}

// Called by a page as it draws, with text_colour already set, since labels, arrows and boxes use
// it. A null set records nothing, so the display's earlier set goes stale by itself. The set is
// kept by pointer, not copied, and must outlive the frames in which it can be pressed.
void draw_mfd_display(int32_t display, mfd_key_set* set)
{
    if (!set)
        return;
    set->display = display;
    const bool area = display >= 0 && display < mfd_display_areas;
    // Displays outside the areas still get their labels but are not recorded, so none of their
    // buttons can be pressed through this code.
    if (area) {
        mfd_display_data[display].live_set = set;
        mfd_display_data[display].drawn_frame = frame;
    }
    for (int32_t position = 0; position < mfd_buttons; position++) {
        // An empty label only suppresses the drawing; a key with a handler can still be pressed.
        const mfd_key* key = set->keys[position];
        if (!key || !key->label[0])
            continue;
        // Labels are printed to their NUL or to the end of the field, whichever comes first.
        char label[mfd_label_size];
        std::memcpy(label, key->label, mfd_label_size - 1);
        label[mfd_label_size - 1] = '\0';
        // '@' marks an arrow, and the next character picks the glyph: "@U" draws the up arrow.
        // Arrows skip the text printing and also the selection box.
        if (label[0] == '@') {
            draw_arrow_glyph(label[1], key->x, key->y, static_cast<uint16_t>(text_colour));
            continue;
        }
        // Without an area there is no rectangle to ask, so the flag comes from the numbering: 5-9
        // and 15-19 give 1, the rows give 0.
        const int32_t vertical = area ? mfd_display_data[display].buttons[position].vertical : (position / 5) % 2;
        set_2d_text_position(key->x, key->y);
        if (vertical)
            print_text_string_vertically(label);
        else
            print_text_string(label);
        if (key->boxed == 1)
            draw_box_around_selected_button(position, key, vertical);
    }
}

// A set drawn in frame 100 is live in frames 100 and 101 and dead from 102 on. The extra frame
// lets a scan that runs before the frame's drawing still find the page. The sum is made in 64 bits
// so that the largest frame number cannot overflow.
mfd_key_set* live_mfd_key_set(int32_t display)
{
    if (display < 0 || display >= mfd_display_areas)
        return nullptr;
    const mfd_display_area& a = mfd_display_data[display];
    if (!a.live_set || (a.drawn_frame != frame && int64_t{a.drawn_frame} + 1 != frame))
        return nullptr;
    return a.live_set;
}

// ---- Hit tests -----------------------------------------------------------------------------------

static bool inside_or_on(const mfd_rect& r, int32_t x, int32_t y)
{
    return r.x1 <= x && x <= r.x2 && r.y1 <= y && y <= r.y2;
}

// The point is 64-bit because the HOTAS path passes a difference of two 32-bit values.
static bool strictly_inside(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int64_t x, int64_t y)
{
    return x1 < x && x < x2 && y1 < y && y < y2;
}

static int32_t find_area(const mfd_display_area* areas, int32_t x, int32_t y)
{
    for (int32_t d = 0; d < mfd_display_areas; d++)
        if (inside_or_on(areas[d].screen, x, y))
            return d;
    return mfd_no_display;
}

int32_t find_mfd_mouse_area(int32_t x, int32_t y) { return find_area(mfd_display_data, x, y); }
int32_t find_mfd_hotas_mouse_area(int32_t x, int32_t y) { return find_area(mfd_hotas_display_data, x, y); }

// The area is each display less a 16-pixel border, where the buttons lie, but rx and ry count from
// the display's full corner. At scale 1 the point (30, 350) gives display 0 with (20, 20). Outside
// both displays the results are 0, 0.
int32_t find_mfd_mouse_area_external(int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    const bool in_y = cock_330 + 16 <= y && y <= cock_470 - 16;
    if (in_y && cock_10 + 16 <= x && x <= cock_150 - 16) {
        *rx = x - cock_10;
        *ry = y - cock_330;
        return 0;
    }
    if (in_y && cock_490 + 16 <= x && x <= cock_630 - 16) {
        *rx = x - cock_490;
        *ry = y - cock_330;
        return 1;
    }
    *rx = *ry = 0;
    return mfd_no_display;
}

// A key on that button of a live set, that can be pressed.
static mfd_key* pressable_key(int32_t display, int32_t position)
{
    mfd_key_set* set = live_mfd_key_set(display);
    if (!set || position < 0 || position >= mfd_buttons)
        return nullptr;
    mfd_key* key = set->keys[position];
    return key && key->handler ? key : nullptr;
}

// The button rectangle of each path, in the coordinates of the pointer it is tested with.
enum mfd_path : int32_t { path_mouse, path_hotas, path_external };

// Pure geometry, without looking at the page. Only the external path checks the display number, as
// it has two displays; the position, and the display on the other paths, must be in range already.
static bool button_contains(mfd_path path, int32_t display, int32_t position, int32_t x, int32_t y)
{
    if (path == path_external) {
        if (display < 0 || display > 1)
            return false;
        const mfd_rect& r = out_side_mfd_button_positions[display][position];
        // Brings the stored rows down to the floating DDIs. At scale 1 the left DDI's button 0,
        // stored with rows 9 to 21, is hit between 329 and 341.
        const int32_t down = cockpit_scaled(320);
        return strictly_inside(r.x1, r.y1 + down, r.x2, r.y2 + down, x, y);
    }
    if (path == path_hotas) {
        const mfd_display_area& a = mfd_hotas_display_data[display];
        const mfd_button_rect& r = a.buttons[position];
        return strictly_inside(r.x1, r.y1, r.x2, r.y2, int64_t{x} - a.screen.x1, int64_t{y} - a.screen.y1);
    }
    const mfd_button_rect& r = mfd_display_data[display].buttons[position];
    return strictly_inside(r.x1, r.y1, r.x2, r.y2, x, y);
}

// The first match in display and button order wins, so overlapping hit margins go to the lower
// number. Buttons without a pressable key are passed over, which lets a neighbour under the same
// point be found.
static void find_button(mfd_path path, int32_t x, int32_t y, int32_t* display, int32_t* position)
{
    *display = mfd_no_display;
    *position = 0;
    const int32_t areas = path == path_external ? 2 : mfd_display_areas;
    for (int32_t d = 0; d < areas; d++) {
        if (!live_mfd_key_set(d))
            continue;
        // The floating DDIs have no outer rectangle, so each of their buttons is tested directly.
        if (path != path_external) {
            const mfd_rect& o = (path == path_hotas ? mfd_hotas_display_data : mfd_display_data)[d].outer;
            if (!strictly_inside(o.x1, o.y1, o.x2, o.y2, x, y))
                continue;
        }
        for (int32_t b = 0; b < mfd_buttons; b++)
            if (pressable_key(d, b) && button_contains(path, d, b, x, y)) {
                *display = d;
                *position = b;
                return;
            }
    }
}

void find_mfd_button(int32_t x, int32_t y, int32_t* display, int32_t* position)
{
    find_button(path_mouse, x, y, display, position);
}

void find_mfd_hotas_button(int32_t x, int32_t y, int32_t* display, int32_t* position)
{
    find_button(path_hotas, x, y, display, position);
}

void find_mfd_button_external(int32_t x, int32_t y, int32_t* display, int32_t* position)
{
    find_button(path_external, x, y, display, position);
}

// Out-of-range numbers give 0. Unlike find_button this does not ask whether a page is live or the
// button has a key.
static int32_t check_button(mfd_path path, int32_t x, int32_t y, int32_t display, int32_t position)
{
    if (display < 0 || display >= mfd_display_areas || position < 0 || position >= mfd_buttons)
        return 0;
    return button_contains(path, display, position, x, y) ? 1 : 0;
}

int32_t check_if_mfd_button_selected(int32_t x, int32_t y, int32_t display, int32_t position)
{
    return check_button(path_mouse, x, y, display, position);
}

int32_t check_if_mfd_hotas_button_selected(int32_t x, int32_t y, int32_t display, int32_t position)
{
    return check_button(path_hotas, x, y, display, position);
}

int32_t check_if_mfd_button_external_selected(int32_t x, int32_t y, int32_t display, int32_t position)
{
    return check_button(path_external, x, y, display, position);
}

// ---- Presses -------------------------------------------------------------------------------------

// What one input path is doing between frames.
struct mfd_press_state {
    int32_t pressed_display = mfd_no_display, pressed_position = 0;
    int32_t drag_area = mfd_no_display;
    int32_t first_frame = 0;
    int32_t last_buttons = 0;
};
// Separate states, so that a button held on one path is not taken for a press or release on
// another.
static mfd_press_state mouse_press, hotas_press, external_press;

// The images of a button: released and pressed, for top and bottom buttons and for the sides.
enum : int32_t {
    image_horizontal_pressed = 320,
    image_horizontal_released = 321,
    image_vertical_pressed = 322,
    image_vertical_released = 323,
};

static void show_button_image(int32_t display, int32_t position, bool pressed)
{
    const mfd_button_rect& r = mfd_display_data[display].buttons[position];
    const int32_t image = r.vertical ? (pressed ? image_vertical_pressed : image_vertical_released)
                                     : (pressed ? image_horizontal_pressed : image_horizontal_released);
    const cockpit_image& b = graphics_header[image];
    if (!b.pixels || b.width < 1 || b.height < 1)
        return;
    // The hit margin is added back to reach the button's own corner, and the x coordinate moves by
    // half a cockpit screen, the distance between the mouse table's origin and that of the picture
    // drawn into.
    set_clipped_masked_24bit_to_16bit_block(r.x1 + MFD_BUTTON_EXTRA_HIT_SIZE + half_cockpit_screen_w, b.height,
                                            r.y1 + MFD_BUTTON_EXTRA_HIT_SIZE, b.width, b.pixels, 0);
}

// One frame of the press, hold and release protocol. find_area gives the screen area under the
// point, relative_to the point relative to an area's screen.
struct mfd_path_hooks {
    mfd_path path;
    int32_t (*find_area)(int32_t x, int32_t y);
    void (*relative_to)(int32_t area, int32_t x, int32_t y, int32_t* rx, int32_t* ry);
    bool sounds_and_images;
};

// Call once per frame with the current buttons, since edges come from comparing with the last
// call. A screen takes priority over the buttons and reports the drag to the page's mouse_handler
// throughout. A button acts on release, and only if the pointer is still over it, so sliding off
// cancels the press.
static void run_press_protocol(mfd_press_state& s, const mfd_path_hooks& hooks, int32_t x, int32_t y, int32_t buttons)
{
    const bool down = buttons != 0, was_down = s.last_buttons != 0;
    s.last_buttons = buttons;
    int32_t rx = 0, ry = 0;
    const int32_t area = hooks.find_area(x, y);
    if (area != mfd_no_display)
        hooks.relative_to(area, x, y, &rx, &ry);
    // Looked up anew for each call, because the page can change or stop being drawn during a drag;
    // no live set means no handler.
    const auto drag_handler = [](int32_t display) -> mfd_mouse_handler {
        mfd_key_set* set = live_mfd_key_set(display);
        return set ? set->mouse_handler : nullptr;
    };
    if (down && !was_down) {
        s.drag_area = mfd_no_display;
        s.pressed_display = mfd_no_display;
        if (area != mfd_no_display) {
            s.drag_area = area;
            if (mfd_mouse_handler h = drag_handler(area))
                h(rx, ry, buttons);
            // Returning here keeps the hold branch from calling the handler a second time in the
            // frame of the press.
            return;
        }
        int32_t display = mfd_no_display, position = 0;
        find_button(hooks.path, x, y, &display, &position);
        if (display != mfd_no_display) {
            s.pressed_display = display;
            s.pressed_position = position;
            s.first_frame = 1;
        }
        // The pressed frame goes on to the hold below.
    }
    if (down) {
        if (s.drag_area != mfd_no_display) {
            if (area == s.drag_area) {
                if (mfd_mouse_handler h = drag_handler(s.drag_area))
                    h(rx, ry, buttons);
            } else {
                // Leaving the screen ends the drag: the handler gets zero buttons, with the point
                // measured from the area being left rather than the one now under the pointer.
                // Coming back with the button still held does not resume it.
                hooks.relative_to(s.drag_area, x, y, &rx, &ry);
                if (mfd_mouse_handler h = drag_handler(s.drag_area))
                    h(rx, ry, 0);
                s.drag_area = mfd_no_display;
            }
        } else if (s.pressed_display != mfd_no_display) {
            // The image follows the pointer, showing released while it is off the button and
            // pressed again when it returns; the sound is not repeated.
            const bool over = button_contains(hooks.path, s.pressed_display, s.pressed_position, x, y);
            if (over && s.first_frame && hooks.sounds_and_images)
                play_cockpit_sound_effect(601);
            if (over)
                s.first_frame = 0;
            if (hooks.sounds_and_images)
                show_button_image(s.pressed_display, s.pressed_position, over);
        }
        return;
    }
    if (was_down) {
        if (s.drag_area != mfd_no_display && area == s.drag_area) {
            if (mfd_mouse_handler h = drag_handler(s.drag_area))
                h(rx, ry, 0);
        } else if (s.pressed_display != mfd_no_display &&
                   button_contains(hooks.path, s.pressed_display, s.pressed_position, x, y)) {
            // The key is fetched again rather than kept from the press, so if the page has changed
            // meanwhile, the key now on that button is the one that acts, or none.
            if (mfd_key* key = pressable_key(s.pressed_display, s.pressed_position))
                key->handler(key);
        }
        if (s.pressed_display != mfd_no_display && hooks.sounds_and_images)
            show_button_image(s.pressed_display, s.pressed_position, false);
    }
    // Reached on every frame with no button down, so each press starts from an empty state.
    s.drag_area = mfd_no_display;
    s.pressed_display = mfd_no_display;
    s.first_frame = 0;
}

static void mouse_relative_to(int32_t area, int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    *rx = x - mfd_display_data[area].screen.x1;
    *ry = y - mfd_display_data[area].screen.y1;
}

static void hotas_relative_to(int32_t area, int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    *rx = x - mfd_hotas_display_data[area].screen.x1 - half_cockpit_screen_w;
    *ry = y - mfd_hotas_display_data[area].screen.y1;
}

static void external_relative_to(int32_t area, int32_t x, int32_t y, int32_t* rx, int32_t* ry)
{
    *rx = x - (area == 0 ? cock_10 : cock_490);
    *ry = y - cock_330;
}

static int32_t external_area_at(int32_t x, int32_t y)
{
    int32_t rx = 0, ry = 0;
    return find_mfd_mouse_area_external(x, y, &rx, &ry);
}

// Display 2 gives -1, which matches no page number, so the radar cursor is chosen for the DDIs
// alone.
static int32_t page_shown_on(int32_t display)
{
    return display == 0 ? get_pilot_lhs_mfd_mode() : display == 1 ? get_pilot_rhs_mfd_mode() : -1;
}

// Both scans that come here share hotas_press; a second call in the same frame with unchanged
// buttons sees a hold, not a new press.
static void hotas_dispatch()
{
    static const mfd_path_hooks hooks = {path_hotas, find_mfd_hotas_mouse_area, hotas_relative_to, false};
    run_press_protocol(hotas_press, hooks, get_hotas_x(), get_hotas_y(), get_hotas_b());
}

void scan_for_hotas_selected_mfd_button()
{
    note_call("scan_for_hotas_selected_mfd_button");
    hotas_dispatch();
}

void scan_for_mouse_selected_mfd_button_external_view()
{
    static const mfd_path_hooks hooks = {path_external, external_area_at, external_relative_to, false};
    // The floating DDIs are fixed on the screen, so the mouse position is used without the virtual
    // cockpit's offsets.
    const int32_t x = ingame_mouse_x, y = ingame_mouse_y;
    const int32_t area = external_area_at(x, y);
    mfd_pointer_shape = area != mfd_no_display && page_shown_on(area) == mfd_page_radar ? 4 : 0;
    set_ingame_mouse_cursor(mfd_pointer_shape);
    run_press_protocol(external_press, hooks, x, y, ingame_mouse_b & 1);
}

void scan_for_mouse_selected_mfd_button()
{
    note_call("scan_for_mouse_selected_mfd_button");
    // View mode 21 takes the external path whether or not the cockpit is visible. The other
    // outside views do so only while the floating DDIs are switched on, and otherwise nothing is
    // scanned.
    if ((!cockpit_visible && show_mfds_on_outside_view) || view_mode == 21) {
        scan_for_mouse_selected_mfd_button_external_view();
        return;
    }
    if (!cockpit_visible)
        return;
    hotas_dispatch();
    int32_t ox = 0, oy = 0;
    get_virtual_cockpit_offsets(&ox, &oy);
    // The offsets turn the mouse's screen position into the table's coordinates as the view pans.
    // The sum is clamped, so an extreme value stays off the displays instead of wrapping round
    // onto one.
    const int32_t x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{ingame_mouse_x} + ox, INT32_MIN, INT32_MAX));
    const int32_t y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{ingame_mouse_y} + oy, INT32_MIN, INT32_MAX));
    const int32_t area = find_mfd_mouse_area(x, y);
    int32_t display = mfd_no_display, position = 0;
    // This search serves the cursor shape only; run_press_protocol makes its own when a press
    // begins.
    find_mfd_button(x, y, &display, &position);
    mfd_pointer_shape = display != mfd_no_display                                  ? 1
                        : area == 2                                                ? 3
                        : area != mfd_no_display && page_shown_on(area) == mfd_page_radar ? 4
                                                                                   : 0;
    // The cockpit's own mouse areas, checked after, may set theirs.
    set_ingame_mouse_cursor(mfd_pointer_shape);
    static const mfd_path_hooks hooks = {path_mouse, find_mfd_mouse_area, mouse_relative_to, true};
    run_press_protocol(mouse_press, hooks, x, y, ingame_mouse_b & 1);
}

// ---- Letter keys ---------------------------------------------------------------------------------

const uint8_t mfd_letter_scan_codes[mfd_letter_count] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,
                                                         0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31,
                                                         0x18, 0x19, 0x10, 0x13, 0x1F, 0x14};
// Paired by index with the scan codes above. The order runs clockwise from the top left, whereas
// the button numbers run left to right and top to bottom, hence the descending bottom and left
// runs: index 10 is button 14, the right end of the bottom row.
const int32_t mfd_letter_buttons[mfd_letter_count] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
                                                      14, 13, 12, 11, 10, 19, 18, 17, 16, 15};

// Calls the key's handler at once, without the press protocol, so there is no sound, image or wait
// for release. Exactly two modifiers choose the display; one alone, or all three together, does
// nothing.
void emulate_mouse_click_on_mfd_buttons(int32_t key_code)
{
    const int32_t modifiers = key_code & (KEY_ALT | KEY_CTRL | KEY_SHIFT);
    const int32_t display = modifiers == (KEY_CTRL | KEY_SHIFT)  ? 0
                            : modifiers == (KEY_ALT | KEY_SHIFT) ? 1
                            : modifiers == (KEY_ALT | KEY_CTRL)  ? 2
                                                                 : mfd_no_display;
    if (display == mfd_no_display)
        return;
    const int32_t scan = key_code & 0x7F;
    for (int32_t i = 0; i < mfd_letter_count; i++)
        if (mfd_letter_scan_codes[i] == scan) {
            if (mfd_key* key = pressable_key(display, mfd_letter_buttons[i]))
                key->handler(key);
            return;
        }
}

} // namespace skarn
