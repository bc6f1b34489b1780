// source/drone/steam.cpp
#include "source/drone/steam.h"

#include "source/calllog.h"

namespace skarn {

int32_t carrier_accident;

void display_carrier_accident_graphics() { note_call("display_carrier_accident_graphics"); }

int32_t user_cat_steam_launches;

void activate_user_cat_steam() { user_cat_steam_launches++; }

int32_t draw_the_steam_on_one, draw_the_steam_on_two, draw_the_steam_on_three, draw_the_steam_on_four;
int32_t first_time_thru_one, first_time_thru_two, first_time_thru_three, first_time_thru_four;

void draw_steam(carrier_deck_record*) {}

} // namespace skarn
