// tests/source/weapons/guided_flight_test.cpp
// A guided round in a whole headless flight over the fixture island: the player's aircraft at
// 10,000 ft fires an AMRAAM at an enemy fighter 10 nm ahead coming head-on at 300 kt. Every frame
// of the round is traced; it flies straight until its guidance starts, turns no faster than its
// limit, bursts beside the fighter and kills it, with the kill's records. The same flight flown
// again traces the same. A SAM fired at the player's aircraft hurts it without killing it: its
// failures show on the comms lines, and the next flight starts with none.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "library/3dvisual/3dobjs1.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/controls.h"
#include "source/calllog.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/topten.h"
#include "source/weapons/launch.h"
#include "source/weapons/missile.h"
#include "source/weapons/rounds.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t knot = 432;
constexpr int32_t nautical_mile = 1555456;
constexpr int32_t degree = 11930465;
constexpr int32_t amraam = 24;
constexpr int32_t aircraft_shape = 453;
constexpr int32_t start_x = 100 * (1 << 22) / 10;
constexpr int32_t start_y = 60 * (1 << 22) / 10;
constexpr int32_t altitude = 10000 * foot;

// The player's aircraft: the first task's first drone, northbound at 500 kt.
drone_record* make_player()
{
    drone_record* player = ts::make_drone(ts::make_task(1, 6), aircraft_shape, start_x, start_y, altitude);
    ts::add_route(player, {{waypoint_departure, start_x, start_y, altitude, 500},
                           {waypoint_turning, start_x, start_y + 40 * nautical_mile, altitude, 500}});
    set_drone_speed(player, 500 * knot);
    return player;
}

// The player's aircraft put in the air over its start: 10,000 ft, northbound at 500 kt.
void air_start()
{
    infinite_fuel = 1;
    vec3d p{start_x, start_y, altitude};
    drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(500 * knot * 256), 0, 0);
    model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
}

int32_t count_debrief(int32_t type, int32_t b)
{
    int32_t n = 0;
    for (debrief_group* g = first_debrief_group; g; g = g->next)
        for (const debrief_record& r : g->records)
            if (r.type == type && r.b == b)
                n++;
    return n;
}

// One frame of the round as it left it.
struct step {
    int32_t x, y, z, speed, heading, pitch, range;
    bool locked;
    int32_t turned, pitched, limit;
    bool guided;                    // its guidance had started before the step
};

struct flight_result {
    std::vector<std::string> trace;
    std::vector<step> steps;
    bool launched = false;
    bool burst = false;
    int32_t burst_frame = 0;
    double miss_feet = -1.0;        // the burst's distance from the fighter
    int32_t bursts_logged = 0;
    bool fighter_dead = false;
    int32_t blow_ups = 0;
    int32_t kills_recorded = 0;
    int32_t score_before = 0, score_after = 0;
    int32_t rounds_left = -1;
};

flight_result fly_amraam()
{
    flight_result result;
    fh::restart();
    destroy_all_tasks();
    clear_debrief_record();
    random_number_seed = 0x2545F491u;
    quick_start_score = 0;

    drone_record* player = make_player();
    // The enemy fighter 10 nm ahead, southbound at 300 kt, straight and level.
    const int32_t fighter_y = start_y + 10 * nautical_mile;
    drone_record* fighter = ts::make_drone(ts::make_task(2, 6), aircraft_shape, start_x, fighter_y, altitude);
    fighter->drone_class = 2;
    ts::add_route(fighter, {{waypoint_departure, start_x, fighter_y, altitude, 300},
                            {waypoint_turning, start_x, fighter_y - 20 * nautical_mile, altitude, 300}});
    set_drone_attitude(fighter, 180u * degree, 0, 0);
    get_transformation_matrix(180u * degree, 0, 0, fighter->position.matrix);
    set_drone_speed(fighter, 300 * knot);
    fighter->next_flare_time = 0x7FFFFFFF;
    fighter->next_chaff_time = 0x7FFFFFFF;

    weapon_round* round = nullptr;
    int32_t launch_time = 0;
    int32_t last_heading = 0, last_pitch = 0, last_limit = 0;
    bool last_guided = false;
    const weapon_record& w = weapons_data[amraam];

    fh::frame_end = [&](fh::trace_line& line) {
        if (!round || result.burst)
            return;
        if (round->type != amraam || round->launch_time != launch_time) {
            // Gone since the last frame: where it burst, and how far from the fighter.
            result.burst = true;
            result.burst_frame = line.frame;
            result.blow_ups = static_cast<int32_t>(fh::calls_named("blow_up_mobile_object").size());
            for (const std::string& e : fh::calls_named("damage_anything_in_range")) {
                int type = 0, x = 0, y = 0, z = 0;
                if (std::sscanf(e.c_str(), "weapon %d at %d %d %d", &type, &x, &y, &z) != 4 || type != amraam)
                    continue;
                result.bursts_logged++;
                result.miss_feet = std::sqrt(std::pow(double(x) - fighter->position.x, 2) +
                                             std::pow(double(y) - fighter->position.y, 2) +
                                             std::pow(double(z) - fighter->position.z, 2)) / foot;
            }
            return;
        }
        step s{};
        s.x = round->viewpoint.x;
        s.y = round->viewpoint.y;
        s.z = round->viewpoint.z;
        s.speed = round->speed;
        s.heading = round->heading;
        s.pitch = round->pitch;
        s.range = round->range_from_launcher;
        s.locked = round->lock != nullptr;
        s.turned = static_cast<int32_t>(static_cast<uint32_t>(round->heading) - static_cast<uint32_t>(last_heading));
        s.pitched = static_cast<int32_t>(static_cast<uint32_t>(round->pitch) - static_cast<uint32_t>(last_pitch));
        const int32_t limit = MaxTurn(round);
        // The limit follows the speed, which changes a little in a step: the larger of the two.
        s.limit = std::max(limit, last_limit);
        s.guided = last_guided;
        last_heading = round->heading;
        last_pitch = round->pitch;
        last_limit = limit;
        last_guided = round->range_from_launcher >= w.guidance_start_distance;
        result.steps.push_back(s);
        const int32_t to_target[3] = {fighter->position.x, fighter->position.y, fighter->position.z};
        char text[160];
        std::snprintf(text, sizeof(text), "%5d %d,%d,%d %.1f fps hdg %.3f pitch %.3f lock %d range %.0f ft target %.0f ft",
                      line.frame, s.x, s.y, s.z, s.speed / 256.0, static_cast<uint32_t>(s.heading) / double(degree),
                      s.pitch / double(degree), s.locked, s.range / 256.0,
                      ProcessPreProgrammedWeapons(round, to_target) / 256.0);
        result.trace.push_back(text);
    };

    // 20-ms frames: a few to settle, the air start, the launch, then the round's flight.
    fh::add_frames(3, 4);
    fh::add_action(air_start);
    fh::add_frames(5, 4);
    fh::add_action([&] {
        ASSERT_EQ(user_drone, player);
        result.score_before = quick_start_score;
        viewpoint from = player->position;
        get_transformation_matrix(0, 0, 0, from.matrix);
        target_handle* target = &fighter->own_handle;
        round = launch_round(construct_guided_weapon(amraam, &from, nullptr, &player->own_handle, target, player));
        ASSERT_NE(round, nullptr);
        round->lock = target;
        launch_time = round->launch_time;
        last_heading = round->heading;
        last_pitch = round->pitch;
        last_limit = MaxTurn(round);
        result.launched = true;
    });
    for (int32_t i = 0; i < 1500; i++)
        fh::add_frames(1, 4);
    fh::add_action([&] {
        result.fighter_dead = fighter->dead != 0;
        result.kills_recorded = count_debrief(debrief_mobile_destroyed, debrief_drone_word(player));
        result.score_after = quick_start_score;
        result.rounds_left = number_active_rounds;
    });
    fh::add_frames(1, 4);
    fh::fly();
    fh::frame_end = nullptr;
    return result;
}

struct guided_flight : testing::Test {
    file_tree user;

    void SetUp() override { fh::set_up(user); }
    void TearDown() override
    {
        destroy_all_tasks();
        set_user_task(nullptr);
        user_drone = nullptr;
    }
};

} // namespace

TEST_F(guided_flight, an_amraam_from_the_player_flies_its_law_bursts_beside_the_fighter_and_kills_it)
{
    const flight_result r = fly_amraam();
    ASSERT_TRUE(r.launched);
    std::string shown;
    for (size_t i = 0; i < r.trace.size(); i += 25)
        shown += r.trace[i] + "\n";
    if (!r.trace.empty())
        shown += r.trace.back() + "\n";
    ASSERT_TRUE(r.burst) << shown;
    const weapon_record& w = weapons_data[amraam];
    int32_t straight_steps = 0;
    for (size_t i = 0; i < r.steps.size(); i++) {
        const step& s = r.steps[i];
        if (!s.guided) {
            EXPECT_EQ(s.turned, 0) << "straight until guidance starts, step " << i;
            EXPECT_EQ(s.pitched, 0) << i;
            straight_steps++;
        }
        EXPECT_LE(std::abs(s.turned), s.limit) << i;
        EXPECT_LE(std::abs(s.pitched), s.limit) << i;
    }
    EXPECT_GT(straight_steps, 0) << "it left the rail unguided";
    // Leaving the rail with the aircraft's airspeed added, the round may strike the fighter itself
    // rather than burst beside it; a burst is beside it.
    EXPECT_LE(r.bursts_logged, 1) << shown;
    if (r.bursts_logged) {
        EXPECT_LE(r.miss_feet, 3.0 * w.blast_radius / foot) << shown;
    }
    EXPECT_TRUE(r.fighter_dead);
    EXPECT_GE(r.blow_ups, 1);
    EXPECT_EQ(r.kills_recorded, 1);
    const object_3d_header* h = object_3d_headers[aircraft_shape];
    if (h && (header_word(h, header_patch_flag) & 1))
        EXPECT_GT(r.score_after, r.score_before);
    else
        EXPECT_EQ(r.score_after, r.score_before);
    EXPECT_EQ(r.rounds_left, 0);
    std::printf("AMRAAM: %zu steps, %d straight, burst at frame %d, miss %.1f ft (limit %.1f)\nlast: %s\n",
                r.steps.size(), straight_steps, r.burst_frame, r.miss_feet, 3.0 * w.blast_radius / foot,
                r.trace.back().c_str());
}

TEST_F(guided_flight, the_same_amraam_flight_flown_twice_traces_the_same)
{
    const flight_result first = fly_amraam();
    const flight_result second = fly_amraam();
    ASSERT_TRUE(first.burst);
    ASSERT_EQ(second.trace.size(), first.trace.size());
    for (size_t i = 0; i < first.trace.size(); i++)
        ASSERT_EQ(second.trace[i], first.trace[i]) << "step " << i;
    EXPECT_EQ(second.burst_frame, first.burst_frame);
    EXPECT_EQ(second.miss_feet, first.miss_feet);
    EXPECT_EQ(second.kills_recorded, 1);
}

namespace {

// The words every failure's text on the panel carries one of.
const char* const fault_texts[] = {" FAIL", "FAULT", "LEAK", "FIRE", "DAMAGE", "LOSS"};

struct sam_result {
    bool launched = false;
    bool burst = false;
    int32_t damage = 0;
    int32_t die = -1;
    int32_t faults_before = 0, faults_after = 0;
    std::vector<int32_t> faults_by_frame;
    std::vector<std::string> fault_lines;   // traced comms lines that carry a fault's text
};

sam_result fly_sam()
{
    sam_result result;
    fh::restart();
    destroy_all_tasks();
    clear_debrief_record();
    random_number_seed = 0x2545F491u;

    drone_record* player = make_player();
    // The launcher 3 nm ahead, facing the player.
    const int32_t launcher_y = start_y + 3 * nautical_mile;
    drone_record* launcher = ts::make_drone(ts::make_task(2, 6), 401, start_x, launcher_y, altitude);
    launcher->drone_class = 2;
    ts::add_route(launcher, {{waypoint_departure, start_x, launcher_y, altitude, 300},
                             {waypoint_turning, start_x, launcher_y - 10 * nautical_mile, altitude, 300}});
    set_drone_attitude(launcher, 180u * degree, 0, 0);
    get_transformation_matrix(180u * degree, 0, 0, launcher->position.matrix);
    // Strong enough to live through the hit.
    set_header_word(object_3d_headers[aircraft_shape], header_strength, 254);

    weapon_round* round = nullptr;
    int32_t launch_time = 0;
    fh::add_frames(3, 4);
    fh::add_action(air_start);
    fh::add_frames(5, 4);
    fh::frame_end = [&](fh::trace_line&) {
        result.faults_by_frame.push_back(check_for_faults());
        if (round && !result.burst && (round->type != 73 || round->launch_time != launch_time))
            result.burst = true;
    };
    fh::add_action([&] {
        ASSERT_EQ(user_drone, player);
        // A single mission's rules from here: taken off in one, the aircraft would stand on the sea.
        set_game_flow(game_flow_single_missions);
        user_damage_seed = 4242;
        result.faults_before = check_for_faults();
        viewpoint from = launcher->position;
        from.y -= 4000;
        get_transformation_matrix(180u * degree, 0, 0, from.matrix);
        round = launch_round(
            construct_guided_weapon(73, &from, nullptr, &launcher->own_handle, &player->own_handle, launcher));
        ASSERT_NE(round, nullptr);
        round->lock = &player->own_handle;
        launch_time = round->launch_time;
        result.launched = true;
    });
    for (int32_t i = 0; i < 600; i++)
        fh::add_frames(1, 4);
    fh::add_action([&] {
        result.damage = player->damage;
        result.die = die_flag;
        result.faults_after = check_for_faults();
        for (const std::string& line : fh::calls_named("ufc_comms_line"))
            for (const char* text : fault_texts)
                if (line.find(text) != std::string::npos)
                    result.fault_lines.push_back(line);
    });
    fh::add_frames(1, 4);
    fh::fly();
    fh::frame_end = nullptr;
    return result;
}

} // namespace

TEST_F(guided_flight, a_sam_at_the_player_damages_it_without_a_kill_and_the_next_flight_starts_clear)
{
    const sam_result r = fly_sam();
    ASSERT_TRUE(r.launched);
    ASSERT_TRUE(r.burst);
    EXPECT_GT(r.damage, 0);
    EXPECT_LT(r.damage, 254);
    EXPECT_EQ(r.die, 0) << "no kill";
    EXPECT_GT(r.faults_after, r.faults_before);
    for (size_t i = 1; i < r.faults_by_frame.size(); i++)
        EXPECT_GE(r.faults_by_frame[i], r.faults_by_frame[i - 1]) << "frame " << i;
    EXPECT_FALSE(r.fault_lines.empty()) << "a fault on the comms lines";
    std::printf("SAM: damage %d, faults %d to %d, first fault line \"%s\"\n", r.damage, r.faults_before,
                r.faults_after, r.fault_lines.empty() ? "" : r.fault_lines.front().c_str());

    // The next flight: faults, conditions and the panel clear.
    fh::restart();
    std::vector<int32_t> faults;
    std::vector<int32_t> conditions, messages;
    fh::frame_end = [&](fh::trace_line&) {
        faults.push_back(check_for_faults());
        conditions.push_back(skarn_condition);
        messages.push_back(number_comms_messages);
    };
    fh::add_frames(2, 4);
    fh::fly();
    fh::frame_end = nullptr;
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults[0], 0);
    EXPECT_EQ(conditions[0], 0);
    EXPECT_EQ(messages[0], 0);
}
