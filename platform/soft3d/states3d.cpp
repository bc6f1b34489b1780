// platform/soft3d/states3d.cpp
#include "platform/soft3d/states3d.h"

#include "platform/soft3d/textures3d.h"

namespace platform {

// Holds the one record of the 3D device and turns it into the raster state a draw uses.
// known_state and valid_value judge an incoming state, and two more checks judge the targets; they
// answer yes or no and store nothing, so the caller writes the record. default_states fills in the
// starting values, and current_raster reads the record back out with the current texture.
// has_depth has to be set before default_states runs, since the default of the depth test is taken
// from it.
device_record device;

bool known_state(uint32_t state)
{
    // Ids are matched one by one rather than by range, so an id below state_count that is not
    // listed is refused too. The same ids get a default in default_states; one added here needs a
    // line there, or it reads as unset_state.
    switch (state) {
    case render_state_texture_address: case render_state_texture_perspective:
    case render_state_z_enable: case render_state_fill_mode: case render_state_shade_mode:
    case render_state_z_write_enable: case render_state_alpha_test_enable:
    case render_state_last_pixel: case render_state_source_blend: case render_state_dest_blend:
    case render_state_texture_map_blend: case render_state_cull_mode: case render_state_z_func:
    case render_state_alpha_ref: case render_state_alpha_func: case render_state_dither_enable:
    case render_state_alpha_blend_enable: case render_state_fog_enable:
    case render_state_specular_enable: case render_state_subpixel: case render_state_fog_colour:
    case render_state_colour_key_enable: case render_state_z_bias:
        return true;
    default:
        return false;
    }
}

bool valid_value(uint32_t state, uint32_t value)
{
    switch (state) {
    case render_state_texture_address: return value == texture_address_wrap || value == texture_address_clamp;
    case render_state_fill_mode: return value >= fill_point && value <= fill_solid;
    case render_state_shade_mode: return value == shade_flat || value == shade_gouraud;
    case render_state_source_blend:
    // A factor v is looked up as bit v - 1 of offered_blends. The range test comes first because 0
    // would shift by a wrapped-around count and 33 by 32, both undefined for a 32-bit value.
    case render_state_dest_blend: return value >= 1 && value <= 32 && (offered_blends >> (value - 1) & 1);
    case render_state_texture_map_blend:
        return value == texture_blend_decal || value == texture_blend_modulate ||
               value == texture_blend_modulate_alpha;
    case render_state_cull_mode: return value >= cull_none && value <= cull_counter_clockwise;
    case render_state_z_func:
    case render_state_alpha_func: return value >= compare_never && value <= compare_always;
    case render_state_alpha_ref: return value <= 255;
    case render_state_colour_key_enable: return value == 0;     // no colour keys here
    case render_state_z_bias: return value <= 16;
    case render_state_fog_colour: return true;
    // Ids that known_state refuses land here as well and pass with 0 or 1, so this answer means
    // something only for a known state.
    default: return value <= 1;                                 // the switches
    }
}

void default_states()
{
    for (uint32_t& s : device.states)
        s = unset_state;
    uint32_t* s = device.states;
    s[render_state_texture_address] = texture_address_wrap;
    s[render_state_texture_perspective] = 1;
    s[render_state_z_enable] = device.has_depth ? 1 : 0;
    s[render_state_fill_mode] = fill_solid;
    s[render_state_shade_mode] = shade_gouraud;
    s[render_state_z_write_enable] = 1;
    s[render_state_alpha_test_enable] = 0;
    s[render_state_last_pixel] = 1;
    s[render_state_source_blend] = blend_one;
    s[render_state_dest_blend] = blend_zero;
    s[render_state_texture_map_blend] = texture_blend_modulate;
    s[render_state_cull_mode] = cull_counter_clockwise;
    s[render_state_z_func] = compare_less_equal;
    s[render_state_alpha_ref] = 0;
    s[render_state_alpha_func] = compare_always;
    s[render_state_dither_enable] = 0;
    s[render_state_alpha_blend_enable] = 0;
    s[render_state_fog_enable] = 0;
    s[render_state_specular_enable] = 0;
    s[render_state_subpixel] = 1;
    s[render_state_fog_colour] = 0;
    s[render_state_colour_key_enable] = 0;
    s[render_state_z_bias] = 0;
    device.colour_op[0] = colour_op_modulate;
    device.colour_op[1] = colour_op_disable;
    device.mag_filter = device.min_filter = filter_nearest;
    device.mip_filter = mip_filter_none;
    device.texture = 0;
}

bool valid_colour_target(const colour_target& c)
{
    // A pixel takes 2 bytes, so a row of 640 needs a pitch of at least 1280. The size limit is
    // tested before the multiplication and keeps it far from overflow.
    return c.memory && c.width > 0 && c.height > 0 && c.width <= 16384 && c.height <= 16384 &&
           c.pitch >= c.width * 2;
}

bool valid_depth_target(const depth_target& d, const colour_target& c)
{
    // One float a pixel: 640 wide needs a pitch of 2560 or more. The depth target may be larger
    // than the colour target, not smaller, so that each colour pixel has a depth.
    return d.memory && d.width >= c.width && d.height >= c.height &&
           d.pitch >= d.width * static_cast<int32_t>(sizeof(float));
}

raster_state current_raster(bool do_not_clip)
{
    const uint32_t* st = device.states;
    raster_state s{};
    s.colour = device.colour.memory;
    s.colour_pitch = device.colour.pitch;
    s.depth = device.has_depth ? device.depth.memory : nullptr;
    s.depth_pitch = device.has_depth ? device.depth.pitch : 0;
    if (do_not_clip) {
        s.clip_x1 = 0, s.clip_y1 = 0, s.clip_x2 = device.colour.width, s.clip_y2 = device.colour.height;
    } else {
        s.clip_x1 = device.viewport.x, s.clip_y1 = device.viewport.y;
        s.clip_x2 = device.viewport.x + device.viewport.width;
        s.clip_y2 = device.viewport.y + device.viewport.height;
    }
    s.clamp_z = !do_not_clip;
    s.z_test = device.has_depth && st[render_state_z_enable] != 0;
    // Writing depends on the test: with z_enable off the depth write is off too, whatever the
    // write state says.
    s.z_write = s.z_test && st[render_state_z_write_enable] != 0;
    s.z_func = static_cast<uint8_t>(st[render_state_z_func]);
    // Each step is 1/65536, so the largest bias, 16, is about 0.000244.
    s.z_bias = static_cast<float>(st[render_state_z_bias]) / 65536.0f;
    s.alpha_test = st[render_state_alpha_test_enable] != 0;
    s.alpha_func = static_cast<uint8_t>(st[render_state_alpha_func]);
    s.alpha_ref = static_cast<uint8_t>(st[render_state_alpha_ref]);
    s.blend = st[render_state_alpha_blend_enable] != 0;
    s.source_blend = static_cast<uint8_t>(st[render_state_source_blend]);
    s.dest_blend = static_cast<uint8_t>(st[render_state_dest_blend]);
    s.fog = st[render_state_fog_enable] != 0;
    s.fog_colour = st[render_state_fog_colour] & 0xFFFFFF;
    s.specular = st[render_state_specular_enable] != 0;
    s.gouraud = st[render_state_shade_mode] == shade_gouraud;
    s.perspective = st[render_state_texture_perspective] != 0;
    s.wrap = st[render_state_texture_address] == texture_address_wrap;
    s.mag_linear = device.mag_filter == filter_linear;
    s.min_linear = device.min_filter == filter_linear;
    s.texture_blend = static_cast<uint8_t>(st[render_state_texture_map_blend]);
    s.cull = static_cast<uint8_t>(st[render_state_cull_mode]);
    s.fill = static_cast<uint8_t>(st[render_state_fill_mode]);
    s.last_pixel = st[render_state_last_pixel] != 0;
    s.texture = nullptr;
    // Only stage 0 decides here. If it is disabled, or find_texture does not accept the handle,
    // the state goes out with a null texture.
    if (device.colour_op[0] != colour_op_disable) {
        if (texture_slot* t = find_texture(device.texture)) {
            if (t->dirty)
                widen_texels(*t);
            // A pointer into the slot, not a copy: whoever keeps this state depends on the slot
            // keeping its raster and widened texels as they are.
            s.texture = &t->raster;
        }
    }
    return s;
}

} // namespace platform
