// source/avionics/ilsbeacn.h
#pragma once
#include <cstdint>

namespace skarn {

struct waypoint_record;

// ILS deviations and the carrier landing clearance.
//
// Until the beacon receiver is built the deviations come from the aircraft's true geometry
// against the route's approach: the first field or carrier approach waypoint and the waypoint
// after it (the landing point). Without such a pair, or with both kinds in the route, both read
// 0. They read as the cockpit's deviation bars do: the angle held to +-2.99 degrees with 3
// degrees at full scale, the bar read as a binary angle in degrees (full scale 180), so a
// degree off reads 60.

// Off a 3 degree glideslope to the landing point; positive below it.
double get_ils_glideslope_deviation();
// Off the centreline from the approach waypoint through the landing point; positive when the
// aircraft must turn right (the sense reverses when it heads more than 90 degrees off the
// course).
double get_ils_localiser_deviation();

// Flips the ILS steering flag of the MPCD settings; returns the new state.
int32_t toggle_ils_steering_status();

// The talk-down flags of the approach aids (carrier_landing_clearance, enable_extended_talkdown
// and carrier_data_landing_reset are the cockpit's, source/avionics/cockpit.h).
extern int32_t last_enable_extended_talkdown;   // enable_extended_talkdown at the driver's previous call
extern int32_t carrier_landing_ball_request;    // the ball has been called
extern int32_t extended_talkdown_complete;
extern int32_t cancel_landing_clearance;        // set when the clearance has been cancelled
extern waypoint_record* stored_pretalkdown_waypoint;    // restored when the clearance is cancelled

// The player's request (key L): asks the deck for permission, and later calls the ball. Returns
// the clearance held.
int32_t request_carrier_landing_clearance();
// Alt+L and the wave-off: only with a carrier and a clearance held.
void cancel_carrier_landing_clearance();

// The selected airfield's texts for the comms panel, each written into at least
// airfield_text_size bytes: the name cut or padded to 8 characters, the ILS frequency and the
// runway number of two digits. Until the war zone's airfield list is loaded no airfield has an
// ILS: "NO ILS  ", "000.0" and "00".
constexpr int32_t airfield_text_size = 9;
void get_airfield_name(char* text);
void get_airfield_freq(char* text);
void get_airfield_runway(char* text);

// The cockpit's ILS values, taken in this order into the display values each step. Until the
// beacon receiver is built there is no beacon: the bars centred, side 1, no time (-1), distance 0.
void get_ils_localizer_deviation_bar_position();
void get_ils_glideslope_deviation_bar_position();
void get_ils_status();
void get_time_to_ils_beacon();
void get_distance_to_ils_beacon();
// Alt+Ctrl+Shift+7: the next airfield's frequency. Until the airfield list is built it notes
// its call (source/calllog.h).
int32_t cycle_airfield_frequency(int32_t key);

} // namespace skarn
