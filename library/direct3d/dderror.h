// library/direct3d/dderror.h
#pragma once
#include <cstdint>

namespace skarn {

// The display error codes are those of the display device (platform/display.h).
const char* DDErrorString(int32_t code);    // "DDraw Ok", "DDraw Error : <name>" or "Unknown"
// Fatal for a known failure; any other code is handed back and the caller carries on.
int32_t DDError(int32_t code);

} // namespace skarn
