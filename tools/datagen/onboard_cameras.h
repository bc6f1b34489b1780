// tools/datagen/onboard_cameras.h
#pragma once
#include <string>

namespace datagen {

// 3ddata\cam.dta: the twenty onboard cameras, one line each of x, y, z (1/256 ft along the
// aircraft's right, forward and up axes) and heading, pitch, roll (binary angles written as
// signed integers), as the game writes them. The first looks ahead from the nose.
std::string onboard_cameras_text();
bool write_onboard_cameras(const std::string& folder);

} // namespace datagen
