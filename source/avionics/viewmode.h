// source/avionics/viewmode.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "source/avionics/cameras.h"
#include "source/avionics/gforce.h"    // night_vision, read by the views
#include "source/weapons/targets.h"

namespace skarn {

struct drone_record;
struct object_3d_instance;

// ---- The views ---------------------------------------------------------------------------------
// 0 the 2D panoramic cockpit, 1 outside the player's aircraft, 2 a drone, 3 cinematic, 4 onboard
// camera, 5 weapon, 6 weapon target, 7 spectator, 8 ejection, 9 remote, 10 target lock, 11 crash,
// 12 flag destroyed, 13-16 check views over the shoulders and down, 17 free roam, 18 chase,
// 19 pylon, 20 weapon release, 21 the virtual cockpit; 22 none entered yet this flight.
constexpr int32_t view_modes = 23;
constexpr int32_t no_view_mode = 22;
constexpr int32_t crash_view = 11;
constexpr int32_t eject_view = 8;

extern int32_t view_mode;
extern int32_t home_view_mode;          // the view flight start and ended target views return to
extern int32_t last_view_mode;          // the view a quick check view returns to
extern int32_t sticky_view;             // 1: the check view stays after its key is released
// 1 while the view is from inside the cockpit (the weapons fire only then); 1 at flight start.
extern int32_t in_cockpit;
// 1 when the current view can be turned with the stick while Alt is held; 0 at flight start.
extern int32_t view_moves;
extern const int32_t in_cockpit_flags[view_modes];
extern const int32_t view_moves_flags[view_modes];

// The drone the drone view looks at.
extern drone_record* camera_drone;
// Copies of current_target taken when the weapon target and target lock views are asked for.
extern target_handle this_target, target_copy;
// Advances by delta_time / 8 per drawn frame in the crash view: 0x7FFFFFFF after 8 s of game time.
extern uint32_t crash_timer;
// Set at load; the autoland sequence clears it after its own switches to views 3 and 4, which
// from then on (and view 17) are refused to everyone else.
extern int32_t debug_cheat_view_mode;
extern int32_t disable_vc;              // 1: F2 does nothing
extern int32_t drone_info;              // the drone information overlay of the drone view
// The viewport origin of each view (only x0, y0 are read).
struct view_viewport {
    int32_t x0, y0, x1, y1;
};
extern view_viewport primary_visual_viewport[view_modes];
// The frame just drawn: the outside sounds measure from it; view 17 starts from it.
extern viewpoint view_point_for_sound;
extern viewpoint free_roam_viewpoint;
extern int32_t free_roam_pos[3];
extern binary_angle free_roam_rot[3];
extern float free_roam_fov;
// The cinematic view's offset in the aircraft's axes, and the table the autoland picks from.
extern int32_t cheat_view_x, cheat_view_y, cheat_view_z;
extern int32_t next_cheat_view_mode;
constexpr int32_t cheat_view_modes = 17;
extern const int32_t cheat_view_mode_coords[cheat_view_modes][3];

// 1 when the view was changed, 0 when refused.
int32_t set_view_mode(int32_t mode);
int32_t get_view_mode();
// 1 when the view may be entered now; views 6 and 10 take their copy of current_target.
int32_t validate_view_mode(int32_t mode);
// Once per drawn frame: the views' time-outs, then the camera placed and the world drawn.
void update_view_mode();
// 1 (the game's): the views draw the world; 0 leaves a black picture under the overlays, for
// headless flights that never look at it (the software fill is most of a frame's time).
extern int32_t world_view_on;
void initialise_view_mode();
void deinitialise_view_mode();
void initialise_camera_drone();
void register_view_mode_keys();
void generate_view_viewport_positions();
// Entered while the game loop runs: the drone view (the drone keys; the view number they pass is
// not read), the crash view, the flag-destroyed view (no caller).
void set_drone_view_mode(int32_t view = 0);
void set_vek_crash_view_mode();
void set_capture_the_flag_destroyed_view_mode();
// The autoland's cinematic view, with offset n of the table when the aircraft is above 20 ft.
void set_cheat_view_mode_for_autoland_cool_sequence(int32_t n);
void display_drone_info(drone_record* drone);
void display_drone_debug_info(drone_record* drone, int32_t line);
void process_free_roam_keys(viewpoint* view);
void set_free_roam_rotation(int32_t dx, int32_t dy);
void temp_test();

// The view keys' handlers (key code in, 1 out).
int32_t set_pilot_front_view_mode(int32_t key);
int32_t set_virtual_cockpit_mode(int32_t key);
int32_t set_quick_check_view_7(int32_t key);
int32_t set_quick_check_view_5(int32_t key);
int32_t set_check_view_7(int32_t key);
int32_t set_check_view_5(int32_t key);
int32_t set_check_view_11(int32_t key);
int32_t set_check_view_13(int32_t key);
int32_t set_vek_external_view_mode(int32_t key);
int32_t set_chase_camera_mode(int32_t key);
int32_t set_morv_optics_mode(int32_t key);
int32_t set_pylon_camera_mode(int32_t key);
int32_t set_weapon_release_camera_mode(int32_t key);
int32_t set_vek_weapon_mode(int32_t key);
int32_t set_vek_weapon_target_mode(int32_t key);
int32_t set_target_lock_mode(int32_t key);
int32_t set_spectator_mode(int32_t key);
int32_t set_remote_mode(int32_t key);
int32_t set_eject_mode(int32_t key);
int32_t swap_to_camera(int32_t key);

} // namespace skarn
