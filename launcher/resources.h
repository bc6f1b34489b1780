// launcher/resources.h
// The pictures inside the program, as the build embedded them from the data generator's files.
#pragma once
#include <cstddef>

namespace launcher {

// In the order the build lists the files.
enum resource_id {
    resource_english_flag,      // 60 x 45, 4 bits a pixel
    resource_french_flag,
    resource_german_flag,
    resource_title,             // 305 x 180, 24 bits a pixel
    resource_icon_large,        // 32 x 32, the window icon
    resource_icon_small,        // 16 x 16
    resource_count
};

struct resource {
    const unsigned char* data;  // a whole BMP file
    size_t size;
};

extern const resource resources[resource_count];

} // namespace launcher
