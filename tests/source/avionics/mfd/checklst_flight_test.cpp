// tests/source/avionics/mfd/checklst_flight_test.cpp
// The checklist in a headless flight: the air-to-air quick start stands on the island's runway
// with both engines running, so the left DDI starts on the checklist page and the take-off list
// turns green item by item from the first step. The page is saved mid-sequence; then [ steps the
// left DDI on to the fuel page, and the engine page on the right follows the engines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/avionics/mfd/checklst.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/menus/gameflow.h"
#include "source/menus/missions/missions.h"
#include "source/models/display_values.h"
#include "source/models/model.h"
#include "tests/source/avionics/mfd/mfd_page_fixture.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/flight_harness.h"
#include "tests/support/quick_start_flight.h"
#include "tools/datagen/missions.h"

using namespace skarn;
namespace fh = flight_harness;

namespace {

// The take-off items in the page's order.
int32_t* const takeoff_flags[] = {&mfd_takeoff_controls_chk, &mfd_takeoff_wings_chk,   &mfd_takeoff_trim_chk,
                                  &mfd_takeoff_flaps_chk,    &mfd_takeoff_hook_chk,    &mfd_takeoff_harness_chk,
                                  &mfd_takeoff_wlites_chk,   &mfd_takeoff_nws_chk,     &mfd_takeoff_seatarm_chk,
                                  &mfd_takeoff_eject_chk};
constexpr size_t takeoff_items = 10;

// The page drawn on a DDI of the test's own, saved three times the size; its ink.
int32_t draw_page_png(void (*page)(const mfd_viewport&, int32_t), const std::string& name)
{
    screen_record* was = get_active_screen();
    visual_2d_state state;
    store_2d_visual(&state);
    int32_t ink = 0;
    {
        test_support::raster_screen screen{mfd_test::ddi_size, mfd_test::ddi_size};
        const mfd_viewport v{0, 0, mfd_test::ddi_size, mfd_test::ddi_size};
        calculate_mfd_colours(0);
        set_mfd_window(v);
        page(v, 0);
        for (uint16_t p : screen.memory)
            ink += p != 0 && p != mfd_background_colour();
        mfd_test::save_tripled_png(screen, name);
    }
    if (was)
        set_active_screen(was);
    restore_2d_visual(&state);
    return ink;
}

} // namespace

TEST(checklist_flight, the_take_off_list_turns_green_item_by_item_on_the_runway)
{
    const datagen::quick_start_mission& m = datagen::quick_start_missions[0];
    ASSERT_EQ(m.number, 1) << "a runway start";
    file_tree user;
    fh::set_up(user);
    test_support::alias_deck_shapes();
    initialise_missions(nullptr, 0);
    ASSERT_EQ(test_support::load_as_launched(m), 1);

    // Per frame: the left page, the take-off timer and flags.
    struct frame_state {
        int32_t left, right;
        float timer;
        int32_t done[takeoff_items];
        double left_n2;
    };
    std::vector<frame_state> frames;
    int32_t on_ground = 0, running = 0;
    fh::frame_end = [&](fh::trace_line&) {
        frame_state s{pilot_lhs_mfd_mode, pilot_rhs_mfd_mode, takeoff_mfd_chk_timer, {}, mfd_display_values[mfd_n2]};
        for (size_t i = 0; i < takeoff_items; i++)
            s.done[i] = *takeoff_flags[i];
        if (frames.empty()) {
            on_ground = model.ground.on_ground;
            running = model.engine.engines[0].running && model.engine.engines[1].running;
        }
        frames.push_back(s);
    };
    int32_t mid_ink = 0, fuel_ink = 0, engine_ink = 0;
    fh::add_frames(50, 10);         // 2.5 s
    fh::add_action([&] { mid_ink = draw_page_png(mfd_checklist, "checklst_flight_mid_sequence"); });
    fh::add_frames(170, 10);        // past the sequence's 10 s
    fh::add_key(0x1A);              // [: radar
    fh::add_frames(2, 10);
    fh::add_key(0x1A);              // [: past the engine page the right DDI shows, to fuel
    fh::add_frames(4, 10);
    fh::add_action([&] {
        fuel_ink = draw_page_png(mfd_fuel_sys, "checklst_flight_fuel");
        engine_ink = draw_page_png(mfd_eng_monitor, "checklst_flight_engine");
    });
    fh::add_frames(2, 10);
    fh::fly();
    test_support::clear_quick_start_flight();
    deinitialise_missions();
    set_game_flow(game_flow_none);

    EXPECT_EQ(fh::waits_left_open, 0);
    ASSERT_GT(frames.size(), 220u);
    EXPECT_EQ(on_ground, 1);
    EXPECT_EQ(running, 1);
    EXPECT_EQ(frames.front().left, mfd_page_checklist);
    EXPECT_EQ(frames.front().right, mfd_page_engine);

    // Until the first step on the ground with the engines running (the timer still 0) every item
    // is done; then each timed item opens and turns green once, never to go red again, in the
    // order of its time: lights, trim, wings, controls, harness, steering, eject, seat.
    size_t start = 0;
    while (start < frames.size() && frames[start].timer == 0)
        start++;
    ASSERT_LT(start, 10u) << "the sequence starts at once";
    std::vector<int32_t> green_at(takeoff_items, -1);
    for (size_t f = start; f < frames.size(); f++)
        for (size_t i = 0; i < takeoff_items; i++) {
            if (frames[f].done[i] && green_at[i] < 0)
                green_at[i] = static_cast<int32_t>(f);
            if (!frames[f].done[i] && green_at[i] >= 0 && i != 3 && i != 4)
                ADD_FAILURE() << "item " << i << " went red again at frame " << f;
        }
    const size_t order[] = {6, 2, 1, 0, 5, 7, 9, 8};
    const double wanted[] = {2.2, 2.0, 1.6, 0, 0, 2.3, 0.5, 2.7, 7.0, 3.8};
    for (size_t k = 0; k < 8; k++) {
        const size_t i = order[k];
        ASSERT_GE(green_at[i], 0) << "item " << i << " turned green";
        EXPECT_GT(green_at[i], static_cast<int32_t>(start)) << "item " << i << " was open when the sequence began";
        if (k > 0) {
            EXPECT_GT(green_at[i], green_at[order[k - 1]]) << "item " << i << " after item " << order[k - 1];
        }
        const float t = frames[green_at[i]].timer;
        EXPECT_GE(t, wanted[i] - 1e-4) << "item " << i;
        EXPECT_LT(t, wanted[i] + 0.3) << "item " << i;
    }
    EXPECT_EQ(takeoff_mfd_chk_complete, 1);
    // [ stepped the left DDI to the fuel page, while the right kept the engines.
    EXPECT_EQ(frames.back().left, mfd_page_fuel);
    EXPECT_EQ(frames.back().right, mfd_page_engine);
    EXPECT_GT(frames.back().left_n2, 0.0) << "the engine page reads running engines";
    EXPECT_GT(mid_ink, 300);
    EXPECT_GT(fuel_ink, 300);
    EXPECT_GT(engine_ink, 300);
}
