// library/3dvisual/sectscan.cpp
#include "library/3dvisual/sectscan.h"

#include <algorithm>
#include <cstdlib>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/map2d.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/poly3d.h"

namespace skarn {

// Works out which square cells of the world, sectors or the larger super sectors, can be in view,
// for the 3D scene and for the 2D map. A scan leaves a rectangle of cells and their number in
// globals; a caller then steps through it, sets the corner of each cell and asks the matching
// visibility function. The 3D scans clip a large horizontal square against the view and turn what
// is left back into world cells, while the map scans convert the corners of the viewport. Sector
// rectangles are offsets from the eye's sector, the others end as absolute indices. A seam, when
// set, replaces the sector scan and its visibility test.
static constexpr int32_t empty_min = 0x7FFFFFFF;
// An empty rectangle has its minimum above its maximum at the extremes of the range, so the first
// widen sets both ends to the same cell.
static constexpr int32_t empty_max = static_cast<int32_t>(0x80000000u);
static constexpr int32_t sector_shift = 22;
// 2^26 against 2^22 units: a super sector is 16 sectors on a side.
static constexpr int32_t super_sector_shift = 26;
static constexpr int32_t super_sector_bias = 0x18000000;   // puts the map's square at super sectors 6..9
static constexpr int32_t box_height = 0x400000;            // the top of a sector's box: 16,384 feet
static constexpr int32_t box_height_steps = box_height / large_grid_step;
static constexpr int32_t sector_steps = (1 << sector_shift) / large_grid_step;

int32_t sector_scan_x_min = empty_min;
int32_t sector_scan_x_max = empty_max;
int32_t sector_scan_y_min = empty_min;
int32_t sector_scan_y_max = empty_max;
int32_t num_visible_sectors;
int32_t x_sector, y_sector;
int32_t xeo, yeo, zeo;
int32_t sector_visibility;

int32_t super_sector_scan_x_min = empty_min;
int32_t super_sector_scan_x_max = empty_max;
int32_t super_sector_scan_y_min = empty_min;
int32_t super_sector_scan_y_max = empty_max;
int32_t num_visible_super_sectors;
int32_t x_super_sector, y_super_sector;
int32_t xeo_ss, yeo_ss, zeo_ss;
int32_t super_sector_visibility;

int32_t map_sector_scan_x_min = empty_min;
int32_t map_sector_scan_x_max = empty_max;
int32_t map_sector_scan_y_min = empty_min;
int32_t map_sector_scan_y_max = empty_max;
int32_t num_visible_map_sectors;
int32_t map_x_sector, map_y_sector;
int32_t map_xeo, map_yeo;
int32_t map_sector_visibility;

int32_t map_super_sector_scan_x_min = empty_min;
int32_t map_super_sector_scan_x_max = empty_max;
int32_t map_super_sector_scan_y_min = empty_min;
int32_t map_super_sector_scan_y_max = empty_max;
int32_t num_visible_map_super_sectors;
int32_t map_x_super_sector, map_y_super_sector;
int32_t map_xeo_ss, map_yeo_ss;
int32_t map_super_sector_visibility;

static sector_scan_seam seam;
static bool seam_set;

// The seam is copied, so the caller's structure need not outlive the call. Null returns to the
// real scan.
void set_sector_scan_seam(const sector_scan_seam* s)
{
    seam_set = s != nullptr;
    if (s)
        seam = *s;
}

// A rectangle of the globals above, by reference.
struct scan_rect {
    // The members refer to the globals, so every change to a rectangle is at once visible to code
    // that reads the sector_scan or map_sector_scan variables.
    int32_t& x_min;
    int32_t& x_max;
    int32_t& y_min;
    int32_t& y_max;

    void clear()
    {
        x_min = y_min = empty_min;
        x_max = y_max = empty_max;
    }
    void widen(int32_t x, int32_t y)
    {
        x_min = std::min(x_min, x);
        x_max = std::max(x_max, x);
        y_min = std::min(y_min, y);
        y_max = std::max(y_max, y);
    }
    void clamp(int32_t lx, int32_t hx, int32_t ly, int32_t hy)
    {
        // A rectangle wholly beyond the limits is not emptied but pulled onto the nearest edge:
        // 5..7 limited to -3..3 becomes 3..3.
        x_min = std::clamp(x_min, lx, hx);
        x_max = std::clamp(x_max, lx, hx);
        y_min = std::clamp(y_min, ly, hy);
        y_max = std::clamp(y_max, ly, hy);
    }
    // Cut to the grid 0..last around the origin (ox, oy) the offsets count from; false, with the
    // rectangle made empty, when it lies wholly off the grid.
    bool cut_to_grid(int32_t ox, int32_t oy, int32_t last)
    {
        // The sums are made in 64 bits because an offset can be near the ends of the 32-bit range.
        if (int64_t{ox} + x_min > last || int64_t{oy} + y_min > last || int64_t{ox} + x_max < 0 ||
            int64_t{oy} + y_max < 0) {
            clear();
            return false;
        }
        // With the origin at 60 and last = 63, offsets -2..5 become -2..3; with the origin at 2, a
        // minimum of -5 becomes -2, which is index 0.
        x_min = std::max(x_min, -ox);
        y_min = std::max(y_min, -oy);
        x_max = std::min(x_max, last - ox);
        y_max = std::min(y_max, last - oy);
        return true;
    }
    // Valid for a rectangle that is not empty; on an empty one the subtraction would overflow, so
    // the scans call it only after the rectangle is known to hold cells.
    int32_t count() const { return (x_max - x_min + 1) * (y_max - y_min + 1); }
};

static scan_rect sector_rect = {sector_scan_x_min, sector_scan_x_max, sector_scan_y_min, sector_scan_y_max};
static scan_rect super_sector_rect = {super_sector_scan_x_min, super_sector_scan_x_max, super_sector_scan_y_min,
                                      super_sector_scan_y_max};
static scan_rect map_rect = {map_sector_scan_x_min, map_sector_scan_x_max, map_sector_scan_y_min,
                             map_sector_scan_y_max};
static scan_rect map_super_rect = {map_super_sector_scan_x_min, map_super_sector_scan_x_max,
                                   map_super_sector_scan_y_min, map_super_sector_scan_y_max};

// ---- The 3D scans -------------------------------------------------------------------------------

void split_grid_offset(int32_t o, int32_t* h, int32_t* l)
{
    // Splits o into 256 * h + l with l between -128 and 128, so two short tables serve for a long
    // distance. 300 gives h = 1 and l = 44; -300 gives h = -1 and l = -44. Division truncates
    // toward zero, hence the mirrored form for negative offsets, and there h = 0 needs its own
    // case: for -100 the general formula would give l = 100.
    if (o >= 0) {
        *h = (o + 128) / 256;
        *l = ((o + 128) % 256) - 128;
        return;
    }
    *h = (o - 128) / 256;
    *l = *h == 0 ? o : 128 - std::abs((o + 128) % 256);
}

// Must be called before get_sector_visibility, which builds its box from the corner set here. A
// sector is 16 steps of the low tables, so dx = 20 is 320 steps and splits into h = 1 and l = 64.
void set_scan_sector(int32_t dx, int32_t dy)
{
    x_sector = vp_x_sector + dx;
    y_sector = vp_y_sector + dy;
    int32_t hx, lx, hy, ly;
    split_grid_offset(16 * dx, &hx, &lx);
    split_grid_offset(16 * dy, &hy, &ly);
    xeo = vp_xeo + xgx_h[hx] + xgy_h[hy] + xgx_l[lx] + xgy_l[ly];
    yeo = vp_yeo + ygx_h[hx] + ygy_h[hy] + ygx_l[lx] + ygy_l[ly];
    zeo = vp_zeo + zgx_h[hx] + zgy_h[hy] + zgx_l[lx] + zgy_l[ly];
}

// The eye-space point of the lattice: whole super sectors (hx, hy) and quarter posts (lx, ly) from
// the eye's super-sector corner, at height h in steps of 1,024 feet.
static void set_quad_corner(int32_t i, int32_t hx, int32_t hy, int32_t lx, int32_t ly, int32_t h)
{
    // Writes the position only; the links that the clipper follows from vertex to vertex are left
    // as they are.
    quad[i].x = vp_xeo_ss + xgx_h[hx] + xgy_h[hy] + xgx_l[lx] + xgy_l[ly] + xgz_l[h];
    quad[i].y = vp_yeo_ss + ygx_h[hx] + ygy_h[hy] + ygx_l[lx] + ygy_l[ly] + ygz_l[h];
    quad[i].z = vp_zeo_ss + zgx_h[hx] + zgy_h[hy] + zgx_l[lx] + zgy_l[ly] + zgz_l[h];
}

static int32_t round_shift(int64_t v, int32_t shift)
{
    // Rounds to nearest with halves upward: 3 shifted by 1 gives 2, and -3 gives -1. The shift
    // must be at least 1.
    return static_cast<int32_t>((v + (int64_t{1} << (shift - 1))) >> shift);
}

// Clips quad against the view and widens the rectangle by the cells (of 2^shift units, counted
// from the eye's own cell whose corner lies offset_x, offset_y behind the eye) under what is left.
static bool widen_by_clipped_quad(scan_rect& rect, int32_t shift, int32_t offset_x, int32_t offset_y)
{
    // When nothing of the square is in view the rectangle keeps what an earlier pass put there.
    vertex_record* v = get_3d_clipped_polygon(quad);
    if (!v)
        return false;
    // The corners of the clipped polygon are its extremes, so their cells bound every cell beneath
    // it.
    for (; v; v = v->next) {
        // The clipper multiplied z by scale_z_eye for its pyramid; this takes the factor out again
        // before the point is turned back to world axes.
        int32_t z = round_shift(int64_t{v->z} * inverse_scale_z_eye, 27);
        int64_t wx = int64_t{v->x} * a_factors[0] + int64_t{v->y} * a_factors[3] + int64_t{z} * a_factors[6];
        int64_t wy = int64_t{v->x} * a_factors[1] + int64_t{v->y} * a_factors[4] + int64_t{z} * a_factors[7];
        // Adding the offset makes the distance count from the corner of the eye's cell, and the
        // shift rounds down, also below zero. With a shift of 22 and an offset of 0x100000, a
        // point 0x200000 before the eye gives -0x100000 and so cell -1.
        int64_t cx = (int64_t{round_shift(wx, 31)} + offset_x) >> shift;
        int64_t cy = (int64_t{round_shift(wy, 31)} + offset_y) >> shift;
        rect.widen(static_cast<int32_t>(cx), static_cast<int32_t>(cy));
    }
    return true;
}

// One pass of the scan: the square clipped, the rectangle widened, limited to the range and cut
// to the map; true when it keeps sectors on the map.
static bool scan_pass(int32_t range)
{
    if (!widen_by_clipped_quad(sector_rect, sector_shift, vp_x_offset, vp_y_offset))
        return false;
    // The range is applied first and the map edge second, both in offsets from the eye's sector;
    // 63 is the last sector index on either axis.
    sector_rect.clamp(-range, range, -range, range);
    return sector_rect.cut_to_grid(vp_x_sector, vp_y_sector, 63);
}

// Close to the ground the view may reach no sector corner: the eye's own row or column is kept.
static bool apply_low_eye_rule(bool visible)
{
    // The heading is a full turn in 32 bits. An eighth of a turn is added so that each quadrant is
    // centred on its direction, and the sum wraps: 0xF0000000 becomes 0x10000000, still north,
    // while 0x30000000 becomes 0x50000000, east.
    uint32_t quadrant = (static_cast<uint32_t>(vp_heading) + 0x20000000u) >> 30;   // 0 north, 1 east, 2 south, 3 west
    // A rectangle that begins one cell ahead of the eye is stretched back to the eye's own:
    // looking north, rows 1..3 become 0..3.
    if (visible) {
        if (quadrant == 0 && sector_scan_y_min == 1)
            sector_scan_y_min = 0;
        if (quadrant == 1 && sector_scan_x_min == 1)
            sector_scan_x_min = 0;
        if (quadrant == 2 && sector_scan_y_max == -1)
            sector_scan_y_max = 0;
        if (quadrant == 3 && sector_scan_x_max == -1)
            sector_scan_x_max = 0;
        return true;
    }
    // With nothing found, three sectors side by side across the line of sight are taken, the eye's
    // in the middle. At the map's edge the cut drops those outside, so column 0 keeps offsets
    // 0..1.
    if (quadrant == 0 || quadrant == 2) {
        sector_scan_x_min = -1, sector_scan_x_max = 1;
        sector_scan_y_min = 0, sector_scan_y_max = 0;
    } else {
        sector_scan_x_min = 0, sector_scan_x_max = 0;
        sector_scan_y_min = -1, sector_scan_y_max = 1;
    }
    return sector_rect.cut_to_grid(vp_x_sector, vp_y_sector, 63);
}

static int32_t seam_scan()
{
    // The seam's rectangle is taken as given, neither limited to the visual range nor cut to the
    // map. An empty one leaves a count of 0.
    if (seam.x_min <= seam.x_max && seam.y_min <= seam.y_max) {
        sector_scan_x_min = seam.x_min;
        sector_scan_x_max = seam.x_max;
        sector_scan_y_min = seam.y_min;
        sector_scan_y_max = seam.y_max;
        num_visible_sectors = (seam.x_max - seam.x_min + 1) * (seam.y_max - seam.y_min + 1);
    }
    return num_visible_sectors;
}

int32_t get_culled_sector_scan()
{
    // The rectangle is cleared once for both passes, since the second pass adds to what the first
    // has found.
    sector_rect.clear();
    num_visible_sectors = 0;
    if (seam_set)
        return seam_scan();
    int32_t range = std::clamp(visual_configuration.visual_range, 0, max_scan_range);

    // Pass 1: five super sectors on a side around the eye's, at sea level.
    set_quad_corner(0, -2, -2, 0, 0, 0);
    set_quad_corner(1, -2, 3, 0, 0, 0);
    set_quad_corner(2, 3, 3, 0, 0, 0);
    set_quad_corner(3, 3, -2, 0, 0, 0);
    bool visible = scan_pass(range);
    // Pass 2: a small square 16,384 feet up, in the same corner order.
    set_quad_corner(0, 0, 0, -122, -122, box_height_steps);
    set_quad_corner(1, 0, 0, -122, -117, box_height_steps);
    set_quad_corner(2, 0, 0, -117, -117, box_height_steps);
    set_quad_corner(3, 0, 0, -117, -122, box_height_steps);
    // The pass stands before the || so that it runs even when the first succeeded. It can only
    // enlarge a rectangle that already meets the map, so it cannot empty it again.
    visible = scan_pass(range) || visible;

    bool on_map = visible;
    // The rule holds for an eye over the map and no higher than the top of a sector's box; its
    // answer then replaces that of the passes. When nothing is left on the map the count stays 0.
    if (vp_inside_sector_map_extent && vp.z <= box_height)
        on_map = apply_low_eye_rule(visible);
    if (on_map)
        num_visible_sectors = sector_rect.count();
    return num_visible_sectors;
}

// Of the eight corners of a box: corners[i] = (x, y, z) eye space, x and z scaled for the view.
static int32_t box_visibility(const int32_t x[8], const int32_t y[8], const int32_t z[8])
{
    int32_t xs[8], zs[8];
    for (int i = 0; i < 8; i++) {
        // Only x and z are scaled, because the planes of the view compare them with the depth y.
        // The results go into arrays of their own and the caller's stay unscaled.
        xs[i] = static_cast<int32_t>(x[i] * view_fov_scaler);
        zs[i] = static_cast<int32_t>(z[i] * view_fov_scaler);
    }
    return get_3d_visibility(xs, y, zs, 8);
}

int32_t get_sector_visibility()
{
    sector_visibility = 0;
    if (seam_set) {
        // A seam without a visibility function gives 0 for every sector.
        if (seam.visibility)
            sector_visibility = seam.visibility(x_sector, y_sector);
        return sector_visibility;
    }
    int32_t x[8], y[8], z[8];
    for (int i = 0; i < 8; i++) {
        // The bits of i choose the corner: 1 the far side in x, 2 the far side in y, 4 the top.
        // Corner 5 is thus far in x, near in y and at the top.
        int32_t gx = (i & 1) ? sector_steps : 0, gy = (i & 2) ? sector_steps : 0;
        int32_t gz = (i & 4) ? box_height_steps : 0;
        x[i] = xeo + xgx_l[gx] + xgy_l[gy] + xgz_l[gz];
        y[i] = yeo + ygx_l[gx] + ygy_l[gy] + ygz_l[gz];
        z[i] = zeo + zgx_l[gx] + zgy_l[gy] + zgz_l[gz];
    }
    sector_visibility = box_visibility(x, y, z);
    return sector_visibility;
}

int32_t get_culled_super_sector_scan()
{
    super_sector_rect.clear();
    num_visible_super_sectors = 0;
    // The square is 2n + 1 super sectors on a side and grows with the eye's height from 3 to 5 to
    // 7.
    int32_t n = vp.z < 0x7D000 ? 1 : vp.z < 0xFA000 ? 2 : 3;
    // 0x2000000 is half a super sector. With n = 1 the corners lie at -2 and 1 for an eye in the
    // lower half, and at -1 and 2 otherwise.
    int32_t lx = vp_x_offset_ss < 0x2000000 ? -n - 1 : -n;
    int32_t ly = vp_y_offset_ss < 0x2000000 ? -n - 1 : -n;
    set_quad_corner(0, lx, ly, 0, 0, 0);
    set_quad_corner(1, lx, ly + 2 * n + 1, 0, 0, 0);
    set_quad_corner(2, lx + 2 * n + 1, ly + 2 * n + 1, 0, 0, 0);
    set_quad_corner(3, lx + 2 * n + 1, ly, 0, 0, 0);
    if (!widen_by_clipped_quad(super_sector_rect, super_sector_shift, vp_x_offset_ss, vp_y_offset_ss))
        return 0;
    // The upper limit is the far edge of the square itself, so a vertex exactly on that edge,
    // which counts in the next cell, is kept.
    super_sector_rect.clamp(lx, lx + 2 * n + 1, ly, ly + 2 * n + 1);
    if (!super_sector_rect.cut_to_grid(vp_x_sector_ss, vp_y_sector_ss, 15))
        return 0;
    // As absolute indices.
    super_sector_scan_x_min += vp_x_sector_ss;
    super_sector_scan_x_max += vp_x_sector_ss;
    super_sector_scan_y_min += vp_y_sector_ss;
    super_sector_scan_y_max += vp_y_sector_ss;
    num_visible_super_sectors = super_sector_rect.count();
    return num_visible_super_sectors;
}

int32_t get_super_sector_visibility()
{
    // xeo_ss, yeo_ss and zeo_ss must hold the corner of the super sector to be tested before the
    // call. One step of the high tables spans its side; the height is that of a sector's box.
    int32_t x[8], y[8], z[8];
    for (int i = 0; i < 8; i++) {
        int32_t gx = (i & 1) ? 1 : 0, gy = (i & 2) ? 1 : 0, gz = (i & 4) ? box_height_steps : 0;
        x[i] = xeo_ss + xgx_h[gx] + xgy_h[gy] + xgz_l[gz];
        y[i] = yeo_ss + ygx_h[gx] + ygy_h[gy] + ygz_l[gz];
        z[i] = zeo_ss + zgx_h[gx] + zgy_h[gy] + zgz_l[gz];
    }
    super_sector_visibility = box_visibility(x, y, z);
    return super_sector_visibility;
}

// ---- The map's scans ------------------------------------------------------------------------------

// The bounding box of the cells under the four corners of the 2D viewport, cut to the grid.
static int32_t map_scan(scan_rect& rect, int32_t* count, int32_t bias, int32_t shift, int32_t last)
{
    rect.clear();
    *count = 0;
    // The conversion runs with the 2D object origin at (0, 0). The caller's origin is put back
    // before either return, as it is shared state.
    int32_t old_x = object_x_org_2d, old_y = object_y_org_2d;
    set_2d_object_origin(0, 0);
    const int32_t sx[4] = {viewport_x_min_2d, viewport_x_max_2d, viewport_x_max_2d, viewport_x_min_2d};
    const int32_t sy[4] = {viewport_y_min_2d, viewport_y_min_2d, viewport_y_max_2d, viewport_y_max_2d};
    for (int i = 0; i < 4; i++) {
        int32_t x, y;
        get_2d_world_coords(sx[i], sy[i], &x, &y);
        // The bias moves the grid so that its first cell begins at index 0: for super sectors,
        // world 0 falls in cell 6 and -1 in cell 5. The sum is made in 64 bits so that it cannot
        // overflow.
        rect.widen(static_cast<int32_t>((int64_t{x} + bias) >> shift), static_cast<int32_t>((int64_t{y} + bias) >> shift));
    }
    set_2d_object_origin(old_x, old_y);
    // The cells are already absolute, so the origin of the grid is (0, 0).
    if (!rect.cut_to_grid(0, 0, last))
        return 0;
    *count = rect.count();
    return *count;
}

int32_t get_culled_map_sector_scan()
{
    return map_scan(map_rect, &num_visible_map_sectors, 0, sector_shift, 63);
}

int32_t get_culled_map_super_sector_scan()
{
    return map_scan(map_super_rect, &num_visible_map_super_sectors, super_sector_bias, super_sector_shift, 15);
}

// The four corners of a square one step of the map's tables on a side from (x0, y0).
static int32_t map_square_visibility(int32_t x0, int32_t y0, const int32_t* xgx, const int32_t* xgy,
                                     const int32_t* ygx, const int32_t* ygy, int32_t step)
{
    // The corners run around the square, each next to the one before it. Both table steps are
    // added for the far corner, since on a turned map either world axis changes both x and y.
    int32_t x[4] = {x0, x0 + xgx[step], x0 + xgx[step] + xgy[step], x0 + xgy[step]};
    int32_t y[4] = {y0, y0 + ygx[step], y0 + ygx[step] + ygy[step], y0 + ygy[step]};
    return get_2d_visibility(x, y, 4);
}

int32_t get_map_sector_visibility()
{
    // map_xeo and map_yeo must hold the corner of the sector first. The low tables need
    // sector_steps for its side, where a super sector takes a single step of the high ones.
    map_sector_visibility =
        map_square_visibility(map_xeo, map_yeo, map_xgx_l, map_xgy_l, map_ygx_l, map_ygy_l, sector_steps);
    return map_sector_visibility;
}

int32_t get_map_super_sector_visibility()
{
    map_super_sector_visibility =
        map_square_visibility(map_xeo_ss, map_yeo_ss, map_xgx_h, map_xgy_h, map_ygx_h, map_ygy_h, 1);
    return map_super_sector_visibility;
}

} // namespace skarn
