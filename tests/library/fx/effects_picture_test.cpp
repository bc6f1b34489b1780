// tests/library/fx/effects_picture_test.cpp
// The ribbon and flame effects with the game's own pictures, for a person to look at: a smoke
// trail curving across the view, two tracer streaks and a pair of afterburner flames.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/fx/afterburn.h"
#include "library/fx/tracer.h"
#include "library/fx/trails.h"
#include "library/ltrunks/ltrunks.h"
#include "tests/library/fx/fx_fixture.h"

using namespace skarn;

namespace {

// Lays out one trail, two tracers and two flames as offsets in feet from the eye, at 256 world
// units to the foot, and draws them all in one scene. The only check on the result is a count of
// pixels that differ from the background.
constexpr int32_t foot = 256;

} // namespace

TEST(effects_picture, draws_trails_tracers_and_flames_with_the_game_textures)
{
    fx_test::set_up_effect_view(true);
    ASSERT_GE(tracer_index, 0);
    create_lighting_trunks();
    SetTrunkColour(trunk_obj_dir, 0.9f, 0.9f, 0.85f);
    InitTrails();
    game_clock_time = 600;
    visual_configuration.flags |= visual_afterburner;
    visual_clock_time = 777;

    // A broad vapour trail, older (fainter and wider) towards its start.
    int32_t trail = CreateNewTrail(nullptr, 200, 0, 0, 6 * foot, 600, trail_not_attached, -1, -1);
    // The clock moves on before each point, from 600 to 1076, so the points differ in age. They
    // run from 200 feet left to 276 feet right.
    for (int32_t k = 0; k < 120; k++) {
        game_clock_time = 600 + 4 * k;
        int32_t w[3];
        fx_test::world_at(-200 * foot + 4 * k * foot, 300 * foot + k * foot,
                          static_cast<int32_t>(80 * foot * std::sin(k / 30.0)), w);
        vec3d p = {w[0], w[1], w[2]};
        AddPointToTrail(trail, &p);
    }

    viewpoint rounds[2] = {};
    object_3d_instance tracers[2] = {};
    for (int32_t i = 0; i < 2; i++) {
        fx_test::world_at(-150 * foot + 60 * foot * i, 350 * foot, -60 * foot + 30 * foot * i, &rounds[i].x);
        get_transformation_matrix(0x30000000u, 0x08000000u, 0, rounds[i].matrix);
        // The instance keeps a pointer into rounds, so that array must outlive the drawing.
        tracers[i].world = &rounds[i];
        tracers[i].range = 350 * foot;
    }

    int32_t nozzles[2][3], tips[2][3];
    for (int32_t i = 0; i < 2; i++) {
        // The factor 2 * i - 1 gives -1 and 1: nozzles 14 and 26 feet right, tips at 19 and 33.
        fx_test::world_at((2 * i - 1) * 6 * foot + 20 * foot, 60 * foot, -12 * foot, nozzles[i]);
        fx_test::world_at((2 * i - 1) * 7 * foot + 26 * foot, 95 * foot, -16 * foot, tips[i]);
    }

    std::vector<uint16_t> frame = fx_test::draw_frame("effects_with_textures.png", 0xFF182030u, [&] {
        ProjectAndDraw2(trail_ptr[trail]);
        for (int32_t i = 0; i < 2; i++)
            fx_tracer_fire(&tracers[i], nullptr, &rounds[i], 0);
        for (int32_t i = 0; i < 2; i++)
            AfterBurner(450.0f, nozzles[i], tips[i], 0xffb062, 0xb3b3ff, 0x6454dd);
    });
    // Holds as the background only while no effect reaches this corner.
    uint16_t background = fx_test::pixel(frame, 2, 2);
    int32_t changed = 0;
    for (uint16_t p : frame)
        changed += p != background;
    // Under 2% of the 307,200 pixels.
    EXPECT_GT(changed, 5000);
}
