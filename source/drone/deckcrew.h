// source/drone/deckcrew.h
#pragma once
#include <cstdint>

namespace skarn {

struct carrier_deck_record;
// The deck crew's flags that the catapult start positions set.
extern int16_t user_can_now_jump_to_cat;    // the player may use the jump-to-catapult command
extern int32_t last_plane, my_first_time, handle_the_two_wingman_case;

// The crew member who must direct an aircraft slot (31 the player): 12 for the player, 13 for
// an aircraft with a parking space, else the director of its catapult; -1 when it has neither.
int32_t assign_human_to_aircraft(carrier_deck_record* deck, int32_t aircraft);
// The crew's first placement and their step; the crew stand where they were put until their
// logic is built, so none of them is in motion.
void initialise_humans(carrier_deck_record* deck);
void update_humans(carrier_deck_record* deck, int32_t carrier, int32_t test_timer);
int32_t blokes_in_motion(carrier_deck_record* deck);

} // namespace skarn
