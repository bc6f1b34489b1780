// source/weapons/weapdata.cpp
#include "source/weapons/weapdata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "library/3dvisual/3dobjs1.h"
#include "library/debug/debug.h"
#include "source/sound/hisound.h"
#include "source/weapons/patchinfo.h"
#include "source/weapons/weapons.h"

namespace skarn {

// Builds the tables that describe the weapons, pylons and sensors, and writes names, strengths and
// default sounds into the 3D shape headers. weapons_data is built in layers whose order matters:
// record 0 becomes a template, each table row copies an earlier record and overwrites its main
// columns, and the group passes then add turret limits, motors, drag and scatter, partly worked
// out from what the rows left. A static initialiser runs these passes at start-up, with the pylon
// and sensor tables, while the header pass waits for initialise_weapon_data because it needs the
// shape library. The lookups at the end answer from patch_info by shape number, or combine
// weapons_data with the stores held in vek_weapons.
weapon_record weapons_data[weapon_types];
// Entries point at string literals, so nothing here is allocated or freed and the pointers stay
// valid for the whole run.
const char* weapon_names[weapon_name_count];
pylon_record pylons_data[pylon_types];
sensor_record sensors_data[sensor_types];

static const char weapdata_path[] = "\\source\\weapons\\weapdata";

constexpr int32_t ft = 256;                     // world units per foot
// A full turn is 2 to the 32nd, so 360 x 11930465 = 4294967400 overshoots it by 104 units. The
// largest whole multiple that still fits a signed 32-bit value is 179 degrees.
constexpr int32_t degree = 11930465;            // binary angle

// Guards indexing into weapons_data; the negative test matters because the type is signed.
static bool valid_type(int32_t type)
{
    return type >= 0 && type < weapon_types;
}

// Makes target a copy of source except for two things that stay target's own: its extra_object and
// the flag bits outside weapon_flag_behaviour. Both have to be saved before the whole-record
// assignment, which would otherwise wipe them out. has_extra_object is not kept, so it follows the
// source until a shape row sets it.
void like(const weapon_record& source, weapon_record& target)
{
    weapon_record& t = target;
    const int32_t extra = t.extra_object;
    const uint8_t unused_flags = t.flags & static_cast<uint8_t>(~weapon_flag_behaviour);
    t = source;
    t.extra_object = extra;
    // Behaviour bits come from the source, the remaining bits from the old target; the two masks
    // are complements, so no bit is taken from both.
    t.flags = static_cast<uint8_t>((t.flags & weapon_flag_behaviour) | unused_flags);
}

// ---- Step 1: the template --------------------------------------------------------------------------

static void fill_template()
{
    weapon_record& w = weapons_data[0];
    // Clearing the record first means a repeated build starts from the same template, whatever was
    // written to record 0 in between.
    w = weapon_record{};
    w.burst_length = 1;
    // Both ranges are 1 rather than 0, and an empty hardpoint reports these values, as
    // hardpoint_weapon falls back on this record.
    w.min_range = 1;
    w.max_range = 1;
    w.speed = 1;
    w.launch_speed = 1;
    w.spread = degree;
    w.min_pitch = -90 * degree;
    w.max_pitch = 90 * degree;
    // Half a turn either way, which is an unrestricted heading. It is written as a bit pattern
    // because 180 * degree is 2147483700, beyond the signed 32-bit maximum of 2147483647.
    w.max_heading = static_cast<int32_t>(0x80000000u);
    w.rounds_per_store = 1;
    w.rack_variant = 1;
    // Ticks run at 200 a second, as the motor times below show (800 for 4 s), so this default is
    // 60 s.
    w.flight_time = 12000;
}

// ---- Step 2: the rows, each like an earlier one -------------------------------------------------

// The columns every row sets; ranges, speeds and blast radius in world units, fire interval and
// flight time in ticks, weight in pounds per round.
struct weapon_row {
    // The source must be 0 or a type whose row stands earlier in the table; a later one would hand
    // over a record that this build has not filled yet.
    int32_t type, from;
    // flags carries just the behaviour bits, which replace the inherited ones. category, flags and
    // burst are narrowed to eight bits when applied, so they must stay within 0-255.
    int32_t round_class, seeker, category, flags, burst;
    int32_t min_range, max_range, speed, launch_speed, fire_interval, rounds_per_store;
    float weight;
    int32_t damage, blast_radius;
    float flight_time;
};

// Row order is significant, because apply_rows runs from top to bottom and copies live records.
// Type 54 copies 53, which copies 1, which copies 21, which copies the template, so moving 21
// below any of them would break the chain. A new row belongs after the type it names as its
// source.
static const weapon_row weapon_rows[] = {
    // The player's stores.
    {21, 0, 1, 0, 8, 7, 20, 0, 1556480, 870400, 870400, 4, 578, 1, 3, 1280, 356},
    {22, 21, 1, 0, 8, 3, 20, 0, 1152000, 768000, 768000, 5, 353, 1.5f, 20, 2560, 356},
    {23, 0, 2, 3, 3, 4, 1, 168960, 13999104, 614400, 7680, 100, 1, 188, 20, 7680, 4560},
    {24, 23, 2, 2, 3, 4, 1, 168960, 34220032, 860160, 7680, 100, 1, 335, 50, 23040, 7960},
    {25, 0, 1, 0, 4, 1, 2, 384000, 4992000, 839680, 7680, 50, 19, 20, 20, 10240, 1200},
    {26, 25, 1, 0, 4, 1, 2, 384000, 4992000, 839680, 7680, 50, 19, 20, 20, 5120, 1200},
    {27, 23, 2, 1, 4, 4, 1, 76800, 20220928, 270336, 7680, 100, 1, 460, 150, 25600, 14970},
    {28, 27, 2, 2, 4, 4, 1, 76800, 20220928, 270336, 7680, 100, 1, 675, 150, 25600, 14970},
    {30, 0, 5, 0, 6, 3, 2, 0, 13516800, 128000, 7680, 200, 1, 531, 175, 30720, 600},
    {29, 30, 6, 0, 6, 3, 10, 0, 13516800, 768000, 7680, 200, 1, 483, 50, 10240, 2000000},
    {31, 30, 6, 0, 6, 3, 10, 0, 13516800, 128000, 7680, 200, 1, 571, 150, 30720, 2000000},
    {32, 30, 2, 1, 6, 3, 10, 0, 13516800, 128000, 7680, 200, 1, 561, 175, 30720, 2000000},
    {33, 30, 5, 0, 6, 3, 2, 0, 13516800, 128000, 7680, 200, 1, 985, 350, 51200, 600},
    {34, 31, 6, 0, 6, 3, 10, 0, 13516800, 128000, 7680, 200, 1, 1025, 300, 51200, 2000000},
    {35, 32, 2, 1, 6, 3, 10, 0, 13516800, 128000, 7680, 200, 1, 1015, 350, 51200, 2000000},
    {36, 35, 2, 4, 6, 3, 10, 0, 13516800, 128000, 7680, 200, 1, 1145, 350, 51200, 2000000},
    {37, 33, 5, 0, 6, 3, 2, 0, 13516800, 128000, 7680, 200, 1, 1970, 700, 64000, 600},
    {38, 35, 2, 1, 6, 3, 10, 0, 13516800, 128000, 7680, 200, 1, 2100, 700, 64000, 2000000},
    {39, 36, 2, 4, 6, 3, 10, 0, 13516800, 128000, 7680, 200, 1, 2250, 700, 64000, 2000000},
    {40, 33, 5, 0, 6, 3, 10, 0, 13516800, 128000, 7680, 200, 1, 950, 350, 51200, 2000000},
    {41, 40, 5, 0, 6, 3, 10, 0, 13516800, 128000, 7680, 200, 1, 700, 350, 51200, 2000000},
    {42, 28, 2, 2, 4, 4, 1, 76800, 71550976, 737280, 7680, 100, 1, 796, 100, 20480, 19422},
    {44, 28, 2, 2, 4, 4, 1, 675840, 202209280, 241920, 7680, 2000, 1, 1145, 300, 51200, 167200},
    {45, 44, 2, 2, 4, 4, 1, 675840, 251983872, 237600, 7680, 2000, 1, 1470, 300, 51200, 212000},
    {46, 32, 2, 4, 6, 3, 10, 0, 62218240, 216000, 7680, 200, 1, 900, 150, 25600, 144000},
    {47, 46, 2, 4, 6, 3, 10, 0, 62218240, 216000, 7680, 200, 1, 900, 150, 25600, 144000},
    {49, 40, 5, 0, 6, 3, 10, 0, 13516800, 128000, 7680, 200, 1, 920, 350, 51200, 2000000},
    {50, 29, 6, 0, 6, 3, 2, 0, 13516800, 128000, 7680, 200, 1, 920, 20, 51200, 600},
    // Retarded-bomb rows no store uses.
    {43, 31, 6, 0, 6, 3, 10, 0, 13516800, 128000, 7680, 200, 1, 571, 150, 30720, 2000000},
    {48, 34, 6, 0, 6, 3, 10, 0, 13516800, 128000, 7680, 200, 1, 1025, 300, 51200, 2000000},
    // The drones' guns and cannon.
    {1, 21, 1, 0, 8, 3, 20, 0, 1556480, 768000, 768000, 10, 1, 1, 10, 1280, 356},
    {10, 22, 1, 0, 8, 3, 20, 0, 1152000, 768000, 768000, 5, 250, 1.5f, 10, 2560, 356},
    {19, 1, 1, 0, 8, 3, 20, 0, 1556480, 768000, 768000, 10, 1, 1, 10, 1280, 356},
    {53, 1, 1, 0, 8, 3, 20, 0, 1536000, 716800, 716800, 6, 1, 0, 3, 1280, 356},
    {54, 53, 1, 0, 8, 3, 10, 0, 332800, 588800, 588800, 8, 1, 0, 1, 512, 200},
    {68, 21, 1, 0, 8, 7, 20, 0, 1556480, 870400, 870400, 6, 1, 1, 5, 1280, 356},
    {85, 1, 1, 0, 8, 3, 20, 0, 1024000, 768000, 768000, 2, 1, 0, 2, 1280, 356},
    // Rockets.
    {4, 25, 1, 0, 4, 1, 2, 384000, 4992000, 839680, 7680, 50, 19, 20, 20, 10240, 1200},
    {5, 4, 1, 0, 4, 1, 2, 384000, 4992000, 839680, 7680, 50, 19, 20, 20, 5120, 1200},
    {16, 25, 1, 0, 4, 1, 2, 384000, 4992000, 768000, 7680, 50, 20, 25, 25, 10240, 1200},
    {17, 16, 1, 0, 4, 1, 2, 256000, 3072000, 716800, 7680, 50, 32, 9, 15, 7680, 1000},
    {51, 25, 1, 0, 4, 2, 1, 25600, 419840, 76800, 7680, 400, 1, 0, 20, 5120, 400},
    {52, 51, 1, 0, 4, 2, 1, 25600, 419840, 76800, 7680, 400, 1, 0, 20, 5120, 400},
    {57, 25, 1, 0, 4, 1, 2, 384000, 4992000, 839680, 7680, 50, 19, 20, 20, 10240, 1200},
    // Air-to-air missiles.
    {6, 23, 2, 3, 3, 4, 1, 168960, 4224000, 768000, 7680, 100, 1, 0, 10, 2560, 4560},
    {9, 23, 2, 3, 3, 4, 1, 168960, 6656000, 691200, 7680, 100, 1, 0, 15, 5120, 4560},
    {81, 24, 2, 2, 3, 4, 1, 168960, 32440320, 768000, 7680, 100, 1, 0, 50, 15360, 4560},
    {80, 81, 2, 2, 3, 4, 1, 168960, 28000000, 768000, 7680, 100, 1, 0, 40, 15360, 4560},
    {82, 9, 2, 3, 3, 4, 1, 168960, 12000000, 691200, 7680, 100, 1, 0, 20, 7680, 4560},
    {83, 9, 2, 3, 3, 4, 1, 168960, 6656000, 691200, 7680, 100, 1, 0, 15, 5120, 4560},
    // Air-to-ground and anti-tank missiles.
    {2, 27, 2, 1, 4, 4, 1, 76800, 6656000, 256000, 7680, 100, 1, 100, 80, 10240, 6000},
    {3, 2, 2, 1, 4, 4, 1, 76800, 6656000, 256000, 7680, 100, 1, 100, 80, 10240, 6000},
    {18, 2, 2, 2, 4, 4, 1, 76800, 1536000, 128000, 7680, 600, 1, 0, 60, 7680, 4000},
    {56, 18, 2, 2, 4, 0, 1, 25600, 839680, 89600, 7680, 1200, 1, 0, 60, 5120, 2400},
    {69, 18, 2, 2, 4, 0, 1, 76800, 1024000, 128000, 7680, 1000, 1, 0, 60, 7680, 2400},
    {88, 44, 2, 2, 4, 4, 1, 675840, 202209280, 241920, 7680, 2000, 1, 0, 300, 51200, 167140},
    {86, 88, 2, 2, 4, 4, 1, 675840, 101580800, 256000, 7680, 2000, 1, 0, 300, 51200, 80000},
    // Surface-to-air missiles.
    {62, 24, 2, 2, 1, 0, 1, 1280000, 6400000, 768000, 76800, 12000, 1, 0, 40, 10240, 2000},
    {73, 62, 2, 2, 1, 0, 1, 672000, 6144000, 793600, 76800, 12000, 1, 0, 80, 20480, 2000},
    {72, 62, 2, 3, 1, 0, 1, 512000, 3328000, 614400, 76800, 6000, 1, 0, 30, 7680, 1600},
    {74, 72, 2, 3, 1, 0, 1, 512000, 7552000, 665600, 76800, 8000, 1, 0, 40, 10240, 2400},
    {75, 62, 2, 2, 1, 0, 1, 2560000, 51200000, 998400, 76800, 16000, 1, 0, 80, 25600, 6000},
    {76, 62, 2, 2, 1, 0, 1, 384000, 5888000, 665600, 76800, 8000, 1, 0, 40, 10240, 2000},
    {77, 73, 2, 2, 1, 0, 1, 512000, 8396800, 665600, 76800, 10000, 1, 0, 50, 15360, 2400},
    {78, 72, 2, 3, 1, 0, 1, 512000, 4198400, 614400, 76800, 6000, 1, 0, 30, 7680, 1600},
    {87, 75, 2, 2, 1, 0, 1, 2560000, 25600000, 870400, 76800, 14000, 1, 0, 80, 25600, 5000},
    {89, 72, 2, 3, 1, 0, 1, 256000, 3072000, 486400, 76800, 6000, 1, 0, 20, 5120, 1200},
    {90, 62, 2, 2, 1, 0, 1, 1280000, 6400000, 768000, 76800, 12000, 1, 0, 40, 10240, 2000},
    {91, 62, 2, 2, 1, 0, 1, 1280000, 6400000, 768000, 76800, 12000, 1, 0, 40, 10240, 2000},
    // Anti-aircraft guns.
    {61, 21, 1, 0, 2, 3, 10, 128000, 6195200, 768000, 768000, 25, 1, 0, 5, 256, 1200},
    {70, 61, 1, 0, 2, 3, 10, 128000, 2099200, 768000, 768000, 10, 1, 0, 5, 256, 1000},
    {71, 70, 1, 0, 2, 3, 10, 128000, 2099200, 819200, 819200, 8, 1, 0, 4, 256, 1000},
    // Shells and surface-to-surface rockets, their trajectory fixed at launch.
    {55, 0, 3, 0, 7, 2, 12, 76800, 4608000, 691200, 691200, 1600, 1, 0, 5, 6400, 12000},
    {58, 55, 3, 0, 7, 0, 1, 25600, -41856, 768000, 896000, 4000, 1, 0, 20, 12800, 12000},
    {63, 55, 3, 0, 5, 3, 12, 67584000, 235192320, 256000, 1, 360000, 1, 0, 750, 64000, 12000},
    {65, 55, 3, 0, 7, 2, 6, 512000, 12595200, 691200, 691200, 1200, 1, 0, 40, 12800, 12000},
    {64, 65, 3, 0, 7, 2, 6, 512000, 12595200, 691200, 691200, 1200, 1, 0, 40, 12800, 12000},
    {79, 65, 3, 0, 7, 2, 6, 512000, 12595200, 691200, 691200, 1200, 1, 0, 40, 12800, 12000},
    {84, 65, 3, 0, 7, 2, 6, 512000, 20147200, 691200, 691200, 1600, 1, 0, 60, 19200, 12000},
    {59, 65, 3, 0, 7, 3, 12, 2560000, 25190400, 768000, 768000, 6000, 1, 0, 60, 25600, 12000},
    {60, 59, 3, 0, 7, 3, 12, 2560000, 25190400, 768000, 768000, 6000, 1, 0, 60, 25600, 12000},
    // Bombs and dispensers of the drones.
    {66, 30, 5, 0, 6, 3, 2, 0, 13516800, 128000, 7680, 200, 1, 500, 175, 30720, 600},
    {67, 32, 2, 1, 6, 3, 10, 0, 13516800, 128000, 7680, 200, 1, 560, 175, 30720, 2000000},
    {12, 33, 5, 0, 6, 3, 2, 0, 13516800, 128000, 7680, 200, 1, 1100, 350, 51200, 600},
    {13, 30, 5, 0, 6, 3, 2, 0, 13516800, 128000, 7680, 200, 1, 550, 175, 30720, 600},
    {14, 13, 5, 0, 6, 3, 2, 0, 13516800, 128000, 7680, 200, 1, 550, 150, 38400, 600},
    {15, 12, 5, 0, 6, 3, 2, 0, 13516800, 128000, 7680, 200, 1, 1100, 400, 64000, 600},
    {11, 30, 5, 0, 6, 3, 2, 0, 13516800, 128000, 7680, 200, 1, 0, 0, 0, 600},
    {20, 11, 5, 0, 6, 3, 2, 0, 13516800, 128000, 7680, 200, 1, 0, 0, 0, 600},
    // Countermeasures.
    {7, 0, 4, 0, 9, 2, 1, 0, 25600, 1, 1, 60, 1, 0, 1, 0, 4000},
    {8, 7, 4, 0, 9, 2, 1, 0, 20480, 1, 1, 400, 1, 0, 0, 0, 12000},
};

// The jettisoned stores and pods, each with the shape of what it was.
struct jettison_row {
    // The type is an index into weapons_data and the shape goes straight into its object field;
    // everything else is shared by all the rows and set in apply_rows.
    int32_t type, shape;
};
// These types have no entry in shape_rows or weapon_name_rows, so their shape comes from here
// alone and their name remains the placeholder.
static const jettison_row jettison_rows[] = {
    {92, 1117},  {93, 1175},  {94, 1178},  {95, 9},     {96, 1074},  {97, 1112},  {98, 1110},
    {99, 1115},  {100, 1697}, {101, 1467}, {102, 1717}, {103, 1718}, {104, 1181}, {105, 1705},
    {106, 1708}, {107, 1705}, {108, 1708}, {109, 1712}, {110, 1706}, {111, 1709}, {112, 1711},
    {113, 1707}, {114, 1710}, {115, 1713}, {116, 1711}, {117, 1714}, {118, 1715}, {119, 1716},
    {120, 1719}, {121, 1721}, {122, 1437}, {123, 1439}, {124, 1473}, {125, 1469}, {126, 1471},
};

// The setters are lambdas without captures, as a plain function pointer is all this accepts. Types
// are used as indices without a check, so a list may hold valid types only. When two calls write
// the same field of a type, the later call wins.
static void set_types(std::initializer_list<int32_t> types, void (*set)(weapon_record&))
{
    for (int32_t t : types)
        set(weapons_data[t]);
}

// Drag from the deceleration (ft/s2) wanted at the row's top speed at sea level: each step
// loses speed x (density x drag x speed) x frame time.
static double drag_for(double feet_per_second_squared, int32_t speed)
{
    // Solves deceleration = drag x speed x speed for drag, taking density as 1 at sea level; ft
    // turns feet into world units. For 100 ft/s2 at 614400 units/s (2,400 ft/s) that is 25600 /
    // 377487360000, about 6.8e-8. The cast comes before the multiplication because that square
    // would overflow 32 bits. The speed must not be 0.
    return feet_per_second_squared * ft / (static_cast<double>(speed) * speed);
}

// extra and has_extra are independent: types such as 40 and 46 name an extra shape but leave
// has_extra at 0.
struct shape_row {
    int32_t type, object, flame, pod, extra, has_extra;
};
// The rounds' own shapes, their exhaust flames, the launcher pods and the extras drawn on the
// stores: 7 and 345 the tracers, 9 and 1074 the two player missiles, 1110-1115 the Mavericks and
// HARM, 1697 and 1467 HP and SLAM, 1117/1175/1178 the gun and rocket pods; the rest ours
// (12 the flare, 1700-1734), small boxes in the generated library.
static const shape_row shape_rows[] = {
    {1, 7, 0, 0, 0, 0},         {10, 7, 0, 1117, 0, 0},    {19, 7, 0, 0, 0, 0},       {21, 7, 0, 0, 0, 0},
    {22, 7, 0, 1117, 0, 0},     {53, 7, 0, 0, 0, 0},       {54, 7, 0, 0, 0, 0},       {68, 7, 0, 0, 0, 0},
    {85, 7, 0, 0, 0, 0},        {61, 345, 0, 0, 0, 0},     {70, 345, 0, 0, 0, 0},     {71, 345, 0, 0, 0, 0},
    {4, 1700, 1730, 1175, 0, 0}, {5, 1700, 1730, 1175, 0, 0}, {16, 1700, 1730, 1175, 0, 0},
    {17, 1700, 1730, 1178, 0, 0}, {25, 1700, 1730, 1175, 0, 0}, {26, 1700, 1730, 1178, 0, 0},
    {51, 1700, 1730, 0, 0, 0},  {52, 1700, 1730, 0, 0, 0}, {57, 1700, 1730, 1175, 0, 0},
    {6, 9, 1730, 0, 0, 0},      {9, 9, 1730, 0, 0, 0},     {23, 9, 1730, 0, 0, 0},    {82, 9, 1730, 0, 0, 0},
    {83, 9, 1730, 0, 0, 0},     {24, 1074, 1730, 0, 0, 0}, {80, 1074, 1730, 0, 0, 0}, {81, 1074, 1730, 0, 0, 0},
    {27, 1112, 1730, 0, 0, 0},  {28, 1110, 1730, 0, 0, 0}, {42, 1115, 1730, 0, 0, 0},
    {44, 1697, 1730, 0, 0, 0},  {45, 1467, 1730, 0, 0, 0}, {2, 1701, 1730, 0, 0, 0},  {3, 1701, 1730, 0, 0, 0},
    {18, 1701, 1730, 0, 0, 0},  {56, 1701, 1730, 0, 0, 0}, {69, 1701, 1730, 0, 0, 0},
    {86, 1702, 1730, 0, 0, 0},  {88, 1702, 1730, 0, 0, 0},
    {62, 1703, 1730, 0, 0, 0},  {72, 1703, 1730, 0, 0, 0}, {73, 1703, 1730, 0, 0, 0}, {74, 1703, 1730, 0, 0, 0},
    {75, 1703, 1730, 0, 0, 0},  {76, 1703, 1730, 0, 0, 0}, {77, 1703, 1730, 0, 0, 0}, {78, 1703, 1730, 0, 0, 0},
    {87, 1703, 1730, 0, 0, 0},  {89, 1703, 1730, 0, 0, 0}, {90, 1703, 1730, 0, 0, 0}, {91, 1703, 1730, 0, 0, 0},
    {63, 1704, 1730, 0, 0, 0},
    {30, 1705, 0, 0, 0, 0},     {12, 1705, 0, 0, 0, 0},    {13, 1705, 0, 0, 0, 0},    {14, 1705, 0, 0, 0, 0},
    {15, 1705, 0, 0, 0, 0},     {66, 1705, 0, 0, 0, 0},    {31, 1706, 0, 0, 0, 0},    {43, 1706, 0, 0, 0, 0},
    {32, 1707, 0, 0, 1731, 1},  {67, 1707, 0, 0, 1731, 1}, {33, 1708, 0, 0, 0, 0},    {34, 1709, 0, 0, 0, 0},
    {48, 1709, 0, 0, 0, 0},     {35, 1710, 0, 0, 1731, 1}, {36, 1711, 0, 0, 1732, 1}, {37, 1712, 0, 0, 0, 0},
    {38, 1713, 0, 0, 1731, 1},  {39, 1714, 0, 0, 1732, 1}, {40, 1715, 0, 0, 1733, 0}, {41, 1716, 0, 0, 1733, 0},
    {46, 1717, 0, 0, 1733, 0},  {47, 1718, 0, 0, 1733, 0}, {49, 1719, 0, 0, 1733, 0}, {50, 1720, 1730, 0, 1733, 0},
    {29, 1721, 1730, 0, 1733, 0}, {11, 1722, 0, 0, 1734, 0}, {20, 1722, 0, 0, 0, 0},
    {55, 1723, 0, 0, 0, 0},     {58, 1723, 0, 0, 0, 0},    {59, 1723, 0, 0, 0, 0},    {60, 1723, 0, 0, 0, 0},
    {64, 1723, 0, 0, 0, 0},     {65, 1723, 0, 0, 0, 0},    {79, 1723, 0, 0, 0, 0},    {84, 1723, 0, 0, 0, 0},
    {7, 12, 0, 0, 0, 0},        {8, 1725, 0, 0, 0, 0},
};

// Fills the records in three passes. The weapon rows come first, then the jettisoned stores, then
// the shapes, which go last so that they replace whatever shape fields like() carried over from a
// source record.
static void apply_rows()
{
    for (const weapon_row& r : weapon_rows) {
        // The copy brings over the fields that have no column in the row, which at this stage
        // still hold the template's values. The group values are set only after every row is done,
        // so they do not pass from one type to another: type 19 copies type 1 but keeps the full
        // heading, not type 1's 60 degrees.
        like(weapons_data[r.from], weapons_data[r.type]);
        weapon_record& w = weapons_data[r.type];
        w.round_class = r.round_class;
        w.seeker = r.seeker;
        w.category = static_cast<uint8_t>(r.category);
        // The behaviour bits just inherited are dropped in favour of the row's own, while the
        // other bits stay as like() left them.
        w.flags = static_cast<uint8_t>((w.flags & ~weapon_flag_behaviour) | r.flags);
        w.burst_length = static_cast<uint8_t>(r.burst);
        w.min_range = r.min_range;
        w.max_range = r.max_range;
        w.speed = r.speed;
        w.launch_speed = r.launch_speed;
        w.fire_interval = r.fire_interval;
        w.rounds_per_store = r.rounds_per_store;
        w.weight = r.weight;
        w.damage = r.damage;
        w.blast_radius = r.blast_radius;
        w.flight_time = r.flight_time;
    }
    for (const jettison_row& j : jettison_rows) {
        // Starts from the template and not from the weapon that was dropped, so a jettisoned store
        // has no guidance, motor or burst values of the original.
        like(weapons_data[0], weapons_data[j.type]);
        weapon_record& w = weapons_data[j.type];
        // The same class, range, speeds and flight time as the plain bomb row of type 30, with the
        // effect cut to 5 damage within 6400 units (25 ft). 600 ticks is 3 s of flight.
        w.round_class = 5;
        w.category = weapon_category_bomb;
        w.flags = static_cast<uint8_t>((w.flags & ~weapon_flag_behaviour) | weapon_flag_fires_with_round_out);
        w.damage = 5;
        w.blast_radius = 6400;
        w.min_range = 0;
        w.max_range = 13516800;
        w.speed = 128000;
        w.launch_speed = 7680;
        w.flight_time = 600;
        w.object = j.shape;
    }
    // Shapes are not inherited in the end: every type from 1 to 91 has a row here and zeros are
    // written too, so a new weapon row needs a shape row or it shows its source's shape.
    for (const shape_row& s : shape_rows) {
        weapon_record& w = weapons_data[s.type];
        w.object = s.object;
        w.flame_object = s.flame;
        w.pod_object = s.pod;
        w.extra_object = s.extra;
        w.has_extra_object = s.has_extra;
    }
}

// The fixed values beyond the rows, then our own by group.
static void apply_group_values()
{
    // Turrets: the Chain Gun's under a helicopter's nose, the fixed guns' few degrees.
    set_types({1, 85}, [](weapon_record& w) {
        w.min_pitch = -60 * degree;
        w.max_pitch = 20 * degree;
        w.max_heading = 60 * degree;
    });
    set_types({21, 68, 22, 10}, [](weapon_record& w) {
        w.min_pitch = -3 * degree;
        w.max_pitch = 3 * degree;
        w.max_heading = 3 * degree;
    });
    // max_heading is left alone here and in the next group, so these guns can turn all the way
    // round.
    set_types({19, 53, 54}, [](weapon_record& w) {
        w.min_pitch = -15 * degree;
        w.max_pitch = 70 * degree;
    });
    set_types({61, 70, 71}, [](weapon_record& w) {
        w.min_pitch = 0;
        w.max_pitch = 85 * degree;
    });
    // Surface-to-air missiles: a 4 s boost (2 s for the shoulder-launched), launched steeply.
    set_types({62, 72, 73, 74, 75, 76, 77, 78, 87, 89, 90, 91}, [](weapon_record& w) {
        w.motor_acceleration = 256000;
        // 364800 units is 1,425 ft.
        w.guidance_start_distance = 364800;
        w.spread = 30 * degree;
        w.min_pitch = 30 * degree;
        // Seeker 3 marks the short-burning ones, types 72, 74, 78 and 89 here. The test reads the
        // seeker from the rows, so apply_rows must have run first.
        w.motor_time = w.seeker == 3 ? 400 : 800;
        w.max_turn = 250000.0f;
    });
    // Air-to-air missiles: a 5 s motor (8 s for the medium-range ones).
    set_types({6, 9, 23, 24, 80, 81, 82, 83}, [](weapon_record& w) {
        w.guidance_start_distance = 142080;
        w.spread = 20 * degree;
        w.motor_acceleration = 38400;
        // The same seeker test as above: 6, 9, 23, 82 and 83 get 1000 ticks (5 s), while 24, 80
        // and 81 get 1600 (8 s).
        w.motor_time = w.seeker == 3 ? 1000 : 1600;
        w.max_turn = 300000.0f;
    });
    // The two player missiles start guiding at 350 ft instead of the group's 555 ft. These lines
    // must follow the group call, which would otherwise overwrite them.
    weapons_data[23].guidance_start_distance = 89600;
    weapons_data[24].guidance_start_distance = 89600;
    // Mavericks, Hellfires, HARM and the anti-ship missiles: a 4 s motor; the cruise missiles'
    // booster 3 s, then their sustainer holds cruise speed.
    set_types({2, 3, 18, 27, 28, 42, 56, 69}, [](weapon_record& w) {
        // For guided rounds the spread is a cone angle. The same field holds a scatter distance
        // for the ballistic rounds further down, so its unit depends on the kind of round.
        w.spread = 90 * degree;
        w.max_turn = 106496.0f;
        w.guidance_start_distance = 142080;
        w.motor_acceleration = 38400;
        w.motor_time = 800;
    });
    set_types({44, 45, 86, 88}, [](weapon_record& w) {
        // 170 degrees is 2028179050, still inside a signed 32-bit value; 180 would overflow.
        w.spread = 170 * degree;
        w.max_turn = 106496.0f;
        w.guidance_start_distance = 142080;
        w.motor_acceleration = 38400;
        w.motor_time = 600;
    });
    // Replaces the 800 ticks given by the missile group above, so it has to come after that call;
    // 1200 ticks is 6 s.
    weapons_data[42].motor_time = 1200;
    weapons_data[44].man_in_loop = 1;
    weapons_data[45].man_in_loop = 1;
    // Rockets burn out in about a second.
    set_types({4, 5, 16, 17, 25, 26, 51, 52, 57}, [](weapon_record& w) {
        w.motor_acceleration = 179200;
        w.motor_time = 220;
    });
    // Guided bombs glide: a narrow seeker cone, a gentle turn; the drones release laser bombs
    // within 40 % of the cone. Boosted stores (CBU-15, CBU-97B2) burn for 2 s.
    set_types({32, 35, 36, 38, 39, 46, 47, 67}, [](weapon_record& w) {
        w.spread = 75 * degree;
        w.max_turn = 40000.0f;
    });
    set_types({29, 50}, [](weapon_record& w) {
        w.motor_acceleration = 38400;
        w.motor_time = 400;
    });
    // Dispensers scatter their bomblets over 5 degrees.
    set_types({11, 29, 40, 41, 49, 50}, [](weapon_record& w) { w.spread = 5 * degree; });
    // Drag: missiles lose about 100 ft/s2 at top speed at sea level once the motor is out
    // (an AIM-9M at 2,400 ft/s), rockets 150, gliding bombs 30.
    for (int32_t t = 1; t < weapon_types; t++) {
        weapon_record& w = weapons_data[t];
        // Class 2 is split by category: missiles get 100 ft/s2 and bombs 30. A gliding bomb at
        // 128000 units/s (500 ft/s) comes to 7680 / 16384000000, about 4.7e-7. Rounds that match
        // none of the branches, such as shells, guns and free-fall bombs, keep the template's
        // drag.
        if (w.round_class == 2 && w.category != weapon_category_bomb)
            w.drag = drag_for(100.0, w.speed);
        else if (w.round_class == 2)
            w.drag = drag_for(30.0, w.speed);
        else if (w.round_class == 1 && w.category == weapon_category_air_to_ground)
            w.drag = drag_for(150.0, w.speed);
    }
    // Stall speeds: a missile below 400 ft/s with its motor out falls away, a gliding bomb
    // below 100 ft/s; other rounds fly their flight time.
    for (int32_t t = 1; t < weapon_types; t++) {
        weapon_record& w = weapons_data[t];
        // In world units the limits are 25600 for bombs and 102400 for missiles. Both lie below
        // the row speeds of their rounds, the slowest missile being type 56 at 89600 only as a top
        // speed.
        if (w.round_class == 2)
            w.stall_speed = w.category == weapon_category_bomb ? 100 * ft : 400 * ft;
    }
    // Crater and damage class against armour: guns and countermeasures 0, cannon, rockets, air
    // to air missiles, shells and dispensers 1, 500 lb bombs and most air-to-ground missiles 2,
    // 1,000 lb bombs, the heavy missiles and the tank gun 3, 2,000 lb bombs and the SSM 4.
    // The CBU-15 cratters runways (2): a runway dies after 18 x 2 x 50 points.
    set_types({21, 22, 68, 61, 70, 71, 4, 5, 16, 17, 25, 26, 51, 52, 57, 6, 9, 23, 24, 80, 81, 82, 83, 62, 72,
               73, 74, 75, 76, 77, 78, 87, 89, 90, 91, 42, 55, 65, 64, 79, 84, 59, 60, 11, 40, 41, 49, 50},
              [](weapon_record& w) { w.crater_kind = 1; });
    // The crater lists share no type, so their order does not matter. A type left out of all of
    // them, such as the drones' machine guns, keeps the template's value.
    set_types({2, 3, 18, 56, 69, 27, 28, 29, 30, 31, 32, 43, 46, 47, 66, 67, 13, 14},
              [](weapon_record& w) { w.crater_kind = 2; });
    set_types({33, 34, 35, 36, 48, 44, 45, 86, 88, 58, 12, 15}, [](weapon_record& w) { w.crater_kind = 3; });
    set_types({37, 38, 39, 63}, [](weapon_record& w) { w.crater_kind = 4; });
    // Uses the jettison table itself in place of a list, so a new row there gets its crater class
    // without a change here.
    for (const jettison_row& j : jettison_rows)
        weapons_data[j.type].crater_kind = 1;
    // Ballistic scatter in world units: tank gun 25 ft, mortar 100, guns 150, rockets and the
    // SSM 200.
    weapons_data[58].spread = 25 * ft;
    // A distance and not an angle: 100 ft is 25600 units. It replaces the template's one degree,
    // which read as a distance would be 11930465 units, over 46,000 ft.
    weapons_data[55].spread = 100 * ft;
    set_types({64, 65, 79, 84}, [](weapon_record& w) { w.spread = 150 * ft; });
    set_types({59, 60, 63}, [](weapon_record& w) { w.spread = 200 * ft; });
    // Burst pauses of the drones' bursts: 2 s for guns, 4 s for AAA and rocket pairs.
    for (int32_t t = 1; t < weapon_types; t++) {
        weapon_record& w = weapons_data[t];
        // Reads the flags the rows set, so it must run after them. Rounds without the burst flag
        // keep the template's interval.
        if (w.flags & weapon_flag_bursts)
            w.burst_interval = w.category == weapon_category_gun ? 400 : 800;
    }
    // Bombs released two at a time from the multiple racks.
    set_types({30, 33, 40, 41, 49}, [](weapon_record& w) { w.rack_variant = 2; });
    // The store shape's empty places: the guided bombs' fins and seeker.
    set_types({32, 35, 38, 36, 39, 67}, [](weapon_record& w) { w.store_sub_slots = 1; });
    // Type 22 gets one place as well, although its shape row names no extra.
    weapons_data[22].store_sub_slots = 1;
}

// ---- Step 3: the names ----------------------------------------------------------------------------

struct weapon_name_row {
    // Used directly as an index into weapon_names, so it must stay below weapon_name_count.
    int32_t type;
    const char* name;
};
static const weapon_name_row weapon_name_rows[] = {
    {0, "Unarmed"}, {1, "Chain Gun"}, {2, "AGM-114A"}, {3, "AGM-114B"}, {4, "HydraM255"}, {5, "HydraM261"},
    {6, "Stinger"}, {7, "Flare"}, {8, "Chaff"}, {9, "R60 AAM"}, {10, "UPK23/250"}, {11, "KMGU"},
    {12, "FAB500"}, {13, "FAB250"}, {14, "OFAB250"}, {15, "FAE500"}, {16, "S8"}, {17, "S5"}, {18, "9M114"},
    {19, "TurretGun"}, {21, "GUN"}, {22, "GEPOD"}, {23, "AIM-9M"}, {24, "AMRAAM"}, {25, "M151 HE"},
    {26, "M247 AT"}, {27, "AGM-65E"}, {28, "AGM-65F"}, {29, "CBU-15"}, {30, "MK-82"}, {31, "MK82 RET"},
    {32, "GBU-12"}, {33, "MK-83"}, {34, "MK83 RET"}, {35, "GBU-16"}, {36, "MK-83J"}, {37, "MK-84"},
    {38, "GBU-10"}, {39, "MK-84J"}, {40, "CBU-87B"}, {41, "CBU-89B"}, {42, "AGM-88A"}, {44, "HP"},
    {45, "SLAM"}, {46, "AGM-154A"}, {47, "AGM-154B"}, {49, "CBU-97B"}, {50, "CBU-97B2"}, {51, "PG7 rocket"},
    {53, "DSHK Machine gun"}, {54, "AK47"}, {55, "Mortar"}, {56, "M47 Dragon"}, {58, "Tank Gun"},
    {59, "MLRS"}, {61, "AAA"}, {62, "SAM-Radar"}, {63, "SSM"}, {65, "Artillery"}, {66, "Bomb"},
    {67, "L.G.Bomb"}, {68, "Cannon"}, {69, "AntiTank"}, {70, "ZSU23-AAA"}, {71, "M163-AAA"},
    {72, "SA9-SAM"}, {73, "SA6-SAM"}, {74, "M48-SAM"}, {75, "Patriot"}, {76, "Rapier"}, {77, "SA8-SAM"},
    {78, "SA13-SAM"}, {79, "D30 Shell"}, {80, "Sparrow AAM"}, {81, "R27 AAM"}, {82, "R73 AAM"},
    {83, "R60 AAM"}, {84, "155mm Howitzer"}, {85, "MiniGun"}, {86, "Styx SSM"}, {87, "Standard SAM"},
    {88, "Harpoon SSM"}, {89, "SA7-SAM"},
};

// Puts the placeholder into every entry before the real names, so a type without a row, such as
// 20, 52 or 90, still has a printable string and not a null pointer.
static void fill_names()
{
    for (const char*& n : weapon_names)
        n = "!!Erf!!";
    for (const weapon_name_row& r : weapon_name_rows)
        weapon_names[r.type] = r.name;
}

// ---- Steps 4 and 5: the shapes ----------------------------------------------------------------------

static void write_name(char* field, int32_t size, const char* text)
{
    // Zeroing the whole field first removes the tail of a longer earlier name and supplies the
    // terminator. The copy stops at size - 1 bytes, so the last byte stays 0 even when the text is
    // too long. The size must be at least 1.
    std::memset(field, 0, static_cast<size_t>(size));
    std::memcpy(field, text, std::min(std::strlen(text), static_cast<size_t>(size - 1)));
}

// The one place where both the defaults and the patch rows reach the header words, so the two
// cannot differ in which words they set. Names and sound are handled by the callers.
static void write_properties(object_3d_header* h, int32_t strength, int32_t armour, int32_t flag,
                             int32_t target_class, int32_t priority, int32_t distance)
{
    set_header_word(h, header_strength, strength);
    // The damage word the drones and the collision tests read is the same strength.
    set_header_word(h, header_damage, strength);
    set_header_word(h, header_armour_class, armour);
    set_header_word(h, header_patch_flag, flag);
    set_header_word(h, header_target_class, target_class);
    set_header_word(h, header_base_priority, priority);
    set_header_word(h, header_distance, distance);
}

// Gives each shape in the library placeholder values, then lets the patch rows replace them. The
// order matters, because the defaults would wipe out patches applied earlier, and so would a
// second call for changes made to these fields elsewhere.
void patch_3d_object_headers()
{
    // 4. Defaults for every shape present.
    for (int32_t shape = 0; shape < num_3d_objects; shape++) {
        object_3d_header* h = find_3d_object_header(shape);
        // Shape numbers may have gaps; a number without a header is passed over.
        if (!h)
            continue;
        char text[long_name_size];
        std::snprintf(text, sizeof(text), "!! Unnamed Object %d !!", static_cast<int>(shape));
        write_name(shape_long_name(h), long_name_size, text);
        // The buffer is sized for the long name and used again here; write_name cuts the result to
        // the smaller short-name field.
        std::snprintf(text, sizeof(text), "!Unnamed %d!", static_cast<int>(shape));
        write_name(shape_short_name(h), short_name_size, text);
        // In order: strength and armour class 255, patch flag 1, target class 0, base priority
        // 10000 and distance 0.
        write_properties(h, 255, 255, 1, 0, 10000, 0);
        set_object_default_sound(shape, -1);
    }
    // 5. The patch rows of the shapes present.
    for (const patch_info_row& r : patch_info)
        patch_3d_object_header(r);
}

// Applies one row to its shape, and can be called on its own to patch a single header once the
// library is loaded. A row for a shape that is not present returns before the name checks, so its
// lengths go unreported.
void patch_3d_object_header(const patch_info_row& r)
{
    object_3d_header* h = find_3d_object_header(r.shape);
    if (!h)
        return;
    // A name exactly as long as the field is rejected too, because no byte would remain for the
    // terminator.
    if (std::strlen(r.long_name) >= static_cast<size_t>(long_name_size))
        debug_log_fatal_long("Patched long name too long for object %d(%s). Memory corruption!!!", weapdata_path,
                             __LINE__, r.shape, r.long_name);
    if (std::strlen(r.short_name) >= static_cast<size_t>(short_name_size))
        debug_log_fatal_long("Patched short name too long for object %d(%s). Memory corruption!!!", weapdata_path,
                             __LINE__, r.shape, r.short_name);
    write_name(shape_long_name(h), long_name_size, r.long_name);
    write_name(shape_short_name(h), short_name_size, r.short_name);
    write_properties(h, r.strength, r.armour_class, r.flag, r.target_class, r.base_priority, r.distance);
    set_object_default_sound(r.shape, r.default_sound);
}

// Rebuilds the weapon tables from the template up, then patches the shape headers, so the library
// must be loaded by now. Values written into weapons_data since start-up are lost where the build
// sets them: the GUN's maximum range, for one, returns to the 1556480 of its row. The pylon and
// sensor tables are not touched.
void initialise_weapon_data()
{
    fill_template();
    apply_rows();
    apply_group_values();
    fill_names();
    patch_3d_object_headers();
}

void initialise_pylon_data()
{
    // The index is the pylon type, 0 being no pylon. The second number peaks at 6 for type 6,
    // equal to vek_store_positions, the room each hardpoint's store array has.
    static const pylon_record rows[pylon_types] = {{0, 1},    {2091, 1}, {2093, 1}, {2095, 1},
                                                   {2097, 2}, {2099, 3}, {2100, 6}, {2103, 2}};
    for (int32_t i = 0; i < pylon_types; i++)
        pylons_data[i] = rows[i];
}

void initialise_sensor_data()
{
    // Type 0's weight is never set.
    static const sensor_record rows[sensor_types] = {{0, 0.0f},      {1181, 1761.0f}, {1473, 341.0f},
                                                     {1469, 400.0f}, {1471, 500.0f},  {1437, 750.0f},
                                                     {1437, 430.0f}, {1439, 625.0f}};
    for (int32_t i = 0; i < sensor_types; i++) {
        sensors_data[i].object = rows[i].object;
        // Skips the 0.0 in the first row, so whatever weight record 0 already holds survives a
        // repeated call.
        if (i)
            sensors_data[i].weight = rows[i].weight;
    }
}

// The tables are there before any flight, as the start-up builds them first thing; the shape
// pass waits for the library.
[[maybe_unused]] static const bool tables_built = (fill_template(), apply_rows(), apply_group_values(),
                                                   fill_names(), initialise_pylon_data(),
                                                   initialise_sensor_data(), true);

// ---- Lookups ------------------------------------------------------------------------------------------

static const patch_info_row& patch_row(int32_t shape)
{
    // A linear search that stops at the shape or at the end marker, whichever comes first, so rows
    // after the marker cannot be found. With two rows for one shape this returns the first,
    // whereas the header pass applies both and leaves the values of the last.
    for (const patch_info_row& r : patch_info)
        if (r.shape == shape || r.shape == patch_info_end_shape)
            return r;
    return patch_info[patch_info_rows - 1];
}

const char* get_patch_info_object_name(int32_t shape)
{
    // An unknown shape gets the long name of the end row, so the result comes from a real row in
    // either case.
    return patch_row(shape).long_name;
}

int32_t get_threat_type(int32_t shape)
{
    const patch_info_row& r = patch_row(shape);
    // The comparison is needed because patch_row also returns the end row for an unknown shape;
    // such a shape takes the threat type of the first row instead.
    return r.shape == shape ? r.threat_type : patch_info[0].threat_type;
}

int32_t object_is_radar(int32_t shape)
{
    // These five shapes are the ones both switches below handle. A new radar has to be added in
    // all three places, or the range and floor lookups will report it as fatal.
    return shape == 46 || shape == 77 || shape == 111 || shape == 328 || shape == 526 ? 1 : 0;
}

// Takes the line from the caller so that the log points at the lookup that failed and not at this
// helper.
static void not_a_radar(int32_t shape, int line)
{
    debug_log_fatal_long("Object %d(%d) not a radar", weapdata_path, line, shape, shape);
}

// Callers should ask object_is_radar first, since any other shape ends in the fatal log; the 0
// after it is there to complete the function.
int32_t get_object_radar_range(int32_t shape)
{
    switch (shape) {
    case 46:
    case 111:
        return 10;
    case 77:
    case 328:
    case 526:
        return 5;
    }
    not_a_radar(shape, __LINE__);
    return 0;
}

int32_t get_object_radar_floor(int32_t shape)
{
    switch (shape) {
    case 46:
    case 111:
        return 128000;      // 500 ft
    case 77:
    case 526:
        return 12800;       // 50 ft
    case 328:
        return 76800;       // 300 ft
    }
    not_a_radar(shape, __LINE__);
    return 0;
}

// An empty hardpoint and an out-of-range type both resolve to the template record, so callers can
// read ranges without a check of their own. The hardpoint itself is not checked and must be 0-11.
static const weapon_record& hardpoint_weapon(int32_t hardpoint)
{
    int32_t type = vek_weapons.hardpoint[hardpoint].weapon_type;
    return weapons_data[valid_type(type) ? type : 0];
}

int32_t get_user_drone_max_weapon_range()
{
    int32_t range = 0;
    // The bound is inclusive because vek_hardpoints is the highest index, 11, not the count. The
    // gun on hardpoint 0 takes part: with it (1556480) and an AMRAAM (34220032) loaded, the result
    // is 34220032.
    for (int32_t h = 0; h <= vek_hardpoints; h++)
        if (hardpoint_weapon(h).max_range > range)
            range = hardpoint_weapon(h).max_range;
    return range;
}

int32_t get_user_drone_min_weapon_range()
{
    // The starting value is also the ceiling, 9,999 x 256 = 2559744, so a weapon with a longer
    // minimum range does not raise the result above it.
    int32_t range = 2559744;    // 9,999 ft
    for (int32_t h = 0; h <= vek_hardpoints; h++)
        if (hardpoint_weapon(h).min_range < range)
            range = hardpoint_weapon(h).min_range;
    return range;
}

} // namespace skarn
