// source/drone/steam.cpp
#include "source/drone/steam.h"

namespace skarn {

int32_t user_cat_steam_launches;

void activate_user_cat_steam() { user_cat_steam_launches++; }

} // namespace skarn
