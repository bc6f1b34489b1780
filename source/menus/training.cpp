// source/menus/training.cpp
#include "source/menus/training.h"

#include "library/direct3d/colour.h"
#include "library/ui/object.h"
#include "library/ui/screen_stack.h"
#include "library/ui/uoaccess.h"
#include "source/menus/combat.h"
#include "source/menus/frontend.h"
#include "source/menus/gameflow.h"
#include "source/menus/maps/map.h"
#include "source/menus/menufont.h"
#include "source/menus/missions/misssel.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Builds the training menu with one mission selection screen per training type, and leads the
// player from the menu to the chosen screen. Choosing a type sets the map, game flow and flags,
// points the shared selection pointers at that type's entry in training_screens, then pushes its
// screen. The four screens use the same list, scroll and load handlers, so those pointers have to
// follow the choice. The screens must be built before a choice is handled, because their entries
// hold null pointers until then.
training_screen_objects training_screens[4];
ui_object* training_type_screen;
ui_object* training_infinite_weapons_button;
ui_object* training_no_crashes_button;

// Passed to set_map whichever type is chosen, so all four types start from the same map.
constexpr int32_t home_training_zone = 4;

void notify_training_button(ui_object* object, event_record* event)
{
    // button_protocol sees every event on the button, but the screen is pushed only when it
    // returns true.
    if (button_protocol(object, event, menu_button_pictures))
        push_screen(training_type_screen);
}

// Common path of the four type buttons. The type must be 1 to 4, as it also picks the entry in
// training_screens and is not range checked here.
static void set_up_training(ui_object* object, event_record* event, int32_t type)
{
    if (!button_protocol(object, event, menu_button_pictures))
        return;
    // The map, flow and flags are set before the missions are asked for, and they stay set if that
    // call returns false.
    quick_start_flags_required = 0;
    set_map(home_training_zone);
    set_game_flow(game_flow_training);
    // Each entry to a training type starts with both flags at 1, whatever an earlier flow left in
    // them.
    infinite_weapons = 1;
    no_crashes = 1;
    // A false result leaves the player on the type screen, with the shared pointers still on the
    // screen chosen before.
    if (!do_training_missions(type))
        return;
    // Types count from 1 and the array from 0: training_special is 4 and uses entry 3.
    const training_screen_objects& t = training_screens[type - 1];
    // Every pointer in this group has to be replaced together. One left out would still name an
    // object of the previously chosen screen, and a shared handler would change the wrong screen.
    shared_mission_selection_number_list = t.mission_number;
    shared_mission_selection_list = t.mission_list;
    shared_mission_selection_info_text = t.missions_info_text;
    shared_mission_selection_tick_list = t.mission_ticks;
    // The shared toggle pointers take the words, not the small buttons, because the word is the
    // object that holds the state.
    shared_training_infinite_weapons_button = t.infinite_weapons_word;
    shared_training_no_crashes_button = t.invincible_word;
    shared_commit_button = t.load_mission;
    push_screen(t.screen);
}

// A notify function receives only the object and the event, so each type needs its own handler to
// supply the type number.
void notify_training_type_air_to_air_button(ui_object* o, event_record* e) { set_up_training(o, e, training_air_to_air); }
void notify_training_type_air_to_ground_button(ui_object* o, event_record* e)
{
    set_up_training(o, e, training_air_to_ground);
}
void notify_training_type_handling_button(ui_object* o, event_record* e) { set_up_training(o, e, training_handling); }
void notify_training_type_special_button(ui_object* o, event_record* e) { set_up_training(o, e, training_special); }

// The toggles keep the state the toolkit's button flips; the flags follow with the toggles.
static constexpr const char* training_toggle = "the training toggle";

void notify_training_invincible_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, training_toggle, activation_lit);
}
// The word of a toggle keeps its own picture: the pictures of an event on it go to the small
// button beside it, its item.
static void toggle_word_event(ui_object* word, event_record* e)
{
    // A word with no item object ignores the event, since there is no button to pass it to.
    if (ui_object* button = get_object_item_object(word))
        not_built_yet(button, e, menu_button_pictures, training_toggle, activation_lit);
}

void notify_training_invincible_word(ui_object* o, event_record* e)
{
    toggle_word_event(o, e);
}
void notify_training_infinite_weapons_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, training_toggle, activation_lit);
}
void notify_training_infinite_weapons_word(ui_object* o, event_record* e)
{
    toggle_word_event(o, e);
}
void notify_training_infinite_weapons(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, training_toggle, activation_lit);
}
void notify_training_no_crashes(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, training_toggle, activation_lit);
}

void initialise_training_type_selection_screen()
{
    // The null argument means this screen has no notify function of its own; its buttons do the
    // work.
    training_type_screen = create_menu_screen("Training type screen", "menuscrn\\training.bmp", nullptr);
    struct {
        const char* name;
        int32_t y;
        notify_function handler;
    } types[] = {
        {"Training type handling button", 100, notify_training_type_handling_button},
        {"Training type air to air button", 150, notify_training_type_air_to_air_button},
        {"Training type air to ground button", 200, notify_training_type_air_to_ground_button},
        {"Training type special button", 250, notify_training_type_special_button},
    };
    // Rows are 50 apart, from 100 to 250. Their order is not that of the type numbers: handling
    // comes first but is type 3, so the handler decides the type, not the row.
    for (const auto& t : types)
        create_menu_button_with_hotspot(training_type_screen, t.name, t.y, t.handler, "hotspot", 589);
    create_back_button(training_type_screen);
    create_main_button(training_type_screen);
}

// Fills only the number, list, ticks and information text of the entry; the caller sets the
// screen, toggles and load button. The arrows are not stored, so nothing here can reach them
// later.
void create_mission_selection_block(ui_object* screen, int32_t list_x, int32_t list_width,
                                    training_screen_objects* objects)
{
    training_screen_objects& t = *objects;
    int32_t white = GetRGBColour(255, 255, 255);
    // Shares the top 66 and height 112 with the list and the ticks, so that their rows line up. It
    // is created hidden and takes no input. The single 0 at the end closes the tag list, so new
    // tags go before it.
    t.mission_number = create_object(ui_type_text, screen, "Mission Number",
                                     {tag_move, 329, 66, tag_size, 20, 112, tag_font, &menu_11x15, tag_start_line, 0,
                                      tag_selected_line, 0, tag_text_colour, 0, tag_shadowed, 1, tag_displayable, 0,
                                      tag_interaction, 0, tag_foreground, 1, 0});
    // tag_notify_only narrows the events sent to the handler to mouse buttons, and each
    // tag_notify_also adds one more kind.
    t.mission_list = create_object(ui_type_text, screen, "Mission List",
                                   {tag_move, list_x, 66, tag_size, list_width, 112, tag_move_right, 1, tag_font,
                                    &menu_11x15, tag_selectable, 1, tag_start_line, 0, tag_text_colour, white,
                                    tag_selected_line, 0, tag_shadowed, 1, tag_clear, 1, tag_notify,
                                    notify_mission_selection_list, tag_notify_only, ui_event_mouse_button,
                                    tag_notify_also, ui_event_mouse_move, tag_notify_also, 4, tag_foreground, 1, 0});
    create_scroll_arrow(screen, 592, 137, true, notify_mission_list_scroll_up_button);
    create_scroll_arrow(screen, 592, 158, false, notify_mission_list_scroll_down_button);
    // Starts at 577, where the list has to end: 329 + 248 and 349 + 228 both give 577. A change to
    // list_x therefore needs the opposite change to list_width.
    t.mission_ticks = create_object(ui_type_text, screen, "Mission Ticks",
                                    {tag_move, 577, 66, tag_size, 13, 112, tag_text_colour, white, tag_shadowed, 1,
                                     tag_interaction, 0, 0});
    // Its right edge, 329 + 261 = 590, matches that of the tick column, 577 + 13, which leaves the
    // arrows at 592 clear of both.
    t.missions_info_text = create_object(ui_type_text, screen, "Missions Info Text",
                                         {tag_move, 329, 222, tag_size, 261, 160, tag_text_colour, white, tag_justify,
                                          1, tag_shadowed, 1, 0});
    create_scroll_arrow(screen, 592, 349, true, notify_mission_text_scroll_up_button);
    create_scroll_arrow(screen, 592, 370, false, notify_mission_text_scroll_down_button);
}

// Builds one type's screen straight into its training_screens entry. The screen comes first,
// because every other object is created as its child.
static void create_training_screen(int32_t type, const char* name, const char* picture, const char* invincible_word,
                                   const char* infinite_word, int32_t list_x, int32_t list_width)
{
    training_screen_objects& t = training_screens[type - 1];
    t.screen = create_menu_screen(name, picture, notify_mission_select_screen);
    // Hands back both objects of the pair through the last two arguments, so the entry knows the
    // button and the word separately.
    create_toggle_pair(t.screen, "Invincible button on", "Invincible word", 100, invincible_word,
                       notify_training_invincible_button, notify_training_invincible_word, &t.invincible_button,
                       &t.invincible_word);
    create_toggle_pair(t.screen, "Inf weapons button on", "Inf weapons word", 150, infinite_word,
                       notify_training_infinite_weapons_button, notify_training_infinite_weapons_word,
                       &t.infinite_weapons_button, &t.infinite_weapons_word);
    create_mission_selection_block(t.screen, list_x, list_width, &t);
    t.load_mission = create_menu_button(t.screen, "Load Mission", 350, notify_mission_selection_load);
    // The hotspot is given the load button, so the button has to exist before it.
    create_hotspot(t.screen, "Hotspot", 50, 350, 259, t.load_mission);
    create_back_button(t.screen);
    create_main_button(t.screen);
}

void initialise_training_air_to_air_screen()
{
    create_training_screen(training_air_to_air, "Training air to air screen", "menuscrn\\TRatoa.bmp",
                           "menuscrn\\TRataInv.bmp", "menuscrn\\TRataInf.bmp", 329, 248);
}

void initialise_training_air_to_ground_screen()
{
    create_training_screen(training_air_to_ground, "Training air to ground screen", "menuscrn\\TRatog.bmp",
                           "menuscrn\\TRatgInv.bmp", "menuscrn\\TRatgInf.bmp", 329, 248);
}

void initialise_training_handling_screen()
{
    create_training_screen(training_handling, "Training handling screen", "menuscrn\\TRhand.bmp",
                           "menuscrn\\TRhanInv.bmp", "menuscrn\\TRhanInf.bmp", 329, 248);
}

void initialise_training_special_screen()
{
    // The list starts 20 further right than on the other screens, at 329 + 20 = 349, just past the
    // number column; the other three lists begin on top of that column.
    create_training_screen(training_special, "Training special screen", "menuscrn\\TRspec.bmp",
                           "menuscrn\\TRspeInv.bmp", "menuscrn\\TRspeInf.bmp", 349, 228);
}

// Two invisible buttons over the mission selection screen's toggles.
void initialise_training_screen()
{
    // mission_select_screen has to be created before this runs, as both buttons become its
    // children. The position gives two corners, so this one is 94 wide and 52 high. Only
    // activation reaches the handler.
    training_no_crashes_button = create_object(ui_type_button, mission_select_screen, "training crashes button on",
                                               {tag_position, 506, 299, 600, 351, tag_clear, 1, tag_notify,
                                                notify_training_no_crashes, tag_notify_only, ui_event_activated,
                                                tag_displayable, 1, 0});
    training_infinite_weapons_button = create_object(ui_type_button, mission_select_screen,
                                                     "Training weapons button on",
                                                     {tag_position, 373, 300, 468, 352, tag_clear, 1, tag_notify,
                                                      notify_training_infinite_weapons, tag_notify_only,
                                                      ui_event_activated, tag_displayable, 1, 0});
}

} // namespace skarn
