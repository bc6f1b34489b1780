// tools/datagen/sound_bank.h
// The sample bank sound\minimal.blk: about a tenth of a second for every effect in the effect
// table's format and rate, each effect a tone of its own pitch or a noise of its own seed, so a
// listener tells them apart.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

constexpr const char* sound_bank_name = "sound/minimal.blk";

// The sample bytes written for the effect.
std::vector<uint8_t> effect_sample(int32_t effect);

bool write_sound_bank(const std::string& folder);

} // namespace datagen
