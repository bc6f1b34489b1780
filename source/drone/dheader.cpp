// source/drone/dheader.cpp
#include "source/drone/dheader.h"

#include <cstring>
#include <initializer_list>
#include <iterator>
#include <numbers>

#include "source/menus/maps/map.h"

namespace skarn {

// Holds one row of fixed data per object shape: class, weapons and loads, effect positions and
// dogfight index, with separate weapon tables for the wingman shape by task type. The constant
// tables feed the setters, and the like functions spread a source row over related shapes.
// Start-up fills row 0 and copies it to the other rows before base data, positions, weapons,
// wingman tables and dogfight indices go on top. The duel build overwrites part of that result, so
// it must follow a default build. Header readers take row 0 for a shape out of range, while
// setters drop such writes.
drone_header drone_headers[drone_header_rows];
// Indexed by task type first and slot second, the reverse of the argument order in the in-task
// readers and setters.
int32_t wingman_weapon_types[wingman_task_types][5];
int32_t wingman_weapon_load[wingman_task_types][5];

namespace {

// Weapon numbers of the stores the drones carry (the numbering of weapon_names).
enum : int32_t {
    // Zero has no name here because the weapon tables use it, with a load of 0, for an empty slot.
    w_chain_gun = 1,
    w_agm114b = 3,
    w_hydra_m255 = 4,
    w_hydra_m261 = 5,
    w_stinger = 6,
    w_r60_helicopter = 9,   // "R60 AAM" among the helicopter stores
    w_upk23 = 10,
    w_s8 = 16,
    w_9m114 = 18,
    w_turret_gun = 19,
    w_gun = 21,
    w_aim9m = 23,
    w_amraam = 24,
    w_agm65f = 28,
    w_mk83 = 33,
    w_mk84 = 37,
    w_cbu87b = 40,
    w_agm88a = 42,
    w_cbu97b = 49,
    w_pg7 = 51,
    w_type_52 = 52,
    w_dshk = 53,
    w_ak47 = 54,
    w_mortar = 55,
    w_dragon = 56,
    w_type_57 = 57,
    w_tank_gun = 58,
    w_mlrs = 59,
    w_type_60 = 60,
    w_aaa = 61,
    w_type_64 = 64,
    w_bomb = 66,
    w_cannon = 68,
    w_anti_tank = 69,
    w_zsu23 = 70,
    w_sa9 = 72,
    w_patriot = 75,
    w_rapier = 76,
    w_sa8 = 77,
    w_sa13 = 78,
    w_d30 = 79,
    w_sparrow = 80,
    w_r27 = 81,
    w_r73 = 82,
    w_r60 = 83,             // "R60 AAM" beside the other fixed-wing missiles
    w_howitzer = 84,
    w_minigun = 85,
    w_styx = 86,
    w_standard = 87,
    w_harpoon = 88,
    w_sa7 = 89,
    w_type_90 = 90,
    w_type_91 = 91,
};
// Stands in a load column in place of a count, so a load has to be compared with unlimited_rounds
// before it is treated as a number of rounds.
constexpr int32_t inf = unlimited_rounds;

// Gives the readers a row for whatever shape they are asked about; below 0 or past the end they
// get the defaults of row 0. The reference is writable, so setters test valid() instead of using
// this, or a bad shape would overwrite the defaults.
drone_header& row(int32_t shape)
{
    return drone_headers[shape >= 0 && shape < drone_header_rows ? shape : 0];
}

bool valid(int32_t shape)
{
    return shape >= 0 && shape < drone_header_rows;
}

bool valid_slot(int32_t slot)
{
    return slot >= 0 && slot < 5;
}

// Guards both wingman tables: they have no shape dimension, so data for another shape would land
// on the wingmen's own entries.
bool wingman_column(int32_t shape, int32_t slot, int32_t task_type)
{
    return shape == wingman_shape && valid_slot(slot) && task_type >= 0 && task_type < wingman_task_types;
}

// Copies exactly three values; both pointers must have room for three, and the two arrays must not
// overlap.
void copy3(int32_t* to, const int32_t* from)
{
    std::memcpy(to, from, 3 * sizeof(int32_t));
}

// Writes through all three pointers without a test, so callers of the position readers must pass
// three valid addresses.
void read3(const int32_t* p, int32_t* x, int32_t* y, int32_t* z)
{
    *x = p[0];
    *y = p[1];
    *z = p[2];
}

// Writes one of the three effect positions of a row and sets its flag bit.
void write3(int32_t shape, int32_t (drone_header::*field)[3], uint32_t flag, int32_t x, int32_t y, int32_t z)
{
    if (!valid(shape))
        return;
    // The member pointer selects which position array of the row is written, so one function
    // serves afterburner, wing tip and wing offset.
    int32_t* p = drone_headers[shape].*field;
    p[0] = x;
    p[1] = y;
    p[2] = z;
    // A flag of 0 leaves the flags as they are, which is how the wing offset is stored without a
    // bit of its own.
    drone_headers[shape].flags |= flag;
}

// A class with its source shape and the shapes given its base data.
struct base_group {
    // Aircraft type is below 6 only for classes 1 and 2, and ship type only for class 7; elsewhere
    // 6 stands for none, the value row 0 also holds.
    int32_t shape, drone_class, aircraft_type, ship_type;
    // A list only points at its elements, which live as long as the constant tables here. A row
    // copied out of a table local to a function would be left with a dangling list.
    std::initializer_list<int32_t> copies;
};

// A shape's five stores, its main slot and the shapes given the same weapons.
struct weapon_row {
    int32_t shape;
    int32_t types[5];
    int32_t loads[5];
    // A slot index from 0 to 4, not a weapon number; the reader looks the weapon up through it.
    int32_t main;
    std::initializer_list<int32_t> copies;
};

// One position shared by several shapes, for variants that have the same geometry.
struct position_row {
    std::initializer_list<int32_t> shapes;
    int32_t x, y, z;
};

// Each source is written before its copies, and groups run from top to bottom, so a shape listed
// twice ends with the later group's data. Shape 514 stands in three groups, all giving class 7 and
// ship type 5, so their order does not matter.
const base_group default_base[] = {
    {34, 2, 0, 6, {932, 1592}},
    {1038, 2, 1, 6, {1085, 1145, 1575, 1558, 1916}},
    {3, 2, 2, 6, {237, 504}},
    {1066, 2, 3, 6, {1519, 1543}},
    {225, 2, 4, 6, {231, 1232, 606, 577, 1524, 453, 1318, 228, 234, 1884, 1056, 957, 1530, 1887}},
    {64, 1, 5, 6, {103, 222, 990, 1894, 686, 1898, 607, 307, 507, 1603}},
    {68, 3, 6, 6, {90, 240, 93, 244, 456, 1050, 1076}},
    {54, 4, 6, 6, {96,  201, 256, 208, 460, 464, 532, 496, 77, 526, 216, 219, 426,
                   422, 398, 80,  84,  87,  203, 469, 99,  100, 211, 450, 71}},
    {912, 4, 6, 6, {}},
    {924, 4, 6, 6, {}},
    {1376, 4, 6, 6, {}},
    {523, 8, 6, 6, {556, 559, 562}},
    {204, 5, 6, 6, {205, 206, 207, 299, 74, 1045, 792}},
    {214, 6, 6, 6, {215, 472, 473, 447, 257, 994, 995}},
    {130, 7, 6, 1, {}},
    {1250, 7, 6, 1, {}},
    {574, 7, 6, 0, {}},
    {320, 7, 6, 3, {489, 1679, 1623}},
    {347, 7, 6, 4, {401}},
    {416, 7, 6, 4, {419}},
    {484, 7, 6, 2, {253, 571}},
    {316, 7, 6, 5, {514}},
    {372, 7, 6, 5, {514}},
    {1474, 7, 6, 5, {514}},
    {640, 9, 6, 6, {1307, 1658, 1661, 916, 917, 918, 743, 919, 920, 921, 984, 987, 988, 989, 852, 966, 1013}},
};
// Copies of copies, after their sources have their base data.
const std::initializer_list<int32_t> default_401_copies = {516, 565, 1014, 1016};

// Applied over the default rows without a reset, so a shape missing here, such as 1038, keeps its
// default class and types. Others change group: 1519 goes from aircraft type 3 to 4, and 416 from
// ship type 4 to 2.
const base_group duel_base[] = {
    {34, 2, 0, 6, {}},
    {3, 2, 2, 6, {237}},
    {225, 2, 4, 6, {231, 1232, 606, 577, 1519, 1524, 1592, 453, 1318, 228, 234, 1056, 504}},
    {64, 1, 5, 6, {103, 222, 990, 686, 607, 307, 507}},
    {68, 3, 6, 6, {90, 240, 93, 244, 456}},
    {54, 4, 6, 6, {96,  201, 256, 208, 460, 464, 532, 496, 77, 526, 216, 219,
                   426, 422, 398, 80,  84,  87,  203, 469, 99, 211, 450, 71}},
    {523, 8, 6, 6, {556, 559, 562}},
    {204, 5, 6, 6, {205, 206, 207, 299, 74}},
    {214, 6, 6, 6, {215, 472, 473, 447, 257, 994, 995}},
    {130, 7, 6, 1, {}},
    {1250, 7, 6, 1, {}},
    {574, 7, 6, 0, {}},
    {320, 7, 6, 3, {489, 514}},
    {347, 7, 6, 4, {401}},
    {416, 7, 6, 2, {419, 484, 253, 571}},
    {316, 7, 6, 5, {}},
};
const std::initializer_list<int32_t> duel_401_copies = {516, 565};

// Shapes with a second colour scheme for side 2. Some, such as 1193, belong to no base group, so
// their flag goes on a row otherwise still equal to row 0.
const std::initializer_list<int32_t> default_alt_colours = {
    34,  54,  71,  74,  77,  84,  87,  90,  93,  99,  100, 201, 203, 204, 205, 208,
    211, 219, 222, 228, 229, 237, 240, 244, 245, 246, 256, 299, 398, 416, 450, 456,
    460, 464, 469, 496, 507, 526, 532, 559, 792, 912, 990, 1056, 1193, 1196};
const std::initializer_list<int32_t> duel_left_out_alt_colours = {229, 244, 245, 246, 792, 912, 1056, 1193, 1196};

// A shape listed here gets both the position and the flag, so this table alone decides which
// shapes report an afterburner after the default build.
const position_row afterburners[] = {
    {{453}, 416, -5008, 0},          {{225}, 528, -5120, 32},         {{231, 1232}, 0, -4336, 0},
    {{1519}, 400, -3040, -352},      {{1524}, 0, -4384, 64},          {{1056}, 0, -4864, 32},
    {{228, 957}, 0, -5296, 0},       {{234, 1884}, 720, -4272, -192}, {{1066}, 448, -6368, -128},
    {{1530, 1887}, 960, -4768, -144}, {{1543}, 832, -18160, 176},
};
// Kept apart from the afterburners because the sets differ: shapes 3 and 237 have wing tip
// positions but no afterburner.
const position_row wing_tips[] = {
    {{3}, 7312, -560, 144},         {{225}, 4784, -3152, 304},       {{231, 1232}, 4032, -1536, -64},
    {{453}, 5504, -1584, 0},        {{1519}, 3568, -1824, 0},        {{1524}, 3840, -2544, -320},
    {{1056}, 3184, -1440, 0},       {{228, 957}, 5984, -1360, 416},  {{234, 1884}, 4752, -2416, -96},
    {{1066}, 7408, -1984, 288},     {{1530, 1887}, 7456, -2208, -48}, {{237}, 6144, -2032, 512},
    {{1543}, 9216, -16000, -112},
};
struct vertical_row {
    std::initializer_list<int32_t> shapes;
    int32_t offset;
};
// These go on after the base copies, so a copied shape can differ from its source: 1145 takes its
// class from 1038 but ends with -3152 instead of -3072.
const vertical_row vertical_offsets[] = {
    {{1038}, -3072}, {{3}, -1536},         {{1145}, -3152},       {{932}, -2560},  {{1543}, -2560},
    {{1575}, -2192}, {{1558, 1916}, -2864}, {{34}, -2112},        {{1085}, -3072}, {{225}, -1792},
    {{231, 1232}, -1472}, {{453}, -1728},  {{1519}, -1744},       {{1524}, -1520}, {{1056}, -1312},
    {{228, 957}, -1584}, {{234, 1884}, -1280}, {{1066}, -1920},   {{1530, 1887}, -1536}, {{237}, -1360},
};

// The weapon rows of both sets. Rows the duel writes differently follow in duel_weapons; rows
// marked default-only keep their last default values through the duel.
struct set_row {
    weapon_row weapons;
    // True makes the duel build pass over the row, leaving both the source shape and its copies as
    // the default build armed them.
    bool default_only;
};
// No shape is both a row of its own and a copy in another row, so the order of rows has no effect.
// A shape added in both places would end with whichever was written last. As an example, the row
// for 90 has main slot 1, so 90 and its copy 240 both report w_tank_gun, 58, as main weapon.
const set_row default_weapons[] = {
    {{201, {0, 0, w_sa7, 0, 0}, {0, 0, 5, 0, 0}, 2, {}}, false},
    {{208, {0, 0, w_aaa, w_sa7, 0}, {0, 0, inf, 5, 0}, 2, {}}, false},
    {{299, {w_howitzer, 0, 0, 0, 0}, {inf, 0, 0, 0, 0}, 0, {}}, false},
    {{316, {0, w_styx, w_aaa, w_rapier, 0}, {0, 4, inf, 4, 0}, 1, {}}, false},
    {{372, {0, w_styx, w_aaa, w_rapier, 0}, {0, 4, inf, 4, 0}, 1, {}}, true},
    {{1474, {0, w_styx, w_aaa, w_rapier, 0}, {0, 4, inf, 4, 0}, 1, {}}, true},
    {{320, {w_aaa, w_harpoon, w_standard, 0, 0}, {inf, 4, 36, 0, 0}, 0, {514, 489}}, false},
    {{307, {0, 0, w_minigun, 0, 0}, {0, 0, inf, 0, 0}, 2, {}}, false},
    {{3, {w_upk23, w_bomb, 0, 0, 0}, {inf, 4, 0, 0, 0}, 0, {}}, false},
    {{225, {w_cannon, w_bomb, w_aim9m, 0, 0}, {675, 4, 4, 0, 0}, 0, {577, 1519, 1524, 1592}}, false},
    {{231, {w_cannon, w_bomb, w_aim9m, w_sparrow, 0}, {512, 4, 4, 4, 0}, 0, {453, 1318, 606}}, false},
    {{1232, {w_gun, w_mk83, w_agm65f, w_amraam, w_cbu87b}, {512, 4, 6, 4, 2}, 0, {}}, false},
    {{1056, {w_cannon, w_type_60, w_r60, 0, 0}, {200, 64, 4, 0, 0}, 0, {}}, false},
    {{228, {w_cannon, w_bomb, w_r60, 0, 0}, {700, 4, 4, 0, 0}, 1, {957}}, false},
    {{234, {w_cannon, w_bomb, w_r73, w_r27, 0}, {250, 2, 4, 4, 0}, 1, {1884}}, false},
    {{1066, {w_cannon, w_bomb, w_type_60, w_r60, 0}, {500, 8, 40, 2, 0}, 0, {}}, false},
    {{237, {w_cannon, w_bomb, w_type_60, 0, 0}, {250, 8, 40, 0, 0}, 0, {}}, false},
    {{222, {w_turret_gun, w_type_60, w_r60_helicopter, 0, 0}, {1470, 40, 4, 0, 0}, 0, {1894}}, false},
    {{990, {w_turret_gun, w_9m114, w_upk23, w_r60_helicopter, 0}, {1470, 4, 500, 4, 0}, 0, {}}, false},
    {{686, {w_type_60, 0, 0, 0, 0}, {40, 0, 0, 0, 0}, 0, {1898}}, false},
    {{607, {w_turret_gun, w_s8, w_upk23, w_r60_helicopter, 0}, {1470, 40, 250, 4, 0}, 0, {}}, false},
    {{64, {w_chain_gun, w_agm114b, w_stinger, 0, 0}, {1200, 16, 4, 0, 0}, 0, {}}, false},
    {{507, {w_turret_gun, 0, w_aim9m, 0, 0}, {500, 0, 4, 0, 0}, 0, {}}, false},
    {{54, {0, w_anti_tank, w_aaa, 0, 0}, {0, 5, 500, 0, 0}, 1, {}}, false},
    {{96, {0, w_anti_tank, 0, 0, 0}, {0, 4, 0, 0, 0}, 1, {}}, false},
    {{256, {0, w_anti_tank, 0, 0, 0}, {0, 11, 0, 0, 0}, 1, {}}, false},
    {{74, {0, w_mlrs, 0, 0, 0}, {0, 24, 0, 0, 0}, 0, {}}, false},
    {{1045, {0, w_mlrs, 0, 0, 0}, {0, 40, 0, 0, 0}, 0, {}}, true},
    {{90, {0, w_tank_gun, 0, 0, 0}, {0, inf, 0, 0, 0}, 1, {240, 93, 68, 244, 456, 1050, 1076}}, false},
    {{80, {0, 0, w_patriot, 0, 0}, {0, 0, inf, 0, 0}, 2, {}}, false},
    {{84, {0, 0, w_sa8, 0, 0}, {0, 0, inf, 0, 0}, 2, {}}, false},
    {{87, {0, 0, w_sa13, 0, 0}, {0, 0, inf, 0, 0}, 2, {}}, false},
    {{203, {0, 0, w_sa9, 0, 0}, {0, 0, inf, 0, 0}, 2, {}}, false},
    {{469, {0, 0, w_rapier, 0, 0}, {0, 0, inf, 0, 0}, 2, {}}, false},
    {{71, {0, w_type_64, 0, 0, 0}, {0, 1, 0, 0, 0}, 0, {}}, false},
    {{207, {0, w_type_91, 0, 0, 0}, {0, 1, 0, 0, 0}, 0, {}}, false},
    {{204, {0, w_d30, 0, 0, 0}, {0, inf, 0, 0, 0}, 0, {205}}, false},
    {{792, {0, w_mortar, 0, 0, 0}, {0, inf, 0, 0, 0}, 0, {}}, true},
    {{206, {0, w_type_90, 0, 0, 0}, {0, inf, 0, 0, 0}, 0, {}}, false},
    {{130, {0, 0, w_zsu23, 0, 0}, {0, 0, inf, 0, 0}, 2, {1250, 99, 100, 211, 450}}, false},
    {{852, {w_dshk, w_dshk, w_dshk, w_dshk, 0}, {1000, 1000, 1000, 1000, 0}, 2, {966}}, true},
    {{1307, {w_ak47, w_ak47, w_ak47, w_ak47, 0}, {500, 500, 500, 500, 0}, 2, {916, 919, 987}}, true},
    {{917, {w_pg7, w_pg7, w_pg7, w_pg7, 0}, {6, 6, 6, 6, 0}, 2, {920}}, true},
    {{918, {w_type_52, w_type_52, w_type_52, w_type_52, 0}, {6, 6, 6, 6, 0}, 2, {921}}, true},
    {{988, {w_dragon, w_dragon, w_dragon, w_dragon, 0}, {6, 6, 6, 6, 0}, 2, {}}, true},
    {{989, {w_type_57, w_type_57, w_type_57, w_type_57, 0}, {6, 6, 6, 6, 0}, 2, {}}, true},
    {{640, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, 2, {743, 984, 1013}}, true},
};
// Each row replaces the default row of the same shape whole, with its main slot and copies. Rows
// are found only through default_weapons, so a shape without a row there, or with a default-only
// one, would never be written from here.
const weapon_row duel_weapons[] = {
    {3, {w_cannon, w_bomb, 0, 0, 0}, {inf, 4, 0, 0, 0}, 0, {}},
    {228, {w_cannon, w_bomb, w_r60, 0, 0}, {1200, 4, 4, 0, 0}, 0, {957}},
    {234, {w_cannon, w_r60, 0, 0, 0}, {200, 4, 0, 0, 0}, 1, {1884}},
    {1056, {w_cannon, w_type_60, w_r60, 0, 0}, {200, 32, 2, 0, 0}, 0, {}},
    {237, {w_cannon, w_r73, 0, 0, 0}, {250, 2, 0, 0, 0}, 0, {}},
    {222, {w_cannon, w_hydra_m255, w_minigun, w_hydra_m261, 0}, {1200, 128, 4000, 128, 0}, 0, {1894}},
    {607, {w_cannon, w_hydra_m255, w_minigun, w_hydra_m261, 0}, {1200, 128, 4000, 128, 0}, 0, {}},
    {507, {w_chain_gun, w_agm114b, w_stinger, 0, 0}, {600, 16, 4, 0, 0}, 0, {}},
    {74, {0, w_mlrs, 0, 0, 0}, {0, 12, 0, 0, 0}, 0, {}},
};

// The wingmen's slot 1 store and the loads of slots 1-3 by task type; other types unarmed.
struct wingman_row {
    int32_t task_type, slot1, load1, load2, load3;
};
// Task type 5 gives types 68, 40, 23, 24, 0 with loads 578, 8, 4, 2, 0: the cannon, the two
// missiles and the empty last slot are the same for each row, and only slot 1 changes its store.
const wingman_row wingman_rows[] = {
    {0, w_bomb, 4, 4, 4},    {1, 0, 0, 6, 4},          {2, 0, 0, 6, 4},    {3, 0, 0, 4, 4},
    {4, w_agm88a, 6, 2, 2},  {5, w_cbu87b, 8, 4, 2},   {6, 0, 0, 6, 6},    {7, w_agm88a, 2, 4, 4},
    {13, w_bomb, 8, 4, 2},   {14, w_cbu97b, 8, 4, 2},  {15, 0, 0, 2, 6},   {18, w_mk84, 2, 2, 2},
    {22, 0, 0, 4, 4},        {25, w_agm88a, 2, 4, 2},
};

struct dogfight_row {
    std::initializer_list<int32_t> shapes;
    int32_t index;
};
// Shapes not listed keep the 10 they got from row 0, one past the highest index used here.
const dogfight_row dogfight_rows[] = {
    {{225}, 0}, {{231, 1232, 606}, 1}, {{453}, 2}, {{1056}, 3}, {{228, 957}, 4}, {{234, 1884}, 5},
    {{1066}, 6}, {{1530, 1887}, 7}, {{1524}, 8}, {{1519}, 9},
};

// Writes each source row and at once copies it to the group's other shapes. The copy takes the
// whole base part of the source, effect data and dogfight index included, so anything particular
// to a copied shape must be set after this or put back.
void build_base(const base_group* groups, size_t count, std::initializer_list<int32_t> copies_of_401)
{
    for (size_t i = 0; i < count; i++) {
        const base_group& g = groups[i];
        set_drone_base_data(g.shape, g.drone_class, g.aircraft_type, g.ship_type);
        for (int32_t c : g.copies)
            like_base(g.shape, c);
    }
    // Shape 401 is itself a copy of 347, so its own copies have to wait until the groups are done.
    for (int32_t c : copies_of_401)
        like_base(401, c);
}

// Sets the source completely, main slot included, before copying, because like_weapons takes
// whatever the source row holds at that moment.
void write_weapons(const weapon_row& r)
{
    set_drone_weapon_types(r.shape, r.types[0], r.types[1], r.types[2], r.types[3], r.types[4]);
    set_drone_weapon_loads(r.shape, r.loads[0], r.loads[1], r.loads[2], r.loads[3], r.loads[4]);
    set_drone_main_weapon(r.shape, r.main);
    for (int32_t c : r.copies)
        like_weapons(r.shape, c);
}

// Walks the default rows for both sets; for the duel, a row with the same shape in duel_weapons
// takes the place of the default one.
void build_weapons(bool duel)
{
    for (const set_row& r : default_weapons) {
        if (duel && r.default_only)
            continue;
        const weapon_row* w = &r.weapons;
        // The duel table is searched for each row; without a match the default row is written
        // again unchanged.
        if (duel)
            for (const weapon_row& d : duel_weapons)
                if (d.shape == w->shape)
                    w = &d;
        write_weapons(*w);
    }
}

// Rebuilds both tables from nothing. The setters ignore a task type outside the tables, so a bad
// row would be dropped rather than written past the end.
void build_wingman_tables()
{
    // Clearing first is what leaves task types without a row, such as 8, with no stores.
    std::memset(wingman_weapon_types, 0, sizeof(wingman_weapon_types));
    std::memset(wingman_weapon_load, 0, sizeof(wingman_weapon_load));
    for (const wingman_row& r : wingman_rows) {
        set_drone_weapon_types_in_task(wingman_shape, w_cannon, r.slot1, w_aim9m, w_amraam, 0, r.task_type);
        set_drone_weapon_loads_in_task(wingman_shape, 578, r.load1, r.load2, r.load3, 0, r.task_type);
    }
}

// Takes the setter as a parameter so that afterburners and wing tips share one loop; the setter
// also raises the matching flag.
void set_positions(const position_row* rows, size_t count, void (*set)(int32_t, int32_t, int32_t, int32_t))
{
    for (size_t i = 0; i < count; i++)
        for (int32_t s : rows[i].shapes)
            set(s, rows[i].x, rows[i].y, rows[i].z);
}

// Swing wing angles are written in the tables' calls as degrees but stored in radians: 26 becomes
// about 0.454.
double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

} // namespace

// ---- Readers ---------------------------------------------------------------------------------

int32_t get_drone_header_class(int32_t shape) { return row(shape).drone_class; }
int32_t get_drone_header_aircraft_type(int32_t shape) { return row(shape).aircraft_type; }
int32_t get_drone_header_ship_type(int32_t shape) { return row(shape).ship_type; }

// A slot outside 0 to 4 reads as type 0, the same answer as an empty slot.
int32_t get_drone_header_weapon_type(int32_t shape, int32_t slot)
{
    return valid_slot(slot) ? row(shape).weapon_types[slot] : 0;
}

int32_t get_drone_header_weapon_initial_load(int32_t shape, int32_t slot)
{
    return valid_slot(slot) ? row(shape).initial_loads[slot] : 0;
}

// Goes through the slot number in main_weapon. For shape 54 that slot is 1, which holds
// w_anti_tank, so the result is 69.
int32_t get_drone_header_main_weapon_type(int32_t shape)
{
    return get_drone_header_weapon_type(shape, row(shape).main_weapon);
}

// Returns 0 for a shape other than wingman_shape instead of falling back to its ordinary weapons,
// so callers must choose between this and the plain reader themselves.
int32_t get_drone_header_weapon_type_in_task(int32_t shape, int32_t slot, int32_t task_type)
{
    return wingman_column(shape, slot, task_type) ? wingman_weapon_types[task_type][slot] : 0;
}

int32_t get_drone_header_weapon_initial_load_in_task(int32_t shape, int32_t slot, int32_t task_type)
{
    return wingman_column(shape, slot, task_type) ? wingman_weapon_load[task_type][slot] : 0;
}

// The task type is ignored because the main slot is not stored per task; the answer comes from the
// wingman shape's ordinary row.
int32_t get_drone_header_main_weapon_type_in_task(int32_t shape, int32_t)
{
    return shape == wingman_shape ? get_drone_header_main_weapon_type(shape) : 0;
}

int32_t object_type_is_drone(int32_t shape) { return (row(shape).flags & header_is_drone) ? 1 : 0; }
int32_t object_type_has_afterburner(int32_t shape) { return (row(shape).flags & header_afterburner) ? 1 : 0; }
int32_t object_type_has_swing_wings(int32_t shape) { return (row(shape).flags & header_swing_wings) ? 1 : 0; }
int32_t object_type_has_wing_tip_trails(int32_t shape) { return (row(shape).flags & header_wing_tips) ? 1 : 0; }

// A shape without an afterburner still yields whatever its row holds, so the flag, not the
// position, tells whether there is one.
void get_drone_afterburner_pos(int32_t shape, int32_t* x, int32_t* y, int32_t* z)
{
    read3(row(shape).afterburner_pos, x, y, z);
}

void get_drone_wing_tip_pos(int32_t shape, int32_t* x, int32_t* y, int32_t* z)
{
    read3(row(shape).wing_tip_pos, x, y, z);
}

void get_drone_wing_offset(int32_t shape, int32_t* x, int32_t* y, int32_t* z)
{
    read3(row(shape).wing_offset, x, y, z);
}

// Angles come back in radians, in the order they were set.
void get_drone_swing_wing_angles(int32_t shape, double* a0, double* a1, double* a2)
{
    const double* a = row(shape).swing_wing_angles;
    *a0 = a[0], *a1 = a[1], *a2 = a[2];
}

int32_t get_drone_vertical_offset(int32_t shape) { return row(shape).vertical_offset; }
int32_t get_drone_header_dogfight_index(int32_t shape) { return row(shape).dogfight_index; }

// Returns scheme 1 only when the three conditions hold together: side 2, a map other than 2, and
// the shape's flag. The conditional operator binds last, so it applies to the whole test.
int32_t get_drone_colour_scheme(int32_t shape, int32_t side)
{
    return side == 2 && get_map() != 2 && (row(shape).flags & header_alt_colours) ? 1 : 0;
}

// ---- Builders --------------------------------------------------------------------------------

void set_drone_base_data(int32_t shape, int32_t drone_class, int32_t aircraft_type, int32_t ship_type)
{
    if (!valid(shape))
        return;
    drone_header& h = drone_headers[shape];
    // Only this function raises the drone flag directly; copied shapes receive their flags through
    // like_base.
    h.flags |= header_is_drone;
    h.drone_class = drone_class;
    h.aircraft_type = aircraft_type;
    h.ship_type = ship_type;
}

// Overwrites the five slots together, so a type left at 0 empties a slot that an earlier build had
// filled.
void set_drone_weapon_types(int32_t shape, int32_t t0, int32_t t1, int32_t t2, int32_t t3, int32_t t4)
{
    const int32_t t[5] = {t0, t1, t2, t3, t4};
    for (int32_t s = 0; s < 5; s++)
        set_drone_weapon_type(shape, s, t[s]);
}

void set_drone_weapon_loads(int32_t shape, int32_t l0, int32_t l1, int32_t l2, int32_t l3, int32_t l4)
{
    const int32_t l[5] = {l0, l1, l2, l3, l4};
    for (int32_t s = 0; s < 5; s++)
        set_drone_weapon_initial_load(shape, s, l[s]);
}

// An invalid shape or slot is ignored without a report, so a mistyped number in a table shows up
// only as missing data.
void set_drone_weapon_type(int32_t shape, int32_t slot, int32_t type)
{
    if (valid(shape) && valid_slot(slot))
        drone_headers[shape].weapon_types[slot] = type;
}

void set_drone_weapon_initial_load(int32_t shape, int32_t slot, int32_t load)
{
    if (valid(shape) && valid_slot(slot))
        drone_headers[shape].initial_loads[slot] = load;
}

// Stores the slot without checking that it holds a weapon, so types and main slot have to be kept
// in step by the caller.
void set_drone_main_weapon(int32_t shape, int32_t slot)
{
    if (valid(shape) && valid_slot(slot))
        drone_headers[shape].main_weapon = slot;
}

void set_drone_weapon_types_in_task(int32_t shape, int32_t t0, int32_t t1, int32_t t2, int32_t t3, int32_t t4,
                                    int32_t task_type)
{
    const int32_t t[5] = {t0, t1, t2, t3, t4};
    for (int32_t s = 0; s < 5; s++)
        set_drone_weapon_type_in_task(shape, s, t[s], task_type);
}

void set_drone_weapon_loads_in_task(int32_t shape, int32_t l0, int32_t l1, int32_t l2, int32_t l3, int32_t l4,
                                    int32_t task_type)
{
    const int32_t l[5] = {l0, l1, l2, l3, l4};
    for (int32_t s = 0; s < 5; s++)
        set_drone_weapon_initial_load_in_task(shape, s, l[s], task_type);
}

// Since wingman_column includes the shape test, a call for another shape changes nothing.
void set_drone_weapon_type_in_task(int32_t shape, int32_t slot, int32_t type, int32_t task_type)
{
    if (wingman_column(shape, slot, task_type))
        wingman_weapon_types[task_type][slot] = type;
}

void set_drone_weapon_initial_load_in_task(int32_t shape, int32_t slot, int32_t load, int32_t task_type)
{
    if (wingman_column(shape, slot, task_type))
        wingman_weapon_load[task_type][slot] = load;
}

// Only sets the flag; there is no setter here that clears it.
void set_use_alt_colours(int32_t shape)
{
    if (valid(shape))
        drone_headers[shape].flags |= header_alt_colours;
}

void set_drone_afterburner_pos(int32_t shape, int32_t x, int32_t y, int32_t z)
{
    write3(shape, &drone_header::afterburner_pos, header_afterburner, x, y, z);
}

// Expects radians. Raising the flag here is what makes object_type_has_swing_wings report the
// shape.
void set_drone_swing_wing_angles(int32_t shape, double a0, double a1, double a2)
{
    if (!valid(shape))
        return;
    double* a = drone_headers[shape].swing_wing_angles;
    a[0] = a0, a[1] = a1, a[2] = a2;
    drone_headers[shape].flags |= header_swing_wings;
}

void set_drone_wing_tip_pos(int32_t shape, int32_t x, int32_t y, int32_t z)
{
    write3(shape, &drone_header::wing_tip_pos, header_wing_tips, x, y, z);
}

// Passes 0 for the flag because no reader tests for a wing offset; the value is meant to be set
// along with the swing wing angles.
void set_drone_wing_offset(int32_t shape, int32_t x, int32_t y, int32_t z)
{
    write3(shape, &drone_header::wing_offset, 0, x, y, z);
}

void set_drone_vertical_offset(int32_t shape, int32_t offset)
{
    if (valid(shape))
        drone_headers[shape].vertical_offset = offset;
}

void set_drone_dogfight_index(int32_t shape, int32_t index)
{
    if (valid(shape))
        drone_headers[shape].dogfight_index = index;
}

// ---- Copies ----------------------------------------------------------------------------------

void like(int32_t source, int32_t destination)
{
    // The two halves are independent: neither touches fields of the other, so their order is free.
    like_base(source, destination);
    like_weapons(source, destination);
}

// Copies everything but the weapons from one row to another. It is a copy of the present values,
// not a link, so later changes to the source do not reach the destination.
void like_base(int32_t source, int32_t destination)
{
    // An invalid source leaves the destination as it was, instead of filling it from row 0 as a
    // reader would.
    if (!valid(source) || !valid(destination) || source == destination)
        return;
    const drone_header& s = drone_headers[source];
    drone_header& d = drone_headers[destination];
    // Only the low five flag bits come from the source; higher ones stay. With 0x25 in the
    // destination and 0x03 in the source, the result is 0x23.
    d.flags = (d.flags & ~0x1Fu) | (s.flags & 0x1Fu);
    d.drone_class = s.drone_class;
    d.aircraft_type = s.aircraft_type;
    d.ship_type = s.ship_type;
    d.dogfight_index = s.dogfight_index;
    copy3(d.afterburner_pos, s.afterburner_pos);
    copy3(d.wing_tip_pos, s.wing_tip_pos);
    copy3(d.wing_offset, s.wing_offset);
    std::memcpy(d.swing_wing_angles, s.swing_wing_angles, sizeof(d.swing_wing_angles));
    d.vertical_offset = s.vertical_offset;
}

// Replaces types, loads and main slot together, so the copied main slot still points at the weapon
// it was chosen for.
void like_weapons(int32_t source, int32_t destination)
{
    if (!valid(source) || !valid(destination) || source == destination)
        return;
    const drone_header& s = drone_headers[source];
    drone_header& d = drone_headers[destination];
    std::memcpy(d.weapon_types, s.weapon_types, sizeof(d.weapon_types));
    std::memcpy(d.initial_loads, s.initial_loads, sizeof(d.initial_loads));
    d.main_weapon = s.main_weapon;
}

// ---- Fillers ---------------------------------------------------------------------------------

void initialise_drone_headers()
{
    // Row 0 must be complete before the build below, which copies it to the other rows as their
    // starting state.
    drone_headers[0] = drone_header{};
    drone_headers[0].aircraft_type = 6;
    drone_headers[0].ship_type = 6;
    // One past the indices in dogfight_rows, so an unlisted shape cannot be mistaken for index 0,
    // which belongs to shape 225.
    drone_headers[0].dogfight_index = 10;
    initialise_drones_for_morv();
}

// Expects rows freshly copied from row 0. Classes go first because their copies overwrite flags
// and effect data; colours, positions and offsets follow for each shape by name.
void initialise_drone_base_data()
{
    build_base(default_base, std::size(default_base), default_401_copies);
    for (int32_t s : default_alt_colours)
        set_use_alt_colours(s);
    // If these came before build_base, shape 1519 would lose its own position to that of 1066, its
    // source in the default groups.
    set_positions(afterburners, std::size(afterburners), set_drone_afterburner_pos);
    set_positions(wing_tips, std::size(wing_tips), set_drone_wing_tip_pos);
    set_drone_swing_wing_angles(1066, 0.0, radians(26), radians(52));
    set_drone_wing_offset(1066, 1856, -80, 1792);
    // Shape 957 is a copy of 228, but the copy was made before the angles were set, so both are
    // named here.
    for (int32_t s : {228, 957}) {
        set_drone_swing_wing_angles(s, 0.0, radians(23), radians(46));
        set_drone_wing_offset(s, 1344, 368, 448);
    }
    for (const vertical_row& r : vertical_offsets)
        for (int32_t s : r.shapes)
            set_drone_vertical_offset(s, r.offset);
}

// Built from the default row each time, so that leaving the duel gives back exactly the rows
// of start-up (copies would otherwise take the effect data and dogfight rows of their sources).
void initialise_drones_for_morv()
{
    // Starts at 1 because row 0 is the source. Clearing the rows also removes duel values from
    // shapes that the default tables do not mention.
    for (int32_t n = 1; n < drone_header_rows; n++)
        like(0, n);
    initialise_drone_base_data();
    build_weapons(false);
    build_wingman_tables();
    // Comes after the base copies because like_base carries the dogfight index along; set earlier,
    // 231 would be given the 0 of shape 225.
    initialise_drone_dogfight_indices();
}

// The duel writes classes and performance rows only: the effect data and dogfight rows of the
// default build are kept through the copies.
void initialise_drone_base_like_calder()
{
    // Static keeps a copy of the whole table off the stack; the next call overwrites it, so two
    // calls must not run at once.
    static drone_header kept[drone_header_rows];
    // Has to be taken before build_base, which is what overwrites the values to be saved.
    std::memcpy(kept, drone_headers, sizeof(kept));
    // Here the sources already have effect data, unlike in the default build. Shape 1056, now a
    // copy of 225, gets dogfight index 0 and vertical offset -1792 until the loop below gives back
    // its 3 and -1312.
    build_base(duel_base, std::size(duel_base), duel_401_copies);
    for (int32_t n = 0; n < drone_header_rows; n++) {
        drone_header& h = drone_headers[n];
        const drone_header& k = kept[n];
        constexpr uint32_t effects = header_afterburner | header_swing_wings | header_wing_tips;
        // The three effect bits come from the saved row and the remaining bits from the duel
        // build, so flag and position continue to agree.
        h.flags = (h.flags & ~effects) | (k.flags & effects);
        h.dogfight_index = k.dogfight_index;
        copy3(h.afterburner_pos, k.afterburner_pos);
        copy3(h.wing_tip_pos, k.wing_tip_pos);
        copy3(h.wing_offset, k.wing_offset);
        std::memcpy(h.swing_wing_angles, k.swing_wing_angles, sizeof(h.swing_wing_angles));
        h.vertical_offset = k.vertical_offset;
    }
    // The copies have rewritten the low flag bits, so the colour flags are set again, this time
    // without the shapes in the left-out list.
    for (int32_t s : default_alt_colours) {
        bool left_out = false;
        for (int32_t o : duel_left_out_alt_colours)
            left_out = left_out || o == s;
        if (!left_out)
            set_use_alt_colours(s);
    }
}

// Changes the present table in place and never resets it, so the default build must have run.
// Wingman tables are not touched; initialise_drones_for_morv brings the default set back.
void initialise_drones_for_calder()
{
    initialise_drone_base_like_calder();
    // Works in either order with the base build, since base copies leave weapon fields alone.
    build_weapons(true);
}

// Sets only the listed shapes and resets no others, so it relies on the rows having been given 10
// from row 0 beforehand.
void initialise_drone_dogfight_indices()
{
    for (const dogfight_row& r : dogfight_rows)
        for (int32_t s : r.shapes)
            set_drone_dogfight_index(s, r.index);
}

} // namespace skarn
