// library/3dvisual/camera.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/maths/matrix.h"
#include "library/system/timer.h"   // game_clock_time times the shots

namespace skarn {

struct object_3d_instance;

// ---- The automatic tracking camera -----------------------------------------------------------------
// Films an object as a television director would: fly-by shots from a point ahead of it, and
// keep-up shots that drift between two positions beside it, cutting to new random positions.
// Shots are timed by the game clock.

// The point looked at, then where the camera stands (world units).
struct camera_record {
    int32_t target_x, target_y, target_z;
    int32_t x, y, z;
};
static_assert(sizeof(camera_record) == 24);

// The direction of the filmed object.
struct camera_angles {
    binary_angle heading;
    binary_angle pitch;
};

extern camera_record camera_one, camera_two;    // the moving shot runs from one to two
extern int32_t camera_start_time, camera_end_time, shot_length;     // game-clock ticks
extern int32_t first_take;                      // 1 until the first fly-by shot is placed
extern camera_record basic_a, basic_b;          // keep-up positions relative to the object
extern camera_record rel_a, rel_b;              // the same made absolute
extern int32_t string_offset[3];                // the lag of the string and scroll cameras
extern int32_t string_max[3];                   // 25,600 each, read by nothing

void initialise_f11_type_camera();
void toggle_first_take();
void set_camera_position(camera_record* camera, int32_t x, int32_t y, int32_t z, int32_t target_x,
                         int32_t target_y, int32_t target_z);

// Turns the viewpoint, where it stands, to look at the point with no roll.
void point_view_at_object(int32_t x, int32_t y, int32_t z, viewpoint* view);
void camera_to_viewpoint(const camera_record* camera, viewpoint* view);
void test_camera(camera_record* camera, const object_3d_instance* instance);
void display_camera();

// ---- The moving shot -----------------------------------------------------------------------------

void set_moving_camera(const camera_record* a, const camera_record* b, int32_t start, int32_t end);
void overiding_moving_camera_position(const camera_record* a, const camera_record* b);
void overide_moving_camera_time(int32_t start, int32_t end);
// The camera a fraction f of the way from camera_one to camera_two: every coordinate in a line.
void get_interpolated_viewpoint_b(double f, viewpoint* view);
// The position in a line, the orientation turned between the two cameras' by quaternions.
void get_interpolated_viewpoint(double f, viewpoint* view);

enum : int32_t {
    shot_not_started = 0,
    shot_over = 1,
    shot_running = 2,
};
// The viewpoint of the moving shot at the game clock; shot_not_started, shot_running or shot_over.
int32_t update_moving_camera(viewpoint* view);

// ---- The director ------------------------------------------------------------------------------

// length units along the direction: x, y from the heading, z from the pitch.
void drone_vector_predict(const camera_angles* angles, vec3d* out, int32_t length);
// A camera position 700 feet ahead of the object, scattered at random.
void drone_guess_camera(const object_3d_instance* instance, const camera_angles* angles, camera_record* camera);
// 0 when it has just cut to a new position after the first take, else 1.
int32_t drone_control_camera_flyby(viewpoint* view, const object_3d_instance* instance,
                                   const camera_angles* angles);
// New random keep-up positions; the negated height sign used.
int32_t drone_slide_vectors(camera_record* a, camera_record* b);
void drone_control_camera_keepup_update(const object_3d_instance* instance, const camera_angles* angles);
// The moving shot's result; a new shot of 1,000 to 1,800 ticks starts at time when one ends.
int32_t drone_control_camera_keepup(viewpoint* view, const object_3d_instance* instance,
                                    const camera_angles* angles, int32_t time);
// Chase cameras lagging at the object's rear; the string camera's aim wobbles with time.
void drone_control_camera_string(viewpoint* view, const object_3d_instance* instance, const camera_angles* angles,
                                 int32_t time);
void drone_control_camera_scroll(viewpoint* view, const object_3d_instance* instance,
                                 const camera_angles* angles);

} // namespace skarn
