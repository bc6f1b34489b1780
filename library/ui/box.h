// library/ui/box.h
#pragma once
#include <cstdint>

#include "library/system/event.h"

namespace skarn {

struct mouse_pointer;
struct ui_object;

// ---- Boxes (type 2): windows the player drags within their parent, raises, lowers or hides
//      through their menu; a close box (type 4) in the top-left corner hides its box, a resize
//      box (type 11) in the bottom-right corner resizes it, to 64 x 64 at least. With
//      ui_continuous_move 0 a drag or resize shows as a rubber box until the release. ----

constexpr int32_t corner_box_size = 15;     // close and resize boxes
constexpr int32_t smallest_box = 64;        // width and height a resize keeps to

extern int32_t moving_box;                  // 1 while a box is dragged
extern int32_t moving_box_x, moving_box_y;  // the pointer less the dragged box's corner
extern int32_t resize_dx, resize_dy;        // the box's bottom-right corner less the pointer

void add_close_box_to(ui_object* box);      // tag 53
void add_resize_box_to(ui_object* box);     // tag 54

void notify_box(ui_object* box, event_record* event);
void notify_close_box(ui_object* close_box, event_record* event);
void notify_resize_box(ui_object* resize_box, event_record* event);
void notify_box_menu(ui_object* menu, event_record* event);
void notify_close_box_menu(ui_object* menu, event_record* event);
void notify_resize_box_menu(ui_object* menu, event_record* event);
void draw_ui_box(ui_object* box);
void draw_ui_close_box(ui_object* close_box);
void draw_ui_resize_box(ui_object* resize_box);

// While an object of translucent move (flag 23) lies in a box being dragged, it shows as a
// darkened block with the sunken bevel instead of its own look.
bool parent_moves_translucently(const ui_object* object);
void draw_translucent_move(const ui_object* object);

} // namespace skarn
