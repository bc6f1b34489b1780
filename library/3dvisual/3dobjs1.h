// library/3dvisual/3dobjs1.h
#pragma once
#include <cstdint>
#include <cstring>

#include "library/3dvisual/3dcore.h"

namespace skarn {

struct Gtex;
struct object_3d_instance;

// ---- Little-endian fields of the loaded files -------------------------------------------------
// Shapes and textures stay the bytes of their files; every field is read where it lies, so
// nothing depends on the alignment of a header or a face record.

inline uint32_t read_le32u(const uint8_t* p)
{
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline int32_t read_le32(const uint8_t* p)
{
    return static_cast<int32_t>(read_le32u(p));
}
inline int16_t read_le16(const uint8_t* p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}
inline float read_le_float(const uint8_t* p)
{
    uint32_t bits = read_le32u(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}
inline void write_le32(uint8_t* p, int32_t value)
{
    uint32_t v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline void write_le_float(uint8_t* p, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    write_le32(p, static_cast<int32_t>(bits));
}

// ---- The shape library: 3DOBJS.BIN -------------------------------------------------------------
// int32 N, then N int32 offsets of the shape headers from the start of the file (0: no shape),
// then the headers and their lists. A header is a run of int32 words of fixed length; its lists
// follow it. The list words (11 to 17) hold offsets from the header's own start, 0 for none,
// and stay offsets: header_list resolves them.

enum object_3d_header_word : int32_t {
    header_kind = 0,                // 0 true object, otherwise a grid object
    header_lod_distance = 1,        // above this level-of-detail range the next shape is used
    header_lod_shape = 2,           // the next coarser shape
    header_min_x = 3,
    header_max_x = 4,
    header_min_y = 5,
    header_max_y = 6,
    header_min_z = 7,
    header_max_z = 8,               // 0: the shape is flat
    header_radius = 9,              // rewritten by construct_3d_object
    header_height = 10,
    header_sub_objects = 11,
    header_visibility = 12,         // 8 points
    header_vertices = 13,
    header_normals = 14,
    header_faces = 15,
    header_outline = 16,            // the map outline of a ground object
    header_grid_intensities = 17,
    header_flags = 38,              // its first byte (byte 152) holds the engine's flag bits
    header_destroyed_shape = 44,    // -1 none
    // The game's fields after the engine's words.
    header_short_name = 45,         // char[16], at most 15 characters
    header_long_name = 49,          // char[64], at most 63 characters
    header_strength = 65,           // 255: cannot be destroyed
    header_armour_class = 66,
    header_patch_flag = 67,         // bit 0: side-dependent and scored
    header_target_class = 68,
    header_base_priority = 69,
    header_distance = 70,
    header_sort_value = 71,         // draw order of dynamic ground objects
    header_secondary_blast_radius = 72,
    header_sound_class = 73,
    header_damage = 74,             // 255: spared by area damage and by the player's collisions
};
constexpr int32_t object_3d_header_words = 75;
constexpr int32_t object_3d_header_size = object_3d_header_words * 4;
constexpr int32_t object_3d_flags_byte = header_flags * 4;     // byte 152
constexpr int32_t short_name_size = 16;
constexpr int32_t long_name_size = 64;

// The flag bits of byte 152; the other bits belong to the game.
enum : uint8_t {
    object_casts_shadow = 1 << 0,
    object_collidable = 1 << 2,
    object_far_visible = 1 << 3,    // considered up to an eye depth of 0x1000000
};

// One shape header inside object_3d_data (byte-aligned: read it through the accessors).
struct object_3d_header {
    uint8_t bytes[object_3d_header_size];
};
static_assert(sizeof(object_3d_header) == object_3d_header_size);

inline int32_t header_word(const object_3d_header* h, int32_t word)
{
    return read_le32(h->bytes + 4 * word);
}
inline void set_header_word(object_3d_header* h, int32_t word, int32_t value)
{
    write_le32(h->bytes + 4 * word, value);
}
inline uint8_t header_flag_bits(const object_3d_header* h)
{
    return h->bytes[object_3d_flags_byte];
}
inline char* shape_short_name(object_3d_header* h)
{
    return reinterpret_cast<char*>(h->bytes + 4 * header_short_name);
}
inline char* shape_long_name(object_3d_header* h)
{
    return reinterpret_cast<char*>(h->bytes + 4 * header_long_name);
}
// A list word resolved: the list's first byte, or none for 0. The loader has checked that
// every list lies inside the file.
inline const uint8_t* header_list(const object_3d_header* h, int32_t word)
{
    int32_t offset = header_word(h, word);
    // The lists lie beyond the header's own bytes: counted from its first byte, not its array.
    return offset ? reinterpret_cast<const uint8_t*>(h) + offset : nullptr;
}

// Sub-object list: int32 count, then per entry the shape (0: the next of the caller's variable
// list) and the viewpoint relative to the parent, 13 words in all.
constexpr int32_t sub_object_entry_size = 13 * 4;
constexpr int32_t max_sub_objects = 63;     // an instance counts its slots in six bits
// A shape's sub-object tree: at most as many levels below the top as the renderer's object
// stack holds, and at most this many instances built for one construct_3d_object.
constexpr int32_t object_tree_levels = 60;
constexpr int32_t max_tree_instances = 4096;
struct sub_object_entry {
    int32_t shape;
    viewpoint relative;
};
int32_t sub_object_count(const object_3d_header* h);    // 0 without a list
sub_object_entry get_sub_object_entry(const object_3d_header* h, int32_t i);

// Points: true objects three int16 in units of 16 world units; grid objects six lattice bytes
// (medium x, y, z, then small x, y, z, each 0..64 meaning value - 32 steps). Both are 6 bytes.
constexpr int32_t object_point_size = 6;
constexpr int32_t visibility_points = 8;
struct true_point {
    int16_t x, y, z;
};
inline true_point read_true_point(const uint8_t* point)
{
    return {read_le16(point), read_le16(point + 2), read_le16(point + 4)};
}
// Vertex list: int16 count, then the points.
inline int32_t vertex_count(const uint8_t* list)
{
    return read_le16(list);
}
inline const uint8_t* vertex_at(const uint8_t* list, int32_t i)
{
    return list + 2 + object_point_size * i;
}
inline const uint8_t* visibility_point_at(const uint8_t* list, int32_t i)
{
    return list + object_point_size * i;
}
// Normal list: int16 count, int16 reserved, then three signed bytes each, 127 for 1.0.
constexpr int32_t normal_size = 3;
inline int32_t normal_count(const uint8_t* list)
{
    return read_le16(list);
}
inline const uint8_t* normal_at(const uint8_t* list, int32_t i)
{
    return list + 4 + normal_size * i;
}
// A normal component as Q31 (the byte shifted left by 24).
inline int32_t normal_component(const uint8_t* normal, int32_t axis)
{
    return static_cast<int32_t>(static_cast<uint32_t>(normal[axis]) << 24);
}
// The renderer's work arrays hold this many vertices and normals.
constexpr int32_t max_object_vertices = 256;
constexpr int32_t max_object_normals = 256;

// ---- Face lists ----------------------------------------------------------------------------------

enum face_opcode : uint8_t {
    face_primary = 0,           // a face record
    face_secondary = 1,         // byte L, then a face record drawn with depth bias 1
    face_decision_plane = 2,    // byte k, k vertices, int16 a, b, c (see decision_plane_*)
    face_if_then = 3,
    face_if_then_else = 4,
    face_case = 5,
    face_gosub = 6,             // byte s: draw sub-object s
    face_end = 7,
    face_no_operation = 10,
};

// A face record: byte render mode, byte n (vertices), then the mode's bytes.
enum render_mode : uint8_t {
    render_light = 0,           // light type, n vertices: light points
    render_textured = 7,        // 2 reserved, texture, then per vertex: index, float u, float v
    render_textured_shadow = 8,
    render_textured_flat = 15,  // 2 reserved, intensity, texture, then per vertex: index, u, v
    render_textured_flat_shadow = 16,
    render_gouraud_plain = 17,  // 2 reserved, per vertex: index, intensity
    render_gouraud_plain_3 = 18,
    render_textured_gouraud = 19,   // 3 reserved, texture, per vertex: index, intensity, u, v
    render_textured_gouraud_shadow = 20,
    render_shadow_only = 21,    // n vertices
};
constexpr int32_t last_render_mode = 21;

// The layout of a render mode's record: bytes after mode and n before the first vertex, and
// bytes per vertex. Modes 0 to 21 only.
struct face_layout {
    uint8_t head;       // reserved bytes, light type, intensity and texture numbers
    uint8_t per_vertex; // 1 index, 2 index and intensity, 9 index and u, v, 10 with intensity
};
face_layout get_face_layout(uint8_t mode);
// The length of a face record in bytes (mode and n included); 0 for a mode outside 0..21.
int32_t face_record_length(const uint8_t* record);

inline uint8_t face_mode(const uint8_t* record)
{
    return record[0];
}
inline int32_t face_vertex_total(const uint8_t* record)
{
    return record[1];
}
// Texture number of a textured record (modes 7, 8, 15, 16, 19, 20).
uint8_t face_texture(const uint8_t* record);
// Intensity index of a flat record (modes 15, 16).
inline uint8_t face_flat_intensity(const uint8_t* record)
{
    return record[4];
}
// Vertex i of a record: its vertex index, and for the modes that have them its intensity index
// and texture coordinates (the floats lie unaligned).
struct face_vertex {
    uint8_t index;
    uint8_t intensity;
    float u, v;
};
face_vertex get_face_vertex(const uint8_t* record, int32_t i);

// Decision plane operands after the opcode byte: byte k, k vertex indices, int16 a, b, c.
// The addresses the three offsets name.
struct decision_plane {
    int32_t k;
    const uint8_t* vertices;
    const uint8_t* next;        // where execution continues
    const uint8_t* list_b;      // drawn first when the winding is not negative
    const uint8_t* list_a;
};
decision_plane read_decision_plane(const uint8_t* operands);

// ---- The loaded library ----------------------------------------------------------------------

extern uint8_t* object_3d_data;             // 3DOBJS.BIN as loaded
extern int32_t object_3d_data_size;
extern object_3d_header** object_3d_headers;    // by shape number, none for an empty slot
extern int32_t num_3d_objects;              // shape slots
extern int32_t tallest_object;              // largest height over the library

// Level-of-detail modifiers from the preferences, 9 when not set.
extern float carrier_lod_dist_mod;
extern float wingman_lod_dist_mod;
extern float object_lod_dist_mod;

// Set once the shape library is loaded: the light-source vector is then recomputed with every
// configuration, for the grid objects' precomputed intensities.
extern int32_t compute_grid_object_intensities;

// The instance the renderer is drawing (the lighting reads its flags and shape).
extern object_3d_instance* current_3d_instance;

// The header of a shape; an empty or unknown number is fatal, naming it. For drawing paths.
object_3d_header* get_3d_object_header(int32_t shape);
// The header, or none for an empty or unknown number: for callers that ask whether it exists.
object_3d_header* find_3d_object_header(int32_t shape);

// Loads the library the first time in a run; later calls return at once. Corrupt contents
// (slots, lists or counts outside the file, more than 256 vertices or normals) are fatal.
void initialise_3d_objects();
// Frees the library; the next initialise_3d_objects reads the file again.
void release_3d_objects();

// ---- Object textures: OBJTEXT.BIN and texdata.lst ------------------------------------------------
// int32 N, then N int32 offsets of texture records (0: none). A record is a head of six int32
// words and size x size pixels of red, green, blue bytes. Head word 2 gets the offset of the
// pixels from the start of the file and word 3 the texture's stash slot.

enum : int32_t {
    texture_head_size_word = 1,
    texture_head_pixels_word = 2,
    texture_head_slot_word = 3,
    texture_head_specular_word = 4,     // float
    texture_head_opacity_word = 5,      // 0..255
};
constexpr int32_t texture_head_size = 24;

extern uint8_t* object_texture_data;        // OBJTEXT.BIN as loaded
extern int32_t object_texture_data_size;
extern uint8_t** object_textures;           // texture records by number, none for an empty slot
extern int32_t num_3d_object_textures;

// The record of texture t, or none for an empty or unknown number.
uint8_t* get_object_texture(int32_t t);
inline int32_t object_texture_size(const uint8_t* head)
{
    return read_le32(head + 4 * texture_head_size_word);
}
inline const uint8_t* object_texture_pixels(const uint8_t* head)
{
    return object_texture_data + read_le32(head + 4 * texture_head_pixels_word);
}
inline int32_t object_texture_slot(const uint8_t* head)
{
    return read_le32(head + 4 * texture_head_slot_word);
}
inline float object_texture_specular(const uint8_t* head)
{
    return read_le_float(head + 4 * texture_head_specular_word);
}
inline int32_t object_texture_opacity(const uint8_t* head)
{
    return read_le32(head + 4 * texture_head_opacity_word);
}
// The stash slot of texture t, or none (no texture, no stash).
Gtex* get_object_texture_gtex(int32_t t);

// Reloads OBJTEXT.BIN and applies texdata.lst of the current war zone.
void load_object_textures();

// texdata.lst: the entry read ahead.
extern int32_t need_to_read;
extern int32_t material_num;
extern int32_t mat_index, mat_mask, mat_r, mat_g, mat_b, mat_spec, mat_opacity;

int initialise_material_information();      // 0 when texdata.lst cannot be opened
void read_next_material_entry();
int line_is_blank(const char* text);
// Fields of the text definition files, read as a scan format reads them, p moved past what was
// read. One decimal int32 after optional white space: false when there is none or it is too
// large. A literal character that must come next.
bool scan_int(const char*& p, int32_t& out);
bool scan_literal(const char*& p, char c);
void deinitialise_material_information();

} // namespace skarn
