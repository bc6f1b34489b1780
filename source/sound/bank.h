// source/sound/bank.h
#pragma once
#include <cstdint>

namespace skarn {

// The sample bank "sound\minimal.blk": little-endian records of {int32 effect, int32 length,
// length bytes of PCM in the effect's format and rate}, ended by the effect number -1. The
// format, rate and looping of each effect come from the effect table.
extern int32_t sound_data_installed;   // 1 once the bank has been read (or found missing)

// Sets the effect table up and frees the sample bytes at exit.
void initialise_sound_data();
void deinitialise_sound_data();

// Reads the bank when the device is installed and the minimal-effects preference is on. An
// effect keeps its first record; a record shorter than 4 bytes gets 4, the rest silent;
// records of effects outside 0..699 are skipped; a negative length, a length past the end or
// a cut header ends the reading with a debug-log line, keeping what was read.
void load_minimal_sound_effects();

} // namespace skarn
