// source/warmodel/target_search.cpp
#include "source/warmodel/target_search.h"

#include <initializer_list>

#include "library/maths/matrix.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/gameplay/gameplay.h"
#include "source/warmodel/warmodel.h"

namespace skarn {

static target_handle* first_in_range(const vec3d* at, int32_t side, int32_t minimum, int32_t maximum, bool air)
{
    for (int32_t i = 0; i < last_drone_cntr; i++) {
        drone_record& d = drone_data[i];
        if (!d.in_use || d.dead || (d.object.flags & instance_destroyed) || !d.task || d.task->side != side)
            continue;
        const bool is_air = d.drone_class == 1 || d.drone_class == 2;
        if (is_air != air || d.drone_class == 0)
            continue;
        const int64_t dx = int64_t{d.position.x} - at->x, dy = int64_t{d.position.y} - at->y;
        const int64_t range2 = dx * dx + dy * dy;
        if (range2 < int64_t{minimum} * minimum || range2 > int64_t{maximum} * maximum)
            continue;
        return &d.own_handle;
    }
    return nullptr;
}

target_handle* get_random_air_target_in_range(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum)
{
    return first_in_range(position, side, minimum, maximum, true);
}

target_handle* get_random_ground_target_in_range(const vec3d* position, int32_t side, int32_t minimum, int32_t maximum)
{
    return first_in_range(position, side, minimum, maximum, false);
}

target_handle* get_random_ground_target_in_sector(const vec3d*, int32_t x_sector, int32_t y_sector, int32_t side)
{
    const war_model_sector_side* record = get_war_model_sector_side(x_sector, y_sector, side);
    if (!record)
        return nullptr;
    const int32_t listed = record->ground_count < war_model_list_size ? record->ground_count : war_model_list_size;
    if (listed == 0)
        return nullptr;
    return record->ground_list[war_model_random() % listed];
}

target_handle* get_random_air_defense_target(const vec3d* position, int32_t side, int32_t, int32_t)
{
    const int32_t x_sector = position->x >> 22, y_sector = position->y >> 22;
    if (const war_model_sector_side* record = get_war_model_sector_side(x_sector, y_sector, side)) {
        const int32_t listed = record->ground_count < war_model_list_size ? record->ground_count : war_model_list_size;
        for (int32_t i = 0; i < listed; i++) {
            target_handle* t = record->ground_list[i];
            const drone_record* d = t->type == target_kind_mobile_object ? get_target_as_drone_func(t) : nullptr;
            if (d && get_effective_task_type(d) == 19)
                return t;
        }
    }
    if (x_sector < 0 || x_sector >= war_model_sectors || y_sector < 0 || y_sector >= war_model_sectors ||
        gameplay_data[x_sector * war_model_sectors + y_sector] != side)
        return nullptr;
    const gameplay_sector_sites& sites = gameplay_sites[x_sector * war_model_sectors + y_sector];
    for (const auto* pair : {sites.aaa, sites.sam})
        for (int32_t i = 0; i < gameplay_site_slots && pair[i]; i++)
            if (!get_target_status(pair[i]->own_target))
                return pair[i]->own_target;
    return nullptr;
}

} // namespace skarn
