// library/graphics/screen.h
#pragma once
#include <cstdint>

namespace skarn {

// A 16-bit software pixel buffer; line y starts at pixels + y x (width + modulo).
struct screen_record {
    int32_t width;
    int32_t height;
    int32_t modulo;         // extra pixels after each line
    int32_t video_x;        // where the screen lies on the display
    int32_t video_y;
    uint16_t* pixels;
    int32_t flags;          // screen_owns_buffer, screen_display_sized
};
enum : int32_t {
    screen_owns_buffer = 1 << 0,
    screen_display_sized = 1 << 1,
};

constexpr int32_t max_screens = 600;
constexpr int32_t max_screen_lines = 4096;  // the tallest screen that can be made active

extern screen_record screen_memory[max_screens];
extern int32_t screen_active[max_screens];

// The active screen, copied from its record by set_active_screen.
extern screen_record* active_screen;
extern int32_t screen_width, screen_height, screen_modulo;
extern int32_t screen_video_x_position, screen_video_y_position;
extern uint16_t* screen_buffer;
extern int32_t full_size_screen;
extern int32_t screen_y_inc;        // bytes from one line to the next
extern int32_t screen_x_centre, screen_y_centre;
extern int32_t screen_x_min, screen_y_min, screen_x_max, screen_y_max;   // clip extent, inclusive
extern uint16_t* screen_line_start[max_screen_lines];
extern int32_t display_screen_semaphore;    // uploads in progress

screen_record* create_screen(int32_t width, int32_t height);
screen_record* assign_screen(int32_t width, int32_t height, int32_t modulo, uint16_t* pixels);
void destroy_screen(screen_record* screen);
screen_record* allocate_screen();
void free_screen(screen_record* screen);
void set_active_screen(screen_record* screen);
screen_record* get_active_screen();
void set_screen_video_position(int32_t x, int32_t y);
void set_screen_extent(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max);
void reset_screen_extent();
void clear_screen(uint16_t colour);
void clear_screen_extent(uint8_t colour);
void display_screen();
void down_load_screen();

} // namespace skarn
