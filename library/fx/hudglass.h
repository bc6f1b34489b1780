// library/fx/hudglass.h
#pragma once
#include <cstdint>

namespace skarn {

// The head-up display's combiner in the cockpit view: a faint pane in the HUD's own colour,
// nine translucent quadrilaterals in screen space, brighter at the rim than in the middle. The
// frame driver draws it after the scene's objects and lights.

constexpr int32_t hud_glass_coords = 19;
// The pane's design coordinates at a multiplier of 1.0, and the same scaled by the cockpit's
// multiplier: screen x and y, as the quadrilaterals pair them.
extern const int32_t hud_glass_design_coords[hud_glass_coords];
extern int32_t coords_array[hud_glass_coords];
extern double the_hud_glass_cockpit_multiplier;

extern int32_t hud_glass_offset_x, hud_glass_offset_y;  // the virtual cockpit's scroll
extern uint32_t hud_glass_colour;                       // the HUD colour as a display pixel
extern int32_t hud_glass_on;

// Scales the design coordinates by the multiplier, rounded; the game calls it once, when the
// virtual cockpit is loaded.
void initialise_hud_glass(double multiplier);
// The cockpit's scroll offsets, the HUD colour and whether the pane shows, every frame.
void set_hud_glass(int32_t offset_x, int32_t offset_y, uint32_t colour, int32_t on);
// Draws the pane while it is on; the device clips it at the screen's edge.
void draw_hud_glass();

} // namespace skarn
