// library/direct3d/colour.cpp
#include "library/direct3d/colour.h"

#include <algorithm>

#include "library/graphics/convtab.h"
#include "library/graphics/ddraw.h"

namespace skarn {

// Turns 0-255 components into 16-bit or 24-bit pixels and back, and converts between RGB and hue,
// lightness and saturation. GetRGBColour sums entries from the three tables these pointers name,
// while GetInitRGBColour and GetInitRGBColourTex shift the bits together from the display's or the
// texture's format. The pointers are shared state: after UseTextureCols, GetRGBColour and
// GetHLSColour give texture pixels until UsePrimaryCols is called.
const uint16_t* red_table = conv_red;
const uint16_t* green_table = conv_green;
const uint16_t* blue_table = conv_blue;

void UseTextureCols()
{
    red_table = conv_red_tex;
    green_table = conv_green_tex;
    blue_table = conv_blue_tex;
}

void UsePrimaryCols()
{
    red_table = conv_red;
    green_table = conv_green;
    blue_table = conv_blue;
}

static int32_t component(int32_t c) { return std::clamp(c, 0, 255); }

uint16_t GetRGBColour(int32_t r, int32_t g, int32_t b)
{
    return static_cast<uint16_t>(red_table[component(r)] + green_table[component(g)] + blue_table[component(b)]);
}

static uint32_t pack(int32_t r, int32_t g, int32_t b, bool is_565)
{
    // Each component loses its low bits to fit its field: (255, 128, 0) becomes 0xFC00 in 5-6-5
    // and 0x7E00 in 5-5-5.
    uint32_t ur = static_cast<uint32_t>(component(r)), ug = static_cast<uint32_t>(component(g)),
             ub = static_cast<uint32_t>(component(b));
    if (is_565)
        return (ur >> 3) << 11 | (ug >> 2) << 5 | ub >> 3;
    return (ur >> 3) << 10 | (ug >> 3) << 5 | ub >> 3;
}

uint32_t GetInitRGBColour(int32_t r, int32_t g, int32_t b)
{
    if (DDGet_Bpp() != 16)
        return static_cast<uint32_t>(component(r)) << 16 | static_cast<uint32_t>(component(g)) << 8
             | static_cast<uint32_t>(component(b));
    return pack(r, g, b, DDIs16Bit() != 0);
}

uint16_t GetInitRGBColourTex(int32_t r, int32_t g, int32_t b)
{
    const dd_pixel_format* f = DDGetPF16();
    // Six green bits mark the 5-6-5 layout; without a 16-bit texture format the pixel is packed as
    // 5-5-5.
    return static_cast<uint16_t>(pack(r, g, b, f && GetNumSetBits(f->green_mask) == 6));
}

uint32_t GetFColour(int32_t r, int32_t g, int32_t b)
{
    // Nothing is clamped or masked here, so a component wider than its field would run into the
    // neighbouring one.
    uint32_t ur = static_cast<uint32_t>(r), ug = static_cast<uint32_t>(g), ub = static_cast<uint32_t>(b);
    if (DDGet_Bpp() != 16)
        return ur << 16 | ug << 8 | ub;
    return ur << (DDIs16Bit() ? 11 : 10) | ug << 5 | ub;
}

void split_16bit_colour(uint32_t pixel, int32_t bits_per_pixel, bool is_565, int32_t* r, int32_t* g, int32_t* b)
{
    if (bits_per_pixel != 16) {
        *r = *g = *b = 0;
        return;
    }
    if (is_565) {
        *r = static_cast<int32_t>((pixel >> 11) & 31);
        *g = static_cast<int32_t>((pixel >> 5) & 63);
    } else {
        *r = static_cast<int32_t>((pixel >> 10) & 31);
        *g = static_cast<int32_t>((pixel >> 5) & 31);
    }
    *b = static_cast<int32_t>(pixel & 31);
}

void GetTrue16BitColour(uint32_t pixel, int32_t* r, int32_t* g, int32_t* b)
{
    split_16bit_colour(pixel, DDGet_Bpp(), DDIs16Bit() != 0, r, g, b);
}

void Get16BitColour(uint32_t pixel, int32_t* r, int32_t* g, int32_t* b)
{
    if (DDGet_Bpp() != 16)
        return;
    bool is_565 = DDIs16Bit() != 0;
    // Shifting back leaves the low bits zero, so a full field of 31 returns as 248 and a full
    // 6-bit green of 63 as 252, not 255.
    split_16bit_colour(pixel, 16, is_565, r, g, b);
    *r <<= 3;
    *g <<= is_565 ? 2 : 3;
    *b <<= 3;
}

uint32_t ConvertRGBToHLS(int32_t r, int32_t g, int32_t b, float* hue, float* lightness, float* saturation)
{
    float fr = r / 255.0f, fg = g / 255.0f, fb = b / 255.0f;
    float max = std::max({fr, fg, fb});
    float min = std::min({fr, fg, fb});
    float l = (max + min) / 2.0f;
    float h = 0.0f, s = 0.0f;
    // Greys skip this block, which would divide by zero, and keep hue and saturation 0.
    if (max != min) {
        float d = max - min;
        s = l <= 0.5f ? d / (max + min) : d / (2.0f - max - min);
        if (fr == max)
            h = (fg - fb) / d;
        else if (fg == max)
            h = 2.0f + (fb - fr) / d;
        else
            h = 4.0f + (fr - fg) / d;
        // Each sixth of the circle is 60 degrees. For (255, 0, 128) h is about -0.5, so -30
        // degrees, wrapped to 330.
        h *= 60.0f;
        if (h < 0.0f)
            h += 360.0f;
    }
    *hue = h;
    *lightness = l;
    *saturation = s;
    return GetInitRGBColour(r, g, b);
}

float HLSValue(float p, float q, float hue)
{
    // One turn either way is enough, as GetHLSColour passes its hue shifted by at most 120
    // degrees.
    if (hue > 360.0f)
        hue -= 360.0f;
    if (hue < 0.0f)
        hue += 360.0f;
    if (hue < 60.0f)
        return p + (q - p) * hue / 60.0f;
    if (hue < 180.0f)
        return q;
    if (hue < 240.0f)
        return p + (q - p) * (240.0f - hue) / 60.0f;
    return p;
}

// A component of exactly 1.0 would be 256, one past the tables: it is held at 255.
static int32_t scaled(float v)
{
    float c = v * 256.0f;
    // Written as a negated test so that a NaN also ends at 0 instead of reaching the integer cast.
    if (!(c > 0.0f))
        return 0;
    return c >= 255.0f ? 255 : static_cast<int32_t>(c);
}

uint16_t GetHLSColour(float hue, float lightness, float saturation)
{
    // For hue 0, lightness 0.5 and saturation 1, q is 1 and p is 0: red is read at 120 degrees and
    // gets q, green at 0 and blue at 240 get p, which is pure red.
    float q = lightness <= 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    float p = 2.0f * lightness - q;
    int32_t r, g, b;
    if (saturation == 0.0f) {
        // Without saturation only hue 0, the one ConvertRGBToHLS gives for greys, yields a grey;
        // another hue gives black.
        r = g = b = hue == 0.0f ? std::clamp(static_cast<int32_t>(lightness * 255.0f), 0, 255) : 0;
    } else {
        r = scaled(HLSValue(p, q, hue + 120.0f));
        g = scaled(HLSValue(p, q, hue));
        b = scaled(HLSValue(p, q, hue - 120.0f));
    }
    return GetRGBColour(r, g, b);
}

} // namespace skarn
