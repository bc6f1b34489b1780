// source/avionics/mpcd/overlay.cpp
#include "source/avionics/mpcd/overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/graphics/font.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/tacan.h"
#include "source/drone/drone.h"
#include "source/drone/waypoint.h"
#include "source/models/model.h"
#include "source/weapons/targets.h"
#include "source/weather.h"

namespace skarn {

// Draws the map's symbols and texts over the finished map, or the navigation page in their place,
// from settings, cockpit values and the colours already computed for the frame. draw_mpcd_overlays
// picks the parts and their order; the number helpers turn world units and binary angles into the
// miles, seconds and degrees that the texts print. Each pointer is drawn as if at the top of the
// rose and turned into place by the 2D rotation. Rotation, origin, font and text colour are shared
// drawing state that outlasts a call, so a routine that changes one affects what is drawn after
// it.
constexpr int64_t world_per_nm = 1555456;
constexpr binary_angle ten_degrees = 119304647;     // 2^32 / 36, truncated

// Null without a user drone, and also when the drone has no current waypoint, so callers test the
// result.
static const waypoint_record* current_player_waypoint()
{
    return user_drone ? user_drone->current_waypoint : nullptr;
}

static int32_t aircraft_x() { return model_vp ? model_vp->x : 0; }
static int32_t aircraft_y() { return model_vp ? model_vp->y : 0; }

// Subtracts as unsigned so that an overflow wraps modulo 2^32, where signed overflow would be
// undefined. 2,000,000,000 minus -2,000,000,000 gives -294,967,296, the short way round the
// world's edge.
static int32_t wrapping_difference(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// ---- Numbers ---------------------------------------------------------------------------------------

mpcd_distance mpcd_distance_parts(int32_t distance)
{
    const int64_t whole = distance / world_per_nm;
    // Multiplied in 64 bits, since ten times a large distance does not fit in 32. The digit is cut
    // off, not rounded: 2,000,000 units give whole 1 and 20,000,000 / 1555456 = 12, so tenths 2
    // and the text 1.2.
    const int64_t tenths = int64_t{distance} * 10 / world_per_nm - 10 * whole;
    return {static_cast<int32_t>(whole), static_cast<int32_t>(tenths)};
}

int32_t mpcd_time_to_go(int32_t distance)
{
    const double gs = cockpit_display_values.ground_speed;
    // Keeps a standing aircraft from dividing by zero; the texts then show 0:00.
    if (std::fabs(gs) < 1.0)
        return 0;
    // One knot is 432 world units a second, so distance / 432 / knots is seconds. One nautical
    // mile at 100 knots gives 1555456 / 432 / 100 = 36.
    constexpr float per_knot = 0.0023148148f;   // 1 / 432
    return static_cast<int32_t>(std::trunc(distance * static_cast<double>(per_knot) / gs));
}

// Takes the angle as signed, so the western half is negative until 360 is added. Truncation is
// towards zero: -45.5 degrees becomes -45 and then 315, while -0.5 becomes 0, which keeps the
// result within 0-359.
static int32_t whole_degrees_from_north(int32_t signed_angle)
{
    constexpr float degrees_per_unit = 8.381903171539307e-08f;  // 360 / 2^32
    const int32_t d = static_cast<int32_t>(std::trunc(signed_angle * static_cast<double>(degrees_per_unit)));
    return d < 0 ? d + 360 : d;
}

// Needs a selected station; both callers test current_selected_tacan_beacon() against -1 first.
mpcd_tacan_fix mpcd_tacan_data()
{
    const int32_t dx = wrapping_difference(tacan_beacon_list__selected_beacon_xpos(), aircraft_x());
    const int32_t dy = wrapping_difference(tacan_beacon_list__selected_beacon_ypos(), aircraft_y());
    // Each square can reach 2^62 and the two together 2^63, one more than int64_t holds, hence the
    // unsigned sum.
    const uint64_t sum = static_cast<uint64_t>(int64_t{dx} * dx) + static_cast<uint64_t>(int64_t{dy} * dy);
    const uint32_t range = isqrt64(static_cast<uint32_t>(sum), static_cast<uint32_t>(sum >> 32));
    // The unsigned subtraction wraps by itself: a station at 10 degrees seen on heading 350 comes
    // out as +20, not -340.
    const int32_t relative = static_cast<int32_t>(iarctan360f(dx, dy) - cockpit_display_values.heading);
    // The root of 2^63 is about 3.04 billion, beyond int32_t, so the range is capped.
    return {range > INT32_MAX ? INT32_MAX : static_cast<int32_t>(range), whole_degrees_from_north(relative)};
}

int32_t mpcd_waypoint_bearing()
{
    const int32_t relative = static_cast<int32_t>(cockpit_display_values.command_heading - cockpit_display_values.heading);
    // The divisor is cast to signed as well; an unsigned one would turn a negative angle into a
    // huge positive number before dividing.
    const int32_t d = relative / static_cast<int32_t>(angle_per_degree);
    return d < 0 ? d + 360 : d;
}

// ---- Drawing helpers --------------------------------------------------------------------------------

static void print_at(int32_t x, int32_t y, const char* text)
{
    set_2d_text_position(x, y);
    print_text_string(text);
}

static void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour)
{
    draw_2d_rgb_line(x1, y1, x2, y2, colour);
}

// The rose's rotation: the heading in NORM, 0 in N-UP.
static binary_angle rose_rotation()
{
    // Symbols at a bearing from north are drawn at this rotation minus the bearing. With heading
    // 90 in NORM, east gets 90 - 90 = 0 and stands at the top; in N-UP it gets -90 and stands at
    // the right.
    return mpcd_settings.orientation == mpcd_norm ? cockpit_display_values.heading : 0u;
}

// ---- The rose and its pointers ----------------------------------------------------------------------

static void set_mpcd_overlay_origin()
{
    // In D-CTR the aircraft sits at the middle of the bottom edge, half the height below the
    // display centre.
    set_2d_object_origin(0, mpcd_settings.orientation == mpcd_decentred ? (-MPCD_HEIGHT) / 2 : 0);
}

// Goes clockwise from north in steps of ten degrees: a letter at every ninth point, a number in
// tens of degrees at every other third point, ticks elsewhere. The cardinal table has four
// entries, so MPCD_ROSE_POINTS must not exceed 36.
static void draw_compass_rose()
{
    set_text_colour(mpcd_symbology_colour);
    const binary_angle r0 = rose_rotation();
    for (int32_t i = 0; i < MPCD_ROSE_POINTS; i++) {
        const binary_angle d = r0 - static_cast<binary_angle>(i) * ten_degrees;
        int32_t px = 0, py = MPCD_ROSE_DIAMETER;
        // Only the label's anchor is turned about the centre; the text itself is printed with
        // rotation 0 and stays upright. MPCD_ROSE_DIAMETER is used as the distance from the
        // centre.
        calculate_rotation_point(&px, &py, 0, 0, d);
        const char* label = nullptr;
        const text_font* font = &rgb_3x5;
        int32_t ox = -3, oy = 2;
        static const char* const cardinal[4] = {"N", "E", "S", "W"};
        // The empty entries fall on the cardinal points, which the branch for i % 9 has already
        // taken. Point 12 gives index 4, "12", for 120 degrees.
        static const char* const numbers[12] = {"", "3", "6", "", "12", "15", "", "21", "24", "", "30", "33"};
        if (i % 9 == 0) {
            label = cardinal[i / 9];
            font = &rgb_5x9;
            ox = -2, oy = 3;
        } else if (i % 3 == 0) {
            // 3 and 6 are the one-digit labels, so they need a smaller shift to the left to sit
            // centred.
            label = numbers[i / 3];
            if (i < 9)
                ox = -1;
        }
        if (label) {
            set_2d_rotation(0);
            set_text_font(font);
            print_at(px + ox, py + oy, label);
            continue;
        }
        set_2d_rotation(d);
        line(0, MPCD_ROSE_DIAMETER, 0, MPCD_ROSE_DIAMETER + MPCD_ROSE_TICK_LENGTH, mpcd_symbology_colour);
    }
    set_2d_rotation(0);
    set_text_font(&rgb_3x5);
}

// The three head lines of a waypoint or target pointer.
static void bearing_head(int32_t base, uint16_t colour)
{
    const int32_t hw = MPCD_BEAR_HEAD_HALF_WIDTH, hl = MPCD_BEAR_HEAD_LENGTH;
    line(-hw, base, hw, base, colour);
    line(-hw, base, 0, base + hl, colour);
    line(hw, base, 0, base + hl, colour);
}

// Unlike the waypoint and target heads, this one has its base on the outside and its tip towards
// the centre. The filled tail lies on the opposite side and so marks the reciprocal bearing.
static void draw_compass_rose_tacan_bearing()
{
    if (current_selected_tacan_beacon() == -1)
        return;
    const int32_t sx = tacan_beacon_list__selected_beacon_xpos(), sy = tacan_beacon_list__selected_beacon_ypos();
    const binary_angle bearing = iarctan360f(wrapping_difference(sx, aircraft_x()), wrapping_difference(sy, aircraft_y()));
    set_2d_rotation(rose_rotation() - bearing);
    const int32_t hw = MPCD_BEAR_HEAD_HALF_WIDTH, hl = MPCD_BEAR_HEAD_LENGTH, dt = MPCD_TACAN_BEAR_DISTANCE_FROM_CENTRE;
    const uint16_t c = mpcd_tacan_colour;
    line(-hw, dt + hl, hw, dt + hl, c);
    line(-hw, dt + hl, 0, dt, c);
    line(hw, dt + hl, 0, dt, c);
    line(0, dt + hl, 0, dt, c);
    const int32_t tw = MPCD_BEAR_TAIL_HALF_WIDTH, tl = MPCD_BEAR_TAIL_LENGTH;
    fill_2d_rgb_block(-tw, -dt - tl, 2 * tw, tl, c);
}

// Takes its direction from command_heading and tests for no waypoint. The circle sits halfway up
// the head, and the tail is an outlined box where the TACAN pointer has a filled one.
static void draw_compass_rose_waypoint_bearing()
{
    set_2d_rotation(rose_rotation() - cockpit_display_values.command_heading);
    const int32_t dw = MPCD_WAYPOINT_BEAR_DISTANCE_FROM_CENTRE, hl = MPCD_BEAR_HEAD_LENGTH;
    const uint16_t c = mpcd_waypoint_colour;
    bearing_head(dw, c);
    draw_2d_rgb_circle(0, dw + hl / 2 - 1, MPCD_WAYPOINT_CIRCLE_SIZE, c);
    const int32_t tw = MPCD_BEAR_TAIL_HALF_WIDTH, tl = MPCD_BEAR_TAIL_LENGTH;
    line(-tw, -dw - tl, tw, -dw - tl, c);
    line(tw, -dw - tl, tw, -dw, c);
    line(tw, -dw, -tw, -dw, c);
    line(-tw, -dw, -tw, -dw - tl, c);
}

// Shares the waypoint pointer's distance and head but has a single point inside instead of the
// circle, and no tail. Target type 0 means there is nothing to point at.
static void draw_compass_rose_target_bearing()
{
    if (current_target.type == 0)
        return;
    const binary_angle bearing = iarctan360f(wrapping_difference(current_target.track_position[0], aircraft_x()),
                                             wrapping_difference(current_target.track_position[1], aircraft_y()));
    set_2d_rotation(rose_rotation() - bearing);
    const int32_t dw = MPCD_WAYPOINT_BEAR_DISTANCE_FROM_CENTRE;
    bearing_head(dw, mpcd_target_colour);
    set_2d_rgb_point(0, dw + MPCD_BEAR_HEAD_LENGTH / 2 - 1, mpcd_target_colour);
}

static void draw_compass_rose_lubber_line()
{
    // Comes to 0 in NORM, so the line stays at the top; in N-UP it becomes minus the heading and
    // the line moves round the fixed rose.
    set_2d_rotation(rose_rotation() - cockpit_display_values.heading);
    const int32_t l = MPCD_LUBBER_LINE_DISTANCE_FROM_CENTRE;
    line(0, l, 0, l + MPCD_LUBBER_LINE_LENGTH, mpcd_symbology_colour);
}

static void draw_compass_rose_heading_bug()
{
    set_2d_rotation(rose_rotation() - static_cast<binary_angle>(mpcd_settings.selected_heading) * angle_per_degree);
    const int32_t b = MPCD_HEADING_BUG_DISTANCE_FROM_CENTRE, w = MPCD_HEADING_BUG_HALF_WIDTH, h = MPCD_HEADING_BUG_HEIGHT;
    const uint16_t c = mpcd_symbology_colour;
    line(-w, b, w, b, c);
    line(-w, b + h, w, b + h, c);
    line(w, b, w, b + h, c);
    line(-w, b, -w, b + h, c);
    line(0, b, 0, b + h, c);
}

static void draw_airplane_data_symbol()
{
    // Only N-UP turns the symbol, as the other two orientations keep the nose up.
    const binary_angle a = mpcd_settings.orientation == mpcd_north_up ? 0u - cockpit_display_values.heading : 0u;
    set_2d_rotation(a);
    const int32_t g = MPCD_PLANE_GAP, n = MPCD_PLANE_NOSE, t = MPCD_PLANE_TAIL, k = MPCD_PLANE_TAIL_CROSSPIECE,
                  s = MPCD_PLANE_WING;
    const uint16_t c = mpcd_symbology_colour;
    const int32_t signed_a = static_cast<int32_t>(a);
    // Near upright the lines left of and below the centre start one pixel farther out.
    const int32_t e = signed_a >= -536870912 && signed_a <= 536870912 ? 1 : 0;
    line(0, g, 0, n, c);
    line(0, -g - e, 0, -t - e, c);
    // k is both the crosspiece's half width and its height above the tail's end.
    line(-k - e, k - t - e, k, k - t - e, c);
    line(-g - e, 0, -s - e, 0, c);
    line(g, 0, s, 0, c);
    // The speeds must be printed upright, whatever way the symbol was turned.
    set_2d_rotation(0);
    char text[24];
    std::snprintf(text, sizeof text, "%4dT", cockpit_display_values.true_airspeed);
    print_at(MPCD_PLANE_TRUE_AIRSPEED_X, MPCD_PLANE_TRUE_AIRSPEED_Y, text);
    std::snprintf(text, sizeof text, "%4d", cockpit_display_values.ground_speed);
    print_at(MPCD_PLANE_GROUND_SPEED_X, MPCD_PLANE_GROUND_SPEED_Y, text);
}

// ---- Texts ------------------------------------------------------------------------------------------

static void print_bearing_and_distance(int32_t x, int32_t y, int32_t bearing, int32_t distance)
{
    const mpcd_distance d = mpcd_distance_parts(distance);
    char text[40];
    std::snprintf(text, sizeof text, "%03d~/%3d.%1d", bearing, d.whole, d.tenths);
    print_at(x, y, text);
}

static void overlay_tacan_data()
{
    set_text_colour(mpcd_tacan_colour);
    const mpcd_tacan_fix fix = mpcd_tacan_data();
    print_bearing_and_distance(MPCD_TACAN_DATA_X, MPCD_TACAN_DATA_Y1, fix.bearing, fix.distance);
    const int32_t t = mpcd_time_to_go(fix.distance);
    char text[40];
    // Minutes and seconds: 125 seconds print as " 2:05".
    std::snprintf(text, sizeof text, "%2d:%02d", t / 60, t % 60);
    print_at(MPCD_TACAN_DATA_X, MPCD_TACAN_DATA_Y2, text);
    print_at(MPCD_TACAN_DATA_X, MPCD_TACAN_DATA_Y3, tacan_beacon_list__selected_identifier_code());
}

static void overlay_waypoint_data()
{
    set_text_colour(mpcd_waypoint_colour);
    const int32_t distance = cockpit_display_values.waypoint_distance;
    print_bearing_and_distance(MPCD_WAYPOINT_DATA_X, MPCD_WAYPOINT_DATA_Y1, mpcd_waypoint_bearing(), distance);
    const int32_t t = mpcd_time_to_go(distance);
    char text[40];
    std::snprintf(text, sizeof text, "     %2d:%02d", t / 60, t % 60);
    print_at(MPCD_WAYPOINT_DATA_X, MPCD_WAYPOINT_DATA_Y2, text);
}

// Sets no text colour, so CSEL and HSEL appear in the one left by overlay_waypoint_data, which
// draw_mpcd_overlays calls just before them.
static void overlay_selection(const char* name, int32_t value, int32_t x, int32_t y1, int32_t y2)
{
    print_at(x, y1, name);
    char text[24];
    std::snprintf(text, sizeof text, "%03d~", value < 0 ? value + 360 : value);
    print_at(x, y2, text);
}

static void overlay_csel_data()
{
    overlay_selection("CSEL", mpcd_settings.selected_course, MPCD_CSEL_DATA_X, MPCD_CSEL_DATA_Y1, MPCD_CSEL_DATA_Y2);
}

static void overlay_hsel_data()
{
    overlay_selection("HSEL", mpcd_settings.selected_heading, MPCD_HSEL_DATA_X, MPCD_HSEL_DATA_Y1, MPCD_HSEL_DATA_Y2);
}

static void draw_current_waypoint_letter()
{
    const waypoint_record* w = current_player_waypoint();
    if (!w)
        return;
    set_text_colour(mpcd_tacan_colour);
    char text[4];
    // A waypoint without a letter prints a blank, because a zero character would end the string.
    std::snprintf(text, sizeof text, "%c", w->letter ? w->letter : ' ');
    print_at(MPCD_CURRENT_WAYPOINT_X, MPCD_CURRENT_WAYPOINT_Y, text);
}

// ---- The data page ----------------------------------------------------------------------------------

constexpr int32_t minute_ticks = 12000;
// 24 x 60 minutes of 12000 ticks each; a second is 200 ticks.
constexpr int64_t day_ticks = 17280000;

// Fills the lines for the steering source and leaves the buffer untouched when it returns 0.
// Values that the source doesn't supply keep their zeros, so a TACAN page shows altitude, speed
// and PTA as 0.
int32_t compose_detailed_nav_data(char lines[mpcd_nav_page_lines][mpcd_nav_line_size])
{
    const int32_t source = mpcd_settings.steering_source;
    if (source != 1 && source != 2)
        return 0;
    for (int32_t k = 0; k < mpcd_nav_page_lines; k++)
        lines[k][0] = '\0';
    constexpr size_t n = mpcd_nav_line_size;
    // Added in 64 bits and held between 0 and one full day, so the clock part of the ETA is at
    // most 1440 minutes.
    const int64_t day = std::clamp<int64_t>(int64_t{game_clock_time} + mission_time_of_day, 0, day_ticks);
    int32_t altitude = 0, speed = 0, pta = 0, distance = 0, bearing = 0;
    bool have_point = false;
    if (source == 1) {
        const waypoint_record* w = current_player_waypoint();
        std::snprintf(lines[0], n, "WAYPT           %c", w && w->letter ? w->letter : ' ');
        if (w) {
            altitude = w->z / 256;
            // Converts to knots with the same 432 units a second as mpcd_time_to_go.
            speed = w->speed / 432;
            pta = static_cast<int32_t>((int64_t{w->arrival_time} + mission_time_of_day) / minute_ticks);
        }
        distance = cockpit_display_values.waypoint_distance;
        // The page shows command_heading itself, measured from north, whereas
        // mpcd_waypoint_bearing gives the angle off the aircraft's heading.
        bearing = static_cast<int32_t>(cockpit_display_values.command_heading) / static_cast<int32_t>(angle_per_degree);
        if (bearing < 0)
            bearing += 360;
        have_point = true;
    } else if (current_selected_tacan_beacon() != -1) {
        std::snprintf(lines[0], n, "TACAN         %s", tacan_beacon_list__selected_identifier_code());
        const mpcd_tacan_fix fix = mpcd_tacan_data();
        distance = fix.distance;
        bearing = fix.bearing;
        have_point = true;
    } else {
        // Without a station only the label is written; have_point stays false and the range,
        // bearing and times below print as zeros.
        std::snprintf(lines[0], n, "TACAN         ");
    }
    const int32_t ttg = have_point ? mpcd_time_to_go(distance) : 0;
    const mpcd_distance range = mpcd_distance_parts(distance);
    // Adds whole minutes only: a clock at minute 630 and 185 seconds to go give 630 + 3 = 633,
    // shown as 10:33.
    const int64_t eta = have_point ? day / minute_ticks + ttg / 60 : 0;
    std::snprintf(lines[1], n, "ALT        %6d", altitude);
    std::snprintf(lines[2], n, "SPEED      %6d", speed);
    std::snprintf(lines[3], n, "PTA         %2d:%02d", pta / 60, pta % 60);
    std::snprintf(lines[4], n, "ETA         %2d:%02d", static_cast<int32_t>(eta / 60), static_cast<int32_t>(eta % 60));
    // Rebuilt from the truncated parts, so the format cannot round up: 2,000,000 units, about 1.29
    // miles, show as 1.2 here as in the overlay text.
    std::snprintf(lines[6], n, "RANGE        %4.1f",
                  have_point ? static_cast<double>(range.whole + range.tenths * 0.1f) : 0.0);
    std::snprintf(lines[7], n, "BRG           %03d", have_point ? bearing : 0);
    std::snprintf(lines[8], n, "TTG         %2d:%02d", ttg / 60, ttg % 60);
    return mpcd_nav_page_lines;
}

static void overlay_detailed_nav_data()
{
    set_text_font(&rgb_5x9);
    char lines[mpcd_nav_page_lines][mpcd_nav_line_size];
    const int32_t count = compose_detailed_nav_data(lines);
    // Any source other than 1 gets the TACAN colour; with source 0 the count is 0 and nothing is
    // printed.
    set_text_colour(mpcd_settings.steering_source == 1 ? mpcd_waypoint_colour : mpcd_tacan_colour);
    for (int32_t k = 0; k < count; k++)
        print_at(MPCD_DETAILED_NAV_X, MPCD_DETAILED_NAV_Y - k * MPCD_DETAILED_NAV_LINE_ADVANCE, lines[k]);
    // The small font is put back because the other overlay texts are laid out for it.
    set_text_font(&rgb_3x5);
}

void draw_mpcd_overlays()
{
    if (mpcd_settings.data_page == 1) {
        overlay_detailed_nav_data();
        return;
    }
    // During a drag the rose, pointers and aircraft symbol are left out, while the texts below are
    // still drawn.
    if (!mpcd_settings.dragging) {
        set_mpcd_overlay_origin();
        if (mpcd_settings.orientation != mpcd_decentred) {
            draw_compass_rose();
            draw_compass_rose_tacan_bearing();
            draw_compass_rose_waypoint_bearing();
            draw_compass_rose_target_bearing();
            draw_compass_rose_lubber_line();
            draw_compass_rose_heading_bug();
        }
        // The symbol is drawn at the overlay origin, which matches the aircraft's place on the map
        // only while the map is centred on it.
        if (mpcd_settings.centre_mode == mpcd_centre_aircraft)
            draw_airplane_data_symbol();
        // The texts are placed from the display centre, so D-CTR's lowered origin must not reach
        // them.
        set_2d_object_origin(0, 0);
    }
    // The heading bug leaves its rotation set, and with the map centred elsewhere no aircraft
    // symbol follows to clear it; the texts would otherwise be drawn under that rotation.
    set_2d_rotation(0);
    if (current_selected_tacan_beacon() != -1)
        overlay_tacan_data();
    overlay_waypoint_data();
    overlay_csel_data();
    overlay_hsel_data();
    draw_current_waypoint_letter();
}

} // namespace skarn
