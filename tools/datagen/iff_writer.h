// tools/datagen/iff_writer.h
#pragma once
#include <cstdint>
#include <vector>

namespace datagen {

// An 8-bit palette picture as an IFF "FORM" of type "PBM ": BMHD, CMAP (256 colours as red,
// green, blue bytes), BODY with rows padded to an even width, packed with ByteRun1 when asked.
std::vector<uint8_t> write_pbm(int32_t width, int32_t height, const std::vector<uint8_t>& indices,
                               const std::vector<uint32_t>& palette, bool compressed);

// The ByteRun1 packing of one row.
std::vector<uint8_t> byte_run1(const std::vector<uint8_t>& row);

} // namespace datagen
