// tools/datagen/object_textures.h
// The object textures of each war zone: OBJTEXT.BIN and texdata.lst.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

constexpr int32_t object_texture_slots = 237;
constexpr int32_t object_texture_side = 64;
// The slots that hold a picture; the others are empty.
constexpr int32_t object_texture_pictures[] = {0, 1, 2, 3, 4, 5, 6, 7, 236};

// The texdata.lst entries written: texture, specular, opacity.
struct texture_entry {
    int32_t texture, specular, opacity;
};
constexpr texture_entry texture_entries[] = {{2, 0, 160}, {5, 8, 255}, {236, 0, 200}};

// One texture record: the head of six words, then side x side red, green, blue pixels.
std::vector<uint8_t> texture_record(int32_t side, const std::vector<uint8_t>& rgb);
// The whole OBJTEXT.BIN from records by slot (an empty record is an empty slot).
std::vector<uint8_t> write_object_texture_file(const std::vector<std::vector<uint8_t>>& records);
// The picture of a slot of the generated file, side x side red, green, blue bytes.
std::vector<uint8_t> object_texture_picture(int32_t slot);

bool write_object_textures(const std::string& folder);

} // namespace datagen
