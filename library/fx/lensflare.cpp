// library/fx/lensflare.cpp
#include "library/fx/lensflare.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/clip3d.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/d3dscene.h"
#include "library/fx/overlay.h"
#include "library/maths/matrix.h"

namespace skarn {

int32_t flare_index = -1;
flare_element_record flare_element_log[flare_element_log_size];
int32_t flare_element_count;

// Darkness from which on there is no flare: dusk and night.
static constexpr double no_flare_darkness = 0.45;
// Intensity above which the flare blinds the pilot, and how much.
static constexpr double blinding_intensity = 0.4;
static constexpr double blinding_scale = 1.6;
static constexpr float glow_depth = 0.05f;
static constexpr float element_depth = 0.999f;

// One element of the chain: where it lies along sun to centre, its picture and size, alpha and
// colour in multiples of the brightness (255 = 1.0). The two glows take their size and alpha
// from the intensity.
struct flare_element {
    double factor;
    int32_t texture, size, alpha;
    int32_t red, green, blue;
};

static const flare_element flare_elements[] = {
    {0.0, flare_lens, 0, 0, 255, 255, 255},
    {0.0, flare_lens, 0, 0, 255, 230, 230},
    {0.1, flare_hex2, 100, 255, 230, 255, 230},
    {0.15, flare_circle2, 40, 255, 230, 230, 230},
    {0.2, flare_circle1, 20, 74, 255, 255, 230},
    {0.25, flare_hex1, 50, 74, 255, 255, 230},
    {0.3, flare_hex2, 60, 64, 255, 255, 230},
    {0.4, flare_hex3, 60, 64, 255, 255, 230},
    {0.65, flare_circle3, 30, 100, 255, 255, 230},
    {0.7, flare_circle2, 44, 255, 255, 255, 150},
    {0.85, flare_circle2, 40, 255, 255, 255, 150},
    {0.95, flare_circle1, 100, 64, 255, 210, 210},
    {1.1, flare_hex1, 40, 90, 210, 255, 210},
    {1.2, flare_hex2, 50, 120, 210, 210, 255},
};
static constexpr int32_t glows = 2;

// A double truncated into int32, held at its ends (and 0 for NaN).
static int32_t to_int(double v)
{
    if (!(v > -2147483648.0))
        return std::isnan(v) ? 0 : -2147483647 - 1;
    if (v >= 2147483647.0)
        return 2147483647;
    return static_cast<int32_t>(v);
}

void flare_circle(int32_t x, int32_t y, float z, int32_t texture, int32_t size, int32_t alpha, int32_t red,
                  int32_t green, int32_t blue, float alpha_scale)
{
    int32_t h = size / 2;
    double a = std::clamp(std::trunc(static_cast<double>(alpha) * alpha_scale), 0.0, 255.0);
    uint32_t colour = static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(std::clamp(red, 0, 255)) << 16 |
                      static_cast<uint32_t>(std::clamp(green, 0, 255)) << 8 |
                      static_cast<uint32_t>(std::clamp(blue, 0, 255));
    if (flare_element_count >= 0 && flare_element_count < flare_element_log_size)
        flare_element_log[flare_element_count] = {x, y, size, texture, z, colour};
    if (flare_element_count < 0x7FFFFFFF)
        flare_element_count++;
    const int32_t corner_x[4] = {-1, 1, 1, -1}, corner_y[4] = {-1, -1, 1, 1};
    for (int32_t k = 0; k < 4; k++) {
        vertex_record& v = quad[k];
        v.sx = static_cast<float>(int64_t{x} + int64_t{corner_x[k]} * h);
        v.sy = static_cast<float>(int64_t{y} + int64_t{corner_y[k]} * h);
        v.sz = z;
        v.rhw = 1.0f;
        v.fu = (k == 1 || k == 2) ? 1.0f : 0.0f;
        v.fv = k >= 2 ? 1.0f : 0.0f;
        v.colour = colour;
        v.specular = 0xFF000000u;
    }
    const Gtex* picture = flare_index < 0 ? nullptr : overlay_texture(flare_index + texture);
    D3DDrawGouraudShadedClippedTexturedPoly(&quad[0], picture);
}

void lens_flare(const int32_t light_source[3])
{
    flare_element_count = 0;
    // The light in eye space with 2^23 as 1.0, x and z scaled for the view.
    vec3d light = {light_source[0] >> 8, light_source[1] >> 8, light_source[2] >> 8};
    vec3d e;
    mat_mul_vec3d(a_factors, &light, &e);
    if (e.y <= 0)
        return;
    double ex = e.x * view_fov_scaler;
    double ey = e.y;
    double ez = e.z * view_fov_scaler * scale_z_eye / 134217728.0;
    double w = fl_half_viewport_width_3d, hh = fl_half_viewport_height_3d;
    double sun_x = w + w * ex / ey, sun_y = hh - hh * ez / ey;
    double dx = w - sun_x, dy = hh - sun_y;

    // The cosine of the sun's angle off the view: Q31's 1.0 shifted down is 0x7FFFFF, so that
    // looking straight at the sun gives the whole flare.
    double c = std::min(ey / 8388607.0, 1.0);
    double m = c * c * c * c;
    double k = std::clamp(1.0 - primary_light_level / 2147483648.0, 0.3, 1.0);
    double intensity = k * m;
    if (primary_light_level >= no_flare_darkness * 2147483648.0)
        return;
    if (intensity > blinding_intensity)
        set_blinded(static_cast<float>((intensity - blinding_intensity) * blinding_scale));

    int32_t count = (visual_configuration.more_flags & visual_pilot_eye) ? glows : static_cast<int32_t>(std::size(flare_elements));
    D3DBeginScene();
    for (int32_t i = 0; i < count; i++) {
        const flare_element& f = flare_elements[i];
        bool glow = i < glows;
        int32_t side = glow ? to_int(550.0 * intensity) : f.size;
        int32_t alpha = glow ? to_int(255.0 * intensity) : f.alpha;
        flare_circle(to_int(sun_x + dx * f.factor), to_int(sun_y + dy * f.factor), i == 0 ? glow_depth : element_depth,
                     f.texture, side, alpha, to_int(f.red * k), to_int(f.green * k), to_int(f.blue * k),
                     glow ? 1.0f : static_cast<float>(m));
    }
    D3DEndScene();
}

} // namespace skarn
