// tools/datagen/menu_art.cpp
#include "tools/datagen/menu_art.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "tools/datagen/art.h"

namespace datagen {

// Paints the front end's pictures from code alone: noise, blends, rectangles, discs and text laid
// over each other in a fixed order. A screen starts with backdrop, which picks a painter by file
// name and seeds its noise from that name, and then gets strips, panels, captions and buttons on
// top. Buttons are tried as a word plate, then as a weather scene, then as a bevelled face with an
// icon. The painters share no state except the picture handed to them, so later steps cover
// earlier ones and the order of calls matters.
constexpr double pi = 3.141592653589793;

// ---- Backdrops ----

static uint32_t vertical(double t, uint32_t top, uint32_t bottom) { return mix(top, bottom, std::clamp(t, 0.0, 1.0)); }

// Sky graded to the horizon at y horizon, sea below it with small waves and a sun's glitter.
static void sky_and_sea(picture& p, int32_t horizon, uint32_t zenith, uint32_t haze, uint32_t sea_far,
                        uint32_t sea_near, double sun_x, uint32_t sun, uint32_t seed)
{
    // Each pixel is worked out by itself, above the horizon as sky and from it downwards as sea. A
    // row reaches a division only when its divisor is positive: y < horizon means horizon > 0, and
    // the sea rows lie below p.height.
    for (int32_t y = 0; y < p.height; y++)
        for (int32_t x = 0; x < p.width; x++) {
            uint32_t c;
            if (y < horizon) {
                double t = y / static_cast<double>(horizon);
                // Squaring t holds the zenith colour high up: halfway to the horizon just a
                // quarter of the haze is mixed in.
                c = vertical(t * t, zenith, haze);
                // The glow centres at 72 per cent of the way down to the horizon. Height counts
                // 1.6 times, which flattens it, and it falls by a factor of e every 90 pixels.
                double glow = std::exp(-std::hypot(x - sun_x, (y - horizon * 0.72) * 1.6) / 90.0);
                c = mix(c, sun, 0.6 * glow);
                // Thin streaks of high cloud.
                double streak = tiled_fbm(x / 90.0, y / 14.0, 64, 3, seed);
                // The blend starts from nothing at 0.58, so a streak has no hard edge.
                if (streak > 0.58)
                    c = mix(c, mix(haze, 0xFFFFFF, 0.3), (streak - 0.58) * 1.6);
            } else {
                double t = (y - horizon) / static_cast<double>(p.height - horizon);
                // The square root brings the near colour in quickly: a quarter of the way down, t
                // = 0.25 already gives half of it.
                c = vertical(std::sqrt(t), sea_far, sea_near);
                // The divisors grow with t, from 6 by 1 pixels at the horizon to nearly 36 by 7 at
                // the bottom, so waves look larger as they come nearer.
                double wave = tiled_fbm(x / (6.0 + 30.0 * t), (y - horizon) / (1.0 + 6.0 * t), 256, 3, seed + 7);
                c = scaled(c, 0.85 + 0.3 * wave);
                // The glitter fades sideways from sun_x, over 20 pixels at the horizon and up to
                // 140 at the bottom, which makes a widening path of light.
                double glitter = std::exp(-std::abs(x - sun_x) / (20.0 + 120.0 * t));
                // The sun's colour goes on the crests alone, and grows from nothing at 0.6.
                if (wave > 0.6)
                    c = mix(c, sun, glitter * (wave - 0.6) * 2.0);
            }
            p.set(x, y, c);
        }
}

// A carrier seen from abeam, its deck at y, bow to the right.
static void carrier_silhouette(picture& p, int32_t x, int32_t y, int32_t length, uint32_t c)
{
    // Hull depth follows the length: 250 pixels give 11, 200 give 9.
    int32_t hull = length / 22;
    // The hull is drawn in columns one pixel wide, so the stern stays upright while the bow can be
    // shaped column by column.
    for (int32_t i = 0; i < length; i++) {
        double t = i / static_cast<double>(length);
        // Over the last 12 per cent the deck rises by at most 2 pixels, since 0.12 * 20 = 2.4 is
        // cut to a whole number.
        int32_t top = y - (t > 0.88 ? static_cast<int32_t>((t - 0.88) * 20) : 0);
        // The keel line climbs over the last fifth. With a hull of 11 it ends 6 pixels higher,
        // which leaves the bow overhanging.
        int32_t bottom = y + hull - (t > 0.8 ? static_cast<int32_t>((t - 0.8) * hull * 3) : 0);
        // The max keeps each column at least two pixels high, even for a ship so short that its
        // hull depth comes to 0 or 1.
        fill_rect(p, x + i, top, x + i + 1, std::max(top + 2, bottom), c);
    }
    // The island: superstructure, mast and radar.
    int32_t ix = x + length * 58 / 100, w = length / 12;
    // Each tier stands on the one below it, as the bottom of one rectangle is the top of the last:
    // for a length of 250 they reach 15, 25 and 35 pixels above the deck.
    fill_rect(p, ix, y - length / 16, ix + w, y, c);
    fill_rect(p, ix + w / 4, y - length / 10, ix + w * 3 / 4, y - length / 16, c);
    fill_rect(p, ix + w / 2 - 1, y - length / 7, ix + w / 2 + 1, y - length / 10, c);
    fill_rect(p, ix + w / 2 - 1, y - length / 8, ix + w / 2 + 5, y - length / 8 + 1, c);
    fill_rect(p, ix + w, y - length / 14, ix + w + 3, y - length / 22, c);
    // Aircraft on deck.
    for (int32_t a = 0; a < 4; a++) {
        // The places come from the length: for 250 they start 31, 51, 72 and 93 pixels from the
        // stern, each 12 long, well clear of the island at 145.
        int32_t ax = x + length / 8 + a * length / 12;
        fill_rect(p, ax, y - 3, ax + length / 20, y, c);
        fill_rect(p, ax + length / 40, y - 6, ax + length / 40 + 2, y - 3, c);
    }
}

// Worn wood, the grain along x.
static void wood(picture& p, uint32_t seed)
{
    for (int32_t y = 0; y < p.height; y++)
        for (int32_t x = 0; x < p.width; x++) {
            // Noise is stretched far more along x than along y, 160 pixels against 6, and that
            // turns it into long streaks.
            double grain = tiled_fbm(x / 160.0, y / 6.0, 64, 4, seed);
            uint32_t c = mix(0x4A2E18, 0x7A5030, grain);
            // Slow bands of shade run down the picture between 0.8 and 1.0; adding the grain to
            // the angle bends them so that they don't look ruled.
            p.set(x, y, scaled(c, 0.9 + 0.1 * std::sin(y * 0.08 + grain * 6)));
        }
}

// A map laid on a wooden table: sea, coasts, grid lines.
static void map_table(picture& p, uint32_t seed)
{
    // The table has to come first, as the map is painted over it. The map's place is fixed, and
    // with its shadow it needs a picture at least 622 by 430.
    wood(p, seed);
    int32_t x0 = 24, y0 = 24, x1 = 616, y1 = 424;
    fill_rect(p, x0 + 6, y0 + 6, x1 + 6, y1 + 6, 0x26160C);     // its shadow
    for (int32_t y = y0; y < y1; y++)
        for (int32_t x = x0; x < x1; x++) {
            // One noise value stands for the height of the ground: below 0.47 is sea, up to 0.49 a
            // strip of shore, and above that land, whose colour is fully changed from 0.69 on.
            double h = tiled_fbm(x / 150.0, y / 150.0, 16, 5, seed + 3);
            uint32_t c;
            if (h < 0.47)
                c = mix(0x2C5A78, 0x4A86A0, h / 0.47);
            else if (h < 0.49)
                c = 0xC8B888;
            else
                c = mix(0x7A9A58, 0xB09060, std::min(1.0, (h - 0.49) * 5));
            double paper = hash01(x, y, seed) * 0.06;
            // A quarter of cream over sea and land alike makes them look printed on the same
            // paper.
            p.set(x, y, scaled(mix(c, 0xE8DCC0, 0.25), 0.94 + paper));
        }
    // The grid starts on the map's own edge with a line every 48 pixels. It is blended, not
    // filled, so that coasts still show through.
    for (int32_t gx = x0; gx < x1; gx += 48)
        blend_rect(p, gx, y0, gx + 1, y1, 0x283848, 0.35);
    for (int32_t gy = y0; gy < y1; gy += 48)
        blend_rect(p, x0, gy, x1, gy + 1, 0x283848, 0.35);
    // The border lies in the 3 pixels outside the map, so it hides none of it.
    bevel(p, x0 - 3, y0 - 3, x1 + 3, y1 + 3, 3, 0xD8CCA8, false);
}

// Steel plates with rivets and weld seams.
static void steel(picture& p, uint32_t tone, uint32_t seed)
{
    for (int32_t y = 0; y < p.height; y++)
        for (int32_t x = 0; x < p.width; x++) {
            double n = tiled_fbm(x / 40.0, y / 40.0, 32, 4, seed);
            // x / 3 is a whole-number division: three neighbouring pixels share one value, which
            // gives short brush marks along x.
            double brush = hash01(x / 3, y, seed) * 0.05;
            p.set(x, y, scaled(tone, 0.8 + 0.35 * n + brush));
        }
    // Plates are 160 by 120. Each draws a dark line and a light one beside it along its top and
    // left, and the pair reads as a groove.
    for (int32_t y = 0; y < p.height; y += 120)
        for (int32_t x = 0; x < p.width; x += 160) {
            fill_rect(p, x, y, x + 160, y + 1, scaled(tone, 0.45));
            fill_rect(p, x, y + 1, x + 160, y + 2, scaled(tone, 1.3));
            fill_rect(p, x, y, x + 1, y + 120, scaled(tone, 0.45));
            fill_rect(p, x + 1, y, x + 2, y + 120, scaled(tone, 1.3));
            // Seven rivets to a plate, at 8, 32 and so on to 152. The dark disc goes down first,
            // one pixel lower and to the right, and shows as the shadow of the light one.
            for (int32_t r = 8; r < 160; r += 24) {
                fill_disc(p, x + r + 1, y + 7, 2.2, scaled(tone, 0.5));
                fill_disc(p, x + r, y + 6, 2.0, scaled(tone, 1.35));
            }
        }
}

// A flight deck from above: dark non-skid with its painted lines, seen along its length.
static void deck(picture& p, uint32_t seed)
{
    for (int32_t y = 0; y < p.height; y++)
        for (int32_t x = 0; x < p.width; x++) {
            double n = tiled_fbm(x / 30.0, y / 30.0, 64, 4, seed);
            uint32_t c = scaled(0x4A4E52, 0.8 + 0.35 * n + hash01(x, y, seed) * 0.08);
            // The landing area's edges and its dashed centre line, a little angled.
            double u = x - 420 - (y - 240) * 0.3;
            // u is the sideways distance from the centre line, which crosses x = 420 at row 240
            // and moves 0.3 pixels right with each row down. Dashes are 24 rows long with gaps of
            // 24.
            if (std::abs(u) < 3 && (y / 24) % 2 == 0)
                c = mix(c, 0xE8E8E0, 0.85);
            if (std::abs(std::abs(u) - 140) < 3)
                c = mix(c, 0xE8E8E0, 0.8);
            // Yellow lines flank the left edge line alone, from 6 to 10 pixels on either side of
            // it.
            if (std::abs(u + 140) < 10 && std::abs(u + 140) > 6)
                c = mix(c, 0xE0C040, 0.8);
            // Tyre marks.
            if (std::abs(u - 20) < 30 && tiled_noise(u / 3.0, y / 60.0, 64, seed + 5) > 0.7)
                c = scaled(c, 0.8);
            p.set(x, y, c);
        }
    // Tie-down points.
    for (int32_t y = 20; y < p.height; y += 40)
        for (int32_t x = 20; x < p.width; x += 40)
            fill_disc(p, x, y, 1.6, 0x2A2C2E);
}

// Velvet in a frame with a medal on its ribbon.
static void medal_case(picture& p, uint32_t ribbon_a, uint32_t ribbon_b, uint32_t seed)
{
    for (int32_t y = 0; y < p.height; y++)
        for (int32_t x = 0; x < p.width; x++) {
            double n = tiled_fbm(x / 8.0, y / 8.0, 128, 2, seed);
            // Light falls off from a point at 320, 200: full there and half at 420 pixels away.
            // The 0.2 added below keeps the corners from going black.
            double light = 1.0 - 0.5 * std::hypot(x - 320.0, y - 200.0) / 420.0;
            p.set(x, y, scaled(0x30203C, (0.75 + 0.35 * n) * light + 0.2));
        }
    // The frame is drawn over the velvet's outer 14 pixels, so it has to follow the loop.
    bevel(p, 0, 0, p.width, p.height, 14, 0x8A6A30, false);
    for (int32_t y = 90; y < 240; y++)
        for (int32_t x = 290; x < 350; x++) {
            // The ribbon's 60 columns make six stripes of 10, starting on the left with ribbon_b
            // and ending with ribbon_a.
            int32_t stripe = (x - 290) / 10;
            uint32_t c = stripe % 2 ? ribbon_a : ribbon_b;
            // The sine darkens the cloth in narrow folds, between 0.7 and 1.0 of its colour.
            p.set(x, y, scaled(c, 0.85 + 0.15 * std::sin((x - 290) * 0.6)));
        }
    // The medal's shadow: two pixels off its centre and two wider in radius, so a dark edge stays
    // visible after the medal covers it.
    fill_disc(p, 322, 292, 52, 0x3A2A10);
    // This box has to hold the whole disc of radius 50 round 320, 290; pixels outside the disc are
    // skipped and keep the velvet and the shadow.
    for (int32_t y = 236; y < 348; y++)
        for (int32_t x = 266; x < 376; x++) {
            double dx = x - 320.0, dy = y - 290.0, d = std::hypot(dx, dy);
            if (d > 50)
                continue;
            // Light comes from the upper left. At the rim -dx - dy reaches about 71, that is 50
            // times the root of 2, so lit runs from 0.2 to 1.0.
            double lit = 0.6 + 0.4 * (-dx - dy) / 71.0;
            // The outer 7 pixels are the rim. The face inside is shaded the opposite way, brighter
            // to the lower right, which makes it look sunken.
            uint32_t c = d > 43 ? scaled(0xD8A840, lit + 0.2) : scaled(0xC89830, 0.9 + 0.3 * (dx + dy) / 71.0);
            double angle = std::atan2(dy, dx);
            double star = 0.5 + 0.5 * std::cos(5 * angle);
            // cos(5 * angle) peaks five times round the circle, so the star's outline swings
            // between 18 and 32 pixels from the centre and has five points.
            if (d < 18 + 14 * star)
                c = scaled(0xF0D070, lit + 0.1);
            p.set(x, y, c);
        }
}

// Pictures that share a look. Slots of names left out in the table are null, and look_of skips
// them; a family holds at most eight names.
struct backdrop_family {
    const char* names[8];
    int32_t look;
};
enum : int32_t { look_sea, look_night_sea, look_air, look_land, look_weather, look_map, look_steel, look_deck, look_medal, look_board };
static constexpr backdrop_family families[] = {
    {{"main.bmp"}, look_sea},
    {{"exit.bmp"}, look_night_sea},
    {{"qstart2.bmp", "qs2_air.bmp", "MISatoa.bmp", "MISadef.bmp"}, look_air},
    {{"qs2_gnd.bmp", "MISatog.bmp", "MISstrat.bmp", "MISrecon.bmp"}, look_land},
    {{"qssetup.bmp"}, look_weather},
    {{"warzone2.bmp", "CAMPbar.bmp", "command.bmp", "cyprus.lbm", "MISanti.bmp"}, look_map},
    {{"combat.bmp", "mission.bmp", "dev.lbm"}, look_steel},
    {{"training.bmp", "TRatoa.bmp", "TRatog.bmp", "TRhand.bmp", "TRspec.bmp", "tutorial.bmp"}, look_deck},
    {{"promo001.bmp", "medal_1.bmp", "medal_2.bmp", "medal_3.bmp", "medal_4.bmp", "medal_5.bmp", "medal_6.bmp"}, look_medal},
    {{"topten.lbm"}, look_board},
};

// Finds the look by exact name, case included. A name in no family gets the steel plates, so a new
// screen still has a backdrop.
static int32_t look_of(const char* name)
{
    for (const backdrop_family& f : families)
        for (const char* n : f.names)
            if (n && std::strcmp(n, name) == 0)
                return f.look;
    return look_steel;
}

// Hashes the name, byte by byte, into the noise seed. The same name gives the same picture on each
// run, while screens of one family differ from each other.
static uint32_t seed_of(const char* name)
{
    uint32_t h = 2166136261u;
    for (const char* c = name; *c; c++)
        h = (h ^ static_cast<uint8_t>(*c)) * 16777619u;
    return h;
}

// Rolling ground to the horizon under a hazy sky.
static void land(picture& p, int32_t horizon, uint32_t seed)
{
    // Used here for its sky: the sea it paints below the horizon is wholly covered by the fields
    // further down.
    sky_and_sea(p, horizon, 0x3A6AA8, 0xC8D8E8, 0x5A7048, 0x3A5A2A, 420, 0xFFF0C0, seed);
    for (int32_t x = 0; x < p.width; x++) {
        // The noise is sampled at a fixed second coordinate, so each column has one height and the
        // hills form an unbroken outline above the horizon.
        double ridge = horizon - 18 - 30 * tiled_fbm(x / 120.0, 0.5, 16, 4, seed + 9);
        for (int32_t y = static_cast<int32_t>(ridge); y < horizon; y++)
            p.set(x, y, mix(0x6A7A90, 0x8090A0, (y - ridge) / 40.0));
    }
    for (int32_t y = horizon; y < p.height; y++)
        for (int32_t x = 0; x < p.width; x++) {
            double t = (y - horizon) / static_cast<double>(p.height - horizon);
            // The noise is divided by sizes that grow with t, so fields look small and flat far
            // off and large near by. The extra term with 0.3 slants their borders.
            double fields = tiled_fbm(x / (12.0 + 90 * t) + 0.3 * (y - horizon) / (3.0 + 45 * t),
                                      (y - horizon) / (3.0 + 45 * t), 64, 2, seed + 11);
            uint32_t c = fields < 0.45 ? 0x5A7A38 : fields < 0.55 ? 0x8A8A48 : 0x4A6A30;
            // Distance haze: at the horizon the ground has the haze colour alone, and a quarter of
            // the way down it is clear.
            c = mix(0x8898A0, c, std::min(1.0, t * 4));
            // Grain comes in blocks of 2 by 2 pixels and is multiplied by t, so it vanishes
            // towards the horizon.
            p.set(x, y, scaled(c, 0.85 + 0.3 * hash01(x / 2, y / 2, seed) * t));
        }
}

// Cloud masses over the whole sky; heavier and darker with weight.
static void clouds(picture& p, double weight, uint32_t seed)
{
    // Blends over what is already there, so the sky must be painted before this is called. All
    // rows are covered, those below the horizon too.
    for (int32_t y = 0; y < p.height; y++)
        for (int32_t x = 0; x < p.width; x++) {
            double n = tiled_fbm(x / 140.0, y / 70.0, 16, 5, seed);
            // Weight lowers the noise level at which cloud begins: 0.55 for weight 0 and solid
            // from about 0.88, but 0.30 and solid from about 0.63 for weight 1.
            double a = std::clamp((n - 0.55 + 0.25 * weight) * 3.0, 0.0, 1.0);
            uint32_t cloud = mix(0xF4F4F8, 0x6A707A, std::clamp(weight * 0.6 + (0.6 - n), 0.0, 1.0));
            p.set(x, y, mix(p.at(x, y), cloud, a));
        }
}

// Picks and runs the painter for a screen. The places given below are fixed pixels, not shares of
// the picture's size.
static void backdrop(picture& p, const char* name)
{
    uint32_t seed = seed_of(name);
    switch (look_of(name)) {
    case look_sea:
        sky_and_sea(p, 300, 0x1A3E78, 0xE8B890, 0x3A5878, 0x0E2A48, 470, 0xFFE0A0, seed);
        // The deck is at 296, just above the horizon at 300, and the hull is 11 deep, so the ship
        // sits across the horizon line.
        carrier_silhouette(p, 330, 296, 250, 0x1C2230);
        break;
    case look_night_sea:
        sky_and_sea(p, 320, 0x04081A, 0x1E2844, 0x1A2438, 0x060C18, 200, 0x8890A8, seed);
        // The disc stands at x = 200, the same as the sun_x passed above, so the glitter on the
        // water lies straight below it.
        fill_disc(p, 200, 110, 22, 0xE8E4D0);
        for (int32_t s = 0; s < 120; s++) {
            // The second argument, 1, 2 or 3, draws separate values for a star's column, row and
            // brightness. Rows are scaled to 280, above the horizon at 320.
            int32_t sx = static_cast<int32_t>(hash01(s, 1, seed) * 640), sy = static_cast<int32_t>(hash01(s, 2, seed) * 280);
            p.set(sx, sy, mix(p.at(sx, sy), 0xFFFFFF, 0.3 + 0.6 * hash01(s, 3, seed)));
        }
        carrier_silhouette(p, 380, 318, 200, 0x080A10);
        break;
    case look_air:
        // With the horizon at 420 the picture is nearly all sky, and weight 0 leaves the clouds
        // light and broken.
        sky_and_sea(p, 420, 0x1E4A8A, 0xB8CCE0, 0x5A7890, 0x3A5A78, 500, 0xFFF4D0, seed);
        clouds(p, 0.0, seed);
        break;
    case look_land:
        land(p, 210, seed);
        break;
    case look_weather:
        sky_and_sea(p, 400, 0x3A4A60, 0xA0A8B0, 0x4A5A68, 0x2A3A48, 300, 0xD0D0C8, seed);
        clouds(p, 0.6, seed);
        break;
    case look_map:
        map_table(p, seed);
        break;
    case look_deck:
        deck(p, seed);
        break;
    case look_medal: {
        // The seed varies the ribbon without one colour channel running into the next: at most a
        // becomes 0xB08060 (four steps) and b 0xC8C0D0 (two steps).
        uint32_t a = 0xB02020 + (seed % 5) * 0x001810, b = 0xE8E0D0 - (seed % 3) * 0x101000;
        medal_case(p, a, b, seed);
        break;
    }
    case look_board:
        // An honours board: dark panel in a gilt frame, its heading and ten ruled lines.
        wood(p, seed);
        fill_rect(p, 60, 40, 580, 440, 0x22180E);
        bevel(p, 60, 40, 580, 440, 6, 0x9A7A40, false);
        // Dark letters first and gold ones two pixels up and to the left of them, so the dark copy
        // shows as a shadow.
        draw_text(p, "TOP TEN", 320 - text_width("TOP TEN", 3) / 2 + 2, 66, 3, 0x0A0604);
        draw_text(p, "TOP TEN", 320 - text_width("TOP TEN", 3) / 2, 64, 3, 0xD8B860);
        for (int32_t line = 0; line < 10; line++)
            blend_rect(p, 90, 128 + line * 30, 550, 129 + line * 30, 0xD8B860, 0.35);
        break;
    default:
        // Reached by the steel look, which is also what unlisted names get; dev.lbm has a tone of
        // its own.
        steel(p, look_of(name) == look_steel && std::strcmp(name, "dev.lbm") == 0 ? 0x606468 : 0x4E5660, seed);
        break;
    }
}

// ---- Buttons ----

enum : int32_t { icon_lamp, icon_back, icon_home, icon_tick, icon_cross, icon_power, icon_up, icon_down, icon_plate };

// How a button looks when its name begins with prefix: the icon drawn on it and the colour of its
// face before any lighting up.
struct button_style {
    const char* prefix;
    int32_t icon;
    uint32_t face;
};
// No prefix here begins another, so at most one matches a name and the order doesn't decide. The
// first entry is also the one for names that match none.
static constexpr button_style button_styles[] = {
    {"Butt_", icon_lamp, 0x5A5E66}, {"ButL_", icon_back, 0x4A5A72}, {"ButH_", icon_home, 0x4A6A5A},
    {"Tick_", icon_tick, 0x4A6A48}, {"Cross_", icon_cross, 0x724A44}, {"Exit_", icon_power, 0x6A4A4A},
    {"SbutU", icon_up, 0x5A5E66},   {"SbutD", icon_down, 0x5A5E66},   {"backbaca", icon_back, 0x4A5A72},
    {"devback", icon_back, 0x4A5A72}, {"retemp", icon_plate, 0x505660},
};

// The lit form of a button is known by its name alone; either piece of text may stand anywhere in
// it, in this exact case.
static bool lit_name(const std::string& name)
{
    return name.find("_OV") != std::string::npos || name.find("lit") != std::string::npos;
}

// The text of a word picture, or none.
static const char* word_of(const std::string& name)
{
    // The dot in the search ties the word to the end of the base name. QSinv.bmp is named outright
    // because its small i would not match.
    if (name.find("Inv.") != std::string::npos || name == "QSinv.bmp")
        return "Invincible";
    if (name.find("Inf.") != std::string::npos)
        return "Infinite weapons";
    if (name.find("Rand.") != std::string::npos)
        return "Random";
    return nullptr;
}

static void icon(picture& p, int32_t kind, uint32_t ink)
{
    double w = p.width, h = p.height, cx = w / 2, cy = h / 2, s = std::min(w, h) * 0.32, line = std::max(2.0, s / 4);
    switch (kind) {
    case icon_lamp:
        // Painted from back to front: shadow, lamp, then a small highlight to the upper left.
        fill_disc(p, cx + 1, cy + 1, s * 0.85, scaled(ink, 0.2));
        fill_disc(p, cx, cy, s * 0.8, ink);
        fill_disc(p, cx - s * 0.25, cy - s * 0.25, s * 0.25, mix(ink, 0xFFFFFF, 0.6));
        break;
    case icon_back:
        draw_line(p, cx - s, cy, cx + s, cy, line, ink);
        draw_line(p, cx - s, cy, cx - s * 0.3, cy - s * 0.7, line, ink);
        draw_line(p, cx - s, cy, cx - s * 0.3, cy + s * 0.7, line, ink);
        break;
    case icon_home:
        draw_line(p, cx - s, cy, cx, cy - s, line, ink);
        draw_line(p, cx, cy - s, cx + s, cy, line, ink);
        fill_rect(p, static_cast<int32_t>(cx - s * 0.65), static_cast<int32_t>(cy), static_cast<int32_t>(cx + s * 0.65),
                  static_cast<int32_t>(cy + s * 0.9), ink);
        // The door has to follow the walls, since it is a darker patch on top of them.
        fill_rect(p, static_cast<int32_t>(cx - s * 0.15), static_cast<int32_t>(cy + s * 0.3), static_cast<int32_t>(cx + s * 0.15),
                  static_cast<int32_t>(cy + s * 0.9), scaled(ink, 0.3));
        break;
    case icon_tick:
        draw_line(p, cx - s, cy, cx - s * 0.3, cy + s * 0.7, line * 1.3, ink);
        draw_line(p, cx - s * 0.3, cy + s * 0.7, cx + s, cy - s * 0.8, line * 1.3, ink);
        break;
    case icon_cross:
        draw_line(p, cx - s * 0.8, cy - s * 0.8, cx + s * 0.8, cy + s * 0.8, line * 1.3, ink);
        draw_line(p, cx - s * 0.8, cy + s * 0.8, cx + s * 0.8, cy - s * 0.8, line * 1.3, ink);
        break;
    case icon_power:
        // Angles run clockwise from the top, hence sin for x and minus cos for y. Going from 40 to
        // 320 degrees leaves a gap of 80 at the top for the upright stroke.
        for (int32_t a = 40; a <= 320; a += 4) {
            double r = a * pi / 180;
            fill_disc(p, cx + std::sin(r) * s * 0.85, cy - std::cos(r) * s * 0.85, line / 2, ink);
        }
        draw_line(p, cx, cy - s * 1.05, cx, cy - s * 0.1, line, ink);
        break;
    case icon_up:
    case icon_down: {
        double d = kind == icon_up ? 1 : -1;
        for (int32_t y = 0; y < p.height; y++)
            for (int32_t x = 0; x < p.width; x++) {
                // Flipping the sign of u lets one test draw both arrows. The width is nothing at u
                // = -0.6 s and grows to the other end; the 0.5 measures from pixel centres.
                double u = (y + 0.5 - cy) * d, v = std::abs(x + 0.5 - cx);
                if (u < s * 0.6 && u > -s * 0.6 && v < (u + s * 0.6) * 0.8)
                    p.set(x, y, ink);
            }
        break;
    }
    default: {
        // A framed plate: a small sky-and-sea scene, for the tutorial's picture buttons.
        picture scene(p.width - 12, p.height - 12);
        // The scene is 12 pixels smaller each way and is copied in 6 from the edges, leaving the
        // face and bevel as its frame. The button must therefore be larger than 12 on both sides.
        sky_and_sea(scene, scene.height * 6 / 10, 0x2A5A98, 0xC8D8E8, 0x4A6A88, 0x1E3A58, scene.width * 0.7, 0xFFF0C0, 5);
        for (int32_t y = 0; y < scene.height; y++)
            for (int32_t x = 0; x < scene.width; x++)
                p.set(x + 6, y + 6, scene.at(x, y));
        break;
    }
    }
}

// A small scene of a weather or a time of day, with its word.
static bool scene_button(picture& p, const std::string& name)
{
    // A cloud value below 0 means an open sky with the sun's disc drawn; from 0 upwards it is the
    // weight passed to clouds.
    static constexpr struct {
        const char* word;
        uint32_t zenith, haze, sea, sun;
        double cloud;
    } scenes[] = {
        {"Clear", 0x2A62B0, 0xB8D4EC, 0x2A5A88, 0xFFF4C0, -1}, {"Cloudy", 0x5A7090, 0xB0BCC8, 0x3A5A78, 0xE8E8E0, 0.3},
        {"Overcast", 0x6A7480, 0xA0A8B0, 0x4A5A68, 0xC8C8C0, 0.7}, {"Rain", 0x4A5460, 0x808890, 0x3A4A58, 0xA8A8A8, 0.8},
        {"Storm", 0x2A3038, 0x5A6068, 0x1E2A34, 0x808890, 1.0},    {"Day", 0x2A62B0, 0xB8D4EC, 0x2A5A88, 0xFFF4C0, -1},
        {"Dawn", 0x3A4A80, 0xF0B890, 0x3A4A68, 0xFFD0A0, -1},      {"Dusk", 0x2A2A5A, 0xE89060, 0x2A3048, 0xFFA060, -1},
        {"Night", 0x04081A, 0x18203A, 0x080E1C, 0x9098B0, -1},
        // The quick-start weather by its own words.
        {"Light", 0x3A6AB0, 0xB8CCE0, 0x2A5A88, 0xF8F0C8, 0.2},   {"Patchy", 0x4A6A9A, 0xB0C0D0, 0x325A80, 0xF0ECD8, 0.4},
        {"Broken", 0x5A6E8A, 0xA8B4C0, 0x3A5674, 0xE0E0D8, 0.6},  {"Snow", 0x8A929C, 0xD8DCE0, 0x6A7A88, 0xF0F0F0, 0.8},
        {"Heavy", 0x3A4250, 0x707884, 0x2A3644, 0x989898, 0.9},   {"Blizrd", 0xA0A8B0, 0xE8ECF0, 0x7A8694, 0xFFFFFF, 1.0},
    };
    std::string base = name.substr(0, name.find('.'));
    for (const auto& sc : scenes) {
        // The whole base name has to equal the word. Nothing is painted before a match, so the
        // caller can go on with the same picture when this returns false.
        if (base != sc.word)
            continue;
        // Places are shares of the button's size and the seeds are fixed, so scenes of one size
        // have the same waves and differ by colours, cloud and word.
        sky_and_sea(p, p.height * 7 / 10, sc.zenith, sc.haze, sc.sea, scaled(sc.sea, 0.6), p.width * 0.78, sc.sun, 17);
        if (sc.cloud >= 0)
            clouds(p, sc.cloud, 23);
        else
            fill_disc(p, p.width * 0.78, p.height * 0.4, p.height * 0.16, sc.sun);
        bevel(p, 0, 0, p.width, p.height, 2, 0x808890, false);
        int32_t tx = 8, ty = (p.height - 18) / 2;
        draw_text(p, sc.word, tx + 1, ty + 1, 2, 0x101418);
        draw_text(p, sc.word, tx, ty, 2, 0xF4F0E0);
        return true;
    }
    return false;
}

// Paints a button by the first rule that fits its name: a word plate, then a weather or time of
// day, then a face with an icon. The first two return early and take no notice of lit.
picture menu_button_art(const menu_button_picture& b)
{
    std::string name = b.name;
    picture p(b.width, b.height, 0x505660);
    bool lit = lit_name(name);
    if (const char* word = word_of(name)) {
        // A plate with the word, the ends bevelled.
        for (int32_t y = 0; y < p.height; y++)
            for (int32_t x = 0; x < p.width; x++)
                p.set(x, y, scaled(mix(b.colour, 0x40444C, 0.5), 1.15 - 0.4 * y / p.height));
        // The bevel goes on after the shading, which sets all pixels, and uses the same half-grey
        // colour so that the ends match the plate.
        bevel(p, 0, 0, p.width, p.height, 3, mix(b.colour, 0x40444C, 0.5), false);
        int32_t tx = (p.width - text_width(word, 2)) / 2, ty = (p.height - 18) / 2;
        draw_text(p, word, tx + 2, ty + 2, 2, 0x101418);
        draw_text(p, word, tx, ty, 2, 0xF0E8C0);
        return p;
    }
    if (scene_button(p, name))
        return p;
    // Starts at the lamp style, so a name that no prefix fits still gets a face and an icon.
    const button_style* style = &button_styles[0];
    for (const button_style& s : button_styles)
        if (name.starts_with(s.prefix))
            style = &s;
    uint32_t face = lit ? mix(style->face, 0xFFE0A0, 0.45) : style->face;
    // Shading falls along the diagonal, from 1.15 in the upper left corner to about 0.8 in the
    // lower right.
    for (int32_t y = 0; y < p.height; y++)
        for (int32_t x = 0; x < p.width; x++)
            p.set(x, y, scaled(face, 1.15 - 0.35 * (x + y) / static_cast<double>(p.width + p.height)));
    // The bevel is a twelfth of the smaller side, but at least 2 pixels: 48 gives 4.
    int32_t edge = std::max(2, std::min(p.width, p.height) / 12);
    bevel(p, 0, 0, p.width, p.height, edge, face, false);
    uint32_t ink = lit ? 0xFFF8D8 : 0xD8DCE0;
    // A lamp shows its state by its own colour, amber when lit and dull red when not, instead of
    // the common ink.
    if (style->icon == icon_lamp)
        ink = lit ? 0xFFC040 : 0x6A3020;
    icon(p, style->icon, ink);
    // Comes last so that the bright top row lies over the bevel.
    if (lit)
        for (int32_t x = 0; x < p.width; x++)
            for (int32_t y = 0; y < 1; y++)
                p.set(x, y, 0xFFF0C0);
    return p;
}

// ---- Screens ----

static void paint_button_art(picture& p, const char* name, int32_t x, int32_t y)
{
    // Looks the button up by name and copies it in; an unknown name paints nothing. The copy is
    // cut off at the right and bottom edges, so x and y must not be negative.
    for (const menu_button_picture& b : menu_button_pictures) {
        if (std::strcmp(b.name, name) != 0)
            continue;
        picture button = menu_button_art(b);
        for (int32_t row = 0; row < button.height; row++)
            for (int32_t column = 0; column < button.width; column++)
                if (x + column < p.width && y + row < p.height)
                    p.set(x + column, y + row, button.at(column, row));
    }
}

static void caption(picture& p, const char* text, int32_t x, int32_t y)
{
    draw_text(p, text, x + 2, y + 2, 2, 0x0C0E12);
    draw_text(p, text, x, y, 2, menu_caption_colour);
}

picture menu_screen_art(const menu_screen_picture& s)
{
    // The order matters from here on: backdrop, shaded strips, panels, then texts and buttons,
    // each lying on the ones before.
    picture p(menu_picture_width, menu_picture_height);
    backdrop(p, s.name);
    // A shaded strip under the menu's buttons and captions so that they read on any backdrop.
    for (const menu_caption& c : s.captions) {
        if (!c.text)
            continue;
        int32_t right = c.x + text_width(c.text, 2) + 16;
        // A caption at caption_x has a lamp painted at the left edge, so its strip starts at 0;
        // other strips start 8 pixels before the text. The strip runs 16 past the text's end.
        blend_rect(p, c.x == caption_x ? 0 : c.x - 8, c.y, right, c.y + 49, 0x0C1018, 0.55);
        blend_rect(p, c.x - 8, c.y + 47, right, c.y + 48, 0xC0A060, 0.5);
    }
    // The panels the screens' texts and lists are drawn into.
    if (std::strncmp(s.name, "TR", 2) == 0) {
        // The bevel lies in the 2 pixels outside the shaded panel. The test heeds case, so
        // training.bmp gets no panel.
        blend_rect(p, 325, 62, 581, 182, 0x0C1018, 0.7);
        bevel(p, 323, 60, 583, 184, 2, 0x808890, true);
    }
    if (std::strcmp(s.name, "CAMPbar.bmp") == 0 || std::strcmp(s.name, "command.bmp") == 0) {
        blend_rect(p, 326, 62, 630, 392, 0x0C1018, 0.7);
        bevel(p, 324, 60, 632, 394, 2, 0x808890, true);
    }
    // A second pass over the captions, made once all strips and panels are down, so that no
    // shading falls over a text or lamp already drawn.
    for (const menu_caption& c : s.captions) {
        if (!c.text)
            continue;
        caption(p, c.text, c.x, c.y + caption_dy);
        if (c.x == caption_x)
            paint_button_art(p, "Butt_IN.bmp", 0, c.y);
    }
    for (int32_t i = 0; i < max_painted_buttons; i++)
        if (s.buttons[i].picture)
            paint_button_art(p, s.buttons[i].picture, s.buttons[i].x, s.buttons[i].y);
    if (std::strcmp(s.name, "main.bmp") == 0) {
        draw_text(p, "SKARN", 371, 41, 8, 0x0C1420);
        draw_text(p, "SKARN", 368, 38, 8, 0xF4EED8);
        draw_text(p, "CARRIER STRIKE", 392, 118, 2, 0xE8D8B0);
    }
    return p;
}

// ---- Loading and start-up ----

picture loading_picture_art()
{
    picture p(loading_picture_width, loading_picture_height);
    sky_and_sea(p, 330, 0x0A1430, 0x5A4A6A, 0x1A2438, 0x080E1C, 520, 0xE8A070, 41);
    carrier_silhouette(p, 120, 326, 300, 0x0A0C14);
    // The panel leaves a margin of 10 pixels at the sides and 9 above and below a dot placed at
    // 380, 49.
    fill_rect(p, 370, 40, 370 + loading_dot_width + 20, 49 + loading_dot_height + 9, 0x10141C);
    bevel(p, 370, 40, 370 + loading_dot_width + 20, 49 + loading_dot_height + 9, 2, 0x707880, true);
    const char* text = "LOADING";
    draw_text(p, text, (loading_picture_width - text_width(text, 3)) / 2 + 2, 202, 3, 0x0A0C14);
    draw_text(p, text, (loading_picture_width - text_width(text, 3)) / 2, 200, 3, menu_caption_colour);
    return p;
}

picture loading_dot_art(int32_t dot)
{
    picture p(loading_dot_width, loading_dot_height);
    // Dots are numbered 0 to 5, from green to yellow: dot 3 is 0.6 of the way.
    double heat = dot / 5.0;
    uint32_t c = mix(0x40A040, 0xF0D040, heat);
    for (int32_t y = 0; y < p.height; y++)
        for (int32_t x = 0; x < p.width; x++) {
            // Distance to the nearest side, counted as 1 on all four outermost rows and columns.
            // Those are shaded to 0.75 and the ones from 2 inwards are full.
            double edge = std::min({x + 1.0, y + 1.0, p.width - x + 0.0, p.height - y + 0.0});
            p.set(x, y, scaled(c, std::min(1.0, 0.5 + 0.25 * edge) * (1.1 - 0.3 * y / p.height)));
        }
    return p;
}

picture start_up_picture_art()
{
    picture p(start_up_picture_width, start_up_picture_height);
    sky_and_sea(p, 300, 0x081838, 0xC08070, 0x2A3450, 0x0A1426, 283, 0xFFC890, 43);
    carrier_silhouette(p, 60, 297, 180, 0x0C1018);
    const char* caption = "SKARN";
    int32_t x = (start_up_picture_width - text_width(caption, 6)) / 2;
    draw_text(p, caption, x + 3, 263, 6, 0x080A10);
    draw_text(p, caption, x, 260, 6, 0xF4EED8);
    const char* loading = "LOADING";
    draw_text(p, loading, (start_up_picture_width - text_width(loading, 2)) / 2, 340, 2, menu_caption_colour);
    return p;
}

picture globe_picture_art(int32_t frame)
{
    // Starts wholly see-through; pixels outside the disc are skipped below and stay so.
    picture g(globe_picture_width, globe_picture_height, globe_transparent);
    constexpr double cx = globe_picture_width / 2.0, cy = globe_picture_height / 2.0, radius = 23.0;
    for (int32_t y = 0; y < g.height; y++)
        for (int32_t x = 0; x < g.width; x++) {
            // Measured from pixel centres in units of the radius, so the globe's outline is where
            // r2 is 1.
            double dx = (x + 0.5 - cx) / radius, dy = (y + 0.5 - cy) / radius;
            double r2 = dx * dx + dy * dy;
            if (r2 > 1.0)
                continue;       // hard edge: nothing is blended with the see-through blue
            // On a ball of radius 1 this is how far the point stands towards the viewer. With dx
            // and dy it gives the surface direction that the light needs.
            double dz = std::sqrt(1.0 - r2);
            double light = std::clamp(0.25 + 0.85 * (-0.5 * dx - 0.4 * dy + 0.75 * dz), 0.15, 1.1);
            // Frame 0 is a dark, plain ball without land; the turning starts with frame 1.
            if (frame == 0) {
                g.set(x, y, scaled(0x14243A, 0.6 + 0.4 * light));
                continue;
            }
            double latitude = std::asin(std::clamp(-dy, -1.0, 1.0));
            // Half the ball's width at this row. The tiny lower limit prevents a division by zero
            // at the poles.
            double across = std::sqrt(std::max(1e-9, 1.0 - dy * dy));
            // The clamp keeps rounding from pushing asin out of its range. Each frame adds a
            // nineteenth of a turn, so frame 19 is a whole turn and leads on to frame 1 without a
            // jump.
            double longitude = std::asin(std::clamp(dx / across, -1.0, 1.0)) + frame * 2 * pi / 19;
            // A full turn is 8 units of u, the same 8 that is handed to tiled_fbm; change the two
            // together or a seam may show.
            double u = longitude / (2 * pi) * 8, v = (latitude / pi + 0.5) * 4;
            double h = tiled_fbm(u, v, 8, 4, 77);
            uint32_t c;
            // Beyond 1.25 radians, about 72 degrees north or south, the ground is ice whatever the
            // noise says.
            if (std::abs(latitude) > 1.25)
                c = 0xE8ECF0;
            else if (h > 0.52)
                c = mix(0x4A8A38, 0x9A8A50, std::min(1.0, (h - 0.52) * 6));
            else
                c = mix(0x103868, 0x1E5A98, h / 0.52);
            g.set(x, y, scaled(c, light));
        }
    return g;
}

} // namespace datagen
