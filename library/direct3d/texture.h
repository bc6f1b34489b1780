// library/direct3d/texture.h
#pragma once
#include <cstdint>

#include "library/graphics/ddraw.h"
#include "platform/device3d.h"

namespace skarn {

struct Material;    // a slot's material buffer

// Texture formats, the type byte of a slot.
enum : uint8_t {
    texture_8bit_palettised = 0,
    texture_cloud = 1,          // cloud_format
    texture_16bit_rgb = 2,
    texture_16bit_alpha = 3,    // 4-4-4-4
    texture_16bit_masked = 4,   // 1-5-5-5
    texture_32bit_argb = 5,
    texture_slot_free = 255,
};

// One texture slot. On this device the surface and the texture interface are one texture.
struct Gtex {
    platform::texture_id surface;
    uint32_t unused1;
    platform::texture_id texture;
    uint32_t unused2;
    platform::texture_id texture_in_use;    // what drawing sets on the device
    Material* material;                     // set by whoever makes the slot's buffer
    int32_t size;                           // width in texels; width and height when square
    int32_t cleared;                        // 0 whenever the slot is filled
    uint8_t type;
    uint8_t wrap;                           // 1: meant to be drawn with wrapping
    char name[18];                          // the file, or "UNMD: %d" for textures from memory
};

struct TextureStash {
    Gtex* slots;
    int32_t capacity;
    int32_t shared;                         // decremented by D3DUnshareTexture; read by nothing
};

constexpr int32_t texture_stash_size = 1000;

// ---- The stash ------------------------------------------------------------------------------------

TextureStash* CreateTextureStash(int32_t capacity);
// Releases every filled slot's texture, then the stash. A null stash does nothing.
void DestroyTextureStash(TextureStash* stash);

// ---- Adders: the slot index; a stash that does not exist (no 3D device) gives -1 ----------------
// A missing or malformed file is fatal, naming it.

// flag 0 means the texture is drawn wrapped.
int32_t AddTextureToStash(TextureStash* stash, const char* name, int32_t flag);         // bitmap file
int32_t AddMultiTextureToStash(TextureStash* stash, const char* name, int32_t flag);
int32_t AddAlphaTextureToStash(TextureStash* stash, const char* name, int32_t flag);    // raw, 4-4-4-4
int32_t AddMaskedTextureToStash(TextureStash* stash, const char* name, int32_t flag);   // raw, 1-5-5-5
int32_t AddNewTextureToStash(TextureStash* stash, const char* name, int32_t unused, int32_t flag, int32_t type);

// A shared texture of size x size 24-bit pixels (red, green, blue bytes, rows top to bottom) in
// the texture device's stash; the caller's slot word gets the index. Types 2 and 4.
int32_t D3DNewShareTexture(int32_t type, int32_t size, const uint8_t* pixels, int32_t& slot_word);
// Frees the slot the word names and sets the word to -1; nothing when it is -1.
void D3DUnshareTexture(int32_t& slot_word);
// An empty square texture; no caller.
int32_t D3DCreateTexture(int32_t size, int32_t type);

// ---- Formats --------------------------------------------------------------------------------------

extern dd_pixel_format cloud_format;
extern int32_t mip_mapping;                 // 0: no mip maps (nothing turns them on)
extern int32_t alpha_texture_threshold1;    // set by the cloud loader; 999 selects the white ramp
extern int32_t alpha_texture_threshold2;

void SetMipMappingStatus(int32_t on);
int TextureFormatCallback(const platform::pixel_format* format, void* context);
// Finds the texture device's formats and chooses cloud_format; fatal when none fits.
void FindTextureFormat();
// The pixel format of a slot type; fatal "Unknown Skarn texture format" for another type.
dd_pixel_format FillInTextureFormat(int32_t type);

} // namespace skarn
