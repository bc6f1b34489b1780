// tools/datagen/ground_objects.h
// GNDOBJS.BIN of the war zones: the fixture island's buildings on its flat land, buildings over
// many sectors of the benchmark hills, and an empty table for the renderer's test zone.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// One ground object: its sector, its offsets inside it in steps of 256 world units, the upper
// half of its heading, the game's value word and its flags.
struct ground_object {
    int32_t sx, sy;
    uint16_t shape, x, y, heading, value, flags;
};

// On the island's flat land (sectors x 30 and 31, sea level), clear of its hills: a group on
// both sides of the border x = 31 sectors half-way up sector row 31, and one box farther north.
// Flag bits 1 and 2 give the map colour (2 blue, 4 red, 6 the raw pixel 207, 0 not on the map).
inline constexpr ground_object island_ground_objects[] = {
    {30, 31, 1, 16200, 8192, 0x0000, 0, 0},         // box buildings
    {30, 31, 1, 16270, 8240, 0x2000, 0, 0},
    {30, 31, 2107, 16330, 8160, 0x1000, 0, 1 << 13 | 6},
    {31, 31, 445, 60, 8210, 0x0000, 0, 2},          // the chimney
    {31, 31, 890, 110, 8170, 0x0000, 0, 2},         // already rubble: starts destroyed
    {31, 31, 295, 230, 8320, 0x4000, 0, 4},         // far-visible hangar
    {30, 32, 1, 8192, 8192, 0x6000, 7, 0},
    {31, 30, 215, 12288, 7680, 0x4000, 0, 0},       // a bridge on the road, not on the map
};
// The bridge on the island's road (`island_road`), 12 steps along it.
inline constexpr int32_t island_bridge_index = 7;

// The island's navigation aids, not on the map: an ILS transmitter at each touchdown point of
// the runway (`island_runway`, 1,024 ft in from each end on its centre line), the south one on
// course 000 and the north one on 180, and a TACAN station 5 nm south-east of the field.
inline constexpr ground_object island_navigation_objects[] = {
    {30, 31, 1100, 7936, 3072, 0x0000, 0, 0},
    {30, 31, 1100, 7936, 13312, 0x8000, 0, 0},
    {31, 30, 279, 13034, 3093, 0x0000, 0, 0},
};
// The island's field in AIRFIELD.BIN: the runway's middle, in world units.
inline constexpr int32_t island_airfield_x = (30 << 22) + 7936 * 256;
inline constexpr int32_t island_airfield_y = (31 << 22) + 8192 * 256;

// AIRFIELD.BIN: the count, then per field a 17-byte name and a 7-byte frequency (zero-ended and
// zero-filled) and its x and y.
struct airfield_entry {
    const char* name;
    const char* frequency;
    int32_t x, y;
};
// The island's field with its ILS, and a second field on the hills without one.
inline constexpr airfield_entry island_airfields[] = {
    {"ISLAND", "110.10", island_airfield_x, island_airfield_y},
    {"NORTH STRIP", "111.30", 20 << 22, 40 << 22},
};
std::vector<uint8_t> airfield_file(const std::vector<airfield_entry>& fields);

// The file: the 64 x 64 offset table, `pad` bytes, then the lists of the sectors in table order.
// An odd pad leaves every list at an odd offset, as the format allows.
std::vector<uint8_t> ground_object_file(const std::vector<ground_object>& objects, int32_t pad = 1);

bool write_ground_objects(const std::string& folder);

} // namespace datagen
