// source/avionics/mpcd/mpcd.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/graphics/screen.h"
#include "source/avionics/mfd/mfdkeys.h"

namespace skarn {

// The multi-purpose colour display (MPCD): a moving map around a chosen centre with the route,
// the current waypoint, the designated target, the selected TACAN station and a deathmatch's
// other players; over it the compass rose, pointers, aircraft symbol and navigation texts
// (mpcd/overlay.h) or the navigation data page; thirteen push buttons (display area 2) and the
// CSEL and HSEL rockers. Its settings steer the HUD, the up-front control and the autopilot.

// ---- Settings ------------------------------------------------------------------------------------
struct mpcd_settings_record {
    int32_t orientation;        // 0 NORM (heading up), 1 N-UP, 2 D-CTR (centre at the bottom's middle)
    int32_t map_scale;          // 20, 10, 5 or 1, stepped by the scale key and the magnification keys
    int32_t map_on;             // 1 draws the terrain map
    int32_t steering_source;    // 0 none, 1 WYPT (the current waypoint), 2 TCN (the TACAN station)
    int32_t ils_steering;       // 1: ILS steering on
    int32_t data_page;          // 1: the navigation data page replaces the overlays
    int32_t centre_mode;        // 0 A/C, 1 TGT, 2 NAV, 3 slewed by the pilot
    viewpoint slew_centre;      // x and y: the centre kept while slewed
    int32_t dragging;           // 1 while a drag in the screen lasts
    int32_t selected_course;    // CSEL, whole degrees 0-359
    int32_t csel_set;           // 1 once the course was selected while not steering to TACAN
    int32_t selected_heading;   // HSEL, whole degrees 0-359
    viewpoint map_centre;       // x and y: this frame's centre
};
extern mpcd_settings_record mpcd_settings;

enum : int32_t {
    mpcd_norm = 0, mpcd_north_up = 1, mpcd_decentred = 2,
};
enum : int32_t {
    mpcd_centre_aircraft = 0, mpcd_centre_target = 1, mpcd_centre_nav = 2, mpcd_centre_slewed = 3,
};

// ---- Knobs, rockers and colours ------------------------------------------------------------------
// Brightness 0.7 and contrast 0.5 (0-1). The CRS and HSEL rockers as moved since the last drawn
// frame and as latched at it (0 down, 1 centre, 2 up): the cockpit switches show the latched ones.
extern float mpcd_brightness, mpcd_contrast;
extern int32_t crs_switch_position, hsel_switch_position;
extern int32_t last_crs_switch_position, last_hsel_switch_position;
int32_t get_mpcd_crs_switch_position();
int32_t get_mpcd_hsel_switch_position();
// Called every frame while a rocker is held: 30 degrees a second either way at any frame rate
// (the part of a degree a frame leaves over is kept for the next call), wrapping at 0 and 360.
// CRS selects waypoint steering and sets CSEL set unless the source is TACAN; HSEL is copied
// into cockpit_display_values.heading_select.
void increase_mpcd_course_heading();
void decrease_mpcd_course_heading();
void increase_mpcd_hsel();
void decrease_mpcd_hsel();

// The colours of the last drawn frame, and its brightnesses: b the picture's, f the symbols'.
extern uint16_t mpcd_symbology_colour, mpcd_waypoint_colour, mpcd_tacan_colour, mpcd_menu_colour,
    mpcd_target_colour;
extern float mpcd_picture_brightness, mpcd_symbol_brightness;
extern int32_t mpcd_blank;              // the last frame was drawn blank
// b and f of the knobs and goggles, the colours from f; true when the display is blank.
bool calculate_mpcd_colours();

// ---- Keys ----------------------------------------------------------------------------------------
constexpr int32_t mpcd_display_area = 2;
constexpr int32_t mpcd_key_count = 15;
extern mfd_key mpcd_button_data[mpcd_key_count];
extern mfd_key_set mpcd_button_set;
// The key of that id in the table, null for none.
mfd_key* mpcd_key(int32_t id);
void handle_mpcd_button_press(mfd_key* key);
// Orientation key, boxes and arrows from the settings (every frame).
void generate_mpcd_button_list();
// A press or drag in the screen: pixels from the screen's top-left corner; buttons 1 the left
// button held, 0 the end of the drag.
void mpcd_mouse_handler(int32_t x, int32_t y, int32_t buttons);
// "SCL/%d" with the scale (doubled in D-CTR, where the map shows twice the range ahead); the
// text's x for its one or two digits.
int32_t format_mpcd_map_scale(char* text, int32_t size);

// ---- Geometry ------------------------------------------------------------------------------------
// Pixels from the display centre, y up; 2D cockpit values scaled by trunc(v x m + 0.5).
inline int32_t MPCD_ROSE_POINTS, MPCD_ROSE_DIAMETER, MPCD_ROSE_TICK_LENGTH, MPCD_NAV_AID_MAX_RANGE_FROM_CENTRE,
    MPCD_WAYPOINT_BEAR_DISTANCE_FROM_CENTRE, MPCD_TACAN_BEAR_DISTANCE_FROM_CENTRE,
    MPCD_LUBBER_LINE_DISTANCE_FROM_CENTRE, MPCD_LUBBER_LINE_LENGTH, MPCD_HEADING_BUG_DISTANCE_FROM_CENTRE,
    MPCD_HEADING_BUG_HALF_WIDTH, MPCD_HEADING_BUG_HEIGHT, MPCD_BEAR_HEAD_HALF_WIDTH, MPCD_BEAR_HEAD_LENGTH,
    MPCD_BEAR_TAIL_LENGTH, MPCD_BEAR_TAIL_HALF_WIDTH, MPCD_WAYPOINT_CIRCLE_SIZE, MPCD_COURSE_LINE_LENGTH,
    MPCD_COURSE_LINE_HEAD_DISTANCE, MPCD_COURSE_LINE_HEAD_LENGTH, MPCD_TACAN_SYMBOL_ASCII, MPCD_TACAN_SYMBOL_XOFF,
    MPCD_TACAN_SYMBOL_YOFF, MPCD_TARGET_SYMBOL_ASCII, MPCD_TARGET_SYMBOL_XOFF, MPCD_TARGET_SYMBOL_YOFF,
    MPCD_PLANE_GAP, MPCD_PLANE_NOSE, MPCD_PLANE_TAIL, MPCD_PLANE_TAIL_CROSSPIECE, MPCD_PLANE_WING,
    MPCD_PLANE_TRUE_AIRSPEED_X, MPCD_PLANE_TRUE_AIRSPEED_Y, MPCD_PLANE_GROUND_SPEED_X, MPCD_PLANE_GROUND_SPEED_Y,
    MPCD_TACAN_DATA_X, MPCD_TACAN_DATA_Y1, MPCD_TACAN_DATA_Y2, MPCD_TACAN_DATA_Y3, MPCD_WAYPOINT_DATA_X,
    MPCD_WAYPOINT_DATA_Y1, MPCD_WAYPOINT_DATA_Y2, MPCD_CSEL_DATA_X, MPCD_CSEL_DATA_Y1, MPCD_CSEL_DATA_Y2,
    MPCD_HSEL_DATA_X, MPCD_HSEL_DATA_Y1, MPCD_HSEL_DATA_Y2, MPCD_DETAILED_NAV_X, MPCD_DETAILED_NAV_Y,
    MPCD_DETAILED_NAV_LINE_ADVANCE, MPCD_CURRENT_WAYPOINT_X, MPCD_CURRENT_WAYPOINT_Y, MPCD_SLEW_MESSAGE_X,
    MPCD_SLEW_MESSAGE_Y, MPCD_MAP_SCALE_1DIGIT_X, MPCD_MAP_SCALE_2DIGIT_X, MPCD_MAP_SCALE_Y;
// The scratch picture's origin in its own screen (2D cockpit 1, 0; virtual cockpit 0, 0) and the
// display rectangle in the active screen (W x H).
constexpr int32_t mpcd_texture_size = 174;
inline int32_t MPCD_OFFSCREEN_ORIGIN_X, MPCD_OFFSCREEN_ORIGIN_Y;
inline int32_t MPCD_REAL_ORIGIN_X, MPCD_REAL_ORIGIN_Y, MPCD_WIDTH = mpcd_texture_size, MPCD_HEIGHT = mpcd_texture_size;
// 1 the virtual cockpit's base values, 0 the 2D cockpit's scaled ones.
void generate_mpcd_positions(int32_t virtual_cockpit);

// ---- Flight and frame ----------------------------------------------------------------------------
// Flight start and network respawn: settings, knobs and rockers, the keys placed and the
// display's HOTAS area; the slew and map centres keep their contents.
void initialise_mpcd_display();
void deinitialise_mpcd_display();
// Each drawn frame: view 0 into the active screen (the panorama) at movable display 2 through a
// scratch picture composited over the map, view 21 straight into the texture's corner.
void draw_mpcd_display();

// ---- The map ---------------------------------------------------------------------------------------
// World units from the centre to the left and right edges at a scale (a 32-bit float).
float mpcd_map_radius(int32_t scale);
// The centre of this frame by the centre mode; TGT and NAV without their point fall back to A/C.
void calculate_map_centre();
void configure_viewport_for_map();
// Sets the viewport and window, the window widened away from zero where it is narrower than the
// viewport.
void set_viewport_and_check(int32_t x, int32_t y, int32_t width, int32_t height, int32_t x1, int32_t y1,
                            int32_t x2, int32_t y2);
// A world point's pixel from the display's bottom-left (c, r) under the map's transform, with the
// one-pixel steps of the centred symbols; d its whole distance in pixels from the centre.
struct mpcd_symbol_pixel {
    int32_t c, r, d;
};
mpcd_symbol_pixel mpcd_pixel_of(int32_t x, int32_t y, bool one_pixel_steps);
// Where the target symbol goes: its pixel, moved onto the 60-pixel circle when farther out.
mpcd_symbol_pixel mpcd_target_pixel(int32_t x, int32_t y);
// The 2D cockpit's last step: every non-zero scratch pixel over the map, black beside one.
void do_special_processing_stuff();
// The scratch picture: (W + 2) x H pixels of the display's own.
extern screen_record* mpcd_scratch_screen;

} // namespace skarn
