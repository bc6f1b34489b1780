// library/fx/hudglass.cpp
#include "library/fx/hudglass.h"

#include <cmath>

#include "library/3dvisual/clip3d.h"
#include "library/direct3d/colour.h"
#include "library/direct3d/d3dpoly.h"

namespace skarn {

const int32_t hud_glass_design_coords[hud_glass_coords] = {258, 95,  382, 386, 90,  254, 445, 140, 440, 198,
                                                           193, 251, 257, 300, 255, 302, 250, 383, 381};
int32_t coords_array[hud_glass_coords] = {258, 95,  382, 386, 90,  254, 445, 140, 440, 198,
                                          193, 251, 257, 300, 255, 302, 250, 383, 381};
double the_hud_glass_cockpit_multiplier = 1.0;
int32_t hud_glass_offset_x, hud_glass_offset_y;
uint32_t hud_glass_colour;
int32_t hud_glass_on;

static constexpr float glass_depth = 0.8f;

// One corner of a quadrilateral: the coordinates' entries, its alpha and shade.
struct glass_corner {
    uint8_t x, y, alpha;
    bool half;
};

// Rims first, then the faces from the bottom up; the faces fade to nothing at the top.
static const glass_corner glass_quads[9][4] = {
    {{5, 4, 30, false}, {3, 4, 30, false}, {2, 1, 70, false}, {0, 1, 70, false}},       // top rim
    {{3, 4, 30, false}, {6, 7, 200, true}, {8, 7, 100, true}, {2, 1, 70, false}},       // upper right rim
    {{5, 4, 30, false}, {0, 1, 70, false}, {9, 7, 100, true}, {10, 7, 200, true}},      // upper left rim
    {{10, 11, 100, true}, {12, 13, 30, false}, {14, 15, 70, false}, {10, 14, 200, true}},   // lower left rim
    {{6, 16, 100, true}, {6, 14, 200, true}, {17, 15, 70, false}, {18, 13, 30, false}},     // lower right rim
    {{12, 13, 30, false}, {18, 13, 30, false}, {17, 15, 70, false}, {14, 15, 70, false}},   // bottom rim
    {{10, 11, 40, false}, {6, 16, 40, false}, {18, 13, 50, false}, {12, 13, 50, false}},    // lower face
    {{9, 7, 10, false}, {8, 7, 10, false}, {6, 16, 40, false}, {10, 11, 40, false}},        // middle face
    {{0, 1, 0, false}, {2, 1, 0, false}, {8, 7, 10, false}, {9, 7, 10, false}},             // upper face
};

void initialise_hud_glass(double multiplier)
{
    the_hud_glass_cockpit_multiplier = multiplier;
    for (int32_t i = 0; i < hud_glass_coords; i++) {
        double c = std::trunc(hud_glass_design_coords[i] * multiplier + 0.5);
        // A multiplier no cockpit has keeps the coordinates inside int32.
        coords_array[i] = !(c > -2147483648.0) ? -2147483647 - 1 : c >= 2147483647.0 ? 2147483647 : static_cast<int32_t>(c);
    }
}

void set_hud_glass(int32_t offset_x, int32_t offset_y, uint32_t colour, int32_t on)
{
    hud_glass_offset_x = offset_x;
    hud_glass_offset_y = offset_y;
    hud_glass_colour = colour;
    hud_glass_on = on;
}

void draw_hud_glass()
{
    if (!hud_glass_on)
        return;
    // The HUD colour widened to eight bits a component, so that the pane takes its hue.
    int32_t r = 0, g = 0, b = 0;
    Get16BitColour(hud_glass_colour, &r, &g, &b);
    const uint32_t full = static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
    const uint32_t half = static_cast<uint32_t>(r / 2) << 16 | static_cast<uint32_t>(g / 2) << 8 |
                          static_cast<uint32_t>(b / 2);
    for (const auto& corners : glass_quads) {
        for (int32_t k = 0; k < 4; k++) {
            const glass_corner& c = corners[k];
            vertex_record& v = quad[k];
            v.sx = static_cast<float>(int64_t{coords_array[c.x]} - hud_glass_offset_x);
            v.sy = static_cast<float>(int64_t{coords_array[c.y]} - hud_glass_offset_y);
            v.sz = glass_depth;
            v.rhw = 1.0f;
            v.specular = 0xFF000000u;
            v.colour = static_cast<uint32_t>(c.alpha) << 24 | (c.half ? half : full);
        }
        D3DDrawGouraudShadedClippedTexturedPoly(&quad[0], nullptr);
    }
}

} // namespace skarn
