// source/avionics/vcmouse.cpp
#include "source/avionics/vcmouse.h"

#include "source/calllog.h"

namespace skarn {

static int32_t note_switch(const char* name)
{
    note_call(name);
    return 1;
}

void check_vcmouse() { note_call("check_vcmouse"); }
int32_t switch_flir_up(int32_t) { return note_switch("switch_flir_up"); }
int32_t switch_flir_down(int32_t) { return note_switch("switch_flir_down"); }
int32_t switch_ldt_up(int32_t) { return note_switch("switch_ldt_up"); }
int32_t switch_ldt_down(int32_t) { return note_switch("switch_ldt_down"); }
void disable_ingame_mouse_updating() { note_call("disable_ingame_mouse_updating"); }
void enable_ingame_mouse_updating() { note_call("enable_ingame_mouse_updating"); }

// Until the pointer moves, it rests inside the screen, where it scrolls nothing.
int32_t ingame_mouse_x = 320, ingame_mouse_y = 240, ingame_mouse_b;
void generate_mouse_positions() { note_call("generate_mouse_positions"); }
void initialise_ingame_mouse() { note_call("initialise_ingame_mouse"); }
void reset_ingame_mouse() { note_call("reset_ingame_mouse"); }
void update_ingame_mouse() { note_call("update_ingame_mouse"); }
void draw_ingame_mouse() { note_call("draw_ingame_mouse"); }

} // namespace skarn
