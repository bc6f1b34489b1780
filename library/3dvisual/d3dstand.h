// library/3dvisual/d3dstand.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"

namespace skarn {

// Scenes, the z-write switches and the 3D point, until the 3D layer's own units offer them.
int32_t D3DBeginScene();
int32_t D3DEndScene();
void D3DZWriteEnable();
void D3DZWriteDisable();
void D3DSetPoint(int32_t x, int32_t y, float depth, uint32_t colour);
void D3DDrawFlatShadedPoly(vertex_record* first, uint32_t colour);
void D3DDrawFineMeshedPoly(vertex_record* first, uint32_t colour);
void D3DDrawCoarseMeshedPoly(vertex_record* first, uint32_t colour);
void D3DDrawTranslucentPoly(vertex_record* first, uint32_t colour);
void D3DDrawGouraudShadedPoly(vertex_record* first);

} // namespace skarn
