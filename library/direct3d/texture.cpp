// library/direct3d/texture.cpp
#include "library/direct3d/texture.h"

#include <cstddef>
#include <new>

#include "library/debug/debug.h"

namespace skarn {

static const char texture_source[] = "\\library\\direct3d\\texture";

dd_pixel_format cloud_format;
int32_t mip_mapping;
int32_t alpha_texture_threshold1;
int32_t alpha_texture_threshold2;

void SetMipMappingStatus(int32_t on) { mip_mapping = on; }

// ---- The stash ------------------------------------------------------------------------------------

TextureStash* CreateTextureStash(int32_t capacity)
{
    TextureStash* stash = new (std::nothrow) TextureStash{};
    if (!stash) {
        debug_log_fatal_long("Cannot make space for TextureStash", texture_source, __LINE__);
        return nullptr;
    }
    stash->slots = new (std::nothrow) Gtex[static_cast<size_t>(capacity > 0 ? capacity : 0)]();
    if (!stash->slots) {
        delete stash;
        debug_log_fatal_long("Cannot make space for Gtex", texture_source, __LINE__);
        return nullptr;
    }
    stash->capacity = capacity;
    for (int32_t i = 0; i < capacity; i++)
        stash->slots[i].type = texture_slot_free;
    return stash;
}

void DestroyTextureStash(TextureStash* stash)
{
    if (!stash)
        return;
    for (int32_t i = 0; i < stash->capacity; i++)
        if (stash->slots[i].type != texture_slot_free)
            platform::release_texture(stash->slots[i].texture);
    delete[] stash->slots;
    delete stash;
}

// ---- Formats --------------------------------------------------------------------------------------

static dd_pixel_format from_device(const platform::pixel_format& f)
{
    dd_pixel_format d{};
    d.size = sizeof d;
    if (f.flags & platform::pixel_format_rgb)
        d.flags |= dd_pf_rgb;
    if (f.flags & platform::pixel_format_alpha_pixels)
        d.flags |= dd_pf_alpha_pixels;
    if (f.flags & platform::pixel_format_palette_indexed_8)
        d.flags |= dd_pf_palette_indexed8;
    d.bit_count = f.bit_count;
    d.red_mask = f.red_mask;
    d.green_mask = f.green_mask;
    d.blue_mask = f.blue_mask;
    d.alpha_mask = f.alpha_mask;
    return d;
}

int TextureFormatCallback(const platform::pixel_format* format, void*)
{
    if (!format || !DDGetPF16())
        return 0;   // no texture device to record them in
    dd_pixel_format f = from_device(*format);
    bool alpha = (f.flags & dd_pf_alpha_pixels) != 0;
    if (f.flags & dd_pf_palette_indexed8) {
        *DDGetPF8Pal() = f;
        DDSetFound8Pal();
    } else if (f.bit_count == 16 && alpha && f.alpha_mask == 0x8000) {
        *DDGetPF16m() = f;
        DDSetFound16RGBM();
    } else if (f.bit_count == 16 && f.alpha_mask == 0xF000) {
        *DDGetPF16a() = f;
        DDSetFound16RGBA();
    } else if (f.bit_count == 16 && !alpha && f.blue_mask == 0x1F) {
        *DDGetPF16() = f;
        DDSetFound16RGB();
    } else if (f.bit_count == 32 && alpha && f.alpha_mask == 0xFF000000u) {
        *DDGetPF32a() = f;
        DDSetFound32RGBA();
    }
    return 1;
}

void FindTextureFormat()
{
    if (platform::enumerate_texture_formats(TextureFormatCallback, nullptr) != platform::device_ok)
        debug_log_fatal_long("D3D Error %s ", texture_source, __LINE__, "Enumerate texture formats");
    if (DDFound32RGBA())
        cloud_format = *DDGetPF32a();
    else if (DDFound8Pal() && DeviceHasPalettedAlpha())
        cloud_format = *DDGetPF8Pal();
    else if (DDFound16RGBA())
        cloud_format = *DDGetPF16a();
    else
        debug_log_fatal_long("Give me a break with the texutres ok?", texture_source, __LINE__);
}

dd_pixel_format FillInTextureFormat(int32_t type)
{
    switch (type) {
    case texture_8bit_palettised: return *DDGetPF8Pal();
    case texture_cloud: return cloud_format;
    case texture_16bit_rgb: return *DDGetPF16();
    case texture_16bit_alpha: return *DDGetPF16a();
    case texture_16bit_masked: return *DDGetPF16m();
    case texture_32bit_argb: return *DDGetPF32a();
    default: break;
    }
    debug_log_fatal_long("Unknown Skarn texture format", texture_source, __LINE__);
    return dd_pixel_format{};
}

} // namespace skarn
