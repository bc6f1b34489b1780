// tools/datagen/onboard_cameras.cpp
#include "tools/datagen/onboard_cameras.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tools/datagen/bytes.h"

namespace datagen {

std::string onboard_cameras_text()
{
    // Nose, canopy and tail cameras, both wing tips, the pylons, under the belly looking down
    // and back, and a few turned and rolled: every field takes several values, signs and the
    // ends of the angles' range among them.
    static constexpr int32_t cameras[20][6] = {
        {0, 3456, 736, 0, 0, 0},
        {0, 1280, 1024, 0, -178956970, 0},
        {0, -6400, 1536, INT32_MIN, -119304647, 0},
        {-4864, -512, 128, 1073741824, 0, 0},
        {4864, -512, 128, -1073741824, 0, 0},
        {-4608, -256, 192, 0, 0, 0},
        {4608, -256, 192, 0, 0, 0},
        {0, 512, -640, 0, -1073741824, 0},
        {0, -2048, -512, INT32_MIN, -357913941, 0},
        {-1536, 768, -384, 0, -59652324, 0},
        {1536, 768, -384, 0, -59652324, 0},
        {-2560, -1024, -448, 536870912, -238609294, 0},
        {2560, -1024, -448, -536870912, -238609294, 0},
        {0, 4096, 256, 0, 0, 1073741824},
        {0, -7168, 2304, 0, -715827883, 0},
        {-640, 2048, 900, 178956971, 59652324, -119304647},
        {640, 2048, 900, -178956971, 59652324, 119304647},
        {0, 0, 2560, 0, 1073741824, 0},
        {-320, -3840, 1300, -1789569707, -89478485, 357913941},
        {320, 3000, -200, 2147483647, 298261618, INT32_MIN},
    };
    std::string text;
    for (const auto& c : cameras) {
        char line[96];
        std::snprintf(line, sizeof line, "%d %d %d %d %d %d\n", c[0], c[1], c[2], c[3], c[4], c[5]);
        text += line;
    }
    return text;
}

bool write_onboard_cameras(const std::string& folder)
{
    const std::string text = onboard_cameras_text();
    return save_file(folder, "3ddata/cam.dta", std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace datagen
