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

} // namespace skarn
