// library/3dvisual/texfill.cpp
#include "library/3dvisual/texfill.h"

#include "library/2dvisual/poly2d.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/poly3d.h"
#include "library/graphics/line.h"
#include "library/graphics/scan.h"
#include "library/graphics/screen.h"

namespace skarn {

// The texture's origin and its u and v axes (end minus origin), z scaled for the view.
static int32_t px, py, pz;
static int32_t mx, my, mz;
static int32_t nx, ny, nz;
// u numerator, v numerator and denominator: o the constant, h the factor of the column offset,
// v that of the row offset.
static int32_t oa, ha, va;
static int32_t ob, hb, vb;
static int32_t oc, hc, vc;

static int32_t wrapping_difference(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

static uint64_t magnitude(int64_t v)
{
    return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// Shifts the magnitudes right by the least common amount that brings the largest below
// 2^bits, truncating, and keeps the signs.
static void reduce(int64_t* values, int32_t count, int32_t bits)
{
    uint64_t largest = 0;
    for (int32_t i = 0; i < count; i++)
        if (magnitude(values[i]) > largest)
            largest = magnitude(values[i]);
    int32_t shift = 0;
    while ((largest >> shift) >= (uint64_t{1} << bits))
        shift++;
    for (int32_t i = 0; i < count; i++) {
        int64_t m = static_cast<int64_t>(magnitude(values[i]) >> shift);
        values[i] = values[i] < 0 ? -m : m;
    }
}

void get_magic_numbers()
{
    // x in screen columns, y the depth, z in screen rows downwards.
    int64_t hw = half_viewport_width_3d, hh = half_viewport_height_3d;
    int64_t v[9] = {px * hw, py, pz * -hh, mx * hw, my, mz * -hh, nx * hw, ny, nz * -hh};
    reduce(v, 9, 31);
    int64_t p_x = v[0], p_y = v[1], p_z = v[2];
    int64_t m_x = v[3], m_y = v[4], m_z = v[5];
    int64_t n_x = v[6], n_y = v[7], n_z = v[8];
    // P x N, P x M and M x N, each below 2^63 from factors below 2^31.
    int64_t c[9] = {
        n_z * p_y - n_y * p_z, n_x * p_z - n_z * p_x, n_y * p_x - n_x * p_y,
        m_z * p_y - m_y * p_z, m_x * p_z - m_z * p_x, m_y * p_x - m_x * p_y,
        m_y * n_z - m_z * n_y, m_z * n_x - m_x * n_z, m_x * n_y - m_y * n_x,
    };
    // Below 2^20 the three running sums of a span stay within 32 bits across the viewport.
    reduce(c, 9, 20);
    ha = static_cast<int32_t>(c[0]);
    oa = static_cast<int32_t>(c[1]);
    va = static_cast<int32_t>(c[2]);
    hb = static_cast<int32_t>(c[3]);
    ob = static_cast<int32_t>(c[4]);
    vb = static_cast<int32_t>(c[5]);
    hc = static_cast<int32_t>(c[6]);
    oc = static_cast<int32_t>(c[7]);
    vc = static_cast<int32_t>(c[8]);
}

static void set_texture_frame(const vertex_record* origin, const vertex_record* u_end, const vertex_record* v_end)
{
    px = origin->x;
    py = origin->y;
    pz = scale_z_for_view(origin->z);
    mx = wrapping_difference(u_end->x, px);
    my = wrapping_difference(u_end->y, py);
    mz = wrapping_difference(scale_z_for_view(u_end->z), pz);
    nx = wrapping_difference(v_end->x, px);
    ny = wrapping_difference(v_end->y, py);
    nz = wrapping_difference(scale_z_for_view(v_end->z), pz);
}

// Each pixel's texel from its own division; the quotient is taken whole in 64 bits before it
// is wrapped to the texture, so that a very small denominator cannot overflow it.
static void fill_perfect_spans(const software_texture* texture)
{
    int64_t size = int64_t{16} << texture->size_code;
    int64_t mask = size - 1;
    const uint8_t* texels = texture->texels;
    for (int32_t y = scan_y_min; y <= scan_y_max; y++) {
        int32_t lhs, rhs;
        scan_line_span(y, &lhs, &rhs);
        int64_t r = lhs - half_viewport_width_3d, s = y - half_viewport_height_3d;
        int64_t nu = ha * r + oa + va * s;
        int64_t nv = hb * r + ob + vb * s;
        int64_t den = hc * r + oc + vc * s;
        uint16_t* pixel = screen_line_start[y] + lhs;
        for (int32_t x = lhs; x <= rhs; x++, pixel++) {
            // The denominator steps by a constant: once 0 it stays 0 for the rest of the span.
            if (den == 0)
                break;
            int64_t column = ((nu * -size) / den) & mask;
            int64_t row = ((nv * size) / den) & mask;
            set_pixel_low_byte(pixel, texels[row * size + column]);
            nu += ha;
            nv += hb;
            den += hc;
        }
    }
}

void fill_3d_perfect_textured_polygon(const vertex_record* origin, const vertex_record* u_end,
                                      const vertex_record* v_end, vertex_record* polygon,
                                      const software_texture* texture)
{
    vertex_record* clipped = clip_3d_polygon(polygon);
    if (!clipped)
        return;
    if (get_robust_cyclic_order(clipped) < 0)
        return;
    scan_convert_polygon(clipped);
    set_texture_frame(origin, u_end, v_end);
    get_magic_numbers();
    if (texture->size_code <= 5)
        fill_perfect_spans(texture);
    polygons_per_frame++;
}

} // namespace skarn
