// source/avionics/fueldisp.h
#pragma once
#include <cstdint>

namespace skarn {

// The fuel and engine indicator (IFEI): both engines' nozzles, rpm, temperature, fuel flow and
// oil, the total, internal, external and bingo fuel with the two fuel bars. It owns the bingo
// level (cockpit_display_values.bingo_fuel_level) that the bingo caution compares with.

// The BINGO switch: 0 down, 1 centre, 2 up. A step moves it; each drawn frame shows the last
// position on the cockpit switch and springs it back to the centre. The RESET switch is 1 while
// the mouse area holds it, and the bingo level is then 3500.
extern int32_t ifei_bingo_switch_pos, last_ifei_bingo_switch_pos;
extern int32_t ifei_reset_switch_pos;
// The display's brightness 0-1 (0 switches it off).
extern float fuel_sys_brightness;

constexpr double ifei_reset_bingo = 3500.0;
constexpr double ifei_bingo_step = 100.0;
constexpr double ifei_bingo_ceiling = 12500.0;  // no raise from here
constexpr double ifei_bingo_floor = 100.0;      // no lowering from here

// Flight start: switches centred and released, bingo 3500, the 2D cockpit's scaled layout.
void initialise_fuel_display();
// The layout of the virtual cockpit's 114 x 86 texture, and back to the scaled one.
void fudge_for_virtual_cockpit();
void unfudge_for_virtual_cockpit();
// Bingo up by 100 while it is under 12,500 and the internal fuel less 100 exceeds it; down by
// 100 while it is over 100. A step taken moves the switch.
void increase_bingo_fuel_level();
void decrease_bingo_fuel_level();
int32_t get_ifei_bingo_switch_position();
// Each drawn frame: in view 0 into movable display 3 of the cockpit picture (nothing when the
// rectangle is not wholly on the active screen), else into the active screen's corner, the
// virtual cockpit's texture, cleared first.
void draw_fuel_display();

// The values as the display shows them: a nozzle's circle radius (4 to 8 pixels over 0-100), a
// fuel flow (0 up to 320, else hundreds of pounds an hour up to 1,999), an oil pressure (the
// lower multiple of 5 of a fifth of it, clamped to 0-195 first) and a fuel quantity (thousands
// of pounds, "%3.1f" right-aligned in four).
int32_t ifei_nozzle_radius(double nozzle);
int32_t ifei_fuel_flow_value(double flow);
int32_t ifei_oil_value(double oil);
void format_ifei_fuel(char* text, int32_t size, double pounds);

// ---- The layout ------------------------------------------------------------------------------------
// Pixels, y up from the display's bottom-left: the reference value at 640 x 480, scaled by
// trunc(v x cockpit_multiplier + 0.5) for the 2D cockpit.
enum : int32_t {
    ifei_separator_y, ifei_separator_length, ifei_divider_x, ifei_divider_height,
    ifei_left_nozzle_x, ifei_right_nozzle_x, ifei_nozzle_y,
    ifei_noz_x, ifei_noz_y, ifei_noz_left_x, ifei_noz_right_x, ifei_noz_value_y,
    ifei_label_rpm_x, ifei_row_rpm_y, ifei_label_temp_x, ifei_row_temp_y,
    ifei_label_ff_x, ifei_row_ff_y, ifei_label_oil_x, ifei_row_oil_y,
    ifei_engine_left_x, ifei_engine_right_x,
    ifei_fuel_label_x, ifei_fuel_value_x, ifei_total_y, ifei_bingo_y, ifei_ext_y,
    ifei_int_x, ifei_int_label_y, ifei_int_value_y,
    ifei_box_left, ifei_box_right, ifei_internal_bottom, ifei_internal_height,
    ifei_external_bottom, ifei_external_height,
    ifei_bingo_mark_x, ifei_bingo_mark_y,
    ifei_width, ifei_height,
    ifei_layout_items,
};
extern const int32_t ifei_reference_layout[ifei_layout_items];
extern int32_t ifei_layout[ifei_layout_items];

} // namespace skarn
