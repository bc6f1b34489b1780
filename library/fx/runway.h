// library/fx/runway.h
#pragma once
#include <cstdint>

namespace skarn {

// A check of a runway approximation, which nothing calls: approximations 0 and 1 are known, any
// other is fatal. The first three arguments are not read. Always 1.
int32_t fx_runway(int32_t unused_a, int32_t unused_b, int32_t unused_c, int32_t approximation);

} // namespace skarn
