// source/menus/qstart.h
#pragma once
#include <cstdint>
#include "library/system/event.h"

namespace skarn {

struct ui_object;

// Quick start: the Quick Start Screen, its air, ground and setup screens, and their buttons.
extern ui_object* quick_start_button;           // the main screen's
extern ui_object* quick_start_screen;
extern ui_object* quick_start_air_screen;
extern ui_object* quick_start_gnd_screen;
extern ui_object* quickstart_setup_screen;
extern ui_object* quickstart_weather_display;
extern ui_object* quickstart_time_display;

// Built by the main screen's initialiser, after the main screen.
void initialise_quick_start_screens();

void notify_quick_start_button(ui_object* object, event_record* event);
void notify_quick_start_air_button(ui_object* object, event_record* event);
void notify_quick_start_gnd_button(ui_object* object, event_record* event);
void notify_quick_start_setup_button(ui_object* object, event_record* event);
void notify_quick_start_air_barents_button(ui_object* object, event_record* event);
void notify_quick_start_air_indian_button(ui_object* object, event_record* event);
void notify_quick_start_air_albania_button(ui_object* object, event_record* event);
void notify_quick_start_gnd_barents_button(ui_object* object, event_record* event);
void notify_quick_start_gnd_indian_button(ui_object* object, event_record* event);
void notify_quick_start_gnd_albania_button(ui_object* object, event_record* event);
void notify_quickstart_setup_weather_button(ui_object* object, event_record* event);
void notify_quickstart_setup_time_button(ui_object* object, event_record* event);
// Shown, the set-up screen's displays take the pictures of the weather and time chosen.
void notify_quickstart_setup_screen(ui_object* object, event_record* event);
// The invincible toggle: the word's on state is the toggle, the small button only shows it;
// either sets invincible, invulnerable and infinite_weapons together.
void notify_quick_start_invincible(ui_object* object, event_record* event);
void notify_quick_start_invincible_word(ui_object* object, event_record* event);

// The set-up screen's choices for the run: weather 0 clear to 8 storm (initially 0), time of
// day 0 dawn, 1 day (initially), 2 dusk, 3 night.
extern int32_t quickstart_weather, quickstart_time_of_day;
// The Quick Start Screen's invincible pair, made with the top ten's objects.
extern ui_object* invincible_button;            // "Invincible button on"
extern ui_object* invincible_word_button;       // "Invincible word", the toggle's state
// The launch of a quick-start flight of type 1 air or 2 ground in war zone 1 Barents Sea,
// 2 Indian Ocean or 3 Albania: quick-start game flow, the zone's world, its quick-start mission
// and the flight thread. 1 once the flight thread has been let in; 0 when the zone has no quick-start mission
// of the type (or it was refused), which the log says: no flight, the screen stays.
int32_t quick_start_launch(int32_t type, int32_t zone);
// Its tail, which the Game Screen's war-zone buttons run in the quick-start flow: the mission of
// the current zone and type, the run counted, the flight thread started and let in.
int32_t start_quick_start_flight();
// What the flight thread runs: game_thread; a test may put its own in.
extern void (*quick_start_flight_entry)();

// Set when the first-run preferences exit started a quick-start flight.
extern int32_t hack_for_quib;

} // namespace skarn
