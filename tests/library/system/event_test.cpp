// tests/library/system/event_test.cpp
#include "library/system/event.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "library/system/thread.h"
#include "library/system/timer.h"
#include "tests/support/events.h"

using namespace skarn;

// The fields are type, z, x, y and time. A key carries its scan code in z and leaves x at 0 for
// the character.
static event_record key(int32_t z) { return {1, z, 0, 0, 0}; }
static event_record move(int32_t x, int32_t y, int32_t time = 0) { return {2, 0, x, y, time}; }
static event_record button(int32_t z) { return {3, z, 0, 0, 0}; }
static event_record tick(int32_t time) { return {5, 0, 0, 0, time}; }

static std::vector<event_record> take_all() { return take_all_events(); }

TEST(event_queue, holds_at_most_255_events)
{
    // Merging happens when events are taken, not when they are posted, so each of these moves uses
    // up a slot of its own.
    for (int i = 0; i < 255; i++) {
        event_record m = move(i, 0);
        ASSERT_EQ(post_event(&m), 1) << i;
    }
    event_record extra = key(0x1E);
    // A refused post returns 0 and leaves the counters and the ring as they were, from either
    // posting function.
    EXPECT_EQ(post_event(&extra), 0);
    EXPECT_EQ(intr_post_event(&extra), 0);
    EXPECT_EQ(db_16bit.events_queued, 255);
    EXPECT_EQ(db_16bit.events_posted, 255);
    EXPECT_EQ(db_16bit.write_index, 255);
    EXPECT_EQ(db_16bit.read_index, 0);
    // The ring has 256 slots but one stays empty, so that a full ring does not look like an empty
    // one: slot 255 was never written.
    EXPECT_EQ(db_16bit.event_ring[255].type, 0);
    event_record e;
    ASSERT_EQ(get_event(&e), 1);      // the 255 moves come out as the last one
    EXPECT_EQ(e.x, 254);
    EXPECT_EQ(get_event(&e), 0);
    EXPECT_EQ(db_16bit.events_queued, 0);
}

TEST(event_queue, the_ring_wraps_around)
{
    event_record e;
    for (int i = 0; i < 600; i++) {
        event_record k = key(i);
        ASSERT_EQ(post_event(&k), 1);
        ASSERT_EQ(get_event(&e), 1);
        ASSERT_EQ(e.z, i);
    }
    // Each event is taken before the next is posted, so only the indices travel: 600 posts go
    // round twice and stop at slot 88.
    EXPECT_EQ(db_16bit.write_index, 600 % 256);
    EXPECT_EQ(db_16bit.events_posted, 600);
}

TEST(event_queue, runs_of_moves_and_ticks_are_merged)
{
    // A run that starts with a move swallows later moves and ticks and yields its last move, with
    // that move's own time. A run that starts with a tick swallows only ticks, so tick 2 survives
    // before the move while tick 3 after it vanishes. Keys and buttons end a run.
    struct case_ {
        const char* what;
        std::vector<event_record> posted;
        std::vector<event_record> taken;
    } cases[] = {
        {"moves around a tick", {move(10, 10, 1), move(20, 20, 2), tick(3), move(30, 30, 4)},
         {move(30, 30, 4)}},
        {"move, button, move", {move(1, 1), button(1), move(2, 2)},
         {move(1, 1), button(1), move(2, 2)}},
        {"three ticks", {tick(7), tick(8), tick(9)}, {tick(9)}},
        {"a key stops a run of moves", {move(1, 1), key(0x1E), move(2, 2), move(3, 3)},
         {move(1, 1), event_record{1, 0x1E, 'a', 0, 0}, move(3, 3)}},
        {"a tick before a move stays", {tick(1), tick(2), move(5, 6), tick(3)},
         {tick(2), move(5, 6)}},
        {"buttons never merge", {button(1), button(1), button(0)},
         {button(1), button(1), button(0)}},
    };
    for (auto& c : cases) {
        for (auto& e : c.posted)
            ASSERT_EQ(post_event(&e), 1);
        std::vector<event_record> taken = take_all();
        // A wrong count stops the test here, since the loop below indexes both lists by the same
        // number.
        ASSERT_EQ(taken.size(), c.taken.size()) << c.what;
        for (size_t i = 0; i < taken.size(); i++) {
            EXPECT_EQ(taken[i].type, c.taken[i].type) << c.what << " #" << i;
            EXPECT_EQ(taken[i].x, c.taken[i].x) << c.what << " #" << i;
            EXPECT_EQ(taken[i].y, c.taken[i].y) << c.what << " #" << i;
            EXPECT_EQ(taken[i].time, c.taken[i].time) << c.what << " #" << i;
        }
        EXPECT_EQ(db_16bit.events_queued, 0) << c.what;
    }
}

TEST(event_queue, a_key_gets_its_character_only_when_taken)
{
    event_record k = key(0x1E);
    post_event(&k);
    post_event(&k);
    // The slot in the ring still has no character; get_event fills it in on the copy it hands out.
    // Both presses come out, as keys are not merged.
    EXPECT_EQ(db_16bit.event_ring[0].x, 0);
    event_record e;
    ASSERT_EQ(get_event(&e), 1);
    EXPECT_EQ(e.x, 'a');
    EXPECT_EQ(get_event_x(&e), 'a');
    EXPECT_EQ(get_event_z(&e), 0x1E);
    EXPECT_EQ(get_event_type(&e), 1);
    ASSERT_EQ(get_event(&e), 1);
    EXPECT_EQ(e.x, 'a');
}

// Two OS threads and a logical thread post while another logical thread takes. Events are of a
// kind that is never merged; each carries its producer and a sequence number, and checks of
// both, so that a lost, repeated, reordered or torn event shows.
namespace stress {

constexpr int32_t kind = 7;
constexpr int32_t os_posts = 40000;
constexpr int32_t logical_posts = 20000;

struct producer_tally {
    std::atomic<int32_t> accepted{0};
    std::atomic<int32_t> refused{0};
};
producer_tally tally[3];
std::atomic<int32_t> producers_done{0};
int32_t consumer_done;
int32_t taken;
int32_t faults;
// Starting at -1 lets sequence number 0 pass the check for a rising order.
int32_t last_sequence[3] = {-1, -1, -1};

event_record numbered(int32_t producer, int32_t sequence)
{
    // Producer 1 with sequence 5 gives z 1, x 5, y -6 and time 16. A record mixed from two events
    // breaks one of these relations.
    return {kind, producer, sequence, ~sequence, sequence * 3 + producer};
}

void produce(int32_t producer, int32_t count, int (*post)(const event_record*), bool logical)
{
    for (int32_t i = 0; i < count; i++) {
        event_record e = numbered(producer, i);
        // A refused event is dropped and not tried again, so the consumer may see gaps in the
        // numbers but no step backwards.
        if (post(&e)) {
            tally[producer].accepted.fetch_add(1);
        } else {
            tally[producer].refused.fetch_add(1);
            // A logical thread has to give up its turn here, or the consumer could not run to make
            // room. An OS thread runs alongside and just sleeps.
            if (logical)
                yield();
            else
                platform::sleep_ms(0);
        }
        if (logical && i % 64 == 0)
            yield();
    }
    producers_done.fetch_add(1);
}

void logical_producer()
{
    produce(2, logical_posts, post_event, true);
}

void consumer()
{
    for (;;) {
        // This is read before the queue is emptied. Read afterwards, a producer could post its
        // last event between the final empty take and the check, and that event would stay behind.
        bool finished = producers_done.load() == 3;
        event_record e;
        while (get_event(&e)) {
            taken++;
            // The range of z is tested before it is used as an index into last_sequence.
            if (e.type != kind || e.z < 0 || e.z > 2 || e.y != ~e.x || e.time != e.x * 3 + e.z ||
                e.x <= last_sequence[e.z])
                faults++;
            else
                last_sequence[e.z] = e.x;
        }
        if (finished)
            break;
        yield();
    }
    consumer_done = 1;
}

} // namespace stress

TEST(event_queue, tsan_stress_three_producers_lose_nothing_that_was_accepted)
{
    using namespace stress;
    // The calling thread has to become a logical thread before others are created and before it
    // can sleep on a flag.
    create_system_thread();
    create_thread("Consumer", consumer, 0);
    create_thread("Producer", logical_producer, 0);
    std::thread window([] { produce(0, os_posts, intr_post_event, false); });
    std::thread timer([] { produce(1, os_posts, intr_post_event, false); });
    // The consumer sets this flag only after it has seen all three producers finish, so the joins
    // below have little left to wait for.
    sleep_on(&consumer_done);
    sleep_on(nullptr);
    window.join();
    timer.join();

    int32_t accepted = 0;
    for (int32_t p = 0; p < 3; p++) {
        accepted += tally[p].accepted.load();
        // Each attempt is counted exactly once, as accepted or as refused.
        EXPECT_EQ(tally[p].accepted.load() + tally[p].refused.load(), p == 2 ? logical_posts : os_posts);
        EXPECT_EQ(last_sequence[p] >= 0, tally[p].accepted.load() > 0);
    }
    EXPECT_EQ(faults, 0);
    EXPECT_EQ(taken, accepted);
    // The queue's own counter takes in accepted posts only, so it has to agree with the producers'
    // tally.
    EXPECT_EQ(db_16bit.events_posted, accepted);
    EXPECT_EQ(db_16bit.events_queued, 0);
    // Without this the test would also pass if nearly everything had been refused.
    EXPECT_GT(accepted, 1000);
}
