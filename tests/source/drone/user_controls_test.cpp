// tests/source/drone/user_controls_test.cpp
#include "source/drone/user_controls.h"

#include <gtest/gtest.h>

#include <string>

#include "library/system/keyboard.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/ufc/ufc.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/weapons/weapons.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/displays.h"
#include "source/drone/carrier_control.h"
#include "source/drone/carrier_deck.h"
#include "source/drone/deck_crew.h"
#include "source/drone/steam.h"

using namespace skarn;

namespace {

// Maps no message to an empty string, so the cases can compare text and expect "" where a press
// must stay silent.
std::string message() { return last_comms_panel_message ? last_comms_panel_message : ""; }

// Runs drawn frames of a twentieth of a second until the gear state changes; their time.
double seconds_until_gear_leaves(int32_t state)
{
    // The time globals are set together: delta_time is the same twentieth as a fraction of
    // 0x7FFFFFFF, which truncates to 107374182. They stay set after the call.
    frame_time = 0.05;
    delta_time = static_cast<int32_t>(frame_time * 0x7FFFFFFF);
    accelerated_time = 1;
    int32_t frames = 0;
    // The limit of 1000 frames, 50 seconds, turns a gear that never moves on into a failed
    // expectation instead of an endless loop. The result is always a multiple of 0.05, hence the
    // tolerances of the callers.
    while (uc_state == state && frames < 1000) {
        update_undercarriage();
        frames++;
    }
    return frames * frame_time;
}

// Each case starts with every control at rest and no fault, as at flight start.
class user_controls : public ::testing::Test {
protected:
    // The controls are globals shared by all the cases. Whatever is not reset here, such as the
    // catapult state or the display values, has to be set or restored by the case that uses it.
    void SetUp() override
    {
        skarn_faults = {};
        uc_state = arrestor_hook_state = flaps_state = speedbrake_state = wheelbrake_state = 0;
        // 1.0 is the legs fully up, to match gear state 0.
        uc_main_angle = 1.0;
        takeoff_control_surface_state = aoa_stabiliser_state = 0;
        model_airspeed = model_ground_check = autoland_on = 0;
        last_comms_panel_message = nullptr;
    }
};

} // namespace

// The gear states run in a ring: 0 up, 1 doors opening, 2 legs lowering, 3 down, 4 legs raising, 5
// doors closing, and back to 0.
TEST_F(user_controls, gear_lowers_through_doors_and_legs_in_time)
{
    // One below the 325 at which gear_refusals expects the gear to be refused.
    model_airspeed = 324;
    // A pod and a weapon are armed beforehand, so that the values after the press show the
    // selection being dropped.
    currently_armed_pod = 2;
    armed = 1;
    current_weapon = 3;
    operate_skarn_landing_gear();
    EXPECT_EQ(uc_state, 1);
    EXPECT_EQ(message(), "GEAR DOORS OPENING");
    EXPECT_EQ(last_comms_panel_priority, 2);
    EXPECT_EQ(last_comms_panel_life, 400);
    EXPECT_EQ(currently_armed_pod, -1);
    EXPECT_EQ(armed, 0);
    EXPECT_EQ(current_weapon, 0);
    // The legs stay up while the doors open: the inner doors' 100 degrees at 45 a second.
    EXPECT_EQ(uc_main_angle, 1.0);
    // 100 / 45 is 2.22 seconds, which is no whole number of frames; the tolerance of one frame
    // covers the rounding.
    EXPECT_NEAR(seconds_until_gear_leaves(1), 2.22, 0.05);
    EXPECT_EQ(uc_main_angle, 1.0);
    EXPECT_EQ(message(), "GEAR LOWERING");
    // Then they come down at the leg rate.
    EXPECT_NEAR(seconds_until_gear_leaves(2), 1.27, 0.05);
    EXPECT_EQ(uc_state, 3);
    EXPECT_EQ(message(), "GEAR DOWN");
    EXPECT_EQ(lights_data[gear_light].state, 1);

    // Raised again: legs, then doors, then up with the light off.
    operate_skarn_landing_gear();
    EXPECT_EQ(uc_state, 4);
    EXPECT_EQ(message(), "GEAR RAISING");
    EXPECT_EQ(lights_data[gear_light].state, 0);
    // The time is not checked on the way up. Should the state not change, the helper gives up at
    // its limit and the expectations that follow fail.
    seconds_until_gear_leaves(4);
    EXPECT_EQ(message(), "GEAR DOORS CLOSING");
    seconds_until_gear_leaves(5);
    EXPECT_EQ(uc_state, 0);
    EXPECT_EQ(message(), "GEAR UP");
}

TEST_F(user_controls, gear_refusals)
{
    // A fault of -1 means none. An empty expected message means that the press is ignored without
    // a word.
    struct row {
        int32_t state, airspeed, autoland, ground, fault;
        int32_t expected_state;
        const char* expected_message;
    };
    // The first two rows differ only in autoland, which lifts the speed limit. A raised gear on
    // the ground and the four moving states ignore the press in silence, while either fault
    // answers with the jam message and leaves the gear up or down as it was.
    const row rows[] = {
        {0, 325, 0, 0, -1, 0, "SPEED TOO HIGH"},
        {0, 325, 1, 0, -1, 1, "GEAR DOORS OPENING"},
        {0, 100, 0, 1, -1, 0, ""},
        {1, 100, 0, 0, -1, 1, ""},
        {2, 100, 0, 0, -1, 2, ""},
        {4, 100, 0, 0, -1, 4, ""},
        {5, 100, 0, 0, -1, 5, ""},
        {0, 100, 0, 0, fault_gear_damage, 0, "GEAR JAMMED"},
        {3, 100, 0, 0, fault_controls_jammed, 3, "GEAR JAMMED"},
    };
    for (const row& r : rows) {
        // Names the failing row by state and speed: state 3 at 100 shows as 3100.
        SCOPED_TRACE(r.state * 1000 + r.airspeed);
        uc_state = r.state;
        model_airspeed = r.airspeed;
        autoland_on = r.autoland;
        model_ground_check = r.ground;
        skarn_faults = {};
        if (r.fault >= 0) set_skarn_fault_bit(r.fault, 1);
        // Cleared for each row, or a silent refusal would still show the text of the row before.
        last_comms_panel_message = nullptr;
        operate_skarn_landing_gear();
        EXPECT_EQ(uc_state, r.expected_state);
        EXPECT_EQ(message(), r.expected_message);
        if (r.fault >= 0) {
            // Jams are reported at priority 3, where the ordinary gear messages use 2.
            EXPECT_EQ(last_comms_panel_priority, 3);
        }
    }
}

TEST_F(user_controls, jammed_controls_report_at_every_press_and_keep_their_state)
{
    // Holding the function and the state as pointers lets one loop drive controls that share
    // nothing but this behaviour.
    struct row {
        int32_t fault;
        void (*press)();
        int32_t* state;
        const char* text;
    };
    // The general control fault jams the wheel brakes, hook and flaps here, and the hook and flaps
    // also have a fault of their own with the same text.
    const row rows[] = {
        {fault_hook, skarn_toggle_arrestor_hook, &arrestor_hook_state, "ARRESTOR HOOK JAMMED"},
        {fault_gear_damage, operate_skarn_landing_gear, &uc_state, "GEAR JAMMED"},
        {fault_speedbrake, skarn_toggle_speedbrake, &speedbrake_state, "SPEEDBRAKE JAMMED"},
        {fault_flaps, toggle_flap_switch_up, &flaps_state, "FLAPS JAMMED"},
        {fault_controls_jammed, skarn_toggle_wheelbrake, &wheelbrake_state, "WHEELBRAKES JAMMED"},
        {fault_controls_jammed, skarn_toggle_arrestor_hook, &arrestor_hook_state, "ARRESTOR HOOK JAMMED"},
        {fault_controls_jammed, toggle_flap_switch_down, &flaps_state, "FLAPS JAMMED"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.text);
        // Leaves exactly one fault set, so that a jam is put down to the fault named in the row.
        skarn_faults = {};
        set_skarn_fault_bit(r.fault, 1);
        for (int32_t press = 0; press < 3; press++) {
            // With the message cleared before each press, the second and third prove that it is
            // sent again and not just left standing.
            last_comms_panel_message = nullptr;
            r.press();
            EXPECT_EQ(message(), r.text);
            EXPECT_EQ(last_comms_panel_priority, 3);
            EXPECT_EQ(*r.state, 0);
        }
    }
}

// Both retracting states are tried, legs moving and doors closing. Only the final state matters,
// so the frames are run directly and not with the helper, which would stop at the first change.
TEST_F(user_controls, a_gear_jammed_while_retracting_comes_back_down)
{
    frame_time = 0.05;
    delta_time = static_cast<int32_t>(frame_time * 0x7FFFFFFF);
    accelerated_time = 1;
    for (int32_t state : {4, 5}) {
        uc_state = state;
        skarn_faults = {};
        set_skarn_fault_bit(fault_gear_damage, 1);
        // 200 frames are 10 seconds, well over the 2.22 and 1.27 seconds that a full lowering
        // takes.
        for (int32_t frame = 0; frame < 200; frame++) update_undercarriage();
        EXPECT_EQ(uc_state, 3) << state;
    }
}

TEST_F(user_controls, flap_switch_table)
{
    struct row {
        void (*press)();
        int32_t from, to;
        const char* text;
    };
    // 0 is AUTO, 1 HALF and 2 FULL. The up switch cycles 0, 2, 1, 0 and the down switch 0, 1, 2,
    // 0. The three direct selections say nothing when the flaps are already there.
    const row rows[] = {
        {toggle_flap_switch_up, 0, 2, "FLAPS FULL"},   {toggle_flap_switch_up, 1, 0, "FLAPS AUTO"},
        {toggle_flap_switch_up, 2, 1, "FLAPS HALF"},   {toggle_flap_switch_down, 0, 1, "FLAPS HALF"},
        {toggle_flap_switch_down, 1, 2, "FLAPS FULL"}, {toggle_flap_switch_down, 2, 0, "FLAPS AUTO"},
        {switch_flaps_auto, 1, 0, "FLAPS AUTO"},       {switch_flaps_auto, 2, 0, "FLAPS AUTO"},
        {switch_flaps_auto, 0, 0, ""},                 {switch_flaps_full, 0, 2, "FLAPS FULL"},
        {switch_flaps_full, 1, 2, "FLAPS FULL"},       {switch_flaps_full, 2, 2, ""},
        {switch_flaps_half, 0, 1, "FLAPS HALF"},       {switch_flaps_half, 2, 1, "FLAPS HALF"},
        {switch_flaps_half, 1, 1, ""},
    };
    for (const row& r : rows) {
        // The two states make a two-digit number: HALF to FULL shows as 12.
        SCOPED_TRACE(r.from * 10 + r.to);
        flaps_state = r.from;
        last_comms_panel_message = nullptr;
        r.press();
        EXPECT_EQ(get_flaps_state(), r.to);
        EXPECT_EQ(message(), r.text);
    }
    // Three presses of either return to AUTO.
    flaps_state = 0;
    for (int32_t i = 0; i < 3; i++) toggle_flap_switch_up();
    EXPECT_EQ(flaps_state, 0);
    for (int32_t i = 0; i < 3; i++) toggle_flap_switch_down();
    EXPECT_EQ(flaps_state, 0);
}

// These controls share four states: 0 at rest, 1 moving out, 2 out, 3 moving back. A toggle acts
// only in 0 and 2; the matching update step ends a movement.
TEST_F(user_controls, toggles_start_moves_only_from_rest_and_stepping_ends_them)
{
    frame_time = 0.05;
    delta_time = static_cast<int32_t>(frame_time * 0x7FFFFFFF);
    accelerated_time = 1;
    struct row {
        void (*toggle)();
        void (*step)();
        int32_t* state;
    };
    const row rows[] = {
        {skarn_toggle_speedbrake, update_speedbrake, &speedbrake_state},
        {skarn_toggle_takeoff_control_surfaces, update_takeoff_control_surfaces, &takeoff_control_surface_state},
        {skarn_toggle_arrestor_hook, update_arrestor_hook, &arrestor_hook_state},
    };
    for (const row& r : rows) {
        *r.state = 0;
        r.toggle();
        EXPECT_EQ(*r.state, 1);
        // A second press in mid-movement must neither reverse nor restart it.
        r.toggle();
        EXPECT_EQ(*r.state, 1);
        // Bounded at 100 frames, 5 seconds, so a movement that does not finish fails the next line
        // instead of hanging the test.
        for (int32_t frame = 0; frame < 100 && *r.state == 1; frame++) r.step();
        EXPECT_EQ(*r.state, 2);
        r.toggle();
        EXPECT_EQ(*r.state, 3);
        r.toggle();
        EXPECT_EQ(*r.state, 3);
        for (int32_t frame = 0; frame < 100 && *r.state == 3; frame++) r.step();
        EXPECT_EQ(*r.state, 0);
    }
    // The speed brake opens to 90 degrees at rest, its light on while out.
    skarn_toggle_speedbrake();
    for (int32_t frame = 0; frame < 100; frame++) update_speedbrake();
    // A full turn is 2^32 in these angles, so 0x40000000 is a quarter of it, 90 degrees.
    EXPECT_EQ(get_speedbrake_angle(), 0x40000000);
    EXPECT_EQ(lights_data[speedbrake_light].state, 1);
    // The hook goes down to 60 degrees with its light.
    skarn_toggle_arrestor_hook();
    EXPECT_EQ(message(), "HOOK LOWERING");
    for (int32_t frame = 0; frame < 100; frame++) update_arrestor_hook();
    // 11930465 is one degree, 2^32 / 360 rounded, so the expected angle is a multiple of the
    // rounded degree and not an exact sixth of a turn.
    EXPECT_EQ(get_arrestor_hook_angle(), 60 * 11930465);
    EXPECT_EQ(lights_data[hook_light].state, 1);
    // The stabiliser only starts its moves.
    skarn_toggle_aoa_stabiliser();
    EXPECT_EQ(aoa_stabiliser_state, 1);
    skarn_toggle_aoa_stabiliser();
    EXPECT_EQ(aoa_stabiliser_state, 1);
}

// Unlike the moving controls, the brake switches at once and needs no update step.
TEST_F(user_controls, wheel_brake_toggles_with_its_light)
{
    skarn_toggle_wheelbrake();
    EXPECT_EQ(get_wheelbrake_state(), 1);
    EXPECT_EQ(lights_data[wheelbrake_light].state, 1);
    skarn_toggle_wheelbrake();
    EXPECT_EQ(get_wheelbrake_state(), 0);
    EXPECT_EQ(lights_data[wheelbrake_light].state, 0);
}

// Goes through the real key map, so both the registration and the handler are covered.
TEST_F(user_controls, keys_call_their_operations)
{
    register_user_drone_keys();
    struct row {
        int32_t code;
        int32_t* state;
        int32_t from, to;
    };
    // Some codes toggle, others work in one direction only: 0x500C raises a lowered gear but
    // leaves a raised one at 0, and 0x500D lowers it but leaves a lowered one at 3.
    const row rows[] = {
        {0x22, &uc_state, 0, 1},           {0x1F, &speedbrake_state, 0, 1},
        {0x11, &wheelbrake_state, 0, 1},   {0x23, &arrestor_hook_state, 0, 1},
        {0x2021, &flaps_state, 0, 2},      {0x4021, &flaps_state, 0, 1},
        {0x500C, &uc_state, 3, 4},         {0x500D, &uc_state, 0, 1},
        {0x500C, &uc_state, 0, 0},         {0x500D, &uc_state, 3, 3},
        {0x501A, &arrestor_hook_state, 2, 3}, {0x501B, &arrestor_hook_state, 0, 1},
        {0x5009, &flaps_state, 2, 0},      {0x500A, &flaps_state, 0, 2},
        {0x500B, &flaps_state, 0, 1},      {0x402E, &catapult_state, 0, 1},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.code);
        *r.state = r.from;
        key_map_entry* key = get_keymap_for_this_key_call(r.code);
        // An unregistered code ends the test here, before the null entry is used.
        ASSERT_NE(key, nullptr);
        // The handler receives the code it was found under.
        key->handler(r.code);
        EXPECT_EQ(*r.state, r.to);
    }
}

TEST_F(user_controls, gear_lights_follow_the_gear_and_the_fence_check_sets_the_ew_mode)
{
    auto_fence_check = 1;
    ew_mode = 0;
    operate_skarn_landing_gear();
    // Moving: the three lights follow the display's flash.
    hud_flash_25_value = 1;
    // The flash value is set by hand, so a single update shows each half of the blink.
    update_undercarriage();
    EXPECT_EQ(lights_data[nose_gear_light].state, 1);
    hud_flash_25_value = 0;
    update_undercarriage();
    EXPECT_EQ(lights_data[left_gear_light].state, 0);
    seconds_until_gear_leaves(1);
    seconds_until_gear_leaves(2);
    // One more update with the flash value still 0: lights that are lit now are steady, no longer
    // following the flash.
    update_undercarriage();
    // With the automatic fence check on, gear down selects mode 2 and gear up selects mode 1.
    EXPECT_EQ(ew_mode, 2);
    for (cockpit_light l : {nose_gear_light, left_gear_light, right_gear_light, gear_light})
        EXPECT_EQ(lights_data[l].state, 1) << l;
    operate_skarn_landing_gear();
    seconds_until_gear_leaves(4);
    seconds_until_gear_leaves(5);
    EXPECT_EQ(ew_mode, 1);
    for (cockpit_light l : {nose_gear_light, left_gear_light, right_gear_light, gear_light})
        EXPECT_EQ(lights_data[l].state, 0) << l;
    // Up on an approach, the gear light flashes.
    cockpit_display_values.radar_altitude = 1000 * 256;
    // A descent at low height and low speed with the gear up counts as an approach.
    cockpit_display_values.vertical_velocity = -300;
    cockpit_display_values.airspeed = 150;
    hud_flash_25_value = 1;
    update_undercarriage();
    EXPECT_EQ(lights_data[gear_light].state, 1);
    hud_flash_25_value = 0;
    update_undercarriage();
    EXPECT_EQ(lights_data[gear_light].state, 0);
    // The fixture does not reset these, so they are put back for the cases that follow.
    cockpit_display_values = {};
    auto_fence_check = 0;
}

TEST_F(user_controls, the_large_pod_on_station_2_lets_the_inner_doors_open_only_81_degrees)
{
    vek_sensors.station[2].type = 7;
    operate_skarn_landing_gear();
    // Shorter than the 2.22 seconds without the pod. At 45 degrees a second, 81 degrees would take
    // only 1.8, so the inner doors alone do not set this time.
    EXPECT_NEAR(seconds_until_gear_leaves(1), 2.0, 0.05);
    vek_sensors.station[2].type = 0;
}

TEST_F(user_controls, the_launch_bar_hooks_up_and_the_launch_waits_for_engines_and_crew)
{
    catapult_state = 0;
    cat_link_angle = 0;
    LAUNCH_BAR_Position = 0;
    carrier_accident = 0;
    special_prevention_flag = 0;
    user_drone_aircraft_specific_data.catapult = 1;
    carrier_contents.catapults[1].occupied = 0;
    carrier_contents.stations[14].launch_bar = carrier_contents.stations[15].launch_bar = 0;
    // The brake is put on first, so that its release at the hook-up can be seen further down.
    skarn_toggle_wheelbrake();
    skarn_toggle_catapult();
    EXPECT_EQ(catapult_state, 1);
    EXPECT_EQ(special_prevention_flag, 1);
    frame_time = 0.05;
    accelerated_time = 1;
    int32_t frames = 0;
    // The limit is 200 frames, 10 seconds, against the 3 that the hook-up should take.
    while (catapult_state == 1 && frames < 200) {
        update_catapult_link();
        frames++;
        if (frames == 1) {
            // The bar goes down with the green light on the first frame, not at the end of the
            // wait.
            EXPECT_EQ(LAUNCH_BAR_Position, 1);
            EXPECT_EQ(lights_data[bar_green_light].state, 1);
        }
    }
    // 3 seconds are 60 frames; the tolerance allows one either way.
    EXPECT_NEAR(frames * frame_time, 3.0, 0.06);
    EXPECT_EQ(catapult_state, 2);
    // Hooking up does several things at once: it releases the brake, changes the green light for
    // the red, marks catapult 1 occupied and sets the launch bar on stations 14 and 15.
    EXPECT_EQ(wheelbrake_state, 0);
    EXPECT_EQ(lights_data[bar_green_light].state, 0);
    EXPECT_EQ(lights_data[bar_red_light].state, 1);
    EXPECT_EQ(carrier_contents.catapults[1].occupied, 1);
    EXPECT_EQ(carrier_contents.stations[14].launch_bar, 1);
    EXPECT_EQ(carrier_contents.stations[15].launch_bar, 1);
    // Hooked up: one engine stopped asks for the engines; both running wait for the crew.
    model_left_engine_running = 1;
    model_right_engine_running = 0;
    skarn_toggle_catapult();
    EXPECT_EQ(message(), "START YOUR ENGINES");
    EXPECT_EQ(catapult_state, 2);
    model_right_engine_running = 1;
    last_comms_panel_message = nullptr;
    // The state staying at 2 without a message tells waiting for the crew from the refusal over
    // the engines.
    skarn_toggle_catapult();
    EXPECT_EQ(catapult_state, 2);
    EXPECT_EQ(message(), "");
    model_left_engine_running = model_right_engine_running = 0;
    catapult_state = 0;
    carrier_contents.catapults[1].occupied = 0;
}

TEST_F(user_controls, the_jump_request_is_made_only_on_the_deck_at_rest_with_free_catapults)
{
    struct row {
        int32_t above_carrier, state, own_catapult, own_occupied, two_occupied, may_jump;
        double speed;
        int32_t request;    // -1: left as it was
    };
    // The first row meets every condition and each later one breaks just one. Away from the
    // carrier or with the catapult already in use, the request is not touched; the other failures
    // write 0. The speed limit lies between 0.1 and 0.2.
    const row rows[] = {
        {1, 0, 0, 0, 0, 1, 0.1, 1},  {0, 0, 0, 0, 0, 1, 0.1, -1}, {1, 1, 0, 0, 0, 1, 0.1, -1},
        {1, 0, 0, 1, 0, 1, 0.1, 0},  {1, 0, 0, 0, 1, 1, 0.1, 0},  {1, 0, 0, 0, 0, 0, 0.1, 0},
        {1, 0, 0, 0, 0, 1, 0.2, 0},  {1, 0, -1, 0, 0, 1, 0.1, 0},
    };
    for (const row& r : rows) {
        model_above_carrier = r.above_carrier;
        catapult_state = r.state;
        user_drone_aircraft_specific_data.catapult = r.own_catapult;
        carrier_contents.catapults[0].occupied = r.own_occupied;
        carrier_contents.catapults[1].occupied = r.two_occupied;
        user_can_now_jump_to_cat = static_cast<int16_t>(r.may_jump);
        model_speed_relative_to_surface = r.speed;
        // 7 is neither of the values the function writes here, so finding it afterwards proves
        // that the request was left alone.
        model_jump_to_catapult = 7;
        skarn_jump_to_catapult();
        // The pointer difference prints the index of the failing row.
        EXPECT_EQ(model_jump_to_catapult, r.request < 0 ? 7 : r.request) << &r - rows;
    }
    // The carrier and model globals are outside the fixture's reset, so they are cleared by hand.
    model_above_carrier = catapult_state = model_jump_to_catapult = 0;
    carrier_contents.catapults[0].occupied = carrier_contents.catapults[1].occupied = 0;
    user_can_now_jump_to_cat = 0;
    model_speed_relative_to_surface = 0;
}
