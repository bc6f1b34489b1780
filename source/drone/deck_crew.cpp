// source/drone/deck_crew.cpp
#include "source/drone/deck_crew.h"

namespace skarn {

int32_t assign_director_to_route(carrier_deck_record*, int32_t, int32_t, int32_t)
{
    return 0;
}

int32_t check_catapult_clear() { return 0; }

} // namespace skarn
