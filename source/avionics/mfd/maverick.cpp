// source/avionics/mfd/maverick.cpp
#include "source/avionics/mfd/maverick.h"

#include <cmath>
#include <cstdio>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobile.h"
#include "library/graphics/font.h"
#include "library/maths/matrix.h"
#include "library/system/timer.h"
#include "source/avionics/mfd/displays.h"
#include "source/avionics/mfd/harm.h"
#include "source/avionics/mfd/laser.h"
#include "source/avionics/mfd/mfdbuttn.h"
#include "source/avionics/mfd/mfddraw.h"
#include "source/avionics/mfd/video.h"
#include "source/calllog.h"
#include "source/models/model.h"
#include "source/radar/aaradar.h"
#include "source/radar/agradar.h"
#include "source/weapons/fire.h"
#include "source/weapons/patchinfo.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"
#include "source/weapons/vekweap.h"

namespace skarn {

// Runs the Maverick seeker and draws its page. Selecting the weapon centres the seeker and starts
// a clock; until it runs out, the zoom keys, dragging and designating do nothing and the page
// shows TIMING. Designating finds the terrain point under the cross and copies a drone or ground
// object there into the shared current target, while ir_target remembers the handle to give back.
// Each frame the eye is rebuilt from the missile's launch point, then turned to the current target
// or, without one, by the slewed angles. Other devices can lock the same current target, so
// several paths check target_locked_device before releasing.
constexpr float mav_widest = 55.5f, mav_narrowest = 1.0f;
constexpr float mav_camera_limit = 60.0f, mav_acceptance_limit = 15.0f;
constexpr int32_t mav_timing_ticks = 1000;      // 5 s
constexpr int32_t mav_noise_frames = 3;
constexpr int32_t mav_search_range = 58720256;  // about 37.75 nm
constexpr int32_t mav_designation_range = 51200; // 200 ft
constexpr int32_t ground_intercept_shape = 453;

viewpoint mav_vp;
float mav_azimuth, mav_pitch;
float mav_zoom = mav_widest;
int32_t mav_dragging, mav_last_mouse_x, mav_last_mouse_y;
int32_t maverick_missile_on_time;
int32_t mav_draw_temp_snowstorm;
int32_t last_had_target;
target_handle* ir_target;
int32_t mfdmav_range = 2;

// ---- Keys ---------------------------------------------------------------------------------------

#define MAV_KEY(id, position, label, x, y) \
    {id, position, mfd_units(x), mfd_units(y), label, 0, handle_maverick_missile_button, 0}

// Each entry's index must equal its id, because place_mav_key looks keys up by index while the
// press handler switches on the id. BLK and WHT share one position, and place_polarity_key puts up
// one of them.
mfd_key mfd_maverick_button_data[mav_keys] = {
    MAV_KEY(0, 0, "@l", -10.286, 15.314),        MAV_KEY(1, 1, "@L", -5.029, 15.314),
    MAV_KEY(2, 2, "@R", 0.229, 15.314),          MAV_KEY(3, 3, "@r", 5.486, 15.314),
    MAV_KEY(4, 4, "RST", 9.600, 15.314),         MAV_KEY(5, 5, "RES", 14.857, 12.114),
    MAV_KEY(6, 10, "BLK", -11.657, -14.400),     MAV_KEY(7, 10, "WHT", -11.657, -14.400),
    MAV_KEY(8, 14, "HRM OVRD", 7.086, -14.400),  MAV_KEY(9, 12, "MENU", -1.829, -14.400),
    MAV_KEY(10, 6, "RNG", 14.857, 7.314),
};

#undef MAV_KEY

mfd_key_set mfd_maverick_button_set;

static void place_mav_key(int32_t id)
{
    place_key_on_mfd(&mfd_maverick_button_set, &mfd_maverick_button_data[id]);
}

// ---- The seeker ---------------------------------------------------------------------------------

static bool has_current_target()
{
    return current_target.type != target_kind_none;
}

// The current target's kind cleared, and the radars' current targets with it.
static void drop_current_target()
{
    current_target.type = target_kind_none;
    make_target_current_air_target(nullptr);
    make_target_current_ground_target(nullptr);
}

// A designated slot goes back to the pool; a drone's own handle needs no release.
static void release_ir_target()
{
    if (ir_target && ir_target->type != target_kind_mobile_object)
        release_target_sanely(ir_target);
    ir_target = nullptr;
}

void mav_release_target()
{
    // Released even when the current target has gone another way, so no slot is left behind.
    release_ir_target();
    if (has_current_target())
        drop_current_target();
}

// Unlike mav_release_target, this acts only on a lock the seeker itself holds, so choosing another
// weapon leaves a target locked by another device in place.
static void drop_maverick_lock()
{
    if (has_current_target() && target_locked_device == maverick_locked_device) {
        release_ir_target();
        drop_current_target();
    }
}

void power_up_maverick_missile()
{
    note_call("power_up_maverick_missile");
    mav_azimuth = mav_pitch = 0;
    mav_zoom = mav_widest;
    mav_dragging = 0;
    maverick_missile_on_time = game_clock_time + mav_timing_ticks;
}

void power_down_maverick_missile()
{
    note_call("power_down_maverick_missile");
    drop_maverick_lock();
}

// The comparison is strict: powered up at tick 5000, the on time is 6000 and the seeker is on from
// tick 6001.
int32_t is_maverick_on()
{
    return maverick_missile_on_time < game_clock_time;
}

int32_t is_maverick_within_camera_fov()
{
    return -mav_camera_limit < mav_azimuth && mav_azimuth < mav_camera_limit && -mav_camera_limit < mav_pitch &&
           mav_pitch < mav_camera_limit;
}

// Each axis is tested by itself and the limits are exclusive: 14 degrees on both axes passes, 15
// on either does not.
int32_t ir_maverick_is_within_launch_acceptance_circle()
{
    return -mav_acceptance_limit < mav_azimuth && mav_azimuth < mav_acceptance_limit &&
           -mav_acceptance_limit < mav_pitch && mav_pitch < mav_acceptance_limit;
}

int32_t clear_to_fire_ir_maverick()
{
    return is_maverick_on() && ir_maverick_is_within_launch_acceptance_circle();
}

static void show_menu_on_page_display()
{
    select_mfd_menu_screen(mfd_maverick_button_set.display);
}

void notify_mfd_maverick_of_weapon_launch(weapon_round* round)
{
    note_call("notify_mfd_maverick_of_weapon_launch");
    if (!round || round->type != ir_maverick_weapon_type)
        return;
    // The lock served the round that has just left, so it goes before the next missile is powered
    // up. If the selected weapon is no longer the Maverick, the page goes to the menu instead.
    drop_maverick_lock();
    if (current_weapon != ir_maverick_weapon_type) {
        show_menu_on_page_display();
        return;
    }
    power_up_maverick_missile();
    set_pilot_rhs_mfd_mode(mfd_page_maverick);
}

void mav_zoom_in()
{
    if (is_maverick_on() && mav_zoom > mav_narrowest)
        mav_zoom *= 0.5f;
}

void mav_zoom_out()
{
    if (is_maverick_on() && mav_zoom < 55.0f)
        mav_zoom *= 2.0f;
}

void mav_max_zoom()
{
    if (is_maverick_on())
        mav_zoom = mav_narrowest;
}

void mav_min_zoom()
{
    if (is_maverick_on())
        mav_zoom = mav_widest;
}

// The slew calls neither wait for the timing nor check limits. Once the seeker is on, the page
// clamps the angles to 60 degrees when there is no target, and overwrites them from the target's
// direction when there is one with a known position.
void mav_move_up() { mav_pitch -= 0.1f; }
void mav_move_down() { mav_pitch += 0.1f; }
void mav_move_left() { mav_azimuth -= 0.1f; }
void mav_move_right() { mav_azimuth += 0.1f; }

static binary_angle degrees_to_angle(float degrees)
{
    return static_cast<binary_angle>(truncate_to_int32(static_cast<double>(degrees) * angle_per_degree));
}

// The launch point with the seeker's orientation turned by its angles.
static viewpoint turned_seeker_eye()
{
    const viewpoint* launch = get_morv_weapon_launch_viewpoint(ir_maverick_weapon_type);
    viewpoint eye = launch ? *launch : viewpoint{};
    rotate_matrix_3x3(eye.matrix, degrees_to_angle(mav_azimuth), degrees_to_angle(mav_pitch), 0);
    return eye;
}

// The distance the ground search steps back from, read from the wingman shape's row.
static int32_t ground_intercept_minimum_distance()
{
    for (const patch_info_row& row : patch_info)
        if (row.shape == ground_intercept_shape)
            return row.distance;
    return 0;
}

static object_3d_instance* first_drone_in_range(const vec3d* point)
{
    // A round near the point (a falling bomb) is no target: its designation is fatal.
    constexpr uint32_t owner_drone_kind = 1u << 6;
    // The owner kind fills three flag bits, so all three are compared: flags of 0x0C0 have bit 6
    // set but hold kind 3 and are passed over. The first call starts the search and the later ones
    // continue it.
    for (object_3d_instance* o = get_mobile_object_in_range(point, mav_designation_range, search_start); o;
         o = get_mobile_object_in_range(point, mav_designation_range, search_continue))
        if ((o->flags & (7u << 6)) == owner_drone_kind && o->owner)
            return o;
    return nullptr;
}

static void take_maverick_target(target_handle* handle)
{
    if (!handle)
        return;
    ir_target = handle;
    target_locked_device = maverick_locked_device;
    // The current target is a copy; ir_target keeps the handle itself, which the release needs.
    current_target = *handle;
}

// Intersects the seeker's line with the terrain, then looks near that point for a drone before a
// ground object, so a drone wins when both are in range. If the point is off the map or nothing is
// found, the existing lock stays.
void mav_laser_designate()
{
    // 1.
    const viewpoint eye = turned_seeker_eye();
    vec3d point{};
    get_land_intercept_point(mav_search_range, &point, &eye, ground_intercept_minimum_distance());
    // 2.
    if (!position_on_map(point.x, point.y))
        return;
    // 3.
    if (object_3d_instance* mobile = first_drone_in_range(&point)) {
        // Releasing comes first: done afterwards, it would clear the target just taken.
        mav_release_target();
        take_maverick_target(designate_mobile_target(mobile));
        return;
    }
    vec3d at{};
    if (ground_object_entry* ground = get_ground_object_in_range(&point, mav_designation_range, &at, 0)) {
        mav_release_target();
        const int32_t position[3] = {at.x, at.y, at.z};
        take_maverick_target(designate_ground_target(ground, position));
    }
}

// ---- Keys and mouse -----------------------------------------------------------------------------

// The BLK or WHT key, whichever names the picture's polarity, on button 10.
static void place_polarity_key()
{
    place_mav_key(mfd_3d_whitehot ? mav_key_wht : mav_key_blk);
}

void handle_maverick_missile_button(mfd_key* key)
{
    if (!key)
        return;
    switch (key->id) {
    case mav_key_zoom_out: mav_zoom_out(); break;
    case mav_key_widest: mav_min_zoom(); break;
    case mav_key_narrowest: mav_max_zoom(); break;
    case mav_key_zoom_in: mav_zoom_in(); break;
    case mav_key_rst:
        mav_azimuth = mav_pitch = 0;
        mav_zoom = mav_widest;
        mav_draw_temp_snowstorm = mav_noise_frames;
        if (has_current_target()) {
            // Only a lock of the seeker's own gives back ir_target here, but the current target is
            // dropped whichever device locked it.
            if (target_locked_device == maverick_locked_device)
                release_ir_target();
            drop_current_target();
        }
        break;
    case mav_key_res: mav_resolution = mav_resolution ? 0 : 1; break;
    // The key shows the present polarity and pressing it selects the opposite, so BLK makes the
    // picture white-hot and WHT then takes its place.
    case mav_key_blk:
        set_mfd_3d_white_hot();
        place_polarity_key();
        break;
    case mav_key_wht:
        set_mfd_3d_black_hot();
        place_polarity_key();
        break;
    case mav_key_harm_ovrd: temporary_harm_override_selected = temporary_harm_override_selected ? 0 : 1; break;
    case mav_key_menu: show_menu_on_page_display(); break;
    case mav_key_rng: mfdmav_range = mfdmav_range >= 2 ? 0 : mfdmav_range + 1; break;
    default: break;
    }
}

static int32_t clamp_drag(int32_t d)
{
    return d < -20 ? -20 : (d > 20 ? 20 : d);
}

void mfd_maverick_mouse_handler(int32_t x, int32_t y, int32_t buttons)
{
    if (buttons == 0) {
        mav_dragging = 0;
        return;
    }
    if (!is_maverick_on())
        return;
    if (buttons == 1) {
        mav_laser_designate();
        return;
    }
    if (buttons != 2)
        return;
    // With a target held, the page would overwrite the dragged angles on the next frame, so the
    // lock goes first, whichever device made it.
    mav_release_target();
    // The first call of a drag only records the pointer; otherwise the first move would be
    // measured from where the last drag ended.
    if (!mav_dragging) {
        mav_dragging = 1;
    } else {
        const float dx = static_cast<float>(clamp_drag(mav_last_mouse_x - x));
        const float dy = static_cast<float>(clamp_drag(mav_last_mouse_y - y));
        // A narrow field gives a finer drag: the divisor is 34.5 at the widest zoom and 89 at 1
        // degree, so the same movement turns the seeker about 2.6 times less. Moves are cut to 20
        // pixels a call.
        const float r = static_cast<float>(MFD_WIDTH) / (90.0f - mav_zoom);
        mav_azimuth += dx * r / 7.0f;
        mav_pitch -= dy * r / 7.0f;
    }
    mav_last_mouse_x = x;
    mav_last_mouse_y = y;
}

// ---- Flight start -------------------------------------------------------------------------------

void initialise_mfd_maverick()
{
    // The last flight's designation goes back to the pool with its lock.
    release_ir_target();
    if (target_locked_device == maverick_locked_device)
        target_locked_device = 0;
    last_had_target = 0;
    mav_draw_temp_snowstorm = 0;
    mav_dragging = 0;
    mfd_key_set* set = &mfd_maverick_button_set;
    clear_mfd_button_set(set);
    for (int32_t id : {mav_key_zoom_out, mav_key_widest, mav_key_narrowest, mav_key_zoom_in, mav_key_rst})
        place_mav_key(id);
    place_polarity_key();
    for (int32_t id : {mav_key_harm_ovrd, mav_key_res, mav_key_menu, mav_key_rng})
        place_mav_key(id);
    add_mouse_handler_to_mfd(set, mfd_maverick_mouse_handler);
}

// ---- Page ---------------------------------------------------------------------------------------

// The heading and pitch (whole degrees) of the world direction in the aircraft's axes without
// its roll.
static void seeker_angles_to(const vec3d& direction, int32_t* azimuth, int32_t* pitch)
{
    const viewpoint* a = model_vp;
    const double fx = a ? a->matrix[3] : 0.0, fy = a ? a->matrix[4] : 2147483647.0, fz = a ? a->matrix[5] : 0.0;
    const double h = std::atan2(fx, fy);
    const double p = std::atan2(fz, std::hypot(fx, fy));
    const double sh = std::sin(h), ch = std::cos(h), sp = std::sin(p), cp = std::cos(p);
    const double dx = direction.x, dy = direction.y, dz = direction.z;
    // The direction is resolved along the level frame's right, forward and up axes. Facing +x, the
    // heading is 90 degrees, and a direction of (0, 1, 0) gives across -1 and ahead 0: azimuth
    // -90, to the left.
    const double across = ch * dx - sh * dy;
    const double ahead = sh * cp * dx + ch * cp * dy + sp * dz;
    const double up = -sh * sp * dx - ch * sp * dy + cp * dz;
    constexpr double degrees = 180.0 / 3.14159265358979323846;
    *azimuth = truncate_to_int32(std::atan2(across, ahead) * degrees);
    *pitch = truncate_to_int32(std::atan2(up, std::hypot(across, ahead)) * degrees);
}

static void look_at_current_target()
{
    // Starts the noise only when a target newly appears, since last_had_target still holds the
    // previous frame's state here.
    if (!last_had_target)
        mav_draw_temp_snowstorm = mav_noise_frames;
    const vec3d* target = get_target_pos(&current_target);
    if (!target)
        return;
    vec3d direction{static_cast<int32_t>(static_cast<uint32_t>(target->x) - static_cast<uint32_t>(mav_vp.x)),
                    static_cast<int32_t>(static_cast<uint32_t>(target->y) - static_cast<uint32_t>(mav_vp.y)),
                    static_cast<int32_t>(static_cast<uint32_t>(target->z) - static_cast<uint32_t>(mav_vp.z))};
    int32_t azimuth = 0, pitch = 0;
    seeker_angles_to(direction, &azimuth, &pitch);
    if (direction.x || direction.y || direction.z) {
        vec3d unit = direction;
        get_3d_normalised_unit_vector(&unit);
        get_matrix_from_unit_vector(&unit, mav_vp.matrix);
    }
    // The eye is aimed by the full direction; these whole-degree angles serve the readouts, the
    // limit tests and the line of a new designation.
    mav_azimuth = static_cast<float>(azimuth);
    mav_pitch = static_cast<float>(pitch);
    // A target at 60 degrees or more on either axis recentres the angles. Only the seeker's own
    // lock is released; another device's target stays, and the noise is renewed on each frame it
    // remains outside.
    if (!is_maverick_within_camera_fov()) {
        mav_azimuth = mav_pitch = 0;
        mav_zoom = mav_widest;
        mav_draw_temp_snowstorm = mav_noise_frames;
        if (target_locked_device == maverick_locked_device)
            mav_release_target();
    }
}

void draw_maverick_missile_key_set(int32_t side)
{
    set_text_font(&rgb_3x5);
    set_text_colour(COL_MFD_Y13);
    draw_mfd_display(side, &mfd_maverick_button_set);
}

// Five strokes of equal length form the letter, with (x, y) as its top left corner and y growing
// upwards; it is one stroke wide and two high.
void draw_big_s(int32_t x, int32_t y)
{
    const uint16_t c = static_cast<uint16_t>(COL_MFD_G13);
    const int32_t w = mfd_units(1.6);
    draw_2d_rgb_line(x, y, x + w, y, c);
    draw_2d_rgb_line(x, y, x, y - w, c);
    draw_2d_rgb_line(x, y - w, x + w, y - w, c);
    draw_2d_rgb_line(x + w, y - w, x + w, y - 2 * w, c);
    draw_2d_rgb_line(x + w, y - 2 * w, x, y - 2 * w, c);
}

void draw_maverick_tracking_circle()
{
    // A zoom of zero or less is replaced before dividing. The size follows 15 degrees as a share
    // of the field, 283398 at 55.5 and 1048576 at 15, so the 15 here must change together with
    // mav_acceptance_limit.
    const float zoom = mav_zoom > 0 ? mav_zoom : mav_widest;
    draw_mfd_tracking_circle(truncate_to_int32(15.0 / zoom * 1048576.0));
}

void draw_maverick_missile_indicators()
{
    set_text_colour(COL_MFD_G13);
    set_text_font(&rgb_3x5);
    char text[32];
    if (is_ldt_on())
        print_mfd_text(mfd_units(4.114), mfd_units(-12.343), "LDT");
    print_mfd_text(mfd_units(-14.857), mfd_units(13.714), "MAV");
    std::snprintf(text, sizeof text, "STA %d", static_cast<int>(currently_armed_pod));
    print_mfd_text(mfd_units(-14.857), mfd_units(12.343), text);
    const bool target = has_current_target();
    if (is_maverick_on()) {
        if (target) {
            set_text_font(&rgb_5x9);
            print_mfd_text(mfd_units(-3.429), mfd_units(-6.171), "TRACK");
            set_text_font(&rgb_3x5);
            // IN RNG needs the angles as well as the range, so a target in range but 20 degrees
            // off shows TRACK alone.
            if (get_morv_target_in_range() && ir_maverick_is_within_launch_acceptance_circle())
                print_mfd_text(mfd_units(9.143), mfd_units(12.343), "IN RNG");
        }
        draw_maverick_tracking_circle();
        std::snprintf(text, sizeof text, "%2.1f~ R", static_cast<double>(mav_azimuth));
        print_mfd_text(mfd_units(-0.914), mfd_units(13.257), text);
        std::snprintf(text, sizeof text, "%2.1f", static_cast<double>(mav_pitch));
        print_mfd_text(mfd_units(-13.714), mfd_units(0.457), text);
    } else {
        print_mfd_text(mfd_units(-14.857), mfd_units(10.971), "TIMING");
    }
    print_mfd_text(mfd_units(9.143), mfd_units(13.714), target ? "UNCAGED" : "CAGED");
    // The seeker's own device number is 4, so a target it designated shows no S.
    if (target && (target_locked_device == 2 || target_locked_device == 3))
        draw_big_s(mfd_units(9.143), mfd_units(5.714));
}

void mfd_maverick(const mfd_viewport& viewport, int32_t side)
{
    // 1. Drawn this frame all the same.
    if (current_weapon != ir_maverick_weapon_type)
        select_mfd_menu_screen(side == 0 || side == 1 ? side : mfd_maverick_button_set.display);
    // 2.
    set_2d_rotation(0);
    set_2d_object_origin(0, 0);
    set_box_status_on_mfd_key(&mfd_maverick_button_data[mav_key_harm_ovrd], temporary_harm_override_selected == 1);
    // 3.
    if (is_maverick_on()) {
        // The eye starts again from the launch point each frame, so it follows that point and no
        // turn builds up in the matrix.
        const viewpoint* launch = get_morv_weapon_launch_viewpoint(ir_maverick_weapon_type);
        mav_vp = launch ? *launch : viewpoint{};
        if (has_current_target()) {
            look_at_current_target();
        } else {
            // The clamped values are stored back, so slewing past the limit does not accumulate:
            // 63 becomes 60, and the next step back takes effect at once.
            mav_azimuth = std::fmax(-mav_camera_limit, std::fmin(mav_camera_limit, mav_azimuth));
            mav_pitch = std::fmax(-mav_camera_limit, std::fmin(mav_camera_limit, mav_pitch));
            rotate_matrix_3x3(mav_vp.matrix, degrees_to_angle(mav_azimuth), degrees_to_angle(mav_pitch), 0);
        }
        // Set after look_at_current_target, which compares with the previous frame, and tested
        // anew because that call may have dropped the target.
        last_had_target = has_current_target() ? 1 : 0;
        add_mfd_3d_display(viewport, mav_vp, mav_zoom, mav_resolution, nullptr, side, mfdmav_range);
    } else {
        // 4.
        fill_mfd_page_background(viewport);
    }
    // 5.
    if (mav_draw_temp_snowstorm > 0) {
        // The noise covers the picture but not the keys and symbols, which are drawn after it,
        // once the page's window has been set again.
        draw_mfd_snowstorm(viewport.x, viewport.y, viewport.width, viewport.height);
        mav_draw_temp_snowstorm--;
        set_mfd_window(viewport);
    }
    // 6.
    place_polarity_key();
    draw_maverick_missile_key_set(side);
    draw_maverick_missile_indicators();
    if (found_a_sp_harm_threat)
        display_harm_status();
}

} // namespace skarn
