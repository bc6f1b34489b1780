// library/3dvisual/features.h
#pragma once
#include <cstdint>

#include "library/3dvisual/3dmain.h"
#include "library/3dvisual/clip3d.h"

namespace skarn {

// ---- Files ----------------------------------------------------------------------------------------
// FEATURES.BIN and SUPER.BIN: int32 n, then n int32 record offsets from the file start (record i
// at the word 4 i, 0 none). A record holds three int32 offsets from its own start: the vertex
// list, the face list and a block nothing reads (0 none). The blocks stay as loaded; offsets are
// checked at load and resolved on access.
//
// Sector feature vertices: int16 count (at most 256), then a flags byte and 2, 4 or 6 bytes:
// x1, y1 in steps of 2^18 from the sector's lower corner (less 128); with flags bit 2 x2, y2 in
// steps of 4,096 (less 32); with bit 3 as well x3, y3 in steps of 64 (less 32).
// Super feature vertices: int16 count, then 5 bytes: unused, x_ss, y_ss, x_q, y_q, the offset
// (x_ss - 8) 2^26 + (x_q - 128) 2^18 from the super sector's lower corner.
// Faces: int16 count, then per face the render mode, the surface type and the vertex count n.

enum : uint8_t {
    feature_vertex_medium = 1 << 2,     // a medium pair follows the large one
    feature_vertex_small = 1 << 3,      // and a small pair (only with the medium one)
};

// Render modes of feature faces.
enum : uint8_t {
    feature_mode_textured = 15,         // colour, texture number, n x (index, float u, float v)
    feature_mode_coarse = 17,           // a byte, then 2n bytes
    feature_mode_skip = 23,             // made at load: byte 1 holds the bytes after the first four
};

enum : int32_t {
    surface_unknown = 0,
    surface_river = 1,
    surface_lake = 2,
    surface_ocean = 3,
    surface_road = 4,
    surface_railway = 5,
    surface_runway = 6,
    surface_taxiway = 7,
    surface_types = 8,
};
extern const char* const surface_type_names[surface_types];
extern uint8_t surface_cols[surface_types][3];      // map colours: red, green, blue

// The loaded files, std::malloc blocks freed at the next load.
extern uint8_t* feature_data;
extern int32_t feature_data_size;
extern uint8_t* super_feature_data;
extern int32_t super_feature_data_size;

// Record numbers in the files (1-based, 0 none): index sx x 64 + sy, and ss_x x 16 + ss_y with
// ss = (c + 0x18000000) >> 26.
extern int32_t feature_layer_1[64 * 64];
extern int32_t super_feature_layer_1[16 * 16];

// A record of a loaded block by number: its first byte, none for 0 or an empty entry.
const uint8_t* feature_record(int32_t number);
const uint8_t* super_feature_record(int32_t number);

// A face's length in bytes from its first three, 0 for a mode of unknown size; and the offset
// of its first vertex index with the bytes from one index to the next (0 for modes without).
int32_t feature_face_size(const uint8_t* face);
int32_t feature_face_index_start(uint8_t mode, int32_t* stride);
// A sector feature vertex at p as steps from the sector's corner on the large, medium and small
// grids (x, y each); the bytes it takes.
int32_t read_feature_vertex_steps(const uint8_t* p, int32_t step[3][2]);

// ---- Loading and drawing ----------------------------------------------------------------------------

// Loads the four files of the current war zone. Bad data is fatal naming the file.
void initialise_features();
// Turns every face of a sector feature's face list into a skip face, except the textured faces
// of three vertices or more: only those are drawn.
void patch_feature(uint8_t* record);

// The feature of the current scan sector, with texture wrapping on.
void draw_features();
void draw_feature(const uint8_t* record);
void scan_completely_visible_feature_vertex_list(const uint8_t* list);
void scan_partially_visible_feature_vertex_list(const uint8_t* list);
void scan_completely_visible_face_list(const uint8_t* list);
void scan_partially_visible_face_list(const uint8_t* list);

// ---- Surface types --------------------------------------------------------------------------------

// 0..7 under a world point: the sector feature's first face holding it, else the super
// feature's, else 0.
int32_t get_surface_type(int32_t x, int32_t y);
int32_t get_feature_surface_type(const uint8_t* record, int32_t x, int32_t y);
int32_t get_super_feature_surface_type(const uint8_t* record, int32_t x, int32_t y);
// Decode a vertex list into positions (x, y) relative to the (super) sector corner; the count.
int32_t scan_surface_feature_vertex_list(const uint8_t* list, vertex_record* vertices);
int32_t scan_surface_super_feature_vertex_list(const uint8_t* list, vertex_record* vertices);
int32_t scan_surface_face_list(const uint8_t* list, vertex_record* vertices, int32_t x, int32_t y);

void set_sea_river_lake_colours(int32_t r, int32_t g, int32_t b);

// The game's own configuration: the feature drawing reads its "Feature Poly Borders" bit.
extern visual_configuration_record game_visual_config;

} // namespace skarn
