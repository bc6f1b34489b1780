// source/menus/qstart.cpp
#include "source/menus/qstart.h"

#include "source/calllog.h"

#include "library/ui/object.h"
#include "library/ui/screen_stack.h"
#include "library/ui/uoaccess.h"
#include "source/menus/frontend.h"
#include "source/menus/gameflow.h"
#include "source/menus/topten.h"

namespace skarn {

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

// The flight itself is not built: the launch buttons say so and the screen stays. The six share
// one object name, so the line says which screen and war zone.
void notify_quick_start_air_barents_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, "the air-to-air quick-start flight over the Barents Sea");
}
void notify_quick_start_air_indian_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, "the air-to-air quick-start flight over the Indian Ocean");
}
void notify_quick_start_air_albania_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, "the air-to-air quick-start flight over Albania");
}
void notify_quick_start_gnd_barents_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, "the air-to-ground quick-start flight over the Barents Sea");
}
void notify_quick_start_gnd_indian_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, "the air-to-ground quick-start flight over the Indian Ocean");
}
void notify_quick_start_gnd_albania_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, "the air-to-ground quick-start flight over Albania");
}

void notify_quickstart_setup_weather_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, "the quick-start weather", activation_lit);
}

void notify_quickstart_setup_time_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, "the quick-start time of day", activation_lit);
}

void notify_quickstart_setup_screen(ui_object*, event_record*) {}

// The air and ground screens: one button per war zone, Barents Sea, Indian Ocean, Albania.
static ui_object* create_war_zone_screen(const char* name, const char* picture, const notify_function (&zones)[3])
{
    ui_object* screen = create_menu_screen(name, picture, notify_quick_start_screen);
    for (int32_t i = 0; i < 3; i++)
        create_menu_button_with_hotspot(screen, "Quick Start AA wz1", 150 + 50 * i, zones[i],
                                        "Quickstart AA wz1 hotspot", 349);
    create_back_button(screen);
    create_main_button(screen);
    return screen;
}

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
    quickstart_weather_display = create_object(ui_type_picture, quickstart_setup_screen, "Weather display",
                                               {tag_move, 381, 101, tag_size, 228, 43, tag_picture_file,
                                                "menuscrn\\Clear.bmp", 0});
    create_menu_button_with_hotspot(quickstart_setup_screen, "Time of day", 300, notify_quickstart_setup_time_button,
                                    "Hotspot", 299);
    quickstart_time_display = create_object(ui_type_picture, quickstart_setup_screen, "Time of day display",
                                            {tag_move, 381, 301, tag_size, 107, 43, tag_picture_file,
                                             "menuscrn\\Day.bmp", 0});
    create_back_button(quickstart_setup_screen);
    create_main_button(quickstart_setup_screen);
}

int32_t quickstart_weather, quickstart_time_of_day;
ui_object* invincible_word_button;
int32_t hack_for_quib;


} // namespace skarn
