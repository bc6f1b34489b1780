// source/drone/steam.cpp
#include "source/drone/steam.h"

#include "source/calllog.h"

namespace skarn {

int32_t carrier_accident;

void display_carrier_accident_graphics() { note_call("display_carrier_accident_graphics"); }

int32_t user_cat_steam_launches;

void activate_user_cat_steam() { user_cat_steam_launches++; }

} // namespace skarn
