// tools/datagen/pointers.cpp
#include "tools/datagen/pointers.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iterator>

#include "tools/datagen/bmp_writer.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/picture.h"

namespace datagen {

// Draws the mouse pointers in code and saves them as 16-bit bitmaps. Some are spelled out as rows
// of characters, one per pixel; the others are tests that say whether a point is inside a shape,
// which is then filled and outlined. Either way the result is a picture on white, the colour that
// counts as background. The writer pairs the pictures by position with the table of names and
// sizes and refuses to save one whose size differs from its entry.
constexpr uint32_t white = 0xFFFFFF;    // left out when drawn
constexpr uint32_t black = 0x000000;
constexpr uint32_t body = 0xE0E0E0;     // light grey: reads on dark and light backgrounds

static uint32_t art_colour(char c)
{
    // Any character without a case, such as '.', turns into white and so into background.
    switch (c) {
    case '#': return black;
    case 'o': return body;
    case 's': return 0xE8B830;          // sand
    case 'w': return 0x985A28;          // wood
    case 'b': return 0xB0D0F0;          // glass
    case 'r': return 0xD82820;          // red
    case 'g': return 0x48D860;          // green
    default: return white;
    }
}

// The array is taken by reference so that N, the picture's height, comes from the number of rows.
template <size_t N>
static picture from_art(const char* const (&rows)[N])
{
    // The first row sets the width: a longer row is cut there, and a shorter one leaves the rest
    // white.
    int32_t w = static_cast<int32_t>(std::strlen(rows[0]));
    picture p(w, static_cast<int32_t>(N), white);
    for (size_t y = 0; y < N; y++)
        for (int32_t x = 0; x < w && rows[y][x]; x++)
            p.set(x, static_cast<int32_t>(y), art_colour(rows[y][x]));
    return p;
}

// A shape filled with the colour and ringed with black wherever a pixel touches it.
static picture outlined(int32_t w, int32_t h, uint32_t fill, const std::function<bool(double, double)>& inside)
{
    picture p(w, h, white);
    // Points beyond the picture count as outside, so a shape that reaches the border has no black
    // ring there. Shapes should stay one pixel clear of it.
    auto in = [&](int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < w && y < h && inside(x, y); };
    for (int32_t y = 0; y < h; y++) {
        for (int32_t x = 0; x < w; x++) {
            if (in(x, y)) {
                p.set(x, y, fill);
                continue;
            }
            // An outside pixel turns black if one of its eight neighbours is inside, so the ring
            // also closes round corners.
            for (int32_t dy = -1; dy <= 1; dy++)
                for (int32_t dx = -1; dx <= 1; dx++)
                    if (in(x + dx, y + dy))
                        p.set(x, y, black);
        }
    }
    return p;
}

// Takes the corners in either winding order and counts points on an edge as inside.
static bool in_triangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy)
{
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y), d3 = side(cx, cy, ax, ay, x, y);
    // Each value's sign tells on which side of an edge the point lies; mixed signs mean outside.
    // For corners (0, 0), (4, 0), (0, 4), the point (1, 1) gives 4, 8, 4 and is inside, while (5,
    // 5) gives 20, -24, 20 and is not.
    bool negative = d1 < 0 || d2 < 0 || d3 < 0, positive = d1 > 0 || d2 > 0 || d3 > 0;
    return !(negative && positive);
}

static picture arrow_pointer()
{
    // The top left character is the arrow's tip and the hot spot (0, 0). Adding a row or column
    // here also needs a new size in pointer_bitmaps.
    static const char* const rows[] = {
        "#..........",
        "##.........",
        "#o#........",
        "#oo#.......",
        "#ooo#......",
        "#oooo#.....",
        "#ooooo#....",
        "#oooooo#...",
        "#ooooooo#..",
        "#oooooooo#.",
        "#ooooo#####",
        "#oo#oo#....",
        "#o#.#oo#...",
        "##..#oo#...",
        "#....#oo#..",
        ".....#oo#..",
        "......#oo#.",
        ".......##..",
    };
    return from_art(rows);
}

static picture wait_pointer()
{
    // The hot spot (6, 10) is in the middle of the narrow neck.
    static const char* const rows[] = {
        "#############",
        "#wwwwwwwwwww#",
        "#############",
        ".#ooooooooo#.",
        ".#sssssssss#.",
        "..#sssssss#..",
        "..#sssssss#..",
        "...#sssss#...",
        "....#sss#....",
        ".....#s#.....",
        ".....#s#.....",
        ".....#s#.....",
        ".....#s#.....",
        "....#oso#....",
        "...#oosoo#...",
        "..#ooosooo#..",
        "..#oosssoo#..",
        ".#ossssssso#.",
        ".#sssssssss#.",
        "#############",
        "#wwwwwwwwwww#",
        "#############",
    };
    return from_art(rows);
}

static picture zoom_pointer()
{
    // The hot spot (5, 5) lies within the glass, not on the handle, so the art can't be shifted
    // without moving it.
    static const char* const rows[] = {
        "...######.....",
        "..#bbbbbb#....",
        ".#bbbbbbbb#...",
        "#bbobbbbbbb#..",
        "#bobbbbbbbb#..",
        "#bbbbbbbbbb#..",
        "#bbbbbbbbbb#..",
        "#bbbbbbbbbb#..",
        ".#bbbbbbbb#...",
        "..#bbbbbb##...",
        "...######ww#..",
        ".........#ww#.",
        "..........#ww#",
        "...........##.",
    };
    return from_art(rows);
}

static picture text_pointer()
{
    // The hot spot (3, 7) is on the stem, halfway down the 15 rows.
    static const char* const rows[] = {
        "###.###",
        "#oo#oo#",
        "###o###",
        "..#o#..",
        "..#o#..",
        "..#o#..",
        "..#o#..",
        "..#o#..",
        "..#o#..",
        "..#o#..",
        "..#o#..",
        "..#o#..",
        "###o###",
        "#oo#oo#",
        "###.###",
    };
    return from_art(rows);
}

static picture close_pointer()
{
    static const char* const rows[] = {
        ".##.....##.",
        "#rr#...#rr#",
        "#rrr#.#rrr#",
        ".#rrr#rrr#.",
        "..#rrrrr#..",
        "...#rrr#...",
        "..#rrrrr#..",
        ".#rrr#rrr#.",
        "#rrr#.#rrr#",
        "#rr#...#rr#",
        ".##.....##.",
    };
    return from_art(rows);
}

// Four arrows out of the centre (9, 9).
static picture move_pointer()
{
    return outlined(19, 19, body, [](double x, double y) {
        double dx = std::fabs(x - 9), dy = std::fabs(y - 9);
        bool shaft = (dx == 0 && dy <= 7) || (dy == 0 && dx <= 7);
        // Each head narrows by one pixel a step: 3 pixels to either side at distance 5, a single
        // one at distance 8. That tip is at coordinate 1 or 17, which leaves room for the outline.
        bool head = (dy >= 5 && dy <= 8 && dx <= 8 - dy) || (dx >= 5 && dx <= 8 && dy <= 8 - dx);
        return shaft || head;
    });
}

// A double arrow along the diagonal, its upper tip at the hot spot (0, 0).
static picture resize_pointer()
{
    return outlined(16, 16, body, [](double x, double y) {
        bool shaft = x == y && x >= 1 && x <= 14;
        // A right triangle with corners (1, 1), (6, 1) and (1, 6). The fill starts at (1, 1), so
        // the hot spot itself is a black outline pixel.
        bool upper = x >= 1 && y >= 1 && x + y <= 7;
        // The upper head turned by half a turn: putting 15 - x and 15 - y into x + y <= 7 gives x
        // + y >= 23.
        bool lower = x <= 14 && y <= 14 && x + y >= 23;
        return shaft || upper || lower;
    });
}

// Most of a ring round the centre (10, 10) with an arrow head at one end of the gap.
static picture rotate_pointer()
{
    constexpr double pi = 3.14159265358979323846;
    return outlined(21, 21, body, [=](double x, double y) {
        // dy is flipped because rows count downwards; angles then grow anticlockwise from the
        // right.
        double dx = x - 10, dy = 10 - y;
        double d = std::sqrt(dx * dx + dy * dy);
        double angle = std::atan2(dy, dx) * 180 / pi;
        // The gap runs from 15 to 95 degrees, clear of the jump atan2 makes at 180.
        bool ring = d >= 5.5 && d <= 7.0 && !(angle > 15 && angle < 95);
        // The head at 15 degrees, pointing along the ring towards the gap.
        double a = 15 * pi / 180, cx = 10 + 6.25 * std::cos(a), cy = 10 - 6.25 * std::sin(a);
        // At 15 degrees this is about (-0.26, -0.97), nearly straight up the screen.
        double tx = -std::sin(a), ty = -std::cos(a);    // direction of travel, screen y down
        double nx = -ty, ny = tx;
        // The base is centred on the ring's middle radius, 6.25, and is 7 wide; the tip is 4.5
        // further on, near (14.9, 4.0).
        bool head = in_triangle(x, y, cx + 4.5 * tx, cy + 4.5 * ty, cx + 3.5 * nx, cy + 3.5 * ny,
                                cx - 3.5 * nx, cy - 3.5 * ny);
        return ring || head || d < 0.5;     // and a dot on the turning point
    });
}

// A ring with cross hairs and a centre dot.
static picture waypoint_pointer()
{
    return outlined(21, 21, 0x48D860, [](double x, double y) {
        double dx = x - 10, dy = y - 10;
        double d = std::sqrt(dx * dx + dy * dy);
        bool ring = d >= 5.6 && d <= 6.6;
        // The hairs start 3 pixels out, which leaves room for the black outlines between them and
        // the dot, and end at 9 so that their own outline still fits.
        bool hair = (dx == 0 && std::fabs(dy) >= 3 && std::fabs(dy) <= 9) || (dy == 0 && std::fabs(dx) >= 3 && std::fabs(dx) <= 9);
        return ring || hair || (dx == 0 && dy == 0);
    });
}

bool write_pointer_bitmaps(const std::string& folder)
{
    // In the order of pointer_bitmaps.
    picture pictures[] = {
        arrow_pointer(), wait_pointer(), zoom_pointer(), rotate_pointer(), text_pointer(),
        close_pointer(), move_pointer(), resize_pointer(), waypoint_pointer(),
    };
    bmp_layout layout;
    layout.bit_count = 16;
    bool ok = true;
    for (size_t i = 0; i < std::size(pictures); i++) {
        // The pairing is by index alone, so both arrays must keep the same order and length.
        const pointer_bitmap& b = pointer_bitmaps[i];
        // A wrong size is reported and makes the result false, but the remaining pointers are
        // still written.
        if (pictures[i].width != b.width || pictures[i].height != b.height) {
            std::fprintf(stderr, "skarn-datagen: %s is drawn %d x %d\n", b.name, pictures[i].width, pictures[i].height);
            ok = false;
            continue;
        }
        std::string path = b.name;
        // The table holds names with backslashes; the path to save under needs forward slashes.
        for (char& c : path)
            if (c == '\\')
                c = '/';
        ok = save_file(folder, path, write_bmp(pictures[i], layout)) && ok;
    }
    return ok;
}

} // namespace datagen
