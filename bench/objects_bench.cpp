// bench/objects_bench.cpp
// 200 instances of a 100-face shape drawn with draw_3d_object at 800 x 600, all wholly visible
// and all crossing the view's side edges, beside the device drawing the same faces from lists
// prepared once from the renderer's own transformed vertices (the limit): the whole pass is
// held to at most 2 times the bare draw. Both on one device thread, in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "bench/bench_device.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dobjs1_render.h"
#include "library/3dvisual/texload.h"
#include "library/3dvisual/3dview.h"
#include "library/direct3d/d3dinit.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/material.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/maths/matrix.h"
#include "library/maths/trig.h"
#include "library/os/file.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/device3d.h"
#include "platform/window.h"
#include "tools/datagen/shape_variants.h"

using namespace skarn;

namespace {

// Positions are whole units of 1/256 foot, so 400 feet ahead is 102,400 units and the eye's height
// of 400000 is 1,562.5 feet.
constexpr int32_t width = 800, height = 600, objects = 200, foot = 256;
constexpr int32_t eye_x = 0x8000000, eye_y = 0x8000000, eye_z = 400000;

// The instance is constructed with the address of the viewpoint beside it. Both vectors of these
// have their full size before place takes an address and are not resized, so the addresses hold
// for the scene's life.
struct placed {
    object_3d_instance instance;
    viewpoint world;
};

// The variant library and its textures, an 800 x 600 device in the game's states, the eye.
struct object_scene {
    std::vector<uint16_t> colour = std::vector<uint16_t>(width * height, 0);
    std::vector<float> depth = std::vector<float>(width * height, 0.0f);
    visual_initialisation_record record{};
    std::vector<placed> whole = std::vector<placed>(objects), crossing = std::vector<placed>(objects);

    object_scene()
    {
        bench_support::set_up_bench_device(colour, depth, width, height);
        std::strcpy(record.data_directory, "variants\\");
        std::strcpy(record.war_zone_directory, "variants\\");
        initialise_3d_visual(&record);
        load_object_textures();
        initialise_3d_objects();
        SetTrunkColour(trunk_obj_amb, 0.3f, 0.3f, 0.3f);
        SetTrunkColour(trunk_obj_dir, 0.7f, 0.7f, 0.7f);
        viewpoint eye = {eye_x, eye_y, eye_z, {}};
        mat_identity_3x3(eye.matrix);
        initialise_3d_viewpoint(&eye);
        // Wholly visible: a 20 x 10 wall 400 feet ahead. Crossing: along both side edges, from
        // 200 to 1,200 feet ahead.
        for (int32_t i = 0; i < objects; i++) {
            // Columns run from -133 to 133 feet and rows from -63 to 63 feet: object 0 stands at
            // (-133, 400, -63), object 199 at (133, 400, 63).
            place(whole[static_cast<size_t>(i)], (i % 20 - 9.5) * 14, 400, (i / 20 - 4.5) * 14);
            // Objects go in pairs at one distance, the even one left and the odd one right: pair 0
            // at 200 feet, pair 99 at 1,190. Dividing the distance by view_fov_scaler gives the
            // half width of the view there, so the object's centre falls on the edge.
            double ahead = 200 + 10 * (i / 2);
            double side = (i % 2 ? 1 : -1) * ahead / view_fov_scaler;
            place(crossing[static_cast<size_t>(i)], side, ahead, ((i / 2) % 7 - 3) * 10.0);
        }
    }

    static void place(placed& p, double right_feet, double ahead_feet, double up_feet)
    {
        p.world = {eye_x + static_cast<int32_t>(right_feet * foot), eye_y + static_cast<int32_t>(ahead_feet * foot),
                   eye_z + static_cast<int32_t>(up_feet * foot), {}};
        mat_identity_3x3(p.world.matrix);
        construct_3d_object(datagen::bench_shape, &p.instance, &p.world, nullptr);
        p.instance.range = static_cast<int32_t>(ahead_feet * foot);
    }
};

object_scene& scene()
{
    // Built at the first call and shared by both benchmarks, so the device and textures are set up
    // once and the buffers live until the program ends.
    static object_scene s;
    return s;
}

// The faces of every instance as the device gets them, each a fan of ready vertices on its
// texture, made from the vertices the renderer transformed. Crossing faces are left for the
// device to cut to the viewport.
struct prepared_face {
    platform::texture_id texture;
    // An index into the frame's vertices stays right when that vector grows and moves its
    // elements; a pointer would not.
    int32_t first, count;
};
struct prepared_frame {
    std::vector<platform::tl_vertex> vertices;
    std::vector<prepared_face> faces;
};

// The draw callback has no parameter for a destination, so prepare leaves the address of its frame
// here before it draws.
prepared_frame* preparing;

int32_t prepare_faces(object_3d_instance* instance, vertex_record* v, viewpoint*, int32_t)
{
    // After the division by fy, -1 lands on the left edge and 1 on the right; fz is subtracted
    // because screen y grows downwards. fy must not be 0, and the nearest objects are placed 200
    // feet ahead.
    float hw = fl_half_viewport_width_3d, hh = fl_half_viewport_height_3d;
    const uint8_t* p = header_list(get_3d_object_header(instance->shape), header_faces);
    // Each record is a tag byte and a face, and the next one starts face_record_length bytes on
    // from the face. The walk ends at the first tag that is not face_primary.
    while (*p == face_primary) {
        const uint8_t* face = p + 1;
        prepared_face f = {get_object_texture_gtex(face_texture(face))->texture_in_use,
                           static_cast<int32_t>(preparing->vertices.size()), face_vertex_total(face)};
        for (int32_t i = 0; i < f.count; i++) {
            face_vertex fv = get_face_vertex(face, i);
            const vertex_record& r = v[fv.index];
            // Nearer gives the larger depth: about 0.81 at fy 1 and 0.30 at fy 10, falling towards
            // the 0.0 that both passes clear the depth buffer to.
            float sz = static_cast<float>(1.0 / (r.fy * 3000 * 7.947285970052083e-05 + 1));
            preparing->vertices.push_back({hw + hw * r.fx / r.fy, hh - hh * r.fz / r.fy, sz, 1.0f / r.fy,
                                           0xFFB0B0B0u, 0xFF000000u, fv.u, fv.v});
        }
        preparing->faces.push_back(f);
        p = face + face_record_length(face);
    }
    return 0;
}

prepared_frame prepare(std::vector<placed>& set)
{
    static prepared_frame frame;
    frame = {};
    preparing = &frame;
    for (placed& p : set) {
        p.instance.draw_callback = prepare_faces;
        draw_3d_object(&p.instance);
        // Left set, the callback would run again in the timed draws and go on appending to the
        // frame.
        p.instance.draw_callback = nullptr;
    }
    return frame;
}

double draw_with_renderer(std::vector<placed>& set)
{
    auto start = std::chrono::steady_clock::now();
    platform::clear(0, nullptr, platform::clear_target | platform::clear_z_buffer, 0, 0.0f);
    D3DBeginScene();
    D3DZWriteEnable();
    for (placed& p : set)
        draw_3d_object(&p.instance);
    // Faces still gathered in material buffers must be drawn before the scene ends and inside the
    // clock, or the renderer's time would leave out part of its work.
    FlushMaterials();
    D3DEndScene();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double draw_prepared(const prepared_frame& frame)
{
    auto start = std::chrono::steady_clock::now();
    platform::clear(0, nullptr, platform::clear_target | platform::clear_z_buffer, 0, 0.0f);
    D3DBeginScene();
    D3DZWriteEnable();
    platform::texture_id current = 0;
    for (const prepared_face& f : frame.faces) {
        if (f.texture != current) {
            platform::set_texture(0, f.texture);
            current = f.texture;
        }
        platform::draw_primitive(platform::primitive_triangle_fan, platform::tl_vertex_format,
                                 &frame.vertices[static_cast<size_t>(f.first)], f.count, 0);
    }
    D3DEndScene();
    // The textures above were bound straight on the device, without touching lasttexture. Zeroing
    // it keeps a stale value from passing for the texture now bound when the renderer draws next.
    lasttexture = 0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ratio_to_bare_draw(benchmark::State& state, std::vector<placed>& set)
{
    platform::set_device_threads(1);
    prepared_frame frame = prepare(set);
    double renderer = 0, bare = 0;
    for (auto _ : state) {
        bare += draw_prepared(frame);
        renderer += draw_with_renderer(set);
    }
    double n = static_cast<double>(state.iterations());
    // A panel of n by n cells has (n + 1) squared grid points: 10 cells a side would make 121 for
    // an object and 24,200 for a pass.
    int64_t vertices = int64_t{objects} * (datagen::bench_panel_cells + 1) * (datagen::bench_panel_cells + 1);
    state.counters["ratio"] = renderer / bare;
    state.counters["at_most"] = 2.0;
    state.counters["renderer_ms"] = 1000.0 * renderer / n;
    state.counters["bare_ms"] = 1000.0 * bare / n;
    state.counters["vertices_per_s"] = static_cast<double>(vertices) * n / renderer;
}

void BM_objects_wholly_visible_against_bare_draw(benchmark::State& state)
{
    ratio_to_bare_draw(state, scene().whole);
}
BENCHMARK(BM_objects_wholly_visible_against_bare_draw)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_objects_crossing_the_edges_against_bare_draw(benchmark::State& state)
{
    ratio_to_bare_draw(state, scene().crossing);
}
BENCHMARK(BM_objects_crossing_the_edges_against_bare_draw)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
