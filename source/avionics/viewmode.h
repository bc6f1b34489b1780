// source/avionics/viewmode.h
#pragma once
#include <cstdint>

namespace skarn {

struct object_3d_instance;

// The view in use: 0 the pilot's front view, 2 the drone view, 11 the crash view. The views
// themselves come with the cockpit.
extern int32_t view_mode;
int32_t get_view_mode();
// 1 while the view is from inside the cockpit; 1 at flight start, and until the views are
// built nothing changes it.
extern int32_t in_cockpit;
// 1 when the current view can be moved while Alt is held, 2 when the stick moves it.
extern int32_t view_moves;
// Non-zero while the pilot is blacked out; nothing blacks him out until the g-force effects exist.
extern int32_t gforce_blackout;
int32_t have_i_lost_control_due_to_gforce();

// View modes and cameras.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
extern int32_t home_view_mode;          // the view to return to
// Advances by delta_time / 8 per drawn frame in the crash view: 0x7FFFFFFF after 8 s.
extern uint32_t crash_timer;
constexpr int32_t crash_view = 11;
extern int32_t night_vision;            // the goggles are on

void set_view_mode(int32_t mode);
// Draws the current view: until the cockpit and cameras exist every view, the crash view too,
// is the pilot's front view without its cockpit, the world from the player's viewpoint over
// the cockpit screen at 55 degrees. The crash view holds until crash_timer has run out; then a
// flight that is not networked ends.
void update_view_mode();
// 1 (the game's): the views draw the world; 0 leaves a black picture under the overlays, for
// headless flights that never look at it (the software fill is most of a frame's time).
extern int32_t world_view_on;
void set_vek_crash_view_mode();         // enters the crash view while the game loop runs
void set_drone_view_mode(int32_t view);  // enters the drone view while the game loop runs
int32_t is_viewmode_affected_by_night_vision(int32_t view);
void initialise_view_mode();
void deinitialise_view_mode();
void register_view_mode_keys();
void initialise_camera_drone();
void reset_onboard_camera_views();
void reset_night_vision();
void draw_night_vision_effect();

// The views' viewports at the cockpit's resolution, set up at start-up.
void generate_view_viewport_positions();
// F1: the 2D cockpit shown, view 0. The check views, each only while the game loop runs:
// Ctrl+F6 view 13 (sticky), Ctrl+F5 view 14 (sticky), Shift+F5 view 16, Shift+F6 view 15.
int32_t set_pilot_front_view_mode(int32_t key_code);
int32_t set_check_view_5(int32_t key_code);
int32_t set_check_view_7(int32_t key_code);
int32_t set_check_view_11(int32_t key_code);
int32_t set_check_view_13(int32_t key_code);

} // namespace skarn
