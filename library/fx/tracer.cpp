// library/fx/tracer.cpp
#include "library/fx/tracer.h"

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/effclip.h"
#include "library/3dvisual/nightvis.h"
#include "library/direct3d/d3dscene.h"
#include "library/fx/effect.h"
#include "library/maths/matrix.h"

namespace skarn {

// Draws a tracer as four textured quads crossing along its forward axis: a glow and a core across
// the right axis, then the same pair across the up axis. fx_tracer_fire picks the colours and
// calls draw_ribbon for each quad, which has MakeHalfQuad build the two long edges. All four go
// through the shared quad array, so each must be handed to the polygon fill before the next is
// laid out.
int32_t tracer_index = -1;

static constexpr int32_t streak_length = 51200;     // 200 feet
static constexpr int32_t glow_half_width = 2048;    // 8 feet
static constexpr int32_t core_half_width = 512;     // 2 feet
static constexpr uint32_t glow_alpha = 0x1f;
// The goggles' share of a tracer's glow, times 1 / range.
static constexpr float tracer_brightness = 1000.0f;

// The streak's colours: the core's near and far ends and the glow (whose alpha is glow_alpha).
struct tracer_colours {
    uint32_t near_end, far_end, glow;
};
// The core's far end repeats the near colour with alpha 0, so the streak fades out without
// changing hue.
static constexpr tracer_colours daylight_colours = {0xfff5e581u, 0x00f5e581u, 0xfff5e581u};
static constexpr tracer_colours night_vision_colours = {0xff00f000u, 0x0000f000u, 0xff00f000u};

// One of a Q31 axis's components times a length, rounded.
static int32_t along(const int32_t axis[3], int32_t i, int32_t length)
{
    return q31_mul(axis[i], length);
}

void MakeHalfQuad(vertex_record* a, vertex_record* b, const int32_t width_axis[3], const int32_t length_axis[3],
                  int32_t offset, int32_t length, const viewpoint* position)
{
    const int32_t origin[3] = {position->x, position->y, position->z};
    int32_t near_end[3], far_end[3];
    for (int32_t i = 0; i < 3; i++) {
        // The sums are made unsigned so that a position near the edge of the 32-bit range wraps
        // instead of overflowing.
        near_end[i] = static_cast<int32_t>(static_cast<uint32_t>(origin[i]) +
                                           static_cast<uint32_t>(along(width_axis, i, offset)));
        far_end[i] = static_cast<int32_t>(static_cast<uint32_t>(near_end[i]) +
                                          static_cast<uint32_t>(along(length_axis, i, length)));
    }
    set_eye_vertex(a, near_end);
    set_eye_vertex(b, far_end);
}

// One ribbon of the cross: near corners first, the far ones along the forward axis.
static void draw_ribbon(const viewpoint* world, const int32_t width_axis[3], int32_t half_width, uint32_t near_colour,
                        uint32_t far_colour, const Gtex* texture)
{
    const int32_t* forward = &world->matrix[3];
    // The second edge takes the negative offset and fills vertices 3 and 2, so 0 to 3 run round
    // the outline without crossing. A half-width of 2048 thus gives a ribbon 4096 units wide.
    MakeHalfQuad(&quad[0], &quad[1], width_axis, forward, half_width, streak_length, world);
    MakeHalfQuad(&quad[3], &quad[2], width_axis, forward, -half_width, streak_length, world);
    static const float us[4] = {0.0f, 1.0f, 1.0f, 0.0f}, vs[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int32_t i = 0; i < 4; i++) {
        quad[i].fu = us[i];
        quad[i].fv = vs[i];
        // Vertices 0 and 3 are the near corners, matching u = 0 above.
        quad[i].colour = (i == 0 || i == 3) ? near_colour : far_colour;
        quad[i].specular = 0xff000000u;
    }
    fill_3d_gouraud_shaded_double_sided_textured_polygon(&quad[0], texture);
}

int32_t fx_tracer_fire(object_3d_instance* instance, vertex_record*, viewpoint* world, int32_t)
{
    // With depth writes off, a ribbon drawn earlier cannot hide a later one where they cross. They
    // must be on again before returning.
    D3DZWriteDisable();
    const tracer_colours& c =
        (visual_configuration.flags & visual_night_vision) ? night_vision_colours : daylight_colours;
    // The table's glow alpha is masked off and replaced, so daylight 0xfff5e581 becomes
    // 0x1ff5e581.
    uint32_t glow = (c.glow & 0x00ffffffu) | glow_alpha << 24;
    const Gtex* texture = effect_texture(tracer_index);
    // The world matrix holds its axes as rows of three: right from 0, forward from 3 and up from
    // 6.
    const int32_t* right = &world->matrix[0];
    const int32_t* up = &world->matrix[6];
    draw_ribbon(world, right, glow_half_width, glow, glow, texture);
    draw_ribbon(world, right, core_half_width, c.near_end, c.far_end, texture);
    draw_ribbon(world, up, glow_half_width, glow, glow, texture);
    draw_ribbon(world, up, core_half_width, c.near_end, c.far_end, texture);
    // A round at the eye has no range to divide by.
    if (instance->range > 0)
        add_bright_thing_to_night_vision_fx_brightness(tracer_brightness / static_cast<float>(instance->range));
    D3DZWriteEnable();
    return 0;
}

} // namespace skarn
