// library/graphics/convtab.h
#pragma once
#include <cstdint>

namespace skarn {

// 8-bit components to their bits of a display pixel: a pixel of r, g, b is
// conv_red[r] + conv_green[g] + conv_blue[b]. Rebuilt whenever the display mode may have changed.
extern uint16_t conv_red[256], conv_green[256], conv_blue[256];
// Raw field values (0-31, or 0-63 for a six-bit green) placed in the pixel.
extern uint16_t tconv_red[64], tconv_green[64], tconv_blue[64];
// The same as conv_* for the 16-bit texture format.
extern uint16_t conv_red_tex[256], conv_green_tex[256], conv_blue_tex[256];
// Every 16-bit pixel as a green-only pixel of its brightness (night vision, monochrome displays).
extern uint16_t recoloured_block[65536];
// Every 16-bit pixel as its raw fields 0x00RRGGBB.
extern int32_t conv_table1[65536];
extern int32_t solid_colours[256];          // an 8-bit colour repeated in four bytes
extern uint8_t colour_intensity[256][256];  // rows of 8-bit shades
extern uint8_t* colour_intensity_ptr;

void create_conv_table();
void create_tex_conv_table();
void make_recolour_table(float offset);
void initialise_colour_intensity();
void initialise_solid_colours();
// Row of a ramp: entry n = ((start & 0xFF) << 16 + n x step x 256) >> 16, in 16.16 fixed point.
void spread_colour_intensity(int32_t row, int32_t start, int32_t step);
void my_spread_colour_intensity(int32_t row, int32_t start, int32_t step);

} // namespace skarn
