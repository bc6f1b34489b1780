// library/3dvisual/poly3d.cpp
#include "library/3dvisual/poly3d.h"

#include <cstdint>

#include "library/2dvisual/poly2d.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dpoly.h"
#include "library/maths/matrix.h"

namespace skarn {

// Clips polygons in fixed point against the planes of the view pyramid and, for most entry points,
// projects what is left onto the 3D viewport and draws it. The copying entry points go through
// clip_copy, which fills vertex_buffer from its start, runs one pass per plane that is crossed and
// projects the list; the raw textured entry point starts at the clipping step with a list already
// in the pool. A failure at any depth goes through recover back to the set_recover of the entry
// point, which then gives null. The units share the one vertex_buffer, so a result must be used
// before another clip starts.
int32_t rgb_clip;

// What a crossing carries besides the position.
enum class carried : uint8_t { nothing, colour, texture_and_colour };

// A clipping unit: its own cursor into vertex_buffer and its own recover point.
struct clip_unit {
    recover_record clip_recover;
    int32_t next_available_vertex;
    carried attributes;
};

static clip_unit flat_unit = {{}, 0, carried::nothing};
static clip_unit gouraud_unit = {{}, 0, carried::colour};
static clip_unit textured_gouraud_unit = {{}, 0, carried::texture_and_colour};

// The planes in the order they are clipped.
static const int32_t plane_bits[5] = {outcode_behind, outcode_above, outcode_below, outcode_right, outcode_left};

// The entry may still hold a vertex of an earlier clip, so it is reset before it is handed out;
// fields that a unit does not carry then hold no stale values.
static vertex_record* take_vertex(clip_unit& unit)
{
    // Beyond the pool the clip is abandoned rather than written past it.
    if (unit.next_available_vertex >= vertex_buffer_size)
        recover(unit.clip_recover, 1);
    vertex_record* v = &vertex_buffer[unit.next_available_vertex++];
    *v = vertex_record{};
    return v;
}

// The plane's function of a vertex: not negative on the inside.
static int64_t plane_distance(int32_t bit, const vertex_record* v)
{
    // The sums are made in 64 bits because y - x or y + z of two 32-bit coordinates can overflow.
    // A vertex exactly on a plane gives 0 and counts as inside: y = 1 for the behind plane, x = y
    // for the right one.
    switch (bit) {
    case outcode_behind: return int64_t{v->y} - 1;
    case outcode_above: return int64_t{v->y} - v->z;
    case outcode_below: return int64_t{v->y} + v->z;
    case outcode_right: return int64_t{v->y} - v->x;
    default: return int64_t{v->y} + v->x;
    }
}

static void put_on_plane(int32_t bit, vertex_record* v)
{
    // Interpolation rounds each coordinate by itself, so the new vertex can land a unit beside the
    // plane. Forcing the equality keeps it from being classified as outside the plane it was just
    // cut on.
    switch (bit) {
    case outcode_behind: v->y = 1; break;
    case outcode_above: v->z = v->y; break;
    case outcode_below: v->z = q31_neg(v->y); break;
    case outcode_right: v->x = v->y; break;
    default: v->x = q31_neg(v->y); break;
    }
}

// a + (b - a) t for a Q31 t, rounded to nearest with halves upward.
static int32_t interpolate(int32_t a, int32_t b, q31_wide t)
{
    // For a = 10, b = 20 and t = 2^30 (one half) the product is 10 * 2^30; adding 2^30 and
    // shifting gives 5, so the result is 15. From 0 to 1 the half goes up to 1, from 0 to -1 it
    // goes up to 0.
    q31_wide d = q31_wide{int64_t{b} - a} * t;
    return q31_saturate(a + ((d + (q31_wide{1} << 30)) >> 31));
}

static uint32_t interpolate_channels(uint32_t a, uint32_t b, q31_wide t)
{
    // Each channel is moved to bits 23 to 30, so it stays positive as a Q31 number and keeps its
    // fraction while interpolated. The shift back truncates: halfway between 0 and 255 gives 127.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int32_t ca = static_cast<int32_t>(((a >> shift) & 0xFF) << 23);
        int32_t cb = static_cast<int32_t>(((b >> shift) & 0xFF) << 23);
        uint32_t c = static_cast<uint32_t>(interpolate(ca, cb, t)) >> 23;
        out |= (c & 0xFF) << shift;
    }
    return out;
}

// The new vertex where the edge from previous (b) to current (a) meets the plane.
static vertex_record* cross_plane(clip_unit& unit, int32_t bit, const vertex_record* a, const vertex_record* b)
{
    // t is the part of the way from a to b at which the distance becomes 0. On the right plane a =
    // (x 40, y 100) has distance 60 and b = (x 120, y 100) has -20, so t = 60 / 80 and x = 40 + 80
    // * 0.75 = 100, which equals y.
    int64_t n = plane_distance(bit, a);
    int64_t d = n - plane_distance(bit, b);
    // With a and b on different sides n and d have the same sign and d is at least as large.
    // Anything else would put the crossing outside the edge, so the clip is given up.
    if ((n < 0) != (d < 0))
        recover(unit.clip_recover, 1);
    q31_wide an = n < 0 ? -q31_wide{n} : q31_wide{n};
    q31_wide ad = d < 0 ? -q31_wide{d} : q31_wide{d};
    if (ad < an)
        recover(unit.clip_recover, 1);
    vertex_record* v = take_vertex(unit);
    // Equal sizes mean that b lies on the plane itself. Copying it avoids a t of 2^31, one more
    // than Q31 holds, and a division by zero when both distances are 0. The copied link belongs to
    // b's place in the old list and is cleared.
    if (ad == an) {
        *v = *b;
        v->next = nullptr;
    } else {
        q31_wide t = (an << 31) / ad;
        v->x = interpolate(a->x, b->x, t);
        v->y = interpolate(a->y, b->y, t);
        v->z = interpolate(a->z, b->z, t);
        if (unit.attributes != carried::nothing) {
            // A packed colour interpolated as one number would let a change in one channel spill
            // into the next, so rgb_clip selects the channel by channel way. Otherwise colour is
            // treated as a single signed value.
            if (unit.attributes == carried::texture_and_colour && rgb_clip)
                v->colour = interpolate_channels(a->colour, b->colour, t);
            else
                v->colour = static_cast<uint32_t>(interpolate(static_cast<int32_t>(a->colour),
                                                              static_cast<int32_t>(b->colour), t));
        }
        if (unit.attributes == carried::texture_and_colour) {
            v->u = interpolate(a->u, b->u, t);
            v->v = interpolate(a->v, b->v, t);
        }
    }
    put_on_plane(bit, v);
    v->outcode = get_3d_outcode(v->x, v->y, v->z);
    return v;
}

// One pass; the new list's OR of outcodes.
static int32_t clip_plane(clip_unit& unit, int32_t bit, vertex_record** head, vertex_record** tail)
{
    int32_t any = 0;
    auto cross = [&](vertex_record* current, vertex_record* previous) {
        return cross_plane(unit, bit, current, previous);
    };
    if (!clip_pass(bit, head, tail, &any, cross))
        recover(unit.clip_recover, 1);
    return any;
}

static vertex_record* clip_planes(clip_unit& unit, int32_t outcodes, vertex_record* head, vertex_record* tail)
{
    // The outcodes are replaced after each pass, so a plane whose outside vertices were already
    // cut away by an earlier one is skipped. The behind plane comes first, which leaves y at 1 or
    // more for the side planes and for the division in project.
    for (int32_t bit : plane_bits)
        if (outcodes & bit)
            outcodes = clip_plane(unit, bit, &head, &tail);
    // A bit left here means that a new vertex fell outside a plane already dealt with, and such a
    // list must not be projected.
    if (outcodes)
        recover(unit.clip_recover, 1);
    return head;
}

static uint32_t fog_factor(int32_t depth)
{
    // 255 is no fog and 0 is full fog. With fog_convert at 0.5, a vertex 100 units beyond fog_min
    // gets 255 - 50 = 205; from 510 units on it stays at 0.
    if (depth < fog_min)
        return 255;
    float f = fog_convert * static_cast<float>(int64_t{depth} - fog_min);
    if (f > 255.0f)
        f = 255.0f;
    return static_cast<uint32_t>(255.0f - f);
}

// Onto the 3D viewport. The software fills' integer positions are kept on the viewport's
// pixels: the right and bottom planes project to one past the last column and row.
static void project(vertex_record* head, bool software)
{
    // Needs y of at least 1 in every vertex, as it divides by y. With a half width of 320, x = -y
    // goes to column 0, x = 0 to 320 and x = y to 640, which the software clamp below brings back
    // to 639. z is subtracted because screen rows count downward.
    float hw = fl_half_viewport_width_3d, hh = fl_half_viewport_height_3d;
    for (vertex_record* v = head; v; v = v->next) {
        float x = static_cast<float>(v->x), y = static_cast<float>(v->y), z = static_cast<float>(v->z);
        v->sx = hw + hw * x / y;
        v->sy = hh - hh * z / y;
        v->sz = 0.0f;
        v->rhw = 1.0f / (0.00024414f * y);
        v->specular = fog_factor(v->y) << 24;
        if (!software)
            continue;
        v->screen_x = static_cast<int32_t>(v->sx);
        v->screen_y = static_cast<int32_t>(v->sy);
        if (v->screen_x > viewport_width_3d - 1)
            v->screen_x = viewport_width_3d - 1;
        if (v->screen_y > viewport_height_3d - 1)
            v->screen_y = viewport_height_3d - 1;
        if (v->screen_x < 0)
            v->screen_x = 0;
        if (v->screen_y < 0)
            v->screen_y = 0;
    }
}

enum class finish : uint8_t { eye_space, projected };

// Copy, classify, clip and, for the projecting entry points, project.
static vertex_record* clip_copy(clip_unit& unit, vertex_record* first, finish how)
{
    // Stays null unless the body reaches its end, so an empty list, or one whose vertices all
    // share an outside plane, gives null without any recover.
    vertex_record* result = nullptr;
    auto body = [&] {
        // Starting from the first entry each time frees the whole pool, and thereby overwrites the
        // previous result, even one made by another unit.
        unit.next_available_vertex = 0;
        vertex_chain copy;
        for (const vertex_record* in = first; in; in = in->next) {
            vertex_record* v = take_vertex(unit);
            v->x = in->x;
            v->y = in->y;
            v->z = scale_z_for_view(in->z);
            if (unit.attributes == carried::colour)
                v->colour = in->colour;
            v->outcode = get_3d_outcode(v->x, v->y, v->z);
            append_vertex(&copy, v);
        }
        if (!copy.head || copy.all)
            return;
        vertex_record* head = copy.head;
        // Without any outcode bit the copy lies wholly inside the view and needs no pass.
        if (copy.any)
            head = clip_planes(unit, copy.any, copy.head, copy.tail);
        if (how == finish::projected)
            project(head, true);
        result = head;
    };
    if (set_recover(unit.clip_recover, body))
        return nullptr;
    return result;
}

vertex_record* get_3d_clipped_polygon(vertex_record* first)
{
    return clip_copy(flat_unit, first, finish::eye_space);
}

vertex_record* clip_3d_polygon(vertex_record* first)
{
    return clip_copy(flat_unit, first, finish::projected);
}

vertex_record* clip_3d_gouraud_shaded_polygon(vertex_record* first)
{
    return clip_copy(gouraud_unit, first, finish::projected);
}

static void fill_projected(vertex_record* first, uint32_t colour, void (*draw)(vertex_record*, uint32_t))
{
    if (vertex_record* v = clip_3d_polygon(first))
        draw(v, colour);
}

void fill_3d_polygon(vertex_record* first, uint32_t colour)
{
    fill_projected(first, colour, D3DDrawFlatShadedPoly);
}

void fill_3d_fine_meshed_polygon(vertex_record* first, uint32_t colour)
{
    fill_projected(first, colour, D3DDrawFineMeshedPoly);
}

void fill_3d_coarse_meshed_polygon(vertex_record* first, uint32_t colour)
{
    fill_projected(first, colour, D3DDrawCoarseMeshedPoly);
}

void fill_3d_translucent_polygon(vertex_record* first, uint32_t colour)
{
    fill_projected(first, colour, D3DDrawTranslucentPoly);
}

void fill_3d_gouraud_shaded_polygon(vertex_record* first)
{
    if (vertex_record* v = clip_3d_gouraud_shaded_polygon(first))
        D3DDrawGouraudShadedPoly(v);
}

void fill_3d_rgb_polygon(vertex_record* first, uint16_t colour)
{
    // The facing test is made on the clipped and projected polygon, not on the input. An order of
    // 0 is still filled.
    vertex_record* v = clip_3d_polygon(first);
    if (v && get_robust_cyclic_order(v) >= 0)
        fill_rgb_polygon(v, colour);
}

// The index of a vertex of the pool, or -1 for any other address.
static int32_t pool_index(const vertex_record* v)
{
    // The addresses are compared as integers, since the pointer may belong to another array. The
    // end of the pool is accepted as index vertex_buffer_size: a list that fills the pool can
    // still be projected, and the first new vertex it needs ends the clip in take_vertex.
    auto at = reinterpret_cast<uintptr_t>(v);
    auto begin = reinterpret_cast<uintptr_t>(&vertex_buffer[0]);
    auto end = reinterpret_cast<uintptr_t>(&vertex_buffer[vertex_buffer_size]);
    if (at < begin || at > end || (at - begin) % sizeof(vertex_record))
        return -1;
    return static_cast<int32_t>((at - begin) / sizeof(vertex_record));
}

vertex_record* clip_raw_3d_gouraud_shaded_textured_polygon(int32_t outcodes, vertex_record* first,
                                                           vertex_record* last, vertex_record* free_vertex)
{
    clip_unit& unit = textured_gouraud_unit;
    int32_t index = pool_index(free_vertex);
    vertex_record* result = nullptr;
    if (first && last && index >= 0) {
        auto body = [&] {
            // New vertices are taken from behind the caller's own, which lie in the same pool and
            // would be overwritten if the cursor started at 0.
            unit.next_available_vertex = index;
            vertex_record* head = clip_planes(unit, outcodes, first, last);
            project(head, false);
            result = head;
        };
        if (set_recover(unit.clip_recover, body))
            result = nullptr;
    }
    // Cleared on the failing paths too, so rgb_clip_on holds for one call and has to be repeated
    // before each polygon that needs it.
    rgb_clip = 0;
    return result;
}

void rgb_clip_on()
{
    rgb_clip = 1;
}

vertex_record* clip_raw_3d_polygon(int32_t, vertex_record*, vertex_record*, vertex_record*)
{
    return nullptr;
}

vertex_record* clip_raw_3d_textured_polygon(int32_t, vertex_record*, vertex_record*, vertex_record*)
{
    return nullptr;
}

vertex_record* clip_raw_3d_gouraud_shaded_polygon(int32_t, vertex_record*, vertex_record*, vertex_record*)
{
    return nullptr;
}

} // namespace skarn
