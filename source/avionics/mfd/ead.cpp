// source/avionics/mfd/ead.cpp
#include "source/avionics/mfd/ead.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/poly2d.h"
#include "library/2dvisual/viewport.h"
#include "library/graphics/font.h"
#include "source/avionics/avionics.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/radarmfd.h"
#include "source/models/model.h"

namespace skarn {

int32_t ONE_PIXEL;
int32_t ead_bank_marks[4][4];
int32_t initialised_yet;
vertex_record ead_ground_polygon[ead_ground_points];
int32_t ead_ground_point_count;

static constexpr double r = ead_ball_radius;
static constexpr double degree = 3.14159265358979323846 / 180.0;

static double ball_x(double radius, double t) { return radius * std::cos(t * degree); }
static double ball_y(double radius, double t) { return radius * std::sin(t * degree); }

// Window values stay far inside 32 bits; a wild input is held rather than overflowing.
static int32_t truncated(double v)
{
    if (!(v > -1073741824.0))
        return -1073741824;
    if (v > 1073741824.0)
        return 1073741824;
    return static_cast<int32_t>(v);
}

void init_ead()
{
    const int32_t width = MFD_WIDTH > 0 ? MFD_WIDTH : 1;
    ONE_PIXEL = 1048576 / (2 * width);
    const int32_t q = 1048576 / width;
    static const double angles[4] = {220.0, 240.0, 300.0, 320.0};
    for (int32_t i = 0; i < 4; i++) {
        ead_bank_marks[i][0] = truncated(ball_x(r + q, angles[i]));
        ead_bank_marks[i][1] = truncated(ball_y(r + q, angles[i]));
        ead_bank_marks[i][2] = truncated(ball_x(r + 6.0 * q, angles[i]));
        ead_bank_marks[i][3] = truncated(ball_y(r + 6.0 * q, angles[i]));
    }
    initialised_yet = 1;
}

bool ead_ladder_chord(double pitch, double roll, int32_t p, ead_chord* chord)
{
    const double c = (pitch + p) / 70.0;
    if (!(c > -1.0 && c < 1.0))
        return false;
    const double a = std::acos(c) / degree;
    const double lo = 270.0 - a + roll, hi = 270.0 + a + roll;
    chord->lo_x = ball_x(r, lo);
    chord->lo_y = ball_y(r, lo);
    chord->hi_x = ball_x(r, hi);
    chord->hi_y = ball_y(r, hi);
    chord->mid_x = std::fmin(chord->lo_x, chord->hi_x) + std::fabs(chord->lo_x - chord->hi_x) / 2.0;
    chord->mid_y = std::fmin(chord->lo_y, chord->hi_y) + std::fabs(chord->lo_y - chord->hi_y) / 2.0;
    chord->span = hi - lo;
    return true;
}

void draw_ead_pitch_line_and_numbers(float pitch, float roll)
{
    // 1. The centre line: the diameter across the ball at right angles to the horizon.
    draw_2d_rgb_line(truncated(ball_x(r, roll + 90.0)), truncated(ball_y(r, roll + 90.0)),
                     truncated(ball_x(r, roll - 90.0)), truncated(ball_y(r, roll - 90.0)), COL_MFD_G8);
    // 2. Ticks at the odd tens, along their chords.
    ead_chord chord;
    for (int32_t p = -170; p <= 170; p += 20) {
        if (!ead_ladder_chord(pitch, roll, p, &chord))
            continue;
        const double dx = chord.lo_x - chord.hi_x, dy = chord.lo_y - chord.hi_y;
        const double length = std::sqrt(dx * dx + dy * dy);
        if (!(length > 0.0))
            continue;
        const double ux = dx / length * 44938.0, uy = dy / length * 44938.0;
        draw_2d_rgb_line(truncated(chord.mid_x - ux), truncated(chord.mid_y - uy), truncated(chord.mid_x + ux),
                         truncated(chord.mid_y + uy), COL_MFD_G8);
    }
    // 3. Numbers at the even tens, beyond 90 degrees reading 180 less the value.
    set_text_font(&rgb_3x5);
    set_text_colour(COL_MFD_G10);
    for (int32_t p = -180; p <= 160; p += 20) {
        if (!ead_ladder_chord(pitch, roll, p, &chord) || !(chord.span > 30.0 && chord.span < 330.0))
            continue;
        const int32_t value = std::abs(p) <= 90 ? std::abs(p) : 180 - std::abs(p);
        char text[8];
        std::snprintf(text, sizeof text, "%d", value);
        print_mfd_text(truncated(chord.mid_x - 59918.0), truncated(chord.mid_y + 29959.0), text);
    }
}

// The segment of the ball below the horizon chord, clockwise from the chord's right-hand end.
static void fill_ead_ground(double pitch, double roll)
{
    ead_ground_point_count = 0;
    if (pitch <= -70.0)
        return;     // the whole ball is already ground
    const double c = std::fmax(-1.0, std::fmin(1.0, pitch / 70.0));
    const double a = std::acos(c) / degree;
    if (!(a > 0.0))
        return;
    // Every 2 degrees along the rim, then the chord's far end, so that the closing edge is the
    // horizon itself and no sliver of sky shows under its end.
    const double first = 270.0 + a + roll, last = 270.0 - a + roll;
    int32_t n = 0;
    auto add_point = [&n](double t) {
        vertex_record& v = ead_ground_polygon[n];
        v = vertex_record{};
        v.x = truncated(ball_x(r, t) + ONE_PIXEL);
        v.y = truncated(ball_y(r, t) - ONE_PIXEL);
        if (n > 0)
            ead_ground_polygon[n - 1].next = &v;
        n++;
    };
    for (int32_t step = 0; first - 2.0 * step > last && n < ead_ground_points - 1; step++)
        add_point(first - 2.0 * step);
    add_point(last);
    ead_ground_point_count = n;
    fill_2d_rgb_polygon(&ead_ground_polygon[0], COL_MFD_G6);
}

static void draw_rectangle_outline(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour)
{
    draw_2d_rgb_line(x1, y1, x2, y1, colour);
    draw_2d_rgb_line(x2, y1, x2, y2, colour);
    draw_2d_rgb_line(x2, y2, x1, y2, colour);
    draw_2d_rgb_line(x1, y2, x1, y1, colour);
}

void mfd_ead(const mfd_viewport& viewport, int32_t side)
{
    // 1. Set up, and the background unless the floating DDIs lie over the outside view.
    if (!initialised_yet)
        init_ead();
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    fill_mfd_page_background(viewport);
    // 2. Attitude in degrees; a hair of roll is none.
    float roll = static_cast<float>(cockpit_display_values.roll * 180.0 / 2147483648.0);
    const float pitch = static_cast<float>(cockpit_display_values.pitch * 180.0 / 2147483648.0);
    if (std::fabs(roll) < 0.01f)
        roll = 0.0f;
    // 3. Everything else about the ball centre.
    set_2d_object_origin(0, ead_ball_centre_y);
    // 4-5. Sky, then the ground below the horizon.
    const int32_t radius = truncated(r);
    fill_2d_rgb_circle(0, 0, radius, pitch > -70.0f ? COL_MFD_G1 : COL_MFD_G6);
    fill_ead_ground(pitch, roll);
    // 6.
    draw_ead_pitch_line_and_numbers(pitch, roll);
    // 7. On the larger screens the filled ball's rim is ragged: circles in the background hide it.
    if (mfd_page_has_background() && cockpit_screen_w > 640) {
        const uint16_t background = mfd_background_colour();
        const int32_t one = truncated(r + ONE_PIXEL), two = truncated(r + 2.0 * ONE_PIXEL);
        draw_2d_rgb_circle(ONE_PIXEL, 0, one, background);
        draw_2d_rgb_circle(-ONE_PIXEL, 0, one, background);
        draw_2d_rgb_circle(0, ONE_PIXEL, one, background);
        draw_2d_rgb_circle(0, -ONE_PIXEL, one, background);
        draw_2d_rgb_circle(-2 * ONE_PIXEL, 0, two, background);
    }
    // 8. Scale marks at 0 and 90 degrees of bank each side and under the ball, and the bank marks.
    set_2d_object_origin(0, ead_ball_centre_y);
    set_2d_rotation(0);
    const int32_t near_edge = truncated(r + 14979.0), far_edge = truncated(r + 89877.0);
    draw_2d_rgb_line(-near_edge, 0, -far_edge, 0, COL_MFD_G4);
    draw_2d_rgb_line(far_edge, 0, near_edge, 0, COL_MFD_G4);
    draw_2d_rgb_line(0, -near_edge, 0, -far_edge, COL_MFD_G4);
    for (const auto& m : ead_bank_marks)
        draw_2d_rgb_line(m[0], m[1], m[2], m[3], COL_MFD_G4);
    // 9. The aircraft symbol.
    static const int32_t symbol[7][2] = {{-134814, 0}, {-89876, 0}, {-44938, -59918}, {0, 0},
                                         {44938, -59918}, {89876, 0}, {134814, 0}};
    for (int32_t i = 0; i < 6; i++)
        draw_2d_rgb_line(symbol[i][0], symbol[i][1], symbol[i + 1][0], symbol[i + 1][1], COL_MFD_G16);
    // 10.
    draw_2d_rgb_circle(0, 0, radius, COL_MFD_G4);
    // 11. The turn-rate scale: three boxes, and the box that moves 1.143 per degree a second.
    const int32_t box_top = truncated(-(r + 119837.0)), box_bottom = truncated(-(r + 194735.0));
    draw_rectangle_outline(-299592, box_top, -149796, box_bottom, COL_MFD_G8);
    draw_rectangle_outline(-74898, box_top, 74898, box_bottom, COL_MFD_G8);
    draw_rectangle_outline(149796, box_top, 299592, box_bottom, COL_MFD_G8);
    const int32_t k = truncated(std::fmax(-1e7, std::fmin(1e7, model_yaw_rate)) * 74898.0);
    draw_rectangle_outline(k - 74898, truncated(-(r + 3.657 * 65536.0)), k + 74898, truncated(-(r + 4.8 * 65536.0)),
                           COL_MFD_G8);
    // 12. The radar frame's readouts, about the ball centre.
    draw_mfd_radar_airspeed();
    display_mfd_vertical_velocity_value();
    draw_mfd_altitude();
    // 13. The up-front control's display has no MENU key.
    if (side != 4)
        overlay_generic_mfd_menu(viewport, side);
}

} // namespace skarn
