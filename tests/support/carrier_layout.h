// tests/support/carrier_layout.h
// Deck layout D, the carrier section of a mission, read through the mission loader's
// interpreter.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "source/drone/carrier_deck.h"
#include "source/drone/deck_zones.h"
#include "source/drone/drone.h"
#include "library/3dvisual/3dobjs1.h"
#include "library/debug/debug.h"
#include "source/drone/task.h"
#include "source/menus/missions/missdata.h"
#include "source/menus/missions/missfile.h"
#include "source/menus/missions/missions.h"
#include "tests/support/mission_builder.h"
#include "tools/datagen/missions.h"

namespace test_support {

struct deck_line {
    int32_t object, x, y, heading, speed, state, dependency;
    bool operator==(const deck_line&) const = default;
};

// Layout D is the generated missions' deck: object, x ft, y ft, heading, speed, state,
// dependency; the carrier itself is not a node.
inline std::vector<deck_line> deck_lines_of_generator()
{
    std::vector<deck_line> lines;
    for (const auto& l : datagen::carrier_deck_lines)
        lines.push_back({l[0], l[1], l[2], l[3], l[4], l[5], l[6]});
    return lines;
}
inline const std::vector<deck_line> layout_d = deck_lines_of_generator();

inline int32_t count_deck_nodes()
{
    int32_t n = 0;
    for (skarn::carrier_mission_object* node = skarn::carrier_mission_carrier_data[0].first; node; node = node->next)
        n++;
    return n;
}

// The generated library has no deck aircraft 64, crew or tractor shapes yet: they take the
// set-up shape's form at their own numbers.
inline void alias_deck_shapes()
{
    for (int32_t shape : {64, 916, 1376, 1661})
        if (shape < skarn::num_3d_objects && !skarn::object_3d_headers[shape])
            skarn::object_3d_headers[shape] = skarn::object_3d_headers[34];
}

// A carrier drone of the task with its deck list claimed; the templates are built first, as the
// loader and the take-off button do.
inline skarn::drone_record* make_carrier(skarn::task_record* task, int32_t id = 77)
{
    skarn::initialise_boundary_zone_reference_arrays();
    alias_deck_shapes();
    skarn::drone_record* carrier = make_drone(task);
    skarn::set_drone_id_number(carrier, id);
    skarn::create_aircraft_carrier(carrier);
    return carrier;
}

// Sends one line through the mission loader's interpreter as a line of the carrier's section
// of a shipped mission (a fault ends the program with its text). The aircraft of a node is made
// and placed here, as the loader places the mission's drones that start on the deck.
inline void read_deck_line(skarn::drone_record* carrier, const deck_line& l)
{
    using namespace skarn;
    carrier_loading_flag = 1;
    begin_mission_file("carrier section", 1);
    set_mission_data_drone(carrier);
    current_tag = 34;      // CARRIER DRONE DATA
    char line[128];
    std::snprintf(line, sizeof line, "%d,%d,%d,%d,%d,%d,%d", l.object, l.x, l.y, l.heading, l.speed, l.state,
                  l.dependency);
    const int32_t nodes_before = count_deck_nodes();
    process_mission_data(line, nullptr);
    if (count_deck_nodes() == nodes_before || get_carrier_object_kind(l.object) != carrier_kind_aircraft)
        return;
    carrier_mission_object* last = carrier_mission_carrier_data[0].first;
    while (last->next)
        last = last->next;
    drone_record* aircraft = make_drone(carrier->task, l.object);
    initialise_aircraft_on_aircraft_carrier(aircraft, carrier->id_number, last->number);
}

inline void read_deck(skarn::drone_record* carrier, const std::vector<deck_line>& lines)
{
    for (const deck_line& l : lines)
        read_deck_line(carrier, l);
}

// The launch runs' deck: five aircraft 453 parked along the starboard side, each given its
// take-off waypoint from the carrier and a route on to the point (x, y).
inline void read_five_aircraft_for_launch(skarn::drone_record* carrier, int32_t x, int32_t y)
{
    using namespace skarn;
    std::vector<deck_line> deck;
    for (int i = 0; i < 5; ++i)
        deck.push_back({453, 60, 150 - 40 * i, 270, 0, 0, -1});
    read_deck(carrier, deck);
    for (carrier_mission_object* n = carrier_mission_carrier_data[0].first; n; n = n->next)
        if (n->drone && get_carrier_object_kind(get_drone_object_number(n->drone)) == carrier_kind_aircraft) {
            add_carrier_waypoint(n->drone, waypoint_carrier_takeoff, carrier);
            add_route(n->drone, {{1, x, y, 90000, 80000}});
        }
}

// The carrier section as the saver writes it.
inline std::string write_deck(skarn::drone_record* carrier)
{
    std::string out = ":Carrier Drone Data\n" + std::to_string(1250) + ",0,0,0,0,0,0\n";
    char line[128];
    for (int32_t n = 0; skarn::get_carrier_mission_data_string(carrier, line, n); ++n)
        out += line;
    return out;
}

// Reads the node lines of a written section back.
inline std::vector<deck_line> parse_deck(const std::string& text)
{
    std::vector<deck_line> lines;
    size_t at = text.find('\n', text.find('\n') + 1) + 1;
    while (at < text.size()) {
        deck_line l{};
        if (std::sscanf(text.c_str() + at, "%d,%d,%d,%d,%d,%d,%d", &l.object, &l.x, &l.y, &l.heading,
                        &l.speed, &l.state, &l.dependency) != 7)
            break;
        lines.push_back(l);
        at = text.find('\n', at) + 1;
    }
    return lines;
}

} // namespace test_support
