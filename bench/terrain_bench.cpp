// bench/terrain_bench.cpp
// The terrain pass over the land-covered war zone at 800 x 600, range 14, from 10,000 feet pitched
// 30 degrees down, beside the device drawing the same triangles from prepared lists (the limit);
// the height query; and the whole 3D frame over the same war zone with what the game lays over it,
// beside the device's own drawing time in the same frames.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_world.h"
#include "library/3dvisual/3dbuild.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjbuf.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/mobile.h"
#include "library/3dvisual/sectscan.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/terrdraw.h"
#include "library/3dvisual/texload.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/colour.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/fx/afterburn.h"
#include "library/fx/trails.h"
#include "library/fx/hudglass.h"
#include "library/fx/lensflare.h"
#include "library/fx/overlay.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/os/file.h"
#include "library/system/start2.h"
#include "library/system/thread.h"
#include "platform/device3d.h"
#include "platform/window.h"
#include "tools/datagen/shapes.h"
#include "tools/datagen/war_zones.h"

using namespace skarn;

namespace {

constexpr int32_t width = 800, height = 600;
constexpr int32_t foot = 256;

using bench_support::degrees;

// The game's display at 800 x 600 with the benchmark war zone loaded, once for the whole run.
viewpoint eye;

void load_world()
{
    bench_support::load_bench_war_zone(width, height);
    eye.x = 0x8000000;
    eye.y = 0x6000000;
    eye.z = 10000 * foot;
    get_transformation_matrix(degrees(20), degrees(-30), 0, eye.matrix);
}

// The terrain of the frame as the frame driver draws it: the eye, the scan, the vertices, every
// visible sector's triangles, then the object buffer's.
void terrain_pass()
{
    initialise_3d_viewpoint(&eye);
    initialise_object_buffer();
    D3DBeginScene();
    D3DZWriteDisable();
    use_land_fog();
    if (get_culled_sector_scan()) {
        get_terrain_coords();
        for (int32_t dx = sector_scan_x_min; dx <= sector_scan_x_max; dx++)
            for (int32_t dy = sector_scan_y_min; dy <= sector_scan_y_max; dy++) {
                set_scan_sector(dx, dy);
                if (get_sector_visibility())
                    scan_terrain();
            }
    }
    D3DZWriteEnable();
    flush_object_buffer();
    D3DZWriteDisable();
    D3DEndScene();
}

// The unclipped triangles of the last pass, one list per texture, and the micro texture's.
struct prepared_lists {
    std::vector<std::vector<platform::tl_vertex>> by_texture;
    std::vector<platform::tl_vertex> micro;
    std::vector<platform::texture_id> textures;
    platform::texture_id micro_texture = 0;
    int64_t triangles = 0;

    void add(const vertex_record* v[3], int32_t texture)
    {
        for (int k = 0; k < 3; k++)
            by_texture[texture].push_back({v[k]->sx, v[k]->sy, v[k]->sz, v[k]->rhw, v[k]->colour, v[k]->specular,
                                           v[k]->fu, v[k]->fv});
        triangles++;
        if (micro_detail == 1 || v[0]->fy > 51200.0f)
            return;
        for (int k = 0; k < 3; k++) {
            float a = static_cast<float>(micro_detail) * 25.0f * (1.0f - v[k]->fy / 51200.0f);
            uint32_t alpha = a > 0.0f ? static_cast<uint32_t>(a) : 0;
            micro.push_back({v[k]->sx, v[k]->sy, v[k]->sz, v[k]->rhw, (v[k]->colour & 0xFFFFFFu) | alpha << 24,
                             v[k]->specular, 2 * v[k]->fu, 2 * v[k]->fv});
        }
        triangles++;
    }
};

prepared_lists prepare_lists()
{
    prepared_lists p;
    p.by_texture.resize(terrain_texture_count);
    TextureStash* stash = DDGetTexTextures();
    for (int32_t t = 0; t < terrain_texture_count; t++)
        p.textures.push_back(stash->slots[terrain_detailed_textures[t].slot].texture_in_use);
    if (micro_texture_offset >= 0)
        p.micro_texture = stash->slots[micro_texture_offset].texture_in_use;
    terrain_pass();
    for (int32_t dx = sector_scan_x_min; dx <= sector_scan_x_max; dx++)
        for (int32_t dy = sector_scan_y_min; dy <= sector_scan_y_max; dy++) {
            set_scan_sector(dx, dy);
            if (!get_sector_visibility())
                continue;
            for (int32_t x = 4 * x_sector; x < 4 * x_sector + 4; x++)
                for (int32_t y = 4 * y_sector; y < 4 * y_sector + 4; y++) {
                    const terrain_grid_post& post = grid_post(x, y);
                    const vertex_record* p00 =
                        &grid_post_coords[(x - x_grid_ref) * grid_post_coords_size + (y - y_grid_ref)];
                    for (int32_t second = 0; second < 2; second++) {
                        const triangle_corners& c = cell_triangle(post.flags & post_crease, second);
                        const vertex_record* v[3];
                        int32_t any = 0;
                        for (int k = 0; k < 3; k++) {
                            v[k] = p00 + c.dx[k] * grid_post_coords_size + c.dy[k];
                            any |= v[k]->outcode;
                        }
                        if (any)
                            continue;
                        // The corners' texture coordinates as the triangle draws them.
                        vertex_record copy[3];
                        const vertex_record* cv[3];
                        for (int k = 0; k < 3; k++) {
                            copy[k] = *v[k];
                            copy[k].fu = static_cast<float>(c.dx[k]);
                            copy[k].fv = static_cast<float>(1 - c.dy[k]);
                            cv[k] = &copy[k];
                        }
                        p.add(cv, post.texture[second]);
                    }
                }
        }
    return p;
}

void draw_lists(const prepared_lists& p)
{
    platform::begin_scene();
    bench_support::draw_triangle_lists(p.by_texture, p.textures);
    if (!p.micro.empty()) {
        platform::set_texture(0, p.micro_texture);
        platform::draw_primitive(platform::primitive_triangle_list, platform::tl_vertex_format, p.micro.data(),
                                 static_cast<int32_t>(p.micro.size()), platform::draw_do_not_clip);
    }
    platform::end_scene();
    lasttexture = static_cast<platform::texture_id>(-1);
}

double seconds(void (*f)())
{
    auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The terrain pass against the prepared lists, each iteration both once; the ratio is held to 2.
void terrain_pass_against_prepared_lists(benchmark::State& state)
{
    load_world();
    micro_detail = static_cast<int32_t>(state.range(0));
    prepared_lists lists = prepare_lists();
    static const prepared_lists* current;
    current = &lists;
    double pass = 0, limit = 0;
    for (auto _ : state) {
        limit += seconds([] { draw_lists(*current); });
        pass += seconds(terrain_pass);
    }
    state.counters["ratio"] = pass / limit;
    state.counters["at_most"] = 2.0;
    state.counters["pass_ms"] = 1000.0 * pass / static_cast<double>(state.iterations());
    state.counters["lists_ms"] = 1000.0 * limit / static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(lists.triangles);
    state.counters["filed"] = num_buffered_objects;
}
BENCHMARK(terrain_pass_against_prepared_lists)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond);

void terrain_elevation_queries(benchmark::State& state)
{
    load_world();
    uint32_t seed = 1;
    int64_t sum = 0;
    for (auto _ : state) {
        int32_t x = static_cast<int32_t>(lcg_step(&seed) & 0x0FFFFFFF);
        int32_t y = static_cast<int32_t>(lcg_step(&seed) & 0x0FFFFFFF);
        sum += get_terrain_elevation(x, y);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(terrain_elevation_queries);

// 100 boxes flying 500 feet above the hills over the 5 x 5 sectors around the eye's.
void place_mobile_boxes()
{
    static object_3d_instance boxes[100];
    static viewpoint places[100];
    static bool placed = false;
    if (placed)
        return;
    placed = true;
    uint32_t seed = 7;
    for (int32_t i = 0; i < 100; i++) {
        int32_t x = eye.x - (5 << 21) + static_cast<int32_t>(lcg_step(&seed) % (5u << 22));
        int32_t y = eye.y - (5 << 21) + static_cast<int32_t>(lcg_step(&seed) % (5u << 22));
        places[i] = {x, y, get_terrain_elevation(x, y) + 500 * foot, {}};
        get_transformation_matrix(static_cast<binary_angle>(lcg_step(&seed)), 0, 0, places[i].matrix);
        construct_3d_object(datagen::box_shape, &boxes[i], &places[i], nullptr);
        place_mobile_object(&boxes[i]);
    }
}

// What the game lays over the frame in the cockpit view by day: the HUD glass (drawn by the
// frame driver), the lens flare of a sun 10 degrees above the view's axis (the benchmark's sun
// lies behind the eye, so the flare is drawn for one where the pilot looks), the glare it leaves
// and the rain sheet.
void set_up_overlays()
{
    initialise_hud_glass(800.0 / 640.0);
    set_hud_glass(0, 0, GetRGBColour(0, 255, 0), 1);
    visual_configuration.flags |= visual_weather | visual_lens_flare;
    visual_configuration.more_flags = 0;
}

void overlays_after_the_frame()
{
    int32_t up[9];
    get_transformation_matrix(degrees(20), degrees(-20), 0, up);
    const int32_t sun[3] = {up[3], up[4], up[5]};
    lens_flare(sun);
    draw_rain_fx(3);
    draw_blinded_effect();
}

// A target burning for ten seconds on the ground 11,000 feet ahead, inside the far depth limit.
void set_target_burning()
{
    static bool burning = false;
    if (burning)
        return;
    burning = true;
    vec3d target = {eye.x + 3760 * foot, eye.y + 10340 * foot, 0};
    target.z = get_terrain_elevation(target.x, target.y);
    create_smoke_emitter(&target, nullptr, 8192, emitter_burning, 100000);
    for (int32_t i = 0; i < 200; i++)
        update_3d_visual(static_cast<int32_t>(0.05 * 2147483647.0));
}

// A world position ahead of the eye: right, ahead and up along its axes.
void ahead_of_eye(int32_t right, int32_t ahead, int32_t up, int32_t out[3])
{
    const int32_t* m = eye.matrix;
    const int32_t* origin = &eye.x;
    for (int32_t i = 0; i < 3; i++)
        out[i] = origin[i] + q31_mul(m[i], right) + q31_mul(m[3 + i], ahead) + q31_mul(m[6 + i], up);
}

// 20 smoke trails of 100 points in view, gently curving, whose points never expire while the
// game clock stands still.
void make_trails()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    for (int32_t t = 0; t < 20; t++) {
        int32_t index = CreateNewTrail(nullptr, 200, 0, 0, 256, 600, trail_not_attached, -1, -1);
        for (int32_t k = 0; k < 100; k++) {
            int32_t p[3];
            ahead_of_eye((t - 10) * 80 * foot + k * k * foot / 20, (2000 + 20 * k) * foot,
                         (t % 5 - 2) * 100 * foot + 2 * k * foot, p);
            vec3d v = {p[0], p[1], p[2]};
            AddPointToTrail(index, &v);
        }
    }
}

// 38 flames beside the player's two, listed again before every frame as the simulation lists
// them (the flame scan empties its list).
void list_flames()
{
    for (int32_t i = 0; i < 38; i++) {
        int32_t start[3], end[3];
        ahead_of_eye((i % 8 - 4) * 150 * foot, (1500 + 100 * (i / 8)) * foot, 0, start);
        ahead_of_eye((i % 8 - 4) * 150 * foot + 30 * foot, (1500 + 100 * (i / 8)) * foot, -5 * foot, end);
        create_flame(512, start, end);
    }
}

// Ground points in view up to 20,000 feet ahead, searched on a fixed grid (so always the same),
// one in 7 kept so that they spread over the view.
std::vector<vec3d> near_ground_in_view(size_t wanted)
{
    std::vector<vec3d> found;
    const int32_t* m = eye.matrix;
    for (int32_t gy = -50, seen = 0; gy <= 50 && found.size() < wanted; gy++)
        for (int32_t gx = -50; gx <= 50 && found.size() < wanted; gx++) {
            int32_t x = eye.x + gx * 400 * foot, y = eye.y + gy * 400 * foot;
            int32_t z = get_terrain_elevation(x, y);
            double d[3] = {double(x - eye.x), double(y - eye.y), double(z - eye.z)};
            double axis[3];
            for (int32_t k = 0; k < 3; k++)
                axis[k] = (m[3 * k] * d[0] + m[3 * k + 1] * d[1] + m[3 * k + 2] * d[2]) / 2147483648.0;
            double right = axis[0], ahead = axis[1], up = axis[2];
            if (ahead > 300 * foot && ahead < 20000 * foot && std::abs(right) < 0.6 * ahead &&
                std::abs(up) < 0.4 * ahead && seen++ % 7 == 0)
                found.push_back({x, y, z});
        }
    return found;
}

// Lit masts standing on those points, their lamps drawn as light points and halos, and boxes
// hovering 20 feet over the ground beside them. From the benchmark's eye, 10,000 feet over the
// hills, the ground lies beyond the shadows' depth limit nearly everywhere, so few shadows fall.
void place_masts_and_low_boxes()
{
    static object_3d_instance masts[20], low_boxes[20];
    static viewpoint mast_places[20], box_places[20];
    static bool placed = false;
    if (placed)
        return;
    placed = true;
    std::vector<vec3d> ground = near_ground_in_view(40);
    for (size_t i = 0; i + 1 < ground.size() && i / 2 < 20; i += 2) {
        size_t n = i / 2;
        mast_places[n] = {ground[i].x, ground[i].y, ground[i].z, {}};
        mat_identity_3x3(mast_places[n].matrix);
        construct_3d_object(datagen::light_shape, &masts[n], &mast_places[n], nullptr);
        place_mobile_object(&masts[n]);
        box_places[n] = {ground[i + 1].x, ground[i + 1].y, ground[i + 1].z + 20 * foot, {}};
        get_transformation_matrix(static_cast<binary_angle>(n * 0x0CCCCCCCu), 0, 0, box_places[n].matrix);
        construct_3d_object(datagen::box_shape, &low_boxes[n], &box_places[n], nullptr);
        place_mobile_object(&low_boxes[n]);
    }
}

// The whole frame with the war zone's ground objects, 100 mobile boxes, 20 low boxes with their
// shadows, 20 lit masts, a burning target's smoke, 20 trails, 40 afterburner flames and the overlays, beside the device's own drawing time in the
// same frames (the limit): held to 1.5 times it, at one device thread, two and the machine's cores.
// The 8 ms goal is the project's frame budget.
void whole_frame_over_the_hills(benchmark::State& state)
{
    load_world();
    place_mobile_boxes();
    place_masts_and_low_boxes();
    set_target_burning();
    make_trails();
    int32_t left[2][3], right[2][3];
    ahead_of_eye(-20 * foot, 800 * foot, -10 * foot, left[0]);
    ahead_of_eye(-20 * foot, 840 * foot, -14 * foot, left[1]);
    ahead_of_eye(20 * foot, 800 * foot, -10 * foot, right[0]);
    ahead_of_eye(20 * foot, 840 * foot, -14 * foot, right[1]);
    set_left_after_burner(left[0], left[1], 384.0f);
    set_right_after_burner(right[0], right[1], 384.0f);
    visual_configuration_record config = visual_configuration;
    config.flags |= visual_afterburner;
    set_3d_visual_configuration(&config);
    micro_detail = static_cast<int32_t>(state.range(0));
    platform::set_device_threads(static_cast<int32_t>(state.range(1)));
    set_up_overlays();
    int64_t refused = 0;
    double frame = 0, device = 0;
    for (auto _ : state) {
        platform::reset_device_drawing_seconds();
        frame += seconds([] {
            list_flames();
            draw_3d_visual(&eye);
            overlays_after_the_frame();
        });
        device += platform::device_drawing_seconds();
        refused += object_buffer_refusals;
    }
    config.flags &= static_cast<uint16_t>(~visual_afterburner);
    set_3d_visual_configuration(&config);
    double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = 1000.0 * frame / n;
    state.counters["device_ms"] = 1000.0 * device / n;
    state.counters["ratio"] = frame / device;
    state.counters["at_most"] = 1.5;
    state.counters["goal_ms"] = 8.0;
    state.counters["threads"] = static_cast<double>(platform::device_threads());
    state.counters["refused_entries"] = static_cast<double>(refused) / n;
    state.counters["filed"] = num_buffered_objects;
    int32_t smoke = 0, shadows = 0, flames = 0;
    for (int32_t i = 0; i < num_buffered_objects; i++) {
        smoke += object_buffer[i].type == object_smoke;
        shadows += object_buffer[i].type == object_mobile_shadow;
        flames += object_buffer[i].type == object_flame;
    }
    state.counters["smoke_filed"] = smoke;
    state.counters["shadows_filed"] = shadows;
    state.counters["flames_filed"] = flames;
    set_hud_glass(0, 0, 0, 0);
    platform::set_device_threads(1);
}

void whole_frame_threads(benchmark::internal::Benchmark* b)
{
    // One thread, two (the ordinary player's machine) and the machine's cores up to 8.
    int32_t cores = static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    std::vector<int32_t> counts = {1, std::min(2, cores), cores};
    counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
    for (int32_t micro : {4, 1})
        for (int32_t threads : counts)
            b->Args({micro, threads});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(whole_frame_over_the_hills)->Apply(whole_frame_threads);

} // namespace
