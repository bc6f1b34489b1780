// source/calllog.h
#pragma once
#include <cstdint>

namespace skarn {

// The flight calls many services whose subsystems are not built yet. Until they are, each
// stands in by doing nothing (or giving its empty result) and noting its name here, so that the
// order in which a flight reaches them can be read back. The log keeps the newest entries:
// once full, each new entry overwrites the oldest.
constexpr int32_t call_log_capacity = 16384;
constexpr int32_t call_log_entry_size = 96;

void note_call(const char* name, const char* detail = nullptr);
void clear_call_log();
int32_t call_log_count();                   // entries kept, at most call_log_capacity
const char* call_log_entry(int32_t index);  // 0 the oldest kept; "" out of range
int64_t call_log_total();                   // entries ever noted since the last clear

} // namespace skarn
