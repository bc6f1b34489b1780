// source/menus/missions/misssel.cpp
#include "source/menus/missions/misssel.h"

#include "source/calllog.h"

#include "library/ui/screen_stack.h"
#include "source/menus/frontend.h"
#include "source/menus/speech.h"

namespace skarn {

// Holds the state of the mission selection screens and the handlers for their buttons and the
// campaign's. Both screens are made with one handler, notify_mission_select_screen, which ignores
// its events. The load and campaign buttons hand every event to not_built_yet, while the small
// quit button moves to another screen. The shared_ pointers start null, and nothing here assigns
// them.
ui_object* single_mission_select_screen;
ui_object* mission_select_screen;
ui_object* shared_mission_selection_list;
ui_object* shared_mission_selection_tick_list;
ui_object* shared_mission_selection_number_list;
ui_object* shared_mission_selection_info_text;
ui_object* shared_commit_button;
ui_object* shared_training_infinite_weapons_button;
ui_object* shared_training_no_crashes_button;
int32_t number_of_missions;
int32_t mission_list_scroll_value;
int32_t mission_text_scroll_value;
int32_t mission_requires_saving;

// A plain flag, not a count: two calls here are undone by one call of
// set_mission_no_save_required.
void set_mission_requires_saving() { mission_requires_saving = 1; }
void set_mission_no_save_required() { mission_requires_saving = 0; }

void initialise_single_mission_select_screen()
{
    single_mission_select_screen = create_menu_screen("single mission select screen", "menuscrn\\MISatoa.bmp",
                                                      notify_mission_select_screen);
}

void initialise_mission_select_screen()
{
    mission_select_screen = create_menu_screen("Missions Select Screen", "menuscrn\\cyprus.lbm",
                                               notify_mission_select_screen);
}

void notify_mission_select_screen(ui_object*, event_record*) {}
void notify_mission_selection_list(ui_object*, event_record*) {}

void notify_mission_selection_load(ui_object* object, event_record* event)
{
    not_built_yet(object, event, menu_button_pictures, "loading a mission");
}

// Every event goes through button_protocol first; only when that returns true does the exit screen
// go up and the speech stop.
void notify_small_quit_button(ui_object* object, event_record* event)
{
    if (!button_protocol(object, event, quit_button_pictures))
        return;
    push_screen(exit_screen);
    stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing();
}

void notify_campaign_situation_screen(ui_object*, event_record*) {}

static constexpr const char* campaign = "the campaign";

void notify_campaign_new_button(ui_object* o, event_record* e) { not_built_yet(o, e, menu_button_pictures, campaign); }
void notify_campaign_resume_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, campaign);
}
void notify_campaign_difficulty_button(ui_object* o, event_record* e)
{
    // Passes activation_lit, which the new and resume buttons leave at its default.
    not_built_yet(o, e, menu_button_pictures, campaign, activation_lit);
}

ui_object* mission_selection_list;
ui_object* mission_selection_load_button;
ui_object* mission_remote_controlled_box;


} // namespace skarn
