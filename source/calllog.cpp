// source/calllog.cpp
#include "source/calllog.h"

#include <cstdio>

namespace skarn {

// A ring of text entries driven by one running total: the total modulo the capacity picks the slot
// to write, and the count kept and the oldest entry are worked out from that same total.
static char entries[call_log_capacity][call_log_entry_size];
static int64_t total;

void note_call(const char* name, const char* detail)
{
    char* entry = entries[total % call_log_capacity];
    if (detail)
        std::snprintf(entry, call_log_entry_size, "%s %s", name, detail);
    else
        std::snprintf(entry, call_log_entry_size, "%s", name);
    total++;
}

void clear_call_log() { total = 0; }

int32_t call_log_count() { return total < call_log_capacity ? static_cast<int32_t>(total) : call_log_capacity; }

int64_t call_log_total() { return total; }

const char* call_log_entry(int32_t index)
{
    if (index < 0 || index >= call_log_count())
        return "";
    // After 16390 notes first is 6, so index 0 reads slot 6, the oldest entry left.
    int64_t first = total - call_log_count();
    return entries[(first + index) % call_log_capacity];
}

} // namespace skarn
