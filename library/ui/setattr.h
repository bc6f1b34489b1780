// library/ui/setattr.h
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "library/system/event.h"

namespace skarn {

struct mouse_pointer;
struct screen_record;
struct sprite_record;
struct text_font;
struct ui_object;

// A notify function gets the object and the event; a handler may change the event in place.
using notify_function = void (*)(ui_object* object, event_record* event);

// One word of a tag list: a number, or a pointer of one of the kinds the tags take. Each tag
// takes its own count and kinds of values; anything else ends the program.
struct ui_value {
    enum kind_type : int32_t {
        number,         // int32_t
        null,           // nullptr: any pointer kind
        object,
        screen,
        font,
        text,
        integer,        // int32_t*: the caller's integer
        sprite,
        shape,          // a mouse pointer shape
        function,       // a notify function
    };
    kind_type kind;
    union {
        int32_t number_value;
        ui_object* object_value;
        screen_record* screen_value;
        const text_font* font_value;
        const char* text_value;
        int32_t* integer_value;
        const sprite_record* sprite_value;
        mouse_pointer* shape_value;
        notify_function function_value;
    };

    constexpr ui_value(int32_t v) : kind(number), number_value(v) {}
    constexpr ui_value(std::nullptr_t) : kind(null), object_value(nullptr) {}
    constexpr ui_value(ui_object* v) : kind(object), object_value(v) {}
    constexpr ui_value(screen_record* v) : kind(screen), screen_value(v) {}
    constexpr ui_value(const text_font* v) : kind(font), font_value(v) {}
    constexpr ui_value(const char* v) : kind(text), text_value(v) {}
    constexpr ui_value(int32_t* v) : kind(integer), integer_value(v) {}
    constexpr ui_value(const sprite_record* v) : kind(sprite), sprite_value(v) {}
    constexpr ui_value(mouse_pointer* v) : kind(shape), shape_value(v) {}
    constexpr ui_value(notify_function v) : kind(function), function_value(v) {}
};

// The tags and, after each, the values it takes.
enum ui_tag : int32_t {
    tag_end = 0,
    tag_position = 1,               // x1, y1, x2, y2 relative to the parent
    tag_position_clip = 2,          // the same, then clipped to the parent
    tag_move = 3,                   // x, y
    tag_centre = 4,                 // x, y: where the object's middle goes
    tag_size = 5,                   // width, height
    tag_client_area = 6,
    tag_parent_area = 7,
    tag_auto_size = 8,
    tag_fit_to_parent = 9,
    tag_range = 10,                 // min, max
    tag_slider = 11,                // position, size
    tag_scroll = 12,                // scroll bar object
    tag_on = 13,                    // state
    tag_colour = 14,                // colour
    tag_item = 15,                  // a number or an object
    tag_top = 16,
    tag_interaction = 17,           // 0/1, likewise the flag tags below
    tag_foreground = 18,
    tag_background = 19,
    tag_displayable = 20,
    tag_moveable = 21,
    tag_selectable = 22,
    tag_multiple_lines = 23,
    tag_clear = 24,
    tag_part_palette = 25,          // word
    tag_up_down = 26,
    tag_move_right = 27,
    tag_default_menu = 28,
    tag_default_action = 29,
    tag_thread = 30,                // thread identifier
    tag_low_priority = 31,
    tag_high_priority = 32,
    tag_notify = 33,                // notify function
    tag_notify_only = 34,           // event
    tag_notify_also = 35,           // event
    tag_notify_not = 36,            // event
    tag_notify_when_redraw = 37,
    tag_mouse = 38,                 // pointer shape (null: the arrow)
    tag_screen = 39,                // screen
    tag_font = 40,                  // font
    tag_text = 41,                  // text
    tag_add_text = 42,              // text
    tag_text_from_file = 43,        // path
    tag_text_from_file_with_index = 44, // path, index
    tag_start_line = 45,            // line
    tag_selected_line = 46,         // line
    tag_justify = 47,
    tag_text_colour = 48,           // colour
    tag_line_selected = 49,         // line, 0/1
    tag_shadowed = 50,
    tag_menu_line = 51,
    tag_menu_text = 52,             // value, text
    tag_close_box = 53,
    tag_resize_box = 54,
    tag_units = 55,                 // units
    tag_value = 56,                 // int32_t*
    tag_min_value = 57,             // min
    tag_max_value = 58,             // max
    tag_picture_file = 59,          // path
    tag_sprite = 60,                // sprite record
    tag_invalid = 61,
    tag_picture_text = 62,          // 0/1
    tag_picture_start_line = 63,    // line
    tag_picture_display_height = 64,// lines
    tag_no_border = 65,
    tag_translucent_move = 66,
    tag_trans_sprite = 67,
};
constexpr int32_t ui_tags = 68;

// Apply a tag list left to right; tag 0, or the end of the list after a tag's values, ends
// it. An unknown tag, a value of the wrong kind or a list cut inside a tag's values is fatal.
void set_attr(ui_object* object, std::initializer_list<ui_value> tags);
void set_attr_pargs(ui_object* object, std::span<const ui_value> tags);

} // namespace skarn
