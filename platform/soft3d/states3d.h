// platform/soft3d/states3d.h
#pragma once
#include <cstdint>

#include "platform/device3d.h"
#include "platform/soft3d/raster3d.h"

// The record of the 3D device: whether it exists and is in a scene, its targets and viewport,
// its render and texture stage states. Here the states and targets a call brings are checked,
// the states start at their defaults, and the raster state a draw is queued with is made of them.

namespace platform {

// The blend factors the device offers, a bit (1 << (factor - 1)) each.
constexpr uint32_t offered_blends = 1u << (blend_zero - 1) | 1u << (blend_one - 1) |
                                    1u << (blend_source_alpha - 1) |
                                    1u << (blend_inverse_source_alpha - 1);

constexpr uint32_t state_count = 64;
constexpr uint32_t unset_state = 0xFFFFFFFFu;

struct device_record {
    bool exists;
    bool scene;
    colour_target colour;
    depth_target depth;
    bool has_depth;
    viewport_rect viewport;
    uint32_t states[state_count];
    uint32_t colour_op[2];
    uint32_t mag_filter, min_filter, mip_filter;
    texture_id texture;
};
extern device_record device;

// Whether the render state is one the device has, and the value one it offers for it.
bool known_state(uint32_t state);
bool valid_value(uint32_t state, uint32_t value);
// The render and stage states of a new device.
void default_states();
bool valid_colour_target(const colour_target& c);
bool valid_depth_target(const depth_target& d, const colour_target& c);
// The raster state of the device's states now, with its texture's texels widened if they were
// written since; do_not_clip clips to the target rather than the viewport.
raster_state current_raster(bool do_not_clip);

} // namespace platform
