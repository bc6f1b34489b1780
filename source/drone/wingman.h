// source/drone/wingman.h
#pragma once
#include <cstdint>

namespace skarn {

struct target_handle;

// Formation offsets of the seven wingmen (x right, y forward, z up, world units along the
// wingman's own axes).
constexpr int32_t wingmen = 7;
using wingman_offsets = int32_t[wingmen][3];
extern const wingman_offsets follow_me_formation_data;     // close combat
extern const wingman_offsets spread_formation_data;
extern const wingman_offsets box_formation_data;
extern const wingman_offsets ladder_formation_data;
extern const wingman_offsets break_left_formation_data;
extern const wingman_offsets break_right_formation_data;
extern const wingman_offsets break_high_formation_data;
extern const wingman_offsets break_low_formation_data;

// A break lasts while the clock is below its stop time; directions 0 left, 1 right, 2 high,
// 3 low, 4 none.
extern int32_t wingman_stop_breaking_time[wingmen];
extern int32_t wingman_breaking_direction[wingmen];
extern target_handle* wingman_break_target[wingmen];
extern const wingman_offsets* current_formation_ptr;

// Wingman and AWACS commands.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void register_wingman_control_keys();

} // namespace skarn
