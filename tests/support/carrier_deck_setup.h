// tests/support/carrier_deck_setup.h
// A carrier of shape 1250 over the generated shape library with its deck record ready, and deck
// aircraft put straight into the slots, for the deck control's tests.
#pragma once
#include <gtest/gtest.h>

#include "library/maths/trig.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/catapults.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/parking.h"
#include "source/drone/task.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "tests/support/carrier_layout.h"
#include "tests/support/mission_builder.h"

namespace test_support {

// Builds a carrier under a task of its own, enters it in the shared carrier_contents record and
// readies the catapults and parking spaces from that record. Tests then fill slots with
// put_aircraft, bypassing the mission loader. The state is global, so TearDown clears it for the
// next test.
struct carrier_deck_fixture : testing::Test {
    drone_shapes shapes;
    skarn::task_record* player_task = nullptr;
    skarn::task_record* other_task = nullptr;
    skarn::drone_record* carrier = nullptr;
    skarn::viewpoint player_view{};

    void SetUp() override
    {
        using namespace skarn;
        initialise_drone_headers();
        player_task = make_task(1, 5);
        // Made with the same arguments as player_task, so being the user's task is what sets the
        // two apart.
        other_task = make_task(1, 5);
        set_user_task(player_task);
        carrier = make_carrier(make_task(1, 23));
        clear_carrier_data();
        // Entered after the clearing and before the two calls below, which take this record.
        carrier_contents.carrier = carrier;
        initialise_catapults(&carrier_contents);
        initialise_parking_spaces(&carrier_contents);
        mat_identity_3x3(carrier->position.matrix);
        mat_identity_3x3(player_view.matrix);
        model_vp = &player_view;
        frame_time = 0.01;
        accelerated_time = 1;
        // The same 0.01 as frame_time, as a fraction of 0x7FFFFFFF: 21474836 after truncation.
        // Change both together.
        delta_time = static_cast<int32_t>(0.01 * 0x7FFFFFFF);
    }
    void TearDown() override
    {
        // model_vp points into this fixture and would dangle once it is destroyed.
        skarn::model_vp = nullptr;
        skarn::clear_carrier_data();
        skarn::initialise_carrier_mission_data();
    }
    // A deck aircraft of the task straight into a slot.
    skarn::drone_record* put_aircraft(int32_t slot, skarn::task_record* task, int32_t x = 0, int32_t y = 0)
    {
        skarn::drone_record* d = make_drone(task, 453);
        // The slot index is not range-checked, and fields other than these three keep their
        // values.
        skarn::carrier_object_slot& s = skarn::carrier_contents.aircraft[slot];
        s.drone = d;
        s.deck_x = x;
        s.deck_y = y;
        return d;
    }
};

inline skarn::binary_angle degrees(double d)
{
    // The scaled angle must fit int32_t; its fraction is dropped towards zero.
    return static_cast<skarn::binary_angle>(static_cast<int32_t>(d * skarn::angle_per_degree));
}

} // namespace test_support
