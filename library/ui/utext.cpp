// library/ui/utext.cpp
#include "library/ui/utext.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/os/file.h"
#include "library/ui/box.h"
#include "library/ui/clip.h"
#include "library/ui/objman.h"
#include "library/ui/repaint.h"
#include "library/ui/uoaccess.h"

namespace skarn {

static const char* const source_path = "\\library\\ui\\utext";

// It also narrows the wrap width: x1 = 100 and x2 = 160 leave 60 without the flag and 57 with it.
static constexpr int32_t move_right_indent = 3;     // flag ui_move_right
// reline_text points the spare entries at the text's start, so an index just past the last line
// still reads a valid pointer.
static constexpr int32_t spare_line_entries = 5;    // the table is longer than the line count
// The bar of a selected line ends this far above the next line: it covers the whole row, the
// characters' cells and the line's one row of space, for the toolkit's fonts have no more
// leading than that (a bar five rows short covered only their upper half).
static constexpr int32_t selection_bar_shortfall = 1;

const text_font* text_font_of(const ui_object* object)
{
    return object->font ? object->font : &rgb_5x9;
}

static int32_t advance(const text_font* font, char c)
{
    // The cast keeps characters from 128 up from indexing the table with a negative number where
    // char is signed. The 1 added is the gap after the character.
    if (font->flags & font_proportional)
        return font->width_table[static_cast<uint8_t>(c)] + 1;
    return font->width + 1;
}

// A newline is counted like any other character here, so pass one line at a time; auto_size_text
// is the one that measures line by line. The gap after the last character is included.
int32_t get_font_string_width(const text_font* font, const char* text)
{
    int32_t width = 0;
    for (const char* c = text ? text : ""; *c; c++)
        width += advance(font, *c);
    return width;
}

static int32_t line_height(const text_font* font)
{
    return font->height + 1;
}

// Where the text's lines start on the screen.
static int32_t text_left(const ui_object* o)
{
    return o->x1 + ((o->flags & ui_move_right) ? move_right_indent : 0);
}

// How far a wrapped line's advances may reach before it breaks.
struct wrap_rule {
    bool wrap;
    int32_t width;
};

// Counting, filling the table and drawing all take their rule from here, which keeps the drawn
// breaks equal to the stored line starts.
static wrap_rule wrap_of(const ui_object* o)
{
    return {(o->flags & ui_justify) != 0, o->x2 - text_left(o)};
}

// The start of the line after the one at `start`, or null when that line is the last. A
// wrapped line breaks after its last space; a line without one after its last character that
// fits, keeping at least one. Nothing is left over as an empty line after a wrap at the end.
static const char* next_line(const text_font* font, const char* start, wrap_rule rule)
{
    int32_t sum = 0;
    const char* last_space = nullptr;
    for (const char* p = start; *p; p++) {
        // A newline that ends the text still opens a last, empty line, as the pointer returned is
        // to the terminator and not null: "a\n" has two lines.
        if (*p == '\n')
            return p + 1;
        if (!rule.wrap)
            continue;
        sum += advance(font, *p);
        // The space is noted before the width test, so one that itself crosses the edge stays at
        // the end of its line and does not open the next.
        if (*p == ' ')
            last_space = p;
        if (sum <= rule.width)
            continue;
        // With 6 per character and a width of 20, "ab cde" passes the edge at c (24) and breaks
        // after the space, while "abcdef" breaks before d. When even the first character is too
        // wide, p + 1 still moves on, so callers' loops end.
        const char* next = last_space ? last_space + 1 : p > start ? p : p + 1;
        return *next ? next : nullptr;
    }
    return nullptr;
}

// ---- Setting the text ----

static void forget_lines(ui_object* o)
{
    std::free(o->line_table);
    o->line_table = nullptr;
    o->line_count = 0;
    o->flags &= ~ui_lines_valid;
}

void set_object_text(ui_object* object, const char* text)
{
    bool empty = !text || !*text;
    // An equal text keeps its line table and causes no repaint. Empty text does not take this way
    // out, so clearing an object repaints it even if it had no text.
    if (!empty && object->text && std::strcmp(object->text, text) == 0)
        return;
    // The old string goes before the new one is copied, so the argument must not point into the
    // object's own text.
    std::free(object->text);
    object->text = empty ? nullptr : copy_text(text);
    forget_lines(object);
    repaint_object(object, 0);
}

void add_object_text(ui_object* object, const char* text)
{
    if (!text || !*text)
        return;
    size_t old = object->text ? std::strlen(object->text) : 0;
    size_t more = std::strlen(text);
    // realloc acts as malloc when there is no text yet. When it fails the old block is untouched,
    // so the object simply keeps its text.
    char* joined = static_cast<char*>(std::realloc(object->text, old + more + 1));
    if (!joined)
        return;
    std::memcpy(joined + old, text, more + 1);
    object->text = joined;
    // The old table may now point into a moved block, so it must not be read before reline_text
    // has replaced it.
    object->flags &= ~ui_lines_valid;
    repaint_object(object, 0);
}

// The file as one string without carriage returns, from std::malloc; null after a short read.
static char* load_text_file(const char* path)
{
    int32_t size = 0;
    char* block = static_cast<char*>(load_variable_length_file_verbose(path, &size, source_path, 120));
    if (!block)
        return nullptr;
    // One byte more than the file leaves room for the terminator even when no carriage return is
    // dropped.
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (text) {
        char* out = text;
        for (int32_t i = 0; i < size; i++)
            if (block[i] != '\r')
                *out++ = block[i];
        *out = 0;
    }
    std::free(block);
    return text;
}

void set_text_from_file(ui_object* object, const char* path)
{
    char* text = load_text_file(path);
    if (!text)
        return;
    // The object takes its own copy, so the loaded string is still ours to free.
    set_object_text(object, text);
    std::free(text);
}

// The first line of the text that begins with the prefix, or null.
static char* find_line(char* text, const char* prefix)
{
    size_t n = std::strlen(prefix);
    for (char* line = text; line;) {
        if (std::strncmp(line, prefix, n) == 0)
            return line;
        line = std::strchr(line, '\n');
        if (line)
            line++;
    }
    return nullptr;
}

void set_text_from_file_with_index(ui_object* object, const char* path, const char* index)
{
    if (!index)
        index = "";
    char* text = load_text_file(path);
    if (!text)
        return;
    // The index matches as a prefix: "#1" also stops at a line "#12" if that comes first in the
    // file.
    char* header = find_line(text, index);
    if (!header) {
        std::free(text);
        debug_log_fatal_long("Index %s not found in %s", source_path, 176, index, path);
        return;
    }
    char* body = std::strchr(header, '\n');
    // A header on the file's last line, with no newline after it, gives an empty section, and the
    // object ends up without text.
    body = body ? body + 1 : header + std::strlen(header);
    // The cut is made at the "#" itself, so the newline before it stays: a section "foo" followed
    // by another header is stored as "foo\n" and counts as two lines.
    if (char* next = find_line(body, "#"))
        *next = 0;
    set_object_text(object, body);
    std::free(text);
}

// ---- Lines ----

void reline_text(ui_object* object)
{
    // This makes the call cheap enough to repeat before each use of the table. Whoever changes the
    // text, font, width or wrapping must clear ui_lines_valid, or the old lines stay.
    if (!object->text || (object->flags & ui_lines_valid))
        return;
    // 1
    const text_font* font = text_font_of(object);
    wrap_rule rule = wrap_of(object);
    if (object->start_line < 0)
        object->start_line = 0;
    // 2
    int32_t count = 1;
    // The first walk only counts, to size the table; the second, with the same font and rule, must
    // find the same lines or it would write past the count.
    for (const char* p = object->text; (p = next_line(font, p, rule));)
        count++;
    // 3
    if (object->start_line >= count)
        object->start_line = 0;
    std::free(object->line_table);
    object->line_count = count;
    size_t entries = static_cast<size_t>(count) + spare_line_entries;
    object->line_table = static_cast<char**>(std::malloc(entries * sizeof(char*)));
    if (!object->line_table) {
        object->line_count = 0;
        return;
    }
    std::fill_n(object->line_table, entries, object->text);
    // Entry 0 already holds the text's start from the fill above, so only the later lines are
    // written.
    int32_t k = 1;
    for (const char* p = object->text; (p = next_line(font, p, rule));)
        object->line_table[k++] = const_cast<char*>(p);
    object->flags |= ui_lines_valid;
}

void set_object_text_start_line(ui_object* object, int32_t line)
{
    if (object->start_line == line)
        return;
    object->start_line = line;
    // The lines themselves have not changed; clearing the flag makes reline_text run again and
    // bring the new start line into range.
    object->flags &= ~ui_lines_valid;
    reline_text(object);
    repaint_object(object, 0);
}

void scroll_text_object(ui_object* object, ui_object* scroll_bar)
{
    if (!object->text)
        return;
    reline_text(object);
    if (!scroll_bar)
        return;
    set_object_range(scroll_bar, 0, object->line_count - 1);
    set_object_slider(scroll_bar, object->start_line,
                      (object->y2 - object->y1) / line_height(text_font_of(object)));
}

void set_object_text_start_character(ui_object* object, int32_t offset)
{
    if (!object->text)
        return;
    reline_text(object);
    if (!object->line_table)
        return;
    int32_t line = object->line_count - 1;
    for (int32_t k = 0; k < object->line_count; k++) {
        if (object->line_table[k] - object->text >= offset) {
            line = k;
            break;
        }
    }
    if (object->start_line == line)
        return;
    object->start_line = line;
    repaint_object(object, 0);
}

const char* get_object_text_for_line(ui_object* object, int32_t line)
{
    if (!object->text)
        return nullptr;
    reline_text(object);
    if (!object->line_table || line < 0 || line >= object->line_count)
        return nullptr;
    return object->line_table[line];
}

// Only newlines count as line ends here, whatever the wrap flag says, and an object without text
// becomes one row high and 0 wide.
void auto_size_text(ui_object* object)
{
    const text_font* font = text_font_of(object);
    int32_t widest = 0, line = 0, breaks = 0;
    for (const char* p = object->text ? object->text : ""; *p; p++) {
        if (*p == '\n') {
            breaks++;
            line = 0;
            continue;
        }
        line += advance(font, *p);
        widest = std::max(widest, line);
    }
    // Asked for once with the old corners and again after the change, so that both the area left
    // behind and the one newly covered are repainted.
    repaint_object(object, 0);
    object->x2 = object->x1 + widest;
    object->y2 = object->y1 + (breaks + 1) * line_height(font);
    object->flags &= ~ui_lines_valid;
    retree_pending = 1;
    repaint_object(object, 0);
}

// ---- Drawing ----

static uint16_t selection_grey()
{
    return GetRGBColour(80, 80, 80);
}

static void print_characters(const char* from, const char* to, int32_t x, int32_t y)
{
    // The printing position is global state, so it has to be set before the first character of
    // each line.
    text_x_position = x;
    text_y_position = y;
    for (const char* c = from; c < to; c++)
        print_text_character(static_cast<uint8_t>(*c));
}

static bool line_selected(const ui_object* o, int32_t line)
{
    return (o->flags & ui_selectable) && get_object_text_line_selected(o, line);
}

// One pass over the visible lines, moved by `offset` right and down.
static void draw_text_pass(const ui_object* o, int32_t offset, uint16_t colour, bool bars)
{
    const text_font* font = text_font_of(o);
    int32_t h = line_height(font);
    wrap_rule rule = wrap_of(o);
    int32_t x = text_left(o) + offset;
    int32_t y = o->y1 + offset;
    // The limit moves with the offset, so the shadow pass and the colour pass draw the same lines.
    // A row that starts at or above the limit is drawn even if it reaches below.
    int32_t bottom = o->y2 + offset;
    set_text_font(font);
    set_text_colour(colour);
    int32_t line = o->start_line;
    const char* p = o->start_line > 0 ? o->line_table[o->start_line] : o->text;
    while (p && y <= bottom) {
        // The bar spans the object's whole width and goes down before the characters, which would
        // otherwise be covered. With rows of 10 it runs from y to y + 9.
        if (bars && line_selected(o, line))
            fill_clipped_rgb_block(o->x1, y, o->x2, y + h - selection_bar_shortfall, selection_grey());
        const char* next = next_line(font, p, rule);
        // A newline is left out of what is printed, but the space at which a line wrapped is kept.
        // Reading next[-1] is valid because next lies beyond p.
        const char* end = !next ? p + std::strlen(p) : next[-1] == '\n' ? next - 1 : next;
        print_characters(p, end, x, y);
        p = next;
        y += h;
        line++;
    }
}

void draw_ui_text(ui_object* object)
{
    if (parent_moves_translucently(object)) {
        draw_translucent_move(object);
        return;
    }
    const text_font* font = text_font_of(object);
    if (!object->text) {
        // Even an empty object can show as selected, but only if it has a font of its own.
        if (object->font && line_selected(object, 0))
            fill_clipped_rgb_block(object->x1, object->y1, object->x2,
                                   object->y1 + line_height(font) - selection_bar_shortfall, selection_grey());
        return;
    }
    // Setters only mark the lines stale, so the table may be out of date until here; the passes
    // below read the start line from it.
    reline_text(object);
    if (!object->line_table)
        return;
    uint16_t colour = static_cast<uint16_t>(object->second_colour);
    if (object->shadowed) {
        // The black pass goes first and alone draws the bars; a bar in the second pass would cover
        // the shadow.
        draw_text_pass(object, 1, 0, true);
        draw_text_pass(object, 0, colour, false);
        return;
    }
    draw_text_pass(object, 0, colour, true);
}

// Nothing is broken into lines here: the text goes out as one run, newlines included, so callers
// pass a single line.
void draw_text_shadowed(const text_font* font, const char* text, int32_t x, int32_t y, uint16_t colour,
                        int32_t shadowed)
{
    if (!text)
        return;
    set_text_font(font);
    const char* end = text + std::strlen(text);
    if (shadowed) {
        set_text_colour(0);
        print_characters(text, end, x + 1, y + 1);
    }
    set_text_colour(colour);
    print_characters(text, end, x, y);
}

// Text objects do nothing in response to events.
void notify_text(ui_object*, event_record*) {}

} // namespace skarn
