// tools/datagen/jasc_writer.cpp
#include "tools/datagen/jasc_writer.h"

#include <string>

#include "tools/datagen/bytes.h"

namespace datagen {

// Writes exactly 256 colour lines from 0xRRGGBB values: 0xFF8000 becomes "255 128 0", a shorter
// palette is filled up with black, and further entries are left out.
std::vector<uint8_t> write_jasc_palette(const std::vector<uint32_t>& palette)
{
    byte_writer w;
    w.text("JASC-PAL\r\n0100\r\n256\r\n");
    for (int i = 0; i < 256; i++) {
        uint32_t c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
        w.text(std::to_string(c >> 16 & 0xFF) + " " + std::to_string(c >> 8 & 0xFF) + " "
               + std::to_string(c & 0xFF) + "\r\n");
    }
    return w.data;
}

} // namespace datagen
