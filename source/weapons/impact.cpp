// source/weapons/impact.cpp
#include "source/weapons/impact.h"

#include "library/3dvisual/3dbuild.h"
#include "library/maths/trig.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"

namespace skarn {

// Each component is read before it is written, so out may be the same vector as start or offset.
// The 0.0 it returns carries no result.
double compute_rocket_trajectory(const vec3d* offset, const vec3d* start, vec3d* out)
{
    // Positions wrap like 32-bit words, as every world offset does.
    out->x = static_cast<int32_t>(static_cast<uint32_t>(start->x) + static_cast<uint32_t>(offset->x));
    out->y = static_cast<int32_t>(static_cast<uint32_t>(start->y) + static_cast<uint32_t>(offset->y));
    out->z = static_cast<int32_t>(static_cast<uint32_t>(start->z) + static_cast<uint32_t>(offset->z));
    return 0.0;
}

static int32_t has_position(const weapon_round* round)
{
    // range_to and seconds_at_speed make no checks of their own and rely on this test: it keeps
    // type a valid index into weapons_data and instance.world non-null. The null test comes first
    // because the others read through round.
    return round && round->type > 0 && round->type < weapon_types && round->instance.world;
}

static int32_t range_to(const weapon_round* round, target_handle* target)
{
    const vec3d* t = get_target_pos(target);
    vec3d d{};
    // Reads the world record's x, y and z as one vec3d, so those fields must stay adjacent and
    // laid out as vec3d has them.
    sub_vectors(t, reinterpret_cast<const vec3d*>(&round->instance.world->x), &d);
    return get_3d_range(d.x, d.y, d.z);
}

// Whole seconds at the round type's speed; a speed of 0 or less gives 0.
static int32_t seconds_at_speed(const weapon_round* round, int32_t range)
{
    const int32_t speed = weapons_data[round->type].speed;
    // The division drops the fraction: a range of 2500 at speed 1000 gives 2, and a range below
    // the speed gives 0, the same answer as for a round without speed.
    return speed > 0 ? range / speed : 0;
}

int32_t current_weapon_time_till_impact()
{
    if (!has_position(last_round) || current_target.type == target_kind_none)
        return 0;
    return seconds_at_speed(last_round, range_to(last_round, &current_target));
}

int32_t time_till_impact()
{
    return current_weapon_time_till_impact();
}

int32_t get_time_till_weapon_impacts(weapon_round* round)
{
    // The round is tested before the target, so with neither the answer is 0, not -1.
    if (!has_position(round))
        return 0;
    if (current_target.type == target_kind_none)
        return -1;
    return seconds_at_speed(round, range_to(round, &current_target));
}

int32_t get_range_till_weapon_impacts(weapon_round* round, int32_t fallback)
{
    if (!has_position(round))
        return fallback;
    if (current_target.type == target_kind_none)
        return -1;
    return range_to(round, &current_target);
}

// The round's own target: only a guided round that was given one has it.
static target_handle* own_target(weapon_round* round)
{
    // The class is tested before words.guided is read, because those words are used here for class
    // 2 rounds only.
    if (!has_position(round) || weapons_data[round->type].round_class != 2)
        return nullptr;
    if (!(round->words.guided.target_flags & round_has_target_bit))
        return nullptr;
    return &round->words.guided.target;
}

int32_t get_time_till_weapon_impacts_its_target(weapon_round* round)
{
    target_handle* target = own_target(round);
    if (!target)
        return 0;
    if (target->type == target_kind_none)
        return -1;
    return seconds_at_speed(round, range_to(round, target));
}

int32_t get_range_till_weapon_impacts_its_target(weapon_round* round)
{
    target_handle* target = own_target(round);
    if (!target)
        return 0;
    if (target->type == target_kind_none)
        return -1;
    return range_to(round, target);
}

void get_calculated_weapon_intercept_point(vec3d* out)
{
    target_handle* target = &current_target;
    switch (target->type) {
    case target_kind_none:
        *out = {0, 0, 0};
        return;
    case target_kind_ground_object:
    case target_kind_fixed_point:
        *out = *get_target_pos(target);
        return;
    case target_kind_mobile_object:
        break;
    // A kind not listed above leaves out as the caller passed it.
    default:
        return;
    }
    // A mobile target: where it is now, and for an air target led along its nose by the
    // distance it covers in the seconds the round still needs.
    const vec3d at = *get_target_pos(target);
    *out = at;
    if (get_target_classification(target) != 2)
        return;
    const auto* object = static_cast<const object_3d_instance*>(target->object);
    // Elements 3 to 5, the second row of the matrix, give the nose direction as q31 fractions.
    const int32_t* forward = object->world->matrix + 3;
    // Speed times seconds can pass 32 bits, so the product is formed in 64 and then held within
    // plus or minus 0x7FFFFFFF. With 0 seconds left the lead is 0 and the point stays at the
    // present position.
    const int64_t lead = int64_t{get_target_speed(target)} * time_till_impact();
    const int64_t limit = 0x7FFFFFFF;
    const int32_t distance = static_cast<int32_t>(lead > limit ? limit : lead < -limit ? -limit : lead);
    // A forward component of 0x40000000 is one half, so a distance of 1000 moves the point 500
    // along that axis.
    vec3d step{q31_mul(forward[0], distance), q31_mul(forward[1], distance), q31_mul(forward[2], distance)};
    compute_rocket_trajectory(&step, &at, out);
}

} // namespace skarn
