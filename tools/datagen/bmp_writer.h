// tools/datagen/bmp_writer.h
#pragma once
#include <cstdint>
#include <vector>

#include "tools/datagen/picture.h"

namespace datagen {

// How a bitmap file is laid out. Indexed depths (1, 4, 8) take their colours from the palette,
// which must hold every colour of the picture; 16- and 32-bit pixels use the masks (5-5-5 and
// 8-8-8 when none are given), written as bit fields when bitfields is set.
struct bmp_layout {
    int32_t bit_count = 24;
    int32_t header_size = 40;       // 12, 40, 108 or 124
    bool run_length = false;        // 4- and 8-bit pictures only
    bool top_down = false;
    bool bitfields = false;
    uint32_t masks[4] = {0, 0, 0, 0};   // red, green, blue, alpha
    std::vector<uint32_t> palette;  // 0x00RRGGBB
};

std::vector<uint8_t> write_bmp(const picture& p, const bmp_layout& layout);

} // namespace datagen
