// library/3dvisual/effclip.cpp
#include "library/3dvisual/effclip.h"

#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "platform/device3d.h"

namespace skarn {

// This unit's escape and its cursor into vertex_buffer.
static recover_record clip_recover;
static vertex_record* next_available_vertex;

static constexpr double clip_space_scale = 0.003;                   // world units to clip space
static constexpr float behind_depth = 1.1920928955078125e-07f;      // 2^-23: just in front of the eye

// The next record of the pool; running past its end abandons the clip.
static vertex_record* take_vertex()
{
    if (next_available_vertex >= vertex_buffer + vertex_buffer_size)
        recover(clip_recover, 1);
    return next_available_vertex++;
}

// ---- Plane crossings ------------------------------------------------------------------------

// The plane's function of a vertex: its sign tells the sides apart, the crossing is where it is 0.
static float plane_function(int32_t bit, const vertex_record* v)
{
    switch (bit) {
    case outcode_behind: return v->fy;
    case outcode_above: return v->fy - v->fz;
    case outcode_below: return v->fy + v->fz;
    case outcode_right: return v->fy - v->fx;
    default: return v->fy + v->fx;
    }
}

static void set_plane_coordinate(int32_t bit, vertex_record* v)
{
    switch (bit) {
    case outcode_behind: v->fy = behind_depth; break;
    case outcode_above: v->fz = v->fy; break;
    case outcode_below: v->fz = -v->fy; break;
    case outcode_right: v->fx = v->fy; break;
    default: v->fx = -v->fy; break;
    }
}

static float lerp(float a, float b, double t)
{
    return static_cast<float>(a + t * (static_cast<double>(b) - a));
}

// Each 8-bit channel from a towards b, truncated; t lies in 0..1, so every channel stays in 0..255.
static uint32_t lerp_colour(uint32_t a, uint32_t b, double t)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        out |= (static_cast<uint32_t>(ca + t * (cb - ca)) & 0xFF) << shift;
    }
    return out;
}

// The new vertex where the edge from b (previous) to a (current) meets the plane of `bit`.
template <int32_t bit>
static vertex_record* cross_plane(vertex_record* a, vertex_record* b)
{
    float fa = plane_function(bit, a);
    float n = fa < 0.0f ? -fa : fa;
    float diff = fa - plane_function(bit, b);
    float d = diff < 0.0f ? -diff : diff;
    // A crossing beyond the edge: the outcodes and the plane disagree.
    if (!(n <= d))
        recover(clip_recover, 1);
    vertex_record* v = take_vertex();
    if (n == d) {
        *v = *b;
    } else {
        double t = static_cast<double>(n) / static_cast<double>(d);
        v->fx = lerp(a->fx, b->fx, t);
        v->fy = lerp(a->fy, b->fy, t);
        v->fz = lerp(a->fz, b->fz, t);
        v->fu = lerp(a->fu, b->fu, t);
        v->fv = lerp(a->fv, b->fv, t);
        v->colour = lerp_colour(a->colour, b->colour, t);
        v->specular = 0;
    }
    set_plane_coordinate(bit, v);
    v->outcode = get_float_3d_outcode(v->fx, v->fy, v->fz);
    v->next = nullptr;
    return v;
}

using plane_clipper = vertex_record* (*)(vertex_record* current, vertex_record* previous);

// The planes in the order they are clipped, with their clippers.
static const int32_t plane_order[5] = {outcode_behind, outcode_above, outcode_below, outcode_right, outcode_left};
static const plane_clipper plane_clippers[5] = {cross_plane<outcode_behind>, cross_plane<outcode_above>,
                                                cross_plane<outcode_below>, cross_plane<outcode_right>,
                                                cross_plane<outcode_left>};

// One pass against one plane; the OR of the new list's outcodes.
static int32_t float_clip_plane(int32_t bit, plane_clipper clipper, vertex_record** first, vertex_record** last)
{
    int32_t any = 0;
    if (!clip_pass(bit, first, last, &any, clipper))
        recover(clip_recover, 1);
    return any;
}

// ---- Projection -----------------------------------------------------------------------------

static void project(vertex_record* first)
{
    float hw = fl_half_viewport_width_3d, hh = fl_half_viewport_height_3d;
    for (vertex_record* v = first; v; v = v->next) {
        float y = v->fy;
        v->specular = float_eye_fog_factor(y) << 24;
        v->sz = 1.0f / (1.0f + y * 3000.0f * (1.0f / 12582.912f));
        v->rhw = 1.0f / y;
        v->sx = hw + (v->fx / y) * hw;
        v->sy = hh - (v->fz / y) * hh;
    }
}

// ---- The clipper ----------------------------------------------------------------------------

vertex_record* float_clip_3d_gouraud_shaded_textured_polygon(vertex_record* first)
{
    if (!first)
        return nullptr;
    vertex_record* result = nullptr;
    auto body = [&] {
        next_available_vertex = vertex_buffer;
        float x_scale = static_cast<float>(view_fov_scaler * clip_space_scale);
        float z_scale = static_cast<float>(view_fov_scaler * fl_scale_z_eye * clip_space_scale);
        vertex_chain chain;
        for (const vertex_record* in = first; in; in = in->next) {
            vertex_record* v = take_vertex();
            v->fx = in->fx * x_scale;
            v->fy = static_cast<float>(in->fy * clip_space_scale);
            v->fz = in->fz * z_scale;
            v->fu = in->fu;
            v->fv = in->fv;
            v->colour = in->colour;
            v->specular = 0;
            v->outcode = get_float_3d_outcode(v->fx, v->fy, v->fz);
            v->next = nullptr;
            append_vertex(&chain, v);
        }
        if (chain.all)
            recover(clip_recover, 1);
        vertex_record* head = chain.head;
        vertex_record* tail = chain.tail;
        int32_t any = chain.any;
        for (int32_t i = 0; i < 5 && any; i++)
            if (any & plane_order[i])
                any = float_clip_plane(plane_order[i], plane_clippers[i], &head, &tail);
        // A vertex of a later plane that rounding put outside an earlier one.
        if (any)
            recover(clip_recover, 1);
        project(head);
        result = head;
    };
    if (set_recover(clip_recover, body))
        return nullptr;
    return result;
}

// ---- Fills ----------------------------------------------------------------------------------

vertex_record* fill_3d_gouraud_shaded_double_sided_textured_polygon(vertex_record* first, const Gtex* texture)
{
    vertex_record* clipped = float_clip_3d_gouraud_shaded_textured_polygon(first);
    if (!clipped)
        return nullptr;
    // Effects are seen from both sides: no culling for this draw, the scene's mode afterwards.
    set_cached_state(platform::render_state_cull_mode, platform::cull_none);
    D3DDrawGouraudShadedTexturedPoly(clipped, texture);
    set_cached_state(platform::render_state_cull_mode, platform::cull_counter_clockwise);
    return clipped;
}

int32_t fill_buffered_3d_gouraud_shaded_double_sided_textured_polygon(vertex_record* first, const Gtex* texture)
{
    if (!texture || !texture->material)
        return 0;
    vertex_record* clipped = float_clip_3d_gouraud_shaded_textured_polygon(first);
    if (!clipped)
        return 0;
    return AddTrianglesToBuffer(texture->material, clipped);
}

vertex_record* fill_3d_gouraud_shaded_textured_polygon(vertex_record* first, const Gtex* texture)
{
    vertex_record* clipped = float_clip_3d_gouraud_shaded_textured_polygon(first);
    if (clipped)
        D3DDrawGouraudShadedTexturedPoly(clipped, texture);
    return clipped;
}

} // namespace skarn
