// library/graphics/loadgfx.h
#pragma once
#include <cstdint>

namespace skarn {

// ---- IFF "PBM " pictures (8-bit pixels with a 256-colour palette) -------------------------------
// A missing, malformed or truncated file is fatal. With a buffer pointer that holds none, a
// buffer of width x height pixels is allocated (std::malloc; the caller frees it) and the limits
// become the picture's size. Otherwise at most width limit x height limit pixels of the picture
// are written, rows width limit + modulo pixels apart. The outputs (either may be none) get the
// picture's size. Returns 1, or 0 when there is nothing to load.
int load_lbm_graphics(const char* file, uint8_t** buffer, int32_t width_limit, int32_t height_limit,
                      int32_t modulo, uint8_t* palette, int32_t* width, int32_t* height);
// The same writing table[index] per pixel; the palette in the file is not read.
int load_16bit_lbm_graphics(const char* file, uint16_t** buffer, int32_t width_limit, int32_t height_limit,
                            int32_t modulo, const uint16_t* table, int32_t* width, int32_t* height);
int load_and_allocate_graphics(const char* file, uint8_t** buffer, int32_t* width, int32_t* height,
                               int32_t modulo, uint8_t* palette);
// A null buffer does nothing.
void load_graphics(const char* file, uint8_t* buffer, int32_t width, int32_t height, int32_t modulo,
                   uint8_t* palette);
void load_8bit_to_16bit_graphics(const char* file, uint16_t* buffer, int32_t width, int32_t height,
                                 int32_t modulo, const uint16_t* table);

// ---- JASC text palettes ------------------------------------------------------------------------
// A missing file leaves the table unchanged; so does a file that does not hold 256 colours of
// three levels 0 to 255 each (the reason is logged).
void load_JASC_palette_into_table(const char* file, uint16_t* table);      // display pixels
void load_JASC_palette_into_rgb_table(const char* file, uint8_t* rgb);     // 768 bytes

// ---- Bitmap files ------------------------------------------------------------------------------
// 1 on success; 0 with nothing written when the file is missing or unreadable. The 16-bit forms
// convert to the display's pixel format; the 24-bit forms store red, green, blue bytes from the
// top row down. Allocated buffers come from std::malloc. Each output may be none.
int load_and_allocate_16bit_graphics(const char* file, uint16_t** buffer, int32_t* width, int32_t* height);
int load_16bit_graphics(const char* file, uint16_t* buffer, int32_t* width, int32_t* height);
int load_and_allocate_24bit_graphics(const char* file, uint8_t** buffer, int32_t* width, int32_t* height);
int load_24bit_graphics(const char* file, uint8_t* buffer, int32_t* width, int32_t* height);

// The width x height rectangle at x, y of a picture source_width pixels wide, packed.
int copy_24bit_graphics(const uint8_t* source, uint8_t* destination, int32_t x, int32_t y,
                        int32_t width, int32_t height, int32_t source_width);
// 0 when memory runs out.
int copy_and_allocate_graphics(const uint16_t* source, uint16_t** destination, int32_t x, int32_t y,
                               int32_t width, int32_t height, int32_t source_width);

// Row count x 256 bytes of the file into colour_intensity from the first row on; rows past the
// table's end are not loaded.
void load_colour_intensity(const char* file, int32_t first_row, int32_t row_count);

// ---- The palette and faders of 8-bit display modes: kept as an interface, they do nothing --------
struct fader_record;
extern fader_record* root;      // none
// The palette colours that 8-bit colour indexes stand for, as red, green, blue triples: all 0,
// as no 8-bit palette is ever loaded.
extern uint8_t modified_rgb_values[256 * 3];

void initialise_palette();
void update_palette_registers();
void set_palette_colours(int32_t first, int32_t count, const uint8_t* rgb);
void set_palette_colours_from_JASC(const char* file);
void load_palette_colours(const char* file);
fader_record* create_fader(int32_t first, int32_t count);     // none
void destroy_fader(fader_record* fader);
void set_fader_range(fader_record* fader, int32_t first, int32_t count);
void set_fader_rgb(fader_record* fader, int32_t r, int32_t g, int32_t b);
void set_fader_level(fader_record* fader, int32_t level);
void clear_all_faders();
void restore_all_faders();
fader_record* get_root_fader();                                // root

} // namespace skarn
