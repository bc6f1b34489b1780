// tools/datagen/art.cpp
#include "tools/datagen/art.h"

#include <algorithm>
#include <cmath>

namespace datagen {

// Supplies the generator's drawing tools: colours packed as 0xRRGGBB, repeatable noise, shapes
// painted into a picture, and the reduction of a picture to a limited palette. Colour arithmetic
// is done in doubles and goes through one rounding and clamping step, so blends cannot spill from
// one level into the next. The shapes build on each other, lines from discs and bevels from
// rectangles. This flag is the only state kept between calls and no drawing code here reads it;
// what is drawn or quantised depends on the arguments alone, which is what lets repeated runs
// match.
static bool presentable = false;

bool presentable_art() { return presentable; }
void set_presentable_art(bool on) { presentable = on; }

static uint32_t level(double v)
{
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

uint32_t rgb(double r, double g, double b) { return level(r) << 16 | level(g) << 8 | level(b); }

static double red(uint32_t c) { return static_cast<double>(c >> 16 & 0xFF); }
static double green(uint32_t c) { return static_cast<double>(c >> 8 & 0xFF); }
static double blue(uint32_t c) { return static_cast<double>(c & 0xFF); }

// Blends each level on its own: t of 0 gives a, 1 gives b, and black to white at 0.55 gives 140 in
// each level. A t outside that range runs past the ends until the levels clamp.
uint32_t mix(uint32_t a, uint32_t b, double t)
{
    return rgb(red(a) + (red(b) - red(a)) * t, green(a) + (green(b) - green(a)) * t,
               blue(a) + (blue(b) - blue(a)) * t);
}

uint32_t scaled(uint32_t c, double f) { return rgb(red(c) * f, green(c) * f, blue(c) * f); }

double hash01(int32_t x, int32_t y, uint32_t seed)
{
    // Unsigned arithmetic wraps by definition, so negative coordinates are valid and the result
    // repeats everywhere. The low 24 bits are kept, giving values from 0 up to but not including
    // 1.
    uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / 16777216.0;
}

double tiled_noise(double x, double y, int32_t period, uint32_t seed)
{
    double fx = std::floor(x), fy = std::floor(y);
    double tx = x - fx, ty = y - fy;
    auto wrap = [&](double v) {
        int32_t i = static_cast<int32_t>(v) % period;
        // The remainder of a negative number is negative in C++, so -1 with period 4 has to be
        // lifted to 3. The period must be above zero.
        return i < 0 ? i + period : i;
    };
    // The right and lower neighbours wrap too: with period 4, cell 3 blends towards cell 0, so the
    // opposite edges of a tile meet without a seam.
    int32_t x0 = wrap(fx), y0 = wrap(fy), x1 = (x0 + 1) % period, y1 = (y0 + 1) % period;
    // This curve is flat at both ends of a cell, so the slope does not jump where cells meet.
    double sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    double top = hash01(x0, y0, seed) + (hash01(x1, y0, seed) - hash01(x0, y0, seed)) * sx;
    double bottom = hash01(x0, y1, seed) + (hash01(x1, y1, seed) - hash01(x0, y1, seed)) * sx;
    return top + (bottom - top) * sy;
}

double tiled_fbm(double x, double y, int32_t period, int32_t octaves, uint32_t seed)
{
    double sum = 0, weight = 0.5, total = 0;
    for (int32_t o = 0; o < octaves; o++) {
        sum += weight * tiled_noise(x, y, period, seed + static_cast<uint32_t>(o) * 101u);
        total += weight;
        // The period doubles with the coordinates, so each finer layer still repeats over the same
        // tile. Dividing by the summed weights, 0.875 for three octaves, keeps the result in the
        // range of the noise. At least one octave is needed, or this divides zero by zero.
        x *= 2, y *= 2, period *= 2, weight *= 0.5;
    }
    return sum / total;
}

double dither_threshold(int32_t x, int32_t y)
{
    static constexpr int32_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    return bayer[y & 3][x & 3] / 16.0;
}

bool reads_as_key(uint32_t colour, uint32_t key)
{
    // Two colours match when the top five bits of all three levels agree: 0x0700F8 reads as the
    // key 0x0000FF, but 0x0800FF does not.
    return ((colour ^ key) & 0xF8F8F8) == 0;
}

// The colour moved one 5-bit step away from the key in the level with most room.
static uint32_t away_from(uint32_t colour, uint32_t key)
{
    uint32_t best = colour;
    int32_t room = -1;
    // Only one level is changed, which is enough to stop the match. A tie keeps the earlier one,
    // so green wins over red and blue: next to the key 0x0000FF, 0x0000FE becomes 0x0008FE, and
    // next to white green drops to 247.
    for (int32_t shift : {8, 16, 0}) {
        int32_t v = static_cast<int32_t>(colour >> shift & 0xFF);
        int32_t k = static_cast<int32_t>(key >> shift & 0xFF);
        int32_t moved = k < 128 ? std::max(v, (k | 7) + 1) : std::min(v, (k & 0xF8) - 1);
        int32_t r = k < 128 ? 255 - k : k;
        if (r > room) {
            room = r;
            best = (colour & ~(0xFFu << shift)) | static_cast<uint32_t>(moved) << shift;
        }
    }
    return best;
}

// Lays an evenly spaced grid of colours over the range the picture uses, dithers between its
// steps, and looks for the finest step that fits the limit. Pixels equal to a key pass through
// exactly; others are moved off the keys. Indices are bytes, so limit must not exceed 256.
quantised_picture quantise(const picture& p, const std::vector<uint32_t>& keys, size_t limit)
{
    auto is_key = [&](uint32_t c) { return std::find(keys.begin(), keys.end(), c) != keys.end(); };
    double low[3] = {255, 255, 255}, high[3] = {0, 0, 0};
    for (uint32_t c : p.pixels) {
        // Keys are left out of the range, because a strong key colour would stretch the grid over
        // levels the picture does not use.
        if (is_key(c))
            continue;
        const double v[3] = {red(c), green(c), blue(c)};
        for (int i = 0; i < 3; i++)
            low[i] = std::min(low[i], v[i]), high[i] = std::max(high[i], v[i]);
    }
    // Two palette places for each key: the key itself and a colour moved off it.
    size_t budget = limit > 2 * keys.size() ? limit - 2 * keys.size() : 1;
    std::vector<uint32_t> out(p.pixels.size());
    const uint32_t only_key = keys.size() == 1 ? keys[0] : 0xFFFFFFFFu;
    auto key_pixel = [&](uint32_t c) { return keys.size() == 1 ? c == only_key : is_key(c); };
    // The level each of 256 values dithers to at each of the 16 thresholds, and back.
    std::vector<uint8_t> to_step(3 * 256 * 16);
    std::vector<uint8_t> back(3 * 256);
    // The colours seen in a pass, in a small open table; a pass stops once more than the
    // budget are seen.
    std::vector<uint32_t> seen(2048);
    // The pixels' colours at the step, counted over every eighth band of four rows while
    // searching (all, returning at once past the budget), or over all of them and written to out.
    auto pass = [&](double step, bool all) {
        for (int i = 0; i < 3; i++) {
            int32_t levels = std::min(256, std::max(1, static_cast<int32_t>(std::ceil((high[i] - low[i]) / step)) + 1));
            for (int32_t v = 0; v < 256; v++)
                for (int32_t t = 0; t < 16; t++)
                    to_step[(i * 256 + v) * 16 + t] = static_cast<uint8_t>(
                        std::clamp(static_cast<int32_t>(std::floor((v - low[i]) / step + t / 16.0)), 0, levels - 1));
            for (int32_t q = 0; q < 256; q++)
                back[i * 256 + q] = static_cast<uint8_t>(std::lround(std::min(high[i], low[i] + q * step)));
        }
        // The marker for a free slot cannot clash with a code, which uses only 24 bits.
        std::fill(seen.begin(), seen.end(), 0xFFFFFFFFu);
        size_t distinct = 0;
        for (int32_t y = 0; y < p.height; y++) {
            if (!all && (y >> 2) % 8 != 0)
                continue;
            for (int32_t x = 0; x < p.width; x++) {
                size_t at = static_cast<size_t>(y) * p.width + x;
                uint32_t c = p.pixels[at];
                if (key_pixel(c)) {
                    out[at] = c;
                    continue;
                }
                int32_t t = static_cast<int32_t>(dither_threshold(x, y) * 16);
                uint32_t q0 = to_step[((c >> 16 & 0xFF)) * 16 + t];
                uint32_t q1 = to_step[(256 + (c >> 8 & 0xFF)) * 16 + t];
                uint32_t q2 = to_step[(512 + (c & 0xFF)) * 16 + t];
                uint32_t code = q0 << 16 | q1 << 8 | q2;
                // The shift leaves 11 bits, matching the 2048 slots. The probing below ends only
                // at a free slot, so the budget must stay under the table's size.
                size_t slot = (code * 2654435761u) >> 21;
                while (seen[slot] != code && seen[slot] != 0xFFFFFFFFu)
                    slot = (slot + 1) & 2047;
                if (seen[slot] != code) {
                    seen[slot] = code;
                    // Leaving early in a full pass leaves out half written, which is harmless
                    // because the coarser pass that follows writes it again from the start.
                    if (++distinct > budget)
                        return distinct;
                }
                if (!all)
                    continue;
                uint32_t result = static_cast<uint32_t>(back[q0]) << 16 | static_cast<uint32_t>(back[256 + q1]) << 8 | back[512 + q2];
                for (uint32_t k : keys)
                    if (reads_as_key(result, k))
                        result = away_from(result, k);
                out[at] = result;
            }
        }
        return distinct;
    };
    // The finest step whose sample fits, by halving the range of steps; then the whole
    // picture, a step coarser each time it does not fit.
    double fine = 1.0, coarse = 256.0;
    if (pass(fine, false) > budget) {
        for (int32_t i = 0; i < 10; i++) {
            // The middle is taken as a ratio: 1 and 256 give 16, then 4 or 64. Ten rounds bring
            // the two ends to within about one percent of each other, and coarse stays on the side
            // that fits the sample.
            double middle = std::sqrt(fine * coarse);
            (pass(middle, false) <= budget ? coarse : fine) = middle;
        }
    } else {
        coarse = fine;
    }
    // The call in the condition does the work and fills out. The search saw only some of the rows,
    // so the whole picture may hold more colours and need a coarser step.
    for (double step = coarse; pass(step, true) > budget; step *= 1.1) {
    }
    quantised_picture r;
    r.pixels = picture(p.width, p.height);
    r.pixels.pixels = out;
    // Keys that occur come first in the palette, in the order given; other colours follow as the
    // pixels are scanned, so equal pictures get equal palettes.
    for (uint32_t k : keys)
        if (std::find(out.begin(), out.end(), k) != out.end())
            r.palette.push_back(k);
    std::vector<std::pair<uint32_t, uint8_t>> lookup;   // sorted by colour
    for (const uint32_t& c : r.palette)
        lookup.push_back({c, static_cast<uint8_t>(&c - r.palette.data())});
    std::sort(lookup.begin(), lookup.end());
    r.indices.reserve(out.size());
    for (uint32_t c : out) {
        // Pairing the colour with index 0 finds its entry whatever its index is, and inserting at
        // the place found keeps the list sorted for later searches.
        auto it = std::lower_bound(lookup.begin(), lookup.end(), std::pair<uint32_t, uint8_t>{c, 0});
        if (it == lookup.end() || it->first != c) {
            it = lookup.insert(it, {c, static_cast<uint8_t>(r.palette.size())});
            r.palette.push_back(c);
        }
        r.indices.push_back(it->second);
    }
    return r;
}

// The right and lower bounds are exclusive and the area is clipped to the picture, so a rectangle
// partly outside is cut and an empty or reversed one draws nothing.
void fill_rect(picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c)
{
    for (int32_t y = std::max(0, y0); y < std::min(p.height, y1); y++)
        for (int32_t x = std::max(0, x0); x < std::min(p.width, x1); x++)
            p.set(x, y, c);
}

void blend_rect(picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t c, double t)
{
    for (int32_t y = std::max(0, y0); y < std::min(p.height, y1); y++)
        for (int32_t x = std::max(0, x0); x < std::min(p.width, x1); x++)
            p.set(x, y, mix(p.at(x, y), c, t));
}

void fill_disc(picture& p, double cx, double cy, double radius, uint32_t c)
{
    for (int32_t y = std::max(0, static_cast<int32_t>(cy - radius - 1)); y < std::min(p.height, static_cast<int32_t>(cy + radius + 2)); y++)
        for (int32_t x = std::max(0, static_cast<int32_t>(cx - radius - 1)); x < std::min(p.width, static_cast<int32_t>(cx + radius + 2)); x++) {
            // Distance is measured from pixel centres, and the edge fades over one pixel: with
            // radius 2, pixels are solid up to 1.5, half blended at 2 and untouched from 2.5.
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d <= radius - 0.5)
                p.set(x, y, c);
            else if (d < radius + 0.5)
                p.set(x, y, mix(p.at(x, y), c, radius + 0.5 - d));
        }
}

void bevel(picture& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t width, uint32_t face, bool pressed)
{
    uint32_t light = mix(face, 0xFFFFFF, 0.55), dark = scaled(face, 0.35);
    if (pressed)
        std::swap(light, dark);
    // Draws nested frames that fade towards the face colour inwards; the area inside them is left
    // as it was. The dark edges come after the light ones, so they take the lower left corner,
    // while starting a row lower on the right leaves the upper right corner light.
    for (int32_t i = 0; i < width; i++) {
        uint32_t l = mix(light, face, i / static_cast<double>(width));
        uint32_t d = mix(dark, face, i / static_cast<double>(width));
        fill_rect(p, x0 + i, y0 + i, x1 - i, y0 + i + 1, l);
        fill_rect(p, x0 + i, y0 + i, x0 + i + 1, y1 - i, l);
        fill_rect(p, x0 + i, y1 - i - 1, x1 - i, y1 - i, d);
        fill_rect(p, x1 - i - 1, y0 + i + 1, x1 - i, y1 - i, d);
    }
}

void draw_line(picture& p, double x0, double y0, double x1, double y1, double width, uint32_t c)
{
    double length = std::hypot(x1 - x0, y1 - y0);
    // Discs are set about half a pixel apart so that they join into a stroke: a length of 10 takes
    // 21 of them. The minimum of 1 avoids dividing by zero when both ends are the same point.
    int32_t steps = std::max(1, static_cast<int32_t>(length * 2));
    for (int32_t s = 0; s <= steps; s++) {
        double t = s / static_cast<double>(steps);
        fill_disc(p, x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, c);
    }
}

} // namespace datagen
