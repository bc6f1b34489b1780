// source/drone/catapults.h
#pragma once
#include <cstdint>

namespace skarn {

struct carrier_deck_record;
struct smoke_emitter_record;

// One of the four catapults with its blast deflector; the bow pair also has a lift from the
// hangar and a barrier guarding it (catapult 2 has a barrier word but no barrier to move).
// Deck units (1/256 ft, x to starboard, y to the bow).
struct catapult_record {
    int32_t launch_x, launch_y;     // where the aircraft stands for the launch
    int32_t hold_x, hold_y;         // where an aircraft waits for this catapult
    int32_t crew_x, crew_y;         // the hook-up crew's point
    int32_t occupied;
    int32_t deflector_up;           // commanded up
    int32_t lift_up;                // bow pair: 1 raise the lift, 0 lower it
    int32_t queue[3];               // waiting aircraft slots, -1 empty; [0] rides the lift
    int32_t lift_height;            // -8960 (35 ft down) to 0
    int32_t barrier_up;
    int32_t barrier_height;         // 0 up, down to -768
    smoke_emitter_record* steam;
};

constexpr int32_t lift_lowest = -8960;
constexpr int32_t barrier_lowest = -768;
constexpr int32_t deck_height = 16640;          // 65 ft above the carrier's origin

// Where a launching aircraft runs to, by catapult.
extern const int32_t launch_end_points[4][2];
// Where an aircraft from the hangar stands on lift 0 and lift 1, heading 270 degrees.
extern const int32_t lift_positions[2][2];

extern double jbd_angle0, jbd_angle1, jbd_angle2, jbd_angle3;      // radians, 0 down
extern float radar_rotation_angle_one, radar_rotation_angle_two, radar_rotation_angle_three;
extern int32_t lift_sound_flag;
extern int32_t front_cat_plane_counter, front_plane_before_one, front_plane_before_two;
extern int32_t odd_number, user_formation_counter, plane_before;

void initialise_catapults(carrier_deck_record* deck);
// The carrier's velocity per second for a sound (the velocity field holds one step's move);
// zero in a zero-time frame.
struct drone_record;
struct vec3d;
vec3d carrier_sound_velocity(const drone_record* carrier);
// The catapult of an aircraft slot at deck set-up (which also gives it its start place), or
// the player's (player flag 1: always 3); -1 none.
int32_t get_free_catapult(carrier_deck_record* deck, int32_t player, int32_t slot);
void set_up_a_plane_on_front_cat(carrier_deck_record* deck, int32_t slot, int32_t flag);
void set_up_the_sequence_from_here(carrier_deck_record* deck, int32_t sequence, int32_t slot);
// 1 when the aircraft of the slot (31 the player) stands at a catapult's launch point.
int32_t check_location_against_catapult(carrier_deck_record* deck, int32_t x, int32_t y, int32_t slot);

// The deck machinery, once a carrier step, moving the carrier's 3D sub-objects.
void update_JBDs(carrier_deck_record* deck);
void update_lifts(carrier_deck_record* deck);
void rotate_that_radar(carrier_deck_record* deck);
void raise_those_barriers(carrier_deck_record* deck);

} // namespace skarn
