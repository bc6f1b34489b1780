// source/models/fuel.h
#pragma once
#include <cstdint>

#include "source/models/model.h"

namespace skarn {

// The fuel tanks of the player's aircraft: six internal tanks and up to three external ones on
// pod stations 0, 2 and 4. The engines draw from the tank the feed sequence makes active; fuel
// is never moved between tanks.

extern int32_t active_left_engine_tank, active_right_engine_tank;     // tank index 0-8
extern int32_t left_engine_fuel_stage, right_engine_fuel_stage;       // 0-3 of the internal feed
extern int32_t external_tank_empty[3];
// Internal tanks 1-6 at the chosen level, then a small and a large external tank.
extern float initial_fuel_levels[8];
extern int32_t internal_fuel_jettison_in_progress, internal_fuel_jettison_complete;
extern float internal_fuel_jettison_timer;                              // seconds
extern float left_internal_fuel_jettison_rate, right_internal_fuel_jettison_rate;  // 0..1

constexpr int32_t fuel_load_levels = 5;
// lb in tanks 1-6 by fuel-load level.
extern const float fuel_load_table[fuel_load_levels][6];
constexpr double small_external_tank_fuel = 2250.0, large_external_tank_fuel = 3250.0;
constexpr double world_units_per_nautical_mile = 1555456.0;

void initialise_fuel_tanks(fuel_block* fuel);
void check_for_external_tanks();
void initialise_fuel_levels();
void fill_all_fuel_tanks();
void set_tank_properties(fuel_tank_record* tank, int32_t number, double fuel, int32_t flag);
double get_current_internal_fuel();
double get_current_external_fuel();
// Checks the external tanks and stores and returns the totals.
double get_all_Skarn_fuel();
// Once per frame after the flight model's step: the feed sequence and the dump.
void determine_fuel_tank_status();

// The payload screen's default load, lb, by the user task's lead route; sets current_fuel_load.
double get_default_fuel_load();
// The same for a route length in world units, or for no user task or lead drone.
double get_default_fuel_load_for_route(int32_t have_route, double route_length);
// The total of a level 0-4; 0 for any other.
double select_fuel_load(int32_t level);

void initiate_internal_fuel_jettison();
void update_internal_fuel_jettison_rate();

} // namespace skarn
