// tests/library/3dvisual/camera_test.cpp
#include "library/3dvisual/camera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "library/3dvisual/3dbuild.h"
#include "library/maths/random.h"

using namespace skarn;

namespace {

// Drives the outside cameras (fly-by, timed moving shot, keep-up, chase and interpolated view)
// around a level object heading north, and checks the viewpoint each one fills in. Camera records,
// shot times, the first-take flag and the game clock are globals that carry a shot from one call
// to the next. The fixture therefore resets the camera state before each test, and the tests set
// the clock before the calls that read it. Positions are in world units, 256 to the foot, and
// matrices are 31-bit fixed point.
constexpr int32_t foot = 256;

struct camera : testing::Test {
    viewpoint object_world{};
    object_3d_instance object{};
    camera_angles angles{};     // heading north, level
    viewpoint view{};

    void SetUp() override
    {
        initialise_maths_library();
        initialise_f11_type_camera();
        // 0x8000000 leaves ample room on both sides along x and y, so the camera offsets used here
        // never make a coordinate negative.
        object_world = {0x8000000, 0x8000000, 2000 * foot, {}};
        mat_identity_3x3(object_world.matrix);
        object.world = &object_world;
        first_take = 0;
        game_clock_time = 0;
    }
};

// The forward row of a viewpoint against the unit offset towards a point, in doubles.
void expect_looks_at(const viewpoint& v, double x, double y, double z)
{
    double d[3] = {x - v.x, y - v.y, z - v.z};
    // The point must differ from the viewpoint's position, or n is zero and the division below has
    // no meaning.
    double n = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(v.matrix[3 + i] / 2147483648.0, d[i] / n, 2e-3) << "component " << i;
}

} // namespace

TEST_F(camera, point_view_at_object_turns_the_forward_axis_along_the_offset)
{
    // The offsets cover single axes, a backward view, a few units where rounding weighs most, and
    // 0x7000000 (117,440,512) units, whose square is far beyond 32 bits.
    struct {
        int32_t dx, dy, dz;
    } cases[] = {
        {0, 100000, 0}, {100000, 0, 0}, {-30000, -40000, 0}, {12345, 54321, -20000},
        {-1000000, 3, 400000}, {5, 7, 11}, {0x7000000, -0x6000000, 0x100000},
    };
    for (auto c : cases) {
        viewpoint v = {0x1000000, 0x9000000, 50000, {}};
        point_view_at_object(v.x + c.dx, v.y + c.dy, v.z + c.dz, &v);
        SCOPED_TRACE(testing::Message() << c.dx << ", " << c.dy << ", " << c.dz);
        expect_looks_at(v, double(v.x) + c.dx, double(v.y) + c.dy, double(v.z) + c.dz);
        // No roll: the right axis stays level.
        EXPECT_NEAR(v.matrix[2] / 2147483648.0, 0.0, 1e-6);
    }
}

TEST_F(camera, flyby_places_a_camera_on_the_first_take_keeps_it_near_and_cuts_when_far)
{
    // The limit is inclusive: at exactly 1,000 feet (256,000 units) the camera stays. Result 0
    // marks a cut forced by distance; a first take also moves the camera but returns 1.
    struct {
        const char* what;
        int32_t first_take;
        int32_t camera_distance;    // from the object along x, before the call
        int32_t result;
        bool moved;
    } cases[] = {
        {"first take, camera near", 1, 100 * foot, 1, true},
        {"first take, camera far", 1, 5000 * foot, 1, true},
        {"camera within 1,000 feet", 0, 999 * foot, 1, false},
        {"camera at 1,000 feet", 0, 1000 * foot, 1, false},
        {"camera beyond 1,000 feet", 0, 1001 * foot, 0, true},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        first_take = c.first_take;
        set_camera_position(&camera_one, object_world.x + c.camera_distance, object_world.y, object_world.z, 0, 0, 0);
        // The copy is taken after the camera is placed, so that the comparison below sees only
        // what the fly-by call changed.
        camera_record before = camera_one;
        EXPECT_EQ(drone_control_camera_flyby(&view, &object, &angles), c.result);
        // The call uses up the first-take flag, so the next call judges by distance.
        EXPECT_EQ(first_take, 0);
        bool moved = camera_one.x != before.x || camera_one.y != before.y || camera_one.z != before.z;
        EXPECT_EQ(moved, c.moved);
        EXPECT_EQ(view.x, camera_one.x);
        EXPECT_EQ(view.y, camera_one.y);
        EXPECT_EQ(view.z, camera_one.z);
        if (c.moved) {
            // 700 feet ahead (north), scattered by at most 128 feet across and 50 up.
            EXPECT_GE(camera_one.x, object_world.x);
            // 32,767 units is just short of 128 feet. The scatter is only added, so the object's
            // own x is the lower bound.
            EXPECT_LE(camera_one.x, object_world.x + 32767);
            EXPECT_GE(camera_one.y, object_world.y + 700 * foot);
            EXPECT_LE(camera_one.y, object_world.y + 700 * foot + 32767);
            EXPECT_GE(camera_one.z, object_world.z + 15);
            // The height scatter stays under 50 * 256 = 12,800 units, on top of a fixed 15.
            EXPECT_LT(camera_one.z, object_world.z + 12800 + 15);
            EXPECT_EQ(camera_one.target_x, object_world.x);
            expect_looks_at(view, object_world.x, object_world.y, object_world.z);
        } else {
            // A camera that stays put aims 30 feet (7,680 units) east and north of the object,
            // whereas a newly placed one aims at the object itself.
            EXPECT_EQ(camera_one.target_x, object_world.x + 7680);
            EXPECT_EQ(camera_one.target_y, object_world.y + 7680);
            EXPECT_EQ(camera_one.target_z, object_world.z);
        }
    }
}

TEST_F(camera, moving_shot_is_0_before_its_start_2_while_it_runs_and_1_from_its_end)
{
    camera_record a, b;
    set_camera_position(&a, 1000, 2000, 3000, 0, 0, 0);
    set_camera_position(&b, 3000, 2000, 1000, 0, 0, 0);
    set_moving_camera(&a, &b, 100, 300);
    EXPECT_EQ(shot_length, 200);
    // x goes from 1000 to 3000 in 200 ticks, 10 units a tick, so tick 150 gives 1000 + 50 * 10 =
    // 1500. Outside the shot the view is held at the nearer end.
    struct {
        int32_t time, result, x;
    } cases[] = {
        {-5, 0, 1000}, {99, 0, 1000}, {100, 2, 1000}, {150, 2, 1500}, {200, 2, 2000}, {300, 1, 3000}, {5000, 1, 3000},
    };
    for (auto c : cases) {
        game_clock_time = c.time;
        EXPECT_EQ(update_moving_camera(&view), c.result) << "at " << c.time;
        EXPECT_EQ(view.x, c.x) << "at " << c.time;
    }
    // The start-up timing: over at once from tick 1, camera one at tick 0.
    initialise_f11_type_camera();
    game_clock_time = 0;
    EXPECT_EQ(update_moving_camera(&view), shot_running);
    EXPECT_EQ(view.x, 1000);
    game_clock_time = 1;
    EXPECT_EQ(update_moving_camera(&view), shot_over);
}

TEST_F(camera, keepup_shot_ends_1000_to_1800_ticks_after_it_starts)
{
    // The shot length is drawn at random, so several seeds are tried; the limits must hold for
    // each.
    for (uint32_t seed : {0u, 1u, 7u, 12345u, 99999u}) {
        // The qualified name picks the library's own generator rather than the one of the C
        // library.
        skarn::srand(seed);
        initialise_f11_type_camera();
        // Any start after tick 0 finds the start-up timing already over; the seed only varies it,
        // as in 500 + 12345 % 100 = 545.
        int32_t start = 500 + static_cast<int32_t>(seed % 100);
        game_clock_time = start;
        // The start-up timing is over: a new shot starts now.
        ASSERT_EQ(drone_control_camera_keepup(&view, &object, &angles, start), shot_over);
        EXPECT_EQ(camera_start_time, start);
        int32_t length = camera_end_time - camera_start_time;
        EXPECT_GE(length, 1000) << "seed " << seed;
        EXPECT_LE(length, 1800) << "seed " << seed;
        // Lengths come in steps of 200 ticks, which leaves 1000, 1200, 1400, 1600 and 1800.
        EXPECT_EQ(length % 200, 0);
        // The end tick is exclusive: one tick earlier the shot still runs, and on the end tick it
        // is over.
        game_clock_time = camera_end_time - 1;
        EXPECT_EQ(drone_control_camera_keepup(&view, &object, &angles, game_clock_time), shot_running);
        game_clock_time = camera_end_time;
        EXPECT_EQ(drone_control_camera_keepup(&view, &object, &angles, game_clock_time), shot_over);
        // The keep-up positions lie 70 to 139 feet out, 20 feet above or below, or level.
        for (const camera_record* c : {&basic_a, &basic_b}) {
            // 139 * 256 + 255 = 35,839 units, one short of 140 feet, so a fraction of a foot may
            // come on top of the 139.
            EXPECT_LE(std::abs(c->x), 139 * foot + 255);
            EXPECT_LE(std::abs(c->y), 139 * foot + 255);
            EXPECT_TRUE(c->z == 0 || c->z == 5120 || c->z == -5120);
        }
        // The two positions mirror each other in height: one 20 feet up and the other 20 feet
        // down, or both level.
        EXPECT_EQ(basic_a.z, -basic_b.z);
    }
}

TEST_F(camera, chase_cameras_lag_behind_and_aim_at_the_object)
{
    // A quarter of the 32-bit circle, 90 degrees. With this heading the whole lag falls on x and y
    // stays the object's.
    angles.heading = 0x40000000;    // east
    // The lag is kept in this global between calls. Starting from zero makes the first step a
    // known 20 * 256 * 0.95 = 4,864 units.
    string_offset[0] = string_offset[1] = string_offset[2] = 0;
    drone_control_camera_scroll(&view, &object, &angles);
    // 140 feet behind, plus the first lag step of 20 feet x 0.95.
    EXPECT_EQ(view.x, object_world.x - 35840 + 4864);
    EXPECT_EQ(view.y, object_world.y);
    expect_looks_at(view, object_world.x, object_world.y, object_world.z);
    // Clears what the scroll camera left behind, so that the string camera also takes its first
    // step from zero.
    string_offset[0] = string_offset[1] = string_offset[2] = 0;
    drone_control_camera_string(&view, &object, &angles, 0);
    // 115,200 units is 450 feet behind the object, shortened by the same first step of 4,864.
    EXPECT_EQ(view.x, object_world.x - 115200 + 4864);
    // At time 0 the aim is 512 units north of the object and 1,024 above it.
    expect_looks_at(view, object_world.x, object_world.y + 512.0, object_world.z + 1024.0);
}

TEST_F(camera, interpolated_viewpoint_turns_between_the_two_cameras_as_a_rotation)
{
    camera_record a, b;
    // Both cameras stand at the origin, so their targets alone give the directions to turn
    // between.
    set_camera_position(&a, 0, 0, 0, 100000, 0, 0);           // looking east
    set_camera_position(&b, 0, 0, 0, 0, 100000, 50000);       // north and up
    overiding_moving_camera_position(&a, &b);
    for (double f : {0.0, 0.25, 0.5, 1.0}) {
        SCOPED_TRACE(f);
        get_interpolated_viewpoint(f, &view);
        double m[9];
        for (int i = 0; i < 9; i++)
            m[i] = view.matrix[i] / 2147483648.0;
        for (int r = 0; r < 3; r++)
            for (int c = 0; c < 3; c++) {
                // The dot product of two rows must be 1 for a row with itself and 0 otherwise. A
                // plain blend of the matrices would fail: halfway between two perpendicular unit
                // rows the length is only 0.707.
                double d = m[3 * r] * m[3 * c] + m[3 * r + 1] * m[3 * c + 1] + m[3 * r + 2] * m[3 * c + 2];
                EXPECT_NEAR(d, r == c ? 1.0 : 0.0, 1e-3) << r << " . " << c;
            }
    }
    get_interpolated_viewpoint(0.0, &view);
    expect_looks_at(view, 100000, 0, 0);
    get_interpolated_viewpoint(1.0, &view);
    expect_looks_at(view, 0, 100000, 50000);
    get_interpolated_viewpoint(0.5, &view);
    EXPECT_GT(view.matrix[3], 0);   // between east and north
    EXPECT_GT(view.matrix[4], 0);
    EXPECT_GT(view.matrix[5], 0);
}
