// source/avionics/views.cpp
#include "source/avionics/views.h"
#include "source/calllog.h"
#include "library/2dvisual/draw2d.h"
#include "library/graphics/screen.h"
#include "source/gameloop.h"
#include "source/qlnet/qlnet.h"

namespace skarn {

// Zero at program start, which is the 2D panoramic cockpit; stored without any range check.
int32_t view_mode;
object_3d_instance* drone_camera_subject;

int32_t get_view_mode()
{
    return view_mode;
}

void set_drone_camera_subject(object_3d_instance* instance)
{
    drone_camera_subject = instance;
}


int32_t home_view_mode;
uint32_t crash_timer;
int32_t night_vision;

void set_view_mode(int32_t mode)
{
    note_call("set_view_mode");
    view_mode = mode;
}

// Until the views are built the picture under the overlays is black.
static void clear_view()
{
    // Only a successful FakeOldScreen is paired with EndFakeOldScreen; on failure the picture is
    // left untouched.
    if (!FakeOldScreen())
        return;
    clear_screen(0);
    EndFakeOldScreen();
}

void update_view_mode()
{
    note_call("update_view_mode");
    clear_view();
    // A full timer also marks the countdown as finished, so the code below ends the game loop at
    // most once per crash.
    if (view_mode != crash_view || crash_timer >= 0x7FFFFFFFu)
        return;
    // With delta_time at 0x10000000 each frame adds 0x02000000, so the 64th frame reaches the
    // limit.
    crash_timer += static_cast<uint32_t>(delta_time / 8);
    if (crash_timer < 0x7FFFFFFFu)
        return;
    crash_timer = 0x7FFFFFFF;
    // When qlnet_game is nonzero the loop keeps running, with the timer held at its limit.
    if (qlnet_game == 0)
        game_loop_active = 0;
}

void set_vek_crash_view_mode()
{
    note_call("set_vek_crash_view_mode");
    if (!game_loop_active)
        return;
    view_mode = crash_view;
    // Without this reset, a timer left full by an earlier crash would make update_view_mode return
    // early.
    crash_timer = 0;
}

void set_drone_view_mode(int32_t view)
{
    // Only logs; view_mode stays as it was.
    note_call("set_drone_view_mode");
    (void)view;
}

int32_t is_viewmode_affected_by_night_vision(int32_t view)
{
    (void)view;
    return 0;
}

void initialise_view_mode() { note_call("initialise_view_mode"); }
void deinitialise_view_mode() { note_call("deinitialise_view_mode"); }
void register_view_mode_keys() { note_call("register_view_mode_keys"); }
void initialise_camera_drone() { note_call("initialise_camera_drone"); }
void reset_onboard_camera_views() { note_call("reset_onboard_camera_views"); }
void reset_night_vision() { note_call("reset_night_vision"); }
void draw_night_vision_effect() { note_call("draw_night_vision_effect"); }

int32_t view_moves;
int32_t gforce_blackout;

int32_t have_i_lost_control_due_to_gforce() { return gforce_blackout; }

} // namespace skarn
