// source/models/model.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dbuild.h"
#include "library/maths/matrix.h"
#include "source/models/fmmaths.h"

namespace skarn {

// The player's aircraft as the flight model keeps it: one static record in doubles, feet,
// seconds, radians and pounds, in the earth frame (x north, y east, z down). Everything other
// subsystems need goes out through the model_ globals below, written once per call.

struct navigation_state {
    double_vector position;             // earth, feet
    double u, v, w;                     // body velocity, ft/s
    double_quaternion attitude;         // earth to body, unit length
    double p, q, r;                     // body rates, rad/s
    double_vector earth_velocity;       // ft/s
    double u_dot, v_dot, w_dot;         // body accelerations, ft/s^2
    double_quaternion attitude_dot;
    double p_dot, q_dot, r_dot;         // rad/s^2
    double roll, pitch, heading;        // Euler angles from the attitude matrix
};

struct control_block {
    double throttle_lever_1, throttle_lever_2;      // 0..1
    double roll_stick, pitch_stick, yaw_pedals;     // -1..1, shaped
    double throttle_command_1, throttle_command_2;  // 0..1
    double power_setting_1, power_setting_2;        // 0..1
    double roll_command;                // -0.375..0.375
    double pitch_command;               // an angle-of-attack offset, then the command itself
    double rudder_demand;               // -0.524..0.524
};

struct autoflight_block {
    int32_t ap_engaged, at_engaged, ap_engage_edge, at_capture_speed;
    int32_t approach_established;
    int32_t terrain_warning;
    double commanded_altitude, ralt_set_height, ride_angle;
    double commanded_heading, commanded_pitch, commanded_roll, commanded_speed;
    double throttle_target, throttle_gain, throttle_error, throttle_command, throttle_limit;
    double altitude_error, pitch_error, pitch_error_rate, speed_error, heading_error;
    double roll_error, roll_error_rate;
    int32_t ils_attitude_hold;
    int32_t landing_aborted;
    int32_t preapproach_waypoint, stack_active, stack_index, stack_started, leave_stack;
    double stack_range;
    double pitch_gain, pitch_rate_gain;
};

struct engine_record {
    int32_t engine_index;               // 0 left, 1 right
    int32_t running;
    double thrust;                      // lb
    double thrust_factor;
    double spool;                       // 0.6 idle, 1.0 military power
    double spool_lag;
    double fuel_rate;                   // lb/s
    double reheat;                      // 0..1
    double temperature;                 // kelvin
    double throttle_position;
    double surge;
};

struct engine_block {
    engine_record engines[2];           // left first
    int32_t apu_running;
    int32_t apu_off_time;               // game-clock time the APU shuts down
    int32_t light_test_end;             // game-clock time the cockpit lights are restored
};

struct fuel_tank_record {
    int32_t tank_number;                // 1..9
    int32_t tank_flag;
    double tank_capacity, tank_contents;    // lb
};

struct fuel_block {
    fuel_tank_record tanks[9];          // 1-6 internal, 7-9 external
    int32_t external_tanks_fitted;
    int32_t left_engine_starved, right_engine_starved;
    int32_t external_tank_kind[3];      // 0 none, 1 small, 2 large
    double max_internal_fuel, max_external_fuel, max_total_fuel;
    double total_fuel, internal_fuel, external_fuel;
};

struct aero_block {
    double true_airspeed;               // V, ft/s
    double alpha, beta;                 // rad
    double indicated_airspeed;          // whole ft/s, not below 0
    double altitude;                    // ft
    double rho;                         // slug/ft^3
    double mach;
    double q_bar, q_bar_u, q_bar_v, q_bar_w;    // lb/ft^2
    double c_lift, c_drag, c_side;
    double control_coefficients[12];
    double lift, drag;                  // lb
    double nonaero_force;               // F_n, lb
    double fx, fy, fz;                  // body forces, lb
    double roll_rate_command, pitch_rate_command, yaw_rate_command;     // rad/s
    double load_factor;                 // g
};

struct mass_block {
    double gross_weight, fuel_weight, payload_weight;   // lb
    double wing_area;                   // ft^2
};

struct undercarriage_block {
    int32_t hook_down, gear_down, wheel_brake;
    int32_t wire_armed, moving_away, arrest_finished;
    int32_t near_catapult, hook_up_ready;
    int32_t catapult_number;            // 1..4, 0 none
    int32_t attached, launch;
    double speedbrake_angle;            // rad
    double hook_run_out;                // ft
    double wire_distance_at_engagement, wire_distance;  // ft
    double wheel_brake_force, hook_force, rolling_friction_force;   // lb
    double greatest_run_out;            // ft
    float catapult_force;               // lb
    int32_t released, stopped;
    int32_t wire_offset_east, wire_offset_north;        // ft
};

struct trig_block {
    double cos_roll, sin_roll, cos_pitch, sin_pitch, cos_heading, sin_heading;
    double cos_alpha, sin_alpha, cos_beta, sin_beta;
};

struct ground_block {
    int32_t on_ground, on_deck, free, locked, was_locked, departure;
    int32_t carrier_x, carrier_y;       // world units
    int32_t offset_y, offset_x;         // from the carrier along world y, then x
    int32_t surface_type;
    double carrier_heading;             // rad
    double carrier_heading_change;      // since the previous call, -pi..pi
    double carrier_heading_change_rate; // change of the change, per second
    double carrier_turn_pending;        // turns too small to follow yet, added up, rad
    double exact_offset_x, exact_offset_y; // the offsets as last turned, before rounding
    double carrier_speed;               // ft/s
    double surface_speed;               // u less the carrier's speed along the heading
    double driving_force;               // lb
    double deck_reference_speed;        // ft/s
};

struct model_record {
    navigation_state state;
    control_block controls;
    double aoa_command_limit;           // rad
    autoflight_block autoflight;
    engine_block engine;
    fuel_block fuel;
    aero_block aero;
    mass_block mass;
    undercarriage_block undercarriage;
    trig_block trig;
    double_matrix attitude_matrix;
    ground_block ground;
};

extern model_record model;

// ---- Outputs ---------------------------------------------------------------------------------
extern viewpoint* model_vp;                 // the player's viewpoint
extern object_3d_instance* model_3d;        // the player's 3D instance
extern int32_t model_roll, model_pitch, model_heading;  // binary angles
extern double model_phi;                    // degrees
extern int32_t model_airspeed;              // knots (equivalent)
extern int32_t model_rate_of_climb;         // world units per minute
extern int32_t model_ground_check;
extern double model_barometric_altitude;    // world units
extern double model_radar_altitude;         // feet above the terrain
extern double model_true_airspeed, model_indicated_airspeed, model_speed_relative_to_surface;  // kt
extern double model_aoa;                    // binary-angle units
extern double model_ground_speed;           // whole knots
extern double model_mach_no;
extern double model_roll_rate, model_pitch_rate, model_yaw_rate;            // deg/s
extern double model_pitch_acceleration, model_yaw_acceleration;            // deg/s^2
extern double model_forward_acceleration;
extern double model_g_force;
extern double model_fuel_in_tank1, model_fuel_in_tank2, model_fuel_in_tank3, model_fuel_in_tank4,
    model_fuel_in_tank5, model_fuel_in_tank6, model_fuel_in_tank7, model_fuel_in_tank8,
    model_fuel_in_tank9;
extern double model_max_total_fuel, model_max_internal_fuel, model_max_external_fuel;
extern double model_current_total_fuel, model_current_internal_fuel, model_current_external_fuel;
extern int32_t model_external_fuel_tanks;
extern double model_total_weight;
extern double model_average_throttle;
extern int32_t model_left_engine_running, model_right_engine_running;
extern double model_engine_temperature;
extern double model_left_afterburner_setting, model_right_afterburner_setting;
extern double model_afterburner_setting;
extern double model_rpm;
extern double model_left_n1, model_right_n1;
extern int32_t model_use_carrier_stack_waypoints;
extern int32_t model_aborted_landing;
extern int32_t skarn_on_carrier;
extern int32_t model_LE_flap_setting, model_TE_flap_setting;
extern int32_t model_catapult_launch_in_progress;
extern int32_t model_fuel_rate;             // lb/h
// Written by the flight-control system.
extern double model_elevator_rate, model_pitch_output, model_roll_output, model_heading_output;
extern int32_t model_nws_engage, model_nws_disengage, model_nws_limit, model_nws_hud_mode;
extern double model_max_spoiler_pos;
extern vec3d prev_position;                 // model_vp before this call's step
extern int32_t skarn_landed, landing_question_asked;
extern int32_t skarn_carrier_x_offset, skarn_carrier_y_offset;
extern int32_t use_dual_throttles;
extern int32_t model_above_carrier;
extern int32_t model_talkdown_reset;
extern int32_t model_jump_to_catapult, Jumped_To_Catapult;
extern int32_t auto_pilot_enabled;
extern int32_t landed_for_20sec, first_reload_since_landing;

// The keyboard throttle's memory of the previous call.
extern int32_t wait_for_throttle_up_release, wait_for_throttle_down_release;
// The spoiler and speed-brake stability aid.
extern int32_t engage_spoiler_aoa_stab, disengage_spoiler_aoa_stab;
extern int32_t engage_speedbrake_aoa_stab, disengage_speedbrake_aoa_stab;

// ---- Entry points ----------------------------------------------------------------------------
void register_flight_model_keys();
void initialise_flight_model();
void initialise_control_inputs(control_block* controls);
void update_flight_model();
void import_model_inputs(control_block* controls);
void export_model_outputs();
// Only the full model can be set up on a deck.
void reposition_model();
// Angles are binary angles, speeds world units per second (vertical positive up), power in
// whole percent.
void drop_into_flight_model(const vec3d* position, int32_t heading, int32_t pitch, int32_t roll,
                            int32_t forward_speed, int32_t vertical_speed, int32_t power_percent);
// The body rates, their accelerations, the earth velocity, the body accelerations and the
// quaternion rates cleared; the quaternion and the attitude matrix rebuilt from the Euler angles.
void rebuild_model_attitude();
// The terrain height as an earth z (down positive), feet.
double get_earth_terrain_elevation(double x, double y);
void turn_on_lights();

} // namespace skarn
