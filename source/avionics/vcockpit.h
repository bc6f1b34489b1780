// source/avionics/vcockpit.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/maths/matrix.h"
#include "source/avionics/padlock.h"
#include "source/avionics/vchead.h"

namespace skarn {

struct screen_record;
struct object_3d_instance;

// The panoramic cockpit of the pilot's front view (view 0): a picture about twice the screen's
// width and 1.6 times its height, of which one screen-sized window lies over the 3D world. The
// window scrolls with keys, the hat and the pointer, snaps by half screens, and moves by itself
// with g, roll rate, the catapult, ground roll and hits. Lengths are cockpit-screen pixels; a
// length b given for 640 x 480 is trunc(b x cockpit_multiplier + 0.5) here.

// ---- The panorama and its window ---------------------------------------------------------------
// The 16-bit screen of the cockpit bitmap's size, created at flight start and destroyed at its end;
// the composite, the displays and the lights draw into it.
extern screen_record* pilots_panoramic_cockpit;

// The window's position (0, 81 when centred) and its left and top edges in the panorama.
extern int32_t virtual_offset_x, virtual_offset_y;
extern int32_t virtual_centred_x, virtual_centred_y;
extern int32_t pilots_panoramic_cockpit_offset_x, pilots_panoramic_cockpit_offset_y;
// Where the window may go, set at flight start: x within +-HORIZONTAL_RANGE, y within
// VERTICAL_BOTTOM .. VERTICAL_TOP.
extern int32_t HORIZONTAL_RANGE, VERTICAL_TOP, VERTICAL_BOTTOM, VERTICAL_RANGE;

// The head's turn from the window (binary angles): the window spans 54 degrees across and 43.5
// degrees down the screen; centred, the head looks what_value degrees down.
extern int32_t virtual_angle_heading, virtual_angle_pitch;
extern int32_t virtual_centred_heading, virtual_centred_pitch;
extern float what_value;
// The pilot's eye in the aircraft's axes: 13.5 ft forward, 2.875 ft up.
extern vec3d cockpit_offset;
// The eye of views 0 and 3 (and of the onboard, check and virtual-cockpit views through
// make_special_head), and the head's rotation against the aircraft.
extern viewpoint head_vp;
extern int32_t head_vp_rel[9];

extern int32_t cockpit_scrolled;    // the window moved this frame: the visible pieces are rebuilt
extern int32_t cockpit_visible;     // 0 (F3): the world, HUD and displays without the picture
// Snap requests -1, 0, 1 (9 and -9 put the window at an edge), served by the next scroll update.
extern int32_t cockpit_snap_x, cockpit_snap_y;
// The pointer's push past a screen edge, consumed by the next scroll update.
extern int32_t cursor_cockpit_scroll_x, cursor_cockpit_scroll_y;

// ---- Motions -----------------------------------------------------------------------------------
// Pixels already applied by the g, roll-rate and catapult followers.
extern int32_t sub_total, sub_roll_total, takeoff_total;
// The hit shake: from the start to the end power over its time, the sideways part the fraction.
extern int32_t cockpit_wobble_start_power, cockpit_wobble_end_power;
extern int32_t cockpit_wobble_start_time, cockpit_wobble_end_time;
extern double cockpit_wobble_ratio, cockpit_wobble_x_fraction;
extern int32_t cockpit_wobble_x, cockpit_wobble_y;
// The ground roll's amplitudes.
extern int32_t ambient_cockpit_wibble_x, ambient_cockpit_wibble_y;
// The "Gforce Effect" preference: 0 stops the g, roll, catapult and ground-roll motions.
extern int32_t gforce_effects;
extern int32_t doing_freelook;      // the pointer is not drawn over the cockpit

// ---- Instrument lights --------------------------------------------------------------------------
extern int32_t instrument_lights_status;    // 0 off, 1 on
extern int32_t instrument_lights_level;     // the light level they are lit at

// ---- Pieces ------------------------------------------------------------------------------------
// The panorama is cut into rectangles; those the window overlaps are copied to the frame.
struct pilots_panel {
    int32_t x, y, width, height;    // panorama pixels
    int32_t masked;                 // 1: the transparent colour is left out, the world shows through
    int32_t drawn;                  // 1: copied at all
    int32_t group;                  // 0, 1 or 2
};
static_assert(sizeof(pilots_panel) == 28);
constexpr int32_t pilots_panels = 43;
extern const pilots_panel pilots_panels_640x480[pilots_panels];
extern pilots_panel initial_pilots_panels[pilots_panels];      // at the cockpit's resolution
extern pilots_panel calculated_pilots_panels[pilots_panels];   // overlapping the window, clipped
extern int32_t num_pilots_panels_to_draw;

// ---- Set-up ------------------------------------------------------------------------------------
// Once at program start: the display layout, the cockpit graphics, the pieces and the preference.
void load_virtual_cockpit();
// Scales the piece table to the cockpit's resolution.
void generate_initial_cockpits_section_values();
// Flight start: the window centred, the limits, the head, the panorama screen.
void initialise_virtual_cockpit();
// Flight end: the comms panel's memory and the panorama screen freed, the lights off.
void deinitialise_cockpits();
void register_cockpit_keys();

// ---- Each frame ----------------------------------------------------------------------------------
// Views 0 and 3: the scroll, the head viewpoint, the instrument-light flicker and the HUD glass.
void process_virtual_cockpit();
// The 13 steps of one frame's window movement.
void update_cockpit_scroll();
// The followers' steps this frame (pixels), each keeping its total.
int32_t handle_g_force_scroll();
int32_t handle_roll_rate_scroll();
int32_t handle_takeoff_scroll();
// The ground roll's amplitudes from the speed and the surface.
void update_ambient_cockpit_wibble();
// The shake's amplitudes at the game clock.
void calculate_wobble_cockpit();
// Starts a cockpit shake from the start to the end power (pixels) over the duration (ticks), the
// x fraction scaling the sideways part.
void wobble_cockpit_now(int32_t start_power, int32_t end_power, int32_t duration, double x_fraction = 1.0);
// The pieces the window overlaps, clipped to it.
void calculate_new_pilots_cockpit_graphics();
// View 0, after the 3D world: the HUD and the visible pieces (or the displays alone).
void draw_virtual_cockpit();
void draw_visible_pilots_cockpit();
// The display bezels cut from the panorama, drawn back over it.
void draw_cockpit_display_bezels();
void enable_pilots_screen_for_drawing();
void reset_cockpit_snap();

// ---- Keys ----------------------------------------------------------------------------------------
int32_t toggle_panoramic_cockpit_look_forward(int32_t key_code);
int32_t cockpit_snap_left(int32_t key_code);
int32_t cockpit_snap_right(int32_t key_code);
int32_t cockpit_snap_up(int32_t key_code);
int32_t cockpit_snap_down(int32_t key_code);
int32_t toggle_cockpit_visibility(int32_t key_code);

// ---- Projections and directions ----------------------------------------------------------------
// A heading and pitch (binary angles) as a window position for the HUD.
void compute_virtual_offsets(int32_t heading, int32_t pitch, int32_t* x, int32_t* y);
// A world direction as a window position for the HUD; directions at or behind the eye's side
// are projected with depth 1.0.
void convert_world_to_virtual(const vec3d* direction, int32_t* x, int32_t* y);
void convert_world_to_virtual_mfd(const vec3d* direction, int32_t* x, int32_t* y);
binary_angle get_heading_using_eye_coords(int32_t x, int32_t y);
binary_angle get_pitch_using_eye_coords(int32_t x, int32_t y, int32_t z);
void get_heading_and_pitch_of_vec3d(const vec3d* v, binary_angle* heading, binary_angle* pitch);
// The heading and pitch of the target seen from the eye in the frame of the matrix.
void get_heading_and_pitch_to_vec3d_wrt_model(int32_t eye_x, int32_t eye_y, int32_t eye_z, const int32_t matrix[9],
                                              const vec3d* target, binary_angle* heading, binary_angle* pitch);
void get_virtual_cockpit_offsets(int32_t* x, int32_t* y);
void get_cockpit_screen_offsets(int32_t* x, int32_t* y);

void toggle_instrument_lights();
int32_t get_instrument_lights_status();

// While a target is tracked: now and then the pilot talks about the fight with it.
void play_random_pilot_dogfight_sound(object_3d_instance* object);

// head_vp = the aircraft's viewpoint moved by x, y, z along its right, forward and up axes and
// turned by heading, pitch and roll in front of the aircraft's orientation.
void make_special_head(int32_t x, int32_t y, int32_t z, binary_angle heading, binary_angle pitch, binary_angle roll);

} // namespace skarn
