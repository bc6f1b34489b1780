// source/avionics/cockpit.cpp
#include "source/avionics/cockpit.h"

namespace skarn {

int32_t cockpit_mode;
int32_t disable_pnvs_blinding;
int32_t extended_talkdown;
int32_t vcockpit_hud_on = 1, vcockpit_lddi_on = 1, vcockpit_rddi_on = 1, vcockpit_ufc_on = 1, vcockpit_ifei_on = 1,
        vcockpit_mpcd_on = 1, vcockpit_ahorizon_on = 1, vcockpit_compass_on = 1;
int32_t vcockpit_invert_mouse;

void set_cockpit_mode(int32_t mode) { cockpit_mode = mode; }

int32_t cockpit_light_state[cockpit_lights];
int32_t cockpit_light_switches;
int32_t carrier_landing_clearance;

static void switch_light(cockpit_light light, int32_t on)
{
    cockpit_light_state[light] = on;
    cockpit_light_switches++;
}

void toggle_gear_light_on() { switch_light(gear_light, 1); }
void toggle_gear_light_off() { switch_light(gear_light, 0); }
void toggle_bar_green_light_off() { switch_light(bar_green_light, 0); }
void toggle_bar_red_light_off() { switch_light(bar_red_light, 0); }
void toggle_flaps_full_light_on() { switch_light(flaps_full_light, 1); }
void toggle_flaps_full_light_off() { switch_light(flaps_full_light, 0); }
void toggle_flaps_half_light_on() { switch_light(flaps_half_light, 1); }
void toggle_flaps_half_light_off() { switch_light(flaps_half_light, 0); }
void toggle_flaps_warn_light_on() { switch_light(flaps_warn_light, 1); }
void toggle_flaps_warn_light_off() { switch_light(flaps_warn_light, 0); }
uint64_t cockpit_switches_to_redraw;
int32_t lamp_test_on;
int32_t low_fuel_warning_reset;
cockpit_display_record cockpit_display_values;

void restore_all_lights() { lamp_test_on = 0; }
void flash_all_lights_on() { lamp_test_on = 1; }

void redraw_cockpit_switch(int32_t index)
{
    if (index >= 0 && index < 48)
        cockpit_switches_to_redraw |= uint64_t{1} << index;
}

} // namespace skarn
