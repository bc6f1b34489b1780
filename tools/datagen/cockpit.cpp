// tools/datagen/cockpit.cpp
#include "tools/datagen/cockpit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "tools/datagen/art.h"
#include "tools/datagen/bmp_writer.h"
#include "tools/datagen/bytes.h"

namespace datagen {

// Writes the cockpit's picture files for five display modes, each mode in its own folder.
// write_cockpit first writes the two name lists, then for each mode checks the total size, paints
// the panorama and draws the numbered control images by day and night, followed by the pointers.
// Sizes are given for 640 x 480 and scaled through the rounding done here, while presentable_art()
// chooses between pictures for players and the tests' flat ones. All pictures leave through
// save_indexed, so none may have more than 256 colours. A failure is remembered and returned at
// the end without stopping the rest.
static int32_t at_mode(int32_t v, float m)
{
    return static_cast<int32_t>(static_cast<double>(v) * static_cast<double>(m) + 0.5);
}

// ---- The image table ---------------------------------------------------------------------------

enum class image_kind { knob, toggle, push, lever, light, dial, strip, dot };

// A run of images of one control: count pictures from first, one per position.
struct image_group {
    int32_t first, count;
    image_kind kind;
    int32_t width, height;      // at 640 x 480: a switch its mouse area, a light its panel row
    uint32_t colour;            // a light's lit colour
};

constexpr uint32_t amber = 0xF0A020, green = 0x40E040, red = 0xF03020;

// The groups follow one another without gap or overlap from 0 to 337, each starting where the one
// before ends. A changed count therefore moves all later numbers, including those named directly
// in the code, such as 177, 320 and 324.
static constexpr image_group image_groups[] = {
    {0, 3, image_kind::knob, 21, 21, 0},      {3, 3, image_kind::knob, 21, 21, 0},
    {6, 13, image_kind::knob, 14, 15, 0},     {19, 13, image_kind::knob, 14, 16, 0},
    {32, 2, image_kind::push, 14, 16, 0},     {34, 2, image_kind::push, 14, 13, 0},
    {36, 13, image_kind::knob, 14, 16, 0},    {49, 13, image_kind::knob, 14, 16, 0},
    {62, 13, image_kind::knob, 14, 16, 0},    {75, 13, image_kind::knob, 22, 24, 0},
    {88, 13, image_kind::knob, 22, 24, 0},    {101, 4, image_kind::knob, 19, 21, 0},
    {105, 3, image_kind::toggle, 20, 20, 0},  {108, 2, image_kind::toggle, 20, 20, 0},
    {110, 2, image_kind::toggle, 19, 19, 0},  {112, 4, image_kind::knob, 21, 18, 0},
    {116, 2, image_kind::toggle, 23, 33, 0},  {118, 2, image_kind::push, 38, 27, 0},
    {120, 3, image_kind::toggle, 19, 18, 0},  {123, 3, image_kind::knob, 21, 20, 0},
    {126, 2, image_kind::push, 14, 14, 0},    {128, 13, image_kind::knob, 15, 16, 0},
    {141, 2, image_kind::toggle, 19, 19, 0},  {143, 2, image_kind::toggle, 19, 19, 0},
    {145, 2, image_kind::toggle, 19, 19, 0},  {147, 3, image_kind::toggle, 19, 22, 0},
    {150, 3, image_kind::toggle, 19, 22, 0},  {153, 3, image_kind::knob, 19, 19, 0},
    {156, 13, image_kind::knob, 19, 19, 0},   {169, 3, image_kind::toggle, 17, 24, 0},
    {172, 3, image_kind::toggle, 17, 24, 0},  {175, 4, image_kind::lever, 47, 52, 0},
    {179, 2, image_kind::toggle, 32, 27, 0},  {181, 3, image_kind::toggle, 26, 21, 0},
    {184, 10, image_kind::knob, 49, 35, 0},   {194, 16, image_kind::lever, 72, 66, 0},
    {210, 3, image_kind::toggle, 31, 30, 0},  {213, 3, image_kind::toggle, 23, 26, 0},
    {216, 2, image_kind::toggle, 23, 26, 0},
    // Lights: unlit, then lit (the AoA indexer lit low, medium, high).
    {218, 2, image_kind::light, 40, 13, amber}, {220, 2, image_kind::light, 40, 13, green},
    {222, 4, image_kind::light, 24, 11, green}, {226, 4, image_kind::light, 24, 11, amber},
    {230, 4, image_kind::light, 24, 11, red},   {234, 2, image_kind::light, 24, 16, red},
    {236, 2, image_kind::light, 24, 16, amber}, {238, 2, image_kind::light, 22, 8, amber},
    {240, 2, image_kind::light, 22, 8, amber},  {242, 2, image_kind::light, 22, 8, green},
    {244, 2, image_kind::light, 22, 8, red},    {246, 2, image_kind::light, 22, 8, green},
    {248, 2, image_kind::light, 22, 8, green},  {250, 2, image_kind::light, 22, 8, amber},
    {252, 2, image_kind::light, 22, 8, amber},  {254, 2, image_kind::light, 22, 8, green},
    {256, 2, image_kind::light, 22, 8, green},  {258, 2, image_kind::light, 22, 8, green},
    {260, 2, image_kind::light, 24, 12, green}, {262, 2, image_kind::light, 22, 8, green},
    {264, 2, image_kind::light, 22, 8, green},  {266, 2, image_kind::light, 22, 8, amber},
    {268, 2, image_kind::light, 22, 8, amber},  {270, 2, image_kind::light, 22, 8, amber},
    {272, 2, image_kind::light, 22, 8, amber},  {274, 2, image_kind::light, 22, 8, green},
    {276, 2, image_kind::light, 22, 8, green},  {278, 2, image_kind::light, 22, 8, amber},
    {280, 2, image_kind::light, 22, 8, red},    {282, 2, image_kind::light, 22, 8, red},
    {284, 2, image_kind::light, 24, 16, red},   {286, 2, image_kind::light, 24, 16, red},
    // The master mode and station buttons.
    {288, 2, image_kind::push, 16, 10, 0},    {290, 2, image_kind::push, 16, 10, 0},
    {292, 2, image_kind::push, 15, 12, 0},    {294, 2, image_kind::push, 16, 12, 0},
    {296, 2, image_kind::push, 16, 12, 0},    {298, 2, image_kind::push, 16, 12, 0},
    {300, 2, image_kind::push, 15, 11, 0},    {302, 2, image_kind::push, 15, 12, 0},
    {304, 2, image_kind::push, 15, 12, 0},
    {306, 2, image_kind::light, 14, 8, green},  {308, 2, image_kind::light, 14, 8, green},
    {310, 2, image_kind::light, 14, 8, green},  {312, 2, image_kind::light, 14, 8, amber},
    {314, 2, image_kind::light, 14, 8, green},  {316, 2, image_kind::light, 14, 8, green},
    {318, 2, image_kind::light, 16, 16, amber},
    // The displays' pressed push buttons.
    {320, 4, image_kind::push, 12, 12, 0},
    // The dials and the altimeter's digit strips (sized by the mode below).
    {324, 2, image_kind::dial, 0, 0, 0},      {326, 1, image_kind::strip, 0, 0, 0},
    {327, 10, image_kind::dot, 1, 1, 0},      {337, 1, image_kind::dial, 0, 0, 0},
};

static const image_group& group_of(int32_t n)
{
    // Image 200 is found in the lever group that starts at 194, which makes it position 6 of 16. A
    // number outside the table is treated as belonging to the first group.
    for (const image_group& g : image_groups)
        if (n >= g.first && n < g.first + g.count)
            return g;
    return image_groups[0];
}

// One side per mode, in the order of cockpit_rows; the dials take it as it stands and are not
// scaled by the multiplier.
static constexpr int32_t dial_sides[5] = {50, 63, 78, 90, 100};

cockpit_image_size cockpit_image_size_at(int32_t mode, int32_t n)
{
    const image_group& g = group_of(n);
    const float m = cockpit_rows[mode].multiplier;
    switch (g.kind) {
    case image_kind::dial:
        return {dial_sides[mode], dial_sides[mode]};
    case image_kind::strip: {
        // The drum window: A rows a digit, B wide; 0 to 9 and then 0 again.
        int32_t a = at_mode(5, m);
        // The digit height gets one more row once it is scaled above 5. A multiplier of 1 gives a
        // strip of 3 x 55, a multiplier of 2 gives 10 + 1 rows a digit and so 6 x 121.
        a += a > 5 ? 1 : 0;
        return {at_mode(3, m), 11 * a};
    }
    case image_kind::dot:
        return {1, 1};
    default:
        // A size never rounds down to nothing, so fixture_image has a first pixel to write its
        // code in.
        return {std::max(1, at_mode(g.width, m)), std::max(1, at_mode(g.height, m))};
    }
}

uint32_t cockpit_image_code(int32_t n, bool night)
{
    // The number is split so that it survives a cut to 5, 6 and 5 bits: its upper part sits in red
    // in steps of 8, its low six bits in green in steps of 4. Image 200 is 3 * 64 + 8, which gives
    // 0x182080 by day and 0x182040 by night.
    uint32_t u = static_cast<uint32_t>(n);
    return ((u >> 6) << 3) << 16 | ((u & 63) << 2) << 8 | (night ? 64u : 128u);
}

// ---- Colours -----------------------------------------------------------------------------------

constexpr uint32_t glass = 0x0000FF;    // the transparent key: the world shows through

// Night: darker and greener, in every channel other than the day's.
static uint32_t at_night(uint32_t c)
{
    double r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
    uint32_t n = rgb(r * 0.3, g * 0.45 + 12, b * 0.3);
    // A level of 0 stays 0 when scaled, so red and blue are checked and have one bit flipped if
    // they came out unchanged. The bit is worth 8, enough to show at five bits a level: black
    // becomes 0x080C08.
    if ((n >> 16) == (c >> 16))
        n ^= 0x080000;
    if ((n & 0xFF) == (c & 0xFF))
        n ^= 0x000008;
    return n;
}

uint32_t cockpit_fixture_cell(int32_t x, int32_t y, bool night)
{
    // Cells are 32 pixels square and the colours repeat after 15 cells. At (100, 40) the cell is
    // column 3, row 1, so red is 56 and green 24: 0x381860 by day. At night these become 24 and
    // 76, giving 0x184C20; the masks keep the levels to steps of 8 and 4.
    uint32_t r = 16u * static_cast<uint32_t>((x >> 5) % 15) + 8, g = 16u * static_cast<uint32_t>((y >> 5) % 15) + 8;
    if (night)
        return (r / 2 & ~7u) << 16 | ((g / 2 + 64) & ~3u) << 8 | 32u;
    return r << 16 | g << 8 | 96u;
}

// ---- Pictures ----------------------------------------------------------------------------------

// An 8-bit run-length file of the picture's own colours.
static bool save_indexed(const std::string& folder, const std::string& name, const picture& p)
{
    std::map<uint32_t, uint32_t> seen;
    bmp_layout layout;
    layout.bit_count = 8;
    layout.run_length = true;
    // The starting value has its top byte set, which no 0x00RRGGBB colour has, so the first pixel
    // is looked up too.
    uint32_t last = ~0u;    // runs of one colour are long: look each run up once
    for (uint32_t c : p.pixels) {
        if (c == last)
            continue;
        last = c;
        // The palette grows only when a colour is new, so it holds no duplicates and stands in
        // order of first use.
        if (seen.emplace(c, static_cast<uint32_t>(seen.size())).second)
            layout.palette.push_back(c);
    }
    // Indices take one byte in the file, so a 257th colour could not be expressed. The picture is
    // then refused before anything is encoded or written.
    if (layout.palette.size() > 256) {
        std::fprintf(stderr, "skarn-datagen: %s has %zu colours\n", name.c_str(), layout.palette.size());
        return false;
    }
    return save_file(folder, name, write_bmp(p, layout));
}

// The 3 x 5 digits of the altimeter strip, a row of three bits each.
static constexpr uint8_t digit_rows[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 3, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

constexpr uint32_t panel_grey = 0x3A3E42;

static picture presentable_image(int32_t n, cockpit_image_size s)
{
    const image_group& g = group_of(n);
    // The position within the group, from 0, sets the pose of the control: the angle of a knob,
    // the throw of a switch, the brightness of a light.
    const int32_t k = n - g.first;
    picture p(s.width, s.height, panel_grey);
    const double w = s.width, h = s.height, cx = (w - 1) / 2, cy = (h - 1) / 2, r = std::min(w, h) * 0.42;
    switch (g.kind) {
    case image_kind::knob: {
        fill_disc(p, cx, cy, r + 1, 0x1A1C1E);
        fill_disc(p, cx, cy, r, 0x505458);
        // Angles are measured clockwise from straight up, hence sine for x and minus cosine for y,
        // which grows downward. Thirteen positions stand 22.5 degrees apart, with position 6
        // upright. The max avoids a division by zero in a group of one.
        double a = (-135.0 + 270.0 * k / std::max(1, g.count - 1)) * 3.14159265358979 / 180.0;
        draw_line(p, cx, cy, cx + std::sin(a) * r, cy - std::cos(a) * r, std::max(1.0, r * 0.25), 0xF0F0E8);
        break;
    }
    case image_kind::toggle: {
        fill_disc(p, cx, cy, r * 0.6, 0x202224);
        // Two positions are up and down with nothing between; three are up, middle and down. Minus
        // is up, as y grows downward.
        double dir = g.count == 2 ? (k == 0 ? -1.0 : 1.0) : (k - 1.0);
        double tip = cy + dir * h * 0.38;
        draw_line(p, cx, cy, cx, tip, std::max(1.0, w * 0.18), 0xC8CCD0);
        fill_disc(p, cx, tip, std::max(1.0, w * 0.14), 0xE8ECEE);
        break;
    }
    case image_kind::push: {
        // The four images from 320 are all drawn pressed, whatever their position; in the other
        // button groups the second image is the pressed one.
        const bool pressed = n >= 320 || k == 1;
        fill_rect(p, 0, 0, s.width, s.height, 0x1A1C1E);
        bevel(p, 1, 1, s.width - 1, s.height - 1, std::max(1, s.width / 8), pressed ? 0x8A9096 : 0x5C6268, pressed);
        if (pressed && s.width > 4)
            fill_rect(p, s.width / 2 - 1, s.height / 2 - 1, s.width / 2 + 1, s.height / 2 + 1, 0x60F060);
        break;
    }
    case image_kind::lever: {
        fill_rect(p, 0, 0, s.width, s.height, 0x2C3034);
        // The lever swings from 40 degrees left to 40 degrees right about a point near the bottom
        // edge. The sideways travel is halved below, for the line and the knob alike, so that they
        // stay joined and the swing stays narrow.
        double a = (-40.0 + 80.0 * k / std::max(1, g.count - 1)) * 3.14159265358979 / 180.0;
        double bx = cx, by = h - 3, len = h * 0.8;
        draw_line(p, bx, by, bx + std::sin(a) * len * 0.5, by - std::cos(a) * len, std::max(2.0, w * 0.08), 0xB8BCC0);
        fill_disc(p, bx + std::sin(a) * len * 0.5, by - std::cos(a) * len, std::max(2.0, w * 0.1), 0xE8E4D8);
        // These are the last two positions of the lever group 175 to 178, marked by a red disc in
        // the top right corner.
        if (n == 177 || n == 178)
            fill_disc(p, w - 6, 6, std::max(2.0, w * 0.08), red);
        break;
    }
    case image_kind::light: {
        // Position 0 is the unlit lamp, still faintly coloured. A group of four then steps through
        // 0.6, 0.8 and 1.0, while a group of two goes straight to full colour.
        const double level = k == 0 ? 0.22 : g.count == 4 ? 0.4 + 0.2 * k : 1.0;
        fill_rect(p, 0, 0, s.width, s.height, 0x101010);
        fill_rect(p, 1, 1, s.width - 1, s.height - 1, scaled(g.colour, level));
        if (k > 0 && s.width > 4 && s.height > 3)
            blend_rect(p, 2, 1, s.width - 2, 2, 0xFFFFFF, 0.35);
        break;
    }
    case image_kind::dial: {
        fill_disc(p, cx, cy, r * 1.15, 0x1A1C1E);
        fill_disc(p, cx, cy, r * 1.1, 0x080808);
        for (int32_t t = 0; t < 12; t++) {
            double a = t * 3.14159265358979 / 6.0;
            draw_line(p, cx + std::sin(a) * r * 0.85, cy - std::cos(a) * r * 0.85, cx + std::sin(a) * r,
                      cy - std::cos(a) * r, std::max(1.0, r * 0.06), 0xE8E8E8);
        }
        break;
    }
    case image_kind::strip: {
        fill_rect(p, 0, 0, s.width, s.height, 0x080808);
        // This undoes the 11 * a of cockpit_image_size_at, so both must keep the same number of
        // digits.
        const int32_t a = s.height / 11;
        for (int32_t d = 0; d < 11; d++)
            for (int32_t y = 0; y < a; y++)
                for (int32_t x = 0; x < s.width; x++) {
                    // The 3 x 5 pattern is stretched to the cell by integer division. With 11 rows
                    // a digit, the first pattern row covers three picture rows and the others two
                    // each.
                    int32_t row = y * 5 / a, col = x * 3 / s.width;
                    // The highest of the three bits is the left column. The eleventh digit wraps
                    // round to 0.
                    if (digit_rows[d % 10][row] >> (2 - col) & 1)
                        p.set(x, d * a + y, 0xF0F0F0);
                }
        break;
    }
    case image_kind::dot:
        break;
    }
    return p;
}

static picture fixture_image(int32_t n, cockpit_image_size s, bool night)
{
    // Green runs from 200 down to 144 in steps of 8 and starts again after eight images, so
    // neighbouring numbers differ in colour.
    uint32_t body = rgb(160, 200 - (n % 8) * 8, 120);
    picture p(s.width, s.height, night ? at_night(body) : body);
    // The code goes in last and replaces the body colour in the corner; a dot of one pixel
    // consists of nothing else.
    p.set(0, 0, cockpit_image_code(n, night));
    return p;
}

static picture night_of(const picture& day)
{
    picture p = day;
    // Equal colours stay equal, so the night picture cannot have more colours than the day one and
    // fits a palette whenever that does.
    for (uint32_t& c : p.pixels)
        c = at_night(c);
    return p;
}

// ---- The panorama ------------------------------------------------------------------------------

enum class region { glass, structure, panel, frame, screen };

// The fixed display layout at 640 x 480: x, y, width, height.
static constexpr int32_t display_rectangles[8][4] = {
    {367, 392, 141, 141}, {771, 392, 141, 141}, {552, 582, 176, 175}, {407, 569, 116, 89},
    {550, 347, 180, 141}, {758, 562, 70, 72},   {842, 566, 64, 64},   {932, 525, 40, 40},
};

static double distance_to_segment(double px, double py, double ax, double ay, double bx, double by)
{
    double dx = bx - ax, dy = by - ay;
    // The clamp makes a point beyond either end measure to that end, which rounds off the canopy
    // posts. The two ends must differ, or the division is by zero.
    double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// What lies at a point of the panorama in 640 x 480 units: the canopy glass and the HUD glass
// between its frames, the canopy bow, posts, coaming and side consoles, the opaque panel.
static region structure_at(double x, double y)
{
    // The first test that matches decides, so the order is from front to back. The point (500,
    // 400) also lies within the HUD frame's columns, but it counts as panel because this test
    // comes first.
    if (y >= 560 || (y >= 316 && x >= 310 && x < 970))
        return region::panel;
    if (y >= 296 && x >= 412 && x < 868)
        return region::structure;                       // the coaming
    if (y >= 133 && ((x >= 494 && x < 528) || (x >= 751 && x < 769)))
        return region::structure;                       // the HUD's frame
    if (y >= 281 && x >= 494 && x < 769)
        return region::structure;
    if (x >= 880 && x < 940 && y >= 98 && y < 136)
        return region::structure;                       // the lock and shoot lamps' housing
    if (y >= 140) {
        // t runs from 0 at y 140 to 1 at y 560, and the consoles' outer edges spread with it: the
        // left one moves from 230 to 170, the right one from 1050 to 1110.
        double t = (y - 140) / 420.0;
        if ((x >= 230 - 60 * t && x < 311) || (x >= 970 && x < 1050 + 60 * t))
            return region::structure;                   // the side consoles
    }
    // The bow is a band 28 units thick round a parabola. Its middle line lies at y 20 for x 640
    // and drops to 96 at the left end, where u is -1.
    double u = (x - 640) / 278.0;
    if (x >= 362 && x < 918 && std::fabs(y - (20 + 76 * u * u)) < 14)
        return region::structure;                       // the canopy bow
    if (distance_to_segment(x, y, 450, 92, 318, 205) < 10 || distance_to_segment(x, y, 830, 92, 962, 205) < 10)
        return region::structure;                       // the canopy posts
    return region::glass;
}

// The screens' corners as the bezel pieces cut from them: the transparent key over the screen,
// which the display draws under them, and the frame rounded into each corner. A screen painted
// to its corners would lay the pieces over the pages' corner texts.
static void round_screen_corners(std::vector<region>& at, const cockpit_row& row, int32_t x0, int32_t y0, int32_t x1,
                                 int32_t y1, int32_t piece)
{
    const double r = at_mode(4, row.multiplier);
    for (int32_t y = std::max(0, y0); y < std::min(row.bitmap_h, y1); y++)
        for (int32_t x = std::max(0, x0); x < std::min(row.bitmap_w, x1); x++) {
            // Distances to the nearer edge on each axis let one test serve all four corners.
            const int32_t dx = std::min(x - x0, x1 - 1 - x), dy = std::min(y - y0, y1 - 1 - y);
            if (dx >= piece || dy >= piece)
                continue;
            // The distance is taken from the pixel's centre to the centre of the corner's arc.
            // With a radius of 4 the corner pixel gives 3.5 on both axes, 24.5 against 16, and
            // becomes frame; one pixel further in on both axes gives 12.5 and stays glass.
            const double ox = r - dx - 0.5, oy = r - dy - 0.5;
            const bool outside = dx < r && dy < r && ox * ox + oy * oy > r * r;
            at[static_cast<size_t>(y) * row.bitmap_w + x] = outside ? region::frame : region::glass;
        }
}

struct panorama_pictures {
    picture day, night;
};

static panorama_pictures panorama(int32_t mode)
{
    const cockpit_row& row = cockpit_rows[mode];
    const double m = row.multiplier;
    // The regions are settled for the whole picture before any colour is chosen, so that the
    // displays can overwrite the structure, and day and night share the same outlines.
    std::vector<region> at(static_cast<size_t>(row.bitmap_w) * row.bitmap_h);
    for (int32_t y = 0; y < row.bitmap_h; y++)
        for (int32_t x = 0; x < row.bitmap_w; x++)
            at[static_cast<size_t>(y) * row.bitmap_w + x] = structure_at(x / m, y / m);
    // The display frames, as the game scales the fixed layout. The standby horizon's, the RWR
    // scope's and the compass's windows are the transparent key: their bezels, cut from here and
    // drawn back over the instruments, leave them showing.
    const int32_t ring = at_mode(5, row.multiplier);
    for (int32_t i = 0; i < 8; i++) {
        const int32_t* d = display_rectangles[i];
        const region inside = i >= 5 ? region::glass : region::screen;
        int32_t x0 = at_mode(d[0], row.multiplier), y0 = at_mode(d[1], row.multiplier);
        int32_t x1 = x0 + at_mode(d[2], row.multiplier), y1 = y0 + at_mode(d[3], row.multiplier) + (i == 2 ? 1 : 0);
        for (int32_t y = std::max(0, y0 - ring); y < std::min(row.bitmap_h, y1 + ring); y++)
            for (int32_t x = std::max(0, x0 - ring); x < std::min(row.bitmap_w, x1 + ring); x++)
                at[static_cast<size_t>(y) * row.bitmap_w + x] =
                    x >= x0 && x < x1 && y >= y0 && y < y1 ? inside : region::frame;
        // Two displays have corner pieces of 13 units and the third has pieces of 4. fits_buffer
        // counts the same eight large and four small pieces, so the two places must agree.
        if (i < 3)
            round_screen_corners(at, row, x0, y0, x1, y1, at_mode(i < 2 ? 13 : 4, row.multiplier));
    }
    panorama_pictures p{picture(row.bitmap_w, row.bitmap_h), picture(row.bitmap_w, row.bitmap_h)};
    const bool seen = presentable_art();
    for (int32_t y = 0; y < row.bitmap_h; y++)
        for (int32_t x = 0; x < row.bitmap_w; x++) {
            const region r = at[static_cast<size_t>(y) * row.bitmap_w + x];
            const bool ruler = x % 32 == 0 || y % 32 == 0;
            uint32_t day = glass, night = glass;
            // Glass must keep the exact key colour in both pictures; passing it through at_night
            // would turn it into a visible colour.
            if (r == region::glass) {
                // stays see-through in both
            } else if (!seen) {
                if (r == region::frame) {
                    day = 0xF8F8F8;
                    night = 0x78A068;
                } else if (r == region::screen) {
                    day = 0x101010;
                    night = 0x081800;
                } else if (ruler) {
                    day = 0xF8FC08;
                    night = 0x608020;
                } else {
                    day = cockpit_fixture_cell(x, y, false);
                    night = cockpit_fixture_cell(x, y, true);
                }
            } else {
                // Panel paint with a little grain; the ruler as short ticks along each 32nd row
                // and column where they cross the panel's seams.
                const double grain = std::floor(hash01(x >> 5, y >> 1, 7) * 3) * 0.03;
                switch (r) {
                case region::structure: day = scaled(0x2A2D30, 0.95 + grain); break;
                case region::panel: day = scaled(panel_grey, 0.95 + grain); break;
                case region::frame: day = scaled(0x5A5F64, 0.95 + grain); break;
                default: day = 0x0A0C0A; break;
                }
                const bool tick = (x % 32 == 0 && y % 32 < 4) || (y % 32 == 0 && x % 32 < 4);
                if (r != region::screen && tick)
                    day = 0x8C9094;
                // Night is derived after the ticks are drawn, so it carries them at the same
                // places.
                night = at_night(day);
            }
            p.day.set(x, y, day);
            p.night.set(x, y, night);
        }
    return p;
}

// ---- The files ---------------------------------------------------------------------------------

static const char* const day_dials[] = {"airspeed.bmp", "alt.bmp",      "digits01.bmp", "digits02.bmp", "digits03.bmp",
                                        "digits04.bmp", "digits05.bmp", "digits06.bmp", "digits07.bmp", "digits08.bmp",
                                        "digits09.bmp", "digits10.bmp", "digits11.bmp", "climbr.bmp"};
// The order must match day_dials entry for entry, as one index serves both. Image 326, the digit
// strip, is entry 2 in each, and image 337 is the last.
static const char* const night_dials[] = {"naspeed.bmp",  "nalt.bmp",     "ndigits1.bmp", "ndigits2.bmp", "ndigits3.bmp",
                                          "ndigits4.bmp", "ndigits5.bmp", "ndigits6.bmp", "ndigits7.bmp", "ndigits8.bmp",
                                          "ndigits9.bmp", "ndigit10.bmp", "ndigit11.bmp", "nclimbr.bmp"};

static std::string image_name(int32_t n, bool night)
{
    char name[24];
    // Lower numbers make their own names, such as c007.bmp and n007.bmp; from 324 on they come
    // from the tables.
    if (n >= 324)
        return (night ? night_dials : day_dials)[n - 324];
    std::snprintf(name, sizeof name, "%s%03d.bmp", night ? "n" : "c", n);
    return name;
}

// Each set, with the bezel pieces cut from the panorama, must fit the game's buffer.
static bool fits_buffer(int32_t mode)
{
    const float m = cockpit_rows[mode].multiplier;
    int64_t bytes = 0;
    for (int32_t n = 0; n < cockpit_file_images; n++) {
        cockpit_image_size s = cockpit_image_size_at(mode, n);
        bytes += 3ll * s.width * s.height;
    }
    const int64_t d = at_mode(13, m), mp = at_mode(4, m);
    // Three bytes a pixel, as above. At a multiplier of 1 the corner pieces take 3 * (8 * 169 + 4
    // * 16) = 4248 bytes.
    bytes += 3 * (8 * d * d + 4 * mp * mp);
    for (int32_t i = 5; i < 8; i++)
        bytes += 3ll * at_mode(display_rectangles[i][2], m) * at_mode(display_rectangles[i][3], m);
    // The limit grows with the square of the multiplier, as the area of the pictures does.
    const auto limit = static_cast<int64_t>(static_cast<double>(m) * 671070.0 * static_cast<double>(m));
    if (bytes <= limit)
        return true;
    std::fprintf(stderr, "skarn-datagen: the cockpit images of %s take %lld bytes, more than %lld\n",
                 cockpit_rows[mode].folder, static_cast<long long>(bytes), static_cast<long long>(limit));
    return false;
}

picture pointer_picture_of(const pointer_picture& shape)
{
    picture p(shape.width, shape.height, pointer_background);
    auto in_wedge = [&](int32_t x, int32_t y) {
        int32_t dx = x - shape.hot_x, dy = y - shape.hot_y;
        // The wedge hangs from the hot spot and gains a column every second row: one pixel wide in
        // its first row, two in the next two, three in the two after. Points outside the picture
        // count as outside the wedge, which gives a cut-off shape an edge at the border.
        return x >= 0 && y >= 0 && x < shape.width && y < shape.height && dx >= 0 && dy >= 0 && 2 * dx <= dy + 1;
    };
    for (int32_t y = 0; y < shape.height; y++)
        for (int32_t x = 0; x < shape.width; x++) {
            if (!in_wedge(x, y))
                continue;
            bool edge = !in_wedge(x + 1, y) || !in_wedge(x, y + 1) || (x > shape.hot_x && !in_wedge(x - 1, y));
            // The first row is a single pixel and would count as edge, so the hot spot is exempted
            // and keeps the shape's own colour.
            bool hot = x == shape.hot_x && y == shape.hot_y;
            p.set(x, y, edge && !hot ? 0x000000 : shape.colour);
        }
    return p;
}

bool write_cockpit(const std::string& folder)
{
    bool ok = true;
    for (bool night : {false, true}) {
        std::string list;
        // The lists name only the numbered images; the dial and digit files from 324 on are left
        // out.
        for (int32_t n = 0; n < 324; n++)
            list += image_name(n, night) + "\n";
        // The save stands before the && here and below, so a file is still attempted after an
        // earlier one has failed.
        ok = save_file(folder, night ? "cockpit/nbmaps.txt" : "cockpit/dbmaps.txt",
                       std::vector<uint8_t>(list.begin(), list.end())) && ok;
    }
    for (int32_t mode = 0; mode < 5; mode++) {
        const std::string sub = cockpit_rows[mode].folder;
        ok = fits_buffer(mode) && ok;
        panorama_pictures p = panorama(mode);
        ok = save_indexed(folder, sub + "/cockpit.bmp", p.day) && ok;
        ok = save_indexed(folder, sub + "/ncockpt.bmp", p.night) && ok;
        for (int32_t n = 0; n < cockpit_file_images; n++) {
            cockpit_image_size s = cockpit_image_size_at(mode, n);
            picture day = presentable_art() ? presentable_image(n, s) : fixture_image(n, s, false);
            // The presentable night image is the day's picture recoloured, but the fixture is
            // drawn afresh because its corner code differs between day and night.
            picture night = presentable_art() ? night_of(day) : fixture_image(n, s, true);
            ok = save_indexed(folder, sub + "/" + image_name(n, false), day) && ok;
            ok = save_indexed(folder, sub + "/" + image_name(n, true), night) && ok;
        }
        for (const pointer_picture& shape : pointer_pictures)
            ok = save_indexed(folder, sub + "/" + shape.name, pointer_picture_of(shape)) && ok;
    }
    return ok;
}

} // namespace datagen
