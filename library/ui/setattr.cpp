// library/ui/setattr.cpp
#include "library/ui/setattr.h"

#include "library/debug/debug.h"
#include "library/ui/box.h"
#include "library/ui/menu.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/uoaccess.h"
#include "library/ui/utext.h"

namespace skarn {

// Reads tag lists, flat runs of words in which a tag number is followed by its values, and turns
// each tag into a setter call on one ui object. set_attr passes its list on to set_attr_pargs,
// which finds the tag's row in tag_table, has values_fit check the values and then runs the row's
// action. Tags take effect as they are reached, so those ahead of a bad one have already been
// applied when invalid reports it. Order can matter: a slider (tag 11) is clamped to the range in
// force at that moment, so a new range (tag 10) belongs before it.
static const char* const source_path = "\\library\\ui\\setattr";

// What one value of a tag may be. A pointer kind also takes nullptr.
using accepts = uint32_t;
// Each kind gets its own bit: number gives 1, null 2, object 4, up to function with 512. The
// enumerators have to stay below 32 to fit the word.
static constexpr accepts kind_bit(ui_value::kind_type k) { return 1u << k; }
// A literal nullptr arrives as kind null and not as the kind the tag asks for, so the null bit has
// to be let in too: for an object this gives 4 | 2 = 6. A typed pointer variable that holds null
// keeps its own kind and fits as well.
static constexpr accepts any_pointer(ui_value::kind_type k) { return kind_bit(k) | kind_bit(ui_value::null); }
static constexpr accepts n = kind_bit(ui_value::number);
static constexpr accepts object_v = any_pointer(ui_value::object);
// The one mask that mixes numbers with pointers: 1 | 6 = 7.
static constexpr accepts item_v = n | object_v;
static constexpr accepts screen_v = any_pointer(ui_value::screen);
static constexpr accepts font_v = any_pointer(ui_value::font);
static constexpr accepts text_v = any_pointer(ui_value::text);
// This wants the address of an int32_t. A plain number has kind number and does not fit.
static constexpr accepts integer_v = any_pointer(ui_value::integer);
static constexpr accepts sprite_v = any_pointer(ui_value::sprite);
static constexpr accepts shape_v = any_pointer(ui_value::shape);
static constexpr accepts function_v = any_pointer(ui_value::function);

using tag_action = void (*)(ui_object* o, const ui_value* v);

struct tag_row {
    // Also decides how far the walk steps to reach the next tag, so a wrong count would make it
    // read a value as a tag.
    int32_t count;
    // Entries from count on are zero and are not looked at, because values_fit stops at count.
    accepts kinds[4];
    // Null marks a tag number that may not appear in a list. The actions read v[0] to v[count - 1]
    // unchecked and rely on values_fit having run first. The lambdas capture nothing, which is
    // what lets them convert to this plain function pointer.
    tag_action apply;
};

// Pointer values that came as nullptr read as null of every kind.
static ui_object* object_of(const ui_value& v) { return v.kind == ui_value::null ? nullptr : v.object_value; }
// The kind has to be tested first, since a null value was built through object_value and
// text_value is then not the union member in use.
static const char* text_of(const ui_value& v) { return v.kind == ui_value::null ? nullptr : v.text_value; }

// Folds both forms into the single word that set_object_item stores. The number 0 and nullptr come
// out the same, so a reader of the item can't tell them apart.
static intptr_t item_of(const ui_value& v)
{
    if (v.kind == ui_value::number)
        return v.number_value;
    return reinterpret_cast<intptr_t>(object_of(v));
}

// The member pointer picks the union field, so one function serves functions, shapes, screens,
// fonts, integers and sprites. The caller must name the field that matches the kind its row
// accepts.
template <typename T>
static T pointer_of(const ui_value& v, T ui_value::*field)
{
    return v.kind == ui_value::null ? nullptr : v.*field;
}

// Indexed directly by tag number, so a row's place is what binds it to its tag; the numbers in the
// comments are not checked by the compiler. A new tag needs its row at the matching position and
// ui_tags raised with it. A row left out at the end would be zero-filled and so rejected as
// invalid.
static const tag_row tag_table[ui_tags] = {
    /* 0 */ {0, {}, nullptr},
    /* 1 */ {4, {n, n, n, n}, [](ui_object* o, const ui_value* v) {
        set_object_position(o, v[0].number_value, v[1].number_value, v[2].number_value, v[3].number_value); }},
    /* 2 */ {4, {n, n, n, n}, [](ui_object* o, const ui_value* v) {
        set_object_position_clip(o, v[0].number_value, v[1].number_value, v[2].number_value, v[3].number_value); }},
    /* 3 */ {2, {n, n}, [](ui_object* o, const ui_value* v) { move_object(o, v[0].number_value, v[1].number_value); }},
    /* 4 */ {2, {n, n}, [](ui_object* o, const ui_value* v) { set_object_centre(o, v[0].number_value, v[1].number_value); }},
    /* 5 */ {2, {n, n}, [](ui_object* o, const ui_value* v) { resize_object(o, v[0].number_value, v[1].number_value); }},
    /* 6 */ {0, {}, [](ui_object* o, const ui_value*) { set_object_client_area(o); }},
    /* 7 */ {0, {}, [](ui_object* o, const ui_value*) { set_object_parent_area(o); }},
    /* 8 */ {0, {}, [](ui_object* o, const ui_value*) { auto_size_object(o); }},
    /* 9 */ {0, {}, [](ui_object* o, const ui_value*) { fit_to_parent(o); }},
    /* 10 */ {2, {n, n}, [](ui_object* o, const ui_value* v) { set_object_range(o, v[0].number_value, v[1].number_value); }},
    /* 11 */ {2, {n, n}, [](ui_object* o, const ui_value* v) { set_object_slider(o, v[0].number_value, v[1].number_value); }},
    /* 12 */ {1, {object_v}, [](ui_object* o, const ui_value* v) { scroll_object(o, object_of(v[0])); }},
    /* 13 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_on(o, v[0].number_value); }},
    /* 14 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_colour(o, static_cast<uint32_t>(v[0].number_value)); }},
    /* 15 */ {1, {item_v}, [](ui_object* o, const ui_value* v) { set_object_item(o, item_of(v[0])); }},
    /* 16 */ {0, {}, [](ui_object* o, const ui_value*) { object_top(o); }},
    /* 17 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_interaction(o, v[0].number_value); }},
    /* 18 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_foreground(o, v[0].number_value); }},
    /* 19 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_background(o, v[0].number_value); }},
    /* 20 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_displayable(o, v[0].number_value); }},
    /* 21 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_moveable(o, v[0].number_value); }},
    /* 22 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_selectable(o, v[0].number_value); }},
    /* 23 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_multiple_lines(o, v[0].number_value); }},
    /* 24 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_clear(o, v[0].number_value); }},
    /* 25 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_part_palette(o, v[0].number_value); }},
    /* 26 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_up_down(o, v[0].number_value); }},
    /* 27 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_move_right(o, v[0].number_value); }},
    /* 28 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_default_menu(o, v[0].number_value); }},
    /* 29 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_default_action(o, v[0].number_value); }},
    /* 30 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_thread(o, static_cast<uint32_t>(v[0].number_value)); }},
    /* 31 */ {0, {}, [](ui_object* o, const ui_value*) { set_object_low_priority(o); }},
    /* 32 */ {0, {}, [](ui_object* o, const ui_value*) { set_object_high_priority(o); }},
    /* 33 */ {1, {function_v}, [](ui_object* o, const ui_value* v) { set_object_notify(o, pointer_of(v[0], &ui_value::function_value)); }},
    /* 34 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_notify_only(o, v[0].number_value); }},
    /* 35 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_notify_also(o, v[0].number_value); }},
    /* 36 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_notify_not(o, v[0].number_value); }},
    /* 37 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_notify_when_redraw(o, v[0].number_value); }},
    /* 38 */ {1, {shape_v}, [](ui_object* o, const ui_value* v) { set_object_mouse(o, pointer_of(v[0], &ui_value::shape_value)); }},
    /* 39 */ {1, {screen_v}, [](ui_object* o, const ui_value* v) { set_object_screen(o, pointer_of(v[0], &ui_value::screen_value)); }},
    /* 40 */ {1, {font_v}, [](ui_object* o, const ui_value* v) { set_object_font(o, pointer_of(v[0], &ui_value::font_value)); }},
    /* 41 */ {1, {text_v}, [](ui_object* o, const ui_value* v) { set_object_text(o, text_of(v[0])); }},
    /* 42 */ {1, {text_v}, [](ui_object* o, const ui_value* v) { add_object_text(o, text_of(v[0])); }},
    /* 43 */ {1, {text_v}, [](ui_object* o, const ui_value* v) { set_text_from_file(o, text_of(v[0])); }},
    /* 44 */ {2, {text_v, text_v}, [](ui_object* o, const ui_value* v) {
        // Each of the two texts may be null on its own, as the kinds are checked one by one.
        set_text_from_file_with_index(o, text_of(v[0]), text_of(v[1])); }},
    /* 45 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_text_start_line(o, v[0].number_value); }},
    /* 46 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_text_selected_line(o, v[0].number_value); }},
    /* 47 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_text_justify(o, v[0].number_value); }},
    /* 48 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_text_colour(o, static_cast<uint32_t>(v[0].number_value)); }},
    /* 49 */ {2, {n, n}, [](ui_object* o, const ui_value* v) {
        set_object_text_set_line_selected(o, v[0].number_value, v[1].number_value); }},
    /* 50 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_text_shadowed(o, v[0].number_value); }},
    /* 51 */ {0, {}, [](ui_object* o, const ui_value*) { add_menu_line_to(o); }},
    /* 52 */ {2, {n, text_v}, [](ui_object* o, const ui_value* v) { add_menu_text_to(o, v[0].number_value, text_of(v[1])); }},
    /* 53 */ {0, {}, [](ui_object* o, const ui_value*) { add_close_box_to(o); }},
    /* 54 */ {0, {}, [](ui_object* o, const ui_value*) { add_resize_box_to(o); }},
    /* 55 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_units(o, v[0].number_value); }},
    /* 56 */ {1, {integer_v}, [](ui_object* o, const ui_value* v) { set_object_value(o, pointer_of(v[0], &ui_value::integer_value)); }},
    /* 57 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_min_value(o, v[0].number_value); }},
    /* 58 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_max_value(o, v[0].number_value); }},
    /* 59 */ {1, {text_v}, [](ui_object* o, const ui_value* v) { set_object_picture_file(o, text_of(v[0])); }},
    /* 60 */ {1, {sprite_v}, [](ui_object* o, const ui_value* v) { set_object_sprite(o, pointer_of(v[0], &ui_value::sprite_value)); }},
    /* 61 */ {0, {}, nullptr},
    /* 62 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_picture_text(o, v[0].number_value); }},
    /* 63 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_picture_start_line(o, v[0].number_value); }},
    /* 64 */ {1, {n}, [](ui_object* o, const ui_value* v) { set_object_picture_display_height(o, v[0].number_value); }},
    /* 65 */ {0, {}, [](ui_object* o, const ui_value*) { set_object_no_border(o); }},
    /* 66 */ {0, {}, [](ui_object* o, const ui_value*) { set_object_translucent_move(o); }},
    /* 67 */ {0, {}, [](ui_object* o, const ui_value*) { set_object_trans_sprite(o); }},
};

// A tag list the table does not allow; the rest of the list is not applied.
static void invalid()
{
    debug_log_fatal_long("Set Attr Invalid", source_path, 412);
}

// The span runs to the end of the whole list, so it usually holds more than this tag's values;
// only the first count of them are judged.
static bool values_fit(const tag_row& row, std::span<const ui_value> values)
{
    // Must come before the loop, which indexes without a bounds check. The list {1, 10, 20} fails
    // here: tag 1 wants four values and two are left.
    if (values.size() < static_cast<size_t>(row.count))
        return false;
    for (int32_t k = 0; k < row.count; k++)
        if ((row.kinds[k] & kind_bit(values[k].kind)) == 0)
            return false;
    // A tag without values gets here even with an empty span, so it may be the last word of a
    // list.
    return true;
}

void set_attr_pargs(ui_object* object, std::span<const ui_value> tags)
{
    size_t i = 0;
    while (i < tags.size()) {
        const ui_value& word = tags[i];
        // A pointer where a tag is due, for instance after one value too many, becomes -1 and is
        // rejected below instead of having its bits read as a number.
        int32_t tag = word.kind == ui_value::number ? word.number_value : -1;
        // Has to be tested ahead of the table lookup: row 0 has no action and would be reported as
        // invalid.
        if (tag == tag_end)
            return;
        // The bounds are tested before the row is read. This catches words that were no number,
        // numbers outside 0 to 67, and tag 61, whose row has no action.
        if (tag < 0 || tag >= ui_tags || !tag_table[tag].apply) {
            invalid();
            return;
        }
        const tag_row& row = tag_table[tag];
        // With the tag as the last word, i + 1 equals the size and the span is simply empty.
        std::span<const ui_value> values = tags.subspan(i + 1);
        if (!values_fit(row, values)) {
            invalid();
            return;
        }
        // The setters dereference the object, so a null one skips the action. The list is still
        // walked and checked to its end, and a malformed one is reported all the same.
        if (object)
            row.apply(object, values.data());
        // Steps over the tag and its values. In {10, 0, 100, 11, 20, 5} the index goes 0, 3, 6,
        // and 6 is the size, so the loop ends without a closing 0.
        i += 1 + static_cast<size_t>(row.count);
    }
}

// The span only points at the list's own array, which lives until the calling expression is
// finished, so nothing needs to be copied.
void set_attr(ui_object* object, std::initializer_list<ui_value> tags)
{
    set_attr_pargs(object, std::span<const ui_value>(tags.begin(), tags.size()));
}

} // namespace skarn
