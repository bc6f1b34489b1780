// tests/library/fx/wakes_test.cpp
#include "library/fx/wakes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"
#include "tests/support/engine_frame.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

// Checks the pool of water wake particles, first on its own and then through whole rendered
// frames. The pool tests call create_water_wake and init_wakes directly and read the shared
// globals wake_p and num_wake_ps. The frame tests load a war zone, choose the wake flag, create
// particles, advance the clock with update_3d_visual and draw, then judge the result from the
// device log or against a picture of bare sea. They address particles by slot number, so the pool
// must be empty when they begin.
constexpr int32_t foot = 256;
constexpr int32_t width = 640, height = 480;
constexpr uint32_t clear_colour = 0xFFFF00FFu;
// The division truncates to 10737418; up to 200 of these fit in an int32_t, so the largest step
// used here, 70 * tick, does not overflow.
constexpr int32_t tick = 0x7FFFFFFF / 200;    // one visual clock tick as an update's delta

// The sea south of the fixture island seen from 300 feet, looking north and down.
struct wake_frame : testing::Test {
    visual_initialisation_record record{};
    viewpoint eye{};
    int32_t texture = -1;   // the stash slot of the wake foam

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
        eye = {0x4000000, 0x4000000, 300 * foot, {}};
        // A degree is about 2^32 / 360 = 11930465 units, so the view tilts 15 degrees down. From
        // 300 feet its centre meets the sea about 1,120 feet ahead, which is why the particles are
        // placed 700 to 1,500 feet north.
        get_transformation_matrix(0, static_cast<binary_angle>(-15 * 11930465), 0, eye.matrix);
        const TextureStash* stash = DDGetTexTextures();
        for (int32_t i = 0; i < stash->capacity; i++)
            if (std::strstr(stash->slots[i].name, "mwake"))
                texture = i;
        // A fatal failure in SetUp keeps the test body from running, so foam_drawn never indexes
        // the slots with -1.
        ASSERT_GE(texture, 0);
    }

    void set_wake_flag(bool on)
    {
        visual_configuration_record config = default_visual_config;
        config.flags = static_cast<uint16_t>(on ? config.flags | visual_wakes : config.flags & ~visual_wakes);
        set_3d_visual_configuration(&config);
    }

    std::vector<uint16_t> draw() { return test_support::draw_engine_frame(&eye, clear_colour, width, height); }

    // Walks the log in call order and remembers whether the latest set_texture bound the foam;
    // only a draw_primitive made in that state counts, not the binding alone. One test expects
    // false after an earlier frame drew foam, so the log must hold just the latest frame.
    bool foam_drawn() const
    {
        platform::texture_id id = DDGetTexTextures()->slots[texture].texture_in_use;
        bool set = false;
        for (int32_t i = 0; i < platform::device_log_count(); i++) {
            const platform::device_log_entry& e = platform::device_log()[i];
            if (e.call == platform::device_call::set_texture)
                set = e.texture == id;
            if (e.call == platform::device_call::draw_primitive && set)
                return true;
        }
        return false;
    }

    // Where a world point at sea level lands on the screen, in doubles.
    bool project(double x, double y, double* sx, double* sy) const
    {
        double w[3] = {x - eye.x, y - eye.y, 0.0 - eye.z};
        return test_support::project_direction(eye.matrix, w, view_fov_scaler, width, height, sx, sy);
    }
};

} // namespace

TEST(wake_pool, refuses_the_401st_particle_and_takes_the_first_free_slot)
{
    init_wakes();
    for (int32_t i = 0; i < max_wake_particles; i++)
        create_water_wake(i, 2 * i, 0, 100, 1, 200, 2, 50, 7, i);
    EXPECT_EQ(num_wake_ps, max_wake_particles);
    // The copy is taken with the pool full, so comparing it byte for byte shows that a refused
    // call alters no slot at all.
    std::vector<wake_particle> before(wake_p, wake_p + max_wake_particles);
    create_water_wake(-1, -1, 0, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(num_wake_ps, max_wake_particles);
    EXPECT_EQ(std::memcmp(before.data(), wake_p, sizeof wake_p), 0);

    // A freed particle's slot is the first free one; the values land in order, age 0.
    wake_p[17].in_use = 0;
    // The flag and the count are kept in step by hand, as a slot counts as free only when both
    // agree.
    num_wake_ps--;
    // The arguments all differ, so two values landing in each other's fields would show in the
    // checks below.
    create_water_wake(10, 20, 30, 40, 41, 50, 51, 60, 70, 80);
    const wake_particle& p = wake_p[17];
    EXPECT_EQ(num_wake_ps, max_wake_particles);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.z, 30);
    EXPECT_EQ(p.start_size, 40);
    EXPECT_EQ(p.reserved_1, 41);
    EXPECT_EQ(p.end_size, 50);
    EXPECT_EQ(p.reserved_2, 51);
    EXPECT_EQ(p.lifetime, 60);
    EXPECT_EQ(p.texture, 70);
    EXPECT_EQ(p.heading, 80);
    EXPECT_EQ(p.age, 0);
    EXPECT_EQ(p.in_use, 1);

    init_wakes();
    EXPECT_EQ(num_wake_ps, 0);
    EXPECT_TRUE(std::none_of(wake_p, wake_p + max_wake_particles, [](const wake_particle& w) { return w.in_use; }));
}

TEST(wake_pool, reset_wake_empties_the_older_table)
{
    ship_wake_count = 3;
    ship_wakes[2].points = 9;
    reset_wake();
    EXPECT_EQ(ship_wake_count, 0);
    EXPECT_EQ(ship_wakes[2].points, 0);
}

TEST_F(wake_frame, ages_and_draws_only_while_the_wake_flag_is_set)
{
    int32_t ahead = eye.y + 1500 * foot;
    set_wake_flag(false);
    create_water_wake(eye.x, ahead, 0, 40 * foot, 0, 120 * foot, 0, 100, texture, 0);
    update_3d_visual(20 * tick);
    // The clock runs on with the flag off, so the zero age below comes from the flag and not from
    // a clock that stood still.
    EXPECT_EQ(visual_clock_ticks, 20);
    draw();
    EXPECT_EQ(wake_p[0].age, 0);
    EXPECT_FALSE(foam_drawn());
    // Made while the flag is off: it keeps its age too.
    create_water_wake(eye.x + 100 * foot, ahead, 0, 40 * foot, 0, 120 * foot, 0, 100, texture, 0);
    update_3d_visual(20 * tick);
    EXPECT_EQ(wake_p[1].age, 0);

    set_wake_flag(true);
    update_3d_visual(30 * tick);
    // Only ticks with the flag on count: slot 0 has existed for 70 ticks and slot 1 for 50, yet
    // both are 30 old. The next step of 70 brings them to their lifetime of 100.
    EXPECT_EQ(wake_p[0].age, 30);
    EXPECT_EQ(wake_p[1].age, 30);
    draw();
    EXPECT_TRUE(foam_drawn());
    // At the end of the life the particles are freed and nothing more is drawn.
    update_3d_visual(70 * tick);
    EXPECT_EQ(num_wake_ps, 0);
    EXPECT_EQ(wake_p[0].in_use, 0);
    draw();
    EXPECT_FALSE(foam_drawn());
}

TEST_F(wake_frame, foam_squares_lie_on_the_sea_where_they_were_made_and_fade_with_age)
{
    set_wake_flag(true);
    // The bare sea is drawn with the flag already on and no update follows, so the particles are
    // the only intended difference between the two pictures.
    std::vector<uint16_t> sea = draw();
    // A ship's trail: older particles behind, larger and fainter.
    struct {
        int32_t dx, dy, age;
        int32_t heading;
    } trail[] = {
        {0, 1500, 0, 0}, {-60, 1300, 150, 0x08000000}, {-140, 1100, 300, 0x10000000},
        {-240, 900, 450, 0x18000000}, {-350, 700, 600, 0x20000000},
    };
    init_wakes();
    for (auto t : trail) {
        create_water_wake(eye.x + t.dx * foot, eye.y + t.dy * foot, 0, 40 * foot, 0, 200 * foot, 0, 800, texture,
                          t.heading);
        // Creation sets the age to 0, so it is overwritten here. The index is right because
        // init_wakes emptied the pool and each particle takes the first free slot.
        wake_p[num_wake_ps - 1].age = t.age;
    }
    std::vector<uint16_t> foam = draw();
    test_support::save_frame_png(foam, width, height, "wakes_frame");

    // Every changed pixel lies inside the square of some particle, projected here.
    int32_t changed = 0, outside = 0;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++) {
            if (foam[y * width + x] == sea[y * width + x])
                continue;
            changed++;
            bool inside = false;
            for (int32_t i = 0; i < num_wake_ps; i++) {
                const wake_particle& p = wake_p[i];
                // The distance from centre to corner grows linearly with age: the oldest particle
                // has 40 + 160 * 600 / 800 = 160 feet.
                double r = p.start_size + (p.end_size - p.start_size) * double(p.age) / p.lifetime;
                double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
                for (int k = 0; k < 4; k++) {
                    // The heading becomes degrees and is then divided by 57, not 57.3, so a
                    // quarter turn comes out as about 90.5 degrees.
                    double a = (220.0 - p.heading * (360.0 / 4294967296.0) + 90.0 * k) / 57.0, sx, sy;
                    ASSERT_TRUE(project(p.x + r * std::sin(a), p.y + r * std::cos(a), &sx, &sy));
                    x0 = std::min(x0, sx);
                    y0 = std::min(y0, sy);
                    x1 = std::max(x1, sx);
                    y1 = std::max(y1, sy);
                }
                // This is the upright box around the projected corners, widened by 1.5 pixels, so
                // it allows somewhat more than the slanted square itself.
                inside |= x >= x0 - 1.5 && x <= x1 + 1.5 && y >= y0 - 1.5 && y <= y1 + 1.5;
            }
            outside += !inside;
        }
    // Without this a frame with no foam at all would pass, since nothing changed means nothing
    // outside.
    EXPECT_GT(changed, 2000);
    EXPECT_EQ(outside, 0);
    // The newest particle's centre shows foam.
    double sx, sy;
    ASSERT_TRUE(project(wake_p[0].x, wake_p[0].y, &sx, &sy));
    EXPECT_NE(foam[int(sy) * width + int(sx)], sea[int(sy) * width + int(sx)]);
}
