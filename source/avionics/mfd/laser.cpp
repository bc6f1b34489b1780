// source/avionics/mfd/laser.cpp
#include "source/avionics/mfd/laser.h"

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/calllog.h"
#include "source/models/model.h"

namespace skarn {

int32_t is_laser_on_and_ok()
{
    return 0;
}

int32_t are_we_receiving_laser_ok()
{
    return 0;
}
void initialise_laser_designator() {}

int32_t flir_ldt_switch_image = 1;

void set_next_flir_ldt_switch_state() { note_call("set_next_flir_ldt_switch_state"); }

int32_t is_ldt_on() { return 0; }

// ---- Ground intercept ---------------------------------------------------------------------------

namespace {

struct intercept_line {
    const viewpoint* eye;
    int32_t maximum_range;
};

vec3d point_along(const intercept_line& l, int64_t d)
{
    const int32_t* f = &l.eye->matrix[3];
    const int32_t distance = static_cast<int32_t>(d);
    return {static_cast<int32_t>(static_cast<uint32_t>(l.eye->x) + static_cast<uint32_t>(q31_mul(f[0], distance))),
            static_cast<int32_t>(static_cast<uint32_t>(l.eye->y) + static_cast<uint32_t>(q31_mul(f[1], distance))),
            static_cast<int32_t>(static_cast<uint32_t>(l.eye->z) + static_cast<uint32_t>(q31_mul(f[2], distance)))};
}

int32_t range_from_aircraft(const vec3d& p)
{
    const viewpoint* a = model_vp;
    if (!a)
        return 0;
    return get_3d_range(static_cast<int32_t>(static_cast<uint32_t>(p.x) - static_cast<uint32_t>(a->x)),
                        static_cast<int32_t>(static_cast<uint32_t>(p.y) - static_cast<uint32_t>(a->y)),
                        static_cast<int32_t>(static_cast<uint32_t>(p.z) - static_cast<uint32_t>(a->z)));
}

bool above_and_within(const intercept_line& l, const vec3d& p)
{
    return p.z >= get_terrain_elevation(p.x, p.y) && range_from_aircraft(p) <= l.maximum_range;
}

} // namespace

void get_land_intercept_point(int32_t maximum_range, vec3d* out, const viewpoint* eye, int32_t minimum_distance)
{
    if (!out || !eye)
        return;
    const intercept_line l{eye, maximum_range};
    constexpr int64_t step = 25600;
    // 1. March until under the terrain or out of range.
    int64_t d = 0;
    vec3d p = point_along(l, d);
    while (above_and_within(l, p) && d <= 0x7FFFFFFF - step) {
        d += step;
        p = point_along(l, d);
    }
    // 2.
    if (d > 0 && range_from_aircraft(p) > minimum_distance)
        d -= step;
    // 3. Refine forwards.
    int64_t s = step;
    while (s > 100) {
        const vec3d probe = point_along(l, d + s);
        if (above_and_within(l, probe))
            d += s;
        else
            s /= 2;
    }
    *out = point_along(l, d);
}

} // namespace skarn
