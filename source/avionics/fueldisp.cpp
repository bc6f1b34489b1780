// source/avionics/fueldisp.cpp
#include "source/avionics/fueldisp.h"

#include <cmath>
#include <cstdio>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "source/avionics/avionics.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/models/display_values.h"

namespace skarn {

// Draws the engine and fuel indicator from mfd_display_values and cockpit_display_values.
// Positions come from ifei_layout, which scale_layout fills from the reference table, so
// initialise_fuel_display or one of the two fudge functions has to run before the first draw. The
// bingo functions change the level and move the switch between frames; draw_fuel_display then
// latches the switch, applies a held reset and draws. It picks its viewport by view_mode but does
// not choose the layout, so the caller must switch layouts around a virtual cockpit draw.
int32_t ifei_bingo_switch_pos = 1, last_ifei_bingo_switch_pos = 1;
int32_t ifei_reset_switch_pos;
float fuel_sys_brightness = 0.5f;

// Entries are positional: their order must match the enum in fueldisp.h, and a value added in one
// place alone shifts all that follow it.
const int32_t ifei_reference_layout[ifei_layout_items] = {
    40, 117, 69, 40,            // separators
    81, 106, 20,                // nozzle circles
    89, 35, 76, 101, 5,         // "NOZ" and its values
    26, 35, 24, 25,             // "RPM", "TEMP"
    28, 15, 26, 5,              // "FF", "OIL"
    1, 44,                      // the engine rows' values
    5, 30, 85, 70, 52,          // "TOTAL", "BINGO", " EXT "
    100, 85, 75,                // "INT"
    55, 95, 60, 25, 45, 10,     // the fuel boxes
    51, 62,                     // "B"
    114, 86,
};
// All zero until scale_layout has run, which would put every item in the bottom-left corner.
int32_t ifei_layout[ifei_layout_items];

constexpr int32_t ifei_display = 3;     // the movable display the indicator is drawn in

static void scale_layout(float multiplier)
{
    // Computes from the reference table and not from the current layout, so switching back and
    // forth cannot pile up rounding errors. With a multiplier of 1.5, 117 becomes 175.5 + 0.5 =
    // 176.
    for (int32_t i = 0; i < ifei_layout_items; i++)
        ifei_layout[i] = static_cast<int32_t>(static_cast<float>(ifei_reference_layout[i]) * multiplier + 0.5f);
}

void initialise_fuel_display()
{
    note_call("initialise_fuel_display");
    ifei_bingo_switch_pos = last_ifei_bingo_switch_pos = 1;
    ifei_reset_switch_pos = 0;
    cockpit_display_values.bingo_fuel_level = ifei_reset_bingo;
    // cockpit_multiplier must be set by now; a later change to it reaches the layout only through
    // unfudge_for_virtual_cockpit.
    scale_layout(cockpit_multiplier);
}

void fudge_for_virtual_cockpit()
{
    note_call("fudge_for_virtual_cockpit");
    // A multiplier of 1 gives back the reference values exactly: 117 + 0.5 truncates to 117.
    scale_layout(1.0f);
}

void unfudge_for_virtual_cockpit()
{
    note_call("unfudge_for_virtual_cockpit");
    scale_layout(cockpit_multiplier);
}

void increase_bingo_fuel_level()
{
    double& bingo = cockpit_display_values.bingo_fuel_level;
    // The second test keeps a raised level below the internal fuel. With bingo at 3500, internal
    // fuel of 3600 refuses the step, since 3600 - 100 is not above 3500, while 3601 allows it.
    if (bingo >= ifei_bingo_ceiling || cockpit_display_values.internal_fuel - ifei_bingo_step <= bingo)
        return;
    bingo += ifei_bingo_step;
    // Set after the tests, so a refused step leaves the switch where it was.
    ifei_bingo_switch_pos = 2;
}

void decrease_bingo_fuel_level()
{
    double& bingo = cockpit_display_values.bingo_fuel_level;
    // Lowering does not look at the fuel on board. From 200 one step reaches 100, and the next is
    // refused.
    if (bingo <= ifei_bingo_floor)
        return;
    bingo -= ifei_bingo_step;
    ifei_bingo_switch_pos = 0;
}

// Gives the position latched by the last draw_fuel_display, because the live one is already back
// at the centre by then.
int32_t get_ifei_bingo_switch_position() { return last_ifei_bingo_switch_pos; }

// ---- Drawing -----------------------------------------------------------------------------------------

static void print_at(int32_t x, int32_t y, const char* text)
{
    set_2d_text_position(x, y);
    print_text_string(text);
}

static int32_t truncated(double value)
{
    // Converting an out-of-range double to int32_t is undefined, so both ends are caught first.
    // The negated test also catches NaN, which ends up as INT32_MIN. Values in range are cut
    // towards zero.
    if (!(value > -2147483648.0))
        return INT32_MIN;
    if (!(value < 2147483647.0))
        return INT32_MAX;
    return static_cast<int32_t>(value);
}

// A value of one engine as "%N.Md" (or the fuel flow's "%4.3doo") at the row's left or right x.
static void print_engine_value(const char* format, int32_t value, int32_t x, int32_t y)
{
    // Room for the longest int32_t, 11 characters, with the "oo" suffix and the terminator.
    char text[24];
    std::snprintf(text, sizeof text, format, value);
    print_at(x, y, text);
}

int32_t ifei_fuel_flow_value(double flow)
{
    // A flow of 321 gives 3 and 5250 gives 52, which the "%4.3doo" format prints as " 052oo". The
    // cap of 199900 gives 1999, so the number stays within four digits.
    if (flow <= 320.0)
        return 0;
    return truncated(std::fmin(flow, 199900.0) * 0.01);
}

int32_t ifei_oil_value(double oil)
{
    // Clamping first keeps the result between 0 and 195. For example, 87 gives 17.4, cut to 17,
    // and so 85.
    const double clamped = oil < 0.0 ? 0.0 : oil > 195.0 ? 195.0 : oil;
    return truncated(clamped * 0.2) * 5;
}

int32_t ifei_nozzle_radius(double nozzle)
{
    // A reading of 0 gives 0.5 x 8 = 4, 50 gives 0.75 x 8 = 6 and 100 gives 8.
    return truncated((nozzle * 0.005 + 0.5) * 8.0);
}

void format_ifei_fuel(char* text, int32_t size, double pounds)
{
    char value[32];
    // Formatted in two passes: the number first, then padding to four characters so that the
    // decimal points line up. 3500 becomes " 3.5" and 12500 becomes "12.5". Padding does not
    // shorten a longer number; size is the limit on what is written.
    std::snprintf(value, sizeof value, "%3.1f", pounds * 0.001);
    std::snprintf(text, static_cast<size_t>(size), "%4s", value);
}

static void print_fuel(double pounds, int32_t x, int32_t y)
{
    char text[40];
    format_ifei_fuel(text, sizeof text, pounds);
    print_at(x, y, text);
}

// The fill's height of a bar: its share of the maximum, none without a maximum.
static int32_t bar_height(double fuel, double maximum, int32_t full)
{
    // Written as a negated test so that a NaN maximum is refused along with zero and negative
    // ones. Otherwise 5000 of 10000 with a full height of 25 gives 12.5, cut to 12. The result is
    // not clamped, which is left to the callers.
    if (!(maximum > 0.0))
        return 0;
    return truncated(full * fuel / maximum);
}

static void draw_box_outline(int32_t left, int32_t bottom, int32_t right, int32_t top, uint16_t colour)
{
    draw_2d_rgb_line(left, bottom, right, bottom, colour);
    draw_2d_rgb_line(right, bottom, right, top, colour);
    draw_2d_rgb_line(right, top, left, top, colour);
    draw_2d_rgb_line(left, top, left, bottom, colour);
}

static void draw_engines(uint16_t colour)
{
    const int32_t* l = ifei_layout;
    // The readings lie in one flat array, the second engine's block starting mfd_readings entries
    // after the first, so the same mfd_ index serves both.
    const double* engine[2] = {&mfd_display_values[0], &mfd_display_values[mfd_readings]};
    const int32_t nozzle_x[2] = {l[ifei_left_nozzle_x], l[ifei_right_nozzle_x]};
    const int32_t noz_value_x[2] = {l[ifei_noz_left_x], l[ifei_noz_right_x]};
    const int32_t row_x[2] = {l[ifei_engine_left_x], l[ifei_engine_right_x]};
    for (int32_t e = 0; e < 2; e++) {
        const double nozzle = engine[e][mfd_nozzle];
        draw_2d_rgb_circle(nozzle_x[e], l[ifei_nozzle_y], ifei_nozzle_radius(nozzle), colour);
        // The precision pads with zeros and the width with spaces: a nozzle of 7 prints as "007",
        // and an rpm of 85 in the next row as " 085".
        print_engine_value("%3.3d", truncated(nozzle), noz_value_x[e], l[ifei_noz_value_y]);
        print_engine_value("%4.3d", truncated(engine[e][mfd_n2]), row_x[e], l[ifei_row_rpm_y]);
        print_engine_value("%4.4d", truncated(engine[e][mfd_egt]), row_x[e], l[ifei_row_temp_y]);
        print_engine_value("%4.3doo", ifei_fuel_flow_value(engine[e][mfd_fuel_flow]), row_x[e], l[ifei_row_ff_y]);
        print_engine_value("%4.3d", ifei_oil_value(engine[e][mfd_oil_pressure]), row_x[e], l[ifei_row_oil_y]);
    }
    print_at(l[ifei_noz_x], l[ifei_noz_y], "NOZ");
    print_at(l[ifei_label_rpm_x], l[ifei_row_rpm_y], "RPM");
    print_at(l[ifei_label_temp_x], l[ifei_row_temp_y], "TEMP");
    print_at(l[ifei_label_ff_x], l[ifei_row_ff_y], "FF");
    print_at(l[ifei_label_oil_x], l[ifei_row_oil_y], "OIL");
}

static void draw_fuel(uint16_t colour, uint16_t background)
{
    const int32_t* l = ifei_layout;
    const cockpit_display_record& v = cockpit_display_values;
    print_at(l[ifei_fuel_label_x], l[ifei_total_y], "TOTAL");
    print_fuel(v.total_fuel, l[ifei_fuel_value_x], l[ifei_total_y]);
    print_at(l[ifei_fuel_label_x], l[ifei_bingo_y], "BINGO");
    print_fuel(std::trunc(v.bingo_fuel_level), l[ifei_fuel_value_x], l[ifei_bingo_y]);
    print_at(l[ifei_fuel_label_x], l[ifei_ext_y], " EXT ");
    print_fuel(v.external_fuel, l[ifei_fuel_value_x], l[ifei_ext_y]);
    print_at(l[ifei_int_x], l[ifei_int_label_y], "INT");
    print_fuel(v.internal_fuel, l[ifei_int_x], l[ifei_int_value_y]);

    // 7. The bars.
    const int32_t left = l[ifei_box_left], right = l[ifei_box_right];
    const int32_t bottom = l[ifei_internal_bottom], full = l[ifei_internal_height];
    draw_box_outline(left, bottom, right, bottom + full, colour);
    const int32_t internal = bar_height(v.internal_fuel, v.maximum_internal_fuel, full);
    // A negative height draws no fill, and one above the box is cut to the box, so fuel over the
    // maximum cannot spill past the outline.
    if (internal > 0)
        fill_2d_rgb_block(left, bottom, right - left, internal > full ? full : internal, colour);
    // Without external tanks the lower box disappears, but the EXT figure above is still printed.
    if (v.external_fuel_tanks) {
        const int32_t ext_bottom = l[ifei_external_bottom], ext_full = l[ifei_external_height];
        draw_box_outline(left, ext_bottom, right, ext_bottom + ext_full, colour);
        int32_t external = bar_height(v.external_fuel, v.maximum_external_fuel, ext_full);
        external = external < 0 ? 0 : external > ext_full ? ext_full : external;
        if (external > 0)
            fill_2d_rgb_block(left, ext_bottom, right - left, external, colour);
    }

    // 8. The bingo mark across the inside of the internal box.
    const int32_t offset = bar_height(v.bingo_fuel_level, v.maximum_total_fuel, full);
    // Drawn in the background colour, the mark shows as a gap in the filled bar, so it has to come
    // after the fill. The ends are pulled in by one pixel to leave the outline whole. With 3500 of
    // a 17500 maximum and a height of 25 the offset is 5.
    draw_2d_rgb_line(left + 1, bottom + offset, right - 1, bottom + offset, background);
    print_at(l[ifei_bingo_mark_x], l[ifei_bingo_mark_y] + offset, "B");
}

void draw_fuel_display()
{
    note_call("draw_fuel_display");
    // 1.
    last_ifei_bingo_switch_pos = ifei_bingo_switch_pos;
    // The copy above must come first, or the cockpit switch would show nothing but the centre.
    // This handling precedes the viewport tests, so the switch springs back even in a frame that
    // draws nothing.
    ifei_bingo_switch_pos = 1;
    // Applied in each frame while the switch is held, so it overrides bingo steps taken meanwhile.
    if (ifei_reset_switch_pos == 1 && cockpit_display_values.bingo_fuel_level != ifei_reset_bingo)
        cockpit_display_values.bingo_fuel_level = ifei_reset_bingo;

    // 2.
    visual_2d_state saved;
    store_2d_visual(&saved);
    set_text_font(&rgb_3x5);
    if (view_mode == 0) {
        const moveable_display& d = moveable_displays[ifei_display];
        // Lines and fills clip to the viewport, not to the screen.
        if (!viewport_lies_on_active_screen(d.x, d.y, d.width, d.height))
            return;
        // Window and viewport have the same size, so one layout unit is one pixel counted from the
        // display's own corner.
        set_2d_viewport_and_window(d.x, d.y, d.width, d.height, 0, 0, d.width, d.height);
    } else {
        clear_screen(0);
        // Taken from the reference table because the texture keeps its size whatever the cockpit
        // scale. The items fit it once fudge_for_virtual_cockpit has set the layout.
        const int32_t w = ifei_reference_layout[ifei_width], h = ifei_reference_layout[ifei_height];
        if (!viewport_lies_on_active_screen(0, 0, w, h))
            return;
        set_2d_viewport_and_window(0, 0, w, h, 0, 0, w, h);
    }
    set_2d_rotation(0);
    const uint16_t background = GetRGBColour(0, 8, 0);
    // Cleared before the brightness test, so a display that is switched off shows a blank panel
    // and not the previous picture.
    clear_2d_rgb_viewport(background);
    // Above 0 the brightness maps to a level from just over 0.1 up to 0.7, so a very low setting
    // stays visible; 0.5 gives 0.3 + 0.1 = 0.4.
    if (fuel_sys_brightness > 0.0f) {
        // 3.
        const uint16_t colour = GetHLSColour(120.0f, fuel_sys_brightness * 0.6f + 0.1f, 0.5f);
        // Text takes its colour from this setting, while lines, circles and fills are handed
        // theirs.
        set_text_colour(colour);
        // 4.
        const int32_t* l = ifei_layout;
        draw_2d_rgb_line(0, l[ifei_separator_y], l[ifei_separator_length], l[ifei_separator_y], colour);
        draw_2d_rgb_line(l[ifei_divider_x], 0, l[ifei_divider_x], l[ifei_divider_height], colour);
        // 5. - 8.
        draw_engines(colour);
        draw_fuel(colour, background);
    }
    restore_2d_visual(&saved);
}

} // namespace skarn
