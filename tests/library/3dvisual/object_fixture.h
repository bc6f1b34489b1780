// tests/library/3dvisual/object_fixture.h
// The object renderer's test scene: a device of its own, the variant shape library and its
// one-colour textures loaded as a full-world start-up loads them, an eye looking north, and
// the object light trunks set to known colours.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstring>
#include <vector>

#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/3dview.h"
#include "library/direct3d/d3dinit.h"
#include "library/direct3d/d3dscene.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"
#include "tests/support/display_setup.h"
#include "tools/datagen/shape_variants.h"
#include "tools/datagen/shapes.h"

namespace object_test {

constexpr int32_t foot = 256;
constexpr int32_t eye_x = 0x8000000, eye_y = 0x8000000, eye_z = 100000;

inline skarn::binary_angle degrees(double d)
{
    return static_cast<skarn::binary_angle>(static_cast<int64_t>(std::llround(d * 11930464.711111111)));
}

// The engine's Q31 orientation matrix of a heading, pitch and roll in degrees.
inline void orientation(double heading, double pitch, double roll, int32_t out[9])
{
    skarn::get_transformation_matrix(degrees(heading), degrees(pitch), degrees(roll), out);
}

// A drawable instance of a shape with its world viewpoint, built in the test's storage.
struct placed_object {
    skarn::object_3d_instance instance{};
    skarn::viewpoint world{};

    placed_object(int32_t shape, double ahead_feet, double right_feet = 0, double up_feet = 0, double heading = 0)
    {
        world.x = eye_x + static_cast<int32_t>(right_feet * foot);
        world.y = eye_y + static_cast<int32_t>(ahead_feet * foot);
        world.z = eye_z + static_cast<int32_t>(up_feet * foot);
        orientation(heading, 0, 0, world.matrix);
        skarn::construct_3d_object(shape, &instance, &world, nullptr);
        instance.range = static_cast<int32_t>(std::sqrt(ahead_feet * ahead_feet + right_feet * right_feet +
                                                        up_feet * up_feet) * foot);
    }
    ~placed_object() { skarn::destruct_3d_object(&instance); }
    placed_object(const placed_object&) = delete;
    placed_object& operator=(const placed_object&) = delete;
};

struct object_scene : testing::Test {
    int32_t width = 320, height = 240;
    std::vector<uint16_t> colour;
    std::vector<float> depth;
    skarn::visual_initialisation_record record{};
    skarn::viewpoint eye{};

    void SetUp() override
    {
        skarn::initialise_maths_library();
        test_support::load_game_textures();
        colour.assign(static_cast<size_t>(width * height), 0);
        depth.assign(static_cast<size_t>(width * height), 0.0f);
        platform::colour_target c = {colour.data(), width * 2, width, height};
        platform::depth_target d = {depth.data(), width * 4, width, height};
        ASSERT_EQ(platform::create_device(platform::hal_device_guid, c, &d), platform::device_ok);
        // The game's start-up states on the new device, and a cache that knows none of them.
        for (uint32_t& state : skarn::current_state)
            state = skarn::render_state_unknown;
        skarn::lasttexture = 0;
        skarn::D3DMagicTriangleVerify();
        skarn::set_3d_viewport(0, 0, width, height);
        std::strcpy(record.data_directory, "variants\\");
        std::strcpy(record.war_zone_directory, "variants\\");
        // The engine started without a world; then the variant textures and shapes, as a
        // full-world start-up loads them.
        skarn::initialise_3d_visual(&record);
        skarn::load_object_textures();
        skarn::initialise_3d_objects();
        skarn::SetTrunkColour(skarn::trunk_obj_amb, 0.25f, 0.25f, 0.25f);
        skarn::SetTrunkColour(skarn::trunk_obj_dir, 0.75f, 0.75f, 0.75f);
        look_from(0, 0, 0);
    }
    void TearDown() override { platform::release_device(); }

    // The eye at its place, turned as given; the frame's eye tables follow it.
    void look_from(double heading, double pitch, double roll)
    {
        eye.x = eye_x;
        eye.y = eye_y;
        eye.z = eye_z;
        orientation(heading, pitch, roll, eye.matrix);
        skarn::initialise_3d_viewpoint(&eye);
    }

    // One object drawn in a scene of its own.
    void draw(skarn::object_3d_instance* instance)
    {
        skarn::D3DBeginScene();
        skarn::D3DZWriteEnable();
        skarn::draw_3d_object(instance);
        skarn::D3DEndScene();
    }
};

// Face lists written byte by byte, run from their own buffer as if it were the shape library.
struct list_bytes {
    std::vector<uint8_t> bytes;

    list_bytes& u8(std::initializer_list<int> values)
    {
        for (int v : values)
            bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    list_bytes& i16(int v)
    {
        return u8({v & 0xFF, (v >> 8) & 0xFF});
    }
    list_bytes& f32(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        return u8({int(bits & 0xFF), int(bits >> 8 & 0xFF), int(bits >> 16 & 0xFF), int(bits >> 24)});
    }
    // A primary face of mode 7 on the texture over the vertices.
    list_bytes& textured(int texture, std::initializer_list<int> vertices)
    {
        u8({0, 7, static_cast<int>(vertices.size()), 0, 0, texture});
        for (int v : vertices)
            u8({v}).f32(0.5f).f32(0.5f);
        return *this;
    }
    // The bytes become the library the face lists may read.
    const uint8_t* use()
    {
        skarn::shape_data_begin = bytes.data();
        skarn::shape_data_end = bytes.data() + bytes.size();
        skarn::face_list_depth = 0;
        return bytes.data();
    }
};

// Points of the already scaled eye space (the view is x = +-y, z = +-y) scanned as a true
// object's vertices with an identity rotation at the eye: outcodes, fog and projection.
inline void scan_points(std::initializer_list<std::array<int16_t, 3>> points, skarn::vertex_record* out)
{
    list_bytes list;
    list.i16(static_cast<int>(points.size()));
    for (auto p : points)
        list.i16(p[0]).i16(p[1]).i16(p[2]);
    skarn::c1 = skarn::c5 = skarn::c9 = 1.0f;
    skarn::c2 = skarn::c3 = skarn::c4 = skarn::c6 = skarn::c7 = skarn::c8 = 0.0f;
    skarn::fxeo = skarn::fyeo = skarn::fzeo = 0.0f;
    skarn::scan_partially_visible_true_3d_object_vertex_list(list.bytes.data(), out);
}

} // namespace object_test
