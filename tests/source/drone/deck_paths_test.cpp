// tests/source/drone/deck_paths_test.cpp
#include "source/drone/deck_paths.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/maths/trig.h"
#include "source/drone/carrier_deck.h"

using namespace skarn;

namespace {

struct xy {
    int32_t x, y;
    bool operator==(const xy&) const = default;
};

// Lists the points in order and checks on the way that every next point links back, so comparing a
// path also tests its list structure.
std::vector<xy> points_of(const movement_path& p)
{
    std::vector<xy> v;
    for (const path_point* q = p.first_point; q; q = q->next) {
        v.push_back({q->x, q->y});
        if (q->next) {
            EXPECT_EQ(q->next->prev, q);
        }
    }
    return v;
}

// Empties the path first, so a path can be built again within a test. Appending refuses repeated
// points, so the points given must all differ. A failed ASSERT leaves only this helper, and the
// test goes on with a shorter path.
void make_path(movement_path* p, const std::vector<xy>& pts)
{
    reset_movement_path(p);
    for (const xy& q : pts)
        ASSERT_EQ(append_path_point(p, q.x, q.y, nullptr), 0);
}

// Counts from the first point as the list stands now, so the same index can mean another point
// after an erase or a splice. The index is not checked and must lie within the path.
path_point* point_at(const movement_path& p, int i)
{
    path_point* q = p.first_point;
    while (i-- > 0)
        q = q->next;
    return q;
}

// The maths library is set up first because appending a point measures its leg with the integer
// square root. TearDown empties all three paths, whichever of them a test has used.
struct paths : testing::Test {
    movement_path a{}, b{}, c{};
    void SetUp() override { initialise_maths_library(); }
    void TearDown() override
    {
        reset_movement_path(&a);
        reset_movement_path(&b);
        reset_movement_path(&c);
    }
};

} // namespace

TEST_F(paths, appends_refuse_repeats_and_legs_past_the_limit)
{
    // A path without points reports -1, which tells it apart from a single point of length 0.
    EXPECT_EQ(get_length_of_path(&a), -1);
    EXPECT_EQ(append_path_point(&a, 0, 0, nullptr), 0);
    EXPECT_EQ(a.length, 0);
    EXPECT_EQ(get_length_of_path(&a), 0);
    EXPECT_EQ(append_path_point(&a, 0, 900, nullptr), 0);
    EXPECT_EQ(a.length, 900);
    // The limit applies to the total length. From 900, a point at 1050 would exceed 1000 and is
    // refused with 4, while one that lands exactly on 1000 is accepted.
    int32_t limit = 1000;
    EXPECT_EQ(append_path_point(&a, 0, 1050, &limit), 4);
    EXPECT_EQ(append_path_point(&a, 0, 1000, &limit), 0);
    // A repeat is refused with 2 even when the earlier point is not the last one. Refused points
    // leave the list and its length as they were.
    EXPECT_EQ(append_path_point(&a, 0, 900, nullptr), 2);
    EXPECT_EQ(points_of(a), (std::vector<xy>{{0, 0}, {0, 900}, {0, 1000}}));
    EXPECT_EQ(a.length, 1000);
    EXPECT_EQ(point_at(a, 2)->link[0], -1);
    EXPECT_EQ(point_at(a, 2)->link[1], -1);
    EXPECT_EQ(point_at(a, 2)->kind, 0);
    // segment lengths through the integer square root: 3-4-5 and a truncated diagonal
    make_path(&b, {{0, 0}, {300, 400}, {301, 401}});
    // The first leg is 500, and the diagonal of 1 by 1 is 1.41 cut to 1, which makes 501.
    EXPECT_EQ(b.length, 501);
    EXPECT_EQ(get_length_of_path(&b), 501);
}

TEST_F(paths, backtrack_erase_and_remaining_length)
{
    make_path(&a, {{0, 0}, {0, 100}, {0, 200}, {0, 300}, {100, 300}});
    // New points have kind 0, which the search passes over. Once kinds 3 and 5 are set below, it
    // returns the earlier of the two points.
    EXPECT_EQ(find_backtrack_point(&a), nullptr);
    point_at(a, 1)->kind = 3;
    point_at(a, 2)->kind = 5;
    EXPECT_EQ(find_backtrack_point(&a), point_at(a, 1));
    // Measured from the position 0, 0 straight to point 3 at 0, 300, then along the last leg of
    // 100. The points before point 3 play no part.
    EXPECT_EQ(get_remaining_length_of_path(&a, point_at(a, 3), 0, 0), 300 + 100);
    erase_path_point(&a, point_at(a, 0));
    EXPECT_EQ(points_of(a).front(), (xy{0, 100}));
    EXPECT_EQ(a.length, 400);  // left as it was
    // Point 1 is now 0, 200, since the first point has gone. Everything after it is removed, and
    // this time the length follows, from 400 down to 100.
    erase_old_points(&a, point_at(a, 1));
    EXPECT_EQ(points_of(a), (std::vector<xy>{{0, 100}, {0, 200}}));
    EXPECT_EQ(a.length, 100);
    erase_old_points(&a, point_at(a, 1));  // the last point: nothing
    EXPECT_EQ(points_of(a).size(), 2u);
}

TEST_F(paths, a_copy_equals_the_source_point_by_point)
{
    make_path(&a, {{5, 6}, {70, 80}, {-900, 1000}});
    // The marker, kind, link and word get values unlike their defaults, so a field missed by the
    // copy would show.
    a.marker = 7;
    point_at(a, 1)->kind = 9;
    point_at(a, 1)->link[0] = 3;
    point_at(a, 1)->word = 11;
    // The target already holds a point, which the copy has to replace rather than extend.
    make_path(&b, {{1, 1}});
    copy_path(&a, &b);
    EXPECT_EQ(points_of(b), points_of(a));
    EXPECT_EQ(b.length, a.length);
    EXPECT_EQ(b.marker, 7);
    EXPECT_EQ(point_at(b, 1)->kind, 9);
    EXPECT_EQ(point_at(b, 1)->link[0], 3);
    EXPECT_EQ(point_at(b, 1)->word, 11);
    EXPECT_NE(point_at(b, 1), point_at(a, 1));
}

TEST_F(paths, a_sub_route_replaces_the_stretch_and_repeats_are_refused)
{
    make_path(&a, {{0, 0}, {0, 100}, {0, 200}, {0, 300}, {0, 400}});
    make_path(&b, {{50, 100}, {50, 300}});
    path_point* start = point_at(a, 1);
    const int32_t length = a.length;
    // Both ends of the stretch are replaced: 0, 100 to 0, 300 go, and the points of b take their
    // place. start is passed by address because its point is removed; it comes back as the first
    // inserted point.
    EXPECT_EQ(insert_sub_route(&a, &b, nullptr, &start, point_at(a, 3)), 0);
    EXPECT_EQ(points_of(a), (std::vector<xy>{{0, 0}, {50, 100}, {50, 300}, {0, 400}}));
    EXPECT_EQ(start, point_at(a, 1));
    // The stored length stays at 400, although the new legs measure 111 + 200 + 111 = 422.
    EXPECT_EQ(a.length, length);
    // a check list that matches the sub-route to its end refuses the splice
    make_path(&c, {{9, 9}, {50, 100}, {50, 300}});
    start = point_at(a, 1);
    EXPECT_EQ(insert_sub_route(&a, &b, &c, &start, point_at(a, 2)), 2);
    EXPECT_EQ(points_of(a).size(), 4u);
    // a mismatch lets it go ahead
    make_path(&c, {{50, 100}, {7, 7}});
    start = point_at(a, 1);
    EXPECT_EQ(insert_sub_route(&a, &b, &c, &start, point_at(a, 2)), 0);
}

TEST_F(paths, an_end_point_without_a_predecessor_is_a_path_structure_fault)
{
    make_path(&a, {{0, 0}, {0, 100}});
    make_path(&b, {{50, 100}});
    path_point* start = point_at(a, 0);
    // The first point has no point before it. The call ends the process, so the check runs it in a
    // child process and matches the exit code and the message on standard error.
    EXPECT_EXIT(insert_sub_route(&a, &b, nullptr, &start, point_at(a, 0)),
                testing::ExitedWithCode(255), "Path structure fault");
}

TEST(watch_list, adds_once_removes_and_destroys)
{
    carrier_object_slot s[3]{};
    watch_node* head = nullptr;
    EXPECT_EQ(add_object_to_watch_list(&head, &s[0]), 1);
    EXPECT_EQ(add_object_to_watch_list(&head, &s[1]), 1);
    // A slot already on the list is refused with 0 and not added again.
    EXPECT_EQ(add_object_to_watch_list(&head, &s[0]), 0);
    EXPECT_EQ(add_object_to_watch_list(&head, &s[2]), 1);
    // New entries go in at the head, so the order is now s[2], s[1], s[0]. The removals below take
    // the head and then the tail, the two ends where links are easiest to get wrong.
    EXPECT_EQ(head->slot, &s[2]);
    EXPECT_NE(get_object_from_watch_list(head, &s[0]), nullptr);
    remove_object_from_watch_list(&head, &s[2]);
    EXPECT_EQ(head->slot, &s[1]);
    EXPECT_EQ(get_object_from_watch_list(head, &s[2]), nullptr);
    remove_object_from_watch_list(&head, &s[0]);
    EXPECT_EQ(head->slot, &s[1]);
    EXPECT_EQ(head->prev, nullptr);
    destroy_object_watch_list(&head);
    EXPECT_EQ(head, nullptr);
}

namespace {

// Two deck objects on straight routes of the given remaining lengths (0: no route).
struct priority : testing::Test {
    // Its address serves as a drone pointer that is merely not null. It is no real drone_record,
    // so the function under test must not read through it.
    int dummy[4]{};
    carrier_object_slot* a = &carrier_contents.aircraft[0];
    carrier_object_slot* b = &carrier_contents.crew[0];
    void SetUp() override { initialise_maths_library(); }
    void TearDown() override
    {
        for (carrier_object_slot* s : {a, b, &carrier_contents.aircraft[1], &carrier_contents.aircraft[2], &user_drone_carrier_data})
            reset_movement_path(&s->route);
    }
    // Puts the slot at the deck origin with a single route point straight ahead, so the remaining
    // length equals the number given. With 0 the route is empty and the current point null. The
    // old route is emptied first, as the slots are global and reused for every row.
    void set(carrier_object_slot* s, int32_t state, int32_t remaining, int32_t partner = -1)
    {
        s->drone = reinterpret_cast<drone_record*>(&dummy[0]);
        s->state = state;
        s->partner = partner;
        reset_movement_path(&s->route);
        s->current_route_point = nullptr;
        s->deck_x = s->deck_y = 0;
        if (remaining > 0) {
            append_path_point(&s->route, 0, remaining, nullptr);
            s->current_route_point = s->route.first_point;
        }
    }
};

} // namespace

TEST_F(priority, follows_the_right_of_way_table_row_by_row)
{
    // Both slots get partner 1 in the table, so a directing crew member is judged by the route of
    // this aircraft.
    carrier_object_slot* led = &carrier_contents.aircraft[1];
    // A row gives the state and remaining length of A, the same for B, the led aircraft's
    // remaining length and the result. Between two in state 3, A must be strictly shorter for a 1:
    // 100 against 200 gives 1, and equal lengths give 0. Against a director the led aircraft's
    // length is used, so 300 against 200 gives 0.
    struct { int32_t sa, ra, sb, rb, partner_route; int32_t want; } cases[] = {
        {2, 0, 3, 100, 0, 1},      // 2, any
        {2, 0, 40, 0, 0, 1},
        {3, 100, 3, 200, 0, 1},    // 3, 3: compare
        {3, 200, 3, 100, 0, 0},
        {3, 100, 3, 100, 0, 0},
        {3, 100, 3, 0, 0, 0},      // no route: 0
        {3, 100, 15, 0, 200, 1},   // 3, directing: compare with the led aircraft
        {3, 300, 18, 0, 200, 0},
        {3, 300, 19, 0, 0, 1},     // the led aircraft has no route
        {3, 0, 15, 0, 200, 1},     // A has none
        {3, 100, 26, 0, 0, 1},     // 3, other
        {7, 0, 2, 0, 0, 0},        // 7-13, 2 or 3
        {13, 0, 3, 0, 0, 0},
        {10, 0, 26, 0, 0, 1},      // 7-13, other
        {15, 0, 2, 0, 0, 0},       // directing, 2 or 7-13
        {18, 0, 9, 0, 0, 0},
        {19, 0, 3, 300, 200, 1},   // directing, 3: the led aircraft compared with B
        {15, 0, 3, 100, 200, 0},
        {15, 0, 26, 0, 0, 1},      // directing, other
        {26, 0, 2, 0, 0, 0},       // 26, 28 against 2, 3, 7-13
        {28, 0, 3, 0, 0, 0},
        {26, 0, 11, 0, 0, 0},
        {28, 0, 15, 0, 0, 1},      // 26, 28, other
        {0, 0, 2, 0, 0, 0},        // any other
        {4, 0, 40, 0, 0, 0},
    };
    for (auto& c : cases) {
        set(a, c.sa, c.ra, 1);
        set(b, c.sb, c.rb, 1);
        set(led, 3, c.partner_route);
        EXPECT_EQ(get_movement_priority(&carrier_contents, a, b), c.want)
            << c.sa << " against " << c.sb;
    }
    // a crew member serving the player takes the player's slot as its aircraft
    set(a, 3, 100);
    set(b, 15, 0, player_dependency);
    set(&user_drone_carrier_data, 3, 50);
    // A has 100 to go and the player's slot 50, hence 0. The last row left aircraft[1] without a
    // route, which would have given 1, so the result shows which slot was used.
    EXPECT_EQ(get_movement_priority(&carrier_contents, a, b), 0);
    // empty slots
    b->drone = nullptr;
    EXPECT_EQ(get_movement_priority(&carrier_contents, a, b), 0);
    a->drone = nullptr;
    // Both slots are empty here and the result is 1, so an empty A is decided before an empty B.
    EXPECT_EQ(get_movement_priority(&carrier_contents, a, b), 1);
}
