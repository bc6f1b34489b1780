// library/ui/utext.h
#pragma once
#include <cstdint>

#include "library/system/event.h"

namespace skarn {

struct text_font;
struct ui_object;

// ---- Text objects (type 12): a heap string shown line by line in a font ----
//
// The line table holds line count + 5 pointers into the text, entry k the first character of
// line k; entries past the last line point at the text's start. A line ends at a newline and,
// with word wrap (ui_justify), where the next character would pass the right edge: after the
// line's last space, or, for a word alone on a line that is still too wide, after its last
// character that fits (at least one character per line). The drawing breaks the same way.

// A non-empty string equal to the current text changes nothing; null or "" frees the text.
void set_object_text(ui_object* object, const char* text);
void add_object_text(ui_object* object, const char* text);     // appends; null or "" nothing
// The whole file, without its carriage returns. A file that cannot be opened is fatal.
void set_text_from_file(ui_object* object, const char* path);
// The section of an indexed text file: the lines after the first line that begins with the
// index (which includes its "#"), up to the next line that begins with "#". No such line is
// fatal: "Index %s not found in %s".
void set_text_from_file_with_index(ui_object* object, const char* path, const char* index);
void set_object_text_start_line(ui_object* object, int32_t line);  // re-lines; repaints when changed

void reline_text(ui_object* object);
void scroll_text_object(ui_object* object, ui_object* scroll_bar);
// The start line becomes the first line starting at or after the offset, or the last line.
void set_object_text_start_character(ui_object* object, int32_t offset);
const char* get_object_text_for_line(ui_object* object, int32_t line);   // null past the end
// The sum of the advances of the text's characters in the font.
int32_t get_font_string_width(const text_font* font, const char* text);
// The font a text is measured and drawn in: its own, or the 5 x 9 font when it has none.
const text_font* text_font_of(const ui_object* object);

void auto_size_text(ui_object* object);
void draw_ui_text(ui_object* object);
void notify_text(ui_object* object, event_record* event);

// One line of text at (x, y) in the colour; shadowed, black at (x + 1, y + 1) first. Captions
// of buttons use it.
void draw_text_shadowed(const text_font* font, const char* text, int32_t x, int32_t y, uint16_t colour,
                        int32_t shadowed);

} // namespace skarn
