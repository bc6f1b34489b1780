// tests/source/drone/flols_frame_test.cpp
// The carrier's landing aid seen at dusk from an aircraft a mile out on the glideslope: the
// centre cell lit between the datum lamps, for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/mobile.h"
#include "library/fx/lights.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/flols.h"
#include "source/models/model.h"
#include "tests/support/approach_setup.h"
#include "tests/support/engine_frame.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/shapes.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t width = 640, height = 480;
constexpr int32_t foot = test_support::approach_foot, nm = test_support::approach_nm;
constexpr int32_t sea = 16 << 22;       // open sea, far from the island

struct lens_frame : test_support::approach_setup {
    visual_initialisation_record record{};
    object_3d_instance ship{};
    viewpoint ship_world{};

    void SetUp() override
    {
        test_support::load_war_zone(&record, datagen::fixture_war_zone);
        approach_setup::SetUp();
        load_warzone_light_tables(0);
        set_3d_viewport(0, 0, width, height);
        visual_configuration_record config = default_visual_config;
        config.light_pitch = static_cast<binary_angle>(-3 * 11930465);
        set_3d_visual_configuration(&config);
        ship_world = {sea, sea, 0, {}};
        mat_identity_3x3(ship_world.matrix);
        construct_3d_object(datagen::carrier_shape, &ship, &ship_world, nullptr);
        place_mobile_object(&ship);
    }
    void TearDown() override
    {
        remove_mobile_object(&ship);
        destruct_3d_object(&ship);
        approach_setup::TearDown();
    }
};

} // namespace

TEST_F(lens_frame, a_mile_out_on_the_glideslope_the_centre_cell_shows_with_the_datum)
{
    // The landing point on the deck abeam the lens; the player a mile astern of it on 3 degrees.
    const int32_t lens_x = sea + datagen::landing_aid_x * datagen::object_unit;
    const int32_t lens_y = sea + datagen::landing_aid_y * datagen::object_unit;
    const int32_t deck = datagen::carrier_deck_height;
    route({{waypoint_carrier_approach, sea, lens_y - 5 * nm, 1500 * foot}, {waypoint_carrier_landing, sea, lens_y, deck}});
    player.object.shape = 1318;
    player.position = {sea, lens_y - nm, deck + static_cast<int32_t>(nm * std::tan(3.0 * 3.14159265358979 / 180.0)), {}};
    initialise_flols_lights_status();
    carrier_contents.landing_in_progress = 1;
    update_flols(&carrier_contents, &player);
    for (int32_t c = 8; c <= 16; c++)
        EXPECT_EQ(m_light[c].on, c == 10 || c == 13 || c == 14 ? 1 : 0) << c;

    // The pilot's eye on the lens through a narrow field of view.
    viewpoint eye{player.position.x, player.position.y, player.position.z, {}};
    const double dx = lens_x - eye.x, dy = lens_y - eye.y, dz = deck + 60.0 * datagen::object_unit - eye.z;
    const double heading = std::atan2(dx, dy), pitch = std::atan2(dz, std::sqrt(dx * dx + dy * dy));
    get_transformation_matrix(static_cast<binary_angle>(static_cast<int64_t>(heading / 3.14159265358979 * 2147483648.0)),
                              static_cast<binary_angle>(static_cast<int64_t>(pitch / 3.14159265358979 * 2147483648.0)),
                              0, eye.matrix);
    set_view_fov(1.0);
    std::vector<uint16_t> frame = test_support::draw_engine_frame(&eye, 0xFF202838u, width, height);
    test_support::save_frame_png(frame, width, height, "lens_one_mile");
    // One lamp of the centre cell and two on each side of the datum.
    EXPECT_EQ(m_num_lights, 5);
    // Green (datum) and amber (cell) light near the middle of the picture.
    int32_t green = 0, amber = 0;
    for (int32_t y = height / 2 - 60; y < height / 2 + 60; y++)
        for (int32_t x = width / 2 - 120; x < width / 2 + 120; x++) {
            uint16_t p = frame[static_cast<size_t>(y) * width + x];
            int32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
            green += g > 40 && r < 20 && b < 20;
            amber += r > 24 && g > 30 && g < 58 && b < 12;
        }
    EXPECT_GT(green, 0);
    EXPECT_GT(amber, 0);
}
