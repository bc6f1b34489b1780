// source/drone/dweapons.cpp
#include "source/drone/dweapons.h"

#include <cstring>

#include "source/drone/drone.h"
#include "source/calllog.h"

namespace skarn {

// Resets a drone's weapon state and keeps its armed flags in step with its loads. The reset
// empties all slots and clears drone_flag_armed, so a drone counts as armed only after slots have
// been loaded and check_drone_weapon_supply has run. Several other functions here just note their
// call.
void initialise_drone_weapons(drone_record* drone)
{
    drone->weapon_bytes = 0;
    drone->weapon_byte = 0;
    drone->reaction_time = 0;
    std::memset(&drone->own_handle, 0, sizeof(drone->own_handle));
    drone->own_handle.type = target_kind_mobile_object;
    drone->own_handle.object = &drone->object;
    drone->target = nullptr;
    drone->chaff_decoy = nullptr;
    drone->flare_decoy = nullptr;
    drone->last_round = nullptr;
    drone->attention_level = 0;
    drone->dead = 0;
    drone->current_weapon_type = 0;
    std::memset(drone->weapon_ranges, 0, sizeof(drone->weapon_ranges));
    std::memset(drone->weapon_slots, 0, sizeof(drone->weapon_slots));
    // 255 lies outside slots 0 to 4, so it cannot be mistaken for a real slot.
    drone->current_weapon_slot = 255;
    drone->flags &= ~(drone_flag_attacking | drone_flag_bombs_gone | drone_flag_armed | drone_flag_one_weapon);
    drone->flags |= drone_flag_has_air_weapons | drone_flag_has_ground_weapons;
}

void initialise_drone_specific_weapons(drone_record*) {}

void reinitialise_wingmen_drones() { note_call("reinitialise_wingmen_drones"); }
void init_laser_bomb_data() { note_call("init_laser_bomb_data"); }

int32_t get_drone_weapon_type(drone_record* drone)
{
    if (!drone->target)
        return 0;
    return drone->current_weapon_type;
}

void kill_drone(drone_record* drone)
{
    note_call("kill_drone");
    drone->dead = 1;
    drone->object.flags |= instance_destroyed;
}

void check_drone_weapon_supply(drone_record* drone)
{
    int32_t loaded = 0, slot = 0;
    for (int32_t i = 0; i < 5; i++)
        if (drone->weapon_slots[i].load > 0) {
            loaded++;
            slot = i;
        }
    // Both flags are cleared first, so a drone that has just used its last load loses them. A
    // drone not allowed to fire stays unarmed however much it carries.
    drone->flags &= ~(drone_flag_armed | drone_flag_one_weapon);
    if (loaded && !(drone->flags & drone_flag_not_allowed_to_fire))
        drone->flags |= drone_flag_armed;
    // With loads {0, 2, 0, 0, 0} slot 1 becomes current. With none or several loaded, the earlier
    // selection stays.
    if (loaded == 1) {
        drone->flags |= drone_flag_one_weapon;
        drone->current_weapon_slot = static_cast<uint8_t>(slot);
        drone->current_weapon_type = drone->weapon_slots[slot].weapon_type;
    }
}

void notify_drone_targeted(drone_record*, drone_record*) { note_call("notify_drone_targeted"); }
void notify_drone_fired_at(drone_record*, drone_record*) { note_call("notify_drone_fired_at"); }

} // namespace skarn
