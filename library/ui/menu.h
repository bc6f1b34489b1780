// library/ui/menu.h
#pragma once
#include <cstdint>
#include <initializer_list>

#include "library/system/event.h"
#include "library/ui/setattr.h"

namespace skarn {

struct text_font;
struct ui_object;

// ---- Pop-up menus: a menu (type 6) of menu texts (type 8, one per choice) and menu lines
//      (type 7, separators), opened at the pointer by a right press. On the release the
//      highlighted choice's value reaches the menu's notify function as event 13 (z: the value;
//      the owner is the menu's item), and the menu destroys itself. ----

extern const text_font* menu_font;  // the font of menu texts
extern int32_t menu_item_y;         // where the next text or line goes, relative to the menu

void install_menu_font();
// A new menu lays its texts and lines out from the top again.
void reset_menu_object(ui_object* menu);

// The menu goes under the owner's top-level ancestor, in front, centred on (x, y) (display
// pixels) and kept inside it; it has the pointer captured. Typical tags: tag_menu_text value,
// text for each choice, tag_menu_line for a separator, tag_notify for the callback.
ui_object* create_menu(ui_object* owner, int32_t x, int32_t y, std::initializer_list<ui_value> tags = {});
void place_menu_at(ui_object* menu, int32_t x, int32_t y);
void add_menu_text_to(ui_object* menu, int32_t value, const char* text);   // tag 52
void add_menu_line_to(ui_object* menu);                                     // tag 51

void auto_size_menu(ui_object* menu);
void auto_size_menu_text(ui_object* text);
void auto_size_menu_line(ui_object* line);
void notify_menu(ui_object* menu, event_record* event);
void notify_menu_line(ui_object* line, event_record* event);
void notify_menu_text(ui_object* text, event_record* event);
void draw_ui_menu(ui_object* menu);
void draw_ui_menu_line(ui_object* line);
void draw_ui_menu_text(ui_object* text);

} // namespace skarn
