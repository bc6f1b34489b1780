// library/ui/object.h
#pragma once
#include <cstdint>
#include <initializer_list>

#include "library/system/event.h"
#include "library/ui/setattr.h"

namespace skarn {

// ---- Object types: the first argument of create_object and the index of the type tables ----

enum ui_object_type : int32_t {
    ui_type_area = 0,
    ui_type_block = 1,
    ui_type_box = 2,                    // a movable window
    ui_type_button = 3,
    ui_type_close_box = 4,
    ui_type_graphic = 5,
    ui_type_menu = 6,                   // pop-up
    ui_type_menu_line = 7,
    ui_type_menu_text = 8,
    ui_type_push_button = 9,
    ui_type_radio_button = 10,
    ui_type_resize_box = 11,
    ui_type_text = 12,
    ui_type_vertical_scroll_bar = 13,
    ui_type_horizontal_scroll_bar = 14,
    ui_type_number = 15,                // one digit of a spinner
    ui_type_picture = 16,
    ui_type_sprite = 17,
};
constexpr int32_t ui_object_types = 18;

// ---- Events: the input types of the queue, and those the toolkit sends itself ----

enum ui_event_type : int32_t {
    ui_event_key = 1,                   // z: key code (+ 0x80 on release); x: the character
    ui_event_mouse_move = 2,            // x, y: the pointer
    ui_event_mouse_button = 3,          // z: 1 left pressed, 2 right pressed, 0 released
    ui_event_tick = 5,
    ui_event_joystick_first = 6,
    ui_event_joystick_last = 10,
    ui_event_pointer_left = 11,         // x, y: the pointer
    ui_event_pointer_entered = 12,
    ui_event_activated = 13,            // z: new state or chosen value (-1 / 1 page of a bar)
    ui_event_slider_dragged = 14,       // x: new slider position
    ui_event_value_committed = 15,      // z: the value
    ui_event_moved = 16,                // x, y: new position relative to the parent
    ui_event_resized = 17,              // x, y: new width and height
    ui_event_on_changed = 18,           // z: new state
    ui_event_displayable_changed = 19,  // z: new state
    ui_event_redraw = 20,               // flag ui_notify_when_redraw only; the clip is set
    ui_event_destroyed = 21,
};

// ---- The flags word ----

enum ui_object_flag : uint32_t {
    ui_displayable = 1u << 0,
    ui_has_close_box = 1u << 1,
    ui_has_resize_box = 1u << 2,
    ui_moveable = 1u << 3,              // a box may be dragged
    ui_selectable = 1u << 4,            // a text highlights its selected line or lines
    ui_default_menu = 1u << 5,          // the right button opens the type's pop-up menu
    ui_default_action = 1u << 6,        // the type's handler runs before the user function
    ui_notify_when_redraw = 1u << 7,    // drawn by event 20 instead of the type's drawer
    ui_resized = 1u << 8,
    ui_background = 1u << 11,           // kept at the back of its siblings
    ui_foreground = 1u << 12,           // kept in front of its normal siblings
    ui_clear = 1u << 14,                // the background is not filled
    ui_interaction = 1u << 15,          // can be found under the pointer
    ui_up_down = 1u << 16,              // a push button shows up and down arrows
    ui_move_right = 1u << 17,           // text indented by 3 pixels, the cursor by 4
    ui_lines_valid = 1u << 19,          // the line table matches the text
    ui_justify = 1u << 20,              // word wrap
    ui_destroy_soon = 1u << 21,         // destroyed once the notify in progress returns
    ui_no_border = 1u << 22,
    ui_translucent_move = 1u << 23,     // inherited from the parent at creation
    ui_moving = 1u << 24,               // a box being dragged
    ui_translucent_sprite = 1u << 25,
};
constexpr uint32_t ui_default_flags = ui_displayable | ui_moveable | ui_default_action | ui_interaction;

constexpr uint32_t ui_object_magic = 0xBD17;
constexpr intptr_t ui_item_keep_order = 99999;  // in a parent's item: a press raises no child

// ---- The record ----

// The words that number objects and scroll bars reuse in other types (text, font, start line,
// line table) are fields of their own beside them; so is the sprite of a sprite object beside
// the own screen, and the size of the selection bitmap beside the selected line.
struct ui_object {
    uint32_t magic;                     // ui_object_magic while the record is in use
    int32_t type;
    ui_object* parent;                  // null for the root
    ui_object* first_child;             // the front-most child; the list runs front to back
    ui_object* previous_sibling;        // filled in only while the tree is recomputed
    ui_object* next_sibling;
    int32_t x1, y1, x2, y2;             // absolute display pixels, inclusive; -1 until placed
    int32_t visible_x1, visible_y1, visible_x2, visible_y2;
    uint32_t event_mask;                // bit n lets event type n reach the user function
    notify_function notify;             // the user notify function, or null
    char name[32];
    screen_record* own_screen;          // pictures, graphics, picture buttons
    const sprite_record* sprite;        // a sprite object's picture
    uint32_t thread;                    // a scheduler thread tied to the object, 0 none
    int32_t displayed;                  // 1 while the object shows (recomputed by retree)
    uint32_t flags;
    int32_t part_palette;
    int32_t on;                         // pressed, selected or expanded
    uint32_t colour;
    intptr_t item;                      // an object or a value of the caller's
    mouse_pointer* mouse_pointer_shape; // shown while the pointer is over it; null the arrow
    char* text;                         // heap copy
    int32_t units;                      // number: 1, 10, 100 ...
    int32_t range_min;                  // scroll bar
    const text_font* font;
    int32_t* value;                     // number: the caller's integer
    int32_t range_max;                  // scroll bar
    int32_t start_line;                 // the first visible text line
    int32_t min_value;                  // number
    int32_t slider_position;            // scroll bar
    char** line_table;                  // heap table of line starts
    int32_t max_value;                  // number
    int32_t slider_size;                // scroll bar: the page
    int32_t line_count;
    int32_t selected_line;              // single selection
    int32_t selection_size;             // bytes of the selection bitmap
    uint8_t* selection_bitmap;          // bit (128 >> line % 8) of byte line / 8; null single
    uint32_t second_colour;             // the text colour
    int32_t shadowed;
    int32_t picture_row_length, picture_row_extra, picture_height, picture_data_length;
    int32_t picture_transparent;
    int32_t picture_start_line;
    int32_t picture_display_height;
    int32_t picture_packed;
    void* picture_data;
    void* palette_data;
    char* picture_file_name;            // heap copy
    int32_t active_key;
};

// ---- The pool ----

constexpr int32_t max_objects = 4096;
extern ui_object object_data[max_objects];
extern uint8_t object_used[max_objects];  // 0 free, 1 in use, 2 being destroyed
extern ui_object* root_object;

// The type tables, indexed by ui_object_type; an empty entry does nothing.
using draw_function = void (*)(ui_object* object);
using auto_size_function = void (*)(ui_object* object);
extern notify_function object_notify[ui_object_types];
extern draw_function draw_object_function[ui_object_types];
extern auto_size_function object_auto_size[ui_object_types];

ui_object* allocate_object();
void free_object(ui_object* object);
int32_t object_index(const ui_object* object);      // -1 for anything but a pool record
bool object_alive(const ui_object* object);         // a pool record in use and not dying
bool object_exists(const ui_object* object);        // in use, dying or not

// Creates an object of the type under the parent (null: the root) and applies the tag list,
// e.g. create_object(ui_type_area, root, "Quit", {tag_position, 10, 10, 90, 30, tag_notify, f, 0}).
ui_object* create_object(int32_t type, ui_object* parent, const char* name,
                         std::initializer_list<ui_value> tags = {});
void destroy_object(ui_object* object);
void destroy_object_soon(ui_object* object);
void destroy_root_object();
void exit_from_ui();
int32_t exit_ui();
void object_check();
void object_check_internal(ui_object* object);

// The object's own screen, of (width + 1) x (height + 1) pixels.
void create_screen_for_object(ui_object* object);
void destroy_screen_for_object(ui_object* object);
void resize_screen_for_object(ui_object* object);

} // namespace skarn
