// source/startup.cpp
// The game's start-up, application_main, which the library's start2 runs, and its way out.
#include "source/startup.h"

#include "library/direct3d/colour.h"
#include "library/graphics/block.h"
#include "library/graphics/convtab.h"
#include "library/graphics/screen.h"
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
#include "source/menus/debrief/debrief.h"
#include "source/menus/frontend.h"
#include "source/menus/logs/pilotlog.h"
#include "source/menus/menufont.h"
#include "source/menus/prefscrn.h"
#include "source/menus/topten.h"
#include "source/sound/sound.h"

namespace skarn {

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

static int32_t exit_on_ctrl_q(int32_t)
{
    morv_exit();
}

// Until the menus are painted by their widgets the display shows a test card: a white frame, a
// grey field and eight colour bars.
static void show_test_card()
{
    static const int bars[8][3] = {
        {255, 255, 255}, {255, 255, 0}, {0, 255, 255}, {0, 255, 0}, {255, 0, 255}, {255, 0, 0}, {0, 0, 255}, {0, 0, 0},
    };
    int32_t w = DDGet_Width(), h = DDGet_Height();
    screen_record* card = create_screen(w, h);
    set_active_screen(card);
    clear_screen(GetRGBColour(255, 255, 255));
    fill_rgb_block(GetRGBColour(128, 128, 128), h - 16, 8, w - 16, 8);
    int32_t bar_width = (w - 16) / 8;
    for (int i = 0; i < 8; i++)
        fill_rgb_block(GetRGBColour(bars[i][0], bars[i][1], bars[i][2]), h * 2 / 3, 40, bar_width, 8 + i * bar_width);
    display_screen();
    if (DDFlip())
        platform::trace("test pattern shown");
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
    show_test_card();
    register_key(ctrl_q, exit_on_ctrl_q);
    initialise_sound();
    reset_mouse_area();
    mouse_on();
    platform::trace("start-up done");

    end_system_thread();
}

} // namespace skarn
