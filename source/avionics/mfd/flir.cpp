// source/avionics/mfd/flir.cpp
#include "source/avionics/mfd/flir.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/graphics/font.h"
#include "library/maths/trig.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/laser.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/radarmfd.h"
#include "source/avionics/mfd/video.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/radar/aaradar.h"
#include "source/radar/agradar.h"
#include "source/weapons/rounds.h"

namespace skarn {

// Steers a gimballed sensor, keeps it on a designated ground point and draws its cockpit page.
// Keys, slew calls and mouse drags change the line of sight and zoom; Flir__update then applies
// warm-up, tracking and the reset sequence and writes the world-space eye that the page hands to
// the 3D view. The update therefore has to run before the draw, or the video shows the previous
// sight. The line of sight is stored relative to the aircraft and multiplied by the aircraft's
// rotation when a world direction is needed. Designations pass through the shared current_target,
// which this code both sets and follows.
Mfd_flir_display* global_mfd_flir_display;
int32_t flir_switch_image = 2;
int32_t flir_power_up_time;
int32_t flir_power_status;
int32_t mfdflir_range = 2;
int32_t moving_flir;
viewpoint passed_to_crappy_old_skarn_code_viewpoint;
target_handle flir_laser_target;

Flir* global_flir() { return global_mfd_flir_display ? global_mfd_flir_display->flir : nullptr; }

// ---- Angles ----------------------------------------------------------------------------------------

constexpr double binary_angle_degrees = 8.3819e-08;
constexpr float widest_fov = 32.0f, narrowest_fov = 1.0f;
// Points above this height are not on the ground.
constexpr int32_t ground_point_ceiling = 25600;

// A full turn spans the 32-bit range, so one degree is 2^32 / 360, about 11930465 units, and 90
// degrees comes to roughly 2^30.
static binary_angle to_binary_angle(double degrees)
{
    return static_cast<binary_angle>(truncate_to_int32(degrees * 11930465.0));
}

// Reading the angle as signed puts the result between -180 and 180: 0xC0000000 becomes
// -1073741824, which gives -90 rather than 270. The limit test, the reset and the L/R readout
// depend on that sign.
static double to_degrees(binary_angle a) { return static_cast<int32_t>(a) * binary_angle_degrees; }

// The aircraft the sensor sits on: the player's drone, else the flight model's viewpoint.
static const viewpoint* aircraft_viewpoint() { return user_drone ? &user_drone->position : model_vp; }

// Uses the same source order as aircraft_viewpoint, so position and attitude come from the same
// aircraft. With with_roll false only heading and pitch enter the matrix. With neither a drone nor
// a viewpoint the result is the identity, so out is filled on every path.
static void aircraft_rotation(int32_t out[9], bool with_roll)
{
    if (user_drone) {
        get_transformation_matrix(user_drone->heading, user_drone->pitch, with_roll ? user_drone->roll : 0, out);
        return;
    }
    if (model_vp) {
        binary_angle h, p, r;
        get_heading_pitch_roll(model_vp->matrix, &h, &p, &r);
        get_transformation_matrix(h, p, with_roll ? r : 0, out);
        return;
    }
    mat_identity_3x3(out);
}

// ---- The sensor ------------------------------------------------------------------------------------

Flir* Flir__construct(float yaw, float pitch)
{
    // The zeroed record already means power off, free mode and no tracked point, so only the
    // orientation and the zoom need setting.
    Flir* flir = static_cast<Flir*>(std::calloc(1, sizeof(Flir)));
    if (!flir)
        return nullptr;
    get_transformation_matrix(to_binary_angle(yaw), to_binary_angle(pitch), 0, flir->orientation);
    flir->field_of_view = widest_fov;
    return flir;
}

void Flir__destruct(Flir* flir)
{
    if (!flir)
        return;
    // The pool is never cleared between flights: a sensor that kept its point would leak a slot
    // every flight.
    release_target_sanely(flir->target);
    std::free(flir);
}

// The product of the two cosines is the cosine of the angle between the line of sight and the
// nose, so the limit is a cone and not separate yaw and pitch stops. Yaw 160 with pitch 0 is 160
// degrees off and refused, while yaw 160 with pitch 60 gives -0.94 * 0.5 = -0.47, about 118
// degrees, and passes. The clamp keeps rounding from pushing the value outside the domain of acos.
int32_t Flir__is_flir_within_its_fov_limitations(const Flir* flir)
{
    constexpr double radians = 0.017453292519943295;
    const double h = Flir__azimuth(flir) * radians, p = Flir__elevation(flir) * radians;
    return std::acos(std::clamp(std::cos(h) * std::cos(p), -1.0, 1.0)) <= 150.0 * radians ? 1 : 0;
}

float Flir__azimuth(const Flir* flir)
{
    binary_angle h, p, r;
    get_heading_pitch_roll(flir->orientation, &h, &p, &r);
    return static_cast<float>(to_degrees(h));
}

float Flir__elevation(const Flir* flir)
{
    binary_angle h, p, r;
    get_heading_pitch_roll(flir->orientation, &h, &p, &r);
    return static_cast<float>(to_degrees(p));
}

// The new orientation kept inside the limits, else the old one back.
static int32_t keep_within_limits(Flir* flir, const int32_t turned[9])
{
    // The limit test reads the sensor's own orientation, so the new matrix has to be stored before
    // it can be judged; the copy allows it to be undone.
    int32_t old[9];
    std::copy(flir->orientation, flir->orientation + 9, old);
    std::copy(turned, turned + 9, flir->orientation);
    if (Flir__is_flir_within_its_fov_limitations(flir))
        return 1;
    std::copy(old, old + 9, flir->orientation);
    return 0;
}

// Matrices here compose as inner times outer, as in the combined orientation below. Multiplying
// the yaw on the right therefore turns the sight about the aircraft's vertical axis, whatever the
// current pitch.
int32_t Flir__rotate_flir_in_yaw_plane(Flir* flir, float degrees)
{
    int32_t r[9], turned[9];
    get_transformation_matrix(to_binary_angle(degrees), 0, 0, r);
    mat_mul_3x3_3x3(flir->orientation, r, turned);
    return keep_within_limits(flir, turned);
}

// The pitch goes on the left, so it turns about the sensor's own lateral axis. Swapping the
// operands here or in the yaw turn would bring roll into the line of sight.
int32_t Flir__rotate_flir_in_pitch_plane(Flir* flir, float degrees)
{
    int32_t r[9], turned[9];
    get_transformation_matrix(0, to_binary_angle(degrees), 0, r);
    mat_mul_3x3_3x3(r, flir->orientation, turned);
    return keep_within_limits(flir, turned);
}

void Flir__get_combined_orientation_of_flir_and_plane(const Flir* flir, int32_t out[9])
{
    int32_t aircraft[9];
    aircraft_rotation(aircraft, true);
    mat_mul_3x3_3x3(flir->orientation, aircraft, out);
}

void Flir__get_ground_point_flir_is_pointing_at(const Flir* flir, vec3d* out)
{
    const viewpoint* aircraft = aircraft_viewpoint();
    // The fallback height equals the ceiling, which get_flir_laser_target rejects with its >=
    // test. model_vp is required even when a drone supplies the position.
    if (!flir || !aircraft || !model_vp) {
        *out = {0, 0, ground_point_ceiling};
        return;
    }
    // The eye sits at the aircraft's position and looks along the combined orientation, so
    // aircraft roll moves the ground point too.
    viewpoint eye{};
    eye.x = aircraft->x;
    eye.y = aircraft->y;
    eye.z = aircraft->z;
    Flir__get_combined_orientation_of_flir_and_plane(flir, eye.matrix);
    get_land_intercept_point(sensor_search_range, out, &eye, land_intercept_minimum_distance());
}

// Heights are in 1/256 ft, so the ceiling of 25600 is 100 ft. A refused point changes nothing: the
// old handle, the mode and the master mode all stay. The point is read after the old handle is
// released, so it must not lie inside flir->target. This does not set current_target; a caller
// making a fresh designation has to do that, or the next Flir__update stops the tracking.
int32_t Flir__start_tracking(Flir* flir, const int32_t point[3])
{
    if (point[2] > ground_point_ceiling)
        return 0;
    // The first designation has no handle to give back.
    release_target_sanely(flir->target);
    flir->target = designate_fixed_point_target(point);
    flir->mode = flir_mode_tracking;
    set_master_mode(3);
    return 1;
}

// Also drops the shared current target, not just the sensor's mode. The handle stays in
// flir->target until the next designation or the destructor releases it. The mode ends up free, so
// a caller that wants the reset sequence must set that mode after this call.
void Flir__stop_tracking(Flir* flir)
{
    flir->mode = flir_mode_free;
    current_target.type = target_kind_none;
    make_target_current_air_target(nullptr);
    make_target_current_ground_target(nullptr);
}

// Turns the line of sight onto the tracked point. Returns 0 when there is no point or no aircraft,
// when the two positions coincide, or when the point lies outside the gimbal limits; in each case
// the old line of sight remains.
int32_t Flir__point_at_target(Flir* flir)
{
    const viewpoint* aircraft = aircraft_viewpoint();
    if (!flir->target || !aircraft)
        return 0;
    // Subtracting as unsigned makes a large difference wrap instead of overflowing a signed
    // integer, which would be undefined. For example, 2000000000 minus -2000000000 becomes
    // -294967296.
    const double dx = static_cast<int32_t>(static_cast<uint32_t>(flir->target->position[0]) - static_cast<uint32_t>(aircraft->x));
    const double dy = static_cast<int32_t>(static_cast<uint32_t>(flir->target->position[1]) - static_cast<uint32_t>(aircraft->y));
    const double dz = static_cast<int32_t>(static_cast<uint32_t>(flir->target->position[2]) - static_cast<uint32_t>(aircraft->z));
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A zero length has no direction and would divide by zero below.
    if (length <= 0)
        return 0;
    // Unit components are stored as fractions of 2^31 - 1, so a component of exactly 1.0 becomes
    // 2147483647 and still fits in 32 bits.
    const double q31 = 2147483647.0;
    const vec3d unit{truncate_to_int32(dx / length * q31), truncate_to_int32(dy / length * q31),
                     truncate_to_int32(dz / length * q31)};
    int32_t sight[9], level[9], inverse[9], turned[9];
    get_matrix_from_unit_vector(&unit, sight);
    aircraft_rotation(level, false);
    get_unit_inverse_rotation(inverse, level);
    // Multiplying the world direction by the inverse aircraft rotation leaves the part relative to
    // the aircraft, the form the sensor stores. In level flight on heading 30, a point bearing 50
    // gives a yaw of 20.
    mat_mul_3x3_3x3(sight, inverse, turned);
    return keep_within_limits(flir, turned);
}

// Brings the line of sight back to the nose a step at a time and widens the view again. Yaw moves
// at twice the rate of pitch: with a frame_time of 0.05 the steps are 1 degree and 0.5 degree.
void Flir__update_reset_sequence(Flir* flir)
{
    // Both angles are read once, before any turning, so the tests below all judge the position at
    // the start of this step.
    const float a = Flir__azimuth(flir), e = Flir__elevation(flir);
    const float yaw_step = static_cast<float>(frame_time * 20.0), pitch_step = static_cast<float>(frame_time * 10.0);
    // Within 2 degrees the whole remainder is removed in one turn, so the sight lands on the nose
    // instead of stepping back and forth across it.
    if (std::fabs(a) > 2.0f)
        Flir__rotate_flir_in_yaw_plane(flir, a > 0 ? -yaw_step : yaw_step);
    else
        Flir__rotate_flir_in_yaw_plane(flir, -a);
    if (std::fabs(e) > 2.0f) {
        if (e >= 0)
            Flir__rotate_flir_in_pitch_plane(flir, -pitch_step);
        else
            Flir__rotate_flir_in_pitch_plane(flir, std::abs(static_cast<int32_t>(a)) < 90 ? pitch_step : -pitch_step);
    } else {
        Flir__rotate_flir_in_pitch_plane(flir, -e);
    }
    // The field of view doubles on each call, so a view of 1 degree needs five calls to reach 32.
    if (flir->field_of_view < widest_fov)
        flir->field_of_view *= 2.0f;
    // Both angles started this call within 2 degrees, so the turns above have just removed what
    // was left and the sequence can end.
    if (std::fabs(a) <= 2.0f && std::fabs(e) <= 2.0f)
        flir->mode = flir_mode_free;
}

static bool flir_page_shown() { return pilot_lhs_mfd_mode == mfd_page_flir || pilot_rhs_mfd_mode == mfd_page_flir; }

// The order matters: power first, then pointing at the point already held, then the reset, then
// any new designation, and last the eye, so that it includes this frame's turns. A new designation
// is first pointed at on the next call. Below operating power nothing after the warm-up test runs
// and the eye keeps its last value.
void Flir__update(Flir* flir)
{
    note_call("Flir__update");
    if (!flir)
        return;
    // Warm-up ends only while the cockpit switch is at ON (0); with the switch elsewhere an
    // expired timer does not start the sensor.
    if (flir_switch_image == 0 && fast_clock() > flir_power_up_time)
        flir->power = 3;
    if (flir->power != 3)
        return;
    if (flir->mode == flir_mode_tracking && flir->target) {
        // Device 3 is the value the mouse designation stores for a lock made by this sensor. If
        // such a lock can no longer be followed, it is dropped and the sight goes home; with
        // another device's lock the sight stays where it was and tracking continues.
        if (!Flir__point_at_target(flir) && target_locked_device == 3) {
            Flir__stop_tracking(flir);
            // Set after Flir__stop_tracking, which leaves the mode free.
            flir->mode = flir_mode_reset;
        }
        // A lost lock starts the reset above; only a tracking sensor stops for want of a target.
        if (flir->mode == flir_mode_tracking && current_target.type == target_kind_none)
            Flir__stop_tracking(flir);
    }
    if (flir->mode == flir_mode_reset)
        Flir__update_reset_sequence(flir);
    // While either display shows this page, the sensor follows the current target, whichever
    // device chose it. Comparing positions avoids a new designation every frame for a fixed point,
    // while a target that moves is designated again at each new position. One above the ceiling is
    // refused and leaves the held point in place.
    if (current_target.type != target_kind_none && flir_page_shown() &&
        (!flir->target || !compare_vec3d(flir->target->position, current_target.position)))
        Flir__start_tracking(flir, current_target.position);
    // Without an aircraft the last known position is kept.
    if (const viewpoint* aircraft = aircraft_viewpoint()) {
        passed_to_crappy_old_skarn_code_viewpoint.x = aircraft->x;
        passed_to_crappy_old_skarn_code_viewpoint.y = aircraft->y;
        passed_to_crappy_old_skarn_code_viewpoint.z = aircraft->z;
    }
    Flir__get_combined_orientation_of_flir_and_plane(flir, passed_to_crappy_old_skarn_code_viewpoint.matrix);
}

void Flir__set_flir_operation_mode(Flir* flir, int32_t mode) { flir->mode = mode; }

// The amount is in degrees taken off the field of view, not a factor, and the result is held
// between 1 and 32. Ignored unless the sensor is operating.
void Flir__zoom_in(Flir* flir, float amount)
{
    if (flir->power == 3)
        flir->field_of_view = std::clamp(flir->field_of_view - amount, narrowest_fov, widest_fov);
}

void Flir__zoom_out(Flir* flir, float amount)
{
    if (flir->power == 3)
        flir->field_of_view = std::clamp(flir->field_of_view + amount, narrowest_fov, widest_fov);
}

// A sensor that is already warm operates at once. A cold one goes to standby with a deadline 1000
// clock units ahead, and Flir__update raises it to operating once that has passed.
void Flir__switch_on(Flir* flir)
{
    note_call("Flir__switch_on");
    if (flir_power_status) {
        flir->power = 3;
        return;
    }
    flir->power = 2;
    flir_power_up_time = fast_clock() + 1000;
    flir_power_status = 1;
}

// The warm flag is left set, so switching on again from here needs no second warm-up.
void Flir__switch_to_standby(Flir* flir)
{
    note_call("Flir__switch_to_standby");
    flir->power = 2;
}

// Clearing the warm flag makes the next switch-on go through the full warm-up.
void Flir__switch_off(Flir* flir)
{
    note_call("Flir__switch_off");
    flir->power = 0;
    flir_power_status = 0;
}

int32_t compare_vec3d(const int32_t a[3], const int32_t b[3])
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] ? 1 : 0;
}

// The result points at one shared record that each successful call overwrites, so a caller that
// needs the spot later must copy it, and must not release it as a designated handle.
target_handle* get_flir_laser_target()
{
    vec3d point;
    Flir__get_ground_point_flir_is_pointing_at(global_flir(), &point);
    // This also catches a missing sensor or aircraft, for which the ground point comes back
    // exactly at the ceiling.
    if (point.z >= ground_point_ceiling)
        return nullptr;
    flir_laser_target = target_handle{};
    flir_laser_target.type = target_kind_fixed_point;
    flir_laser_target.classification = 1;
    flir_laser_target.position[0] = point.x;
    flir_laser_target.position[1] = point.y;
    flir_laser_target.position[2] = point.z;
    return &flir_laser_target;
}

// ---- The page's keys ---------------------------------------------------------------------------

enum : int32_t {
    // The values double as indices into mfd_flir_button_data, so the order here and in the table
    // must stay the same.
    flir_key_zoom_out = 0,
    flir_key_widest = 1,
    flir_key_zoom_in = 2,
    flir_key_narrowest = 3,
    flir_key_reset = 4,
    flir_key_up = 5,
    flir_key_down = 6,
    flir_key_level = 7,
    flir_key_gain = 8,
    flir_key_black = 9,
    flir_key_white = 10,
    flir_key_alg = 11,
    flir_key_menu = 12,
    flir_key_declutter = 13,
    flir_key_declutter_boxed = 14,
    flir_key_resolution = 15,
    flir_key_range = 16,
};

// Every key gets the same handler, which tells them apart by id.
#define FLIR_KEY(id, position, label, x, y, boxed) \
    {id, position, mfd_units(x), mfd_units(y), label, boxed, Mfd_flir_display__handle_button_press, 0}
// The first number is the key's id, equal to its index, and the second its position on the display
// rim. BLK and WHT share position 10 and the two DCLTR entries share position 14; one of each pair
// is on the page at a time, and pressing it places the other.
mfd_key mfd_flir_button_data[mfd_flir_keys] = {
    FLIR_KEY(0, 0, "@l", -10.286, 15.314, 0),    FLIR_KEY(1, 1, "@L", -5.029, 15.314, 0),
    FLIR_KEY(2, 3, "@r", 5.486, 15.314, 0),      FLIR_KEY(3, 2, "@R", 0.229, 15.314, 0),
    FLIR_KEY(4, 4, "RST", 9.600, 15.314, 0),     FLIR_KEY(5, 15, "@u", -15.543, 9.371, 0),
    FLIR_KEY(6, 16, "@d", -15.543, 7.314, 0),    FLIR_KEY(7, 17, "LVL", -15.543, 2.286, 1),
    FLIR_KEY(8, 18, "GAIN", -15.543, -2.743, 0), FLIR_KEY(9, 10, "BLK", -11.657, -14.400, 0),
    FLIR_KEY(10, 10, "WHT", -11.657, -14.400, 0), FLIR_KEY(11, 11, "ALG", -6.629, -14.400, 0),
    FLIR_KEY(12, 12, "MENU", -1.829, -14.400, 0), FLIR_KEY(13, 14, "DCLTR", 8.457, -14.400, 0),
    FLIR_KEY(14, 14, "DCLTR", 8.457, -14.400, 1), FLIR_KEY(15, 5, "RES", 14.857, 12.114, 0),
    FLIR_KEY(16, 6, "RNG", 14.857, 7.314, 0),
};
#undef FLIR_KEY

// Returns the page without storing it in global_mfd_flir_display. The key and mouse handlers act
// on that global, so the caller must set it before they have any effect. A page whose sensor could
// not be allocated is still returned, with a null flir.
Mfd_flir_display* Mfd_flir_display__constructor()
{
    Mfd_flir_display* page = static_cast<Mfd_flir_display*>(std::calloc(1, sizeof(Mfd_flir_display)));
    if (!page)
        return nullptr;
    page->flir = Flir__construct(0, 0);
    // The switch is put at OFF to agree with the new sensor, whose power starts at 0.
    flir_switch_image = 2;
    moving_flir = 0;
    mfd_key* k = mfd_flir_button_data;
    // The key table outlives the page, so the boxes are put back to LVL here; otherwise the choice
    // made on an earlier page would remain.
    set_box_status_on_mfd_key(&k[flir_key_level], 1);
    set_box_status_on_mfd_key(&k[flir_key_gain], 0);
    clear_mfd_button_set(&page->keys);
    // The hot key shows the picture's polarity, which lasts from flight to flight.
    const int32_t hot = mfd_3d_whitehot ? flir_key_white : flir_key_black;
    for (int32_t id : std::initializer_list<int32_t>{flir_key_zoom_out, flir_key_widest, flir_key_narrowest, flir_key_zoom_in, flir_key_reset,
                       flir_key_up, flir_key_down, flir_key_level, flir_key_gain, hot, flir_key_alg, flir_key_menu,
                       flir_key_declutter, flir_key_resolution, flir_key_range})
        place_key_on_mfd(&page->keys, &k[id]);
    add_mouse_handler_to_mfd(&page->keys, Mfd_flir_display__mouse_handler);
    return page;
}

// The sensor goes first, since the page holds the pointer to it. The global is cleared only if it
// refers to this page, so destroying another page leaves the active one usable.
void Mfd_flir_display__destruct(Mfd_flir_display* page)
{
    if (!page)
        return;
    Flir__destruct(page->flir);
    if (page == global_mfd_flir_display)
        global_mfd_flir_display = nullptr;
    std::free(page);
}

// A key carries no pointer to its page, so the global page is used. Zoom and reset need an
// operating sensor; the picture, declutter, menu and range keys work in any power state.
void Mfd_flir_display__handle_button_press(mfd_key* key)
{
    Mfd_flir_display* page = global_mfd_flir_display;
    if (!page || !page->flir || !key)
        return;
    Flir* flir = page->flir;
    const bool powered = flir->power == 3;
    mfd_key* k = mfd_flir_button_data;
    // LVL and GAIN work as a pair of radio buttons, and the boxed one decides what the up and down
    // keys adjust.
    const bool level_boxed = get_box_status_on_mfd_key(&k[flir_key_level]) == 1;
    switch (key->id) {
    case flir_key_zoom_out:
        // Each press doubles the field of view up to the widest, so 1 degree passes through 2, 4,
        // 8 and 16 to 32.
        if (powered)
            flir->field_of_view = std::min(flir->field_of_view * 2.0f, widest_fov);
        break;
    case flir_key_widest:
        if (powered)
            flir->field_of_view = widest_fov;
        break;
    case flir_key_narrowest:
        if (powered)
            flir->field_of_view = narrowest_fov;
        break;
    case flir_key_zoom_in:
        if (powered)
            flir->field_of_view = std::max(flir->field_of_view * 0.5f, narrowest_fov);
        break;
    case flir_key_reset:
        if (powered) {
            // The stop has to come first because it sets the mode to free, which would cancel the
            // reset.
            Flir__stop_tracking(flir);
            flir->mode = flir_mode_reset;
        }
        break;
    case flir_key_up: level_boxed ? adjust_mfd_3d_level(1) : adjust_mfd_3d_gain(1); break;
    case flir_key_down: level_boxed ? adjust_mfd_3d_level(-1) : adjust_mfd_3d_gain(-1); break;
    case flir_key_level:
        set_box_status_on_mfd_key(&k[flir_key_level], 1);
        set_box_status_on_mfd_key(&k[flir_key_gain], 0);
        break;
    case flir_key_gain:
        set_box_status_on_mfd_key(&k[flir_key_gain], 1);
        set_box_status_on_mfd_key(&k[flir_key_level], 0);
        break;
    // The label names the polarity now shown, not the one a press selects: pressing BLK turns the
    // picture white hot and puts WHT in its place.
    case flir_key_black:
        set_mfd_3d_white_hot();
        place_key_on_mfd(&page->keys, &k[flir_key_white]);
        break;
    case flir_key_white:
        set_mfd_3d_black_hot();
        place_key_on_mfd(&page->keys, &k[flir_key_black]);
        break;
    case flir_key_alg: set_mfd_3d_default_level_and_gain(); break;
    case flir_key_menu: select_mfd_menu_screen(page->keys.display); break;
    case flir_key_declutter:
        page->declutter = 1;
        place_key_on_mfd(&page->keys, &k[flir_key_declutter_boxed]);
        break;
    case flir_key_declutter_boxed:
        page->declutter = 0;
        place_key_on_mfd(&page->keys, &k[flir_key_declutter]);
        break;
    case flir_key_resolution: flir_resolution = flir_resolution ? 0 : 1; break;
    // Steps through 0, 1, 2 and back to 0.
    case flir_key_range: mfdflir_range = mfdflir_range >= 2 ? 0 : mfdflir_range + 1; break;
    default: break;
    }
}

// ---- Zoom and slew keys ------------------------------------------------------------------------

void Mfd_flir_display__pushed_zoom_in(Mfd_flir_display* page)
{
    // Half the current field of view is taken off, so each push halves it, down to 1 degree.
    if (page && page->flir)
        Flir__zoom_in(page->flir, page->flir->field_of_view * 0.5f);
}

void Mfd_flir_display__pushed_zoom_out(Mfd_flir_display* page)
{
    // Adding the whole current field of view doubles it, up to 32 degrees.
    if (page && page->flir)
        Flir__zoom_out(page->flir, page->flir->field_of_view);
}

// Scales slewing and dragging to the zoom, so the picture moves at a similar pace at any
// magnification: about 0.178 at 32 degrees and 0.0056 at 1 degree. The page and its sensor must
// exist; the callers check both.
float Mfd_flir_display__zoom_multiplier_factor(const Mfd_flir_display* page)
{
    return page->flir->field_of_view / 180.0f;
}

// The step grows with frame_time, so the slew rate does not depend on the frame rate. At 32
// degrees with a frame_time of 0.05 it is 0.178 * 0.05 * 50, about 0.44 degrees. A turn past the
// gimbal limits is dropped whole and not shortened.
static void slew(Mfd_flir_display* page, float yaw_sign, float pitch_sign)
{
    if (!page || !page->flir)
        return;
    const float step = static_cast<float>(Mfd_flir_display__zoom_multiplier_factor(page) * frame_time * 50.0);
    if (yaw_sign != 0)
        Flir__rotate_flir_in_yaw_plane(page->flir, yaw_sign * step);
    if (pitch_sign != 0)
        Flir__rotate_flir_in_pitch_plane(page->flir, pitch_sign * step);
}

void Mfd_flir_display__pushed_flir_move_right(Mfd_flir_display* page) { slew(page, 1, 0); }
void Mfd_flir_display__pushed_flir_move_left(Mfd_flir_display* page) { slew(page, -1, 0); }
void Mfd_flir_display__pushed_flir_move_up(Mfd_flir_display* page) { slew(page, 0, 1); }
void Mfd_flir_display__pushed_flir_move_down(Mfd_flir_display* page) { slew(page, 0, -1); }
// The overloads without a page act on the global one; the checks in the page versions make them do
// nothing before it exists.
void Mfd_flir_display__pushed_zoom_in() { Mfd_flir_display__pushed_zoom_in(global_mfd_flir_display); }
void Mfd_flir_display__pushed_zoom_out() { Mfd_flir_display__pushed_zoom_out(global_mfd_flir_display); }
void Mfd_flir_display__pushed_flir_move_up() { Mfd_flir_display__pushed_flir_move_up(global_mfd_flir_display); }
void Mfd_flir_display__pushed_flir_move_down() { Mfd_flir_display__pushed_flir_move_down(global_mfd_flir_display); }
void Mfd_flir_display__pushed_flir_move_left() { Mfd_flir_display__pushed_flir_move_left(global_mfd_flir_display); }
void Mfd_flir_display__pushed_flir_move_right() { Mfd_flir_display__pushed_flir_move_right(global_mfd_flir_display); }

// ---- Mouse -------------------------------------------------------------------------------------

void Mfd_flir_display__mouse_handler(int32_t x, int32_t y, int32_t buttons)
{
    Mfd_flir_display* page = global_mfd_flir_display;
    if (!page || !page->flir)
        return;
    Flir* flir = page->flir;
    const bool powered = flir->power == 3;
    switch (buttons) {
    case 0:
        moving_flir = 0;
        page->dragging = 0;
        break;
    case 1:
        // A sensor that is already tracking ignores the button, so holding it down does not
        // designate again on every event.
        if (powered && flir->mode != flir_mode_tracking) {
            vec3d point;
            Flir__get_ground_point_flir_is_pointing_at(flir, &point);
            const int32_t p[3] = {point.x, point.y, point.z};
            if (Flir__start_tracking(flir, p)) {
                // The designation is copied to the shared target so that Flir__update finds equal
                // positions and keeps tracking; with no current target it would stop at once.
                // Device 3 marks the lock as this sensor's own, which makes losing it start the
                // reset.
                current_target = *flir->target;
                target_locked_device = 3;
            }
        }
        break;
    case 2:
        if (!powered)
            break;
        Flir__stop_tracking(flir);
        // The first event of a drag only records the cursor. Turning already here would use
        // coordinates left from an earlier drag and make the sight jump.
        if (!page->dragging) {
            page->dragging = 1;
            moving_flir = 1;
        } else {
            const float f = Mfd_flir_display__zoom_multiplier_factor(page);
            // Yaw runs against the cursor, so the scene appears to be pulled along with it. At 32
            // degrees, 10 pixels to the right turn the sight about 1.8 degrees left.
            Flir__rotate_flir_in_yaw_plane(flir, -f * static_cast<float>(x - page->last_x));
            Flir__rotate_flir_in_pitch_plane(flir, f * static_cast<float>(y - page->last_y));
        }
        page->last_x = x;
        page->last_y = y;
        break;
    default: break;
    }
}

// ---- Drawing -----------------------------------------------------------------------------------

static void line(double x1, double y1, double x2, double y2)
{
    draw_2d_rgb_line(mfd_units(x1), mfd_units(y1), mfd_units(x2), mfd_units(y2), COL_MFD_G13);
}

static void text_at(double x, double y, const char* text) { print_mfd_text(mfd_units(x), mfd_units(y), text); }

// Operating power shows the video, or snow when the sensor has a fault; standby shows a plain
// background with the keys and symbols still on top. Without a sensor only the background is
// drawn.
void Mfd_flir_display__draw(const mfd_viewport& viewport, int32_t side)
{
    // Rotation and origin are shared drawing state, so they are cleared before anything is placed
    // on the page.
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    Mfd_flir_display* page = global_mfd_flir_display;
    Flir* flir = global_flir();
    if (!flir) {
        fill_mfd_page_background(viewport);
        return;
    }
    if (flir->power == 3) {
        if (skarn_fault_bit(fault_flir)) {
            draw_mfd_snowstorm(viewport.x, viewport.y, viewport.width, viewport.height);
            set_mfd_window(viewport);
        } else {
            add_mfd_3d_display(viewport, passed_to_crappy_old_skarn_code_viewpoint, flir->field_of_view,
                               flir_resolution, nullptr, side == 0 ? 0 : 1, mfdflir_range);
        }
    } else {
        fill_mfd_page_background(viewport);
    }
    // With the power off, the display that shows the page is sent to the menu. The keys and
    // symbols are still drawn in this call.
    if (flir->power == 0) {
        if (side == 0)
            set_pilot_lhs_mfd_mode(mfd_page_menu);
        else if (side == 1)
            set_pilot_rhs_mfd_mode(mfd_page_menu);
    }
    Mfd_flir_display__draw_key_set(page, side);
    Mfd_flir_display__draw_flir_indicators(page);
}

void Mfd_flir_display__draw_key_set(Mfd_flir_display* page, int32_t side)
{
    set_text_font(&rgb_3x5);
    set_text_colour(COL_MFD_Y13);
    draw_mfd_display(side, &page->keys);
}

// The four corner brackets of the square from -s to +s pixels about the centre.
static void draw_zoom_brackets(int32_t s)
{
    // This works out to 16 / 70, about 0.229 units, so a square with s = 6 has its left edge at
    // -1.37 and its right edge, one pixel further out, at 1.6.
    const double px = 1048576.0 / 70.0 / 65536.0;   // one pixel in display units
    const double l = -s * px, r = (s + 1) * px, t = s * px, b = -s * px, arm = 5 * px, short_arm = 4 * px;
    line(l, t, l + arm, t);
    line(l, t, l, t - arm);
    line(l, b, l + arm, b);
    line(l, b, l, b + arm);
    line(r, t, r - short_arm, t);
    line(r, t, r, t - arm);
    line(r, b, r - short_arm, b);
    line(r, b, r, b + arm);
}

// Standby shows only the power state, the level or gain number and the flight data; angles,
// crosshair and brackets need an operating sensor.
void Mfd_flir_display__draw_flir_indicators(Mfd_flir_display* display)
{
    if (!display || !display->flir)
        return;
    const Flir* flir = display->flir;
    char text[32];
    set_text_font(&rgb_3x5);
    set_text_colour(COL_MFD_G13);
    if (flir->power == 2)
        text_at(-14.857, 13.943, "STBY");
    else if (flir->power == 3)
        text_at(-14.857, 13.943, "OPR");
    // The number shown belongs to whichever of LVL and GAIN is boxed, the same one the up and down
    // keys change.
    const bool level = get_box_status_on_mfd_key(&mfd_flir_button_data[flir_key_level]) == 1;
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(level ? get_mfd_3d_level() : get_mfd_3d_gain()));
    text_at(-13.714, 11.429, text);
    if (flir->power == 3) {
        std::snprintf(text, sizeof text, "%d~", static_cast<int32_t>(flir->field_of_view));
        text_at(-11.2, 13.257, text);
        const float azimuth = Flir__azimuth(flir);
        // The side is given by the letter, so the sign is removed. Dead ahead reads as 0.0 L.
        if (azimuth <= 0)
            std::snprintf(text, sizeof text, "%2.1f~ L", std::fabs(azimuth));
        else
            std::snprintf(text, sizeof text, "%2.1f~ R", azimuth);
        text_at(-0.914, 13.257, text);
        std::snprintf(text, sizeof text, "%2.1f", Flir__elevation(flir));
        text_at(-13.714, 0.457, text);
        if (flir->mode == flir_mode_tracking || flir->mode == flir_mode_reset) {
            set_text_font(&rgb_5x9);
            text_at(-3.429, -6.171, flir->mode == flir_mode_tracking ? "TRACK" : "RESET");
            set_text_font(&rgb_3x5);
            if (flir->mode == flir_mode_tracking) {
                line(-3.657, -1.143, -3.657, 1.143);
                line(3.657, -1.143, 3.657, 1.143);
            }
        }
        line(0.686, 0, 3.657, 0);
        line(-0.686, 0, -3.657, 0);
        line(0, 0.686, 0, 3.657);
        line(0, -0.686, 0, -3.657);
        // The brackets grow as the view narrows: 32 degrees gives 1, 8 gives 6 and 1 gives 48.
        // They therefore appear from 8 degrees down.
        const int32_t s = static_cast<int32_t>(48.0f / flir->field_of_view);
        if (s > 5)
            draw_zoom_brackets(s);
    }
    if (is_ldt_on())
        text_at(4.114, -12.343, "LDT");
    if (!display->declutter) {
        mfd_flir_display__draw_altitude(display);
        draw_flir_airspeed();
        draw_mfd_radar_horizon(0);
    }
}

void draw_flir_airspeed()
{
    char text[16];
    set_text_font(&rgb_3x5);
    std::snprintf(text, sizeof text, "%3d", std::max(cockpit_display_values.airspeed, 0));
    text_at(-11.84, -11.04, text);
    // Mach is turned into whole hundredths and printed digit by digit: 1.25 becomes 125 and then
    // 1, 2 and 5. The limit of 999 keeps the leading part to a single digit, since a larger value
    // would run past the character 9.
    const int32_t hundredths = std::clamp(static_cast<int32_t>(cockpit_display_values.mach * 100.0), 0, 999);
    set_2d_text_position(mfd_units(-13.28), mfd_units(-12.64));
    print_text_character('M');
    print_text_character('0' + hundredths / 100);
    // Moving back one pixel on each side of the decimal point closes the gaps around it.
    text_x_position--;
    print_text_character('.');
    text_x_position--;
    print_text_character('0' + hundredths / 10 % 10);
    print_text_character('0' + hundredths % 10);
}

void mfd_flir_display__draw_altitude(Mfd_flir_display*)
{
    char text[16];
    const int32_t radar = cockpit_display_values.radar_altitude;
    // Radar altitude is used up to 1280000 / 256 = 5000 ft and only in altimeter mode 0; otherwise
    // the barometric value is shown. Values below zero read as 0.
    const bool radar_shown = radar <= 1280000 && hud_altimeter_mode == 0;
    const int32_t feet = std::max((radar_shown ? radar : cockpit_display_values.barometric_altitude) / 256, 0);
    set_text_font(&rgb_5x9);
    // Thousands go in the large font and the rest in the small one, so 12045 ft prints a large 12
    // and a small 045. The zero padding matters, as the two parts are read as one number.
    if (feet >= 1000) {
        std::snprintf(text, sizeof text, "%2d", std::min(feet / 1000, 999));
        text_at(8.457, -11.657, text);
        set_text_font(&rgb_3x5);
        // Lowers the small digits by two pixels against the large ones; they continue from where
        // the thousands ended.
        text_y_position += 2;
        std::snprintf(text, sizeof text, "%03d", feet % 1000);
        print_text_string(text);
    } else {
        // Below 1000 ft the whole number is large, and the font then changes so the suffix letter
        // is small in both cases.
        std::snprintf(text, sizeof text, "%3d", feet);
        text_at(8.457, -11.657, text);
        set_text_font(&rgb_3x5);
    }
    // R marks a radar reading. In mode 0 above the radar limit a B appears only while the flash
    // value is 1; in other modes there is no letter.
    if (radar_shown)
        print_text_string(" R");
    else if (hud_altimeter_mode == 0 && hud_flash_25_value == 1)
        print_text_string(" B");
}

} // namespace skarn
