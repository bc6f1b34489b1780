// source/avionics/viewmode.cpp
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "library/2dvisual/draw2d.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/fx/hudglass.h"
#include "library/graphics/screen.h"
#include "library/system/keyboard.h"
#include "source/avionics/cockpit.h"
#include "source/gameloop.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/visual.h"

namespace skarn {

int32_t view_mode;
int32_t in_cockpit = 1;

int32_t get_view_mode()
{
    return view_mode;
}



int32_t home_view_mode;
int32_t world_view_on = 1;
uint32_t crash_timer;
int32_t night_vision;

void set_view_mode(int32_t mode)
{
    note_call("set_view_mode");
    view_mode = mode;
}

// The crash view holds until its timer has run 8 s; then a flight that is not networked ends.
static void time_crash_view()
{
    if (view_mode != crash_view || crash_timer >= 0x7FFFFFFFu)
        return;
    crash_timer += static_cast<uint32_t>(delta_time / 8);
    if (crash_timer < 0x7FFFFFFFu)
        return;
    crash_timer = 0x7FFFFFFF;
    if (qlnet_game == 0)
        game_loop_active = 0;
}

// Until the cockpit and the cameras are built every view is the pilot's front view without
// its cockpit: the world from the player's own viewpoint over the whole cockpit screen.
static void draw_pilot_front_view()
{
    set_3d_viewport(0, 0, cockpit_screen_w, cockpit_screen_h);
    set_view_fov(55.0);
    game_visual_config.flags &= static_cast<uint16_t>(~visual_own_object);
    game_visual_config.more_flags |= visual_pilot_eye;
    set_3d_visual_configuration(&game_visual_config);
    if (model_vp && world_view_on) {
        // The front view looks from the panoramic cockpit's head.
        draw_3d_visual(view_mode == 0 ? &head_vp : model_vp);
        return;
    }
    // No aircraft of the player's to look from: a black picture under the overlays.
    if (!FakeOldScreen())
        return;
    clear_screen(0);
    EndFakeOldScreen();
}

void update_view_mode()
{
    note_call("update_view_mode");
    game_visual_config.more_flags &= static_cast<uint16_t>(~visual_pilot_eye);
    time_crash_view();
    set_hud_glass(0, 0, 0, 0);
    if ((view_mode == 0 || view_mode == 3) && model_vp)
        process_virtual_cockpit();
    draw_pilot_front_view();
}

void set_vek_crash_view_mode()
{
    note_call("set_vek_crash_view_mode");
    if (!game_loop_active)
        return;
    view_mode = crash_view;
    crash_timer = 0;
}

void set_drone_view_mode(int32_t view)
{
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
void register_view_mode_keys()
{
    note_call("register_view_mode_keys");
    register_key(59, set_pilot_front_view_mode);    // F1
}
void initialise_camera_drone() { note_call("initialise_camera_drone"); }
void reset_onboard_camera_views() { note_call("reset_onboard_camera_views"); }
void reset_night_vision() { note_call("reset_night_vision"); }
void draw_night_vision_effect() { note_call("draw_night_vision_effect"); }
void generate_view_viewport_positions() { note_call("generate_view_viewport_positions"); }

int32_t set_pilot_front_view_mode(int32_t)
{
    cockpit_visible = 1;
    set_view_mode(0);
    return 1;
}

// A check view entered while the game loop runs.
static int32_t enter_check_view(int32_t view)
{
    if (game_loop_active)
        set_view_mode(view);
    return 1;
}

int32_t set_check_view_5(int32_t) { return enter_check_view(13); }
int32_t set_check_view_7(int32_t) { return enter_check_view(14); }
int32_t set_check_view_11(int32_t) { return enter_check_view(16); }
int32_t set_check_view_13(int32_t) { return enter_check_view(15); }

int32_t view_moves;
int32_t gforce_blackout;

int32_t have_i_lost_control_due_to_gforce() { return gforce_blackout; }

} // namespace skarn
