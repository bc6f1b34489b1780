// source/sound/effects.h
#pragma once
#include <cstdint>

#include "source/sound/effect_table.h"

namespace skarn {

// One effect: its description from the table and, once the bank is read, its sample bytes.
struct effect_record {
    const char* name;           // descriptive only; null in the end row
    int32_t rate;               // Hz
    int32_t looping;
    int32_t length;             // bytes of sample
    int32_t format;             // 4 8-bit mono, 5 16-bit mono
    uint8_t* sample;            // null until loaded
    int32_t unused[2];          // words of the record this system does not use
};

struct sound_game_record {
    int32_t next_allowed_time;  // game-clock ticks
    int32_t interval;           // ticks
    int32_t range;              // world units
    int32_t always_play;
};

extern effect_record effect[number_of_effects + 1];
extern sound_game_record sound_game_data[number_of_effects];

// Sets both tables to their rows, without sample bytes.
void initialise_effect_table();

bool valid_effect(int32_t e);

} // namespace skarn
