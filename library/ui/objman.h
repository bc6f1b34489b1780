// library/ui/objman.h
#pragma once
#include <cstdint>

#include "library/system/event.h"
#include "library/ui/object.h"

namespace skarn {

// ---- Routing roles (null when unset) ----

extern ui_object* mouse_object;     // under the pointer
extern ui_object* keyboard_object;  // gets the keys
extern ui_object* joystick_object;  // gets the joystick events
extern ui_object* captured_object;  // gets every pointer event while set

// ---- The drawing list: visible areas in painting order, back-most first ----

struct object_redraw {
    int32_t x1, y1, x2, y2;         // the visible area
    ui_object* object;
};
extern object_redraw object_redraws[max_objects];
extern int32_t object_count;
extern int32_t max_object_count;
extern int32_t retree_count;
extern int32_t retree_pending;      // the list and the displayed words are stale

// ---- The text cursor ----

extern int32_t cursor_x, cursor_y;
extern int32_t cursor_flag;         // the cursor is wanted
extern int32_t cursor_on;           // the flash thread's wake word
extern int32_t cursor_flash;        // drawn in this phase

// Selects the menu font, starts the "Object Manager" and "Cursor Flash" threads and registers
// destroy_root_object to run at exit.
void install_object_manager();
void object_manager();
// One event as the Object Manager routes it: keys through the global key map first, joystick
// events to the joystick object, the rest to the captured object or the one under the pointer.
void dispatch_event(event_record* event);

// Delivers one event: a left press raises the object, the type's handler runs (with flag
// ui_default_action), then the user function if the mask admits the event, then a pending
// destroy_object_soon is carried out.
void notify(ui_object* object, event_record* event);
// The same with a fresh event of the toolkit's own (timed by the scheduler clock).
void notify_event(ui_object* object, int32_t type, int32_t z, int32_t x, int32_t y);
int32_t check_active_key(const event_record* event);   // 0: not handled

void retree();
void tree(ui_object* first, int32_t visible, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
ui_object* get_object_at(int32_t x, int32_t y);
void change_object(int32_t x, int32_t y);

void move_object(ui_object* object, int32_t x, int32_t y);     // relative to the parent
void move_object_relative(ui_object* object, int32_t dx, int32_t dy);
void resize_object(ui_object* object, int32_t width, int32_t height);
void object_top(ui_object* object);
void object_back(ui_object* object);
void sleep_on_object_displayed(ui_object* object);

void set_cursor(int32_t x, int32_t y, int32_t on);
void update_keyboard_cursor(ui_object* object);
void cursor_flash_thread();

} // namespace skarn
