// library/3dvisual/objclip.cpp
#include "library/3dvisual/objclip.h"

#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/nightvis.h"
#include "library/debug/debug.h"

namespace skarn {

// This unit's escape and its cursor into the caller's pool.
static recover_record clip_recover;
// Set to the caller's pool when a clip begins and moved on by one for each crossing. Being shared
// by the whole unit, it allows only one clip at a time.
static vertex_record* next_available_vertex;
// Indexed by a plane's place in plane_order, not by its outcode bit.
static int32_t passes[5];

// Must be above 0: Get3DOutcode counts a depth of 0 as behind, and project divides by the depth.
static constexpr float behind_depth = 1.1920928955078125e-07f;     // 2^-23: just in front of the eye

// Tests the depth first, since the side tests use its positive form. For (3, -2, 0) the behind bit
// is set, y becomes 2, and 3 > 2 adds the right bit, giving 18. The side comparisons are strict,
// which lets cross_plane place a vertex exactly on a plane and have it count as inside.
int32_t Get3DOutcode(float x, float y, float z)
{
    int32_t code = 0;
    if (y <= 0.0f) {
        code |= object_outcode_behind;
        y = -y;
    }
    if (x < 0.0f) {
        if (-x > y)
            code |= object_outcode_left;
    } else if (x > y) {
        code |= object_outcode_right;
    }
    if (z < 0.0f) {
        if (-z > y)
            code |= object_outcode_above;
    } else if (z > y) {
        code |= object_outcode_below;
    }
    return code;
}

// ---- Plane crossings ------------------------------------------------------------------------

// The plane's function of a vertex, negative outside; the crossing is where it is 0.
static double plane_distance(int32_t bit, const vertex_record* v)
{
    double x = v->fx, y = v->fy, z = v->fz;
    switch (bit) {
    case object_outcode_behind: return y;
    case object_outcode_below: return y - z;
    case object_outcode_above: return y + z;
    case object_outcode_right: return y - x;
    default: return y + x;
    }
}

static float lerp(float a, float b, double t)
{
    // Worked out in double and rounded once at the end; t = 0 gives a and t = 1 gives b.
    return static_cast<float>(a + t * (static_cast<double>(b) - a));
}

// Each 8-bit channel interpolated and truncated; the channels of `mask` only.
static uint32_t lerp_channels(uint32_t a, uint32_t b, double t, uint32_t mask)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        if (!((mask >> shift) & 0xFF))
            continue;
        double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        // Rounding in t can carry a channel slightly past its ends, so it is held to 0..255 before
        // the conversion; otherwise the mask would wrap 256 to 0.
        double c = ca + t * (cb - ca);
        if (c < 0.0)
            c = 0.0;
        if (c > 255.0)
            c = 255.0;
        out |= (static_cast<uint32_t>(c) & 0xFF) << shift;
    }
    return out;
}

// The new vertex where the edge from b (previous) to a (current) meets the plane, t measured
// from a towards b.
template <int32_t kind, int32_t bit>
static vertex_record* cross_plane(vertex_record* a, vertex_record* b)
{
    if (next_available_vertex >= vertex_buffer + vertex_buffer_size)
        recover(clip_recover, 1);   // the pool is used up: nothing is drawn
    // The two ends must lie on opposite sides of the plane, which keeps the divisor away from 0.
    // For the below plane, a with y 4, z 6 has distance -2 and b with y 4, z 2 has distance 2, so
    // t = -2 / (-2 - 2) = 0.5 and the crossing has z 4, y 4.
    double da = plane_distance(bit, a);
    double t = da / (da - plane_distance(bit, b));
    vertex_record* v = next_available_vertex++;
    v->fx = lerp(a->fx, b->fx, t);
    v->fy = lerp(a->fy, b->fy, t);
    v->fz = lerp(a->fz, b->fz, t);
    // Interpolation may leave the point a rounding error outside, so the coordinate that the plane
    // fixes is set from the depth exactly. Without this the new vertex could keep the very outcode
    // bit that the pass is meant to remove.
    switch (bit) {
    case object_outcode_behind: v->fy = behind_depth; break;
    case object_outcode_below: v->fz = v->fy; break;
    case object_outcode_above: v->fz = -v->fy; break;
    case object_outcode_right: v->fx = v->fy; break;
    default: v->fx = -v->fy; break;
    }
    // The specular mask leaves the top byte 0, as project fills it with fog afterwards.
    if (kind == clip_kind_shaded_textured) {
        v->colour = lerp_channels(a->colour, b->colour, t, 0xFFFFFFFFu);
        v->specular = lerp_channels(a->specular, b->specular, t, 0x00FFFFFFu);
    }
    if (kind != clip_kind_plain) {
        v->fu = lerp(a->fu, b->fu, t);
        v->fv = lerp(a->fv, b->fv, t);
    }
    // The crossing may still be outside other planes, and the later passes are chosen from these
    // bits.
    v->outcode = Get3DOutcode(v->fx, v->fy, v->fz);
    v->next = nullptr;
    return v;
}

using plane_clipper = vertex_record* (*)(vertex_record* current, vertex_record* previous);

// One clipper for each kind and plane; both are template arguments, so the tests on them inside
// cross_plane are settled when it is compiled.
static constexpr plane_clipper clip_behind = cross_plane<clip_kind_plain, object_outcode_behind>;
static constexpr plane_clipper clip_above = cross_plane<clip_kind_plain, object_outcode_above>;
static constexpr plane_clipper clip_below = cross_plane<clip_kind_plain, object_outcode_below>;
static constexpr plane_clipper clip_right = cross_plane<clip_kind_plain, object_outcode_right>;
static constexpr plane_clipper clip_left = cross_plane<clip_kind_plain, object_outcode_left>;
static constexpr plane_clipper clip_behind_t = cross_plane<clip_kind_textured, object_outcode_behind>;
static constexpr plane_clipper clip_above_t = cross_plane<clip_kind_textured, object_outcode_above>;
static constexpr plane_clipper clip_below_t = cross_plane<clip_kind_textured, object_outcode_below>;
static constexpr plane_clipper clip_right_t = cross_plane<clip_kind_textured, object_outcode_right>;
static constexpr plane_clipper clip_left_t = cross_plane<clip_kind_textured, object_outcode_left>;
static constexpr plane_clipper clip_behind_csti = cross_plane<clip_kind_shaded_textured, object_outcode_behind>;
static constexpr plane_clipper clip_above_csti = cross_plane<clip_kind_shaded_textured, object_outcode_above>;
static constexpr plane_clipper clip_below_csti = cross_plane<clip_kind_shaded_textured, object_outcode_below>;
static constexpr plane_clipper clip_right_csti = cross_plane<clip_kind_shaded_textured, object_outcode_right>;
static constexpr plane_clipper clip_left_csti = cross_plane<clip_kind_shaded_textured, object_outcode_left>;

// The planes in the order they are clipped, and each family's clippers in that order.
static const int32_t plane_order[5] = {object_outcode_behind, object_outcode_above, object_outcode_below,
                                       object_outcode_right, object_outcode_left};
// Each family must keep the order of plane_order, because clip_object_polygon uses one index for
// both.
static const plane_clipper plain_family[5] = {clip_behind, clip_above, clip_below, clip_right, clip_left};
static const plane_clipper texture_family[5] = {clip_behind_t, clip_above_t, clip_below_t, clip_right_t,
                                                clip_left_t};
static const plane_clipper colour_family[5] = {clip_behind_csti, clip_above_csti, clip_below_csti,
                                               clip_right_csti, clip_left_csti};

static int32_t plane_index(int32_t bit)
{
    for (int32_t i = 0; i < 5; i++)
        if (plane_order[i] == bit)
            return i;
    // For a value that is not exactly one plane's bit. object_clip_passes tests for this;
    // float_clip_plane is handed only bits out of plane_order, so it never indexes with -1.
    return -1;
}

// One pass against one plane; the OR of the new list's outcodes.
static int32_t float_clip_plane(plane_clipper clipper, int32_t bit, vertex_record** first, vertex_record** last)
{
    int32_t any = 0;
    passes[plane_index(bit)]++;
    // A failed pass leaves the whole clip through the escape, not just this plane.
    if (!clip_pass(bit, first, last, &any, clipper))
        recover(clip_recover, 1);
    return any;
}

// ---- Projection -----------------------------------------------------------------------------

static void project(vertex_record* first, int32_t kind)
{
    // Every depth must be above 0 here. The behind pass sees to that when its bit is set;
    // otherwise it rests on the caller's outcode being right.
    float hw = fl_half_viewport_width_3d, hh = fl_half_viewport_height_3d;
    for (vertex_record* v = first; v; v = v->next) {
        float y = v->fy;
        uint32_t fog = float_eye_fog_factor(y);
        // Runs from almost 1 at the eye down towards 0 far away. The factor 3000 / 12582.912 is
        // about 0.2384, so a depth of 4.194304 gives about 0.5.
        v->sz = 1.0f / (1.0f + y * 3000.0f * (1.0f / 12582.912f));
        // The pyramid's sides land on the viewport's edges: x = -y gives 0 and x = y gives 2 * hw.
        // Screen y runs downwards while z points up, so z = y gives 0, the top.
        v->sx = hw + (v->fx / y) * hw;
        v->sy = hh - (v->fz / y) * hh;
        if (kind == clip_kind_plain) {
            // Plain vertices keep the colour and rhw they came with.
            v->specular = fog << 24;
            continue;
        }
        v->rhw = 1.0f / y;
        if (kind == clip_kind_textured) {
            v->colour = unshaded_colour;
            v->specular = fog << 24;
        } else {
            v->specular = (v->specular & 0x00FFFFFFu) | fog << 24;
        }
    }
}

vertex_record* clip_object_polygon(int32_t outcode, vertex_record* first, vertex_record* last,
                                   vertex_record* pool, int32_t kind)
{
    const plane_clipper* family = nullptr;
    switch (kind) {
    case clip_kind_plain: family = plain_family; break;
    case clip_kind_textured: family = texture_family; break;
    case clip_kind_shaded_textured: family = colour_family; break;
    default:
        debug_log_fatal_long("Undefined clip request.", "\\library\\3dvisual\\objclip", 412);
        return nullptr;
    }
    // A pool exactly at the end of vertex_buffer is accepted: a polygon that needs no new vertices
    // can still be projected, and the first crossing would take the escape.
    if (!first || !last || pool < vertex_buffer || pool > vertex_buffer + vertex_buffer_size)
        return nullptr;
    vertex_record* result = nullptr;
    auto body = [&] {
        next_available_vertex = pool;
        // Each pass replaces outcode with the OR of the vertices that remain, so planes can drop
        // out or join in as the loop goes. Behind has to come first: its crossings lie at depth
        // 2^-23, where even a tiny sideways offset is outside a side plane, and the returned bits
        // bring those planes into the later passes.
        for (int32_t i = 0; i < 5; i++)
            if (outcode & plane_order[i])
                outcode = float_clip_plane(family[i], plane_order[i], &first, &last);
        // A vertex of a later plane that rounding put outside an earlier one.
        if (outcode)
            recover(clip_recover, 1);
        project(first, kind);
        result = first;
    };
    // An escape skips the assignment to result. The caller's records may already have been
    // relinked by then, so the old polygon must not be used after a null return.
    if (set_recover(clip_recover, body))
        return nullptr;
    return result;
}

int32_t object_clip_passes(int32_t bit)
{
    // A value that is no single plane's bit, such as 0 or 3, gives 0.
    int32_t i = plane_index(bit);
    return i < 0 ? 0 : passes[i];
}

void clear_object_clip_passes()
{
    for (int32_t& p : passes)
        p = 0;
}

} // namespace skarn
