// source/drone/ground.cpp
#include "source/drone/ground.h"

#include "source/calllog.h"
#include "library/maths/trig.h"
#include "source/drone/drone.h"
#include "source/drone/formation.h"
#include "source/drone/waypoint.h"

namespace skarn {

void update_ground_drone(drone_record*) { note_call("update_ground_drone"); }
void update_water_drone(drone_record*) { note_call("update_water_drone"); }
void update_train(drone_record*) { note_call("update_train"); }

void rotate_formation_offset(uint32_t heading, int32_t dx, int32_t dy, int32_t* x, int32_t* y)
{
    int64_t c = table_cosine(heading);
    int64_t s = table_sine(heading);
    *x = static_cast<int32_t>((dx * c + dy * s) >> 31);
    *y = static_cast<int32_t>((dy * c - dx * s) >> 31);
}

void get_drone_drive_to_point(const drone_record* drone, int32_t formation, int32_t entry, int32_t point[3])
{
    const waypoint_record* w = drone->current_waypoint;
    int32_t base[3] = {drone->position.x, drone->position.y, drone->position.z};
    if (w) {
        base[0] = w->x;
        base[1] = w->y;
        base[2] = w->z;
    }
    point[0] = base[0];
    point[1] = base[1];
    point[2] = base[2];
    const formation_record* f =
        formation > 0 && formation < formation_numbers ? formations[formation] : nullptr;
    if (!f || entry < 0 || entry >= f->count)
        return;
    const formation_member& m = f->members[entry];
    int32_t x = 0, y = 0;
    rotate_formation_offset(drone->heading, m.dx, m.dy, &x, &y);
    point[0] = static_cast<int32_t>(static_cast<uint32_t>(base[0]) + static_cast<uint32_t>(x));
    point[1] = static_cast<int32_t>(static_cast<uint32_t>(base[1]) + static_cast<uint32_t>(y));
    point[2] = static_cast<int32_t>(static_cast<uint32_t>(base[2]) + static_cast<uint32_t>(m.dz));
}

} // namespace skarn
