// source/menus/screens.cpp
#include "source/menus/screens.h"

#include <cstdio>

#include "library/ui/object.h"
#include "library/ui/screen_stack.h"
#include "library/ui/uoaccess.h"
#include "library/ui/utext.h"
#include "source/menus/combat.h"
#include "source/menus/frontend.h"
#include "source/menus/help/tutorial.h"
#include "source/menus/menufont.h"
#include "source/menus/missions/misssel.h"
#include "source/menus/speech.h"
#include "source/menus/training.h"

namespace skarn {

// Builds the campaign and command situation screens and the development, tutorial, promotion and
// medal screens, and handles most of their buttons. Each initialiser stores its screen in a global
// and adds buttons whose handlers are bound at creation. The two situation screens also record
// their objects in campaign_situation and command_situation, so that these can be reached later.
// Command and award buttons go to not_built_yet, while the tutorial's buttons open menus by the
// number stored in each. Until its initialiser has run, a screen's pointer is null.
ui_object* situation_screen;
ui_object* situation_goto_prev_button;
ui_object* command_situation_screen;
situation_screen_objects campaign_situation, command_situation;
ui_object* development_screen;
ui_object* tutorial_screen;
ui_object* promo_screen;
ui_object* medal_screens[6];

static constexpr const char* command_game = "the command game";

// The command game's handlers differ only in the pictures they pass and in whether they pass
// activation_lit, as the difficulty button and the two scroll arrows do.
void notify_new_command_button(ui_object* o, event_record* e) { not_built_yet(o, e, menu_button_pictures, command_game); }
void notify_continue_command_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, command_game);
}
void notify_command_difficulty_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, command_game, activation_lit);
}
void notify_command_situation_ok_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, menu_button_pictures, command_game);
}
void notify_command_situation_scroll_up_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, arrow_up_pictures, command_game, activation_lit);
}
void notify_command_situation_scroll_down_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, arrow_down_pictures, command_game, activation_lit);
}

// One handler serves the back buttons of the promotion screen and all six medal screens.
void notify_promotion_exit_button(ui_object* o, event_record* e)
{
    not_built_yet(o, e, back_button_pictures, "the award screens", activation_lit);
}

void notify_tutorial_menu_button(ui_object* object, event_record* event)
{
    // The menu to open is the item that initialise_tutorial_screen stored in the button, so one
    // handler serves every menu button. A button given this handler must have its item set.
    if (event->type == ui_event_activated)
        open_tutorial_menu(static_cast<int32_t>(get_object_item(object)));
}

// Leaves in three steps: the speech is stopped, the menu call is made with -1, and the screen is
// popped last, while the first two still run with the tutorial screen on the stack.
void notify_tutorial_exit_button(ui_object*, event_record* event)
{
    if (event->type != ui_event_activated)
        return;
    stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing();
    // No button carries -1 as a menu number; the buttons use 0 to 9.
    open_tutorial_menu(-1);
    pop_screen();
}

// A menu button at y and the clear area over its caption.
static ui_object* create_button_with_area(ui_object* screen, const char* name, int32_t y, notify_function handler,
                                          ui_object** hotspot = nullptr)
{
    // The button is made first because the hotspot takes it as an argument. Both get the same y,
    // so they stay level.
    ui_object* button = create_menu_button(screen, name, y, handler);
    ui_object* area = create_hotspot(screen, "Hotspot", 50, y, 259, button);
    // The area is handed back only to callers that ask for it; the button is the return value.
    if (hotspot)
        *hotspot = area;
    return button;
}

static ui_object* create_level_text(ui_object* screen, const char* text)
{
    ui_object* level = create_object(ui_type_text, screen, "Mission Level text",
                                     {tag_move, 95, 267, tag_size, 185, 16, tag_justify, 1, tag_shadowed, 1,
                                      tag_interaction, 0, 0});
    // With null the object is left without a set text, as on the campaign screen; the command
    // screen passes its first caption.
    if (text)
        set_object_text(level, text);
    return level;
}

void initialise_situation_screen()
{
    situation_screen = create_menu_screen("Situation Screen", "menuscrn\\CAMPbar.bmp", notify_campaign_situation_screen);
    // A reference, not a copy: the assignments below fill the global campaign_situation.
    situation_screen_objects& s = campaign_situation;
    s.text = create_object(ui_type_text, situation_screen, "Situation Text",
                           {tag_position, 334, 68, 624, 370, tag_font, &menu_11x15, tag_justify, 1,
                            tag_selected_line, 0, tag_shadowed, 1, 0});
    s.new_button = create_button_with_area(situation_screen, "New Mission", 50, notify_campaign_new_button, &s.new_hotspot);
    s.resume_button = create_button_with_area(situation_screen, "Resume Mission", 100, notify_campaign_resume_button,
                                              &s.resume_hotspot);
    // The level button gets no clear area, so create_menu_button is called directly and there is
    // no hotspot to record; its caption is the separate text object made next.
    s.difficulty_button = create_menu_button(situation_screen, "Mission Level", 250, notify_campaign_difficulty_button);
    s.difficulty_text = create_level_text(situation_screen, nullptr);
    s.commit_button = create_button_with_area(situation_screen, "Commit", 350, notify_mission_selection_load,
                                              &s.commit_hotspot);
    // The zeroed block lives only until this function returns, so unlike campaign_situation it
    // gives later code no way to reach the selection objects.
    training_screen_objects block{};
    create_mission_selection_block(situation_screen, 329, 248, &block);
    create_back_button(situation_screen);
    create_main_button(situation_screen);
    // Kept in a global so that it can be found again after creation. It is made with
    // tag_interaction 0, which the other back buttons created here do not have, and asks to be
    // told of activation only.
    situation_goto_prev_button = create_object(ui_type_push_button, situation_screen, "Small Back Button",
                                               {tag_position, 438, 441, 492, 474, tag_picture_file,
                                                "menuscrn\\backbaca.bmp", tag_clear, 1, tag_interaction, 0,
                                                tag_notify, notify_exit_button, tag_notify_only, ui_event_activated,
                                                0});
}

// Follows the campaign screen's layout, with the same rows at 50, 100, 250 and 350, but binds the
// command handlers, fills command_situation and has scroll arrows in place of the mission
// selection block.
void initialise_command_situation_screen()
{
    command_situation_screen = create_menu_screen("Command Situation Screen", "menuscrn\\command.bmp",
                                                  notify_command_situation_screen);
    situation_screen_objects& s = command_situation;
    s.text = create_object(ui_type_text, command_situation_screen, "Command Situation Text",
                           {tag_move, 330, 67, tag_size, 260, 320, tag_font, &menu_11x15, tag_justify, 1,
                            tag_selected_line, 0, tag_shadowed, 1, 0});
    s.commit_button = create_button_with_area(command_situation_screen, "Commit", 350, notify_command_situation_ok_button,
                                              &s.commit_hotspot);
    s.new_button = create_button_with_area(command_situation_screen, "New Mission", 50, notify_new_command_button,
                                           &s.new_hotspot);
    s.resume_button = create_button_with_area(command_situation_screen, "Resume Mission", 100,
                                              notify_continue_command_button, &s.resume_hotspot);
    s.difficulty_button = create_menu_button(command_situation_screen, "Mission Level", 250,
                                             notify_command_difficulty_button);
    // The leading spaces are part of the caption and shift the word within the text object.
    s.difficulty_text = create_level_text(command_situation_screen, "               Low");
    // The text runs from 330 to 590 across (330 + 260), so arrows at 592 stand just right of it.
    // The bool picks the direction, true for up, and must agree with the handler.
    create_scroll_arrow(command_situation_screen, 592, 349, true, notify_command_situation_scroll_up_button);
    create_scroll_arrow(command_situation_screen, 592, 370, false, notify_command_situation_scroll_down_button);
    create_back_button(command_situation_screen);
    create_main_button(command_situation_screen);
}

// The screen has no handler of its own; its only button leaves through notify_exit_button.
void initialise_development_screen()
{
    development_screen = create_menu_screen("Development Screen", "menuscrn\\dev.lbm", nullptr);
    create_object(ui_type_push_button, development_screen, "Development Screen Back Button",
                  {tag_position, 471, 445, 517, 470, tag_picture_file, "menuscrn\\devback.bbm", tag_clear, 1,
                   tag_notify, notify_exit_button, tag_notify_only, ui_event_activated, 0});
}

void initialise_tutorial_screen()
{
    tutorial_screen = create_menu_screen("Tutorial Screen", "menuscrn\\tutorial.bmp", nullptr);
    // One row for each button: name, left, top, right and bottom edges, handler, and the menu
    // number it opens. Adding a button takes only a new row.
    struct {
        const char* name;
        int32_t x1, y1, x2, y2;
        notify_function handler;
        // Below zero means no menu number; 0 cannot serve for that, as it is the Intro button's.
        // Both DDI buttons carry 5 and so open the same menu.
        int32_t item;
    } buttons[] = {
        {"Small Recog Button", 17, 14, 149, 87, notify_recognition_button, -1},
        {"Intro Button", 255, 15, 383, 86, notify_tutorial_menu_button, 0},
        {"Weapons Button", 15, 102, 147, 175, notify_tutorial_menu_button, 1},
        {"HUD Button", 272, 101, 362, 145, notify_tutorial_menu_button, 2},
        {"Take-off Button", 485, 14, 617, 87, notify_tutorial_menu_button, 3},
        {"Landing Button", 488, 101, 620, 175, notify_tutorial_menu_button, 4},
        {"DDI (lh) Button", 135, 234, 227, 287, notify_tutorial_menu_button, 5},
        {"UFCD Button", 271, 207, 364, 260, notify_tutorial_menu_button, 6},
        {"DDI (rh) Button", 412, 235, 504, 287, notify_tutorial_menu_button, 5},
        {"IFEI Button", 156, 350, 233, 394, notify_tutorial_menu_button, 7},
        {"MPCD Button", 271, 377, 364, 429, notify_tutorial_menu_button, 8},
        {"AUX Button", 413, 350, 490, 394, notify_tutorial_menu_button, 9},
        {"Exit Button", 420, 443, 473, 474, notify_tutorial_exit_button, -1},
    };
    for (const auto& b : buttons) {
        // The buttons share one picture file and differ in place and handler. Since
        // tag_notify_only names ui_event_activated, that is the event the handlers are written
        // for.
        ui_object* button = create_object(ui_type_push_button, tutorial_screen, b.name,
                                          {tag_position, b.x1, b.y1, b.x2, b.y2, tag_picture_file,
                                           "menuscrn\\retemp.bmp", tag_clear, 1, tag_notify, b.handler,
                                           tag_notify_only, ui_event_activated, 0});
        // The recognition and exit buttons are skipped and keep the item they were created with;
        // the exit handler never reads it.
        if (b.item >= 0)
            set_object_item(button, b.item);
    }
    // Comes last, when tutorial_screen and its buttons exist.
    initialise_tutorial_main_menus();
}

void initialise_promo_screens()
{
    // Gives the promotion screen and the medal screens the same back button in the same place;
    // only name and picture differ.
    auto award_screen = [](const char* name, const char* picture) {
        ui_object* screen = create_menu_screen(name, picture, nullptr);
        create_picture_button(screen, "Back Button", 535, 436, 49, 43, back_button_pictures.normal,
                              notify_promotion_exit_button);
        return screen;
    };
    promo_screen = award_screen("Promo Screen", "menuscrn\\promo001.bmp");
    for (int32_t i = 0; i < 6; i++) {
        char name[32], picture[32];
        // Names and files count from 1 while the array counts from 0: medal_screens[0] is "Medal 1
        // Screen" with medal_1.bmp, and medal_screens[5] uses medal_6.bmp. The longer string, the
        // picture path, takes 20 characters and its end mark, well within 32.
        std::snprintf(name, sizeof name, "Medal %d Screen", i + 1);
        std::snprintf(picture, sizeof picture, "menuscrn\\medal_%d.bmp", i + 1);
        medal_screens[i] = award_screen(name, picture);
    }
}

} // namespace skarn
