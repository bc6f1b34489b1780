// tests/library/3dvisual/object_frame_test.cpp
// The first object frame: the one-colour box drawn headless through the object renderer and the
// device, checked against its corners projected here in doubles and its faces lit here by the
// lighting formula; then a few shapes in one picture for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include "library/3dvisual/3dobjs1.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "platform/png.h"
#include "tests/library/3dvisual/object_fixture.h"

using namespace skarn;
using namespace object_test;

namespace {

constexpr uint16_t background = 0x0000;
constexpr double box_half = datagen::box_half_side * 16.0;     // world units

struct vec {
    double x, y, z;
};

vec operator-(vec a, vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(vec a, vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The box's faces in the order the generator writes them: outward axis, and the texture.
struct box_face {
    vec n;
    int32_t texture;
};
const box_face box_faces[6] = {{{1, 0, 0}, 0}, {{-1, 0, 0}, 1}, {{0, 1, 0}, 2},
                               {{0, -1, 0}, 3}, {{0, 0, 1}, 4}, {{0, 0, -1}, 5}};

struct frame : object_scene {
    void SetUp() override
    {
        width = 320;
        height = 240;
        object_scene::SetUp();
        visual_configuration.flags &= static_cast<uint16_t>(~visual_specular);
        visual_configuration.light_heading = degrees(30);
        visual_configuration.light_pitch = degrees(-45);
        get_light_source_unit_vector();
        platform::set_render_state(platform::render_state_specular_enable, 0);
    }

    void draw_frame(std::initializer_list<object_3d_instance*> objects)
    {
        platform::clear(0, nullptr, platform::clear_target | platform::clear_z_buffer, background, 0.0f);
        D3DBeginScene();
        D3DZWriteEnable();
        for (object_3d_instance* o : objects)
            draw_3d_object(o);
        FlushMaterials();
        D3DEndScene();
    }

    uint16_t pixel(int32_t x, int32_t y) const { return colour[static_cast<size_t>(y * width + x)]; }

    // A world point in the frame's eye space, then on the screen, in doubles.
    vec eye_space(vec w) const
    {
        vec d = {w.x - eye.x, w.y - eye.y, w.z - eye.z};
        const int32_t* m = eye.matrix;
        return {(m[0] * d.x + m[1] * d.y + m[2] * d.z) / 2147483647.0,
                (m[3] * d.x + m[4] * d.y + m[5] * d.z) / 2147483647.0,
                (m[6] * d.x + m[7] * d.y + m[8] * d.z) / 2147483647.0};
    }
    std::array<double, 2> project(vec w) const
    {
        vec e = eye_space(w);
        double s = view_fov_scaler, a = double(width) / height, hw = width / 2.0, hh = height / 2.0;
        return {hw + hw * e.x * s / e.y, hh - hh * e.z * s * a / e.y};
    }
};

// An object-space point of the box at its world viewpoint.
vec box_point(const viewpoint& world, vec p)
{
    const int32_t* m = world.matrix;     // rows: right, forward, up in world space
    return {world.x + (m[0] * p.x + m[3] * p.y + m[6] * p.z) / 2147483647.0,
            world.y + (m[1] * p.x + m[4] * p.y + m[7] * p.z) / 2147483647.0,
            world.z + (m[2] * p.x + m[5] * p.y + m[8] * p.z) / 2147483647.0};
}

vec box_axis(const viewpoint& world, vec n)
{
    vec o = box_point(world, {0, 0, 0}), p = box_point(world, n);
    return p - o;
}

// The diffuse colour of a face turned along n in the box's axes: the light in those axes, the
// wrap-around lighting, each channel clamped and truncated.
std::array<uint32_t, 3> lit(const viewpoint& world, vec n)
{
    vec ls = {ls_uvec[0] / 2147483648.0, ls_uvec[1] / 2147483648.0, ls_uvec[2] / 2147483648.0};
    vec axis = box_axis(world, n);
    double length = std::sqrt(dot(axis, axis));
    double v = dot(ls, {axis.x / length, axis.y / length, axis.z / length}) * (127.0 * 16777216.0 / 2147483648.0);
    const float amb[3] = {trunk_obj_amb->r, trunk_obj_amb->g, trunk_obj_amb->b};
    const float dir[3] = {trunk_obj_dir->r, trunk_obj_dir->g, trunk_obj_dir->b};
    std::array<uint32_t, 3> out{};
    for (int c = 0; c < 3; c++) {
        double value = v > 0 ? 255 * (amb[c] + v * dir[c]) : 255 * (amb[c] + dir[c] * v * -0.25);
        out[c] = static_cast<uint32_t>(std::clamp(value, 0.0, 255.0));
    }
    return out;
}

// The first texel of an object texture as the device widens it to 8 bits a channel.
std::array<uint32_t, 3> texel(int32_t t)
{
    Gtex* slot = get_object_texture_gtex(t);
    platform::texture_lock lock{};
    EXPECT_EQ(platform::lock_texture(slot->texture_in_use, &lock), platform::device_ok);
    uint16_t p = *static_cast<const uint16_t*>(lock.memory);
    platform::unlock_texture(slot->texture_in_use);
    auto five = [](uint32_t v) { return v << 3 | v >> 2; };
    if (lock.format == platform::texture_format::a1r5g5b5)
        return {five(p >> 10 & 31), five(p >> 5 & 31), five(p & 31)};
    return {five(p >> 11), (p >> 5 & 63u) << 2 | (p >> 5 & 63u) >> 4, five(p & 31)};
}

// The target pixel of a texel modulated by a diffuse colour, as 5-6-5 fields.
std::array<int32_t, 3> modulated(std::array<uint32_t, 3> t, std::array<uint32_t, 3> d)
{
    std::array<uint32_t, 3> c{};
    for (int i = 0; i < 3; i++)
        c[i] = (t[i] * d[i] + 255) >> 8;
    return {static_cast<int32_t>(c[0] >> 3), static_cast<int32_t>(c[1] >> 2), static_cast<int32_t>(c[2] >> 3)};
}

std::array<int32_t, 3> fields(uint16_t p)
{
    return {p >> 11, p >> 5 & 63, p & 31};
}

bool within_one(std::array<int32_t, 3> a, std::array<int32_t, 3> b)
{
    for (int i = 0; i < 3; i++)
        if (std::abs(a[i] - b[i]) > 1)
            return false;
    return true;
}

std::string output_path(const std::string& name)
{
    std::filesystem::create_directories(SKARN_TEST_OUTPUT);
    return std::string(SKARN_TEST_OUTPUT) + "/" + name;
}

} // namespace

TEST_F(frame, draws_the_box_where_its_corners_project_in_the_colours_of_its_lit_faces)
{
    // At eye level two sides show; from below and above also the bottom (texture 5) and the
    // top (4). Textures 2 and 5 are the masked ones, 2 collected in its material buffer.
    struct { double heading, up_feet; int32_t faces; } cases[] = {
        {35, 0, 2}, {215, 0, 2}, {125, 60, 3}, {305, -60, 3},
    };
    for (auto c : cases) {
        SCOPED_TRACE("heading " + std::to_string(c.heading) + " up " + std::to_string(c.up_feet));
        placed_object box(datagen::one_colour_box_shape, 200, 0, c.up_feet, c.heading);
        draw_frame({&box.instance});

        // The bounding rectangle of the drawn pixels, and of the corners projected here.
        int32_t x0 = width, y0 = height, x1 = -1, y1 = -1;
        for (int32_t y = 0; y < height; y++)
            for (int32_t x = 0; x < width; x++)
                if (pixel(x, y) != background) {
                    x0 = std::min(x0, x);
                    y0 = std::min(y0, y);
                    x1 = std::max(x1, x);
                    y1 = std::max(y1, y);
                }
        double px0 = 1e9, py0 = 1e9, px1 = -1e9, py1 = -1e9;
        for (int i = 0; i < 8; i++) {
            vec corner = box_point(box.world, {i & 1 ? box_half : -box_half, i & 2 ? box_half : -box_half,
                                               i & 4 ? box_half : -box_half});
            auto s = project(corner);
            px0 = std::min(px0, s[0]);
            py0 = std::min(py0, s[1]);
            px1 = std::max(px1, s[0]);
            py1 = std::max(py1, s[1]);
        }
        EXPECT_NEAR(x0, px0, 1.0);
        EXPECT_NEAR(y0, py0, 1.0);
        EXPECT_NEAR(x1 + 1, px1, 1.0);
        EXPECT_NEAR(y1 + 1, py1, 1.0);

        // Every face turned to the eye shows its texel times its light at its centre; no pixel
        // anywhere has the colour of a face turned away.
        vec eye_position = {double(eye.x), double(eye.y), double(eye.z)};
        int32_t front_faces = 0;
        for (const box_face& f : box_faces) {
            vec centre = box_point(box.world, {f.n.x * box_half, f.n.y * box_half, f.n.z * box_half});
            std::array<int32_t, 3> expected = modulated(texel(f.texture), lit(box.world, f.n));
            bool front = dot(box_axis(box.world, f.n), eye_position - centre) > 1.0;
            if (front) {
                front_faces++;
                auto s = project(centre);
                uint16_t p = pixel(static_cast<int32_t>(s[0]), static_cast<int32_t>(s[1]));
                EXPECT_TRUE(within_one(fields(p), expected))
                    << "face on texture " << f.texture << ": pixel " << std::hex << p;
                continue;
            }
            int32_t shown = 0;
            for (uint16_t p : colour)
                shown += p != background && within_one(fields(p), expected);
            EXPECT_EQ(shown, 0) << "back face on texture " << f.texture;
        }
        EXPECT_EQ(front_faces, c.faces);
        if (c.heading == 35) {
            EXPECT_TRUE(platform::write_png_565(output_path("object_frame_box.png").c_str(), colour.data(),
                                                width * 2, width, height));
        }
    }
}

TEST_F(frame, clips_the_box_across_the_viewport_edge_and_writes_nothing_outside)
{
    const int32_t vw = 240, vh = 180;
    set_3d_viewport(0, 0, vw, vh);
    ASSERT_EQ(platform::set_viewport({0, 0, vw, vh}), platform::device_ok);
    look_from(0, 0, 0);
    // 200 feet ahead the view's edge is 200 / s feet to the right.
    placed_object box(datagen::one_colour_box_shape, 200, 200 / view_fov_scaler, 0, 35);
    draw_frame({&box.instance});
    int32_t inside = 0, outside = 0;
    for (int32_t y = 0; y < height; y++)
        for (int32_t x = 0; x < width; x++) {
            bool drawn = pixel(x, y) != background;
            if (x < vw && y < vh)
                inside += drawn;
            else
                outside += drawn;
        }
    EXPECT_GT(inside, 150);
    EXPECT_EQ(outside, 0);
    int32_t edge = 0;
    for (int32_t y = 0; y < vh; y++)
        edge += pixel(vw - 1, y) != background;
    EXPECT_GT(edge, 10) << "the box reaches the viewport's last column";
    EXPECT_TRUE(platform::write_png_565(output_path("object_frame_clipped.png").c_str(), colour.data(), width * 2,
                                        width, height));
}

TEST_F(frame, saves_a_picture_of_a_few_shapes)
{
    look_from(0, -12, 0);
    placed_object box(datagen::one_colour_box_shape, 110, -28, 0, 35);
    placed_object near_box(datagen::box_shape, 300, 40, 10, 20);
    placed_object far_box(datagen::box_shape, 4500, 600, 300, 20);    // beyond 4,096 feet: the coarse level
    placed_object plane(datagen::plane_shape, 150, 30, -10, 180);
    placed_object pad(datagen::grid_pad_shape, 200, 0, -45);
    draw_frame({&far_box.instance, &near_box.instance, &plane.instance, &box.instance, &pad.instance});
    int32_t drawn = 0;
    for (uint16_t p : colour)
        drawn += p != background;
    EXPECT_GT(drawn, 2000);
    EXPECT_TRUE(platform::write_png_565(output_path("object_frame_shapes.png").c_str(), colour.data(), width * 2,
                                        width, height));
}
