// source/models/landing_eval.h
#pragma once
#include <cstdint>

namespace skarn {

// Every touchdown of the player's aircraft is graded: nine criteria scored 0..1 and weighted
// into one landing score that decides between a graded landing and a crash. The reasons that
// cost points are kept in the black box for the debriefing.

// How the aircraft was lost and the crash still to be applied.
struct crash_evaluation_record {
    int32_t crash_kind;             // 1 engine fire, 2 failed or belly landing, 3 gear damaged
    int32_t black_box[13];          // one flag per black_box_reason
    int32_t black_box_any;
    int32_t pending_crash;          // the ground checks found a crash still to be applied
    int32_t pending_die_code;       // 0 none
    int32_t die_time;               // game-clock time it is applied
    float crash_landing_score;
};
extern crash_evaluation_record crash_evaluation;

// The black-box flags, in the order the debriefing explains them.
enum black_box_reason : int32_t {
    black_box_not_on_runway = 0,
    black_box_gear_not_down = 1,
    black_box_flaps_not_full = 2,
    black_box_wheel_brakes_on = 3,
    black_box_aoa_too_high = 4,
    black_box_aoa_too_low = 5,
    black_box_too_fast = 6,
    black_box_too_slow = 7,
    black_box_sinking_too_fast = 8,
    black_box_nose_too_low = 9,
    black_box_nose_too_high = 10,
    black_box_roll_too_large = 11,
    black_box_too_heavy = 12,
};

// The grades recorded for the debriefing.
enum landing_code : int32_t {
    landing_code_perfect = 1,
    landing_code_good = 2,
    landing_code_fair = 3,
    landing_code_poor = 4,
    landing_code_crash = 5,
    landing_code_water = 6,
};

// The touchdown: indicated airspeed (kt), sideslip (unused), sink rate (ft/s, down positive),
// pitch and roll (rad).
void landing_evaluation(double ias, double sideslip, double sink_rate, double pitch, double roll);

// The criteria, each 0..1, setting its black-box flag when below 1.
float surface_type_landing_evaluation(int32_t type);
float gear_state_landing_evaluation(int32_t state);
float flaps_state_landing_evaluation(int32_t state);
float wheelbrake_state_landing_evaluation(int32_t state);
float aoa_indexer_state_landing_evaluation(int32_t state);
float vertical_speed_landing_evaluation(double sink_rate);
float forward_speed_landing_evaluation(double ias);
float pitch_angle_landing_evaluation(double degrees);
float roll_angle_landing_evaluation(double degrees);

void set_black_box_value(int32_t n);    // n outside 0..12 sets only black_box_any
void reset_black_box();

// While a die code is pending and the player is not invulnerable: applies it once its time came.
void check_if_time_to_die();
// After a graded landing: re-arming and repair in the game modes that have them (none here).
void awards_for_landing();
// 1 when the aircraft stands where a landing completes the mission.
int32_t test_if_check_landing_message_needed();
// The first time the aircraft stands after a landing: raises the quit question when a landing
// may end this mission.
void check_for_end_of_mission();

// The last touchdown as it was graded: its inputs and score.
struct touchdown_record {
    int32_t evaluations;            // touchdowns graded this run
    double ias, sideslip, sink_rate, pitch, roll;
    float score;
    int32_t code;
};
extern touchdown_record last_touchdown;

} // namespace skarn
