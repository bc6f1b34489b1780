// tests/library/3dvisual/3dobjs2_test.cpp
// The primary face drawers, whole (3dobjs2) and clipped (3dobjs4), on face records written here
// over vertices scanned here, with the variant set's one-colour textures.
#include "library/3dvisual/3dobjs2.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/3dobjs4.h"
#include "library/3dvisual/nightvis.h"
#include "library/3dvisual/objclip.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "tests/library/3dvisual/object_fixture.h"
#include "tests/support/device_log.h"

using namespace skarn;
using namespace object_test;

namespace {

// Face records name vertices and normals in single bytes, so 256 entries cover any index a record
// can hold. The drawers write their results back into vertices, which lets the tests read colours
// and speculars from it after a call.
vertex_record vertices[256];
uint32_t intensities[256];
float speculars[256];

// Gives the vertex count of each draw_primitive call since the log was last cleared, in call
// order. An empty result means nothing reached the device.
std::vector<int32_t> drawn_vertex_counts()
{
    std::vector<int32_t> out;
    for (auto* e : test_support::calls_of(platform::device_call::draw_primitive))
        out.push_back(e->vertex_count);
    return out;
}

// The four drawers by name.
enum class drawer { whole, whole_no_specular, clipped, clipped_no_specular };
// Returns what the drawer returns, the address just past the record it read. The face pointer must
// be at the mode byte, one past the byte that introduces a face in a list.
const uint8_t* draw_face(drawer d, const uint8_t* face)
{
    switch (d) {
    case drawer::whole: return draw_completely_visible_primary_face(face, vertices, intensities, speculars);
    case drawer::whole_no_specular: return draw_completely_visible_primary_face_no_specular(face, vertices, intensities);
    case drawer::clipped: return draw_partially_visible_primary_face(face, vertices, intensities, speculars);
    default: return draw_partially_visible_primary_face_no_specular(face, vertices, intensities);
    }
}
const drawer all_drawers[] = {drawer::whole, drawer::whole_no_specular, drawer::clipped, drawer::clipped_no_specular};

struct face_drawing : object_scene {
    void SetUp() override
    {
        object_scene::SetUp();
        // Vertices 0-3 a square inside the view, 4-6 a triangle above it, 7-9 one across the
        // right edge.
        scan_points({{-10, 100, 10}, {10, 100, 10}, {10, 100, -10}, {-10, 100, -10},
                     {-10, 100, -150}, {10, 100, -150}, {0, 100, -120},
                     {80, 100, 10}, {150, 100, 0}, {80, 100, -10}},
                    vertices);
        // Each intensity is different, so a colour shows which normal it came from: normal 3 gives
        // 0x00102033. The top byte stays zero to leave room for alpha.
        for (int i = 0; i < 256; i++) {
            intensities[i] = 0x00102030u + static_cast<uint32_t>(i);
            speculars[i] = 1.0f;
        }
        // A global that the mode 7 test changes, so it is put back to white before each test.
        unshaded_colour = 0xFFFFFFFFu;
        clear_object_clip_passes();
        // Cleared last, so that the counts hold nothing logged by the setup above.
        platform::clear_device_log();
        D3DBeginScene();
    }
    void TearDown() override
    {
        D3DEndScene();
        object_scene::TearDown();
    }
};

// A mode-15 face (one intensity, the given normal) on the texture over vertices 0-3.
list_bytes flat_face(int texture, int normal)
{
    // Six header bytes, then a vertex byte and two floats per vertex: 6 + 4 x 9 = 42 bytes.
    list_bytes f;
    f.u8({15, 4, 0, 0, normal, texture});
    for (int v : {0, 1, 2, 3})
        f.u8({v}).f32(0).f32(0);
    return f;
}

// A mode-19 face, vertex i taking normal 10 + i.
list_bytes gouraud_face(int texture)
{
    // The header is as long as in mode 15, but its normal byte is unused here because each vertex
    // carries its own. The record takes 6 + 4 x 10 = 46 bytes.
    list_bytes f;
    f.u8({19, 4, 0, 0, 0, texture});
    for (int v : {0, 1, 2, 3})
        f.u8({v, 10 + v}).f32(0).f32(0);
    return f;
}

} // namespace

TEST_F(face_drawing, reads_every_undrawn_mode_to_its_end_so_the_next_face_draws)
{
    // Bytes before the vertices (after mode and n) and bytes per vertex.
    struct { int mode, head, per_vertex; } cases[] = {
        {1, 1, 1}, {2, 1, 1}, {3, 2, 1}, {4, 1, 1}, {5, 1, 1}, {6, 0, 1}, {9, 2, 1}, {10, 2, 1},
        {11, 2, 1}, {12, 3, 1}, {13, 2, 1}, {14, 2, 1}, {17, 2, 2}, {18, 3, 2},
    };
    for (auto c : cases) {
        list_bytes list;
        // The leading 0 belongs to the list and not to the face, which is why the drawers below
        // are given start + 1.
        list.u8({0, c.mode, 3});
        for (int i = 0; i < c.head; i++)
            list.u8({0xEE});
        for (int v = 0; v < 3; v++) {
            list.u8({v});
            if (c.per_vertex == 2)
                list.u8({v});
        }
        // The offset where the next face begins. Mode 12 has 3 + 3 + 3 x 1 = 9 bytes, mode 17 has
        // 3 + 2 + 3 x 2 = 11. A drawer that stops anywhere else would make the scan misread the
        // triangle that follows.
        size_t record_end = list.bytes.size();
        list.textured(0, {0, 1, 2}).u8({7});
        const uint8_t* start = list.use();
        for (drawer d : all_drawers) {
            EXPECT_EQ(draw_face(d, start + 1), start + record_end) << "mode " << c.mode;
        }
        // After this the log can only hold draws from the scan, so a single count of 3 is the
        // textured triangle and the undrawn face added nothing.
        platform::clear_device_log();
        scan_completely_visible_3d_object_face_list(start, vertices, intensities, speculars);
        EXPECT_EQ(drawn_vertex_counts(), std::vector<int32_t>{3}) << "mode " << c.mode;
    }
}

TEST_F(face_drawing, refuses_the_render_modes_it_does_not_draw)
{
    for (int mode : {8, 16, 20, 21, 99}) {
        list_bytes face;
        // The zeros make the record long enough for a three-vertex textured face, so the exit
        // comes from the mode and not from running out of bytes.
        face.u8({mode, 3, 0, 0, 0, 0, 0, 1, 2}).u8(std::initializer_list<int>(
            {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        const uint8_t* f = face.use();
        // The exit happens in a child process, so the loop goes on. The module name in the message
        // tells which of the two sources refused the mode.
        EXPECT_EXIT(draw_face(drawer::whole, f), testing::ExitedWithCode(255),
                    "Illegal render mode encountered in 3D object data. \\(\\\\library\\\\3dvisual\\\\3dobjs2:")
            << mode;
        EXPECT_EXIT(draw_face(drawer::clipped_no_specular, f), testing::ExitedWithCode(255),
                    "Illegal render mode encountered in 3D object data. \\(\\\\library\\\\3dvisual\\\\3dobjs4:")
            << mode;
    }
}

TEST_F(face_drawing, refuses_a_record_that_runs_past_the_end_of_the_library)
{
    list_bytes face = gouraud_face(0);
    // Leaves 43 of the 46 bytes, so everything is complete except the last float of the last
    // vertex.
    face.bytes.resize(face.bytes.size() - 3);
    const uint8_t* f = face.use();
    EXPECT_EXIT(draw_face(drawer::whole, f), testing::ExitedWithCode(255), "runs past the end of the shape library");
}

TEST_F(face_drawing, adds_specular_colour_only_for_a_texture_with_a_specular_value)
{
    // Texture 2 has specular 0, texture 5 specular 8; the directional light is 0.75: 8 x 1.0 x 0.75.
    struct { bool gouraud; int texture; drawer d; uint32_t expected; } cases[] = {
        {false, 2, drawer::whole, 0}, {false, 5, drawer::whole, 0x060606},
        {true, 2, drawer::whole, 0}, {true, 5, drawer::whole, 0x060606},
        {false, 5, drawer::clipped, 0x060606}, {true, 5, drawer::whole_no_specular, 0},
        {false, 5, drawer::clipped_no_specular, 0},
    };
    for (auto c : cases) {
        // A value no case expects, so a drawer that left the field alone would fail. Even the
        // drawers without specular must write 0xFF000000.
        for (int v = 0; v < 4; v++)
            vertices[v].specular = 0xFF123456u;
        list_bytes face = c.gouraud ? gouraud_face(c.texture) : flat_face(c.texture, 3);
        draw_face(c.d, face.use());
        for (int v = 0; v < 4; v++) {
            EXPECT_EQ(vertices[v].specular, 0xFF000000u | c.expected)
                << "texture " << c.texture << " mode " << (c.gouraud ? 19 : 15) << " vertex " << v;
        }
    }
}

TEST_F(face_drawing, keeps_each_specular_channel_to_255)
{
    SetTrunkColour(trunk_obj_dir, 1.0f, 0.5f, 0.01f);
    // The channels are limited separately: 300 x 1.0 is cut to 255 (FF), 300 x 0.5 is 150 (96) and
    // 300 x 0.01 is 3 (03).
    EXPECT_EQ(face_specular_colour(300.0f, 1.0f), 0xFF9603u);
    EXPECT_EQ(face_specular_colour(8.0f, 0.0f), 0u);
}

TEST_F(face_drawing, gives_every_vertex_the_texture_opacity_as_alpha)
{
    // Opacity 128 becomes 0x80 in the top byte, over the intensity's lower 24 bits. With normal 3
    // all four vertices get 0x80102033; in the mode 19 face below, vertex 2 takes normal 12 and
    // gets 0x8010203C.
    list_bytes face = flat_face(236, 3);    // opacity 128
    draw_face(drawer::whole, face.use());
    for (int v = 0; v < 4; v++)
        EXPECT_EQ(vertices[v].colour, 0x80000000u | intensities[3]) << v;
    list_bytes gouraud = gouraud_face(236);
    draw_face(drawer::clipped, gouraud.use());
    for (int v = 0; v < 4; v++)
        EXPECT_EQ(vertices[v].colour, 0x80000000u | intensities[10 + v]) << v;
}

TEST_F(face_drawing, collects_faces_of_a_buffered_texture_and_draws_the_others_at_once)
{
    Material* buffer = get_object_texture_gtex(2)->material;
    ASSERT_NE(buffer, nullptr);
    // Empties the buffer first, so the count below comes from these two faces alone.
    ResetBuffer(buffer);
    draw_face(drawer::whole, gouraud_face(2).use());
    draw_face(drawer::whole, flat_face(2, 0).use());
    // Two squares of two triangles each.
    EXPECT_EQ(buffer->count, 4);
    EXPECT_TRUE(drawn_vertex_counts().empty());
    draw_face(drawer::whole, gouraud_face(0).use());
    draw_face(drawer::whole, flat_face(1, 0).use());
    EXPECT_EQ(drawn_vertex_counts(), (std::vector<int32_t>{4, 4}));
}

TEST_F(face_drawing, skips_a_clipped_face_above_the_view_without_the_clipper)
{
    list_bytes above;
    above.textured(0, {4, 5, 6});
    list_bytes across;
    across.textured(0, {7, 8, 9});
    for (drawer d : {drawer::clipped, drawer::clipped_no_specular}) {
        // The pass counts add up across calls, so each drawer starts from zero.
        clear_object_clip_passes();
        platform::clear_device_log();
        draw_face(d, above.use() + 1);
        for (int32_t bit : {1, 2, 4, 8, 16})
            EXPECT_EQ(object_clip_passes(bit), 0);
        EXPECT_TRUE(drawn_vertex_counts().empty());
        draw_face(d, across.use() + 1);
        EXPECT_EQ(object_clip_passes(object_outcode_right), 1);
        // Vertex 8 alone lies beyond the right edge. Cutting it off leaves vertices 7 and 9 plus
        // two new points on the edge, so the triangle is drawn with four vertices.
        EXPECT_EQ(drawn_vertex_counts(), std::vector<int32_t>{4});
    }
}

TEST_F(face_drawing, draws_mode_7_in_the_night_vision_colour_in_every_form)
{
    unshaded_colour = 0xFF00C800u;
    list_bytes inside;
    inside.textured(0, {0, 1, 2});
    list_bytes across;
    across.textured(0, {7, 8, 9});
    for (drawer d : all_drawers)
        for (list_bytes* face : {&inside, &across}) {
            // The whole drawers do not clip, so they are given only the face that lies inside the
            // view.
            if (face == &across && (d == drawer::whole || d == drawer::whole_no_specular))
                continue;
            platform::clear_device_log();
            draw_face(d, face->use() + 1);
            std::vector<int32_t> counts = drawn_vertex_counts();
            // Stops the test here if nothing was drawn, since counts[0] is read next. It also
            // bounds the glob_vertex check: 3 entries for the inside face, 4 for the clipped one.
            ASSERT_EQ(counts.size(), 1u);
            for (int32_t i = 0; i < counts[0]; i++)
                EXPECT_EQ(glob_vertex[i].diffuse, 0xFF00C800u) << static_cast<int>(d) << " vertex " << i;
        }
}
