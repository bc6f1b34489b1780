// source/models/reduced.cpp
#include "source/models/reduced.h"

#include "source/gameloop.h"
#include "source/models/aero.h"
#include "source/models/forces.h"
#include "source/models/fullmodel.h"
#include "source/models/model.h"

namespace skarn {

// One step brings the speed to 4,000 ft/s times the lever.
static void resolve_force_equations(double dt)
{
    navigation_state& s = model.state;
    double lever = model.controls.throttle_lever_1;
    lever = lever < 0.0 ? 0.0 : lever > 1.0 ? 1.0 : lever;
    // Dividing the gap by dt cancels the dt of the Euler step: lever 0.5 at 1,500 ft/s asks for
    // 500 / dt, and u grows by 500. It lands exactly on 2,000 only while the true airspeed equals
    // u.
    s.u_dot = (lever * 4000.0 - model.aero.true_airspeed) / dt;
    s.v_dot = 0.0;
    s.w_dot = 0.0;
}

// One step brings the rates to pi, pi/2 and pi/4 rad/s at full deflection.
static void resolve_moment_equations(double dt)
{
    navigation_state& s = model.state;
    const control_block& c = model.controls;
    // Same cancellation as for the speed: half stick from rest gives 1.57 / dt, so p is 1.57 rad/s
    // after the step.
    s.p_dot = (c.roll_stick * 3.14159265359 - s.p) / dt;
    s.q_dot = (c.pitch_stick * 1.570796326795 - s.q) / dt;
    s.r_dot = (c.yaw_pedals * 0.7853981633975 - s.r) / dt;
}

static void resolve_navigation_equations(double_vector* earth_velocity, const navigation_state* s,
                                         const double_matrix m)
{
    double_vector body{s->u, s->v, s->w};
    double_mat_mul_vec(m, &body, earth_velocity);
}

// The order matters: the airspeed is refreshed before the force equation reads it, and the
// attitude matrix is rebuilt before it turns the body velocity into the earth velocity.
static void compute_state_derivative(double dt)
{
    navigation_state& s = model.state;
    compute_aero_state_variables(&model.aero, &s);
    resolve_force_equations(dt);
    resolve_kinematic_equations(&s.attitude_dot, &s.attitude, s.p, s.q, s.r);
    resolve_moment_equations(dt);
    update_attitude_and_geometry(model.attitude_matrix, &s.attitude, &s.pitch, &s.roll, &s.heading);
    resolve_navigation_equations(&s.earth_velocity, &s, model.attitude_matrix);
}

// Plain Euler steps.
static void update_state_vector(double dt)
{
    // dt must be the one the derivatives were divided by, or the speed and the rates miss their
    // targets.
    navigation_state& s = model.state;
    s.u += s.u_dot * dt;
    s.v += s.v_dot * dt;
    s.w += s.w_dot * dt;
    bound_velocity(&s.u, &s.v, &s.w);
    step_quaternion(&s.attitude, &s.attitude_dot, dt);
    s.p += s.p_dot * dt;
    s.q += s.q_dot * dt;
    s.r += s.r_dot * dt;
    s.position.x += s.earth_velocity.x * dt;
    s.position.y += s.earth_velocity.y * dt;
    s.position.z += s.earth_velocity.z * dt;
    // The contact is not used: this model never stands on its wheels.
    clip_earth_position(&s.position);
}

void update_vector_flight_model()
{
    // A 0.02 s frame gives ten steps of 0.002 s. At 0.001 s or less the step is fixed at 0.0001 s,
    // so the equations do not divide by zero.
    double dt = frame_time > 0.001 ? frame_time / 10.0 : 0.0001;
    for (int32_t i = 0; i < 10; i++) {
        compute_state_derivative(dt);
        update_state_vector(dt);
    }
}

} // namespace skarn
