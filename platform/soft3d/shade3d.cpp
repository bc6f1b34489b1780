// platform/soft3d/shade3d.cpp
#include "platform/soft3d/shade3d.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace platform {

// Turns a raster_state into the pixel_setup that the pixel loop reads. The alpha function becomes
// a range with an optional inversion, and the texture gives its masks, scales and addressing mode.
// The values listed here are then copied across whole rows, in the order of the lane enum, so this
// has to run after they are all set.
static void repeat_lanes(pixel_setup& p)
{
    auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
    const uint32_t values[pixel_lane_count] = {
        bits(p.z_bias), bits(p.scale_u), bits(p.scale_v), p.last_x, p.last_y, static_cast<uint32_t>(p.pitch),
        p.alpha_lo_halves, p.alpha_hi_halves, p.fog_br, p.fog_ga,
    };
    for (int k = 0; k < pixel_lane_count; ++k)
        for (int i = 0; i < lane_row_width; ++i)
            p.lanes.row[k][i] = values[k];
}

// 0 wrap with a power-of-two mask, 1 wrap, 2 clamp.
static int32_t texture_address(const raster_texture& t, bool wrap)
{
    // One mode serves both axes, so both sizes must be powers of two; a size of 1 counts, with
    // mask 0.
    bool pow2 = (t.width & (t.width - 1)) == 0 && (t.height & (t.height - 1)) == 0;
    return !wrap ? 2 : pow2 ? 0 : 1;
}

static bool texture_narrow(const raster_texture& t)
{
    return t.pitch < 32768 && t.height < 32768;
}

bool wrapped_bilinear(const raster_state& s)
{
    return s.texture && texture_address(*s.texture, s.wrap) == 0 && texture_narrow(*s.texture) && s.mag_linear &&
           s.min_linear;
}

void make_pixel_setup(const raster_state& s, pixel_setup& p)
{
    // Every field before the lanes cleared; repeat_lanes writes every lane.
    std::memset(static_cast<void*>(&p), 0, offsetof(pixel_setup, lanes));
    p.fog = widen_argb(s.fog_colour & 0xFFFFFF);
    uint32_t fog = s.fog_colour & 0xFFFFFF;
    p.fog_br = fog & 0xFF00FF;
    p.fog_ga = (fog >> 8) & 0xFF;
    p.z_bias = s.z_bias;
    p.clamp_z = s.clamp_z;
    // shade stores through its depth pointer whenever this is set, so it needs a depth buffer.
    p.z_write = s.z_write && s.depth;
    p.specular = s.specular;
    p.z_func = s.z_func;
    // The alpha functions as ranges of passing alpha.
    uint32_t ref = s.alpha_ref, lo = 0, hi = 255;
    bool never = false;
    switch (s.alpha_test ? uint32_t{s.alpha_func} : uint32_t{compare_always}) {
    case compare_never: never = true; break;
    // With ref 0, hi wraps below zero, but never then replaces the range.
    case compare_less: never = ref == 0, hi = ref - 1; break;
    case compare_equal: lo = hi = ref; break;
    case compare_less_equal: hi = ref; break;
    case compare_greater: never = ref == 255, lo = ref + 1; break;
    case compare_not_equal: lo = hi = ref, p.alpha_invert = true; break;
    case compare_greater_equal: lo = ref; break;
    default: break;
    }
    // The full range inverted rejects every alpha.
    if (never)
        lo = 0, hi = 255, p.alpha_invert = true;
    p.alpha_lo = lo;
    // For greater-equal with ref 100, lo is 100 and span 155: alpha 99 wraps to a huge difference
    // and fails.
    p.alpha_span = hi - lo;
    p.alpha_lo_halves = lo << 16 | lo;
    p.alpha_hi_halves = hi << 16 | hi;
    p.texture_blend = s.texture_blend;
    p.source_blend = s.source_blend;
    p.dest_blend = s.dest_blend;
    if (!s.texture) {
        // The clearing above stops short of the lanes, so they need filling even without a
        // texture.
        repeat_lanes(p);
        return;
    }
    p.texels = s.texture->texels;
    p.width = s.texture->width;
    p.height = s.texture->height;
    p.pitch = s.texture->pitch;
    p.last_x = static_cast<uint32_t>(p.width - 1);
    p.last_y = static_cast<uint32_t>(p.height - 1);
    p.address = texture_address(*s.texture, s.wrap);
    p.narrow = texture_narrow(*s.texture);
    p.linear = s.mag_linear;
    p.scale_u = static_cast<float>(p.width) * 256.0f;
    p.scale_v = static_cast<float>(p.height) * 256.0f;
    // The centre of texel 3 lies at 3.5 * 256 = 896; less 128 that is 768, texel 3 with fraction
    // 0.
    p.offset = p.linear ? -128.0f : 0.0f;
    repeat_lanes(p);
}

} // namespace platform
