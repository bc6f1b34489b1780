// library/2dvisual/viewport.cpp
#include "library/2dvisual/viewport.h"

#include "library/graphics/block.h"
#include "library/graphics/screen.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"

namespace skarn {

// Maps flat drawings from the caller's units to screen pixels through one shared set of globals.
// The viewport, window and object origin setters copy the globals into a visual_2d_state, change
// the copy and load it back, and a viewport or window change is loaded only if its scales can be
// computed. Rotation and the two special origins write the globals directly. A point is shifted by
// xt1 and yt1, rotated, moved to the window origin, then scaled from the window minimum into the
// viewport.
int32_t viewport_x_min_2d = 0, viewport_y_min_2d = 0, viewport_x_max_2d = 319, viewport_y_max_2d = 239;
int32_t window_x_org_2d, window_y_org_2d;
int32_t window_x_min_2d = -10000, window_y_min_2d = -10000, window_x_max_2d = 10000, window_y_max_2d = 10000;
int32_t object_x_org_2d, object_y_org_2d;
int32_t xt1_2d, yt1_2d;
int32_t xt2_2d, yt2_2d;
// Zero until a viewport or window setter succeeds; until then the forward mapping puts points at
// the viewport's bottom left corner.
int32_t scale_x_2d, scale_y_2d;
uint32_t theta_2d;
int32_t sin_theta_2d, cos_theta_2d = q31_one;

// Coordinates are plain 32-bit words: sums and differences wrap rather than overflow.
static int32_t add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
static int32_t sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// The initialiser is positional, so its order must match the struct's fields. The cast on theta is
// needed because braces refuse a narrowing from unsigned.
void store_2d_visual(visual_2d_state* s)
{
    *s = visual_2d_state{viewport_x_min_2d, viewport_y_min_2d, viewport_x_max_2d, viewport_y_max_2d,
                         window_x_org_2d, window_y_org_2d,
                         window_x_min_2d, window_y_min_2d, window_x_max_2d, window_y_max_2d,
                         object_x_org_2d, object_y_org_2d,
                         xt1_2d, yt1_2d, xt2_2d, yt2_2d,
                         scale_x_2d, scale_y_2d,
                         static_cast<int32_t>(theta_2d), sin_theta_2d, cos_theta_2d};
}

// Copies without any check and leaves the screen's clip extent alone; callers validate first and
// set the extent when the viewport may have moved.
static void load(const visual_2d_state& s)
{
    viewport_x_min_2d = s.viewport_x_min;
    viewport_y_min_2d = s.viewport_y_min;
    viewport_x_max_2d = s.viewport_x_max;
    viewport_y_max_2d = s.viewport_y_max;
    window_x_org_2d = s.window_x_org;
    window_y_org_2d = s.window_y_org;
    window_x_min_2d = s.window_x_min;
    window_y_min_2d = s.window_y_min;
    window_x_max_2d = s.window_x_max;
    window_y_max_2d = s.window_y_max;
    object_x_org_2d = s.object_x_org;
    object_y_org_2d = s.object_y_org;
    xt1_2d = s.xt1;
    yt1_2d = s.yt1;
    xt2_2d = s.xt2;
    yt2_2d = s.yt2;
    scale_x_2d = s.scale_x;
    scale_y_2d = s.scale_y;
    theta_2d = static_cast<uint32_t>(s.theta);
    sin_theta_2d = s.sin_theta;
    cos_theta_2d = s.cos_theta;
}

// Saved scales and translations are taken as stored, not recomputed, so translations zeroed by a
// special origin survive a store and restore.
void restore_2d_visual(const visual_2d_state* s)
{
    load(*s);
    set_screen_extent(viewport_x_min_2d, viewport_y_min_2d, viewport_x_max_2d, viewport_y_max_2d);
}

// pixels x 2^31 / units, truncated toward zero; false when units is zero or does not fit a
// 32-bit divisor, or the quotient does not fit a Q31 fraction.
static bool scale(int32_t pixel_min, int32_t pixel_max, int32_t unit_min, int32_t unit_max, int32_t* out)
{
    // Widened first, because the difference of two 32-bit values may need 33 bits.
    int64_t pixels = int64_t{pixel_max} - pixel_min;
    int64_t units = int64_t{unit_max} - unit_min;
    if (units == 0 || units > INT32_MAX || units < INT32_MIN)
        return false;
    q31_wide q = (q31_wide{pixels} << 31) / units;
    // The result must stay below one pixel per unit: 319 pixels over 319 units gives exactly 2^31
    // and is refused, while 320 units pass. INT32_MIN is excluded too, so compute_scales can
    // negate the result.
    if (q > INT32_MAX || q < -q31_wide{INT32_MAX})
        return false;
    *out = static_cast<int32_t>(q);
    return true;
}

static bool compute_scales(visual_2d_state& s)
{
    int32_t y = 0;
    if (!scale(s.viewport_x_min, s.viewport_x_max, s.window_x_min, s.window_x_max, &s.scale_x)
        || !scale(s.viewport_y_min, s.viewport_y_max, s.window_y_min, s.window_y_max, &y))
        return false;
    // Window y points up and screen rows run down, so the y scale is negative and is applied from
    // viewport_y_max.
    s.scale_y = -y;
    return true;
}

// Must be rerun whenever an origin or the window minimum changes. With the object origin at 100
// and the window origin at 40, xt1 is 60: a caller x of 5 lies 65 from the window origin, which is
// window x 105 when unrotated.
static void compute_translations(visual_2d_state& s)
{
    s.xt1 = sub(s.object_x_org, s.window_x_org);
    s.yt1 = sub(s.object_y_org, s.window_y_org);
    s.xt2 = sub(s.window_x_org, s.window_x_min);
    s.yt2 = sub(s.window_y_org, s.window_y_min);
}

static void place_viewport(visual_2d_state& s, int32_t x, int32_t y, int32_t width, int32_t height)
{
    s.viewport_x_min = x;
    s.viewport_y_min = y;
    // The maxima are inclusive: x 0 with width 320 ends at 319.
    s.viewport_x_max = sub(add(x, width), 1);
    s.viewport_y_max = sub(add(y, height), 1);
}

static void place_window(visual_2d_state& s, int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max)
{
    s.window_x_min = x_min;
    s.window_y_min = y_min;
    s.window_x_max = x_max;
    s.window_y_max = y_max;
    // The origin goes back to the window's centre, replacing one set earlier. The sum is taken in
    // 64 bits so it cannot overflow, and the halving truncates toward zero: -10 and 5 give -2.
    s.window_x_org = static_cast<int32_t>((int64_t{x_min} + x_max) / 2);
    s.window_y_org = static_cast<int32_t>((int64_t{y_min} + y_max) / 2);
    compute_translations(s);
}

// Takes the new state when its scales are sound; the clip extent follows a new viewport.
static void commit(visual_2d_state& s, bool viewport_changed)
{
    // On refusal neither the globals nor the clip extent change, and the caller is not told.
    if (!compute_scales(s))
        return;
    load(s);
    if (viewport_changed)
        set_screen_extent(viewport_x_min_2d, viewport_y_min_2d, viewport_x_max_2d, viewport_y_max_2d);
}

int32_t viewport_lies_on_active_screen(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The sums are 64-bit so that a large x plus width cannot wrap round and pass.
    return get_active_screen() && width > 0 && height > 0 && x >= 0 && y >= 0 &&
           int64_t{x} + width <= screen_width && int64_t{y} + height <= screen_height;
}

void set_2d_viewport(int32_t x, int32_t y, int32_t width, int32_t height)
{
    visual_2d_state s;
    store_2d_visual(&s);
    place_viewport(s, x, y, width, height);
    commit(s, true);
}

void set_2d_window(int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max)
{
    visual_2d_state s;
    store_2d_visual(&s);
    place_window(s, x_min, y_min, x_max, y_max);
    commit(s, false);
}

// Scales are tested once, for the final pair. Going from 320 pixels over 1000 units to 64 pixels
// over 100 units works here, whereas setting the window first would be refused, 319 pixels over
// 100 units being too large a scale.
void set_2d_viewport_and_window(int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t x_min, int32_t y_min, int32_t x_max, int32_t y_max)
{
    visual_2d_state s;
    store_2d_visual(&s);
    place_viewport(s, x, y, width, height);
    place_window(s, x_min, y_min, x_max, y_max);
    commit(s, true);
}

void set_2d_object_origin(int32_t x, int32_t y)
{
    visual_2d_state s;
    store_2d_visual(&s);
    s.object_x_org = x;
    s.object_y_org = y;
    compute_translations(s);
    // Scales do not depend on the object origin, so there is nothing to refuse and no commit.
    load(s);
}

// Caller coordinates are then rotated about zero and used directly as window coordinates. The
// object origin variables keep their values, and the next call that recomputes translations brings
// them back into effect.
void set_2d_object_tadges_origin()
{
    window_x_org_2d = window_y_org_2d = 0;
    xt1_2d = yt1_2d = xt2_2d = yt2_2d = 0;
}

// Points are rotated about the caller's own zero and then moved to (x, y): with no rotation, (5,
// 0) and an origin of (100, 40) give window (105, 40).
void set_2d_object_fennicks_origin(int32_t x, int32_t y)
{
    window_x_org_2d = x;
    window_y_org_2d = y;
    xt1_2d = yt1_2d = xt2_2d = yt2_2d = 0;
}

void set_2d_rotation(uint32_t angle)
{
    theta_2d = angle;
    sin_theta_2d = table_sine(angle);
    cos_theta_2d = table_cosine(angle);
}

// Each output may be null. Sizes are maximum minus minimum, so a viewport 320 pixels wide reports
// 319.
void get_2d_viewport_stats(int32_t* viewport_width, int32_t* viewport_height,
                           int32_t* window_width, int32_t* window_height)
{
    if (viewport_width)
        *viewport_width = sub(viewport_x_max_2d, viewport_x_min_2d);
    if (viewport_height)
        *viewport_height = sub(viewport_y_max_2d, viewport_y_min_2d);
    if (window_width)
        *window_width = sub(window_x_max_2d, window_x_min_2d);
    if (window_height)
        *window_height = sub(window_y_max_2d, window_y_min_2d);
}

// Screen offset x 2^31 / scale, truncated; a zero scale (a one-pixel viewport) gives 0.
static int32_t unscale(int32_t offset, int32_t scale_q31)
{
    if (scale_q31 == 0)
        return 0;
    // A small scale can push the quotient beyond 32 bits, hence the saturation. At a scale of one
    // quarter, an offset of 100 pixels gives 400 units.
    return q31_saturate((q31_wide{offset} << 31) / scale_q31);
}

// Undoes the forward mapping in reverse order, given translations from compute_translations:
// unscale, subtract xt2 to get back to the window origin, rotate by the opposite angle, subtract
// xt1. The answer is approximate, since one pixel covers more than one unit.
void get_2d_world_coords(int32_t screen_x, int32_t screen_y, int32_t* x, int32_t* y)
{
    int32_t u = sub(unscale(sub(screen_x, viewport_x_min_2d), scale_x_2d), xt2_2d);
    int32_t v = sub(unscale(sub(screen_y, viewport_y_max_2d), scale_y_2d), yt2_2d);
    int32_t minus_sin = q31_neg(sin_theta_2d);
    *x = sub(sub(q31_mul(u, cos_theta_2d), q31_mul(v, minus_sin)), xt1_2d);
    *y = sub(add(q31_mul(u, minus_sin), q31_mul(v, cos_theta_2d)), yt1_2d);
}

void transform_2d_to_window(int32_t x, int32_t y, int32_t* window_x, int32_t* window_y)
{
    int32_t a = add(x, xt1_2d);
    int32_t b = add(y, yt1_2d);
    // Both products are summed before the single rounding, which loses less than rounding each. A
    // quarter turn takes (10, 0) to (0, 10), anticlockwise with y up.
    int32_t u = q31_round(q31_product(cos_theta_2d, a) - q31_product(sin_theta_2d, b));
    int32_t v = q31_round(q31_product(sin_theta_2d, a) + q31_product(cos_theta_2d, b));
    *window_x = add(u, window_x_org_2d);
    *window_y = add(v, window_y_org_2d);
}

void window_2d_to_screen(int32_t window_x, int32_t window_y, int32_t* screen_x, int32_t* screen_y)
{
    *screen_x = add(viewport_x_min_2d, q31_mul(scale_x_2d, sub(window_x, window_x_min_2d)));
    *screen_y = add(viewport_y_max_2d, q31_mul(scale_y_2d, sub(window_y, window_y_min_2d)));
}

void transform_2d_point(int32_t x, int32_t y, int32_t* screen_x, int32_t* screen_y)
{
    int32_t wx, wy;
    transform_2d_to_window(x, y, &wx, &wy);
    window_2d_to_screen(wx, wy, screen_x, screen_y);
}

// Takes window coordinates, after rotation. A point both above and to the right gives 10.
int32_t get_2d_outcode(int32_t window_x, int32_t window_y)
{
    int32_t code = 0;
    if (window_y > window_y_max_2d)
        code |= 8;
    else if (window_y < window_y_min_2d)
        code |= 4;
    if (window_x > window_x_max_2d)
        code |= 2;
    else if (window_x < window_x_min_2d)
        code |= 1;
    return code;
}

int get_2d_visibility(const int32_t* x, const int32_t* y, int32_t count)
{
    if (count <= 0)
        return 0;
    // A bit left in all means every point lies beyond the same edge, so nothing can show. Points
    // with codes 1 and 8 share no bit and give 1, even if the shape between them misses the
    // window's corner.
    int32_t all = ~0, any = 0;
    for (int32_t i = 0; i < count; i++) {
        int32_t code = get_2d_outcode(x[i], y[i]);
        all &= code;
        any |= code;
    }
    if (all)
        return 0;
    return any ? 1 : 2;
}

// Adds one because the maxima are inclusive. Height comes before width, as in the block fills'
// arguments.
static void viewport_rectangle(int32_t* height, int32_t* width)
{
    *height = sub(viewport_y_max_2d, viewport_y_min_2d) + 1;
    *width = sub(viewport_x_max_2d, viewport_x_min_2d) + 1;
}

void clear_2d_viewport(uint8_t colour)
{
    int32_t h, w;
    viewport_rectangle(&h, &w);
    fill_block(colour, h, viewport_y_min_2d, w, viewport_x_min_2d);
}

void clear_2d_rgb_viewport(uint16_t colour)
{
    int32_t h, w;
    viewport_rectangle(&h, &w);
    fill_rgb_block(colour, h, viewport_y_min_2d, w, viewport_x_min_2d);
}

} // namespace skarn
