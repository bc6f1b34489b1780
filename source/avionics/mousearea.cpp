// source/avionics/mousearea.cpp
#include "source/avionics/mousearea.h"

#include "source/calllog.h"

namespace skarn {

// Until the pointer moves, it rests inside the screen, where it scrolls nothing.
int32_t ingame_mouse_x = 320, ingame_mouse_y = 240, ingame_mouse_b;

void generate_mouse_positions() { note_call("generate_mouse_positions"); }
void initialise_ingame_mouse() { note_call("initialise_ingame_mouse"); }
void draw_ingame_mouse() { note_call("draw_ingame_mouse"); }

} // namespace skarn
