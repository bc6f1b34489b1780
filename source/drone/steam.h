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

} // namespace skarn
