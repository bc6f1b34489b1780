// tests/support/events.h
#pragma once
#include <vector>

#include "library/system/event.h"

// Everything waiting in the event queue, taken as a consumer takes it.
inline std::vector<skarn::event_record> take_all_events()
{
    std::vector<skarn::event_record> out;
    skarn::event_record e;
    while (skarn::get_event(&e))
        out.push_back(e);
    return out;
}
