// source/sound/speech.cpp
#include "source/sound/speech.h"

namespace skarn {

void initialise_random_sounds() {}

} // namespace skarn
