// source/avionics/mfd/slam.h
#pragma once

namespace skarn {

// The SLAM seeker page's movement.
// Stand-ins until the page is built: each notes its call (source/calllog.h).
void slam_move_up();
void slam_move_down();
void slam_move_left();
void slam_move_right();

} // namespace skarn
