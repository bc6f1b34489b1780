// source/avionics/ilsbeacn.h
#pragma once
#include <cstdint>

#include "library/maths/trig.h"

namespace skarn {

struct waypoint_record;

// The war zone's airfields and their ILS beacons, the carrier's ILS, the cockpit's ILS values
// and the carrier landing clearance.
//
// AIRFIELD.BIN in the war zone's folder: a signed 32-bit count, then 32-byte records of a
// 17-byte name, a 7-byte frequency text (both zero-ended) and the signed 32-bit x and y of the
// field. The beacons are the zone's ILS ground objects (type 1100), each given to the first
// field within 14,000 ft of it.

constexpr int32_t ils_object_type = 1100;
constexpr int32_t max_airfields = 512;
constexpr int32_t beacons_per_airfield = 4;
constexpr int32_t airfield_record_size = 32;

struct ils_beacon {
    int32_t x, y;                       // world units
    int32_t sector_origin_x, sector_origin_y;
    int32_t sector_row, sector_column;  // of the 64 x 64 ground-object map
    uint32_t runway_heading;            // binary angle: the runway's course
    int32_t runway_number;              // 1..36 (the carrier's may read 0)
    int32_t type;                       // ils_object_type, 0 an empty slot
};

struct ils_airfield {
    int32_t x, y;
    ils_beacon beacons[beacons_per_airfield];
    int32_t marker;                     // ils_object_type for a loaded field, else 0
    char name[17];
    char frequency[7];
};

struct carrier_ils_entry {
    int32_t x, y;
    ils_beacon beacon;
    char name[17];
    char frequency[7];
};

extern ils_airfield runway_ils_beacon_list[max_airfields];
extern carrier_ils_entry carrier_ils_beacon_list;
extern int32_t num_of_airfields;
extern int32_t airfield_number;         // the selected field, an index into the list
extern int32_t use_carrier_ils;         // the last beacon chosen was the carrier's
extern binary_angle horizontal_angle;   // the last localiser and glideslope angles
extern binary_angle vertical_angle;
extern const int32_t dumb_ils_hack;     // 1: inside 16 nm the glideslope reads in range

// Setting the war zone: the list emptied, AIRFIELD.BIN read and the beacons found.
void load_ils_data();
int32_t get_number_of_airfields();
// Flight start: the field at the route's end, else the first friendly one with a beacon, else
// field 0; the clearance, the ball call and the stored waypoint cleared.
void initialise_airfield_number();
// The beacon to fly: the carrier's close to it with clearance (or in training), else the
// selected field's runway most into the wind; none when there is none or it is enemy.
ils_beacon* get_ils_beacon_pointer();
// The course the beacon's localiser lies on: the runway's, or the carrier's angled deck.
binary_angle get_ils_course(const ils_beacon* b);
binary_angle get_horizontal_angle_to_ils_beacon();
binary_angle get_vertical_angle_to_ils_beacon();

// The flight model's ILS steering reads the bars as binary angles in degrees: full scale
// (3 degrees off) reads 180, so a degree off reads 60, at most +-179.4.
// Off the glideslope; positive below it.
double get_ils_glideslope_deviation();
// Off the localiser; positive when the aircraft must turn right (the sense reverses when it
// heads more than 90 degrees off the course).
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
// runway number of two digits; without a usable field "NO ILS  ", "000.0" and "00".
constexpr int32_t airfield_text_size = 9;
void get_airfield_name(char* text);
void get_airfield_freq(char* text);
void get_airfield_runway(char* text);

// The cockpit's ILS values, taken in this order into the display values each step. Without a
// beacon the bars show full deflection, side 1, no time (-1), distance 0.
void get_ils_localizer_deviation_bar_position();
void get_ils_glideslope_deviation_bar_position();
void get_ils_status();
void get_time_to_ils_beacon();
void get_distance_to_ils_beacon();
// Offered, called by nothing: the approach cone of the beacon to fly on the moving map, in
// window units relative to the beacon's sector origin (the map's sector frame): lines from the
// beacon to 12 nm back along the approach at 5 and 20 degrees each side, and the line closing
// the two outer ones. Dashed in the cone's colour, a map colour given as a display pixel (the
// program has no 8-bit palette: palette index 207 would write 0).
constexpr uint16_t ils_cone_colour = 0xFFE0;
constexpr uint32_t ils_cone_dashes = 0xFFFF0000u;
void draw_moving_map_ils_cone();

// Alt+Ctrl+Shift+7: the next friendly field with a beacon (from the last field, field 0).
int32_t cycle_airfield_frequency(int32_t key);

} // namespace skarn
