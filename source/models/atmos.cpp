// source/models/atmos.cpp
#include "source/models/atmos.h"

#include <cmath>

#include "library/maths/matrix.h"

namespace skarn {

// Models the air for the flight code: density and speed of sound from a two-layer standard
// atmosphere, lift and drag coefficients from breakpoint curves, and airspeed conversion from a
// fixed ratio table. initialise_air_properties has to run before look_up_rho_and_mach_one, and
// initialise_aero_coefficients before the two coefficient getters, since they fill the tables
// these read. The direct density and dynamic pressure functions evaluate the formulas and need no
// set-up.
look_up_table rho_look_up, mach_look_up;
table_piece rho_entries[70], mach_entries[70];
piece_wise_table c_lift_table, c_db_table;
table_piece c_lift_entries[8], c_db_entries[5];

// One ratio for each 1,000 ft. The 71st entry closes the last interval.
const double true_air_speed_table[71] = {
    1.0,   0.985, 0.971, 0.957, 0.942, 0.928, 0.914, 0.9,   0.887, 0.873, 0.859, 0.846,
    0.833, 0.819, 0.806, 0.793, 0.78,  0.768, 0.755, 0.742, 0.73,  0.718, 0.705, 0.693,
    0.681, 0.669, 0.653, 0.646, 0.635, 0.623, 0.612, 0.601, 0.589, 0.578, 0.568, 0.557,
    0.546, 0.533, 0.521, 0.508, 0.496, 0.485, 0.473, 0.462, 0.451, 0.44,  0.43,  0.419,
    0.409, 0.4,   0.39,  0.381, 0.372, 0.363, 0.354, 0.346, 0.337, 0.329, 0.322, 0.314,
    0.307, 0.299, 0.292, 0.285, 0.278, 0.272, 0.265, 0.259, 0.252, 0.246, 0.241,
};

int32_t wind_strength;
int32_t wind_degrees;
int32_t wind_direction;
const char* const wind_vien[8] = {
    "North", "North-East", "East", "South-East", "South", "South-West", "West", "North-West",
};

// Breakpoints of the lift curve in degrees, converted at start.
static const double c_lift_alpha_degrees[9] = {-90.0, -45.0, -25.0, -16.7, 0.0, 21.0, 36.6, 45.0, 90.0};
// Nine points make eight straight pieces. Halfway between 0 and 21 degrees, at 10.5, the
// coefficient is 0.6815.
static const double c_lift_values[9] = {0.0, -0.2, -1.567, -1.412, 0.0, 1.363, 1.7, 0.3, 0.0};
// Mach 0.96 lies midway between 0.92 and 1.0 and gives (0.025 + 0.043) / 2 = 0.034.
static const double c_db_mach[6] = {0.0, 0.8, 0.92, 1.0, 1.1, 10.0};
static const double c_db_values[6] = {0.02, 0.02, 0.025, 0.043, 0.045, 0.045};

// Temperature in degrees Rankine, pressure in lb/ft^2.
static void standard_atmosphere(double h, double* rho, double* a)
{
    double t, p;
    // The temperature falls steadily to 389.97 at this height and is constant above it, so the two
    // branches meet there. At sea level the results are about 0.002377 slug/ft^3 and 1,116 ft/s.
    if (h < 36089.2) {
        t = 518.67 - 0.00356616 * h;
        p = 2116.22 * std::pow(t * 0.0019280081747546608, 5.255912);
    } else {
        t = 389.970138528;
        // At constant temperature the pressure decays exponentially. The divisor is the gas
        // constant 1716.554 times 389.97.
        p = 472.6773 * std::exp((h - 36089.2) * (-32.1741) / 669404.8253167248);
    }
    *rho = p / (t * 1716.554061917388);
    *a = std::sqrt(t * 2403.175686684344);
}

void compute_rho_and_mach_one(double altitude, double* rho, double* a)
{
    standard_atmosphere(altitude, rho, a);
}

double get_rho_from_alt(double altitude)
{
    double rho, a;
    standard_atmosphere(altitude, &rho, &a);
    return rho;
}

static void set_uniform_table(look_up_table* table, table_piece* entries)
{
    table->pieces = 70;
    table->lowest_x = 0.0;
    // Kept just under 70,000, which would belong to a piece numbered 70, one past the end.
    table->highest_x = 69999.99999;
    table->step = 1000.0;
    table->one_over_step = 0.001;
    table->entries = entries;
}

static void set_line(table_piece* piece, double x0, double y0, double x1, double y1)
{
    piece->upper_x = x1;
    piece->slope = (y1 - y0) / (x1 - x0);
    // Solved at the upper end, so that slope * x + intercept gives y1 at x1. x0 and x1 must
    // differ.
    piece->intercept = y1 - x1 * piece->slope;
}

void initialise_air_properties()
{
    set_uniform_table(&rho_look_up, rho_entries);
    set_uniform_table(&mach_look_up, mach_entries);
    for (int32_t i = 0; i < 70; i++) {
        double h0 = i * 1000.0, h1 = (i + 1) * 1000.0;
        double rho0, a0, rho1, a1;
        standard_atmosphere(h0, &rho0, &a0);
        // Neighbouring pieces share a sample height, so the interpolated values do not jump
        // between them.
        standard_atmosphere(h1, &rho1, &a1);
        set_line(&rho_entries[i], h0, rho0, h1, rho1);
        set_line(&mach_entries[i], h0, a0, h1, a1);
    }
}

void initialise_aero_coefficients()
{
    double alphas[9];
    for (int32_t i = 0; i < 9; i++)
        alphas[i] = c_lift_alpha_degrees[i] * 0.01745329251994444;
    // Eight pieces from nine breakpoints, with the upper limit 0.001 rad short of the last one.
    c_lift_table = {8, -1.570796326795, 1.569796326795, c_lift_entries};
    compute_piece_wise_table_entries_from_arrays(&c_lift_table, alphas, c_lift_values);
    c_db_table = {5, 0.0, 9.999, c_db_entries};
    compute_piece_wise_table_entries_from_arrays(&c_db_table, c_db_mach, c_db_values);
}

void look_up_rho_and_mach_one(double altitude, double* rho, double* a)
{
    if (!(altitude > 0.0))      // a NaN reads the sea-level piece too
        altitude = 0.0;
    if (altitude > 69999.99999)
        altitude = 69999.99999;
    *rho = get_fast_look_up_table(&rho_look_up, altitude);
    *a = get_fast_look_up_table(&mach_look_up, altitude);
}

double get_dynamic_pressure(float altitude, float speed)
{
    // Uses the exact density, without the tables' altitude clamp. At sea level and 500 ft/s this
    // is about 297 lb/ft^2.
    return 0.5 * get_rho_from_alt(altitude) * speed * speed;
}

double get_c_lift_coeffcient(double alpha)
{
    return get_piece_wise_table(&c_lift_table, alpha);
}

double get_c_db_coeffcient(double mach)
{
    return get_piece_wise_table(&c_db_table, mach);
}

double get_air_speed_with_altitude(int32_t altitude)
{
    if (altitude < 0 || altitude > 69999)
        return 0.241;
    // i is at most 69 here, so reading entry i + 1 stays inside the table.
    int32_t i = altitude / 1000, f = altitude % 1000;
    // At 2,500 ft, i is 2 and f is 500, giving (0.957 + 0.971) / 2 = 0.964.
    return 0.001 * (f * true_air_speed_table[i + 1] + (1000 - f) * true_air_speed_table[i]);
}

int32_t convert_true_speed_to_air_speed(int32_t speed, int32_t altitude)
{
    // At 10,000 ft the ratio is 0.859, so 300 kt true becomes 257. Converting back gives 299,
    // because each direction drops the fraction.
    return truncate_to_int32(speed * get_air_speed_with_altitude(altitude));
}

int32_t convert_air_speed_to_true_speed(int32_t speed, int32_t altitude)
{
    // The smallest ratio is 0.241, so the divisor is never zero.
    return truncate_to_int32(speed / get_air_speed_with_altitude(altitude));
}

void install_clouds() {}
void update_cloud_conditions() {}
void set_cloud_time() {}
void set_cloud_thickness() {}

} // namespace skarn
