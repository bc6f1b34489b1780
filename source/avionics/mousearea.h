// source/avionics/mousearea.h
#pragma once
#include <cstdint>

namespace skarn {

// The in-game pointer over the cockpit and the cockpit's clickable areas.
// The pointer in cockpit-screen pixels, 0 .. width and 0 .. height; its buttons (bit 0 first).
extern int32_t ingame_mouse_x, ingame_mouse_y, ingame_mouse_b;
// Stand-ins until the pointer and the areas are built: each notes its call (source/calllog.h).
void generate_mouse_positions();
void initialise_ingame_mouse();
void draw_ingame_mouse();

} // namespace skarn
