// library/ui/clip.cpp
#include "library/ui/clip.h"

#include <algorithm>
#include <utility>

#include "library/2dvisual/line2d.h"
#include "library/debug/debug.h"
#include "library/direct3d/colour.h"
#include "library/graphics/block.h"
#include "library/graphics/line.h"
#include "library/graphics/screen.h"
#include "library/system/start2.h"
#include "library/ui/object.h"

namespace skarn {

static const char* const source_path = "\\library\\ui\\clip";

struct clip_rectangle {
    int32_t x_min, y_min, x_max, y_max;
};

static clip_rectangle screen_clip()
{
    return {screen_x_min, screen_y_min, screen_x_max, screen_y_max};
}

// A rectangle cut to the clip rectangle, with how far its top-left corner moved.
struct clipped_rectangle {
    int32_t x, y, width, height;
    int32_t left_cut, top_cut;
};

static bool clip_rectangle_to_screen(int32_t x1, int32_t y1, int32_t x2, int32_t y2, clipped_rectangle* out)
{
    int32_t cx1 = std::max(x1, screen_x_min);
    int32_t cy1 = std::max(y1, screen_y_min);
    int32_t cx2 = std::min(x2, screen_x_max);
    int32_t cy2 = std::min(y2, screen_y_max);
    if (!active_screen || cx1 > cx2 || cy1 > cy2)
        return false;
    *out = {cx1, cy1, cx2 - cx1 + 1, cy2 - cy1 + 1, cx1 - x1, cy1 - y1};
    return true;
}

// ---- Blocks ----

void fill_clipped_rgb_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour)
{
    clipped_rectangle c;
    if (clip_rectangle_to_screen(x1, y1, x2, y2, &c))
        fill_rgb_block(colour, c.height, c.y, c.width, c.x);
}

void fill_clipped_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t)
{
    clipped_rectangle c;
    if (clip_rectangle_to_screen(x1, y1, x2, y2, &c))
        fill_block(0, c.height, c.y, c.width, c.x);
}

void fill_translucent_clipped_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    clipped_rectangle c;
    if (clip_rectangle_to_screen(x1, y1, x2, y2, &c))
        fill_translucent_block(c.width, c.height, c.y, c.x);
}

// Where the kept part of a source rectangle starts, and the skip after each of its rows.
template <typename Pixel>
static Pixel* source_start(Pixel* pixels, int32_t x1, int32_t x2, int32_t skip, const clipped_rectangle& c,
                           int32_t* kept_skip)
{
    int32_t width = x2 - x1 + 1;
    *kept_skip = skip + width - c.width;
    return pixels + static_cast<ptrdiff_t>(c.top_cut) * (width + skip) + c.left_cut;
}

// Runs copy(rectangle, first pixel, skip) for the part of a pixel rectangle inside the clip.
template <typename Pixel, typename Copy>
static void clipped_copy(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Pixel* pixels, int32_t skip, Copy copy)
{
    clipped_rectangle c;
    if (!pixels || !clip_rectangle_to_screen(x1, y1, x2, y2, &c))
        return;
    int32_t kept_skip;
    Pixel* start = source_start(pixels, x1, x2, skip, c, &kept_skip);
    copy(c, start, kept_skip);
}

void set_clipped_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint16_t* pixels, int32_t skip)
{
    clipped_copy(x1, y1, x2, y2, pixels, skip, [](const clipped_rectangle& c, const uint16_t* p, int32_t k) {
        set_block(c.y, c.height, c.width, c.x, p, k);
    });
}

void set_transparent_clipped_block(const ui_object* object, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   const uint16_t* pixels, int32_t skip)
{
    if (object)
        y2 = std::min(y2, y1 + object->picture_height - object->picture_start_line - 1);
    clipped_copy(x1, y1, x2, y2, pixels, skip, [](const clipped_rectangle& c, const uint16_t* p, int32_t k) {
        set_masked_cockpit_block(c.x, c.height, c.y, c.width, p, k);
    });
}

void get_clipped_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t* buffer, int32_t skip)
{
    clipped_copy(x1, y1, x2, y2, buffer, skip, [](const clipped_rectangle& c, uint16_t* p, int32_t k) {
        get_block(c.y, c.height, c.width * 2, c.x, reinterpret_cast<uint8_t*>(p), k * 2);
    });
}

// ---- Straight lines ----

void draw_clipped_hline(int32_t x1, int32_t x2, int32_t y)
{
    if (x1 > x2)
        std::swap(x1, x2);
    clipped_rectangle c;
    if (clip_rectangle_to_screen(x1, y, x2, y, &c))
        draw_hline(0, c.x, c.y, c.x + c.width - 1);
}

void draw_clipped_vline(int32_t x, int32_t y1, int32_t y2, uint16_t colour)
{
    if (y1 > y2)
        std::swap(y1, y2);
    clipped_rectangle c;
    if (clip_rectangle_to_screen(x, y1, x, y2, &c))
        draw_vline(colour, c.x, c.y, c.y + c.height - 1);
}

void draw_clipped_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    draw_clipped_hline(x1, x2, y1);
    draw_clipped_hline(x1, x2, y2);
    draw_clipped_vline(x1, y1, y2, 0);
    draw_clipped_vline(x2, y1, y2, 0);
}

// ---- Shaded lines ----

// Bevels draw lines of the same few lengths and greys again and again, so the levels of the
// last grey lines are kept: they depend on the two end levels and the length alone.
static constexpr int32_t kept_grey_length = 1024;
static constexpr int32_t kept_grey_kinds = 4;
struct kept_grey_line {
    float from, to;                     // the levels at the first and the last pixel
    int32_t length;                     // 0 while the entry is empty
    uint8_t level[kept_grey_length];
};
static kept_grey_line kept_grey_lines[kept_grey_kinds];
static int32_t next_kept_grey_line;

// Pixel i of n: from + (to - from) * (i / (n - 1)), truncated and held to 0..255.
static const uint8_t* grey_levels(float from, float to, int32_t n)
{
    for (const kept_grey_line& k : kept_grey_lines)
        if (k.length == n && k.from == from && k.to == to)
            return k.level;
    kept_grey_line& k = kept_grey_lines[next_kept_grey_line];
    next_kept_grey_line = (next_kept_grey_line + 1) % kept_grey_kinds;
    float steps = n > 1 ? static_cast<float>(n - 1) : 1.0f;
    float d = to - from;
    for (int32_t i = 0; i < n; i++) {
        int32_t v = static_cast<int32_t>(from + d * (static_cast<float>(i) / steps));
        k.level[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
    k.from = from;
    k.to = to;
    k.length = n;
    return k.level;
}

// A shaded line from a to b at the fixed coordinate, drawn from its lower end so that the ends
// keep their colours; only the pixels inside the clip limits are written, with the colours
// the whole line gives them: pixel i of n runs from c2 at 0 to c1 at n - 1, each component
// truncated. pixel(position) is the address of a pixel of the line. The components are worked
// out a run at a time, which the compiler can do several at once, and then looked up.
template <typename Pixel>
static void draw_shaded(int32_t fixed, int32_t fixed_min, int32_t fixed_max, int32_t a, int32_t b, int32_t low,
                        int32_t high, rgb_float c1, rgb_float c2, Pixel pixel)
{
    if (!active_screen || fixed < fixed_min || fixed > fixed_max)
        return;
    if (a > b) {
        std::swap(a, b);
        std::swap(c1, c2);
    }
    int64_t n = static_cast<int64_t>(b) - a + 1;
    if (n > 0x7FFFFFFF)
        return;
    float steps = n > 1 ? static_cast<float>(n - 1) : 1.0f;
    rgb_float d = {c1.r - c2.r, c1.g - c2.g, c1.b - c2.b};
    constexpr int32_t run = 64;
    int32_t r[run], g[run], bl[run];
    // A grey line needs one component worked out.
    bool grey_line = c1.r == c1.g && c1.r == c1.b && c2.r == c2.g && c2.r == c2.b;
    int32_t last = std::min(b, high);
    if (grey_line && n <= kept_grey_length) {
        const uint8_t* level = grey_levels(c2.r, c1.r, static_cast<int32_t>(n));
        for (int32_t at = std::max(a, low); at <= last; at++) {
            uint8_t v = level[at - a];
            *pixel(at) = static_cast<uint16_t>(red_table[v] + green_table[v] + blue_table[v]);
        }
        return;
    }
    for (int32_t start = std::max(a, low); start <= last; start += run) {
        int32_t count = std::min(run, last - start + 1);
        int32_t i0 = start - a;
        for (int32_t k = 0; k < count; k++)
            r[k] = std::clamp(static_cast<int32_t>(c2.r + d.r * (static_cast<float>(i0 + k) / steps)), 0, 255);
        if (grey_line) {
            for (int32_t k = 0; k < count; k++)
                *pixel(start + k) = static_cast<uint16_t>(red_table[r[k]] + green_table[r[k]] + blue_table[r[k]]);
            continue;
        }
        for (int32_t k = 0; k < count; k++) {
            float t = static_cast<float>(i0 + k) / steps;
            g[k] = std::clamp(static_cast<int32_t>(c2.g + d.g * t), 0, 255);
            bl[k] = std::clamp(static_cast<int32_t>(c2.b + d.b * t), 0, 255);
        }
        for (int32_t k = 0; k < count; k++)
            *pixel(start + k) = static_cast<uint16_t>(red_table[r[k]] + green_table[g[k]] + blue_table[bl[k]]);
    }
}

void draw_ghline(int32_t x1, int32_t x2, int32_t y, rgb_float c1, rgb_float c2)
{
    draw_shaded(y, screen_y_min, screen_y_max, x1, x2, screen_x_min, screen_x_max, c1, c2,
                [y](int32_t x) { return &screen_line_start[y][x]; });
}

void draw_gvline(int32_t x, int32_t y1, int32_t y2, rgb_float c1, rgb_float c2)
{
    draw_shaded(x, screen_x_min, screen_x_max, y1, y2, screen_y_min, screen_y_max, c1, c2,
                [x](int32_t y) { return &screen_line_start[y][x]; });
}

static constexpr rgb_float grey(float level)
{
    return {level, level, level};
}

// The four edges in the order the bevels draw them: bottom, right, top, left.
static void draw_bevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, float bottom_right_1, float bottom_right_2,
                       float top_left_1, float top_left_2)
{
    draw_ghline(x1, x2, y2, grey(bottom_right_1), grey(bottom_right_2));
    draw_gvline(x2, y1, y2, grey(bottom_right_1), grey(bottom_right_2));
    draw_ghline(x1, x2, y1, grey(top_left_1), grey(top_left_2));
    draw_gvline(x1, y1, y2, grey(top_left_1), grey(top_left_2));
}

void draw_clipped_surround(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    draw_bevel(x1, y1, x2, y2, 200, 100, 100, 40);
}

void draw_clipped_inv_surround(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    draw_bevel(x1, y1, x2, y2, 40, 100, 100, 200);
}

// ---- Points ----

static bool inside_clip(int32_t x, int32_t y)
{
    return active_screen && x >= screen_x_min && x <= screen_x_max && y >= screen_y_min && y <= screen_y_max;
}

void set_clipped_point(int32_t x, int32_t y)
{
    if (inside_clip(x, y))
        screen_line_start[y][x] = 0;
}

int32_t get_clipped_point(int32_t x, int32_t y)
{
    return inside_clip(x, y) ? screen_line_start[y][x] & 0xFF : 0;
}

// ---- Line clippers ----

// The end points ordered by y. Vertical and horizontal segments are cut directly; others are
// cut at the x limits and then at the y limits, each crossing worked out from the first end
// in wide integers.
static int clip_segment(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, const clip_rectangle& r)
{
    if (*y1 > *y2) {
        std::swap(*x1, *x2);
        std::swap(*y1, *y2);
    }
    if (*x1 == *x2) {
        if (*x1 < r.x_min || *x1 > r.x_max || *y2 < r.y_min || *y1 > r.y_max)
            return 0;
        *y1 = std::max(*y1, r.y_min);
        *y2 = std::min(*y2, r.y_max);
        return 1;
    }
    if (*y1 == *y2) {
        if (*x1 > *x2)
            std::swap(*x1, *x2);
        if (*y1 < r.y_min || *y1 > r.y_max || *x2 < r.x_min || *x1 > r.x_max)
            return 0;
        *x1 = std::max(*x1, r.x_min);
        *x2 = std::min(*x2, r.x_max);
        return 1;
    }
    const int64_t ox = *x1, oy = *y1;
    const int64_t dx = static_cast<int64_t>(*x2) - ox, dy = static_cast<int64_t>(*y2) - oy;
    int64_t ax = ox, ay = oy, bx = *x2, by = *y2;
    if ((ax < r.x_min && bx < r.x_min) || (ax > r.x_max && bx > r.x_max))
        return 0;
    // Differences of 32-bit ends need 33 bits, so their products are taken in 128.
    auto y_at = [&](int64_t x) { return oy + static_cast<int64_t>(static_cast<__int128>(x - ox) * dy / dx); };
    auto x_at = [&](int64_t y) { return ox + static_cast<int64_t>(static_cast<__int128>(y - oy) * dx / dy); };
    auto cut_at_x_limits = [&](int64_t& x, int64_t& y) {
        if (x < r.x_min) {
            y = y_at(r.x_min);
            x = r.x_min;
        } else if (x > r.x_max) {
            y = y_at(r.x_max);
            x = r.x_max;
        }
    };
    cut_at_x_limits(ax, ay);
    cut_at_x_limits(bx, by);
    if (by < r.y_min || ay > r.y_max)
        return 0;
    if (ay < r.y_min) {
        ax = x_at(r.y_min);
        ay = r.y_min;
    }
    if (by > r.y_max) {
        bx = x_at(r.y_max);
        by = r.y_max;
    }
    // The crossings lie between the ends cut at the x limits, up to the truncation.
    *x1 = static_cast<int32_t>(std::clamp<int64_t>(ax, r.x_min, r.x_max));
    *y1 = static_cast<int32_t>(ay);
    *x2 = static_cast<int32_t>(std::clamp<int64_t>(bx, r.x_min, r.x_max));
    *y2 = static_cast<int32_t>(by);
    return 1;
}

int clip_screen_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2)
{
    return clip_segment(x1, y1, x2, y2, screen_clip());
}

int clip_video_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2)
{
    return clip_segment(x1, y1, x2, y2, {video_screen_x_min, video_screen_y_min, video_screen_x_max, video_screen_y_max});
}

int clip_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2)
{
    clip_rectangle r = screen_clip();
    auto inside = [&](int32_t x, int32_t y) { return x >= r.x_min && x <= r.x_max && y >= r.y_min && y <= r.y_max; };
    if (*x1 != *x2 && *y1 != *y2 && !(inside(*x1, *y1) && inside(*x2, *y2))) {
        debug_log_fatal_long("Trying to clip a line", source_path, 122);
        return 0;
    }
    return clip_segment(x1, y1, x2, y2, r);
}

// ---- Lines ----

void draw_clipped_rgb_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint16_t colour)
{
    if (active_screen && clip_screen_line(&x1, &y1, &x2, &y2))
        draw_rgb_line(colour, x1, y1, x2, y2);
}

void draw_clipped_xored_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (active_screen && clip_line(&x1, &y1, &x2, &y2))
        draw_xored_line(x1, y1, x2, y2);
}

void draw_clipped_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    if (clip_video_line(&x1, &y1, &x2, &y2))
        draw_windows_xored_video_line(x1, y1, x2, y2);
}

} // namespace skarn
