// tools/datagen/object_textures.h
// The object textures of each war zone: OBJTEXT.BIN and texdata.lst.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

constexpr int32_t object_texture_slots = 244;
constexpr int32_t object_texture_side = 64;
// The slots that hold a picture of the world's shapes and of the cockpit's dark display glass
// (9); the others are empty but the cockpit's display textures.
constexpr int32_t cockpit_glass_texture = 9;
constexpr int32_t object_texture_pictures[] = {0, 1, 2, 3, 4, 5, 6, 7, cockpit_glass_texture};
// The cockpit's display textures, which the displays draw into in the virtual cockpit: 166 the
// compass, 200 the horizon, 201 the IFEI, 236 the HUD's pane, 240 and 241 the left and right
// DDI, 242 the MPCD, 243 the UFC. Black, 256 a side, and listed in texdata.lst so that each is
// a lockable 16-bit 1-5-5-5 texture, the HUD's format. No world shape uses them.
constexpr int32_t cockpit_display_textures[] = {166, 200, 201, 236, 240, 241, 242, 243};
constexpr int32_t cockpit_display_texture_side = 256;

// The texdata.lst entries written, in slot order: texture, specular, opacity.
struct texture_entry {
    int32_t texture, specular, opacity;
};
constexpr texture_entry texture_entries[] = {{2, 0, 160},   {5, 8, 255},   {166, 0, 255}, {200, 0, 255},
                                             {201, 0, 255}, {236, 0, 255}, {240, 0, 255}, {241, 0, 255},
                                             {242, 0, 255}, {243, 0, 255}};

// One texture record: the head of six words, then side x side red, green, blue pixels.
std::vector<uint8_t> texture_record(int32_t side, const std::vector<uint8_t>& rgb);
// The whole OBJTEXT.BIN from records by slot (an empty record is an empty slot).
std::vector<uint8_t> write_object_texture_file(const std::vector<std::vector<uint8_t>>& records);
// The picture of a slot of the generated file, side x side red, green, blue bytes.
std::vector<uint8_t> object_texture_picture(int32_t slot);

bool write_object_textures(const std::string& folder);

} // namespace datagen
