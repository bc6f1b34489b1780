// library/ui/repaint.h
#pragma once
#include <cstdint>

namespace skarn {

struct screen_record;
struct ui_object;

extern int32_t video_screen_width;    // the display size in pixels
extern int32_t video_screen_height;

// ---- The repaint queue: rectangles of display pixels (inclusive) waiting to be redrawn ----

struct repaint_area_record {
    repaint_area_record* next;
    int32_t in_use;
    int32_t x1, y1, x2, y2;
};

constexpr int32_t max_repaint_areas = 128;
constexpr int32_t repaint_collapse_count = 64;  // a longer queue is merged into one rectangle

extern repaint_area_record repaint_areas[max_repaint_areas];
extern repaint_area_record* repaint_head;       // drawn first
extern repaint_area_record* repaint_tail;
extern int32_t repaint_count;
extern int32_t max_repaint_count;
extern int32_t update_required;     // the Update Screen thread's wake word: areas not yet drawn

repaint_area_record* allocate_repaint_area();
void free_repaint_area(repaint_area_record* area);

// Queues a rectangle; queued areas never overlap. With priority it is drawn before the areas
// queued earlier, which keep only what it does not cover.
void repaint_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t priority);
void repaint_area_internal(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void collapse_repaint_areas(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// The object's visible area, when it is displayed or was before the pending tree change.
void repaint_object(ui_object* object, int32_t priority);

// ---- Drawing and display ----

constexpr int32_t menu_screen_width = 800;
constexpr int32_t menu_screen_height = 600;

extern screen_record* menu_screen;          // everything the menus draw goes here first
extern int32_t display_screen_active;       // 1 while the display may be copied to
extern int32_t redisplay_screen_semaphore;  // 1 while a band waits to be copied
extern int32_t ui_continuous_move;          // 0: a dragged window shows as a rubber box
extern int32_t ui_translucent_windows;

// Creates menu_screen, queues the whole display with priority and makes the screen active
// (step 2 of the Update Screen thread); destroy_update_screen undoes it at exit.
void initialise_update_screen();
void destroy_update_screen();
// Draws the head area of the queue; returns the areas still queued.
int32_t update_screen();
void update_screen_thread();
void redisplay_screen(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Copies the changed rows of menu_screen to the display, with the pointer and rubber lines.
void do_display_screen();
void display_screen_thread();
void set_display_screen_active();
void set_display_screen_inactive();

// ---- Rubber box and lines, XORed on the visible surface ----

constexpr int32_t max_rubber_lines = 128;

struct rubber_line_record {
    int32_t x1, y1, x2, y2;
};
extern int32_t rubber_box;                  // 1 while shown
extern int32_t rubber_box_x1, rubber_box_y1, rubber_box_x2, rubber_box_y2;
extern int32_t rubber_line[max_rubber_lines];   // in-use flags
extern rubber_line_record rubber_line_ends[max_rubber_lines];
extern int32_t rubber_lines;                // lines in use

void display_rubber_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void remove_rubber_box();
void display_rubber_line(int32_t n, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void remove_rubber_line(int32_t n);
void remove_all_rubber_lines();

// ---- Keys and the palette ----

// Writes the displayed picture to the first free "shot%04d.raw" of the user folder: rows from
// the top, red, green and blue bytes per pixel.
void take_screen_shot();
int32_t do_screen_shot(int32_t key_code);           // the Alt+S handler
int32_t toggle_continuous_move(int32_t key_code);   // Alt+M

// Colours 246 to 252 of the palette; nothing changes on 16-bit screens.
void update_ui_palette();
void set_ui_palette(const uint8_t* palette);

} // namespace skarn
