// source/avionics/cameras.cpp
#include "source/avionics/cameras.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/camera.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/fx/overlay.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/os/file.h"
#include "library/system/timer.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/gameloop.h"
#include "source/menus/gamethrd.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/weapons/fire.h"
#include "source/weapons/rounds.h"
#include "source/weapons/targets.h"

namespace skarn {

object_3d_instance* drone_camera_subject;
// Set at launch and cleared in notify_destroy_morv_weapon, so while the round exists the release
// camera may read its position through this pointer.
weapon_round* latest_weapon_round;
weapon_round* current_weapon_round;

// Heading is an offset added to the subject's own heading, while pitch is absolute, measured from
// the horizon whatever the subject's attitude.
binary_angle tracking_camera_heading;
binary_angle tracking_camera_pitch;
// Like the other zooms driven by stepped_camera_zoom, this runs from 0, the widest view, to
// INT32_MAX, the narrowest.
int32_t tracking_camera_zoom;
int32_t camera_view;
// 0 runs the keep-up shot and any other value the fly-by; automatic_shot redraws it when a shot
// ends.
int32_t camera_mode;
// Holds the previous frame's chase view. get_chase_camera_view reads the angles back out of its
// matrix, so writing to it changes where the next frame starts from.
viewpoint chasecam_vp;
static int32_t chase_camera_zoom;
viewpoint spectator_camera_viewpoint;
binary_angle spectator_camera_heading, spectator_camera_pitch;
int32_t remote_camera_position[3];
int32_t crash_camera_position[3];
binary_angle crash_camera_heading, crash_camera_pitch;
int32_t crash_camera_zoom;
int32_t air_crash;
viewpoint eject_camera_viewpoint;
int32_t velocity_at_ejection[3];
binary_angle eject_heading, eject_pitch, eject_roll;
// 0 while the seat fires, 1 while gravity slows the climb, 2 for the steady descent. It only moves
// forward here.
int32_t eject_state;
int32_t time_at_ejection;

// One row for each camera: x, y, z, then the three angles stored as signed integers. The
// onboard_view_ variables are a working copy of the current row.
int32_t onboard_camera_positions[onboard_cameras][6];
int32_t current_onboard_camera = -1;
int32_t onboard_view_x, onboard_view_y, onboard_view_z;
binary_angle onboard_view_rx, onboard_view_ry, onboard_view_rz;
float onboard_view_fov = 55.0f;
const char* const onboard_camera_file = "3ddata\\cam.dta";
// Set when the file held a line that is not six integers: the player's file is not replaced.
static bool onboard_camera_file_malformed;

// The release camera's round and when it was last seen.
static weapon_round* release_camera_round;
static int32_t release_camera_seen_time;
static viewpoint release_camera_vp;
static int32_t release_camera_zoom;

// Binary angles divide the circle into 2^32, so a downward pitch is a negative number seen as
// unsigned: 0xF5555555 is -178956971, or -15 degrees.
constexpr binary_angle degrees_15_down = 0xF5555555u;
constexpr binary_angle degrees_80_down = 0xC71C71C7u;
// World units are 256 to the foot, which is the scale of the bare distances further down.
constexpr int32_t ten_feet = 2560;
constexpr int32_t four_feet = 1024;

// ---- Helpers ---------------------------------------------------------------------------------------

// The point distance units along row `row` of the matrix from the viewpoint's position.
static void move_along_row(viewpoint* view, const int32_t matrix[9], int32_t row, int32_t distance)
{
    // Matrix entries are Q31 fractions, so q31_mul scales the distance by each component. Row 1 is
    // forward and row 2 is up; a negative distance moves back or down.
    view->x += q31_mul(distance, matrix[row * 3]);
    view->y += q31_mul(distance, matrix[row * 3 + 1]);
    view->z += q31_mul(distance, matrix[row * 3 + 2]);
}

// The radius of an instance's shape (word 9 of its header), 0 for a shape the library lacks.
static int32_t shape_radius(int32_t shape)
{
    const object_3d_header* h = find_3d_object_header(shape);
    return h ? header_word(h, header_radius) : 0;
}

// The viewpoint turned to look from where it stands at the point.
static void look_at(viewpoint* view, int32_t x, int32_t y, int32_t z)
{
    vec3d d{x - view->x, y - view->y, z - view->z};
    // A zero vector has no direction to normalise, so a viewpoint standing exactly on its point
    // gets the identity matrix instead.
    if (d.x == 0 && d.y == 0 && d.z == 0) {
        mat_identity_3x3(view->matrix);
        return;
    }
    get_3d_normalised_unit_vector(&d);
    get_matrix_from_unit_vector(&d, view->matrix);
}

// Raises only the height, leaving x and y alone, so a camera pushed up by a hill keeps its place
// on the map. Callers aim after this step, because the lift changes the direction to the subject.
static void keep_above_terrain(int32_t position[3], int32_t clearance)
{
    int32_t floor = get_terrain_elevation(position[0], position[1]) + clearance;
    if (position[2] < floor)
        position[2] = floor;
}

void make_viewpoint(viewpoint* out, int32_t x, int32_t y, int32_t z, binary_angle heading, binary_angle pitch,
                    binary_angle roll)
{
    out->x = x;
    out->y = y;
    out->z = z;
    get_transformation_matrix(heading, pitch, roll, out->matrix);
}

void prevent_viewpoint_from_going_below_ground(viewpoint* view)
{
    int32_t floor = get_terrain_elevation(view->x, view->y) + ten_feet;
    if (view->z < floor)
        view->z = floor;
}

// ---- Subjects ---------------------------------------------------------------------------------------

void set_drone_camera_subject(object_3d_instance* instance)
{
    drone_camera_subject = instance;
}

void notify_launch_morv_weapon(weapon_round* round)
{
    latest_weapon_round = round;
    notify_avionics_of_weapon_launch(round);
}

void notify_destroy_morv_weapon(weapon_round* round)
{
    // Both pointers are tested separately because one round can be the viewed one and the latest
    // one at once. release_camera_round is left alone: it is only compared, not followed, and its
    // being set is what makes the release camera hold its last view.
    if (current_weapon_round == round)
        current_weapon_round = nullptr;
    if (latest_weapon_round == round)
        latest_weapon_round = nullptr;
    notify_avionics_of_weapon_destroyed(round);
}

int32_t is_this_weapon_being_viewed(const weapon_round* round)
{
    return view_mode == 5 && round == current_weapon_round ? 1 : 0;
}

// ---- Onboard camera --------------------------------------------------------------------------------

void next_onboard_camera_position()
{
    // The reset value -1 steps to 0 and the last row wraps to 0. The row is copied over the
    // onboard_view_ variables, so changes not stored by save_current_onboard_camera_position are
    // lost here.
    current_onboard_camera = current_onboard_camera >= onboard_cameras - 1 ? 0 : current_onboard_camera + 1;
    const int32_t* r = onboard_camera_positions[current_onboard_camera];
    onboard_view_x = r[0];
    onboard_view_y = r[1];
    onboard_view_z = r[2];
    onboard_view_rx = static_cast<binary_angle>(r[3]);
    onboard_view_ry = static_cast<binary_angle>(r[4]);
    onboard_view_rz = static_cast<binary_angle>(r[5]);
}

void reset_onboard_camera_views()
{
    note_call("reset_onboard_camera_views");
    current_onboard_camera = -1;
    next_onboard_camera_position();
}

void save_current_onboard_camera_position()
{
    // Index -1 means no camera has been chosen yet, and there is no row to write to.
    if (current_onboard_camera < 0 || current_onboard_camera >= onboard_cameras)
        return;
    // Only the table in memory changes here; save_onboard_camera_positions writes it to disk.
    int32_t* r = onboard_camera_positions[current_onboard_camera];
    r[0] = onboard_view_x;
    r[1] = onboard_view_y;
    r[2] = onboard_view_z;
    r[3] = static_cast<int32_t>(onboard_view_rx);
    r[4] = static_cast<int32_t>(onboard_view_ry);
    r[5] = static_cast<int32_t>(onboard_view_rz);
    add_qln_message("Camera position saved!");
}

// One decimal integer of a camera line, blanks before it, within int32; false when none is there
// or it does not fit.
static bool read_camera_number(const char*& p, const char* end, int32_t& value)
{
    while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f'))
        p++;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    if (p >= end || *p < '0' || *p > '9')
        return false;
    int64_t v = 0;
    while (p < end && *p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        // Checking after each digit stops long before int64 could overflow. One more than
        // INT32_MAX is let through because -2147483648 is a valid value; without a minus sign the
        // later test rejects it.
        if (v > int64_t{INT32_MAX} + 1)
            return false;
    }
    v = negative ? -v : v;
    if (v > INT32_MAX)
        return false;
    value = static_cast<int32_t>(v);
    return true;
}

// Fills the table row by row and returns false at the first bad line, with the rows before it
// already replaced. Lines past the last camera are not looked at, and a short file leaves the
// remaining rows as they were. Empty text counts as well formed.
bool parse_onboard_camera_positions(const char* text, size_t size)
{
    const char* p = text;
    const char* end = text + size;
    int32_t record = 0;
    while (p < end && record < onboard_cameras) {
        const char* line_end = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!line_end)
            line_end = end;
        // Blank lines are white space between numbers, as the format reads them.
        const char* q = p;
        while (q < line_end && (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\v' || *q == '\f'))
            q++;
        if (q < line_end) {
            int32_t values[6];
            bool whole = true;
            // Once one number fails, the short circuit skips the other reads, so q stays put and
            // the line is refused as a whole.
            for (int32_t& v : values)
                whole = whole && read_camera_number(q, line_end, v);
            while (whole && q < line_end && (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\v' || *q == '\f'))
                q++;
            // Anything left after the sixth number, such as a seventh number or a word, makes the
            // line malformed.
            if (!whole || q != line_end)
                return false;
            // The row is copied only after all six numbers have been read, so a bad line cannot
            // leave a half-written camera.
            std::memcpy(onboard_camera_positions[record++], values, sizeof values);
        }
        // The last line may lack its newline; then line_end equals end, and stepping one past it
        // would leave the buffer.
        p = line_end < end ? line_end + 1 : end;
    }
    return true;
}

size_t format_onboard_camera_positions(char* out, size_t size)
{
    size_t used = 0;
    for (const auto& r : onboard_camera_positions) {
        const int n = std::snprintf(out + used, size - used, "%d %d %d %d %d %d\n", r[0], r[1], r[2], r[3], r[4], r[5]);
        // snprintf returns the length it wanted to write, so a result equal to the space left
        // already means the text was cut to fit the terminator. A cut table is reported as 0
        // rather than as a partial size.
        if (n < 0 || static_cast<size_t>(n) >= size - used)
            return 0;
        used += static_cast<size_t>(n);
    }
    return used;
}

// Returns 1 when the file was read, even if its contents were malformed; that outcome is kept in
// onboard_camera_file_malformed, which blocks later saving.
int32_t load_onboard_camera_views()
{
    // Twenty lines of six numbers are under 1,500 bytes; a file far past that is not one.
    constexpr int32_t largest_camera_file = 16384;
    onboard_camera_file_malformed = false;
    if (!file_exists(onboard_camera_file))
        return 0;
    if (get_file_name_size(onboard_camera_file) > largest_camera_file) {
        // An oversized file is marked malformed too, so that saving does not overwrite something
        // that is not a camera table.
        onboard_camera_file_malformed = true;
        return 0;
    }
    int32_t size = 0;
    void* data = load_variable_length_file_verbose(onboard_camera_file, &size, __FILE__, __LINE__);
    if (!data)
        return 0;
    onboard_camera_file_malformed =
        !parse_onboard_camera_positions(static_cast<const char*>(data), static_cast<size_t>(size > 0 ? size : 0));
    std::free(data);
    return 1;
}

int32_t save_onboard_camera_positions()
{
    if (onboard_camera_file_malformed)
        return 0;
    // The longest int32, -2147483648, takes 11 characters and its space or newline one more,
    // giving 12 for each number. The extra byte for each camera leaves room for the terminator.
    char text[onboard_cameras * 6 * 12 + onboard_cameras];
    const size_t size = format_onboard_camera_positions(text, sizeof text);
    if (!size)
        return 0;
    return save_file_verbose(onboard_camera_file, text, static_cast<int32_t>(size), __FILE__, __LINE__) ? 1 : 0;
}

void save_onboard_camera_positions_at_exit()
{
    save_onboard_camera_positions();
}

void initialise_onboard_camera_views()
{
    note_call("initialise_onboard_camera_views");
    onboard_view_fov = 55.0f;
    current_onboard_camera = -1;
    next_onboard_camera_position();
    // Cleared before loading so that cameras the file does not supply are zero rather than left
    // over from an earlier set-up.
    std::memset(onboard_camera_positions, 0, sizeof onboard_camera_positions);
    load_onboard_camera_views();
    // The handler is withdrawn before it is registered so that running this set-up again does not
    // stack a second entry.
    unregister_exit(save_onboard_camera_positions_at_exit);
    register_exit(save_onboard_camera_positions_at_exit);
}

// ---- Turning and zoom -------------------------------------------------------------------------

int32_t external_input_step(int32_t input)
{
    // input x delta_time is Q62; the half and the Q31 shift together are 32 bits.
    return static_cast<int32_t>((int64_t{input} * delta_time + (int64_t{1} << 31)) >> 32);
}

// Reads the angle as signed and clamps it to straight up or straight down: 80 degrees plus a step
// of 20 gives 90. Adding in 64 bits keeps a large step from wrapping round to the other side
// before the clamp.
binary_angle turned_camera_pitch(binary_angle pitch, int32_t step)
{
    const int64_t p = int64_t{static_cast<int32_t>(pitch)} + step;
    const int64_t limit = 0x40000000;
    return static_cast<binary_angle>(static_cast<int32_t>(p > limit ? limit : p < -limit ? -limit : p));
}

// The sum is made in 64 bits and then held within 0 to INT32_MAX, so zooming past either end
// sticks there instead of wrapping to the opposite one.
int32_t stepped_camera_zoom(int32_t zoom, int64_t step)
{
    const int64_t z = int64_t{zoom} + step;
    return static_cast<int32_t>(z < 0 ? 0 : z > INT32_MAX ? INT32_MAX : z);
}

// Zoom 0 gives narrowest plus 40 degrees, and full zoom comes down almost to narrowest. With
// narrowest 5, half zoom (2^30) gives 0.5 * 40 + 5 = 25 degrees.
double zoomed_camera_fov(int32_t zoom, double narrowest)
{
    return (1.0 - zoom / 2147483648.0) * 40.0 + narrowest;
}

// The player's zoom input for this frame, applied to a camera's zoom; the field of view follows.
static int32_t zoom_by_magnification(int32_t zoom)
{
    // The input is negated, so positive magnification input lowers the zoom value and widens the
    // view.
    zoom = stepped_camera_zoom(zoom, -int64_t{external_input_step(user_magnification)});
    set_view_fov(zoomed_camera_fov(zoom));
    return zoom;
}

// ---- Set-up -------------------------------------------------------------------------------------

void initialise_tracking_camera()
{
    tracking_camera_pitch = degrees_15_down;
    tracking_camera_heading = 0;
    tracking_camera_zoom = 0;
}

void initialise_chase_camera()
{
    chase_camera_zoom = 0;
}

void initialise_spectator_camera()
{
    // The camera starts at ground level at this point, level and with heading 0, until
    // set_spectator_camera places it.
    const int32_t centre = 0x8000000;
    make_viewpoint(&spectator_camera_viewpoint, centre, centre, get_terrain_elevation(centre, centre), 0, 0, 0);
    spectator_camera_heading = 0;
    spectator_camera_pitch = 0;
}

void initialise_weapon_camera()
{
    latest_weapon_round = nullptr;
    current_weapon_round = nullptr;
    release_camera_round = nullptr;
    release_camera_zoom = 0;
}

void initialise_eject_camera()
{
    time_at_ejection = 0;
}

void initialise_crash_camera()
{
    crash_timer = 0;
    // die_flag has to be set before this runs, since it picks the starting distance: 200 ft for
    // 12, 100 ft otherwise.
    crash_camera_zoom = die_flag == 12 ? 51200 : 25600;
}

void deinitialise_crash_camera() {}
void deinitialise_eject_camera() {}

// ---- Cameras -------------------------------------------------------------------------------------

// Behind the subject along the camera's forward row, 8 shape radii back.
static void stand_behind(viewpoint* out, const viewpoint& subject, int32_t radius)
{
    out->x = subject.x;
    out->y = subject.y;
    out->z = subject.z;
    // The offset follows out->matrix, so callers must set the rotation first. A radius of 0, from
    // an unknown shape, puts the camera at the subject's own position.
    move_along_row(out, out->matrix, 1, -8 * radius);
}

// The engine's automatic shots of the subject while F11 has them on: keep-up shots, and fly-bys
// drawn at random when a shot ends.
static void automatic_shot(viewpoint* out, object_3d_instance* subject)
{
    camera_angles angles{};
    binary_angle roll;
    get_heading_pitch_roll(subject->world->matrix, &angles.heading, &angles.pitch, &roll);
    if (camera_mode == 0) {
        // The two engine calls signal their end differently: keep-up returns 1 when finished,
        // fly-by returns 0.
        if (drone_control_camera_keepup(out, subject, &angles, game_clock_time) != 1)
            return;
        // A draw of 0 simply continues with keep-up next frame; a draw of 1 starts the fly-by at
        // once so that this frame already shows it.
        camera_mode = rand() % 2;
        if (camera_mode == 1) {
            toggle_first_take();
            drone_control_camera_flyby(out, subject, &angles);
        }
        return;
    }
    if (drone_control_camera_flyby(out, subject, &angles) != 0)
        return;
    // Either draw runs its shot straight away, because the fly-by that has just ended is not to
    // supply this frame.
    camera_mode = rand() % 2;
    if (camera_mode == 1) {
        toggle_first_take();
        drone_control_camera_flyby(out, subject, &angles);
    } else {
        drone_control_camera_keepup(out, subject, &angles, game_clock_time);
    }
}

void get_tracking_camera_view(object_3d_instance* subject, viewpoint* out)
{
    // With no subject the caller's viewpoint is left untouched, and the turning input is not
    // applied either.
    if (!subject || !subject->world)
        return;
    tracking_camera_heading -= static_cast<binary_angle>(external_input_step(external_roll_input));
    tracking_camera_pitch = turned_camera_pitch(tracking_camera_pitch, external_input_step(external_pitch_input));
    tracking_camera_zoom = zoom_by_magnification(tracking_camera_zoom);
    // Turning and zoom have been updated by now, so input given during automatic shots still shows
    // when the manual view returns.
    if (camera_view) {
        automatic_shot(out, subject);
        return;
    }
    binary_angle heading = get_heading(subject->world->matrix) + tracking_camera_heading;
    get_transformation_matrix(heading, tracking_camera_pitch, 0, out->matrix);
    stand_behind(out, *subject->world, shape_radius(subject->shape));
}

// One angle of the chase camera caught up toward the aircraft's by the frame's share.
static binary_angle catch_up(binary_angle camera, binary_angle aircraft, double share, int32_t factor)
{
    const double quarter = 1073741824.0;
    // Taking the difference as signed makes the camera turn the short way: from 10 degrees toward
    // 350 it is 20, not -340, and a share of 0.1 moves the camera 2 degrees to 8. The limits below
    // keep one frame's turn within 90 degrees, which also keeps the cast in range.
    double step = std::trunc(static_cast<double>(static_cast<int32_t>(camera - aircraft)) * share) * factor;
    if (step > quarter)
        step = quarter;
    if (step < -quarter)
        step = -quarter;
    return camera - static_cast<binary_angle>(static_cast<int32_t>(step));
}

void get_chase_camera_view(viewpoint* out)
{
    if (!model_vp)
        return;
    chase_camera_zoom = zoom_by_magnification(chase_camera_zoom);
    binary_angle heading, pitch, roll;
    get_heading_pitch_roll(chasecam_vp.matrix, &heading, &pitch, &roll);
    // At normal speed the roll catches up three times as fast.
    const double share = frame_time * accelerated_time;
    heading = catch_up(heading, static_cast<binary_angle>(model_heading), share, 1);
    pitch = catch_up(pitch, static_cast<binary_angle>(model_pitch), share, 1);
    roll = catch_up(roll, static_cast<binary_angle>(model_roll), share, accelerated_time == 1 ? 3 : 1);
    get_transformation_matrix(heading, pitch, roll, out->matrix);
    int32_t radius = model_3d ? shape_radius(model_3d->shape) : 0;
    stand_behind(out, *model_vp, radius);
    chasecam_vp = *out;
}

void start_chase_camera()
{
    // Only the matrix is set, as the chase view takes its position from the aircraft. Starting 80
    // degrees down makes the camera swing up toward the aircraft's pitch over the following
    // frames.
    get_transformation_matrix(static_cast<binary_angle>(model_heading), degrees_80_down,
                              static_cast<binary_angle>(model_roll), chasecam_vp.matrix);
}

void get_pylon_camera_view(viewpoint* out)
{
    if (!model_vp)
        return;
    const int32_t* m = model_vp->matrix;
    std::memcpy(out->matrix, m, sizeof out->matrix);
    // Turns the copy by 10 degrees on two axes. The offsets below use the aircraft's own matrix m,
    // so the camera's place (10 ft along row 0, 50 ft back, 15 ft down) does not depend on this
    // turn.
    rotate_matrix_3x3(out->matrix, 0xF8E38E39u, 0x071C71C7u, 0);
    out->x = model_vp->x;
    out->y = model_vp->y;
    out->z = model_vp->z;
    move_along_row(out, m, 0, 2560);
    move_along_row(out, m, 1, -12800);
    move_along_row(out, m, 2, -3840);
    // On the ground 15 ft below the aircraft is under the runway.
    prevent_viewpoint_from_going_below_ground(out);
}

void get_weapon_release_camera_view(viewpoint* out)
{
    if (!model_vp)
        return;
    const int32_t* m = model_vp->matrix;
    out->x = model_vp->x;
    out->y = model_vp->y;
    out->z = model_vp->z;
    move_along_row(out, m, 1, 25600);
    move_along_row(out, m, 2, -5120);
    // On the ground or low down 20 ft below the aircraft is under the terrain.
    prevent_viewpoint_from_going_below_ground(out);
    int32_t range = 0;
    if (latest_weapon_round) {
        // A newly launched round restarts the zoom from wide, while the same round keeps closing
        // in from the last frame.
        if (latest_weapon_round != release_camera_round) {
            release_camera_round = latest_weapon_round;
            release_camera_zoom = 0;
        }
        release_camera_seen_time = game_clock_time;
        const viewpoint& r = latest_weapon_round->viewpoint;
        look_at(out, r.x, r.y, r.z);
        // Widened to 64 bits before squaring: a difference of 512000 units already squares to
        // about 2.6e11, far beyond int32.
        const int64_t dx = int64_t{r.x} - out->x, dy = int64_t{r.y} - out->y, dz = int64_t{r.z} - out->z;
        const double distance = std::sqrt(static_cast<double>(dx * dx + dy * dy + dz * dz));
        range = distance > 512000.0 ? 512000 : static_cast<int32_t>(distance);
    } else if (release_camera_round) {
        // The round has ended: the spot and the field of view stay for 2 s.
        *out = release_camera_vp;
        // The clock runs 200 ticks to the second. Clearing the round ends the hold, so the next
        // frame takes the branch below; returning here leaves the zoom and field of view
        // unchanged.
        if (game_clock_time - release_camera_seen_time > 400)
            release_camera_round = nullptr;
        return;
    } else {
        // With no round to follow, the camera faces back toward the aircraft: heading turned by
        // 180 degrees, pitch and roll negated. Range stays 0, so nothing is added to the zoom and
        // the view stays at 45 degrees.
        get_transformation_matrix(static_cast<binary_angle>(model_heading) + 0x80000000u,
                                  static_cast<binary_angle>(-model_pitch), static_cast<binary_angle>(-model_roll),
                                  out->matrix);
        release_camera_zoom = 0;
    }
    // The farther the round, the faster the camera closes in on it.
    const int64_t closing = (int64_t{range} * 4194 * delta_time + (int64_t{1} << 30)) >> 31;
    release_camera_zoom = stepped_camera_zoom(release_camera_zoom, closing);
    set_view_fov(zoomed_camera_fov(release_camera_zoom, 5.0));
    release_camera_vp = *out;
}

void set_spectator_camera(const viewpoint* view)
{
    // The roll is read out but dropped, so a spectator view taken from a banked viewpoint starts
    // level.
    spectator_camera_viewpoint = *view;
    binary_angle roll;
    get_heading_pitch_roll(view->matrix, &spectator_camera_heading, &spectator_camera_pitch, &roll);
}

void get_spectator_camera_view(viewpoint* out)
{
    spectator_camera_heading += static_cast<binary_angle>(external_input_step(external_roll_input));
    spectator_camera_pitch = turned_camera_pitch(spectator_camera_pitch, external_input_step(external_pitch_input));
    make_viewpoint(out, spectator_camera_viewpoint.x, spectator_camera_viewpoint.y, spectator_camera_viewpoint.z,
                   spectator_camera_heading, spectator_camera_pitch, 0);
}

void get_remote_camera_view(viewpoint* out)
{
    out->x = remote_camera_position[0];
    out->y = remote_camera_position[1];
    out->z = remote_camera_position[2];
    // Without an aircraft only the position is written, and the caller's matrix stays as it was.
    if (model_vp)
        look_at(out, model_vp->x, model_vp->y, model_vp->z);
}

// The target's shape radius: a ground object's from its entry, a mobile object's from its
// instance.
static int32_t target_radius(const target_handle& t)
{
    // A ground object's shape number is a 16-bit field in its raw entry; the mask keeps it between
    // 0 and 65535 when widened to int32.
    if (t.type == target_kind_ground_object && t.object)
        return shape_radius(read_le16(static_cast<const ground_object_entry*>(t.object)->bytes +
                                      ground_object_shape_field) & 0xFFFF);
    if (t.type == target_kind_mobile_object && t.object)
        return shape_radius(static_cast<const object_3d_instance*>(t.object)->shape);
    return 0;
}

// The view's first frame (the engine's first-frame flag, set on every view entry and cleared
// when the frame is drawn) takes the target afresh.
static void refresh_on_first_frame(target_handle& target)
{
    // After that first frame the handle is kept, so selecting another target does not move the
    // camera until the view is entered again.
    if (vp_first)
        target = current_target;
}

int32_t get_target_camera_view(viewpoint* out)
{
    refresh_on_first_frame(this_target);
    if (!model_vp)
        return 0;
    int32_t distance = 0;
    switch (this_target.type) {
    case target_kind_ground_object:
    // The radius is cut to whole feet and 60 ft are added: a radius of 5000 units gives 19 + 60 =
    // 79 ft, or 20224 units. Fixed points have no shape and use 60 ft alone.
    case target_kind_mobile_object: distance = (target_radius(this_target) / 256 + 60) * 256; break;
    case target_kind_fixed_point: distance = 15360; break;
    default: return 0;
    }
    int32_t t[3];
    get_target_position(&this_target, t);
    vec3d u{model_vp->x - t[0], model_vp->y - t[1], model_vp->z - t[2]};
    get_3d_normalised_unit_vector(&u);
    // The unit vector points from target to aircraft, so subtracting it places the camera beyond
    // the target, 3 ft higher, with the target between it and the aircraft.
    int32_t c[3] = {t[0] - q31_mul(distance, u.x), t[1] - q31_mul(distance, u.y), t[2] - q31_mul(distance, u.z) + 768};
    keep_above_terrain(c, four_feet);
    out->x = c[0];
    out->y = c[1];
    out->z = c[2];
    // It never looks up at the aircraft.
    look_at(out, model_vp->x, model_vp->y, model_vp->z > c[2] ? c[2] : model_vp->z);
    return 1;
}

int32_t get_target_lock_camera_view(viewpoint* out)
{
    refresh_on_first_frame(target_copy);
    // The kind is tested before the position is asked for: an unknown kind's answer is fatal.
    if (!model_vp || target_copy.type < target_kind_ground_object || target_copy.type > target_kind_fixed_point)
        return 0;
    int32_t t[3];
    get_target_position(&target_copy, t);
    vec3d u{t[0] - model_vp->x, t[1] - model_vp->y, t[2] - model_vp->z};
    get_3d_normalised_unit_vector(&u);
    // Here the vector runs from aircraft to target, so the camera stands 80 ft behind the aircraft
    // on that line and 20 ft up, looking past it at the target.
    int32_t c[3] = {model_vp->x - q31_mul(20480, u.x), model_vp->y - q31_mul(20480, u.y),
                    model_vp->z - q31_mul(20480, u.z) + 5120};
    keep_above_terrain(c, four_feet);
    out->x = c[0];
    out->y = c[1];
    out->z = c[2];
    look_at(out, t[0], t[1], t[2]);
    return 1;
}

void get_crash_camera_view(viewpoint* out)
{
    // A full second is 2^31 in delta_time, so a quarter of it turns the camera 45 degrees each
    // second round the crash.
    crash_camera_heading += static_cast<binary_angle>((int64_t{delta_time} + 2) / 4);
    const int32_t pitch = static_cast<int32_t>(crash_camera_pitch);
    // An air crash tips the view down at 30 degrees a second as far as straight down; on the
    // ground it is 10 degrees a second, stopping at 30 degrees down.
    if (air_crash) {
        int32_t next = pitch - delta_time / 6;
        crash_camera_pitch = static_cast<binary_angle>(next < -0x40000000 ? -0x40000000 : next);
    } else {
        int32_t step = static_cast<int32_t>((int64_t{119304647} * delta_time + (int64_t{1} << 30)) >> 31);
        int32_t next = pitch - step;
        const int32_t limit = static_cast<int32_t>(0xEAAAAAABu);
        crash_camera_pitch = static_cast<binary_angle>(next < limit ? limit : next);
    }
    get_transformation_matrix(crash_camera_heading, crash_camera_pitch, 0, out->matrix);
    if (crash_timer > 644245094u)   // 0.3 of the 8 s
        crash_camera_zoom += 1280;
    out->x = crash_camera_position[0];
    out->y = crash_camera_position[1];
    out->z = crash_camera_position[2];
    move_along_row(out, out->matrix, 1, -crash_camera_zoom);
    prevent_viewpoint_from_going_below_ground(out);
}

// A velocity component times delta_time, rounded (Q31).
static int32_t per_frame(int32_t velocity)
{
    return static_cast<int32_t>((int64_t{velocity} * delta_time + (int64_t{1} << 30)) >> 31);
}

// Rises from 0 to 1 over the first 200 ticks and falls back over the next 400: 100 ticks give 0.5,
// 200 give 1, 400 give 0.5, and 600 or more give 0.
float eject_black_out_fade(int32_t ticks)
{
    if (ticks < 200)
        return ticks > 0 ? static_cast<float>(ticks * 0.005) : 0.0f;
    const double fade = 1.0 - (ticks - 200) * 0.0025;
    return static_cast<float>(fade < 0.0 ? 0.0 : fade > 1.0 ? 1.0 : fade);
}

void get_eject_camera_view(viewpoint* out)
{
    const int32_t t = game_clock_time - time_at_ejection;
    // Ends the flight loop, but the rest still runs so that this frame gets a valid viewpoint.
    if (t >= eject_flight_end_ticks)
        game_loop_active = 0;
    // The position moves by the velocity left from the previous frame; the state code below then
    // changes that velocity for the next one.
    eject_camera_viewpoint.x += per_frame(velocity_at_ejection[0]);
    eject_camera_viewpoint.y += per_frame(velocity_at_ejection[1]);
    eject_camera_viewpoint.z += per_frame(velocity_at_ejection[2]);
    get_transformation_matrix(eject_heading, eject_pitch, eject_roll, eject_camera_viewpoint.matrix);
    // The screen darkens over the first second, then clears over two; the g-force overlay draws it.
    lib_black_out += eject_black_out_fade(t);
    if (lib_black_out > 1.0f)
        lib_black_out = 1.0f;
    const int32_t* m = eject_camera_viewpoint.matrix;
    switch (eject_state) {
    case 0: {
        // The seat fires: 180 ft/s2 along its up axis, a drag along its forward axis.
        const int32_t up = per_frame(46080);
        // Over a full second this comes to 16384 units, a slowing of 64 ft/s2.
        const int32_t back = static_cast<int32_t>((delta_time + (1 << 16)) >> 17);
        for (int32_t i = 0; i < 3; i++)
            velocity_at_ejection[i] += q31_mul(up, m[6 + i]) - q31_mul(back, m[3 + i]);
        if (t >= 200)
            eject_state = 1;
        break;
    }
    case 1: {
        // Gravity, 8192 units or 32 ft/s for each second. The state ends once the climb drops
        // below 80 ft/s, so the steady descent takes over while the seat is still rising.
        const int32_t fall = static_cast<int32_t>((delta_time + (1 << 17)) >> 18);
        velocity_at_ejection[2] -= fall;
        if (velocity_at_ejection[2] < -30720)
            velocity_at_ejection[2] = -30720;
        if (velocity_at_ejection[2] < 20480)
            eject_state = 2;
        break;
    }
    default: {
        // A constant sink of 16 ft/s replaces the vertical speed; the horizontal components keep
        // the values they had when the seat stopped firing.
        velocity_at_ejection[2] = -4096;
        auto settle = [](binary_angle a) {
            // Keeps nine tenths of the signed angle at each call, so pitch and roll shrink toward
            // level from either side: 40 degrees becomes 36, then 32.4.
            return static_cast<binary_angle>(
                static_cast<int32_t>((int64_t{static_cast<int32_t>(a)} * 0x73333332 + (int64_t{1} << 30)) >> 31));
        };
        eject_pitch = settle(eject_pitch);
        eject_roll = settle(eject_roll);
        break;
    }
    }
    *out = eject_camera_viewpoint;
}

} // namespace skarn
