// source/avionics/tacan.cpp
#include "source/avionics/tacan.h"

#include <cstring>

#include "library/3dvisual/gndobjs.h"
#include "library/maths/trig.h"
#include "source/drone/drone.h"
#include "source/drone/formation.h"
#include "source/drone/task.h"
#include "source/drone/wingman.h"
#include "source/menus/maps/map.h"

namespace skarn {

// Builds the flight's list of TACAN beacons and answers questions about the selected one. After a
// clear, the drones are walked first for carriers, then the static ground objects sector by sector
// for stations; both paths add entries through append_beacon, which enforces the limit. The count
// of entries also picks the next station's identifier, so the order of the walks decides the
// names. The selection is an index into the list, and the accessors read a carried beacon's
// position from its drone at the time of the call.
tacan_beacon tacan_beacon_list[max_tacan_beacons];
int32_t number_of_tcn_beacons;
int32_t current_selected_beacon = -1;

const char some_tacan_codes[61] = "BRNKLVMRSTRNVDSPLRNKTHMRVRDKLSGRMPVNZKTBRVLMNKSGVRHMTZPKNRVD";
const char some_tacan_codes1[61] = "ADNMLDKRCBMBTVMSLKGNDMRPNHCTRVZIBKDLSMFKHNRDJMCTPLGRBNAHVKRS";
const char some_tacan_codes2[61] = "NLCNFLVLMNJZELCPTRSNQNKFTVYHAEMFNPRKDBSLZYNGFVNUWLTCJFRBWMAH";

constexpr const char* carrier_tacan_identifier = "KZV";
constexpr int32_t tacan_station_types[] = {279, 283, 287, 291, 1100};

void tacan_beacon_list__clear()
{
    for (tacan_beacon& b : tacan_beacon_list)
        b = {};
    // Count and selection are reset with the entries, since an index kept from the old list would
    // point at a different beacon or at none.
    number_of_tcn_beacons = 0;
    current_selected_beacon = -1;
}

// The identifier of the next place in the list from the war zone's table.
static const char* next_identifier(char* text)
{
    const int32_t zone = get_map();
    const char* table = zone == 4 ? some_tacan_codes2 : zone == 2 || zone == 3 ? some_tacan_codes1 : some_tacan_codes;
    // With one carrier in the list the first station has place 1 and takes letters 3 to 5 of the
    // table. A full list is held at place 19, which keeps the copy inside the 60 letters;
    // append_beacon then refuses the entry anyway. A station rejected as a duplicate does not
    // raise the count, so its identifier goes to the next one.
    const int32_t place = number_of_tcn_beacons < max_tacan_beacons ? number_of_tcn_beacons : max_tacan_beacons - 1;
    std::memcpy(text, table + 3 * place, 3);
    text[3] = 0;
    return text;
}

// Returns the new entry, zeroed except for its identifier, or nullptr when the list is full;
// callers then drop the beacon silently.
static tacan_beacon* append_beacon(const char* identifier)
{
    if (number_of_tcn_beacons >= max_tacan_beacons)
        return nullptr;
    tacan_beacon& b = tacan_beacon_list[number_of_tcn_beacons++];
    b = {};
    std::strncpy(b.identifier, identifier, 3);
    b.identifier[3] = 0;
    return &b;
}

void tcn_beacon__create(drone_record* object, const char* identifier)
{
    if (tacan_beacon* b = append_beacon(identifier)) {
        b->fixed = 0;
        // The drone is referred to, not owned, and x and y stay 0 because the position is read
        // through this pointer.
        b->carrier_object = object;
    }
}

// Only fixed beacons count as neighbours: a carried one's stored position means nothing.
void tcn_beacon__create2(int32_t x, int32_t y, const char* identifier)
{
    for (int32_t i = 0; i < number_of_tcn_beacons; i++) {
        const tacan_beacon& b = tacan_beacon_list[i];
        if (!b.fixed)
            continue;
        // Subtracted as unsigned so that far-apart coordinates wrap instead of overflowing a
        // signed integer.
        const int32_t dx = static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(b.x));
        const int32_t dy = static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(b.y));
        // The first station found in walk order wins; one at exactly the limit distance is still
        // accepted.
        if (get_approx_2d_range(dx, dy) < tacan_duplicate_range)
            return;
    }
    if (tacan_beacon* b = append_beacon(identifier)) {
        b->x = x;
        b->y = y;
        b->fixed = 1;
    }
}

static bool is_allied_awacs(drone_record* d)
{
    const int32_t shape = get_drone_object_number(d);
    return (shape == awacs_shape || shape == second_awacs_shape) && get_drone_side(d) == 1;
}

void find_any_tacans_for_mobile_objects()
{
    // Cleared before the walk so that a flight without an allied AWACS does not keep a pointer
    // from an earlier one.
    a_pointer_to_a_allied_awacs = nullptr;
    for (task_record* task = get_first_task(); task; task = get_next_task(task))
        for (drone_record* d = task->first_drone; d; d = get_next_drone(d)) {
            if (d->formation_type == carrier_formation)
                tcn_beacon__create(d, carrier_tacan_identifier);
            if (is_allied_awacs(d))
                a_pointer_to_a_allied_awacs = d;
        }
}

static bool is_tacan_station(int32_t shape)
{
    for (int32_t t : tacan_station_types)
        if (shape == t)
            return true;
    return false;
}

void find_tacan_beacons_from_map_data_and_initialise_them()
{
    // Must come before the map walk: carriers get the first places and cannot be crowded out when
    // stations fill the list.
    find_any_tacans_for_mobile_objects();
    for (int32_t sx = 0; sx < ground_object_sectors; sx++)
        for (int32_t sy = 0; sy < ground_object_sectors; sy++) {
            const ground_object_list list = get_static_sector_list(sx, sy);
            for (int32_t i = 0; i < list.count; i++) {
                if (!is_tacan_station(ground_object_shape(&list.entries[i])))
                    continue;
                const vec3d p = ground_object_position(&list.entries[i], sx, sy);
                char identifier[4];
                tcn_beacon__create2(p.x, p.y, next_identifier(identifier));
            }
        }
}

int32_t current_selected_tacan_beacon() { return current_selected_beacon; }

void tacan_beacon_list__iterate_to_next_beacon()
{
    // With three beacons the index runs -1, 0, 1, 2 and back to -1. With an empty list it goes to
    // 0 and straight back to -1.
    current_selected_beacon++;
    if (current_selected_beacon >= number_of_tcn_beacons)
        current_selected_beacon = -1;
}

static const tacan_beacon* selected_beacon()
{
    // Checks against the current count, not the array size, so unused entries are never returned.
    if (current_selected_beacon < 0 || current_selected_beacon >= number_of_tcn_beacons)
        return nullptr;
    return &tacan_beacon_list[current_selected_beacon];
}

int32_t tacan_beacon_list__selected_beacon_xpos()
{
    const tacan_beacon* b = selected_beacon();
    if (!b)
        return 0;
    // A carried beacon without a drone falls back to its stored position, which is 0.
    return b->fixed || !b->carrier_object ? b->x : b->carrier_object->position.x;
}

int32_t tacan_beacon_list__selected_beacon_ypos()
{
    const tacan_beacon* b = selected_beacon();
    if (!b)
        return 0;
    return b->fixed || !b->carrier_object ? b->y : b->carrier_object->position.y;
}

const char* tacan_beacon_list__selected_identifier_code()
{
    const tacan_beacon* b = selected_beacon();
    // The text points into the list entry itself, so it changes when the list is cleared or
    // rebuilt.
    return b ? b->identifier : "";
}

} // namespace skarn
