// source/avionics/hotas/hotas.cpp
#include "source/avionics/hotas/hotas.h"

#include <algorithm>
#include <cstdint>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/direct3d/colour.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/gforce.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/switches.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"

namespace skarn {

// Gives the cockpit displays a shared cursor: a table of display rectangles, each with its own
// cursor position, of which one is current. clear_hotas_displays and add_hotas_display build the
// table; keys and mouse both move the cursor through step_cursor, and the draw functions place a
// cross in a window scaled to the display. Access to the current entry goes through
// current_record, which gives null when there is none. Moves and presses push back
// hotas_cursor_timeout, which the drawing compares with the game clock. Cursor positions count up
// from the display's bottom, screen positions down from the top.
hotas_display hotas_displays[max_hotas_displays];
// Entries below this index are in use.
int32_t num_hotas_displays;
// An index into the table, not a display id.
int32_t current_hotas_display;
int32_t hotas_button;
// The game_clock_time at which the cursor goes quiet, not a remaining duration.
int32_t hotas_cursor_timeout;
int32_t hotas_mouse_control;
// Tells scan_hotas_controls that hotas_button came from the mouse and must survive the scan.
int32_t hotas_mouse_pressing_button;

// Scan codes the cursor answers.
enum : int32_t {
    scan_home = 71,
    scan_insert = 82,
    scan_delete = 83,
    scan_o = 24,
    scan_p = 25,
    scan_i = 23,
    scan_k = 37,
    scan_ctrl = 29,
    scan_left_shift = 42,
    scan_right_shift = 54,
    scan_alt = 56,
};

// The cursor stays active this long after a move or a press: 120 s.
constexpr int32_t hotas_active_ticks = 24000;

static hotas_display* current_record()
{
    // With an empty table index 0 already fails the test, so callers get null and not a cleared
    // entry.
    if (current_hotas_display < 0 || current_hotas_display >= num_hotas_displays)
        return nullptr;
    return &hotas_displays[current_hotas_display];
}

void reset_hotas_cursor_timeout()
{
    hotas_cursor_timeout = game_clock_time + hotas_active_ticks;
}

void initialise_hotas()
{
    note_call("initialise_hotas");
    register_key(scan_home, hotas_trigger_next_display);
}

void clear_hotas_displays()
{
    note_call("clear_hotas_displays");
    for (hotas_display& d : hotas_displays)
        d = {};
    current_hotas_display = 0;
    num_hotas_displays = 0;
}

void add_hotas_display(int32_t id, int32_t x, int32_t y, int32_t width, int32_t height)
{
    note_call("add_hotas_display");
    // A display beyond the table's capacity is dropped without notice.
    if (num_hotas_displays >= max_hotas_displays)
        return;
    // Values are positional and must follow the struct's member order. The cursor starts in the
    // middle: a display 140 wide puts it at 70.
    hotas_displays[num_hotas_displays++] = {x, y, width, height, id, width / 2, height / 2};
    reset_hotas_cursor_timeout();
}

int32_t hotas_trigger_next_display(int32_t)
{
    // Wraps at the end: with three displays the index runs 0, 1, 2, 0. An empty table leaves it
    // alone.
    if (num_hotas_displays > 0)
        current_hotas_display = current_hotas_display + 1 >= num_hotas_displays ? 0 : current_hotas_display + 1;
    reset_hotas_cursor_timeout();
    return 1;
}

void set_hotas_to_display(int32_t id)
{
    // -1 is what get_current_hotas_display gives when there is no display, so handing that answer
    // back changes nothing. An id that is not found also keeps the current selection.
    if (id == -1)
        return;
    for (int32_t i = 0; i < num_hotas_displays; i++)
        if (hotas_displays[i].display_id == id) {
            current_hotas_display = i;
            return;
        }
}

// ---- Moves -----------------------------------------------------------------------------------------

static int32_t hotas_step()
{
    // Four reference pixels scaled and rounded: a multiplier of 1 gives 4, and 1.6 gives 6.9, cut
    // to 6.
    return static_cast<int32_t>(4.0f * cockpit_multiplier + 0.5f);
}

// The cursor moved by (dx, dy) pixels of its display (y up), held inside the display.
static void step_cursor(int32_t dx, int32_t dy)
{
    hotas_display* d = current_record();
    if (d) {
        // The pointer's deltas are small; held in 64 bits so a wild one cannot overflow.
        d->cursor_x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{d->cursor_x} + dx, 0, std::max(d->width, 0)));
        // Both ends are allowed, so the cursor can stand at height itself. The max keeps the upper
        // bound from falling below 0, for which std::clamp has no defined result.
        d->cursor_y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{d->cursor_y} + dy, 0, std::max(d->height, 0)));
    }
    // Runs even without a current display, so the timeout moves on in any case.
    reset_hotas_cursor_timeout();
}

void hotas_move_up() { step_cursor(0, hotas_step()); }
void hotas_move_down() { step_cursor(0, -hotas_step()); }
void hotas_move_left() { step_cursor(-hotas_step(), 0); }
void hotas_move_right() { step_cursor(hotas_step(), 0); }

// Flips dy, so a pointer movement of 3 down lowers cursor_y by 3. INT32_MIN has no positive
// counterpart, so it is replaced by INT32_MAX to avoid an overflow.
void hotas_move(int32_t dx, int32_t dy)
{
    // The pointer's y runs down the screen, the cursor's up its display.
    step_cursor(dx, dy == INT32_MIN ? INT32_MAX : -dy);
}

void hotas_move_by_mouse(int32_t dx, int32_t dy, int32_t button)
{
    // Without mouse control the button state is left alone too, so the keyboard's press is not
    // overwritten.
    if (!hotas_mouse_control)
        return;
    hotas_move(dx, dy);
    // Written on each call, so a call with button 0 releases the press.
    hotas_button = button;
    hotas_mouse_pressing_button = button != 0 ? 1 : 0;
}

void enable_hotas_mouse_control() { hotas_mouse_control = 1; }

void disable_hotas_mouse_control()
{
    note_call("disable_hotas_mouse_control");
    hotas_mouse_control = 0;
    reset_hotas_cursor_timeout();
}

int32_t is_hotas_under_mouse_control() { return hotas_mouse_control; }

// ---- Keys ------------------------------------------------------------------------------------------

void scan_hotas_controls()
{
    note_call("scan_hotas_controls");
    // A key press lasts only as long as the scans find the key down, because the button is cleared
    // first. A press held by the mouse is kept.
    if (!hotas_mouse_pressing_button)
        hotas_button = 0;
    // With a modifier down the cursor keys are ignored, leaving those combinations free for other
    // uses. The clearing above has already run, so a key press does not stick.
    if (check_key(scan_alt) || check_key(scan_left_shift) || check_key(scan_right_shift) || check_key(scan_ctrl))
        return;
    if (check_key(scan_insert))
        hotas_button = 1;
    // Tested after Insert, so with both keys down the button is 2.
    if (check_key(scan_delete)) {
        hotas_button = 2;
        reset_hotas_cursor_timeout();
    }
    // Covers Insert and a held mouse button as well, so a long press does not let the cursor go
    // quiet.
    if (hotas_button)
        reset_hotas_cursor_timeout();
    // The four tests are independent, so two keys together move the cursor diagonally, one step
    // per scan while held.
    if (check_key(scan_o))
        hotas_move_left();
    if (check_key(scan_p))
        hotas_move_right();
    if (check_key(scan_i))
        hotas_move_up();
    if (check_key(scan_k))
        hotas_move_down();
}

// ---- Getters ---------------------------------------------------------------------------------------

int32_t get_current_hotas_display()
{
    const hotas_display* d = current_record();
    return d ? d->display_id : -1;
}

int32_t get_hotas_x()
{
    const hotas_display* d = current_record();
    return d ? d->x + d->cursor_x : 0;
}

int32_t get_hotas_y()
{
    const hotas_display* d = current_record();
    // Converts to screen rows, which count downwards. For a display at y 300 with height 140,
    // cursor_y 0 gives 440, the bottom edge, and 70 gives 370.
    return d ? d->y + d->height - d->cursor_y : 0;
}

int32_t get_hotas_x_in_display()
{
    const hotas_display* d = current_record();
    return d ? d->cursor_x : 0;
}

int32_t get_hotas_y_in_display()
{
    const hotas_display* d = current_record();
    return d ? d->cursor_y : 0;
}

int32_t get_hotas_b() { return hotas_button; }

// ---- Drawing ---------------------------------------------------------------------------------------

// The display's power as a brightness factor while the cursor is active; full brightness once it
// has gone quiet, whatever the power.
static float hotas_brightness(int32_t id)
{
    if (game_clock_time >= hotas_cursor_timeout)
        return 1.0f;
    // Indexed by switch position. The two tables run in opposite directions, so a position from
    // one kind of switch must not be looked up in the other's table.
    static constexpr float ddi_power[3] = {0.0f, 0.3f, 1.0f};       // off, night, day
    static constexpr float mpcd_power[3] = {1.0f, 0.3f, 0.0f};      // day, night, off
    // A switch position outside 0 to 2 gives full brightness and does not read past the table.
    auto by = [](const float (&table)[3], int32_t position) { return position >= 0 && position < 3 ? table[position] : 1.0f; };
    switch (id) {
    case 0: return by(ddi_power, left_mfd_display_mode);
    case 1: return by(ddi_power, right_mfd_display_mode);
    case 3: return by(mpcd_power, MPCD_DNO_Position);
    default: return 1.0f;
    }
}

static uint16_t hotas_colour(float f)
{
    // The night setting of 0.3 gives 76. With night vision on, dimming acts on green alone: full
    // power draws white, and power off draws magenta, which stays visible.
    const int32_t intensity = static_cast<int32_t>(f * 255.0f);
    return night_vision ? GetRGBColour(255, intensity, 255) : GetRGBColour(intensity, 0, 0);
}

// The cross of two 11-pixel lines through the cursor, in a window of the display's own pixels.
static void draw_hotas_cross(const hotas_display& d, uint16_t colour)
{
    // Coordinates are 16.16 fixed point, matching the window limits set in set_hotas_window; both
    // must keep the same shift.
    const int32_t x = d.cursor_x << 16, y = d.cursor_y << 16, five = 5 << 16;
    draw_2d_rgb_line(x - five, y, x + five, y, colour);
    draw_2d_rgb_line(x, y + five, x, y - five, colour);
}

static int32_t set_hotas_window(int32_t x, int32_t y, int32_t width, int32_t height, const hotas_display& d)
{
    if (width <= 0 || height <= 0 || d.width <= 0 || d.height <= 0)
        return 0;
    if (!viewport_lies_on_active_screen(x, y, width, height))
        return 0;
    // One window unit a display pixel, so the cross's arms are 11 pixels long.
    const int32_t units_x = std::max(d.width - 1, 1), units_y = std::max(d.height - 1, 1);
    // The window spans the display's own pixels whatever the viewport's size, so a cursor halfway
    // across the display lands halfway across a smaller texture. A width of 140 gives limits of 0
    // to 139.
    set_2d_viewport_and_window(x, y, width, height, 0, 0, units_x << 16, units_y << 16);
    return 1;
}

// The display's texture size in the virtual cockpit.
static void texture_size(int32_t id, int32_t* width, int32_t* height)
{
    switch (id) {
    case 2: *width = 180, *height = 141; break;
    case 3: *width = *height = 174; break;
    default: *width = *height = 140; break;
    }
}

void draw_hotas_display(int32_t id)
{
    const hotas_display* d = current_record();
    // Can be called for each display in turn; the cross appears only on the current one.
    if (!d || d->display_id != id)
        return;
    const float f = id >= 0 && id <= 3 ? hotas_brightness(id) : 1.0f;
    int32_t placed;
    if (view_mode == 21) {
        int32_t w, h;
        texture_size(id, &w, &h);
        // Draws at the corner of whatever surface is active, so in this view the caller must
        // already have made the display's texture the screen, unlike draw_hotas, which selects it
        // itself.
        placed = set_hotas_window(0, 0, w, h, *d);
    } else {
        placed = set_hotas_window(d->x, d->y, d->width, d->height, *d);
    }
    if (placed)
        draw_hotas_cross(*d, hotas_colour(f));
    // Undoes the narrowed viewport for later drawing, and runs even when no window could be
    // placed.
    reset_screen_extent();
}

void draw_hotas()
{
    const hotas_display* d = current_record();
    // A quiet cursor is not drawn here at all, whereas draw_hotas_display goes on drawing it at
    // full brightness.
    if (!d || game_clock_time >= hotas_cursor_timeout)
        return;
    const float f = hotas_brightness(d->display_id);
    const uint16_t colour = GetRGBColour(static_cast<int32_t>(f * 255.0f), 0, 0);
    if (view_mode == 21) {
        // Indexed by display id; the last two numbers are not in ascending order, so they cannot
        // be computed as 240 plus the id.
        static constexpr int32_t textures[4] = {240, 241, 243, 242};
        // The range tests come first so that the table is not read out of bounds. If the texture
        // cannot be selected there is nothing to end, hence the return before EndTextureScreen.
        if (d->display_id < 0 || d->display_id > 3 || !SetTextureSurfaceAsScreen(textures[d->display_id])) {
            return;
        }
        int32_t w, h;
        texture_size(d->display_id, &w, &h);
        if (set_hotas_window(0, 0, w, h, *d))
            draw_hotas_cross(*d, colour);
        // Must follow each successful SetTextureSurfaceAsScreen, so it stands outside the window
        // test and runs even when the cross was not drawn.
        EndTextureScreen();
    } else if (set_hotas_window(d->x, d->y, d->width, d->height, *d)) {
        draw_hotas_cross(*d, colour);
    }
    reset_screen_extent();
}

} // namespace skarn
