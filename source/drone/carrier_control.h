// source/drone/carrier_control.h
#pragma once
#include <cstdint>

#include "source/drone/carrier_deck.h"

namespace skarn {

struct drone_record;
struct object_3d_instance;

// The player's aircraft on the deck: its deck position is the flight model's offset from the
// carrier. Its parking space and catapult.
extern carrier_object_slot user_drone_carrier_data;
extern aircraft_deck_record user_drone_aircraft_specific_data;
extern int32_t user_drone_parking_tag;          // the player left the deck; back on it, state 27
extern int32_t plane_test_timer, bloke_test_timer;
extern object_3d_instance* carrier_model_3d;    // the carrier's 3D object, whose parts the deck moves
extern int32_t stop_me;                         // the player's deck collision has been reported
extern int32_t special_prevention_flag;         // no accident banner: the player did not start on deck
extern int16_t my_little_hack;
extern int32_t flols_active_last_step;

// Flight start: the player's slot, the deck record, the catapult crew and every deck object
// sent to its slot by kind. The crew added here are taken off again by the de-initialisation,
// so that the mission's deck list after a flight is the one before it.
void initialise_carrier_controller_data();
void deinitialise_carrier_controller_data();
void initialise_catapult_crew(carrier_deck_record* deck);
// The catapult crew's stations: deck x, y in feet and heading in degrees relative to the ship, by
// crew number (0-15; any other gives 0).
int32_t set_bloke_X_position(int32_t crew);
int32_t set_bloke_Y_position(int32_t crew);
int32_t set_heading(int32_t crew);

// The carrier's start on its route, and the start of an aircraft that begins on its deck.
void initialise_aircraft_carrier(drone_record* carrier);
void initialise_aircraft_carrier_controlled_aircraft(drone_record* aircraft);
void check_carrier_movement_type(drone_record* drone);
void set_carrier_drone_start_position(drone_record* carrier);
void setup_carrier_drone_direction_data(drone_record* carrier);

// One carrier step: sailing, the landing aid, the zones, everything on the deck.
void do_carrier_control(drone_record* carrier);
void update_user_drone_carrier_data(carrier_deck_record* deck);
// A landed AI aircraft becomes a deck aircraft; the deck record's number (0).
int32_t pass_control_to_carrier(drone_record* aircraft);

// 1 when the player's aircraft stands on the deck, with the speed of the carrier's first
// waypoint, the carrier's heading and position; 0 otherwise or without a carrier.
int32_t get_nearest_carrier_position(int32_t* speed, int32_t* heading, int32_t* x, int32_t* y);

// Advances a deck object by its velocity and refreshes its remaining distance.
void move_carrier_based_ground_drone(carrier_object_slot* slot);

// Landing traffic.
int32_t get_landing_in_progress();
int32_t get_parking_in_progress();
int32_t get_preparing_for_landing();
void update_landing_drone(carrier_deck_record* deck);
void process_landing_preparations(carrier_deck_record* deck);
int32_t objects_in_motion(carrier_deck_record* deck);
int32_t objects_within_landing_zone(carrier_deck_record* deck);

// ---- Test hook -------------------------------------------------------------------------------
// Flight-model tests without a carrier drone: while over_deck is set the answer comes from here.
struct nearest_carrier {
    int32_t over_deck;
    int32_t speed, heading, x, y;
};
void set_nearest_carrier(const nearest_carrier& carrier);

} // namespace skarn
