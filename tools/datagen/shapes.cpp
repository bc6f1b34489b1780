// tools/datagen/shapes.cpp
#include "tools/datagen/shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <utility>

#include "source/weapons/weapdata.h"
#include "tools/datagen/art.h"
#include "tools/datagen/bytes.h"
#include "tools/datagen/cockpit_interior.h"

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

face_list& face_list::reopen()
{
    if (!bytes.empty() && bytes.back() == face_end)
        bytes.pop_back();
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

void set_extents_from_vertices(shape& s)
{
    if (s.vertices.empty())
        return;
    int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
    for (const point_bytes& p : s.vertices)
        for (int a = 0; a < 3; a++) {
            int32_t v = static_cast<int16_t>(p[2 * a] | p[2 * a + 1] << 8);
            lo[a] = std::min(lo[a], v);
            hi[a] = std::max(hi[a], v);
        }
    double r2 = 0;
    for (int a = 0; a < 3; a++) {
        s.words[header_min_x + 2 * a] = lo[a] * object_unit;
        s.words[header_max_x + 2 * a] = hi[a] * object_unit;
        double m = std::max(std::abs(double(lo[a])), std::abs(double(hi[a]))) * object_unit;
        r2 += m * m;
    }
    s.words[header_radius] = static_cast<int32_t>(std::sqrt(r2));
    s.words[header_height] = std::max(hi[2], 0) * object_unit;
    if (s.visibility.empty())
        for (int i = 0; i < visibility_points; i++)
            s.visibility.push_back(true_point_bytes(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]));
}

std::vector<uint8_t> rectangle_outline(int32_t half_x, int32_t half_y)
{
    std::vector<uint8_t> out;
    put_int16(out, 1);
    put_int16(out, 4);
    const int32_t xs[4] = {-half_x, half_x, half_x, -half_x}, ys[4] = {half_y, half_y, -half_y, -half_y};
    for (int i = 0; i < 4; i++) {
        put_int16(out, xs[i]);
        put_int16(out, ys[i]);
    }
    return out;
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
static constexpr int32_t bottom_face = 5;

// The opaque pictures on the six sides (2 and 5 have texdata.lst entries).
static constexpr uint8_t box_face_textures[6] = {0, 1, 3, 4, 6, 7};
static constexpr float corner_u[4] = {0, 1, 1, 0}, corner_v[4] = {0, 0, 1, 1};

// Corner i of a cuboid: bit 0 +x, bit 1 +y, bit 2 +z.
static uint8_t corner_bit_index(const int32_t c[3])
{
    return static_cast<uint8_t>((c[0] > 0) | (c[1] > 0) << 1 | (c[2] > 0) << 2);
}

using corner_point = std::function<point_bytes(int32_t sx, int32_t sy, int32_t sz)>;

// The presentable form dresses a cuboid by what it stands for, from its first picture: 0 a
// panelled skin (aircraft, parts, boxes) with its pale underside; 1 a hull under a deck (the
// deck's picture on top); 3 a building, windows on its walls and a flat roof.
static uint8_t presentable_face_texture(uint8_t first_texture, const cube_face& cf)
{
    bool top = cf.n[2] > 0, bottom = cf.n[2] < 0;
    switch (first_texture) {
    case 1: return top ? 1 : 0;
    case 3: return top ? 1 : bottom ? 0 : 3;
    default: return bottom ? 7 : 0;
    }
}

// The eight corners (signs sx, sy, sz) and the faces of a cuboid; Gouraud faces, or flat faces
// (mode 15) without the bottom, as the grid object has them.
static void add_cuboid(shape& s, face_list& faces, const corner_point& corner, uint8_t first_texture, bool flat)
{
    int32_t base = static_cast<int32_t>(s.vertices.size());
    for (int i = 0; i < 8; i++)
        s.vertices.push_back(corner(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1));
    for (int f = 0; f < 6; f++) {
        if (flat && f == bottom_face)
            continue;
        const cube_face& cf = cube_faces[f];
        uint8_t normal = static_cast<uint8_t>(s.normals.size());
        s.normals.push_back({static_cast<int8_t>(127 * cf.n[0]), static_cast<int8_t>(127 * cf.n[1]),
                             static_cast<int8_t>(127 * cf.n[2])});
        const int32_t sa[4] = {-1, 1, 1, -1}, sb[4] = {1, 1, -1, -1};
        std::vector<face_list::textured_vertex> v;
        for (int k = 0; k < 4; k++) {
            int32_t c[3];
            for (int ax = 0; ax < 3; ax++)
                c[ax] = cf.n[ax] + sa[k] * cf.a[ax] + sb[k] * cf.b[ax];
            v.push_back({static_cast<uint8_t>(base + corner_bit_index(c)), normal, corner_u[k], corner_v[k]});
        }
        uint8_t texture = presentable_art() ? presentable_face_texture(first_texture, cf)
                                            : box_face_textures[(f + first_texture) % 6];
        if (flat)
            faces.textured_flat(texture, normal, v);
        else
            faces.textured_gouraud(texture, v);
    }
}

void add_box(shape& s, face_list& faces, const box_part& b)
{
    add_cuboid(s, faces, [&](int32_t sx, int32_t sy, int32_t sz) {
        return true_point_bytes(b.cx + sx * b.half_x, b.cy + sy * b.half_y, b.cz + sz * b.half_z);
    }, b.first_texture, false);
}

shape box_like(int32_t half_x, int32_t half_y, int32_t half_z, uint8_t first_texture)
{
    shape s;
    add_box(s, s.faces, {0, 0, 0, half_x, half_y, half_z, first_texture});
    s.faces.end();
    set_extents_from_vertices(s);
    return s;
}

// A flat quad at height 0 facing up, lit as one (mode 15).
static shape flat_quad(int32_t half_x, int32_t half_y, uint8_t texture)
{
    shape s;
    const int32_t xs[4] = {-half_x, half_x, half_x, -half_x}, ys[4] = {half_y, half_y, -half_y, -half_y};
    std::vector<face_list::textured_vertex> v;
    for (int k = 0; k < 4; k++) {
        s.vertices.push_back(true_point_bytes(xs[k], ys[k], 0));
        v.push_back({static_cast<uint8_t>(k), 0, corner_u[k], corner_v[k]});
    }
    s.normals.push_back({0, 0, 127});
    s.faces.textured_flat(texture, 0, v).end();
    set_extents_from_vertices(s);
    return s;
}

// Casts a shadow: the shadow renderer stops its walk of the level-of-detail chain at -1.
static void cast_shadow(shape& s, bool collidable)
{
    s.flags |= object_casts_shadow;
    if (collidable)
        s.flags |= object_collidable;
    if (s.words[header_lod_distance] <= 0)
        s.words[header_lod_distance] = -1;
}

static shape named(shape s, const char* short_name, const char* long_name)
{
    s.short_name = short_name;
    s.long_name = long_name;
    return s;
}

// A building standing on the ground: a cuboid on z = 0 with its map outline.
static shape building(int32_t half_x, int32_t half_y, int32_t height, uint8_t texture)
{
    shape s;
    add_box(s, s.faces, {0, 0, height / 2, half_x, half_y, height / 2, texture});
    s.faces.end();
    set_extents_from_vertices(s);
    s.outline = rectangle_outline(half_x, half_y);
    cast_shadow(s, true);
    return s;
}

// Face list: the own faces, then a gosub for every sub-object slot.
static void end_with_gosubs(shape& s)
{
    s.faces.reopen();
    for (size_t i = 0; i < s.sub_objects.size(); i++)
        s.faces.gosub(static_cast<uint8_t>(i));
    s.faces.end();
}

static void add_boxes_and_plane(std::map<int32_t, shape>& shapes)
{
    // Two cubes either side of the plane x = 0: the plane's quad runs clockwise seen from +x, so
    // seen from there the -x cube (list B) is drawn first.
    shape s;
    face_list far_side, near_side;
    add_box(s, far_side, {-200, 0, 100, 100, 100, 100, 0});
    add_box(s, near_side, {200, 0, 100, 100, 100, 100, 0});
    far_side.end();
    near_side.end();
    uint8_t base = static_cast<uint8_t>(s.vertices.size());
    for (auto [y, z] : {std::pair{-100, 200}, {100, 200}, {100, 0}, {-100, 0}})
        s.vertices.push_back(true_point_bytes(0, y, z));
    s.faces.decision_plane({base, static_cast<uint8_t>(base + 1), static_cast<uint8_t>(base + 2),
                            static_cast<uint8_t>(base + 3)},
                           far_side, near_side)
        .end();
    set_extents_from_vertices(s);
    s.outline = rectangle_outline(300, 100);
    cast_shadow(s, true);
    shapes[decision_plane_shape] = named(s, "Twin blocks", "Two blocks ordered by a plane");
}

static void add_composites(std::map<int32_t, shape>& shapes)
{
    // The wingman: a body with one part at its own origin and one at an offset.
    shape wingman = box_like(200, 400, 60, 0);
    wingman.sub_objects = {sub_object_at(wingman_part_shape, 0, 0, 0),
                           sub_object_at(wingman_part_shape, wingman_part_offset[0] * object_unit,
                                         wingman_part_offset[1] * object_unit, wingman_part_offset[2] * object_unit)};
    wingman.sub_objects[1].matrix = {0, 0x7FFFFFFF, 0, -0x7FFFFFFF, 0, 0, 0, 0, 0x7FFFFFFF};   // turned 90 degrees
    shape wingman_form = wingman;
    end_with_gosubs(wingman_form);
    cast_shadow(wingman_form, true);
    shapes[wingman_form_shape] = named(wingman_form, "Wingman", "Wingman aircraft");
    shapes[wingman_part_shape] = named(box_like(40, 40, 40, 0), "Part", "Wingman part");
    // The player's type: the same two parts, then its gear and marking slots below the body.
    for (int32_t i = 0; i < wingman_variable_slots; i++)
        wingman.sub_objects.push_back(sub_object_at(0, (i - 2) * 80 * object_unit, 0, -60 * object_unit));
    // Its outer wings, which fold.
    for (int32_t side : {1, -1})
        wingman.sub_objects.push_back(sub_object_at(moving_part_shape, side * 300 * object_unit, 0, 0));
    end_with_gosubs(wingman);
    cast_shadow(wingman, true);
    shapes[wingman_shape] = named(wingman, "Wingman", "Wingman aircraft");

    // The armed shape: pylons either side, each holding a variable store, and a variable store
    // in the middle; the variable list fills them left pylon, middle, right pylon.
    shape pylon = box_like(20, 60, 20, 0);
    pylon.sub_objects = {sub_object_at(0, 0, 0, -40 * object_unit)};
    end_with_gosubs(pylon);
    shapes[pylon_shape] = named(pylon, "Pylon", "Pylon");
    shapes[store_shapes[0]] = named(box_like(15, 80, 15, 0), "Tank", "Fuel tank");
    shapes[store_shapes[1]] = named(box_like(10, 60, 10, 0), "Missile", "Missile");

    shape armed = box_like(250, 500, 80, 0);
    armed.sub_objects = {sub_object_at(pylon_shape, -pylon_offset_x * object_unit, 0, -100 * object_unit),
                         sub_object_at(0, 0, 0, -100 * object_unit),
                         sub_object_at(pylon_shape, pylon_offset_x * object_unit, 0, -100 * object_unit)};
    end_with_gosubs(armed);
    cast_shadow(armed, true);
    shapes[armed_form_shape] = named(armed, "Striker", "Armed aircraft");
}

// A box with fixed children of one shape, spread along x.
static shape box_with_children(int32_t half_x, int32_t half_y, int32_t half_z, int32_t child, int32_t count)
{
    shape s = box_like(half_x, half_y, half_z, 0);
    for (int32_t i = 0; i < count; i++)
        s.sub_objects.push_back(sub_object_at(child, (i - count / 2) * 2 * half_x / count * object_unit, 0, 0));
    end_with_gosubs(s);
    return s;
}

// A shape's children at the given indices become variable slots.
static void make_slots(shape& s, const int32_t* slots, size_t count)
{
    for (size_t i = 0; i < count; i++)
        s.sub_objects[static_cast<size_t>(slots[i])].shape = 0;
}

// A small box with variable slots below it, spread along y: a pylon's store places.
static shape box_with_slots(int32_t half_x, int32_t half_y, int32_t half_z, int32_t places)
{
    shape s = box_like(half_x, half_y, half_z, 3);
    for (int32_t i = 0; i < places; i++)
        s.sub_objects.push_back(sub_object_at(0, 0, (i - places / 2) * 2 * half_y / places * object_unit,
                                              -(half_z + 10) * object_unit));
    end_with_gosubs(s);
    return s;
}

static void add_player_stores(std::map<int32_t, shape>& shapes)
{
    for (const player_pylon& p : player_pylons)
        shapes[p.shape] = named(box_with_slots(8, 20 + 10 * p.places, 6, p.places), "Pylon", "Pylon");
    for (int32_t pod : player_sensor_pod_shapes)
        if (!shapes.count(pod)) shapes[pod] = named(box_like(10, 50, 10, 4), "Pod", "Sensor pod");
    for (const player_store& store : player_stores)
        if (!shapes.count(store.shape)) shapes[store.shape] = named(box_with_slots(6, 40, 6, store.places), "Store", "Store");
}

static void add_player_aircraft(std::map<int32_t, shape>& shapes)
{
    shapes[player_small_part_shape] = named(box_like(10, 10, 10, 0), "Part", "Aircraft part");
    shapes[player_nose_strut_shape] = named(box_with_children(6, 6, 20, player_small_part_shape, 1), "Strut", "Nose strut");
    // The nose leg lies along the body when up; down, its pitch stands it upright.
    shapes[player_nose_leg_shape] = named(box_with_children(8, 30, 8, player_small_part_shape, 4), "Leg", "Nose leg");
    shape bay = box_with_children(20, 40, 10, player_small_part_shape, 5);
    bay.sub_objects[3].shape = player_nose_strut_shape;
    bay.sub_objects[4].shape = player_nose_leg_shape;
    shapes[player_nose_bay_shape] = named(bay, "Bay", "Nose gear bay");
    // The legs hang their lower parts below them.
    shape lower = box_with_children(8, 8, 20, player_small_part_shape, 1);
    lower.sub_objects[0].z = -25 * object_unit;
    shapes[player_lower_leg_shape] = named(lower, "Leg", "Lower leg");
    shape leg = box_with_children(8, 8, 25, player_lower_leg_shape, 1);
    leg.sub_objects[0].z = -40 * object_unit;
    for (int32_t main_leg : player_main_leg_shapes)
        shapes[main_leg] = named(leg, "Leg", "Main leg");
    shape left_wing = box_with_children(200, 60, 8, player_small_part_shape, 10);
    make_slots(left_wing, player_left_wing_slots, std::size(player_left_wing_slots));
    shapes[player_left_wing_shape] = named(left_wing, "Wing", "Left wing");
    shape right_wing = box_with_children(200, 60, 8, player_small_part_shape, 10);
    make_slots(right_wing, player_right_wing_slots, std::size(player_right_wing_slots));
    shapes[player_right_wing_shape] = named(right_wing, "Wing", "Right wing");
    shape root = box_with_children(60, 60, 8, player_small_part_shape, 5);
    root.sub_objects[4].shape = 0;
    shapes[player_wing_root_shape] = named(root, "Root", "Wing root");
    shape tail = box_with_children(80, 40, 10, player_small_part_shape, 7);
    make_slots(tail, player_tail_slots, std::size(player_tail_slots));
    shapes[player_tail_shape] = named(tail, "Tail", "Tail");
    for (int32_t fin : player_fin_shapes)
        if (!shapes.count(fin)) shapes[fin] = named(box_with_children(6, 40, 50, player_small_part_shape, 1), "Fin", "Fin");
    shapes[player_gun_bay_shape] = named(box_with_children(10, 30, 10, player_small_part_shape, 1), "Gun", "Gun bay");
    for (int32_t gear_body : {1323, 1354}) {
        shape body = box_like(30, 60, 15, 0);
        body.sub_objects = {sub_object_at(player_nose_bay_shape, 0, 200 * object_unit, -20 * object_unit)};
        for (int32_t i = 0; i < player_gear_body_slots; i++)
            body.sub_objects.push_back(sub_object_at(0, (i - 2) * 20 * object_unit, 100 * object_unit, 20 * object_unit));
        end_with_gosubs(body);
        shapes[gear_body] = named(body, "Gear", "Gear body");
    }
    for (int32_t list_shape : player_list_shapes)
        if (!shapes.count(list_shape)) shapes[list_shape] = named(box_like(20, 20, 20, 1), "Part", "Aircraft part");
    for (int32_t nozzle : player_nozzle_shapes) {
        shape n = box_like(20, 10, 20, 2);
        for (int32_t i = 0; i < 4; i++) n.vertices.push_back(true_point_bytes(i % 2 ? 25 : -25, -12, i < 2 ? 25 : -25));
        shapes[nozzle] = named(n, "Nozzle", "Engine nozzle");
    }
    add_player_stores(shapes);
    // The aircraft: the moving parts at their paths, the variable slots between them.
    shape aircraft = box_like(250, 500, 60, 0);
    const int32_t fixed[player_root_children] = {0, 0, 0, player_small_part_shape, player_small_part_shape, 0, 0,
                                                 player_small_part_shape, player_small_part_shape, 0, player_wing_root_shape,
                                                 player_left_wing_shape, player_right_wing_shape, player_tail_shape};
    // Right, forward and up: the gear, doors and fuselage stations under the body, the wings
    // either side and the tail behind it.
    static constexpr int32_t places[player_root_children][3] = {
        {0, 350, -70},   {0, -50, -75},  {-120, 0, -90}, {-150, 20, -62}, {-100, 20, -62}, {-60, 0, -75},
        {120, 0, -90},   {150, 20, -62}, {100, 20, -62}, {60, 0, -75},    {0, -150, 62},   {-300, -100, 0},
        {300, -100, 0},  {0, -520, 20}};
    for (int32_t i = 0; i < player_root_children; i++)
        aircraft.sub_objects.push_back(sub_object_at(fixed[i], places[i][0] * object_unit, places[i][1] * object_unit,
                                                     places[i][2] * object_unit));
    end_with_gosubs(aircraft);
    cast_shadow(aircraft, true);
    shapes[armed_shape] = named(aircraft, "Striker", "Armed aircraft");
}

// A body whose sub-objects are all variable slots, spread along its x axis below it.
static shape slotted_body(int32_t half_x, int32_t half_y, int32_t half_z, int32_t slots)
{
    shape body = box_like(half_x, half_y, half_z, 0);
    for (int32_t i = 0; i < slots; i++) {
        int32_t x = slots > 1 ? -half_x + 2 * half_x * i / (slots - 1) : 0;
        body.sub_objects.push_back(sub_object_at(0, x * object_unit, 0, -half_z * object_unit));
    }
    end_with_gosubs(body);
    cast_shadow(body, true);
    return body;
}

static void add_drone_parts(std::map<int32_t, shape>& shapes, const int32_t* parts, size_t count)
{
    for (size_t i = 0; i < count; i++)
        shapes[parts[i]] = named(box_like(drone_part_half_side, drone_part_half_side, drone_part_half_side,
                                          static_cast<uint8_t>(i % 6)),
                                 "Part", "Drone part");
}

// The moving parts the drone code turns: a body with its variable slots first, then fixed parts.
static shape body_with_parts(int32_t slots, int32_t parts)
{
    constexpr int32_t half_x = 150, half_z = 60;
    shape body = box_like(half_x, 300, half_z, 0);
    for (int32_t i = 0; i < slots; i++) {
        int32_t x = slots > 1 ? -half_x + 2 * half_x * i / (slots - 1) : 0;
        body.sub_objects.push_back(sub_object_at(0, x * object_unit, 0, -half_z * object_unit));
    }
    for (int32_t i = 0; i < parts; i++)
        body.sub_objects.push_back(sub_object_at(moving_part_shape, (i - parts / 2) * 60 * object_unit,
                                                 100 * object_unit, 0));
    end_with_gosubs(body);
    cast_shadow(body, true);
    return body;
}

static void add_moving_parts(std::map<int32_t, shape>& shapes)
{
    shapes[moving_part_shape] = named(box_like(drone_part_half_side, drone_part_half_side, 4, 0), "Part", "Moving part");
    shapes[drone_setup_shape] = named(body_with_parts(2, 4), "Drone", "Drone set-up shape");
    shapes[rotor_shape] = named(body_with_parts(0, 2), "Helicopter", "Helicopter with two rotors");
    shapes[dome_shape] = named(body_with_parts(0, 1), "Radar", "Aircraft with a radar dome");
    for (int32_t n : swing_wing_shapes)
        shapes[n] = named(body_with_parts(3, 2), "Swing", "Swing-wing aircraft");
    add_drone_parts(shapes, swing_wing_gear_parts, std::size(swing_wing_gear_parts));
}

static void add_drone_shapes(std::map<int32_t, shape>& shapes)
{
    shapes[drone_setup_shape] = named(slotted_body(150, 300, 60, 2), "Drone", "Drone set-up shape");
    add_drone_parts(shapes, drone_setup_parts, std::size(drone_setup_parts));
    shapes[three_gear_shape] = named(slotted_body(200, 400, 60, 3), "Jet", "Aircraft with three gear legs");
    add_drone_parts(shapes, three_gear_parts, std::size(three_gear_parts));
    shapes[third_gear_shape] = named(slotted_body(200, 400, 60, 3), "Jet", "Aircraft with one gear part");
    add_drone_parts(shapes, third_gear_parts, std::size(third_gear_parts));
    shapes[sixteen_slot_shape] = named(slotted_body(300, 300, 60, 16), "Ship", "Vessel of sixteen slots");
    add_drone_parts(shapes, &sixteen_slot_part, 1);
    add_drone_parts(shapes, wingman_variable_parts, std::size(wingman_variable_parts));
    add_moving_parts(shapes);
}

static void add_special_faces(std::map<int32_t, shape>& shapes)
{
    // A runway patch with its markings laid over it as a secondary face.
    shape runway = flat_quad(400, 1200, 1);
    face_list markings;
    std::vector<face_list::textured_vertex> v;
    for (int k = 0; k < 4; k++)
        v.push_back({static_cast<uint8_t>(k), 0, corner_u[k], corner_v[k]});
    markings.textured_flat(4, 0, v);
    runway.faces.reopen();
    runway.faces.secondary(markings).end();
    runway.outline = rectangle_outline(400, 1200);
    shapes[secondary_face_shape] = named(runway, "Runway", "Runway patch");

    // A mast with two light points (light type 1) at its top corners.
    shape mast = building(20, 20, 600, 0);
    mast.faces.reopen();
    mast.faces.light(1, {6, 7}).end();
    shapes[light_shape] = named(mast, "Mast", "Lit mast");

    // A grid object: a block two medium steps wide and one high, on the lattice.
    shape grid;
    grid.words[header_kind] = 1;
    add_cuboid(grid, grid.faces, [](int32_t sx, int32_t sy, int32_t sz) {
        return grid_point_bytes(sx, sy, sz > 0 ? 1 : 0, 0, 0, 0);
    }, 0, true);
    grid.faces.end();
    grid.visibility = grid.vertices;
    const int32_t m = medium_grid_step;
    grid.words[header_min_x] = -m;
    grid.words[header_max_x] = m;
    grid.words[header_min_y] = -m;
    grid.words[header_max_y] = m;
    grid.words[header_max_z] = m;
    grid.words[header_radius] = static_cast<int32_t>(std::sqrt(3.0) * m);
    grid.words[header_height] = m;
    grid.outline = rectangle_outline(m / object_unit, m / object_unit);
    shapes[grid_shape] = named(grid, "Block", "Grid block");
}

// A box whose origin is the given corner point of its own: parts that turn or rise about an edge.
static shape box_from(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1, uint8_t texture)
{
    shape s;
    add_box(s, s.faces, {(x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2, (x1 - x0) / 2, (y1 - y0) / 2, (z1 - z0) / 2,
                         texture});
    s.faces.end();
    set_extents_from_vertices(s);
    return s;
}

static shape with_children(shape s, std::vector<sub_object> children)
{
    s.sub_objects = std::move(children);
    end_with_gosubs(s);
    return s;
}

// The landing aid on the port edge abreast of the wires, facing aft: a lens housing with five
// cells in a column (light classes 8 to 12, top down), the datum lamps either side (13 to port,
// 14 to starboard), the wave-off lamps above (15) and a spare lamp below (16).
static void add_landing_aid(shape& hull, int32_t deck)
{
    // The housing: 12.5 ft wide and 7.5 ft high; the lamps stand on its aft face, the cells
    // 1.5 ft apart.
    add_box(hull, hull.faces, {landing_aid_x, landing_aid_y, deck + 60, 100, 12, 60, 0});
    auto lamp = [&](int32_t dx, int32_t dz) {
        hull.vertices.push_back(true_point_bytes(landing_aid_x + dx, landing_aid_y - 13, deck + dz));
        return static_cast<uint8_t>(hull.vertices.size() - 1);
    };
    for (uint8_t c = 0; c < 5; c++)
        hull.faces.light(static_cast<uint8_t>(8 + c), {lamp(0, 110 - 24 * c)});
    uint8_t port[2] = {lamp(-64, 62), lamp(-88, 62)}, starboard[2] = {lamp(64, 62), lamp(88, 62)};
    hull.faces.light(13, {port[0], port[1]});
    hull.faces.light(14, {starboard[0], starboard[1]});
    uint8_t wave_off[2] = {lamp(-48, 110), lamp(48, 110)};
    hull.faces.light(15, {wave_off[0], wave_off[1]});
    hull.faces.light(16, {lamp(-80, 14)});
}

// The game's carrier, in object units (16 world units). The deck machinery stands at its deck
// points: the deflector plates lie flat aft of their front edge (their pitch axis), the lift
// platforms and barriers stand with their tops at their origin's height.
static void add_game_carrier(std::map<int32_t, shape>& shapes)
{
    constexpr int32_t u = object_unit;
    constexpr int32_t deck = carrier_deck_height / u;
    shapes[carrier_deflector_shape] = named(box_from(-320, 320, -192, 0, 0, 8, 2), "JBD", "Blast deflector");
    shapes[carrier_lift_shape] = named(box_from(-400, 400, -480, 480, -16, 0, 3), "Lift", "Aircraft lift");
    shapes[carrier_barrier_shape] = named(box_from(-8, 8, -480, 480, 0, 48, 4), "Barrier", "Lift barrier");
    shapes[carrier_antenna_shape] = named(box_from(-120, 120, -12, 12, 0, 40, 5), "Radar", "Radar antenna");
    shapes[carrier_small_part_shape] = named(box_like(16, 16, 16, 0), "Part", "Carrier part");
    shapes[carrier_island_shape] = named(box_from(-200, 200, -664, 664, 0, 1200, 0), "Island", "Carrier island");
    shapes[carrier_holder_shape] =
        named(with_children(box_from(-16, 16, -16, 16, 0, 64, 0), {sub_object_at(carrier_antenna_shape, 0, 0, 64 * u)}),
              "Mast", "Antenna holder");
    shapes[carrier_mast_shape] = shapes[carrier_holder_shape];
    std::vector<sub_object> array;
    for (int32_t i = 0; i < 3; i++)
        array.push_back(sub_object_at(carrier_small_part_shape, (i - 1) * 64 * u, 0, 32 * u));
    array.push_back(sub_object_at(carrier_holder_shape, 0, 0, 96 * u));
    shapes[carrier_array_shape] =
        named(with_children(box_from(-24, 24, -24, 24, 0, 96, 1), std::move(array)), "Mast", "Radar mast");

    shape hull;
    add_box(hull, hull.faces, {-120, 100, deck / 2, 2120, 8600, deck / 2, 1});   // the deck covers the outline
    add_landing_aid(hull, deck);
    const int32_t island_top = (deck + 1200) * u;
    const int32_t deflectors[4][2] = {{15488, 34304}, {-2944, 29568}, {-16640, -44928}, {-26240, -57984}};
    const int32_t lift_y[2] = {17920, -17920};
    for (int32_t i = 0; i < carrier_parts; i++)
        hull.sub_objects.push_back(sub_object_at(carrier_small_part_shape, -1600 * u, (i - 12) * 600 * u, deck * u));
    for (int32_t i = 0; i < 4; i++)
        hull.sub_objects[i + 1] = sub_object_at(carrier_deflector_shape, deflectors[i][0], deflectors[i][1], carrier_deck_height);
    for (int32_t i = 0; i < 2; i++) {
        hull.sub_objects[16 + 2 * i] = sub_object_at(carrier_lift_shape, 27776, lift_y[i], carrier_deck_height);
        hull.sub_objects[17 + 2 * i] = sub_object_at(carrier_barrier_shape, 27776 - 400 * u, lift_y[i], carrier_deck_height);
    }
    hull.sub_objects[12] = sub_object_at(carrier_island_shape, 1472 * u, -2648 * u, carrier_deck_height);
    hull.sub_objects[10] = sub_object_at(carrier_mast_shape, 1472 * u, -2300 * u, island_top);
    hull.sub_objects[24] = sub_object_at(carrier_array_shape, 1472 * u, -3000 * u, island_top);
    end_with_gosubs(hull);
    set_extents_from_vertices(hull);
    hull.words[header_max_z] = carrier_deck_height;     // the landing aid's housing stands above it
    hull.words[header_radius] = carrier_radius;
    hull.words[header_height] = carrier_deck_height;
    cast_shadow(hull, true);
    shapes[carrier_shape] = named(hull, "Carrier", "Aircraft carrier");
}

// The human figures: a torso with four limbs of three levels (limbs 0 and 1 the legs, 2 and 3
// the arms), the held items in variable slots at level 3 of the arms, which take the drones'
// part rows depth-first. Guns: a barrel slot first whose first child is the muzzle flash.
static void add_human_shapes(std::map<int32_t, shape>& shapes)
{
    constexpr int32_t u = object_unit;
    const auto part = [](int32_t half_x, int32_t half_y, int32_t length, uint8_t texture) {
        return box_from(-half_x, half_x, -half_y, half_y, -length, 0, texture);
    };
    // Legs: thigh, shin, foot.
    shapes[human_part_shapes[2]] = named(box_from(-3, 3, -2, 8, -3, 0, 2), "Foot", "Human foot");
    shapes[human_part_shapes[1]] = named(with_children(part(3, 3, 22, 1), {sub_object_at(human_part_shapes[2], 0, 0, -22 * u)}), "Shin", "Human shin");
    shapes[human_part_shapes[0]] = named(with_children(part(4, 4, 22, 1), {sub_object_at(human_part_shapes[1], 0, 0, -22 * u)}), "Thigh", "Human thigh");
    // Arms: upper arm and forearm, with or without the hand's item slot.
    shapes[human_part_shapes[4]] = named(part(3, 3, 16, 3), "Forearm", "Human forearm");
    shapes[human_part_shapes[3]] = named(with_children(part(3, 3, 16, 3), {sub_object_at(human_part_shapes[4], 0, 0, -16 * u)}), "Arm", "Human arm");
    shapes[human_part_shapes[6]] = named(with_children(part(3, 3, 16, 3), {sub_object_at(0, 0, 0, -16 * u)}), "Forearm", "Forearm holding");
    shapes[human_part_shapes[5]] = named(with_children(part(3, 3, 16, 3), {sub_object_at(human_part_shapes[6], 0, 0, -16 * u)}), "Arm", "Arm holding");
    const auto figure = [&](bool left_item, bool right_item) {
        shape torso = box_from(-10, 10, -5, 5, 44, 84, 0);
        torso.sub_objects = {sub_object_at(human_part_shapes[0], -6 * u, 0, 44 * u),
                             sub_object_at(human_part_shapes[0], 6 * u, 0, 44 * u),
                             sub_object_at(human_part_shapes[left_item ? 5 : 3], -13 * u, 0, 82 * u),
                             sub_object_at(human_part_shapes[right_item ? 5 : 3], 13 * u, 0, 82 * u)};
        end_with_gosubs(torso);
        torso.words[header_radius] = 96 * u;
        torso.words[header_height] = 96 * u;
        return torso;
    };
    for (int32_t s : {640, 743, 916, 917, 918, 919, 920, 921, 984, 987, 988, 989})
        shapes[s] = named(figure(false, true), "Soldier", "Soldier");
    for (int32_t s : {1307, 1661, 1673})
        shapes[s] = named(figure(true, true), "Crew", "Deck crew with two wands");
    shapes[1658] = named(figure(false, false), "Crew", "Deck crew");
    // Held items; those of the flash-hidden weapons and the riflemen take their flash as a child.
    const auto item = [](int32_t half_x, int32_t length) { return box_from(-half_x, half_x, 0, length, -2, 2, 4); };
    for (int32_t s : {787, 971, 974, 1780, 1786})
        shapes[s] = named(item(2, 24), "Item", "Held item");
    for (int32_t s : {707, 869, 929})
        shapes[s] = named(with_children(item(2, 36), {sub_object_at(0, 0, 36 * u, 0)}), "Rifle", "Weapon with its flash");
    for (int32_t s : {870, 979})
        shapes[s] = named(box_like(4, 6, 4, 5), "Flash", "Muzzle flash");
    // The DShK: a tripod, the barrel slot and the barrel's flash.
    shapes[981] = named(with_children(box_from(-2, 2, 0, 60, -2, 2, 4), {sub_object_at(979, 0, 62 * u, 0)}), "Barrel", "Gun barrel");
    for (int32_t s : {852, 966}) {
        shape gun = box_from(-12, 12, -12, 12, 0, 40, 1);
        gun.sub_objects = {sub_object_at(0, 0, 0, 40 * u)};
        end_with_gosubs(gun);
        shapes[s] = named(gun, "DShK", "Heavy machine gun");
    }
    shapes[1013] = named(box_from(-10, 10, -48, 48, 0, 6, 2), "Stretcher", "Stretcher");
}

// Every shape the weapon tables name that the library has no form for: rounds, flames, pods,
// the stores' extras, pylons, sensor pods and jettisoned stores, as small boxes.
static void add_weapon_shapes(std::map<int32_t, shape>& shapes)
{
    std::vector<int32_t> wanted;
    for (const skarn::weapon_record& w : skarn::weapons_data)
        for (int32_t s : {w.object, w.pod_object, w.extra_object, w.flame_object})
            wanted.push_back(s);
    for (const skarn::pylon_record& p : skarn::pylons_data)
        wanted.push_back(p.object);
    for (const skarn::sensor_record& p : skarn::sensors_data)
        wanted.push_back(p.object);
    // The stages the falling stores take in flight: retarders, fins, the runway cratering bomb's
    // rocket stage and the glide dispensers' winged body.
    for (int32_t s : {1125, 1131, 1137, 1143, 1158, 1160, 1162, 1164, 1169, 1172, 1457})
        wanted.push_back(s);
    for (int32_t s : wanted)
        if (s > 0 && s < shape_slots && !shapes.count(s))
            shapes[s] = named(box_like(8, 30, 8, static_cast<uint8_t>(s % 6)), "Store", "Weapon shape");
}

// The war model's sites and battle vehicles, by side: the enemy's (side 2) AAA gun 99, SAM
// launcher 84, tank 90 and APC 54, the allied 211, 80, 244 and 208. Each is one body of boxes in
// object units standing on z = 0: a hull, and the gun mount with its barrels, the launcher rails,
// the turret and barrel or the troop box on top.
static void add_site_and_vehicle_shapes(std::map<int32_t, shape>& shapes)
{
    struct part {
        int32_t x, y, z, half_x, half_y, half_z;
        uint8_t texture;
    };
    struct form {
        int32_t shape;
        const char* short_name;
        const char* long_name;
        std::vector<part> parts;
    };
    const form forms[] = {
        {99, "ZSU", "Radar AAA gun",
         {{0, 0, 28, 48, 100, 28, 1}, {0, -10, 76, 40, 44, 20, 2}, {-16, 60, 92, 4, 60, 4, 4}, {16, 60, 92, 4, 60, 4, 4},
          {0, -40, 112, 20, 4, 16, 5}}},
        {211, "M163", "AAA gun",
         {{0, 0, 28, 44, 96, 28, 3}, {0, 0, 72, 32, 36, 16, 2}, {0, 56, 84, 6, 56, 6, 4}}},
        {84, "SA8", "SAM launcher",
         {{0, 0, 32, 48, 144, 32, 1}, {0, 20, 84, 36, 40, 20, 2}, {-28, 40, 116, 8, 64, 8, 5}, {28, 40, 116, 8, 64, 8, 5},
          {0, -30, 120, 24, 4, 24, 4}}},
        {80, "Patriot", "SAM launcher",
         {{0, 0, 32, 48, 160, 32, 3}, {0, -20, 100, 44, 96, 32, 2}}},
        {90, "T72", "Tank",
         {{0, 0, 24, 56, 110, 24, 1}, {0, -8, 60, 36, 40, 12, 2}, {0, 84, 64, 4, 84, 4, 4}}},
        {244, "M1", "Tank",
         {{0, 0, 26, 60, 124, 26, 3}, {0, -16, 66, 44, 52, 14, 2}, {0, 96, 70, 4, 96, 4, 4}}},
        {54, "BMP", "APC",
         {{0, 0, 28, 48, 108, 28, 1}, {0, 20, 66, 22, 22, 10, 2}, {0, 56, 70, 3, 40, 3, 4}}},
        {208, "M113", "APC",
         {{0, 0, 34, 44, 92, 34, 3}, {0, 40, 74, 10, 10, 6, 2}}},
    };
    for (const form& f : forms) {
        shape s;
        for (const part& p : f.parts)
            add_box(s, s.faces, {p.x, p.y, p.z, p.half_x, p.half_y, p.half_z, p.texture});
        s.faces.end();
        set_extents_from_vertices(s);
        s.outline = rectangle_outline(f.parts[0].half_x, f.parts[0].half_y);
        cast_shadow(s, true);
        shapes[f.shape] = named(s, f.short_name, f.long_name);
    }
}

std::map<int32_t, shape> engine_shapes()
{
    std::map<int32_t, shape> shapes;

    shape box = box_like(box_half_side, box_half_side, box_half_side, 0);
    box.words[header_lod_distance] = box_lod_distance;
    box.words[header_lod_shape] = box_coarse_shape;
    cast_shadow(box, true);
    shapes[box_shape] = named(box, "Box", "Test box");
    shape coarse = box_like(box_half_side, box_half_side, box_half_side, 0);
    cast_shadow(coarse, true);
    shapes[box_coarse_shape] = named(coarse, "Box", "Test box, far");

    for (int32_t t : tracer_shapes)
        shapes[t] = named(box_like(4, 60, 4, 0), "Tracer", "Tracer round");
    int32_t crater_size = 60;
    for (int32_t c : crater_shapes) {
        shapes[c] = named(flat_quad(crater_size, crater_size, 6), "Crater", "Crater");
        crater_size += 40;
    }
    shapes[splash_shape] = named(box_like(60, 60, 120, 1), "Splash", "Water splash");

    shape chimney = building(60, 60, 1200, 3);
    chimney.words[header_destroyed_shape] = chimney_destroyed_shape;
    shapes[chimney_shape] = named(chimney, "Chimney", "Factory chimney");
    shapes[chimney_destroyed_shape] = named(building(80, 80, 60, 1), "Rubble", "Destroyed chimney");
    for (int32_t f : far_visible_shapes)
        shapes[f] = named(building(800, 400, 500, 0), "Hangar", "Far-visible hangar");

    // The engines' carrier form: 1,092 by 250 feet, its deck 64 feet up and its island to 200 feet.
    shape carrier;
    add_box(carrier, carrier.faces, {0, 0, 512, 2000, 8736, 512, 1});
    add_box(carrier, carrier.faces, {1600, 1600, 2112, 320, 960, 1088, 0});
    carrier.faces.end();
    set_extents_from_vertices(carrier);
    cast_shadow(carrier, true);
    shapes[carrier_form_shape] = named(carrier, "Carrier", "Aircraft carrier");
    add_game_carrier(shapes);

    shape fixed = box_like(100, 100, 100, 0);
    fixed.words[header_lod_distance] = box_lod_distance;
    fixed.words[header_lod_shape] = box_coarse_shape;
    shapes[fixed_lod_form_shape] = named(fixed, "Fixed", "Box with fixed level of detail");
    for (int32_t g : green_shapes)
        shapes[g] = named(box_like(20, 20, 70, 0), "Crew", "Deck crew");
    shapes[cockpit_interior_shape] = cockpit_interior();
    shapes[ils_shape] = named(building(20, 20, 10, 0), "ILS", "ILS transmitter");
    shapes[tacan_shape] = named(building(30, 30, 60, 0), "TACAN", "TACAN station");
    shapes[harmless_shape] = named(building(100, 100, 100, 0), "Marker", "Harmless marker");

    add_composites(shapes);
    add_player_aircraft(shapes);
    add_drone_shapes(shapes);
    add_human_shapes(shapes);
    add_boxes_and_plane(shapes);
    add_special_faces(shapes);
    add_site_and_vehicle_shapes(shapes);
    for (size_t i = 0; i < std::size(drone_type_shapes); i++)
        if (!shapes.count(drone_type_shapes[i]))
            shapes[drone_type_shapes[i]] =
                named(box_like(60, 120, 40, static_cast<uint8_t>(i % 6)), "Drone", "Drone type");
    add_weapon_shapes(shapes);
    return shapes;
}

bool write_shapes(const std::string& folder)
{
    return save_file(folder, "3ddata/3DOBJS.BIN", write_shape_library(engine_shapes(), shape_slots));
}

} // namespace datagen
