// bench/bench_device.h
#pragma once
#include <cstdint>
#include <vector>

#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/texload.h"
#include "library/direct3d/d3dinit.h"
#include "library/direct3d/d3dscene.h"
#include "library/graphics/ddraw.h"
#include "library/maths/trig.h"
#include "library/os/file.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/device3d.h"
#include "platform/window.h"

namespace bench_support {

// Whether the benchmark war zone (bench_world.h) is what the 3D world and the device hold. A
// benchmark that sets up a device of its own leaves it first, so that the shape library it loads
// is its own and the next war-zone benchmark loads the war zone again.
inline bool& bench_war_zone_current()
{
    static bool current = false;
    return current;
}

inline void leave_bench_war_zone()
{
    bench_war_zone_current() = false;
    skarn::release_3d_objects();
}

// The headless display with the game's textures loaded from the generated tree, and a device on
// the benchmark's own width x height target in the game's states, the 3D viewport over it.
inline void set_up_bench_device(std::vector<uint16_t>& colour, std::vector<float>& depth, int32_t width,
                                int32_t height)
{
    leave_bench_war_zone();
    platform::select_backend(platform::backend_kind::headless);
    skarn::initialise_maths_library();
    skarn::register_read_only_path(SKARN_BENCH_DATA);
    skarn::store_flag(skarn::app_active, 1);
    skarn::EnumDirectDrawObjects();
    skarn::DDSelectUserDevice();
    skarn::DDLoadGameTextures();
    platform::colour_target c = {colour.data(), width * 2, width, height};
    platform::depth_target d = {depth.data(), width * 4, width, height};
    platform::create_device(platform::hal_device_guid, c, &d);
    for (uint32_t& s : skarn::current_state)
        s = skarn::render_state_unknown;
    skarn::lasttexture = 0;
    skarn::D3DMagicTriangleVerify();
    skarn::set_3d_viewport(0, 0, width, height);
}

} // namespace bench_support
