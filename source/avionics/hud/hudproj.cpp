// source/avionics/hud/hudproj.cpp
#include "source/avionics/hud/hudproj.h"

#include <cmath>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/terrain.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/models/model.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"

namespace skarn {

// Converts world points and directions to places on the HUD, and supplies the rotation, clipping
// and fall calculations used with them. A world point becomes an offset from the player's
// aircraft, is projected to pixels and is then scaled to HUD units by the cockpit or virtual
// cockpit rule. Coordinate differences wrap, while projected results are held at the 32-bit
// limits, so a far point keeps its side of the glass. Nothing is stored between calls; the results
// depend on the current view, viewport, window and aircraft.
static constexpr double pi = 3.14159265358979323846;
static constexpr double two_to_20 = 1048576.0;
static constexpr double two_to_31 = 2147483648.0;
static constexpr uint32_t ninety_degrees = 0x40000000u;

// Differences and sums of coordinates wrap rather than overflow.
static int32_t wrapping_sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
static int32_t wrapping_add(int32_t a, int64_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
static int32_t negated(int32_t v)
{
    // INT32_MIN has no positive counterpart in 32 bits, so it becomes INT32_MAX, one unit short.
    return v == INT32_MIN ? INT32_MAX : -v;
}

// The bearing of (dx, dy) built from the right-hand half of the circle, so that a vector and its
// mirror image get exactly opposite bearings.
static int32_t signed_bearing(int32_t dx, int32_t dy)
{
    // (-1, 1) takes the bearing of (1, 1), 45 degrees, and negates it to -45. (1, -1) gives -45 -
    // 180 = -225 degrees, which wraps to 135.
    if (dx < 0 && dy >= 0)
        return static_cast<int32_t>(0u - iarctan360f(negated(dx), dy));
    if (dy < 0 && dx >= 0)
        return static_cast<int32_t>(0u - iarctan360f(dx, negated(dy)) - 0x80000000u);
    return static_cast<int32_t>(iarctan360f(dx, dy));
}

void calculate_rotation_point(int32_t* x, int32_t* y, int32_t cx, int32_t cy, binary_angle angle)
{
    const int32_t dx = wrapping_sub(*x, cx);
    const int32_t dy = wrapping_sub(*y, cy);
    const double fx = dx / two_to_20;
    const double fy = dy / two_to_20;
    const double r = std::sqrt(fx * fx + fy * fy) * two_to_20;

    const int32_t m = static_cast<int32_t>(static_cast<uint32_t>(signed_bearing(dx, dy)) - angle);
    double rx;
    double ry;
    // The sine and cosine are taken only of angles within 90 degrees, using sin(t + 90) = cos t
    // and cos(t + 90) = -sin t. A bearing of 135 becomes t = 45, giving x = r cos 45 and y = -r
    // sin 45.
    if (m > static_cast<int32_t>(ninety_degrees)) {
        const double t = static_cast<int32_t>(static_cast<uint32_t>(m) - ninety_degrees) * pi / two_to_31;
        rx = r * std::cos(t);
        ry = -r * std::sin(t);
    } else if (m < -static_cast<int32_t>(ninety_degrees)) {
        const double t = static_cast<int32_t>(static_cast<uint32_t>(m) + ninety_degrees) * pi / two_to_31;
        rx = -r * std::cos(t);
        ry = r * std::sin(t);
    } else {
        const double t = m * pi / two_to_31;
        rx = r * std::sin(t);
        ry = r * std::cos(t);
    }
    // r is at most 2^31.5, so the truncated values fit 64 bits; the sum wraps like the inputs.
    *x = wrapping_add(cx, static_cast<int64_t>(rx));
    *y = wrapping_add(cy, static_cast<int64_t>(ry));
}

// A value computed wide, held within 32 bits (a point far off the glass stays far off it).
static int32_t held(int64_t v) { return q31_saturate(v); }
static int32_t held(double v) { return truncate_to_int32(v); }

int32_t project_offset_on_hud(const vec3d* offset, int32_t reference_row, int32_t* x, int32_t* y)
{
    int32_t px = 0, py = 0;
    convert_world_to_virtual(offset, &px, &py);
    if (view_mode != 0) {
        // The 155-pixel texture spans +-16 across and +-12.8 up.
        *x = held(px * 13530.0129);
        *y = held(py * -10824.0103);
        return 1;
    }
    const double m = cockpit_multiplier;
    // The reference is column 320 and the given row of the 640 x 480 panorama, scaled to the
    // current cockpit size and rounded to the nearest pixel.
    const int64_t x0 = static_cast<int64_t>(320 * m + 0.5), y0 = static_cast<int64_t>(reference_row * m + 0.5);
    const int64_t ox = pilots_panoramic_cockpit_offset_x, oy = pilots_panoramic_cockpit_offset_y;
    const int64_t half_w = hud_viewport.width / 2, half_h = hud_viewport.height / 2;
    // A viewport less than two pixels wide or high would make the divisions below divide by zero.
    // x and y are left unwritten, so the caller must test the result.
    if (half_w <= 0 || half_h <= 0)
        return 0;
    // Pixel offsets of thousands times 2^20 pass 32 bits: formed in 64.
    *x = held((px + x0 - ox) * (int64_t{1} << 20) / half_w);
    // Pixel rows grow downwards and HUD y upwards, hence the negation. A full half_h of rows gives
    // 2^20, and times 0.8 that is 12.8 units, while half_w columns give 16 units across.
    const int64_t rows = -(py + oy - y0) - half_h - hud_viewport.y;
    *y = held(static_cast<double>(rows * (int64_t{1} << 20) / half_h) * 0.8);
    return 1;
}

// The HUD point of an offset from the player's aircraft.
static void offset_point_on_hud(int32_t* x, int32_t* y, const vec3d* offset)
{
    if (!project_offset_on_hud(offset, 81, x, y))
        *x = *y = 0;
}

void get_vec3d_point_on_hud(int32_t* x, int32_t* y, const vec3d* point)
{
    // model_vp must be set, as it is read without a test.
    vec3d offset = {wrapping_sub(point->x, model_vp->x), wrapping_sub(point->y, model_vp->y),
                    wrapping_sub(point->z, model_vp->z)};
    offset_point_on_hud(x, y, &offset);
}

void get_target_point_on_hud(int32_t* x, int32_t* y)
{
    const int32_t* p = current_target.type == target_kind_fixed_point ? current_target.position
                                                                      : current_target.track_position;
    const vec3d point = {p[0], p[1], p[2]};
    get_vec3d_point_on_hud(x, y, &point);
}

void get_pitch_line_point_on_hud(binary_angle heading, binary_angle pitch, binary_angle roll, vec3d* out)
{
    int32_t m[9];
    get_transformation_matrix(heading, pitch, roll, m);
    *out = {m[3], m[4], m[5]};
}

// (a - b) x (c - d) / (e - f) with the product formed in 64 bits, truncated towards zero.
static int64_t interpolate(int64_t a, int64_t b, int64_t c, int64_t d, int64_t e, int64_t f)
{
    // e and f must differ; the clipping code tests this before each call.
    return (a - b) * (c - d) / (e - f);
}

void get_clipped_hud_point_from_line(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t* out_x, int32_t* out_y)
{
    int64_t x = x1, y = y1;
    for (int64_t edge : {int64_t{window_y_max_2d}, int64_t{window_y_min_2d}}) {
        const bool outside = edge == window_y_max_2d ? y > edge : y < edge;
        if (!outside)
            continue;
        // From (0, 0) to (20, 40) with the top edge at 10, x changes by (-30 x -20) / -40 = -15
        // and becomes 5. A line level with the edge has no crossing, so only y is moved. The start
        // must lie inside the window for the later side clipping to keep y within it.
        if (y0 != y)
            x += interpolate(edge, y, x0, x, y0, y);
        y = edge;
    }
    for (int64_t edge : {int64_t{window_x_max_2d}, int64_t{window_x_min_2d}}) {
        const bool outside = edge == window_x_max_2d ? x > edge : x < edge;
        if (!outside)
            continue;
        if (x0 != x)
            y += interpolate(edge, x, y0, y, x0, x);
        x = edge;
    }
    *out_x = held(x);
    *out_y = held(y);
}

void get_clipped_hud_point(int32_t* x, int32_t* y)
{
    get_clipped_hud_point_from_line(0, 0, *x, *y, x, y);
}

double compute_bomb_trajectory(const vec3d* start, const vec3d* velocity, vec3d* out)
{
    const double z = start->z, vz = velocity->z;
    // With 256 world units to the foot this is v^2 + 2gh in feet, and t is (v + sqrt(e)) / g. A
    // level release at 1,600 ft gives e = 102,400 and a fall of 10 s. A negative e means the start
    // is below the plane and the climb cannot reach it.
    const double e = vz * vz / 65536.0 + z / 256.0 * 64.0;
    const double t = e <= 0.0 ? 0.0 : (vz / 256.0 + std::sqrt(e)) * 0.03125;
    out->x = held(start->x + t * velocity->x);
    out->y = held(start->y + t * velocity->y);
    out->z = held(z + t * (vz - t * 0.5 * 32.0 * 256.0));
    return t;
}

// The tangent of a signed binary angle from the Q31 sine and cosine table.
static double table_tangent(binary_angle a)
{
    const double c = table_cosine(a);
    return c == 0.0 ? 0.0 : table_sine(a) / c;
}

static binary_angle limited(binary_angle a, int32_t degrees)
{
    // Formed in 64 bits because degrees times 2^32 does not fit in 32. The limit keeps the tangent
    // away from its pole at 90 degrees.
    const int32_t limit = static_cast<int32_t>(static_cast<int64_t>(degrees) * 0x100000000LL / 360);
    const int32_t v = static_cast<int32_t>(a);
    return static_cast<binary_angle>(v > limit ? limit : v < -limit ? -limit : v);
}

void calculate_screen_position(int32_t* x, int32_t* y, binary_angle azimuth, binary_angle elevation)
{
    // Elevation 0 gives 2.64 x 1.2 = 3.168 units; values below zero are stretched by only 1.01.
    double v = 44.0 * table_tangent(limited(elevation, 85)) + 2.64;
    v *= v > 0.0 ? 1.2 : 1.01;
    *y = held(v * hud_unit);
    *x = held(44.0 * table_tangent(limited(azimuth, 88)) * hud_unit);
}

void get_bullet_impact_point(vec3d* out, double time)
{
    const double distance = weapons_data[1].speed * time;
    const int32_t* m = model_vp->matrix;
    // The round follows a straight line without drop or drag, and the axis's vertical part is not
    // used.
    out->x = held(model_vp->x + distance * (m[3] / two_to_31));
    out->y = held(model_vp->y + distance * (m[4] / two_to_31));
    out->z = get_terrain_elevation(model_vp->x, model_vp->y);
}

} // namespace skarn
