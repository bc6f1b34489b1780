// library/2dvisual/poly2d.cpp
#include "library/2dvisual/poly2d.h"

#include <cstdint>

#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/debug/debug.h"
#include "library/graphics/scan.h"
#include "library/graphics/span.h"

namespace skarn {

// Clips polygons held as linked vertex lists against the window and fills them by scan conversion.
// A window-unit fill maps a copy of the list into vertex_buffer, cuts it at the edges its outcodes
// name, scales the result to screen pixels and passes it to a screen-space fill. The flat and
// gouraud units have their own cursors and recover points but share vertex_buffer, so a clipped
// list must be used before the next clip starts. A case that cannot be resolved abandons the whole
// clip, and nothing is drawn.
int32_t polygons_per_frame;
int32_t heat_haze_offsets[4] = {204, 102, 51, 153};
int32_t heat_haze_index;

// A clipping unit: its own cursor into vertex_buffer and its own recover point. The gouraud
// unit also carries z and colour through its crossings.
struct clip_unit {
    recover_record clip_recover;
    // Index of the next slot to hand out; slots below it belong to the polygon being clipped.
    int32_t next_available_vertex;
    bool gouraud;
};

static clip_unit flat_unit = {{}, 0, false};
static clip_unit gouraud_unit = {{}, 0, true};

// Vertices are handed out in order and cleared, because a slot may still hold links and values of
// an earlier polygon.
static vertex_record* take_vertex(clip_unit& unit)
{
    if (unit.next_available_vertex >= vertex_buffer_size)
        recover(unit.clip_recover, 1);      // the pool is full: nothing is drawn
    vertex_record* v = &vertex_buffer[unit.next_available_vertex++];
    *v = vertex_record{};
    return v;
}

// The vertex where the edge from previous to current meets a window edge: a top or bottom edge
// (horizontal) at y = edge, a right or left edge at x = edge.
static vertex_record* cross(clip_unit& unit, vertex_record* cur, vertex_record* prev, bool horizontal,
                            int32_t edge)
{
    int32_t c = horizontal ? cur->y : cur->x;
    int32_t d = horizontal ? prev->y : prev->x;
    // With equal coordinates the edge does not cross, and the intercept would divide by zero.
    if (c == d)
        recover(unit.clip_recover, 1);
    vertex_record* v = take_vertex(unit);
    // The coordinate on the window edge is set exactly and only the other one is computed. From
    // (120, 40) to (80, 60) with a right edge at 100, y is 40 + 20 x -20 / -40 = 50.
    if (horizontal) {
        v->x = clip_intercept(cur->x, prev->x, edge, c, d);
        v->y = edge;
    } else {
        v->x = edge;
        v->y = clip_intercept(cur->y, prev->y, edge, c, d);
    }
    // Depth and colour use the same ratio as the position: colours 200 and 100 in that example
    // meet at 150. The colour is interpolated as one signed number, not channel by channel.
    if (unit.gouraud) {
        v->z = clip_intercept(cur->z, prev->z, edge, c, d);
        v->colour = static_cast<uint32_t>(clip_intercept(static_cast<int32_t>(cur->colour),
                                                         static_cast<int32_t>(prev->colour), edge, c, d));
    }
    // The new vertex may still lie beyond another edge, so the later passes need its outcode.
    v->outcode = get_2d_outcode(v->x, v->y);
    return v;
}

// Edge functions take only two vertices, so this pointer tells them whose cursor and recover point
// to use. Outside a clip it is the flat unit.
static clip_unit* edge_unit = &flat_unit;     // the unit whose clip is running

// Matches each outcode bit to its window limit: 8 and 4 are the largest and smallest y, 2 and 1
// the largest and smallest x.
static vertex_record* edge_of(int32_t bit, vertex_record* cur, vertex_record* prev)
{
    switch (bit) {
    case 8: return cross(*edge_unit, cur, prev, true, window_y_max_2d);
    case 4: return cross(*edge_unit, cur, prev, true, window_y_min_2d);
    case 2: return cross(*edge_unit, cur, prev, false, window_x_max_2d);
    default: return cross(*edge_unit, cur, prev, false, window_x_min_2d);
    }
}

static int32_t clip_against(clip_unit& unit, clip_edge_function edge, int32_t bit, vertex_record** head,
                            vertex_record** tail)
{
    // clip_pass collects the outcodes of the surviving list here, and they decide which edges
    // still need a pass.
    int32_t any = 0;
    if (!clip_pass(bit, head, tail, &any, edge))
        recover(unit.clip_recover, 1);
    return any;
}

// Edges in the order top, bottom, right, left, each while the running OR has its bit; then the
// survivor is scaled to screen.
static vertex_record* clip_and_scale(clip_unit& unit, int32_t outcodes, vertex_record* head,
                                     vertex_record* tail)
{
    // These functions go through on_flat_unit, which finds a unit armed already and so cuts with
    // the unit that is running, gouraud included.
    static const clip_edge_function edges[] = {clip_above, clip_below, clip_right, clip_left};
    static const int32_t bits[] = {8, 4, 2, 1};
    for (int i = 0; i < 4; i++)
        if (outcodes & bits[i])
            outcodes = clip_against(unit, edges[i], bits[i], &head, &tail);
    // A bit still set after its pass means the list could not be brought inside the window.
    if (outcodes)
        recover(unit.clip_recover, 1);
    // The fills read the screen coordinates, which are computed only now because cutting takes
    // place in window coordinates.
    for (vertex_record* v = head; v; v = v->next)
        window_2d_to_screen(v->x, v->y, &v->screen_x, &v->screen_y);
    return head;
}

// Runs body inside the unit's recover point; null when the clip was abandoned.
template <typename Body>
static vertex_record* run_clip(clip_unit& unit, Body&& body)
{
    // The outer unit is remembered and put back both after a finished and after an abandoned clip,
    // so later edge calls do not use the wrong unit.
    clip_unit* outer = edge_unit;
    edge_unit = &unit;
    vertex_record* result = nullptr;
    if (set_recover(unit.clip_recover, [&] { result = body(); }))
        result = nullptr;
    edge_unit = outer;
    return result;
}

static vertex_record* clip_copy(clip_unit& unit, vertex_record* first)
{
    return run_clip(unit, [&]() -> vertex_record* {
        // Starting at slot 0 overwrites the result of the previous clip. The caller's list is only
        // read.
        unit.next_available_vertex = 0;
        vertex_chain copy;
        for (const vertex_record* in = first; in; in = in->next) {
            vertex_record* v = take_vertex(unit);
            // Depth is not copied, so it stays 0 on this path; the colour is copied for the
            // gouraud unit only.
            transform_2d_to_window(in->x, in->y, &v->x, &v->y);
            v->outcode = get_2d_outcode(v->x, v->y);
            if (unit.gouraud)
                v->colour = in->colour;
            append_vertex(&copy, v);
        }
        // Outcodes 2, 10 and 2 have bit 2 in common, so the polygon lies wholly beyond the right
        // edge and is dropped. Outcodes 2, 8 and 0 share none, and their OR of 10 asks for the top
        // and right passes.
        if (!copy.head || copy.all)
            return nullptr;
        return clip_and_scale(unit, copy.any, copy.head, copy.tail);
    });
}

// Works on the caller's own vertices, which must already have window coordinates and outcodes, and
// relinks them in place. New vertices are taken from free_vertex onwards, so anything stored there
// is lost.
static vertex_record* clip_raw(clip_unit& unit, int32_t outcodes, vertex_record* first, vertex_record* last,
                        vertex_record* free_vertex)
{
    // Addresses are compared as integers, since ordering pointers into different arrays has no
    // defined result. The address must be the exact start of a slot; the end of the buffer is
    // accepted and means that no slot is free, so the first crossing abandons the clip.
    auto at = reinterpret_cast<uintptr_t>(free_vertex);
    auto begin = reinterpret_cast<uintptr_t>(&vertex_buffer[0]);
    auto end = reinterpret_cast<uintptr_t>(&vertex_buffer[vertex_buffer_size]);
    if (!first || !last || at < begin || at > end || (at - begin) % sizeof(vertex_record))
        return nullptr;
    return run_clip(unit, [&] {
        // Turns the address back into an index: the address of vertex_buffer[5] makes 5 the next
        // slot.
        unit.next_available_vertex = static_cast<int32_t>((at - begin) / sizeof(vertex_record));
        return clip_and_scale(unit, outcodes, first, last);
    });
}

// A list of edge functions outside any clip arms the flat unit itself.
template <typename Body>
static auto on_flat_unit(Body&& body, decltype(body()) failed)
{
    // With a unit armed the body runs directly, so a recover abandons the clip in progress and not
    // just this one step.
    if (flat_unit.clip_recover.armed || gouraud_unit.clip_recover.armed)
        return body();
    decltype(body()) result = failed;
    if (set_recover(flat_unit.clip_recover, [&] { result = body(); }))
        return failed;
    return result;
}

// Called alone, this and the three functions below return null when the edge cannot be cut, and
// take vertices from wherever the flat unit's cursor stands.
vertex_record* clip_above(vertex_record* cur, vertex_record* prev)
{
    return on_flat_unit([&] { return edge_of(8, cur, prev); }, nullptr);
}
vertex_record* clip_below(vertex_record* cur, vertex_record* prev)
{
    return on_flat_unit([&] { return edge_of(4, cur, prev); }, nullptr);
}
vertex_record* clip_right(vertex_record* cur, vertex_record* prev)
{
    return on_flat_unit([&] { return edge_of(2, cur, prev); }, nullptr);
}
vertex_record* clip_left(vertex_record* cur, vertex_record* prev)
{
    return on_flat_unit([&] { return edge_of(1, cur, prev); }, nullptr);
}

int32_t clip_edge(clip_edge_function edge, int32_t bit, vertex_record** head, vertex_record** tail)
{
    // Returns the OR of the survivors' outcodes. These use only four bits, so -1 cannot be
    // mistaken for one.
    return on_flat_unit([&] { return clip_against(*edge_unit, edge, bit, head, tail); }, int32_t{-1});
}

vertex_record* clip_2d_polygon(vertex_record* first) { return clip_copy(flat_unit, first); }
vertex_record* clip_2d_gouraud_shaded_polygon(vertex_record* first) { return clip_copy(gouraud_unit, first); }

vertex_record* clip_raw_2d_polygon(int32_t outcodes, vertex_record* first, vertex_record* last, vertex_record* free_vertex)
{
    return clip_raw(flat_unit, outcodes, first, last, free_vertex);
}

vertex_record* clip_raw_2d_gouraud_shaded_polygon(int32_t outcodes, vertex_record* first, vertex_record* last,
                                                  vertex_record* free_vertex)
{
    return clip_raw(gouraud_unit, outcodes, first, last, free_vertex);
}

// ---- Screen-space fills -------------------------------------------------------------------------

void fill_polygon(vertex_record* first, uint32_t colour)
{
    // The scan conversion leaves its lines in shared state and the draw call takes no polygon, so
    // the two must follow each other directly. The same holds for the fills below, which expect
    // screen coordinates already filled in.
    scan_convert_polygon(first);
    draw_scan_lines(colour);
    polygons_per_frame++;
}

void fill_rgb_polygon(vertex_record* first, uint16_t colour)
{
    scan_convert_polygon(first);
    draw_rgb_scan_lines(colour);
    polygons_per_frame++;
}

void fill_gouraud_shaded_polygon(vertex_record* first)
{
    scan_convert_gouraud_shaded_polygon(first);
    draw_gouraud_shaded_scan_lines();
    polygons_per_frame++;
}

void fill_textured_polygon(vertex_record* first, const software_texture* texture)
{
    scan_convert_textured_polygon(first);
    draw_textured_scan_lines(texture);
    polygons_per_frame++;
}

void fill_constant_shaded_textured_polygon(vertex_record* first, int32_t intensity, const software_texture* texture)
{
    scan_convert_textured_polygon(first);
    draw_constant_shaded_textured_scan_lines(intensity, texture);
    polygons_per_frame++;
}

void fill_gouraud_shaded_textured_polygon(vertex_record* first, const software_texture*)
{
    scan_convert_gouraud_shaded_textured_polygon(first);
    polygons_per_frame++;
}

void fill_constant_shaded_masked_textured_polygon(vertex_record* first, int32_t intensity,
                                                  const software_texture* texture)
{
    scan_convert_textured_polygon(first);
    draw_constant_shaded_masked_textured_scan_lines(intensity, texture);
    polygons_per_frame++;
}

void fill_gouraud_shaded_masked_textured_polygon(vertex_record* first, const software_texture* texture)
{
    scan_convert_gouraud_shaded_textured_polygon(first);
    draw_gouraud_shaded_masked_textured_scan_lines(texture);
    polygons_per_frame++;
}

void fill_translucent_masked_textured_polygon(vertex_record* first, const software_texture* texture,
                                              const uint8_t* table_a, const uint8_t* table_b)
{
    scan_convert_textured_polygon(first);
    draw_translucent_masked_textured_scan_lines(texture, table_a, table_b);
    polygons_per_frame++;
}

void fill_fine_meshed_polygon(vertex_record* first, uint16_t colour)
{
    scan_convert_polygon(first);
    draw_fine_meshed_scan_lines(colour);
    polygons_per_frame++;
}

void fill_medium_meshed_polygon(vertex_record* first, uint8_t colour)
{
    scan_convert_polygon(first);
    draw_medium_meshed_scan_lines(colour);
    polygons_per_frame++;
}

void fill_coarse_meshed_polygon(vertex_record* first, uint16_t colour)
{
    scan_convert_polygon(first);
    draw_coarse_meshed_scan_lines(colour);
    polygons_per_frame++;
}

void fill_translucent_polygon(vertex_record* first, const uint8_t* table)
{
    scan_convert_polygon(first);
    draw_translucent_scan_lines(table);
    polygons_per_frame++;
}

void fill_translucent_heat_hazed_polygon(vertex_record* first)
{
    scan_convert_polygon(first);
    // The mask keeps the index within the table whatever its value: 5 selects entry 1, which is
    // 102, and -1 selects entry 3, which is 153.
    draw_translucent_heat_hazed_scan_lines(static_cast<uint32_t>(heat_haze_offsets[heat_haze_index & 3]));
    polygons_per_frame++;
}

void fill_z_buffered_translucent_polygon(vertex_record* first, uint8_t* coverage, uint16_t colour)
{
    scan_convert_polygon(first);
    draw_z_buffered_translucent_scan_lines(coverage, colour);
    polygons_per_frame++;
}

// ---- Window-coordinate fills ----------------------------------------------------------------------

void fill_2d_polygon(vertex_record* first, uint32_t colour)
{
    // A null list means nothing is visible: the fill is skipped and the polygon is not counted. A
    // visible list is filled at once, before another clip can reuse its vertices.
    if (vertex_record* v = clip_2d_polygon(first))
        fill_polygon(v, colour);
}

void fill_2d_rgb_polygon(vertex_record* first, uint16_t colour)
{
    if (vertex_record* v = clip_2d_polygon(first))
        fill_rgb_polygon(v, colour);
}

void fill_2d_fine_meshed_polygon(vertex_record* first, uint16_t colour)
{
    if (vertex_record* v = clip_2d_polygon(first))
        fill_fine_meshed_polygon(v, colour);
}

void fill_2d_coarse_meshed_polygon(vertex_record* first, uint8_t colour)
{
    if (vertex_record* v = clip_2d_polygon(first))
        fill_medium_meshed_polygon(v, colour);
}

void fill_2d_translucent_polygon(vertex_record* first, const uint8_t* table)
{
    if (vertex_record* v = clip_2d_polygon(first))
        fill_translucent_polygon(v, table);
}

void fill_2d_heat_haze_polygon(vertex_record* first)
{
    if (vertex_record* v = clip_2d_polygon(first))
        fill_translucent_heat_hazed_polygon(v);
}

void fill_2d_z_buffered_translucent_polygon(vertex_record* first, uint8_t* coverage, uint16_t colour)
{
    if (vertex_record* v = clip_2d_polygon(first))
        fill_z_buffered_translucent_polygon(v, coverage, colour);
}

void fill_2d_gouraud_shaded_polygon(vertex_record* first)
{
    // Uses the gouraud clip because the flat one would leave the colours of the copied vertices at
    // 0.
    if (vertex_record* v = clip_2d_gouraud_shaded_polygon(first))
        fill_gouraud_shaded_polygon(v);
}

// Tests on which side of each edge the point lies, so the polygon must be convex and its vertices
// in the order load_quad uses; the opposite order gives negative sides for inner points. Points on
// an edge give 0 and count as inside.
int point_inside_polygon(const vertex_record* first, int32_t px, int32_t py)
{
    if (!first)
        return 0;
    for (const vertex_record* a = first; a; a = a->next) {
        // The last vertex is joined to the first, which closes the outline.
        const vertex_record* b = a->next ? a->next : first;
        // For the square (0, 0), (0, 9), (9, 9), (9, 0) the point (5, 5) gives 45, 36, 36 and 45,
        // so it is inside. The point (12, 5) gives -27 at the third edge and is rejected.
        int64_t side = (int64_t{b->x} - px) * (int64_t{a->y} - b->y) - (int64_t{a->x} - b->x) * (int64_t{b->y} - py);
        if (side < 0)
            return 0;
    }
    return 1;
}

} // namespace skarn
