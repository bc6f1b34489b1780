// tools/datagen/art.h
// The generator's two forms and the tools of its presentable pictures. The fixture form is
// the one the tests read: flat fields, names and marks they look for. The presentable form
// has the same files, sizes and layouts with pictures a player can look at. Every writer gives
// the fixture form unless the program's main has chosen the other.
#pragma once
#include <cstdint>
#include <vector>

#include "tools/datagen/picture.h"

namespace datagen {

bool presentable_art();
void set_presentable_art(bool on);

// Colours as 0x00RRGGBB.
uint32_t rgb(double r, double g, double b);     // levels 0 to 255, clamped
uint32_t mix(uint32_t a, uint32_t b, double t); // t 0 gives a, 1 gives b
uint32_t scaled(uint32_t c, double f);          // each level times f

// Smooth value noise from 0 to 1 that repeats every period units on both axes, so a picture
// period units wide tiles without a seam.
double tiled_noise(double x, double y, int32_t period, uint32_t seed);
// Octaves of the same, each of twice the frequency and half the weight, still tiling.
double tiled_fbm(double x, double y, int32_t period, int32_t octaves, uint32_t seed);
// A hash of the integers from 0 to 1, the same on every machine.
double hash01(int32_t x, int32_t y, uint32_t seed);

// The fixed 4 x 4 ordered-dither threshold at (x, y), from 0 to 15/16.
double dither_threshold(int32_t x, int32_t y);

// A picture cut to at most limit colours: each level stepped evenly over the picture's own
// range and dithered with the fixed pattern. Pixels of a key colour stay that colour; no other
// pixel is given a colour that reads as a key (the same to 5 bits a level).
struct quantised_picture {
    picture pixels;                 // every pixel one of palette's colours
    std::vector<uint32_t> palette;  // the keys present first, then in order of first use
    std::vector<uint8_t> indices;
};
quantised_picture quantise(const picture& p, const std::vector<uint32_t>& keys, size_t limit = 256);
bool reads_as_key(uint32_t colour, uint32_t key);

// Drawing on a picture, clipped to it.
void fill_rect(picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c);   // x1, y1 outside
void blend_rect(picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c, double t);
void fill_disc(picture& p, double cx, double cy, double radius, uint32_t c);
// A raised (or, pressed, sunken) bevel of the given width round the rectangle's inside edge.
void bevel(picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, uint32_t face, bool pressed);
// A line of the given width between two points.
void draw_line(picture& p, double x0, double y0, double x1, double y1, double width, uint32_t c);

} // namespace datagen
