// library/3dvisual/3dobjs1.cpp
#include "library/3dvisual/3dobjs1.h"

#include <cstdlib>
#include <string>

#include "library/3dvisual/3dmain.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/os/file.h"

namespace skarn {

static const char* const source = "\\library\\3dvisual\\3dobjs1";

uint8_t* object_3d_data;
int32_t object_3d_data_size;
object_3d_header** object_3d_headers;
int32_t num_3d_objects;
int32_t tallest_object;
float carrier_lod_dist_mod;
float wingman_lod_dist_mod;
float object_lod_dist_mod;
int32_t compute_grid_object_intensities;
object_3d_instance* current_3d_instance;

// The far-visible ground objects, the carrier and the shape that must never collide.
static constexpr int32_t far_visible_shape_a = 295;
static constexpr int32_t far_visible_shape_b = 297;
static constexpr int32_t carrier_shape = 1250;
static constexpr int32_t harmless_shape = 2107;
static constexpr int32_t default_lod_modifier = 9;

static std::string shapes_file_name;

// ---- Lists and face records --------------------------------------------------------------------

int32_t sub_object_count(const object_3d_header* h)
{
    const uint8_t* list = header_list(h, header_sub_objects);
    return list ? read_le32(list) : 0;
}

sub_object_entry get_sub_object_entry(const object_3d_header* h, int32_t i)
{
    const uint8_t* p = header_list(h, header_sub_objects) + 4 + sub_object_entry_size * i;
    sub_object_entry e;
    e.shape = read_le32(p);
    e.relative.x = read_le32(p + 4);
    e.relative.y = read_le32(p + 8);
    e.relative.z = read_le32(p + 12);
    for (int32_t k = 0; k < 9; k++)
        e.relative.matrix[k] = read_le32(p + 16 + 4 * k);
    return e;
}

face_layout get_face_layout(uint8_t mode)
{
    // Bytes before the first vertex (after mode and n), and bytes per vertex.
    static constexpr face_layout layouts[last_render_mode + 1] = {
        {1, 1}, {1, 1}, {1, 1}, {2, 1}, {1, 1}, {1, 1}, {0, 1}, {3, 9}, {3, 9}, {2, 1}, {2, 1},
        {2, 1}, {3, 1}, {2, 1}, {2, 1}, {4, 9}, {4, 9}, {2, 2}, {3, 2}, {4, 10}, {4, 10}, {0, 1},
    };
    if (mode > last_render_mode)
        return {0, 0};
    return layouts[mode];
}

int32_t face_record_length(const uint8_t* record)
{
    face_layout l = get_face_layout(face_mode(record));
    if (!l.per_vertex)
        return 0;
    return 2 + l.head + l.per_vertex * face_vertex_total(record);
}

uint8_t face_texture(const uint8_t* record)
{
    uint8_t mode = face_mode(record);
    return mode == render_textured || mode == render_textured_shadow ? record[4] : record[5];
}

face_vertex get_face_vertex(const uint8_t* record, int32_t i)
{
    face_layout l = get_face_layout(face_mode(record));
    const uint8_t* p = record + 2 + l.head + l.per_vertex * i;
    face_vertex v{p[0], 0, 0.0f, 0.0f};
    if (l.per_vertex == 2 || l.per_vertex == 10)
        v.intensity = p[1];
    if (l.per_vertex >= 9) {
        const uint8_t* uv = p + l.per_vertex - 8;
        v.u = read_le_float(uv);
        v.v = read_le_float(uv + 4);
    }
    return v;
}

decision_plane read_decision_plane(const uint8_t* operands)
{
    decision_plane d;
    d.k = operands[0];
    d.vertices = operands + 1;
    const uint8_t* a = d.vertices + d.k;
    d.next = a + 2 + read_le16(a);
    d.list_b = a + 4 + read_le16(a + 2);
    d.list_a = a + 6 + read_le16(a + 4);
    return d;
}

// ---- Lookups -----------------------------------------------------------------------------------

object_3d_header* find_3d_object_header(int32_t shape)
{
    if (!object_3d_headers || shape < 0 || shape >= num_3d_objects)
        return nullptr;
    return object_3d_headers[shape];
}

object_3d_header* get_3d_object_header(int32_t shape)
{
    object_3d_header* h = find_3d_object_header(shape);
    if (!h)
        debug_log_fatal_long("No 3D object %d in the shape library", source, 150, shape);
    return h;
}

// ---- Loading -----------------------------------------------------------------------------------

// Reports the library corrupt; false, for the checks to return at once (the report returns
// while the program is already exiting).
static bool corrupt(int32_t shape, const char* what)
{
    debug_log_fatal_long("%s is corrupt: shape %d %s", source, 170, shapes_file_name.c_str(), shape, what);
    return false;
}

// Whether count bytes from offset lie inside the file.
static bool inside(int64_t offset, int64_t count)
{
    return offset >= 0 && count >= 0 && offset + count <= object_3d_data_size;
}

// A list word of the header at `at`: its place in the file, checked to hold `least` bytes;
// -1 (reported) when it does not.
static int64_t list_place(int32_t shape, int64_t at, int32_t word, int64_t least)
{
    int64_t place = at + header_word(object_3d_headers[shape], word);
    if (!inside(place, least)) {
        corrupt(shape, "has a list outside the file");
        return -1;
    }
    return place;
}

// A vertex or normal list: an int16 count in a head of `head` bytes, then `each` bytes an item.
static bool check_counted_list(int32_t shape, int64_t at, int32_t word, int32_t head, int32_t each, int32_t limit,
                               const char* items)
{
    if (!header_word(object_3d_headers[shape], word))
        return true;
    int64_t p = list_place(shape, at, word, head);
    if (p < 0)
        return false;
    int32_t count = read_le16(object_3d_data + p);
    if (count < 0 || count > limit) {
        std::string what = std::string("has more than ") + std::to_string(limit) + " " + items;
        return corrupt(shape, what.c_str());
    }
    if (!inside(p, head + int64_t{each} * count))
        return corrupt(shape, "has a list outside the file");
    return true;
}

// A grid object's points index the grid tables: every lattice byte must lie in 0..64.
static bool check_lattice_points(int32_t shape, int64_t first, int32_t count)
{
    if (!header_word(object_3d_headers[shape], header_kind))
        return true;
    for (int64_t i = 0; i < int64_t{object_point_size} * count; i++)
        if (object_3d_data[first + i] > 2 * medium_grid_reach)
            return corrupt(shape, "has a lattice point beyond the grid");
    return true;
}

// Checks every list of the shape against the file and the renderer's limits.
static bool check_shape(int32_t shape, int64_t at)
{
    const object_3d_header* h = object_3d_headers[shape];
    if (header_word(h, header_sub_objects)) {
        int64_t p = list_place(shape, at, header_sub_objects, 4);
        if (p < 0)
            return false;
        int32_t count = read_le32(object_3d_data + p);
        if (count < 0 || count > max_sub_objects)
            return corrupt(shape, "has more than 63 sub-objects");
        if (!inside(p, 4 + int64_t{sub_object_entry_size} * count))
            return corrupt(shape, "has a sub-object list outside the file");
    }
    if (header_word(h, header_visibility)) {
        int64_t p = list_place(shape, at, header_visibility, object_point_size * visibility_points);
        if (p < 0 || !check_lattice_points(shape, p, visibility_points))
            return false;
    }
    if (!check_counted_list(shape, at, header_vertices, 2, object_point_size, max_object_vertices, "vertices"))
        return false;
    if (header_word(h, header_vertices)) {
        int64_t p = at + header_word(h, header_vertices);
        if (!check_lattice_points(shape, p + 2, read_le16(object_3d_data + p)))
            return false;
    }
    if (!check_counted_list(shape, at, header_normals, 4, normal_size, max_object_normals, "normals"))
        return false;
    for (int32_t word : {header_faces, header_outline, header_grid_intensities})
        if (header_word(h, word) && list_place(shape, at, word, 1) < 0)
            return false;
    return true;
}

// What the walk of a shape's sub-object tree found: its levels below the top and its instances.
struct shape_tree {
    int32_t levels;
    int32_t instances;
};

// The walk's marks: a shape on the path being walked, and a shape whose tree is known good.
static constexpr uint8_t tree_on_path = 1, tree_checked = 2;

// Walks the sub-object tree of `shape` once, depth first, keeping what each checked shape's
// tree holds so that a shared sub-tree is walked only once. A variable entry (shape 0) and an
// entry naming no shape are leaves here: construct_3d_object reports a missing shape itself.
// False (reported against `top`) for a cycle, a tree deeper than the object stack, or more
// instances than one tree may build.
static bool walk_shape_tree(int32_t top, int32_t shape, uint8_t* marks, shape_tree* trees, int32_t depth)
{
    if (marks[shape] == tree_checked)
        return true;
    if (marks[shape] == tree_on_path)
        return corrupt(top, "has a sub-object tree that contains itself");
    if (depth > object_tree_levels)
        return corrupt(top, "has a sub-object tree deeper than 60 levels");
    marks[shape] = tree_on_path;
    shape_tree tree = {0, 1};
    const object_3d_header* h = object_3d_headers[shape];
    for (int32_t i = 0; i < sub_object_count(h); i++) {
        int32_t sub = get_sub_object_entry(h, i).shape;
        if (sub <= 0 || sub >= num_3d_objects || !object_3d_headers[sub])
            continue;
        if (!walk_shape_tree(top, sub, marks, trees, depth + 1))
            return false;
        if (trees[sub].levels + 1 > tree.levels)
            tree.levels = trees[sub].levels + 1;
        tree.instances += trees[sub].instances;
        if (depth + tree.levels > object_tree_levels)
            return corrupt(top, "has a sub-object tree deeper than 60 levels");
        if (tree.instances > max_tree_instances)
            return corrupt(top, "has a sub-object tree of more than 4096 instances");
    }
    trees[shape] = tree;
    marks[shape] = tree_checked;
    return true;
}

// Every shape's tree must build and draw: construct_3d_object and the renderer recurse along it.
static bool check_shape_trees()
{
    int32_t n = num_3d_objects;
    uint8_t* marks = static_cast<uint8_t*>(std::calloc(n ? n : 1, 1));
    shape_tree* trees = static_cast<shape_tree*>(std::calloc(n ? n : 1, sizeof(shape_tree)));
    bool good = marks && trees;
    if (!good)
        debug_log_fatal_long("No memory for the %d shapes of %s", source, 232, n, shapes_file_name.c_str());
    for (int32_t shape = 0; good && shape < n; shape++)
        if (object_3d_headers[shape])
            good = walk_shape_tree(shape, shape, marks, trees, 0);
    std::free(marks);
    std::free(trees);
    return good;
}

// The far-visible bit is the loader's: only 295, 297, the carrier and 2107 keep it.
static void fix_up(int32_t shape)
{
    uint8_t* flags = object_3d_headers[shape]->bytes + object_3d_flags_byte;
    if (shape == far_visible_shape_a || shape == far_visible_shape_b || shape == carrier_shape ||
        shape == harmless_shape)
        *flags |= object_far_visible;
    else
        *flags &= static_cast<uint8_t>(~object_far_visible);
    if (shape == harmless_shape) {
        set_header_word(object_3d_headers[shape], header_radius, 0);
        set_header_word(object_3d_headers[shape], header_height, 0);
        *flags &= static_cast<uint8_t>(~object_collidable);
    }
}

static float lod_modifier(const char* name)
{
    int32_t value = default_lod_modifier;
    if (!get_preferences_int(name, &value)) {
        value = default_lod_modifier;
        set_preferences_int(name, value);
    }
    return static_cast<float>(value);
}

void release_3d_objects()
{
    std::free(object_3d_headers);
    std::free(object_3d_data);
    object_3d_headers = nullptr;
    object_3d_data = nullptr;
    object_3d_data_size = 0;
    num_3d_objects = 0;
    tallest_object = 0;
}

// Reads and checks the whole library; false (reported) when it is refused.
static bool read_library()
{
    int32_t size = 0;
    uint8_t* data = static_cast<uint8_t*>(
        load_variable_length_file_verbose(shapes_file_name.c_str(), &size, source, 220));
    if (!data) {
        debug_log_fatal_long("Cannot read %s", source, 222, shapes_file_name.c_str());
        return false;
    }
    object_3d_data = data;
    object_3d_data_size = size;
    int32_t n = size >= 4 ? read_le32(data) : -1;
    if (n < 0 || !inside(4, int64_t{4} * n))
        return corrupt(-1, "table: the slot count does not fit the file");

    object_3d_headers = static_cast<object_3d_header**>(std::calloc(n ? n : 1, sizeof(object_3d_header*)));
    if (!object_3d_headers) {
        debug_log_fatal_long("No memory for the %d shapes of %s", source, 232, n, shapes_file_name.c_str());
        return false;
    }
    num_3d_objects = n;
    tallest_object = 0;
    for (int32_t shape = 0; shape < n; shape++) {
        int32_t at = read_le32(data + 4 + 4 * shape);
        if (!at)
            continue;
        if (!inside(at, object_3d_header_size))
            return corrupt(shape, "lies outside the file");
        object_3d_headers[shape] = reinterpret_cast<object_3d_header*>(data + at);
        fix_up(shape);
    }
    // Checked after every fix-up: a header may lie on another shape's lists.
    for (int32_t shape = 0; shape < n; shape++) {
        if (!object_3d_headers[shape])
            continue;
        int64_t at = reinterpret_cast<uint8_t*>(object_3d_headers[shape]) - data;
        if (!check_shape(shape, at))
            return false;
        int32_t height = header_word(object_3d_headers[shape], header_height);
        if (height > tallest_object)
            tallest_object = height;
    }
    return check_shape_trees();
}

void initialise_3d_objects()
{
    if (object_3d_data)
        return;
    shapes_file_name = std::string(visual_initialisation ? visual_initialisation->data_directory : "") + "3DOBJS.BIN";
    // A refused library leaves nothing loaded, so that a later call reads the file again.
    if (!read_library()) {
        release_3d_objects();
        return;
    }
    compute_grid_object_intensities = 1;
    carrier_lod_dist_mod = lod_modifier("Carrier LOD Modifier");
    wingman_lod_dist_mod = lod_modifier("Wingman LOD Modifier");
    object_lod_dist_mod = lod_modifier("Object LOD Modifier");
}

} // namespace skarn
