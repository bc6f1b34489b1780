// source/drone/wingman.cpp
#include "source/drone/wingman.h"

#include "source/calllog.h"

namespace skarn {

// clang-format off
const wingman_offsets follow_me_formation_data = {
    {0, 0, 0}, {-128000, 0, 0}, {128000, 0, 0}, {-64000, 51200, 51200}, {64000, 51200, 51200},
    {-128000, 0, 102400}, {128000, 0, 102400}};
const wingman_offsets spread_formation_data = {
    {-768000, 0, 0}, {768000, 0, 0}, {-1536000, 0, 0}, {1536000, 0, 0}, {-2304000, 0, 0}, {2304000, 0, 0},
    {-3072000, 0, 0}};
const wingman_offsets box_formation_data = {
    {1351680, 0, 0}, {0, -2703360, 0}, {1351680, -2703360, 0}, {0, 51200, 0}, {1351680, -51200, 0},
    {0, -2754560, 0}, {1351680, -2754560, 0}};
const wingman_offsets ladder_formation_data = {
    {0, -256000, 51200}, {0, -512000, 102400}, {0, -768000, 153600}, {0, 51200, 0}, {0, -307200, 51200},
    {0, -563200, 102400}, {0, -819200, 153600}};
#define SKARN_SEVEN(x, y, z) {{x, y, z}, {x, y, z}, {x, y, z}, {x, y, z}, {x, y, z}, {x, y, z}, {x, y, z}}
const wingman_offsets break_left_formation_data = SKARN_SEVEN(-4055040, 1351680, 640000);
const wingman_offsets break_right_formation_data = SKARN_SEVEN(4055040, 1351680, 640000);
const wingman_offsets break_high_formation_data = SKARN_SEVEN(0, 1351680, 4055040);
const wingman_offsets break_low_formation_data = SKARN_SEVEN(0, 1351680, -4055040);
#undef SKARN_SEVEN
// clang-format on

int32_t wingman_stop_breaking_time[wingmen];
int32_t wingman_breaking_direction[wingmen] = {4, 4, 4, 4, 4, 4, 4};
target_handle* wingman_break_target[wingmen];
const wingman_offsets* current_formation_ptr = &follow_me_formation_data;

void register_wingman_control_keys() { note_call("register_wingman_control_keys"); }

} // namespace skarn
