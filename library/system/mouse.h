// library/system/mouse.h
#pragma once
#include <cstdint>

namespace skarn {

// The pointer's position in display pixels, moved by mouse movements, and its buttons
// (bit 0 left, bit 1 right).
extern int32_t emulated_mouse_x, emulated_mouse_y, emulated_mouse_button;
extern int32_t windows_mouse_pos_x, windows_mouse_pos_y;
extern int32_t mouse_clipped, mouse_clipped_posx, mouse_clipped_posy;

using mouse_notify = void (*)(int32_t dx, int32_t dy, int32_t buttons);
void set_mouse_notify_function(mouse_notify notify);

// One mouse notification, on the window thread: moves the pointer inside its limits and posts
// a move or button event.
void windows_mouse_move(int32_t dx, int32_t dy);
void set_mouse_position(int32_t x, int32_t y);
void set_mouse_area(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max);
void reset_mouse_area();
void windows_mouse_off();

// ---- Pointer shapes and the software pointer on the visible buffer ----

struct mouse_pointer {
    int32_t width, height;
    int32_t hot_x, hot_y;
    uint16_t* pixels;
};

// The shapes, whose handles are their identities.
extern mouse_pointer *mp_arrow, *mp_move, *mp_close, *mp_resize, *mp_zoom, *mp_waypoint,
    *mp_rotate, *mp_text, *mp_wait, *mp_3d;

struct screen_record;
// One pointer bitmap: file, size, hot spot, and the screen holding it once loaded.
struct mouse_shape {
    const char* file;
    int32_t width, height;
    int32_t hot_x, hot_y;
    screen_record* screen;
};
extern mouse_shape mice[9];

extern mouse_pointer* current_mouse_pointer;
extern int32_t mouse_num;
extern int32_t mouse_pointer_x, mouse_pointer_y;
extern int32_t mouse_on_count;          // shown while above 0
extern int32_t mouse_has_been_saved;    // 1 while drawn with its background saved
extern uint16_t softwarebuf[40 * 40];
extern int32_t lastmx, lastmy;          // top-left of the saved area
extern int32_t mouse_dont_change_palette;

void install_mouse();
void uninstall_mouse();
void my_install_mouse();
mouse_pointer* create_mouse_pointer(int32_t width, int32_t height, int32_t hot_x, int32_t hot_y);
void set_mouse_pointer(mouse_pointer* pointer);
mouse_pointer* get_mouse_pointer();
void select_mouse(int32_t number);
void set_mouse_hotspot(mouse_pointer* pointer, int32_t x, int32_t y);
void mouse_on();
void mouse_off();
void update_mouse_pointer();        // redraws the pointer if it moved

void store_mouse_pointer_background(int32_t flag);
void restore_mouse_pointer_background(int32_t flag);
void draw_mouse_pointer(int32_t flag);
void store_windows_mouse_pointer_background();
void restore_windows_mouse_pointer_background();
void draw_windows_mouse_pointer();
// The same pointer drawn into the active screen instead of the visible buffer.
void draw_software_mouse_pointer();
void store_software_mouse_pointer_background();
void restore_software_mouse_pointer_background();

} // namespace skarn
