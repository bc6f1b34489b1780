// bench/bench_war_zone.h
#pragma once
#include <cstdint>
#include <cstring>
#include <string>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/texload.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "library/os/file.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/window.h"
#include "tools/datagen/war_zones.h"

namespace bench_support {

// The headless display in the mode, the game's textures and the whole benchmark war zone loaded
// from the generated tree as the game loads them, into the record.
inline void load_bench_war_zone(skarn::visual_initialisation_record* record, int32_t width, int32_t height)
{
    skarn::initialise_maths_library();
    platform::select_backend(platform::backend_kind::headless);
    skarn::register_read_only_path(SKARN_BENCH_DATA);
    skarn::store_flag(skarn::app_active, 1);
    if (!skarn::DDrawInstalled()) {
        skarn::EnumDirectDrawObjects();
        skarn::DDSelectUserDevice();
    }
    skarn::DDSetMode(width, height, 16);
    skarn::DDLoadGameTextures();
    skarn::create_lighting_trunks();
    record->flags = skarn::visual_init_full_world;
    std::strcpy(record->data_directory, "3DDATA\\");
    std::strcpy(record->war_zone_directory, (std::string(datagen::bench_war_zone) + "\\").c_str());
    skarn::initialise_3d_visual(record);
}

} // namespace bench_support
