// source/avionics/hud/hudsym.cpp
#include "source/avionics/hud/hudsym.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/graphics/font.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudaa.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/harm.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/tacan.h"
#include "source/avionics/vcockpit.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/models/approach.h"
#include "source/models/atmos.h"
#include "source/models/autopilot.h"
#include "source/models/fmmaths.h"
#include "source/models/model.h"
#include "source/sound/gamefx.h"
#include "source/weapons/fire.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"

namespace skarn {

// Draws the HUD's shared symbols and readouts: flight path marker, heading scale, pitch ladder,
// bank scale, steering cues, flight data, weapon and mode texts.
// calculate_aircraft_marker_position must run before the marker, ladder and course steering are
// drawn, since they read the position and limit flags it leaves in real_vv_x and its companions.
// The ladder's slide, the autothrottle cue and the HARM tone also keep timers or states from frame
// to frame. Text helpers rely on the currently selected font, and routines that choose the large
// font put the small one back before returning.
int32_t aircraft_marker_x, aircraft_marker_y;
int32_t real_vv_x, real_vv_y;
int32_t real_vv_limited;
int32_t ghost_vv_x, ghost_vv_y, ghost_vv_limited;
int32_t hud_75_x, hud_75_y;
int32_t manual_HUD_reticle_depression = 90;
int32_t enable_48kt_airspeed_indicator = 1;
int32_t data_link_received_time, data_link_breakaway_time;

// ---- HUD units and drawing ------------------------------------------------------------------------

static constexpr int32_t hu(double v) { return static_cast<int32_t>(v * 65536.0); }
static constexpr uint32_t five_degrees = 59652324;      // binary angle
static constexpr int32_t rung_spacing = 521142;         // 7.952 units: five degrees of ladder
static constexpr int32_t hud_level_declutter = 1, hud_full_declutter = 2;
static constexpr int32_t sound_hud_harm_tone = 692;

static uint16_t ink() { return static_cast<uint16_t>(hud_colour); }

static void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    draw_2d_rgb_line(x1, y1, x2, y2, ink());
}

static void box(int32_t cx, int32_t cy, int32_t half_w, int32_t half_h)
{
    line(cx - half_w, cy - half_h, cx + half_w, cy - half_h);
    line(cx + half_w, cy - half_h, cx + half_w, cy + half_h);
    line(cx + half_w, cy + half_h, cx - half_w, cy + half_h);
    line(cx - half_w, cy + half_h, cx - half_w, cy - half_h);
}

static void cross(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    line(x1, y1, x2, y2);
    line(x1, y2, x2, y1);
}

static int32_t wrapping_sub(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The 2D drawing turned about (cx, cy); points stay in HUD units.
static visual_2d_state unrotated_visual;

static void begin_rotation(int32_t cx, int32_t cy, binary_angle angle)
{
    // There is one saved state, so a begin must be closed by end_rotation before another begin. A
    // nested one would overwrite the unrotated state and the outer end would restore the wrong
    // drawing origin and angle.
    store_2d_visual(&unrotated_visual);
    set_2d_object_fennicks_origin(cx, cy);
    set_2d_object_origin(0, 0);
    set_2d_rotation(angle);
}

static void end_rotation()
{
    restore_2d_visual(&unrotated_visual);
}

// ---- Texts ----------------------------------------------------------------------------------------

static void small_font() { set_text_font(small_hud_font); }
static void large_font() { set_text_font(large_hud_font); }

// The pen at a HUD point, then nudged in screen pixels.
static void place_text(int32_t x, int32_t y, int32_t right, int32_t up)
{
    // The HUD point is first turned into a pen position in pixels, and the nudges are then applied
    // to that. Pixel rows grow downwards, so moving up subtracts.
    set_2d_text_position(x, y);
    text_x_position += right;
    text_y_position -= up;
}

static void print_at(int32_t x, int32_t y, int32_t right, int32_t up, const char* text)
{
    place_text(x, y, right, up);
    print_text_string(text);
}

// Centred on x: moved left by half the text's width less one pixel.
static void print_centred(int32_t x, int32_t y, int32_t up, const char* text)
{
    // The width is that of the selected font, so the font has to be chosen before this call.
    print_at(x, y, -(get_text_string_width(text) / 2 - 1), up, text);
}

// A number with its point: the pen steps one pixel back before and after the ".".
static void print_point_split(const char* before, const char* after)
{
    print_text_string(before);
    text_x_position -= 1;
    print_text_string(".");
    text_x_position -= 1;
    print_text_string(after);
}

// Whole and tenth of a value, rounded to the nearest tenth away from zero (so that -0.3 reads
// -0.3 and 3.96 reads 4.0); the tenth carries the value's sign.
static void whole_and_tenth(double v, double rounding, int32_t* whole, int32_t* tenth)
{
    // A rounding of 0, as display_aoa_value passes, cuts the value instead: 8.19 reads 8.1.
    double r = v < 0 ? v - rounding : v + rounding;
    *whole = static_cast<int32_t>(r);
    *tenth = static_cast<int32_t>(r * 10.0) % 10;
}

// "%d" "." "%d" of a value, "-0" for a negative value above -1; `prefix` stands before it.
static void print_tenths(const char* prefix, double v, double rounding)
{
    int32_t whole, tenth;
    whole_and_tenth(v, rounding, &whole, &tenth);
    char before[32], after[16];
    // The integer 0 cannot carry a sign, so -0.3, which splits into 0 and -3, needs its minus
    // written here. For -1.2 the whole part -1 already shows it, and the tenth is printed without
    // a sign.
    if (whole == 0 && tenth < 0)
        std::snprintf(before, sizeof before, "%s-%d", prefix, whole);
    else
        std::snprintf(before, sizeof before, "%s%d", prefix, whole);
    std::snprintf(after, sizeof after, "%d", std::abs(tenth));
    print_point_split(before, after);
}

// Nautical miles and tenths of a distance in world units, then the suffix.
static void print_distance(int32_t x, int32_t y, int64_t distance, const char* suffix)
{
    // 6,076 ft at 256 world units to the foot. A distance of 3,888,640 leaves a remainder of
    // 777,728, whose ten-fold divided by a mile is 5, so it reads 2.5. Tenths are cut rather than
    // rounded.
    constexpr int64_t nautical_mile = 1555456;
    if (distance < 0)
        distance = 0;
    char before[24], after[48];
    std::snprintf(before, sizeof before, "%d", static_cast<int32_t>(distance / nautical_mile));
    std::snprintf(after, sizeof after, "%d%s", static_cast<int32_t>(distance % nautical_mile * 10 / nautical_mile), suffix);
    place_text(x, y, 0, 0);
    print_point_split(before, after);
}

static bool aircraft_on_ground()
{
    return model.ground.on_ground != 0;
}

static int32_t nav_mode() { return hud_mode == 0; }

// ---- Flight path marker ---------------------------------------------------------------------------

int32_t get_velocity_vector_mode()
{
    // HUD modes from 5 up force 1 and modes 1 to 4 force 0; the stored velocity_vector_mode counts
    // only below mode 1. The result 0 is what turns on the second, ghost marker in the calculation
    // and the drawing.
    if (hud_mode >= 5)
        return 1;
    if (hud_mode >= 1)
        return 0;
    return velocity_vector_mode;
}

// Hands out the marker as drawn, after the circle limit and any roll adjustment, and not the wider
// aircraft_marker_x and aircraft_marker_y. The values are those of the last
// calculate_aircraft_marker_position call.
void get_aircraft_marker_position(int32_t* x, int32_t* y)
{
    *x = real_vv_x;
    *y = real_vv_y;
}

// 2867 / 256: the marker's limit circle of about 11.2 units.
static constexpr int64_t marker_limit_squared = 8219689;
static constexpr double marker_limit = 11.2 * 65536.0;

// Pulls (x, y) back to the limit circle along its direction; 1 when it had to.
static int32_t limit_to_circle(int32_t* x, int32_t* y)
{
    // The test works in 1/256 units, with the squares formed in 64 bits.
    int64_t a = *x >> 8, b = *y >> 8;
    if (a * a + b * b <= marker_limit_squared)
        return 0;
    // The length is taken before either coordinate is overwritten, so both shrink by the same
    // factor and the direction holds. A marker at (12, 16) has length 20 and comes back as (6.72,
    // 8.96).
    double length = std::hypot(static_cast<double>(*x), static_cast<double>(*y));
    *x = static_cast<int32_t>(*x * marker_limit / length);
    *y = static_cast<int32_t>(*y * marker_limit / length);
    return 1;
}

static int32_t clamp_units(int64_t v, int32_t limit)
{
    // The value arrives in 64 bits so that a projection far off the glass is limited before it is
    // narrowed to 32.
    return static_cast<int32_t>(v > limit ? limit : v < -limit ? -limit : v);
}

// A world direction on the HUD as the marker places it, with `lift` added to y, against the
// window's place in the panorama. Pixel offsets of thousands times 2^20 pass 32 bits: formed in 64.
static void project_direction(const vec3d* direction, int32_t lift, int64_t* x, int64_t* y)
{
    // Uses the same column 320 and row 81 reference as the symbology's other projections. The
    // results stay in 64 bits and are not limited here, so callers clamp or test them. An empty
    // viewport gives 0 instead of a division by zero, and the lift is then left out too.
    const int32_t x0 = static_cast<int32_t>(320 * cockpit_multiplier + 0.5f);
    const int32_t y0 = static_cast<int32_t>(81 * cockpit_multiplier + 0.5f);
    const int64_t ox = pilots_panoramic_cockpit_offset_x, oy = pilots_panoramic_cockpit_offset_y;
    const int32_t hud_y = hud_viewport.y, half_w = hud_viewport.width / 2, half_h = hud_viewport.height / 2;
    int32_t px, py;
    convert_world_to_virtual(direction, &px, &py);
    *x = half_w ? (px - ox + x0) * (1 << 20) / half_w : 0;
    const int64_t dy = -(py + oy - y0) - (hud_y + half_h);
    *y = half_h ? static_cast<int64_t>(static_cast<double>(dy * (1 << 20) / half_h) * 0.8) + lift : 0;
}

void calculate_aircraft_marker_position()
{
    vec3d direction;
    // Without airspeed there may be no velocity to give a direction, so the nose direction stands
    // in for it.
    const bool moving = cockpit_display_values.airspeed > 0;
    if (moving)
        get_model_world_velocity_vector(&direction);
    else
        get_pitch_line_point_on_hud(cockpit_display_values.heading, static_cast<binary_angle>(cockpit_display_values.pitch),
                                    static_cast<binary_angle>(cockpit_display_values.roll), &direction);
    int64_t x, y;
    project_direction(&direction, hu(1.44), &x, &y);
    const int32_t limit = moving ? hu(24.0) : INT32_MAX;
    aircraft_marker_x = clamp_units(x, limit);
    aircraft_marker_y = clamp_units(y, limit);

    // aircraft_marker_x and aircraft_marker_y keep the position limited only per axis, to 24 units
    // when moving. The copy in real_vv is pulled to the 11.2-unit circle, and its flag later makes
    // the marker flash and the ladder leave it.
    real_vv_x = aircraft_marker_x;
    real_vv_y = aircraft_marker_y;
    real_vv_limited = limit_to_circle(&real_vv_x, &real_vv_y);
    if (get_velocity_vector_mode() != 0)
        return;

    // AIR: the ghost keeps the free marker; the marker drops onto the line through (0, hy)
    // tilted from the vertical by the roll.
    ghost_vv_x = real_vv_x;
    ghost_vv_y = real_vv_y;
    ghost_vv_limited = real_vv_limited;
    // Starts again from the position before the circle limit, so the limit is applied once to the
    // final point and not to one already shortened.
    const int32_t hx = aircraft_marker_x, hy = aircraft_marker_y;
    int32_t cx = 0, cy = static_cast<int32_t>(static_cast<uint32_t>(hy) + static_cast<uint32_t>(hu(6.4)));
    calculate_rotation_point(&cx, &cy, 0, hy, static_cast<binary_angle>(cockpit_display_values.roll));
    // Wings level puts the turned point straight above the centre, where the slope would divide by
    // zero. With cx = 1 the slope is so steep that the marker's x comes out as practically 0.
    if (cx == 0)
        cx = 1;
    const double s = (static_cast<double>(cy) - hy) / cx;
    // This is the foot of the perpendicular from (hx, hy) to the tilted line through (0, hy). With
    // hx = 8 units and a 45-degree roll, s is -1, x becomes 4 and y drops by 4. At a 90-degree
    // roll s is near 0 and the marker keeps nearly all its sideways offset.
    const double fx = hx / (1.0 + s * s);
    real_vv_x = static_cast<int32_t>(fx);
    real_vv_y = clamp_units(static_cast<int64_t>(hy + fx * s), INT32_MAX);
    real_vv_limited = limit_to_circle(&real_vv_x, &real_vv_y);
}

static void draw_marker_wings_and_fin(int32_t x, int32_t y)
{
    line(x + hu(0.32), y, x + hu(1.12), y);
    line(x - hu(0.32), y, x - hu(1.12), y);
    line(x, y + hu(0.32), x, y + hu(0.8));
}

void draw_flight_path_marker()
{
    set_2d_rotation(0);
    // A marker held at the limit circle flashes, drawn only in the phase where hud_flash_25_value
    // is 1.
    if (!real_vv_limited || hud_flash_25_value == 1) {
        draw_2d_rgb_circle(real_vv_x, real_vv_y, hu(0.32), ink());
        draw_marker_wings_and_fin(real_vv_x, real_vv_y);
    }
    if (get_velocity_vector_mode() != 0)
        return;
    // Measured in 1/256 units: 409 is about 1.6 HUD units. Closer than that the ghost would
    // clutter the marker, so it is left out.
    const int64_t dx = (ghost_vv_x - int64_t{real_vv_x}) >> 8, dy = (ghost_vv_y - int64_t{real_vv_y}) >> 8;
    if (dx * dx + dy * dy <= 409 * 409)
        return;
    if (!ghost_vv_limited || hud_flash_25_value == 1)
        draw_marker_wings_and_fin(ghost_vv_x, ghost_vv_y);
}

void display_waterline_symbol()
{
    line(hu(-0.96), hu(2.56), hu(-0.64), hu(2.56));
    line(hu(-0.64), hu(2.56), hu(-0.32), hu(2.08));
    line(hu(-0.32), hu(2.08), 0, hu(2.56));
    line(hu(0.32), hu(2.08), 0, hu(2.56));
    line(hu(0.96), hu(2.56), hu(0.64), hu(2.56));
    line(hu(0.64), hu(2.56), hu(0.32), hu(2.08));
}

// ---- Heading scale --------------------------------------------------------------------------------

void draw_heading_scale()
{
    if (symbol_reject_switch >= hud_full_declutter)
        return;
    const int32_t oy = nav_mode() ? hu(6.4) : hu(8.96);
    const uint32_t heading = cockpit_display_values.heading;
    // The scale runs at 0.48 units a degree. Heading 93 gives q = 18 and r = 3 degrees, so the
    // marks start at 80 with x = -4.8 - 1.44 = -6.24, which puts 90 at -1.44, three degrees left
    // of the centre. Headings under 10 start with a negative mark, which is wrapped by adding 360.
    const uint32_t q = heading / five_degrees, r = heading % five_degrees;
    int32_t d = static_cast<int32_t>(5 * q) - 10;
    if (d < 0)
        d += 360;
    int32_t x = hu(-4.8) - static_cast<int32_t>(int64_t{r} * hu(2.4) / five_degrees);
    for (int32_t mark = 0; mark < 6; mark++) {
        if (d % 10 == 0) {
            line(x, oy + hu(1.92), x, oy + hu(1.28));
            char label[16];
            std::snprintf(label, sizeof label, "%03d", d);
            print_at(x, oy + hu(1.92), -5, 10, label);
        } else {
            line(x, oy + hu(1.28), x, oy + hu(1.6));
        }
        x += hu(2.4);
        d += 5;
        if (d >= 360)
            d -= 360;
    }
    line(0, oy + hu(0.48), hu(-0.32), oy + hu(-0.16));
    line(0, oy + hu(0.48), hu(0.32), oy + hu(-0.16));
}

// ---- Pitch ladder ---------------------------------------------------------------------------------

static constexpr int32_t slide_ticks = 400;
// The inverse of slide_ticks: 400 x 0.0025 is 1, so the slide covers the whole distance. Change
// the two together.
static constexpr double slide_rate = 0.0025;

// The ladder's reference point, moving vv_reference_status along.
static void ladder_reference(int32_t* rx, int32_t* ry)
{
    // The status is 0 at rest on (0, 2.64), 1 sliding back to rest, 2 sliding out to the marker
    // and 3 riding on it. The marker's limit flag drives the changes: the ladder heads for rest
    // while the marker is limited and for the marker once it is free. Each call gives the point
    // for the present status and may then set the next one.
    const int32_t rest_y = hu(2.64), now = game_clock_time;
    const int32_t x = real_vv_x, y = real_vv_y;
    switch (vv_reference_status) {
    case 0:
        *rx = 0;
        *ry = rest_y;
        if (!real_vv_limited) {
            vv_reference_status = 2;
            vv_slide_time = now + slide_ticks;
        }
        return;
    case 1:
        if (now < vv_slide_time) {
            // k is the time left, so the share k / 400 of the way from rest to the marker remains.
            // It follows the marker's current position, even if that moves during the slide.
            const int32_t k = vv_slide_time - now;
            *rx = static_cast<int32_t>(slide_rate * k * x);
            *ry = rest_y - static_cast<int32_t>(slide_rate * k * (static_cast<double>(rest_y) - y));
            if (!real_vv_limited) {
                vv_reference_status = 2;
                // Turning round in mid-slide swaps time left for time done, so the ladder does not
                // jump. With k = 100 it stands a quarter of the way out; the new slide has 300
                // ticks left and also begins at a quarter.
                vv_slide_time = now + slide_ticks - k;
            }
            return;
        }
        *rx = 0;
        *ry = rest_y;
        vv_reference_status = 0;
        return;
    case 2:
        if (now < vv_slide_time) {
            const int32_t k = vv_slide_time - now;
            *rx = x - static_cast<int32_t>(slide_rate * k * x);
            *ry = y - static_cast<int32_t>(slide_rate * k * (static_cast<double>(y) - rest_y));
            if (real_vv_limited) {
                vv_reference_status = 1;
                vv_slide_time = now + slide_ticks - k;
            }
            return;
        }
        *rx = x;
        *ry = y;
        vv_reference_status = 3;
        return;
    default:
        *rx = x;
        *ry = y;
        if (real_vv_limited) {
            vv_reference_status = 1;
            vv_slide_time = now + slide_ticks;
        }
        return;
    }
}

// The flight path angle: the climb of the world velocity.
static int32_t flight_path_angle()
{
    vec3d v;
    get_model_world_velocity_vector(&v);
    const double vx = v.x, vy = v.y, vz = v.z;
    const double length = std::sqrt(vx * vx + vy * vy + vz * vz);
    if (length == 0)
        return cockpit_display_values.pitch;
    // 1.571 less the arc cosine is the arc sine of the climb ratio, with 1.571 and 57.3 as rounded
    // values of a quarter turn and of degrees per radian. The zero length handled above would
    // otherwise divide by zero.
    return static_cast<int32_t>((1.571 - std::acos(vz / length)) * 57.3 * angle_per_degree);
}

// A rung point of the right half: (x, y) turned about the outer end (4.4, 0) by the bend,
// then placed at the rung origin; mirror -1 gives the left half's point.
struct rung_frame {
    int32_t ox, oy;
    binary_angle bend;
};

static void rung_point(const rung_frame& f, int32_t x, int32_t y, int32_t mirror, int32_t* out_x, int32_t* out_y)
{
    calculate_rotation_point(&x, &y, hu(4.4), 0, f.bend);
    *out_x = f.ox + mirror * x;
    *out_y = f.oy + y;
}

static void rung_segment(const rung_frame& f, int32_t x1, int32_t x2, int32_t mirror)
{
    int32_t ax, ay, bx, by;
    rung_point(f, x1, 0, mirror, &ax, &ay);
    rung_point(f, x2, 0, mirror, &bx, &by);
    line(ax, ay, bx, by);
}

static void draw_rung(int32_t degrees, int32_t ox, int32_t oy, int32_t ladder_angle)
{
    bool flipped = false;
    // Rungs past the vertical are counted back down and drawn reversed: 95 becomes 85 and -100
    // becomes -80, both flipped. Flipping reverses the bend and the direction of the tabs.
    if (degrees > 90) {
        degrees = 180 - degrees;
        flipped = true;
    } else if (degrees < -90) {
        degrees = -180 - degrees;
        flipped = true;
    }
    // The bend is half the ladder's angle and not the rung's own, so the rungs drawn together
    // slope alike. With the ladder at 20 degrees they bend by 10.
    const int32_t half = ladder_angle / 2;
    rung_frame f{ox, oy, static_cast<binary_angle>(flipped ? -half : half)};
    char label[16];
    if (degrees == 0) {
        // Steering modes 4 and 7 stretch the horizon line from 6.24 to 14.4 units on either side.
        // The horizon is not bent and has no label.
        const bool long_horizon = hud_steering_mode[4] || hud_steering_mode[7];
        const int32_t end = long_horizon ? hu(14.4) : hu(6.24);
        for (int32_t m : {1, -1}) {
            line(ox + m * hu(1.6), oy, ox + m * end, oy);
            line(ox + m * end, oy, ox + m * end, oy - hu(0.48));
        }
        return;
    }
    if (degrees == 90 || degrees == -90) {
        // The zenith and nadir are circles, with a cross inside marking the nadir.
        draw_2d_rgb_circle(ox, oy, hu(0.72), ink());
        if (degrees == -90)
            cross(ox - hu(0.48), oy - hu(0.48), ox + hu(0.48), oy + hu(0.48));
        return;
    }
    const bool climb = degrees > 0;
    // On unflipped rungs the tabs point towards the horizon: down for a climb, up for a dive.
    const int32_t tab = (climb != flipped) ? -hu(0.48) : hu(0.48);
    for (int32_t m : {1, -1}) {
        if (climb) {
            rung_segment(f, hu(1.6), hu(4.4), m);
        } else {
            // Dive rungs are dashed: four strokes of 0.4 units, starting 0.8 apart, end at 4.4
            // like the solid climb rung.
            for (double start : {1.6, 2.4, 3.2, 4.0})
                rung_segment(f, hu(start), hu(start + 0.4), m);
        }
        // The outer end is the pivot of the bend and does not move, so the tab can be drawn
        // without turning it.
        line(ox + m * hu(4.4), oy, ox + m * hu(4.4), oy + tab);
        std::snprintf(label, sizeof label, "%d", climb ? degrees : -degrees);
        print_centred(ox + m * hu(6.24), oy + (climb ? hu(-0.24) : hu(0.24)), 4, label);
    }
}

void draw_pitch_ladder()
{
    int32_t rx, ry;
    ladder_reference(&rx, &ry);
    // From here to end_rotation the rungs are laid out level about the reference point and the
    // drawing state applies the roll.
    begin_rotation(rx, ry, static_cast<binary_angle>(cockpit_display_values.roll));

    const int32_t pitch = cockpit_display_values.pitch;
    if (hud_mode == 18 && current_target.type == target_kind_none) {
        hud_75_x = rx;
        // The point lies 11.928 units, 7.5 degrees at the ladder's spacing, below the horizon,
        // whose place follows from the pitch. It is stored before the roll is applied, and keeps
        // its last value in other modes or with a target.
        hud_75_y = static_cast<int32_t>(ry - int64_t{pitch} * rung_spacing / static_cast<int32_t>(five_degrees) - hu(11.928));
    }

    // At rest the reference stands for the pitch, and on the marker for the flight path angle.
    // During a slide the angle follows the reference point's height, five degrees for each 7.952
    // units above 2.64, so that the rungs keep their places against the outside world.
    int32_t p = pitch;
    if (vv_reference_status == 1 || vv_reference_status == 2)
        p = static_cast<int32_t>(pitch + (int64_t{ry} - hu(2.64)) * static_cast<int32_t>(five_degrees) / rung_spacing);
    else if (vv_reference_status == 3)
        p = flight_path_angle();

    // The unsigned division counts below the horizon as well: -3 degrees is 357, giving q = 71 and
    // r = 2. For 7 degrees q is 1 and r is 2, so the rungs are -5 to 15 and the middle one, 5,
    // lies 3.18 units below the reference.
    const uint32_t q = static_cast<uint32_t>(p) / five_degrees, r = static_cast<uint32_t>(p) % five_degrees;
    const int32_t base_y = ry - hu(15.904) - static_cast<int32_t>(int64_t{r} * rung_spacing / five_degrees);
    for (int32_t k = 0; k < 5; k++) {
        const uint32_t a = q * five_degrees + static_cast<uint32_t>((k - 2) * 5 * static_cast<int32_t>(angle_per_degree));
        int32_t degrees = static_cast<int32_t>(a) / static_cast<int32_t>(angle_per_degree);
        // The division truncates, so a rung a hair under 15 degrees comes out as 14. A remainder
        // of 4, or -4 on the negative side, is moved on to the multiple of five that draw_rung
        // expects.
        if (degrees > 0 && degrees % 5 == 4)
            degrees++;
        else if (degrees < 0 && degrees % 5 == -4)
            degrees--;
        draw_rung(degrees, rx, base_y + k * rung_spacing, p);
    }
    end_rotation();
}

// ---- Bank angle scale -----------------------------------------------------------------------------

struct bank_tick {
    int32_t x1, y1, x2, y2;
};
static bank_tick bank_ticks[9];
static bool bank_ticks_made;

static void make_bank_ticks()
{
    const struct { double degrees, inner; } marks[] = {
        {45, -11.36}, {-45, -11.36}, {30, -11.36}, {-30, -11.36}, {15, -11.36},
        {-15, -11.36}, {5, -11.68}, {-5, -11.68}, {0, -11.36},
    };
    int32_t n = 0;
    for (auto m : marks) {
        bank_tick& t = bank_ticks[n++];
        // Goes through a signed integer because converting a negative double straight to an
        // unsigned type is undefined.
        const binary_angle a = static_cast<binary_angle>(static_cast<int32_t>(m.degrees * angle_per_degree));
        // Each tick starts upright at the bottom of a circle of radius 20 about (0, 8) and is then
        // turned to its angle. The ticks at 5 degrees are 0.32 units long, the others 0.64. They
        // do not change, so they are made once, on the first draw.
        t = {0, hu(-12.0), 0, hu(m.inner)};
        calculate_rotation_point(&t.x1, &t.y1, 0, hu(8.0), a);
        calculate_rotation_point(&t.x2, &t.y2, 0, hu(8.0), a);
    }
    bank_ticks_made = true;
}

void draw_bank_angle_scale()
{
    if (symbol_reject_switch >= hud_level_declutter)
        return;
    if (!bank_ticks_made)
        make_bank_ticks();
    for (const bank_tick& t : bank_ticks)
        line(t.x1, t.y1, t.x2, t.y2);

    // The pointer stops two degrees beyond the outermost tick and flashes while the real bank is
    // greater.
    constexpr int32_t bank_limit = 47 * static_cast<int32_t>(angle_per_degree);
    int32_t roll = cockpit_display_values.roll;
    const bool beyond = roll > bank_limit || roll < -bank_limit;
    if (beyond) {
        roll = roll > 0 ? bank_limit : -bank_limit;
        if (hud_flash_25_value != 1)
            return;
    }
    int32_t p[3][2] = {{0, hu(-10.4)}, {hu(-0.48), hu(-9.44)}, {hu(0.48), hu(-9.44)}};
    for (auto& c : p)
        calculate_rotation_point(&c[0], &c[1], 0, hu(8.0), static_cast<binary_angle>(roll));
    line(p[0][0], p[0][1], p[1][0], p[1][1]);
    line(p[1][0], p[1][1], p[2][0], p[2][1]);
    line(p[2][0], p[2][1], p[0][0], p[0][1]);
}

// ---- Steering indicators --------------------------------------------------------------------------

static double signed_degrees(uint32_t a)
{
    // Reading the wrapped difference as signed gives the short way round: a bearing of 10 less a
    // heading of 350 becomes +20.
    return static_cast<int32_t>(a) / static_cast<double>(angle_per_degree);
}

static int32_t player_x() { return model_vp ? model_vp->x : 0; }
static int32_t player_y() { return model_vp ? model_vp->y : 0; }

void draw_heading_indicator()
{
    if (symbol_reject_switch >= hud_full_declutter)
        return;
    const uint32_t heading = cockpit_display_values.heading;
    double e = 0;
    bool diamond = false;
    // The sources are tried in order: command heading, designated target, selected TACAN beacon.
    // With none of them the error stays 0 and the pointer rests in the middle. A target is shown
    // as a diamond, the others as a plain stroke.
    if (hud_steering_mode[0]) {
        e = signed_degrees(cockpit_display_values.command_heading - heading);
    } else if (hud_steering_mode[1] && current_target.type != target_kind_none) {
        int32_t tx = current_target.position[0], ty = current_target.position[1];
        // A moving target's current world position replaces the stored one when its instance has
        // one.
        if (current_target.type == target_kind_mobile_object && current_target.object) {
            const auto* instance = static_cast<const object_3d_instance*>(current_target.object);
            if (instance->world) {
                tx = instance->world->x;
                ty = instance->world->y;
            }
        }
        e = signed_degrees(iarctan360f(wrapping_sub(tx, player_x()), wrapping_sub(ty, player_y())) - heading);
        diamond = true;
    } else if (current_selected_tacan_beacon() >= 0) {
        const int32_t bx = tacan_beacon_list__selected_beacon_xpos(), by = tacan_beacon_list__selected_beacon_ypos();
        e = signed_degrees(iarctan360f(wrapping_sub(bx, player_x()), wrapping_sub(by, player_y())) - heading);
    }
    // One to one within 5 degrees, then 0.4 of each further degree, stopping at 15 for an error of
    // 30. An error of 20 gives 15 x 0.4 + 5 = 11, or 5.28 units. The pieces meet at 5 and 30, so
    // the pointer does not jump.
    double p;
    if (e <= -30)
        p = -15;
    else if (e < -5)
        p = (e + 5) * 0.4 - 5;
    else if (e <= 5)
        p = e;
    else if (e < 30)
        p = (e - 5) * 0.4 + 5;
    else
        p = 15;
    const int32_t x = hu(p * 0.48), oy = nav_mode() ? hu(6.88) : hu(9.52);
    if (!diamond) {
        line(x, oy, x, oy - hu(0.64));
        return;
    }
    line(x, oy, x - hu(0.288), oy - hu(0.288));
    line(x - hu(0.288), oy - hu(0.288), x, oy - hu(0.576));
    line(x, oy - hu(0.576), x + hu(0.288), oy - hu(0.288));
    line(x + hu(0.288), oy - hu(0.288), x, oy);
}

void draw_course_steering_heading_indicator()
{
    if (symbol_reject_switch >= hud_full_declutter)
        return;
    // Station and aircraft in feet.
    int32_t sx, sy;
    if (hud_steering_mode[3] && current_selected_tacan_beacon() >= 0) {
        sx = tacan_beacon_list__selected_beacon_xpos() / 256;
        sy = tacan_beacon_list__selected_beacon_ypos() / 256;
    } else {
        const waypoint_record* w = player_current_waypoint();
        if (!w)
            return;
        sx = w->x / 256;
        sy = w->y / 256;
    }
    const double ax = player_x() / 256, ay = player_y() / 256;
    const binary_angle course = static_cast<uint32_t>(hud_steering_mode[8]) * angle_per_degree;

    // A point 10,000 ft north of the station, turned to the course's bearing, gives a second point
    // on the course line. Forcing a zero dx to 1 below keeps the slope finite on a north or south
    // course.
    int32_t qx = sx, qy = sy + 10000;
    calculate_rotation_point(&qx, &qy, sx, sy, 0u - course);
    double dx = static_cast<double>(qx) - sx, dy = static_cast<double>(qy) - sy;
    if (dx == 0)
        dx = 1;
    if (dy == 0)
        dy = 1;
    const double m = dy / dx, b = sy - m * sx;
    // The perpendicular distance of the aircraft from the line, positive when the line lies to its
    // right. On a north course an aircraft 1,000 ft east of it gets about -1,000, so the arrow
    // moves left. Courses in the western half point the other way along the same slope, hence the
    // change of sign.
    double d = (ay - m * ax - b) / std::sqrt(1 + m * m);
    if (static_cast<int32_t>(course) < 0)
        d = -d;
    d = d > 20000 ? 20000 : d < -20000 ? -20000 : d;

    begin_rotation(real_vv_x, real_vv_y, cockpit_display_values.heading - course);
    const int32_t ox = real_vv_x, oy = real_vv_y;
    // Beyond 3,125 ft two dots appear on the arrow's side, at 0.96 and 1.92 units. As 20,000 ft is
    // 1.92 units, they mark 10,000 and 20,000 ft.
    if (std::fabs(d) > 3125) {
        const int32_t side = d < 0 ? -1 : 1;
        set_2d_rgb_point(ox + side * hu(1.92), oy, ink());
        set_2d_rgb_point(ox + side * hu(0.96), oy, ink());
    }
    const int32_t x = ox + static_cast<int32_t>(d * 0.00005 * hu(1.92));
    line(x, oy + hu(-0.56), x, oy + hu(1.12));
    line(x, oy + hu(1.12), x - hu(0.32), oy + hu(0.56));
    line(x, oy + hu(1.12), x + hu(0.32), oy + hu(0.56));
    end_rotation();
}

// ---- Readouts -------------------------------------------------------------------------------------

void display_airspeed_value()
{
    if (symbol_reject_switch == 0)
        box(hu(-11.2), hu(1.76), hu(2.72), hu(0.88));
    int32_t speed = cockpit_display_values.indicated_airspeed;
    if (enable_48kt_airspeed_indicator && speed < 48)
        speed = 48;
    char text[16];
    std::snprintf(text, sizeof text, "%4d", speed);
    large_font();
    print_at(hu(-8.48), hu(1.6), -28, 4, text);
    small_font();
}

void display_altitude_information()
{
    if (symbol_reject_switch == 0)
        box(hu(11.2), hu(1.76), hu(2.72), hu(0.88));
    int32_t altitude = cockpit_display_values.barometric_altitude;
    const char* letter = "";
    if (hud_altimeter_mode == 0) {
        // Radar altitude is used up to 1,280,000 world units, 5,000 ft. Above that the barometric
        // value set earlier stays, with a flashing B in place of the steady R.
        if (cockpit_display_values.radar_altitude > 1280000) {
            letter = hud_flash_25_value == 1 ? "B" : "";
        } else {
            altitude = cockpit_display_values.radar_altitude;
            letter = "R";
        }
    }
    // World units to feet, then to the nearest ten: 1,234 reads 1230 and 1,235 reads 1240.
    int32_t feet = altitude / 256;
    const int32_t rest = feet % 10;
    feet -= rest;
    if (rest > 4)
        feet += 10;

    char text[16];
    large_font();
    if (feet < 1000) {
        std::snprintf(text, sizeof text, "%3d", feet);
        print_at(hu(13.92), hu(1.6), -22, 4, text);
    } else {
        // Thousands go in the large font and the rest in the small: 12,040 ft is a large 12
        // followed by 040, where %03d keeps the leading zero. Subtracting the thousands' width
        // keeps the small digits at a fixed place.
        std::snprintf(text, sizeof text, "%d", feet / 1000);
        print_at(hu(13.92), hu(1.6), -(16 + get_text_string_width(text)), 4, text);
        small_font();
        std::snprintf(text, sizeof text, "%03d", feet % 1000);
        text_y_position += 2;
        print_text_string(text);
    }
    small_font();
    if (*letter)
        print_at(hu(14.4), hu(1.6), 0, 0, letter);
}

void display_true_airspeed_value()
{
    char text[16];
    std::snprintf(text, sizeof text, "T %3d", cockpit_display_values.true_airspeed < 0 ? 0 : cockpit_display_values.true_airspeed);
    print_at(hu(-13.6), hu(-0.32), 0, 0, text);
}

void display_mach_number()
{
    if (symbol_reject_switch >= hud_level_declutter)
        return;
    const double mach = cockpit_display_values.mach;
    char before[16], after[16];
    // The decimals are cut, not rounded, so 0.857 reads 0.85.
    std::snprintf(before, sizeof before, "M %d", static_cast<int32_t>(mach) % 10);
    std::snprintf(after, sizeof after, "%d%d", static_cast<int32_t>(mach * 10) % 10, static_cast<int32_t>(mach * 100) % 10);
    place_text(hu(-13.6), hu(-3.52), 0, 0);
    print_point_split(before, after);
}

static bool climb_readouts_shown() { return hud_mode != 1 && hud_mode != 5; }

static void print_six_digits(int32_t x, int32_t y, int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%6d", value);
    print_at(x, y, 0, 4, text);
}

void display_vertical_velocity_value()
{
    if (!climb_readouts_shown())
        return;
    print_six_digits(hu(9.92), hu(3.04), static_cast<int32_t>(cockpit_display_values.vertical_velocity * 0.1) * 10);
}

void display_waypoint_speed()
{
    if (!waypoint_hud_data || !climb_readouts_shown())
        return;
    print_six_digits(hu(-12.48), 0, cockpit_display_values.command_speed / 432);
}

void display_waypoint_altitude()
{
    if (!waypoint_hud_data || !climb_readouts_shown())
        return;
    print_six_digits(hu(9.92), 0, cockpit_display_values.command_altitude / 256);
}

void display_normal_acceleration()
{
    const double g = cockpit_display_values.normal_acceleration;
    const int32_t whole_g = static_cast<int32_t>(g);
    // With declutter on, the reading still returns at 4 g or more in either direction, or once a
    // peak has been recorded. The whole part is tested, so 3.9 g remains hidden.
    if (symbol_reject_switch >= hud_level_declutter && std::abs(whole_g) < 4 && !peak_acceleration_set)
        return;
    place_text(hu(-13.6), hu(-4.8), 0, 0);
    print_tenths("G ", g, 0.05);
}

void display_peak_acceleration()
{
    if (!peak_acceleration_set)
        return;
    place_text(hu(-13.6), hu(-6.08), 8, 0);
    print_tenths("", peak_acceleration_value, 0.05);
}

void display_aoa_value()
{
    const double aoa = signed_degrees(static_cast<uint32_t>(cockpit_display_values.angle_of_attack));
    // In steering mode 4 the number gives way between 6.9 and 9.3 degrees, the same span over
    // which the AoA error bracket moves.
    if (hud_steering_mode[4] && aoa > 6.9 && aoa < 9.3)
        return;
    // The alpha: the two halves of the large font, one pixel apart, lifted to the small digits'
    // line.
    place_text(hu(-13.6), hu(-2.24), 0, 2);
    const int32_t x = text_x_position, y = text_y_position;
    large_font();
    print_text_character(128);
    text_x_position = x + 1;
    print_text_character(129);
    small_font();
    text_y_position = y + 2;
    print_tenths("", aoa, 0);
}

void display_nws_mode()
{
    if (model_nws_hud_mode == 1)
        print_at(hu(10.4), hu(-4.48), 0, 0, "NWS");
    else if (model_nws_hud_mode == 2)
        print_at(hu(10.4), hu(-4.48), 0, 0, "NWS HI");
}

void display_ap_mode()
{
    if (autopilot_state == 1 && model_nws_hud_mode == 0)
        print_at(hu(12.8), hu(-4.48), 0, 0, "AP");
}

// Seconds the "ATC" cue has flashed since the autothrottle changed.
static double atc_flash_time;

void display_atc_mode()
{
    // atc_mode_flash starts the timer, and once above 0 it runs on by itself until it passes 10
    // seconds, even if the flag has dropped. An engaged autothrottle clears it at once, which
    // allows the steady cue below.
    if (atc_mode_flash || atc_flash_time > 0) {
        atc_flash_time += frame_time;
        if (hud_flash_25_value == 1)
            print_at(hu(10.4), hu(-4.48), 0, 0, "ATC");
    } else {
        atc_flash_time = 0;
    }
    if (atc_flash_time > 10.0 || autothrottle_state == 1)
        atc_flash_time = 0;
    // The nosewheel text uses this same spot, so the steady cue waits until that mode is 0.
    if (autothrottle_state == 1 && model_nws_hud_mode == 0 && atc_flash_time == 0)
        print_at(hu(10.4), hu(-4.48), 0, 0, "ATC");
}

void display_distance_to_waypoint()
{
    print_distance(hu(10.4), hu(-5.44), cockpit_display_values.waypoint_distance, " WYPT");
}

void display_distance_to_target()
{
    if (current_target.classification == 2)
        return;
    print_distance(hu(10.4), hu(-5.44), calculate_target_range(), " TGT");
}

void display_distance_to_tacan()
{
    if (current_selected_tacan_beacon() < 0)
        return;
    // Taken in doubles, as two far apart coordinates could overflow a 32-bit difference. Height is
    // left out, so this is the distance over the ground.
    const double dx = static_cast<double>(tacan_beacon_list__selected_beacon_xpos()) - player_x();
    const double dy = static_cast<double>(tacan_beacon_list__selected_beacon_ypos()) - player_y();
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, " %s", tacan_beacon_list__selected_identifier_code());
    print_distance(hu(10.4), hu(-5.44), static_cast<int64_t>(std::hypot(dx, dy)), suffix);
}

// ---- Weapon texts ---------------------------------------------------------------------------------

void display_aa_weapon_details()
{
    char first[32] = "", second[16] = "";
    const int32_t rounds = get_morv_current_weapon_rounds_left();
    // Checked ahead of the weapon numbers, so in HUD mode 0 even a selected weapon reads as
    // unarmed.
    if (current_weapon == 0 || hud_mode == 0) {
        std::snprintf(first, sizeof first, "Unarmed!!");
    } else if (current_weapon == 23) {
        std::snprintf(first, sizeof first, "9M %d", rounds);
    } else if (current_weapon == 24) {
        std::snprintf(first, sizeof first, "120 %d", rounds);
    } else if (current_weapon == 21 || current_weapon == 22) {
        std::snprintf(first, sizeof first, "GUN");
        std::snprintf(second, sizeof second, "%3d", rounds);
    } else {
        // The number is checked against the table's size and the entry against null before use;
        // failing either, only the rounds are shown.
        const bool named = current_weapon > 0 && current_weapon < weapon_name_count && weapon_names[current_weapon];
        std::snprintf(first, sizeof first, "%s", named ? weapon_names[current_weapon] : "");
        std::snprintf(second, sizeof second, "%d", rounds);
    }
    print_centred(0, hu(-9.6), 4, first);
    print_centred(0, hu(-10.88), 4, second);
    // The cross covers both text lines whenever a release is barred by the arming switch or by
    // being on the ground.
    if (!armed || aircraft_on_ground())
        cross(hu(-1.92), hu(-8.96), hu(1.92), hu(-11.36));
}

void display_ag_weapon_details()
{
    char text[24];
    const int32_t rounds = get_morv_current_weapon_rounds_left();
    const char* name = "Dunno...";
    if (current_weapon == 0 || hud_mode == 0) {
        name = "Unarmed!";
    } else if (current_weapon == 21 || current_weapon == 22 || current_weapon == 25 || current_weapon == 26) {
        // Only weapons 21, 22, 25 and 26 get here, so the single comparison separates guns from
        // rockets. An empty one shows XXX in place of the count.
        const char* kind = current_weapon <= 22 ? "GUN" : "RKT";
        if (rounds == 0)
            std::snprintf(text, sizeof text, "%s XXX", kind);
        else
            std::snprintf(text, sizeof text, "%s %3d", kind, rounds);
        name = text;
    } else {
        switch (current_weapon) {
        case 27: name = "LMAV"; break;
        case 28: name = "IMAV"; break;
        case 36:
        case 39: name = "JDAM"; break;
        case 42: name = "HARM"; break;
        case 44: name = "HARPOON"; break;
        case 45: name = "SLAM"; break;
        case 46:
        case 47: name = "JSOW"; break;
        default: break;
        }
    }
    print_at(hu(10.4), hu(-3.52), 0, 0, name);
}

void display_ag_delivery_mode()
{
    char text[16];
    // Stays null in modes without a delivery text, and nothing is then printed. Having no weapon
    // takes precedence over the mode.
    const char* mode = nullptr;
    if (current_weapon == 0) {
        mode = "Unarmed!";
    } else if (hud_mode == 6 || hud_mode == 7 || hud_mode == 19) {
        mode = "CCIP";
    } else if (hud_mode == 8 || hud_mode == 9 || hud_mode == 20) {
        std::snprintf(text, sizeof text, "MAN %3d", manual_HUD_reticle_depression);
        mode = text;
    } else if (hud_mode == 18) {
        mode = "AUTO";
    }
    if (mode)
        print_at(hu(10.4), hu(-2.24), 0, 0, mode);
}

// ---- Self-protect HARM ----------------------------------------------------------------------------

// Clock time of the next HARM warning tone; 0 while the warning is not sounding.
static int32_t harm_tone_time;

void display_sp_harm_threat_warning()
{
    // The self-protect condition bit is set only when a threat is found and no override is
    // selected; the other paths clear it. The tone logic below relies on the bit being up to date
    // for this frame.
    if (harm_mode != 2) {
        skarn_condition &= static_cast<uint16_t>(~condition_harm_self_protect);
    } else if (!found_a_sp_harm_threat) {
        print_at(hu(10.4), hu(5.12), 0, 0, "HARM");
        skarn_condition &= static_cast<uint16_t>(~condition_harm_self_protect);
    } else {
        large_font();
        if (temporary_harm_override_selected) {
            print_at(hu(-1.6), hu(-2.56), 0, 0, "PLBK");
            skarn_condition &= static_cast<uint16_t>(~condition_harm_self_protect);
        } else {
            print_at(hu(-1.6), hu(-2.56), 0, 0, "HARM");
            skarn_condition |= condition_harm_self_protect;
            if (!armed || aircraft_on_ground())
                cross(hu(-1.92), hu(-2.24), hu(1.92), hu(-3.84));
        }
        small_font();
    }

    const uint16_t both = condition_master_caution | condition_harm_self_protect;
    // Both bits have to be set for the tone. Clearing the time here makes the next warning sound
    // at once instead of waiting out an old interval.
    if ((skarn_condition & both) != both) {
        harm_tone_time = 0;
        return;
    }
    const int32_t now = game_clock_time;
    if (harm_tone_time == 0)
        harm_tone_time = now;
    // A fresh warning has a difference of 0 and plays immediately, then every 1,000 ticks or so.
    // The margin of 20 lets a frame landing just before the due time play the tone, and the
    // wrapping difference holds across a clock wrap.
    if (wrapping_sub(harm_tone_time, now) < 20) {
        play_cockpit_sound_effect(sound_hud_harm_tone);
        harm_tone_time = now + 1000;
    }
}

// ---- FLIR ground point ----------------------------------------------------------------------------

void draw_flir_point_on_ground_as_circle_on_hud()
{
    vec3d point;
    const Flir* flir = global_flir();
    Flir__get_ground_point_flir_is_pointing_at(flir, &point);
    // Drawn only for FLIR mode 0 and a point below 25,600 world units, which is 100 ft.
    if (!flir || point.z >= 25600 || flir->mode != 0)
        return;
    vec3d offset = {wrapping_sub(point.x, player_x()), wrapping_sub(point.y, player_y()),
                    wrapping_sub(point.z, model_vp ? model_vp->z : 0)};
    // A point more than 90 degrees off the heading lies behind the aircraft and is dropped before
    // projection.
    const double bearing = signed_degrees(iarctan360f(offset.x, offset.y) - cockpit_display_values.heading);
    if (bearing > 90 || bearing < -90)
        return;
    int64_t x, y;
    project_direction(&offset, hu(1.3714), &x, &y);
    // Points off the glass are left out, not held at its edge. The test is made on the 64-bit
    // values, so the casts that follow cannot cut them.
    if (x > hu(16.0) || x < -hu(16.0) || y > hu(12.8) || y < -hu(12.8))
        return;
    draw_2d_rgb_circle(static_cast<int32_t>(x), static_cast<int32_t>(y), hu(0.1143), ink());
}

// ---- Data link and wind ---------------------------------------------------------------------------

static bool before(int32_t time) { return wrapping_sub(game_clock_time, time) < 0; }

void display_dl_steering_data_cues()
{
    // data_link_received_time acts as an end time: the cue flashes until the clock reaches it.
    // data_link_breakaway_time works the same way for the breakaway cross.
    if (before(data_link_received_time) && hud_flash_25_value == 1)
        print_at(hu(10.4), hu(-2.24), 0, 0, "DATA");
}

void display_dl_steering_vec_mode_cues()
{
    print_at(hu(10.4), hu(-3.52), 0, 0, "CPL HDG");
}

void display_dl_steering_acl_mode_cues()
{
    print_at(hu(10.4), hu(-3.52), 0, 0, "ACL RDY");
    if (hud_flash_25_value == 1)
        print_at(hu(10.4), hu(-4.8), 0, 0, "ATC");
    if (before(data_link_breakaway_time))
        draw_breakaway_cross();
}

void display_wind_or_sensor_wind_reading()
{
    char text[16];
    std::snprintf(text, sizeof text, "W%i", wind_strength);
    print_at(hu(9.6), hu(9.6), 0, 4, text);
}

} // namespace skarn
