// tests/library/3dvisual/3dmain_test.cpp
#include "library/3dvisual/3dmain.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/sectscan.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "library/fx/lensflare.h"
#include "library/fx/simpart.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"
#include "tests/support/display_setup.h"

using namespace skarn;

namespace {

// Draws frames on a small in-memory device and checks which steps ran, in what order and with what
// effect on the shared view, clock, light and fog state. The library reports its steps through the
// visual_trace hook; record_call appends them to calls, and the tests read that list back by
// order, by count or by argument. The fixture loads the textures, initialises the library and
// installs the hook last, so a test starts with an empty list. A test that draws more than one
// frame clears calls itself when it wants the counts of one frame. The weather channels and the
// visual clock are tested without the fixture.
struct traced_call {
    std::string routine;
    int32_t a, b;
};
std::vector<traced_call> calls;

// Has the signature of the visual_trace hook. The two integers are stored as passed; for the
// sector scans they are offsets from the eye's sector, which is what called_at compares.
void record_call(const char* routine, int32_t a, int32_t b)
{
    calls.push_back({routine, a, b});
}

std::vector<std::string> names()
{
    std::vector<std::string> out;
    for (auto& c : calls)
        out.push_back(c.routine);
    return out;
}

int count(const std::string& routine)
{
    int n = 0;
    for (auto& c : calls)
        n += c.routine == routine;
    return n;
}

bool called_at(const std::string& routine, int32_t dx, int32_t dy)
{
    for (auto& c : calls)
        if (c.routine == routine && c.a == dx && c.b == dy)
            return true;
    return false;
}

// The braces zero the fields not set here, and the identity matrix leaves the view unturned, so
// tests differ only in where the eye stands.
viewpoint eye_at(int32_t x, int32_t y, int32_t z)
{
    viewpoint e{};
    e.x = x;
    e.y = y;
    e.z = z;
    mat_identity_3x3(e.matrix);
    return e;
}

// A small device to draw on, the engine initialised with nothing to load, and the trace on.
struct frame_driver : testing::Test {
    // The device draws into these two vectors, so they must outlive it: TearDown releases the
    // device before the fixture's members are destroyed.
    std::vector<uint16_t> colour = std::vector<uint16_t>(64 * 48);
    std::vector<float> depth = std::vector<float>(64 * 48);
    visual_initialisation_record record{};

    void SetUp() override
    {
        initialise_maths_library();
        // Must come before initialise_3d_visual, which exits the program when the lens flare
        // textures are not loaded.
        test_support::load_game_textures();
        // The second field is the row pitch in bytes, not pixels: 64 pixels of 2 bytes here, 64
        // floats of 4 bytes for the depth below.
        platform::colour_target c = {colour.data(), 64 * 2, 64, 48};
        platform::depth_target d = {depth.data(), 64 * 4, 64, 48};
        ASSERT_EQ(platform::create_device(platform::hal_device_guid, c, &d), platform::device_ok);
        set_3d_viewport(0, 0, 64, 48);
        initialise_3d_visual(&record);
        // calls is shared by the whole test program and still holds the previous test's steps. It
        // is emptied before the hook goes in, so nothing from the set-up is recorded.
        calls.clear();
        visual_trace = record_call;
    }
    void TearDown() override
    {
        // The trace hook and the scan seam are global, so a later test, including those without
        // this fixture, would inherit them if they stayed set.
        visual_trace = nullptr;
        set_sector_scan_seam(nullptr);
        platform::release_device();
    }
};

// The corner of each sector asked about, as the frame placed it.
struct sector_corner {
    // The eye-relative corner is copied from the globals xeo, yeo and zeo at the moment of the
    // question, because they hold another corner by the time the next sector is asked about.
    int32_t x_sector, y_sector, xeo, yeo, zeo;
};
std::vector<sector_corner> corners;

// Serves as the seam's visibility callback. It receives map sector numbers, not offsets from the
// eye, and its non-zero answer lets the frame go on to scan the sector.
int32_t note_corner(int32_t sx, int32_t sy)
{
    corners.push_back({sx, sy, xeo, yeo, zeo});
    return 2;
}

} // namespace

TEST_F(frame_driver, runs_its_steps_in_order)
{
    // Without this flag the closing lens_flare step expected below would not be certain to run.
    visual_configuration.flags |= visual_lens_flare;
    viewpoint e = eye_at(0x8000000, 0x8000000, 100000);
    // No sector in view, so that the steps after the scan follow it at once.
    sector_scan_seam none = {1, 0, 1, 0, nullptr};
    // Both ranges run from 1 to 0 and are therefore empty, so the callback can be null: there is
    // no sector to ask about.
    set_sector_scan_seam(&none);
    platform::clear_device_log();
    draw_3d_visual(&e);
    std::vector<std::string> expected = {
        "ClearRenderAndZ", "reset_visual_stats", "reset_light_buffer", "reset_blinded", "update_lighting",
        "update_fog", "initialise_3d_viewpoint", "initialise_object_buffer", "D3DZWriteDisable",
        "set_render_state", "D3DBeginScene", "use_land_fog", "draw_sky_and_stars_and_stuff",
        "get_culled_sector_scan", "scan_craters", "scan_explosions", "scan_wrecks", "scan_smoke", "scan_flames",
        "scan_fragments", "ProcessTrails",
    };
    // The eye stands in sector 32 of both axes (0x8000000 / 0x400000), far from the map's edges,
    // so the full block of 5 x 5 sectors around it is scanned.
    for (int i = 0; i < 25; i++)
        expected.push_back("scan_mobile_objects");
    for (const char* s : {"D3DZWriteEnable", "flush_object_buffer", "FlushMaterials", "flush_light_buffer",
                          "D3DZWriteDisable", "AfterBurner", "AfterBurner", "draw_hud_glass", "update_night_vision",
                          "update_blinded", "D3DEndScene", "lens_flare"})
        expected.push_back(s);
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(frame_counter, 1);

    // The depth buffer alone is cleared over the viewport; the specular state follows bit 4.
    const platform::device_log_entry* log = platform::device_log();
    // The log was cleared just before the draw, so entry 0 is the frame's first device call. The
    // assertion stops the test before it reads an empty log.
    ASSERT_GT(platform::device_log_count(), 0);
    EXPECT_EQ(log[0].call, platform::device_call::clear);
    EXPECT_EQ(log[0].state, uint32_t{platform::clear_z_buffer});
    // The loop checks the value of each specular call it finds; this flag makes the test fail if
    // there was no such call at all.
    bool specular_set = false;
    for (int32_t i = 0; i < platform::device_log_count(); i++)
        if (log[i].call == platform::device_call::set_render_state &&
            log[i].state == platform::render_state_specular_enable) {
            EXPECT_EQ(log[i].value, 0u);
            specular_set = true;
        }
    EXPECT_TRUE(specular_set);
}

TEST_F(frame_driver, leaves_out_what_a_reduced_configuration_and_the_flags_leave_out)
{
    visual_configuration_record config = default_visual_config;
    // With all bits set the reduced bit is set too, and what survives is exactly
    // visual_reduced_mask. The second configuration shows that lens flare and clouds lie outside
    // that mask.
    config.flags = 0xFFFF;
    config.cloud_cover = 1;
    set_3d_visual_configuration(&config);
    EXPECT_EQ(visual_configuration.flags, visual_reduced_mask);
    config.flags = visual_reduced | visual_lens_flare | visual_clouds;
    set_3d_visual_configuration(&config);
    EXPECT_EQ(visual_configuration.flags, visual_reduced);

    // The reduced bit is absent here, so these flags are not masked and the optional steps show up
    // in the frame.
    config.flags = visual_clouds | visual_splashes | visual_wakes | visual_lens_flare | visual_yield;
    set_3d_visual_configuration(&config);
    viewpoint e = eye_at(0x8000000, 0x8000000, 100000);
    draw_3d_visual(&e);
    EXPECT_EQ(count("quick_yield"), 1);
    EXPECT_EQ(count("do_pre_terrain_cloud_check"), 1);
    EXPECT_EQ(count("do_post_terrain_cloud_check"), 1);
    EXPECT_EQ(count("ScanWateryStuff"), 1);
    EXPECT_EQ(count("ScanWakes"), 1);
    EXPECT_EQ(count("lens_flare"), 0);      // under cloud cover, below the clouds

    config.flags = visual_reduced;
    set_3d_visual_configuration(&config);
    // Drops the first frame's steps, so that the zero counts below speak for the reduced frame
    // alone. The three steps checked do appear in the order test above.
    calls.clear();
    draw_3d_visual(&e);
    EXPECT_EQ(count("scan_wrecks"), 0);
    EXPECT_EQ(count("AfterBurner"), 0);
    EXPECT_EQ(count("draw_hud_glass"), 0);
}

TEST(initialise_3d_visual, needs_the_lens_flare_textures_loaded)
{
    initialise_maths_library();
    test_support::set_up_display();
    // The statement runs in a child process, which must exit with 255 and print the message. The
    // null record is not the cause: the clock test below passes one too, with the textures loaded,
    // and carries on.
    EXPECT_EXIT(initialise_3d_visual(nullptr), testing::ExitedWithCode(255), "No valid GTEX sent to CreateMaterialBuffer");
}

TEST_F(frame_driver, makes_a_material_buffer_for_each_of_the_seven_flare_textures)
{
    TextureStash* stash = DDGetTexTextures();
    ASSERT_NE(stash, nullptr);
    // SetUp has already run the initialisation under test. flare_index is the first of seven
    // consecutive stash slots, and a negative one would index before the array in the loop.
    ASSERT_GE(flare_index, 0);
    for (int32_t i = 0; i < 7; i++) {
        Material* m = stash->slots[flare_index + i].material;
        ASSERT_NE(m, nullptr) << "flare texture " << i;
        EXPECT_EQ(m->z_bias, 4) << "flare texture " << i;
    }
}

TEST(update_3d_visual, advances_the_visual_clock_200_ticks_a_second)
{
    initialise_maths_library();
    test_support::load_game_textures();
    initialise_3d_visual(nullptr);
    // Full scale, 2^31, stands for one second, so ticks = delta x 200 / 2^31. The first and last
    // cases fall just short of a whole number: 10737418 x 200 = 2147483600 against 2147483648.
    // Truncation would give 199 and 0 where 200 and 1 are expected.
    struct { int32_t delta, ticks; } cases[] = {{0x7FFFFFFF, 200}, {0, 0}, {0x40000000, 100}, {10737418, 1}};
    int32_t total = 0;
    for (auto c : cases) {
        update_3d_visual(c.delta);
        // The clock accumulates the rounded ticks of each update, so it should read 200, 200, 300
        // and 301 in turn.
        total += c.ticks;
        EXPECT_EQ(visual_clock_ticks, c.ticks) << c.delta;
        EXPECT_EQ(visual_delta_time, c.delta);
        EXPECT_EQ(visual_clock_time, total);
    }
    initialise_3d_visual(nullptr);
    EXPECT_EQ(visual_clock_time, 0);
}

TEST_F(frame_driver, counts_no_eye_movement_on_the_first_frame_however_far_the_eye_jumped)
{
    viewpoint a = eye_at(0x1000000, 0x1000000, 100000);
    draw_3d_visual(&a);
    EXPECT_EQ(old_vp.x, a.x);
    // Initialising again makes the next frame a first frame. Otherwise the step from a to b would
    // count as a movement of 0x8000000 along x.
    initialise_3d_visual(&record);
    viewpoint b = eye_at(0x9000000, 0x2000000, 900000);
    draw_3d_visual(&b);
    EXPECT_EQ(delta_vp[0], 0);
    EXPECT_EQ(delta_vp[1], 0);
    EXPECT_EQ(delta_vp[2], 0);
    EXPECT_EQ(norm_dir_x, 0.0);
    EXPECT_EQ(norm_dir_z, 0.0);

    viewpoint c = b;
    // A 3-4-5 triangle: the movement (300, 0, -400) has length 500, which gives the direction 0.6
    // and -0.8.
    c.x += 300;
    c.z -= 400;
    draw_3d_visual(&c);
    EXPECT_EQ(delta_vp[0], 300);
    EXPECT_EQ(delta_vp[2], -400);
    EXPECT_NEAR(norm_dir_x, 0.6, 1e-6);
    EXPECT_NEAR(norm_dir_z, -0.8, 1e-6);

    // Movement beyond 46,340 units a frame still has a length.
    viewpoint d = c;
    // The square of 46,341 no longer fits a signed 32-bit integer, and this step is far longer.
    // Equal movement along two axes gives each a share of 1/sqrt(2), about 0.7071.
    d.x += 0x40000000;
    d.y -= 0x40000000;
    draw_3d_visual(&d);
    EXPECT_NEAR(norm_dir_x, 0.7071, 1e-3);
    EXPECT_NEAR(norm_dir_y, -0.7071, 1e-3);
}

TEST_F(frame_driver, derives_the_light_level_from_the_height_of_the_light)
{
    // A binary angle spreads the full circle over 32 bits, so 0xC0000000 is -90 degrees, a light
    // pointing straight down, and gives level 0. A level light, pitch 0, gives the maximum.
    struct { binary_angle pitch; int32_t level; } cases[] = {{0xC0000000u, 0}, {0, 0x7FFFFFFF}};
    viewpoint e = eye_at(0x8000000, 0x8000000, 100000);
    for (auto c : cases) {
        visual_configuration_record config = default_visual_config;
        config.light_pitch = c.pitch;
        set_3d_visual_configuration(&config);
        draw_3d_visual(&e);
        EXPECT_NEAR(visual_configuration.light_level, c.level, 2) << c.pitch;
        // The first draw only derives the configured level; primary_light_level takes it over one
        // frame later, so a second draw is needed before it can be checked.
        draw_3d_visual(&e);
        EXPECT_NEAR(primary_light_level, c.level, 2) << "the last frame's";
    }
}

TEST_F(frame_driver, scans_sectors_through_the_seam_and_ground_objects_only_near_the_eye)
{
    // Offsets 3 to 4 in x and 0 to 3 in y from the eye's sector: 2 x 4 = 8 sectors, placed across
    // the limit of the ground object scan.
    sector_scan_seam seam = {3, 4, 0, 3, note_corner};
    set_sector_scan_seam(&seam);
    viewpoint e = eye_at(0x8000000 + 0x1000, 0x8000000 + 0x2000, 100000);
    corners.clear();
    draw_3d_visual(&e);
    EXPECT_EQ(count("get_terrain_coords"), 1);
    EXPECT_EQ(count("scan_terrain"), 8);
    EXPECT_EQ(count("draw_features"), 8);
    EXPECT_TRUE(called_at("draw_features", 4, 0));
    EXPECT_FALSE(called_at("scan_ground_objects", 4, 0));
    EXPECT_TRUE(called_at("draw_features", 3, 3));
    EXPECT_TRUE(called_at("scan_ground_objects", 3, 3));
    // The four sectors at x offset 3 are near enough for ground objects; the four at x offset 4
    // get terrain and features but no ground objects.
    EXPECT_EQ(count("scan_ground_objects"), 4);
    // Terrain first, sector by sector, x outer; then features.
    EXPECT_TRUE(calls[15].routine == "scan_terrain" && calls[15].a == 3 && calls[15].b == 0);
    // Thirteen steps up to the sky, then get_culled_sector_scan and get_terrain_coords, occupy
    // entries 0 to 14. Entries 15 to 18 are y offsets 0 to 3 at x offset 3, and entry 19 starts x
    // offset 4. A new traced step before the terrain shifts these indices.
    EXPECT_TRUE(calls[16].routine == "scan_terrain" && calls[16].a == 3 && calls[16].b == 1);
    EXPECT_TRUE(calls[19].routine == "scan_terrain" && calls[19].a == 4 && calls[19].b == 0);

    // Each sector's corner at sea level, from the eye sector's origin and the grid tables, on
    // both sides of the eye.
    seam = {-20, 20, -3, 2, note_corner};
    set_sector_scan_seam(&seam);
    corners.clear();
    draw_3d_visual(&e);
    // 41 columns by 6 rows is 246 sectors, and the callback is asked twice about each, which fits
    // the separate terrain and feature passes.
    ASSERT_EQ(corners.size(), 2u * 41 * 6);
    for (auto c : corners) {
        // The eye stands 0x1000 and 0x2000 units past its sector's corner, and a sector is
        // 0x400000 wide. One sector along x therefore puts the corner at 4194304 - 4096 = 4190208
        // from the eye.
        int32_t dx = c.x_sector - vp_x_sector, dy = c.y_sector - vp_y_sector;
        EXPECT_NEAR(c.xeo, -0x1000 + dx * 0x400000, 8) << dx << " " << dy;
        EXPECT_NEAR(c.yeo, -0x2000 + dy * 0x400000, 8) << dx << " " << dy;
        EXPECT_NEAR(c.zeo, -100000, 1);
    }

    // An invisible sector is skipped.
    seam.visibility = nullptr;
    set_sector_scan_seam(&seam);
    calls.clear();
    draw_3d_visual(&e);
    EXPECT_EQ(count("scan_terrain"), 0);
}

TEST_F(frame_driver, scans_mobile_objects_only_in_sectors_on_the_map)
{
    struct { int32_t x, y; int sectors; } cases[] = {
        {0x8000000, 0x8000000, 25}, {0x100, 0x8000000, 15}, {0x100, 0x100, 9}, {0x0FFFFFFF, 0x0FFFFFFF, 9},
        {-0x1000000, 0x8000000, 0},
    };
    for (auto c : cases) {
        calls.clear();
        viewpoint e = eye_at(c.x, c.y, 100000);
        draw_3d_visual(&e);
        // The block of 5 x 5 is cut at the map's edges. In sector 0 or 63 three of the five
        // columns or rows remain, giving 3 x 5 = 15 or 3 x 3 = 9; sector -4 reaches only to -2, so
        // nothing is scanned.
        EXPECT_EQ(count("scan_mobile_objects"), c.sectors) << c.x << " " << c.y;
    }
    EXPECT_TRUE(called_at("scan_mobile_objects", 0, 0) == false);
}

TEST_F(frame_driver, skips_the_frame_when_the_scene_cannot_begin_and_the_flare_when_it_cannot_end)
{
    visual_configuration.flags |= visual_lens_flare;
    viewpoint e = eye_at(0x8000000, 0x8000000, 100000);
    platform::fail_next_device_call(platform::device_call::begin_scene);
    draw_3d_visual(&e);
    // A failed begin jumps over the drawing steps but still passes through D3DEndScene, which is
    // then the last step recorded.
    EXPECT_EQ(names().back(), "D3DEndScene");
    EXPECT_EQ(count("use_land_fog"), 0);
    EXPECT_FALSE(platform::in_scene());

    calls.clear();
    viewpoint moved = e;
    // The eye has to move, or the check on old_vp below could not tell a kept position from an
    // updated one.
    moved.x += 1000;
    platform::fail_next_device_call(platform::device_call::end_scene);
    draw_3d_visual(&moved);
    EXPECT_EQ(names().back(), "D3DEndScene");
    EXPECT_EQ(count("lens_flare"), 0);
    EXPECT_NE(old_vp.x, moved.x);      // the last eye drawn stays

    platform::end_scene();      // the device itself left the scene open
    calls.clear();
    draw_3d_visual(&moved);
    EXPECT_EQ(names().back(), "lens_flare");
    EXPECT_EQ(old_vp.x, moved.x);
}

TEST_F(frame_driver, stops_when_the_specular_state_cannot_be_set)
{
    viewpoint e = eye_at(0x8000000, 0x8000000, 100000);
    // The failure is armed inside the statement, so it is used up in the child process and the
    // fixture's own device is left as it was.
    EXPECT_EXIT(
        {
            platform::fail_next_device_call(platform::device_call::set_render_state, platform::device_error_generic,
                                            platform::render_state_specular_enable);
            draw_3d_visual(&e);
        },
        testing::ExitedWithCode(255), "D3D Error Unable to set specular state .*3dmain:378");
}

TEST(weather_effects, select_deselect_and_run_by_channel_and_refuse_a_sixth)
{
    // Static, because lambdas that become plain function pointers cannot capture a local. It is
    // cleared by hand since it would keep its contents if the test were repeated.
    static std::vector<std::string> ran;
    ran.clear();
    initialise_weather_effects();
    weather_function main0 = [] { ran.push_back("main0"); };
    weather_function sel0 = [] { ran.push_back("select0"); };
    weather_function desel0 = [] { ran.push_back("deselect0"); };
    weather_function main1 = [] { ran.push_back("main1"); };
    weather_function setup1 = [] { ran.push_back("setup1"); };
    EXPECT_EQ(add_weather_effect(main0, sel0, desel0, nullptr, 0), 0);
    // The setup function runs while the effect is being added, which is why setup1 heads the
    // expected list. The last argument decides which call runs the main function: 0 for the main
    // one, 1 for the one after the pit.
    EXPECT_EQ(add_weather_effect(main1, nullptr, nullptr, setup1, 1), 1);
    for (int i = 2; i < 5; i++)
        EXPECT_EQ(add_weather_effect(nullptr, nullptr, nullptr, nullptr, 0), i);
    // All five places are taken. The refusal returns -1, leaves the count alone and does not run
    // the setup function, so setup1 appears once in the list.
    EXPECT_EQ(add_weather_effect(main0, nullptr, nullptr, setup1, 0), -1);
    EXPECT_EQ(weather_effects_count, 5);

    select_weather_effects(0, 2);
    select_weather_effects(0, 2);       // no change: no second select
    call_all_weather_effects_main();
    call_all_weather_effects_after_pit();
    select_weather_effects(1, 2);
    call_all_weather_effects_main();
    call_all_weather_effects_after_pit();
    // An index of -1 empties the channel. Effect 1 has no deselect function, so nothing is
    // recorded, and the call after the pit finds nothing to run.
    select_weather_effects(-1, 2);
    call_all_weather_effects_after_pit();
    EXPECT_EQ(ran, (std::vector<std::string>{"setup1", "select0", "main0", "deselect0", "main1"}));
    EXPECT_EQ(selected_weather_effect[2], -1);
}

TEST_F(frame_driver, lights_fogs_and_flushes_what_the_scans_filed)
{
    create_lighting_trunks();
    // The directory has to be in the record before the tables are loaded, since the load call
    // itself is given only a number.
    std::strcpy(record.war_zone_directory, "island.WZ\\");
    load_warzone_light_tables(0);
    set_metfx_fog(0.5f, 1.0f);
    visual_configuration.visual_range = 8;
    visual_configuration.light_level = 0;       // the first frame lights by the configured level
    viewpoint e = eye_at(0x8000000, 0x8000000, 100000);
    // No terrain in view: the scans file nothing.
    sector_scan_seam none = {1, 0, 1, 0, nullptr};
    set_sector_scan_seam(&none);
    platform::clear_device_log();
    draw_3d_visual(&e);
    // Full day: the horizon row 23, and the fog in its colour from the start of the scene.
    EXPECT_EQ(trunk_hor_col->int_r, static_cast<int32_t>(255.0f * (hor_pal[23][0] / 255.0f)));
    EXPECT_EQ(trunk_land_fog_col->int_b, trunk_hor_col->int_b);
    EXPECT_EQ(fog_max, 33554432);
    // Packs opaque alpha, red, green and blue into one 32-bit word, 8 bits each from the top. This
    // relies on the components staying within 0 to 255.
    uint32_t fog_colour = 0xFF000000u | uint32_t(trunk_land_fog_col->int_r) << 16 |
                          uint32_t(trunk_land_fog_col->int_g) << 8 | uint32_t(trunk_land_fog_col->int_b);
    bool fog_set = false;
    for (auto* c : test_support::calls_of(platform::device_call::set_render_state))
        fog_set |= c->state == platform::render_state_fog_colour && c->value == fog_colour;
    EXPECT_TRUE(fog_set);
    // The buffer was emptied for the frame; what a scan files now is drawn by the next flush.
    EXPECT_EQ(num_buffered_objects, 0);
    object_buffer_entry* smoke = get_object_buffer_space();
    // The type and range must be filled in before distance_sort_object, which places the entry by
    // them.
    smoke->type = object_smoke;
    smoke->range = 100;
    distance_sort_object(smoke);
    calls.clear();
    flush_object_buffer();
    EXPECT_EQ(names(), (std::vector<std::string>{"draw_smoke"}));
}
