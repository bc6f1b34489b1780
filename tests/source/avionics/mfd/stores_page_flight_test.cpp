// tests/source/avionics/mfd/stores_page_flight_test.cpp
// The stores page in a headless flight: AIM-9s on the wing tips (1 and 11), MK-82s on 3 and 9
// and a fuel tank on the centre-line pod station, the player at 10,000 ft. The left DDI is put
// on the stores page, which the cockpit draws and makes the left display's live key set; the
// pointer then clicks the MK-82s on hardpoint 3 through the cockpit's own press path, which
// selects them in the GROUND master mode. The page is saved as a picture before and after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/system/mouse.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/stores_page.h"
#include "source/avionics/vcmouse.h"
#include "source/avionics/vcockpit.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/menus/maps/payload.h"
#include "source/weapons/fire.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapons.h"
#include "tests/support/flight_harness.h"
#include "tests/support/intercept_flight.h"
#include "tests/support/mission_builder.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

struct stores_page_flight : testing::Test {
    file_tree user;
    void SetUp() override
    {
        fh::set_up(user);
        DeleteCurrentPayload();
        // The display layout the program reads at start-up.
        default_avionics_display_positions();
    }
    void TearDown() override
    {
        destroy_all_tasks();
        set_user_task(nullptr);
        user_drone = nullptr;
        hud_mode = 0;
        ingame_mouse_x = ingame_mouse_y = ingame_mouse_b = 0;
        DeleteCurrentPayload();
    }
};

} // namespace

TEST_F(stores_page_flight, shows_the_load_and_a_click_selects_a_hardpoint)
{
    fh::restart();
    destroy_all_tasks();
    for (int32_t h : {1, 11})
        ASSERT_EQ(SetPayload(h, 23, 1), 1);
    for (int32_t h : {3, 9})
        ASSERT_EQ(SetPayload(h, 30, 3), 1);
    ASSERT_EQ(SetPayload(6, 56, 1), 1);
    drone_record* player = intercept_flight::make_player();

    std::string before_png, after_png;
    int32_t ink_before = 0, ink_after = 0;
    bool live = false;
    std::vector<std::string> texts;
    int32_t picked = -1, weapon = -1, master = -1;

    fh::add_frames(3, 4);
    fh::add_action(intercept_flight::air_start);
    fh::add_frames(2, 4);
    fh::add_action([&] {
        ASSERT_EQ(user_drone, player);
        set_pilot_lhs_mfd_mode(mfd_page_stores);
        set_pilot_rhs_mfd_mode(mfd_page_radar);
    });
    fh::add_frames(3, 4);
    fh::add_action([&] {
        live = mfd_display_data[0].live_set == &mfd_sms_button_set;
        for (int32_t h = 0; h < sms_hardpoints; h++) {
            pylon_contents c;
            what_is_on_this_pylon(h, &c);
            char text[24];
            generate_wingform_text_for_pylon(c, h, text, sizeof text);
            texts.push_back(text);
        }
        before_png = mfd_test::draw_stores_page("stores_page_flight_load", &ink_before);
        // The pointer over hardpoint 3's text, in the left display's screen.
        const int32_t unit = (1 << 20) / MFD_WIDTH;
        const int32_t px = pylon_locations[3].x / unit + 3;
        const int32_t py = pylon_locations[3].y / (((1 << 20) / MFD_HEIGHT)) - 2;
        int32_t ox = 0, oy = 0;
        get_virtual_cockpit_offsets(&ox, &oy);
        ingame_mouse_x = mfd_display_data[0].screen.x1 + px + MFD_WIDTH - ox;
        ingame_mouse_y = mfd_display_data[0].screen.y1 + MFD_HEIGHT - py - oy;
        ingame_mouse_b = 1;
    });
    fh::add_frames(1, 4);
    fh::add_action([] { ingame_mouse_b = 0; });
    fh::add_frames(2, 4);
    fh::add_action([&] {
        picked = currently_armed_pod;
        weapon = current_weapon;
        master = get_aircraft_master_mode();
        after_png = mfd_test::draw_stores_page("stores_page_flight_picked", &ink_after);
    });
    fh::add_frames(1, 4);
    fh::fly();

    EXPECT_TRUE(live) << "the cockpit drew the stores page on the left DDI";
    const std::vector<std::string> want = {"570", "9M", "", "3 82", "", "", "FUEL", "", "", "3 82", "", "9M"};
    ASSERT_EQ(texts.size(), want.size());
    for (size_t h = 1; h < want.size(); h++)
        EXPECT_EQ(texts[h], want[h]) << "hardpoint " << h;
    EXPECT_NE(texts[0], "XXX") << "the gun's rounds";
    EXPECT_EQ(picked, 3);
    EXPECT_EQ(weapon, 30);
    EXPECT_EQ(master, 3);
    EXPECT_FALSE(before_png.empty());
    EXPECT_FALSE(after_png.empty());
    EXPECT_GT(ink_before, 200);
    EXPECT_GT(ink_after, ink_before) << "the programme line of the selected bombs";
}
