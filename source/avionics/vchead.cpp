// source/avionics/vchead.cpp
#include "source/avionics/vchead.h"

#include <algorithm>
#include <cmath>

#include "library/2dvisual/draw2d.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dview.h"
#include "library/maths/matrix.h"
#include "library/system/dinput.h"
#include "library/system/keyboard.h"
#include "source/avionics/hotas/hotas.h"
#include "source/avionics/padlock.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/models/model.h"

namespace skarn {

// Heading and pitch are signed angles with a full turn of 2^32 units. The hat, the Alt arrows and
// the padlock change them first, then the ordinary view or the close look reads them in the same
// frame.
head_rotation virtual_head_rotation = {0, head_reset_pitch, 0};
int32_t virtual_head_position[3] = {0, 3513, 744};
int32_t looking_at_mfd;
int32_t padlock_active;
display_point disp[display_points];
int32_t pilots_view_data[2], gunners_view_data[2], pilots_reticle_data[2];
int32_t cockpit_requires_scroll;

static int32_t close_look_latch;        // 1 from a close look's first frame to the first without

static constexpr double angle_per_degree_d = 11930464.711111111;
static constexpr double turn_per_unit = 11930465.0 / 4;            // a quarter of a degree
// In quarter degrees, so a held hat or arrow turns the head 5 degrees at each call.
static constexpr int32_t hat_step = 20;
static constexpr int32_t key_alt = 56, key_scroll_lock = 70;
static constexpr double normal_fov = 65.0, close_look_fov = 20.0;
static constexpr int32_t head_y = 3513, head_z = 744;
// The same eye point with its fraction kept. It serves only to choose the nearest display; the
// viewpoint itself uses the whole numbers above.
static constexpr double close_eye_y = 3513.6, close_eye_z = 744.96;

// Truncates toward zero: degrees(60) is 715827882. The size of d must stay below 180, because half
// a turn no longer fits a positive int32.
static int32_t degrees(double d)
{
    return static_cast<int32_t>(d * angle_per_degree_d);
}

void init_virtual_cockpit_view_modes()
{
    note_call("init_virtual_cockpit_view_modes");
    // Each entry is x, y, z in the aircraft's axes, then the number passed to
    // set_hotas_to_display. The index is not that number: index 1 carries display 2 and index 2
    // carries display 1. The close look searches this table, so it has to be filled before then.
    const display_point points[display_points] = {
        {-152, 4056, 504, 0}, {0, 4032, 560, 2}, {152, 4056, 504, 1}, {-120, 4072, 384, -1}, {0, 4056, 368, 3},
    };
    std::copy(std::begin(points), std::end(points), disp);
}

// Also ends a close look, since it clears the flag and restores the normal field of view together.
// Clearing only one would leave the ordinary view zoomed in.
void reset_virtual_cockpit()
{
    note_call("reset_virtual_cockpit");
    looking_at_mfd = 0;
    padlock_active = 0;
    virtual_head_rotation = {0, head_reset_pitch, 0};
    set_view_fov(normal_fov);
}

void limit_head_movement()
{
    head_rotation& r = virtual_head_rotation;
    r.heading = std::clamp(r.heading, -head_heading_limit, head_heading_limit);
    r.pitch = std::clamp(r.pitch, head_pitch_down_limit, head_pitch_up_limit);
}

// A positive dy lowers the pitch. While mouse button 1 is down the head stays put, for the hat and
// the arrows too, as they turn it through this method.
void set_virtual_cockpit_rotation(int32_t dx, int32_t dy)
{
    if (dinput_getmousebutton1())
        return;
    // In doubles, so that no sum leaves the int32 range before the limits.
    const double h = std::clamp(virtual_head_rotation.heading + dx * turn_per_unit,
                                static_cast<double>(-head_heading_limit), static_cast<double>(head_heading_limit));
    const double p = std::clamp(virtual_head_rotation.pitch - dy * turn_per_unit,
                                static_cast<double>(head_pitch_down_limit), static_cast<double>(head_pitch_up_limit));
    virtual_head_rotation.heading = static_cast<int32_t>(h);
    virtual_head_rotation.pitch = static_cast<int32_t>(p);
}

// ---- Looking closely at a display ----------------------------------------------------------------

static vec3d q31_unit(double x, double y, double z)
{
    const double length = std::sqrt(x * x + y * y + z * z);
    if (length == 0)
        return {0, 0x7FFFFFFF, 0};
    const double s = 2147483647.0 / length;
    return {static_cast<int32_t>(x * s), static_cast<int32_t>(y * s), static_cast<int32_t>(z * s)};
}

// A point in the aircraft's axes as a world position.
static vec3d aircraft_point(double x, double y, double z)
{
    const int32_t* m = model_vp->matrix;
    // The matrix rows are the aircraft's axes in world terms, with 2^31 standing for 1, so each
    // world component sums one column weighted by x, y and z.
    auto along = [&](int32_t axis) {
        return static_cast<int32_t>(std::llround(x * m[axis] / 2147483648.0 + y * m[3 + axis] / 2147483648.0 +
                                                 z * m[6 + axis] / 2147483648.0));
    };
    // Added as unsigned, so a sum past the int32 range wraps round instead of being undefined
    // signed overflow.
    return {static_cast<int32_t>(static_cast<uint32_t>(model_vp->x) + static_cast<uint32_t>(along(0))),
            static_cast<int32_t>(static_cast<uint32_t>(model_vp->y) + static_cast<uint32_t>(along(1))),
            static_cast<int32_t>(static_cast<uint32_t>(model_vp->z) + static_cast<uint32_t>(along(2)))};
}

void from_this_pos_look_at(const vec3d* from, const vec3d* to, int32_t out[9])
{
    // Widened to double before subtracting, because the difference of two int32 coordinates can
    // exceed int32.
    const vec3d d = q31_unit(static_cast<double>(to->x) - from->x, static_cast<double>(to->y) - from->y,
                             static_cast<double>(to->z) - from->z);
    get_matrix_from_unit_vector(&d, out);
}

void stop_looking_at_mfd_really_closely()
{
    note_call("stop_looking_at_mfd_really_closely");
    looking_at_mfd = 0;
    set_view_fov(normal_fov);
}

// Runs on every frame of the close look and picks the display afresh from the head's rotation, so
// turning the head moves the view from one display to another.
void look_at_mfd_really_closely(viewpoint* out)
{
    looking_at_mfd = 1;
    set_view_fov(close_look_fov);
    const vec3d eye = aircraft_point(0, head_y, head_z);
    int32_t turn[9];
    get_transformation_matrix(static_cast<binary_angle>(virtual_head_rotation.heading),
                              static_cast<binary_angle>(virtual_head_rotation.pitch), 0, turn);
    const vec3d forward = {turn[3], turn[4], turn[5]};
    // Index 0 stands if no display comes nearer than the starting distance. On a tie the earlier
    // entry wins, as the comparison is strict.
    int32_t chosen = 0;
    double nearest = 2147483647.0;
    for (int32_t i = 0; i < display_points; i++) {
        const vec3d d = q31_unit(disp[i].x, disp[i].y - close_eye_y, disp[i].z - close_eye_z);
        binary_angle a, b;
        calculate_angles_between_3d_vectors(&forward, &d, &a, &b);
        // Read as signed, so that a display slightly to the negative side counts as near and not
        // as almost a full turn away.
        const double sa = static_cast<int32_t>(a), sb = static_cast<int32_t>(b);
        const double distance = std::sqrt(sa * sa + sb * sb);
        if (distance < nearest) {
            nearest = distance;
            chosen = i;
        }
    }
    const vec3d target = aircraft_point(disp[chosen].x, disp[chosen].y, disp[chosen].z);
    set_hotas_to_display(disp[chosen].hotas_display);
    int32_t look[9], roll[9];
    from_this_pos_look_at(&eye, &target, look);
    // A line of sight alone carries no roll, so the aircraft's roll is combined with it to make
    // the view bank with the cockpit.
    get_roll_only_transformation_matrix(static_cast<binary_angle>(model_roll), roll);
    out->x = eye.x;
    out->y = eye.y;
    out->z = eye.z;
    mat_mul_3x3_3x3(roll, look, out->matrix);
    // Checked last: this frame still gets the close viewpoint in out, while the flag and field of
    // view are already back to normal for the next one.
    if (check_key(key_scroll_lock))
        stop_looking_at_mfd_really_closely();
}

// ---- The head each frame -------------------------------------------------------------------------

// 0 at 90 degrees, 10 degrees at the 160-degree limit, toward the side the head looks.
static double lean_degrees(int32_t h)
{
    if (h >= 0x4000001B)
        return (1 - (1908874400.0 - h) * 1.19741e-09) * 10;
    if (h < -0x4000001A)
        return (1 - (-static_cast<double>(h) - 1908874400.0) * -1.19741e-09) * -10;
    return 0;
}

void get_cockpit_view_using_mouse(viewpoint* out)
{
    // Once begun, the close look goes on through looking_at_mfd, whether or not the button is
    // still held. After it ends, the latch forces one frame of the ordinary view before the button
    // can start another.
    if (looking_at_mfd || (!close_look_latch && dinput_getmousebutton1())) {
        enable_hotas_mouse_control();
        look_at_mfd_really_closely(out);
        close_look_latch = 1;
        return;
    }
    // Handed back only when the cursor has it, so that every frame of the view is not noted.
    if (is_hotas_under_mouse_control())
        disable_hotas_mouse_control();
    close_look_latch = 0;
    const double lean = lean_degrees(virtual_head_rotation.heading) * 3.14159265358979 / 180;
    // Leaning moves the head sideways along an arc of radius 768: 10 degrees gives 133 units, 5
    // degrees gives 66.
    virtual_head_position[0] = static_cast<int32_t>(std::sin(lean) * 3 * 256);
    virtual_head_position[1] = head_y;
    virtual_head_position[2] = head_z;
    make_special_head(virtual_head_position[0], head_y, head_z, static_cast<binary_angle>(virtual_head_rotation.heading),
                      static_cast<binary_angle>(virtual_head_rotation.pitch),
                      static_cast<binary_angle>(virtual_head_rotation.roll));
    // The head just built is in head_vp; a caller that passed that very viewpoint needs no copy.
    if (out != &head_vp)
        *out = head_vp;
}

// Only turns the head; the viewpoint is built later by get_cockpit_view_using_mouse from the
// rotation set here. Without an object, its world position or the aircraft, the head keeps its
// last rotation. A target beyond the limits is followed as far as they allow.
void get_padlock_viewpoint(viewpoint*)
{
    object_3d_instance* object = target_being_tracked;
    if (!object || !object->world || !model_vp)
        return;
    const vec3d at = {object->world->x, object->world->y, object->world->z};
    binary_angle h, p;
    get_heading_and_pitch_to_vec3d_wrt_model(model_vp->x, model_vp->y, model_vp->z, model_vp->matrix, &at, &h, &p);
    virtual_head_rotation.heading = static_cast<int32_t>(h);
    virtual_head_rotation.pitch = static_cast<int32_t>(p);
    limit_head_movement();
    if (FakeOldScreen()) {
        draw_viewpoint_reference_graphic();
        EndFakeOldScreen();
    }
}

static void hat_and_alt_arrows()
{
    int32_t dx = 0, dy = 0;
    bool used = false;
    if (control_input_type != 1 && joystick_has_POV_hat()) {
        switch (get_hat_direction()) {
        case 1: dy = -hat_step; used = true; break;
        case 2: dx = hat_step; used = true; break;
        case 3: dy = hat_step; used = true; break;
        case 4: dx = -hat_step; used = true; break;
        default: break;
        }
    }
    // The arrows overwrite the hat's value on their axis instead of adding to it, so both together
    // still turn 5 degrees. With opposite arrows held, the later entry wins: right over left, down
    // over up.
    if (check_key(key_alt)) {
        struct { int32_t scan_code; int32_t* delta; int32_t value; } arrows[] = {
            {75, &dx, -hat_step}, {77, &dx, hat_step}, {72, &dy, -hat_step}, {80, &dy, hat_step},
        };
        for (auto a : arrows)
            if (check_key(a.scan_code)) {
                *a.delta = a.value;
                used = true;
            }
    }
    if (used)
        set_virtual_cockpit_rotation(dx, dy);
}

// The rotation must be settled before the last step, which turns it into a viewpoint. Without an
// aircraft, out is left untouched.
void get_virtual_cockpit_viewpoint(viewpoint* out)
{
    if (!model_vp)
        return;
    // 1. A tracked object flagged removed: the head back to its rest and the next candidate.
    padlock_active = 0;
    if (target_track_mode && target_being_tracked) {
        if (target_being_tracked->flags & instance_destroyed) {
            // padlock_active stays 0 for the rest of this frame, so the hat and arrows steer from
            // the rest position and a new target is followed from the next call at the earliest.
            reset_virtual_cockpit();
            select_next_padlock_target();
        } else {
            padlock_active = 1;
        }
    }
    if (padlock_active) {
        // 2. The head on the target; the hat takes it back to the rest.
        get_padlock_viewpoint(out);
        // Replaces the rotation the padlock has just set, so the head rests only while the hat is
        // held and returns to the target on release.
        if (control_input_type != 1 && joystick_has_POV_hat() && get_hat_direction() != 0) {
            virtual_head_rotation.heading = 0;
            virtual_head_rotation.pitch = head_reset_pitch;
        }
    } else {
        // 3. The hat and Alt with the arrows.
        hat_and_alt_arrows();
    }
    // 4. The head's position and the close look.
    get_cockpit_view_using_mouse(out);
}

// ---- The pilot view store ------------------------------------------------------------------------

void get_pilots_view_mode_position(binary_angle* heading, binary_angle* pitch)
{
    *heading = static_cast<binary_angle>(pilots_view_data[0]);
    *pitch = static_cast<binary_angle>(pilots_view_data[1]);
}

void set_pilots_view_mode_position(int32_t heading, int32_t pitch)
{
    pilots_view_data[0] = std::clamp(heading, -degrees(90), degrees(90));
    pilots_view_data[1] = std::clamp(pitch, -degrees(45), degrees(45));
}

void get_gunners_view_mode_position(binary_angle* heading, binary_angle* pitch)
{
    *heading = static_cast<binary_angle>(gunners_view_data[0]);
    *pitch = static_cast<binary_angle>(gunners_view_data[1]);
}

void set_gunners_view_mode_position(int32_t heading, int32_t pitch)
{
    // Zero means no limit: outside view modes 3 and 4 the values are stored as given. The mode at
    // the time of the call decides, and a later change of mode does not limit stored values again.
    int32_t limit = 0;
    if (view_mode == 3)
        limit = degrees(60);
    else if (view_mode == 4)
        limit = degrees(45);
    gunners_view_data[0] = limit ? std::clamp(heading, -limit, limit) : heading;
    gunners_view_data[1] = limit ? std::clamp(pitch, -limit, limit) : pitch;
}

void set_pilots_reticle_position(int32_t x, int32_t y)
{
    pilots_reticle_data[0] = x;
    pilots_reticle_data[1] = y;
}

void set_cockpit_requires_scroll()
{
    cockpit_requires_scroll = 1;
}

// Writes the stores directly, so the result does not depend on view_mode. The virtual cockpit's
// head is separate and has its own reset.
void initialise_view_mode_positions()
{
    pilots_view_data[0] = pilots_view_data[1] = 0;
    gunners_view_data[0] = gunners_view_data[1] = 0;
    pilots_reticle_data[0] = pilots_reticle_data[1] = 0;
}

} // namespace skarn
