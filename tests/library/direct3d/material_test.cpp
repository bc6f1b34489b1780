// tests/library/direct3d/material_test.cpp
#include "library/direct3d/material.h"

#include <gtest/gtest.h>

#include <vector>

#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "platform/device3d.h"
#include "tests/support/device_log.h"

using namespace skarn;

namespace {

using test_support::calls_of;

// A polygon of n projected vertices; vertex i at screen (10 + i, 20 + i).
std::vector<vertex_record> polygon(int n)
{
    // Sized once and never grown, because the next pointers below point into this storage.
    std::vector<vertex_record> v(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        v[i].sx = 10.0f + static_cast<float>(i);
        v[i].sy = 20.0f + static_cast<float>(i);
        v[i].sz = 0.5f;
        v[i].rhw = 1.0f;
        // The low byte carries the vertex index, so a stored copy can be traced to its source:
        // vertex 3 is 0xFF000003.
        v[i].colour = 0xFF000000u | static_cast<uint32_t>(i);
        v[i].specular = 0xFF000000u;
        v[i].fu = static_cast<float>(i);
        if (i + 1 < n)
            v[i].next = &v[i + 1];
    }
    // Returning the local moves or elides it, so the elements stay where they are and the next
    // pointers hold. A copy would still point into the vector it was copied from.
    return v;
}

// A device in an open scene and texture slots to make buffers of.
struct material_buffers : testing::Test {
    // The device draws into these two vectors, so they belong to the fixture and outlive the
    // release in TearDown.
    std::vector<uint16_t> colour = std::vector<uint16_t>(64 * 48);
    std::vector<float> depth = std::vector<float>(64 * 48);
    Gtex slots[3] = {};
    std::vector<Material*> made;

    void SetUp() override
    {
        // The second field is the pitch in bytes: 64 pixels of 2 bytes make 128 here, and 64
        // floats make 256 for the depth buffer.
        platform::colour_target c = {colour.data(), 64 * 2, 64, 48};
        platform::depth_target d = {depth.data(), 64 * 4, 64, 48};
        ASSERT_EQ(platform::create_device(platform::hal_device_guid, c, &d), platform::device_ok);
        for (Gtex& s : slots)
            platform::create_texture(8, 8, platform::texture_pixel_format(platform::texture_format::r5g6b5),
                                     &s.texture_in_use);
        // This global outlives a test. Zeroing it keeps a handle left by an earlier test from
        // passing for the one already set.
        lasttexture = 0;
        ASSERT_EQ(platform::begin_scene(), platform::device_ok);
        // Cleared last, so the log holds only what the test itself causes.
        platform::clear_device_log();
    }
    void TearDown() override
    {
        platform::end_scene();
        // The material list is global too: a buffer left in it would still be there for the next
        // test's FlushMaterials. The buffers go before the device is released.
        for (Material* m : made)
            DestroyMaterial(m);
        platform::release_device();
    }
    Material* make(int32_t capacity, Gtex* slot)
    {
        // Remembered so that TearDown destroys it; a test must not destroy it as well.
        made.push_back(CreateMaterialBuffer(capacity, slot));
        return made.back();
    }
};

} // namespace

TEST_F(material_buffers, adds_a_polygon_as_a_fan_of_triangles)
{
    Material* m = make(10, &slots[0]);
    EXPECT_EQ(m->priority, 2);
    EXPECT_EQ(m->texture, slots[0].texture_in_use);
    // A polygon of n vertices adds n - 2 triangles and the return value is the running total: 4
    // vertices give 2, 3 more make 3, and polygons of 2 or 1 add nothing. Three triangles are the
    // 9 vertices checked below.
    struct { int vertices, total; } cases[] = {{4, 2}, {3, 3}, {2, 3}, {1, 3}};
    for (auto c : cases) {
        auto p = polygon(c.vertices);
        EXPECT_EQ(AddTrianglesToBuffer(m, p.data()), c.total) << c.vertices << " vertices";
    }
    EXPECT_EQ(m->vertex_count, 9);
    // The quadrilateral: (0, 1, 2), (0, 2, 3).
    const platform::tl_vertex* s = material_store(m);
    // Vertex i has x = 10 + i, so these are vertices 0, 1, 2 and then 0, 2, 3. Entry 5 is
    // therefore vertex 3, which the colour and tu checks rely on.
    float expected_x[6] = {10, 11, 12, 10, 12, 13};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(s[i].sx, expected_x[i]) << i;
    EXPECT_EQ(s[5].diffuse, 0xFF000003u);
    EXPECT_EQ(s[5].tu, 3.0f);
    // The stored depth is the polygon's own 0.5 with the global zbias added.
    EXPECT_EQ(s[5].sz, 0.5f + zbias);
}

TEST_F(material_buffers, a_full_buffer_draws_itself_and_keeps_the_next_triangle_as_the_first_of_a_batch)
{
    // The capacity counts triangles, so 250 of them fill the store with 750 vertices. Filling it
    // does not draw; only the 251st triangle forces the flush.
    Material* m = make(250, &slots[0]);
    SetMaterialZBias(m, 3);
    auto p = polygon(3);
    for (int i = 0; i < 250; i++)
        AddTrianglesToBuffer(m, p.data());
    EXPECT_TRUE(calls_of(platform::device_call::draw_primitive).empty());
    // Marks the 251st triangle, to tell it from the 250 before it once it lands at the start of
    // the store.
    p[0].sx = 40.0f;
    // The total restarts at 1, since the flush emptied the buffer before this triangle went in.
    EXPECT_EQ(AddTrianglesToBuffer(m, p.data()), 1);
    auto draws = calls_of(platform::device_call::draw_primitive);
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0]->primitive, platform::primitive_triangle_list);
    EXPECT_EQ(draws[0]->vertex_count, 750);
    EXPECT_EQ(draws[0]->flags, platform::draw_do_not_clip);
    EXPECT_EQ(draws[0]->result, platform::device_ok);
    auto textures = calls_of(platform::device_call::set_texture);
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0]->texture, slots[0].texture_in_use);
    EXPECT_EQ(lasttexture, slots[0].texture_in_use);
    // The material's bias is still the cached state, because the flush was forced by one full
    // buffer and not by FlushMaterials, which leaves the bias at 0.
    EXPECT_EQ(current_state[platform::render_state_z_bias], 3u);
    EXPECT_EQ(material_store(m)[0].sx, 40.0f);
    EXPECT_EQ(m->vertex_count, 3);
}

TEST_F(material_buffers, flushing_an_empty_buffer_sets_nothing_and_draws_nothing)
{
    // A new buffer holds no triangles, so the flush has to stop before it touches the texture.
    Material* m = make(5, &slots[0]);
    FlushBuffer(m);
    EXPECT_TRUE(calls_of(platform::device_call::set_texture).empty());
    EXPECT_TRUE(calls_of(platform::device_call::draw_primitive).empty());
}

TEST_F(material_buffers, flush_lowest_priority_first_and_equal_priorities_newest_first)
{
    Material* a = make(5, &slots[0]);
    Material* b = make(5, &slots[1]);
    Material* c = make(5, &slots[2]);
    // All three start at priority 2. Lowering c to 1 puts it first, and b, made after a, comes
    // before it: the order is c, b, a.
    SetMaterialTexturePriority(c, 1);
    auto p = polygon(3);
    // Each buffer needs a triangle, as an empty one would set no texture and leave no trace of its
    // place in the order.
    for (Material* m : {a, b, c})
        AddTrianglesToBuffer(m, p.data());
    FlushMaterials();
    auto textures = calls_of(platform::device_call::set_texture);
    ASSERT_EQ(textures.size(), 3u);
    EXPECT_EQ(textures[0]->texture, slots[2].texture_in_use);
    EXPECT_EQ(textures[1]->texture, slots[1].texture_in_use);
    EXPECT_EQ(textures[2]->texture, slots[0].texture_in_use);
    EXPECT_EQ(calls_of(platform::device_call::draw_primitive).size(), 3u);
    EXPECT_EQ(a->count + b->count + c->count, 0);
    // After the last buffer the address mode is clamp and the depth bias is back to 0, whatever
    // the materials used.
    EXPECT_EQ(current_state[platform::render_state_texture_address], platform::texture_address_clamp);
    EXPECT_EQ(current_state[platform::render_state_z_bias], 0u);
    // Out of the middle, then the ends: the list stays whole.
    ASSERT_EQ(RemoveMaterialFromList(b), 1);
    // A second removal finds nothing and reports 0 rather than ending the program.
    EXPECT_EQ(RemoveMaterialFromList(b), 0);
    // Put back because TearDown destroys b, and DestroyMaterial ends the program for a material
    // that is not in the list.
    AddToSortedMaterialList(b);
}

TEST(CreateMaterialBufferDeathTest, refuses_bad_sizes_a_null_slot_and_a_buffer_not_in_the_list)
{
    Gtex slot{};
    // Sizes on both sides of the range: 0 is too small and 1001 too large.
    EXPECT_EXIT(CreateMaterialBuffer(0, &slot), testing::ExitedWithCode(255), "Illegal size in create material");
    EXPECT_EXIT(CreateMaterialBuffer(1001, &slot), testing::ExitedWithCode(255), "Illegal size in create material");
    EXPECT_EXIT(CreateMaterialBuffer(10, nullptr), testing::ExitedWithCode(255),
                "No valid GTEX sent to CreateMaterialBuffer");
    // Never added to the list, so both calls below must find it missing and exit.
    Material stray{};
    EXPECT_EXIT(DestroyMaterial(&stray), testing::ExitedWithCode(255), "Material not in list!");
    EXPECT_EXIT(SetMaterialTexturePriority(&stray, 1), testing::ExitedWithCode(255),
                "Setting priority of a non-valid material");
}
