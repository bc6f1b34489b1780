// tests/support/drone_scene.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/ltrunks/metfx.h"
#include "source/drone/dheader.h"
#include "tests/support/war_zone_setup.h"
#include "tools/datagen/war_zones.h"

namespace test_support {

// The generated fixture war zone loaded as the game loads it, lit by its first light table, drawn
// into a width x height viewport, with every drone header set up: the scene a drone frame test
// places its drones in.
inline void load_drone_scene(skarn::visual_initialisation_record* record, int32_t width, int32_t height)
{
    load_war_zone(record, datagen::fixture_war_zone);
    skarn::load_warzone_light_tables(0);
    skarn::set_3d_viewport(0, 0, width, height);
    skarn::initialise_drone_headers();
}

} // namespace test_support
