// source/avionics/mfd/cai.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- The caution and advisory list ---------------------------------------------------------------
// Over whatever page the left DDI shows: the failed systems and the altitude caution in red,
// blinking with the fast flash phase, from the lower left in rows of three upwards; the flap
// setting and the autopilot modes in yellow along the bottom. Rebuilt from scratch at every
// pass, which also runs the altitude caution monitor.

constexpr int32_t cai_caution_slots = 30, cai_advisory_slots = 3;
constexpr int32_t cai_text_size = 30;       // a slot holds 29 characters and the end
extern char cai_cautions[cai_caution_slots][cai_text_size];
extern int32_t cautions_index;
extern char cai_advisories[cai_advisory_slots][cai_text_size];
extern int32_t advisory_index;

// The altitude monitor's state, kept for the whole run: seconds since the wheels left the
// ground or the deck (0 while on them, and in a flight that began in the air until it has
// touched down and left), the game-clock tick the tone sounds next (0 not running), and the
// ground and deck flags of the previous pass.
extern float altitude_caution_airborne_time;
extern int32_t altitude_caution_tone_time;
extern int32_t altitude_caution_last_ground, altitude_caution_last_carrier;
// Set by each pass of the monitor. The avionics drawing clears it once a frame, and when no
// pass came since it last looked (the left DDI off, failed or not drawn) runs the monitor
// itself, so the altitude caution follows the flight in every view.
extern int32_t altitude_caution_monitored;

constexpr int32_t sound_altitude_tone = 583;

// Rebuilds the list and draws it in the left DDI's window.
void display_cai();
// Both lists cleared, then every caution and advisory due, in their order; the monitor runs
// after the altitude caution is read, so "ALTITUDE" shows from the pass after it is set.
void update_cai_indicators();
void reset_cai();
// The text (at most 29 characters) into the next free slot; dropped when all are taken.
void add_cai_caution(const char* text);
void add_cai_advisory(const char* text);
// The altitude caution: below 200 ft radar altitude with the gear not down, 10 s after leaving
// the ground or the deck (at once in quick start), unless steering to the ILS. Sets the
// condition bit and, while the master caution is lit, sounds the tone every 5 s.
void update_altitude_caution_sound();

} // namespace skarn
