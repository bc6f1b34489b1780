// library/3dvisual/sky.cpp
#include "library/3dvisual/sky.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/clouds.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "library/os/file.h"
#include "platform/device3d.h"

namespace skarn {

static const char* const source = "\\library\\3dvisual\\sky";

// Heap block owned here, released with std::free; null together with num_stars 0 while no valid
// map is loaded. A record is the class byte, then three offset bytes.
uint8_t* star_map;
int32_t num_stars;

const uint32_t star_intensities[star_classes] = {
    0xFFFFFFFF, 0xFFCFCFCF, 0xFFA3A3A3, 0xFF737373, 0xFF474747, 0xFFFF4353, 0xFFCB0F1F, 0xFFA70000,
    0xFF456BA3, 0xFF274367, 0xFFFFEB97, 0xFFFFBB00, 0xFFFF9700, 0xFF53FF87, 0xFFFFCFCF, 0xFFCFCFFF,
    0xFF532B0F, 0xFF673313, 0xFF7F4313, 0xFF974B17, 0xFFAF571B, 0xFFC7631B, 0xFFDF6F1F, 0xFFFFFFD7,
};
// The green channel of each star_intensities entry alone, in the same class order, so a pure red
// class turns opaque black: 0xFFA70000 becomes 0xFF000000. An entry changed in one table needs its
// twin changed too.
const uint32_t star_intensities_greenified[star_classes] = {
    0xFF00FF00, 0xFF00CF00, 0xFF00A300, 0xFF007300, 0xFF004700, 0xFF004300, 0xFF000F00, 0xFF000000,
    0xFF006B00, 0xFF004300, 0xFF00EB00, 0xFF00BB00, 0xFF009700, 0xFF00FF00, 0xFF00CF00, 0xFF00CF00,
    0xFF002B00, 0xFF003300, 0xFF004300, 0xFF004B00, 0xFF005700, 0xFF006300, 0xFF006F00, 0xFF00FF00,
};
// The darkness (Q31) below which a class is left out: 0x20000000 is 0.25, 0x40000000 is 0.5,
// 0x60000000 is 0.75. By way of draw_star_map, which starts at 0.3, only the entries from 0.5 up
// hide anything.
const int32_t night_level_threshold[star_classes] = {
    0, 0, 0x20000000, 0x40000000, 0x60000000, 0, 0x20000000, 0x40000000,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// At -1 no disc is drawn.
int32_t sun_texture_index = -1;
int32_t moon_texture_index = -1;
int32_t xc, yc;
int32_t radius;

// Darkness levels (Q31) from which the stars, and the moon instead of the sun, are drawn.
constexpr double stars_darkness = 0.3 * 2147483647.0;
// Between 0.3 and 0.45 the stars share the sky with the sun.
constexpr double moon_darkness = 0.45 * 2147483647.0;
// The disc's half side per pixel of view width, before the field-of-view scale.
constexpr double disc_size = 0.0184375;
// How far past the screen's edges a disc centre may lie and still be drawn, in pixels.
constexpr int32_t disc_margin = 100;

// ---- The star map ---------------------------------------------------------------------------

void initialise_star_map()
{
    // The old map goes first, so after a failed load there are no stars rather than stale ones.
    std::free(star_map);
    star_map = nullptr;
    num_stars = 0;
    char name[256];
    std::snprintf(name, sizeof name, "%sSTARMAP.BIN", visual_initialisation ? visual_initialisation->war_zone_directory : "");
    int32_t size = 0;
    uint8_t* map = static_cast<uint8_t*>(load_variable_length_file_verbose(name, &size, source, __LINE__));
    if (!map)
        return;
    // An empty file passes this test and gives a map of 0 stars.
    if (size % star_record_size != 0) {
        std::free(map);
        debug_log_fatal_long("STARMAP.BIN file length is not a multiple of (sizeof) star.", source, __LINE__);
        return;
    }
    // The class indexes tables of 24 and each offset the grid tables of -32..32.
    for (int32_t n = 0; n < size / star_record_size; n++) {
        const uint8_t* s = map + n * star_record_size;
        if (s[0] >= star_classes || s[1] > star_offset_limit || s[2] > star_offset_limit || s[3] > star_offset_limit) {
            std::free(map);
            debug_log_fatal_long("Star %d of %s is out of range", source, __LINE__, n, name);
            return;
        }
    }
    // Published only once every record has passed, because draw_stars indexes its tables without
    // checking again.
    star_map = map;
    num_stars = size / star_record_size;
}

// ---- Background -------------------------------------------------------------------------------

static uint32_t int_colour(const light_trunk* t)
{
    // Packs 0x00RRGGBB; each component must fit in 8 bits or it spills into its neighbour. The
    // alpha is added by fill_background.
    return static_cast<uint32_t>(t->int_r) << 16 | static_cast<uint32_t>(t->int_g) << 8 | static_cast<uint32_t>(t->int_b);
}

static void fill_background(uint32_t colour)
{
    // The maxima are inclusive; the fill leaves out its right column and bottom row.
    D3DFillRGBBlock(viewport_x_min_3d, viewport_y_min_3d, viewport_x_max_3d + 1, viewport_y_max_3d + 1,
                    0xFF000000u | colour);
}

void draw_sky_and_stars_and_stuff()
{
    const light_trunk* h = trunk_hor_col;
    uint32_t horizon = int_colour(h);
    // The reduced view is the flat horizon colour alone: no gradient, stars, sun or moon.
    if (visual_configuration.flags & visual_reduced) {
        fill_background(horizon);
        return;
    }
    set_sky_parameters(&visual_configuration);
    fill_background(horizon);
    // The only case with stars, sun or moon; they are drawn after the sky so that it does not
    // paint over them.
    if (cloud_mode == 2 || visual_configuration.cloud_cover == 0) {
        const light_trunk* s = trunk_sky_col;
        set_sky_colours(h->int_r, h->int_g, h->int_b, s->int_r, s->int_g, s->int_b);
        DisplayBlueSky(&vp);
        draw_star_map();
        return;
    }
    if (visual_configuration.flags & visual_clouds) {
        // The same colour at both ends makes the sky uniform.
        set_sky_colours(h->int_r, h->int_g, h->int_b, h->int_r, h->int_g, h->int_b);
    } else {
        const light_trunk* b = trunk_cloud_bot_col;
        set_sky_colours(h->int_r, h->int_g, h->int_b, b->int_r, b->int_g, b->int_b);
    }
    DisplayBlueSky(&vp);
}

// ---- Stars, sun and moon --------------------------------------------------------------------

void draw_star_map()
{
    double d = primary_light_level;
    if (d > stars_darkness)
        draw_stars();
    // Drawn after the stars, so the disc covers those behind it. Sun and moon share the one light
    // direction; darkness only picks the picture.
    draw_circular_sun_or_moon_thingy(d > moon_darkness ? moon_texture_index : sun_texture_index);
}

void draw_stars()
{
    if (!star_map)
        return;
    const uint32_t* colours =
        (visual_configuration.flags & visual_night_vision) ? star_intensities_greenified : star_intensities;
    int32_t d = primary_light_level;
    for (int32_t n = 0; n < num_stars; n++) {
        const uint8_t* s = star_map + n * star_record_size;
        int32_t c = s[0];
        if (d < night_level_threshold[c])
            continue;
        // The unsigned bytes become signed offsets: a byte equal to medium_grid_reach is 0 on its
        // axis.
        int32_t i = s[1] - medium_grid_reach, j = s[2] - medium_grid_reach, k = s[3] - medium_grid_reach;
        // Rotates the offset into eye space by adding table entries instead of multiplying by the
        // matrix. The eye's position is not subtracted, so the stars turn with the view but never
        // shift as it moves.
        int32_t x = xgx_m[i] + xgy_m[j] + xgz_m[k];
        int32_t y = ygx_m[i] + ygy_m[j] + ygz_m[k];
        int32_t z = zgx_m[i] + zgy_m[j] + zgz_m[k];
        // Only the sideways and vertical parts are scaled; y is the depth and stays as it is, so a
        // larger scaler spreads the stars apart.
        x = static_cast<int32_t>(x * view_fov_scaler);
        z = static_cast<int32_t>(z * view_fov_scaler);
        set_3d_point(x, y, z, colours[c]);
    }
}

void draw_circular_sun_or_moon_thingy(int32_t texture)
{
    uint32_t colour = (visual_configuration.flags & visual_night_vision) ? 0xFF00FF00u : 0xFFFFFFFFu;
    // Before the game textures are loaded the slot names no picture.
    TextureStash* stash = DDGetTexTextures();
    if (!stash || texture < 0 || texture >= stash->capacity)
        return;
    const Gtex* picture = &stash->slots[texture];
    // The shift keeps each component within 2^23, leaving room for the field-of-view scale before
    // the casts to int. The projection uses only ratios to e.y, so the lost scale cancels out.
    vec3d light{ls_uvec[0] >> 8, ls_uvec[1] >> 8, ls_uvec[2] >> 8};
    vec3d e;
    mat_mul_vec3d(a_factors, &light, &e);
    // The light is behind the eye or exactly abeam; this also keeps the divisions below from
    // dividing by zero.
    if (e.y <= 0)
        return;
    int32_t x = static_cast<int32_t>(e.x * view_fov_scaler);
    int32_t z = scale_z_for_view(static_cast<int32_t>(e.z * view_fov_scaler));
    // An x of 0 lands in the middle of the view and an x equal to e.y on its right edge. The
    // vertical term is subtracted because screen y grows downwards.
    double cx = static_cast<double>(x) / e.y * half_viewport_width_3d + half_viewport_width_3d;
    double cy = half_viewport_height_3d - static_cast<double>(z) / e.y * half_viewport_height_3d;
    // Also keeps the truncations below inside the int range.
    if (!(cx >= -disc_margin && cx <= viewport_width_3d + disc_margin && cy >= -disc_margin &&
          cy <= viewport_height_3d + disc_margin))
        return;
    xc = static_cast<int32_t>(cx);
    yc = static_cast<int32_t>(cy);
    // Half the quad's side, truncated: a view 640 wide at scaler 1 gives 11.8, so 11 pixels.
    radius = static_cast<int32_t>(viewport_width_3d * disc_size * view_fov_scaler);

    set_cached_state(platform::render_state_cull_mode, 1);
    // The picture's corners lie outside 0..1: clamped, its transparent border reaches them.
    D3DTextureWrapOff();
    const int32_t corner_x[4] = {-1, 1, 1, -1}, corner_y[4] = {-1, -1, 1, 1};
    // The full 32-bit range is one turn, read as signed: 0x40000000 is 90 degrees and 0xC0000000
    // is -90.
    double roll = static_cast<double>(static_cast<int32_t>(vp_roll)) * (180.0 / 2147483648.0);
    for (int32_t n = 0; n < 4; n++) {
        vertex_record& v = quad[n];
        v.sx = static_cast<float>(xc + corner_x[n] * radius);
        v.sy = static_cast<float>(yc + corner_y[n] * radius);
        v.colour = colour;
        v.specular = 0xFF000000u;
        v.sz = 0.9999f;
        v.rhw = 1.0f;
        // The quad stays upright on the screen and the picture turns within it: each corner takes
        // a point on a circle of radius 1 about the picture's centre, a quarter turn after the
        // last. At roll 0 they are (0.5, 1.5), (1.5, 0.5), (0.5, -0.5) and (-0.5, 0.5), a diamond
        // that just encloses the picture.
        double a = (roll + 90.0 * n) * (M_PI / 180.0);
        v.fu = static_cast<float>(0.5 + std::sin(a));
        v.fv = static_cast<float>(0.5 + std::cos(a));
    }
    D3DDrawGouraudShadedClippedTexturedPoly(&quad[0], picture);
    // Sets a fixed 3, not the value found on entry, so later drawing starts from 3. The early
    // returns above come before the state is touched.
    set_cached_state(platform::render_state_cull_mode, 3);
}

} // namespace skarn
