// source/avionics/mfd/radarmfd.cpp
#include "source/avionics/mfd/radarmfd.h"

#include <cstdio>
#include <cstring>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/hud/hudproj.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/aaradar_page.h"
#include "source/avionics/mfd/agradar.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/viewmode.h"
#include "source/radar/radar.h"

namespace skarn {

// Above this radar altitude (5,000 ft) the barometric altitude is shown whatever is selected.
static constexpr int32_t radar_altimeter_limit = 1280000;
// 6 degrees of pitch, the horizon bar's travel.
static constexpr int32_t horizon_pitch_limit = 0x4444444;

// Narrows the colour constants, held here as int32_t, to the 16-bit pixel the line routine is
// given.
static void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour)
{
    draw_2d_rgb_line(x1, y1, x2, y2, static_cast<uint16_t>(colour));
}

mfd_viewport radar_symbology_area(const mfd_viewport& viewport)
{
    // The margin is 20 pixels at multiplier 1, rounded to the nearest pixel: a multiplier of 1.28
    // gives 25.6 and so 26. It comes off both sides, hence twice d from the width and height.
    const int32_t d = static_cast<int32_t>(20.0f * cockpit_multiplier + 0.5f);
    return {viewport.x + d, viewport.y + d, viewport.width - 2 * d, viewport.height - 2 * d};
}

void initialise_radar_mfd()
{
    initialise_aa_radar_mfd();
    initialise_ag_radar_mfd();
}

void mfd_radar(const mfd_viewport& viewport, int32_t side)
{
    // The page uses two areas: keys and readouts go over the whole viewport, while the radar
    // symbols go in this inset rectangle so that they stay clear of the border.
    const mfd_viewport area = radar_symbology_area(viewport);
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    fill_mfd_page_background(viewport);

    // One flag chooses the key set, the text and the symbology, so the three always belong to the
    // same family of modes.
    const int32_t air = current_radar_mode < radar_mode_map;
    set_text_font(&rgb_3x5);
    set_text_colour(COL_MFD_Y13);
    if (air)
        draw_aa_radar_key_set(side);
    else
        draw_ag_radar_key_set(side);
    // Key labels are yellow and readouts green, so the colour has to change between the two groups
    // of calls.
    set_text_colour(COL_MFD_G13);
    if (air)
        draw_aa_radar_text();
    else
        draw_ag_radar_text();

    draw_mfd_radar_airspeed();
    draw_mfd_radar_mach();
    draw_mfd_altitude();
    if (current_radar_status != radar_status_off)
        draw_antenna_elevation_scale();
    display_current_radar_mode();

    // The window is still -16 to +16 but now covers the smaller area, so the symbols shrink with
    // it. A 140-pixel viewport at multiplier 1 leaves 100 pixels for them.
    set_mfd_window(area);
    if (air)
        draw_aa_radar_symbology();
    else
        draw_ag_radar_symbology(area);

    set_text_colour(COL_MFD_G13);
    // The status text and crosses are placed in whole-display coordinates, so the full window has
    // to be back before they are drawn.
    set_mfd_window(viewport);
    draw_mfd_radar_status();
    // Hands the drawing state back unrotated and centred, whatever the symbology did to it.
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
}

// ---- Readouts -----------------------------------------------------------------------------------

void draw_mfd_radar_airspeed()
{
    char text[16];
    const int32_t speed = cockpit_display_values.indicated_airspeed;
    std::snprintf(text, sizeof text, "%3d", speed < 0 ? 0 : speed);
    print_mfd_text(mfd_units(-11.84), mfd_units(-12.64), text);
}

// The digit of a non-negative value, units, tenths or hundredths by the scale.
static int32_t mach_digit(double mach, int32_t scale)
{
    const double scaled = mach * scale;
    // Written as a negated comparison so that a NaN is caught along with negative values. The
    // upper bound keeps the cast to int32_t within range.
    if (!(scaled >= 0.0) || scaled > 1e9)
        return 0;
    // Digits are cut, not rounded: Mach 1.25 gives 1 at scale 1, 12 and so 2 at scale 10, and 125
    // and so 5 at scale 100.
    return static_cast<int32_t>(scaled) % 10;
}

void draw_mfd_radar_mach()
{
    const double mach = cockpit_display_values.mach;
    set_2d_text_position(mfd_units(-13.28), mfd_units(-14.24));
    print_text_character('M');
    print_text_character('0' + mach_digit(mach, 1));
    // The number is printed character by character so that the point can be drawn one step closer
    // to the digits on both sides.
    text_x_position -= 1;
    print_text_character('.');
    text_x_position -= 1;
    print_text_character('0' + mach_digit(mach, 10));
    print_text_character('0' + mach_digit(mach, 100));
}

mfd_altitude_reading get_mfd_altitude_reading()
{
    const int32_t radar = cockpit_display_values.radar_altitude;
    int32_t value = cockpit_display_values.barometric_altitude;
    int32_t suffix = 0;
    // Altitudes are held in 1/256 ft. With altimeter mode 0 the radar altitude is shown and marked
    // R up to the limit; above it the barometric value takes its place, marked B to show the
    // substitution. In other modes the barometric value carries no mark.
    if (radar > radar_altimeter_limit) {
        if (hud_altimeter_mode == 0)
            suffix = 'B';
    } else if (hud_altimeter_mode == 0) {
        value = radar;
        suffix = 'R';
    }
    // Rounds to the nearest ten feet, with five going up: 1234 becomes 1230 and 1235 becomes 1240.
    int32_t feet = value / 256;
    const int32_t remainder = feet % 10;
    feet -= remainder;
    if (remainder > 4)
        feet += 10;
    return {feet, suffix};
}

void draw_mfd_altitude_at(int32_t x, int32_t y)
{
    const mfd_altitude_reading reading = get_mfd_altitude_reading();
    char text[16];
    set_2d_text_position(x, y);
    set_text_font(&rgb_5x9);
    // The split works on the rounded figure, so 996 ft arrives here as 1000 and takes the second
    // branch. From 1000 up, the thousands are in the large font and the rest in the small one,
    // padded with zeros: 12050 prints as 12 and 050.
    if (reading.feet < 1000) {
        std::snprintf(text, sizeof text, "%3d", reading.feet);
        print_text_string(text);
        set_text_font(&rgb_3x5);
        text_y_position += 2;
    } else {
        std::snprintf(text, sizeof text, "%2d", reading.feet / 1000);
        print_text_string(text);
        set_text_font(&rgb_3x5);
        text_y_position += 2;
        std::snprintf(text, sizeof text, "%03d", reading.feet % 1000);
        print_text_string(text);
    }
    // Both branches leave the small font selected, so the suffix is printed in it, as is any text
    // that follows without choosing a font. R is steady, while B blinks with the HUD's flash
    // value.
    if (reading.suffix == 'R')
        print_text_string(" R");
    else if (reading.suffix == 'B' && hud_flash_25_value == 1)
        print_text_string(" B");
}

void draw_mfd_altitude()
{
    draw_mfd_altitude_at(mfd_units(7.84), mfd_units(-12.16));
}

void draw_mfd_radar_heading()
{
    // Read as signed, headings beyond 180 degrees come out negative and are brought back by adding
    // 360: -30.5 degrees is cut to -30 and shows as 330. Anything between -1 and 0 is cut to 0 and
    // shows as 000.
    int32_t degrees = static_cast<int32_t>(cockpit_display_values.heading) / 11930465;
    if (degrees < 0)
        degrees += 360;
    char text[16];
    std::snprintf(text, sizeof text, "%03d~", degrees);
    print_mfd_text(mfd_units(-1.76), mfd_units(13.76), text);
}

void draw_mfd_radar_range(int32_t near_end, int32_t far_end)
{
    char text[16];
    // -1 leaves that end of the scale blank; zero is a real range and is printed.
    if (near_end != -1) {
        std::snprintf(text, sizeof text, "%d", near_end);
        print_mfd_text(mfd_units(11.84), mfd_units(-10.56), text);
    }
    if (far_end != -1) {
        std::snprintf(text, sizeof text, "%d", far_end);
        print_mfd_text(mfd_units(11.84), mfd_units(11.36), text);
    }
}

void draw_antenna_elevation_scale()
{
    const int32_t colour = COL_MFD_G10, x = mfd_units(-11.36);
    const int32_t long_tick = mfd_units(0.64), short_tick = mfd_units(0.48);
    // Ticks run left from x. The long ones mark the middle and both ends, and the short ones
    // divide each half into thirds.
    for (double y : {0.0, 5.68, -5.68})
        line(x, mfd_units(y), x - long_tick, mfd_units(y), colour);
    for (double y : {1.89, -1.89, 3.79, -3.79})
        line(x, mfd_units(y), x - short_tick, mfd_units(y), colour);
}

void draw_antenna_elevation_symbol(int32_t elevation)
{
    const int32_t limit = 715827882;    // 60 degrees
    int64_t e = elevation;
    // At or beyond 60 degrees the symbol is held at the limit and blinks, which tells a clamped
    // reading from a true one.
    if (e >= limit || e <= -limit) {
        if (hud_flash_25_value == 0)
            return;
        e = e > 0 ? limit : -limit;
    }
    set_text_colour(COL_MFD_G13);
    // Maps 60 degrees to about 16 window units, so 30 degrees is about 8. The constant then raises
    // the text anchor by 0.48 of a unit.
    const int32_t y = static_cast<int32_t>(e * 3 / 2048) + 31457;
    print_mfd_text(mfd_units(-15.84), y, "<");
}

// Mode names of the air modes 0-6 and the ground modes 7-9.
static const char* const radar_mode_names[10] = {"RWS", "VS", "TWS", "STT", "BST", "VACQ", "WACQ", "MAP", "SEA", "GMT"};

static void copy_key_label(mfd_key* key, const char* text)
{
    // strncpy adds no terminator when the text fills the space, so the last byte is set
    // separately.
    std::strncpy(key->label, text, sizeof key->label - 1);
    key->label[sizeof key->label - 1] = 0;
}

void display_current_radar_mode()
{
    if (current_radar_status == radar_status_off)
        return;
    const int32_t mode = current_radar_mode;
    // Guards the index into the ten mode names.
    if (mode < 0 || mode > radar_mode_gmt)
        return;
    // Air modes are shown through key labels: modes 0-3 go to the manual key and 4-6 to the
    // automatic one, and the other key's text is left alone. Ground modes have no key here, so
    // their name is printed directly.
    if (mode <= radar_mode_stt) {
        copy_key_label(&mfd_aa_button_data[aa_manual_mode_key], radar_mode_names[mode]);
    } else if (mode <= radar_mode_wacq) {
        copy_key_label(&mfd_aa_button_data[aa_auto_mode_key], radar_mode_names[mode]);
    } else {
        set_text_colour(COL_MFD_Y13);
        print_mfd_text(mfd_units(-15.36), mfd_units(11.36), radar_mode_names[mode]);
        // Callers go on printing readouts in green after this, so the colour is put back.
        set_text_colour(COL_MFD_G13);
    }
}

// The readouts by the unlabelled buttons read green in the acquisition modes, yellow otherwise.
static int32_t selection_readout_colour()
{
    return current_radar_mode >= radar_mode_bst && current_radar_mode <= radar_mode_wacq ? COL_MFD_G13 : COL_MFD_Y13;
}

void draw_azimuth_selection(float width_degrees)
{
    char text[16];
    // These two modes show the width to one decimal; in the others the fraction is cut off.
    if (current_radar_mode == radar_mode_bst || current_radar_mode == radar_mode_vacq)
        std::snprintf(text, sizeof text, "%2.1f~", static_cast<double>(width_degrees));
    else
        std::snprintf(text, sizeof text, "%3d~", static_cast<int32_t>(width_degrees));
    set_text_colour(selection_readout_colour());
    print_mfd_text(mfd_units(-6.63), mfd_units(-14.40), text);
    set_text_colour(COL_MFD_G13);
}

void draw_elevation_bar_scan_readout(int32_t bars)
{
    char text[16];
    std::snprintf(text, sizeof text, "%dB", bars);
    set_text_colour(selection_readout_colour());
    print_mfd_text(mfd_units(-11.36), mfd_units(15.36), text);
    set_text_colour(COL_MFD_G13);
}

void display_mfd_vertical_velocity_value()
{
    // In these two HUD modes the readout is left out altogether.
    if (hud_mode == 1 || hud_mode == 5)
        return;
    char text[16];
    // Drops the last digit towards zero, for climbs and descents alike: 1239 shows as 1230 and
    // -1239 as -1230.
    const int32_t tens = static_cast<int32_t>(cockpit_display_values.vertical_velocity * 0.1) * 10;
    std::snprintf(text, sizeof text, "%6d", tens);
    print_mfd_text(mfd_units(7.84), mfd_units(-9.92), text);
}

// ---- Power status -------------------------------------------------------------------------------

static const int32_t cross_centre = mfd_units(-8.96);

void draw_mfd_maltese_cross()
{
    // The same value serves as x and y, which puts the cross on the diagonal in the lower left of
    // the display.
    const int32_t c = cross_centre, colour = COL_MFD_G14;
    const int32_t a = mfd_units(3.36), b = mfd_units(0.16);
    // The first four lines form the horizontal arm: two shallow diagonals crossing at the centre,
    // closed by a short stroke at each end. The other four are the same shape turned by 90
    // degrees.
    const int32_t ends[8][4] = {{-a, -b, a, b},  {-a, b, a, -b}, {-a, -b, -a, b}, {a, -b, a, b},
                                {-b, a, b, -a},  {b, a, -b, -a}, {-b, -a, b, -a}, {-b, a, b, a}};
    for (const auto& e : ends)
        line(c + e[0], c + e[1], c + e[2], c + e[3], colour);
}

void draw_mfd_radar_not_ready_cross()
{
    const int32_t c = cross_centre, colour = COL_MFD_G14, a = mfd_units(3.36);
    line(c - a, c - a, c + a, c + a, colour);
    line(c - a, c + a, c + a, c - a, colour);
}

void draw_mfd_radar_status()
{
    const int32_t x = mfd_units(-14.88), y = mfd_units(13.92);
    // Off and standby share the cross and print no word. Both start-up states pair their word with
    // the plain X, and only an operating radar has no cross. An unknown status draws nothing.
    switch (current_radar_status) {
    case radar_status_off:
    case radar_status_standby:
        draw_mfd_maltese_cross();
        break;
    case radar_status_switching_on:
        print_mfd_text(x, y, "RDY");
        set_2d_rgb_point(x, y, static_cast<uint16_t>(COL_MFD_G13));
        draw_mfd_radar_not_ready_cross();
        break;
    case radar_status_warming_up:
        print_mfd_text(x, y, "TEST");
        draw_mfd_radar_not_ready_cross();
        break;
    case radar_status_operating:
        print_mfd_text(x, y, "OPR");
        break;
    default:
        break;
    }
}

// ---- Horizon ------------------------------------------------------------------------------------

int32_t mfd_radar_horizon_bar_y(int32_t pitch, int32_t* limited)
{
    int32_t p = pitch;
    if (p > horizon_pitch_limit)
        p = horizon_pitch_limit;
    else if (p < static_cast<int32_t>(0xFBBBBBBBu))
        p = static_cast<int32_t>(0xFBBBBBBBu);
    // The caller may pass null when it does not need the flag. A pitch exactly at the upper limit
    // does not count as limited.
    if (limited)
        *limited = p != pitch;
    // At zero pitch the bar lies at 4.96 units, level with the aircraft symbol. The limit of 6
    // degrees moves it by 304087, or 4.64 units, downwards for positive pitch, to about 0.32. The
    // product needs 64 bits.
    const int64_t offset = static_cast<int64_t>(304087) * -static_cast<int64_t>(p) / 71582788;
    return static_cast<int32_t>(static_cast<double>(offset) + 325058.56);
}

void draw_mfd_radar_horizon(int32_t declutter)
{
    if (declutter >= 1)
        return;
    const int32_t colour = COL_MFD_G14;
    const int32_t oy = mfd_units(4.96), r = mfd_units(0.48);
    // The aircraft symbol is fixed and does not roll. It is drawn before the blink test below, so
    // it stays while a limited bar flashes.
    draw_2d_rgb_circle(0, oy, r, static_cast<uint16_t>(colour));
    line(r, oy, mfd_units(1.44), oy, colour);
    line(-r, oy, -mfd_units(1.44), oy, colour);
    line(0, oy + r, 0, oy + mfd_units(1.12), colour);

    int32_t limited = 0;
    const int32_t cy = mfd_radar_horizon_bar_y(cockpit_display_values.pitch, &limited);
    if (limited && hud_flash_25_value == 0)
        return;
    const binary_angle roll = static_cast<binary_angle>(cockpit_display_values.roll);
    const int32_t inner = mfd_units(2.24), outer = mfd_units(6.88), tick = mfd_units(0.64);
    // The bar has a gap in the middle and a tick pointing down at each outer end, which shows
    // which way is down once it is rolled.
    const int32_t segments[4][4] = {
        {inner, 0, outer, 0}, {-inner, 0, -outer, 0}, {outer, 0, outer, -tick}, {-outer, 0, -outer, -tick}};
    for (const auto& s : segments) {
        // Rotation changes the points in place, so each segment is copied first. Turning about (0,
        // cy) rolls the bar around its own middle at its pitched height.
        int32_t x1 = s[0], y1 = cy + s[1], x2 = s[2], y2 = cy + s[3];
        calculate_rotation_point(&x1, &y1, 0, cy, roll);
        calculate_rotation_point(&x2, &y2, 0, cy, roll);
        line(x1, y1, x2, y2, colour);
    }
}

// ---- Contact colours ----------------------------------------------------------------------------

int32_t radar_target_colour_level(float fraction)
{
    // Small fractions get high levels: 0 gives 16, 0.5 first falls below 9/16 and gives 8, and
    // 15/16 or more gives 1. A NaN fails each comparison and also ends at 1.
    for (int32_t k = 1; k <= 15; k++)
        if (fraction < static_cast<float>(k) / 16.0f)
            return 17 - k;
    return 1;
}

static int32_t green_level(int32_t level)
{
    // Level 16 is reached through the default, which also takes in any value outside 1 to 15.
    switch (level) {
    case 1: return COL_MFD_G1;
    case 2: return COL_MFD_G2;
    case 3: return COL_MFD_G3;
    case 4: return COL_MFD_G4;
    case 5: return COL_MFD_G5;
    case 6: return COL_MFD_G6;
    case 7: return COL_MFD_G7;
    case 8: return COL_MFD_G8;
    case 9: return COL_MFD_G9;
    case 10: return COL_MFD_G10;
    case 11: return COL_MFD_G11;
    case 12: return COL_MFD_G12;
    case 13: return COL_MFD_G13;
    case 14: return COL_MFD_G14;
    case 15: return COL_MFD_G15;
    default: return COL_MFD_G16;
    }
}

static int32_t yellow_level(int32_t level)
{
    switch (level) {
    case 1: return COL_MFD_Y1T;
    case 2: return COL_MFD_Y2T;
    case 3: return COL_MFD_Y3T;
    case 4: return COL_MFD_Y4T;
    case 5: return COL_MFD_Y5T;
    case 6: return COL_MFD_Y6T;
    case 7: return COL_MFD_Y7T;
    case 8: return COL_MFD_Y8T;
    case 9: return COL_MFD_Y9T;
    case 10: return COL_MFD_Y10T;
    case 11: return COL_MFD_Y11T;
    case 12: return COL_MFD_Y12T;
    case 13: return COL_MFD_Y13T;
    case 14: return COL_MFD_Y14T;
    case 15: return COL_MFD_Y15T;
    default: return COL_MFD_Y16T;
    }
}

int32_t get_colour_for_radar_target(float fraction)
{
    return green_level(radar_target_colour_level(fraction));
}

int32_t get_colour_for_radar_target_oh_yes_by_the_way_can_we_make_it_yellow_instead_of_green_please(float fraction)
{
    // With night vision on, the fraction is ignored and all contacts coloured here share one fixed
    // colour.
    if (night_vision)
        return GetHLSColour(85.0f, 0.5f, 0.99f);
    return yellow_level(radar_target_colour_level(fraction));
}

} // namespace skarn
