// tests/library/fx/afterburn_test.cpp
#include "library/fx/afterburn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/direct3d/d3dpoly.h"
#include "tests/library/fx/fx_fixture.h"
#include "tests/support/device_log.h"

using namespace skarn;

namespace {

constexpr int32_t foot = 256;

int32_t fans_drawn()
{
    return static_cast<int32_t>(test_support::calls_of(platform::device_call::draw_primitive).size());
}

class afterburn_test : public testing::Test {
protected:
    void SetUp() override
    {
        fx_test::set_up_effect_view();
        visual_configuration.flags |= visual_afterburner;
        visual_clock_time = 12345;
    }

    // One flame in a scene of its own, the device log holding its calls.
    void draw_flame(float radius, const int32_t start[3], const int32_t end[3], uint32_t core = 0xffb062,
                    uint32_t inner = 0xb3b3ff, uint32_t outer = 0x6454dd)
    {
        platform::clear_device_log();
        ASSERT_EQ(D3DBeginScene(), 0);
        AfterBurner(radius, start, end, core, inner, outer);
        D3DEndScene();
    }
};

} // namespace

TEST_F(afterburn_test, draws_nothing_with_the_afterburner_flag_off)
{
    visual_configuration.flags &= ~visual_afterburner;
    int32_t start[3], end[3];
    fx_test::world_at(0, 50 * foot, 0, start);
    fx_test::world_at(0, 80 * foot, 0, end);
    draw_flame(512.0f, start, end);
    EXPECT_EQ(fans_drawn(), 0);
    EXPECT_TRUE(test_support::calls_of(platform::device_call::set_render_state).empty());
}

TEST_F(afterburn_test, a_flame_of_no_length_draws_all_ninety_quads_at_the_nozzle_without_depth_writes)
{
    int32_t nozzle[3];
    fx_test::world_at(0, 50 * foot, 0, nozzle);
    draw_flame(512.0f, nozzle, nozzle);
    EXPECT_EQ(fans_drawn(), 90);
    for (auto* e : test_support::calls_of(platform::device_call::draw_primitive))
        EXPECT_EQ(e->primitive, platform::primitive_triangle_fan);
    uint32_t z_write = 1;
    ASSERT_EQ(platform::get_render_state(platform::render_state_z_write_enable, &z_write), platform::device_ok);
    EXPECT_EQ(z_write, 0u);
    // The last glow quad sits on the nozzle too, 1.5 x (1 - (49 / 60)^2) x the radius wide.
    double centre = (glob_vertex[0].sx + glob_vertex[2].sx) / 2.0;
    EXPECT_NEAR(centre, fx_test::screen_x(0, 50 * foot), 2.0);
}

TEST_F(afterburn_test, night_vision_shows_each_colour_as_its_green_brightness)
{
    visual_configuration.flags |= visual_night_vision;
    int32_t nozzle[3];
    fx_test::world_at(0, 50 * foot, 0, nozzle);
    // trunc(0.299 x 255 + 0.596 x 176 + 0.212 x 98) = 201, in every quad of every layer.
    draw_flame(512.0f, nozzle, nozzle, 0xffb062, 0xffb062, 0xffb062);
    EXPECT_EQ(glob_vertex[0].diffuse & 0x00ffffffu, 201u << 8);
    // White gives 1.107 x 255, held to 255; the last glow quad is 0.98 of the way to black.
    draw_flame(512.0f, nozzle, nozzle, 0xffffff, 0xffffff, 0x000000);
    EXPECT_EQ(glob_vertex[0].diffuse & 0x00ffffffu, static_cast<uint32_t>(255 - 255 * 0.98) << 8);
}

// The player's state drawn again without a new set draws the same flame: the frame driver draws
// it every frame, also while the aircraft code is paused.
TEST_F(afterburn_test, the_players_flame_drawn_twice_without_a_new_set_is_the_same_flame)
{
    int32_t start[3], end[3];
    fx_test::world_at(-20 * foot, 60 * foot, -5 * foot, start);
    fx_test::world_at(-45 * foot, 90 * foot, -8 * foot, end);
    set_left_after_burner(start, end, 384.0f);
    auto draw = [] { AfterBurner(left_ab_radius, lafter_start, lafter_end, 0xffb062, 0xb3b3ff, 0x6454dd); };
    std::vector<uint16_t> first = fx_test::draw_frame("afterburner_player.png", 0xFF000000u, draw);
    std::vector<uint16_t> second = fx_test::draw_frame("afterburner_player_again.png", 0xFF000000u, draw);
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_EQ(lafter_start[i], start[i]);
        EXPECT_EQ(lafter_end[i], end[i]);
    }
    EXPECT_EQ(first, second);
    int32_t lit = 0;
    for (uint16_t p : first)
        lit += p != 0;
    EXPECT_GT(lit, 1000);
}

// The first core quad alone at the nozzle over the first glow quad, every other quad strung far
// to the right: its corners lie where the quad's own formulas put them, each at its own depth.
TEST_F(afterburn_test, places_the_first_core_quads_corners_at_their_shimmering_depths)
{
    constexpr double radius = 512.0, depth = 3000.0, nozzle_x = -500.0;
    int32_t start[3], end[3];
    fx_test::world_at(static_cast<int32_t>(nozzle_x), static_cast<int32_t>(depth), 0, start);
    fx_test::world_at(static_cast<int32_t>(nozzle_x) + 100000, static_cast<int32_t>(depth), 0, end);
    std::vector<uint16_t> frame = fx_test::draw_frame("afterburner_first_core_quad.png", 0xFF000000u, [&] {
        AfterBurner(static_cast<float>(radius), start, end, 0xffffff, 0xffffff, 0xffffff);
    });

    // Core alpha 40 under glow alpha 30: red about 8 where both lie, about 3 under the glow alone.
    auto in_core = [&](int32_t x, int32_t y) { return fx_test::red(fx_test::pixel(frame, x, y)) >= 6; };
    double h = radius * 0.6, phi = 12345.0;
    const double sx[4] = {-1, 1, 1, -1}, sz[4] = {-1, -1, 1, 1};
    double cx[4], cy[4];
    for (int32_t k = 0; k < 4; k++) {
        double y = depth + 400.0 * std::sin(phi + 0.3 * k);
        cx[k] = fx_test::screen_x(nozzle_x + sx[k] * h, y);
        cy[k] = fx_test::screen_y(sz[k] * h, y);
    }
    for (int32_t k = 0; k < 4; k++) {
        // Outwards from the corner: away from both of its neighbours.
        int32_t a = (k + 3) % 4, b = (k + 1) % 4;
        auto unit = [](double x, double y) { double l = std::hypot(x, y); return std::pair{x / l, y / l}; };
        auto [ax, ay] = unit(cx[k] - cx[a], cy[k] - cy[a]);
        auto [bx, by] = unit(cx[k] - cx[b], cy[k] - cy[b]);
        double dx = ax + bx, dy = ay + by;
        int32_t best_x = -1, best_y = -1;
        double best = -1e30;
        for (int32_t y = 0; y < fx_test::view_h; y++)
            for (int32_t x = 0; x < 420; x++)
                if (in_core(x, y) && x * dx + y * dy > best) {
                    best = x * dx + y * dy;
                    best_x = x;
                    best_y = y;
                }
        // Within a pixel, give or take the sixteenth the rasteriser snaps corners to.
        EXPECT_NEAR(best_x, cx[k], 1.07) << "corner " << k;
        EXPECT_NEAR(best_y, cy[k], 1.07) << "corner " << k;
    }
    // The corners' depths differ, so the quad is not centred on the nozzle's projection.
    double mean_x = (cx[0] + cx[1] + cx[2] + cx[3]) / 4;
    EXPECT_GT(std::abs(mean_x - fx_test::screen_x(nozzle_x, depth)), 1.0);
}

TEST_F(afterburn_test, a_tank_muzzle_flash_places_a_line_and_draws_nothing)
{
    int32_t ahead[3], behind[3];
    fx_test::world_at(10 * foot, 100 * foot, 0, ahead);
    fx_test::world_at(0, -100 * foot, 0, behind);
    platform::clear_device_log();
    TankMuzzle(ahead);
    TankMuzzle(behind);
    EXPECT_EQ(fans_drawn(), 0);
}
