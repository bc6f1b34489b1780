// source/startup.cpp
// The game's start-up: application_main, which the library's start2 runs.
#include <cstdlib>
#include <cstring>

#include "library/direct3d/colour.h"
#include "library/graphics/block.h"
#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/screen.h"
#include "library/system/mouse.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/ui/objman.h"
#include "library/ui/picture.h"
#include "platform/process.h"
#include "source/sound/sound.h"
#include "source/test_screen.h"

namespace skarn {

// Until the front end exists the display shows a test card: a white frame, a grey field and
// eight colour bars.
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
    // SKARN_TEST_SCREEN shows the toolkit's test screen, painted by the screen threads.
    if (const char* wanted = std::getenv("SKARN_TEST_SCREEN"); wanted && *wanted && std::strcmp(wanted, "0") != 0)
        build_test_screen();
    else
        show_test_card();
    initialise_sound();
    reset_mouse_area();
    mouse_on();
    platform::trace("start-up done");

    end_system_thread();
}

} // namespace skarn
