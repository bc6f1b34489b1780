// source/models/contact.cpp
#include "source/models/contact.h"

#include "source/models/model.h"

namespace skarn {

// Nothing is hit and no catapult is near until the ground contact is built.
void skarn_collision_test() {}
void skarn_velocity_check() {}
int32_t check_catapult_proximity() { return 0; }
int32_t validate_catapult() { return 0; }

void jump_to_catapult()
{
    model.ground.locked = 1;
    model_jump_to_catapult = 0;
}

int32_t slam_open_throttle(int32_t) { return 0; }
int32_t slam_shut_throttle(int32_t) { return 0; }
int32_t set_100_percent_mil_power(int32_t) { return 0; }
int32_t set_90_percent_mil_power(int32_t) { return 0; }
int32_t set_80_percent_mil_power(int32_t) { return 0; }
int32_t set_70_percent_mil_power(int32_t) { return 0; }
int32_t set_60_percent_mil_power(int32_t) { return 0; }


int32_t skarn_take_offs;
void notify_skarn_has_taken_off() { skarn_take_offs++; }
} // namespace skarn
