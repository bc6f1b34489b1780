// tests/source/menus/qstart_test.cpp
// The quick-start set-up screen's weather and time of day, and the invincible toggle.
#include <gtest/gtest.h>

#include <string>

#include "library/ui/uoaccess.h"
#include "source/menus/gameflow.h"
#include "source/menus/qstart.h"
#include "source/weapons/weapons.h"
#include "tests/source/menus/frontend_fixture.h"

using namespace skarn;
using namespace menus_test;

using quick_start_menus = front_end;

// The two values are checked before any event, so they are the defaults: 0 shows as Clear and 1 as
// Day.
TEST_F(quick_start_menus, the_first_show_of_the_set_up_screen_shows_clear_and_day)
{
    EXPECT_EQ(quickstart_weather, 0);
    EXPECT_EQ(quickstart_time_of_day, 1);
    // Wrong pictures are put up first, so that Clear and Day below can come only from the screen
    // being shown, not from what the displays held before.
    show_picture(quickstart_weather_display, "menuscrn\\Storm.bmp");
    show_picture(quickstart_time_display, "menuscrn\\Night.bmp");
    push_screen(quick_start_screen);
    send(child(quick_start_screen, "Quick Start Setup Button"), ui_event_activated);
    EXPECT_EQ(stack_names(), (std::vector<std::string>{"Quick Start Screen", "quickstart setup Screen"}));
    EXPECT_EQ(picture_of(quickstart_weather_display), "menuscrn\\Clear.bmp");
    EXPECT_EQ(picture_of(quickstart_time_display), "menuscrn\\Day.bmp");
}

// Ten clicks take the weather from 0 through 1 (Light) to 8 (Storm), round to 0 (Clear) and on to
// 1. Five clicks take the time from 1 through 2 (Dusk) and 3 (Night) to 0 (Dawn), 1 (Day) and 2
// again. Both lists run one click past the full circle, to show that stepping goes on after the
// wrap.
TEST_F(quick_start_menus, weather_and_time_step_through_their_pictures_and_wrap)
{
    struct {
        const char* button;
        int32_t* value;
        ui_object* display;
        std::vector<std::string> pictures;  // from the value after the first click on
    } cases[] = {
        {"Type of weather", &quickstart_weather, quickstart_weather_display,
         {"Light", "Patchy", "Broken", "Rain", "Snow", "Heavy", "Blizrd", "Storm", "Clear", "Light"}},
        {"Time of day", &quickstart_time_of_day, quickstart_time_display, {"Dusk", "Night", "Dawn", "Day", "Dusk"}},
    };
    for (const auto& c : cases) {
        ui_object* button = child(quickstart_setup_screen, c.button);
        ASSERT_NE(button, nullptr) << c.button;
        for (const std::string& p : c.pictures) {
            send(button, ui_event_activated);
            EXPECT_EQ(picture_of(c.display), "menuscrn\\" + p + ".bmp") << c.button << " at " << *c.value;
            // Checked after every click: the button stays on and lit, and does not alternate as a
            // toggle would.
            EXPECT_EQ(get_object_on(button), 1) << c.button;
            EXPECT_STREQ(button->picture_file_name, menu_button_pictures.lit) << c.button;
        }
    }
    // The end values follow from the clicks: ten steps round nine weathers from 0 leave 1, and
    // five steps round four times from 1 leave 2.
    EXPECT_EQ(quickstart_weather, 1);
    EXPECT_EQ(quickstart_time_of_day, 2);
}

TEST_F(quick_start_menus, a_value_outside_the_table_leaves_the_display_as_it_is)
{
    // The weather table runs from 0 to 8 and the time table from 0 to 3, so 9 is one past the end
    // of the first and -1 one before the start of the second.
    quickstart_weather = 9;
    quickstart_time_of_day = -1;
    show_picture(quickstart_weather_display, "menuscrn\\Rain.bmp");
    show_picture(quickstart_time_display, "menuscrn\\Dusk.bmp");
    // The last argument is 1 when the screen comes into view and 0 when it goes.
    send(quickstart_setup_screen, ui_event_displayable_changed, 1);
    EXPECT_EQ(picture_of(quickstart_weather_display), "menuscrn\\Rain.bmp");
    EXPECT_EQ(picture_of(quickstart_time_display), "menuscrn\\Dusk.bmp");
    // Hiding the screen does nothing.
    quickstart_weather = 8;
    // Weather 8 is in the table and would show Storm, so the Rain that remains proves that the
    // hide event did not refresh the display.
    send(quickstart_setup_screen, ui_event_displayable_changed, 0);
    EXPECT_EQ(picture_of(quickstart_weather_display), "menuscrn\\Rain.bmp");
    // A step from outside the table starts again at the first value.
    send(child(quickstart_setup_screen, "Time of day"), ui_event_activated);
    EXPECT_EQ(quickstart_time_of_day, 0);
}

TEST_F(quick_start_menus, the_invincible_pair_lies_on_the_quick_start_screen_each_the_other_s_item)
{
    // Both pointers are checked first, as the position and picture calls below work on these
    // objects.
    ASSERT_NE(invincible_button, nullptr);
    ASSERT_NE(invincible_word_button, nullptr);
    EXPECT_EQ(child(quick_start_screen, "Invincible button on"), invincible_button);
    EXPECT_EQ(child(quick_start_screen, "Invincible word"), invincible_word_button);
    EXPECT_EQ(get_object_x_min(invincible_button), 0);
    EXPECT_EQ(get_object_y_min(invincible_button), 200);
    EXPECT_EQ(get_object_x_min(invincible_word_button), 66);
    EXPECT_EQ(get_object_y_min(invincible_word_button), 204);
    // Maximum less minimum: the word reaches from x 66 to 315 and from y 204 to 241.
    EXPECT_EQ(get_object_x_max(invincible_word_button) - get_object_x_min(invincible_word_button), 249);
    EXPECT_EQ(get_object_y_max(invincible_word_button) - get_object_y_min(invincible_word_button), 37);
    EXPECT_EQ(picture_of(invincible_word_button), "menuscrn\\QSinv.bmp");
    // The link runs both ways, so from either object the other one of the pair can be found.
    EXPECT_EQ(get_object_item_object(invincible_button), invincible_word_button);
    EXPECT_EQ(get_object_item_object(invincible_word_button), invincible_button);
}

// Events 3, 11 and 12 on either object light the small button; the word keeps its own picture.
TEST_F(quick_start_menus, the_toggle_s_pointer_events_light_the_small_button_from_either_object)
{
    // Each event goes to the small button and then to the word, while the checks look at the small
    // button both times: the two must act as one control.
    for (ui_object* o : {invincible_button, invincible_word_button}) {
        // Kept to compare at the end of the pass, as none of these events may change the word's
        // picture.
        std::string word_picture = picture_of(invincible_word_button);
        send(o, ui_event_pointer_entered);
        EXPECT_STREQ(invincible_button->picture_file_name, menu_button_pictures.lit) << o->name;
        EXPECT_EQ(get_object_on(invincible_button), 1) << o->name;
        // With 1 the mouse button is down and the picture goes back to normal; with 0 it is up
        // again and the picture is lit.
        send(o, ui_event_mouse_button, 1);
        EXPECT_STREQ(invincible_button->picture_file_name, menu_button_pictures.normal) << o->name;
        send(o, ui_event_mouse_button, 0);
        EXPECT_STREQ(invincible_button->picture_file_name, menu_button_pictures.lit) << o->name;
        // Left with the toggle off: the button goes dark and off; on, it stays lit and on.
        for (int32_t word_on : {0, 1}) {
            // The word's on state is the toggle's state. The pass with 0 leaves the small button
            // dark and off, so in the pass with 1 the leave event itself has to light it and set
            // it on.
            set_object_on(invincible_word_button, word_on);
            send(o, ui_event_pointer_left);
            EXPECT_EQ(get_object_on(invincible_button), word_on) << o->name;
            EXPECT_STREQ(invincible_button->picture_file_name,
                         word_on ? menu_button_pictures.lit : menu_button_pictures.normal)
                << o->name;
        }
        // Switches the toggle off again, so that the second object starts from the same state as
        // the first.
        set_object_on(invincible_word_button, 0);
        EXPECT_EQ(picture_of(invincible_word_button), word_picture) << o->name;
    }
}

// The three cheats and the word's on state must move together, whichever of the two objects is
// clicked.
TEST_F(quick_start_menus, either_object_switches_the_toggle_and_off_again_leaves_the_cheats_0)
{
    int32_t* cheats[] = {&invincible, &invulnerable, &infinite_weapons};
    // Compares with exactly 0 or 1, so a cheat that was counted up or left at another non-zero
    // value fails.
    auto expect_cheats = [&](int32_t v, const std::string& when) {
        for (int32_t* c : cheats)
            EXPECT_EQ(*c, v) << when;
        EXPECT_EQ(get_object_on(invincible_word_button), v) << when;
    };
    // The small button inverts the word and stays lit.
    send(invincible_button, ui_event_activated);
    expect_cheats(1, "button on");
    EXPECT_STREQ(invincible_button->picture_file_name, menu_button_pictures.lit);
    EXPECT_EQ(get_object_on(invincible_button), 1);
    send(invincible_button, ui_event_activated);
    expect_cheats(0, "button off");
    // The word has flipped its own state before it tells.
    set_object_on(invincible_word_button, 1);
    // The word's event carries its new state as the argument, so the test sets that state first
    // and sends the same value; the small button's event above carries none.
    send(invincible_word_button, ui_event_activated, 1);
    expect_cheats(1, "word on");
    // Switched on through the word, the small button shows its normal picture, unlike the lit one
    // after a click of its own.
    EXPECT_STREQ(invincible_button->picture_file_name, menu_button_pictures.normal);
    set_object_on(invincible_word_button, 0);
    send(invincible_word_button, ui_event_activated, 0);
    expect_cheats(0, "word off");
}
