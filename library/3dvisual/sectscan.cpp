// library/3dvisual/sectscan.cpp
#include "library/3dvisual/sectscan.h"

namespace skarn {

int32_t sector_scan_x_min = 0x7FFFFFFF;
int32_t sector_scan_x_max = static_cast<int32_t>(0x80000000u);
int32_t sector_scan_y_min = 0x7FFFFFFF;
int32_t sector_scan_y_max = static_cast<int32_t>(0x80000000u);
int32_t num_visible_sectors;
int32_t x_sector, y_sector;
int32_t xeo, yeo, zeo;
int32_t sector_visibility;

static sector_scan_seam seam;
static bool seam_set;

void set_sector_scan_seam(const sector_scan_seam* s)
{
    seam_set = s != nullptr;
    if (s)
        seam = *s;
}

// Without terrain nothing can be seen.
int32_t get_culled_sector_scan()
{
    sector_scan_x_min = 0x7FFFFFFF;
    sector_scan_x_max = static_cast<int32_t>(0x80000000u);
    sector_scan_y_min = 0x7FFFFFFF;
    sector_scan_y_max = static_cast<int32_t>(0x80000000u);
    num_visible_sectors = 0;
    if (seam_set && seam.x_min <= seam.x_max && seam.y_min <= seam.y_max) {
        sector_scan_x_min = seam.x_min;
        sector_scan_x_max = seam.x_max;
        sector_scan_y_min = seam.y_min;
        sector_scan_y_max = seam.y_max;
        num_visible_sectors = (seam.x_max - seam.x_min + 1) * (seam.y_max - seam.y_min + 1);
    }
    return num_visible_sectors;
}

int32_t get_sector_visibility()
{
    sector_visibility = 0;
    if (seam_set && seam.visibility)
        sector_visibility = seam.visibility(x_sector, y_sector);
    return sector_visibility;
}

} // namespace skarn
