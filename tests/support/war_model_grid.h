// tests/support/war_model_grid.h
// The war model's grid as a flight keeps it, for tests of what is found through it, and its
// generator written out again, for tests that follow its draws.
#pragma once
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "library/3dvisual/mobile.h"
#include "source/drone/drone.h"
#include "source/weapons/weapons.h"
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

// Empty while the grid agrees with a recount of the map over the drones: for each sector and side
// the air and ground counts of the drones placed there by the placing rules (side exactly 1 or 2,
// not of task type 20, a class of a list), the first min(count, 50) entries of each list filled
// with distinct handles of drones in that sector and the rest empty, no record where nothing is
// counted unless it was kept (a class no list takes), and the pool's use the records the grid
// references. Otherwise the first difference found.
inline std::string war_model_grid_fault(const std::vector<skarn::drone_record*>& drones)
{
    using namespace skarn;
    constexpr int32_t sectors = war_model_sectors * war_model_sectors;
    std::vector<int32_t> counted(sectors * 4, 0);      // [sector][side - 1][ground]
    std::vector<int32_t> kept(sectors * 2, 0);         // drones of a class no list takes
    for (const drone_record* d : drones) {
        const int32_t side = get_drone_side(d);
        if (d->object.map_list == 0 || (side != 1 && side != 2) || get_effective_task_type(d) == 20)
            continue;
        const int32_t sector = d->object.map_list - 1;
        if (d->drone_class >= 1 && d->drone_class <= 9 && d->drone_class != 6)
            counted[sector * 4 + (side - 1) * 2 + (d->drone_class > 2)]++;
        else
            kept[sector * 2 + side - 1]++;
    }
    int32_t referenced = 0;
    for (int32_t sx = 0; sx < war_model_sectors; sx++)
        for (int32_t sy = 0; sy < war_model_sectors; sy++)
            for (int32_t side = 1; side <= 2; side++) {
                const int32_t sector = sx * war_model_sectors + sy;
                const int32_t air = counted[sector * 4 + (side - 1) * 2], ground = counted[sector * 4 + (side - 1) * 2 + 1];
                const war_model_sector_side* record = get_war_model_sector_side(sx, sy, side);
                auto at = [&] { return std::to_string(sx) + "," + std::to_string(sy) + " side " + std::to_string(side); };
                if (!record) {
                    if (air + ground)
                        return at() + ": drones there and no record";
                    continue;
                }
                referenced++;
                if (record->air_count != air || record->ground_count != ground)
                    return at() + ": counts " + std::to_string(record->air_count) + "/" + std::to_string(record->ground_count) +
                           ", recount " + std::to_string(air) + "/" + std::to_string(ground);
                if (air + ground == 0 && !record->ewr_owner && kept[sector * 2 + side - 1] == 0)
                    return at() + ": a blank record kept";
                for (int32_t pass = 0; pass < 2; pass++) {
                    target_handle* const* list = pass ? record->ground_list : record->air_list;
                    const int32_t filled = std::min(pass ? ground : air, war_model_list_size);
                    for (int32_t i = 0; i < war_model_list_size; i++) {
                        if ((list[i] != nullptr) != (i < filled))
                            return at() + ": list entry " + std::to_string(i) + (i < filled ? " empty" : " filled");
                        if (!list[i])
                            continue;
                        const drone_record* d = get_target_as_drone_func(list[i]);
                        if (!d || d->object.map_list != sector + 1)
                            return at() + ": list entry " + std::to_string(i) + " not a drone there";
                        for (int32_t j = 0; j < i; j++)
                            if (list[j] == list[i])
                                return at() + ": list entry " + std::to_string(i) + " twice";
                    }
                }
            }
    if (number_active_warmodel_sectors != referenced)
        return "pool use " + std::to_string(number_active_warmodel_sectors) + ", records referenced " +
               std::to_string(referenced);
    return {};
}

} // namespace test_support
