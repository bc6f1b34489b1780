// library/3dvisual/explode.cpp
#include "library/3dvisual/explode.h"

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/random.h"

namespace skarn {

// Plays fireball animations from one shared array used as a ring. Creation fills the slot at
// next_explosion, the update step advances, moves and expires the slots, and the scan gives each
// visible one an object-buffer entry that points at its slot. Drawing reads the slot back through
// that pointer, not a copy, so a slot overwritten between scan and draw shows its new contents.
static const char source[] = "\\library\\3dvisual\\explode";

explosion_record explosion_buffer[explosion_buffer_size];
int32_t next_explosion;

// The square sits two feet beyond its point, so that it does not cut into what burns.
static constexpr int32_t depth_offset = 512;

void deinitialise_explosions()
{
    for (explosion_record& e : explosion_buffer)
        e.type = explosion_free;
    next_explosion = 0;
}

void initialise_explosions()
{
    deinitialise_explosions();
}

void create_air_explosion(const vec3d* position, int32_t size, const vec3d* velocity)
{
    if (!position_on_map(position->x, position->y))
        return;
    explosion_record& e = explosion_buffer[next_explosion];
    // No free slot is looked for: the 257th creation after a reset replaces the first, still
    // playing or not.
    next_explosion = (next_explosion + 1) % explosion_buffer_size;
    vec3d v = velocity ? *velocity : vec3d{0, 0, 0};
    e = {explosion_animated, position->x, position->y, position->z, v.x, v.y, v.z, size, 0, -1};
    e.angle = static_cast<binary_angle>(skarn::rand() % 360) * angle_per_degree;
}

static void invalid_type()
{
    debug_log_fatal_long("Invalid explosion type.", source, __LINE__);
}

static int32_t moved(int32_t c, int32_t v)
{
    // Added as unsigned, because signed overflow would be undefined; a sum past the range wraps.
    return static_cast<int32_t>(static_cast<uint32_t>(c) + static_cast<uint32_t>(per_second_step(v)));
}

void update_explosions()
{
    for (explosion_record& e : explosion_buffer) {
        if (e.type == explosion_free)
            continue;
        if (e.type != explosion_animated) {
            invalid_type();
            continue;
        }
        // The first update takes -1 to frame 0, the fifteenth reaches 14 and the sixteenth frees
        // the slot.
        if (++e.frame >= explosion_frames) {
            e.type = explosion_free;
            continue;
        }
        e.x = moved(e.x, e.vx);
        e.y = moved(e.y, e.vy);
        e.z = moved(e.z, e.vz);
        // The centre is held one half-width above the terrain; 64 bits keep the sum from
        // overflowing.
        int64_t floor = int64_t{get_terrain_elevation(e.x, e.y)} + e.size;
        if (e.z < floor)
            e.z = truncate_to_int32(static_cast<double>(floor));
    }
}

void scan_explosions()
{
    bool full = false;
    for (explosion_record& e : explosion_buffer) {
        if (e.type == explosion_free || !effect_clear_of_clouds(e.z))
            continue;
        object_buffer_entry* entry = get_effect_entry(object_explosion, e.x, e.y, e.z, &full);
        // A full buffer ends the whole scan, while a null entry alone drops just this explosion.
        if (full)
            return;
        if (!entry)
            continue;
        entry->data.explosion.explosion = &e;
        distance_sort_object(entry);
    }
}

void draw_explosion(object_buffer_entry* entry)
{
    explosion_record* e = entry->data.explosion.explosion;
    if (!e || e->type == explosion_free)
        return;
    if (e->type != explosion_animated) {
        invalid_type();
        return;
    }
    // A frame of -1 would select the image before explode_index.
    if (e->frame < 0 || e->frame >= explosion_frames)
        return;
    uint32_t colour = (visual_configuration.flags & visual_night_vision) ? 0xFF00FF00u : 0xFFFFFFFFu;
    vec3d eye = effect_eye_position(e->x, e->y, e->z);
    eye.y = truncate_to_int32(double(eye.y) + depth_offset);
    // Unlike smoke the square keeps its angle however the eye rolls.
    draw_effect_square(&eye, e->size, e->angle, colour, explode_index + e->frame);
}

} // namespace skarn
