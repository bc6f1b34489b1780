// source/drone/carrier_deck.h
#pragma once
#include <cstddef>
#include <cstdint>

#include "library/3dvisual/clip3d.h"
#include "library/maths/trig.h"
#include "source/drone/catapults.h"
#include "source/drone/deck_paths.h"
#include "source/drone/deck_zones.h"
#include "source/drone/parking.h"

namespace skarn {

struct drone_record;

// One deck aircraft, crew member or tractor; also the player's own deck slot.
struct carrier_object_slot {
    drone_record* drone;         // null: a free slot
    int32_t partner;             // towing tractor or director; crew: the aircraft served (31 player)
    watch_node* watch_list;
    int32_t target_x, target_y, target_z;
    int32_t destination_x, destination_y, destination_z;
    int32_t deck_x, deck_y, deck_z;
    movement_path route;
    movement_path spare_route;
    uint8_t flags;
    path_point* current_route_point;
    exclusion_zone small_zone;
    exclusion_zone route_zone;
    exclusion_zone large_zone;
    int32_t zone_slot;           // -1 none
    int32_t state;
    int32_t return_state;
};

struct crew_station_record {
    binary_angle turn_step;
    uint8_t flags;
    int32_t crew_number;
    int32_t catapult_number;
    int32_t stage;
    int32_t saved_state, saved_stage, saved_deck_x, saved_deck_y, saved_target_x, saved_target_y;
    int32_t saved_flag;
    float fall_angle;
    int32_t struck;
    int32_t launch_bar;
    int32_t last_word;
};

struct tow_bar_record {
    int32_t timer;
    binary_angle angle[2];
    int32_t offset[3];
};

struct aircraft_deck_record {
    int32_t parking_space;   // -1 none
    int32_t catapult;        // -1 none
    int32_t launch_ready;
    int32_t on_lift;
};

constexpr int deck_crew_slots = 16;
constexpr int deck_tractor_slots = 5;
constexpr int deck_aircraft_slots = 32;
constexpr int deck_outline_nodes = 41;
constexpr int player_dependency = 31;
constexpr int max_carrier_objects = 53;

// The deck outline's ten polygons, deck units, in order: bow, port forward, centre, starboard
// aft, stern, port aft, starboard edge (1-7 the deck surface), aircraft outline, crew outline,
// island. The deck control installs them into the record's vertex nodes.
constexpr int deck_outline_polygons = 10;
extern const int32_t deck_outline_polygon_sizes[deck_outline_polygons];
extern const int32_t deck_outline_points[deck_outline_nodes][2];

struct carrier_deck_record {
    drone_record* carrier;
    int32_t initialised;
    carrier_object_slot crew[deck_crew_slots];
    crew_station_record stations[deck_crew_slots];
    carrier_object_slot tractors[deck_tractor_slots];
    tow_bar_record tow_bars[deck_tractor_slots];
    carrier_object_slot aircraft[deck_aircraft_slots];
    aircraft_deck_record aircraft_data[deck_aircraft_slots];
    binary_angle old_carrier_heading;
    vertex_record deck_outline[deck_outline_nodes];
    deck_zone_tables zones;
    parking_space_record parking_spaces[10];
    catapult_record catapults[4];
    int32_t taxi_count, landing_in_progress, parking_in_progress, landing_requested;
    drone_record* landing_aircraft;
    int32_t deck_clear;
};

// One deck object of the mission.
struct carrier_mission_object {
    carrier_mission_object* prev;
    carrier_mission_object* next;
    int32_t number;
    uint8_t flags;           // bit 0: in use
    drone_record* drone;
    int32_t x, y;            // feet
    int32_t speed;           // knots
    int32_t heading;         // degrees relative to the ship
    int32_t state;
    int32_t dependency;      // node number, -1 none, 31 the player
    exclusion_zone small_zone, large_zone;
};

struct carrier_table_entry {
    carrier_mission_object* first;
    drone_record* carrier;
};

extern carrier_deck_record carrier_contents;
extern carrier_table_entry carrier_mission_carrier_data[1];

enum carrier_object_kind : int32_t {
    carrier_kind_none, carrier_kind_aircraft, carrier_kind_crew, carrier_kind_tractor,
    carrier_kind_carrier
};
// The deck kind of a 3D object number.
int32_t get_carrier_object_kind(int32_t object);

drone_record* get_carrier_drone();

// The mission's deck object list. The appends return 1, or 0 when the list holds 53 nodes.
int32_t initialise_carrier_object_data(drone_record* drone);
int32_t create_aircraft_carrier(drone_record* drone);
void initialise_carrier_mission_data();
int32_t add_drone_to_carrier_formation(drone_record* carrier, int32_t object, int32_t x, int32_t y,
                                       int32_t heading, int32_t speed, int32_t state,
                                       int32_t dependency);
int32_t add_carrier_mission_data(drone_record* carrier, int32_t x, int32_t y, int32_t heading,
                                 int32_t speed, int32_t state, int32_t dependency);
int32_t initialise_aircraft_on_aircraft_carrier(drone_record* aircraft, int32_t carrier_id,
                                               int32_t number);
// The planner links an aircraft's first waypoint to the carrier: a node for it, numbered into
// the waypoint. Returns its node number, or -1 when the waypoint names another carrier.
int32_t update_aircraft_on_aircraft_carrier(drone_record* aircraft, int32_t carrier_id);
// The default deck: crew (916, the second 1307), then tractors, all at the deck's origin.
void setup_aircraft_carrier_formation(drone_record* carrier, int32_t crew, int32_t tractors);
binary_angle get_old_carrier_heading(const drone_record* drone);
int32_t remove_object_from_carrier_data(int32_t number);
void reorder_carrier_mission_data();
void destroy_carrier_mission_carrier_data(carrier_mission_object** head);
void assign_carrier_zones();
// One line of the carrier section for node number; 0 when there is no such node.
int32_t get_carrier_mission_data_string(drone_record* carrier, char* text, int32_t number);

// Planner accessors on the planner's current drone, the carrier. Each text takes its buffer's
// size and holds at most size - 1 characters and the terminator.
int32_t get_object_initial_x(int32_t number, char* text, size_t size);
int32_t get_object_initial_y(int32_t number, char* text, size_t size);
int32_t get_object_initial_speed(int32_t number, char* text, size_t size);
int32_t get_object_initial_heading(int32_t number, char* text, size_t size);
int32_t get_object_initial_state(int32_t number);
int32_t get_object_initial_dependency(int32_t number);
void set_object_initial_x(int32_t number, int32_t value);
void set_object_initial_y(int32_t number, int32_t value);
void set_object_initial_speed(int32_t number, int32_t value);
void set_object_initial_heading(int32_t number, int32_t value);
void set_object_initial_state(int32_t number, int32_t value);
void set_object_initial_dependency(int32_t number, int32_t value);
const char* get_object_id_string(int32_t number);
int32_t write_carrier_objects_list(char* text, size_t size);
int32_t get_available_dependencies(char* text, size_t size, int32_t excluded, int32_t* numbers);

// The flight-start transfer of the list into the deck slots.
void assign_plane_to_carrier(carrier_mission_object* node, int32_t carrier);
void assign_bloke_to_carrier(carrier_mission_object* node, int32_t carrier);
void assign_towing_vehicle_to_carrier(carrier_mission_object* node, int32_t carrier);
void assign_dependencies();
void clear_carrier_data();

// Takes an aircraft off the carrier's deck list while a carrier mission is loaded.
void remove_aircraft_from_carrier_data(drone_record* carrier, drone_record* aircraft);

} // namespace skarn

// The player's own deck slot (user_drone_carrier_data) is the deck control's.
#include "source/drone/carrier_control.h"
