// source/gameplay/bridges.cpp
#include "source/gameplay/bridges.h"

#include <initializer_list>

#include "library/3dvisual/gndobjs.h"
#include "library/maths/trig.h"

namespace skarn {

// Sections further apart than this are not one bridge.
static constexpr int64_t bridge_reach_feet = 25600;

// Each difference is taken larger minus smaller, so it is never negative when cast to unsigned.
// The sum of squares needs more than 32 bits and goes to isqrt64 as a low and a high half. For
// example, offsets of 3000 and 4000 give 25,000,000 and so 5000 feet.
static int64_t feet_between(int64_t ax, int64_t ay, int64_t bx, int64_t by)
{
    const auto dx = static_cast<uint64_t>(ax > bx ? ax - bx : bx - ax);
    const auto dy = static_cast<uint64_t>(ay > by ? ay - by : by - ay);
    const uint64_t square = dx * dx + dy * dy;
    return isqrt64(static_cast<uint32_t>(square), static_cast<uint32_t>(square >> 32));
}

ground_object_entry* marks_get_nearest_bridge_segment_of_same_type_and_that_is_still_alive_routine(
    int32_t x, int32_t y, int32_t shape, int32_t* last_distance)
{
    // Feet on the 256-unit grid the entries are kept on.
    const int64_t px = x >> 8, py = y >> 8;
    // A sector is 2^22 world units wide, which is 16,384 cells of the 256-unit grid. The
    // neighbouring sectors are searched too because a bridge can cross a sector border.
    const int32_t sx = x >> 22, sy = y >> 22;
    ground_object_entry* best = nullptr;
    int64_t best_distance = bridge_reach_feet;
    for (int32_t ix = sx - 1; ix <= sx + 1; ix++) {
        for (int32_t iy = sy - 1; iy <= sy + 1; iy++) {
            if (ix < 0 || iy < 0 || ix >= ground_object_sectors || iy >= ground_object_sectors)
                continue;
            for (ground_object_list list : {get_static_sector_list(ix, iy), get_dynamic_sector_list(ix, iy)}) {
                for (int32_t i = 0; i < list.count; i++) {
                    ground_object_entry* e = &list.entries[i];
                    if (ground_object_shape(e) != shape || (ground_object_flags(e) & ground_object_destroyed))
                        continue;
                    // Entries store their offset within the sector, so the sector's origin is
                    // added before measuring. Offset 100 in sector 2 becomes 2 * 16384 + 100 =
                    // 32868, the same scale as px.
                    const int64_t ex = int64_t{ix} * 16384 + ground_object_field_value(e, ground_object_x_field);
                    const int64_t ey = int64_t{iy} * 16384 + ground_object_field_value(e, ground_object_y_field);
                    const int64_t d = feet_between(px, py, ex, ey);
                    if (last_distance)
                        *last_distance = static_cast<int32_t>(d);
                    // The strict comparison keeps the section found first when two are equally
                    // far.
                    if (d < best_distance) {
                        best_distance = d;
                        best = e;
                    }
                }
            }
        }
    }
    return best;
}

} // namespace skarn
