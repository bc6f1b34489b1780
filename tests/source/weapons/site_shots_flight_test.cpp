// tests/source/weapons/site_shots_flight_test.cpp
// The enemy's air-defence sites at work in a whole headless flight: the Air to air quick start,
// whose mission places an enemy sector with an AAA gun and a SAM launcher on the island's flat
// land. The player is dropped into the air at 2,000 ft over the runway, 7 miles south-west of
// them, and flies straight at them. Traced every second of game time: the sites' targets and shots, the
// rounds in flight and the receiver's letters.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/maths/trig.h"
#include "source/avionics/rwr.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"

#include "source/gameplay/gameplay.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "source/weapons/rounds.h"
#include "tests/support/flight_harness.h"
#include "tests/support/quick_start_flight.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t altitude = 2000 * foot;

struct site_shots {
    int32_t sites[3] = {};          // AAA and SAM sites placed
    int32_t shots[3] = {};          // their shots, by kind
    int32_t aimed_at_player[3] = {};
    int32_t most_rounds = 0;
    bool letters[2] = {};           // "A" and "S" on the receiver
    std::string trace;
};

site_shots fly()
{
    site_shots r;
    fh::restart();
    const datagen::quick_start_mission& mission = datagen::quick_start_missions[0];
    EXPECT_EQ(ts::load_as_launched(mission), 1);
    const datagen::enemy_site_sector& e = datagen::quick_start_enemy_sites[0];
    const int32_t sx = static_cast<int32_t>(datagen::island_units(e.sx, e.aaa_steps[0]));
    const int32_t sy = static_cast<int32_t>(datagen::island_units(e.sy, e.aaa_steps[1]));
    std::vector<int32_t> last_count(max_gameplay_objects, 0);
    int32_t last_second = -1;
    fh::frame_end = [&](fh::trace_line& line) {
        for (int32_t i = 0; i < max_gameplay_objects; i++) {
            const gameplay_object& o = gameplay_objects[i];
            if (o.type != gameplay_aaa && o.type != gameplay_sam) {
                last_count[i] = 0;
                continue;
            }
            if (o.shot_count > last_count[i]) {
                r.shots[o.type] += o.shot_count - last_count[i];
                if (user_drone && o.current_target == &user_drone->own_handle)
                    r.aimed_at_player[o.type] += o.shot_count - last_count[i];
            }
            last_count[i] = o.shot_count;
        }
        if (number_active_rounds > r.most_rounds)
            r.most_rounds = number_active_rounds;
        std::string letters;
        for (int32_t i = 0; i < number_of_rwr_threats; i++) {
            letters += threat_drone_list[i].letter;
            r.letters[0] |= threat_drone_list[i].letter[0] == 'A';
            r.letters[1] |= threat_drone_list[i].letter[0] == 'S';
        }
        if (game_clock_time / 200 == last_second)
            return;
        last_second = game_clock_time / 200;
        char text[200];
        std::snprintf(text, sizeof text, "%5d %3d s: at %d,%d ft %d | AAA shots %d SAM shots %d | rounds %d | rwr %s\n",
                      line.frame, last_second, model_vp ? (model_vp->x - sx) / foot : 0,
                      model_vp ? (model_vp->y - sy) / foot : 0, model_vp ? model_vp->z / foot : 0,
                      r.shots[gameplay_aaa], r.shots[gameplay_sam], number_active_rounds, letters.c_str());
        r.trace += text;
    };
    fh::add_frames(3, 10);
    fh::add_action([&] {
        for (const gameplay_object& o : gameplay_objects)
            if (o.type == gameplay_aaa || o.type == gameplay_sam)
                r.sites[o.type]++;
        infinite_fuel = 1;
        // Up to 2,000 ft over the runway and on at 500 kt straight for the gun, 7 miles off.
        vec3d p{model_vp->x, model_vp->y, altitude};
        const binary_angle heading = iarctan360f(sx - model_vp->x, sy - model_vp->y);
        drop_into_flight_model(&p, static_cast<int32_t>(heading), 0, 0, static_cast<int32_t>(500 * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    });
    for (int32_t i = 0; i < 200; i++)
        fh::add_frames(1, 40);
    fh::fly();
    fh::frame_end = nullptr;
    ts::clear_quick_start_flight();
    return r;
}

struct site_shots_flight : testing::Test {
    file_tree user;

    void SetUp() override
    {
        fh::set_up(user);
        initialise_drone_headers();         // as the program's start-up does: the sites' weapons
        initialise_missions(nullptr, 0);
    }
    void TearDown() override
    {
        deinitialise_missions();
        set_game_flow(game_flow_none);
    }
};

} // namespace

TEST_F(site_shots_flight, the_quick_start_s_enemy_aaa_and_sam_sites_fire_at_the_player)
{
    const site_shots r = fly();
    EXPECT_EQ(r.sites[gameplay_aaa], 1) << r.trace;
    EXPECT_EQ(r.sites[gameplay_sam], 1) << r.trace;
    EXPECT_GT(r.aimed_at_player[gameplay_aaa], 0) << r.trace;
    EXPECT_GT(r.aimed_at_player[gameplay_sam], 0) << r.trace;
    EXPECT_GT(r.most_rounds, 0) << "the shots fly as rounds\n" << r.trace;
    EXPECT_TRUE(r.letters[0]) << "the gun's radar shows as A\n" << r.trace;
    EXPECT_TRUE(r.letters[1]) << "the launcher shows as S\n" << r.trace;
}
