// source/avionics/mfd/harm.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdkeys.h"

namespace skarn {

struct drone_record;
struct gameplay_object;

// The HARM page (page 4): the anti-radiation missile's launch mode (harm_mode: 2 self-protect,
// 0 target of opportunity, 1 pre-briefed, 3 no HARM), the emitters ahead as letters on a
// boresight grid from which the pilot picks the missile's target, and the HARM ground target
// kept filled into the player's current target. The self-protect check, run every avionics step
// in mode 2, switches to the HARM on its own and aims it at the receiver's HARM threats.

// ---- Keys ---------------------------------------------------------------------------------------
enum : int32_t {
    harm_key_menu = 0,
    harm_key_sp = 1,
    harm_key_too = 2,
    harm_key_pb = 3,
    harm_key_m_file = 4,
    harm_key_harm_ovrd = 5,
    harm_key_ufc = 6,
    harm_key_rset = 7,
    harm_key_limit = 8,
    harm_key_scan = 9,
    harm_key_class = 10,
    harm_key_type = 11,
    harm_keys = 12,
};
extern mfd_key mfd_harm_button_data[harm_keys];
extern mfd_key_set mfd_harm_button_set;
void handle_mfd_harm_button_press(mfd_key* key);

// ---- State ----------------------------------------------------------------------------------------
// The pages: 0 SP, 1 TOO, 2 TOO scan, 3 TOO class, 4 PB.
enum : int32_t {
    harm_page_sp = 0,
    harm_page_too = 1,
    harm_page_too_scan = 2,
    harm_page_too_class = 3,
    harm_page_pb = 4,
};
extern int32_t current_harm_page;
extern int32_t temporary_current_harm_target_number;
extern int32_t temporary_harm_scan_selected, temporary_harm_limit_selected;
// The HARM override ("HRM OVRD" on this, the stores, Maverick and SLAM pages): while on, the
// self-protect mode only reports its threat ("PLBK") and gives the weapon back.
extern int32_t temporary_harm_override_selected;
// 1 while the self-protect mode engages a threat (read by the stores page and the HUD).
extern int32_t found_a_sp_harm_threat;
// The HARM ground target: an emitting drone or a ground site, at most one set.
extern drone_record* harm_current_ground_target_drone;
extern gameplay_object* harm_current_ground_target_gameplay_object;
// The master mode and weapon the self-protect mode switched away from; restored only after a
// save (the flag), so that a restore without one changes nothing.
extern int32_t before_switching_to_harm_sp_master_mode, before_switching_to_harm_sp_weapon_type;
extern int32_t before_switching_to_harm_sp_saved;
// A place pointed at on the page, waiting to pick a target: 16.16 window units.
extern int32_t harm_target_select, harm_target_select_x, harm_target_select_y;

// ---- Flight start and page --------------------------------------------------------------------------
// The start values: SP page, no HARM target, nothing saved; keys MENU, SP, TOO and HRM OVRD and
// the pointer handler.
void initialise_mfd_harm_stuff();
void mfd_harm_display(const mfd_viewport& viewport, int32_t side);
// Remembers the pointed place (pixels from the display screen's top-left corner) when it lies on
// the page; the buttons are not looked at.
void harm_radar_mouse_handler(int32_t x, int32_t y, int32_t buttons);

// ---- Targets ------------------------------------------------------------------------------------------
// Every avionics step while harm_mode is 2, after the receiver's update.
void as_we_are_in_sp_harm_mode_check_to_see_if_there_are_any_threats();
// Stores the two (at most one set); both none also clears the current target's kind.
void harm_make_target_current_ground_target(drone_record* drone, gameplay_object* site);
// Fills the player's current target from the HARM ground target; a dead drone, or neither set,
// clears it.
void update_current_ag_harm_target_details();

// ---- Drawing steps --------------------------------------------------------------------------------------
// The self-protect engagement's "PLBK" or "HARM", drawn by this, the stores, Maverick and SLAM
// pages while found_a_sp_harm_threat is set.
void display_harm_status();
void draw_harm_page_sp();
void draw_harm_page_too();
void draw_harm_page_too_scan();
void draw_harm_page_too_class();
void draw_harm_page_pb();
void draw_mfd_harm_targets();
void draw_mfd_harm_target(int32_t x, int32_t y, const char* letter, int32_t boxed);
void display_harm_station_number();
void display_harm_grid();
void display_out_of_fov_left_arrow();
void display_out_of_fov_right_arrow();
void display_harm_tgt_number(int32_t number, int32_t no_cross);

} // namespace skarn
