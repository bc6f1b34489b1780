// source/drone/deck_crew.h
#pragma once
#include <cstdint>

#include "library/maths/trig.h"

namespace skarn {

struct carrier_deck_record;

// The sixteen deck-crew members, four per catapult: crew n serves catapult n / 4. Within a
// group the first (0, 4, 8, 12) directs an aircraft, the second (1, 5, 9, 13) is the launch
// signaller and the other two hook the aircraft to the catapult. Crew 13 also serves the
// player's aircraft, whose partner index is 31. Positions are deck coordinates; the crew keep
// world headings.

// Globals of the crew, reset by initialise_humans.
extern int32_t last_plane;                  // catapult 2's queue step
extern int32_t my_first_time;               // crew 9's first launch signal is still to come
extern int32_t handle_the_two_wingman_case;
extern int32_t global_at_position_one, global_at_position_two;
extern int16_t user_can_now_jump_to_cat;    // the player may use the jump-to-catapult command
extern int32_t bloke_counter;               // crew decisions are taken from this tick on
extern int32_t plot_status;                 // the last route plot's result in this crew step
extern carrier_deck_record* global_carrier_data;
extern int32_t left_margin, right_margin;   // degrees either side of a nose a director may stand
extern int32_t radius_increase;

constexpr int32_t crew_player_partner = 31;

// The stations: each writes the crew member's target point, and nothing for a crew number
// outside its list.
void set_first_bloke_points(carrier_deck_record* deck, int32_t crew);
void Set_takeoff_position(carrier_deck_record* deck, int32_t crew);
void set_landing_positions(carrier_deck_record* deck, int32_t crew);
void set_non_dynamic_cat_crew_nose_wheel_way_point(carrier_deck_record* deck, int32_t crew);
void set_secondary_goto_points(carrier_deck_record* deck, int32_t crew);
// The crew member's home point from the deck control's stations, in deck units.
void set_home_target(carrier_deck_record* deck, int32_t crew);

// The first carrier step's placement and each carrier step of the crew.
void initialise_humans(carrier_deck_record* deck);
void update_humans(carrier_deck_record* deck, int32_t carrier, int32_t test_timer);

// Walking speed toward the player's aircraft: the closer, the faster (not capped).
int32_t set_the_bloke_speed(carrier_deck_record* deck, int32_t crew);
// 1 when crew 13 gives the player's launch signal: the catapult is ready.
int32_t check_catapult_clear();
// 1 when any crew member is in a state other than 0 and 34.
int32_t blokes_in_motion(carrier_deck_record* deck);
// 1 when a lies within t degrees of b on either side, ends included.
int32_t check_the_angle(binary_angle a, binary_angle b, int32_t t);

void get_directors_next_plane(carrier_deck_record* deck, int32_t crew);
// Advances catapult queues for the groups 1, 5, 9 and 13; other values do nothing.
void set_the_next_plane_up(carrier_deck_record* deck, int32_t group);
binary_angle Get_first_director_heading(carrier_deck_record* deck, int32_t crew);
binary_angle set_signal_takeoff_heading(carrier_deck_record* deck);

// The crew member who must direct an aircraft slot (31 the player): 12 for the player, 13 for
// an aircraft with a parking space, else the director of its catapult; -1 when it has neither.
int32_t assign_human_to_aircraft(carrier_deck_record* deck, int32_t aircraft);
// Makes the first idle crew member a route director for the aircraft at (x, y): 1, or 0 when
// none is idle.
int32_t assign_director_to_route(carrier_deck_record* deck, int32_t aircraft, int32_t x, int32_t y);
void set_up_blokes_after_jump_to_catapult(carrier_deck_record* deck);
void reset_the_previous_state_of_affairs(carrier_deck_record* deck, int32_t crew);

// Hazards of the player's jet on the deck.
void work_out_that_avoidance_point(carrier_deck_record* deck, int32_t crew);
void club_me_with_that_wing(carrier_deck_record* deck, int32_t crew);
void handle_the_killing_fields(carrier_deck_record* deck, int32_t crew);
void suck_that_bugger_up(carrier_deck_record* deck, int32_t crew);
// Shared steps of the crew's logic. A signal: starts the action with its move state and is done
// once the human model has moved the move state on. A walk: action 2 while farther than the
// distance from the target, else action 0 and true.
struct human_record;
bool signal_finished(human_record* h, int32_t action, int32_t move);
bool walked_within(carrier_deck_record* deck, int32_t crew, human_record* h, int32_t distance);

// Distance from the crew member to the player's aircraft on the deck.
int32_t distance_from_player(const carrier_deck_record* deck, int32_t crew);
// The player's heading relative to the ship.
binary_angle player_deck_heading(const carrier_deck_record* deck);

} // namespace skarn
