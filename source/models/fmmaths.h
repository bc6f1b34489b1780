// source/models/fmmaths.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"

namespace skarn {

// The flight model works in doubles in the earth frame: x north, y east, z down, feet. The
// rest of the program uses the world frame: x east, y north, z up, in 1/256 foot, with binary
// angles (2^31 is pi) and Q31 matrices. Earth angles are radians: roll, pitch, heading
// clockwise from north.

struct double_vector {
    double x, y, z;
};

// q0 is the scalar part.
struct double_quaternion {
    double q0, q1, q2, q3;
};

// Row by row; the attitude matrix turns earth vectors into body vectors (x forward, y right,
// z down).
using double_matrix = double[3][3];

// One piece of a table: y = x * slope + intercept up to upper_x.
struct table_piece {
    double upper_x, slope, intercept;
};

// Equal pieces from lowest_x, step apart.
struct look_up_table {
    int32_t pieces;
    double lowest_x, highest_x, step, one_over_step;
    table_piece* entries;
};

// Pieces of any width; each covers the interval ending at its upper x.
struct piece_wise_table {
    int32_t pieces;
    double lowest_x, highest_x;
    table_piece* entries;
};

// ---- Frames ---------------------------------------------------------------------------------
void get_earth_vector_from_world_vector(double_vector* out, const vec3d* in);
// Each component truncated toward zero.
void get_world_vector_from_earth_vector(vec3d* out, const double_vector* in);
// The aircraft's velocity in world units per second.
void get_model_world_velocity_vector(vec3d* out);
// x and y to 0..268435455, z to 0..25600000, in place.
void get_map_bounded_double_vector(double_vector* vector);

int32_t get_world_roll_from_earth_roll(double a);
int32_t get_world_pitch_from_earth_pitch(double a);
int32_t get_world_heading_from_earth_heading(double a);
double get_earth_roll_from_world_roll(int32_t a);
double get_earth_pitch_from_world_pitch(int32_t a);
double get_earth_heading_from_world_heading(int32_t a);

// The world orientation of the aircraft: x and y swapped and z reversed on both sides.
void get_world_attitude_from_earth_attitude(int32_t out[9], const double_matrix m);
void get_earth_attitude_from_world_attitude(double_matrix out, const int32_t in[9]);

// ---- Attitude -------------------------------------------------------------------------------
void compute_quaternion_from_roll_pitch_heading(double_quaternion* out, double roll, double pitch,
                                                double heading);
void compute_attitude_matrix_from_quaternion(double_matrix out, const double_quaternion* q);
// Rebuilds the matrix from the quaternion and takes the Euler angles from it; at +-90 degrees
// of pitch heading and roll are 0.
void update_attitude_and_geometry(double_matrix m, const double_quaternion* q, double* pitch,
                                  double* roll, double* heading);
// A matrix in the world orientation convention from heading a, pitch b and roll c.
void get_mat(double a, double b, double c, double_matrix out);

struct trig_block;
struct aero_block;
void compute_trig_variables(trig_block* out, const aero_block* aero, double roll, double pitch,
                            double heading);

// ---- Vectors and numbers --------------------------------------------------------------------
// Body to earth: out = M^T x in.
void double_mat_mul_vec(const double_matrix m, const double_vector* in, double_vector* out);
// Earth to body: out = M x in.
void double_trans_mat_mul_vec(const double_matrix m, const double_vector* in, double_vector* out);
double get_double_vector_modulus(const double_vector* v);
double get_double_quat_modulus(const double_quaternion* q);
// One plain Euler step of a quaternion by its rates, then back to unit length.
void step_quaternion(double_quaternion* q, const double_quaternion* rates, double dt);
// The angle of (x, y) in -pi..pi.
double get_double_arctan_2(double y, double x);
// The effective rate of a first-order lag of rate constant k over one step dt.
double get_decay(double k, double dt);

// ---- Tables ---------------------------------------------------------------------------------
double get_safe_look_up_table(const look_up_table* table, double x);
// No clamp: the caller keeps x inside the table.
double get_fast_look_up_table(const look_up_table* table, double x);
// Walking past the last piece is fatal.
double get_piece_wise_table(const piece_wise_table* table, double x);
// n pieces from n + 1 points.
void compute_piece_wise_table_entries_from_arrays(piece_wise_table* table, const double* xs,
                                                  const double* ys);

} // namespace skarn
