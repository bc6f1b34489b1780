// source/drone/steam.h
#pragma once
#include <cstdint>

namespace skarn {

// Catapult steam and the deck accident display.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
extern int32_t carrier_accident;
void display_carrier_accident_graphics();

// The steam of the player's catapult launch; until the deck effects are built the calls are
// counted.
void activate_user_cat_steam();
extern int32_t user_cat_steam_launches;

struct carrier_deck_record;
// The four steam channels, one per catapult: on, and not yet begun (1 while idle). The deck
// control switches them all off at flight start.
extern int32_t draw_the_steam_on_one, draw_the_steam_on_two, draw_the_steam_on_three, draw_the_steam_on_four;
extern int32_t first_time_thru_one, first_time_thru_two, first_time_thru_three, first_time_thru_four;
// Runs the steam channels at the end of each carrier step; nothing is drawn until the steam is
// built.
void draw_steam(carrier_deck_record* deck);

} // namespace skarn
