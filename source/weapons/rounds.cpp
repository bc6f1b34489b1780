// source/weapons/rounds.cpp
#include "source/weapons/rounds.h"

#include <cstddef>

#include "library/3dvisual/mobile.h"
#include "library/debug/debug.h"
#include "library/maths/random.h"
#include "source/drone/drone_weapons.h"

namespace skarn {

weapon_round rounds_in_flight[max_rounds_in_flight];
int32_t number_active_rounds;
int32_t max_active_rounds;
int32_t last_round_slot;
int32_t target_locked_device;
weapon_round* last_round;

void initialise_rounds()
{
    for (weapon_round& r : rounds_in_flight)
        r = weapon_round{};
    number_active_rounds = 0;
    max_active_rounds = 0;
    target_locked_device = 0;
}

weapon_round* create_weapon_round()
{
    number_active_rounds++;
    if (number_active_rounds > max_active_rounds)
        max_active_rounds = number_active_rounds;
    if (number_active_rounds > max_rounds_in_flight) {
        debug_log_fatal_short("QL error 0131");
        return nullptr;
    }
    int32_t start = last_round_slot < 0 || last_round_slot > max_rounds_in_flight ? 0 : last_round_slot;
    for (int32_t pass = 0; pass < 2; pass++) {
        const int32_t from = pass == 0 ? start : 0;
        const int32_t to = pass == 0 ? max_rounds_in_flight : start;
        for (int32_t i = from; i < to; i++)
            if (rounds_in_flight[i].type == 0) {
                last_round_slot = i + 1;
                return &rounds_in_flight[i];
            }
    }
    debug_log_fatal_short("Couldn't find empty weapon round slot");
    return nullptr;
}

void update_rounds() {}

void destroy_round(weapon_round* round)
{
    if (!round || round->type == 0)
        return;
    if (drone_record* drone = get_target_as_drone_func(round->launcher))
        notify_drone_round_destroyed(drone, round);
    // A round built with its object (every class but the ballistic) takes it off the map and
    // frees it.
    if (round->instance.world) {
        remove_mobile_object(&round->instance);
        destruct_3d_object(&round->instance);
    }
    if (round == last_round)
        last_round = nullptr;
    *round = weapon_round{};
    number_active_rounds--;
}

weapon_round* round_of_object(const void* object)
{
    auto* p = static_cast<const char*>(object);
    auto* first = reinterpret_cast<const char*>(&rounds_in_flight[0]);
    auto* end = reinterpret_cast<const char*>(&rounds_in_flight[max_rounds_in_flight]);
    if (!p || p < first || p >= end)
        return nullptr;
    weapon_round* round = &rounds_in_flight[(p - first) / static_cast<ptrdiff_t>(sizeof(weapon_round))];
    return &round->instance == object ? round : nullptr;
}

uint32_t two_step_shared_random()
{
    const uint32_t first = lcg_step(&random_number_seed);
    const uint32_t second = lcg_step(&random_number_seed);
    return (first & 0x7FFF0000u) | ((second >> 16) & 0x7FFFu);
}

uint32_t advance_owner_random(uint32_t* state)
{
    const uint32_t value = *state;
    random_number_seed = value;
    *state = two_step_shared_random();
    return value;
}

int32_t round_random(weapon_round* round)
{
    return static_cast<int32_t>(advance_owner_random(&round->seed));
}

} // namespace skarn
