// source/avionics/cameras.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/maths/trig.h"

namespace skarn {

struct object_3d_instance;
struct weapon_round;

// The cameras of the outside views: each fills the frame's viewpoint (world position and Q31
// orientation, rows right, forward, up). Until the external-view inputs turn and zoom them the
// cameras keep their start angles and a 55-degree field of view.

// ---- Building viewpoints ------------------------------------------------------------------------

// A viewpoint at a position turned by three binary angles.
void make_viewpoint(viewpoint* out, int32_t x, int32_t y, int32_t z, binary_angle heading, binary_angle pitch,
                    binary_angle roll);
// z raised to at least the terrain height under x, y plus 10 ft.
void prevent_viewpoint_from_going_below_ground(viewpoint* view);

// ---- The subjects --------------------------------------------------------------------------------

// The mobile object the drone view shows; its owner is the drone.
extern object_3d_instance* drone_camera_subject;
void set_drone_camera_subject(object_3d_instance* instance);

// The player's newest round and the round the weapon view follows.
extern weapon_round* latest_weapon_round;
extern weapon_round* current_weapon_round;
// A round of the player's left the aircraft or a dispenser: it becomes the newest, and the
// displays are told.
void notify_launch_morv_weapon(weapon_round* round);
// A round of the player's ended: neither pointer keeps it, and the displays are told.
void notify_destroy_morv_weapon(weapon_round* round);
int32_t is_this_weapon_being_viewed(const weapon_round* round);    // not called

// ---- Camera state ------------------------------------------------------------------------------

extern binary_angle tracking_camera_heading;    // relative to the subject's heading
extern binary_angle tracking_camera_pitch;
extern int32_t tracking_camera_zoom;
extern int32_t camera_view;                     // F11: the engine's automatic shots
extern int32_t camera_mode;                     // 0 keep-up, 1 fly-by
extern viewpoint chasecam_vp;
extern viewpoint spectator_camera_viewpoint;
extern binary_angle spectator_camera_heading, spectator_camera_pitch;
extern int32_t remote_camera_position[3];
extern int32_t crash_camera_position[3];
extern binary_angle crash_camera_heading, crash_camera_pitch;
extern int32_t crash_camera_zoom;               // world units back from the wreck
extern int32_t air_crash;                       // 1: the aircraft died more than 100 ft up
// The ejection: the seat's viewpoint and velocity, its angles, the stage (0 firing, 1 free
// fall, 2 parachute) and the game clock at the ejection.
extern viewpoint eject_camera_viewpoint;
extern int32_t velocity_at_ejection[3];
extern binary_angle eject_heading, eject_pitch, eject_roll;
extern int32_t eject_state;
extern int32_t time_at_ejection;
// Ticks after the ejection at which the flight ends.
constexpr int32_t eject_flight_end_ticks = 1400;

// The onboard (optics) camera: 20 records {x, y, z, heading, pitch, roll} in the aircraft's axes,
// all 0 here, and the selected record's copy that the arrow keys turn.
constexpr int32_t onboard_cameras = 20;
extern int32_t onboard_camera_positions[onboard_cameras][6];
extern int32_t current_onboard_camera;          // -1 before the first selection
extern int32_t onboard_view_x, onboard_view_y, onboard_view_z;
extern binary_angle onboard_view_rx, onboard_view_ry, onboard_view_rz;
extern float onboard_view_fov;
void next_onboard_camera_position();
void reset_onboard_camera_views();              // record 0, at each flight's frame loop start

// ---- Set-up -------------------------------------------------------------------------------------

void initialise_tracking_camera();
void initialise_chase_camera();
void initialise_spectator_camera();
void initialise_weapon_camera();
void initialise_eject_camera();
// On entering the crash view: the timer from 0, the camera 100 ft back (200 ft after a crash
// onto a special surface).
void initialise_crash_camera();
void deinitialise_crash_camera();
void deinitialise_eject_camera();

// ---- Per frame ------------------------------------------------------------------------------------

void get_tracking_camera_view(object_3d_instance* subject, viewpoint* out);
void get_chase_camera_view(viewpoint* out);
// Entering view 18: the chase camera starts over the aircraft looking 80 degrees down.
void start_chase_camera();
void get_pylon_camera_view(viewpoint* out);
void get_weapon_release_camera_view(viewpoint* out);
// Takes the viewpoint's position and its heading and pitch; the roll is dropped.
void set_spectator_camera(const viewpoint* view);
void get_spectator_camera_view(viewpoint* out);
void get_remote_camera_view(viewpoint* out);
// 1 with a view of the target, 0 when there is none.
int32_t get_target_camera_view(viewpoint* out);
int32_t get_target_lock_camera_view(viewpoint* out);
void get_crash_camera_view(viewpoint* out);
// From 1,400 ticks after the ejection the flight ends.
void get_eject_camera_view(viewpoint* out);

} // namespace skarn
