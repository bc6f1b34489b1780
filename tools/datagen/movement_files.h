// tools/datagen/movement_files.h
// The 88 human movement files under 3ddata\ (<name>.ROT): 12-joint layout with both channels.
#pragma once
#include <cstdint>
#include <string>

namespace datagen {

constexpr int32_t movement_stride = 2500;
constexpr int32_t movement_cycle_length = 1000;      // ms
constexpr int32_t aim_cycle_length = 10000;          // the sequences whose clock is the aim elevation

// The sequence's name in the game's order, its frame count, playback type and cycle length.
struct movement_layout {
    int32_t frames;
    char type;       // 'I' once, 'L' loop
    int32_t cycle_length;
};
movement_layout get_movement_layout(int32_t sequence);
// Joint value of frame f, joint j (0-11), channel c (0, 1), in 1/65,536 turn.
inline int32_t movement_joint_value(int32_t f, int32_t j, int32_t c)
{
    return ((7 * f + 3 * j + c) % 9 - 4) * 1024;
}
std::string movement_file_text(int32_t sequence);

bool write_movement_files(const std::string& folder);

} // namespace datagen
