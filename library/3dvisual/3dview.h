// library/3dvisual/3dview.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"

namespace skarn {

// ---- The 3D viewport and the field of view ---------------------------------------------------
// Projection: with s = view_fov_scaler and a = width / height, an eye-space point (x, y, z) with
// y > 0 is in view when |x s| <= y and |z s a| <= y, at sx = hw + hw x s / y, sy = hh - hh z s a / y
// inside the viewport (hw, hh its half sizes). The fixed-point scanners multiply x and z by s
// themselves; the outcode routines multiply z by scale_z_eye.

extern int32_t viewport_x_min_3d, viewport_y_min_3d, viewport_x_max_3d, viewport_y_max_3d;
extern int32_t viewport_width_3d, viewport_height_3d;
extern int32_t half_viewport_width_3d, half_viewport_height_3d;
extern float fl_viewport_x_min_3d, fl_viewport_y_min_3d, fl_viewport_x_max_3d, fl_viewport_y_max_3d;
extern float fl_viewport_width_3d, fl_viewport_height_3d;
extern float fl_half_viewport_width_3d, fl_half_viewport_height_3d;
extern float fl_scale_z_eye;            // width / height
extern int32_t scale_z_eye;             // width / height x 2^27
extern int32_t inverse_scale_z_eye;     // height / width x 2^27
extern double view_fov;                 // horizontal, degrees
extern double view_fov_scaler;          // 1 / tan(view_fov / 2)

// A viewport of width or height below 1 is refused and the old one kept.
void set_3d_viewport(int32_t x, int32_t y, int32_t width, int32_t height);
void clear_3d_viewport(uint8_t colour);
double get_view_fov();
double get_view_fov_scaler();
double set_view_fov(double degrees);    // returns the new scaler

// z x scale_z_eye / 2^27, rounded, within the int32 range.
int32_t scale_z_for_view(int32_t z);

// ---- Outcodes and visibility ----------------------------------------------------------------------
// Of an eye-space point whose x and z are scaled for the view: 1 left (x < -y), 2 right (x > y),
// 4 below (z < -y), 8 above (z > y), 0x80 behind (y <= 0). Behind the eye the side bits are the
// plane tests against the negative depth, so most of them are set.
enum : int32_t {
    outcode_left = 1,
    outcode_right = 2,
    outcode_below = 4,
    outcode_above = 8,
    outcode_behind = 0x80,
};
extern int32_t outcodes[18];

int32_t get_3d_outcode(int32_t x, int32_t y, int32_t z);
int32_t get_float_3d_outcode(float x, float y, float z);
// Of count points with x and z scaled by s (z not yet by scale_z_eye): 0 when all lie outside
// one plane (or there are none), 2 when all lie inside, 1 otherwise.
int32_t get_3d_visibility(const int32_t* xs, const int32_t* ys, const int32_t* zs, int32_t count);

// ---- Winding of projected polygons -------------------------------------------------------------
// The cross product of the first vertices on the screen: not negative for a polygon running
// clockwise as seen on the screen. The integer forms work on screen_x and screen_y and return
// the high word of the 64-bit product; the float forms work on sx and sy.

int32_t get_cyclic_order(const vertex_record* first);
float get_float_cyclic_order(const vertex_record* first);
// Skip vertices that repeat the one before, and decide by a second triple where the first is
// in doubt; 0 for fewer than three distinct vertices.
int32_t get_robust_cyclic_order(const vertex_record* first);
float get_float_robust_cyclic_order(const vertex_record* first);
float get_float_cyclic_result(float x0, float y0, float x1, float y1, float x2, float y2);

// Draws one eye-space point (x and z scaled by s) as a 3D point with the ARGB colour.
void set_3d_point(int32_t x, int32_t y, int32_t z, uint32_t colour);

} // namespace skarn
