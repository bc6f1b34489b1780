// tests/library/ui/repaint_test.cpp
// The repaint queue, and update_screen drawing the objects it covers.
#include "library/ui/repaint.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"
#include "library/system/start2.h"
#include "library/ui/clip.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "tests/library/ui/ui_log.h"

using namespace skarn;

// Tests the repaint queue by copying the linked list at repaint_head into a vector of rectangles
// and comparing it with expected lists. It then tests update_screen with areas whose notify
// handler logs the clip rectangle in force and fills their block, so both the log and the pixels
// of menu_screen can be checked. The queue, the display size and the log are globals, so the queue
// and drawing tests begin with display_800x600, which empties the queue. A drawing test builds its
// objects, calls initialise_update_screen, draws what creation queued, and clears the log before
// it queues the area under test.
struct rect {
    int32_t x1, y1, x2, y2;
    bool operator==(const rect&) const = default;
};

static std::ostream& operator<<(std::ostream& out, const rect& r)
{
    return out << "(" << r.x1 << ", " << r.y1 << ")-(" << r.x2 << ", " << r.y2 << ")";
}

// Keeps the order of the list, so a comparison checks the sequence of the areas as well as their
// corners.
static std::vector<rect> queued()
{
    std::vector<rect> out;
    for (const repaint_area_record* a = repaint_head; a; a = a->next)
        out.push_back({a->x1, a->y1, a->x2, a->y2});
    return out;
}

using ui_test::display_800x600;

// ---- The queue ----

TEST(repaint_queue, rectangles_are_cut_against_the_queue_clamped_and_collapsed)
{
    struct step {
        rect r;
        // With 0 the new rectangle is cut and its pieces go to the end of the queue. With 1 it
        // goes whole to the front and the queued areas are cut instead: {0, 0, 99, 99} under {50,
        // 50, 249, 149} keeps rows 0 to 49 in full and columns 0 to 49 of rows 50 to 99.
        int32_t priority;
    };
    // Corners are inclusive. In the first case the second rectangle overlaps the first in 50 to 99
    // both ways. That leaves a right strip of columns 100 to 149 beside rows 50 to 99, and a strip
    // below of the full width 50 to 149 from row 100.
    struct {
        const char* what;
        std::vector<step> steps;
        std::vector<rect> expected;
    } cases[] = {
        {"an overlap queues the strips outside, right then below",
         {{{0, 0, 99, 99}, 0}, {{50, 50, 149, 149}, 0}},
         {{0, 0, 99, 99}, {100, 50, 149, 99}, {50, 100, 149, 149}}},
        {"above, left, right and below, in that order",
         {{{100, 100, 199, 199}, 0}, {{50, 50, 249, 249}, 0}},
         {{100, 100, 199, 199}, {50, 50, 249, 99}, {50, 100, 99, 199}, {200, 100, 249, 199}, {50, 200, 249, 249}}},
        {"a rectangle inside a queued one changes nothing",
         {{{0, 0, 99, 99}, 0}, {{10, 10, 20, 20}, 0}, {{0, 0, 99, 99}, 1}},
         {{0, 0, 99, 99}}},
        {"a priority rectangle goes first and the older areas lose what it covers",
         {{{0, 0, 99, 99}, 0}, {{200, 0, 299, 99}, 0}, {{50, 50, 249, 149}, 1}},
         {{50, 50, 249, 149}, {0, 0, 99, 49}, {0, 50, 49, 99}, {200, 0, 299, 49}, {250, 50, 299, 99}}},
        {"wholly left of the display is ignored",
         {{{-50, 10, -1, 20}, 0}},
         {}},
        {"corners are clamped to the display",
         {{{-10, -20, 900, 700}, 0}},
         {{0, 0, 799, 599}}},
        {"an empty rectangle is ignored",
         {{{10, 10, 9, 20}, 0}},
         {}},
    };
    for (const auto& c : cases) {
        display_800x600();
        for (const step& s : c.steps)
            repaint_area(s.r.x1, s.r.y1, s.r.x2, s.r.y2, s.priority);
        EXPECT_EQ(queued(), c.expected) << c.what;
        EXPECT_EQ(repaint_count, static_cast<int32_t>(c.expected.size())) << c.what;
        EXPECT_EQ(update_required, repaint_count) << c.what;
    }
}

TEST(repaint_queue, the_65th_area_collapses_the_queue_to_one_bounding_rectangle)
{
    display_800x600();
    // The areas are 5 wide and 10 apart, so none is cut and each takes exactly one entry: 64 calls
    // fill the queue without collapsing it.
    for (int32_t i = 0; i < 64; i++)
        repaint_area(i * 10, i, i * 10 + 4, i + 2, 0);
    ASSERT_EQ(repaint_count, 64);
    repaint_area(700, 500, 710, 510, 0);
    // The top left corner comes from the first area and the bottom right one from the area just
    // added, so the box takes in the new rectangle too.
    EXPECT_EQ(queued(), (std::vector<rect>{{0, 0, 710, 510}}));
    EXPECT_EQ(repaint_count, 1);
    EXPECT_EQ(update_required, 1);
    // The peak stays at 64, so the 65th area is never counted as an entry of its own.
    EXPECT_EQ(max_repaint_count, 64);
    // The collapse has to give the other records back to the pool, or repeated collapses would use
    // it up.
    int32_t in_use = 0;
    for (const repaint_area_record& a : repaint_areas)
        in_use += a.in_use;
    EXPECT_EQ(in_use, 1);
}

TEST(repaint_queue, nothing_is_queued_while_exiting)
{
    display_800x600();
    already_exiting = 1;
    repaint_area(0, 0, 10, 10, 0);
    repaint_area(0, 0, 10, 10, 1);
    // Put back before the check because the flag is global: left at 1, it would make repaint_area
    // ignore the rectangles of later tests.
    already_exiting = 0;
    EXPECT_TRUE(queued().empty());
}

// The pixels of the 200 x 150 display that rectangles cover.
using coverage = std::vector<uint8_t>;

// Does no bounds check, so the rectangle must already be clamped to 0 to 199 and 0 to 149.
static void cover(coverage& c, const rect& r)
{
    for (int32_t y = r.y1; y <= r.y2; y++)
        for (int32_t x = r.x1; x <= r.x2; x++)
            c[static_cast<size_t>(y) * 200 + x] = 1;
}

// Inclusive corners make a shared row or column count as meeting: columns 0 to 99 meet 99 to 120
// but not 100 to 120.
static bool meet(const rect& a, const rect& b)
{
    return a.x1 <= b.x2 && a.x2 >= b.x1 && a.y1 <= b.y2 && a.y2 >= b.y1;
}

TEST(repaint_queue, random_rectangles_leave_disjoint_areas_covering_what_was_asked)
{
    // A small display keeps the pixel sets small.
    display_800x600();
    // Set after display_800x600, which would put the 800 x 600 limits back.
    video_screen_x_max = 199;
    video_screen_y_max = 149;
    video_screen_width = 200;
    video_screen_height = 150;
    for (int32_t with_priority = 0; with_priority < 2; with_priority++) {
        // Each pass starts with a blank set of wanted pixels, so areas left from the pass before
        // would show up as surplus.
        destroy_update_screen();
        std::mt19937 random(20261217u + static_cast<uint32_t>(with_priority));
        // Corners from -40 to 230 give rectangles that cross each edge or miss the display, and a
        // size of 0 gives a single row or column.
        std::uniform_int_distribution<int32_t> corner(-40, 230), size(0, 60), coin(0, 3);
        coverage want(200 * 150);
        bool collapsed = false;
        for (int32_t i = 0; i < 1000; i++) {
            int32_t x = corner(random), y = corner(random);
            rect r = {x, y, x + size(random), y + size(random)};
            // The first pass queues without priority throughout; in the second about one rectangle
            // in four has it.
            repaint_area(r.x1, r.y1, r.x2, r.y2, with_priority && coin(random) == 0);
            // No collapse can have happened before the queue first held 64 areas.
            collapsed = collapsed || max_repaint_count >= repaint_collapse_count;
            // Repeats the clamping expected of repaint_area. A rectangle wholly outside turns
            // inside out, as columns 210 to 230 become 210 to 199, and the test below drops it.
            rect clamped = {std::max(r.x1, 0), std::max(r.y1, 0), std::min(r.x2, 199), std::min(r.y2, 149)};
            if (clamped.x1 <= clamped.x2 && clamped.y1 <= clamped.y2)
                cover(want, clamped);
            std::vector<rect> q = queued();
            coverage have(200 * 150);
            for (size_t m = 0; m < q.size(); m++) {
                for (size_t n = m + 1; n < q.size(); n++)
                    ASSERT_FALSE(meet(q[m], q[n])) << "step " << i << ": " << q[m] << " and " << q[n];
                cover(have, q[m]);
            }
            // Before a collapse the queue must cover exactly the pixels asked for. A bounding
            // rectangle also covers pixels nobody asked for, so from then on only a lost pixel is
            // an error.
            if (!collapsed) {
                ASSERT_EQ(have, want) << "step " << i;
                continue;
            }
            for (size_t p = 0; p < want.size(); p++)
                ASSERT_TRUE(have[p] || !want[p]) << "step " << i << " lost " << p % 200 << ", " << p / 200;
        }
        // Without a collapse the looser check above would never have run, and the pass would prove
        // less than it seems to.
        EXPECT_TRUE(collapsed) << "the random rectangles never filled the queue";
        EXPECT_LE(max_repaint_count, repaint_collapse_count);
    }
}

TEST(repaint_pool, the_129th_area_and_freeing_a_free_one_are_fatal)
{
    // The statement runs in a child process, so the used up pool does not reach other tests. The
    // loop's <= asks for one record more than the pool has, and exit code 1 is reached only if
    // that was not fatal.
    EXPECT_EXIT(
        {
            install_debug_log();
            for (int32_t i = 0; i <= max_repaint_areas; i++)
                allocate_repaint_area();
            exit_program(1);
        },
        testing::ExitedWithCode(10), "Cannot Allocate Repaint Area \\(.library.ui.repaint:");
    EXPECT_EXIT(
        {
            install_debug_log();
            repaint_area_record* a = allocate_repaint_area();
            free_repaint_area(a);
            free_repaint_area(a);
            exit_program(1);
        },
        testing::ExitedWithCode(10), "Cannot Free Repaint Area \\(.library.ui.repaint:");
}

// ---- Drawing ----

struct drawn {
    std::string name;
    rect clip;
    bool operator==(const drawn&) const = default;
};

static std::ostream& operator<<(std::ostream& out, const drawn& d)
{
    return out << d.name << " " << d.clip;
}

static std::vector<drawn> drawing_log;

// Fills what the clip lets it with its colour and logs the clip rectangle.
static void draw_and_log(ui_object* o, event_record* e)
{
    // The handler may be sent other events too; logging them would spoil the comparison with the
    // expected draws.
    if (e->type != ui_event_redraw)
        return;
    // The screen limits hold the clip while the handler runs, so this records what update_screen
    // set for this object.
    drawing_log.push_back({o->name, {screen_x_min, screen_y_min, screen_x_max, screen_y_max}});
    fill_clipped_rgb_block(o->x1, o->y1, o->x2, o->y2, static_cast<uint16_t>(o->colour));
}

static ui_object* painted(ui_object* parent, const char* name, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          uint16_t colour)
{
    return create_object(ui_type_area, parent, name,
                         {tag_position, x1, y1, x2, y2, tag_notify, draw_and_log, tag_notify_when_redraw, 1,
                          tag_colour, static_cast<int32_t>(colour), 0});
}

// Everything queued drawn.
static void draw_all()
{
    while (update_screen() > 0) {}
}

TEST(update_screen, draws_the_list_back_to_front_each_object_clipped_to_its_visible_area)
{
    display_800x600();
    ui_object* root = painted(nullptr, "Root", 0, 0, 799, 599, 0x0000);
    ui_object* back = painted(root, "Back", 100, 100, 299, 299, 0x001F);
    ui_object* front = painted(root, "Front", 200, 200, 399, 399, 0xF800);
    painted(front, "Child", 150, 150, 250, 250, 0x07E0);   // reaches past its parent
    // Lies over the pixel at 250, 250 but has no notify handler, so it adds no log entry, and that
    // pixel is still expected to have Front's colour.
    ui_object* plain = create_object(ui_type_area, root, "Plain", {tag_position, 250, 250, 260, 260, tag_clear, 1, 0});
    (void)back;
    (void)plain;
    initialise_update_screen();
    draw_all();
    ASSERT_NE(menu_screen, nullptr);

    drawing_log.clear();
    repaint_area(250, 250, 449, 449, 0);
    EXPECT_EQ(update_screen(), 0);
    // Each clip is the queued area cut to the object and its parent. Child is placed relative to
    // Front, so it starts at 200 + 150 = 350 and would end at 450, but Front ends at 399. Back is
    // drawn in full although Front covers that part afterwards.
    std::vector<drawn> expected = {
        {"Root", {250, 250, 449, 449}},
        {"Back", {250, 250, 299, 299}},
        {"Front", {250, 250, 399, 399}},
        {"Child", {350, 350, 399, 399}},
    };
    EXPECT_EQ(drawing_log, expected);
    // The clip must be back at the whole display after the last object, or later drawing would be
    // cut to Child's part.
    EXPECT_EQ(screen_x_min, 0);
    EXPECT_EQ(screen_x_max, 799);
    EXPECT_EQ(screen_y_max, 599);
    uint16_t* p = menu_screen->pixels;
    EXPECT_EQ(p[120 * 800 + 120], 0x001F);          // back
    EXPECT_EQ(p[250 * 800 + 250], 0xF800);          // front over back
    EXPECT_EQ(p[380 * 800 + 380], 0x07E0);          // the child inside its parent
    EXPECT_EQ(p[380 * 800 + 420], 0x0000);          // the root
    EXPECT_EQ(redisplay_screen_semaphore, 1);
    EXPECT_EQ(update_required, 0);
    destroy_root_object();
}

TEST(update_screen, skips_an_object_destroyed_after_the_list_was_made_and_draws_the_cursor)
{
    display_800x600();
    ui_object* root = painted(nullptr, "Root", 0, 0, 799, 599, 0x0000);
    ui_object* gone = painted(root, "Gone", 10, 10, 50, 50, 0x001F);
    initialise_update_screen();
    draw_all();
    retree();
    // A record cleared behind the list's back, as a destroy during the loop's yield leaves it.
    gone->magic = 0;
    drawing_log.clear();
    cursor_x = 100;
    cursor_y = 200;
    cursor_flash = 1;
    repaint_area(0, 0, 199, 299, 0);
    // With no retree pending, update_screen works from the list made above, which still has Gone
    // in it, so skipping it depends on the cleared magic.
    retree_pending = 0;
    update_screen();
    cursor_flash = 0;
    EXPECT_EQ(drawing_log, (std::vector<drawn>{{"Root", {0, 0, 199, 299}}}));
    uint16_t white = GetRGBColour(255, 255, 255);
    // The cursor is one white column at x + 1, from y + 3 to y + 11: rows 203 to 211 here. The
    // loop runs past both ends to catch a longer one.
    for (int32_t y = 195; y < 215; y++)
        EXPECT_EQ(menu_screen->pixels[y * 800 + 101] == white, y >= 203 && y <= 211) << y;
    EXPECT_NE(menu_screen->pixels[205 * 800 + 100], white);
    EXPECT_NE(menu_screen->pixels[205 * 800 + 102], white);
    // Restored so that destroying the root meets a valid record again.
    gone->magic = ui_object_magic;
    destroy_root_object();
}
