// library/system/mouse.cpp
#include "library/system/mouse.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "library/2dvisual/draw2d.h"
#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/screen.h"
#include "library/graphics/screenbmp.h"
#include "library/os/file.h"
#include "library/system/dinput.h"
#include "library/system/event.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/system/timer.h"

namespace skarn {

// The position and buttons are written by the window thread and by logical threads
// (set_mouse_position) and read by both.
int32_t emulated_mouse_x, emulated_mouse_y, emulated_mouse_button;
int32_t windows_mouse_pos_x, windows_mouse_pos_y;
// Set by set_mouse_area: whether the area differs from the video screen limits, and where the
// pointer was when such an area was last set.
int32_t mouse_clipped, mouse_clipped_posx, mouse_clipped_posy;

// Buttons of the previous windows_mouse_move call, kept to tell a button change from a plain move.
static int32_t previous_buttons;
static mouse_notify mouse_notify_function;

static int32_t clamp(int32_t v, int32_t low, int32_t high)
{
    return v < low ? low : v > high ? high : v;
}

// Keeps 16 bits, so positions and limits must lie within -32768..32767.
static void store_word(int16_t& word, int32_t value)
{
    std::atomic_ref<int16_t>(word).store(static_cast<int16_t>(value));
}

static int32_t load_word(int16_t& word)
{
    return std::atomic_ref<int16_t>(word).load();
}

void set_mouse_notify_function(mouse_notify notify)
{
    std::atomic_ref<mouse_notify>(mouse_notify_function).store(notify);
}

void windows_mouse_move(int32_t dx, int32_t dy)
{
    // Added in 64 bits so that a large movement cannot overflow before the limits apply: x 630
    // with dx 20 and x_max 639 gives 639.
    int64_t x = static_cast<int64_t>(read_flag(emulated_mouse_x)) + dx;
    int64_t y = static_cast<int64_t>(read_flag(emulated_mouse_y)) + dy;
    int32_t x_min = load_word(db_16bit.mouse_x_min), x_max = load_word(db_16bit.mouse_x_max);
    int32_t y_min = load_word(db_16bit.mouse_y_min), y_max = load_word(db_16bit.mouse_y_max);
    int32_t new_x = static_cast<int32_t>(x < x_min ? x_min : x > x_max ? x_max : x);
    int32_t new_y = static_cast<int32_t>(y < y_min ? y_min : y > y_max ? y_max : y);
    store_flag(emulated_mouse_x, new_x);
    store_flag(emulated_mouse_y, new_y);

    // The buttons are those of the last update_dinput_mouse, so that has to run first. Bit 0 is
    // the first button and bit 1 the second; both down give 3.
    int32_t buttons = dinput_getmousebutton1() | dinput_getmousebutton2() << 1;
    store_flag(emulated_mouse_button, buttons);
    store_flag(windows_mouse_pos_x, new_x);
    store_flag(windows_mouse_pos_y, new_y);
    store_word(db_16bit.mouse_x, new_x);
    store_word(db_16bit.mouse_y, new_y);

    event_record e{2, buttons, new_x, new_y, read_flag(db_16bit.tick_count)};
    // get_event folds a run of type 2 events into the last one. A button change goes out as type
    // 3, which ends the run, so it is not swallowed.
    if (buttons != previous_buttons) {
        e.type = 3;
        store_word(db_16bit.mouse_moved, 0);
    } else {
        store_word(db_16bit.mouse_moved, 1);
    }
    intr_post_event(&e);
    previous_buttons = buttons;

    // Loaded once, so the pointer tested is the one called even if another thread replaces it. The
    // function gets the raw movement, before the limits.
    if (mouse_notify notify = std::atomic_ref<mouse_notify>(mouse_notify_function).load())
        notify(dx, dy, buttons);
}

// Within the mouse area, which a scroll bar's drag sets to its range (rows past the display's
// last among them); an area of the whole display, or none set yet, keeps the pointer on the
// display.
void set_mouse_position(int32_t x, int32_t y)
{
    int32_t x_min = load_word(db_16bit.mouse_x_min), x_max = load_word(db_16bit.mouse_x_max);
    int32_t y_min = load_word(db_16bit.mouse_y_min), y_max = load_word(db_16bit.mouse_y_max);
    int32_t width = DDGet_Width(), height = DDGet_Height();
    bool unset = x_min == 0 && y_min == 0 && x_max == 0 && y_max == 0;
    // An upper limit of width - 1 or width counts as the whole display, because reset_mouse_area
    // passes the width itself. At 640 wide, both become 639.
    bool display = x_min <= 0 && y_min <= 0 && x_max >= width - 1 && x_max <= width && y_max >= height - 1 &&
                   y_max <= height;
    if (unset || display) {
        x_min = y_min = 0;
        x_max = width - 1;
        y_max = height - 1;
    }
    // Only the emulated position changes, not db_16bit.mouse_x or the moved flag, so install_mouse
    // copies the result across itself. The max keeps an inverted area from giving an upper limit
    // below the lower one.
    store_flag(emulated_mouse_x, clamp(x, x_min, std::max(x_min, x_max)));
    store_flag(emulated_mouse_y, clamp(y, y_min, std::max(y_min, y_max)));
}

void set_mouse_area(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max)
{
    store_word(db_16bit.mouse_x_min, x_min);
    store_word(db_16bit.mouse_y_min, y_min);
    store_word(db_16bit.mouse_x_max, x_max);
    store_word(db_16bit.mouse_y_max, y_max);
    if (x_min == video_screen_x_min && x_max == video_screen_x_max &&
        y_min == video_screen_y_min && y_max == video_screen_y_max) {
        mouse_clipped = 0;
    } else {
        mouse_clipped = 1;
        mouse_clipped_posx = read_flag(emulated_mouse_x);
        mouse_clipped_posy = read_flag(emulated_mouse_y);
    }
}

void reset_mouse_area()
{
    set_mouse_area(0, 0, DDGet_Width(), DDGet_Height());
}

void windows_mouse_off()
{
    post_window_request(request_hide_cursor);
}

mouse_pointer *mp_arrow, *mp_move, *mp_close, *mp_resize, *mp_zoom, *mp_waypoint, *mp_rotate,
    *mp_text, *mp_wait, *mp_3d;

// The rows array in shape_of lists the handles in this order, so a row moved or added here must be
// matched there and in the bounds of 9. A shape must also fit the 40 x 40 area that is saved
// beneath it.
mouse_shape mice[9] = {
    {"menuscrn\\cursor.bmp", 11, 18, 0, 0, nullptr},
    {"menuscrn\\wait.bmp", 13, 22, 6, 10, nullptr},
    {"menuscrn\\zoom.bmp", 14, 14, 5, 5, nullptr},
    {"menuscrn\\rotate.bmp", 21, 21, 10, 10, nullptr},
    {"menuscrn\\text.bmp", 7, 15, 3, 7, nullptr},
    {"menuscrn\\close.bmp", 11, 11, 5, 5, nullptr},
    {"menuscrn\\move.bmp", 19, 19, 9, 9, nullptr},
    {"menuscrn\\resize.bmp", 16, 16, 0, 0, nullptr},
    {"menuscrn\\waypoint.bmp", 21, 21, 10, 10, nullptr},
};

mouse_pointer* current_mouse_pointer;
int32_t mouse_num;
// Where the pointer is drawn; it can lag behind the emulated position until update_mouse_pointer
// runs.
int32_t mouse_pointer_x, mouse_pointer_y;
// The pointer shows only while this is above zero. It can go negative, so two calls of mouse_off
// need two of mouse_on to undo them.
int32_t mouse_on_count;
// Non-zero from show_pointer to hide_pointer, while softwarebuf holds the background to put back.
int32_t mouse_has_been_saved;
uint16_t softwarebuf[40 * 40];
// Top left corner of the saved area. Restoring goes by this, so the position and shape may change
// before the old pointer is erased.
int32_t lastmx, lastmy;
int32_t mouse_dont_change_palette;

static bool uploading()
{
    return read_flag(display_screen_semaphore) != 0;
}

// The row of the mice table drawn for the handle; 0 (the arrow) for any other handle.
static int32_t shape_of(const mouse_pointer* pointer)
{
    const mouse_pointer* rows[9] = {mp_arrow, mp_wait, mp_zoom, mp_rotate, mp_text,
                                    mp_close, mp_move, mp_resize, mp_waypoint};
    // Row 0 is the fallback, which also catches mp_3d. Without the null test, a null pointer would
    // match a handle not yet created.
    for (int32_t i = 1; i < 9; i++)
        if (pointer && pointer == rows[i])
            return i;
    return 0;
}

mouse_pointer* create_mouse_pointer(int32_t width, int32_t height, int32_t hot_x, int32_t hot_y)
{
    auto* p = static_cast<mouse_pointer*>(std::calloc(1, sizeof(mouse_pointer)));
    if (!p)
        return nullptr;
    p->width = width;
    p->height = height;
    p->hot_x = hot_x;
    p->hot_y = hot_y;
    p->pixels = static_cast<uint16_t*>(std::calloc(static_cast<size_t>(width) * height, 2));
    return p;
}

void install_mouse()
{
    mp_arrow = create_mouse_pointer(32, 32, 0, 0);
    mouse_pointer** centred[] = {&mp_move, &mp_close, &mp_resize, &mp_zoom, &mp_waypoint,
                                 &mp_rotate, &mp_text, &mp_wait};
    for (mouse_pointer** h : centred)
        *h = create_mouse_pointer(32, 32, 15, 15);
    mp_3d = create_mouse_pointer(18, 12, 7, 4);
    set_mouse_pointer(mp_arrow);
    set_mouse_pointer(mp_wait);
    for (mouse_shape& m : mice) {
        m.screen = create_screen(m.width, m.height);
        load_bitmap_into_screen(m.screen, m.file);
    }
    // Setting the wait pointer left mouse_num at 1; this makes the arrow the shape drawn.
    mouse_num = 0;
    set_mouse_position(320, 240);
    // Read back rather than taken as 320, 240, because set_mouse_position may have limited it.
    mouse_pointer_x = read_flag(emulated_mouse_x);
    mouse_pointer_y = read_flag(emulated_mouse_y);
    store_word(db_16bit.mouse_x, mouse_pointer_x);
    store_word(db_16bit.mouse_y, mouse_pointer_y);
    // Installed after the shapes are loaded and the position is set, since the hook draws from
    // both.
    fragment_hook = update_mouse_pointer;
    register_exit(uninstall_mouse);
}

void uninstall_mouse()
{
    fragment_hook = nullptr;
    for (mouse_shape& m : mice) {
        if (m.screen)
            destroy_screen(m.screen);
        // A null screen makes a second call skip the row and draw_shape draw nothing.
        m.screen = nullptr;
    }
}

void my_install_mouse() { mouse_dont_change_palette = 0; }

static void hide_pointer()
{
    if (mouse_has_been_saved) {
        restore_mouse_pointer_background(0);
        mouse_has_been_saved = 0;
    }
}

static void show_pointer()
{
    // Saving must come before drawing, or the pointer's own pixels would be stored as background.
    if (mouse_on_count > 0) {
        store_mouse_pointer_background(0);
        draw_mouse_pointer(0);
        mouse_has_been_saved = 1;
    }
}

static void refresh_pointer()
{
    if (uploading())
        return;
    // The old pointer is erased first, otherwise the new save would take in its pixels.
    hide_pointer();
    show_pointer();
}

void set_mouse_pointer(mouse_pointer* pointer)
{
    // Set even when the handle is unchanged, which undoes an earlier select_mouse without a
    // redraw.
    mouse_num = shape_of(pointer);
    if (pointer == current_mouse_pointer)
        return;
    if (!uploading())
        hide_pointer();
    current_mouse_pointer = pointer;
    if (!uploading())
        show_pointer();
}

mouse_pointer* get_mouse_pointer() { return current_mouse_pointer; }

// Changes only the row; the new shape appears at the next redraw.
void select_mouse(int32_t number) { mouse_num = number; }

void set_mouse_hotspot(mouse_pointer* pointer, int32_t x, int32_t y)
{
    if (!pointer)
        return;
    bool current = pointer == current_mouse_pointer;
    if (current && !uploading())
        hide_pointer();
    pointer->hot_x = x;
    pointer->hot_y = y;
    if (current && !uploading())
        show_pointer();
}

void mouse_on()
{
    // The count changes even during an upload; only the redraw is skipped.
    mouse_on_count++;
    refresh_pointer();
}

void mouse_off()
{
    mouse_on_count--;
    refresh_pointer();
}

void update_mouse_pointer()
{
    // During an upload the moved flag stays set, so a later call draws the move.
    if (load_word(db_16bit.mouse_moved) == 0 || uploading())
        return;
    // Cleared before the position is read: a move the window thread makes from here on sets
    // the flag again and is drawn next time, never lost under the one being drawn.
    store_word(db_16bit.mouse_moved, 0);
    mouse_pointer_x = load_word(db_16bit.mouse_x);
    mouse_pointer_y = load_word(db_16bit.mouse_y);
    // Erases at the old place, since lastmx and lastmy still hold the previous corner;
    // show_pointer then moves them.
    hide_pointer();
    show_pointer();
}

static const mouse_shape& shape()
{
    return mice[mouse_num >= 0 && mouse_num < 9 ? mouse_num : 0];
}

// The pointer routines work on the active screen: the visible buffer posed as a screen, or a
// software screen for the software pointer.
// Calls the routine for each pixel of the 40 x 40 saved area that lies on the screen, with the
// screen pixel and its place in the saved buffer.
template <typename Visit>
static void walk_saved_area(Visit visit)
{
    for (int32_t y = 0; y < 40; y++) {
        int32_t sy = lastmy + y;
        if (sy < 0 || sy >= screen_height)
            continue;
        for (int32_t x = 0; x < 40; x++) {
            // The corner can lie off the screen: with lastmx at -6, columns 0 to 5 are skipped.
            // Skipped pixels keep their slots, so column 3 of row 2 is entry 83 either way.
            int32_t sx = lastmx + x;
            if (sx >= 0 && sx < screen_width)
                visit(screen_line_start[sy][sx], softwarebuf[y * 40 + x]);
        }
    }
}

static void save_area()
{
    lastmx = mouse_pointer_x - shape().hot_x;
    lastmy = mouse_pointer_y - shape().hot_y;
    walk_saved_area([](uint16_t& pixel, uint16_t& saved) { saved = pixel; });
}

static void restore_area()
{
    walk_saved_area([](uint16_t& pixel, uint16_t& saved) { pixel = saved; });
}

static void draw_shape()
{
    const mouse_shape& m = shape();
    if (!m.screen)
        return;
    // White pixels of the bitmap are transparent and leave the screen as it is.
    uint16_t white = GetRGBColour(255, 255, 255);
    int32_t left = mouse_pointer_x - m.hot_x, top = mouse_pointer_y - m.hot_y;
    // Rows lie width + modulo pixels apart, so the width alone would not find the next row.
    int32_t stride = m.screen->width + m.screen->modulo;
    // Bounded by the table's size and the screen's own, so a smaller screen is not read past its
    // end.
    for (int32_t y = 0; y < m.height && y < m.screen->height; y++) {
        int32_t sy = top + y;
        if (sy < 0 || sy >= screen_height)
            continue;
        const uint16_t* row = m.screen->pixels + static_cast<size_t>(y) * stride;
        for (int32_t x = 0; x < m.width && x < m.screen->width; x++) {
            int32_t sx = left + x;
            if (sx >= 0 && sx < screen_width && row[x] != white)
                screen_line_start[sy][sx] = row[x];
        }
    }
}

// Runs the routine with the visible buffer as the active screen; nothing when it is lost.
static void on_front_buffer(void (*routine)())
{
    // On failure the routine and the matching end call are both skipped.
    if (!FakeOldScreenFrontBuffer())
        return;
    routine();
    EndFakeOldScreenFrontBuffer();
}

void store_windows_mouse_pointer_background() { on_front_buffer(save_area); }
void restore_windows_mouse_pointer_background() { on_front_buffer(restore_area); }
void draw_windows_mouse_pointer() { on_front_buffer(draw_shape); }
void store_mouse_pointer_background(int32_t) { store_windows_mouse_pointer_background(); }
void restore_mouse_pointer_background(int32_t) { restore_windows_mouse_pointer_background(); }
void draw_mouse_pointer(int32_t) { draw_windows_mouse_pointer(); }
// These three work on the active screen as it stands. They share softwarebuf and the saved corner
// with the visible-buffer routines, so a save by either replaces the other's.
void draw_software_mouse_pointer() { draw_shape(); }
void store_software_mouse_pointer_background() { save_area(); }
void restore_software_mouse_pointer_background() { restore_area(); }

} // namespace skarn
