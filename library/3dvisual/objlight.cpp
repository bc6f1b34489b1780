// library/3dvisual/objlight.cpp
#include "library/3dvisual/objlight.h"

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"

namespace skarn {

// Lights a shape's normals one by one, giving a packed diffuse colour and, where asked, a specular
// strength. The scan entries choose the light vector, half vector and colours, and scan_normals
// runs the shared loop. The true forms first turn the world light into the object's axes through
// b_factors, while the grid forms use ls_uvec as it stands. The light vectors, trunks, b_factors
// and current_3d_instance are globals that must already suit the object being drawn.
static constexpr double two_to_31 = 2147483648.0;
// Faces turned from the light get this share of the directional light, in proportion.
static constexpr double wrap_around_share = -0.25;
// Sets how tight the highlight is: a dot product of 0.9 leaves about 0.19.
static constexpr int32_t specular_power = 16;
static constexpr int32_t first_green_shape = 2016;
static constexpr int32_t last_green_shape = 2020;

struct light_colours {
    float ambient[3];
    float directional[3];
};

static light_colours trunk_colours()
{
    return {{trunk_obj_amb->r, trunk_obj_amb->g, trunk_obj_amb->b},
            {trunk_obj_dir->r, trunk_obj_dir->g, trunk_obj_dir->b}};
}

// A Q31 dot product, rounded, as a double in -1..1.
static double dot(const int32_t a[3], const int32_t b[3])
{
    // The three products are summed at full width and rounded once, so the error of rounding does
    // not add up.
    q31_wide sum = q31_product(a[0], b[0]) + q31_product(a[1], b[1]) + q31_product(a[2], b[2]);
    return q31_round(sum) / two_to_31;
}

// A world vector in the object's axes: its dot products with the right, forward and up rows
// of the object matrix, which are the columns of b_factors.
static void into_object_axes(const int32_t v[3], int32_t out[3])
{
    for (int32_t axis = 0; axis < 3; axis++) {
        // b_factors is stored by rows, so the column for axis 0 is entries 0, 3 and 6.
        const int32_t column[3] = {b_factors[axis], b_factors[3 + axis], b_factors[6 + axis]};
        q31_wide sum = q31_product(v[0], column[0]) + q31_product(v[1], column[1]) + q31_product(v[2], column[2]);
        out[axis] = q31_round(sum);
    }
}

static uint32_t channel(double value)
{
    // Written as a negated test so that a NaN gives 0 as well; converting a negative, NaN or too
    // large double to an unsigned integer is undefined.
    if (!(value > 0.0))
        return 0;
    if (value >= 255.0)
        return 255;
    return static_cast<uint32_t>(value);
}

static uint32_t diffuse(double v, const light_colours& c)
{
    // Both factors are negative for a face turned away, so its share is positive: v = -0.4 gives
    // 0.1. With ambient 0.2 and directional 0.8 the channel is 255 * 0.28 = 71.4, cut to 71. The
    // share is 0 at v = 0 from both sides, so there is no step at the edge.
    double share = v > 0.0 ? v : v * wrap_around_share;
    uint32_t rgb = 0;
    for (int32_t i = 0; i < 3; i++)
        rgb = rgb << 8 | channel(255.0 * (c.ambient[i] + share * c.directional[i]));
    return rgb;
}

static float specular_strength(double s)
{
    if (s <= 0.0)
        return 0.0f;
    // Held to 1 so that a dot product slightly above it cannot push the strength out of 0..1.
    double x = s < 1.0 ? s : 1.0;
    double p = 1.0;
    for (int32_t i = 0; i < specular_power; i++)
        p *= x;
    return static_cast<float>(p);
}

static void normal_of(const uint8_t* list, int32_t i, int32_t n[3])
{
    const uint8_t* p = normal_at(list, i);
    for (int32_t axis = 0; axis < 3; axis++)
        n[axis] = normal_component(p, axis);
}

// Light (and half vector) given, each normal lit; specular only when the array is given.
static void scan_normals(const uint8_t* list, const int32_t light[3], const int32_t* half_vector,
                         const light_colours& colours, uint32_t* intensity, float* specular)
{
    int32_t count = normal_count(list);
    for (int32_t i = 0; i < count; i++) {
        int32_t n[3];
        normal_of(list, i, n);
        double v = dot(n, light);
        intensity[i] = diffuse(v, colours);
        // Without a half vector the highlight follows the light direction itself, as in the grid
        // form.
        if (specular)
            specular[i] = specular_strength(half_vector ? dot(n, half_vector) : v);
    }
}

void scan_true_3d_object_normal_list(const uint8_t* list, uint32_t* intensity, float* specular)
{
    // Turning the two vectors once into the object's axes saves turning every normal into the
    // world's.
    int32_t light[3], h[3];
    into_object_axes(ls_uvec, light);
    into_object_axes(half, h);
    light_colours colours = trunk_colours();
    // With no current instance no flag is set, and the trunk colours stand.
    uint32_t flags = current_3d_instance ? current_3d_instance->flags : 0;
    // Night vision keeps the trunk's ambient colour; the directional replacement below does not
    // depend on it.
    if ((flags & instance_alternate_ambient) && !(visual_configuration.flags & visual_night_vision))
        get_alternate_ambient_colours(&colours.ambient[0], &colours.ambient[1], &colours.ambient[2]);
    if (flags & instance_alternate_directional)
        get_alternate_directional_colours(&colours.directional[0], &colours.directional[1],
                                          &colours.directional[2]);
    scan_normals(list, light, h, colours, intensity, specular);
}

void scan_true_3d_object_normal_list_no_specular(const uint8_t* list, uint32_t* intensity)
{
    int32_t light[3];
    into_object_axes(ls_uvec, light);
    scan_normals(list, light, nullptr, trunk_colours(), intensity, nullptr);
}

void scan_grid_3d_object_normal_list(const uint8_t* list, uint32_t* intensity, float* specular)
{
    scan_normals(list, ls_uvec, nullptr, trunk_colours(), intensity, specular);
}

void scan_grid_3d_object_normal_list_no_specular(const uint8_t* list, uint32_t* intensity)
{
    scan_normals(list, ls_uvec, nullptr, trunk_colours(), intensity, nullptr);
}

// v falls from 0.7 with the light overhead to 0 at the horizon; the tint is v held to 0.3..1.0.
static void alternate_levels(float* v, float* tint)
{
    // A primary_light_level of 0 gives k = 1 and a level of 0.7 for both results. At three
    // quarters of 2^31, k is 0.25 and the level 0.175, so v is 0.175 while the tint is held at
    // 0.3.
    double k = 1.0 - primary_light_level / two_to_31;
    double level = 0.7 * k;
    double held = level < 0.3 ? 0.3 : level > 1.0 ? 1.0 : level;
    *v = static_cast<float>(level);
    *tint = static_cast<float>(held);
}

void get_alternate_directional_colours(float* red, float* green, float* blue)
{
    float v, tint;
    alternate_levels(&v, &tint);
    *red = tint;
    *green = v;
    *blue = v;
}

void get_alternate_ambient_colours(float* red, float* green, float* blue)
{
    float v, tint;
    alternate_levels(&v, &tint);
    // With no instance, -1 falls outside the green shapes and the tint goes to red.
    int32_t shape = current_3d_instance ? current_3d_instance->shape : -1;
    bool green_shape = shape >= first_green_shape && shape <= last_green_shape;
    *red = green_shape ? v : tint;
    *green = green_shape ? tint : v;
    *blue = v;
}

} // namespace skarn
