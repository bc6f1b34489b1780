// source/avionics/hud/hudland.cpp
#include "source/avionics/hud/hudland.h"

#include <cmath>
#include <cstdio>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/graphics/font.h"
#include "library/graphics/texline.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/hud/hudsym.h"
#include "source/avionics/ilsbeacn.h"
#include "source/avionics/lights.h"
#include "source/drone/user_controls.h"
#include "source/models/approach.h"
#include "source/models/model.h"

namespace skarn {

// Draws the landing symbols around the flight path marker and drives the cockpit's AoA indexer
// lamps. Most symbols start from get_aircraft_marker_position, so the marker must already be
// worked out for the frame, and add offsets scaled from cockpit_display_values. The symbols that
// tilt with the roll are turned about the glass's centre just before drawing. Only the lamps carry
// state between calls: the band, the lamps last driven and their brightness, which let the lamp
// functions be called on changes alone.
aoa_indexer_lamps aoa_indexer_lamp_state;
int32_t aoa_indexer_lamp_brightness;

// HUD units are held as 16.16 fixed point. The cast truncates towards zero, so hu(-v) equals
// -hu(v) and mirrored strokes match exactly.
static constexpr int32_t hu(double v) { return static_cast<int32_t>(v * 65536.0); }
static constexpr double degree = 11930465.0;            // binary-angle units
static constexpr uint32_t out_of_range_dashes = 0xCCCCCCCC;

static uint16_t ink() { return static_cast<uint16_t>(hud_colour); }

// A line from the origin's offsets, solid or dashed.
static void line(int32_t ox, int32_t oy, double x1, double y1, double x2, double y2, bool dashed = false)
{
    if (dashed) {
        line_texture = out_of_range_dashes;
        draw_2d_rgb_textured_line(ox + hu(x1), oy + hu(y1), ox + hu(x2), oy + hu(y2), ink());
        return;
    }
    draw_2d_rgb_line(ox + hu(x1), oy + hu(y1), ox + hu(x2), oy + hu(y2), ink());
}

// 2.0 units a degree from 8.1 degrees, the AoA held to 6.9 .. 9.3; a high AoA moves it down.
void draw_angle_of_attack_error_bracket()
{
    double a = cockpit_display_values.angle_of_attack;
    a = a < 82320208.5 ? 82320208.5 : a > 110953324.5 ? 110953324.5 : a;
    // One degree, 11,930,465, times 0.0109863 is about 131,072, or 2.0 units. At the upper limit
    // of 9.3 degrees the bracket drops 2.4 units, which puts its top arm level with the marker; at
    // 6.9 its bottom arm is level.
    const int32_t dy = static_cast<int32_t>(-(std::trunc(a) - 96636766.5) * 0.0109863);
    int32_t mx, my;
    get_aircraft_marker_position(&mx, &my);
    const int32_t ox = mx - hu(2.4), oy = my + dy;
    line(ox, oy, 0, 2.4, 0.4, 2.4);
    line(ox, oy, 0, 0, 0.4, 0);
    line(ox, oy, 0, -2.4, 0.4, -2.4);
    line(ox, oy, 0, 2.4, 0, -2.4);
}

int32_t aoa_indexer_band(int32_t aoa, int32_t previous)
{
    // The tests run from the highest limit down, so the first that passes names the band: 8.1
    // degrees fails 9.3 and 8.8, passes 7.4 and gives 2. A limit itself belongs to the band below
    // it.
    const double d = aoa / degree;
    if (d > 9.3)
        return 0;
    if (d > 8.8)
        return 1;
    if (d > 7.4)
        return 2;
    if (d > 6.9)
        return 3;
    if (d > 0.0)
        return 4;
    return previous;
}

// A lamp switched on at the brightness when it comes on or the brightness changed, off when it
// goes out or the brightness fell to 0.
static void drive_lamp(int32_t on, int32_t was_on, int32_t brightness, void (*light_on)(int32_t), void (*light_off)())
{
    const bool changed = brightness != aoa_indexer_lamp_brightness;
    if (on && (!was_on || changed)) {
        // A lamp that is on at brightness 0 is switched off but still recorded as on, so a later
        // rise in brightness counts as a change and lights it.
        if (brightness)
            light_on(brightness);
        else
            light_off();
    } else if (!on && was_on) {
        light_off();
    }
}

void draw_aoa_indexer_lights()
{
    aoa_indexer_state = aoa_indexer_band(cockpit_display_values.angle_of_attack, aoa_indexer_state);
    aoa_indexer_lamps lamps{};
    if (uc_state == 3 && !model.ground.on_ground && !skarn_on_carrier) {
        // Bands 1 and 3 light two lamps, green with amber and amber with red. When the gear or
        // ground test fails all three stay 0, which makes drive_lamp put out those still lit.
        lamps.green = aoa_indexer_state <= 1;
        lamps.amber = aoa_indexer_state >= 1 && aoa_indexer_state <= 3;
        lamps.red = aoa_indexer_state >= 3;
        // Flashing on a carrier approach with the hook up.
        const bool carrier_phase = carrier_preapproach_check() || carrier_approach_check() || carrier_landing_check();
        if (carrier_phase && arrestor_hook_state != 2 && !hud_flash_25_value)
            lamps = {};
    }
    const int32_t brightness = aoa_indexer_brightness_value;
    const aoa_indexer_lamps was = aoa_indexer_lamp_state;
    drive_lamp(lamps.green, was.green, brightness, toggle_AOA_Grn_light_on, toggle_AOA_Grn_light_off);
    drive_lamp(lamps.amber, was.amber, brightness, toggle_AOA_Org_light_on, toggle_AOA_Org_light_off);
    drive_lamp(lamps.red, was.red, brightness, toggle_AOA_Red_light_on, toggle_AOA_Red_light_off);
    aoa_indexer_lamp_state = lamps;
    // Stored after the three calls because each compares the new brightness with this old value;
    // storing it sooner would hide the change from the lamps.
    aoa_indexer_lamp_brightness = brightness;
}

// The bar's offset from the marker: the deviation (a Q31 fraction) times 3.84, held there;
// out of range 3.84 to the left or below.
static double bar_offset(int32_t bar, int32_t out_of_range)
{
    if (out_of_range)
        return -3.84;
    // Half of full scale, 0x40000000, gives 0.5 x 3.84 = 1.92 units.
    const double offset = bar / 2147483648.0 * 3.84;
    return offset > 3.84 ? 3.84 : offset < -3.84 ? -3.84 : offset;
}

void draw_ils_localizer_deviation_bar()
{
    int32_t mx, my;
    get_aircraft_marker_position(&mx, &my);
    const double offset = bar_offset(cockpit_display_values.localizer_bar, ils_loc_out_of_range);
    line(mx + hu(offset), my, 0, -4.0, 0, 4.0, ils_loc_out_of_range != 0);
}

void draw_ils_glideslope_deviation_bar()
{
    int32_t mx, my;
    get_aircraft_marker_position(&mx, &my);
    const double offset = bar_offset(cockpit_display_values.glideslope_bar, ils_gld_out_of_range);
    // An invalid glide slope only dashes the bar, which keeps its measured offset; out of range
    // also moves it to -3.84.
    line(mx, my + hu(offset), -4.0, 0, 4.0, 0, ils_gld_out_of_range || glide_slope_invalid);
}

void draw_vertical_velocity_scale()
{
    const int32_t ox = hu(9.6), oy = hu(1.6);
    for (int32_t k = 0; k < 5; k++)
        line(ox, oy, 0, 6.4 - 3.2 * k, -0.64, 6.4 - 3.2 * k);
    for (int32_t k = 1; k <= 9; k++) {
        line(ox, oy, 0, 0.64 * k, -0.32, 0.64 * k);
        line(ox, oy, 0, -0.64 * k, -0.32, -0.64 * k);
    }
    // 256,000, or 1,000 ft a minute, gives 3.2 units, the first long tick above the middle.
    double v = cockpit_display_values.rate_of_climb * 6.4 / 512000.0;
    v = v > 6.4 ? 6.4 : v < -6.4 ? -6.4 : v;
    // The pointer filled by lines from its tip to its base.
    for (double b = -0.4; b <= 0.4001; b += 0.05)
        line(ox, oy, -0.48, v, -0.88, v + b);
}

// A point turned about the glass's centre (0, 2.64) by the angle.
static void turn_about_centre(int32_t* x, int32_t* y, binary_angle angle)
{
    calculate_rotation_point(x, y, 0, hu(2.64), angle);
}

// A segment of the rung at (cx, cy), the rung tilted with the roll about the glass's centre.
static void rung_line(int32_t cx, int32_t cy, double x1, double y1, double x2, double y2, binary_angle roll)
{
    int32_t ax = cx + hu(x1), ay = cy + hu(y1), bx = cx + hu(x2), by = cy + hu(y2);
    turn_about_centre(&ax, &ay, roll);
    turn_about_centre(&bx, &by, roll);
    draw_2d_rgb_line(ax, ay, bx, by, ink());
}

void draw_set_glideslope_indicator()
{
    constexpr double glide_path = 2.5;
    const int32_t pitch = cockpit_display_values.pitch;
    if (pitch < static_cast<int32_t>(-10 * degree) || pitch > static_cast<int32_t>(10 * degree))
        return;
    const binary_angle roll = static_cast<binary_angle>(cockpit_display_values.roll);
    vec3d direction;
    get_pitch_line_point_on_hud(cockpit_display_values.heading, static_cast<binary_angle>(static_cast<int32_t>(-glide_path * degree)), 0,
                                &direction);
    int32_t x, y;
    if (!project_offset_on_hud(&direction, 81, &x, &y))
        return;
    y = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(hu(2.64)));
    // The projected point already includes the roll. Turning it back by the roll lets the strokes
    // and labels be laid out level around it, after which rung_line and the label code turn each
    // finished point forward again. The digits themselves stay upright.
    turn_about_centre(&x, &y, 0u - roll);
    char label[16];
    std::snprintf(label, sizeof label, "%.1f", glide_path);
    for (int32_t m : {1, -1}) {
        rung_line(x, y, m * 1.6, 0, m * 4.4, 0, roll);
        rung_line(x, y, m * 4.4, 0, m * 4.4, -0.48, roll);
        int32_t tx = x + m * hu(6.24), ty = y - hu(0.24);
        turn_about_centre(&tx, &ty, roll);
        set_2d_text_position(tx, ty);
        text_x_position -= get_text_string_width(label) / 2 - 1;
        print_text_string(label);
    }
}

double ils_command_steering_error(uint32_t course, uint32_t heading, int32_t side)
{
    // The subtraction wraps, so course 10 and heading 350 differ by 20 degrees. With side 0 or
    // more, flying on the course gives +9; once the heading is 9 degrees beyond the course the sum
    // is 0 and the circle sits on the marker.
    const double off = static_cast<int32_t>(course - heading) / degree + 9.0 * (side < 0 ? -1 : 1);
    return off > 9.0 ? 9.0 : off < -9.0 ? -9.0 : off;
}

void draw_ils_command_steering()
{
    const ils_beacon* b = get_ils_beacon_pointer();
    if (!b || ils_stage != 1)
        return;
    const double error = ils_command_steering_error(get_ils_course(b), cockpit_display_values.heading,
                                                    cockpit_display_values.localizer_side);
    int32_t mx, my;
    get_aircraft_marker_position(&mx, &my);
    int32_t x = mx + hu(error / 9.0 * 3.84), y = my;
    turn_about_centre(&x, &y, static_cast<binary_angle>(cockpit_display_values.roll));
    draw_2d_rgb_circle(x, y, hu(0.48), ink());
}

} // namespace skarn
