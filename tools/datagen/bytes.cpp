// tools/datagen/bytes.cpp
#include "tools/datagen/bytes.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace datagen {

// Fills in words of a file under construction once their values are known, with at() throwing if
// the place was not yet written, and puts finished bytes on disk.
void byte_writer::patch_u32le(size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        data.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

void byte_writer::patch_u32be(size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        data.at(at + i) = static_cast<uint8_t>(v >> (24 - 8 * i));
}

bool save_file(const std::string& folder, const std::string& name, const std::vector<uint8_t>& data)
{
    std::filesystem::path path = std::filesystem::path(folder) / name;
    std::error_code ec;
    // An error here is not examined, because the open below then fails and reports the path.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "skarn-datagen: cannot write %s\n", path.c_str());
        return false;
    }
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Closing comes first in the expression so that it happens even after a short write.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::fprintf(stderr, "skarn-datagen: short write of %s\n", path.c_str());
    return ok;
}

} // namespace datagen
