// library/ui/object.cpp
#include "library/ui/object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/screen.h"
#include "library/system/mouse.h"
#include "library/system/thread.h"
#include "library/ui/box.h"
#include "library/ui/button.h"
#include "library/ui/menu.h"
#include "library/ui/number.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/repaint.h"
#include "library/ui/scroll_bar.h"
#include "library/ui/uoaccess.h"
#include "library/ui/utext.h"

namespace skarn {

ui_object object_data[max_objects];
uint8_t object_used[max_objects];
ui_object* root_object;

// One row per type, in the order of ui_object_type; null does nothing.
notify_function object_notify[ui_object_types] = {
    /* area */ notify_area,
    /* block */ notify_block,
    /* box */ notify_box,
    /* button */ notify_button,
    /* close box */ notify_close_box,
    /* graphic */ notify_graphic,
    /* menu */ notify_menu,
    /* menu line */ notify_menu_line,
    /* menu text */ notify_menu_text,
    /* push button */ notify_push_button,
    /* radio button */ notify_radio_button,
    /* resize box */ notify_resize_box,
    /* text */ notify_text,
    /* vertical scroll bar */ notify_vertical_scroll_bar,
    /* horizontal scroll bar */ notify_horizontal_scroll_bar,
    /* number */ notify_number,
    /* picture */ notify_picture,
    /* sprite */ notify_sprite,
};

draw_function draw_object_function[ui_object_types] = {
    /* area */ draw_ui_area,
    /* block */ draw_ui_block,
    /* box */ draw_ui_box,
    /* button */ draw_ui_button,
    /* close box */ draw_ui_close_box,
    /* graphic */ draw_ui_graphic,
    /* menu */ draw_ui_menu,
    /* menu line */ draw_ui_menu_line,
    /* menu text */ draw_ui_menu_text,
    /* push button */ draw_ui_push_button,
    /* radio button */ draw_ui_radio_button,
    /* resize box */ draw_ui_resize_box,
    /* text */ draw_ui_text,
    /* vertical scroll bar */ draw_ui_vertical_scroll_bar,
    /* horizontal scroll bar */ draw_ui_horizontal_scroll_bar,
    /* number */ draw_ui_number,
    /* picture */ draw_ui_picture,
    /* sprite */ draw_ui_sprite,
};

// Only texts and the parts of menus change their size; the other types keep theirs.
auto_size_function object_auto_size[ui_object_types] = {
    /* area */ nullptr,
    /* block */ nullptr,
    /* box */ nullptr,
    /* button */ nullptr,
    /* close box */ nullptr,
    /* graphic */ nullptr,
    /* menu */ auto_size_menu,
    /* menu line */ auto_size_menu_line,
    /* menu text */ auto_size_menu_text,
    /* push button */ nullptr,
    /* radio button */ nullptr,
    /* resize box */ nullptr,
    /* text */ auto_size_text,
    /* vertical scroll bar */ nullptr,
    /* horizontal scroll bar */ nullptr,
    /* number */ nullptr,
    /* picture */ nullptr,
    /* sprite */ nullptr,
};

static const char* const source_path = "\\library\\ui\\object";

static constexpr uint8_t record_free = 0;
static constexpr uint8_t record_in_use = 1;
static constexpr uint8_t record_dying = 2;

int32_t object_index(const ui_object* object)
{
    if (object < object_data || object >= object_data + max_objects)
        return -1;
    return static_cast<int32_t>(object - object_data);
}

bool object_alive(const ui_object* object)
{
    int32_t i = object_index(object);
    return i >= 0 && object_used[i] == record_in_use && object->magic == ui_object_magic;
}

bool object_exists(const ui_object* object)
{
    int32_t i = object_index(object);
    return i >= 0 && object_used[i] != record_free && object->magic == ui_object_magic;
}

ui_object* allocate_object()
{
    for (int32_t i = 0; i < max_objects; i++) {
        if (object_used[i] == record_free) {
            object_used[i] = record_in_use;
            return &object_data[i];
        }
    }
    debug_log_fatal_long("Allocate Object - too many", source_path, 96);
    return nullptr;
}

void free_object(ui_object* object)
{
    int32_t i = object_index(object);
    if (i >= 0)
        object_used[i] = record_free;
}

// The grey (160, 160, 160) pixel in all four bytes: the sum wraps as the word does.
static uint32_t default_colour()
{
    return static_cast<uint32_t>(GetRGBColour(160, 160, 160)) * 0x01010101u;
}

static bool has_white_text(int32_t type)
{
    return type == ui_type_button || type == ui_type_push_button || type == ui_type_radio_button
        || type == ui_type_text;
}

static void set_defaults(ui_object* o, int32_t type, ui_object* parent, const char* name)
{
    std::memset(o, 0, sizeof *o);
    o->magic = ui_object_magic;
    o->type = type;
    o->parent = parent;
    std::snprintf(o->name, sizeof o->name, "%s", name ? name : "");
    o->x1 = o->y1 = o->x2 = o->y2 = -1;
    o->visible_x1 = o->visible_y1 = o->visible_x2 = o->visible_y2 = -1;
    o->event_mask = 0xFFFFFFFFu;
    o->displayed = 1;
    o->flags = ui_default_flags;
    if (parent)
        o->flags |= parent->flags & ui_translucent_move;
    o->colour = default_colour();
    if (has_white_text(type))
        o->second_colour = GetRGBColour(255, 255, 255);
}

ui_object* create_object(int32_t type, ui_object* parent, const char* name,
                         std::initializer_list<ui_value> tags)
{
    if (type < 0 || type >= ui_object_types) {
        debug_log_fatal_long("Create Object - bad type %d", source_path, 131, type);
        return nullptr;
    }
    ui_object* o = allocate_object();
    if (!o)
        return nullptr;
    set_defaults(o, type, parent, name);
    if (parent) {
        o->next_sibling = parent->first_child;
        parent->first_child = o;
    } else {
        root_object = o;
    }
    if (type == ui_type_menu)
        reset_menu_object(o);
    set_attr(o, tags);
    retree_pending = 1;
    object_top(o);
    repaint_object(o, 0);
    object_check();
    return o;
}

static void forget_roles(const ui_object* o)
{
    ui_object** roles[] = {&mouse_object, &keyboard_object, &joystick_object, &captured_object};
    for (ui_object** role : roles)
        if (*role == o)
            *role = nullptr;
}

// Searched, so that a record whose parent went first is let go of harmlessly.
static void unlink_object(ui_object* o)
{
    if (!o->parent) {
        if (root_object == o)
            root_object = nullptr;
        return;
    }
    for (ui_object** link = &o->parent->first_child; *link; link = &(*link)->next_sibling) {
        if (*link == o) {
            *link = o->next_sibling;
            return;
        }
    }
}

// The first child that is not already on its way out.
static ui_object* first_living_child(const ui_object* o)
{
    for (ui_object* c = o->first_child; c; c = c->next_sibling)
        if (object_alive(c))
            return c;
    return nullptr;
}

static void free_heap_words(ui_object* o)
{
    std::free(o->text);
    std::free(o->line_table);
    std::free(o->selection_bitmap);
    std::free(o->picture_file_name);
    std::free(o->picture_data);
    std::free(o->palette_data);
}

// An object already being destroyed (its own event 21 handler destroying it again, or a child
// destroying its parent) is left to the destroy in progress.
void destroy_object(ui_object* object)
{
    if (!object_alive(object))
        return;
    int32_t index = object_index(object);
    object_used[index] = record_dying;

    notify_event(object, ui_event_destroyed, 0, 0, 0);
    forget_roles(object);
    repaint_object(object, 0);
    while (ui_object* child = first_living_child(object))
        destroy_object(child);
    if (object->thread)
        kill_thread(object->thread);
    unlink_object(object);
    free_heap_words(object);
    std::memset(object, 0, sizeof *object);
    object_used[index] = record_free;
    retree_pending = 1;
    garbage_collect_picture_memory();
}

void destroy_object_soon(ui_object* object)
{
    if (object)
        object->flags |= ui_destroy_soon;
}

void destroy_root_object()
{
    if (root_object)
        destroy_object(root_object);
}

void exit_from_ui()
{
    release_ui_textures();
    mouse_off();
    if (!already_exiting)
        exit_program(0);
}

int32_t exit_ui()
{
    exit_from_ui();
    return 0;
}

void object_check_internal(ui_object* object)
{
    for (ui_object* c = object->first_child; c; c = c->next_sibling) {
        if (c->parent != object) {
            debug_log_fatal_long("Object's Child's Parent is not Object", source_path, 262);
            return;
        }
        object_check_internal(c);
    }
}

void object_check()
{
    if (root_object)
        object_check_internal(root_object);
}

// ---- Own screens ----

static screen_record* create_object_screen(const ui_object* o)
{
    int32_t w = o->x2 - o->x1 + 1;
    int32_t h = o->y2 - o->y1 + 1;
    if (w <= 0 || h <= 0)
        return nullptr;
    return create_screen(w, h);
}

void create_screen_for_object(ui_object* object)
{
    if (object->own_screen)
        destroy_screen(object->own_screen);
    object->own_screen = create_object_screen(object);
    repaint_object(object, 0);
}

void destroy_screen_for_object(ui_object* object)
{
    if (object->own_screen)
        destroy_screen(object->own_screen);
    object->own_screen = nullptr;
    repaint_object(object, 0);
}

void resize_screen_for_object(ui_object* object)
{
    screen_record* old = object->own_screen;
    if (!old) {
        create_screen_for_object(object);
        return;
    }
    screen_record* fresh = create_object_screen(object);
    if (fresh) {
        set_active_screen(fresh);
        int32_t w = std::min(old->width, fresh->width);
        int32_t h = std::min(old->height, fresh->height);
        for (int32_t y = 0; y < h; y++)
            std::memcpy(fresh->pixels + y * (fresh->width + fresh->modulo),
                        old->pixels + y * (old->width + old->modulo), static_cast<size_t>(w) * 2);
    }
    object->own_screen = fresh;
    destroy_screen(old);
}

} // namespace skarn
