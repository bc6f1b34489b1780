// library/fx/simpart.cpp
#include "library/fx/simpart.h"

#include <cmath>
#include <cstdlib>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/clip3d.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dscene.h"
#include "library/maths/random.h"

namespace skarn {

// Keeps a box of rain streaks placed relative to the eye. init_rain_effects scatters a stash from
// create_lamina_stash; each draw_rain_effect call hands it to draw_effect_particles, which lays
// out and range-tests every record before running the move routines. move_rain depends on that
// order, as it reads the out-of-range count to choose between drifting a streak and placing it
// anew. It also reads vp_diff and the norm_dir values, which must hold the eye's latest movement
// by then.
static const char source[] = "\\library\\fx\\simpart";

viewpoint old_vp;
int32_t vp_diff[3];
double norm_dir_x, norm_dir_y, norm_dir_z;

effect_particle* rain_particles;
effect_particle* snow_particles;
double sway_x, sway_y;

static constexpr int32_t particle_data_size = 8;
static constexpr int32_t box_depth = 1000;
// Angles turn into radians by 1/57.
static constexpr double radians_per_degree = 1.0 / 57.0;
static constexpr float fade_step = 0.05f;
static constexpr float fade_limit = 0.8f;

effect_particle* create_lamina_stash(int32_t data_size, int32_t count)
{
    if (count < 1 || data_size < 0)
        return nullptr;
    auto* stash = static_cast<effect_particle*>(std::calloc(static_cast<size_t>(count), sizeof(effect_particle)));
    if (!stash)
        return nullptr;
    for (int32_t i = 0; i < count; i++) {
        // A block of no bytes is still a block of its own.
        stash[i].data = std::calloc(1, data_size ? static_cast<size_t>(data_size) : 1);
        if (stash[i].data)
            continue;
        // Index i is the one that failed, so blocks 0 to i - 1 and the array are freed.
        free_lamina_stash(stash, i);
        return nullptr;
    }
    stash[0].first = 1.0f;
    stash[0].fade = 0.5f;
    stash[0].data_size = data_size;
    return stash;
}

void free_lamina_stash(effect_particle* stash, int32_t count)
{
    if (!stash)
        return;
    // The blocks go first, because the array holds the pointers to them.
    for (int32_t i = 0; i < count; i++)
        std::free(stash[i].data);
    std::free(stash);
}

void init_rain_effects()
{
    free_lamina_stash(rain_particles, rain_particle_count);
    rain_particles = create_lamina_stash(particle_data_size, rain_particle_count);
    if (!rain_particles) {
        debug_log_fatal_long("Can't allocate memory for rain particles", source, 94);
        return;
    }
    for (int32_t i = 0; i < rain_particle_count; i++) {
        effect_particle& p = rain_particles[i];
        p.x = rand() % 800 - 400;
        p.y = rand() % 800 - 400;
        // Starting depths run from 250 to 749, inside the box, so a new streak passes its first
        // range test.
        p.depth = rand() % 500 + 250;
        p.size = static_cast<float>(rand() % 100 + 150);
        p.angle = 0.0f;
        p.fade = 0.0f;
        p.spin = static_cast<float>(rand() % 10 - 5);
        p.move = move_rain;
    }
}

void init_snow_effects()
{
    // The snow stash is sized by rain_particle_count too, so making and freeing must keep using
    // the same count.
    free_lamina_stash(snow_particles, rain_particle_count);
    snow_particles = create_lamina_stash(particle_data_size, rain_particle_count);
    if (!snow_particles)
        debug_log_fatal_long("Can't allocate memory for snow particles", source, 126);
}

void draw_rain_effect()
{
    if (!rain_particles)
        return;
    set_2d_viewport_and_window(0, 0, 640, 480, 0, 0, 640, 480);
    draw_effect_particles(rain_particles, rain_particle_count);
}

// The streak's square in the design screen, textured by its turn; the square is left in quad.
static void lay_out_streak(const effect_particle& p)
{
    // The scale q falls linearly with depth and applies twice to the size, once in h and once in
    // the projection. Depth 750, size 200 and x 100 give q 0.5, h 200, and edges at 270 and 470.
    double q = 1.0 - p.depth / 1500.0;
    double h = p.size * (q + 0.5);
    int32_t x0 = static_cast<int32_t>(std::trunc((p.x - h) * q + 320));
    int32_t x1 = static_cast<int32_t>(std::trunc((p.x + h) * q + 320));
    int32_t y0 = static_cast<int32_t>(std::trunc((p.y - h) * q + 240));
    int32_t y1 = static_cast<int32_t>(std::trunc((p.y + h) * q + 240));
    const int32_t xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
    for (int32_t k = 0; k < 4; k++) {
        vertex_record& v = quad[k];
        // The square stays upright while its texture coordinates go round a circle, a nominal 90
        // degrees per corner. At angle 0 the first corner gets u 2097152 and v 4194304.
        double phi = (p.angle + 90.0 * k) * radians_per_degree;
        v.x = xs[k];
        v.y = ys[k];
        v.z = 1;
        v.colour = 0x00FFFFFF;
        v.u = static_cast<int32_t>(std::trunc(2097152.0 * std::sin(phi) + 2097152.0));
        v.v = static_cast<int32_t>(std::trunc(2097152.0 * std::cos(phi) + 2097152.0));
    }
}

void draw_effect_particles(effect_particle* stash, int32_t count)
{
    if (!stash)
        return;
    D3DBeginScene();
    D3DTextureWrapOn();
    for (int32_t i = 0; i < count; i++) {
        effect_particle& p = stash[i];
        lay_out_streak(p);
        if (p.depth > 0 && p.depth < box_depth) {
            p.out_of_range = 0;
            p.out_of_range_count = 0;
        } else {
            p.out_of_range = 1;
            p.out_of_range_count++;
        }
    }
    D3DTextureWrapOff();
    D3DEndScene();
    // Moving waits until all tests are done, so a streak that a move takes out of the box is laid
    // out once more before it is reborn.
    for (int32_t i = 0; i < count; i++)
        if (stash[i].move)
            stash[i].move(&stash[i]);
}

void move_rain(effect_particle* particle)
{
    effect_particle& p = *particle;
    double m = p.depth * 0.001;
    // Between depths 0 and 1000 the sideways sway grows from 0 to about 3, while sway_y stays
    // close to 24.
    sway_x = 43.0 * std::sin(4.0 * m / 57.0);
    sway_y = 24.0 * std::cos(5.0 * m / 57.0);
    if (p.out_of_range_count) {
        // Reborn ahead of the eye's motion.
        p.x = static_cast<int32_t>(std::trunc(rand() % 900 - 450 + norm_dir_x * 500.0));
        p.y = static_cast<int32_t>(std::trunc(rand() % 900 - 450 + norm_dir_z * 500.0));
        // Moving forward or standing still gives depths 550 to 849, moving backward 150 to 449.
        // Both lie inside the box, so the next test clears the count.
        p.depth = norm_dir_y >= 0.0 ? rand() % 300 + 550 : rand() % 300 + 150;
        p.fade = 0.0f;
        return;
    }
    p.x = static_cast<int32_t>(std::trunc(p.x - (vp_diff[0] / 64 + sway_x)));
    p.y = static_cast<int32_t>(std::trunc(p.y - (vp_diff[2] / 64 + sway_y)));
    // Forward motion brings the streak nearer. The integer division drops any movement under 512
    // units, and 1280 units take 2 off the depth.
    p.depth = static_cast<int32_t>(static_cast<uint32_t>(p.depth) - static_cast<uint32_t>(vp_diff[1] / 512));
    if (p.depth > 100) {
        if (p.fade < fade_limit)
            p.fade += fade_step;
    } else {
        p.fade *= 0.8f;
    }
    p.angle += p.spin;
}

} // namespace skarn
