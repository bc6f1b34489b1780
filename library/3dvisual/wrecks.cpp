// library/3dvisual/wrecks.cpp
#include "library/3dvisual/wrecks.h"

#include <cstdio>

#include "library/3dvisual/craters.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/os/file.h"

namespace skarn {

// Keeps the wrecks left on the map in a fixed ring, saves them as text and passes them to the
// object buffer for drawing. A shape of -1 marks an empty slot, which saving and scanning skip.
// Buffer entries point at the ring's own records, so a record must stay in place until its entry
// is drawn.
static const char source[] = "\\library\\3dvisual\\wrecks";

const char wreckage_section_title[] = ":Wreckage Data";

wreck_record wreck_buffer[wreck_ring_size];
int32_t next_wreck_slot;
object_3d_instance wreck_instance;
viewpoint wreck_viewpoint;

void initialise_wrecks()
{
    for (wreck_record& w : wreck_buffer)
        w = {0, 0, 0, -1, 0};
    wreck_instance = {};
    wreck_instance.world = &wreck_viewpoint;
    next_wreck_slot = 0;
}

// Zeroed slots would read as wrecks of shape 0 before the game's first initialise.
[[maybe_unused]] static const bool wreck_ring_emptied = (initialise_wrecks(), true);

void create_wreckage(const vec3d* position, int32_t shape, int32_t heading)
{
    if (!position_on_map(position->x, position->y))
        return;
    // The ground height is taken once, here. A full ring loses the record at next_wreck_slot.
    wreck_buffer[next_wreck_slot] = {position->x, position->y, get_terrain_elevation(position->x, position->y),
                                     shape, heading};
    next_wreck_slot = (next_wreck_slot + 1) % wreck_ring_size;
}

void save_wreckage_data(file_handle* file)
{
    char line[64];
    std::snprintf(line, sizeof line, "%s\n", wreckage_section_title);
    write_string_file_verbose(file, line, source, __LINE__);
    for (const wreck_record& w : wreck_buffer) {
        if (w.shape == -1)
            continue;
        // Heading comes before shape, unlike in the record, and the height is left out. Four
        // numbers of up to 11 characters, three commas, the newline and the terminator make 49,
        // within the 64 bytes.
        std::snprintf(line, sizeof line, "%d,%d,%d,%d\n", w.x, w.y, w.heading, w.shape);
        write_string_file_verbose(file, line, source, __LINE__);
    }
}

void setup_wreck_ptr()
{
    // Slot 0 stands when no slot is empty, so the next wreck replaces that one.
    next_wreck_slot = 0;
    for (int32_t i = 0; i < wreck_ring_size; i++)
        if (wreck_buffer[i].shape == -1) {
            next_wreck_slot = i;
            return;
        }
}

void scan_wrecks()
{
    for (wreck_record& w : wreck_buffer) {
        if (w.shape == -1)
            continue;
        object_buffer_data data;
        data.wreck.wreck = &w;
        if (!file_in_depth_band(object_wreck, w.x, w.y, w.z, data))
            return;
    }
}

void draw_wreck_object(object_buffer_entry* entry)
{
    const wreck_record* w = entry->data.wreck.wreck;
    if (w)
        draw_placed_shape(&wreck_instance, &wreck_viewpoint, entry->range, w->x, w->y, w->z, w->shape, w->heading);
}

} // namespace skarn
