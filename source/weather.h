// source/weather.h
#pragma once
#include <cstdint>

namespace skarn {

// Weather and time of day.
// Stand-ins until the subsystem is built: each notes its call (source/calllog.h).
void set_new_weather(int32_t weather);    // 0-8
void fudge_time_of_day(int32_t time);       // 0 dawn, 1 day, 2 dusk, 3 night
void update_new_weather();
void met_draw_weather();
void reset_new_weather();

} // namespace skarn
