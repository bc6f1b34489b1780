// source/drone/dheader.h
#pragma once
#include <cstdint>

namespace skarn {

// What a drone is follows from its 3D shape. Until the header table exists every shape is of
// class 0 and uses its normal colours.
int32_t get_drone_header_class(int32_t shape);
// 1 when a drone of that shape and side takes the alternative colour scheme.
int32_t get_drone_colour_scheme(int32_t shape, int32_t side);

// How far the shape's origin sits above its wheels or keel (1/256 ft); 0 until the header table
// carries vertical offsets.
int32_t get_drone_vertical_offset(int32_t shape);

} // namespace skarn
