// platform/display.cpp
#include "platform/display.h"

#include "platform/window.h"

#include <SDL.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>

namespace platform {

// Emulates a two-buffer 16-bit display in plain memory and shows it in an SDL window. A caller
// creates the surfaces, locks, fills or copies into them, then flips or blits. Each change of the
// visible buffer ends in request_present, which queues at most one present_display at a time on
// the window thread. That routine copies the front buffer through the gamma ramp into a streaming
// texture and draws it letterboxed. The surfaces, ramp and kept pictures are shared under
// surface_lock, while atomics carry the window state and counters. Nothing is presented until
// display_window_shown has been called.
static const display_mode_desc device_modes[] = {
    {640, 480, 16, 0xF800, 0x07E0, 0x001F},
    {800, 600, 16, 0xF800, 0x07E0, 0x001F},
    {1024, 768, 16, 0xF800, 0x07E0, 0x001F},
    {1152, 864, 16, 0xF800, 0x07E0, 0x001F},
    {1280, 960, 16, 0xF800, 0x07E0, 0x001F},
    {1600, 1200, 16, 0xF800, 0x07E0, 0x001F},
};
// Bounds both sides of a surface, which also keeps size arithmetic in range: the widest depth row
// is 4096 * 4 = 16384 bytes, and 4096 such rows make 67108864 bytes.
static constexpr int32_t largest_side = 4096;
static constexpr int32_t kept_frames_limit = 4;

// Replaces device_modes in the enumeration while use_test_modes is set, even when it is empty.
static std::vector<display_mode_desc> test_modes;
static bool use_test_modes;
static display_mode_desc shown_mode = {640, 480, 16, 0xF800, 0x07E0, 0x001F};

// One block of surface memory; it never moves while it exists.
struct buffer {
    std::unique_ptr<uint8_t[]> bytes;
    // Bytes from one line to the next. It may exceed the bytes of the pixels in a line, so rows
    // must be reached through it and not through width.
    int32_t pitch;
    int32_t width;
    int32_t height;
    // Set between lock_surface and unlock_surface. While it is set, fills, block copies, flips and
    // blits that involve this buffer are refused as busy.
    bool locked;
    bool keyed;
    // Meaningful only when keyed is true; block copies compare source pixels with it.
    uint16_t key;
};

struct offscreen {
    buffer memory;
    bool used;
    // Each off-screen surface has its own green layout, while front and back share layout_565.
    bool is_565;
};

struct kept_picture {
    // Rows are packed without pitch, so the vector holds exactly width * height pixels, as they
    // were before gamma.
    std::vector<uint16_t> pixels;
    int32_t width;
    int32_t height;
};

// Everything below is shared by the drawing thread and the window thread; surface_lock is held
// only for a swap, a lock state change or one copy of a picture.
static std::mutex surface_lock;
static buffer colour[2];
static buffer depth;
// Either 0 or 1. The back buffer is the other entry of colour, so a flip only toggles this index
// and moves no pixels.
static int front_index;
static bool surfaces_exist;
static bool depth_exists;
// Makes front, back and depth unusable until a restore or a new creation; their memory and
// contents stay in place.
static bool surfaces_lost;
static bool layout_565 = true;
static int32_t minimum_pitch;
static int32_t creations;
static std::vector<std::unique_ptr<uint8_t[]>> retired;     // reallocated while locked
static offscreen offscreens[max_offscreen_surfaces];
static uint16_t gamma_ramp[3][256];
// False until the ramp and the tables derived from it have been filled for the first time.
static bool gamma_ramp_set;
static uint16_t gamma_table[65536];     // pixel to pixel through the ramp
// True when gamma_table maps each pixel to itself, which lets a present copy whole rows with
// memcpy.
static bool gamma_identity = true;
// The same ramp field by field (output field values), for the vector path.
alignas(16) static uint8_t field_red[32], field_green[64], field_blue[32];
static std::deque<kept_picture> kept;
// Counts blits from back to front as well as flips, since both go through keep_front.
static std::atomic<uint32_t> flip_count;

static std::atomic<bool> window_ready;
// True from the moment a present is queued until present_display starts, so a burst of changes
// queues one present and not many.
static std::atomic<bool> present_pending;
static std::atomic<int32_t> present_count;

// Window thread only.
static SDL_Texture* texture;
// Size and layout the texture was created with, compared with the front buffer to decide whether
// it must be made again.
static int32_t texture_width, texture_height;
static bool texture_565;

const char* display_driver_name() { return "skarn-display"; }
const char* display_driver_description() { return "Skarn Software Display"; }

void enumerate_display_devices(display_device_callback callback, void* context)
{
    callback(nullptr, display_driver_description(), display_driver_name(), context);
}

void enumerate_display_modes(display_mode_callback callback, void* context)
{
    if (use_test_modes) {
        // A callback that returns false ends the enumeration early, in this list as in the
        // built-in one.
        for (const display_mode_desc& m : test_modes)
            if (!callback(&m, context))
                return;
        return;
    }
    for (const display_mode_desc& m : device_modes)
        if (!callback(&m, context))
            return;
}

int32_t set_display_mode(int32_t width, int32_t height, int32_t bit_count)
{
    // Checks only the range of the sides, not membership in the enumerated list, so 1000 by 700 is
    // accepted. The bit count is stored as given.
    if (width < 1 || height < 1 || width > largest_side || height > largest_side)
        return display_error_unsupported_mode;
    std::lock_guard<std::mutex> hold(surface_lock);
    shown_mode.width = width;
    shown_mode.height = height;
    shown_mode.bit_count = bit_count;
    return display_ok;
}

void set_display_mode_list(const display_mode_desc* modes, int32_t count)
{
    // A null pointer goes back to the built-in modes. A non-null pointer with a count of 0 selects
    // an empty list, so the enumeration then reports no modes.
    use_test_modes = modes != nullptr;
    test_modes.assign(modes, modes + (modes ? count : 0));
}

// Takes effect at the next create_display_surfaces, not on buffers that exist already. A negative
// value counts as 0, which means no minimum.
void set_display_pitch(int32_t bytes) { minimum_pitch = bytes < 0 ? 0 : bytes; }

int32_t display_surface_creations()
{
    std::lock_guard<std::mutex> hold(surface_lock);
    return creations;
}

static void request_present();

// ---- Gamma ----------------------------------------------------------------------------------------

// Expands a field of the given width to 8 bits, the index into the ramp.
static int expand(int value, int bits)
{
    // Repeats the top bits of the value in the freed low bits, so that the full range is reached.
    // With 5 bits, 31 gives 248 | 7 = 255 and 16 gives 128 | 4 = 132; with 6 bits, 63 gives 252 |
    // 3 = 255. It holds for widths from 4 to 8 bits.
    return (value << (8 - bits)) | (value >> (2 * bits - 8));
}

// Derives the pixel table and the three field tables from the ramp and layout_565, so it must run
// again whenever either changes. Both sets of tables have to agree, because one row may be
// converted partly by each. Needs surface_lock held.
static void build_gamma_table()
{
    // Without a ramp from the caller a linear one is used: 257 spreads 0..255 over 0..65535, as
    // 255 * 257 = 65535.
    if (!gamma_ramp_set)
        for (int i = 0; i < 256; i++)
            gamma_ramp[0][i] = gamma_ramp[1][i] = gamma_ramp[2][i] = static_cast<uint16_t>(i * 257);
    gamma_ramp_set = true;
    int green_bits = layout_565 ? 6 : 5;
    int red_shift = layout_565 ? 11 : 10;
    gamma_identity = true;
    for (int i = 0; i < 32; i++) {
        // Ramp entries have 16 bits, and the shift keeps the top 5. With the linear ramp, field
        // value 16 expands to 132, the ramp gives 132 * 257 = 33924, and 33924 >> 11 is 16 again.
        field_red[i] = static_cast<uint8_t>(gamma_ramp[0][expand(i, 5)] >> 11);
        field_blue[i] = static_cast<uint8_t>(gamma_ramp[2][expand(i, 5)] >> 11);
    }
    for (int i = 0; i < (1 << green_bits); i++)
        field_green[i] = static_cast<uint8_t>(gamma_ramp[1][expand(i, green_bits)] >> (16 - green_bits));
    for (uint32_t p = 0; p < 65536; p++) {
        int r = static_cast<int>(p >> red_shift) & 31;
        int g = static_cast<int>(p >> 5) & ((1 << green_bits) - 1);
        int b = static_cast<int>(p) & 31;
        uint32_t out = static_cast<uint32_t>(gamma_ramp[0][expand(r, 5)] >> 11) << red_shift
                     | static_cast<uint32_t>(gamma_ramp[1][expand(g, green_bits)] >> (16 - green_bits)) << 5
                     | static_cast<uint32_t>(gamma_ramp[2][expand(b, 5)] >> 11);
        // In the 555 layout bit 15 belongs to no colour field. It is carried over unchanged,
        // otherwise pixels with that bit set would make even a linear ramp look like a change.
        if (!layout_565)
            out |= p & 0x8000;
        gamma_table[p] = static_cast<uint16_t>(out);
        if (out != p)
            gamma_identity = false;
    }
}

void get_display_gamma_ramp(uint16_t ramp[3][256])
{
    std::lock_guard<std::mutex> hold(surface_lock);
    // Lets a caller who never set a ramp read the linear default and not zeros.
    if (!gamma_ramp_set)
        build_gamma_table();
    std::memcpy(ramp, gamma_ramp, sizeof gamma_ramp);
}

void set_display_gamma_ramp(const uint16_t ramp[3][256])
{
    {
        std::lock_guard<std::mutex> hold(surface_lock);
        std::memcpy(gamma_ramp, ramp, sizeof gamma_ramp);
        gamma_ramp_set = true;
        build_gamma_table();
    }
    // The picture changes although no pixel did, since gamma is applied while the front buffer is
    // copied for the window. The lock is released first, because present_display takes the same
    // mutex.
    request_present();
}

// ---- Surfaces ---------------------------------------------------------------------------------------

static buffer& front() { return colour[front_index]; }
static buffer& back() { return colour[front_index ^ 1]; }

// Resolves the fixed surfaces only; an off-screen id gives null. It does not look at
// surfaces_exist or surfaces_lost, so callers that care must test them. The result for front and
// back holds only until the next flip.
static buffer* find(surface_id surface)
{
    switch (surface) {
    case surface_id::front: return &front();
    case surface_id::back: return &back();
    case surface_id::z: return depth_exists ? &depth : nullptr;
    case surface_id::none: break;
    }
    return nullptr;
}

// Gives the buffer the size; memory of a locked buffer is kept alive for its holder.
static bool shape(buffer& b, int32_t width, int32_t height, int32_t pitch)
{
    // A buffer that already has this shape is left alone, with its contents, lock and colour key.
    // Creating surfaces again at the same size therefore does not clear them.
    if (b.bytes && b.width == width && b.height == height && b.pitch == pitch)
        return true;
    // The holder goes on writing to the old block, while the buffer gets new memory and becomes
    // unlocked. An unlock by that holder then reports display_error_not_locked unless the surface
    // has been locked again.
    if (b.bytes && b.locked)
        retired.push_back(std::move(b.bytes));
    // The trailing parentheses fill the memory with zeros, and nothrow turns a failed allocation
    // into a null pointer that the return value reports.
    b.bytes.reset(new (std::nothrow) uint8_t[static_cast<size_t>(pitch) * height]());
    b.width = width;
    b.height = height;
    b.pitch = pitch;
    b.locked = false;
    return b.bytes != nullptr;
}

int32_t create_display_surfaces(int32_t width, int32_t height, uint32_t green_mask, bool with_z)
{
    if (width < 1 || height < 1 || width > largest_side || height > largest_side)
        return display_error_invalid_params;
    std::lock_guard<std::mutex> hold(surface_lock);
    // The larger of the two wins: 640 pixels need 1280 bytes, so a minimum of 2048 gives a pitch
    // of 2048 and a minimum of 1000 changes nothing.
    int32_t pitch = width * 2 > minimum_pitch ? width * 2 : minimum_pitch;
    bool ok = shape(colour[0], width, height, pitch) && shape(colour[1], width, height, pitch);
    // Depth has 4 bytes per pixel and ignores the minimum pitch.
    if (ok && with_z)
        ok = shape(depth, width, height, width * 4);
    if (!ok)
        return display_error_out_of_memory;
    // Only this exact mask selects 555; any other value, including 0, means 565.
    bool is_565 = green_mask != 0x03E0;
    // Rebuilding goes through 65536 pixels, so it is done only when the layout changes or no table
    // has been built yet.
    if (is_565 != layout_565 || !gamma_ramp_set) {
        layout_565 = is_565;
        build_gamma_table();
    }
    depth_exists = with_z;
    surfaces_exist = true;
    surfaces_lost = false;
    creations++;
    return display_ok;
}

void release_display_surfaces()
{
    std::lock_guard<std::mutex> hold(surface_lock);
    // Only the flags are cleared. The memory stays, so pointers from a lock remain valid and a
    // later creation of the same size can reuse it.
    surfaces_exist = false;
    depth_exists = false;
}

bool display_surfaces_exist()
{
    std::lock_guard<std::mutex> hold(surface_lock);
    return surfaces_exist;
}

void lose_display_surfaces()
{
    std::lock_guard<std::mutex> hold(surface_lock);
    // Surfaces that do not exist cannot be lost, so a later creation starts from a clear state.
    if (surfaces_exist)
        surfaces_lost = true;
}

void restore_display_surfaces()
{
    std::lock_guard<std::mutex> hold(surface_lock);
    surfaces_lost = false;
}

bool display_surfaces_lost()
{
    std::lock_guard<std::mutex> hold(surface_lock);
    return surfaces_lost;
}

static offscreen* find_offscreen(surface_id surface)
{
    // Off-screen ids are offscreen_surface_base plus the slot index, so the fixed surfaces give a
    // negative index here if they lie below the base.
    int32_t i = static_cast<int32_t>(surface) - offscreen_surface_base;
    if (i < 0 || i >= max_offscreen_surfaces || !offscreens[i].used)
        return nullptr;
    return &offscreens[i];
}

// The buffer of a surface that can be used now, or why there is none. Needs surface_lock held.
static int32_t usable(surface_id surface, buffer** b)
{
    if (offscreen* o = find_offscreen(surface)) {
        *b = &o->memory;
        return display_ok;
    }
    // Comes after the off-screen lookup, so an id in that range that reaches this point names a
    // free or impossible slot. That is a bad parameter, even when no display surfaces exist.
    if (static_cast<int32_t>(surface) >= offscreen_surface_base || surface == surface_id::none)
        return display_error_invalid_params;
    if (!surfaces_exist)
        return display_error_no_surfaces;
    *b = find(surface);
    if (!*b)
        return display_error_no_surfaces;
    // Tested after the buffer has been stored in b, because describe_surface relies on getting the
    // buffer of a lost surface together with the error.
    if (surfaces_lost)
        return display_error_surface_lost;
    return display_ok;
}

int32_t lock_surface(surface_id surface, void** memory, int32_t* pitch)
{
    std::lock_guard<std::mutex> hold(surface_lock);
    buffer* b = nullptr;
    if (int32_t result = usable(surface, &b); result != display_ok)
        return result;
    // Locks do not nest: a second lock of the same surface fails until the first is undone. The
    // mutex is held only for this state change, while the locked flag guards the memory until the
    // unlock.
    if (b->locked)
        return display_error_surface_busy;
    b->locked = true;
    *memory = b->bytes.get();
    *pitch = b->pitch;
    return display_ok;
}

int32_t unlock_surface(surface_id surface)
{
    {
        std::lock_guard<std::mutex> hold(surface_lock);
        offscreen* o = find_offscreen(surface);
        // Uses find and not usable, so a front or back buffer locked before the surfaces were lost
        // or released can still be unlocked.
        buffer* b = o ? &o->memory : find(surface);
        if (!b || !b->locked)
            return display_error_not_locked;
        b->locked = false;
    }
    // Presents skip the copy while the front buffer is locked, so the finished drawing has to be
    // asked for here.
    if (surface == surface_id::front)
        request_present();
    return display_ok;
}

int32_t copy_to_front_buffer(int32_t x, int32_t y, int32_t width, int32_t height, const uint16_t* pixels,
                             int32_t source_pitch)
{
    if (!pixels || width < 1 || height < 1)
        return display_error_invalid_params;
    {
        std::lock_guard<std::mutex> hold(surface_lock);
        if (!surfaces_exist || !front().bytes)
            return display_error_no_surfaces;
        buffer& f = front();
        if (x < 0 || y < 0 || x + width > f.width || y + height > f.height)
            return display_error_invalid_params;
        // Both pitches count bytes, hence the cast of the source before source_pitch is applied.
        // Only the pixels of the rectangle are written, so padding at the line ends stays
        // untouched.
        for (int32_t row = 0; row < height; row++)
            std::memcpy(f.bytes.get() + static_cast<size_t>(y + row) * f.pitch + static_cast<size_t>(x) * 2,
                        reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(row) * source_pitch,
                        static_cast<size_t>(width) * 2);
    }
    request_present();
    return display_ok;
}

// ---- Off-screen surfaces, fills and copies ----------------------------------------------------------

int32_t create_offscreen_surface(int32_t width, int32_t height, uint32_t green_mask, surface_id* surface)
{
    if (!surface || width < 1 || height < 1 || width > largest_side || height > largest_side)
        return display_error_invalid_params;
    std::lock_guard<std::mutex> hold(surface_lock);
    for (int32_t i = 0; i < max_offscreen_surfaces; i++) {
        offscreen& o = offscreens[i];
        if (o.used)
            continue;
        // Starts from an empty buffer, so shape allocates zeroed memory and no colour key is set.
        o.memory = buffer{};
        if (!shape(o.memory, width, height, width * 2))
            return display_error_out_of_memory;
        // Set only after the allocation succeeded, so a failure leaves the slot free for the next
        // call.
        o.used = true;
        o.is_565 = green_mask != 0x03E0;
        *surface = static_cast<surface_id>(offscreen_surface_base + i);
        return display_ok;
    }
    return display_error_out_of_memory;
}

int32_t release_offscreen_surface(surface_id surface)
{
    std::lock_guard<std::mutex> hold(surface_lock);
    offscreen* o = find_offscreen(surface);
    if (!o)
        return display_error_invalid_params;
    if (o->memory.locked)
        retired.push_back(std::move(o->memory.bytes));     // its holder still writes there
    o->memory = buffer{};
    // Frees the slot, so a later creation may hand out the same id for a different surface.
    o->used = false;
    return display_ok;
}

int32_t describe_surface(surface_id surface, surface_desc* desc)
{
    if (!desc || surface == surface_id::z)
        return display_error_invalid_params;
    std::lock_guard<std::mutex> hold(surface_lock);
    buffer* b = nullptr;
    int32_t result = usable(surface, &b);
    // Tests the buffer and not the result, which lets the lost case through while bad ids and
    // absent surfaces still return their error.
    if (!b)
        return result;      // a lost surface still has its size
    offscreen* o = find_offscreen(surface);
    bool is_565 = o ? o->is_565 : layout_565;
    *desc = surface_desc{b->width, b->height, is_565 ? 0xF800u : 0x7C00u, is_565 ? 0x07E0u : 0x03E0u, 0x001Fu};
    return display_ok;
}

// A colour surface free to be written now, or why not. Needs surface_lock held.
static int32_t writable(surface_id surface, buffer** b)
{
    if (surface == surface_id::z)
        return display_error_invalid_params;
    if (int32_t result = usable(surface, b); result != display_ok)
        return result;
    return (*b)->locked ? display_error_surface_busy : display_ok;
}

static bool inside(const buffer& b, const surface_rect& r)
{
    // The right and bottom edges are exclusive. An empty rectangle with x1 equal to x2 passes, and
    // so does one that ends exactly at width or height.
    return r.x1 >= 0 && r.y1 >= 0 && r.x1 <= r.x2 && r.y1 <= r.y2 && r.x2 <= b.width && r.y2 <= b.height;
}

static uint16_t* row_of(const buffer& b, int32_t x, int32_t y)
{
    // The pitch is applied in bytes before the cast, then x is added in pixels of two bytes.
    return reinterpret_cast<uint16_t*>(b.bytes.get() + static_cast<size_t>(y) * b.pitch) + x;
}

int32_t fill_surface(surface_id surface, const surface_rect* rect, uint16_t pixel)
{
    bool front_changed = false;
    {
        std::lock_guard<std::mutex> hold(surface_lock);
        buffer* b = nullptr;
        if (int32_t result = writable(surface, &b); result != display_ok)
            return result;
        // A null rectangle means the whole surface.
        surface_rect r = rect ? *rect : surface_rect{0, 0, b->width, b->height};
        if (!inside(*b, r))
            return display_error_invalid_params;
        for (int32_t y = r.y1; y < r.y2; y++) {
            uint16_t* line = row_of(*b, r.x1, y);
            std::fill(line, line + (r.x2 - r.x1), pixel);
        }
        front_changed = surface == surface_id::front;
    }
    if (front_changed)
        request_present();
    return display_ok;
}

int32_t set_surface_colour_key(surface_id surface, uint16_t key)
{
    std::lock_guard<std::mutex> hold(surface_lock);
    buffer* b = nullptr;
    if (surface == surface_id::z)
        return display_error_invalid_params;
    if (int32_t result = usable(surface, &b); result != display_ok)
        return result;
    // The key stays with the buffer and not with the name front or back, so after a flip it is
    // found under the other name.
    b->keyed = true;
    b->key = key;
    return display_ok;
}

// Copies pixels bit for bit, without converting between 565 and 555. When keyed is set, source
// pixels equal to the source's key leave the destination as it was. An empty rectangle within
// bounds succeeds and copies nothing.
int32_t copy_surface_block(surface_id destination, int32_t x, int32_t y, surface_id source,
                           const surface_rect& rect, bool keyed)
{
    bool front_changed = false;
    {
        std::lock_guard<std::mutex> hold(surface_lock);
        buffer* d = nullptr;
        buffer* s = nullptr;
        if (int32_t result = writable(destination, &d); result != display_ok)
            return result;
        // The source must be unlocked too, since its holder could change pixels while they are
        // read.
        if (int32_t result = writable(source, &s); result != display_ok)
            return result;
        int32_t w = rect.x2 - rect.x1, h = rect.y2 - rect.y1;
        // The test order matters: x is known not to be negative before d->width - x is formed, so
        // the subtraction cannot overflow as x + w could. For width 640 and x 600, w may be at
        // most 40.
        if (!inside(*s, rect) || x < 0 || y < 0 || w > d->width - x || h > d->height - y || (keyed && !s->keyed))
            return display_error_invalid_params;
        // A copy within one surface goes through a copy of the source, so that overlaps read
        // the pixels as they were.
        std::unique_ptr<uint16_t[]> staged;
        if (d == s) {
            staged.reset(new (std::nothrow) uint16_t[static_cast<size_t>(w) * h]);
            // A null pointer counts as a failure only when there are pixels to stage.
            if (!staged && w > 0 && h > 0)
                return display_error_out_of_memory;
            for (int32_t r = 0; r < h; r++)
                std::memcpy(staged.get() + static_cast<size_t>(r) * w, row_of(*s, rect.x1, rect.y1 + r),
                            static_cast<size_t>(w) * 2);
        }
        for (int32_t r = 0; r < h; r++) {
            const uint16_t* from = staged ? staged.get() + static_cast<size_t>(r) * w : row_of(*s, rect.x1, rect.y1 + r);
            uint16_t* to = row_of(*d, x, y + r);
            if (!keyed) {
                std::memmove(to, from, static_cast<size_t>(w) * 2);
                continue;
            }
            // The comparison takes all 16 bits, so in 555 a pixel that differs from the key only
            // in bit 15 is still copied.
            for (int32_t i = 0; i < w; i++)
                if (from[i] != s->key)
                    to[i] = from[i];
        }
        front_changed = destination == surface_id::front;
    }
    if (front_changed)
        request_present();
    return display_ok;
}

// The buffer's lines side by side, without the pitch.
static void pack_rows(const buffer& b, uint16_t* out)
{
    for (int32_t y = 0; y < b.height; y++)
        std::memcpy(out + static_cast<size_t>(y) * b.width, b.bytes.get() + static_cast<size_t>(y) * b.pitch,
                    static_cast<size_t>(b.width) * 2);
}

static void keep_front()
{
    // Counted for each backend; only the headless one goes on to keep the picture.
    flip_count.fetch_add(1);
    if (backend() != backend_kind::headless)
        return;
    const buffer& f = front();
    // The oldest picture's storage is reused: a flight flips every frame, and a fresh
    // zero-filled vector each time cost more than the copy.
    kept_picture picture{};
    if (static_cast<int32_t>(kept.size()) == kept_frames_limit) {
        picture = std::move(kept.back());
        kept.pop_back();
    }
    // When an old picture is reused at the same size, the vector already has the right length and
    // nothing is allocated or filled.
    picture.pixels.resize(static_cast<size_t>(f.width) * f.height);
    picture.width = f.width;
    picture.height = f.height;
    pack_rows(f, picture.pixels.data());
    // The newest picture goes first, so the index in the deque is its age: 0 is the last flip or
    // blit, and the back is the oldest.
    kept.push_front(std::move(picture));
}

// Whether front and back may take part in a flip or a blit now.
static int32_t presentable()
{
    if (!surfaces_exist)
        return display_error_no_surfaces;
    if (surfaces_lost)
        return display_error_surface_lost;
    // A flip under a lock would give the names front and back to other buffers, and the holder's
    // unlock would then reach the wrong one.
    if (front().locked || back().locked)
        return display_error_surface_busy;
    return display_ok;
}

int32_t flip_display()
{
    {
        std::lock_guard<std::mutex> hold(surface_lock);
        if (int32_t result = presentable(); result != display_ok)
            return result;
        front_index ^= 1;
        // Runs after the swap, so the kept picture is the one that has just become visible.
        keep_front();
    }
    request_present();
    return display_ok;
}

int32_t blit_back_to_front()
{
    {
        std::lock_guard<std::mutex> hold(surface_lock);
        if (int32_t result = presentable(); result != display_ok)
            return result;
        // Front and back are created with the same size and pitch, so one height and one width
        // serve both. The back buffer keeps its contents, unlike after a flip, when that name
        // refers to the former front.
        for (int32_t y = 0; y < front().height; y++)
            std::memcpy(front().bytes.get() + static_cast<size_t>(y) * front().pitch,
                        back().bytes.get() + static_cast<size_t>(y) * back().pitch,
                        static_cast<size_t>(front().width) * 2);
        keep_front();
    }
    request_present();
    return display_ok;
}

surface_memory display_surface_memory(surface_id surface)
{
    std::lock_guard<std::mutex> hold(surface_lock);
    // Off-screen ids give an empty result, since find knows only the fixed surfaces. The pointer
    // is handed out without marking the buffer locked, and lost surfaces are still returned.
    buffer* b = surfaces_exist ? find(surface) : nullptr;
    if (!b)
        return surface_memory{nullptr, 0, 0, 0};
    return surface_memory{b->bytes.get(), b->pitch, b->width, b->height};
}

// ---- Presenting ---------------------------------------------------------------------------------

#if defined(__x86_64__)
// Sixteen pixels at a time: each field is looked up in its own small table with byte shuffles,
// 16 entries per register; the register is chosen by the index's upper bits.
struct field_table {
    // A table of 32 entries fills the first two registers, and one of 64 fills all four.
    __m128i part[4];
};

// Needs a table aligned to 16 bytes, as the aligned load faults otherwise; the field tables are
// declared that way. Registers beyond the entries stay zero.
__attribute__((target("ssse3"))) static field_table load_table(const uint8_t* table, int entries)
{
    field_table t{};
    for (int i = 0; i < entries / 16; i++)
        t.part[i] = _mm_load_si128(reinterpret_cast<const __m128i*>(table + 16 * i));
    return t;
}

// Each byte of upper is all ones or all zeros, the result of a compare. It takes the byte from
// high where it is set and from low elsewhere.
__attribute__((target("ssse3"))) static __m128i choose(__m128i upper, __m128i low, __m128i high)
{
    return _mm_or_si128(_mm_andnot_si128(upper, low), _mm_and_si128(upper, high));
}

// Indexes 0..31; pshufb reads only the low four bits of an index below 128.
__attribute__((target("ssse3"))) static __m128i look_up_32(const field_table& t, int first, __m128i index)
{
    __m128i upper = _mm_cmpgt_epi8(index, _mm_set1_epi8(15));
    return choose(upper, _mm_shuffle_epi8(t.part[first], index), _mm_shuffle_epi8(t.part[first + 1], index));
}

__attribute__((target("ssse3"))) static __m128i look_up_64(const field_table& t, __m128i index)
{
    // Index 40 is above 31, so the second half is chosen: 40 & 31 = 8 selects entry 8 of part[2],
    // which is entry 32 + 8 of the table.
    __m128i upper = _mm_cmpgt_epi8(index, _mm_set1_epi8(31));
    return choose(upper, look_up_32(t, 0, _mm_and_si128(index, _mm_set1_epi8(31))),
                  look_up_32(t, 2, _mm_and_si128(index, _mm_set1_epi8(31))));
}

// Expects the fields in 16-bit lanes. The red shift differs by layout and is passed in a register,
// while green starts at bit 5 in both.
__attribute__((target("ssse3"))) static __m128i join(__m128i r, __m128i g, __m128i b, int red_shift)
{
    return _mm_or_si128(_mm_or_si128(_mm_sll_epi16(r, _mm_cvtsi32_si128(red_shift)), _mm_slli_epi16(g, 5)), b);
}

// Returns the pixels done; the caller finishes the rest of the row.
template <bool is_565>
__attribute__((target("ssse3"))) static int32_t gamma_row_vector(const uint16_t* s, uint16_t* d, int32_t n)
{
    constexpr int red_shift = is_565 ? 11 : 10;
    const field_table red = load_table(field_red, 32);
    const field_table green = load_table(field_green, is_565 ? 64 : 32);
    const field_table blue = load_table(field_blue, 32);
    const __m128i zero = _mm_setzero_si128();
    const __m128i five_bits = _mm_set1_epi16(31);
    const __m128i green_mask = _mm_set1_epi16(is_565 ? 63 : 31);
    // Keeps bit 15 in 555 as gamma_table does; in 565 that bit is part of red, so the mask is
    // empty.
    const __m128i top_bit = _mm_set1_epi16(is_565 ? 0 : static_cast<int16_t>(0x8000));
    int32_t x = 0;
    for (; x + 16 <= n; x += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x + 8));
        // Packs the fields of both registers into sixteen bytes. After masking no value exceeds
        // 63, so the saturating pack changes nothing.
        __m128i r = _mm_packus_epi16(_mm_and_si128(_mm_srli_epi16(a, red_shift), five_bits),
                                     _mm_and_si128(_mm_srli_epi16(c, red_shift), five_bits));
        __m128i g = _mm_packus_epi16(_mm_and_si128(_mm_srli_epi16(a, 5), green_mask),
                                     _mm_and_si128(_mm_srli_epi16(c, 5), green_mask));
        __m128i b = _mm_packus_epi16(_mm_and_si128(a, five_bits), _mm_and_si128(c, five_bits));
        r = look_up_32(red, 0, r);
        g = is_565 ? look_up_64(green, g) : look_up_32(green, 0, g);
        b = look_up_32(blue, 0, b);
        // Interleaving with zeros widens the bytes to 16-bit lanes again. The low half belongs to
        // the eight pixels in a, the high half to those in c.
        __m128i low = join(_mm_unpacklo_epi8(r, zero), _mm_unpacklo_epi8(g, zero), _mm_unpacklo_epi8(b, zero), red_shift);
        __m128i high = join(_mm_unpackhi_epi8(r, zero), _mm_unpackhi_epi8(g, zero), _mm_unpackhi_epi8(b, zero), red_shift);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_or_si128(low, _mm_and_si128(a, top_bit)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 8), _mm_or_si128(high, _mm_and_si128(c, top_bit)));
    }
    return x;
}

// The vector functions are compiled for SSSE3 regardless of the rest of the program, so they may
// be called only when this is true.
static const bool has_ssse3 = __builtin_cpu_supports("ssse3");
#endif

// The vector path takes whole groups of 16 and the table finishes the row: of 100 pixels, 96 go
// through the vectors and 4 through gamma_table. Without SSSE3 the table does them all. Needs
// surface_lock held, as both paths read the shared tables.
static void gamma_row(const uint16_t* s, uint16_t* d, int32_t n)
{
    int32_t x = 0;
#if defined(__x86_64__)
    if (has_ssse3)
        x = layout_565 ? gamma_row_vector<true>(s, d, n) : gamma_row_vector<false>(s, d, n);
#endif
    for (; x < n; x++)
        d[x] = gamma_table[s[x]];
}

// Needs surface_lock held.
static void copy_front_locked(uint8_t* destination, int32_t pitch)
{
    const buffer& f = front();
    size_t row = static_cast<size_t>(f.width) * 2;
    for (int32_t y = 0; y < f.height; y++) {
        const uint8_t* s = f.bytes.get() + static_cast<size_t>(y) * f.pitch;
        uint8_t* d = destination + static_cast<size_t>(y) * pitch;
        // With an identity ramp the result would equal the source, so the row is copied directly.
        if (gamma_identity)
            std::memcpy(d, s, row);
        else
            gamma_row(reinterpret_cast<const uint16_t*>(s), reinterpret_cast<uint16_t*>(d), f.width);
    }
}

int32_t copy_front_for_present(void* destination, int32_t pitch)
{
    std::lock_guard<std::mutex> hold(surface_lock);
    // Returns 0 and leaves the destination untouched when there is no picture. Otherwise the
    // destination needs room for the front buffer's height in lines of pitch bytes.
    if (!surfaces_exist)
        return 0;
    copy_front_locked(static_cast<uint8_t*>(destination), pitch);
    return 1;
}

static void present_routine(void*) { present_display(); }

static void request_present()
{
    if (!window_ready.load())
        return;
    // The exchange sets the flag and reads its old value in one step, so of several threads asking
    // at once only one queues the present.
    if (present_pending.exchange(true))
        return;
    // A request that found the window's queue full is asked again by the next change.
    if (!run_on_window_thread(present_routine, nullptr, false))
        present_pending.store(false);
}

void display_window_shown() { window_ready.store(true); }

void display_window_closing()
{
    // Cleared before the texture goes, so no new present is requested and one already queued
    // returns before it touches the texture.
    window_ready.store(false);
    if (texture)
        SDL_DestroyTexture(texture);
    texture = nullptr;
}

// The largest 4:3 rectangle centred in the output.
static SDL_Rect letterbox(int output_width, int output_height)
{
    // Works in 64 bits to avoid overflow. An output of 1920 by 1080 is too wide, so w becomes 1440
    // and x is 240; one of 1000 by 1000 is too tall, so h becomes 750 and y is 125.
    int w = output_width, h = output_height;
    if (static_cast<int64_t>(w) * 3 > static_cast<int64_t>(h) * 4)
        w = static_cast<int>(static_cast<int64_t>(h) * 4 / 3);
    else
        h = static_cast<int>(static_cast<int64_t>(w) * 3 / 4);
    return SDL_Rect{(output_width - w) / 2, (output_height - h) / 2, w, h};
}

bool window_to_display(int32_t window_x, int32_t window_y, int32_t* display_x, int32_t* display_y)
{
    SDL_Renderer* renderer = main_renderer();
    SDL_Window* window = main_sdl_window();
    int ow = 0, oh = 0, ww = 0, wh = 0;
    if (!renderer || !window || SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0 || ow < 1 || oh < 1)
        return false;
    SDL_GetWindowSize(window, &ww, &wh);
    if (ww < 1 || wh < 1)
        return false;
    int32_t fw, fh;
    {
        std::lock_guard<std::mutex> hold(surface_lock);
        if (!surfaces_exist)
            return false;
        fw = front().width;
        fh = front().height;
    }
    // Window points to output pixels (they differ on high-density screens), then through the
    // letterbox to display pixels.
    SDL_Rect place = letterbox(ow, oh);
    // With a 960 by 540 window, a 1920 by 1080 output and a 640 by 480 display, window x 480
    // becomes 960 - 240 = 720, then 720 * 640 / 1440 = 320. Points on the black bars are not
    // clamped: x 0 gives -106.
    int64_t ox = static_cast<int64_t>(window_x) * ow / ww - place.x;
    int64_t oy = static_cast<int64_t>(window_y) * oh / wh - place.y;
    *display_x = static_cast<int32_t>(ox * fw / place.w);
    *display_y = static_cast<int32_t>(oy * fh / place.h);
    return true;
}

void present_display()
{
    // Cleared before the front buffer is read. A change made after this point queues another
    // present; clearing at the end could swallow a change that came after the copy.
    present_pending.store(false);
    SDL_Renderer* renderer = main_renderer();
    if (!renderer || !window_ready.load())
        return;
    std::unique_lock<std::mutex> hold(surface_lock);
    if (!surfaces_exist)
        return;
    const buffer& f = front();
    // A front buffer locked by the game is being drawn into: the window shows the last picture
    // until the unlock, which asks for a present again.
    bool drawing = f.locked;
    // With no texture of the right size there is no last picture to show, so nothing is drawn.
    if (drawing && (!texture || texture_width != f.width || texture_height != f.height))
        return;
    // The layout matters only when new pixels are copied in, which is why the check for a locked
    // buffer leaves it out.
    if (!drawing && (!texture || texture_width != f.width || texture_height != f.height || texture_565 != layout_565)) {
        if (texture)
            SDL_DestroyTexture(texture);
        texture = SDL_CreateTexture(renderer, layout_565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555,
                                    SDL_TEXTUREACCESS_STREAMING, f.width, f.height);
        if (!texture)
            return;
        texture_width = f.width;
        texture_height = f.height;
        texture_565 = layout_565;
    }
    if (!drawing) {
        void* pixels;
        int pitch;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0)
            return;
        copy_front_locked(static_cast<uint8_t*>(pixels), pitch);
        // Released as soon as the pixels are copied, so the drawing thread does not wait for the
        // upload or for SDL_RenderPresent.
        hold.unlock();
        SDL_UnlockTexture(texture);
    } else {
        hold.unlock();
    }
    int ow = 0, oh = 0;
    if (SDL_GetRendererOutputSize(renderer, &ow, &oh) != 0 || ow < 1 || oh < 1)
        return;
    SDL_Rect place = letterbox(ow, oh);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    // Paints the bars beside the letterboxed picture black, as the copy below covers only its
    // rectangle.
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &place);
    SDL_RenderPresent(renderer);
    // Reached only when a picture was handed to the renderer, including a repeat of the last one
    // while the front buffer is locked.
    present_count.fetch_add(1);
}

int32_t presents_done() { return present_count.load(); }

uint32_t flips_done() { return flip_count.load(); }

int32_t kept_frame_count()
{
    std::lock_guard<std::mutex> hold(surface_lock);
    return static_cast<int32_t>(kept.size());
}

bool kept_frame(int32_t age, std::vector<uint16_t>& pixels, int32_t& width, int32_t& height)
{
    std::lock_guard<std::mutex> hold(surface_lock);
    // Ages run from 0 for the newest to one less than kept_frame_count; outside that range the
    // outputs stay unchanged.
    if (age < 0 || age >= static_cast<int32_t>(kept.size()))
        return false;
    pixels = kept[static_cast<size_t>(age)].pixels;
    width = kept[static_cast<size_t>(age)].width;
    height = kept[static_cast<size_t>(age)].height;
    return true;
}

bool copy_surface(surface_id surface, std::vector<uint16_t>& pixels, int32_t& width, int32_t& height)
{
    if (surface == surface_id::z)
        return false;
    std::lock_guard<std::mutex> hold(surface_lock);
    offscreen* o = find_offscreen(surface);
    // Locked and lost surfaces can still be read here, since only their existence is tested. The
    // pixels come out without gamma.
    if (!o && (!surfaces_exist || !find(surface)))
        return false;
    const buffer& b = o ? o->memory : *find(surface);
    pixels.resize(static_cast<size_t>(b.width) * b.height);
    pack_rows(b, pixels.data());
    width = b.width;
    height = b.height;
    return true;
}

} // namespace platform
