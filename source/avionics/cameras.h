// source/avionics/cameras.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/maths/trig.h"

namespace skarn {

struct object_3d_instance;
struct weapon_round;

// The cameras of the outside views: each fills the frame's viewpoint (world position and Q31
// orientation, rows right, forward, up). The external-view inputs of the controls turn the
// tracking and spectator cameras at up to 90 degrees a second and zoom the tracking and chase
// cameras, whose field of view narrows from 55 to 15 degrees as the zoom grows.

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

// The onboard (optics) camera: 20 records {x, y, z, heading, pitch, roll} in the aircraft's axes
// (1/256 ft along its right, forward and up axes; binary angles), read from 3ddata\cam.dta at
// program start and written back at exit, and the selected record's copy that the arrow keys turn.
constexpr int32_t onboard_cameras = 20;
extern int32_t onboard_camera_positions[onboard_cameras][6];
extern int32_t current_onboard_camera;          // -1 before the first selection
extern int32_t onboard_view_x, onboard_view_y, onboard_view_z;
extern binary_angle onboard_view_rx, onboard_view_ry, onboard_view_rz;
extern float onboard_view_fov;
extern const char* const onboard_camera_file;    // "3ddata\cam.dta"
void next_onboard_camera_position();
void reset_onboard_camera_views();              // record 0, at each flight's frame loop start
// The selected camera's turned copy into its record, with the chat line "Camera position saved!".
void save_current_onboard_camera_position();
// Program start: record 0 selected, the records read from the file, the exit write registered.
void initialise_onboard_camera_views();
// Reads the records in order, one line of six integers each. 0 when the file cannot be read
// (the records stay as they are). A file that ends early leaves the later records alone and is
// rewritten whole at exit; a line that is not six integers ends the reading and keeps the exit
// write from replacing the player's file.
int32_t load_onboard_camera_views();
// Parses a file's text into the records; false when a line is not six integers.
bool parse_onboard_camera_positions(const char* text, size_t size);
// The 20 records as the file holds them; the length written, 0 when the buffer is too small.
size_t format_onboard_camera_positions(char* out, size_t size);
// The exit handler: writes the 20 records to the user folder; 0 when skipped or not written.
int32_t save_onboard_camera_positions();
// The same, as the exit handler that initialise_onboard_camera_views registers.
void save_onboard_camera_positions_at_exit();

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

// ---- Turning and zoom -------------------------------------------------------------------------

// An external-view input's turn for this frame: input x 0.5 x delta_time (Q31, rounded), 90
// degrees a second at full deflection.
int32_t external_input_step(int32_t input);
// A pitch turned by a step, held within 90 degrees up and down.
binary_angle turned_camera_pitch(binary_angle pitch, int32_t step);
// A zoom moved by a step, held within 0 .. 0x7FFFFFFF.
int32_t stepped_camera_zoom(int32_t zoom, int64_t step);
// The field of view of a zoom: 40 degrees wider than the narrowest at 0, the narrowest at full
// zoom (55 down to 15; the release camera's 45 down to 5).
double zoomed_camera_fov(int32_t zoom, double narrowest = 15.0);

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
// From 1,400 ticks after the ejection the flight ends. Each frame adds the ejection's fade to
// lib_black_out, after the g-force faders have set it.
void get_eject_camera_view(viewpoint* out);
// The fade of the ejection at ticks after it: rising to black over 1 s, clear again 2 s later.
float eject_black_out_fade(int32_t ticks);

} // namespace skarn
