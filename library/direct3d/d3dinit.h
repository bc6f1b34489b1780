// library/direct3d/d3dinit.h
#pragma once
#include <cstdint>

#include "platform/device3d.h"

namespace skarn {

// What one device slot can do, as the set-up judges it (1 yes, 0 no).
struct DevCaps {
    int32_t zbuffer;                    // a depth of 24 or 32 bits
    int32_t cull_none;
    int32_t fog;                        // gouraud fog by table and by vertex
    int32_t texture;
    int32_t flat_alpha;
    int32_t modulate;                   // modulated textures in the RGB colour model
    int32_t triangle_caps;              // the description carries triangle caps
    int32_t multi_texture;
    int32_t separate_texture_memory;
    int32_t alpha_mode;                 // 0 flat alpha by blending, 1 by stippling, 2 none
};

// Slots by kind of device; every device of another kind lands in the last.
enum : int32_t { hal_slot = 0, rgb_slot = 1, mmx_slot = 2, ramp_slot = 3, other_slot = 4 };
constexpr int32_t device_slot_count = 10;   // room for; slots 0 to 4 are filled
constexpr int32_t device_name_length = 256;

// The devices the enumeration reported, by slot.
struct DevGuids {
    int32_t capacity;
    int32_t count;                      // devices reported, also those that overwrote slot 4
    char (*names)[device_name_length];
    char (*descriptions)[device_name_length];
    int32_t selected;                   // the slot the device was created from
    platform::device_guid guids[device_slot_count];
    DevCaps caps[device_slot_count];
    platform::device_description* hardware;   // capacity entries each
    platform::device_description* software;
};

extern DevGuids* D3Ddevices;

// The viewport as installed: the whole display, clip space x -1 to 1.
struct d3d_viewport {
    uint32_t size;                      // 44
    uint32_t x, y, width, height;       // pixels
    float clip_x, clip_y, clip_width, clip_height;
    float min_z, max_z;
};
extern d3d_viewport viewport_data;
// World, view and projection transforms: identities, as the vertices come transformed and lit.
extern float d3d_transforms[3][4][4];

// The 3D start-up for the current display device, after each selection of a device with 3D:
// device table, device on the back buffer, viewport, initial states; the texture formats and
// the texture stash the first time the device becomes 3D. Every failure is fatal.
void InitD3DIntegration();

DevGuids* MakeDevGuids(int32_t capacity);
void FreeDevGuids(DevGuids* table);
DevCaps* MakeDevCaps();
void FreeDevCaps(DevCaps* caps);

void AquireCapsInformation();
int D3DDeviceCallBack(const platform::device_guid* guid, const char* description, const char* name,
                      const platform::device_description* hardware, const platform::device_description* software,
                      void* table);
void ConvertCapsInformation(DevGuids* table, const platform::device_description* description, int32_t slot);
int UseableD3DDevice(const DevGuids* table, int32_t slot);
int32_t SelectD3DDevice(const DevGuids* table);
void CreateD3DDevice(int32_t direct3d, DevGuids* table);
void InitialiseD3DViewport(double x, double y, double width, double height);
void D3DMagicTriangleVerify();
void DestroyD3DDevice();

// Managed textures live in memory the device reads directly: nothing to evict. 0 on success.
int32_t EvictManagedTextures();

// Points the device at the display's back buffer and z-buffer again (after a flip swapped them).
void retarget_3d_device();

} // namespace skarn
