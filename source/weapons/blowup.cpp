// source/weapons/blowup.cpp
#include "source/weapons/blowup.h"

#include <cstdio>

#include "library/maths/matrix.h"
#include "source/calllog.h"
#include "source/weapons/rounds.h"

namespace skarn {

void blow_up_mobile_object(object_3d_instance* object, int32_t)
{
    char at[64] = "";
    if (object && object->world)
        std::snprintf(at, sizeof(at), "%d %d %d", object->world->x, object->world->y, object->world->z);
    note_call("blow_up_mobile_object", at);
}

void partly_blow_up_mobile_object(object_3d_instance*, int32_t) { note_call("partly_blow_up_mobile_object"); }

static void note_at(const char* name, const vec3d* position)
{
    char at[64] = "";
    if (position)
        std::snprintf(at, sizeof(at), "%d %d %d", position->x, position->y, position->z);
    note_call(name, at);
}

void blow_up_ground_object(ground_object_entry*, const vec3d* position) { note_at("blow_up_ground_object", position); }

void partly_blow_up_ground_object(ground_object_entry*, const vec3d* position)
{
    note_at("partly_blow_up_ground_object", position);
}

void blow_up_weapon_object(weapon_round*, int32_t, int32_t, const vec3d* position)
{
    note_at("blow_up_weapon_object", position);
}

} // namespace skarn
