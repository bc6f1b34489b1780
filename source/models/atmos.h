// source/models/atmos.h
#pragma once
#include <cstdint>

#include "source/models/fmmaths.h"

namespace skarn {

// The standard atmosphere sampled every 1,000 ft from 0 to 70,000 ft, the lift coefficient by
// angle of attack, the zero-lift drag by Mach number and the indicated-to-true airspeed ratio.

extern look_up_table rho_look_up, mach_look_up;
extern table_piece rho_entries[70], mach_entries[70];
extern piece_wise_table c_lift_table, c_db_table;
extern table_piece c_lift_entries[8], c_db_entries[5];
extern const double true_air_speed_table[71];

// The mission's wind; the flight model itself has none.
extern int32_t wind_strength;       // knots
extern int32_t wind_degrees;
extern int32_t wind_direction;
// Eight compass names in 45-degree sectors clockwise from north.
extern const char* const wind_vien[8];

void initialise_air_properties();
void initialise_aero_coefficients();

// Exact: altitude in feet; rho in slug/ft^3, a in ft/s.
void compute_rho_and_mach_one(double altitude, double* rho, double* a);
// From the tables, the altitude clamped to 0..69,999.99999 ft.
void look_up_rho_and_mach_one(double altitude, double* rho, double* a);
double get_rho_from_alt(double altitude);
double get_dynamic_pressure(float altitude, float speed);
double get_c_lift_coeffcient(double alpha);
double get_c_db_coeffcient(double mach);
// The ratio of indicated to true airspeed at whole feet.
double get_air_speed_with_altitude(int32_t altitude);
int32_t convert_true_speed_to_air_speed(int32_t speed, int32_t altitude);
int32_t convert_air_speed_to_true_speed(int32_t speed, int32_t altitude);

// Clouds are drawn by the weather; these stay empty.
void install_clouds();
void update_cloud_conditions();
void set_cloud_time();
void set_cloud_thickness();

} // namespace skarn
