// tests/support/device_log.h
#pragma once
#include <vector>

#include "platform/device3d.h"

namespace test_support {

// The device log's entries of one kind of call, in order.
inline std::vector<const platform::device_log_entry*> calls_of(platform::device_call call)
{
    std::vector<const platform::device_log_entry*> out;
    for (int32_t i = 0; i < platform::device_log_count(); i++)
        if (platform::device_log()[i].call == call)
            out.push_back(&platform::device_log()[i]);
    return out;
}

} // namespace test_support
