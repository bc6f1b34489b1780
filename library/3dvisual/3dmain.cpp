// library/3dvisual/3dmain.cpp
#include "library/3dvisual/3dmain.h"

namespace skarn {

viewpoint vp;
vec3d delta_vp;

} // namespace skarn
