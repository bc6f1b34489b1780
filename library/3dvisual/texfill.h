// library/3dvisual/texfill.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"
#include "library/graphics/texspan.h"

namespace skarn {

// ---- Perspective-correct texture fill in software --------------------------------------------------
// Fills a fixed-point eye-space polygon (x and z already multiplied by the field-of-view scaler,
// as for clip_3d_polygon) on the active screen with a tiling texture, dividing at every pixel.
// The texture lies in the polygon's plane: its origin and the ends of its u and v axes are given
// as eye-space points of the same kind (only x, y, z are read), each axis one repeat long.
// Texels land in the low byte of each pixel, its high byte kept, as the other textured fills
// have it. A polygon that is clipped away or faces away draws nothing and is not counted in
// polygons_per_frame; a size code above 5 draws nothing but is counted.
void fill_3d_perfect_textured_polygon(const vertex_record* origin, const vertex_record* u_end,
                                      const vertex_record* v_end, vertex_record* polygon,
                                      const software_texture* texture);

// The nine coefficients of the screen-to-texture mapping from the fill's texture origin and axes.
void get_magic_numbers();

} // namespace skarn
