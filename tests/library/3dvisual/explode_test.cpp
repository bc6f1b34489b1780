// tests/library/3dvisual/explode_test.cpp
#include "library/3dvisual/explode.h"

#include <gtest/gtest.h>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/terrain.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

// Takes explosions through their life in explosion_buffer: creation in a ring slot, movement and
// frame changes in the update, filing by the scan, and drawing. The tests set visual_delta_time by
// hand for each update and read the global records directly. Scanning and drawing are checked
// apart, the scan by what it puts in object_buffer and the drawing by an entry built here. A new
// explosion needs one update before it has a picture to draw.
constexpr int32_t foot = 256;
// 4194304 units, which is 16384 feet.
constexpr int32_t sector = 1 << 22;

// The fixture island loaded as the game loads it, and an eye over its middle looking north.
struct explosions : testing::Test {
    visual_initialisation_record record{};
    viewpoint eye{};

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        set_3d_viewport(0, 0, 640, 480);
        skarn::srand(3);
        look_from(1000 * foot);
    }

    void look_from(int32_t z)
    {
        // The assignment clears the matrix, so it has to be built again before the viewpoint is
        // passed on.
        eye = {31 * sector, 30 * sector, z, {}};
        get_transformation_matrix(0, 0, 0, eye.matrix);
        initialise_3d_viewpoint(&eye);
    }

    // The distance is in feet, but z is an absolute height in world units: 100 feet adds 25600 to
    // y.
    vec3d ahead(int32_t feet, int32_t z) const { return {eye.x, eye.y + feet * foot, z}; }

    static void step(double seconds)
    {
        // A time step is a fraction of a second scaled to the largest int32_t, so 0.05 becomes
        // 107374182. More than one second would not fit.
        visual_delta_time = static_cast<int32_t>(seconds * 2147483647.0);
        update_explosions();
    }

    static int32_t drawn(explosion_record* e)
    {
        // The entry is made by hand, so the drawing is reached even for an explosion that the scan
        // would leave out.
        object_buffer_entry entry{};
        entry.type = object_explosion;
        entry.data.explosion.explosion = e;
        EXPECT_EQ(D3DBeginScene(), 0);
        platform::clear_device_log();
        draw_explosion(&entry);
        D3DEndScene();
        return static_cast<int32_t>(test_support::calls_of(platform::device_call::draw_primitive).size());
    }
};

} // namespace

TEST_F(explosions, move_with_their_velocity_and_never_sink_into_the_ground)
{
    // On the island's highest hill, so that the floor is the terrain's and not the sea's.
    int32_t x = datagen::island_hills[0].x << 20, y = datagen::island_hills[0].y << 20;
    int32_t ground = get_terrain_elevation(x, y);
    ASSERT_GT(ground, 0);
    vec3d low = {x, y, ground - 5000}, high = {x, y, ground + 100000};
    vec3d velocity = {20000, 0, 0};
    create_air_explosion(&low, 2560, nullptr);
    create_air_explosion(&high, 2560, &velocity);
    step(0.05);
    // The explosion began 5000 below the ground and is lifted until its centre stands its own
    // size, 2560, above it.
    EXPECT_EQ(explosion_buffer[0].z, ground + 2560);
    EXPECT_EQ(explosion_buffer[0].x, x);
    EXPECT_EQ(explosion_buffer[0].y, y);
    EXPECT_EQ(explosion_buffer[1].x, x + per_second_step(20000));
    EXPECT_EQ(explosion_buffer[1].z, ground + 100000);
    for (int i = 0; i < 5; i++)
        step(0.05);
    EXPECT_EQ(explosion_buffer[0].x, x);
    // Six updates have run. The first takes the frame from -1 to 0 and the sixth to 5.
    EXPECT_EQ(explosion_buffer[0].frame, 5);
}

TEST_F(explosions, the_ring_replaces_the_oldest_and_ignores_positions_off_the_map)
{
    // One more explosion than the ring holds: the last goes into slot 0 over the oldest, and slot
    // 1 keeps the one made at 101 feet.
    for (int32_t i = 0; i <= explosion_buffer_size; i++) {
        vec3d at = ahead(100 + i, 20000);
        create_air_explosion(&at, 1000, nullptr);
    }
    EXPECT_EQ(next_explosion, 1);
    EXPECT_EQ(explosion_buffer[0].y, eye.y + (100 + explosion_buffer_size) * foot);
    EXPECT_EQ(explosion_buffer[1].y, eye.y + 101 * foot);
    // 0x10000000 is 64 sectors from the origin. A refused position must not use up a slot, so
    // next_explosion stays at 1.
    vec3d off = {eye.x, 0x10000000, 20000};
    create_air_explosion(&off, 1000, nullptr);
    EXPECT_EQ(next_explosion, 1);
    EXPECT_EQ(explosion_buffer[0].frame, -1);
    EXPECT_LT(explosion_buffer[0].angle / angle_per_degree, 360u);
    EXPECT_EQ(explosion_buffer[0].angle % angle_per_degree, 0u);
}

TEST_F(explosions, are_filed_by_their_own_cloud_rule)
{
    constexpr int32_t base = 3840000, top = 5120000;
    // The layer runs from 15000 to 20000 feet. An explosion inside it is left out even for an eye
    // inside it, while one above the top is filed for that same eye.
    struct { const char* view; int32_t eye_z, z; bool filed; } cases[] = {
        {"below the base", 1000 * foot, base - 1000, true},
        {"above the base seen from below", 1000 * foot, base + 1000, false},
        {"above the top from inside the layer", base + 10000, top + 1000, true},
        {"inside the layer from inside it", base + 10000, base + 20000, false},
        {"above the top seen from above", top + 50000, top + 1000, true},
    };
    for (auto c : cases) {
        // Emptying the ring puts each case's explosion in slot 0, where the checks look for it.
        initialise_explosions();
        look_from(c.eye_z);
        vec3d at = ahead(2000, c.z);
        create_air_explosion(&at, 1000, nullptr);
        initialise_object_buffer();
        scan_explosions();
        // Stops here on a wrong count, so that entry 0 is not read when nothing was filed.
        ASSERT_EQ(num_buffered_objects, c.filed ? 1 : 0) << c.view;
        if (c.filed) {
            EXPECT_EQ(object_buffer[0].type, object_explosion);
            EXPECT_EQ(object_buffer[0].data.explosion.explosion, &explosion_buffer[0]);
        }
    }
}

TEST_F(explosions, show_frames_0_to_14_and_end_at_15)
{
    vec3d at = ahead(2000, eye.z);
    create_air_explosion(&at, 4000, nullptr);
    explosion_record* e = &explosion_buffer[0];
    EXPECT_EQ(drawn(e), 0);
    for (int32_t frame = 0; frame < explosion_frames; frame++) {
        // The frame moves on once an update whatever the time step: 0.01 seconds advances it as
        // far as 0.05 does in the movement test.
        step(0.01);
        ASSERT_EQ(e->type, explosion_animated);
        EXPECT_EQ(e->frame, frame);
        EXPECT_EQ(drawn(e), 1) << frame;
        EXPECT_EQ(lasttexture, DDGetTexTextures()->slots[explode_index + frame].texture_in_use);
        // Two feet beyond the point, in white, the size whatever the frame.
        EXPECT_EQ(quad[0].fy, static_cast<float>(2000 * foot + 512));
        EXPECT_EQ(quad[0].colour, 0xFFFFFFFFu);
    }
    step(0.01);
    EXPECT_EQ(e->type, explosion_free);

    // Night vision draws it green; behind the eye it is not drawn.
    create_air_explosion(&at, 4000, nullptr);
    // The ring has moved on, so the new explosion is in slot 1 although slot 0 is free again.
    e = &explosion_buffer[1];
    step(0.01);
    visual_configuration.flags |= visual_night_vision;
    EXPECT_EQ(drawn(e), 1);
    EXPECT_EQ(quad[0].colour, 0xFF00FF00u);
    // The point is 1000 units behind the eye, so the 512 added to its depth for drawing still
    // leaves it behind.
    e->y = eye.y - 1000;
    EXPECT_EQ(drawn(e), 0);
}

TEST_F(explosions, an_unknown_type_is_fatal_in_the_update_and_the_drawing)
{
    explosion_buffer[9].type = 2;
    // EXPECT_EXIT runs its statement in a child process, so the exit does not end the test and the
    // bad record is still there for the drawing check.
    EXPECT_EXIT(step(0.05), testing::ExitedWithCode(255), "Invalid explosion type\\.");
    EXPECT_EXIT(drawn(&explosion_buffer[9]), testing::ExitedWithCode(255), "Invalid explosion type\\.");
}
