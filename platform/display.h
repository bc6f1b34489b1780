// platform/display.h
#pragma once
#include <cstdint>
#include <vector>

// The display device: one device with a list of 16-bit modes, a front and a back buffer in
// memory and a z-buffer of one float per pixel. The front buffer is shown in the main window
// (scaled to it, keeping the 4:3 shape) with the gamma ramp applied on the way; while the game holds it
// locked the window keeps the last picture shown, and the unlock shows it again. Headless, the
// last frames flipped are kept for inspection.

namespace platform {

// Results: 0 success, negative failure.
enum : int32_t {
    display_ok = 0,
    display_error_generic = -1,
    display_error_invalid_params = -2,
    display_error_out_of_memory = -3,
    display_error_surface_lost = -4,    // deactivated: locks and flips fail until restored
    display_error_surface_busy = -5,    // locked already, or a flip of a locked surface
    display_error_not_locked = -6,
    display_error_unsupported_mode = -7,
    display_error_no_surfaces = -8,
};

struct display_mode_desc {
    int32_t width;
    int32_t height;
    int32_t bit_count;
    uint32_t red_mask;
    uint32_t green_mask;
    uint32_t blue_mask;
};

// ---- The device and its modes ------------------------------------------------------------------

const char* display_driver_name();
const char* display_driver_description();

// Called once per device (guid null for the primary display); return 1 to go on, 0 to stop.
using display_device_callback = int (*)(const uint8_t* guid, const char* description,
                                        const char* name, void* context);
void enumerate_display_devices(display_device_callback callback, void* context);

using display_mode_callback = int (*)(const display_mode_desc* mode, void* context);
void enumerate_display_modes(display_mode_callback callback, void* context);

// Records the mode shown; the window keeps its size, the picture is scaled into it.
int32_t set_display_mode(int32_t width, int32_t height, int32_t bit_count);

// ---- Surfaces -----------------------------------------------------------------------------------

// The display's own surfaces, and off-screen surfaces from offscreen_surface_base on.
enum class surface_id : int32_t { none = -1, front, back, z };
constexpr int32_t offscreen_surface_base = 16;
constexpr int32_t max_offscreen_surfaces = 256;

// Makes the front and back buffers (and the z-buffer) of the size in the layout of the 16-bit
// mode whose green mask is given. Buffers of an unchanged size are kept with their contents and
// their locks; they are reallocated only when the size changes. Clears the lost state.
int32_t create_display_surfaces(int32_t width, int32_t height, uint32_t green_mask, bool with_z);
// The surfaces no longer exist for locks and flips; their memory stays where it is.
void release_display_surfaces();
bool display_surfaces_exist();
void lose_display_surfaces();       // deactivation
void restore_display_surfaces();    // clears the lost state
bool display_surfaces_lost();

int32_t lock_surface(surface_id surface, void** memory, int32_t* pitch);
// Any thread: copies a block of packed rows (source_pitch bytes apart) to (x, y) of the front
// buffer under the display's lock, locked by another or not, and asks for a present.
int32_t copy_to_front_buffer(int32_t x, int32_t y, int32_t width, int32_t height, const uint16_t* pixels,
                             int32_t source_pitch);
int32_t unlock_surface(surface_id surface);   // the front buffer is presented again
int32_t flip_display();                        // swaps front and back, then presents
int32_t blit_back_to_front();                  // copies the back buffer onto the front

struct surface_memory {
    void* memory;
    int32_t pitch;      // bytes
    int32_t width;
    int32_t height;
};
// The surface's memory without a lock (the 3D device draws into the back buffer and z-buffer);
// memory null when there are no surfaces.
surface_memory display_surface_memory(surface_id surface);

// ---- Off-screen surfaces --------------------------------------------------------------------------

// Surfaces in system memory beside the display's own, in the layout of the 16-bit mode whose
// green mask is given. They live until released, whatever becomes of the front and back
// buffers, and are never lost. Locks, fills and copies take them by their id as they take the
// front and back buffers; a released id may be handed out again.
int32_t create_offscreen_surface(int32_t width, int32_t height, uint32_t green_mask, surface_id* surface);
int32_t release_offscreen_surface(surface_id surface);

struct surface_desc {
    int32_t width;
    int32_t height;
    uint32_t red_mask;
    uint32_t green_mask;
    uint32_t blue_mask;
};
int32_t describe_surface(surface_id surface, surface_desc* desc);

// A rectangle of a colour surface: columns x1 to x2 - 1, rows y1 to y2 - 1.
struct surface_rect {
    int32_t x1, y1, x2, y2;
};

// Colour surfaces only (not the z-buffer). Rectangles must lie inside their surfaces
// (display_error_invalid_params otherwise); a locked surface gives display_error_surface_busy.
// Fills the rectangle, or the whole surface when rect is null, with the pixel.
int32_t fill_surface(surface_id surface, const surface_rect* rect, uint16_t pixel);
// The source colour key of a surface: a keyed copy from it leaves out pixels equal to the key.
int32_t set_surface_colour_key(surface_id surface, uint16_t key);
// Copies the source rectangle to x, y of the destination (the two may be one surface and
// overlap). Keyed, the source must have a key.
int32_t copy_surface_block(surface_id destination, int32_t x, int32_t y, surface_id source,
                           const surface_rect& rect, bool keyed);

// Gamma ramp of 3 x 256 values (red, green, blue), applied in software when presenting.
void get_display_gamma_ramp(uint16_t ramp[3][256]);
void set_display_gamma_ramp(const uint16_t ramp[3][256]);

// ---- Presenting ---------------------------------------------------------------------------------

// Called by the window: once it is shown (presenting may start) and before it goes away.
void display_window_shown();
void display_window_closing();
void present_display();     // window thread: shows the front buffer now
// Window thread: a point of the window in display pixels, through the letterbox; false when no
// picture is shown.
bool window_to_display(int32_t window_x, int32_t window_y, int32_t* display_x, int32_t* display_y);

// The copy presenting makes: the front buffer through the gamma ramp into rows of the mode's
// width, pitch bytes apart, locked or not. 0 when there is nothing to show.
int32_t copy_front_for_present(void* destination, int32_t pitch);

// Copies of the last frames flipped (age 0 the newest), kept on the headless backend.
int32_t kept_frame_count();
bool kept_frame(int32_t age, std::vector<uint16_t>& pixels, int32_t& width, int32_t& height);
// Flips (and back-to-front blits) done so far on any backend; it wraps, so compare differences.
uint32_t flips_done();
// A copy of a colour surface as packed pixels.
bool copy_surface(surface_id surface, std::vector<uint16_t>& pixels, int32_t& width, int32_t& height);
int32_t presents_done();    // pictures presented in the window so far

// ---- Test hooks ---------------------------------------------------------------------------------

// Replaces the mode list (null restores the device's own).
void set_display_mode_list(const display_mode_desc* modes, int32_t count);
// Lines of the colour surfaces made from now on are at least this many bytes apart (0: packed).
void set_display_pitch(int32_t bytes);
int32_t display_surface_creations();    // create_display_surfaces calls that made surfaces

} // namespace platform
