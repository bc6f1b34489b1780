// library/2dvisual/line2d.cpp
#include "library/2dvisual/line2d.h"

#include "library/2dvisual/viewport.h"
#include "library/debug/debug.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/line.h"
#include "library/graphics/texline.h"
#include "platform/display.h"

namespace skarn {

// Draws segments given in window units: both ends are mapped to window coordinates, clipped at the
// window's edges, scaled to screen pixels and handed to a screen line routine. The clip works in
// place through pointers, and draw_clipped gives it copies so callers keep their values. Cases
// that cannot be resolved leave through the one shared clip_recover, which abandons the whole
// clip, so it must be armed before move_line_end runs. Lines on the visible surface also lock that
// surface around the drawing.
static recover_record clip_recover;

int32_t clip_intercept(int32_t a, int32_t b, int32_t edge, int32_t c, int32_t d)
{
    // Differences and product are formed in 64 bits. With a 0, b -7, edge 1, c 0 and d 2 the
    // quotient is -7 / 2 = -3, so the result is -3.
    int64_t q = (int64_t{b} - a) * (int64_t{edge} - c) / (int64_t{d} - c);
    return static_cast<int32_t>(a + q);
}

// Takes the edges one at a time. In a window of 0 to 100 on both axes, the end (150, 150) with its
// other end at (90, 50) first moves to (120, 100), then to (100, 67).
static void move_line_end(int32_t* x, int32_t* y, int32_t c, int32_t ox, int32_t oy, int32_t oc)
{
    struct boundary {
        int32_t bit;
        bool horizontal;
        const int32_t* edge;
    };
    // Bits 8, 4, 2 and 1 stand for beyond the largest y, the smallest y, the largest x and the
    // smallest x. The table holds pointers, so the window's current limits are used.
    const boundary boundaries[] = {
        {8, true, &window_y_max_2d}, {4, true, &window_y_min_2d},
        {2, false, &window_x_max_2d}, {1, false, &window_x_min_2d},
    };
    for (const boundary& b : boundaries) {
        if (!(c & b.bit))
            continue;
        if (b.horizontal) {
            // Equal coordinates would make clip_intercept divide by zero.
            if (oy == *y)
                recover(clip_recover, 1);
            *x = clip_intercept(*x, ox, *b.edge, *y, oy);
            *y = *b.edge;
        } else {
            if (ox == *x)
                recover(clip_recover, 1);
            *y = clip_intercept(*y, oy, *b.edge, *x, ox);
            *x = *b.edge;
        }
        // Moving to one edge changes the other coordinate too, so the outcode is taken afresh. If
        // the moved end now shares a side with the other end, the segment passes the window by.
        c = get_2d_outcode(*x, *y);
        if (c & oc)
            recover(clip_recover, 1);
    }
    // A bit left after the four edges cannot be cleared any more. This relies on a point exactly
    // on an edge having an outcode of 0.
    if (c)
        recover(clip_recover, 1);
}

int clip_line_end(int32_t* x, int32_t* y, int32_t c, int32_t ox, int32_t oy, int32_t oc)
{
    // Inside a running clip the move is made directly, so a recover abandons that outer clip;
    // alone, the call arms its own recover point.
    if (clip_recover.armed) {
        move_line_end(x, y, c, ox, oy, oc);
        return 1;
    }
    return set_recover(clip_recover, [&] { move_line_end(x, y, c, ox, oy, oc); }) ? 0 : 1;
}

// Clips the outside ends, each against the other end's position before any clip, and scales
// both to screen pixels.
static void clip_and_scale(int32_t* x1, int32_t* y1, int32_t c1, int32_t* x2, int32_t* y2, int32_t c2)
{
    // The first end is moved in place, so the second needs these copies to be cut along the
    // original segment.
    int32_t wx1 = *x1, wy1 = *y1, wx2 = *x2, wy2 = *y2;
    if (c1)
        move_line_end(x1, y1, c1, wx2, wy2, c2);
    if (c2)
        move_line_end(x2, y2, c2, wx1, wy1, c1);
    // Scaling comes last because the edges and outcodes are in window coordinates.
    window_2d_to_screen(*x1, *y1, x1, y1);
    window_2d_to_screen(*x2, *y2, x2, y2);
}

int clip_raw_2d_line(int32_t* x1, int32_t* y1, int32_t c1, int32_t* x2, int32_t* y2, int32_t c2)
{
    // On a 0 the caller's values may already be partly changed, for instance when the first end
    // was moved before the second failed.
    if (set_recover(clip_recover, [&] { clip_and_scale(x1, y1, c1, x2, y2, c2); }))
        return 0;
    return 1;
}

int clip_2d_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2)
{
    int visible = 0;
    if (set_recover(clip_recover, [&] {
            transform_2d_to_window(*x1, *y1, x1, y1);
            transform_2d_to_window(*x2, *y2, x2, y2);
            int32_t c1 = get_2d_outcode(*x1, *y1);
            int32_t c2 = get_2d_outcode(*x2, *y2);
            // Both ends lie beyond the same edge, so nothing can be visible. Rejecting it here
            // also gives move_line_end ends whose outcodes share no bit.
            if (c1 & c2)
                return;
            clip_and_scale(x1, y1, c1, x2, y2, c2);
            visible = 1;
        }))
        return 0;
    return visible;
}

// Clips a copy of the four values and hands the visible part to draw(x1, y1, x2, y2).
template <typename Draw>
static void draw_clipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Draw&& draw)
{
    if (clip_2d_line(&x1, &y1, &x2, &y2))
        draw(x1, y1, x2, y2);
}

void draw_2d_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour)
{
    draw_clipped(x1, y1, x2, y2, [colour](int32_t a, int32_t b, int32_t c, int32_t d) { draw_line(colour, a, b, c, d); });
}

void draw_2d_rgb_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour)
{
    draw_clipped(x1, y1, x2, y2, [colour](int32_t a, int32_t b, int32_t c, int32_t d) { draw_rgb_line(colour, a, b, c, d); });
}

void draw_2d_xored_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    draw_clipped(x1, y1, x2, y2, [](int32_t a, int32_t b, int32_t c, int32_t d) { draw_xored_line(a, b, c, d); });
}

void draw_2d_translucent_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* table)
{
    draw_clipped(x1, y1, x2, y2,
                 [table](int32_t a, int32_t b, int32_t c, int32_t d) { draw_translucent_line(table, a, b, c, d); });
}

void draw_2d_textured_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour)
{
    draw_clipped(x1, y1, x2, y2,
                 [colour](int32_t a, int32_t b, int32_t c, int32_t d) { draw_textured_line(colour, a, b, c, d); });
}

void draw_2d_rgb_textured_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour)
{
    draw_clipped(x1, y1, x2, y2,
                 [colour](int32_t a, int32_t b, int32_t c, int32_t d) { draw_rgb_textured_line(colour, a, b, c, d); });
}

void draw_2d_textured_translucent_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* table)
{
    draw_clipped(x1, y1, x2, y2, [table](int32_t a, int32_t b, int32_t c, int32_t d) {
        draw_textured_translucent_line(table, a, b, c, d);
    });
}

void draw_2d_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    draw_clipped(x1, y1, x2, y2,
                 [](int32_t a, int32_t b, int32_t c, int32_t d) { draw_windows_xored_video_line(a, b, c, d); });
}

void draw_windows_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Without a front buffer there is nothing to toggle, so no lock is tried.
    if (!DDGet_Front_Buffer4())
        return;
    void* memory = nullptr;
    int32_t pitch = 0;
    if (platform::lock_surface(platform::surface_id::front, &memory, &pitch) != platform::display_ok)
        return;
    // The line routine receives only the end points, so the surface it draws on is described in
    // these globals. The lock gives address and pitch; the size needs a separate query.
    windows_primary_buffer = static_cast<uint8_t*>(memory);
    windows_primary_buffer_pitch = pitch;
    platform::surface_memory size = platform::display_surface_memory(platform::surface_id::front);
    windows_primary_buffer_width = size.width;
    windows_primary_buffer_height = size.height;
    draw_xored_video_line(x1, y1, x2, y2);
    platform::unlock_surface(platform::surface_id::front);
    // The address is valid only while the surface is locked, so it is cleared after the unlock.
    windows_primary_buffer = nullptr;
}

void draw_2d_poly_line(const vertex_record* first, uint8_t colour)
{
    // Each segment is clipped on its own, so a hidden one does not stop those after it. The list
    // must end in null; an empty list or a single vertex draws nothing.
    for (const vertex_record* v = first; v && v->next; v = v->next)
        draw_2d_line(v->x, v->y, v->next->x, v->next->y, colour);
}

void draw_poly_line(const vertex_record* first, uint8_t colour)
{
    // The screen coordinates must have been filled in beforehand, as the polygon clip does;
    // nothing is mapped here.
    for (const vertex_record* v = first; v && v->next; v = v->next)
        draw_line(colour, v->screen_x, v->screen_y, v->next->screen_x, v->next->screen_y);
}

} // namespace skarn
