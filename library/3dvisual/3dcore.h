// library/3dvisual/3dcore.h
#pragma once
#include <cstdint>

#include "library/maths/trig.h"

namespace skarn {

// A world position (1/256 foot; x east, y north, z up) followed by a Q31 orientation matrix
// whose rows are the right, forward and up axes in world space. The eye, every 3D object and
// every camera is one.
struct viewpoint {
    int32_t x, y, z;
    int32_t matrix[9];
};
static_assert(sizeof(viewpoint) == 48);

// ---- The eye of the frame ------------------------------------------------------------------
// Eye space: x right, y forward (depth), z up, in world units: a world offset from the eye
// multiplied by the eye matrix. Everything here describes the eye of the frame being drawn,
// from initialise_3d_viewpoint until the next frame's.

extern viewpoint vp;                        // z raised above the terrain when below it
extern int32_t vp_elevation;                // terrain height under the eye
extern int32_t vp_rel_alt;                  // eye height above the terrain
extern int32_t vp_inside_sector_map_extent; // x and y in 0..0x0FFFFFFF
extern int32_t vp_x_sector, vp_y_sector;    // coordinate >> 22
extern int32_t vp_x_offset, vp_y_offset;    // position inside the sector
extern int32_t new_sector;                  // the sector differs from the previous frame's
// Super sectors are 2^26 units; the grid of 16 reaches six beyond the map on every side.
extern int32_t vp_inside_super_sector_map_extent;
extern int32_t vp_x_sector_ss, vp_y_sector_ss;
extern int32_t vp_x_offset_ss, vp_y_offset_ss;
extern int32_t new_super_sector;
extern int32_t a_factors[9];                // the eye matrix
extern binary_angle vp_heading, vp_pitch, vp_roll;
extern int32_t vp_sinh, vp_cosh, vp_sinp, vp_cosp, vp_sinr, vp_cosr;
extern int32_t vp_xeo, vp_yeo, vp_zeo;          // eye-space origin of the eye's sector, sea level
extern int32_t vp_xeo_ss, vp_yeo_ss, vp_zeo_ss; // the same for the eye's super sector
extern int32_t cloud_mode;                  // 0 below the cloud base, 1 in the layer, 2 above it
extern int32_t draw_shadows;

// Makes the first eye after it count as a new sector and super sector.
void initialise_3d_core();
// Makes the viewpoint the eye of the frame.
void initialise_3d_viewpoint(const viewpoint* eye);

// ---- Grid tables -----------------------------------------------------------------------------
// Per frame, the eye-space component (eye axis e) of a world offset of k steps along world
// axis w: table e "g" w, so that lattice points are placed by look-ups and additions. Each name
// points at entry 0 and runs from -reach to +reach, except the large grid's world-z tables,
// which hold heights 0..large_grid_heights only.
constexpr int32_t huge_grid_step = 1 << 26, huge_grid_reach = 8;
constexpr int32_t large_grid_step = 1 << 18, large_grid_reach = 128, large_grid_heights = 32;
constexpr int32_t medium_grid_step = 4096, medium_grid_reach = 32;
constexpr int32_t small_grid_step = 64, small_grid_reach = 32;

extern int32_t* const xgx_h;
extern int32_t* const xgy_h;
extern int32_t* const ygx_h;
extern int32_t* const ygy_h;
extern int32_t* const zgx_h;
extern int32_t* const zgy_h;
extern int32_t* const xgx_l;
extern int32_t* const xgy_l;
extern int32_t* const xgz_l;
extern int32_t* const ygx_l;
extern int32_t* const ygy_l;
extern int32_t* const ygz_l;
extern int32_t* const zgx_l;
extern int32_t* const zgy_l;
extern int32_t* const zgz_l;
extern int32_t* const xgx_m;
extern int32_t* const xgy_m;
extern int32_t* const xgz_m;
extern int32_t* const ygx_m;
extern int32_t* const ygy_m;
extern int32_t* const ygz_m;
extern int32_t* const zgx_m;
extern int32_t* const zgy_m;
extern int32_t* const zgz_m;
extern int32_t* const xgx_s;
extern int32_t* const xgy_s;
extern int32_t* const xgz_s;
extern int32_t* const ygx_s;
extern int32_t* const ygy_s;
extern int32_t* const ygz_s;
extern int32_t* const zgx_s;
extern int32_t* const zgy_s;
extern int32_t* const zgz_s;

// Fill one table from one eye-matrix element.
void subdiv_huge_grid(int32_t element, int32_t* table);
void subdiv_large_grid(int32_t element, int32_t* table);   // knows the three world-z tables
void subdiv_medium_grid(int32_t element, int32_t* table);
void subdiv_small_grid(int32_t element, int32_t* table);

// ---- Objects and light -------------------------------------------------------------------------

extern int32_t b_factors[9];    // the object's matrix transposed: object axes as columns
extern int32_t c_factors[9];    // object to eye: a_factors x b_factors
// The same for the floating-point vertex path, row by row, with the renderer's scale of 16
// world units and the view's scales folded in.
extern float c1, c2, c3, c4, c5, c6, c7, c8, c9;

extern int32_t ls_uvec[3];      // Q31 unit vector towards the primary light
// Horizontal shadow displacement per unit of height, 1.0 = 2^28.
extern int32_t shadow_cast_x_factor, shadow_cast_y_factor;

void get_object_transformation_matrix(const viewpoint* object);
// From the configuration's light heading and pitch.
void get_light_source_unit_vector();

// Euler angles of an orientation matrix; heading and roll are 0 at +-90 degrees of pitch.
void get_heading_pitch_roll(const int32_t matrix[9], binary_angle* heading, binary_angle* pitch,
                            binary_angle* roll);
binary_angle get_heading(const int32_t matrix[9]);

} // namespace skarn
