// library/3dvisual/3dcore.cpp
#include "library/3dvisual/3dcore.h"

#include <cstring>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/3dview.h"
#include "library/maths/matrix.h"

namespace skarn {

// Turns one viewpoint per frame into the shared globals the drawing code reads: the eye's sectors,
// its angles with their sines and cosines, the grid tables, the eye-space origins and the cloud
// state. initialise_3d_viewpoint has to run before get_object_transformation_matrix, which
// multiplies by the a_factors it leaves behind. Sector changes are found by comparing with the
// previous eye, so those globals carry state from frame to frame. The light vector and shadow
// factors follow visual_configuration instead and are recomputed only when its angles change or
// the intensities are being computed.
viewpoint vp;
int32_t vp_elevation;
int32_t vp_rel_alt;
int32_t vp_inside_sector_map_extent;
int32_t vp_x_sector, vp_y_sector;
int32_t vp_x_offset, vp_y_offset;
int32_t new_sector;
int32_t vp_inside_super_sector_map_extent;
int32_t vp_x_sector_ss, vp_y_sector_ss;
int32_t vp_x_offset_ss, vp_y_offset_ss;
int32_t new_super_sector;
int32_t a_factors[9];
binary_angle vp_heading, vp_pitch, vp_roll;
int32_t vp_sinh, vp_cosh, vp_sinp, vp_cosp, vp_sinr, vp_cosr;
int32_t vp_xeo, vp_yeo, vp_zeo;
int32_t vp_xeo_ss, vp_yeo_ss, vp_zeo_ss;
int32_t cloud_mode;
int32_t draw_shadows;

int32_t b_factors[9];
int32_t c_factors[9];
float c1, c2, c3, c4, c5, c6, c7, c8, c9;
int32_t ls_uvec[3];
int32_t shadow_cast_x_factor, shadow_cast_y_factor;

// Table storage: [eye axis][world axis][index + reach].
static int32_t huge_tables[3][2][2 * huge_grid_reach + 1];
static int32_t large_tables[3][2][2 * large_grid_reach + 1];
// Heights run from 0 to 32 only, so a row has 33 entries and no negative half, unlike the
// 257-entry x and y rows.
static int32_t large_height_tables[3][large_grid_heights + 1];
static int32_t medium_tables[3][3][2 * medium_grid_reach + 1];
static int32_t small_tables[3][3][2 * small_grid_reach + 1];

// Each pointer is moved to the middle of its row so that a signed step count can index it
// directly: xgx_h[-8] is the first of the 17 entries and xgx_h[8] the last.
int32_t* const xgx_h = huge_tables[0][0] + huge_grid_reach;
int32_t* const xgy_h = huge_tables[0][1] + huge_grid_reach;
int32_t* const ygx_h = huge_tables[1][0] + huge_grid_reach;
int32_t* const ygy_h = huge_tables[1][1] + huge_grid_reach;
int32_t* const zgx_h = huge_tables[2][0] + huge_grid_reach;
int32_t* const zgy_h = huge_tables[2][1] + huge_grid_reach;
int32_t* const xgx_l = large_tables[0][0] + large_grid_reach;
int32_t* const xgy_l = large_tables[0][1] + large_grid_reach;
// No offset here: a negative index into a height table would fall outside its row.
int32_t* const xgz_l = large_height_tables[0];
int32_t* const ygx_l = large_tables[1][0] + large_grid_reach;
int32_t* const ygy_l = large_tables[1][1] + large_grid_reach;
int32_t* const ygz_l = large_height_tables[1];
int32_t* const zgx_l = large_tables[2][0] + large_grid_reach;
int32_t* const zgy_l = large_tables[2][1] + large_grid_reach;
int32_t* const zgz_l = large_height_tables[2];
int32_t* const xgx_m = medium_tables[0][0] + medium_grid_reach;
int32_t* const xgy_m = medium_tables[0][1] + medium_grid_reach;
int32_t* const xgz_m = medium_tables[0][2] + medium_grid_reach;
int32_t* const ygx_m = medium_tables[1][0] + medium_grid_reach;
int32_t* const ygy_m = medium_tables[1][1] + medium_grid_reach;
int32_t* const ygz_m = medium_tables[1][2] + medium_grid_reach;
int32_t* const zgx_m = medium_tables[2][0] + medium_grid_reach;
int32_t* const zgy_m = medium_tables[2][1] + medium_grid_reach;
int32_t* const zgz_m = medium_tables[2][2] + medium_grid_reach;
int32_t* const xgx_s = small_tables[0][0] + small_grid_reach;
int32_t* const xgy_s = small_tables[0][1] + small_grid_reach;
int32_t* const xgz_s = small_tables[0][2] + small_grid_reach;
int32_t* const ygx_s = small_tables[1][0] + small_grid_reach;
int32_t* const ygy_s = small_tables[1][1] + small_grid_reach;
int32_t* const ygz_s = small_tables[1][2] + small_grid_reach;
int32_t* const zgx_s = small_tables[2][0] + small_grid_reach;
int32_t* const zgy_s = small_tables[2][1] + small_grid_reach;
int32_t* const zgz_s = small_tables[2][2] + small_grid_reach;

static constexpr int32_t map_extent = 0x0FFFFFFF;
// Six super sectors of 2^26, so world coordinate 0 lands at the start of super sector 6. The
// 64-bit type keeps the sum with a 32-bit coordinate from overflowing.
static constexpr int64_t super_sector_shift = 0x18000000;   // the map's square is super sectors 6..9
static constexpr int64_t super_sector_extent = 0x3FFFFFFF;
static constexpr int32_t eye_clearance = 256;               // one foot above the ground

void initialise_3d_core()
{
    // A 32-bit coordinate shifted right by 22 is at most 511, so this value matches no real sector
    // and the first comparison in set_sectors reports a change.
    vp_x_sector = 0x7FFFFFFF;
    vp_y_sector = 0x7FFFFFFF;
    vp_x_sector_ss = 0x7FFFFFFF;
    vp_y_sector_ss = 0x7FFFFFFF;
}

// Entry k is the high word of element x k x (2 x step), entry -k its negation.
static void fill_grid(int32_t element, int32_t* table, int32_t step, int32_t from, int32_t to)
{
    for (int32_t k = 0; k <= to; k++) {
        // The element is Q31, so doubling the step makes the high word come out in world units.
        // For an element of 0.5 (2^30), k = 2 and step 4096 the product is 2^44, whose high word
        // is 4096. The largest case, the huge grid at k = 8, stays near 2^61 and fits.
        int64_t p = int64_t{element} * k * (int64_t{step} * 2);
        table[k] = static_cast<int32_t>(p >> 32);
    }
    // Mirroring keeps the two halves exactly opposite; shifting a negative product would round
    // down and could differ by one. The positive half must be filled first and reach at least as
    // far. With from = 0 the loop does nothing.
    for (int32_t k = 1; k <= -from; k++)
        table[-k] = -table[k];
}

void subdiv_huge_grid(int32_t element, int32_t* table)
{
    fill_grid(element, table, huge_grid_step, -huge_grid_reach, huge_grid_reach);
}

void subdiv_large_grid(int32_t element, int32_t* table)
{
    // The height tables are recognised by address. Filling them from -128 like the others would
    // write in front of their rows.
    if (table == xgz_l || table == ygz_l || table == zgz_l) {
        fill_grid(element, table, large_grid_step, 0, large_grid_heights);
        return;
    }
    fill_grid(element, table, large_grid_step, -large_grid_reach, large_grid_reach);
}

void subdiv_medium_grid(int32_t element, int32_t* table)
{
    fill_grid(element, table, medium_grid_step, -medium_grid_reach, medium_grid_reach);
}

void subdiv_small_grid(int32_t element, int32_t* table)
{
    fill_grid(element, table, small_grid_step, -small_grid_reach, small_grid_reach);
}

static void build_grid_tables()
{
    int32_t* const huge[6] = {xgx_h, xgy_h, ygx_h, ygy_h, zgx_h, zgy_h};
    int32_t* const large[9] = {xgx_l, xgy_l, xgz_l, ygx_l, ygy_l, ygz_l, zgx_l, zgy_l, zgz_l};
    int32_t* const medium[9] = {xgx_m, xgy_m, xgz_m, ygx_m, ygy_m, ygz_m, zgx_m, zgy_m, zgz_m};
    int32_t* const small[9] = {xgx_s, xgy_s, xgz_s, ygx_s, ygy_s, ygz_s, zgx_s, zgy_s, zgz_s};
    // a_factors holds eye axis e and world axis w at 3e + w, so the skipped elements 2, 5 and 8
    // are the world-z ones.
    static const int huge_elements[6] = {0, 1, 3, 4, 6, 7};    // no world z
    for (int i = 0; i < 6; i++)
        subdiv_huge_grid(a_factors[huge_elements[i]], huge[i]);
    for (int i = 0; i < 9; i++) {
        subdiv_large_grid(a_factors[i], large[i]);
        subdiv_medium_grid(a_factors[i], medium[i]);
        subdiv_small_grid(a_factors[i], small[i]);
    }
}

static void set_sectors(const viewpoint& eye)
{
    vp_inside_sector_map_extent = eye.x >= 0 && eye.x <= map_extent && eye.y >= 0 && eye.y <= map_extent;
    // The shift rounds down and the mask below keeps the remainder, so sector x 2^22 + offset
    // gives the coordinate back even when negative: -1 becomes sector -1, offset 0x3FFFFF.
    int32_t xs = eye.x >> 22, ys = eye.y >> 22;
    // Must be worked out before the two assignments below overwrite the previous eye's sector.
    new_sector = xs != vp_x_sector || ys != vp_y_sector;
    vp_x_sector = xs;
    vp_y_sector = ys;
    vp_x_offset = eye.x & 0x3FFFFF;
    vp_y_offset = eye.y & 0x3FFFFF;

    int64_t sx = eye.x + super_sector_shift, sy = eye.y + super_sector_shift;
    vp_inside_super_sector_map_extent = sx >= 0 && sx <= super_sector_extent && sy >= 0 && sy <= super_sector_extent;
    int32_t xss = static_cast<int32_t>(sx >> 26), yss = static_cast<int32_t>(sy >> 26);
    new_super_sector = xss != vp_x_sector_ss || yss != vp_y_sector_ss;
    vp_x_sector_ss = xss;
    vp_y_sector_ss = yss;
    vp_x_offset_ss = static_cast<int32_t>(sx & 0x3FFFFFF);
    vp_y_offset_ss = static_cast<int32_t>(sy & 0x3FFFFFF);
}

// The eye-space position of the sea-level point at (-x_offset, -y_offset) from the eye.
static void origin_in_eye_space(int32_t x_offset, int32_t y_offset, int32_t* x, int32_t* y, int32_t* z)
{
    // The offsets lead from the sector's corner to the eye. Negating them, and the eye's height,
    // gives the way from the eye back to that corner at sea level.
    vec3d v = {q31_neg(x_offset), q31_neg(y_offset), q31_neg(vp.z)};
    mat_mul_vec3d(a_factors, &v, &v);
    *x = v.x;
    *y = v.y;
    *z = v.z;
}

void initialise_3d_viewpoint(const viewpoint* eye)
{
    // The eye is copied, so raising it above the ground below leaves the caller's viewpoint as it
    // was.
    vp = *eye;
    vp_elevation = get_terrain_elevation(vp.x, vp.y);
    // An eye exactly at ground level is raised too. With terrain at 5120 and the eye at 5000, vp.z
    // becomes 5376 and vp_rel_alt 256.
    if (vp_elevation >= vp.z)
        vp.z = vp_elevation + eye_clearance;
    vp_rel_alt = vp.z - vp_elevation;
    set_sectors(vp);

    // The grid tables and both origins below read a_factors, and the origins also need the offsets
    // from set_sectors and the raised vp.z.
    std::memcpy(a_factors, vp.matrix, sizeof a_factors);
    get_heading_pitch_roll(a_factors, &vp_heading, &vp_pitch, &vp_roll);
    vp_sinh = table_sine(vp_heading);
    vp_cosh = table_cosine(vp_heading);
    vp_sinp = table_sine(vp_pitch);
    vp_cosp = table_cosine(vp_pitch);
    vp_sinr = table_sine(vp_roll);
    vp_cosr = table_cosine(vp_roll);

    build_grid_tables();
    origin_in_eye_space(vp_x_offset, vp_y_offset, &vp_xeo, &vp_yeo, &vp_zeo);
    origin_in_eye_space(vp_x_offset_ss, vp_y_offset_ss, &vp_xeo_ss, &vp_yeo_ss, &vp_zeo_ss);

    // The lower bound belongs to the layer and the upper one does not: an eye exactly at
    // cloud_base gives 1, exactly at cloud_top gives 2.
    if (vp.z < visual_configuration.cloud_base)
        cloud_mode = 0;
    else if (vp.z < visual_configuration.cloud_top)
        cloud_mode = 1;
    else
        cloud_mode = 2;
    draw_shadows = (visual_configuration.flags & visual_shadows) && cloud_mode == 0 &&
                   visual_configuration.cloud_cover == 0;
}

void get_object_transformation_matrix(const viewpoint* object)
{
    const int32_t* m = object->matrix;
    // The object's axes are the rows of its matrix. Transposed, they become columns, so the
    // product with the eye matrix takes object coordinates straight to eye axes.
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            b_factors[3 * i + j] = m[3 * j + i];
    mat_mul_3x3_3x3(a_factors, b_factors, c_factors);

    // Object vertices are stored in units of 16 world units; 0.048 is the renderer's scale.
    double s = view_fov_scaler;
    // Rows are eye axes: sideways takes the view scale, depth only the fixed one, and up takes the
    // view scale and fl_scale_z_eye together.
    const double row_scale[3] = {0.048 * s, 0.048, 0.048 * s * fl_scale_z_eye};
    float* const out[9] = {&c1, &c2, &c3, &c4, &c5, &c6, &c7, &c8, &c9};
    for (int i = 0; i < 9; i++)
        *out[i] = static_cast<float>(row_scale[i / 3] * (c_factors[i] / 2147483647.0));
}

static binary_angle last_light_heading, last_light_pitch;
static bool light_known;        // false until the first computation

// Shadows are cast as if the light stood no higher than 10 degrees above the horizon, and no
// lower than 10 degrees short of the opposite horizon, where the sine would vanish.
static constexpr int32_t shadow_pitch_limit = static_cast<int32_t>(0xF8E38E39u);   // -10 degrees
static constexpr int32_t shadow_pitch_back_limit = -0x78E38E39;                       // -170 degrees

void get_light_source_unit_vector()
{
    binary_angle heading = visual_configuration.light_heading;
    binary_angle pitch = visual_configuration.light_pitch;
    // An unchanged light keeps the earlier vector and shadow factors, unless
    // compute_grid_object_intensities forces a new computation.
    if (light_known && heading == last_light_heading && pitch == last_light_pitch &&
        !compute_grid_object_intensities)
        return;
    int32_t sh = table_sine(heading), ch = table_cosine(heading);
    int32_t sp = table_sine(pitch), cp = table_cosine(pitch);
    // The angles give the direction in which the light travels, so negation turns the vector
    // towards its source: a pitch of -90 degrees yields +1 in z.
    ls_uvec[0] = q31_neg(q31_mul(sh, cp));
    ls_uvec[1] = q31_neg(q31_mul(ch, cp));
    ls_uvec[2] = q31_neg(sp);
    last_light_heading = heading;
    last_light_pitch = pitch;
    light_known = true;

    // Only the shadow factors use the limited pitch; ls_uvec keeps the real one. A pitch of -5 or
    // +20 degrees becomes -10, and -175 becomes -170.
    int32_t limited = static_cast<int32_t>(pitch);
    if (limited > shadow_pitch_limit)
        limited = shadow_pitch_limit;
    if (limited < shadow_pitch_back_limit)
        limited = shadow_pitch_back_limit;
    sp = table_sine(static_cast<binary_angle>(limited));
    cp = table_cosine(static_cast<binary_angle>(limited));
    if (sp == 0) {      // the tables are not filled yet
        shadow_cast_x_factor = 0;
        shadow_cast_y_factor = 0;
        return;
    }
    // The product is Q62; dropping 3 bits and dividing by a Q31 sine leaves 28 fraction bits. At
    // heading 0 and pitch -45 degrees the y factor is about 2^28, one unit of shift per unit of
    // height. At the 10 degree limit it is about 5.7 x 2^28, which still fits.
    shadow_cast_x_factor = static_cast<int32_t>(-((int64_t{sh} * cp) >> 3) / sp);
    shadow_cast_y_factor = static_cast<int32_t>(-((int64_t{ch} * cp) >> 3) / sp);
}

void get_heading_pitch_roll(const int32_t m[9], binary_angle* heading, binary_angle* pitch, binary_angle* roll)
{
    // Element 5 is the z component of the forward axis, which is the sine of the pitch.
    binary_angle p = table_arcsin(m[5]);
    *pitch = p;
    // With the forward axis vertical, m[3] and m[4] vanish and no heading can be read from them.
    if (p == 0x40000000u || p == 0xC0000000u) {
        *heading = 0;
        *roll = 0;
        return;
    }
    *heading = iarctan360f(m[3], m[4]);
    *roll = iarctan360f(q31_neg(m[2]), m[8]);
}

binary_angle get_heading(const int32_t m[9])
{
    binary_angle heading, pitch, roll;
    get_heading_pitch_roll(m, &heading, &pitch, &roll);
    return heading;
}

} // namespace skarn
