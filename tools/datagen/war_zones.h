// tools/datagen/war_zones.h
#pragma once
#include <string>

namespace datagen {

// The war zones the generator writes. Each world file kind (terrain, shapes' textures, colour
// tables, features ...) puts its files into both folders, so that the fixture island the tests
// fly over and the hills the benchmarks draw hold a whole world. The game's war-zone directory
// names one of them with a trailing backslash, as "island.WZ\".
inline constexpr const char* fixture_war_zone = "island.WZ";   // sea with one island
inline constexpr const char* bench_war_zone = "hills.WZ";      // land over the whole map

// The game's four war zones (1 Barents Sea, 2 Indian Ocean, 3 Albania, 4 home training zone),
// each a copy of the fixture island's world with its own map palette name and met file.
inline constexpr const char* game_war_zones[4] = {"barents.wz", "india.wz", "albania.wz", "lemoore.wz"};

// Copies the fixture zone into the four game zones; run after every world writer.
bool write_game_war_zones(const std::string& folder);

} // namespace datagen
