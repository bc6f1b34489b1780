// source/avionics/dials.h
#pragma once
#include <cstdint>

namespace skarn {

// The three standby dials (airspeed, altimeter, climb rate), the standby compass ball and the
// standby horizon ball. Every instrument draws in a 2D viewport over its rectangle with the window
// -100 .. 100 on both axes (y up), so needle and ball coordinates are in those units; needle
// bearings are degrees clockwise from straight up. They read cockpit_display_values.

// ---- The dials -----------------------------------------------------------------------------------
// The needles' colour, greener as the night's green_level_bias grows; set every frame.
extern uint16_t needle_colour;

// The airspeed needle's end for each whole knot 0-900.
struct airspeed_point {
    int32_t x, y;
};
constexpr int32_t airspeed_table_entries = 901;
extern airspeed_point airspeed_theta_table[airspeed_table_entries];

// Flight start: builds airspeed_theta_table.
void initialise_cockpit_dials();
// Once per frame in view 0 with the panorama active: the needle colour, then the airspeed,
// altimeter and climb-rate dials in that order, each over its face picture. The 2D viewport and
// the clip extent are left as they were found.
void update_cockpit_dials();
void update_airspeed_indicator();
void update_altimeter_indicator();
void update_rate_of_climb_indicator();

// The altimeter's three drum readings for whole feet (below 0 read as 0): the ten-thousands,
// thousands and hundreds digit each with its fraction, 0 to below 10.
struct altimeter_reading {
    double ten_thousands, thousands, hundreds;
};
altimeter_reading read_altimeter(int32_t feet);
// The drum window's height A and width B at the current cockpit_multiplier.
int32_t altimeter_drum_height();
int32_t altimeter_drum_width();
// The first strip row of a drum showing the reading: trunc(A x reading), held so that the A
// rows from it lie inside a strip of the height.
int32_t altimeter_drum_row(int32_t drum_height, double reading, int32_t strip_height);
// The climb needle's bearing in degrees for a climb rate in feet per minute (limited to
// -6,000 .. 6,000 first).
double climb_needle_bearing(double feet_per_minute);

// ---- The standby compass -----------------------------------------------------------------------
// A point of the compass ball on a sphere of radius 100: pen 1 starts a line to the next point.
struct compass_ball_point {
    int32_t x, y, z;
    int16_t pen;
};
constexpr int32_t compass_ball_points = 103;
extern compass_ball_point symbology_point[compass_ball_points];

// Every flight's avionics set-up; only the program's first call builds the points.
void initialise_compass_ball();
void generate_compass_ball_symbology_point(float heading, float pitch, int16_t pen);
// View 0 into moveable display rectangle 7; any other view into (0, 0, 40, 40) of the active
// screen, the virtual cockpit's compass texture.
void draw_compass();
// Where a ball point lies at whole-degree attitudes: screen point in window units and depth
// (above 0 faces the pilot).
void turn_compass_point(const compass_ball_point& p, int32_t heading, int32_t pitch, int32_t roll, int32_t* x,
                        int32_t* y, int32_t* depth);

// ---- The standby horizon -----------------------------------------------------------------------
// The filled ball: 62 points, the poles 0 and 61 and rings of 12 between; sky points are those
// whose colour is climb_poly_colour.
struct horizon_mesh_point {
    int32_t x, y, z;
    uint32_t colour;
};
constexpr int32_t horizon_mesh_points = 62;
extern horizon_mesh_point ball_mesh[horizon_mesh_points];
constexpr int32_t horizon_mesh_quads = 72;
// Four mesh indices each; a triangle repeats its first index as the fourth.
extern const int32_t (&ball_mesh_quad_list)[horizon_mesh_quads][4];

// The markings: 93 generated points, then their 93 mirrors turned 180 degrees about the
// vertical axis.
struct horizon_point {
    int32_t x, y, z;
    uint32_t colour;
    int16_t pen;
};
constexpr int32_t horizon_markings = 186;
extern horizon_point porigin[horizon_markings];

// Markings above the horizon black, below white; the sky and ground classes of the ball.
extern uint16_t climb_colour, dive_colour, climb_poly_colour, dive_poly_colour;
// The sky's fill and the lower markings' colour components, 0-255, by the light level.
extern int16_t horizon_red_comp, horizon_green_comp, horizon_blue_comp;
extern int16_t dive_red_comp, dive_green_comp, dive_blue_comp;

// Once at program start: the colours, the mesh and the markings; later calls do nothing.
void initialise_pilot_artificial_horizon();
void generate_artificial_horizon_ball_mesh_point(float a, float b, uint16_t colour);
void generate_artificial_horizon_point(float a, float b, int16_t pen, uint16_t colour);
// View 0 into moveable display rectangle 5; view 21 into (0, 0, 70, 72) of the active screen;
// other views in whatever viewport is set.
void draw_pilot_artificial_horizon();
// After every panorama blend: the horizon's colour components from green_level_bias.
void UpdateAHorizonColour();
// A horizon point's depth at a whole-degree pitch: the mesh shows a point at depth 0 and above,
// the markings draw only between points above 0.
int32_t horizon_depth(int32_t y, int32_t z, int32_t pitch);

} // namespace skarn
