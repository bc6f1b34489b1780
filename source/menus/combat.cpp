// source/menus/combat.cpp
#include "source/menus/combat.h"

#include "library/system/start2.h"
#include "library/ui/object.h"
#include "library/ui/screen_stack.h"
#include "library/ui/uoaccess.h"
#include "source/calllog.h"
#include "source/intro.h"
#include "source/menus/frontend.h"
#include "source/menus/gameflow.h"
#include "source/menus/maps/map.h"
#include "source/menus/menufont.h"
#include "source/menus/multi.h"
#include "source/menus/qstart.h"

namespace skarn {

// Builds the screens between the main menu and a mission, and handles their buttons. Each
// initialise function creates a screen and attaches handlers to its buttons, and must have run
// before a handler pushes that screen. For single missions the path is combat screen, war-zone
// screen, mission-type screen. The handlers share the current game flow and map: the flow decides
// whether a zone press starts a quick flight, opens the mission types or goes no further.
ui_object* combat_screen;
ui_object* world_screen;
ui_object* world_screen_europe_button;
ui_object* world_screen_korea_button;
ui_object* world_screen_albania_button;
ui_object* world_remote_controlled_box;
ui_object* single_mission_type_screen;

void notify_combat_button(ui_object* object, event_record* event)
{
    // A false return from button_protocol means the event was no completed press, and nothing is
    // pushed.
    if (button_protocol(object, event, menu_button_pictures))
        push_screen(combat_screen);
}

void notify_single_button(ui_object* object, event_record* event)
{
    if (!button_protocol(object, event, menu_button_pictures))
        return;
    // The flow is set before the war-zone screen opens because choose_war_zone branches on it.
    // Left at quick start, a zone press would start a flight instead of opening the mission types.
    quick_start_flags_required = 0;
    set_game_flow(game_flow_single_missions);
    push_screen(world_screen);
}

// With no event (an entry that found no log that may fly) the pilot log screen is to open.
void notify_log_button(ui_object* object, event_record* event)
{
    // This test comes first so that a null event never reaches the button code; the call is only
    // noted.
    if (!event) {
        note_call("notify_log_button");
        return;
    }
    not_built_yet(object, event, menu_button_pictures, "the pilot log screen", activation_lit);
}

// The zone's movie when the player comes from another zone or has not seen it yet.
static void play_war_zone_movie(int32_t zone, bool zone_changed)
{
    // The table holds pointers to the played flags, not their values: it is initialised once,
    // while the flags change during the run.
    struct movie {
        const int32_t* played;
        void (*play)();
    };
    static const movie movies[] = {{&already_played_barents_anim, do_murmansk_anim},
                                   {&already_played_india_anim, do_srilanka_anim},
                                   {&already_played_albania_anim, do_albania_anim}};
    // Zones count from 1 and the table from 0, so zone 2 takes movies[1], the do_srilanka_anim
    // row. Other numbers play nothing.
    if (zone < 1 || zone > 3)
        return;
    const movie& m = movies[zone - 1];
    // Going from zone 1 to zone 2 plays the movie even if it was seen before; choosing zone 2
    // again plays it only while its flag is still 0.
    if (zone_changed || !*m.played)
        m.play();
}

// The war-zone choice of quick start and single missions; the other game flows come with their
// screens.
static void choose_war_zone(ui_object* object, event_record* event, int32_t zone)
{
    // Everything but an activation is left to button_protocol, whose result is not needed here.
    // The event is read at once, so it must not be null.
    if (event->type != ui_event_activated) {
        button_protocol(object, event, menu_button_pictures);
        return;
    }
    // An activation does not pass through button_protocol in this function, so the lit picture is
    // set directly.
    show_picture(object, menu_button_pictures.lit);
    // Quick start needs only the zone: the map is set, then the flight starts, with no movie and
    // no mission-type screen.
    if (get_game_flow() == game_flow_quick_start) {
        set_map(zone);
        start_quick_start_flight();
        return;
    }
    // Other flows leave before set_map, so the current zone stays as it was.
    if (get_game_flow() != game_flow_single_missions) {
        not_built_yet(object, event, menu_button_pictures, "the war-zone choice of this game flow", activation_lit);
        return;
    }
    // Read before set_map overwrites it; afterwards the two zones would always be equal and a
    // change of zone would go unnoticed.
    int32_t previous_zone = get_map();
    set_map(zone);
    // Called before the push, so the movie comes ahead of the mission-type screen.
    play_war_zone_movie(zone, previous_zone != zone);
    push_screen(single_mission_type_screen);
}

// The zone number is all that tells these three handlers apart. Zone 1 belongs to the button
// created as "Europe Map", whatever the handler's name says, and zone 2 to "Korea Map".
void notify_map_yemen_button(ui_object* o, event_record* e) { choose_war_zone(o, e, 1); }
void notify_map_korea_button(ui_object* o, event_record* e) { choose_war_zone(o, e, 2); }
void notify_map_albania_button(ui_object* o, event_record* e) { choose_war_zone(o, e, 3); }

static constexpr const char* mission_selection = "the single-mission selection";

// This and the five handlers after it give no activation argument, so the declared default
// applies, unlike the log and scroll buttons, which pass activation_lit.
void notify_single_mission_type_air_to_air_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, mission_selection);
}
void notify_single_mission_type_air_to_gnd_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, mission_selection);
}
void notify_single_mission_type_anti_shipping_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, mission_selection);
}
void notify_single_mission_type_air_defence_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, mission_selection);
}
void notify_single_mission_type_strategic_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, mission_selection);
}
void notify_single_mission_type_recon_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, mission_selection);
}

static constexpr const char* mission_list = "the mission list";

// The four scroll handlers differ only in their arrow pictures, which must match the direction of
// the button.
void notify_mission_list_scroll_up_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, arrow_up_pictures, mission_list, activation_lit);
}
void notify_mission_list_scroll_down_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, arrow_down_pictures, mission_list, activation_lit);
}
void notify_mission_text_scroll_up_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, arrow_up_pictures, mission_list, activation_lit);
}
void notify_mission_text_scroll_down_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, arrow_down_pictures, mission_list, activation_lit);
}

// The screen comes first because every button is created with it as parent. Each button's number
// here is the one choose_war_zone receives through its handler.
void initialise_world_screen()
{
    world_screen = create_menu_screen("Game Screen", "menuscrn\\warzone2.bmp", nullptr);
    world_screen_europe_button = create_menu_button_with_hotspot(world_screen, "Europe Map", 50,
                                                                 notify_map_yemen_button, "wz1 hotspot", 589);
    world_screen_korea_button = create_menu_button_with_hotspot(world_screen, "Korea Map", 200,
                                                                notify_map_korea_button, "wz2 hotspot", 589);
    world_screen_albania_button = create_menu_button_with_hotspot(world_screen, "Albania Map", 350,
                                                                  notify_map_albania_button, "Albania hotspot", 589);
    create_back_button(world_screen);
    create_main_button(world_screen);
    // Both limits are inclusive, hence the 1: limits of 0 and 639 give a width of 640, and the box
    // below starts at 520. This is worked out once, when the screen is built.
    int32_t width = video_screen_x_max - video_screen_x_min + 1;
    // The message is created with interaction and displayable both at 0.
    world_remote_controlled_box = create_object(ui_type_button, world_screen, "Remote Controlled message",
                                                {tag_position, width - 120, 0, width, 20, tag_font, &menu_11x15,
                                                 tag_text, "Remote Controlled", tag_interaction, 0,
                                                 tag_displayable, 0, 0});
}

void initialise_combat_screen()
{
    // Of the three screens built here, only this one has a notify function of its own; the others
    // pass null.
    combat_screen = create_menu_screen("Combat Screen", "menuscrn\\combat.bmp", notify_combat_screen);
    ui_object* single = create_menu_button(combat_screen, "Single Missions Button", 100, notify_single_button);
    // The hotspot is given the button it belongs to and the same height, 100. Move one and the
    // other has to follow.
    create_hotspot(combat_screen, "Single Missions hotspot", 0, 100, 589, single);
    ui_object* network = create_menu_button(combat_screen, "Multi Player Button", 250, notify_mp_button);
    create_hotspot(combat_screen, "Network hotspot", 0, 250, 589, network);
    create_back_button(combat_screen);
    create_main_button(combat_screen);
}

void initialise_single_mission_type_selection_screen()
{
    single_mission_type_screen = create_menu_screen("Single mission type screen", "menuscrn\\mission.bmp", nullptr);
    // The y value places a row, 50 apart, so recon at 200 stands above strategic at 250. A new
    // kind of mission needs its own y as well as its handler.
    struct {
        const char* name;
        int32_t y;
        notify_function handler;
    } types[] = {
        {"Single mission type air to air button", 50, notify_single_mission_type_air_to_air_button},
        {"Single mission type air to gnd button", 100, notify_single_mission_type_air_to_gnd_button},
        {"Single mission type anti shipping button", 150, notify_single_mission_type_anti_shipping_button},
        {"Single mission type recon button", 200, notify_single_mission_type_recon_button},
        {"Single mission type strategic button", 250, notify_single_mission_type_strategic_button},
        {"Single mission type air defence button", 300, notify_single_mission_type_air_defence_button},
    };
    // All six hotspots share one name, so only the button names tell the rows apart.
    for (const auto& t : types)
        create_menu_button_with_hotspot(single_mission_type_screen, t.name, t.y, t.handler, "hotspot", 589);
    create_back_button(single_mission_type_screen);
    create_main_button(single_mission_type_screen);
}

} // namespace skarn
