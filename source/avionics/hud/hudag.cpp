// source/avionics/hud/hudag.cpp
#include "source/avionics/hud/hudag.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/font.h"
#include "library/graphics/texline.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudaa.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/hud/hudsym.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/models/fmmaths.h"
#include "source/models/model.h"
#include "source/weapons/fire.h"
#include "source/weapons/impact.h"
#include "source/weapons/release.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapdata.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Latch for the automatic release in display_time_to_release. It is set when that function fires
// and cleared once the count is back at two whole seconds or more, so one pass over the release
// point fires once and not on each redraw.
int32_t have_we_recently_fired_something_off_fudge_variable;

// ---- HUD units and drawing ------------------------------------------------------------------------

static constexpr int32_t hu(double v) { return static_cast<int32_t>(v * 65536.0); }
// World units in a foot. Altitudes and ranges are divided by this before they are scaled to the
// glass, and distances in feet are multiplied by it before they are returned.
static constexpr int32_t feet = 256;
static constexpr int32_t no_pipper_y = -838860;                 // -12.8, the window's foot
static constexpr int32_t gun_cross_y = 173015;                  // 2.64
// A quarter turn as a binary angle, where the full circle is 2^32. As a signed 32-bit value an
// angle runs from minus to plus half a turn.
static constexpr int32_t ninety_degrees = 0x40000000;

static uint16_t ink() { return static_cast<uint16_t>(hud_colour); }

static void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    draw_2d_rgb_line(x1, y1, x2, y2, ink());
}

static void dot(int32_t x, int32_t y)
{
    draw_2d_rgb_line(x, y, x, y, ink());
}

static int32_t held(int64_t v) { return q31_saturate(v); }
static int32_t held(double v) { return truncate_to_int32(v); }

// Strict comparisons, so a point exactly on the edge counts as inside. The 64-bit absolute value
// also keeps the most negative 32-bit coordinate from overflowing.
static bool outside_window(int32_t x, int32_t y)
{
    return std::llabs(x) > hud_window_x_max || std::llabs(y) > hud_window_y_max;
}

// The drawing turned by the roll about the flight path marker, whose place it gives.
static visual_2d_state unrotated_visual;

// Pair each call with end_roll. The state is saved before the origin and rotation change, and
// there is one saved copy, so a second begin before the end would overwrite the state to be
// restored.
static void begin_roll_about_marker(int32_t* x, int32_t* y)
{
    int32_t mx, my;
    get_aircraft_marker_position(&mx, &my);
    *x = mx;
    *y = my;
    store_2d_visual(&unrotated_visual);
    set_2d_object_fennicks_origin(mx, my);
    set_2d_object_origin(0, 0);
    set_2d_rotation(static_cast<binary_angle>(cockpit_display_values.roll));
}

static void end_roll()
{
    restore_2d_visual(&unrotated_visual);
}

// Indexes the table directly, so current_weapon must be a valid entry before any cue that reads
// the weapon's range is drawn.
static const weapon_record& weapon() { return weapons_data[current_weapon]; }

// Without a player model the position is the world origin, so callers get defined numbers. Those
// that need a real aircraft test model_vp themselves.
static void player_position(int32_t out[3])
{
    out[0] = model_vp ? model_vp->x : 0;
    out[1] = model_vp ? model_vp->y : 0;
    out[2] = model_vp ? model_vp->z : 0;
}

// ---- Projection of an offset from the aircraft ------------------------------------------------------

// The pipper's projection: the panorama's pixel of the direction, on the glass's rectangle, with
// the row of the glass's reference (81 for the rounds, 86 for bombs at 640 x 480).
static void project_offset(const vec3d* offset, int32_t reference_row, int32_t* x, int32_t* y)
{
    // When the direction has no place on the glass the outputs still get a value: the centre
    // column at the window's foot.
    if (!project_offset_on_hud(offset, reference_row, x, y)) {
        *x = 0;
        *y = no_pipper_y;
    }
}

// ---- Rocket and gun CCIP -----------------------------------------------------------------------------

void calculate_rocket_or_gun_ccip_pipper_position(int32_t* x, int32_t* y)
{
    *x = 0;
    *y = no_pipper_y;
    // The outputs already hold the fallback point here, so this return and the one in step 3 leave
    // the caller with usable coordinates.
    if (!model_vp)
        return;
    // 1. The aim: the weapon's reach along the nose.
    const int64_t reach = weapon().max_range;
    // The matrix elements are fractions of 2^31, so the product is shifted down by 31 after half a
    // unit is added for rounding. A reach of 1000 along an element of 0x40000000 (one half) gives
    // 500.
    int32_t offset[3];
    for (int32_t i = 0; i < 3; i++)
        offset[i] = held((reach * model_vp->matrix[3 + i] + (int64_t{1} << 30)) >> 31);
    // 2. Where the rounds strike, as an offset from the aircraft.
    int32_t p[3];
    player_position(p);
    const vec3d start = {p[0], p[1], p[2]}, aim = {offset[0], offset[1], offset[2]};
    vec3d impact{};
    compute_rocket_trajectory(&aim, &start, &impact);
    // The subtraction is done unsigned so that it wraps instead of overflowing, which would be
    // undefined for signed coordinates far apart.
    const vec3d from_aircraft = {static_cast<int32_t>(static_cast<uint32_t>(impact.x) - static_cast<uint32_t>(start.x)),
                                 static_cast<int32_t>(static_cast<uint32_t>(impact.y) - static_cast<uint32_t>(start.y)),
                                 static_cast<int32_t>(static_cast<uint32_t>(impact.z) - static_cast<uint32_t>(start.z))};
    // 3. Nothing to aim with.
    if ((from_aircraft.x == 0 && from_aircraft.y == 0 && from_aircraft.z == 0) || cockpit_display_values.airspeed <= 0)
        return;
    // 4. On the glass, 2.64 up to the gun cross.
    project_offset(&from_aircraft, 81, x, y);
    *y = held(static_cast<int64_t>(*y) + gun_cross_y);
}

// Walks a straight line at the present velocity in quarter-second steps for up to 60 seconds and
// returns the distance flown, in world units, at the first step at or below the terrain. No
// ballistic drop enters into it.
int32_t calculate_rocket_or_gun_ccip_range()
{
    int32_t p[3];
    player_position(p);
    vec3d v{};
    get_model_world_velocity_vector(&v);
    int32_t d = 0;
    for (int32_t step = 1; step <= 240; step++) {
        const double t = step * 0.25;
        // 1.688 turns knots into feet per second, so d is in feet: 400 knots after one second
        // (step 4) gives 675.
        d = static_cast<int32_t>(cockpit_display_values.true_airspeed * t * 1.688);
        const int32_t x = held(p[0] + v.x * t), y = held(p[1] + v.y * t), z = held(p[2] + v.z * t);
        // Tested before the distance cap, so ground met on the very step that passes 23,000 ft
        // still returns that step's own distance.
        if (get_terrain_elevation(x, y) >= z)
            return d * feet;
        // The cap is 23,000 ft, and 5888000 is the same distance in world units (23000 * 256).
        if (d > 23000)
            return 5888000;
    }
    // Reached when 60 seconds pass without ground or cap, which takes a true airspeed below about
    // 227 knots. The result is then the distance flown in that minute.
    return d * feet;
}

// ---- Pull-up cue -------------------------------------------------------------------------------------

void draw_ag_pull_up_cue()
{
    // Modes 10 and 11 have a reticle but get no pull-up cue.
    const bool ground_mode = (hud_mode >= 6 && hud_mode <= 9) || (hud_mode >= 18 && hud_mode <= 20);
    if (!ground_mode)
        return;
    int32_t a = cockpit_display_values.radar_altitude;
    // 76800 is 300 ft and 512000 is 2,000 ft. Below the lower limit the altitude is held there, so
    // the bar rests level with the marker while the cross is drawn. Above the upper limit the bar
    // stops 8.16 units down. At 800 ft it lies 500 ft over the limit, which is 2.4 units below the
    // marker.
    if (a < 76800) {
        draw_breakaway_cross();
        a = 76800;
    } else if (a > 512000) {
        a = 512000;
    }
    int32_t mx, my;
    get_aircraft_marker_position(&mx, &my);
    // 0.48 units per 100 ft above 300 ft.
    const int32_t y = held(my - static_cast<int64_t>((a - 76800) / feet) * hu(0.48) / 100);
    line(mx + hu(0.8), y, mx + hu(1.92), y);
    line(mx + hu(1.92), y, mx + hu(2.24), y + hu(0.48));
    line(mx - hu(0.8), y, mx - hu(1.92), y);
    line(mx - hu(1.92), y, mx - hu(2.24), y + hu(0.48));
}

// ---- The reticle ---------------------------------------------------------------------------------------

// The twelve ticks from radius 2.24 to 2.56, made once a run.
static int32_t reticle_ticks[12][4];
static bool reticle_made;

static void make_reticle()
{
    if (reticle_made)
        return;
    // Sine goes to x and cosine to y, so tick 0 is at twelve o'clock and the index runs clockwise:
    // tick 3 points right, at three o'clock.
    for (int32_t i = 0; i < 12; i++) {
        const double a = i * 30.0 * 3.14159265358979323846 / 180.0;
        reticle_ticks[i][0] = static_cast<int32_t>(2.24 * std::sin(a) * 65536.0);
        reticle_ticks[i][1] = static_cast<int32_t>(2.24 * std::cos(a) * 65536.0);
        reticle_ticks[i][2] = static_cast<int32_t>(2.56 * std::sin(a) * 65536.0);
        reticle_ticks[i][3] = static_cast<int32_t>(2.56 * std::cos(a) * 65536.0);
    }
    reticle_made = true;
}

// The line between radii r1 and r2 about (cx, cy), turned clockwise from twelve o'clock.
static void clock_line(int32_t cx, int32_t cy, int32_t r1, int32_t r2, uint32_t clockwise)
{
    // Both ends start at twelve o'clock and are then rotated. The angle is negated because
    // positive rotation runs anticlockwise, and the unsigned subtraction wraps within one turn: a
    // quarter turn, 0x40000000, becomes 0xC0000000.
    int32_t x1 = cx, y1 = cy + r1, x2 = cx, y2 = cy + r2;
    calculate_rotation_point(&x1, &y1, cx, cy, 0u - clockwise);
    calculate_rotation_point(&x2, &y2, cx, cy, 0u - clockwise);
    line(x1, y1, x2, y2);
}

// A full turn per 12,000 ft.
static uint32_t range_turn(int64_t range)
{
    // The remainder is taken before scaling, so the result stays under 2^32 and whole turns are
    // dropped: 3,000 ft and 15,000 ft both give 0x40000000, three o'clock. The 23,000 ft cap of
    // the CCIP range shows at eleven o'clock.
    return static_cast<uint32_t>(range / feet % 12000 * 0x100000000LL / 12000);
}

// The reticle's centre by mode; false for a mode without one.
static bool reticle_centre(int32_t* x, int32_t* y)
{
    // The outputs are written only when the result is true, so the caller must test it before
    // using them.
    switch (hud_mode) {
    case 6:
    case 7:
        calculate_rocket_or_gun_ccip_pipper_position(x, y);
        return true;
    // Each step of manual depression lowers the centre by 2951 fixed-point units, about 0.045 HUD
    // units, from 2.56. The 64-bit product keeps a large setting from overflowing before the final
    // cast.
    case 8:
    case 9:
    case 20:
        *x = 0;
        *y = static_cast<int32_t>(hu(2.56) - static_cast<int64_t>(manual_HUD_reticle_depression) * 2951);
        return true;
    case 10:
    case 11:
        *x = 0;
        *y = hu(-2.08);
        return true;
    // This case also draws. From 7.5 degrees nose down upwards, the centre is the point (hud_75_x,
    // hud_75_y) turned by the roll about the marker, and a textured line ties the two together. In
    // a steeper dive the centre is the marker itself and there is no line.
    case 18: {
        int32_t mx, my;
        get_aircraft_marker_position(&mx, &my);
        // -7.5 degrees of binary angle.
        if (cockpit_display_values.pitch >= -89478485) {
            *x = hud_75_x;
            *y = hud_75_y;
            calculate_rotation_point(x, y, mx, my, static_cast<binary_angle>(cockpit_display_values.roll));
            line_texture = 0x3F3F3F3F;
            draw_2d_rgb_textured_line(mx, my, *x, *y, ink());
        } else {
            *x = mx;
            *y = my;
        }
        return true;
    }
    default:
        return false;
    }
}

// The dot and ticks appear in each mode that has a centre. Modes 6 to 9 add the circle and the
// range line, which points inwards from it, and modes 6 and 7 also get the maximum-range mark,
// which points outwards. When both hands meet, the range equals the maximum, give or take whole
// turns of 12,000 ft.
void draw_ag_reticle()
{
    // 1. The centre by mode.
    int32_t x, y;
    if (!reticle_centre(&x, &y))
        return;
    // 2. The centre dot and the ticks.
    make_reticle();
    dot(x, y);
    for (const auto& t : reticle_ticks)
        line(x + t[0], y + t[1], x + t[2], y + t[3]);
    // 3. The range line.
    if (hud_mode >= 6 && hud_mode <= 9)
        clock_line(x, y, hu(2.24), hu(1.6), range_turn(calculate_rocket_or_gun_ccip_range()));
    // 4. The maximum-range mark of the gun and rockets.
    if (hud_mode == 6 || hud_mode == 7)
        clock_line(x, y, hu(2.24), hu(2.88), range_turn(weapon().max_range));
    // 5. The circle.
    if (hud_mode != 10 && hud_mode != 11 && hud_mode != 18 && hud_mode != 20)
        draw_2d_rgb_circle(x, y, hu(2.24), ink());
}

// ---- Bomb CCIP ------------------------------------------------------------------------------------------

// The store's impact point by its kind.
static void bomb_impact_point(int32_t out[3])
{
    // Weapons 40, 41 and 49 are grouped again in time_to_release. A store added to the group here
    // needs the same change there, or its impact point and release time come from different
    // computations. Weapon 29 has its own trajectory here but uses the bomb timing there.
    vec3d at{};
    if (current_weapon == 29)
        compute_durandal_trajectory_data(&at);
    else if (current_weapon == 40 || current_weapon == 41 || current_weapon == 49)
        compute_cbu_trajectory_data(&at);
    else
        compute_bomb_trajectory_data(&at);
    out[0] = at.x;
    out[1] = at.y;
    out[2] = at.z;
}

void calculate_bomb_ccip_impact_point(int32_t* x, int32_t* y)
{
    // 1. The impact point.
    int32_t impact[3], p[3];
    bomb_impact_point(impact);
    player_position(p);
    // 2. Straight under the aircraft it has no direction on the glass.
    const vec3d offset = {static_cast<int32_t>(static_cast<uint32_t>(impact[0]) - static_cast<uint32_t>(p[0])),
                          static_cast<int32_t>(static_cast<uint32_t>(impact[1]) - static_cast<uint32_t>(p[1])),
                          static_cast<int32_t>(static_cast<uint32_t>(impact[2]) - static_cast<uint32_t>(p[2]))};
    if (offset.x == 0 && offset.y == 0) {
        *x = 0;
        *y = no_pipper_y;
        return;
    }
    // Unlike the rocket and gun pipper, nothing is added to the height afterwards.
    project_offset(&offset, 86, x, y);
}

void draw_bomb_ccip_pipper()
{
    int32_t px, py, vx, vy;
    calculate_bomb_ccip_impact_point(&px, &py);
    get_aircraft_marker_position(&vx, &vy);
    // 3. On the glass: the pipper's cross and the fall line.
    if (!outside_window(px, py)) {
        const int32_t s = hu(1.12);
        line(px - s, py, px + s, py);
        line(px, py - s, px, py + s);
        line(vx, vy, px, py);
        return;
    }
    // 4. Off it: the line to the edge, and the dotted bar as far beyond as the pipper lies.
    int32_t ex, ey;
    // The clip follows the line from the marker to the pipper, so the shortened fall line keeps
    // its true direction.
    get_clipped_hud_point_from_line(vx, vy, px, py, &ex, &ey);
    // Mirrors the pipper's height about the edge point. With the edge at -12 and the pipper at -20
    // the bar lies at -4, and it moves down to the edge as the pipper comes into view.
    const int64_t a = 2 * static_cast<int64_t>(ey) - py;
    // A pipper far enough below the edge would put the bar above the marker, and then the bar is
    // left out. Otherwise ten dots 0.224 apart make it up, starting 1.12 left of the mirrored
    // point.
    if (vy >= a) {
        const int64_t bx = 2 * static_cast<int64_t>(ex) - px;
        for (int32_t i = 0; i < 10; i++)
            dot(held(bx + hu(-1.12) + i * hu(0.224)), held(a));
    }
    line(vx, vy, ex, ey);
}

// ---- Automatic bombing ---------------------------------------------------------------------------------

int32_t find_steering_error_to_target()
{
    // Zero means both "on course" and "no answer", so a caller that must tell them apart has to
    // check the target and the model itself.
    if (current_target.type == target_kind_none || current_target.classification != 1 || !model_vp)
        return 0;
    const int32_t* t = current_target.position;
    int32_t object_position[3];
    // For a mobile object the bearing is taken to the object's present world position, not to the
    // position held in the target record.
    if (current_target.type == target_kind_mobile_object && current_target.object) {
        const auto* object = static_cast<const object_3d_instance*>(current_target.object);
        object_position[0] = object->world->x;
        object_position[1] = object->world->y;
        object_position[2] = object->world->z;
        t = object_position;
    }
    const int32_t dx = held(static_cast<int64_t>(t[0]) - model_vp->x), dy = held(static_cast<int64_t>(t[1]) - model_vp->y);
    // Binary angles wrap, so the signed result is the short way round: a bearing of 10 degrees on
    // a heading of 350 gives +20, not -340.
    return static_cast<int32_t>(iarctan360f(dx, dy) - cockpit_display_values.heading);
}

void draw_azimuth_steering_line(int32_t error)
{
    // A target behind the wing line gets no steering line, which keeps the offset computed below
    // within 6.24 units of the marker.
    if (error > ninety_degrees || error < -ninety_degrees)
        return;
    const int32_t x = static_cast<int32_t>(static_cast<double>(error) / 1073741824.0 * 6.24 * 65536.0);
    int32_t mx, my;
    begin_roll_about_marker(&mx, &my);
    // 24 units each way exceeds the window's half diagonal of about 20.5, so from a central marker
    // the line crosses the whole glass at any roll.
    line(mx + x, my + hu(-24), mx + x, my + hu(24));
    end_roll();
}

// The seconds to release of the store, its ticks with it.
static double time_to_release(int32_t* ticks)
{
    if (current_weapon == 40 || current_weapon == 41 || current_weapon == 49)
        return get_time_to_cbu_release(ticks);
    return get_time_to_bomb_impact(ticks);
}

void draw_bomb_release_cue()
{
    int32_t ticks = 0;
    // The bar falls 1.6 units a second: it appears 8 units above the marker at five seconds and
    // meets it at zero. A negative time is held at zero, which leaves the bar on the marker.
    double t = time_to_release(&ticks);
    if (t > 5.0)
        return;
    if (t < 0.0)
        t = 0.0;
    const int32_t y = held(1.6 * t * 65536.0);
    int32_t mx, my;
    begin_roll_about_marker(&mx, &my);
    line(mx - hu(2.08), my + y, mx + hu(2.08), my + y);
    end_roll();
}

// This readout also performs the automatic release, so calling it can fire the weapon. It has to
// run regularly near the release point, since the firing test sits in the drawing path.
void display_time_to_release()
{
    int32_t ticks = 0;
    const double t = time_to_release(&ticks);
    // 200 ticks make a second. Integer division drops the fraction towards zero, so ticks from
    // -199 to 199 all give 0 and a release point just passed still counts as valid.
    const int32_t s = ticks / 200;
    char text[24];
    if (t >= -1.0 && s >= 0) {
        // Fires between one second late and a hundredth of a second early, if the latch is clear.
        // The latch opens again only when s is at least 2, that is 400 ticks, so jitter around
        // zero cannot fire a second round.
        if (t < 0.01 && !have_we_recently_fired_something_off_fudge_variable) {
            fire_weapon(0);
            have_we_recently_fired_something_off_fudge_variable = 1;
        } else if (s > 1) {
            have_we_recently_fired_something_off_fudge_variable = 0;
        }
        std::snprintf(text, sizeof text, "%2d REL", s > 99 ? 99 : s);
    } else {
        std::snprintf(text, sizeof text, "-- REL");
    }
    set_2d_text_position(hu(10.4), hu(-3.52));
    print_text_string(text);
}

// ---- CCIL ---------------------------------------------------------------------------------------------------

void draw_ccil()
{
    // The start: the target point raised to the gun cross, or the cross itself.
    int32_t sx = 0, sy = gun_cross_y;
    const bool target = current_target.type != target_kind_none;
    // Mode 3 keeps the gun cross as the start of the line even with a target.
    if (target && hud_mode != 3) {
        get_target_point_on_hud(&sx, &sy);
        sy = held(static_cast<int64_t>(sy) + hu(1.32) + gun_cross_y);
        if (outside_window(sx, sy))
            get_clipped_hud_point(&sx, &sy);
    }
    // The predicted path needs a moving object to follow, so with any other target nothing is
    // drawn.
    if (!target || current_target.type != target_kind_mobile_object || !current_target.object)
        return;
    // The aircraft where it will be one, two and three seconds on, joined from the start and
    // marked with short bars across the line.
    const auto* object = static_cast<const object_3d_instance*>(current_target.object);
    int32_t heading[3];
    get_target_heading_vector(&current_target, heading);
    const int64_t speed = get_target_speed(&current_target);
    int32_t lx = sx, ly = sy;
    for (int32_t i = 1; i <= 3; i++) {
        vec3d ahead{};
        // The heading parts are fractions of 2^31 and the speed is per second. A part of one half
        // at speed 1000 gives an offset of 1000 after two seconds.
        ahead.x = held(object->world->x + (heading[0] * speed * i >> 31));
        ahead.y = held(object->world->y + (heading[1] * speed * i >> 31));
        ahead.z = held(object->world->z + (heading[2] * speed * i >> 31));
        int32_t x, y;
        get_vec3d_point_on_hud(&x, &y, &ahead);
        // The same rise as the target point gets above, 3.96 units in all, so the predicted points
        // and the start share one reference.
        y = held(static_cast<int64_t>(y) + hu(1.32) + gun_cross_y);
        // The clipped end replaces the point and becomes the start of the next segment, so the
        // chain stays joined at the window's edge.
        get_clipped_hud_point_from_line(lx, ly, x, y, &x, &y);
        line(lx, ly, x, y);
        // A bar across the segment's direction.
        const double dx = static_cast<double>(x) - lx, dy = static_cast<double>(y) - ly;
        const double length = std::sqrt(dx * dx + dy * dy);
        // Two points can coincide, for instance with a target that is not moving, and the division
        // by the length must then be skipped. The bar is the segment's direction turned by 90
        // degrees, 0.48 to each side: a segment running straight up gets a level bar.
        if (length > 0) {
            const int32_t bx = held(-dy / length * hu(0.48)), by = held(dx / length * hu(0.48));
            line(x - bx, y - by, x + bx, y + by);
        }
        lx = x;
        ly = y;
    }
}

void draw_bomb_steering_line() {}
void draw_dud_bomb_cue() {}

// ---- Offered ---------------------------------------------------------------------------------------------------

// Minutes and seconds of a time, or the dashes for a negative time or none within 100 minutes.
static void print_minutes_and_seconds(int32_t x, int32_t y, double t, const char* format, const char* none)
{
    char text[24];
    // The limit of 6000 seconds keeps the minutes to two digits. Seconds are cut, not rounded, so
    // 75.9 prints as 1 and 15. The format must take two integers, minutes first.
    if (t >= 0.0 && t < 6000.0) {
        const int32_t s = static_cast<int32_t>(t);
        std::snprintf(text, sizeof text, format, s / 60, s % 60);
    } else {
        std::snprintf(text, sizeof text, "%s", none);
    }
    set_2d_text_position(x, y);
    print_text_string(text);
}

void draw_pull_up_anticipation_cue()
{
    int32_t p[3];
    player_position(p);
    vec3d v{};
    get_model_world_velocity_vector(&v);
    // Looks two seconds ahead at the present velocity and measures the height over the terrain at
    // that place, not under the aircraft.
    const int32_t x = held(p[0] + 2.0 * v.x), y = held(p[1] + 2.0 * v.y), z = held(p[2] + 2.0 * v.z);
    int64_t clearance = (static_cast<int64_t>(z) - get_terrain_elevation(x, y)) / feet;
    // Held between 0 and 2,000 ft, so the bar never rises above the marker. It touches the marker
    // when the predicted point is at or below the ground, and 500 ft of clearance puts it 2.4
    // units lower.
    clearance = clearance < 0 ? 0 : clearance > 2000 ? 2000 : clearance;
    int32_t mx, my;
    get_aircraft_marker_position(&mx, &my);
    // 0.48 units per 100 ft, as the pull-up cue.
    int32_t bar = held(my - clearance * hu(0.48) / 100);
    if (bar < -hud_window_y_max)
        bar = -hud_window_y_max;
    line(mx - hu(1.6), bar, mx + hu(1.6), bar);
}

void draw_ccip_pipper_and_bomb_or_missile_ccip_cobblers()
{
    int32_t px, py;
    calculate_bomb_ccip_impact_point(&px, &py);
    // A pipper off the glass is moved to the window's edge, so the circle and bracket stay in view
    // but no longer mark the true impact point.
    if (outside_window(px, py))
        get_clipped_hud_point(&px, &py);
    draw_2d_rgb_circle(px, py, hu(0.96), ink());
    dot(px, py);
    // The bracket to the pipper's right.
    line(px + hu(1.6), py - hu(0.96), px + hu(1.6), py + hu(0.96));
    line(px + hu(1.6), py + hu(0.96), px + hu(1.28), py + hu(0.96));
    line(px + hu(1.6), py - hu(0.96), px + hu(1.28), py - hu(0.96));
    if (current_target.type != target_kind_none)
        display_target_range();
    // The time only against a ground target, which the release computation needs.
    double t = -1.0;
    // If this test fails, t keeps its -1 and the readout shows dashes.
    if (current_target.type != target_kind_none && get_target_classification(&current_target) == 1) {
        int32_t ticks = 0;
        t = get_time_to_bomb_impact(&ticks);
    }
    print_minutes_and_seconds(hu(10.4), hu(-4.8), t, "%d:%02d", "---:--");
}

void display_time_to_loft_release()
{
    int32_t ticks = 0;
    const double t = get_time_to_loft_pull_up(&ticks);
    // The sign of the ticks decides whether there is a time to show: negative ticks are turned
    // into -1, which prints the dashes whatever t holds.
    print_minutes_and_seconds(hu(10.4), hu(-3.52), ticks >= 0 ? t : -1.0, "%02d:%02d", "--:--");
}

} // namespace skarn
