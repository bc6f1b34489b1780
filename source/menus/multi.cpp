// source/menus/multi.cpp
#include "source/menus/multi.h"

#include "source/calllog.h"

#include "source/menus/frontend.h"

namespace skarn {

// Hands the multiplayer button's events to not_built_yet; the initialiser does nothing, so
// mp_session_screen stays null.
void initialise_multiplayer_screens() {}

void notify_mp_button(ui_object* object, event_record* event)
{
    not_built_yet(object, event, menu_button_pictures, "the multiplayer game");
}

ui_object* mp_session_screen;


} // namespace skarn
