// library/direct3d/dderror.cpp
#include "library/direct3d/dderror.h"

#include "library/debug/debug.h"
#include "platform/display.h"

namespace skarn {

struct error_name {
    int32_t code;
    const char* text;
};

// The failures the display device reports; a code it never reports has no entry.
static const error_name error_names[] = {
    {platform::display_error_generic, "DDraw Error : DDERR_GENERIC"},
    {platform::display_error_invalid_params, "DDraw Error : DDERR_INVALIDPARAMS"},
    {platform::display_error_out_of_memory, "DDraw Error : DDERR_OUTOFMEMORY"},
    {platform::display_error_surface_lost, "DDraw Error : DDERR_SURFACELOST"},
    {platform::display_error_surface_busy, "DDraw Error : DDERR_SURFACEBUSY"},
    {platform::display_error_unsupported_mode, "DDraw Error : DDERR_UNSUPPORTEDMODE"},
    {platform::display_error_no_surfaces, "DDraw Error : DDERR_INVALIDOBJECT"},
};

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
    for (const error_name& e : error_names)
        if (e.code == code)
            debug_log_fatal_long("%s", "\\library\\direct3d\\dderror", 42, e.text);
    return code;
}

} // namespace skarn
