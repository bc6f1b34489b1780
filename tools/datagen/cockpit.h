// tools/datagen/cockpit.h
#pragma once
#include <cstdint>
#include <string>

#include "tools/datagen/picture.h"

namespace datagen {

// The cockpit's five resolutions: the panorama size, the scale against 640 x 480 and the
// folder of each.
struct cockpit_row {
    int32_t bitmap_w, bitmap_h;
    float multiplier;
    const char* folder;     // with '/' separators
};
inline constexpr cockpit_row cockpit_rows[5] = {
    {1280, 780, 1.0f, "cockpit/640x480"},   {1600, 975, 1.25f, "cockpit/800x600"},
    {2048, 1248, 1.6f, "cockpit/1024x768"}, {2304, 1404, 1.8f, "cockpit/1152x864"},
    {2560, 1560, 2.0f, "cockpit/1280x960"},
};
inline constexpr int32_t cockpit_file_images = 338;     // 324 listed, then the dials and strips

// The size of cockpit image n (0-337) at a mode.
struct cockpit_image_size {
    int32_t width, height;
};
cockpit_image_size cockpit_image_size_at(int32_t mode, int32_t n);

// The fixture form's code of image n in its top-left pixel: levels a 5-6-5 pixel keeps
// exactly, blue 128 by day and 64 by night.
uint32_t cockpit_image_code(int32_t n, bool night);

// The fixture panorama's colour of a panel pixel: each 32-pixel cell its own red and green,
// repeating every 15 cells.
uint32_t cockpit_fixture_cell(int32_t x, int32_t y, bool night);

// The image lists, and for each resolution folder both panoramas, the listed images and the
// dial files.
bool write_cockpit(const std::string& folder);

} // namespace datagen
