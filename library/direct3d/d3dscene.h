// library/direct3d/d3dscene.h
#pragma once
#include <cstdint>

#include "platform/device3d.h"

namespace skarn {

// ---- Scenes -------------------------------------------------------------------------------------

// Depth of open scenes: only the outermost begin and end reach the device.
extern int32_t scenecount;

// The device's result for the outermost call, 0 for a nested one. Calls pair: a caller whose
// begin failed still ends.
int32_t D3DBeginScene();
int32_t D3DEndScene();

// ---- The render-state cache ---------------------------------------------------------------------

// Render states by number as last set through the cache; render_state_unknown until then, so the
// first cached set of a state after every 3D start-up reaches the device.
constexpr int32_t render_state_cache_size = 5000;
constexpr uint32_t render_state_unknown = 0x7FFFFFFC;
extern uint32_t current_state[render_state_cache_size];

// The texture on stage 0 (0 none), and the one a textured primitive is about to set.
extern platform::texture_id lasttexture;
extern platform::texture_id handle;

extern float zbias;         // added to the depth of material-buffer vertices; stays 0.0
extern int32_t polycount;   // triangles drawn since the game loop cleared it

// Sets a state through the cache: the device hears of it only when the value changes; its
// result is ignored.
void set_cached_state(uint32_t state, uint32_t value);
// Takes the texture off stage 0 when one is set.
void clear_stage_texture();

void D3DTextureWrapOn();
void D3DTextureWrapOff();
void D3DZWriteEnable();
void D3DZWriteDisable();
void D3DSetZBias(int32_t bias);
// Colour writes off: blended draws leave the target's colour as it is (the source weighs
// nothing, the target all) and only test and write depth. On again: the alpha blend.
void D3DColourWritesOff();
void D3DColourWritesOn();
// For debugging: wireframe and point drawing.
void WireFrameOn();
void WireFrameOff();
void VertexFrameOn();
void VertexFrameOff();

// Straight to the device, not cached.
void D3DSetFogColour(uint8_t r, uint8_t g, uint8_t b);

// ---- Fills --------------------------------------------------------------------------------------

// Fills columns x1 to x2 - 1 of rows y1 to y2 - 1 with the ARGB colour through the device,
// inside the open scene: untextured, unblended, no fog.
void D3DFillRGBBlock(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);

} // namespace skarn
