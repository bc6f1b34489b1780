// source/avionics/gforce.cpp
#include "source/avionics/gforce.h"

#include <cmath>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/nightvis.h"
#include "library/fx/overlay.h"
#include "library/maths/random.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/menus/gameflow.h"
#include "source/models/model.h"
#include "source/visual.h"

namespace skarn {

// Turns the pilot's load, height and cabin faults into full-screen fades, and keeps the
// night-vision goggles in step with their picture. In each frame update_g_force_effects moves the
// faders by frame_time, adds the two black ones and stores clamped levels in lib_black_out and
// lib_red_out, which draw_gforce_effects reads later. The g black-out also sets the loss of
// control, and that flag in turn changes how fast the black-out drains in the next frame. The
// night-vision functions share the night_vision flag and pass its changes on through
// apply_night_vision. init_gforce_faders and reset_night_vision set the starting state.
int32_t g_force_effects_on;
float g_force_blackout_val;
float g_force_redout_val;
float pressure_blackout_val;
float pressure_blackout_rate;
float blackout_val;
int32_t pressure_fail_time;
int32_t pressure_failure_noted;
int32_t lost_control_due_to_gforce;
int32_t regain_control_time;
int32_t night_vision;

// Heights are in 1/256 ft: 12000 x 256 = 3072000.
static constexpr int32_t oxygen_reference = 3072000;        // 12,000 ft
// Above the 1.0 at which the screen is fully black, so after a long lack of oxygen the fader must
// first drain by 0.6 before the picture starts to return.
static constexpr float oxygen_full = 1.6f;
static constexpr int32_t blackout_control_time = 2000;      // 10 s
// Above this load the build-up divisor 250 / g - (g - 5) would reach 0 and turn negative;
// the build-up keeps the rate it has here.
static constexpr double highest_build_up_g = 18.0;
// The light level from which the goggles are worn at flight start.
static constexpr double night_light_level = 0.65 * 2147483647.0;

// ---- G-force and oxygen ------------------------------------------------------------------------

void init_gforce_faders()
{
    note_call("init_gforce_faders");
    pressure_blackout_rate = 0;
    pressure_blackout_val = 0;
    pressure_fail_time = 0;
    blackout_val = 0;
    g_force_blackout_val = 0;
    g_force_redout_val = 0;
    lost_control_due_to_gforce = 0;
    regain_control_time = 0;
    // From the preference at every flight start, so that a deathmatch does not leave the effects
    // on for the flights after it.
    g_force_effects_on = gforce_effects ? 1 : 0;
    // Comes after the preference so that a deathmatch overrides it.
    if (get_game_flow() == game_flow_deathmatch)
        g_force_effects_on = 1;
}

void deinit_gforce_faders()
{
    note_call("deinit_gforce_faders");
}

static void handle_pressure_failure()
{
    // Clearing the note when the fault is gone makes a later pressure loss draw a fresh time.
    if (!skarn_fault_bit(fault_cabin_pressure)) {
        pressure_failure_noted = 0;
        return;
    }
    // The time is drawn once per loss; drawing it in each frame would keep pushing the failure
    // away.
    if (!pressure_failure_noted) {
        pressure_failure_noted = 1;
        // Two 15-bit draws: one alone never passes 32,767 and would cut the 2 to 10 minutes short.
        const uint32_t draw = static_cast<uint32_t>(skarn::rand()) << 15 | static_cast<uint32_t>(skarn::rand());
        // At 200 ticks a second this is 120 s plus up to just under 480 s. A draw of 100000 leaves
        // 4000, so the oxygen fails after 28000 ticks, or 140 s.
        pressure_fail_time = game_clock_time + 24000 + static_cast<int32_t>(draw % 96000u);
    }
    if (!skarn_fault_bit(fault_oxygen) && game_clock_time > pressure_fail_time)
        set_skarn_fault_bit(fault_oxygen, 1);
}

static void handle_oxygen_failure()
{
    if (!skarn_fault_bit(fault_oxygen) || !user_drone)
        return;
    const int32_t z = user_drone->position.z;
    // Exactly at the reference height the fader holds, and the division by d squared below is
    // skipped.
    if (z == oxygen_reference) {
        pressure_blackout_rate = 0;
        return;
    }
    const float d = static_cast<float>(std::fabs(static_cast<double>(z) - oxygen_reference) / 256000.0);
    // d is the distance from 12,000 ft in thousands of feet, and the rate grows with its square.
    // At 22,000 ft d is 10 and the divisor 97.2; at 32,000 ft d is 20 and the fade runs four times
    // as fast. The rate is positive on both sides of the reference, and the branches below choose
    // the direction.
    pressure_blackout_rate = static_cast<float>(frame_time / (9720.0 / (static_cast<double>(d) * d)) * accelerated_time);
    if (z > oxygen_reference) {
        // The step is compared with the room left, so the fader lands on its limit without
        // overshooting: at 1.5 a step of 0.2 sets 1.6. The descent does the same towards 0.
        if (pressure_blackout_rate < oxygen_full - pressure_blackout_val)
            pressure_blackout_val += pressure_blackout_rate;
        else
            pressure_blackout_val = oxygen_full;
    } else {
        if (pressure_blackout_rate < pressure_blackout_val)
            pressure_blackout_val -= pressure_blackout_rate;
        else
            pressure_blackout_val = 0;
    }
}

static void update_blackout_calculations()
{
    const double g = model_g_force;
    float v = g_force_blackout_val;
    if (g >= 5) {
        const double gb = g > highest_build_up_g ? highest_build_up_g : g;
        // The build-up quickens with load: at normal time the divisor is 50 at 5 g and about 33.7
        // at 7 g. Capping the load at 18 keeps it positive, at about 0.89.
        const float build_up = static_cast<float>((250.0 / gb - (gb - 5.0)) / accelerated_time);
        const float limit = static_cast<float>(0.33 * (g - 5.0));
        // The fader climbs to the limit and then hovers around it, draining above and building
        // below. At 7 g the limit is 0.66. The limit passes 0.5, where control is lost, at about
        // 6.5 g.
        if (v > limit) {
            // After a loss of control the fixed divisor of 40 makes the drain slower for loads up
            // to about 12 g; at 7 g the normal divisor is 14.7.
            const double drain = lost_control_due_to_gforce ? 40.0 : (g - 4.0) * 4.9;
            v = static_cast<float>(v - frame_time / drain);
        } else {
            v = static_cast<float>(v + frame_time / build_up);
        }
    } else {
        // With control lost, the slow divisor of 100 holds the darkness for longer. Otherwise the
        // divisor is 6 at 1 g, and a lower load clears the black-out faster.
        double h = 100.0;
        if (!lost_control_due_to_gforce) {
            h = g + 5.0;
            // At -5 g the divisor would be 0, and below that negative, which would add to the
            // black-out; the floor prevents both.
            if (h < 0.25)
                h = 0.25;
        }
        v = static_cast<float>(v - frame_time / h);
        if (v < 0)
            v = 0;
    }
    g_force_blackout_val = v;
}

static void update_redout_calculations()
{
    const double g = model_g_force;
    float v = g_force_redout_val;
    if (g <= -1) {
        // The minus sign makes the divisor positive for negative loads: at -2 g and normal time it
        // is 20, so twice the negative load reddens twice as fast.
        const float divisor = static_cast<float>(-40.0 / (g * accelerated_time));
        v = static_cast<float>(v + frame_time / divisor);
        // The cap stops short of 1, so the red overlay never reaches full strength.
        if (v > 0.95f)
            v = 0.95f;
        g_force_redout_val = v;
        return;
    }
    // At exactly 0 g the drain's divisor is infinite: the red-out holds.
    if (g == 0)
        return;
    // Positive load clears the red faster as it grows: the divisor is 8 at 1 g and 2 at 4 g.
    // Between -1 and 0 g it is -4 g, so -0.5 g gives 2.
    double d = g < 0 ? -4.0 * g : 8.0 / g;
    // The floor stops a load just below 0 from dividing by almost nothing: -0.05 g would give 0.2
    // and is held at 0.25.
    if (d <= 0.25)
        d = 0.25;
    v = static_cast<float>(v - frame_time / d);
    if (v < 0)
        v = 0;
    g_force_redout_val = v;
}

static void handle_loss_control()
{
    // The flag guard keeps the regain time from being moved on while control is already lost.
    if (!lost_control_due_to_gforce && g_force_blackout_val > 0.5f) {
        lost_control_due_to_gforce = 1;
        regain_control_time = game_clock_time + blackout_control_time;
    }
    // Control returns by time alone. If the black-out is still above 0.5, the test above takes
    // control away again in the next frame for another full period.
    if (lost_control_due_to_gforce && regain_control_time < game_clock_time) {
        lost_control_due_to_gforce = 0;
        regain_control_time = 0;
    }
}

void update_g_force_effects()
{
    // Runs before the oxygen step, so an oxygen failure set here already counts in this frame.
    handle_pressure_failure();
    handle_oxygen_failure();
    // The switch covers the g faders; the oxygen fader runs without regard to it.
    if (g_force_effects_on) {
        update_blackout_calculations();
        update_redout_calculations();
    }
    // The sum can exceed 1; blackout clamps the level it stores, while this variable keeps the
    // full value. Loss of control looks at the g part alone.
    blackout_val = pressure_blackout_val + g_force_blackout_val;
    blackout(blackout_val);
    redout(g_force_redout_val);
    handle_loss_control();
}

int32_t have_i_lost_control_due_to_gforce()
{
    return lost_control_due_to_gforce;
}

int32_t toggle_g_force_effects(int32_t)
{
    g_force_effects_on = g_force_effects_on ? 0 : 1;
    return 1;
}

int32_t is_viewmode_affected_by_gforce_effects()
{
    switch (view_mode) {
    case 0: case 1: case 8: case 13: case 14: case 15: case 16: case 18: case 19: case 21:
        return 1;
    case 2:
        // This view is affected only while its camera follows the user's own drone.
        return camera_drone == user_drone ? 1 : 0;
    default:
        return 0;
    }
}

void draw_gforce_effects()
{
    if (!is_viewmode_affected_by_gforce_effects())
        return;
    if (lib_black_out > 0)
        black_out_weather();
    else if (lib_red_out > 0)
        red_out_weather();
}

static float zero_to_one(float level)
{
    // NaN fails both comparisons and becomes 0, so it cannot reach the overlay.
    return level > 1.0f ? 1.0f : level > 0.0f ? level : 0.0f;
}

void blackout(float level)
{
    lib_black_out = zero_to_one(level);
}

void redout(float level)
{
    lib_red_out = zero_to_one(level);
}

// ---- Night vision ------------------------------------------------------------------------------

// Steps 1, 3 and 4 of the switching: the blinding bit, the picture and the HUD colour.
static void apply_night_vision()
{
    // Only bit 0 counts. The blinding flag follows this setting and not whether the goggles are
    // on.
    if (disable_pnvs_blinding & 1)
        game_visual_config.more_flags |= visual_no_blinding;
    else
        game_visual_config.more_flags &= static_cast<uint16_t>(~visual_no_blinding);
    if (night_vision)
        nightv_fx_on();
    else
        nightv_fx_off();
    adjust_hud_colour();
}

void switch_night_vision_to(int32_t on)
{
    // Must be stored before the call, since apply_night_vision reads it to choose the picture.
    night_vision = on;
    apply_night_vision();
}

void reset_night_vision()
{
    note_call("reset_night_vision");
    night_vision = 0;
    // The picture goes off with the goggles, so that a flight that starts with them off (a night
    // in the campaign) is not tinted by the last flight's.
    nightv_fx_off();
    game_visual_config.flags &= static_cast<uint16_t>(~visual_night_vision);
    initialise_night_vision_fx();
    // A lower light_level counts as day here: below 0.65 of the int32_t maximum the cockpit
    // switches go to day and the goggles stay off.
    if (game_visual_config.light_level < night_light_level) {
        turn_daynight_switches_to_day();
        switch_night_vision_to(0);
        return;
    }
    switch (get_game_flow()) {
    case game_flow_quick_start:
    case game_flow_training:
    case game_flow_single_missions:
    case game_flow_deathmatch:
        turn_daynight_switches_to_night();
        switch_night_vision_to(1);
        break;
    // In the dark, other flows keep the goggles off as set above and leave the cockpit's day and
    // night switches alone.
    default:
        break;
    }
}

int32_t toggle_night_vision(int32_t)
{
    if (skarn_fault_bit(fault_pnvs))
        add_comms_panel_message("PNVS FAIL", 3, 400);
    else
        night_vision = night_vision ? 0 : 1;
    apply_night_vision();
    return 1;
}

void draw_night_vision_effect()
{
    // Checked in each frame before drawing, so a failure during flight takes the goggles off
    // without a key press.
    if (skarn_fault_bit(fault_pnvs))
        switch_night_vision_to(0);
    if (night_vision && is_viewmode_affected_by_night_vision(view_mode))
        draw_night_vision_fx();
}

int32_t is_viewmode_affected_by_night_vision(int32_t)
{
    return 1;
}

} // namespace skarn
