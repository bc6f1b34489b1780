// library/ui/menu.cpp
#include "library/ui/menu.h"

#include <algorithm>

#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/ui/clip.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/uoaccess.h"
#include "library/ui/utext.h"

namespace skarn {

// The 16-bit font prints in the text colour; the palette font would ink black on every
// 16-bit screen.
const text_font* menu_font = &rgb_5x9;
int32_t menu_item_y;

static constexpr int32_t menu_border = 2;       // from the menu's edges to its choices
static constexpr int32_t item_width = 200;      // until the menu is sized
static constexpr int32_t text_item_height = 11;
static constexpr int32_t line_item_height = 3;
static constexpr int32_t narrowest_choice = 8;
static constexpr int32_t text_inset = 2;        // of a choice's text, and its extra size each way

void install_menu_font()
{
    menu_font = &rgb_5x9;
}

void reset_menu_object(ui_object*)
{
    menu_item_y = menu_border;
}

// ---- Building ----

// The ancestor that is a child of the root; the object itself when it is one (or the root).
static ui_object* top_level_of(ui_object* object)
{
    ui_object* top = object;
    while (top->parent && top->parent->parent)
        top = top->parent;
    return top;
}

ui_object* create_menu(ui_object* owner, int32_t x, int32_t y, std::initializer_list<ui_value> tags)
{
    ui_object* menu = create_object(ui_type_menu, top_level_of(owner), "Menu",
                                    {tag_foreground, 1, tag_notify_only, ui_event_activated, tag_item, owner, 0});
    set_attr(menu, tags);
    place_menu_at(menu, x, y);
    notify_event(menu, ui_event_mouse_button, 2, x, y);
    captured_object = menu;
    return menu;
}

// (x, y) is a display point; the centring tag takes it relative to the menu's parent.
void place_menu_at(ui_object* menu, int32_t x, int32_t y)
{
    int32_t px = menu->parent ? menu->parent->x1 : 0;
    int32_t py = menu->parent ? menu->parent->y1 : 0;
    set_attr(menu, {tag_auto_size, tag_centre, x - px, y - py, tag_fit_to_parent, 0});
    notify_event(menu, ui_event_mouse_button, 2, x, y);
}

void add_menu_text_to(ui_object* menu, int32_t value, const char* text)
{
    ui_object* item = create_object(ui_type_menu_text, menu, "MenuItem",
                                    {tag_move, menu_border, menu_item_y, tag_size, item_width, text_item_height,
                                     tag_text, text, tag_interaction, 0, tag_item, value, 0});
    object_back(item);
    menu_item_y += text_item_height + 1;
}

void add_menu_line_to(ui_object* menu)
{
    ui_object* line = create_object(ui_type_menu_line, menu, "MenuLine",
                                    {tag_move, menu_border, menu_item_y, tag_size, item_width, line_item_height,
                                     tag_interaction, 0, 0});
    object_back(line);
    menu_item_y += line_item_height + 1;
}

// ---- Sizing: the choices one below the other in the order they were added ----

void auto_size_menu(ui_object* menu)
{
    int32_t widest = narrowest_choice;
    for (ui_object* c = menu->first_child; c; c = c->next_sibling) {
        auto_size_object(c);
        widest = std::max(widest, get_object_width(c));
    }
    int32_t y = menu_border;
    for (ui_object* c = menu->first_child; c; c = c->next_sibling) {
        int32_t height = get_object_height(c);
        move_object(c, menu_border, y);
        resize_object(c, widest, height);
        y += height + 1;
    }
    resize_object(menu, widest + 2 * menu_border, y + 1);
}

void auto_size_menu_text(ui_object* text)
{
    resize_object(text, get_font_string_width(menu_font, text->text) + 2 * text_inset,
                  menu_font->height + 1 + text_inset);
}

// The menu's layout gives it its width.
void auto_size_menu_line(ui_object* line)
{
    resize_object(line, 0, get_object_height(line));
}

// ---- Choosing ----

void notify_menu(ui_object* menu, event_record* event)
{
    captured_object = menu;
    if (event->type != ui_event_mouse_move && event->type != ui_event_mouse_button)
        return;
    bool over = get_object_at(event->x, event->y) == menu;
    ui_object* chosen = nullptr;
    for (ui_object* c = menu->first_child; c; c = c->next_sibling) {
        bool on = over && c->type == ui_type_menu_text && event->y >= c->y1 && event->y <= c->y2;
        set_object_on(c, on ? 1 : 0);
        if (on)
            chosen = c;
    }
    if (event->type != ui_event_mouse_button || event->z != 0)
        return;
    captured_object = nullptr;
    change_object(event->x, event->y);
    if (chosen)
        notify_with(menu, ui_event_activated, static_cast<int32_t>(chosen->item), event);
    // The callback may have destroyed the screen the menu lies on, and the menu with it.
    if (object_alive(menu))
        destroy_object_soon(menu);
}

void notify_menu_line(ui_object*, event_record*) {}
void notify_menu_text(ui_object*, event_record*) {}

// ---- Drawing ----

void draw_ui_menu(ui_object* menu)
{
    draw_ui_textured_block(menu->x1, menu->y1, menu->x2, menu->y2);
    draw_clipped_surround(menu->x1, menu->y1, menu->x2, menu->y2);
}

void draw_ui_menu_line(ui_object* line)
{
    draw_clipped_surround(line->x1, line->y1 + 1, line->x2, line->y1 + 2);
}

void draw_ui_menu_text(ui_object* text)
{
    if (text->on)
        fill_clipped_rgb_block(text->x1, text->y1, text->x2, text->y2, GetRGBColour(80, 80, 80));
    draw_text_shadowed(menu_font, text->text, text->x1 + text_inset, text->y1 + text_inset,
                       GetRGBColour(255, 255, 255), 0);
}

} // namespace skarn
