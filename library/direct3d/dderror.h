// library/direct3d/dderror.h
#pragma once
#include <cstdint>

namespace skarn {

// Display error codes are those of the display device (platform/display.h). The failures the
// table below names but the display never reports have codes of their own.
enum : int32_t {
    dderr_unsupported = -100,
    dderr_incompatible_primary,
    dderr_invalid_caps,
    dderr_invalid_pixel_format,
    dderr_no_alpha_hw,
    dderr_no_clip_list,
    dderr_no_cooperative_level_set,
    dderr_no_exclusive_mode,
    dderr_no_flip_hw,
    dderr_no_overlay_hw,
    dderr_no_zbuffer_hw,
    dderr_out_of_video_memory,
    dderr_was_still_drawing,
    dderr_no_direct_draw_hw,
    dderr_primary_surface_already_exists,
    dderr_no_emulation,
    dderr_hwnd_already_set,
    dderr_no_blt_hw,
    dderr_exclusive_mode_already_set,
    dderr_not_flippable,
    dderr_wrong_mode,
    dderr_no_mip_map_hw,
    dderr_hwnd_subclassed,
    dderr_implicitly_created,
};

const char* DDErrorString(int32_t code);    // "DDraw Ok", "DDraw Error : <name>" or "Unknown"
// Fatal for a known failure (but a wrong mode or an implicitly created surface); any other code
// is handed back and the caller carries on.
int32_t DDError(int32_t code);

} // namespace skarn
