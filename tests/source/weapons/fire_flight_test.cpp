// tests/source/weapons/fire_flight_test.cpp
// The pilot's trigger in a whole headless flight: the Air to air quick start of the Barents Sea
// with its own mission and payload and "Master Arm" set, dropped into the air at 10,000 ft and
// 400 kt with an enemy fighter 1,500 ft ahead on the gun line, locked as the radar locks it.
// Enter selects the GUN, a short burst of Space fires a dozen rounds at muzzle speed plus the
// aircraft's, Enter selects the AIM-9M and Space fires it from hardpoint 1's pylon, locked on the
// fighter, which it runs down and kills. Every step is traced; the same flight flown again traces
// the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/config/prefs.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/mobile.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/system/keyboard.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/initpref.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/missions/missions.h"
#include "source/menus/topten.h"
#include "source/models/model.h"
#include "source/weapons/fire.h"
#include "source/weapons/rounds.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"
#include "tests/support/quick_start_flight.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t knot = 432;
constexpr int32_t degree = 11930465;
constexpr int32_t gun = 21;
constexpr int32_t aim_9m = 23;
constexpr int32_t altitude = 10000 * foot;
constexpr int32_t space = 0x39;
constexpr int32_t enter = 0x1C;

int32_t count_debrief(int32_t type, int32_t b)
{
    int32_t n = 0;
    for (debrief_group* g = first_debrief_group; g; g = g->next)
        for (const debrief_record& r : g->records)
            if (r.type == type && r.b == b)
                n++;
    return n;
}

struct road_result {
    std::vector<std::string> trace;
    std::vector<int32_t> selections;        // current_weapon after each step of the script
    int32_t gun_rounds = 0, missiles = 0;
    int32_t gun_rounds_fast = 0;            // gun rounds that left at least at muzzle speed
    int32_t damage_after_burst = -1;
    int32_t fighter_alive_after_burst = 0;
    bool missile_from_pylon = false;
    bool missile_locked = false;
    bool fighter_dead = false;
    int32_t blow_ups = 0;
    int32_t kills_recorded = 0;
    int32_t score_before = 0, score_after = 0;
    int32_t rounds_left = -1;
    int32_t hardpoint_1_before = -1, hardpoint_1_after = -1;
};

road_result fly_the_road()
{
    road_result result;
    fh::restart();
    clear_debrief_record();
    random_number_seed = 0x2545F491u;
    set_preferences_int("Master Arm", 1);
    process_preferences();
    EXPECT_EQ(ts::load_as_launched(datagen::quick_start_missions[0]), 1);
    quick_start_score = 0;

    // The enemy fighter, made before the flight starts so that the flight sets it up with the
    // mission's own drones; put on the gun line once the player is in the air.
    drone_record* fighter = ts::make_drone(ts::make_task(2, 6), 453, 1 << 26, 1 << 26, altitude);
    fighter->drone_class = 2;
    ts::add_route(fighter, {{waypoint_departure, 1 << 26, 1 << 26, altitude, 300},
                            {waypoint_turning, 1 << 26, (1 << 26) + 60 * 1555456, altitude, 300}});
    // Rounds already seen, by slot and launch time, so each is traced once as it leaves.
    std::vector<int64_t> seen;
    auto trace_new_rounds = [&](fh::trace_line& line) {
        for (weapon_round& r : rounds_in_flight) {
            if (!r.type || !(r.flags & round_launched) || r.launcher != &user_drone->own_handle)
                continue;
            const int64_t key = (int64_t{&r - rounds_in_flight} << 32) | static_cast<uint32_t>(r.launch_time);
            if (std::find(seen.begin(), seen.end(), key) != seen.end())
                continue;
            seen.push_back(key);
            char text[200];
            std::snprintf(text, sizeof text, "%5d %s at %d,%d,%d %.1f fps hdg %.3f lock %d range %.0f ft", line.frame,
                          weapon_names[r.type], r.viewpoint.x, r.viewpoint.y, r.viewpoint.z, r.speed / 256.0,
                          static_cast<uint32_t>(r.heading) / double(degree), r.lock != nullptr,
                          r.range_from_launcher / 256.0);
            result.trace.push_back(text);
            if (r.type == gun) {
                result.gun_rounds++;
                if (r.speed >= weapons_data[gun].launch_speed)
                    result.gun_rounds_fast++;
            } else if (r.type == aim_9m) {
                result.missiles++;
                result.missile_from_pylon = r.launch_offset[0] || r.launch_offset[1] || r.launch_offset[2];
            }
        }
        for (const weapon_round& r : rounds_in_flight)
            if (r.type == aim_9m && r.lock)
                result.missile_locked = true;
        char state[200];
        std::snprintf(state, sizeof state, "%5d selected %d pod %d armed %d wait %d at %d,%d,%d", line.frame, current_weapon,
                      currently_armed_pod, armed, wait_for_space_bar_release, model_vp->x, model_vp->y, model_vp->z);
        result.trace.push_back(state);
    };
    fh::frame_end = trace_new_rounds;

    fh::add_frames(3, 4);
    fh::add_action([&] {
        // Into the air over the start, northbound.
        infinite_fuel = 1;
        vec3d p{model_vp->x, model_vp->y, altitude};
        // The model takes its forward speed in 1/256 ft/s.
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(400 * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    });
    fh::add_frames(3, 4);
    fh::add_action([&] {
        // The enemy fighter ahead on the gun line, northbound at 300 kt, locked.
        // Strong enough to live through the burst, not through the missile's hit as well (the
        // flight's set-up wrote the tables' value; the next flight's writes it again).
        set_header_word(object_3d_headers[453], header_strength, 50);
        // The rounds drop about 6 ft over the 1,500 ft: the gun line runs that far below the nose.
        const int32_t y = model_vp->y + 1500 * foot;
        const int32_t z = model_vp->z - 6 * foot;
        set_drone_position(fighter, model_vp->x, y, z);
        // Filed again in the mobile-object lists at its new place, where the rounds look for it.
        remove_mobile_object(&fighter->object);
        place_mobile_object(&fighter->object);
        get_transformation_matrix(0, 0, 0, fighter->position.matrix);
        fighter->current_waypoint =
            ts::add_route(fighter, {{waypoint_turning, model_vp->x, y + 60 * 1555456, z, 300}});
        set_drone_attitude(fighter, 0, 0, 0);
        set_drone_speed(fighter, 300 * knot);
        fighter->next_flare_time = 0x7FFFFFFF;
        fighter->next_chaff_time = 0x7FFFFFFF;
        current_target = fighter->own_handle;
        result.score_before = quick_start_score;
        result.hardpoint_1_before = vek_rounds_left(1, 0);
    });
    auto note_selection = [&] { result.selections.push_back(current_weapon); };
    fh::add_key(enter);
    fh::add_frames(2, 4);
    fh::add_action(note_selection);
    // A short burst: Space held for a dozen 20 ms frames.
    fh::add_action([] { windows_key_int(space); });
    fh::add_frames(12, 4);
    fh::add_action([] { windows_key_int(space | 0x80); });
    fh::add_frames(40, 4);
    fh::add_action([&] {
        result.damage_after_burst = fighter->damage;
        result.fighter_alive_after_burst = fighter->dead ? 0 : 1;
    });
    fh::add_key(enter);
    fh::add_frames(2, 4);
    fh::add_action(note_selection);
    fh::add_key(space);
    fh::add_frames(2, 4);
    fh::add_action([&] { result.hardpoint_1_after = vek_rounds_left(1, 0); });
    for (int32_t i = 0; i < 600; i++)
        fh::add_frames(1, 4);
    fh::add_action([&] {
        result.fighter_dead = fighter->dead != 0;
        result.blow_ups = static_cast<int32_t>(fh::calls_named("blow_up_mobile_object").size());
        result.kills_recorded = count_debrief(debrief_mobile_destroyed, debrief_drone_word(user_drone));
        result.score_after = quick_start_score;
        result.rounds_left = number_active_rounds;
    });
    fh::add_frames(1, 4);
    fh::fly();
    fh::frame_end = nullptr;
    ts::clear_quick_start_flight();
    return result;
}

struct fire_flight : testing::Test {
    file_tree user;

    void SetUp() override
    {
        fh::set_up(user);
        initialise_missions(nullptr, 0);
    }
    void TearDown() override
    {
        deinitialise_missions();
        set_game_flow(game_flow_none);
        set_preferences_int("Master Arm", 0);
        process_preferences();
    }
};

std::string shown(const road_result& r)
{
    std::string s;
    for (const std::string& line : r.trace)
        if (line.find("selected") == std::string::npos)
            s += line + "\n";
    return s;
}

} // namespace

TEST_F(fire_flight, the_gun_and_an_aim_9m_from_the_quick_start_payload_leave_as_the_trigger_asks)
{
    const road_result r = fly_the_road();
    ASSERT_EQ(r.selections, (std::vector<int32_t>{gun, aim_9m})) << shown(r);
    EXPECT_GE(r.gun_rounds, 8) << shown(r);
    EXPECT_LE(r.gun_rounds, 14) << shown(r);
    EXPECT_EQ(r.gun_rounds_fast, r.gun_rounds) << "muzzle speed plus the aircraft's";
    EXPECT_GT(r.damage_after_burst, 0) << "the burst hit the fighter";
    EXPECT_GT(r.fighter_alive_after_burst, 0) << "with fewer points than its strength";
    EXPECT_EQ(r.missiles, 1) << shown(r);
    EXPECT_TRUE(r.missile_from_pylon) << "left from the pylon's place, not the aircraft's centre";
    EXPECT_TRUE(r.missile_locked);
    EXPECT_EQ(r.hardpoint_1_before, 1);
    EXPECT_EQ(r.hardpoint_1_after, r.hardpoint_1_before) << "quick starts never use up their stores";
    // The AIM-9M, launched at the aircraft's speed, runs the fighter down and finishes it.
    EXPECT_TRUE(r.fighter_dead) << shown(r);
    EXPECT_GE(r.blow_ups, 1);
    EXPECT_GE(r.kills_recorded, 1) << "the debrief names the player";
    EXPECT_GT(r.score_after, r.score_before);
    EXPECT_EQ(r.rounds_left, 0) << "the pool empties";
}

TEST_F(fire_flight, the_same_road_flown_twice_traces_the_same)
{
    const road_result first = fly_the_road();
    const road_result second = fly_the_road();
    ASSERT_FALSE(first.trace.empty());
    ASSERT_EQ(second.trace.size(), first.trace.size());
    for (size_t i = 0; i < first.trace.size(); i++)
        ASSERT_EQ(second.trace[i], first.trace[i]) << "line " << i;
    EXPECT_EQ(second.fighter_dead, first.fighter_dead);
    EXPECT_EQ(second.damage_after_burst, first.damage_after_burst);
}
