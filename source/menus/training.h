// source/menus/training.h
#pragma once
#include "library/system/event.h"

namespace skarn {

struct ui_object;

// The training screens: the type choice and one mission selection screen per training type.
struct training_screen_objects {
    ui_object* screen;
    ui_object* invincible_button;       // shows the toggle
    ui_object* invincible_word;         // holds it
    ui_object* infinite_weapons_button;
    ui_object* infinite_weapons_word;
    ui_object* mission_number;
    ui_object* mission_list;
    ui_object* mission_ticks;
    ui_object* missions_info_text;
    ui_object* load_mission;
};
enum training_type : int32_t {
    training_air_to_air = 1,
    training_air_to_ground = 2,
    training_handling = 3,
    training_special = 4,
};
extern training_screen_objects training_screens[4];     // by training type - 1
extern ui_object* training_type_screen;
extern ui_object* training_infinite_weapons_button;     // on the mission selection screen
extern ui_object* training_no_crashes_button;

// The mission-selection block every selection screen carries: the number column, the list at
// (list_x, 66) with its arrows, the tick column and the information text with its arrows.
void create_mission_selection_block(ui_object* screen, int32_t list_x, int32_t list_width,
                                    training_screen_objects* objects);

void initialise_training_type_selection_screen();
void initialise_training_air_to_air_screen();
void initialise_training_air_to_ground_screen();
void initialise_training_handling_screen();
void initialise_training_special_screen();
void initialise_training_screen();

void notify_training_button(ui_object* object, event_record* event);
void notify_training_type_air_to_air_button(ui_object* object, event_record* event);
void notify_training_type_air_to_ground_button(ui_object* object, event_record* event);
void notify_training_type_handling_button(ui_object* object, event_record* event);
void notify_training_type_special_button(ui_object* object, event_record* event);
void notify_training_invincible_button(ui_object* object, event_record* event);
void notify_training_invincible_word(ui_object* object, event_record* event);
void notify_training_infinite_weapons_button(ui_object* object, event_record* event);
void notify_training_infinite_weapons_word(ui_object* object, event_record* event);
void notify_training_infinite_weapons(ui_object* object, event_record* event);
void notify_training_no_crashes(ui_object* object, event_record* event);

} // namespace skarn
