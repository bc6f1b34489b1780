// library/graphics/loadgfx.cpp
#include "library/graphics/loadgfx.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "library/debug/debug.h"
#include "library/direct3d/bitmap.h"
#include "library/direct3d/colour.h"
#include "library/graphics/convtab.h"
#include "library/graphics/screenbmp.h"
#include "library/os/file.h"
#include "platform/bmp.h"

namespace skarn {

// Loads pictures and palettes from files into memory, either into a buffer the caller supplies or
// into a new malloc block that the caller then owns. IFF pictures pass through read_pbm, which
// checks the chunks, and decode_pbm_body, which unpacks and clips the rows; the 8-bit and 16-bit
// loaders differ only in the colour function and the log numbers they hand to load_pbm. JASC
// palettes are parsed as text into a local array and reach the caller's table only when all 256
// colours are good. Bitmap files are decoded elsewhere and then copied or repacked here.
static const char loadgfx_source[] = "\\library\\graphics\\loadgfx";

fader_record* root;
uint8_t modified_rgb_values[256 * 3];

// ---- IFF pictures ------------------------------------------------------------------------------

// Where each of the two IFF readers reports its failures.
struct iff_lines {
    // These are the line numbers handed to the debug log, so the shared reader can still show
    // which loader failed. The corrupt number serves several different checks.
    int missing, load, form, pbm, corrupt, malloc;
};
static constexpr iff_lines lines_8bit{768, 780, 796, 822, 850, 972};
static constexpr iff_lines lines_16bit{1189, 1201, 1217, 1243, 1270, 1394};

// IFF numbers are stored high byte first. Building them from bytes works at any alignment: 00 00
// 01 2C gives 300 in be32.
static uint32_t be16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) << 8 | p[1]; }
static uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }

// body points into data, so data has to stay allocated until decoding is done. After a successful
// read_pbm the caller frees it.
struct pbm_file {
    uint8_t* data = nullptr;        // the whole file
    int32_t width = 0;
    int32_t height = 0;
    bool compressed = false;
    const uint8_t* body = nullptr;  // within data
    size_t body_size = 0;
};

// Loads and walks the file; 0 when there is nothing to decode (the file is freed then).
static int read_pbm(const char* file, const iff_lines& lines, uint8_t* palette, int32_t* width,
                    int32_t* height, pbm_file& pic)
{
    // The palette, width and height outputs are written as their chunks are met, so a file refused
    // later on may already have changed them.
    if (!file_exists(file)) {
        debug_log_fatal_long("File doesn't exist, %s", loadgfx_source, lines.missing, file);
        return 0;
    }
    int32_t length = 0;
    pic.data = static_cast<uint8_t*>(load_variable_length_file_verbose(file, &length, loadgfx_source, lines.load));
    if (!pic.data)
        return 0;
    size_t size = static_cast<size_t>(length);
    const uint8_t* d = pic.data;
    // Every refusal after loading goes through here, so the file block is freed once and pic.data
    // is left null.
    auto refuse = [&](const char* text, int line) {
        debug_log_fatal_long(text, loadgfx_source, line, file);
        std::free(pic.data);
        pic.data = nullptr;
        return 0;
    };
    // The size tests come first in both conditions, so memcmp does not read past a very short
    // file.
    if (size < 4 || std::memcmp(d, "FORM", 4) != 0)
        return refuse("Not a FORM File", lines.form);
    if (size < 12 || std::memcmp(d + 8, "PBM ", 4) != 0)
        return refuse("Not a PBM File", lines.pbm);

    // The chunks inside the FORM; a size that runs past the end of the file is a cut file.
    uint32_t form_size = be32(d + 4);
    // The form size counts the four bytes of the PBM type and what follows. At least 12 bytes are
    // known to exist here, so size - 8 cannot wrap; a 100-byte file allows a form size of up to
    // 92.
    if (form_size < 4 || form_size > size - 8)
        return refuse("Corrupt IFF File %s", lines.corrupt);
    size_t end = 8 + static_cast<size_t>(form_size);
    bool have_header = false;
    // The first chunk follows the FORM tag, its size and the type, 12 bytes in. The loop condition
    // keeps at below end, so end - at cannot wrap.
    for (size_t at = 12; at < end;) {
        if (end - at < 8)
            return refuse("Corrupt IFF File %s", lines.corrupt);
        const uint8_t* chunk = d + at + 8;
        size_t chunk_size = be32(d + at + 4);
        // Comparing with the bytes that remain, rather than adding chunk_size to the position,
        // avoids an overflow when a chunk claims a huge size.
        if (chunk_size > end - (at + 8))
            return refuse("Corrupt IFF File %s", lines.corrupt);
        if (std::memcmp(d + at, "BMHD", 4) == 0) {
            // The compression byte at offset 10 is the last one read from this chunk, so 11 bytes
            // are enough.
            if (chunk_size < 11)
                return refuse("Corrupt IFF File %s", lines.corrupt);
            pic.width = static_cast<int32_t>(be16(chunk));
            pic.height = static_cast<int32_t>(be16(chunk + 2));
            // Nothing the game loads comes near the limit of bitmap files; a header that claims
            // more would have a few bytes fill gigabytes.
            if (pic.width > platform::bmp_max_side || pic.height > platform::bmp_max_side)
                return refuse("Corrupt IFF File %s", lines.corrupt);
            pic.compressed = chunk[10] != 0;
            have_header = true;
            if (width)
                *width = pic.width;
            if (height)
                *height = pic.height;
        } else if (std::memcmp(d + at, "CMAP", 4) == 0) {
            // A colour map shorter than 768 bytes leaves the rest of the caller's palette as it
            // was.
            if (palette)
                std::memcpy(palette, chunk, std::min<size_t>(chunk_size, 768));
        } else if (std::memcmp(d + at, "BODY", 4) == 0) {
            // Only the position is kept, because the header may come after the body. If there are
            // several bodies the last one is used.
            pic.body = chunk;
            pic.body_size = chunk_size;
        }
        // Chunks start on even offsets: one of 11 bytes advances by 8 + 11 + 1 = 20. A missing
        // final pad byte puts at one past end, which still stops the loop.
        at += 8 + chunk_size + (chunk_size & 1);    // the pad byte of the last chunk may be missing
    }
    // A well-formed file without a body fails without a log entry, unlike the refusals above.
    if (!pic.body) {
        std::free(pic.data);
        pic.data = nullptr;
        return 0;
    }
    if (!have_header)
        return refuse("Corrupt IFF File %s", lines.corrupt);
    return 1;
}

// Source rows are width bytes padded to an even count; ByteRun1 control n from 0 to 127 copies
// the next n + 1 bytes, a negative n repeats the next byte 1 - n times. Decoding ends with the
// rows to be written or with the body.
template <typename Pixel, typename Colour>
static void decode_pbm_body(const pbm_file& pic, Pixel* out, int32_t width_limit, int32_t height_limit,
                            int32_t modulo, Colour colour)
{
    // The picture is clipped to the limits; one smaller than the limits leaves the rest of the
    // buffer untouched.
    int32_t columns = std::min(pic.width, width_limit);
    int32_t rows = std::min(pic.height, height_limit);
    if (columns <= 0 || rows <= 0)
        return;
    // The pad byte belongs to the source row, so a picture 321 wide has rows of 322 bytes.
    size_t stride = static_cast<size_t>(pic.width + (pic.width & 1));
    // Destination rows are this many pixels apart: a limit of 320 with a modulo of 320 writes into
    // every 640-pixel line of a wider buffer.
    ptrdiff_t step = static_cast<ptrdiff_t>(width_limit) + modulo;
    const uint8_t* b = pic.body;
    size_t n = pic.body_size;
    if (!pic.compressed) {
        for (int32_t r = 0; r < rows; r++) {
            size_t at = static_cast<size_t>(r) * stride;
            // Only the visible columns must be present, so the last row may lack its pad byte. A
            // row that is cut short is not written at all.
            if (at + static_cast<size_t>(columns) > n)
                break;
            Pixel* dst = out + r * step;
            for (int32_t c = 0; c < columns; c++)
                dst[c] = colour(b[at + c]);
        }
        return;
    }
    // The total counts whole source rows, with their clipped columns and pad bytes, because the
    // packed data covers those too.
    size_t total = static_cast<size_t>(rows) * stride;
    size_t k = 0;       // bytes of source rows decoded
    // The row and column come from the running count, so a run may cross from one row into the
    // next. With a width of 5 and a stride of 6, k = 8 is row 1, column 2. Clipped and pad bytes
    // are counted but not stored.
    auto put = [&](uint8_t v) {
        size_t c = k % stride;
        if (c < static_cast<size_t>(columns))
            out[static_cast<ptrdiff_t>(k / stride) * step + static_cast<ptrdiff_t>(c)] = colour(v);
        k++;
    };
    size_t i = 0;
    while (i < n && k < total) {
        // The control byte is signed: 0x02 copies the next 3 bytes, while 0xFD is -3 and repeats
        // the next byte 4 times.
        int32_t control = static_cast<int8_t>(b[i++]);
        if (control >= 0) {
            // Both bounds are tested for each byte, so a run longer than the body or the rows
            // wanted stops early.
            for (int32_t j = 0; j <= control && i < n && k < total; j++)
                put(b[i++]);
        } else {
            if (i >= n)
                break;
            uint8_t v = b[i++];
            for (int32_t j = 0; j < 1 - control && k < total; j++)
                put(v);
        }
    }
}

template <typename Pixel, typename Colour>
static int load_pbm(const char* file, Pixel** buffer, int32_t width_limit, int32_t height_limit, int32_t modulo,
                    uint8_t* palette, int32_t* width, int32_t* height, const iff_lines& lines, Colour colour)
{
    // A null *buffer asks for a new block; otherwise the pixels go into the caller's buffer within
    // the given limits. On failure *buffer keeps its value.
    if (!buffer || !file)
        return 0;
    pbm_file pic;
    if (!read_pbm(file, lines, palette, width, height, pic))
        return 0;
    if (!*buffer) {
        // A fresh buffer of the picture's own size: packed rows, whatever modulo was asked for.
        size_t count = static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height);
        // At least one pixel is requested, so an empty picture still gets a real block and a null
        // result means only that memory ran out.
        Pixel* p = static_cast<Pixel*>(std::malloc(std::max<size_t>(count, 1) * sizeof(Pixel)));
        if (!p) {
            std::free(pic.data);
            debug_log_fatal_long("could not malloc memory ", loadgfx_source, lines.malloc);
            return 0;
        }
        *buffer = p;
        // The block has exactly the picture's size, so the limits passed in, which may be 0, must
        // be replaced before decoding.
        width_limit = pic.width;
        height_limit = pic.height;
        modulo = 0;
    }
    decode_pbm_body(pic, *buffer, width_limit, height_limit, modulo, colour);
    // The body lies inside this block, so it can be freed only after decoding.
    std::free(pic.data);
    return 1;
}

int load_lbm_graphics(const char* file, uint8_t** buffer, int32_t width_limit, int32_t height_limit,
                      int32_t modulo, uint8_t* palette, int32_t* width, int32_t* height)
{
    // The pixel values are stored unchanged, as indexes into the palette read from the file.
    return load_pbm(file, buffer, width_limit, height_limit, modulo, palette, width, height, lines_8bit,
                    [](uint8_t v) { return v; });
}

int load_16bit_lbm_graphics(const char* file, uint16_t** buffer, int32_t width_limit, int32_t height_limit,
                            int32_t modulo, const uint16_t* table, int32_t* width, int32_t* height)
{
    // The table is indexed by any byte value, so it needs 256 entries. The file's own colour map
    // is not read, since the palette passed on is null.
    if (!table)
        return 0;
    return load_pbm(file, buffer, width_limit, height_limit, modulo, nullptr, width, height, lines_16bit,
                    [table](uint8_t v) { return table[v]; });
}

int load_and_allocate_graphics(const char* file, uint8_t** buffer, int32_t* width, int32_t* height,
                               int32_t modulo, uint8_t* palette)
{
    if (!buffer)
        return 0;
    *buffer = nullptr;
    // The null pointer set above forces the allocation, and the zero limits are then replaced by
    // the picture's size. A block the pointer held before is not freed.
    return load_lbm_graphics(file, buffer, 0, 0, modulo, palette, width, height);
}

void load_graphics(const char* file, uint8_t* buffer, int32_t width, int32_t height, int32_t modulo,
                   uint8_t* palette)
{
    // &buffer is the address of the local parameter. Without this test a null buffer would make
    // the loader allocate a block that only the parameter pointed to, and it would be lost on
    // return.
    if (buffer)
        load_lbm_graphics(file, &buffer, width, height, modulo, palette, nullptr, nullptr);
}

void load_8bit_to_16bit_graphics(const char* file, uint16_t* buffer, int32_t width, int32_t height,
                                 int32_t modulo, const uint16_t* table)
{
    // Null is stopped here for the same reason as in load_graphics: the loader would allocate into
    // the local parameter.
    if (buffer)
        load_16bit_lbm_graphics(file, &buffer, width, height, modulo, table, nullptr, nullptr);
}

// ---- JASC palettes -----------------------------------------------------------------------------

// Reads the 256 colours into rgb; 0 (with the reason logged) when the file does not hold them.
static int read_jasc(const char* file, uint8_t rgb[768])
{
    if (!file || !file_exists(file))
        return 0;
    int32_t length = 0;
    char* text = static_cast<char*>(load_variable_length_file_verbose(file, &length, loadgfx_source, 1480));
    if (!text)
        return 0;
    const char* p = text;
    const char* end = text + length;
    // Stops just past the newline, or at the end of the text, which need not be terminated by a
    // zero.
    auto next_line = [&] {
        while (p < end && *p != '\n')
            p++;
        if (p < end)
            p++;
    };
    // A decimal number on the current line, as "%d" reads it.
    auto number = [&](int32_t& value) {
        // Newlines are not skipped, so a line with only two numbers fails instead of borrowing
        // from the next line.
        while (p < end && (*p == ' ' || *p == '\t'))
            p++;
        bool negative = p < end && *p == '-';
        if (negative || (p < end && *p == '+'))
            p++;
        int32_t v = 0, digits = 0;
        // The limit on v keeps the value at 999999 or less, so it cannot overflow; numbers that
        // large fail the range test below.
        while (p < end && *p >= '0' && *p <= '9' && v < 100000) {
            v = v * 10 + (*p++ - '0');
            digits++;
        }
        value = negative ? -v : v;
        return digits > 0;
    };
    // The three heading lines are skipped without being checked.
    for (int i = 0; i < 3; i++)
        next_line();
    int colours = 0;
    // colours counts the complete entries, so after an early break it is also the index of the bad
    // or absent colour that gets logged.
    for (; colours < 256 && p < end; colours++) {
        int32_t c[3];
        if (!number(c[0]) || !number(c[1]) || !number(c[2]))
            break;
        if (c[0] < 0 || c[0] > 255 || c[1] < 0 || c[1] > 255 || c[2] < 0 || c[2] > 255)
            break;
        for (int k = 0; k < 3; k++)
            rgb[colours * 3 + k] = static_cast<uint8_t>(c[k]);
        // Whatever follows the third number on the line is ignored.
        next_line();
    }
    std::free(text);
    if (colours < 256) {
        debug_log_message_long("JASC palette %s: colour %d is missing or out of range", loadgfx_source, 1510,
                               file, colours);
        return 0;
    }
    return 1;
}

void load_JASC_palette_into_table(const char* file, uint16_t* table)
{
    // Parsing into a local array keeps the caller's table unchanged when the file turns out bad
    // partway through.
    uint8_t rgb[768];
    if (!table || !read_jasc(file, rgb))
        return;
    for (int i = 0; i < 256; i++)
        table[i] = static_cast<uint16_t>(GetInitRGBColour(rgb[i * 3], rgb[i * 3 + 1], rgb[i * 3 + 2]));
}

void load_JASC_palette_into_rgb_table(const char* file, uint8_t* table)
{
    uint8_t rgb[768];
    if (table && read_jasc(file, rgb))
        std::memcpy(table, rgb, sizeof rgb);
}

// ---- Bitmap files ------------------------------------------------------------------------------

static void report_size(const pbitmap* b, int32_t* width, int32_t* height)
{
    if (width)
        *width = b->width;
    if (height)
        *height = b->height;
}

// The 16-bit forms decode the file once, at its own size: a picture is at most 4,096 pixels a
// side, so the block stays within 32 MiB.
int load_and_allocate_16bit_graphics(const char* file, uint16_t** buffer, int32_t* width, int32_t* height)
{
    if (!buffer)
        return 0;
    // The pointer is stored only on success, so the caller's variable survives a failure. The
    // caller frees the block.
    uint16_t* p = load_bitmap_into_new_memory(file, width, height);
    if (!p)
        return 0;
    *buffer = p;
    return 1;
}

int load_16bit_graphics(const char* file, uint16_t* buffer, int32_t* width, int32_t* height)
{
    // The size is needed for the copy even when the caller does not ask for it.
    int32_t w, h;
    uint16_t* p = load_bitmap_into_new_memory(file, &w, &h);
    if (!p)
        return 0;
    // No limit is passed in, so the buffer must hold w * h pixels of 2 bytes. A null buffer skips
    // the copy, which lets a caller ask for the size first.
    if (buffer)
        std::memcpy(buffer, p, static_cast<size_t>(w) * h * 2);
    std::free(p);
    if (width)
        *width = w;
    if (height)
        *height = h;
    return 1;
}

// Writes three bytes per pixel in the order red, green, blue and drops the top byte: 0x00123456
// becomes 12, 34, 56 in hexadecimal. The rows are packed without padding.
static void store_rgb(const pbitmap* b, uint8_t* out)
{
    size_t n = static_cast<size_t>(b->width) * b->height;
    for (size_t i = 0; i < n; i++) {
        uint32_t c = b->pixels[i];
        out[i * 3] = static_cast<uint8_t>(c >> 16);
        out[i * 3 + 1] = static_cast<uint8_t>(c >> 8);
        out[i * 3 + 2] = static_cast<uint8_t>(c);
    }
}

int load_and_allocate_24bit_graphics(const char* file, uint8_t** buffer, int32_t* width, int32_t* height)
{
    pbitmap* b = LoadPBitmap(file);
    if (!b)
        return 0;
    // With a null buffer the picture is still decoded, but only its size is reported.
    if (buffer) {
        uint8_t* p = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(b->width) * b->height * 3));
        if (!p) {
            DestroyPBitmap(b);
            return 0;
        }
        store_rgb(b, p);
        *buffer = p;
    }
    report_size(b, width, height);
    DestroyPBitmap(b);
    return 1;
}

int load_24bit_graphics(const char* file, uint8_t* buffer, int32_t* width, int32_t* height)
{
    pbitmap* b = LoadPBitmap(file);
    if (!b)
        return 0;
    // The buffer must hold width * height * 3 bytes of the file's own size; passing null first is
    // a way to learn it.
    if (buffer)
        store_rgb(b, buffer);
    report_size(b, width, height);
    DestroyPBitmap(b);
    return 1;
}

int copy_24bit_graphics(const uint8_t* source, uint8_t* destination, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t source_width)
{
    // The destination rows are packed, while source rows are source_width pixels apart. Nothing is
    // clipped, so the rectangle must lie inside the source. With x = 2, y = 1 and a source 10
    // wide, copying starts at byte (10 + 2) * 3 = 36.
    size_t row = static_cast<size_t>(width) * 3;
    for (int32_t r = 0; r < height; r++)
        std::memcpy(destination + r * row, source + (static_cast<size_t>(y + r) * source_width + x) * 3, row);
    return 1;
}

int copy_and_allocate_graphics(const uint16_t* source, uint16_t** destination, int32_t x, int32_t y,
                               int32_t width, int32_t height, int32_t source_width)
{
    size_t row = static_cast<size_t>(width);
    // The request is never zero bytes, so null means only a failed allocation, and *destination is
    // then left alone.
    uint16_t* p = static_cast<uint16_t*>(std::malloc(std::max<size_t>(row * height, 1) * 2));
    if (!p)
        return 0;
    for (int32_t r = 0; r < height; r++)
        std::memcpy(p + r * row, source + static_cast<size_t>(y + r) * source_width + x, row * 2);
    *destination = p;
    return 1;
}

void load_colour_intensity(const char* file, int32_t first_row, int32_t row_count)
{
    if (first_row < 0 || first_row > 255 || row_count <= 0)
        return;
    // Each row is 256 bytes and the table ends after row 255: starting at row 250, a request for
    // 10 rows is cut to 6.
    row_count = std::min(row_count, 256 - first_row);
    load_file_verbose(file, colour_intensity[first_row], row_count * 256, loadgfx_source, 1560);
}

// ---- Palette and faders ------------------------------------------------------------------------

void initialise_palette() {}
void update_palette_registers() {}
void set_palette_colours(int32_t, int32_t, const uint8_t*) {}
void set_palette_colours_from_JASC(const char*) {}
void load_palette_colours(const char*) {}
// Callers get null, and the fader routines below ignore the pointer they are given, so the result
// can be passed on to them.
fader_record* create_fader(int32_t, int32_t) { return nullptr; }
void destroy_fader(fader_record*) {}
void set_fader_range(fader_record*, int32_t, int32_t) {}
void set_fader_rgb(fader_record*, int32_t, int32_t, int32_t) {}
void set_fader_level(fader_record*, int32_t) {}
void clear_all_faders() {}
void restore_all_faders() {}
fader_record* get_root_fader() { return root; }

} // namespace skarn
