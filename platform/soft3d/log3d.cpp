// platform/soft3d/log3d.cpp
#include "platform/soft3d/log3d.h"

#include <cstddef>
#include <vector>

namespace platform {

constexpr int32_t log_capacity = 65536;
static std::vector<device_log_entry> call_log;

struct pending_failure {
    device_call call;
    uint32_t state;
    int32_t result;
};
static std::vector<pending_failure> pending_failures;

int32_t log_call(const device_log_entry& e)
{
    if (call_log.size() < static_cast<size_t>(log_capacity))
        call_log.push_back(e);
    return e.result;
}

// A call's log entry, its fields still 0.
device_log_entry log_entry(device_call call)
{
    device_log_entry e{};
    e.call = call;
    return e;
}

// Ends a call with this result.
int32_t log_result(device_log_entry& e, int32_t result)
{
    e.result = result;
    return log_call(e);
}

// The opening of every entry point, once the entry names the call and holds its fields: true
// when a failure was asked for this call (of this state, for the state calls), which then
// takes the call; the entry gets its result.
bool injected(device_log_entry& e, uint32_t state)
{
    for (size_t i = 0; i < pending_failures.size(); ++i) {
        const pending_failure& f = pending_failures[i];
        if (f.call != e.call || (f.state != any_state && f.state != state))
            continue;
        e.result = f.result;
        pending_failures.erase(pending_failures.begin() + static_cast<ptrdiff_t>(i));
        return true;
    }
    return false;
}

int32_t device_log_count()
{
    return static_cast<int32_t>(call_log.size());
}

const device_log_entry* device_log()
{
    return call_log.data();
}

void clear_device_log()
{
    call_log.clear();
}

void fail_next_device_call(device_call call, int32_t result, uint32_t state)
{
    pending_failures.push_back({call, state, result < 0 ? result : device_error_generic});
}

} // namespace platform
