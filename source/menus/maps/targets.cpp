// source/menus/maps/targets.cpp
#include "source/menus/maps/targets.h"

#include <cstdlib>

#include "source/drone/drone.h"

namespace skarn {

// Keeps the target records in linked lists: one per side and category through next and previous,
// and a second one per major installation through the mi links, so a record can be in both at
// once. Records either sit inside a drone as own_target or come from create_target_record, and
// heap_owned decides which of them are freed here. Adding sets in_use and removing clears it. Each
// record also owns a chain of drone entries, and heap records can move on to a wreck list per
// side. Major installations form a separate list of their own.
static target_record* first_target_records[target_sides][target_categories];
// Indexed by installation number from 1; 0 means no installation, so slot 0 stays unused.
static target_record* first_mi_target_records[major_installations];
static target_record* first_wreck_records[target_sides];
static int32_t target_totals[target_categories][4];

static bool list_index_valid(int32_t side, int32_t category)
{
    return side >= 0 && side < target_sides && category >= 0 && category < target_categories;
}

target_record* get_first_target_record(int32_t side, int32_t category)
{
    return list_index_valid(side, category) ? first_target_records[side][category] : nullptr;
}

void set_first_target_record(int32_t side, int32_t category, target_record* record)
{
    if (list_index_valid(side, category))
        first_target_records[side][category] = record;
}

target_record* get_next_target_record(target_record* record)
{
    return record ? record->next : nullptr;
}

target_record* get_first_mi_target_record(int32_t installation)
{
    return installation > 0 && installation < major_installations ? first_mi_target_records[installation] : nullptr;
}

void set_first_mi_target_record(int32_t installation, target_record* record)
{
    if (installation > 0 && installation < major_installations)
        first_mi_target_records[installation] = record;
}

// Appends at the tail, so both lists keep the order of adding. The record must not be in a list
// already, because its links are wiped first. Its drone entries are left alone, so a record
// removed with them kept can be added again.
void add_target_record_to_list(target_record* record)
{
    int32_t side = record->side, category = get_target_record_category(record);
    record->previous = record->next = nullptr;
    record->mi_previous = record->mi_next = nullptr;
    record->in_use = 1;
    // A side or category out of range leaves the record out of this list, though it is still
    // marked in use and may still join its installation's list.
    if (list_index_valid(side, category)) {
        target_record* tail = first_target_records[side][category];
        while (tail && tail->next)
            tail = tail->next;
        if (tail) {
            tail->next = record;
            record->previous = tail;
        } else {
            first_target_records[side][category] = record;
        }
    }
    int32_t mi = record->major_installation;
    if (mi > 0 && mi < major_installations) {
        target_record* tail = first_mi_target_records[mi];
        while (tail && tail->mi_next)
            tail = tail->mi_next;
        if (tail) {
            tail->mi_next = record;
            record->mi_previous = tail;
        } else {
            first_mi_target_records[mi] = record;
        }
    }
}

// Safe to repeat, since a record not in use is left untouched. Side, category and installation
// must be the same as when the record was added: a first record has no previous link, and its list
// head is found from these values.
void remove_target_record_from_list(target_record* record)
{
    if (!record->in_use)
        return;
    int32_t side = record->side, category = get_target_record_category(record);
    if (record->previous)
        record->previous->next = record->next;
    else if (list_index_valid(side, category) && first_target_records[side][category] == record)
        first_target_records[side][category] = record->next;
    if (record->next)
        record->next->previous = record->previous;
    int32_t mi = record->major_installation;
    if (record->mi_previous)
        record->mi_previous->mi_next = record->mi_next;
    else if (mi > 0 && mi < major_installations && first_mi_target_records[mi] == record)
        first_mi_target_records[mi] = record->mi_next;
    if (record->mi_next)
        record->mi_next->mi_previous = record->mi_previous;
    // Callers walking a list must read next before the removal, as it is null afterwards.
    record->previous = record->next = record->mi_previous = record->mi_next = nullptr;
    record->in_use = 0;
}

drone_list_record* get_first_drone_list_record(target_record* record)
{
    return record ? record->first_drone_list_record : nullptr;
}

drone_list_record* get_next_drone_list_record(drone_list_record* entry)
{
    return entry ? entry->next : nullptr;
}

drone_record* get_drone_list_drone_address(drone_list_record* entry)
{
    return entry ? entry->drone : nullptr;
}

void set_drone_list_drone_address(drone_list_record* entry, drone_record* drone)
{
    if (entry)
        entry->drone = drone;
}

// Appends a zeroed entry owned by the record; the drone is only pointed to. Gives null when memory
// runs out, leaving the chain as it was.
drone_list_record* create_drone_list_record(target_record* record, drone_record* drone)
{
    auto* entry = static_cast<drone_list_record*>(std::calloc(1, sizeof(drone_list_record)));
    if (!entry)
        return nullptr;
    entry->drone = drone;
    drone_list_record* tail = record->first_drone_list_record;
    while (tail && tail->next)
        tail = tail->next;
    if (tail) {
        tail->next = entry;
        entry->previous = tail;
    } else {
        record->first_drone_list_record = entry;
    }
    return entry;
}

void destroy_drone_list_record(target_record* record, drone_list_record* entry)
{
    if (!record || !entry)
        return;
    if (entry->previous)
        entry->previous->next = entry->next;
    else if (record->first_drone_list_record == entry)
        record->first_drone_list_record = entry->next;
    if (entry->next)
        entry->next->previous = entry->previous;
    std::free(entry);
}

static void free_drone_list(target_record* record)
{
    // Destroying the first entry makes its successor the head, so the loop ends when the chain is
    // empty.
    while (record->first_drone_list_record)
        destroy_drone_list_record(record, record->first_drone_list_record);
}

// Takes out the drone's own record and then that of each member on its first_member chain, without
// going down to the members' own members. The task and the third argument are not used.
void remove_drone_target_record_from_list(task_record*, drone_record* drone, int32_t, int32_t keep_drone_lists)
{
    if (!drone)
        return;
    // The drone list is the record's own heap: a drone destroyed without keeping it frees it.
    remove_target_record_from_list(&drone->own_target);
    if (!keep_drone_lists)
        free_drone_list(&drone->own_target);
    for (drone_record* m = drone->first_member; m; m = m->next) {
        remove_target_record_from_list(&m->own_target);
        if (!keep_drone_lists)
            free_drone_list(&m->own_target);
    }
}

// Only the heads are cleared: no record is freed or unlinked, so heap records still listed have to
// go through destroy_all_target_records first.
void initialise_target_lists()
{
    for (auto& side : first_target_records)
        for (target_record*& head : side)
            head = nullptr;
    for (target_record*& head : first_mi_target_records)
        head = nullptr;
    for (target_record*& head : first_wreck_records)
        head = nullptr;
}

target_record* create_target_record(int32_t side, int32_t category)
{
    if (!list_index_valid(side, category))
        return nullptr;
    auto* record = static_cast<target_record*>(std::calloc(1, sizeof(target_record)));
    if (!record)
        return nullptr;
    record->side = side;
    // The category number sits above the low 16 bits: category 3 is stored as 0x30000. Side and
    // category must be set before the record is added, because they choose its list.
    record->category = static_cast<uint32_t>(category) << 16;
    record->heap_owned = 1;
    add_target_record_to_list(record);
    return record;
}

// Records inside a drone are refused, as the wreck lists are freed as heap memory.
void move_target_record_to_wreck_list(target_record* record)
{
    if (!record || !record->heap_owned || record->side < 0 || record->side >= target_sides)
        return;
    remove_target_record_from_list(record);
    // The removal has just cleared next, which now serves as the wreck link, newest wreck first.
    // With in_use at 0, a later remove_target_record_from_list leaves this link alone.
    record->next = first_wreck_records[record->side];
    first_wreck_records[record->side] = record;
}

target_record* get_first_wreck_target_record(int32_t side)
{
    return side >= 0 && side < target_sides ? first_wreck_records[side] : nullptr;
}

static void free_heap_record(target_record* record)
{
    free_drone_list(record);
    std::free(record);
}

// Unlinks every record in the side and category lists, which also takes them out of the
// installation lists, but frees only the heap ones. Records inside drones keep their drone
// entries. The wrecks and the totals go too.
void destroy_all_target_records()
{
    for (int32_t side = 0; side < target_sides; side++) {
        for (int32_t category = 0; category < target_categories; category++) {
            target_record* r = first_target_records[side][category];
            while (r) {
                // Read now, because the removal clears the link and the record may then be freed.
                target_record* next = r->next;
                remove_target_record_from_list(r);
                if (r->heap_owned)
                    free_heap_record(r);
                r = next;
            }
        }
        for (target_record* r = first_wreck_records[side]; r;) {
            target_record* next = r->next;
            free_heap_record(r);
            r = next;
        }
        first_wreck_records[side] = nullptr;
    }
    for (auto& totals : target_totals)
        for (int32_t& t : totals)
            t = 0;
}

void quick_and_dirty_destruction_of_target_records()
{
    destroy_all_target_records();
}

void set_target_totals(int32_t category, const int32_t totals[4])
{
    if (category < 0 || category >= target_categories)
        return;
    for (int32_t i = 0; i < 4; i++)
        target_totals[category][i] = totals[i];
}

// Points into the table itself, so a later set_target_totals shows through it; null for a category
// out of range.
const int32_t* get_target_totals(int32_t category)
{
    return category >= 0 && category < target_categories ? target_totals[category] : nullptr;
}

// ---- Major installations ----------------------------------------------------------------------

static major_installation_record* first_installation;
// Not reset when the installations are destroyed, so ids are not reused: after three records the
// next one gets 4, even if the list was emptied meanwhile.
static int32_t installation_id_counter;

major_installation_record* create_major_installation_record(int32_t side, int32_t category)
{
    auto* record = static_cast<major_installation_record*>(std::calloc(1, sizeof(major_installation_record)));
    if (!record)
        return nullptr;
    record->side = side;
    record->category = category;
    record->id_number = ++installation_id_counter;
    // Walks the address of each link rather than the record, so an empty list needs no case of its
    // own.
    major_installation_record** tail = &first_installation;
    while (*tail)
        tail = &(*tail)->next;
    *tail = record;
    return record;
}

major_installation_record* get_first_major_installation_record()
{
    return first_installation;
}

major_installation_record* find_major_installation_record(int32_t id_number)
{
    for (major_installation_record* r = first_installation; r; r = r->next)
        if (r->id_number == id_number)
            return r;
    return nullptr;
}

void destroy_all_major_installation_records()
{
    while (first_installation) {
        major_installation_record* next = first_installation->next;
        // The record owns its name, which must be null or come from malloc or its relatives;
        // freeing null does nothing.
        std::free(first_installation->name);
        std::free(first_installation);
        first_installation = next;
    }
}

void quick_and_dirty_destruction_of_major_installations()
{
    destroy_all_major_installation_records();
}

} // namespace skarn
