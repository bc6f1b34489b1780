// library/direct3d/colour.h
#pragma once
#include <cstdint>

namespace skarn {

// The component tables GetRGBColour sums: the display's (conv_*) or the texture format's.
extern const uint16_t* red_table;
extern const uint16_t* green_table;
extern const uint16_t* blue_table;

void UseTextureCols();
void UsePrimaryCols();

// Components are 0 to 255; values outside are held at the nearest end.
uint16_t GetRGBColour(int32_t r, int32_t g, int32_t b);
// Without the tables: the display's pixel (24-bit value at depths other than 16).
uint32_t GetInitRGBColour(int32_t r, int32_t g, int32_t b);
uint16_t GetInitRGBColourTex(int32_t r, int32_t g, int32_t b);
// From components already reduced to the pixel's field widths.
uint32_t GetFColour(int32_t r, int32_t g, int32_t b);
// The components of a pixel scaled back to 0-255 (left untouched at depths other than 16).
void Get16BitColour(uint32_t pixel, int32_t* r, int32_t* g, int32_t* b);
// The raw fields of a pixel (all 0 at depths other than 16).
void GetTrue16BitColour(uint32_t pixel, int32_t* r, int32_t* g, int32_t* b);
// The same split for a given depth and layout.
void split_16bit_colour(uint32_t pixel, int32_t bits_per_pixel, bool is_565, int32_t* r, int32_t* g, int32_t* b);

// Hue in degrees, lightness and saturation 0 to 1. Returns GetInitRGBColour of the components.
uint32_t ConvertRGBToHLS(int32_t r, int32_t g, int32_t b, float* hue, float* lightness, float* saturation);
uint16_t GetHLSColour(float hue, float lightness, float saturation);
float HLSValue(float p, float q, float hue);

} // namespace skarn
