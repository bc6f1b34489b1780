// tools/datagen/missions.h
// The six quick-start missions under missdata\, each as its .txt (texts), .mis (header) and
// .dta (world) in the tagged-text format, on the fixture island. The contents are here, inline,
// so that the tests can compare the library the game reads with what was written.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/datagen/features.h"
#include "tools/datagen/ground_objects.h"
#include "tools/datagen/shapes.h"

namespace datagen {

inline constexpr const char* mission_folder = "missdata";

struct quick_start_mission {
    const char* name;               // the base name: zone word, Q, number
    int32_t war_zone;               // 1 Barents Sea, 2 Indian Ocean, 3 Albania
    int32_t number;                 // 1 air, 2 ground
    const char* title;
    const char* description[2];     // two paragraphs, a PARA between them
    const char* briefing[2];        // two lines of the briefing script
    const char* success;
    const char* failure;
};

inline constexpr quick_start_mission quick_start_missions[] = {
    {"BARENQ01", 1, 1, "Barents Sea intercept",
     {"Bandits are closing on the island from the north.", "Take off from the island and meet them."},
     {"{map}Two enemy fighters hold a patrol north of the island.", "Climb out and engage."},
     "The patrol is down.", "The enemy reached the island."},
    {"BARENQ02", 1, 2, "Barents Sea strike",
     {"Launch from the carrier south of the island.", "Strike the buildings on its flat land."},
     {"{map}The buildings stand west of the hills.", "Recover aboard the carrier."},
     "The buildings are destroyed.", "The buildings still stand."},
    {"INDIAQ01", 2, 1, "Indian Ocean intercept",
     {"Enemy fighters patrol north of the island.", "Scramble from the runway."},
     {"{map}Fly north from the runway.", "Return to the runway when done."},
     "The sky is clear.", "The patrol got away."},
    {"INDIAQ02", 2, 2, "Indian Ocean strike",
     {"The carrier steams south of the island.", "Hit the depot on the island."},
     {"{map}The depot lies by the runway.", "Come back to the carrier."},
     "The depot burns.", "The depot is untouched."},
    {"ALBANQ01", 3, 1, "Albania intercept",
     {"A pair of fighters circles north of the island.", "Take off and drive them off."},
     {"{map}Head north after take-off.", "Land on the runway."},
     "The fighters are gone.", "The fighters remain."},
    {"ALBANQ02", 3, 2, "Albania strike",
     {"Fly from the carrier.", "Destroy the buildings on the island."},
     {"{map}Target the buildings on the flat land.", "Land back on the carrier."},
     "Target destroyed.", "Target intact."},
};

// Ids and shapes of the missions' drones.
inline constexpr int32_t player_drone_id = 1;
inline constexpr int32_t wingman_drone_id = 2;
inline constexpr int32_t carrier_drone_id = 100;
inline constexpr int32_t enemy_drone_ids[] = {201, 202};
inline constexpr int32_t knots = 432;               // 1/256 ft per second
inline constexpr int32_t carrier_speed = 20 * knots;
inline constexpr int32_t aircraft_speed = 350 * knots;

// Deck layout D: object, x ft, y ft, heading, speed, state, dependency. The two 453s are the
// player's pair (nodes 0 and 1), the 225 and 64 an allied deck task's, the 1376 tractors the
// carrier's. The missions write a part of it (below).
inline constexpr int32_t carrier_deck_lines[][7] = {
    {453, 60, 150, 270, 0, 0, -1},  {453, 60, 110, 270, 0, 0, -1}, {225, 95, -250, 270, 0, 0, -1},
    {64, -90, -300, 45, 0, 0, 0},   {1376, 70, -150, 0, 0, 7, 2},  {1376, -60, 300, 90, 0, 0, -1},
};

// The deck list a Q02 mission writes: of layout D only what a task of the mission owns, the
// wingman's 453 and the carrier's tractors. The player's own aircraft (1318) starts from its
// take-off waypoint and is no deck node; the allied 225 and 64 stay ashore, as the 64 stands on
// the player's launch spot. Nodes are numbered anew; a dependency on the player's line becomes
// the player's (31), one on a line left out none, the object then idle (state 0).
inline constexpr int32_t deck_player_dependency = 31;
inline constexpr int32_t mission_deck_layout_lines[] = {1, 4, 5};     // indices into layout D
inline constexpr int32_t mission_deck_line_count = 3;
struct deck_line_row {
    int32_t v[7];
};
inline constexpr deck_line_row mission_deck_line(int32_t n)
{
    deck_line_row r{};
    for (int32_t f = 0; f < 7; f++)
        r.v[f] = carrier_deck_lines[mission_deck_layout_lines[n]][f];
    const int32_t on = r.v[6];
    if (on < 0)
        return r;
    if (on == 0) {
        r.v[6] = deck_player_dependency;
        return r;
    }
    for (int32_t k = 0; k < mission_deck_line_count; k++)
        if (mission_deck_layout_lines[k] == on) {
            r.v[6] = k;
            return r;
        }
    r.v[5] = 0;
    r.v[6] = -1;
    return r;
}

// The enemy air-defence sector of each quick start, on the island's flat land (terrain height 0)
// beside the route: south of the runway on the strike's way in from the carrier, north-east of
// it under the intercept's climb-out. An AAA gun and a SAM launcher stand in it, a quarter of a
// sector apart, in steps of 2^18 units.
struct enemy_site_sector {
    int32_t sx, sy;
    double aaa_steps[2], sam_steps[2];
};
inline constexpr enemy_site_sector quick_start_enemy_sites[2] = {
    {31, 33, {6, 4}, {10, 8}},      // Q01
    {30, 30, {8, 6}, {4, 10}},      // Q02
};

// A world point from a sector and steps of 2^18 units inside it.
inline int64_t island_units(int32_t sector, double steps)
{
    return static_cast<int64_t>(sector) * (1 << 22) + static_cast<int64_t>(steps * (1 << 18));
}

inline std::string quick_start_mission_text(const quick_start_mission& m)
{
    return std::string(":Title\n") + m.title + "\n:Description\n" + m.description[0] +
           "\n:Para\n" + m.description[1] + "\n:Briefing\n" + m.briefing[0] + "\n" +
           m.briefing[1] + "\n:Success\n" + m.success + "\n:Failure\n" + m.failure + "\n:EOF\n";
}

// The header in the writer's order; template and random seed are 0 and left out.
inline std::string quick_start_mission_brief(const quick_start_mission& m)
{
    return ":Game Flow\n1\n:War Zone\n" + std::to_string(m.war_zone) +
           "\n:Campaign Level\n0\n:Mission Type\n1\n:User Squadron\n0\n:Fixed Mission\n1\n:EOF\n";
}

// One waypoint line: type, x, y, z, arrival, speed, leg time, leg length, attack radius, eight
// priorities, delay, carrier id, deck number, four flags, 0.
inline std::string waypoint_line(int32_t type, int64_t x, int64_t y, int64_t z, int32_t speed,
                                 int32_t carrier = 0, int32_t deck = 0)
{
    char line[256];
    std::snprintf(line, sizeof line,
                  "%d,%lld,%lld,%lld,0,%d,0,0,0,0,0,0,0,0,0,0,0,0,%d,%d,0,0,0,0,0\n", type,
                  static_cast<long long>(x), static_cast<long long>(y), static_cast<long long>(z),
                  speed, carrier, deck);
    return line;
}

inline std::string drone_header(int32_t id, int32_t shape)
{
    return ":Drone\n:Drone Id\n" + std::to_string(id) + "\n:Drone Type\n" + std::to_string(shape) +
           "\n:Command Drone Id Number\n" + std::to_string(id) + "\n";
}

inline std::string quick_start_mission_world(const quick_start_mission& m)
{
    const int64_t feet = 256;
    const bool from_deck = m.number == 2;
    std::string w = std::string("# ") + m.name + ": quick start on the fixture island\n";

    // The user task: the player's aircraft and its wingman, a 453. On the runway the player's is a
    // 453 too (made 1318 at flight start); on the deck it is the 1318 itself, which starts from
    // its take-off waypoint, while the wingman waits on deck node 0.
    w += ":Task\n:User Task\n:Side\n1\n:Task Type\n" + std::string(from_deck ? "5" : "6") + "\n";
    const int64_t runway_x = island_units(island_runway.sx, (island_runway.x0 + island_runway.x1) / 2);
    const int64_t runway_south = island_units(island_runway.sy, island_runway.y0 + 1);
    const int64_t north_y = island_units(36, 8);
    const ground_object& target = island_ground_objects[0];
    const int64_t target_x = static_cast<int64_t>(target.sx) * (1 << 22) + target.x * 256;
    const int64_t target_y = static_cast<int64_t>(target.sy) * (1 << 22) + target.y * 256;
    const int32_t pair[] = {player_drone_id, wingman_drone_id};
    // A take-off from the deck starts where the planner places it: on the carrier's first
    // waypoint, at the deck's height. The other carrier waypoints follow the carrier in flight.
    const int64_t carrier_start_x = island_units(29, 8), carrier_start_y = island_units(26, 8);
    for (int32_t i = 0; i < 2; i++) {
        w += drone_header(pair[i], from_deck && i == 0 ? armed_shape : wingman_shape) + ":Waypoint\n";
        if (!from_deck) {
            w += waypoint_line(1, runway_x, runway_south + i * 200 * feet, 0, aircraft_speed);
            w += waypoint_line(2, runway_x, north_y, 15000 * feet, aircraft_speed);
            w += waypoint_line(2, runway_x + island_units(2, 0), north_y, 15000 * feet, aircraft_speed);
            w += waypoint_line(7, runway_x, runway_south, 0, aircraft_speed);
        } else {
            w += waypoint_line(18, carrier_start_x, carrier_start_y, 65 * feet, aircraft_speed, carrier_drone_id,
                               i == 0 ? 0 : i - 1);
            w += waypoint_line(2, target_x, island_units(29, 8), 10000 * feet, aircraft_speed);
            w += waypoint_line(4, target_x, target_y, 5000 * feet, aircraft_speed);
            w += waypoint_line(2, target_x + island_units(1, 0), island_units(29, 0), 10000 * feet,
                               aircraft_speed);
            w += waypoint_line(20, 0, 0, 420 * feet, aircraft_speed, carrier_drone_id);
            w += waypoint_line(19, 0, 0, 65 * feet, aircraft_speed, carrier_drone_id);
        }
    }

    // The carrier group, sailing a box south of the island at 20 knots.
    w += ":Task\n:Side\n1\n:Task Type\n23\n:Drone\n:Drone Id\n" + std::to_string(carrier_drone_id) +
         "\n:Carrier Drone Data\n" + std::to_string(carrier_shape) + ",0,0,0,0,0,0\n";
    if (from_deck)
        for (int32_t n = 0; n < mission_deck_line_count; n++) {
            const deck_line_row d = mission_deck_line(n);
            w += std::to_string(d.v[0]) + "," + std::to_string(d.v[1]) + "," + std::to_string(d.v[2]) +
                 "," + std::to_string(d.v[3]) + "," + std::to_string(d.v[4]) + "," +
                 std::to_string(d.v[5]) + "," + std::to_string(d.v[6]) + "\n";
        }
    w += ":Command Drone Id Number\n" + std::to_string(carrier_drone_id) + "\n:Waypoint\n";
    const double box[][2] = {{29, 26}, {33, 26}, {33, 28}, {29, 28}};     // the first is the deck's start
    for (const auto& p : box)
        w += waypoint_line(2, island_units(static_cast<int32_t>(p[0]), 8),
                           island_units(static_cast<int32_t>(p[1]), 8), 0, carrier_speed);

    // The enemy pair on a combat air patrol north of the island.
    w += ":Task\n:Side\n2\n:Task Type\n15\n";
    for (int32_t i = 0; i < 2; i++) {
        w += drone_header(enemy_drone_ids[i], wingman_shape) + ":Waypoint\n";
        w += waypoint_line(3, island_units(30, 8) + i * 1000 * feet, island_units(37, 8), 20000 * feet,
                           aircraft_speed);
        w += waypoint_line(2, island_units(33, 8), island_units(37, 8), 20000 * feet, aircraft_speed);
        w += waypoint_line(16, island_units(33, 8), island_units(38, 8), 20000 * feet, aircraft_speed);
    }

    // The enemy's air-defence sector with its gun and missile sites.
    const enemy_site_sector& e = quick_start_enemy_sites[from_deck ? 1 : 0];
    w += ":Gameplay\n:Gameplay Sides\n" + std::to_string(e.sx) + "," + std::to_string(e.sy) + " 2\n";
    w += ":Gameplay AAA\n" + std::to_string(island_units(e.sx, e.aaa_steps[0])) + "," +
         std::to_string(island_units(e.sy, e.aaa_steps[1])) + "\n";
    w += ":Gameplay SAM\n" + std::to_string(island_units(e.sx, e.sam_steps[0])) + "," +
         std::to_string(island_units(e.sy, e.sam_steps[1])) + "\n";

    // The player's payload: Sidewinders on the wing tips, AMRAAMs on the outer wing pylons; for
    // the strikes two MK-82s on each inner wing pylon and an infrared Maverick under each wing's
    // inboard station as well.
    w += ":Weapon\n1,23,1\n11,23,1\n2,24,1\n10,24,1\n";
    if (m.number == 2)
        w += "3,30,2\n9,30,2\n";
    // The strikes carry two Mavericks and a FLIR pod on the centreline.
    if (m.number == 2)
        w += "4,28,1\n8,28,1\n6,52,1\n";
    w += ":Wind Speed\n10\n:Wind Direction\n270\n:Weather Condition\n0\n:Time With Seconds\n12:00:00\n";
    w += ":Failure Count\n0\n:Success Count\n0\n:Outstanding Count\n0\n";
    w += ":Humans Loaded Count\n0\n:Humans Deployed Count\n0\n";
    return w;
}

bool write_missions(const std::string& folder);

} // namespace datagen
