// tests/source/avionics/fueldisp_test.cpp
#include "source/avionics/fueldisp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/viewport.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/font.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/viewmode.h"
#include "source/models/display_values.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
using test_support::point_list;

namespace {

constexpr int32_t screen_w = 200, screen_h = 120;
// Ends at x 134 and y 98, inside the 200 x 120 screen on all sides, so drawing outside the
// rectangle would land on pixels the tests can see.
constexpr moveable_display ifei_rect = {20, 12, 114, 86, 1};

struct fuel_display : testing::Test {
    // The fixture is built anew for each test and before SetUp, so these initialisers catch the
    // globals as they were found, for TearDown to put back.
    float saved_multiplier = cockpit_multiplier;
    int32_t saved_view = view_mode;
    moveable_display saved_rect = moveable_displays[3];

    void SetUp() override
    {
        create_conv_table();
        initialise_trig_tables();
        cockpit_multiplier = 1.0f;
        view_mode = 0;
        // The display takes its place on the screen from entry 3, which is why the tests move it
        // by changing this entry.
        moveable_displays[3] = ifei_rect;
        cockpit_display_values = {};
        for (double& v : mfd_display_values)
            v = 0.0;
        initialise_fuel_display();
        fuel_sys_brightness = 1.0f;
        cockpit_display_record& v = cockpit_display_values;
        // The figures agree with each other, 10860 + 4800 = 15660 and 8000 + 2400 = 10400, so a
        // total read from the wrong field shows as a wrong number.
        v.maximum_internal_fuel = 10860;
        v.maximum_external_fuel = 4800;
        v.maximum_total_fuel = 15660;
        v.internal_fuel = 8000;
        v.external_fuel = 2400;
        v.total_fuel = 10400;
        v.external_fuel_tanks = 2;
    }
    void TearDown() override
    {
        cockpit_multiplier = saved_multiplier;
        view_mode = saved_view;
        moveable_displays[3] = saved_rect;
        ifei_reset_switch_pos = 0;
        fuel_sys_brightness = 0.5f;
    }
    // The second figure runs from 0.1 at brightness 0 to 0.7 at brightness 1. It is worked out at
    // each call, so it follows a test that changes the brightness.
    static uint16_t ink() { return GetHLSColour(120.0f, fuel_sys_brightness * 0.6f + 0.1f, 0.5f); }
    static uint16_t background() { return GetRGBColour(0, 8, 0); }
    // The display's window mapped as the drawing maps it.
    static void display_window(const moveable_display& d)
    {
        set_2d_viewport_and_window(d.x, d.y, d.width, d.height, 0, 0, d.width, d.height);
        set_2d_rotation(0);
    }
    // Window y runs upward and screen y downward, so a larger wy gives a smaller screen row. The
    // window is set on each call, since other drawing may have left a different one.
    static std::pair<int32_t, int32_t> pixel_of(int32_t wx, int32_t wy, const moveable_display& d = ifei_rect)
    {
        display_window(d);
        int32_t sx, sy;
        window_2d_to_screen(wx, wy, &sx, &sy);
        return {sx, sy};
    }
    // The pixels a text printed at a window point inks, drawn on a screen of its own.
    static point_list text_ink(const char* text, int32_t wx, int32_t wy, const moveable_display& d = ifei_rect)
    {
        // This screen takes over as the active one and is gone on return, so a caller has to make
        // its own screen active again before drawing on.
        test_support::raster_screen s(screen_w, screen_h);
        display_window(d);
        set_text_font(&rgb_3x5);
        // Any colour other than 0 would do, as changed() picks out the pixels that differ from the
        // empty screen.
        set_text_colour(1);
        set_2d_text_position(wx, wy);
        print_text_string(text);
        return s.changed();
    }
    // The text shows: its ink is drawn and nothing else in its cells.
    static void expect_text(test_support::raster_screen& screen, const char* text, int32_t wx, int32_t wy,
                            const moveable_display& d = ifei_rect)
    {
        const point_list expected = text_ink(text, wx, wy, d);
        set_active_screen(screen.screen);
        // Without ink the bounds below would stay inside out and the counts would agree at 0,
        // passing a text that was not checked at all.
        ASSERT_FALSE(expected.empty()) << text;
        int32_t x0 = screen_w, x1 = 0, y0 = screen_h, y1 = 0;
        for (auto [x, y] : expected) {
            EXPECT_EQ(screen.at(x, y), ink()) << '"' << text << "\" at " << x << ", " << y;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
        // Every expected pixel is ink by now, so an equal count in the surrounding box means there
        // is no extra ink, as a wrong digit or two texts over each other would leave.
        size_t inked = 0;
        for (int32_t y = y0; y <= y1; y++)
            for (int32_t x = x0; x <= x1; x++)
                inked += screen.at(x, y) == ink();
        EXPECT_EQ(inked, expected.size()) << '"' << text << '"';
    }
};

TEST_F(fuel_display, bingo_steps_stop_at_their_limits_and_move_the_switch)
{
    // A step is 100, between 100 and 12500, and upward it must also stay below the internal fuel:
    // from 3500, 3600 is reached with 3650 on board but refused with 3600. The switch shows 2 for
    // up, 0 for down and 1 when the step was refused.
    struct {
        double level, internal;
        bool up;
        double expected;
        int32_t switch_shown;
    } cases[] = {
        {12400, 20000, true, 12500, 2}, {12500, 20000, true, 12500, 1},
        {200, 5000, false, 100, 0},     {100, 5000, false, 100, 1},
        {3500, 3650, true, 3600, 2},    {3500, 3600, true, 3500, 1},
    };
    for (auto c : cases) {
        cockpit_display_values.bingo_fuel_level = c.level;
        cockpit_display_values.internal_fuel = c.internal;
        c.up ? increase_bingo_fuel_level() : decrease_bingo_fuel_level();
        EXPECT_EQ(cockpit_display_values.bingo_fuel_level, c.expected) << c.level << (c.up ? " up" : " down");
        test_support::raster_screen screen(screen_w, screen_h);
        // The first drawing after a step shows the switch moved and the next one shows it back in
        // the middle, so the position is read after each.
        draw_fuel_display();
        EXPECT_EQ(get_ifei_bingo_switch_position(), c.switch_shown) << c.level;
        draw_fuel_display();
        EXPECT_EQ(get_ifei_bingo_switch_position(), 1) << "the switch springs back";
    }
}

TEST_F(fuel_display, reset_holds_the_bingo_at_3500)
{
    cockpit_display_values.bingo_fuel_level = 6000;
    ifei_reset_switch_pos = 1;
    test_support::raster_screen screen(screen_w, screen_h);
    // The drawing is what acts on the held switch, pulling the level to 3500 from wherever it was.
    draw_fuel_display();
    EXPECT_EQ(cockpit_display_values.bingo_fuel_level, 3500);
    initialise_fuel_display();
    EXPECT_EQ(ifei_reset_switch_pos, 0);
    EXPECT_EQ(get_ifei_bingo_switch_position(), 1);
}

TEST_F(fuel_display, values_as_shown)
{
    // The radius is 4 plus up to 4 more in proportion, cut to a whole number: 99 gives 4 + 3.96,
    // shown as 7, and only 100 reaches 8.
    struct { double in; int32_t radius; } nozzles[] = {{0, 4}, {50, 6}, {99, 7}, {100, 8}};
    for (auto n : nozzles)
        EXPECT_EQ(ifei_nozzle_radius(n.in), n.radius) << n.in;
    // Flow is shown in hundreds, cut, so 321 gives 3. At 320 and below it reads 0, and the top is
    // held at 1999.
    struct { double in; int32_t shown; } flows[] = {{320, 0}, {321, 3}, {4500, 45}, {250000, 1999}};
    for (auto f : flows)
        EXPECT_EQ(ifei_fuel_flow_value(f.in), f.shown) << f.in;
    // Oil pressure goes down to a multiple of 5, so 43 shows 40, and is held between 0 and 195.
    struct { double in; int32_t shown; } oils[] = {{43, 40}, {45, 45}, {-5, 0}, {300, 195}};
    for (auto o : oils)
        EXPECT_EQ(ifei_oil_value(o.in), o.shown) << o.in;
    struct { double in; const char* shown; } fuels[] = {{3500, " 3.5"}, {10860, "10.9"}, {0, " 0.0"}, {125000, "125.0"}};
    for (auto f : fuels) {
        // Thousands with one decimal are padded to four characters, but 125000 needs five and the
        // closing zero, so the buffer must hold more than the usual width.
        char text[16];
        format_ifei_fuel(text, sizeof text, f.in);
        EXPECT_STREQ(text, f.shown) << f.in;
    }
}

TEST_F(fuel_display, texts_show_the_engines_and_the_fuel)
{
    mfd_display_values[mfd_fuel_flow] = 4500;
    // The second engine's readings follow the first's, mfd_readings places further on. Its 320 is
    // the highest flow still shown as zero.
    mfd_display_values[mfd_readings + mfd_fuel_flow] = 320;
    mfd_display_values[mfd_oil_pressure] = 43;
    mfd_display_values[mfd_nozzle] = 35;
    // This and the next reading are cut and not rounded: 87.6 shows as 087 and 612.9 as 0612.
    mfd_display_values[mfd_n2] = 87.6;
    mfd_display_values[mfd_egt] = 612.9;
    test_support::raster_screen screen(screen_w, screen_h);
    draw_fuel_display();
    expect_text(screen, " 045oo", 1, 15);
    expect_text(screen, " 000oo", 44, 15);
    expect_text(screen, " 040", 1, 5);
    expect_text(screen, "035", 76, 5);
    expect_text(screen, " 087", 1, 35);
    expect_text(screen, "0612", 1, 25);
    expect_text(screen, "TOTAL", 5, 85);
    expect_text(screen, "10.4", 30, 85);
    // No line of the test sets a bingo level and SetUp clears the record, so the 3500 shown comes
    // from the display's own code.
    expect_text(screen, " 3.5", 30, 70);
    expect_text(screen, " 2.4", 30, 52);
    expect_text(screen, " 8.0", 100, 75);
    expect_text(screen, "NOZ", 89, 35);
}

TEST_F(fuel_display, boxes_and_bingo_mark)
{
    // Maxima of 0 are the case where a fill has nothing to be measured against; the boxes must
    // still be drawn, but no internal fill.
    struct {
        const char* name;
        int32_t tanks;
        double max_internal, max_total;
    } cases[] = {{"tanks", 2, 10860, 15660}, {"no tanks", 0, 10860, 15660}, {"no maxima", 2, 0, 0}};
    for (auto c : cases) {
        cockpit_display_values.external_fuel_tanks = c.tanks;
        cockpit_display_values.maximum_internal_fuel = c.max_internal;
        cockpit_display_values.maximum_total_fuel = c.max_total;
        test_support::raster_screen screen(screen_w, screen_h);
        draw_fuel_display();
        auto at = [&](int32_t wx, int32_t wy) {
            auto [x, y] = pixel_of(wx, wy);
            set_active_screen(screen.screen);
            return screen.at(x, y);
        };
        EXPECT_EQ(at(75, 55) == ink(), c.tanks != 0) << c.name << ": the external box's top";
        EXPECT_EQ(at(75, 47) == ink(), c.tanks != 0) << c.name << ": the external fill";
        const bool full_maxima = c.max_internal > 0;
        // The internal fill covers row 70 while the mark at 65 is in the background colour, so the
        // mark is a gap cut into the fill. Its height is 25 * 3500 / 15660 = 5.59, cut to 5, above
        // the bottom at 60.
        EXPECT_EQ(at(75, 70) == ink(), full_maxima) << c.name << ": the internal fill";
        // The mark: 3500 of 15,660 is 5 pixels up; with no maximum it lies on the box bottom.
        EXPECT_EQ(at(75, full_maxima ? 65 : 60), background()) << c.name << ": the mark";
        EXPECT_EQ(at(55, 85), ink()) << c.name << ": the internal box";
    }
}

TEST_F(fuel_display, brightness_0_draws_the_background_alone)
{
    fuel_sys_brightness = 0.0f;
    test_support::raster_screen screen(screen_w, screen_h);
    draw_fuel_display();
    // The names are crossed because the window's bottom corner is the lower screen row: (0, 0)
    // gives y1 and the opposite corner y0.
    auto [x0, y1] = pixel_of(0, 0);
    auto [x1, y0] = pixel_of(114, 86);
    set_active_screen(screen.screen);
    size_t others = 0;
    for (int32_t y = 0; y < screen_h; y++)
        for (int32_t x = 0; x < screen_w; x++) {
            const bool inside = x >= ifei_rect.x && x < ifei_rect.x + 114 && y >= ifei_rect.y && y < ifei_rect.y + 86;
            // Counts wrong pixels on both sides of the edge: anything but background inside the
            // rectangle and anything but 0 outside it.
            others += screen.at(x, y) != (inside ? background() : 0);
        }
    EXPECT_EQ(others, 0u);
    EXPECT_EQ(x0, ifei_rect.x);
    EXPECT_EQ(y0, ifei_rect.y);
    // The window's far edge, 114, falls on the last pixel of the rectangle and not one beyond it.
    EXPECT_EQ(x1, ifei_rect.x + 113);
    EXPECT_EQ(y1, ifei_rect.y + 85);
}

TEST_F(fuel_display, a_display_over_the_screen_edge_is_not_drawn)
{
    // The first place runs past the right edge, 150 + 114 = 264, the second past the left and the
    // bottom, 60 + 86 = 146. Neither is clipped: nothing at all is drawn.
    for (moveable_display d : {moveable_display{screen_w - 50, 10, 114, 86, 1}, moveable_display{-5, 60, 114, 86, 1}}) {
        moveable_displays[3] = d;
        test_support::raster_screen screen(screen_w, screen_h);
        draw_fuel_display();
        EXPECT_TRUE(screen.changed().empty()) << d.x << ", " << d.y;
    }
}

TEST_F(fuel_display, both_layouts_pictures)
{
    mfd_display_values[mfd_nozzle] = 20;
    mfd_display_values[mfd_readings + mfd_nozzle] = 100;
    mfd_display_values[mfd_n2] = mfd_display_values[mfd_readings + mfd_n2] = 92;
    mfd_display_values[mfd_egt] = mfd_display_values[mfd_readings + mfd_egt] = 640;
    mfd_display_values[mfd_fuel_flow] = mfd_display_values[mfd_readings + mfd_fuel_flow] = 4500;
    mfd_display_values[mfd_oil_pressure] = mfd_display_values[mfd_readings + mfd_oil_pressure] = 43;
    {
        view_mode = 21;
        fudge_for_virtual_cockpit();
        // The texture is exactly the display's size, and in this view the drawing starts at its
        // corner instead of the place in moveable_displays. The odd fill colour would show
        // wherever the clearing missed.
        test_support::raster_screen texture(114, 86, 0x1234);
        draw_fuel_display();
        EXPECT_EQ(ifei_layout[ifei_box_right], 95);
        EXPECT_EQ(texture.at(0, 0), background()) << "the texture is cleared and drawn over";
        EXPECT_FALSE(texture.save_png("ifei_virtual_cockpit").empty());
    }
    {
        view_mode = 0;
        // The multiplier is set before the layout is rebuilt, because the layout is scaled by it:
        // 95 * 1.6 = 152, and 114 * 1.6 = 182.4, cut to 182.
        cockpit_multiplier = 1.6f;
        unfudge_for_virtual_cockpit();
        EXPECT_EQ(ifei_layout[ifei_box_right], 152);
        EXPECT_EQ(ifei_layout[ifei_width], 182);
        moveable_displays[3] = {10, 10, 182, 138, 1};
        // Larger than the other tests' screen, as 10 + 182 = 192 and 10 + 138 = 148 must fit; on
        // 120 rows the display would be left out.
        test_support::raster_screen screen(210, 160);
        draw_fuel_display();
        EXPECT_GT(screen.changed().size(), 1000u);
        EXPECT_FALSE(screen.save_png("ifei_cockpit_1_6").empty());
    }
}

} // namespace
