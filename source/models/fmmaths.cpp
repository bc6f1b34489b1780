// source/models/fmmaths.cpp
#include "source/models/fmmaths.h"

#include <cmath>

#include "library/debug/debug.h"
#include "source/models/model.h"

namespace skarn {

// Converts between the world's integer units and the flight model's doubles, and supplies the
// rotation, quaternion and table arithmetic the model runs on. Earth x is world y, earth y is
// world x and earth z is world z negated, with 256 world units to one earth unit; the vector and
// attitude conversions both follow this swap. The rows of an attitude matrix are the body axes in
// earth coordinates, so double_mat_mul_vec takes body to earth and double_trans_mat_mul_vec goes
// back. Table lookups evaluate straight-line pieces as x * slope + intercept.
void get_earth_vector_from_world_vector(double_vector* out, const vec3d* in)
{
    out->x = in->y / 256.0;
    out->y = in->x / 256.0;
    out->z = -in->z / 256.0;
}

void get_world_vector_from_earth_vector(vec3d* out, const double_vector* in)
{
    // An earth y of 1.5 becomes a world x of 384; fractions finer than 1/256 are lost.
    out->x = truncate_to_int32(in->y * 256.0);
    out->y = truncate_to_int32(in->x * 256.0);
    out->z = truncate_to_int32(-in->z * 256.0);
}

void get_model_world_velocity_vector(vec3d* out)
{
    double_vector body{model.state.u, model.state.v, model.state.w};
    double_vector earth;
    double_mat_mul_vec(model.attitude_matrix, &body, &earth);
    get_world_vector_from_earth_vector(out, &earth);
}

static double clamp(double v, double low, double high)
{
    return v < low ? low : v > high ? high : v;
}

void get_map_bounded_double_vector(double_vector* vector)
{
    vector->x = clamp(vector->x, 0.0, 268435455.0);
    vector->y = clamp(vector->y, 0.0, 268435455.0);
    vector->z = clamp(vector->z, 0.0, 25600000.0);
}

// Pi maps to 2147483647, and half pi to 1073741823. Angles have to lie within plus or minus pi for
// the result to fit 32 bits.
static int32_t world_angle(double a)
{
    return truncate_to_int32(a * 2147483647.0 * 0.3183098861837697);
}

static double earth_angle(int32_t a)
{
    return a * 3.14159265359 * 4.656612875245797e-10;
}

int32_t get_world_roll_from_earth_roll(double a) { return world_angle(a); }
int32_t get_world_pitch_from_earth_pitch(double a) { return world_angle(a); }
int32_t get_world_heading_from_earth_heading(double a) { return world_angle(a); }
double get_earth_roll_from_world_roll(int32_t a) { return earth_angle(a); }
double get_earth_pitch_from_world_pitch(int32_t a) { return earth_angle(a); }
double get_earth_heading_from_world_heading(int32_t a) { return earth_angle(a); }

// The axis swap applies to rows and columns alike, so m[1][1] comes first. Entries that involve
// one z axis change sign, while m[2][2] involves two and keeps it. The reverse function has to
// mirror this layout entry by entry.
void get_world_attitude_from_earth_attitude(int32_t out[9], const double_matrix m)
{
    const double k = 2147483647.0;
    out[0] = truncate_to_int32(k * m[1][1]);
    out[1] = truncate_to_int32(k * m[1][0]);
    out[2] = truncate_to_int32(-k * m[1][2]);
    out[3] = truncate_to_int32(k * m[0][1]);
    out[4] = truncate_to_int32(k * m[0][0]);
    out[5] = truncate_to_int32(-k * m[0][2]);
    out[6] = truncate_to_int32(-k * m[2][1]);
    out[7] = truncate_to_int32(-k * m[2][0]);
    out[8] = truncate_to_int32(k * m[2][2]);
}

void get_earth_attitude_from_world_attitude(double_matrix out, const int32_t in[9])
{
    const double k = 4.656612875245797e-10;
    out[1][1] = k * in[0];
    out[1][0] = k * in[1];
    out[1][2] = -k * in[2];
    out[0][1] = k * in[3];
    out[0][0] = k * in[4];
    out[0][2] = -k * in[5];
    out[2][1] = -k * in[6];
    out[2][0] = -k * in[7];
    out[2][2] = k * in[8];
}

// Turns by heading, then pitch, then roll, using half angles. Three zeros give (1, 0, 0, 0).
void compute_quaternion_from_roll_pitch_heading(double_quaternion* out, double roll, double pitch,
                                                double heading)
{
    double cf = std::cos(roll * 0.5), sf = std::sin(roll * 0.5);
    double ct = std::cos(pitch * 0.5), st = std::sin(pitch * 0.5);
    double cp = std::cos(heading * 0.5), sp = std::sin(heading * 0.5);
    out->q0 = cf * ct * cp + sf * st * sp;
    out->q1 = sf * ct * cp - cf * st * sp;
    out->q2 = cf * st * cp + sf * ct * sp;
    out->q3 = cf * ct * sp - sf * st * cp;
}

// Expects a unit quaternion: any other length scales the whole matrix by its square.
void compute_attitude_matrix_from_quaternion(double_matrix out, const double_quaternion* q)
{
    double q0 = q->q0, q1 = q->q1, q2 = q->q2, q3 = q->q3;
    out[0][0] = q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3;
    out[0][1] = 2.0 * (q1 * q2 + q0 * q3);
    out[0][2] = 2.0 * (q1 * q3 - q0 * q2);
    out[1][0] = 2.0 * (q1 * q2 - q0 * q3);
    out[1][1] = q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3;
    out[1][2] = 2.0 * (q2 * q3 + q0 * q1);
    out[2][0] = 2.0 * (q1 * q3 + q0 * q2);
    out[2][1] = 2.0 * (q2 * q3 - q0 * q1);
    out[2][2] = q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3;
}

void update_attitude_and_geometry(double_matrix m, const double_quaternion* q, double* pitch,
                                  double* roll, double* heading)
{
    compute_attitude_matrix_from_quaternion(m, q);
    // A quaternion a rounding off unit length can put the sine a hair beyond 1.
    double sine = clamp(-m[0][2], -1.0, 1.0);
    *pitch = std::asin(sine);
    // With the nose straight up or down, heading and roll turn about the same line and cos(pitch)
    // nears zero, so the divisions below would be meaningless. Both angles are set to zero
    // instead.
    if (sine > 0.999999999999 || sine < -0.999999999999) {
        *heading = 0.0;
        *roll = 0.0;
        return;
    }
    double c = std::cos(*pitch);
    *heading = std::acos(clamp(m[0][0] / c, -1.0, 1.0));
    if (model.attitude_matrix[0][1] < 0.0)
        *heading = -*heading;
    *roll = std::acos(clamp(m[2][2] / c, -1.0, 1.0));
    if (model.attitude_matrix[1][2] < 0.0)
        *roll = -*roll;
}

// Row 1 is the axis that a turns and b raises; c rolls the other two rows about it and so does not
// appear there. Three zeros give the identity.
void get_mat(double a, double b, double c, double_matrix out)
{
    double sa = std::sin(a), ca = std::cos(a);
    double sb = std::sin(b), cb = std::cos(b);
    double sc = std::sin(c), cc = std::cos(c);
    out[0][0] = sa * sc * sb + ca * cc;
    out[0][1] = ca * sc * sb - sa * cc;
    out[0][2] = -cb * sc;
    out[1][0] = cb * sa;
    out[1][1] = cb * ca;
    out[1][2] = sb;
    out[2][0] = ca * sc - sa * cc * sb;
    out[2][1] = -sa * sc - ca * cc * sb;
    out[2][2] = cb * cc;
}

void compute_trig_variables(trig_block* out, const aero_block* aero, double roll, double pitch,
                            double heading)
{
    out->cos_roll = std::cos(roll);
    out->sin_roll = std::sin(roll);
    out->cos_pitch = std::cos(pitch);
    out->sin_pitch = std::sin(pitch);
    out->cos_heading = std::cos(heading);
    out->sin_heading = std::sin(heading);
    out->cos_alpha = std::cos(aero->alpha);
    out->sin_alpha = std::sin(aero->alpha);
    out->cos_beta = std::cos(aero->beta);
    out->sin_beta = std::sin(aero->beta);
}

// The input is copied first, so in and out may be the same vector.
void double_mat_mul_vec(const double_matrix m, const double_vector* in, double_vector* out)
{
    double x = in->x, y = in->y, z = in->z;
    out->x = m[0][0] * x + m[1][0] * y + m[2][0] * z;
    out->y = m[0][1] * x + m[1][1] * y + m[2][1] * z;
    out->z = m[0][2] * x + m[1][2] * y + m[2][2] * z;
}

void double_trans_mat_mul_vec(const double_matrix m, const double_vector* in, double_vector* out)
{
    double x = in->x, y = in->y, z = in->z;
    out->x = m[0][0] * x + m[0][1] * y + m[0][2] * z;
    out->y = m[1][0] * x + m[1][1] * y + m[1][2] * z;
    out->z = m[2][0] * x + m[2][1] * y + m[2][2] * z;
}

double get_double_vector_modulus(const double_vector* v)
{
    return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

double get_double_quat_modulus(const double_quaternion* q)
{
    return std::sqrt(q->q0 * q->q0 + q->q1 * q->q1 + q->q2 * q->q2 + q->q3 * q->q3);
}

void step_quaternion(double_quaternion* q, const double_quaternion* rates, double dt)
{
    q->q0 += rates->q0 * dt;
    q->q1 += rates->q1 * dt;
    q->q2 += rates->q2 * dt;
    q->q3 += rates->q3 * dt;
    // Adding rates lets the length drift from 1, so it is restored after each step. The sum must
    // not be zero, as it is the divisor.
    double n = get_double_quat_modulus(q);
    *q = {q->q0 / n, q->q1 / n, q->q2 / n, q->q3 / n};
}

double get_double_arctan_2(double y, double x)
{
    const double pi = 3.14159265359;
    if (x > 0.0)
        return std::atan(y / x);
    if (x == 0.0)
        return y > 0.0 ? pi * 0.5 : y < 0.0 ? -pi * 0.5 : 0.0;
    if (y > 0.0)
        return pi - std::atan(y / -x);
    // Covers y of zero as well, so (0, -1) gives -pi, where std::atan2 would give +pi.
    return std::atan(-y / -x) - pi;
}

// Series form of (1 - exp(-k * dt)) / dt, good for small k * dt. With k 2 and dt 0.1 it gives
// 1.8133, and times dt 0.1813, against an exact 0.1813.
double get_decay(double k, double dt)
{
    return k * (1.0 - (k * dt * 0.5) * (1.0 - k * 0.333333333 * dt));
}

double get_safe_look_up_table(const look_up_table* table, double x)
{
    x = clamp(x, table->lowest_x, table->highest_x);
    // With lowest_x 0 and step 10, an x of 25 picks entry 2. An x at highest_x 40 picks entry 4,
    // so the table needs a piece there.
    auto i = static_cast<int32_t>((x - table->lowest_x) / table->step);
    const table_piece& p = table->entries[i];
    return x * p.slope + p.intercept;
}

// Does no clamping, so the caller must keep x within the table or the index leaves the array.
double get_fast_look_up_table(const look_up_table* table, double x)
{
    auto i = static_cast<int32_t>((x - table->lowest_x) * table->one_over_step);
    const table_piece& p = table->entries[i];
    return x * p.slope + p.intercept;
}

double get_piece_wise_table(const piece_wise_table* table, double x)
{
    x = clamp(x, table->lowest_x, table->highest_x);
    int32_t i = 0;
    // upper_x belongs to the next piece, so the last one has to lie above highest_x for a clamped
    // x to find a piece.
    while (i < table->pieces && x >= table->entries[i].upper_x)
        i++;
    if (i == table->pieces) {
        debug_log_fatal_short("fallen off piece-wise table ");
        return 0.0;
    }
    const table_piece& p = table->entries[i];
    return x * p.slope + p.intercept;
}

// Needs pieces + 1 points with xs rising, since equal neighbours divide by zero. Points (10, 5)
// and (20, 25) give slope 2 and intercept -15. The table's lowest_x and highest_x are not set
// here.
void compute_piece_wise_table_entries_from_arrays(piece_wise_table* table, const double* xs,
                                                  const double* ys)
{
    for (int32_t i = 0; i < table->pieces; i++) {
        table_piece& p = table->entries[i];
        p.upper_x = xs[i + 1];
        p.slope = (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
        p.intercept = ys[i + 1] - xs[i + 1] * p.slope;
    }
}

} // namespace skarn
