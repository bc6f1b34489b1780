// source/weapons/release.cpp
#include "source/weapons/release.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/models/fmmaths.h"
#include "source/models/model.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"

namespace skarn {

int32_t bomb_release_allow;

static const char release_path[] = "\\source\\weapons\\release";

constexpr int32_t gravity = 8192;               // 32 ft/s2 in world units
constexpr int32_t opening_height = 102400;      // 400 ft: where a dispenser opens
constexpr int32_t durandal = 29;
constexpr double no_release_time = 3600.0;      // seconds: never, as far as the pilot can tell

// ---- Common steps ------------------------------------------------------------------------------

static int32_t selected_type()
{
    return current_weapon > 0 && current_weapon < weapon_types ? current_weapon : 0;
}

static int32_t retarded()
{
    return weapons_data[selected_type()].round_class == 6;
}

static vec3d aircraft_velocity()
{
    vec3d v{};
    get_model_world_velocity_vector(&v);
    return v;
}

static vec3d aircraft_position()
{
    return {model_vp->x, model_vp->y, model_vp->z};
}

static int32_t scale(double k, int32_t value)
{
    return truncate_to_int32(k * value);
}

static vec3d scaled(double k, const vec3d& v)
{
    return {scale(k, v.x), scale(k, v.y), scale(k, v.z)};
}

// A square root of a floating radicand; a negative one counts as 0.
static double root(double radicand)
{
    return radicand > 0.0 ? std::sqrt(radicand) : 0.0;
}

static int64_t squared(int64_t a)
{
    return a * a;
}

// Horizontal speed in ft/s of a velocity, each component taken to feet first.
static int32_t horizontal_speed(const vec3d& v)
{
    return truncate_to_int32(root(static_cast<double>(squared(v.x / 256) + squared(v.y / 256))));
}

static int32_t horizontal_speed_units(double k, const vec3d& v)
{
    return horizontal_speed(scaled(k, v)) * 256;
}

// Fall time in ticks from h feet with vertical speed w (world units per second, up positive):
// a climb to the top and the fall from there, or the fall with the speed it starts with.
static int64_t fall_ticks(int64_t h, int64_t w)
{
    if (w > 0) {
        const int64_t top = (squared(w / 256) / 64 + h) * 256 / 4096;
        return std::llabs(w * 200 / gravity) + static_cast<int64_t>(root(static_cast<double>(top)) * 200);
    }
    const int64_t speed = static_cast<int64_t>(root(static_cast<double>(squared(w / 256) + 64 * h)));
    return (speed * 256 + w) * 200 / gravity;
}

static int64_t ahead_at(int64_t speed_units, int64_t ticks)
{
    return speed_units * ticks / 200;
}

static int32_t saturate(int64_t v)
{
    return v > 0x7FFFFFFF ? 0x7FFFFFFF : v < -0x7FFFFFFF ? -0x7FFFFFFF : static_cast<int32_t>(v);
}

static int32_t wrap_add(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The aircraft's height above the terrain under it, in world units, from a height above the
// world's zero.
static int64_t above_terrain(int64_t z)
{
    return z - get_terrain_elevation(model_vp->x, model_vp->y);
}

// The point d world units ahead along the aircraft's ground track; on the ground the point
// keeps the aircraft's height, in the air it lies on the terrain.
static int32_t place_ahead(int64_t d, vec3d* out)
{
    const vec3d v = aircraft_velocity();
    vec3d u{v.x, v.y, 0};
    get_3d_normalised_unit_vector(&u);
    const int32_t distance = saturate(d);
    out->x = wrap_add(model_vp->x, q31_mul(u.x, distance));
    out->y = wrap_add(model_vp->y, q31_mul(u.y, distance));
    out->z = cockpit_display_values.radar_altitude > 0 ? get_terrain_elevation(out->x, out->y) : model_vp->z;
    return out->z;
}

// ---- Impact points -----------------------------------------------------------------------------

int32_t compute_bomb_trajectory_data(vec3d* out)
{
    const vec3d v = aircraft_velocity();
    int64_t x0 = 0, speed_units = 0, w = 0, height = 0;
    if (selected_type() == durandal) {
        // Half a second at 0.9 before the chute opens, then 0.6.
        x0 = scale(0.5, horizontal_speed_units(0.9, v));
        speed_units = horizontal_speed_units(0.6, v);
        w = scale(0.6, v.z);
        height = int64_t{model_vp->z} + scale(0.9, v.z) - 1024;
    } else {
        const double k = retarded() ? 0.6 : 0.9;
        speed_units = horizontal_speed_units(k, v);
        w = scale(k, v.z);
        height = model_vp->z;
    }
    const int64_t ticks = fall_ticks(above_terrain(height) / 256, w);
    return place_ahead(x0 + ahead_at(speed_units, ticks), out);
}

// The dispenser's downward speed when it has fallen h feet from vertical speed w.
static int64_t speed_after_fall(int64_t h, int64_t w)
{
    if (w >= 1)
        return static_cast<int64_t>(root(static_cast<double>((h + squared(w / 256) / 64) * 64))) * 256;
    return static_cast<int64_t>(root(static_cast<double>(squared(w / 256) + 64 * h))) * 256;
}

int32_t compute_cbu_trajectory_data(vec3d* out)
{
    const vec3d v = aircraft_velocity();
    const int64_t hag = cockpit_display_values.radar_altitude;
    const int64_t w = scale(0.9, v.z);
    const int64_t speed_units = horizontal_speed_units(0.9, v);
    const int64_t opened_speed_units = scale(0.6, saturate(speed_units));
    if (hag > opening_height) {
        // Free fall to 400 ft, then the opened dispenser.
        const int64_t h1 = (hag - opening_height) / 256;
        const int64_t t1 = fall_ticks(h1, w);
        const int64_t vd = speed_after_fall(h1, w);
        const int64_t vz2 = truncate_to_int32(-0.6 * static_cast<double>(vd + 4096));
        const int64_t z2 = truncate_to_int32(-0.5 * static_cast<double>(vd) - 1024);
        const int64_t h2 = (z2 + opening_height) / 256;
        const int64_t s2 = static_cast<int64_t>(root(static_cast<double>(squared(vz2 / 256) + 64 * h2))) * 256;
        const int64_t t2 = (s2 + vz2) * 200 / gravity;
        const int64_t d = ahead_at(speed_units, t1) + ahead_at(opened_speed_units, t2) +
                          truncate_to_int32(0.5 * static_cast<double>(speed_units));
        return place_ahead(d, out);
    }
    // At or below 400 ft it opens at once.
    const int64_t w1 = w - gravity;
    const int64_t h2 = truncate_to_int32(0.45 * static_cast<double>(w1) - 1024 + static_cast<double>(hag + w) - 4096);
    const int64_t w2 = truncate_to_int32(0.6 * static_cast<double>(w1));
    const int64_t t = fall_ticks(h2 / 256, w2);
    const int64_t d = truncate_to_int32(static_cast<double>(speed_units) + 0.45 * static_cast<double>(speed_units)) +
                      ahead_at(opened_speed_units, t);
    return place_ahead(d, out);
}

int32_t compute_durandal_trajectory_data(vec3d* out)
{
    const vec3d v = aircraft_velocity();
    const double a = -0.4014257279587222;       // the rocket's path, 23 degrees down
    const int64_t altitude = above_terrain(cockpit_display_values.barometric_altitude);
    const double hs = horizontal_speed(v);
    // 1 and 2: half a second at 0.9, half a second at 0.6.
    const int64_t x1 = scale(0.5, truncate_to_int32(hs * 230.4));
    const int64_t z1 = truncate_to_int32(0.5 * scale(0.9, v.z) - 1024);
    const int64_t x2 = scale(0.5, truncate_to_int32(hs * 153.6));
    const int64_t z2 = truncate_to_int32(0.5 * scale(0.6, v.z) - 1024);
    // 3: the retarded fall at 0.3 until the path is 23 degrees down.
    const int64_t q = truncate_to_int32(hs * 76.8);
    const int64_t b = scale(0.3, v.z);
    const int64_t e = truncate_to_int32(static_cast<double>(q) * std::tan(a));
    const double j = static_cast<double>(e - b) * -0.0001220703125;
    const int64_t k = truncate_to_int32(j * static_cast<double>(b) - j * j * 4096);
    const int64_t x3 = truncate_to_int32(j * static_cast<double>(q));
    // 4: the rocket along the path at 1100 ft/s2.
    const int64_t m = truncate_to_int32(std::sin(a) * 1100);
    const int64_t n1 = truncate_to_int32(std::cos(a) * 1100);
    const int64_t b2 = squared(b / 256) + (altitude + z1 + z2 + k) / 256 * m * 2;
    const int64_t n = b2 < 0 ? -truncate_to_int32(std::sqrt(static_cast<double>(-b2)) * 256)
                             : truncate_to_int32(std::sqrt(static_cast<double>(b2)) * 256);
    const double y = static_cast<double>(n - b) / static_cast<double>(m * 256);
    const double x4 = y * (static_cast<double>(n1) * y) * 0.5 * 256 + y * static_cast<double>(q);
    return place_ahead(x1 + x2 + x3 + truncate_to_int32(x4), out);
}

// ---- Times to release ----------------------------------------------------------------------------

static void check_ground_target()
{
    if (current_target.type == target_kind_none || get_target_classification(&current_target) != 1)
        debug_log_fatal_long("Incorrect target type for bomb time to release (CCWR)", release_path, __LINE__);
}

static int32_t whole_seconds_in_ticks(double t)
{
    return truncate_to_int32(std::trunc(t) * 200.0);
}

static void set_ticks(int32_t* ticks, int32_t value)
{
    if (ticks)
        *ticks = value;
}

static float ground_range_feet(const vec3d& from, const vec3d& to)
{
    const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
    const uint64_t r2 = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    return static_cast<float>(isqrt64(static_cast<uint32_t>(r2), static_cast<uint32_t>(r2 >> 32))) / 256.0f;
}

// The time until the impact point I reaches the target: the target's range along the heading
// less the impact point's, at the store's horizontal speed.
static float time_to_release(const vec3d& impact, int32_t* ticks)
{
    const vec3d p = aircraft_position();
    const vec3d t = *get_target_pos(&current_target);
    const double k = retarded() || selected_type() == durandal ? 0.6 : 0.9;
    const vec3d vs = scaled(k, aircraft_velocity());
    const float s = std::sqrt(static_cast<float>(squared(vs.x / 256) + squared(vs.y / 256)));
    const float r_impact = ground_range_feet(p, impact);
    const float r_target = ground_range_feet(p, t);
    const uint32_t bearing = iarctan360f(static_cast<int32_t>(static_cast<uint32_t>(t.x) - static_cast<uint32_t>(p.x)),
                                         static_cast<int32_t>(static_cast<uint32_t>(t.y) - static_cast<uint32_t>(p.y)));
    const int32_t error = static_cast<int32_t>(bearing - cockpit_display_values.heading);
    const float b = static_cast<float>(error * 8.381903171539307e-08 * 0.01745327777777778);
    const float time = s < 1.0f ? static_cast<float>(no_release_time) : (std::cos(b) * r_target - r_impact) / s;
    set_ticks(ticks, whole_seconds_in_ticks(time));
    bomb_release_allow = 1;
    return time;
}

float get_time_to_bomb_impact(int32_t* ticks)
{
    check_ground_target();
    vec3d impact{};
    compute_bomb_trajectory_data(&impact);
    return time_to_release(impact, ticks);
}

float get_time_to_cbu_release(int32_t* ticks)
{
    check_ground_target();
    vec3d impact{};
    compute_cbu_trajectory_data(&impact);
    return time_to_release(impact, ticks);
}

// The loft's time to the point where the impact point meets the target: -R2 / S over the
// impact point's offset from the target and the velocity v, limited to -100 .. 3600. S = 0
// leaves it undecided: ticks -1 and 3600 s.
static double loft_time(const vec3d& impact, const vec3d& v, int32_t* ticks, int32_t* decided)
{
    const vec3d t = *get_target_pos(&current_target);
    const double dx = static_cast<double>(impact.x) - t.x, dy = static_cast<double>(impact.y) - t.y;
    const double r2 = dy * dy + dx * dx;
    const double s = dy * v.y + dx * v.x;
    *decided = s != 0.0;
    if (!*decided) {
        set_ticks(ticks, -1);
        return no_release_time;
    }
    double time = -r2 / s;
    time = time < -100.0 ? -100.0 : time > no_release_time ? no_release_time : time;
    set_ticks(ticks, whole_seconds_in_ticks(time));
    return time;
}

double get_time_to_loft_pull_up(int32_t* ticks)
{
    bomb_release_allow = 0;
    if (current_target.type == target_kind_none) {
        set_ticks(ticks, -1);
        return no_release_time;
    }
    // 1-2: the pull-up at 2.5 g to 45 degrees and the climb held for 2 s.
    const vec3d v = aircraft_velocity();
    const vec3d va = scaled(0.9, v);
    const int64_t s = get_3d_range(va.x, va.y, va.z);
    const int64_t radius = squared(s / 256) / 80 * 256;
    const double c = std::cos(0.7853981633975), n = std::sin(0.7853981633975);
    const int64_t arc_ahead = static_cast<int64_t>(n * static_cast<double>(radius));
    const int64_t arc_rise = static_cast<int64_t>(static_cast<double>(radius) - static_cast<double>(radius) * c);
    const int64_t climb_ahead = static_cast<int64_t>(c * 2.0 * static_cast<double>(s));
    const int64_t climb_rise = static_cast<int64_t>(n * 2.0 * static_cast<double>(s));
    // 3-4: the store leaves at 45 degrees; its fall from the release height.
    const vec3d vb = scaled(retarded() ? 0.6 : 0.9, va);
    const int64_t d = static_cast<int64_t>(get_3d_range(vb.x, vb.y, vb.z) / std::sqrt(2.0));
    const int64_t h = above_terrain(int64_t{model_vp->z} + arc_rise + climb_rise) / 256;
    const int64_t fall = fall_ticks(h, d);
    vec3d impact{};
    place_ahead(climb_ahead + d * fall / 200 + arc_ahead, &impact);
    // 5-7.
    int32_t decided = 0;
    const double time = loft_time(impact, v, ticks, &decided);
    bomb_release_allow = 0;
    return time;
}

double get_time_to_loft_release(int32_t* ticks)
{
    check_ground_target();
    vec3d impact{};
    compute_bomb_trajectory_data(&impact);
    const double k = retarded() && selected_type() != durandal ? 0.6 : 0.9;
    int32_t decided = 0;
    const double time = loft_time(impact, scaled(k, aircraft_velocity()), ticks, &decided);
    bomb_release_allow = decided && time <= 0.0 ? 1 : 0;
    return time;
}

int32_t get_bomb_release_allow()
{
    return bomb_release_allow;
}

// ---- The gun ---------------------------------------------------------------------------------

int32_t get_gun_fire_allow()
{
    if (skarn_fault_bit(fault_hud))
        return 1;
    if (current_target.type == target_kind_none || get_target_classification(&current_target) != 2)
        return 0;
    // A point in the air has no body for the bullets to meet.
    const auto* object = static_cast<const object_3d_instance*>(current_target.object);
    if (current_target.type != target_kind_mobile_object || !object || !object->world)
        return 0;
    // 3. The target's track.
    vec3d heading{};
    get_target_heading_vector(&current_target, &heading.x);
    const vec3d t = *get_target_pos(&current_target);
    const int32_t speed = get_target_speed(&current_target);
    // 4. The closing speed along the line of sight.
    const vec3d p = aircraft_position();
    vec3d u{};
    sub_vectors(&t, &p, &u);
    get_3d_normalised_unit_vector(&u);
    const int32_t* forward = object->world->matrix + 3;
    const vec3d v = aircraft_velocity();
    const vec3d rel{v.x - q31_mul(forward[0], speed), v.y - q31_mul(forward[1], speed),
                    v.z - q31_mul(forward[2], speed)};
    const int64_t closing = int64_t{q31_mul(u.x, rel.x)} + q31_mul(u.y, rel.y) + q31_mul(u.z, rel.z);
    // 5. Where the bullets meet it.
    vec3d x{};
    const int32_t bullet_speed = saturate(weapons_data[selected_type()].speed + closing);
    get_intercept_point(&p, bullet_speed, &t, &heading, speed, -1, &x);
    // 6. The point on the nose line at the intercept's range.
    vec3d to_x{};
    sub_vectors(&x, &p, &to_x);
    const int32_t r = get_approx_3d_range(to_x.x, to_x.y, to_x.z);
    const int32_t* nose = model_vp->matrix + 3;
    const vec3d np{wrap_add(p.x, q31_mul(nose[0], r)), wrap_add(p.y, q31_mul(nose[1], r)),
                   wrap_add(p.z, q31_mul(nose[2], r))};
    // 7. Close enough for the target's size.
    vec3d miss{};
    sub_vectors(&x, &np, &miss);
    const object_3d_header* header =
        object_3d_headers && object->shape < num_3d_objects ? object_3d_headers[object->shape] : nullptr;
    const int64_t size = header ? std::max(header_word(header, header_radius), header_word(header, header_height)) : 0;
    return get_3d_range(miss.x, miss.y, miss.z) <= 3 * size ? 1 : 0;
}

} // namespace skarn
