// tests/source/avionics/mfd/agradar_flight_test.cpp
// The ground page in a headless flight: the player 5,000 ft over the sea west of the fixture
// island, eastbound on Defence Suppression. The radar operates in MAP; each frame the right DDI is
// drawn as the cockpit draws it, so the sweep paints the island's picture. After a sweep the DDI
// is saved: the hills lit on their west faces with shadow behind, the sea dark, the sector masked,
// the site yellow (two of the filed objects are made the site and the mission target once the
// radar has found them). Ctrl+D steps through the two. Pointing at the site designates it (RST, TRACK); the texture of the virtual
// cockpit shows the picture inside its sector; with the cockpit hidden nothing is painted.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "library/2dvisual/viewport.h"
#include "library/3dvisual/gndobjs.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/agradar.h"
#include "source/avionics/mfd/gmapping.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/radarmfd.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/drone/drone.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/models/model.h"
#include "source/radar/agradar.h"
#include "source/radar/radar.h"
#include "source/weapons/targets.h"
#include "tests/support/flight_harness.h"
#include "tests/support/mission_builder.h"
#include "tests/support/raster_screen.h"
#include "tools/datagen/terrain.h"

using namespace skarn;
namespace fh = flight_harness;
namespace ts = test_support;

namespace {

constexpr int32_t foot = 256;
constexpr int32_t knot = 432;
constexpr int32_t post = 1 << 20;
constexpr uint32_t degree = 11930465;
constexpr int32_t island_west_x = 96 * post;
constexpr int32_t island_west_y = datagen::island_hills[0].y * post;
constexpr int32_t altitude = 5000 * foot;

// The right DDI on a screen of its own, drawn as the cockpit draws it.
struct right_ddi {
    ts::raster_screen screen{150, 150};
    mfd_viewport viewport{5, 5, 140, 140};

    void draw()
    {
        screen_record* was = get_active_screen();
        visual_2d_state state;
        store_2d_visual(&state);
        set_active_screen(screen.screen);
        calculate_mfd_colours(1);
        set_mfd_window(viewport);
        mfd_radar(viewport, 1);
        if (was)
            set_active_screen(was);
        restore_2d_visual(&state);
    }
    // Pixels of the inner area in the picture's pure greens (not the page's colours).
    int32_t picture_pixels()
    {
        int32_t n = 0;
        for (int32_t y = 25; y < 125; y++)
            for (int32_t x = 25; x < 125; x++) {
                const uint16_t p = screen.at(x, y);
                n += p != 0 && (p & 0xF81F) == 0 && p != mfd_background_colour();
            }
        return n;
    }
    int32_t count_of(uint16_t colour)
    {
        int32_t n = 0;
        for (int32_t y = 0; y < screen.height; y++)
            for (int32_t x = 0; x < screen.width; x++)
                n += screen.at(x, y) == colour;
        return n;
    }
    std::string save(const std::string& name)
    {
        std::vector<uint16_t> big(static_cast<size_t>(screen.width * 3) * screen.height * 3);
        for (int32_t y = 0; y < screen.height * 3; y++)
            for (int32_t x = 0; x < screen.width * 3; x++)
                big[static_cast<size_t>(y) * screen.width * 3 + x] = screen.at(x / 3, y / 3);
        std::filesystem::create_directories(SKARN_TEST_OUTPUT);
        std::string path = std::string(SKARN_TEST_OUTPUT) + "/" + name + ".png";
        if (!platform::write_png_565(path.c_str(), big.data(), screen.width * 6, screen.width * 3, screen.height * 3))
            path.clear();
        return path;
    }
};

// The first two of the island's objects the radar has filed, made an enemy SAM site and a
// mission-target building.
struct flat_land_targets {
    ground_object_entry* site = nullptr;
    ground_object_entry* building = nullptr;
};

flat_land_targets mark_filed_objects()
{
    flat_land_targets t;
    for (ground_radar_target_entry& e : ground_radar_target_data) {
        if (e.state != 1 || !e.ground_object)
            continue;
        ground_object_entry* o = e.ground_object;
        const uint16_t flags = ground_object_flags(o);
        if (!t.site) {
            t.site = o;
            set_ground_object_field(o, ground_object_shape_field, 84);
            set_ground_object_field(o, ground_object_flags_field, static_cast<uint16_t>((flags & ~6u) | 4u));
        } else if (!t.building) {
            t.building = o;
            set_ground_object_field(o, ground_object_flags_field, static_cast<uint16_t>(flags | 1u << 12));
        }
    }
    return t;
}

ground_radar_target_entry* entry_of(const ground_object_entry* object)
{
    for (ground_radar_target_entry& e : ground_radar_target_data)
        if (e.state == 1 && e.ground_object == object)
            return &e;
    return nullptr;
}

struct ground_page_flight : testing::Test {
    file_tree user;
    void SetUp() override
    {
        fh::set_up(user);
        cockpit_multiplier = 1.0f;
        MFD_WIDTH = MFD_HEIGHT = 70;
        initialise_gmapping_radar();
    }
    void TearDown() override
    {
        destroy_all_tasks();
        set_user_task(nullptr);
        user_drone = nullptr;
        hud_mode = 0;
        view_mode = 0;
        cockpit_visible = 1;
        unfudge_gmapping_radar_for_virtual_cockpit();
    }
};

} // namespace

TEST_F(ground_page_flight, maps_the_island_marks_the_site_designates_it_and_paints_only_with_the_cockpit)
{
    fh::restart();
    destroy_all_tasks();
    auto_radar_on = 0;
    drone_record* player = ts::make_drone(ts::make_task(1, 4), 453, island_west_x, island_west_y, altitude);
    ts::add_route(player, {{waypoint_departure, island_west_x, island_west_y, altitude, 250},
                           {waypoint_turning, island_west_x + 60 * post, island_west_y, altitude, 250}});
    flat_land_targets targets;

    right_ddi ddi;
    bool drawing = true;
    auto draw_frame = [&] {
        if (drawing)
            ddi.draw();
    };
    fh::add_frames(3, 4);
    fh::add_action([] {
        infinite_fuel = 1;
        vec3d p{island_west_x, island_west_y, altitude};
        drop_into_flight_model(&p, static_cast<int32_t>(90 * degree), 0, 0, static_cast<int32_t>(250 * knot * 256), 0,
                               0);
        model.controls.throttle_lever_1 = model.controls.throttle_lever_2 = 0.5;
        hud_mode = 0;
        view_mode = 0;
        cockpit_visible = 1;
    });
    fh::add_frames(2, 4);
    fh::add_action([&] { ASSERT_EQ(user_drone, player); });
    fh::add_key(radar_key_r);
    fh::add_key(radar_key_r);
    for (int32_t i = 0; i < 1000 / 40 + 2; i++)
        fh::add_frames(1, 40);
    fh::add_action([] {
        ASSERT_EQ(current_radar_status, radar_status_operating);
        select_ag_radar_mode(radar_mode_map);
        initialise_ag_radar_mfd();
        pilot_rhs_mfd_mode = mfd_page_radar;
    });
    // A frame of four bars (17 s), drawn every 40-ms frame as the cockpit would.
    for (int32_t i = 0; i < 450; i++) {
        fh::add_frames(1, 8);
        fh::add_action(draw_frame);
    }
    fh::add_action([&] { targets = mark_filed_objects(); });
    for (int32_t i = 0; i < 100; i++) {
        fh::add_frames(1, 8);
        fh::add_action(draw_frame);
    }
    std::string map_png;
    int32_t lit = 0, yellow = 0, site_in_file = 0, building_in_file = 0;
    fh::add_action([&] {
        lit = ddi.picture_pixels();
        yellow = ddi.count_of(static_cast<uint16_t>(
            get_colour_for_radar_target_oh_yes_by_the_way_can_we_make_it_yellow_instead_of_green_please(0.1f)));
        for (int32_t k = 1; k <= 16; k++)
            yellow += ddi.count_of(static_cast<uint16_t>(
                get_colour_for_radar_target_oh_yes_by_the_way_can_we_make_it_yellow_instead_of_green_please(
                    (k - 0.5f) / 16.0f)));
        site_in_file = entry_of(targets.site) != nullptr;
        building_in_file = entry_of(targets.building) != nullptr;
        map_png = ddi.save("ground_page_map_island");
    });
    // Ctrl+D steps through the two priority contacts, in file order.
    std::vector<const ground_object_entry*> stepped;
    for (int32_t press = 0; press < 3; press++) {
        fh::add_key(KEY_CTRL | 0x20);
        fh::add_frames(1, 8);
        fh::add_action([&] {
            stepped.push_back(current_ground_target_file ? current_ground_target_file->ground_object : nullptr);
            ddi.draw();
        });
    }
    fh::add_action([] { make_target_current_ground_target(nullptr); });
    // Pointing at the site designates it; the range arrows give way to RST; TRACK follows it.
    ground_radar_target_entry* designated = nullptr;
    int32_t reset_key_shown = 0, tracking = 0, seen_this_step = 0;
    fh::add_action([&] {
        ground_radar_target_entry* e = entry_of(targets.site);
        ASSERT_NE(e, nullptr);
        int32_t x = 0, y = 0;
        ASSERT_TRUE(ag_sector_position(e->position, &x, &y));
        ag_target_select = 1;
        ag_target_select_x = x;
        ag_target_select_y = y;
        ddi.draw();
        designated = current_ground_target_file;
    });
    fh::add_frames(1, 8);
    fh::add_action([&] {
        ddi.draw();
        reset_key_shown = mfd_ag_button_set.keys[8] == &mfd_ag_button_data[ag_reset_key];
        handle_mfd_ag_radar_button_press(&mfd_ag_button_data[ag_track_key]);
        tracking = ground_radar_data.tracking;
    });
    // The beam swings onto the target, a degree a move at most, and holds it.
    for (int32_t i = 0; i < 60; i++) {
        fh::add_frames(1, 8);
        fh::add_action([&] {
            ddi.draw();
            if (current_ground_target_file && current_ground_target_file->time_seen == game_clock_time)
                seen_this_step++;
        });
    }
    std::string track_png;
    fh::add_action([&] { track_png = ddi.save("ground_page_map_track"); });
    // The virtual cockpit: the picture in the 140-pixel texture, inside its sector.
    int32_t texture_lit = 0, texture_outside = 0;
    fh::add_action([&] {
        handle_mfd_ag_radar_button_press(&mfd_ag_button_data[ag_track_key]);
        make_target_current_ground_target(nullptr);
        view_mode = 21;
        fudge_gmapping_radar_for_virtual_cockpit();
    });
    for (int32_t i = 0; i < 100; i++) {
        fh::add_frames(1, 8);
        fh::add_action([&] {
            ts::raster_screen texture(140, 140);
            screen_record* was = get_active_screen();
            set_active_screen(texture.screen);
            calculate_mfd_colours(1);
            set_mfd_window({0, 0, 140, 140});
            mfd_radar({0, 0, 140, 140}, 1);
            if (was)
                set_active_screen(was);
            texture_lit = texture_outside = 0;
            for (int32_t y = 0; y < 140; y++)
                for (int32_t x = 0; x < 140; x++) {
                    const uint16_t p = texture.at(x, y);
                    if (!(p & 0x8000) || (p & 0x7C1F) || p == 0x8020)
                        continue;
                    const bool inside = x >= 20 && x < 120 && y >= 20 && y < 120;
                    (inside ? texture_lit : texture_outside)++;
                }
        });
    }
    fh::add_action([&] {
        view_mode = 0;
        unfudge_gmapping_radar_for_virtual_cockpit();
    });
    // F3: the cockpit hidden, nothing painted.
    int32_t hidden_picture = -1;
    fh::add_action([&] {
        cockpit_visible = 0;
        clear_gmapping_radar_buffer();
    });
    for (int32_t i = 0; i < 50; i++) {
        fh::add_frames(1, 8);
        fh::add_action(draw_frame);
    }
    fh::add_action([&] {
        hidden_picture = ddi.picture_pixels();
        drawing = false;
        cockpit_visible = 1;
    });
    fh::add_frames(1, 4);
    fh::fly();

    ASSERT_TRUE(targets.site && targets.building) << "two of the island's objects filed";
    EXPECT_EQ(site_in_file, 1);
    EXPECT_EQ(building_in_file, 1);
    EXPECT_GT(lit, 200) << "the island painted";
    EXPECT_GT(yellow, 0) << "the site drawn yellow";
    EXPECT_FALSE(map_png.empty());
    ASSERT_EQ(stepped.size(), 3u);
    EXPECT_NE(stepped[0], nullptr);
    EXPECT_NE(stepped[1], nullptr);
    EXPECT_NE(stepped[0], stepped[1]) << "the next priority contact";
    EXPECT_EQ(stepped[2], stepped[0]) << "and round again";
    EXPECT_NE(designated, nullptr);
    EXPECT_TRUE(designated && designated->ground_object == targets.site) << "pointing designates the site";
    EXPECT_EQ(reset_key_shown, 1);
    EXPECT_EQ(tracking, 1);
    EXPECT_GT(seen_this_step, 0) << "TRACK while the beam holds it";
    EXPECT_FALSE(track_png.empty());
    EXPECT_GT(texture_lit, 50) << "the picture in the texture";
    EXPECT_EQ(texture_outside, 0) << "and only inside the inner area";
    EXPECT_EQ(hidden_picture, 0);
}
