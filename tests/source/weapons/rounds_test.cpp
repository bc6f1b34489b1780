// tests/source/weapons/rounds_test.cpp
#include "source/weapons/rounds.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>

#include "library/maths/random.h"
#include "source/gameloop.h"
#include "source/weapons/weapons.h"

using namespace skarn;

namespace {

auto failed = [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; };

// The two-step draw written out plainly: the value and where the shared seed ends.
struct reference_draw {
    uint32_t next;
    uint32_t shared;
};
reference_draw reference(uint32_t seed)
{
    uint32_t x1 = seed * 1103515245u + 12345u;
    uint32_t x2 = x1 * 1103515245u + 12345u;
    return {(x1 & 0x7FFF0000u) | ((x2 >> 16) & 0x7FFFu), x2};
}

class rounds : public ::testing::Test {
protected:
    void SetUp() override
    {
        initialise_rounds();
        last_round_slot = 0;
        last_round = nullptr;
    }
    void TearDown() override { initialise_rounds(); }
    static weapon_round* take(int32_t type = 7)
    {
        weapon_round* r = create_weapon_round();
        r->type = type;
        return r;
    }
};

TEST_F(rounds, the_weapons_generator_follows_the_two_step_rule_from_one)
{
    random_number_seed = 12345;
    initialise_weapons();
    uint32_t state = 1;
    for (int32_t i = 0; i < 10; i++) {
        const reference_draw d = reference(state);
        EXPECT_EQ(get_weapon_random(), static_cast<int32_t>(state)) << "draw " << i;
        EXPECT_EQ(random_number_seed, d.shared) << "draw " << i;
        state = d.next;
    }
    EXPECT_EQ(get_weapon_random_seed(), static_cast<int32_t>(state));
    set_weapon_random_seed(77);
    EXPECT_EQ(get_weapon_random(), 77);
    EXPECT_EQ(get_weapon_random_seed(), static_cast<int32_t>(reference(77).next));
}

TEST_F(rounds, owner_seeds_come_from_the_shared_seed_and_leave_it_at_x2)
{
    // The damage seed at flight start.
    random_number_seed = 0xDEADBEEFu;
    const reference_draw damage = reference(0xDEADBEEFu);
    initialise_weapons();
    EXPECT_EQ(user_damage_seed, static_cast<int32_t>(damage.next));
    EXPECT_EQ(random_number_seed, damage.shared);
    // A round's start seed from the shared seed, then its own draws.
    random_number_seed = 424242u;
    const reference_draw start = reference(424242u);
    weapon_round* r = take();
    initialise_weapon_round(r, 23, nullptr);
    EXPECT_EQ(r->seed, start.next);
    EXPECT_EQ(random_number_seed, start.shared);
    uint32_t state = start.next;
    for (int32_t i = 0; i < 3; i++) {
        random_number_seed = 99u;    // what the shared seed held does not matter
        EXPECT_EQ(round_random(r), static_cast<int32_t>(state));
        EXPECT_EQ(random_number_seed, reference(state).shared) << "the shared seed moves";
        state = reference(state).next;
        EXPECT_EQ(r->seed, state);
    }
}

TEST_F(rounds, the_pool_holds_1024_rounds_and_one_more_is_fatal)
{
    for (int32_t i = 0; i < max_rounds_in_flight; i++)
        ASSERT_EQ(take(), &rounds_in_flight[i]);
    EXPECT_EQ(number_active_rounds, 1024);
    EXPECT_EQ(max_active_rounds, 1024);
    EXPECT_EXIT(create_weapon_round(), failed, "QL error 0131");
}

TEST_F(rounds, the_search_wraps_from_1023_to_0)
{
    for (int32_t i = 0; i < max_rounds_in_flight; i++)
        take();
    destroy_round(&rounds_in_flight[5]);
    destroy_round(&rounds_in_flight[700]);
    // The last slot taken was 1023: the search goes on past it, round to 0.
    EXPECT_EQ(take(), &rounds_in_flight[5]);
    EXPECT_EQ(last_round_slot, 6);
    EXPECT_EQ(take(), &rounds_in_flight[700]);
    destroy_round(&rounds_in_flight[3]);
    EXPECT_EQ(take(), &rounds_in_flight[3]) << "behind the last slot, found on the second pass";
    EXPECT_EQ(number_active_rounds, 1024);
}

TEST_F(rounds, destroying_frees_the_slot_lowers_the_count_and_forgets_the_last_round)
{
    weapon_round* a = take(23);
    weapon_round* b = take(24);
    EXPECT_EQ(number_active_rounds, 2);
    last_round = b;
    destroy_round(b);
    EXPECT_EQ(b->type, 0);
    EXPECT_EQ(number_active_rounds, 1);
    EXPECT_EQ(last_round, nullptr);
    destroy_round(b);
    EXPECT_EQ(number_active_rounds, 1) << "a free slot is left alone";
    last_round = a;
    destroy_round(nullptr);
    EXPECT_EQ(last_round, a);
    EXPECT_EQ(max_active_rounds, 2) << "the highest count stays";
    // A built round that was never launched still counts.
    EXPECT_EQ(a->flags & round_launched, 0);
    EXPECT_EQ(number_active_rounds, 1);
}

TEST_F(rounds, a_round_is_found_by_its_own_instance_only)
{
    const viewpoint at{0, 0, 0, {}};
    weapon_round* r = take(23);
    EXPECT_EQ(round_of_object(&r->instance), r);
    EXPECT_EQ(round_of_object(&r->viewpoint), nullptr);
    EXPECT_EQ(round_of_object(&at), nullptr);
}

} // namespace
