// library/3dvisual/sectscan.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- The 3D scan ----------------------------------------------------------------------------------

// The sectors the view can reach: a rectangle of offsets from the eye's sector, inclusive.
// Empty: both minimums 0x7FFFFFFF, both maximums 0x80000000.
extern int32_t sector_scan_x_min, sector_scan_x_max, sector_scan_y_min, sector_scan_y_max;
extern int32_t num_visible_sectors;
// The sector being scanned (absolute indices) and the eye-space position of its lower corner at
// sea level, set by the frame before each per-sector scan.
extern int32_t x_sector, y_sector;
extern int32_t xeo, yeo, zeo;
extern int32_t sector_visibility;

// The terrain's vertex table holds 29 sectors on a side: the scan reaches no farther than this
// from the eye's sector, whatever the configured range.
constexpr int32_t max_scan_range = 14;

// An offset o in steps of 2^18 world units as a huge-grid part h and a large-grid part l,
// o = 256 h + l with l in -128..128, for placing lattice points with the grid tables.
void split_grid_offset(int32_t o, int32_t* h, int32_t* l);

// Makes sector (vp_x_sector + dx, vp_y_sector + dy) the current one, with its corner in eye
// space; offsets within 128 sectors of the eye's.
void set_scan_sector(int32_t dx, int32_t dy);

// Fills the rectangle; the number of sectors in it, 0 when nothing can be seen.
int32_t get_culled_sector_scan();
// Of the current scan sector's box from sea level to 16,384 feet: 0 when not in view.
int32_t get_sector_visibility();

// The same on super sectors (2^26 units, indices (c + 0x18000000) >> 26, 0..15), as absolute
// indices; nothing calls it. The current super sector's corner is x_super_sector ... zeo_ss.
extern int32_t super_sector_scan_x_min, super_sector_scan_x_max, super_sector_scan_y_min, super_sector_scan_y_max;
extern int32_t num_visible_super_sectors;
extern int32_t x_super_sector, y_super_sector;
extern int32_t xeo_ss, yeo_ss, zeo_ss;
extern int32_t super_sector_visibility;
int32_t get_culled_super_sector_scan();
int32_t get_super_sector_visibility();

// ---- The 2D map's scans -----------------------------------------------------------------------------
// Of the current 2D viewport, as absolute indices; the map sets the current sector and its
// 2D-view corner before asking for its visibility.

extern int32_t map_sector_scan_x_min, map_sector_scan_x_max, map_sector_scan_y_min, map_sector_scan_y_max;
extern int32_t num_visible_map_sectors;
extern int32_t map_x_sector, map_y_sector;
extern int32_t map_xeo, map_yeo;
extern int32_t map_sector_visibility;
int32_t get_culled_map_sector_scan();
int32_t get_map_sector_visibility();

extern int32_t map_super_sector_scan_x_min, map_super_sector_scan_x_max;
extern int32_t map_super_sector_scan_y_min, map_super_sector_scan_y_max;
extern int32_t num_visible_map_super_sectors;
extern int32_t map_x_super_sector, map_y_super_sector;
extern int32_t map_xeo_ss, map_yeo_ss;
extern int32_t map_super_sector_visibility;
int32_t get_culled_map_super_sector_scan();
int32_t get_map_super_sector_visibility();

// ---- Test hook ------------------------------------------------------------------------------

// While a seam is set, get_culled_sector_scan leaves its rectangle and returns its count, and
// get_sector_visibility gives its function's answer for the current sector. Null removes it.
struct sector_scan_seam {
    int32_t x_min, x_max, y_min, y_max;
    int32_t (*visibility)(int32_t x_sector, int32_t y_sector);
};
void set_sector_scan_seam(const sector_scan_seam* seam);

} // namespace skarn
