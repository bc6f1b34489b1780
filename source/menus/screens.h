// source/menus/screens.h
#pragma once
#include "library/system/event.h"

namespace skarn {

struct ui_object;

// The screens of the catalogue that no control opens yet: the campaign and command situation
// screens, the development screen, the tutorial screen and the award screens.
extern ui_object* situation_screen;
extern ui_object* situation_goto_prev_button;
extern ui_object* command_situation_screen;
// The objects of a situation screen that the game flow's entries switch.
struct situation_screen_objects {
    ui_object* text;
    ui_object* new_button;
    ui_object* new_hotspot;
    ui_object* resume_button;
    ui_object* resume_hotspot;
    ui_object* difficulty_button;
    ui_object* difficulty_text;
    ui_object* commit_button;
    ui_object* commit_hotspot;
};
extern situation_screen_objects campaign_situation, command_situation;
extern ui_object* development_screen;
extern ui_object* tutorial_screen;
extern ui_object* promo_screen;
extern ui_object* medal_screens[6];

void initialise_situation_screen();
void initialise_command_situation_screen();
void initialise_development_screen();
void initialise_tutorial_screen();
void initialise_promo_screens();

void notify_tutorial_menu_button(ui_object* object, event_record* event);
void notify_tutorial_exit_button(ui_object* object, event_record* event);
void notify_promotion_exit_button(ui_object* object, event_record* event);
void notify_new_command_button(ui_object* object, event_record* event);
void notify_continue_command_button(ui_object* object, event_record* event);
void notify_command_difficulty_button(ui_object* object, event_record* event);
void notify_command_situation_ok_button(ui_object* object, event_record* event);
void notify_command_situation_scroll_up_button(ui_object* object, event_record* event);
void notify_command_situation_scroll_down_button(ui_object* object, event_record* event);

} // namespace skarn
