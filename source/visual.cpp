// source/visual.cpp
#include "source/visual.h"

namespace skarn {

// Defines the game-wide visual initialisation and configuration records with their starting
// values.
visual_initialisation_record game_visual_init = {
    visual_init_full_world, {}, "3ddata\\", "", nullptr,
};

visual_configuration_record game_visual_config = default_visual_config;

} // namespace skarn
