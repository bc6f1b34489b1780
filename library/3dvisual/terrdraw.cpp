// library/3dvisual/terrdraw.cpp
#include "library/3dvisual/terrdraw.h"

#include <algorithm>

#include "library/3dvisual/3dcore.h"
#include "library/3dvisual/3dview.h"
#include "library/3dvisual/fog.h"
#include "library/3dvisual/objclip.h"
#include "library/3dvisual/sectscan.h"
#include "library/direct3d/d3dpoly.h"
#include "library/direct3d/texture.h"
#include "library/graphics/ddraw.h"
#include "library/ltrunks/ltrunks.h"

namespace skarn {

// Turns the terrain around the eye into triangles, in stages that share one table of vertices.
// get_terrain_coords fills the table for the scan rectangle, placing and lighting each post on the
// map and projecting those with no outcode. scan_terrain then takes one sector's cells, draws sea
// triangles at once and files the rest by distance. Filed entries hold pointers into the table,
// which draw_terrain and draw_terrain_depth follow later, so the table must not be refilled before
// they are drawn.
vertex_record grid_post_coords[grid_post_coords_size * grid_post_coords_size];
int32_t x_grid_ref, y_grid_ref;
int32_t vp_x_grid, vp_y_grid;

static constexpr float eye_scale = 0.003f;                  // world units to the float eye space
static constexpr int32_t steps_per_post = 4;                // large-grid steps of 2^18
static constexpr int32_t height_step_feet = 1024;           // the large grid's height step
static constexpr int32_t fine_height_feet = 16;             // the medium grid's height step

// The post must lie inside the 117 x 117 table: get_terrain_coords ensures it by its loop limits,
// scan_terrain by sector_in_table. With x_grid_ref 40 and y_grid_ref 80, post (42, 83) is entry 2
// x 117 + 3 = 237.
static vertex_record* post_vertex(int32_t x, int32_t y)
{
    return &grid_post_coords[(x - x_grid_ref) * grid_post_coords_size + (y - y_grid_ref)];
}

// ---- Vertices -------------------------------------------------------------------------------------

// The eye-space position of post (x, y) at its elevation: the eye sector's corner plus the grid
// tables' share of the offsets, the height rounded to 16 feet.
static void place_post(int32_t x, int32_t y, int32_t feet, int32_t out[3])
{
    int32_t hx, lx, hy, ly;
    split_grid_offset((x - vp_x_sector * 4) * steps_per_post, &hx, &lx);
    split_grid_offset((y - vp_y_sector * 4) * steps_per_post, &hy, &ly);
    // 1000 feet rounds to 1008, giving coarse (1008 + 512) / 1024 = 1 and fine (1008 - 1024) / 16
    // = -1: one large step up, one fine step down. The medium tables are therefore indexed on both
    // sides of zero.
    int32_t rounded = (feet + fine_height_feet / 2) & ~(fine_height_feet - 1);
    int32_t coarse = std::min((rounded + height_step_feet / 2) / height_step_feet, large_grid_heights);
    int32_t fine = (rounded - coarse * height_step_feet) / fine_height_feet;
    fine = std::clamp(fine, -medium_grid_reach, medium_grid_reach);
    out[0] = vp_xeo + xgx_h[hx] + xgx_l[lx] + xgy_h[hy] + xgy_l[ly] + xgz_l[coarse] + xgz_m[fine];
    out[1] = vp_yeo + ygx_h[hx] + ygx_l[lx] + ygy_h[hy] + ygy_l[ly] + ygz_l[coarse] + ygz_m[fine];
    out[2] = vp_zeo + zgx_h[hx] + zgx_l[lx] + zgy_h[hy] + zgy_l[ly] + zgz_l[coarse] + zgz_m[fine];
}

// The post's colour under the terrain's ambient and direct light.
static uint32_t light_post(const terrain_grid_post& post)
{
    int64_t dot = 0;
    for (int i = 0; i < 3; i++)
        dot += int64_t{post.normal[i] * (1 << 24)} * ls_uvec[i];
    // The first shift rounds the 64-bit dot product back to 32 bits, the second keeps its top 9
    // bits, sign included, so intensity runs from -256 to 255.
    int32_t intensity = static_cast<int32_t>((dot + (int64_t{1} << 30)) >> 31) >> 23;
    const float amb[3] = {trunk_ter_amb->r, trunk_ter_amb->g, trunk_ter_amb->b};
    const float dir[3] = {trunk_ter_dir->r, trunk_ter_dir->g, trunk_ter_dir->b};
    uint32_t colour = 0xFF000000u;
    for (int c = 0; c < 3; c++) {
        int32_t a = static_cast<int32_t>(amb[c] * 256.0f);
        int32_t d = static_cast<int32_t>(dir[c] * 256.0f);
        // Only the direct part is tinted by the post's colour. Ambient 0.25 and direct 0.5 become
        // 64 and 128; a channel of 200 at intensity 128 gives 64 + (200 x 128 x 128 >> 16) = 114.
        // A negative intensity darkens below the ambient level, hence the clamp at 0.
        int32_t v = a + ((post.rgb[c] * d * intensity) >> 16);
        colour |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << (16 - 8 * c);
    }
    return colour;
}

void get_terrain_coords()
{
    vp_x_grid = vp.x >> terrain_post_shift;
    vp_y_grid = vp.y >> terrain_post_shift;
    if (num_visible_sectors <= 0)
        return;
    x_grid_ref = (vp_x_sector + sector_scan_x_min) * 4;
    y_grid_ref = (vp_y_sector + sector_scan_y_min) * 4;
    // The scan keeps the rectangle within the table and the map; posts beyond either are left out.
    int32_t x_posts = std::min(4 * (sector_scan_x_max - sector_scan_x_min) + 5, grid_post_coords_size);
    // The maximum sector is included and one more post closes its far edge: 29 sectors span a
    // difference of 28, and 4 x 28 + 5 = 117.
    int32_t y_posts = std::min(4 * (sector_scan_y_max - sector_scan_y_min) + 5, grid_post_coords_size);
    float s = static_cast<float>(view_fov_scaler);
    float hw = fl_half_viewport_width_3d, hh = fl_half_viewport_height_3d;
    for (int32_t x = x_grid_ref; x < x_grid_ref + x_posts; x++)
        for (int32_t y = y_grid_ref; y < y_grid_ref + y_posts; y++) {
            if (x < 0 || x >= terrain_grid_size || y < 0 || y >= terrain_grid_size)
                continue;
            const terrain_grid_post& post = grid_post(x, y);
            vertex_record* v = post_vertex(x, y);
            int32_t e[3];
            place_post(x, y, post.elevation, e);
            v->x = e[0];
            v->y = e[1];
            v->z = e[2];
            v->fx = static_cast<float>(e[0]) * s * eye_scale;
            v->fy = static_cast<float>(e[1]) * eye_scale;
            v->fz = static_cast<float>(e[2]) * s * fl_scale_z_eye * eye_scale;
            v->outcode = Get3DOutcode(v->fx, v->fy, v->fz);
            v->colour = light_post(post);
            v->specular = 0xFF000000u;
            // A post with an outcode gets no projection and skips the division by fy, so its rhw,
            // sx, sy and sz are leftovers. A triangle using it has to go through the clipper, as
            // terrain_triangle arranges.
            if (v->outcode)
                continue;
            float r = 1.0f / v->fy;
            v->rhw = r;
            v->specular = vertex_fog_factor(v->fy) << 24;
            // The depth value falls with distance, from 1 at the eye through 0.5 at fy of about
            // 4.19 towards 0.
            v->sz = 1.0f / (1.0f + v->fy * 3000.0f * 0.00007947285970052083f);
            v->sx = hw + v->fx * r * hw;
            v->sy = hh - v->fz * r * hh;
        }
}

// ---- Triangles ----------------------------------------------------------------------------------

static const Gtex* terrain_texture_slot(int32_t number)
{
    TextureStash* stash = DDGetTexTextures();
    if (number >= terrain_texture_count || !stash || !stash->slots)
        return nullptr;
    int32_t slot = terrain_detailed_textures[number].slot;
    if (slot < 0 || slot >= stash->capacity)
        return nullptr;
    return &stash->slots[slot];
}

// The entry's triangle linked in drawing order, clipped when it crosses the view's edges: null
// when nothing of it is left. One copy of the texture covers the cell: u grows with x, v falls
// with y. The texture of the triangle in *texture.
static vertex_record* terrain_triangle(const object_buffer_entry* entry, const Gtex** texture)
{
    const terrain_object_data& t = entry->data.terrain;
    if (!t.post || !t.vertex)
        return nullptr;
    const terrain_grid_post& p00 = *t.post;
    int32_t second = (t.flags & terrain_first_triangle) ? 0 : 1;
    const triangle_corners& c = cell_triangle(p00.flags & post_crease, second);
    vertex_record* v[3];
    for (int k = 0; k < 3; k++) {
        // Neighbouring cells share these vertices, so u, v and the links are rewritten for every
        // triangle and hold only until the next one is built. The same post has u = 1 for the cell
        // at x and u = 0 for the cell at x + 1.
        v[k] = t.vertex + c.dx[k] * grid_post_coords_size + c.dy[k];
        v[k]->fu = static_cast<float>(c.dx[k]);
        v[k]->fv = static_cast<float>(1 - c.dy[k]);
    }
    v[0]->next = v[1];
    v[1]->next = v[2];
    v[2]->next = nullptr;
    *texture = terrain_texture_slot(p00.texture[second]);
    // The outcode is the OR of the three corners' codes, so zero means no corner needs clipping
    // and the table's own vertices can be drawn.
    if (t.outcode == 0)
        return v[0];
    return clip_object_polygon(t.outcode, v[0], v[2], vertex_buffer, clip_kind_shaded_textured);
}

void draw_terrain(object_buffer_entry* entry)
{
    const Gtex* texture = nullptr;
    if (vertex_record* first = terrain_triangle(entry, &texture))
        D3DDrawRGBGouraudShadedTexturedPoly(first, texture);
}

void draw_terrain_depth(object_buffer_entry* entry)
{
    const Gtex* texture = nullptr;
    if (vertex_record* first = terrain_triangle(entry, &texture))
        D3DDrawConstantShadedTexturedPoly(first, 0xFF000000u, nullptr);
}

// A sector on the map whose posts all have vertices in the table.
static bool sector_in_table(int32_t sx, int32_t sy)
{
    // The fifth row and column of posts must fit too: at rx = 112 the last is 116, the table's
    // final index, while rx = 116 would need 120 and is refused.
    int32_t rx = 4 * sx - x_grid_ref, ry = 4 * sy - y_grid_ref;
    return sx >= 0 && sx < 64 && sy >= 0 && sy < 64 && rx >= 0 && ry >= 0 && rx + 4 < grid_post_coords_size &&
           ry + 4 < grid_post_coords_size;
}

void scan_terrain()
{
    if (!sector_in_table(x_sector, y_sector))
        return;
    for (int32_t x = 4 * x_sector; x < 4 * x_sector + 4; x++)
        for (int32_t y = 4 * y_sector; y < 4 * y_sector + 4; y++) {
            terrain_grid_post& post = grid_post(x, y);
            vertex_record* p00 = post_vertex(x, y);
            bool crease = post.flags & post_crease;
            for (int32_t second = 0; second < 2; second++) {
                const triangle_corners& c = cell_triangle(crease, second);
                // A bit left in the AND means all three corners lie beyond the same edge, so the
                // triangle can't be seen. The OR is kept for the clipping decision. The distance
                // ends as the farthest corner's depth and starts at INT32_MIN because y can be
                // negative.
                int32_t any = 0, all = ~0, depth_sum = 0, distance = INT32_MIN;
                for (int k = 0; k < 3; k++) {
                    const vertex_record* v = p00 + c.dx[k] * grid_post_coords_size + c.dy[k];
                    any |= v->outcode;
                    all &= v->outcode;
                    depth_sum += v->y;
                    distance = std::max(distance, v->y);
                }
                if (all)
                    continue;
                bool sea = second ? (post.flags2 & post_second_sea) : (post.flags & post_first_sea);
                object_buffer_entry local;
                // A sea triangle is finished within this pass, so a local entry serves it. Without
                // buffer space only the land triangle is skipped; the loop goes on, as later sea
                // triangles need none.
                object_buffer_entry* e = sea ? &local : get_object_buffer_space();
                if (!e)
                    continue;
                e->type = object_terrain;
                e->range = distance;
                e->data.terrain = {second ? 0u : terrain_first_triangle, &post, p00, any, depth_sum};
                e->next = nullptr;
                // The sea goes down at once, before anything sorted.
                if (sea)
                    draw_terrain(e);
                else
                    distance_sort_object(e);
            }
        }
}

} // namespace skarn
