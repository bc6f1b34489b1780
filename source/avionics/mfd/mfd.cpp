// source/avionics/mfd/mfd.cpp
#include "source/avionics/mfd/mfd.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/clip3d.h"
#include "library/3dvisual/map2d.h"
#include "library/3dvisual/nightvis.h"
#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/direct3d/d3dpoly.h"
#include "library/fx/hudglass.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hotas/hotas.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/cai.h"
#include "source/avionics/mfd/checklst.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/ead.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/harm.h"
#include "source/avionics/mfd/laser.h"
#include "source/avionics/mfd/maverick.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/radarmfd.h"
#include "source/avionics/mfd/slam.h"
#include "source/avionics/switches.h"
#include "source/avionics/ufc/ufc.h"
#include "source/avionics/vcmouse.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/models/model.h"
#include "source/radar/radar.h"
#include "source/sound/gamefx.h"
#include "source/weapons/fire.h"
#include "source/weapons/vekweap.h"

namespace skarn {

Flir flir_display;

void Flir__update(Flir* flir)
{
    (void)flir;
    note_call("Flir__update");
}

void draw_mfd_3d_displays() { note_call("draw_mfd_3d_displays"); }
void power_up_maverick_missile() { note_call("power_up_maverick_missile"); }
void power_down_maverick_missile() { note_call("power_down_maverick_missile"); }
int32_t clear_to_fire_ir_maverick() { return 0; }
int32_t clear_to_fire_slam() { return 0; }
void notify_mfd_maverick_of_weapon_launch(weapon_round*) { note_call("notify_mfd_maverick_of_weapon_launch"); }
void notify_mfd_slam_of_weapon_launch(weapon_round*) { note_call("notify_mfd_slam_of_weapon_launch"); }
void notify_mfd_slam_of_weapon_destroyed(weapon_round*) { note_call("notify_mfd_slam_of_weapon_destroyed"); }
void notify_mfd_slam_missile_of_weapon_destroyed(weapon_round*)
{
    note_call("notify_mfd_slam_missile_of_weapon_destroyed");
}
drone_record* harm_current_ground_target_drone;
void* harm_current_ground_target_gameplay_object;
int32_t found_a_sp_harm_threat;


// ---- Pages -----------------------------------------------------------------------------------------

// The pages of the issues still to come draw nothing yet (their own units say which).
static void mfd_flir_page(const mfd_viewport& viewport, int32_t side)
{
    Mfd_flir_display__draw(global_mfd_flir_display, viewport, side);
}

// Entries are looked up directly by page number, so their order must match the mfd_page_* values.
// A page added to the count without an entry here would leave a null pointer that draw_mfd_page
// would call.
const mfd_page_function mfd_functions[mfd_page_count] = {
    mfd_off,                        // 0
    mfd_damaged,                    // 1
    mfd_radar,                      // 2
    mfd_maverick,                   // 3
    mfd_harm_display,               // 4
    mfd_eng_monitor,                // 5
    mfd_fuel_sys,                   // 6
    mfd_stores_management_system,   // 7
    mfd_menu,                       // 8
    mfd_checklist,                  // 9
    mfd_spin_recovery,              // 10
    mfd_flir_page,                  // 11
    mfd_slam,                       // 12
    mfd_slam_missile,               // 13
    mfd_ead,                        // 14
};

static void draw_mfd_page(int32_t page, const mfd_viewport& viewport, int32_t side)
{
    // A page number outside the table draws nothing; without this test the lookup would read past
    // the array.
    if (page >= 0 && page < mfd_page_count)
        mfd_functions[page](viewport, side);
}

int32_t MFD_WIDTH = 70, MFD_HEIGHT = 70;
mfd_viewport pilot_lhs_mfd_viewport, pilot_rhs_mfd_viewport;

int32_t pilot_lhs_mfd_mode = mfd_page_checklist, pilot_rhs_mfd_mode = mfd_page_engine;
// 0 is off, 1 is dimmed and 2 is full brightness. Mode 0 draws mfd_page_off while the selected
// page stays in pilot_*_mfd_mode, so it returns when the display is switched on again.
int32_t left_mfd_display_mode = 2, right_mfd_display_mode = 2;
float mfd_left_brightness = 0.5f, mfd_right_brightness = 0.5f, mfd_left_contrast = 0.9f, mfd_right_contrast = 0.9f;
// Direction of the page cycle: nonzero steps forwards through mfd_cycle_modes, 0 backwards.
// change_display sets it from the Ctrl key before next_mfd_cycle_mode reads it.
int32_t mfd_forwards = 1;
int32_t current_useful_mfd_combo;
int32_t current_cursor_mfd = 1;
// old_* is the page a flicker blank covers. original_* is the page saved when the electrical
// flicker starts, with 0 meaning nothing saved yet.
int32_t old_lhs_mfd, old_rhs_mfd, original_lhs_mfd, original_rhs_mfd;
int32_t lhs_flicker_timer, rhs_flicker_timer;
// State of mfd_flicker_random, shared by both sides, so a draw for one display shifts the sequence
// seen by the other.
uint32_t timer_seed;
int32_t moving_map_range;

int32_t get_pilot_lhs_mfd_mode() { return pilot_lhs_mfd_mode; }
int32_t get_pilot_rhs_mfd_mode() { return pilot_rhs_mfd_mode; }

// Asking for the page the other side shows swaps the two; MENU and spin recovery may show on both.
static void set_mfd_mode(int32_t& side, int32_t& other, int32_t page)
{
    // The other side must take this side's page before it is overwritten below. With checklist on
    // the left and engine on the right, asking for engine on the left puts checklist on the right.
    if (other == page && page != mfd_page_menu && page != mfd_page_spin_recovery)
        other = side;
    side = page;
}

void set_pilot_lhs_mfd_mode(int32_t page) { set_mfd_mode(pilot_lhs_mfd_mode, pilot_rhs_mfd_mode, page); }
void set_pilot_rhs_mfd_mode(int32_t page) { set_mfd_mode(pilot_rhs_mfd_mode, pilot_lhs_mfd_mode, page); }

void update_current_cursor_mfd()
{
    // The value is 2 only when the radar is on and the right display alone shows its page. With
    // radar on both sides, on the left or on neither, it is 1.
    current_cursor_mfd = (pilot_lhs_mfd_mode != mfd_page_radar && pilot_rhs_mfd_mode == mfd_page_radar && radar_on)
                             ? 2
                             : 1;
}

// ---- The page cycle and the combinations -----------------------------------------------------------

static constexpr int32_t mfd_cycle_modes[] = {mfd_page_radar, mfd_page_engine, mfd_page_flir, mfd_page_maverick,
                                              mfd_page_slam,  mfd_page_harm,   mfd_page_fuel, mfd_page_stores,
                                              mfd_page_ead,   mfd_page_menu,   mfd_page_checklist};
// Must equal the number of entries in mfd_cycle_modes, since it bounds the search and both
// wrap-arounds.
static constexpr int32_t mfd_cycle_count = 11;

// The weapons the HARM and Maverick pages belong to.
enum : int32_t {
    weapon_type_ir_maverick = 28,
    weapon_type_harm = 42,
    weapon_type_slam = 45,
    sensor_type_flir = 2,
};

static int32_t mfd_cycle_index(int32_t page)
{
    for (int32_t i = 0; i < mfd_cycle_count; i++)
        if (mfd_cycle_modes[i] == page)
            return i;
    // Pages outside the cycle, such as mfd_page_damaged or mfd_page_spin_recovery, count as
    // position 0. Stepping forwards from one gives the engine page, stepping backwards gives the
    // checklist.
    return 0;
}

int32_t flir_page_available()
{
    // The order of the tests matters: the display object and its flir pointer must be known to be
    // non-null before the power field is read.
    return is_sensor_fitted(sensor_type_flir) && global_mfd_flir_display && global_mfd_flir_display->flir &&
           global_mfd_flir_display->flir->power != 0;
}

// Moves one place, then skips pages that do not apply by calling itself from the skipped page.
// From engine, with no FLIR, SLAM, HARM or Maverick available, it passes positions 2 to 5 and
// returns the fuel page. Radar, engine, fuel, stores and others carry no condition, so the
// recursion ends in either direction.
int32_t next_mfd_cycle_mode(int32_t page)
{
    int32_t i = mfd_cycle_index(page) + (mfd_forwards ? 1 : -1);
    if (i >= mfd_cycle_count)
        i = 0;
    if (i < 0)
        i = mfd_cycle_count - 1;
    // The recursive result is turned back into an index so that the tests below can run on it as
    // well.
    if (mfd_cycle_modes[i] == mfd_page_flir && !flir_page_available())
        i = mfd_cycle_index(next_mfd_cycle_mode(mfd_page_flir));
    if (mfd_cycle_modes[i] == mfd_page_slam && !is_weapon_fitted(weapon_type_slam))
        i = mfd_cycle_index(next_mfd_cycle_mode(mfd_page_slam));
    if (mfd_cycle_modes[i] == mfd_page_harm && current_weapon != weapon_type_harm)
        i = mfd_cycle_index(next_mfd_cycle_mode(mfd_page_harm));
    // This test comes last and can return directly, because the recursive call has already applied
    // the whole set of tests to its result.
    if (mfd_cycle_modes[i] == mfd_page_maverick && current_weapon != weapon_type_ir_maverick)
        return next_mfd_cycle_mode(mfd_page_maverick);
    return mfd_cycle_modes[i];
}

static void change_display(int32_t key_code, int32_t fault, const char* message, int32_t& side, int32_t other)
{
    // A failed display keeps its page: the key press gives a message, and neither the cycle
    // direction nor the page changes.
    if (skarn_fault_bit(fault)) {
        add_comms_panel_message(message, 3, 400);
        return;
    }
    mfd_forwards = (key_code & KEY_CTRL) ? 0 : 1;
    int32_t c = next_mfd_cycle_mode(side);
    // Unlike set_mfd_mode, the cycle steps past the page on the other side instead of swapping.
    // One more step is enough because the cycle holds no page twice. With radar on the right,
    // going forwards from checklist on the left gives engine, not radar.
    if (c == other && c != mfd_page_menu)
        c = next_mfd_cycle_mode(c);
    side = c;
    play_ping_clik_sound();
}

int32_t change_lhs_display(int32_t key_code)
{
    change_display(key_code, fault_ddi_left, "LEFT DDI FAIL", pilot_lhs_mfd_mode, pilot_rhs_mfd_mode);
    return 1;
}

int32_t change_rhs_display(int32_t key_code)
{
    change_display(key_code, fault_ddi_right, "RIGHT DDI FAIL", pilot_rhs_mfd_mode, pilot_lhs_mfd_mode);
    return 1;
}

// Walks the table in the direction of step until a row applies, wrapping at both ends. step must
// be 1 or -1. Rows 0 to 3 have no condition, so the loop ends: from row 3, with no FLIR, HARM,
// SLAM or Maverick available, stepping forwards passes 4 to 7 and lands on 0.
void select_useful_mfd_combo(int32_t step)
{
    struct combination {
        // A nonzero ground makes the row also select master mode 3.
        int32_t left, right, ground;
    };
    static constexpr combination combinations[8] = {
        {mfd_page_menu, mfd_page_menu, 0},     {mfd_page_fuel, mfd_page_engine, 0},
        {mfd_page_checklist, mfd_page_engine, 0}, {mfd_page_stores, mfd_page_radar, 0},
        {mfd_page_flir, mfd_page_radar, 1},    {mfd_page_harm, mfd_page_radar, 1},
        {mfd_page_slam, mfd_page_radar, 1},    {mfd_page_maverick, mfd_page_radar, 1},
    };
    int32_t n = current_useful_mfd_combo;
    for (;;) {
        n += step;
        if (n > 7)
            n = 0;
        if (n < 0)
            n = 7;
        // The row numbers are written out here, so reordering combinations means changing these
        // tests too.
        const bool applies = (n != 4 || flir_page_available()) && (n != 5 || current_weapon == weapon_type_harm) &&
                             (n != 6 || is_weapon_fitted(weapon_type_slam)) &&
                             (n != 7 || current_weapon == weapon_type_ir_maverick);
        if (applies)
            break;
    }
    current_useful_mfd_combo = n;
    // Setting the left page may swap something onto the right, which the next call then
    // overwrites. The second call cannot disturb the left page, because a row's two pages differ
    // except for MENU, which is exempt from swapping.
    set_pilot_lhs_mfd_mode(combinations[n].left);
    set_pilot_rhs_mfd_mode(combinations[n].right);
    if (combinations[n].ground)
        set_master_mode(3);
}

int32_t select_next_useful_mfd_combo(int32_t)
{
    select_useful_mfd_combo(1);
    return 1;
}

int32_t select_previous_useful_mfd_combo(int32_t)
{
    select_useful_mfd_combo(-1);
    return 1;
}

// ---- Power modes and colours -----------------------------------------------------------------------

static void toggle_display_mode(int32_t& mode, int32_t request, int32_t cockpit_switch)
{
    // Request 1 steps down, 2 steps up and 0 selects the middle mode, with the result held in 0 to
    // 2. At an end stop the mode stays put, but the sound and the switch redraw still happen.
    if (request == 1 && mode > 0)
        mode--;
    else if (request == 2 && mode < 2)
        mode++;
    else if (request == 0)
        mode = 1;
    play_cockpit_sound_effect(607);
    redraw_cockpit_switch(cockpit_switch);
}

void toggle_left_mfd_display_mode(int32_t request) { toggle_display_mode(left_mfd_display_mode, request, 13); }
void toggle_right_mfd_display_mode(int32_t request) { toggle_display_mode(right_mfd_display_mode, request, 14); }

uint16_t COL_MFD_R1, COL_MFD_R2, COL_MFD_R3, COL_MFD_R4, COL_MFD_R5, COL_MFD_R6, COL_MFD_R7, COL_MFD_R8, COL_MFD_R9,
    COL_MFD_R10, COL_MFD_R11, COL_MFD_R12, COL_MFD_R13, COL_MFD_R14, COL_MFD_R15, COL_MFD_R16;
uint16_t COL_MFD_G1, COL_MFD_G2, COL_MFD_G3, COL_MFD_G4, COL_MFD_G5, COL_MFD_G6, COL_MFD_G7, COL_MFD_G8, COL_MFD_G9,
    COL_MFD_G10, COL_MFD_G11, COL_MFD_G12, COL_MFD_G13, COL_MFD_G14, COL_MFD_G15, COL_MFD_G16;
uint16_t COL_MFD_Y1, COL_MFD_Y2, COL_MFD_Y3, COL_MFD_Y4, COL_MFD_Y5, COL_MFD_Y6, COL_MFD_Y7, COL_MFD_Y8, COL_MFD_Y9,
    COL_MFD_Y10, COL_MFD_Y11, COL_MFD_Y12, COL_MFD_Y13, COL_MFD_Y14, COL_MFD_Y15, COL_MFD_Y16;
uint16_t COL_MFD_Y1T, COL_MFD_Y2T, COL_MFD_Y3T, COL_MFD_Y4T, COL_MFD_Y5T, COL_MFD_Y6T, COL_MFD_Y7T, COL_MFD_Y8T,
    COL_MFD_Y9T, COL_MFD_Y10T, COL_MFD_Y11T, COL_MFD_Y12T, COL_MFD_Y13T, COL_MFD_Y14T, COL_MFD_Y15T, COL_MFD_Y16T;

// Lets calculate_mfd_colours fill the named colours by row and level. The row order must match
// hues and saturations there, and the columns run from the darkest level to the brightest.
uint16_t* const mfd_colour_levels[4][16] = {
    {&COL_MFD_R1, &COL_MFD_R2, &COL_MFD_R3, &COL_MFD_R4, &COL_MFD_R5, &COL_MFD_R6, &COL_MFD_R7, &COL_MFD_R8,
     &COL_MFD_R9, &COL_MFD_R10, &COL_MFD_R11, &COL_MFD_R12, &COL_MFD_R13, &COL_MFD_R14, &COL_MFD_R15, &COL_MFD_R16},
    {&COL_MFD_G1, &COL_MFD_G2, &COL_MFD_G3, &COL_MFD_G4, &COL_MFD_G5, &COL_MFD_G6, &COL_MFD_G7, &COL_MFD_G8,
     &COL_MFD_G9, &COL_MFD_G10, &COL_MFD_G11, &COL_MFD_G12, &COL_MFD_G13, &COL_MFD_G14, &COL_MFD_G15, &COL_MFD_G16},
    {&COL_MFD_Y1, &COL_MFD_Y2, &COL_MFD_Y3, &COL_MFD_Y4, &COL_MFD_Y5, &COL_MFD_Y6, &COL_MFD_Y7, &COL_MFD_Y8,
     &COL_MFD_Y9, &COL_MFD_Y10, &COL_MFD_Y11, &COL_MFD_Y12, &COL_MFD_Y13, &COL_MFD_Y14, &COL_MFD_Y15, &COL_MFD_Y16},
    {&COL_MFD_Y1T, &COL_MFD_Y2T, &COL_MFD_Y3T, &COL_MFD_Y4T, &COL_MFD_Y5T, &COL_MFD_Y6T, &COL_MFD_Y7T, &COL_MFD_Y8T,
     &COL_MFD_Y9T, &COL_MFD_Y10T, &COL_MFD_Y11T, &COL_MFD_Y12T, &COL_MFD_Y13T, &COL_MFD_Y14T, &COL_MFD_Y15T,
     &COL_MFD_Y16T},
};

// Recomputes the one shared set of COL_MFD_* colours from a display's settings: 0 is left, 1 is
// right and 2 takes its levels from the UFCD values. As each call overwrites the last, it must run
// just before the display it is meant for is drawn.
void calculate_mfd_colours(int32_t display)
{
    const bool right = display != 0;
    const float brightness = right ? mfd_right_brightness : mfd_left_brightness;
    const int32_t mode = right ? right_mfd_display_mode : left_mfd_display_mode;
    float b, c;
    if (display == 2) {
        // Both settings map 0 to 12 onto 0.25 to 1. At 12 and 12, b is 1 and c is 0; at 0 and 0, b
        // is about 0.119 and c about 0.056, so the picture is dim and flat but not black.
        const float t = 0.25f + 0.75f * static_cast<float>(UFCD_Brightness) / 12.0f;
        const float u = 0.25f + 0.75f * static_cast<float>(UFCD_Contrast) / 12.0f;
        b = t * (0.3f + 0.7f * u);
        c = t * (0.3f - 0.3f * u);
    } else {
        // b is the lightness the top of the scale approaches. A brightness of 0.5 gives 0.533, and
        // 0 still gives 0.2.
        b = brightness * 2.0f / 3.0f + 0.2f;
        c = 0.0f;
    }
    if (mode == 1)
        b *= 0.3f;
    // c is the lightness of the darkest level. It is taken from b after the dimming above, so both
    // ends shrink together: contrast 0.9 with b at 0.533 gives c of 0.053.
    if (display != 2)
        c = (1.0f - (right ? mfd_right_contrast : mfd_left_contrast)) * b;
    add_to_night_vision_fx_brightness(mode == 1 ? c * 0.2f : c * 5.0f);
    // Night vision replaces b with the undimmed brightness, while c keeps the value already worked
    // out. This comes after the effect call above, which therefore uses the same c.
    if (night_vision)
        b = brightness * 2.0f / 3.0f + 0.2f;
    // One sixteenth of the span per level, so the top level stops one step short of b. With b
    // 0.533 and c 0.053 the step is 0.03, and level 16 has a lightness of 0.503.
    const float s = (b - c) * 0.0625f;
    // Indexed by the rows of mfd_colour_levels. The COL_MFD_Y*T row has hue 0 at nearly full
    // saturation, so it is a strong red and not a shade of the yellow row.
    static constexpr float hues[4] = {0.0f, 120.0f, 60.0f, 0.0f};
    static constexpr float saturations[4] = {0.5f, 0.5f, 0.5f, 0.99f};
    for (int32_t k = 0; k < 16; k++) {
        const float lightness = c + static_cast<float>(k) * s;
        for (int32_t colour = 0; colour < 4; colour++)
            *mfd_colour_levels[colour][k] = GetHLSColour(hues[colour], lightness, saturations[colour]);
    }
}

// ---- Failures --------------------------------------------------------------------------------------

int32_t mfd_flicker_random()
{
    // A linear congruential step that relies on unsigned wrap-around. The result comes from the
    // upper bits, because the low bits of such a generator repeat after short periods.
    timer_seed = timer_seed * 1103515245u + 12345u;
    // The mask keeps the result in 0 to 32767, so callers can take a remainder without meeting a
    // negative value.
    return static_cast<int32_t>((timer_seed >> 16) & 0x7FFFu);
}

// One side's flicker step: a blank (page 1) at most every 200-800 ticks, the hidden page back
// at random between.
static void flicker_side(int32_t& page, int32_t& timer, int32_t& old_page)
{
    if (game_clock_time >= timer) {
        const int32_t r2 = mfd_flicker_random();
        // The remainder 0 to 3 gives a wait of 200, 400, 600 or 800 ticks before the next blank.
        timer = game_clock_time + (r2 % 4) * 200 + 200;
        // The page has to be saved before the blank replaces it, since the branch below restores
        // from old_page.
        old_page = page;
        // Remainders 5 to 9 restore the page, so about half of the calls made between two blanks
        // do so.
        page = mfd_page_damaged;
    } else if (mfd_flicker_random() % 10 > 4) {
        page = old_page;
    }
}

// Applies faults by rewriting the page variables themselves, so it must run before the pages are
// drawn; draw_pilot_mfds and draw_mfd_only both call it first. Electrical trouble is handled
// before the separate DDI faults, which have the last word.
void update_mfd_failures()
{
    if (skarn_fault_bit(fault_electrical)) {
        // Widened to 64 bits so that the subtraction cannot overflow, whatever start time is
        // stored.
        const int64_t since_failure = int64_t{game_clock_time} - electrical_failure_start_time;
        const int64_t since_shutdown = int64_t{game_clock_time} - total_shutdown_start_time;
        // Displays flicker for the first 2000 ticks after the failure and again once 120000 ticks
        // have passed since the shutdown time. Between the two they are steady, and the branch
        // below clears a blank left by the first spell.
        if (since_failure < 2000 || since_shutdown > 120000) {
            // Saved before flicker_side can blank the page, and left alone once nonzero, so later
            // blanks do not replace it.
            if (original_lhs_mfd == 0)
                original_lhs_mfd = pilot_lhs_mfd_mode;
            if (original_rhs_mfd == 0)
                original_rhs_mfd = pilot_rhs_mfd_mode;
            // The extra draw lets the left side's flicker step run on about a third of the calls,
            // while the right side's runs on each one, so the two do not flicker in step. A page
            // that is off is left off.
            if (mfd_flicker_random() % 3 == 2 && pilot_lhs_mfd_mode != mfd_page_off)
                flicker_side(pilot_lhs_mfd_mode, lhs_flicker_timer, old_lhs_mfd);
            if (pilot_rhs_mfd_mode != mfd_page_off)
                flicker_side(pilot_rhs_mfd_mode, rhs_flicker_timer, old_rhs_mfd);
        } else {
            if (pilot_lhs_mfd_mode == mfd_page_damaged)
                pilot_lhs_mfd_mode = original_lhs_mfd;
            if (pilot_rhs_mfd_mode == mfd_page_damaged)
                pilot_rhs_mfd_mode = original_rhs_mfd;
        }
    }
    // Runs after the electrical branch so that a page restored there is blanked again if its own
    // DDI has failed.
    if (skarn_fault_bit(fault_ddi_left) && pilot_lhs_mfd_mode != mfd_page_off)
        pilot_lhs_mfd_mode = mfd_page_damaged;
    if (skarn_fault_bit(fault_ddi_right) && pilot_rhs_mfd_mode != mfd_page_off)
        pilot_rhs_mfd_mode = mfd_page_damaged;
}

// ---- Drawing ---------------------------------------------------------------------------------------

static void set_mfd_viewport(const mfd_viewport& v)
{
    // The window runs from -mfd_window to mfd_window on both axes whatever the pixel size, so page
    // code uses the same coordinates in the cockpit, on a texture and on the floating displays.
    set_2d_viewport_and_window(v.x, v.y, v.width, v.height, -mfd_window, -mfd_window, mfd_window, mfd_window);
}

// One DDI in the cockpit view or into its virtual-cockpit texture; the left one carries the
// caution list and its cursor only while it has not failed.
static void draw_pilot_mfd(int32_t side, int32_t mode, int32_t page, const mfd_viewport& viewport, int32_t texture,
                           int32_t shown_in_vcockpit)
{
    const bool on = mode != 0;
    if (on)
        calculate_mfd_colours(side);
    // A display that is off still goes through the drawing path with mfd_page_off. Its colours are
    // not recalculated, and it is passed as side 1.
    const int32_t drawn_page = on ? page : mfd_page_off;
    const int32_t page_side = on ? side : 1;
    if (view_mode == 0) {
        // A display not wholly on the panorama (none there, or a smaller screen active) is not
        // drawn: its lines and fills are clipped to the display, not to the screen.
        if (!viewport_lies_on_active_screen(viewport.x, viewport.y, viewport.width, viewport.height))
            return;
        set_mfd_viewport(viewport);
    } else if (view_mode == 21 && shown_in_vcockpit) {
        // When the texture cannot be made the drawing target, the function leaves before anything
        // is drawn and without calling EndTextureScreen.
        if (!SetTextureSurfaceAsScreen(texture))
            return;
        set_mfd_viewport({0, 0, 140, 140});
    } else {
        return;
    }
    draw_mfd_page(drawn_page, view_mode == 0 ? viewport : mfd_viewport{0, 0, 140, 140}, page_side);
    // The overlays come after the page so that they lie on top of it. The left side adds the
    // caution display beneath its HOTAS display.
    if (on && side == 1) {
        draw_hotas_display(1);
    } else if (on && !skarn_fault_bit(fault_ddi_left)) {
        display_cai();
        draw_hotas_display(0);
    }
    // Pairs with the successful SetTextureSurfaceAsScreen above; in this view no path reaches here
    // without it.
    if (view_mode == 21)
        EndTextureScreen();
}

void draw_pilot_mfds()
{
    note_call("draw_pilot_mfds");
    update_mfd_failures();
    // The cockpit view takes its rectangles from the movable layout afresh on each call, so
    // dragging a display shows at once. Other views use the full 140 by 140 texture area.
    if (view_mode == 0) {
        const moveable_display& l = moveable_displays[0];
        const moveable_display& r = moveable_displays[1];
        pilot_lhs_mfd_viewport = {l.x, l.y, l.width, l.height};
        pilot_rhs_mfd_viewport = {r.x, r.y, r.width, r.height};
    } else {
        pilot_lhs_mfd_viewport = pilot_rhs_mfd_viewport = {0, 0, 140, 140};
    }
    // Right is drawn before left. Each call sets the shared colours for its own side when that
    // side is on, so the colour step must stay inside draw_pilot_mfd and not be done once for
    // both.
    draw_pilot_mfd(1, right_mfd_display_mode, pilot_rhs_mfd_mode, pilot_rhs_mfd_viewport, 241, vcockpit_rddi_on);
    draw_pilot_mfd(0, left_mfd_display_mode, pilot_lhs_mfd_mode, pilot_lhs_mfd_viewport, 240, vcockpit_lddi_on);
}

int32_t show_mfds_on_outside_view;
mfd_viewport left_mfd, right_mfd;
int32_t X_LEFT_EXTERN_MFD, X_RIGHT_EXTERN_MFD, Y_LEFT_EXTERN_MFD, Y_RIGHT_EXTERN_MFD, EXTERN_MFD_WIDTH,
    EXTERN_MFD_HEIGHT;

// Places the two floating displays in the bottom corners. In 640 by 480 units the right one spans
// 490 to 630, a margin of 10 like the left, and the top lies 150 above the bottom edge, leaving 10
// below the 140 high display. The results are stored, so this must run again when the screen size
// or cockpit scale changes.
void generate_extern_mfd_resoltion_variables()
{
    note_call("generate_extern_mfd_resoltion_variables");
    X_LEFT_EXTERN_MFD = cockpit_scaled(10);
    X_RIGHT_EXTERN_MFD = cockpit_scaled(490);
    EXTERN_MFD_WIDTH = EXTERN_MFD_HEIGHT = cockpit_scaled(140);
    Y_LEFT_EXTERN_MFD = Y_RIGHT_EXTERN_MFD = cockpit_screen_h - cockpit_scaled(150);
    left_mfd = {X_LEFT_EXTERN_MFD, Y_LEFT_EXTERN_MFD, EXTERN_MFD_WIDTH, EXTERN_MFD_HEIGHT};
    right_mfd = {X_RIGHT_EXTERN_MFD, Y_RIGHT_EXTERN_MFD, EXTERN_MFD_WIDTH, EXTERN_MFD_HEIGHT};
}

int32_t toggle_extern_mfd_visibility(int32_t)
{
    show_mfds_on_outside_view = !show_mfds_on_outside_view;
    return 1;
}

// The translucent backing of a floating DDI: one quad in the HUD's colour, alpha 70.
static void draw_floating_mfd_backing(const mfd_viewport& v)
{
    int32_t r = 0, g = 0, b = 0;
    Get16BitColour(hud_glass_colour, &r, &g, &b);
    // Packed as alpha, red, green, blue. An alpha of 70 out of 255 is roughly 27 per cent opaque.
    const uint32_t colour = 70u << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
                            static_cast<uint32_t>(b);
    const float corners[4][2] = {{static_cast<float>(v.x), static_cast<float>(v.y)},
                                 {static_cast<float>(v.x + v.width), static_cast<float>(v.y)},
                                 {static_cast<float>(v.x + v.width), static_cast<float>(v.y + v.height)},
                                 {static_cast<float>(v.x), static_cast<float>(v.y + v.height)}};
    vertex_record quad[4] = {};
    for (int32_t k = 0; k < 4; k++) {
        quad[k].sx = corners[k][0];
        quad[k].sy = corners[k][1];
        quad[k].sz = 0.8f;
        quad[k].rhw = 1.0f;
        quad[k].specular = 0xFF000000u;
        quad[k].colour = colour;
        // The polygon is passed as a linked list in corner order, ended by a null link. The
        // vertices live on the stack, so the links hold only during this call.
        quad[k].next = k < 3 ? &quad[k + 1] : nullptr;
    }
    D3DDrawGouraudShadedClippedTexturedPoly(&quad[0], nullptr);
}

// Draws both displays over the outside view when they are switched on. The backings go down first,
// then the pages, with the colours set again between the two sides because they are shared.
void draw_mfd_only()
{
    if (!show_mfds_on_outside_view)
        return;
    update_mfd_failures();
    // The backings are Direct3D polygons, so they are drawn between EndFakeOldScreen and
    // FakeOldScreen; the 2D page drawing follows once the latter has been called.
    EndFakeOldScreen();
    draw_floating_mfd_backing(right_mfd);
    draw_floating_mfd_backing(left_mfd);
    FakeOldScreen();
    set_2d_viewport(0, 0, cockpit_screen_w, cockpit_screen_h);
    set_text_font(&standard_5x9);
    if (right_mfd_display_mode != 0)
        calculate_mfd_colours(1);
    set_mfd_viewport(right_mfd);
    draw_mfd_page(right_mfd_display_mode != 0 ? pilot_rhs_mfd_mode : mfd_page_off, right_mfd, 1);
    if (left_mfd_display_mode != 0)
        calculate_mfd_colours(0);
    // Set again because the right-hand page may have selected another font while drawing.
    set_text_font(&standard_5x9);
    set_mfd_viewport(left_mfd);
    draw_mfd_page(left_mfd_display_mode != 0 ? pilot_lhs_mfd_mode : mfd_page_off, left_mfd, 0);
    if (left_mfd_display_mode != 0)
        display_cai();
}

// ---- The movable displays --------------------------------------------------------------------------

moveable_display moveable_displays[moveable_display_count];

// The two layouts in 640 x 480 units: fixed in the panel, and floating over the outside view.
static constexpr int32_t default_display_layouts[2][moveable_display_count][4] = {
    {{367, 392, 141, 141}, {771, 392, 141, 141}, {552, 582, 176, 175}, {407, 569, 116, 89},
     {550, 347, 180, 141}, {758, 562, 70, 72}, {842, 566, 64, 64}, {932, 525, 40, 40}},
    {{10, 10, 140, 140}, {300, 10, 140, 140}, {10, 200, 174, 174}, {400, 10, 114, 86},
     {400, 300, 180, 141}, {550, 10, 70, 72}, {550, 100, 64, 64}, {550, 200, 40, 40}},
};

static const char* const displays_file = "cockpit\\displays.dta";

static moveable_display default_display(int32_t i)
{
    // A layout row holds x, y, width and height. The same index is used in moveable_displays,
    // where 0 is the left DDI and 1 the right.
    const auto& layout = default_display_layouts[moveable_avionics ? 1 : 0][i];
    // The extra pixel of height for display 2 is added after scaling, so it stays one pixel at
    // every resolution. The final 1 marks the display as enabled.
    return {cockpit_scaled(layout[0]), cockpit_scaled(layout[1]), cockpit_scaled(layout[2]),
            cockpit_scaled(layout[3]) + (i == 2 ? 1 : 0), 1};
}

void default_avionics_display_positions()
{
    for (int32_t i = 0; i < moveable_display_count; i++)
        moveable_displays[i] = default_display(i);
}

// Inside the cockpit picture (the panorama; the screen before it is loaded), at least [40 m]
// each way.
void limit_moveable_display(moveable_display& d)
{
    const int32_t picture_w = cockpit_bitmap_w > 0 ? cockpit_bitmap_w : cockpit_screen_w;
    const int32_t picture_h = cockpit_bitmap_h > 0 ? cockpit_bitmap_h : cockpit_screen_h;
    // Capped by the picture itself, so a picture smaller than the minimum size does not give
    // std::clamp a lower bound above its upper one, which is undefined.
    const int32_t least = std::min({cockpit_scaled(minimum_display_size), picture_w, picture_h});
    d.width = std::clamp(d.width, least, std::max(least, picture_w));
    d.height = std::clamp(d.height, least, std::max(least, picture_h));
    // Position is limited after size because its range depends on the final width and height. In a
    // picture 640 wide, a display 140 wide at x 600 is moved back to 500.
    d.x = std::clamp(d.x, 0, std::max(0, picture_w - d.width));
    d.y = std::clamp(d.y, 0, std::max(0, picture_h - d.height));
}

// One decimal integer of a layout line, spaces and tabs before it; false when none is there.
static bool read_layout_number(const char*& p, const char* end, int64_t& value)
{
    // Newlines are not skipped, so a short line cannot borrow numbers from the next one.
    while (p < end && (*p == ' ' || *p == '\t'))
        p++;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    // On failure value is left untouched, but p may already have moved past blanks and a sign.
    if (p >= end || *p < '0' || *p > '9')
        return false;
    value = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        // Further digits are read but ignored once the value reaches nine digits, which keeps the
        // sum far from overflow: 12345678901 yields 123456789.
        if (value < 100000000)
            value = value * 10 + (*p - '0');
        p++;
    }
    if (negative)
        value = -value;
    return true;
}

static int32_t scaled_layout_value(int64_t v)
{
    // Adding 0.5 before the cast rounds positive values to the nearest pixel. The clamp keeps the
    // cast within int32_t and leaves room for later sums such as x plus width.
    const double scaled = static_cast<double>(v) * static_cast<double>(cockpit_multiplier) + 0.5;
    return static_cast<int32_t>(std::clamp(scaled, -1.0e8, 1.0e8));
}

// Reads one line of five numbers for each display, in index order, and returns true if at least
// one line was complete. The text needs no terminating zero, since reading is bounded by size.
bool parse_avionics_display_positions(const char* text, size_t size)
{
    const char* p = text;
    const char* end = text + size;
    bool any = false;
    for (int32_t i = 0; i < moveable_display_count; i++) {
        // Starting from the default means that a missing or broken line affects its own display
        // alone.
        moveable_display d = default_display(i);
        int64_t v[5] = {};
        bool whole = true;
        // After the first failure the short circuit stops further reading, so a partly read line
        // is dropped as a whole.
        for (int64_t& value : v)
            whole = whole && read_layout_number(p, end, value);
        if (whole) {
            // The first four values are scaled to the current resolution; the fifth is the enabled
            // value and is only limited to the int32_t range.
            d = {scaled_layout_value(v[0]), scaled_layout_value(v[1]), scaled_layout_value(v[2]),
                 scaled_layout_value(v[3]), static_cast<int32_t>(std::clamp<int64_t>(v[4], INT32_MIN, INT32_MAX))};
            any = true;
        }
        limit_moveable_display(d);
        moveable_displays[i] = d;
        // On to the next line whatever this one held.
        while (p < end && *p != '\n')
            p++;
        if (p < end)
            p++;
    }
    return any;
}

// Writes the form that parse_avionics_display_positions reads, in unscaled units, so a layout
// saved at one resolution can be loaded at another. Returns the length without the terminating
// zero, or 0 on failure.
size_t format_avionics_display_positions(char* out, size_t size)
{
    size_t used = 0;
    for (const moveable_display& d : moveable_displays) {
        // Truncated, as the layout is kept; the multiplier is a float (1.6 is 1.60000002), so a
        // value it scaled exactly is given the thousandth it lost.
        const auto unscaled = [](int32_t v) {
            // At a multiplier of 1.6, layout value 10 is held as 16; dividing gives 9.9999999,
            // which would truncate to 9 without the added thousandth.
            return static_cast<int32_t>(static_cast<double>(v) / static_cast<double>(cockpit_multiplier) + 0.001);
        };
        const int n = std::snprintf(out + used, size - used, "%d %d %d %d %d\n", unscaled(d.x), unscaled(d.y),
                                    unscaled(d.width), unscaled(d.height), d.enabled);
        // snprintf returns the length it needed, so a value that reaches the space left means the
        // line was cut. The whole result is then refused so that no partial layout is saved.
        if (n < 0 || static_cast<size_t>(n) >= size - used)
            return 0;
        used += static_cast<size_t>(n);
    }
    return used;
}

void save_avionics_display_positions()
{
    // The fixed panel layout is not written, so the saved file keeps what was stored for the
    // movable one.
    if (!moveable_avionics)
        return;
    // Five 32-bit integers of up to 11 characters, four spaces and a newline come to at most 60
    // characters, so 64 per display suffices for the eight displays in the layout table.
    char text[8 * 64];
    const size_t size = format_avionics_display_positions(text, sizeof text);
    if (size)
        save_file_verbose(displays_file, text, static_cast<int32_t>(size), __FILE__, __LINE__);
}

void load_avionics_display_positions()
{
    note_call("load_avionics_display_positions");
    // A layout file is a few dozen bytes; anything past this is not one.
    constexpr int32_t largest_layout = 4096;
    int32_t size = 0;
    // Defaults go in first, so a file that is absent, too large or impossible to load still leaves
    // a full set of positions.
    default_avionics_display_positions();
    if (file_exists(displays_file) && get_file_name_size(displays_file) <= largest_layout) {
        if (void* data = load_variable_length_file_verbose(displays_file, &size, __FILE__, __LINE__)) {
            // A negative size is raised to 0 before the cast, which would otherwise turn it into a
            // huge length.
            parse_avionics_display_positions(static_cast<const char*>(data), static_cast<size_t>(std::max(size, 0)));
            std::free(data);
        }
    }
    if (moveable_avionics) {
        // Removing the handler first keeps repeated loads from registering the save more than
        // once.
        unregister_exit(save_avionics_display_positions);
        register_exit(save_avionics_display_positions);
    }
}

void move_avionics_display(int32_t dx, int32_t dy, int32_t buttons)
{
    if (!moveable_avionics || buttons != 1)
        return;
    int32_t ox = 0, oy = 0;
    get_virtual_cockpit_offsets(&ox, &oy);
    // The horizontal mouse position is measured from the middle of the screen and the vertical one
    // from the top. Adding the view offsets gives a point in the same panorama pixels as the
    // display rectangles.
    const int64_t px = int64_t{half_cockpit_screen_w} + ingame_mouse_x + ox;
    const int64_t py = int64_t{ingame_mouse_y} + oy;
    for (moveable_display& d : moveable_displays) {
        const int64_t right = int64_t{d.x} + d.width, bottom = int64_t{d.y} + d.height;
        // There is no break after a match, so displays that overlap under the pointer move
        // together.
        if (!(d.x < px && px < right && d.y < py && py < bottom))
            continue;
        // The bottom right corner, 20 pixels each way, resizes; the rest of the display drags. For
        // a display at 10, 10 sized 140 by 140, the resize area is 131 to 149 on both axes.
        if (right - 20 < px && bottom - 20 < py) {
            d.width += dx;
            d.height += dy;
        } else {
            d.x += dx;
            d.y += dy;
        }
        limit_moveable_display(d);
    }
}

// ---- Flight start and keys -------------------------------------------------------------------------

void initialise_mfds()
{
    note_call("initialise_mfds");
    left_mfd_display_mode = right_mfd_display_mode = 2;
    redraw_cockpit_switch(13);
    redraw_cockpit_switch(14);
    if (model_ground_check || skarn_on_carrier) {
        pilot_lhs_mfd_mode = mfd_page_checklist;
        pilot_rhs_mfd_mode = mfd_page_engine;
    } else {
        pilot_lhs_mfd_mode = mfd_page_stores;
        pilot_rhs_mfd_mode = mfd_page_radar;
    }
    current_useful_mfd_combo = 0;
    current_cursor_mfd = 1;
    // Must follow the page choice above, since it derives the cursor side from the two pages.
    update_current_cursor_mfd();
    // A later flight's failure must not bring back an earlier flight's pages.
    original_lhs_mfd = original_rhs_mfd = old_lhs_mfd = old_rhs_mfd = 0;
    lhs_flicker_timer = rhs_flicker_timer = 0;
    initialise_generic_menu_mfds();
    initialise_stores_management_system_mfd();
    initialise_mfd_harm();
    initialise_mfd_maverick();
    initialise_mfd_checklist();
    initialise_mfd_spin_recovery();
    // The previous flight's display object is released before the pointer is replaced; afterwards
    // it would no longer be reachable from here.
    Mfd_flir_display__destroy(global_mfd_flir_display);
    global_mfd_flir_display = Mfd_flir_display__construct(&flir_display);
    initialise_mfd_slam();
    initialise_mfd_slam_missile();
    initialise_laser_designator();
    MFD_WIDTH = MFD_HEIGHT = cockpit_scaled(70);
    const moveable_display& l = moveable_displays[0];
    const moveable_display& r = moveable_displays[1];
    pilot_lhs_mfd_viewport = {l.x, l.y, l.width, l.height};
    pilot_rhs_mfd_viewport = {r.x, r.y, r.width, r.height};
    // The HOTAS displays take their position from the layout but a fixed scaled size of 140, not
    // the layout's width and height.
    add_hotas_display(0, l.x, l.y, cockpit_scaled(140), cockpit_scaled(140));
    add_hotas_display(1, r.x, r.y, cockpit_scaled(140), cockpit_scaled(140));
    map_palette_start_colour = 212;
    mfd_left_brightness = mfd_right_brightness = 0.5f;
    mfd_left_contrast = mfd_right_contrast = 0.9f;
    show_mfds_on_outside_view = 0;
}

void deinitialise_mfds() { note_call("deinitialise_mfds"); }

// Scan codes of the page keys.
constexpr int32_t scan_left_bracket = 0x1A, scan_right_bracket = 0x1B;

static int32_t press_mfd_letter(int32_t key_code)
{
    // The full key code is handed on, modifiers included, because the same letters are registered
    // under three modifier pairs.
    emulate_mouse_click_on_mfd_buttons(key_code);
    return 1;
}

void register_mfd_keys()
{
    note_call("register_mfd_keys");
    register_key(scan_left_bracket, change_lhs_display);
    // Ctrl goes to the same handler as the plain key; change_display reads it from the key code
    // and cycles backwards.
    register_key(KEY_CTRL | scan_left_bracket, change_lhs_display);
    register_key(scan_right_bracket, change_rhs_display);
    register_key(KEY_CTRL | scan_right_bracket, change_rhs_display);
    register_key(KEY_SHIFT | scan_right_bracket, select_next_useful_mfd_combo);
    register_key(KEY_CTRL | KEY_SHIFT | scan_right_bracket, select_previous_useful_mfd_combo);
    for (uint8_t scan : mfd_letter_scan_codes) {
        register_key(KEY_CTRL | KEY_SHIFT | scan, press_mfd_letter);
        register_key(KEY_ALT | KEY_SHIFT | scan, press_mfd_letter);
        register_key(KEY_ALT | KEY_CTRL | scan, press_mfd_letter);
    }
}

} // namespace skarn
