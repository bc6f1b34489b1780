// source/weapons/collide.h
#pragma once
#include <cstdint>

#include "library/maths/matrix.h"
#include "source/weapons/rounds.h"

namespace skarn {

struct waypoint_record;

// ---- Round collisions ----------------------------------------------------------------------------
// Once a round's move for the step is known, these decide whether the move ends it: at the map's
// edge, against a mobile or a ground object, against the terrain (with the target runway's
// damage), or of old age. The ground mine (weapon type 20) and the ballistic rounds end here too.

// The current check, in world units.
extern vec3d move_start;        // the round's position before the move
extern vec3d move_end;          // move_start + the move
extern vec3d bounded_end;       // where the move meets the ground
extern vec3d bounded_move;      // the move cut at the ground, z 0

// 1 when the round ended this step (it has been destroyed), else 0. The checks run in the order
// hit_map_edge, hit_mobile_object, hit_ground_object, died_of_old_age, make_hole_in_ground; a
// round no longer launched (a dispenser after its release) ends at once. The ground mine never
// ends here but by its last shot, and returns 0.
int32_t do_collisions(weapon_round* round, const int32_t move[3]);

// Each 1 when it ended the round's flight (the caller destroys the round).
// move_end off the map (x or y outside 0..0x0FFFFFFF): the round explodes where it is.
int32_t hit_map_edge(weapon_round* round);
// The first live mobile object on the move but the launcher's and the round's own. A drone's
// gun and AAA rounds pass through their own side; the player's aircraft lets every round
// through while invincible is on.
int32_t hit_mobile_object(weapon_round* round);
// The first ground object on the move but the launcher's own, not destroyed.
int32_t hit_ground_object(weapon_round* round);
// Too slow without its motor, or older than its weapon's flight_time: it explodes where it is.
// Free-fall and retarded stores (classes 5 and 6) and weapon types 25, 26 and 60 live on.
int32_t died_of_old_age(weapon_round* round);
// With hit set (the move meets the ground) the round explodes at bounded_end; a round of the
// player's aircraft on a runway near a runway target of the route adds to runway_damage, and
// past the runway's threshold sets runway_destroyed.
int32_t make_hole_in_ground(weapon_round* round, int32_t hit);

// Sets move_start to the round's position and move_end to move_start + move (for the ground
// mine 2,560 lower, so that a mine resting on the ground has reached it). 1 when move_end lies at or below the terrain: the crossing is bracketed
// three times by do_funky_ground_intercept, bounded_end is the point of the last bracket at or
// below the terrain and bounded_move its x and y from the start (z 0). Else bounded_move is the
// move and 0.
int32_t bound_move_with_ground(const int32_t move[3], weapon_round* round);
// With `to` above the terrain: no crossing, before = from, after = to, 0. Else the segment is
// walked in eighths from `from` to the first point at or below the terrain: after is that point,
// before the one a step back; 1. Weapon types 14 and 15 burst 12,800 (50 ft) above the terrain.
int32_t do_funky_ground_intercept(const vec3d* from, const vec3d* to, vec3d* before, vec3d* after,
                                  weapon_round* round);
// The first waypoint of the type from the given one on, or none.
waypoint_record* find_wp_of_type(waypoint_record* waypoint, int32_t type);

// Explodes a ballistic round at its impact point once its impact time has come and destroys it:
// 1, else 0.
int32_t check_balistic_round(weapon_round* round);

} // namespace skarn
