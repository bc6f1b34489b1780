// tests/source/models/aero_test.cpp
#include "source/models/aero.h"

#include <gtest/gtest.h>

#include <cmath>

#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/drone/user_controls.h"
#include "source/models/atmos.h"

using namespace skarn;

// Radians in one degree, so 5 * deg is about 0.0873; the angles handed to fly() are radians.
static const double deg = 0.01745329251994444;

// An aircraft in the air at sea level, level and northbound, with its tables built.
struct aero : testing::Test {
    // The model is cleared first because the later steps fill parts of it, model.aero among them;
    // clearing it afterwards would wipe what they stored.
    void SetUp() override
    {
        model = {};
        initialise_air_properties();
        initialise_aero_coefficients();
        initialise_moment_coefficients(&model.aero);
        model.mass.gross_weight = 40000.0;
        model.mass.wing_area = 500.0;
        // Set by hand before initialise_flap_settings() runs, since the half-flap test leaves it
        // at 1.
        flaps_state = 0;
        initialise_flap_settings();
    }
    // Body velocity at an angle of attack, no sideslip.
    void fly(double speed, double alpha, double altitude = 0.0)
    {
        // A speed of 500 at 5 degrees splits into u = 498.1 and w = 43.6. The sideways component v
        // is not touched, so it stays at the zero SetUp gave it and beta comes out as 0.
        model.state.u = speed * std::cos(alpha);
        model.state.w = speed * std::sin(alpha);
        // The z axis points down, so an altitude of 10,000 ft is stored as -10000.
        model.state.position.z = -altitude;
        // This must come before the trig call, which is handed the same aero block that this call
        // fills.
        compute_aero_state_variables(&model.aero, &model.state);
        compute_trig_variables(&model.trig, &model.aero, 0, 0, 0);
    }
    // Recomputes the whole coefficient set on each call, so a changed gear, brake or launch
    // setting shows in the next result. Some tests ignore the return value and call it only to
    // refresh lift, fx or the catapult force.
    double drag_coefficient()
    {
        compute_aero_coefficients(&model.aero, &model.controls, &model.trig, 500.0);
        return model.aero.c_drag;
    }
};

TEST_F(aero, state_gives_airspeeds_density_and_mach)
{
    fly(500.0, 5 * deg, 10000.0);
    EXPECT_NEAR(model.aero.true_airspeed, 500.0, 1e-9);
    EXPECT_NEAR(model.aero.alpha, 5 * deg, 1e-9);
    EXPECT_EQ(model.aero.beta, 0.0);
    EXPECT_NEAR(model.aero.rho, 0.0017553, 2e-6);
    // Mach is taken from the forward component, 498.1 / 1077.4 = 0.4623. The full 500 would give
    // 0.4641, which the tolerance of 0.001 tells apart.
    EXPECT_NEAR(model.aero.mach, 500.0 * std::cos(5 * deg) / 1077.4, 1e-3);
    EXPECT_NEAR(model.aero.q_bar, 0.5 * model.aero.rho * 500.0 * 500.0, 1e-9);
    // Whole feet per second through the ratio of 10,000 ft.
    EXPECT_EQ(model.aero.indicated_airspeed, std::trunc(std::trunc(500.0 * std::cos(5 * deg)) * 0.859));
}

TEST_F(aero, zero_lift_drag_is_fixed_below_mach_0_4_and_gear_and_speed_brake_add_theirs)
{
    // The sea-level speed of sound is 1116.45 ft/s, so this is Mach 0.39, just inside the range
    // where the drag term is fixed.
    fly(0.39 * 1116.45, 0.0);
    double base = drag_coefficient();
    EXPECT_NEAR(base, 0.02 + 0.06 * model.aero.c_lift * model.aero.c_lift, 1e-12);
    fly(0.95 * 1116.45, 0.0);
    EXPECT_NEAR(drag_coefficient(), get_c_db_coeffcient(model.aero.mach), 1e-9);
    // Back to the speed at which base was taken, so that the differences below come from the gear
    // or the brake alone.
    fly(0.39 * 1116.45, 0.0);
    model.undercarriage.gear_down = 1;
    EXPECT_NEAR(drag_coefficient() - base, 0.04, 1e-12);
    // The gear goes up again before the brake opens; otherwise its 0.04 would be counted in the
    // brake's share.
    model.undercarriage.gear_down = 0;
    model.undercarriage.speedbrake_angle = 60 * deg;
    EXPECT_NEAR(drag_coefficient() - base, 0.1937, 1e-4);
}

TEST_F(aero, going_backwards_in_the_air_gives_no_angle_of_attack_and_no_lift)
{
    // With these values atan2 would give an angle of about 158 degrees, yet the model has to
    // report exactly zero.
    model.state.u = -50.0;
    model.state.w = 20.0;
    compute_aero_state_variables(&model.aero, &model.state);
    compute_trig_variables(&model.trig, &model.aero, 0, 0, 0);
    EXPECT_EQ(model.aero.alpha, 0.0);
    drag_coefficient();
    EXPECT_EQ(model.aero.lift, 0.0);
}

TEST_F(aero, angles_stay_finite_at_rest_and_with_a_quotient_above_one)
{
    // Every velocity is still zero after SetUp, so a plain quotient by the airspeed would be 0 /
    // 0.
    compute_aero_state_variables(&model.aero, &model.state);
    EXPECT_EQ(model.aero.alpha, 0.0);
    EXPECT_EQ(model.aero.beta, 0.0);
    // The previous sub-step's sideslip is larger than this one's: u / (V cos beta) > 1.
    model.aero.beta = 0.2;
    // V is 400.001 and cos 0.2 is 0.980, which makes the quotient about 1.02; an arc cosine of
    // that without a limit would be NaN.
    model.state.u = 400.0;
    model.state.v = 1.0;
    model.state.w = 1e-9;
    compute_aero_state_variables(&model.aero, &model.state);
    EXPECT_TRUE(std::isfinite(model.aero.alpha));
    EXPECT_EQ(model.aero.alpha, 0.0);
    EXPECT_TRUE(std::isfinite(model.aero.beta));
    // The new sideslip is about 0.0025, worked out from this state's v and V and not from the 0.2
    // left before.
    EXPECT_NEAR(model.aero.beta, std::asin(1.0 / std::sqrt(400.0 * 400.0 + 1.0)), 1e-12);
}

TEST_F(aero, half_flaps_take_the_take_off_schedule_below_260_knots)
{
    flaps_state = 1;
    struct {
        // The limit falls between two whole speeds: 438 ft/s is 259.48 knots and 439 ft/s is
        // 260.07 knots.
        double ias;             // whole ft/s at sea level
        bool schedule, warning;
    } cases[] = {{438.0, true, false}, {439.0, false, true}};
    for (auto c : cases) {
        // Dividing by the cosine makes u equal to the wanted speed, and the extra 0.5 keeps
        // rounding from truncating it to one less.
        fly(c.ias / std::cos(5 * deg) + 0.5, 5 * deg);
        ASSERT_EQ(model.aero.indicated_airspeed, c.ias);
        calculate_flap_settings();
        double alpha = static_cast<float>(model.aero.alpha * 57.29577951307857);
        double knots = static_cast<float>(c.ias * 0.5924170616113744);
        // At 5 degrees the schedule asks for 14.125 degrees of leading edge, otherwise 6.54. For
        // the trailing edge it is 12.16 at 438 ft/s, otherwise 7.73.
        double le = c.schedule ? 1.325 * alpha + 7.5 : alpha * 1.3076923;
        double te = c.schedule ? 90.0 - 0.3 * knots : alpha * 1.54545454;
        // The effects are fractions of full travel, so multiplying by 35 and 45 turns them back
        // into degrees.
        EXPECT_NEAR(model_LE_flap_effect * 35.0, le, 1e-4) << c.ias;
        EXPECT_NEAR(model_TE_flap_effect * 45.0, te, 1e-4) << c.ias;
        EXPECT_EQ(lights_data[flaps_warn_light].state, c.warning ? 1 : 0) << c.ias;
        EXPECT_EQ(lights_data[flaps_half_light].state, c.schedule ? 1 : 0) << c.ias;
    }
}

TEST_F(aero, a_lamp_is_switched_only_when_its_state_changes)
{
    flaps_state = 2;
    fly(300.0, 3 * deg);
    // A switched lamp queues its draw: none is queued while nothing changes.
    auto nothing_queued = [] {
        for (cockpit_light l : {flaps_warn_light, flaps_half_light, flaps_full_light})
            lights_array[l] = nullptr;
    };
    nothing_queued();
    calculate_flap_settings();
    EXPECT_EQ(lights_array[flaps_full_light], draw_flaps_full_light_on);
    EXPECT_EQ(lights_array[flaps_half_light], nullptr);
    EXPECT_EQ(lights_array[flaps_warn_light], nullptr);
    nothing_queued();
    calculate_flap_settings();
    calculate_flap_settings();
    for (cockpit_light l : {flaps_warn_light, flaps_half_light, flaps_full_light})
        EXPECT_EQ(lights_array[l], nullptr) << l;
    flaps_state = 0;
    // The slots are still empty from the check above, so the one entry expected here is the off
    // draw of the lamp that was lit.
    calculate_flap_settings();
    EXPECT_EQ(lights_array[flaps_full_light], draw_flaps_full_light_off);
    EXPECT_EQ(lights_array[flaps_half_light], nullptr);
    EXPECT_EQ(lights_array[flaps_warn_light], nullptr);
    EXPECT_EQ(lights_data[flaps_full_light].state, 0);
}

TEST_F(aero, a_flap_fault_holds_the_last_deflections_and_zero_from_the_start)
{
    set_skarn_fault_bit(fault_flaps, 1);
    fly(300.0, 8 * deg);
    calculate_flap_settings();
    EXPECT_EQ(model_LE_flap_effect, 0.0);
    EXPECT_EQ(model_TE_flap_effect, 0.0);
    EXPECT_EQ(lights_data[flaps_warn_light].state, 1);
    set_skarn_fault_bit(fault_flaps, 0);
    calculate_flap_settings();
    double le = model_LE_flap_effect;
    // The held value has to differ from zero, or holding it could not be told from resetting it.
    ASSERT_GT(le, 0.0);
    set_skarn_fault_bit(fault_flaps, 1);
    // A different angle of attack, so that a recalculated deflection would no longer match the
    // held one.
    fly(300.0, 2 * deg);
    calculate_flap_settings();
    EXPECT_EQ(model_LE_flap_effect, le);
}

TEST_F(aero, the_catapult_pulls_65000_pounds_on_a_40000_pound_aircraft)
{
    fly(10.0, 0.0);
    model.undercarriage.launch = 1;
    drag_coefficient();
    EXPECT_EQ(model.undercarriage.catapult_force, 65000.0f);
    // At zero angle of attack lift has no part along the body axis, which leaves only drag and the
    // catapult.
    double drag_part = -(model.aero.drag * model.trig.cos_alpha);
    EXPECT_NEAR(model.aero.fx, drag_part + 65000.0, 1e-6);
    model.undercarriage.launch = 0;
    drag_coefficient();
    EXPECT_EQ(model.undercarriage.catapult_force, 0.0f);
}

TEST_F(aero, level_flight_lift_and_its_angle_of_attack)
{
    double cl = get_CL_level_flight(10000.0, 500.0);
    // Lift equal to weight gives CL = 2W / (rho V V S), with W = 40000, V = 500 and S = 500, about
    // 0.365.
    EXPECT_NEAR(cl, 2.0 * 40000.0 / (get_rho_from_alt(10000.0) * 500.0 * 500.0 * 500.0), 1e-12);
    flap_effect = 0.5;
    // The expected angle is 0.7 / 3.445932 = 0.203 radians, about 11.6 degrees.
    EXPECT_NEAR(get_alpha_from_CL(1.0), (1.0 - 0.2 - 0.1) / 3.445932, 1e-12);
}
