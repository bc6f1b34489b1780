// source/avionics/switches.h
#pragma once
#include <cstdint>

namespace skarn {

// The 48 movable controls of the 2D cockpit: knobs, rockers, toggles, push buttons, the gear,
// hook and flap levers and the jettison panel. Each is a picture of the cockpit image set at a
// fixed panorama place, chosen from the state its owner keeps. Nothing draws a control when it
// changes: the owner marks it, and once a frame in the 2D cockpit every marked control is drawn
// and its mark cleared.

constexpr int32_t cockpit_switch_count = 48;

// 1 = draw on the next frame, by switch index.
extern int32_t switch_redraw_flag[cockpit_switch_count];
// The same marks as bits (bit n for switch n), kept for the owners' tests: set with the flag,
// cleared when the switch is drawn.
extern uint64_t cockpit_switches_to_redraw;

// Index 0-47 (others are ignored).
void redraw_cockpit_switch(int32_t index);
// After every panorama blend: every control drawn again.
void redraw_all_switches();
// Once a frame in view 0 with the panorama screen active, after the lights: the monitor, then
// every marked control in the order 0-9, 12, 10, 11, 13-41, 43, 42, 44, 46, 45, 47.
void update_and_draw_cockpit_switches();
// Marks the controls whose state changed without their owner marking them; on the flight's
// first frame it first takes the values it compares against.
void monitor_stupid_switches();
// A control stepped by a mouse click: direction 2 up (+1), any other value down (-1).
void Test_Those_Switches(int32_t control, int32_t direction);
// The visual-detail keys' hook in the game's key set-up; it binds no key.
void register_visual_detail_keys();

// The picture switch n shows now (its cockpit image number), or -1 when its state has none and
// the old picture stays.
int32_t cockpit_switch_image(int32_t index);

// ---- States kept here -----------------------------------------------------------------------------
// They last for the program run, not a flight.
extern int32_t Up_or_Down;            // the MPCD brightness and contrast rockers: 0 down, 1 centre, 2 up (1)
extern int32_t EmCon_Position;        // the IFF switch 0-2 (0)
extern int32_t MPCD_DNO_Position;     // the MPCD's day/night/off knob 0-2 (0)
extern int32_t MPCD_SYM_Position;     // the MPCD's symbology knob 0-12 (8)
extern int32_t LAUNCH_BAR_Position;   // the launch-bar switch, 0 up, 1 down (0)

} // namespace skarn
