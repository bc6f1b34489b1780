// tools/datagen/cockpit_interior.cpp
#include "tools/datagen/cockpit_interior.h"

#include <cmath>

#include "tools/datagen/object_textures.h"

namespace datagen {

using namespace skarn;

namespace {

struct point {
    float x, y, z;      // the aircraft's right, forward and up axes, object units
};

constexpr uint8_t grey_texture = 0;     // the aircraft's grey skin: the panel and the frame
constexpr uint8_t dark_texture = cockpit_glass_texture;    // the glare shield and the floor
constexpr float floor_z = -10;

// The corner in the shape's own axes.
uint8_t add_vertex(shape& s, point p)
{
    auto to_shape = [](float v, int32_t origin) { return static_cast<int32_t>(std::lround(v)) - origin; };
    s.vertices.push_back(true_point_bytes(to_shape(p.x, cockpit_origin[0]), to_shape(p.y, cockpit_origin[1]),
                                          to_shape(p.z, cockpit_origin[2])));
    return static_cast<uint8_t>(s.vertices.size() - 1);
}

// Four corners clockwise as the pilot sees them, from the top left; u and v run over the
// picture's used part, (0, 0) at its top left.
std::vector<face_list::textured_vertex> corners(shape& s, const point (&c)[4], float u, float v)
{
    const float us[4] = {0, u, u, 0}, vs[4] = {0, 0, v, v};
    std::vector<face_list::textured_vertex> out;
    for (int k = 0; k < 4; k++)
        out.push_back({add_vertex(s, c[k]), 0, us[k], vs[k]});
    return out;
}

// A lit part of the structure, its normal pointing at the pilot's side.
void structure(shape& s, const point (&c)[4], std::array<int8_t, 3> normal, uint8_t texture = grey_texture)
{
    uint8_t n = static_cast<uint8_t>(s.normals.size());
    s.normals.push_back(normal);
    s.faces.textured_flat(texture, n, corners(s, c, 1, 1));
}

// A rectangle across the forward axis at y, facing aft.
void facing_aft(shape& s, float x0, float x1, float z0, float z1, float y)
{
    structure(s, {{x0, y, z1}, {x1, y, z1}, {x1, y, z0}, {x0, y, z0}}, {0, -127, 0});
}

} // namespace

shape cockpit_interior()
{
    shape s;
    // The tub round the seat: the floor, the side walls up to the sills and the panel down to
    // the floor, so that nothing outside shows below the canopy's line.
    structure(s, {{-20, 256, floor_z}, {20, 256, floor_z}, {20, 190, floor_z}, {-20, 190, floor_z}}, {0, 0, 127}, dark_texture);
    structure(s, {{-20, 190, 36}, {-20, 256, 36}, {-20, 256, floor_z}, {-20, 190, floor_z}}, {127, 0, 0});
    structure(s, {{20, 256, 36}, {20, 190, 36}, {20, 190, floor_z}, {20, 256, floor_z}}, {-127, 0, 0});
    // The instrument panel below the glare shield, and the glare shield's lip and top.
    facing_aft(s, -20, 20, floor_z, 39, 256);
    facing_aft(s, -20, 20, 38, 40, 247);
    structure(s, {{-20, 256, 40}, {20, 256, 40}, {20, 247, 40}, {-20, 247, 40}}, {0, 0, 127}, dark_texture);
    // The canopy bow: two posts from the glare shield's corners and the bar across the top.
    facing_aft(s, -19, -17, 40, 62, 247);
    facing_aft(s, 17, 19, 40, 62, 247);
    facing_aft(s, -19, 19, 60, 62, 247);
    // The canopy sills either side of the seat.
    structure(s, {{-20, 190, 40}, {-20, 256, 40}, {-20, 256, 36}, {-20, 190, 36}}, {127, 0, 0});
    structure(s, {{20, 256, 40}, {20, 190, 40}, {20, 190, 36}, {20, 256, 36}}, {-127, 0, 0});
    // The displays, unlit, in front of their dark glass; the glass a little in front of the
    // panel. What a display leaves black shows the glass (the head-up display has none: its
    // pane is clear).
    const float side = static_cast<float>(cockpit_display_texture_side);
    for (const cockpit_display_face& d : cockpit_display_faces) {
        const float x0 = d.x - d.half_width, x1 = d.x + d.half_width;
        const float z0 = d.z - d.half_height, z1 = d.z + d.half_height;
        if (d.texture != cockpit_hud_texture) {
            const point glass[4] = {{x0, d.y + 1, z1}, {x1, d.y + 1, z1}, {x1, d.y + 1, z0}, {x0, d.y + 1, z0}};
            s.faces.textured(cockpit_glass_texture, corners(s, glass, 1, 1));
        }
        const point c[4] = {{x0, d.y, z1}, {x1, d.y, z1}, {x1, d.y, z0}, {x0, d.y, z0}};
        s.faces.textured(static_cast<uint8_t>(d.texture), corners(s, c, d.width / side, d.height / side));
    }
    s.faces.end();
    set_extents_from_vertices(s);
    s.short_name = "Cockpit";
    s.long_name = "Cockpit interior";
    return s;
}

} // namespace datagen
