// source/menus/frontend.h
#pragma once
#include <cstdint>

#include "library/system/event.h"
#include "library/ui/setattr.h"

namespace skarn {

struct ui_object;

// The front end: every menu screen, built once at start-up under one root and afterwards only
// shown, hidden and stacked. The menus run in a 640 x 480 display mode.

// ---- The button protocol -----------------------------------------------------------------------

// A button's normal and highlighted pictures.
struct picture_pair {
    const char* normal;
    const char* lit;
};
extern const picture_pair menu_button_pictures;     // Butt_IN / Butt_OVR
extern const picture_pair back_button_pictures;     // ButL
extern const picture_pair main_button_pictures;     // ButH
extern const picture_pair cross_button_pictures;    // the exit screen's Back
extern const picture_pair tick_button_pictures;     // the exit screen's Quit
extern const picture_pair quit_button_pictures;     // the main screen's Quit
extern const picture_pair arrow_up_pictures;
extern const picture_pair arrow_down_pictures;

// How an activated button looks while its screen stays up.
enum activation_look : int32_t {
    activation_normal = 0,      // the normal picture (the button's screen goes away)
    activation_lit = 1,         // highlighted and on 1 (cycling and toggle buttons)
};

// Press: normal; release: highlighted; pointer left: on 0, normal; pointer entered:
// highlighted, on 1; activation: the look asked for. True for the activation, when the caller
// goes on to the button's action.
bool button_protocol(ui_object* button, const event_record* event, const picture_pair& pictures,
                     activation_look look = activation_normal);
void show_picture(ui_object* object, const char* picture);

// A control whose action is not built yet: the protocol's pictures and, activated, one line
// in the log naming what is missing.
void not_built_yet(ui_object* button, const event_record* event, const picture_pair& pictures, const char* what,
                   activation_look look = activation_normal);

// ---- Building blocks of the screens --------------------------------------------------------------

// A full-screen picture under the root, hidden until pushed; a notify, when given, gets event 19.
ui_object* create_menu_screen(const char* name, const char* picture, notify_function notify);
// A menu button at (0, y), 49 x 49, and its hotspot at (50, y), width x 49, serving it.
ui_object* create_menu_button(ui_object* screen, const char* name, int32_t y, notify_function handler);
ui_object* create_hotspot(ui_object* screen, const char* name, int32_t x, int32_t y, int32_t width,
                          ui_object* button);
ui_object* create_menu_button_with_hotspot(ui_object* screen, const char* name, int32_t y,
                                           notify_function handler, const char* hotspot_name,
                                           int32_t hotspot_width);
// A push button at (x, y) of the size given, with its picture, handler and events 13, 12, 11, 3.
ui_object* create_picture_button(ui_object* screen, const char* name, int32_t x, int32_t y, int32_t width,
                                 int32_t height, const char* picture, notify_function handler);
ui_object* create_back_button(ui_object* screen);
ui_object* create_main_button(ui_object* screen);
ui_object* create_scroll_arrow(ui_object* screen, int32_t x, int32_t y, bool up, notify_function handler);
// A toggle pair: the small button at (0, y) showing the state and the word at (66, y + 4),
// 249 x 37, holding it, each the other's item.
void create_toggle_pair(ui_object* screen, const char* button_name, const char* word_name, int32_t y,
                        const char* word_picture, notify_function button_handler, notify_function word_handler,
                        ui_object** button, ui_object** word);

// ---- The shared screens and handlers ---------------------------------------------------------------

extern ui_object* main_screen;
extern ui_object* exit_screen;
extern ui_object* exit_back_button;
extern ui_object* blank_screen;

// Asked before a Back button leaves its screen: null, or a function answering non-zero to allow it.
using special_exit_function = int32_t (*)();
extern special_exit_function special_exit_button;
special_exit_function set_special_exit_button(special_exit_function function);

void create_menu_objects();
ui_object* create_exit_button(ui_object* parent, const char* name);

void notify_exit_button(ui_object* object, event_record* event);
void notify_hotspot(ui_object* object, event_record* event);
void notify_main_button(ui_object* object, event_record* event);
void notify_quit_game_button(ui_object* object, event_record* event);

void notify_main_screen(ui_object* object, event_record* event);
int32_t check_main_exit();
void notify_combat_screen(ui_object* object, event_record* event);
void notify_exit_screen(ui_object* object, event_record* event);
void notify_command_situation_screen(ui_object* object, event_record* event);

void initialise_exit_screen();
void initialise_main_screen();

} // namespace skarn
