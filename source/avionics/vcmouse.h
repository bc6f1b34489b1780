// source/avionics/vcmouse.h
#pragma once
#include <cstdint>

namespace skarn {

// The cockpit's mouse areas, the in-game pointer and the FLIR and laser switches their keys also move.
// Stand-ins until they are built: each notes its call (source/calllog.h).
void check_vcmouse();
int32_t switch_flir_up(int32_t key);
int32_t switch_flir_down(int32_t key);
int32_t switch_ldt_up(int32_t key);
int32_t switch_ldt_down(int32_t key);
// The pointer stops and starts following the mouse (the virtual cockpit turns the head with it).
void disable_ingame_mouse_updating();
void enable_ingame_mouse_updating();
// The in-game pointer over the cockpit and the cockpit's clickable areas.
// The pointer in cockpit-screen pixels, 0 .. width and 0 .. height; its buttons (bit 0 first).
extern int32_t ingame_mouse_x, ingame_mouse_y, ingame_mouse_b;
void generate_mouse_positions();
void initialise_ingame_mouse();
void reset_ingame_mouse();
void update_ingame_mouse();
void draw_ingame_mouse();

} // namespace skarn
