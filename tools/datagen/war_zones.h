// tools/datagen/war_zones.h
#pragma once

namespace datagen {

// The war zones the generator writes. Each world file kind (terrain, shapes' textures, colour
// tables, features ...) puts its files into both folders, so that the fixture island the tests
// fly over and the hills the benchmarks draw hold a whole world. The game's war-zone directory
// names one of them with a trailing backslash, as "island.WZ\".
inline constexpr const char* fixture_war_zone = "island.WZ";   // sea with one island
inline constexpr const char* bench_war_zone = "hills.WZ";      // land over the whole map

} // namespace datagen
