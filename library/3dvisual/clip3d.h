// library/3dvisual/clip3d.h
#pragma once
#include <cstdint>

namespace skarn {

// One vertex of a polygon or line path, from the 2D fills to the 3D primitives. A polygon is a
// list of these in drawing order, closed implicitly from the last back to the first.
struct vertex_record {
    int32_t x;              // fixed-point eye x (right); the world x of 2D polygons
    int32_t y;              // fixed-point eye depth; the world y of 2D polygons
    int32_t z;              // fixed-point eye z (up)
    int32_t screen_x;       // integer screen column of the software scan converters
    int32_t screen_y;       // integer screen row
    int32_t u;              // fixed-point texture u
    int32_t v;              // fixed-point texture v
    uint32_t colour;        // gouraud intensity, or an 8:8:8:8 diffuse colour for the 3D device
    int32_t outcode;        // against the view planes; window outcodes in 2D polygon lists
    uint32_t specular;      // 8:8:8:8; its alpha byte is the fog factor (255 no fog)
    float sz;               // screen depth
    float rhw;              // reciprocal of the homogeneous w
    float sx;               // screen x in pixels
    float sy;               // screen y in pixels, growing downwards
    float fx;               // floating-point eye x
    float fy;               // floating-point eye depth
    float fz;               // floating-point eye z
    float fu;               // texture u
    float fv;               // texture v
    vertex_record* next;    // null ends the list
};

constexpr int32_t vertex_buffer_size = 256;

// The pool every clipper takes its copied and new vertices from. A clipped list is valid only
// until the next clipping call of any unit.
extern vertex_record vertex_buffer[vertex_buffer_size];

// Lists of four and three vertices linked in order (the last next null); callers fill in the
// coordinates and hand them to a clipper, which leaves the links as they are.
extern vertex_record quad[4];
extern vertex_record triangle[3];

// A list being linked in order, with the OR and the AND of its vertices' outcodes.
struct vertex_chain {
    vertex_record* head = nullptr;
    vertex_record* tail = nullptr;
    int32_t any = 0;        // OR of the outcodes
    int32_t all = ~0;       // AND of the outcodes
};

inline void append_vertex(vertex_chain* chain, vertex_record* v)
{
    if (chain->tail)
        chain->tail->next = v;
    else
        chain->head = v;
    chain->tail = v;
    chain->any |= v->outcode;
    chain->all &= v->outcode;
}

// One Sutherland-Hodgman pass over the closed polygon head..tail against the plane or edge of
// outcode bit `bit`, relinking the vertices in place; cross(current, previous) makes the vertex
// where an edge meets it. False when nothing is left, something is still outside, or everything
// is outside one other plane; otherwise head and tail are the new list's and *any its OR of
// outcodes.
template <typename Cross>
bool clip_pass(int32_t bit, vertex_record** head, vertex_record** tail, int32_t* any, Cross&& cross)
{
    vertex_chain out;
    vertex_record* previous = *tail;
    for (vertex_record* current = *head; current;) {
        vertex_record* next = current->next;    // read before the output relinks it
        bool current_out = current->outcode & bit;
        bool previous_out = previous->outcode & bit;
        if (current_out != previous_out)
            append_vertex(&out, cross(current, previous));
        if (!current_out)
            append_vertex(&out, current);
        previous = current;
        current = next;
    }
    if (!out.head || (out.any & bit) || out.all)
        return false;
    out.tail->next = nullptr;
    *head = out.head;
    *tail = out.tail;
    *any = out.any;
    return true;
}

} // namespace skarn
