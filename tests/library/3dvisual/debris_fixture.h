// tests/library/3dvisual/debris_fixture.h
// The fixture island loaded as the game loads it, for the craters, wrecks and fragments, with an
// eye standing south of the flat land looking north and a count of what the scans filed.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/maths/matrix.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/war_zones.h"

namespace test_support {

constexpr int32_t foot = 256;
constexpr int32_t sector = 1 << 22;
// Flat land at sea level with no feature: the island's sector (31, 31), its middle.
constexpr int32_t flat_x = 31 * sector + sector / 2;
constexpr int32_t flat_y = 31 * sector + sector / 2;

struct island_debris : testing::Test {
    skarn::visual_initialisation_record record{};
    skarn::viewpoint eye{};

    void SetUp() override
    {
        load_war_zone(&record, datagen::fixture_war_zone);
        look_north_from(flat_x, flat_y - 2000 * foot, 100 * foot);
    }

    // The eye of the scans, level and facing north.
    void look_north_from(int32_t x, int32_t y, int32_t z)
    {
        eye = {x, y, z, {}};
        skarn::mat_identity_3x3(eye.matrix);
        skarn::set_3d_visual_configuration(&skarn::default_visual_config);
        skarn::initialise_3d_viewpoint(&eye);
        skarn::initialise_object_buffer();
    }

    static int32_t filed(int32_t type)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < skarn::num_buffered_objects; i++)
            n += skarn::object_buffer[i].type == type;
        return n;
    }
};

} // namespace test_support
