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

// The in-game pointer's five shapes, in every resolution folder at their one size: a wedge from
// the hot spot in the shape's colour, edged in black, on the blue the 16-bit sprites leave out.
struct pointer_picture {
    const char* name;
    int32_t hot_x, hot_y, width, height;
    uint32_t colour;
};
inline constexpr pointer_picture pointer_pictures[5] = {
    {"c_arrow.bmp", 0, 0, 11, 18, 0xFFFFFF}, {"c_push.bmp", 4, 1, 15, 24, 0xFFFF00},
    {"c_turn.bmp", 4, 6, 18, 21, 0x00FF00},  {"c_drag.bmp", 8, 9, 16, 20, 0xFF00FF},
    {"c_radar.bmp", 6, 8, 13, 17, 0x00FFFF},
};
inline constexpr uint32_t pointer_background = 0x0000FF;
picture pointer_picture_of(const pointer_picture& shape);

// The image lists, and for each resolution folder both panoramas, the listed images and the
// dial files.
bool write_cockpit(const std::string& folder);

} // namespace datagen
