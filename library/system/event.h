// library/system/event.h
#pragma once
#include <cstdint>

namespace skarn {

// type: 1 key, 2 mouse move, 3 mouse button change, 5 timer tick.
struct event_record {
    int32_t type;
    int32_t z;      // key code (0x80 on release) or mouse buttons
    int32_t x;      // ASCII of a key, filled in when taken; mouse x
    int32_t y;      // mouse y
    int32_t time;   // tick count when posted
};
static_assert(sizeof(event_record) == 20);

// The ring lives in db_16bit (library/system/timer.h): 256 slots of which at most 255 are used.
int post_event(const event_record* event);        // 1 when queued, 0 when the ring was full
int intr_post_event(const event_record* event);   // the same, from the window and timer threads
int get_event(event_record* event);               // 1 when an event was taken

int32_t get_event_type(const event_record* event);
int32_t get_event_z(const event_record* event);
int32_t get_event_x(const event_record* event);
int32_t get_event_y(const event_record* event);
int32_t get_event_time(const event_record* event);
void display_event(const event_record* event);

// Interrupt-masking hooks around the queue's critical sections; they do nothing.
void Disable();
void Enable();

} // namespace skarn
