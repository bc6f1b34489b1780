// library/3dvisual/line3d.cpp
#include "library/3dvisual/line3d.h"

#include <cstdlib>

#include "library/3dvisual/3dview.h"
#include "library/debug/debug.h"
#include "library/maths/matrix.h"

namespace skarn {

// Abandons a clip whose end cannot be brought onto the view volume.
static recover_record clip_recover;

// A plane's numerator and denominator for moving end e towards o, and the coordinate it sets.
struct plane_crossing {
    int64_t n, d;
};

static plane_crossing crossing(int32_t bit, const vertex_record* e, const vertex_record* o)
{
    int64_t ex = e->x, ey = e->y, ez = e->z, ox = o->x, oy = o->y, oz = o->z;
    switch (bit) {
    case outcode_behind: return {ey - 1, ey - oy};
    case outcode_above: return {ey - ez, (ey - ez) - (oy - oz)};
    case outcode_below: return {ey + ez, (ey + ez) - (oy + oz)};
    case outcode_right: return {ey - ex, (ey - ex) - (oy - ox)};
    default: return {ey + ex, (ey + ex) - (oy + ox)};
    }
}

static void set_plane_coordinate(int32_t bit, vertex_record* e)
{
    switch (bit) {
    case outcode_behind: e->y = 1; break;
    case outcode_above: e->z = e->y; break;
    case outcode_below: e->z = -e->y; break;
    case outcode_right: e->x = e->y; break;
    default: e->x = -e->y; break;
    }
}

// a + (b - a) x t, t a Q31 fraction below 1.0, rounded to nearest with halves upward: between
// a and b, so within the int32 range.
static int32_t interpolate(int32_t a, int32_t b, int64_t t)
{
    q31_wide step = static_cast<q31_wide>(int64_t{b} - a) * t;
    return static_cast<int32_t>(a + static_cast<int64_t>((step + (q31_wide{1} << 30)) >> 31));
}

// Moves the end along the line towards the other end onto every plane it lies outside of.
static void clip_line_end(vertex_record* e, const vertex_record* o)
{
    static const int32_t planes[5] = {outcode_behind, outcode_above, outcode_below, outcode_right, outcode_left};
    for (int32_t bit : planes) {
        if (!(e->outcode & bit))
            continue;
        plane_crossing c = crossing(bit, e, o);
        if ((c.n < 0) != (c.d < 0))
            recover(clip_recover, 1);
        int64_t n = std::llabs(c.n), d = std::llabs(c.d);
        if (d < n)
            recover(clip_recover, 1);
        if (d > n) {
            int64_t t = static_cast<int64_t>((static_cast<q31_wide>(n) << 31) / d);
            if (bit != outcode_right && bit != outcode_left)
                e->x = interpolate(e->x, o->x, t);
            if (bit != outcode_behind)
                e->y = interpolate(e->y, o->y, t);
            if (bit != outcode_above && bit != outcode_below)
                e->z = interpolate(e->z, o->z, t);
        } else {
            e->x = o->x;
            e->y = o->y;
            e->z = o->z;
        }
        set_plane_coordinate(bit, e);
        e->outcode = get_3d_outcode(e->x, e->y, e->z);
        if ((e->outcode & bit) || (e->outcode & o->outcode))
            recover(clip_recover, 1);
    }
    if (e->outcode)
        recover(clip_recover, 1);
}

static void project_line_end(vertex_record* e)
{
    double hw = fl_half_viewport_width_3d, hh = fl_half_viewport_height_3d;
    double y = e->y;
    e->screen_x = static_cast<int32_t>(hw + hw * e->x / y);
    e->screen_y = static_cast<int32_t>(hh - hh * e->z / y);
}

int32_t clip_3d_line(vertex_record* a, vertex_record* b)
{
    int32_t visible = 0;
    auto body = [&] {
        a->z = scale_z_for_view(a->z);
        b->z = scale_z_for_view(b->z);
        a->outcode = get_3d_outcode(a->x, a->y, a->z);
        b->outcode = get_3d_outcode(b->x, b->y, b->z);
        if (a->outcode & b->outcode)
            return;
        // b moves towards where a was: the same line, so the same point.
        vertex_record a_before = *a;
        if (a->outcode)
            clip_line_end(a, b);
        if (b->outcode)
            clip_line_end(b, &a_before);
        project_line_end(a);
        project_line_end(b);
        visible = 1;
    };
    if (set_recover(clip_recover, body))
        return 0;
    return visible;
}

} // namespace skarn
