// tests/library/ui/scroll_bar_test.cpp
// Both scroll bars (range 0 to 99, size 10, 104 pixels long): the thumb, paging and dragging.
#include "library/ui/scroll_bar.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/direct3d/colour.h"
#include "library/system/mouse.h"
#include "library/system/start2.h"
#include "library/system/timer.h"
#include "library/ui/object.h"
#include "library/ui/objman.h"
#include "library/ui/uoaccess.h"
#include "tests/library/ui/ui_log.h"
#include "tests/library/ui/ui_paint.h"
#include "tests/library/ui/ui_pointer.h"
#include "tests/support/events.h"

using namespace skarn;
using ui_test::move_to;
using ui_test::notify_log;
using ui_test::press;
using ui_test::release;
using ui_test::zs_of;

// Each case runs for the vertical bar at (100, 100)-(115, 204) and its mirror, the horizontal
// bar at (100, 100)-(204, 115): "along" is y for the one and x for the other.
struct scroll_bars : testing::TestWithParam<int32_t> {
    file_tree user;
    ui_object* bar = nullptr;

    void SetUp() override
    {
        ui_test::use_generated_data(user);
        ui_object* root = ui_test::make_800x600_root();
        ui_object* screen = create_object(ui_type_area, root, "Screen", {tag_position, 0, 0, 799, 599, tag_clear, 1, 0});
        bool v = vertical();
        bar = create_object(GetParam(), screen, "Bar",
                            {tag_position, 100, 100, v ? 115 : 204, v ? 204 : 115, tag_range, 0, 99, tag_slider, 0, 10,
                             tag_notify, ui_test::log_event, 0});
        notify_log.clear();
        captured_object = mouse_object = nullptr;
        reset_mouse_area();
        move_to(799, 599);
    }
    void TearDown() override
    {
        destroy_root_object();
        reset_mouse_area();
    }
    bool vertical() const { return GetParam() == ui_type_vertical_scroll_bar; }
    // The pointer at the point along the bar, across it in its middle.
    void point_at(int32_t along) { vertical() ? move_to(107, along) : move_to(along, 107); }
    // A point in range units during a drag.
    void drag_to(int32_t position) { vertical() ? move_to(0, position) : move_to(position, 0); }
    void page(int32_t from, int32_t along_press, int32_t along_release)
    {
        set_object_slider(bar, from, 10);
        notify_log.clear();
        point_at(along_press);
        press();
        point_at(along_release);
        release();
    }
};

TEST_P(scroll_bars, the_thumb_has_at_least_12_pixels_and_stays_inside)
{
    struct { int32_t position, top, bottom; } cases[] = {
        {0, 102, 114},          // 100 x 10 / 100 = 10 raised to 12
        {50, 152, 164},
        {99, 190, 202},         // past the end: cut at y2 - 2 and moved up to keep 12
    };
    for (auto c : cases) {
        set_object_slider(bar, c.position, 10);
        thumb_extent t = scroll_bar_thumb(bar);
        EXPECT_EQ(t.top, c.top) << c.position;
        EXPECT_EQ(t.bottom, c.bottom) << c.position;
    }
    set_object_slider(bar, 0, 50);
    EXPECT_EQ(scroll_bar_thumb(bar).bottom, 152) << "a larger page, a longer thumb";
}

TEST_P(scroll_bars, a_press_beside_the_thumb_pages_on_a_release_over_the_bar)
{
    struct { int32_t from, press_at, release_at, expected; std::vector<int32_t> activated; } cases[] = {
        {95, 203, 203, 99, {1}},        // below the thumb (190 .. 202): down, to the maximum
        {5, 103, 103, 0, {-1}},         // above the thumb (107 .. 119): up, to the minimum
        {50, 120, 120, 40, {-1}},
        {50, 190, 500, 50, {}},         // released off the bar: nothing
    };
    for (auto& c : cases) {
        page(c.from, c.press_at, c.release_at);
        EXPECT_EQ(get_object_slider_position(bar), c.expected) << c.from << " " << c.press_at;
        EXPECT_EQ(zs_of("Bar", ui_event_activated), c.activated) << c.from << " " << c.press_at;
        EXPECT_EQ(captured_object, nullptr);
        EXPECT_EQ(bar->on, 0);
    }
    page(95, 203, 203);
    std::vector<int32_t> positions;
    for (const ui_test::logged& l : notify_log)
        if (l.type == ui_event_activated)
            positions.push_back(l.x);
    EXPECT_EQ(positions, (std::vector<int32_t>{99})) << "x carries the new position";
}

TEST_P(scroll_bars, dragging_the_thumb_follows_the_pointer_in_range_units_and_puts_it_back)
{
    set_object_slider(bar, 20, 10);
    int32_t grab = scroll_bar_thumb(bar).top + 5;
    point_at(grab);
    int32_t shown = mouse_on_count;
    press();
    EXPECT_EQ(bar->on, 1);
    EXPECT_EQ(mouse_on_count, shown - 1) << "the pointer is hidden";
    // The mouse is held to the range along one line and placed at the position.
    EXPECT_EQ(vertical() ? emulated_mouse_x : emulated_mouse_y, 0);
    EXPECT_EQ(vertical() ? emulated_mouse_y : emulated_mouse_x, 20);
    EXPECT_EQ(vertical() ? db_16bit.mouse_y_max : db_16bit.mouse_x_max, 99);

    drag_to(30);
    drag_to(60);
    drag_to(140);               // a move past the range is held to it
    EXPECT_EQ(get_object_slider_position(bar), 99);
    drag_to(60);
    release();
    std::vector<int32_t> dragged;
    for (const ui_test::logged& l : notify_log)
        if (l.type == ui_event_slider_dragged)
            dragged.push_back(l.x);
    EXPECT_EQ(dragged, (std::vector<int32_t>{30, 60, 99, 60, 60})) << "one per move and one on the release";
    EXPECT_EQ(get_object_slider_position(bar), 60);
    EXPECT_EQ(bar->on, 0);
    EXPECT_EQ(captured_object, nullptr);
    EXPECT_EQ(mouse_on_count, shown);
    // Back over the thumb where it was grabbed: 5 pixels into it, in the middle across.
    int32_t top = scroll_bar_thumb(bar).top;
    EXPECT_EQ(vertical() ? emulated_mouse_y : emulated_mouse_x, top + 5);
    EXPECT_EQ(vertical() ? emulated_mouse_x : emulated_mouse_y, 107);
}

TEST_P(scroll_bars, a_range_longer_than_the_display_drags_to_its_maximum)
{
    set_object_range(bar, 0, 1000);
    set_object_slider(bar, 900, 10);
    point_at(scroll_bar_thumb(bar).top + 1);
    press();
    EXPECT_EQ(vertical() ? emulated_mouse_y : emulated_mouse_x, 900) << "placed past the display's last row";
    take_all_events();
    windows_mouse_move(vertical() ? 0 : 5000, vertical() ? 5000 : 0);
    std::vector<event_record> moves = take_all_events();
    ASSERT_EQ(moves.size(), 1u);
    dispatch_event(&moves[0]);
    EXPECT_EQ(get_object_slider_position(bar), 1000);
    drag_to(1000);
    release();
    EXPECT_EQ(get_object_slider_position(bar), 1000);
}

TEST_P(scroll_bars, the_look)
{
    set_object_slider(bar, 50, 30);
    ui_test::paint();
    EXPECT_TRUE(ui_test::save_menu_screen_png(vertical() ? "scroll_bar_vertical" : "scroll_bar_horizontal"));
    thumb_extent t = scroll_bar_thumb(bar);
    auto at = [&](int32_t along, int32_t across) {
        return vertical() ? ui_test::pixel(across, along) : ui_test::pixel(along, across);
    };
    EXPECT_EQ(at(t.top - 2, 107), GetRGBColour(50, 50, 50)) << "the bar";
    EXPECT_EQ(at(t.top + 2, 103), GetRGBColour(100, 100, 100)) << "the thumb";
    EXPECT_NE(at(t.top + 4, 107), GetRGBColour(100, 100, 100)) << "a ridge";
}

INSTANTIATE_TEST_SUITE_P(both, scroll_bars,
                         testing::Values(ui_type_vertical_scroll_bar, ui_type_horizontal_scroll_bar),
                         [](const testing::TestParamInfo<int32_t>& i) {
                             return i.param == ui_type_vertical_scroll_bar ? "vertical" : "horizontal";
                         });
