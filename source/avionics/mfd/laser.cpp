// source/avionics/mfd/laser.cpp
#include "source/avionics/mfd/laser.h"

#include "library/3dvisual/terrain.h"
#include "library/maths/trig.h"
#include "source/avionics/faults.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/switches.h"
#include "source/calllog.h"
#include "source/models/model.h"
#include "source/weapons/patchinfo.h"
#include "source/weapons/vekweap.h"

namespace skarn {

// Keeps the laser designator's switch, answers whether the laser can be used, and finds where a
// line of sight meets the terrain. A toggle changes switch and status together, then refreshes the
// cockpit picture; the queries combine the fitted pod with that status or with the FLIR's state
// and the laser fault. The ground search is independent of the switch: it marches along the line
// in coarse steps, then closes in with halving ones.
int32_t flir_ldt_switch;
int32_t flir_ldt_status;
int32_t flir_ldt_switch_image = 1;

// The cockpit's switch picture of the LDT switch.
constexpr int32_t ldt_cockpit_switch = 40;
constexpr int32_t sensor_type_ldt = 3;

void set_flir_ldt_switch_image()
{
    if (flir_ldt_switch == 0)
        flir_ldt_switch_image = 1;
    else if (flir_ldt_switch == 1)
        flir_ldt_switch_image = 0;
    redraw_cockpit_switch(ldt_cockpit_switch);
}

void initialise_ldt()
{
    note_call("initialise_ldt");
    flir_ldt_status = 0;
    flir_ldt_switch = 0;
    set_flir_ldt_switch_image();
}

void set_next_flir_ldt_switch_state()
{
    note_call("set_next_flir_ldt_switch_state");
    if (flir_ldt_switch != 0 && flir_ldt_switch != 1)
        return;
    flir_ldt_switch = flir_ldt_switch ? 0 : 1;
    flir_ldt_status = flir_ldt_switch;
    set_flir_ldt_switch_image();
}

int32_t is_ldt_on() { return flir_ldt_status == 1 && is_sensor_fitted(sensor_type_ldt) ? 1 : 0; }

int32_t is_laser_on_and_ok()
{
    const Flir* flir = global_mfd_flir_display ? global_mfd_flir_display->flir : nullptr;
    return flir && flir->power == 3 && flir->mode != 2 && is_sensor_fitted(sensor_type_ldt) &&
                   !skarn_fault_bit(fault_laser_designator)
               ? 1
               : 0;
}

int32_t are_we_receiving_laser_ok() { return is_laser_on_and_ok() && flir_ldt_status == 1 ? 1 : 0; }

// ---- Ground intercept ---------------------------------------------------------------------------

int32_t land_intercept_minimum_distance()
{
    for (const patch_info_row& row : patch_info) {
        if (row.shape == 453)
            return row.distance;
        // A table without shape 453 gives 0, so the ground search then steps back at any range
        // above 0.
        if (row.shape == patch_info_end_shape)
            break;
    }
    return 0;
}

namespace {

// The line of sight: its start and Q31 direction.
struct sight_line {
    int32_t x, y, z;
    int64_t dx, dy, dz;
};

// A Q31 product with a distance, rounded, added to a world coordinate (wrapping like the world).
int32_t along(int32_t start, int64_t direction, int64_t d)
{
    // Half a unit is added before the shift, so the result rounds to nearest: a direction of 2^30
    // (one half) and a distance of 25600 give 12800.
    const int64_t offset = (direction * d + (int64_t{1} << 30)) >> 31;
    return static_cast<int32_t>(static_cast<uint32_t>(start) + static_cast<uint32_t>(offset));
}

vec3d sample(const sight_line& s, int64_t d) { return {along(s.x, s.dx, d), along(s.y, s.dy, d), along(s.z, s.dz, d)}; }

// Range is measured from the aircraft, not from the eye where the line starts, and the differences
// wrap in unsigned arithmetic as the coordinates do.
int32_t range_from_aircraft(const vec3d& p)
{
    const viewpoint& a = *model_vp;
    auto diff = [](int32_t p, int32_t q) { return static_cast<int32_t>(static_cast<uint32_t>(p) - static_cast<uint32_t>(q)); };
    return get_3d_range(diff(p.x, a.x), diff(p.y, a.y), diff(p.z, a.z));
}

bool below_terrain(const vec3d& p) { return p.z < get_terrain_elevation(p.x, p.y); }

} // namespace

void get_land_intercept_point(int32_t maximum_range, vec3d* out, const viewpoint* eye, int32_t minimum_distance)
{
    const sight_line s{eye->x, eye->y, eye->z, eye->matrix[3], eye->matrix[4], eye->matrix[5]};
    constexpr int64_t step = 25600;
    // A line of sight never reaches past 2^32 units: the march ends there whatever the range.
    constexpr int64_t longest = int64_t{1} << 32;
    int64_t d = 0;
    vec3d p = sample(s, d);
    int32_t range = range_from_aircraft(p);
    while (!below_terrain(p) && range <= maximum_range && d < longest) {
        d += step;
        p = sample(s, d);
        range = range_from_aircraft(p);
    }
    // Backing up one step returns to a sample that passed the tests. The probes then add their
    // length while the new point stays acceptable and halve it otherwise. With the ground crossed
    // at 60050, the march stops at 76800 and returns to 51200; accepted probes of 6400, 1600 and
    // 800 reach 60000, and the refused probe of 100 ends the search.
    if (range > minimum_distance && d > 0)
        d -= step;
    // The last probe is of 100 units, so the point lies within 100 of the crossing.
    for (int64_t probe = step; probe >= 100;) {
        const vec3d q = sample(s, d + probe);
        if (!below_terrain(q) && range_from_aircraft(q) <= maximum_range)
            d += probe;
        else
            probe >>= 1;
    }
    *out = sample(s, d);
}

} // namespace skarn
