// source/models/contact.cpp
#include "source/models/contact.h"

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/mobile.h"
#include "library/maths/matrix.h"
#include "source/drone/drone.h"
#include "source/drone/shipair.h"
#include "source/models/model.h"

namespace skarn {

// Nothing is hit and no catapult is near until the ground contact is built.
void skarn_collision_test() {}
void skarn_velocity_check() {}
int32_t check_catapult_proximity() { return 0; }
int32_t validate_catapult() { return 0; }

void jump_to_catapult()
{
    // The ground state is locked first and the request flag is then cleared, so one request acts
    // only once.
    model.ground.locked = 1;
    model_jump_to_catapult = 0;
}

void position_skarn_object(int32_t x, int32_t y, int32_t z)
{
    if (!model_3d)
        return;
    // The ship is looked up only while the player's record exists and carries the on-ship flag.
    // Otherwise, or if the lookup yields null, the caller's world coordinates are used.
    const drone_record* ship = user_drone && (user_drone->flags & drone_flag_on_ship) ? get_drone_carrier(user_drone)
                                                                                         : nullptr;
    if (!ship) {
        set_mobile_object(model_3d, x, y, z);
        return;
    }
    // From here x, y and z are ignored. The pose comes from model_rel_vp, which must point to a
    // valid pose whenever a ship was found.
    const viewpoint& frame = ship->position;
    const viewpoint& local = *model_rel_vp;
    viewpoint& world = *model_3d->world;
    // Attitude and offset both go through the ship's frame, so the object turns and moves with the
    // deck.
    mat_mul_3x3_3x3(local.matrix, frame.matrix, world.matrix);
    vec3d at = world_of_relative_offset(frame, local.x, local.y, local.z);
    world.x = at.x;
    world.y = at.y;
    world.z = at.z;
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
