// library/graphics/block.h
#pragma once
#include <cstdint>

namespace skarn {

// Rectangles of the active screen, in screen pixels. None of these clip: the caller keeps the
// rectangle inside the screen and its sizes at least 1. Source blocks are rows of width pixels;
// after each row the source moves on by the extra (in 16-bit pixels for the 16- and 24-bit
// sources, so 2 bytes a unit for 24-bit ones; in bytes for byte sources).

// The pixel a 16-bit block leaves out where it lies over the screen.
constexpr uint16_t transparent_pixel = 0x001F;

void set_block(int32_t y, int32_t height, int32_t width, int32_t x, const uint16_t* source, int32_t extra);
void set_recol_block(int32_t y, int32_t height, int32_t width, int32_t x, const uint16_t* source, int32_t extra);
// Sources of red, green, blue bytes.
void set_24bit_to_16bit_block(int32_t y, int32_t height, int32_t width, int32_t x, const uint8_t* source,
                              int32_t extra);
// Leaves the screen where the source is (0, 0, 255).
void set_masked_24bit_to_16bit_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source,
                                     int32_t extra);
// The same two clipped: only the part of the block inside the active screen's clip extent is
// written, wherever the block lies and whatever its size (none below 1).
void set_clipped_24bit_to_16bit_block(int32_t y, int32_t height, int32_t width, int32_t x, const uint8_t* source,
                                      int32_t extra);
void set_clipped_masked_24bit_to_16bit_block(int32_t x, int32_t height, int32_t y, int32_t width,
                                             const uint8_t* source, int32_t extra);
// Leave the screen where the source is transparent_pixel.
void set_masked_cockpit_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint16_t* source,
                              int32_t extra);
void set_recol_masked_cockpit_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint16_t* source,
                                    int32_t extra);
// Palette forms, kept from the 8-bit screens: they write pixel value 0.
void set_masked_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source, int32_t extra);
void set_translucent_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source,
                           int32_t extra, const uint8_t* table);

void fill_rgb_block(uint16_t colour, int32_t height, int32_t y, int32_t width, int32_t x);
void fill_block(uint8_t colour, int32_t height, int32_t y, int32_t width, int32_t x);
// Halves every component, as if under half-opaque black.
void fill_translucent_block(int32_t width, int32_t height, int32_t y, int32_t x);
// Byte count bytes of each row from pixel x into the destination, which then moves on by its
// count and the extra.
void get_block(int32_t y, int32_t height, int32_t byte_count, int32_t x, uint8_t* destination,
               int32_t destination_extra);

// Byte routines of the 8-bit screens: they start at the address of pixel (x, y) but write one
// byte per source byte.
void set_transparent_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source,
                           int32_t extra);     // 0xFB where the source byte is 0
void set_lhs_masked_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source,
                          int32_t extra);      // from the left end up to the first zero byte
void set_rhs_masked_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source,
                          int32_t extra);      // from the right end up to the first zero byte
void set_recoloured_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source,
                          int32_t extra, const uint8_t* table);
// Non-zero source bytes through the recolour table; under zero ones the screen byte goes through
// the translucency table.
void set_translucent_recoloured_block(int32_t x, int32_t height, int32_t y, int32_t width, const uint8_t* source,
                                      int32_t extra, const uint8_t* translucency, const uint8_t* recolour);

// Where the ink of each row of a byte mask lies.
struct masked_row {
    const uint8_t* first;   // the row's first non-zero byte, none when it has none
    int32_t offset;         // of that byte from the row's start
    int32_t count;          // bytes from it to the row's last non-zero byte, 0 when none
};
// With no table, one of row count entries is allocated (delete[] frees it).
masked_row* initialise_fast_masked_block_table(int32_t row_width, int32_t row_count, const uint8_t* mask,
                                               masked_row* table);

} // namespace skarn
