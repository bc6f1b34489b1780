// source/menus/gamethrd.cpp
#include "source/menus/gamethrd.h"


#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "library/2dvisual/draw2d.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/fragment.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/map2d.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/wrecks.h"
#include "library/debug/debug.h"
#include "library/graphics/block.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/font.h"
#include "library/graphics/loadgfx.h"
#include "library/graphics/screen.h"
#include "library/maths/trig.h"
#include "library/system/keyboard.h"
#include "library/system/mouse.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/ui/repaint.h"
#include "library/ui/screen_stack.h"
#include "library/ui/uoaccess.h"
#include "platform/display.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "source/avionics/autoland.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/hud/hud.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mpcd/mpcd.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/carrier_control.h"
#include "source/drone/deck_crew.h"
#include "source/drone/human_moves.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/humans.h"
#include "source/drone/user_drone.h"
#include "source/drone/notify.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/gameloop.h"
#include "source/initpref.h"
#include "source/menus/combat.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/debugkeys.h"
#include "source/menus/gameflow.h"
#include "source/menus/logs/pilotlog.h"
#include "source/menus/maps/map.h"
#include "source/menus/maps/payload.h"
#include "source/menus/missions/missdata.h"
#include "source/menus/missions/misssel.h"
#include "source/menus/missions/missions.h"
#include "source/menus/multi.h"
#include "source/menus/qstart.h"
#include "source/menus/topten.h"
#include "source/models/engine.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/sound/music.h"
#include "source/sound/sound.h"
#include "source/sound/speech.h"
#include "source/visual.h"
#include "source/warmodel/battle.h"
#include "source/warmodel/target_aquire.h"
#include "source/warmodel/warmodel.h"
#include "source/gameplay/gameplay.h"
#include "source/weapons/weapons.h"
#include "source/weather.h"

namespace skarn {

// Runs one flight as a thread of its own, from take-off until the menus get control back.
// do_takeoff starts game_thread, which saves the cheat flags, sets them for the kind of game,
// builds the flight with initialise_game, sits in game_loop, tears down with deinitialise_game and
// lets hand_over pick the next screen. During loading a timer hook animates dots on the front
// buffer, sharing its pictures with the loader through an atomic state. set_die_flag records how
// the flight ends, and for some codes stops the loop by clearing game_loop_active. The pairs must
// stay in step: forbid and permit, push_keyboard and pop_keyboard, mouse_off and mouse_on, the
// work screen's creation and destruction.
int32_t game_thread_active;
int32_t runway_destroyed;
int32_t runway_damage;
int32_t start_x, start_y, start_z;
uint32_t start_heading, start_pitch, start_roll;
screen_record* work_screen;
int32_t die_flag;
int32_t collision_object;

static constexpr int32_t loading_picture_width = 640, loading_picture_height = 480;

// ---- The loading dots ----------------------------------------------------------------------------

static uint16_t* dots[loading_dot_count];
static int32_t dot_width[loading_dot_count], dot_height[loading_dot_count];
static int32_t dot_countdown;
static int32_t dot_index;

// The hook runs on the timer thread while the loader works: 0 no hook, 1 installed, 2 drawing.
// Removal waits for a drawing hook, so the dots are never freed under it.
static std::atomic<int32_t> dot_hook_state;

// Must run before start_loading_dots, because the hook reads these pointers from its first tick. A
// failed load resets its entry to null, which both the hook and the later free accept.
void load_loading_dots()
{
    for (int32_t i = 0; i < loading_dot_count; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "menuscrn\\dot%02d.bmp", i);
        dots[i] = nullptr;
        if (!load_and_allocate_16bit_graphics(name, &dots[i], &dot_width[i], &dot_height[i]))
            dots[i] = nullptr;
    }
}

// Claims the state by moving it from 1 to 2, so a tick that arrives after removal finds 0 and
// leaves without touching the pictures. The final store back to 1 cannot undo a removal, since
// stop_loading_dots only moves 1 to 0 and never changes a 2.
void cbtest()
{
    int32_t installed = 1;
    if (!dot_hook_state.compare_exchange_strong(installed, 2))
        return;
    if (--dot_countdown <= 0) {
        dot_countdown = loading_dot_period;
        int32_t i = dot_index;
        // The index moves on even when this picture is missing, so a gap costs one period with
        // nothing new drawn and the rhythm holds. With six pictures and 30 ticks each, a full
        // round takes 180 ticks.
        dot_index = (dot_index + 1) % loading_dot_count;
        if (dots[i]) {
            int32_t w = dot_width[i] < loading_dot_width ? dot_width[i] : loading_dot_width;
            int32_t h = dot_height[i] < loading_dot_height ? dot_height[i] : loading_dot_height;
            // The copy is clipped but the stride stays that of the whole picture, in bytes at two
            // per pixel. A picture 50 wide is drawn 43 wide with a stride of 100, so each row
            // still starts at the right place.
            platform::copy_to_front_buffer(loading_dot_x, loading_dot_y, w, h, dots[i], dot_width[i] * 2);
        }
    }
    dot_hook_state.store(1);
}

void start_loading_dots()
{
    // Zero makes the first tick draw at once: the countdown drops to -1, passes the test and is
    // then set to the full period.
    dot_countdown = 0;
    dot_index = 0;
    dot_hook_state.store(1);
    // Installed last, so the first tick already finds the counters reset and the state at 1. The
    // pointer is stored atomically because the timer thread reads it.
    std::atomic_ref<timer_callback>(callback).store(cbtest);
}

void stop_loading_dots()
{
    // Taking the pointer away first stops new calls, but one may already be under way, which the
    // loop below waits out.
    std::atomic_ref<timer_callback>(callback).store(nullptr);
    for (;;) {
        int32_t installed = 1;
        // Succeeds when the hook is idle. On failure the exchange writes the state it found into
        // installed: 0 means no hook was there, so calling this twice does no harm, and 2 means a
        // drawing is in progress, so the loop yields and tries again.
        if (dot_hook_state.compare_exchange_strong(installed, 0) || installed == 0)
            break;
        platform::sleep_ms(0);
    }
    for (int32_t i = 0; i < loading_dot_count; i++) {
        std::free(dots[i]);
        dots[i] = nullptr;
    }
}

// The picture at (0, 0) of the front buffer, which stays the active screen while the flight
// loads; missing, the flight cannot go on.
static void show_loading_picture()
{
    uint16_t* picture = nullptr;
    int32_t width = 0, height = 0;
    if (!load_and_allocate_16bit_graphics("menuscrn\\loading.bmp", &picture, &width, &height))
        debug_log_fatal_long("Couldn't open loading window", __FILE__, __LINE__);
    // The dots are loaded here, while no hook is installed, and whether or not the front buffer
    // can be had below.
    load_loading_dots();
    if (FakeOldScreenFrontBuffer()) {
        int32_t w = width < loading_picture_width ? width : loading_picture_width;
        int32_t h = height < loading_picture_height ? height : loading_picture_height;
        // The last argument is the number of pixels to skip after each row. A picture 800 wide is
        // shown 640 wide and skips 160, while one of 640 or less skips none.
        set_block(0, h, w, 0, picture, width - w);
    }
    std::free(picture);
}

// ---- The die flag ------------------------------------------------------------------------------

void initialise_die_flag()
{
    die_flag = 0;
    collision_object = 0;
}

static bool in_a_deathmatch() { return get_game_flow() == game_flow_deathmatch; }

static void blow_up_player()
{
    if (user_drone)
        blow_up_mobile_object(&user_drone->object, 0);
}

static void fragment_player()
{
    note_call("fragment_3d_object");
    if (user_drone)
        fragment_3d_object(&user_drone->object, user_drone->velocity[0], user_drone->velocity[1],
                           user_drone->velocity[2], 0);
}

// Applies the consequences of a code as well as storing it. A code turned down by a cheat flag
// leaves die_flag at 0, so a later one can still be accepted. Codes 1 and 5 to 8 clear
// game_loop_active here; the others leave it set, and all of those but 9 switch to the crash view.
void set_die_flag(int32_t code)
{
    if (die_flag != 0 || code < 1 || code > 12)
        return;
    switch (code) {
    case 1:
    case 5:
    case 6:
    case 7:
    case 8:
        die_flag = code;
        game_loop_active = 0;
        return;
    case 9:
    case 10:
        die_flag = code;
        if (code == 10)
            set_vek_crash_view_mode();
        return;
    case 11:
        if (invulnerable)
            return;
        die_flag = code;
        set_vek_crash_view_mode();
        return;
    case 2:
    case 4:
        // A collision is stopped by either flag, a weapon kill only by invulnerable. In a
        // deathmatch with crashes turned off, invulnerable is 0 and no_crashes is 1, so code 2 is
        // ignored while code 4 still counts.
        if (invulnerable || (code == 2 && no_crashes))
            return;
        die_flag = code;
        set_vek_crash_view_mode();
        // In a deathmatch the aircraft is neither blown up nor broken apart here for codes 2 and
        // 4.
        if (!in_a_deathmatch()) {
            blow_up_player();
            fragment_player();
        }
        return;
    default:    // 3 and 12
        if (invulnerable || no_crashes)
            return;
        blow_up_player();
        // A deathmatch reports the crash over the network instead of breaking up the aircraft, and
        // skips the surface test, so code 3 stays 3 there even over water.
        if (in_a_deathmatch()) {
            qln_send_game_user_crashed();
        } else {
            fragment_player();
            // Code 3 becomes 12 when the surface under the model lies in the range from river to
            // ocean, both ends included. The range test relies on the water types being
            // consecutive in the enumeration. Without a model the surface is taken as 0.
            int32_t surface = model_vp ? get_surface_type(model_vp->x, model_vp->y) : 0;
            if (code == 3 && surface >= surface_river && surface <= surface_ocean)
                code = 12;
        }
        die_flag = code;
        set_vek_crash_view_mode();
        return;
    }
}

// ---- Flight set-up and release -------------------------------------------------------------------

int32_t is_a_runway_destruction_mission(const waypoint_record* first_waypoint)
{
    int32_t guard = 32000;      // a route holds far fewer; a looped list must not hang the start
    // Both conditions must hold for the same waypoint: a target off the runway or another kind of
    // waypoint on it does not count. A null list gives 0.
    for (const waypoint_record* w = first_waypoint; w && guard-- > 0; w = w->next)
        if (w->type == waypoint_target && get_surface_type(w->x, w->y) == surface_runway)
            return 1;
    return 0;
}

// Takes the first waypoint as the start and aims the aircraft from it towards the second. Without
// a task, a drone or a route, current_waypoint becomes null and the start values keep what they
// held before.
void do_dataxchg()
{
    find_battle_cells();
    find_laser_objects();
    waypoint_record* first = nullptr;
    if (task_record* task = get_user_task()) {
        drone_record* drone = task->first_drone;
        first = drone ? drone->first_waypoint : nullptr;
        set_current_waypoint(first);
        set_current_drone(drone);
    }
    current_waypoint = first;
    if (!first)
        return;
    start_x = first->x;
    start_y = first->y;
    start_z = first->z;
    const waypoint_record* second = first->next;
    // The heading comes from the offset to the second waypoint: from (1000, 2000) to (1000, 5000)
    // the call gets 0 and 3000. A route of one waypoint has no direction and gets 0.
    start_heading = second ? iarctan360f(second->x - start_x, second->y - start_y) : 0;
    start_pitch = 0;
    start_roll = 0;
    // The flight begins at the first waypoint, so the one to steer for is the second. On a route
    // of one waypoint the first stays current.
    if (second)
        current_waypoint = first->next;
}

// Builds everything the flight needs while the loading picture is up. The caller must already have
// chosen the cheat flags and set game_visual_init.flags, because the visual system is initialised
// from that record here.
void initialise_game()
{
    turn_all_lights_off();
    work_screen = create_screen(cockpit_screen_w, cockpit_screen_h);
    set_active_screen(work_screen);
    // Also loads the dots, so it has to come before start_loading_dots.
    show_loading_picture();
    set_text_colour(1);
    set_text_font(&standard_3x5);
    text_x_position = 0;
    text_y_position = 0;
    start_loading_dots();
    game_loop_active = 1;
    play_ab_on_speech = 1;
    play_ab_off_speech = 0;

    initialise_static_objects();
    remove_destroy_objects();
    initialise_skarn_fault_status();
    initialise_comms_panel();
    initialise_controls();
    initialise_view_mode();
    initialise_3d_visual(&game_visual_init);
    // The shapes may have been loaded afresh: their names and strengths come from the weapon tables.
    patch_3d_object_headers();
    initialise_war_model();
    initialise_carrier_controller_data();
    initialise_drones();
    setup_drone_notify_lists();
    initialise_debug_information();
    initialise_die_flag();
    initialise_camera_drone();
    setup_morv_drone();
    store_morv_weapons();
    reinitialise_wingmen_drones();
    initialise_flight_model();
    initialise_avionics_systems();
    initialise_flight_plan_extents();
    set_view_mode(home_view_mode);
    initialise_keys();
    initialise_hud_display();
    initialise_mpcd_display();
    init_gforce_faders();
    initialise_3d_palette();
    initialise_cockpit_dials();
    initialise_virtual_cockpit();
    print_text_string(".");
    turn_on_lights();
    shoe_horn_user_object_routine_into_3d_visual(articulate_because_visible);
    initialise_bill();
    init_human_shared_data();
    init_mine_waypoints();
    init_recon_data();
    init_laser_bomb_data();
    init_atarget_designate_time();
    set_drone_dependent_waypoints();
    compile_EWR_threats();
    set_current_rotor_sound(-1);
    reset_virtual_cockpit();

    // A quick start takes the weather and time chosen on its screen, and a deathmatch takes them
    // from the network game. Other flows keep what is set already; reset_new_weather follows in
    // all cases.
    if (get_game_flow() == game_flow_quick_start) {
        set_new_weather(quickstart_weather);
        fudge_time_of_day(quickstart_time_of_day);
    } else if (get_game_flow() == game_flow_deathmatch) {
        qln_set_deathmatch_atmospherics();
    }
    reset_new_weather();

    stop_loading_dots();
    EndFakeOldScreenFrontBuffer();
}

// The front end's objects go back to how the screens after a flight expect them; an object of
// a screen not built yet is skipped.
static void show_object(ui_object* object, int32_t shown)
{
    if (object)
        set_object_displayable(object, shown);
}

void deinitialise_game()
{
    map_palette_start_colour = 99;
    // The work screen is made active again so that the clear and the download act on it, and it is
    // destroyed only after both.
    set_active_screen(work_screen);
    clear_screen(0);
    down_load_screen();
    destroy_screen(work_screen);
    work_screen = nullptr;
    update_hud_prefs();
    deinitialise_3d_visual();
    deinitialise_cockpits();
    deinitialise_mfds();
    deinit_gforce_faders();
    deinitialise_view_mode();
    deinitialise_war_model();
    DeleteCurrentPayload();
    // These calls set the default state of the front end. hand_over runs afterwards and may change
    // some of it, as when it hides the map's exit button.
    show_object(world_screen_europe_button, 1);
    show_object(world_screen_korea_button, 1);
    show_object(world_remote_controlled_box, 0);
    show_object(mission_selection_load_button, 1);
    if (mission_selection_list)
        set_object_interaction(mission_selection_list, 1);
    show_object(mission_remote_controlled_box, 0);
    show_object(map_tool_box, 1);
    show_object(map_takeoff_button, 1);
    show_object(map_exit_button, 1);
    show_object(map_debrief_exit_button, 1);
    show_object(map_remote_controlled_box, 0);
    deinitialise_carrier_controller_data();
}

// ---- The flight thread ---------------------------------------------------------------------------

// The cheat flags a flight starts with, by game flow; flows without a row keep what they have.
static void set_cheat_flags(int32_t flow)
{
    switch (flow) {
    case game_flow_quick_start: {
        // A button whose screen was never built counts as off, here and in the training case.
        int32_t on = invincible_word_button && get_object_on(invincible_word_button) ? 1 : 0;
        // The one toggle drives all three flags, so with it on, codes 2, 3, 4, 11 and 12 are
        // turned down by set_die_flag.
        invulnerable = invincible = no_crashes = on;
        infinite_weapons = infinite_fuel = 1;
        break;
    }
    case game_flow_training: {
        int32_t crashes_off = shared_training_no_crashes_button && get_object_on(shared_training_no_crashes_button);
        invulnerable = invincible = no_crashes = crashes_off ? 1 : 0;
        infinite_weapons =
            shared_training_infinite_weapons_button && get_object_on(shared_training_infinite_weapons_button) ? 1 : 0;
        infinite_fuel = 0;
        break;
    }
    case game_flow_single_missions:
        invulnerable = invincible = no_crashes = infinite_weapons = infinite_fuel = 0;
        break;
    case game_flow_deathmatch:
        invulnerable = invincible = 0;
        // The first preference is inverted: 0 turns crashes off and any other value leaves them
        // on. The second is copied as it stands.
        no_crashes = qln_game_prefs[0] == 0 ? 1 : 0;
        infinite_weapons = qln_game_prefs[1];
        infinite_fuel = 1;
        break;
    default:
        break;
    }
}

// Chooses what the player sees next by the kind of network game. no_debriefing matters only when
// qlnet_game is 0; the other cases decide without it.
static void hand_over(int32_t no_debriefing)
{
    switch (qlnet_game) {
    case 0:
        if (!no_debriefing) {
            do_debrief();
            break;
        }
        restore_music();
        debrief_restore_ground_objects();
        // Only a value of 1 enters the score, so an invincible quick start, which has 3, skips the
        // top ten.
        if (quick_start_flags_required == 1) {
            record_quick_start_score(quick_start_score);
            do_top_ten();
        }
        if (hack_for_quib) {
            // Cleared before the pop, so one request closes one screen.
            hack_for_quib = 0;
            pop_screen_dark();
        }
        break;
    case 3:
    case 4:
    case 10:
        show_object(map_exit_button, 0);
        show_object(map_debrief_exit_button, 1);
        do_debrief();
        break;
    case 5:
        qln_end_game();
        break;
    case 6:
        if (mp_session_screen)
            push_screen(mp_session_screen);
        break;
    default:
        break;
    }
}

void game_thread()
{
    // 1. The cheat flags as the menus left them: the flight's own come back at its end.
    forbid();
    // The order must match the flags array at the end, which restores them by index. They are read
    // before set_cheat_flags overwrites them.
    const int32_t saved_flags[] = {invulnerable, invincible, no_crashes, infinite_weapons, infinite_fuel};
    game_thread_active = 1;
    target_track_mode = 0;

    initialise_weapons();
    reinitialise_skarn_weapons();
    set_priority(1);
    save_and_stop_music();

    // 3. A campaign or command game keeps the wrecks and objects already loaded.
    int32_t flow = get_game_flow();
    if (flow == game_flow_campaign || flow == game_flow_command_game) {
        setup_wreck_ptr();
        // Clears just this bit and leaves the others, before initialise_game passes the record to
        // initialise_3d_visual.
        game_visual_init.flags &= static_cast<uint8_t>(~visual_init_shapes);
    } else {
        initialise_wrecks();
        initialise_ground_objects();
        initialise_static_objects();
    }
    set_cheat_flags(flow);
    int32_t no_debriefing = flow == game_flow_quick_start || flow == game_flow_deathmatch ||
                            flow == game_flow_capture_the_flag;
    if (flow == game_flow_training || flow == game_flow_single_missions)
        add_log_mission(current_log, get_map(), flow, mission_sub_type, current_mission_number);

    sleep_on(&game_thread_active);
    mouse_off();
    push_keyboard();
    clear_debrief_record();
    set_res_to_frontend_res();

    initialise_game();
    qln_start_game();
    runway_damage = 0;
    // Read after initialise_game, which sets up the player's drone. Without a drone the list is
    // null, the test gives 0 and runway_destroyed becomes 1, as on a route that attacks no runway.
    const waypoint_record* first = user_drone ? user_drone->first_waypoint : nullptr;
    runway_destroyed = is_a_runway_destruction_mission(first) ? 0 : 1;
    do_dataxchg();
    initialise_3d_palette();
    initialise_quick_start_score();

    // The switch to the cockpit's resolution waits until loading is over, since the loading
    // picture is laid out for 640 by 480. The mouse area is reset after this switch and again
    // after the one back.
    SelectDeviceAndMode(DDGet3DDeviceNum(), cockpit_screen_w, cockpit_screen_h, 16);
    DDSetZBufferStatus(1);
    reset_mouse_area();
    add_chimney_smoke_emitters();

    game_loop();

    DDSetZBufferStatus(0);
    SelectDeviceAndMode(DDGet3DDeviceNum(), 640, 480, 16);
    // Must come before hand_over, which pushes or changes the very screens whose objects this puts
    // back.
    deinitialise_game();
    pop_keyboard();
    reset_mouse_area();
    repaint_area(0, 0, video_screen_width, video_screen_height, 1);
    platform::trace("flight ended, die code %d", die_flag);

    hand_over(no_debriefing);

    redraw_map_waypoint();
    initialise_3d_palette();
    mouse_on();
    // Cleared before permit, so a thread that gets to run again already sees that no flight is
    // active.
    game_thread_active = 0;
    permit();
    fade_in();

    // 15. All five flags come back, so that one flight's cheat never reaches the next.
    int32_t* flags[] = {&invulnerable, &invincible, &no_crashes, &infinite_weapons, &infinite_fuel};
    for (int32_t i = 0; i < 5; i++)
        *flags[i] = saved_flags[i];
    read_forces_type();
    set_mouse_pointer(mp_arrow);
}

void do_takeoff() { create_thread("Game Thread", game_thread, game_thread_stack_size); }

// Ignores the key and returns 1.
int32_t do_help_in_game(int32_t) { return 1; }

void register_help_keys() { register_key(0x3B, do_help_in_game); }

} // namespace skarn
