// platform/soft3d/queue3d.h
#pragma once
#include <cstdint>

#include "platform/device3d.h"
#include "platform/soft3d/raster3d.h"

// The queue of the 3D device and the drawing of it by bands of rows (see bands3d.h).
// Drawing is deferred: draws and clears queue up with a copy of their state and vertices, and
// the queue is later run in order for each band of rows.

namespace platform {

enum class command_kind : uint8_t { primitive, clear };
struct command {
    command_kind kind;
    uint32_t state;             // index into the queue's states
    uint32_t type;
    int32_t first, count;       // vertices
    int32_t x1, y1, x2, y2;     // clear
    bool clear_colour, clear_depth;
    uint16_t pixel;
    float z;
};

// Queues the command for the bands, so that even one thread draws a band of rows at a time,
// which keeps the rows in the cache through all the layers of a frame.
void submit(const command& c, const raster_state& s, const tl_vertex* vertices);
// Whether set_device_threads was called; create_device chooses the threads otherwise.
bool device_threads_chosen();

} // namespace platform
