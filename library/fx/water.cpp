// library/fx/water.cpp
#include "library/fx/water.h"

#include <cmath>
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/effclip.h"
#include "library/3dvisual/nightvis.h"
#include "library/3dvisual/texload.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"

namespace skarn {

int32_t splash_texture_index = -1;

base bases[max_bases];
spout spouts[max_spouts];
splash splashes[max_splashes];
int32_t num_bases, num_spouts, num_splashes;

// The square every water polygon is drawn through; the clipper copies it and leaves it as it is.
static vertex_record w_quad[4];
static int32_t requests;

// The stash pictures after splash_texture_index.
enum : int32_t { misty_picture = 0, ripples_picture = 1, spout_picture = 2 };

static constexpr int32_t gravity = 8192;            // 32 feet a second squared
static constexpr int32_t impact_speed = -2560;      // a splash landing faster makes an impact
static constexpr double base_scale = 1.0 / 64.0;    // the ripples are drawn this much nearer the eye
static constexpr uint32_t splash_alpha = 0x50;
static constexpr uint32_t spout_top_alpha = 0x50, spout_foot_alpha = 0xc8, spout_mist_alpha = 0x96;
static constexpr int32_t spout_sheets = 25;

// Kept inside the int32 range: sums and products of speeds and sizes a caller may make huge.
static int32_t saturate(int64_t v)
{
    return static_cast<int32_t>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// Truncated towards zero; 0 for a value that is not a number.
static int32_t trunc_to_int(double v)
{
    if (!(v == v))
        return 0;
    return v >= 2147483647.0 ? INT32_MAX : v <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(v);
}

// value + rate x dt, the product rounded as Q31.
static int32_t advance(int32_t value, int32_t rate, int32_t dt)
{
    return saturate(int64_t{value} + q31_mul(rate, dt));
}

// ---- Pools and creation -------------------------------------------------------------------------

void init_splashes()
{
    for (base& b : bases)
        b = {};
    for (spout& s : spouts)
        s = {};
    for (splash& s : splashes)
        s = {};
    num_bases = num_spouts = num_splashes = 0;
    static const float corner_u[4] = {0.0f, 1.0f, 1.0f, 0.0f}, corner_v[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int32_t i = 0; i < 4; i++) {
        w_quad[i] = {};
        w_quad[i].fu = corner_u[i];
        w_quad[i].fv = corner_v[i];
        w_quad[i].next = i < 3 ? &w_quad[i + 1] : nullptr;
    }
}

// A scatter of -spread / 2 .. spread / 2 around 0 (towards the low end for spreads beyond
// rand's 15 bits); none for a spread that is not positive.
static int32_t scatter(int32_t spread)
{
    if (spread <= 0)
        return 0;
    return rand() % spread - spread / 2;
}

int32_t create_water_base(int32_t x, int32_t y, int32_t z, int32_t, int32_t, int32_t vz, int32_t growth,
                          int32_t spread)
{
    requests++;
    if (!(visual_configuration.flags & visual_splashes) || num_bases >= max_bases)
        return 0;
    for (base& b : bases) {
        if (b.in_use == 1)
            continue;
        b = {x, y, z, growth, 0, 1, 0, spread};
        break;
    }
    // The splashes leave at the impact's own upward speed: a caller hands the speed of a bounce.
    for (int32_t i = 0; i < splashes_per_base; i++) {
        int32_t vx = scatter(spread);
        int32_t vy = scatter(spread);
        create_water_splash(x, y, 0, vx, vy, vz);
    }
    create_water_spout(x, y, 0, saturate(int64_t{10} * growth), growth);
    num_bases++;
    return 1;
}

void create_water_spout(int32_t x, int32_t y, int32_t z, int32_t, int32_t size)
{
    if (num_spouts >= max_spouts)
        return;
    for (spout& s : spouts) {
        if (s.in_use == 1)
            continue;
        s = {x, y, z, trunc_to_int(1.4 * size), trunc_to_int(0.07 * size), 0, 0, 0, 1};
        num_spouts++;
        return;
    }
}

void create_water_splash(int32_t x, int32_t y, int32_t z, int32_t vx, int32_t vy, int32_t vz)
{
    if (num_splashes >= max_splashes)
        return;
    for (splash& s : splashes) {
        if (s.in_use == 1)
            continue;
        s = {x, y, z, vx, vy, vz, 0, {0, 0}, 0, 1, rand() % 200 + 1};
        num_splashes++;
        return;
    }
}

int32_t water_base_requests()
{
    return requests;
}

// ---- Updates --------------------------------------------------------------------------------------

void UpdateSplashes()
{
    int32_t dt = visual_delta_time;
    for (splash& s : splashes) {
        if (s.in_use != 1)
            continue;
        s.x = advance(s.x, s.vx, dt);
        s.y = advance(s.y, s.vy, dt);
        s.z = advance(s.z, s.vz, dt);
        s.size = advance(s.size, s.growth, dt);
        s.vx = trunc_to_int(s.vx * 0.98);
        s.vy = trunc_to_int(s.vy * 0.98);
        s.vz = advance(s.vz, -gravity, dt);
        if (s.z > 0)
            continue;
        s.in_use = 0;
        num_splashes--;
        if (s.vz >= impact_speed)
            continue;
        // Landing fast: a small impact of its own, its splashes thrown back up.
        s.z = 0;
        s.vz = trunc_to_int(-0.8 * s.vz);
        int32_t growth = (rand() % 15) * 256 + 1280;
        int32_t spread = (rand() % 50) * 256 + 1280;
        create_water_base(s.x, s.y, 0, s.vx, s.vy, s.vz, growth, spread);
    }
}

void UpdateBases()
{
    int32_t dt = visual_delta_time;
    for (base& b : bases) {
        if (b.in_use != 1)
            continue;
        b.size = advance(b.size, b.growth, dt);
        b.age = saturate(int64_t{b.age} + visual_clock_ticks);
        if (b.size < b.maximum)
            continue;
        b.in_use = 0;
        num_bases--;
    }
}

void UpdateSpouts()
{
    int32_t dt = visual_delta_time;
    for (spout& s : spouts) {
        if (s.in_use != 1)
            continue;
        s.height = advance(s.height, s.rise, dt);
        s.rise = advance(s.rise, -gravity, dt);
        s.radius = advance(s.radius, s.widening, dt);
        if (s.height > 0)
            continue;
        s.in_use = 0;
        num_spouts--;
    }
}

void ProcessWateryStuff()
{
    UpdateSplashes();
    UpdateBases();
    UpdateSpouts();
}

// ---- Drawing --------------------------------------------------------------------------------------

// White, or the goggles' colour under night vision.
static uint32_t water_colour()
{
    if (!(visual_configuration.flags & visual_night_vision))
        return 0xFFFFFFu;
    return (static_cast<uint32_t>(nightvfx_r) & 0xFF) << 16 | (static_cast<uint32_t>(nightvfx_g) & 0xFF) << 8 |
           (static_cast<uint32_t>(nightvfx_b) & 0xFF);
}

// A world point into the frame's eye space (world units, x right, y ahead, z up), times scale.
static void place_corner(vertex_record* v, double wx, double wy, double wz, double scale = 1.0)
{
    double d[3] = {wx - vp.x, wy - vp.y, wz - vp.z};
    const int32_t* m = a_factors;
    double k = scale / 2147483648.0;
    v->fx = static_cast<float>((m[0] * d[0] + m[1] * d[1] + m[2] * d[2]) * k);
    v->fy = static_cast<float>((m[3] * d[0] + m[4] * d[1] + m[5] * d[2]) * k);
    v->fz = static_cast<float>((m[6] * d[0] + m[7] * d[1] + m[8] * d[2]) * k);
}

static void set_quad_colour(uint32_t argb)
{
    for (vertex_record& v : w_quad) {
        v.colour = argb;
        v.specular = 0xff000000u;
    }
}

// A horizontal square at surface level around (x, y), corners (-, -), (+, -), (+, +), (-, +).
static void draw_surface_square(double x, double y, double half, uint32_t argb, int32_t picture, double scale)
{
    static const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (int32_t i = 0; i < 4; i++)
        place_corner(&w_quad[i], x + sx[i] * half, y + sy[i] * half, 0.0, scale);
    set_quad_colour(argb);
    fill_3d_gouraud_shaded_double_sided_textured_polygon(w_quad, get_game_texture_slot(splash_texture_index, picture));
}

void DrawBases()
{
    uint32_t colour = water_colour();
    for (const base& b : bases) {
        if (b.in_use != 1)
            continue;
        double grown = b.maximum > 0 ? static_cast<double>(b.size) / b.maximum : 1.0;
        double a = 200.0 - grown * 200.0;
        uint32_t alpha = a <= 0.0 ? 0 : a >= 255.0 ? 255 : static_cast<uint32_t>(a);
        draw_surface_square(b.x, b.y, b.size, alpha << 24 | colour, ripples_picture, base_scale);
        draw_surface_square(b.x, b.y, trunc_to_int(0.6 * b.size), (alpha / 2) << 24 | colour, ripples_picture,
                            base_scale);
    }
}

// Files the position as a water entry when its depth lies inside the configuration's limits;
// false when the object buffer is full.
static bool file_water(int32_t x, int32_t y, int32_t z, int32_t kind, int32_t index)
{
    vec3d d = {static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(vp.x)),
               static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(vp.y)),
               static_cast<int32_t>(static_cast<uint32_t>(z) - static_cast<uint32_t>(vp.z))};
    vec3d e;
    mat_mul_vec3d(a_factors, &d, &e);
    if (!(visual_configuration.near_depth_limit < e.y && e.y < visual_configuration.far_depth_limit))
        return true;
    object_buffer_entry* entry = get_object_buffer_space();
    if (!entry)
        return false;
    int32_t r = get_approx_3d_range(d.x, d.y, d.z);
    entry->type = object_water;
    entry->range = e.y < 0 ? -r : r;
    entry->data.water = {kind, index};
    distance_sort_object(entry);
    return true;
}

void ScanSpouts()
{
    for (int32_t i = 0; i < max_spouts; i++)
        if (spouts[i].in_use == 1 && !file_water(spouts[i].x, spouts[i].y, spouts[i].z, water_spout, i))
            return;
}

void ScanSplashes()
{
    for (int32_t i = 0; i < max_splashes; i++)
        if (splashes[i].in_use == 1 && !file_water(splashes[i].x, splashes[i].y, splashes[i].z, water_splash, i))
            return;
}

void ScanWateryStuff()
{
    DrawBases();
    ScanSpouts();
    ScanSplashes();
}

void DrawSplash(int32_t index)
{
    if (index < 0 || index >= max_splashes)
        return;
    const splash& s = splashes[index];
    vertex_record centre;
    place_corner(&centre, s.x, s.y, s.z);
    static const float sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
    float half = static_cast<float>(s.size);
    for (int32_t i = 0; i < 4; i++) {
        w_quad[i].fx = centre.fx + sx[i] * half;
        w_quad[i].fy = centre.fy;
        w_quad[i].fz = centre.fz + sz[i] * half;
    }
    set_quad_colour(splash_alpha << 24 | water_colour());
    fill_3d_gouraud_shaded_double_sided_textured_polygon(w_quad, get_game_texture_slot(splash_texture_index));
}

void DrawSpout(int32_t index)
{
    if (index < 0 || index >= max_spouts)
        return;
    const spout& s = spouts[index];
    uint32_t colour = water_colour();
    // The spout's own generator, seeded with its x, draws the same sheets every frame and
    // leaves the shared one alone.
    uint32_t seed = static_cast<uint32_t>(s.x);
    double r = s.radius, t = trunc_to_int(1.9 * s.radius);
    const double quarter = 1.5707963267948966;
    const Gtex* sheet = get_game_texture_slot(splash_texture_index, spout_picture);
    for (int32_t n = 0; n < spout_sheets; n++) {
        double a = lcg_random(&seed);
        // Top edge at the spout's height, bottom edge back at surface level.
        place_corner(&w_quad[0], s.x + t * std::sin(a), s.y - t * std::cos(a), s.height);
        place_corner(&w_quad[1], s.x + t * std::sin(a + quarter), s.y - t * std::cos(a + quarter), s.height);
        place_corner(&w_quad[2], s.x + r * std::sin(a + quarter), s.y - r * std::cos(a + quarter), 0.0);
        place_corner(&w_quad[3], s.x + r * std::sin(a), s.y - r * std::cos(a), 0.0);
        set_quad_colour(spout_foot_alpha << 24 | colour);
        w_quad[0].colour = w_quad[1].colour = spout_top_alpha << 24 | colour;
        fill_3d_gouraud_shaded_double_sided_textured_polygon(w_quad, sheet);
    }
    draw_surface_square(s.x, s.y, t, spout_mist_alpha << 24 | colour, misty_picture, 1.0);
}

} // namespace skarn
