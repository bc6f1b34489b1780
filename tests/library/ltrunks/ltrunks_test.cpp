// tests/library/ltrunks/ltrunks_test.cpp
#include "library/ltrunks/ltrunks.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "library/debug/debug.h"

using namespace skarn;

namespace {

// Checks light trunks, which hold a colour and a fixed number of callback places, and the global
// set of lighting trunks. The listener records each call in heard_calls and answers with
// next_answer, so a test sets the answer first, acts on a trunk, then reads what was heard. Both
// are shared between tests and must be set or cleared before they matter.
struct heard {
    int32_t reason;
    int32_t* data;
};
std::vector<heard> heard_calls;
int next_answer;

int listener(light_trunk*, int32_t reason, int32_t* data)
{
    heard_calls.push_back({reason, data});
    return next_answer;
}

// Holds the addresses of the global pointers, not their values, so the same loop sees whichever
// trunks are current before and after start-up.
light_trunk** all_trunks[] = {
    &trunk_obj_dir, &trunk_obj_amb, &trunk_obj_dir_above_clouds, &trunk_obj_amb_above_clouds, &trunk_ter_dir,
    &trunk_ter_amb, &trunk_feature_dir, &trunk_sky_col, &trunk_hor_col, &trunk_cloud_top_col,
    &trunk_cloud_bot_col, &trunk_cloud_horizon_col, &trunk_cloud_top_horizon_col, &trunk_sky_fog_col,
    &trunk_land_fog_col,
};

} // namespace

TEST(light_trunk, colour_sets_raw_adjusted_and_truncated_int_values)
{
    light_trunk* t = CreateLTrunk(10);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->capacity, 10);
    EXPECT_EQ(t->count, 0);
    EXPECT_EQ(t->free, 10);
    struct { float raw; int32_t expected; } cases[] = {{1.0f, 255}, {0.5f, 127}, {0.0f, 0}, {0.2f, 51}};
    for (auto c : cases) {
        SetTrunkColour(t, c.raw, c.raw, c.raw);
        // Setting the colour is followed by this step before the results are read. 0.5 gives
        // 127.5, which truncates to 127.
        ProcessTrunk(t);
        EXPECT_EQ(t->int_r, c.expected) << c.raw;
        EXPECT_EQ(t->int_g, c.expected) << c.raw;
        EXPECT_EQ(t->int_b, c.expected) << c.raw;
        EXPECT_FLOAT_EQ(t->r, c.raw);
        EXPECT_FLOAT_EQ(t->raw_b, c.raw);
    }
    DestroyLTrunk(t);
}

TEST(light_trunk, callbacks_take_the_first_free_place_and_hear_of_removal)
{
    light_trunk* t = CreateLTrunk(2);
    heard_calls.clear();
    next_answer = 0;
    EXPECT_EQ(AddCallBack(t, listener), 0);
    EXPECT_EQ(AddCallBack(t, listener), 1);
    // Both places are taken, so the add is refused with -1 and the listener is not called: two
    // calls are heard, not three.
    EXPECT_EQ(AddCallBack(t, listener), -1);
    EXPECT_EQ(t->count, 2);
    EXPECT_EQ(t->free, 0);
    ASSERT_EQ(heard_calls.size(), 2u);
    EXPECT_EQ(heard_calls[0].reason, trunk_callback_added);
    // A callback is handed the address of its own data slot, which belongs to the trunk and lasts
    // no longer than it.
    EXPECT_EQ(heard_calls[1].data, &t->callback_data[1]);

    EXPECT_EQ(RemoveCallBack(t, 0), 1);
    EXPECT_EQ(heard_calls.back().reason, trunk_callback_removed);
    EXPECT_EQ(t->free, 1);
    // Place 0 is reused although place 1 is taken.
    EXPECT_EQ(AddCallBack(t, listener), 0);

    // An answer of 1 or 2 when called removes the callback.
    next_answer = 2;
    CallCallBack(t, 1, trunk_callback_added);
    EXPECT_EQ(t->callbacks[1], nullptr);
    EXPECT_EQ(t->count, 1);

    // Destroying tells the callbacks still present.
    heard_calls.clear();
    DestroyLTrunk(t);
    ASSERT_EQ(heard_calls.size(), 1u);
    EXPECT_EQ(heard_calls[0].reason, trunk_callback_removed);
}

TEST(light_trunk, bad_places_answers_and_counts_are_fatal)
{
    // Each block runs in a child process, so its trunks and its next_answer never reach the other
    // tests. The closing exit uses another code than 10, so a call that wrongly returns fails the
    // check. Place 3 is the first one past a trunk of three.
    EXPECT_EXIT(
        {
            install_debug_log();
            RemoveCallBack(CreateLTrunk(3), 3);
            exit_program(1);
        },
        testing::ExitedWithCode(10), "Removing callback 3 from trunk \\(impossible number\\)");
    EXPECT_EXIT(
        {
            install_debug_log();
            next_answer = 7;
            AddCallBack(CreateLTrunk(3), listener);
            exit_program(1);
        },
        testing::ExitedWithCode(10), "Unknown return value from light trunk callback!");
    EXPECT_EXIT(
        {
            install_debug_log();
            light_trunk* t = CreateLTrunk(1);
            next_answer = 0;
            AddCallBack(t, listener);
            t->free = 1;
            AddCallBack(t, listener);
            exit_program(1);
        },
        testing::ExitedWithCode(10), "Trunk Trash!");
}

TEST(lighting_trunks, read_black_before_start_up_and_are_fifteen_of_ten_places_after_it)
{
    // Needs a process in which the trunks have not been made yet. The pointers are readable even
    // then, leading to a black trunk without places.
    for (light_trunk** t : all_trunks) {
        ASSERT_NE(*t, nullptr);
        EXPECT_EQ((*t)->int_r, 0);
        EXPECT_EQ((*t)->capacity, 0);
    }
    create_lighting_trunks();
    std::set<light_trunk*> distinct;
    for (light_trunk** t : all_trunks) {
        distinct.insert(*t);
        EXPECT_EQ((*t)->capacity, lighting_trunk_capacity);
        EXPECT_EQ((*t)->free, lighting_trunk_capacity);
    }
    // The set drops duplicates, so two globals sharing one trunk would lower this count.
    EXPECT_EQ(distinct.size(), 15u);
    EXPECT_EQ(trunk_ter_amb->int_g, 127);
    // A second start-up keeps the trunks it has.
    light_trunk* before = trunk_obj_dir;
    create_lighting_trunks();
    EXPECT_EQ(trunk_obj_dir, before);
    destroy_lighting_trunks();
    // Destroying puts the pointers back on a trunk without places, so they stay readable.
    EXPECT_EQ(trunk_obj_dir->capacity, 0);
}
