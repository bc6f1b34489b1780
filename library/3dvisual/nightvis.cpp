// library/3dvisual/nightvis.cpp
#include "library/3dvisual/nightvis.h"

namespace skarn {

uint32_t unshaded_colour = 0xFFFFFFFFu;

int32_t nightvfx_r = 0, nightvfx_g = 255, nightvfx_b = 0;
float nightvfx_r_over255 = 0.0f, nightvfx_g_over255 = 1.0f, nightvfx_b_over255 = 0.0f;

float bright_thing_log[bright_thing_log_size];
int32_t bright_thing_calls;

void add_bright_thing_to_night_vision_fx_brightness(float amount)
{
    if (bright_thing_calls >= 0 && bright_thing_calls < bright_thing_log_size)
        bright_thing_log[bright_thing_calls] = amount;
    if (bright_thing_calls < 0x7FFFFFFF)
        bright_thing_calls++;
}

void clear_bright_thing_log()
{
    bright_thing_calls = 0;
}

} // namespace skarn
