// library/3dvisual/features_draw.cpp
// Drawing the sector features in the 3D view: only the textured faces that patching kept.
#include <algorithm>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/objclip.h"
#include "library/3dvisual/sectscan.h"
#include "library/debug/debug.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/d3dscene.h"
#include "library/ltrunks/ltrunks.h"

namespace skarn {

// Turns the kept faces of the current scan sector into textured Direct3D polygons. The vertex list
// is first placed, lit and projected into feature_vertices; each face then copies its corners into
// face_vertices, links them and draws, with clipping if the sector is only partly visible. The
// sector globals, eye origin and grid tables must already belong to this sector, and the record
// must have passed the load check and patching. Both arrays are shared, so one feature has to be
// finished before the next begins.
static const char source[] = "\\library\\3dvisual\\features";

static constexpr float eye_scale = 0.003f;      // world units to the float eye space
static constexpr int32_t sector_wholly_visible = 2;
static constexpr uint16_t feature_poly_borders = 1 << 2;   // of the configuration's second flag word

static vertex_record feature_vertices[256];     // the current feature's vertices in eye space
static vertex_record face_vertices[256];        // the current face's, with its u and v

// ---- Vertices -------------------------------------------------------------------------------------

// Eye-space position of a vertex: the sector's corner plus the grid tables' share of its steps.
static void place_feature_vertex(vertex_record* v, const int32_t step[3][2])
{
    int32_t lx = step[0][0], ly = step[0][1], mx = step[1][0], my = step[1][1], sx = step[2][0], sy = step[2][1];
    // Table sums take the place of a matrix product per vertex. Steps can be negative, large ones
    // down to -128, so each table name has to refer to its entry for step 0.
    v->x = xeo + xgx_l[lx] + xgy_l[ly] + xgx_m[mx] + xgy_m[my] + xgx_s[sx] + xgy_s[sy];
    v->y = yeo + ygx_l[lx] + ygy_l[ly] + ygx_m[mx] + ygy_m[my] + ygx_s[sx] + ygy_s[sy];
    v->z = zeo + zgx_l[lx] + zgy_l[ly] + zgx_m[mx] + zgy_m[my] + zgx_s[sx] + zgy_s[sy];
}

// Fog, light and projection of a placed vertex; the clipped path also wants the outcode.
static void light_feature_vertex(vertex_record* v, bool outcode)
{
    float s = static_cast<float>(view_fov_scaler);
    // Scaled so that fx or fz equal to plus or minus fy lands on the viewport edge in the
    // projection below. fy is the depth and takes no field-of-view factor.
    v->fx = static_cast<float>(v->x) * s * eye_scale;
    v->fy = static_cast<float>(v->y) * eye_scale;
    v->fz = static_cast<float>(v->z) * s * fl_scale_z_eye * eye_scale;
    v->outcode = outcode ? Get3DOutcode(v->fx, v->fy, v->fz) : 0;
    uint32_t a = vertex_fog_factor(v->fy);
    v->specular = a << 24;
    // Alpha is one and a half times the fog factor: 100 gives 150, and from 170 on it stays at
    // 255.
    uint32_t alpha = std::min<uint32_t>(255, static_cast<uint32_t>(static_cast<float>(a) * 1.5f));
    uint32_t rgb = 0;
    if (trunk_feature_dir) {
        // Each channel is clamped before shifting, so that a large or negative intensity cannot
        // spill into its neighbours. Without a light the colour stays black and only alpha varies.
        auto channel = [](int32_t c) { return static_cast<uint32_t>(std::clamp(c, 0, 255)); };
        rgb = channel(trunk_feature_dir->int_r) << 16 | channel(trunk_feature_dir->int_g) << 8 |
              channel(trunk_feature_dir->int_b);
    }
    v->colour = alpha << 24 | rgb;
    // A vertex outside the view may have a depth of 0 or less, so it is not divided. On the
    // unclipped path the outcode is 0 and every vertex is projected.
    if (v->outcode)
        return;
    float hw = fl_half_viewport_width_3d, hh = fl_half_viewport_height_3d;
    float r = 1.0f / v->fy;
    v->rhw = r;
    // Falls from 1 at the eye towards 0 with distance, so nearer vertices get the larger value.
    v->sz = 1.0f / (1.0f + v->fy * 3000.0f * 0.00007947285970052083f);
    v->sx = hw + v->fx * r * hw;
    v->sy = hh - v->fz * r * hh;
}

static void scan_feature_vertex_list(const uint8_t* list, bool outcode)
{
    int32_t count = read_le16(list);
    const uint8_t* p = list + 2;
    for (int32_t i = 0; i < count; i++) {
        int32_t step[3][2];
        p += read_feature_vertex_steps(p, step);
        place_feature_vertex(&feature_vertices[i], step);
        light_feature_vertex(&feature_vertices[i], outcode);
    }
}

void scan_completely_visible_feature_vertex_list(const uint8_t* list)
{
    scan_feature_vertex_list(list, false);
}

void scan_partially_visible_feature_vertex_list(const uint8_t* list)
{
    scan_feature_vertex_list(list, true);
}

// ---- Faces ----------------------------------------------------------------------------------------

// The face's vertices copied in face order with its u and v, linked; the last one through *last.
static vertex_record* link_face(const uint8_t* face, vertex_record** last)
{
    // Patching keeps only textured faces of three vertices or more, so the last vertex exists.
    // Corners are copied because faces may share a vertex yet need their own u, v and links.
    int32_t n = face[2];
    const uint8_t* p = face + 5;
    for (int32_t k = 0; k < n; k++, p += 9) {
        vertex_record* v = &face_vertices[k];
        *v = feature_vertices[p[0]];
        v->fu = read_le_float(p + 1);
        v->fv = read_le_float(p + 5);
        v->specular &= 0xFF000000u;
        v->next = k + 1 < n ? &face_vertices[k + 1] : nullptr;
    }
    *last = &face_vertices[n - 1];
    return face_vertices;
}

static void draw_textured_face(vertex_record* first, const uint8_t* face)
{
    const Gtex* texture = get_object_texture_gtex(face[4]);
    // The outline is drawn in addition to the filled polygon, not instead of it.
    if (game_visual_config.more_flags & feature_poly_borders)
        D3DDrawGouraudShadedTexturedPolyLineList(first, texture);
    D3DDrawGouraudShadedTexturedPoly(first, texture);
}

static void scan_face_list(const uint8_t* list, bool clipped)
{
    int32_t count = read_le16(list);
    const uint8_t* face = list + 2;
    for (int32_t i = 0; i < count; i++) {
        uint8_t mode = face[0];
        if (mode == feature_mode_skip) {
            face += 4 + face[1];
            continue;
        }
        if (mode != feature_mode_textured) {
            if (clipped)
                debug_log_fatal_long("[B]Illegal render mode encountered in feature or super feature data.", source,
                                     __LINE__);
            else
                debug_log_fatal_long("[A] Illegal render mode encountered in feature or super feature data.", source,
                                     __LINE__);
            return;
        }
        const uint8_t* this_face = face;
        // Moves on before any continue below, so that a dropped face cannot stall the walk.
        face += 5 + 9 * face[2];
        vertex_record* last;
        vertex_record* first = link_face(this_face, &last);
        if (!clipped) {
            draw_textured_face(first, this_face);
            continue;
        }
        // Outcodes 1, 1 and 3 share bit 1, so the whole face lies outside one plane and is
        // dropped. With 1, 0 and 2 the shared bits are 0 but some are set, so the face is clipped;
        // all zeros go straight to drawing.
        int32_t any = 0, all = ~0;
        for (const vertex_record* v = first; v; v = v->next) {
            any |= v->outcode;
            all &= v->outcode;
        }
        if (all)
            continue;
        if (any) {
            first = clip_object_polygon(any, first, last, vertex_buffer, clip_kind_shaded_textured);
            // Null means that clipping left nothing to draw.
            if (!first)
                continue;
        }
        draw_textured_face(first, this_face);
    }
}

void scan_completely_visible_face_list(const uint8_t* list)
{
    scan_face_list(list, false);
}

void scan_partially_visible_face_list(const uint8_t* list)
{
    scan_face_list(list, true);
}

// ---- Entry points -----------------------------------------------------------------------------

void draw_feature(const uint8_t* record)
{
    int32_t vertex_offset = read_le32(record), face_offset = read_le32(record + 4);
    if (!face_offset)
        return;
    // One flag picks both passes, since the clipped face pass needs the outcodes that only the
    // partial vertex pass computes.
    bool whole = sector_visibility == sector_wholly_visible;
    if (vertex_offset) {
        if (whole)
            scan_completely_visible_feature_vertex_list(record + vertex_offset);
        else
            scan_partially_visible_feature_vertex_list(record + vertex_offset);
    }
    if (whole)
        scan_completely_visible_face_list(record + face_offset);
    else
        scan_partially_visible_face_list(record + face_offset);
}

void draw_features()
{
    if (x_sector < 0 || x_sector >= 64 || y_sector < 0 || y_sector >= 64)
        return;
    const uint8_t* record = feature_record(feature_layer_1[x_sector * 64 + y_sector]);
    if (!record)
        return;
    // Wrapping is a lasting render state, so it is switched off again before anything else is
    // drawn.
    D3DTextureWrapOn();
    draw_feature(record);
    D3DTextureWrapOff();
}

} // namespace skarn
