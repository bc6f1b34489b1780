// tools/datagen/bytes.h
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace datagen {

// A file under construction, written field by field in the byte order each format asks for.
struct byte_writer {
    std::vector<uint8_t> data;

    void u8(uint32_t v) { data.push_back(static_cast<uint8_t>(v)); }
    void u16le(uint32_t v) { u8(v); u8(v >> 8); }
    void u32le(uint32_t v) { u16le(v); u16le(v >> 16); }
    void u16be(uint32_t v) { u8(v >> 8); u8(v); }
    void u32be(uint32_t v) { u16be(v >> 16); u16be(v); }
    // Copied after a resize: an insert of the string's range trips a false overflow warning of
    // some optimising compilers once it is inlined into a writer.
    void text(const std::string& s)
    {
        size_t at = data.size();
        data.resize(at + s.size());
        if (!s.empty())
            std::memcpy(data.data() + at, s.data(), s.size());
    }
    void bytes(const std::vector<uint8_t>& b) { data.insert(data.end(), b.begin(), b.end()); }
    size_t size() const { return data.size(); }
    // Overwrites a little-endian word written earlier (sizes known only at the end).
    void patch_u32le(size_t at, uint32_t v);
    void patch_u32be(size_t at, uint32_t v);
};

// Writes the bytes to folder/name (name with '/' separators, folders made as needed); prints
// the reason and returns false when it cannot.
bool save_file(const std::string& folder, const std::string& name, const std::vector<uint8_t>& data);

} // namespace datagen
