// library/3dvisual/fog.h
#pragma once
#include <cstdint>

namespace skarn {

// Vertex fog: a vertex at eye depth d below fog_min is clear (factor 255); beyond it the factor
// is 255 - min(255, (d - fog_min) x fog_convert), so that fog is total at the far end. Until the
// weather sets a range there is no fog: fog_min lies beyond every depth.
extern int32_t fog_min;
extern float fog_convert;

// Once a frame: the fog range from the visual range, and the fog colour of the land.
void update_fog();
void use_land_fog();

} // namespace skarn
