// source/drone/dying.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// ---- Falling aircraft and the moving parts of computer-flown aircraft -----------------------

// One step of a destroyed aircraft or helicopter: it spins or rolls, noses down, trails smoke
// from its tail and explodes once where it meets the ground.
void update_dying_air_drone(drone_record* drone);

// Propellers and rotors turn at 100 revolutions a minute, a radar dome at 6; the rotor angle
// (radians) keeps growing. Shapes without rotating parts are left alone.
void rotate_propellers_and_rotors(drone_record* drone);

// The afterburner glow ramps by 0.08 a call; flames are made on the last sub-step of a frame.
void update_afterburner(drone_record* drone);

// Swing wings move at 5 degrees a second towards the angle of the wing position (0 forward,
// 1 intermediate, 2 swept).
void update_swing_wings(drone_record* drone);

// Vapour trails from both wing tips at 4 g and more, released below.
void update_wing_tip_trails(drone_record* drone);

// Wing fold of the wingmen's aircraft type: 100 degrees at 10 degrees a second towards folded
// (wing position non-zero) or spread; at_once sets the end angle.
void update_wingman_wings(drone_record* drone, int32_t at_once);
// Taileron droop of the same type, 25 degrees at 5 a second; it shares the fold angle.
void update_wingman_tailerons(drone_record* drone);

} // namespace skarn
