// tests/support/zone_choice.h
#pragma once
#include "library/3dvisual/3dmain.h"
#include "source/calllog.h"
#include "source/menus/maps/map.h"

namespace test_support {

// Choosing a war zone records the load of its world ("load_map_world" with the zone's folder)
// instead of loading it, for tests that need the zone but not its world.
inline void record_zone_loads()
{
    skarn::load_map_world = [](skarn::visual_initialisation_record* record) {
        skarn::note_call("load_map_world", record->war_zone_directory);
    };
}

} // namespace test_support
