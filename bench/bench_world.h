// bench/bench_world.h
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_device.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/map2d.h"
#include "library/3dvisual/texload.h"
#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/trig.h"
#include "library/os/file.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/device3d.h"
#include "platform/window.h"
#include "tools/datagen/war_zones.h"

namespace bench_support {

inline skarn::binary_angle degrees(double d)
{
    return static_cast<skarn::binary_angle>(static_cast<int64_t>(d * 11930464.711111111));
}

// The configuration the war-zone benchmarks draw with: range 14, the light from heading 120
// degrees 50 degrees down, fog from half the visual range.
inline void use_bench_configuration()
{
    skarn::visual_configuration_record config = skarn::default_visual_config;
    config.visual_range = 14;
    config.light_heading = degrees(120);
    config.light_pitch = degrees(-50);
    skarn::set_3d_visual_configuration(&config);
    skarn::set_metfx_fog(0.5f, 1.0f);
}

// The game's headless display at width x height with the benchmark war zone loaded as the game
// loads it, its light tables and the 3D viewport over the screen, once for the whole run or again
// after another benchmark's world; then the benchmarks' configuration, at every call.
inline void load_bench_war_zone(int32_t width, int32_t height)
{
    static skarn::visual_initialisation_record record;
    if (bench_war_zone_current()) {
        use_bench_configuration();
        return;
    }
    skarn::release_3d_objects();
    bench_war_zone_current() = true;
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
    record.flags = skarn::visual_init_full_world;
    std::strcpy(record.data_directory, "3DDATA\\");
    std::strcpy(record.war_zone_directory, (std::string(datagen::bench_war_zone) + "\\").c_str());
    skarn::initialise_3d_visual(&record);
    skarn::load_warzone_light_tables(0);
    skarn::set_3d_viewport(0, 0, width, height);
    use_bench_configuration();
}

// Triangle lists, one per texture, drawn by the device as they stand (inside a scene).
inline void draw_triangle_lists(const std::vector<std::vector<platform::tl_vertex>>& by_texture,
                                const std::vector<platform::texture_id>& textures)
{
    for (size_t t = 0; t < by_texture.size(); t++) {
        if (by_texture[t].empty())
            continue;
        platform::set_texture(0, textures[t]);
        platform::draw_primitive(platform::primitive_triangle_list, platform::tl_vertex_format, by_texture[t].data(),
                                 static_cast<int32_t>(by_texture[t].size()), platform::draw_do_not_clip);
    }
}

// The benchmark war zone with its map palette, for the flat map's benchmarks, once for the run.
inline void load_bench_map_world()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    load_bench_war_zone(800, 600);
    skarn::create_conv_table();
    std::string zone(datagen::bench_war_zone);
    skarn::set_warzone((zone + "\\" + zone.substr(0, zone.find('.')) + ".pal").c_str(), 96, 88, 64, 16, 48, 120);
    skarn::init_map_palettes();
}

} // namespace bench_support
