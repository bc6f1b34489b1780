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

} // namespace skarn
