// source/models/autopilot.h
#pragma once
#include <cstdint>

namespace skarn {

// The automatic flight control of the player's aircraft: an autopilot of six heading and six
// pitch modes, an autothrottle holding a commanded speed short of reheat, and the gear, flaps
// and hook of a coupled approach. Once per flight-model sub-step it writes the roll, pitch,
// rudder and throttle commands of the model's control block.

extern int32_t autopilot_state, autothrottle_state;         // 0 off, 1 engaged
// Lateral: 0 route ("CPL" "WPT"), 1 "HHOLD", 2 "ATTH", 3 "HSEL", 4 TACAN ("CPL" "TCN"),
// 5 carrier approach ("CPL" "ACL").
extern int32_t autopilot_heading_mode;
// Vertical: 0 route, 1 no mode law, 2 "ATTH", 3 "RALT", 4 "BALT", 5 carrier approach ("ACL").
extern int32_t autopilot_pitch_mode;
extern int32_t autopilot_cpl_mode;
extern int32_t autopilot_tacan_state;                       // 0 intercept, 1 tracking, 2 passage
extern int32_t last_autopilot_hdg_mode, last_autopilot_pitch_mode;
// Set when the autothrottle dropped out in flight or refused to engage: the ATC legend flashes.
extern int32_t atc_mode_flash;

enum : int32_t {
    ap_hdg_route = 0, ap_hdg_hold = 1, ap_hdg_attitude = 2, ap_hdg_select = 3, ap_hdg_tacan = 4, ap_hdg_carrier = 5,
    ap_pitch_route = 0, ap_pitch_none = 1, ap_pitch_attitude = 2, ap_pitch_radar = 3, ap_pitch_baro = 4,
    ap_pitch_carrier = 5,
};

// The mode legends of the up-front control: the coupled heading modes show two words.
extern const char* const autopilot_heading_mode_legends[6][2];
extern const char* const autopilot_pitch_mode_legends[6];

void initialise_autoflight_data();
// Each returns the old state; the key is not used.
int32_t toggle_autopilot(int32_t key);
// Engaging is refused on the deck or the ground: the ATC legend flashes instead.
int32_t toggle_autothrottle(int32_t key);
// Once per sub-step before anything else; returns whether the autopilot flies.
int32_t determine_autoflight_status();
void calculate_autothrottle_settings();
void calculate_secondary_control_commands();
void calculate_autopilot_pitch_commands();
void calculate_autopilot_heading_commands();

// The bank limit of the roll law, rad.
double autopilot_bank_limit();
// The limits of the commanded pitch, rad, and the command they leave.
double limit_autopilot_pitch(double command);

} // namespace skarn
