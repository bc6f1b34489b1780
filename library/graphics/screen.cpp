// library/graphics/screen.cpp
#include "library/graphics/screen.h"

#include <atomic>
#include <new>

#include "library/debug/debug.h"
#include "library/graphics/block.h"
#include "library/graphics/ddraw.h"

namespace skarn {

// Keeps a fixed pool of screen records and mirrors one of them, the active screen, into globals
// that drawing code reads directly. create_screen and assign_screen both take a slot from the pool
// and differ in who owns the pixels; destroy_screen gives the slot back. set_active_screen copies
// the record's fields and builds the table of line starts, so a later change to a record's size or
// pixels is not seen until it is activated again. The clears and the clip extent work from these
// globals, not from a record.
screen_record screen_memory[max_screens];
int32_t screen_active[max_screens];

screen_record* active_screen;
int32_t screen_width, screen_height, screen_modulo;
int32_t screen_video_x_position, screen_video_y_position;
uint16_t* screen_buffer;
int32_t full_size_screen;
int32_t screen_y_inc;
int32_t screen_x_centre, screen_y_centre;
int32_t screen_x_min, screen_y_min, screen_x_max, screen_y_max;
uint16_t* screen_line_start[max_screen_lines];
int32_t display_screen_semaphore;

static const char screen_source[] = "\\library\\graphics\\screen";

// Takes the lowest free slot and zeroes its record, so a new screen starts with modulo, video
// position and flags at 0.
screen_record* allocate_screen()
{
    for (int32_t i = 0; i < max_screens; i++) {
        if (!screen_active[i]) {
            screen_active[i] = 1;
            screen_memory[i] = screen_record{};
            return &screen_memory[i];
        }
    }
    debug_log_fatal_long("Not Enough Screens", screen_source, 335);
    return nullptr;
}

static int32_t slot_of(const screen_record* screen)
{
    // Compares addresses, so null or a pointer from outside the pool simply gives -1.
    for (int32_t i = 0; i < max_screens; i++)
        if (&screen_memory[i] == screen)
            return i;
    return -1;
}

void free_screen(screen_record* screen)
{
    int32_t i = slot_of(screen);
    if (i < 0 || !screen_active[i]) {
        debug_log_fatal_long("Too many Screens", screen_source, 361);
        return;
    }
    // Only the slot's mark is cleared. Owned pixels have to be deleted before this, as
    // destroy_screen does.
    screen_active[i] = 0;
}

screen_record* create_screen(int32_t width, int32_t height)
{
    if (width < 1 || height < 1) {
        debug_log_fatal_long("Screen of %d x %d pixels", screen_source, 300, width, height);
        return nullptr;
    }
    screen_record* s = allocate_screen();
    if (!s)
        return nullptr;
    // The trailing () zeroes the pixels, and nothrow turns a failed allocation into the null
    // tested below.
    s->pixels = new (std::nothrow) uint16_t[static_cast<size_t>(width) * height]();
    if (!s->pixels) {
        // Gives the slot back, or each failed creation would use up one of the pool.
        free_screen(s);
        debug_log_fatal_long("No memory for a screen of %d x %d pixels", screen_source, 310, width, height);
        return nullptr;
    }
    s->width = width;
    s->height = height;
    s->flags = screen_owns_buffer;
    if (width == DDGet_Width() && height == DDGet_Height())
        s->flags |= screen_display_sized;
    return s;
}

screen_record* assign_screen(int32_t width, int32_t height, int32_t modulo, uint16_t* pixels)
{
    // The flags stay 0, so the pixels remain the caller's to free and full_size_screen is 0 for
    // such a screen, whatever its size.
    screen_record* s = allocate_screen();
    if (!s)
        return nullptr;
    s->width = width;
    s->height = height;
    s->modulo = modulo;
    s->pixels = pixels;
    return s;
}

void destroy_screen(screen_record* screen)
{
    int32_t i = slot_of(screen);
    if (i < 0 || !screen_active[i]) {
        debug_log_fatal_long("Too many Screens", screen_source, 361);
        return;
    }
    if (screen == active_screen)
        active_screen = nullptr;
    if (screen->flags & screen_owns_buffer)
        delete[] screen->pixels;
    screen->pixels = nullptr;
    free_screen(screen);
}

void set_active_screen(screen_record* s)
{
    active_screen = s;
    if (!s)
        return;
    // screen_line_start holds max_screen_lines entries, so a screen of 4097 lines would write past
    // its end.
    if (s->height > max_screen_lines) {
        active_screen = nullptr;
        debug_log_fatal_long("Screen of %d lines is taller than %d", screen_source, 420, s->height, max_screen_lines);
        return;
    }
    screen_width = s->width;
    screen_height = s->height;
    screen_modulo = s->modulo;
    screen_video_x_position = s->video_x;
    screen_video_y_position = s->video_y;
    screen_buffer = s->pixels;
    full_size_screen = (s->flags & screen_display_sized) ? 1 : 0;
    // Counted in bytes, two a pixel: width 640 and modulo 8 give 1296, while step below counts 648
    // pixels.
    screen_y_inc = (s->width + s->modulo) * 2;
    // Reads the width and height set above, and drops the extent left by the previous screen.
    reset_screen_extent();
    screen_x_centre = s->width / 2;
    screen_y_centre = s->height / 2;
    size_t step = static_cast<size_t>(s->width + s->modulo);
    for (int32_t y = 0; y < s->height; y++)
        screen_line_start[y] = s->pixels + static_cast<size_t>(y) * step;
}

screen_record* get_active_screen() { return active_screen; }

void set_screen_video_position(int32_t x, int32_t y)
{
    // Kept in the record too, so that activating the screen again restores the position.
    if (active_screen) {
        active_screen->video_x = x;
        active_screen->video_y = y;
    }
    screen_video_x_position = x;
    screen_video_y_position = y;
}

void set_screen_extent(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max)
{
    screen_x_min = x_min;
    screen_y_min = y_min;
    screen_x_max = x_max;
    screen_y_max = y_max;
}

void reset_screen_extent() { set_screen_extent(0, 0, screen_width - 1, screen_height - 1); }

void clear_screen(uint16_t colour)
{
    if (active_screen)
        fill_rgb_block(colour, screen_height, 0, screen_width, 0);
}

void clear_screen_extent(uint8_t colour)
{
    if (!active_screen || screen_x_max < screen_x_min || screen_y_max < screen_y_min)
        return;
    // The extent is inclusive, hence the + 1: columns 10 to 19 are 10 pixels.
    fill_block(colour, screen_y_max - screen_y_min + 1, screen_y_min, screen_x_max - screen_x_min + 1, screen_x_min);
}

void display_screen()
{
    // A count rather than a flag: two overlapping uploads raise it to 2, and it is 0 again only
    // when both have ended.
    std::atomic_ref<int32_t> semaphore(display_screen_semaphore);
    semaphore.fetch_add(1);
    down_load_windows_screen();
    semaphore.fetch_sub(1);
}

void down_load_screen()
{
    down_load_windows_screen();
    DDFlip();
}

} // namespace skarn
