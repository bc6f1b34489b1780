// library/3dvisual/mapfeat.h
#pragma once
#include <cstdint>

#include "library/3dvisual/gndobjs.h"

namespace skarn {

// ---- Features on the map ------------------------------------------------------------------------
// Painted over the map terrain in the colour of their surface type: sector features (only their
// textured faces survive the load's patching) and super features (all their faces). The vertex
// passes place a feature's vertices with the map's grid tables from the current (super) sector's
// map corner; the face passes paint them, the partly visible ones clipped to the window.

// The feature of the current map sector (map_x_sector, map_y_sector), if any.
void draw_map_features();
// The super feature of the current map super sector (map_x_super_sector, map_y_super_sector).
void draw_map_super_features();
void draw_map_feature(const uint8_t* record);
void draw_map_super_feature(const uint8_t* record);

void scan_map_completely_visible_feature_vertex_list(const uint8_t* list);
void scan_map_partially_visible_feature_vertex_list(const uint8_t* list);
void scan_map_completely_visible_super_feature_vertex_list(const uint8_t* list);
void scan_map_partially_visible_super_feature_vertex_list(const uint8_t* list);
// Shared by features and super features. A face of a mode the map cannot paint is fatal.
void scan_map_completely_visible_face_list(const uint8_t* list);
void scan_map_partially_visible_face_list(const uint8_t* list);

// ---- Ground objects on the map -------------------------------------------------------------------
// Bits 1 and 2 of an entry's flags choose its map colour: 2 blue, 4 red, 6 the pixel value 207
// as it stands; 0 keeps the object off the map. An object is drawn only when its shape has a
// map outline (header word 16: int16 polygon count, then per polygon an int16 vertex count and
// int16 x, y pairs in units of 16 world units about the object).

enum : uint16_t {
    ground_object_map_colour = 3 << 1,
    ground_object_map_blue = 1 << 1,
    ground_object_map_red = 2 << 1,
    ground_object_map_raw = 3 << 1,
};
constexpr uint16_t ground_object_raw_map_pixel = 207;

// The current map sector's static list, and with configuration bit 4 its dynamic list.
void draw_map_ground_objects();
// A point in the object's colour, or with configuration bit 3 its outline filled; the 2D object
// origin is the corner of the entry's sector.
void draw_map_ground_object(const ground_object_entry* entry);

} // namespace skarn
