// source/drone/talkdown.h
#pragma once
#include <cstdint>

namespace skarn {

struct waypoint_record;

// The carrier's talk-down by radio. The extended talk-down guides the player from the marshal
// area to the pre-approach point and down the final approach, announcing miles and the heading
// to fly, and ends with the call-the-ball exchange. The close-in talk-down, after the ball call,
// makes each correction call at most once per approach.

// The last waypoint of the player's route when it is a carrier landing waypoint, else none.
waypoint_record* GetCarrierLandingWaypoint();
// Degrees between the aircraft's bearing from the landing point and the landing centreline (the
// carrier's heading turned 9.15 degrees to port); 0 without a landing waypoint.
double TDGetAzimuthDeviation();
// Degrees below the 3 degree glideslope to the landing point; 0 without a landing waypoint.
double TDGetGlideslopeDeviation();

// ---- Close-in talk-down -------------------------------------------------------------------------
constexpr int32_t advisory_call_count = 10, imperative_call_count = 18, informative_call_count = 23;
extern int32_t advisory_calls[advisory_call_count], played_advisory_calls[advisory_call_count];
extern int32_t imperative_calls[imperative_call_count], played_imperative_calls[imperative_call_count];
extern int32_t informative_calls[informative_call_count], played_informative_calls[informative_call_count];
extern double talkdown_request_timer;          // seconds the ball request has counted
extern double talkdown_request_timer_limit;    // the controller's reply delay, 0.5 .. 2.5 s
extern int32_t talkdown_enabled;                // the controller is talking
// Every call and played flag, both timers and the controller cleared.
void initialise_talkdown();
void monitor_talkdown_status();

// ---- Extended talk-down -------------------------------------------------------------------------
extern int32_t extended_talkdown_stage;         // 0 .. 3
void initialise_extended_talkdown();
void monitor_extended_talkdown_status();

// ---- Sentences ----------------------------------------------------------------------------------
// Each fills the list, plays it (on radio channel 3, or with -1 in the pilot's voice) and
// empties it.
constexpr int32_t talkdown_speech_capacity = 16;
extern int32_t talkdown_speech_list[talkdown_speech_capacity];
extern int32_t talkdown_speech_counter;
void reset_talkdown_sample_list();
void play_initial_extended_talkdown_speech(int32_t bearing);
void play_talkdown_distance_and_heading(int32_t miles, int32_t heading);
void play_talkdown_final_distance_and_heading(int32_t miles, int32_t heading);
void play_talkdown_call_the_ball();
void play_talkdown_call_the_ball_response();

// Words added to the list: digits as the controller's or the pilot's numerals.
void get_talkdown_heading(int32_t hundreds, int32_t tens, int32_t units);
void get_talkdown_final_heading(int32_t hundreds, int32_t tens, int32_t units);
void get_talkdown_range(int32_t hundreds, int32_t tens, int32_t units);
void get_talkdown_fuel(int32_t hundreds, int32_t tens, int32_t units);
int32_t get_talkdown_numerical_value(int32_t digit);   // 563 .. 571 for 1 .. 9, else 562
int32_t get_pilot_numerical_value(int32_t digit);      // 42, 44 .. 58 for 1 .. 9, else 60
// The player's callsign index by the airfield squadron flown with: 3 for the first, 0, 2 and 1
// for the others, and 3 without a task or the first squadron, or for any other task.
int32_t get_modex_number();
// The callsign's sample: 0 gives 323 or 324, 1 322, 2 325, 3 326 or 327.
int32_t get_modex_number_speech(int32_t index);

} // namespace skarn
