// source/avionics/cockpit.cpp
#include "source/avionics/cockpit.h"

#include <cstdio>

#include "source/calllog.h"
#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/viewport.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "source/qlnet/qlnet.h"
#include "source/startup.h"

namespace skarn {

int32_t cockpit_mode;
int32_t disable_pnvs_blinding;
int32_t extended_talkdown;
int32_t enable_extended_talkdown;
int32_t vcockpit_hud_on = 1, vcockpit_lddi_on = 1, vcockpit_rddi_on = 1, vcockpit_ufc_on = 1, vcockpit_ifei_on = 1,
        vcockpit_mpcd_on = 1, vcockpit_ahorizon_on = 1, vcockpit_compass_on = 1;
int32_t vcockpit_invert_mouse;

void set_cockpit_mode(int32_t mode) { cockpit_mode = choose_cockpit_resolution(mode); }

int32_t cool_movie_sequence_stage;

void init_virtual_cockpit_view_modes() { note_call("init_virtual_cockpit_view_modes"); }




void UpdateAHorizonColour() { note_call("UpdateAHorizonColour"); }
void redraw_all_switches() { note_call("redraw_all_switches"); }
void turn_all_lights_off() { note_call("turn_all_lights_off"); }
void initialise_cockpit_dials() { note_call("initialise_cockpit_dials"); }

int32_t cockpit_light_state[cockpit_lights];
int32_t cockpit_light_switches;
int32_t carrier_landing_clearance;
int32_t carrier_data_landing_reset;

static void switch_light(cockpit_light light, int32_t on)
{
    cockpit_light_state[light] = on;
    cockpit_light_switches++;
}

void toggle_gear_light_on() { switch_light(gear_light, 1); }
void toggle_gear_light_off() { switch_light(gear_light, 0); }
void toggle_hook_light_on() { switch_light(hook_light, 1); }
void toggle_hook_light_off() { switch_light(hook_light, 0); }
void toggle_speedbrake_light_on() { switch_light(speedbrake_light, 1); }
void toggle_speedbrake_light_off() { switch_light(speedbrake_light, 0); }
void toggle_wheelbrake_light_on() { switch_light(wheelbrake_light, 1); }
void toggle_wheelbrake_light_off() { switch_light(wheelbrake_light, 0); }
void toggle_bar_green_light_on() { switch_light(bar_green_light, 1); }
void toggle_bar_green_light_off() { switch_light(bar_green_light, 0); }
void toggle_bar_red_light_off() { switch_light(bar_red_light, 0); }
void toggle_bar_red_light_on() { switch_light(bar_red_light, 1); }
void toggle_nose_gear_light(int32_t on) { switch_light(nose_gear_light, on); }
void toggle_left_gear_light(int32_t on) { switch_light(left_gear_light, on); }
void toggle_right_gear_light(int32_t on) { switch_light(right_gear_light, on); }
int32_t LAUNCH_BAR_Position;
void toggle_master_caution_light_on() { switch_light(master_caution_light, 1); }
void toggle_master_caution_light_off() { switch_light(master_caution_light, 0); }
void toggle_lock_light_on() { switch_light(lock_light, 1); }
void toggle_lock_light_off() { switch_light(lock_light, 0); }
void toggle_shoot_light_on() { switch_light(shoot_light, 1); }
void toggle_shoot_light_off() { switch_light(shoot_light, 0); }
void update_cockpit_lights() { note_call("update_cockpit_lights"); }

void toggle_flaps_full_light_on() { switch_light(flaps_full_light, 1); }
void toggle_flaps_full_light_off() { switch_light(flaps_full_light, 0); }
void toggle_flaps_half_light_on() { switch_light(flaps_half_light, 1); }
void toggle_flaps_half_light_off() { switch_light(flaps_half_light, 0); }
void toggle_flaps_warn_light_on() { switch_light(flaps_warn_light, 1); }
void toggle_flaps_warn_light_off() { switch_light(flaps_warn_light, 0); }
void toggle_left_fire_light_on() { switch_light(left_fire_light, 1); }
void toggle_left_fire_light_off() { switch_light(left_fire_light, 0); }
void toggle_right_fire_light_on() { switch_light(right_fire_light, 1); }
void toggle_right_fire_light_off() { switch_light(right_fire_light, 0); }
void toggle_apu_fire_light_on() { switch_light(apu_fire_light, 1); }
void toggle_apu_fire_light_off() { switch_light(apu_fire_light, 0); }
void toggle_l_bleed_light_on() { switch_light(left_bleed_light, 1); }
void toggle_r_bleed_light_on() { switch_light(right_bleed_light, 1); }
uint64_t cockpit_switches_to_redraw;
int32_t lamp_test_on;

void restore_all_lights() { lamp_test_on = 0; }
void flash_all_lights_on() { lamp_test_on = 1; }

void redraw_cockpit_switch(int32_t index)
{
    if (index >= 0 && index < 48)
        cockpit_switches_to_redraw |= uint64_t{1} << index;
}

} // namespace skarn
