// library/animplay/animplay.h
#pragma once
#include <cstdint>

namespace skarn {

// 1: movies fill the display; 0: they play at their own size.
extern int32_t fullScreen;

} // namespace skarn
