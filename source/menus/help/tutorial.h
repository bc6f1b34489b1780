// source/menus/help/tutorial.h
#pragma once
#include <cstdint>

#include "library/system/event.h"

namespace skarn {

struct ui_object;

// The tutorial menus and the vehicle recognition screen come with the tutorials.
void initialise_tutorial_main_menus();
void open_tutorial_menu(int32_t menu);          // -1 closes the open one
void notify_recognition_button(ui_object* object, event_record* event);

} // namespace skarn
