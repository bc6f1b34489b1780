// source/models/landeval.h
#pragma once
#include <cstdint>

namespace skarn {

// How the aircraft was lost and the crash still to be applied.
struct crash_evaluation_record {
    int32_t crash_kind;             // 1 engine fire, 2 failed or belly landing, 3 gear damaged
    int32_t black_box[13];
    int32_t black_box_any;
    int32_t pending_crash;
    int32_t pending_die_code;       // 0 none
    int32_t die_time;               // game-clock time it is applied
    float crash_landing_score;
};
extern crash_evaluation_record crash_evaluation;

void check_if_time_to_die();
// The touchdown: indicated airspeed (kt), sideslip, descent rate (ft/s), pitch and roll (rad).
void landing_evaluation(double airspeed, double beta, double descent_rate, double pitch, double roll);
int32_t test_if_check_landing_message_needed();
void check_for_end_of_mission();

// ---- Test hook -------------------------------------------------------------------------------
// Until the landing evaluation is built, its calls are noted.
struct landing_evaluation_note {
    int32_t evaluations, end_of_mission_checks;
    double airspeed, beta, descent_rate, pitch, roll;
};
extern landing_evaluation_note landing_evaluation_notes;

} // namespace skarn
