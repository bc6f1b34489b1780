// bench/features_bench.cpp
// The feature pass of a frame over the land-covered war zone (roads through every third sector,
// runways every eighth) at 800 x 600, range 14, from 30,000 feet pitched 35 degrees down,
// beside the device drawing the same faces from prepared triangle lists (the limit).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "bench/bench_world.h"
#include "bench/ratio.h"
#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/objclip.h"
#include "library/3dvisual/sectscan.h"
#include "library/direct3d/d3dscene.h"
#include "library/direct3d/texture.h"
#include "library/ltrunks/ltrunks.h"
#include "library/ltrunks/metfx.h"
#include "library/maths/matrix.h"
#include "platform/device3d.h"

using namespace skarn;

namespace {

// Compares the library's feature pass with the bare cost of drawing the same faces. prepare_lists
// walks the visible sectors once, decodes their records, projects and clips each textured face and
// sorts the triangles by texture; draw_lists then only submits them, while feature_pass does the
// whole job on each run. Both views come from the global eye, which set_up must fill first.
constexpr int32_t width = 800, height = 600;
constexpr int32_t foot = 256;

using bench_support::degrees;

viewpoint eye;

void set_up()
{
    bench_support::load_bench_war_zone(width, height);
    eye = {0x8000000, 0x6000000, 30000 * foot, {}};
    get_transformation_matrix(degrees(20), degrees(-35), 0, eye.matrix);
}

// The visible sectors of the frame's scan, each made the current scan sector in turn.
template <typename Each>
void for_visible_sectors(Each each)
{
    if (!get_culled_sector_scan())
        return;
    for (int32_t dx = sector_scan_x_min; dx <= sector_scan_x_max; dx++)
        for (int32_t dy = sector_scan_y_min; dy <= sector_scan_y_max; dy++) {
            set_scan_sector(dx, dy);
            if (get_sector_visibility())
                each();
        }
}

// The features of the frame as the frame driver draws them, in a scene of their own.
void feature_pass()
{
    initialise_3d_viewpoint(&eye);
    D3DBeginScene();
    D3DZWriteDisable();
    use_land_fog();
    for_visible_sectors(draw_features);
    D3DEndScene();
}

// The faces of the visible sectors' features, placed, lit and clipped here as the feature pass
// does it, as triangle lists by texture.
struct prepared_lists {
    std::vector<std::vector<platform::tl_vertex>> by_texture;
    std::vector<platform::texture_id> textures;
    int32_t faces = 0;
};

void place_vertex(vertex_record* r, int32_t x, int32_t y, float u, float v, uint32_t light)
{
    // Features lie at height 0, so the vertical offset is minus the eye's height. The matrix is
    // fixed point with 2^31 as 1.0, which the division below takes out.
    double d[3] = {double(x) - eye.x, double(y) - eye.y, -double(eye.z)}, e[3];
    for (int i = 0; i < 3; i++)
        e[i] = (eye.matrix[3 * i] * d[0] + eye.matrix[3 * i + 1] * d[1] + eye.matrix[3 * i + 2] * d[2]) /
               2147483648.0;
    float s = static_cast<float>(view_fov_scaler);
    r->fx = static_cast<float>(e[0] * 0.003) * s;
    r->fy = static_cast<float>(e[1] * 0.003);
    r->fz = static_cast<float>(e[2] * 0.003) * s * fl_scale_z_eye;
    r->outcode = Get3DOutcode(r->fx, r->fy, r->fz);
    uint32_t fog = vertex_fog_factor(r->fy);
    // Alpha is one and a half times the fog factor, capped: 100 gives 150, and 170 or more gives
    // 255. The light must keep its top byte clear, as it is ORed in beneath the alpha.
    r->colour = std::min<uint32_t>(255, fog * 3 / 2) << 24 | light;
    r->specular = fog << 24;
    r->fu = u;
    r->fv = v;
    if (r->outcode)
        return;
    float hw = fl_half_viewport_width_3d, hh = fl_half_viewport_height_3d;
    r->rhw = 1.0f / r->fy;
    // fx / fy from -1 to 1 spans the viewport: with a half width of 400, 0.5 lands at 600. Screen
    // y grows downwards, so fz is subtracted.
    r->sx = hw + r->fx * r->rhw * hw;
    r->sy = hh - r->fz * r->rhw * hh;
    // Depth falls from 1 at the eye towards 0 far away: fy = 10 gives about 0.30.
    r->sz = 1.0f / (1.0f + r->fy * 3000.0f * 0.00007947285970052083f);
}

void add_sector_features(prepared_lists& p, uint32_t light)
{
    const uint8_t* record = feature_record(feature_layer_1[x_sector * 64 + y_sector]);
    // The record opens with two offsets from its own start, to the vertices and to the faces; a
    // zero in either means there is nothing to draw.
    if (!record || !read_le32(record) || !read_le32(record + 4))
        return;
    // The vertices: steps of 2^18, 4,096 and 64 from the sector's corner, at sea level.
    std::vector<int32_t> xs, ys;
    const uint8_t* v = record + read_le32(record);
    int32_t count = read_le16(v);
    v += 2;
    // A vertex takes 3, 5 or 7 bytes, as the small step is read only after a medium one. For x,
    // bytes 130, 40 and 31 add 2 x 2^18, 8 x 4,096 and -1 x 64, which is 556,992 units.
    for (int32_t i = 0; i < count; i++) {
        uint8_t flags = *v++;
        int32_t x = (x_sector << 22) + (v[0] - 128) * (1 << 18), y = (y_sector << 22) + (v[1] - 128) * (1 << 18);
        v += 2;
        if (flags & feature_vertex_medium) {
            x += (v[0] - 32) * 4096;
            y += (v[1] - 32) * 4096;
            v += 2;
            if (flags & feature_vertex_small) {
                x += (v[0] - 32) * 64;
                y += (v[1] - 32) * 64;
                v += 2;
            }
        }
        xs.push_back(x);
        ys.push_back(y);
    }
    const uint8_t* face = record + read_le32(record + 4);
    int32_t faces = read_le16(face);
    face += 2;
    for (int32_t f = 0; f < faces; f++) {
        if (face[0] != feature_mode_textured) {
            // Other modes are stepped over undecoded; their second byte is the length beyond the
            // first four.
            face += 4 + face[1];
            continue;
        }
        int32_t n = face[2];
        vertex_record corners[256];
        vertex_chain polygon;
        for (int32_t k = 0; k < n; k++) {
            // After a 5-byte header each corner takes 9 bytes, a vertex index and the floats u and
            // v, so a triangle is 32 bytes long.
            const uint8_t* e = face + 5 + 9 * k;
            place_vertex(&corners[k], xs[e[0]], ys[e[0]], read_le_float(e + 1), read_le_float(e + 5), light);
            append_vertex(&polygon, &corners[k]);
        }
        polygon.tail->next = nullptr;
        std::vector<platform::tl_vertex>& list = p.by_texture[face[4]];
        // Step on before the tests below, whose continue would otherwise read the same face again.
        face += 5 + 9 * n;
        // Bits in all mean that every corner is outside the same plane, so no part can show; bits
        // only in any call for clipping.
        if (polygon.all)
            continue;
        vertex_record* first = polygon.head;
        if (polygon.any)
            first = clip_object_polygon(polygon.any, polygon.head, polygon.tail, vertex_buffer,
                                        clip_kind_shaded_textured);
        std::vector<platform::tl_vertex> fan;
        for (const vertex_record* r = first; r; r = r->next)
            fan.push_back({r->sx, r->sy, r->sz, r->rhw, r->colour, r->specular, r->fu, r->fv});
        if (fan.size() < 3)
            continue;
        // A fan round corner 0: five corners give the triangles 0-1-2, 0-2-3 and 0-3-4.
        for (size_t k = 1; k + 1 < fan.size(); k++)
            list.insert(list.end(), {fan[0], fan[k], fan[k + 1]});
        p.faces++;
    }
}

prepared_lists prepare_lists()
{
    prepared_lists p;
    p.by_texture.resize(num_3d_object_textures);
    for (int32_t t = 0; t < num_3d_object_textures; t++) {
        Gtex* slot = get_object_texture_gtex(t);
        p.textures.push_back(slot ? slot->texture_in_use : 0);
    }
    auto channel = [](int32_t c) { return static_cast<uint32_t>(std::clamp(c, 0, 255)); };
    uint32_t light = channel(trunk_feature_dir->int_r) << 16 | channel(trunk_feature_dir->int_g) << 8 |
                     channel(trunk_feature_dir->int_b);
    feature_pass();
    initialise_3d_viewpoint(&eye);
    for_visible_sectors([&] { add_sector_features(p, light); });
    return p;
}

void draw_lists(const prepared_lists& p)
{
    platform::begin_scene();
    D3DTextureWrapOn();
    bench_support::draw_triangle_lists(p.by_texture, p.textures);
    D3DTextureWrapOff();
    platform::end_scene();
    // The lists set their textures through the platform layer, so the remembered one is replaced
    // by a value that should match no texture.
    lasttexture = static_cast<platform::texture_id>(-1);
}

// The feature pass against the prepared lists; the ratio is held to 2.
void features_against_prepared_lists(benchmark::State& state)
{
    set_up();
    prepared_lists lists = prepare_lists();
    // prepare_lists has already run a pass, so the log is cleared to count the draw calls of one
    // pass alone, before ratio_of adds more.
    platform::clear_device_log();
    feature_pass();
    int32_t drawn = static_cast<int32_t>(std::count_if(
        platform::device_log(), platform::device_log() + platform::device_log_count(),
        [](const platform::device_log_entry& e) { return e.call == platform::device_call::draw_primitive; }));
    ratio_of(state, feature_pass, [&] { draw_lists(lists); }, 4, 2.0);
    state.counters["faces_drawn"] = drawn;
    state.counters["faces_in_lists"] = lists.faces;
}
BENCHMARK(features_against_prepared_lists)->Unit(benchmark::kMillisecond);

} // namespace
