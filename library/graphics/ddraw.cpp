// library/graphics/ddraw.cpp
#include "library/graphics/ddraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "library/debug/debug.h"
#include "library/direct3d/d3dinit.h"
#include "library/direct3d/texture.h"
#include "library/direct3d/dderror.h"
#include "library/graphics/screen.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "library/ui/repaint.h"
#include "platform/device3d.h"
#include "platform/display.h"
#include "platform/thread.h"

namespace skarn {

// The pool is a fixed array, so m_ddraw and the pointers the accessors hand out into a record stay
// valid. The first m_num_ddraw_objects records are filled.
ddraw_device m_ddraw_objects[max_ddraw_objects];
int32_t m_num_ddraw_objects;
ddraw_device* m_ddraw;
// Copies of the selected record's words, taken by SelectDDrawDevice. They do not follow later
// changes to the record, so it is called again after surfaces are made.
int32_t m_direct_draw, m_ddi4, m_zbuffer, m_front4, m_back4, m_d3d;
int32_t m_hardware, m_window, m_selected;
// Compared with each device's description during enumeration; empty means no preference.
char m_requested_3d_device[100];
// m_tex_device is the pool index behind the texture accessors, which may be a different record
// from m_ddraw.
int32_t m_user_device, m_tex_device;
// Non-zero makes SelectDeviceAndMode rebuild the surfaces even when the mode is unchanged.
int32_t m_force_recreate;
int32_t m_installed;
int32_t gamma_setting = 50;
float gamma = 1.0f;
// 1 when presenting flips the buffers, 0 when the windowed flag makes it copy back to front.
int32_t video_double_buffer;

static const char ddraw_source[] = "\\library\\graphics\\ddraw3";

// The window thread restores the surfaces on activation while a logical thread may be drawing:
// every use of the device record holds this lock, never across a sleep.
static std::recursive_mutex record_lock;
using hold_record = std::lock_guard<std::recursive_mutex>;

// Handles of the device's surfaces in the interface words.
enum : int32_t { front_handle = 1, back_handle = 2, zbuffer_handle = 3 };

// A gamma below this turns the whole picture black: the setting is held at the smallest value
// that still shows one (the setting 26).
static constexpr float smallest_gamma = 0.04f;

// ---- Enumeration --------------------------------------------------------------------------------

struct enumeration {
    bool any_device;    // record the first device whatever its description
};

static int add_mode(const platform::display_mode_desc* mode, void* context)
{
    auto* device = static_cast<ddraw_device*>(context);
    if (device->mode_count >= max_display_modes)
        return 0;
    display_mode& m = device->modes[device->mode_count++];
    m.width = mode->width;
    m.height = mode->height;
    m.bits_per_pixel = mode->bit_count;
    // Other depths also get 0 here, so DDIs16Bit answers 1 for them as well as for 5-6-5.
    m.is_555 = mode->bit_count == 16 && GetNumSetBits(mode->green_mask) == 5 ? 1 : 0;
    return device->mode_count < max_display_modes;
}

// Formats whose flags say z-buffer and nothing else go to the slot of their depth; a later
// format of a depth replaces an earlier one.
static int add_zbuffer_format(const platform::pixel_format* format, void* context)
{
    auto* device = static_cast<ddraw_device*>(context);
    if (format->flags != platform::pixel_format_z_buffer)
        return 1;
    dd_pixel_format f{};
    f.size = sizeof f;
    f.flags = dd_pf_zbuffer;
    f.bit_count = format->bit_count;
    f.red_mask = format->red_mask;
    switch (f.bit_count) {
    case 16: device->zbuffer_formats[0] = f; break;
    case 24: device->zbuffer_formats[1] = f; break;
    case 32: device->zbuffer_formats[2] = f; break;
    default: break;
    }
    return 1;
}

static void find_zbuffer_formats(ddraw_device* device)
{
    // The hardware flag picks whose formats are listed, so record_device sets the flags before
    // calling this.
    const platform::device_guid& guid =
        (device->flags & dd_flag_hardware) ? platform::hal_device_guid : platform::rgb_device_guid;
    platform::enumerate_z_buffer_formats(guid, add_zbuffer_format, device);
}

static int record_device(const uint8_t* guid, const char* description, const char* name, void* context)
{
    auto* e = static_cast<enumeration*>(context);
    // Passing over a device returns 1 so that the enumeration goes on to the next one.
    if (!e->any_device && m_requested_3d_device[0] && std::strcmp(description, m_requested_3d_device) != 0)
        return 1;
    // Enumerated again without a release, the pool may be full: the rest are not recorded.
    if (m_num_ddraw_objects >= max_ddraw_objects)
        return 0;
    ddraw_device* device = &m_ddraw_objects[m_num_ddraw_objects];
    // Clearing the record leaves it with no surfaces, no handles and an all-zero guid when the
    // device supplies none.
    std::memset(device, 0, sizeof *device);
    std::snprintf(device->driver_name, sizeof device->driver_name, "%.256s", name);
    std::snprintf(device->description, sizeof device->description, "%.256s", description);
    if (guid)
        std::memcpy(device->guid, guid, sizeof device->guid);
    device->flags = dd_flag_hardware;
    device->direct_draw = 1;
    device->direct_draw4 = 1;
    device->direct3d = 1;
    platform::enumerate_display_modes(add_mode, device);
    find_zbuffer_formats(device);
    device->caps.size = 380;
    // This bit is what makes CreateDDSurfaces take over the gamma ramp.
    device->caps.caps2 = dd_caps2_primary_gamma;
    device->caps.video_memory_total = 64u << 20;
    // A fixed 64 MiB; DDGetFreeVideoMem returns this figure however much is in use.
    device->caps.video_memory_free = 64u << 20;
    m_num_ddraw_objects++;
    // The fallback pass stops after its first device; the normal pass goes on until the pool is
    // full.
    return e->any_device ? 0 : m_num_ddraw_objects < max_ddraw_objects;
}

void EnumDirectDrawObjects()
{
    hold_record hold(record_lock);
    enumeration e{false};
    platform::enumerate_display_devices(record_device, &e);
    if (m_num_ddraw_objects == 0) {
        // No device has the requested description (or none was ever chosen): the first one.
        e.any_device = true;
        platform::enumerate_display_devices(record_device, &e);
    }
    // Set through store_flag because DDrawInstalled reads it without the record lock. It is set
    // even when no device was found.
    store_flag(m_installed, 1);
}

// The description is looked at during enumeration, so a change has no effect on records already
// made. Null clears the request.
void DDSet3DDevice(const char* description)
{
    hold_record hold(record_lock);
    std::snprintf(m_requested_3d_device, sizeof m_requested_3d_device, "%s", description ? description : "");
}

// ---- Device selection and modes -----------------------------------------------------------------

void SelectDDrawDevice(int32_t)
{
    // The device argument is ignored: the first record of the pool is selected, and an empty pool
    // is fatal. Besides setting m_ddraw this refreshes the copied words, so callers repeat it
    // whenever handles or flags may have changed.
    hold_record hold(record_lock);
    if (m_num_ddraw_objects == 0)
        debug_log_fatal_long("No display device", ddraw_source, 410);
    m_ddraw = &m_ddraw_objects[0];
    m_direct_draw = m_ddraw->direct_draw;
    m_ddi4 = m_ddraw->direct_draw4;
    m_zbuffer = m_ddraw->zbuffer;
    m_front4 = m_ddraw->front_buffer;
    m_back4 = m_ddraw->back_buffer;
    m_d3d = m_ddraw->direct3d;
    m_hardware = (m_ddraw->flags & dd_flag_hardware) ? 1 : 0;
    m_window = (m_ddraw->flags & dd_flag_windowed) ? 1 : 0;
    store_flag(video_double_buffer, m_window ? 0 : 1);
    m_selected = 0;
}

static bool same_mode(const display_mode& m, int32_t width, int32_t height, int32_t bpp)
{
    return m.width == width && m.height == height && m.bits_per_pixel == bpp;
}

// Brings the first record to the given mode with surfaces made; the device argument is not used.
// Three cases follow: surfaces already right, surfaces to be rebuilt, and none yet. Only the
// rebuild restores 3D, so a first-time caller that wants it calls MakeDDrawDevice3D afterwards.
void SelectDeviceAndMode(int32_t, int32_t width, int32_t height, int32_t bits_per_pixel)
{
    hold_record hold(record_lock);
    SelectDDrawDevice(0);
    ddraw_device* d = m_ddraw;
    if (d->surfaces_made && !m_force_recreate && same_mode(d->current_mode, width, height, bits_per_pixel)) {
        DDExclusive();
        return;
    }
    if (d->surfaces_made) {
        // DangleDDraw drops the exclusive flag along with the surfaces, so DDExclusive has to
        // follow it. The mode comes before CreateDDSurfaces, which takes its size and pixel format
        // from current_mode.
        DangleDDraw(d);
        DDExclusive();
        DDSetMode(width, height, bits_per_pixel);
        CreateDDSurfaces();
        // The handles in the globals are refreshed before the 3D device is made again.
        SelectDDrawDevice(0);
        // is_3d outlives DangleDDraw, which is how the rebuild knows that a 3D device was in use.
        if (d->is_3d)
            MakeDDrawDevice3D();
        SelectDDrawDevice(0);
        return;
    }
    DDExclusive();
    DDSetMode(width, height, bits_per_pixel);
    CreateDDSurfaces();
    SelectDDrawDevice(0);
}

void DDSelectUserDevice()
{
    hold_record hold(record_lock);
    SelectDeviceAndMode(m_user_device, 640, 480, 16);
    // Set before the 3D set-up, so that texture accessors used from then on answer from this
    // device's record.
    m_tex_device = m_user_device;
    MakeDDrawDevice3D();
}

void Choose3DDevice()
{
    hold_record hold(record_lock);
    if (m_num_ddraw_objects > 1)
        SelectDeviceAndMode(1, 800, 600, 16);
}

void DDExclusive()
{
    hold_record hold(record_lock);
    // Lost surfaces are looked for only on the change to exclusive. While the flag is set this
    // returns at once, and DDDisable clears it so that the next call looks again.
    if (!m_ddraw || (m_ddraw->flags & dd_flag_exclusive))
        return;
    // The display is the program's own at either level: nothing to ask of the device.
    if (m_ddraw->surfaces_made && platform::display_surfaces_lost())
        platform::restore_display_surfaces();
    m_ddraw->flags |= dd_flag_exclusive;
}

void DDDisable()
{
    hold_record hold(record_lock);
    if (!m_ddraw)
        return;
    m_ddraw->flags &= static_cast<uint8_t>(~dd_flag_exclusive);
}

// The result is the index plus one, so that 0 can mean unavailable: the first mode in the list
// gives 1.
int32_t DDModeAvailable(int32_t width, int32_t height, int32_t bits_per_pixel)
{
    hold_record hold(record_lock);
    if (!m_ddraw)
        return 0;
    for (int32_t i = 0; i < m_ddraw->mode_count; i++)
        if (same_mode(m_ddraw->modes[i], width, height, bits_per_pixel))
            return i + 1;
    return 0;
}

// A mode missing from the device's list changes nothing and returns 0. Otherwise the record, the
// platform and the video_screen globals are brought into step, in that order.
int DDSetMode(int32_t width, int32_t height, int32_t bits_per_pixel)
{
    hold_record hold(record_lock);
    int32_t index = DDModeAvailable(width, height, bits_per_pixel);
    if (index == 0)
        return 0;
    const display_mode& m = m_ddraw->modes[index - 1];
    // An unchanged mode is not written again: other threads read it meanwhile.
    if (std::memcmp(&m_ddraw->current_mode, &m, sizeof m) != 0)
        m_ddraw->current_mode = m;
    DisplayModeCallBack();
    // The globals are rebuilt when one of them disagrees with the mode, even if the mode itself
    // did not change.
    if (video_screen_width != m.width || video_screen_height != m.height
        || video_screen_x_max != m.width - 1 || video_screen_y_max != m.height - 1)
        setup_legacy_globals();
    return 1;
}

void DisplayModeCallBack()
{
    hold_record hold(record_lock);
    if (!m_ddraw)
        return;
    const display_mode& m = m_ddraw->current_mode;
    platform::set_display_mode(m.width, m.height, m.bits_per_pixel);
}

// ---- Surfaces ---------------------------------------------------------------------------------------

void CreateDDSurfaces()
{
    hold_record hold(record_lock);
    ddraw_device* d = m_ddraw;
    // Existing surfaces are kept, so a caller that wants new ones has to free them first.
    if (!d || d->surfaces_made)
        return;
    const display_mode& m = d->current_mode;
    bool want_z = (d->flags & dd_flag_want_zbuffer) != 0;
    // The z-buffer has to be 16 bits deep; slot 0 stays zero when the device listed no such
    // format.
    if (want_z && d->zbuffer_formats[0].bit_count != 16)
        debug_log_fatal_long("DD Error %s (%s) ", ddraw_source, 811, "Unable to create Zbuffer",
                             DDErrorString(platform::display_error_invalid_params));
    // The green mask tells the pixel format: five bits (0x03E0) for 5-5-5, six (0x07E0) for 5-6-5.
    int32_t result = platform::create_display_surfaces(m.width, m.height, m.is_555 ? 0x03E0 : 0x07E0, want_z);
    if (result != platform::display_ok) {
        DDError(result);
        return;
    }
    d->front_buffer = front_handle;
    d->back_buffer = back_handle;
    d->zbuffer = want_z ? zbuffer_handle : 0;
    if (d->flags & dd_flag_windowed)
        d->clipper = 1;
    if (d->caps.caps2 & dd_caps2_primary_gamma) {
        d->gamma_control = 1;
        // The ramp in force is saved before SetGamma replaces it, and FreeDDSurfaces puts it back.
        platform::get_display_gamma_ramp(d->saved_gamma_ramp);
        // This has to precede SetGamma, which does nothing without the flag.
        d->flags |= dd_flag_gamma;
        // 50 is no change; the preferences hold the setting in 0..100.
        int32_t setting = std::clamp(read_flag(gamma_setting), 0, 100);
        // Each step of the setting is worth 0.04: 75 gives 2.0 and 100 gives 3.0, while 25 gives 0
        // and is raised to smallest_gamma.
        float g = static_cast<float>(setting - 50) * 0.01f * 4.0f + 1.0f;
        gamma = std::max(g, smallest_gamma);
        SetGamma(gamma);
    } else {
        d->flags &= static_cast<uint8_t>(~dd_flag_gamma);
    }
    // Set last, so that after a failed creation the flag is still 0 and a later call tries again.
    d->surfaces_made = 1;
}

void CreateSurfaces() { CreateDDSurfaces(); }

void FreeDDSurfaces(ddraw_device* device)
{
    hold_record hold(record_lock);
    if (!device || !device->surfaces_made)
        return;
    if (device->is_3d && EvictManagedTextures() != 0)
        debug_log_fatal_long("D3D Error %s ", ddraw_source, 547, "Evicting Textures");
    device->zbuffer = 0;
    if (device->flags & dd_flag_gamma) {
        platform::set_display_gamma_ramp(device->saved_gamma_ramp);
        device->gamma_control = 0;
    }
    platform::release_display_surfaces();
    device->back_buffer = 0;
    device->front_buffer = 0;
    device->clipper = 0;
    device->surfaces_made = 0;
}

void FreeSurfaces() { FreeDDSurfaces(m_ddraw); }

// Releases the 3D device first, then the surfaces, then the exclusive flag. is_3d stays set for a
// later rebuild. DDDisable acts on m_ddraw, not on the argument, so the two should be the same
// record when this is called.
void DangleDDraw(ddraw_device* device)
{
    hold_record hold(record_lock);
    if (!device)
        return;
    if (device->is_3d) {
        platform::release_device();
        device->device3d = 0;
        device->viewport = 0;
    }
    if (device->surfaces_made)
        FreeDDSurfaces(device);
    DDDisable();
}

void UserDangle()
{
    hold_record hold(record_lock);
    DangleDDraw(m_ddraw);
}

void RestoreSurfaces()
{
    hold_record hold(record_lock);
    if (!m_ddraw)
        return;     // activation before the display was set up
    // The mode is the current one, so without this flag SelectDeviceAndMode would keep the old
    // surfaces. The lock is held until the flag is cleared, so no other holder of the record sees
    // it set.
    m_force_recreate = 1;
    display_mode m = m_ddraw->current_mode;
    SelectDeviceAndMode(0, m.width, m.height, m.bits_per_pixel);
    m_force_recreate = 0;
}

void FreeDDObjects()
{
    hold_record hold(record_lock);
    for (int32_t i = 0; i < m_num_ddraw_objects; i++) {
        ddraw_device* d = &m_ddraw_objects[i];
        // The textures go before DangleDDraw releases the 3D device.
        DestroyTextureStash(d->texture_stash);
        d->texture_stash = nullptr;
        ddraw_device* current = m_ddraw;
        m_ddraw = d;    // the cooperative level is the device's own
        DangleDDraw(d);
        m_ddraw = current;
        d->direct3d = 0;
        d->direct_draw4 = 0;
        d->direct_draw = 0;
    }
}

void MakeDDrawDevice3D()
{
    hold_record hold(record_lock);
    // The set-up runs before the record is marked, and runs even when no device is selected.
    InitD3DIntegration();
    if (m_ddraw)
        m_ddraw->is_3d = 1;
}

void DDKill3D()
{
    hold_record hold(record_lock);
    if (m_ddraw)
        m_ddraw->is_3d = 0;
}

// Marks the record without running the 3D set-up that MakeDDrawDevice3D performs.
void DDSet3DBit()
{
    hold_record hold(record_lock);
    if (m_ddraw)
        m_ddraw->is_3d = 1;
}

void DDSetWindowed(int32_t flag)
{
    hold_record hold(record_lock);
    if (!m_ddraw)
        return;
    if (flag)
        m_ddraw->flags |= dd_flag_windowed;
    else
        m_ddraw->flags &= static_cast<uint8_t>(~dd_flag_windowed);
    // With the mode unchanged, existing surfaces are kept. The call still refreshes m_window and
    // video_double_buffer, and flip_buffers reads the new flag at the next flip.
    display_mode m = m_ddraw->current_mode;
    SelectDeviceAndMode(0, m.width, m.height, m.bits_per_pixel);
    repaint_area(0, 0, m.width - 1, m.height - 1, 0);
}

// Changes the flag alone: m_hardware follows at the next selection, and the z-buffer formats found
// at enumeration stay as they were.
void DDSetHardware(int32_t flag)
{
    hold_record hold(record_lock);
    if (!m_ddraw)
        return;
    if (flag)
        m_ddraw->flags |= dd_flag_hardware;
    else
        m_ddraw->flags &= static_cast<uint8_t>(~dd_flag_hardware);
}

void DDSetZBufferStatus(int32_t flag)
{
    hold_record hold(record_lock);
    if (!m_ddraw)
        return;
    bool wanted = (m_ddraw->flags & dd_flag_want_zbuffer) != 0;
    // An unchanged wish returns early, as the surfaces would otherwise be torn down and rebuilt
    // for nothing.
    if (wanted == (flag != 0))
        return;
    if (flag)
        m_ddraw->flags |= dd_flag_want_zbuffer;
    else
        m_ddraw->flags &= static_cast<uint8_t>(~dd_flag_want_zbuffer);
    // The z-buffer is created together with the other surfaces, so a change of wish needs a full
    // rebuild.
    RestoreSurfaces();
}

// ---- Gamma --------------------------------------------------------------------------------------------

// The small allowance keeps a ramp value that is whole in exact arithmetic (i x 65535 / 255 for
// the gamma 1.0) from being truncated to one less by rounding.
static uint16_t ramp_value(double v)
{
    v = v * 65535.0 + 1e-7;
    if (v <= 0.0)
        return 0;
    // A brightness above 1 saturates here; converting a larger value to 16 bits would be
    // undefined.
    if (v >= 65535.0)
        return 65535;
    return static_cast<uint16_t>(v);
}

// Fills the whole ramp from value(i, a, b), the same for red, green and blue so that greys stay
// neutral. The callbacks are plain function pointers and cannot capture, hence the two parameters
// passed through.
static void set_ramp(double (*value)(int i, float a, float b), float a, float b)
{
    hold_record hold(record_lock);
    if (!m_ddraw || !(m_ddraw->flags & dd_flag_gamma))
        return;
    for (int i = 0; i < 256; i++) {
        uint16_t v = ramp_value(value(i, a, b));
        m_ddraw->gamma_ramp[0][i] = m_ddraw->gamma_ramp[1][i] = m_ddraw->gamma_ramp[2][i] = v;
    }
    platform::set_display_gamma_ramp(m_ddraw->gamma_ramp);
}

static double curve(int i, float g) { return 1.0 - std::pow(1.0 - i / 255.0, static_cast<double>(g)); }

void SetGamma(float g)
{
    set_ramp([](int i, float a, float) { return curve(i, a); }, g, 0.0f);
}

void SetGammaAndBrightness(float g, float brightness)
{
    set_ramp([](int i, float a, float b) { return curve(i, a) * b; }, g, brightness);
}

// Each of these setters replaces the whole ramp, so the last call wins: this one is linear and
// drops any gamma curve. None of them stores into the global gamma.
void SetBrightness(float brightness)
{
    set_ramp([](int i, float, float b) { return i / 255.0 * b; }, 0.0f, brightness);
}

// ---- Presenting and locks ------------------------------------------------------------------------

static int flip_buffers(bool with_device)
{
    hold_record hold(record_lock);
    if (!m_ddraw || !m_ddraw->surfaces_made)
        return 0;
    // Queued 3D drawing has to reach the back buffer before it is shown.
    if (with_device)
        platform::flush_device();
    if (!(m_ddraw->flags & dd_flag_windowed)) {
        if (platform::flip_display() != platform::display_ok)
            return 0;
        // The buffers changed places: the 3D device draws into the new back buffer.
        if (with_device)
            retarget_3d_device();
        return 1;
    }
    // A copy leaves both buffers in their roles, so the 3D device keeps its target.
    int32_t result = platform::blit_back_to_front();
    if (result != platform::display_ok) {
        DDError(result);
        return 0;
    }
    return 1;
}

int DDFlip() { return flip_buffers(true); }

// Presents without flushing or retargeting the 3D device.
int DDFlipPicture() { return flip_buffers(false); }

// Drawing waits while the window is inactive. Where no other logical thread can run (under
// forbid, or on a thread outside the scheduler) sleep_on returns at once, so the wait sleeps
// the OS thread between looks instead of spinning.
static void wait_until_active()
{
    // The flag is tested again after each wait, because sleep_on can return while the window is
    // still inactive.
    while (!read_flag(app_active)) {
        if (tasking_count != 0 || current_thread < 0 || read_flag(end_threading))
            platform::sleep_ms(10);
        else
            sleep_on(&app_active);
    }
}

// Describes one buffer to lock_buffer and unlock_buffer. The member pointers say which fields of
// the record receive its address and pitch, so the same code serves front and back.
struct lock_target {
    uint8_t flag;
    platform::surface_id surface;
    uint16_t* ddraw_device::*memory;
    int32_t ddraw_device::*pitch;
    const char* twice;
    int line;
};

static const lock_target back_target = {dd_flag_back_locked, platform::surface_id::back, &ddraw_device::back_memory,
                                        &ddraw_device::back_pitch, "Locking back buffer, buffer already locked!", 1521};
static const lock_target front_target = {dd_flag_front_locked, platform::surface_id::front, &ddraw_device::front_memory,
                                         &ddraw_device::front_pitch, "Locking front buffer, buffer already locked!", 1560};

static int lock_buffer(const lock_target& t)
{
    // Waiting comes before taking the record lock: the window thread needs that lock to restore
    // the surfaces on activation, and would be held up by a sleeper that had it.
    wait_until_active();
    std::unique_lock<std::recursive_mutex> hold(record_lock);
    if (!m_ddraw)
        return 0;
    if (m_ddraw->flags & t.flag) {
        // The record is released first, so the fatal report does not run with the lock held.
        hold.unlock();
        debug_log_fatal_long("%s", ddraw_source, t.line, t.twice);
        return 0;
    }
    // What the 3D device has queued lands in the buffer before software drawing starts.
    platform::flush_device();
    void* memory = nullptr;
    int32_t pitch = 0;
    if (!m_ddraw->surfaces_made || platform::lock_surface(t.surface, &memory, &pitch) != platform::display_ok) {
        // The mark stays until a later lock succeeds; DDIsMinimised reports it.
        m_ddraw->flags |= dd_flag_lost;
        return 0;
    }
    m_ddraw->flags &= static_cast<uint8_t>(~dd_flag_lost);
    // The record lock ends with this function but the surface stays locked. The flag carries that
    // state to unlock_buffer and catches a second lock.
    m_ddraw->flags |= t.flag;
    m_ddraw->*t.memory = static_cast<uint16_t*>(memory);
    // The pitch is in bytes although the memory pointer counts 16-bit pixels.
    m_ddraw->*t.pitch = pitch;
    return 1;
}

static int unlock_buffer(const lock_target& t)
{
    hold_record hold(record_lock);
    if (!m_ddraw || !(m_ddraw->flags & t.flag))
        return 0;
    int32_t result = platform::unlock_surface(t.surface);
    // Cleared even when the unlock fails, or the next lock would be reported as a double one. The
    // address and pitch stay in the record but are stale from here on.
    m_ddraw->flags &= static_cast<uint8_t>(~t.flag);
    return result == platform::display_ok ? 1 : 0;
}

int DDLockBackBuffer() { return lock_buffer(back_target); }
int DDLockFrontBuffer() { return lock_buffer(front_target); }
int DDUnlockBackBuffer() { return unlock_buffer(back_target); }
int DDUnlockFrontBuffer() { return unlock_buffer(front_target); }

static void copy_pixels(uint8_t* surface, int32_t pitch, int32_t display_y, const uint16_t* line,
                        int32_t first_x, int32_t count)
{
    std::memcpy(surface + static_cast<size_t>(display_y) * pitch + static_cast<size_t>(first_x) * 2, line,
                static_cast<size_t>(count) * 2);
}

// Copies the active software screen into the back buffer; showing it takes a separate flip. Having
// no screen to copy counts as success.
int down_load_windows_screen()
{
    wait_until_active();
    hold_record hold(record_lock);
    if (!m_ddraw || !m_ddraw->surfaces_made)
        return 0;
    if (!active_screen || !screen_buffer)
        return 1;
    platform::flush_device();
    void* memory = nullptr;
    int32_t pitch = 0;
    // The surface is locked directly, not through lock_buffer, so the record's flag and address
    // are untouched. Every return after this point has to unlock it.
    if (platform::lock_surface(platform::surface_id::back, &memory, &pitch) != platform::display_ok)
        return 0;
    auto* surface = static_cast<uint8_t*>(memory);
    int32_t display_width = DDGet_Width();
    int32_t display_height = DDGet_Height();
    // In pixels: the modulo is what lies between the end of one line and the start of the next.
    int32_t line_step = screen_width + screen_modulo;
    if (full_size_screen) {
        int32_t w = std::min(screen_width, display_width);
        int32_t h = std::min(screen_height, display_height);
        for (int32_t y = 0; y < h; y++)
            copy_pixels(surface, pitch, y, screen_buffer + static_cast<size_t>(y) * line_step, 0, w);
        platform::unlock_surface(platform::surface_id::back);
        return 1;
    }
    // The band of display lines the screen covers, cut to the display and to the screen's columns.
    int32_t top = screen_video_y_position;
    // The rows are an inclusive range, while right below is one past the last column.
    int32_t bottom = top + screen_height - 1;
    int32_t first = std::max(top, video_screen_y_min);
    int32_t last = std::min(bottom, display_height - 1);
    int32_t left = std::max(screen_video_x_position, 0);
    int32_t right = std::min(screen_video_x_position + screen_width, display_width);
    // A screen wholly off the display leaves an empty range, and nothing is copied.
    if (first <= last && left < right) {
        for (int32_t y = first; y <= last; y++) {
            const uint16_t* line = screen_buffer + static_cast<size_t>(y - top) * line_step;
            // The source skips the columns cut off at the left: a 320-pixel screen at x = -20
            // copies 300 pixels from its column 20 to display column 0.
            copy_pixels(surface, pitch, y, line + (left - screen_video_x_position), left, right - left);
        }
    }
    platform::unlock_surface(platform::surface_id::back);
    return 1;
}

uint32_t DDGetFreeVideoMem()
{
    hold_record hold(record_lock);
    return m_ddraw ? m_ddraw->caps.video_memory_free : 0;
}

void DDVertical_Sync() {}

int32_t GetNumSetBits(uint32_t mask)
{
    int32_t n = 0;
    // Each turn clears the lowest set bit, so 0x07E0 takes six turns and 0x03E0 five.
    for (; mask; mask &= mask - 1)
        n++;
    return n;
}

// ---- Accessors ------------------------------------------------------------------------------------

static ddraw_device* texture_device()
{
    // The index is checked against the filled records, so before enumeration there is no texture
    // device.
    return m_tex_device >= 0 && m_tex_device < m_num_ddraw_objects ? &m_ddraw_objects[m_tex_device] : nullptr;
}

template <typename T, typename F>
static T current(T none, F read)
{
    // The lock covers the read itself. Where the result is a pointer into the record, what the
    // caller does through it is outside the lock.
    hold_record hold(record_lock);
    return m_ddraw ? read(*m_ddraw) : none;
}

template <typename T, typename F>
static T textures(T none, F read)
{
    hold_record hold(record_lock);
    ddraw_device* d = texture_device();
    return d ? read(*d) : none;
}

int32_t DDGet_DDraw_Object() { return current(0, [](ddraw_device& d) { return d.direct_draw; }); }
int32_t DDGet_DDraw_Object_4() { return current(0, [](ddraw_device& d) { return d.direct_draw4; }); }
int32_t DDGet_Front_Buffer4() { return current(0, [](ddraw_device& d) { return d.front_buffer; }); }
int32_t DDGet_Back_Buffer4() { return current(0, [](ddraw_device& d) { return d.back_buffer; }); }
// With no device selected the accessors describe a 640 by 480, 16-bit, 5-6-5 display, so callers
// such as create_conv_table get usable values.
int32_t DDGet_Width() { return current(640, [](ddraw_device& d) { return d.current_mode.width; }); }
int32_t DDGet_Height() { return current(480, [](ddraw_device& d) { return d.current_mode.height; }); }
int32_t DDGet_Bpp() { return current(16, [](ddraw_device& d) { return d.current_mode.bits_per_pixel; }); }
int DDIs16Bit() { return current(1, [](ddraw_device& d) { return d.current_mode.is_555 ? 0 : 1; }); }
int DeviceHasPalettedAlpha()
{
    return current(0, [](ddraw_device& d) { return (d.caps.palette_caps & dd_pcaps_alpha) ? 1 : 0; });
}
int DDIs_Full_Screen() { return 1; }
int DDIs3D() { return current(0, [](ddraw_device& d) { return d.is_3d; }); }
int32_t DDGet3DInterface() { return current(0, [](ddraw_device& d) { return d.direct3d; }); }
const char* DDGetDeviceName()
{
    return current(static_cast<const char*>(""), [](ddraw_device& d) { return static_cast<const char*>(d.description); });
}
int32_t DDGetDeviceNum() { return m_selected; }
int32_t DDGet3DDevice() { return current(0, [](ddraw_device& d) { return d.device3d; }); }
int32_t DDGetViewport() { return current(0, [](ddraw_device& d) { return d.viewport; }); }
// Gives the address of the field, through which a caller can store the handle in the record; null
// when no device is selected.
int32_t* DDGetD3DPointer() { return current(static_cast<int32_t*>(nullptr), [](ddraw_device& d) { return &d.device3d; }); }
int32_t* DDGetViewportPointer()
{
    return current(static_cast<int32_t*>(nullptr), [](ddraw_device& d) { return &d.viewport; });
}
TextureStash** DDGetTexturesPointer()
{
    return current(static_cast<TextureStash**>(nullptr), [](ddraw_device& d) { return &d.texture_stash; });
}
TextureStash* DDGetTextures()
{
    return current(static_cast<TextureStash*>(nullptr), [](ddraw_device& d) { return d.texture_stash; });
}

static dd_pixel_format* texture_format(int i)
{
    // The slot numbers are shared with set_found and found: 0 to 4 in the order of the five
    // functions below. The result is null when there is no texture device.
    return textures(static_cast<dd_pixel_format*>(nullptr), [i](ddraw_device& d) { return &d.texture_formats[i]; });
}
dd_pixel_format* DDGetPF8Pal() { return texture_format(0); }
dd_pixel_format* DDGetPF16() { return texture_format(1); }
dd_pixel_format* DDGetPF16a() { return texture_format(2); }
dd_pixel_format* DDGetPF16m() { return texture_format(3); }
dd_pixel_format* DDGetPF32a() { return texture_format(4); }

static void set_found(int i)
{
    // Without a texture device the mark is dropped. The 0 returned is there because textures needs
    // a value.
    textures(0, [i](ddraw_device& d) { d.texture_formats_found[i] = 1; return 0; });
}
static int found(int i)
{
    return textures(0, [i](ddraw_device& d) { return static_cast<int>(d.texture_formats_found[i]); });
}
void DDSetFound8Pal() { set_found(0); }
void DDSetFound16RGB() { set_found(1); }
void DDSetFound16RGBA() { set_found(2); }
void DDSetFound16RGBM() { set_found(3); }
void DDSetFound32RGBA() { set_found(4); }
int DDFound8Pal() { return found(0); }
int DDFound16RGB() { return found(1); }
int DDFound16RGBA() { return found(2); }
int DDFound16RGBM() { return found(3); }
int DDFound32RGBA() { return found(4); }

uint16_t* DDGetBackWinScreen()
{
    // The address is good between a successful lock and its unlock.
    return current(static_cast<uint16_t*>(nullptr), [](ddraw_device& d) { return d.back_memory; });
}
int32_t DDGetBackWinPitch() { return current(0, [](ddraw_device& d) { return d.back_pitch; }); }
uint16_t* DDGetFrontWinScreen()
{
    return current(static_cast<uint16_t*>(nullptr), [](ddraw_device& d) { return d.front_memory; });
}
int32_t DDGetFrontWinPitch() { return current(0, [](ddraw_device& d) { return d.front_pitch; }); }
int32_t DDGetNumDevices()
{
    hold_record hold(record_lock);
    return m_num_ddraw_objects;
}
int32_t DDGet3DDeviceNum() { return m_tex_device; }
// Reads the texture device's record, where DDGet3DDevice reads the selected one.
int32_t DDGetTex3DDevice() { return textures(0, [](ddraw_device& d) { return d.device3d; }); }
int32_t DDGet_DDraw_Tex_Object_4() { return textures(0, [](ddraw_device& d) { return d.direct_draw4; }); }
TextureStash* DDGetTexTextures()
{
    return textures(static_cast<TextureStash*>(nullptr), [](ddraw_device& d) { return d.texture_stash; });
}
int32_t DDGetUserDevice() { return m_user_device; }
// Tells whether the last attempt to lock a surface failed, not the state of the window itself.
int DDIsMinimised() { return current(0, [](ddraw_device& d) { return (d.flags & dd_flag_lost) ? 1 : 0; }); }
int DDUseHardware() { return current(0, [](ddraw_device& d) { return (d.flags & dd_flag_hardware) ? 1 : 0; }); }
int DDrawInstalled() { return read_flag(m_installed); }

} // namespace skarn
