// source/avionics/mfd/slam.h
#pragma once
#include <cstdint>

#include "source/avionics/mfd/mfd.h"

namespace skarn {

// The SLAM seeker page's movement.
// Stand-ins until the page is built: each notes its call (source/calllog.h).
void slam_move_up();
void slam_move_down();
void slam_move_left();
void slam_move_right();

// The SLAM page (12), the SLAM seeker's page (13) and their flight-start set-up; until the
// pages are built they draw nothing.
void mfd_slam(const mfd_viewport& viewport, int32_t side);
void mfd_slam_missile(const mfd_viewport& viewport, int32_t side);
void initialise_mfd_slam();
void initialise_mfd_slam_missile();

} // namespace skarn
