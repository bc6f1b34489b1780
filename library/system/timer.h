// library/system/timer.h
#pragma once
#include <cstdint>

#include "library/system/event.h"

namespace skarn {

// The block of input and time state shared by the window thread, the timer thread and the
// logical threads. Each word has one writer; readers on other threads go through read_flag
// (atomic_ref for the bytes and halfwords).
struct db_16bit_block {
    uint8_t key_down[128];        // by scan code: 1 while down
    int32_t key_held[128];        // ticks each key has been down since its counter was cleared
    int32_t tick_count;           // 10 ms ticks counted while the application was active
    int32_t events_posted;        // events ever accepted
    int32_t events_queued;        // events waiting; logical threads sleep on this word
    uint8_t write_index;          // next ring slot to fill
    uint8_t read_index;           // next ring slot to take
    event_record event_ring[256];
    int16_t mouse_moved;
    int16_t mouse_x;
    int16_t mouse_y;
    int16_t mouse_x_min;
    int16_t mouse_y_min;
    int16_t mouse_x_max;
    int16_t mouse_y_max;
};
extern db_16bit_block db_16bit;

using timer_callback = void (*)();
extern uint32_t timer_identification;   // 0 when no timer runs
extern timer_callback callback;         // called on the timer thread after every counted tick
extern double delta_time_min_time;
extern double delta_time_max_time;

int initialise_windows_timer();         // 1 on success
void deinitialise_windows_timer();
void windows_timer_interrupt();         // one tick
void install_timer();
void my_install_timer();
void my_remove_timer();
void remove_timer();

// Clock units of 5 ms: the tick count times two.
int32_t fast_clock();
int32_t clock();
int32_t get_delta_ticks();              // clock units since the previous call, 1 .. 200

// The flight's clock in ticks of 1/200 s since the game loop started: kept by the game loop,
// read by the engine's timed effects (trails, cameras).
extern int32_t game_clock_time;
void wait(int32_t n);                   // busy-waits until more than n units have passed
void set_delta_time_limits(double minimum, double maximum);

} // namespace skarn
