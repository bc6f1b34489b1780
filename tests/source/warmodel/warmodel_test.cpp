// tests/source/warmodel/warmodel_test.cpp
#include "source/warmodel/warmodel.h"

#include <gtest/gtest.h>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/mobile.h"

using namespace skarn;

TEST(war_model_hooks, note_each_place_and_remove_the_map_makes)
{
    initialise_mobile_object_map();
    set_user_place_mobile_object(war_model_place_mobile_object);
    set_user_remove_mobile_object(war_model_remove_mobile_object);
    viewpoint world = {5 << 22, 6 << 22, 0, {}};
    object_3d_instance instance{};
    instance.world = &world;
    place_mobile_object(&instance);
    move_mobile_object(&instance, 1 << 22, 0, 0);
    remove_mobile_object(&instance);
    ASSERT_EQ(war_model_hook_call_count, 4);
    int32_t placed[] = {1, 0, 1, 0};
    for (int32_t i = 0; i < 4; i++) {
        EXPECT_EQ(war_model_hook_calls[i].instance, &instance);
        EXPECT_EQ(war_model_hook_calls[i].placed, placed[i]) << i;
    }
    deinitialise_mobile_object_map();
    EXPECT_EQ(user_place_mobile_object, nullptr);
    EXPECT_EQ(user_remove_mobile_object, nullptr);
}
