// platform/bmp.cpp
#include "platform/bmp.h"

#include <bit>
#include <new>

namespace platform {

enum : uint32_t {
    bi_rgb = 0,
    bi_rle8 = 1,
    bi_rle4 = 2,
    bi_bitfields = 3,
};

static constexpr size_t file_header_size = 14;

// A bounded view of the file: every read names its offset and fails past the end.
struct bmp_reader {
    const uint8_t* data;
    size_t size;

    bool has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    uint32_t u8(size_t o) const { return data[o]; }
    uint32_t u16(size_t o) const { return data[o] | static_cast<uint32_t>(data[o + 1]) << 8; }
    uint32_t u32(size_t o) const { return u16(o) | u16(o + 2) << 16; }
    int32_t i32(size_t o) const { return static_cast<int32_t>(u32(o)); }
};

// One colour field of a 16- or 32-bit pixel.
struct colour_field {
    uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
};

struct bmp_header {
    int32_t width = 0;
    int32_t height = 0;         // rows as stored
    bool top_down = false;
    uint32_t bit_count = 0;
    uint32_t compression = bi_rgb;
    size_t header_size = 0;
    size_t palette_offset = 0;
    size_t palette_entry_size = 4;
    uint32_t palette_count = 0;
    size_t pixel_offset = 0;
    colour_field red, green, blue;
};

static bool make_field(uint32_t mask, uint32_t bit_count, colour_field& f)
{
    f = colour_field{};
    if (mask == 0)
        return true;    // the component is absent and reads as 0
    if (bit_count < 32 && (mask >> bit_count) != 0)
        return false;
    int shift = std::countr_zero(mask);
    uint32_t bits = mask >> shift;
    if ((bits & (bits + 1)) != 0)
        return false;   // not one run of ones
    f.mask = mask;
    f.shift = shift;
    f.bits = std::popcount(mask);
    return true;
}

// The field's value widened (or cut) to eight bits by repeating its bit pattern.
static uint32_t expand(const colour_field& f, uint32_t pixel)
{
    if (f.bits == 0)
        return 0;
    uint32_t v = (pixel & f.mask) >> f.shift;
    if (f.bits >= 8)
        return v >> (f.bits - 8);
    uint32_t out = 0;
    for (int shift = 8 - f.bits; shift > -f.bits; shift -= f.bits)
        out |= shift >= 0 ? v << shift : v >> -shift;
    return out & 0xFF;
}

static_assert(bmp_max_side == 4096, "the reason given for a larger picture names the limit");

static const char* read_header(const bmp_reader& r, bmp_header& h)
{
    if (!r.has(0, file_header_size + 4) || r.u8(0) != 'B' || r.u8(1) != 'M')
        return "not a bitmap file";
    uint32_t pixel_offset = r.u32(10);
    uint32_t size = r.u32(file_header_size);
    size_t info = file_header_size;
    size_t after_header = info + size;
    if (size == 12) {
        if (!r.has(info, 12))
            return "truncated header";
        h.width = static_cast<int32_t>(r.u16(info + 4));
        h.height = static_cast<int32_t>(r.u16(info + 6));
        if (r.u16(info + 8) != 1)
            return "bad plane count";
        h.bit_count = r.u16(info + 10);
        h.palette_entry_size = 3;
    } else if (size == 40 || size == 52 || size == 56 || size == 108 || size == 124) {
        if (!r.has(info, size))
            return "truncated header";
        h.width = r.i32(info + 4);
        int32_t height = r.i32(info + 8);
        if (height == INT32_MIN)
            return "bad picture size";
        h.top_down = height < 0;
        h.height = height < 0 ? -height : height;
        if (r.u16(info + 12) != 1)
            return "bad plane count";
        h.bit_count = r.u16(info + 14);
        h.compression = r.u32(info + 16);
        h.palette_count = r.u32(info + 32);
    } else {
        return "unsupported header version";
    }
    h.header_size = size;

    if (h.width < 1 || h.height < 1)
        return "bad picture size";
    if (h.width > bmp_max_side || h.height > bmp_max_side)
        return "picture wider or taller than 4096 pixels";
    switch (h.bit_count) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return "unsupported bit depth";
    }
    if (h.header_size == 12 && (h.bit_count == 16 || h.bit_count == 32))
        return "unsupported bit depth";
    bool compression_fits = h.compression == bi_rgb
        || (h.compression == bi_rle8 && h.bit_count == 8)
        || (h.compression == bi_rle4 && h.bit_count == 4)
        || (h.compression == bi_bitfields && (h.bit_count == 16 || h.bit_count == 32));
    if (!compression_fits)
        return "unsupported compression";
    if ((h.compression == bi_rle8 || h.compression == bi_rle4) && h.top_down)
        return "run-length picture stored top-down";

    // Colour fields: the defaults, masks after a 40-byte header, or masks inside a longer one.
    uint32_t masks[3] = {0, 0, 0};
    if (h.compression == bi_bitfields) {
        size_t at = info + 40;
        if (h.header_size == 40) {
            if (!r.has(after_header, 12))
                return "truncated bit masks";
            at = after_header;
            after_header += 12;
        }
        masks[0] = r.u32(at);
        masks[1] = r.u32(at + 4);
        masks[2] = r.u32(at + 8);
    } else if (h.bit_count == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
    } else {
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
    }
    if (h.bit_count >= 16) {
        if (!make_field(masks[0], h.bit_count, h.red) || !make_field(masks[1], h.bit_count, h.green)
            || !make_field(masks[2], h.bit_count, h.blue))
            return "bad bit masks";
    }

    // The palette: the count given, or the whole range of the depth; a larger count than the
    // depth can index is read only as far as it can.
    h.palette_offset = after_header;
    if (h.bit_count <= 8) {
        uint32_t full = 1u << h.bit_count;
        if (h.palette_count == 0 || h.palette_count > full)
            h.palette_count = full;
        if (!r.has(h.palette_offset, h.palette_count * h.palette_entry_size))
            return "truncated palette";
    } else {
        h.palette_count = 0;
    }
    h.pixel_offset = pixel_offset;
    if (!r.has(h.pixel_offset, 0))
        return "pixel data outside the file";
    return nullptr;
}

static size_t row_bytes(const bmp_header& h) { return ((static_cast<size_t>(h.width) * h.bit_count + 31) / 32) * 4; }

// The caller has checked that every row lies in the file. Only the picture's kept top-left
// part (p's size) is decoded.
static const char* read_uncompressed(const bmp_reader& r, const bmp_header& h, const uint32_t* palette, bmp_picture& p)
{
    size_t stride = row_bytes(h);
    for (int32_t row = 0; row < h.height; row++) {
        size_t src = h.pixel_offset + stride * static_cast<size_t>(row);
        int32_t y = h.top_down ? row : h.height - 1 - row;
        if (y >= p.height)
            continue;
        uint32_t* out = &p.pixels[static_cast<size_t>(y) * p.width];
        for (int32_t x = 0; x < p.width; x++) {
            size_t ux = static_cast<size_t>(x);
            uint32_t v;
            switch (h.bit_count) {
            case 1: v = palette[(r.u8(src + ux / 8) >> (7 - ux % 8)) & 1]; break;
            case 4: v = palette[(r.u8(src + ux / 2) >> (ux % 2 ? 0 : 4)) & 15]; break;
            case 8: v = palette[r.u8(src + ux)]; break;
            case 24: v = r.u8(src + ux * 3 + 2) << 16 | r.u8(src + ux * 3 + 1) << 8 | r.u8(src + ux * 3); break;
            default: {
                uint32_t px = h.bit_count == 16 ? r.u16(src + ux * 2) : r.u32(src + ux * 4);
                v = expand(h.red, px) << 16 | expand(h.green, px) << 8 | expand(h.blue, px);
            }
            }
            out[x] = v;
        }
    }
    return nullptr;
}

// Run-length pictures: 4-bit (two indices a byte, high nibble first) or 8-bit. Rows count from
// the bottom; writes beyond the right edge are dropped.
static const char* read_run_length(const bmp_reader& r, const bmp_header& h, const uint32_t* palette, bmp_picture& p)
{
    bool four = h.compression == bi_rle4;
    size_t at = h.pixel_offset;
    int32_t x = 0, y = 0;
    auto put = [&](uint32_t index) {
        if (x < p.width && y < h.height && h.height - 1 - y < p.height)
            p.pixels[static_cast<size_t>(h.height - 1 - y) * p.width + x] = palette[index];
        x++;
    };
    for (;;) {
        if (!r.has(at, 2))
            return y >= h.height ? nullptr : "truncated run-length data";
        uint32_t count = r.u8(at), value = r.u8(at + 1);
        at += 2;
        if (count > 0) {            // a run of count pixels
            for (uint32_t i = 0; i < count; i++)
                put(four ? (i % 2 ? value & 15 : value >> 4) : value);
        } else if (value == 0) {    // end of line
            x = 0;
            y++;
        } else if (value == 1) {    // end of picture
            return nullptr;
        } else if (value == 2) {    // move right and up
            if (!r.has(at, 2))
                return "truncated run-length data";
            x += static_cast<int32_t>(r.u8(at));
            y += static_cast<int32_t>(r.u8(at + 1));
            at += 2;
        } else {                    // a literal run of value pixels, padded to whole words
            size_t bytes = four ? (value + 1) / 2 : value;
            if (!r.has(at, bytes))
                return "truncated run-length data";
            for (uint32_t i = 0; i < value; i++) {
                uint32_t b = r.u8(at + (four ? i / 2 : i));
                put(four ? (i % 2 ? b & 15 : b >> 4) : b);
            }
            at += bytes + (bytes & 1);
        }
        if (y >= h.height)
            return nullptr;         // nothing more can land in the picture
        if (x > h.width)
            x = h.width;            // keeps the column from growing without end
    }
}

const char* decode_bmp(const uint8_t* data, size_t size, bmp_picture& picture, int32_t keep_width,
                       int32_t keep_height)
{
    picture = bmp_picture{};
    bmp_reader r{data, data ? size : 0};
    bmp_header h;
    if (const char* error = read_header(r, h))
        return error;

    uint32_t palette[256] = {};
    for (uint32_t i = 0; i < h.palette_count; i++) {
        size_t at = h.palette_offset + i * h.palette_entry_size;
        palette[i] = r.u8(at + 2) << 16 | r.u8(at + 1) << 8 | r.u8(at);
    }

    // A cut file is refused before its picture is made: a header alone can ask for a gigabyte.
    bool run_length = h.compression == bi_rle8 || h.compression == bi_rle4;
    if (!run_length && !r.has(h.pixel_offset, row_bytes(h) * static_cast<size_t>(h.height)))
        return "truncated pixel data";
    // So is a run-length picture larger than its data could fill.
    if (run_length && static_cast<uint64_t>(h.width) * static_cast<uint64_t>(h.height) >
                          bmp_run_length_pixels_per_byte * static_cast<uint64_t>(r.size - h.pixel_offset))
        return "run-length data too short for the picture's size";

    bmp_picture p;
    p.width = keep_width < h.width ? (keep_width < 1 ? 1 : keep_width) : h.width;
    p.height = keep_height < h.height ? (keep_height < 1 ? 1 : keep_height) : h.height;
    try {
        p.pixels.assign(static_cast<size_t>(p.width) * p.height, palette[0]);
    } catch (const std::bad_alloc&) {
        return "not enough memory for the picture";
    }
    const char* error = run_length ? read_run_length(r, h, palette, p) : read_uncompressed(r, h, palette, p);
    if (error)
        return error;
    picture = std::move(p);
    return nullptr;
}

} // namespace platform
