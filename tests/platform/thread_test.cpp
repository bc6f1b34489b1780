// tests/platform/thread_test.cpp
#include "platform/thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <thread>

using namespace platform;

// Tests the threading layer: semaphores that hold a single token, the creation of OS threads and
// waiting on a word in memory. Threads hand results back through shared data, and a semaphore or a
// join orders the accesses. Several waits have no time limit, so a lost wake-up shows as a hang
// and not as a failed check.
TEST(platform_thread, a_semaphore_holds_one_token_at_most)
{
    semaphore s;
    EXPECT_FALSE(wait_semaphore_for(s, 1));
    EXPECT_TRUE(release_semaphore(s));
    EXPECT_FALSE(release_semaphore(s));     // no second token
    EXPECT_TRUE(wait_semaphore_for(s, 0));
    EXPECT_FALSE(wait_semaphore_for(s, 1));
    EXPECT_TRUE(release_semaphore(s));
    // The reset drops the token just released, so the poll with a timeout of 0 finds none.
    reset_semaphore(s);
    EXPECT_FALSE(wait_semaphore_for(s, 0));
}

struct started {
    int32_t identifier;
    size_t stack;
    semaphore finished;
};

static void report(void* argument)
{
    auto* s = static_cast<started*>(argument);
    pthread_attr_t attributes;
    // Reads the attributes of the running thread, so the size is what it really got, not what was
    // asked for. The attribute object must be destroyed afterwards.
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &s->stack);
    pthread_attr_destroy(&attributes);
    s->identifier = static_cast<int32_t>(current_os_thread_id());
    // Released last: the waiter reads the record as soon as it has the token.
    release_semaphore(s->finished);
}

TEST(platform_thread, a_thread_knows_its_identifier_and_gets_its_stack)
{
    // A request is a lower limit: 16 KB must still yield at least 1 MB, and 0 leaves the size to
    // the platform.
    struct { size_t asked, at_least; } cases[] = {
        {0, 64 * 1024}, {16 * 1024, 1024 * 1024}, {4 * 1024 * 1024, 4 * 1024 * 1024},
    };
    // Each thread's record outlives it: a release may still be looking at its semaphore after
    // the waiter has gone on.
    static started records[3];
    int used = 0;
    for (auto c : cases) {
        started& s = records[used++];
        uint64_t handle = 0;
        uint32_t identifier = create_os_thread(report, &s, c.asked, &handle);
        ASSERT_NE(identifier, 0u);
        EXPECT_NE(handle, 0u);
        wait_semaphore(s.finished);
        EXPECT_EQ(static_cast<uint32_t>(load_word(&s.identifier)), identifier);
        EXPECT_NE(identifier, current_os_thread_id());
        EXPECT_GE(s.stack, c.at_least) << c.asked;
    }
}

// Two OS threads pass one token back and forth; a lost wake-up would hang here.
static semaphore ping, pong;
// A plain integer is enough because the token alternates: the other thread writes it between ping
// and pong, and the test reads it after the last pong.
static int32_t volleys;

static void return_volleys(void*)
{
    for (int i = 0; i < 20000; i++) {
        wait_semaphore(ping);
        volleys++;
        release_semaphore(pong);
    }
}

TEST(platform_thread, semaphores_pass_a_token_between_threads)
{
    ASSERT_NE(create_os_thread(return_volleys, nullptr, 0), 0u);
    // Both sides must run the same number of rounds, or one would wait for a token that does not
    // come.
    for (int i = 0; i < 20000; i++) {
        release_semaphore(ping);
        wait_semaphore(pong);
    }
    EXPECT_EQ(volleys, 20000);
}

TEST(platform_thread, a_word_waiter_wakes_when_the_word_changes)
{
    int32_t word = 0;
    // The comma discards the result of the wait; the check is that the call returns, although -1
    // sets no time limit.
    EXPECT_EQ((wait_on_word(&word, 1, -1), 0), 0);    // not holding the value: returns at once
    std::thread writer([&] {
        store_word(&word, 1);
        wake_word(&word);
    });
    // The word is read again after each wake. If the store falls between the load and the wait,
    // the word no longer holds 0 and the wait returns at once.
    while (load_word(&word) == 0)
        wait_on_word(&word, 0, -1);
    writer.join();
    EXPECT_EQ(word, 1);
}
