// library/fx/effect.cpp
#include "library/fx/effect.h"

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/texload.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"

namespace skarn {

// Gives the effects their pictures from the game texture slots and their positions in eye space,
// which set_eye_vertex narrows to the floats of a vertex.
const Gtex* effect_texture(int32_t index)
{
    return get_game_texture_slot(index);
}

vec3d world_to_eye(const int32_t world[3])
{
    vec3d p = {world[0], world[1], world[2]};
    vec3d eye = {vp.x, vp.y, vp.z};
    vec3d offset;
    sub_vectors(&p, &eye, &offset);
    // Subtracting the eye first makes the matrix turn the point about the eye.
    mat_mul_vec3d(a_factors, &offset, &offset);
    return offset;
}

void set_eye_vertex(vertex_record* v, const int32_t world[3])
{
    vec3d e = world_to_eye(world);
    v->fx = static_cast<float>(e.x);
    v->fy = static_cast<float>(e.y);
    v->fz = static_cast<float>(e.z);
}

} // namespace skarn
