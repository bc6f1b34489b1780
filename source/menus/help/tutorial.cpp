// source/menus/help/tutorial.cpp
#include "source/menus/help/tutorial.h"

#include "library/system/event.h"
#include "library/ui/object.h"
#include "source/menus/frontend.h"

namespace skarn {

// Gives the front end its tutorial entry points: the first two do nothing, and an activated
// recognition button goes to not_built_yet, other events being ignored.
void initialise_tutorial_main_menus() {}
void open_tutorial_menu(int32_t) {}

void notify_recognition_button(ui_object* object, event_record* event)
{
    if (event->type == ui_event_activated)
        not_built_yet(object, event, {"menuscrn\\retemp.bmp", "menuscrn\\retemp.bmp"}, "the recognition screen");
}

} // namespace skarn
