// source/warmodel/air_defence.h
#pragma once
#include <cstdint>

namespace skarn {

struct gameplay_sector;
struct gameplay_object;

// ---- Air-defence sites ---------------------------------------------------------------------------
// The mission's static AAA and SAM sites (two of each per sector, in gameplay_data) search for
// aircraft of the other side, turn toward their target and fire, each simulation step. AAA sites
// work everywhere; SAM sites only within two sectors of the player's aircraft.

// Searches reach no farther than this, whatever the weapon's range (a ring of sectors around
// the site); a target already held is kept out to the weapon's full range.
constexpr int32_t site_search_limit = 5406720;

// The window of sectors whose SAM sites work (the player's sector +-2, inside the map) and the
// sector being updated.
extern int32_t xmin, xmax, ymin, ymax;
extern int32_t x_sec, y_sec;

// Every sector held by either side, x outer, y inner.
void update_warring_ground_objects();
// The sector's SAM sites (inside the window), then its AAA sites. A SAM slot without its own
// handle is fatal ("Uninitialised gameplay object").
void update_gameplay_sector(gameplay_sector* sector);
// Keeps a live target within the weapon's maximum range; otherwise, one frame in four, takes a
// random aircraft of the other side within reach.
void gameplay_object_aquire_target(gameplay_object* object, int32_t weapon);
// Turns to the target and fires once its fire time has come; a weapon that is not fired at
// aircraft is fatal.
void make_gameplay_object_fire(gameplay_object* object, int32_t weapon);
// The site's heading, and its ground object's, toward its target.
void point_gameplay_object_at_target(gameplay_object* object);

} // namespace skarn
