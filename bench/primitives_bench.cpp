// bench/primitives_bench.cpp
// The object clipper on triangles that cross the eye's plane and a side of the view, and 20,000
// small triangles gathered in a material buffer and flushed, beside the device drawing the same
// triangle list straight from one array (the limit).
#include <benchmark/benchmark.h>

#include <vector>

#include "library/3dvisual/3dview.h"
#include "library/3dvisual/objclip.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "platform/device3d.h"

using namespace skarn;

namespace {

constexpr int width = 800, height = 600, triangles = 20000;

void clip_crossing_triangles(benchmark::State& state)
{
    set_3d_viewport(0, 0, width, height);
    vertex_record t[3] = {};
    int64_t clipped = 0;
    for (auto _ : state) {
        // Behind the eye, beyond the right edge, inside: every call runs three passes.
        const float corners[3][3] = {{0, -2, 0.1f}, {9, 5, -0.5f}, {-1, 6, 0.5f}};
        // The records are refilled each turn so that every call gets the same unclipped triangle.
        // The outcodes of all three corners are gathered here, so a bit is set when at least one
        // corner lies beyond that plane.
        int32_t any = 0;
        for (int i = 0; i < 3; i++) {
            t[i].fx = corners[i][0];
            t[i].fy = corners[i][1];
            t[i].fz = corners[i][2];
            t[i].colour = 0xFF808080u;
            t[i].outcode = Get3DOutcode(t[i].fx, t[i].fy, t[i].fz);
            any |= t[i].outcode;
            // The clipper takes the polygon as a linked list with its first and last record; the
            // last one's next is null.
            t[i].next = i < 2 ? &t[i + 1] : nullptr;
        }
        vertex_record* out = clip_object_polygon(any, &t[0], &t[2], vertex_buffer, clip_kind_shaded_textured);
        benchmark::DoNotOptimize(out);
        clipped++;
    }
    state.SetItemsProcessed(clipped);
}
BENCHMARK(clip_crossing_triangles);

// A device at 800 x 600 in the game's blended, textured state and the triangles of a grid of
// small cells, as projected vertex records and as a ready list.
struct scene {
    // The device draws into these two buffers, so they must outlive it: the destructor's body
    // releases the device before the members are destroyed.
    std::vector<uint16_t> colour = std::vector<uint16_t>(width * height, 0);
    std::vector<float> depth = std::vector<float>(width * height, 0.0f);
    std::vector<vertex_record> records = std::vector<vertex_record>(triangles * 3);
    std::vector<platform::tl_vertex> list = std::vector<platform::tl_vertex>(triangles * 3);
    Gtex slot{};

    scene()
    {
        platform::colour_target c = {colour.data(), width * 2, width, height};
        platform::depth_target d = {depth.data(), width * 4, width, height};
        platform::create_device(platform::hal_device_guid, c, &d);
        platform::set_render_state(platform::render_state_z_enable, 1);
        // All triangles lie at depth 0.5 and nothing clears the buffer between iterations.
        // Greater-or-equal lets 0.5 pass over the 0.5 already there; a strict comparison would
        // reject the triangles from the second iteration on.
        platform::set_render_state(platform::render_state_z_func, platform::compare_greater_equal);
        platform::set_render_state(platform::render_state_texture_map_blend, platform::texture_blend_modulate_alpha);
        platform::create_texture(64, 64, platform::texture_pixel_format(platform::texture_format::r5g6b5),
                                 &slot.texture_in_use);
        for (int i = 0; i < triangles; i++) {
            // 200 columns of 4 pixels and 100 rows of 6 fill the screen. Triangle 19,999 starts at
            // (796, 594) and reaches 799 and 597, so none needs clipping.
            float x = static_cast<float>(i % 200) * 4.0f, y = static_cast<float>(i / 200) * 6.0f;
            const float corner[3][2] = {{x, y}, {x + 3, y}, {x, y + 3}};
            for (int k = 0; k < 3; k++) {
                vertex_record& r = records[i * 3 + k];
                r = vertex_record{};
                r.sx = corner[k][0];
                r.sy = corner[k][1];
                r.sz = 0.5f;
                r.rhw = 1.0f;
                r.colour = 0xFFFFFFFFu;
                r.specular = 0xFF000000u;
                // Corners 0, 1 and 2 get texture coordinates (0, 0), (1, 0) and (0, 1).
                r.fu = static_cast<float>(k & 1);
                r.fv = static_cast<float>(k >> 1);
                r.next = k < 2 ? &records[i * 3 + k + 1] : nullptr;
                // The list holds the same values as the records, so both benchmarks draw the same
                // triangles.
                list[i * 3 + k] = {r.sx, r.sy, r.sz, r.rhw, r.colour, r.specular, r.fu, r.fv};
            }
        }
    }
    ~scene()
    {
        platform::release_texture(slot.texture_in_use);
        platform::release_device();
    }
};

void material_buffer_20000_triangles(benchmark::State& state)
{
    scene s;
    // The material is given the address of the scene's slot, so it is created after the scene and
    // destroyed before it.
    Material* m = CreateMaterialBuffer(max_material_capacity, &s.slot);
    for (auto _ : state) {
        D3DBeginScene();
        for (int i = 0; i < triangles; i++)
            AddTrianglesToBuffer(m, &s.records[i * 3]);
        // Gathered triangles are drawn here at the latest, so this must come before the end of the
        // scene.
        FlushMaterials();
        D3DEndScene();
    }
    DestroyMaterial(m);
    state.SetItemsProcessed(state.iterations() * triangles);
}
BENCHMARK(material_buffer_20000_triangles)->Unit(benchmark::kMillisecond);

void device_list_20000_triangles(benchmark::State& state)
{
    scene s;
    for (auto _ : state) {
        platform::begin_scene();
        platform::set_texture(0, s.slot.texture_in_use);
        // One call draws all 60,000 vertices; clipping can be left out because the grid lies
        // wholly inside the screen.
        platform::draw_primitive(platform::primitive_triangle_list, platform::tl_vertex_format, s.list.data(),
                                 triangles * 3, platform::draw_do_not_clip);
        platform::end_scene();
    }
    state.SetItemsProcessed(state.iterations() * triangles);
}
BENCHMARK(device_list_20000_triangles)->Unit(benchmark::kMillisecond);

} // namespace
