// library/fx/wakes.cpp
#include "library/fx/wakes.h"

#include <cmath>
#include <cstring>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/effclip.h"
#include "library/3dvisual/texload.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"

namespace skarn {

// Runs a fixed pool of flat sea squares that grow and fade with age. create_water_wake fills a
// free slot, UpdateSpares ages the slots and releases finished ones, and DrawSpares turns each
// live slot into a textured polygon. The drawing goes through one shared square, so init_wakes has
// to run before the first draw. num_wake_ps must stay equal to the number of slots with in_use
// set. The per-ship table cleared by reset_wake is separate from this pool.
wake_particle wake_p[max_wake_particles];
int32_t num_wake_ps;
ship_wake_record ship_wakes[max_ship_wakes];
int32_t ship_wake_count;

// The square every particle is drawn with (the water effects keep a list of the same name).
static vertex_record w_quad[4];

static constexpr double degrees_per_unit = 360.0 / 4294967296.0;
// Corners turn by degrees of 1/57 radian.
static constexpr double radians_per_degree = 0.017543859;
// Wakes are placed in eye space at 1/64 scale.
static constexpr double eye_scale = 0.015625;
static constexpr double full_alpha = 180.0;

void init_wakes()
{
    num_wake_ps = 0;
    std::memset(wake_p, 0, sizeof wake_p);
    static constexpr float corner_u[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static constexpr float corner_v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int32_t i = 0; i < 4; i++) {
        w_quad[i] = {};
        w_quad[i].fu = corner_u[i];
        w_quad[i].fv = corner_v[i];
        // Drawing rewrites only positions and colours, so the texture coordinates and links set
        // here have to last. The null link ends the corner list.
        w_quad[i].next = i < 3 ? &w_quad[i + 1] : nullptr;
    }
}

void create_water_wake(int32_t x, int32_t y, int32_t z, int32_t start_size, int32_t a, int32_t end_size, int32_t b,
                       int32_t lifetime, int32_t texture, int32_t heading)
{
    if (num_wake_ps >= max_wake_particles)
        return;
    for (wake_particle& p : wake_p) {
        if (p.in_use)
            continue;
        // Values follow the struct's declaration order: age starts at 0, in_use at 1, and a and b
        // land in reserved fields. Reordering wake_particle would misplace them without an error.
        p = {x, y, z, 0, 0, 1, lifetime, texture, heading, start_size, a, end_size, b};
        num_wake_ps++;
        return;
    }
}

void UpdateSpares()
{
    for (wake_particle& p : wake_p) {
        if (!p.in_use)
            continue;
        // The sum is made unsigned so that an overflow wraps instead of being undefined.
        p.age = static_cast<int32_t>(static_cast<uint32_t>(p.age) + static_cast<uint32_t>(visual_clock_ticks));
        if (p.age >= p.lifetime) {
            p.in_use = 0;
            num_wake_ps--;
        }
    }
}

// A world point at sea level into eye space, at the wakes' scale.
static void place_corner(vertex_record* v, double x, double y)
{
    // Height is taken as 0 here, so a particle's own z has no effect on where it is drawn.
    double d[3] = {x - vp.x, y - vp.y, 0.0 - vp.z};
    double e[3];
    for (int i = 0; i < 3; i++)
        e[i] = (a_factors[3 * i] * d[0] + a_factors[3 * i + 1] * d[1] + a_factors[3 * i + 2] * d[2]) / 2147483648.0;
    v->fx = static_cast<float>(e[0] * eye_scale);
    v->fy = static_cast<float>(e[1] * eye_scale);
    v->fz = static_cast<float>(e[2] * eye_scale);
}

static void draw_particle(const wake_particle& p)
{
    // A particle given no life is drawn as at its end.
    double f = p.lifetime > 0 ? double(p.age) / p.lifetime : 1.0;
    // With sizes 100 to 500 and age 25 of 100, f is 0.25, the half-diagonal 200 and the alpha 135.
    double r = std::trunc(p.start_size + (double(p.end_size) - p.start_size) * f);
    uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(std::trunc(full_alpha - full_alpha * f))) & 0xFF;
    // A heading of 0x40000000 is a quarter turn and brings the base from 220 down to 130 degrees.
    double base = 220.0 - p.heading * degrees_per_unit;
    for (int32_t i = 0; i < 4; i++) {
        double a = (base + 90.0 * i) * radians_per_degree;
        place_corner(&w_quad[i], p.x + r * std::sin(a), p.y + r * std::cos(a));
        w_quad[i].colour = alpha << 24 | 0xFFFFFF;
        w_quad[i].specular = 0xFF000000u;
    }
    fill_3d_gouraud_shaded_double_sided_textured_polygon(w_quad, get_game_texture_slot(p.texture));
}

void DrawSpares()
{
    for (const wake_particle& p : wake_p)
        if (p.in_use)
            draw_particle(p);
}

void ProcessWakes()
{
    UpdateSpares();
}

void ScanWakes()
{
    DrawSpares();
}

void reset_wake()
{
    std::memset(ship_wakes, 0, sizeof ship_wakes);
    ship_wake_count = 0;
}

} // namespace skarn
