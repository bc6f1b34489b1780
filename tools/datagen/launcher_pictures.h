// tools/datagen/launcher_pictures.h
// The pictures the language launcher carries inside its program: three flags, the title and
// the icon in two sizes. The launcher's build turns these files into byte arrays.
#pragma once
#include <cstdint>
#include <string>

namespace datagen {

struct launcher_picture {
    const char* name;       // under the data folder
    int32_t width, height, bit_count;
};
inline constexpr launcher_picture launcher_pictures[] = {
    {"launcher/english.bmp", 60, 45, 4},
    {"launcher/french.bmp", 60, 45, 4},
    {"launcher/german.bmp", 60, 45, 4},
    {"launcher/title.bmp", 305, 180, 24},
    {"launcher/icon32.bmp", 32, 32, 4},
    {"launcher/icon16.bmp", 16, 16, 4},
};

bool write_launcher_pictures(const std::string& folder);

} // namespace datagen
