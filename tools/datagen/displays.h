// tools/datagen/displays.h
#pragma once
#include <string>

namespace datagen {

// cockpit\displays.dta: the eight movable displays of the fixed panel layout, one line each of
// x, y, width, height and the enabled flag in 640 x 480 units, as the game saves them at
// 640 x 480.
std::string displays_layout_text();
bool write_displays_layout(const std::string& folder);

} // namespace datagen
