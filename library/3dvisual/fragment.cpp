// library/3dvisual/fragment.cpp
#include "library/3dvisual/fragment.h"

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/craters.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/fx/water.h"
#include "library/maths/random.h"

namespace skarn {

static const char source[] = "\\library\\3dvisual\\fragment";

// The speed of a piece of a shape of radius 300 or less.
static constexpr double fragment_full_speed = 51200.0;
// The water impact of a piece: its growth is twice a random number below this, its spread fixed.
static constexpr int32_t water_impact_growth_range = 7000;
static constexpr int32_t water_impact_spread = 0x1400;

fragment_record fragment_buffer[fragment_ring_size];
int32_t next_fragment;

static void empty_fragments()
{
    for (fragment_record& f : fragment_buffer)
        f.type = fragment_free;
    next_fragment = 0;
}

void initialise_fragments()
{
    empty_fragments();
}

void deinitialise_fragments()
{
    empty_fragments();
}

double fragment_speed_scale(int32_t radius)
{
    // A radius of 0 (a point-like shape) or less flings its pieces at full speed.
    if (radius <= 0)
        return 1.0;
    double s = 300.0 / radius;
    return s < 1.0 ? s : 1.0;
}

double fragment_bounce_factor(int32_t radius)
{
    if (radius <= 0)
        return 0.7;
    double k = 210.0 / radius;
    return k < 0.7 ? k : 0.7;
}

static int32_t shape_radius(int32_t shape)
{
    const object_3d_header* h = find_3d_object_header(shape);
    return h ? header_word(h, header_radius) : 0;
}

// A draw centred on 0: -2^30 to just under 2^30.
static int32_t centred_draw()
{
    return step_shared_random() - 0x40000000;
}

static int32_t wrapping_sum(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

void create_fragment(const object_3d_instance* instance, int32_t vx, int32_t vy, int32_t vz)
{
    // 1. The slot and the piece as a drawable object.
    fragment_record* f = &fragment_buffer[next_fragment];
    f->type = fragment_active;
    f->world = *instance->world;
    f->instance = {};
    f->instance.world = &f->world;
    f->instance.shape = instance->shape;
    f->instance.flags = (instance->flags & fragment_kept_flag) | instance_destroyed | instance_drawable;

    // 2. Spin axis.
    f->spin_axis.x = centred_draw();
    f->spin_axis.y = centred_draw();
    f->spin_axis.z = centred_draw();
    get_3d_normalised_unit_vector(&f->spin_axis);

    // 3. Spin rate: up to just under a whole turn a second.
    f->spin_rate = 2u * static_cast<uint32_t>(step_shared_random());

    // 4. Direction, never downward.
    vec3d direction;
    direction.x = centred_draw();
    direction.y = centred_draw();
    direction.z = step_shared_random() / 2;
    get_3d_normalised_unit_vector(&direction);

    // 5. Speed: big shapes break into slower pieces.
    int32_t full = static_cast<int32_t>(fragment_speed_scale(shape_radius(instance->shape)) * fragment_full_speed);
    int32_t speed = static_cast<int32_t>((int64_t{full} * step_shared_random() + (int64_t{1} << 30)) >> 31);

    // 6. The motion of what broke up comes on top.
    f->velocity[0] = wrapping_sum(q31_mul(direction.x, speed), vx);
    f->velocity[1] = wrapping_sum(q31_mul(direction.y, speed), vy);
    f->velocity[2] = wrapping_sum(q31_mul(direction.z, speed), vz);

    // 7. The ring.
    next_fragment = (next_fragment + 1) % fragment_ring_size;
}

void fragment_3d_object(const object_3d_instance* instance, int32_t vx, int32_t vy, int32_t vz, int32_t flag)
{
    if (flag)
        create_fragment(instance, vx, vy, vz);
    if (!instance->sub_objects)
        return;
    int32_t count = static_cast<int32_t>(instance->flags & instance_sub_object_count_mask);
    for (int32_t i = 0; i < count; i++)
        if (instance->sub_objects[i])
            fragment_3d_object(instance->sub_objects[i], vx, vy, vz, 1);
}

static bool is_water(int32_t surface_type)
{
    return surface_type == surface_river || surface_type == surface_lake || surface_type == surface_ocean;
}

// Truncated toward zero, as a conversion does; the factors are below 1, so the result fits.
static int32_t scaled(int32_t value, double k)
{
    return static_cast<int32_t>(value * k);
}

// On the ground: rests there, bouncing up slower; on water it ends in an impact.
static void land_fragment(fragment_record* f, int32_t h)
{
    viewpoint& w = f->world;
    w.z = h;
    double k = fragment_bounce_factor(shape_radius(f->instance.shape));
    f->spin_rate = static_cast<uint32_t>(f->spin_rate * k);
    f->velocity[0] = scaled(f->velocity[0], k);
    f->velocity[1] = scaled(f->velocity[1], k);
    f->velocity[2] = static_cast<int32_t>(-static_cast<double>(f->velocity[2]) * k);
    if (h != 0 || !is_water(get_surface_type(w.x, w.y)))
        return;
    f->type = fragment_free;
    if (position_on_map(w.x, w.y))
        create_water_base(w.x, w.y, w.z, f->velocity[0], f->velocity[1], f->velocity[2],
                          2 * (skarn::rand() % water_impact_growth_range), water_impact_spread);
}

void update_fragments()
{
    int32_t dt = visual_delta_time;
    for (fragment_record& f : fragment_buffer) {
        if (f.type == fragment_free)
            continue;
        if (f.type != fragment_active) {
            debug_log_fatal_long("Invalid fragment type.", source, __LINE__);
            return;
        }
        // 2. Spin.
        int32_t r[9];
        auto turn = static_cast<binary_angle>((q31_wide{f.spin_rate} * dt) >> 31);
        get_arbitrary_rotation_matrix(&f.spin_axis, turn, r);
        mat_mul_3x3_3x3(r, f.world.matrix, f.world.matrix);
        // 3. Gravity.
        auto fall = static_cast<int32_t>((int64_t{fragment_gravity} * dt) >> 31);
        f.velocity[2] = static_cast<int32_t>(static_cast<uint32_t>(f.velocity[2]) - static_cast<uint32_t>(fall));
        // 4. Movement.
        f.world.x = wrapping_sum(f.world.x, q31_mul(f.velocity[0], dt));
        f.world.y = wrapping_sum(f.world.y, q31_mul(f.velocity[1], dt));
        f.world.z = wrapping_sum(f.world.z, q31_mul(f.velocity[2], dt));
        // 5. Ground.
        int32_t h = get_terrain_elevation(f.world.x, f.world.y);
        if (h >= f.world.z)
            land_fragment(&f, h);
    }
}

void scan_fragments()
{
    if (cloud_mode == 1)
        return;
    for (fragment_record& f : fragment_buffer) {
        if (f.type != fragment_active)
            continue;
        const viewpoint& w = f.world;
        if (cloud_mode == 0 && !(w.z < visual_configuration.cloud_base))
            continue;
        if (cloud_mode == 2 && !(w.z > visual_configuration.cloud_top))
            continue;
        object_buffer_data data;
        data.mobile.instance = &f.instance;
        if (!file_in_depth_band(object_mobile, w.x, w.y, w.z, data))
            return;
    }
}

} // namespace skarn
