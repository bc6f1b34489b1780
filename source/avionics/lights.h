// source/avionics/lights.h
#pragma once

#include <cstdint>

namespace skarn {

// The 39 warning, caution and indicator lights of the 2D cockpit. Each is an unlit and a lit
// cockpit picture (the AoA indexer's three lights are lit at low, medium and high) drawn at its
// place in the panorama. A toggle only records the state and queues the matching draw in the
// light's slot; the cockpit drawing drains the queue once per frame in view 0, so a light is
// drawn only when it changed. The panorama keeps what was drawn until it is blended again, after
// which restore_all_lights queues every light from its state.

// ---- The table -------------------------------------------------------------------------------
// One entry per listed cockpit image; a light uses the entry of its unlit image (its slot).
struct light_record {
    int32_t x, y;           // panorama pixels
    int32_t width, height;  // of the unlit image
    int32_t state;          // 0 off, 1 on
};
static_assert(sizeof(light_record) == 20);
constexpr int32_t light_slots = 324;
extern light_record lights_data[light_slots];

// Each slot empty or holding the one draw pending for its light: a later toggle in the same
// frame replaces an earlier one.
using light_draw = void (*)();
extern light_draw lights_array[light_slots];

// The slots of the lights that other units switch and read.
enum cockpit_light : int32_t {
    lock_light = 218,
    shoot_light = 220,
    aoa_green_light = 222,
    aoa_orange_light = 226,
    aoa_red_light = 230,
    left_fire_light = 234,
    master_caution_light = 236,
    hook_light = 238,
    left_bleed_light = 240,
    speedbrake_light = 242,
    bar_red_light = 244,
    bar_green_light = 246,
    gear_light = 248,
    right_bleed_light = 250,
    wheelbrake_light = 252,
    apu_fire_light = 284,
    right_fire_light = 286,
    nose_gear_light = 306,
    left_gear_light = 308,
    right_gear_light = 310,
    flaps_warn_light = 312,
    flaps_half_light = 314,
    flaps_full_light = 316,
    hook2_light = 318,
};

// The AoA indexer brightness knob: 0 dark, 1 low, 2 medium, 3 high. The HUD's landing cues light
// the indexer at it and the restores after a blend or the lamp test pass it.
extern int32_t aoa_indexer_brightness_value;
// The step of Test_AoA_On, 1-4.
extern int32_t which_brightness;

// ---- Every light's five operations -----------------------------------------------------------
void toggle_lock_light_on();
void toggle_lock_light_off();
void draw_lock_on();
void draw_lock_off();
void initialise_lock_light();
void toggle_shoot_light_on();
void toggle_shoot_light_off();
void draw_shoot_on();
void draw_shoot_off();
void initialise_shoot_light();
// The AoA indexer lights: level 1, 2 or 3 lights them low, medium or high; any other level
// changes nothing. The state does not keep the level.
void toggle_AOA_Grn_light_on(int32_t level);
void toggle_AOA_Grn_light_off();
void draw_AOA_Grn_on_low();
void draw_AOA_Grn_on_medium();
void draw_AOA_Grn_on_high();
void draw_AOA_Grn_off();
void initialise_AOA_Grn_light();
void toggle_AOA_Org_light_on(int32_t level);
void toggle_AOA_Org_light_off();
void draw_AOA_Org_on_low();
void draw_AOA_Org_on_medium();
void draw_AOA_Org_on_high();
void draw_AOA_Org_off();
void initialise_AOA_Org_light();
void toggle_AOA_Red_light_on(int32_t level);
void toggle_AOA_Red_light_off();
void draw_AOA_Red_on_low();
void draw_AOA_Red_on_medium();
void draw_AOA_Red_on_high();
void draw_AOA_Red_off();
void initialise_AOA_Red_light();
void toggle_left_fire_light_on();
void toggle_left_fire_light_off();
void draw_left_fire_on();
void draw_left_fire_off();
void initialise_left_fire_light();
void toggle_master_caution_light_on();
void toggle_master_caution_light_off();
void draw_master_caution_on();
void draw_master_caution_off();
void initialise_master_caution_light();
void toggle_hook_light_on();
void toggle_hook_light_off();
void draw_hook_light_on();
void draw_hook_light_off();
void initialise_hook_light();
void toggle_l_bleed_light_on();
void toggle_l_bleed_light_off();
void draw_l_bleed_on();
void draw_l_bleed_off();
void initialise_l_bleed_light();
void toggle_speedbrake_light_on();
void toggle_speedbrake_light_off();
void draw_speedbrake_light_on();
void draw_speedbrake_light_off();
void initialise_speedbrake_light();
void toggle_bar_red_light_on();
void toggle_bar_red_light_off();
void draw_bar_red_light_on();
void draw_bar_red_light_off();
void initialise_bar_red_light();
void toggle_bar_green_light_on();
void toggle_bar_green_light_off();
void draw_bar_green_light_on();
void draw_bar_green_light_off();
void initialise_bar_green_light();
void toggle_gear_light_on();
void toggle_gear_light_off();
void draw_gear_light_on();
void draw_gear_light_off();
void initialise_gear_light();
void toggle_r_bleed_light_on();
void toggle_r_bleed_light_off();
void draw_r_bleed_on();
void draw_r_bleed_off();
void initialise_r_bleed_light();
void toggle_wheelbrake_light_on();
void toggle_wheelbrake_light_off();
void draw_wheelbrake_light_on();
void draw_wheelbrake_light_off();
void initialise_wheel_brake_light();
void toggle_rec_light_on();
void toggle_rec_light_off();
void draw_rec_light_on();
void draw_rec_light_off();
void initialise_rec_light();
void toggle_xmit_light_on();
void toggle_xmit_light_off();
void draw_xmit_light_on();
void draw_xmit_light_off();
void initialise_xmit_light();
void toggle_aspj_on_light_on();
void toggle_aspj_on_light_off();
void draw_aspj_on_light_on();
void draw_aspj_on_light_off();
void initialise_aspj_on_light();
void toggle_go_light_on();
void toggle_go_light_off();
void draw_go_light_on();
void draw_go_light_off();
void initialise_go_light();
void toggle_decoy_light_on();
void toggle_decoy_light_off();
void draw_decoy_light_on();
void draw_decoy_light_off();
void initialise_decoy_light();
void toggle_deploy_light_on();
void toggle_deploy_light_off();
void draw_deploy_light_on();
void draw_deploy_light_off();
void initialise_deploy_light();
void toggle_chaff_light_on();
void toggle_chaff_light_off();
void draw_chaff_light_on();
void draw_chaff_light_off();
void initialise_chaff_light();
void toggle_ir_lock_light_on();
void toggle_ir_lock_light_off();
void draw_ir_lock_light_on();
void draw_ir_lock_light_off();
void initialise_ir_lock_light();
void toggle_ai_light_on();
void toggle_ai_light_off();
void draw_ai_light_on();
void draw_ai_light_off();
void initialise_ai_light();
void toggle_cw_light_on();
void toggle_cw_light_off();
void draw_cw_light_on();
void draw_cw_light_off();
void initialise_cw_light();
void toggle_disp_light_on();
void toggle_disp_light_off();
void draw_disp_light_on();
void draw_disp_light_off();
void initialise_disp_light();
void toggle_decoy_on_light_on();
void toggle_decoy_on_light_off();
void draw_decoy_on_light_on();
void draw_decoy_on_light_off();
void initialise_decoy_on_light();
void toggle_flare_light_on();
void toggle_flare_light_off();
void draw_flare_light_on();
void draw_flare_light_off();
void initialise_flare_light();
void toggle_sam_radar_light_on();
void toggle_sam_radar_light_off();
void draw_sam_radar_light_on();
void draw_sam_radar_light_off();
void initialise_sam_radar_light();
void toggle_aaa_radar_light_on();
void toggle_aaa_radar_light_off();
void draw_aaa_radar_light_on();
void draw_aaa_radar_light_off();
void initialise_aaa_radar_light();
void toggle_apu_fire_light_on();
void toggle_apu_fire_light_off();
void draw_apu_fire_on();
void draw_apu_fire_off();
void initialise_apu_fire_light();
void toggle_right_fire_light_on();
void toggle_right_fire_light_off();
void draw_right_fire_on();
void draw_right_fire_off();
void initialise_right_fire_light();
// The three gear-position lights.
void toggle_nose_light_on();
void toggle_nose_light_off();
void draw_nose_light_on();
void draw_nose_light_off();
void initialise_nose_light();
void toggle_left_light_on();
void toggle_left_light_off();
void draw_left_light_on();
void draw_left_light_off();
void initialise_left_light();
void toggle_right_light_on();
void toggle_right_light_off();
void draw_right_light_on();
void draw_right_light_off();
void initialise_right_light();
void toggle_flaps_warn_light_on();
void toggle_flaps_warn_light_off();
void draw_flaps_warn_light_on();
void draw_flaps_warn_light_off();
void initialise_flaps_warn_light();
void toggle_flaps_half_light_on();
void toggle_flaps_half_light_off();
void draw_flaps_half_light_on();
void draw_flaps_half_light_off();
void initialise_flaps_half_light();
void toggle_flaps_full_light_on();
void toggle_flaps_full_light_off();
void draw_flaps_full_light_on();
void draw_flaps_full_light_off();
void initialise_flaps_full_light();
void toggle_hook2_light_on();
void toggle_hook2_light_off();
void draw_hook2_light_on();
void draw_hook2_light_off();
void initialise_hook2_light();

// Two families the panel has no pictures for: they do nothing.
void toggle_apu_on_light_on();
void toggle_apu_on_light_off();
void draw_apu_run_on();
void draw_apu_run_off();
void initialise_apu_on_light();
void toggle_radar_lock_light_on();
void toggle_radar_lock_light_off();
void draw_radar_lock_light_on();
void draw_radar_lock_light_off();
void initialise_radar_lock_light();

// ---- All lights --------------------------------------------------------------------------------
// Once at program start, after the cockpit graphics: the queue emptied and every light's place
// and size. A lit picture not of its unlit picture's size is fatal, naming both.
void initialise_cockpit_lights();
// Every state 0 and every slot empty; places and sizes stay.
void clear_fn_ptr_array();
// Once per drawn frame in view 0, into the active screen (the panorama): the pending draws in slot
// order, each slot emptied. Each picture is clipped to the screen.
void update_cockpit_lights();
// Flight start: 36 lights off; the three flap lights keep their state for the flap model.
void turn_all_lights_off();
// The same 36 on, the AoA indexer high.
void turn_all_lights_on();
// The lamp test: every light's lit picture queued (the indexer high), no state changed.
void flash_all_lights_on();
// Every light's unlit picture queued, no state changed.
void flash_all_lights_off();
// Every light queued from its state; a lit AoA light at the level (1-3; another level queues
// nothing for it).
void restore_all_lights(int32_t level);
// Steps the red AoA light through low, medium, high and off.
void Test_AoA_On();

} // namespace skarn
