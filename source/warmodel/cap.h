// source/warmodel/cap.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;
struct target_handle;

// ---- Combat air patrols ------------------------------------------------------------------------
// Each side may have one Combat Air Patrol task (type 15) directed by ground control: every
// 2,000 ticks at most the war model lists the intruders the side's early-warning radar sees over
// its own territory, and a patrol aircraft without a target of its own is sent after the nearest
// of them near its route.

constexpr int32_t cap_aircraft_limit = 20;
constexpr int32_t cap_target_list_size = 40;
constexpr uint8_t not_a_cap_aircraft = 255;            // a drone's CAP index outside a patrol
constexpr uint32_t drone_flag_cap_target = 1u << 9;    // the target came from the CAP system
constexpr int32_t cap_scan_interval = 2000;            // ticks

struct cap_side_record {
    int32_t count;                                      // CAP aircraft
    int32_t spare_word;                                 // cleared at set-up, read by nothing
    target_handle* assigned_targets[cap_aircraft_limit];    // by CAP index: the intruder last chosen
    int32_t spare_words[cap_aircraft_limit][3];         // cleared at set-up, read by nothing
};

extern cap_side_record allied_CAP_data, enemy_CAP_data;
// The intruders each side's radar saw at the last scan.
extern target_handle* allied_target_list[cap_target_list_size];
extern target_handle* enemy_target_list[cap_target_list_size];
extern int32_t allied_target_count, enemy_target_count;
extern int32_t last_scan_time;                          // game_clock_time of the last scan

// At flight start (from the war model's set-up): numbers the patrol aircraft of each side and
// makes a first scan. Two patrols of a side, a patrol of neither side and more than 20 aircraft
// in one are fatal.
void initialise_CAP_system();
// Lists, for each side, the other side's aircraft above its radar floor in sectors the side
// holds where its radar works.
void do_cap_scan();
// A full list (40) ignores the target.
void insert_target_in_allied_cap(target_handle* target);
void insert_target_in_enemy_cap(target_handle* target);
// The nearest listed intruder within twice the drone's attention range of its flight path (the
// drone's assigned target from then on), or none. A list older than 2,000 ticks is scanned
// afresh first.
target_handle* get_allied_CAP_target(drone_record* drone);
target_handle* get_enemy_CAP_target(drone_record* drone);
target_handle* get_CAP_target(drone_record* drone, cap_side_record* record, const int32_t* count,
                              target_handle* const* list);
// The acquisition of a CAP aircraft: its own search first, then ground control's; an intruder
// lost below cover is chased to its last known position. Fatal for a drone outside a patrol.
void cap_drone_aquire_target(drone_record* drone);

} // namespace skarn
