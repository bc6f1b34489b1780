// source/avionics/mfd/laser.h
#pragma once
#include <cstdint>

namespace skarn {

struct vec3d;
struct viewpoint;

// ---- The laser designator -----------------------------------------------------------------------
// Until the FLIR page and its designator pod exist the laser is never on.

// 1 when the FLIR is powered and out of its reset, the pod fitted and the laser sound; 0.
int32_t is_laser_on_and_ok();
// 1 while the designator receives its laser's return; 0.
int32_t are_we_receiving_laser_ok();

// The laser designator's flight-start set-up; nothing until it is built.
void initialise_laser_designator();

// The cockpit's laser designator switch picture, 0 or 1 (1 at start, switch position 0), and
// its step from the cockpit's mouse area. Until the designator is built the step only notes
// its call.
extern int32_t flir_ldt_switch_image;
void set_next_flir_ldt_switch_state();

// 1 when the laser is switched on and a designator pod is fitted; until the designator is built
// it is never on.
int32_t is_ldt_on();

// ---- Ground intercept ---------------------------------------------------------------------------
// The terrain point along the eye's forward axis: marched in 100 ft steps out to the maximum
// range from the aircraft, then refined; a sample at least the minimum distance away that lies
// under the terrain is stepped back from. A line that meets no terrain gives the sample at the
// maximum range.
void get_land_intercept_point(int32_t maximum_range, vec3d* out, const viewpoint* eye, int32_t minimum_distance);

} // namespace skarn
