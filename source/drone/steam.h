// source/drone/steam.h
#pragma once
#include <cstdint>

namespace skarn {

// The steam of the player's catapult launch; until the deck effects are built the calls are
// counted.
void activate_user_cat_steam();
extern int32_t user_cat_steam_launches;

} // namespace skarn
