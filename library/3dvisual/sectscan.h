// library/3dvisual/sectscan.h
#pragma once
#include <cstdint>

namespace skarn {

// The sectors the view can reach: a rectangle of offsets from the eye's sector, inclusive.
// Empty: both minimums 0x7FFFFFFF, both maximums 0x80000000.
extern int32_t sector_scan_x_min, sector_scan_x_max, sector_scan_y_min, sector_scan_y_max;
extern int32_t num_visible_sectors;
// The sector being scanned (absolute indices) and the eye-space position of its lower corner at
// sea level, set by the frame before each per-sector scan.
extern int32_t x_sector, y_sector;
extern int32_t xeo, yeo, zeo;
extern int32_t sector_visibility;

// Fills the rectangle; the number of sectors in it, 0 when nothing can be seen.
int32_t get_culled_sector_scan();
// Of the current scan sector: 0 when not in view.
int32_t get_sector_visibility();

// ---- Test hook ------------------------------------------------------------------------------

// While a seam is set, get_culled_sector_scan leaves its rectangle and returns its count, and
// get_sector_visibility gives its function's answer for the current sector. Null removes it.
struct sector_scan_seam {
    int32_t x_min, x_max, y_min, y_max;
    int32_t (*visibility)(int32_t x_sector, int32_t y_sector);
};
void set_sector_scan_seam(const sector_scan_seam* seam);

} // namespace skarn
