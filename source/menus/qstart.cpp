// source/menus/qstart.cpp
#include "source/menus/qstart.h"

#include "library/debug/debug.h"
#include "library/system/thread.h"
#include "library/ui/object.h"
#include "library/ui/screen_stack.h"
#include "library/ui/uoaccess.h"
#include "source/menus/frontend.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/maps/map.h"
#include "source/menus/missions/missions.h"
#include "source/menus/topten.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Runs quick start from its menus to the start of the flight thread. The first screen leads to the
// air, ground and set-up screens. A war-zone button goes through launch_button to
// quick_start_launch, which stores type, zone and flow in shared state before
// start_quick_start_flight loads the mission and starts the thread. The set-up buttons step the
// weather and time of day and change the two displays to match. The invincible pair keeps its
// state in the word button and copies it to three flags. The screens must be built before a button
// pushes one.
ui_object* quick_start_button;
ui_object* quick_start_screen;
ui_object* quick_start_air_screen;
ui_object* quick_start_gnd_screen;
ui_object* quickstart_setup_screen;
ui_object* quickstart_weather_display;
ui_object* quickstart_time_display;

void notify_quick_start_button(ui_object* object, event_record* event)
{
    if (!button_protocol(object, event, menu_button_pictures))
        return;
    push_screen(quick_start_screen);
    // Entering quick start selects type 1, air; a war-zone button sets the type again before it
    // launches, so this value holds only until then.
    set_quickstart_game_type(1);
}

void notify_quick_start_air_button(ui_object* object, event_record* event)
{
    if (button_protocol(object, event, menu_button_pictures))
        push_screen(quick_start_air_screen);
}

void notify_quick_start_gnd_button(ui_object* object, event_record* event)
{
    if (button_protocol(object, event, menu_button_pictures))
        push_screen(quick_start_gnd_screen);
}

void notify_quick_start_setup_button(ui_object* object, event_record* event)
{
    if (!button_protocol(object, event, menu_button_pictures))
        return;
    set_object_on(object, 1);
    push_screen(quickstart_setup_screen);
}

// ---- The launch --------------------------------------------------------------------------------

void (*quick_start_flight_entry)() = game_thread;

// Works on the type and zone already stored, so the caller sets both first. The steps run in a
// fixed order: load the mission, count the run, start the thread, let it in.
int32_t start_quick_start_flight()
{
    // Tested before anything else, so a failed load neither counts a run nor starts a thread.
    if (!load_quick_start_mission()) {
        debug_log_message_short("No quick-start mission of type %d in war zone %d: no flight", quickstart_game_type,
                                get_map());
        return 0;
    }
    update_quick_start_game_runs();
    // The entry is read from the pointer at this moment; a replacement has to be stored there
    // before the launch.
    create_thread("Game Thread", quick_start_flight_entry, game_thread_stack_size);
    // The flight thread forbids every other thread as soon as it runs: this sleep lets it in.
    sleep(200);
    return 1;
}

// Everything is stored before the last call, because the mission is picked by the current type and
// zone. When that call returns 0 the values stay as set here; nothing is put back.
int32_t quick_start_launch(int32_t type, int32_t zone)
{
    set_quickstart_game_type(type);
    // Bit 0 is set in both cases and bit 1 only with invincible on, so the toggle has to be
    // settled before the launch: later changes do not reach this value.
    quick_start_flags_required = invincible ? 3 : 1;
    set_game_flow(game_flow_quick_start);
    set_map(zone);
    carrier_loading_flag = 1;
    return start_quick_start_flight();
}

// The war-zone buttons: the button's normal picture, then the launch of its type and zone.
static void launch_button(ui_object* o, event_record* e, int32_t type, int32_t zone)
{
    if (button_protocol(o, e, menu_button_pictures))
        quick_start_launch(type, zone);
}

// The first number is the type, 1 air or 2 ground, the second the war zone. The ground button for
// the Indian Ocean therefore launches with 2, 2.
void notify_quick_start_air_barents_button(ui_object* o, event_record* e) { launch_button(o, e, 1, 1); }
void notify_quick_start_air_indian_button(ui_object* o, event_record* e) { launch_button(o, e, 1, 2); }
void notify_quick_start_air_albania_button(ui_object* o, event_record* e) { launch_button(o, e, 1, 3); }
void notify_quick_start_gnd_barents_button(ui_object* o, event_record* e) { launch_button(o, e, 2, 1); }
void notify_quick_start_gnd_indian_button(ui_object* o, event_record* e) { launch_button(o, e, 2, 2); }
void notify_quick_start_gnd_albania_button(ui_object* o, event_record* e) { launch_button(o, e, 2, 3); }

// The set-up screen's pictures by value.
static const char* const weather_pictures[] = {
    "menuscrn\\Clear.bmp", "menuscrn\\Light.bmp", "menuscrn\\Patchy.bmp", "menuscrn\\Broken.bmp", "menuscrn\\Rain.bmp",
    "menuscrn\\Snow.bmp",  "menuscrn\\Heavy.bmp", "menuscrn\\Blizrd.bmp", "menuscrn\\Storm.bmp",
};
static const char* const time_of_day_pictures[] = {
    "menuscrn\\Dawn.bmp", "menuscrn\\Day.bmp", "menuscrn\\Dusk.bmp", "menuscrn\\Night.bmp",
};
// Both counts must equal the length of their picture table: they bound the index in show_choice
// and set the wrap in next_choice.
constexpr int32_t weather_kinds = 9;
constexpr int32_t times_of_day = 4;

// A value outside the table leaves the display as it is.
static void show_choice(ui_object* display, const char* const* pictures, int32_t count, int32_t value)
{
    // A null display is skipped too, so a caller need not check that the set-up screen has been
    // built.
    if (display && value >= 0 && value < count)
        show_picture(display, pictures[value]);
}

// One step on, the last wrapping to the first.
static int32_t next_choice(int32_t value, int32_t count)
{
    // With nine kinds, 3 gives 4, while 8 fails the test against 8 and gives 0. A negative value
    // or one past the end also gives 0, so a bad setting is mended by the next press.
    return value >= 0 && value < count - 1 ? value + 1 : 0;
}

void notify_quickstart_setup_weather_button(ui_object* o, event_record* e)
{
    if (!button_protocol(o, e, menu_button_pictures, activation_lit))
        return;
    // The new value is stored first and the picture chosen from it: from 8, storm, a press stores
    // 0 and shows Clear.bmp.
    quickstart_weather = next_choice(quickstart_weather, weather_kinds);
    show_choice(quickstart_weather_display, weather_pictures, weather_kinds, quickstart_weather);
}

void notify_quickstart_setup_time_button(ui_object* o, event_record* e)
{
    if (!button_protocol(o, e, menu_button_pictures, activation_lit))
        return;
    // Wraps after four values: from 3, night, the next press stores 0 and shows Dawn.bmp.
    quickstart_time_of_day = next_choice(quickstart_time_of_day, times_of_day);
    show_choice(quickstart_time_display, time_of_day_pictures, times_of_day, quickstart_time_of_day);
}

void notify_quickstart_setup_screen(ui_object*, event_record* e)
{
    // Only the change that carries a non-zero z refreshes the displays; every other event of the
    // screen is ignored.
    if (e->type != ui_event_displayable_changed || !e->z)
        return;
    // The displays are created with fixed pictures, so they are matched here to the stored values,
    // which may have changed while the screen was away.
    show_choice(quickstart_weather_display, weather_pictures, weather_kinds, quickstart_weather);
    show_choice(quickstart_time_display, time_of_day_pictures, times_of_day, quickstart_time_of_day);
}

// ---- The invincible toggle ---------------------------------------------------------------------

ui_object* invincible_button;
ui_object* invincible_word_button;

static void set_invincible(int32_t on)
{
    // The three flags move together, and any non-zero argument is stored as 1.
    invincible = invulnerable = infinite_weapons = on ? 1 : 0;
}

// The pictures both objects give the small button; true when the event was one of them.
static bool toggle_pictures(const event_record* e)
{
    switch (e->type) {
    case ui_event_mouse_button:
        // A non-zero z shows the normal picture and a zero z the lit one; the on state is not
        // touched.
        show_picture(invincible_button, e->z ? menu_button_pictures.normal : menu_button_pictures.lit);
        return true;
    case ui_event_pointer_left: {
        // The button stays lit while the toggle is on.
        int32_t on = get_object_on(invincible_word_button);
        // The word button holds the real state, so leaving copies it to the small button and
        // undoes the temporary on state set when the pointer entered.
        set_object_on(invincible_button, on);
        show_picture(invincible_button, on ? menu_button_pictures.lit : menu_button_pictures.normal);
        return true;
    }
    case ui_event_pointer_entered:
        show_picture(invincible_button, menu_button_pictures.lit);
        // On for as long as the pointer is over either object, even with the toggle off; the three
        // flags do not change.
        set_object_on(invincible_button, 1);
        return true;
    default:
        return false;
    }
}

void notify_quick_start_invincible(ui_object*, event_record* e)
{
    // The order of the tests matters: toggle_pictures uses both objects, so the null checks come
    // first, and it draws as it tests, so it must see the event before the type is compared.
    if (!invincible_button || !invincible_word_button || toggle_pictures(e) || e->type != ui_event_activated)
        return;
    show_picture(invincible_button, menu_button_pictures.lit);
    set_object_on(invincible_button, 1);
    // A press on the small button does not flip the word, so it is done by hand: off gives 1, on
    // gives 0. The word is updated along with the flags, or the next pointer_left would restore
    // the old state.
    int32_t on = get_object_on(invincible_word_button) ? 0 : 1;
    set_object_on(invincible_word_button, on);
    set_invincible(on);
}

// The word is a toolkit button: it has flipped its own state before it says so.
void notify_quick_start_invincible_word(ui_object*, event_record* e)
{
    if (!invincible_button || !invincible_word_button || toggle_pictures(e) || e->type != ui_event_activated)
        return;
    // Normal whichever way the toggle went; if it is now on, the lit picture returns when the
    // pointer enters or leaves.
    show_picture(invincible_button, menu_button_pictures.normal);
    // Read without flipping: a second flip here would cancel the button's own.
    set_invincible(get_object_on(invincible_word_button));
}

// The air and ground screens: one button per war zone, Barents Sea, Indian Ocean, Albania.
static ui_object* create_war_zone_screen(const char* name, const char* picture, const notify_function (&zones)[3])
{
    ui_object* screen = create_menu_screen(name, picture, notify_quick_start_screen);
    // Rows stand at 150, 200 and 250 in the order of the array, so zones[0] must be war zone 1.
    // All three buttons share one name and one hotspot name; only row and handler tell them apart.
    for (int32_t i = 0; i < 3; i++)
        create_menu_button_with_hotspot(screen, "Quick Start AA wz1", 150 + 50 * i, zones[i],
                                        "Quickstart AA wz1 hotspot", 349);
    create_back_button(screen);
    create_main_button(screen);
    return screen;
}

// Builds four screens and stores each in its global. The handlers read those globals when pressed,
// so the order in which the screens are made here does not matter to them. The quick_start_button
// and the invincible pair are not made here.
void initialise_quick_start_screens()
{
    quick_start_screen = create_menu_screen("Quick Start Screen", "menuscrn\\qstart2.bmp", notify_quick_start_screen);
    create_menu_button_with_hotspot(quick_start_screen, "Quick Start AA", 50, notify_quick_start_air_button,
                                    "Quickstart AA hotspot", 349);
    create_menu_button_with_hotspot(quick_start_screen, "Quick Start AG", 100, notify_quick_start_gnd_button,
                                    "Quickstart AG hotspot", 349);
    create_menu_button_with_hotspot(quick_start_screen, "Quick Start Setup Button", 350,
                                    notify_quick_start_setup_button, "Hotspot", 349);
    create_back_button(quick_start_screen);
    create_main_button(quick_start_screen);

    // Listed by war zone, 1 to 3; the array type of create_war_zone_screen's parameter makes a
    // list of another length fail to compile.
    static const notify_function air[3] = {notify_quick_start_air_barents_button, notify_quick_start_air_indian_button,
                                           notify_quick_start_air_albania_button};
    static const notify_function ground[3] = {notify_quick_start_gnd_barents_button,
                                              notify_quick_start_gnd_indian_button,
                                              notify_quick_start_gnd_albania_button};
    quick_start_air_screen = create_war_zone_screen("quickstart air screen", "menuscrn\\qs2_air.bmp", air);
    quick_start_gnd_screen = create_war_zone_screen("quickstart gnd screen", "menuscrn\\qs2_gnd.bmp", ground);

    quickstart_setup_screen = create_menu_screen("quickstart setup Screen", "menuscrn\\qssetup.bmp",
                                                 notify_quickstart_setup_screen);
    create_menu_button_with_hotspot(quickstart_setup_screen, "Type of weather", 100,
                                    notify_quickstart_setup_weather_button, "Hotspot", 299);
    // The list is made of tags, each followed by its values, and ends with 0. Clear.bmp agrees
    // with the initial weather, 0.
    quickstart_weather_display = create_object(ui_type_picture, quickstart_setup_screen, "Weather display",
                                               {tag_move, 381, 101, tag_size, 228, 43, tag_picture_file,
                                                "menuscrn\\Clear.bmp", 0});
    create_menu_button_with_hotspot(quickstart_setup_screen, "Time of day", 300, notify_quickstart_setup_time_button,
                                    "Hotspot", 299);
    // Day.bmp agrees with the initial time of day, 1. Both displays stand level with their
    // buttons, 101 beside 100 and 301 beside 300.
    quickstart_time_display = create_object(ui_type_picture, quickstart_setup_screen, "Time of day display",
                                            {tag_move, 381, 301, tag_size, 107, 43, tag_picture_file,
                                             "menuscrn\\Day.bmp", 0});
    create_back_button(quickstart_setup_screen);
    create_main_button(quickstart_setup_screen);
}

// Without an initialiser a global starts at 0, the first entry of weather_pictures.
int32_t quickstart_weather;
int32_t quickstart_time_of_day = 1;
int32_t hack_for_quib;


} // namespace skarn
