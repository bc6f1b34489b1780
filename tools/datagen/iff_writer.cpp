// tools/datagen/iff_writer.cpp
#include "tools/datagen/iff_writer.h"

#include <string>

#include "tools/datagen/bytes.h"

namespace datagen {

// Packs picture rows with ByteRun1 and assembles a palette picture as an IFF file in memory.
// write_pbm builds the header, colour and pixel data separately, passes each through chunk, which
// adds the id, length and padding, and fills in the outer length last.
std::vector<uint8_t> byte_run1(const std::vector<uint8_t>& row)
{
    std::vector<uint8_t> out;
    size_t n = row.size();
    size_t i = 0;
    auto run_at = [&](size_t k) {
        size_t r = 1;
        // A run stops at 128, the longest a control byte can express, so 130 equal bytes become a
        // run of 128 and a literal of 2.
        while (k + r < n && row[k + r] == row[k] && r < 128)
            r++;
        return r;
    };
    while (i < n) {
        size_t run = run_at(i);
        // Shorter runs stay in the literals. 5 5 5 7 8 packs to FE 05 01 07 08.
        if (run >= 3) {
            out.push_back(static_cast<uint8_t>(1 - static_cast<int>(run)));   // -(run - 1)
            out.push_back(row[i]);
            i += run;
            continue;
        }
        size_t j = i;
        // The run at i is below 3 here, so at least one byte is taken and j - i - 1 cannot go
        // below 0.
        while (j < n && run_at(j) < 3 && j - i < 128)
            j++;
        out.push_back(static_cast<uint8_t>(j - i - 1));
        out.insert(out.end(), row.begin() + i, row.begin() + j);
        i = j;
    }
    return out;
}

static void chunk(byte_writer& w, const std::string& id, const std::vector<uint8_t>& data)
{
    w.text(id);
    w.u32be(static_cast<uint32_t>(data.size()));
    w.bytes(data);
    // The padding byte keeps the next chunk at an even offset and is not counted in the length.
    if (data.size() & 1)
        w.u8(0);
}

std::vector<uint8_t> write_pbm(int32_t width, int32_t height, const std::vector<uint8_t>& indices,
                               const std::vector<uint32_t>& palette, bool compressed)
{
    byte_writer bmhd;
    bmhd.u16be(width);
    bmhd.u16be(height);
    bmhd.u16be(0);      // position
    bmhd.u16be(0);
    bmhd.u8(8);         // planes
    bmhd.u8(0);         // no mask
    bmhd.u8(compressed ? 1 : 0);
    bmhd.u8(0);
    bmhd.u16be(0);      // transparent colour
    bmhd.u8(1);         // aspect
    bmhd.u8(1);
    bmhd.u16be(width);  // page
    bmhd.u16be(height);

    byte_writer cmap;
    for (int i = 0; i < 256; i++) {
        uint32_t c = i < static_cast<int>(palette.size()) ? palette[i] : 0;
        cmap.u8(c >> 16);
        cmap.u8(c >> 8);
        cmap.u8(c);
    }

    byte_writer body;
    int32_t stride = width + (width & 1);
    for (int32_t y = 0; y < height; y++) {
        // Needs width * height indices. Each row is packed alone, so no packet crosses into the
        // next row.
        std::vector<uint8_t> row(indices.begin() + static_cast<size_t>(y) * width,
                                 indices.begin() + static_cast<size_t>(y + 1) * width);
        row.resize(stride, 0);
        body.bytes(compressed ? byte_run1(row) : row);
    }

    byte_writer w;
    w.text("FORM");
    w.u32be(0);
    w.text("PBM ");
    chunk(w, "BMHD", bmhd.data);
    chunk(w, "CMAP", cmap.data);
    chunk(w, "DPPS", std::vector<uint8_t>(7, 0));  // a chunk the reader skips, of odd size
    chunk(w, "BODY", body.data);
    // The FORM length leaves out its own 8 bytes of id and length.
    w.patch_u32be(4, static_cast<uint32_t>(w.size() - 8));
    return w.data;
}

} // namespace datagen
