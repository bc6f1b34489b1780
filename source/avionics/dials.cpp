// source/avionics/dials.cpp
#include "source/avionics/dials.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/poly2d.h"
#include "library/2dvisual/viewport.h"
#include "library/direct3d/colour.h"
#include "library/graphics/block.h"
#include "library/graphics/screen.h"
#include "source/avionics/avionics.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"

namespace skarn {

// Draws the cockpit's standby instruments from lines, circles, polygons and pictures. The set-up
// routines fill shared tables ahead of time (airspeed needle ends, compass strokes, the horizon's
// mesh and markings), and the drawing routines look up or turn those points by the attitude in
// cockpit_display_values. The initialisers therefore have to run before the first frame, and the
// horizon also needs the colour components from UpdateAHorizonColour. update_cockpit_dials,
// draw_compass and draw_pilot_artificial_horizon save the 2D transform and clip extent on entry
// and put them back on every way out.
uint16_t needle_colour;
airspeed_point airspeed_theta_table[airspeed_table_entries];
compass_ball_point symbology_point[compass_ball_points];
horizon_mesh_point ball_mesh[horizon_mesh_points];
horizon_point porigin[horizon_markings];
uint16_t climb_colour, dive_colour, climb_poly_colour, dive_poly_colour;
int16_t horizon_red_comp, horizon_green_comp, horizon_blue_comp;
int16_t dive_red_comp, dive_green_comp, dive_blue_comp;

// Write positions of the generators below. Points are appended, so the order of the calls in the
// initialisers fixes the order in the tables, which the strokes and the quad list depend on.
static int32_t next_compass_point;
static int32_t next_mesh_point;
static int32_t next_marking;
// Cleared by the first build and not set again here, so a second call of the initialiser returns
// without appending anything.
static int32_t compass_ball_to_build = 1;
static int32_t horizon_to_build = 1;

// The cast drops the fraction toward zero, so 17.4 becomes 17 and -17.4 becomes -17. Points
// opposite each other about the centre stay symmetrical, which rounding down would break.
static int32_t truncate(double v) { return static_cast<int32_t>(v); }

// ---- Drawing helpers -----------------------------------------------------------------------------

// The 2D transform and the clip extent as an instrument found them: the lights and switches drawn
// after the dials copy through the clip extent of the whole panorama.
struct drawing_state {
    visual_2d_state visual;
    int32_t x_min, y_min, x_max, y_max;
};

static drawing_state keep_drawing_state()
{
    drawing_state s;
    store_2d_visual(&s.visual);
    s.x_min = screen_x_min;
    s.y_min = screen_y_min;
    s.x_max = screen_x_max;
    s.y_max = screen_y_max;
    return s;
}

static void restore_drawing_state(const drawing_state& s)
{
    restore_2d_visual(&s.visual);
    set_screen_extent(s.x_min, s.y_min, s.x_max, s.y_max);
}

// The instrument's viewport with the window -100 .. 100. A rectangle not wholly on the active
// screen is not drawn in: its fills and lines would be written outside.
static bool set_instrument_viewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The sums are made in 64 bits so that a huge rectangle cannot overflow and pass the test. On
    // false nothing has been set, and the caller must not draw in the window.
    if (!get_active_screen() || width < 1 || height < 1 || x < 0 || y < 0 || int64_t{x} + width > screen_width ||
        int64_t{y} + height > screen_height)
        return false;
    set_2d_viewport_and_window(x, y, width, height, -100, -100, 100, 100);
    // A leftover origin or rotation would shift or turn the needles, so both are zeroed; (0, 0) is
    // then the middle of the rectangle.
    set_2d_object_origin(0, 0);
    set_2d_rotation(0);
    return true;
}

// Rows of a cockpit picture from its first_row, at most width x height of them and never more
// than the picture holds, at (x, y) of the active screen inside the clip extent.
static void draw_picture_rows(int32_t image, int32_t first_row, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const cockpit_image& g = graphics_header[image];
    if (!g.pixels || first_row < 0)
        return;
    width = std::min(width, g.width);
    // Counts the rows left from first_row on. If first_row is past the end this is zero or less
    // and the loop does not run.
    height = std::min(height, g.height - first_row);
    for (int32_t row = 0; row < height && width > 0; row++) {
        // Rows are stepped by the picture's full width even when fewer columns are drawn, at 3
        // bytes a pixel: row 2 of a picture 40 wide starts at byte 240.
        const uint8_t* source = g.pixels + (static_cast<size_t>(first_row + row) * static_cast<size_t>(g.width)) * 3;
        set_clipped_24bit_to_16bit_block(y + row, 1, width, x, source, 0);
    }
}

// A face picture over its dial's rectangle, then the viewport on it.
static bool draw_dial_face(int32_t image, int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The picture is clipped by the screen extent, so the extent is reset first. The face is drawn
    // even if the viewport is then refused; a false result makes the caller leave out the needle.
    reset_screen_extent();
    draw_picture_rows(image, 0, x, y, width, height);
    return set_instrument_viewport(x, y, width, height);
}

static void draw_needle(double length, double t)
{
    draw_2d_rgb_line(0, 0, truncate(length * std::cos(t)), truncate(length * std::sin(t)), needle_colour);
}

// The strokes of the balls' point lists: a point of pen 1 starts a line to the next point, drawn
// when both face the pilot (depth above 0); a point of pen 0 ends the stroke.
struct stroke_chain {
    int32_t x = 0, y = 0, depth = 0;
    bool open = false;

    // Has to be asked about a new point before pass sees it, because pass overwrites the stored
    // start. A point of pen 0 can thus still end a line, though none starts from it.
    bool joins(int32_t next_depth) const { return open && next_depth > 0 && depth > 0; }
    void pass(int16_t pen, int32_t px, int32_t py, int32_t pdepth)
    {
        open = pen == 1;
        if (!open)
            return;
        x = px;
        y = py;
        depth = pdepth;
    }
};

// ---- The dials -----------------------------------------------------------------------------------

void initialise_cockpit_dials()
{
    note_call("initialise_cockpit_dials");
    // The scale is piecewise linear and runs clockwise: 66 degrees at 0 knots, 21 at 100, -24 at
    // 150, -114 at 200 and a full circle back to straight up at 900. From 100 to 899 knots the
    // division is in integers, so the needle steps in whole degrees: 125 gives 21 - 22 = -1.
    for (int32_t v = 0; v < airspeed_table_entries; v++) {
        double t;   // the needle's mathematical angle, radians
        if (v == 0)
            t = 1.151898;
        else if (v < 100)
            t = (66.0 - v * 45.0 * (1.0 / 99.0)) * 0.017453;
        else if (v < 150)
            t = (21 - (v - 100) * 45 / 50) * 0.017453;
        else if (v < 200)
            t = -(24 + (v - 150) * 90 / 50) * 0.017453;
        else if (v < 900)
            t = -(114 + (v - 200) * 156 / 700) * 0.017453;
        else
            t = 1.57077;
        airspeed_theta_table[v] = {truncate(75 * std::cos(t)), truncate(75 * std::sin(t))};
    }
}

void update_airspeed_indicator()
{
    // Holds the index inside the table: a negative speed reads entry 0 and anything above 900
    // reads entry 900.
    const int32_t v = std::clamp(cockpit_display_values.indicated_airspeed, 0, airspeed_table_entries - 1);
    if (!draw_dial_face(324, COCKPIT_AIRSPEED_DIAL_X, COCKPIT_AIRSPEED_DIAL_Y, COCKPIT_AIRSPEED_DIAL_WIDTH,
                        COCKPIT_AIRSPEED_DIAL_HEIGHT))
        return;
    draw_2d_rgb_line(0, 0, airspeed_theta_table[v].x, airspeed_theta_table[v].y, needle_colour);
}

int32_t altimeter_drum_height()
{
    // Rounded to the nearest row, with one more added above 5: multiplier 1 gives 5 and multiplier
    // 2 gives 11.
    int32_t a = truncate(5 * static_cast<double>(cockpit_multiplier) + 0.5);
    return a > 5 ? a + 1 : a;
}

int32_t altimeter_drum_width() { return truncate(3 * static_cast<double>(cockpit_multiplier) + 0.5); }

altimeter_reading read_altimeter(int32_t feet)
{
    feet = std::max(feet, 0);
    // The remainders drop the higher digits, and each drum carries the lower ones as its fraction:
    // 12345 ft gives 1.2345, 2.345 and 3.45. From 100,000 ft the reading starts over, so 123456
    // reads like 23456.
    return {(feet % 100000) * 0.0001, (feet % 10000) * 0.001, (feet % 1000) * 0.01};
}

int32_t altimeter_drum_row(int32_t drum_height, double reading, int32_t strip_height)
{
    // One unit of the reading moves the window by one drum height: height 5 and reading 3.45 give
    // row 17, two rows past the start of unit 3.
    int32_t row = truncate(drum_height * reading);
    row = std::min(row, strip_height - drum_height);
    // The lower limit comes last so that a strip shorter than the drum, which makes the line above
    // negative, still starts at row 0.
    return std::max(row, 0);
}

void update_altimeter_indicator()
{
    // 1-3.
    const int32_t a = altimeter_drum_height(), b = altimeter_drum_width();
    // The stored altitude counts 1/256 ft, so 256000 reads as 1000 ft. The drums and both needles
    // share this one reading and so cannot disagree.
    const altimeter_reading r = read_altimeter(std::max(cockpit_display_values.barometric_altitude, 0) / 256);
    // 4.
    reset_screen_extent();
    draw_picture_rows(325, 0, COCKPIT_ALTIMETER_DIAL_X, COCKPIT_ALTIMETER_DIAL_Y, COCKPIT_ALTIMETER_DIAL_WIDTH,
                      COCKPIT_ALTIMETER_DIAL_HEIGHT);
    // 5. The drums, cut from the digit strip.
    const double drums[3] = {r.ten_thousands, r.thousands, r.hundreds};
    for (int32_t k = 0; k < 3; k++) {
        const int32_t row = altimeter_drum_row(a, drums[k], graphics_header[326].height);
        // The step of b + 1 leaves one column of the face between neighbouring drums.
        draw_picture_rows(326, row, COCKPIT_ALTIMETER_DIGITS_X + k * (b + 1), COCKPIT_ALTIMETER_DIGITS_Y, b, a);
    }
    // 6. One turn of the short needle per 10,000 ft, of the long one per 1,000 ft.
    if (!set_instrument_viewport(COCKPIT_ALTIMETER_DIAL_X, COCKPIT_ALTIMETER_DIAL_Y, COCKPIT_ALTIMETER_DIAL_WIDTH,
                                 COCKPIT_ALTIMETER_DIAL_HEIGHT))
        return;
    // Subtracting makes a rising altitude turn the needle clockwise from straight up: a reading of
    // 2.5 is a quarter turn and ends at angle 0, pointing right.
    draw_needle(45, 1.570796 - r.thousands * 6.283185 / 10);
    draw_needle(75, 1.570796 - r.hundreds * 6.283185 / 10);
}

// The five pieces meet at their ends, so the needle does not jump: 0 gives 270 (left), 1000 gives
// 330 from either side, 2000 gives 360 or 0, the same direction, -1000 gives 210 and -2000 gives
// 180. Beyond 2000 either way the scale is tighter, 0.018 degrees per foot per minute, and stops
// at 72 for 6000 and 108 for -6000.
double climb_needle_bearing(double v)
{
    v = std::clamp(v, -6000.0, 6000.0);
    if (std::fabs(v) <= 1000)
        return 270 + 0.06 * v;
    if (v > 1000 && v < 2000)
        return 300 + 0.03 * v;
    if (v < -1000 && v > -2000)
        return 240 + 0.03 * v;
    if (v >= 2000)
        return (v - 2000) * 0.018;
    return 180 + (v + 2000) * 0.018;
}

void update_rate_of_climb_indicator()
{
    const double v = cockpit_display_values.rate_of_climb / 256;
    if (!draw_dial_face(337, COCKPIT_CLIMBER_DIAL_X, COCKPIT_CLIMBER_DIAL_Y, COCKPIT_CLIMBER_DIAL_WIDTH,
                        COCKPIT_CLIMBER_DIAL_HEIGHT))
        return;
    // Taking the bearing from 90 turns clockwise-from-up into the angle draw_needle expects: a
    // climb rate of 0 has bearing 270, which becomes -180 and points left.
    draw_needle(75, (90 - climb_needle_bearing(v)) * 0.017453);
}

void update_cockpit_dials()
{
    note_call("update_cockpit_dials");
    const drawing_state kept = keep_drawing_state();
    // Red and blue drop with the bias while green stays at 120. This comes before the three dials
    // because their needles read the colour.
    needle_colour = GetRGBColour(120 - green_level_bias, 120, 120 - green_level_bias);
    update_airspeed_indicator();
    update_altimeter_indicator();
    update_rate_of_climb_indicator();
    restore_drawing_state(kept);
}

// ---- Attitudes -----------------------------------------------------------------------------------

// A binary angle as whole degrees.
static int32_t whole_degrees(int32_t angle) { return angle / 11930465; }

static float radians_of(int32_t degrees) { return static_cast<float>(degrees) * 0.0174533f; }

// ---- The standby compass -----------------------------------------------------------------------

void generate_compass_ball_symbology_point(float heading, float pitch, int16_t pen)
{
    // Points past the end of the table are dropped without notice, so a stroke added to the
    // initialiser needs compass_ball_points raised with it.
    if (next_compass_point >= compass_ball_points)
        return;
    const double h = heading * 0.0174532925, p = pitch * 0.0174532925;
    // The radius of the circle at this pitch, already cut to a whole number before x and z are
    // made from it. Heading 0 lies on +z: heading 10 at pitch 0 gives (17, 0, 98).
    const int32_t r = truncate(100 * std::cos(p));
    symbology_point[next_compass_point++] = {truncate(r * std::sin(h)), truncate(100 * std::sin(p)),
                                             truncate(r * std::cos(h)), pen};
}

// The letters' strokes: heading, pitch, pen.
static constexpr float compass_letters[][3] = {
    // N at heading 0
    {-5, 15, 1}, {-5, 25, 1}, {5, 15, 1}, {5, 25, 0},
    // S at 180
    {175, 15, 1}, {-175, 15, 1}, {-175, 20, 1}, {175, 20, 1}, {175, 25, 1}, {-175, 25, 0},
    // E at -90
    {-85, 25, 1}, {-95, 25, 1}, {-95, 15, 1}, {-85, 15, 0}, {-90, 20, 1}, {-95, 20, 0},
    // W at 90
    {85, 25, 1}, {85, 15, 1}, {90, 20, 1}, {95, 15, 1}, {95, 25, 0},
};

// The three steps fill the table exactly: 72 points for the ticks, 10 for the circles and 21 for
// the letters make 103.
void initialise_compass_ball()
{
    note_call("initialise_compass_ball");
    if (!compass_ball_to_build)
        return;
    compass_ball_to_build = 0;
    next_compass_point = 0;
    // 1. Ticks standing on the equator, the long ones every 30 degrees.
    for (int32_t h = -180; h <= 170; h += 10) {
        generate_compass_ball_symbology_point(static_cast<float>(h), 0, 1);
        generate_compass_ball_symbology_point(static_cast<float>(h), h % 30 == 0 ? 10.0f : 5.0f, 0);
    }
    // 2. The circles about the poles.
    for (float pitch : {85.0f, -85.0f}) {
        for (float h : {-180.0f, -90.0f, 0.0f, 90.0f})
            generate_compass_ball_symbology_point(h, pitch, 1);
        // Comes back to the starting heading with pen 0, which closes the outline and keeps the
        // next stroke from joining on to it.
        generate_compass_ball_symbology_point(-180, pitch, 0);
    }
    // 3.
    for (const auto& l : compass_letters)
        generate_compass_ball_symbology_point(l[0], l[1], static_cast<int16_t>(l[2]));
}

void turn_compass_point(const compass_ball_point& p, int32_t heading, int32_t pitch, int32_t roll, int32_t* x,
                        int32_t* y, int32_t* depth)
{
    // Heading turns the point about the vertical axis, roll then turns it in the screen plane and
    // pitch tips it last; another order would give another picture. At heading 90 the point (-100,
    // 0, 0), built for heading -90, comes to the front with depth 100, so the E stored around -90
    // is what then faces the pilot.
    const float h = radians_of(heading), pt = radians_of(pitch), r = radians_of(roll);
    const int32_t x1 = truncate(p.x * std::cos(h) + p.z * std::sin(h));
    const int32_t z1 = truncate(p.z * std::cos(h) - p.x * std::sin(h));
    const int32_t x2 = truncate(x1 * std::cos(r) - p.y * std::sin(r));
    const int32_t y2 = truncate(p.y * std::cos(r) + x1 * std::sin(r));
    *x = x2;
    *y = truncate(y2 * std::cos(pt) + z1 * std::sin(pt));
    *depth = truncate(z1 * std::cos(pt) - y2 * std::sin(pt));
}

void draw_compass()
{
    note_call("draw_compass");
    const drawing_state kept = keep_drawing_state();
    // 1.
    bool shown = view_mode == 0 ? set_instrument_viewport(moveable_displays[7].x, moveable_displays[7].y,
                                                          moveable_displays[7].width, moveable_displays[7].height)
                                : set_instrument_viewport(0, 0, 40, 40);
    if (!shown) {
        restore_drawing_state(kept);
        return;
    }
    clear_2d_rgb_viewport(0);
    // 2.
    const int32_t g = green_level_bias / 10;
    const int32_t rings[4][2] = {{60, 5}, {40, 10}, {30, 15}, {20, 20}};
    // The largest circle goes first, as each smaller one paints over the middle of the one before.
    for (const auto& ring : rings)
        fill_2d_rgb_circle(0, 0, ring[0], GetRGBColour(ring[1] - g, ring[1], ring[1] - g));
    // 3.
    const int32_t heading = static_cast<int32_t>(cockpit_display_values.heading / 11930465u);
    // Pitch and roll keep their sign, unlike the heading, which is divided as unsigned. The
    // division truncates and the divisor is slightly above 2^32 / 360, so an exact quarter turn,
    // 1073741824, comes out as 89.
    const int32_t pitch = whole_degrees(cockpit_display_values.pitch);
    const int32_t roll = whole_degrees(cockpit_display_values.roll);
    // 4-6.
    const int32_t b = green_level_bias;
    stroke_chain chain;
    for (const compass_ball_point& p : symbology_point) {
        int32_t x, y, depth;
        turn_compass_point(p, heading, pitch, roll, &x, &y, &depth);
        if (chain.joins(depth)) {
            const int32_t far = std::max(std::abs(x), std::abs(y));
            // Strokes fade toward the rim, judged by their end point alone: full 255 up to 40
            // units from the centre, 173 at 41 and 55 at 100.
            const int32_t c = far <= 40 ? 255 : 255 - 2 * far;
            draw_2d_rgb_line(x, y, chain.x, chain.y, GetRGBColour(c - b, c, c - b));
        }
        chain.pass(p.pen, x, y, depth);
    }
    restore_drawing_state(kept);
}

// ---- The standby horizon -----------------------------------------------------------------------

// A point of the ball turning about its lateral axis: b = 0 the front of the horizon circle.
struct ball_position {
    int32_t x, y, z;
};

// The angle a runs along the lateral axis with the poles at -90 and 90, and b runs around that
// axis, positive above the horizon: a = 10, b = 15 gives (17, 25, 94).
static ball_position ball_position_of(float a, float b)
{
    const double ra = a * 0.0174532925, rb = b * 0.0174532925;
    const int32_t r = truncate(100 * std::cos(ra));
    return {truncate(100 * std::sin(ra)), truncate(r * std::sin(rb)), truncate(r * std::cos(rb))};
}

void generate_artificial_horizon_ball_mesh_point(float a, float b, uint16_t colour)
{
    if (next_mesh_point >= horizon_mesh_points)
        return;
    const ball_position p = ball_position_of(a, b);
    ball_mesh[next_mesh_point++] = {p.x, p.y, p.z, colour};
}

void generate_artificial_horizon_point(float a, float b, int16_t pen, uint16_t colour)
{
    constexpr int32_t half = horizon_markings / 2;
    if (next_marking >= half)
        return;
    const ball_position p = ball_position_of(a, b);
    // The mirror has the same height with x and z negated: (10, 15) becomes (-10, 165), which
    // gives (-17, 25, -94). Being a half turn and not a reflection, it keeps the letters readable
    // on the far side. It is stored at the same offset in the second half, so its strokes chain in
    // the same order.
    const ball_position m = ball_position_of(-a, b >= 0 ? 180 - b : -180 - b);
    porigin[next_marking] = {p.x, p.y, p.z, colour, pen};
    porigin[half + next_marking] = {m.x, m.y, m.z, colour, pen};
    next_marking++;
}

// 72 quadrilaterals: the fan about pole 0, four bands of twelve, the fan about pole 61.
static constexpr auto make_quad_list()
{
    struct list {
        int32_t q[horizon_mesh_quads][4];
    } l{};
    int32_t n = 0;
    for (int32_t j = 1; j <= 12; j++) {
        const int32_t q[4] = {0, j, j == 12 ? 1 : j + 1, 0};
        for (int32_t i = 0; i < 4; i++)
            l.q[n][i] = q[i];
        n++;
    }
    for (int32_t k = 0; k < 4; k++) {
        for (int32_t p = 1 + 12 * k; p <= 11 + 12 * k; p++) {
            // Adding 12 to a point's number gives the point at the same b on the next ring. The
            // corners go round the outline because the face is filled and edged in this order: p =
            // 1 gives 1, 2, 14, 13.
            const int32_t q[4] = {p, p + 1, p + 13, p + 12};
            for (int32_t i = 0; i < 4; i++)
                l.q[n][i] = q[i];
            n++;
        }
        // The last face of a band joins the ring's end to its start: k = 1 gives 24, 13, 25, 36.
        const int32_t q[4] = {12 + 12 * k, 1 + 12 * k, 13 + 12 * k, 24 + 12 * k};
        for (int32_t i = 0; i < 4; i++)
            l.q[n][i] = q[i];
        n++;
    }
    for (int32_t j = 0; j <= 10; j++) {
        const int32_t q[4] = {61, 49 + j, 50 + j, 61};
        for (int32_t i = 0; i < 4; i++)
            l.q[n][i] = q[i];
        n++;
    }
    const int32_t q[4] = {61, 60, 49, 61};
    for (int32_t i = 0; i < 4; i++)
        l.q[n][i] = q[i];
    return l;
}

// Evaluated at compile time, so a face written past horizon_mesh_quads would stop the build.
static constexpr auto quad_list = make_quad_list();
const int32_t (&ball_mesh_quad_list)[horizon_mesh_quads][4] = quad_list.q;

// The markings: a, b, pen; the colour by the run they belong to.
struct marking_stroke {
    float a, b;
    int16_t pen;
};

static constexpr marking_stroke climb_letters[] = {
    {-25, 35, 1}, {-30, 35, 1}, {-30, 25, 1}, {-25, 25, 0},                             // C
    {-20, 35, 1}, {-20, 25, 1}, {-15, 25, 0},                                           // L
    {-10, 35, 1}, {-10, 25, 0},                                                         // I
    {-5, 30, 1},  {0, 30, 1},   {5, 30, 0},                                             // a bar
    {10, 25, 1},  {10, 35, 1},  {15, 25, 1},  {20, 35, 1}, {20, 25, 0},                 // M
    {25, 25, 1},  {25, 35, 1},  {30, 35, 1},  {30, 25, 1}, {25, 25, 0}, {25, 30, 1},    // B
    {30, 30, 0},
};
static constexpr marking_stroke dive_letters[] = {
    {-20, -35, 1}, {-20, -25, 1}, {-15, -30, 1}, {-15, -35, 1}, {-20, -35, 0},   // D
    {-10, -25, 1}, {-10, -35, 0},                                                // I
    {-5, -30, 1},  {0, -30, 1},   {5, -30, 0},                                   // a bar
    {10, -25, 1},  {13, -35, 1},  {15, -25, 0},                                  // V
    {25, -25, 1},  {20, -25, 1},  {20, -30, 1},  {25, -30, 0}, {20, -30, 1},     // E
    {20, -35, 1},  {25, -35, 0},
};

void initialise_pilot_artificial_horizon()
{
    note_call("initialise_pilot_artificial_horizon");
    if (!horizon_to_build)
        return;
    horizon_to_build = 0;
    // 1.
    climb_colour = GetRGBColour(0, 0, 0);
    dive_colour = GetRGBColour(255, 255, 255);
    // This colour and dive_poly_colour only class the mesh points; the drawing compares with this
    // one and mixes its own shades. The two must stay different after conversion, or ground would
    // be drawn as sky.
    climb_poly_colour = GetRGBColour(128, 128, 200);
    dive_poly_colour = GetRGBColour(0, 0, 0);
    // 2. The mesh, pole to pole.
    next_mesh_point = 0;
    generate_artificial_horizon_ball_mesh_point(90, 0, dive_poly_colour);
    // The quad list numbers points by this order: pole 0, then a = 60 takes 1 to 12 and so on
    // until a = -60 takes 49 to 60, and the second pole is 61.
    for (int32_t a = 60; a >= -60; a -= 30)
        for (int32_t b = -180; b <= 150; b += 30)
            generate_artificial_horizon_ball_mesh_point(static_cast<float>(a), static_cast<float>(b),
                                                        b > 0 ? climb_poly_colour : dive_poly_colour);
    generate_artificial_horizon_ball_mesh_point(-90, 0, dive_poly_colour);
    // 3. The markings with their mirrors.
    next_marking = 0;
    // The horizon line takes 19 points, the eight short bars 24, the two angles near b = 90 and
    // -90 take 6, and the letters 24 and 20. That makes 93, exactly the first half of porigin;
    // further points would be dropped.
    for (int32_t a = -90; a <= 80; a += 10)
        generate_artificial_horizon_point(static_cast<float>(a), 0, 1, dive_colour);
    generate_artificial_horizon_point(90, 0, 0, dive_colour);
    for (int32_t b : {-75, -60, -45, -15, 15, 45, 60, 75}) {
        const uint16_t c = b > 0 ? climb_colour : dive_colour;
        generate_artificial_horizon_point(-10, static_cast<float>(b), 1, c);
        generate_artificial_horizon_point(0, static_cast<float>(b), 1, c);
        generate_artificial_horizon_point(10, static_cast<float>(b), 0, c);
    }
    generate_artificial_horizon_point(-5, 90, 1, climb_colour);
    generate_artificial_horizon_point(0, 85, 1, climb_colour);
    generate_artificial_horizon_point(5, 90, 0, climb_colour);
    generate_artificial_horizon_point(-5, -90, 1, dive_colour);
    generate_artificial_horizon_point(0, -85, 1, dive_colour);
    generate_artificial_horizon_point(5, -90, 0, dive_colour);
    for (const marking_stroke& s : climb_letters)
        generate_artificial_horizon_point(s.a, s.b, s.pen, climb_colour);
    for (const marking_stroke& s : dive_letters)
        generate_artificial_horizon_point(s.a, s.b, s.pen, dive_colour);
}

void UpdateAHorizonColour()
{
    note_call("UpdateAHorizonColour");
    const int32_t g = green_level_bias;
    // Green falls more slowly than blue and red, so a growing bias tints the ball green: a bias of
    // 15 gives the sky 80, 99, 179 and the lower markings 179, 198, 179.
    horizon_red_comp = static_cast<int16_t>(114 - truncate(2.28 * g));
    horizon_green_comp = static_cast<int16_t>(114 - g);
    horizon_blue_comp = static_cast<int16_t>(255 - truncate(5.1 * g));
    dive_red_comp = dive_blue_comp = static_cast<int16_t>(255 - truncate(5.1 * g));
    dive_green_comp = static_cast<int16_t>(255 - truncate(3.84 * g));
}

int32_t horizon_depth(int32_t y, int32_t z, int32_t pitch)
{
    const float p = radians_of(pitch);
    return truncate(y * std::sin(p) + z * std::cos(p));
}

// A ball point turned by the pitch (about the lateral axis) and rolled on the screen.
static void turn_horizon_point(int32_t x, int32_t y, int32_t z, float p, float r, int32_t* sx, int32_t* sy)
{
    // This is the other half of the turn in horizon_depth, and the signs of the two must agree, or
    // points would be hidden for a different attitude than the one drawn. At pitch 10 the front
    // point (0, 0, 100) has depth 98 and lands at height -17, so the horizon sinks as pitch grows.
    const int32_t turned = truncate(y * std::cos(p) - z * std::sin(p));
    *sx = truncate(x * std::cos(r) - turned * std::sin(r));
    *sy = truncate(turned * std::cos(r) + x * std::sin(r));
}

void draw_pilot_artificial_horizon()
{
    note_call("draw_pilot_artificial_horizon");
    const drawing_state kept = keep_drawing_state();
    // 1.
    bool shown = true;
    if (view_mode == 0)
        shown = set_instrument_viewport(moveable_displays[5].x, moveable_displays[5].y, moveable_displays[5].width,
                                        moveable_displays[5].height);
    else if (view_mode == 21)
        shown = set_instrument_viewport(0, 0, 70, 72);
    if (!shown) {
        restore_drawing_state(kept);
        return;
    }
    if (view_mode == 0 || view_mode == 21)
        clear_2d_rgb_viewport(0);
    // 2.
    const int32_t pitch_degrees = whole_degrees(cockpit_display_values.pitch);
    const float p = radians_of(pitch_degrees), r = radians_of(whole_degrees(cockpit_display_values.roll));
    // 3.
    struct shown_point {
        int32_t x, y;
        bool visible;
        uint16_t colour;
    } points[horizon_mesh_points];
    for (int32_t i = 0; i < horizon_mesh_points; i++) {
        const horizon_mesh_point& m = ball_mesh[i];
        shown_point& s = points[i];
        const int32_t d = horizon_depth(m.y, m.z, pitch_degrees);
        s.visible = d >= 0;
        // A hidden point's position and colour are left unset, so visible has to be checked before
        // they are read.
        if (!s.visible)
            continue;
        // Depth reaches about 100 at most, so this adds up to 25 and the ball is lightest where it
        // faces the pilot.
        const int32_t shade = d / 4;
        s.colour = m.colour == climb_poly_colour
                       ? GetRGBColour(horizon_red_comp, horizon_green_comp + shade, horizon_blue_comp)
                       : GetRGBColour(shade, shade, shade);
        turn_horizon_point(m.x, m.y, m.z, p, r, &s.x, &s.y);
    }
    // 4. The faces whose four corners all show, each filled and outlined.
    for (const auto& q : ball_mesh_quad_list) {
        const shown_point* c[4] = {&points[q[0]], &points[q[1]], &points[q[2]], &points[q[3]]};
        if (!c[0]->visible || !c[1]->visible || !c[2]->visible || !c[3]->visible)
            continue;
        vertex_record v[4] = {};
        for (int32_t i = 0; i < 4; i++) {
            v[i].x = c[i]->x;
            v[i].y = c[i]->y;
            // The corners form a linked list in outline order, ended by the null.
            v[i].next = i < 3 ? &v[i + 1] : nullptr;
        }
        // The third corner is never a pole, and in a face from b = 0 to b = 30 it is a point at b
        // = 30, so the face just above the horizon is filled as sky.
        fill_2d_rgb_polygon(v, c[2]->colour);
        draw_2d_rgb_line(c[0]->x, c[0]->y, c[1]->x, c[1]->y, c[1]->colour);
        draw_2d_rgb_line(c[1]->x, c[1]->y, c[2]->x, c[2]->y, c[2]->colour);
        draw_2d_rgb_line(c[2]->x, c[2]->y, c[3]->x, c[3]->y, c[3]->colour);
        // In a triangle at a pole the fourth corner is the first again, so this edge has no
        // length.
        draw_2d_rgb_line(c[3]->x, c[3]->y, c[0]->x, c[0]->y, c[3]->colour);
    }
    // 5. The markings, the lower ones in the light level's colour.
    const uint16_t lower = GetRGBColour(dive_red_comp, dive_green_comp, dive_blue_comp);
    stroke_chain chain;
    // Drawn after the faces so that the markings lie on top. The first half ends with pen 0, so no
    // line runs from it into the mirrors.
    for (const horizon_point& m : porigin) {
        const int32_t d = horizon_depth(m.y, m.z, pitch_degrees);
        int32_t x, y;
        turn_horizon_point(m.x, m.y, m.z, p, r, &x, &y);
        if (chain.joins(d))
            draw_2d_rgb_line(x, y, chain.x, chain.y, m.colour == dive_colour ? lower : static_cast<uint16_t>(m.colour));
        chain.pass(m.pen, x, y, d);
    }
    restore_drawing_state(kept);
}

} // namespace skarn
