// tests/library/3dvisual/fragment_test.cpp
#include "library/3dvisual/fragment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/terrain.h"
#include "library/fx/water.h"
#include "library/maths/random.h"
#include "tests/library/3dvisual/debris_fixture.h"
#include "tools/datagen/features.h"
#include "tools/datagen/shapes.h"

using namespace skarn;
using test_support::flat_x, test_support::flat_y, test_support::foot, test_support::sector;

namespace {

constexpr int32_t step = 1 << 18;       // the features' grid step
// Time steps are fractions of a second in Q31, where 0x7FFFFFFF stands for one second. The
// division truncates to 42949672, and the expected values below use this same number, so they
// carry the same truncation as the update.
constexpr int32_t fiftieth = 0x7FFFFFFF / 50;   // an update of 1/50 s

// An instance of a shape in the test's storage at a world position, its tree placed.
struct source_object {
    object_3d_instance instance{};
    viewpoint world{};

    // The world position and matrix are filled in before construction, and the tree is placed
    // last, because tests read the sub-objects' own world positions. The 20 degree heading
    // (11930465 is one degree of a 32-bit turn) keeps the matrix from being the identity, so a
    // piece that failed to copy it would show.
    source_object(int32_t shape, int32_t x, int32_t y, int32_t z, const int32_t* variable = nullptr)
    {
        world = {x, y, z, {}};
        get_transformation_matrix(20 * 11930465u, 0, 0, world.matrix);
        construct_3d_object(shape, &instance, &world, variable);
        maintain_3d_object(&instance);
    }
    ~source_object() { destruct_3d_object(&instance); }
    // A member-wise copy would run destruct_3d_object twice on the same tree, so copying is ruled
    // out.
    source_object(const source_object&) = delete;
    source_object& operator=(const source_object&) = delete;
};

struct fragments : test_support::island_debris {
    void SetUp() override
    {
        island_debris::SetUp();
        initialise_fragments();
    }

    // Writes into the shape's shared header, not into an instance, so a box built earlier also
    // gets the new radius when it is next broken up.
    static void set_radius(int32_t shape, int32_t radius)
    {
        set_header_word(get_3d_object_header(shape), header_radius, radius);
    }

    // Lists shapes in slot order. That equals creation order only while the ring has been filled
    // from slot 0 and has not wrapped, which is why tests that compare sequences start from a
    // fresh buffer.
    static std::vector<int32_t> active_shapes()
    {
        std::vector<int32_t> shapes;
        for (const fragment_record& f : fragment_buffer)
            if (f.type == fragment_active)
                shapes.push_back(f.instance.shape);
        return shapes;
    }
};

// Takes one draw from the seed and shifts it to lie about zero: the masked value runs from 0 to
// 0x7FFF0000, so the result runs from -0x40000000 to 0x3FFF0000.
int32_t centred(uint32_t* seed)
{
    return static_cast<int32_t>(lcg_step(seed) & 0x7FFF0000u) - 0x40000000;
}

// Takes one draw and keeps it non-negative. Read as Q31 it is a fraction from 0 to just under 1.
int32_t high_bits(uint32_t* seed)
{
    return static_cast<int32_t>(lcg_step(seed) & 0x7FFF0000u);
}

// Multiplies by a Q31 fraction and rounds to nearest by adding half before the shift: 1 times
// 0x40000000 (a half) gives 1, where a plain shift would give 0. The operands are 64-bit so that
// the product does not overflow.
int64_t rounded_q31(int64_t a, int64_t b)
{
    return (a * b + (int64_t{1} << 30)) >> 31;
}

} // namespace

TEST_F(fragments, break_up_the_instance_and_its_tree_depth_first)
{
    source_object lone(datagen::box_shape, flat_x, flat_y, 100 * foot);
    // With a last argument of 0 the root itself makes no piece, so a box without sub-objects
    // leaves the ring untouched. With 1, as further down, the root comes first.
    fragment_3d_object(&lone.instance, 0, 0, 0, 0);
    EXPECT_TRUE(active_shapes().empty());
    EXPECT_EQ(next_fragment, 0);

    // Left pylon with its store, the middle store left empty, right pylon with its store.
    const int32_t stores[] = {datagen::store_shapes[0], 0, datagen::store_shapes[1]};
    source_object armed(datagen::armed_form_shape, flat_x, flat_y, 100 * foot, stores);
    fragment_3d_object(&armed.instance, 0, 0, 0, 0);
    const int32_t p = datagen::pylon_shape;
    EXPECT_EQ(active_shapes(), (std::vector<int32_t>{p, datagen::store_shapes[0], p, datagen::store_shapes[1]}));

    // Emptying the ring puts the next pieces back at slot 0, which the slot numbers below rely on:
    // the armed form is in 0, the left pylon in 1 and its store in 2.
    initialise_fragments();
    fragment_3d_object(&armed.instance, 0, 0, 0, 1);
    EXPECT_EQ(active_shapes(),
              (std::vector<int32_t>{datagen::armed_form_shape, p, datagen::store_shapes[0], p, datagen::store_shapes[1]}));
    // Each piece starts where its part was, turned as it was.
    const viewpoint* store = armed.instance.sub_objects[0]->sub_objects[0]->world;
    EXPECT_EQ(fragment_buffer[2].world.x, store->x);
    EXPECT_EQ(fragment_buffer[2].world.z, store->z);
    for (int i = 0; i < 9; i++)
        EXPECT_EQ(fragment_buffer[2].world.matrix[i], store->matrix[i]);
}

TEST_F(fragments, a_piece_is_a_drawable_destroyed_object_of_its_own)
{
    source_object box(datagen::box_shape, flat_x, flat_y, 100 * foot);
    // Three flags go in and one comes out: the kept flag is carried over, while the no-shadow flag
    // and 0x40 are dropped. The exact comparison below also catches any other flag that leaks
    // through.
    box.instance.flags |= fragment_kept_flag | instance_no_shadow | 0x40u;
    box.instance.range = 777;
    create_fragment(&box.instance, 0, 0, 0);
    const fragment_record& f = fragment_buffer[0];
    EXPECT_EQ(f.type, fragment_active);
    EXPECT_EQ(f.instance.shape, datagen::box_shape);
    EXPECT_EQ(f.instance.flags, fragment_kept_flag | instance_destroyed | instance_drawable);
    EXPECT_EQ(f.instance.world, &f.world);
    EXPECT_EQ(f.instance.sub_objects, nullptr);
    EXPECT_EQ(f.instance.range, 0);
    EXPECT_EQ(f.world.x, flat_x);

    // The ring reuses its slots in turn, whatever they hold.
    for (int32_t i = 1; i <= fragment_ring_size; i++)
        create_fragment(&box.instance, 0, 0, 0);
    // One piece before the loop and fragment_ring_size in it make one more than the ring holds.
    // The last went into slot 0 again, over a piece still active, so the next slot is 1.
    EXPECT_EQ(next_fragment, 1);
}

// The speed scale is 300 / radius, capped at 1, and the bounce factor is 0.7 times that: a radius
// of 420 gives 0.714 and 0.5. Zero and negative radii take the cap, which also keeps the division
// away from zero.
TEST_F(fragments, speed_and_bounce_fall_with_the_shape_radius)
{
    struct {
        int32_t radius;
        double s, k;
    } cases[] = {{150, 1.0, 0.7}, {300, 1.0, 0.7}, {420, 300.0 / 420, 0.5}, {600, 0.5, 0.35},
                 {3000, 0.1, 0.07}, {0, 1.0, 0.7}, {-40, 1.0, 0.7}};
    for (auto c : cases) {
        EXPECT_DOUBLE_EQ(fragment_speed_scale(c.radius), c.s) << c.radius;
        EXPECT_DOUBLE_EQ(fragment_bounce_factor(c.radius), c.k) << c.radius;
    }
}

// Repeats the eight draws on a private copy of the seed: three for the spin axis, one for the spin
// rate, three for the direction, one for the speed. Swapping, adding or dropping a draw in
// create_fragment changes the results here and the sequence seen by other users of the shared
// seed.
TEST_F(fragments, create_draws_the_shared_seed_in_order_and_adds_the_velocity_given)
{
    source_object box(datagen::box_shape, flat_x, flat_y, 100 * foot);
    for (int32_t radius : {150, 600}) {
        set_radius(datagen::box_shape, radius);
        random_number_seed = 0x13572468u + static_cast<uint32_t>(radius);
        uint32_t seed = random_number_seed;
        // Noted before the call because create_fragment moves next_fragment on; the second radius
        // lands in the following slot.
        int32_t slot = next_fragment;
        create_fragment(&box.instance, 1000, -2000, 300);
        const fragment_record& f = fragment_buffer[slot];

        vec3d axis;
        axis.x = centred(&seed);
        axis.y = centred(&seed);
        axis.z = centred(&seed);
        get_3d_normalised_unit_vector(&axis);
        // Doubling spreads the 31-bit draw over the unsigned range, up to 0xFFFE0000, or just
        // under one full turn a second.
        uint32_t rate = 2u * static_cast<uint32_t>(high_bits(&seed));
        vec3d direction;
        direction.x = centred(&seed);
        direction.y = centred(&seed);
        // Halving a non-negative draw gives z the same reach as x and y but never a negative
        // value, so the direction lies in the upper half-space.
        direction.z = high_bits(&seed) / 2;
        get_3d_normalised_unit_vector(&direction);
        double s = radius == 150 ? 1.0 : 0.5;
        // The top speed is 51200 units a second, or 25600 at radius 600. The scale is applied and
        // truncated before the random fraction, and that order affects the last digit.
        int64_t speed = rounded_q31(static_cast<int64_t>(s * 51200.0), high_bits(&seed));

        EXPECT_EQ(random_number_seed, seed) << radius;
        EXPECT_EQ(f.spin_axis.x, axis.x);
        EXPECT_EQ(f.spin_axis.y, axis.y);
        EXPECT_EQ(f.spin_axis.z, axis.z);
        EXPECT_EQ(f.spin_rate, rate);
        // The caller's velocity is added after scaling, so a large piece still receives all of the
        // 1000, -2000 and 300.
        EXPECT_EQ(f.velocity[0], rounded_q31(direction.x, speed) + 1000) << radius;
        EXPECT_EQ(f.velocity[1], rounded_q31(direction.y, speed) - 2000);
        EXPECT_EQ(f.velocity[2], rounded_q31(direction.z, speed) + 300);
        EXPECT_GE(f.velocity[2], 300);      // flung never downward
    }
}

TEST_F(fragments, twenty_updates_follow_gravity_and_the_velocity)
{
    source_object box(datagen::box_shape, flat_x, flat_y, 2000 * foot);
    create_fragment(&box.instance, 5000, 0, 20000);
    fragment_record& f = fragment_buffer[0];
    int64_t p[3] = {f.world.x, f.world.y, f.world.z};
    int64_t v[3] = {f.velocity[0], f.velocity[1], f.velocity[2]};
    int32_t launch = f.velocity[2];
    for (int i = 0; i < 20; i++) {
        update_3d_visual(fiftieth);
        // Gravity is taken off before the move, so each step uses the new velocity. The step is
        // 163.84 truncated to 163: twenty of them make 3260 against an exact 3276.8, which is why
        // the last check allows a difference of 20.
        v[2] -= (int64_t{8192} * fiftieth) >> 31;
        for (int a = 0; a < 3; a++)
            p[a] += rounded_q31(v[a], fiftieth);
    }
    EXPECT_EQ(f.type, fragment_active);
    EXPECT_EQ(f.world.x, p[0]);
    EXPECT_EQ(f.world.y, p[1]);
    EXPECT_EQ(f.world.z, p[2]);
    EXPECT_EQ(f.velocity[2], v[2]);
    // 0.4 s at 32 feet a second squared, less what the steps truncate.
    EXPECT_NEAR(double(launch - f.velocity[2]), 8192 * 0.4, 20.0);
}

TEST_F(fragments, one_update_turns_the_piece_by_its_rate_about_its_axis)
{
    source_object box(datagen::box_shape, flat_x, flat_y, 2000 * foot);
    // Starting from the identity makes the matrix after one update the rotation itself, so its
    // trace gives the angle directly.
    mat_identity_3x3(box.world.matrix);
    create_fragment(&box.instance, 0, 0, 0);
    fragment_record& f = fragment_buffer[0];
    f.spin_rate = 0x40000000u;          // a quarter turn a second
    update_3d_visual(fiftieth);
    // A rotation's trace is 1 + 2 cos(angle), within a step of the 8,192-step sine table; the axis
    // stays where it is.
    double trace = (double(f.world.matrix[0]) + f.world.matrix[4] + f.world.matrix[8]) / 2147483648.0;
    double angle = 2 * M_PI / 4 / 50;
    // The angle is 1.8 degrees, about 0.0314 radians. The tolerance is the slope of the trace, 2
    // sin(angle), times one table step, or roughly 0.00005.
    EXPECT_NEAR(trace, 1 + 2 * std::cos(angle), 2 * std::sin(angle) * 2 * M_PI / 8192);
    const int32_t* m = f.world.matrix;
    const vec3d& a = f.spin_axis;
    for (int r = 0; r < 3; r++) {
        // A rotation leaves its own axis unmoved, so the matrix times the axis must give the axis
        // back. The allowance of 8 units covers fixed-point rounding.
        double turned = (double(m[3 * r]) * a.x + double(m[3 * r + 1]) * a.y + double(m[3 * r + 2]) * a.z) / 2147483648.0;
        double axis = r == 0 ? a.x : r == 1 ? a.y : a.z;
        EXPECT_NEAR(turned, axis, 8.0) << r;
    }
}

TEST_F(fragments, land_bounces_and_water_ends_in_an_impact)
{
    const datagen::sector_rectangle& road = datagen::island_road;
    struct {
        const char* what;
        int32_t x, y;
        int32_t surface;
        bool ends;
    } cases[] = {
        {"road", road.sx * sector + 8 * step, road.sy * sector + int32_t(7.5 * step), surface_road, false},
        {"flat land", flat_x, flat_y, surface_unknown, false},
        {"hill", 33 * sector, 31 * sector, surface_unknown, false},
        {"sea off the island", 20 * sector, 20 * sector, surface_ocean, true},
        {"island lake", datagen::island_lake.sx * sector + 8 * step, datagen::island_lake.sy * sector + 8 * step,
         surface_lake, true},
    };
    for (auto c : cases) {
        // Without the reset, a piece still bouncing from an earlier case would be updated as well,
        // and this one would not be in slot 0.
        initialise_fragments();
        ASSERT_EQ(get_surface_type(c.x, c.y), c.surface) << c.what;
        int32_t h = get_terrain_elevation(c.x, c.y);
        ASSERT_EQ(h == 0, std::string(c.what) != "hill") << c.what;
        source_object box(datagen::box_shape, c.x, c.y, h + 10);
        set_radius(datagen::box_shape, 600);
        create_fragment(&box.instance, 0, 0, 0);
        fragment_record& f = fragment_buffer[0];
        // Overwrites the random launch with a known fall. From 10 units up, one step at -5163
        // drops about 103 units, so the piece is sure to go through the surface.
        f.velocity[0] = 1000;
        f.velocity[1] = -1001;
        f.velocity[2] = -5000;
        f.spin_rate = 0x10000000u;
        int32_t requests = water_base_requests();
        update_3d_visual(fiftieth);
        int32_t fallen = -5000 - ((8192 * int64_t{fiftieth}) >> 31);
        // The height is taken at the place the piece has moved to, not where it started; on the
        // hill the two can differ.
        EXPECT_EQ(f.world.z, get_terrain_elevation(f.world.x, f.world.y)) << c.what;
        EXPECT_EQ(f.velocity[0], static_cast<int32_t>(1000 * 0.35)) << c.what;
        // Bouncing truncates toward zero: -1001 * 0.35 is -350.35 and becomes -350, where a right
        // shift would give -351. The upward speed is likewise 5163 * 0.35, truncated to 1807.
        // These values are expected over water too, although the piece is freed there.
        EXPECT_EQ(f.velocity[1], static_cast<int32_t>(-1001 * 0.35)) << c.what;
        EXPECT_EQ(f.velocity[2], static_cast<int32_t>(-fallen * 0.35)) << c.what;
        EXPECT_EQ(f.spin_rate, static_cast<uint32_t>(0x10000000u * 0.35)) << c.what;
        EXPECT_EQ(f.type, c.ends ? fragment_free : fragment_active) << c.what;
        EXPECT_EQ(water_base_requests() - requests, c.ends ? 1 : 0) << c.what;
    }
}

TEST_F(fragments, an_invalid_type_is_fatal)
{
    // EXPECT_EXIT runs the update in a child process, so the exit does not end the test run. The
    // bad type stays in this process's buffer until the next SetUp clears it.
    fragment_buffer[5].type = 2;
    EXPECT_EXIT(update_fragments(), testing::ExitedWithCode(255),
                "Invalid fragment type. \\(\\\\library\\\\3dvisual\\\\fragment:");
}

TEST_F(fragments, scan_files_the_pieces_on_the_eyes_side_of_the_clouds)
{
    source_object low(datagen::box_shape, flat_x, flat_y, 1000 * foot);
    source_object high(datagen::box_shape, flat_x, flat_y, default_visual_config.cloud_top + 1000 * foot);
    create_fragment(&low.instance, 0, 0, 0);
    create_fragment(&high.instance, 0, 0, 0);
    struct {
        const char* what;
        int32_t eye_z;
        const fragment_record* filed;
    } cases[] = {
        {"below the clouds", 500 * foot, &fragment_buffer[0]},
        {"in the clouds", default_visual_config.cloud_base + 1, nullptr},
        {"above the clouds", default_visual_config.cloud_top + 500 * foot, &fragment_buffer[1]},
    };
    for (auto c : cases) {
        // The eye stands 1000 feet south of both pieces. In the two cases that file something, the
        // expected piece is 500 feet above the eye, so the views match and the cloud layer alone
        // decides which piece is filed.
        look_north_from(flat_x, flat_y - 1000 * foot, c.eye_z);
        scan_fragments();
        ASSERT_EQ(filed(object_mobile), c.filed ? 1 : 0) << c.what;
        if (c.filed) {
            EXPECT_EQ(object_buffer[0].data.mobile.instance, &c.filed->instance) << c.what;
        }
    }
    // Freed pieces and pieces behind the eye are not filed.
    look_north_from(flat_x, flat_y - 1000 * foot, 500 * foot);
    fragment_buffer[0].type = fragment_free;
    scan_fragments();
    EXPECT_EQ(filed(object_mobile), 0);
    // Made active again so that its absence below can come only from its lying 3000 feet behind
    // the eye.
    fragment_buffer[0].type = fragment_active;
    look_north_from(flat_x, flat_y + 3000 * foot, 500 * foot);
    scan_fragments();
    EXPECT_EQ(filed(object_mobile), 0);
}
