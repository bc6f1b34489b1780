// library/direct3d/d3dpoly.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"
#include "platform/device3d.h"

namespace skarn {

struct Gtex;

// The transformed-and-lit vertices every primitive and the rectangle fill build their draws in;
// a polygon has at most this many.
constexpr int32_t glob_vertex_count = 256;
extern platform::tl_vertex glob_vertex[glob_vertex_count];

// One point at the screen pixel with the given depth and ARGB colour: flat, blended, untextured.
void D3DSetPoint(int32_t x, int32_t y, float depth, uint32_t colour);

// ---- Primitives of projected vertex lists -----------------------------------------------------
// Every primitive sets its shade mode and blending through the render-state cache and its
// texture against lasttexture, copies the list into glob_vertex and draws it as a fan (filled
// polygons add their triangles to polycount). "Clipped" lists have been clipped by the caller;
// the device clips the rest. The texture is a stash slot's texture_in_use; a null slot draws
// untextured. A polygon of fewer than 3 vertices, or more than glob_vertex holds, draws nothing.

// The micro-texture setting: the detail texture's strength over near terrain; 1 turns it off.
extern int32_t micro_detail;

// Clipped, vertex colour and specular, sx, sy, sz, rhw, fu, fv.
void D3DDrawGouraudShadedTexturedPoly(vertex_record* first, const Gtex* texture);
void D3DDrawFlatShadedTexturedPoly(vertex_record* first, const Gtex* texture);
void D3DDrawUnshadedTexturedPoly(vertex_record* first, const Gtex* texture);
// As the above, but flat shaded in the colour given.
void D3DDrawConstantShadedTexturedPoly(vertex_record* first, uint32_t colour, const Gtex* texture);
// Terrain: then the micro texture at twice the frequency, fading out by 51,200 units of depth.
void D3DDrawRGBGouraudShadedTexturedPoly(vertex_record* first, const Gtex* texture);
// The edges as a line strip (the last edge back to the first vertex is not drawn).
void D3DDrawGouraudShadedTexturedPolyLineList(vertex_record* first, const Gtex* texture);
// Screen-space shapes that may cross the screen's edge: the device clips.
void D3DDrawGouraudShadedClippedTexturedPoly(vertex_record* first, const Gtex* texture);
// Integer screen positions, depth 1 / (0.003 y), texture u and v with 2^22 as 1.0; no fog.
void D3DDraw2DGouraudShadedTexturedPoly(vertex_record* first, const Gtex* texture);
// sx, sy, depth 1 / (0.003 sz), fu, fv; no fog.
void D3DDraw2DGouraudShadedTexturedPoly2(vertex_record* first, const Gtex* texture);
// Integer screen positions just behind the eye, u and v with 2^22 as 1.0; the specular colour
// left as glob_vertex holds it.
void D3DDrawOverlayPoly(vertex_record* first, const Gtex* texture);

// Untextured and clipped, blended. The fine mesh is drawn nearly at the far end (depth 0.0001)
// in the ARGB colour given; the medium and coarse meshes at their own depth in a palette colour
// with alpha 0x40 and 0x20.
void D3DDrawFineMeshedPoly(vertex_record* first, uint32_t colour);
void D3DDrawMediumMeshedPoly(vertex_record* first, uint32_t index);
void D3DDrawCoarseMeshedPoly(vertex_record* first, uint32_t index);
// These set their states and take the texture off the stage but draw nothing.
void D3DDrawFlatShadedPoly(vertex_record* first, uint32_t index);
void D3DDrawTranslucentPoly(vertex_record* first, uint32_t index);
void D3DDrawGouraudShadedPoly(vertex_record* first);
void D3DDrawRGBGouraudShadedPoly(vertex_record* first);

// ---- Lines --------------------------------------------------------------------------------------
// Untextured and unblended in the palette colour of the index, unfogged unless said otherwise.

// Between two screen pixels at depth 1.0 (D3DDrawZLine: 0.0; its z values are not used).
void D3DDrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t index);
void D3DDrawZLine(int32_t x1, int32_t y1, int32_t z1, int32_t x2, int32_t y2, int32_t z2, uint32_t index);
// A strip through the list's integer screen points at depth 0.0, fogged by each vertex's
// integer eye depth.
void D3DDrawLineList(vertex_record* first, uint32_t index);

// ---- Test hooks ---------------------------------------------------------------------------------

// Polygons and line lists dropped because glob_vertex could not hold them.
extern int32_t oversized_polygons;

} // namespace skarn
