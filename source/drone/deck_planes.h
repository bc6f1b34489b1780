// source/drone/deck_planes.h
#pragma once
#include <cstdint>

namespace skarn {

struct carrier_deck_record;
struct carrier_object_slot;
struct drone_record;

// The deck aircraft: AI aircraft held in the deck's aircraft slots, kept in deck coordinates and
// placed in the world every carrier step. States: 0 stowed or parked, 2 towed, 3 led by a
// director, 4 launch run, 5 rising, 22 wants its catapult, 23 wants a director, 27 wants a
// parking space, 35 giving way, 38 rolling out after a landing.
extern int32_t first_time;

// Speeds, 432 per knot.
constexpr int32_t deck_taxi_speed = 2160;           // 5 kt
constexpr int32_t deck_launch_speed = 51840;        // 120 kt
constexpr int32_t deck_rise_speed = 1296;           // 3 kt
// Where a landed aircraft is led to be parked (100 ft to starboard, 60 ft aft).
constexpr int32_t ai_parking_point_x = 25600, ai_parking_point_y = -15360;

void initialise_dynamic_planes(carrier_deck_record* deck);
void update_dynamic_planes(carrier_deck_record* deck, int32_t carrier, int32_t test_timer);
void process_dynamic_plane(carrier_deck_record* deck, int32_t slot);
void handle_plane_on_lift(carrier_deck_record* deck, int32_t slot);
void update_dynamic_plane_on_tow(carrier_deck_record* deck, int32_t tractor, int32_t slot);
int32_t planes_in_motion(carrier_deck_record* deck);

// Deck geometry: the exact distance and the bearing (0x80000000 straight astern) between points.
int32_t deck_distance(int32_t x0, int32_t y0, int32_t x1, int32_t y1);
uint32_t deck_bearing(int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The world position of a deck object from its deck position: turned by the carrier's heading,
// added to the carrier's position, at deck z + 65 ft less the shape's vertical offset. The drone
// moves in the mobile-object map only when its sector changes.
void deck_world_position(const drone_record* carrier, const carrier_object_slot* slot, const drone_record* drone,
                         int32_t out[3]);
void place_deck_object_in_world(const drone_record* carrier, const carrier_object_slot* slot, drone_record* drone);

} // namespace skarn
