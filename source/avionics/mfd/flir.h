// source/avionics/mfd/flir.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dcore.h"
#include "library/maths/matrix.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/mfdkeys.h"
#include "source/weapons/targets.h"

namespace skarn {

// ---- The FLIR sensor ------------------------------------------------------------------------------
// A gimballed line of sight with a field of view, power, warm-up, a tracked ground point and a
// reset sequence. The record lives on the heap; its functions take it first.
struct Flir {
    int32_t orientation[9];     // the line of sight against the aircraft (heading and pitch, no roll)
    float field_of_view;        // degrees, 1.0 to 32.0 by the zoom; 32 at the start
    target_handle* target;      // the tracked fixed point, owned by the sensor; none
    int32_t mode;               // 0 free, 1 tracking, 2 reset sequence
    int32_t power;              // 0 off, 2 standby (warming up), 3 operating
};
enum : int32_t { flir_mode_free = 0, flir_mode_tracking = 1, flir_mode_reset = 2 };

Flir* Flir__construct(float yaw, float pitch);
// Frees the sensor and releases the point it tracked.
void Flir__destruct(Flir* flir);
// Each turn keeps the new line of sight only inside the 150-degree limits (returns 1), else
// restores the old one (returns 0).
int32_t Flir__rotate_flir_in_yaw_plane(Flir* flir, float degrees);
int32_t Flir__rotate_flir_in_pitch_plane(Flir* flir, float degrees);
int32_t Flir__is_flir_within_its_fov_limitations(const Flir* flir);
float Flir__azimuth(const Flir* flir);      // degrees, right positive
float Flir__elevation(const Flir* flir);    // degrees, up positive
// The line of sight in the world: the gimbal turned with the aircraft.
void Flir__get_combined_orientation_of_flir_and_plane(const Flir* flir, int32_t out[9]);
// Where the line of sight meets the terrain. Without a sensor the point is 100 ft up, where no
// ground point lies.
void Flir__get_ground_point_flir_is_pointing_at(const Flir* flir, vec3d* out);
// Tracking of a ground point: refused (0) above 100 ft.
int32_t Flir__start_tracking(Flir* flir, const int32_t point[3]);
void Flir__stop_tracking(Flir* flir);
int32_t Flir__point_at_target(Flir* flir);
void Flir__update_reset_sequence(Flir* flir);
// Every drawn frame, before the sensor video is rendered: power, tracking, reset and the eye.
void Flir__update(Flir* flir);
void Flir__set_flir_operation_mode(Flir* flir, int32_t mode);
void Flir__zoom_in(Flir* flir, float amount);
void Flir__zoom_out(Flir* flir, float amount);
// The cockpit switch's steps: OFF to STBY and ON to STBY standby, STBY to ON on, STBY to OFF off.
void Flir__switch_on(Flir* flir);
void Flir__switch_to_standby(Flir* flir);
void Flir__switch_off(Flir* flir);

// 1 when the two positions are equal.
int32_t compare_vec3d(const int32_t a[3], const int32_t b[3]);

// ---- The FLIR page (11) -----------------------------------------------------------------------
struct Mfd_flir_display {
    Flir* flir;
    int32_t dragging;           // 1 while the right button drags the line of sight
    int32_t last_x, last_y;
    mfd_key_set keys;
    int32_t declutter;          // 1 hides altitude, airspeed and horizon
};
// The one page, made anew at every flight start with its sensor.
extern Mfd_flir_display* global_mfd_flir_display;
// The global page's sensor; none before the first flight.
Flir* global_flir();

// The page's statics: the cockpit switch (0 ON, 1 STBY, 2 OFF), the warm-up's end on the fast
// clock, the sensor warm since it was last switched on, RNG 0-2, the drag under way.
extern int32_t flir_switch_image;
extern int32_t flir_power_up_time;
extern int32_t flir_power_status;
extern int32_t mfdflir_range;
extern int32_t moving_flir;
// The FLIR eye the sensor video renders from: the aircraft's position, the line of sight's
// orientation in the world.
extern viewpoint passed_to_crappy_old_skarn_code_viewpoint;
// The laser spot the laser-guided missiles are given; filled in place, never a pool slot.
extern target_handle flir_laser_target;
// The spot at the global sensor's ground point; none when that is 100 ft up or more.
target_handle* get_flir_laser_target();

constexpr int32_t mfd_flir_keys = 17;
extern mfd_key mfd_flir_button_data[mfd_flir_keys];

Mfd_flir_display* Mfd_flir_display__constructor();
void Mfd_flir_display__destruct(Mfd_flir_display* page);
// Page 11, on the global page.
void Mfd_flir_display__draw(const mfd_viewport& viewport, int32_t side);
void Mfd_flir_display__draw_key_set(Mfd_flir_display* page, int32_t side);
// The symbols over the video; the up-front control's FLIR display draws them too.
void Mfd_flir_display__draw_flir_indicators(Mfd_flir_display* display);
void draw_flir_airspeed();
void mfd_flir_display__draw_altitude(Mfd_flir_display* page);
// Drags inside the page: buttons 0 ends a drag, 1 designates, 2 drags the line of sight.
void Mfd_flir_display__mouse_handler(int32_t x, int32_t y, int32_t buttons);
void Mfd_flir_display__handle_button_press(mfd_key* key);
// The magnification and slew keys, on a page or on the global one.
void Mfd_flir_display__pushed_zoom_in(Mfd_flir_display* page);
void Mfd_flir_display__pushed_zoom_out(Mfd_flir_display* page);
float Mfd_flir_display__zoom_multiplier_factor(const Mfd_flir_display* page);
void Mfd_flir_display__pushed_flir_move_right(Mfd_flir_display* page);
void Mfd_flir_display__pushed_flir_move_left(Mfd_flir_display* page);
void Mfd_flir_display__pushed_flir_move_up(Mfd_flir_display* page);
void Mfd_flir_display__pushed_flir_move_down(Mfd_flir_display* page);
void Mfd_flir_display__pushed_zoom_in();
void Mfd_flir_display__pushed_zoom_out();
void Mfd_flir_display__pushed_flir_move_up();
void Mfd_flir_display__pushed_flir_move_down();
void Mfd_flir_display__pushed_flir_move_left();
void Mfd_flir_display__pushed_flir_move_right();

} // namespace skarn
