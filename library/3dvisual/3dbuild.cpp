// library/3dvisual/3dbuild.cpp
#include "library/3dvisual/3dbuild.h"

#include <cstddef>
#include <cstdlib>

#include "library/3dvisual/3dobjs1.h"
#include "library/debug/debug.h"
#include "library/fx/tracer.h"
#include "library/fx/trails.h"
#include "library/maths/matrix.h"

namespace skarn {

// Builds a tree of object instances from the shared shape headers, places its parts in the world
// and takes it down again. Construction recurses through a header's sub-object entries, giving
// each node at most one zeroed block and linking children through the parent's slot array. Once
// the caller has set the top instance's world viewpoint, maintain_3d_object carries it down
// through each child's relative viewpoint. Construction keeps its running radius in globals, so
// two constructions must not overlap.
static const char* const source = "\\library\\3dvisual\\3dbuild";

// Largest accepted radius or height in the tree being built, INT32_MIN when there is none. rad_num
// is the shape that supplied it, and is not reset between constructions.
int32_t max_radius;
int32_t rad_num;

// Radii and heights of 720 feet or more do not count towards an instance's radius.
static constexpr int32_t radius_limit = 0x2D000;
// The two tracer rounds, drawn as streaks instead of their faces.
static constexpr int32_t tracer_shape_a = 7;
static constexpr int32_t tracer_shape_b = 345;
// Shapes lit with the alternate (green) ambient light.
static constexpr int32_t first_green_shape = 2016;
static constexpr int32_t last_green_shape = 2020;

static constexpr uint32_t kept_owner_bits_of_sub_objects = ~(0x1C0u | 1u << 12);
static constexpr uint32_t callback_bits = 0xFu << 16;

// Null storage or world means that part is allocated here. The variable list pointer is a
// reference, so the whole tree reads one list in depth-first order.
static object_3d_instance* recurse_construct_3d_object(int32_t shape, object_3d_instance* storage, viewpoint* world,
                                                       const int32_t*& variable, bool top)
{
    object_3d_header* h = get_3d_object_header(shape);
    int32_t radius = header_word(h, header_radius), height = header_word(h, header_height);
    // The larger of the two stands for the part's size: radius 512 and height 1280 count as 1280.
    // A sub-object's offset from its parent is not added.
    int32_t candidate = radius > height ? radius : height;
    if (candidate > max_radius && candidate < radius_limit) {
        max_radius = candidate;
        rad_num = shape;
    }
    int32_t count = sub_object_count(h);

    // One block: the instance, the world viewpoint, the relative viewpoint and the slot array,
    // each only when needed. Every part keeps the alignment of pointers.
    size_t size = 0;
    // Each offset is the size so far, so the parts lie end to end. A top instance with caller
    // storage, a caller world and no sub-objects needs no block at all.
    size_t at_instance = size;
    size += storage ? 0 : sizeof(object_3d_instance);
    size_t at_world = size;
    size += world ? 0 : sizeof(viewpoint);
    size_t at_relative = size;
    size += top ? 0 : sizeof(viewpoint);
    size_t at_slots = size;
    size += sizeof(object_3d_instance*) * static_cast<size_t>(count);
    static_assert(sizeof(object_3d_instance) % alignof(object_3d_instance*) == 0);
    static_assert(sizeof(viewpoint) % alignof(object_3d_instance*) == 0);

    uint8_t* block = nullptr;
    if (size) {
        // Zeroing matters: a new instance's flags are read below before they are written.
        block = static_cast<uint8_t*>(std::calloc(1, size));
        if (!block)
            debug_log_fatal_long("No memory for an instance of 3D object %d", source, 280, shape);
    }
    object_3d_instance* instance = storage ? storage : reinterpret_cast<object_3d_instance*>(block + at_instance);
    instance->allocation = block;
    instance->world = world ? world : reinterpret_cast<viewpoint*>(block + at_world);
    instance->relative = top ? nullptr : reinterpret_cast<viewpoint*>(block + at_relative);
    instance->sub_objects = count ? reinterpret_cast<object_3d_instance**>(block + at_slots) : nullptr;
    instance->shape = static_cast<uint16_t>(shape);
    instance->range = 0;
    // Flags already in the caller's storage are kept, apart from bit 12 and the old count. The
    // count sits in the low bits and must fit its mask.
    uint32_t flags = (instance->flags & ~instance_sub_object_count_mask & ~(1u << 12)) | static_cast<uint32_t>(count);
    if (!top)
        flags &= kept_owner_bits_of_sub_objects;
    instance->flags = flags;

    for (int32_t i = 0; i < count; i++) {
        sub_object_entry entry = get_sub_object_entry(h, i);
        int32_t sub_shape = entry.shape;
        // Shape 0 marks a slot the caller fills. The list needs a word for every such entry met in
        // the tree, and a chosen shape's own variable entries are read before those of its later
        // siblings.
        if (!sub_shape) {
            if (!variable)
                debug_log_fatal_long("Variable sub-object list is a NULL pointer.", source, 310);
            sub_shape = *variable++;
        }
        // A 0 from the list leaves the slot empty. It still belongs to the count, so code walking
        // the slots must test for null.
        if (!sub_shape) {
            instance->sub_objects[i] = nullptr;
            continue;
        }
        object_3d_instance* sub = recurse_construct_3d_object(sub_shape, nullptr, nullptr, variable, false);
        *sub->relative = entry.relative;
        instance->sub_objects[i] = sub;
    }

    instance->flags = (instance->flags | instance_drawable) & ~callback_bits;
    instance->draw_callback = nullptr;
    if (shape >= first_green_shape && shape <= last_green_shape)
        instance->flags |= instance_alternate_ambient;
    return instance;
}

// The radius goes into the shared header, so it applies to other instances of the shape as well,
// and a later construction starts from it.
object_3d_instance* construct_3d_object(int32_t shape, object_3d_instance* storage, viewpoint* world,
                                        const int32_t* variable_sub_objects)
{
    max_radius = INT32_MIN;
    const int32_t* variable = variable_sub_objects;
    object_3d_instance* instance = recurse_construct_3d_object(shape, storage, world, variable, true);
    // The collision tests read the radius from the shared header. Without a candidate under
    // 720 feet the header keeps its own: a negative radius would never hit.
    if (max_radius != INT32_MIN)
        set_header_word(get_3d_object_header(shape), header_radius, max_radius);
    // Set after the recursion, which clears draw_callback in each node it builds. Only a top
    // instance gets the tracer callback, not a sub-object of the same shape.
    if (shape == tracer_shape_a || shape == tracer_shape_b)
        instance->draw_callback = fx_tracer_fire;
    return instance;
}

// One component of the parent's position plus the relative offset along its three axes.
static int32_t place_along_axes(int32_t base, const viewpoint& r, const int32_t* m, int32_t axis)
{
    // The matrix rows are the parent's axes, so a component takes one entry from each row. If the
    // third row points along world y, a relative z of 10 adds 10 to y alone.
    q31_wide sum = q31_product(r.x, m[axis]) + q31_product(r.y, m[3 + axis]) + q31_product(r.z, m[6 + axis]);
    return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(q31_round(sum)));
}

static void recurse_maintain_3d_object(object_3d_instance* parent)
{
    int32_t count = static_cast<int32_t>(parent->flags & instance_sub_object_count_mask);
    if (!parent->sub_objects)
        return;
    const viewpoint& p = *parent->world;
    for (int32_t i = 0; i < count; i++) {
        object_3d_instance* sub = parent->sub_objects[i];
        if (!sub)
            continue;
        const viewpoint& r = *sub->relative;
        viewpoint& w = *sub->world;
        // A zero offset would add nothing, so the products are skipped; the matrix below is still
        // needed.
        if (r.x == 0 && r.y == 0 && r.z == 0) {
            w.x = p.x;
            w.y = p.y;
            w.z = p.z;
        } else {
            w.x = place_along_axes(p.x, r, p.matrix, 0);
            w.y = place_along_axes(p.y, r, p.matrix, 1);
            w.z = place_along_axes(p.z, r, p.matrix, 2);
        }
        mat_mul_3x3_3x3(r.matrix, p.matrix, w.matrix);
        // Comes last because the child's finished world position and matrix are the input for its
        // own children.
        recurse_maintain_3d_object(sub);
    }
}

// The top instance's world viewpoint is read but not written, so it must be up to date before the
// call.
void maintain_3d_object(object_3d_instance* instance)
{
    if (instance)
        recurse_maintain_3d_object(instance);
}

void destruct_3d_object(object_3d_instance* instance)
{
    if (!instance)
        return;
    // Done while the instance is still intact; the recursion does the same for each sub-object.
    DestroyLazyTrail(instance);
    int32_t count = static_cast<int32_t>(instance->flags & instance_sub_object_count_mask);
    if (instance->sub_objects)
        for (int32_t i = 0; i < count; i++) {
            // Children go first, because the slots that point to them are in this instance's
            // block.
            destruct_3d_object(instance->sub_objects[i]);
            instance->sub_objects[i] = nullptr;
        }
    // The block may hold the instance itself: nothing of it is read after this.
    void* block = instance->allocation;
    // Clearing the pointers lets an instance in caller storage be destructed again harmlessly.
    // Caller storage and a caller's world viewpoint are not freed.
    if (block) {
        instance->allocation = nullptr;
        instance->sub_objects = nullptr;
    }
    std::free(block);
}

} // namespace skarn
