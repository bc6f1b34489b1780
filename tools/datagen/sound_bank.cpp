// tools/datagen/sound_bank.cpp
#include "tools/datagen/sound_bank.h"

#include <cmath>

#include "source/sound/effect_table.h"
#include "tools/datagen/bytes.h"

namespace datagen {

// Makes a short sample for each row of the effect table and packs them, in effect order, into one
// bank file of records: effect number, byte count, sample bytes.
static constexpr double pi = 3.14159265358979323846;

std::vector<uint8_t> effect_sample(int32_t effect)
{
    const skarn::effect_row& row = skarn::effect_rows[effect];
    int32_t frames = row.rate / 10;
    bool sixteen = row.format == 5;
    // Pitches from 120 Hz up by 1.25 Hz an effect stay below 1,000 Hz, which the slowest rate
    // (2,000 Hz) still carries.
    double pitch = 120.0 + 1.25 * effect;
    // The multiplier is odd, so each effect starts from a different seed, and from the same one on
    // every run.
    uint32_t seed = 0x9E3779B9u * static_cast<uint32_t>(effect + 1);
    byte_writer w;
    for (int32_t i = 0; i < frames; i++) {
        double v;
        if (skarn::effect_is_noise(effect)) {
            seed = seed * 1103515245u + 12345u;
            v = static_cast<double>((seed >> 16) & 0x7FFF) / 16383.5 - 1.0;
        } else {
            v = std::sin(2.0 * pi * pitch * i / row.rate);
        }
        // At half amplitude 16-bit samples stay within 16,384 of zero, and 8-bit ones run from 65
        // to 192 around the midpoint 128.
        v *= 0.5;
        if (sixteen)
            w.u16le(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))));
        else
            w.u8(static_cast<uint32_t>(std::lround(128.0 + v * 127.0)));
    }
    return w.data;
}

bool write_sound_bank(const std::string& folder)
{
    byte_writer w;
    for (int32_t e = 0; e < skarn::number_of_effects; e++) {
        std::vector<uint8_t> sample = effect_sample(e);
        w.u32le(static_cast<uint32_t>(e));
        w.u32le(static_cast<uint32_t>(sample.size()));
        w.bytes(sample);
    }
    // An effect number of 0xFFFFFFFF with no length after it ends the bank.
    w.u32le(0xFFFFFFFFu);
    return save_file(folder, sound_bank_name, w.data);
}

} // namespace datagen
