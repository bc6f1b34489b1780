// source/avionics/lights.cpp
#include "source/avionics/lights.h"

#include "library/debug/debug.h"
#include "library/graphics/block.h"
#include "library/graphics/screen.h"
#include "source/avionics/loadcg.h"
#include "source/calllog.h"

namespace skarn {

// Keeps the state of the cockpit lights and a queue of the pictures still to draw. Switching a
// light records its state in lights_data and stores a draw function in lights_array; the picture
// reaches the screen when update_cockpit_lights runs the stored draws and empties the queue.
// State, pending draw and pictures share one slot numbering, that of graphics_header.
// initialise_cockpit_lights copies positions and sizes, so the coordinates and the pictures must
// be ready before it runs, and it must run before the first update. Flashing changes only the
// queue, which lets restore_all_lights rebuild the display from the recorded states.
static const char lights_source[] = "source/avionics/lights.cpp";

// Indexed by slot, not by light_number. The table uses slots 218 to 318 with gaps, so light_slots
// must be greater than 318; the records of the other slots only get their state cleared.
light_record lights_data[light_slots];
// The draw waiting for each slot, null when the light has nothing to redraw. A slot holds one
// draw, so a light switched twice between two updates is drawn once, as it was last switched.
light_draw lights_array[light_slots];
int32_t aoa_indexer_brightness_value = 3;
// The next step of Test_AoA_On: 1 to 3 light the red indexer light at that level, 4 turns it off.
int32_t which_brightness = 1;

// ---- The 39 lights -----------------------------------------------------------------------------

// A light's slot, its place in the panorama and its draws. A plain light has one lit draw; the
// AoA indexer's lights have the low, medium and high ones.
struct light_entry {
    // The unlit picture's index in graphics_header, and also the index of the light's record and
    // pending draw. The lit pictures follow directly, so a plain light takes two entries and an
    // indexer light four: green has 222 to 225, and orange starts at 226.
    int32_t slot;
    // Pointers, so that initialise_light reads the coordinates as they stand when it runs and not
    // as they were when this constant table was built.
    const int32_t* x;
    const int32_t* y;
    light_draw unlit;
    // A plain light's row gives one function, and the language sets the other two to null. That
    // null in lit[1] is how lit_draw and lit_images tell a plain light from an indexer light, so
    // an indexer row must fill all three.
    light_draw lit[3];
};

// The lights in the order of their slots.
enum light_number : int32_t {
    // These values index the rows of the lights table, so both lists must keep the same order:
    // aoa_red_lamp is 4 and row 4 holds slot 230. Two swapped rows would still compile, but each
    // name would then work the other's light.
    lock_lamp, shoot_lamp, aoa_green_lamp, aoa_orange_lamp, aoa_red_lamp, left_fire_lamp, master_caution_lamp,
    hook_lamp, l_bleed_lamp, speedbrake_lamp, bar_red_lamp, bar_green_lamp, gear_lamp, r_bleed_lamp,
    wheelbrake_lamp, rec_lamp, xmit_lamp, aspj_on_lamp, go_lamp, decoy_lamp, deploy_lamp, chaff_lamp,
    ir_lock_lamp, ai_lamp, cw_lamp, disp_lamp, decoy_on_lamp, flare_lamp, sam_radar_lamp, aaa_radar_lamp,
    apu_fire_lamp, right_fire_lamp, nose_lamp, left_lamp, right_lamp, flaps_warn_lamp, flaps_half_lamp,
    // Must stay last, as its value is the number of lights before it, which sizes the table and
    // bounds the loops over all lights.
    flaps_full_lamp, hook2_lamp, light_count,
};

// Draws declared in the header, defined below.
static const light_entry lights[light_count] = {
    {218, &COCKPIT_LOCK_X, &COCKPIT_LOCK_Y, draw_lock_off, {draw_lock_on}},
    {220, &COCKPIT_SHOOT_X, &COCKPIT_SHOOT_Y, draw_shoot_off, {draw_shoot_on}},
    {222, &COCKPIT_AOA_Grn_X, &COCKPIT_AOA_Grn_Y, draw_AOA_Grn_off,
     {draw_AOA_Grn_on_low, draw_AOA_Grn_on_medium, draw_AOA_Grn_on_high}},
    {226, &COCKPIT_AOA_Org_X, &COCKPIT_AOA_Org_Y, draw_AOA_Org_off,
     {draw_AOA_Org_on_low, draw_AOA_Org_on_medium, draw_AOA_Org_on_high}},
    {230, &COCKPIT_AOA_Red_X, &COCKPIT_AOA_Red_Y, draw_AOA_Red_off,
     {draw_AOA_Red_on_low, draw_AOA_Red_on_medium, draw_AOA_Red_on_high}},
    {234, &COCKPIT_FIRE_L_X, &COCKPIT_FIRE_L_Y, draw_left_fire_off, {draw_left_fire_on}},
    {236, &COCKPIT_MAST_CAUT_X, &COCKPIT_MAST_CAUT_Y, draw_master_caution_off, {draw_master_caution_on}},
    {238, &COCKPIT_HOOK1_X, &COCKPIT_HOOK1_Y, draw_hook_light_off, {draw_hook_light_on}},
    {240, &COCKPIT_L_BLEED_X, &COCKPIT_L_BLEED_Y, draw_l_bleed_off, {draw_l_bleed_on}},
    {242, &COCKPIT_SPD_BRK_X, &COCKPIT_SPD_BRK_Y, draw_speedbrake_light_off, {draw_speedbrake_light_on}},
    {244, &COCKPIT_L_BAR1_X, &COCKPIT_L_BAR1_Y, draw_bar_red_light_off, {draw_bar_red_light_on}},
    {246, &COCKPIT_L_BAR2_X, &COCKPIT_L_BAR2_Y, draw_bar_green_light_off, {draw_bar_green_light_on}},
    {248, &COCKPIT_GEAR_X, &COCKPIT_GEAR_Y, draw_gear_light_off, {draw_gear_light_on}},
    {250, &COCKPIT_R_BLEED_X, &COCKPIT_R_BLEED_Y, draw_r_bleed_off, {draw_r_bleed_on}},
    {252, &COCKPIT_WL_BRK_X, &COCKPIT_WL_BRK_Y, draw_wheelbrake_light_off, {draw_wheelbrake_light_on}},
    {254, &COCKPIT_REC_X, &COCKPIT_REC_Y, draw_rec_light_off, {draw_rec_light_on}},
    {256, &COCKPIT_XMIT_X, &COCKPIT_XMIT_Y, draw_xmit_light_off, {draw_xmit_light_on}},
    {258, &COCKPIT_ASPJ_ON_X, &COCKPIT_ASPJ_ON_Y, draw_aspj_on_light_off, {draw_aspj_on_light_on}},
    {260, &COCKPIT_GO_X, &COCKPIT_GO_Y, draw_go_light_off, {draw_go_light_on}},
    {262, &COCKPIT_DECOY_X, &COCKPIT_DECOY_Y, draw_decoy_light_off, {draw_decoy_light_on}},
    {264, &COCKPIT_DPLY_X, &COCKPIT_DPLY_Y, draw_deploy_light_off, {draw_deploy_light_on}},
    {266, &COCKPIT_CHAFF_X, &COCKPIT_CHAFF_Y, draw_chaff_light_off, {draw_chaff_light_on}},
    {268, &COCKPIT_IR_X, &COCKPIT_IR_Y, draw_ir_lock_light_off, {draw_ir_lock_light_on}},
    {270, &COCKPIT_AI_X, &COCKPIT_AI_Y, draw_ai_light_off, {draw_ai_light_on}},
    {272, &COCKPIT_CW_X, &COCKPIT_CW_Y, draw_cw_light_off, {draw_cw_light_on}},
    {274, &COCKPIT_DISP_X, &COCKPIT_DISP_Y, draw_disp_light_off, {draw_disp_light_on}},
    {276, &COCKPIT_DCOY_ON_X, &COCKPIT_DCOY_ON_Y, draw_decoy_on_light_off, {draw_decoy_on_light_on}},
    {278, &COCKPIT_FLARE_X, &COCKPIT_FLARE_Y, draw_flare_light_off, {draw_flare_light_on}},
    {280, &COCKPIT_SAM_X, &COCKPIT_SAM_Y, draw_sam_radar_light_off, {draw_sam_radar_light_on}},
    {282, &COCKPIT_AAA_X, &COCKPIT_AAA_Y, draw_aaa_radar_light_off, {draw_aaa_radar_light_on}},
    {284, &COCKPIT_APU_FIRE_X, &COCKPIT_APU_FIRE_Y, draw_apu_fire_off, {draw_apu_fire_on}},
    {286, &COCKPIT_FIRE_R_X, &COCKPIT_FIRE_R_Y, draw_right_fire_off, {draw_right_fire_on}},
    {306, &COCKPIT_NOSE_X, &COCKPIT_NOSE_Y, draw_nose_light_off, {draw_nose_light_on}},
    {308, &COCKPIT_LEFT_X, &COCKPIT_LEFT_Y, draw_left_light_off, {draw_left_light_on}},
    {310, &COCKPIT_RIGHT_X, &COCKPIT_RIGHT_Y, draw_right_light_off, {draw_right_light_on}},
    {312, &COCKPIT_FLAPS_X, &COCKPIT_FLAPS_Y, draw_flaps_warn_light_off, {draw_flaps_warn_light_on}},
    {314, &COCKPIT_HALF_X, &COCKPIT_HALF_Y, draw_flaps_half_light_off, {draw_flaps_half_light_on}},
    {316, &COCKPIT_FULL_X, &COCKPIT_FULL_Y, draw_flaps_full_light_off, {draw_flaps_full_light_on}},
    {318, &COCKPIT_HOOK2_X, &COCKPIT_HOOK2_Y, draw_hook2_light_off, {draw_hook2_light_on}},
};

// The lit draw at a brightness level: a plain light's whatever the level, an indexer light's only
// at 1-3.
static light_draw lit_draw(light_number n, int32_t level)
{
    const light_entry& e = lights[n];
    // Tested before the level, so a plain light gives its lit draw even for a level outside 1 to
    // 3.
    if (!e.lit[1])
        return e.lit[0];
    // Keeps the index below inside lit[3]. The null result tells the caller to leave the light as
    // it is, so callers whose level may be out of range must check for it.
    if (level < 1 || level > 3)
        return nullptr;
    // Levels count from 1 and the array from 0: level 1 gives lit[0], the low draw, and level 3
    // gives lit[2], the high one.
    return e.lit[level - 1];
}

// How many lit pictures follow the unlit one. It bounds the size check in initialise_light, and
// turn_all_lights_on uses a result of 3 to recognise the indexer lights.
static int32_t lit_images(light_number n)
{
    return lights[n].lit[1] ? 3 : 1;
}

// Records the state and queues the matching picture; nothing is drawn until the next
// update_cockpit_lights. Switching on takes lit[0], which for an indexer light is the low picture,
// so those are lit through switch_aoa_light_on instead.
static void switch_light(light_number n, int32_t on)
{
    const int32_t slot = lights[n].slot;
    // Stored as given, while restore_all_lights counts only 1 as lit. Callers must therefore pass
    // 0 or 1: a 2 would queue the lit draw here but be restored as unlit.
    lights_data[slot].state = on;
    lights_array[slot] = on ? lights[n].lit[0] : lights[n].unlit;
}

static void switch_aoa_light_on(light_number n, int32_t level)
{
    // The draw is looked up before anything is written, so a level outside 1 to 3 leaves both the
    // state and the pending draw as they were.
    light_draw draw = lit_draw(n, level);
    if (!draw)
        return;
    // Only the fact that the light is on is kept, not its level; that is why restore_all_lights
    // has to be given a level.
    lights_data[lights[n].slot].state = 1;
    lights_array[lights[n].slot] = draw;
}

// Image 0 the unlit picture, 1-3 the lit ones, each from its own entry of the blended set; the
// size is the unlit picture's, which the lit ones share (initialise_light checks).
static void draw_light(light_number n, int32_t image)
{
    // Position and size come from the light's own slot whichever picture is drawn, since
    // initialise_light fills only that record.
    const light_record& r = lights_data[lights[n].slot];
    // The picture index adds the image number to the slot: orange at high brightness is 226 + 3 =
    // 229.
    const uint8_t* pixels = graphics_header[lights[n].slot + image].pixels;
    // A picture without pixels or with an empty size is skipped. This also covers a light that is
    // drawn while its record still has zero width and height.
    if (!pixels || r.width < 1 || r.height < 1)
        return;
    // The arguments run y, height, width, x, with the vertical pair first; all four are integers,
    // so the compiler would not notice a swap.
    set_clipped_24bit_to_16bit_block(r.y, r.height, r.width, r.x, pixels, 0);
}

// Copies the light's position and picture size into its record, leaving its state and pending draw
// alone. The copy does not follow later changes, so it must be made again if the coordinates or
// the pictures are replaced.
static void initialise_light(light_number n)
{
    const int32_t slot = lights[n].slot;
    light_record& r = lights_data[slot];
    r.x = *lights[n].x;
    r.y = *lights[n].y;
    r.width = graphics_header[slot].width;
    r.height = graphics_header[slot].height;
    // Starts at 1, the first picture after the unlit one: slot 218 checks only 219, while slot 222
    // checks 223, 224 and 225.
    for (int32_t k = 1; k <= lit_images(n); k++) {
        const cockpit_image& lit = graphics_header[slot + k];
        // draw_light passes the unlit picture's size for every image, so a lit picture of another
        // size would be read with the wrong row length or height.
        if (lit.width != r.width || lit.height != r.height)
            debug_log_fatal_long("Cockpit light image %d is %d x %d, but its unlit image %d is %d x %d",
                                 lights_source, __LINE__, slot + k, lit.width, lit.height, slot, r.width, r.height);
    }
}

// ---- Each light's operations ------------------------------------------------------------------

void toggle_lock_light_on() { switch_light(lock_lamp, 1); }
void toggle_lock_light_off() { switch_light(lock_lamp, 0); }
// The draw functions take no arguments so that they fit light_draw and can stand in the table.
// update_cockpit_lights calls them through lights_array; the toggles only queue them.
void draw_lock_on() { draw_light(lock_lamp, 1); }
void draw_lock_off() { draw_light(lock_lamp, 0); }
void initialise_lock_light() { initialise_light(lock_lamp); }

void toggle_shoot_light_on() { switch_light(shoot_lamp, 1); }
void toggle_shoot_light_off() { switch_light(shoot_lamp, 0); }
void draw_shoot_on() { draw_light(shoot_lamp, 1); }
void draw_shoot_off() { draw_light(shoot_lamp, 0); }
void initialise_shoot_light() { initialise_light(shoot_lamp); }

// The indexer lights take a level when switched on, and one outside 1 to 3 is ignored. Switching
// off needs none, as there is a single unlit picture.
void toggle_AOA_Grn_light_on(int32_t level) { switch_aoa_light_on(aoa_green_lamp, level); }
void toggle_AOA_Grn_light_off() { switch_light(aoa_green_lamp, 0); }
// Each brightness has its own function because a light_draw cannot carry a level; the three draw
// entries 223, 224 and 225.
void draw_AOA_Grn_on_low() { draw_light(aoa_green_lamp, 1); }
void draw_AOA_Grn_on_medium() { draw_light(aoa_green_lamp, 2); }
void draw_AOA_Grn_on_high() { draw_light(aoa_green_lamp, 3); }
void draw_AOA_Grn_off() { draw_light(aoa_green_lamp, 0); }
void initialise_AOA_Grn_light() { initialise_light(aoa_green_lamp); }

// The three indexer lights are independent: lighting one does not put out the others, so the
// caller must switch off those that should be dark.
void toggle_AOA_Org_light_on(int32_t level) { switch_aoa_light_on(aoa_orange_lamp, level); }
void toggle_AOA_Org_light_off() { switch_light(aoa_orange_lamp, 0); }
void draw_AOA_Org_on_low() { draw_light(aoa_orange_lamp, 1); }
void draw_AOA_Org_on_medium() { draw_light(aoa_orange_lamp, 2); }
void draw_AOA_Org_on_high() { draw_light(aoa_orange_lamp, 3); }
void draw_AOA_Org_off() { draw_light(aoa_orange_lamp, 0); }
void initialise_AOA_Org_light() { initialise_light(aoa_orange_lamp); }

void toggle_AOA_Red_light_on(int32_t level) { switch_aoa_light_on(aoa_red_lamp, level); }
void toggle_AOA_Red_light_off() { switch_light(aoa_red_lamp, 0); }
void draw_AOA_Red_on_low() { draw_light(aoa_red_lamp, 1); }
void draw_AOA_Red_on_medium() { draw_light(aoa_red_lamp, 2); }
void draw_AOA_Red_on_high() { draw_light(aoa_red_lamp, 3); }
void draw_AOA_Red_off() { draw_light(aoa_red_lamp, 0); }
void initialise_AOA_Red_light() { initialise_light(aoa_red_lamp); }

void toggle_left_fire_light_on() { switch_light(left_fire_lamp, 1); }
void toggle_left_fire_light_off() { switch_light(left_fire_lamp, 0); }
void draw_left_fire_on() { draw_light(left_fire_lamp, 1); }
void draw_left_fire_off() { draw_light(left_fire_lamp, 0); }
void initialise_left_fire_light() { initialise_light(left_fire_lamp); }

void toggle_master_caution_light_on() { switch_light(master_caution_lamp, 1); }
void toggle_master_caution_light_off() { switch_light(master_caution_lamp, 0); }
void draw_master_caution_on() { draw_light(master_caution_lamp, 1); }
void draw_master_caution_off() { draw_light(master_caution_lamp, 0); }
void initialise_master_caution_light() { initialise_light(master_caution_lamp); }

// Separate from the hook2 light, which has its own slot, position and state; switching one leaves
// the other unchanged.
void toggle_hook_light_on() { switch_light(hook_lamp, 1); }
void toggle_hook_light_off() { switch_light(hook_lamp, 0); }
void draw_hook_light_on() { draw_light(hook_lamp, 1); }
void draw_hook_light_off() { draw_light(hook_lamp, 0); }
void initialise_hook_light() { initialise_light(hook_lamp); }

void toggle_l_bleed_light_on() { switch_light(l_bleed_lamp, 1); }
void toggle_l_bleed_light_off() { switch_light(l_bleed_lamp, 0); }
void draw_l_bleed_on() { draw_light(l_bleed_lamp, 1); }
void draw_l_bleed_off() { draw_light(l_bleed_lamp, 0); }
void initialise_l_bleed_light() { initialise_light(l_bleed_lamp); }

void toggle_speedbrake_light_on() { switch_light(speedbrake_lamp, 1); }
void toggle_speedbrake_light_off() { switch_light(speedbrake_lamp, 0); }
void draw_speedbrake_light_on() { draw_light(speedbrake_lamp, 1); }
void draw_speedbrake_light_off() { draw_light(speedbrake_lamp, 0); }
void initialise_speedbrake_light() { initialise_light(speedbrake_lamp); }

// The red and green bar lights are two lights with separate states, so changing from one to the
// other takes two calls, one off and one on.
void toggle_bar_red_light_on() { switch_light(bar_red_lamp, 1); }
void toggle_bar_red_light_off() { switch_light(bar_red_lamp, 0); }
void draw_bar_red_light_on() { draw_light(bar_red_lamp, 1); }
void draw_bar_red_light_off() { draw_light(bar_red_lamp, 0); }
void initialise_bar_red_light() { initialise_light(bar_red_lamp); }

void toggle_bar_green_light_on() { switch_light(bar_green_lamp, 1); }
void toggle_bar_green_light_off() { switch_light(bar_green_lamp, 0); }
void draw_bar_green_light_on() { draw_light(bar_green_lamp, 1); }
void draw_bar_green_light_off() { draw_light(bar_green_lamp, 0); }
void initialise_bar_green_light() { initialise_light(bar_green_lamp); }

void toggle_gear_light_on() { switch_light(gear_lamp, 1); }
void toggle_gear_light_off() { switch_light(gear_lamp, 0); }
void draw_gear_light_on() { draw_light(gear_lamp, 1); }
void draw_gear_light_off() { draw_light(gear_lamp, 0); }
void initialise_gear_light() { initialise_light(gear_lamp); }

void toggle_r_bleed_light_on() { switch_light(r_bleed_lamp, 1); }
void toggle_r_bleed_light_off() { switch_light(r_bleed_lamp, 0); }
void draw_r_bleed_on() { draw_light(r_bleed_lamp, 1); }
void draw_r_bleed_off() { draw_light(r_bleed_lamp, 0); }
void initialise_r_bleed_light() { initialise_light(r_bleed_lamp); }

void toggle_wheelbrake_light_on() { switch_light(wheelbrake_lamp, 1); }
void toggle_wheelbrake_light_off() { switch_light(wheelbrake_lamp, 0); }
void draw_wheelbrake_light_on() { draw_light(wheelbrake_lamp, 1); }
void draw_wheelbrake_light_off() { draw_light(wheelbrake_lamp, 0); }
void initialise_wheel_brake_light() { initialise_light(wheelbrake_lamp); }

void toggle_rec_light_on() { switch_light(rec_lamp, 1); }
void toggle_rec_light_off() { switch_light(rec_lamp, 0); }
void draw_rec_light_on() { draw_light(rec_lamp, 1); }
void draw_rec_light_off() { draw_light(rec_lamp, 0); }
void initialise_rec_light() { initialise_light(rec_lamp); }

void toggle_xmit_light_on() { switch_light(xmit_lamp, 1); }
void toggle_xmit_light_off() { switch_light(xmit_lamp, 0); }
void draw_xmit_light_on() { draw_light(xmit_lamp, 1); }
void draw_xmit_light_off() { draw_light(xmit_lamp, 0); }
void initialise_xmit_light() { initialise_light(xmit_lamp); }

void toggle_aspj_on_light_on() { switch_light(aspj_on_lamp, 1); }
void toggle_aspj_on_light_off() { switch_light(aspj_on_lamp, 0); }
void draw_aspj_on_light_on() { draw_light(aspj_on_lamp, 1); }
void draw_aspj_on_light_off() { draw_light(aspj_on_lamp, 0); }
void initialise_aspj_on_light() { initialise_light(aspj_on_lamp); }

void toggle_go_light_on() { switch_light(go_lamp, 1); }
void toggle_go_light_off() { switch_light(go_lamp, 0); }
void draw_go_light_on() { draw_light(go_lamp, 1); }
void draw_go_light_off() { draw_light(go_lamp, 0); }
void initialise_go_light() { initialise_light(go_lamp); }

void toggle_decoy_light_on() { switch_light(decoy_lamp, 1); }
void toggle_decoy_light_off() { switch_light(decoy_lamp, 0); }
void draw_decoy_light_on() { draw_light(decoy_lamp, 1); }
void draw_decoy_light_off() { draw_light(decoy_lamp, 0); }
void initialise_decoy_light() { initialise_light(decoy_lamp); }

void toggle_deploy_light_on() { switch_light(deploy_lamp, 1); }
void toggle_deploy_light_off() { switch_light(deploy_lamp, 0); }
void draw_deploy_light_on() { draw_light(deploy_lamp, 1); }
void draw_deploy_light_off() { draw_light(deploy_lamp, 0); }
void initialise_deploy_light() { initialise_light(deploy_lamp); }

void toggle_chaff_light_on() { switch_light(chaff_lamp, 1); }
void toggle_chaff_light_off() { switch_light(chaff_lamp, 0); }
void draw_chaff_light_on() { draw_light(chaff_lamp, 1); }
void draw_chaff_light_off() { draw_light(chaff_lamp, 0); }
void initialise_chaff_light() { initialise_light(chaff_lamp); }

void toggle_ir_lock_light_on() { switch_light(ir_lock_lamp, 1); }
void toggle_ir_lock_light_off() { switch_light(ir_lock_lamp, 0); }
void draw_ir_lock_light_on() { draw_light(ir_lock_lamp, 1); }
void draw_ir_lock_light_off() { draw_light(ir_lock_lamp, 0); }
void initialise_ir_lock_light() { initialise_light(ir_lock_lamp); }

void toggle_ai_light_on() { switch_light(ai_lamp, 1); }
void toggle_ai_light_off() { switch_light(ai_lamp, 0); }
void draw_ai_light_on() { draw_light(ai_lamp, 1); }
void draw_ai_light_off() { draw_light(ai_lamp, 0); }
void initialise_ai_light() { initialise_light(ai_lamp); }

void toggle_cw_light_on() { switch_light(cw_lamp, 1); }
void toggle_cw_light_off() { switch_light(cw_lamp, 0); }
void draw_cw_light_on() { draw_light(cw_lamp, 1); }
void draw_cw_light_off() { draw_light(cw_lamp, 0); }
void initialise_cw_light() { initialise_light(cw_lamp); }

void toggle_disp_light_on() { switch_light(disp_lamp, 1); }
void toggle_disp_light_off() { switch_light(disp_lamp, 0); }
void draw_disp_light_on() { draw_light(disp_lamp, 1); }
void draw_disp_light_off() { draw_light(disp_lamp, 0); }
void initialise_disp_light() { initialise_light(disp_lamp); }

// Slot 276, a different light from the decoy light in slot 262, despite the similar names of their
// functions.
void toggle_decoy_on_light_on() { switch_light(decoy_on_lamp, 1); }
void toggle_decoy_on_light_off() { switch_light(decoy_on_lamp, 0); }
void draw_decoy_on_light_on() { draw_light(decoy_on_lamp, 1); }
void draw_decoy_on_light_off() { draw_light(decoy_on_lamp, 0); }
void initialise_decoy_on_light() { initialise_light(decoy_on_lamp); }

void toggle_flare_light_on() { switch_light(flare_lamp, 1); }
void toggle_flare_light_off() { switch_light(flare_lamp, 0); }
void draw_flare_light_on() { draw_light(flare_lamp, 1); }
void draw_flare_light_off() { draw_light(flare_lamp, 0); }
void initialise_flare_light() { initialise_light(flare_lamp); }

void toggle_sam_radar_light_on() { switch_light(sam_radar_lamp, 1); }
void toggle_sam_radar_light_off() { switch_light(sam_radar_lamp, 0); }
void draw_sam_radar_light_on() { draw_light(sam_radar_lamp, 1); }
void draw_sam_radar_light_off() { draw_light(sam_radar_lamp, 0); }
void initialise_sam_radar_light() { initialise_light(sam_radar_lamp); }

void toggle_aaa_radar_light_on() { switch_light(aaa_radar_lamp, 1); }
void toggle_aaa_radar_light_off() { switch_light(aaa_radar_lamp, 0); }
void draw_aaa_radar_light_on() { draw_light(aaa_radar_lamp, 1); }
void draw_aaa_radar_light_off() { draw_light(aaa_radar_lamp, 0); }
void initialise_aaa_radar_light() { initialise_light(aaa_radar_lamp); }

void toggle_apu_fire_light_on() { switch_light(apu_fire_lamp, 1); }
void toggle_apu_fire_light_off() { switch_light(apu_fire_lamp, 0); }
void draw_apu_fire_on() { draw_light(apu_fire_lamp, 1); }
void draw_apu_fire_off() { draw_light(apu_fire_lamp, 0); }
void initialise_apu_fire_light() { initialise_light(apu_fire_lamp); }

void toggle_right_fire_light_on() { switch_light(right_fire_lamp, 1); }
void toggle_right_fire_light_off() { switch_light(right_fire_lamp, 0); }
void draw_right_fire_on() { draw_light(right_fire_lamp, 1); }
void draw_right_fire_off() { draw_light(right_fire_lamp, 0); }
void initialise_right_fire_light() { initialise_light(right_fire_lamp); }

// The slots jump here from 286 to 306, so a light's slot cannot be worked out from its number and
// must be read from the table.
void toggle_nose_light_on() { switch_light(nose_lamp, 1); }
void toggle_nose_light_off() { switch_light(nose_lamp, 0); }
void draw_nose_light_on() { draw_light(nose_lamp, 1); }
void draw_nose_light_off() { draw_light(nose_lamp, 0); }
void initialise_nose_light() { initialise_light(nose_lamp); }

void toggle_left_light_on() { switch_light(left_lamp, 1); }
void toggle_left_light_off() { switch_light(left_lamp, 0); }
void draw_left_light_on() { draw_light(left_lamp, 1); }
void draw_left_light_off() { draw_light(left_lamp, 0); }
void initialise_left_light() { initialise_light(left_lamp); }

void toggle_right_light_on() { switch_light(right_lamp, 1); }
void toggle_right_light_off() { switch_light(right_lamp, 0); }
void draw_right_light_on() { draw_light(right_lamp, 1); }
void draw_right_light_off() { draw_light(right_lamp, 0); }
void initialise_right_light() { initialise_light(right_lamp); }

// The three flap lights are passed over by turn_all_lights_on and turn_all_lights_off, but the
// flash functions and restore_all_lights do include them.
void toggle_flaps_warn_light_on() { switch_light(flaps_warn_lamp, 1); }
void toggle_flaps_warn_light_off() { switch_light(flaps_warn_lamp, 0); }
void draw_flaps_warn_light_on() { draw_light(flaps_warn_lamp, 1); }
void draw_flaps_warn_light_off() { draw_light(flaps_warn_lamp, 0); }
void initialise_flaps_warn_light() { initialise_light(flaps_warn_lamp); }

void toggle_flaps_half_light_on() { switch_light(flaps_half_lamp, 1); }
void toggle_flaps_half_light_off() { switch_light(flaps_half_lamp, 0); }
void draw_flaps_half_light_on() { draw_light(flaps_half_lamp, 1); }
void draw_flaps_half_light_off() { draw_light(flaps_half_lamp, 0); }
void initialise_flaps_half_light() { initialise_light(flaps_half_lamp); }

void toggle_flaps_full_light_on() { switch_light(flaps_full_lamp, 1); }
void toggle_flaps_full_light_off() { switch_light(flaps_full_lamp, 0); }
void draw_flaps_full_light_on() { draw_light(flaps_full_lamp, 1); }
void draw_flaps_full_light_off() { draw_light(flaps_full_lamp, 0); }
void initialise_flaps_full_light() { initialise_light(flaps_full_lamp); }

void toggle_hook2_light_on() { switch_light(hook2_lamp, 1); }
void toggle_hook2_light_off() { switch_light(hook2_lamp, 0); }
void draw_hook2_light_on() { draw_light(hook2_lamp, 1); }
void draw_hook2_light_off() { draw_light(hook2_lamp, 0); }
void initialise_hook2_light() { initialise_light(hook2_lamp); }

void toggle_apu_on_light_on() {}
void toggle_apu_on_light_off() {}
void draw_apu_run_on() {}
void draw_apu_run_off() {}
void initialise_apu_on_light() {}
void toggle_radar_lock_light_on() {}
void toggle_radar_lock_light_off() {}
void draw_radar_lock_light_on() {}
void draw_radar_lock_light_off() {}
void initialise_radar_lock_light() {}

// ---- All lights --------------------------------------------------------------------------------

void clear_fn_ptr_array()
{
    // Goes through all the slots, not just those in the table, and leaves positions and sizes
    // alone. Draws still waiting are dropped without being run.
    for (int32_t slot = 0; slot < light_slots; slot++) {
        lights_data[slot].state = 0;
        lights_array[slot] = nullptr;
    }
}

void initialise_cockpit_lights()
{
    note_call("initialise_cockpit_lights");
    // Every light starts off with nothing queued. No unlit picture is queued here either, so a
    // light is first drawn after a toggle, a flash or a restore.
    clear_fn_ptr_array();
    for (int32_t n = 0; n < light_count; n++)
        initialise_light(static_cast<light_number>(n));
}

// Runs each waiting draw once, in rising slot order. A light that has not been switched, flashed
// or restored since the last update costs only a null test.
void update_cockpit_lights()
{
    note_call("update_cockpit_lights");
    // The lights clip to the whole panorama, whatever viewport a display drawn before left.
    const int32_t kept[4] = {screen_x_min, screen_y_min, screen_x_max, screen_y_max};
    // Must come after the old extent is saved above and before the first draw, since the draws
    // clip to the extent in force.
    reset_screen_extent();
    for (int32_t slot = 0; slot < light_slots; slot++) {
        light_draw draw = lights_array[slot];
        if (!draw)
            continue;
        // Emptied before the call, so a draw stored in this slot while the call runs would stay
        // queued for the next update.
        lights_array[slot] = nullptr;
        draw();
    }
    // Puts back the extent found on entry, so that later drawing keeps its own clipping. Any early
    // return added above would have to do this too.
    set_screen_extent(kept[0], kept[1], kept[2], kept[3]);
}

// Every light but the three flap lights, which the flap model keeps.
static const light_number switched_together[36] = {
    lock_lamp,       shoot_lamp,      aoa_green_lamp,  aoa_orange_lamp, aoa_red_lamp,    left_fire_lamp,
    master_caution_lamp, hook_lamp,   l_bleed_lamp,    speedbrake_lamp, deploy_lamp,     bar_green_lamp,
    bar_red_lamp,    gear_lamp,       r_bleed_lamp,    wheelbrake_lamp, rec_lamp,        xmit_lamp,
    aspj_on_lamp,    go_lamp,         decoy_lamp,      chaff_lamp,      ir_lock_lamp,    ai_lamp,
    cw_lamp,         disp_lamp,       decoy_on_lamp,   flare_lamp,      sam_radar_lamp,  aaa_radar_lamp,
    apu_fire_lamp,   right_fire_lamp, nose_lamp,       left_lamp,       right_lamp,      hook2_lamp,
};

// Records the lights as off as well as queuing the unlit pictures, so a later restore_all_lights
// keeps them dark. flash_all_lights_off, by contrast, leaves the states alone.
void turn_all_lights_off()
{
    note_call("turn_all_lights_off");
    for (light_number n : switched_together)
        switch_light(n, 0);
}

void turn_all_lights_on()
{
    for (light_number n : switched_together) {
        // The indexer lights go through their own function at level 3, because switch_light would
        // choose the low picture for them.
        if (lit_images(n) == 3)
            switch_aoa_light_on(n, 3);
        else
            switch_light(n, 1);
    }
}

// Queues the lit picture of every light, the indexer at high brightness, without touching the
// recorded states, so restore_all_lights can undo it. Level 3 is in range, so lit_draw gives no
// null here.
void flash_all_lights_on()
{
    for (int32_t n = 0; n < light_count; n++)
        lights_array[lights[n].slot] = lit_draw(static_cast<light_number>(n), 3);
}

// The dark half of a flash: a light that is on shows its unlit picture but keeps state 1, and so
// comes back lit when restored.
void flash_all_lights_off()
{
    for (int32_t n = 0; n < light_count; n++)
        lights_array[lights[n].slot] = lights[n].unlit;
}

// Queues the picture that matches each light's recorded state, as needed after flashing. The level
// affects only the indexer lights: with level 2 and the green light on, the medium draw is queued,
// which shows picture 224.
void restore_all_lights(int32_t level)
{
    for (int32_t n = 0; n < light_count; n++) {
        const int32_t slot = lights[n].slot;
        // Any state other than 1 counts as off.
        if (lights_data[slot].state != 1) {
            lights_array[slot] = lights[n].unlit;
            continue;
        }
        light_draw draw = lit_draw(static_cast<light_number>(n), level);
        // Null comes only from an indexer light with a level outside 1 to 3; its pending draw then
        // stays as it was, which may be one that a flash left there.
        if (draw)
            lights_array[slot] = draw;
    }
}

// Each call moves the red indexer light one step on: low, medium, high, off, then low again. The
// step is kept in which_brightness between calls, and the picture changes at the next update.
void Test_AoA_On()
{
    switch (which_brightness) {
    case 1:
    case 2:
    case 3:
        // The level is used before it is raised, so the call that finds 3 lights the high picture
        // and leaves 4, which makes the next call switch the light off.
        toggle_AOA_Red_light_on(which_brightness);
        which_brightness++;
        break;
    case 4:
        toggle_AOA_Red_light_off();
        // Back to the first level, so the call after this one lights the low picture.
        which_brightness = 1;
        break;
    // A value outside 1 to 4 changes neither the light nor the step.
    default:
        break;
    }
}

} // namespace skarn
