// tools/datagen/jasc_writer.h
#pragma once
#include <cstdint>
#include <vector>

namespace datagen {

// A JASC text palette: "JASC-PAL", "0100", "256", then one "r g b" line per colour (CR LF).
std::vector<uint8_t> write_jasc_palette(const std::vector<uint32_t>& palette);

} // namespace datagen
