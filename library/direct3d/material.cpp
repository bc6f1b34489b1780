// library/direct3d/material.cpp
#include "library/direct3d/material.h"

#include <cstdlib>

#include "library/debug/debug.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"

namespace skarn {

// Gathers triangles by texture into buffers, so that many polygons go to the device in few draw
// calls. Buffers are created once and linked into a list sorted by priority; AddTrianglesToBuffer
// fills them and FlushMaterials draws and empties them in list order. Drawing goes through the
// render-state cache and keeps lasttexture in step with the device. The list functions and the
// whole-list walks share one cursor, so they must not be nested.
static constexpr const char* source = "\\library\\direct3d\\material";

// The list of every buffer, and the cursor of the walks over it.
static Material* head;
static Material* tail;
// FlushBuffer and ResetBuffer leave this cursor alone, which is what lets the walks call them;
// adding or removing a buffer moves it.
static Material* current;

// The vertices start directly after the header in the same allocation, so one free releases both.
platform::tl_vertex* material_store(Material* buffer)
{
    return reinterpret_cast<platform::tl_vertex*>(buffer + 1);
}

Material* CreateMaterialBuffer(int32_t capacity, Gtex* slot)
{
    if (capacity < 1 || capacity > max_material_capacity)
        debug_log_fatal_long("Illegal size in create material", source, 34);
    if (!slot)
        debug_log_fatal_long("No valid GTEX sent to CreateMaterialBuffer", source, 37);
    // Three vertices for each triangle: a capacity of 1,000 reserves 3,000 vertices after the
    // header.
    size_t bytes = sizeof(Material) + sizeof(platform::tl_vertex) * 3 * static_cast<size_t>(capacity);
    auto* buffer = static_cast<Material*>(std::malloc(bytes));
    if (!buffer)
        debug_log_fatal_long("Cannot allocate a material buffer of %d triangles", source, 41, capacity);
    *buffer = Material{};
    buffer->capacity = capacity;
    // The id is copied, so a later change to the slot's texture_in_use does not reach this buffer.
    buffer->texture = slot->texture_in_use;
    buffer->priority = 2;
    ResetBuffer(buffer);
    AddToSortedMaterialList(buffer);
    return buffer;
}

// The buffer is unlinked before it is freed, so no walk can meet it afterwards. Triangles still
// stored are lost undrawn.
void DestroyMaterial(Material* buffer)
{
    if (!RemoveMaterialFromList(buffer))
        debug_log_fatal_long("Material not in list!", source, 58);
    std::free(buffer);
}

static void store_vertex(platform::tl_vertex* out, const vertex_record* v)
{
    out->sx = v->sx;
    out->sy = v->sy;
    out->sz = v->sz + zbias;
    out->rhw = v->rhw;
    out->diffuse = v->colour;
    out->specular = v->specular;
    out->tu = v->fu;
    out->tv = v->fv;
}

int32_t AddTrianglesToBuffer(Material* buffer, const vertex_record* first)
{
    if (!first)
        return buffer->count;
    // Each step joins the first vertex to the next two: A, B, C, D, E gives ABC, ACD and ADE.
    // Fewer than three vertices add nothing.
    for (const vertex_record* b = first->next; b && b->next; b = b->next) {
        // Checked for each triangle, so a polygon may be split over two draws. With capacity 2,
        // those three triangles store two, draw them, then store the third, and the result is 1.
        // This early draw uses the shade, blend and wrap states then in force.
        if (buffer->count >= buffer->capacity)
            FlushBuffer(buffer);
        platform::tl_vertex* out = material_store(buffer) + buffer->vertex_count;
        store_vertex(out, first);
        store_vertex(out + 1, b);
        store_vertex(out + 2, b->next);
        buffer->count++;
        buffer->vertex_count += 3;
    }
    return buffer->count;
}

void FlushBuffer(Material* buffer)
{
    if (buffer->count == 0)
        return;
    platform::set_texture(0, buffer->texture);
    // The texture was set directly, so lasttexture must be updated or later texture checks would
    // compare against the wrong one.
    lasttexture = buffer->texture;
    D3DSetZBias(buffer->z_bias);
    // Clipping is turned off for this draw, so the stored polygons must already be clipped to the
    // screen.
    platform::draw_primitive(platform::primitive_triangle_list, platform::tl_vertex_format, material_store(buffer),
                             buffer->vertex_count, platform::draw_do_not_clip);
    ResetBuffer(buffer);
}

void FlushMaterials()
{
    D3DTextureWrapOn();
    set_cached_state(platform::render_state_shade_mode, platform::shade_gouraud);
    set_cached_state(platform::render_state_alpha_blend_enable, 1);
    for (current = head; current; current = current->next)
        FlushBuffer(current);
    // Clamping and a zero z-bias are put back for later draws; the shade mode and blending stay as
    // set above.
    D3DTextureWrapOff();
    D3DSetZBias(0);
}

void ResetBuffer(Material* buffer)
{
    buffer->count = 0;
    buffer->vertex_count = 0;
}

// Discards the stored triangles without drawing them.
void ResetAllMaterialBuffers()
{
    for (current = head; current; current = current->next)
        ResetBuffer(current);
}

void SetMaterialZBias(Material* buffer, int32_t bias)
{
    buffer->z_bias = static_cast<uint8_t>(bias);
}

void SetMaterialBilinear(Material* buffer, int32_t flag)
{
    buffer->bilinear = static_cast<uint8_t>(flag);
}

void SetMaterialTexturePriority(Material* buffer, int32_t priority)
{
    // An unchanged priority returns early, so the buffer keeps its place among its equals.
    if (buffer->priority == static_cast<uint8_t>(priority))
        return;
    // Unlinked before the priority changes, so the list is sorted whenever it is searched for the
    // new place.
    if (!RemoveMaterialFromList(buffer))
        debug_log_fatal_long("Setting priority of a non-valid material", source, 131);
    buffer->priority = static_cast<uint8_t>(priority);
    AddToSortedMaterialList(buffer);
}

// Before the first buffer whose priority is not lower: equal priorities come out newest first.
void AddToSortedMaterialList(Material* buffer)
{
    buffer->next = nullptr;
    buffer->previous = nullptr;
    // With priorities 1, 2, 3 in the list, a new 2 stops at the old 2 and goes before it; a new 5
    // finds no stop and is appended.
    for (current = head; current; current = current->next)
        if (current->priority >= buffer->priority)
            break;
    if (!current) {
        buffer->previous = tail;
        if (tail)
            tail->next = buffer;
        else
            head = buffer;
        tail = buffer;
        return;
    }
    buffer->next = current;
    buffer->previous = current->previous;
    if (current->previous)
        current->previous->next = buffer;
    else
        head = buffer;
    current->previous = buffer;
}

int32_t RemoveMaterialFromList(Material* buffer)
{
    // Matching by address means the buffer's own links are not read until it is known to be in the
    // list.
    for (current = head; current; current = current->next)
        if (current == buffer)
            break;
    if (!current)
        return 0;
    if (buffer->previous)
        buffer->previous->next = buffer->next;
    else
        head = buffer->next;
    if (buffer->next)
        buffer->next->previous = buffer->previous;
    else
        tail = buffer->previous;
    buffer->next = nullptr;
    buffer->previous = nullptr;
    return 1;
}

} // namespace skarn
