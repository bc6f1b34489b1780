// tests/support/shape_box.h
// A shape's bounding box placed in the world and projected onto the screen in doubles, for the
// frame tests that check where an object's pixels fell.
#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dview.h"
#include "tests/support/engine_frame.h"

namespace test_support {

struct screen_box {
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    double cx = 0, cy = 0;          // the box's centre
    bool in_view = true;            // every corner in front of the eye and on the screen

    // A pixel's square against the box grown by one pixel.
    bool holds(int32_t x, int32_t y) const { return x + 1 >= x0 - 1 && x <= x1 + 1 && y + 1 >= y0 - 1 && y <= y1 + 1; }
};

// The screen place of a world point seen from the eye; false behind it.
inline bool project_world_point(const skarn::viewpoint& eye, const double w[3], int32_t width, int32_t height,
                                double* sx, double* sy)
{
    double d[3] = {w[0] - eye.x, w[1] - eye.y, w[2] - eye.z};
    return project_direction(eye.matrix, d, skarn::view_fov_scaler, width, height, sx, sy);
}

// The shape's box in its own axes, placed by the viewpoint (matrix rows: right, forward, up).
inline screen_box project_shape_box(const skarn::viewpoint& eye, int32_t shape, const skarn::viewpoint& place,
                                    int32_t width, int32_t height)
{
    const skarn::object_3d_header* h = skarn::get_3d_object_header(shape);
    double lo[3], hi[3];
    for (int a = 0; a < 3; a++) {
        lo[a] = skarn::header_word(h, skarn::header_min_x + 2 * a);
        hi[a] = skarn::header_word(h, skarn::header_max_x + 2 * a);
    }
    const int32_t* m = place.matrix;
    const double origin[3] = {double(place.x), double(place.y), double(place.z)};
    auto at = [&](double px, double py, double pz, double out[3]) {
        for (int a = 0; a < 3; a++)
            out[a] = origin[a] + (m[a] * px + m[3 + a] * py + m[6 + a] * pz) / 2147483647.0;
    };
    screen_box b;
    for (int i = 0; i < 8; i++) {
        double w[3], sx, sy;
        at(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2], w);
        if (!project_world_point(eye, w, width, height, &sx, &sy)) {
            b.in_view = false;
            continue;
        }
        b.x0 = std::min(b.x0, sx);
        b.y0 = std::min(b.y0, sy);
        b.x1 = std::max(b.x1, sx);
        b.y1 = std::max(b.y1, sy);
    }
    b.in_view = b.in_view && b.x0 >= 0 && b.x1 <= width && b.y0 >= 0 && b.y1 <= height;
    double c[3];
    at((lo[0] + hi[0]) / 2, (lo[1] + hi[1]) / 2, (lo[2] + hi[2]) / 2, c);
    project_world_point(eye, c, width, height, &b.cx, &b.cy);
    return b;
}

// What the objects of a frame drew: the pixels that differ from the same frame without them, and
// how many of those lie in none of the items' boxes (box_of gives an item's screen_box).
struct frame_difference {
    int32_t drawn = 0;
    int32_t outside = 0;
};
template <typename Item, typename Box_of>
frame_difference compare_with_boxes(const std::vector<uint16_t>& with, const std::vector<uint16_t>& without,
                                    int32_t width, int32_t height, const std::vector<Item>& items, Box_of box_of)
{
    frame_difference d;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++) {
            if (with[y * width + x] == without[y * width + x])
                continue;
            d.drawn++;
            bool inside = false;
            for (const Item& item : items)
                inside |= box_of(item).holds(x, y);
            d.outside += !inside;
        }
    return d;
}

} // namespace test_support
