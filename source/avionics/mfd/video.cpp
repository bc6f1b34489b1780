// source/avionics/mfd/video.cpp
#include "source/avionics/mfd/video.h"

#include <algorithm>
#include <cmath>

#include "library/2dvisual/draw2d.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/features.h"
#include "library/direct3d/colour.h"
#include "library/graphics/ddraw.h"
#include "library/graphics/screen.h"
#include "source/avionics/vcockpit.h"
#include "source/avionics/viewmode.h"
#include "source/calllog.h"

namespace skarn {

// Puts live 3D pictures on the cockpit displays. Requests wait in a fixed table; the draw pass
// renders each one into the back buffer, then copies its green channel through a colour ramp into
// the panorama or, in view 21, into a texture. Drawing leaves the requests in place, so
// reset_mfd_3d_displays has to run before a new set is queued. The ramps are rebuilt whenever
// level, gain or polarity changes, and must have been built once before the first copy.
mfd_3d_display mfd_3d_displays[max_mfd_3d_displays];
int32_t num_active_mfd_3d_displays;
const int32_t texturenums[3] = {240, 241, 243};

int32_t mfd_3d_whitehot = 1;
// Both are steps of a tenth, held to 0-9 by recalculate_mfd_3d_colours; they give the brightness
// at the two ends of the ramp.
int32_t mfd_3d_level = 1, mfd_3d_gain = 9;
uint16_t mfd_3d_colour_table[mfd_3d_colours];
uint16_t mfd_3d_texture_colour_table[mfd_3d_colours];
// Mask for the green bits of a rendered pixel. Shifted right by 5 it gives a ramp index: 0-63 with
// 0x07E0, 0-31 with 0x03E0.
uint16_t greenify = 0x07E0;
uint16_t* mfd_3d_dest;
const uint16_t* mfd_3d_src;

// ---- Requests --------------------------------------------------------------------------------------

void reset_mfd_3d_displays()
{
    note_call("reset_mfd_3d_displays");
    // Clears the slots as well as the count, because the draw pass goes by the active flags and
    // not by the count.
    for (mfd_3d_display& slot : mfd_3d_displays)
        slot = mfd_3d_display{};
    num_active_mfd_3d_displays = 0;
}

void initialise_mfd_3d_displays()
{
    note_call("initialise_mfd_3d_displays");
    reset_mfd_3d_displays();
    set_mfd_3d_default_level_and_gain();
}

// Queues one picture. The request is dropped silently when the cockpit is not visible or the table
// is full. The hidden object is kept as a pointer, so it must still exist when the displays are
// drawn.
void add_mfd_3d_display(const mfd_viewport& viewport, const viewpoint& eye, float field_of_view,
                        int32_t resolution, object_3d_instance* hidden_object, int32_t texture_slot,
                        int32_t range)
{
    if (!cockpit_visible || num_active_mfd_3d_displays >= max_mfd_3d_displays)
        return;
    mfd_3d_display& slot = mfd_3d_displays[num_active_mfd_3d_displays++];
    slot.active = 1;
    slot.x = viewport.x;
    slot.y = viewport.y;
    slot.width = viewport.width;
    slot.height = viewport.height;
    slot.eye = eye;
    slot.field_of_view = field_of_view;
    slot.resolution = resolution;
    slot.range = range;
    slot.hidden_object = hidden_object;
    slot.texture_slot = texture_slot;
}

void draw_mfd_3d_displays()
{
    note_call("draw_mfd_3d_displays");
    if (view_mode != 0 && view_mode != 21)
        return;
    for (int32_t i = 0; i < max_mfd_3d_displays; i++) {
        if (!mfd_3d_displays[i].active)
            continue;
        // Each picture is copied before the next is rendered, since they all use the same top-left
        // corner of the back buffer.
        render_mfd_3d_display(i);
        copy_mfd_3d_display_to_cockpit(i);
    }
}

// ---- Rendering -------------------------------------------------------------------------------------

void render_mfd_3d_display(int32_t index)
{
    const mfd_3d_display& slot = mfd_3d_displays[index];
    // Resolution 0 renders at half size and the copy doubles it: a 200 pixel wide slot is rendered
    // 100 wide.
    const int32_t shift = slot.resolution == 0 ? 1 : 0;
    set_3d_viewport(0, 0, slot.width >> shift, slot.height >> shift);
    const double old_fov = get_view_fov();
    set_view_fov(slot.field_of_view);

    static const int32_t sectors[3] = {4, 7, 14};
    // A range outside 0-2 falls back to the shortest, 4.
    const int32_t range = sectors[slot.range >= 0 && slot.range <= 2 ? slot.range : 0];
    // Works on a copy, so the game's own visual settings stay unchanged.
    visual_configuration_record config = game_visual_config;
    config.flags = static_cast<uint16_t>((config.flags & ~(visual_own_object | visual_shadows)) | visual_reduced);
    config.visual_range = range;
    config.far_depth_limit = range << 22;
    set_3d_visual_configuration(&config);

    object_3d_instance* hidden = slot.hidden_object;
    // Remembers only the drawable bit, so an object that was already hidden stays hidden
    // afterwards and its other flags are not touched.
    const uint32_t was_drawable = hidden ? hidden->flags & instance_drawable : 0;
    if (hidden)
        hidden->flags &= ~instance_drawable;
    draw_3d_visual(&slot.eye);
    if (hidden)
        hidden->flags |= was_drawable;
    set_view_fov(old_fov);
}

// ---- Copying ---------------------------------------------------------------------------------------

// A 16-bit picture the copy writes: its pixels, row stride in pixels and size.
struct video_destination {
    uint16_t* pixels;
    int32_t stride, width, height;
    // Must hold colours in the destination's own pixel format; the panorama and the textures have
    // separate tables.
    const uint16_t* ramp;
};

// The rendered picture (the back buffer from its top-left corner) through the ramp into the
// destination at (x, y), each source pixel a 1 x 1 (shift 0) or 2 x 2 (shift 1) block, clipped
// to both pictures.
static void copy_through_ramp(const mfd_3d_display& slot, const video_destination& to, int32_t x, int32_t y,
                              int32_t shift)
{
    const screen_record& from = fake_screen;
    const int32_t from_stride = from.width + from.modulo;
    // Clips in source pixels, then scales back to destination pixels. With shift 1 a width of 101
    // gives 50 source columns and 100 written ones.
    const int32_t columns = std::min(slot.width >> shift, from.width) << shift;
    const int32_t rows = std::min(slot.height >> shift, from.height) << shift;
    // Skips what falls outside the destination. With x = -10 the loop starts at c = 10, which
    // lands on column 0; a picture wholly outside leaves an empty range.
    const int32_t c0 = std::max(0, -x), c1 = std::min(columns, to.width - x);
    const int32_t r0 = std::max(0, -y), r1 = std::min(rows, to.height - y);
    for (int32_t r = r0; r < r1; r++) {
        mfd_3d_src = from.pixels + static_cast<ptrdiff_t>(r >> shift) * from_stride;
        mfd_3d_dest = to.pixels + static_cast<ptrdiff_t>(y + r) * to.stride + x;
        for (int32_t c = c0; c < c1; c++)
            mfd_3d_dest[c] = to.ramp[(mfd_3d_src[c >> shift] & greenify) >> 5];
    }
}

// The destination of the copy: in view 21 the locked texture (unlocked by the caller), else the
// panorama at the request's place. False when there is none.
static bool find_destination(const mfd_3d_display& slot, video_destination& to, int32_t& x, int32_t& y,
                             int32_t& locked_texture)
{
    locked_texture = -1;
    if (view_mode == 21) {
        if (slot.texture_slot < 0 || slot.texture_slot > 2)
            return false;
        const int32_t number = texturenums[slot.texture_slot];
        platform::texture_lock lock;
        void* memory = LockTextureDescribed(number, &lock);
        if (!memory)
            return false;   // a failed lock
        // Set before the format check, so that copy_slot also unlocks a texture that is refused
        // below.
        locked_texture = number;
        // The copy writes two bytes a pixel, so 32-bit textures and rows too short for that are
        // refused. The pitch is in bytes: a width of 256 needs at least 512.
        if (lock.format == platform::texture_format::a8r8g8b8 || lock.pitch < 2 * lock.width)
            return false;
        to = {static_cast<uint16_t*>(memory), lock.pitch / 2, lock.width, lock.height, mfd_3d_texture_colour_table};
        x = y = 0;
        return true;
    }
    const screen_record* panorama = pilots_panoramic_cockpit;
    if (!panorama || !panorama->pixels)
        return false;
    to = {panorama->pixels, panorama->width + panorama->modulo, panorama->width, panorama->height,
          mfd_3d_colour_table};
    x = slot.x;
    y = slot.y;
    return true;
}

static void copy_slot(int32_t index, int32_t shift)
{
    const mfd_3d_display& slot = mfd_3d_displays[index];
    // The copy reads fake_screen, so it has to happen between this call and EndFakeOldScreen.
    if (!FakeOldScreen())
        return;
    video_destination to{};
    int32_t x = 0, y = 0, texture = -1;
    if (find_destination(slot, to, x, y, texture))
        copy_through_ramp(slot, to, x, y, shift);
    if (texture >= 0)
        UnlockTexture(texture);
    EndFakeOldScreen();
}

void copy_hires_mfd_3d_display_to_cockpit(int32_t slot) { copy_slot(slot, 0); }
void copy_lores_mfd_3d_display_to_cockpit(int32_t slot) { copy_slot(slot, 1); }

void copy_mfd_3d_display_to_cockpit(int32_t slot)
{
    // Must agree with the shift chosen in render_mfd_3d_display, or the picture would be copied at
    // the wrong scale.
    if (mfd_3d_displays[slot].resolution == 0)
        copy_lores_mfd_3d_display_to_cockpit(slot);
    else
        copy_hires_mfd_3d_display_to_cockpit(slot);
}

// ---- The ramp --------------------------------------------------------------------------------------

static void fill_ramp(uint16_t* table, int32_t entries, float start, float end)
{
    // The last entry stops one step short of end. From 0.1 to 0.9 with 64 entries, green runs from
    // 25 to 226.
    const double step = 1.0 / entries;
    for (int32_t i = 0; i < entries; i++) {
        const double v = (start + (end - start) * i * step) * 255.0;
        // The inner clamp comes before the cast because converting a double too large for an
        // integer is undefined.
        const int32_t g = std::clamp(static_cast<int32_t>(std::clamp(v, -1.0, 256.0)), 0, 255);
        table[i] = GetRGBColour(0, g, 0);
    }
}

void generate_mfd_3d_table(float start, float end)
{
    greenify = DDIs16Bit() ? 0x07E0 : 0x03E0;
    // The table size has to follow the mask, so that the highest index the copy can form is the
    // last entry filled.
    const int32_t entries = greenify == 0x07E0 ? 64 : 32;
    fill_ramp(mfd_3d_colour_table, entries, start, end);
    // UseTextureCols changes the tables GetRGBColour works from. They are put back after the
    // second ramp, so later colours are again made for the display.
    const uint16_t *r = red_table, *g = green_table, *b = blue_table;
    UseTextureCols();
    fill_ramp(mfd_3d_texture_colour_table, entries, start, end);
    red_table = r;
    green_table = g;
    blue_table = b;
}

void recalculate_mfd_3d_colours()
{
    // The clamped values are stored back, so the setters may pass anything and steps past the end
    // do not pile up: 9 plus 1 stays 9, and the next step down gives 8.
    mfd_3d_level = std::clamp(mfd_3d_level, 0, 9);
    mfd_3d_gain = std::clamp(mfd_3d_gain, 0, 9);
    const float level = static_cast<float>(mfd_3d_level * 0.1), gain = static_cast<float>(mfd_3d_gain * 0.1);
    // Black hot swaps the ends: level 1 and gain 9 run from 0.1 to 0.9 in white hot, from 0.9 to
    // 0.1 in black hot.
    if (mfd_3d_whitehot)
        generate_mfd_3d_table(level, gain);
    else
        generate_mfd_3d_table(gain, level);
}

void set_mfd_3d_white_hot()
{
    mfd_3d_whitehot = 1;
    recalculate_mfd_3d_colours();
}

void set_mfd_3d_black_hot()
{
    mfd_3d_whitehot = 0;
    recalculate_mfd_3d_colours();
}

void set_mfd_3d_level_and_gain(int32_t level, int32_t gain)
{
    mfd_3d_level = level;
    mfd_3d_gain = gain;
    recalculate_mfd_3d_colours();
}

void adjust_mfd_3d_level(int32_t delta)
{
    mfd_3d_level += delta;
    recalculate_mfd_3d_colours();
}

void adjust_mfd_3d_gain(int32_t delta)
{
    mfd_3d_gain += delta;
    recalculate_mfd_3d_colours();
}

// Also builds both ramps, which is why initialise_mfd_3d_displays calls it although the variables
// already start at 1 and 9. The polarity is left as it is.
void set_mfd_3d_default_level_and_gain() { set_mfd_3d_level_and_gain(1, 9); }
int32_t get_mfd_3d_level() { return mfd_3d_level; }
int32_t get_mfd_3d_gain() { return mfd_3d_gain; }

} // namespace skarn
