// source/warmodel/battle.h
#pragma once
#include <cstdint>

#include "source/drone/drone.h"

namespace skarn {

struct task_record;

// ---- Ground battle cells ----------------------------------------------------------------------
// A scripted battle between one allied and one enemy task carrying the same battle-cell number.
// The tanks stand and fire at random members of the other task until the war model declares
// the outcome; then the winners advance and the losers fall back (battle_move.h).

struct battle_cell_half {
    int32_t battle_point_x, battle_point_y;    // after set-up the opponent's target point
    int32_t retarget_time;                      // game clock ticks
    int32_t initial_strength;                   // the task's live drones at set-up
    task_record* task;
    battle_cell_half* opponent;                 // the other half of the same cell
    uint8_t new_leg;                            // turning onto a new leg before moving
    uint8_t aligned;                            // set by the war model each step, cleared by a turning drone
    uint8_t arrived;                            // the leader has reached the end of its leg
};

struct battle_cell {
    int32_t active;                             // 1 when both sides have a task
    battle_cell_half allied;
    battle_cell_half enemy;
};

// By battle-cell number; 0 means a task has no cell and is never used.
constexpr int32_t battle_cell_count = 65;
extern battle_cell battle_cells[battle_cell_count];

// Full strength is 16; 8 and below is beaten.
constexpr int32_t battle_full_strength = 16;
constexpr int32_t battle_beaten_ratio = 8;

// At take-off: fills the cells from the current task list. Every inconsistency of the mission's
// battle set-up is fatal.
void find_battle_cells();
void fill_in_battle_cell_data(battle_cell_half* half, task_record* task);
// The half of the drone's task (by its side and cell); a side other than 1 or 2 is fatal. None
// when the task has no cell.
battle_cell_half* get_battle_cell_half(const drone_record* drone);

// -1 when the battle is over for the task (its first drone, not a static object, already
// retreats or is under way); otherwise live drones x 16 / initial strength.
int32_t battle_formation_survival_ratio(task_record* task, battle_cell_half* half);
// 1 as soon as a living drone or member of the task has ammunition in slot 1, after re-checking
// each one's supply; else 0.
int32_t check_battle_cell_supply_status(task_record* task);
// Winners (won 1) set off for their next waypoint, losers (0) fall back to the previous one.
void set_battle_formation_end_condition(task_record* task, int32_t won);
void release_battle_formation_targets(task_record* task);
void update_battle_formation_combat_systems(task_record* task);

void battle_drone_aquire_target(drone_record* drone);
void update_fire_sequence_for_battle_cell_drone(drone_record* drone);
// 1 after a shot with the unguided ground weapons.
int32_t make_ground_drone_fire_at_another_ground_object(drone_record* drone);

// ---- Turrets ------------------------------------------------------------------------------------
// A tank keeps its turret in the record's articulation words, which only aircraft use otherwise:
// the mode in the half-word, the three angles (radians) in the three floats.
constexpr int32_t turret_aims_at_point = 99;
inline int32_t get_turret_mode(const drone_record* drone)
{
    return static_cast<int16_t>(drone->half_word_57);
}
inline void set_turret_mode(drone_record* drone, int32_t mode)
{
    drone->half_word_57 = static_cast<uint16_t>(mode);
}
inline float& turret_aim_bearing(drone_record* drone) { return drone->afterburner_glow; }
inline float& turret_angle(drone_record* drone) { return drone->rotor_angle; }     // relative to the hull
inline float& turret_wanted_bearing(drone_record* drone) { return drone->sweep_angle; }

// Turret mode 99: turns the turret toward the wanted bearing at 20 degrees a second and shows
// it in the turret sub-object (0 for shapes 244 and 1076, 6 for 90, 4 for 1045).
void rotate_battle_cell_tank_turret(drone_record* drone);
// Raises the barrel of shape 90 at 5 degrees a second; nothing calls it.
void pitch_battle_cell_tank_turret(drone_record* drone);

} // namespace skarn
