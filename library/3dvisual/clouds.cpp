// library/3dvisual/clouds.cpp
#include "library/3dvisual/clouds.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "library/3dvisual/3dview.h"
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

// Draws the cloud layer and the graded sky as a grid of quads on a flattened dome around the eye.
// Layer heights, colour ranges and textures are set up beforehand; each display call then fixes
// the dome's shape, casts rays through the view corners and, if at least one is usable, fills the
// grid and draws it. The steps hand their results on through globals, so their order matters, and
// clouds and sky overwrite each other's grid. The clouds need loaded pictures, while the sky needs
// none.
static const char* const source = "\\library\\3dvisual\\clouds";
static const char* const cloud_definition_file = "3ddata\\clouds\\clouds.dta";
constexpr int32_t cloud_pictures = 5;

float lowerlayer, upperlayer, layerdiff, midlayer, halflayerdiff;
double SphereSquash = 1.0 / 0.3, OOSphereSquash = 0.3, TextureScale = 1.0;
int32_t abovesky;

float sky_bottom_r, sky_bottom_g, sky_bottom_b;
float sky_colour_diff_r, sky_colour_diff_g, sky_colour_diff_b;
float cloud_diff_r, cloud_diff_g, cloud_diff_b;
float cloud_diff_above_r, cloud_diff_above_g, cloud_diff_above_b;

double pos[3];
double ViewRays[4][3];
double ViewRaysOut[4][3];
int32_t OutCode[4];
int32_t GlobalOutCode;
double Beams[cloud_grid_rows][cloud_grid_columns][3];
double Intersects[cloud_grid_rows][cloud_grid_columns][3];
vertex_record clvert[cloud_grid_rows][cloud_grid_columns];
uint32_t skycol[cloud_grid_rows][cloud_grid_columns];

int32_t cloud_texture_index;
int32_t cloud_texture;
int32_t cloud_thickness;
int32_t cloud_textures_loaded;

// ---- Cloud textures ------------------------------------------------------------------------

// The next decimal number of the text at *at (leading blanks skipped, an optional sign);
// false when there is none or it does not fit an int32.
static bool read_number(const char* text, int32_t size, int32_t* at, int32_t* value)
{
    // The scan works on a copy of the position; *at and *value change only when a number has been
    // read. The size bounds each access, so the text needs no terminating zero.
    int32_t i = *at;
    while (i < size && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        i++;
    bool negative = false;
    if (i < size && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        i++;
    }
    if (i >= size || text[i] < '0' || text[i] > '9')
        return false;
    int64_t v = 0;
    while (i < size && text[i] >= '0' && text[i] <= '9') {
        v = v * 10 + (text[i] - '0');
        // Checking after each digit keeps v small enough for the next multiplication in 64 bits.
        // 2147483648 is refused with either sign, so -2147483648 cannot be read.
        if (v > 0x7FFFFFFF)
            return false;
        i++;
    }
    *value = static_cast<int32_t>(negative ? -v : v);
    *at = i;
    return true;
}

int32_t load_cloud_textures()
{
    if (!file_exists(cloud_definition_file))
        return 0;
    int32_t size = 0;
    char* text = static_cast<char*>(load_variable_length_file_verbose(cloud_definition_file, &size, source, __LINE__));
    if (!text)
        return 0;
    TextureStash* stash = DDGetTexTextures();
    int32_t at = 0;
    // The definition holds two thresholds per picture, in picture order. They go into globals just
    // before the call that adds that picture, so the reads and the adding must stay paired.
    for (int32_t n = 0; n < cloud_pictures; n++) {
        // A short or malformed definition would leave the thresholds of another picture.
        if (!read_number(text, size, &at, &alpha_texture_threshold1) ||
            !read_number(text, size, &at, &alpha_texture_threshold2)) {
            // The loaded text belongs to this function, so each way out after the load frees it.
            std::free(text);
            debug_log_fatal_long("Bad line %d in %s", source, __LINE__, n + 1, cloud_definition_file);
            return 0;
        }
        char name[32];
        std::snprintf(name, sizeof name, "3ddata\\clouds\\%d.bmp", n);
        int32_t slot = AddNewTextureToStash(stash, name, 0, 0, texture_cloud);
        // Only the first slot is kept. set_metfx_cloud reaches the others by adding to it, which
        // relies on the five pictures getting consecutive slots.
        if (n == 0)
            cloud_texture_index = slot;
    }
    std::free(text);
    // The return value says that the definition was read; this flag says that the first picture
    // got a slot, and it is what DisplayNewSky tests.
    cloud_textures_loaded = cloud_texture_index >= 0 ? 1 : 0;
    return 1;
}

void set_metfx_cloud(int32_t n)
{
    cloud_thickness = n;
    // n counts from the first picture, so 0 to 4 name the loaded ones.
    cloud_texture = cloud_texture_index + n;
}

// ---- Layer, dome and colours ----------------------------------------------------------------

void set_sky_parameters(const visual_configuration_record* configuration)
{
    lowerlayer = static_cast<float>(configuration->cloud_base);
    // start_dome divides the eye's height by this value, so the cloud top must not be 0.
    upperlayer = static_cast<float>(configuration->cloud_top);
    layerdiff = upperlayer - lowerlayer;
    midlayer = (upperlayer + lowerlayer) * 0.5f;
    halflayerdiff = layerdiff * 0.5f;
}

void set_sky_colours(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2)
{
    sky_bottom_r = static_cast<float>(r1);
    sky_bottom_g = static_cast<float>(g1);
    sky_bottom_b = static_cast<float>(b1);
    // The first colour is the one at the horizon, and adding the whole difference gives the
    // second, overhead. With red from 100 to 200, a blend of 0.25 gives 125.
    sky_colour_diff_r = static_cast<float>(r2 - r1);
    sky_colour_diff_g = static_cast<float>(g2 - g1);
    sky_colour_diff_b = static_cast<float>(b2 - b1);
    const light_trunk* bot = trunk_cloud_bot_col;
    const light_trunk* hor = trunk_cloud_horizon_col;
    // The differences are fixed here, but make_grid_point reads the horizon colours afresh. When
    // the trunks change, this must run again or the two no longer belong together.
    cloud_diff_r = static_cast<float>(bot->int_r - hor->int_r);
    cloud_diff_g = static_cast<float>(bot->int_g - hor->int_g);
    cloud_diff_b = static_cast<float>(bot->int_b - hor->int_b);
    const light_trunk* top = trunk_cloud_top_col;
    const light_trunk* top_hor = trunk_cloud_top_horizon_col;
    cloud_diff_above_r = static_cast<float>(top->int_r - top_hor->int_r);
    cloud_diff_above_g = static_cast<float>(top->int_g - top_hor->int_g);
    cloud_diff_above_b = static_cast<float>(top->int_b - top_hor->int_b);
}

void ChangeSkyHeight(double squash)
{
    // The two factors are reciprocals and must stay so: rays are stretched by one and dome points
    // flattened by the other. A squash of 0.3 gives about 3.33 and 0.3; 0 is not allowed.
    SphereSquash = 1.0 / squash;
    OOSphereSquash = 1.0 / SphereSquash;
}

void ChangeTextureScale(double scale)
{
    TextureScale = scale;
}

float OneOverSqrt(float x)
{
    // Shifting the bits halves the exponent, which gives a rough first guess; x must be positive.
    uint32_t bits = 0x5F3759DFu - (std::bit_cast<uint32_t>(x) >> 1);
    float y = std::bit_cast<float>(bits);
    // Each Newton step corrects the guess by how far x * y * y is from 1; at the exact root the
    // factor is 1.5 - 0.5 = 1 and y stays put.
    y = y * (1.5f - 0.5f * x * y * y);
    y = y * (1.5f - 0.5f * x * y * y);
    return y;
}

// ---- Rays -------------------------------------------------------------------------------------

int32_t MakeSafeBeams(double ray[3])
{
    // Rays that miss the layer are bent onto the horizon (just below it under the layer) so
    // that the grid stays on the dome.
    if (!abovesky) {
        // 1 means the ray was usable as it stood, 0 that it was bent. Under the layer a z of -0.2
        // becomes -0.05 while x and y keep their values.
        if (ray[2] >= -0.05)
            return 1;
        ray[2] = -0.05;
        return 0;
    }
    if (ray[2] <= 0.0)
        return 1;
    ray[2] = 0.0;
    return 0;
}

void MakeViewPointRays(const viewpoint* eye)
{
    pos[0] = eye->x;
    pos[1] = eye->y;
    pos[2] = eye->z;

    // In eye axes (right, depth, up) these are top right, bottom right, top left and bottom left,
    // for a view 4 wide to 3 high. make_grid_point depends on this order.
    static const double corners[4][3] = {
        {1.33333, 1.0, 1.0}, {1.33333, 1.0, -1.0}, {-1.33333, 1.0, 1.0}, {-1.33333, 1.0, -1.0},
    };
    binary_angle heading, pitch, roll;
    get_heading_pitch_roll(eye->matrix, &heading, &pitch, &roll);
    // The angle unit makes 2^31 half a turn. The corners are turned about the depth axis by the
    // negated roll before the eye matrix is applied.
    double a = -static_cast<double>(static_cast<int32_t>(roll)) * (M_PI / 2147483648.0);
    double ca = std::cos(a), sa = std::sin(a);
    GlobalOutCode = 0;
    for (int32_t n = 0; n < 4; n++) {
        double x = corners[n][0], y = corners[n][1], z = corners[n][2];
        ViewRays[n][0] = x * ca + z * sa;
        ViewRays[n][1] = y;
        ViewRays[n][2] = z * ca - x * sa;
        // Eye to world: the eye matrix's rows are the eye axes in world space.
        for (int32_t w = 0; w < 3; w++) {
            double sum = 0.0;
            for (int32_t e = 0; e < 3; e++)
                sum += eye->matrix[3 * e + w] / 2147483648.0 * ViewRays[n][e];
            ViewRaysOut[n][w] = sum;
        }
        // The limit applies to height in the world, so it can only be tested after the turn out of
        // eye space.
        OutCode[n] = MakeSafeBeams(ViewRaysOut[n]);
        // This stays 0 only if all four rays had to be bent, and then the display calls skip the
        // grid.
        GlobalOutCode |= OutCode[n];
    }
}

static uint32_t colour_of(float r, float g, float b)
{
    // The parts are truncated and packed without masking, so each must lie in 0 to 255; a negative
    // one would spill into the higher bytes. 255, 128, 0 gives 0xFF8000.
    return static_cast<uint32_t>(static_cast<int32_t>(r)) << 16 | static_cast<uint32_t>(static_cast<int32_t>(g)) << 8 |
           static_cast<uint32_t>(static_cast<int32_t>(b));
}

// One grid point: its ray, its dome point on the screen, its texture place and its colours.
static void make_grid_point(int32_t r, int32_t c)
{
    const double* r0 = ViewRaysOut[0];
    const double* r1 = ViewRaysOut[1];
    const double* r2 = ViewRaysOut[2];
    // s runs down the view and t from right to left, reaching 1 at row 12 and column 10. Three
    // corners span the grid: row 6, column 5 takes half of each edge and lands in the middle.
    double s = r / 12.0, t = c / 10.0;
    double* beam = Beams[r][c];
    for (int32_t w = 0; w < 3; w++)
        beam[w] = r0[w] + s * (r1[w] - r0[w]) + t * (r2[w] - r0[w]);
    // The height is stretched before normalising and flattened again for the dome point below. The
    // two cancel in direction, so the point stays on its ray while lying on the flattened dome.
    beam[2] *= SphereSquash;

    double* unit = Intersects[r][c];
    float scale = OneOverSqrt(static_cast<float>(beam[0] * beam[0] + beam[1] * beam[1] + beam[2] * beam[2]));
    for (int32_t w = 0; w < 3; w++)
        unit[w] = beam[w] * scale;

    vec3d dome{static_cast<int32_t>(unit[0] * cloud_dome_radius), static_cast<int32_t>(unit[1] * cloud_dome_radius),
               static_cast<int32_t>(unit[2] * cloud_dome_radius * OOSphereSquash)};
    vec3d eye_point;
    // The dome point is relative to the eye and no position is added, so the dome travels with the
    // eye and is never reached.
    mat_mul_vec3d(a_factors, &dome, &eye_point);

    vertex_record& v = clvert[r][c];
    v.fx = static_cast<float>(eye_point.x * 0.003 * view_fov_scaler);
    v.fy = static_cast<float>(eye_point.y * 0.003);
    v.fz = static_cast<float>(eye_point.z * 0.003 * view_fov_scaler * fl_scale_z_eye);
    // fy may be 0 or negative here; link_quad later drops the quads that use such a point.
    v.rhw = 1.0f / v.fy;
    v.sx = fl_half_viewport_width_3d + v.fx / v.fy * fl_half_viewport_width_3d;
    v.sy = fl_half_viewport_height_3d - v.fz / v.fy * fl_half_viewport_height_3d;
    // Every point gets the same depth, whatever its distance on the dome.
    v.sz = 0.002f;
    v.specular = 0xFF000000u;

    double h = std::sqrt(unit[0] * unit[0] + unit[1] * unit[1]);
    // h is 0 overhead and 1 at the horizon. The factor is 1.4 at both ends and dips to about 1.19
    // at h = 2/3, which varies the texture's spacing across the dome.
    double w = 1.4 * (h * h * h - h * h + 1.0);
    double u = unit[0] * w * TextureScale, tv = unit[1] * w * TextureScale;
    // The eye's travel slides the texture by 1.0 for each cloud_texture_travel units. It is added
    // after scaling, so TextureScale does not affect the drift, and its sign flips when the layer
    // is seen from above.
    if (!abovesky) {
        u += pos[0] / cloud_texture_travel;
        tv += pos[1] / cloud_texture_travel;
    } else {
        u -= pos[0] / cloud_texture_travel;
        tv -= pos[1] / cloud_texture_travel;
    }
    v.fu = static_cast<float>(u);
    v.fv = static_cast<float>(tv);

    double e = abovesky ? -unit[2] : unit[2];
    // Rays bent just below the horizon give a negative height and the approximate root can
    // overshoot 1; the clamp keeps colours and alpha in range.
    e = e < 0.0 ? 0.0 : e > 1.0 ? 1.0 : e;
    // Squaring keeps the clouds faint near the horizon: at e = 0.5, k is 0.25 and alpha 63, while
    // straight overhead it is about 255.
    float k = static_cast<float>(e * e);
    uint32_t alpha = static_cast<uint32_t>(static_cast<int32_t>(255.0f * k)) << 24;
    if (!abovesky) {
        const light_trunk* hor = trunk_cloud_horizon_col;
        v.colour = alpha | colour_of(hor->int_r + cloud_diff_r * k, hor->int_g + cloud_diff_g * k,
                                     hor->int_b + cloud_diff_b * k);
    } else {
        const light_trunk* hor = trunk_cloud_top_horizon_col;
        v.colour = alpha | colour_of(hor->int_r + cloud_diff_above_r * k, hor->int_g + cloud_diff_above_g * k,
                                     hor->int_b + cloud_diff_above_b * k);
    }
    // The sky colour is opaque and kept apart from the vertex, whose colour field holds the cloud
    // shade until RasteriseBlueSky replaces it.
    skycol[r][c] = 0xFF000000u | colour_of(sky_bottom_r + sky_colour_diff_r * k, sky_bottom_g + sky_colour_diff_g * k,
                                           sky_bottom_b + sky_colour_diff_b * k);
}

void MakeInterRays()
{
    for (int32_t r = 0; r < cloud_grid_rows; r++)
        for (int32_t c = 0; c < cloud_grid_columns; c++)
            make_grid_point(r, c);
}

// ---- Drawing ----------------------------------------------------------------------------------

// Links the quad below and left of grid point (r, c); null when a corner lies at or behind the
// eye, where the screen position means nothing.
static vertex_record* link_quad(int32_t r, int32_t c)
{
    // The corners go round the quad's edge. Neighbouring quads share vertices and so rewrite each
    // other's links: a list must be drawn before the next one is linked.
    vertex_record* v[4] = {&clvert[r][c], &clvert[r + 1][c], &clvert[r + 1][c + 1], &clvert[r][c + 1]};
    for (int32_t n = 0; n < 4; n++) {
        // Written as a negation so that a NaN depth is refused too. Links already changed by then
        // do no harm, since the next quad sets its own.
        if (!(v[n]->fy > 0.0f))
            return nullptr;
        v[n]->next = n < 3 ? v[n + 1] : nullptr;
    }
    return v[0];
}

void RasteriseScreen()
{
    TextureStash* stash = DDGetTexTextures();
    if (!stash || cloud_texture < 0 || cloud_texture >= stash->capacity)
        return;
    const Gtex* texture = &stash->slots[cloud_texture];
    // Texture coordinates leave the 0 to 1 range as the eye travels, so wrapping must be on for
    // these quads; it is switched off again afterwards.
    D3DTextureWrapOn();
    for (int32_t r = 0; r + 1 < cloud_grid_rows; r++)
        for (int32_t c = 0; c + 1 < cloud_grid_columns; c++)
            if (vertex_record* first = link_quad(r, c))
                D3DDrawGouraudShadedClippedTexturedPoly(first, texture);
    D3DTextureWrapOff();
}

void RasteriseBlueSky()
{
    for (int32_t r = 0; r + 1 < cloud_grid_rows; r++)
        for (int32_t c = 0; c + 1 < cloud_grid_columns; c++) {
            vertex_record* first = link_quad(r, c);
            if (!first)
                continue;
            // This replaces the cloud colours in the shared grid, so the grid has to be made
            // afresh before clouds are drawn from it.
            clvert[r][c].colour = skycol[r][c];
            clvert[r + 1][c].colour = skycol[r + 1][c];
            clvert[r + 1][c + 1].colour = skycol[r + 1][c + 1];
            clvert[r][c + 1].colour = skycol[r][c + 1];
            D3DDrawGouraudShadedClippedTexturedPoly(first, nullptr);
        }
}

static bool set_specular(uint32_t on, int32_t line, const char* detail)
{
    if (platform::set_render_state(platform::render_state_specular_enable, on) == platform::device_ok)
        return true;
    // The line comes from the caller, so the log shows which of the calls failed.
    debug_log_fatal_long("D3D Error %s ", source, line, detail);
    return false;
}

static uint32_t configured_specular()
{
    // Drawing ends by going back to the configured setting, not to whatever was active before.
    return (visual_configuration.flags & visual_specular) ? 1 : 0;
}

// What the cloud layer and the dome share: the dome's shape, the texture scale for the eye's
// height, and the corner rays.
static void start_dome(const viewpoint* eye, int32_t above)
{
    ChangeSkyHeight(0.3);
    // At half the height of the cloud top the scale is 0.5, at the top it is 0, and above it turns
    // negative, which mirrors the pattern.
    TextureScale = 1.0 - eye->z / static_cast<double>(upperlayer);
    // This must be set before the rays are made, because MakeSafeBeams reads it to choose which
    // way to bend them.
    abovesky = above;
    MakeViewPointRays(eye);
}

void DisplayNewSky(const viewpoint* eye)
{
    // Without the pictures the slot set_metfx_cloud names is some other texture.
    if (!cloud_textures_loaded)
        return;
    // An eye inside the layer, or exactly at its top, still counts as below.
    start_dome(eye, eye->z > upperlayer ? 1 : 0);
    if (!set_specular(0, __LINE__, ""))
        return;
    if (GlobalOutCode) {
        MakeInterRays();
        RasteriseScreen();
    }
    set_specular(configured_specular(), __LINE__, "Unable to set specular state");
}

void DisplayBlueSky(const viewpoint* eye)
{
    // The sky is graded as seen from below at any height, so its second colour stays overhead.
    start_dome(eye, 0);
    if (!set_specular(0, __LINE__, "Unable to switch specular off for the sky"))
        return;
    // Depth writing is still off on return.
    D3DZWriteDisable();
    if (GlobalOutCode) {
        MakeInterRays();
        RasteriseBlueSky();
    }
    set_specular(configured_specular(), __LINE__, "Unable to set specular state");
}

void do_pre_terrain_cloud_check(const viewpoint* eye)
{
    // Seen from below the base, the clouds go in before the terrain, which can then cover them.
    // The test after the terrain is the exact opposite, so a given eye height draws them once.
    if (eye->z < lowerlayer)
        DisplayNewSky(&vp);
}

void do_post_terrain_cloud_check(const viewpoint* eye)
{
    // An eye exactly at the base belongs here, with those inside and above the layer.
    if (eye->z >= lowerlayer)
        DisplayNewSky(&vp);
}

void draw_clouds() {}

object_buffer_entry* draw_cloud_object(object_buffer_entry* entry)
{
    // Nothing is drawn, and the caller gets back the same entry, not a following one.
    return entry;
}

} // namespace skarn
