// tools/datagen/shape_variants.h
// A second shape library and texture set under variants/, for the object renderer's tests: the
// engine's shapes plus shapes that must draw in a known way or fail in a known way, and object
// textures of one colour each, so a drawn face can be checked pixel by pixel.
#pragma once
#include <cstdint>
#include <string>

namespace datagen {

constexpr const char* variants_folder = "variants";

// Texture t of the variant set is one colour; the slots with a texdata.lst entry are masked.
struct variant_texture {
    int32_t slot;
    uint8_t r, g, b;
};
constexpr variant_texture variant_textures[] = {
    {0, 200, 40, 40}, {1, 40, 200, 40}, {2, 40, 40, 200}, {3, 200, 200, 40}, {4, 40, 200, 200},
    {5, 200, 40, 200}, {6, 160, 160, 160}, {7, 90, 120, 250}, {236, 250, 150, 60},
};
constexpr int32_t variant_texture_side = 16;
// The texdata.lst entries: texture, specular, opacity.
struct variant_texture_entry {
    int32_t texture, specular, opacity;
};
constexpr variant_texture_entry variant_texture_entries[] = {{2, 0, 255}, {5, 8, 255}, {236, 0, 128}};

constexpr int32_t one_colour_box_shape = 1500;  // the box, its faces on textures 0 to 5 in turn
// A small box whose one sub-object is drawn through slot 0: the renderer's tests fill the
// slot with another instance of the nest by hand to build a chain of any depth.
constexpr int32_t nest_shape = 1501;
constexpr int32_t bad_gosub_shape = 1502;       // one sub-object slot, calls slot 1
constexpr int32_t past_texture_shape = 1503;    // a face on texture 240, past the 237 slots
constexpr int32_t empty_texture_shape = 1504;   // a face on texture 100, an empty slot
constexpr int32_t looping_plane_shape = 1505;   // a decision plane that goes on at itself
constexpr int32_t recursing_plane_shape = 1506; // a decision plane whose sub-list is itself
constexpr int32_t grid_pad_shape = 1508;        // a grid object: a flat pad on the lattice
constexpr int32_t plane_shape = 1509;           // the box's front and back ordered by a decision plane
constexpr int32_t bench_shape = 1510;           // 100 Gouraud faces: a ridged panel facing -y
constexpr int32_t bench_panel_cells = 10, bench_panel_cell = 20;    // cells a side, object units each
constexpr int32_t runaway_shape = 2135;         // the last in the file: no end opcode
constexpr int32_t nest_half_side = 16;          // object units
// Shapes 453, 1250 and 1307 of the variant library are collidable boxes that turn into shape 2
// (the coarse box) beyond the box's switch distance, as shape 1 does: the tests of the rules the
// engine keys to those numbers read them here, whatever form the game's shapes take.
constexpr int32_t lod_modified_shapes[] = {453, 1250, 1307};
// The player's aircraft 1318 as a shape without its optional parts: a plain body as child 0 (no
// nose gear chain, no launch bar) and one variable slot, so no legs 2 and 6.
constexpr int32_t player_variant_children = 2;
// The grid pad's corners: medium and small lattice steps from its origin along x and y.
constexpr int32_t grid_pad_medium = 2, grid_pad_small = 8;

bool write_shape_variants(const std::string& folder);

} // namespace datagen
