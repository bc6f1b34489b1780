// source/drone/notify.h
#pragma once
#include <cstdint>

namespace skarn {

struct drone_record;

// ---- Drone notify lists ---------------------------------------------------------------------
// A drone that carries others (soldiers, a machine-gun team) tells up to four listeners of its
// take-off, landing, doors and death; each listener waits for one kind of event.

enum : int32_t {
    notify_none = 0,
    notify_door_open = 1,
    notify_door_closed = 2,
    notify_landed = 3,
    notify_takeoff = 4,
    notify_attacked = 5,
    notify_dead = 6,
    notify_doors_and_landed = 7,
    notify_max = 8,
    notify_everyone = 9,            // an event every listener receives
};

extern const char* const notify_drone_names[9];
extern const char* const cargo_names[7];
extern const char* const onboard_names[7];

// Clears the drone's four listeners and the event it waits for.
void initialise_drone_notify_list(drone_record* drone);
// Puts the listener into the owner's first free entry, waiting for type; 0 when all four are taken.
int32_t insert_drone_into_notify_list(drone_record* listener, drone_record* owner, int32_t type);
// Takes the listener out of the owner's list; 0 when it is not there.
int32_t remove_drone_from_notify_list(drone_record* listener, drone_record* owner);
// At flight start: every drone with a cargo type lists the drones of that onboard type.
void setup_drone_notify_lists();
// 1 when an event reaches a listener waiting for notify_type: its own event, take-off and
// door-closed for a door-open listener, and event 9 for everyone.
int32_t notify_is_delivered(int32_t notify_type, int32_t event);
// Tells the owner's listeners of an event.
void notify_drone_list(drone_record* owner, int32_t event);
// One listener's reaction.
void notify_drone(drone_record* listener, drone_record* owner, int32_t event);

} // namespace skarn
