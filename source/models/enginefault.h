// source/models/enginefault.h
#pragma once
#include <cstdint>

namespace skarn {

// 1 while neither engine has a fault; faults, fires and the bleed-air cascade come later, so
// nothing clears it yet.
extern int32_t engines_have_no_faults;

} // namespace skarn
