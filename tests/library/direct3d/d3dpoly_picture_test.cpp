// tests/library/direct3d/d3dpoly_picture_test.cpp
// A textured, fogged quad given in eye space, crossing the left edge of the view and the plane of
// the eye, clipped by the object clipper and drawn by the device on the game's back buffer. The
// result is checked against the quad's projection worked out here in doubles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/objclip.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "platform/device3d.h"
#include "tests/support/device_view.h"

using namespace skarn;

namespace {

constexpr int32_t view_w = 480, view_h = 360;       // on the 640 x 480 back buffer
constexpr uint16_t background = 0x2204, texel = 0x8410;  // the clear colour below in 5-6-5
constexpr uint32_t fog_colour = 0x28C85A;           // red 40, green 200, blue 90

struct vec {
    double x, y, z;
};
vec operator-(vec a, vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
vec cross(vec a, vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(vec a, vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// A plane quad in eye space: the first corner behind the eye, the last beyond the left edge.
vec quad_corner(int i)
{
    const double xy[4][2] = {{-3, -1}, {1, 3}, {2, 6}, {-7, 4}};
    double x = xy[i][0], y = xy[i][1];
    return {x, y, 0.6 * x - 0.5 * y + 1.0};
}

// Whether the eye's ray through the screen point meets the quad in front of the eye.
bool covers(double sx, double sy)
{
    double hw = view_w / 2.0, hh = view_h / 2.0;
    if (sx < 0 || sx >= view_w || sy < 0 || sy >= view_h)
        return false;
    vec d = {(sx - hw) / hw, 1.0, (hh - sy) / hh};
    vec a = quad_corner(0);
    vec n = cross(quad_corner(1) - a, quad_corner(2) - a);
    double t = dot(n, a) / dot(n, d);
    if (!(t > 0))
        return false;
    vec h = {d.x * t, d.y * t, d.z * t};
    for (int i = 0; i < 4; i++) {
        vec p = quad_corner(i), q = quad_corner((i + 1) % 4);
        if (dot(n, cross(q - p, h - p)) < 0)
            return false;
    }
    return true;
}

// Covered or not at the pixel's centre and everywhere within one pixel of it: -1 when the
// answer changes within that pixel's reach.
int certain_cover(int32_t x, int32_t y)
{
    int first = covers(x + 0.5, y + 0.5);
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++)
            if (covers(x + 0.5 + dx, y + 0.5 + dy) != first)
                return -1;
    return first;
}

} // namespace

TEST(D3DDrawGouraudShadedTexturedPoly, draws_a_clipped_fogged_quad_where_its_projection_lies)
{
    test_support::set_up_3d_view(view_w, view_h);
    fog_min = 0;
    fog_convert = 0.05f;

    Gtex slot{};
    ASSERT_TRUE(test_support::create_solid_texture(texel, &slot.texture_in_use));

    vertex_record corners[4] = {};
    int32_t any = 0;
    for (int i = 0; i < 4; i++) {
        vec c = quad_corner(i);
        corners[i].fx = static_cast<float>(c.x);
        corners[i].fy = static_cast<float>(c.y);
        corners[i].fz = static_cast<float>(c.z);
        corners[i].fu = static_cast<float>(i & 1);
        corners[i].fv = static_cast<float>(i >> 1);
        corners[i].colour = 0xFFFFFFFFu;
        corners[i].outcode = Get3DOutcode(corners[i].fx, corners[i].fy, corners[i].fz);
        any |= corners[i].outcode;
        if (i < 3)
            corners[i].next = &corners[i + 1];
    }
    ASSERT_TRUE(any & object_outcode_behind);
    ASSERT_TRUE(any & object_outcode_left);

    ASSERT_EQ(D3DBeginScene(), 0);
    platform::clear(0, nullptr, platform::clear_target | platform::clear_z_buffer, 0xFF204020u, 0.0f);
    platform::set_render_state(platform::render_state_cull_mode, platform::cull_none);
    platform::set_render_state(platform::render_state_dither_enable, 0);
    platform::set_render_state(platform::render_state_fog_colour, fog_colour);
    vertex_record* clipped = clip_object_polygon(any, &corners[0], &corners[3], vertex_buffer,
                                                 clip_kind_shaded_textured);
    ASSERT_NE(clipped, nullptr);
    D3DDrawGouraudShadedTexturedPoly(clipped, &slot);
    D3DEndScene();

    bool saved = false;
    std::vector<uint16_t> frame = test_support::read_and_save_target(640, 480, "clipped_fogged_quad.png", &saved);
    EXPECT_TRUE(saved);

    int32_t wrong = 0, drawn = 0;
    for (int32_t y = 0; y < 480; y++)
        for (int32_t x = 0; x < 640; x++) {
            bool written = frame[y * 640 + x] != background;
            drawn += written;
            int expected = x < view_w && y < view_h ? certain_cover(x, y) : 0;
            if (expected >= 0 && written != (expected == 1) && wrong++ < 10)
                ADD_FAILURE() << "pixel " << x << ", " << y << (written ? " written" : " not written");
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(drawn, 1000);

    // The corner (1, 3, 0.1) is inside the view: its fog factor as the clipper works it out.
    vec b = quad_corner(1);
    double hw = view_w / 2.0, hh = view_h / 2.0;
    double bx = hw + b.x / b.y * hw, by = hh - b.z / b.y * hh;
    uint32_t f = static_cast<uint32_t>(255.0f - 0.05f * (static_cast<float>(b.y) * 333.0f));
    int32_t px = -1, py = -1;
    double best = 1e9;
    for (int32_t y = static_cast<int32_t>(by) - 4; y <= static_cast<int32_t>(by) + 4; y++)
        for (int32_t x = static_cast<int32_t>(bx) - 4; x <= static_cast<int32_t>(bx) + 4; x++) {
            double d = std::hypot(x + 0.5 - bx, y + 0.5 - by);
            if (certain_cover(x, y) == 1 && d < best) {
                best = d;
                px = x;
                py = y;
            }
        }
    ASSERT_GE(px, 0);
    uint32_t w = f + (f >> 7);
    uint32_t t[3] = {(texel >> 11) << 3 | (texel >> 11) >> 2, ((texel >> 5) & 63) << 2 | ((texel >> 5) & 63) >> 4,
                     (texel & 31) << 3 | (texel & 31) >> 2};
    uint32_t fog[3] = {fog_colour >> 16, (fog_colour >> 8) & 0xFF, fog_colour & 0xFF};
    uint32_t c[3];
    for (int i = 0; i < 3; i++)
        c[i] = (t[i] * w + fog[i] * (256 - w)) >> 8;
    uint16_t got = frame[py * 640 + px];
    EXPECT_LE(std::abs(static_cast<int>(got >> 11) - static_cast<int>(c[0] >> 3)), 2) << std::hex << got;
    EXPECT_LE(std::abs(static_cast<int>((got >> 5) & 63) - static_cast<int>(c[1] >> 2)), 2) << std::hex << got;
    EXPECT_LE(std::abs(static_cast<int>(got & 31) - static_cast<int>(c[2] >> 3)), 2) << std::hex << got;
    platform::release_texture(slot.texture_in_use);
}
