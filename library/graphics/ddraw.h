// library/graphics/ddraw.h
#pragma once
#include <cstdint>

namespace skarn {

struct TextureStash;    // the 3D layer's texture manager

// A display mode; is_555 is 1 for a 16-bit mode whose green mask has five bits.
struct display_mode {
    int32_t width;
    int32_t height;
    int32_t bits_per_pixel;
    int32_t is_555;
};

struct dd_pixel_format {
    uint32_t size;          // 32 once filled
    uint32_t flags;         // dd_pf_* below
    uint32_t four_cc;
    uint32_t bit_count;     // bits per pixel, or the z-buffer depth
    uint32_t red_mask;      // the depth mask of a z-buffer format
    uint32_t green_mask;
    uint32_t blue_mask;
    uint32_t alpha_mask;
};
static_assert(sizeof(dd_pixel_format) == 32);

enum : uint32_t {
    dd_pf_alpha_pixels = 0x00000001,
    dd_pf_palette_indexed8 = 0x00000020,
    dd_pf_rgb = 0x00000040,
    dd_pf_zbuffer = 0x00000400,
};

// The capabilities kept from the device.
struct dd_caps {
    uint32_t size;          // 380
    uint32_t caps;
    uint32_t caps2;
    uint32_t palette_caps;
    uint32_t video_memory_total;
    uint32_t video_memory_free;
};
enum : uint32_t {
    dd_caps2_primary_gamma = 0x00020000,
    dd_pcaps_alpha = 0x00002000,
};

// Bits of ddraw_device::flags.
enum : uint8_t {
    dd_flag_exclusive = 1 << 0,
    dd_flag_lost = 1 << 1,
    dd_flag_back_locked = 1 << 2,
    dd_flag_front_locked = 1 << 3,
    dd_flag_windowed = 1 << 4,
    dd_flag_hardware = 1 << 5,
    dd_flag_want_zbuffer = 1 << 6,
    dd_flag_gamma = 1 << 7,
};

// One enumerated display device. The interface words are 0 for none and nonzero while the
// object exists; the 3D layer makes its device, viewport and texture stash in place.
struct ddraw_device {
    char driver_name[257];
    char description[257];
    uint8_t guid[16];
    int32_t direct_draw;
    int32_t direct_draw4;
    int32_t zbuffer;
    int32_t front_buffer;
    int32_t back_buffer;
    int32_t direct3d;
    int32_t viewport;
    int32_t device3d;
    int32_t clipper;
    int32_t gamma_control;
    TextureStash* texture_stash;
    dd_pixel_format zbuffer_formats[3];     // depths 16, 24, 32
    dd_pixel_format texture_formats[5];     // 8-bit palettised, 16 RGB, 16 alpha, 16 masked, 32 ARGB
    dd_caps caps;
    uint16_t gamma_ramp[3][256];
    uint16_t saved_gamma_ramp[3][256];
    uint8_t texture_formats_found[5];
    int32_t surfaces_made;
    int32_t is_3d;
    int32_t mode_count;
    display_mode modes[100];
    display_mode current_mode;
    uint16_t* front_memory;
    int32_t front_pitch;    // bytes
    uint16_t* back_memory;
    int32_t back_pitch;
    uint8_t flags;
};

constexpr int32_t max_ddraw_objects = 10;
constexpr int32_t max_display_modes = 100;

extern ddraw_device m_ddraw_objects[max_ddraw_objects];
extern int32_t m_num_ddraw_objects;

// The current device and copies of its interface words.
extern ddraw_device* m_ddraw;
extern int32_t m_direct_draw, m_ddi4, m_zbuffer, m_front4, m_back4, m_d3d;
extern int32_t m_hardware, m_window, m_selected;
extern char m_requested_3d_device[100];
extern int32_t m_user_device, m_tex_device;
extern int32_t m_force_recreate;    // 1 while RestoreSurfaces runs
extern int32_t m_installed;         // 1 after enumeration
extern int32_t gamma_setting;       // the user's setting, 50 for no change
extern float gamma;
// Beside the video_screen_* words: 1 while DDFlip flips (full screen), 0 while it blits into
// a window.
extern int32_t video_double_buffer;

// Set-up and modes.
void EnumDirectDrawObjects();       // window thread
void DDSet3DDevice(const char* description);
void DDSelectUserDevice();
void SelectDeviceAndMode(int32_t device, int32_t width, int32_t height, int32_t bits_per_pixel);
void Choose3DDevice();
void SelectDDrawDevice(int32_t device);
void DDExclusive();
void DDDisable();
int DDSetMode(int32_t width, int32_t height, int32_t bits_per_pixel);
void DisplayModeCallBack();
void CreateDDSurfaces();
void CreateSurfaces();
void FreeDDSurfaces(ddraw_device* device);
void FreeSurfaces();
void DangleDDraw(ddraw_device* device);
void UserDangle();
void RestoreSurfaces();
void FreeDDObjects();               // window thread
void MakeDDrawDevice3D();
void DDKill3D();
void DDSet3DBit();
void DDSetWindowed(int32_t flag);
void DDSetHardware(int32_t flag);
void DDSetZBufferStatus(int32_t flag);

// Gamma ramps; nothing without a gamma control.
void SetGamma(float g);
void SetGammaAndBrightness(float g, float brightness);
void SetBrightness(float brightness);

// Presenting and software drawing.
int DDFlip();                       // 1 on success
// The flip alone, for a 2D drawer on another thread than the one using the 3D device (the
// loading screen's timer callback): the device is neither flushed nor retargeted, so its
// owner calls retarget_3d_device once that drawer is done.
int DDFlipPicture();
int DDLockBackBuffer();             // 1 when locked
int DDLockFrontBuffer();
int DDUnlockBackBuffer();           // 1 when unlocked
int DDUnlockFrontBuffer();
int down_load_windows_screen();     // copies the active software screen into the back buffer
uint32_t DDGetFreeVideoMem();
void DDVertical_Sync();
int32_t DDModeAvailable(int32_t width, int32_t height, int32_t bits_per_pixel);  // 1-based, 0 none
int32_t GetNumSetBits(uint32_t mask);

// Accessors of the current device (texture-device ones use m_tex_device).
int32_t DDGet_DDraw_Object();
int32_t DDGet_DDraw_Object_4();
int32_t DDGet_Front_Buffer4();
int32_t DDGet_Back_Buffer4();
int32_t DDGet_Width();              // 640 and 480 while no device is current
int32_t DDGet_Height();
int32_t DDGet_Bpp();
int DDIs16Bit();                    // 1 unless the mode is 5-5-5
int DeviceHasPalettedAlpha();
int DDIs_Full_Screen();
int DDIs3D();
int32_t DDGet3DInterface();
const char* DDGetDeviceName();
int32_t DDGetDeviceNum();
int32_t DDGet3DDevice();
int32_t DDGetViewport();
int32_t* DDGetD3DPointer();             // where the 3D layer marks its device and viewport made
int32_t* DDGetViewportPointer();
TextureStash** DDGetTexturesPointer();
TextureStash* DDGetTextures();
dd_pixel_format* DDGetPF8Pal();
dd_pixel_format* DDGetPF16();
dd_pixel_format* DDGetPF16a();
dd_pixel_format* DDGetPF16m();
dd_pixel_format* DDGetPF32a();
void DDSetFound8Pal();
void DDSetFound16RGB();
void DDSetFound16RGBA();
void DDSetFound16RGBM();
void DDSetFound32RGBA();
int DDFound8Pal();
int DDFound16RGB();
int DDFound16RGBA();
int DDFound16RGBM();
int DDFound32RGBA();
uint16_t* DDGetBackWinScreen();
int32_t DDGetBackWinPitch();
uint16_t* DDGetFrontWinScreen();
int32_t DDGetFrontWinPitch();
int32_t DDGetNumDevices();
int32_t DDGet3DDeviceNum();
int32_t DDGetTex3DDevice();
int32_t DDGet_DDraw_Tex_Object_4();
TextureStash* DDGetTexTextures();
int32_t DDGetUserDevice();
int DDIsMinimised();
int DDUseHardware();
int DDrawInstalled();

} // namespace skarn
