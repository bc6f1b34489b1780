// source/visual.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dmain.h"

namespace skarn {

// The game's visual initialisation record, kept for the whole run: the full world is loaded,
// shapes come from the 3D data directory and the war zone's files from its directory, which
// the map loader writes before each full load.
extern visual_initialisation_record game_visual_init;
// The game's visual configuration, filled from the preferences and by the weather and view
// code, and installed with set_3d_visual_configuration before drawing.
extern visual_configuration_record game_visual_config;

} // namespace skarn
