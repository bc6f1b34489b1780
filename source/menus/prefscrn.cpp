// source/menus/prefscrn.cpp
#include "source/menus/prefscrn.h"

#include "source/controls.h"
#include "source/menus/frontend.h"

namespace skarn {

// Turns the chosen joystick_control into control_input_type through a five-entry table; the
// preferences button goes to not_built_yet.
int32_t joystick_control;

void setup_morv_controls() {}

void update_preferences_screen()
{
    static constexpr int32_t input_types[5] = {1, 2, 4, 3, 2};
    setup_morv_controls();
    // The range test guards the table index: 5 or -1 changes nothing.
    if (joystick_control >= 0 && joystick_control <= 4)
        control_input_type = input_types[joystick_control];
}

void initialise_preferences_screen() {}

void notify_preferences_button(ui_object* object, event_record* event)
{
    not_built_yet(object, event, menu_button_pictures, "the configuration program's hand-off");
}

} // namespace skarn
