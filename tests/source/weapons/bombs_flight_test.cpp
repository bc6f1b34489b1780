// tests/source/weapons/bombs_flight_test.cpp
// Bombs dropped in a whole headless flight over the fixture island: the Air to air quick start
// with "Master Arm" set and its payload replaced by a pair each of MK-82s, CBU-87Bs and CBU-15s
// (the runway cratering bomb), dropped into the air at 1,500 ft and 400 kt. Enter selects each
// store and Space drops it with its mirror's: the MK-82s fall to the ground, the CBU-87Bs open
// at 400 ft into their 40 bomblets each, and the two CBU-15s fire their own motors once their
// paths steepen past 20 degrees.
// Each second the player's rounds in the air are traced, and every round as it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "library/3dvisual/terrain.h"
#include "library/config/prefs.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "source/avionics/cameras.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/initpref.h"
#include "source/menus/gameflow.h"
#include "source/menus/maps/payload.h"
#include "source/menus/missions/missions.h"
#include "source/menus/topten.h"
#include "source/models/model.h"
#include "source/visual.h"
#include "source/weapons/fire.h"
#include "source/weapons/rounds.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"
#include "tests/support/flight_harness.h"
#include "tests/support/png_writer.h"
#include "tests/support/quick_start_flight.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t degree = 11930465;
constexpr int32_t altitude = 1500 * foot;
constexpr int32_t space = 0x39;
constexpr int32_t mk_82 = 30, cbu_87b = 40, cbu_15 = 29, cbu_87b_bomblet = 43;
constexpr int32_t steps_per_second = 50;

int32_t height_of(const weapon_round& r)
{
    return r.viewpoint.z - get_terrain_elevation(r.viewpoint.x, r.viewpoint.y);
}

// A round of the player's, followed from its first sight until it ends.
struct followed {
    int32_t type;
    int32_t launch_time;
    int32_t position[3];
    int32_t height;
    int32_t highest_stage;
    bool motor;
};

struct drop_result {
    std::vector<std::string> trace;
    std::vector<int32_t> dropped;               // weapon types in the order they left
    std::map<int32_t, int32_t> impacts;         // rounds that ended, by type
    std::vector<int32_t> impact_heights;        // of the MK-82 and the CBU-15s, world units
    int32_t cbu_opening_height = -1;
    int32_t bomblets_released = 0;
    int32_t cbu_15_motors = 0;
    int32_t cbu_15_motor_path = 0;              // the steepest path at which a motor was not yet on
    std::string opening_png;
    int32_t rounds_left = -1;
};

std::string describe(const char* what, int32_t frame, const weapon_round& r)
{
    char text[200];
    std::snprintf(text, sizeof text, "%5d %-6s %-8s stage %d at %d,%d height %.0f ft speed %.0f ft/s%s", frame, what,
                  weapon_names[r.type], r.stage, r.viewpoint.x, r.viewpoint.y, height_of(r) / 256.0,
                  std::sqrt(double(r.velocity[0]) * r.velocity[0] + double(r.velocity[1]) * r.velocity[1] +
                            double(r.velocity[2]) * r.velocity[2]) / 256.0,
                  (r.flags & round_motor_burning) ? " motor" : "");
    return text;
}

drop_result fly_the_drops()
{
    drop_result result;
    fh::restart();
    random_number_seed = 0x2545F491u;
    skarn::srand(3);
    set_preferences_int("Master Arm", 1);
    process_preferences();
    EXPECT_EQ(ts::load_as_launched(datagen::quick_start_missions[0]), 1);
    // The stores in place of the mission's: each goes on its hardpoint and the mirror.
    DeleteCurrentPayload();
    EXPECT_EQ(SetPayload(3, mk_82, 1), 1);
    EXPECT_EQ(SetPayload(4, cbu_87b, 1), 1);
    EXPECT_EQ(SetPayload(2, cbu_15, 1), 1);

    std::map<weapon_round*, followed> in_air;
    int32_t bomblets_seen = 0;
    int32_t png_frame = -1;
    fh::frame_end = [&](fh::trace_line& line) {
        if (!user_drone)
            return;
        int32_t bomblets = 0;
        for (weapon_round& r : rounds_in_flight) {
            if (!r.type || r.launcher != &user_drone->own_handle || weapons_data[r.type].category != weapon_category_bomb)
                continue;
            if (r.type == cbu_87b_bomblet) {
                bomblets++;
                continue;
            }
            auto at = in_air.find(&r);
            // A CBU-15's motor restarts its launch clock: the same round.
            const bool same = at != in_air.end() && at->second.type == r.type &&
                              (at->second.launch_time == r.launch_time || (r.type == cbu_15 && r.stage == 4));
            if (!same) {
                in_air[&r] = {r.type, r.launch_time, {}, 0, 0, false};
                result.dropped.push_back(r.type);
                result.trace.push_back(describe("drop", line.frame, r));
                at = in_air.find(&r);
            }
            followed& f = at->second;
            if (r.type == cbu_15 && r.stage == 4 && !f.motor) {
                f.motor = true;
                result.cbu_15_motors++;
                result.trace.push_back(describe("motor", line.frame, r));
            }
            if (r.type == cbu_15 && !f.motor) {
                const vec3d v{r.velocity[0], r.velocity[1], r.velocity[2]};
                const int32_t path = static_cast<int32_t>(std::atan2(double(v.z), std::hypot(double(v.x), double(v.y))) *
                                                          2147483648.0 / 3.14159265358979323846);
                if (path < result.cbu_15_motor_path)
                    result.cbu_15_motor_path = path;
            }
            f.launch_time = r.launch_time;
            f.position[0] = r.viewpoint.x;
            f.position[1] = r.viewpoint.y;
            f.position[2] = r.viewpoint.z;
            f.height = height_of(r);
            f.highest_stage = std::max(f.highest_stage, r.stage);
            if (line.frame % steps_per_second == 0)
                result.trace.push_back(describe("air", line.frame, r));
        }
        // The rounds that ended this frame.
        for (auto it = in_air.begin(); it != in_air.end();) {
            const weapon_round& r = *it->first;
            const followed& f = it->second;
            if (r.type == f.type && (r.launch_time == f.launch_time || f.motor)) {
                ++it;
                continue;
            }
            result.impacts[f.type]++;
            char text[160];
            std::snprintf(text, sizeof text, "%5d end    %-8s at %d,%d height %.0f ft", line.frame, weapon_names[f.type],
                          f.position[0], f.position[1], f.height / 256.0);
            result.trace.push_back(text);
            if (f.type == cbu_87b) {
                result.cbu_opening_height = f.height;
            } else {
                result.impact_heights.push_back(f.height);
            }
            it = in_air.erase(it);
        }
        if (bomblets > bomblets_seen) {
            if (bomblets_seen == 0) {
                result.bomblets_released = bomblets;
                // The weapon camera follows the newest bomblet out of the dispenser.
                set_view_mode(5);
                world_view_on = 1;
                png_frame = line.frame + 8;
            }
            bomblets_seen = bomblets;
        }
        if (line.frame == png_frame) {
            result.opening_png = ts::save_surface_png(platform::surface_id::front, "bombs_cbu_87b_opening");
            world_view_on = 0;
            set_view_mode(0);
        }
        if (line.frame % steps_per_second == 0 && bomblets) {
            char text[80];
            std::snprintf(text, sizeof text, "%5d air    %d bomblets", line.frame, bomblets);
            result.trace.push_back(text);
        }
    };

    fh::add_frames(3, 4);
    fh::add_action([] {
        infinite_fuel = 1;
        vec3d p{model_vp->x, model_vp->y, altitude};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(400 * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    });
    // The aircraft settles into level flight before the first drop.
    fh::add_frames(60, 4);
    // Each store: selected by Enter until it is the current weapon, dropped by Space.
    const auto drop_store = [](int32_t type, int32_t presses) {
        fh::add_action([type] {
            for (int32_t i = 0; i < 20 && current_weapon != type; i++) {
                select_weapon(0x1C);
            }
        });
        for (int32_t i = 0; i < presses; i++) {
            fh::add_frames(2, 4);
            fh::add_key(space);
            fh::add_frames(20, 4);
        }
    };
    drop_store(mk_82, 1);
    drop_store(cbu_87b, 1);
    drop_store(cbu_15, 2);
    for (int32_t i = 0; i < 16 * steps_per_second; i++)
        fh::add_frames(1, 4);
    fh::add_action([&] { result.rounds_left = number_active_rounds; });
    fh::add_frames(1, 4);
    fh::fly();
    fh::frame_end = nullptr;
    world_view_on = 0;
    ts::clear_quick_start_flight();
    return result;
}

struct bombs_flight : testing::Test {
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

std::string shown(const drop_result& r)
{
    std::string s;
    for (const std::string& line : r.trace)
        s += line + "\n";
    return s;
}

} // namespace

TEST_F(bombs_flight, an_mk_82_a_cbu_87b_opening_at_400_ft_and_two_cbu_15s_with_their_motors_come_down)
{
    const drop_result r = fly_the_drops();
    ASSERT_FALSE(r.dropped.empty()) << shown(r);
    // Each press drops the store and its mirror's.
    EXPECT_EQ(r.dropped, (std::vector<int32_t>{mk_82, mk_82, cbu_87b, cbu_87b, cbu_15, cbu_15})) << shown(r);
    // The dispensers opened below 400 ft, within a step's fall of it, into their 40 bomblets each.
    EXPECT_EQ(r.bomblets_released, 80) << shown(r);
    EXPECT_LE(r.cbu_opening_height, 400 * foot) << shown(r);
    EXPECT_GT(r.cbu_opening_height, 380 * foot) << shown(r);
    // Both runway cratering bombs fired their motors, only past 20 degrees.
    EXPECT_EQ(r.cbu_15_motors, 2) << shown(r);
    EXPECT_GE(r.cbu_15_motor_path, -21 * degree);
    // Every store came down at the ground.
    EXPECT_EQ(r.impacts.at(mk_82), 2) << shown(r);
    EXPECT_EQ(r.impacts.at(cbu_87b), 2) << shown(r);
    EXPECT_EQ(r.impacts.at(cbu_15), 2) << shown(r);
    for (int32_t h : r.impact_heights)
        EXPECT_LT(h, 150 * foot) << "its last step began within a step's fall of the ground\n" << shown(r);
    EXPECT_EQ(r.rounds_left, 0) << "bomblets and all came down\n" << shown(r);
    EXPECT_FALSE(r.opening_png.empty());
    std::printf("%s", shown(r).c_str());
}
