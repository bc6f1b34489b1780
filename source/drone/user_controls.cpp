// source/drone/user_controls.cpp
#include "source/drone/user_controls.h"
#include <algorithm>
#include <cmath>
#include "library/system/keyboard.h"
#include "platform/process.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/calllog.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/ufc/ufc.h"
#include "source/controls.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/deck_crew.h"
#include "source/drone/drone.h"
#include "source/drone/steam.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/sound/gamefx.h"
#include "source/sound/speech.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Holds the switch states of the aircraft's secondary controls and moves the parts they command.
// Key handlers check faults and conditions and then only change a state; the update functions move
// the angles by a time-scaled step, advance the state on arrival and drive lights, sounds and
// messages. The gear runs 0 up, 1 doors opening, 2 legs lowering, 3 down, 4 legs raising, 5 doors
// closing. A command given while a part is moving is mostly ignored, so a move runs to its end
// before it can be reversed.
int32_t uc_state;
// 0 is up, 1 lowering, 2 down, 3 raising; the speedbrake and the take-off surfaces use the same
// four-step cycle.
int32_t arrestor_hook_state;
int32_t flaps_state;
int32_t speedbrake_state;
int32_t takeoff_control_surface_state;
int32_t aoa_stabiliser_state;
int32_t wheelbrake_state;
// 0 is free, 1 the launch bar coming down, 2 linked, 3 fired.
int32_t catapult_state;
double uc_main_angle = 1.0;

namespace {

// Pilot's speech rows and effects of the switches.
enum : int32_t {
    pilot_gear_down = 37, pilot_gear_up = 38, pilot_hook_down = 39, pilot_hook_up = 40,
    sound_gear_legs = 45, sound_gear_doors = 46, sound_aoa_stabiliser = 47,
};

void control_message(const char* text) { add_comms_panel_message(text, control_message_priority, control_message_life); }

// A control with its own fault bit set, or with every control jammed, reports it and stays.
bool jammed(int32_t fault_bit, const char* text)
{
    if (!skarn_fault_bit(fault_bit) && !skarn_fault_bit(fault_controls_jammed)) return false;
    add_comms_panel_message(text, jammed_message_priority, control_message_life);
    return true;
}

// From a rest state a toggle starts the move toward the other: 0 -> 1, 2 -> 3.
bool start_move(int32_t& state)
{
    // The odd states are moves in progress and are refused; the matching update function ends them
    // by setting 2 or 0.
    if (state == 0 || state == 2) {
        state++;
        return true;
    }
    return false;
}

constexpr const char* flap_messages[3] = {"FLAPS AUTO", "FLAPS HALF", "FLAPS FULL"};

// The state indexes flap_messages, so it must be 0 to 2. The jam test comes first, so jammed flaps
// keep their old setting.
void set_flaps(int32_t state)
{
    if (jammed(fault_flaps, "FLAPS JAMMED")) return;
    flaps_state = state;
    control_message(flap_messages[state]);
}

// Wraps a plain operation in the form register_key takes. The operation is a template argument, so
// each one gets a handler function of its own and the key argument can be ignored.
template <void (*operation)()> int32_t key_call(int32_t)
{
    operation();
    return 1;
}

} // namespace

// Acts only from the two rest states, 0 and 3, and starts the move that update_undercarriage then
// carries through.
void operate_skarn_landing_gear()
{
    if (jammed(fault_gear_damage, "GEAR JAMMED")) return;
    // With the model's ground check set, the lever does nothing and gives no message.
    if (model_ground_check) return;
    if (uc_state == 0) {
        // The speed limit applies to lowering only, and the autoland is exempt from it.
        if (model_airspeed >= 325 && !autoland_on) {
            control_message("SPEED TOO HIGH");
            return;
        }
        play_random_pilot_sample(pilot_gear_down, -1);
        uc_state = 1;
        play_sound_effect(sound_gear_doors);
        control_message("GEAR DOORS OPENING");
        // Lowering the gear also drops the weapon selection and disarms; raising it does not bring
        // them back.
        currently_armed_pod = -1;
        armed = 0;
        current_weapon = 0;
        // The legs stay up behind the doors (zeroing their angle here would show them down
        // through the closed doors and end the lowering a frame after it began); they come
        // down at the leg rate once the doors are open.
    } else if (uc_state == 3) {
        play_random_pilot_sample(pilot_gear_up, -1);
        uc_state = 4;
        play_sound_effect(sound_gear_legs);
        control_message("GEAR RAISING");
        toggle_gear_light_off();
    }
}

void switch_gear_up()
{
    // Tests for the locked-down state first, so pressing the key again cannot turn the request
    // into a lowering.
    if (uc_state == 3) operate_skarn_landing_gear();
}

void switch_gear_down()
{
    if (uc_state == 0) operate_skarn_landing_gear();
}

// Only the state is written. The next update_undercarriage snaps the doors and legs to match if it
// is 0 or 3, and otherwise moves them on from where they are.
void set_gear_state(int32_t state) { uc_state = state; }
int32_t get_gear_state() { return uc_state; }

void skarn_toggle_arrestor_hook()
{
    if (jammed(fault_hook, "ARRESTOR HOOK JAMMED")) return;
    if (arrestor_hook_state == 0) {
        play_random_pilot_sample(pilot_hook_down, -1);
        arrestor_hook_state = 1;
        control_message("HOOK LOWERING");
    } else if (arrestor_hook_state == 2) {
        play_random_pilot_sample(pilot_hook_up, -1);
        arrestor_hook_state = 3;
        control_message("HOOK RETRACTING");
        // The light goes out as soon as retraction starts, while on lowering it waits until
        // update_arrestor_hook sees the hook fully down.
        toggle_hook_light_off();
    }
}

void switch_hook_up()
{
    if (arrestor_hook_state == 2) skarn_toggle_arrestor_hook();
}

void switch_hook_down()
{
    if (arrestor_hook_state == 0) skarn_toggle_arrestor_hook();
}

// Adding 2 modulo 3 steps back without going negative: full to half, half to auto, and auto wraps
// round to full.
void toggle_flap_switch_up() { set_flaps((flaps_state + 2) % 3); }
void toggle_flap_switch_down() { set_flaps((flaps_state + 1) % 3); }

// With three positions in a ring, the wanted one is always a single step away, so one toggle
// reaches it with one message. Nothing happens if it is already set.
void switch_flaps_auto()
{
    if (flaps_state == 1) toggle_flap_switch_up();
    else if (flaps_state == 2) toggle_flap_switch_down();
}

void switch_flaps_full()
{
    // From auto, the upward step wraps straight to full without passing through half.
    if (flaps_state == 0) toggle_flap_switch_up();
    else if (flaps_state == 1) toggle_flap_switch_down();
}

void switch_flaps_half()
{
    if (flaps_state == 0) toggle_flap_switch_down();
    else if (flaps_state == 2) toggle_flap_switch_up();
}

int32_t get_flaps_state() { return flaps_state; }

void skarn_toggle_speedbrake()
{
    if (jammed(fault_speedbrake, "SPEEDBRAKE JAMMED")) return;
    start_move(speedbrake_state);
}

void skarn_toggle_takeoff_control_surfaces() { start_move(takeoff_control_surface_state); }

void skarn_toggle_aoa_stabiliser()
{
    if (start_move(aoa_stabiliser_state)) play_sound_effect(sound_aoa_stabiliser);
}

// The brakes have no travel, so the state flips at once between 0 and 1. update_catapult_link also
// calls this to release them when the launch bar links.
void skarn_toggle_wheelbrake()
{
    if (jammed(fault_controls_jammed, "WHEELBRAKES JAMMED")) return;
    if (wheelbrake_state == 0) {
        wheelbrake_state = 1;
        toggle_wheelbrake_light_on();
    } else {
        wheelbrake_state = 0;
        toggle_wheelbrake_light_off();
    }
    play_ping_clik_sound();
}

int32_t get_wheelbrake_state() { return wheelbrake_state; }

void skarn_toggle_catapult()
{
    // Set on each press, whatever the catapult state, unless a carrier accident is already
    // flagged.
    if (!carrier_accident) special_prevention_flag = 1;
    if (catapult_state == 0) {
        catapult_state = 1;
    } else if (catapult_state == 2) {
        // Firing needs both engines running and then the shooter's signal; if either is missing,
        // the state stays at 2 and the key can be tried again.
        if (!model_left_engine_running || !model_right_engine_running) {
            control_message("START YOUR ENGINES");
        } else if (check_catapult_clear()) {
            catapult_state = 3;
            platform::trace("catapult fired");
        } else {
            platform::trace("catapult not fired: the shooter has not signalled");
        }
    }
}

void skarn_jump_to_catapult()
{
    if (!model_above_carrier || catapult_state != 0) return;
    // Without a catapult of its own the player has nowhere to be put.
    int32_t own = user_drone_aircraft_specific_data.catapult;
    // The range test comes before the array is indexed. Catapult 1 must be empty as well as the
    // player's own: with own at 2, an occupant on either 1 or 2 blocks the jump.
    bool free = own >= 0 && own < 4 && !carrier_contents.catapults[own].occupied && !carrier_contents.catapults[1].occupied;
    bool still = std::fabs(model_speed_relative_to_surface) < 0.2;
    // Written on a refusal too, so an earlier request does not stay set once the conditions have
    // gone.
    model_jump_to_catapult = free && user_can_now_jump_to_cat && still ? 1 : 0;
    // The command has no word for the player; a script waits on these lines.
    if (model_jump_to_catapult)
        platform::trace("catapult jump");
    else
        platform::trace("catapult jump refused: %s", !user_can_now_jump_to_cat ? "the wingman launches first"
                                                     : !free                   ? "the catapult is taken"
                                                                               : "the aircraft is moving");
}

// These are binary angles, where a full turn is 2^32; cat_link_angle below is in radians.
int32_t uc_outer_doors_angle, uc_inner_doors_angle, spdbrk_angle, takeoff_control_surface_angle, ahook_angle;
double cat_link_angle;

namespace {

// 2^32 / 360 rounded up. As a signed 32-bit product it holds up to 179 whole degrees; 180 would
// overflow.
constexpr int32_t binary_degree = 11930465;
constexpr int32_t deg90 = 0x40000000;
constexpr int32_t inner_doors_open = 100 * binary_degree;
constexpr int32_t inner_doors_open_over_pod = 81 * binary_degree;
constexpr int32_t large_pod_sensor = 7;
// 135 degrees in radians.
constexpr double launch_bar_down = 2.3562;
constexpr int32_t launch_bar_switch = 21;
// The displayed flight values under which a raised gear flashes its light: on an approach.
constexpr double approach_radar_altitude = 1920000.0, approach_vertical_speed = -250.0, approach_airspeed = 175.0;
// The raised hook rests at a negative angle, so its travel crosses zero on the way down.
constexpr int32_t hook_up_angle = -15 * binary_degree;

// The secondary controls' rate: 45 degrees a second, sped up with the time.
int32_t door_step()
{
    // Adding 2 before dividing by 4 rounds to nearest: a delta_time of 10 gives 3, and 6 at double
    // time. The 64-bit product and the cap keep a long accelerated frame from wrapping to a
    // negative step.
    int64_t step = (int64_t{delta_time} + 2) / 4 * accelerated_time;
    return static_cast<int32_t>(std::min<int64_t>(step, INT32_MAX));
}
double leg_step() { return frame_time * 0.7853981633975 * accelerated_time; }

int32_t hook_down_angle()
{
    // With gear damage on the carrier the hook can only drop to 3 degrees instead of 60.
    bool deck_fault = skarn_fault_bit(fault_gear_damage) && skarn_on_carrier;
    return (deck_fault ? 3 : 60) * binary_degree;
}

// The opening shrinks linearly with speed, from 90 degrees at rest to 30 at 129600 and above; at
// 64800 it is 30 + 30 = 60. Without a player drone the speed counts as 0, which gives the full 90.
int32_t speedbrake_limit()
{
    int32_t s = user_drone ? get_drone_speed(user_drone) : 0;
    if (s <= 0) return deg90;
    if (s >= 129600) return 30 * binary_degree;
    return 30 * binary_degree + static_cast<int32_t>(60.0 * binary_degree * (129600 - s) / 129600);
}

// Moves an angle toward a bound by a step, stopping on it; true on arrival.
bool move_to(int32_t& angle, int32_t bound, int32_t step)
{
    // The sum is made in 64 bits so that a large step cannot overflow before it is cut off at the
    // bound. From 85 degrees toward 90 with a step of 10, the angle stops at 90 and arrival is
    // reported. An angle already on its bound also counts as arrived.
    int64_t next = angle < bound ? std::min<int64_t>(int64_t{angle} + step, bound)
                                 : std::max<int64_t>(int64_t{angle} - step, bound);
    angle = static_cast<int32_t>(next);
    return angle == bound;
}

} // namespace

int32_t inner_doors_limit()
{
    // The large sensor pod on station 2 limits the inner doors to 81 degrees instead of 100.
    return vek_sensors.station[2].type == large_pod_sensor ? inner_doors_open_over_pod : inner_doors_open;
}

namespace {

void three_gear_lights(int32_t on)
{
    if (on) {
        toggle_nose_light_on();
        toggle_left_light_on();
        toggle_right_light_on();
    } else {
        toggle_nose_light_off();
        toggle_left_light_off();
        toggle_right_light_off();
    }
}

// The gear lights follow the gear once it has stepped.
void update_gear_lights(int32_t previous_state)
{
    static int32_t previous_flash;
    int32_t flash = hud_flash_25_value;
    switch (uc_state) {
    case 0: {
        if (previous_state != 0) {
            three_gear_lights(0);
            if (auto_fence_check) ew_mode = 1;
        }
        const cockpit_display_record& v = cockpit_display_values;
        // All three limits must hold. A vertical speed below -250 means descending faster than
        // that, since descent is negative.
        bool approach = v.radar_altitude < approach_radar_altitude && v.vertical_velocity < approach_vertical_speed &&
                        v.airspeed < approach_airspeed;
        if (approach && flash) toggle_gear_light_on();
        else toggle_gear_light_off();
        break;
    }
    case 3:
        if (previous_state != 3) {
            three_gear_lights(1);
            if (auto_fence_check) ew_mode = 2;
        }
        toggle_gear_light_on();
        break;
    default:
        // While the gear is moving, the three lamps blink together and are switched only when the
        // flash value changes.
        if (flash != previous_flash) three_gear_lights(flash ? 1 : 0);
        break;
    }
    // Kept in the rest states too, so that a new move compares against the last frame's flash
    // value.
    previous_flash = flash;
}

} // namespace

void update_undercarriage()
{
    static int32_t previous_uc_state;
    if (skarn_fault_bit(fault_gear_damage) || skarn_fault_bit(fault_controls_jammed)) {
        // A gear or control fault turns a raise in progress back into a lowering: closing doors
        // reopen and rising legs go down again from where they are. This comes before the switch,
        // so the reversal takes effect in the same frame.
        if (uc_state == 5) uc_state = 1;
        else if (uc_state == 4) uc_state = 2;
    }
    int32_t d = door_step();
    switch (uc_state) {
    case 0:
        uc_outer_doors_angle = uc_inner_doors_angle = 0;
        uc_main_angle = 1.0;
        break;
    case 1: {
        // Both results are stored before they are tested so that both doors move on each frame;
        // joining the calls with && would hold the inner door until the outer had arrived. The
        // outer needs 90 degrees and the inner up to 100, so the inner usually finishes last.
        bool outer = move_to(uc_outer_doors_angle, deg90, d);
        bool inner = move_to(uc_inner_doors_angle, inner_doors_limit(), d);
        if (outer && inner) {
            uc_state = 2;
            control_message("GEAR LOWERING");
            play_sound_effect(sound_gear_legs);
        }
        break;
    }
    case 2:
        uc_main_angle -= leg_step();
        if (uc_main_angle <= 0) {
            uc_main_angle = 0;
            control_message("GEAR DOWN");
            toggle_gear_light_on();
            if (skarn_on_carrier) toggle_bar_green_light_on();
            uc_state = 3;
        }
        break;
    case 3:
        // Reapplied on each frame, so a state set directly to 3 shows gear down at once, and the
        // inner doors follow a change of pod.
        uc_outer_doors_angle = deg90;
        uc_inner_doors_angle = inner_doors_limit();
        uc_main_angle = 0;
        break;
    case 4:
        uc_main_angle += leg_step();
        if (uc_main_angle >= 1.0) {
            uc_main_angle = 1.0;
            uc_state = 5;
            control_message("GEAR DOORS CLOSING");
            play_sound_effect(sound_gear_doors);
        }
        break;
    case 5:
        // The doors can close from different angles, so the gear counts as up only when both have
        // reached zero.
        move_to(uc_outer_doors_angle, 0, d);
        move_to(uc_inner_doors_angle, 0, d);
        if (uc_outer_doors_angle < 1 && uc_inner_doors_angle < 1) {
            control_message("GEAR UP");
            uc_state = 0;
        }
        break;
    default: break;
    }
    // Runs after the switch, so a state reached in this frame gets its lights now, and before the
    // previous state is overwritten.
    update_gear_lights(previous_uc_state);
    previous_uc_state = uc_state;
}

void update_speedbrake()
{
    static int32_t previous_state;
    // Taken afresh on each frame: an extended brake is pressed in as speed rises and opens further
    // as it falls.
    int32_t limit = speedbrake_limit();
    if (speedbrake_state == 1) {
        // The light changes on the first frame of a move, not when the brake arrives.
        if (previous_state != 1) toggle_speedbrake_light_on();
        if (move_to(spdbrk_angle, limit, door_step())) speedbrake_state = 2;
    } else if (speedbrake_state == 3) {
        if (previous_state != 3) toggle_speedbrake_light_off();
        if (move_to(spdbrk_angle, 0, door_step())) speedbrake_state = 0;
    } else {
        spdbrk_angle = speedbrake_state == 2 ? limit : 0;
    }
    // If the limit has dropped during a retraction, this pulls the brake inside it at once.
    spdbrk_angle = std::clamp(spdbrk_angle, 0, limit);
    previous_state = speedbrake_state;
}

void update_takeoff_control_surfaces()
{
    int32_t& angle = takeoff_control_surface_angle;
    if (takeoff_control_surface_state == 1) {
        if (move_to(angle, deg90, door_step())) takeoff_control_surface_state = 2;
    } else if (takeoff_control_surface_state == 2) {
        angle = deg90;
    } else if (takeoff_control_surface_state == 3) {
        if (move_to(angle, 0, door_step())) takeoff_control_surface_state = 0;
    }
}

void update_arrestor_hook()
{
    int32_t down = hook_down_angle();
    if (arrestor_hook_state == 1) {
        if (move_to(ahook_angle, down, door_step())) {
            arrestor_hook_state = 2;
            toggle_hook_light_on();
        }
    } else if (arrestor_hook_state == 3) {
        if (move_to(ahook_angle, hook_up_angle, door_step())) arrestor_hook_state = 0;
    }
    // If the down limit falls to 3 degrees while the hook is lowered, the angle is cut back to it.
    // The clamp does not lower the hook again when the limit returns to 60.
    ahook_angle = std::clamp(ahook_angle, hook_up_angle, down);
}

// Lines for a script that flies the launch: the catapult free for the jump, the shooter's signal.
static void trace_catapult_signals()
{
    // Each line is traced when its condition becomes true and not again until it has been false in
    // between.
    static int32_t jump_allowed = -1, signalled = -1;
    int32_t allowed = user_can_now_jump_to_cat && catapult_state == 0 && model_above_carrier;
    if (allowed != jump_allowed && allowed)
        platform::trace("catapult free for the jump");
    jump_allowed = allowed;
    // The shooter's check is called only once the bar is linked, because && stops at the state
    // test.
    int32_t clear = catapult_state == 2 && check_catapult_clear();
    if (clear != signalled && clear)
        platform::trace("catapult hooked up, the shooter signals");
    signalled = clear;
}

// Swings the launch bar down in state 1, holds it down in 2 and 3, and lets it rise again in 0. At
// 0.785 radians a second, the 2.3562 of travel takes about three seconds at normal time.
void update_catapult_link()
{
    static int32_t previous_state;
    trace_catapult_signals();
    double step = frame_time * 0.785 * accelerated_time;
    if (catapult_state == 0) {
        cat_link_angle = std::max(0.0, cat_link_angle - step);
    } else if (catapult_state == 1) {
        // Moves the cockpit switch along when the catapult was started by key; if the switch is
        // already down, it is left alone.
        if (previous_state != 1 && LAUNCH_BAR_Position == 0) {
            LAUNCH_BAR_Position = 1;
            toggle_bar_green_light_on();
            redraw_cockpit_switch(launch_bar_switch);
            play_ping_clik_sound();
        }
        cat_link_angle += step;
        if (cat_link_angle >= launch_bar_down) {
            cat_link_angle = launch_bar_down;
            // Leaving state 1 here makes the linking steps below run once for each hook-up.
            catapult_state = 2;
            platform::trace("catapult launch bar linked");
            toggle_bar_green_light_off();
            toggle_bar_red_light_on();
            // The call is a toggle, so it is made only when the brakes are on; otherwise it would
            // set them.
            if (wheelbrake_state) skarn_toggle_wheelbrake();
            int32_t own = user_drone_aircraft_specific_data.catapult;
            // Marks the player's catapult as taken, which is what skarn_jump_to_catapult tests
            // before allowing a jump.
            if (own >= 0 && own < 4) carrier_contents.catapults[own].occupied = 1;
            carrier_contents.stations[14].launch_bar = carrier_contents.stations[15].launch_bar = 1;
        }
    } else {
        cat_link_angle = launch_bar_down;
    }
    previous_state = catapult_state;
}

int32_t get_speedbrake_angle() { return spdbrk_angle; }
int32_t get_arrestor_hook_angle() { return ahook_angle; }

void register_user_drone_keys()
{
    note_call("register_user_drone_keys");
    // The modifiers are combined into the key code, so one key can carry several commands: 0x2E
    // works the catapult with Shift and the jump with Ctrl. The Shift+Alt keys each ask for a
    // fixed position, while the gear, hook and speedbrake keys without modifiers toggle.
    constexpr int32_t shift_alt = KEY_SHIFT | KEY_ALT;
    register_key(0x22, key_call<operate_skarn_landing_gear>);
    register_key(0x1F, key_call<skarn_toggle_speedbrake>);
    register_key(0x11, key_call<skarn_toggle_wheelbrake>);
    register_key(0x23, key_call<skarn_toggle_arrestor_hook>);
    register_key(KEY_SHIFT | 0x2E, key_call<skarn_toggle_catapult>);
    register_key(KEY_CTRL | 0x2E, key_call<skarn_jump_to_catapult>);
    register_key(KEY_CTRL | 0x21, key_call<toggle_flap_switch_up>);
    register_key(KEY_SHIFT | 0x21, key_call<toggle_flap_switch_down>);
    register_key(shift_alt | 0x0C, key_call<switch_gear_up>);
    register_key(shift_alt | 0x0D, key_call<switch_gear_down>);
    register_key(shift_alt | 0x1A, key_call<switch_hook_up>);
    register_key(shift_alt | 0x1B, key_call<switch_hook_down>);
    register_key(shift_alt | 0x09, key_call<switch_flaps_auto>);
    register_key(shift_alt | 0x0A, key_call<switch_flaps_full>);
    register_key(shift_alt | 0x0B, key_call<switch_flaps_half>);
}

void handle_wheels_touching_ground()
{
    // Goes on only when the aircraft is low, descending and has the first gear_down entry set;
    // level or climbing flight returns here. That one entry decides for all three wheels.
    if (cockpit_display_values.radar_altitude > 5120 || !cockpit_display_values.gear_down[0] ||
        cockpit_display_values.vertical_velocity >= 0)
        return;
    for (int32_t wheel = 0; wheel < 3; wheel++) draw_tire_smoke_and_play_touchdown_sample_check(wheel);
}

void draw_tire_smoke_and_play_touchdown_sample_check(int32_t) {}

} // namespace skarn
