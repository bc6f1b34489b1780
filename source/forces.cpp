// source/forces.cpp
#include "source/forces.h"

#include "source/controls.h"

namespace skarn {

// Level 7 acquires more slowly than level 6; the table has it so.
const forces_row forces_info[12] = {
    {1400, 40, 40, 110, 118, 55, 12}, {1200, 50, 50, 100, 116, 60, 11}, {1000, 60, 55, 90, 114, 65, 10},
    {900, 65, 60, 75, 112, 70, 9},    {800, 70, 65, 60, 110, 75, 8},    {600, 75, 70, 50, 108, 80, 7},
    {400, 80, 75, 40, 106, 85, 6},    {500, 85, 80, 35, 104, 90, 5},    {200, 90, 90, 30, 102, 95, 4},
    {0, 100, 100, 25, 100, 100, 3},   {0, 105, 110, 20, 90, 110, 2},    {0, 110, 120, 15, 80, 120, 1},
};
// The level limit uses forces_types while the table is declared with 12 rows, so this check keeps
// the highest level and the last row together.
static_assert(sizeof(forces_info) / sizeof(forces_info[0]) == forces_types);

// Out-of-range settings are limited at each read and forces_type itself is left unchanged: -1
// reads row 0 and 15 reads row 11.
int32_t get_forces_level()
{
    if (forces_type < 0)
        return 0;
    return forces_type >= forces_types ? forces_types - 1 : forces_type;
}

static const forces_row& row()
{
    return forces_info[get_forces_level()];
}

// The table is filled by position in the order of forces_row, so the fourth number is the decoy
// interval and the fifth the fire interval: level 0 gives 110 and 118.
int32_t get_forces_base_acquire_time() { return row().base_acquire_time; }
int32_t get_forces_damage_modifier() { return row().damage_modifier; }
int32_t get_forces_range_modifier() { return row().range_modifier; }
int32_t get_forces_fire_interval_modifier() { return row().fire_interval_modifier; }
int32_t get_forces_burst_size_modifier() { return row().burst_size_modifier; }
int32_t get_forces_decoy_interval_modifier() { return row().decoy_interval_modifier; }
int32_t get_forces_decoy_modifier() { return row().decoy_modifier; }

} // namespace skarn
