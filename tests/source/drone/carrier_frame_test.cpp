// tests/source/drone/carrier_frame_test.cpp
// The carrier drawn over the fixture sea with its deck machinery moved: deflector 3 up and lift 0
// halfway down, for a person to look at.
#include <gtest/gtest.h>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/mobile.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "source/drone/carrier_control.h"
#include "source/drone/catapults.h"
#include "source/drone/dheader.h"
#include "source/gameloop.h"
#include "tests/support/engine_frame.h"
#include "tests/support/mission_builder.h"
#include "tests/support/drone_scene.h"

using namespace skarn;

TEST(carrier_frame, shows_the_deck_with_a_raised_deflector_and_a_lowered_lift)
{
    constexpr int32_t width = 640, height = 480, foot = 256;
    visual_initialisation_record record{};
    test_support::load_drone_scene(&record, width, height);
    const int32_t sea = 0x4000000;
    drone_record* carrier = test_support::make_drone(test_support::make_task(1, 23), 1250, sea, sea, 0);
    mat_identity_3x3(carrier->position.matrix);
    // The object has to be in the scene before it is drawn, and it is taken out again at the end.
    place_mobile_object(&carrier->object);
    carrier_contents.carrier = carrier;
    initialise_catapults(&carrier_contents);
    // Gives the deck machinery code the model whose parts it moves. It is reset to null before the
    // object is removed, so the global does not keep pointing at it.
    carrier_model_3d = &carrier->object;
    carrier_contents.catapults[3].deflector_up = 1;
    carrier_contents.catapults[0].lift_height = lift_lowest / 2;
    carrier_contents.catapults[0].lift_up = 0;
    frame_time = 0.1;
    accelerated_time = 1;
    // Thirty frames of 0.1 s give the deflector three seconds to rise, to 0.9425 radians or 54
    // degrees.
    for (int i = 0; i < 30; ++i)
        update_JBDs(&carrier_contents);
    // With no time passing, the lift is drawn at the height set above instead of travelling on
    // from it.
    frame_time = 0;
    update_lifts(&carrier_contents);
    raise_those_barriers(&carrier_contents);
    rotate_that_radar(&carrier_contents);
    maintain_3d_object(&carrier->object);
    EXPECT_NEAR(jbd_angle3, 0.942477796077, 1e-9);
    // The lift part's height is measured from 16640, which is 65 ft, so half of lift_lowest is
    // added to that.
    EXPECT_EQ(carrier->object.sub_objects[16]->relative->z, lift_lowest / 2 + 16640);

    // From 250 ft up, 500 ft off the starboard quarter, looking forward and down at the deck.
    viewpoint eye{sea + 420 * foot, sea - 520 * foot, 250 * foot, {}};
    get_transformation_matrix(static_cast<binary_angle>(-35 * 11930465), static_cast<binary_angle>(-20 * 11930465), 0,
                              eye.matrix);
    std::vector<uint16_t> frame = test_support::draw_engine_frame(&eye, 0xFF000000u, width, height);
    test_support::save_frame_png(frame, width, height, "carrier_deck");
    size_t lit = 0;
    // A pixel counts when it is not black; more than a quarter of the 307,200 must be lit.
    for (uint16_t p : frame)
        lit += p != 0;
    EXPECT_GT(lit, frame.size() / 4);
    carrier_model_3d = nullptr;
    remove_mobile_object(&carrier->object);
}
