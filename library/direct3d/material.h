// library/direct3d/material.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"
#include "platform/device3d.h"

namespace skarn {

struct Gtex;

// The triangles of one texture gathered during a frame and drawn in one call. One allocation:
// this header, then capacity x 3 ready device vertices (see material_store).
struct Material {
    int32_t count;                  // triangles stored
    int32_t capacity;               // triangles the store holds, 1 to 1,000
    int32_t vertex_count;           // 3 x count
    platform::texture_id texture;   // the slot's texture_in_use at creation
    Material* next;                 // the sorted list, ascending priority
    Material* previous;
    uint8_t unused;
    uint8_t priority;               // 2 at creation
    uint8_t z_bias;                 // the device z-bias the buffer draws with
    uint8_t bilinear;               // stored, not used
};

constexpr int32_t max_material_capacity = 1000;

platform::tl_vertex* material_store(Material* buffer);

// Fatal for a capacity outside 1 to 1,000, a null slot, or no memory. The buffer joins the
// sorted list with priority 2.
Material* CreateMaterialBuffer(int32_t capacity, Gtex* slot);
// Fatal for a buffer not in the list.
void DestroyMaterial(Material* buffer);

// Adds the projected polygon from first on as a fan of triangles; a full store draws itself
// first. The triangles stored after the last one.
int32_t AddTrianglesToBuffer(Material* buffer, const vertex_record* first);
// Draws the store (nothing when empty) with the buffer's texture and z-bias, then empties it.
void FlushBuffer(Material* buffer);
// Once a frame inside the scene: every buffer, lowest priority first, wrapped and blended.
void FlushMaterials();
void ResetBuffer(Material* buffer);
void ResetAllMaterialBuffers();

void SetMaterialZBias(Material* buffer, int32_t bias);
void SetMaterialBilinear(Material* buffer, int32_t flag);
// Re-sorts the buffer; fatal when it is not in the list.
void SetMaterialTexturePriority(Material* buffer, int32_t priority);

void AddToSortedMaterialList(Material* buffer);
int32_t RemoveMaterialFromList(Material* buffer);   // 1 when it was in the list

} // namespace skarn
