// source/weapons/dronefire.cpp
#include "source/weapons/dronefire.h"

#include <cstdint>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/debug/debug.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/avionics/rwr.h"
#include "source/drone/drone.h"
#include "source/forces.h"
#include "source/weapons/launch.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Decides whether a drone's or site's weapon can bear, launches the round if so, and times what
// comes next. Both shot functions check the type, take the two positions, test the horizontal
// range, raise the firing point, then test the aim against the type's bounds before a round is
// built and launched. Only the aircraft shot leads its target and tests the line of fire. Limits
// come from the type's row in weapons_data, and the forces level scales the timing. No state is
// kept here between calls, so callers pass the shot count in.
static const char dronefire_path[] = "\\source\\weapons\\dronefire";

static constexpr int64_t quarter_turn = 0x40000000;        // 90 degrees
static constexpr int32_t lowest_sam_target = 12800;        // 50 ft
// In light a gun needs the target at 12800 or higher, otherwise at 7680. A target at 10000 can
// therefore be shot at only when light_level is 0.
static constexpr int32_t lowest_aaa_target_in_light = 12800;
static constexpr int32_t lowest_aaa_target = 7680;         // 30 ft
static constexpr int32_t low_aaa_aim_height = 40960;       // 160 ft
// The drones' weave request: a radar-guided gun is tracking the drone.
static constexpr uint8_t radar_aaa_warning = 1u << 1;
static constexpr drone_shot not_fired = {shot_not_fired, nullptr};
static constexpr drone_shot refused = {shot_refused, nullptr};

// ---- Aiming limits ---------------------------------------------------------------------------------

// The type's allowance: its spread, none for ballistic rounds and countermeasures; 70 % of it
// for fixed-forward launchers.
static int64_t aiming_allowance(const weapon_record& w)
{
    const int64_t spread = w.round_class == 3 || w.round_class == 4 ? 0 : w.spread;
    return w.flags & weapon_flag_fixed_forward ? static_cast<int64_t>(static_cast<double>(spread) * 0.7) : spread;
}

static const weapon_record& row(int32_t type)
{
    // A type outside the table reads row 0, so the bound functions never index past the array.
    return weapons_data[type >= 0 && type < weapon_types ? type : 0];
}

int32_t get_heading_bound(int32_t type)
{
    const weapon_record& w = row(type);
    // max_heading is read as unsigned, so a value with the top bit set stays a large positive
    // angle. The 64-bit sum cannot wrap before it is clamped.
    const int64_t bound = int64_t{static_cast<uint32_t>(w.max_heading)} + aiming_allowance(w);
    return static_cast<int32_t>(bound > 0x7FFFFFFF ? 0x7FFFFFFF : bound < 0 ? 0 : bound);
}

int32_t get_pitch_min_bound(int32_t type)
{
    const weapon_record& w = row(type);
    // The allowance widens the limit downwards here and upwards in get_pitch_max_bound. Each
    // function clamps only the side it widens.
    const int64_t bound = int64_t{w.min_pitch} - aiming_allowance(w);
    return static_cast<int32_t>(bound < -quarter_turn ? -quarter_turn : bound);
}

int32_t get_pitch_max_bound(int32_t type)
{
    const weapon_record& w = row(type);
    const int64_t bound = int64_t{w.max_pitch} + aiming_allowance(w);
    return static_cast<int32_t>(bound > quarter_turn ? quarter_turn : bound);
}

// ---- Shots -----------------------------------------------------------------------------------------

static vec3d position_of(target_handle* handle)
{
    int32_t at[3];
    get_target_position(handle, at);
    return {at[0], at[1], at[2]};
}

// Only x and y are tested, both edges included; height is not limited.
static bool on_world(const vec3d& p)
{
    return p.x >= 0 && p.y >= 0 && p.x <= 0x0FFFFFFF && p.y <= 0x0FFFFFFF;
}

// The shooter's firing point: raised to 0.8 of its shape's height when that is higher. Returns
// the number of lead refinements, 1-3 by that height.
static int32_t firing_point(target_handle* shooter, vec3d* p)
{
    // An object without a header keeps its own height as the firing height.
    if (const object_3d_header* h = find_3d_object_header(get_target_object_number(shooter))) {
        const auto muzzle = static_cast<int32_t>(header_word(h, header_height) * 0.8);
        if (muzzle > p->z)
            p->z = muzzle;
    }
    // Integer division then a clamp: a height of 30000 gives 2, anything below 25600 gives 1, and
    // 38400 or more gives 3.
    const int32_t n = p->z / 12800;
    return n < 1 ? 1 : n > 3 ? 3 : n;
}

static bool horizontal_range_within(const vec3d& p, const vec3d& t, int64_t minimum, int64_t maximum)
{
    // Height plays no part in this range. The limits are 64-bit so that a caller can pass a
    // multiple of max_range without overflow.
    const int64_t range = get_approx_2d_range(t.x - p.x, t.y - p.y);
    return range >= minimum && range <= maximum;
}

// Steps 7 to 9 of a shot: the aim from p at t within the type's bounds, and the launch point
// with the direction the round leaves in. False when the weapon cannot bear.
static bool aim_within_bounds(target_handle* shooter, int32_t type, const vec3d& p, const vec3d& t, bool guidance_offset,
                              viewpoint* launch)
{
    // The row is indexed directly, so type must already have been checked by the caller.
    const weapon_record& w = weapons_data[type];
    int32_t axis[3];
    get_target_heading_vector(shooter, axis);
    const vec3d heading = {axis[0], axis[1], axis[2]};
    vec3d aim = {t.x - p.x, t.y - p.y, t.z - p.z};
    // Aims from the point guidance_start_distance ahead along the heading, since the subtraction
    // gives t - (p + heading * distance). The bounds are then tested on the angle from there,
    // while the launch point stays at p.
    if (guidance_offset && (w.flags & weapon_flag_fixed_forward) && w.round_class == 2) {
        aim.x -= q31_mul(heading.x, w.guidance_start_distance);
        aim.y -= q31_mul(heading.y, w.guidance_start_distance);
        aim.z -= q31_mul(heading.z, w.guidance_start_distance);
    }
    get_3d_normalised_unit_vector(&aim);
    binary_angle dh, dp;
    calculate_angles_between_3d_vectors(&aim, &heading, &dh, &dp);
    // Read as signed, an angle past half a turn becomes negative: 0xF0000000 is 22.5 degrees to
    // the other side. Widening to 64 bits lets the most negative value be negated without
    // overflow.
    const int64_t heading_error = static_cast<int32_t>(dh);
    const int64_t magnitude = heading_error < 0 ? -heading_error : heading_error;
    const int32_t pitch_error = static_cast<int32_t>(dp);
    if (magnitude > get_heading_bound(type) || pitch_error < get_pitch_min_bound(type) ||
        pitch_error > get_pitch_max_bound(type))
        return false;
    // A fixed-forward launcher must pass the bounds with its aim, yet its round leaves along the
    // shooter's heading. Other rounds leave along the aim itself.
    const vec3d& leaves = w.flags & weapon_flag_fixed_forward ? heading : aim;
    launch->x = p.x;
    launch->y = p.y;
    launch->z = p.z;
    get_matrix_from_unit_vector(&leaves, launch->matrix);
    return true;
}

static drone_shot fired(weapon_round* round)
{
    return {shot_fired, launch_round(round)};
}

drone_shot shoot_at_aircraft(target_handle* shooter, target_handle* target, int32_t type, drone_record* drone)
{
    if (!shooter || !target || type <= 0 || type >= weapon_types)
        return not_fired;
    const weapon_record& w = weapons_data[type];
    vec3d p = position_of(shooter);
    vec3d t = position_of(target);
    if (w.category == weapon_category_sam && t.z <= lowest_sam_target)
        return not_fired;
    if (w.category == weapon_category_aaa) {
        if (t.z < lowest_aaa_target || (visual_configuration.light_level != 0 && t.z < lowest_aaa_target_in_light))
            return not_fired;
        const bool radar_gun = rwr_get_radar_class(nullptr, get_target_object_number(shooter)) == radar_class_aaa;
        if (radar_gun && target->type == target_kind_mobile_object) {
            // The flag is set before the range and bearing tests, so the target's drone is warned
            // even when no round follows. From here on, that drone is also the one handed to the
            // round's constructor.
            if (drone_record* warned = get_target_as_drone_func(target)) {
                warned->flag_byte |= radar_aaa_warning;
                drone = warned;
            }
        }
    }
    // Tested on the target's present position, before any lead is applied.
    if (!horizontal_range_within(p, t, w.min_range, w.max_range))
        return not_fired;
    const int32_t refinements = firing_point(shooter, &p);
    if (w.round_class != 2) {
        int32_t axis[3];
        get_target_heading_vector(target, axis);
        const vec3d heading = {axis[0], axis[1], axis[2]};
        // The intercept point is written into t, so the present position is passed as a separate
        // copy.
        const vec3d now = t;
        get_intercept_point(&p, w.speed, &now, &heading, get_target_speed(target), refinements, &t);
    }
    // Tested after the lead, which can carry the aim point of a target near the edge off the
    // world.
    if (!on_world(t))
        return refused;
    const int32_t from[3] = {p.x, p.y, p.z}, to[3] = {t.x, t.y, t.z};
    if (!line_intercepts_target(from, to, shooter, target))
        return refused;
    viewpoint launch{};
    if (!aim_within_bounds(shooter, type, p, t, true, &launch))
        return not_fired;
    switch (w.round_class) {
    case 1:
        return fired(construct_unguided_weapon(type, &launch, shooter, drone));
    case 2:
        return fired(construct_guided_weapon(type, &launch, shooter, shooter, target, drone));
    default:
        debug_log_fatal_long("Drone %s can't fire at %s with %s, 'cause we don't know how to.", dronefire_path,
                             __LINE__, get_target_name(shooter, 0), get_target_name(target, 0),
                             type < weapon_name_count ? weapon_names[type] : "");
        return not_fired;
    }
}

drone_shot shoot_unguided_weapon_at_ground_mobile_object(target_handle* shooter, target_handle* target,
                                                         int32_t type, drone_record* drone)
{
    if (!shooter || !target || type <= 0 || type >= weapon_types)
        return not_fired;
    const weapon_record& w = weapons_data[type];
    if (w.round_class == 2)
        return not_fired;
    vec3d p = position_of(shooter);
    vec3d t = position_of(target);
    // A low target is aimed at from above and scattered: each axis moves by -64000 to +63744,
    // about 250 ft either way. The range and world tests below see the scattered point.
    if (w.category == weapon_category_aaa && t.z < low_aaa_aim_height) {
        t.z = low_aaa_aim_height;
        t.x += (skarn::rand() % 500) * 256 - 64000;
        t.y += (skarn::rand() % 500) * 256 - 64000;
    }
    // Reaches four times max_range, multiplied in 64 bits to avoid overflow.
    if (!horizontal_range_within(p, t, w.min_range, int64_t{w.max_range} * 4))
        return not_fired;
    // Called only to raise p; the refinement count is dropped because this shot has no lead.
    firing_point(shooter, &p);
    if (!on_world(t))
        return refused;
    viewpoint launch{};
    if (!aim_within_bounds(shooter, type, p, t, false, &launch))
        return not_fired;
    if (w.round_class != 1)
        return not_fired;
    return fired(construct_unguided_weapon(type, &launch, shooter, drone));
}

// ---- Timing ----------------------------------------------------------------------------------------

int64_t weapon_fire_interval(int32_t type, int32_t shots)
{
    if (type <= 0 || type >= weapon_types)
        return 0;
    const weapon_record& w = weapons_data[type];
    int64_t interval = w.fire_interval;
    if (w.flags & weapon_flag_bursts) {
        // The modifier is a percentage: a burst_length of 10 at 50 gives bursts of 5, so shot
        // counts 0, 5 and 10 get the burst interval.
        int64_t burst = int64_t{w.burst_length} * get_forces_burst_size_modifier() / 100;
        // Keeps the remainder below from dividing by zero when scaling rounds the burst down to 0.
        if (burst < 1)
            burst = 1;
        if (shots % burst == 0)
            interval = w.burst_interval;
    }
    return interval * get_forces_fire_interval_modifier() / 100;
}

int32_t fire_randomiser(int32_t type, int32_t shots)
{
    const int64_t c = weapon_fire_interval(type, shots);
    const int64_t half = c / 2;
    // An interval of 0 or 1 has no half to draw from, so the modulo is skipped. An interval of 100
    // gives 100 to 149.
    const int64_t random = half > 0 ? get_weapon_random() % half : 0;
    return static_cast<int32_t>(c + random);
}

int32_t aquire_randomiser(int32_t flag)
{
    const int32_t base = flag == 1 ? forces_info[9].base_acquire_time : get_forces_base_acquire_time();
    return base + get_weapon_random() % 1000;
}

weapon_round* fire_balistic_weapon(const vec3d* position, target_handle* target, int32_t type)
{
    if (type <= 0 || type >= weapon_types || weapons_data[type].round_class != 3) {
        debug_log_fatal_long("Weapon type %s trying to pretend it's a ballistic weapon.", dronefire_path, __LINE__,
                             type > 0 && type < weapon_name_count ? weapon_names[type] : "");
        return nullptr;
    }
    return launch_round(construct_balistic_weapon(type, position, target));
}

int32_t position_turret_gun()
{
    return 8;
}

} // namespace skarn
