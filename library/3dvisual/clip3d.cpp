// library/3dvisual/clip3d.cpp
#include "library/3dvisual/clip3d.h"

namespace skarn {

// Defines the vertex pool that clippers share, and two lists whose links are constant-initialised,
// so they are ready before any dynamic initialisation runs.
vertex_record vertex_buffer[vertex_buffer_size];

static constexpr vertex_record linked_to(vertex_record* next)
{
    vertex_record v{};
    v.next = next;
    return v;
}

vertex_record quad[4] = {linked_to(&quad[1]), linked_to(&quad[2]), linked_to(&quad[3]), linked_to(nullptr)};
vertex_record triangle[3] = {linked_to(&triangle[1]), linked_to(&triangle[2]), linked_to(nullptr)};

} // namespace skarn
