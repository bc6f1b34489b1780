// source/avionics/gforce.cpp
#include "source/avionics/gforce.h"

#include "source/calllog.h"

namespace skarn {

int32_t toggle_night_vision(int32_t)
{
    note_call("toggle_night_vision");
    return 1;
}

} // namespace skarn
