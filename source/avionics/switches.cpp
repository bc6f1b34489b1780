// source/avionics/switches.cpp
#include "source/avionics/switches.h"

#include <algorithm>

#include "library/graphics/block.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/fueldisp.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/lights.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/aaradar_page.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/laser.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/ufc/ufc.h"
#include "source/calllog.h"
#include "source/drone/user_controls.h"
#include "source/gameloop.h"
#include "source/models/engine.h"
#include "source/models/engine_faults.h"
#include "source/radar/radar.h"
#include "source/sound/gamefx.h"
#include "source/weapons/fire.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Draws the movable controls of the 2D cockpit from state mostly kept by other modules, and steps
// a few of them by mouse. A change only sets a mark through redraw_cockpit_switch; the frame
// update runs the monitor, then walks draw_order, clears each mark it finds and has the control's
// picture chosen from the switch table and copied to the panorama. The monitor compares remembered
// values with the current ones, so a watched control is marked even when its owner says nothing.
// The position in the switch table is the key that marks, draw order, monitor and mouse stepping
// share.
int32_t switch_redraw_flag[cockpit_switch_count];
uint64_t cockpit_switches_to_redraw;

// One value feeds both the brightness and the contrast rocker (switches 5 and 6), so they cannot
// show different positions.
int32_t Up_or_Down = 1;
int32_t EmCon_Position;
int32_t MPCD_DNO_Position;
int32_t MPCD_SYM_Position = 8;
int32_t LAUNCH_BAR_Position;

// The rocker and knob sounds.
constexpr int32_t sound_rocker = 609;
constexpr int32_t sound_knob = 607;

// ---- The switch table ------------------------------------------------------------------------------

// The state a control's picture is chosen by: first image + state, held within its images.
using switch_state = int32_t (*)();

// The place is held by pointer, so a change of the COCKPIT_ variables is picked up at the next
// draw without touching the table. Drawing uses the image's own width and height, not the ones
// here.
struct cockpit_switch {
    const int32_t *x, *y, *width, *height;     // the item's place at the current mode
    int32_t first_image;
    int32_t images;
    switch_state state;                         // none: the picture is chosen below
};

// Gives a whole number of 5-degree steps, which the caller clamps to 0-15. The constant is 15
// degrees in binary angle (2^32 / 24, rounded up): an angle of 0 gives 178956971 * 72 >> 32 = 3,
// so image 194 + 3 = 197.
static int32_t hook_lever_state()
{
    // One picture per 5 degrees (2^32 / 72) from -15 (stowed) to 60 (lowered). In whole binary
    // angles, so that 60 degrees gives the last picture rather than falling just short of it.
    int64_t from_stowed = static_cast<int64_t>(get_arrestor_hook_angle()) + 178956971;
    // Needs 64 bits: the product passes 2^32 from the first step on.
    int64_t steps = from_stowed * 72;
    // Both branches round down. The negative one rounds the magnitude up and negates it, so an
    // angle just below stowed gives -1 rather than 0 and no negative number is shifted.
    return static_cast<int32_t>(steps >= 0 ? steps >> 32 : -((-steps + 0xFFFFFFFF) >> 32));
}

// Stations run 0 to 6 in the order LO, LW, LI, CTR, RI, RW, RO, which is not the order of their
// rows in the table.
static int32_t jettison_station(int32_t n) { return jett_pylon_sel[n]; }

// The _H variable lands in width and the _V variable in height, following the field order of
// cockpit_switch.
#define ITEM(name) &COCKPIT_##name##_X, &COCKPIT_##name##_Y, &COCKPIT_##name##_H, &COCKPIT_##name##_V

// A row's position is its switch index, and other code names rows by number (10 the gear, 28 the
// IFF switch, 34 to 36 the last mouse-stepped ones), so a row inserted or moved shifts all of
// those. A row with nullptr needs its own case in cockpit_switch_image, because the default path
// calls state without a test.
static const cockpit_switch switches[cockpit_switch_count] = {
    {ITEM(UFCD_REJ), 105, 3, nullptr},
    {ITEM(UFCD_ALT), 110, 2, nullptr},
    {ITEM(A_A), 288, 2, nullptr},
    {ITEM(IFEI_BRT), 128, 13, [] { return static_cast<int32_t>(fuel_sys_brightness * 12.0f); }},
    {ITEM(MastArm), 116, 2, [] { return armed == 1 ? 0 : 1; }},
    {ITEM(MPCD_BRT), 169, 3, [] { return Up_or_Down; }},
    {ITEM(MPCD_CONT), 172, 3, [] { return Up_or_Down; }},
    {ITEM(IFEI_CRS), 150, 3, get_mpcd_crs_switch_position},
    {ITEM(IFEI_HDG), 147, 3, get_mpcd_hsel_switch_position},
    {ITEM(HOOK_BAR), 194, 16, hook_lever_state},
    {ITEM(LDG_GEAR), 175, 4, nullptr},
    {ITEM(RADAR), 210, 3, [] { return current_radar_status == 1 ? 1 : current_radar_status >= 2 && current_radar_status <= 4 ? 2 : 0; }},
    {ITEM(FLAP), 181, 3, [] { return flaps_state; }},
    {ITEM(MFDleft), 0, 3, [] { return left_mfd_display_mode; }},
    {ITEM(MFDright), 3, 3, [] { return right_mfd_display_mode; }},
    {ITEM(UFCD_Vol1), 6, 13, [] { return ufc_vol1; }},
    {ITEM(UFCD_Vol2), 19, 13, [] { return ufc_vol2; }},
    {ITEM(UFCD_Ch1), 32, 2, [] { return get_ufc_channel() == 1 ? 0 : 1; }},
    {ITEM(UFCD_Ch2), 34, 2, [] { return get_ufc_channel() == 2 ? 0 : 1; }},
    {ITEM(UFCD_Sm1BRT), 36, 13, [] { return UFCD_Brightness; }},
    {ITEM(UFCD_Sm1CONT), 49, 13, [] { return UFCD_Contrast; }},
    {ITEM(UFCD_Sm1SYM), 62, 13, [] { return UFCD_Sym_Brightness; }},
    {ITEM(UFCD_Bright), 75, 13, [] { return hud_brt_switch_posn >> 2; }},
    {ITEM(UFCD_Hue), 88, 13, [] { return hud_hue_switch_posn / 7; }},
    {ITEM(UFCD_AoA), 101, 4, [] { return aoa_indexer_brightness_value; }},
    {ITEM(FireExtng), 112, 4, [] { return fire_extng_switch_pos; }},
    {ITEM(EmrgJett), 118, 2, [] { return emrg_jett_push_switch_pos; }},
    {ITEM(UFCD_DayNight), 108, 2, [] { return dim_controls; }},
    {ITEM(EmCon), 120, 3, [] { return EmCon_Position; }},
    {ITEM(IFEI_Bingo), 123, 3, get_ifei_bingo_switch_position},
    {ITEM(IFEI_Reset), 126, 2, [] { return ifei_reset_switch_pos; }},
    {ITEM(IFEI_APU), 141, 2, [] { return ifei_apu_switch_pos; }},
    {ITEM(IFEI_EngL), 143, 2, [] { return ifei_crank_l_eng_switch_pos; }},
    {ITEM(IFEI_EngR), 145, 2, [] { return ifei_crank_r_eng_switch_pos; }},
    {ITEM(MPCD_DNO), 153, 3, [] { return MPCD_DNO_Position; }},
    {ITEM(MPCD_SYM), 156, 13, [] { return MPCD_SYM_Position; }},
    {ITEM(LAUNCH_BAR), 179, 2, [] { return LAUNCH_BAR_Position; }},
    // The selector alone, then with its push button, at one place.
    {ITEM(JETT), 184, 10, [] { return 2 * jett_sel_switch_pos; }},
    {ITEM(JETT), 184, 10, [] { return 2 * jett_sel_switch_pos + jett_push_switch_pos; }},
    {ITEM(FLIR), 213, 3, [] { return flir_switch_image; }},
    {ITEM(LDT), 216, 2, [] { return flir_ldt_switch_image; }},
    {ITEM(LI), 294, 2, [] { return jettison_station(2); }},
    {ITEM(LW), 296, 2, [] { return jettison_station(1); }},
    {ITEM(LO), 298, 2, [] { return jettison_station(0); }},
    {ITEM(RI), 300, 2, [] { return jettison_station(4); }},
    {ITEM(RW), 302, 2, [] { return jettison_station(5); }},
    {ITEM(RO), 304, 2, [] { return jettison_station(6); }},
    {ITEM(CTR), 292, 2, [] { return jettison_station(3); }},
};

#undef ITEM

// Holds every index exactly once; one left out would keep its mark and never be drawn. Switches 37
// and 38 share a place, so when both are marked 38 comes later and its picture, with the push
// button, is the one left showing.
static const int32_t draw_order[cockpit_switch_count] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  12, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 43, 42, 44, 46, 45, 47,
};

// The gear handle's last drawn undercarriage state.
static int32_t last_gear_state;

// The gear handle by the undercarriage state and the state it showed last: a lever just moved
// shows the handle in its new place for one frame, then with the transit picture.
static int32_t gear_handle_image()
{
    // Lowering, for example: uc_state goes from 0 to 1, the last drawn state is still 0, so 176 is
    // shown and the switch marks itself again. By the next frame the last drawn state is 1 and the
    // result is 178. Raising from 3 runs the same way through 175 to 177.
    switch (uc_state) {
    case 0: return 175;
    case 3: return 176;
    case 1:
    case 2:
        if (last_gear_state != 0)
            return 178;
        redraw_cockpit_switch(10);
        return 176;
    case 4:
    case 5:
        if (last_gear_state != 3)
            return 177;
        redraw_cockpit_switch(10);
        return 175;
    default: return 175;
    }
}

// Only reads state, so it may be called at any time. For the gear it gives the transit picture at
// once and leaves out the one-frame step, which depends on what was last drawn.
int32_t cockpit_switch_image(int32_t index)
{
    if (index < 0 || index >= cockpit_switch_count)
        return -1;
    const cockpit_switch& s = switches[index];
    switch (index) {
    case 0: {
        int32_t level = get_hud_reject_level();
        return level >= 0 && level <= 2 ? 105 + level : -1;
    }
    case 1: return hud_altimeter_mode == 1 ? 110 : hud_altimeter_mode == 0 ? 111 : -1;
    case 2: {
        int32_t mode = get_aircraft_master_mode();
        return mode >= 1 && mode <= 3 ? 288 + (mode == 2) : -1;
    }
    case 10: return uc_state == 0 ? 175 : uc_state == 3 ? 176 : (uc_state == 1 || uc_state == 2) ? 178 : 177;
    default: break;
    }
    // The clamp keeps a state outside the row's range from reaching a neighbouring control's
    // images: a state of 5 in a three-image row starting at 181 gives 183, not 186.
    return s.first_image + std::clamp(s.state(), 0, s.images - 1);
}

// ---- Drawing ---------------------------------------------------------------------------------------

static void draw_cockpit_image(int32_t image, int32_t x, int32_t y)
{
    // An image of -1 ends here, which is how a control without a picture for its state keeps the
    // old one on the panorama.
    if (image < 0 || image >= cockpit_image_count)
        return;
    const cockpit_image& g = graphics_header[image];
    if (!g.pixels || g.width < 1 || g.height < 1)
        return;
    // At the image's own size, clipped to the panorama: rows stay whole whatever the item says.
    set_clipped_24bit_to_16bit_block(y, g.height, g.width, x, g.pixels, 0);
}

static void draw_cockpit_switch(int32_t index)
{
    const cockpit_switch& s = switches[index];
    int32_t image;
    if (index == 10) {
        image = gear_handle_image();
        // Stored after the picture is chosen; stored earlier, gear_handle_image would compare
        // uc_state with itself and the one-frame step would be lost.
        last_gear_state = uc_state;
    } else {
        image = cockpit_switch_image(index);
    }
    // One index covers two buttons. The image only tells whether the mode is 1 to 3; the mode then
    // picks each button's picture, so mode 1 draws both unlit (288 and 290).
    if (index == 2 && image >= 0) {
        // The master mode buttons: A/A lit for AIR, A/G lit for GROUND.
        int32_t mode = get_aircraft_master_mode();
        draw_cockpit_image(mode == 2 ? 289 : 288, *s.x, *s.y);
        draw_cockpit_image(mode == 3 ? 291 : 290, COCKPIT_A_G_X, COCKPIT_A_G_Y);
        return;
    }
    draw_cockpit_image(image, *s.x, *s.y);
}

void redraw_cockpit_switch(int32_t index)
{
    if (index < 0 || index >= cockpit_switch_count)
        return;
    switch_redraw_flag[index] = 1;
    // The 1 must be 64 bits wide, since indices go up to 47.
    cockpit_switches_to_redraw |= uint64_t{1} << index;
}

void redraw_all_switches()
{
    note_call("redraw_all_switches");
    for (int32_t i = 0; i < cockpit_switch_count; i++)
        redraw_cockpit_switch(i);
}

void update_and_draw_cockpit_switches()
{
    note_call("update_and_draw_cockpit_switches");
    // Runs before the loop so that a change it finds is drawn in this same frame.
    monitor_stupid_switches();
    for (int32_t index : draw_order) {
        if (!switch_redraw_flag[index])
            continue;
        // Cleared first: the gear handle marks itself again for its transit picture.
        switch_redraw_flag[index] = 0;
        // Flag and bit are cleared together to stay in step. A mark set again during the draw
        // waits for the next frame, as the loop visits each index once.
        cockpit_switches_to_redraw &= ~(uint64_t{1} << index);
        draw_cockpit_switch(index);
    }
}

// ---- The monitor -----------------------------------------------------------------------------------

struct remembered_switches {
    int32_t master_arm, hook_angle, crs_rocker, hsel_rocker, bingo_knob, undercarriage, flaps;
};
static remembered_switches remembered;

static remembered_switches current_switches()
{
    // The values must follow the field order of remembered_switches. All are int32_t, so two
    // swapped ones would still compile and mark the wrong control.
    return {armed, get_arrestor_hook_angle(), get_mpcd_crs_switch_position(), get_mpcd_hsel_switch_position(),
            get_ifei_bingo_switch_position(), uc_state, flaps_state};
}

void monitor_stupid_switches()
{
    remembered_switches now = current_switches();
    // With both copies equal on frame 0 nothing is marked or sounded, so values left from an
    // earlier flight cause no clicks at the start.
    if (frame == 0)
        remembered = now;
    struct watched {
        int32_t remembered_switches::*value;
        int32_t index;
        int32_t sound;      // 0 none
    };
    // Any change counts, so a rocker sounds both when it is pressed and when it springs back. The
    // hook is compared by raw angle and is marked while it moves, even when the picture stays the
    // same.
    static const watched watches[] = {
        {&remembered_switches::master_arm, 4, 0},     {&remembered_switches::hook_angle, 9, 0},
        {&remembered_switches::crs_rocker, 7, sound_rocker}, {&remembered_switches::hsel_rocker, 8, sound_rocker},
        {&remembered_switches::bingo_knob, 29, sound_rocker}, {&remembered_switches::undercarriage, 10, 0},
        {&remembered_switches::flaps, 12, 0},
    };
    for (const watched& w : watches) {
        if (now.*w.value == remembered.*w.value)
            continue;
        remembered.*w.value = now.*w.value;
        redraw_cockpit_switch(w.index);
        if (w.sound)
            play_cockpit_sound_effect(w.sound);
    }
}

// ---- Mouse stepping --------------------------------------------------------------------------------

static void mark_and_click(int32_t index)
{
    redraw_cockpit_switch(index);
    play_ping_clik_sound();
}

// Moves between 0 and 2 whatever the click direction; position 1 is left alone without a sound.
// The fence check and the IFF fault hold back only iff_enabled and the message, while the switch
// still moves and clicks.
static void step_iff_switch()
{
    const char* message;
    if (EmCon_Position == 0) {
        EmCon_Position = 2;
        message = "IFF STANDBY";
    } else if (EmCon_Position == 2) {
        EmCon_Position = 0;
        message = "IFF ACTIVE";
    } else {
        return;
    }
    if (auto_fence_check == 0 && !skarn_fault_bit(fault_iff)) {
        iff_enabled = iff_enabled ? 0 : 1;
        add_comms_panel_message(message, 3, 400);
    }
    mark_and_click(28);
}

static void step_launch_bar_switch()
{
    if (LAUNCH_BAR_Position == 0) {
        LAUNCH_BAR_Position = 1;
        mark_and_click(36);
        skarn_toggle_catapult();
        // While the bar lowers the catapult link sets the switch itself (and lights the green
        // lamp), which it does only from 0.
        if (catapult_state == 1 || catapult_state == 3) {
            LAUNCH_BAR_Position = 0;
            mark_and_click(36);
        }
        mark_and_click(36);
    } else if (LAUNCH_BAR_Position == 1) {
        // Going back to 0 changes only the switch; the catapult is not toggled on this path.
        LAUNCH_BAR_Position = 0;
        mark_and_click(36);
    } else {
        mark_and_click(36);
    }
}

// The control numbers are the mouse's own and differ from switch indices: 20 marks 11, 32 marks
// 24, 36 steps 28, and 42 to 44 step 34 to 36. Direction matters only for 42 and 43. For 20 and 32
// the function only redraws and clicks, as their state is not kept here.
void Test_Those_Switches(int32_t control, int32_t direction)
{
    const int32_t step = direction == 2 ? 1 : -1;
    switch (control) {
    case 20:
        mark_and_click(11);
        break;
    case 32:
        mark_and_click(24);
        break;
    case 36:
        step_iff_switch();
        break;
    case 42: {
        // Held within 0-2 whatever the buttons (both down count as down).
        int32_t moved = std::clamp(MPCD_DNO_Position + step, 0, 2);
        // Compared before the store, so a knob already at its stop is redrawn but makes no sound.
        bool changed = moved != MPCD_DNO_Position;
        MPCD_DNO_Position = moved;
        redraw_cockpit_switch(34);
        if (changed)
            play_cockpit_sound_effect(sound_knob);
        break;
    }
    case 43:
        MPCD_SYM_Position = std::clamp(MPCD_SYM_Position + step, 0, 12);
        mark_and_click(35);
        break;
    case 44:
        step_launch_bar_switch();
        break;
    default:
        break;
    }
}

void register_visual_detail_keys() { note_call("register_visual_detail_keys"); }

} // namespace skarn
