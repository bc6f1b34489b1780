// tools/datagen/textures.cpp
#include "tools/datagen/textures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>

#include "tools/datagen/art.h"
#include "tools/datagen/bmp_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/picture.h"
#include "tools/datagen/world_art.h"

namespace datagen {

using texel_of = std::function<uint16_t(double dx, double dy)>;

// A raw file of size x size texels; the function gets the texel centre's offset from the
// middle, in units of half the side (so the inscribed circle has radius 1).
static std::vector<uint8_t> raw_texture(int32_t size, const texel_of& texel)
{
    byte_writer w;
    // The side length comes first, then four bytes a texel, row by row.
    w.u32le(static_cast<uint32_t>(size));
    for (int32_t y = 0; y < size; y++)
        for (int32_t x = 0; x < size; x++) {
            // The half puts the sample at the texel's centre. With a side of 64, x 0 gives -0.984
            // and x 63 gives 0.984, so the picture is symmetrical about its middle.
            double dx = (x + 0.5) / (size / 2.0) - 1.0;
            double dy = (y + 0.5) / (size / 2.0) - 1.0;
            w.u32le(raw_texel_filler | texel(dx, dy));
        }
    return w.data;
}

// 4-4-4-4 texel from levels 0 to 1.
static uint16_t argb4444(double a, double r, double g, double b)
{
    // Clamps and then rounds to the nearest of 16 levels: 0.5 becomes 8, and anything above 1
    // becomes 15 instead of spilling into the next field.
    auto q = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 1.0) * 15.0 + 0.5); };
    return static_cast<uint16_t>(q(a) << 12 | q(r) << 8 | q(g) << 4 | q(b));
}

// Gives 1 up to radius - softness, then falls in a straight line to 0 at the radius. With radius 1
// and softness 0.35, a distance of 0.825 gives 0.5. The softness must be above zero.
static double smooth_edge(double distance, double radius, double softness)
{
    return std::clamp((radius - distance) / softness, 0.0, 1.0);
}

// A soft disc: opaque in the middle, fading to nothing at the radius.
static texel_of soft_disc(double grey, double radius)
{
    // Captures by value, as the other shapes do, because the function is called after its
    // parameters are gone.
    return [=](double dx, double dy) {
        double d = std::hypot(dx, dy);
        double a = std::clamp(1.0 - d / radius, 0.0, 1.0);
        // The cubic flattens the fade at both ends, so neither the middle nor the rim shows a
        // crease. A quarter of the way out, a is 0.75 and the opacity 0.84.
        return argb4444(a * a * (3 - 2 * a), grey, grey, grey);
    };
}

// A fireball of frame f: it grows and cools from white-yellow to dark red.
static texel_of fireball(int32_t frame)
{
    // Runs from 0 in the first frame to 1 in the last, so there must be at least two frames.
    double t = frame / static_cast<double>(fireball_frames - 1);
    // Ends at 0.95, so the largest ball still fits inside the picture.
    double radius = 0.3 + 0.65 * t;
    return [=](double dx, double dy) {
        double d = std::hypot(dx, dy) / radius;
        double a = smooth_edge(d, 1.0, 0.35) * (1.0 - 0.5 * t);
        // Heat is greatest in the middle of the first frame, where the colour is 1, 1, 0.6. By the
        // last frame it is zero everywhere, which leaves 0.5, 0.3, 0.
        double heat = std::clamp(1.0 - d, 0.0, 1.0) * (1.0 - t);
        return argb4444(a, 1.0 - 0.5 * t, 0.3 + 0.7 * heat, 0.6 * heat * heat);
    };
}

// The width is measured to each side of the radius, and its inner half is solid. Radius 0.8 with
// width 0.12 is full from 0.74 to 0.86 and gone at 0.68 and 0.92.
static texel_of ring(double radius, double width, double r, double g, double b)
{
    return [=](double dx, double dy) {
        double d = std::abs(std::hypot(dx, dy) - radius);
        return argb4444(smooth_edge(d, width, width * 0.5), r, g, b);
    };
}

// A filled hexagon with a brighter rim.
static texel_of hexagon(double radius, double r, double g, double b)
{
    return [=](double dx, double dy) {
        double ax = std::abs(dx), ay = std::abs(dy);
        // Folding into one quadrant lets two distances stand for six sides. The radius reaches to
        // the middle of a side; the corners, on the x axis, lie about 1.155 times as far out.
        double d = std::max(ax * 0.866025 + ay * 0.5, ay) / radius;
        // The rim stands out by its opacity, 0.9 against 0.45 inside, not by its colour.
        double a = smooth_edge(d, 1.0, 0.1) * (d > 0.85 ? 0.9 : 0.45);
        return argb4444(a, r, g, b);
    };
}

// A streak along x: bright core, soft ends.
static texel_of streak(double length, double width, double r, double g, double b)
{
    return [=](double dx, double dy) {
        // The product fades the streak in both directions. Across, only the inner fifth of the
        // width is at full strength; along, the fade takes the last 0.3 of the length.
        double a = smooth_edge(std::abs(dx), length, 0.3) * smooth_edge(std::abs(dy), width, width * 0.8);
        return argb4444(a, r, g, b);
    };
}

// Masked 1-5-5-5 disc: opaque inside, black (transparent) outside; the outermost ring of texels
// is always black, so that clamped sampling at the edge stays transparent.
static texel_of masked_disc(uint32_t r, uint32_t g, uint32_t b, double mottle)
{
    return [=](double dx, double dy) {
        double d = std::hypot(dx, dy);
        if (d > 0.85 || std::abs(dx) > 0.9 || std::abs(dy) > 0.9)
            return uint16_t{0};
        // The waves swing the shade between 1 - mottle and 1, so a mottle of 0.25 never darkens
        // below three quarters.
        double shade = 1.0 - mottle * (0.5 + 0.5 * std::sin(dx * 9.0) * std::cos(dy * 7.0));
        auto f = [&](uint32_t c) { return std::clamp(static_cast<uint32_t>(c * shade), 1u, 255u) >> 3; };
        // The top bit marks the texel opaque, so even a very dark one differs from the zero
        // returned outside the disc.
        return static_cast<uint16_t>(0x8000 | f(r) << 10 | f(g) << 5 | f(b));
    };
}

// 64 x 64 overlay patterns.
static picture overlay(const std::function<uint32_t(int32_t x, int32_t y)>& colour)
{
    picture p(overlay_size, overlay_size);
    for (int32_t y = 0; y < overlay_size; y++)
        for (int32_t x = 0; x < overlay_size; x++)
            p.set(x, y, colour(x, y));
    return p;
}

// Expects 0 to 255; a larger value would run into the neighbouring channel.
static uint32_t grey(uint32_t v) { return v << 16 | v << 8 | v; }

bool write_game_textures(const std::string& folder)
{
    struct raw_file {
        std::string name;
        texel_of texel;
    };
    // The plain shapes for each file. The names are also the keys by which the art below replaces
    // some of them.
    std::vector<raw_file> raws = {
        {"smoke.raw", soft_disc(0.6, 1.0)},   {"smoke1.raw", soft_disc(0.5, 0.9)},
        {"smoke2.raw", soft_disc(0.45, 0.8)}, {"smoke3.raw", soft_disc(0.4, 0.95)},
        {"smoke4.raw", soft_disc(0.3, 0.85)}, {"steam.raw", soft_disc(1.0, 1.0)},
        {"tracer.raw", streak(0.9, 0.25, 1.0, 0.9, 0.5)},
        {"endbit.raw", soft_disc(1.0, 0.5)},  {"lens.raw", soft_disc(1.0, 1.0)},
        {"circle1.raw", ring(0.8, 0.12, 1.0, 0.8, 0.6)}, {"circle2.raw", ring(0.6, 0.2, 0.6, 0.8, 1.0)},
        {"circle3.raw", ring(0.9, 0.06, 0.8, 1.0, 0.7)}, {"hex1.raw", hexagon(0.9, 0.7, 0.8, 1.0)},
        {"hex2.raw", hexagon(0.7, 1.0, 0.7, 0.6)},       {"hex3.raw", hexagon(0.5, 0.8, 1.0, 0.8)},
        {"atrail.raw", streak(1.0, 0.5, 0.9, 0.9, 0.9)}, {"bow.raw", ring(0.95, 0.3, 1.0, 1.0, 1.0)},
        {"mwake.raw", streak(1.0, 0.7, 0.95, 0.95, 1.0)}, {"spout.raw", soft_disc(0.95, 0.9)},
        {"misty.raw", soft_disc(0.9, 1.0)},  {"ripples.raw", ring(0.5, 0.3, 0.9, 0.95, 1.0)},
        {"moon.raw", masked_disc(220, 220, 210, 0.25)}, {"sun.raw", masked_disc(255, 250, 200, 0.05)},
    };
    // Runs before the fireball frames are added, so those keep their generated look in both modes.
    if (presentable_art()) {
        // Billowing puffs for the smoke, steam and spray, each its own shape.
        const struct {
            const char* name;
            double grey, radius;
        } puffs[] = {{"smoke.raw", 0.6, 1.0}, {"smoke1.raw", 0.5, 0.9}, {"smoke2.raw", 0.45, 0.8},
                     {"smoke3.raw", 0.4, 0.95}, {"smoke4.raw", 0.3, 0.85}, {"steam.raw", 1.0, 1.0},
                     {"spout.raw", 0.95, 0.9}, {"misty.raw", 0.9, 1.0}};
        for (raw_file& r : raws) {
            if (r.name == "moon.raw")
                r.texel = moon_texel;
            else if (r.name == "sun.raw")
                r.texel = sun_texel;
            for (uint32_t k = 0; k < std::size(puffs); k++)
                if (r.name == puffs[k].name) {
                    // Copied into locals because the texel function runs later, when the puffs
                    // table no longer exists. The captured k passes a number from 211 to 218 to
                    // puff, one for each name.
                    double grey = puffs[k].grey, radius = puffs[k].radius;
                    r.texel = [=](double dx, double dy) {
                        double a, level;
                        puff(dx, dy, grey, radius, 211 + k, &a, &level);
                        return argb4444(a, level, level, level);
                    };
                }
        }
    }
    // Frame 0 is named explode.raw and the later ones expl1.raw, expl2.raw and so on.
    for (int32_t f = 0; f < fireball_frames; f++)
        raws.push_back({f == 0 ? std::string("explode.raw") : "expl" + std::to_string(f) + ".raw", fireball(f)});
    bool ok = true;
    // The save stands before && ok, so one failure doesn't skip the files after it.
    for (const raw_file& r : raws)
        ok = save_file(folder, "3ddata/" + r.name, raw_texture(raw_texture_size, r.texel)) && ok;

    struct bmp_file {
        const char* name;
        std::function<uint32_t(int32_t, int32_t)> colour;
    };
    // Colours are 0xRRGGBB. Blackout brightens by 8 a pixel from the centre at 31.5 and is capped
    // at 255 about 32 pixels out; redout keeps red between 95 and 254; rain lights one pixel in 16
    // along slanted lines.
    const bmp_file bmps[] = {
        {"blackout.bmp", [](int32_t x, int32_t y) { return grey(static_cast<uint32_t>(std::min(255.0, 8.0 * std::hypot(x - 31.5, y - 31.5)))); }},
        {"redout.bmp", [](int32_t x, int32_t y) { return static_cast<uint32_t>((x * 7 + y * 13) % 160 + 95) << 16; }},
        {"nightv.bmp", [](int32_t, int32_t y) { return static_cast<uint32_t>(y % 4 < 2 ? 255 : 160) << 8; }},
        {"rain.bmp", [](int32_t x, int32_t y) { return grey((x * 5 + y) % 16 == 0 ? 230 : 20); }},
        {"snow.bmp", [](int32_t x, int32_t y) { return grey((x * 37 + y * 91) % 23 == 0 ? 255 : 0); }},
    };
    bmp_layout layout;
    for (const bmp_file& b : bmps)
        ok = save_file(folder, std::string("3ddata/") + b.name,
                       write_bmp(presentable_art() ? overlay_art(b.name, overlay_size) : overlay(b.colour), layout)) && ok;
    return ok;
}

} // namespace datagen
