// library/3dvisual/fog.cpp
#include "library/3dvisual/fog.h"

#include <initializer_list>

#include "library/3dvisual/3dmain.h"
#include "library/direct3d/d3dscene.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/random.h"

namespace skarn {

// Turns the configured visual range and two weather fractions into a linear depth ramp, grades
// vertices along it, and runs the lightning flash. The functions here that move the ramp's ends
// finish in RecalculateFogValues, so the slope fits the ends before the next factor is taken. A
// flash starts as a frame count, which update_lightning uses up one call at a time while it
// brightens the cloud and direct-light trunks.
float close_fog_level;
float far_fog_level;
int32_t fog_max;
int32_t fog_min = 0x7FFFFFFF;
int32_t fog_range;
float fog_convert = 0.0f;

int32_t lightning_flash_on;
int32_t lightning_where;
int32_t lightning_flicker;
int32_t flash_r, flash_g, flash_b;

static uint32_t vorpa_seed;

// ---- Fog range ------------------------------------------------------------------------------------

// A depth formed in doubles, truncated and kept to what an int32 holds.
static int32_t truncated_depth(double d)
{
    // The negated test also catches NaN, which becomes 0; converting it or an out-of-range double
    // to int32_t would be undefined.
    if (!(d > -2147483648.0))
        return d != d ? 0 : -0x7FFFFFFF - 1;
    if (d >= 2147483647.0)
        return 0x7FFFFFFF;
    return static_cast<int32_t>(d);
}

// The configured visual range in world units: 2^22 to the sector.
static double visual_range_units()
{
    return static_cast<double>(visual_configuration.visual_range) * 4194304.0;
}

void set_metfx_fog(float close, float far)
{
    // These take effect at the next update_fog, as the ramp is not recalculated here.
    close_fog_level = close;
    far_fog_level = far;
}

uint32_t vertex_fog_factor(float depth)
{
    float d = depth * 333.0f;
    if (d < static_cast<float>(fog_min))
        return 255;
    // With fog_min 1000 and fog_max 3560 the slope is 256 / 2560 = 0.1, so d = 2280 gives t = 128
    // and a factor of 127.
    float t = (d - static_cast<float>(fog_min)) * fog_convert;
    if (!(t < 255.0f))
        t = 255.0f;
    if (t < 0.0f)
        t = 0.0f;
    return 255 - static_cast<uint32_t>(t);
}

void update_fog()
{
    fog_max = truncated_depth(visual_range_units() * far_fog_level);
    // The start is a fraction of the fog_max just formed, not of the visual range: a range of
    // 8388608 with far 0.5 and close 0.25 gives 4194304 and 1048576.
    fog_min = truncated_depth(static_cast<double>(fog_max) * close_fog_level);
    RecalculateFogValues();
}

void RecalculateFogValues()
{
    // Taken in 64 bits, since a negative fog_min under a large fog_max would overflow int32_t.
    int64_t range = int64_t{fog_max} - fog_min;
    fog_range = range > 0x7FFFFFFF ? 0x7FFFFFFF : range < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<int32_t>(range);
    // No range, no fog: 1 / (0 / 256) would fog every vertex and give NaN at fog_min.
    fog_convert = fog_range > 0 ? 1.0f / (static_cast<float>(fog_range) / 256.0f) : 0.0f;
}

void SetFog(float fraction)
{
    fog_max = truncated_depth(visual_range_units());
    fog_min = truncated_depth(static_cast<double>(fog_max) * fraction);
    RecalculateFogValues();
}

void SetFogMinAndMax(int32_t min, int32_t max)
{
    fog_min = min;
    fog_max = max;
    RecalculateFogValues();
}

uint32_t float_eye_fog_factor(float depth)
{
    float d = depth * 333.0f;
    if (d < static_cast<float>(fog_min))
        return 255;
    float f = fog_convert * (d - static_cast<float>(fog_min));
    // A fog_convert of odd sign or size still gives a factor of 0 to 255.
    if (!(f < 255.0f))
        f = 255.0f;
    if (f < 0.0f)
        f = 0.0f;
    // Truncates after the subtraction, where vertex_fog_factor truncates before it: 0.5 gives 254
    // here and 255 there.
    return static_cast<uint32_t>(255.0f - f);
}

static uint8_t channel(int32_t v)
{
    // Clamped before narrowing, or 256 would wrap to 0.
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

static void use_fog_of(const light_trunk* trunk)
{
    D3DSetFogColour(channel(trunk->int_r), channel(trunk->int_g), channel(trunk->int_b));
}

void use_land_fog()
{
    use_fog_of(trunk_land_fog_col);
}

void use_sky_fog()
{
    use_fog_of(trunk_sky_fog_col);
}

// ---- Lightning ----------------------------------------------------------------------------------

double vorparand()
{
    return lcg_random(&vorpa_seed) / 32767.0;
}

void seed_vorparand(uint32_t seed)
{
    vorpa_seed = seed;
}

void do_metfx_lightning_flash(int32_t where)
{
    // 3 frames two times in three, else 0, 1 or 2.
    int32_t frames = static_cast<int32_t>(9.0 * vorparand());
    // Replaces what is left of an earlier flash instead of adding to it.
    lightning_flash_on = frames < 3 ? frames : 3;
    lightning_where = where;
}

void set_lightning_colours(int32_t r, int32_t g, int32_t b)
{
    flash_r = r;
    flash_g = g;
    flash_b = b;
}

// A component of the flash: the cloud underside of the last frame raised by the flash colour.
static float flash_level(int32_t cloud, int32_t flash)
{
    int64_t v = int64_t{cloud} + flash;
    return static_cast<float>(v < 0 ? 0 : v > 255 ? 255 : v) / 255.0f;
}

void update_lightning()
{
    if (lightning_flash_on <= 0)
        return;
    float r = flash_level(trunk_cloud_bot_col->int_r, flash_r);
    float g = flash_level(trunk_cloud_bot_col->int_g, flash_g);
    float b = flash_level(trunk_cloud_bot_col->int_b, flash_b);
    // The goggles show only green.
    if (visual_configuration.flags & visual_night_vision) {
        r = 0.0f;
        b = 0.0f;
    }
    if (lightning_flicker == 1)
        for (light_trunk* t : {trunk_cloud_bot_col, trunk_cloud_top_col, trunk_obj_dir, trunk_obj_dir_above_clouds,
                               trunk_ter_dir})
            SetTrunkColour(t, r, g, b);
    // Unlit frames count too: three frames light the first and third if the flicker starts at 1,
    // but just the second if it starts at 0.
    lightning_flicker = lightning_flicker == 1 ? 0 : 1;
    lightning_flash_on--;
}

} // namespace skarn
