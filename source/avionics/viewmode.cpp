// source/avionics/viewmode.cpp
#include "source/avionics/viewmode.h"

#include <cstdio>
#include <cstring>

#include "library/2dvisual/draw2d.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/camera.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/fx/hudglass.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/system/keyboard.h"
#include "library/system/mouse.h"
#include "library/system/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/faults.h"
#include "source/avionics/fueldisp.h"
#include "source/avionics/hotas/hotas.h"
#include "source/avionics/mfd/gmapping.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/ufc/ufc.h"
#include "source/avionics/vcmouse.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/plane_flight.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/models/fmmaths.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/sound/gamefx.h"
#include "source/sound/sound.h"
#include "source/sound/speech.h"
#include "source/visual.h"
#include "source/weapons/rounds.h"
#include "source/weapons/weapdata.h"

namespace skarn {

// ---- State --------------------------------------------------------------------------------------

//                                         0  1  2  3  4  5  6  7  8  9 10 11 12 13 14 15 16 17 18 19 20 21 22
const int32_t in_cockpit_flags[view_modes] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0};
// Copied into view_moves on each successful view change; modes 8 to 12 are the ones with 0.
const int32_t view_moves_flags[view_modes] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

int32_t view_mode = no_view_mode;
int32_t home_view_mode;
int32_t last_view_mode;
// 1 keeps views 13 and 14 up after their key is released; 0 makes draw_check_view go back to
// last_view_mode on release.
int32_t sticky_view;
int32_t in_cockpit = 1;
int32_t view_moves;
drone_record* camera_drone;
// Copies of current_target for views 6 and 10, taken in validate_view_mode. The running view keeps
// its target when the pilot selects another one.
target_handle this_target, target_copy;
// Counts up from 0 to 0x7FFFFFFF while the crash view runs. Below that value validate_view_mode
// refuses to leave the crash view.
uint32_t crash_timer;
int32_t debug_cheat_view_mode = 1;
int32_t disable_vc;
int32_t drone_info;
int32_t world_view_on = 1;
view_viewport primary_visual_viewport[view_modes] = {
    {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480},
    {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480},
    {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480},
    {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480},
};
viewpoint view_point_for_sound;
// The eye of the last frame drawn. It is the starting value of the next frame, so a view that
// computes no eye of its own stays where the last one looked from.
viewpoint free_roam_viewpoint;
// An offset from last_drone's position in world axes, not an absolute position; 256 units are one
// foot.
int32_t free_roam_pos[3];
binary_angle free_roam_rot[3];
static int32_t free_roam_accel[3];      // forward, sideways, vertical speeds
float free_roam_fov = 55.0f;
int32_t cheat_view_x, cheat_view_y = 3000, cheat_view_z = 1000;
int32_t next_cheat_view_mode;

// Offsets right, forward and up in the aircraft's axes, 256 units to the foot. The first row is
// about 11.7 ft forward and 3.9 ft up; the fourth is about 32.7 ft behind the aircraft.
const int32_t cheat_view_mode_coords[cheat_view_modes][3] = {
    {0, 3000, 1000},     {0, 3325, 750},       {0, 3900, 700},       {0, -8375, 1750},    {-1150, -5700, 1575},
    {-2750, -2700, 375}, {-4150, -2800, 25},   {-3500, -2800, -250}, {-2700, -2800, -350}, {-1675, -2800, -325},
    {0, -2650, -800},    {1675, -2800, -325},  {2700, -2800, -350},  {3500, -2800, -250}, {4150, -2800, 25},
    {-825, 1975, 425},   {0, -11000, 2500},
};

// Shared by the timed views 6, 10 and 12: 1 means view_delay is not set yet. enter_view_mode sets
// it to 1 again, so a deadline from an earlier view is not taken over.
static int32_t first_time_flag = 1;
static int32_t view_delay;
static int32_t status;
static int32_t next_drone_sound_time;
// Until the first frame is drawn the previous frame's viewpoint is the aircraft's.
static int32_t frame_viewpoint_known;

constexpr int32_t pilot_sample_row = 61;
constexpr int32_t drone_sound_row = 20;
constexpr int32_t helicopter_effect = 664;
constexpr int32_t drone_class_helicopter = 5;
// A full circle is 2^32, so ten degrees are 0x071C71C7 and the negative angle is its two's
// complement, 0xF8E38E39.
constexpr binary_angle degrees_10_down = 0xF8E38E39u;
constexpr binary_angle degrees_5 = 0x038E38E5u;

// The check views' heads in the aircraft's axes.
struct check_head {
    int32_t x, y, z;
    binary_angle heading, pitch, roll;
};
// Indexed by view_mode - 13, so the order must follow the mode numbers. The headings are about
// 160, 200, 60 and 300 degrees, and the last two heads also pitch about 15 degrees down. The
// positions lie roughly 13.5 to 13.7 ft forward and 2.9 ft up.
static const check_head check_heads[4] = {
    {133, 3513, 744, 0x71C71CA0u, 0, 0},
    {-133, 3513, 744, 0x8E38E360u, 0, 0},
    {0, 3456, 736, 0x2AAAAABCu, 0xF5555551u, 0},
    {0, 3456, 736, 0xD55555ACu, 0xF5555551u, 0},
};

enum : int32_t {
    scan_left_shift = 42,
    scan_ctrl = 29,
    scan_up = 72,
    scan_left = 75,
    scan_right = 77,
    scan_down = 80,
    scan_f5 = 63,
    scan_f6 = 64,
};

static void unknown_view_mode()
{
    debug_log_fatal_long("Unknown view mode.", "source\\avionics\\viewmode", __LINE__);
}

int32_t get_view_mode()
{
    return view_mode;
}

// ---- Helpers ---------------------------------------------------------------------------------------

static void set_own_object_flag(int32_t on)
{
    // Changes this bit alone and leaves the other flags as they are. The complement is computed as
    // an int, hence the cast back to 16 bits.
    if (on)
        game_visual_config.flags |= visual_own_object;
    else
        game_visual_config.flags &= static_cast<uint16_t>(~visual_own_object);
}

static void set_pilot_eye_flag(int32_t on)
{
    if (on)
        game_visual_config.more_flags |= visual_pilot_eye;
    else
        game_visual_config.more_flags &= static_cast<uint16_t>(~visual_pilot_eye);
}

static void set_primary_visual_viewport()
{
    // The table supplies just the corner; the size comes from the cockpit screen.
    const view_viewport& v = primary_visual_viewport[view_mode];
    set_3d_viewport(v.x0, v.y0, cockpit_screen_w, cockpit_screen_h);
}

static void set_cockpit_viewport()
{
    set_3d_viewport(0, 0, cockpit_screen_w, cockpit_screen_h);
}

static void configure()
{
    // The draw functions set the own-object and pilot-eye flags before they call this, and call it
    // before drawing the world.
    set_3d_visual_configuration(&game_visual_config);
}

// The world from the eye; a flight that does not look leaves the picture black under the overlays.
static void draw_from(const viewpoint* eye)
{
    if (world_view_on) {
        draw_3d_visual(eye);
        return;
    }
    // EndFakeOldScreen is called only after FakeOldScreen has returned nonzero, so a failed start
    // must leave before the clear.
    if (!FakeOldScreen())
        return;
    clear_screen(0);
    EndFakeOldScreen();
}

// The aircraft's viewpoint turned by the pilot view heading, as the front and cinematic views take it.
static void pilots_view(viewpoint* out)
{
    binary_angle heading, pitch;
    // The call delivers both angles, but the heading alone turns the view.
    get_pilots_view_mode_position(&heading, &pitch);
    *out = *model_vp;
    int32_t turn[9];
    get_transformation_matrix(heading, 0, 0, turn);
    // The turn stands in front of the aircraft's matrix, so the heading swings about the
    // aircraft's own up axis and not the world's. In a banked aircraft the view swings in the
    // banked plane.
    mat_mul_3x3_3x3(turn, model_vp->matrix, out->matrix);
}

// The spectator camera 60 ft aft of the aircraft, with its orientation.
static void spectator_behind_aircraft()
{
    if (!model_vp)
        return;
    viewpoint v = *model_vp;
    const int32_t* m = model_vp->matrix;
    // 15360 is 60 ft at 256 units to the foot, and m[3] to m[5] are the forward axis as Q31
    // fractions. With the aircraft pointing along +y, m[4] is close to 2^31, so y drops by about
    // 15360 while x and z hardly change.
    v.x -= q31_mul(15360, m[3]);
    v.y -= q31_mul(15360, m[4]);
    v.z -= q31_mul(15360, m[5]);
    set_spectator_camera(&v);
}

static drone_record* subject_drone()
{
    return drone_camera_subject ? static_cast<drone_record*>(drone_camera_subject->owner) : nullptr;
}

// ---- Validation, entry and exit ----------------------------------------------------------------

int32_t validate_view_mode(int32_t mode)
{
    if (mode < 0 || mode > 21)
        unknown_view_mode();
    // Ejection is final for the flight: no request gets past this until initialise_view_mode
    // writes view_mode directly.
    if (view_mode == eject_view)
        return 0;
    // time_crash_view fills the timer before it asks for the next view; otherwise its own request
    // would be refused here.
    if (view_mode == crash_view && crash_timer < 0x7FFFFFFFu)
        return 0;
    switch (mode) {
    // There is no test for the current mode, so view 0 may be entered again from itself. Going to
    // home_view_mode, which starts as 0, is refused as well while control_mode is 1 or autoland is
    // on.
    case 0: return control_mode != 1 && !autoland_on ? 1 : 0;
    case 2: return drone_camera_subject ? 1 : 0;
    case 3:
    case 4:
    case 17: return view_mode != mode && debug_cheat_view_mode ? 1 : 0;
    // From view 6 the round already followed is kept, so no latest round is needed.
    case 5: return view_mode == 6 || latest_weapon_round ? 1 : 0;
    case 6:
        // The copy is made even when the answer is 0. Asking for view 6 without a target while
        // view 6 is running clears this_target, and the next frame's time_target_view then asks
        // for the home view.
        this_target = current_target;
        return this_target.type != target_kind_none ? 1 : 0;
    case 7:
    case 9:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16: return 1;
    case 10:
        target_copy = current_target;
        return target_copy.type >= 1 && target_copy.type <= 3 ? 1 : 0;
    default: return view_mode != mode ? 1 : 0;
    }
}

static void leave_view_mode(int32_t old)
{
    // no_view_mode is accepted here, unlike in enter_view_mode, because the first view of a flight
    // is entered from it.
    if (old < 0 || old > no_view_mode)
        unknown_view_mode();
    // 1. The drone the spectator view follows.
    if (old == 2)
        last_drone = camera_drone;
    else if (old != 10 && !(old >= 12 && old <= 16) && old != no_view_mode)
        last_drone = user_drone;
    if (old == crash_view)
        set_current_engine_sound(-1);
    if (old == 20)
        set_view_fov(55.0);
    // Takes back what enter_view_mode did for view 21: the unfudge calls answer the fudge calls
    // and the two position set-ups return from 1 to 0. A change to one side needs its counterpart
    // on the other.
    if (old == 21) {
        unfudge_gmapping_radar_for_virtual_cockpit();
        unfudge_for_virtual_cockpit();
        set_up_resolution_ufc(0);
        generate_mpcd_positions(0);
        enable_ingame_mouse_updating();
        disable_hotas_mouse_control();
    }
    // View 2 starts this effect for a helicopter; it is stopped on leaving whichever view is
    // running.
    if (sound_is_currently_playing(helicopter_effect))
        stop_sound_effect(helicopter_effect);
    // update_view_mode leaves the spectator camera at the last frame's eye for most views. From
    // the views inside the aircraft that would be the cockpit, so the camera is moved 60 ft aft
    // instead. Asking for view 7 while in it also comes through here and puts the camera back
    // behind the aircraft.
    if (old == 0 || old == 7 || old == 21)
        spectator_behind_aircraft();
}

static void enter_crash_view()
{
    if (model_vp) {
        crash_camera_position[0] = model_vp->x;
        crash_camera_position[1] = model_vp->y;
        crash_camera_position[2] = model_vp->z;
        // 25600 units are 100 ft: a crash higher than that above the terrain counts as one in the
        // air.
        air_crash = model_vp->z - get_terrain_elevation(model_vp->x, model_vp->y) > 25600 ? 1 : 0;
    }
    // Keeps bits 16 to 30 of the random number and doubles them into the top 15 bits, which
    // spreads the heading over the full circle. The largest result, 0xFFFE0000, still fits 32
    // bits.
    crash_camera_heading = (lcg_step(&random_number_seed) & 0x7FFF0000u) * 2;
    crash_camera_pitch = 0;
    // The aircraft leaves the world while the crash is shown; time_crash_view places it again for
    // network games 5 and 6.
    if (model_3d)
        remove_mobile_object(model_3d);
    initialise_crash_camera();
}

static void enter_view_mode(int32_t mode, int32_t previous)
{
    if (mode < 0 || mode > 21)
        unknown_view_mode();
    // Runs for a repeated mode as well, so entering a view again restarts its timing.
    vp_first = 1;
    draw_frame = 0;
    first_time_flag = 1;
    switch (mode) {
    case 1: toggle_first_take(); break;
    case 2:
        camera_drone = subject_drone();
        if (camera_drone && camera_drone->drone_class == drone_class_helicopter)
            play_short_sound_effect(helicopter_effect, nullptr, nullptr);
        break;
    case 5:
        // Views 5 and 6 share current_weapon_round. Switching between them keeps the round being
        // watched, even if a newer one has been released since; coming from another view picks the
        // latest.
        if (previous != 6)
            current_weapon_round = latest_weapon_round;
        tracking_camera_pitch = degrees_10_down;
        break;
    case 6:
        if (previous != 5)
            current_weapon_round = latest_weapon_round;
        break;
    case 7:
        if (previous == 7)
            spectator_behind_aircraft();
        break;
    case 8:
        // Lifts the camera to the terrain if the aircraft was below it when the pilot left.
        if (eject_camera_viewpoint.z < get_terrain_elevation(eject_camera_viewpoint.x, eject_camera_viewpoint.y))
            eject_camera_viewpoint.z = get_terrain_elevation(eject_camera_viewpoint.x, eject_camera_viewpoint.y);
        break;
    case 9:
        if (model_vp) {
            remote_camera_position[0] = model_vp->x;
            remote_camera_position[1] = model_vp->y;
            // The camera stays where the aircraft is now, but at least 1024 units (4 ft) above the
            // terrain. With ground at 10000 and the aircraft at 10500 the floor is 11024, and the
            // camera goes there.
            int32_t floor = get_terrain_elevation(model_vp->x, model_vp->y) + 1024;
            remote_camera_position[2] = model_vp->z < floor ? floor : model_vp->z;
        }
        break;
    case crash_view: enter_crash_view(); break;
    case 17:
        // A zero offset puts the eye at last_drone's own position when free roam starts.
        free_roam_pos[0] = free_roam_pos[1] = free_roam_pos[2] = 0;
        for (int32_t i = 0; i < 3; i++)
            free_roam_rot[i] = static_cast<binary_angle>(
                (int64_t{free_roam_viewpoint.matrix[i * 4]} * 11930465 + (int64_t{1} << 30)) >> 31);
        break;
    case 18: start_chase_camera(); break;
    case 21:
        set_up_resolution_ufc(1);
        stop_looking_at_mfd_really_closely();
        generate_mpcd_positions(1);
        fudge_for_virtual_cockpit();
        fudge_gmapping_radar_for_virtual_cockpit();
        draw_frame = 0;
        set_view_fov(65.0);
        disable_ingame_mouse_updating();
        break;
    default: break;
    }
}

int32_t set_view_mode(int32_t mode)
{
    note_call("set_view_mode", std::to_string(mode).c_str());
    // The test comes before leave_view_mode and enter_view_mode because both have effects that a
    // refused change must not cause. While following_mate is set, no request gets through.
    if (following_mate || !validate_view_mode(mode))
        return 0;
    const int32_t previous = view_mode;
    leave_view_mode(previous);
    // view_mode still holds the old mode during the leave and enter steps, so they get their modes
    // as arguments. The global changes once both are done.
    enter_view_mode(mode, previous);
    in_cockpit = in_cockpit_flags[mode];
    view_mode = mode;
    view_moves = view_moves_flags[mode];
    // This is the default for the new view. The check views have in_cockpit set yet need the
    // aircraft's body, so draw_check_view turns the flag on again.
    set_own_object_flag(!in_cockpit);
    return 1;
}

// ---- Set-up ---------------------------------------------------------------------------------------

void generate_view_viewport_positions()
{
    // Fills entries 0 to 21, the modes that can be drawn. The table has one more entry, which
    // keeps its initial value.
    for (int32_t i = 0; i < 22; i++)
        primary_visual_viewport[i] = {0, 0, cockpit_screen_w, cockpit_screen_h};
}

void initialise_view_mode()
{
    note_call("initialise_view_mode");
    // Written directly and not through set_view_mode, whose validation would hold on to an
    // ejection or an unfinished crash from the flight before.
    view_mode = no_view_mode;
    home_view_mode = 0;
    in_cockpit = 1;
    view_moves = 0;
    crash_timer = 0;
    sticky_view = 0;
    first_time_flag = 1;
    status = 0;
    // Makes the first frame with an aircraft start from its viewpoint and not from the last eye of
    // the previous flight.
    frame_viewpoint_known = 0;
    this_target = {};
    target_copy = {};
    initialise_tracking_camera();
    initialise_chase_camera();
    initialise_spectator_camera();
    initialise_weapon_camera();
    initialise_eject_camera();
}

void initialise_camera_drone()
{
    note_call("initialise_camera_drone");
    camera_drone = nullptr;
    initialise_f11_type_camera();
}

void deinitialise_view_mode()
{
    note_call("deinitialise_view_mode");
    // Without a subject, validate_view_mode refuses view 2 and subject_drone returns null.
    drone_camera_subject = nullptr;
    deinitialise_crash_camera();
    deinitialise_eject_camera();
}

// ---- Keys -------------------------------------------------------------------------------------------

static int32_t view_key(int32_t mode)
{
    // The result is 1 whether or not the view changed; a refused change shows only in view_mode.
    if (game_loop_active)
        set_view_mode(mode);
    return 1;
}

// F1 also shows the 2D cockpit picture again once the panorama can hide it.
int32_t set_pilot_front_view_mode(int32_t)
{
    // Set before the view is asked for, so the picture comes back even if view 0 is refused or
    // already running.
    cockpit_visible = 1;
    return view_key(0);
}

int32_t set_virtual_cockpit_mode(int32_t)
{
    if (disable_vc)
        return 1;
    return view_key(21);
}

// The quick check views last while their key is held.
static int32_t quick_check_view(int32_t mode)
{
    // A repeat of the held key, or the other quick key, must not store view 13 or 14 as the view
    // to return to, or releasing the key would lead back to a check view.
    if (!game_loop_active || view_mode == 13 || view_mode == 14)
        return 1;
    const int32_t previous = view_mode;
    // last_view_mode is replaced only after a successful change; a refused one leaves the earlier
    // return view in place.
    if (set_view_mode(mode)) {
        last_view_mode = previous;
        sticky_view = 0;
    }
    return 1;
}

static int32_t sticky_check_view(int32_t mode)
{
    if (!game_loop_active)
        return 1;
    // Set before the change, so pressing the Ctrl key combination during a quick look turns it
    // into a lasting one. Views 13 to 16 may be entered again from themselves.
    sticky_view = 1;
    set_view_mode(mode);
    return 1;
}

int32_t set_quick_check_view_7(int32_t) { return quick_check_view(14); }
int32_t set_quick_check_view_5(int32_t) { return quick_check_view(13); }
int32_t set_check_view_7(int32_t) { return sticky_check_view(14); }
int32_t set_check_view_5(int32_t) { return sticky_check_view(13); }
int32_t set_check_view_11(int32_t) { return view_key(16); }
int32_t set_check_view_13(int32_t) { return view_key(15); }
int32_t set_vek_external_view_mode(int32_t) { return view_key(1); }
int32_t set_chase_camera_mode(int32_t) { return view_key(18); }
int32_t set_morv_optics_mode(int32_t)
{
    set_view_mode(4);
    return 1;
}
int32_t set_pylon_camera_mode(int32_t) { return view_key(19); }
int32_t set_weapon_release_camera_mode(int32_t) { return view_key(20); }
int32_t set_vek_weapon_mode(int32_t) { return view_key(5); }
int32_t set_vek_weapon_target_mode(int32_t) { return view_key(6); }
int32_t set_target_lock_mode(int32_t) { return view_key(10); }
int32_t set_spectator_mode(int32_t) { return view_key(7); }
int32_t set_remote_mode(int32_t) { return view_key(9); }

int32_t swap_to_camera(int32_t)
{
    camera_view = !camera_view;
    return 1;
}

int32_t set_eject_mode(int32_t)
{
    if (!game_loop_active)
        return 1;
    const int32_t flow = get_game_flow();
    if (flow == game_flow_deathmatch || flow == game_flow_capture_the_flag) {
        add_qln_message("You can't eject in multi player games");
        return 1;
    }
    if (die_flag || skarn_fault_bit(fault_ejection_seat) || !model_vp)
        return 1;
    skarn_condition |= 0x40;
    vec3d velocity{};
    get_model_world_velocity_vector(&velocity);
    velocity_at_ejection[0] = velocity.x;
    velocity_at_ejection[1] = velocity.y;
    velocity_at_ejection[2] = velocity.z;
    // The viewpoint must be stored before set_view_mode, because entering view 8 lifts this very
    // viewpoint to the terrain. Velocity, attitude and time are taken at the same moment, while
    // the aircraft's state is that of the ejection.
    eject_camera_viewpoint = *model_vp;
    eject_heading = static_cast<binary_angle>(model_heading);
    eject_pitch = static_cast<binary_angle>(model_pitch);
    eject_roll = static_cast<binary_angle>(model_roll);
    time_at_ejection = game_clock_time;
    eject_state = 0;
    set_view_mode(eject_view);
    record_landing_evaluation(0, model_vp->x, model_vp->y);
    play_random_pilot_sample(pilot_sample_row, -1);
    return 1;
}

void register_view_mode_keys()
{
    note_call("register_view_mode_keys");
    static const struct {
        int32_t code;
        // The codes are PC keyboard scan codes with the modifier bits added: 59 to 68 are F1 to
        // F10, 87 is F11 and 18 is E. draw_check_view polls 63 and 64 directly, so moving the
        // quick views to other keys means changing it too.
        key_handler handler;
    } keys[] = {
        {59, set_pilot_front_view_mode},
        {60, set_virtual_cockpit_mode},
        {63, set_quick_check_view_7},
        {64, set_quick_check_view_5},
        {KEY_CTRL | 63, set_check_view_7},
        {KEY_CTRL | 64, set_check_view_5},
        {KEY_SHIFT | 63, set_check_view_11},
        {KEY_SHIFT | 64, set_check_view_13},
        {65, set_vek_external_view_mode},
        {KEY_CTRL | 65, set_chase_camera_mode},
        {KEY_SHIFT | KEY_ALT | 65, set_morv_optics_mode},
        {66, set_pylon_camera_mode},
        {KEY_CTRL | 66, set_weapon_release_camera_mode},
        {KEY_SHIFT | 66, set_vek_weapon_mode},
        {67, set_vek_weapon_target_mode},
        {KEY_CTRL | 67, set_target_lock_mode},
        {68, set_spectator_mode},
        {KEY_CTRL | 68, set_remote_mode},
        {KEY_CTRL | 18, set_eject_mode},
        {87, swap_to_camera},
    };
    for (const auto& k : keys)
        register_key(k.code, k.handler);
}

// ---- Other entry points -------------------------------------------------------------------------

void set_drone_view_mode(int32_t)
{
    note_call("set_drone_view_mode");
    if (game_loop_active)
        set_view_mode(2);
}

void set_vek_crash_view_mode()
{
    note_call("set_vek_crash_view_mode");
    if (game_loop_active)
        set_view_mode(crash_view);
}

void set_capture_the_flag_destroyed_view_mode()
{
    if (game_loop_active)
        set_view_mode(12);
}

void set_cheat_view_mode_for_autoland_cool_sequence(int32_t n)
{
    set_view_mode(3);
    // At or below 5120 units (20 ft) of world height the view is still requested, but the offset
    // in use stays.
    if (!model_vp || model_vp->z <= 5120)
        return;
    int32_t index = n % cheat_view_modes;
    // The remainder keeps the sign of n in C++: n = -1 gives -1, which becomes the last row here.
    // Without this step a negative n would index in front of the table.
    if (index < 0)
        index += cheat_view_modes;
    next_cheat_view_mode = index;
    cheat_view_x = cheat_view_mode_coords[index][0];
    cheat_view_y = cheat_view_mode_coords[index][1];
    cheat_view_z = cheat_view_mode_coords[index][2];
}

void temp_test() {}

// ---- Free roam and the cinematic keys ----------------------------------------------------------

static int32_t damp(int32_t speed)
{
    // Keeps a fifth of the speed per call and truncates toward zero, so a released key stops the
    // motion within a few frames: 1000, 200, 40, 8, 1, 0. It does not depend on the frame time.
    return static_cast<int32_t>(speed * 0.2);
}

void process_free_roam_keys(viewpoint* view)
{
    // delta_time is used as a Q31 fraction of 2048: a value of 2^30 gives a step of 1024. The
    // product needs 64 bits.
    const int32_t step = static_cast<int32_t>((int64_t{delta_time} * 2048) >> 31);
    const bool ctrl = check_key(scan_ctrl) != 0;
    if (ctrl && check_key(scan_up)) {
        free_roam_accel[0] += step;
    } else if (ctrl && check_key(scan_down)) {
        free_roam_accel[0] -= step;
    } else {
        free_roam_accel[0] = damp(free_roam_accel[0]);
        free_roam_accel[2] = damp(free_roam_accel[2]);
    }
    if (ctrl && check_key(scan_left))
        free_roam_accel[1] -= step;
    else if (ctrl && check_key(scan_right))
        free_roam_accel[1] += step;
    else
        free_roam_accel[1] = damp(free_roam_accel[1]);
    // Sideways, forward and up speeds into world axes.
    const int32_t* m = view->matrix;
    // free_roam_accel is ordered forward, sideways, vertical, while the matrix rows are right,
    // forward, up; the first two are swapped to match.
    const int32_t local[3] = {free_roam_accel[1], free_roam_accel[0], free_roam_accel[2]};
    for (int32_t i = 0; i < 3; i++) {
        // Column i of the matrix gives world axis i. The three Q31 products are summed in 64 bits
        // and rounded once, by adding half a unit before the shift, which loses less than shifting
        // them one by one.
        int64_t sum = int64_t{local[0]} * m[i] + int64_t{local[1]} * m[3 + i] + int64_t{local[2]} * m[6 + i];
        free_roam_pos[i] += static_cast<int32_t>((sum + (int64_t{1} << 30)) >> 31);
    }
}

void set_free_roam_rotation(int32_t dx, int32_t dy)
{
    // The held button chooses what the movement does: bit 2 changes the speeds, bit 1 the field of
    // view, and with neither the head turns. Bit 2 wins when both are held. A dy of -10 adds 768
    // to the forward speed.
    if (emulated_mouse_button & 2) {
        free_roam_accel[0] -= static_cast<int32_t>(0.3 * (dy * 256));
        free_roam_accel[1] += static_cast<int32_t>(0.3 * (dx * 256));
    } else if (emulated_mouse_button & 1) {
        free_roam_fov += 0.2f * static_cast<float>(dy);
    } else {
        // 11930465 is one degree (2^32 / 360), so a movement of 4 turns the head by one degree.
        free_roam_rot[0] += static_cast<binary_angle>(dx * 11930465 / 4);
        free_roam_rot[1] -= static_cast<binary_angle>(dy * 11930465 / 4);
    }
}

// One cinematic offset adjustment a frame: the first held key wins.
static void process_cheat_view_keys()
{
    // 250 units are just under a foot; without left shift a frame moves the offset by a tenth of
    // that.
    const int32_t step = check_key(scan_left_shift) ? 250 : 25;
    static const struct {
        int32_t scan;
        int32_t* offset;
        int32_t sign;
    } keys[] = {
        {44, &cheat_view_x, -1}, {45, &cheat_view_x, 1}, {36, &cheat_view_y, 1},
        {49, &cheat_view_y, -1}, {32, &cheat_view_z, 1}, {46, &cheat_view_z, -1},
    };
    for (const auto& k : keys) {
        if (check_key(k.scan)) {
            *k.offset += k.sign * step;
            return;
        }
    }
}

// ---- The drone information overlay -------------------------------------------------------------

static const char* flight_state_name(int32_t state)
{
    static const char* const names[] = {"NORMAL FLIGHT", "TAKING OFF", "LANDING", "DOGFIGHTING",
                                        "AVOIDING GROUND", "STALLING", "TAXIING"};
    // The states count from 1 and the table from 0; anything outside 1 to 7 gets the fallback
    // text.
    return state >= 1 && state <= 7 ? names[state - 1] : "UNKNOWN";
}

static int32_t horizontal_feet(const viewpoint& a, int32_t x, int32_t y)
{
    // The zero height difference leaves the distance over the ground; 256 units are one foot.
    return get_3d_range(x - a.x, y - a.y, 0) / 256;
}

// One line in the 5 x 9 font, colour 1, at the left edge.
static void print_drone_line(const char* text, int32_t y)
{
    set_text_font(&standard_5x9);
    set_text_colour(1);
    text_x_position = 0;
    text_y_position = y;
    print_text_string(text);
}

void display_drone_debug_info(drone_record* drone, int32_t line)
{
    char text[200];
    const viewpoint& p = drone->position;
    object_3d_header* h = find_3d_object_header(drone->object.shape);
    // The short name is copied with a fixed length. The zeroed extra byte ends the string even
    // when the name fills its whole field, and a shape without a header prints an empty name.
    char name[short_name_size + 1] = "";
    if (h)
        std::memcpy(name, shape_short_name(h), short_name_size);
    const int32_t ground = get_terrain_elevation(p.x, p.y);
    // One knot is 1.688 ft/s, or about 432 units per second, hence the divisor. The height in
    // brackets is the one above the terrain.
    std::snprintf(text, sizeof text, "%s : %s : speed = %d kts : altitiude = %d FEET ( %d )", name,
                  flight_state_name(drone->flight_mode), drone->speed / 432, p.z / 256, (p.z - ground) / 256);
    print_drone_line(text, 10 * line);
    const waypoint_record* w = drone->current_waypoint;
    // Without a waypoint the line shows '-', 0 and 0. The cast to a signed number makes headings
    // beyond half a circle negative, so 200 degrees prints as about -160.
    std::snprintf(text, sizeof text, "next wp = %c : distance to wp = %d FEET : heading to wp = %d",
                  w ? static_cast<char>(w->letter) : '-', w ? horizontal_feet(p, w->x, w->y) : 0,
                  w ? static_cast<int32_t>(get_heading_to_waypoint(drone)) / 11930465 : 0);
    print_drone_line(text, 10 * (line + 1));
    // Slots from 5 up become -1, and a negative slot prints 0 rounds without touching
    // weapon_slots.
    const int32_t slot = drone->current_weapon_slot < 5 ? drone->current_weapon_slot : -1;
    std::snprintf(text, sizeof text, "current weapon = %d : rounds left = %d : damage = %d", drone->current_weapon_type,
                  slot >= 0 ? drone->weapon_slots[slot].load : 0, drone->damage);
    print_drone_line(text, 10 * (line + 2));
    int32_t distance = 0;
    target_handle* t = drone->target;
    // The distance stays 0 without a target, and also when the target is the player's own
    // aircraft.
    if (t && t->type != target_kind_none && !(t->type == target_kind_mobile_object && t->object == model_3d)) {
        int32_t position[3];
        get_target_position(t, position);
        distance = horizontal_feet(p, position[0], position[1]);
    }
    std::snprintf(text, sizeof text, "distance_to_target = %d", distance);
    print_drone_line(text, 10 * (line + 3));
}

void display_drone_info(drone_record* drone)
{
    // FakeOldScreen is tested last so that it is not started when there is nothing to print; once
    // it succeeds, the function must reach EndFakeOldScreen.
    if (!drone_info || !drone || !FakeOldScreen())
        return;
    display_drone_debug_info(drone, 1);
    target_handle* t = drone->target;
    if (t && t->type == target_kind_mobile_object && t->object) {
        auto* instance = static_cast<object_3d_instance*>(t->object);
        drone_record* target_drone = get_target_as_drone_func(t);
        if (target_drone && instance == &target_drone->object && !target_drone->dead)
            display_drone_debug_info(target_drone, 6);
    }
    EndFakeOldScreen();
}

// ---- Per frame ----------------------------------------------------------------------------------------

// Views 6 and 10 end when their target is gone at once, and some time after it was destroyed.
// Returns 1 when the view was left and nothing more is done this frame.
static int32_t time_target_view(const target_handle& target, int32_t mode, int32_t delay)
{
    switch (target.type) {
    case target_kind_none: set_view_mode(home_view_mode); return 1;
    case target_kind_ground_object:
    case target_kind_mobile_object: status = get_target_status(const_cast<target_handle*>(&target)); break;
    default: status = 0; break;
    }
    if (status != 1)
        return 0;
    // The first frame with status 1 starts the clock, and the destroyed target stays in view until
    // the delay has passed: 600 ticks for view 6, 200 for view 10.
    if (first_time_flag) {
        view_delay = game_clock_time + delay;
        first_time_flag = 0;
        return 0;
    }
    if (game_clock_time > view_delay) {
        // Entering the same mode again makes validate_view_mode copy current_target, which moves
        // the view on to the newly selected target.
        if (current_target.type != target_kind_none)
            set_view_mode(mode);
        else
            set_view_mode(home_view_mode);
        // If the change was refused, the view waits another full delay before it asks again.
        first_time_flag = 1;
    }
    return 0;
}

static void time_crash_view()
{
    if (crash_timer >= 0x7FFFFFFFu)
        return;
    // An eighth of the frame time is added, so the timer fills when the delta_time values add up
    // to about eight times 0x7FFFFFFF. One step is at most 0x0FFFFFFF, which cannot overflow the
    // unsigned sum.
    crash_timer += static_cast<uint32_t>(delta_time / 8);
    if (crash_timer < 0x7FFFFFFFu)
        return;
    // Must be stored before the switch: validate_view_mode refuses every view while the timer is
    // below this value. It also makes the early return above hold from now on, so the outcome is
    // acted on once.
    crash_timer = 0x7FFFFFFF;
    switch (qlnet_game) {
    case 0: game_loop_active = 0; break;
    case 3: set_drone_view_mode(); break;
    case 5:
    case 6:
        // The view is left first, then the aircraft that enter_crash_view removed is put back,
        // then the restart is asked for.
        set_view_mode(home_view_mode);
        if (model_3d)
            place_mobile_object(model_3d);
        qln_restart_user_drone();
        break;
    default: break;
    }
}

// Returns 1 when nothing more is drawn this frame.
static int32_t time_views()
{
    switch (view_mode) {
    case 5:
        if (!current_weapon_round)
            set_view_mode(7);
        return 0;
    case 6: return time_target_view(this_target, 6, 600);
    case 10: return time_target_view(target_copy, 10, 200);
    case crash_view: time_crash_view(); return 0;
    case 12:
        // The view holds for 1000 ticks and then ends the game loop; the first frame here just
        // sets the deadline.
        if (first_time_flag) {
            view_delay = game_clock_time + 1000;
            first_time_flag = 0;
        } else if (game_clock_time > view_delay) {
            first_time_flag = 1;
            game_loop_active = 0;
        }
        return 0;
    default: return 0;
    }
}

// A guided round with a lock within 164 ft of its target hands the view to the spectator.
static int32_t round_about_to_hit(const weapon_round* round)
{
    // The range tests on the type come before weapons_data is indexed, and the lock is tested
    // before its position is read.
    if (round->type <= 0 || round->type >= weapon_types || weapons_data[round->type].round_class != 2 ||
        !round->lock)
        return 0;
    int32_t t[3];
    get_target_position(round->lock, t);
    const viewpoint& r = round->viewpoint;
    return get_3d_range(t[0] - r.x, t[1] - r.y, t[2] - r.z) < 42000 ? 1 : 0;
}

static void draw_check_view(viewpoint* frame)
{
    set_view_fov(55.0);
    const check_head& h = check_heads[view_mode - 13];
    make_special_head(h.x, h.y, h.z, h.heading, h.pitch, h.roll);
    // set_view_mode turned the flag off because these modes count as in the cockpit; looking back
    // or sideways has to show the aircraft's body.
    set_own_object_flag(1);
    set_pilot_eye_flag(1);
    configure();
    set_cockpit_viewport();
    draw_from(&head_vp);
    *frame = head_vp;
    // Views 15 and 16 and the sticky forms stay until another view is chosen; the rest is for the
    // held-key views.
    if (view_mode > 14 || sticky_view)
        return;
    const int32_t key = view_mode == 13 ? scan_f6 : scan_f5;
    // Polled after the drawing, so the view held before appears from the next frame. If the return
    // is refused, it is tried again on the next frame, as the key is still up.
    if (!check_key(key))
        set_view_mode(last_view_mode);
}

static void draw_onboard_view(viewpoint* frame)
{
    set_view_fov(onboard_view_fov);
    // Five degrees per frame for as long as the key is held, whatever the frame time. The angles
    // wrap around the full circle.
    if (check_key(scan_left))
        onboard_view_rx += degrees_5;
    if (check_key(scan_right))
        onboard_view_rx -= degrees_5;
    if (check_key(scan_up))
        onboard_view_ry += degrees_5;
    if (check_key(scan_down))
        onboard_view_ry -= degrees_5;
    make_special_head(onboard_view_x, onboard_view_y, onboard_view_z, onboard_view_rx, onboard_view_ry,
                      onboard_view_rz);
    set_own_object_flag(1);
    configure();
    set_cockpit_viewport();
    draw_from(&head_vp);
    *frame = head_vp;
}

static void draw_drone_view(viewpoint* frame)
{
    if (drone_camera_subject && camera_drone) {
        // A drone that can no longer be drawn is replaced first. Since that may change
        // camera_drone, the pointer is tested again below and the subject is read afresh for the
        // camera.
        if (!(camera_drone->object.flags & instance_drawable))
            set_next_drone_view(0);
        if (camera_drone && camera_drone->drone_class == drone_class_helicopter &&
            game_clock_time > next_drone_sound_time) {
            play_random_sound(drone_sound_row, nullptr, nullptr);
            // The next sound follows after 2000 to 5800 ticks, in steps of 200.
            next_drone_sound_time = game_clock_time + 2000 + (rand() % 20) * 200;
        }
    }
    set_primary_visual_viewport();
    get_tracking_camera_view(drone_camera_subject, frame);
    configure();
    draw_from(frame);
    display_drone_info(camera_drone);
}

static void draw_view(viewpoint* frame)
{
    switch (view_mode) {
    case 0:
        set_view_fov(55.0);
        set_primary_visual_viewport();
        // Works out head_vp, so it has to come before the world is drawn. The picture uses
        // head_vp, while frame, which goes on to the sound and spectator cameras, is the
        // aircraft's viewpoint turned by the pilot's view heading.
        process_virtual_cockpit();
        pilots_view(frame);
        set_own_object_flag(0);
        set_pilot_eye_flag(1);
        configure();
        draw_from(&head_vp);
        return;
    case 1:
        set_primary_visual_viewport();
        get_tracking_camera_view(model_3d, frame);
        configure();
        draw_from(frame);
        return;
    case 2: draw_drone_view(frame); return;
    case 3: {
        set_primary_visual_viewport();
        process_virtual_cockpit();
        pilots_view(frame);
        configure();
        // Handled before the position is worked out, so a key press shows in the same frame.
        process_cheat_view_keys();
        const int32_t* m = model_vp->matrix;
        // The offset is turned into world axes through the aircraft's right, forward and up rows.
        // It replaces the position from pilots_view, whose orientation is kept.
        frame->x = model_vp->x + q31_mul(cheat_view_x, m[0]) + q31_mul(cheat_view_y, m[3]) + q31_mul(cheat_view_z, m[6]);
        frame->y = model_vp->y + q31_mul(cheat_view_x, m[1]) + q31_mul(cheat_view_y, m[4]) + q31_mul(cheat_view_z, m[7]);
        frame->z = model_vp->z + q31_mul(cheat_view_x, m[2]) + q31_mul(cheat_view_y, m[5]) + q31_mul(cheat_view_z, m[8]);
        draw_from(frame);
        return;
    }
    case 4: draw_onboard_view(frame); return;
    case 5:
        // Leaving view 5 does not move the spectator camera, and update_view_mode put it at the
        // last frame's eye. The spectator therefore watches the hit from where the weapon view
        // last stood.
        if (current_weapon_round && round_about_to_hit(current_weapon_round)) {
            set_view_mode(7);
            set_primary_visual_viewport();
            configure();
            get_spectator_camera_view(frame);
            draw_from(frame);
            return;
        }
        set_primary_visual_viewport();
        if (current_weapon_round)
            get_tracking_camera_view(&current_weapon_round->instance, frame);
        configure();
        draw_from(frame);
        return;
    case 6:
        set_primary_visual_viewport();
        // If the camera gives no view, the world is not drawn this frame and frame goes back as it
        // came.
        if (get_target_camera_view(frame)) {
            configure();
            draw_from(frame);
        }
        return;
    case 7:
        set_primary_visual_viewport();
        configure();
        get_spectator_camera_view(frame);
        draw_from(frame);
        return;
    case 8:
        set_primary_visual_viewport();
        set_pilot_eye_flag(1);
        configure();
        get_eject_camera_view(frame);
        draw_from(frame);
        return;
    case 9:
        set_primary_visual_viewport();
        configure();
        get_remote_camera_view(frame);
        draw_from(frame);
        return;
    case 10:
        set_primary_visual_viewport();
        configure();
        if (get_target_lock_camera_view(frame))
            draw_from(frame);
        return;
    case 11:
        set_primary_visual_viewport();
        configure();
        get_crash_camera_view(frame);
        draw_from(frame);
        return;
    case 12:
        // No camera is asked for: the view stays frozen at the last frame's eye until time_views
        // ends the game loop.
        set_primary_visual_viewport();
        configure();
        draw_from(frame);
        return;
    case 13:
    case 14:
    case 15:
    case 16: draw_check_view(frame); return;
    case 17:
        set_view_fov(free_roam_fov);
        if (last_drone) {
            const viewpoint& d = last_drone->position;
            make_viewpoint(frame, d.x + free_roam_pos[0], d.y + free_roam_pos[1], d.z + free_roam_pos[2],
                           free_roam_rot[0], free_roam_rot[1], free_roam_rot[2]);
        }
        // Needs the matrix just built to turn the speeds into world axes. The new offset takes
        // effect when the viewpoint is built on the next frame.
        process_free_roam_keys(frame);
        set_own_object_flag(1);
        configure();
        set_primary_visual_viewport();
        draw_from(frame);
        return;
    case 18:
    case 19:
    case 20:
        if (view_mode == 18)
            get_chase_camera_view(frame);
        else if (view_mode == 19)
            get_pylon_camera_view(frame);
        else
            get_weapon_release_camera_view(frame);
        configure();
        set_primary_visual_viewport();
        draw_from(frame);
        return;
    case 21:
        set_primary_visual_viewport();
        set_pilot_eye_flag(1);
        configure();
        get_virtual_cockpit_viewpoint(&head_vp);
        *frame = head_vp;
        draw_from(&head_vp);
        return;
    default: unknown_view_mode(); return;
    }
}

void update_view_mode()
{
    note_call("update_view_mode");
    if (view_mode < 0 || view_mode > 21)
        unknown_view_mode();
    // Cleared each frame; views 0, 8, 13 to 16 and 21 set it again while drawing.
    set_pilot_eye_flag(0);
    if (!frame_viewpoint_known && model_vp) {
        free_roam_viewpoint = *model_vp;
        frame_viewpoint_known = 1;
    }
    // The timers run before the drawing, so a view they switch to is drawn in this same frame. A 1
    // comes back only when a target view has lost its target.
    if (time_views())
        return;
    set_hud_glass(0, 0, 0, 0);
    // Several views read model_vp without a test of their own, so without an aircraft the last eye
    // is drawn and draw_view is not called.
    if (!model_vp) {
        draw_from(&free_roam_viewpoint);
        return;
    }
    // Views without a camera of their own draw from the last frame's eye.
    viewpoint frame = free_roam_viewpoint;
    draw_view(&frame);
    // Keeps the spectator camera at the current eye, so that view 7 can take over from there. View
    // 7 and the ejection leave it alone. view_mode is read after draw_view, which may have changed
    // it.
    if (view_mode != 7 && view_mode != eject_view)
        set_spectator_camera(&frame);
    view_point_for_sound = frame;
    free_roam_viewpoint = frame;
}

} // namespace skarn
