// tests/source/drone/human_flight_test.cpp
// A headless flight of two minutes on the fixture island's flat land with the humans at work:
// four soldiers walking their turn points, an enemy helicopter passing low over them, a DShK
// post, a stretcher team, a team boarding a helicopter that lands beside it and a team that
// leaves the same helicopter. Traced each second; the soldiers are drawn while they fight.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dview.h"
#include "library/maths/matrix.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/formation.h"
#include "source/drone/human_moves.h"
#include "source/drone/humans.h"
#include "source/drone/movement_files.h"
#include "source/drone/notify.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/weapons/weapons.h"
#include "tests/support/engine_frame.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"

using namespace skarn;
namespace fh = flight_harness;
using test_support::add_route;
using test_support::make_drone;
using test_support::make_task;
using test_support::waypoint_index;

namespace {

constexpr int32_t ft = 256, kt = 432;
// The soldiers' start on the flat land; the others in feet from it. The leader's threat check
// searches its own sector (the war model's searches round 5,000 ft to no ring), so the soldiers
// start 5,000 ft east of their sector's west edge: the helicopter from the west enters the sector
// as it comes within 5,000 ft of them.
constexpr int32_t s0x = (30 << 22) + 5000 * 256, s0y = (31 << 22) + (4 << 18);
constexpr int32_t at_x(int32_t feet) { return s0x + feet * ft; }
constexpr int32_t at_y(int32_t feet) { return s0y + feet * ft; }
constexpr int32_t sea = 100 << 20;
constexpr int32_t ak47 = 54, dshk = 53;
// The soldiers' members in list order, from the last slot: their distances from the leader's.
constexpr double member_slot_feet[] = {18, 12, 6};
constexpr int32_t ak47_range = 1500 * ft, dshk_range = 3000 * ft;

double feet_between(const drone_record* a, const drone_record* b)
{
    return std::hypot(double(a->position.x) - b->position.x, double(a->position.y) - b->position.y) / ft;
}

std::vector<drone_record*> team_of(drone_record* leader)
{
    std::vector<drone_record*> team;
    for (drone_record* d = leader; d; d = get_next_human_in_team(d))
        team.push_back(d);
    return team;
}

bool flash_shown(const human_record* h)
{
    return h->item && h->item->sub_objects && h->item->sub_objects[0] != nullptr;
}

void arm(drone_record* d, int32_t weapon, int32_t range)
{
    d->current_weapon_slot = 0;
    d->current_weapon_type = weapon;
    d->weapon_slots[0] = {400, 0, weapon};
    check_drone_weapon_supply(d);       // armed with it
    d->weapon_ranges[2] = range;
    d->weapon_ranges[3] = 0;
}

// A picture of the world as a player standing at a human's left would see it, feet away.
void draw_beside(const drone_record* d, int32_t feet, const char* name)
{
    constexpr int32_t width = 640, height = 480;
    set_3d_viewport(0, 0, width, height);
    const binary_angle look = d->heading + 0x40000000u;
    viewpoint eye{d->position.x - q31_mul(feet * ft, table_sine(look)), d->position.y - q31_mul(feet * ft, table_cosine(look)),
                  5 * ft, {}};
    get_transformation_matrix(look, static_cast<binary_angle>(-4 * 11930465), 0, eye.matrix);
    std::vector<uint16_t> frame = test_support::draw_engine_frame(&eye, 0xFF000000u, width, height);
    test_support::save_frame_png(frame, width, height, name);
}

// One second of the trace.
struct second {
    int32_t clock;
    double threat_feet;                     // the passing helicopter from the soldiers' leader
    std::vector<int32_t> soldier_actions, soldier_moves;
    std::vector<double> soldier_spacing;    // each member from the leader, feet
    std::vector<double> slot_feet;          // a walking member's point from its waypoint, feet
    int32_t stretcher_speed, stretcher_sequence;
    double bearer_feet, stretcher_feet;     // behind the stretcher leader
    int32_t boarders_on_board, leavers_on_board, boarders_action, boarders_waiting;
    int32_t landing_speed, landing_z;
    int32_t soldiers_waypoint;
};

TEST(human_flight, soldiers_a_dshk_post_a_stretcher_team_and_a_helicopter_s_passengers_play_their_parts)
{
    file_tree user;
    fh::set_up(user);
    initialise_drone_headers();
    initialise_manipulation_data();

    // The player's aircraft far out over the sea.
    drone_record* player = make_drone(make_task(1, 6), 453);
    add_route(player, {{1, sea, sea, 0, 8000}, {2, sea, sea + 1400000, 90000, 8000}});

    // Four soldiers abreast, zigzagging north along their turn points at 3 kt.
    static formation_record four{4, {{0, 0, 0, 916}, {1536, 0, 0, 916}, {3072, 0, 0, 916}, {4608, 0, 0, 916}}};
    static formation_record pair{2, {{0, 0, 0, 916}, {1536, 0, 0, 916}}};
    static formation_record stretcher{3, {{0, 0, 0, 988}, {0, -1024, 0, 1013}, {0, -2048, 0, 988}}};
    formations[160] = &four;
    formations[161] = &pair;
    formations[162] = &stretcher;
    drone_record* soldiers = make_drone(make_task(2, 1));
    set_drone_formation_type(soldiers, 160);
    add_route(soldiers, {{1, at_x(0), at_y(0), 0, 3 * kt},
                         {10, at_x(0), at_y(100), 0, 3 * kt},
                         {10, at_x(100), at_y(200), 0, 3 * kt},
                         {10, at_x(0), at_y(300), 0, 3 * kt},
                         {10, at_x(100), at_y(400), 0, 3 * kt},
                         {10, at_x(0), at_y(500), 0, 3 * kt}});
    // Their enemy, a helicopter of the other side, comes in from the west at 100 ft and 100 kt,
    // over them.
    drone_record* threat = make_drone(make_task(1, 1), 64);
    add_route(threat, {{1, at_x(-15000), at_y(350), 100 * ft, 100 * kt}, {2, at_x(40000), at_y(350), 100 * ft, 100 * kt}});
    // The DShK post 550 ft south of the helicopter's line.
    drone_record* gun = make_drone(make_task(2, 1));
    set_drone_formation_type(gun, 133);
    add_route(gun, {{1, at_x(3000), at_y(-200), 0, 0}, {2, at_x(3000), at_y(-190), 0, 0}});
    // The stretcher team, asked for 6 kt.
    drone_record* bearers = make_drone(make_task(2, 1));
    set_drone_formation_type(bearers, 162);
    add_route(bearers, {{1, at_x(-3000), at_y(-2000), 0, 6 * kt}, {10, at_x(-3000), at_y(-500), 0, 6 * kt}});
    // Far from the helicopter's line: a pair walking to a boarding point, and a pair on board a
    // helicopter of their own side that sets off after 20 s and lands beside them.
    const int32_t bx = -6000, by = -9000;
    drone_record* boarders = make_drone(make_task(2, 1));
    set_drone_formation_type(boarders, 161);
    add_route(boarders, {{1, at_x(bx), at_y(by), 0, 3 * kt}, {14, at_x(bx), at_y(by + 100), 0, 3 * kt}});
    drone_record* leavers = make_drone(make_task(2, 1));
    set_drone_formation_type(leavers, 161);
    add_route(leavers, {{15, at_x(bx + 60), at_y(by + 100), 0, 3 * kt}, {10, at_x(bx + 60), at_y(by + 400), 0, 3 * kt}});
    drone_record* lander = make_drone(make_task(2, 1), 64);
    add_route(lander, {{1, at_x(bx - 4000), at_y(by + 100), 200 * ft, 60 * kt},
                       {7, at_x(bx + 60), at_y(by + 100), 0, 60 * kt}});
    lander->first_waypoint->delay_time = 4000;
    lander->cargo_type = 1;
    for (drone_record* team : {boarders, leavers}) {
        team->onboard_type = 1;
        team->notify_type = notify_landed;
    }
    ASSERT_EQ(soldiers->drone_class, human_class);
    ASSERT_EQ(gun->object.shape, 852);
    ASSERT_EQ(threat->drone_class, 1);

    std::vector<drone_record*> squad = team_of(soldiers), board = team_of(boarders), leave = team_of(leavers);
    ASSERT_EQ(squad.size(), 4u);
    drone_record* gunner = gun->first_member;
    drone_record* rear = bearers->first_member;
    drone_record* litter = rear->next;
    ASSERT_EQ(rear->object.shape, 988);
    ASSERT_EQ(litter->object.shape, 1013);

    // The weapons and their tables as the forces would load them.
    fh::add_action([&] {
        weapons_data[ak47].flags = weapons_data[dshk].flags = 2;
        // The helicopter outlives the rounds that reach it, so that the soldiers keep a target.
        set_header_word(object_3d_headers[64], header_strength, 255);
        weapons_data[ak47].fire_interval = 60;
        // The rifles' rounds reach as far as the soldiers search.
        weapons_data[ak47].max_range = ak47_range;
        weapons_data[dshk].fire_interval = 30;
        for (drone_record* d : squad) {
            arm(d, ak47, ak47_range);
            // The AK47's flash is off the weapon at rest.
            const human_record* h = get_human_record(d);
            EXPECT_NE(h->flash_part, nullptr);
            EXPECT_FALSE(flash_shown(h));
        }
        arm(gun, dshk, dshk_range);
        // Neither helicopter fights: armed, each would take the other as its target and leave
        // its route, the one passing over the soldiers or the one landing beside them.
        for (drone_record* d : {threat, lander}) {
            for (drone_weapon_slot& slot : d->weapon_slots)
                slot.load = 0;
            check_drone_weapon_supply(d);
            EXPECT_FALSE(d->flags & drone_flag_armed);
        }
        EXPECT_EQ(lander->notify_list[0], boarders);
        EXPECT_EQ(lander->notify_list[1], leavers);
    });

    std::vector<second> seconds;
    std::vector<int32_t> loads(squad.size() + 1, 400);
    int32_t squad_shots = 0, gun_shots = 0, flash_without_shot = 0, flashes_seen = 0, gun_flashes = 0;
    int32_t max_gun_elevation = 0, gun_off_aim = 0, gun_too_high = 0, stretcher_too_fast = 0, flash_at_rest = 0;
    double first_shot_feet = -1, farthest_shot_feet = 0;
    bool drawn = false, gun_drawn = false;
    int32_t last_second = -1;
    fh::frame_end = [&](fh::trace_line&) {
        // Shots and flashes of the frame: a flash is seen only in a frame with a shot.
        for (size_t i = 0; i <= squad.size(); i++) {
            drone_record* d = i < squad.size() ? squad[i] : gun;
            const human_record* h = get_human_record(d);
            const int32_t load = d->weapon_slots[0].load;
            const bool shot = load < loads[i];
            if (shot && first_shot_feet < 0 && d != gun)
                first_shot_feet = feet_between(d, threat);
            (d == gun ? gun_shots : squad_shots) += loads[i] - load;
            loads[i] = load;
            if (flash_shown(h)) {
                flashes_seen++;
                gun_flashes += d == gun;
                flash_without_shot += !shot;
            }
            if (d != gun && (h->move_state == 0 || h->move_state == 10) && flash_shown(h))
                flash_at_rest++;
            if (shot && d != gun)
                farthest_shot_feet = std::max(farthest_shot_feet, feet_between(d, threat));
            if (d == gun && shot) {
                const binary_angle to = iarctan360f(threat->position.x - gun->position.x, threat->position.y - gun->position.y);
                // Within 10 degrees: rounds of a speed aim at where the helicopter will be.
                if (std::abs(static_cast<int64_t>(static_cast<int32_t>(to - gun->heading))) > 10 * 11930465)
                    gun_off_aim++;
                // The gunner's clock holds the barrel's elevation, 1/8,000 turn a unit.
                const double dx = double(threat->position.x) - gun->position.x, dy = double(threat->position.y) - gun->position.y,
                             dz = double(threat->position.z) - gun->position.z;
                const double wanted = std::asin(dz / std::sqrt(dx * dx + dy * dy + dz * dz)) / (2 * M_PI) * 8000;
                max_gun_elevation = std::max(max_gun_elevation, get_human_record(gunner)->animation_clock);
                if (std::abs(get_human_record(gunner)->animation_clock - wanted) > 30)
                    gun_off_aim++;
            }
        }
        if (get_human_record(gunner)->animation_clock > 1000)
            gun_too_high++;
        if (get_human_record(bearers)->move_state == 10 && bearers->speed > 4 * kt)
            stretcher_too_fast++;
        // The soldiers fighting, drawn once as a player would see a kneeling one from 30 ft at
        // its left, the helicopter ahead of it.
        int32_t aiming = 0;
        drone_record* kneeling = nullptr;
        for (drone_record* d : squad) {
            const int32_t m = get_human_record(d)->move_state;
            aiming += m == 2 || m == 5;
            if (m == 5)
                kneeling = d;
        }
        if (!drawn && aiming >= 2 && kneeling) {
            drawn = true;
            draw_beside(kneeling, 30, "human_flight_soldiers");
        }
        // The DShK post in its first shot with the flash on, from its gunner's left.
        if (!gun_drawn && flash_shown(get_human_record(gun))) {
            gun_drawn = true;
            draw_beside(gunner, 20, "human_flight_dshk");
        }
        if (game_clock_time / 200 == last_second)
            return;
        last_second = game_clock_time / 200;
        second s{};
        s.clock = game_clock_time;
        s.threat_feet = feet_between(soldiers, threat);
        s.soldiers_waypoint = waypoint_index(soldiers, soldiers->current_waypoint);
        for (drone_record* d : squad) {
            s.soldier_actions.push_back(get_human_record(d)->action_state);
            s.soldier_moves.push_back(get_human_record(d)->move_state);
            if (d == soldiers)
                continue;
            const double own = member_slot_feet[s.soldier_spacing.size()];
            s.soldier_spacing.push_back(feet_between(d, soldiers));
            // Its point: the slot of the leader's waypoint or of the one it has just left.
            const human_record* h = get_human_record(d);
            double slot = -1;
            if (h->move_state == 10 && h->destination_kind == 0)
                for (const waypoint_record* w : {soldiers->current_waypoint, soldiers->current_waypoint->previous})
                    if (w) {
                        const double f = std::hypot(double(h->destination[0]) - w->x, double(h->destination[1]) - w->y) / ft;
                        if (slot < 0 || std::abs(f - own) < std::abs(slot - own))
                            slot = f;
                    }
            s.slot_feet.push_back(slot);
        }
        s.stretcher_speed = bearers->speed;
        s.stretcher_sequence = get_human_record(bearers)->sequence;
        s.bearer_feet = feet_between(rear, bearers);
        s.stretcher_feet = feet_between(litter, bearers);
        for (drone_record* d : board)
            s.boarders_on_board += (d->flags & drone_flag_not_placed) != 0;
        for (drone_record* d : leave)
            s.leavers_on_board += (d->flags & drone_flag_not_placed) != 0;
        s.boarders_action = get_human_record(boarders)->action_state;
        for (drone_record* d : board) {
            const human_record* h = get_human_record(d);
            s.boarders_waiting += h->action_state == 1 && h->move_state == 0 && (h->flags & human_flag_wants_to_board);
        }
        s.landing_speed = lander->speed;
        s.landing_z = lander->position.z;
        seconds.push_back(s);
    };
    for (int32_t i = 0; i < 600; i++)
        fh::add_frames(1, 40);
    fh::fly();

    ASSERT_GE(seconds.size(), 110u);
    // The trace, each second, for a failure to show.
    std::string trace;
    for (const second& s : seconds) {
        char buffer[200];
        std::snprintf(buffer, sizeof buffer, "%3d s: helicopter %6.0f ft, soldiers to %d:", s.clock / 200, s.threat_feet,
                      s.soldiers_waypoint);
        trace += buffer;
        for (size_t i = 0; i < s.soldier_actions.size(); i++)
            trace += " " + std::to_string(s.soldier_actions[i]) + "/" + std::to_string(s.soldier_moves[i]);
        for (double f : s.soldier_spacing)
            trace += " " + std::to_string(static_cast<int32_t>(std::lround(f)));
        std::snprintf(buffer, sizeof buffer, " | stretcher %d seq %d, %.1f and %.1f ft | boarding %d waiting %d on board %d, leaving %d | lander %d at %d\n",
                      s.stretcher_speed, s.stretcher_sequence, s.bearer_feet, s.stretcher_feet, s.boarders_action,
                      s.boarders_waiting, s.boarders_on_board, s.leavers_on_board, s.landing_speed, s.landing_z);
        trace += buffer;
    }

    // The soldiers walk in formation until the helicopter comes within 5,000 ft, near 60 s, and
    // the leader's next look, at most 10 s later, sends the whole team into cover.
    size_t within = 0, covered = 0;
    while (within < seconds.size() && seconds[within].threat_feet > 5000)
        within++;
    while (covered < seconds.size() && seconds[covered].soldier_actions[0] != 3)
        covered++;
    ASSERT_LT(covered, seconds.size()) << "the soldiers never took cover";
    const second& cover = seconds[covered];
    EXPECT_GE(seconds[within].clock, 59 * 200);
    EXPECT_LE(seconds[within].clock, 61 * 200);
    EXPECT_GE(covered, within);
    EXPECT_LE(cover.clock - seconds[within].clock, 2000 + 200);
    EXPECT_EQ(cover.soldier_actions, std::vector<int32_t>(4, 3)) << "the whole team takes cover";
    EXPECT_GE(cover.soldiers_waypoint, 3) << "two turn points reached";
    // Each member walks to its own slot of each turn point: W plus the slot turned by the bearing
    // to W. A member lags behind at a turn, since the leader goes on once it gets there.
    int32_t walking = 0;
    for (size_t i = 2; i < covered; i++) {
        const second& s = seconds[i];
        for (size_t m = 0; m < 3; m++) {
            EXPECT_LT(s.soldier_spacing[m], 60.0) << "member " << m << " at " << s.clock;
            if (s.slot_feet[m] < 0)
                continue;
            walking++;
            EXPECT_NEAR(s.slot_feet[m], member_slot_feet[m], 0.1) << "member " << m << " at " << s.clock;
        }
        for (int32_t a : s.soldier_actions)
            EXPECT_TRUE(a == 0 || a == 2) << s.clock;
    }
    EXPECT_GT(walking, 100);
    // In the AK47's range they fire, each shot's flash seen only in the frame of the shot.
    EXPECT_GT(squad_shots, 4);
    EXPECT_GT(first_shot_feet, 0);
    // A target is released out of range at the next search, 0.2 s later at most.
    EXPECT_LE(farthest_shot_feet, 1500 + 0.2 * 100 * 1.688 + 1);
    EXPECT_EQ(flash_without_shot, 0);
    EXPECT_EQ(flash_at_rest, 0);
    EXPECT_GT(flashes_seen - gun_flashes, 0);
    // The DShK tracks and fires within its 45 degrees, its flash as the soldiers'.
    EXPECT_GT(gun_shots, 10);
    EXPECT_GT(gun_flashes, 0);
    EXPECT_EQ(gun_off_aim, 0);
    EXPECT_EQ(gun_too_high, 0);
    EXPECT_GT(max_gun_elevation, 0);
    EXPECT_NEAR(feet_between(gunner, gun), 4.0, 0.1);
    EXPECT_EQ(gunner->heading, gun->heading);

    // The stretcher team: 4 kt with the casualty walk, bearer 8 ft and stretcher 4 ft behind.
    EXPECT_EQ(stretcher_too_fast, 0);
    for (size_t i = 3; i < seconds.size(); i++) {
        EXPECT_EQ(seconds[i].stretcher_speed, 4 * kt) << i;
        EXPECT_EQ(seconds[i].stretcher_sequence, 52) << i;
        EXPECT_NEAR(seconds[i].bearer_feet, 8.0, 0.1) << i;
        EXPECT_NEAR(seconds[i].stretcher_feet, 4.0, 0.1) << i;
    }

    // The helicopter lands beside the waiting pair: they board, and the pair it carried leaves.
    size_t landed = 0;
    while (landed < seconds.size() && !(seconds[landed].landing_z == 0 && seconds[landed].landing_speed == 0))
        landed++;
    ASSERT_LT(landed, seconds.size()) << "the helicopter never landed";
    ASSERT_GT(landed, 0u);
    EXPECT_EQ(seconds[landed - 1].boarders_waiting, 2) << "the pair waits at its boarding point";
    EXPECT_EQ(seconds[landed - 1].boarders_on_board, 0);
    for (size_t i = 0; i < landed; i++)
        EXPECT_EQ(seconds[i].leavers_on_board, 2) << i;
    EXPECT_EQ(seconds[landed].leavers_on_board, 0);
    EXPECT_EQ(seconds.back().boarders_on_board, 2);
    for (drone_record* d : board) {
        EXPECT_EQ(get_human_record(d)->action_state, 9);
        EXPECT_EQ(d->object.map_list, 0) << "a boarded human is out of the map";
    }
    for (drone_record* d : leave) {
        EXPECT_FALSE(get_human_record(d)->flags & human_flag_deploy);
        EXPECT_NE(d->object.map_list, 0);
        EXPECT_GT(feet_between(d, lander), 24.0);
    }
    EXPECT_GT(waypoint_index(leavers, leavers->current_waypoint), 0) << "the pair goes on along its route";
    if (HasFailure())
        std::printf("%s", trace.c_str());
}

} // namespace
