// tests/source/drone/steam_frame_test.cpp
// An aircraft a second into its run from catapult 0, steam trailing it down the track, drawn
// over the fixture sea for a person to look at.
#include <gtest/gtest.h>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "source/drone/carrier_control.h"
#include "source/drone/catapults.h"
#include "source/drone/deck_planes.h"
#include "source/drone/dheader.h"
#include "source/drone/steam.h"
#include "source/gameloop.h"
#include "tests/support/engine_frame.h"
#include "tests/support/mission_builder.h"
#include "tests/support/drone_scene.h"

using namespace skarn;

TEST(steam_frame, trails_an_aircraft_launched_from_catapult_0)
{
    constexpr int32_t width = 640, height = 480, foot = 256;
    visual_initialisation_record record{};
    test_support::load_drone_scene(&record, width, height);
    initialise_smoke();
    const int32_t sea = 0x4000000;
    task_record* task = test_support::make_task(1, 23);
    drone_record* carrier = test_support::make_drone(task, 1250, sea, sea, 0);
    mat_identity_3x3(carrier->position.matrix);
    place_mobile_object(&carrier->object);
    carrier_contents.carrier = carrier;
    initialise_catapults(&carrier_contents);
    carrier_model_3d = &carrier->object;
    drone_record* aircraft = test_support::make_drone(task, 453, sea, sea, 0);
    aircraft->flags |= drone_flag_parked_on_deck;
    place_mobile_object(&aircraft->object);
    carrier_object_slot& slot = carrier_contents.aircraft[0];
    slot.drone = aircraft;
    catapult_record& c = carrier_contents.catapults[0];
    slot.deck_x = c.launch_x;
    slot.deck_y = c.launch_y;
    draw_the_steam_on_one = 0;
    first_time_thru_one = 1;
    start_catapult_steam(0, 0);
    frame_time = 0.05;
    delta_time = 0x7FFFFFFF / 20;
    accelerated_time = 1;
    // A second and a half of the run at 120 kt along the catapult.
    const binary_angle along = iarctan360f(launch_end_points[0][0] - c.launch_x, launch_end_points[0][1] - c.launch_y);
    for (int step = 0; step < 30; ++step) {
        slot.deck_x = c.launch_x + q31_mul(step * 2592, table_sine(along));
        slot.deck_y = c.launch_y + q31_mul(step * 2592, table_cosine(along));
        aircraft->heading = along;
        place_deck_object_in_world(carrier, &slot, aircraft);
        get_transformation_matrix(aircraft->heading, 0, 0, aircraft->position.matrix);
        draw_steam(&carrier_contents);
        update_3d_visual(delta_time);
    }
    ASSERT_EQ(draw_the_steam_on_one, 1) << "still short of the stop line";
    ASSERT_NE(c.steam, nullptr);
    int32_t steam_puffs = 0;
    for (const smoke_record& p : smoke_buffer)
        steam_puffs += p.type == puff_smoke && p.kind == smoke_steam;
    EXPECT_GT(steam_puffs, 20);
    // From 25 ft above the deck, off the starboard bow, looking aft along the track. The steam is
    // drawn without depth writes in range order, so the eye stands farther from the carrier's
    // origin than from the puffs: the deck is drawn first and the steam on it.
    viewpoint eye{sea + 120 * foot, sea + 600 * foot, 90 * foot, {}};
    get_transformation_matrix(static_cast<binary_angle>(197u * 11930465u), static_cast<binary_angle>(-8 * 11930465), 0,
                              eye.matrix);
    std::vector<uint16_t> frame = test_support::draw_engine_frame(&eye, 0xFF000000u, width, height);
    test_support::save_frame_png(frame, width, height, "catapult_steam");
    carrier_model_3d = nullptr;
    slot.drone = nullptr;
    remove_mobile_object(&aircraft->object);
    remove_mobile_object(&carrier->object);
    deinitialise_smoke();
}
