// library/ui/uoaccess.h
#pragma once
#include <cstdint>

#include "library/ui/object.h"

namespace skarn {

// A heap copy (std::malloc) of the text, or null.
char* copy_text(const char* text);

// Texts (tags 41 to 45) are set through library/ui/utext.

// ---- Setters behind the tags (positions relative to the parent's top-left corner) ----

void set_object_position(ui_object* object, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void set_object_position_clip(ui_object* object, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void set_object_centre(ui_object* object, int32_t x, int32_t y);
// With a parent from x1 = 100 to x2 = 200, an inset of 1 gives 101 to 199.
void set_object_client_area(ui_object* object);     // the parent's area inset by 1
void set_object_parent_area(ui_object* object);
void auto_size_object(ui_object* object);
void fit_to_parent(ui_object* object);
// Both ends are values the bar can take when a text is scrolled: scroll_text_object passes 0 and
// the line count less one, so 12 lines give 0 to 11.
void set_object_range(ui_object* object, int32_t min, int32_t max);
// For a text, the position is its start line and the size is the number of whole rows that fit its
// height. A height of 55 with rows of 10 gives a size of 5.
void set_object_slider(ui_object* object, int32_t position, int32_t size);
void scroll_object(ui_object* object, ui_object* scroll_bar);
void set_object_on(ui_object* object, int32_t state);
void set_object_colour(ui_object* object, uint32_t colour);
// The two overloads are chosen by argument type: nullptr can only mean the object version, while a
// plain 0 is ambiguous wherever intptr_t is wider than int. Cast the 0 there.
void set_object_item(ui_object* object, intptr_t item);
void set_object_item(ui_object* object, ui_object* item);
void set_object_interaction(ui_object* object, int32_t on);
void set_object_foreground(ui_object* object, int32_t on);
void set_object_background(ui_object* object, int32_t on);
void set_object_displayable(ui_object* object, int32_t on);
void set_object_moveable(ui_object* object, int32_t on);
void set_object_selectable(ui_object* object, int32_t on);
void set_object_multiple_lines(ui_object* object, int32_t on);
void set_object_clear(ui_object* object, int32_t on);
void set_object_part_palette(ui_object* object, int32_t word);
void set_object_up_down(ui_object* object, int32_t on);
// Text drawing shifts its left edge by 3 when ui_move_right is set and takes the same 3 off the
// wrap width, so a change of that flag can move line breaks too.
void set_object_move_right(ui_object* object, int32_t on);
void set_object_default_menu(ui_object* object, int32_t on);
void set_object_default_action(ui_object* object, int32_t on);
void set_object_thread(ui_object* object, uint32_t thread);
void set_object_low_priority(ui_object* object);
void set_object_high_priority(ui_object* object);
void set_object_notify(ui_object* object, notify_function notify);
void set_object_notify_only(ui_object* object, int32_t event);
void set_object_notify_also(ui_object* object, int32_t event);
void set_object_notify_not(ui_object* object, int32_t event);
void set_object_notify_when_redraw(ui_object* object, int32_t on);
void set_object_mouse(ui_object* object, mouse_pointer* pointer);
void set_object_screen(ui_object* object, screen_record* screen);
// Measuring and drawing read through the object's font pointer each time, so the font must outlive
// its use there. Wrapped line starts depend on the font as well: a line table made with another
// one stays in use until ui_lines_valid is cleared.
void set_object_font(ui_object* object, const text_font* font);
void set_object_text_selected_line(ui_object* object, int32_t line);
// For text objects the ui_justify flag means word wrap at the right edge; the drawing does not
// stretch the spaces of a line.
void set_object_text_justify(ui_object* object, int32_t on);
void set_object_text_colour(ui_object* object, uint32_t colour);
// Lines are numbered as reline_text counts them, from 0 and with wrapped lines included, so the
// same number can mean other words after the text, font or width changes.
void set_object_text_set_line_selected(ui_object* object, int32_t line, int32_t on);
void set_object_text_shadowed(ui_object* object, int32_t on);
void set_object_units(ui_object* object, int32_t units);
void set_object_value(ui_object* object, int32_t* value);
void set_object_min_value(ui_object* object, int32_t min);
void set_object_max_value(ui_object* object, int32_t max);
void set_object_sprite(ui_object* object, const sprite_record* sprite);
void set_object_picture_text(ui_object* object, int32_t on);
void set_object_picture_start_line(ui_object* object, int32_t line);
void set_object_picture_display_height(ui_object* object, int32_t lines);
void set_object_no_border(ui_object* object);
void set_object_translucent_move(ui_object* object);
void set_object_trans_sprite(ui_object* object);
void set_object_active_key(ui_object* object, int32_t key);

// ---- Getters ----

int32_t get_object_x_min(const ui_object* object);
int32_t get_object_y_min(const ui_object* object);
int32_t get_object_x_max(const ui_object* object);
int32_t get_object_y_max(const ui_object* object);
// The object's own x1 is a screen coordinate, so an object at 130 in a parent at 100 gives 30.
int32_t get_object_x(const ui_object* object);          // x1 less the parent's x1
int32_t get_object_y(const ui_object* object);
int32_t get_object_left(const ui_object* object);       // corners relative to the parent
int32_t get_object_top(const ui_object* object);
int32_t get_object_right(const ui_object* object);
int32_t get_object_bottom(const ui_object* object);
int32_t get_object_relative_x(const ui_object* object, int32_t x);
int32_t get_object_relative_y(const ui_object* object, int32_t y);
// After auto_size_text this equals the widest line's sum of advances: three characters of a fixed
// font 5 wide give 3 * 6 = 18.
int32_t get_object_width(const ui_object* object);      // x2 - x1
int32_t get_object_height(const ui_object* object);
int32_t get_object_children_bottom(const ui_object* object);

ui_object* get_object_parent(const ui_object* object);
int32_t get_object_on(const ui_object* object);
uint32_t get_object_colour(const ui_object* object);
intptr_t get_object_item(const ui_object* object);
ui_object* get_object_item_object(const ui_object* object);
uint32_t get_object_thread(const ui_object* object);
mouse_pointer* get_object_mouse_pointer(const ui_object* object);
screen_record* get_object_screen(const ui_object* object);
const sprite_record* get_object_sprite(const ui_object* object);
// An object may have no font of its own. Code that measures its text should ask text_font_of,
// which puts the 5 x 9 font in place of null.
const text_font* get_object_font(const ui_object* object);
// set_object_text frees the object's string and add_object_text may move it, so do not keep a
// pointer into it across either call.
const char* get_object_text(const ui_object* object);
int32_t get_object_text_start_line(const ui_object* object);
// The stored count is current only while ui_lines_valid is set. set_object_text resets it to 0,
// and it stays so until reline_text next runs, for instance when the text is drawn.
int32_t get_object_text_number_of_lines(const ui_object* object);
int32_t get_object_text_selected_line(const ui_object* object);
int32_t get_object_part_palette(const ui_object* object);
int32_t get_object_active_key(const ui_object* object);
int32_t get_object_range_min(const ui_object* object);
int32_t get_object_range_max(const ui_object* object);
int32_t get_object_slider_position(const ui_object* object);
int32_t get_object_slider_range(const ui_object* object);
int32_t get_object_min_value(const ui_object* object);
int32_t get_object_max_value(const ui_object* object);

// Flags, as 0 or -1.
int32_t get_object_interaction(const ui_object* object);
// Test these against zero and not against 1, since -1 is the true value. With all its bits set it
// also works as a mask, and ~ turns either value into the other.
int32_t get_object_foreground(const ui_object* object);
int32_t get_object_background(const ui_object* object);
int32_t get_object_displayable(const ui_object* object);
int32_t get_object_moveable(const ui_object* object);
int32_t get_object_selectable(const ui_object* object);
int32_t get_object_clear(const ui_object* object);
int32_t get_object_default_menu(const ui_object* object);
int32_t get_object_default_action(const ui_object* object);
int32_t get_object_text_justified(const ui_object* object);
int32_t get_object_up_down(const ui_object* object);
int32_t get_object_move_right(const ui_object* object);

// The object is not const here, unlike in the other getters, because the tree may have to be
// recomputed before the answer is right.
int32_t get_object_displayed(ui_object* object);        // after recomputing a stale tree
int32_t get_object_text_line_selected(const ui_object* object, int32_t line);
uint32_t get_object_notify_for_event(const ui_object* object, int32_t event);

} // namespace skarn
