// source/menus/frontend.cpp
#include "source/menus/frontend.h"

#include "library/debug/debug.h"
#include "library/system/start2.h"
#include "library/ui/object.h"
#include "library/ui/picture.h"
#include "library/ui/screen_stack.h"
#include "library/ui/uoaccess.h"
#include "platform/process.h"
#include "source/menus/combat.h"
#include "source/menus/debugkeys.h"
#include "source/menus/gameflow.h"
#include "source/menus/help/tutorial.h"
#include "source/menus/logs/pilotlog.h"
#include "source/menus/maps/map.h"
#include "source/menus/menufont.h"
#include "source/menus/missions/misssel.h"
#include "source/menus/multi.h"
#include "source/menus/prefscrn.h"
#include "source/menus/qstart.h"
#include "source/menus/screens.h"
#include "source/menus/speech.h"
#include "source/menus/topten.h"
#include "source/menus/training.h"
#include "library/3dvisual/map2d.h"
#include "source/startup.h"
#include "source/intro.h"

namespace skarn {

// Builds the menu screens once under a single root and supplies the button pieces and event
// handlers they share. create_picture_button gives a button its picture, its handler and the four
// protocol events. At run time a handler typically passes its event to button_protocol for the
// pictures and acts only when that answers true. A hotspot has no look of its own: it redraws the
// button stored as its item and hands activation on to that button's handler. Leaving a screen
// goes through special_exit_button, one slot shared by the Back buttons.
static const char frontend_source[] = "\\source\\menus\\frontend";

const picture_pair menu_button_pictures = {"menuscrn\\Butt_IN.bmp", "menuscrn\\Butt_OVR.bmp"};
const picture_pair back_button_pictures = {"menuscrn\\ButL_IN.bmp", "menuscrn\\ButL_OVR.bmp"};
const picture_pair main_button_pictures = {"menuscrn\\ButH_IN.bmp", "menuscrn\\ButH_OVR.bmp"};
const picture_pair cross_button_pictures = {"menuscrn\\Cross_IN.bmp", "menuscrn\\Cross_OV.bmp"};
const picture_pair tick_button_pictures = {"menuscrn\\Tick_IN.bmp", "menuscrn\\Tick_OVR.bmp"};
const picture_pair quit_button_pictures = {"menuscrn\\Exit_IN.bmp", "menuscrn\\Exit_OVR.bmp"};
const picture_pair arrow_up_pictures = {"menuscrn\\SbutU.bmp", "menuscrn\\SbutUlit.bmp"};
const picture_pair arrow_down_pictures = {"menuscrn\\SbutD.bmp", "menuscrn\\SbutDlit.bmp"};

ui_object* main_screen;
ui_object* exit_screen;
ui_object* exit_back_button;
ui_object* blank_screen;
// Null lets a Back button leave at once. There is a single slot, so a screen that installs a
// function has to clear it when it goes, as notify_main_screen does.
special_exit_function special_exit_button;

// ---- The button protocol -----------------------------------------------------------------------

void show_picture(ui_object* object, const char* picture)
{
    set_object_picture_file(object, picture);
}

// Reports activation alone as true, so callers can return at once on false and put their action
// after the call. Event types outside the four cases change nothing.
bool button_protocol(ui_object* button, const event_record* event, const picture_pair& pictures, activation_look look)
{
    switch (event->type) {
    case ui_event_mouse_button:
        // A non-zero z is the press and zero the release, so the highlight drops while the button
        // is held and comes back when it is let go.
        show_picture(button, event->z ? pictures.normal : pictures.lit);
        return false;
    case ui_event_pointer_left:
        set_object_on(button, 0);
        show_picture(button, pictures.normal);
        return false;
    case ui_event_pointer_entered:
        show_picture(button, pictures.lit);
        set_object_on(button, 1);
        return false;
    case ui_event_activated:
        if (look == activation_lit) {
            show_picture(button, pictures.lit);
            set_object_on(button, 1);
        } else {
            show_picture(button, pictures.normal);
        }
        return true;
    default:
        return false;
    }
}

void not_built_yet(ui_object* button, const event_record* event, const picture_pair& pictures, const char* what,
                   activation_look look)
{
    // Events other than activation end here with their picture change, so moving the pointer over
    // the button writes nothing to the log.
    if (!button_protocol(button, event, pictures, look))
        return;
    debug_log_message_short("%s: %s is not built yet", button->name, what);
    platform::trace("%s: %s is not built yet", button->name, what);
}

// ---- Building blocks -----------------------------------------------------------------------------

ui_object* create_menu_screen(const char* name, const char* picture, notify_function notify)
{
    ui_object* screen = create_object(ui_type_picture, root_object, name,
                                      {tag_displayable, 0, tag_parent_area, tag_picture_file, picture, 0});
    if (notify)
        set_attr(screen, {tag_notify, notify, tag_notify_only, ui_event_displayable_changed, 0});
    return screen;
}

// The four events of the button protocol.
static void protocol_events(ui_object* object)
{
    // The first tag narrows the mask to activation and the other three add to it, so
    // tag_notify_only has to come first.
    set_attr(object, {tag_notify_only, ui_event_activated, tag_notify_also, ui_event_pointer_entered,
                      tag_notify_also, ui_event_pointer_left, tag_notify_also, ui_event_mouse_button, 0});
}

ui_object* create_picture_button(ui_object* screen, const char* name, int32_t x, int32_t y, int32_t width,
                                 int32_t height, const char* picture, notify_function handler)
{
    ui_object* button = create_object(ui_type_push_button, screen, name,
                                      {tag_move, x, y, tag_size, width, height, tag_clear, 1, tag_picture_file,
                                       picture, tag_notify, handler, 0});
    protocol_events(button);
    // The button is its own item because notify_exit_button and notify_main_button look up the
    // item rather than use the object they are given. Without this they would take their no-button
    // path and act on a mere pointer movement.
    set_object_item(button, button);
    return button;
}

ui_object* create_menu_button(ui_object* screen, const char* name, int32_t y, notify_function handler)
{
    return create_picture_button(screen, name, 0, y, 49, 49, menu_button_pictures.normal, handler);
}

ui_object* create_hotspot(ui_object* screen, const char* name, int32_t x, int32_t y, int32_t width, ui_object* button)
{
    ui_object* hotspot = create_object(ui_type_area, screen, name,
                                       {tag_move, x, y, tag_size, width, 49, tag_clear, 1, tag_notify, notify_hotspot,
                                        tag_item, button, 0});
    protocol_events(hotspot);
    return hotspot;
}

// The hotspot starts one pixel past the 49-wide button. With the main screen's width of 589 it
// covers x 50 to 638, which stays inside the 640-pixel display.
ui_object* create_menu_button_with_hotspot(ui_object* screen, const char* name, int32_t y, notify_function handler,
                                           const char* hotspot_name, int32_t hotspot_width)
{
    ui_object* button = create_menu_button(screen, name, y, handler);
    create_hotspot(screen, hotspot_name, 50, y, hotspot_width, button);
    return button;
}

ui_object* create_back_button(ui_object* screen)
{
    return create_picture_button(screen, "Back Button", 535, 436, 49, 43, back_button_pictures.normal,
                                 notify_exit_button);
}

ui_object* create_main_button(ui_object* screen)
{
    return create_picture_button(screen, "Main Button", 585, 436, 49, 43, main_button_pictures.normal,
                                 notify_main_button);
}

ui_object* create_scroll_arrow(ui_object* screen, int32_t x, int32_t y, bool up, notify_function handler)
{
    // Only the starting picture is chosen here. A handler that uses button_protocol must pass the
    // matching pair itself, or a down arrow would turn into an up arrow at the first pointer
    // event.
    const picture_pair& pictures = up ? arrow_up_pictures : arrow_down_pictures;
    return create_picture_button(screen, "Scroll arrow", x, y, 19, 20, pictures.normal, handler);
}

// Both objects are handed back through the out parameters, which must not be null. In the button's
// tag list the last two zeros are the value of tag_on and the end of the list.
void create_toggle_pair(ui_object* screen, const char* button_name, const char* word_name, int32_t y,
                        const char* word_picture, notify_function button_handler, notify_function word_handler,
                        ui_object** button, ui_object** word)
{
    *button = create_object(ui_type_button, screen, button_name,
                            {tag_move, 0, y, tag_size, 49, 49, tag_picture_file, "menuscrn\\Butt_OVR.bmp", tag_notify,
                             button_handler, tag_displayable, 1, tag_on, 0, 0});
    *word = create_object(ui_type_button, screen, word_name,
                          {tag_move, 66, y + 4, tag_size, 249, 37, tag_picture_file, word_picture, tag_notify,
                           word_handler, 0});
    // Each object is the other's item, so either handler can reach both halves from the one object
    // it receives.
    set_object_item(*button, *word);
    set_object_item(*word, *button);
}

// ---- Shared handlers -----------------------------------------------------------------------------

special_exit_function set_special_exit_button(special_exit_function function)
{
    special_exit_button = function;
    return function;
}

// Lets the wide area beside a menu button act for it. The pictures are fixed to
// menu_button_pictures, so a button served by a hotspot must use that pair.
void notify_hotspot(ui_object* object, event_record* event)
{
    ui_object* button = get_object_item_object(object);
    if (!button) {
        debug_log_fatal_long("UI hotspot not assigned to an object", frontend_source, __LINE__);
        return;
    }
    switch (event->type) {
    case ui_event_mouse_button:
        show_picture(button, event->z ? menu_button_pictures.normal : menu_button_pictures.lit);
        break;
    case ui_event_pointer_left:
        set_object_on(button, 0);
        show_picture(button, menu_button_pictures.normal);
        break;
    case ui_event_pointer_entered:
        show_picture(button, menu_button_pictures.lit);
        set_object_on(button, 1);
        break;
    case ui_event_activated:
        // The handler is called directly, so the button's own state is checked here: it needs a
        // notify, must not be awaiting destruction and must accept activation in its mask. It
        // receives the button, not the hotspot, and so reacts as if it had been clicked itself.
        if (button->notify && !(button->flags & ui_destroy_soon) && (button->event_mask & (1u << ui_event_activated)))
            button->notify(button, event);
        break;
    default:
        break;
    }
}

// Serves the Back buttons, the exit screen's cross and the text button of create_exit_button. That
// last one gets no item from its builder and is notified of activation only, so it goes straight
// to leaving the screen.
void notify_exit_button(ui_object* object, event_record* event)
{
    ui_object* button = get_object_item_object(object);
    if (button) {
        const picture_pair& pictures = button == exit_back_button ? cross_button_pictures : back_button_pictures;
        // Pointer and press events only change the picture; without this return they would fall
        // through and pop the screen.
        if (event->type != ui_event_activated) {
            button_protocol(button, event, pictures);
            return;
        }
        show_picture(button, pictures.normal);
    }
    // The null test comes first, so an empty slot pops without a call. A function that answers 0
    // keeps the screen up, yet the speech is still stopped below.
    if (!special_exit_button || special_exit_button())
        pop_screen();
    stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing();
}

void notify_main_button(ui_object* object, event_record* event)
{
    ui_object* button = get_object_item_object(object);
    // An object without an item pushes the main screen on whatever event arrives; testing for null
    // first also keeps a null button out of button_protocol.
    if (!button || button_protocol(button, event, main_button_pictures))
        push_screen(main_screen);
}

void notify_quit_game_button(ui_object* object, event_record* event)
{
    if (!button_protocol(object, event, tick_button_pictures))
        return;
    goodbye_sequence();
    morv_exit();
}

// ---- Screen notifies -----------------------------------------------------------------------------

int32_t check_main_exit() { return 1; }

void notify_main_screen(ui_object*, event_record* event)
{
    if (event->type != ui_event_displayable_changed)
        return;
    // Showing the screen installs the check and hiding it empties the slot again, so the function
    // does not carry over to the next screen's Back button.
    set_special_exit_button(event->z ? check_main_exit : nullptr);
}

void notify_combat_screen(ui_object*, event_record* event)
{
    // Showing the screen resets the flow and hiding it leaves the flow alone. The change goes
    // through set_game_flow so that the drone headers follow the flow.
    if (event->type == ui_event_displayable_changed && event->z)
        set_game_flow(game_flow_none);
}

void notify_exit_screen(ui_object*, event_record*) {}
void notify_command_situation_screen(ui_object*, event_record*) {}

// ---- Construction ----------------------------------------------------------------------------------

ui_object* create_exit_button(ui_object* parent, const char* name)
{
    ui_object* button = create_object(ui_type_push_button, parent, name,
                                      {tag_move, video_screen_x_max, video_screen_y_max, tag_size, 41, 15, tag_font,
                                       &menu_11x15, tag_text, "Exit", tag_fit_to_parent, tag_background, 1,
                                       tag_default_menu, 0, tag_notify, notify_exit_button, tag_notify_only,
                                       ui_event_activated, 0});
    return button;
}

void initialise_exit_screen()
{
    exit_screen = create_menu_screen("Exit Screen", "menuscrn\\exit.bmp", nullptr);
    // Kept in a global because notify_exit_button compares against it to choose the cross instead
    // of the ordinary Back pictures.
    exit_back_button = create_picture_button(exit_screen, "Back Button", 585, 436, 49, 43,
                                             cross_button_pictures.normal, notify_exit_button);
    create_picture_button(exit_screen, "Quit Button", 535, 436, 49, 43, tick_button_pictures.normal,
                          notify_quit_game_button);
}

void initialise_main_screen()
{
    register_debug_keys();
    main_screen = create_menu_screen("Main Screen", "menuscrn\\main.bmp", notify_main_screen);
    quick_start_button = create_menu_button_with_hotspot(main_screen, "Quickstart Button", 100,
                                                         notify_quick_start_button, "Quickstart hotspot", 589);
    create_menu_button_with_hotspot(main_screen, "Training Button", 150, notify_training_button, "Training hotspot", 589);
    create_menu_button_with_hotspot(main_screen, "Combat Button", 200, notify_combat_button, "Combat hotspot", 589);
    create_menu_button_with_hotspot(main_screen, "Log Button", 250, notify_log_button, "Log hotspot", 589);
    create_menu_button_with_hotspot(main_screen, "Prefs Button", 300, notify_preferences_button, "Prefs hotspot", 589);
    create_picture_button(main_screen, "Quit Button", 585, 436, 49, 43, quit_button_pictures.normal,
                          notify_small_quit_button);
    initialise_quick_start_screens();
}

void create_menu_objects()
{
    use_new_2d_map = 1;
    create_menu_fonts();
    // The root has to exist before the screens, since create_menu_screen passes root_object as
    // their parent.
    create_object(ui_type_area, nullptr, "Root Object",
                  {tag_position, video_screen_x_min, video_screen_y_min, video_screen_x_max, video_screen_y_max, 0});
    initialise_exit_screen();
    initialise_main_screen();
    initialise_top_ten_screen();
    initialise_world_screen();
    initialise_combat_screen();
    initialise_single_mission_select_screen();
    initialise_mission_select_screen();
    initialise_single_mission_type_selection_screen();
    initialise_training_type_selection_screen();
    initialise_training_air_to_air_screen();
    initialise_training_air_to_ground_screen();
    initialise_training_handling_screen();
    initialise_training_special_screen();
    initialise_development_screen();
    initialise_tutorial_screen();
    initialise_map_screen();
    initialise_situation_screen();
    initialise_command_situation_screen();
    initialise_training_screen();
    initialise_preferences_screen();
    initialise_pilot_log_screen();
    initialise_promo_screens();
    initialise_multiplayer_screens();
    // A screen of no picture that nothing pushes: it only waits for event 19.
    blank_screen = create_object(ui_type_picture, root_object, "",
                                 {tag_displayable, 0, tag_parent_area, tag_picture_file, "", tag_notify_only,
                                  ui_event_displayable_changed, 0});
}

} // namespace skarn
