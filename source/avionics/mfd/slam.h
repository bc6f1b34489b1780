// source/avionics/mfd/slam.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdkeys.h"

namespace skarn {

struct weapon_round;

// The SLAM pages: the list of up to four SLAMs (weapon type 45) in flight (page 12, "SLAM") with
// their time and range to impact and the data link, and the seeker page of the one picked
// (page 13), whose video shows and whose steering works while the round is within data-link
// range of its impact point.

constexpr int32_t slam_weapon_type = 45;

// ---- State --------------------------------------------------------------------------------------
struct mfd_slam_missile_slot {
    weapon_round* round;        // none: an empty slot
    int32_t unused;
};
constexpr int32_t mfd_slam_slots = 4;
extern mfd_slam_missile_slot mfd_slam_missiles[mfd_slam_slots];
extern weapon_round* mfd_slam_missile_round;   // the seeker page's round
extern int32_t mfd_slam_missile_mouse_dragging, mfd_slam_missile_last_mouse_x, mfd_slam_missile_last_mouse_y;
extern int32_t mfdsmiss_range;                 // the seeker page's "RNG" 0, 1, 2

// ---- Keys ---------------------------------------------------------------------------------------
enum : int32_t {
    slam_key_1 = 0,
    slam_key_2 = 1,
    slam_key_3 = 2,
    slam_key_4 = 3,
    slam_key_menu = 4,
    slam_key_harm_ovrd = 5,
    slam_keys = 6,
};
enum : int32_t {
    slam_missile_key_slam = 0,
    slam_missile_key_blk = 1,
    slam_missile_key_wht = 2,
    slam_missile_key_menu = 3,
    slam_missile_key_res = 4,
    slam_missile_key_rng = 5,
    slam_missile_keys = 6,
};
extern mfd_key mfd_slam_button_data[slam_keys];
extern mfd_key_set mfd_slam_button_set;
extern mfd_key mfd_slam_missile_button_data[slam_missile_keys];
extern mfd_key_set mfd_slam_missile_button_set;
void handle_mfd_slam_button(mfd_key* key);
void handle_mfd_slam_missile_button(mfd_key* key);
// Buttons 2 while data linking drag the seeker (update_slam_attitude); 0 ends the drag.
void mfd_slam_missile_mouse_handler(int32_t x, int32_t y, int32_t buttons);

// ---- Flight start and pages ---------------------------------------------------------------------
void initialise_mfd_slam();           // the four slots emptied
void initialise_mfd_slam_missile();   // no round, the seeker page's keys
void mfd_slam(const mfd_viewport& viewport, int32_t side);
void mfd_slam_missile(const mfd_viewport& viewport, int32_t side);

// ---- Rounds -------------------------------------------------------------------------------------
// The slot's round goes on the seeker page, on the DDI the list was last drawn on; an empty
// slot (or one whose round has gone) does nothing.
void select_mfd_slam_missile(int32_t slot);
void set_mfd_slam_missile_round(weapon_round* round);
// Every launch: a SLAM takes the first empty slot (with all four full it is not listed).
void notify_mfd_slam_of_weapon_launch(weapon_round* round);
// Every destruction: the round leaves every slot holding it.
void notify_mfd_slam_of_weapon_destroyed(weapon_round* round);
// The seeker page's round destroyed: no round, and a DDI showing the seeker page shows the list.
void notify_mfd_slam_missile_of_weapon_destroyed(weapon_round* round);
// Within 10 km of its impact point (range / 839,895 below 10).
int32_t is_slam_data_linking(weapon_round* round);
int32_t clear_to_fire_slam();

// The avionics slew keys: the seeker page's round steered 3 a call.
void slam_move_up();
void slam_move_down();
void slam_move_left();
void slam_move_right();

// ---- Drawing steps ------------------------------------------------------------------------------
void draw_slam_key_set(int32_t side);
void draw_slam_indicators();
void draw_mfd_slam_missile_key_set(int32_t side);
void draw_mfd_slam_missile_indicators();

} // namespace skarn
