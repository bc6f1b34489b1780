// tests/library/3dvisual/fog_test.cpp
#include "library/3dvisual/fog.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/ltrunks/ltrunks.h"
#include "library/ltrunks/metfx.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"

using namespace skarn;

namespace {

// Holds the addresses of the trunk pointers, not the trunks, because the table is filled at
// start-up, before any test calls create_lighting_trunks. Each use then reads the pointers as they
// stand.
light_trunk** flash_trunks[] = {&trunk_cloud_bot_col, &trunk_cloud_top_col, &trunk_obj_dir,
                                &trunk_obj_dir_above_clouds, &trunk_ter_dir};

// Compares green alone, and exactly, so it suits a level such as 1.0 that clamping reaches without
// rounding. The trunks must have been created first.
bool lit_by_flash(float level)
{
    for (light_trunk** t : flash_trunks)
        if ((*t)->raw_g != level)
            return false;
    return true;
}

} // namespace

// A visual range of 8 is 8 x 2^22 = 33554432 units, and the two levels are fractions of it for the
// near and far ends of the fog. fog_convert is 256 over their distance: 256 / 16777216 = 1 /
// 65536.
TEST(fog_range, follows_the_visual_range_and_the_two_levels)
{
    visual_configuration = default_visual_config;
    visual_configuration.visual_range = 8;
    set_metfx_fog(0.5f, 1.0f);
    update_fog();
    EXPECT_EQ(fog_max, 33554432);
    EXPECT_EQ(fog_min, 16777216);
    EXPECT_EQ(fog_range, 16777216);
    EXPECT_FLOAT_EQ(fog_convert, 1.0f / 65536.0f);

    // A change of range takes effect at the next update.
    visual_configuration.visual_range = 14;
    set_metfx_fog(0.0f, 0.05f);
    update_fog();
    // 0.05 x 14 x 2^22 is 2936012.8, cut down to a whole number.
    EXPECT_EQ(fog_max, 2936012);
    EXPECT_EQ(fog_min, 0);

    // SetFog moves the near end alone and puts the far end at the full range, replacing the 0.05
    // set above.
    SetFog(0.25f);
    EXPECT_EQ(fog_max, 14 << 22);
    EXPECT_EQ(fog_min, (14 << 22) / 4);
    SetFogMinAndMax(1000, 1256);
    EXPECT_FLOAT_EQ(fog_convert, 1.0f);
}

TEST(fog_range, is_no_fog_without_a_range)
{
    visual_configuration = default_visual_config;
    // Before a weather sets the levels both are 0: fog_convert 0 leaves every vertex clear.
    update_fog();
    EXPECT_EQ(fog_max, 0);
    EXPECT_EQ(fog_min, 0);
    EXPECT_EQ(fog_convert, 0.0f);
    // A near end beyond the far end counts as no fog as well, instead of giving a negative scale.
    SetFogMinAndMax(500, 100);
    EXPECT_EQ(fog_convert, 0.0f);
    // A range past what an int32 holds stays finite.
    visual_configuration.visual_range = 0x7FFFFFFF;
    // With both levels at 1 the two ends stop at the largest int32, so the distance between them
    // is 0 and must not be divided by.
    set_metfx_fog(1.0f, 1.0f);
    update_fog();
    EXPECT_EQ(fog_max, 0x7FFFFFFF);
    EXPECT_EQ(fog_convert, 0.0f);
}

TEST(fog_colour, comes_from_the_land_and_sky_fog_trunks)
{
    std::vector<uint16_t> colour(16 * 16);
    platform::colour_target c = {colour.data(), 16 * 2, 16, 16};
    ASSERT_EQ(platform::create_device(platform::hal_device_guid, c, nullptr), platform::device_ok);
    // ProcessTrunk has to follow each SetTrunkColour, as it turns the float colour into the
    // integers the fog colour is made from.
    create_lighting_trunks();
    SetTrunkColour(trunk_land_fog_col, 1.0f, 0.5f, 0.0f);
    ProcessTrunk(trunk_land_fog_col);
    SetTrunkColour(trunk_sky_fog_col, 0.0f, 0.0f, 1.0f);
    ProcessTrunk(trunk_sky_fog_col);
    // Drops the calls logged so far, so that exactly the two fog calls are counted below, in the
    // order they are made.
    platform::clear_device_log();
    use_land_fog();
    use_sky_fog();
    auto sets = test_support::calls_of(platform::device_call::set_render_state);
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(sets[0]->state, platform::render_state_fog_colour);
    // Opaque alpha over red, green and blue: 0.5 x 255 = 127.5 is cut to 7F, not rounded to 80.
    EXPECT_EQ(sets[0]->value, 0xFFFF7F00u);
    EXPECT_EQ(sets[1]->value, 0xFF0000FFu);
    platform::release_device();
}

TEST(lightning, a_flash_raises_the_cloud_underside_by_the_flash_colour_on_five_trunks)
{
    create_lighting_trunks();
    // 230 + 40 = 270 is held at 255, so each channel comes out at exactly 1.0.
    trunk_cloud_bot_col->int_r = trunk_cloud_bot_col->int_g = trunk_cloud_bot_col->int_b = 230;
    SetTrunkColour(trunk_sky_col, 0.1f, 0.1f, 0.1f);
    set_lightning_colours(40, 40, 60);
    lightning_flash_on = 1;
    // The flash lights a frame just when the flicker is 1, and the update then turns it over and
    // takes one from the frame count.
    lightning_flicker = 1;
    visual_configuration = default_visual_config;
    update_lightning();
    for (light_trunk** t : flash_trunks) {
        EXPECT_FLOAT_EQ((*t)->raw_r, 1.0f);
        EXPECT_FLOAT_EQ((*t)->raw_g, 1.0f);
        EXPECT_FLOAT_EQ((*t)->raw_b, 1.0f);
    }
    EXPECT_FLOAT_EQ(trunk_sky_col->raw_r, 0.1f);
    EXPECT_EQ(lightning_flash_on, 0);
    EXPECT_EQ(lightning_flicker, 0);

    // Through the goggles only green is formed.
    trunk_cloud_bot_col->int_g = 100;
    lightning_flash_on = 1;
    lightning_flicker = 1;
    visual_configuration.flags |= visual_night_vision;
    update_lightning();
    EXPECT_FLOAT_EQ(trunk_obj_dir->raw_r, 0.0f);
    EXPECT_FLOAT_EQ(trunk_obj_dir->raw_g, 140.0f / 255.0f);
    EXPECT_FLOAT_EQ(trunk_obj_dir->raw_b, 0.0f);
}

// Two thirds of 3000 flashes last 3 frames, about 2000, and the rest are shared evenly between 0,
// 1 and 2 frames, about 333 each. The tolerances are roughly three and a half standard deviations,
// and the fixed seed makes the counts repeatable.
TEST(lightning, a_flash_lasts_three_frames_two_times_in_three)
{
    seed_vorparand(12345);
    int32_t frames[4] = {};
    const int32_t flashes = 3000;
    for (int32_t i = 0; i < flashes; i++) {
        do_metfx_lightning_flash(i);
        // These two must stop the test, since the value indexes frames[4] next.
        ASSERT_GE(lightning_flash_on, 0);
        ASSERT_LE(lightning_flash_on, 3);
        frames[lightning_flash_on]++;
    }
    EXPECT_EQ(lightning_where, flashes - 1);
    EXPECT_NEAR(frames[3], 2000, 90);
    for (int32_t n = 0; n < 3; n++)
        EXPECT_NEAR(frames[n], 333, 60) << n << " frames";
    // Each starts at the opposite end of the range, so the first number drawn replaces it.
    double lowest = 1.0, highest = 0.0;
    for (int32_t i = 0; i < 10000; i++) {
        double r = vorparand();
        lowest = r < lowest ? r : lowest;
        highest = r > highest ? r : highest;
    }
    EXPECT_GE(lowest, 0.0);
    EXPECT_LE(highest, 1.0);
}

// The flicker turns over on each frame of a flash and starts at 0, so the first flash is dark,
// lit, dark. Three is odd, so the flicker is left at 1 and the second flash runs lit, dark, lit.
// The test needs lightning_flicker to be 0 on entry.
TEST(lightning, two_three_frame_flashes_light_frames_two_four_and_six)
{
    create_lighting_trunks();
    visual_configuration = default_visual_config;
    primary_light_level = 0;
    // A full white flash clamps to 1.0 over any cloud colour, which lets lit_by_flash compare
    // exactly.
    set_lightning_colours(255, 255, 255);
    std::vector<int32_t> lit;
    for (int32_t frame = 1; frame <= 6; frame++) {
        if (frame == 1 || frame == 4)
            lightning_flash_on = 3;
        update_lighting();
        if (lit_by_flash(1.0f))
            lit.push_back(frame);
    }
    EXPECT_EQ(lit, (std::vector<int32_t>{2, 4, 6}));
    // The trunks' int colours follow within the same frame.
    EXPECT_EQ(trunk_ter_dir->int_r, 255);
    // On the seventh frame the count is used up and the ordinary lighting is back.
    update_lighting();
    EXPECT_FALSE(lit_by_flash(1.0f));
}
