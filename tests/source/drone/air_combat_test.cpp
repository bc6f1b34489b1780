// tests/source/drone/air_combat_test.cpp
// The air combat model over the fixture island's sea: performance, the geometry helpers, the
// random manoeuvre points, and fights flown step by step at 20 sub-steps a second.
#include "source/drone/air_combat.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/maths/random.h"
#include "source/controls.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/plane_flight.h"
#include "source/drone/task.h"
#include "source/models/model.h"
#include "tests/source/drone/aircraft_fixture.h"

using namespace skarn;
using namespace aircraft_test;

namespace {

constexpr int32_t high = 10000 * ft;
constexpr double rad = 3.14159265358979323846 / 180;

// Adds side, attitude and bandit placement to the shared aircraft fixture. Positions and speeds
// are in units of 1/256 ft, and a heading is a 32-bit turn clockwise from north, so 0x40000000 is
// east.
struct air_combat : aircraft {
    // A fighter of the side at the position, heading north at the speed, attacking.
    drone_record* fighter_of(int32_t side, int32_t x, int32_t y, int32_t z, int32_t speed_fts, uint32_t heading = 0)
    {
        drone_record* d = drone(fighter, x, y, z, {{1, x, y, z, 100000}, {1, x, y + 40000000, z, 100000}});
        d->task->side = side;
        // The old side bits are masked out before the new ones go in; an OR alone would mix the
        // two sides' numbers. The side is held twice, in the task and in these flags, and both
        // must agree.
        d->object.flags = (d->object.flags & ~instance_side_mask) | (static_cast<uint32_t>(side) << instance_side_shift);
        d->speed = speed_fts * ft;
        d->flags |= drone_flag_attacking;
        d->pitch_floor = static_cast<uint32_t>(-80 * deg);
        d->random_seed = 0x40000000;
        set_attitude(d, heading, 0, 0);
        return d;
    }

    // Puts the bandit at the bearing off the drone's nose (degrees, positive right), level.
    static void hold_at(drone_record* bandit, const drone_record* d, double bearing_deg, double feet)
    {
        // 683565275.5763866 is 2^32 / (2 * pi), so the division turns a heading into radians:
        // 0x40000000 gives 1.5708, or 90 degrees. The signed cast makes headings past south
        // negative, which sine and cosine take equally well.
        double b = static_cast<int32_t>(d->heading) / 683565275.5763866 + bearing_deg * rad;
        bandit->position.x = d->position.x + static_cast<int32_t>(std::sin(b) * feet * ft);
        bandit->position.y = d->position.y + static_cast<int32_t>(std::cos(b) * feet * ft);
        bandit->position.z = d->position.z;
        set_orientation(bandit);
    }
};

} // namespace

TEST_F(air_combat, the_load_factor_follows_the_equivalent_airspeed_up_to_the_types_maximum_g)
{
    // The load factor is 3.125e-05 times the square of the equivalent airspeed, capped at the
    // type's maximum. At 300 ft/s that is 2.8125 g; 600 ft/s would give 11.25 and is cut to 9. The
    // turn rate is n * 32.2 / speed, so 2.8125 * 32.2 / 300 = 0.301875 rad/s. An omega of 0 means
    // the rate is not checked.
    struct {
        int32_t speed, z;
        double n, omega;
    } cases[] = {
        {300, 100 * ft, 2.8125, 0.301875},
        {600, 100 * ft, 9.0, 9.0 * 32.2 / 600},
        {400, 20000 * ft, 400 * 400 * 0.7300685 * 0.7300685 * 3.125e-05, 0},
    };
    for (auto c : cases) {
        drone_record* d = fighter_of(1, sea, sea, c.z, c.speed);
        drone_record* bandit = fighter_of(2, sea, sea + 5000 * ft, c.z, c.speed);
        d->target = &bandit->own_handle;
        ASSERT_EQ(new_drone_air_combat_model(d), 1);
        EXPECT_NEAR(last_air_combat_step.load_factor, c.n, 1e-9) << c.speed;
        if (c.omega) {
            EXPECT_NEAR(last_air_combat_step.omega, c.omega, 1e-9) << c.speed;
        }
        EXPECT_EQ(d->flight_mode, flight_mode_combat);
    }
    EXPECT_NEAR(0.301875, 0.3019, 1e-4);
}

TEST_F(air_combat, the_model_declines_without_a_living_air_target_or_below_one_foot_a_second)
{
    // Each value after the first spoils one condition for the model, so a refusal can be put down
    // to that condition alone. The untouched setup of the first must be accepted, which shows the
    // rest is sound.
    enum { fights, no_target, ground_target, dead_target, approach, crawling, non_dogfighter };
    for (int32_t what : {fights, no_target, ground_target, dead_target, approach, crawling, non_dogfighter}) {
        drone_record* d = fighter_of(1, sea, sea, high, 500);
        drone_record* bandit = fighter_of(2, sea, sea + 5000 * ft, high, 500);
        d->target = what == no_target ? nullptr : &bandit->own_handle;
        if (what == ground_target)
            bandit->own_handle.classification = 1;
        if (what == dead_target)
            bandit->dead = 1;
        if (what == approach)
            d->flags |= drone_flag_approach;
        // One foot a second is 256 units, so 255 is the fastest speed that still counts as
        // crawling.
        if (what == crawling)
            d->speed = 255;
        if (what == non_dogfighter)
            set_drone_dogfight_index(fighter, 10);
        const uint32_t heading = d->heading;
        EXPECT_EQ(new_drone_air_combat_model(d), what == fights ? 1 : 0) << what;
        // A refusal must also leave the aircraft as it was, so that whatever flies it instead
        // starts from an unturned heading.
        if (what != fights) {
            EXPECT_EQ(d->heading, heading);
        }
        // The dogfight index belongs to the aircraft type, not to this drone, so it has to be put
        // back or the next pass would inherit the change.
        set_drone_dogfight_index(fighter, 0);
    }
}

TEST_F(air_combat, the_root_density_table_matches_the_atmosphere)
{
    double rho0 = 0, a = 0;
    look_up_rho_and_mach_one(0, &rho0, &a);
    for (int32_t i = 0; i < sigma_sqrt_entries; i++) {
        double rho = 0;
        look_up_rho_and_mach_one(i * 1000.0, &rho, &a);
        EXPECT_NEAR(sigma_sqrt_table[i], std::sqrt(rho / rho0), 0.0013) << i * 1000 << " ft";
        // A row covers 1,000 ft, or 256,000 units, and is not interpolated: the last unit below
        // the next row still reads row i. Height 255,999 gives entry 0 and 256,000 would give
        // entry 1.
        EXPECT_EQ(sigma_sqrt(i * 256000 + 255999), sigma_sqrt_table[i]);
    }
    // Heights outside the table are clamped at both ends: below the sea reads as 1.0, and 90,000
    // ft reads entry 70 instead of running past the array.
    EXPECT_EQ(sigma_sqrt(-5), 1.0);
    EXPECT_EQ(sigma_sqrt(90000 * ft), sigma_sqrt_table[70]);
}

TEST_F(air_combat, faceoff_clock_and_call_sign_geometry)
{
    drone_record* a = fighter_of(1, sea, sea, high, 500);
    drone_record* b = fighter_of(2, sea, sea + 3000 * ft, high, 500);
    // Aircraft b is due north of a. Pointing and being on the tail are separate bits: with both
    // heading north, a points at b and is also behind it, so two bits are set, while a head-on
    // meeting sets both pointing bits and no tail bit.
    struct {
        uint32_t a_heading, b_heading;
        int32_t status;
    } cases[] = {
        {0, 0x40000000u, faceoff_a_points_at_b},
        {0x40000000u, 0x80000000u, faceoff_b_points_at_a},
        {0, 0, faceoff_a_points_at_b | faceoff_a_on_b_tail},
        {0x80000000u, 0x80000000u, faceoff_b_points_at_a | faceoff_b_on_a_tail},
        {0, 0x80000000u, faceoff_a_points_at_b | faceoff_b_points_at_a},
    };
    for (auto c : cases) {
        set_attitude(a, c.a_heading, 0, 0);
        set_attitude(b, c.b_heading, 0, 0);
        EXPECT_EQ(get_faceoff_status(a, b), c.status) << c.a_heading << " " << c.b_heading;
    }

    // The target is due north of the observer, so the clock hour depends on the observer's heading
    // alone. Heading west (0xC0000000) puts north on the right, at 3 o'clock; dead ahead is 12,
    // not 0.
    struct {
        uint32_t heading;
        int32_t clock;
    } clocks[] = {{0, 12}, {0xC0000000u, 3}, {0x80000000u, 6}, {0x40000000u, 9}};
    for (auto c : clocks)
        EXPECT_EQ(get_target_clock_heading(&b->own_handle, a->position.x, a->position.y, c.heading), c.clock);

    // Numbers outside 1 to 7 take the sample of the nearer end: 9 gives 341 as 7 does, and 0 and
    // -3 give 335 as 1 does.
    struct {
        int32_t number, sample;
    } samples[] = {{0, 335}, {1, 335}, {7, 341}, {9, 341}, {-3, 335}};
    for (auto c : samples) {
        a->number_in_task = c.number;
        EXPECT_EQ(get_wingman_id_sample(a), c.sample) << c.number;
    }
    EXPECT_EQ(get_wingman_id_sample(nullptr), -1);
}

TEST_F(air_combat, evasive_points_lie_20000_ft_away_31_to_90_degrees_off_with_the_bands_height_rule)
{
    struct {
        int32_t feet;
        int32_t up, down;       // 1: seen at least once
    } bands[] = {{5000, 1, 0}, {20000, 1, 1}, {35000, 0, 1}};
    // A fixed seed makes the draws the same on each run, which the tight checks on the smallest
    // and largest angle depend on.
    skarn::srand(11);
    for (auto band : bands) {
        drone_record* d = fighter_of(1, sea, sea, band.feet * ft, 500, 0x12345678u);
        int32_t ups = 0, downs = 0;
        double least = 1e9, most = 0;
        for (int32_t i = 0; i < 400; i++) {
            int32_t p[3];
            get_evasive_manoeuvre_point(d, p);
            double dx = p[0] - static_cast<double>(d->position.x), dy = p[1] - static_cast<double>(d->position.y);
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 5120000, 4);
            // With dx as the first argument, atan2 gives a bearing clockwise from north. The
            // remainder brings the difference from the heading into -180 to 180 degrees, so a
            // point across the wrap is not read as nearly a full turn away, and fabs counts left
            // and right breaks alike.
            double off = std::fabs(std::remainder(std::atan2(dx, dy) - static_cast<int32_t>(d->heading) / 683565275.5763866,
                                                  2 * 3.14159265358979)) / rad;
            least = std::min(least, off);
            most = std::max(most, off);
            int32_t dz = p[2] - d->position.z;
            EXPECT_LT(std::abs(dz), 5000 * ft);
            ups += dz > 0;
            downs += dz < 0;
        }
        // Within the sine table's step.
        EXPECT_NEAR(least, 31, 0.05) << band.feet;
        EXPECT_NEAR(most, 90, 0.05) << band.feet;
        // The band's flag works in both directions: 1 needs at least one such point in 400 draws,
        // 0 allows none. A low aircraft is therefore never sent down, nor a high one up.
        EXPECT_EQ(ups > 0, band.up == 1) << band.feet;
        EXPECT_EQ(downs > 0, band.down == 1) << band.feet;
    }
}

TEST_F(air_combat, below_4000_ft_the_bank_target_scales_with_height)
{
    double bank[2] = {};
    int32_t feet[2] = {8000, 2000};
    for (int32_t i = 0; i < 2; i++) {
        drone_record* d = fighter_of(1, sea, sea, feet[i] * ft, 500);
        drone_record* bandit = fighter_of(2, sea, sea, feet[i] * ft, 500);
        // The bandit sits at the same place relative to the aircraft in both passes, so height is
        // all that differs between the two banks. The 500 ft lift comes afterwards because hold_at
        // resets the bandit to the aircraft's own height.
        hold_at(bandit, d, 60, 10000);
        bandit->position.z += 500 * ft;
        d->target = &bandit->own_handle;
        ASSERT_EQ(new_drone_air_combat_model(d), 1);
        bank[i] = last_air_combat_step.bank;
    }
    EXPECT_GT(bank[0], 0.5) << "a bandit to the right: bank right";
    // At 8,000 ft the bank is unscaled; at 2,000 ft it is multiplied by 2000 / 4000, giving half.
    EXPECT_NEAR(bank[1], bank[0] * 2000 / 4000.0, 1e-3);
}

TEST_F(air_combat, a_bandit_held_far_to_the_right_for_20_s_breaks_the_aircraft_onto_an_evasive_point)
{
    constexpr uint8_t evading = 1u << 2;
    for (double bearing : {120.0, -120.0}) {
        drone_record* d = fighter_of(1, sea, sea, high, 500);
        drone_record* bandit = fighter_of(2, sea, sea, high, 0);     // the aim point is the bandit itself
        d->target = &bandit->own_handle;
        int32_t broke_at = -1;
        // The limit of 460 steps leaves 60 beyond the expected break at step 400, so a late break
        // shows its step number, and the left-hand case proves that none comes.
        for (int32_t step = 0; step < 460 && broke_at < 0; step++) {
            // The bandit is put back at the bearing before every step; otherwise the aircraft's
            // turn would bring it towards the nose and the time it spends far to the right would
            // not build up.
            hold_at(bandit, d, bearing, 12000);
            ASSERT_EQ(new_drone_air_combat_model(d), 1);
            if (d->flag_byte & evading)
                broke_at = step;
        }
        if (bearing < 0) {
            EXPECT_EQ(broke_at, -1) << "only a bandit to the right counts";
            continue;
        }
        // 4,000 ticks at 10 ticks a step.
        EXPECT_EQ(broke_at, 400);
        double dx = d->evasive_point[0] - static_cast<double>(d->position.x);
        double dy = d->evasive_point[1] - static_cast<double>(d->position.y);
        EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 5120000, 40000);
        EXPECT_EQ(d->evasive_timer, 0.0f);
    }
}

TEST_F(air_combat, against_the_player_at_its_rear_it_flies_the_players_dead_reckoned_track)
{
    drone_record* d = fighter_of(2, sea, sea, high, 500);
    // 500 ft to the side and 6,000 ft behind is about 175 degrees off the nose, beyond the 160
    // degrees at which the real intercept point is flown.
    drone_record* player = fighter_of(1, sea + 500 * ft, sea - 6000 * ft, high, 400);
    user_drone = player;
    model_heading = 0;
    model_airspeed = 237;                       // knots: the player's speed as a target
    const int32_t speed = get_target_speed(&player->own_handle);
    ASSERT_GT(speed, 0);
    d->target = &player->own_handle;
    ASSERT_EQ(new_drone_air_combat_model(d), 1);
    ASSERT_TRUE(d->flags & drone_flag_ghost_pursuit);
    // Entries 3 and 4 hold the ghost's x and y, and entry 6 its speed. The first step places the
    // ghost on the player without moving it, so later distances are measured from here.
    const int32_t start_y = d->ghost_target[4];
    EXPECT_EQ(d->ghost_target[3], player->position.x);
    EXPECT_EQ(start_y, player->position.y);
    EXPECT_EQ(d->ghost_target[6], speed);
    // While the player's intercept point stays behind, the ghost runs on along the player's track.
    for (int32_t step = 1; step <= 30; step++) {
        // The player is carried along with the aircraft to stay behind it, whereas the ghost must
        // ignore these jumps and advance by its own speed each step. The tolerances grow with the
        // step count because rounding adds up.
        player->position.x = d->position.x + 500 * ft;
        player->position.y = d->position.y - 6000 * ft;
        set_orientation(player);
        ASSERT_EQ(new_drone_air_combat_model(d), 1);
        ASSERT_TRUE(d->flags & drone_flag_ghost_pursuit) << step;
        EXPECT_NEAR(d->ghost_target[3], sea + 500 * ft, 1.0 * step) << "north along the player's heading";
        EXPECT_NEAR(d->ghost_target[4] - start_y, static_cast<double>(step) * speed, step * 2.0);
    }
    // Within 160 degrees of the nose the real intercept point is flown again.
    double h = 0, p = 0, r = 0;
    // Equal distances right and behind give 135 degrees on the starting heading. The aircraft has
    // turned since, so the angle is worked out afresh and asserted before the result is relied on.
    player->position.x = d->position.x + 6000 * ft;
    player->position.y = d->position.y - 6000 * ft;
    find_required_heading_pitch_and_roll(d, 6000.0 * ft, -6000.0 * ft, 0, &h, &p, &r);
    ASSERT_LT(std::fabs(h), 160 * rad);
    ASSERT_EQ(new_drone_air_combat_model(d), 1);
    EXPECT_FALSE(d->flags & drone_flag_ghost_pursuit);
    // user_drone is global, so it is cleared to keep this test's drone from standing as the player
    // in a later one.
    user_drone = nullptr;
}

TEST_F(air_combat, the_required_heading_pitch_and_roll_of_a_vector)
{
    drone_record* d = fighter_of(1, sea, sea, high, 500);
    // Pitch is the pull needed once the aircraft has rolled towards the vector, not its elevation:
    // a level point 45 degrees to the right needs a 90 degree roll and a 45 degree pull.
    struct {
        double dx, dy, dz;
        double heading, pitch, roll;        // degrees
    } cases[] = {
        {0, 1000, 0, 0, 0, 0},   {1000, 1000, 0, 45, 45, 90}, {-1000, 0, 0, -90, 90, -90},
        {0, 1000, 1000, 0, 45, 0}, {0, 1000, -1000, 0, -45, 180},
    };
    for (auto c : cases) {
        double h, p, r;
        find_required_heading_pitch_and_roll(d, c.dx, c.dy, c.dz, &h, &p, &r);
        EXPECT_NEAR(h / rad, c.heading, 0.01);
        EXPECT_NEAR(p / rad, c.pitch, 0.01);
        // Roll is compared by size because 180 and -180 degrees are the same attitude.
        EXPECT_NEAR(std::fabs(r / rad), std::fabs(c.roll), 0.01);
    }
}

TEST_F(air_combat, a_dogfight_at_10000_ft_keeps_each_pitch_rate_within_its_limit)
{
    forces_type = 0;
    drone_record* allied = fighter_of(1, sea, sea, high, 500);
    drone_record* enemy = fighter_of(2, sea + 3000 * ft, sea + 9000 * ft, high, 500, 0x80000000u);
    allied->target = &enemy->own_handle;
    enemy->target = &allied->own_handle;
    const double max_g = dogfighting_characteristics[get_drone_header_dogfight_index(fighter)].max_g;
    int32_t flown[2] = {}, pulls[2] = {};
    // 120 seconds at 20 steps a second makes 2,400 steps, of which each aircraft must fly more
    // than 2,000 under the combat model.
    for (int32_t step = 0; step < 120 * 20; step++) {
        drone_record* pair[2] = {allied, enemy};
        for (int32_t i = 0; i < 2; i++) {
            drone_record* d = pair[i];
            if (d->dead)
                continue;
            // The record is shared by both aircraft, so it is emptied first. If the drone pointer
            // is still not d afterwards, the combat model did not fly this step and there is
            // nothing to check.
            last_air_combat_step = {};
            update_aircraft_flight(d);
            if (last_air_combat_step.drone != d)
                continue;
            flown[i]++;
            const air_combat_step& s = last_air_combat_step;
            ASSERT_LE(s.load_factor, max_g + 1e-9);
            ASSERT_LE(s.pitch_rate, s.load_factor * 32.2 / s.eas + 1e-12) << step;
            // Pushing is held to a fifth of the pulling limit.
            ASSERT_GE(s.pitch_rate, -0.2 * s.omega_limit - 1e-12) << step;
            ASSERT_LE(s.pitch_rate, s.omega_limit + 1e-12) << step;
            // The first aircraft, of side 1, has the full turn rate as its limit. The other gets
            // half of it, except when the floor rule applies, which restores the full rate.
            if (i == 0 || s.floor_rule)
                ASSERT_DOUBLE_EQ(s.omega_limit, s.omega) << step;
            else
                ASSERT_NEAR(s.omega_limit, s.omega * 0.5, 1e-12) << step;
            pulls[i] += s.pitch_rate > 0.5 * s.omega_limit;
        }
    }
    EXPECT_FALSE(allied->dead);
    EXPECT_FALSE(enemy->dead);
    EXPECT_GT(flown[0], 2000);
    EXPECT_GT(flown[1], 2000);
    EXPECT_GT(pulls[0], 50) << "the fight pulls hard at times";
    EXPECT_GT(pulls[1], 50);
    // forces_type is global and was set to 0 for this fight, so it is set to 10 again for the
    // tests that follow.
    forces_type = 10;
}
