// platform/soft3d/raster3d.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/device3d.h"

// The rasteriser under the 3D device: draws one triangle, line or point, or clears a rectangle,
// with every state fixed for the call. It never writes outside its clip rectangle, and the
// result of a pixel depends only on the primitive, the state and the pixel's position, never on
// the band of rows being drawn, so the target can be split between threads.

namespace platform {

// A texture as sampled: texels widened to 8-bit 0xAARRGGBB, rows pitch = width + 1 texels
// apart, the last texel of each row a copy of its first, and after the last row a copy of the
// first: a texel and its right-hand neighbour, wrapped or not, are always one 64-bit load, and
// the row below a texel's is always one pitch on.
struct raster_texture {
    const uint32_t* texels;
    int32_t width;
    int32_t height;
    int32_t pitch;
};

// The texels a texture of width x height takes laid out so (height + 1 rows of width + 1).
size_t raster_texel_count(int32_t width, int32_t height);
// Makes the copies of a texture whose rows of width texels lie pitch = width + 1 apart: each
// row's first texel after its last, then the first row, copies and all, after the last row.
void repeat_texture_edges(uint32_t* texels, int32_t width, int32_t height);

struct raster_state {
    uint16_t* colour;               // 5-6-5 pixels
    int32_t colour_pitch;           // bytes
    float* depth;                   // null: no depth test and no depth write
    int32_t depth_pitch;
    int32_t clip_x1, clip_y1;       // pixels drawn: x1 <= x < x2, y1 <= y < y2
    int32_t clip_x2, clip_y2;
    bool clamp_z;                   // depth clamped to 0..1 before the test
    bool z_test;
    bool z_write;
    uint8_t z_func;                 // compare_* of the device
    float z_bias;                   // added to the depth, in depth units
    bool alpha_test;
    uint8_t alpha_func;
    uint8_t alpha_ref;
    bool blend;
    uint8_t source_blend, dest_blend;
    bool fog;
    uint32_t fog_colour;            // 0x..RRGGBB
    bool specular;
    bool gouraud;
    bool perspective;
    bool wrap;                      // false: clamp
    bool mag_linear, min_linear;
    uint8_t texture_blend;          // texture_blend_* of the device
    const raster_texture* texture;  // null: untextured
    uint8_t cull;                   // cull_* of the device
    uint8_t fill;                   // fill_* of the device
    bool last_pixel;
    uint8_t pixels;                 // raster_pixels_*: how many pixels a triangle's spans shade at once
    // 0, or a number that no other state ever gets: the rasteriser then keeps what it derives
    // from the state for the next triangle of the same number, and a triangle's set-up from a
    // band to the band right below, knowing the triangle by its vertices' addresses. The vertices
    // drawn with a numbered state must not change while that number is in use.
    uint64_t serial;
};

// Every way gives the same pixels; the widest the processor has is the fastest (widest takes it),
// one at a time is the plain pipeline the others are checked against. Eight at a time needs
// AVX2, as eight with the short spans and the last pixels of the others four at a time does;
// eight with mask registers and sixteen, AVX-512 (F, BW, DQ and VL). Asked of a processor without
// them, a way falls back to the fastest the processor has.
enum : uint8_t { raster_pixels_widest, raster_pixels_four, raster_pixels_one, raster_pixels_eight, raster_pixels_eight_masked,
                  raster_pixels_sixteen, raster_pixels_eight_and_four };

// Of the rows inside the clip rectangle, a band draws those from first to one before end.
struct raster_band {
    int32_t first;
    int32_t end;
};
constexpr raster_band whole_target_band = {INT32_MIN, INT32_MAX};

// A triangle's corners in 1/16 pixel, rounded as its set-up rounds them.
struct raster_corners {
    int32_t xy[3][2];               // x and y of each
};

// With corners from raster_triangle_rows for the same state and vertices, the triangle is set up
// from them, without the checks and the rounding that found it drawable.
void raster_triangle(const raster_state& s, const raster_band& band, const tl_vertex& a,
                     const tl_vertex& b, const tl_vertex& c, const raster_corners* corners = nullptr);
// For a solid triangle inside the guard band, the rows its spans cover, first to last (last below
// first when it draws nothing: degenerate, culled or not finite), and where it draws, its corners;
// false for any other triangle, whose rows the caller must bound for itself.
bool raster_triangle_rows(const raster_state& s, const tl_vertex& a, const tl_vertex& b, const tl_vertex& c,
                          int64_t& first, int64_t& last, raster_corners& corners);

void raster_line(const raster_state& s, const raster_band& band, const tl_vertex& a,
                 const tl_vertex& b, bool last_pixel);
void raster_point(const raster_state& s, const raster_band& band, const tl_vertex& a);

// Fills the rectangle, cut to the clip rectangle and the band: colour when colour is set,
// depth when depth is set (and the state has a depth buffer).
void raster_clear(const raster_state& s, const raster_band& band, int32_t x1, int32_t y1,
                  int32_t x2, int32_t y2, bool colour, uint16_t pixel, bool depth, float z);

} // namespace platform
