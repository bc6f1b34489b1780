// source/avionics/vcockpit.cpp
#include "source/avionics/vcockpit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/features.h"
#include "library/config/prefs.h"
#include "library/fx/hudglass.h"
#include "library/graphics/block.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig.h"
#include "library/system/dinput.h"
#include "library/system/keyboard.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/vcmouse.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/air_combat.h"
#include "source/drone/drone.h"
#include "source/menus/gamethrd.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/sound/speech.h"
#include "source/visual.h"
#include "source/weapons/targets.h"

namespace skarn {

// Owned here: created by initialise_virtual_cockpit, released by deinitialise_cockpits or by the
// next initialise. It is null when the bitmap size is not positive, so its users test it first.
screen_record* pilots_panoramic_cockpit;

// The window's place in the panorama. x counts from the window's middle position and y is the
// panorama row at the window's top, so at 640 wide an x of 0 puts the left edge at column 320. The
// 81 is in panorama pixels and is not scaled with the resolution.
int32_t virtual_offset_x, virtual_offset_y = 81;
int32_t virtual_centred_x, virtual_centred_y = 81;
int32_t pilots_panoramic_cockpit_offset_x, pilots_panoramic_cockpit_offset_y;
// Limits of the window's offsets, set for each flight. y grows down the panorama, so VERTICAL_TOP
// is the largest y offset and VERTICAL_BOTTOM, which is negative, the smallest.
int32_t HORIZONTAL_RANGE, VERTICAL_TOP, VERTICAL_BOTTOM, VERTICAL_RANGE;

// The head's angles as binary angles, worked out each frame from the window's offsets and never
// fed back into them.
int32_t virtual_angle_heading, virtual_angle_pitch;
int32_t virtual_centred_heading, virtual_centred_pitch;
float what_value = 13.3f;
// The eye's position in the aircraft's own axes; make_special_head turns it by the aircraft's
// matrix before adding it to the aircraft's position.
vec3d cockpit_offset = {0, 3456, 736};
viewpoint head_vp;
// The head's turn relative to the aircraft alone, whereas head_vp holds the turn combined with the
// aircraft's attitude.
int32_t head_vp_rel[9];

// Set when the window has moved. draw_virtual_cockpit then rebuilds the list of visible pieces and
// clears it, so code that moves the window must set it or the old pieces stay on screen.
int32_t cockpit_scrolled;
int32_t cockpit_visible = 1;
// Pending snaps, used once by update_cockpit_scroll: -1 or 1 for a step, and for x also -9 or 9
// for the left or right limit.
int32_t cockpit_snap_x, cockpit_snap_y;
// The scroll asked for by pushing the pointer past an edge, gathered between frames and zeroed by
// each update_cockpit_scroll.
int32_t cursor_cockpit_scroll_x, cursor_cockpit_scroll_y;

// What each follower has already added to the window. Each total has to match the steps returned
// so far, since the way home is worked out from it.
int32_t sub_total, sub_roll_total, takeoff_total;
int32_t cockpit_wobble_start_power, cockpit_wobble_end_power;
int32_t cockpit_wobble_start_time, cockpit_wobble_end_time;
double cockpit_wobble_ratio, cockpit_wobble_x_fraction;
int32_t cockpit_wobble_x, cockpit_wobble_y;
int32_t ambient_cockpit_wibble_x, ambient_cockpit_wibble_y;
int32_t gforce_effects;
// While this is set the pointer is not drawn over the cockpit.
int32_t doing_freelook;

int32_t instrument_lights_status;
int32_t instrument_lights_level;

// The pieces scaled to the cockpit's resolution, still in panorama coordinates and not clipped.
// The next array holds them clipped to the window; only its first num_pilots_panels_to_draw
// entries are valid.
pilots_panel initial_pilots_panels[pilots_panels];
pilots_panel calculated_pilots_panels[pilots_panels];
int32_t num_pilots_panels_to_draw;

// The jitter the shake and the ground roll added last frame, taken back before the next.
static int32_t last_wobble_x, last_wobble_y;
// Kept apart from the shake's pair, so that changing from one jitter to the other never takes back
// the wrong amount.
static int32_t last_wibble_x, last_wibble_y;
// The pointer where the flight started.
static int32_t last_mouse_x, last_mouse_y;
// The instrument lights' flicker under a generator fault, with its own generator.
static int32_t instrument_lights_flickering;
// A separate seed, so the flicker takes no values from the rand() sequence that the jitters and
// the pilot's speech draw on.
static uint32_t flicker_seed;

// Fields in order: x, y, width, height, masked, drawn, group. Pieces are drawn in list order, so
// where two overlap the later one lies on top.
const pilots_panel pilots_panels_640x480[pilots_panels] = {
    {640, 400, 330, 160, 0, 1, 0},  {310, 400, 330, 160, 0, 1, 1}, {640, 316, 228, 84, 0, 1, 0},
    {412, 316, 228, 84, 0, 1, 1},   {868, 316, 102, 84, 1, 1, 0},  {310, 316, 104, 84, 1, 1, 1},
    {640, 301, 228, 15, 1, 1, 1},   {412, 301, 228, 15, 1, 1, 0},  {751, 133, 18, 168, 1, 1, 1},
    {494, 133, 34, 168, 1, 1, 0},   {640, 281, 14, 20, 1, 1, 1},   {625, 639, 15, 20, 1, 1, 0},
    {947, 119, 24, 90, 1, 1, 1},    {310, 119, 23, 90, 1, 1, 0},   {831, 97, 116, 86, 1, 1, 1},
    {333, 119, 115, 64, 1, 1, 0},   {829, 96, 117, 23, 1, 1, 0},   {333, 96, 117, 23, 1, 1, 0},
    {362, 51, 555, 45, 1, 1, 0},    {438, 5, 403, 46, 1, 1, 0},    {640, 560, 330, 91, 0, 1, 0},
    {310, 560, 330, 91, 0, 1, 0},   {640, 651, 330, 129, 0, 1, 1}, {310, 651, 330, 129, 0, 1, 1},
    {970, 560, 135, 91, 0, 1, 1},   {970, 651, 310, 129, 0, 1, 1}, {1105, 560, 175, 91, 1, 1, 1},
    {175, 560, 135, 91, 0, 1, 1},   {0, 651, 310, 129, 0, 1, 0},   {0, 560, 175, 91, 1, 1, 2},
    {970, 536, 140, 24, 1, 1, 2},   {970, 400, 22, 136, 1, 1, 2},  {1056, 406, 57, 130, 1, 1, 2},
    {1036, 329, 72, 78, 1, 1, 0},   {1007, 265, 82, 64, 1, 1, 1},  {970, 140, 92, 125, 1, 1, 0},
    {170, 536, 140, 24, 1, 1, 0},   {288, 400, 24, 136, 1, 1, 0},  {167, 406, 57, 130, 1, 1, 0},
    {172, 329, 72, 78, 1, 1, 0},    {191, 265, 82, 65, 1, 1, 0},   {218, 140, 93, 126, 1, 1, 0},
    {625, 281, 15, 20, 1, 1, 1},
};

// ---- Scaling -----------------------------------------------------------------------------------

// The cockpit's scale against 640 x 480.
static double multiplier()
{
    return static_cast<double>(cockpit_multiplier);
}

// A 640 x 480 length at the cockpit's resolution, truncated toward zero after adding a half.
static int32_t scaled(int32_t length)
{
    return cockpit_scaled(length);
}

// A double result as a pixel: truncated, held inside the int32 range (a view straight up or
// down has no finite position).
static int32_t to_pixel(double v)
{
    // Tested first because a NaN fails both comparisons below and would reach the cast, whose
    // result is then undefined.
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Writes only the scaled master list. The clipped list is built from it, so this has to run before
// the first calculate_new_pilots_cockpit_graphics.
void generate_initial_cockpits_section_values()
{
    for (int32_t i = 0; i < pilots_panels; i++) {
        const pilots_panel& p = pilots_panels_640x480[i];
        initial_pilots_panels[i] = {scaled(p.x), scaled(p.y), scaled(p.width), scaled(p.height),
                                    p.masked, p.drawn, p.group};
    }
}

static void set_virtual_limits()
{
    HORIZONTAL_RANGE = scaled(320);
    VERTICAL_TOP = scaled(300);
    VERTICAL_BOTTOM = scaled(-640);
    VERTICAL_RANGE = VERTICAL_TOP - VERTICAL_BOTTOM;
}

// The head's look down when centred, by the cockpit's width; any other width keeps the last.
static void pick_what_value()
{
    // The match is exact. A width outside the table leaves what_value as it was, which is 13.3
    // until a listed width has been met.
    struct { int32_t width; float degrees; } values[] = {
        {640, 13.3f}, {800, 12.04f}, {1024, 10.77f}, {1152, 10.29f}, {1280, 9.83f},
    };
    for (auto v : values)
        if (v.width == cockpit_screen_w)
            what_value = v.degrees;
}

// Turns the offsets into the panorama column and row of the window's top left corner. The column
// wraps over four screen widths; the row is taken as it stands.
static void compute_virtual_window()
{
    int32_t span = 4 * cockpit_screen_w;
    int32_t left = cockpit_screen_w / 2 + virtual_offset_x;
    // The remainder of a negative number is negative in C++, so the span is added before the
    // second remainder: at 640 wide an offset of -330 gives -10, which becomes 2550. The test
    // keeps a zero width from dividing by zero.
    if (span > 0)
        left = (left % span + span) % span;
    pilots_panoramic_cockpit_offset_x = left;
    pilots_panoramic_cockpit_offset_y = virtual_offset_y;
}

// One screen width counts as 54 degrees and one screen height as 43.5, measured from the centred
// window. At 640 wide an x offset 320 right of centre turns the head 27 degrees right.
static void compute_virtual_angles()
{
    double heading = static_cast<double>(virtual_offset_x - virtual_centred_x) * 54.0 / cockpit_screen_w *
                     static_cast<double>(angle_per_degree);
    // Negated because y grows down the panorama while pitch grows upward: moving the window down
    // lowers the head.
    double pitch = 43.5 / cockpit_screen_h * -static_cast<double>(virtual_offset_y - virtual_centred_y) *
                   static_cast<double>(angle_per_degree);
    virtual_angle_heading = to_pixel(heading) + virtual_centred_heading;
    virtual_angle_pitch = to_pixel(pitch) + virtual_centred_pitch;
}

// ---- Set-up ------------------------------------------------------------------------------------

void load_virtual_cockpit()
{
    // cockpit_multiplier must already hold the chosen resolution's scale, because the panel list
    // and the HUD glass are scaled once here and not again for each flight.
    load_avionics_display_positions();
    initialise_cockpit_graphics();
    initialise_pilot_artificial_horizon();
    initialise_cockpit_lights();
    generate_mouse_positions();
    generate_initial_cockpits_section_values();
    generate_view_viewport_positions();
    generate_extern_mfd_resoltion_variables();
    initialise_hud_glass(multiplier());
    initialise_mfd_check();
    initialise_ingame_mouse();
    int32_t value = 0;
    // Without a stored preference both switches go on. A stored zero clears gforce_effects only
    // and leaves g_force_effects_on as it stands.
    if (!get_preferences_int("Gforce Effect", &value)) {
        gforce_effects = 1;
        g_force_effects_on = 1;
    } else {
        gforce_effects = value;
        if (value)
            g_force_effects_on = 1;
    }
    initialise_onboard_camera_views();
}

// The flight's set-up and release note their calls, so that their place in the flight's order
// can be read back (source/calllog.h).
void initialise_virtual_cockpit()
{
    note_call("initialise_virtual_cockpit");
    sub_total = 0;
    sub_roll_total = 0;
    takeoff_total = 0;
    initialise_padlock();
    set_virtual_limits();
    virtual_offset_x = 0;
    virtual_offset_y = 81;
    virtual_centred_x = 0;
    virtual_centred_y = 81;
    last_mouse_x = ingame_mouse_x;
    last_mouse_y = ingame_mouse_y;
    instrument_lights_level = game_visual_config.light_level;
    pick_what_value();
    virtual_centred_heading = 0;
    // Negative because the centred head looks down. compute_virtual_angles adds this to the pitch,
    // so a window at its centred offset gives exactly this angle.
    virtual_centred_pitch = -static_cast<int32_t>(what_value * static_cast<double>(angle_per_degree));
    virtual_angle_heading = 0;
    virtual_angle_pitch = 0;
    compute_virtual_window();
    calculate_new_pilots_cockpit_graphics();
    // A screen left from an earlier flight is released before a new one is made. The pointer is
    // then cleared, so that a bitmap size of zero leaves null and not a freed screen.
    if (pilots_panoramic_cockpit)
        destroy_screen(pilots_panoramic_cockpit);
    pilots_panoramic_cockpit = nullptr;
    if (cockpit_bitmap_w > 0 && cockpit_bitmap_h > 0)
        pilots_panoramic_cockpit = create_screen(cockpit_bitmap_w, cockpit_bitmap_h);
    // A snap still pending from the last flight would otherwise move the new window on its first
    // frame.
    cockpit_snap_x = 0;
    cockpit_snap_y = 0;
    ambient_cockpit_wibble_x = 0;
    ambient_cockpit_wibble_y = 0;
    // The new window holds no jitter yet, so nothing may be taken back from it on the first frame.
    last_wibble_x = last_wibble_y = 0;
    last_wobble_x = last_wobble_y = 0;
    cockpit_visible = 1;
}

// The pointer is cleared after the release, so a second call, or a later initialise, does not
// destroy the screen twice.
void deinitialise_cockpits()
{
    note_call("deinitialise_cockpits");
    free_comms_panel_memory();
    if (pilots_panoramic_cockpit)
        destroy_screen(pilots_panoramic_cockpit);
    pilots_panoramic_cockpit = nullptr;
    instrument_lights_status = 0;
}

void register_cockpit_keys()
{
    note_call("register_cockpit_keys");
    // KEY_CTRL is combined with the scan code, so a key and its Ctrl form are separate
    // registrations with separate handlers.
    register_key(6, toggle_panoramic_cockpit_look_forward);     // 5
    register_key(2, cockpit_snap_left);                         // 1
    register_key(5, cockpit_snap_right);                        // 4
    register_key(3, cockpit_snap_up);                           // 2
    register_key(4, cockpit_snap_down);                         // 3
    register_key(61, toggle_cockpit_visibility);                // F3
    register_key(KEY_CTRL | 61, toggle_extern_mfd_visibility);  // Ctrl+F3
    register_key(62, toggle_target_track_mode);                 // F4
    register_key(KEY_CTRL | 62, select_next_padlock_target);    // Ctrl+F4
}

// ---- The head ----------------------------------------------------------------------------------

void make_special_head(int32_t x, int32_t y, int32_t z, binary_angle heading, binary_angle pitch, binary_angle roll)
{
    // model_vp must not be null here; process_virtual_cockpit tests it before calling.
    const viewpoint& aircraft = *model_vp;
    const int32_t* m = aircraft.matrix;
    // The matrix rows are the aircraft's axes in world terms as Q31 fractions. The eye's x, y and
    // z are lengths along rows 0, 1 and 2, added to the aircraft's position.
    head_vp.x = aircraft.x + q31_mul(x, m[0]) + q31_mul(y, m[3]) + q31_mul(z, m[6]);
    head_vp.y = aircraft.y + q31_mul(x, m[1]) + q31_mul(y, m[4]) + q31_mul(z, m[7]);
    head_vp.z = aircraft.z + q31_mul(x, m[2]) + q31_mul(y, m[5]) + q31_mul(z, m[8]);
    int32_t turn[9];
    get_transformation_matrix(heading, pitch, roll, turn);
    // The order of the factors matters: turn is the head relative to the aircraft and m the
    // aircraft in the world, so the head keeps its direction in the cockpit as the aircraft rolls.
    mat_mul_3x3_3x3(turn, m, head_vp.matrix);
}

// A linear congruential step; the unsigned arithmetic wraps without harm. The result is taken from
// bits 16 to 30, as the low bits of such a generator repeat quickly, and lies in 0 to 32767.
static int32_t flicker_random()
{
    flicker_seed = flicker_seed * 1103515245u + 12345u;
    return static_cast<int32_t>((flicker_seed >> 16) & 0x7FFF);
}

// Lit instruments cap the level at 0x1FFFFFFF, while unlit ones take the light level as it is. At
// light levels up to the cap the two give the same level.
static void light_instruments()
{
    instrument_lights_status = 1;
    instrument_lights_level = std::min(game_visual_config.light_level, 0x1FFFFFFF);
}

// Under a generator fault the lights flicker while the failure is new and again once the total
// shutdown has lasted long; otherwise a flicker ends with the lights on.
static void flicker_instrument_lights()
{
    bool generator_fault = skarn_fault_bit(fault_electrical);
    bool flicker_window = game_clock_time - electrical_failure_start_time < 2000 ||
                          game_clock_time - total_shutdown_start_time > 120000;
    if (generator_fault && flicker_window) {
        // Lights that were off when the fault came stay off. The second flag is needed because a
        // dark flicker frame clears the status, and the flicker would otherwise stop at its first
        // dark frame.
        if (instrument_lights_status || instrument_lights_flickering) {
            // Two of the three remainders are dark, so the lights are out for about two frames in
            // three.
            if (flicker_random() % 3) {
                instrument_lights_status = 0;
                instrument_lights_level = game_visual_config.light_level;
            } else {
                light_instruments();
            }
            instrument_lights_flickering = 1;
        }
        return;
    }
    if (instrument_lights_flickering) {
        light_instruments();
        instrument_lights_flickering = 0;
    }
}

// The frame's chain: the scroll settles the offsets, the angles and the window corner are derived
// from them, and the head matrices from the angles. Computing angles before the scroll would leave
// the head a frame behind the panorama.
void process_virtual_cockpit()
{
    // While a display has the cursor the whole scroll is skipped, so snaps and edge pushes wait,
    // unused, until it is released.
    if (!cursor_control_mfd)
        update_cockpit_scroll();
    compute_virtual_angles();
    compute_virtual_window();
    get_transformation_matrix(static_cast<binary_angle>(virtual_angle_heading),
                              static_cast<binary_angle>(virtual_angle_pitch), 0, head_vp_rel);
    if (model_vp)
        make_special_head(cockpit_offset.x, cockpit_offset.y, cockpit_offset.z,
                          static_cast<binary_angle>(virtual_angle_heading),
                          static_cast<binary_angle>(virtual_angle_pitch), 0);
    flicker_instrument_lights();
    if (view_mode == 0 && cockpit_visible)
        set_hud_glass(virtual_offset_x, virtual_offset_y, hud_colour, 1);
    else
        set_hud_glass(0, 0, 0, 0);
    if (cockpit_visible)
        set_hud_glass(virtual_offset_x, virtual_offset_y, hud_colour, 1);
}

// ---- Motions -----------------------------------------------------------------------------------

// One frame's step of a follower toward the target, the total keeping what it has applied: the
// approach step toward a larger target, the return step toward a smaller one (0 included, so the
// window comes home after a pull), and the rest at once when it is close.
static int32_t follow(int32_t& total, int32_t target, int32_t approach, int32_t back)
{
    // Worked toward a target at or above 0; a target below 0 (or 0 from below) is its mirror.
    int32_t sign = target > 0 || (target == 0 && total >= 0) ? 1 : -1;
    // With approach 2 and back 3, a target of 10 from 0 returns 2 five times. A target of 0 then
    // returns -3, -3 and -4. The returned steps add up to the change in total, so the window comes
    // back to where it began.
    int32_t t = sign * total, v = sign * target;
    int32_t step;
    if (t < v - approach - 1) {
        step = approach;
    } else if (t > v + back + 1) {
        if (t - back < 0) {
            total = 0;
            return 0;
        }
        step = -back;
    } else {
        // The last step does not set cockpit_scrolled; update_cockpit_scroll notices it by
        // comparing the offsets at its end.
        total = target;
        return sign * (v - t);
    }
    total = sign * (t + step);
    cockpit_scrolled = 1;
    return sign * step;
}

// The target is 0 at 1 g, so level flight leaves the window alone. At 640 x 480, 4 g gives 6 x 3 =
// 18 pixels down. The half is added before truncation, so a negative target moves toward 0: at 0
// g, -6 becomes -5.
int32_t handle_g_force_scroll()
{
    double m = multiplier();
    int32_t target = static_cast<int32_t>(static_cast<int32_t>(6.0 * (model_g_force - 1.0)) * m + 0.5);
    return follow(sub_total, target, scaled(2), scaled(3));
}

// The rate is rounded to whole 640 x 480 pixels before scaling: a rate of 100 gives 18.5, which
// the added half makes 19. The caller subtracts the result, so a positive rate moves the window
// left.
int32_t handle_roll_rate_scroll()
{
    double m = multiplier();
    int32_t rate = static_cast<int32_t>(model_roll_rate * 0.185185 + 0.5);
    int32_t target = static_cast<int32_t>(rate * m + 0.5);
    return follow(sub_roll_total, target, scaled(5), scaled(3));
}

// Pulls the window up during a catapult launch and lets it sink back after. At 640 x 480 the total
// goes -25, -50, -75 and holds there; an acceleration of 2.0 or less also holds it where it is.
int32_t handle_takeoff_scroll()
{
    int32_t rise = scaled(25), sink = scaled(6);
    if (model_catapult_launch_in_progress) {
        if (model_forward_acceleration <= 2.0 || takeoff_total == -75)
            return 0;
        if (takeoff_total > -75) {
            takeoff_total -= rise;
            cockpit_scrolled = 1;
            return -rise;
        }
        // The floor of -75 is not scaled although the step is, so a step can pass it. At a scale
        // of 1.6 the total goes -40, then -80, and this returns 5 to settle on -75.
        int32_t step = -75 - takeoff_total;
        takeoff_total = -75;
        return step;
    }
    // The steps of 6 may overshoot zero: from -75 they reach -3 and then 3, and the code after
    // this block takes the 3 back.
    if (takeoff_total < 0) {
        takeoff_total += sink;
        cockpit_scrolled = 1;
        return sink;
    }
    int32_t step = -takeoff_total;
    takeoff_total = 0;
    return step;
}

// The surface's share of the airspeed the window shakes by on the ground; the deck counts as 6.
static double ground_roll_factor(int32_t surface)
{
    // Surface 4 and everything outside 0 to 5, the deck's 6 included, falls through to the
    // smallest share.
    if (surface == 0 || surface == 5)
        return 0.1;
    if (surface >= 1 && surface <= 3)
        return 0.15;
    return 0.05;
}

void update_ambient_cockpit_wibble()
{
    ambient_cockpit_wibble_x = 0;
    ambient_cockpit_wibble_y = 0;
    // Off the carrier, any radar altitude other than 0 counts as airborne and leaves both
    // amplitudes at 0.
    if (!skarn_on_carrier && cockpit_display_values.radar_altitude != 0)
        return;
    int32_t surface = 6;
    if (!skarn_on_carrier)
        surface = model_vp ? get_surface_type(model_vp->x, model_vp->y) : 0;
    // The airspeed loses its fraction before the share is taken: 100 on surface 0 gives an
    // amplitude of 10 pixels on both axes.
    int32_t amplitude = static_cast<int32_t>(static_cast<int32_t>(model_indicated_airspeed) *
                                             ground_roll_factor(surface));
    ambient_cockpit_wibble_x = amplitude;
    ambient_cockpit_wibble_y = amplitude;
    // Each axis draws its own factor from 0 to 4, so a damaged gear shakes unevenly and an axis
    // may stand still for a frame.
    if (skarn_fault_bit(fault_gear_damage)) {
        ambient_cockpit_wibble_x *= rand() % 5;
        ambient_cockpit_wibble_y *= rand() % 5;
    }
}

// Starts a shake whose strength runs from start_power to end_power over the duration. One already
// running is replaced, not added to.
void wobble_cockpit_now(int32_t start_power, int32_t end_power, int32_t duration, double x_fraction)
{
    char values[64];
    std::snprintf(values, sizeof values, "%d %d %d %.2f", start_power, end_power, duration, x_fraction);
    note_call("wobble_cockpit_now", values);
    cockpit_wobble_start_power = start_power;
    cockpit_wobble_end_power = end_power;
    cockpit_wobble_start_time = game_clock_time;
    // A shake of no length is over before it starts.
    if (duration < 1)
        duration = 0;
    cockpit_wobble_end_time = game_clock_time + duration;
    // The reciprocal is stored so that each frame only multiplies; a zero duration would divide by
    // zero and is given 0.
    cockpit_wobble_ratio = duration ? 1.0 / duration : 0.0;
    cockpit_wobble_x_fraction = x_fraction;
}

// Interpolates the strength linearly. From 20 to 0 over 1000 clock units, the vertical amplitude
// is 10 at 500. The horizontal one is a fraction of the already truncated vertical one, so it is 0
// whenever that is 0.
void calculate_wobble_cockpit()
{
    if (game_clock_time >= cockpit_wobble_end_time) {
        cockpit_wobble_x = 0;
        cockpit_wobble_y = 0;
        return;
    }
    double power = static_cast<double>(game_clock_time - cockpit_wobble_start_time) * cockpit_wobble_ratio *
                       (cockpit_wobble_end_power - cockpit_wobble_start_power) +
                   cockpit_wobble_start_power;
    cockpit_wobble_y = to_pixel(power);
    cockpit_wobble_x = to_pixel(cockpit_wobble_y * cockpit_wobble_x_fraction);
}

// Jitter of the shake: centred on 0, within the amplitude.
static int32_t wobble_jitter(int32_t amplitude)
{
    // A remainder by zero is undefined, and a negative strength gives no jitter.
    if (amplitude <= 0)
        return 0;
    // An amplitude of 10 gives -5 to 4.
    return rand() % amplitude - static_cast<int32_t>(0.5 * amplitude);
}

// Jitter of the ground roll: within the amplitude below 0.
static int32_t wibble_jitter(int32_t amplitude)
{
    if (amplitude <= 0)
        return 0;
    // An amplitude of 10 gives -10 to -1, so the ground roll shifts the window up and left of its
    // resting place.
    return rand() % amplitude - amplitude;
}

static int32_t alt_arrow_held(int32_t scan_code)
{
    return check_key(56) && check_key(scan_code);
}

// Gathers one frame's movement in dx and dy, then applies it to the window. The order counts: the
// arrows replace what the snaps put in, the limit comes after the other sources, and jitter is
// added after the limit so that it is never cut.
void update_cockpit_scroll()
{
    int32_t dx = 0, dy = 0;
    int32_t old_x = virtual_offset_x, old_y = virtual_offset_y;
    // 1. Ground roll.
    update_ambient_cockpit_wibble();
    // 2. Snaps by half a screen, or to an edge.
    if (cockpit_snap_x || cockpit_snap_y) {
        cockpit_scrolled = 1;
        // Edge snaps write the offset directly, so the frame limit does not hold them back, and a
        // vertical snap pending at the same time is dropped. Step snaps go through the deltas: at
        // 640 wide the 320 is cut to 200 unless tracking.
        if (cockpit_snap_x == 9) {
            virtual_offset_x = HORIZONTAL_RANGE;
        } else if (cockpit_snap_x == -9) {
            virtual_offset_x = -HORIZONTAL_RANGE;
        } else {
            dx += cockpit_screen_w / 2 * cockpit_snap_x;
            dy += cockpit_screen_h / 2 * cockpit_snap_y;
        }
        // Each snap works for one frame; left set, it would repeat every frame.
        cockpit_snap_x = 0;
        cockpit_snap_y = 0;
    }
    // 3. Alt with the arrows.
    struct { int32_t scan_code; int32_t* delta; int32_t value; } arrows[] = {
        {75, &dx, -30}, {77, &dx, 30}, {72, &dy, -30}, {80, &dy, 30},
    };
    // The arrows assign and do not add, so the later table entry wins: left and right held
    // together scroll 30 right, and a held arrow replaces a snap on the same axis.
    for (auto a : arrows)
        if (alt_arrow_held(a.scan_code)) {
            *a.delta = a.value;
            cockpit_scrolled = 1;
        }
    // 4. The pointer pushed past an edge.
    if (ingame_mouse_x <= 0 || ingame_mouse_x >= cockpit_screen_w) {
        // The pointer's range includes both 0 and the full width, so these tests hold while it
        // rests against an edge. Pushing there also ends the recovery from target tracking.
        dx += cursor_cockpit_scroll_x;
        recovering_from_target_track_mode = 0;
        cockpit_scrolled = 1;
    }
    if (ingame_mouse_y <= 0 || ingame_mouse_y >= cockpit_screen_h) {
        dy += cursor_cockpit_scroll_y;
        recovering_from_target_track_mode = 0;
        cockpit_scrolled = 1;
    }
    // Cleared even when the pointer is away from the edges, so that an old push cannot act on a
    // later frame.
    cursor_cockpit_scroll_x = 0;
    cursor_cockpit_scroll_y = 0;
    // 5. Both buttons look forward.
    if (dinput_getmousebutton1() && dinput_getmousebutton2())
        toggle_panoramic_cockpit_look_forward(0);
    // 6. The hat.
    if (control_input_type != 1 && joystick_has_POV_hat()) {
        switch (get_hat_direction()) {
        // Directions 1 to 4 scroll up, right, down and left. They add to the deltas, so the hat
        // and the arrows work together.
        case 1: dy -= 30; cockpit_scrolled = 1; break;
        case 2: dx += 30; cockpit_scrolled = 1; break;
        case 3: dy += 30; cockpit_scrolled = 1; break;
        case 4: dx -= 30; cockpit_scrolled = 1; break;
        default: break;
        }
    }
    // 7. The padlock's deltas.
    update_padlock_tracking(&dx, &dy);
    // 8. The followers.
    if (gforce_effects) {
        // The two vertical followers keep separate totals, so the order in which the compiler
        // evaluates them makes no difference.
        dy += handle_g_force_scroll() + handle_takeoff_scroll();
        dx -= handle_roll_rate_scroll();
    }
    // 9. At most 200 pixels a frame unless tracking.
    if (!target_track_mode && !recovering_from_target_track_mode) {
        dx = std::clamp(dx, -200, 200);
        dy = std::clamp(dy, -200, 200);
    }
    // 10. The deltas move only the front view's window.
    if (view_mode != 0)
        return;
    // 11, 12. The shake, else the ground roll, else the deltas alone.
    calculate_wobble_cockpit();
    // Only the vertical amplitude is tested, since the horizontal one is derived from it and is
    // zero with it.
    if (cockpit_wobble_y) {
        cockpit_scrolled = 1;
        int32_t jx = wobble_jitter(cockpit_wobble_x), jy = wobble_jitter(cockpit_wobble_y);
        // Last frame's jitter is taken out as the new one goes in, so the window shakes about its
        // place and does not wander: after a jitter of 3, one of -2 moves it by -5.
        virtual_offset_x += dx + jx - last_wobble_x;
        virtual_offset_y += dy + jy - last_wobble_y;
        last_wobble_x = jx;
        last_wobble_y = jy;
    } else if ((ambient_cockpit_wibble_x || ambient_cockpit_wibble_y) && gforce_effects) {
        int32_t jx = wibble_jitter(ambient_cockpit_wibble_x), jy = wibble_jitter(ambient_cockpit_wibble_y);
        virtual_offset_x += dx + jx - last_wibble_x;
        virtual_offset_y += dy + jy - last_wibble_y;
        last_wibble_x = jx;
        last_wibble_y = jy;
        cockpit_scrolled = 1;
    } else {
        virtual_offset_x += dx;
        virtual_offset_y += dy;
    }
    // 13. Wrap round the panorama, then the limits.
    int32_t w = cockpit_bitmap_w;
    // Brings the offset into -w to w - 1; the added 2w keeps the remainder positive for offsets
    // down to -3w. With w at 1280, an offset of 1300 becomes -1260, which the limit below then
    // holds at the left edge. An offset already in range is unchanged.
    if (w > 0)
        virtual_offset_x = (w + virtual_offset_x + 2 * w) % (2 * w) - w;
    virtual_offset_x = std::clamp(virtual_offset_x, -HORIZONTAL_RANGE, HORIZONTAL_RANGE);
    virtual_offset_y = std::clamp(virtual_offset_y, VERTICAL_BOTTOM, VERTICAL_TOP);
    // Whatever moved the window, the pieces follow it.
    if (virtual_offset_x != old_x || virtual_offset_y != old_y)
        cockpit_scrolled = 1;
}

// ---- Keys --------------------------------------------------------------------------------------

static void centre_window()
{
    // The followers' totals are cleared along with the offsets. Otherwise they would walk back a
    // displacement that centring has already removed and pull the window off centre.
    virtual_offset_x = virtual_centred_x;
    virtual_offset_y = virtual_centred_y;
    sub_total = 0;
    sub_roll_total = 0;
    takeoff_total = 0;
    recovering_from_target_track_mode = 0;
    cockpit_scrolled = 1;
    reset_screen_extent();
    calculate_new_pilots_cockpit_graphics();
}

int32_t toggle_panoramic_cockpit_look_forward(int32_t)
{
    if (die_flag)
        return 0;
    if (view_mode == 0) {
        centre_window();
    } else if (view_mode == 21) {
        reset_virtual_cockpit();
    } else {
        // The view is tested again after the call, so the window is centred only if the front view
        // really came up.
        set_pilot_front_view_mode(0);
        if (view_mode == 0)
            centre_window();
    }
    return 1;
}

// View 0 at one edge of the window: the window to that edge.
static void front_view_at_edge(int32_t snap)
{
    set_pilot_front_view_mode(0);
    if (view_mode == 0)
        cockpit_snap_x = snap;
}

// In the front view a press moves the window until it stands at the left limit, and the next press
// leaves for a side view. At 640 wide, from the centre with nothing else moving it, two presses
// give -200 and -320 and the third changes view.
int32_t cockpit_snap_left(int32_t)
{
    switch (view_mode) {
    case 0:
        if (virtual_offset_x <= -HORIZONTAL_RANGE)
            set_check_view_11(0);
        else
            cockpit_snap_x = -1;
        break;
    case 13: set_check_view_13(0); break;
    case 14: set_check_view_5(0); break;
    // Coming back from the left press the front view opens at its right edge, so the look carries
    // on in the same direction.
    case 15: front_view_at_edge(9); break;
    case 16: set_check_view_7(0); break;
    case 21: set_virtual_cockpit_rotation(-100, 0); break;
    default: break;
    }
    return 1;
}

// The mirror of the left snap: the view changes only once the window is at the right limit, and
// view 16 returns to the front view at its left edge.
int32_t cockpit_snap_right(int32_t)
{
    switch (view_mode) {
    case 0:
        if (virtual_offset_x >= HORIZONTAL_RANGE)
            set_check_view_13(0);
        else
            cockpit_snap_x = 1;
        break;
    case 13: set_check_view_7(0); break;
    case 14: set_check_view_11(0); break;
    case 15: set_check_view_5(0); break;
    case 16: front_view_at_edge(-9); break;
    case 21: set_virtual_cockpit_rotation(100, 0); break;
    default: break;
    }
    return 1;
}

// Only the front view and view 21 respond. In any other view the key does nothing, yet still
// returns 1.
int32_t cockpit_snap_up(int32_t)
{
    if (view_mode == 0)
        cockpit_snap_y = -1;
    else if (view_mode == 21)
        set_virtual_cockpit_rotation(0, -100);
    return 1;
}

int32_t cockpit_snap_down(int32_t)
{
    if (view_mode == 0)
        cockpit_snap_y = 1;
    else if (view_mode == 21)
        set_virtual_cockpit_rotation(0, 100);
    return 1;
}

int32_t toggle_cockpit_visibility(int32_t)
{
    set_view_mode(0);
    cockpit_visible = 0;
    return 1;
}

void reset_cockpit_snap()
{
    cockpit_snap_x = 0;
    cockpit_snap_y = 0;
}

// ---- Pieces and drawing ------------------------------------------------------------------------

// One side of a piece inside the window's span from start over length; false when outside.
static bool clip_span(int32_t from, int32_t size, int32_t start, int32_t length, int32_t* clipped_from,
                      int32_t* clipped_size)
{
    // Spans that only touch do not overlap. With a window starting at 320 and 640 long, a piece
    // from 310 of size 330 ends at 640 and is cut to 320 with size 320.
    if (!(from < start + length && from + size > start))
        return false;
    // The minimum covers a piece that sticks out on both sides, which is cut to the window's whole
    // length.
    if (from < start) {
        *clipped_from = start;
        *clipped_size = std::max(0, std::min(length, from + size - start));
    } else if (from + size > start + length) {
        *clipped_from = from;
        *clipped_size = start + length - from;
    } else {
        *clipped_from = from;
        *clipped_size = size;
    }
    return true;
}

// Rebuilds the visible list from the master list, never from the last clipped one, so pieces cut
// off earlier come back whole. Clipped pieces keep panorama coordinates and their master order,
// which is the drawing order.
void calculate_new_pilots_cockpit_graphics()
{
    compute_virtual_window();
    int32_t left = pilots_panoramic_cockpit_offset_x, top = virtual_offset_y;
    num_pilots_panels_to_draw = 0;
    for (const pilots_panel& p : initial_pilots_panels) {
        pilots_panel c = p;
        if (!clip_span(p.x, p.width, left, cockpit_screen_w, &c.x, &c.width) ||
            !clip_span(p.y, p.height, top, cockpit_screen_h, &c.y, &c.height))
            continue;
        calculated_pilots_panels[num_pilots_panels_to_draw++] = c;
    }
}

void draw_visible_pilots_cockpit()
{
    screen_record* panorama = pilots_panoramic_cockpit;
    if (!panorama || !panorama->pixels)
        return;
    // Pixels from one panorama line to the next, padding included.
    int32_t row = panorama->width + panorama->modulo;
    for (int32_t i = 0; i < num_pilots_panels_to_draw; i++) {
        const pilots_panel& p = calculated_pilots_panels[i];
        if (!p.drawn)
            continue;
        // Panorama to screen: the window's left column, offset plus half a screen, is subtracted.
        // With offset 0 at 640 wide, a piece clipped to column 320 lands at screen column 0.
        int32_t x = std::max(0, p.x - virtual_offset_x - cockpit_screen_w / 2);
        int32_t y = std::max(0, p.y - virtual_offset_y);
        // The piece as the list has it, held inside both screens.
        int32_t width = std::min({p.width, screen_width - x, panorama->width - p.x});
        int32_t height = std::min({p.height, screen_height - y, panorama->height - p.y});
        if (width < 1 || height < 1 || p.x < 0 || p.y < 0)
            continue;
        const uint16_t* source = panorama->pixels + static_cast<ptrdiff_t>(p.y) * row + p.x;
        // The pixels to skip from the end of one copied line to the start of the next.
        int32_t extra = row - width;
        // The masked calls take x, height, y, width, but the plain ones take y, height, width, x;
        // the arguments cannot be moved from one to the other unchanged.
        if (p.masked) {
            if (night_vision)
                set_recol_masked_cockpit_block(x, height, y, width, source, extra);
            else
                set_masked_cockpit_block(x, height, y, width, source, extra);
        } else {
            if (night_vision)
                set_recol_block(y, height, width, x, source, extra);
            else
                set_block(y, height, width, x, source, extra);
        }
    }
}

void draw_virtual_cockpit()
{
    if (view_mode != 0)
        return;
    reset_screen_extent();
    // Once this succeeds, the path must run to EndFakeOldScreen below, so no return belongs in
    // between.
    if (!FakeOldScreen())
        return;
    // The list is rebuilt just before drawing, so several moves in one frame cost a single
    // rebuild.
    if (cockpit_scrolled) {
        calculate_new_pilots_cockpit_graphics();
        cockpit_scrolled = 0;
    }
    if (!we_are_walking_in_the_air) {
        // The HUD is drawn before the cockpit so that the cockpit's pieces cover it where they
        // overlap, and the pointer comes after both.
        draw_hud_display();
        if (cockpit_visible) {
            set_2d_viewport_and_window(0, 0, cockpit_screen_w, cockpit_screen_h, 0, 0, cockpit_screen_w,
                                       cockpit_screen_h);
            draw_visible_pilots_cockpit();
        } else {
            draw_mfd_only();
            set_2d_viewport_and_window(0, 0, cockpit_screen_w, cockpit_screen_h, 0, 0, cockpit_screen_w,
                                       cockpit_screen_h);
        }
        if (!doing_freelook)
            draw_ingame_mouse();
    }
    if (target_track_mode)
        draw_viewpoint_reference_graphic();
    EndFakeOldScreen();
}

// One bezel image at its panorama position, only the part inside the active screen.
static void draw_bezel(int32_t image, int32_t x, int32_t y)
{
    // An image that was not loaded or has no size is skipped. The index itself is not checked.
    const cockpit_image& b = graphics_header[image];
    if (!b.pixels || b.width < 1 || b.height < 1)
        return;
    set_clipped_masked_24bit_to_16bit_block(x, b.height, y, b.width, b.pixels, 0);
}

void draw_cockpit_display_bezels()
{
    note_call("draw_cockpit_display_bezels");
    reset_screen_extent();
    // Three displays with four corners each: top left, top right, bottom left, bottom right. Row i
    // goes with image first_bezel_image + i, so the rows must keep the order of the images.
    const int32_t corners[12][2] = {
        {COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_X, COCKPIT_LEFT_MFD_TOP_LEFT_BEZEL_Y},
        {COCKPIT_LEFT_MFD_TOP_RIGHT_BEZEL_X, COCKPIT_LEFT_MFD_TOP_RIGHT_BEZEL_Y},
        {COCKPIT_LEFT_MFD_BOTTOM_LEFT_BEZEL_X, COCKPIT_LEFT_MFD_BOTTOM_LEFT_BEZEL_Y},
        {COCKPIT_LEFT_MFD_BOTTOM_RIGHT_BEZEL_X, COCKPIT_LEFT_MFD_BOTTOM_RIGHT_BEZEL_Y},
        {COCKPIT_RIGHT_MFD_TOP_LEFT_BEZEL_X, COCKPIT_RIGHT_MFD_TOP_LEFT_BEZEL_Y},
        {COCKPIT_RIGHT_MFD_TOP_RIGHT_BEZEL_X, COCKPIT_RIGHT_MFD_TOP_RIGHT_BEZEL_Y},
        {COCKPIT_RIGHT_MFD_BOTTOM_LEFT_BEZEL_X, COCKPIT_RIGHT_MFD_BOTTOM_LEFT_BEZEL_Y},
        {COCKPIT_RIGHT_MFD_BOTTOM_RIGHT_BEZEL_X, COCKPIT_RIGHT_MFD_BOTTOM_RIGHT_BEZEL_Y},
        {COCKPIT_MPCD_TOP_LEFT_BEZEL_X, COCKPIT_MPCD_TOP_LEFT_BEZEL_Y},
        {COCKPIT_MPCD_TOP_RIGHT_BEZEL_X, COCKPIT_MPCD_TOP_RIGHT_BEZEL_Y},
        {COCKPIT_MPCD_BOTTOM_LEFT_BEZEL_X, COCKPIT_MPCD_BOTTOM_LEFT_BEZEL_Y},
        {COCKPIT_MPCD_BOTTOM_RIGHT_BEZEL_X, COCKPIT_MPCD_BOTTOM_RIGHT_BEZEL_Y},
    };
    for (int32_t i = 0; i < 12; i++)
        draw_bezel(first_bezel_image + i, corners[i][0], corners[i][1]);
    draw_bezel(first_bezel_image + 12, COCKPIT_ART_HORIZON_BEZEL_X, COCKPIT_ART_HORIZON_BEZEL_Y);
    // The compass is image 14 and the RWR image 13; the numbers do not follow the drawing order.
    draw_bezel(first_bezel_image + 14, COCKPIT_COMPASS_POS_X, COCKPIT_COMPASS_POS_Y);
    draw_bezel(first_bezel_image + 13, COCKPIT_RWR_POS_X, COCKPIT_RWR_POS_Y);
}

void enable_pilots_screen_for_drawing()
{
    // Without a panorama the active screen stays whatever it was, and drawing that follows goes
    // there.
    if (pilots_panoramic_cockpit)
        set_active_screen(pilots_panoramic_cockpit);
}

// ---- Projections -------------------------------------------------------------------------------

static double q31_fraction(int32_t v)
{
    return v / 2147483648.0;
}

// Unrolls the directions around the aircraft onto a strip four screens wide: the front and back
// quarters by tangent, the two sides linearly. x runs from -2w to 2w, and the pieces meet where
// they join.
void compute_virtual_offsets(int32_t heading, int32_t pitch, int32_t* x, int32_t* y)
{
    int32_t w = cockpit_screen_w, half = w / 2;
    double s = q31_fraction(table_sine(static_cast<binary_angle>(pitch)));
    // The arcsine of this ratio is the heading at which the front formula reaches exactly half a
    // screen: 45 degrees at level pitch, and less as the pitch steepens.
    double ratio = std::sqrt((0.5 - 0.5 * s * s) / (1.0 - 0.5 * s * s));
    int64_t m = static_cast<int32_t>(table_arcsin(static_cast<int32_t>(std::min(ratio * 2147483648.0, 2147483647.0))));
    *y = to_pixel(-half * s / std::sqrt(1.0 - s * s));
    double sh = q31_fraction(table_sine(static_cast<binary_angle>(heading)));
    double c = std::sqrt((1.0 - sh * sh) * (1.0 - s * s));
    // Worked in 64 bits, as an angle times the width passes the int32 range. At level pitch and
    // 640 wide, 90 degrees right is halfway along the side: 45 / 90 x 640 + 320 = 640.
    int64_t h = heading, side = int64_t{0x7FFFFFFF} - 2 * m;
    if (h > -m && h < m)
        *x = to_pixel(half * sh / c);
    else if (h >= m && h <= 0x7FFFFFFF - m)
        *x = static_cast<int32_t>((h - m) * w / side + half);
    else if (h > 0x7FFFFFFF - m)
        *x = to_pixel(2.0 * w - half * sh / c);
    else if (h >= INT32_MIN + m && h <= -m)
        *x = static_cast<int32_t>((h + m) * w / side - half);
    else
        *x = to_pixel(-2.0 * w - half * sh / c);
}

// The direction in the aircraft's axes as fractions, right, forward and up.
static void direction_in_aircraft_axes(const vec3d* direction, double* fx, double* fy, double* fz)
{
    // model_vp must be set, as it is not tested here or in the two callers below.
    vec3d v;
    mat_mul_vec3d(model_vp->matrix, direction, &v);
    get_3d_normalised_unit_vector(&v);
    *fx = q31_fraction(v.x);
    *fy = q31_fraction(v.y);
    *fz = q31_fraction(v.z);
}

void convert_world_to_virtual(const vec3d* direction, int32_t* x, int32_t* y)
{
    double fx, fy, fz;
    direction_in_aircraft_axes(direction, &fx, &fy, &fz);
    double half = cockpit_screen_w / 2, k = view_fov_scaler;
    // At or below 0.05 the direction is nearly abeam or behind, where the division would blow up
    // or flip its sign. A depth of 1 keeps the result finite, but it is then no true projection.
    double depth = fy > 0.05 ? fy : 1.0;
    *x = to_pixel(half * k * fx / depth + virtual_offset_x);
    *y = to_pixel(-(half * k * fz / depth + 0.375 * half) - virtual_offset_y);
}

// The same projection without the window's offsets and the vertical shift, so the result counts
// from straight ahead. With view_fov_scaler at 1 and 640 wide, 45 degrees right gives x = 320.
void convert_world_to_virtual_mfd(const vec3d* direction, int32_t* x, int32_t* y)
{
    double fx, fy, fz;
    direction_in_aircraft_axes(direction, &fx, &fy, &fz);
    double half = cockpit_screen_w / 2, k = view_fov_scaler;
    double depth = fy > 0.05 ? fy : 1.0;
    *x = to_pixel(half * k * fx / depth);
    *y = to_pixel(-(half * k * fz / depth));
}

// The Q31 fraction of part against length, held inside +-1.
static int32_t q31_ratio(double part, double length)
{
    // length must not be 0; both callers return before that. The clamp is needed because a ratio
    // of exactly 1 gives 2^31, one more than an int32 holds.
    double f = part / length * 2147483648.0;
    return static_cast<int32_t>(std::clamp(f, -2147483647.0, 2147483647.0));
}

// Clockwise from the y axis. The arccosine covers only the right half, so for negative x the angle
// is negated and wraps: a quarter turn to the left becomes three quarters of a full turn.
binary_angle get_heading_using_eye_coords(int32_t x, int32_t y)
{
    double length = std::hypot(static_cast<double>(x), static_cast<double>(y));
    if (length == 0)
        return 0;
    if (std::fabs(static_cast<double>(y)) >= length)
        return y >= 0 ? 0u : 0x80000000u;
    binary_angle a = table_arccos(q31_ratio(y, length));
    return x < 0 ? 0u - a : a;
}

binary_angle get_pitch_using_eye_coords(int32_t x, int32_t y, int32_t z)
{
    // Squared as doubles, because the integer products would overflow for large coordinates.
    double length = std::sqrt(static_cast<double>(x) * x + static_cast<double>(y) * y + static_cast<double>(z) * z);
    if (length == 0)
        return 0;
    // Straight up or down is a quarter turn either way, returned directly without asking the table
    // for its end value.
    if (std::fabs(static_cast<double>(z)) >= length)
        return z > 0 ? 0x40000000u : 0xC0000000u;
    return table_arcsin(q31_ratio(z, length));
}

void get_heading_and_pitch_of_vec3d(const vec3d* v, binary_angle* heading, binary_angle* pitch)
{
    double horizontal = std::hypot(static_cast<double>(v->x), static_cast<double>(v->y));
    *heading = horizontal == 0 ? 0 : iarctan360f(v->x, v->y);
    // A zero vector has no direction and gives 0 for both angles. A purely vertical one has
    // heading 0 and goes on to the arctangent.
    if (horizontal == 0 && v->z == 0) {
        *pitch = 0;
        return;
    }
    // The integer arctangent of the height against the horizontal length; the length may pass
    // the int32 range, so both are halved together until it fits.
    double h = horizontal, z = v->z;
    // Halving both keeps their ratio and so the angle. The longest horizontal length is about 3.04
    // thousand million, so one halving is enough.
    while (h > 2147483647.0) {
        h /= 2;
        z /= 2;
    }
    *pitch = iarctan360f(static_cast<int32_t>(z), static_cast<int32_t>(h));
}

void get_heading_and_pitch_to_vec3d_wrt_model(int32_t eye_x, int32_t eye_y, int32_t eye_z, const int32_t matrix[9],
                                              const vec3d* target, binary_angle* heading, binary_angle* pitch)
{
    vec3d eye = {eye_x, eye_y, eye_z}, offset, v;
    // The target is first taken relative to the eye and then turned by the matrix, so both angles
    // are measured in the matrix's axes.
    sub_vectors(target, &eye, &offset);
    mat_mul_vec3d(matrix, &offset, &v);
    *heading = get_heading_using_eye_coords(v.x, v.y);
    *pitch = get_pitch_using_eye_coords(v.x, v.y, v.z);
}

void get_virtual_cockpit_offsets(int32_t* x, int32_t* y)
{
    *x = virtual_offset_x;
    *y = virtual_offset_y;
}

// Half a screen is added on both axes. For x that gives the window's left column, without the
// wrap; for y it gives the row at the window's middle, not its top.
void get_cockpit_screen_offsets(int32_t* x, int32_t* y)
{
    *x = virtual_offset_x + cockpit_screen_w / 2;
    *y = virtual_offset_y + cockpit_screen_h / 2;
}

// ---- Lights and chatter ------------------------------------------------------------------------

void toggle_instrument_lights()
{
    // Switching off also returns the level to the plain light level; clearing the status alone
    // would leave the capped level in use.
    if (instrument_lights_status) {
        instrument_lights_status = 0;
        instrument_lights_level = game_visual_config.light_level;
        return;
    }
    light_instruments();
}

int32_t get_instrument_lights_status()
{
    return instrument_lights_status;
}

void play_random_pilot_dogfight_sound(object_3d_instance* object)
{
    // 971 to 999 pass, 29 in 1000. This branch returns even when nothing is said, so an object
    // that is not the current target gives silence here.
    if (rand() % 1000 > 970) {
        // Two sample numbers for each clock position: 3 o'clock gives 2 x 3 + 15 = 21.
        if (object && current_target.object == object && model_vp)
            play_pilot_sample(2 * get_target_clock_heading(&current_target, model_vp->x, model_vp->y,
                                                          static_cast<uint32_t>(model_heading)) + 15);
        return;
    }
    // A fresh draw, so 14 in 1000 of the calls that get this far play the general remark.
    if (rand() % 1000 > 985) {
        play_random_pilot_sample(49, 0);
        return;
    }
    if (!object || !user_drone)
        return;
    // The cast is unchecked, so the object's owner must be null or a drone_record.
    auto* drone = static_cast<drone_record*>(object->owner);
    if (!drone)
        return;
    // The user is a and the other aircraft b in the flags below. When neither points at the other,
    // nothing is said.
    int32_t status = get_faceoff_status(user_drone, drone);
    if (status & faceoff_a_points_at_b) {
        if (status & faceoff_b_points_at_a)
            play_random_pilot_sample(47, 0);
        else if (status & faceoff_a_on_b_tail)
            play_pilot_sample(73);
        else
            play_pilot_sample(72);
    } else if (status & faceoff_b_points_at_a) {
        if (status & faceoff_b_on_a_tail)
            play_random_pilot_sample(48, 0);
        else
            play_pilot_sample(69);
    }
}

// ---- The onboard cameras (stand-in) ------------------------------------------------------------

} // namespace skarn
