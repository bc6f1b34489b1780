// source/avionics/hud/hudsym.h
#pragma once
#include <cstdint>

namespace skarn {

// The HUD's flight symbology: heading scale, pitch ladder, bank scale, flight path marker with
// its ghost, waterline, steering indicators, the readouts and the status texts. Everything is
// drawn in HUD units (16.16 fixed point, -16 .. +16 by -12.8 .. +12.8, y up) in hud_colour, the
// small font unless a readout says otherwise; draw_hud_display calls each function in its order.

// ---- The flight path marker -----------------------------------------------------------------------
// The raw marker before limiting, as drawn, and whether it was pulled back to the 11.2 circle;
// the unconstrained marker kept in AIR master mode (the ghost).
extern int32_t aircraft_marker_x, aircraft_marker_y;
extern int32_t real_vv_x, real_vv_y;
extern int32_t real_vv_limited;
extern int32_t ghost_vv_x, ghost_vv_y, ghost_vv_limited;
// The point 7.5 degrees below the horizon under the ladder's reference (the automatic bombing
// reticle's).
extern int32_t hud_75_x, hud_75_y;
// The "MAN" delivery text's reticle depression; 90.
extern int32_t manual_HUD_reticle_depression;
// 1: the airspeed readout never shows less than 48.
extern int32_t enable_48kt_airspeed_indicator;

// Once per frame before any drawing.
void calculate_aircraft_marker_position();
void get_aircraft_marker_position(int32_t* x, int32_t* y);
// 1 in GROUND master mode, 0 in AIR, velocity_vector_mode in NAV.
int32_t get_velocity_vector_mode();

// ---- Drawing, called only by draw_hud_display ------------------------------------------------------
void draw_heading_scale();
void draw_pitch_ladder();
void draw_bank_angle_scale();
void draw_flight_path_marker();
void display_waterline_symbol();
void draw_heading_indicator();
void draw_course_steering_heading_indicator();
void display_airspeed_value();
void display_true_airspeed_value();
void display_mach_number();
void display_vertical_velocity_value();
void display_waypoint_speed();
void display_waypoint_altitude();
void display_altitude_information();
void display_nws_mode();
void display_ap_mode();
void display_atc_mode();
void display_normal_acceleration();
void display_peak_acceleration();
void display_aoa_value();
void display_distance_to_waypoint();
void display_distance_to_target();
void display_distance_to_tacan();
void display_aa_weapon_details();
void display_ag_weapon_details();
void display_ag_delivery_mode();
void display_sp_harm_threat_warning();
void draw_flir_point_on_ground_as_circle_on_hud();
void display_dl_steering_data_cues();
void display_dl_steering_vec_mode_cues();
void display_dl_steering_acl_mode_cues();

// "W%i" of the wind strength; nothing calls it.
void display_wind_or_sensor_wind_reading();

// ---- Data link -------------------------------------------------------------------------------------
// Clock times before which the data-link cues show; nothing sets them, so they stay 0.
extern int32_t data_link_received_time, data_link_breakaway_time;

} // namespace skarn
