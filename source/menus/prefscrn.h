// source/menus/prefscrn.h
#pragma once
#include <cstdint>

#include "library/system/event.h"

namespace skarn {

struct ui_object;

// The control device type 0-4 ("Joystick Control"), turned into control_input_type.
extern int32_t joystick_control;

void setup_morv_controls();
// control_input_type from joystick_control: 0 gives 1, 1 gives 2, 2 gives 4, 3 gives 3,
// 4 gives 2; any other value leaves it as it is.
void update_preferences_screen();
// The preference screens come with the preferences button's own screens.
void initialise_preferences_screen();
void notify_preferences_button(ui_object* object, event_record* event);

} // namespace skarn
