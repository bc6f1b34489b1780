// library/3dvisual/smoke_draw.cpp
// The per-frame side of smoke: the flame and muzzle lists, filing into the object buffer and the
// puffs' squares.
#include "library/3dvisual/smoke.h"

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/effclip.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/nightvis.h"
#include "library/3dvisual/texload.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"

namespace skarn {

// Gathers each frame's flames, muzzle flashes and puffs into the shared object buffer, then turns
// a filed puff into a textured square facing the viewer. Flames and muzzle positions are appended
// to fixed lists during the frame; scan_flames files them and empties both lists, so they must be
// added before it runs. Puffs live on in smoke_buffer and are filed by pointer. Filing goes
// through get_effect_entry, which rejects points out of depth range and reports a full buffer,
// after which a scan files nothing more.
flame_record flame_buffer[flame_buffer_size];
int32_t next_free_flame;
int32_t tank_muzzle[tank_muzzle_buffer_size][3];
int32_t current_muzzle_index;

// Fireballs of an explosion swell to 30 times their size over their first 80 ticks.
static constexpr int32_t fireball_swell_ticks = 80;

// ---- Flames and muzzles ----------------------------------------------------------------------------

void create_flame(int32_t radius, const int32_t start[3], const int32_t end[3])
{
    // A flame that finds the list full is dropped without a report; room returns when scan_flames
    // resets the count.
    if (next_free_flame >= flame_buffer_size)
        return;
    flame_record& f = flame_buffer[next_free_flame++];
    f.radius = radius;
    for (int i = 0; i < 3; i++) {
        f.start[i] = start[i];
        f.end[i] = end[i];
    }
}

void create_tank_muzzle(const int32_t position[3])
{
    if (current_muzzle_index >= tank_muzzle_buffer_size)
        return;
    for (int i = 0; i < 3; i++)
        tank_muzzle[current_muzzle_index][i] = position[i];
    current_muzzle_index++;
}

// ---- Filing ----------------------------------------------------------------------------------------

bool effect_clear_of_clouds(int32_t z)
{
    // Mode 0 wants the effect below the cloud base, other modes want it above the top. Both tests
    // are strict, so a puff exactly on the base or top is not clear.
    if (cloud_mode == 0)
        return z < visual_configuration.cloud_base;
    return z > visual_configuration.cloud_top;
}

object_buffer_entry* get_effect_entry(int32_t type, int32_t x, int32_t y, int32_t z, bool* full)
{
    int32_t depth = get_point_eye_depth(x, y, z);
    // The depth test comes before a buffer entry is taken, because nothing here hands one back.
    // Both limits are exclusive.
    if (!(visual_configuration.near_depth_limit < depth && depth < visual_configuration.far_depth_limit))
        return nullptr;
    object_buffer_entry* e = get_object_buffer_space();
    // Null has two meanings for the caller: out of range when *full is untouched, no room left
    // when it has been set.
    if (!e) {
        *full = true;
        return nullptr;
    }
    e->type = type;
    e->range = get_signed_eye_range(x, y, z, depth);
    return e;
}

void scan_smoke()
{
    if (visual_configuration.smoke_mode == 2 || cloud_mode == 1)
        return;
    bool full = false;
    for (smoke_record& p : smoke_buffer) {
        if (p.type == puff_free || !effect_clear_of_clouds(p.z))
            continue;
        object_buffer_entry* e = get_effect_entry(object_smoke, p.x, p.y, p.z, &full);
        // Tested before e, since a full buffer ends the whole scan while an out-of-range puff only
        // skips itself.
        if (full)
            return;
        if (!e)
            continue;
        // The entry points at the live puff instead of copying it, so the puff may be freed before
        // it is drawn; draw_smoke checks the type again for that reason.
        e->data.smoke.puff = &p;
        distance_sort_object(e);
    }
}

static void scan_tank_muzzle(bool* full)
{
    for (int32_t i = 0; i < current_muzzle_index && !*full; i++) {
        const int32_t* m = tank_muzzle[i];
        object_buffer_entry* e = get_effect_entry(object_tank_muzzle, m[0], m[1], m[2], full);
        if (!e)
            continue;
        e->data.muzzle.unused = 0;
        for (int k = 0; k < 3; k++)
            e->data.muzzle.position[k] = m[k];
        distance_sort_object(e);
    }
    // Emptied even when the buffer filled up part of the way, so unfiled muzzles do not carry over
    // to the next frame.
    current_muzzle_index = 0;
}

void scan_flames()
{
    bool full = false;
    // Muzzles are filed before flames and so get the remaining room first. If they fill the
    // buffer, the flame loop does not start, yet its list is still emptied.
    scan_tank_muzzle(&full);
    for (int32_t i = 0; i < next_free_flame && !full; i++) {
        const flame_record& f = flame_buffer[i];
        // The start point alone decides the range test and the sorting distance; the end point is
        // just copied along.
        object_buffer_entry* e = get_effect_entry(object_flame, f.start[0], f.start[1], f.start[2], &full);
        if (!e)
            continue;
        e->data.flame.radius = f.radius;
        for (int k = 0; k < 3; k++) {
            e->data.flame.start[k] = f.start[k];
            e->data.flame.end[k] = f.end[k];
        }
        distance_sort_object(e);
    }
    // The lists hold one frame's flames, filed or not.
    next_free_flame = 0;
}

// ---- Drawing ---------------------------------------------------------------------------------------

vec3d effect_eye_position(int32_t x, int32_t y, int32_t z)
{
    vec3d world = {x, y, z}, eye = {vp.x, vp.y, vp.z}, d;
    sub_vectors(&world, &eye, &d);
    // After the rotation y is the depth in front of the viewer, while x and z span the picture
    // plane.
    mat_mul_vec3d(a_factors, &d, &d);
    return d;
}

void draw_effect_square(const vec3d* eye, int32_t w, binary_angle angle, uint32_t colour, int32_t texture_slot)
{
    if (eye->y <= 0)
        return;
    const Gtex* texture = get_game_texture_slot(texture_slot);
    if (!texture)
        return;
    // The half width is split into its sine and cosine parts, and each corner is (±w, ±w) turned
    // by the angle. At angle 0, s is 0 and c is about w, which puts the first corner at (x - w, z
    // - w). The sums are 64-bit so that a wide puff far to the side cannot overflow.
    int64_t s = q31_mul(w, table_sine(angle)), c = q31_mul(w, table_cosine(angle));
    int64_t x = eye->x, z = eye->z;
    // Corners clockwise from the bottom left of the picture as seen unturned.
    const int64_t corner_x[4] = {x - c + s, x - c - s, x + c - s, x + c + s};
    const int64_t corner_z[4] = {z - s - c, z - s + c, z + s + c, z + s - c};
    const float u[4] = {0.0f, 0.0f, 1.0f, 1.0f}, v[4] = {1.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 4; i++) {
        quad[i].fx = static_cast<float>(corner_x[i]);
        // All four corners share the centre's depth, which keeps the square face on to the viewer.
        quad[i].fy = static_cast<float>(eye->y);
        quad[i].fz = static_cast<float>(corner_z[i]);
        quad[i].fu = u[i];
        quad[i].fv = v[i];
        quad[i].colour = colour;
    }
    fill_3d_gouraud_shaded_double_sided_textured_polygon(&quad[0], texture);
}

// A light colour handed to the trunk (0.0 to 1.0) as a byte.
static uint32_t colour_byte(float raw)
{
    float v = raw * 255.0f;
    // Written as a negated test so that a NaN also gives 0; converting a NaN or a negative value
    // of -1 or below to unsigned is undefined. An input of 0.5 gives 127.5, cut to 127.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint32_t>(v);
}

static uint32_t clamp_byte(int32_t v)
{
    return v < 0 ? 0u : v > 255 ? 255u : static_cast<uint32_t>(v);
}

// Smoke takes the direct light on objects as it was set, before the global adjustment.
static uint32_t smoke_colour()
{
    // Both branches leave the top byte clear, because draw_smoke puts the alpha there.
    if (visual_configuration.flags & visual_night_vision)
        return clamp_byte(nightvfx_r) << 16 | clamp_byte(nightvfx_g) << 8 | clamp_byte(nightvfx_b);
    return colour_byte(trunk_obj_dir->raw_r) << 16 | colour_byte(trunk_obj_dir->raw_g) << 8 |
           colour_byte(trunk_obj_dir->raw_b);
}

// The puff's age over its life as a Q31 fraction, 1.0 once it is spent.
static int32_t life_fraction(const smoke_record* p)
{
    // A lifetime of 0 or less counts as spent, which also keeps the division below off zero. With
    // age under lifetime the quotient stays below 2^31: age 25 of 100 gives 536870912, a quarter.
    if (p->lifetime <= 0 || p->age >= p->lifetime)
        return q31_one;
    if (p->age <= 0)
        return 0;
    return static_cast<int32_t>((int64_t{p->age} << 31) / p->lifetime);
}

// size x (base + rate x t), the Q31 product rounded, within the int32 range.
static int32_t grown(int32_t size, int32_t base, int32_t rate, int32_t t)
{
    // size x rate x t can pass 64 bits, hence the wide type. Adding 2^30 before the shift rounds
    // to nearest: size 100, base 1, rate 20 and t = 2^30 (one half) give 100 + 1000 = 1100.
    q31_wide p = static_cast<q31_wide>(int64_t{size} * rate) * t;
    return q31_saturate(static_cast<q31_wide>(int64_t{size} * base) + ((p + (q31_wide{1} << 30)) >> 31));
}

static int32_t puff_half_width(const smoke_record* p, int32_t t)
{
    if (p->type == puff_fireball) {
        if (p->kind != fireball_explosion)
            return grown(p->size, 5, 10, t);
        // The swell depends on ticks alone, not on the lifetime: at age 40 the half width is 15
        // times the size. A negative age counts as 0.
        if (p->age < fireball_swell_ticks)
            return q31_saturate(static_cast<q31_wide>(int64_t{p->size} * 30 * (p->age < 0 ? 0 : p->age)) /
                                fireball_swell_ticks);
        return grown(p->size, 30, 70, t);
    }
    // Over a full life these grow from 1 to 21, 4 and 16 times the size.
    switch (p->kind) {
    case smoke_burning: return grown(p->size, 1, 20, t);
    case smoke_ballistic: return grown(p->size, 1, 3, t);
    default: return grown(p->size, 1, 15, t);
    }
}

static int32_t puff_texture(const smoke_record* p)
{
    if (p->type == puff_fireball)
        return explode_index;
    return p->kind == smoke_steam ? steam_index : smoke_index;
}

void draw_smoke(object_buffer_entry* entry)
{
    const smoke_record* p = entry->data.smoke.puff;
    if (!p || p->type == puff_free)
        return;
    int32_t t = life_fraction(p);
    // The shift brings the Q31 fraction down to 0..255, so a new puff is opaque and fades evenly:
    // halfway, t = 2^30 gives 128 and an alpha of 127.
    uint32_t alpha = 255u - static_cast<uint32_t>(t >> 23);
    vec3d eye = effect_eye_position(p->x, p->y, p->z);
    // The viewer's roll is added to the puff's own angle, so the picture turns as the view rolls.
    draw_effect_square(&eye, puff_half_width(p, t), vp_roll + p->angle, alpha << 24 | smoke_colour(),
                       puff_texture(p));
}

} // namespace skarn
