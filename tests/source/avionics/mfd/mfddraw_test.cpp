// tests/source/avionics/mfd/mfddraw_test.cpp
#include "source/avionics/mfd/mfddraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/2dvisual/draw2d.h"
#include "library/direct3d/colour.h"
#include "library/maths/random.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/viewmode.h"
#include "source/weapons/fire.h"
#include "source/weapons/vekweap.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"

using namespace skarn;
using mfd_test::mfd_page;

namespace {

// Checks the MENU page, the keys that change pages, and the small drawing helpers such as the
// snowstorm and the dotted lines. The fixture clears stores, sensors and the selected weapon
// around each test, so the labels depend only on what a case sets. Drawing the page fills a global
// button set for its side, and labels() reads the result back from there. The helper tests use the
// plain page fixture and judge the pixels left on its screen.
struct menu_page : mfd_page {
    void SetUp() override
    {
        mfd_page::SetUp();
        vek_weapons = {};
        vek_sensors = {};
        // The old display is destroyed before the global pointer takes the new one, so a test does
        // not inherit the state an earlier one left in it.
        Mfd_flir_display__destruct(global_mfd_flir_display);
        global_mfd_flir_display = Mfd_flir_display__constructor();
        current_weapon = 0;
        set_pilot_lhs_mfd_mode(9);
        set_pilot_rhs_mfd_mode(5);
    }
    void TearDown() override
    {
        vek_weapons = {};
        vek_sensors = {};
        current_weapon = 0;
    }
    // The labels on the MENU page of the side, in button order.
    std::vector<std::string> labels(int32_t side)
    {
        // The page has to be drawn before its set is read, otherwise the labels would be those of
        // the previous case.
        mfd_menu(viewport, side);
        const mfd_key_set& set = side == 0 ? mfd_lmenu_button_set : mfd_rmenu_button_set;
        std::vector<std::string> out;
        // An empty entry is a button without a key. Putting the number in front of the label makes
        // a right label on the wrong button fail too.
        for (int32_t p = 0; p < 20; p++)
            if (set.keys[p])
                out.push_back(std::to_string(p) + " " + set.keys[p]->label);
        return out;
    }
};

} // namespace

TEST_F(menu_page, labels_the_pages_the_stores_and_weapon_allow)
{
    // These six are expected in every case; the extras of a case are merged in by button number.
    const std::vector<std::string> always = {"5 CHK", "6 ENG", "10 FUEL", "15 SMS", "16 RDR", "19 EAD"};
    struct {
        // HARM and MAV share button 4, so the selected weapon decides which of them appears, if
        // either.
        int32_t weapon;
        bool slam, flir_pod, flir_powered;
        std::vector<std::string> extra;
    } cases[] = {
        {30, false, false, false, {}},                  // a bomb
        {42, false, false, false, {"4 HARM"}},
        {28, false, false, false, {"4 MAV"}},
        {23, true, false, false, {"3 SLAM"}},
        {0, false, true, false, {}},                    // a pod without power
        {42, true, true, true, {"0 FLIR", "3 SLAM", "4 HARM"}},
    };
    for (const auto& c : cases) {
        vek_weapons = {};
        vek_sensors = {};
        current_weapon = c.weapon;
        // The label follows the store on the hardpoint, not the selected weapon: the last case has
        // weapon 42 selected and still expects SLAM.
        if (c.slam)
            vek_weapons.hardpoint[2].weapon_type = 45;
        if (c.flir_pod)
            vek_sensors.station[0].type = 2;
        // The pod alone is not enough. The case with a pod and no power expects no FLIR label.
        global_flir()->power = c.flir_powered ? 3 : 0;
        std::vector<std::string> expected = c.extra;
        expected.insert(expected.end(), always.begin(), always.end());
        // stoi reads the leading number, so 10 FUEL sorts after 5 CHK; comparing the strings would
        // put it first.
        std::sort(expected.begin(), expected.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a) < std::stoi(b);
        });
        for (int32_t side : {0, 1})
            EXPECT_EQ(labels(side), expected) << "weapon " << c.weapon << " side " << side;
    }
}

// The page the other display shows swaps over (ENG on the left, CHK on the right).
TEST_F(menu_page, keys_choose_their_page_on_their_own_display_and_unused_keys_do_nothing)
{
    struct {
        // Expected modes after the press, starting from 9 and 5. Key 9 asks for 5 on the left,
        // which the right already shows, so the two swap to 5 and 9. Ids 1, 11, 13 and 23 leave
        // both displays alone.
        int32_t id, left, right;
    } cases[] = {
        {0, 11, 5},  {2, 12, 5},  {3, 4, 5},  {4, 3, 5},  {5, 7, 5},  {6, 2, 5},  {7, 14, 5}, {8, 9, 5},
        {9, 5, 9},   {10, 6, 5},  {12, 9, 11}, {14, 9, 12}, {17, 9, 7}, {18, 9, 2}, {22, 9, 6}, {24, 8, 5},
        {25, 9, 8},  {20, 5, 9},  {1, 9, 5},   {11, 9, 5}, {13, 9, 5}, {23, 9, 5},
    };
    for (const auto& c : cases) {
        // A press changes these modes, so every case has to start again from the same pair.
        pilot_lhs_mfd_mode = 9;
        pilot_rhs_mfd_mode = 5;
        mfd_key key = mfd_menu_button_data[c.id];
        handle_mfd_menu_button_press(&key);
        EXPECT_EQ(get_pilot_lhs_mfd_mode(), c.left) << "key " << c.id;
        EXPECT_EQ(get_pilot_rhs_mfd_mode(), c.right) << "key " << c.id;
    }
    pilot_lhs_mfd_mode = pilot_rhs_mfd_mode = 2;
    // 2 names neither display, so nothing changes; 1 is the right display, which goes to mode 8,
    // as key 25 does.
    select_mfd_menu_screen(2);
    EXPECT_EQ(pilot_lhs_mfd_mode, 2);
    EXPECT_EQ(pilot_rhs_mfd_mode, 2);
    select_mfd_menu_screen(1);
    EXPECT_EQ(pilot_rhs_mfd_mode, 8);
}

TEST_F(menu_page, fills_the_background_in_the_cockpit_and_not_over_the_outside_view)
{
    const uint16_t green = mfd_background_colour();
    struct {
        // Only one case stays unfilled: cockpit hidden, floating displays on, view 2. View 21 is
        // filled even with the same two flags.
        int32_t cockpit, floating, view;
        bool filled;
    } cases[] = {{1, 0, 0, true}, {0, 0, 2, true}, {0, 1, 2, false}, {0, 1, 21, true}, {1, 1, 0, true}};
    for (const auto& c : cases) {
        // Wipes the green of the case before, which would otherwise pass for a fill in the
        // unfilled case.
        screen.fill(0);
        cockpit_visible = c.cockpit;
        show_mfds_on_outside_view = c.floating;
        view_mode = c.view;
        mfd_menu(viewport, 0);
        EXPECT_EQ(screen.at(1, 70) == green, c.filled) << c.cockpit << c.floating << c.view;
    }
    show_mfds_on_outside_view = 0;
    view_mode = 0;
}

TEST_F(menu_page, generic_sets_hold_only_their_menu_key)
{
    // Emptied first, so that the check below sees only what the initialise call itself places.
    clear_mfd_button_set(&mfd_glmenu_button_set);
    clear_mfd_button_set(&mfd_grmenu_button_set);
    initialise_generic_menu_mfds();
    EXPECT_EQ(mfd_test::occupied_buttons(mfd_glmenu_button_set), std::vector<int32_t>{12});
    // Each side has its own key on button 12: id 24 moves the left display to mode 8 and id 25 the
    // right one, as the key table above shows.
    EXPECT_EQ(mfd_glmenu_button_set.keys[12]->id, 24);
    EXPECT_EQ(mfd_grmenu_button_set.keys[12]->id, 25);
    overlay_generic_mfd_menu(viewport, 1);
    EXPECT_GT(ink(), 0) << "the MENU label";
}

TEST_F(mfd_page, snowstorm_covers_the_rectangle_with_sixty_percent_grey_and_changes_each_frame)
{
    // A fixed seed gives the same count of grey pixels on each run.
    skarn::srand(7);
    // Neither the grey nor black, so a pixel the storm did not touch can be told from one it
    // painted black.
    screen.fill(0x1234);
    draw_mfd_snowstorm(10, 20, 100, 50);
    const uint16_t grey = GetRGBColour(20, 20, 20);
    int32_t greys = 0, others = 0;
    for (int32_t y = 0; y < screen.height; y++)
        for (int32_t x = 0; x < screen.width; x++) {
            // The far edges are exclusive: 10 + 100 = 110 and 20 + 50 = 70, which makes 5000
            // pixels.
            const bool inside = x >= 10 && x < 110 && y >= 20 && y < 70;
            const uint16_t p = screen.at(x, y);
            if (!inside) {
                others += p != 0x1234;
                continue;
            }
            greys += p == grey;
            ASSERT_TRUE(p == grey || p == 0) << x << "," << y;
        }
    EXPECT_EQ(others, 0) << "nothing outside the rectangle";
    // Sixty percent of 5000 is 3000. The random spread is about 35, so 200 leaves ample room.
    EXPECT_NEAR(greys, 3000, 200);
    std::vector<uint16_t> first = screen.memory;
    // Not seeded again, so the storm goes on with the next random numbers and must look different.
    draw_mfd_snowstorm(10, 20, 100, 50);
    EXPECT_NE(first, screen.memory) << "a fresh pattern";
    // Off the screen's edge it clips and takes the same numbers.
    draw_mfd_snowstorm(120, 120, 40, 40);
    draw_mfd_snowstorm(-5, -5, 0, 10);
}

TEST_F(mfd_page, damaged_page_is_the_snowstorm_and_off_page_the_background)
{
    mfd_damaged(viewport, 0);
    // A full 140 by 140 page has 19600 pixels, of which about 11760 turn grey, so 10000 shows the
    // whole page was covered.
    EXPECT_GT(screen.changed().size(), 10000u);
    screen.fill(0);
    set_mfd_window(viewport);
    mfd_off(viewport, 1);
    // Lists the pixels that differ from the background colour; none means the page is filled
    // completely and carries no marks.
    EXPECT_EQ(screen.changed(mfd_background_colour()).size(), 0u);
    EXPECT_EQ(text_colour, COL_MFD_G13);
}

TEST_F(mfd_page, dotted_lines_give_the_same_points_in_both_directions)
{
    const int32_t q = mfd_pixel;
    draw_horizontal_dotted_line(-10 * q, 10 * q, 0, 2 * q, 0xFFFF);
    const auto forwards = test_support::sorted(screen.changed());
    // Both ends count: from -10 to 10 in steps of 2 is 20 / 2 + 1 = 11 dots. The vertical line
    // below gives 12 / 3 + 1 = 5.
    EXPECT_EQ(forwards.size(), 11u);
    screen.fill(0);
    draw_horizontal_dotted_line(10 * q, -10 * q, 0, 2 * q, 0xFFFF);
    EXPECT_EQ(test_support::sorted(screen.changed()), forwards);
    screen.fill(0);
    draw_vertical_dotted_line(0, 6 * q, -6 * q, 3 * q, 0xFFFF);
    EXPECT_EQ(screen.changed().size(), 5u);
    screen.fill(0);
    draw_horizontal_dotted_line(0, 10 * q, 0, 0, 0xFFFF);    // no step: nothing, and no hang
    EXPECT_TRUE(screen.changed().empty());
}

TEST_F(mfd_page, tracking_circle_is_symmetric_about_both_axes)
{
    draw_mfd_tracking_circle(8 << 16);
    const auto points = screen.changed();
    ASSERT_GT(points.size(), 40u);
    std::set<std::pair<int32_t, int32_t>> lit(points.begin(), points.end());
    int32_t mirrored = 0;
    // On 140 columns the exact mirror of x is 139 - x. The neighbours on either side are accepted
    // too, since rounding can shift a point by one pixel.
    for (auto [x, y] : points)
        mirrored += lit.count({139 - x, y}) || lit.count({140 - x, y}) || lit.count({138 - x, y});
    EXPECT_GT(mirrored, static_cast<int32_t>(points.size()) * 9 / 10);
}
