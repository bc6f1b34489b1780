// source/drone/human_actions.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct human_record;
struct carrier_object_slot;
struct crew_station_record;

// The step of one infantry human or passenger, and of one deck crew member walking to the deck
// point (x, y) at the speed; both run the move states after their action state.
void perform_action_states(drone_record* human);
void carrier_perform_action_states(drone_record* human, int32_t x, int32_t y, int32_t speed, drone_record* carrier,
                                   carrier_object_slot* slot, const crew_station_record* station);

// Orders: 3 sends the human to its cover point, any other order becomes its action state.
void give_order_to_formation(drone_record* leader, int32_t order);
void give_order_to_man(drone_record* human, int32_t order);
void tell_troops_to_want_to_board(drone_record* leader);
// An enemy aircraft within 5,000 ft or a ground target within 2,500 ft.
bool leader_check_for_threats(drone_record* leader);
// A shown muzzle flash counts down and is taken off again after one step.
void update_muzzle_flash(human_record* h);

void find_target_and_fire(drone_record* human);
void human_acquire_air_or_ground_target(drone_record* drone);
bool human_acquire_air_target(drone_record* drone);
bool human_acquire_ground_target(drone_record* drone);
// Releases a target outside minimum .. maximum (horizontal); true while one is kept.
bool release_target_if_out_of_range(drone_record* drone, int32_t minimum, int32_t maximum);

int32_t make_human_fire(drone_record* drone);   // 1 after a shot
bool human_can_fire(drone_record* drone, int32_t weapon);
int32_t non_randomiser(int32_t weapon, int32_t load, drone_record* target);

} // namespace skarn
