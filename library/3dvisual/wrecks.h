// library/3dvisual/wrecks.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/maths/matrix.h"

namespace skarn {

struct file_handle;

// ---- Wreckage --------------------------------------------------------------------------------
// What is left of destroyed vehicles, ships and ground targets: static shapes in a ring of 200
// that overwrites its oldest wreck when full. In the campaign and the command game the mission
// file keeps them between turns.

struct wreck_record {
    int32_t x, y, z;                // z: the terrain height under x, y when made
    int32_t shape;                  // -1: free slot
    int32_t heading;                // binary angle about the vertical
};
static_assert(sizeof(wreck_record) == 20);

constexpr int32_t wreck_ring_size = 200;

// The mission file's section: this line, then "x,y,heading,shape" per used slot in slot order.
extern const char wreckage_section_title[];

// The ring starts empty at program start.
extern wreck_record wreck_buffer[wreck_ring_size];
extern int32_t next_wreck_slot;             // the slot the next wreck takes
extern object_3d_instance wreck_instance;   // shared by every wreck drawn
extern viewpoint wreck_viewpoint;

void initialise_wrecks();
// Positions off the map are ignored.
void create_wreckage(const vec3d* position, int32_t shape, int32_t heading);
// Writes the section into the open mission file.
void save_wreckage_data(file_handle* file);
// Points the ring at its first free slot (the first slot when none is free), so that wrecks
// re-created from a mission are kept while there is room.
void setup_wreck_ptr();
// Files the wrecks inside the eye-depth band as type 9.
void scan_wrecks();
void draw_wreck_object(object_buffer_entry* entry);

} // namespace skarn
