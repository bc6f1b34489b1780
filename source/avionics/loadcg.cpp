// source/avionics/loadcg.cpp
#include "source/avionics/loadcg.h"

#include "library/2dvisual/draw2d.h"
#include "library/2dvisual/viewport.h"
#include "library/direct3d/colour.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "source/calllog.h"
#include "source/qlnet/qlnet.h"
#include "source/startup.h"

namespace skarn {

int32_t cockpit_screen_w = 640, cockpit_screen_h = 480;
uint8_t* day_cockpit;
uint8_t* night_cockpit;
uint8_t* composite_cockpit;
int32_t cockpit_bitmap_w, cockpit_bitmap_h;

static int32_t composite_done = 1;

void SetupComposite(uint8_t*, uint8_t*, uint8_t*, float, int32_t, int32_t)
{
    note_call("SetupComposite");
    composite_done = 0;
}

void NextCompositeScan() { note_call("NextCompositeScan"); }

void FinishComposite()
{
    note_call("FinishComposite");
    composite_done = 1;
}

int32_t CompositeDone() { return composite_done; }

void CreateLightsComposite() { note_call("CreateLightsComposite"); }

void do_info_text(const char* text, int32_t colour)
{
    int32_t x = cockpit_screen_w / 2 - get_text_string_width(text) / 2;
    int32_t y = cockpit_screen_h / 4 - get_text_character_height() / 2;
    qln_print_hud_text(text, x, y, colour);
}

int32_t draw_info_text_on_back_buffer(const char* text, int32_t colour)
{
    if (!FakeOldScreen())
        return 0;
    set_2d_viewport_and_window(0, 0, cockpit_screen_w, cockpit_screen_h, 0, 0, cockpit_screen_w, cockpit_screen_h);
    set_text_font(&rgb_5x9);
    do_info_text(text, colour);
    EndFakeOldScreen();
    return 1;
}

void display_quit_yn_graphics()
{
    note_call("display_quit_yn_graphics");
    screen_record* previous = active_screen;
    if (draw_info_text_on_back_buffer(get_locale_string(1), GetRGBColour(255, 255, 0)) && previous)
        set_active_screen(previous);
}

} // namespace skarn
