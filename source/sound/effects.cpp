// source/sound/effects.cpp
#include "source/sound/effects.h"

namespace skarn {

// Copies the effect rows into two tables that share one index, leaving each effect with length 0
// and a null sample until its bytes are attached.
effect_record effect[number_of_effects + 1];
sound_game_record sound_game_data[number_of_effects];

void initialise_effect_table()
{
    // Runs one past the last effect to include the end row, which valid_effect refuses.
    for (int32_t e = 0; e <= number_of_effects; e++) {
        const effect_row& r = effect_rows[e];
        effect[e] = effect_record{r.name, r.rate, r.looping, 0, r.format, nullptr, {0, 0}};
    }
    for (int32_t e = 0; e < number_of_effects; e++) {
        const sound_game_row& r = sound_game_rows[e];
        sound_game_data[e] = sound_game_record{0, r.interval, r.range, r.always_play};
    }
}

bool valid_effect(int32_t e)
{
    return e >= 0 && e < number_of_effects;
}

} // namespace skarn
