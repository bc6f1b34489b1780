// source/weapons/collide.cpp
#include "source/weapons/collide.h"

#include "library/3dvisual/mobile.h"
#include "source/gameloop.h"
#include "source/weapons/damage.h"
#include "source/weapons/weapdata.h"

namespace skarn {

int32_t do_collisions(weapon_round* round, const int32_t move[3])
{
    const int64_t x = int64_t{round->viewpoint.x} + move[0];
    const int64_t y = int64_t{round->viewpoint.y} + move[1];
    const bool off_map = x < 0 || x > 0x0FFFFFFF || y < 0 || y > 0x0FFFFFFF;
    const weapon_record* w = round->type > 0 && round->type < weapon_types ? &weapons_data[round->type] : nullptr;
    const bool old = w && double(int64_t{game_clock_time} - round->launch_time) > double(w->flight_time);
    if (!off_map && !old)
        return 0;
    destroy_round(round);
    return 1;
}

int32_t check_balistic_round(weapon_round* round)
{
    if (game_clock_time < round->words.balistic.impact_time)
        return 0;
    const vec3d impact{round->words.balistic.impact[0], round->words.balistic.impact[1], round->words.balistic.impact[2]};
    damage_anything_in_range(&impact, round);
    destroy_round(round);
    return 1;
}

} // namespace skarn
