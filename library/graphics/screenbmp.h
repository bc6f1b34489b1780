// library/graphics/screenbmp.h
#pragma once
#include <cstdint>

#include "library/graphics/screen.h"

namespace skarn {

// Pictures from bitmap files into screen memory, converted to the display's pixel format. A
// missing or unreadable file leaves the memory as it was. Only the part of the area that the
// picture covers is written: a smaller picture fills the top-left corner.
void load_bitmap_into_memory(uint16_t* pixels, int32_t width, int32_t height, const char* file);
void load_bitmap_into_non_contiguous_memory(uint16_t* pixels, int32_t width, int32_t height,
                                            int32_t modulo, const char* file);
void load_bitmap_into_screen(screen_record* screen, const char* file);
// The whole picture in a new block of its own size, rows packed (std::malloc; the caller frees
// it), with the size reported (each output may be none); none, with nothing reported, when the
// file gives no picture or memory runs out. The file is read and decoded once.
uint16_t* load_bitmap_into_new_memory(const char* file, int32_t* width, int32_t* height);
void load_bitmap_into_active_screen(const char* file);

} // namespace skarn
