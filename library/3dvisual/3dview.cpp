// library/3dvisual/3dview.cpp
#include "library/3dvisual/3dview.h"

#include <cmath>

#include "library/direct3d/d3dpoly.h"
#include "library/graphics/block.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"

namespace skarn {

// Keeps the 3D viewport, aspect factors and field of view as shared globals and uses them to
// classify and project eye-space points. set_3d_viewport must succeed first, since the factors
// start at zero; scaled points then go to the outcode routines, whose bits decide visibility and
// whether a point is drawn. The winding functions stand apart and read only the screen coordinates
// of linked vertices.
int32_t viewport_x_min_3d, viewport_y_min_3d, viewport_x_max_3d, viewport_y_max_3d;
int32_t viewport_width_3d, viewport_height_3d;
int32_t half_viewport_width_3d, half_viewport_height_3d;
float fl_viewport_x_min_3d, fl_viewport_y_min_3d, fl_viewport_x_max_3d, fl_viewport_y_max_3d;
float fl_viewport_width_3d, fl_viewport_height_3d;
float fl_half_viewport_width_3d, fl_half_viewport_height_3d;
float fl_scale_z_eye;
int32_t scale_z_eye;
int32_t inverse_scale_z_eye;
double view_fov = 55.0;
double view_fov_scaler = 1.920982126971;

// From entry 9 on the point is behind the eye and the side tests run against a negative depth: (0,
// -5, 0) is both right of -5 and left of 5, and reads 0x8f.
int32_t outcodes[18] = {0, 8, 4, 2, 10, 6, 1, 9, 5, 0x8f, 0x8b, 0x87, 0x8e, 0x8a, 0x86, 0x8d, 0x89, 0x85};

// trunc(2147483647 x a / (16 b)), within the int32 range for very wide or tall viewports.
static int32_t scale_factor(int32_t a, int32_t b)
{
    double f = 2147483647.0 * a / (16.0 * b);
    // Reached from a = 16 b on; beyond that the cast below would overflow. A viewport of 800 by
    // 600 gives 178956970, about 4/3 of 2^27.
    if (f >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(f);
}

void set_3d_viewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The aspect factors divide by the sizes.
    if (width < 1 || height < 1)
        return;
    viewport_x_min_3d = x;
    viewport_y_min_3d = y;
    viewport_x_max_3d = x + width - 1;
    viewport_y_max_3d = y + height - 1;
    viewport_width_3d = width;
    viewport_height_3d = height;
    half_viewport_width_3d = width / 2;
    half_viewport_height_3d = height / 2;
    set_screen_extent(x, y, x + width - 1, y + height - 1);

    fl_viewport_x_min_3d = static_cast<float>(viewport_x_min_3d);
    fl_viewport_y_min_3d = static_cast<float>(viewport_y_min_3d);
    fl_viewport_x_max_3d = static_cast<float>(viewport_x_max_3d);
    fl_viewport_y_max_3d = static_cast<float>(viewport_y_max_3d);
    fl_viewport_width_3d = static_cast<float>(width);
    fl_viewport_height_3d = static_cast<float>(height);
    // Halved as floats, so an odd size keeps its half: width 641 gives 320.5 here but 320 in the
    // integer copy.
    fl_half_viewport_width_3d = fl_viewport_width_3d * 0.5f;
    fl_half_viewport_height_3d = fl_viewport_height_3d * 0.5f;
    fl_scale_z_eye = fl_viewport_width_3d / fl_viewport_height_3d;
    scale_z_eye = scale_factor(width, height);
    inverse_scale_z_eye = scale_factor(height, width);
}

void clear_3d_viewport(uint8_t colour)
{
    if (viewport_width_3d < 1)
        return;
    fill_block(colour, viewport_height_3d, viewport_y_min_3d, viewport_width_3d, viewport_x_min_3d);
}

double get_view_fov() { return view_fov; }

double get_view_fov_scaler() { return view_fov_scaler; }

double set_view_fov(double degrees)
{
    view_fov = degrees;
    // 90 degrees gives about 1, a narrower view a larger scaler. Coordinates already scaled with
    // the old value are not updated.
    view_fov_scaler = 1.0 / std::tan(degrees * 0.5 * 0.017453292519944003);
    return view_fov_scaler;
}

int32_t scale_z_for_view(int32_t z)
{
    // Adding 2^26, half the divisor, rounds to nearest: at 800 by 600, z = 300 gives 400, where
    // truncation would give 399.
    return q31_saturate((int64_t{z} * scale_z_eye + (int64_t{1} << 26)) >> 27);
}

// Index into the outcode table: behind 9, right 3, left 6, above 1, below 2.
template <typename T>
static int32_t outcode_of(T x, T y, T z, T magnitude, bool behind)
{
    int32_t index = behind ? 9 : 0;
    if (x > magnitude)
        index += 3;
    else if (x < -magnitude)
        index += 6;
    if (z > magnitude)
        index += 1;
    else if (z < -magnitude)
        index += 2;
    (void)y;
    return outcodes[index];
}

int32_t get_3d_outcode(int32_t x, int32_t y, int32_t z)
{
    // Widened first, because the negation of INT32_MIN does not fit in 32 bits. Zero depth counts
    // as behind, so code 0 implies y > 0.
    int64_t m = y < 0 ? -int64_t{y} : int64_t{y};
    return outcode_of<int64_t>(x, y, z, m, y <= 0);
}

int32_t get_float_3d_outcode(float x, float y, float z)
{
    return outcode_of<float>(x, y, z, std::fabs(y), y <= 0.0f);
}

int32_t get_3d_visibility(const int32_t* xs, const int32_t* ys, const int32_t* zs, int32_t count)
{
    if (count < 1)
        return 0;
    int32_t any = 0, all = ~0;
    for (int32_t i = 0; i < count; i++) {
        int32_t code = get_3d_outcode(xs[i], ys[i], scale_z_for_view(zs[i]));
        any |= code;
        all &= code;
    }
    // A bit left in all is one plane that every point fails. Two points left and right of the view
    // (1 and 2) leave all at 0 and any at 3, giving 1.
    if (all)
        return 0;
    return any ? 1 : 2;
}

// (x0 - x1)(y1 - y2) - (x1 - x2)(y0 - y1), its high word as the 64-bit value's.
static int32_t cross_high_word(const vertex_record* a, const vertex_record* b, const vertex_record* c)
{
    // A difference of two int32 values needs 33 bits and the products more than 64, hence the wide
    // type; the clamps below keep the sign.
    q31_wide p = q31_wide{int64_t{a->screen_x} - b->screen_x} * (int64_t{b->screen_y} - c->screen_y) -
                 q31_wide{int64_t{b->screen_x} - c->screen_x} * (int64_t{a->screen_y} - b->screen_y);
    if (p > INT64_MAX)
        p = INT64_MAX;
    if (p < INT64_MIN)
        p = INT64_MIN;
    // Only the test for below zero is exact: a product of 100 gives 0, one of -100 gives -1.
    return static_cast<int32_t>(static_cast<int64_t>(p) >> 32);
}

float get_float_cyclic_result(float x0, float y0, float x1, float y1, float x2, float y2)
{
    return (x0 - x1) * (y1 - y2) - (x1 - x2) * (y0 - y1);
}

static float cross_float(const vertex_record* a, const vertex_record* b, const vertex_record* c)
{
    return get_float_cyclic_result(a->sx, a->sy, b->sx, b->sy, c->sx, c->sy);
}

int32_t get_cyclic_order(const vertex_record* first)
{
    if (!first || !first->next || !first->next->next)
        return 0;
    return cross_high_word(first, first->next, first->next->next);
}

float get_float_cyclic_order(const vertex_record* first)
{
    if (!first || !first->next || !first->next->next)
        return 0.0f;
    return cross_float(first, first->next, first->next->next);
}

// The first five vertices that do not repeat the one before, taken round the closed list;
// returns how many distinct vertices the list has, up to five.
template <typename Same>
static int distinct_vertices(const vertex_record* first, const vertex_record* out[5], Same same)
{
    int n = 0;
    const vertex_record* last = nullptr;
    for (const vertex_record* v = first; v && n < 5; v = v->next) {
        if (n > 0 && same(v, out[n - 1]))
            continue;
        out[n++] = v;
        last = v;
    }
    // The list closes from its end to its head: a last vertex on the first is no vertex.
    if (n > 1 && n < 5 && same(last, out[0]))
        n--;
    // Wraps round so that callers can read three consecutive triples: a triangle becomes v0 v1 v2
    // v0 v1. Below three vertices the rest of out stays unset, so callers test the count first.
    for (int i = n; n >= 3 && i < 5; i++)
        out[i] = out[i % n];
    return n;
}

int32_t get_robust_cyclic_order(const vertex_record* first)
{
    const vertex_record* v[5];
    auto same = [](const vertex_record* a, const vertex_record* b) {
        return a->screen_x == b->screen_x && a->screen_y == b->screen_y;
    };
    if (distinct_vertices(first, v, same) < 3)
        return 0;
    int32_t a = cross_high_word(v[0], v[1], v[2]);
    int32_t b = cross_high_word(v[1], v[2], v[3]);
    // Where the signs differ, as at a concave corner, the third triple decides.
    if ((a < 0) == (b < 0))
        return a;
    return cross_high_word(v[2], v[3], v[4]);
}

float get_float_robust_cyclic_order(const vertex_record* first)
{
    const vertex_record* v[5];
    auto same = [](const vertex_record* a, const vertex_record* b) { return a->sx == b->sx && a->sy == b->sy; };
    if (distinct_vertices(first, v, same) < 3)
        return 0.0f;
    float a = cross_float(v[0], v[1], v[2]);
    float b = cross_float(v[1], v[2], v[3]);
    // The first triple's value is returned only when neither is negative; otherwise the third
    // triple decides, also when both are negative.
    if (!(a < 0.0f) && !(b < 0.0f))
        return a;
    return cross_float(v[2], v[3], v[4]);
}

void set_3d_point(int32_t x, int32_t y, int32_t z, uint32_t colour)
{
    z = scale_z_for_view(z);
    // Must follow the scaling of z and precede the divisions: code 0 guarantees a depth above
    // zero.
    if (get_3d_outcode(x, y, z))
        return;
    float fy = static_cast<float>(y);
    // In a viewport 800 wide, x = 50 at y = 100 gives 400 + 50 * 400 / 100 = 600, counted from the
    // viewport's left edge.
    int32_t sx = static_cast<int32_t>(fl_half_viewport_width_3d + static_cast<float>(x) * fl_half_viewport_width_3d / fy);
    int32_t sy = static_cast<int32_t>(fl_half_viewport_height_3d - static_cast<float>(z) * fl_half_viewport_height_3d / fy);
    // Stars are the only points and come before any depth is written: 0.0 hides nothing.
    D3DSetPoint(sx, sy, 0.0f, colour);
}

} // namespace skarn
