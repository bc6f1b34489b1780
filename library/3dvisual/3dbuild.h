// library/3dvisual/3dbuild.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/clip3d.h"

namespace skarn {

struct object_3d_instance;

// Called by the renderer after the instance's vertices are transformed and before its faces
// are drawn, with the transformed vertices and the level of detail; 0 suppresses the faces.
using object_draw_callback = int32_t (*)(object_3d_instance* instance, vertex_record* vertices,
                                         viewpoint* world, int32_t level_of_detail);

// One drawable occurrence of a shape with its tree of sub-objects.
struct object_3d_instance {
    int32_t range;                      // from the eye, negative behind the eye plane
    viewpoint* world;                   // position and orientation in the world
    viewpoint* relative;                // a sub-object's place in its parent's axes; none at the top
    object_3d_instance* previous;       // the mobile-object map's sector list
    object_3d_instance* next;
    object_3d_instance** sub_objects;   // one slot per sub-object entry; none without entries
    void* allocation;                   // what construct_3d_object allocated for this instance
    void* owner;                        // the game's record
    uint32_t flags;
    uint16_t shape;
    object_draw_callback draw_callback;
    int32_t map_list;                   // the mobile-object map's list it is linked in, plus 1; 0 none
};

// Flag bits of an instance; the bits not named here belong to the owner.
enum : uint32_t {
    instance_sub_object_count_mask = 0x3F,
    instance_destroyed = 1u << 11,
    instance_drawable = 1u << 14,
    instance_no_shadow = 1u << 16,
    instance_alternate_ambient = 1u << 17,
    instance_alternate_directional = 1u << 18,
};

// Builds the instance of a shape and its sub-object tree. Storage the caller gives for the
// instance or its world viewpoint is used; the rest comes in one block per instance. The
// variable list supplies, in order and depth first, the shapes of sub-object entries whose
// shape is 0; it may be none when there are no such entries.
object_3d_instance* construct_3d_object(int32_t shape, object_3d_instance* storage, viewpoint* world,
                                        const int32_t* variable_sub_objects);
// Places every sub-object from the top instance's world viewpoint.
void maintain_3d_object(object_3d_instance* instance);
// Frees the tree; storage the caller gave is not freed.
void destruct_3d_object(object_3d_instance* instance);

// The largest candidate radius met by the last build and its shape.
extern int32_t max_radius;
extern int32_t rad_num;

} // namespace skarn
