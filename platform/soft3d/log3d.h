// platform/soft3d/log3d.h
#pragma once
#include <cstdint>

#include "platform/device3d.h"

// The call log of the 3D device and the failures the tests inject into it (the test hooks at the
// end of device3d.h). Every entry point opens an entry naming its call, lets an injected failure
// take the call, and logs the entry with its result.

namespace platform {

// Logs the entry, while the log has room, and returns its result.
int32_t log_call(const device_log_entry& e);
// A call's log entry, its fields still 0.
device_log_entry log_entry(device_call call);
// Ends a call with this result.
int32_t log_result(device_log_entry& e, int32_t result);
// The opening of every entry point, once the entry names the call and holds its fields: true
// when a failure was asked for this call (of this state, for the state calls), which then
// takes the call; the entry gets its result.
bool injected(device_log_entry& e, uint32_t state = any_state);

} // namespace platform
