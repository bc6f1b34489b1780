// source/startup.cpp
// The game's start-up, application_main, which the library's start2 runs, and its way out.
#include "source/startup.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/2dvisual/draw2d.h"
#include "library/3dvisual/texload.h"
#include "library/3dvisual/wrecks.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/direct3d/d3dinit.h"
#include "library/graphics/block.h"
#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/loadgfx.h"
#include "library/graphics/screen.h"
#include "library/ltrunks/ltrunks.h"
#include "library/system/timer.h"
#include "library/system/keyboard.h"
#include "library/system/mouse.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/ui/menu.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "library/ui/repaint.h"
#include "library/ui/screen_stack.h"
#include "platform/process.h"
#include "platform/thread.h"
#include "platform/window.h"
#include "library/3dvisual/3dmain.h"
#include "source/avionics/cockpit.h"
#include "source/drone/human_moves.h"
#include "source/drone/movement_files.h"
#include "source/avionics/mfd/gmapping.h"
#include "source/avionics/mfd/mfd.h"
#include "source/initpref.h"
#include "source/intro.h"
#include "source/menus/gameflow.h"
#include "source/menus/gamethrd.h"
#include "source/menus/maps/map.h"
#include "source/sound/music.h"
#include "source/visual.h"
#include "source/weapons/weapons.h"
#include "source/weather.h"
#include "source/drone/dheader.h"
#include "source/menus/debrief/debrief.h"
#include "source/menus/frontend.h"
#include "source/menus/logs/pilotlog.h"
#include "source/menus/menufont.h"
#include "source/menus/missions/missions.h"
#include "source/menus/prefscrn.h"
#include "source/menus/topten.h"
#include "source/sound/sound.h"

namespace skarn {

// Takes the game from its first library call to the main menu, and provides its way out.
// application_main works through numbered steps in a fixed order: display, loading screen, game
// data, menus. While the data loads, a timer callback turns the globe and fades the picture in.
// Loader and callback share the globe pictures and an atomic state, through which the teardown
// waits for a drawing callback before it frees them. morv_exit saves the preferences and leaves
// the closing down to the window thread.
int32_t product_language = 1;

// Languages 5, 6 and 7 have no texts of their own and use the English ones.
static const char* const locale_strings[5][8] = {
    {"No language", "", "", "", "", "", "", ""},
    {"No language", "END MISSION? Y/N", "END MISSION? Y/N", "FINIR MISSION? O/N", "ENDE DES EINSATZES? J/N",
     "END MISSION? Y/N", "END MISSION? Y/N", "END MISSION? Y/N"},
    {"No language", "GAME PAUSED", "GAME PAUSED", "PAUSE", "PAUSE SPIEL", "GAME PAUSED", "GAME PAUSED",
     "GAME PAUSED"},
    {"No language", "ACCIDENT ON CARRIER DECK, MISSION ABORTED", "ACCIDENT ON CARRIER DECK, MISSION ABORTED",
     "MISSION INTERROMPUE, ACCIDENT SUR PONT D'ENVOL", "UNFALL AUF TRAGERDECK, EINSATZ ABGEBROCHEN",
     "ACCIDENT ON CARRIER DECK, MISSION ABORTED", "ACCIDENT ON CARRIER DECK, MISSION ABORTED",
     "ACCIDENT ON CARRIER DECK, MISSION ABORTED"},
    {"No language", "", "", "", "", "", "", ""},
};

// The row is the text and the column the language: text 1 in language 4 is "ENDE DES EINSATZES?
// J/N". Either index out of range gives an empty string and not null, so callers can use the
// result without a check.
const char* get_locale_string(int32_t text)
{
    if (text < 0 || text >= 5 || product_language < 0 || product_language >= 8)
        return "";
    return locale_strings[text][product_language];
}

void process_environment_variable(const char* name)
{
    const char* value = name ? std::getenv(name) : nullptr;
    if (!value)
        return;
    // strtok_r writes nulls into the string it splits, and the one getenv returns must not be
    // changed, so the words are split in a copy.
    char* copy = strdup(value);
    if (!copy)
        return;
    char* rest = nullptr;
    for (char* word = strtok_r(copy, " \t\r\n", &rest); word; word = strtok_r(nullptr, " \t\r\n", &rest)) {
    }
    std::free(copy);
}

constexpr int32_t ctrl_q = KEY_CTRL | 0x10;

int32_t global_use_loading_bar;
int32_t global_number_of_files_read_in;
int32_t global_number_of_files_which_are_going_to_be_read;

void setup_menus()
{
    create_menu_objects();
    load_logs();
    initialise_debrief();
    update_preferences_screen();
    set_mouse_pointer(mp_arrow);
    menu_font = &menu_11x15;
}

// ---- The loading screen ------------------------------------------------------------------------

uint8_t* globe[globe_frames];
static int32_t globe_width[globe_frames], globe_height[globe_frames];
// The callback raises this by loading_fade_step a tick until it reaches 1.
static float loading_fade_level;
// Ticks still to pass before the next globe picture is drawn.
static int32_t loading_countdown;
// The globe picture to draw next: 0 at first, then 1 to globe_frames - 1 over and over.
static int32_t loading_frame;

// The callback runs on the timer thread while the loader works: 0 not installed, 1 installed,
// 2 drawing. Removal waits for a drawing callback, so the globe is never freed under it.
static std::atomic<int32_t> loading_callback_state;

constexpr int32_t loading_picture_size_x = 640, loading_picture_size_y = 480;

void initialise_loading_screen()
{
    for (int32_t i = 0; i < globe_frames; i++) {
        char name[40];
        // The precision pads the number to two digits: picture 7 is menuscrn\globe\07.bmp.
        std::snprintf(name, sizeof name, "menuscrn\\globe\\%.2d.bmp", i);
        globe[i] = nullptr;
        if (!load_and_allocate_24bit_graphics(name, &globe[i], &globe_width[i], &globe_height[i]))
            debug_log_fatal_long("Couldn't open loading screen", __FILE__, __LINE__);
    }
    loading_fade_level = 0.0f;
    loading_countdown = 0;
    loading_frame = 0;
}

// The loading picture on the back buffer, then flipped; false while the buffer cannot be taken.
static bool show_on_back_buffer(const uint16_t* picture, int32_t width, int32_t height)
{
    if (!FakeOldScreen())
        return false;
    int32_t w = width < loading_picture_size_x ? width : loading_picture_size_x;
    int32_t h = height < loading_picture_size_y ? height : loading_picture_size_y;
    // A picture larger than 640 x 480 is cropped, and the last argument is what remains of each
    // source row: 160 pixels for a width of 800.
    set_block(0, h, w, 0, picture, width - w);
    EndFakeOldScreen();
    DDFlip();
    return true;
}

void display_loading_screen()
{
    work_screen = create_screen(loading_picture_size_x, loading_picture_size_y);
    set_active_screen(work_screen);
    uint16_t* picture = nullptr;
    int32_t width = 0, height = 0;
    if (!load_and_allocate_16bit_graphics("menuscrn\\ql.bmp", &picture, &width, &height))
        debug_log_fatal_long("Couldn't open loading screen", __FILE__, __LINE__);
    // Dark before the first flip, so that the picture appears only as the callback fades it in.
    SetGammaAndBrightness(gamma, 0.0f);
    // Both buffers hold the picture.
    for (int32_t i = 0; i < 2; i++)
        while (!show_on_back_buffer(picture, width, height))
            platform::sleep_ms(1);
    std::free(picture);
    // The state must be 1 before the callback is published, since a callback that finds 0 returns
    // without drawing.
    loading_callback_state.store(1);
    // callback is a plain variable that the timer thread uses meanwhile, so it is written through
    // an atomic reference.
    std::atomic_ref<timer_callback>(callback).store(loading_screen_callback);
}

// A globe picture at the globe's place of the locked back buffer, pure blue left out.
static void draw_globe_picture(uint16_t* memory, int32_t pitch, int32_t picture)
{
    const uint8_t* rgb = globe[picture];
    if (!rgb || !memory)
        return;
    int32_t w = globe_width[picture], h = globe_height[picture];
    int32_t display_w = DDGet_Width(), display_h = DDGet_Height();
    // Both loops also stop at the display's edge, so a globe reaching past the right or the bottom
    // is clipped and not written outside the buffer.
    for (int32_t y = 0; y < h && globe_y + y < display_h; y++) {
        // The pitch counts bytes, so the row is found through a byte pointer before it is used as
        // 16-bit pixels.
        uint16_t* line = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(memory) +
                                                     static_cast<size_t>(globe_y + y) * static_cast<size_t>(pitch));
        for (int32_t x = 0; x < w && globe_x + x < display_w; x++) {
            // Three bytes a pixel, with no padding between rows: in a picture 100 wide, x 5 and y
            // 2 start at byte (2 x 100 + 5) x 3 = 615.
            const uint8_t* p = rgb + (static_cast<size_t>(y) * w + x) * 3;
            if (p[0] == 0 && p[1] == 0 && p[2] == 255)
                continue;
            line[globe_x + x] = GetRGBColour(p[0], p[1], p[2]);
        }
    }
}

void loading_screen_callback()
{
    int32_t installed = 1;
    // Goes from 1 to 2 in one atomic step. A state of 0, not installed, or 2, an earlier call
    // still drawing, drops this tick.
    if (!loading_callback_state.compare_exchange_strong(installed, 2))
        return;
    if (loading_fade_level < 1.0f) {
        // Applied before it is raised, so the first tick still shows 0 and a level of 1 or more is
        // not set here; terminate_loading_screen sets the full brightness.
        SetGammaAndBrightness(gamma, loading_fade_level);
        loading_fade_level += loading_fade_step;
    }
    if (loading_countdown != 0) {
        loading_countdown--;
    } else if (DDLockBackBuffer()) {
        // Drawn straight into the locked buffer: the loader's active screen stays its own.
        uint16_t* memory = DDGetBackWinScreen();
        int32_t pitch = DDGetBackWinPitch();
        draw_globe_picture(memory, pitch, 0);
        // Drawn over picture 0, which shows through wherever this one is pure blue.
        draw_globe_picture(memory, pitch, loading_frame);
        // With 5 pictures the order is 0, 1, 2, 3, 4, 1, 2 and so on: 0 does not come round again,
        // as it already lies under the others.
        loading_frame = loading_frame % (globe_frames - 1) + 1;
        loading_countdown = globe_frame_ticks;
        // This tick counts as one of the wait. With globe_frame_ticks at 4 the countdown is left
        // at 3, three ticks pass and the fourth draws again. The constant must be at least 1, or
        // the countdown would start below zero. When the lock fails the countdown stays 0, so the
        // next tick tries again.
        loading_countdown--;
        DDUnlockBackBuffer();
        // The loader may be using the 3D device meanwhile: the flip leaves it alone.
        DDFlipPicture();
    }
    // Hands the state back, which lets terminate_loading_screen take it to 0.
    loading_callback_state.store(1);
}

void terminate_loading_screen()
{
    // Taken out first, so that no later tick picks the callback up; one that is already running is
    // waited for below.
    std::atomic_ref<timer_callback>(callback).store(nullptr);
    for (;;) {
        int32_t installed = 1;
        // A failed exchange puts the state it found into installed, which is why that is set to 1
        // again on each turn. Finding 0 means there is nothing to remove; finding 2 means a
        // callback is drawing, so the loop gives way and tries again.
        if (loading_callback_state.compare_exchange_strong(installed, 0) || installed == 0)
            break;
        platform::sleep_ms(0);
    }
    // The callback's flips left the 3D device on whichever buffer was at the back before.
    retarget_3d_device();
    // Full brightness even when loading ended before the fade did.
    SetGammaAndBrightness(gamma, 1.0f);
    for (int32_t i = 0; i < globe_frames; i++) {
        std::free(globe[i]);
        // Cleared because draw_globe_picture takes null as no picture.
        globe[i] = nullptr;
    }
}

float get_loading_fade_level() { return loading_fade_level; }

// ---- The way out -------------------------------------------------------------------------------

// The window thread stops every logical thread before it runs the exit handlers, so this
// thread waits for it at its hand-overs rather than in an operating-system sleep, which the
// window thread would wait out.
void morv_exit()
{
    // Saved before WM_DESTROY is posted, because the window thread may stop this thread at any
    // hand-over after that.
    save_preferences();
    store_flag(done, 0);
    platform::post_message(platform::WM_DESTROY, 0, 0);
    for (;;)
        sleep(1);
}

int32_t morv_exit_key(int32_t)
{
    morv_exit();
}

void bind_exit_key() { register_key(ctrl_q, morv_exit_key); }

// ---- Start-up ----------------------------------------------------------------------------------

static void step(int32_t number, const char* what)
{
    // Traced as each step begins, so the last number in the trace names the step in which a
    // stalled start-up stopped.
    platform::trace("start-up step %d: %s", static_cast<int>(number), what);
}

void application_main()
{
    step(1, "library");
    install_lib32();
    step(2, "preferences");
    process_preferences();

    // The display devices are enumerated by the window thread, which owns the window.
    step(3, "display devices");
    // Cleared before the request is posted. Clearing it afterwards could wipe out the answer of a
    // quick window thread and leave the sleep below waiting.
    store_flag(done, 0);
    post_window_request(request_enumerate_displays);
    sleep_on(&done);
    sleep_on(nullptr);

    step(4, "display and textures");
    DDSelectUserDevice();
    create_conv_table();
    create_tex_conv_table();
    DDLoadGameTextures();
    setup_legacy_globals();
    install_object_manager();
    install_ui_textures();
    install_mouse();
    windows_mouse_off();

    step(5, "intro");
    intro_sequence();

    step(6, "loading screen");
    // The globe pictures must be in memory before display_loading_screen installs the callback
    // that draws them.
    initialise_loading_screen();
    display_loading_screen();

    // The globe turns in the timer's callback: the file layer draws no bar meanwhile.
    step(7, "loading bar off");
    global_use_loading_bar = 0;
    global_number_of_files_read_in = 0;
    global_number_of_files_which_are_going_to_be_read = 393;

    step(8, "exit key");
    bind_exit_key();

    step(9, "cockpit, lighting, sound, weather, directories");
    load_virtual_cockpit();
    create_lighting_trunks();
    initialise_sound();
    initialise_new_weather();
    setup_log_and_mission_directories();

    step(10, "war zone");
    int32_t zone = 0;
    // The lookup's result decides and not the value, so a stored 0 is used as map 0; map 3 is
    // taken only when no setting is found.
    if (get_preferences_int("Set Map", &zone))
        set_map(zone);
    else
        set_map(3);
    platform::trace("war zone %d, world folder %s", static_cast<int>(get_map()), game_visual_init.war_zone_directory);

    step(11, "quick-start count");
    int32_t runs = get_quick_start_game_runs();
    // Prints on runs 10, 20, 30 and so on. The first test is needed because 0 % 10 is 0 as well.
    if (runs > 0 && runs % 10 == 0) {
        std::printf("%d\n\n", static_cast<int>(runs));
        std::fflush(stdout);
    }

    step(12, "weapons, wrecks, top ten");
    initialise_weapon_data();
    initialise_pylon_data();
    initialise_sensor_data();
    initialise_wrecks();
    initialise_top_ten();

    step(13, "menus, missions, drone headers");
    setup_menus();
    init_virtual_cockpit_view_modes();
    // Comes after setup_menus, which loads the logs before current_log is used here.
    initialise_missions(current_log, 0);
    shoe_horn_user_object_routine_into_3d_visual(articulate_because_visible);
    initialise_manipulation_data();
    initialise_drone_headers();

    step(14, "loading screen ends");
    // From here on no timer callback flips the buffers, so the main menu has the display to
    // itself.
    terminate_loading_screen();

    step(15, "main menu");
    set_display_screen_active();
    initialise_gmapping_radar();
    push_screen(main_screen);
    start_music();
    platform::trace("main menu shown");

    step(16, "mouse on, thread ends");
    reset_mouse_area();
    mouse_on();
    platform::trace("start-up done");

    end_system_thread();
}

} // namespace skarn
