// source/avionics/mfd/ead.h
#pragma once
#include <cstdint>

#include "library/3dvisual/clip3d.h"
#include "source/avionics/mfd/mfd.h"

namespace skarn {

// ---- The attitude display page (page 14, "EAD") -------------------------------------------------
// An attitude ball of radius 11.2 centred 2.286 above the window's centre: sky and ground split
// by the horizon chord, which lies r/70 below the centre per degree of pitch and turns with the
// roll; a pitch ladder, bank marks, the aircraft symbol, a turn-rate box and the radar frame's
// airspeed, vertical velocity and altitude. The up-front control draws it with side 4, which
// carries no MENU key.

constexpr double ead_ball_radius = 734003.2;         // 11.2 in 16.16
constexpr int32_t ead_ball_centre_y = 149796;        // 2.286
constexpr int32_t ead_ground_points = 182;           // 2-degree steps round the ball and the chord's end

// Half a display pixel, and the bank marks' inner and outer points (x, y, x, y) at 220, 240, 300
// and 320 degrees, computed on the first draw in a run from MFD_WIDTH.
extern int32_t ONE_PIXEL;
extern int32_t ead_bank_marks[4][4];
extern int32_t initialised_yet;
// The ground segment's points, rebuilt every frame, and how many the last frame used (0: the
// ball was all sky or all ground).
extern vertex_record ead_ground_polygon[ead_ground_points];
extern int32_t ead_ground_point_count;

void init_ead();
void mfd_ead(const mfd_viewport& viewport, int32_t side);
// The pitch ladder about the ball centre: the centre line, ticks at the odd tens and the numbers
// at the even tens whose chord spans more than 30 degrees of the ball. Degrees.
void draw_ead_pitch_line_and_numbers(float pitch, float roll);

// Where the ladder line of value p meets the ball (window units about the ball centre): the
// chord's end points at 270 - A + roll (lo) and 270 + A + roll (hi) with cos A = (pitch + p) / 70,
// its midpoint and its span 2A in degrees; false when the line is off the ball.
struct ead_chord {
    double lo_x, lo_y, hi_x, hi_y;
    double mid_x, mid_y;
    double span;
};
bool ead_ladder_chord(double pitch, double roll, int32_t p, ead_chord* chord);

} // namespace skarn
