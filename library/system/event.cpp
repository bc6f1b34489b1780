// library/system/event.cpp
#include "library/system/event.h"

#include <atomic>
#include <mutex>

#include "library/system/keyboard.h"
#include "library/system/thread.h"
#include "library/system/timer.h"

namespace skarn {


static constexpr int32_t key_event = 1;
static constexpr int32_t move_event = 2;
static constexpr int32_t tick_event = 5;

// The window thread, the timer thread and logical threads all post, and a logical thread takes:
// each post and each take holds this lock over the ring and its two indexes.
static std::mutex ring_lock;

void Disable() {}
void Enable() {}

// The queued and posted counters are read without the lock (threads sleep on the first).
static void count_queued(int32_t change)
{
    std::atomic_ref<int32_t>(db_16bit.events_queued).fetch_add(change);
}

int intr_post_event(const event_record* event)
{
    {
        std::lock_guard<std::mutex> hold(ring_lock);
        uint8_t w = db_16bit.write_index;
        if (static_cast<uint8_t>(w + 1) == db_16bit.read_index)
            return 0;
        db_16bit.event_ring[w] = *event;
        db_16bit.write_index = static_cast<uint8_t>(w + 1);
        count_queued(1);
        std::atomic_ref<int32_t>(db_16bit.events_posted).fetch_add(1);
    }
    nudge_scheduler();
    return 1;
}

int post_event(const event_record* event)
{
    Disable();
    int queued = intr_post_event(event);
    Enable();
    return queued;
}

// Takes the slot at the read index into the result's z, x, y and time.
static void take_into(event_record* result)
{
    const event_record& next = db_16bit.event_ring[db_16bit.read_index];
    result->z = next.z;
    result->x = next.x;
    result->y = next.y;
    result->time = next.time;
    db_16bit.read_index++;
    count_queued(-1);
}

static bool ring_empty()
{
    return db_16bit.read_index == db_16bit.write_index;
}

int get_event(event_record* event)
{
    Disable();
    {
        std::lock_guard<std::mutex> hold(ring_lock);
        if (ring_empty()) {
            Enable();
            return 0;
        }
        event->type = db_16bit.event_ring[db_16bit.read_index].type;
        take_into(event);
        // A run of moves comes out as the last of them; ticks inside the run are dropped.
        if (event->type == move_event) {
            while (!ring_empty()) {
                int32_t type = db_16bit.event_ring[db_16bit.read_index].type;
                if (type == move_event) {
                    take_into(event);
                } else if (type == tick_event) {
                    db_16bit.read_index++;
                    count_queued(-1);
                } else {
                    break;
                }
            }
        }
        if (event->type == tick_event)
            while (!ring_empty() && db_16bit.event_ring[db_16bit.read_index].type == tick_event)
                take_into(event);
    }
    Enable();
    if (event->type == key_event)
        event->x = get_key_ascii(event->z);
    return 1;
}

int32_t get_event_type(const event_record* event) { return event->type; }
int32_t get_event_z(const event_record* event) { return event->z; }
int32_t get_event_x(const event_record* event) { return event->x; }
int32_t get_event_y(const event_record* event) { return event->y; }
int32_t get_event_time(const event_record* event) { return event->time; }
void display_event(const event_record*) {}

} // namespace skarn
