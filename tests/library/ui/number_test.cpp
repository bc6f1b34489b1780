// tests/library/ui/number_test.cpp
// A two-digit field (tens and units of one integer, 0 to 99) under the pointer and the clock.
#include "library/ui/number.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/direct3d/colour.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "library/ui/uoaccess.h"
#include "tests/library/ui/ui_log.h"
#include "tests/library/ui/ui_paint.h"
#include "tests/library/ui/ui_pointer.h"

using namespace skarn;
using ui_test::move_to;
using ui_test::notify_log;
using ui_test::press;
using ui_test::release;
using ui_test::zs_of;

// Both digits point at the same integer, so a step of one place is a change of the whole value and
// the other digit shows it too. The value must outlive the digits, which hold its address.
struct numbers : testing::Test {
    file_tree user;
    int32_t value = 47;
    ui_object* field = nullptr;
    ui_object* tens = nullptr;
    ui_object* units = nullptr;

    // The data is set up before the root, and the log is emptied after the digits are made so that
    // creation leaves no entries. The captured and mouse objects are globals and may still hold
    // something from an earlier test. The clock starts at 1000, which the tick times below count
    // from, and the pointer is parked outside the field.
    void SetUp() override
    {
        ui_test::use_generated_data(user);
        ui_object* root = ui_test::make_800x600_root();
        field = create_object(ui_type_area, root, "Field", {tag_position, 80, 80, 300, 400, 0});
        tens = digit("Tens", 20, 10);
        units = digit("Units", 32, 1);
        notify_log.clear();
        captured_object = mouse_object = nullptr;
        ui_test::pointer_time = 1000;
        move_to(799, 599);
    }
    void TearDown() override { destroy_root_object(); }

    // The weight u is 10 for tens and 1 for units. With the field at 80, 80, Tens covers x 100 to
    // 111 and Units x 112 to 123, both y 100 to 113.
    ui_object* digit(const char* name, int32_t x, int32_t u)
    {
        return create_object(ui_type_number, field, name,
                             {tag_position, x, 20, x + 11, 33, tag_units, u, tag_value, &value, tag_max_value, 99,
                              tag_min_value, 0, tag_notify, ui_test::log_event, 0});
    }
    static int32_t middle_x(const ui_object* o) { return (o->x1 + o->x2) / 2; }

    // A click on the collapsed digit, which leaves it expanded.
    void expand(ui_object* o)
    {
        move_to(middle_x(o), (o->y1 + o->y2) / 2);
        press();
        release();
        ASSERT_EQ(o->on, 1);
        // The click's own events are dropped here, so a test sees only what follows the expansion.
        notify_log.clear();
    }
    static void tick_at(int32_t time)
    {
        ui_test::pointer_time = time;
        ui_test::send(ui_event_tick, 0, ui_test::pointer_x, ui_test::pointer_y);
    }
};

TEST_F(numbers, holding_the_up_zone_steps_at_once_then_every_20_ticks_after_100_up_to_the_maximum)
{
    expand(tens);
    EXPECT_EQ(tens->y1, 100 - number_zone) << "grown by a zone above";
    EXPECT_EQ(tens->y2, 113 + number_zone);
    move_to(middle_x(tens), tens->y1 + 2);
    press();
    EXPECT_EQ(value, 57) << "at once";
    // The press at 1000 steps once. The first repeat needs more than 100 ticks, so 1100 does
    // nothing and 1101 steps; later ones need more than 20, so 1121 does nothing and 1122 steps.
    // At 1185 the value 97 + 10 is cut to 99.
    struct { int32_t time, value; } ticks[] = {
        {1050, 57}, {1100, 57}, {1101, 67}, {1110, 67}, {1121, 67}, {1122, 77}, {1143, 87}, {1164, 97}, {1185, 99},
    };
    for (auto t : ticks) {
        tick_at(t.time);
        EXPECT_EQ(value, t.value) << "tick at " << t.time;
    }
    // One activated event goes out for each change of the value, carrying the new value.
    EXPECT_EQ(zs_of("Tens", ui_event_activated), (std::vector<int32_t>{57, 67, 77, 87, 97, 99}));
    EXPECT_TRUE(zs_of("Tens", ui_event_value_committed).empty()) << "only on the release";
    release();
    EXPECT_EQ(zs_of("Tens", ui_event_value_committed), (std::vector<int32_t>{99}));
    EXPECT_EQ(tens->on, 1) << "released in a zone: stays expanded";
}

TEST_F(numbers, the_down_zone_from_7_gives_the_minimum)
{
    // A step of ten would give 7 - 10 = -3, which is held at the minimum of 0.
    value = 7;
    expand(tens);
    move_to(middle_x(tens), tens->y2 - 2);
    press();
    EXPECT_EQ(value, 0);
    release();
}

TEST_F(numbers, a_press_that_changes_nothing_commits_nothing_and_a_middle_release_collapses)
{
    expand(tens);
    move_to(middle_x(tens), (tens->y1 + tens->y2) / 2);
    press();
    // The button has been down for 500 ticks, well past the repeat delay, yet the middle of the
    // digit has no step to repeat.
    tick_at(1500);
    release();
    EXPECT_EQ(value, 47);
    EXPECT_TRUE(zs_of("Tens", ui_event_activated).empty());
    EXPECT_TRUE(zs_of("Tens", ui_event_value_committed).empty());
    EXPECT_EQ(tens->on, 0);
    EXPECT_EQ(tens->y1, 100);
    EXPECT_EQ(tens->y2, 113);

    // Pressed in the up zone, moved out of it and released: committed once, collapsed.
    expand(tens);
    move_to(middle_x(tens), tens->y1 + 2);
    press();
    // The pointer leaves the digit with the button still down. The step made at the press is kept,
    // and its commit goes out on a release outside the zones.
    move_to(400, 400);
    tick_at(1200);
    release();
    EXPECT_EQ(value, 57);
    EXPECT_EQ(zs_of("Tens", ui_event_value_committed), (std::vector<int32_t>{57}));
    EXPECT_EQ(tens->on, 0);
}

TEST_F(numbers, expanding_one_digit_collapses_its_sibling)
{
    expand(tens);
    expand(units);
    EXPECT_EQ(tens->on, 0);
    EXPECT_EQ(tens->y1, 100);
    EXPECT_EQ(tens->y2, 113);
    EXPECT_EQ(units->y1, 100 - number_zone);
}

TEST_F(numbers, a_digit_chosen_from_the_menu_replaces_that_place)
{
    // Only the chosen place changes: from 47, a 3 for tens gives 37 and a 3 for units gives 43.
    struct { const char* digit; int32_t choice, expected; } cases[] = {{"Tens", 3, 37}, {"Units", 3, 43}, {"Tens", 9, 97}};
    for (auto c : cases) {
        value = 47;
        notify_log.clear();
        ui_object* o = std::string(c.digit) == "Tens" ? tens : units;
        // Row 106 lies within the collapsed digit, whose rows run from 100 to 113.
        move_to(middle_x(o), 106);
        press(2);
        ASSERT_TRUE(ui_test::choose_from_menu(c.choice));
        EXPECT_EQ(value, c.expected) << c.digit;
        // A choice sends one activated and one committed event, both with the new whole value and
        // not the digit chosen.
        EXPECT_EQ(zs_of(c.digit, ui_event_activated), (std::vector<int32_t>{c.expected}));
        EXPECT_EQ(zs_of(c.digit, ui_event_value_committed), (std::vector<int32_t>{c.expected}));
    }
}

TEST_F(numbers, the_field_draws_its_digits_over_the_picture)
{
    expand(units);
    ui_test::paint();
    EXPECT_TRUE(ui_test::save_menu_screen_png("numbers"));
    // The digit's white ink lies in the collapsed tens at (x1 + 3, y1 + 3) and in the expanded
    // units a zone lower.
    auto white_in = [](const ui_object* o, int32_t top) {
        // Counts pure white pixels in a patch 6 wide and 9 high, 54 in all. More than 4 is enough
        // to show ink without fixing the digit's exact shape.
        int32_t count = 0;
        for (int32_t y = top; y < top + 9; y++)
            for (int32_t x = o->x1 + 3; x < o->x1 + 9; x++)
                count += ui_test::pixel(x, y) == GetRGBColour(255, 255, 255);
        return count;
    };
    EXPECT_GT(white_in(tens, tens->y1 + 3), 4);
    // The 15 is the 3 of a collapsed digit plus 12 rows for the zone above, so both patches lie on
    // the same screen rows.
    EXPECT_GT(white_in(units, units->y1 + 15), 4);
    // This point is one row below the patch, outside the digit's ink.
    EXPECT_NE(ui_test::pixel(tens->x1 + 1, tens->y1 + 12), 0) << "the picture under the digit";
}
