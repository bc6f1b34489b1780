// source/menus/multi.h
#pragma once
#include <cstdint>
#include "library/system/event.h"

namespace skarn {

struct ui_object;

// The multiplayer screens come with the network layer.
void initialise_multiplayer_screens();
void notify_mp_button(ui_object* object, event_record* event);

extern ui_object* mp_session_screen;

} // namespace skarn
