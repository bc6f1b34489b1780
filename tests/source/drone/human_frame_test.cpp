// tests/source/drone/human_frame_test.cpp
// Soldiers kneeling and aiming and a deck crew member signalling, posed from the generated
// movement files and drawn over the fixture sea, for a person to look at.
#include <gtest/gtest.h>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/mobile.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "source/drone/dheader.h"
#include "source/drone/drone.h"
#include "source/drone/human_moves.h"
#include "source/drone/humans.h"
#include "source/drone/movement_files.h"
#include "source/gameloop.h"
#include "tests/support/engine_frame.h"
#include "tests/support/mission_builder.h"
#include "tests/support/drone_scene.h"

using namespace skarn;

TEST(human_frame, shows_soldiers_kneeling_and_aiming_and_a_crew_member_signalling)
{
    constexpr int32_t width = 640, height = 480, foot = 256;
    visual_initialisation_record record{};
    test_support::load_drone_scene(&record, width, height);
    initialise_manipulation_data();
    const int32_t sea = 0x4000000;
    task_record* task = test_support::make_task(1, 1);
    struct {
        int32_t shape, dx, sequence, clock;
        binary_angle heading;
    } figures[] = {
        {916, -14, 33, 0, 0x20000000u},     // okneel: kneeling, aiming
        {917, -5, 39, 0, 0x30000000u},      // oshoot: standing, aiming
        {919, 4, 31, 1000, 0xE0000000u},    // ikneel at its end
        {1661, 13, 78, 500, 0xC0000000u},   // dirleft: signalling
    };
    std::vector<drone_record*> drawn;
    for (const auto& f : figures) {
        drone_record* d = test_support::make_drone(task, f.shape, sea + f.dx * foot, sea, 0);
        d->heading = f.heading;
        human_record* h = get_human_record(d);
        ASSERT_NE(h, nullptr);
        ASSERT_NE(h->joint_matrices[0], nullptr) << f.shape << " has its skeleton";
        h->sequence = f.sequence;
        h->animation_clock = f.clock;
        operate_human_body(d);
        maintain_3d_object(&d->object);
        place_mobile_object(&d->object);
        drawn.push_back(d);
    }
    // The flash-hidden weapon's flash is off its item at rest.
    human_record* soldier = get_human_record(drawn[0]);
    ASSERT_NE(soldier->item, nullptr);
    EXPECT_NE(soldier->flash_part, nullptr);
    EXPECT_EQ(soldier->item->sub_objects[0], nullptr);

    // From 10 ft up and 40 ft back, looking north at the figures.
    viewpoint eye{sea, sea - 40 * foot, 8 * foot, {}};
    get_transformation_matrix(0, static_cast<binary_angle>(-8 * 11930465), 0, eye.matrix);
    std::vector<uint16_t> frame = test_support::draw_engine_frame(&eye, 0xFF000000u, width, height);
    test_support::save_frame_png(frame, width, height, "humans_posed");
    size_t lit = 0;
    for (uint16_t p : frame)
        lit += p != 0;
    EXPECT_GT(lit, frame.size() / 50);
    for (drone_record* d : drawn)
        remove_mobile_object(&d->object);
}
