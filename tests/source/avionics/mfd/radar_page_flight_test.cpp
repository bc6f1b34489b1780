// tests/source/avionics/mfd/radar_page_flight_test.cpp
// The radar page in a headless flight: the player at 10,000 ft heading north, two enemy
// fighters 10 and 25 nm ahead coming the other way. R twice switches the radar on; once it
// operates the page shows both as RWS contacts, in TWS they are ranked, and a lock gives STT
// with the NCTR identification under way. Each stage is drawn into the two DDIs (left MENU,
// right the radar page) and saved as a picture.
#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>
#include <string>
#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/aaradar_page.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/radarmfd.h"
#include "source/avionics/vcockpit.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/radar/aaradar.h"
#include "source/radar/radar.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "tests/source/radar/radar_fixture.h"
#include "tests/support/flight_harness.h"
#include "tests/support/intercept_flight.h"
#include "tests/support/mission_builder.h"
#include "tests/support/raster_screen.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

using namespace intercept_flight;

// Both DDIs side by side on a screen of the test's own, as the cockpit shows them.
struct ddi_pair {
    // Holds two 140 pixel displays at x 5 and x 155 with a margin of 5 around each, so column 150
    // separates them when ink is counted.
    ts::raster_screen screen{300, 150};
    int32_t ink_left = 0, ink_right = 0;

    // Called in the middle of a flight, so it puts back the active screen and the 2D state it
    // found. Returns the path of the picture, or an empty string if writing it failed.
    std::string draw(const std::string& name)
    {
        screen_record* was = get_active_screen();
        visual_2d_state state;
        store_2d_visual(&state);
        screen.fill(0);
        set_active_screen(screen.screen);
        cockpit_visible = 1;
        const mfd_viewport left{5, 5, 140, 140}, right{155, 5, 140, 140};
        // The colours and the window are shared by both displays, so each side sets its own just
        // before its page is drawn.
        calculate_mfd_colours(0);
        set_mfd_window(left);
        mfd_menu(left, 0);
        calculate_mfd_colours(1);
        set_mfd_window(right);
        mfd_radar(right, 1);
        const uint16_t background = mfd_background_colour();
        // Counted afresh on each call, so after the flight the two fields describe the last
        // picture drawn.
        ink_left = ink_right = 0;
        for (int32_t y = 0; y < screen.height; y++)
            for (int32_t x = 0; x < screen.width; x++)
                if (screen.at(x, y) != background && screen.at(x, y) != 0)
                    (x < 150 ? ink_left : ink_right)++;
        // Saved three times the size, to be looked at.
        std::vector<uint16_t> big(static_cast<size_t>(screen.width * 3) * screen.height * 3);
        // Dividing by 3 repeats each source pixel as a 3 by 3 block: columns 0 to 2 all read
        // source column 0.
        for (int32_t y = 0; y < screen.height * 3; y++)
            for (int32_t x = 0; x < screen.width * 3; x++)
                big[static_cast<size_t>(y) * screen.width * 3 + x] = screen.at(x / 3, y / 3);
        std::filesystem::create_directories(SKARN_TEST_OUTPUT);
        std::string path = std::string(SKARN_TEST_OUTPUT) + "/" + name + ".png";
        // The row length is in bytes: three times the width at two bytes a pixel, 300 * 6 = 1800.
        if (!platform::write_png_565(path.c_str(), big.data(), screen.width * 6, screen.width * 3, screen.height * 3))
            path.clear();
        if (was)
            set_active_screen(was);
        restore_2d_visual(&state);
        return path;
    }
};

struct radar_page_flight : testing::Test {
    file_tree user;
    void SetUp() override { fh::set_up(user); }
    void TearDown() override
    {
        // The tasks go first and the user's pointers are cleared after them, so nothing is left
        // pointing at a destroyed aircraft.
        destroy_all_tasks();
        set_user_task(nullptr);
        user_drone = nullptr;
        hud_mode = 0;
    }
};

int32_t contacts_on_scope()
{
    int32_t n = 0;
    for (const radar_target_entry& e : air_radar_target_data) {
        int32_t x, y;
        // The position call comes before the y tests because it is what fills in y; where it
        // fails, the && stops before y is read. Only contacts within 16 units above or below the
        // centre, in 16.16 fixed point, are counted.
        n += e.state == 1 && aa_bscope_position(e.position, e.closing_speed, &x, &y) && y >= -16 * 65536 &&
             y <= 16 * 65536;
    }
    return n;
}

} // namespace

// The frames, keys and actions are only queued here and run in order inside fly(). The actions
// therefore store what they see in locals, which are checked once the flight is over and must
// outlive it.
TEST_F(radar_page_flight, shows_menu_rws_contacts_tws_ranks_and_stt_with_nctr)
{
    fh::restart();
    // Clears the tasks present after the restart, so that the aircraft made below are the ones the
    // radar finds.
    destroy_all_tasks();
    // Both automatic aids are off, so the radar comes on through the R key and the identification
    // starts through its button press.
    auto_radar_on = 0;
    auto_nctr_iff_check = 0;
    drone_record* player = make_player();
    task_record* enemies = ts::make_task(2, 6);
    // The two fighters are offset to opposite sides as well as in range, which keeps their
    // contacts apart on the scope.
    drone_record* near_jet = make_jet(enemies, nautical_mile / 2, 10);
    make_jet(enemies, -nautical_mile, 25);

    ddi_pair ddis;
    std::string rws_png, tws_png, stt_png;
    int32_t rws_contacts = 0, tws_ranked = 0, stt_mode = -1, nctr_started = -1;

    fh::add_frames(3, 4);
    fh::add_action(air_start);
    fh::add_frames(2, 4);
    fh::add_action([&] { ASSERT_EQ(user_drone, player); });
    fh::add_key(radar_key_r);
    fh::add_key(radar_key_r);
    // 10 + 25 + 90 = 125 frames of 40, enough for the radar to reach its operating state, which
    // the next action checks.
    for (int32_t i = 0; i < 10 + 1000 / 40 + 3600 / 40; i++)
        fh::add_frames(1, 40);
    fh::add_action([&] {
        EXPECT_EQ(current_radar_status, radar_status_operating);
        // A scale of 40 nm leaves room for the far fighter, which starts 25 nm ahead.
        air_radar_data.range_nm = 40;
        rws_contacts = contacts_on_scope();
        rws_png = ddis.draw("radar_page_rws");
    });
    fh::add_action([&] {
        for (radar_target_entry& e : air_radar_target_data)
            if (e.state == 1 && e.drone == near_jet)
                make_target_current_air_target(&e);
    });
    // The lock needs some frames to take effect before the mode is read below.
    for (int32_t i = 0; i < 10; i++)
        fh::add_frames(1, 8);
    fh::add_action([&] {
        stt_mode = current_radar_mode;
        process_nctr_button_press();
        nctr_started = nctr_mode;
    });
    fh::add_frames(2, 8);
    fh::add_action([&] { stt_png = ddis.draw("radar_page_stt"); });
    // The lock dropped, track while scan: the two fighters ranked.
    fh::add_action([] {
        // The lock is released before the mode is chosen, so that track while scan does not start
        // from the single target.
        delselect_target();
        select_aa_radar_mode(radar_mode_tws);
    });
    for (int32_t i = 0; i < 3600 / 40 + 10; i++)
        fh::add_frames(1, 40);
    fh::add_action([&] {
        air_radar_data.range_nm = 40;
        // The qualified name is the program's limit on ranks; without skarn:: it would mean the
        // local counter of the same name.
        for (const radar_target_entry& e : air_radar_target_data)
            tws_ranked += e.state == 1 && e.tws_rank < skarn::tws_ranked;
        tws_png = ddis.draw("radar_page_tws");
    });
    fh::add_frames(1, 4);
    // Everything queued above happens during this call, so the locals still hold their starting
    // values before it.
    fh::fly();

    EXPECT_EQ(rws_contacts, 2) << "both fighters on the scope";
    EXPECT_GE(tws_ranked, 1);
    EXPECT_EQ(stt_mode, radar_mode_stt);
    EXPECT_EQ(nctr_started, 1);
    EXPECT_FALSE(rws_png.empty());
    EXPECT_FALSE(tws_png.empty());
    EXPECT_FALSE(stt_png.empty());
    // The ink is that of the track while scan picture, the last one drawn.
    EXPECT_GT(ddis.ink_left, 100) << "the MENU labels";
    EXPECT_GT(ddis.ink_right, 500) << "the radar page";
}
