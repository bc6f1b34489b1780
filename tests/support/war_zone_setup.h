// tests/support/war_zone_setup.h
#pragma once
#include <cstring>
#include <string>

#include "library/3dvisual/3dmain.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "tests/support/display_setup.h"

namespace test_support {

// The game's display and textures, the lighting trunks and the whole world of a generated war
// zone (datagen::fixture_war_zone or bench_war_zone) loaded as the game loads it.
inline void load_war_zone(skarn::visual_initialisation_record* record, const char* zone)
{
    skarn::initialise_maths_library();
    load_game_textures();
    skarn::create_lighting_trunks();
    record->flags = skarn::visual_init_full_world;
    std::strcpy(record->data_directory, "3DDATA\\");
    std::strcpy(record->war_zone_directory, (std::string(zone) + "\\").c_str());
    skarn::initialise_3d_visual(record);
}

} // namespace test_support
