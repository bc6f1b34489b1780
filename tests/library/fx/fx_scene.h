// tests/library/fx/fx_scene.h
// The effects' test scene: the game's display and textures from the generated tree, a small
// device of its own with a render-state cache that knows nothing yet, and the engine started
// without a world.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/direct3d/d3dscene.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "tests/support/display_setup.h"

namespace fx_test {

constexpr int32_t width = 320, height = 240;

struct fx_scene : testing::Test {
    std::vector<uint16_t> colour = std::vector<uint16_t>(width * height);
    std::vector<float> depth = std::vector<float>(width * height);
    skarn::visual_initialisation_record record{};

    void SetUp() override
    {
        skarn::initialise_maths_library();
        test_support::load_game_textures();
        platform::colour_target c = {colour.data(), width * 2, width, height};
        platform::depth_target d = {depth.data(), width * 4, width, height};
        ASSERT_EQ(platform::create_device(platform::hal_device_guid, c, &d), platform::device_ok);
        for (uint32_t& s : skarn::current_state)
            s = skarn::render_state_unknown;
        skarn::lasttexture = 0;
        skarn::set_3d_viewport(0, 0, width, height);
        skarn::initialise_3d_visual(&record);
    }
    void TearDown() override { platform::release_device(); }
};

} // namespace fx_test
