// tests/source/avionics/rwr_flight_test.cpp
// The threat warning and the receiver in a whole headless flight: the Air to air quick start,
// dropped into the air at 10,000 ft, with an enemy fighter locked on from the right, a SAM
// vehicle ahead and an AAA vehicle behind, each reported to the threat warning as the war model
// reports them. Traced every second of game time (letters and rings, occupied sectors, the
// missile warning and the tone).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "library/3dvisual/mobile.h"
#include "library/maths/matrix.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/rwr.h"
#include "source/avionics/threat.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "source/sound/gamefx.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"
#include "tests/support/quick_start_flight.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t altitude = 10000 * foot;
constexpr int32_t sector = 1 << 22;

struct flight_result {
    std::vector<std::string> trace;
    int32_t most_emitters = 0;
    int32_t locked_fighter_seen = 0;
    int32_t lock_tones = 0;
    int32_t sectors_occupied = 0;
};

std::string threat_line(int32_t frame)
{
    std::string letters;
    for (int32_t i = 0; i < number_of_rwr_threats; i++) {
        letters += threat_drone_list[i].letter;
        letters += std::to_string(threat_drone_list[i].ring);
        letters += ' ';
    }
    std::string sectors;
    for (int32_t s = 0; s < threat_sector_count; s++)
        if (threats[s] && threats[s]->count)
            sectors += std::to_string(s) + (threats[s]->used && threats[s]->used->lit ? "*" : "") + " ";
    char text[256];
    std::snprintf(text, sizeof text, "%5d rwr %s| sectors %s| lamps %02x missile %d tone %d", frame, letters.c_str(),
                  sectors.c_str(), thrt_warn_lights,
                  how_close_is_the_nearest_missile_to_me_so_i_can_play_that_annoying_missile_locked_onto_me_sound(),
                  rwr_lock_tone);
    return text;
}

flight_result fly()
{
    flight_result result;
    fh::restart();
    EXPECT_EQ(ts::load_as_launched(datagen::quick_start_missions[0]), 1);
    // Made before the flight so that its set-up takes them with the mission's own drones; put
    // round the player once he is in the air.
    drone_record* fighter = ts::make_drone(ts::make_task(2, 6), 228, 1 << 26, 1 << 26, altitude);
    fighter->drone_class = 2;
    drone_record* sam = ts::make_drone(ts::make_task(2, 4), 87, 1 << 26, 1 << 26, 0);
    drone_record* aaa = ts::make_drone(ts::make_task(2, 4), 450, 1 << 26, 1 << 26, 0);
    for (drone_record* d : {fighter, sam, aaa})
        ts::add_route(d, {{waypoint_departure, 1 << 26, 1 << 26, d->position.z, 300},
                          {waypoint_turning, 1 << 26, (1 << 26) + 60 * 1555456, d->position.z, 300}});
    int32_t frames = 0;
    fh::frame_end = [&](fh::trace_line& line) {
        if (frames++ % 20 == 0)
            result.trace.push_back(threat_line(line.frame));
        if (number_of_rwr_threats > result.most_emitters)
            result.most_emitters = number_of_rwr_threats;
        for (int32_t i = 0; i < number_of_rwr_threats; i++)
            result.locked_fighter_seen |= threat_drone_list[i].drone == fighter && threat_drone_list[i].locked;
        result.lock_tones += rwr_lock_tone != 0;
        int32_t occupied = 0;
        for (threat_sector* s : threats)
            occupied += s && s->count;
        if (occupied > result.sectors_occupied)
            result.sectors_occupied = occupied;
    };
    fh::add_frames(3, 10);
    fh::add_action([&] {
        infinite_fuel = 1;
        vec3d p{model_vp->x, model_vp->y, altitude};
        drop_into_flight_model(&p, 0, 0, 0, static_cast<int32_t>(400 * 1.68781 * 256), 0, 0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.8;
    });
    fh::add_frames(2, 10);
    fh::add_action([&] {
        const int32_t x = model_vp->x, y = model_vp->y;
        struct placing {
            drone_record* d;
            int32_t dx, dy, z;
        } places[] = {{fighter, sector, sector / 2, altitude}, {sam, 0, sector, 0}, {aaa, sector / 3, -sector / 2, 0}};
        for (const placing& p : places) {
            set_drone_position(p.d, x + p.dx, y + p.dy, p.z);
            remove_mobile_object(&p.d->object);
            place_mobile_object(&p.d->object);
            set_drone_speed(p.d, 0);
        }
        // The fighter turns its nose on the player and aims at him.
        set_drone_attitude(fighter, iarctan360f(-sector, -sector / 2), 0, 0);
        fighter->target = &user_drone->own_handle;
        for (const placing& p : places)
            notify_users_threat_warning_radar_tracked(&p.d->own_handle);
    });
    fh::add_frames(61, 10);
    fh::fly();
    fh::frame_end = nullptr;
    ts::clear_quick_start_flight();
    return result;
}

struct rwr_flight : testing::Test {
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
    }
};

std::string shown(const flight_result& r)
{
    std::string s;
    for (const std::string& line : r.trace)
        s += line + "\n";
    return s;
}

} // namespace

TEST_F(rwr_flight, the_enemy_emitters_show_on_the_receiver_and_in_the_threat_sectors)
{
    const flight_result r = fly();
    EXPECT_GE(r.most_emitters, 3) << shown(r);
    EXPECT_GE(r.sectors_occupied, 2) << shown(r);
    EXPECT_EQ(r.lock_tones, 0) << "no lock tone in a quick start\n" << shown(r);
}
