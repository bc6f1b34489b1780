// source/avionics/mfd/maverick.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdkeys.h"

namespace skarn {

struct target_handle;
struct weapon_round;

// The Maverick page (page 3, "MAV"): the seeker video of the selected infrared Maverick (weapon
// type 28), its slew, zoom, designation of what lies under the cross and release of the lock.
// After selection the seeker needs 5 s ("TIMING") before it shows a picture.

constexpr int32_t ir_maverick_weapon_type = 28;
// The seeker's locked-device number (target_locked_device).
constexpr int32_t maverick_locked_device = 4;

// ---- State --------------------------------------------------------------------------------------
extern viewpoint mav_vp;                       // the seeker's eye
extern float mav_azimuth, mav_pitch;           // degrees from the aircraft, right and up
extern float mav_zoom;                         // field of view, degrees
extern int32_t mav_dragging, mav_last_mouse_x, mav_last_mouse_y;
extern int32_t maverick_missile_on_time;       // the game-clock tick the seeker shows from
extern int32_t mav_draw_temp_snowstorm;        // frames of noise still to show
extern int32_t last_had_target;
extern target_handle* ir_target;               // what this page designated
extern int32_t mfdmav_range;                   // "RNG": the video's range 0, 1, 2

// ---- Keys ---------------------------------------------------------------------------------------
enum : int32_t {
    mav_key_zoom_out = 0,
    mav_key_widest = 1,
    mav_key_narrowest = 2,
    mav_key_zoom_in = 3,
    mav_key_rst = 4,
    mav_key_res = 5,
    mav_key_blk = 6,
    mav_key_wht = 7,
    mav_key_harm_ovrd = 8,
    mav_key_menu = 9,
    mav_key_rng = 10,
    mav_keys = 11,
};
extern mfd_key mfd_maverick_button_data[mav_keys];
extern mfd_key_set mfd_maverick_button_set;
void handle_maverick_missile_button(mfd_key* key);
// Buttons 0 end a drag; 1 designates; 2 releases the lock and drags the seeker. Nothing while
// the seeker is timing.
void mfd_maverick_mouse_handler(int32_t x, int32_t y, int32_t buttons);

// ---- Flight start and page ----------------------------------------------------------------------
// The key set; and the last flight's designation released with its lock.
void initialise_mfd_maverick();
void mfd_maverick(const mfd_viewport& viewport, int32_t side);

// ---- The seeker ---------------------------------------------------------------------------------
// Selection of the Maverick: centred, widest, timing for 5 s.
void power_up_maverick_missile();
// Another weapon selected: a lock the seeker holds is dropped.
void power_down_maverick_missile();
int32_t is_maverick_on();
int32_t is_maverick_within_camera_fov();
int32_t ir_maverick_is_within_launch_acceptance_circle();
// The weapons' fire test: the seeker on and within the launch acceptance circle.
int32_t clear_to_fire_ir_maverick();
// Every launch: a Maverick's drops the lock; the last one sends the page to MENU, an earlier
// one powers up the next with the page on the right DDI.
void notify_mfd_maverick_of_weapon_launch(weapon_round* round);
void mav_release_target();
// Designates the mobile object (a drone; rounds are passed over), else the ground object within
// 200 ft of the terrain point under the seeker's cross.
void mav_laser_designate();

// The zoom keys and the avionics slew keys (0.1 degree a call).
void mav_zoom_in();
void mav_zoom_out();
void mav_max_zoom();
void mav_min_zoom();
void mav_move_up();
void mav_move_down();
void mav_move_left();
void mav_move_right();

// ---- Drawing steps ------------------------------------------------------------------------------
void draw_maverick_missile_key_set(int32_t side);
void draw_maverick_missile_indicators();
void draw_big_s(int32_t x, int32_t y);
void draw_maverick_tracking_circle();

} // namespace skarn
