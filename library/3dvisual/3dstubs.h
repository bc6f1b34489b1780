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

// The draw routines of the object buffer's entry types, by the units that file them.

} // namespace skarn
