// source/avionics/padlock.cpp
#include "source/avionics/padlock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/line2d.h"
#include "library/2dvisual/poly2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/font.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "source/avionics/avionics.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/loadcg.h"
#include "source/avionics/vcockpit.h"
#include "source/drone/drone.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/radar/aaradar.h"
#include "source/radar/radar.h"
#include "source/sound/speech.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Keeps a short list of airborne objects near the aircraft and turns the cockpit window toward one
// chosen from it, with a sight and a small panel drawn over the view. scan_padlock_targets
// rebuilds the list, the toggle and select functions choose target_being_tracked from it or from
// current_target, and update_padlock_tracking turns that choice into window steps. The same update
// projects the target to target_x_screen and target_y_screen, which the sight then uses, so it has
// to run before the drawing. When the target is lost or tracking is switched off, the recovering
// flag takes over and steps the window back to its home offset.
int32_t target_track_mode;
// Can be set while target_track_mode is still 1: a lost target starts the swing home without
// ending the mode, and follow_target clears the flag again once a target is back in view.
int32_t recovering_from_target_track_mode;
// Borrowed, not owned. Whoever frees the instance has to call padlock_forget_object first, because
// object_gone reads through this pointer.
object_3d_instance* target_being_tracked;
// Pixels with y counted downward from the top. They keep their last values while the window
// recovers, so they are current just after follow_target has projected a target.
int32_t target_x_screen, target_y_screen;
// Slots at or above number_of_padlock_targets hold leftovers of earlier scans and must not be
// read.
padlock_target padlock_target_list[max_padlock_targets];
int32_t number_of_padlock_targets;

// A sector is 1 << 22 = 4194304 world units wide, so x = 10000000 lies in sector 2.
static constexpr int32_t sector_shift = 22;
static constexpr int32_t lowest_candidate = 5120;               // 20 ft above the terrain
static constexpr binary_angle widest_turn = 0x71C71C71u;        // 160 degrees
static constexpr int32_t tracking_speed = 800, recovering_speed = 1600;     // pixels a second
static constexpr int32_t pilot_row_padlock = 44;
static constexpr int32_t air_class = 2;

// The sight, in its square's window where 0x100000 is 1.0.
static constexpr int32_t sight_unit = 0x100000;
// The lengths below are fractions of the square times sight_unit, here 0.04 * 1048576 = 41943. The
// outer tick ends beyond the ring and the inner one inside it.
static constexpr int32_t sight_radius = 41943;                  // 0.04
static constexpr int32_t sight_tick_out = 50331;                // 0.048
static constexpr int32_t sight_tick_in = 33555;                 // 0.032, also the range dots
// World units run at 256 to the foot, as in lowest_candidate (5120 / 256 = 20), so this is 60760
// ft.
static constexpr int64_t full_range_arc = 15554560;             // 10 nm

// Scales a length of the 640 x 480 layout to the real screen. Adding 0.5 and truncating rounds
// positive lengths to the nearest pixel, but moves negative ones toward zero: with a multiplier of
// 1, m(-91) gives -90.
static int32_t m(double length)
{
    return static_cast<int32_t>(length * static_cast<double>(cockpit_multiplier) + 0.5);
}

static uint16_t ink()
{
    return static_cast<uint16_t>(hud_colour);
}

// Reads the unsigned turn as a signed one, so 0xC0000000 (270 degrees) becomes -90 degrees.
static int32_t signed_angle(binary_angle a)
{
    return static_cast<int32_t>(a);
}

// Truncates toward zero and yields -180 to 179: 0x40000000 gives 90 and 0x80000000 gives -180. The
// product needs 64 bits, as 180 times a full-scale angle does not fit in 32.
static int32_t whole_degrees(binary_angle a)
{
    return static_cast<int32_t>(static_cast<int64_t>(signed_angle(a)) * 180 / 2147483648LL);
}

static bool within_widest_turn(binary_angle heading)
{
    // Negating as unsigned keeps the half turn well defined: 0x80000000 stays 0x80000000, which
    // exceeds widest_turn and is refused.
    const binary_angle magnitude = signed_angle(heading) < 0 ? 0u - heading : heading;
    return magnitude <= widest_turn;
}

// The object's offset from the aircraft in the axes of the matrix (right, forward, up).
static vec3d offset_in_axes(const object_3d_instance* object, const int32_t matrix[9])
{
    // Subtracting as unsigned makes a very large separation wrap instead of overflowing a signed
    // integer. Neither object->world nor model_vp is checked here, so callers test object_gone and
    // model_vp first. The origin is the aircraft even when the head's matrix is passed.
    vec3d offset = {static_cast<int32_t>(static_cast<uint32_t>(object->world->x) - static_cast<uint32_t>(model_vp->x)),
                    static_cast<int32_t>(static_cast<uint32_t>(object->world->y) - static_cast<uint32_t>(model_vp->y)),
                    static_cast<int32_t>(static_cast<uint32_t>(object->world->z) - static_cast<uint32_t>(model_vp->z))};
    vec3d v;
    mat_mul_vec3d(matrix, &offset, &v);
    return v;
}

// The heading against the nose with the right component scaled by the field-of-view factor.
static binary_angle heading_against_nose(const vec3d& in_aircraft)
{
    // The scaled value can exceed 32 bits, and converting such a double to int32_t is undefined,
    // hence the clamp before the cast.
    const double right = std::clamp(static_cast<double>(in_aircraft.x) * view_fov_scaler, -2147483647.0, 2147483647.0);
    return get_heading_using_eye_coords(static_cast<int32_t>(right), in_aircraft.y);
}

// The tests run in this order so that neither a null object nor one without a world record is read
// further. Callers may therefore pass target_being_tracked as it stands.
static bool object_gone(const object_3d_instance* object)
{
    return !object || !object->world || (object->flags & instance_destroyed);
}

// ---- Candidates --------------------------------------------------------------------------------

void initialise_padlock()
{
    target_track_mode = 0;
    recovering_from_target_track_mode = 0;
    target_being_tracked = nullptr;
    number_of_padlock_targets = 0;
    target_x_screen = target_y_screen = 0;
}

// Appends the handle's object to the list if it passes every test, and otherwise leaves the list
// and the count alone. Once 16 slots are used, later candidates are dropped whatever their
// priority.
static void take_candidate(target_handle* handle, int32_t sector_x, int32_t sector_y, int32_t* count)
{
    // The type first: asking the position of a free handle is fatal.
    if (*count >= max_padlock_targets || !handle || handle->type == target_kind_none)
        return;
    int32_t position[3];
    if (!get_target_position(handle, position))
        return;
    // The comparison is with the ground below the object, not with sea level, and is done in 64
    // bits so that the difference cannot overflow. Exactly 5120 units above the ground still
    // counts as too low.
    if (static_cast<int64_t>(position[2]) - get_terrain_elevation(position[0], position[1]) <= lowest_candidate)
        return;
    // Keeps the player's own aircraft out, which would otherwise be found in its own sector.
    if (!handle->object || (user_drone && get_target_as_drone_func(handle) == user_drone))
        return;
    auto* object = static_cast<object_3d_instance*>(handle->object);
    padlock_target& t = padlock_target_list[(*count)++];
    t = {sector_x, sector_y, position[0], position[1], position[2], get_padlock_target_priority(object),
         target_kind_mobile_object, object};
}

// Rebuilds the list from slot 0 on each call. Without a model_vp the count becomes 0, so a stale
// list is not offered for selection.
void scan_padlock_targets()
{
    int32_t count = 0;
    if (model_vp) {
        // With the aircraft in sector 2 the loops visit sectors 1 to 3 on both axes. The walk
        // order, by x, then y, then side, is also the order in which select_next_padlock_target
        // steps through the candidates.
        const int32_t home_x = model_vp->x >> sector_shift, home_y = model_vp->y >> sector_shift;
        for (int32_t sx = home_x - 1; sx <= home_x + 1; sx++)
            for (int32_t sy = home_y - 1; sy <= home_y + 1; sy++) {
                // At the map's edge part of the 3 x 3 block lies outside the war model and is
                // skipped.
                if (sx < 0 || sy < 0 || sx >= war_model_sectors || sy >= war_model_sectors)
                    continue;
                // Both sides are listed, so friendly aircraft are candidates too, and the priority
                // decides between them on a first pick.
                for (int32_t side = 1; side <= 2; side++) {
                    const war_model_sector_side* record = get_war_model_sector_side(sx, sy, side);
                    if (!record)
                        continue;
                    // The recorded count can exceed what the list stores, so it is held to the
                    // array's size before indexing.
                    const int32_t listed = std::min<int32_t>(record->air_count, war_model_list_size);
                    for (int32_t i = 0; i < listed; i++)
                        take_candidate(record->air_list[i], sx, sy, &count);
                }
            }
    }
    // Published once the slots are filled. Until then the global still holds the previous count.
    number_of_padlock_targets = count;
}

// ---- Switching ---------------------------------------------------------------------------------

static void tracking_on()
{
    play_random_pilot_sample(pilot_row_padlock, 0);
    target_track_mode = 1;
    recovering_from_target_track_mode = 0;
}

// Switching off leaves target_being_tracked set, so the next activation can resume the same
// target. Switching on tries current_target first, then the remembered target, then a pick from
// the list.
int32_t toggle_target_track_mode(int32_t)
{
    if (target_track_mode) {
        target_track_mode = 0;
        recovering_from_target_track_mode = 1;
        return 1;
    }
    // Only a mobile handle's object is a 3D instance; the type is known before the class is asked.
    if (current_target.type == target_kind_mobile_object && current_target.object &&
        get_target_classification(&current_target) == air_class) {
        tracking_on();
        target_being_tracked = static_cast<object_3d_instance*>(current_target.object);
        return 1;
    }
    // select_next_padlock_target returns at once while the mode is 0, so the mode is raised before
    // the call. With an empty list nothing is picked, and the final else lowers it again.
    if (!target_being_tracked) {
        target_track_mode = 1;
        select_next_padlock_target();
    }
    if (target_being_tracked)
        tracking_on();
    else
        target_track_mode = 0;
    return 1;
}

// In front of the head and within 160 degrees of the nose.
static bool candidate_in_view(const padlock_target& t)
{
    if (object_gone(t.object) || !model_vp)
        return false;
    // Two axis systems are needed: the turn limit is measured against the aircraft's nose, while
    // being in front depends on where the head points now.
    const vec3d in_aircraft = offset_in_axes(t.object, model_vp->matrix);
    const vec3d in_head = offset_in_axes(t.object, head_vp.matrix);
    return within_widest_turn(heading_against_nose(in_aircraft)) && in_head.y > 0;
}

// If the tracked object is in the list, moves on to the next candidate in view; if not, takes the
// one with the highest priority without a view test. Does nothing while tracking is off or the
// list is empty.
int32_t select_next_padlock_target(int32_t)
{
    const int32_t n = number_of_padlock_targets;
    if (!target_track_mode || n <= 0)
        return 1;
    int32_t best = 0, tracked = -1;
    for (int32_t i = 0; i < n; i++) {
        // The >= lets the later of equal priorities win: 3, 5, 5 ends with index 2.
        if (padlock_target_list[i].priority >= padlock_target_list[best].priority)
            best = i;
        if (target_being_tracked && padlock_target_list[i].object == target_being_tracked)
            tracked = i;
    }
    if (tracked < 0) {
        target_being_tracked = padlock_target_list[best].object;
    } else {
        // Starts after the tracked entry and wraps, stopping short of the entry itself: n = 4 and
        // tracked = 2 tries 3, 0, 1. If none of them is in view, the target stays as it was.
        for (int32_t k = 1; k < n; k++) {
            const padlock_target& t = padlock_target_list[(tracked + k) % n];
            if (candidate_in_view(t)) {
                target_being_tracked = t.object;
                break;
            }
        }
    }
    // Runs whether or not the target changed, so a press with a lone candidate also takes the
    // radar out of single target track.
    if (current_radar_mode == radar_mode_stt)
        select_next_aa_manual_radar_mode();
    return 1;
}

// Compares addresses without reading the object. Tracking mode stays on, and follow_target meets
// the null target on its next run and looks for another.
void padlock_forget_object(const object_3d_instance* object)
{
    if (!object)
        return;
    if (target_being_tracked == object)
        target_being_tracked = nullptr;
    // Closes the gaps in place and keeps the order. kept never passes i, so no entry is
    // overwritten before it has been read.
    int32_t kept = 0;
    for (int32_t i = 0; i < number_of_padlock_targets; i++)
        if (padlock_target_list[i].object != object)
            padlock_target_list[kept++] = padlock_target_list[i];
    number_of_padlock_targets = kept;
}

// ---- Following ---------------------------------------------------------------------------------

static void start_recovery()
{
    recovering_from_target_track_mode = 1;
}

// A step toward the wanted distance in the frame's time, at most the speed's.
static int32_t step(int32_t distance, int32_t dt, int32_t speed)
{
    // dt is a Q31 fraction of a second. At 1/32 s and 800 pixels a second the cap is 25: a
    // distance of 320 gives a step of 10, while 1600 would give 50 and is held to 25. The window
    // thus slows as it nears its goal. dt must not be negative, since std::clamp needs its low
    // bound at or below the high one.
    const int32_t most = q31_mul(speed, dt);
    return std::clamp(q31_mul(distance, dt), -most, most);
}

// Either adds a step toward the target and clears the recovering flag, or sets the flag and adds
// nothing. update_padlock_tracking relies on this so that following and homing are not mixed in
// one frame.
static void follow_target(int32_t* dx, int32_t* dy, int32_t dt, int32_t speed)
{
    object_3d_instance* object = target_being_tracked;
    // The replacement is chosen now but followed from the next call on; this frame already starts
    // home.
    if (object_gone(object) || !model_vp) {
        start_recovery();
        select_next_padlock_target();
        return;
    }
    play_random_pilot_dogfight_sound(object);
    const vec3d in_aircraft = offset_in_axes(object, model_vp->matrix);
    const vec3d in_head = offset_in_axes(object, head_vp.matrix);
    // Besides rejecting targets behind the head, the test on in_head.y keeps the divisions below
    // away from zero. The target is kept, so following resumes when it comes back into view.
    if (in_head.y < 1 || !within_widest_turn(heading_against_nose(in_aircraft))) {
        start_recovery();
        return;
    }
    recovering_from_target_track_mode = 0;
    const double forward = in_head.y;
    // Perspective projection: with a scaler of 1 and a half width of 320, a target offset sideways
    // by a quarter of its forward distance lands at 320 * 1.25 = 400, or 80 pixels right of
    // centre.
    const double across = view_fov_scaler * in_head.x / forward;
    const double up = view_fov_scaler * static_cast<double>(fl_scale_z_eye) * in_head.z / forward;
    target_x_screen = truncate_to_int32(half_viewport_width_3d * (1.0 + across));
    // The sign differs from the x line because screen y grows downward while the up component
    // grows upward.
    target_y_screen = truncate_to_int32(half_viewport_height_3d * (1.0 - up));
    // The projected position can sit near the int32_t limits when the target is almost abeam, so
    // the distance to the centre is formed in 64 bits and clamped before it is narrowed.
    const int64_t off_x = static_cast<int64_t>(target_x_screen) - m(320);
    const int64_t off_y = static_cast<int64_t>(target_y_screen) - m(240);
    *dx += step(static_cast<int32_t>(std::clamp<int64_t>(off_x, -0x7FFFFFFF, 0x7FFFFFFF)), dt, speed);
    *dy += step(static_cast<int32_t>(std::clamp<int64_t>(off_y, -0x7FFFFFFF, 0x7FFFFFFF)), dt, speed);
    cockpit_scrolled = 1;
}

// Adds to *dx and *dy instead of setting them, so scrolling already gathered for the frame is
// kept.
void update_padlock_tracking(int32_t* dx, int32_t* dy)
{
    // Read before follow_target can change the flag, so a switch between following and recovering
    // alters the speed one frame later.
    const int32_t speed = recovering_from_target_track_mode ? recovering_speed : tracking_speed;
    const int32_t dt = delta_time;
    if (target_track_mode)
        follow_target(dx, dy, dt, speed);
    // Also reached in the frame in which follow_target lost its target, so the way home begins
    // without a pause.
    if (!recovering_from_target_track_mode)
        return;
    const int32_t sx = step(-virtual_offset_x, dt, speed), sy = step(-virtual_offset_y, dt, speed);
    *dx += sx;
    *dy += sy;
    // The test is on the steps, not on the offsets: a small offset whose step comes out as zero
    // also ends the recovery.
    if (sx == 0 && sy == 0)
        recovering_from_target_track_mode = 0;
}

// ---- The sight and the panel -------------------------------------------------------------------

static void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    draw_2d_rgb_line(x1, y1, x2, y2, ink());
}

// A point at the radius along a binary angle measured clockwise from up.
static void polar(int32_t cx, int32_t cy, int32_t radius, binary_angle a, int32_t* x, int32_t* y)
{
    *x = cx + q31_mul(radius, table_sine(a));
    *y = cy + q31_mul(radius, table_cosine(a));
}

// The 64-bit product keeps the scale exact, and the cast wraps a full turn: 90 gives 0x40000000
// and 360 gives 0, which is what the last of 120 dots needs.
static binary_angle degrees_angle(int32_t degrees)
{
    return static_cast<binary_angle>(static_cast<int64_t>(degrees) * 0x100000000LL / 360);
}

// The polygon is passed as a linked chain that ends in null. The records live on this function's
// stack, so the chain is valid just for the length of the call.
static void fill_triangle(const int32_t (&x)[3], const int32_t (&y)[3])
{
    vertex_record v[3] = {};
    for (int32_t i = 0; i < 3; i++) {
        v[i].x = x[i];
        v[i].y = y[i];
        v[i].next = i < 2 ? &v[i + 1] : nullptr;
    }
    fill_2d_rgb_polygon(v, ink());
}

// Truncates to whole degrees and then to steps of three: 5 nm (7777280) gives 180 degrees and 60
// dots, and below 129622 units there is none. Zero, negative and not-a-number ranges give 0.
int32_t padlock_range_dots(double range)
{
    const int64_t r = range >= static_cast<double>(full_range_arc) ? full_range_arc
                      : range > 0                                  ? static_cast<int64_t>(range)
                                                                   : 0;
    return static_cast<int32_t>(r * 360 / full_range_arc) / 3;
}

void draw_padlock_target_sight()
{
    const int32_t square = m(480);
    const int32_t height_up = square - target_y_screen;
    // Draws when the target lies inside the square, with a small margin on its edges. height_up is
    // measured from the bottom because the window's y axis points up.
    if (!(m(85) < target_x_screen && target_x_screen < m(555) && 5 < height_up && height_up < m(475)))
        return;
    object_3d_instance* object = target_being_tracked;
    if (object_gone(object) || !model_vp)
        return;
    // Leaves this viewport in force on return, so a caller that draws afterwards has to set its
    // own.
    set_2d_viewport_and_window(m(80), 0, square, square, 0, 0, sight_unit, sight_unit);
    // On the target itself: the square starts at 80 (scaled) on the screen.
    const int32_t cx = static_cast<int32_t>(static_cast<int64_t>(target_x_screen - m(80)) * sight_unit / square);
    // At a multiplier of 1, a target at (320, 240) gives 240 * 0x100000 / 480 = 524288 on both
    // axes, the middle of the window.
    const int32_t cy = static_cast<int32_t>(static_cast<int64_t>(height_up) * sight_unit / square);
    draw_2d_rgb_circle(cx, cy, sight_radius, ink());
    line(cx, cy + sight_radius, cx, cy + sight_tick_out);
    line(cx, cy - sight_radius, cx, cy - sight_tick_out);
    line(cx - sight_radius, cy, cx - sight_tick_out, cy);
    line(cx + sight_radius, cy, cx + sight_tick_out, cy);
    // An extra inward tick at the top marks where the range arc begins.
    line(cx, cy + sight_radius, cx, cy + sight_tick_in);
    // The range arc: a dot each 3 degrees, 120 at 10 nm and beyond.
    const double ex = static_cast<double>(object->world->x) - model_vp->x;
    // Differences are taken as doubles, so neither they nor their squares can overflow.
    const double ey = static_cast<double>(object->world->y) - model_vp->y;
    const double ez = static_cast<double>(object->world->z) - model_vp->z;
    const int32_t dots = padlock_range_dots(std::sqrt(ex * ex + ey * ey + ez * ez));
    // Starting at the top covers the case of no dots: the closing line then falls on the inner
    // tick.
    int32_t x = cx, y = cy + sight_tick_in;
    for (int32_t i = 1; i <= dots; i++) {
        polar(cx, cy, sight_tick_in, degrees_angle(3 * i), &x, &y);
        // A line with equal ends leaves a single dot.
        line(x, y, x, y);
    }
    int32_t outer_x, outer_y;
    polar(cx, cy, sight_radius, degrees_angle(3 * dots), &outer_x, &outer_y);
    // x and y still hold the last dot, so this joins the arc's end to the ring and makes the range
    // readable at a glance.
    line(x, y, outer_x, outer_y);
    // The aspect pointer, turned by the aircraft's heading less the target's.
    const binary_angle target_heading = iarctan360f(object->world->matrix[3], object->world->matrix[4]);
    // Wraps as a binary angle. Equal headings give 0 and the pointer sits at the top; 90 degrees
    // more on the aircraft's side puts it at the right.
    const binary_angle turn = cockpit_display_values.heading - target_heading;
    // The first corner is the tip, touching the ring; the other two form the base just outside it.
    const int32_t px[3] = {0, 5242, -5242}, py[3] = {sight_radius, 51380, 51380};
    int32_t tx[3], ty[3];
    const int32_t s = table_sine(turn), c = table_cosine(turn);
    for (int32_t i = 0; i < 3; i++) {
        // Clockwise rotation about the sight's centre: for a quarter turn s is about 1 and c about
        // 0, so the tip (0, 41943) moves to (41943, 0).
        tx[i] = cx + q31_mul(px[i], c) + q31_mul(py[i], s);
        ty[i] = cy - q31_mul(px[i], s) + q31_mul(py[i], c);
    }
    fill_triangle(tx, ty);
}

// Returns a printable string in every case, so the panel can format it without a check.
const char* get_name_of_this_padlock_target()
{
    if (object_gone(target_being_tracked))
        return "Nothing";
    object_3d_header* header = find_3d_object_header(target_being_tracked->shape);
    return header ? shape_short_name(header) : "Nothing";
}

// True at the home offset, where the real instruments are visible and the panel is not needed. The
// vertical test has a single bound, so moving to larger y offsets does not hide the panel by
// itself.
static bool front_panel_in_view()
{
    return virtual_offset_y > m(-91) && m(-100) < virtual_offset_x && virtual_offset_x < m(100);
}

static void print_at(int32_t x, int32_t y, const char* text)
{
    set_2d_text_position(x, y);
    set_text_colour(static_cast<int32_t>(ink()));
    print_text_string(text);
}

// Does not test target_track_mode, so it is meant to be called while tracking. Recovery suppresses
// it because the projected target position is no longer updated then.
void draw_viewpoint_reference_graphic()
{
    if (recovering_from_target_track_mode || front_panel_in_view())
        return;
    const int32_t screen_w = m(640), top = m(480);
    draw_padlock_target_sight();
    // The sight has changed the viewport, so a window of one unit per pixel with y upward is set
    // again for the panel.
    set_2d_viewport_and_window(0, 0, screen_w, top, 0, 0, screen_w, top);
    // The frame is twice as wide as its left margin, which makes 2 * x0 its middle: 320 at a
    // multiplier of 1.
    const int32_t x0 = m(160), y0 = m(460), pw = m(320), ph = m(60), s = m(30);
    // The box travels over the frame less its own size, 320 - 32 = 288 and 60 - 24 = 36, so it
    // cannot leave the frame.
    const int32_t hs = m(288), vs = m(36), mw = m(32), mh = m(24);
    // 1. The attitude symbol, turned by the roll.
    set_2d_viewport_and_window(2 * x0 - s, top - y0, ph, ph, -s, -s, s, s);
    // The window's origin is the middle of the symbol, so the roll turns it about its own centre.
    // The rotation is global drawing state and has to return to 0 before the upright frame is
    // drawn.
    set_2d_rotation(static_cast<uint32_t>(cockpit_display_values.roll));
    line(1 - s, 0, -ph / 8, 0);
    line(1 - s, 0, 1 - s, s / -10);
    line(s - 1, 0, ph / 8, 0);
    line(s - 1, 0, s - 1, s / -10);
    set_2d_rotation(0);
    set_2d_viewport_and_window(0, 0, screen_w, top, 0, 0, screen_w, top);
    // 2. The frame with its ticks and the cross.
    line(x0, y0, x0 + pw, y0);
    line(x0 + pw, y0, x0 + pw, y0 - ph);
    line(x0 + pw, y0 - ph, x0, y0 - ph);
    line(x0, y0 - ph, x0, y0);
    line(2 * x0, y0, 2 * x0, y0 + 10);
    line(2 * x0, y0 - ph, 2 * x0, y0 - ph - 10);
    line(x0, y0 - s, x0 - 10, y0 - s);
    line(x0 + pw, y0 - s, x0 + pw + 10, y0 - s);
    line(2 * x0 - ph / 14, y0 - s, 2 * x0 + ph / 14, y0 - s);
    line(2 * x0, y0 - s - ph / 16, 2 * x0, y0 - s + ph / 16);
    // 3. The target's box by its heading against the nose and its pitch.
    if (!object_gone(target_being_tracked) && model_vp) {
        const vec3d in_aircraft = offset_in_axes(target_being_tracked, model_vp->matrix);
        // Shifts -180..179 to 0..359, from the frame's left edge to its right.
        const int32_t heading = whole_degrees(heading_against_nose(in_aircraft)) + 180;
        const double up = std::clamp(static_cast<double>(in_aircraft.z) * fl_scale_z_eye, -2147483647.0, 2147483647.0);
        const int32_t pitch =
            whole_degrees(get_pitch_using_eye_coords(in_aircraft.x, in_aircraft.y, static_cast<int32_t>(up))) + 90;
        // The corner is the box's upper one in this window (y up): a target dead ahead and level
        // has its box on the cross, one straight up at the frame's top.
        const int32_t bx = x0 + hs * heading / 360, by = y0 - vs + vs * pitch / 180;
        line(bx, by, bx + mw, by);
        line(bx + mw, by, bx + mw, by - mh);
        line(bx + mw, by - mh, bx, by - mh);
        line(bx, by - mh, bx, by);
    }
    // 4. The texts.
    char text[96];
    const int32_t text_y = y0 + m(10);
    std::snprintf(text, sizeof text, "Speed : %d", cockpit_display_values.airspeed);
    print_at(x0, text_y, text);
    // Altitude is held at 256 units to the foot and shown in whole feet.
    std::snprintf(text, sizeof text, "Alt : %d", cockpit_display_values.barometric_altitude / 256);
    print_at(x0 + pw - m(66), text_y, text);
    // snprintf cuts a long name to fit the buffer instead of writing past it.
    std::snprintf(text, sizeof text, "Tracking  %s", get_name_of_this_padlock_target());
    print_at(2 * x0 - m(54), text_y, text);
    // 5. The pitch scale and the aircraft's pitch pointer.
    const int32_t px = x0 + pw;
    line(px, y0 - s, px + 3, y0 - s);
    // The factor 1.0 is left out because the longer middle tick above already stands there.
    for (double f : {0.25, 0.5, 0.75, 1.25, 1.5, 1.75}) {
        const int32_t y = y0 - static_cast<int32_t>(s * f);
        line(px, y, px + 2, y);
    }
    // Level flight at a multiplier of 1 gives 400 + 54 * 90 / 180 = 427, and the tip at py + 3 =
    // 430 meets the middle tick. The 6 taken off is the pointer's height, which keeps it inside
    // the frame from -90 to 90 degrees.
    const int32_t py = y0 - ph + (ph - 6) * (whole_degrees(static_cast<binary_angle>(cockpit_display_values.pitch)) + 90) / 180;
    const int32_t tx[3] = {px - 4, px - 7, px - 7}, ty[3] = {py + 3, py, py + 6};
    fill_triangle(tx, ty);
}

} // namespace skarn
