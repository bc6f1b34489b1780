// source/menus/combat.h
#pragma once
#include "library/system/event.h"

namespace skarn {

// Offers the menu's screens, the functions that build them and the handlers of their buttons. The
// screen and button pointers are null until the matching initialise function has run, so the
// initialisers must come before any handler that pushes a screen. The handlers share one signature
// so that they can be attached to buttons.
struct ui_object;

// The way from the main menu to a war zone and a kind of mission.
extern ui_object* combat_screen;
extern ui_object* world_screen;                 // the war-zone choice
extern ui_object* world_screen_europe_button;
extern ui_object* world_screen_korea_button;
extern ui_object* world_screen_albania_button;
// Created together with the war-zone screen, as one of its children.
extern ui_object* world_remote_controlled_box;
extern ui_object* single_mission_type_screen;

// Fills the war-zone screen, its three zone buttons and the message box in one go.
void initialise_world_screen();
void initialise_combat_screen();
void initialise_single_mission_type_selection_screen();

void notify_combat_button(ui_object* object, event_record* event);
void notify_single_button(ui_object* object, event_record* event);
// May be called with a null event, and then returns before the object is used.
void notify_log_button(ui_object* object, event_record* event);
// The three zone handlers read the event's type directly and need a real event.
void notify_map_yemen_button(ui_object* object, event_record* event);
void notify_map_korea_button(ui_object* object, event_record* event);
void notify_map_albania_button(ui_object* object, event_record* event);
void notify_single_mission_type_air_to_air_button(ui_object* object, event_record* event);
void notify_single_mission_type_air_to_gnd_button(ui_object* object, event_record* event);
void notify_single_mission_type_anti_shipping_button(ui_object* object, event_record* event);
void notify_single_mission_type_air_defence_button(ui_object* object, event_record* event);
void notify_single_mission_type_strategic_button(ui_object* object, event_record* event);
void notify_single_mission_type_recon_button(ui_object* object, event_record* event);
void notify_mission_list_scroll_up_button(ui_object* object, event_record* event);
void notify_mission_list_scroll_down_button(ui_object* object, event_record* event);
void notify_mission_text_scroll_up_button(ui_object* object, event_record* event);
void notify_mission_text_scroll_down_button(ui_object* object, event_record* event);

} // namespace skarn
