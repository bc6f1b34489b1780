// tools/datagen/pointers.h
#pragma once
#include <cstdint>
#include <string>

namespace datagen {

// The game's name of each pointer bitmap, its size and the hot spot the pointer code uses.
struct pointer_bitmap {
    const char* name;
    int32_t width, height, hot_x, hot_y;
};
inline constexpr pointer_bitmap pointer_bitmaps[] = {
    {"menuscrn\\cursor.bmp", 11, 18, 0, 0},   {"menuscrn\\wait.bmp", 13, 22, 6, 10},
    {"menuscrn\\zoom.bmp", 14, 14, 5, 5},     {"menuscrn\\rotate.bmp", 21, 21, 10, 10},
    {"menuscrn\\text.bmp", 7, 15, 3, 7},      {"menuscrn\\close.bmp", 11, 11, 5, 5},
    {"menuscrn\\move.bmp", 19, 19, 9, 9},     {"menuscrn\\resize.bmp", 16, 16, 0, 0},
    {"menuscrn\\waypoint.bmp", 21, 21, 10, 10},
};

// The nine mouse pointer bitmaps under menuscrn\: 16-bit pictures on white, which the pointer
// code leaves out when it draws them.
bool write_pointer_bitmaps(const std::string& folder);

} // namespace datagen
