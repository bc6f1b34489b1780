// tests/library/3dvisual/sky_test.cpp
// The star map loader, the stars and the disc of the sun or moon drawn through the device, and
// the background's cases, checked against the device's call log and projections in doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/clouds.h"
#include "library/3dvisual/sky.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "library/os/file.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"
#include "tests/support/engine_frame.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/sky.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

// Expected positions and counts are worked out independently in doubles, then compared with the
// device log and with the globals that drawing leaves behind, such as xc, yc, radius and quad. The
// fixture loads a world and places the eye; a test then sets what the drawing reads, ls_uvec for
// the light's direction or primary_light_level for the darkness, clears the log and draws inside a
// scene. Fatal errors run in the child process of EXPECT_EXIT, so a device failure armed there
// cannot reach a later check. Angles go in as fractions of a turn of 2^32, directions and darkness
// in Q31.
constexpr binary_angle degrees(double d)
{
    return static_cast<binary_angle>(static_cast<int64_t>(d * 11930464.711111111));
}

// The scale of Q31 fixed point: a darkness of 0.25 becomes 2^29. A full 1.0 would be 2^31, one
// more than an int32_t holds, which is why unit vectors below are scaled by 2147483647 instead.
constexpr double q31 = 2147483648.0;

// A star map of the bytes given in a war zone of its own, loaded as the engine start-up does.
void load_star_map_of(const std::vector<uint8_t>& bytes)
{
    std::filesystem::path root = std::filesystem::path(SKARN_TEST_OUTPUT) / "star_maps";
    std::filesystem::create_directories(root / "zone");
    // The stream is a temporary, closed at the end of this statement, so the whole file is on disk
    // before the loader opens it.
    std::ofstream(root / "zone" / "STARMAP.BIN", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    register_read_only_path((root.string() + "/").c_str());
    // Static because visual_initialisation keeps pointing at it after the function returns.
    static visual_initialisation_record record{};
    std::strcpy(record.war_zone_directory, "zone\\");
    visual_initialisation = &record;
    install_debug_log();
    initialise_star_map();
}

TEST(initialise_star_map, refuses_a_partial_record_and_records_out_of_the_tables)
{
    // Ten bytes are two records of four and a half one. Each byte is 32, a valid value in any
    // field, so only the length can be refused. If the loader accepted the file, exit_program(1)
    // would end the child with the wrong code and fail the test.
    EXPECT_EXIT(
        {
            load_star_map_of(std::vector<uint8_t>(10, 32));
            exit_program(1);
        },
        testing::ExitedWithCode(10), "STARMAP.BIN file length is not a multiple of \\(sizeof\\) star\\.");
    // A record is a class of 0 to 23 and three offsets of 0 to 64. The first row breaks the second
    // star, the other the first star, hence "Star [01]" in the pattern; the dot after "zone"
    // stands for the path separator.
    struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"an offset byte of 65", {0, 32, 32, 32, 3, 32, 65, 40}},
        {"class 24", {24, 32, 32, 40}},
    };
    for (auto& b : bad)
        EXPECT_EXIT(
            {
                load_star_map_of(b.bytes);
                exit_program(1);
            },
            testing::ExitedWithCode(10), "Star [01] of zone.STARMAP.BIN is out of range")
            << b.what;

    // The edges of the ranges load; a second start-up replaces the first map.
    load_star_map_of({23, 0, 64, 64, 0, 64, 0, 0});
    // Both ends of each range are accepted: classes 23 and 0, offsets 0 and 64. Byte 4 is the
    // class of the second star.
    EXPECT_EQ(num_stars, 2);
    EXPECT_EQ(star_map[4], 0);
    // An empty file passes the length check, 0 being a multiple of 4, and must leave none of the
    // two stars loaded before.
    load_star_map_of({});
    EXPECT_EQ(num_stars, 0);
}

// The fixture island's world with an eye over the sea looking north and up, the device's log
// cleared before each drawing.
struct sky_scene : testing::Test {
    visual_initialisation_record record{};
    viewpoint eye{};

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        set_3d_viewport(0, 0, 640, 480);
        // Pitched up to have stars in view; the disc tests call look again to face level.
        look(degrees(40), 0);
    }

    void look(binary_angle pitch, binary_angle roll)
    {
        eye.x = 0x08000000;
        eye.y = 0x01000000;
        eye.z = 1000000;
        // The matrix has to be complete before the viewpoint is initialised from the eye. The
        // heading stays 0, which is north.
        get_transformation_matrix(0, pitch, roll, eye.matrix);
        initialise_3d_viewpoint(&eye);
    }

    // The stars a direction in doubles puts inside the view, by the darkness.
    int32_t stars_in_view(int32_t darkness, const std::set<int32_t>& classes)
    {
        int32_t n = 0;
        for (int32_t s = 0; s < num_stars; s++) {
            const uint8_t* r = star_map + 4 * s;
            // A star whose threshold equals the darkness is shown; only a lower darkness hides it.
            if (darkness < night_level_threshold[r[0]])
                continue;
            // Checked before the projection, so the set has to name every class bright enough at
            // this darkness, including those of stars outside the view.
            EXPECT_TRUE(classes.count(r[0])) << "class " << int(r[0]) << " at darkness " << darkness / q31;
            double sx, sy;
            if (project_star(r, &sx, &sy) && sx >= 0 && sx < 640 && sy >= 0 && sy < 480)
                n++;
        }
        return n;
    }

    bool project_star(const uint8_t* r, double* sx, double* sy) const
    {
        // Byte 32 is the zero of an axis: 0 gives -131072 and 64 gives 131072.
        double w[3] = {(r[1] - 32) * 4096.0, (r[2] - 32) * 4096.0, (r[3] - 32) * 4096.0};
        return test_support::project_direction(eye.matrix, w, view_fov_scaler, 640, 480, sx, sy);
    }

    static int32_t point_draws()
    {
        // Each star is a draw of a single vertex, whereas the disc has four, so the vertex count
        // alone separates them.
        int32_t n = 0;
        for (const platform::device_log_entry* e : test_support::calls_of(platform::device_call::draw_primitive))
            n += e->vertex_count == 1;
        return n;
    }

    static bool texture_was_set(int32_t slot)
    {
        // A texture that is already set need not be set again and would then be absent from the
        // log, so a caller has to clear the stage texture before drawing.
        platform::texture_id id = DDGetTexTextures()->slots[slot].texture_in_use;
        for (const platform::device_log_entry* e : test_support::calls_of(platform::device_call::set_texture))
            if (e->texture == id)
                return true;
        return false;
    }
};

TEST_F(sky_scene, darkness_chooses_the_stars_by_class_and_the_sun_or_moon)
{
    std::set<int32_t> all;
    for (int32_t c = 0; c < 24; c++)
        all.insert(c);
    std::set<int32_t> without_3_4_7 = all;
    for (int32_t c : {3, 4, 7})
        without_3_4_7.erase(c);
    std::set<int32_t> without_4 = all;
    without_4.erase(4);
    // Stars and moon do not arrive together: at 0.4 the stars are out while the sun's texture is
    // still used, and the moon takes over by 0.5. Class 4 needs more darkness than any row has.
    struct {
        double darkness;
        bool stars;
        std::set<int32_t> classes;
        bool moon;
    } cases[] = {
        {0.25, false, {}, false},
        {0.4, true, without_3_4_7, false},
        {0.5, true, without_4, true},
    };
    ASSERT_EQ(num_stars, datagen::star_map_stars);
    // The second row of the eye's matrix is its forward direction, already in Q31, so the disc
    // falls in the middle of the view and its texture is set in each case.
    for (int i = 0; i < 3; i++)
        ls_uvec[i] = eye.matrix[3 + i];     // straight ahead of the eye
    for (auto& c : cases) {
        primary_light_level = static_cast<int32_t>(c.darkness * q31);
        ASSERT_EQ(D3DBeginScene(), platform::device_ok);
        clear_stage_texture();      // so that the disc's texture is set anew
        platform::clear_device_log();
        draw_star_map();
        D3DEndScene();
        int32_t expected = c.stars ? stars_in_view(primary_light_level, c.classes) : 0;
        if (c.stars) {
            // Keeps the comparison below from passing on an almost empty sky.
            EXPECT_GT(expected, 5);
        }
        EXPECT_EQ(point_draws(), expected) << c.darkness;
        EXPECT_EQ(texture_was_set(moon_texture_index), c.moon) << c.darkness;
        EXPECT_EQ(texture_was_set(sun_texture_index), !c.moon) << c.darkness;
    }
}

TEST_F(sky_scene, the_disc_is_drawn_only_in_front_and_near_the_screen)
{
    look(0, 0);
    primary_light_level = 0;
    // The direction whose centre falls `beyond` pixels left of the screen's edge, level.
    auto left_of_screen = [](double beyond) {
        // The projection solved backwards: x = 320 + 320 x scaler x ratio. For beyond = -100 the
        // centre is at x = 100, so the ratio is -220 / 320 = -0.6875, divided by the scaler.
        double ratio = (-beyond - 320.0) / 320.0 / view_fov_scaler;
        double length = std::sqrt(ratio * ratio + 1);
        ls_uvec[0] = static_cast<int32_t>(ratio / length * 2147483647.0);
        ls_uvec[1] = static_cast<int32_t>(1 / length * 2147483647.0);
        ls_uvec[2] = 0;
    };
    struct {
        const char* what;
        double beyond;
        bool behind;
        bool drawn;
    } cases[] = {
        {"behind the eye", 0, true, false},
        {"150 pixels beyond the left edge", 150, false, false},
        {"50 pixels beyond the left edge", 50, false, true},
        {"on the screen", -100, false, true},
    };
    for (auto& c : cases) {
        left_of_screen(c.beyond);
        // Negating the forward part alone puts the same direction behind the eye.
        if (c.behind)
            ls_uvec[1] = -ls_uvec[1];
        // A value no case expects, so a draw that failed to update xc would be caught.
        xc = 12345;
        platform::clear_device_log();
        ASSERT_EQ(D3DBeginScene(), platform::device_ok);
        draw_circular_sun_or_moon_thingy(sun_texture_index);
        D3DEndScene();
        auto draws = test_support::calls_of(platform::device_call::draw_primitive);
        ASSERT_EQ(draws.size(), c.drawn ? 1u : 0u) << c.what;
        if (!c.drawn)
            continue;
        EXPECT_NEAR(xc, -c.beyond, 1.0) << c.what;
        EXPECT_NEAR(yc, 240, 1.0) << c.what;
        // With a scaler of 1 this is 11.8, cut to 11, so a disc centred 50 pixels outside is drawn
        // although none of it reaches the screen.
        EXPECT_EQ(radius, static_cast<int32_t>(640 * 0.0184375 * view_fov_scaler));
        // The device scissors the square to the viewport.
        EXPECT_EQ(draws[0]->flags & platform::draw_do_not_clip, 0u) << c.what;
        EXPECT_EQ(draws[0]->vertex_count, 4) << c.what;
    }
}

TEST_F(sky_scene, the_disc_clamps_its_texture_and_turns_green_under_night_vision)
{
    look(0, 0);
    ls_uvec[0] = 0;
    ls_uvec[1] = 0x7FFFFFFF;
    ls_uvec[2] = 0;
    // The device starts with wrapping, and the cache knows nothing after the 3D start-up.
    platform::clear_device_log();
    ASSERT_EQ(D3DBeginScene(), platform::device_ok);
    draw_circular_sun_or_moon_thingy(moon_texture_index);
    D3DEndScene();
    int32_t clamp_at = -1, draw_at = -1;
    // Keeps the last position of each call. If nothing was drawn, draw_at stays -1 and the order
    // check below fails too.
    for (int32_t i = 0; i < platform::device_log_count(); i++) {
        const platform::device_log_entry& e = platform::device_log()[i];
        if (e.call == platform::device_call::set_render_state && e.state == platform::render_state_texture_address &&
            e.value == platform::texture_address_clamp)
            clamp_at = i;
        if (e.call == platform::device_call::draw_primitive)
            draw_at = i;
    }
    EXPECT_GE(clamp_at, 0);
    EXPECT_LT(clamp_at, draw_at);
    EXPECT_EQ(quad[0].colour, 0xFFFFFFFFu);
    // Corner 0 at roll 0: u 0.5, v 1.5.
    EXPECT_NEAR(quad[0].fu, 0.5f, 1e-6);
    // A v of 1.5 lies outside the texture, so with wrapping the picture would repeat around the
    // disc; hence the clamp required before the draw.
    EXPECT_NEAR(quad[0].fv, 1.5f, 1e-6);
    EXPECT_EQ(quad[0].sz, 0.9999f);

    visual_configuration.flags |= visual_night_vision;
    ASSERT_EQ(D3DBeginScene(), platform::device_ok);
    draw_circular_sun_or_moon_thingy(moon_texture_index);
    D3DEndScene();
    // Only the tint changes: full green and no red or blue, with the alpha as before.
    EXPECT_EQ(quad[0].colour, 0xFF00FF00u);
}

TEST_F(sky_scene, a_failed_specular_switch_is_fatal)
{
    // The failure is armed for the specular state only, so other render states set on the way
    // still succeed. If drawing survived it, the child would exit with 1 instead of 10.
    EXPECT_EXIT(
        {
            install_debug_log();
            platform::fail_next_device_call(platform::device_call::set_render_state, platform::device_error_generic,
                                            platform::render_state_specular_enable);
            DisplayBlueSky(&vp);
            exit_program(1);
        },
        testing::ExitedWithCode(10), "D3D Error Unable to switch specular off for the sky");
    // The cloud layer's switch names nothing after the step.
    ASSERT_EQ(cloud_textures_loaded, 1);
    // Only spaces may stand between "D3D Error" and the bracket, so a message that named a step
    // would not match.
    EXPECT_EXIT(
        {
            install_debug_log();
            platform::fail_next_device_call(platform::device_call::set_render_state, platform::device_error_generic,
                                            platform::render_state_specular_enable);
            DisplayNewSky(&vp);
            exit_program(1);
        },
        testing::ExitedWithCode(10), "D3D Error +\\(.library.3dvisual.clouds:");
}

} // namespace
