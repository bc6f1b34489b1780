// tools/datagen/features.h
// The features of the war zones: FEATURES.BIN with FEATURE1.LYR (sector features) and SUPER.BIN
// with SUPER1.LYR (super features), and the terrain colour maps GRDCOLD0.BIN and GRDCOLS0.BIN
// (day and dusk, by the height of the terrain's posts). Positions are given here so that other
// generators (ground objects) can keep clear of them.
#pragma once
#include <cstdint>
#include <string>

namespace datagen {

// A rectangle in one sector: steps of 2^18 world units (1,024 feet) from the sector's lower
// corner, 0..16 on both axes; x east, y north.
struct sector_rectangle {
    int32_t sx, sy;                     // the sector
    double x0, y0, x1, y1;              // steps; halves are written with the medium grid
};

// On the fixture island's flat land (sectors x 30 and 31, y 30 to 33), each a mode-15 face.
inline constexpr sector_rectangle island_runway = {30, 31, 7.0, 2.0, 8.5, 14.0};   // type 6
inline constexpr sector_rectangle island_road = {31, 30, 1.0, 7.0, 15.0, 8.0};     // type 4
// The lake is an octagon inside this square.
inline constexpr sector_rectangle island_lake = {30, 33, 3.0, 3.0, 13.0, 13.0};    // type 2
// A mode-2 face in the road's record, removed by patching: no surface type there.
inline constexpr sector_rectangle island_patched_face = {31, 30, 2.0, 11.0, 5.0, 14.0};
// The super feature's lake (mode 4, type 2), in a sector without a feature of its own.
inline constexpr sector_rectangle island_super_lake = {31, 32, 4.0, 4.0, 12.0, 12.0};

// Object texture numbers of the faces (slots of OBJTEXT.BIN that hold a picture).
inline constexpr int32_t runway_texture = 4;   // runway markings
inline constexpr int32_t road_texture = 6;     // grey squares
inline constexpr int32_t lake_texture = 2;     // water

// After the terrain: the colour maps read its grid back.
bool write_features(const std::string& folder);

} // namespace datagen
