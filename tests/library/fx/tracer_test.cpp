// tests/library/fx/tracer_test.cpp
#include "library/fx/tracer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/nightvis.h"
#include "tests/library/fx/fx_fixture.h"
#include "tests/support/device_log.h"

using namespace skarn;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t glow = 2048;              // the glow's half-width
constexpr double streak = 51200.0;          // 200 feet

struct tracer_round {
    viewpoint world{};
    object_3d_instance instance{};

    // At an eye-space place, flying along the heading (0 away from the eye, 90 degrees to its right).
    tracer_round(int32_t x, int32_t y, int32_t z, binary_angle heading)
    {
        fx_test::world_at(x, y, z, &world.x);
        get_transformation_matrix(heading, 0, 0, world.matrix);
        instance.world = &world;
        instance.range = y;
    }
    int32_t draw() { return fx_tracer_fire(&instance, nullptr, &world, 0); }
};

// An offset from the eye whose projection falls just beyond a pixel's sample point (by more than
// the rasteriser's sixteenth of a pixel), so that the ribbon's near edge, seen almost edge-on,
// still covers the row or column of its tips: the bands run from their near edges towards the
// middle of the view.
int32_t offset_sampled_just_inside(int32_t from, int32_t depth, bool vertical)
{
    for (int32_t p = from;; p++) {
        double s = vertical ? fx_test::screen_y(p, depth) : fx_test::screen_x(p, depth);
        double f = s - std::floor(s);
        if (vertical ? (f > 0.89 && f < 0.92) : (f > 0.08 && f < 0.11))
            return p;
    }
}

class tracer_test : public testing::Test {
protected:
    void SetUp() override
    {
        fx_test::set_up_effect_view();
        clear_bright_thing_log();
    }
};

} // namespace

// Seen from just behind and beside its line, the round's two ribbons show as a cross whose four
// arms end where its position plus and minus 8 feet along its right and up axes project.
TEST_F(tracer_test, seen_end_on_draws_a_cross_reaching_eight_feet_along_its_right_and_up_axes)
{
    constexpr int32_t depth = 100 * foot;
    int32_t px = offset_sampled_just_inside(3 * foot, depth, false);
    int32_t pz = offset_sampled_just_inside(3 * foot, depth, true);
    tracer_round round(px, depth, pz, 0);
    std::vector<uint16_t> frame = fx_test::draw_frame("tracer_end_on.png", 0xFF000000u, [&] { EXPECT_EQ(round.draw(), 0); });

    struct { double dx, dy; double x, z; } arms[] = {
        {-1, 0, px - glow + 0.0, double(pz)}, {1, 0, px + glow + 0.0, double(pz)},
        {0, -1, double(px), pz + glow + 0.0}, {0, 1, double(px), pz - glow + 0.0},
    };
    // Along its arm the lit band ends between its last lit sample and the next one: half a pixel
    // on from that sample, within a pixel of the tip.
    for (auto a : arms) {
        fx_test::extreme e = fx_test::farthest_lit(frame, a.dx, a.dy, 0);
        double sx = fx_test::screen_x(a.x, depth), sy = fx_test::screen_y(a.z, depth);
        EXPECT_NEAR(e.x + 0.5 * a.dx, sx, 1.0) << a.dx << "," << a.dy;
        EXPECT_NEAR(e.y + 0.5 * a.dy, sy, 1.0) << a.dx << "," << a.dy;
    }
    // The middle of the cross, where the cores meet, is the brightest part.
    uint16_t centre = fx_test::pixel(frame, static_cast<int32_t>(std::ceil(fx_test::screen_x(px, depth))),
                                     static_cast<int32_t>(std::ceil(fx_test::screen_y(pz, depth))));
    EXPECT_GT(fx_test::brightness(centre), 40);
}

// Seen from the side, flying to the right: a streak 200 feet long from the round's position,
// opaque at the round and fading to the glow alone at its far end.
TEST_F(tracer_test, seen_from_the_side_draws_a_streak_of_two_hundred_feet_that_fades_along_it)
{
    constexpr int32_t depth = 400 * foot, x = -100 * foot;
    tracer_round round(x, depth, 0, 0x40000000u);
    std::vector<uint16_t> frame = fx_test::draw_frame("tracer_side.png", 0xFF000000u, [&] { round.draw(); });

    fx_test::extreme left = fx_test::farthest_lit(frame, -1, 0, 0), right = fx_test::farthest_lit(frame, 1, 0, 0);
    EXPECT_NEAR(left.x, fx_test::screen_x(x, depth), 1.0);
    EXPECT_NEAR(right.x, fx_test::screen_x(x + streak, depth), 1.0);
    // Along the centre row the core fades: never brighter further on, much brighter at the start.
    int32_t row = static_cast<int32_t>(fx_test::screen_y(0, depth));
    int32_t x0 = static_cast<int32_t>(std::ceil(fx_test::screen_x(x, depth))) + 1;
    int32_t x1 = static_cast<int32_t>(fx_test::screen_x(x + streak, depth)) - 1;
    for (int32_t sx = x0 + 1; sx <= x1; sx++)
        EXPECT_LE(fx_test::brightness(fx_test::pixel(frame, sx, row)),
                  fx_test::brightness(fx_test::pixel(frame, sx - 1, row)) + 1) << sx;
    EXPECT_GT(fx_test::brightness(fx_test::pixel(frame, x0, row)),
              3 * fx_test::brightness(fx_test::pixel(frame, x1, row)));
    // The core is 4 feet wide, the glow 16: 6 feet above the line only the glow shows.
    int32_t glow_row = static_cast<int32_t>(fx_test::screen_y(6 * foot, depth));
    EXPECT_LT(fx_test::brightness(fx_test::pixel(frame, x0, glow_row)),
              fx_test::brightness(fx_test::pixel(frame, x0, row)) / 3);
    EXPECT_GT(fx_test::brightness(fx_test::pixel(frame, x0, glow_row)), 0);
}

TEST_F(tracer_test, draws_four_quads_without_depth_writes_and_suppresses_the_shapes_faces)
{
    tracer_round round(0, 300 * foot, 10 * foot, 0x40000000u);
    platform::clear_device_log();
    ASSERT_EQ(D3DBeginScene(), 0);
    EXPECT_EQ(round.draw(), 0);
    D3DEndScene();
    std::vector<uint32_t> z_writes;
    for (auto* e : test_support::calls_of(platform::device_call::set_render_state))
        if (e->state == platform::render_state_z_write_enable)
            z_writes.push_back(e->value);
    EXPECT_EQ(z_writes, (std::vector<uint32_t>{0, 1}));
    // Seen from the side and from below: every ribbon shows, the horizontal ones as slivers.
    EXPECT_EQ(test_support::calls_of(platform::device_call::draw_primitive).size(), 4u);
}

TEST_F(tracer_test, is_green_under_night_vision_and_brightens_the_goggles_by_one_thousand_over_its_range)
{
    visual_configuration.flags |= visual_night_vision;
    constexpr int32_t depth = 400 * foot;
    tracer_round round(-100 * foot, depth, 0, 0x40000000u);
    std::vector<uint16_t> frame = fx_test::draw_frame("tracer_night_vision.png", 0xFF000000u, [&] { round.draw(); });
    int32_t lit = 0;
    for (uint16_t p : frame) {
        if (!p)
            continue;
        lit++;
        EXPECT_EQ(fx_test::red(p) + fx_test::blue(p), 0) << std::hex << p;
    }
    EXPECT_GT(lit, 100);
    ASSERT_EQ(bright_thing_calls, 1);
    EXPECT_FLOAT_EQ(bright_thing_log[0], 1000.0f / depth);

    // Nearer is brighter; at range 0 (or behind) nothing is handed on.
    struct { int32_t range; int32_t calls; } cases[] = {{depth / 4, 1}, {0, 0}, {-500, 0}};
    for (auto c : cases) {
        clear_bright_thing_log();
        round.instance.range = c.range;
        round.draw();
        ASSERT_EQ(bright_thing_calls, c.calls) << c.range;
        if (c.calls) {
            EXPECT_FLOAT_EQ(bright_thing_log[0], 4000.0f / depth);
        }
    }
}
