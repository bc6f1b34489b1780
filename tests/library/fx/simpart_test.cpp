// tests/library/fx/simpart_test.cpp
#include "library/fx/simpart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "library/3dvisual/clip3d.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"

using namespace skarn;

namespace {

// SetUp rebuilds the shared rain_particles and zeroes the shared vp_diff and norm_dir values, so a
// test starts with the eye still and may change these globals without putting them back.
struct rain : testing::Test {
    void SetUp() override
    {
        initialise_maths_library();
        init_rain_effects();
        ASSERT_NE(rain_particles, nullptr);
        vp_diff[0] = vp_diff[1] = vp_diff[2] = 0;
        norm_dir_x = norm_dir_y = norm_dir_z = 0.0;
    }
    effect_particle& particle(int32_t i) { return rain_particles[i]; }
};

// Compares byte by byte, so padding counts too; a length of 0 gives true.
bool all_zero(const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; i++)
        if (b[i])
            return false;
    return true;
}

} // namespace

TEST(create_lamina_stash, zeroes_the_records_gives_each_a_block_and_marks_the_first)
{
    effect_particle* stash = create_lamina_stash(16, 3);
    ASSERT_NE(stash, nullptr);
    EXPECT_EQ(stash[0].first, 1.0f);
    EXPECT_EQ(stash[0].fade, 0.5f);
    EXPECT_EQ(stash[0].data_size, 16);
    for (int32_t i = 0; i < 3; i++) {
        ASSERT_NE(stash[i].data, nullptr);
        EXPECT_TRUE(all_zero(stash[i].data, 16));
        EXPECT_EQ(stash[i].move, nullptr);
    }
    // Record 1 is used because record 0 carries the first, fade and data_size marks. The last
    // pointer's worth of bytes is left out: data is not null, so the check passes only while data
    // is the record's final member.
    EXPECT_TRUE(all_zero(&stash[1], sizeof(effect_particle) - sizeof(void*)));
    free_lamina_stash(stash, 3);
    // A count of 0 gives no stash, so there is nothing to free here.
    EXPECT_EQ(create_lamina_stash(8, 0), nullptr);
    init_snow_effects();
    ASSERT_NE(snow_particles, nullptr);
    EXPECT_EQ(snow_particles[79].move, nullptr);
}

TEST_F(rain, starts_every_particle_inside_the_box_with_its_draws_in_order)
{
    // The same draws again from the same seed: x, y, depth, size, spin per particle.
    skarn::srand(42);
    init_rain_effects();
    // Seeding again replays the sequence that init_rain_effects has just used. The loop must call
    // rand in the same order, x, y, depth, size, spin; one draw more or fewer would shift all the
    // later expectations.
    skarn::srand(42);
    for (int32_t i = 0; i < rain_particle_count; i++) {
        const effect_particle& p = particle(i);
        EXPECT_EQ(p.x, skarn::rand() % 800 - 400);
        EXPECT_EQ(p.y, skarn::rand() % 800 - 400);
        // Depths start at 250 to 749, well inside the limits of 0 and 1000, so a fresh particle is
        // not reborn on its first pass with the eye still.
        EXPECT_EQ(p.depth, skarn::rand() % 500 + 250);
        EXPECT_EQ(p.size, float(skarn::rand() % 100 + 150));
        EXPECT_EQ(p.spin, float(skarn::rand() % 10 - 5));
        EXPECT_EQ(p.angle, 0.0f);
        EXPECT_EQ(p.fade, 0.0f);
        EXPECT_EQ(p.move, move_rain);
        ASSERT_NE(p.data, nullptr);
    }
    EXPECT_EQ(particle(0).data_size, 8);
}

TEST_F(rain, a_particle_at_depth_0_or_1000_is_outside_and_reborn_on_the_same_pass)
{
    struct {
        int32_t depth;
        bool reborn;
    } cases[] = {{0, true}, {1000, true}, {-40, true}, {1500, true}, {1, false}, {999, false}};
    // Both limits are themselves outside: 0 and 1000 are reborn, 1 and 999 stay. Setting the
    // particles up again keeps one case's rebirth out of the next.
    for (auto c : cases) {
        SCOPED_TRACE(c.depth);
        init_rain_effects();
        particle(0).depth = c.depth;
        particle(0).fade = 0.5f;
        draw_rain_effect();
        const effect_particle& p = particle(0);
        EXPECT_EQ(p.out_of_range, c.reborn ? 1 : 0);
        EXPECT_EQ(p.out_of_range_count, c.reborn ? 1 : 0);
        if (c.reborn) {
            EXPECT_EQ(p.fade, 0.0f);
            // With no direction of motion the new depth is one of 300 values from 550 to 849,
            // which is inside the box, so the second pass clears the flag and the count.
            EXPECT_GE(p.depth, 550);
            EXPECT_LE(p.depth, 849);
        } else {
            EXPECT_EQ(p.depth, c.depth);
        }
        // Live again on the next pass.
        draw_rain_effect();
        EXPECT_EQ(particle(0).out_of_range, 0);
        EXPECT_EQ(particle(0).out_of_range_count, 0);
    }
}

TEST_F(rain, with_the_eye_still_particles_sway_spin_and_fade_in_without_leaving_the_box)
{
    // Drawing moves the particles in place, so the starting values have to be copied first.
    std::vector<effect_particle> start(rain_particles, rain_particles + rain_particle_count);
    for (int32_t pass = 1; pass <= 30; pass++) {
        draw_rain_effect();
        for (int32_t i = 0; i < rain_particle_count; i++) {
            const effect_particle& p = particle(i);
            // Falling does not count as leaving: a particle that starts at y -400 ends below -1000
            // and its count must still be 0.
            ASSERT_EQ(p.out_of_range_count, 0) << "particle " << i << " pass " << pass;
            ASSERT_EQ(p.depth, start[i].depth);
            // Spin is a whole number from -5 to 4, so the angle stays within 150 either way over
            // 30 passes and the float comparison can be exact.
            EXPECT_EQ(p.angle, start[i].spin * pass);
            EXPECT_LE(p.fade, 0.85f);
        }
    }
    int32_t swayed = 0;
    for (int32_t i = 0; i < rain_particle_count; i++) {
        swayed += particle(i).x != start[i].x;
        // About 24 units down a pass, less the deeper it lies.
        EXPECT_LT(particle(i).y, start[i].y - 30 * 20);
        EXPECT_GE(particle(i).fade, 0.75f);
    }
    // Positions are whole numbers, so a small sway can be lost. At depth 250 a first pass sways 43
    // * sin(1 / 57), about 0.75, which truncation towards zero drops when x is negative.
    EXPECT_GT(swayed, rain_particle_count / 2);
}

TEST_F(rain, a_reborn_particle_fades_in_by_0_05_a_pass_and_near_ones_fade_out)
{
    particle(0).depth = 0;
    particle(1).depth = 50;
    particle(1).fade = 0.5f;
    draw_rain_effect();
    // The pass that rebirths a particle leaves its fade at 0; the first 0.05 comes on the pass
    // after. The particle at depth 50 loses 0.1 on the same pass.
    EXPECT_EQ(particle(0).fade, 0.0f);
    EXPECT_FLOAT_EQ(particle(1).fade, 0.4f);
    for (int32_t pass = 1; pass <= 5; pass++) {
        draw_rain_effect();
        EXPECT_NEAR(particle(0).fade, 0.05 * pass, 1e-6) << "pass " << pass;
    }
}

TEST_F(rain, rebirth_lies_ahead_of_the_eyes_motion)
{
    struct {
        double x, y, z;
        int32_t low, high;
    } cases[] = {
        {0.0, -1.0, 0.0, 150, 449},     // flying backwards
        {0.6, -0.8, 0.0, 150, 449},
        {0.0, 0.0, 0.0, 550, 849},      // still
        {0.0, 1.0, 0.0, 550, 849},
        {-0.6, 0.0, 0.8, 550, 849},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.y);
        norm_dir_x = c.x;
        norm_dir_y = c.y;
        norm_dir_z = c.z;
        // Depth 1000 is outside, so the whole set is reborn in one pass and gives many samples of
        // the ranges.
        for (int32_t i = 0; i < rain_particle_count; i++)
            particle(i).depth = 1000;
        draw_rain_effect();
        for (int32_t i = 0; i < rain_particle_count; i++) {
            const effect_particle& p = particle(i);
            EXPECT_GE(p.depth, c.low);
            EXPECT_LE(p.depth, c.high);
            // The sideways range -450 to 449 shifts by 500 times the direction: 0.6 gives -150 to
            // 749, with one unit allowed for rounding. A particle's y follows norm_dir_z, since
            // norm_dir_y runs along the depth.
            EXPECT_GE(p.x, -450 + c.x * 500 - 1);
            EXPECT_LE(p.x, 449 + c.x * 500 + 1);
            EXPECT_GE(p.y, -450 + c.z * 500 - 1);
            EXPECT_LE(p.y, 449 + c.z * 500 + 1);
        }
    }
}

TEST_F(rain, particles_move_against_the_eyes_movement_and_sway_with_depth)
{
    vp_diff[0] = 640;       // 10 units right
    vp_diff[1] = 5120;      // 10 units forward
    vp_diff[2] = -1300;     // 20 units down (-20.3 truncated)
    effect_particle& p = particle(3);
    p.x = 100;
    p.y = -50;
    p.depth = 600;
    draw_rain_effect();
    double m = 600 * 0.001;
    // The sway is 43 * sin(2.4 / 57), about 1.81, so x goes from 100 to 88.19 and is stored as 88.
    // In the same way y becomes -53.97 and is stored as -53, cut towards zero.
    EXPECT_EQ(p.x, static_cast<int32_t>(std::trunc(100 - (10 + 43 * std::sin(4 * m / 57)))));
    EXPECT_EQ(p.y, static_cast<int32_t>(std::trunc(-50 - (-20 + 24 * std::cos(5 * m / 57)))));
    EXPECT_EQ(p.depth, 590);
}

TEST_F(rain, lays_the_streak_out_in_the_design_screen_by_depth_and_turn)
{
    effect_particle* one = create_lamina_stash(8, 1);
    ASSERT_NE(one, nullptr);
    one->x = 100;
    one->y = -50;
    one->depth = 750;       // perspective 0.5, half-size 200 x 1.0
    one->size = 200;
    one->angle = 57;        // one radian
    draw_effect_particles(one, 1);
    // The centre is 320 + 100 * 0.5 = 370 across and 240 - 50 * 0.5 = 215 down. The half-size on
    // screen is 200 * 0.5 = 100, which gives edges at 270 and 470, 115 and 315.
    const int32_t xs[4] = {270, 470, 470, 270}, ys[4] = {115, 115, 315, 315};
    for (int32_t k = 0; k < 4; k++) {
        SCOPED_TRACE(k);
        EXPECT_EQ(quad[k].x, xs[k]);
        EXPECT_EQ(quad[k].y, ys[k]);
        EXPECT_EQ(quad[k].colour, 0x00FFFFFFu);
        // The angle is divided by 57 to get radians, and the corners follow a quarter turn apart,
        // 90 / 57. The texture coordinates run round a circle centred on 2097152 with that same
        // radius, so they stay between 0 and 4194304.
        double phi = 1.0 + k * 90.0 / 57.0;
        EXPECT_NEAR(quad[k].u, 2097152.0 * std::sin(phi) + 2097152.0, 1.0);
        EXPECT_NEAR(quad[k].v, 2097152.0 * std::cos(phi) + 2097152.0, 1.0);
    }
    // No move routine: it stays where it is.
    EXPECT_EQ(one->depth, 750);
    free_lamina_stash(one, 1);
}
