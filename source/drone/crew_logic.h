// source/drone/crew_logic.h
#pragma once
#include <cstdint>

namespace skarn {

struct carrier_deck_record;
struct point_node;

// The decision step of a director or launch signaller (crew 0, 1, 4, 5, 8, 9, 12, 13): walks a
// director in front of an aircraft that must taxi, signals it along its deck route, hands it to
// the signaller, who brings it to the launch point and gives the launch signal; sends crew aside
// from moving aircraft and out of the landing area.
void process_human(carrier_deck_record* deck, int32_t crew);

// The player's required heading relative to the ship, kept only for the taxi signals.
extern uint32_t user_drone_required_heading;
// The free points of the last target search and the alternative starts of the last route plot.
extern point_node* end_points;
extern point_node* start_points;

} // namespace skarn
