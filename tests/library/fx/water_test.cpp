// tests/library/fx/water_test.cpp
#include "library/fx/water.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dview.h"
#include "library/direct3d/d3dscene.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"
#include "tests/library/fx/fx_scene.h"

using namespace skarn;

namespace {

using fx_test::height;
using fx_test::width;

constexpr int32_t foot = 256;
constexpr int32_t sea_x = 0x8000000, sea_y = 0x8000000;
constexpr int32_t second = 0x7FFFFFFF;

// Water effects on, an eye 200 feet up looking north and a little down at the impact point
// 1,000 feet ahead.
struct water_effects : fx_test::fx_scene {
    viewpoint eye{};

    void SetUp() override
    {
        fx_scene::SetUp();
        water(true);
        eye = {sea_x, sea_y - 1000 * foot, 200 * foot, {}};
        get_transformation_matrix(0, static_cast<binary_angle>(-8 * 11930465), 0, eye.matrix);
        initialise_3d_viewpoint(&eye);
    }

    static void water(bool on)
    {
        visual_configuration_record config = default_visual_config;
        if (on)
            config.flags |= visual_splashes;
        set_3d_visual_configuration(&config);
    }

    // One step of the given part of a second through the frame driver's update.
    static void step(double seconds) { update_3d_visual(static_cast<int32_t>(seconds * second)); }

    // The type-13 entries of kind filed this frame.
    static int32_t filed(int32_t kind)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < next_object_buffer_space; i++)
            n += object_buffer[i].type == object_water && object_buffer[i].data.water.kind == kind;
        return n;
    }

    static int32_t draws_of(void (*draw)())
    {
        EXPECT_EQ(D3DBeginScene(), platform::device_ok);
        platform::clear_device_log();
        draw();
        int32_t n = static_cast<int32_t>(test_support::calls_of(platform::device_call::draw_primitive).size());
        D3DEndScene();
        return n;
    }
};

} // namespace

TEST_F(water_effects, with_the_water_flag_off_nothing_is_made_updated_or_drawn)
{
    int32_t before = water_base_requests();
    water(false);
    EXPECT_EQ(create_water_base(sea_x, sea_y, 0, 0, 0, 3000, 3000, 768), 0);
    EXPECT_EQ(water_base_requests(), before + 1);   // refused calls are counted too
    EXPECT_EQ(num_bases + num_spouts + num_splashes, 0);

    // Made while the flag was on, then left alone by the frame driver once it is off.
    water(true);
    ASSERT_EQ(create_water_base(sea_x, sea_y, 0, 0, 0, 3000, 3000, 768), 1);
    base made = bases[0];
    water(false);
    step(0.5);
    EXPECT_EQ(std::memcmp(&bases[0], &made, sizeof made), 0);
    EXPECT_EQ(num_splashes, 25);
    draw_3d_visual(&eye);
    EXPECT_EQ(filed(water_spout) + filed(water_splash), 0);
}

TEST_F(water_effects, pools_refuse_when_full_and_a_refused_base_makes_nothing)
{
    for (int32_t i = 0; i < max_bases + 5; i++)
        EXPECT_EQ(create_water_base(sea_x + i, sea_y, 0, 0, 0, 1000, 3000, 768), i < max_bases ? 1 : 0) << i;
    EXPECT_EQ(num_bases, 100);
    EXPECT_EQ(num_spouts, 100);
    EXPECT_EQ(num_splashes, 800);

    // Room for splashes and spouts again: a base still finds none for itself and makes nothing.
    init_splashes();
    for (int32_t i = 0; i < max_bases; i++)
        create_water_base(sea_x, sea_y, 0, 0, 0, 1000, 3000, 768);
    for (spout& s : spouts)
        s.in_use = 0;
    for (splash& s : splashes)
        s.in_use = 0;
    num_spouts = num_splashes = 0;
    EXPECT_EQ(create_water_base(sea_x, sea_y, 0, 0, 0, 1000, 3000, 768), 0);
    EXPECT_EQ(num_spouts, 0);
    EXPECT_EQ(num_splashes, 0);

    struct {
        void (*make)();
        int32_t* count;
        int32_t limit;
    } pools[] = {
        {[] { create_water_spout(sea_x, sea_y, 0, 0, 1000); }, &num_spouts, max_spouts},
        {[] { create_water_splash(sea_x, sea_y, 100, 0, 0, 0); }, &num_splashes, max_splashes},
    };
    for (auto& p : pools) {
        for (int32_t i = 0; i < p.limit + 3; i++)
            p.make();
        EXPECT_EQ(*p.count, p.limit);
    }
}

TEST_F(water_effects, splashes_of_a_weapon_impact_end_unseen_on_their_first_update)
{
    ASSERT_EQ(create_water_base(sea_x, sea_y, 0, 0, 0, 0, 3000, 768), 1);
    EXPECT_EQ(num_splashes, 25);
    step(0.02);
    EXPECT_EQ(num_splashes, 0);
    EXPECT_EQ(num_bases, 1);    // no impact of their own
    EXPECT_EQ(num_spouts, 1);
    draw_3d_visual(&eye);
    EXPECT_EQ(filed(water_splash), 0);
    EXPECT_EQ(filed(water_spout), 1);
}

TEST_F(water_effects, a_fragment_throws_splashes_up_that_are_filed_drawn_and_fall_back)
{
    // A bounce of 2,000 a second lands again slower than the impact threshold.
    ASSERT_EQ(create_water_base(sea_x, sea_y, 0, 0, 0, 2000, 3000, 768), 1);
    for (const splash& s : splashes) {
        if (s.in_use == 1) {
            EXPECT_EQ(s.vz, 2000);
        }
    }
    step(0.02);
    ASSERT_EQ(num_splashes, 25);
    for (const splash& s : splashes)
        if (s.in_use == 1) {
            EXPECT_GT(s.z, 0);
            EXPECT_GE(s.growth, 1);
            EXPECT_LE(s.growth, 200);
        }
    draw_3d_visual(&eye);
    EXPECT_EQ(filed(water_splash), 25);
    EXPECT_EQ(filed(water_spout), 1);
    // The ripples at once (two squares), the spout's 25 sheets and its mist, each splash's square.
    EXPECT_EQ(draws_of(DrawBases), 2);
    EXPECT_EQ(draws_of([] { DrawSpout(0); }), 26);
    static int32_t first_splash;
    first_splash = -1;
    for (int32_t i = 0; i < next_object_buffer_space && first_splash < 0; i++)
        if (object_buffer[i].type == object_water && object_buffer[i].data.water.kind == water_splash)
            first_splash = object_buffer[i].data.water.index;
    ASSERT_GE(first_splash, 0);
    EXPECT_EQ(draws_of([] { DrawSplash(first_splash); }), 1);

    int32_t steps = 0;
    while (num_splashes > 0 && steps < 100) {
        step(0.02);
        steps++;
    }
    EXPECT_EQ(num_splashes, 0);
    // Up and down at 32 feet a second squared: about half a second.
    EXPECT_NEAR(steps * 0.02, 2 * 2000 / 8192.0, 0.05);
    EXPECT_EQ(water_base_requests(), 1);
}

TEST_F(water_effects, a_fast_landing_makes_an_impact_whose_splashes_rise_and_chains_stop)
{
    create_water_splash(sea_x, sea_y, 1000, 0, 0, -5000);
    step(0.5);      // lands at -5,000 - 4,096 a second
    EXPECT_EQ(num_bases, 1);
    EXPECT_EQ(num_spouts, 1);
    EXPECT_EQ(num_splashes, 25);
    for (const splash& s : splashes) {
        if (s.in_use == 1) {
            EXPECT_GT(s.vz, 0);
        }
    }
    EXPECT_GE(bases[0].growth, 1280);
    EXPECT_LE(bases[0].growth, 14 * 256 + 1280);
    EXPECT_GE(bases[0].maximum, 1280);
    EXPECT_LE(bases[0].maximum, 49 * 256 + 1280);

    // Many fast splashes at once: the pools fill, the chains die out as the speed drops.
    init_splashes();
    for (int32_t i = 0; i < max_splashes; i++)
        create_water_splash(sea_x + 64 * i, sea_y, 100000, 0, 0, -20000);
    int32_t steps = 0;
    while (num_splashes + num_bases + num_spouts > 0 && steps < 3000) {
        step(0.02);
        steps++;
        ASSERT_LE(num_bases, max_bases);
        ASSERT_LE(num_splashes, max_splashes);
        ASSERT_LE(num_spouts, max_spouts);
    }
    EXPECT_LT(steps, 3000);
    EXPECT_GT(water_base_requests(), max_bases);    // some were refused while the pool was full
}

TEST_F(water_effects, a_destroyed_ship_spreads_for_twelve_point_eight_seconds)
{
    ASSERT_EQ(create_water_base(sea_x, sea_y, 0, 0, 0, 0, 20000, 256000), 1);
    EXPECT_EQ(spouts[0].rise, 28000);
    EXPECT_EQ(spouts[0].widening, 1400);
    int32_t steps = 0;
    while (bases[0].in_use == 1 && steps < 1000) {
        step(0.1);
        steps++;
    }
    EXPECT_EQ(steps, 128);
    EXPECT_EQ(num_bases, 0);
    EXPECT_EQ(bases[0].age, 128 * 20);
}

TEST_F(water_effects, spouts_draw_their_own_sheets_and_leave_the_shared_generator_alone)
{
    ASSERT_EQ(create_water_base(sea_x, sea_y, 0, 0, 0, 0, 3000, 768), 1);
    for (int i = 0; i < 25; i++)
        step(0.02);
    ASSERT_EQ(num_spouts, 1);
    skarn::srand(77);
    std::vector<int> alone;
    for (int i = 0; i < 8; i++)
        alone.push_back(skarn::rand());
    skarn::srand(77);
    // The sheets come out the same frame after frame.
    std::vector<uint16_t> pictures[2];
    for (auto& picture : pictures) {
        ASSERT_EQ(draws_of([] {
            platform::clear(0, nullptr, platform::clear_target | platform::clear_z_buffer, 0xFF000000u, 0.0f);
            DrawSpout(0);
        }), 26);
        for (int32_t y = 0; y < height; y++)
            for (int32_t x = 0; x < width; x++)
                picture.push_back(platform::read_target_pixel(x, y));
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    std::vector<int> after;
    for (int i = 0; i < 8; i++)
        after.push_back(skarn::rand());
    EXPECT_EQ(after, alone);
}
