// tools/datagen/shape_variants.cpp
#include "tools/datagen/shape_variants.h"

#include "tools/datagen/bytes.h"
#include "tools/datagen/object_textures.h"
#include "tools/datagen/shapes.h"

namespace datagen {

// The box's faces are opcode 0 and a mode-19 record of four vertices; the texture byte is the
// sixth after the opcode.
static void number_box_textures(shape& s)
{
    size_t at = 0;
    for (uint8_t texture = 0; at + 7 <= s.faces.bytes.size() && s.faces.bytes[at] == 0; texture++) {
        s.faces.bytes[at + 6] = texture;
        at += 7 + 10 * size_t{s.faces.bytes[at + 2]};
    }
}

static shape small_box()
{
    return box_like(nest_half_side, nest_half_side, nest_half_side, 0);
}

// A shape whose faces are only the list given.
static shape with_faces(shape s, const face_list& faces)
{
    s.faces = faces;
    return s;
}

// Opcode 2 over vertices 0, 1, 2 with the three offsets given; an end opcode after it, where
// offsets of 2 (b) and 0 (c) lead.
static face_list raw_plane(int16_t a, int16_t b, int16_t c)
{
    face_list f;
    f.bytes = {2, 3, 0, 1, 2};
    for (int16_t o : {a, b, c}) {
        f.bytes.push_back(static_cast<uint8_t>(o));
        f.bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(o) >> 8));
    }
    f.bytes.push_back(7);
    return f;
}

// A flat pad seen from above, on the grid lattice: four corners, one normal straight up.
static shape grid_pad()
{
    shape s;
    s.words[skarn::header_kind] = 1;
    const int32_t corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};    // clockwise from above
    std::vector<face_list::textured_vertex> face;
    for (int i = 0; i < 4; i++) {
        int32_t mx = corners[i][0] * grid_pad_medium, my = corners[i][1] * grid_pad_medium;
        int32_t sx = corners[i][0] * grid_pad_small, sy = corners[i][1] * grid_pad_small;
        s.vertices.push_back(grid_point_bytes(mx, my, 0, sx, sy, 0));
        face.push_back({static_cast<uint8_t>(i), 0, corners[i][0] > 0 ? 1.0f : 0.0f, corners[i][1] > 0 ? 0.0f : 1.0f});
    }
    for (int z = 0; z < 2; z++)
        for (int i = 0; i < 4; i++) {
            point_bytes p = s.vertices[static_cast<size_t>(i)];
            p[5] = static_cast<uint8_t>(32 + z);
            s.visibility.push_back(p);
        }
    s.normals.push_back({0, 0, 127});
    s.faces.textured_gouraud(6, face).end();
    return s;
}

// The box's front (-y) and back (+y) faces, drawn in the order the front's plane gives.
static shape plane_box()
{
    shape s = box_like(box_half_side, box_half_side, box_half_side, 0);
    const std::vector<face_list::textured_vertex> front = {{4, 0, 0, 0}, {5, 0, 1, 0}, {1, 0, 1, 1}, {0, 0, 0, 1}};
    const std::vector<face_list::textured_vertex> back = {{7, 1, 0, 0}, {6, 1, 1, 0}, {2, 1, 1, 1}, {3, 1, 0, 1}};
    s.normals = {{0, -127, 0}, {0, 127, 0}};
    s.faces = face_list().decision_plane({4, 5, 1}, face_list().textured_gouraud(3, front).end(),
                                         face_list().textured_gouraud(2, back).end()).end();
    return s;
}

// A panel of cells facing -y, ridged so that its normals differ, on four unbuffered textures.
static shape bench_panel()
{
    shape s;
    const int32_t n = bench_panel_cells + 1, half = bench_panel_cells * bench_panel_cell / 2;
    for (int32_t j = 0; j < n; j++)
        for (int32_t i = 0; i < n; i++) {
            s.vertices.push_back(true_point_bytes(i * bench_panel_cell - half, -((i + j) % 2) * 8,
                                                  j * bench_panel_cell - half));
            s.normals.push_back({static_cast<int8_t>((i % 3 - 1) * 30), -120, static_cast<int8_t>((j % 3 - 1) * 30)});
        }
    for (int32_t z : {-half, half})
        for (int32_t y : {-8, 0})
            for (int32_t x : {-half, half})
                s.visibility.push_back(true_point_bytes(x, y, z));
    static constexpr uint8_t textures[4] = {0, 1, 3, 4};
    for (int32_t j = 0; j < bench_panel_cells; j++)
        for (int32_t i = 0; i < bench_panel_cells; i++) {
            auto at = [&](int32_t a, int32_t b) { return static_cast<uint8_t>(b * n + a); };
            // Seen from -y with x right and z up: top left, top right, bottom right, bottom left.
            const uint8_t corner[4] = {at(i, j + 1), at(i + 1, j + 1), at(i + 1, j), at(i, j)};
            const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
            std::vector<face_list::textured_vertex> v;
            for (int k = 0; k < 4; k++)
                v.push_back({corner[k], corner[k], us[k], vs[k]});
            s.faces.textured_gouraud(textures[(i + j) % 4], v);
        }
    s.faces.end();
    set_extents_from_vertices(s);
    return s;
}

static std::map<int32_t, shape> variant_shapes()
{
    std::map<int32_t, shape> shapes = engine_shapes();
    for (int32_t number : lod_modified_shapes) {
        shape s = box_like(box_half_side, box_half_side, box_half_side, 0);
        s.words[skarn::header_lod_distance] = box_lod_distance;
        s.words[skarn::header_lod_shape] = box_coarse_shape;
        s.flags |= skarn::object_collidable;
        shapes[number] = s;
    }
    shape player = box_like(250, 500, 60, 0);
    player.sub_objects = {sub_object_at(player_small_part_shape, 0, 0, 0), sub_object_at(0, 0, -100 * object_unit, 0)};
    player.faces.reopen().gosub(0).gosub(1).end();
    shapes[armed_shape] = player;
    shapes[grid_pad_shape] = grid_pad();
    shapes[plane_shape] = plane_box();
    shapes[bench_shape] = bench_panel();
    shape box = box_like(box_half_side, box_half_side, box_half_side, 0);
    number_box_textures(box);
    shapes[one_colour_box_shape] = box;

    shape nest = with_faces(small_box(), face_list().gosub(0).end());
    nest.sub_objects.push_back(sub_object_at(box_coarse_shape, 0, 0, 0));
    shapes[nest_shape] = nest;

    shape bad_gosub = with_faces(small_box(), face_list().gosub(1).end());
    bad_gosub.sub_objects.push_back(sub_object_at(box_coarse_shape, 0, 0, 0));
    shapes[bad_gosub_shape] = bad_gosub;

    std::vector<face_list::textured_vertex> corners = {{0, 0, 0, 0}, {1, 0, 1, 0}, {3, 0, 1, 1}};
    shapes[past_texture_shape] = with_faces(small_box(), face_list().textured_gouraud(240, corners).end());
    shapes[empty_texture_shape] = with_faces(small_box(), face_list().textured_gouraud(100, corners).end());
    // Execution goes on 7 bytes back from the end of a: the plane's own opcode.
    shapes[looping_plane_shape] = with_faces(small_box(), raw_plane(-7, 2, 0));
    // Sub-list B starts 9 bytes back from the end of b: the plane again.
    shapes[recursing_plane_shape] = with_faces(small_box(), raw_plane(4, -9, 0));
    face_list no_end;
    no_end.no_operation().no_operation();
    shapes[runaway_shape] = with_faces(small_box(), no_end);
    return shapes;
}

static std::string variant_texdata()
{
    std::string text = "# One-colour textures of the renderer's tests: texture mask r,g,b specular opacity\n";
    for (const variant_texture_entry& e : variant_texture_entries)
        text += std::to_string(e.texture) + " 1 0,0,0 " + std::to_string(e.specular) + " " +
                std::to_string(e.opacity) + "\n";
    return text;
}

bool write_shape_variants(const std::string& folder)
{
    std::vector<std::vector<uint8_t>> records(object_texture_slots);
    for (const variant_texture& t : variant_textures) {
        std::vector<uint8_t> rgb;
        for (int32_t i = 0; i < variant_texture_side * variant_texture_side; i++)
            rgb.insert(rgb.end(), {t.r, t.g, t.b});
        records[static_cast<size_t>(t.slot)] = texture_record(variant_texture_side, rgb);
    }
    std::string dir = std::string(variants_folder) + "/";
    std::string text = variant_texdata();
    bool ok = save_file(folder, dir + "3DOBJS.BIN", write_shape_library(variant_shapes(), shape_slots));
    ok = save_file(folder, dir + "OBJTEXT.BIN", write_object_texture_file(records)) && ok;
    ok = save_file(folder, dir + "texdata.lst", {text.begin(), text.end()}) && ok;
    return ok;
}

} // namespace datagen
