// source/menus/missions/misssel.h
#pragma once
#include <cstdint>

#include "library/system/event.h"

namespace skarn {

struct ui_object;

// Mission selection. The two selection screens stand bare until the mission library exists;
// the training screens' buttons are laid over the second.
extern ui_object* single_mission_select_screen;
extern ui_object* mission_select_screen;

// The objects of whichever selection screen is in use, set by the screen's road in.
extern ui_object* shared_mission_selection_list;
extern ui_object* shared_mission_selection_tick_list;
extern ui_object* shared_mission_selection_number_list;
extern ui_object* shared_mission_selection_info_text;
extern ui_object* shared_commit_button;
extern ui_object* shared_training_infinite_weapons_button;
extern ui_object* shared_training_no_crashes_button;
extern int32_t number_of_missions;
extern int32_t mission_list_scroll_value;
extern int32_t mission_text_scroll_value;

void initialise_single_mission_select_screen();
void initialise_mission_select_screen();

void notify_mission_select_screen(ui_object* object, event_record* event);
void notify_mission_selection_list(ui_object* object, event_record* event);
void notify_mission_selection_load(ui_object* object, event_record* event);
void notify_small_quit_button(ui_object* object, event_record* event);
void notify_campaign_situation_screen(ui_object* object, event_record* event);
void notify_campaign_new_button(ui_object* object, event_record* event);
void notify_campaign_resume_button(ui_object* object, event_record* event);
void notify_campaign_difficulty_button(ui_object* object, event_record* event);

// Whether the mission loaded last must be saved before it is left.
extern int32_t mission_requires_saving;
void set_mission_requires_saving();
void set_mission_no_save_required();

// The selection screen's objects that a flight's end resets.
extern ui_object* mission_selection_list;
extern ui_object* mission_selection_load_button;
extern ui_object* mission_remote_controlled_box;

} // namespace skarn
