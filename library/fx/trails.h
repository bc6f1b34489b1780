// library/fx/trails.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"
#include "library/system/timer.h"   // game_clock_time times the points

namespace skarn {

struct object_3d_instance;

// ---- Vapour and smoke trails ------------------------------------------------------------------
// A trail is a ribbon through up to 500 recent positions of a moving thing: wing-tip vapour,
// fuel-dump vapour, missile smoke. The owner creates it, adds a point every step (or lets the
// attachment do it) and finally lets it die; its points then expire one by one and the slot is
// free again when the last has gone. Times are game-clock ticks, positions world units.

constexpr int32_t max_trails = 100;
constexpr int32_t trail_points = 500;
// attachment_x of a trail whose owner adds the points itself.
constexpr int32_t trail_not_attached = -1;

struct trail_record {
    int32_t points[trail_points][3];    // ring of world positions
    int32_t times[trail_points];        // game-clock time each point was added
    object_3d_instance* owner;          // none when there is none or the trail is dying
    int32_t reserved[trail_points];
    int32_t alpha_at_birth;             // of a point just added
    int32_t half_width_reference;       // a point's half-width moves away from this over its life
    int32_t alpha_at_expiry;            // of a point at the end of its life
    int32_t half_width_at_birth;        // world units
    int32_t lifetime;                   // ticks a point lives
    int32_t start;                      // ring index of the oldest point
    int32_t next;                       // ring index where the next point goes
    int32_t count;                      // points in the ring, 0..500
    int32_t dying;                      // 1 once the owner has let go
    int32_t attachment_x, attachment_y, attachment_z;   // offset in the owner's own axes
};

extern trail_record trails[max_trails];
extern trail_record* trail_ptr[max_trails];     // per slot, none when free

// At engine start: every slot free.
void InitTrails();
// The lowest free slot, or -1 when all are in use.
int32_t CreateNewTrail(object_3d_instance* owner, int32_t alpha_at_birth, int32_t half_width_reference,
                       int32_t alpha_at_expiry, int32_t half_width_at_birth, int32_t lifetime, int32_t attachment_x,
                       int32_t attachment_y, int32_t attachment_z);
// The new count of points; 0 for an index outside 0..99 or a free slot. A full ring drops its
// oldest point first.
int32_t AddPointToTrail(int32_t index, const vec3d* position);
void SetTrailToDie(int32_t index);
// Every trail of the instance dies: nothing keeps a pointer to an instance being destroyed.
void DestroyLazyTrail(object_3d_instance* instance);
// Per frame: adds the attached points, ages the trails and files the visible ones.
void ProcessTrails();
// Draws one filed trail; nothing for none or fewer than two points.
void ProjectAndDraw2(trail_record* trail);

// Nothing in the game calls these: a slot freed at once, and a left and a right trail position
// that nothing reads.
void DestroyTrail(int32_t index);
void set_left_trail(const vec3d* position);
void set_right_trail(const vec3d* position);

} // namespace skarn
