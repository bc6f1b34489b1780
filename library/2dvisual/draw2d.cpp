// library/2dvisual/draw2d.cpp
#include "library/2dvisual/draw2d.h"

#include "library/2dvisual/line2d.h"
#include "library/2dvisual/poly2d.h"
#include "library/2dvisual/viewport.h"
#include "library/debug/debug.h"
#include "library/direct3d/dderror.h"
#include "library/graphics/circle.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/font.h"
#include "library/graphics/sprite.h"
#include "library/maths/matrix.h"
#include "platform/display.h"

namespace skarn {

// Lends locked memory to the 2D routines as the active screen, and maps window coordinates to
// screen pixels for the drawing routines. A bracket locks a buffer or texture, describes its
// memory in a screen record, remembers the active screen and installs the new one; the matching
// end call restores the old screen and unlocks. Buffer and texture brackets keep separate state,
// so a texture bracket can sit inside a buffer bracket, but must then be ended first. The wrappers
// transform a point and pass it on, while blocks go through the shared quad and the polygon clip.
screen_record fake_screen;
screen_record tex_screen;
screen_record* st_screen;
screen_record* ot_screen;
platform::texture_id tex;
platform::texture_id (*object_texture_surface)(int32_t texture_number);

static const char draw2d_source[] = "\\library\\2dvisual\\draw2d";

// Which buffer the open buffer bracket holds, and whether a texture bracket is open.
enum open_buffer { no_buffer, back_buffer_open, front_buffer_open };
// One value serves both buffers, so a back and a front bracket exclude each other.
static open_buffer fake_open = no_buffer;
static bool texture_open;

// Locked memory as a screen of the given size with modulo extra pixels per line.
static void describe(screen_record& s, int32_t width, int32_t height, void* memory, int32_t modulo)
{
    // Clears the fields that the assignments below do not set, so nothing stays from the previous
    // bracket.
    s = screen_record{};
    s.width = width;
    s.height = height;
    s.modulo = modulo;
    s.pixels = static_cast<uint16_t*>(memory);
}

// The three functions passed in select the buffer. Memory and pitch are read only after the lock
// has succeeded, and the state changes only from then on, so a 0 leaves the active screen as it
// was.
static int fake(int (*lock)(), uint16_t* (*memory)(), int32_t (*pitch)(), open_buffer which)
{
    // The open bracket is tested first, so a refused call never takes a second lock that no end
    // call would release.
    if (fake_open != no_buffer || !lock())
        return 0;
    st_screen = get_active_screen();
    int32_t w = DDGet_Width();
    // The pitch is in bytes and the modulo in 16-bit pixels: a width of 640 with a pitch of 1408
    // leaves 128 bytes, or 64 pixels, to skip after each line.
    describe(fake_screen, w, DDGet_Height(), memory(), (pitch() - 2 * w) >> 1);
    set_active_screen(&fake_screen);
    fake_open = which;
    return 1;
}

static int end_fake(int (*unlock)(), open_buffer which)
{
    // Only the end call of the buffer that was opened gets through; otherwise the front end call
    // could close a back buffer bracket and unlock the wrong surface.
    if (fake_open != which)
        return 0;
    fake_open = no_buffer;
    // The old screen returns before the unlock, so the active screen does not point at released
    // memory.
    set_active_screen(st_screen);
    return unlock();
}

int FakeOldScreen() { return fake(DDLockBackBuffer, DDGetBackWinScreen, DDGetBackWinPitch, back_buffer_open); }
int FakeOldScreenFrontBuffer()
{
    return fake(DDLockFrontBuffer, DDGetFrontWinScreen, DDGetFrontWinPitch, front_buffer_open);
}
int EndFakeOldScreen() { return end_fake(DDUnlockBackBuffer, back_buffer_open); }
int EndFakeOldScreenFrontBuffer() { return end_fake(DDUnlockFrontBuffer, front_buffer_open); }

// The display layer's name for a failed texture call.
static int32_t as_display_error(int32_t device_result)
{
    // Texture calls report device codes while DDErrorString is given display codes, so the known
    // ones are paired here and the rest become the generic error.
    switch (device_result) {
    case platform::device_error_invalid_call: return platform::display_error_surface_busy;
    case platform::device_error_invalid_params: return platform::display_error_invalid_params;
    case platform::device_error_out_of_memory: return platform::display_error_out_of_memory;
    default: return platform::display_error_generic;
    }
}

// The line argument is only a number for the fatal message; it plays no part in the lock.
static platform::texture_lock lock_or_die(platform::texture_id surface, int line)
{
    platform::texture_lock lock{};
    int32_t result = platform::lock_texture(surface, &lock);
    if (result != platform::device_ok)
        debug_log_fatal_long("DD Error %s (%s) ", draw2d_source, line, "Cannot Texture Surface",
                             DDErrorString(as_display_error(result)));
    return lock;
}

static void unlock_or_die(platform::texture_id surface, int line)
{
    int32_t result = platform::unlock_texture(surface);
    if (result != platform::device_ok)
        debug_log_fatal_long("DD Error %s (%s) ", draw2d_source, line, "Cannot Texture Surface",
                             DDErrorString(as_display_error(result)));
}

// Without an installed table each texture number gives 0, which the callers treat as a texture
// without a surface.
static platform::texture_id surface_of(int32_t texture_number)
{
    return object_texture_surface ? object_texture_surface(texture_number) : 0;
}

void* LockTextureDescribed(int32_t texture_number, platform::texture_lock* lock)
{
    *lock = platform::texture_lock{};
    platform::texture_id surface = surface_of(texture_number);
    if (!surface)
        return nullptr;
    *lock = lock_or_die(surface, 140);
    return lock->memory;
}

void* LockTexture(int32_t texture_number, int32_t* pitch)
{
    platform::texture_lock lock;
    // The pitch may be null when the caller does not want it, and it is left untouched when the
    // texture has no surface.
    void* memory = LockTextureDescribed(texture_number, &lock);
    if (memory && pitch)
        *pitch = lock.pitch;
    return memory;
}

int UnlockTexture(int32_t texture_number)
{
    // The surface is looked up again, not remembered from the lock, so the table entry must not
    // change in between. A texture without a surface still gives 1, as there is nothing to unlock.
    platform::texture_id surface = surface_of(texture_number);
    if (surface)
        unlock_or_die(surface, 160);
    return 1;
}

int SetSurfaceAsScreen(platform::texture_id surface)
{
    // tex and ot_screen hold a single bracket, so a second one is refused before it can overwrite
    // them.
    if (!surface || texture_open)
        return 0;
    platform::texture_lock lock = lock_or_die(surface, 180);
    if (lock.format == platform::texture_format::a8r8g8b8) {
        platform::unlock_texture(surface);  // only 16-bit pixels can be drawn on
        return 0;
    }
    tex = surface;
    // Inside a buffer bracket this is fake_screen. Ending the buffer first would later make
    // EndTextureScreen reactivate a screen whose memory is already unlocked.
    ot_screen = get_active_screen();
    // Again bytes become pixels: a width of 100 with a pitch of 256 leaves 56 bytes, so the modulo
    // is 28.
    describe(tex_screen, lock.width, lock.height, lock.memory,
             static_cast<int32_t>(static_cast<uint32_t>(lock.pitch - 2 * lock.width) >> 1));
    set_active_screen(&tex_screen);
    texture_open = true;
    return 1;
}

int SetTextureSurfaceAsScreen(int32_t texture_number) { return SetSurfaceAsScreen(surface_of(texture_number)); }

void EndTextureScreen()
{
    if (!texture_open)
        return;
    // The unlock result is not looked at here, unlike in UnlockTexture, where a failure is fatal.
    texture_open = false;
    platform::unlock_texture(tex);
    set_active_screen(ot_screen);
}

void UseSoftware2d() {}
void UseD3D2d() {}

// ---- Window-coordinate wrappers -------------------------------------------------------------------

static bool inside_viewport(int32_t sx, int32_t sy)
{
    // Both limits are inclusive, so points on the viewport's border are drawn.
    return sx >= viewport_x_min_2d && sx <= viewport_x_max_2d && sy >= viewport_y_min_2d && sy <= viewport_y_max_2d;
}

void set_2d_point(int32_t x, int32_t y, uint8_t) { set_2d_rgb_point(x, y, 0); }

void set_2d_rgb_point(int32_t x, int32_t y, uint16_t colour)
{
    int32_t sx, sy;
    // The write below goes straight to memory, row first and then column, so the viewport test on
    // the mapped point is what keeps it inside the screen.
    transform_2d_point(x, y, &sx, &sy);
    if (inside_viewport(sx, sy))
        screen_line_start[sy][sx] = colour;
}

// Calls the screen routine with the mapped point.
template <typename Draw>
static void at_mapped_point(int32_t x, int32_t y, Draw&& draw)
{
    // No viewport test is made here: the mapped point reaches the screen routine even when it lies
    // outside.
    int32_t sx, sy;
    transform_2d_point(x, y, &sx, &sy);
    draw(sx, sy);
}

void print_2d_3x5_character(int32_t code, int32_t x, int32_t y, int32_t colour)
{
    at_mapped_point(x, y, [=](int32_t sx, int32_t sy) { print_3x5_character(code, sx, sy, colour); });
}

void print_2d_5x9_character(int32_t code, int32_t x, int32_t y, int32_t colour)
{
    at_mapped_point(x, y, [=](int32_t sx, int32_t sy) { print_5x9_character(code, sx, sy, colour); });
}

void set_2d_text_position(int32_t x, int32_t y)
{
    // Writes straight into the shared pen, so text printed from the pen afterwards starts at the
    // mapped point.
    transform_2d_point(x, y, &text_x_position, &text_y_position);
}

void draw_2d_sprite(const sprite_record* sprite, int32_t x, int32_t y)
{
    at_mapped_point(x, y, [=](int32_t sx, int32_t sy) { draw_sprite(sprite, sx, sy); });
}

void draw_2d_recoloured_sprite(const sprite_record* sprite, int32_t x, int32_t y, const uint8_t* table)
{
    // The screen routine takes the table before the position, unlike this wrapper.
    at_mapped_point(x, y, [=](int32_t sx, int32_t sy) { draw_recoloured_sprite(sprite, table, sx, sy); });
}

void xor_2d_video_point(int32_t x, int32_t y)
{
    int32_t sx, sy;
    transform_2d_point(x, y, &sx, &sy);
    // A line whose two ends are the same point toggles one pixel. That routine does not clip,
    // hence the test first.
    if (inside_viewport(sx, sy))
        draw_windows_xored_video_line(sx, sy, sx, sy);
}

// The centre in screen pixels and the radius scaled by the x scale.
template <typename Draw>
static void circle_2d(int32_t x, int32_t y, int32_t radius, Draw&& draw)
{
    int32_t sx, sy;
    // The centre takes the whole transform, but the radius is a length and is only scaled. Leaving
    // the y scale out keeps the circle round when the two scales differ.
    transform_2d_point(x, y, &sx, &sy);
    draw(sx, sy, q31_mul(radius, scale_x_2d));
}

void draw_2d_circle(int32_t x, int32_t y, int32_t radius, uint8_t colour)
{
    circle_2d(x, y, radius, [colour](int32_t a, int32_t b, int32_t r) { draw_circle(colour, a, b, r); });
}

void draw_2d_rgb_circle(int32_t x, int32_t y, int32_t radius, uint16_t colour)
{
    circle_2d(x, y, radius, [colour](int32_t a, int32_t b, int32_t r) { draw_rgb_circle(colour, a, b, r); });
}

void fill_2d_circle(int32_t x, int32_t y, int32_t radius, uint32_t colour)
{
    circle_2d(x, y, radius, [colour](int32_t a, int32_t b, int32_t r) { fill_circle(colour, a, b, r); });
}

void fill_2d_rgb_circle(int32_t x, int32_t y, int32_t radius, uint16_t colour)
{
    circle_2d(x, y, radius, [colour](int32_t a, int32_t b, int32_t r) { fill_rgb_circle(colour, a, b, r); });
}

void fill_2d_fine_meshed_circle(int32_t x, int32_t y, int32_t radius, uint16_t colour)
{
    circle_2d(x, y, radius, [colour](int32_t a, int32_t b, int32_t r) { fill_fine_meshed_circle(colour, a, b, r); });
}

void fill_2d_coarse_meshed_circle(int32_t x, int32_t y, int32_t radius, uint16_t colour)
{
    circle_2d(x, y, radius, [colour](int32_t a, int32_t b, int32_t r) { fill_coarse_meshed_circle(colour, a, b, r); });
}

void fill_2d_translucent_circle(int32_t x, int32_t y, int32_t radius, const uint8_t* table)
{
    circle_2d(x, y, radius, [table](int32_t a, int32_t b, int32_t r) { fill_translucent_circle(table, a, b, r); });
}

void fill_2d_z_buffered_translucent_circle(uint8_t* coverage, int32_t x, int32_t y, int32_t radius, uint16_t colour)
{
    circle_2d(x, y, radius, [coverage, colour](int32_t a, int32_t b, int32_t r) {
        fill_z_buffered_translucent_circle(coverage, a, b, r, colour);
    });
}

// The rectangle's corners in outline order: (x, y), (x, y + h - 1), (x + w - 1, y + h - 1),
// (x + w - 1, y).
static vertex_record* load_quad(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The far corner is inclusive: x 10, y 20, width 5 and height 3 give (10, 20), (10, 22), (14,
    // 22), (14, 20). The sums are made in 64 bits, so the step before subtracting 1 cannot
    // overflow.
    int32_t x2 = static_cast<int32_t>(int64_t{x} + width - 1);
    int32_t y2 = static_cast<int32_t>(int64_t{y} + height - 1);
    const int32_t xs[4] = {x, x, x2, x2}, ys[4] = {y, y2, y2, y};
    // Only positions are written; the links between the four vertices must already be in place.
    // Each call overwrites the previous rectangle.
    for (int i = 0; i < 4; i++) {
        quad[i].x = xs[i];
        quad[i].y = ys[i];
        quad[i].z = 0;
    }
    return quad;
}

void fill_2d_block(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t colour)
{
    // Repeats the colour byte in all four bytes of the word: 0x12 becomes 0x12121212.
    fill_2d_polygon(load_quad(x, y, width, height), colour * 0x01010101u);
}

void fill_2d_rgb_block(int32_t x, int32_t y, int32_t width, int32_t height, uint16_t colour)
{
    fill_2d_rgb_polygon(load_quad(x, y, width, height), colour);
}

} // namespace skarn
