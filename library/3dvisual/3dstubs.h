// library/3dvisual/3dstubs.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/clip3d.h"
#include "library/fx/lensflare.h"    // flare_index

namespace skarn {

// Entry points of the engine's and the world's units that are not built yet. Each does nothing
// or gives its empty result (no terrain, nothing to draw), and leaves this file for its own
// unit when that unit is written.

// Craters, wrecks and fragments.
void initialise_craters();
void update_craters();
void scan_craters();
void initialise_fragments();
void deinitialise_fragments();
void update_fragments();
void scan_fragments();
void scan_wrecks();

// Smoke, flames and explosions.
void initialise_smoke();
void deinitialise_smoke();
void update_smoke();
void scan_smoke();
void scan_flames();
void initialise_explosions();
void deinitialise_explosions();
void update_explosions();
void scan_explosions();

// The draw routines of the object buffer's entry types, by the units that file them.
void draw_crater(object_buffer_entry* entry);               // craters
void draw_explosion(object_buffer_entry* entry);            // air explosions
void draw_smoke(object_buffer_entry* entry);                // smoke
void draw_wreck_object(object_buffer_entry* entry);         // wreckage

// The map's colour ramps; the map view's unit replaces it.
void init_map_palettes();

// The map view's grid tables (2D-view offsets per step of 2^18 and of 2^26 world units, from
// -reach to +reach around the named entry), all zero; the map view's unit replaces them.
extern int32_t* const map_xgx_l;
extern int32_t* const map_xgy_l;
extern int32_t* const map_ygx_l;
extern int32_t* const map_ygy_l;
extern int32_t* const map_xgx_h;
extern int32_t* const map_xgy_h;
extern int32_t* const map_ygx_h;
extern int32_t* const map_ygy_h;

} // namespace skarn
