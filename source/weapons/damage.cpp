// source/weapons/damage.cpp
#include "source/weapons/damage.h"

#include <cstdio>

#include "source/calllog.h"

namespace skarn {

int32_t friendly_fire_flag;
int32_t chicken_time;

static void note_round_call(const char* name, const vec3d* at, const weapon_round* round)
{
    char detail[80];
    std::snprintf(detail, sizeof(detail), "weapon %d at %d %d %d", round ? round->type : 0, at ? at->x : 0,
                  at ? at->y : 0, at ? at->z : 0);
    note_call(name, detail);
}

void damage_anything_in_range(const vec3d* position, weapon_round* round)
{
    note_round_call("damage_anything_in_range", position, round);
}

void do_damage_to_mobile_object(object_3d_instance*, weapon_round* round, const vec3d* position)
{
    note_round_call("do_damage_to_mobile_object", position, round);
}

void do_damage_to_ground_object(ground_object_entry*, const vec3d* hit, weapon_round* round, const vec3d*)
{
    note_round_call("do_damage_to_ground_object", hit, round);
}

} // namespace skarn
