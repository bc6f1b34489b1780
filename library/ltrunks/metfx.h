// library/ltrunks/metfx.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- Time-of-day colour tables ----------------------------------------------------------------------
// Thirteen tables per war zone and weather, one for each trunk with a colour of its own. Rows 0
// to 24 are used: row 0 the darkest time of day, row 23 full daylight (row 24 repeats it, so
// that the blend at full day has a partner).

constexpr int32_t colour_table_rows = 256;
using colour_table = uint8_t[colour_table_rows][3];     // red, green, blue

extern colour_table obj_dir_pal;                // COLOBDIR.PAL
extern colour_table obj_amb_pal;                // COLOBAMB.PAL
extern colour_table obj_dir_pal_above_clouds;   // COLOBDI2.PAL
extern colour_table obj_amb_pal_above_clouds;   // COLOBAM2.PAL
extern colour_table ter_dir_pal;                // COLTRDIR.PAL
extern colour_table ter_amb_pal;                // COLTRAMB.PAL
extern colour_table feature_dir_pal;            // COLFEDIR.PAL
extern colour_table sky_pal;                    // COLSKY.PAL
extern colour_table hor_pal;                    // COLHOR.PAL
extern colour_table cloud_top_pal;              // COLCLDTP.PAL
extern colour_table cloud_bot_pal;              // COLCLDBT.PAL
extern colour_table cloud_horizon_pal;          // COLCLDHR.PAL
extern colour_table cloud_top_horizon_pal;      // COLCLTHR.PAL

// The file last read by load_jasc_colour_table, before it goes to its table.
extern uint8_t jasc_colour_table[colour_table_rows * 3];

// Added to the red, green and blue of the object, feature and terrain colours (0..255 scale).
extern int32_t manual_light_adjust;
void set_manual_light_adjustment(int32_t value);

// The war zone's tables of a weather's light-table set, from "<war zone>colour.<set>\". A missing
// file is fatal.
void load_warzone_light_tables(int32_t set);
// A JASC palette text into jasc_colour_table: 1, or a fatal error (0 while already exiting) when
// the file cannot be opened or holds fewer than 256 rows of three numbers.
int load_jasc_colour_table(const char* path);

// The blend of two colours by a fraction 0.0 to 1.0, in 1/65536 steps, into comp_r, comp_g, comp_b.
extern int32_t comp_r, comp_g, comp_b;
void calculate_colour_composite(int32_t r1, int32_t g1, int32_t b1, int32_t r2, int32_t g2, int32_t b2,
                                double fraction);
double get_frac(double x);      // x minus x truncated

// ---- The lighting model ---------------------------------------------------------------------------

// Once a frame, before anything is drawn: the fifteen trunks from the tables by the time of day
// (the frame's primary light level), from fixed greys in reduced mode, or tinted under night
// vision; then a lightning flash frame.
void update_lighting();
void deinitialise_metfx();      // nothing to release

} // namespace skarn
