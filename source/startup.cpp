// source/startup.cpp
// The game's start-up, application_main, which the library's start2 runs, and its way out.
#include "source/startup.h"

#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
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
#include "platform/window.h"
#include "source/initpref.h"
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

const char* get_locale_string(int32_t text)
{
    if (text < 0 || text >= 5 || product_language < 0 || product_language >= 8)
        return "";
    return locale_strings[text][product_language];
}

constexpr int32_t ctrl_q = KEY_CTRL | 0x10;

void setup_menus()
{
    create_menu_objects();
    load_logs();
    initialise_debrief();
    update_preferences_screen();
    set_mouse_pointer(mp_arrow);
    menu_font = &menu_11x15;
}

void goodbye_sequence()
{
    set_mouse_pointer(mp_wait);
    mouse_off();
}

// The window thread stops every logical thread before it runs the exit handlers, so this
// thread waits for it at its hand-overs rather than in an operating-system sleep, which the
// window thread would wait out.
void morv_exit()
{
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

void application_main()
{
    install_lib32();
    process_preferences();

    // The display devices are enumerated by the window thread, which owns the window.
    store_flag(done, 0);
    post_window_request(request_enumerate_displays);
    sleep_on(&done);
    sleep_on(nullptr);
    DDSelectUserDevice();
    create_conv_table();
    install_mouse();
    install_object_manager();
    install_ui_textures();
    windows_mouse_off();

    register_key(ctrl_q, morv_exit_key);
    initialise_sound();
    setup_log_and_mission_directories();
    initialise_top_ten();
    setup_menus();
    initialise_missions(current_log, 0);
    initialise_drone_headers();

    set_display_screen_active();
    push_screen(main_screen);
    platform::trace("main menu shown");
    reset_mouse_area();
    mouse_on();
    platform::trace("start-up done");

    end_system_thread();
}

} // namespace skarn
