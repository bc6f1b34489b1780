// library/maths/matrix.h
#pragma once
#include <cstdint>

#include "library/maths/trig.h"

namespace skarn {

// A Q31 vector; a unit vector has length 0x7FFFFFFF. Also a world position or offset.
struct vec3d {
    int32_t x, y, z;
};
static_assert(sizeof(vec3d) == 12);

struct quaternion {
    double x, y, z, w;
};

// Matrices are nine elements, row-major. In a Q31 orientation matrix row 0 is the right
// axis, row 1 the forward axis and row 2 the up axis in world space.

// Q31 arithmetic. A product of two Q31 values, or a sum of such products, is formed exactly
// (three full products need more than 64 bits) and rounded to nearest, halves upward:
// (p + 2^30) >> 31. A result beyond the int32 range, such as -1.0 times -1.0, saturates.
__extension__ typedef __int128 q31_wide;

inline q31_wide q31_product(int32_t a, int32_t b)
{
    return static_cast<q31_wide>(int64_t{a} * b);
}

inline int32_t q31_saturate(q31_wide v)
{
    if (v > 0x7FFFFFFF)
        return 0x7FFFFFFF;
    if (v < -q31_wide{0x7FFFFFFF} - 1)
        return static_cast<int32_t>(0x80000000u);
    return static_cast<int32_t>(v);
}

inline int32_t q31_round(q31_wide p)
{
    return q31_saturate((p + (q31_wide{1} << 30)) >> 31);
}

inline int32_t q31_mul(int32_t a, int32_t b)
{
    return q31_round(q31_product(a, b));
}

// A double truncated toward zero into an int32, saturating (and 0 for a NaN).
int32_t truncate_to_int32(double v);

inline int32_t q31_neg(int32_t a)
{
    return q31_saturate(-q31_wide{a});
}

// Matrix builders; angles are binary angles.
void get_transformation_matrix(binary_angle heading, binary_angle pitch, binary_angle roll,
                               int32_t out[9]);
void get_skew_only_transformation_matrix(binary_angle heading, int32_t out[9]);
void get_pitch_only_transformation_matrix(binary_angle pitch, int32_t out[9]);
void get_roll_only_transformation_matrix(binary_angle roll, int32_t out[9]);
void get_XZ_matrix(binary_angle a, binary_angle b, int32_t out[9]);
void get_ZX_matrix(binary_angle a, binary_angle b, int32_t out[9]);
void get_XY_matrix(binary_angle a, binary_angle b, int32_t out[9]);
void mat_identity_3x3(int32_t out[9]);
void get_matrix_from_unit_vector(const vec3d* v, int32_t out[9]);
void generate_matrix_from_vector(const vec3d* v, int32_t out[9]);
void get_arbitrary_rotation_matrix(const vec3d* axis, binary_angle a, int32_t out[9]);

// Products. Every output may be one of the inputs.
void mat_mul_vec3d(const int32_t m[9], const vec3d* v, vec3d* out);      // M v
void mat_mul_3x3_3x1(const int32_t m[9], const vec3d* v, vec3d* out);    // M v
void mat_mul_brannock(const int32_t m[9], const vec3d* v, vec3d* out);   // transpose(M) v
void mat_mul_3x3_3x3(const int32_t a[9], const int32_t b[9], int32_t out[9]);
void rotate_matrix_3x3(int32_t m[9], binary_angle heading, binary_angle pitch, binary_angle roll);
void pitch_matrix_3x3(int32_t m[9], binary_angle pitch);
void skew_matrix_3x3(int32_t m[9], binary_angle heading);
void get_unit_inverse_rotation(int32_t dst[9], const int32_t src[9]);

// Double matrices, as used by the flight and drone models; angles in radians.
void convert_double_int_matrix(const double src[9], int32_t out[9]);
void convert_int_double_matrix(const int32_t src[9], double out[9]);
void double_mat_mul_3x3_3x3(const double a[9], const double b[9], double out[9]);
void get_roll_double_trans_matrix(double roll, double out[9]);
void get_pitch_double_trans_matrix(double pitch, double out[9]);
void get_yaw_double_trans_matrix(double heading, double out[9]);
void get_double_transformation_matrix(double heading, double pitch, double roll, double out[9]);
void get_unit_double_inverse_rotation(double dst[9], const double src[9]);
void get_double_scale_matrix(double sx, double sy, double sz, double out[9]);
void print_matrix(const int32_t m[9]);
void print_double_matrix(const double m[9]);

// Vectors. Normalising returns the length used plus one.
int32_t get_3d_normalised_unit_vector(vec3d* v);
void sub_vectors(const vec3d* a, const vec3d* b, vec3d* out);  // wraps like 32-bit words
void add_unit_vectors(const vec3d* a, const vec3d* b, vec3d* out);
void subtract_unit_vectors(const vec3d* a, const vec3d* b, vec3d* out);
void calculate_angles_between_3d_vectors(const vec3d* a, const vec3d* b, binary_angle* dh,
                                         binary_angle* dp);

// Distance of r from the segment p..q, or 0x7FFFFFFF when r's foot lies outside it.
int32_t get_3d_perpendicular_distance_of_point_from_line(const vec3d* p, const vec3d* q,
                                                         const vec3d* r);
// The foot of r on the segment p..q (q when there is none); returns the distance above.
int32_t get_closest_approach_point(const vec3d* p, const vec3d* q, const vec3d* r, vec3d* out);
// Aim point for a projectile of speed a fired from s at a target at t moving along the unit
// vector v at speed b: n refinements, or the closed form when n is negative. Returns out->z.
int32_t get_intercept_point(const vec3d* s, int32_t a, const vec3d* t, const vec3d* v, int32_t b,
                            int32_t n, vec3d* out);

// Quaternions, for the moving cameras.
void matrix_to_quarternion(const int32_t m[9], quaternion* q);
void quarternion_to_matrix(const quaternion* q, int32_t m[9]);
void InterpolateQuaternions(const quaternion* q1, const quaternion* q2, double f, quaternion* out);

} // namespace skarn
