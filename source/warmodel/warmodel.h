// source/warmodel/warmodel.h
#pragma once
#include <cstdint>

namespace skarn {

struct object_3d_instance;
struct drone_record;
struct target_handle;

// ---- The grid -------------------------------------------------------------------------------
// For each of the 64 x 64 map sectors and each side (allied, enemy) a record of the side's air
// and ground drones in the sector and of the side's early-warning radar cover there.

constexpr int32_t war_model_sectors = 64;              // on a side
constexpr int32_t war_model_list_size = 50;
constexpr int32_t war_model_pool_size = 2000;
constexpr int32_t no_radar_cover = 0x7FFFFFFF;

struct war_model_sector_side {
    uint8_t in_use;
    target_handle* ewr_owner;                           // the radar that last lowered a floor
    int32_t radar_floors[3][3];                         // [patch x mod 3][patch y mod 3]
    // 16-bit so that 256 drones of one side in a sector do not wrap the count to blank.
    uint16_t air_count;                                 // classes 1 and 2
    uint16_t ground_count;                              // classes 3, 4, 5, 7, 8, 9
    target_handle* air_list[war_model_list_size];
    target_handle* ground_list[war_model_list_size];
};

struct war_model_cell {
    war_model_sector_side* allied;
    war_model_sector_side* enemy;
};

extern war_model_cell war_model[war_model_sectors][war_model_sectors];    // [x sector][y sector]
extern war_model_sector_side warmodel_sector_pool[war_model_pool_size];
extern int32_t number_active_warmodel_sectors;
extern int32_t last_position;                          // the next pool search starts here
extern int32_t allied_war_model_sectors_used, enemy_war_model_sectors_used;
extern int32_t max_allied_war_model_sectors_used, max_enemy_war_model_sectors_used;

// The side's record of a sector (1 allied, 2 enemy), none when it has none or off the map.
war_model_sector_side* get_war_model_sector_side(int32_t x_sector, int32_t y_sector, int32_t side);

void initialise_war_model();
void deinitialise_war_model();
void initialise_warmodel_map();
void initialise_war_model_allied_sector(int32_t x_sector, int32_t y_sector);
void initialise_war_model_enemy_sector(int32_t x_sector, int32_t y_sector);
void initialise_war_model_sector(int32_t x_sector, int32_t y_sector);
// A free pool record marked in use; a full pool is fatal.
war_model_sector_side* get_next_war_model_sector_side();
// Back to the pool (a radar handle owned in this sector is freed); the grid reference and the
// usage counters are the caller's. Outside the map is fatal; none is ignored.
void release_war_model_sector_side(war_model_sector_side* record, int32_t x_sector, int32_t y_sector);
bool war_model_sector_side_is_blank(const war_model_sector_side* record);

// ---- Keeping the grid in step with the mobile-object map --------------------------------------
// Installed with set_user_place_mobile_object and set_user_remove_mobile_object; they act on
// drone objects only.
void war_model_place_mobile_object(object_3d_instance* instance);
void war_model_remove_mobile_object(object_3d_instance* instance);
// A drone off the map is killed instead of placed.
void place_drone_in_war_model_sector(drone_record* drone, int32_t x_sector, int32_t y_sector);
void remove_drone_from_war_model_sector(drone_record* drone, int32_t x_sector, int32_t y_sector);
void insert_air_drone_in_war_model_side(drone_record* drone, war_model_sector_side* record);
void insert_ground_drone_in_war_model_side(drone_record* drone, war_model_sector_side* record);
// 1 when the drone's handle was listed (a rescan may follow).
int32_t remove_air_drone_from_war_model_side(drone_record* drone, war_model_sector_side* record);
int32_t remove_ground_drone_from_war_model_side(drone_record* drone, war_model_sector_side* record);
void rescan_sector_for_air_drones(war_model_sector_side* record, int32_t side, int32_t x_sector, int32_t y_sector);
void rescan_sector_for_ground_drones(war_model_sector_side* record, int32_t side, int32_t x_sector, int32_t y_sector);

// ---- The step -------------------------------------------------------------------------------
// Drone combat, then the air-defence sites, then the battle cells.
void update_war_model();
void update_warring_drones();
// 0 takes no part or dropped its target, 1 searched on its frame and found none, 2 has a target
// (and may have fired).
int32_t update_drone_combat_systems(drone_record* drone);
// A Move/Fire drone at the waypoint before its target waypoint fires at the target's sector.
void move_fire_drone_action(drone_record* drone);

// What the steps have read, counted for the benchmark that sets the step beside a bare walk over
// the same data: drones looked at by the combat step, sectors searched, side records and list
// entries read by the searches. Only ever added to.
struct war_model_read_counts {
    int64_t drones, cells, records, entries;
};
extern war_model_read_counts war_model_reads;

// ---- The war model's own generator ------------------------------------------------------------
// Its state, 1 after initialise_war_model.
extern int32_t war_model_random_number;
// A non-negative random value (30 bits, bit 15 clear); returns the state before the call and
// leaves the shared library seed at the generator's second step.
int32_t war_model_random();
int32_t get_warmodel_random_seed();
void set_warmodel_random_seed(int32_t value);

} // namespace skarn
