// tests/source/weapons/jettison_flight_test.cpp
// The secondary store keys in a whole headless flight over the fixture island: the player's
// aircraft at 5,000 ft and 400 kt with the planned payload of AIM-9Ms on hardpoints 1 and 11,
// three MK-82s on each of 3 and 9 and the small tank on pod station 2 (the centre line), and the
// recon pod on station 3, an enemy fighter on its tail
// locked on it and the up-front control's EW programme automatic. F and C release flares and
// chaff, and the programme answers the fighter; Ctrl+J sends the MK-82s and the tank off at their
// balanced times as jettison rounds while the wingtip missiles stay, and the stores page empties
// (pictures before and after); T over the recon waypoint
// sends it. Every round the player's drone releases is traced. In the Air to air quick start F and
// C release the same decoys but keep the counts, and Ctrl+J does nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "library/3dvisual/mobile.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "source/avionics/comms.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/rwr.h"
#include "source/avionics/ufc/ufc.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/user_controls.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/gameflow.h"
#include "source/menus/maps/payload.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "source/weapons/jettison.h"
#include "source/weapons/rounds.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"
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
constexpr int32_t nautical_mile = 1555456;
constexpr int32_t aim_9m = 23, mk_82 = 30;
constexpr int32_t start_x = 100 * (1 << 22) / 10;
constexpr int32_t start_y = 60 * (1 << 22) / 10;
constexpr int32_t altitude = 5000 * foot;
constexpr int32_t key_f = 0x21, key_c = 0x2E, key_t = 0x14;

struct released {
    int32_t frame, clock, type;
};

// The rounds of the player's drone launched since the last call, each once: seen keeps their
// slots and launch times.
std::vector<weapon_round*> new_player_rounds(std::vector<int64_t>& seen)
{
    std::vector<weapon_round*> out;
    for (weapon_round& r : rounds_in_flight) {
        if (!r.type || !(r.flags & round_launched) || !user_drone || r.launcher != &user_drone->own_handle)
            continue;
        const int64_t key = (int64_t{&r - rounds_in_flight} << 32) | static_cast<uint32_t>(r.launch_time);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        seen.push_back(key);
        out.push_back(&r);
    }
    return out;
}

struct flight_result {
    std::vector<std::string> trace;
    std::vector<released> rounds;           // every round of the player's drone as it leaves
    int32_t flares_before = 0, chaff_before = 0;
    int32_t flares_after_keys = 0, chaff_after_keys = 0;
    int32_t flares_after_programme = 0, chaff_after_programme = 0;
    int32_t strongest_priority = -1, strongest_type = -1;
    int32_t jettison_clock = -1;            // the step Ctrl+J went in
    int32_t running_frames = 0;
    std::vector<int32_t> types_after;       // hardpoints 1, 3, 9, 11 and station 2 after the jettison
    std::string page_before, page_after;    // the stores page's pictures round the jettison
    int32_t ink_before = 0, ink_after = 0;
    int32_t recon_targets = -1, recon_reached_before = 0, recon_reached_after = 0;
    std::string recon_message;
    std::string letters_sent;
    char recon_letter = 0;
};

flight_result fly()
{
    flight_result result;
    fh::restart();
    destroy_all_tasks();
    clear_debrief_record();
    random_number_seed = 0x2545F491u;
    skarn::srand(77);
    for (int32_t h : {1, 11})
        EXPECT_EQ(SetPayload(h, aim_9m, 1), 1);
    for (int32_t h : {3, 9})
        EXPECT_EQ(SetPayload(h, mk_82, 3), 1);
    EXPECT_EQ(SetPayload(6, 56, 1), 1);     // sensor 6, the small tank

    drone_record* player = ts::make_drone(ts::make_task(1, 6), 453, start_x, start_y, altitude);
    waypoint_record* route = ts::add_route(player, {{waypoint_departure, start_x, start_y, altitude, 400},
                                                    {waypoint_recon, start_x, start_y + 20 * nautical_mile, altitude, 400},
                                                    {waypoint_turning, start_x, start_y + 40 * nautical_mile, altitude, 400}});
    waypoint_record* recon_point = route->next;
    set_drone_speed(player, 400 * knot);
    // An interceptor on the player's tail, its nose on him.
    drone_record* fighter = ts::make_drone(ts::make_task(2, 6), 228, start_x, start_y - nautical_mile, altitude);
    fighter->drone_class = 2;
    ts::add_route(fighter, {{waypoint_departure, start_x, start_y - nautical_mile, altitude, 400},
                            {waypoint_turning, start_x, start_y + 40 * nautical_mile, altitude, 400}});

    std::vector<int64_t> seen;
    bool tailing = false;
    fh::frame_end = [&](fh::trace_line& line) {
        for (weapon_round* round : new_player_rounds(seen)) {
            const weapon_round& r = *round;
            result.rounds.push_back({line.frame, r.launch_time, r.type});
            char text[160];
            std::snprintf(text, sizeof text, "%5d clock %6d %s (%d) %+.0f ft along, %+.0f ft up", line.frame, r.launch_time,
                          weapon_names[r.type], r.type, (r.viewpoint.y - model_vp->y) / double(foot),
                          (r.viewpoint.z - model_vp->z) / double(foot));
            result.trace.push_back(text);
        }
        result.running_frames += jettison_detected;
        if (tailing) {
            // Kept a nautical mile behind, aiming at the player.
            set_drone_position(fighter, model_vp->x, model_vp->y - nautical_mile, model_vp->z);
            remove_mobile_object(&fighter->object);
            place_mobile_object(&fighter->object);
            set_drone_attitude(fighter, 0, 0, 0);
            get_transformation_matrix(0, 0, 0, fighter->position.matrix);
            fighter->target = &player->own_handle;
            if (strongest_threat_type > 0) {
                result.strongest_priority = strongest_threat_priority;
                result.strongest_type = strongest_threat_type;
            }
        }
    };

    fh::add_frames(3, 4);
    fh::add_action([&] {
        infinite_fuel = 1;
        vec3d p{start_x, start_y, altitude};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(400 * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    });
    fh::add_frames(5, 4);
    fh::add_action([&] {
        ASSERT_EQ(user_drone, player);
        infinite_weapons = 0;
        uc_state = 0;
        EXPECT_EQ(number_of_rounds_on_hardpoint(3), 3) << "the planned payload was fitted";
        EXPECT_EQ(vek_sensors.station[2].type, 6);
        // The recon pod, which the planner keeps off the fuselage stations.
        vek_sensors.station[3] = {5, 1};
        invulnerable = 1;       // whatever the fighter fires
        tailing = true;
        result.flares_before = vek_weapons.flares.count;
        result.chaff_before = vek_weapons.chaff.count;
    });
    fh::add_frames(2, 4);
    fh::add_key(key_f);
    fh::add_frames(2, 4);
    fh::add_key(key_c);
    fh::add_frames(2, 4);
    fh::add_action([&] {
        result.flares_after_keys = vek_weapons.flares.count;
        result.chaff_after_keys = vek_weapons.chaff.count;
        // The programme then starts on the lock and releases at once; the next would wait
        // 2,000 ticks.
        ew_mode = 1;
    });
    for (int32_t i = 0; i < 460; i++)
        fh::add_frames(1, 4);
    fh::add_action([&] {
        result.flares_after_programme = vek_weapons.flares.count;
        result.chaff_after_programme = vek_weapons.chaff.count;
        ew_mode = 0;        // before the next programme could start
        result.running_frames = 0;
        result.page_before = mfd_test::draw_stores_page("jettison_flight_stores_before", &result.ink_before);
    });
    fh::add_key(int32_t{KEY_CTRL} | key_j);
    fh::add_frames(1, 4);
    fh::add_action([&] { result.jettison_clock = game_clock_time; });
    for (int32_t i = 0; i < 150; i++)
        fh::add_frames(1, 4);
    fh::add_action([&] {
        result.types_after = {vek_weapons.hardpoint[1].weapon_type, vek_weapons.hardpoint[3].weapon_type,
                              vek_weapons.hardpoint[9].weapon_type, vek_weapons.hardpoint[11].weapon_type,
                              vek_sensors.station[2].type};
        result.page_after = mfd_test::draw_stores_page("jettison_flight_stores_after", &result.ink_after);
        // The recon waypoint just ahead.
        recon_point->x = model_vp->x;
        recon_point->y = model_vp->y + 2000 * foot;
        result.recon_letter = static_cast<char>(recon_point->letter);
        result.recon_targets = mission_recon_target_count;
        result.recon_reached_before = recon_reached_count;
    });
    fh::add_key(key_t);
    fh::add_frames(2, 4);
    fh::add_action([&] {
        result.recon_reached_after = recon_reached_count;
        result.recon_message = last_comms_panel_message ? last_comms_panel_message : "";
        result.letters_sent = waypoints_done;
    });
    fh::add_frames(1, 4);
    fh::fly();
    fh::frame_end = nullptr;
    return result;
}

struct jettison_flight : testing::Test {
    file_tree user;

    void SetUp() override
    {
        fh::set_up(user);
        DeleteCurrentPayload();
    }
    void TearDown() override
    {
        destroy_all_tasks();
        set_user_task(nullptr);
        user_drone = nullptr;
        ew_mode = 0;
        invulnerable = 0;
        DeleteCurrentPayload();
    }
};

std::string shown(const flight_result& r)
{
    std::string s;
    for (const std::string& line : r.trace)
        s += line + "\n";
    return s;
}

int32_t count_of(const flight_result& r, int32_t type, int32_t from_clock = 0)
{
    return static_cast<int32_t>(std::count_if(r.rounds.begin(), r.rounds.end(),
                                              [&](const released& x) { return x.type == type && x.clock >= from_clock; }));
}

} // namespace

TEST_F(jettison_flight, flares_chaff_the_jettison_and_the_recon_send_in_flight)
{
    const flight_result r = fly();
    std::printf("%s", shown(r).c_str());

    // F: two flares for one count; C: one chaff.
    EXPECT_EQ(r.flares_before - r.flares_after_keys, 1) << shown(r);
    EXPECT_EQ(r.chaff_before - r.chaff_after_keys, 1) << shown(r);
    // The locked interceptor is the strongest threat; the programme gives one flare and 1-4 chaff.
    EXPECT_EQ(r.strongest_priority, 0);
    EXPECT_EQ(r.strongest_type, 1);
    EXPECT_EQ(r.flares_after_keys - r.flares_after_programme, 1) << shown(r);
    const int32_t programme_chaff = r.chaff_after_keys - r.chaff_after_programme;
    EXPECT_GE(programme_chaff, 1) << shown(r);
    EXPECT_LE(programme_chaff, 4) << shown(r);
    EXPECT_EQ(count_of(r, 7), 2 * (r.flares_before - r.flares_after_programme)) << shown(r);
    EXPECT_EQ(count_of(r, 8), r.chaff_before - r.chaff_after_programme) << shown(r);

    // Ctrl+J: hardpoint 3's three stores at once, 9's half a second later, the tank on 6 at
    // 1.5 s, each as its jettison type; the wingtips keep their missiles.
    ASSERT_GE(r.jettison_clock, 0);
    std::vector<std::pair<int32_t, int32_t>> jettisoned;     // type, ticks after Ctrl+J's step
    for (const released& x : r.rounds)
        if (x.type == 107 || x.type == 122 || x.type == 95)
            jettisoned.push_back({x.type, x.clock - r.jettison_clock});
    const std::pair<int32_t, int32_t> expected[] = {{107, 0}, {107, 0}, {107, 0}, {107, 100}, {107, 100}, {107, 100}, {122, 300}};
    ASSERT_EQ(jettisoned.size(), std::size(expected)) << shown(r);
    for (size_t i = 0; i < std::size(expected); i++) {
        EXPECT_EQ(jettisoned[i].first, expected[i].first) << shown(r);
        EXPECT_NEAR(jettisoned[i].second, expected[i].second, 8) << "store " << i << "\n" << shown(r);
    }
    EXPECT_EQ(r.types_after, (std::vector<int32_t>{aim_9m, 0, 0, aim_9m, 0}));
    EXPECT_FALSE(r.page_before.empty());
    EXPECT_FALSE(r.page_after.empty());
    EXPECT_LT(r.ink_after, r.ink_before) << "the MK-82s and the tank leave the page";
    // 0.75 x 3 + 0.5 s of 20 ms steps.
    EXPECT_NEAR(r.running_frames, 138, 3);

    // T over the recon waypoint.
    EXPECT_EQ(r.recon_targets, 1);
    EXPECT_EQ(r.recon_message, "RECON SENT");
    EXPECT_EQ(r.recon_reached_after - r.recon_reached_before, 1);
    EXPECT_EQ(r.letters_sent, std::string(1, r.recon_letter));
}

namespace {

struct quick_start_result {
    std::vector<released> rounds;
    int32_t flares_before = -1, chaff_before = -1, flares_after = -1, chaff_after = -1;
    std::vector<int32_t> stores_before, stores_after;
    int32_t running_frames = 0;
    int32_t behind = 0;         // decoys that left where they should: chaff behind, flares close by
};

std::vector<int32_t> stores_now()
{
    std::vector<int32_t> out;
    for (int32_t h = 0; h < vek_hardpoint_count; h++)
        out.push_back(number_of_rounds_on_hardpoint(h));
    for (const vek_sensor_record& s : vek_sensors.station)
        out.push_back(s.type);
    return out;
}

quick_start_result fly_quick_start()
{
    quick_start_result result;
    fh::restart();
    random_number_seed = 0x2545F491u;
    EXPECT_EQ(ts::load_as_launched(datagen::quick_start_missions[0]), 1);
    std::vector<int64_t> seen;
    int32_t last_y = 0;
    fh::frame_end = [&](fh::trace_line& line) {
        result.running_frames += jettison_detected;
        // The decoys hang in the air while the aircraft flies on through the frame.
        const int32_t travel = model_vp->y - last_y;
        last_y = model_vp->y;
        for (weapon_round* round : new_player_rounds(seen)) {
            const weapon_round& r = *round;
            result.rounds.push_back({line.frame, r.launch_time, r.type});
            // Chaff leaves 16 ft back along the forward axis (northbound: y); flares scatter
            // within 10 ft round the aircraft where it was in the frame.
            const int32_t along = r.viewpoint.y - model_vp->y;
            if ((r.type == 8 && along < -3000) || (r.type == 7 && along > -2600 - travel && along < 2600))
                result.behind++;
        }
    };
    fh::add_frames(3, 4);
    fh::add_action([&] {
        infinite_fuel = 1;
        vec3d p{model_vp->x, model_vp->y, altitude};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(400 * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    });
    fh::add_frames(5, 4);
    fh::add_action([&] {
        result.flares_before = vek_weapons.flares.count;
        result.chaff_before = vek_weapons.chaff.count;
        result.stores_before = stores_now();
    });
    for (int32_t i = 0; i < 3; i++) {
        fh::add_key(key_f);
        fh::add_frames(10, 4);
        fh::add_key(key_c);
        fh::add_frames(90, 4);
    }
    fh::add_key(int32_t{KEY_CTRL} | key_j);
    fh::add_frames(100, 4);
    fh::add_action([&] {
        result.flares_after = vek_weapons.flares.count;
        result.chaff_after = vek_weapons.chaff.count;
        result.stores_after = stores_now();
    });
    fh::add_frames(1, 4);
    fh::fly();
    fh::frame_end = nullptr;
    ts::clear_quick_start_flight();
    return result;
}

struct jettison_quick_start : testing::Test {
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
        infinite_weapons = 0;
    }
};

} // namespace

TEST_F(jettison_quick_start, decoys_keep_their_counts_and_ctrl_j_does_nothing)
{
    const quick_start_result r = fly_quick_start();
    int32_t flares = 0, chaff = 0, others = 0;
    for (const released& x : r.rounds)
        (x.type == 7 ? flares : x.type == 8 ? chaff : others)++;
    EXPECT_EQ(flares, 6) << "two a press";
    EXPECT_EQ(chaff, 3);
    EXPECT_EQ(others, 0) << "nothing jettisoned";
    EXPECT_EQ(r.behind, flares + chaff) << "chaff behind the aircraft, flares close by";
    EXPECT_EQ(r.flares_after, r.flares_before) << "quick start keeps the counts";
    EXPECT_EQ(r.chaff_after, r.chaff_before);
    EXPECT_EQ(r.stores_after, r.stores_before);
    EXPECT_EQ(r.running_frames, 0);
}
