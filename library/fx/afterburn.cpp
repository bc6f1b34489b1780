// library/fx/afterburn.cpp
#include "library/fx/afterburn.h"

#include <cmath>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/effclip.h"
#include "library/3dvisual/line3d.h"
#include "library/direct3d/d3dscene.h"
#include "library/fx/effect.h"
#include "library/fx/lensflare.h"
#include "library/maths/random.h"

namespace skarn {

int32_t lafter_start[3], lafter_end[3], rafter_start[3], rafter_end[3];
float left_ab_radius, right_ab_radius;

// The flame picture, a soft disc ("3ddata\circle2.raw"), two after the first lens-flare picture.
static constexpr int32_t flame_texture_offset = 2;
static constexpr double degree = 3.14159265358979323846 / 180.0;
// The core quads show the disc upright, u growing along the eye's x and v along its z.
static constexpr double core_texture_angle = 225.0 * degree;
static constexpr int32_t core_quads = 40, glow_quads = 50;
static constexpr double corner_phase_step = 0.3;    // radians between a quad's corners
static constexpr double quad_phase_step = 1.2;      // and between one quad and the next

static void copy_position(int32_t to[3], const int32_t from[3])
{
    for (int32_t i = 0; i < 3; i++)
        to[i] = from[i];
}

void set_left_after_burner(const int32_t start[3], const int32_t end[3], float radius)
{
    copy_position(lafter_start, start);
    copy_position(lafter_end, end);
    left_ab_radius = radius;
}

void set_right_after_burner(const int32_t start[3], const int32_t end[3], float radius)
{
    copy_position(rafter_start, start);
    copy_position(rafter_end, end);
    right_ab_radius = radius;
}

// Night vision shows a colour as its green brightness alone.
static uint32_t night_vision_colour(uint32_t rgb)
{
    double g = 0.299 * colour_channel(rgb, 16) + 0.596 * colour_channel(rgb, 8) + 0.212 * colour_channel(rgb, 0);
    int32_t green = static_cast<int32_t>(g);
    green = green < 0 ? 0 : green > 255 ? 255 : green;
    return static_cast<uint32_t>(green) << 8;
}

// From colour a towards colour b by the fraction, channel by channel, with the alpha on top.
static uint32_t blend_colour(uint32_t a, uint32_t b, double fraction, double alpha)
{
    uint32_t out = static_cast<uint32_t>(static_cast<int32_t>(alpha)) << 24;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        int32_t ca = colour_channel(a, shift), cb = colour_channel(b, shift);
        out |= static_cast<uint32_t>(static_cast<int32_t>(ca + (cb - ca) * fraction)) << shift;
    }
    return out;
}

// The shimmer: each corner's depth swings by its own phase.
struct flame_quad {
    double x, y, z;         // centre, eye space
    double half_size;
    double swing;           // depth swing
    double texture_angle;   // radians
    uint32_t colour;
};

static void draw_flame_quad(const flame_quad& q, double* phase, const Gtex* texture)
{
    static const double sx[4] = {-1.0, 1.0, 1.0, -1.0}, sz[4] = {-1.0, -1.0, 1.0, 1.0};
    for (int32_t k = 0; k < 4; k++) {
        vertex_record& v = quad[k];
        v.fx = static_cast<float>(q.x + sx[k] * q.half_size);
        v.fy = static_cast<float>(q.y + q.swing * std::sin(*phase + corner_phase_step * k));
        v.fz = static_cast<float>(q.z + sz[k] * q.half_size);
        double a = q.texture_angle + 90.0 * degree * k;
        v.fu = static_cast<float>(0.5 + 0.5 * std::cos(a));
        v.fv = static_cast<float>(0.5 + 0.5 * std::sin(a));
        v.colour = q.colour;
    }
    fill_3d_gouraud_shaded_double_sided_textured_polygon(&quad[0], texture);
    *phase += quad_phase_step;
}

void AfterBurner(float radius, const int32_t start[3], const int32_t end[3], uint32_t core_colour,
                 uint32_t inner_colour, uint32_t outer_colour)
{
    if (!(visual_configuration.flags & visual_afterburner))
        return;
    D3DZWriteDisable();
    if (visual_configuration.flags & visual_night_vision) {
        core_colour = night_vision_colour(core_colour);
        inner_colour = night_vision_colour(inner_colour);
        outer_colour = night_vision_colour(outer_colour);
    }
    // The caller's positions stay in the world: a state drawn again unchanged draws the same.
    vec3d s = world_to_eye(start), e = world_to_eye(end);
    double dx = static_cast<double>(e.x) - s.x, dy = static_cast<double>(e.y) - s.y, dz = static_cast<double>(e.z) - s.z;
    double phase = visual_clock_time;
    const Gtex* texture = effect_texture(flare_index + flame_texture_offset);

    for (int32_t i = 0; i < core_quads; i++) {
        double along = 0.025 * i, sq = 0.02 * i;
        flame_quad q = {s.x + dx * along,
                        s.y + dy * along,
                        s.z + dz * along,
                        (1.0 - sq * sq) * radius * 0.6,
                        400.0 - 13.333 * i,
                        core_texture_angle,
                        blend_colour(core_colour, inner_colour, 0.025 * i, 40.0 - 0.5 * i)};
        draw_flame_quad(q, &phase, texture);
    }
    for (int32_t i = 0; i < glow_quads; i++) {
        double along = 0.02 * i, sq = i / 60.0;
        flame_quad q = {s.x + dx * along,
                        s.y + dy * along,
                        s.z + dz * along,
                        (1.0 - sq * sq) * radius * 1.5,
                        300.0 - 6.0 * i,
                        (skarn::rand() % 360) * degree,
                        blend_colour(core_colour, outer_colour, 0.02 * i, 30.0 - 0.2 * i)};
        draw_flame_quad(q, &phase, texture);
    }
}

void TankMuzzle(const int32_t position[3])
{
    vec3d p = world_to_eye(position);
    vertex_record a{}, b{};
    a.x = static_cast<int32_t>(p.x * view_fov_scaler);
    a.y = p.y;
    a.z = static_cast<int32_t>(p.z * view_fov_scaler);
    b.x = a.x;
    b.y = a.y;
    b.z = a.z;
    clip_3d_line(&a, &b);
}

} // namespace skarn
