// source/weapons/patchinfo.h
#pragma once
#include <cstdint>

namespace skarn {

// The display names and properties of the 3D shapes that have them, one row a shape. The last
// row, shape 995 (the blue flag of capture-the-flag games), also ends the searches.
struct patch_info_row {
    int32_t shape;
    int32_t strength;               // 0-255: the damage it takes; 255 it never dies
    int32_t armour_class;           // 0-3, 255
    const char* long_name;          // at most 63 characters
    const char* short_name;         // at most 15
    int32_t flag;                   // 1: side-dependent and scored
    int32_t target_class;           // 0-6; 0 no target
    int32_t base_priority;          // 10000, 30000, 50000 or 65535
    int32_t distance;               // world units, the Maverick page's
    int32_t threat_type;            // 0-16
    int32_t default_sound;          // -1 none
};

constexpr int32_t patch_info_rows = 573;
constexpr int32_t patch_info_end_shape = 995;
extern const patch_info_row patch_info[patch_info_rows];

} // namespace skarn
