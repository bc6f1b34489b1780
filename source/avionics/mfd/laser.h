// source/avionics/mfd/laser.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/maths/matrix.h"

namespace skarn {

struct vec3d;
struct viewpoint;

// ---- The laser designator -----------------------------------------------------------------------
// The LDT works with the FLIR: a cockpit switch turns the laser on and off, and the laser-guided
// weapons ask whether the spot is available.

extern int32_t flir_ldt_switch;         // the cockpit switch, 0 or 1 (other values left alone)
extern int32_t flir_ldt_status;         // 1 while the laser is switched on
extern int32_t flir_ldt_switch_image;   // 1 for switch position 0, 0 for position 1: cockpit switch 40

// Flight start: the laser off, the switch at 0, its picture redrawn.
void initialise_ldt();
// The LDT switch's mouse area: toggles a switch at 0 or 1 and the status with it.
void set_next_flir_ldt_switch_state();
void set_flir_ldt_switch_image();
// 1 while the laser is switched on and an LDT pod is fitted: "LDT" on the FLIR and Maverick pages.
int32_t is_ldt_on();
// For the laser-guided weapons: the FLIR page exists, its sensor operates and is not resetting,
// an LDT pod is fitted and the laser has not failed. The switch is not consulted.
int32_t is_laser_on_and_ok();
// For the HUD: the same, and the laser switched on.
int32_t are_we_receiving_laser_ok();

// ---- Ground intercept ---------------------------------------------------------------------------
// The terrain point along the eye's line of sight (its position, along the forward row of its
// orientation), no farther than maximum_range from the player's aircraft; minimum_distance is the
// range within which the first sample under the ground is kept rather than the last above it.
void get_land_intercept_point(int32_t maximum_range, vec3d* out, const viewpoint* eye, int32_t minimum_distance);
// The distance the sensors pass as the minimum: that of shape 453's entry in the shape table.
int32_t land_intercept_minimum_distance();
// How far the FLIR and the Maverick designation search (about 37.75 nm).
constexpr int32_t sensor_search_range = 58720256;

} // namespace skarn
