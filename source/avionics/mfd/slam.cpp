// source/avionics/mfd/slam.cpp
#include "source/avionics/mfd/slam.h"

#include "source/calllog.h"

namespace skarn {

void slam_move_up() { note_call("slam_move_up"); }
void slam_move_down() { note_call("slam_move_down"); }
void slam_move_left() { note_call("slam_move_left"); }
void slam_move_right() { note_call("slam_move_right"); }

void mfd_slam(const mfd_viewport&, int32_t) {}
void mfd_slam_missile(const mfd_viewport&, int32_t) {}
void initialise_mfd_slam() {}
void initialise_mfd_slam_missile() {}

} // namespace skarn
