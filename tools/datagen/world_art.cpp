// tools/datagen/world_art.cpp
#include "tools/datagen/world_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "tools/datagen/art.h"
#include "tools/datagen/colour_tables.h"
#include "tools/datagen/object_textures.h"
#include "tools/datagen/terrain.h"

namespace datagen {

static void put(std::vector<uint8_t>& out, uint32_t c)
{
    out.push_back(static_cast<uint8_t>(c >> 16));
    out.push_back(static_cast<uint8_t>(c >> 8));
    out.push_back(static_cast<uint8_t>(c));
}

// ---- Terrain ----

// Noise over the texture in cells of side / cells texels, so that it tiles at the side.
static double texture_noise(int32_t x, int32_t y, int32_t side, int32_t cells, int32_t octaves, uint32_t seed)
{
    double scale = static_cast<double>(cells) / side;
    return tiled_fbm(x * scale, y * scale, cells, octaves, seed);
}

static uint32_t terrain_texel(int32_t texture, int32_t x, int32_t y, int32_t side)
{
    double broad = texture_noise(x, y, side, 4, 3, 11 + texture);
    double fine = texture_noise(x, y, side, 16, 2, 23 + texture);
    double speck = hash01(x, y, 37 + texture);
    switch (texture) {
    case terrain_texture_grass: {
        uint32_t c = mix(0x3E6E2A, 0x5E8A36, broad);
        c = mix(c, 0x6E7A3A, std::max(0.0, fine - 0.6) * 1.5);     // dry patches
        return scaled(c, 0.9 + 0.2 * speck);
    }
    case terrain_texture_scrub: {
        // Fields: strips of crop in three tones with darker hedges between them.
        int32_t strip = (y * 4 / side) % 4;
        static constexpr uint32_t crops[4] = {0x7A8A3E, 0x9A9448, 0x6A7A36, 0x8A8040};
        uint32_t c = mix(crops[strip], 0x6A6A38, 0.4 * broad);
        int32_t edge = (y * 4) % side;
        if (edge < 2 || (x % (side / 2)) < 1)
            c = 0x3E5224;
        return scaled(c, 0.88 + 0.12 * fine + 0.1 * speck);
    }
    case terrain_texture_rock: {
        double ridges = std::abs(std::sin((x + 20 * broad) * 6.283185307179586 * 3 / side));
        uint32_t c = mix(0x6E6458, 0x968A78, broad);
        c = scaled(c, 0.78 + 0.22 * ridges + 0.12 * fine);
        if (fine > 0.68)
            c = mix(c, 0x5A6A3A, 0.3);      // lichen
        return scaled(c, 0.94 + 0.1 * speck);
    }
    case terrain_texture_snow: {
        uint32_t c = mix(0xD8DCE8, 0xF2F4F8, fine);
        if (broad < 0.35)
            c = mix(c, 0x8A8A90, (0.35 - broad) * 1.5);     // rock showing through
        return scaled(c, 0.97 + 0.04 * speck);
    }
    default: {
        // Small waves: crests lit, troughs darker, a little foam.
        double waves = texture_noise(x, y, side, 8, 3, 51);
        double crest = std::sin((x + y * 0.5 + 12 * waves) * 6.283185307179586 * 4 / side);
        uint32_t c = mix(0x1A3E6E, 0x2A5A8A, broad);
        c = scaled(c, 0.88 + 0.16 * crest);
        if (crest > 0.95 && waves > 0.6)
            c = mix(c, 0xC8D8E0, 0.25);
        return c;
    }
    }
}

// Side x side red, green, blue bytes of texel(kind, x, y, side), the top row first.
static std::vector<uint8_t> texels(uint32_t (*texel)(int32_t, int32_t, int32_t, int32_t), int32_t kind, int32_t side)
{
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < side; y++)
        for (int32_t x = 0; x < side; x++)
            put(out, texel(kind, x, y, side));
    return out;
}

std::vector<uint8_t> terrain_texture_art(int32_t texture, int32_t side) { return texels(terrain_texel, texture, side); }

picture micro_texture_art(int32_t side)
{
    picture p(side, side);
    for (int32_t y = 0; y < side; y++)
        for (int32_t x = 0; x < side; x++) {
            double n = 0.6 * texture_noise(x, y, side, 8, 3, 61) + 0.4 * hash01(x, y, 62);
            double g = 104 + 48 * n;
            p.set(x, y, rgb(g, g, g));
        }
    return p;
}

// ---- Sky ----

picture cloud_picture_art(int32_t n, int32_t side)
{
    picture p(side, side);
    for (int32_t y = 0; y < side; y++)
        for (int32_t x = 0; x < side; x++) {
            double v = texture_noise(x, y, side, 4, 5, 71 + static_cast<uint32_t>(n));
            double billow = 1.0 - std::abs(2.0 * texture_noise(x, y, side, 8, 3, 81) - 1.0);
            double g = 40 + 200 * std::clamp(v * 1.3 - 0.2 + 0.15 * billow + 0.05 * n, 0.0, 1.0);
            // The fine part of the level in the low bit pattern, so that no band shows.
            g += dither_threshold(x, y) - 0.5;
            p.set(x, y, rgb(g, g, g));
        }
    return p;
}

static uint16_t masked(double r, double g, double b)
{
    auto f = [](double v) { return static_cast<uint32_t>(std::clamp(v, 8.0, 255.0)) >> 3; };
    return static_cast<uint16_t>(0x8000 | f(r) << 10 | f(g) << 5 | f(b));
}

uint16_t moon_texel(double dx, double dy)
{
    double d = std::hypot(dx, dy);
    if (d > 0.85 || std::abs(dx) > 0.9 || std::abs(dy) > 0.9)
        return 0;
    double r = d / 0.85, dz = std::sqrt(std::max(0.0, 1.0 - r * r));
    double lit = 0.55 + 0.45 * dz;                    // full, a little darker at the limb
    double seas = tiled_fbm((dx + 1) * 3, (dy + 1) * 3, 6, 3, 91);
    double tone = seas > 0.55 ? 0.82 : 1.0;           // the dark plains
    double crater = hash01(static_cast<int32_t>((dx + 1) * 10), static_cast<int32_t>((dy + 1) * 10), 93);
    if (crater > 0.93)
        tone *= 0.85;
    double v = 230 * lit * tone;
    return masked(v, v, v * 0.95);
}

uint16_t sun_texel(double dx, double dy)
{
    double d = std::hypot(dx, dy);
    if (d > 0.85 || std::abs(dx) > 0.9 || std::abs(dy) > 0.9)
        return 0;
    double r = d / 0.85;
    double limb = 1.0 - 0.25 * r * r;
    return masked(255 * limb + 10, 245 * limb, 200 * limb * limb);
}

void puff(double dx, double dy, double grey, double radius, uint32_t seed, double* alpha, double* level)
{
    double billow = tiled_fbm((dx + 1) * 2, (dy + 1) * 2, 4, 3, seed);
    double d = std::hypot(dx, dy) / radius + 0.35 * (billow - 0.5);
    double a = std::clamp(1.0 - d, 0.0, 1.0);
    *alpha = a * a * (3 - 2 * a) * (0.75 + 0.25 * billow);
    *level = std::clamp(grey * (0.8 + 0.35 * billow - 0.15 * dy), 0.0, 1.0);     // lit from above
}

picture overlay_art(const char* name, int32_t side)
{
    picture p(side, side);
    double half = side / 2.0;
    for (int32_t y = 0; y < side; y++)
        for (int32_t x = 0; x < side; x++) {
            double d = std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
            double n = texture_noise(x, y, side, 8, 2, 101);
            uint32_t c = 0;
            if (std::strcmp(name, "blackout.bmp") == 0) {
                double v = 255 * std::clamp((d - 0.3) / 0.8, 0.0, 1.0);
                c = rgb(v, v, v);
            } else if (std::strcmp(name, "redout.bmp") == 0) {
                double v = std::clamp((d - 0.2) / 0.8, 0.0, 1.0);
                c = rgb(95 + 160 * v * (0.85 + 0.15 * n), 10 * v, 10 * v);
            } else if (std::strcmp(name, "nightv.bmp") == 0) {
                double grain = hash01(x, y, 103);
                double v = (y % 2 ? 200 : 240) * (0.85 + 0.15 * grain);
                c = rgb(v * 0.2, v, v * 0.25);
            } else if (std::strcmp(name, "rain.bmp") == 0) {
                // Slanting streaks of different lengths on dark.
                int32_t u = ((x * 3 + y) % side + side) % side;
                double streak = hash01(u / 3, 0, 105);
                double along = hash01(u / 3, y / 16, 106);
                double v = streak > 0.7 && along > 0.4 ? 150 + 90 * along : 18 + 10 * n;
                c = rgb(v, v, v * 1.05);
            } else {
                // Flakes: soft dots of a few sizes.
                double v = 0;
                for (int32_t k = 0; k < 40; k++) {
                    double fx = hash01(k, 1, 107) * side, fy = hash01(k, 2, 107) * side;
                    double size = 0.6 + 1.4 * hash01(k, 3, 107);
                    double dx = std::abs(x + 0.5 - fx), dy = std::abs(y + 0.5 - fy);
                    dx = std::min(dx, side - dx), dy = std::min(dy, side - dy);
                    v = std::max(v, 255 * std::clamp(1.0 - std::hypot(dx, dy) / size, 0.0, 1.0));
                }
                c = rgb(v, v, v);
            }
            p.set(x, y, c);
        }
    return p;
}

// ---- Colour maps ----

uint32_t colour_map_art(double height, int32_t x, int32_t y, bool dusk)
{
    // Patches of lighter and darker ground across the zone, lowlands a little green, the tops
    // bright.
    double patch = tiled_fbm(x / 6.0, y / 6.0, 64, 3, 121);
    double f = 0.86 + 0.14 * patch;
    uint32_t low = 0xD4DCC4, high = 0xFCFCFC;
    uint32_t c = scaled(mix(low, high, height * height), f + 0.06 * height);
    return dusk ? mix(scaled(c, 0.8), 0xE09060, 0.35) : c;
}

// ---- Time of day ----

// Night, dusk and day of each table, in the order of colour_table_names.
static constexpr time_of_day_colours tables[colour_table_count] = {
    {{14, 16, 34}, {230, 140, 80}, {255, 246, 228}},    // direct light on objects
    {{8, 10, 26}, {90, 64, 76}, {118, 122, 136}},       // ambient light on objects
    {{22, 24, 44}, {245, 160, 96}, {255, 255, 245}},    // the same above the clouds
    {{12, 14, 32}, {110, 84, 96}, {140, 144, 156}},
    {{14, 16, 34}, {220, 136, 78}, {242, 236, 218}},    // direct light on terrain
    {{8, 10, 24}, {82, 58, 66}, {108, 112, 118}},       // ambient light on terrain
    {{14, 16, 34}, {225, 140, 86}, {250, 245, 230}},    // features
    {{2, 4, 14}, {44, 48, 110}, {46, 104, 196}},        // sky overhead: deep blue by day
    {{10, 14, 30}, {246, 140, 72}, {176, 204, 232}},    // horizon and fog: pale by day, warm at dusk
    {{24, 26, 44}, {250, 196, 160}, {255, 255, 255}},   // cloud top
    {{10, 12, 24}, {120, 86, 92}, {196, 198, 210}},     // cloud underside
    {{16, 18, 36}, {236, 150, 100}, {222, 228, 238}},   // clouds at the horizon
    {{20, 22, 40}, {246, 178, 130}, {242, 242, 246}},   // cloud tops at the horizon
};

uint32_t colour_table_art(int32_t table, int32_t row)
{
    if (table < 0 || table >= colour_table_count || row < 0 || row > 24)
        return 0;
    return time_of_day_colour(tables[table], row, true);
}

// ---- Object textures ----

static uint32_t panel_lines(uint32_t base, int32_t x, int32_t y, int32_t side, uint32_t seed)
{
    double n = texture_noise(x, y, side, 4, 3, seed);
    uint32_t c = scaled(base, 0.92 + 0.12 * n);
    int32_t px = side / 4, py = side / 2;
    int32_t ox = ((y / py) % 2) * px / 2;
    if (y % py == 0 || (x + ox) % px == 0)
        c = scaled(c, 0.72);
    else if (y % py == 1 || (x + ox) % px == 1)
        c = scaled(c, 1.08);
    if ((y % py == 3 || y % py == py - 3) && (x % 4 == 2))
        c = scaled(c, 0.82);        // rivets
    return c;
}

static uint32_t object_texel(int32_t slot, int32_t x, int32_t y, int32_t s)
{
    double n = texture_noise(x, y, s, 8, 3, 131 + static_cast<uint32_t>(slot));
    double speck = hash01(x, y, 133 + static_cast<uint32_t>(slot));
    switch (slot) {
    case 0:     // aircraft skin: grey with panel lines
        return panel_lines(0x8A9098, x, y, s, 141);
    case 1: {   // the deck and runway surface: worn non-skid with a dashed landing line
        uint32_t c = scaled(0x505458, 0.85 + 0.2 * n + 0.08 * speck);
        if (std::abs(x - s / 2) < 2 && (y / 8) % 2 == 0)
            c = 0xD8D8D0;
        if (x > s / 2 + 6 && x < s / 2 + 12 && n > 0.55)
            c = scaled(c, 0.8);     // tyre marks
        return c;
    }
    case 2: {   // the lake: small waves
        double crest = std::sin((x + 0.5 * y + 10 * n) * 6.283185307179586 * 3 / s);
        return scaled(0x2A5A80, 0.85 + 0.18 * crest);
    }
    case 3: {   // a building's wall with rows of windows
        uint32_t c = scaled(0xA89C88, 0.9 + 0.15 * n);
        int32_t wx = x % 16, wy = y % 16;
        if (wx >= 4 && wx < 12 && wy >= 4 && wy < 12) {
            bool lit = hash01(x / 16, y / 16, 151) > 0.7;
            c = lit ? 0xE8D890 : mix(0x283848, 0x506878, (wy - 4) / 8.0);
            if (wx == 8 || wy == 8)
                c = 0x605850;       // the window's bars
        }
        return scaled(c, 0.95 + 0.08 * speck);
    }
    case 4: {   // runway markings: threshold bars, centre dashes and edge lines on asphalt
        uint32_t c = scaled(0x3A3C3E, 0.85 + 0.2 * n + 0.1 * speck);
        bool threshold = y < s / 8 && (x / 4) % 2 == 1 && x > 4 && x < s - 4;
        bool dash = std::abs(x - s / 2 + 0.5) < 1.5 && y > s / 4 && (y / 8) % 2 == 0;
        bool edge = x == 2 || x == s - 3;
        return threshold || dash || edge ? scaled(0xE8E8E0, 0.92 + 0.08 * speck) : c;
    }
    case 5: {   // a perforated plate: the holes see-through
        int32_t dx = x % 16 - 8, dy = y % 16 - 8;
        if (dx * dx + dy * dy < 16)
            return 0x000000;
        return panel_lines(0x6A7480, x, y, s, 161);
    }
    case 6: {   // vehicles' olive paint, scorched in places
        uint32_t c = mix(0x4A5230, 0x5E6438, n);
        if (texture_noise(x, y, s, 2, 2, 171) > 0.6)
            c = mix(c, 0x3A3428, 0.5);
        return scaled(c, 0.9 + 0.12 * speck);
    }
    case 7:     // the pale underside of an aircraft, panelled
        return panel_lines(0xB0B4B8, x, y, s, 181);
    case cockpit_glass_texture:     // a display's dark glass, a faint sheen across its top
        return scaled(0x12161C, 1.0 + 0.5 * (1.0 - static_cast<double>(y) / s) * (1.0 - static_cast<double>(y) / s));
    default: {  // a glow on black, round the middle
        double d = std::hypot(x - s / 2 + 0.5, y - s / 2 + 0.5) / (s / 2);
        if (d >= 1.0)
            return 0;
        double v = 1.0 - d;
        return rgb(255 * v * (0.6 + 0.4 * v) + 8, 230 * v * v + 8, 140 * v * v * v + 8);
    }
    }
}

std::vector<uint8_t> object_texture_art(int32_t slot, int32_t side) { return texels(object_texel, slot, side); }

} // namespace datagen
