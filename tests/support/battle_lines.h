// tests/support/battle_lines.h
// The tank battle of the headless flights: the two sides of one battle cell face each other on
// the fixture island's flat west, the allied line south and the enemy line 8,000 ft north of it.
#pragma once
#include <cstdint>
#include <vector>

#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/warmodel/battle.h"
#include "tests/support/mission_builder.h"

namespace test_support {

constexpr int32_t battle_cell_number = 7;
constexpr int32_t ten_tanks = 12;           // "Airfield Armoured Defences": a leader and nine members
constexpr int32_t battle_front_x = (30 << 22) + (2 << 20);
constexpr int32_t battle_allied_y = (31 << 22) + (1 << 20);
constexpr int32_t battle_enemy_y = battle_allied_y + 8000 * 256;
constexpr int32_t battle_leg = 1000 * 256;

// Ten tanks of the shape at their Target waypoint, a waypoint behind them and a Target waypoint
// ahead and to the east of them, where the winners stop; the leader first.
inline std::vector<skarn::drone_record*> make_battle_line(int32_t side_number, int32_t shape, int32_t y,
                                                          int32_t ahead)
{
    constexpr int32_t speed = 20 * 432;     // 20 knots
    skarn::task_record* task = make_task(side_number, 8);
    skarn::set_task_battle_cell(task, battle_cell_number);
    skarn::drone_record* leader = make_drone(task, shape);
    skarn::set_drone_formation_type(leader, ten_tanks);
    skarn::set_drone_object_number(leader, shape);
    std::vector<skarn::drone_record*> tanks{leader};
    for (skarn::drone_record* m = leader->first_member; m; m = skarn::get_next_simple_drone(m)) {
        skarn::set_drone_object_number(m, shape);
        tanks.push_back(m);
    }
    add_route(leader, {{2, battle_front_x, y - ahead, 0, speed},
                       {4, battle_front_x, y, 0, speed},
                       {4, battle_front_x + battle_leg, y + ahead, 0, speed}});
    skarn::set_drone_start_waypoint(leader, 1);
    return tanks;
}

} // namespace test_support
