// source/drone/shipair.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/maths/matrix.h"

namespace skarn {

struct drone_record;
struct object_3d_instance;

// ---- Ships carrying aircraft as sub-objects ----------------------------------------------------
// A ship drone whose shape has empty sub-object slots carries aircraft drones there: a carried
// aircraft is drawn as one of the ship's sub-objects at its slot's pose, moves with the ship,
// leaves it on take-off and goes back into a slot on landing. This is apart from the player's
// carrier deck, which has a record of its own. Nothing registers a ship in a normal flight.

constexpr int32_t max_carrier_ships = 3;
constexpr int32_t max_carrier_slots = 9;
constexpr uint8_t no_carrier = 255;         // carrier index and slot of a drone on no ship

struct carrier_ship_record {
    uint8_t free_slot_count;
    uint8_t slot_count;                             // at most 9
    uint8_t slot_sub_objects[max_carrier_slots];    // sub-object index in the ship's object, 255 none
    drone_record* ship;
    drone_record* slot_aircraft[max_carrier_slots]; // none when free
    viewpoint slot_poses[max_carrier_slots];        // relative to the ship
};

extern carrier_ship_record carriers[max_carrier_ships];
extern int32_t number_carriers;

// Empties the table: no ships, every record cleared.
void initialise_aircraft_carriers();

// Registers a ship with up to 9 of its object's empty sub-object slots; a fourth ship, or one
// without an empty slot, is not registered.
void register_ship(drone_record* ship);
// Puts the aircraft into the highest free slot of the first ship with room: 1, or 0 for none.
int32_t register_carrier_aircraft(drone_record* aircraft);
void drone_take_off_from_carrier(drone_record* aircraft);
void drone_land_on_carrier(drone_record* aircraft);
// The world position of the aircraft's slot: 1, or 0 (point unchanged) when it has none.
int32_t get_carrier_aircraft_landing_point(const drone_record* aircraft, vec3d& point);

drone_record* get_drone_carrier(const drone_record* aircraft);     // none when not on a ship
int32_t get_drone_carrier_speed(const drone_record* aircraft);     // 0 when not on a ship
uint32_t get_drone_carrier_heading(const drone_record* aircraft);  // 0 when not on a ship
// The ship's height plus its shape's deck height; 0 when not on a ship.
int32_t get_drone_carrier_deck_level(const drone_record* aircraft);

bool object_is_carrier(const object_3d_instance* instance);
// For a registered ship's object: the aircraft or the contact point is at or above its deck.
bool drone_has_landed(const drone_record* aircraft, const object_3d_instance* instance, const vec3d& contact);
// The free slot nearest the aircraft in the ship's frame, or 255.
int32_t get_nearest_available_landing_index(const drone_record* aircraft, const object_3d_instance* instance);

// The player's aircraft on a ship.
extern viewpoint model_rel_vp_instance;
extern viewpoint* model_rel_vp;             // the player's pose relative to the ship
void set_up_user_on_carrier();
void place_user_on_carrier(object_3d_instance* instance);
void swap_drone_carrier_slots(drone_record* a, drone_record* b);

// A position relative to the frame turned into the world by its axes and added to its position.
vec3d world_of_relative_offset(const viewpoint& frame, int32_t x, int32_t y, int32_t z);
// The pose's position in the frame's axes: each row of the frame's matrix times the offset.
void get_relative_offset(const viewpoint& frame, const viewpoint& pose, vec3d& offset);
// The pose relative to the frame: turned about the vertical by the heading between them.
void get_relative_viewpoint(const viewpoint& frame, const viewpoint& pose, viewpoint& relative);

} // namespace skarn
