// source/avionics/vchead.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"

namespace skarn {

// ---- The virtual cockpit's head (view 21) ------------------------------------------------------
// The head turns with the pointer, the hat and Alt with the arrows within fixed limits, leans
// sideways when looking far back, follows the padlocked target, and zooms onto one of five
// displays to read it closely, handing the HOTAS cursor to that display. Angles are binary
// angles against the aircraft; positions 1/256 ft in the aircraft's axes.

struct head_rotation {
    int32_t heading, pitch, roll;
};
extern head_rotation virtual_head_rotation;
constexpr int32_t head_heading_limit = 1908874400;                  // 160 degrees
constexpr int32_t head_pitch_up_limit = 894784853;                  // 75 degrees
constexpr int32_t head_pitch_down_limit = -417566264;               // -35 degrees
constexpr int32_t head_reset_pitch = static_cast<int32_t>(0xFDDDDDDEu);  // -3 degrees
extern int32_t virtual_head_position[3];
extern int32_t looking_at_mfd;          // the head is zoomed onto a display
extern int32_t padlock_active;          // the head follows the padlocked target

// The five display points in the aircraft's axes and the HOTAS display each hands the cursor to
// (-1 none): left DDI, HUD and UFC, right DDI, the standby instruments, the MPCD.
struct display_point {
    int32_t x, y, z, hotas_display;
};
constexpr int32_t display_points = 5;
extern display_point disp[display_points];

// Once at program start: the display points.
void init_virtual_cockpit_view_modes();
// Flight start, the look-forward key in view 21 and a lost padlocked target: the head to its rest,
// no close look, a 65-degree field of view.
void reset_virtual_cockpit();
// Each frame in view 21: the head viewpoint (head_vp), copied to out.
void get_virtual_cockpit_viewpoint(viewpoint* out);
// A quarter of a degree a unit, right and down positive; nothing while the first button is held.
void set_virtual_cockpit_rotation(int32_t dx, int32_t dy);
void limit_head_movement();
void look_at_mfd_really_closely(viewpoint* out);
void stop_looking_at_mfd_really_closely();
// out's matrix looks from one point to the other.
void from_this_pos_look_at(const vec3d* from, const vec3d* to, int32_t out[9]);
void get_cockpit_view_using_mouse(viewpoint* out);
void get_padlock_viewpoint(viewpoint* out);

// ---- The pilot view store ------------------------------------------------------------------------
// Nothing in the flight sets these, so the pilot view heading stays 0.
extern int32_t pilots_view_data[2], gunners_view_data[2], pilots_reticle_data[2];
extern int32_t cockpit_requires_scroll;
void get_pilots_view_mode_position(binary_angle* heading, binary_angle* pitch);
void set_pilots_view_mode_position(int32_t heading, int32_t pitch);     // held to 90, 45 degrees
void get_gunners_view_mode_position(binary_angle* heading, binary_angle* pitch);
// Held to 60 degrees in view 3 and 45 degrees in view 4.
void set_gunners_view_mode_position(int32_t heading, int32_t pitch);
void set_pilots_reticle_position(int32_t x, int32_t y);
void set_cockpit_requires_scroll();
void initialise_view_mode_positions();

} // namespace skarn
