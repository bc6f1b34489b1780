// tests/support/war_model_grid.h
// The war model's grid as a flight keeps it, for tests of what is found through it, and its
// generator written out again, for tests that follow its draws.
#pragma once
#include <cstdint>

#include "library/3dvisual/mobile.h"
#include "source/warmodel/warmodel.h"

namespace test_support {

// Empty map and grid, the grid following the map: a drone placed in the map can be found.
inline void start_war_model_grid()
{
    skarn::initialise_mobile_object_map();
    skarn::initialise_warmodel_map();
    skarn::set_user_place_mobile_object(skarn::war_model_place_mobile_object);
    skarn::set_user_remove_mobile_object(skarn::war_model_remove_mobile_object);
}

// The state before the call is returned; the new one takes the high bits of the first step of
// the shared rule and the high bits of the second.
struct two_step_generator {
    uint32_t state = 1;
    int32_t next()
    {
        uint32_t a = state * 1103515245u + 12345u;
        uint32_t b = a * 1103515245u + 12345u;
        uint32_t s = state;
        state = (a & 0x7FFF0000u) | ((b >> 16) & 0x7FFFu);
        return static_cast<int32_t>(s);
    }
};

} // namespace test_support
