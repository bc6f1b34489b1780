// library/3dvisual/craters.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/maths/matrix.h"

namespace skarn {

// ---- Craters and splashes ------------------------------------------------------------------------
// Impacts leave shapes on the ground in two rings that overwrite their oldest entry when full:
// long-life craters, which aircraft can hit, and short-life ones (cannon-shell marks, and water
// splashes that age out after a few updates). The weapon code creates them.

struct crater_record {
    int32_t x, y, z;                // z: the terrain height under x, y when made
    int32_t shape;                  // -1: free slot
    int32_t heading;                // binary angle about the vertical
    int32_t age;                    // short-life craters: updates survived
    int32_t scale[3];               // scalable craters: the size asked for; nothing reads them
};
static_assert(sizeof(crater_record) == 36);

constexpr int32_t crater_ring_size = 128;

enum : int32_t {
    small_crater_shape = 11,
    medium_crater_shape = 257,      // also the large crater
    heave_crater_shape = 385,       // also the large scalable crater
    cannon_crater_shape = 62,
    splash_crater_shape = 384,
};
// A splash is freed by the update that brings its age to this.
constexpr int32_t splash_life = 5;

extern crater_record long_life_crater_buffer[crater_ring_size];
extern crater_record short_life_crater_buffer[crater_ring_size];
extern int32_t next_long_life_crater;       // the slot the next crater of each ring takes
extern int32_t next_short_life_crater;
extern object_3d_instance crater_instance;  // shared by every crater drawn
extern viewpoint crater_viewpoint;
extern int32_t tallest_crater;              // the greatest height of the collidable shapes

// One step of the shared random_number_seed, its value left in place: state & 0x7FFF0000, so
// 0 to just under 2^31 in steps of 2^16 (a heading within half a turn). Debris draws it too.
int32_t step_shared_random();

// Empties both rings; the shape library must be loaded (for the heights).
void initialise_craters();

// Positions off the map are ignored.
void create_long_life_crater(const vec3d* position, int32_t shape, int32_t heading);
void create_short_life_crater(const vec3d* position, int32_t shape, int32_t heading);
// Long-life craters with a random heading.
void create_small_crater(const vec3d* position);
void create_medium_crater(const vec3d* position);
void create_large_crater(const vec3d* position);
void create_heave_crater(const vec3d* position);
// The heave crater for type 1 (roads, railways, runways, taxiways), the small one otherwise.
void create_scalable_crater(const vec3d* position, int32_t size, int32_t type);
void create_splash(const vec3d* position);
// A shell mark turned to the heading of the round's matrix.
void create_cannon_crater(const vec3d* position, const int32_t matrix[9]);

// Once per engine update: ages the splashes.
void update_craters();
// Files the craters inside the eye-depth band as type 4, only while the eye is below the clouds.
void scan_craters();
void draw_crater(object_buffer_entry* entry);

// 1 when the point lies inside a long-life crater's shape (height, then radius about its centre).
int32_t crater_object_point_collision_test(const vec3d* point);
// 1 when the segment passes a long-life crater nearer than its shape's radius.
int32_t crater_object_line_collision_test(const vec3d* p1, const vec3d* p2);

// ---- Shared with the wrecks and the debris ------------------------------------------------------

// Files an object-buffer entry of the type and data for a world point strictly inside the eye-depth
// band, at its approximate range from the eye (negative behind the eye plane). False only when the
// buffer is full: the scan ends there.
bool file_in_depth_band(int32_t type, int32_t x, int32_t y, int32_t z, const object_buffer_data& data);
// Draws a shape standing at a world point, turned by the heading, through a shared instance.
// Shapes the library lacks are not drawn.
void draw_placed_shape(object_3d_instance* instance, viewpoint* place, int32_t range, int32_t x, int32_t y,
                       int32_t z, int32_t shape, int32_t heading);

} // namespace skarn
