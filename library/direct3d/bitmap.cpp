// library/direct3d/bitmap.cpp
#include "library/direct3d/bitmap.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <new>

#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/dderror.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/loadgfx.h"
#include "library/os/file.h"
#include "platform/bmp.h"
#include "platform/process.h"

namespace skarn {

// Loads pictures into memory, copies them onto surfaces and textures, and fills or copies blocks
// of surfaces. LoadPBitmap yields 32-bit pixels, and put_picture converts them to the target's
// layout using colour masks, clipping them to its edges. Surfaces and textures differ only in how
// they are locked and described; both are reduced to a pixel_block first. Off-screen surfaces need
// an existing back buffer, and failing to create one is fatal, whereas an unreadable picture just
// gives an empty result.
static const char bitmap_source[] = "\\library\\direct3d\\bitmap";

// Returns null for a missing or unreadable file; otherwise the caller owns the picture and frees
// it with DestroyPBitmap. Only a file that was loaded but refused is reported.
pbitmap* LoadPBitmap(const char* file, int32_t keep_width, int32_t keep_height)
{
    if (!file || !file_exists(file))
        return nullptr;
    int32_t size = 0;
    void* data = load_variable_length_file_verbose(file, &size, bitmap_source, 30);
    if (!data)
        return nullptr;
    platform::bmp_picture picture;
    const char* error = nullptr;
    // A picture too large for memory is turned into an ordinary refusal here instead of an
    // exception in the caller.
    try {
        error = platform::decode_bmp(static_cast<const uint8_t*>(data), static_cast<size_t>(size), picture,
                                     keep_width, keep_height);
    } catch (const std::bad_alloc&) {
        error = "no memory for the picture";
    }
    // Freed before the error is looked at, so that both outcomes release the file data.
    std::free(data);
    if (error) {
        debug_log_message_long("Bitmap %s refused: %s", bitmap_source, 38, file, error);
        platform::warn("picture %s cannot be read: %s", file, error);
        return nullptr;
    }
    pbitmap* b = new (std::nothrow) pbitmap{picture.width, picture.height, std::move(picture.pixels)};
    if (!b)
        debug_log_message_long("Bitmap %s refused: %s", bitmap_source, 44, file, "no memory for the picture");
    return b;
}

void DestroyPBitmap(pbitmap* bitmap)
{
    delete bitmap;
}

// ---- Pictures onto surfaces ---------------------------------------------------------------------

// An 8-bit component cut to the width of the mask and put in place.
static uint32_t place(uint32_t component, uint32_t mask)
{
    // Without this test a format lacking the component would shift by 32, the count of trailing
    // zeros in an empty mask, which is undefined.
    if (mask == 0)
        return 0;
    int bits = std::popcount(mask);
    // Drops the low bits that the mask has no room for. With mask 0x07E0, six bits starting at bit
    // 5, a component of 200 becomes 200 >> 2 = 50, and 50 << 5 gives 0x0640.
    uint32_t v = bits <= 8 ? component >> (8 - bits) : component << (bits - 8);
    return (v << std::countr_zero(mask)) & mask;
}

// Locked memory of 16- or 32-bit pixels; alpha, where the format has it, is opaque.
struct pixel_block {
    void* memory;
    // In bytes from one row to the next, which may be more than the width times the pixel size.
    int32_t pitch;
    int32_t width;
    int32_t height;
    uint32_t bit_count;
    uint32_t red_mask, green_mask, blue_mask, alpha_mask;
};

// Copies the part of the picture that lies on the target when its top left corner is at x, y;
// either may be negative.
static void put_picture(const pbitmap& bitmap, const pixel_block& to, int32_t x, int32_t y)
{
    // Picture columns and rows, not target ones. At x = -3 copying starts with column 3, which
    // lands on target column 0; at x = 600 on a target 640 wide, a picture 100 wide stops before
    // column 40. A picture wholly outside leaves an empty range.
    int32_t first_x = std::max(0, -x), first_y = std::max(0, -y);
    int64_t last_x = std::min<int64_t>(bitmap.width, int64_t{to.width} - x);
    int64_t last_y = std::min<int64_t>(bitmap.height, int64_t{to.height} - y);
    for (int32_t row = first_y; row < last_y; row++) {
        const uint32_t* src = bitmap.pixels.data() + static_cast<size_t>(row) * bitmap.width;
        // The sum of row and y is not negative here, because first_y skips the rows above the
        // target; the cast to an unsigned type depends on that.
        uint8_t* line = static_cast<uint8_t*>(to.memory) + static_cast<size_t>(row + y) * to.pitch;
        for (int32_t col = first_x; col < last_x; col++) {
            uint32_t c = src[col];
            // Source pixels hold red in bits 16 to 23, green in 8 to 15 and blue in the low byte.
            uint32_t p = place(c >> 16 & 0xFF, to.red_mask) | place(c >> 8 & 0xFF, to.green_mask)
                       | place(c & 0xFF, to.blue_mask) | to.alpha_mask;
            if (to.bit_count == 32)
                reinterpret_cast<uint32_t*>(line)[col + x] = p;
            else
                reinterpret_cast<uint16_t*>(line)[col + x] = static_cast<uint16_t>(p);
        }
    }
}

// Locks the surface and puts the picture at x, y; false when the surface cannot be locked.
static bool put_on_surface(const pbitmap* bitmap, platform::surface_id surface, int32_t x, int32_t y)
{
    platform::surface_desc desc{};
    pixel_block block{};
    // The description is fetched before locking, so a failure in either call leaves no lock to
    // undo.
    if (platform::describe_surface(surface, &desc) != platform::display_ok
        || platform::lock_surface(surface, &block.memory, &block.pitch) != platform::display_ok)
        return false;
    block.width = desc.width;
    block.height = desc.height;
    // Surfaces are written as 16-bit pixels here; only the masks come from the description, and
    // the alpha mask stays 0.
    block.bit_count = 16;
    block.red_mask = desc.red_mask;
    block.green_mask = desc.green_mask;
    block.blue_mask = desc.blue_mask;
    // A null picture leaves the pixels alone and still counts as success.
    if (bitmap)
        put_picture(*bitmap, block, x, y);
    platform::unlock_surface(surface);
    return true;
}

// Returns 1 whether or not the surface could be locked; CopyBitmapToSurfaceAt treats the same
// failure as fatal.
int CopyBitmapToSurface(const pbitmap* bitmap, platform::surface_id surface)
{
    put_on_surface(bitmap, surface, 0, 0);
    return 1;
}

int CopyBitmapToSurface(const pbitmap* bitmap, platform::texture_id texture)
{
    platform::texture_lock lock{};
    if (platform::lock_texture(texture, &lock) != platform::device_ok)
        return 1;
    platform::pixel_format f = platform::texture_pixel_format(lock.format);
    // Unlike a surface, a texture supplies its own pixel size and alpha mask through its format,
    // so 32-bit pixels and opaque alpha are possible.
    pixel_block block = {lock.memory, lock.pitch, lock.width, lock.height, f.bit_count,
                         f.red_mask, f.green_mask, f.blue_mask, f.alpha_mask};
    if (bitmap)
        put_picture(*bitmap, block, 0, 0);
    platform::unlock_texture(texture);
    return 1;
}

int CopyBitmapToSurfaceAt(const pbitmap* bitmap, platform::surface_id surface, int32_t x, int32_t y)
{
    if (!put_on_surface(bitmap, surface, x, y))
        debug_log_fatal_long("oh no!", bitmap_source, __LINE__);
    return 1;
}

// ---- Off-screen surfaces ------------------------------------------------------------------------

// A surface of the size in the front buffer's layout; fatal with the display's reason when it
// cannot be made.
static platform::surface_id create_surface(int32_t width, int32_t height)
{
    platform::surface_id s = platform::surface_id::none;
    // The green mask selects the layout: 0x07E0 has six green bits, 0x03E0 has five.
    int32_t result = platform::create_offscreen_surface(width, height, DDIs16Bit() ? 0x07E0 : 0x03E0, &s);
    if (result != platform::display_ok)
        debug_log_fatal_long("DD Error %s (%s) ", bitmap_source, __LINE__, "Create surface", DDErrorString(result));
    return s;
}

// Makes a surface exactly the size of the decoded picture. The picture is only a stepping stone
// and is destroyed on each path once loaded.
platform::surface_id DDCreateSurfaceFromBitmap(const char* file, int32_t keep_width, int32_t keep_height)
{
    pbitmap* bitmap = LoadPBitmap(file, keep_width, keep_height);
    if (!bitmap)
        return platform::surface_id::none;
    if (!DDGet_Back_Buffer4()) {
        DestroyPBitmap(bitmap);
        debug_log_fatal_long("sdfsdf", bitmap_source, 87);
        return platform::surface_id::none;
    }
    platform::surface_id s = create_surface(bitmap->width, bitmap->height);
    CopyBitmapToSurface(bitmap, s);
    DestroyPBitmap(bitmap);
    return s;
}

platform::surface_id DDCreateSurface(int32_t width, int32_t height)
{
    if (!DDGet_Back_Buffer4()) {
        debug_log_fatal_long("df", bitmap_source, __LINE__);
        return platform::surface_id::none;
    }
    return create_surface(width, height);
}

// ---- Fills and block copies ---------------------------------------------------------------------

int DDFillRGBBlock(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t r, int32_t g, int32_t b)
{
    // Fills are skipped while scenecount is not zero, and the caller still gets 1.
    if (scenecount != 0)
        return 1;
    platform::surface_rect rect = {left, top, right, bottom};
    platform::fill_surface(platform::surface_id::back, &rect, static_cast<uint16_t>(GetInitRGBColour(r, g, b)));
    return 1;
}

int DDFillBlock(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t index)
{
    // Three bytes per colour, so index 5 reads bytes 15 to 17. The mask keeps the index within 256
    // colours: 256 wraps to 0.
    const uint8_t* c = modified_rgb_values + (index & 0xFF) * 3;
    return DDFillRGBBlock(left, top, right, bottom, c[0], c[1], c[2]);
}

// The refusals that stop the program, by the digit they are reported with.
static const int32_t copy_refusals[] = {
    platform::display_error_no_surfaces, platform::display_error_invalid_params, dderr_no_blt_hw,
    platform::display_error_surface_lost, dderr_unsupported, platform::display_error_surface_busy,
};
// Runs parallel to copy_refusals: the position of a code there selects its digit here, so both
// must keep the same length and order.
static const char* const refusal_digits[] = {"0", "1", "2", "3", "4", "5"};

// Copies a block without scaling, after cutting its right and bottom edges to both surfaces'
// limits. The left and top corners are used as given. Results other than the listed refusals are
// ignored.
int CopyArbSurfaceToSurface(platform::surface_id destination, platform::surface_id source, int32_t destination_x,
                            int32_t destination_y, int32_t source_x, int32_t source_y, int32_t destination_right,
                            int32_t destination_bottom, int32_t source_right, int32_t source_bottom, int32_t width,
                            int32_t height, int32_t keyed)
{
    // In 64 bits: the edges of a block near the end of the range do not wrap.
    int64_t d_right = int64_t{destination_x} + width, d_bottom = int64_t{destination_y} + height;
    int64_t s_right = int64_t{source_x} + width, s_bottom = int64_t{source_y} + height;
    // Whatever is cut from one side is cut from the other to keep the sizes equal. Placing 100
    // columns at 600 with a limit of 640 cuts 60, so a source starting at 0 ends at 40; a source
    // limit of 30 then cuts it to 30.
    if (d_right > destination_right) {
        s_right -= d_right - destination_right;
        d_right = destination_right;
    }
    if (d_bottom > destination_bottom) {
        s_bottom -= d_bottom - destination_bottom;
        d_bottom = destination_bottom;
    }
    if (s_right > source_right) {
        d_right -= s_right - source_right;
        s_right = source_right;
    }
    if (s_bottom > source_bottom) {
        d_bottom -= s_bottom - source_bottom;
        s_bottom = source_bottom;
    }
    if (s_right <= source_x || s_bottom <= source_y)
        return 1;   // cut away entirely: nothing to copy
    // The narrowing is exact: each edge is now above its 32-bit start and no higher than its
    // 32-bit limit. The copy takes its size from this rectangle alone, which is why destination
    // cuts had to be carried over to the source.
    platform::surface_rect rect = {source_x, source_y, static_cast<int32_t>(s_right), static_cast<int32_t>(s_bottom)};
    int32_t result = platform::copy_surface_block(destination, destination_x, destination_y, source, rect, keyed != 0);
    for (size_t i = 0; i < std::size(copy_refusals); i++)
        if (result == copy_refusals[i])
            debug_log_fatal_long("%s", bitmap_source, __LINE__, refusal_digits[i]);
    return 1;
}

} // namespace skarn
