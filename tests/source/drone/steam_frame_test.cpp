// tests/source/drone/steam_frame_test.cpp
// An aircraft a second into its run from catapult 0, steam trailing it down the track, drawn
// over the fixture sea for a person to look at.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/smoke.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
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

namespace {

constexpr int32_t width = 640, height = 480, foot = 256;
constexpr int32_t sea = 0x4000000;
constexpr uint32_t degree = 11930465u;

// The carrier heading north over the fixture sea, its catapults set up, and an aircraft in a slot
// of the deck for each catapult that launches.
struct steam_frame : testing::Test {
    visual_initialisation_record record{};
    task_record* task = nullptr;
    drone_record* carrier = nullptr;
    std::vector<drone_record*> aircraft;

    void SetUp() override
    {
        test_support::load_drone_scene(&record, width, height);
        // The flight's display, with its depth buffer.
        DDSetZBufferStatus(1);
        ASSERT_TRUE(platform::target_has_depth());
        initialise_smoke();
        task = test_support::make_task(1, 23);
        carrier = test_support::make_drone(task, 1250, sea, sea, 0);
        mat_identity_3x3(carrier->position.matrix);
        place_mobile_object(&carrier->object);
        carrier_contents.carrier = carrier;
        initialise_catapults(&carrier_contents);
        carrier_model_3d = &carrier->object;
        frame_time = 0.05;
        delta_time = 0x7FFFFFFF / 20;
        accelerated_time = 1;
    }
    void TearDown() override
    {
        carrier_model_3d = nullptr;
        for (size_t i = 0; i < aircraft.size(); i++) {
            carrier_contents.aircraft[i].drone = nullptr;
            remove_mobile_object(&aircraft[i]->object);
        }
        remove_mobile_object(&carrier->object);
        deinitialise_smoke();
        DDSetZBufferStatus(0);
    }

    // The catapult's track as a ship-relative heading.
    static binary_angle along(const catapult_record& c, int32_t catapult)
    {
        return iarctan360f(launch_end_points[catapult][0] - c.launch_x, launch_end_points[catapult][1] - c.launch_y);
    }

    // A second and a half of the runs at 120 kt along the catapults (slot i on catapult i), the
    // steam of each channel trailing its aircraft.
    void launch(std::initializer_list<int32_t> catapults)
    {
        for (int32_t k : catapults) {
            drone_record* d = test_support::make_drone(task, 453, sea, sea, 0);
            d->flags |= drone_flag_parked_on_deck;
            place_mobile_object(&d->object);
            aircraft.push_back(d);
            carrier_object_slot& slot = carrier_contents.aircraft[k];
            slot.drone = d;
            slot.deck_x = carrier_contents.catapults[k].launch_x;
            slot.deck_y = carrier_contents.catapults[k].launch_y;
        }
        draw_the_steam_on_one = draw_the_steam_on_two = 0;
        first_time_thru_one = first_time_thru_two = 1;
        for (int32_t k : catapults)
            start_catapult_steam(k, k);
        for (int step = 0; step < 30; ++step) {
            for (int32_t k : catapults) {
                const catapult_record& c = carrier_contents.catapults[k];
                carrier_object_slot& slot = carrier_contents.aircraft[k];
                const binary_angle a = along(c, k);
                slot.deck_x = c.launch_x + q31_mul(step * 2592, table_sine(a));
                slot.deck_y = c.launch_y + q31_mul(step * 2592, table_cosine(a));
                slot.drone->heading = a;
                place_deck_object_in_world(carrier, &slot, slot.drone);
                get_transformation_matrix(slot.drone->heading, 0, 0, slot.drone->position.matrix);
            }
            draw_steam(&carrier_contents);
            update_3d_visual(delta_time);
        }
    }

    static int32_t steam_puffs()
    {
        int32_t n = 0;
        for (const smoke_record& p : smoke_buffer)
            n += p.type == puff_smoke && p.kind == smoke_steam;
        return n;
    }
};

} // namespace

TEST_F(steam_frame, trails_an_aircraft_launched_from_catapult_0)
{
    launch({0});
    ASSERT_EQ(draw_the_steam_on_one, 1) << "still short of the stop line";
    ASSERT_NE(carrier_contents.catapults[0].steam, nullptr);
    EXPECT_GT(steam_puffs(), 20);
    // From 25 ft above the deck, off the starboard bow, looking aft along the track.
    viewpoint eye{sea + 120 * foot, sea + 600 * foot, 90 * foot, {}};
    get_transformation_matrix(static_cast<binary_angle>(197u * degree), static_cast<binary_angle>(-8 * int32_t{degree}),
                              0, eye.matrix);
    std::vector<uint16_t> frame = test_support::draw_engine_frame(&eye, 0xFF000000u, width, height);
    test_support::save_frame_png(frame, width, height, "catapult_steam");
}

// The player waiting on catapult 3 sees the bow catapults' steam ahead over the deck, though the
// puffs lie farther from the eye than the carrier's origin.
TEST_F(steam_frame, shows_the_bow_catapults_steam_from_the_seat_on_catapult_3)
{
    launch({0, 1});
    ASSERT_EQ(draw_the_steam_on_one, 1);
    ASSERT_EQ(draw_the_steam_on_two, 1);
    ASSERT_GT(steam_puffs(), 40);
    const catapult_record& c3 = carrier_contents.catapults[3];
    // The pilot's eye 10 ft over the deck on catapult 3, looking along its track and a little down.
    viewpoint eye{sea + c3.launch_x, sea + c3.launch_y, carrier->position.z + deck_height + 10 * foot, {}};
    get_transformation_matrix(along(c3, 3), static_cast<binary_angle>(-3 * int32_t{degree}), 0, eye.matrix);
    ASSERT_LT(eye.y, sea + launch_end_points[0][1]) << "the bow lies ahead";
    std::vector<uint16_t> with = test_support::draw_engine_frame(&eye, 0xFF000000u, width, height);
    test_support::save_frame_png(with, width, height, "catapult_steam_from_the_seat");
    deinitialise_smoke();
    std::vector<uint16_t> without = test_support::draw_engine_frame(&eye, 0xFF000000u, width, height);
    int32_t changed = 0;
    for (size_t i = 0; i < with.size(); i++)
        changed += with[i] != without[i];
    EXPECT_GT(changed, 400) << "steam pixels over the deck";
}
