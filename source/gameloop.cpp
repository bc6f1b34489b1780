// source/gameloop.cpp
#include "source/gameloop.h"

#include <cstdio>

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/poly2d.h"
#include "library/2dvisual/viewport.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/nightvis.h"
#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/direct3d/d3dscene.h"
#include "library/fx/hudglass.h"
#include "library/fx/overlay.h"
#include "library/fx/wakes.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/maths/random.h"
#include "library/sound/dsound.h"
#include "library/system/dinput.h"
#include "library/system/keyboard.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "platform/timer.h"
#include "source/avionics/avionics.h"
#include "source/avionics/cockpit.h"
#include "source/avionics/comms.h"
#include "source/avionics/faults.h"
#include "source/avionics/ilsbeacn.h"
#include "source/avionics/tacan.h"
#include "source/avionics/mfd/mfd.h"
#include "source/avionics/mfd/flir.h"
#include "source/avionics/mfd/video.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"
#include "source/controls.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/user_drone.h"
#include "source/drone/user_controls.h"
#include "source/drone/steam.h"
#include "source/drone/task.h"
#include "source/drone/waypoint.h"
#include "source/drone/wingman.h"
#include "source/gameplay/gameplay.h"
#include "source/menus/debugkeys.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/missions/missions.h"
#include "source/models/model.h"
#include "source/qlnet/qlnet.h"
#include "source/sound/gamefx.h"
#include "source/sound/sound.h"
#include "source/sound/speech.h"
#include "source/startup.h"
#include "source/visual.h"
#include "source/warmodel/warmodel.h"
#include "source/weapons/weapons.h"
#include "source/weather.h"

namespace skarn {

// Runs a flight from the resets in start_game_loop to the stopping of its sounds. A normal frame
// measures its length, handles keys and controls, runs simulation_step once for each unit of time
// acceleration, draws, and ends in frame_tail. The subsystems read the frame's length from the
// globals frame_ticks, frame_time and delta_time, so these must be set before the steps run. Pause
// and the quit question can hold the loop inside a frame, and both throw away the ticks that pass
// meanwhile. Clearing game_loop_active ends the flight once the current frame is finished.
int32_t game_clock_time;
double frame_time;
int32_t frame_ticks;
int32_t delta_time;
double frame_rate;
double average_frame_rate;
int32_t num_frames;
int32_t frame;
// The speed chosen by the player: 1, 2, 4 or 8. game_loop copies it to acceleration after the keys
// are handled, and that copy sets how many steps the frame runs.
int32_t accelerated_time = 1;
int32_t acceleration = 1;
// Number of the simulation step within the frame, counted from 0; it is back at 0 while the frame
// is drawn.
int32_t quick_frame;
// Frames beyond the first three that are also run with zero length at the start of a flight.
int32_t advance_frames;

int32_t game_loop_active;
int32_t game_loop_really_active;
int32_t game_paused;
int32_t pause_cheat;
int32_t prompt_for_game_quit;
int32_t quit_confirm_key = key_y;
int32_t quit_deny_key = key_n;
// Clearing this skips the flip of one frame only, as frame_tail sets it again straight after the
// test.
int32_t draw_frame;
int32_t fps_counter;
// A request for a new display mode: frame_tail carries it out after the flip, then clears
// res_change.
int32_t res_change, res_x, res_y, res_bp;
int32_t game_mode;
int32_t connection_mode;
int32_t product_number;
int32_t following_mate;
int32_t control_mode;

int32_t number_of_humans_boarded;
int32_t number_of_humans_deployed;
int32_t recon_reached_count;
int32_t do_not_exceed_map_sector_scan;

// Optional, and may be null. It is called at the start and end of each frame, and on each idle
// pass while a pause or the quit question waits for a key.
game_loop_hook_function game_loop_hook;

// In the scale of delta_time, where a whole second is 2147483647.
static constexpr int32_t half_a_second = 0x40000000;
static constexpr uint16_t night_vision_scheme = 1 << 11;    // of game_visual_config's render switches
static constexpr int32_t key_press = 1;                     // event type

static int32_t take_off_cue_played;

static void call_hook(game_loop_hook_point point)
{
    if (game_loop_hook)
        game_loop_hook(point);
}

// The next event, waiting for one in 1 ms sleeps while the queue is empty.
static void wait_for_event(event_record* e)
{
    while (!get_event(e)) {
        call_hook(hook_wait);
        platform::sleep_ms(1);
    }
}

static void empty_event_queue()
{
    event_record e;
    while (get_event(&e)) {}
}

// The flight stops, giving the processor to the other threads, until the window is active again.
static void wait_for_app_active()
{
    permit();
    sleep_on(&app_active);
    forbid();
}

// The switch is set or cleared afresh on each call, so a change of view takes effect without
// further bookkeeping. game_loop puts the whole configuration back at the end, so the bit does not
// outlast the flight.
static void set_night_vision_scheme()
{
    if (night_vision && is_viewmode_affected_by_night_vision(view_mode))
        game_visual_config.flags |= night_vision_scheme;
    else
        game_visual_config.flags &= static_cast<uint16_t>(~night_vision_scheme);
}

static void read_joystick_if_used()
{
    if (control_input_type != 1 && num_joystick_axes() > 1)
        read_joystick_device();
}

// ---- Timing ----------------------------------------------------------------------------------

void preamble()
{
    // A tick is 1/200 s. 10 ticks give a frame_time of 0.05, a delta_time of 107374182 and a
    // frame_rate of 20.
    int32_t ticks = get_delta_ticks();
    frame_time = ticks * 0.005;
    frame_ticks = ticks;
    delta_time = static_cast<int32_t>(frame_time * 2147483647.0);
    frame_rate = 1.0 / frame_time;
    // Average since the clock started: 300 frames by clock time 2000 (10 s) give 30. The clock is
    // still 0 on the first measured frame, hence the test.
    average_frame_rate = game_clock_time ? num_frames * 200.0 / game_clock_time : 0.0;
    num_frames++;
}

// Stands in for preamble on the opening frames. The ticks since the last reading are fetched and
// dropped, so time spent on setting up is not charged to the flight. The frame has no length, so
// frame_rate gets a fixed value instead of a division by zero.
void unamble()
{
    frame_ticks = 0;
    get_delta_ticks();
    frame_time = 0.0;
    frame_rate = 5.0;
    delta_time = 0;
    game_clock_time = 0;
    average_frame_rate = 0.0;
    num_frames++;
}

// The frame's own ticks rather than frame_time x 200 truncated, which loses a unit on some
// lengths (58, 116) and lets the clock drift from the model's time.
void update_time()
{
    record_time_elapsed(frame_ticks);
    // Added as unsigned because signed overflow is undefined in C++.
    game_clock_time = static_cast<int32_t>(static_cast<uint32_t>(game_clock_time) + static_cast<uint32_t>(frame_ticks));
}

// ---- Keys --------------------------------------------------------------------------------------

int32_t quit_game_loop(int32_t)
{
    // A network game ends without a question, and the server also sends the quit to the others. A
    // single player only raises prompt_for_game_quit here; the question itself comes at the end of
    // draw_flight_frame.
    if (qlnet_game) {
        if (i_am_server) {
            qln_reason_for_quit = 2;
            qln_send_game_quit();
        } else {
            qln_reason_for_quit = 4;
        }
        game_loop_active = 0;
        die_flag = 1;
        return 1;
    }
    prompt_for_game_quit = 1;
    return 1;
}

// Ends the flight as the network branch of quit_game_loop does, but sets no reason and sends
// nothing.
void multi_player_quit_game()
{
    game_loop_active = 0;
    die_flag = 1;
}

// Handles both Tab and Escape. Tab steps through 1, 2, 4, 8 and back to 1; Escape returns to 1 at
// once. In a network game the key is taken but has no effect.
int32_t change_accelerated_time(int32_t key_code)
{
    if (qlnet_game)
        return 1;
    if ((key_code & 0xFF) == key_escape)
        accelerated_time = 1;
    else
        accelerated_time = accelerated_time >= 8 ? 1 : accelerated_time * 2;
    return 1;
}

void register_game_loop_keys()
{
    register_key(KEY_CTRL | key_q, quit_game_loop);
    register_key(key_tab, change_accelerated_time);
    register_key(key_escape, change_accelerated_time);
}

void register_pause_keys()
{
    register_key(KEY_CTRL | key_p, game_pause);
    register_key(key_backslash, game_pause);
}

void initialise_keys()
{
    register_debug_keys();
    register_visual_detail_keys();
    register_pause_keys();
    register_game_loop_keys();
    register_flight_model_keys();
    register_user_drone_keys();
    register_view_mode_keys();
    register_cockpit_keys();
    register_avionics_keys();
    register_mfd_keys();
    register_weapons_keys();
    register_wingman_control_keys();
    qln_register_qln_chat_keys();
}

// Looks at the keys held now and not at the event queue, so it needs no dispatching of events.
// Ctrl with Escape or Q, or Alt with X, counts as an abort.
int32_t check_for_user_abort()
{
    bool ctrl = check_key(29), alt = check_key(56);
    if (ctrl && (check_key(key_escape) || check_key(key_q)))
        return 1;
    return alt && check_key(key_x) ? 1 : 0;
}

// ---- Events, pause and the quit question -------------------------------------------------------

void process_events()
{
    // The first 10 s of an electrical failure, and again after 10 minutes of total shutdown,
    // leave only the keys that are no aircraft controls.
    bool dead = false;
    if (skarn_fault_bit(fault_electrical)) {
        int32_t since_failure = game_clock_time - electrical_failure_start_time;
        int32_t since_shutdown = game_clock_time - total_shutdown_start_time;
        // Both times are in ticks. If failure and shutdown both start at 5000, the aircraft keys
        // are dead up to 7000, work from 7001 to 124999 and are dead again from 125000.
        dead = !(since_failure > 2000 && since_shutdown < 120000);
    }
    event_record e;
    while (get_event(&e)) {
        if (e.type != key_press)
            continue;
        // The event has already left the queue, so a key pressed during the failure is lost and
        // not acted on later.
        if (dead && is_aircraft_control_key(e.z))
            continue;
        do_key_event(&e);
    }
    // Held keys are dispatched apart from the events, so they must be told of the failure
    // separately.
    dispatch_down_keys(dead ? 1 : 0);
}

// With control_input_type other than 1, wait_for_space_bar_release is cleared only once both
// button 0 and the space bar are up. game_loop tests the space bar alone for type 1.
void do_control_input()
{
    if (control_input_type != 1 && button_down(0))
        return;
    if (!check_key(key_space))
        wait_for_space_bar_release = 0;
}

void display_paused_graphics() { draw_info_text_on_back_buffer(get_locale_string(2), GetRGBColour(0, 170, 255)); }

// The pause dims and brightens the display; each level is noted so that its steps can be seen.
static void set_pause_brightness(double brightness)
{
    char value[16];
    std::snprintf(value, sizeof value, "%.2f", brightness);
    note_call("SetGammaAndBrightness", value);
    SetGammaAndBrightness(gamma, static_cast<float>(brightness));
}

// Rebuilds the picture when the window becomes active during a pause, at 0.5, the level on which
// the fade ended.
static void redraw_frozen_scene()
{
    draw_3d_visual(&vp);
    display_paused_graphics();
    set_pause_brightness(0.5);
    draw_virtual_cockpit();
    DDFlip();
}

// Acts in one of three ways. A network game refuses with a message; with pause_cheat set,
// game_paused is toggled and the loop goes on with paused_frame; otherwise, in game_mode 0 only,
// the call stays here until P or backslash is pressed, holding up the whole frame.
int32_t game_pause(int32_t)
{
    if (qlnet_game) {
        add_qln_message("You can't pause in a multi player game");
        return 1;
    }
    if (pause_cheat) {
        game_paused = !game_paused;
        return 1;
    }
    if (game_mode != 0)
        return 1;
    pause_all_sound();
    empty_event_queue();
    display_paused_graphics();
    DDFlip();
    // 51 levels from 1.0 down to 0.5 in steps of 0.01; i = 10 gives 0.90.
    for (int32_t i = 0; i <= 50; i++)
        set_pause_brightness(1.0 - i * 0.02 * 0.5);
    for (;;) {
        event_record e;
        if (!get_event(&e)) {
            // The window's state is looked at only when the queue is empty, so events already
            // waiting are dealt with first.
            if (!read_flag(app_active)) {
                wait_for_app_active();
                redraw_frozen_scene();
                continue;
            }
            call_hook(hook_wait);
            platform::sleep_ms(1);
            continue;
        }
        // Only the low byte is compared, so P ends the pause with or without Ctrl.
        if (e.type == key_press && ((e.z & 0xFF) == key_p || (e.z & 0xFF) == key_backslash))
            break;
    }
    // Starts at 49 because the display already stands at the level for 50.
    for (int32_t i = 49; i >= 0; i--)
        set_pause_brightness(1.0 - i * 0.02 * 0.5);
    set_pause_brightness(1.0);
    empty_event_queue();
    // Drops the ticks of the pause, which would otherwise be counted in the length of the next
    // frame.
    get_delta_ticks();
    resume_all_sound();
    return 1;
}

// Holds the frame until the question is answered. A yes goes to set_die_flag and leaves
// prompt_for_game_quit set until the next start_game_loop; a no clears it, or the question would
// return on the next frame.
void check_for_quit_game()
{
    if (die_flag == 1 || (die_flag && !qlnet_game))
        return;
    reset_screen_extent();
    // While minimised the question is not drawn, but the wait for an answer still begins.
    if (!read_flag(minimised)) {
        display_quit_yn_graphics();
        DDFlip();
    }
    pause_all_sound();
    empty_event_queue();
    // Only an answer sent from now on is read.
    platform::trace("quit question asked");
    for (;;) {
        event_record e;
        wait_for_event(&e);
        if (e.type != key_press)
            continue;
        // Comparing low bytes lets the answer count whatever modifier is held with it.
        if ((e.z & 0xFF) == (quit_confirm_key & 0xFF)) {
            set_die_flag(1);
            break;
        }
        if ((e.z & 0xFF) == (quit_deny_key & 0xFF)) {
            prompt_for_game_quit = 0;
            break;
        }
    }
    empty_event_queue();
    get_delta_ticks();
    resume_all_sound();
}

// ---- The simulation step -----------------------------------------------------------------------

void process_game_mode()
{
    if (get_game_flow() == game_flow_deathmatch)
        qln_process_deathmatch_game();
    // Modes 0 and 3 move the drones and rearm after landing, 2 and 6 only move the drones, and 1,
    // 4 and 5 do nothing here. A new mode needs a case of its own or it reaches the fatal log.
    switch (game_mode) {
    case 0:
    case 3:
        update_drones();
        // landed_for_20sec is compared as a clock time, not a duration. Clearing
        // first_reload_since_landing keeps the weapons from being restored again on every later
        // step.
        if (skarn_landed && game_clock_time > landed_for_20sec && first_reload_since_landing) {
            restore_morv_weapons();
            first_reload_since_landing = 0;
        }
        break;
    case 2:
    case 6:
        update_drones();
        break;
    case 1:
    case 4:
    case 5:
        break;
    default:
        debug_log_fatal_long("unknown game_mode", __FILE__, __LINE__);
    }
}

void play_pilot_start_sound()
{
    if (!user_drone || !user_drone->first_waypoint)
        return;
    const waypoint_record* first = user_drone->first_waypoint;
    // The draw succeeds for 6 to 9, four times in ten. A low start that fails it still goes on to
    // the carrier test, so a carrier take-off may get the radio sample instead.
    if (first->z < 2560 && rand() % 10 > 5)
        play_delayed_sound_effect(204, 400, 0, 0);
    else if (first->type == waypoint_carrier_takeoff && user_drone->position.z <= 17920)
        play_random_radio_sample(-1, 51, 0, 3);
}

// One simulation step: the frame's whole time for every subsystem but the flight model, which

// The trace of the flight model's steps: each call's frame_time and delta_time.
static void note_model_step()
{
    char values[48];
    std::snprintf(values, sizeof values, "%.9g %d", frame_time, delta_time);
    note_call("update_flight_model", values);
}

// takes it in count steps of step_delta.
static void simulation_step(int32_t count, int32_t step_delta, double step_frame_time)
{
    // The clock moves first, so the rest of the step sees the new time. Each step adds the whole
    // frame: at acceleration 4, a frame of 10 ticks moves the clock by 40.
    update_time();
    if (!(skarn_condition & condition_pilot_ejected))
        update_controls();
    process_game_mode();
    int32_t whole_delta = delta_time;
    double whole_frame_time = frame_time;
    // update_flight_model is called without arguments, so the shorter step is handed over in the
    // globals. They must be put back afterwards, or the later systems and the next step would run
    // on a fraction of the frame.
    delta_time = step_delta;
    frame_time = step_frame_time;
    for (int32_t i = 0; i < count; i++)
        if (!following_mate && !auto_pilot_enabled) {
            note_model_step();
            update_flight_model();
        }
    delta_time = whole_delta;
    frame_time = whole_frame_time;
    update_chaff_flares();
    // Repeated on every step while landed, and placed before update_weapons so that it runs with
    // no weapon selected or armed.
    if (skarn_landed) {
        current_weapon = 0;
        armed = 0;
        currently_armed_pod = -1;
    }
    update_weapons();
    update_war_model();
    update_avionics_systems();
    handle_wheels_touching_ground();
    update_comms_panel();
    update_3d_visual(delta_time);
}

// The order of the calls matters: the cockpit follows the view and the weather, and the blinding,
// night vision and g-force effects follow the cockpit. The night vision switch is brought up to
// date before update_view_mode.
static void draw_flight_frame()
{
    Flir__update(global_flir());
    draw_mfd_3d_displays();
    set_night_vision_scheme();
    update_g_force_effects();
    draw_avionics_displays();
    update_view_mode();
    iterate_game_object_sounds();
    met_draw_weather();
    draw_virtual_cockpit();
    call_all_weather_effects_after_pit();
    draw_blinded_effect();
    draw_night_vision_effect();
    draw_gforce_effects();
    display_debug_information();
    qln_display_chat_stuff();
    display_carrier_accident_graphics();
    // Asked last, so the question appears over a finished picture.
    if (prompt_for_game_quit)
        check_for_quit_game();
}

// The frame of a pause made with pause_cheat. No simulation_step runs, so the clock, drones and
// weapons stand still while controls and views go on. process_events must stay here, as the key
// that ends this pause arrives through it.
static void paused_frame()
{
    SetGammaAndBrightness(gamma, 0.5f);
    update_controls();
    process_events();
    read_joystick_if_used();
    update_3d_visual(delta_time);
    draw_mfd_3d_displays();
    set_night_vision_scheme();
    update_view_mode();
    draw_blinded_effect();
    draw_avionics_displays();
    met_draw_weather();
    draw_virtual_cockpit();
    draw_night_vision_effect();
    draw_gforce_effects();
}

static void take_off_cue()
{
    if (take_off_cue_played || !user_drone || !user_drone->first_waypoint)
        return;
    // Only for a route whose first waypoint has height 0, and once per flight, when the clock
    // passes the drone's start_time.
    if (user_drone->first_waypoint->z == 0 && game_clock_time > user_drone->start_time) {
        play_cockpit_effect(49);
        take_off_cue_played = 1;
    }
}

// Steps 13 to 16, for paused frames too.
static void frame_tail(int64_t frame_start)
{
    // Cleared after the drawing, so that each frame counts its own polygons.
    polygons_per_frame = 0;
    polycount = 0;
    frame++;
    process_sound_queue();
    update_drone_dependent_waypoints();
    int64_t frame_end = platform::performance_counter();
    if (fps_counter || accelerated_time != 1) {
        if (FakeOldScreen()) {
            if (accelerated_time != 1)
                draw_accelerated_time();
            if (fps_counter) {
                // The time is taken before DDFlip, so waiting for the flip is left out of the
                // figure: 0.02 s of work shows as 50.00.
                double seconds = static_cast<double>(frame_end - frame_start) / platform::performance_frequency();
                char text[40];
                std::snprintf(text, sizeof text, "fps = %.2f", seconds > 0.0 ? 1.0 / seconds : 0.0);
                text_x_position = 0;
                text_y_position = 0;
                set_text_font(&rgb_5x9);
                set_text_colour(GetRGBColour(255, 255, 255));
                print_text_string(text);
            }
            EndFakeOldScreen();
        }
    }
    if (draw_frame)
        DDFlip();
    draw_frame = 1;
    // frame was raised above, so 1 means that the first frame has just been completed.
    if (frame == 1)
        platform::trace("flight started");
    if (res_change) {
        SelectDeviceAndMode(DDGet3DDeviceNum(), res_x, res_y, res_bp);
        res_change = 0;
    }
}

// These globals keep their values from one flight to the next, so whatever must start afresh is
// reset here, before the first frame.
static void start_game_loop()
{
    wobble_cockpit_now(0, 0, 1, 1.0);
    add_monitor("Global Time", 0, 0);
    add_monitor("Acceleration", 0, 0);
    game_clock_time = 0;
    num_frames = 0;
    number_of_humans_boarded = 0;
    number_of_humans_deployed = 0;
    recon_reached_count = 0;
    advance_frames = 0;
    first_time_random_message_played = 0;
    prompt_for_game_quit = 0;
    autoland_on = 0;
    game_paused = 0;
    accelerated_time = 1;
    do_not_exceed_map_sector_scan = game_visual_config.visual_range;
    qln_init_messages();
    start_jet_sound();
    start_afterburner_sound();
    set_afterburner_sound_volume(1);
    initialise_sound_queue();
    reset_all_sounds();
    // The list is emptied before the beacons are searched for, so none from an earlier flight stay
    // in it.
    tacan_beacon_list__clear();
    find_tacan_beacons_from_map_data_and_initialise_them();
    cursor_control_mfd = 0;
    initialise_airfield_number();
    carrier_accident = 0;
    // The key follows the language of the question: O in French, J in German and Y otherwise. The
    // key for no is N in all of them.
    quit_confirm_key = product_language == 3 ? key_o : product_language == 4 ? key_j : key_y;
    quit_deny_key = key_n;
    setup_killed_drones_in_task_list(get_first_task());
    setup_killed_gameplay_drones();
    reset_ingame_mouse();
    reset_onboard_camera_views();
    reset_night_vision();
    play_pilot_start_sound();
    take_off_cue_played = 0;
    frame = 0;
    // Set last, so that it marks a loop whose set-up is complete; game_loop clears it as soon as
    // the loop ends.
    game_loop_really_active = 1;
}

void game_loop()
{
    // A full copy, put back at the end, so changes made to the configuration during the flight are
    // undone.
    visual_configuration_record saved_config = game_visual_config;
    start_game_loop();
    while (game_loop_active) {
        if (!read_flag(app_active))
            wait_for_app_active();
        call_hook(hook_frame_start);
        update_ingame_mouse();
        int64_t frame_start = platform::performance_counter();
        check_for_weird_win95_keyboard_problem();
        if (game_paused) {
            paused_frame();
            frame_tail(frame_start);
            call_hook(hook_frame_end);
            continue;
        }
        update_new_weather();
        reset_night_vision_fx();
        construct_skarn_drone(user_drone);
        // Frames 0, 1 and 2 always have zero length, which holds the clock at 0 until the flight
        // is under way.
        if (frame < advance_frames + 3)
            unamble();
        else
            preamble();
        // While a chat message is being written it gets the keyboard, so its letters do not act as
        // flight keys. After an ejection no key events are handled here at all.
        if (qln_message_being_written())
            qln_process_message();
        else if (!(skarn_condition & condition_pilot_ejected))
            process_events();
        if (control_input_type == 1) {
            if (!check_key(key_space))
                wait_for_space_bar_release = 0;
        } else {
            do_control_input();
        }
        acceleration = accelerated_time;
        int32_t count = 1;
        int32_t step_delta = delta_time;
        double step_frame_time = frame_time;
        // Halves the step until it is under half a second, doubling the passes to match. A frame
        // of 160 ticks (0.8 s) becomes two passes of 0.4 s, while 100 ticks gives 1073741823, just
        // under the limit, and stays one pass.
        while (step_delta >= half_a_second) {
            step_delta /= 2;
            step_frame_time /= 2;
            count *= 2;
        }
        read_joystick_if_used();
        qln_check_network();
        // The picture is drawn once, after all the steps, so acceleration adds simulation work but
        // no drawing.
        for (quick_frame = 0; quick_frame < acceleration; quick_frame++)
            simulation_step(count, step_delta, step_frame_time);
        quick_frame = 0;
        draw_flight_frame();
        take_off_cue();
        frame_tail(frame_start);
        call_hook(hook_frame_end);
    }
    game_loop_really_active = 0;
    set_hud_glass(0, 0, 0, 0);
    following_mate = 0;
    reset_wake();
    stop_afterburner_sound(0);
    stop_game_sounds();
    game_visual_config = saved_config;
}

} // namespace skarn
