// tests/library/fx/trails_test.cpp
#include "library/fx/trails.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/ltrunks/ltrunks.h"
#include "tests/library/fx/fx_fixture.h"
#include "tests/support/device_log.h"

using namespace skarn;

namespace {

// World units in a foot; the distances below are written as feet times this.
constexpr int32_t foot = 256;

// A free-standing trail as the missile code makes one: its owner adds the points.
int32_t new_trail(int32_t lifetime = 600)
{
    return CreateNewTrail(nullptr, 200, 0, 0, 256, lifetime, trail_not_attached, -1, -1);
}

// Turns an eye-space place (right, depth, up) into the world position that AddPointToTrail takes.
vec3d ahead(int32_t x, int32_t y, int32_t z)
{
    int32_t w[3];
    fx_test::world_at(x, y, z, w);
    return {w[0], w[1], w[2]};
}

// Counts the draw calls held in the device log, so a test has to clear the log before the drawing
// it wants to count.
int32_t fans_drawn()
{
    return static_cast<int32_t>(test_support::calls_of(platform::device_call::draw_primitive).size());
}

// InitTrails empties the slots, so the first trail a test makes gets index 0. The clock is a
// shared global held at 1000; points are stamped with it and age only when a test moves it.
class trails_test : public testing::Test {
protected:
    void SetUp() override
    {
        fx_test::set_up_effect_view();
        InitTrails();
        initialise_object_buffer();
        game_clock_time = 1000;
    }
};

} // namespace

TEST_F(trails_test, keeps_the_last_five_hundred_points_in_its_ring)
{
    int32_t t = new_trail();
    ASSERT_EQ(t, 0);
    for (int32_t i = 0; i < trail_points; i++) {
        // The x offset equals the point's number, so the first coordinate read back later tells
        // which point a ring entry holds.
        vec3d p = ahead(i, 1000 * foot, 0);
        EXPECT_EQ(AddPointToTrail(t, &p), i + 1);
    }
    // The 501st replaces the oldest: the ribbon spans points 1 to 500.
    vec3d last = ahead(trail_points, 1000 * foot, 0);
    // The return value is the number of points held, so it stops rising once the ring is full.
    EXPECT_EQ(AddPointToTrail(t, &last), trail_points);
    const trail_record* r = trail_ptr[t];
    EXPECT_EQ(r->count, trail_points);
    // Point 500 has gone into entry 0, over point 0, which leaves entry 1 both the oldest and the
    // next to be written. Start and next are also equal in an empty ring, so count is what tells
    // full from empty.
    EXPECT_EQ(r->start, 1);
    EXPECT_EQ(r->next, 1);
    EXPECT_EQ(r->points[r->start][0], fx_test::eye_x + 1);
    EXPECT_EQ(r->points[0][0], fx_test::eye_x + trail_points);
    EXPECT_EQ(r->times[0], 1000);
}

TEST_F(trails_test, refuses_a_trail_when_all_slots_are_used_and_ignores_bad_and_free_indices)
{
    for (int32_t i = 0; i < max_trails; i++)
        ASSERT_EQ(new_trail(), i);
    EXPECT_EQ(new_trail(), -1);

    InitTrails();
    vec3d p = ahead(0, 1000, 0);
    // -1 and max_trails lie just outside the table, while 5 is a valid index whose slot is free;
    // the calls must leave all three without effect.
    for (int32_t index : {-1, max_trails, 5}) {
        EXPECT_EQ(AddPointToTrail(index, &p), 0) << index;
        SetTrailToDie(index);
        DestroyTrail(index);
    }
    for (trail_record* t : trail_ptr)
        EXPECT_EQ(t, nullptr);
}

TEST_F(trails_test, ages_points_and_frees_a_dying_trail_after_its_last_point)
{
    // Lifetime 100: a point exactly one lifetime old stays, one tick older it goes.
    int32_t t = new_trail(100);
    vec3d p = ahead(0, 1000 * foot, 0);
    game_clock_time = 0;
    AddPointToTrail(t, &p);
    game_clock_time = 10;
    AddPointToTrail(t, &p);
    game_clock_time = 20;
    AddPointToTrail(t, &p);
    SetTrailToDie(t);
    EXPECT_EQ(trail_ptr[t]->dying, 1);

    // The points are stamped 0, 10 and 20. At 100 the first is exactly 100 old and stays; at 101
    // it goes; at 115 the second is 105 old and has gone; the third lasts through 120, and at 121
    // the trail is empty and its slot is freed.
    struct { int32_t now; int32_t count; bool slot_used; } steps[] = {
        {100, 3, true}, {101, 2, true}, {115, 1, true}, {120, 1, true}, {121, 0, false},
    };
    for (auto s : steps) {
        game_clock_time = s.now;
        // ProcessTrails files trails into the object buffer, so the buffer is emptied before each
        // step.
        initialise_object_buffer();
        ProcessTrails();
        EXPECT_EQ(trail_ptr[t] != nullptr, s.slot_used) << s.now;
        if (trail_ptr[t]) {
            EXPECT_EQ(trail_ptr[t]->count, s.count) << s.now;
        }
        // While the dying trail holds points its slot is not handed out again.
        int32_t other = new_trail();
        // The dying trail sits in slot 0, so a new one gets slot 1 until slot 0 is released. It is
        // destroyed again at once, or the next step would be given slot 2.
        EXPECT_EQ(other, s.slot_used ? 1 : 0) << s.now;
        DestroyTrail(other);
    }
}

TEST_F(trails_test, files_a_trail_only_when_its_oldest_point_is_within_thirty_thousand_feet_along_the_view)
{
    constexpr int32_t limit = 30000 * foot;
    struct { int32_t depth; bool filed; } cases[] = {
        {limit - 1, true}, {limit, false}, {limit + 5000, false},
        {-(limit - 1), true}, {-limit, false}, {-(limit + 5000), false},
        {100 * foot, true},
    };
    for (auto c : cases) {
        InitTrails();
        initialise_object_buffer();
        int32_t t = new_trail();
        // The second point is 50 feet away in all the cases, well within the limit, so the outcome
        // rests on the oldest point alone. The limit itself is outside, in front of the eye and
        // behind it.
        vec3d oldest = ahead(0, c.depth, 0), near = ahead(0, 50 * foot, 0);
        AddPointToTrail(t, &oldest);
        AddPointToTrail(t, &near);
        ProcessTrails();
        ASSERT_EQ(num_buffered_objects, c.filed ? 1 : 0) << c.depth;
        if (!c.filed)
            continue;
        const object_buffer_entry& e = object_buffer[0];
        EXPECT_EQ(e.type, object_trail);
        EXPECT_EQ(e.data.trail.trail, trail_ptr[t]);
        EXPECT_EQ(e.range, c.depth) << "the range of the oldest point, signed by its depth";
    }
}

TEST_F(trails_test, adds_the_attachment_point_in_the_owners_axes_and_lets_go_of_a_destroyed_owner)
{
    viewpoint world{};
    world.x = 0x01000000;
    world.y = 0x02000000;
    world.z = 0x00100000;
    get_transformation_matrix(0x40000000u, 0, 0, world.matrix);   // heading 90 degrees
    object_3d_instance owner{};
    owner.world = &world;
    object_3d_instance other{};
    other.world = &world;
    int32_t t = CreateNewTrail(&owner, 200, 0, 0, 256, 600, 1000, 2000, 300);
    // The second trail differs only in its owner, which shows that letting go of one owner leaves
    // the other's trail alone.
    int32_t u = CreateNewTrail(&other, 200, 0, 0, 256, 600, 1000, 2000, 300);
    // No point is added by hand: for an attached trail ProcessTrails adds one itself, at the
    // owner's current position plus the offset.
    ProcessTrails();
    const trail_record* r = trail_ptr[t];
    ASSERT_EQ(r->count, 1);
    // The offset along the owner's right, forward and up axes (the rows of its matrix).
    for (int32_t i = 0; i < 3; i++) {
        // Matrix entries are fixed point with 2147483648 standing for 1.0, so an entry of half
        // that would turn the offset of 1000 into 500 units.
        double expected = (&world.x)[i] + (1000.0 * world.matrix[i] + 2000.0 * world.matrix[3 + i] +
                                           300.0 * world.matrix[6 + i]) / 2147483648.0;
        EXPECT_NEAR(r->points[0][i], expected, 2.0) << i;
    }

    DestroyLazyTrail(&owner);
    // The record can still be read through r because a dying trail keeps its slot while it holds
    // points. Its owner pointer is cleared, so later passes do not reach the destroyed instance.
    EXPECT_EQ(r->dying, 1);
    EXPECT_EQ(r->owner, nullptr);
    EXPECT_EQ(trail_ptr[u]->dying, 0);
    EXPECT_EQ(trail_ptr[u]->owner, &other);
    // A dying trail takes no more attached points.
    ProcessTrails();
    EXPECT_EQ(r->count, 1);
}

TEST_F(trails_test, draws_one_quad_per_segment_and_nothing_for_fewer_than_two_points)
{
    int32_t t = new_trail();
    vec3d p[3] = {ahead(-50 * foot, 500 * foot, 0), ahead(0, 500 * foot, 10 * foot), ahead(50 * foot, 500 * foot, 0)};
    struct { int32_t points; int32_t fans; } cases[] = {{1, 0}, {2, 1}, {3, 2}};
    for (auto c : cases) {
        // Zeroing the three ring fields empties the trail in place, so one slot serves all the
        // cases.
        trail_ptr[t]->count = trail_ptr[t]->start = trail_ptr[t]->next = 0;
        for (int32_t i = 0; i < c.points; i++)
            AddPointToTrail(t, &p[i]);
        platform::clear_device_log();
        ASSERT_EQ(D3DBeginScene(), 0);
        ProjectAndDraw2(trail_ptr[t]);
        D3DEndScene();
        EXPECT_EQ(fans_drawn(), c.fans) << c.points;
    }
    // A null trail is accepted; the check is simply that the call returns.
    ProjectAndDraw2(nullptr);
}

// The ribbon through points on a half circle in front of the eye, seen face on, opaque: its
// centre line is lit in the trunk's colour along the arc, the middle of the circle and the
// ground beyond the ribbon's edge are not.
TEST_F(trails_test, draws_a_ribbon_along_an_arc_of_points)
{
    create_lighting_trunks();
    SetTrunkColour(trunk_obj_dir, 1.0f, 0.5f, 0.25f);
    constexpr int32_t depth = 400 * foot, radius = 100 * foot, half_width = 4 * foot, points = 40;
    int32_t t = CreateNewTrail(nullptr, 255, half_width, 255, half_width, 600, trail_not_attached, 0, 0);
    constexpr double pi = 3.14159265358979323846;
    std::vector<std::pair<double, double>> arc;
    for (int32_t i = 0; i < points; i++) {
        // Dividing by points - 1 includes both ends of the half circle, from +radius on the right
        // to -radius on the left.
        double a = pi * i / (points - 1);
        int32_t x = static_cast<int32_t>(radius * std::cos(a)), z = static_cast<int32_t>(radius * std::sin(a));
        // Lowering the arc by half its radius centres it on the view: heights run from -50 to +50
        // feet. The same shift goes into the expected screen places.
        vec3d p = ahead(x, depth, z - radius / 2);
        AddPointToTrail(t, &p);
        arc.push_back({fx_test::screen_x(x, depth), fx_test::screen_y(z - radius / 2, depth)});
    }
    std::vector<uint16_t> frame = fx_test::draw_frame("trail_arc.png", 0xFF000000u, [&] { ProjectAndDraw2(trail_ptr[t]); });

    // 1.0, 0.5, 0.25 in 5-6-5 fields.
    for (size_t i = 1; i + 1 < arc.size(); i++) {
        uint16_t p = fx_test::pixel(frame, static_cast<int32_t>(arc[i].first), static_cast<int32_t>(arc[i].second));
        EXPECT_EQ(fx_test::red(p), 31) << i;
        // Half of 63 is 31.5 and a quarter of 31 is 7.75, so one step either way is allowed for
        // rounding.
        EXPECT_NEAR(fx_test::green(p), 31, 1) << i;
        EXPECT_NEAR(fx_test::blue(p), 7, 1) << i;
    }
    // The ribbon is 8 feet wide: 16 feet inside and outside the arc is dark.
    double centre_x = fx_test::screen_x(0, depth), centre_y = fx_test::screen_y(-radius / 2, depth);
    EXPECT_EQ(fx_test::pixel(frame, static_cast<int32_t>(centre_x), static_cast<int32_t>(centre_y)), 0);
    // These are 84 and 116 feet from the centre, straight above it, where the ribbon covers 96 to
    // 104.
    for (double f : {0.84, 1.16}) {
        double x = fx_test::screen_x(0, depth), y = fx_test::screen_y(radius * f - radius / 2, depth);
        EXPECT_EQ(fx_test::pixel(frame, static_cast<int32_t>(x), static_cast<int32_t>(y)), 0) << f;
    }
}
