// source/drone/steam.h
#pragma once
#include <cstdint>

namespace skarn {

struct carrier_deck_record;

// Catapult steam: four channels, one per catapult, each trailing a plume behind the aircraft it
// follows until that aircraft passes the channel's stop line. Channel four follows the player
// when the_user_is_launching is set. The deck control switches them all off at flight start.
extern int32_t draw_the_steam_on_one, draw_the_steam_on_two, draw_the_steam_on_three, draw_the_steam_on_four;
extern int32_t which_plane_one, which_plane_two, which_plane_three, which_plane_four;
extern int32_t first_time_thru_one, first_time_thru_two, first_time_thru_three, first_time_thru_four;
extern int32_t the_user_is_launching;

// Deck y (world units) at which each channel's steam ends, catapults 0 to 3.
extern const int32_t steam_stop_lines[4];

// The player's launch from catapult 3, called by the flight model as the aircraft is released.
void activate_user_cat_steam();
// A deck aircraft's launch run starts: the catapult's channel follows the aircraft slot.
void start_catapult_steam(int32_t catapult, int32_t slot);
// Runs the four channels, at the end of each carrier step.
void draw_steam(carrier_deck_record* deck);

// The red banner shown while an AI aircraft's accident on the deck ends the mission.
extern int32_t carrier_accident;
void display_carrier_accident_graphics();
// Draws a text centred on the cockpit screen, a quarter of the way down.
void do_carrier_info_text(const char* text, int32_t colour);

} // namespace skarn
