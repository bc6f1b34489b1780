// library/fx/trails.cpp
#include "library/fx/trails.h"

#include <cmath>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/effclip.h"
#include "library/3dvisual/mobile.h"
#include "library/fx/effect.h"
#include "library/fx/lensflare.h"
#include "library/ltrunks/ltrunks.h"

namespace skarn {

trail_record trails[max_trails];
trail_record* trail_ptr[max_trails];

// The trail picture follows the lens-flare pictures in the stash ("3ddata\atrail.raw").
static constexpr int32_t trail_texture_offset = 7;
// A trail whose oldest point lies farther along the view than 30,000 feet is not drawn.
static constexpr int32_t trail_depth_limit = 7680000;

static vec3d left_trail_position, right_trail_position;

// Per frame, the trail being drawn: its points in eye space, their alpha, half-width and
// sideways unit vector (on the eye's x and z).
static float eye_x[trail_points], eye_y[trail_points], eye_z[trail_points];
static int32_t point_alpha[trail_points], point_half_width[trail_points];
static float side_x[trail_points], side_z[trail_points];

static trail_record* used_trail(int32_t index)
{
    if (index < 0 || index >= max_trails)
        return nullptr;
    return trail_ptr[index];
}

void InitTrails()
{
    for (trail_record*& t : trail_ptr)
        t = nullptr;
}

int32_t CreateNewTrail(object_3d_instance* owner, int32_t alpha_at_birth, int32_t half_width_reference,
                       int32_t alpha_at_expiry, int32_t half_width_at_birth, int32_t lifetime, int32_t attachment_x,
                       int32_t attachment_y, int32_t attachment_z)
{
    for (int32_t i = 0; i < max_trails; i++) {
        if (trail_ptr[i])
            continue;
        trail_record* t = &trails[i];
        t->owner = owner;
        t->alpha_at_birth = alpha_at_birth;
        t->half_width_reference = half_width_reference;
        t->alpha_at_expiry = alpha_at_expiry;
        t->half_width_at_birth = half_width_at_birth;
        t->lifetime = lifetime;
        t->attachment_x = attachment_x;
        t->attachment_y = attachment_y;
        t->attachment_z = attachment_z;
        t->start = t->next = t->count = 0;
        t->dying = 0;
        trail_ptr[i] = t;
        return i;
    }
    return -1;
}

static void drop_oldest_point(trail_record* t)
{
    t->start = (t->start + 1) % trail_points;
    t->count--;
}

static int32_t add_point(trail_record* t, const vec3d* position)
{
    if (t->count == trail_points)
        drop_oldest_point(t);
    t->points[t->next][0] = position->x;
    t->points[t->next][1] = position->y;
    t->points[t->next][2] = position->z;
    t->times[t->next] = game_clock_time;
    t->next = (t->next + 1) % trail_points;
    return ++t->count;
}

int32_t AddPointToTrail(int32_t index, const vec3d* position)
{
    trail_record* t = used_trail(index);
    if (!t)
        return 0;
    return add_point(t, position);
}

static void let_die(trail_record* t)
{
    t->dying = 1;
    t->owner = nullptr;
}

void SetTrailToDie(int32_t index)
{
    if (trail_record* t = used_trail(index))
        let_die(t);
}

void DestroyLazyTrail(object_3d_instance* instance)
{
    for (trail_record* t : trail_ptr)
        if (t && t->owner == instance)
            let_die(t);
}

void DestroyTrail(int32_t index)
{
    if (used_trail(index))
        trail_ptr[index] = nullptr;
}

void set_left_trail(const vec3d* position)
{
    left_trail_position = *position;
}

void set_right_trail(const vec3d* position)
{
    right_trail_position = *position;
}

// ---- The frame's pass -----------------------------------------------------------------------------

// The attachment offset, given in the owner's axes, added to the owner's position in the world.
static void add_attached_point(trail_record* t)
{
    const viewpoint* w = t->owner->world;
    int32_t inverse[9];
    get_unit_inverse_rotation(inverse, w->matrix);
    vec3d offset = {t->attachment_x, t->attachment_y, t->attachment_z};
    mat_mul_vec3d(inverse, &offset, &offset);
    vec3d p = {static_cast<int32_t>(static_cast<uint32_t>(w->x) + static_cast<uint32_t>(offset.x)),
               static_cast<int32_t>(static_cast<uint32_t>(w->y) + static_cast<uint32_t>(offset.y)),
               static_cast<int32_t>(static_cast<uint32_t>(w->z) + static_cast<uint32_t>(offset.z))};
    add_point(t, &p);
}

// Ticks since the point was added, as the game clock wraps.
static int32_t point_age(const trail_record* t, int32_t ring_index)
{
    return static_cast<int32_t>(static_cast<uint32_t>(game_clock_time) - static_cast<uint32_t>(t->times[ring_index]));
}

void ProcessTrails()
{
    for (int32_t i = 0; i < max_trails; i++) {
        trail_record* t = trail_ptr[i];
        if (!t)
            continue;
        if (!t->dying && t->owner && t->attachment_x != trail_not_attached)
            add_attached_point(t);
        while (t->count > 0 && point_age(t, t->start) > t->lifetime)
            drop_oldest_point(t);
        if (t->dying && t->count == 0) {
            trail_ptr[i] = nullptr;
            continue;
        }
        // A trail with no point left is not filed: it has nothing to be placed by.
        if (t->count == 0)
            continue;
        const int32_t* oldest = t->points[t->start];
        int32_t depth = get_point_eye_depth(oldest[0], oldest[1], oldest[2]);
        if (!(-trail_depth_limit < depth && depth < trail_depth_limit))
            continue;
        object_buffer_entry* e = get_object_buffer_space();
        if (!e)
            return;
        e->type = object_trail;
        e->range = get_signed_eye_range(oldest[0], oldest[1], oldest[2], depth);
        e->data.trail.trail = t;
        distance_sort_object(e);
    }
}

// ---- Drawing ---------------------------------------------------------------------------------------

// How far through its life a point is, 0..1.
static double life_fraction(const trail_record* t, int32_t ring_index)
{
    int32_t age = point_age(t, ring_index);
    if (t->lifetime <= 0)
        return age > 0 ? 1.0 : 0.0;
    double f = static_cast<double>(age) / t->lifetime;
    return f < 0.0 ? 0.0 : f > 1.0 ? 1.0 : f;
}

// The unit vector across the ribbon at a point whose neighbours before and after are a and b:
// the perpendicular of a..b on the eye's x and z.
static void set_sideways(int32_t k, int32_t a, int32_t b)
{
    float ax = eye_x[a];
    if (eye_x[b] == ax && eye_z[b] == eye_z[a])
        ax += 1.0f;
    double dx = static_cast<double>(eye_x[b]) - ax, dz = static_cast<double>(eye_z[b]) - eye_z[a];
    double length = std::sqrt(dx * dx + dz * dz);
    side_x[k] = static_cast<float>(-dz / length);
    side_z[k] = static_cast<float>(dx / length);
}

static int32_t channel_255(float raw)
{
    float c = raw * 255.0f;
    return c < 0.0f ? 0 : c > 255.0f ? 255 : static_cast<int32_t>(c);
}

static uint32_t with_alpha(uint32_t rgb, int32_t alpha)
{
    uint32_t a = static_cast<uint32_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha);
    return a << 24 | rgb;
}

// A corner of the ribbon at point k: the sideways vector times the half-width, on the side
// given (-1 or +1), added to the point's x and z; its depth stays.
static void place_corner(vertex_record* v, int32_t k, float side, float u, float tv, uint32_t colour)
{
    float offset = side * static_cast<float>(point_half_width[k]);
    v->fx = eye_x[k] + offset * side_x[k];
    v->fy = eye_y[k];
    v->fz = eye_z[k] + offset * side_z[k];
    v->fu = u;
    v->fv = tv;
    v->colour = colour;
}

void ProjectAndDraw2(trail_record* t)
{
    if (!t || t->count < 2)
        return;
    int32_t n = t->count;
    for (int32_t k = 0; k < n; k++) {
        int32_t r = (t->start + k) % trail_points;
        vec3d e = world_to_eye(t->points[r]);
        eye_x[k] = static_cast<float>(e.x);
        eye_y[k] = static_cast<float>(e.y);
        eye_z[k] = static_cast<float>(e.z);
        double f = life_fraction(t, r);
        point_alpha[k] = static_cast<int32_t>(t->alpha_at_birth + (t->alpha_at_expiry - t->alpha_at_birth) * f);
        point_half_width[k] = static_cast<int32_t>(t->half_width_at_birth +
                                                   (static_cast<double>(t->half_width_at_birth) - t->half_width_reference) * f);
    }
    if (n == 2) {
        set_sideways(0, 0, 1);
        set_sideways(1, 0, 1);
    } else {
        for (int32_t k = 1; k <= n - 2; k++)
            set_sideways(k, k - 1, k + 1);
        side_x[0] = side_x[1];
        side_z[0] = side_z[1];
        side_x[n - 1] = side_x[n - 2];
        side_z[n - 1] = side_z[n - 2];
    }

    // The direct light on objects; night vision leaves it as it is.
    uint32_t rgb = static_cast<uint32_t>(channel_255(trunk_obj_dir->raw_r)) << 16 |
                   static_cast<uint32_t>(channel_255(trunk_obj_dir->raw_g)) << 8 |
                   static_cast<uint32_t>(channel_255(trunk_obj_dir->raw_b));
    const Gtex* texture = effect_texture(flare_index + trail_texture_offset);
    for (int32_t k = 0; k + 1 < n; k++) {
        uint32_t colour = with_alpha(rgb, point_alpha[k]);
        place_corner(&quad[0], k, -1.0f, 0.0f, 0.0f, colour);
        place_corner(&quad[1], k + 1, -1.0f, 1.0f, 0.0f, colour);
        place_corner(&quad[2], k + 1, 1.0f, 1.0f, 1.0f, colour);
        place_corner(&quad[3], k, 1.0f, 0.0f, 1.0f, colour);
        fill_3d_gouraud_shaded_double_sided_textured_polygon(&quad[0], texture);
    }
}

} // namespace skarn
