// library/direct3d/dderror.cpp
#include "library/direct3d/dderror.h"

#include "library/debug/debug.h"
#include "platform/display.h"

namespace skarn {

// Turns display error codes into text and stops the program on the serious ones. Both functions
// search one table, which mixes the display device's own codes with the dderr codes declared in
// the header. DDErrorString only looks up a name, while DDError also checks the entry's fatal flag
// and reports the text through the debug log. A code without an entry is never fatal.
struct error_name {
    int32_t code;
    const char* text;
    bool fatal;     // through DDError
};

// Each code should appear once: DDErrorString stops at the first match, but DDError goes through
// the whole table. A new failure needs a row here to be named or to be fatal.
static const error_name error_names[] = {
    {dderr_unsupported, "DDraw Error : DDERR_UNSUPPORTED", true},
    {platform::display_error_generic, "DDraw Error : DDERR_GENERIC", true},
    {platform::display_error_out_of_memory, "DDraw Error : DDERR_OUTOFMEMORY", true},
    {platform::display_error_invalid_params, "DDraw Error : DDERR_INVALIDPARAMS", true},
    {dderr_incompatible_primary, "DDraw Error : DDERR_INCOMPATIBLEPRIMARY", true},
    {dderr_invalid_caps, "DDraw Error : DDERR_INVALIDCAPS", true},
    {platform::display_error_no_surfaces, "DDraw Error : DDERR_INVALIDOBJECT", true},
    {dderr_invalid_pixel_format, "DDraw Error : DDERR_INVALIDPIXELFORMAT", true},
    {dderr_no_alpha_hw, "DDraw Error : DDERR_NOALPHAHW", true},
    {dderr_no_clip_list, "DDraw Error : DDERR_NOCLIPLIST", true},
    {dderr_no_cooperative_level_set, "DDraw Error : DDERR_NOCOOPERATIVELEVELSET", true},
    {dderr_no_exclusive_mode, "DDraw Error : DDERR_NOEXCLUSIVEMODE", true},
    {dderr_no_flip_hw, "DDraw Error : DDERR_NOFLIPHW", true},
    {dderr_no_overlay_hw, "DDraw Error : DDERR_NOOVERLAYHW", true},
    {dderr_no_zbuffer_hw, "DDraw Error : DDERR_NOZBUFFERHW", true},
    {dderr_out_of_video_memory, "DDraw Error : DDERR_OUTOFVIDEOMEMORY", true},
    {platform::display_error_surface_busy, "DDraw Error : DDERR_SURFACEBUSY", true},
    {platform::display_error_surface_lost, "DDraw Error : DDERR_SURFACELOST", true},
    {dderr_was_still_drawing, "DDraw Error : DDERR_WASSTILLDRAWING", true},
    {dderr_no_direct_draw_hw, "DDraw Error : DDERR_NODIRECTDRAWHW", true},
    {dderr_primary_surface_already_exists, "DDraw Error : DDERR_PRIMARYSURFACEALREADYEXISTS", true},
    {dderr_no_emulation, "DDraw Error : DDERR_NOEMULATION", true},
    {dderr_hwnd_already_set, "DDraw Error : DDERR_HWNDALREADYSET", true},
    {dderr_no_blt_hw, "DDraw Error : DDERR_NOBLTHW", true},
    {dderr_exclusive_mode_already_set, "DDraw Error : DDERR_EXCLUSIVEMODEALREADYSET", true},
    {dderr_not_flippable, "DDraw Error : DDERR_NOTFLIPPABLE", true},
    {dderr_wrong_mode, "DDraw Error : DDERR_WRONGMODE", false},
    {platform::display_error_unsupported_mode, "DDraw Error : DDERR_UNSUPPORTEDMODE", true},
    {dderr_no_mip_map_hw, "DDraw Error : DDERR_NOMIPMAPHW", true},
    {dderr_hwnd_subclassed, "DDraw Error : DDERR_HWNDSUBCLASSED ", true},
    {dderr_implicitly_created, "DDraw Error : ", false},
};

// Success is tested first because it has no row in the table. The strings returned are literals,
// so the caller must not free them. For example, -98 is dderr_invalid_caps and gives its
// DDERR_INVALIDCAPS text.
const char* DDErrorString(int32_t code)
{
    if (code == platform::display_ok)
        return "DDraw Ok";
    for (const error_name& e : error_names)
        if (e.code == code)
            return e.text;
    return "Unknown";
}

int32_t DDError(int32_t code)
{
    // The text is passed as an argument to "%s", not as the format itself. A wrong mode, -80,
    // matches a row but is not fatal, so it falls through to the return.
    for (const error_name& e : error_names)
        if (e.code == code && e.fatal)
            debug_log_fatal_long("%s", "\\library\\direct3d\\dderror", 42, e.text);
    return code;
}

} // namespace skarn
