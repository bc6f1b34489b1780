// source/weather.cpp
#include "source/weather.h"

#include "source/calllog.h"

namespace skarn {

void set_new_weather(int32_t weather)
{
    note_call("set_new_weather");
    (void)weather;
}

void fudge_time_of_day(int32_t time)
{
    note_call("fudge_time_of_day");
    (void)time;
}

void update_new_weather() { note_call("update_new_weather"); }
void met_draw_weather() { note_call("met_draw_weather"); }
void reset_new_weather() { note_call("reset_new_weather"); }

} // namespace skarn
