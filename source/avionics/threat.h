// source/avionics/threat.h
#pragma once
#include <cstdint>

namespace skarn {

struct target_handle;
struct weapon_round;

// ---- The threat warning ---------------------------------------------------------------------------
// Every known enemy radar that looks at the aircraft sits in one of 20 direction sectors around
// it: 12 outer ones of 30 degrees and, inside a radar's inner range, 8 inner ones of 45 degrees.
// A sector lists its threats by priority. The missiles homing on the aircraft are kept for one
// drawn frame in eight lists, one per inner sector, soonest impact first.

constexpr int32_t threat_sector_count = 20;
constexpr int32_t outer_threat_sectors = 12;    // 0-11; 12-19 the inner ones
constexpr int32_t threat_sector_entries = 21;
constexpr int32_t threat_sector_capacity = 19;  // a sector holding this many refuses more

// Threat types, by the shape of the emitter (get_this_threat_type); 7 and 8 are missiles.
enum : int32_t {
    threat_type_ewr = 1,
    threat_type_aaa = 2,
    threat_type_sam = 3,
    threat_type_aircraft = 4,
    threat_type_awacs = 5,
    threat_type_ship = 6,
    threat_type_radar_missile = 7,
    threat_type_infrared_missile = 8,
};

struct threat_sector_entry {
    int32_t priority;               // get_target_priority seen from the aircraft
    int32_t reserved;               // kept 0
    int32_t lit;                    // 1 while the threat's radar reaches the aircraft
    int32_t threat_type;
    target_handle* threat;
    int32_t spare;
    threat_sector_entry* previous;
    threat_sector_entry* next;
};

struct threat_sector {
    int32_t panel_x, panel_y;       // 20-bit fractions of the panel's half-size
    threat_sector_entry* first_threat;      // the entry that made the empty sector occupied
    threat_sector_entry entries[threat_sector_entries];
    threat_sector_entry* used;      // by priority, highest first
    threat_sector_entry* free_head;
    threat_sector_entry* free_tail;
    int32_t count;
};
// The sector records, in static storage emptied at every set-up.
extern threat_sector* threats[threat_sector_count];

// One row of radar_ranges: a shape and its inner and detection ranges in world units.
struct radar_range_row {
    int32_t shape, inner_range, detection_range;
};
constexpr int32_t radar_range_rows = 27;
extern const radar_range_row radar_ranges[radar_range_rows + 1];   // ended by a row of -1
int32_t get_this_threat_type(int32_t shape);    // -1 for a shape that emits no known radar
int32_t object_is_awacs(int32_t shape);
// The radar_ranges row of the threat's shape with its two ranges; -1 when not listed.
int32_t check_for_radar(target_handle* threat, int32_t* inner_range, int32_t* detection_range);
// The shape and world position of a threat; an unknown handle type is fatal.
int32_t get_threat_shape(target_handle* threat);
void get_threat_position(target_handle* threat, int32_t out_position[3]);
// 1 when the threat's radar reaches the aircraft: in range and, for a surface radar, the
// aircraft at least 1.75 % of the horizontal distance above or below it.
int32_t threat_reaches_aircraft(target_handle* threat);

// The HARM list: the lit threats of every sector by priority, rebuilt each refresh.
struct harm_threat_node {
    int32_t sector;
    threat_sector_entry* entry;
    harm_threat_node* next;
    harm_threat_node* previous;
};
constexpr int32_t harm_threat_nodes_count = 50;
extern harm_threat_node* harm_list;
extern harm_threat_node* end_of_harm_list;
extern target_handle* harm_target;      // the threat chosen for the HARM, none
extern int32_t harm_sector;             // its sector, -1 none
extern int32_t harm_target_type;
extern int32_t harm_active;             // 1 while the HARM is the selected weapon
extern int32_t cycle_threat;            // 1: choose the HARM target afresh at the next refresh
extern int32_t cycle_direction;         // 1 forward, 0 backward
extern int32_t harm_weapon_selected;
extern target_handle threat_warn_target;    // the refresh's copy of current_target
extern int32_t bandit_call_timer;       // ticks since the last bandit call
extern float air_lamp_timer;            // seconds since an aircraft symbol was last drawn
constexpr int32_t harm_weapon = 42;     // AGM-88A

// Start-of-flight threats.
constexpr int32_t max_ewr_targets = 50;
constexpr int32_t max_awacs_targets = 5;
extern target_handle ewr_targets[max_ewr_targets];
extern target_handle awacs_targets[max_awacs_targets];
extern int32_t number_of_ewr_targets, number_of_awacs_targets;

// Avionics set-up: the sectors emptied with their panel positions, the HARM state cleared.
void initialise_threat_warnings();
// Nothing is allocated: kept for the flight's end.
void free_threat_warnings_memory();
// Game set-up, once the mobile objects are placed: the enemy radar sites, radar vehicles and
// AWACS of the map, at most 50 and 5.
void compile_EWR_threats();
void compile_AWACS_threats();
// The war model: the radar (a site, vehicle or aircraft) acquired the player. The last report
// and the count of reports are kept, placed or not.
void notify_users_threat_warning_radar_tracked(target_handle* threat);
extern target_handle* last_tracking_report;
extern int32_t tracking_reports;
// Twice a second: lit states, lamps, removals, moves, the HARM list and target.
void update_threat_sector_list();

int32_t get_threat_sector(target_handle* threat);       // -1 when the shape emits no known radar
int32_t get_sector_of_threat(target_handle* threat);    // the sector holding it, -1 none
int32_t insert_into_threat_sectors_list(int32_t sector, target_handle* threat);    // -1 refused
void remove_threat_from_sector_list(int32_t sector, target_handle* threat);
void move_current_threat(target_handle* threat, int32_t from, int32_t to);
void clear_this_threat_from_threat_warning(target_handle* threat);
int32_t HARM_selectable(target_handle* threat);
// The sector of a relative bearing: outer 0-11 or inner 12-19; the sector through 180 degrees
// when none holds it.
int32_t threat_sector_of_bearing(int32_t bearing, int32_t inner);

// Offered to the rest of the system.
void cycle_threat_warn(int32_t direction);
int32_t get_threat_details(int32_t priority, int32_t* out_sector);
void reset_threat_warnings_counter();
void update_threat_warn_target(target_handle* out);

// ---- Missile warnings ---------------------------------------------------------------------------
constexpr int32_t missile_list_count = 8;       // list k belongs to sector 12 + k
constexpr int32_t missile_list_capacity = 20;
struct missile_warning_entry {
    int32_t time_to_impact;
    int32_t type;                   // 7 radar, 8 infrared
    int32_t relative_position[3];   // from the aircraft
    missile_warning_entry* previous;
    missile_warning_entry* next;
};
struct missile_warning_list {
    missile_warning_entry entries[missile_list_capacity];
    int32_t count;
    missile_warning_entry* head;
    missile_warning_entry* tail;
};
extern missile_warning_list missiles[missile_list_count];

// The drones: a missile homes on the player, with its time to impact.
void notify_user_missile_locked(weapon_round* round, int32_t time_to_impact);
void deal_with_this_threat(weapon_round* round, int32_t time_to_impact);
// The game-clock tick of the latest expected missile impact on the player: a lock within 1000
// ticks moves it on, the rounds clear it while no guided round is locked on the player. While
// it lies ahead the receiver's lock tones keep quiet.
extern int32_t latest_missile_impact_time;
// Ticks to impact of the soonest missile on the player; 12,000 with none.
constexpr int32_t no_missile_time = 12000;
int32_t how_close_is_the_nearest_missile_to_me_so_i_can_play_that_annoying_missile_locked_onto_me_sound();
// After every cockpit draw the missile lists are emptied.
void reset_missile_warning_counter();

// ---- The panel ------------------------------------------------------------------------------------
// The lamps, one bit each: 1 ECM, 2 surface radar lit, 3 infrared missile, 4 radar-guided
// missile, 5 airborne radar lit.
enum : uint8_t {
    threat_lamp_ecm = 1 << 1,
    threat_lamp_surface_radar = 1 << 2,
    threat_lamp_infrared_missile = 1 << 3,
    threat_lamp_radar_missile = 1 << 4,
    threat_lamp_airborne_radar = 1 << 5,
};
extern uint8_t thrt_warn_lights;
// One symbol per occupied sector in the 2D window of +-1.0 (20-bit fractions) the caller set.
void draw_threat_warnings_on_panel();
// The greens of the panel: symbols, and the multiple-threat bar and selection brackets.
uint16_t threat_symbol_colour();
uint16_t threat_mark_colour();

} // namespace skarn
