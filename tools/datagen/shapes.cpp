// tools/datagen/shapes.cpp
#include "tools/datagen/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/datagen/bytes.h"

namespace datagen {

using namespace skarn;

point_bytes true_point_bytes(int32_t x, int32_t y, int32_t z)
{
    auto lo = [](int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v)); };
    auto hi = [](int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8); };
    return {lo(x), hi(x), lo(y), hi(y), lo(z), hi(z)};
}

point_bytes grid_point_bytes(int32_t mx, int32_t my, int32_t mz, int32_t sx, int32_t sy, int32_t sz)
{
    auto b = [](int32_t steps) { return static_cast<uint8_t>(steps + 32); };
    return {b(mx), b(my), b(mz), b(sx), b(sy), b(sz)};
}

sub_object sub_object_at(int32_t shape_number, int32_t x, int32_t y, int32_t z)
{
    return {shape_number, x, y, z, {0x7FFFFFFF, 0, 0, 0, 0x7FFFFFFF, 0, 0, 0, 0x7FFFFFFF}};
}

// ---- Face lists --------------------------------------------------------------------------------

static void put_float(std::vector<uint8_t>& out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    for (int i = 0; i < 4; i++)
        out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

static void put_int16(std::vector<uint8_t>& out, int32_t v)
{
    out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v)));
    out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8));
}

static uint8_t count_of(size_t n)
{
    return static_cast<uint8_t>(n);
}

// Per vertex: index, float u, float v.
static void put_uv_vertices(std::vector<uint8_t>& r, const std::vector<face_list::textured_vertex>& vertices)
{
    for (const face_list::textured_vertex& v : vertices) {
        r.push_back(v.index);
        put_float(r, v.u);
        put_float(r, v.v);
    }
}

face_list& face_list::textured_gouraud(uint8_t texture, const std::vector<textured_vertex>& vertices)
{
    std::vector<uint8_t> r = {render_textured_gouraud, count_of(vertices.size()), 0, 0, 0, texture};
    for (const textured_vertex& v : vertices) {
        r.push_back(v.index);
        r.push_back(v.intensity);
        put_float(r, v.u);
        put_float(r, v.v);
    }
    return record(r);
}

face_list& face_list::textured_flat(uint8_t texture, uint8_t intensity, const std::vector<textured_vertex>& vertices)
{
    std::vector<uint8_t> r = {render_textured_flat, count_of(vertices.size()), 0, 0, intensity, texture};
    put_uv_vertices(r, vertices);
    return record(r);
}

face_list& face_list::textured(uint8_t texture, const std::vector<textured_vertex>& vertices)
{
    std::vector<uint8_t> r = {render_textured, count_of(vertices.size()), 0, 0, texture};
    put_uv_vertices(r, vertices);
    return record(r);
}

face_list& face_list::light(uint8_t light_type, const std::vector<uint8_t>& vertices)
{
    std::vector<uint8_t> r = {render_light, count_of(vertices.size()), light_type};
    r.insert(r.end(), vertices.begin(), vertices.end());
    return record(r);
}

face_list& face_list::record(const std::vector<uint8_t>& record_bytes)
{
    bytes.push_back(face_primary);
    bytes.insert(bytes.end(), record_bytes.begin(), record_bytes.end());
    return *this;
}

face_list& face_list::secondary(const face_list& one_face)
{
    // The other list holds opcode 0 and one record: the record follows opcode 1 and its length.
    bytes.push_back(face_secondary);
    bytes.push_back(count_of(one_face.bytes.size() - 1));
    bytes.insert(bytes.end(), one_face.bytes.begin() + 1, one_face.bytes.end());
    return *this;
}

face_list& face_list::decision_plane(const std::vector<uint8_t>& vertices, const face_list& list_b,
                                     const face_list& list_a)
{
    // Operands, then sub-list B, then sub-list A; each offset counts from the byte after it.
    bytes.push_back(skarn::face_decision_plane);
    bytes.push_back(count_of(vertices.size()));
    bytes.insert(bytes.end(), vertices.begin(), vertices.end());
    int32_t b_size = static_cast<int32_t>(list_b.bytes.size());
    int32_t a_size = static_cast<int32_t>(list_a.bytes.size());
    put_int16(bytes, 4 + b_size + a_size);  // a: after c, past both sub-lists
    put_int16(bytes, 2);                    // b: B starts right after c
    put_int16(bytes, b_size);               // c: A follows B
    bytes.insert(bytes.end(), list_b.bytes.begin(), list_b.bytes.end());
    bytes.insert(bytes.end(), list_a.bytes.begin(), list_a.bytes.end());
    return *this;
}

face_list& face_list::gosub(uint8_t sub_object_slot)
{
    bytes.push_back(face_gosub);
    bytes.push_back(sub_object_slot);
    return *this;
}

face_list& face_list::no_operation()
{
    bytes.push_back(face_no_operation);
    return *this;
}

face_list& face_list::end()
{
    bytes.push_back(face_end);
    return *this;
}

// ---- Shapes ------------------------------------------------------------------------------------

shape::shape()
{
    words[header_destroyed_shape] = -1;
}

void set_extents_from_vertices(shape& s)
{
    int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    for (const point_bytes& p : s.vertices)
        for (int a = 0; a < 3; a++) {
            int32_t v = static_cast<int16_t>(p[2 * a] | p[2 * a + 1] << 8) * object_unit;
            lo[a] = std::min(lo[a], v);
            hi[a] = std::max(hi[a], v);
        }
    if (s.vertices.empty())
        return;
    double r2 = 0;
    for (int a = 0; a < 3; a++) {
        s.words[header_min_x + 2 * a] = lo[a];
        s.words[header_max_x + 2 * a] = hi[a];
        double m = std::max(std::abs(double(lo[a])), std::abs(double(hi[a])));
        r2 += m * m;
    }
    s.words[header_radius] = static_cast<int32_t>(std::sqrt(r2));
    s.words[header_height] = std::max(hi[2], 0);
}

// A cube face: its outward axis, and two tangents a, b with a x b = outward, so that the
// corners -a+b, a+b, a-b, -a-b run clockwise seen from outside.
struct cube_face {
    int32_t n[3], a[3], b[3];
};
static constexpr cube_face cube_faces[6] = {
    {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
    {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
};

// Corner index of a cube: bit 0 +x, bit 1 +y, bit 2 +z.
static uint8_t corner_index(const int32_t c[3])
{
    return static_cast<uint8_t>((c[0] > 0) | (c[1] > 0) << 1 | (c[2] > 0) << 2);
}

// The opaque pictures on the six sides (2 and 5 have texdata.lst entries).
static constexpr uint8_t box_face_textures[6] = {0, 1, 3, 4, 6, 7};

shape box_like(int32_t half_x, int32_t half_y, int32_t half_z, uint8_t texture)
{
    shape s;
    for (int i = 0; i < 8; i++) {
        point_bytes p = true_point_bytes(i & 1 ? half_x : -half_x, i & 2 ? half_y : -half_y, i & 4 ? half_z : -half_z);
        s.vertices.push_back(p);
        s.visibility.push_back(p);
    }
    set_extents_from_vertices(s);
    static constexpr float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int f = 0; f < 6; f++) {
        const cube_face& cf = cube_faces[f];
        s.normals.push_back({static_cast<int8_t>(127 * cf.n[0]), static_cast<int8_t>(127 * cf.n[1]),
                             static_cast<int8_t>(127 * cf.n[2])});
        const int32_t sa[4] = {-1, 1, 1, -1}, sb[4] = {1, 1, -1, -1};
        std::vector<face_list::textured_vertex> v;
        for (int k = 0; k < 4; k++) {
            int32_t c[3];
            for (int ax = 0; ax < 3; ax++)
                c[ax] = cf.n[ax] + sa[k] * cf.a[ax] + sb[k] * cf.b[ax];
            v.push_back({corner_index(c), static_cast<uint8_t>(f), us[k], vs[k]});
        }
        s.faces.textured_gouraud(static_cast<uint8_t>(texture + box_face_textures[f]), v);
    }
    s.faces.end();
    return s;
}

// ---- Writing -----------------------------------------------------------------------------------

std::vector<uint8_t> encode_shape(const shape& s)
{
    byte_writer w;
    w.data.resize(object_3d_header_size);
    std::array<int32_t, object_3d_header_words> words = s.words;
    auto place = [&](int32_t word) { words[word] = static_cast<int32_t>(w.size()); };

    if (s.has_sub_objects || !s.sub_objects.empty()) {
        place(header_sub_objects);
        w.u32le(static_cast<uint32_t>(s.sub_objects.size()));
        for (const sub_object& o : s.sub_objects) {
            for (int32_t v : {o.shape, o.x, o.y, o.z})
                w.u32le(static_cast<uint32_t>(v));
            for (int32_t m : o.matrix)
                w.u32le(static_cast<uint32_t>(m));
        }
    }
    if (!s.visibility.empty()) {
        place(header_visibility);
        for (const point_bytes& p : s.visibility)
            w.bytes({p.begin(), p.end()});
    }
    if (!s.vertices.empty()) {
        place(header_vertices);
        w.u16le(static_cast<uint32_t>(s.vertices.size()));
        for (const point_bytes& p : s.vertices)
            w.bytes({p.begin(), p.end()});
    }
    if (!s.normals.empty()) {
        place(header_normals);
        w.u16le(static_cast<uint32_t>(s.normals.size()));
        w.u16le(0);
        for (const auto& n : s.normals)
            for (int8_t c : n)
                w.u8(static_cast<uint8_t>(c));
    }
    if (!s.faces.bytes.empty()) {
        place(header_faces);
        w.bytes(s.faces.bytes);
    }
    if (!s.outline.empty()) {
        place(header_outline);
        w.bytes(s.outline);
    }
    if (!s.grid_intensities.empty()) {
        place(header_grid_intensities);
        w.bytes(s.grid_intensities);
    }
    while (w.size() % 4)
        w.u8(0);

    for (int32_t i = 0; i < object_3d_header_words; i++)
        w.patch_u32le(static_cast<size_t>(4 * i), static_cast<uint32_t>(words[i]));
    // Byte 152 is the first byte of word 38, whose other bytes are the game's.
    w.data[object_3d_flags_byte] = s.flags;
    std::strncpy(reinterpret_cast<char*>(&w.data[4 * header_short_name]), s.short_name.c_str(), short_name_size - 1);
    std::strncpy(reinterpret_cast<char*>(&w.data[4 * header_long_name]), s.long_name.c_str(), long_name_size - 1);
    return w.data;
}

std::vector<uint8_t> write_shape_library(const std::map<int32_t, shape>& shapes, int32_t slots)
{
    byte_writer w;
    w.u32le(static_cast<uint32_t>(slots));
    for (int32_t i = 0; i < slots; i++)
        w.u32le(0);
    for (const auto& [number, s] : shapes) {
        if (number < 0 || number >= slots)
            continue;
        w.patch_u32le(static_cast<size_t>(4 + 4 * number), static_cast<uint32_t>(w.size()));
        w.bytes(encode_shape(s));
    }
    return w.data;
}

std::map<int32_t, shape> engine_shapes()
{
    std::map<int32_t, shape> shapes;

    shape box = box_like(box_half_side, box_half_side, box_half_side, 0);
    box.flags = object_casts_shadow | object_collidable;
    box.words[header_lod_distance] = box_lod_distance;
    box.words[header_lod_shape] = box_coarse_shape;
    box.short_name = "Box";
    box.long_name = "Test box";
    shapes[box_shape] = box;

    shape coarse = box_like(box_half_side, box_half_side, box_half_side, 0);
    coarse.flags = object_casts_shadow | object_collidable;
    coarse.words[header_lod_distance] = -1;     // the end of the chain
    shapes[box_coarse_shape] = coarse;
    return shapes;
}

bool write_shapes(const std::string& folder)
{
    return save_file(folder, "3ddata/3DOBJS.BIN", write_shape_library(engine_shapes(), shape_slots));
}

} // namespace datagen
