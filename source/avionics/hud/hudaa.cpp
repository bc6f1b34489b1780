// source/avionics/hud/hudaa.cpp
#include "source/avionics/hud/hudaa.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dcore.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/graphics/texline.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudag.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/mfd/aaradar_page.h"
#include "source/drone/drone.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/radar/radar.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/weapons/fire.h"
#include "source/weapons/impact.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"
#include "source/weapons/weapdata.h"
#include "library/3dvisual/3dbuild.h"

namespace skarn {

// Chooses the gun picture in draw_gun_mode_symbology: 0 is the director reticle, 1 the disturbed
// one and any other value the backup cross. update_gun_mode rewrites it only while a gun is the
// current weapon.
int32_t gun_mode = 1;
// Set by draw_relative_range_bar while the AMRAAM is selected and read by
// draw_air_to_air_hud_cues. The bar has to be drawn before the cues, or they use the answer left
// by an earlier call.
int32_t flashing_amraam_shoot_cue;
// Written by draw_steering_dot and required by missile_launch_allowed, so the dot must be worked
// out before the shoot cues in each frame.
int32_t steering_dot_inside_nird;

// ---- HUD units and drawing ------------------------------------------------------------------------

static constexpr int32_t hu(double v) { return static_cast<int32_t>(v * 65536.0); }
// Binary angle of whole degrees, wrapping.
static uint32_t degrees(int64_t d) { return static_cast<uint32_t>(d * 11930464 + d * 71 / 100); }
// The centre shared by the NIRD ring, its triangles, the range caret and the radar boresight
// dashes. Moving it without the literal heights used with it, such as -3.04 and 8.16, would pull
// the marks off the ring.
static constexpr int32_t nird_x = 0, nird_y = 167772;          // (0, 2.56)
static constexpr int32_t gun_cross_y = 173015;                  // 2.64
// World units in one foot. The nautical mile below agrees with it: 6,076 x 256 = 1,555,456.
static constexpr int32_t feet = 256;                            // world units
static constexpr int64_t nautical_mile = 1555456;               // world units
static constexpr int32_t weapon_aim9m = 23, weapon_amraam = 24;
static constexpr int32_t seeker_tone_effect = 686;
static constexpr int32_t pilot_row_shoot = 52, pilot_row_no_shoot = 53;

// Reads hud_colour at every call, so a change of knob or dimming shows in the next thing drawn.
// The drawing calls take 16 bits, hence the narrowing.
static uint16_t ink() { return static_cast<uint16_t>(hud_colour); }

static void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    draw_2d_rgb_line(x1, y1, x2, y2, ink());
}

// A single point is drawn as a line whose two ends coincide.
static void dot(int32_t x, int32_t y)
{
    draw_2d_rgb_line(x, y, x, y, ink());
}

static void circle(int32_t x, int32_t y, int32_t radius)
{
    draw_2d_rgb_circle(x, y, radius, ink());
}

// The point (0, r) turned clockwise by the binary angle about (cx, cy).
static void clock_point(int32_t cx, int32_t cy, int32_t r, uint32_t clockwise, int32_t* x, int32_t* y)
{
    *x = cx;
    *y = cy + r;
    // calculate_rotation_point turns anticlockwise, so the angle is negated. The unsigned
    // subtraction wraps, which makes 90 degrees clockwise the same as 270 anticlockwise.
    calculate_rotation_point(x, y, cx, cy, 0u - clockwise);
}

// The line between radii r1 and r2 turned clockwise from twelve o'clock about (cx, cy).
static void clock_line(int32_t cx, int32_t cy, int32_t r1, int32_t r2, uint32_t clockwise)
{
    int32_t x1, y1, x2, y2;
    clock_point(cx, cy, r1, clockwise, &x1, &y1);
    clock_point(cx, cy, r2, clockwise, &x2, &y2);
    line(x1, y1, x2, y2);
}

static bool outside_window(int32_t x, int32_t y)
{
    // Widened to 64 bits first because the absolute value of INT32_MIN does not fit in 32. A point
    // exactly on the edge counts as inside.
    return std::abs(static_cast<int64_t>(x)) > hud_window_x_max || std::abs(static_cast<int64_t>(y)) > hud_window_y_max;
}

// A symbol beyond the window flashes with the fast phase on the window's edge along the line
// from the centre: false while it is dark.
static bool clip_flashing(int32_t* x, int32_t* y)
{
    if (!outside_window(*x, *y))
        return true;
    // In the dark phase the coordinates are left unclipped, so a caller that gets false must not
    // draw with them.
    if (!hud_flash_25_value)
        return false;
    get_clipped_hud_point(x, y);
    return true;
}

static void print_at(int32_t x, int32_t y, const char* text)
{
    set_2d_text_position(x, y);
    print_text_string(text);
}

// The pen's place is the point; the text ends at it.
static void print_right_aligned(int32_t x, int32_t y, const char* text)
{
    set_2d_text_position(x, y);
    // The width is measured in the font in force, so the caller has to set the font before
    // calling.
    text_x_position -= get_text_string_width(text);
    print_text_string(text);
}

// ---- The target --------------------------------------------------------------------------------

static bool have_target() { return current_target.type != target_kind_none; }

// The fixed position of ground objects and points, the live one of a mobile object.
static void target_position(int32_t out[3])
{
    const target_handle& t = current_target;
    const auto* object = static_cast<const object_3d_instance*>(t.object);
    // The live position needs both the object and its world record. A mobile target lacking either
    // falls back to the position stored in the handle.
    if (t.type == target_kind_mobile_object && object && object->world) {
        out[0] = object->world->x;
        out[1] = object->world->y;
        out[2] = object->world->z;
        return;
    }
    out[0] = t.position[0];
    out[1] = t.position[1];
    out[2] = t.position[2];
}

// Saturates instead of wrapping. A wrapped difference would change sign and put a distant target
// on the opposite side.
static int32_t clamp32(int64_t v)
{
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

static void offset_to_target(int32_t out[3])
{
    int32_t p[3];
    target_position(p);
    // With no viewpoint the offset is measured from the world's origin, so a caller that needs a
    // real line of sight has to test model_vp itself.
    const int32_t from[3] = {model_vp ? model_vp->x : 0, model_vp ? model_vp->y : 0, model_vp ? model_vp->z : 0};
    for (int32_t i = 0; i < 3; i++)
        out[i] = clamp32(static_cast<int64_t>(p[i]) - from[i]);
}

// The result is in world units, 256 to the foot. No target gives 0, which a caller cannot tell
// from a target at zero distance, so the symbols that must vanish test have_target first.
int32_t calculate_target_range()
{
    if (!have_target())
        return 0;
    int32_t d[3];
    offset_to_target(d);
    return get_3d_range(d[0], d[1], d[2]);
}

// The target point: its HUD position raised by 1.32.
static void target_point(int32_t* x, int32_t* y)
{
    get_target_point_on_hud(x, y);
    *y += hu(1.32);
}

// The bearing to the target less the heading, signed.
static int32_t target_bearing_error()
{
    int32_t d[3];
    offset_to_target(d);
    // The difference wraps as a binary angle and is then read as signed, giving the short way
    // round. A bearing of 10 degrees on a heading of 350 gives +20, not -340.
    return static_cast<int32_t>(iarctan360f(d[0], d[1]) - cockpit_display_values.heading);
}

// The index is used without a check, so current_weapon must be a valid entry of weapons_data
// whenever a cue asks for ranges or speed.
static const weapon_record& weapon() { return weapons_data[current_weapon]; }

// ---- Radar-mode cues -------------------------------------------------------------------------------

// The radar boresight circle's twelve dashes about (0, 2.56), made once a run.
static int32_t boresight_dashes[12][4];
static bool boresight_dashes_made;

// Lays one flat dash, 0.32 wide, 2.88 above the centre and copies it at 30-degree steps. The
// dashes are in HUD units, so they need no rebuilding when the glass changes size on screen.
static void make_boresight_dashes()
{
    if (boresight_dashes_made)
        return;
    for (int32_t i = 0; i < 12; i++) {
        int32_t* d = boresight_dashes[i];
        d[0] = hu(-0.16);
        d[1] = hu(2.88) + nird_y;
        d[2] = hu(0.16);
        d[3] = hu(2.88) + nird_y;
        // Both ends turn by the same angle about the same centre, which keeps the dash at a
        // tangent to the circle.
        calculate_rotation_point(&d[0], &d[1], nird_x, nird_y, degrees(30 * i));
        calculate_rotation_point(&d[2], &d[3], nird_x, nird_y, degrees(30 * i));
    }
    boresight_dashes_made = true;
}

// Adds at most one cue, chosen by the radar mode. The AACQ and WACQ words share a place with the
// text of display_target_range, so drawing both in one frame would overprint.
void draw_hud_weapon_radar_symbology()
{
    if (!radar_on)
        return;
    switch (current_radar_mode) {
    case radar_mode_rws:
    case radar_mode_tws:
        if (aacq_enabled)
            print_at(hu(10.4), hu(-2.24), "AACQ");
        break;
    case radar_mode_bst:
        make_boresight_dashes();
        for (const auto& d : boresight_dashes)
            line(d[0], d[1], d[2], d[3]);
        break;
    case radar_mode_vacq:
        // The pattern is set again before the second line, so both lines start from the same
        // dashes whatever the first drawing leaves in line_texture.
        line_texture = 0xF0F0F0F0;
        draw_2d_rgb_textured_line(hu(-5.6), hu(-11.84), hu(-5.6), hu(11.84), ink());
        line_texture = 0xF0F0F0F0;
        draw_2d_rgb_textured_line(hu(5.6), hu(-11.84), hu(5.6), hu(11.84), ink());
        break;
    case radar_mode_wacq:
        print_at(hu(10.4), hu(-2.24), "WACQ");
        break;
    default:
        break;
    }
}

// ---- Designator box and diamond -------------------------------------------------------------------

// The player flying the target's drone in a deathmatch; none while the session's list holds
// only ids and drone numbers, or for a computer-flown drone.
static const char* deathmatch_player_name()
{
    if (current_target.type != target_kind_mobile_object || !current_target.object)
        return nullptr;
    const auto* object = static_cast<const object_3d_instance*>(current_target.object);
    if ((object->flags & (7u << 6)) != (1u << 6) || !object->owner)
        return nullptr;
    const auto* drone = static_cast<const drone_record*>(object->owner);
    if (drone->driver == -1)
        return nullptr;
    const int32_t number = qln_get_number_from_drone(drone);
    if (number < 0 || number >= qln_players || qln_player_list[number].id == 0)
        return nullptr;
    return nullptr;
}

// The symbol's centre, false when none is drawn: no target, the target beyond 90 degrees off
// the heading, or off the window in the dark phase.
static bool designator_point(int32_t* x, int32_t* y)
{
    if (!have_target())
        return false;
    const int32_t error = target_bearing_error();
    // 0x40000000 is 90 degrees as a binary angle, and exactly 90 still passes. Only the bearing is
    // tested, before the point is projected, so a high or low target is left to the window test.
    if (error > 0x40000000 || error < -0x40000000)
        return false;
    target_point(x, y);
    return clip_flashing(x, y);
}

void draw_target_designator_box()
{
    int32_t x, y;
    if (!designator_point(&x, &y))
        return;
    // Half the side of the box, which is therefore 2.4 units square about the target point.
    const int32_t s = hu(1.2);
    line(x - s, y - s, x + s, y - s);
    line(x + s, y - s, x + s, y + s);
    line(x + s, y + s, x - s, y + s);
    line(x - s, y + s, x - s, y - s);
    if (get_game_flow() != game_flow_deathmatch)
        return;
    if (const char* name = deathmatch_player_name()) {
        set_text_font(large_hud_font);
        print_at(x + hu(1.68), y, name);
        set_text_font(small_hud_font);
    }
}

// Uses the same visibility test as the box, so the two symbols appear, vanish and flash under
// identical conditions. Its corners lie 1.2 units from the target point.
void draw_target_designator_diamond()
{
    int32_t x, y;
    if (!designator_point(&x, &y))
        return;
    const int32_t s = hu(1.2);
    line(x, y + s, x + s, y);
    line(x + s, y, x, y - s);
    line(x, y - s, x - s, y);
    line(x - s, y, x, y + s);
}

// ---- Missile circles ---------------------------------------------------------------------------------

void draw_missile_boresight_circle()
{
    int32_t x = nird_x, y = nird_y;
    // The circle rests at the NIRD's centre until there is a target and the weapon can fire, then
    // sits on the target point.
    if (have_target() && get_weapon_fire_capability()) {
        target_point(&x, &y);
        // Beyond the window this circle stays steady on the edge, unlike the symbols that go
        // through clip_flashing.
        if (outside_window(x, y))
            get_clipped_hud_point(&x, &y);
    }
    circle(x, y, hu(0.96));
}

// Centred on the glass and not on the NIRD. The radius of 12.48 just fits inside the window's half
// height of 12.8.
void draw_amraam_fov_circle()
{
    circle(0, 0, hu(12.48));
}

// The NIRD triangle, apex (0, -3.04), base (+-0.48, -4.0), turned anticlockwise by 105 degrees
// about (0, 2.56) once a run.
static int32_t nird_triangle[3][2];
static bool nird_triangle_made;

// Draws the outline only, the third line closing it back to the first corner.
static void draw_triangle(const int32_t t[3][2])
{
    line(t[0][0], t[0][1], t[1][0], t[1][1]);
    line(t[1][0], t[1][1], t[2][0], t[2][1]);
    line(t[2][0], t[2][1], t[0][0], t[0][1]);
}

// The launch triangle turned anticlockwise by the angle about (0, 2.56).
static void draw_turned_triangle(uint32_t anticlockwise)
{
    // The apex is 2.56 + 3.04 = 5.6 units below the centre, so it touches the NIRD ring from
    // outside. The corners are a fresh copy at each call, because the rotation overwrites them.
    int32_t t[3][2] = {{0, hu(-3.04)}, {hu(-0.48), hu(-4.0)}, {hu(0.48), hu(-4.0)}};
    for (auto& p : t)
        calculate_rotation_point(&p[0], &p[1], nird_x, nird_y, anticlockwise);
    draw_triangle(t);
}

void draw_nird_circle()
{
    // Ranges are compared in whole feet here, with both limits included. With no target the range
    // is 0, so the ring is missing for a weapon whose minimum is at least a foot, while the two
    // triangles are drawn regardless.
    const int32_t min = weapon().min_range / feet, max = weapon().max_range / feet;
    const int32_t r = calculate_target_range() / feet;
    if (r >= min && r <= max)
        circle(nird_x, nird_y, hu(5.6));
    if (!nird_triangle_made) {
        const int32_t t[3][2] = {{0, hu(-3.04)}, {hu(-0.48), hu(-4.0)}, {hu(0.48), hu(-4.0)}};
        for (int32_t i = 0; i < 3; i++) {
            nird_triangle[i][0] = t[i][0];
            nird_triangle[i][1] = t[i][1];
            calculate_rotation_point(&nird_triangle[i][0], &nird_triangle[i][1], nird_x, nird_y, degrees(105));
        }
        nird_triangle_made = true;
    }
    // The unturned triangle stands at six o'clock, 180 degrees on the range bar's scale, and the
    // turned one at 180 - 105 = 75. For a weapon with no minimum range these are the places of
    // maximum and zero range.
    const int32_t plain[3][2] = {{0, hu(-3.04)}, {hu(-0.48), hu(-4.0)}, {hu(0.48), hu(-4.0)}};
    draw_triangle(nird_triangle);
    draw_triangle(plain);
}

// ---- Relative range bar ------------------------------------------------------------------------------

void draw_relative_range_bar()
{
    // Places the range on a clockwise scale round the NIRD, on which the span between minimum and
    // maximum range takes 105 degrees and zero range stands at 75. The feet per degree found here
    // also turn the AMRAAM's launch triangle, so caret and triangle can be compared by eye.
    const int32_t min = weapon().min_range / feet, max = weapon().max_range / feet;
    const int32_t r = calculate_target_range() / feet;
    // 1. Feet per degree, at least one so that a short weapon still reads.
    int32_t b = (max - min) / 105;
    // The floor also keeps the divisions by b below from dividing by zero.
    if (b < 1)
        b = 1;
    // With a minimum of 0 and a maximum of 63,000 ft, b is 600. A range of 31,500 ft gives 52 + 75
    // = 127 degrees, and 63,000 ft gives 105 + 75 = 180, which is on the lower triangle.
    int32_t f = r / b + 75;
    // The caret stops 30 degrees past the place of maximum range for a weapon with no minimum. In
    // the example above that happens from 81,000 ft on.
    if (f > 210)
        f = 210;
    // 2. The AMRAAM's launch range shrinks by a nautical mile for every 5 degrees off the nose.
    if (current_weapon == weapon_amraam) {
        // Held in 64 bits so that the magnitude of a full half turn still fits.
        int64_t e = target_bearing_error();
        if (current_target.type == target_kind_mobile_object)
            e = std::llabs(e);
        // The first factor turns a binary angle into nautical miles at one per 5 degrees, the
        // second turns those into feet. Ten degrees off gives 2 miles, about 12,152 ft.
        const int32_t g = static_cast<int32_t>(static_cast<double>(e) * 1.6763806e-8 * 6076.0);
        flashing_amraam_shoot_cue = r < max - g;
        // Turning anticlockwise from six o'clock moves the triangle towards shorter range on the
        // caret's scale. With b at 600, 12,152 ft gives 20 degrees, so it stands at 160, where the
        // caret would be at about the reduced maximum.
        draw_turned_triangle(degrees(g / b));
    }
    // 3. The fixed mark and the range caret.
    line(0, hu(8.16), 0, hu(7.52));
    // The radii come to 5.6 and 4.96, so the caret is a short tick inward from the NIRD ring, of
    // the same length as the fixed mark at twelve o'clock.
    clock_line(nird_x, nird_y, hu(8.16) - nird_y, hu(7.52) - nird_y, degrees(f));
    // 4. The dots from the caret back to twelve o'clock, a second row beyond the maximum range.
    for (int32_t d = f; d >= 0; d--) {
        int32_t x, y;
        clock_point(nird_x, nird_y, hu(7.84) - nird_y, degrees(d), &x, &y);
        dot(x, y);
        if (r > max) {
            clock_point(nird_x, nird_y, hu(8.16) - nird_y, degrees(d), &x, &y);
            dot(x, y);
        }
    }
    // 5. The short-range mark.
    if (r < 12000)
        line(hu(5.6), nird_y, hu(6.24), nird_y);
}

// ---- Steering dot and intercept --------------------------------------------------------------------

void calculate_bullet_intercept_point(int32_t* x, int32_t* y)
{
    *x = 0;
    *y = 0;
    // The centre of the glass is the answer when there is nothing to aim at, and a caller cannot
    // tell it from a real result without testing the target itself.
    if (!have_target() || !model_vp)
        return;
    int32_t p[3];
    target_position(p);
    int32_t heading[3] = {0, 0, 0};
    int32_t speed = 0;
    // A mobile target whose object is gone is treated as standing still, so the intercept is
    // worked out from its stored position alone.
    if (current_target.type != target_kind_mobile_object || current_target.object) {
        get_target_heading_vector(&current_target, heading);
        speed = get_target_speed(&current_target);
    }
    const vec3d from = {model_vp->x, model_vp->y, model_vp->z};
    const vec3d at = {p[0], p[1], p[2]};
    const vec3d along = {heading[0], heading[1], heading[2]};
    vec3d meet{};
    get_intercept_point(&from, weapon().speed, &at, &along, speed, -1, &meet);
    // The point is returned unclipped. The shoot test and the director reticle need its true
    // place, and callers that draw at it clip it themselves.
    get_vec3d_point_on_hud(x, y, &meet);
}

void draw_steering_dot()
{
    // Cleared before any early return, so losing the target or passing it also withdraws the
    // permission to launch.
    steering_dot_inside_nird = 0;
    if (!have_target() || !model_vp)
        return;
    // a_factors is shared state: seeker_tone_factor reads its forward axis later, so this copy has
    // to be fresh when the AIM-9's cue is worked out.
    for (int32_t i = 0; i < 9; i++)
        a_factors[i] = model_vp->matrix[i];
    int32_t d[3];
    offset_to_target(d);
    // The offset's component along the aircraft's forward axis. Only its sign is used, so the
    // matrix scale does not matter.
    const double ahead = static_cast<double>(d[0]) * a_factors[3] + static_cast<double>(d[1]) * a_factors[4] +
                         static_cast<double>(d[2]) * a_factors[5];
    if (ahead < 0)
        return;
    int32_t x, y;
    calculate_bullet_intercept_point(&x, &y);
    const double dx = static_cast<double>(x) - nird_x, dy = static_cast<double>(y) - nird_y;
    // Measured before clipping, from the true intercept point. The flag is therefore right in the
    // dark flash phase too, and for weapons whose dot is not drawn.
    steering_dot_inside_nird = std::sqrt(dx * dx + dy * dy) < hu(5.6);
    if (!clip_flashing(&x, &y))
        return;
    // The AMRAAM's dot shows whenever its point can be drawn, the AIM-9M's only once the weapon
    // can fire.
    if (current_weapon == weapon_amraam || (current_weapon == weapon_aim9m && get_weapon_fire_capability()))
        fill_2d_rgb_circle(x, y, hu(0.32), ink());
}

// ---- Readouts ------------------------------------------------------------------------------------------

int32_t calculate_closure_rate()
{
    if (current_target.type == target_kind_none || !model_vp)
        return 0;
    int32_t p[3];
    target_position(p);
    const int64_t d[3] = {static_cast<int64_t>(p[0]) - model_vp->x, static_cast<int64_t>(p[1]) - model_vp->y,
                          static_cast<int64_t>(p[2]) - model_vp->z};
    const double length = std::sqrt(static_cast<double>(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]));
    // A target at the viewer's own position has no direction, and the division below would fail.
    if (length <= 0.0)
        return 0;
    // Projects the target's closing velocity on the unit line of sight, so movement across the
    // line adds nothing to the readout.
    double along = 0.0;
    for (int32_t i = 0; i < 3; i++)
        along += static_cast<double>(d[i]) / length * current_target.closing_velocity[i];
    return static_cast<int32_t>(along / 432.0);
}

// Prints at the same place as draw_in_range_cue_text, so a symbology should use one or the other
// in a frame.
void display_closure_rate(int32_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%d Vc", value);
    print_at(hu(10.4), hu(-0.96), text);
}

// Whole nautical miles, the point one pixel closer on either side, the tenth and the suffix.
static void print_nautical_miles(int32_t x, int32_t y, int64_t range, const char* suffix)
{
    if (range < 0)
        range = 0;
    char whole[16], tenth[32];
    // Both parts are cut off, not rounded. A range of 3,000,000 units is 1 whole mile with
    // 1,444,544 left over, which gives a tenth of 9 and reads 1.9.
    std::snprintf(whole, sizeof whole, "%d", static_cast<int32_t>(range / nautical_mile));
    std::snprintf(tenth, sizeof tenth, "%d%s", static_cast<int32_t>(range % nautical_mile * 10 / nautical_mile), suffix);
    set_2d_text_position(x, y);
    print_text_string(whole);
    // The pen already stands after the whole part, so stepping back one pixel closes the gap
    // before the point. The same step is repeated after it.
    text_x_position -= 1;
    print_text_string(".");
    text_x_position -= 1;
    print_text_string(tenth);
}

// Prints 0.0 when there is no target, since it does not test for one.
void display_target_range()
{
    print_nautical_miles(hu(10.4), hu(-2.24), calculate_target_range(), " RNG");
}

// Takes world units, unlike the cues that first divide range and limits by 256. Both limits count
// as in range.
static bool in_weapon_range(int32_t range)
{
    return range >= weapon().min_range && range <= weapon().max_range;
}

void draw_in_range_cue_text()
{
    if (have_target() && in_weapon_range(calculate_target_range()))
        print_at(hu(10.4), hu(-0.96), "IN RNG");
}

// Shows one of three texts under a radar lock: the weapon's full flight time before a launch, LOST
// when the last round has no target, or that round's time to go. Beyond the maximum range nothing
// is shown, even with a round in flight.
void display_time_of_flight()
{
    if (current_radar_mode != radar_mode_stt || !have_target())
        return;
    const int32_t range = calculate_target_range();
    if (range > weapon().max_range)
        return;
    char text[32];
    const weapon_round* round = get_last_round_fired();
    if (!round || round->type == 0 || !(round->flags & round_launched)) {
        // The stored flight time counts steps of 0.005 s, so 2,000 reads 10.0.
        std::snprintf(text, sizeof text, "%3.1f", weapon().flight_time * 0.005);
    } else if (!(round->words.guided.target_flags & round_has_target_bit)) {
        std::snprintf(text, sizeof text, "LOST");
    } else {
        int32_t p[3];
        target_position(p);
        // Measured from the round, not from the aircraft, to the target selected now. Choosing
        // another target changes the figure for a round already flying.
        const int32_t to_go = get_3d_range(clamp32(static_cast<int64_t>(p[0]) - round->viewpoint.x),
                                           clamp32(static_cast<int64_t>(p[1]) - round->viewpoint.y),
                                           clamp32(static_cast<int64_t>(p[2]) - round->viewpoint.z));
        // The divisor is kept above zero for a weapon record without a speed.
        const double speed = weapon().speed > 0 ? weapon().speed : 1;
        std::snprintf(text, sizeof text, "%3.1f TTG", to_go / speed);
    }
    print_at(hu(10.4), hu(-3.52), text);
}

// ---- Shoot cues ------------------------------------------------------------------------------------------

void draw_breakaway_cross()
{
    // Flashes with the fast phase by drawing nothing in the dark half. The diagonals cross at the
    // gun cross, (0, 2.64), not at the centre of the glass.
    if (!hud_flash_25_value)
        return;
    line(hu(-6.48), hu(-6.4) + gun_cross_y, hu(6.48), hu(6.4) + gun_cross_y);
    line(hu(-6.48), hu(6.4) + gun_cross_y, hu(6.48), hu(-6.4) + gun_cross_y);
}

// The limit applies to each axis on its own, so the accepted area is a square with its edges
// included, not a circle.
static bool within(int32_t ax, int32_t ay, int32_t bx, int32_t by, int32_t limit)
{
    return std::llabs(static_cast<int64_t>(ax) - bx) <= limit && std::llabs(static_cast<int64_t>(ay) - by) <= limit;
}

// The missiles' launch test: the dot in the NIRD, the lock, the master arm, the range and the
// target point within 8.4 units of the NIRD's centre.
static bool missile_launch_allowed(int32_t r, int32_t min, int32_t max)
{
    // The range and both limits must be in the same unit, and the callers pass feet. The flag
    // tested first dates from the last draw_steering_dot.
    if (!steering_dot_inside_nird || current_radar_mode != radar_mode_stt || !armed || r < min || r > max)
        return false;
    int32_t x, y;
    target_point(&x, &y);
    const double dx = static_cast<double>(x) - nird_x, dy = static_cast<double>(y) - nird_y;
    return std::sqrt(dx * dx + dy * dy) < 550501.5;
}

// The AIM-9's seeker tone rises as the target closes and as it comes onto the eye's axis.
static double seeker_tone_factor(int32_t r, int32_t min, int32_t max)
{
    // Guards the division for a weapon whose maximum does not exceed its minimum.
    const double span = max > min ? static_cast<double>(max) - min : 1.0;
    const double q = (static_cast<double>(r) - min) / span;
    double k = q * q;
    // The floor of 0.2 limits the factor to 5 and avoids dividing by zero at minimum range.
    // Halfway between the limits q is 0.5 and k is 0.25, giving 4, while the maximum range gives
    // 1.
    k = k < 0.2 ? 0.2 : k > 1.0 ? 1.0 : k;
    double factor = 1.0 / k;
    if (current_target.type == target_kind_ground_object)
        return factor;
    int32_t d[3];
    offset_to_target(d);
    const double length = std::sqrt(static_cast<double>(d[0]) * d[0] + static_cast<double>(d[1]) * d[1] +
                                    static_cast<double>(d[2]) * d[2]);
    if (length <= 0.0)
        return factor;
    // The matrix entries are fractions scaled by 2 to the 31st, so dividing by that and by the
    // length leaves the cosine of the angle off the forward axis.
    double c = (d[0] * static_cast<double>(a_factors[3]) + d[1] * static_cast<double>(a_factors[4]) +
                d[2] * static_cast<double>(a_factors[5])) / (length * 2147483648.0);
    if (c > 0.87) {
        // Rounding can push the cosine slightly above 1.
        if (c > 1.0)
            c = 1.0;
        // The gain for pointing at the target grows as it nears. Dead ahead with k at 0.25 the
        // factor goes from 4 to (0.75 + 1) x 4 = 7, at k = 1 it stays 1, and the largest value is
        // 9 at k = 0.2.
        factor = ((1.0 - k) * c + 1.0) * factor;
    }
    return factor;
}

static void draw_shoot_text(int32_t x, int32_t y)
{
    // Set only when the word is really drawn, so in the dark half of the AMRAAM's flash this call
    // does not happen and the flag is not raised.
    weapon_shoot_cue_visible = 1;
    set_text_font(large_hud_font);
    print_at(x, y, "SHOOT");
    set_text_font(small_hud_font);
}

void draw_air_to_air_hud_cues()
{
    // 1. Only in range ahead.
    if (!have_target())
        return;
    const int32_t in_range = target_in_missile_range_and_visual_cone();
    // A result of -1 replaces every other cue with the breakaway cross, and 0 shows nothing.
    // Neither reaches the pilot samples or the seeker tone below.
    if (in_range == -1) {
        draw_breakaway_cross();
        return;
    }
    if (in_range == 0)
        return;
    // Everything from here on compares feet, so the target's range is divided in the same way as
    // the limits.
    const int32_t min = weapon().min_range / feet, max = weapon().max_range / feet;
    const int32_t r = calculate_target_range() / feet;
    int32_t tx, ty;
    target_point(&tx, &ty);
    int32_t sx = 0, sy = 0, above = hu(2.56);
    bool shoot = false;
    switch (hud_mode) {
    case 2: {
        // 2. The gun: the rounds meet the target.
        calculate_bullet_intercept_point(&sx, &sy);
        // Tested on the true intercept point before it is clipped. Otherwise a point moved to the
        // window's edge could seem to meet a target there.
        shoot = within(sx, sy, tx, ty, hu(0.8));
        if (outside_window(sx, sy))
            get_clipped_hud_point(&sx, &sy);
        above = hu(3.68);
        break;
    }
    case 3: {
        // 3. The AIM-9M with its seeker tone.
        const double factor = seeker_tone_factor(r, min, max);
        shoot = missile_launch_allowed(r, min, max);
        play_random_pilot_sample(shoot ? pilot_row_shoot : pilot_row_no_shoot, 0);
        // The factor runs from 1 to 9, so the value passed runs from 0.2 to 1.8. It is updated
        // whether or not a launch is allowed.
        adjust_cockpit_sound_effect(seeker_tone_effect, factor * 0.2);
        break;
    }
    case 4:
        shoot = missile_launch_allowed(r, min, max);
        play_random_pilot_sample(shoot ? pilot_row_shoot : pilot_row_no_shoot, 0);
        break;
    case 6:
    case 7:
        // 5. The ground gun and rockets: the pipper on the target.
        calculate_rocket_or_gun_ccip_pipper_position(&sx, &sy);
        shoot = within(sx, sy, tx, ty, hu(0.8));
        above = hu(3.68);
        break;
    default:
        return;
    }
    if (!shoot)
        return;
    // 6. The AMRAAM's cue flashes inside the off-boresight launch range.
    if (current_weapon == weapon_amraam && flashing_amraam_shoot_cue && !hud_flash_25_value)
        return;
    // The missiles' word is hung on the target, not on an aim point, and held at the window's edge
    // when the target is outside. For the guns and rockets sx and sy already hold the aim point.
    if (hud_mode == 3 || hud_mode == 4) {
        sx = tx;
        sy = ty;
        if (outside_window(sx, sy))
            get_clipped_hud_point(&sx, &sy);
    }
    // The shift left brings the word roughly over the point, since text starts at the pen. The gun
    // and rocket cases use a larger height than the missiles.
    draw_shoot_text(sx - hu(2.08), sy + above);
}

// ---- Gun --------------------------------------------------------------------------------------------------

void update_gun_mode()
{
    // With another weapon selected the last gun mode is kept.
    if (current_weapon != gun_weapon_type && current_weapon != gun_pod_weapon)
        return;
    // The director needs both a target and a radar lock, and losing either drops back to the
    // disturbed reticle.
    gun_mode = have_target() && current_radar_mode == radar_mode_stt ? 0 : 1;
}

void calculate_disturbed_gun_reticle_position(int32_t* x, int32_t* y)
{
    *x = 0;
    *y = gun_cross_y;
}

// The reticle's ticks, pointer and mark about (0, 0), made once a run.
static int32_t reticle_ticks[12][4];
static int32_t reticle_pointer[3][2];
static int32_t reticle_mark[4];
static bool reticle_made;

// The point at radius r and angle a degrees anticlockwise from +x.
static void polar(double r, double a, int32_t* x, int32_t* y)
{
    const double rad = a * 3.14159265358979323846 / 180.0;
    *x = static_cast<int32_t>(r * std::cos(rad) * 65536.0);
    *y = static_cast<int32_t>(r * std::sin(rad) * 65536.0);
}

static void make_reticle()
{
    if (reticle_made)
        return;
    // The ticks start on the ring of radius 2.4 and reach outwards to 2.88, one every 30 degrees.
    for (int32_t i = 0; i < 12; i++) {
        polar(2.4, 30.0 * i, &reticle_ticks[i][0], &reticle_ticks[i][1]);
        polar(2.88, 30.0 * i, &reticle_ticks[i][2], &reticle_ticks[i][3]);
    }
    // The pointer's tip touches the ring at 45 degrees, up and to the right, with its base outside
    // at radius 3.2.
    polar(2.4, 45.0, &reticle_pointer[0][0], &reticle_pointer[0][1]);
    polar(3.2, 40.0, &reticle_pointer[1][0], &reticle_pointer[1][1]);
    polar(3.2, 50.0, &reticle_pointer[2][0], &reticle_pointer[2][1]);
    polar(2.4, -55.0, &reticle_mark[0], &reticle_mark[1]);
    polar(2.88, -54.0, &reticle_mark[2], &reticle_mark[3]);
    reticle_made = true;
}

// Draws the whole reticle about the given point, with the range in world units. Off the window it
// moves to the edge and flashes as one piece, since all its parts and its closure text are placed
// from the clipped centre.
void draw_aa_gun_reticle(int32_t x, int32_t y, int32_t range)
{
    if (!clip_flashing(&x, &y))
        return;
    make_reticle();
    circle(x, y, hu(2.4));
    dot(x, y);
    for (const auto& t : reticle_ticks)
        line(x + t[0], y + t[1], x + t[2], y + t[3]);
    const auto& p = reticle_pointer;
    line(x + p[0][0], y + p[0][1], x + p[1][0], y + p[1][1]);
    line(x + p[1][0], y + p[1][1], x + p[2][0], y + p[2][1]);
    line(x + p[2][0], y + p[2][1], x + p[0][0], y + p[0][1]);
    line(x + reticle_mark[0], y + reticle_mark[1], x + reticle_mark[2], y + reticle_mark[3]);
    char text[24];
    const int32_t closure = calculate_closure_rate();
    // Rounds down to a multiple of ten for negative values too: 347 shows 340 and -13 shows -20.
    // The inner sum keeps the remainder from being negative.
    std::snprintf(text, sizeof text, "%dVc", closure - ((closure % 10) + 10) % 10);
    print_at(x + hu(2.56), y + hu(-2.88), text);
    // The range line makes a full turn per 12,000 ft.
    int32_t range_feet = range / feet;
    range_feet = range_feet < 0 ? 0 : range_feet > 24000 ? 24000 : range_feet;
    // 12,000 x 357,913 is just short of a full binary turn, so 3,000 ft stands at three o'clock.
    // The product wraps beyond one turn, so 18,000 ft looks the same as 6,000.
    clock_line(x, y, hu(2.4), hu(1.6), static_cast<uint32_t>(range_feet) * 357913u);
}

void draw_gun_mode_director_symbology()
{
    int32_t tx, ty, bx, by;
    target_point(&tx, &ty);
    calculate_bullet_intercept_point(&bx, &by);
    // The reticle is moved from the gun cross by the target's place less the intercept's. With the
    // target at (1, 3) and the intercept at (3, 4) it stands at (-2, 1.64), and when the two
    // coincide it rests on the cross.
    draw_aa_gun_reticle(clamp32(static_cast<int64_t>(tx) - bx), clamp32(static_cast<int64_t>(ty) - by + gun_cross_y),
                        calculate_target_range());
    draw_target_designator_box();
}

void draw_gun_mode_disturbed_symbology()
{
    int32_t x, y;
    calculate_disturbed_gun_reticle_position(&x, &y);
    // Without a target there is no range or closure to show, so a plain small circle with a dot
    // replaces the full reticle and box.
    if (have_target()) {
        draw_aa_gun_reticle(x, y, calculate_target_range());
        draw_target_designator_box();
        return;
    }
    circle(x, y, hu(0.96));
    dot(x, y);
}

// Reached only when gun_mode is neither 0 nor 1. It uses no target data and draws fixed marks
// only.
void draw_gun_mode_backup_symbology()
{
    circle(0, gun_cross_y, hu(0.48));
    dot(0, gun_cross_y);
    line(hu(-0.48), hu(5.92), hu(0.48), hu(5.92));
    line(0, hu(5.92) - hu(0.48), 0, hu(5.92) + hu(0.48));
}

void draw_gun_mode_symbology()
{
    // Must come before the switch, so that a lock gained or lost since the last frame picks the
    // matching reticle at once.
    update_gun_mode();
    switch (gun_mode) {
    case 0:
        draw_gun_mode_director_symbology();
        break;
    case 1:
        draw_gun_mode_disturbed_symbology();
        break;
    default:
        draw_gun_mode_backup_symbology();
        break;
    }
}

// ---- EEGS ---------------------------------------------------------------------------------------------------

void draw_eegs_target_designator()
{
    if (have_target()) {
        int32_t x, y;
        target_point(&x, &y);
        y += gun_cross_y;
        if (outside_window(x, y))
            get_clipped_hud_point(&x, &y);
        const int32_t range = calculate_target_range();
        // 3,072,000 units are 12,000 ft. At or beyond that range the ring, its tick and the centre
        // circle are all left out.
        if (current_weapon && range < 3072000) {
            // One dot every 5 degrees for each 1/72 of the 12,000 ft the ring stands for.
            const int32_t count = static_cast<int32_t>(static_cast<int64_t>(range) * 72 / 3072000);
            // The count is included, so even zero range leaves one dot at twelve o'clock. At 6,000
            // ft the count is 36, giving 37 dots from 0 to 180 degrees.
            for (int32_t i = 0; i <= count; i++) {
                int32_t px, py;
                clock_point(x, y, hu(3.2), degrees(5 * i), &px, &py);
                dot(px, py);
            }
            // An inward tick marks the last dot, the end of the arc that shows the range.
            clock_line(x, y, hu(3.2), hu(2.72), degrees(5 * count));
            circle(x, y, hu(0.48));
        }
    }
    // The readouts are outside the target test, so without a target they show zeros.
    display_closure_rate(calculate_closure_rate());
    display_target_range();
}

// ---- Offered ---------------------------------------------------------------------------------------------------

void display_target_altitude()
{
    if (!have_target())
        return;
    int32_t p[3];
    target_position(p);
    char text[24];
    // The height is cut to whole feet and printed to end at the given point, so the last digit
    // stays in place as the number grows.
    std::snprintf(text, sizeof text, "%d", p[2] / feet);
    print_right_aligned(hu(13.6), hu(-8.8), text);
}

void draw_in_range_cue(int32_t x, int32_t y)
{
    if (!have_target())
        return;
    const int32_t min = weapon().min_range, max = weapon().max_range;
    const int32_t range = calculate_target_range();
    // The bar slides from 3.2 below the point at the maximum range up to it at the minimum.
    double part = max > min ? (static_cast<double>(range) - min) / (static_cast<double>(max) - min) : 0.0;
    // Holds the bar at its end positions outside the weapon's limits. A record whose maximum does
    // not exceed its minimum gives 0, the upper end.
    part = part < 0.0 ? 0.0 : part > 1.0 ? 1.0 : part;
    // The fixed 0.48 is always taken off, so the bar is 0.48 below the point at minimum range and
    // 3.68 below it at the maximum.
    int32_t bar = clamp32(static_cast<int64_t>(y) - hu(0.48) - static_cast<int64_t>(part * hu(3.2)));
    if (bar < -hud_window_y_max)
        bar = -hud_window_y_max;
    line(x - hu(1.6), bar, x + hu(1.6), bar);
    // Inside the minimum range the bar stays at its upper end and the breakaway cross flashes over
    // it.
    if (range < min)
        draw_breakaway_cross();
}

// The same circle as the NIRD ring, but drawn without a target or range test.
void draw_mrm_boresight_circle()
{
    circle(nird_x, nird_y, hu(5.6));
}

void draw_unwinding_range_scale()
{
    if (!have_target())
        return;
    // At least 1, because the range is divided by it below.
    const int64_t max = weapon().max_range > 0 ? weapon().max_range : 1;
    int64_t range = calculate_target_range();
    // At this cap the angle wraps to 0, so the line stands at twelve o'clock as it does at zero
    // range. At exactly the maximum range it points straight down.
    if (range > 2 * max)
        range = 2 * max;
    // Twice the maximum range is a full turn.
    clock_line(nird_x, nird_y, hu(5.6), hu(6.24), static_cast<uint32_t>(range * 0x80000000LL / max));
}

void draw_amraam_missile_range_scale()
{
    // The tip is 5.6 units from the centre, on the NIRD ring, with the base outside. Turning it 15
    // degrees anticlockwise puts it left of twelve o'clock, and it does not move with the range.
    int32_t t[3][2] = {{0, hu(8.16)}, {hu(-0.48), hu(9.12)}, {hu(0.48), hu(9.12)}};
    for (auto& p : t)
        calculate_rotation_point(&p[0], &p[1], nird_x, nird_y, degrees(15));
    draw_triangle(t);
}

void display_time_to_impact()
{
    // Only the two missile modes have this readout, and a call in any other mode is reported as a
    // fatal error.
    if (hud_mode != 3 && hud_mode != 4) {
        debug_log_fatal_long("Unknown missile type for time to impact", __FILE__, __LINE__);
        return;
    }
    // The last missile's whole seconds to the target.
    char text[32];
    std::snprintf(text, sizeof text, "%d TTI", current_weapon_time_till_impact());
    print_at(hu(10.4), hu(-4.8), text);
}

void display_radar_range()
{
    if (hud_mode != 3 && hud_mode != 4) {
        debug_log_fatal_long("Unknown missile type for radar range", __FILE__, __LINE__);
        return;
    }
    print_nautical_miles(hu(10.4), hu(-6.08), calculate_target_range(), " R");
}

void draw_unwinding_pipper(int32_t x, int32_t y)
{
    if (!clip_flashing(&x, &y))
        return;
    circle(x, y, hu(0.32));
    dot(x, y);
    // The ring unwinds anticlockwise from a full circle at 12,000 ft.
    int32_t range_feet = calculate_target_range() / feet;
    // The ring is full from 12,000 ft outwards, so longer ranges all look alike.
    range_feet = range_feet < 0 ? 0 : range_feet > 12000 ? 12000 : range_feet;
    const int32_t count = range_feet * 72 / 12000;
    // The count itself is left out, unlike in the EEGS ring: 6,000 ft draws 36 dots from 0 to 175
    // degrees, and 166 ft or less draws none.
    for (int32_t i = 0; i < count; i++) {
        int32_t px, py;
        clock_point(x, y, hu(2.4), degrees(5 * i), &px, &py);
        dot(px, py);
    }
    display_closure_rate(calculate_closure_rate());
    display_target_range();
}

void draw_track_line()
{
    if (!have_target())
        return;
    int32_t x, y;
    target_point(&x, &y);
    // Clips along the line from the gun cross, not from the centre of the glass, so the shortened
    // line still points at the target.
    get_clipped_hud_point_from_line(0, gun_cross_y, x, y, &x, &y);
    line(0, gun_cross_y, x, y);
}

void draw_eegs_target_wing_bar(int32_t roll)
{
    const int32_t cy = hu(1.6);
    // Two bars, each 6.4 long, with a gap of 3.2 between them. All four ends turn about the middle
    // of the gap, so the bars stay in one straight line at any roll.
    int32_t l[4] = {hu(-8.0), cy, hu(-1.6), cy}, r[4] = {hu(1.6), cy, hu(8.0), cy};
    calculate_rotation_point(&l[0], &l[1], 0, cy, static_cast<uint32_t>(roll));
    calculate_rotation_point(&l[2], &l[3], 0, cy, static_cast<uint32_t>(roll));
    calculate_rotation_point(&r[0], &r[1], 0, cy, static_cast<uint32_t>(roll));
    calculate_rotation_point(&r[2], &r[3], 0, cy, static_cast<uint32_t>(roll));
    line(l[0], l[1], l[2], l[3]);
    line(r[0], r[1], r[2], r[3]);
}

void draw_eegs_funnel()
{
    // Without a live mobile target this stays 0, and the bar then shows the aircraft's own roll.
    int32_t target_roll = 0;
    const auto* object = static_cast<const object_3d_instance*>(current_target.object);
    if (current_target.type == target_kind_mobile_object && object && object->world) {
        // The roll from the right axis's height.
        target_roll = static_cast<int32_t>(table_arcsin(object->world->matrix[2]));
    }
    // The bar shows the aircraft's roll relative to the target's. The unsigned subtraction wraps,
    // so a difference across the half turn stays a correct angle.
    draw_eegs_target_wing_bar(static_cast<int32_t>(static_cast<uint32_t>(cockpit_display_values.roll) -
                                                   static_cast<uint32_t>(target_roll)));
}

void draw_arm_target()
{
    if (!have_target())
        return;
    int32_t x, y;
    target_point(&x, &y);
    y += gun_cross_y;
    if (!clip_flashing(&x, &y))
        return;
    // Each arm runs from 0.48 to 3.2 units from the centre, leaving the target itself uncovered.
    const int32_t gap = hu(0.48), arm = hu(3.2);
    line(x - arm, y, x - gap, y);
    line(x + gap, y, x + arm, y);
    line(x, y - arm, x, y - gap);
    line(x, y + gap, x, y + arm);
}

void display_weapon_status(const char* text)
{
    print_at(hu(-13.6), hu(11.2), text);
}

void draw_eo_laser_cursor() {}

} // namespace skarn
