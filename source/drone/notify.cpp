// source/drone/notify.cpp
#include "source/drone/notify.h"

#include <cstring>

#include "library/3dvisual/mobile.h"
#include "library/3dvisual/terrain.h"
#include "source/calllog.h"
#include "source/drone/drone.h"
#include "source/drone/dupdate.h"
#include "source/drone/human_moves.h"
#include "source/drone/humans.h"
#include "source/drone/task.h"

namespace skarn {

// Event passing between a carrying drone and its listeners, with these names indexed by event
// number up to 8; notify_everyone (9) has no entry. Lists are cleared first, then linked by
// matching cargo and onboard types. An event on the owner is filtered per listener and ends in
// notify_drone, where humans board, disembark or are set down. The list belongs to the owner, but
// the awaited event is stored in the listener.
const char* const notify_drone_names[9] = {
    "No Notify",     "Notify Door open", "Notify Door closed",      "Notify Landed", "Notify Takeoff",
    "Notify Attacked", "Notify Dead",    "Notify Doors and landed", "Notify MAX",
};
const char* const cargo_names[7] = {
    "cargo_none",          "cargo_human_group_1", "cargo_human_group_2", "cargo_human_group_3",
    "cargo_human_group_4", "cargo_machine_gun",   "cargo_max",
};
const char* const onboard_names[7] = {
    "onboard_nothing", "onboard_group_1",       "onboard_group_2", "onboard_group_3",
    "onboard_group_4", "onboard_machine_gun",   "onboard_max",
};

void initialise_drone_notify_list(drone_record* drone)
{
    for (drone_record*& listener : drone->notify_list)
        listener = nullptr;
    drone->notify_type = 0;
}

int32_t insert_drone_into_notify_list(drone_record* listener, drone_record* owner, int32_t type)
{
    if (!listener || !owner)
        return 0;
    // Duplicates are not checked: inserting a listener twice uses two entries and it is told
    // twice.
    for (drone_record*& entry : owner->notify_list)
        if (!entry) {
            entry = listener;
            // One value per listener, whatever the number of lists it is in, so a later insertion
            // changes what it waits for in all of them. A full list leaves it unchanged.
            listener->notify_type = type;
            return 1;
        }
    return 0;
}

int32_t remove_drone_from_notify_list(drone_record* listener, drone_record* owner)
{
    if (!owner)
        return 0;
    // Clears the first match only and leaves a gap, which the next insertion fills.
    for (drone_record*& entry : owner->notify_list)
        if (entry && entry == listener) {
            entry = nullptr;
            return 1;
        }
    return 0;
}

void setup_drone_notify_lists()
{
    note_call("setup_drone_notify_lists");
    // Compares each cargo drone with the drones of every task. Initialising a list afterwards
    // would erase these links.
    for (task_record* t = get_first_task(); t; t = get_next_task(t))
        for (drone_record* a = get_task_drone(t); a; a = get_next_drone(a)) {
            if (!a->cargo_type)
                continue;
            for (task_record* u = get_first_task(); u; u = get_next_task(u))
                for (drone_record* b = get_task_drone(u); b; b = get_next_drone(b))
                    if (b != a && b->onboard_type == a->cargo_type)
                        insert_drone_into_notify_list(b, a, b->notify_type);
        }
}

int32_t notify_is_delivered(int32_t notify_type, int32_t event)
{
    // A listener waiting for door-open (1) therefore receives events 1, 2, 4 and 9.
    return notify_type == event || event == notify_everyone ||
           (notify_type == notify_door_open && (event == notify_takeoff || event == notify_door_closed));
}

void notify_drone_list(drone_record* owner, int32_t event)
{
    if (!owner)
        return;
    // A copy: a reaction may change the list (a dead carrier's soldiers join the player's).
    drone_record* listeners[4];
    std::memcpy(listeners, owner->notify_list, sizeof(listeners));
    for (drone_record* listener : listeners)
        if (listener && notify_is_delivered(listener->notify_type, event))
            notify_drone(listener, owner, event);
}

void notify_drone(drone_record* listener, drone_record* owner, int32_t event)
{
    if (event == notify_landed || event == notify_doors_and_landed) {
        if (!is_drone_human(listener))
            return;
        // Starts at the listener, so one listed human brings along those after it in the team
        // chain.
        for (drone_record* h = listener; h; h = get_next_human_in_team(h))
            human_board_or_disembark_now(h, owner);
        return;
    }
    if (event != notify_dead || !is_drone_human(listener))
        return;
    // Set down on the ground where the carrier died; one on board is put back into the map.
    int32_t x = owner->position.x, y = owner->position.y, z = get_terrain_elevation(x, y);
    // The position must be set before placing; a human already in the map is moved instead.
    if (listener->flags & drone_flag_not_placed) {
        listener->flags &= ~drone_flag_not_placed;
        listener->position.x = x;
        listener->position.y = y;
        listener->position.z = z;
        place_mobile_object(&listener->object);
    } else {
        set_mobile_object(&listener->object, x, y, z);
    }
    // From here on the survivor waits for the player's aircraft to land. With no player drone or a
    // full list, nothing is inserted.
    insert_drone_into_notify_list(listener, user_drone, notify_landed);
}

} // namespace skarn
